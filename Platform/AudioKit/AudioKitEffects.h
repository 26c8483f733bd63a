// The kit's built-in DSP effects: low-pass and high-pass (two-pole
// resonant sections), echo (a feedback delay line), distortion (a soft
// waveshaper), chorus (three modulated taps) and the room reverb (early
// reflections and a damped feedback-delay tail), each a state that
// processes interleaved float blocks in place of the unit's read callback.
//
// Parameters arrive as the unit stored them; every effect clamps them into
// its own ranges when it processes, so a huge or negative value gives the
// range's end and never a runaway filter or an out-of-range delay read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace AudioKit
{
// The built-in unit types (createDSPByType) and their parameter indices.
enum DSPType
{
    kDSPTypeLowPass = 3,
    kDSPTypeHighPass = 5,
    kDSPTypeEcho = 6,
    kDSPTypeDistortion = 8,
    kDSPTypeChorus = 12,
    kDSPTypeSFXReverb = 17,
};

enum
{
    kLowPassCutoff = 0,
    kLowPassResonance = 1,
    kHighPassCutoff = 0,
    kHighPassResonance = 1,
    kEchoDelay = 0,
    kEchoDecayRatio = 1,
    kEchoMaxChannels = 2,
    kEchoDryMix = 3,
    kEchoWetMix = 4,
    kDistortionLevel = 0,
    kChorusDryMix = 0,
    kChorusWetMix1 = 1,
    kChorusWetMix2 = 2,
    kChorusWetMix3 = 3,
    kChorusDelay = 4,
    kChorusRate = 5,
    kChorusDepth = 6,
    kChorusFeedback = 7,
    kReverbDryLevel = 0,
    kReverbRoom = 1,
    kReverbRoomHF = 2,
    kReverbDecayTime = 3,
    kReverbDecayHFRatio = 4,
    kReverbReflectionsLevel = 5,
    kReverbReflectionsDelay = 6,
    kReverbReverbLevel = 7,
    kReverbReverbDelay = 8,
    kReverbDiffusion = 9,
    kReverbDensity = 10,
    kReverbHFReference = 11,
    kReverbRoomLF = 12,
    kReverbLFReference = 13,
    kReverbParameterCount = 14,
};

// Whether the kit has an effect of that type.
bool IsBuiltInDSPType(int type);
// The defaults a new unit of the type reports before any setParameter.
std::vector<float> DefaultDSPParameters(int type);

// A millibel level as a linear gain; -10000 and below are silence.
float MillibelsToGain(float millibels);

class Effect
{
public:
    virtual ~Effect() = default;
    // Processes frames of interleaved samples; in and out may not overlap.
    virtual void Process(const std::vector<float>& parameters, const float* in, float* out, unsigned int frames,
                         int channels, int sampleRate) = 0;
};

std::unique_ptr<Effect> CreateEffect(int type);
}  // namespace AudioKit
