// Bodies of the native functions of AudioSource and AudioClip.
#include "ScriptAPI/VexelEngine/AudioBindings.h"

#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/Audio.h"

namespace
{
// The registry links this file; the script classes must come with it.
[[maybe_unused]] const vx::ScriptClass& gAudioSourceClass = VexelEngine::AudioSource::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gAudioClipClass = VexelEngine::AudioClip::StaticScriptClass();
}

float AudioClip_Get_Custom_PropLength(ICallAudioClip self) { return self.GetReference().GetLengthSec(); }

float AudioSource_Get_Custom_PropVolume(ICallAudioSource self) { return self.GetReference().GetVolume(); }

void AudioSource_Set_Custom_PropVolume(ICallAudioSource self, float value) { self.GetReference().SetVolume(value); }

ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ICallAudioSource self)
{
    AudioClip* clip = self.GetReference().GetAudioClip();
    // A source without a clip answers with an empty pointer, so no wrapper is requested for a null
    // clip.
    return clip != nullptr ? Scripting::ScriptingWrapperFor(clip) : ScriptingObjectPtr();
}

void AudioSource_Set_Custom_PropClip(ICallAudioSource self, ICallAudioClip clip)
{
    // GetPtr lets a missing clip through as null, which clears the source's clip, while
    // GetReference raises for a missing receiver.
    self.GetReference().SetAudioClip(clip.GetPtr());
}

void AudioSource_CUSTOM_Play(ICallAudioSource self, uint64_t delay)
{
    if (delay != 0)
    {
        ::AudioSource* context = self.GetPtr();
        // The warning comes before the receiver is checked, so the source is read with GetPtr and
        // instance id 0 stands in for a missing one; the exception follows at Play below.
        DebugStringToFile("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                          0, "", __LINE__, kScriptingWarning, context != nullptr ? context->GetInstanceID() : 0);
    }
    // A delay is passed as a negative time in seconds: 22050 samples give -0.5, 88200 give -2.0.
    // The conversion to double precedes the minus sign, because negating the unsigned value would
    // wrap around.
    const double time = -static_cast<double>(delay) / 44100.0;
    self.GetReference().Play(time);
}

void AudioSource_CUSTOM_Stop(ICallAudioSource self) { self.GetReference().Stop(true); }

bool AudioSource_Get_Custom_PropIsPlaying(ICallAudioSource self) { return self.GetReference().IsPlayingScripting(); }

void AudioSource_CUSTOM_PlayOneShot(ICallAudioSource self, ICallAudioClip clip, float volumeScale)
{
    ::AudioClip* target = clip.GetPtr();
    // Tested before the receiver is resolved; in the other order a missing source would raise even
    // when there is nothing to play.
    if (target == nullptr)
        return;
    self.GetReference().PlayOneShot(*target, volumeScale);
}
