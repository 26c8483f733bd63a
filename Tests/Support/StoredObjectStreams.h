// An object's stored form through the engine's own binary writer and
// reader, over memory: what a data file holds for the object, and reading
// such bytes back into an object.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// The object's stored form from the engine's binary writer.
template <class T>
std::vector<uint8_t> WriteStoredObject(T& source)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamedBinaryWrite<false> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection{});
    writer.GetCachedWriter().InitWrite(memory);
    source.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(memory.GetFileLength());
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                  BlockMemoryCacheWriter::kBlockSize);
    blocks.DirectRead(bytes.data(), 0, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// Reads stored bytes into the object with the engine's binary reader; with
// a resource-image group, slot 0 of it is the reader's active image.
template <class T>
void ReadStoredObject(const std::vector<uint8_t>& bytes, T& target, const ResourceImageGroup* images = nullptr)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(memory);
    writer.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    writer.CompleteWriting();
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                  BlockMemoryCacheWriter::kBlockSize);
    StreamedBinaryRead<false> reader;
    reader.GetCachedReader().InitRead(blocks, 0, memory.GetFileLength(), kMemTempAlloc.label);
    if (images != nullptr)
    {
        reader.GetCachedReader().InitResourceImages(*images);
        reader.GetCachedReader().SetActiveResourceImage(0);
    }
    target.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}
