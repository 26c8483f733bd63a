// FBF's initial state and script registration.
#include "Game/FBF.h"

void FBF::ClassInit()
{
    gFBMeID = "";
    gFBFriendID = vx::New<vx::Array<vx::String>>(0);
    gFBNoofFriend = 0;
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
}
