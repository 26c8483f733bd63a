// CacheIndex: the script-facing record of one download cache's index
// entry (its name, the bytes it uses, when it expires). Not for public
// use: nothing in the script API makes or reads one.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace VexelEngine
{
struct CacheIndex
{
    VX_SCRIPT_STRUCT(CacheIndex)

    vx::String name;
    int32_t bytesUsed = 0;
    int32_t expires = 0;
};
}
