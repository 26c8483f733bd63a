// SoundF: preparing the channels, loading the shared clips, playing and
// stopping.
#include "Game/SoundF.h"

#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/Resources.h"

int32_t SoundF::gSoundOpen = 1;

void SoundF::Prepare_AudioChannel(int32_t lNoofChannel)
{
    AudioChannel = VexelEngine::GameObject::Find(vx::String("AudioChannel"));
    // A scene without its audio channel plays no sound rather than ending
    // its start half-way (the race scene's loading bar would stay and load
    // it again): SoundPlay skips a channel that has no source.
    if (!AudioChannel)
    {
        ErrorString("The scene has no \"AudioChannel\" object; it plays no sound");
        return;
    }
    for (int32_t i = 0; i < lNoofChannel; ++i)
        (*AudSource)[i] = AudioChannel->AddComponent<VexelEngine::AudioSource>();
}

namespace
{
vx::Ref<VexelEngine::AudioClip> LoadClip(const char* name)
{
    const vx::Ref<vx::SystemType> type = vx::TypeObjectFor(VexelEngine::AudioClip::StaticScriptClass());
    return vx::RefCast<VexelEngine::AudioClip>(VexelEngine::Resources::Load(vx::String(name), type));
}
}

void SoundF::Prepare_PubSound()
{
    AudBETSelect = LoadClip("BETSelect");
    AudBETCoin = LoadClip("BETCoin");
    AudBETCancel = LoadClip("BETCancel");
    AudHorseSound1 = LoadClip("HorseSound1");
    AudHorseSound2 = LoadClip("HorseSound2");
}

void SoundF::SoundPlay(int32_t lChannel, vx::Ref<VexelEngine::AudioClip> lSound, float lVolume, bool lLoop)
{
    if (gSoundOpen != 1 || (gStopSound == 1 && lChannel != 3))
        return;
    // A channel this scene did not prepare (out of range, empty, or a
    // source destroyed with an earlier scene), or a clip that is not
    // loaded, plays nothing rather than failing the caller's button.
    if (lChannel < 0 || lChannel >= AudSource->Length())
        return;
    vx::Ref<VexelEngine::AudioSource> source = (*AudSource)[lChannel];
    if (!VexelEngine::Object::op_Implicit(source) || !VexelEngine::Object::op_Implicit(lSound))
        return;
    if (!lLoop)
    {
        // A new one-shot cuts what the channel played.
        source->Stop();
        source->PlayOneShot(lSound, lVolume);
        return;
    }
    if (!source->get_isPlaying())
    {
        source->set_clip(lSound);
        source->set_volume(lVolume);
        source->Play();
    }
    else if (source->get_volume() != lVolume)
        source->set_volume(lVolume);
}

void SoundF::StopAllSound()
{
    for (int i = 0; i < AudSource->Length(); ++i)
    {
        const vx::Ref<VexelEngine::AudioSource>& source = (*AudSource)[i];
        if (VexelEngine::Object::op_Implicit(source))
            source->Stop();
    }
}

VX_REGISTER_CLASS(SoundF, "", "Assembly-CSharp.dll")
{
    VX_FIELD(gSoundOpen);
    VX_FIELD(gStopSound);
    VX_FIELD(AudioChannel);
    VX_FIELD(AudSource);
    VX_FIELD(AudBETSelect);
    VX_FIELD(AudBETCoin);
    VX_FIELD(AudBETCancel);
    VX_FIELD(AudHorseSound1);
    VX_FIELD(AudHorseSound2);
    VX_METHOD(Prepare_AudioChannel);
    VX_METHOD(Prepare_PubSound);
    VX_METHOD(SoundPlay);
    VX_METHOD(StopAllSound);
}
