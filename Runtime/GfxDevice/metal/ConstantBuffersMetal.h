// The ring of constant buffers the Metal device writes each draw's shader
// constants into, and the fog buffer of per-draw fog records. A ring slot
// is written again only once the GPU has completed the frame that last put
// it into use; until then a fresh buffer takes its place, so the CPU never
// waits for the GPU and never overwrites what the GPU still reads.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "Platform/MetalShim/MetalShim.h"

struct GfxFogParams;

// Writes count values of a constant of the declared type (0 float, 3 half,
// 4 16-bit integer, 2 bool, any other 32-bit integer) at dest; returns the
// bytes written. Integers are truncated towards zero; NaN gives 0 and
// values beyond the type's range its nearest end (a float outside it has
// no integer value).
int WriteToCB(int type, const float* values, int count, unsigned char* dest);

class ConstantBuffersMetal
{
public:
    enum
    {
        kBufferCount = 4,
        kBufferSize = 524288,
        kStageCount = 6,
        kBlockAlignment = 64
    };

    void NewFrame(int frame);
    void PrepareNewBuffer();
    // Called from the command buffer's completion thread.
    void SetSafeFrame(int frame) { m_SafeFrame.store(frame, std::memory_order_release); }
    void BeginAllocConstants();
    void AllocConstantSpace(int stage, int size);
    void EndAllocConstants();
    // Each draw starts from a copy of the previous draw's constants, in a
    // block the GPU has not been handed yet.
    void CopyPreviousBlockForNewDrawCall();
    void BindBuffer(int stage, mtlshim::RenderCommandEncoder& encoder);
    void Clear();

    unsigned char* GetContents() const { return m_Contents; }
    int GetBlockOffset() const { return m_BlockOffset; }
    int GetBlockSize() const { return m_BlockSize; }
    int GetStageOffset(int stage) const { return stage >= 0 && stage < kStageCount ? m_StageOffsets[stage] : 0; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    const mtlshim::Buffer* GetCurrentBuffer() const { return m_Buffers[m_CurrentIndex].get(); }

private:
    int m_BlockOffset = 0;
    int m_StageOffsets[kStageCount] = {};
    int m_BlockSize = 0;
    std::shared_ptr<mtlshim::Buffer> m_Buffers[kBufferCount];
    int m_CurrentIndex = 0;
    int m_CurrentFrame = 0;
    // No frame is complete before the GPU says so: a slot of frame 0 must
    // not be taken for completed at start.
    std::atomic<int> m_SafeFrame{-1};
    int m_BufferFrames[kBufferCount] = {};
    unsigned char* m_Contents = nullptr;
};

// Fog records of 32 bytes (parameters as 4 floats, the colour as 4 half
// floats, 8 bytes unused) in one 32768-byte buffer, written only when the
// fog values change.
class FogBufferMetal
{
public:
    enum
    {
        kBufferSize = 32768,
        kRecordSize = 32
    };

    // Creates the buffer on the device (label "FogConstantBuffer").
    void Create(mtlshim::Device& device);
    // The built-in fog parameters of the fog set-up: (density x 1.2011224,
    // density x 1.442695, linear scale, linear offset).
    static void ComputeFogParams(const GfxFogParams& fog, float outParams[4]);
    // Writes a record when the parameters or the colour differ from the
    // last one written; returns true when it wrote.
    bool Write(const float params[4], const float color[4]);
    int GetOffset() const { return m_Offset; }
    const mtlshim::Buffer* GetBuffer() const { return m_Buffer.get(); }
    void Clear() { m_Buffer.reset(); }

private:
    std::shared_ptr<mtlshim::Buffer> m_Buffer;
    int m_Offset = 0;
    float m_LastParams[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float m_LastColor[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};
