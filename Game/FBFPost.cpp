// FBF's posting requests on a machine without the social network: each
// request is recorded as it would go out and then fails, which the posting
// screens report as a failed share.
#include <string>

#include "Game/FBF.h"
#include "Runtime/Utilities/LogAssert.h"

void FBF::FacebookLogin(int32_t lType, bool, bool)
{
    if (New_ResultLogger::gFBLoginStatus != 0)
        return;
    gFBType = lType;
    gFBRequests.push_back({lType, gFBPostMsg, gFBPostLink, gFBPostLinkName, gFBPostLinkToImage, gFBPostCaption});
    WarningString("The social network cannot be reached from here: request " + std::to_string(lType) +
                  " was not sent");
    New_ResultLogger::gFBLoginStatus = -1;
}

void FBF::FacebookLogout() { gFBType = 0; }

VX_REGISTER_CLASS(New_ResultLogger, "", "Assembly-CSharp.dll")
{
    VX_FIELD(gFBLoginStatus);
}
