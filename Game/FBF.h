// FBF: the social network's class-level state that the friend messages
// read: the player's own social-network id and the ids of the friends who
// have the game installed. The social network itself cannot be reached
// from here; its log-in and friend request fill these fields when it can.
#pragma once

#include <cstdint>
#include <vector>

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

    // --- Posting (FBFPost.cpp) ----------------------------------------------
    // The social network is not reachable from this machine: a request is
    // recorded as it would go out, and its log-in then fails at once
    // (New_ResultLogger.gFBLoginStatus -1), so that nothing is ever reported
    // as posted. While the status is not 0 (a request in hand) a request is
    // ignored.
    static void FacebookLogin(int32_t lType, bool lDisplayMsgBox, bool lLogin);
    static void FacebookLogout();
    // The message, link, link name, picture address and caption of the next
    // post, and the type of the request in hand (2: a message with a link).
    static inline vx::String gFBPostMsg = "";
    static inline vx::String gFBPostLink = "";
    static inline vx::String gFBPostLinkName = "";
    static inline vx::String gFBPostLinkToImage = "";
    static inline vx::String gFBPostCaption = "";
    static inline int32_t gFBType = 0;
    // What each request would have posted, oldest first (memory only).
    struct PostRequest
    {
        int32_t type;
        vx::String message, link, linkName, linkToImage, caption;
    };
    static inline std::vector<PostRequest> gFBRequests;
};

// The social network's log-in and post state: 0 idle or done, 1 logging in,
// 2 and 3 asking for permissions, 4 working on the request, -1 failed.
class New_ResultLogger : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(New_ResultLogger, vx::ScriptObject)

    static inline int32_t gFBLoginStatus = 0;
};
