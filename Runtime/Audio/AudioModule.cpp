// AudioModule: IAudio's operations forward to the audio manager and the
// clip; the two that make clips from web requests make them here.
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
// A clip made by code: an instance id, and its defaults.
AudioClip* NewClip()
{
    AudioClip* clip = static_cast<AudioClip*>(
        Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip != nullptr)
        clip->Reset();
    return clip;
}

// The interface's calls reach the manager through GetAudioManagerPtr on each use instead of a
// stored pointer, so calls made before the managers exist do nothing. Methods that create an
// object return null on failure, and no half-made clip is left behind.
class AudioModule final : public IAudio
{
public:
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }
    // The three video texture calls are static and need no audio manager, so unlike Update and
    // FixedUpdate they run even when there is none.
    void StopVideoTextures() override { BaseVideoTexture::StopVideoTextures(); }
    void UpdateVideoTextures() override { BaseVideoTexture::UpdateVideoTextures(); }
    void PauseVideoTextures() override { BaseVideoTexture::PauseVideoTextures(); }
    AudioClip* CreateAudioClipFromWWW(WWW& www, bool threeD, bool stream, bool compressed, int soundType) override
    {
        AudioClip* clip = NewClip();
        if (clip == nullptr)
            return nullptr;
        // The 3D flag is set before InitStream, so it is already in place when the clip sets
        // itself up from the download.
        clip->Set3D(threeD);
        if (!clip->InitStream(&www, nullptr, stream, compressed, soundType))
        {
            // Nobody else holds the new clip yet, so a failed start has to destroy it here; the
            // caller sees null and has nothing to free.
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }
    AudioClip* CreateAudioClipOGGFromWWW(WWW& www) override
    {
        AudioClip* clip = NewClip();
        if (clip == nullptr)
            return nullptr;
        // The clip is named after the last path component of the request's URL; a null URL is
        // replaced by an empty string first.
        clip->SetName(GetLastPathNameComponent(www.GetUrl() != nullptr ? www.GetUrl() : "").c_str());
        const int size = www.GetSize();
        const uint8_t* data = www.GetData();
        // The order of the tests matters: size is a signed int, and a negative one such as -1
        // would turn into the largest size_t in the cast. SetAudioData therefore runs after both
        // the size and the pointer have passed.
        if (size <= 0 || data == nullptr ||
            !clip->SetAudioData(data, static_cast<size_t>(size), false, false, AudioClip::kCompressedInMemory,
                                AudioKit::kTypeOggVorbis, AudioKit::kFormatPCM16))
        {
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }
    bool IsFormatSupportedByPlatform(const char* type) override
    {
        return type != nullptr && AudioClip::IsFormatSupportedByPlatform(type);
    }
    AudioDSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override
    {
        // AudioDSP is the interface's opaque name for the kit's DSP, so the engine core needs no
        // kit header. The pointer is merely relabelled here, and SetBypassOnDSP casts it back
        // before using it.
        return filter != nullptr ? reinterpret_cast<AudioDSP*>(filter->GetOrCreateDSP()) : nullptr;
    }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override
    {
        // The module keeps no pointer to the new filter, so its lifetime is up to the caller.
        return new AudioCustomFilter(behaviour);
    }
    AudioDSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? reinterpret_cast<AudioDSP*>(filter->GetDSP()) : nullptr;
    }
    void SetBypassOnDSP(AudioDSP* dsp, bool bypass) override
    {
        if (dsp != nullptr)
            reinterpret_cast<AudioKit::DSP*>(dsp)->setBypass(bypass);
    }
    void AudioManagerAwakeFromLoad(int awakeMode) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->AwakeFromLoad(static_cast<AwakeFromLoadMode>(awakeMode));
    }
};

// The class registry learns the audio classes from the engine's list of
// used classes; this hook is recorded in the module table only.
void RegisterAudioClassesWithContext(ClassRegistrationContext&) { RegisterAudioClasses(); }
}  // namespace

void RegisterAudioUsedClasses()
{
    // The three pointers are per-class hooks. The listener and the source pass an initialise and a
    // cleanup function; the source's InitializeClass installs its handler for added components, so
    // without that hook a newly added filter would not be chained.
    VX_REGISTER_ENGINE_CLASS(AudioManager, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(AudioListener, &AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(AudioSource, &AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(AudioClip, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(AudioBehaviour, nullptr, nullptr, nullptr);
}

void RegisterAudioClasses()
{
    RegisterAudioUsedClasses();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioFilter();
    RegisterClass_WebCamTexture();
}

void RegisterAudioICallModule() {}

IAudio* CreateAudioModule()
{
    // The module is a function-local static: it is made at the first call, every call returns the
    // same object, and it lives until the program ends. The returned pointer must not be deleted.
    static AudioModule module;
    return &module;
}

void RegisterModule_Audio()
{
    RegisterModuleInfo({&RegisterAudioClassesWithContext, &RegisterAudioICallModule});
    SetIAudio(CreateAudioModule());
}
