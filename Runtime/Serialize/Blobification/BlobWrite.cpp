// Blocks, offset pointers and pointer-sized stores of the blob writer.
#include "Runtime/Serialize/Blobification/BlobWrite.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Builds the blob by appending zero-filled blocks to m_Output and filling them through a stack of
// open contexts, each with its own cursor. TransferPtrImpl stores the distance to a target block
// that does not exist yet, so nothing may be appended before that target is pushed. Once the
// target is complete, ReduceCopyImpl can, with m_ReduceCopies set, drop it in favour of identical
// earlier bytes.
uint32_t SwapBytes32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Stores size bytes at position; a store past the output (a structure
// whose sizing pass and writing disagree) grows it rather than writing
// past the buffer.
void StoreAt(std::vector<uint8_t>& output, uint32_t position, const void* data, uint32_t size)
{
    // Summed in 64 bits, so that a position near the 32-bit limit cannot wrap and pass the check.
    if (static_cast<uint64_t>(position) + size > output.size())
    {
        AssertString("Blob value written past its block");
        output.resize(static_cast<size_t>(position) + size, 0);
    }
    memcpy(output.data() + position, data, size);
}
}

BlobWrite::BlobWrite(container_type& output, int flags, BuildTargetPlatform target)
    : m_Flags(flags),
      m_Output(output),
      m_Target(target),
      m_Use64BitPointers(IsBuildTarget64BitBlob(target)),
      m_SwapByteOrder((flags & kSwapByteOrder) != 0)
{
}

bool BlobWrite::IsBuildTarget64BitBlob(BuildTargetPlatform target)
{
    return target == 19 || target == 22 || target == 24 || target == 25;
}

void BlobWrite::Push(uint32_t size, void* source, uint32_t alignment)
{
    // With 10 bytes of output and alignment 4 the block starts at 12; the resize below zeroes the
    // padding too.
    const uint32_t offset = AlignBlobOffset(static_cast<uint32_t>(m_Output.size()), alignment);
    m_Context.push(TypeContext{offset, 0, source, size});
    m_Output.resize(static_cast<size_t>(offset) + size, 0);
    m_PendingPush = false;
}

void BlobWrite::AlignCursor(uint32_t alignment)
{
    TypeContext& context = m_Context.top();
    // Alignment counts from the start of the output, not of the block: offset 4, cursor 2 and
    // alignment 8 give position 8, hence cursor 4.
    context.cursor = AlignBlobOffset(context.offset + context.cursor, alignment) - context.offset;
}

void BlobWrite::WriteBytes(const void* data, uint32_t size)
{
    TypeContext& context = m_Context.top();
    StoreAt(m_Output, context.offset + context.cursor, data, size);
    context.cursor += size;
}

void BlobWrite::TransferPtrImpl(bool notNull, ReduceCopyData* reduce, uint32_t targetAlignment)
{
    m_PendingPush = notNull;
    TypeContext& context = m_Context.top();
    const uint32_t outputSize = static_cast<uint32_t>(m_Output.size());
    // Must equal the offset that Push later computes for the target, so both round the same output
    // size by the same alignment. A pointer at 4, with 10 bytes written and target alignment 4,
    // stores 12 - 4 = 8.
    const uint32_t targetStart = AlignBlobOffset(outputSize, targetAlignment);
    const uint32_t location = context.offset + context.cursor;
    WritePtrValueAtLocation(location, notNull ? static_cast<int64_t>(targetStart) - location : 0);
    if (reduce != nullptr)
    {
        if (notNull)
            *reduce = ReduceCopyData{location, targetStart, outputSize};
        else
            *reduce = ReduceCopyData{kBlobNoTarget, kBlobNoTarget, kBlobNoTarget};
    }
    context.cursor += m_Use64BitPointers ? 8 : 4;
    if (HasOffsetPtrWithDebugPtr())
        context.cursor += 4;
}

void BlobWrite::WritePtrValueAtLocation(uint32_t position, int64_t value)
{
    uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(value));
    // The writer only produces forward offsets, whose high word is 0.
    uint32_t high = 0;
    if (m_SwapByteOrder)
    {
        low = SwapBytes32(low);
        high = SwapBytes32(high);
    }
    if (m_Use64BitPointers)
    {
        // The words trade places as well as their bytes, which reverses the 8-byte value as a
        // whole.
        const uint32_t words[2] = {m_SwapByteOrder ? high : low, m_SwapByteOrder ? low : high};
        StoreAt(m_Output, position, words, sizeof(words));
    }
    else
    {
        StoreAt(m_Output, position, &low, sizeof(low));
    }
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& reduce, uint32_t alignment)
{
    if (!m_ReduceCopies || reduce.targetStart == kBlobNoTarget || reduce.targetStart == 0)
        return;
    const uint32_t length = static_cast<uint32_t>(m_Output.size()) - reduce.targetStart;
    for (uint32_t offset = 0; offset < reduce.targetStart; offset += alignment)
    {
        // A candidate may not overlap the target: with the target at 32, length 8 and alignment 4,
        // offset 24 is the last one compared.
        if (offset + length > reduce.targetStart)
            break;
        if (memcmp(m_Output.data() + offset, m_Output.data() + reduce.targetStart, length) == 0)
        {
            WritePtrValueAtLocation(reduce.ptrPosition, static_cast<int64_t>(offset) - reduce.ptrPosition);
            m_Output.resize(reduce.outputSizeBeforeTarget);
            return;
        }
    }
}
