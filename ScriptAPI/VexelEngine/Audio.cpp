// VexelEngine.AudioSource and VexelEngine.AudioClip: members and their
// native calls.
#include "ScriptAPI/VexelEngine/Audio.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/AudioBindings.h"

namespace VexelEngine
{
namespace
{
// Carries script calls on audio sources and clips to the native audio functions, and engine PCM
// callbacks back to script delegates. Each native call pairs a script signature string with the
// type of its binding function, and passes the object itself first, wrapped by this helper. The
// delegates work the other way: arguments are packed as script objects and invoked dynamically.
// The registrations at the end expose the members to the script runtime by name.
ScriptingObjectPtr AudioSelf(vx::ScriptObject* self) { return ScriptingObjectPtr(self); }
}

PCMReaderCallback::PCMReaderCallback(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* method)
{
    // The class list describes the delegate's signature, here a single float array; it has to
    // agree with the arguments Invoke packs.
    Bind(target, method, {&vx::ClassOf<vx::Ref<vx::Array<float>>>()});
}

void PCMReaderCallback::Invoke(const vx::Ref<vx::Array<float>>& data) const
{
    // The array is passed by reference, so samples the script writes into it are seen by the
    // caller that supplied it.
    DynamicInvoke({data});
}

vx::Ref<vx::IAsyncResult> PCMReaderCallback::BeginInvoke(const vx::Ref<vx::Array<float>>& data,
                                                         const vx::Ref<vx::AsyncCallback>& callback,
                                                         const vx::Ref<vx::ScriptObject>& object) const
{
    // Packs the same one-element argument list as Invoke; callback and object belong to the
    // begin/end pattern and are not passed to the target as arguments.
    return vx::BeginDelegateInvoke(*this, {data}, callback, object);
}

PCMSetPositionCallback::PCMSetPositionCallback(const vx::Ref<vx::ScriptObject>& target, const vx::MethodInfo* method)
{
    Bind(target, method, {&vx::Int32Class()});
}

void PCMSetPositionCallback::Invoke(int32_t position) const
{
    // An int32_t is not a script object, so it is boxed before it can join the argument list; the
    // array in the reader callback needs no such step.
    DynamicInvoke({vx::BoxArgument(position)});
}

vx::Ref<vx::IAsyncResult> PCMSetPositionCallback::BeginInvoke(int32_t position,
                                                              const vx::Ref<vx::AsyncCallback>& callback,
                                                              const vx::Ref<vx::ScriptObject>& object) const
{
    return vx::BeginDelegateInvoke(*this, {vx::BoxArgument(position)}, callback, object);
}

float AudioClip::get_length()
{
    return VX_ICALL("VexelEngine.AudioClip::get_length()", decltype(&AudioClip_Get_Custom_PropLength))(AudioSelf(this));
}

void AudioClip::InvokePCMReaderCallback_Internal(vx::Ref<vx::Array<float>> data)
{
    // The field is read once into a local, so the delegate that was tested is the one invoked,
    // even if the script replaces the field during the call. Without a callback the data is left
    // as it came.
    if (vx::Ref<PCMReaderCallback> callback = m_PCMReaderCallback)
        callback->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (vx::Ref<PCMSetPositionCallback> callback = m_PCMSetPositionCallback)
        callback->Invoke(position);
}

float AudioSource::get_volume()
{
    return VX_ICALL("VexelEngine.AudioSource::get_volume()", decltype(&AudioSource_Get_Custom_PropVolume))(AudioSelf(this));
}

void AudioSource::set_volume(float value)
{
    // The value goes down unclamped; limiting it to 0..1 is left to the native side, so a script
    // passing 1.5 reads back 1.
    VX_ICALL("VexelEngine.AudioSource::set_volume(System.Single)", decltype(&AudioSource_Set_Custom_PropVolume))(
        AudioSelf(this), value);
}

vx::Ref<AudioClip> AudioSource::get_clip()
{
    // The native getter returns a general script object, hence the cast; a source without a clip
    // gives null.
    return vx::RefCast<AudioClip>(
        VX_ICALL("VexelEngine.AudioSource::get_clip()", decltype(&AudioSource_Get_Custom_PropClip))(AudioSelf(this)));
}

void AudioSource::set_clip(vx::Ref<AudioClip> value)
{
    // The parameter is owned by this call, so its reference is moved into the native argument
    // instead of being copied. A null clip is a valid value and clears the source's clip.
    VX_ICALL("VexelEngine.AudioSource::set_clip(VexelEngine.AudioClip)", decltype(&AudioSource_Set_Custom_PropClip))(
        AudioSelf(this), ScriptingObjectPtr(std::move(value)));
}

// A delay of 0 starts playback at once and keeps the native side from logging its deprecation
// warning.
void AudioSource::Play() { Play(uint64_t(0)); }

void AudioSource::Play(uint64_t delay)
{
    VX_ICALL("VexelEngine.AudioSource::Play(System.UInt64)", decltype(&AudioSource_CUSTOM_Play))(AudioSelf(this), delay);
}

void AudioSource::Stop()
{
    VX_ICALL("VexelEngine.AudioSource::Stop()", decltype(&AudioSource_CUSTOM_Stop))(AudioSelf(this));
}

bool AudioSource::get_isPlaying()
{
    // The script side keeps only the low bit of the answer.
    return (VX_ICALL("VexelEngine.AudioSource::get_isPlaying()", decltype(&AudioSource_Get_Custom_PropIsPlaying))(
                AudioSelf(this)) &
            1) != 0;
}

void AudioSource::PlayOneShot(vx::Ref<AudioClip> clip, float volumeScale)
{
    // A null clip is accepted here and ignored by the native function, so callers need no test of
    // their own.
    VX_ICALL("VexelEngine.AudioSource::PlayOneShot(VexelEngine.AudioClip,System.Single)",
             decltype(&AudioSource_CUSTOM_PlayOneShot))(AudioSelf(this), ScriptingObjectPtr(std::move(clip)), volumeScale);
}

VX_REGISTER_CLASS(PCMReaderCallback, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Invoke);
    VX_METHOD(BeginInvoke);
    VX_METHOD(EndInvoke);
}
VX_REGISTER_CLASS(PCMSetPositionCallback, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Invoke);
    VX_METHOD(BeginInvoke);
    VX_METHOD(EndInvoke);
}

VX_REGISTER_CLASS(AudioClip, "VexelEngine", vx::kEngineAssemblyName)
{
    // The callback fields are registered as private, unlike the methods below that invoke them.
    VX_FIELD(m_PCMReaderCallback, vx::kFieldPrivate);
    VX_FIELD(m_PCMSetPositionCallback, vx::kFieldPrivate);
    VX_METHOD(get_length);
    VX_METHOD(InvokePCMReaderCallback_Internal);
    VX_METHOD(InvokePCMSetPositionCallback_Internal);
}

VX_REGISTER_CLASS(AudioSource, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(get_volume);
    VX_METHOD(set_volume);
    VX_METHOD(get_clip);
    VX_METHOD(set_clip);
    // Play is overloaded, so its name alone does not pick a function; the member pointer type
    // tells the two registrations apart.
    VX_OVERLOAD(Play, void (AudioSource::*)());
    VX_OVERLOAD(Play, void(AudioSource::*)(uint64_t));
    VX_METHOD(Stop);
    VX_METHOD(get_isPlaying);
    VX_METHOD(PlayOneShot);
}
}  // namespace VexelEngine
