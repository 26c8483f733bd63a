// SoundF: the game's sound channels. Each scene's "AudioChannel" object
// gets as many audio sources as the screen asks for; every sound of the
// scene plays on a channel number, as a one-shot (which cuts what the
// channel played) or as a continuous sound the caller keeps alive frame by
// frame. The player's sound setting switches every new sound off. A few
// clips used on several screens are loaded once and kept. All state is
// class-level; main thread only.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Audio.h"
#include "ScriptAPI/VexelEngine/GameObject.h"

class SoundF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SoundF, vx::ScriptObject)

    // 1: sound on; any other value (the game uses 0): off.
    // Defined beside the registration, so that every user of the field
    // links the class in.
    static int32_t gSoundOpen;
    // 1: only channel 3 (the race crowd's swelling layer) plays; every
    // other channel stays silent. 0 at start.
    static inline int32_t gStopSound = 0;
    // The gate-opening sound has been played in this race; the race scene
    // clears it at every start.
    static inline bool gGateOpenSound = false;

    // The scene's "AudioChannel" object, and its channels: channel n is
    // AudSource[n]; only the first count the scene prepared are valid.
    static inline vx::Ref<VexelEngine::GameObject> AudioChannel;
    static inline vx::Ref<vx::Array<vx::Ref<VexelEngine::AudioSource>>> AudSource =
        vx::New<vx::Array<vx::Ref<VexelEngine::AudioSource>>>(4);
    static inline vx::Ref<VexelEngine::AudioClip> AudBETSelect;
    static inline vx::Ref<VexelEngine::AudioClip> AudBETCoin;
    static inline vx::Ref<VexelEngine::AudioClip> AudBETCancel;
    static inline vx::Ref<VexelEngine::AudioClip> AudHorseSound1;
    static inline vx::Ref<VexelEngine::AudioClip> AudHorseSound2;

    // Adds lNoofChannel (1 to 4) audio sources to the scene's
    // "AudioChannel" object.
    static void Prepare_AudioChannel(int32_t lNoofChannel);
    // Loads the shared clips by resource name.
    static void Prepare_PubSound();
    // Plays lSound on channel lChannel: a one-shot, or (lLoop) a continuous
    // sound that restarts when it has ended and otherwise follows lVolume.
    // Nothing plays while the sound is off, nor on a channel other than 3
    // while gStopSound is 1.
    static void SoundPlay(int32_t lChannel, vx::Ref<VexelEngine::AudioClip> lSound, float lVolume, bool lLoop);
    // Stops every slot that holds a live audio source.
    static void StopAllSound();
};
