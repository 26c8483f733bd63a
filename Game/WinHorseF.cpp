// WinHorseF's class initialiser and script registration.
#include "Game/WinHorseF.h"

void WinHorseF::ClassInit()
{
    gSelectWinHorse = 0;
    // Sized by the schedule reply; one empty slot until then.
    gWHSClass = vx::New<vx::Array<int32_t>>(1);
    gWHSINT = vx::New<vx::Array<int32_t>>(1);
    gWHSDistance = vx::New<vx::Array<int32_t>>(1);
    gWHSLand = vx::New<vx::Array<int32_t>>(1);
    gWinHorseRun = false;
    gWinHorseRaceCard = false;
    gSelectRaceGroup = 0;
}

namespace
{
const bool kClassInitialised = (WinHorseF::ClassInit(), true);
}

VX_REGISTER_CLASS(WinHorseF, "", "Assembly-CSharp.dll")
{
    (void)kClassInitialised;
    VX_FIELD(gSelectWinHorse);
    VX_FIELD(gWHSClass);
    VX_FIELD(gWHSINT);
    VX_FIELD(gWHSDistance);
    VX_FIELD(gWHSLand);
    VX_FIELD(gWinHorseRun);
    VX_FIELD(gWinHorseRaceCard);
    VX_FIELD(gSelectRaceGroup);
}
