// RaceListF's class initialiser and script registration.
#include "Game/RaceListF.h"

void RaceListF::ClassInit()
{
    gRaceNoListValue = 0;
    gStartRaceCard = false;
    gFindPlayer = false;
    gServerSec = 0;
    gServerStandNo = 0;
    gServerRaceNo = "";
    gOnlineUserID = vx::New<vx::Array<int64_t>>(9);
    gOnlineHorseStr = vx::New<vx::Array<vx::String>>(9);
}

namespace
{
const bool kClassInitialised = (RaceListF::ClassInit(), true);
}

VX_REGISTER_CLASS(RaceListF, "", "Assembly-CSharp.dll")
{
    (void)kClassInitialised;
    VX_FIELD(gRaceNoListValue);
    VX_FIELD(gStartRaceCard);
    VX_FIELD(gFindPlayer);
    VX_FIELD(gServerSec);
    VX_FIELD(gServerStandNo);
    VX_FIELD(gServerRaceNo);
    VX_FIELD(gOnlineUserID);
    VX_FIELD(gOnlineHorseStr);
}
