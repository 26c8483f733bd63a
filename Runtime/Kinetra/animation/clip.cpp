// Sampling a clip's streamed, dense and constant curves, and the check of
// a stored clip that sampling relies on.
#include "Runtime/Kinetra/animation/clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kinetra
{
namespace animation
{
namespace
{
// A frame of the key stream: time, key count, then five words per key.
constexpr uint32_t kFrameHeaderWords = 2;
// A key is a curve index followed by four cubic coefficients, highest power first. The stream
// walks advance by this count, so it has to match the layout of the stored stream.
constexpr uint32_t kKeyWords = 5;

// Copies the bits instead of casting the pointer, which would break the aliasing rules.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Evaluates the cubic in the time elapsed since the key's own frame, not in clip time.
// Coefficients 0, 0, 2, 1 of a key at 1.0 give 2 × 0.5 + 1 = 2 at time 1.5.
float EvaluateEntry(const CurveCacheEntry& entry, float time)
{
    const float u = time - entry.time;
    return ((entry.coeff[0] * u + entry.coeff[1]) * u + entry.coeff[2]) * u + entry.coeff[3];
}

// The frames that the sample table really holds: a table shorter than its
// frames and curves say (a clip built in code, not checked) samples only
// what is there.
int32_t DenseFrames(const DenseClip& clip)
{
    // The curve count is the divisor below, so zero has to leave here.
    if (clip.m_CurveCount == 0 || clip.m_FrameCount <= 0 || clip.m_SampleArray.IsNull())
        return 0;
    // Integer division drops a partial last row: 100 samples of 8 curves are 12 whole frames, even
    // if m_FrameCount says 20.
    const uint64_t stored = clip.m_SampleArraySize / clip.m_CurveCount;
    return static_cast<int32_t>(std::min<uint64_t>(stored, static_cast<uint64_t>(clip.m_FrameCount)));
}

// The two frame rows around time and the fraction between them.
void PrepareBlendValues(const DenseClip& clip, int32_t frames, float time, const float*& rowA, const float*& rowB,
                        float& fraction)
{
    // From here on time is measured in frames: 0.55 s after the begin time at 30 samples per
    // second is x = 16.5, so rows 16 and 17 with fraction 0.5.
    float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
    // Beyond one frame before the first or past the last, every x gives
    // the same end frame; bounding x first keeps the conversion to an
    // integer defined for huge times and sends a time that is not a
    // number to the first frame.
    if (!(x >= -2.0f))
        x = -2.0f;
    else if (x > static_cast<float>(frames))
        x = static_cast<float>(frames);
    const int32_t i = static_cast<int32_t>(x);
    fraction = x - static_cast<float>(i);
    // Both rows are clamped separately, so past the end they meet. With 10 frames, x = 9.5 takes
    // row 9 twice and the fraction no longer matters. This needs at least one frame, which callers
    // ensure by leaving early when DenseFrames returns 0.
    const int32_t a = std::min(std::max(i, 0), frames - 1);
    const int32_t b = std::min(std::max(i + 1, 0), frames - 1);
    // Samples are stored frame by frame, one value per curve. Widening before the multiplication
    // keeps the product out of 32-bit arithmetic.
    rowA = clip.m_SampleArray.Get() + static_cast<size_t>(a) * clip.m_CurveCount;
    rowB = clip.m_SampleArray.Get() + static_cast<size_t>(b) * clip.m_CurveCount;
}

bool AllFinite(const float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Walks the frames with the same bounds as SeekClip and returns the text for the first problem, or
// null if there is none. A null stream counts as empty and passes.
const char* FindStreamDamage(const StreamedClip& clip)
{
    const uint32_t* words = clip.data.Get();
    const uint32_t count = words != nullptr ? clip.dataSize : 0;
    // Minus infinity lets the first frame have any finite time. Later frames may repeat a time but
    // not go back, since SeekClip stops at the first frame later than the time sought.
    float previous = -std::numeric_limits<float>::infinity();
    uint32_t w = 0;
    while (w < count)
    {
        if (count - w < kFrameHeaderWords)
            return "a streamed key frame cut short";
        const float time = WordAsFloat(words[w]);
        const uint32_t keys = words[w + 1];
        if (!std::isfinite(time) || time < previous)
            return "a streamed key frame whose time is not a number or runs backwards";
        // Dividing the words left, rather than multiplying the key count, keeps a huge count from
        // overflowing. With 12 words left, (12 - 2) / 5 allows 2 keys. The subtraction cannot wrap
        // because the header was checked above.
        if (keys == 0 || keys > (count - w - kFrameHeaderWords) / kKeyWords)
            return "a streamed key frame with no keys or more keys than its words";
        previous = time;
        w += kFrameHeaderWords;
        for (uint32_t k = 0; k < keys; ++k, w += kKeyWords)
        {
            if (words[w] >= clip.curveCount)
                return "a streamed key for a curve the clip does not have";
            for (uint32_t c = 1; c < kKeyWords; ++c)
                if (!std::isfinite(WordAsFloat(words[w + c])))
                    return "a streamed key whose coefficients are not numbers";
        }
    }
    return nullptr;
}

const char* FindDenseDamage(const DenseClip& clip)
{
    // A table without curves may have no frames. Ruling out negative counts first also makes the
    // unsigned cast below valid.
    if (clip.m_FrameCount < 0 || (clip.m_CurveCount != 0 && clip.m_FrameCount == 0))
        return "a dense table without frames";
    if (static_cast<uint64_t>(clip.m_FrameCount) * clip.m_CurveCount != clip.m_SampleArraySize)
        return "a dense table whose size is not its frames times its curves";
    if (!std::isfinite(clip.m_SampleRate) || !std::isfinite(clip.m_BeginTime))
        return "a dense table whose sample rate or start time is not a number";
    // A null sample array is not reported; DenseFrames gives it no frames, so its curves sample as
    // 0.
    if (!AllFinite(clip.m_SampleArray.Get(), clip.m_SampleArray.IsNull() ? 0 : clip.m_SampleArraySize))
        return "a dense sample that is not a number";
    return nullptr;
}
}

// Returns null when nothing was found, otherwise a string literal that the caller must not free.
const char* FindClipDamage(const Clip& clip)
{
    if (const char* damage = FindStreamDamage(clip.m_StreamedClip))
        return damage;
    if (const char* damage = FindDenseDamage(clip.m_DenseClip))
        return damage;
    const ConstantClip& constants = clip.m_ConstantClip;
    if (!AllFinite(constants.data.Get(), constants.data.IsNull() ? 0 : constants.curveCount))
        return "a constant curve value that is not a number";
    return nullptr;
}

// The count is the number of curves wanted over all three parts; streamed and dense curves use it
// up first. With 5 streamed and 4 dense curves, 12 leaves 3 constants, while 7 gives -2, clamped
// to 0. The signed 64-bit type lets the difference go negative instead of wrapping.
ClipMemory* CreateClipMemory(const Clip& clip, int32_t count, memory::Allocator& alloc)
{
    ClipMemory* memory = alloc.Construct<ClipMemory>();
    if (memory == nullptr)
        return nullptr;
    const int64_t constants = int64_t(count) - clip.m_StreamedClip.curveCount - clip.m_DenseClip.m_CurveCount;
    memory->m_ConstantCount = static_cast<int32_t>(std::clamp<int64_t>(constants, 0, clip.m_ConstantClip.curveCount));
    CreateStreamedClipMemory(clip.m_StreamedClip, memory->m_StreamedMemory, alloc);
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    // The cache goes first, because its pointer lives in the structure freed next.
    DestroyStreamedClipMemory(memory->m_StreamedMemory, alloc);
    alloc.Deallocate(memory);
}

// May return null, and a count of 0 or less allocates no value array.
ClipOutput* CreateClipOutput(int32_t count, memory::Allocator& alloc)
{
    ClipOutput* output = alloc.Construct<ClipOutput>();
    if (output != nullptr && count > 0)
        output->m_CurveValues = alloc.ConstructArray<float>(static_cast<size_t>(count), 4);
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    alloc.Deallocate(output->m_CurveValues);
    alloc.Deallocate(output);
}

// Writes streamed, dense and constant curves one after another: with 5 streamed and 4 dense, the
// constants start at slot 9. The output needs room for all streamed and dense curves, as only the
// constants are limited by the count given to CreateClipMemory.
void EvaluateClip(const Clip& clip, const ClipInput& input, ClipMemory& memory, ClipOutput& output)
{
    float* values = output.m_CurveValues;
    if (clip.m_StreamedClip.curveCount != 0)
    {
        SampleClip(clip.m_StreamedClip, memory.m_StreamedMemory, input.m_Time, values);
        values += clip.m_StreamedClip.curveCount;
    }
    if (clip.m_DenseClip.m_CurveCount != 0)
    {
        SampleClip(clip.m_DenseClip, input.m_Time, values);
        values += clip.m_DenseClip.m_CurveCount;
    }
    if (memory.m_ConstantCount > 0)
        SampleClip(clip.m_ConstantClip, static_cast<uint32_t>(memory.m_ConstantCount), values);
}

// Uses the slot order of EvaluateClip: with 5 streamed and 4 dense curves, index 7 is dense curve
// 2. Constants are checked against the clip's full number, not m_ConstantCount. Reading a streamed
// curve moves the shared cursor.
float EvaluateClipAtIndex(const Clip& clip, const ClipInput& input, ClipMemory& memory, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    if (index < streamed)
        return SampleClipAtIndex(clip.m_StreamedClip, memory.m_StreamedMemory, static_cast<int32_t>(index),
                                 input.m_Time);
    // The subtraction cannot wrap, since smaller indices have already returned.
    if (index - streamed < dense)
        return SampleClipAtIndex(clip.m_DenseClip, static_cast<int32_t>(index - streamed), input.m_Time);
    const uint32_t constant = index - streamed - dense;
    if (constant >= clip.m_ConstantClip.curveCount)
        return 0.0f;
    return SampleClipAtIndex(clip.m_ConstantClip, static_cast<int32_t>(constant));
}

void CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& alloc)
{
    memory.m_CurveCache = alloc.ConstructArray<CurveCacheEntry>(clip.curveCount, 4);
    // If the allocation fails the count is 0, so seeking stores no keys and every streamed curve
    // samples as 0.
    memory.m_CacheCount = memory.m_CurveCache != nullptr ? clip.curveCount : 0;
    memory.m_LastTime = -std::numeric_limits<float>::infinity();
    memory.m_ReadOffset = 0;
}

void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& alloc)
{
    alloc.Deallocate(memory.m_CurveCache);
    memory.m_CurveCache = nullptr;
    memory.m_CacheCount = 0;
}

void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
{
    // Makes reading several curves one by one at the same time cheap, as only the first call walks
    // the stream.
    if (time == memory.m_LastTime)
        return;
    // Also after a time that was not a number, which applied nothing: the
    // cursor cannot tell how far it stands from the new time. The cache is
    // cleared too, so that a curve not keyed by the new time yields 0 as
    // from a fresh cursor, whatever was played before.
    if (!(memory.m_LastTime <= time))
    {
        memory.m_LastTime = -std::numeric_limits<float>::infinity();
        memory.m_ReadOffset = 0;
        std::fill(memory.m_CurveCache, memory.m_CurveCache + memory.m_CacheCount, CurveCacheEntry());
    }
    const uint32_t* words = clip.data.Get();
    const uint32_t count = words != nullptr ? clip.dataSize : 0;
    // The cursor is kept in bytes, while the walk counts words.
    uint32_t w = memory.m_ReadOffset / sizeof(uint32_t);
    // The walk stops at the end of the stream and at a frame that would
    // run past it; keys of curves beyond the cache are passed over.
    while (w < count && count - w >= kFrameHeaderWords)
    {
        const float frameTime = WordAsFloat(words[w]);
        const uint32_t keys = words[w + 1];
        // The negated comparison also stops the walk when either time is not a number.
        if (!(frameTime <= time) || keys > (count - w - kFrameHeaderWords) / kKeyWords)
            break;
        const uint32_t* key = words + w + kFrameHeaderWords;
        for (uint32_t k = 0; k < keys; ++k, key += kKeyWords)
        {
            if (key[0] >= memory.m_CacheCount)
                continue;
            CurveCacheEntry& entry = memory.m_CurveCache[key[0]];
            // A later key overwrites an earlier one of the same curve, so among frames of equal
            // time the last wins.
            entry.time = frameTime;
            for (int c = 0; c < 4; ++c)
                entry.coeff[c] = WordAsFloat(key[1 + c]);
        }
        w += kFrameHeaderWords + keys * kKeyWords;
    }
    memory.m_LastTime = time;
    memory.m_ReadOffset = w * static_cast<uint32_t>(sizeof(uint32_t));
}

void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output)
{
    SeekClip(clip, memory, time);
    const uint32_t count = std::min(clip.curveCount, memory.m_CacheCount);
    for (uint32_t k = 0; k < count; ++k)
        output[k] = EvaluateEntry(memory.m_CurveCache[k], time);
    // Curves without a cache entry still get a value, so no output slot is left unwritten.
    for (uint32_t k = count; k < clip.curveCount; ++k)
        output[k] = 0.0f;
}

float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t curve, float time)
{
    SeekClip(clip, memory, time);
    if (curve < 0 || static_cast<uint32_t>(curve) >= memory.m_CacheCount)
        return 0.0f;
    return EvaluateEntry(memory.m_CurveCache[curve], time);
}

void SampleClip(const DenseClip& clip, float time, float* output)
{
    const int32_t frames = DenseFrames(clip);
    if (frames == 0)
    {
        std::fill(output, output + clip.m_CurveCount, 0.0f);
        return;
    }
    const float* a;
    const float* b;
    float f;
    PrepareBlendValues(clip, frames, time, a, b, f);
    // Interpolates linearly between the two rows; the same formula in SampleClipAtIndex keeps
    // single curves equal to the full row.
    for (uint32_t k = 0; k < clip.m_CurveCount; ++k)
        output[k] = a[k] + f * (b[k] - a[k]);
}

float SampleClipAtIndex(const DenseClip& clip, int32_t curve, float time)
{
    const int32_t frames = DenseFrames(clip);
    if (frames == 0 || curve < 0 || static_cast<uint32_t>(curve) >= clip.m_CurveCount)
        return 0.0f;
    const float* a;
    const float* b;
    float f;
    PrepareBlendValues(clip, frames, time, a, b, f);
    return a[curve] + f * (b[curve] - a[curve]);
}

// Fills exactly count slots: stored values first, then zeros for what the clip does not hold.
void SampleClip(const ConstantClip& clip, uint32_t count, float* output)
{
    const uint32_t stored = clip.data.IsNull() ? 0 : clip.curveCount;
    const uint32_t copied = std::min(count, stored);
    // Skips memcpy when there is nothing to copy, because it must not be given a null source even
    // for zero bytes.
    if (copied != 0)
        std::memcpy(output, clip.data.Get(), copied * sizeof(float));
    std::fill(output + copied, output + count, 0.0f);
}

float SampleClipAtIndex(const ConstantClip& clip, int32_t curve)
{
    if (curve < 0 || clip.data.IsNull() || static_cast<uint32_t>(curve) >= clip.curveCount)
        return 0.0f;
    return clip.data.Get()[curve];
}
}
}
