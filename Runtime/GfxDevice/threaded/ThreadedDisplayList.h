// ThreadedDisplayList: the commands a client recorded, with the values that
// may change between replays noted as patches. A call re-reads every patched
// value and replays the bytes through the worker: on the render thread when
// the client is threaded (the values travel in the stream and are written
// into the bytes there, just before that call's replay), at once otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace Facetry
{
class PropertySheet;
}
class GfxDeviceClient;
class ThreadedStreamBuffer;
struct DisplayListContext;

// The sheet to look values up in: the lookups need one, and with none given
// a value comes from the global sheet, a built-in value or a default.
const Facetry::PropertySheet* PropertiesOrEmpty(const Facetry::PropertySheet* props);

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Bytes and patches that point into them.
    struct PatchableData
    {
        PatchableData();
        // The offset the bytes landed at.
        size_t AppendData(const void* bytes, size_t size);
        // Every patch lies inside the data (a patch past the end would write
        // out of the list); message names the first one that does not.
        bool CheckPatches(std::string* message) const;
        // The resolved values into stream, in the patch order.
        void WriteParameters(ThreadedStreamBuffer& stream) const;
        // The resolved values straight into the data.
        void PatchImmediate();
        // The values WriteParameters wrote, read from stream into the data;
        // false (nothing past the first bad patch written) on a patch outside
        // the data or a stream that ends early.
        bool Patch(ThreadedStreamBuffer& stream, std::string* message);

        dynamic_array<uint8_t> data;
        dynamic_array<GfxPatch> patches[GfxPatchInfo::kPatchTypeCount];
        dynamic_array<GfxTexEnvPatch> texEnvPatches;
    };

    // Takes the references the context holds on the lists it called.
    ThreadedDisplayList(GfxDeviceClient& client, const void* data, size_t size, DisplayListContext& context);

    void Call() override;
    // Worker side, before the replay of a call from the stream.
    bool Patch(ThreadedStreamBuffer& stream, std::string* message) { return m_CommandData.Patch(stream, message); }
    void UpdateClientDevice(GfxDeviceClient& client);

    const uint8_t* GetCommandBytes() const { return m_CommandData.data.data(); }
    uint32_t GetCommandSize() const { return static_cast<uint32_t>(m_CommandData.data.size()); }
    int GetFogParamsOffset() const { return m_FogParamsOffset; }
    const PatchableData& GetClientData() const { return m_ClientData; }
    const PatchableData& GetCommandData() const { return m_CommandData; }

private:
    ~ThreadedDisplayList() override;
    size_t CopyClientData(size_t offset, size_t size);

    GfxDeviceClient& m_Client;
    PatchableData m_CommandData;
    PatchableData m_ClientData;
    bool m_HasSetShaders = false;
    bool m_ShadersActive[kShaderTypeCount] = {};
    int m_FogParamsOffset = -1;
    // Lists called while this one was recorded: its bytes name them, so it
    // keeps them alive.
    std::vector<ThreadedDisplayList*> m_CalledLists;
};
