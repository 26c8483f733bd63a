// The built-in filters: the unit's life with the component, and each
// filter's defaults, ranges and parameter mapping.
#include "Runtime/Audio/AudioFilter.h"

#include <algorithm>
#include <cmath>

#include "Platform/AudioKit/AudioKitEffects.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace AudioKit;

namespace
{
// The fixed float parameters let callers pass integer limits such as 10 and 22000, which are
// converted before ClampInto sees them.
void ClampNaNSafe(float& value, float lo, float hi) { ClampInto(value, lo, hi); }
}  // namespace

// ---- the base ---------------------------------------------------------------

AudioFilter::~AudioFilter() { Cleanup(); }

// Creates the unit at most once. The filters below choose m_Type in their constructor bodies, so
// this can only work after construction, which is why GetDSP and AddToManager call it on demand.
// When the manager or its system is absent, m_DSP stays null and the next such call tries again.
void AudioFilter::Init()
{
    if (m_DSP != nullptr || m_Type == kNoDSP)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    const Result result = manager->GetSystem()->createDSPByType(m_Type, &m_DSP);
    if (result != kOK)
    {
        ErrorString(ResultText(result));
        m_DSP = nullptr;
        return;
    }
    // A unit made for a disabled component starts bypassed, so handing it out through GetDSP does
    // not make the filter audible.
    m_DSP->setBypass(!GetEnabled());
}

DSP* AudioFilter::GetDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

// Update sends the component's values before the bypass is lifted, so the unit does not start
// processing with the parameters it was created with. Init may have failed, hence the second null
// check.
void AudioFilter::AddToManager()
{
    if (m_DSP == nullptr)
        Init();
    Update();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

// The unit is kept and only bypassed, so a later AddToManager reuses it instead of creating
// another.
void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

// Only disabling touches the unit here. The bypass of an existing unit is lifted in AddToManager,
// which refreshes the parameters first.
void AudioFilter::SetEnabled(bool enabled)
{
    Super::SetEnabled(enabled);
    if (m_DSP != nullptr && !enabled)
        m_DSP->setBypass(true);
}

// Loading may have changed the fields, so they are sent again to a unit that already exists. This
// does not create one.
void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

// Serves both the destructor and CleanupFilters. Clearing m_DSP makes a second call do nothing and
// lets GetDSP build a new unit later.
void AudioFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    LogKitFailure(m_DSP->release());
    m_DSP = nullptr;
}

// Uses m_DSP without a check, so each Update tests it for null first. A rejected value is logged
// and the parameters after it are still sent.
void AudioFilter::SetParameter(int index, float value)
{
    LogKitFailure(m_DSP->setParameter(index, value));
}

// ---- low-pass -----------------------------------------------------------------

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    // Tells Init which kind of unit to request; each filter below does the same with its own type.
    m_Type = kDSPTypeLowPass;
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampNaNSafe(m_CutoffFrequency, 10, 22000);
    ClampNaNSafe(m_LowpassResonanceQ, 1, 10);
    // The cutoff is clamped first, so the single key made from it stays between 0 (at 22000) and
    // about 0.9995 (at 10). A cutoff of 5000 gives 1 - 5000 / 22000, about 0.773. A curve that
    // already has keys is left alone.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0, 1 - m_CutoffFrequency / 22000));
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000;
    m_LowpassResonanceQ = 1;
    // The old keys have to go, since CheckConsistency builds the default key only for an empty
    // curve. They are edited directly through GetKeys, so the curve's cache is invalidated by
    // hand.
    m_LowpassLevelCustomCurve.GetKeys().clear();
    m_LowpassLevelCustomCurve.InvalidateCache();
    CheckConsistency();
}

// Only the cutoff and the resonance reach the unit; the custom level curve is not evaluated here.
void AudioLowPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    SetParameter(kLowPassCutoff, m_CutoffFrequency);
    SetParameter(kLowPassResonance, m_LowpassResonanceQ);
}

// ---- high-pass ----------------------------------------------------------------

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kDSPTypeHighPass;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampNaNSafe(m_CutoffFrequency, 10, 22000);
    ClampNaNSafe(m_HighpassResonanceQ, 1, 10);
}

// These defaults already lie within the limits of CheckConsistency and there is no curve to
// rebuild, so unlike the low-pass Reset this one does not call it.
void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000;
    m_HighpassResonanceQ = 1;
}

void AudioHighPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    SetParameter(kHighPassCutoff, m_CutoffFrequency);
    SetParameter(kHighPassResonance, m_HighpassResonanceQ);
}

// ---- echo ---------------------------------------------------------------------

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kDSPTypeEcho;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The delay is an unsigned integer, so the type is named explicitly for the integer limits to
    // convert to it. A delay of 0 becomes 10.
    ClampInto<uint32_t>(m_Delay, 10, 5000);
    ClampNaNSafe(m_DecayRatio, 0, 1);
    ClampNaNSafe(m_WetMix, 0, 1);
    ClampNaNSafe(m_DryMix, 0, 1);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1;
    m_DryMix = 1;
}

void AudioEchoFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // The kit takes parameters as floats; whole numbers up to the limit of 5000 convert exactly.
    SetParameter(kEchoDelay, static_cast<float>(m_Delay));
    SetParameter(kEchoDecayRatio, m_DecayRatio);
    SetParameter(kEchoWetMix, m_WetMix);
    SetParameter(kEchoDryMix, m_DryMix);
}

// ---- distortion ---------------------------------------------------------------

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kDSPTypeDistortion;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampNaNSafe(m_DistortionLevel, 0, 1);
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    SetParameter(kDistortionLevel, m_DistortionLevel);
}

// ---- chorus -------------------------------------------------------------------

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kDSPTypeChorus;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampNaNSafe(m_DryMix, 0, 1);
    ClampNaNSafe(m_WetMix1, 0, 1);
    ClampNaNSafe(m_WetMix2, 0, 1);
    ClampNaNSafe(m_WetMix3, 0, 1);
    // The delay is the one chorus value that may not reach 0: anything lower is raised to 0.1.
    ClampNaNSafe(m_Delay, 0.1f, 100);
    ClampNaNSafe(m_Rate, 0, 20);
    ClampNaNSafe(m_Depth, 0, 1);
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = 0.5f;
    m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    SetParameter(kChorusDryMix, m_DryMix);
    SetParameter(kChorusWetMix1, m_WetMix1);
    SetParameter(kChorusWetMix2, m_WetMix2);
    SetParameter(kChorusWetMix3, m_WetMix3);
    SetParameter(kChorusDelay, m_Delay);
    SetParameter(kChorusRate, m_Rate);
    SetParameter(kChorusDepth, m_Depth);
}

// ---- reverb -------------------------------------------------------------------

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kDSPTypeSFXReverb;
}

// Update applies a preset after this and does not clamp again, so the rows of ReverbPresets must
// respect these ranges themselves. They do: the longest decay time is 17.23 against a limit of 20,
// and the longest reverb delay is 0.1, exactly the limit.
void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampNaNSafe(m_DryLevel, -10000, 0);
    ClampNaNSafe(m_Room, -10000, 0);
    ClampNaNSafe(m_RoomHF, -10000, 0);
    ClampNaNSafe(m_DecayTime, 0.1f, 20);
    ClampNaNSafe(m_DecayHFRatio, 0.1f, 2);
    ClampNaNSafe(m_ReflectionsLevel, -10000, 1000);
    ClampNaNSafe(m_ReverbLevel, -10000, 2000);
    ClampNaNSafe(m_ReverbDelay, 0, 0.1f);
    ClampNaNSafe(m_Diffusion, 0, 100);
    ClampNaNSafe(m_Density, 0, 100);
    ClampNaNSafe(m_HFReference, 20, 20000);
    ClampNaNSafe(m_RoomLF, -10000, 0);
    ClampNaNSafe(m_LFReference, 20, 10000);
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0;
    m_Room = 0;
    m_RoomHF = 0;
    m_RoomRolloff = 10;
    m_DecayTime = 1;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000;
    m_ReverbLevel = 0;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100;
    m_Density = 100;
    m_HFReference = 5000;
    m_RoomLF = 0;
    m_LFReference = 250;
    m_ReflectionsDelay = 0;
    // The table has 27 rows, so its last index is 26 and this value names no row.
    m_ReverbPreset = 27;
}

// Copies the chosen row into the component's own fields, so values set by hand are overwritten on
// the next Update while a preset is selected. The dry level is not part of a row and keeps its
// value.
void AudioReverbFilter::ChangeProperties()
{
    // A negative preset lies outside the table: it keeps the fields, as
    // the user preset does.
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kReverbUserPreset)
        return;
    // The index is the row's position, not its environment column, which is one lower. Preset 3 is
    // the row with environment 2 and gives room -1000, room HF -454, decay time 0.40 and reverb
    // level 53.
    const ReverbProperties& p = ReverbPresets[m_ReverbPreset];
    m_Room = static_cast<float>(p.Room);
    m_RoomHF = static_cast<float>(p.RoomHF);
    m_RoomLF = static_cast<float>(p.RoomLF);
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_ReflectionsLevel = static_cast<float>(p.Reflections);
    m_ReverbLevel = static_cast<float>(p.Reverb);
    m_ReverbDelay = p.ReverbDelay;
    m_HFReference = p.HFReference;
    m_LFReference = p.LFReference;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
}

void AudioReverbFilter::Update()
{
    // Comes before the null check, so the fields follow the preset even while there is no unit. It
    // must also precede the SetParameter calls, which send the fields it writes.
    ChangeProperties();
    if (m_DSP == nullptr)
        return;
    SetParameter(kReverbDryLevel, m_DryLevel);
    SetParameter(kReverbRoom, m_Room);
    SetParameter(kReverbRoomHF, m_RoomHF);
    SetParameter(kReverbDecayTime, m_DecayTime);
    SetParameter(kReverbDecayHFRatio, m_DecayHFRatio);
    SetParameter(kReverbReflectionsLevel, m_ReflectionsLevel);
    SetParameter(kReverbReflectionsDelay, m_ReflectionsDelay);
    SetParameter(kReverbReverbLevel, m_ReverbLevel);
    SetParameter(kReverbReverbDelay, m_ReverbDelay);
    SetParameter(kReverbDiffusion, m_Diffusion);
    SetParameter(kReverbDensity, m_Density);
    SetParameter(kReverbHFReference, m_HFReference);
    SetParameter(kReverbRoomLF, m_RoomLF);
    SetParameter(kReverbLFReference, m_LFReference);
}

// ---- the game object's filters ------------------------------------------------

namespace
{
// The class ID tests below rely on AudioFilter being registered; when it is not, no component is
// treated as a built-in filter, and script filters are still handled.
bool FiltersRegistered() { return Object::IsClassRegistered(AudioFilter::kClassID); }
}  // namespace

// An entry whose component did not load reads as null and is passed over.
bool CollectFilterUnits(Vexel::GameObject& gameObject, std::vector<DSP*>& units)
{
    const bool builtIn = FiltersRegistered();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        Vexel::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        // The class ID test is what justifies the static_cast below. Components that fail it are
        // offered to the script bridge instead.
        if (builtIn && Object::IsDerivedFromClassID(classID, AudioFilter::kClassID))
        {
            // GetDSP creates the unit if needed, so collecting also brings units into being. One
            // that could not be made is left out, and the others keep the order of their
            // components.
            if (DSP* unit = static_cast<AudioFilter*>(component)->GetDSP())
                units.push_back(unit);
        }
        else if (MonoBehaviour* behaviour = AsScriptComponent(*component))
        {
            if (DSP* unit = GetScriptFilterUnit(*behaviour))
                units.push_back(unit);
        }
    }
    // The vector is appended to, not cleared, so the result speaks for this game object alone only
    // if the caller passed an empty one.
    return !units.empty();
}

// Releases the units but keeps the components, so a later CollectFilterUnits creates units again.
// The branches match those of CollectFilterUnits and must stay in step with it, or units it handed
// out would not be released here.
void CleanupFilters(Vexel::GameObject& gameObject)
{
    const bool builtIn = FiltersRegistered();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        Vexel::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        if (builtIn && Object::IsDerivedFromClassID(classID, AudioFilter::kClassID))
            static_cast<AudioFilter*>(component)->Cleanup();
        else if (MonoBehaviour* behaviour = AsScriptComponent(*component))
            if (AudioCustomFilter* filter = GetScriptCustomFilter(*behaviour))
                filter->Cleanup();
    }
}

// Returns the first loaded low-pass filter, enabled or not, without creating its unit. The class
// ID must match exactly, so a derived class would not be found; a matching entry that did not load
// is skipped and the search goes on.
AudioLowPassFilter* FindLowPassFilter(Vexel::GameObject& gameObject)
{
    if (!FiltersRegistered())
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == AudioLowPassFilter::kClassID)
            if (Vexel::Component* component = gameObject.GetComponentPtrAtIndex(i))
                return static_cast<AudioLowPassFilter*>(component);
    return nullptr;
}

// ---- the standard environment presets -----------------------------------------

// Instance, environment, environment diffusion, room, room HF, room LF,
// decay time, decay HF ratio, decay LF ratio, reflections, reflections
// delay, reverb, reverb delay, modulation time, modulation depth, HF
// reference, LF reference, diffusion, density, flags.
const ReverbProperties ReverbPresets[27] = {
    {0, -1, 1.00f, -10000, -10000, 0, 1.00f, 1.00f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.000f, 5000, 250, 0, 0, 0x33f},
    {0, 0, 1.00f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 1, 1.00f, -1000, -6000, 0, 0.17f, 0.10f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 2, 1.00f, -1000, -454, 0, 0.40f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 3, 1.00f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.000f, 5000, 250, 100, 60, 0x3f},
    {0, 4, 1.00f, -1000, -6000, 0, 0.50f, 0.10f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 5, 1.00f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 6, 1.00f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.020f, -289, 0.030f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 7, 1.00f, -1000, -500, 0, 3.92f, 0.70f, 1.0f, -1230, 0.020f, -2, 0.029f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 8, 1.00f, -1000, 0, 0, 2.91f, 1.30f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x1f},
    {0, 9, 1.00f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.020f, 16, 0.030f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 10, 1.00f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.020f, 198, 0.030f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 11, 1.00f, -1000, -4000, 0, 0.30f, 0.10f, 1.0f, -1831, 0.002f, -1630, 0.030f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 12, 1.00f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 13, 1.00f, -1000, -237, 0, 2.70f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.020f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 14, 0.30f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.125f, 0.950f, 5000, 250, 100, 100, 0x3f},
    {0, 15, 0.30f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.125f, 1.000f, 5000, 250, 79, 100, 0x3f},
    {0, 16, 0.50f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.000f, 5000, 250, 50, 100, 0x3f},
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.300f, -1434, 0.100f, 0.25f, 0.000f, 5000, 250, 27, 100, 0x1f},
    {0, 18, 1.00f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.125f, 0.700f, 5000, 250, 100, 100, 0x3f},
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.50f, 1.0f, -2466, 0.179f, -1926, 0.100f, 0.25f, 0.000f, 5000, 250, 21, 100, 0x3f},
    {0, 20, 1.00f, -1000, 0, 0, 1.65f, 1.50f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x1f},
    {0, 21, 0.80f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.000f, 5000, 250, 80, 60, 0x3f},
    {0, 22, 1.00f, -1000, -4000, 0, 1.49f, 0.10f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000, 250, 100, 100, 0x3f},
    {0, 23, 0.50f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.030f, 0.25f, 1.000f, 5000, 250, 100, 100, 0x1f},
    {0, 24, 0.60f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.020f, -613, 0.030f, 0.81f, 0.310f, 5000, 250, 100, 100, 0x1f},
    {0, 25, 0.50f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.020f, 774, 0.030f, 4.00f, 1.000f, 5000, 250, 100, 100, 0x1f},
};

// ---- registration -------------------------------------------------------------

#define VX_AUDIO_EFFECT_CLASSES(X) \
    X(AudioFilter)                 \
    X(AudioLowPassFilter)          \
    X(AudioHighPassFilter)         \
    X(AudioEchoFilter)             \
    X(AudioDistortionFilter)       \
    X(AudioChorusFilter)           \
    X(AudioReverbFilter)

// Token pasting builds the function name, so AudioEchoFilter yields RegisterClass_AudioEchoFilter,
// which passes on the class's static RegisterClass. Every class in the list therefore needs
// kClassID and RegisterClass.
#define VX_AUDIO_EFFECT_REGISTER(Class)                                                                \
    void RegisterClass_##Class()                                                                       \
    {                                                                                                  \
        RegisterInitializeClassCallback(Class::kClassID, &Class::RegisterClass, nullptr, nullptr, nullptr); \
    }
// Defines one registration function for each class in the list. The same list drives the calls
// below, so a filter added there is both defined and registered.
VX_AUDIO_EFFECT_CLASSES(VX_AUDIO_EFFECT_REGISTER)

void RegisterAudioEffectClasses()
{
#define VX_AUDIO_EFFECT_CALL(Class) RegisterClass_##Class();
    VX_AUDIO_EFFECT_CLASSES(VX_AUDIO_EFFECT_CALL)
    RegisterClass_AudioReverbZone();
}

// Turns a kit error into a log line and nothing more: callers get no result back and carry on, as
// Cleanup does when it drops its pointer after a failed release.
void LogKitFailure(Result result)
{
    if (result != kOK)
        ErrorString(ResultText(result));
}
