// SoundF's script registration.
#include "Game/SoundF.h"

VX_REGISTER_CLASS(SoundF, "", "Assembly-CSharp.dll")
{
    VX_FIELD(gSoundOpen);
}
