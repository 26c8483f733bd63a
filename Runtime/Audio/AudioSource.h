// AudioSource: the component that plays clips at its game object's
// position. One main channel for its clip, any number of one-shot
// channels, and its own two groups ("Dry Group", "Wet Group") through which
// every channel reaches the manager's shared groups. The per-frame 3D
// update and the distance roll-off are in AudioSourceSpatial.cpp.
#pragma once

#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"

// Holds a sound-playing component whose settings are serialized through Transfer and whose live
// state is a main channel handle plus a list of heap-allocated one-shots. Update and FixedUpdate
// both lead to DoUpdate, but m_UpdatePhase lets just one of them through. DoUpdate retires dead
// one-shots and hands live channels to UpdateParameters, which pushes position and curve values.
// Volume over distance takes another path: rolloffCallback receives a channel, finds the source
// through the channel's user data and returns the factor from CalculateVolumeModifierForDistance.
class AudioClip;

class AudioSource : public AudioBehaviour
{
    VX_DECLARE_OBJECT(AudioSource, AudioBehaviour, 82, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioSource)
public:
    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    // A channel's user data can hold the address of this struct with the lowest bit set, so
    // objects must sit at even addresses and stay alive while their channel can still call back.
    struct OneShot
    {
        AudioKit::Channel channel;
        AudioClip* clip = nullptr;
        float volumeScale = 1;
        AudioSource* source = nullptr;
    };

    // The numbers are serialized as "rolloffMode", so they must keep their meaning. A value
    // outside the three gives a factor of 1, that is, no attenuation.
    enum
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Play(double time = 0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Stop(AudioKit::Channel channel);
    void Pause();
    void PauseOneShots();
    void ResumeOneShots();
    bool IsPlaying() const;
    bool IsPlayingScripting() const { return IsPlaying(); }
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;

    void AssignProps();
    void SetupGroups();
    void TearDownGroups();
    void ApplyFilters();
    bool GetFilterComponents(std::vector<AudioKit::DSP*>& units, bool create) const;
    void CorrectScheduledTimeAfterUnpause(uint64_t ticks);
    void Cleanup();

    void SetVolume(float volume);
    void SetPitch(float pitch);
    void SetPan(float pan);
    void SetPriority(int priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetDopplerLevel(float level);
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetInsideConeAngle(float angle);
    void SetOutsideConeAngle(float angle);
    void SetOutsideConeVolume(float volume);
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    float GetVolume() const { return m_Volume; }
    float GetPitch() const { return m_Pitch; }
    float GetPan() const { return m_Pan; }
    int GetPriority() const { return m_Priority; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetDopplerLevel() const { return m_DopplerLevel; }
    bool GetLoop() const { return m_Loop; }
    int GetRolloffMode() const { return m_RolloffMode; }
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    AudioKit::Channel GetChannel() const { return m_Channel; }
    // DoUpdate deletes ended entries, so pointers taken from this list must not be kept across an
    // update.
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    AudioKit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    void SetHasScheduledStart(bool set) { m_HasScheduledStart = set; }

    // Spatial update and roll-off (AudioSourceSpatial.cpp).
    void DoUpdate();
    // Returns false just for an empty or invalid channel, which makes DoUpdate stop and delete the
    // one-shot. Without a transform it pushes nothing but still returns true, so the sound lives
    // on.
    bool UpdateParameters(AudioKit::Channel channel, OneShot* oneShot);
    // The result is held to 0..1, and a factor that is not a number gives 0. With minimum 1,
    // maximum 500 and roll-off scale 1, distance 4 gives 1/4 in logarithmic mode; scale 2
    // stretches it to 1 + 2 * 3 = 7, giving 1/7. Linear mode at 250.5 gives 249.5 / 499 = 0.5.
    float CalculateVolumeModifierForDistance(float distance) const;
    // Static because the kit passes only a channel; one that leads to no source gets volume 0.
    static float rolloffCallback(AudioKit::Channel channel, float distance);
    // An odd user data value is a OneShot address plus 1, an even one is the source itself: 0x1001
    // means the one-shot at 0x1000, whose source field is returned.
    static AudioSource* GetAudioSourceFromChannel(AudioKit::Channel channel);

private:
    friend class AudioManager;
    // DoUpdate returns at once when this is false, so ended one-shots stay in the list until it is
    // true again.
    bool CanPlay() const;
    // Takes the script filter unit played as the sound out, and tells its
    // filter.
    void ForgetPlayedDSP();
    void PushConeSettings();
    // Sources stored before the curves were the animation system's wrote
    // ping-pong as 4 (the animation curve's 0); 1 and 2 mean the same in
    // both forms.
    void ReadOldWrapModes();
    // The main channel when there is one, then every one-shot's.
    template <class Function>
    void ForEachChannel(Function function)
    {
        // The null second argument is how the function tells the main channel from a one-shot's.
        if (m_Channel)
            function(m_Channel, nullptr);
        // The function must not add or remove one-shots, since that would invalidate this loop's
        // iterators.
        for (OneShot* oneShot : m_OneShots)
            function(oneShot->channel, oneShot);
    }

    // Read at distance / m_MaxDistance, so 125 of 500 reads the curve at 0.25. No keys give 0, a
    // single key is a constant.
    AnimationCurve m_PanLevelCustomCurve;
    // The value is multiplied by 360 to get degrees: 0.25 becomes a spread of 90.
    AnimationCurve m_SpreadCustomCurve;
    // Unlike the other two curves, having no keys here silences the source in custom mode.
    AnimationCurve m_RolloffCustomCurve;
    float m_InsideConeAngle = 360;
    float m_OutsideConeAngle = 360;
    float m_OutsideConeVolume = 1;
    int m_Priority = 128;
    float m_DopplerLevel = 1;
    float m_MinDistance = 1;
    float m_MaxDistance = 500;
    float m_Pan = 0;
    float m_Pitch = 1;
    float m_Volume = 1;
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    std::vector<OneShot*> m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    ListNode<AudioSource> m_ManagerNode;
    // The handle can go invalid when its sound ends; DoUpdate then replaces it with an empty one
    // and clears m_HasScheduledStart. While paused it gets no spatial updates.
    AudioKit::Channel m_Channel;
    AudioManager::AudioScheduledSource m_ScheduledNode;
    AudioKit::ChannelGroup* m_DryGroup = nullptr;
    AudioKit::ChannelGroup* m_WetGroup = nullptr;
    bool m_PlayOnAwake = true;
    bool m_HasScheduledStart = false;
    // 0 means undecided: the first Update or FixedUpdate asks the manager and keeps the answer. 1
    // lets FixedUpdate run DoUpdate, 2 lets Update run it.
    int m_UpdatePhase = 0;
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    bool m_PauseRequested = true;
    AudioKit::DSP* m_PlayedDSP = nullptr;
};

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 2048);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    // Has to follow the curve transfers, because it works on the values just loaded; writing
    // leaves the curves untouched.
    if (transfer.IsReading())
        ReadOldWrapModes();
}
