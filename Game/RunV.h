// RunV: the race globals. For now it holds the jockey number of the coming
// race, which the online horse string carries; the rest of the race record
// joins this class with the race model.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

class RunV : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(RunV, vx::ScriptObject)

    // Defined beside the registration, so that every user of the field
    // links the class in.
    static int32_t gRaceListJockeyID;
};
