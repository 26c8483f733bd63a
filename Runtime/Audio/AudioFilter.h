// The built-in audio filters: components that put one of the kit's own
// effects (low-pass, high-pass, echo, distortion, chorus, room reverb) on
// the sound of their game object: on the source's chain when it has an
// AudioSource, on the effects group's mix when it has the AudioListener.
// AudioFilter owns the kit unit, makes it lazily by type and bypasses it
// while the component is disabled; each filter adds its stored fields,
// their defaults and ranges, and how they reach the unit's parameters.
// The owners put the units into their chains.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Holds a stored setting inside its range: below the lower bound gives the
// lower bound, anything else the smaller of the value and the upper bound.
// A value that is not a number (damaged data) counts as below: the kit
// would refuse it on every update.
template <class T>
inline void ClampInto(T& value, T lo, T hi)
{
    value = !(value >= lo) ? lo : std::min(value, hi);
}

class AudioFilter : public Behaviour
{
    VX_DECLARE_OBJECT(AudioFilter, Behaviour, 181, true)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioFilter)
public:
    // The type of a component without a kit unit.
    static constexpr int kNoDSP = 65536;

    AudioFilter(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~AudioFilter() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Disabling on an inactive game object does not reach
    // RemoveFromManager: the unit is bypassed here as well.
    void SetEnabled(bool enabled) override;

    void Init();
    // The unit, made first when missing; null for a type without one or
    // when the kit refused it.
    AudioKit::DSP* GetDSP();
    AudioKit::DSP* GetDSPIfAny() const { return m_DSP; }
    // Releases the unit (before the kit shuts down, and on destruction).
    void Cleanup();
    int GetDSPType() const { return m_Type; }

protected:
    // One kit parameter; a refused value is logged.
    void SetParameter(int index, float value);
    int m_Type = kNoDSP;
    AudioKit::DSP* m_DSP = nullptr;
};

class AudioLowPassFilter : public AudioFilter
{
    VX_DECLARE_OBJECT(AudioLowPassFilter, AudioFilter, 169, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioLowPassFilter)
public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(3);
        transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
        transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
        transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override { AudioFilter::AwakeFromLoad(mode); }
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override { AudioFilter::AddToManager(); }

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float value) { m_CutoffFrequency = value; }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float value) { m_LowpassResonanceQ = value; }
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }

private:
    float m_CutoffFrequency = 5000;
    float m_LowpassResonanceQ = 1;
    AnimationCurve m_LowpassLevelCustomCurve;
};

class AudioHighPassFilter : public AudioFilter
{
    VX_DECLARE_OBJECT(AudioHighPassFilter, AudioFilter, 165, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioHighPassFilter)
public:
    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
        transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
    }

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override { AudioFilter::AddToManager(); }

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float value) { m_CutoffFrequency = value; }
    float GetHighpassResonanceQ() const { return m_HighpassResonanceQ; }
    void SetHighpassResonanceQ(float value) { m_HighpassResonanceQ = value; }

private:
    float m_CutoffFrequency = 5000;
    float m_HighpassResonanceQ = 1;
};

class AudioEchoFilter : public AudioFilter
{
    VX_DECLARE_OBJECT(AudioEchoFilter, AudioFilter, 168, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioEchoFilter)
public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Delay, "m_Delay");
        transfer.Transfer(m_DecayRatio, "m_DecayRatio");
        transfer.Transfer(m_WetMix, "m_WetMix");
        transfer.Transfer(m_DryMix, "m_DryMix");
    }

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override { AudioFilter::AddToManager(); }

    uint32_t GetDelay() const { return m_Delay; }
    void SetDelay(uint32_t value) { m_Delay = value; }
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float value) { m_DecayRatio = value; }
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float value) { m_WetMix = value; }
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value) { m_DryMix = value; }

private:
    uint32_t m_Delay = 500;
    float m_DecayRatio = 0.5f;
    float m_WetMix = 1;
    float m_DryMix = 1;
};

class AudioDistortionFilter : public AudioFilter
{
    VX_DECLARE_OBJECT(AudioDistortionFilter, AudioFilter, 170, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioDistortionFilter)
public:
    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
    }

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override { AudioFilter::AddToManager(); }

    float GetDistortionLevel() const { return m_DistortionLevel; }
    void SetDistortionLevel(float value) { m_DistortionLevel = value; }

private:
    float m_DistortionLevel = 0.5f;
};

class AudioChorusFilter : public AudioFilter
{
    VX_DECLARE_OBJECT(AudioChorusFilter, AudioFilter, 166, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioChorusFilter)
public:
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_DryMix, "m_DryMix");
        transfer.Transfer(m_WetMix1, "m_WetMix1");
        transfer.Transfer(m_WetMix2, "m_WetMix2");
        transfer.Transfer(m_WetMix3, "m_WetMix3");
        transfer.Transfer(m_Delay, "m_Delay");
        transfer.Transfer(m_Rate, "m_Rate");
        transfer.Transfer(m_Depth, "m_Depth");
    }

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override { AudioFilter::AddToManager(); }

    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40;
    float m_Rate = 0.8f;
    float m_Depth = 0.03f;
};

class AudioReverbFilter : public AudioFilter
{
    VX_DECLARE_OBJECT(AudioReverbFilter, AudioFilter, 164, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioReverbFilter)
public:
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_DryLevel, "m_DryLevel");
        transfer.Transfer(m_Room, "m_Room");
        transfer.Transfer(m_RoomHF, "m_RoomHF");
        transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
        transfer.Transfer(m_DecayTime, "m_DecayTime");
        transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
        transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
        transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
        transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
        transfer.Transfer(m_Diffusion, "m_Diffusion");
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_HFReference, "m_HFReference");
        transfer.Transfer(m_RoomLF, "m_RoomLF");
        transfer.Transfer(m_LFReference, "m_LFReference");
        transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
        transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    }

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override { AudioFilter::AddToManager(); }
    // Copies a preset's values into the fields (0 to 26; others keep them).
    void ChangeProperties();

    float m_DryLevel = 0;
    float m_Room = 0;
    float m_RoomHF = 0;
    float m_RoomRolloff = 10;
    float m_DecayTime = 1;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000;
    float m_ReverbLevel = 0;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100;
    float m_Density = 100;
    float m_HFReference = 5000;
    float m_RoomLF = 0;
    float m_LFReference = 250;
    float m_ReflectionsDelay = 0;
    int32_t m_ReverbPreset = 27;
};

// The kit's reverb presets: 0 is off, n (1 to 26) the environment n − 1
// (generic, padded cell, room, ... psychotic); 27 is the user's own.
extern const AudioKit::ReverbProperties ReverbPresets[27];
constexpr int kReverbUserPreset = 27;

namespace Vexel
{
class GameObject;
}
// The units of the game object's filter components in component order
// (built-in filters, and script components with a filter callback); made
// when missing. True when there is at least one.
bool CollectFilterUnits(Vexel::GameObject& gameObject, std::vector<AudioKit::DSP*>& units);
// Releases the units of the game object's built-in and script filters.
void CleanupFilters(Vexel::GameObject& gameObject);
// A failing kit call is logged as an error with the kit's text for it.
void LogKitFailure(AudioKit::Result result);
// The game object's low-pass filter, or null.
AudioLowPassFilter* FindLowPassFilter(Vexel::GameObject& gameObject);

// The filters' registration hooks. The audio module's class list names
// them; the engine's list of used classes does not, so scenes hold none.
void RegisterClass_AudioFilter();
void RegisterClass_AudioLowPassFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioDistortionFilter();
void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioReverbFilter();
// Every filter's and the reverb zone's hook, for code that makes them.
void RegisterAudioEffectClasses();
