// The native functions behind VexelEngine.AudioSource and
// VexelEngine.AudioClip that the registry enters under
// "VexelEngine.<Class>::<member>".
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

// A null wrapper, one of instance id 0 or one whose object is not of the
// class resolves to none; as the receiver that raises the null-reference
// exception.
typedef ReadOnlyScriptingObjectOfType<AudioSource> ICallAudioSource;
typedef ReadOnlyScriptingObjectOfType<AudioClip> ICallAudioClip;

// 0 for a clip without a sound.
float AudioClip_Get_Custom_PropLength(ICallAudioClip self);
float AudioSource_Get_Custom_PropVolume(ICallAudioSource self);
// Clamped to 0..1.
void AudioSource_Set_Custom_PropVolume(ICallAudioSource self, float value);
ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ICallAudioSource self);
// A null or destroyed clip leaves the source without one.
void AudioSource_Set_Custom_PropClip(ICallAudioSource self, ICallAudioClip clip);
// The delay counts samples at 44.1 kHz; any delay but 0 logs a warning.
void AudioSource_CUSTOM_Play(ICallAudioSource self, uint64_t delay);
void AudioSource_CUSTOM_Stop(ICallAudioSource self);
bool AudioSource_Get_Custom_PropIsPlaying(ICallAudioSource self);
// A null or destroyed clip does nothing, whatever the receiver.
void AudioSource_CUSTOM_PlayOneShot(ICallAudioSource self, ICallAudioClip clip, float volumeScale);
