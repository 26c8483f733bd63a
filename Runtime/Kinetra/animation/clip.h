// A clip's curves in the library's three encodings (streamed keys, dense
// frames, constants), numbered as one list: streamed first, then dense,
// then constant curves: their stored form, the check a loader runs on it,
// and sampling a clip at a time into one float per curve, with the
// per-player cursor that makes forward playback of the streamed keys cheap.
#pragma once

#include <cstdint>
#include <limits>

#include "Runtime/Kinetra/generic/valuearray.h"

namespace Kinetra
{
namespace animation
{
struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, dataSize, data, "data");
        transfer.Transfer(curveCount, "curveCount");
    }
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        TransferBlobArray(transfer, m_SampleArraySize, m_SampleArray, "m_SampleArray");
    }
};

struct ConstantClip
{
    uint32_t curveCount = 0;
    OffsetPtr<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, curveCount, data, "data");
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
        TransferOffsetPtr(transfer, m_Binding, "m_Binding");
    }
};

// Streamed plus dense plus constant curves.
uint32_t GetClipCurveCount(const Clip& clip);

// What makes a stored clip unusable for sampling (a key stream that runs
// past its words, backwards in time or to a curve it does not have, a
// dense table of another size than its frames and curves, values that
// are not numbers), or null when nothing does.
const char* FindClipDamage(const Clip& clip);

// The key of one streamed curve that applies at the cursor: its frame's
// time and the cubic's coefficients.
struct CurveCacheEntry
{
    float time = 0.0f;
    float coeff[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A forward-only cursor over one key stream, owned by one player.
struct StreamedClipMemory
{
    CurveCacheEntry* m_CurveCache = nullptr;
    uint32_t m_CacheCount = 0;
    float m_LastTime = -std::numeric_limits<float>::infinity();
    uint32_t m_ReadOffset = 0;
};

struct ClipMemory
{
    StreamedClipMemory m_StreamedMemory;
    int32_t m_ConstantCount = 0;
};

struct ClipOutput
{
    float* m_CurveValues = nullptr;
};

struct ClipInput
{
    float m_Time = 0.0f;
};

// Memory for sampling count curves of the clip (count is at least its
// streamed and dense curves; constants beyond the clip's are not copied).
ClipMemory* CreateClipMemory(const Clip& clip, int32_t count, memory::Allocator& alloc);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& alloc);
ClipOutput* CreateClipOutput(int32_t count, memory::Allocator& alloc);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& alloc);

// Writes the streamed, dense and the memory's constant values.
void EvaluateClip(const Clip& clip, const ClipInput& input, ClipMemory& memory, ClipOutput& output);
// One curve by its number; 0 for a number beyond the clip's curves.
float EvaluateClipAtIndex(const Clip& clip, const ClipInput& input, ClipMemory& memory, uint32_t index);

// A curve not keyed yet at the cursor's time yields 0, as a curve without
// keys does (also after the cursor went back to an earlier time).
void CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& alloc);
void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& alloc);
// Applies the frames up to time; a time before the last one (or after one
// that was not a number) restarts from the first frame.
void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output);
float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t curve, float time);

void SampleClip(const DenseClip& clip, float time, float* output);
float SampleClipAtIndex(const DenseClip& clip, int32_t curve, float time);

void SampleClip(const ConstantClip& clip, uint32_t count, float* output);
float SampleClipAtIndex(const ConstantClip& clip, int32_t curve);
}
}
