// The constant ring and the fog buffer of the Metal device.
#include "Runtime/GfxDevice/metal/ConstantBuffersMetal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/MetalSupport.h"
#include "Runtime/Math/FloatConversion.h"

namespace
{
// Clamps before the cast, because converting an out-of-range float or a NaN to an integer is
// undefined in C++. For 16 bits, 40000 becomes 32767, -1.9 becomes -1 and NaN becomes 0. The
// comparison is done in double, which holds 2147483647 exactly where float does not.
template <class Int>
Int TruncatedIntMetal(float value, double low, double high)
{
    if (std::isnan(value))
        return 0;
    const double v = value;
    return static_cast<Int>(v < low ? low : (v > high ? high : v));
}
}  // namespace

// Packs values tightly in the format of a ShaderParamType number and returns the bytes written, or
// 0 for null or empty input. Three values take 12 bytes as floats or ints, 6 as halves or shorts
// and 3 as bools. Unlisted types are written as 32-bit integers.
int WriteToCB(int type, const float* values, int count, unsigned char* dest)
{
    if (values == nullptr || dest == nullptr || count <= 0)
        return 0;
    switch (type)
    {
    case 0:
        std::memcpy(dest, values, sizeof(float) * count);
        return 4 * count;
    case 3:
        if (!g_FloatToHalf.m_Initialized)
            g_FloatToHalf.InitializePrecomputeTables();
        for (int i = 0; i < count; ++i)
        {
            const uint16_t half = g_FloatToHalf.Convert(values[i]);
            std::memcpy(dest + 2 * i, &half, 2);
        }
        return 2 * count;
    case 4:
        for (int i = 0; i < count; ++i)
        {
            const int16_t v = TruncatedIntMetal<int16_t>(values[i], -32768.0, 32767.0);
            std::memcpy(dest + 2 * i, &v, 2);
        }
        return 2 * count;
    case 2:
        for (int i = 0; i < count; ++i)
            dest[i] = values[i] != 0.0f ? 1 : 0;
        return count;
    default:
        for (int i = 0; i < count; ++i)
        {
            const int32_t v = TruncatedIntMetal<int32_t>(values[i], -2147483648.0, 2147483647.0);
            std::memcpy(dest + 4 * i, &v, 4);
        }
        return 4 * count;
    }
}

void ConstantBuffersMetal::NewFrame(int frame)
{
    // The frame number is set first because PrepareNewBuffer stamps the buffer with it.
    m_CurrentFrame = frame;
    PrepareNewBuffer();
    for (int& offset : m_StageOffsets)
        offset = 0;
    m_BlockSize = 0;
}

void ConstantBuffersMetal::PrepareNewBuffer()
{
    m_CurrentIndex = (m_CurrentIndex + 1) % kBufferCount;
    std::shared_ptr<mtlshim::Buffer>& slot = m_Buffers[m_CurrentIndex];
    // A slot is reused only once its frame stamp is no later than the safe frame. A buffer stamped
    // 7 is replaced while the safe frame is 6 and reused when it reaches 7.
    if (!slot || m_BufferFrames[m_CurrentIndex] > m_SafeFrame.load(std::memory_order_acquire))
    {
        // The GPU may still read the old buffer: it keeps its own reference
        // through the encoder binding, and ours is dropped.
        slot = metal::g_Device->newBufferWithLength(kBufferSize);
        char label[32];
        std::snprintf(label, sizeof(label), "ConstBuffer_%i", m_CurrentFrame);
        slot->label = label;
    }
    m_BufferFrames[m_CurrentIndex] = m_CurrentFrame;
    // Only the block's position restarts. Its size and the stage offsets stay, as
    // EndAllocConstants and CopyPreviousBlockForNewDrawCall still need them after the switch.
    m_BlockOffset = 0;
    m_Contents = static_cast<unsigned char*>(slot->contents());
}

void ConstantBuffersMetal::BeginAllocConstants()
{
    // New programs lay out a block of their own past the current one, so
    // that a block a draw may still read, or the copy made for the next
    // draw, is never written over.
    m_BlockOffset += m_BlockSize;
    for (int& offset : m_StageOffsets)
        offset = 0;
    m_BlockSize = 0;
}

void ConstantBuffersMetal::AllocConstantSpace(int stage, int size)
{
    // A block must fit one buffer: constants beyond it would be written
    // past the buffer's end.
    if (stage < 0 || stage >= kStageCount || size < 0 || size > kBufferSize - m_BlockSize)
        return;
    // Offsets are relative to the block, so they stay valid when the block moves. Reserving 256
    // bytes for stage 1 and then 64 for stage 0 gives offsets 0 and 256 and a block of 320.
    m_StageOffsets[stage] = m_BlockSize;
    m_BlockSize += size;
}

void ConstantBuffersMetal::EndAllocConstants()
{
    // Rounds up to a whole number of alignment units; with an alignment of 256, 300 would become
    // 512. Constants are to be written after this call, since it may switch buffers and copies
    // nothing.
    m_BlockSize = (m_BlockSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    if (m_BlockOffset + m_BlockSize > kBufferSize)
        PrepareNewBuffer();
}

// Gives the next draw its own copy of the constants, so it can change some and inherit the rest
// while earlier draws keep theirs. The stages must be bound again afterwards, because the block
// offset has moved.
void ConstantBuffersMetal::CopyPreviousBlockForNewDrawCall()
{
    if (m_BlockSize <= 0)
        return;
    const int next = m_BlockOffset + m_BlockSize;
    if (next + m_BlockSize > kBufferSize)
    {
        // The old buffer and source address are taken first, since PrepareNewBuffer changes the
        // current index and resets the block offset.
        std::shared_ptr<mtlshim::Buffer> old = m_Buffers[m_CurrentIndex];
        const unsigned char* source = static_cast<const unsigned char*>(old->contents()) + m_BlockOffset;
        PrepareNewBuffer();
        // A slot reused in place is the old buffer itself only when the
        // ring has one live buffer, which kBufferCount > 1 rules out.
        std::memmove(m_Contents, source, m_BlockSize);
    }
    else
    {
        std::memcpy(m_Contents + next, m_Contents + m_BlockOffset, m_BlockSize);
        m_BlockOffset = next;
    }
}

void ConstantBuffersMetal::BindBuffer(int stage, mtlshim::RenderCommandEncoder& encoder)
{
    const mtlshim::Buffer* buffer = m_Buffers[m_CurrentIndex].get();
    // Stage 1 is the vertex stage; every other number binds to the fragment stage, with
    // out-of-range ones using the offset of stage 0.
    if (stage == 1)
        encoder.setVertexBuffer(buffer, m_BlockOffset + m_StageOffsets[1], 0);
    else
        encoder.setFragmentBuffer(buffer, m_BlockOffset + m_StageOffsets[stage < 0 || stage >= kStageCount ? 0 : stage],
                                  0);
}

void ConstantBuffersMetal::Clear()
{
    for (auto& buffer : m_Buffers)
        buffer.reset();
    m_BlockOffset = 0;
    for (int& offset : m_StageOffsets)
        offset = 0;
    m_BlockSize = 0;
    m_CurrentIndex = 0;
    m_CurrentFrame = 0;
    m_SafeFrame = -1;
    for (int& frame : m_BufferFrames)
        frame = 0;
    // NewFrame has to run before constants are written again, as there is no buffer behind this
    // pointer until then.
    m_Contents = nullptr;
}

void FogBufferMetal::Create(mtlshim::Device& device)
{
    m_Buffer = device.newBufferWithLength(kBufferSize);
    m_Buffer->label = "FogConstantBuffer";
    m_Offset = 0;
}

void FogBufferMetal::ComputeFogParams(const GfxFogParams& fog, float outParams[4])
{
    float scale = 0.0f;
    float offset = 0.0f;
    const float range = fog.end - fog.start;
    // A nearly empty range leaves scale and offset at 0 and avoids the division. For start 10 and
    // end 50 the scale is -0.025 and the offset 1.25, so distance * scale + offset runs from 1 at
    // 10 to 0 at 50.
    if (fog.mode == kFogLinear && std::fabs(range) > 0.0001f)
    {
        scale = -1.0f / range;
        offset = fog.end / range;
    }
    outParams[0] = fog.density * 1.2011224f;
    outParams[1] = fog.density * 1.442695f;
    outParams[2] = scale;
    outParams[3] = offset;
}

bool FogBufferMetal::Write(const float params[4], const float color[4])
{
    // Unchanged bytes return false and keep the current record, so m_Offset still names the right
    // data.
    if (std::memcmp(params, m_LastParams, sizeof(m_LastParams)) == 0 &&
        std::memcmp(color, m_LastColor, sizeof(m_LastColor)) == 0)
        return false;
    std::memcpy(m_LastParams, params, sizeof(m_LastParams));
    std::memcpy(m_LastColor, color, sizeof(m_LastColor));
    // Changed values go to the next record instead of over the one that earlier draws refer to;
    // past the end, the offset wraps to 0.
    m_Offset += kRecordSize;
    if (m_Offset >= kBufferSize)
        m_Offset = 0;
    if (!m_Buffer)
        return true;
    unsigned char* record = static_cast<unsigned char*>(m_Buffer->contents()) + m_Offset;
    std::memcpy(record, params, 16);
    if (!g_FloatToHalf.m_Initialized)
        g_FloatToHalf.InitializePrecomputeTables();
    // The colour follows the 16 bytes of parameters as four halves, so a record uses 24 bytes.
    for (int i = 0; i < 4; ++i)
    {
        const uint16_t half = g_FloatToHalf.Convert(color[i]);
        std::memcpy(record + 16 + 2 * i, &half, 2);
    }
    return true;
}
