// The client's compute, stereo and display commands, and the in-band
// read-back of the render thread's capability values.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

using gfxstream::Write;
using gfxstream::WriteCommand;
using gfxstream::WritePointer;

namespace
{
// A program handle's object is the address of the client's own cell, not a device object. The cast
// is unchecked, so only handles made by CreateComputeProgram here may come in; a null handle gives
// a null cell, which callers test for.
ClientComputeProgram* ProgramCell(ComputeProgramHandle handle)
{
    return static_cast<ClientComputeProgram*>(handle.object);
}

ClientConstantBuffer* BufferCell(ConstantBufferHandle handle)
{
    return static_cast<ClientConstantBuffer*>(handle.object);
}

// The real handles behind the cells (a null cell gives a null handle).
void RealConstantBuffers(unsigned count, const ConstantBufferHandle* cells, ConstantBufferHandle* real)
{
    for (unsigned i = 0; i < count; ++i)
    {
        const ClientConstantBuffer* cell = BufferCell(cells[i]);
        real[i] = cell != nullptr ? cell->internalHandle : ConstantBufferHandle();
    }
}

// The device takes at most this many entries per call: more are dropped
// with an error rather than written past its arrays.
unsigned Limited(unsigned count, unsigned limit, const char* operation)
{
    if (count <= limit)
        return count;
    ErrorString(std::string("GfxDevice: ") + operation + " takes at most " + std::to_string(limit) + " entries, not " +
                std::to_string(count));
    return limit;
}
} // namespace

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferData(buffer, data, size);
    // Set on every serialized call, before anything is written, so a recording in progress in this
    // context is marked as failed whatever the data size.
    m_CurrentContext->recordFailed = true;
    // A null source is sent as length 0 whatever size says: null with size 256 writes 0. The
    // length in the command must match the bytes that follow, or the reader would take the next
    // command from the wrong position.
    const uint32_t bytes = data != nullptr ? static_cast<uint32_t>(size) : 0u;
    WriteCommand(Stream(), kGfxCmd_SetComputeBufferData);
    Write<int32_t>(Stream(), static_cast<int32_t>(buffer));
    Write<uint32_t>(Stream(), bytes);
    Stream().WriteStreamingData(data, bytes, 4, gfxstream::kStreamChunk);
}

// Blocks until the worker has answered. The worker gets the raw destination address, so that
// memory must stay valid until the wait returns.
void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    // Waited for on the main queue, also while recording: only a replay
    // could answer a wait inside the list.
    if (!UsesWorker())
        return m_RealDevice->GetComputeBufferData(buffer, destination, size);
    WriteCommand(*m_CommandQueue, kGfxCmd_GetComputeBufferData);
    Write<int32_t>(*m_CommandQueue, static_cast<int32_t>(buffer));
    // A null destination asks for 0 bytes, but the command is still sent and waited for, so the
    // call keeps its synchronizing effect.
    Write<uint32_t>(*m_CommandQueue, destination != nullptr ? static_cast<uint32_t>(size) : 0u);
    WritePointer(*m_CommandQueue, destination);
    // Must come before the wait: the worker sees only submitted data, and waiting on an
    // unsubmitted command would never end.
    m_CommandQueue->WriteSubmitData();
    WaitForWorkerSignal();
}

// Only queues the copy and does not wait. The reader takes the items by position, so source,
// destination and offset must keep this order.
void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                             uint32_t destinationOffset)
{
    if (!m_Serialize)
        return m_RealDevice->CopyComputeBufferCount(source, destination, destinationOffset);
    WriteCommand(Stream(), kGfxCmd_CopyComputeBufferCount);
    Write<int32_t>(Stream(), static_cast<int32_t>(source));
    Write<int32_t>(Stream(), static_cast<int32_t>(destination));
    Write<uint32_t>(Stream(), destinationOffset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetTexture(index, texture);
    WriteCommand(Stream(), kGfxCmd_SetRandomWriteTargetTexture);
    Write<int32_t>(Stream(), index);
    Write<int32_t>(Stream(), static_cast<int32_t>(texture));
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
    WriteCommand(Stream(), kGfxCmd_SetRandomWriteTargetBuffer);
    Write<int32_t>(Stream(), index);
    Write<int32_t>(Stream(), static_cast<int32_t>(buffer));
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (!m_Serialize)
        return m_RealDevice->ClearRandomWriteTargets();
    WriteCommand(Stream(), kGfxCmd_ClearRandomWriteTargets);
}

// The cell is returned at once, before the real program exists on the serialized path. That works
// because later commands carry the cell's address and the worker reads internalHandle only when it
// reaches them, after the create.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    auto* cell = new ClientComputeProgram;
    if (!m_Serialize)
    {
        cell->internalHandle = m_RealDevice->CreateComputeProgram(code, size);
        return ComputeProgramHandle(cell);
    }
    m_CurrentContext->recordFailed = true;
    const uint32_t bytes = code != nullptr ? static_cast<uint32_t>(size) : 0u;
    WriteCommand(Stream(), kGfxCmd_CreateComputeProgram);
    WritePointer(Stream(), cell);
    Write<uint32_t>(Stream(), bytes);
    Stream().WriteStreamingData(code, bytes, 4, gfxstream::kStreamChunk);
    return ComputeProgramHandle(cell);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ClientComputeProgram* cell = ProgramCell(program);
    // The caller's handle is cleared on every path, which is why the cell is taken out first. A
    // second call with the same variable then finds a null cell and does nothing.
    program.Reset();
    if (cell == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DestroyComputeProgram(cell->internalHandle);
        delete cell;
        return;
    }
    // The render thread frees the cell once it has destroyed the program.
    WriteCommand(Stream(), kGfxCmd_DestroyComputeProgram);
    WritePointer(Stream(), cell);
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                   ConstantBufferHandle* outHandles)
{
    count = Limited(count, kMaxComputeConstantBuffers, "CreateComputeConstantBuffers");
    for (unsigned i = 0; i < count; ++i)
    {
        auto* cell = new ClientConstantBuffer;
        // The serialized command carries only the cell addresses, not the sizes, so the size has
        // to be in the cell before that command is written.
        cell->size = sizes[i];
        outHandles[i] = ConstantBufferHandle(cell);
    }
    if (!m_Serialize)
    {
        // The device writes its handles into a local array, which is then copied into the cells,
        // because the caller's array already holds the cell handles.
        ConstantBufferHandle real[kMaxComputeConstantBuffers];
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
        for (unsigned i = 0; i < count; ++i)
            BufferCell(outHandles[i])->internalHandle = real[i];
        return;
    }
    WriteCommand(Stream(), kGfxCmd_CreateComputeConstantBuffers);
    Write<uint32_t>(Stream(), count);
    for (unsigned i = 0; i < count; ++i)
        WritePointer(Stream(), outHandles[i].object);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles)
{
    count = Limited(count, kMaxComputeConstantBuffers, "DestroyComputeConstantBuffers");
    if (!m_Serialize)
    {
        ConstantBufferHandle real[kMaxComputeConstantBuffers];
        // The real handles are copied out before the cells are deleted, since the device call
        // below still needs them. Null entries pass through as null handles, and deleting a null
        // cell has no effect.
        RealConstantBuffers(count, handles, real);
        for (unsigned i = 0; i < count; ++i)
            delete BufferCell(handles[i]);
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    else
    {
        // The render thread frees the cells.
        WriteCommand(Stream(), kGfxCmd_DestroyComputeConstantBuffers);
        Write<uint32_t>(Stream(), count);
        for (unsigned i = 0; i < count; ++i)
            WritePointer(Stream(), handles[i].object);
    }
    // Comes last because both branches still read the cell addresses from these handles. On the
    // serialized path the cells may already be gone by now, so only the handles are touched, not
    // what they point to.
    for (unsigned i = 0; i < count; ++i)
        handles[i].Reset();
}

// Count and stride travel as 32-bit words, so each must fit in one. The buffer is named by the
// caller's ID, so unlike programs and constant buffers it needs no client cell.
void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->CreateComputeBuffer(buffer, count, stride, flags);
    WriteCommand(Stream(), kGfxCmd_CreateComputeBuffer);
    Write<int32_t>(Stream(), static_cast<int32_t>(buffer));
    Write<uint32_t>(Stream(), static_cast<uint32_t>(count));
    Write<uint32_t>(Stream(), static_cast<uint32_t>(stride));
    Write<uint32_t>(Stream(), flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    // ID 0 means no buffer here and returns before either path, so neither the device nor the
    // stream sees it.
    if (buffer == 0)
        return;
    if (!m_Serialize)
        return m_RealDevice->DestroyComputeBuffer(buffer);
    WriteCommand(Stream(), kGfxCmd_DestroyComputeBuffer);
    Write<int32_t>(Stream(), static_cast<int32_t>(buffer));
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles, uint32_t dirtyMask,
                                                   size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                                   const uint32_t* offsets, const int* bindPoints)
{
    // An empty update is dropped whole, including any data passed with it.
    if (count == 0)
        return;
    count = Limited(count, kMaxComputeConstantBuffers, "UpdateComputeConstantBuffers");
    if (!m_Serialize)
    {
        ConstantBufferHandle real[kMaxComputeConstantBuffers];
        RealConstantBuffers(count, handles, real);
        return m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, dataSize, data, sizes, offsets,
                                                          bindPoints);
    }
    const uint32_t bytes = data != nullptr ? static_cast<uint32_t>(dataSize) : 0u;
    WriteCommand(Stream(), kGfxCmd_UpdateComputeConstantBuffers);
    Write<uint32_t>(Stream(), count);
    Write<uint32_t>(Stream(), dirtyMask);
    // Each buffer's pointer, size, offset and bind point are written together, not as four
    // separate arrays, and the reader must take them in the same interleaved order. The shared
    // data block follows once, after all the entries, preceded by its length.
    for (unsigned i = 0; i < count; ++i)
    {
        WritePointer(Stream(), handles[i].object);
        Write<uint32_t>(Stream(), sizes[i]);
        Write<uint32_t>(Stream(), offsets[i]);
        Write<int32_t>(Stream(), bindPoints[i]);
    }
    Write<uint32_t>(Stream(), bytes);
    Stream().WriteStreamingData(data, bytes, 4, gfxstream::kStreamChunk);
}

void GfxDeviceClient::UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureUnits,
                                             unsigned samplerCount, const unsigned* samplers,
                                             unsigned inputBufferCount, const ComputeBufferID* inputBuffers,
                                             const int* inputBufferUnits, unsigned outputCount,
                                             const ComputeBufferID* outputBuffers, const TextureID* outputTextures,
                                             const uint32_t* outputUnits)
{
    // Each list is capped on its own, so one that is too long loses its tail without shortening
    // the others.
    textureCount = Limited(textureCount, kMaxComputeResources, "UpdateComputeResources");
    samplerCount = Limited(samplerCount, kMaxComputeResources, "UpdateComputeResources");
    inputBufferCount = Limited(inputBufferCount, kMaxComputeResources, "UpdateComputeResources");
    outputCount = Limited(outputCount, kMaxComputeResources, "UpdateComputeResources");
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(textureCount, textures, textureUnits, samplerCount, samplers,
                                                    inputBufferCount, inputBuffers, inputBufferUnits, outputCount,
                                                    outputBuffers, outputTextures, outputUnits);
    // Each list is written as its count followed by its entries, so an empty list still costs one
    // word. Two textures, one sampler, no input buffers and one output take 1 + 5 + 2 + 1 + 4 = 13
    // words, or 52 bytes, with the command identifier counted first.
    ThreadedStreamBuffer& stream = Stream();
    WriteCommand(stream, kGfxCmd_UpdateComputeResources);
    Write<uint32_t>(stream, textureCount);
    for (unsigned i = 0; i < textureCount; ++i)
    {
        Write<int32_t>(stream, static_cast<int32_t>(textures[i]));
        Write<int32_t>(stream, textureUnits[i]);
    }
    Write<uint32_t>(stream, samplerCount);
    for (unsigned i = 0; i < samplerCount; ++i)
        Write<uint32_t>(stream, samplers[i]);
    Write<uint32_t>(stream, inputBufferCount);
    for (unsigned i = 0; i < inputBufferCount; ++i)
    {
        Write<int32_t>(stream, static_cast<int32_t>(inputBuffers[i]));
        Write<int32_t>(stream, inputBufferUnits[i]);
    }
    Write<uint32_t>(stream, outputCount);
    for (unsigned i = 0; i < outputCount; ++i)
    {
        Write<int32_t>(stream, static_cast<int32_t>(outputBuffers[i]));
        Write<int32_t>(stream, static_cast<int32_t>(outputTextures[i]));
        Write<uint32_t>(stream, outputUnits[i]);
    }
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, unsigned groupsX, unsigned groupsY,
                                             unsigned groupsZ)
{
    // The null test needs only the cell. Whether the real program exists yet cannot be told from
    // here when serializing, so the cell's address is sent and resolved on replay.
    ClientComputeProgram* cell = ProgramCell(program);
    if (cell == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgram(cell->internalHandle, groupsX, groupsY, groupsZ);
    WriteCommand(Stream(), kGfxCmd_DispatchComputeProgram);
    WritePointer(Stream(), cell);
    Write<uint32_t>(Stream(), groupsX);
    Write<uint32_t>(Stream(), groupsY);
    Write<uint32_t>(Stream(), groupsZ);
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
    WriteCommand(Stream(), kGfxCmd_DrawNullGeometry);
    Write<int32_t>(Stream(), topology);
    Write<int32_t>(Stream(), vertexCount);
    Write<int32_t>(Stream(), instanceCount);
}

// The draw arguments stay in the buffer; the client sends only its ID and the offset, and never
// sees the vertex or instance counts.
void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                               uint32_t argsOffset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometryIndirect(topology, argsBuffer, argsOffset);
    WriteCommand(Stream(), kGfxCmd_DrawNullGeometryIndirect);
    Write<int32_t>(Stream(), topology);
    Write<int32_t>(Stream(), static_cast<int32_t>(argsBuffer));
    Write<uint32_t>(Stream(), argsOffset);
}

// --- stereo and display targets ---

void GfxDeviceClient::SetStereoTarget(StereoscopicEye eye)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoTarget(eye);
    WriteCommand(Stream(), kGfxCmd_SetStereoTarget);
    Write<int32_t>(Stream(), eye);
}

int GfxDeviceClient::SetDisplayTarget(uint32_t displayIndex)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetDisplayTarget(displayIndex);
        // Both paths return 1 regardless of what the device does, so the result says nothing about
        // whether the display was switched.
        return 1;
    }
    WriteCommand(Stream(), kGfxCmd_SetDisplayTarget);
    Write<uint32_t>(Stream(), displayIndex);
    // Submitted straight away so the worker can act on the switch without waiting for a later
    // command to flush the stream. The call itself does not wait for it.
    Stream().WriteSubmitData();
    return 1;
}

// --- the capability read-back ---

bool GfxDeviceClient::QueryGraphicsCaps()
{
    // Without a worker there is nobody to ask, so the capability values are left untouched.
    if (!UsesWorker())
        return false;
    // The reply is shorter than one chunk, so one pass brings it whole.
    constexpr int32_t kChunk = 16384;
    ThreadedStreamBuffer& queue = *m_CommandQueue;
    WriteCommand(queue, kGfxCmd_QueryGraphicsCaps);
    Write<int32_t>(queue, kChunk);
    // The buffer is a member and keeps its old contents; leftover bytes would shift this reply and
    // spoil the size check at the end.
    m_ReadbackBuffer.clear();
    // Primed with a full chunk so that the loop runs at least once. A full chunk means more may
    // follow: a reply of 300 ends after one pass, while exactly 16384 would ask for another area.
    int32_t count = kChunk;
    while (count >= kChunk)
    {
        // Reserves the reply area inside the queue itself: one word for the byte count, then up to
        // 16384 bytes of data, 16388 in all. The worker writes its answer there in place.
        auto* area = static_cast<uint8_t*>(queue.GetWriteDataPointer(4 + kChunk, 4));
        if (area == nullptr)
            return false;
        auto* word = reinterpret_cast<std::atomic<int32_t>*>(area);
        // The marker for "no answer yet" must be stored before the submit, or it could overwrite a
        // count the worker had already written. Relaxed order is enough because the worker looks
        // at the area only after the submit.
        word->store(-1, std::memory_order_relaxed);
        queue.WriteSubmitData();
        // The acquire load makes the reply bytes visible together with the count, so they may be
        // read once the value is no longer -1.
        while ((count = word->load(std::memory_order_acquire)) == -1)
        {
            // A stopped worker will never answer, so this check is the only way out of the wait in
            // that case.
            if (m_Worker->IsStopped())
                return false;
            Thread::Sleep(0.0001);
        }
        // The range check keeps the copy inside the reserved area. A count of 0 or a negative one
        // adds nothing and also ends the loop.
        if (count >= 1 && count <= kChunk)
            m_ReadbackBuffer.insert(m_ReadbackBuffer.end(), area + 4, area + 4 + count);
    }
    uint32_t size = 0;
    uint8_t* values = GraphicsCapsValueBlock(gGraphicsCaps, &size);
    // Copies no more than the smaller of the two sizes, straight over the global capability
    // values. For a block of 400 bytes and a reply of 396, it copies 396 and the function returns
    // false; only an exact match counts as success.
    std::memcpy(values, m_ReadbackBuffer.data(), std::min<size_t>(size, m_ReadbackBuffer.size()));
    return m_ReadbackBuffer.size() == size;
}
