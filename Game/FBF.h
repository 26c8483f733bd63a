// FBF: the social network's class-level state that the friend messages
// read: the player's own social-network id and the ids of the friends who
// have the game installed. The social network itself cannot be reached
// from here; its log-in and friend request fill these fields when it can.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

class FBF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(FBF, vx::ScriptObject)

    // Every field back to its initial value.
    static void ClassInit();

    // The player's social-network id; empty until known.
    static inline vx::String gFBMeID = "";
    // The friends' ids in elements 1 to gFBNoofFriend (element 0 unused).
    static inline vx::Ref<vx::Array<vx::String>> gFBFriendID;
    static inline int64_t gFBNoofFriend = 0;
};
