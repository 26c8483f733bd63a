// An external reference of a serialized file: the path of the referenced
// file, with the GUID and type stored beside it. The player resolves
// references by path alone.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Utilities/GUID.h"

struct FileIdentifier
{
    std::string path;
    int32_t type = 0;
    VexelGUID guid;
};
