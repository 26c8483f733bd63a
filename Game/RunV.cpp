// RunV's script registration.
#include "Game/RunV.h"

int32_t RunV::gRaceListJockeyID = 0;

VX_REGISTER_CLASS(RunV, "", "Assembly-CSharp.dll")
{
    VX_FIELD(gRaceListJockeyID);
}
