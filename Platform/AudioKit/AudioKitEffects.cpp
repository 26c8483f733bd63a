// The built-in effects. Each keeps its history per channel and rebuilds
// its delay lines only when a delay, the channel count or the rate
// changes, so a block without parameter changes allocates nothing.
#include "Platform/AudioKit/AudioKitEffects.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Falls back when the caller's list is too short, so a partial or even empty vector still gives an
// effect working settings. A negative index falls back too, because the cast turns it into a huge
// value.
float Param(const std::vector<float>& parameters, int index, float fallback)
{
    return static_cast<size_t>(index) < parameters.size() ? parameters[index] : fallback;
}

// Plain comparisons: a value below the range gives its low end, anything
// else the smaller of the value and the high end.
float ClampRange(float v, float lo, float hi) { return v < lo ? lo : std::min(v, hi); }

// Turns NaN and infinities into silence before they reach a history buffer. In a feedback path a
// single such sample could keep every later output non-finite.
float Clean(float v) { return std::isfinite(v) ? v : 0.f; }

// A two-pole section (direct form I) per channel, resonant low-pass or
// high-pass: w0 = 2π·cutoff / rate, alpha = sin w0 / (2·resonance); at the
// cutoff the gain is the resonance.
class BiquadEffect final : public Effect
{
public:
    explicit BiquadEffect(bool highPass) : m_HighPass(highPass) {}

    // Runs each channel through its own four history values. Each input sample is read before the
    // output at the same index is written, so both pointers may name one buffer.
    void Process(const std::vector<float>& parameters, const float* in, float* out, unsigned int frames, int channels,
                 int sampleRate) override
    {
        // Keeps the cutoff below half the rate. At 44100 Hz the top is 19845 Hz; the fixed 22000
        // Hz limit takes over only above roughly 48.9 kHz.
        const float nyquistLimit = 0.45f * static_cast<float>(sampleRate);
        const float cutoff = ClampRange(Param(parameters, 0, 5000), 10, std::min(22000.f, nyquistLimit));
        const float q = ClampRange(Param(parameters, 1, 1), 1, 10);
        // The coefficients depend on these three values and the fixed filter kind, so this
        // comparison catches every change. The history is kept across a redesign, and the sound
        // carries on while the cutoff moves.
        if (cutoff != m_Cutoff || q != m_Q || sampleRate != m_Rate)
            Design(cutoff, q, sampleRate);
        // A new channel count starts from silence, since the old values would be read as belonging
        // to other channels.
        if (m_History.size() != static_cast<size_t>(channels) * 4)
            m_History.assign(static_cast<size_t>(channels) * 4, 0.0);
        for (int c = 0; c < channels; ++c)
        {
            double* h = &m_History[static_cast<size_t>(c) * 4];  // x1, x2, y1, y2
            for (unsigned int f = 0; f < frames; ++f)
            {
                const double x = Clean(in[f * channels + c]);
                double y = m_B0 * x + m_B1 * h[0] + m_B2 * h[1] - m_A1 * h[2] - m_A2 * h[3];
                // A non-finite output stored in the history would come back through the feedback
                // terms on each later frame. Clearing all four values lets the filter restart from
                // the current input.
                if (!std::isfinite(y))
                {
                    h[0] = h[1] = h[2] = h[3] = 0;
                    y = 0;
                }
                // The older slot is filled first; storing x or y before these copies would lose
                // the previous sample.
                h[1] = h[0];
                h[0] = x;
                h[3] = h[2];
                h[2] = y;
                out[f * channels + c] = static_cast<float>(y);
            }
        }
    }

private:
    // Divides every coefficient by a0, so Process needs no division. With the cutoff at a quarter
    // of the rate and q = 1, cos w0 = 0, alpha = 0.5 and a0 = 1.5. The low-pass then gets B = 1/3,
    // 2/3, 1/3, A1 = 0 and A2 = 1/3, and its gain at zero frequency is (4/3) / (4/3) = 1.
    void Design(float cutoff, float q, int sampleRate)
    {
        m_Cutoff = cutoff;
        m_Q = q;
        m_Rate = sampleRate;
        const double w0 = 2 * kPi * cutoff / sampleRate;
        const double cosw = std::cos(w0), alpha = std::sin(w0) / (2 * q);
        const double a0 = 1 + alpha;
        if (m_HighPass)
        {
            // The three B values sum to zero here, so a constant offset in the input is removed.
            m_B0 = (1 + cosw) / 2 / a0;
            m_B1 = -(1 + cosw) / a0;
        }
        else
        {
            m_B0 = (1 - cosw) / 2 / a0;
            m_B1 = (1 - cosw) / a0;
        }
        m_B2 = m_B0;
        m_A1 = -2 * cosw / a0;
        m_A2 = (1 - alpha) / a0;
    }

    bool m_HighPass;
    // Lies outside the clamped ranges, so the first Process call runs Design.
    float m_Cutoff = -1, m_Q = -1;
    int m_Rate = 0;
    double m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    std::vector<double> m_History;
};

// out = dry·x + wet·line[n − D]; line[n] = x + decay·line[n − D].
class EchoEffect final : public Effect
{
public:
    void Process(const std::vector<float>& parameters, const float* in, float* out, unsigned int frames, int channels,
                 int sampleRate) override
    {
        const float delayMs = ClampRange(Param(parameters, kEchoDelay, 500), 10, 5000);
        const float decay = ClampRange(Param(parameters, kEchoDecayRatio, 0.5f), 0, 1);
        const float dry = ClampRange(Param(parameters, kEchoDryMix, 1), 0, 1);
        const float wet = ClampRange(Param(parameters, kEchoWetMix, 1), 0, 1);
        // At 500 ms and 44100 Hz this is 22050 frames. The minimum of one keeps the line from
        // being empty at very low rates, where 10 ms can round to zero frames.
        const size_t delay = std::max<size_t>(1, static_cast<size_t>(std::lround(delayMs * sampleRate / 1000.0)));
        // A change of length or channel count clears the line, which cuts off echoes still
        // sounding. Decay and mix changes leave it alone.
        if (delay != m_Delay || channels != m_Channels)
        {
            m_Delay = delay;
            m_Channels = channels;
            m_Line.assign(delay * channels, 0.f);
            m_At = 0;
        }
        for (unsigned int f = 0; f < frames; ++f)
        {
            // The slot about to be overwritten holds the frame written exactly m_Delay frames ago,
            // so one index serves for both reading and writing.
            float* slot = &m_Line[m_At * channels];
            for (int c = 0; c < channels; ++c)
            {
                const float x = Clean(in[f * channels + c]);
                const float delayed = slot[c];
                // The output takes the delayed value before decay is applied, so the first echo is
                // at full wet level. With decay 0.5 and wet 1, an impulse of 1 returns as 1, 0.5,
                // 0.25 at one, two and three delays. At decay 1 the echoes do not fade.
                out[f * channels + c] = dry * x + wet * delayed;
                slot[c] = x + decay * delayed;
            }
            m_At = m_At + 1 == m_Delay ? 0 : m_At + 1;
        }
    }

private:
    size_t m_Delay = 0;
    int m_Channels = 0;
    size_t m_At = 0;
    std::vector<float> m_Line;
};

// y = (1 + k)·x / (1 + k·|x|) with k = 2·level / (1 − level): level 0 is
// the identity, level 1 (held just below) a near square.
class DistortionEffect final : public Effect
{
public:
    // Has no memory between samples, so the channel layout does not matter and the sample rate is
    // ignored.
    void Process(const std::vector<float>& parameters, const float* in, float* out, unsigned int frames, int channels,
                 int) override
    {
        // The 0.99 ceiling keeps 1 - level away from zero in the next line; k then tops out at
        // 198. At level 0.5, k is 2, so an input of 0.5 gives 3 * 0.5 / 2 = 0.75 while 1 stays 1.
        const float level = ClampRange(Param(parameters, kDistortionLevel, 0.5f), 0, 0.99f);
        const float k = 2 * level / (1 - level);
        const size_t samples = static_cast<size_t>(frames) * channels;
        for (size_t s = 0; s < samples; ++s)
        {
            const float x = Clean(in[s]);
            out[s] = (1 + k) * x / (1 + k * std::fabs(x));
        }
    }
};

// Three taps around the delay, moved by one sine of the rate at phases
// 0, 90 and 180 degrees: tap i = delay·(1 + depth·sin(phase + i·90°)).
class ChorusEffect final : public Effect
{
public:
    void Process(const std::vector<float>& parameters, const float* in, float* out, unsigned int frames, int channels,
                 int sampleRate) override
    {
        const float dry = ClampRange(Param(parameters, kChorusDryMix, 0.5f), 0, 1);
        const float wet[3] = {ClampRange(Param(parameters, kChorusWetMix1, 0.5f), 0, 1),
                              ClampRange(Param(parameters, kChorusWetMix2, 0.5f), 0, 1),
                              ClampRange(Param(parameters, kChorusWetMix3, 0.5f), 0, 1)};
        const float delayMs = ClampRange(Param(parameters, kChorusDelay, 40), 0.1f, 100);
        const float rate = ClampRange(Param(parameters, kChorusRate, 0.8f), 0, 20);
        const float depth = ClampRange(Param(parameters, kChorusDepth, 0.03f), 0, 1);
        // Room for the longest tap (twice the longest delay) and one more
        // frame for the interpolation.
        const size_t length = static_cast<size_t>(std::ceil(0.2 * sampleRate)) + 2;
        if (length != m_Length || channels != m_Channels)
        {
            m_Length = length;
            m_Channels = channels;
            m_Line.assign(length * channels, 0.f);
            m_At = 0;
            m_Phase = 0;
        }
        const double base = delayMs * sampleRate / 1000.0;
        const double step = 2 * kPi * rate / sampleRate;
        for (unsigned int f = 0; f < frames; ++f)
        {
            // The whole frame is stored before any tap is read, so a tap of zero length finds the
            // current input.
            for (int c = 0; c < channels; ++c)
                m_Line[m_At * channels + c] = Clean(in[f * channels + c]);
            double taps[3];
            // The taps are computed once per frame and shared by all channels. With a 40 ms delay
            // at 44100 Hz the base is 1764 frames, and a depth of 0.03 swings each tap by about 53
            // frames either way.
            for (int i = 0; i < 3; ++i)
                taps[i] = base * (1 + depth * std::sin(m_Phase + i * kPi / 2));
            for (int c = 0; c < channels; ++c)
            {
                float y = dry * m_Line[m_At * channels + c];
                for (int i = 0; i < 3; ++i)
                    y += wet[i] * Read(taps[i], c);
                out[f * channels + c] = y;
            }
            m_At = m_At + 1 == m_Length ? 0 : m_At + 1;
            // Wrapping the phase keeps it small, so the sine does not lose precision over a long
            // run.
            m_Phase = std::fmod(m_Phase + step, 2 * kPi);
        }
    }

private:
    // The line d frames back from the newest, linearly interpolated.
    float Read(double d, int channel) const
    {
        const size_t whole = static_cast<size_t>(d);
        const float frac = static_cast<float>(d - static_cast<double>(whole));
        // Adding the length before subtracting keeps the unsigned index from going below zero.
        // With m_At = 1, a length of 10 and d = 2.25, a is slot 9 and b, one frame older, is slot
        // 8; the result is 0.75 of a plus 0.25 of b.
        const size_t a = (m_At + m_Length - whole % m_Length) % m_Length;
        const size_t b = (a + m_Length - 1) % m_Length;
        const float va = m_Line[a * m_Channels + channel], vb = m_Line[b * m_Channels + channel];
        return va + (vb - va) * frac;
    }

    size_t m_Length = 0;
    int m_Channels = 0;
    // During Read this is the slot of the newest frame; Process advances it only after all
    // channels are written.
    size_t m_At = 0;
    double m_Phase = 0;
    std::vector<float> m_Line;
};

// A delay line of one channel with a fixed length.
struct Line
{
    std::vector<float> data;
    size_t at = 0;
    // Clears the contents too. The length is at least one because Back and Push both rely on
    // non-empty data.
    void Resize(size_t length)
    {
        data.assign(std::max<size_t>(length, 1), 0.f);
        at = 0;
    }
    // Back(0) is the newest value. Larger distances stop at the oldest value held instead of
    // wrapping round to newer ones.
    float Back(size_t d) const { return data[(at + data.size() - std::min(d, data.size() - 1)) % data.size()]; }
    // Advances first and writes second, so `at` stays on the newest value, as Back expects.
    void Push(float v)
    {
        at = at + 1 == data.size() ? 0 : at + 1;
        data[at] = v;
    }
};

// The room reverb. The room levels shape what enters the room (room LF
// below the LF reference, room HF above the HF reference, room across
// the band); the early reflections are one tap after the reflections
// delay; the tail starts the reverb delay after them: four parallel
// feedback combs whose loop gain makes the tail fall 60 dB in the decay
// time (their lengths spread by the density), damped above the HF
// reference by the decay HF ratio, then two all-pass stages whose
// coefficient is the diffusion. The wet signal is the same on every
// channel; the dry level scales the input.
class ReverbEffect final : public Effect
{
public:
    void Process(const std::vector<float>& parameters, const float* in, float* out, unsigned int frames, int channels,
                 int sampleRate) override
    {
        const float dry = MillibelsToGain(ClampRange(Param(parameters, kReverbDryLevel, 0), -10000, 0));
        // The fallback of -10000 gives a gain of zero: nothing enters the room and only the dry
        // signal is heard.
        const float room = MillibelsToGain(ClampRange(Param(parameters, kReverbRoom, -10000), -10000, 0));
        const float roomHF = MillibelsToGain(ClampRange(Param(parameters, kReverbRoomHF, 0), -10000, 0));
        const float roomLF = MillibelsToGain(ClampRange(Param(parameters, kReverbRoomLF, 0), -10000, 0));
        const float decay = ClampRange(Param(parameters, kReverbDecayTime, 1), 0.1f, 20);
        const float hfRatio = ClampRange(Param(parameters, kReverbDecayHFRatio, 0.5f), 0.1f, 2);
        const float reflections =
            MillibelsToGain(ClampRange(Param(parameters, kReverbReflectionsLevel, -10000), -10000, 1000));
        const float reflectionsDelay = ClampRange(Param(parameters, kReverbReflectionsDelay, 0.02f), 0, 0.3f);
        const float reverb = MillibelsToGain(ClampRange(Param(parameters, kReverbReverbLevel, 0), -10000, 2000));
        const float reverbDelay = ClampRange(Param(parameters, kReverbReverbDelay, 0.04f), 0, 0.1f);
        const float diffusion = ClampRange(Param(parameters, kReverbDiffusion, 100), 0, 100) / 100;
        const float density = ClampRange(Param(parameters, kReverbDensity, 100), 0, 100) / 100;
        const float hfReference = ClampRange(Param(parameters, kReverbHFReference, 5000), 20, 20000);
        const float lfReference = ClampRange(Param(parameters, kReverbLFReference, 250), 20, 10000);

        // Only the rate and density set line lengths. Changing either clears the tail, while the
        // other parameters act on the sound already in the lines.
        if (sampleRate != m_Rate || density != m_Density)
            Build(sampleRate, density);
        const size_t early = static_cast<size_t>(std::lround(reflectionsDelay * sampleRate));
        // Counted from the input, not from the reflections: 0.02 s and 0.04 s at 44100 Hz give
        // taps of 882 and 2646 frames.
        const size_t late = early + static_cast<size_t>(std::lround(reverbDelay * sampleRate));
        const float hfPole = OnePole(hfReference, sampleRate), lfPole = OnePole(lfReference, sampleRate);
        // Ratios of 1 and above give no damping, 0.5 gives 0.35 and the lowest, 0.1, gives 0.63.
        // Staying below 1 keeps the smoothing in the comb loop moving.
        float feedback[4], damping = (1 - std::min(hfRatio, 1.f)) * 0.7f;
        // A loop of N frames repeats rate * decay / N times within the decay time, and the gains
        // multiply to 0.001, which is -60 dB. For 1117 frames at 44100 Hz and a 1 s decay, the
        // gain is about 0.839.
        for (int i = 0; i < 4; ++i)
            feedback[i] = static_cast<float>(
                std::pow(10.0, -3.0 * static_cast<double>(m_Combs[i].data.size()) / (sampleRate * decay)));
        const float allpass = 0.7f * diffusion;

        for (unsigned int f = 0; f < frames; ++f)
        {
            float x = 0;
            for (int c = 0; c < channels; ++c)
                x += Clean(in[f * channels + c]);
            // Averaging keeps the level entering the room independent of the channel count; the
            // maximum avoids dividing by zero channels.
            x /= static_cast<float>(std::max(channels, 1));
            m_LowHF += hfPole * (x - m_LowHF);
            m_LowLF += lfPole * (x - m_LowLF);
            // Two one-pole low-passes split the input into three bands that add up to x again.
            // With both band gains at 1 the result is simply room * x.
            const float shaped = room * (roomLF * m_LowLF + (m_LowHF - m_LowLF) + roomHF * (x - m_LowHF));
            m_Input.Push(shaped);

            float tail = 0;
            const float enter = m_Input.Back(late);
            for (int i = 0; i < 4; ++i)
            {
                Line& comb = m_Combs[i];
                // Read before the push, the oldest value is data.size() frames older than the one
                // about to enter, which is the loop length the feedback formula uses.
                const float delayed = comb.Back(comb.data.size() - 1);
                m_Damp[i] = delayed + damping * (m_Damp[i] - delayed);
                comb.Push(enter + feedback[i] * m_Damp[i]);
                tail += delayed;
            }
            tail *= 0.25f;
            for (Line& stage : m_AllPass)
            {
                // Each stage changes timing but not the level of any steady frequency, because the
                // same coefficient feeds back and is subtracted forward. At zero diffusion it is a
                // plain delay.
                const float delayed = stage.Back(stage.data.size() - 1);
                const float v = tail + allpass * delayed;
                stage.Push(v);
                tail = delayed - allpass * v;
            }
            float wet = reflections * m_Input.Back(early) + reverb * tail;
            // A non-finite value would circulate in the combs, so every line and filter state is
            // cleared. The lengths come out the same, so the taps and gains computed before the
            // loop remain valid.
            if (!std::isfinite(wet))
            {
                Build(sampleRate, density);
                wet = 0;
            }
            for (int c = 0; c < channels; ++c)
                out[f * channels + c] = dry * Clean(in[f * channels + c]) + wet;
        }
    }

private:
    static float OnePole(float frequency, int sampleRate)
    {
        return static_cast<float>(1 - std::exp(-2 * kPi * frequency / sampleRate));
    }

    void Build(int sampleRate, float density)
    {
        m_Rate = sampleRate;
        m_Density = density;
        // Density 0 halves the comb lengths and density 1 uses them in full: at 44100 Hz the first
        // comb has 559 or 1117 frames.
        const double scale = sampleRate / 44100.0 * (0.5 + 0.5 * density);
        static const int kComb[4] = {1116, 1188, 1277, 1356};
        static const int kAllPass[2] = {556, 441};
        for (int i = 0; i < 4; ++i)
        {
            m_Combs[i].Resize(static_cast<size_t>(kComb[i] * scale) + 1);
            m_Damp[i] = 0;
        }
        for (int i = 0; i < 2; ++i)
            m_AllPass[i].Resize(static_cast<size_t>(kAllPass[i] * sampleRate / 44100.0) + 1);
        // The longest reflections delay and reverb delay, and the newest.
        m_Input.Resize(static_cast<size_t>(std::ceil(0.4 * sampleRate)) + 1);
        m_LowHF = m_LowLF = 0;
    }

    int m_Rate = 0;
    // Outside the clamped 0 to 1 range, so the first Process call builds the lines before they are
    // read.
    float m_Density = -1;
    Line m_Input;
    Line m_Combs[4];
    float m_Damp[4] = {0, 0, 0, 0};
    Line m_AllPass[2];
    float m_LowHF = 0, m_LowLF = 0;
};
}  // namespace

float MillibelsToGain(float millibels)
{
    // The bottom of the scale means true silence, not the 0.00001 the formula would give. The
    // negated test also sends NaN here. Elsewhere 2000 millibels are a factor of ten: 0 gives 1,
    // -2000 gives 0.1, and anything above 2000 stays at 10.
    if (!(millibels > -10000))
        return 0.f;
    return static_cast<float>(std::pow(10.0, std::min(millibels, 2000.f) / 2000.0));
}

// Accepts the same types that CreateEffect can build and DefaultDSPParameters has values for, so a
// new type has to be added to all three switches.
bool IsBuiltInDSPType(int type)
{
    switch (type)
    {
    case kDSPTypeLowPass:
    case kDSPTypeHighPass:
    case kDSPTypeEcho:
    case kDSPTypeDistortion:
    case kDSPTypeChorus:
    case kDSPTypeSFXReverb:
        return true;
    default:
        return false;
    }
}

// Process looks values up by position, so the order within each list matters. An unknown type gets
// an empty list.
std::vector<float> DefaultDSPParameters(int type)
{
    switch (type)
    {
    case kDSPTypeLowPass:
    case kDSPTypeHighPass:
        return {5000, 1};
    case kDSPTypeEcho:
        return {500, 0.5f, 0, 1, 1};
    case kDSPTypeDistortion:
        return {0.5f};
    case kDSPTypeChorus:
        return {0.5f, 0.5f, 0.5f, 0.5f, 40, 0.8f, 0.03f, 0};
    case kDSPTypeSFXReverb:
        return {0, -10000, 0, 1, 0.5f, -10000, 0.02f, 0, 0.04f, 100, 100, 5000, 0, 250};
    default:
        return {};
    }
}

// Returns null for a type that is not built in. Apart from distortion, the effects carry history
// from block to block, so each separate signal needs its own instance.
std::unique_ptr<Effect> CreateEffect(int type)
{
    switch (type)
    {
    case kDSPTypeLowPass:
        return std::make_unique<BiquadEffect>(false);
    case kDSPTypeHighPass:
        return std::make_unique<BiquadEffect>(true);
    case kDSPTypeEcho:
        return std::make_unique<EchoEffect>();
    case kDSPTypeDistortion:
        return std::make_unique<DistortionEffect>();
    case kDSPTypeChorus:
        return std::make_unique<ChorusEffect>();
    case kDSPTypeSFXReverb:
        return std::make_unique<ReverbEffect>();
    default:
        return nullptr;
    }
}
}  // namespace AudioKit
