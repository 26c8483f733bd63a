// AudioModule: IAudio's operations forward to the audio manager; the
// operations whose subsystems this system does not build (clips from web
// requests, script filters, video textures) answer that there is nothing.
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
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
    // No video texture class exists in this system: the list is empty.
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    // Web requests do not exist in this system yet; nothing calls these.
    AudioClip* CreateAudioClipFromWWW(WWW&, bool, bool, bool, int) override { return nullptr; }
    AudioClip* CreateAudioClipOGGFromWWW(WWW&) override { return nullptr; }
    bool IsFormatSupportedByPlatform(const char* type) override
    {
        return type != nullptr && AudioClip::IsFormatSupportedByPlatform(type);
    }
    // Script filters are not built: no component gets a unit.
    AudioDSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    AudioDSP* GetDSPFromAudioCustomFilter(AudioCustomFilter*) override { return nullptr; }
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

// The filters, the reverb zone and the camera texture are not built in
// this system.
void RegisterAudioClasses()
{
    VX_REGISTER_CLASS(AudioManager, nullptr, nullptr, nullptr);
    VX_REGISTER_CLASS(AudioListener, &AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass);
    VX_REGISTER_CLASS(AudioSource, &AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass);
    VX_REGISTER_CLASS(AudioClip, nullptr, nullptr, nullptr);
    VX_REGISTER_CLASS(AudioBehaviour, nullptr, nullptr, nullptr);
}

void RegisterAudioICallModule() {}

IAudio* CreateAudioModule()
{
    static AudioModule module;
    return &module;
}

void RegisterModule_Audio()
{
    RegisterModuleInfo({&RegisterAudioClassesWithContext, &RegisterAudioICallModule});
    SetIAudio(CreateAudioModule());
}
