// FBF's initial state and script registration.
#include "Game/FBF.h"

void FBF::ClassInit()
{
    gFBMeID = "";
    gFBFriendID = vx::New<vx::Array<vx::String>>(0);
    gFBNoofFriend = 0;
    gFBPostMsg = gFBPostLink = gFBPostLinkName = gFBPostLinkToImage = gFBPostCaption = "";
    gFBType = 0;
    gFBRequests.clear();
}

namespace
{
const bool kFBFClassInitialised = (FBF::ClassInit(), true);
}

VX_REGISTER_CLASS(FBF, "", "Assembly-CSharp.dll")
{
    (void)kFBFClassInitialised;
    VX_FIELD(gFBMeID);
    VX_FIELD(gFBFriendID);
    VX_FIELD(gFBNoofFriend);
    VX_FIELD(gFBPostMsg);
    VX_FIELD(gFBPostLink);
    VX_FIELD(gFBPostLinkName);
    VX_FIELD(gFBPostLinkToImage);
    VX_FIELD(gFBPostCaption);
    VX_FIELD(gFBType);
    VX_METHOD(FacebookLogin);
    VX_METHOD(FacebookLogout);
}
