// RunV's script registration.
#include "Game/RunV.h"

VX_REGISTER_CLASS(RunV, "", "Assembly-CSharp.dll")
{
    VX_FIELD(gRaceListJockeyID);
}
