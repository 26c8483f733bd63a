// New_ResultLogger: the social-network job's status that every caller
// polls, and the flattening of a graph response into the "~"-separated
// name and value tokens that FBF walks.
#pragma once

#include <cstdint>

#include "Game/FBF.h"

class New_ResultLogger : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(New_ResultLogger, vx::ScriptObject)

    static void ClassInit();

    // 0 idle or done, 1 logging in, 2 session opened, 3 re-authorising,
    // 4 ready, -1 failed.
    static inline int32_t gFBLoginStatus = 0;
    static inline vx::String gRLStr;
    static inline int64_t gRLCount = 0;

    // A friend list ("data") becomes id and installed pairs of the entries
    // that carry both; a single record with an id becomes its id and name;
    // anything else no tokens.
    static void logObject(const FBF::GraphValue& result);
};
