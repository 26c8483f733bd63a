// VexelEngine.AudioSource, VexelEngine.AudioClip and the two delegate
// types through which a clip could hand PCM samples to script code.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/AsyncResult.h"
#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Object.h"

namespace VexelEngine
{
// Receives the interleaved samples to fill.
class PCMReaderCallback final : public vx::MulticastDelegate
{
    VX_SCRIPT_CLASS(PCMReaderCallback, vx::MulticastDelegate)
    PCMReaderCallback() = default;
    PCMReaderCallback(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* method);

    void Invoke(const vx::Ref<vx::Array<float>>& data) const;
    // Script code runs on the main thread only: the call is made at once
    // and EndInvoke raises what it threw.
    vx::Ref<vx::IAsyncResult> BeginInvoke(const vx::Ref<vx::Array<float>>& data,
                                          const vx::Ref<vx::AsyncCallback>& callback,
                                          const vx::Ref<vx::ScriptObject>& object) const;
    void EndInvoke(const vx::Ref<vx::IAsyncResult>& result) const { vx::EndDelegateInvoke(*this, result); }
    static vx::Ref<PCMReaderCallback> Combine(const vx::Ref<PCMReaderCallback>& first,
                                              const vx::Ref<PCMReaderCallback>& second)
    {
        return Combined(first, second);
    }
};

// Receives the new sample position.
class PCMSetPositionCallback final : public vx::MulticastDelegate
{
    VX_SCRIPT_CLASS(PCMSetPositionCallback, vx::MulticastDelegate)
    PCMSetPositionCallback() = default;
    PCMSetPositionCallback(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* method);

    void Invoke(int32_t position) const;
    // The position travels boxed, like every argument of a begun call.
    vx::Ref<vx::IAsyncResult> BeginInvoke(int32_t position, const vx::Ref<vx::AsyncCallback>& callback,
                                          const vx::Ref<vx::ScriptObject>& object) const;
    void EndInvoke(const vx::Ref<vx::IAsyncResult>& result) const { vx::EndDelegateInvoke(*this, result); }
    static vx::Ref<PCMSetPositionCallback> Combine(const vx::Ref<PCMSetPositionCallback>& first,
                                                   const vx::Ref<PCMSetPositionCallback>& second)
    {
        return Combined(first, second);
    }
};

class AudioClip : public Object
{
    VX_SCRIPT_CLASS(AudioClip, Object)

    // Seconds; 0 for a clip without a sound.
    float get_length();
    // Call the reader or position callback when one is set.
    void InvokePCMReaderCallback_Internal(vx::Ref<vx::Array<float>> data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    vx::Ref<PCMReaderCallback> m_PCMReaderCallback;
    vx::Ref<PCMSetPositionCallback> m_PCMSetPositionCallback;
};

class AudioSource : public Behaviour
{
    VX_SCRIPT_CLASS(AudioSource, Behaviour)

    float get_volume();
    // Clamped to 0..1; reaches the playing channels at once.
    void set_volume(float value);
    vx::Ref<AudioClip> get_clip();
    // Another clip stops the source first; the same clip changes nothing.
    void set_clip(vx::Ref<AudioClip> value);
    void Play();
    // Deprecated form: the delay counts samples at 44.1 kHz.
    void Play(uint64_t delay);
    // Stops the clip and every one-shot.
    void Stop();
    // The source's own clip only; one-shots do not count.
    bool get_isPlaying();
    void PlayOneShot(vx::Ref<AudioClip> clip, float volumeScale);
};
}  // namespace VexelEngine
