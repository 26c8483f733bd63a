// Builds clips in the library's stored form from plain float curves, as a
// data builder would: a streamed curve gets one key per segment holding
// the segment's Hermite cubic and a flat key at its last key, a dense
// curve is sampled at a fixed rate, constants are stored as given. Tests
// compare such a clip with the plain curves it came from.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "Runtime/Kinetra/animation/clip.h"
#include "Runtime/Math/AnimationCurve.h"

namespace KinetraTest
{
inline uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// One stored key: the curve, then c0 … c3 of ((c0·u + c1)·u + c2)·u + c3.
struct StreamKey
{
    uint32_t curve;
    float coeff[4];
};

// The frames of a key stream by time, each with its keys in stored order.
typedef std::map<float, std::vector<StreamKey>> StreamFrames;

inline std::vector<uint32_t> StreamWords(const StreamFrames& frames)
{
    std::vector<uint32_t> words;
    for (const auto& frame : frames)
    {
        words.push_back(FloatWord(frame.first));
        words.push_back(static_cast<uint32_t>(frame.second.size()));
        for (const StreamKey& key : frame.second)
        {
            words.push_back(key.curve);
            for (float c : key.coeff)
                words.push_back(FloatWord(c));
        }
    }
    return words;
}

// The cubic through two keys with the left key's out tangent and the right
// key's in tangent, written from the Hermite basis; a step holds the left
// value.
inline StreamKey SegmentKey(uint32_t curve, const AnimationCurve::Keyframe& a, const AnimationCurve::Keyframe& b)
{
    const float inf = std::numeric_limits<float>::infinity();
    if (a.outSlope == inf || b.inSlope == inf)
        return {curve, {0.0f, 0.0f, 0.0f, a.value}};
    const double h = double(b.time) - double(a.time);
    const double dv = double(b.value) - double(a.value);
    const double m0 = a.outSlope;
    const double m1 = b.inSlope;
    return {curve,
            {static_cast<float>((m0 + m1) / (h * h) - 2.0 * dv / (h * h * h)),
             static_cast<float>(3.0 * dv / (h * h) - (2.0 * m0 + m1) / h), static_cast<float>(m0),
             static_cast<float>(a.value)}};
}

// Curve k of the list becomes streamed curve k; a curve without keys gets
// none.
inline StreamFrames StreamCurves(const std::vector<const AnimationCurve*>& curves)
{
    StreamFrames frames;
    for (uint32_t k = 0; k < curves.size(); ++k)
    {
        const std::vector<AnimationCurve::Keyframe>& keys = curves[k]->GetKeys();
        for (size_t i = 0; i < keys.size(); ++i)
            frames[keys[i].time].push_back(i + 1 < keys.size() ? SegmentKey(k, keys[i], keys[i + 1])
                                                               : StreamKey{k, {0.0f, 0.0f, 0.0f, keys[i].value}});
    }
    return frames;
}

// A curve through the points with straight segments, as a dense table
// interpolates them.
inline AnimationCurve LinearCurve(const std::vector<std::pair<float, float>>& points)
{
    AnimationCurve curve;
    for (size_t i = 0; i < points.size(); ++i)
    {
        AnimationCurve::Keyframe key(points[i].first, points[i].second);
        if (i > 0)
            key.inSlope = (points[i].second - points[i - 1].second) / (points[i].first - points[i - 1].first);
        if (i + 1 < points.size())
            key.outSlope = (points[i + 1].second - points[i].second) / (points[i + 1].first - points[i].first);
        curve.GetKeys().push_back(key);
    }
    return curve;
}

struct DenseSource
{
    float beginTime = 0.0f;
    float sampleRate = 1.0f;
    int32_t frameCount = 0;
    // Frame after frame, the curves' values.
    std::vector<float> samples;
    uint32_t curveCount = 0;
};

// Samples the curves at frameCount frames from beginTime.
inline DenseSource SampleCurves(const std::vector<const AnimationCurve*>& curves, float beginTime, float sampleRate,
                                int32_t frameCount)
{
    DenseSource dense;
    dense.beginTime = beginTime;
    dense.sampleRate = sampleRate;
    dense.frameCount = frameCount;
    dense.curveCount = static_cast<uint32_t>(curves.size());
    for (int32_t r = 0; r < frameCount; ++r)
        for (const AnimationCurve* curve : curves)
            dense.samples.push_back(curve->Evaluate(beginTime + r / sampleRate));
    return dense;
}

template <class T>
T* StoreArray(Kinetra::memory::Allocator& alloc, const std::vector<T>& items)
{
    T* stored = alloc.ConstructArray<T>(items.size(), 4);
    for (size_t i = 0; i < items.size(); ++i)
        stored[i] = items[i];
    return stored;
}

// Fills clip (already in the allocator) with the three parts.
inline void FillClip(Kinetra::animation::Clip& clip, Kinetra::memory::Allocator& alloc,
                     const std::vector<uint32_t>& stream, uint32_t streamedCurves, const DenseSource& dense,
                     const std::vector<float>& constants)
{
    clip.m_StreamedClip.dataSize = static_cast<uint32_t>(stream.size());
    clip.m_StreamedClip.data = StoreArray(alloc, stream);
    clip.m_StreamedClip.curveCount = streamedCurves;
    clip.m_DenseClip.m_FrameCount = dense.frameCount;
    clip.m_DenseClip.m_CurveCount = dense.curveCount;
    clip.m_DenseClip.m_SampleRate = dense.sampleRate;
    clip.m_DenseClip.m_BeginTime = dense.beginTime;
    clip.m_DenseClip.m_SampleArraySize = static_cast<uint32_t>(dense.samples.size());
    clip.m_DenseClip.m_SampleArray = StoreArray(alloc, dense.samples);
    clip.m_ConstantClip.curveCount = static_cast<uint32_t>(constants.size());
    clip.m_ConstantClip.data = StoreArray(alloc, constants);
}
}
