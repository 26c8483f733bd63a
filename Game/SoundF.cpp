// SoundF's script registration.
#include "Game/SoundF.h"

int32_t SoundF::gSoundOpen = 1;

VX_REGISTER_CLASS(SoundF, "", "Assembly-CSharp.dll")
{
    VX_FIELD(gSoundOpen);
}
