// Sampling clips: the streamed keys' cursor (forward, repeated and earlier
// times, keys at a frame's time), the dense table's interpolation and
// ends, constants, the one curve numbering over the three parts, the check
// of a stored clip, and clips built from plain curves sampled against
// those curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Kinetra/animation/clip.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Tests/Runtime/Kinetra/ClipBuilder.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Kinetra_KinetraClipTests
{
using namespace Kinetra;
using namespace Kinetra::animation;
using namespace KinetraTest;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A clip in its own allocator, with sampling memory for all its curves.
struct TestClip
{
    memory::ChainedAllocator alloc;
    Clip* clip = nullptr;
    ClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;
    int32_t count = 0;

    TestClip(const std::vector<uint32_t>& stream, uint32_t streamed, const DenseSource& dense,
             const std::vector<float>& constants)
    {
        clip = alloc.Construct<Clip>();
        FillClip(*clip, alloc, stream, streamed, dense, constants);
        count = static_cast<int32_t>(GetClipCurveCount(*clip));
        memory = CreateClipMemory(*clip, count, alloc);
        output = CreateClipOutput(count, alloc);
    }
    ~TestClip()
    {
        DestroyClipOutput(output, alloc);
        DestroyClipMemory(memory, alloc);
    }
    const float* At(float time)
    {
        ClipInput input;
        input.m_Time = time;
        EvaluateClip(*clip, input, *memory, *output);
        return output->m_CurveValues;
    }
};

// Two streamed curves: curve 0 is 2 + u from time 0, then 10 from time 1;
// curve 1 is 5 from time 0.5, and at time 1 a first key (7) overwritten
// by a second (8 + 2u) in the same frame.
std::vector<uint32_t> HandStream()
{
    StreamFrames frames;
    frames[0.0f] = {{0, {0.0f, 0.0f, 1.0f, 2.0f}}};
    frames[0.5f] = {{1, {0.0f, 0.0f, 0.0f, 5.0f}}};
    frames[1.0f] = {{0, {0.0f, 0.0f, 0.0f, 10.0f}}, {1, {0.0f, 0.0f, 0.0f, 7.0f}}, {1, {0.0f, 0.0f, 2.0f, 8.0f}}};
    return StreamWords(frames);
}

DenseSource Dense(float begin, float rate, int32_t frames, std::vector<float> samples, uint32_t curves)
{
    DenseSource dense;
    dense.beginTime = begin;
    dense.sampleRate = rate;
    dense.frameCount = frames;
    dense.samples = std::move(samples);
    dense.curveCount = curves;
    return dense;
}
}

TEST(KinetraClip, StreamedKeysApplyOncePerForwardStep)
{
    TestClip c(HandStream(), 2, DenseSource(), {});
    const float* v = c.At(0.25f);
    EXPECT_FLOAT_EQ(2.25f, v[0]);
    // Curve 1 has no key yet: it yields 0, as a curve without keys does.
    EXPECT_EQ(0.0f, v[1]);
    const uint32_t offset = c.memory->m_StreamedMemory.m_ReadOffset;
    EXPECT_EQ(4u * (2 + 5), offset);
    // The same time again applies nothing and yields the same values.
    c.At(0.25f);
    EXPECT_EQ(offset, c.memory->m_StreamedMemory.m_ReadOffset);
    EXPECT_FLOAT_EQ(2.25f, c.output->m_CurveValues[0]);
    // At a frame's time its keys apply: the curve keyed there yields c3,
    // and a later key for one curve in a frame overwrites an earlier one.
    v = c.At(1.0f);
    EXPECT_EQ(10.0f, v[0]);
    EXPECT_EQ(8.0f, v[1]);
    EXPECT_EQ(c.clip->m_StreamedClip.dataSize * 4, c.memory->m_StreamedMemory.m_ReadOffset);
    v = c.At(2.0f);
    EXPECT_EQ(10.0f, v[0]);
    EXPECT_FLOAT_EQ(10.0f, v[1]);
}

TEST(KinetraClip, EarlierTimesRestartAsAFreshCursorWould)
{
    const float times[] = {2.0f, 0.75f, 0.5f, 0.0f, 1.5f, 0.6f};
    TestClip moving(HandStream(), 2, DenseSource(), {});
    for (float t : times)
    {
        moving.At(t);
        TestClip fresh(HandStream(), 2, DenseSource(), {});
        const float* expected = fresh.At(t);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(expected[k], moving.output->m_CurveValues[k]) << t << " curve " << k;
    }
    // One curve by index moves the same cursor.
    ClipInput input;
    input.m_Time = 0.25f;
    EXPECT_FLOAT_EQ(2.25f, EvaluateClipAtIndex(*moving.clip, input, *moving.memory, 0));
    EXPECT_EQ(0.25f, moving.memory->m_StreamedMemory.m_LastTime);
}

// A time that is not a number applies nothing; the next real time must
// not trust the cursor's place, whichever side of it the time lies.
TEST(KinetraClip, ATimeThatIsNotANumberLeavesTheCursorUsable)
{
    TestClip c(HandStream(), 2, DenseSource(), {});
    c.At(1.5f);
    const float* v = c.At(kNaN);
    EXPECT_TRUE(std::isnan(v[0]));
    v = c.At(0.25f);
    EXPECT_FLOAT_EQ(2.25f, v[0]);
    EXPECT_EQ(0.0f, v[1]);
    v = c.At(1.0f);
    EXPECT_EQ(8.0f, v[1]);
    // Huge times apply every frame; the flat last keys stay flat.
    v = c.At(3.0e38f);
    EXPECT_EQ(10.0f, v[0]);
}

TEST(KinetraClip, DenseFramesInterpolateAndHoldTheirEnds)
{
    // Three frames of two curves at 10 frames per second from time 1.
    const DenseSource dense = Dense(1.0f, 10.0f, 3, {0.0f, 10.0f, 1.0f, 20.0f, 3.0f, 40.0f}, 2);
    TestClip c({}, 0, dense, {});
    struct Case
    {
        float time, first, second;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 10.0f},   {1.05f, 0.5f, 15.0f},  {1.1f, 1.0f, 20.0f},  {1.15f, 2.0f, 30.0f},
        {1.2f, 3.0f, 40.0f},   {1.3f, 3.0f, 40.0f},   {1e30f, 3.0f, 40.0f}, {kInf, 3.0f, 40.0f},
        {0.85f, 0.0f, 10.0f},  {-1e30f, 0.0f, 10.0f}, {-kInf, 0.0f, 10.0f}, {kNaN, 0.0f, 10.0f},
        // Within one frame before the start the line through frames 0
        // and 1 continues backwards.
        {0.95f, -0.5f, 5.0f},
    };
    for (const Case& k : cases)
    {
        const float* v = c.At(k.time);
        EXPECT_NEAR(k.first, v[0], 1e-4f) << k.time;
        EXPECT_NEAR(k.second, v[1], 1e-3f) << k.time;
        EXPECT_NEAR(k.second, SampleClipAtIndex(c.clip->m_DenseClip, 1, k.time), 1e-3f) << k.time;
    }
    TestClip one({}, 0, Dense(0.0f, 30.0f, 1, {4.0f}, 1), {});
    for (float t : {-1.0f, 0.0f, 0.02f, 5.0f})
        EXPECT_EQ(4.0f, one.At(t)[0]) << t;
}

TEST(KinetraClip, OneNumberingOverStreamedDenseAndConstantCurves)
{
    const DenseSource dense = Dense(0.0f, 1.0f, 2, {100.0f, 200.0f}, 1);
    TestClip c(HandStream(), 2, dense, {-1.0f, -2.0f});
    ASSERT_EQ(5, c.count);
    const float* v = c.At(0.5f);
    EXPECT_FLOAT_EQ(2.5f, v[0]);
    EXPECT_EQ(5.0f, v[1]);
    EXPECT_FLOAT_EQ(150.0f, v[2]);
    EXPECT_EQ(-1.0f, v[3]);
    EXPECT_EQ(-2.0f, v[4]);
    ClipInput input;
    input.m_Time = 0.5f;
    EXPECT_FLOAT_EQ(150.0f, EvaluateClipAtIndex(*c.clip, input, *c.memory, 2));
    EXPECT_EQ(-1.0f, EvaluateClipAtIndex(*c.clip, input, *c.memory, 3));
    EXPECT_EQ(0.0f, EvaluateClipAtIndex(*c.clip, input, *c.memory, 5));

    // Asked for the streamed and dense curves only, no constant is copied.
    ClipMemory* partial = CreateClipMemory(*c.clip, 3, c.alloc);
    EXPECT_EQ(0, partial->m_ConstantCount);
    c.output->m_CurveValues[3] = 42.0f;
    EvaluateClip(*c.clip, input, *partial, *c.output);
    EXPECT_EQ(42.0f, c.output->m_CurveValues[3]);
    DestroyClipMemory(partial, c.alloc);
    // More than the clip has copies only what it has.
    ClipMemory* extra = CreateClipMemory(*c.clip, 9, c.alloc);
    EXPECT_EQ(2, extra->m_ConstantCount);
    DestroyClipMemory(extra, c.alloc);

    // An empty clip samples nothing and needs no memory blocks.
    TestClip empty({}, 0, DenseSource(), {});
    EXPECT_EQ(0, empty.count);
    EXPECT_EQ(nullptr, empty.output->m_CurveValues);
    EXPECT_EQ(nullptr, empty.memory->m_StreamedMemory.m_CurveCache);
    empty.At(1.0f);
    DestroyClipMemory(nullptr, c.alloc);
    DestroyClipOutput(nullptr, c.alloc);
}

// Plain curves and the streamed and dense clip built from them give the
// same values at a table of times: starts, keys, ends, past the end, and a
// looping sequence that runs the cursor back to the start.
TEST(KinetraClip, ClipsBuiltFromPlainCurvesSampleLikeThem)
{
    AnimationCurve hermite;
    hermite.GetKeys() = {AnimationCurve::Keyframe(0.0f, 1.0f), AnimationCurve::Keyframe(0.4f, 3.0f),
                         AnimationCurve::Keyframe(1.0f, -2.0f)};
    hermite.GetKeys()[0].outSlope = 4.0f;
    hermite.GetKeys()[1].inSlope = -1.0f;
    hermite.GetKeys()[1].outSlope = 2.5f;
    hermite.GetKeys()[2].inSlope = 0.5f;
    AnimationCurve stepped;
    stepped.GetKeys() = {AnimationCurve::Keyframe(0.0f, 0.0f), AnimationCurve::Keyframe(0.5f, 1.0f),
                         AnimationCurve::Keyframe(1.0f, 2.0f)};
    stepped.GetKeys()[0].outSlope = kInf;
    stepped.GetKeys()[2].inSlope = kInf;
    AnimationCurve late;
    late.GetKeys() = {AnimationCurve::Keyframe(0.0f, 5.0f), AnimationCurve::Keyframe(0.7f, 6.0f)};
    AnimationCurve none;
    for (AnimationCurve* curve : {&hermite, &stepped, &late, &none})
        curve->InvalidateCache();
    const std::vector<const AnimationCurve*> streamed = {&hermite, &stepped, &late, &none};
    const AnimationCurve linear = LinearCurve({{0.0f, 0.0f}, {0.25f, 2.0f}, {0.5f, -1.0f}, {0.75f, 0.5f}, {1.0f, 3.0f}});
    const DenseSource dense = SampleCurves({&linear}, 0.0f, 4.0f, 5);
    TestClip c(StreamWords(StreamCurves(streamed)), 4, dense, {7.5f});
    ASSERT_EQ(6, c.count);

    struct Step
    {
        float playTime;
        bool loops;
    };
    const Step steps[] = {{0.0f, false}, {0.1f, false}, {0.4f, false},  {0.45f, false}, {0.5f, false},
                          {0.7f, false}, {0.99f, false}, {1.0f, false}, {1.5f, false},
                          // Playing on in a loop, the clip time wraps to the start.
                          {1.2f, true}, {1.9f, true}, {2.0f, true}, {2.35f, true}, {3.0f, true}, {3.999f, true}};
    for (const Step& step : steps)
    {
        const float clipTime = step.loops ? std::fmod(step.playTime, 1.0f) : step.playTime;
        const float* v = c.At(clipTime);
        for (size_t k = 0; k < streamed.size(); ++k)
            EXPECT_NEAR(streamed[k]->Evaluate(clipTime), v[k], 2e-5f) << "streamed " << k << " at " << step.playTime;
        EXPECT_NEAR(linear.Evaluate(clipTime), v[4], 2e-5f) << "dense at " << step.playTime;
        EXPECT_EQ(7.5f, v[5]);
    }
}

// A stored clip is outside input: sampling trusts a checked one.
TEST(KinetraClip, DamagedStoredFormsAreFound)
{
    std::vector<uint32_t> good = HandStream();
    const DenseSource dense = Dense(0.0f, 10.0f, 2, {1.0f, 2.0f}, 1);
    struct Case
    {
        const char* name;
        std::vector<uint32_t> stream;
        DenseSource dense;
        std::vector<float> constants;
        const char* found;
    };
    std::vector<uint32_t> wrongCurve = good;
    wrongCurve[2] = 2;
    std::vector<uint32_t> tooManyKeys = good;
    tooManyKeys[1] = 1000;
    std::vector<uint32_t> noKeys = good;
    noKeys[1] = 0;
    std::vector<uint32_t> nanTime = good;
    nanTime[7] = FloatWord(kNaN);
    std::vector<uint32_t> backwards = good;
    backwards[7] = FloatWord(-1.0f);
    std::vector<uint32_t> nanCoefficient = good;
    nanCoefficient[5] = FloatWord(kInf);
    std::vector<uint32_t> cut = good;
    cut.resize(cut.size() - 1);
    std::vector<uint32_t> hugeCount = good;
    hugeCount[1] = 0xFFFFFFFFu;
    DenseSource shortTable = dense;
    shortTable.frameCount = 3;
    DenseSource hugeTable = dense;
    hugeTable.frameCount = 0x7FFFFFFF;
    hugeTable.curveCount = 0x7FFFFFFF;
    DenseSource noFrames = dense;
    noFrames.frameCount = 0;
    noFrames.samples.clear();
    DenseSource nanRate = dense;
    nanRate.sampleRate = kNaN;
    DenseSource nanSample = dense;
    nanSample.samples[1] = kNaN;
    const Case cases[] = {
        {"whole", good, dense, {1.0f}, nullptr},
        {"key of a missing curve", wrongCurve, dense, {}, "curve the clip does not have"},
        {"more keys than words", tooManyKeys, dense, {}, "more keys than its words"},
        {"huge key count", hugeCount, dense, {}, "more keys than its words"},
        {"frame without keys", noKeys, dense, {}, "no keys"},
        {"frame time not a number", nanTime, dense, {}, "not a number or runs backwards"},
        {"frame time backwards", backwards, dense, {}, "not a number or runs backwards"},
        {"coefficient not a number", nanCoefficient, dense, {}, "coefficients are not numbers"},
        {"stream cut short", cut, dense, {}, "more keys than its words"},
        {"table shorter than its frames", good, shortTable, {}, "frames times its curves"},
        {"huge table", good, hugeTable, {}, "frames times its curves"},
        {"curves without frames", good, noFrames, {}, "without frames"},
        {"rate not a number", good, nanRate, {}, "sample rate"},
        {"sample not a number", good, nanSample, {}, "dense sample"},
        {"constant not a number", good, dense, {kNaN}, "constant curve value"},
    };
    for (const Case& k : cases)
    {
        memory::ChainedAllocator alloc;
        Clip* clip = alloc.Construct<Clip>();
        FillClip(*clip, alloc, k.stream, 2, k.dense, k.constants);
        const char* found = FindClipDamage(*clip);
        if (k.found == nullptr)
            EXPECT_EQ(nullptr, found) << k.name << ": " << found;
        else
        {
            ASSERT_NE(nullptr, found) << k.name;
            EXPECT_NE(nullptr, std::strstr(found, k.found)) << k.name << ": " << found;
            // Built in code and never checked, the clip still samples
            // within its memory.
            ClipMemory* memory = CreateClipMemory(*clip, int32_t(2 + clip->m_DenseClip.m_CurveCount), alloc);
            std::vector<float> values(2 + std::min<uint32_t>(clip->m_DenseClip.m_CurveCount, 4));
            StreamedClipMemory& streamed = memory->m_StreamedMemory;
            for (float t : {0.5f, 2.0f, 0.0f})
                SampleClip(clip->m_StreamedClip, streamed, t, values.data());
            if (clip->m_DenseClip.m_CurveCount <= 4)
                SampleClip(clip->m_DenseClip, 0.05f, values.data() + 2);
            DestroyClipMemory(memory, alloc);
        }
    }
}
}  // namespace file_Runtime_Kinetra_KinetraClipTests
