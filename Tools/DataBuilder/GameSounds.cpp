// The game's sounds (see GameSounds.h).
//
// Sections: the synthesiser's parts (noise, filters, a loop buffer that
// wraps what runs past its end to its start); the race's sounds; the
// replay music (a small sequencer over bass, chords, lead and drums); the
// buttons' and the horse's sounds; the table.
#include "Tools/DataBuilder/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Platform/AudioKit/AudioKitDecode.h"

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kRate = float(kGameSoundRate);

size_t Frames(float seconds) { return size_t(std::lround(seconds * kRate)); }

// Repeatable noise, -1 to 1.
class Noise
{
public:
    explicit Noise(uint32_t seed) : m_State(seed * 2654435761u + 1u) {}
    float Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return float(m_State) / 2147483648.0f - 1.0f;
    }
    // 0 to 1.
    float Unit() { return 0.5f * (Next() + 1.0f); }

private:
    uint32_t m_State;
};

// A second-order filter (low pass, band pass or high pass).
class Filter
{
public:
    enum Kind
    {
        kLow, kBand, kHigh
    };
    Filter(Kind kind, float frequency, float q) : m_Kind(kind) { Set(frequency, q); }
    void Set(float frequency, float q)
    {
        const float w = 2.0f * kPi * std::clamp(frequency, 10.0f, kRate * 0.45f) / kRate;
        const float alpha = std::sin(w) / (2.0f * q), c = std::cos(w);
        float b0, b1, b2;
        if (m_Kind == kLow)
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        else if (m_Kind == kHigh)
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        else
            b0 = alpha, b1 = 0, b2 = -alpha;
        const float a0 = 1 + alpha;
        m_B0 = b0 / a0, m_B1 = b1 / a0, m_B2 = b2 / a0, m_A1 = -2 * c / a0, m_A2 = (1 - alpha) / a0;
    }
    float Run(float x)
    {
        const float y = m_B0 * x + m_B1 * m_X1 + m_B2 * m_X2 - m_A1 * m_Y1 - m_A2 * m_Y2;
        m_X2 = m_X1, m_X1 = x, m_Y2 = m_Y1, m_Y1 = y;
        return y;
    }

private:
    Kind m_Kind;
    float m_B0 = 0, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    float m_X1 = 0, m_X2 = 0, m_Y1 = 0, m_Y2 = 0;
};

// A buffer of a loop's length: what is added past the end comes round to
// the start, so that a note ringing over the seam rings on after it.
struct Loop
{
    std::vector<float> samples;
    explicit Loop(size_t frames) : samples(frames, 0.0f) {}
    void Add(size_t at, float value) { samples[at % samples.size()] += value; }
};

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Peaks brought to the level; a one-shot sound also fades out over its last
// few milliseconds so that it ends on silence.
std::vector<float> Finish(std::vector<float> s, float level, bool loops)
{
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (float& v : s)
            v *= level / peak;
    if (!loops)
    {
        const size_t fade = std::min(s.size(), Frames(0.01f));
        for (size_t i = 0; i < fade; ++i)
            s[s.size() - 1 - i] *= float(i) / float(fade);
    }
    return s;
}

// Noise shaped by a filter into a loop that joins itself: rendered past
// the end and cross-faded (equal power) into its start.
std::vector<float> LoopedNoise(size_t frames, uint32_t seed, Filter filter, const std::function<float(float t, float length)>& level)
{
    const size_t fade = frames / 6, total = frames + fade;
    Noise noise(seed);
    std::vector<float> raw(total);
    for (size_t i = 0; i < total; ++i)
        raw[i] = filter.Run(noise.Next()) * level(float(i % frames) / kRate, float(frames) / kRate);
    std::vector<float> out(raw.begin(), raw.begin() + long(frames));
    for (size_t i = 0; i < fade; ++i)
    {
        const float w = float(i) / float(fade);
        out[i] = raw[i] * std::sqrt(w) + raw[frames + i] * std::sqrt(1 - w);
    }
    return out;
}

// ---- The race ------------------------------------------------------------------------

// One hoof on turf: a dull thump and the scuff of the ground.
void Hoof(Loop& loop, size_t at, float gain, Noise& noise)
{
    const float pitch = 85.0f + 40.0f * noise.Unit();
    Filter scuff(Filter::kLow, 900.0f, 0.8f);
    const size_t length = Frames(0.12f);
    for (size_t i = 0; i < length; ++i)
    {
        const float t = float(i) / kRate;
        const float thump = std::sin(2 * kPi * pitch * t * (1.0f - 2.0f * t)) * std::exp(-t * 45.0f);
        const float dirt = scuff.Run(noise.Next()) * std::exp(-t * 70.0f);
        loop.Add(at + i, gain * (thump + 0.7f * dirt));
    }
}

// Eight horses at the gallop, each hoof on its beat of the four-beat
// stride, over the low rumble of the field.
std::vector<float> Gallop()
{
    const float length = 2.0f, stride = 0.5f;
    Loop loop(Frames(length));
    Noise noise(11);
    const float beats[4] = {0.0f, 0.1f, 0.4f, 0.5f};
    for (int horse = 0; horse < 8; ++horse)
    {
        const float start = noise.Unit() * stride;
        const float gain = 0.5f + 0.5f * noise.Unit();
        for (int s = 0; s < int(length / stride); ++s)
            for (float beat : beats)
                Hoof(loop, Frames(start + (float(s) + beat) * stride), gain, noise);
    }
    const std::vector<float> rumble = LoopedNoise(loop.samples.size(), 12, Filter(Filter::kLow, 160.0f, 0.7f),
                                                  [](float, float) { return 1.0f; });
    for (size_t i = 0; i < loop.samples.size(); ++i)
        loop.samples[i] += 0.4f * rumble[i];
    return Finish(loop.samples, 0.8f, true);
}

// The crowd: a roar of many voices, each a formant of noise that rises and
// falls with its syllables, swelling twice over the loop.
std::vector<float> Crowd()
{
    const size_t frames = Frames(6.0f);
    std::vector<float> sum(frames, 0.0f);
    Noise pick(21);
    for (int voice = 0; voice < 20; ++voice)
    {
        const float rate = 2.0f + 4.0f * pick.Unit(), phase = pick.Unit();
        const float formant = 500.0f + 1800.0f * pick.Unit();
        const std::vector<float> v = LoopedNoise(frames, 100 + uint32_t(voice), Filter(Filter::kBand, formant, 2.5f),
                                                 [rate, phase](float t, float length) {
                                                     // Whole syllables and swells per loop keep the seam smooth.
                                                     const float syllables = std::round(rate * length) / length;
                                                     const float s = 0.5f + 0.5f * std::sin(2 * kPi * (syllables * t + phase));
                                                     const float swell = 0.75f + 0.25f * std::sin(2 * kPi * 2.0f * t / length);
                                                     return s * s * swell;
                                                 });
        for (size_t i = 0; i < frames; ++i)
            sum[i] += v[i];
    }
    const std::vector<float> roar = LoopedNoise(frames, 31, Filter(Filter::kLow, 700.0f, 0.7f), [](float t, float length) {
        return 0.8f + 0.2f * std::sin(2 * kPi * 2.0f * t / length);
    });
    for (size_t i = 0; i < frames; ++i)
        sum[i] += 2.0f * roar[i];
    return Finish(sum, 0.7f, true);
}

// A brass note: harmonics that brighten as it swells, a little vibrato.
void Brass(std::vector<float>& out, float start, float duration, float note, float gain)
{
    const float f = Midi(note);
    const size_t first = Frames(start), length = Frames(duration + 0.08f);
    for (size_t i = 0; i < length && first + i < out.size(); ++i)
    {
        const float t = float(i) / kRate;
        const float attack = std::min(1.0f, t / 0.03f), release = t > duration ? std::exp(-(t - duration) * 60.0f) : 1.0f;
        const float env = attack * release * (0.85f + 0.15f * std::exp(-t * 8.0f));
        const float vibrato = 1.0f + 0.004f * std::sin(2 * kPi * 5.5f * t) * std::min(1.0f, t / 0.2f);
        float v = 0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin(2 * kPi * f * vibrato * float(k) * t) * std::pow(env, 0.5f + 0.25f * float(k)) / float(k);
        out[first + i] += gain * env * v;
    }
}

// The call to the start: a bugle's rising arpeggio and held top note.
std::vector<float> Fanfare()
{
    std::vector<float> out(Frames(2.6f), 0.0f);
    const struct
    {
        float at, length, note;
    } notes[] = {{0.0f, 0.14f, 67}, {0.16f, 0.14f, 72}, {0.32f, 0.14f, 76}, {0.48f, 0.3f, 79}, {0.82f, 0.14f, 76},
                 {0.98f, 0.3f, 79},  {1.32f, 1.1f, 84}};
    for (const auto& n : notes)
    {
        Brass(out, n.at, n.length, n.note, 1.0f);
        Brass(out, n.at, n.length, n.note - 12, 0.4f);
    }
    return Finish(out, 0.85f, false);
}

// An inharmonic metal ring: partials of a struck bar.
void Metal(std::vector<float>& out, size_t at, float base, float decay, float gain)
{
    const float ratios[] = {1.0f, 2.32f, 4.25f, 6.63f, 9.38f};
    for (size_t i = 0; at + i < out.size(); ++i)
    {
        const float t = float(i) / kRate;
        const float env = std::exp(-t / decay);
        if (env < 1e-3f)
            break;
        float v = 0;
        for (int k = 0; k < 5; ++k)
            v += std::sin(2 * kPi * base * ratios[k] * t) * std::exp(-t * float(k) * 1.5f) / float(k + 1);
        out[at + i] += gain * env * v;
    }
}

// The gates flung open: the latches' clang, the leaves hitting their
// stops, and the start bell ringing.
std::vector<float> GateOpen()
{
    std::vector<float> out(Frames(1.8f), 0.0f);
    Noise noise(41);
    Filter thud(Filter::kLow, 300.0f, 0.8f);
    for (size_t i = 0; i < Frames(0.15f); ++i)
        out[i] += 1.2f * thud.Run(noise.Next()) * std::exp(-float(i) / kRate * 30.0f);
    Metal(out, 0, 180.0f, 0.5f, 0.9f);
    Metal(out, Frames(0.03f), 243.0f, 0.4f, 0.6f);
    Metal(out, Frames(0.11f), 207.0f, 0.35f, 0.5f);
    // The electric bell: a hammer on a gong, eighteen strokes a second.
    for (size_t i = Frames(0.05f); i < Frames(1.35f); i += Frames(1.0f / 18.0f))
        Metal(out, i, 1300.0f, 0.06f, 0.25f);
    return Finish(out, 0.85f, false);
}

// The countdown's tick: a clear struck tone.
std::vector<float> Ding()
{
    std::vector<float> out(Frames(0.7f), 0.0f);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = float(i) / kRate;
        const float env = std::min(1.0f, t / 0.002f) * std::exp(-t * 7.0f);
        out[i] = env * (std::sin(2 * kPi * 1568.0f * t) + 0.3f * std::sin(2 * kPi * 3136.0f * t) * std::exp(-t * 10.0f) +
                        0.15f * std::sin(2 * kPi * 4717.0f * t) * std::exp(-t * 20.0f));
    }
    return Finish(out, 0.8f, false);
}

// The whip: the swish of the stroke rising to a sharp crack.
std::vector<float> Whip()
{
    std::vector<float> out(Frames(0.32f), 0.0f);
    Noise noise(51);
    Filter swish(Filter::kBand, 800.0f, 1.5f);
    const size_t swing = Frames(0.12f);
    for (size_t i = 0; i < swing; ++i)
    {
        const float u = float(i) / float(swing);
        swish.Set(800.0f + 2600.0f * u, 1.5f);
        out[i] = swish.Run(noise.Next()) * u * u * 0.6f;
    }
    Filter crack(Filter::kHigh, 1500.0f, 0.7f);
    for (size_t i = 0; swing + i < out.size(); ++i)
    {
        const float t = float(i) / kRate;
        out[swing + i] += crack.Run(noise.Next()) * (t < 0.002f ? 3.0f : std::exp(-t * 55.0f) * 1.5f);
    }
    return Finish(out, 0.85f, false);
}

// ---- The replay music ------------------------------------------------------------------

struct Song
{
    float bpm;
    int key;                    // MIDI note of the tonic, bass octave
    bool minor;
    int chords[4];              // scale degree (0 = tonic) of each bar's chord
    int lead[8];                // scale steps of the lead's eighth notes over a bar, -1 rests
    float swing;                // hi-hat level
    bool march;                 // snare on every beat
    uint32_t seed;
};

int ScaleNote(const Song& song, int step)
{
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11}, minor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int octave = step >= 0 ? step / 7 : -((6 - step) / 7);
    const int degree = step - octave * 7;
    return song.key + 12 * octave + (song.minor ? minor : major)[degree];
}

// A note of six harmonics, each weaker by brightness, read from one cycle
// of the wave.
void Note(Loop& loop, float start, float duration, float frequency, float gain, float brightness, float decay)
{
    constexpr int kTable = 1024;
    std::vector<float> cycle(kTable + 1, 0.0f);
    for (int k = 1; k <= 6; ++k)
    {
        const float weight = std::pow(brightness, float(k - 1)) / float(k);
        for (int j = 0; j <= kTable; ++j)
            cycle[size_t(j)] += weight * std::sin(2 * kPi * float(k) * float(j) / float(kTable));
    }
    const size_t first = Frames(start), length = Frames(duration + 0.05f);
    const float step = frequency * float(kTable) / kRate;
    float phase = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const float t = float(i) / kRate;
        const float env = std::min(1.0f, t / 0.005f) * std::exp(-t * decay) * (t > duration ? std::exp(-(t - duration) * 80.0f) : 1.0f);
        const int j = int(phase);
        const float w = phase - float(j);
        loop.Add(first + i, gain * env * (cycle[size_t(j)] * (1 - w) + cycle[size_t(j) + 1] * w));
        phase += step;
        if (phase >= float(kTable))
            phase -= float(kTable);
    }
}

void Kick(Loop& loop, float start)
{
    for (size_t i = 0; i < Frames(0.25f); ++i)
    {
        const float t = float(i) / kRate;
        const float phase = 2 * kPi * (45.0f * t + (120.0f - 45.0f) * (1 - std::exp(-t * 30.0f)) / 30.0f);
        loop.Add(Frames(start) + i, 0.9f * std::sin(phase) * std::exp(-t * 14.0f));
    }
}

void Snare(Loop& loop, float start, Noise& noise, float gain)
{
    Filter body(Filter::kBand, 1800.0f, 0.9f);
    for (size_t i = 0; i < Frames(0.18f); ++i)
    {
        const float t = float(i) / kRate;
        loop.Add(Frames(start) + i,
                 gain * (0.7f * body.Run(noise.Next()) * std::exp(-t * 22.0f) + 0.3f * std::sin(2 * kPi * 190.0f * t) * std::exp(-t * 30.0f)));
    }
}

void Hat(Loop& loop, float start, Noise& noise, float gain)
{
    Filter air(Filter::kHigh, 7000.0f, 0.7f);
    for (size_t i = 0; i < Frames(0.05f); ++i)
        loop.Add(Frames(start) + i, gain * air.Run(noise.Next()) * std::exp(-float(i) / kRate * 70.0f));
}

// Four bars: bass on the beats, the bar's chord held, the lead's phrase
// (an octave up in the last two bars), drums.
std::vector<float> Play(const Song& song)
{
    const float beat = 60.0f / song.bpm, bar = 4 * beat;
    Loop loop(Frames(4 * bar));
    Noise noise(song.seed);
    for (int b = 0; b < 4; ++b)
    {
        const float t0 = float(b) * bar;
        const int root = song.chords[b];
        for (int k = 0; k < 8; ++k)
        {
            const int step = k % 4 == 3 ? root + 4 : root;
            Note(loop, t0 + float(k) * beat * 0.5f, beat * 0.45f, Midi(float(ScaleNote(song, step))), 0.55f, 0.55f, 6.0f);
        }
        for (int voice : {0, 2, 4})
            Note(loop, t0, bar * 0.98f, Midi(float(ScaleNote(song, root + voice + 14))), 0.16f, 0.35f, 0.6f);
        for (int k = 0; k < 8; ++k)
            if (song.lead[k] >= 0)
                Note(loop, t0 + float(k) * beat * 0.5f, beat * 0.42f,
                     Midi(float(ScaleNote(song, root + song.lead[k] + (b >= 2 ? 28 : 21)))), 0.3f, 0.7f, 3.0f);
        for (int k = 0; k < 4; ++k)
        {
            const float at = t0 + float(k) * beat;
            if (k % 2 == 0 || song.march)
                Kick(loop, at);
            if (k % 2 == 1)
                Snare(loop, at, noise, 0.8f);
            else if (song.march)
                Snare(loop, at + beat * 0.5f, noise, 0.35f);
            Hat(loop, at, noise, song.swing);
            Hat(loop, at + beat * 0.5f, noise, song.swing * 0.6f);
        }
    }
    return Finish(loop.samples, 0.7f, true);
}

// The grand race's theme, a driving minor, a bright major, a march and a
// galloping minor.
std::vector<float> Music1() { return Play({120, 48, false, {0, 4, 5, 3}, {0, 2, 4, 7, 4, 2, 4, -1}, 0.3f, false, 61}); }
std::vector<float> Music2() { return Play({140, 45, true, {0, 5, 2, 6}, {0, -1, 2, 4, 2, -1, 4, 7}, 0.4f, false, 62}); }
std::vector<float> Music3() { return Play({128, 43, false, {0, 3, 4, 3}, {4, 2, 0, 2, 4, 4, 4, -1}, 0.35f, false, 63}); }
std::vector<float> Music4() { return Play({112, 50, false, {0, 3, 0, 4}, {0, 0, 2, 4, 7, -1, 4, -1}, 0.25f, true, 64}); }
std::vector<float> Music5() { return Play({132, 52, true, {0, 3, 5, 4}, {7, 4, 2, 4, 0, 2, 4, 2}, 0.4f, false, 65}); }

// ---- Buttons and the horse ------------------------------------------------------------

std::vector<float> Click()
{
    std::vector<float> out(Frames(0.05f), 0.0f);
    Noise noise(71);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = float(i) / kRate;
        out[i] = std::exp(-t * 120.0f) * (std::sin(2 * kPi * 1800.0f * t) + 0.3f * noise.Next() * std::exp(-t * 400.0f));
    }
    return Finish(out, 0.7f, false);
}

std::vector<float> Coin()
{
    std::vector<float> out(Frames(0.5f), 0.0f);
    const struct
    {
        float at, frequency;
    } notes[] = {{0.0f, 987.8f}, {0.08f, 1318.5f}};
    for (const auto& n : notes)
        for (size_t i = Frames(n.at); i < out.size(); ++i)
        {
            const float t = float(i) / kRate - n.at;
            const float env = std::min(1.0f, t / 0.002f) * std::exp(-t * (n.at > 0 ? 7.0f : 30.0f));
            out[i] += env * (std::sin(2 * kPi * n.frequency * t) + 0.4f * std::sin(2 * kPi * 2 * n.frequency * t) +
                             0.2f * std::sin(2 * kPi * 3.01f * n.frequency * t));
        }
    return Finish(out, 0.75f, false);
}

std::vector<float> Cancel()
{
    std::vector<float> out(Frames(0.24f), 0.0f);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = float(i) / kRate;
        const float f = t < 0.1f ? 620.0f : 410.0f;
        const float local = t < 0.1f ? t : t - 0.11f;
        const float env = local < 0 ? 0.0f : std::min(1.0f, local / 0.003f) * std::exp(-local * 18.0f);
        float v = 0;
        for (int k = 1; k <= 7; k += 2)
            v += std::sin(2 * kPi * f * float(k) * t) / float(k);
        out[i] = env * v;
    }
    return Finish(out, 0.6f, false);
}

// A snort: a breath blown through fluttering nostrils.
std::vector<float> Snort()
{
    std::vector<float> out(Frames(0.7f), 0.0f);
    Noise noise(81);
    Filter nose(Filter::kBand, 650.0f, 1.2f);
    Filter breath(Filter::kLow, 2500.0f, 0.7f);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = float(i) / kRate;
        const float env = std::min(1.0f, t / 0.02f) * std::exp(-t * 5.0f);
        const float flutter = 0.55f + 0.45f * std::sin(2 * kPi * 28.0f * t);
        out[i] = env * (flutter * nose.Run(noise.Next()) * 2.0f + 0.3f * breath.Run(noise.Next()));
    }
    return Finish(out, 0.85f, false);
}

// A whinny: a voice that leaps up, then shakes its way down.
std::vector<float> Whinny()
{
    std::vector<float> out(Frames(1.5f), 0.0f);
    Noise noise(91);
    Filter formant(Filter::kBand, 1200.0f, 1.5f);
    Filter breath(Filter::kBand, 2500.0f, 1.0f);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = float(i) / kRate;
        const float contour = t < 0.25f ? 520.0f + 560.0f * (t / 0.25f) : 1080.0f - 640.0f * std::min(1.0f, (t - 0.25f) / 1.1f);
        const float shake = 1.0f + 0.07f * std::sin(2 * kPi * 11.0f * t) * std::min(1.0f, t / 0.3f);
        phase += 2 * kPi * contour * shake / kRate;
        float v = 0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin(phase * float(k)) * (k == 2 || k == 3 ? 0.8f : 0.5f) / float(k);
        const float env = std::min(1.0f, t / 0.04f) * (t > 1.2f ? std::exp(-(t - 1.2f) * 12.0f) : 1.0f);
        out[i] = env * (0.6f * v + 0.8f * formant.Run(v) + 0.12f * breath.Run(noise.Next()));
    }
    return Finish(out, 0.85f, false);
}
}  // namespace

const std::vector<GameSound>& GameSounds()
{
    static const std::vector<GameSound> sounds = {
        {"Horse1", true, Gallop},        {"RacingStart", false, Fanfare}, {"StandOpen", false, GateOpen},
        {"PeopleBG", true, Crowd},       {"Ding", false, Ding},           {"whip1", false, Whip},
        {"RunningBG1", true, Music1},    {"RunningBG2", true, Music2},    {"RunningBG3", true, Music3},
        {"RunningBG4", true, Music4},    {"RunningBG5", true, Music5},    {"BETSelect", false, Click},
        {"BETCoin", false, Coin},        {"BETCancel", false, Cancel},    {"HorseSound1", false, Snort},
        {"HorseSound2", false, Whinny},
    };
    return sounds;
}

const GameSound* FindGameSound(const std::string& name)
{
    for (const GameSound& sound : GameSounds())
        if (sound.name == name)
            return &sound;
    return nullptr;
}

std::vector<unsigned char> GameSoundFile(const GameSound& sound)
{
    const std::vector<float> samples = sound.make();
    return AudioKit::EncodeWAV(samples.data(), samples.size(), 1, kGameSoundRate, false);
}
