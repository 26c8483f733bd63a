// AudioSource: playing, stopping and pausing, one-shots, the setters that
// reach every channel, the group chain, and its life as a behaviour.
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace AudioKit;

namespace
{
// Plays sound through one main channel and any number of one-shot channels, all routed through a
// dry group that either feeds a wet group carrying the filters or goes straight to one of the
// manager's shared groups. Play and PlayOneShot set up the groups, get a channel, push the stored
// properties to it, set its pause state and register the source with the manager. The setters
// store a value and send it to the live channels, so AssignProps can configure a new channel by
// calling them again. The source leaves the manager's lists once neither the main channel nor a
// one-shot is left, and its groups are released after its channels have stopped.
void WarnWithContext(const char* message, const Object* context)
{
    DebugStringToFile(message, 0, "", __LINE__, kLogModeWarning, context != nullptr ? context->GetInstanceID() : 0);
}

// Without a manager the audio counts as not paused.
bool AudioIsPaused()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetPause();
}

void OnDidAddComponentToSource(void* receiver, int, MessageData&)
{
    // The void pointer goes back to Object before the downcast, so the compiler can adjust the
    // address if the two types differ in layout. The added component may be a filter, hence the
    // rebuilt chain.
    static_cast<AudioSource*>(static_cast<Object*>(receiver))->ApplyFilters();
}

// NaN fails both comparisons and comes back unchanged, which is why CheckConsistency tests pitch
// and pan for it before clamping.
float ClampFloat(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_ManagerNode(this), m_ScheduledNode(this)
{
    // The pan level starts as a constant 1 and the spread as a constant 0. The roll-off curve
    // stays empty until CheckConsistency gives it keys.
    m_PanLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0, 1));
    m_SpreadCustomCurve.AddKey(AnimationCurve::Keyframe(0, 0));
    if (GetAudioManagerPtr() != nullptr && mode == kCreateObjectDefault)
        AssignProps();
}

AudioSource::~AudioSource()
{
    // Channels are stopped before their OneShot is deleted, because a channel's user data points
    // at it, and before the groups they play in are released.
    for (OneShot* oneShot : m_OneShots)
    {
        if (oneShot->channel)
            oneShot->channel.stop();
        delete oneShot;
    }
    m_OneShots.clear();
    if (m_Channel)
        m_Channel.stop();
    // The script filter it plays must not call back into a gone source.
    ForgetPlayedDSP();
    TearDownGroups();
    // Both nodes are members of the source, so they must be out of the manager's lists before its
    // memory goes.
    m_ScheduledNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
}

void AudioSource::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &OnDidAddComponentToSource,
                                              Vexel::Component::kClassID);
}

AudioClip* AudioSource::GetAudioClip() const { return m_AudioClip; }

bool AudioSource::CanPlay() const
{
    return GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!CanPlay())
    {
        WarnWithContext("Can not play a disabled audio source", this);
        return;
    }
    // The groups must exist before a channel is made, since the channel is put into the dry group
    // below.
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    // A clip that is not ready ends the call silently. A null clip passes on purpose: the game
    // object's script filter may be the sound.
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    const bool audioPaused = manager->GetPause();

    if (m_Channel)
    {
        m_Channel.setChannelGroup(m_DryGroup);
        bool paused = false;
        // A paused main channel resumes where it stood, with the current properties. One that is
        // still running is stopped and replaced by a new channel from the start; Stop(false)
        // leaves the one-shots playing.
        if (m_Channel.getPaused(&paused) == kOK && paused)
        {
            AssignProps();
            m_Channel.setPaused(audioPaused);
            if (clip != nullptr)
                m_Channel.setMode(clip->Is3D() ? kMode3D : kMode2D);
            // The pause request stays: only a new main channel clears it, so
            // a source still held by the audio pause reads as not playing.
            manager->AddAudioSource(this, audioPaused);
            return;
        }
        Stop(false);
    }

    if (clip != nullptr)
        m_Channel = clip->CreateChannel(this);
    else
    {
        // Without a clip the first filter of the game object is the sound,
        // when it is a script's (its unit carries the script filter).
        std::vector<DSP*> units;
        if (GetFilterComponents(units, true))
        {
            void* data = nullptr;
            // The unit's user data tells the cases apart: a script's filter carries its
            // AudioCustomFilter there, while null leads to the warning.
            units[0]->getUserData(&data);
            if (data != nullptr)
            {
                static_cast<AudioCustomFilter*>(data)->SetPlayingSource(this);
                m_PlayedDSP = units[0];
                // The unit leaves the filter chain before it is played as a sound of its own.
                // ApplyFilters skips m_PlayedDSP for the same reason; otherwise the unit would be
                // both the source and an effect on it.
                LogKitFailure(m_PlayedDSP->remove());
                LogKitFailure(manager->GetSystem()->playDSP(-1, m_PlayedDSP, true, &m_Channel));
                if (m_Channel)
                    LogKitFailure(m_Channel.setMode(kMode3D));
            }
            else
                WarningString(Format("Only custom filters can be played. Please add a custom filter or an audioclip "
                                     "to the audiosource (%s).",
                                     GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : ""));
        }
    }
    // Reached without a channel when the kit gave none or when there was neither a clip nor a
    // script filter. The source is then not scheduled or listed as playing.
    if (!m_Channel)
        return;

    m_Channel.setChannelGroup(m_DryGroup);
    ApplyFilters();
    // The main channel carries the plain source pointer, whose low bit is 0; one-shots carry a
    // pointer with that bit set.
    m_Channel.setUserData(this);
    AssignProps();
    UpdateParameters(m_Channel, nullptr);
    m_Channel.setPosition(0, kTimeUnitPCM);
    // A time of 0 means now, so Play(0) lets the channel run below unless the audio is paused.
    // Play(-1.5) asks for a delay of 1.5 seconds and leaves the channel paused for the manager to
    // start.
    manager->ScheduleSource(this, time);
    m_PauseRequested = false;
    // A channel with a start time waits, paused, for the update that sets
    // its start on the DSP clock; unpaused it would play from now until
    // then.
    m_Channel.setPaused(audioPaused || time != 0);
    manager->AddAudioSource(this, audioPaused);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!CanPlay())
    {
        WarnWithContext("Can not play a disabled audio source", this);
        return;
    }
    SetupGroups();
    if (!clip.ReadyToPlay())
        return;
    OneShot* oneShot = new OneShot();
    oneShot->channel = clip.CreateChannel(this);
    ApplyFilters();
    // A one-shot without a channel is deleted before it joins the list, so what gets into
    // m_OneShots had a channel when added.
    if (!oneShot->channel)
    {
        delete oneShot;
        return;
    }
    // A OneShot from new is aligned to more than one byte, so its lowest bit is free to mark the
    // pointer: an address 0x1000 is stored as 0x1001. Whoever reads the user data must test that
    // bit and clear it before using the pointer.
    oneShot->channel.setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(oneShot) | 1));
    oneShot->clip = &clip;
    // A scale from script code: not a number plays nothing rather than
    // poisoning the mix.
    oneShot->volumeScale = std::isfinite(volumeScale) ? volumeScale : 0.f;
    oneShot->source = this;
    if (m_DryGroup != nullptr)
        oneShot->channel.setChannelGroup(m_DryGroup);
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
    {
        const Vector position = ToKitVector(transform->GetPosition());
        const Vector still;
        oneShot->channel.set3DAttributes(&position, &still);
    }
    // The one-shot joins the list before AssignProps because the setters find channels by walking
    // that list. The volume scale must be set by then too, as SetVolume multiplies by it.
    m_OneShots.push_back(oneShot);
    AssignProps();
    const bool audioPaused = manager->GetPause();
    oneShot->channel.setPaused(audioPaused);
    manager->AddAudioSource(this, audioPaused);
}

void AudioSource::Stop(bool stopOneShots)
{
    // A start still waiting on the DSP clock is dropped with the channel.
    m_HasScheduledStart = false;
    if (m_Channel)
        m_Channel.stop();
    m_Channel = Channel();
    if (stopOneShots)
    {
        // The list is emptied before any channel stops, so code that runs during stop() finds no
        // one-shot there to delete a second time.
        std::vector<OneShot*> oneShots;
        oneShots.swap(m_OneShots);
        for (OneShot* oneShot : oneShots)
        {
            oneShot->channel.stop();
            delete oneShot;
        }
    }
    ForgetPlayedDSP();
    // After Stop(false) with one-shots still sounding, the source stays in the manager's lists so
    // that it goes on being handled.
    if (m_OneShots.empty())
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(this);
}

void AudioSource::ForgetPlayedDSP()
{
    if (m_PlayedDSP == nullptr)
        return;
    DSP* played = m_PlayedDSP;
    // The member is cleared before the unit is detached and its filter told that no source plays
    // it. Without a played unit the method does nothing, so Stop can call it each time.
    m_PlayedDSP = nullptr;
    played->remove();
    void* data = nullptr;
    played->getUserData(&data);
    if (data != nullptr)
        static_cast<AudioCustomFilter*>(data)->SetPlayingSource(nullptr);
}

void AudioSource::Stop(Channel channel)
{
    // The second test keeps an empty handle from matching an empty main channel. A channel that
    // belongs to neither the main slot nor a one-shot stops nothing.
    if (channel == m_Channel && m_Channel)
    {
        m_HasScheduledStart = false;
        m_Channel.stop();
        m_Channel = Channel();
    }
    else
    {
        auto it = std::find_if(m_OneShots.begin(), m_OneShots.end(),
                               [&channel](const OneShot* oneShot) { return oneShot->channel == channel; });
        if (it != m_OneShots.end())
        {
            OneShot* oneShot = *it;
            // Taken out of the list before it is stopped and deleted, so the list never holds a
            // dangling pointer.
            m_OneShots.erase(it);
            oneShot->channel.stop();
            delete oneShot;
        }
    }
    if (!m_Channel && m_OneShots.empty())
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(this);
}

void AudioSource::Pause()
{
    // The request is recorded even without a channel and is what IsPlaying uses to tell a pause of
    // this source from the global one. One-shots are not touched; PauseOneShots handles them.
    m_PauseRequested = true;
    if (m_Channel)
        m_Channel.setPaused(true);
}

void AudioSource::PauseOneShots()
{
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.setPaused(true);
}

void AudioSource::ResumeOneShots()
{
    // The one-shots follow the global pause: while the audio is paused, resuming them keeps them
    // paused.
    const bool paused = AudioIsPaused();
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.setPaused(paused);
}

bool AudioSource::IsPlaying() const
{
    if (!m_Channel)
        return false;
    bool playing = false, paused = false;
    m_Channel.isPlaying(&playing);
    // A failing query means the kit no longer accepts the handle, so the source is not playing.
    if (m_Channel.getPaused(&paused) != kOK)
        return false;
    // Without a pause request a live channel counts as playing even if the kit holds it paused, as
    // it does during the global pause or while a scheduled start is pending. After a request the
    // kit's own state decides.
    if (!m_PauseRequested)
        return true;
    return playing && !paused;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    // Assigning the clip already set does not interrupt playback; null compares as id 0. A
    // different clip stops the main channel and the one-shots before it is stored.
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip = clip;
}

// ---- setters ----------------------------------------------------------------

void AudioSource::SetVolume(float volume)
{
    // Not a number counts as below the range.
    m_Volume = volume >= 0 ? std::min(volume, 1.f) : 0.f;
    if (m_Channel)
        m_Channel.setVolume(m_Volume);
    // Each one-shot keeps its own scale on top of the source's volume: volume 0.5 with scale 0.4
    // gives 0.2.
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.setVolume(m_Volume * oneShot->volumeScale);
}

void AudioSource::SetPitch(float pitch)
{
    // Infinite and NaN pitches are refused with an error and the previous pitch stays. Finite
    // values are not limited here; CheckConsistency clamps the stored pitch to -3 to 3.
    if (std::isinf(pitch))
    {
        ErrorString("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorString("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    m_Pitch = pitch;
    // The rate is worked out from the sound's default frequency, not the channel's current one, so
    // repeated calls do not build up: 44100 at pitch 1.5 is 66150 however often it is set.
    auto apply = [pitch](Channel channel) {
        Sound* sound = nullptr;
        float frequency = 0;
        if (channel.getCurrentSound(&sound) == kOK && sound != nullptr &&
            sound->getDefaults(&frequency, nullptr) == kOK)
            channel.setFrequency(frequency * pitch);
    };
    // A main channel without a clip plays a script filter, which has no clip rate to scale, so it
    // is left alone.
    if (m_Channel && m_AudioClip.GetInstanceID() != 0)
        apply(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        apply(oneShot->channel);
}

void AudioSource::SetPan(float pan)
{
    m_Pan = ClampFloat(pan, -1, 1);
    ForEachChannel([&](Channel channel, OneShot*) { channel.setPan(m_Pan); });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ForEachChannel([&](Channel channel, OneShot*) { channel.setPriority(m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    // NaN fails the comparison and becomes 0, as does a negative distance.
    m_MinDistance = distance >= 0 ? distance : 0.f;
    ForEachChannel([&](Channel channel, OneShot*) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The maximum never goes below the stored minimum: with a minimum of 10, asking for 5 stores
    // 10.
    m_MaxDistance = distance >= m_MinDistance ? distance : m_MinDistance;
    ForEachChannel([&](Channel channel, OneShot*) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = level >= 0 ? std::min(level, 5.f) : 0.f;
    ForEachChannel([&](Channel channel, OneShot*) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_Channel)
        m_Channel.setMode(loop ? kLoopNormal : kLoopOff);
    // One-shots are kept from looping even when the source loops, since a looping one would not
    // end by itself.
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.setMode(kLoopOff);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([&](Channel channel, OneShot*) { channel.setMute(mute); });
}

void AudioSource::SetInsideConeAngle(float angle)
{
    m_InsideConeAngle = angle;
    PushConeSettings();
}

void AudioSource::SetOutsideConeAngle(float angle)
{
    m_OutsideConeAngle = angle;
    PushConeSettings();
}

void AudioSource::SetOutsideConeVolume(float volume)
{
    m_OutsideConeVolume = ClampFloat(volume, 0, 1);
    PushConeSettings();
}

void AudioSource::PushConeSettings()
{
    // The kit takes both angles and the volume in one call, so changing one sends all three.
    ForEachChannel([this](Channel channel, OneShot*) {
        channel.set3DConeSettings(m_InsideConeAngle, m_OutsideConeAngle, m_OutsideConeVolume);
    });
}

// Feeds the stored values back through the setters, which push them to the main channel and the
// one-shots. The minimum distance goes before the maximum because SetMaxDistance compares with it.
void AudioSource::AssignProps()
{
    SetOutsideConeAngle(m_OutsideConeAngle);
    SetInsideConeAngle(m_InsideConeAngle);
    SetOutsideConeVolume(m_OutsideConeVolume);
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && m_Channel)
        m_Channel.setMode(clip->Is3D() ? kMode3D : kMode2D);
}

// ---- groups and filters -------------------------------------------------------

void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    System* system = manager->GetSystem();
    // Groups are made once and reused; one whose creation failed stays null and is tried again at
    // the next call.
    if (m_DryGroup == nullptr)
        LogKitFailure(system->createChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogKitFailure(system->createChannelGroup("Wet Group", &m_WetGroup));
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    ChannelGroup* target =
        m_BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVol() : manager->GetChannelGroup_FX_UseVol();
    if (target == nullptr)
        return;
    // With effects bypassed the dry group feeds the target directly and the wet group, which
    // carries the filters, is out of the path. Otherwise the sound goes from dry to wet to target.
    if (m_BypassEffects)
        LogKitFailure(target->addGroup(m_DryGroup));
    else
    {
        LogKitFailure(m_WetGroup->addGroup(m_DryGroup));
        LogKitFailure(target->addGroup(m_WetGroup));
    }
    // A reverb send of a source that bypasses the zones is off.
    const int room = m_BypassReverbZones ? -10000 : 0;
    ForEachChannel([&](Channel channel, OneShot*) { channel.setReverbRoom(room); });
}

void AudioSource::TearDownGroups()
{
    if (m_DryGroup != nullptr)
        LogKitFailure(m_DryGroup->release());
    // The nulls let SetupGroups make new groups when the source is used again.
    m_DryGroup = nullptr;
    if (m_WetGroup != nullptr)
        LogKitFailure(m_WetGroup->release());
    m_WetGroup = nullptr;
}

void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<DSP*> units;
    GetFilterComponents(units, true);
    for (DSP* unit : units)
        if (unit != m_PlayedDSP)
        {
            // Each unit is detached before it is added, so running this again does not put a
            // filter into the chain twice.
            LogKitFailure(unit->remove());
            LogKitFailure(m_WetGroup->addDSP(unit));
        }
}

bool AudioSource::GetFilterComponents(std::vector<DSP*>& units, bool) const
{
    if (GetGameObjectPtr() == nullptr)
        return false;
    return CollectFilterUnits(GetGameObject(), units);
}

void AudioSource::CorrectScheduledTimeAfterUnpause(uint64_t ticks)
{
    if (!m_Channel || !m_HasScheduledStart)
        return;
    unsigned int hi = 0, lo = 0;
    m_Channel.getDelay(1, &hi, &lo);
    // The start is a 64-bit DSP clock value passed as two 32-bit halves, so they are joined before
    // the addition to let the carry through. High 0 and low 0xFFFFFF00 plus 0x200 ticks is
    // 0x100000100, stored as high 1 and low 0x100.
    const uint64_t start = ((static_cast<uint64_t>(hi) << 32) | lo) + ticks;
    m_Channel.setDelay(1, static_cast<unsigned int>(start >> 32), static_cast<unsigned int>(start & 0xFFFFFFFFu));
}

void AudioSource::Cleanup()
{
    // The order is channels first, then the game object's filters, then the groups both were
    // attached to.
    Stop(true);
    if (GetGameObjectPtr() != nullptr)
        CleanupFilters(GetGameObject());
    TearDownGroups();
}

// ---- life as a behaviour ------------------------------------------------------

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = m_Volume >= 0 ? std::min(m_Volume, 1.f) : 0.f;
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = std::isnan(m_Pitch) ? 1.f : ClampFloat(m_Pitch, -3, 3);
    m_DopplerLevel = m_DopplerLevel >= 0 ? std::min(m_DopplerLevel, 5.f) : 0.f;
    m_MinDistance = m_MinDistance >= 0 ? m_MinDistance : 0.f;
    // An infinite minimum becomes 0 before the maximum is checked against it. The maximum then
    // ends at least 0.000001 above: 0 and 0 become 0 and 0.000001, and a NaN maximum is replaced
    // the same way.
    if (std::isinf(m_MinDistance))
        m_MinDistance = 0;
    if (!(m_MaxDistance >= m_MinDistance + 0.000001f))
        m_MaxDistance = m_MinDistance + 0.000001f;
    m_Pan = std::isnan(m_Pan) ? 0.f : ClampFloat(m_Pan, -1, 1);
    // Empty curves get defaults: the roll-off falls from 1 at 0 to 0 at 1, the pan level is 1 and
    // the spread 0. Reset clears the curves and relies on this to fill them.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(0, 1));
        m_RolloffCustomCurve.AddKey(AnimationCurve::Keyframe(1, 0));
    }
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        m_PanLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0, 1));
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        m_SpreadCustomCurve.AddKey(AnimationCurve::Keyframe(0, 0));
    // A curve with a single key is a constant, so its value is held to 0 to 1, with NaN becoming
    // 0. The key is written directly, so the curve's cache has to be invalidated by hand.
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
        if (curve->GetKeyCount() == 1)
        {
            float& value = curve->GetKeys()[0].value;
            value = value >= 0 ? std::min(value, 1.f) : 0.f;
            curve->InvalidateCache();
        }
}

void AudioSource::ReadOldWrapModes()
{
    // An infinity mode stored as 4 becomes kCurvePingPong at either end of the three curves; other
    // values stay as they are.
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
    {
        if (curve->GetPreInfinity() == 4)
            curve->SetPreInfinity(kCurvePingPong);
        if (curve->GetPostInfinity() == 4)
            curve->SetPostInfinity(kCurvePingPong);
    }
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Pitch = 1;
    m_Volume = 1;
    m_Priority = 128;
    m_Loop = false;
    m_Pan = 0;
    m_DopplerLevel = 1;
    m_MinDistance = 1;
    m_MaxDistance = 500;
    m_InsideConeAngle = 360;
    m_OutsideConeAngle = 360;
    m_OutsideConeVolume = 1;
    m_RolloffMode = kRolloffLogarithmic;
    m_Mute = false;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
    {
        curve->GetKeys().clear();
        curve->InvalidateCache();
    }
    // Gives the curves emptied above their default keys. Nothing here is sent to live channels;
    // AssignProps does that.
    CheckConsistency();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    if (active)
        SetupGroups();
    AssignProps();
    // The last position is taken from the transform when any of these three flags is set; other
    // modes leave it as it was.
    if (active && (mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)))
        if (Transform* transform = GetGameObject().QueryComponent<Transform>())
            m_LastPosition = transform->GetPosition();
    Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    // Automatic play needs a running world and an enabled, active source, and does not restart one
    // that is already playing. Testing CanPlay here also avoids the warning Play would log.
    if (m_PlayOnAwake && IsWorldPlaying() && !IsPlaying() && CanPlay())
        Play(0);
}

// One-shots stop too, which also takes the source off the manager's lists.
void AudioSource::RemoveFromManager() { Stop(true); }

void AudioSource::Deactivate(Vexel::DeactivateOperation operation)
{
    if (static_cast<int>(operation) == 1)
        return;
    Super::Deactivate(operation);
    // The groups go after the base class has done its part; SetupGroups makes new ones when the
    // source plays again.
    TearDownGroups();
}
