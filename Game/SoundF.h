// SoundF: the game's sound channels' class-level state. For now it holds
// the player's sound switch, which the settings record carries; the
// channels and clips join this class with the sound playing.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

class SoundF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SoundF, vx::ScriptObject)

    // 1: sound on; any other value (the game uses 0): off.
    // Defined beside the registration, so that every user of the field
    // links the class in.
    static int32_t gSoundOpen;
};
