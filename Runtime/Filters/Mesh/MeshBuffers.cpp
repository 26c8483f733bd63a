// Mesh device buffers: the one shared VBO, the descriptions handed to the
// device, upload after loading and the device fence.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const uint32_t kColorBit = 1u << kShaderChannelColor;
}

VBO* Mesh::GetSharedVBO(uint32_t wanted)
{
    // An empty mask would never count as a missing channel, so a clean mesh without a buffer would
    // not get one built.
    if (wanted == 0)
        wanted = 1u << kShaderChannelVertex;
    // The CPU vertices of such a mesh may be gone, so the existing buffer is returned as it is,
    // even if it lacks a wanted channel.
    if (!m_IsReadable && !m_KeepVertices && m_SharedBuffer != nullptr)
        return m_SharedBuffer;
    if (m_DynamicBuffer && m_SharedBuffer != nullptr && m_SharedBuffer->IsVertexBufferLost())
        m_VertexBufferDirty = true;
    // With buffer channels 0011 and wanted 0110, bit 0100 is missing and the buffer is refilled
    // with the union, 0111.
    if ((wanted & ~m_BufferChannels) != 0 || m_VertexBufferDirty || m_IndexBufferDirty)
        CreateSharedVBO(wanted);
    return m_SharedBuffer;
}

// Brings the shared buffer up to date, uploading only what is dirty or newly wanted. Channels are
// added to those already held, so meshes used by several shaders do not switch back and forth
// between layouts.
void Mesh::CreateSharedVBO(uint32_t wanted)
{
    GfxDevice& device = GetGfxDevice();
    // Indices let go at upload live on in the buffer alone (the sub-meshes
    // still count them): such a mesh keeps its buffer and its indices, and
    // is not taken for one without indices.
    const bool indicesInBufferOnly =
        m_IndexBuffer.empty() && m_SharedBuffer != nullptr &&
        std::any_of(m_SubMeshes.begin(), m_SubMeshes.end(), [](const SubMesh& sub) { return sub.indexCount > 0; });
    if (m_IndexBuffer.empty() && !indicesInBufferOnly)
    {
        if (m_SharedBuffer != nullptr)
            device.DeleteVBO(m_SharedBuffer);
        // GetSharedVBO then returns null, which the batching code takes as nothing to draw.
        m_SharedBuffer = nullptr;
        return;
    }
    if (m_SharedBuffer == nullptr)
        m_SharedBuffer = device.CreateVBO();
    const uint32_t channels = m_BufferChannels | wanted;
    if (m_VertexBufferDirty || channels != m_BufferChannels)
    {
        if (m_DynamicBuffer)
            m_SharedBuffer->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        VertexBufferData data;
        GetVertexBufferData(data, channels);
        m_SharedBuffer->UpdateVertexData(data);
    }
    // When the indices live only in the buffer, an upload would replace them with the empty CPU
    // copy.
    if (m_IndexBufferDirty && !indicesInBufferOnly)
    {
        if (m_DynamicBuffer)
            m_SharedBuffer->SetIndicesDynamic(true);
        IndexBufferData data;
        GetIndexBufferData(data);
        m_SharedBuffer->UpdateIndexData(data);
    }
    m_VertexBufferDirty = false;
    m_IndexBufferDirty = false;
    m_BufferChannels = channels;
}

// Fills a buffer supplied by the caller and leaves the shared buffer and the dirty flags alone.
// Without CPU indices it returns false and the buffer is untouched.
bool Mesh::CopyToVBO(uint32_t wanted, VBO& buffer)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, wanted);
    buffer.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    buffer.UpdateIndexData(indices);
    return true;
}

void Mesh::GetVertexBufferData(VertexBufferData& data, uint32_t wanted)
{
    // Must run first: it may resize the vertex data, which would make a layout or pointer read
    // earlier out of date.
    InitVertexBufferData(wanted);
    std::memcpy(data.channels, m_VertexData.GetChannels(), sizeof(data.channels));
    std::memcpy(data.streams, m_VertexData.GetStreams(), sizeof(data.streams));
    // Shaders that read the second UV set read the first when there is
    // only one.
    if (!data.channels[kShaderChannelTexCoord1].IsValid() && data.channels[kShaderChannelTexCoord0].IsValid())
    {
        // Both channels now describe the same bytes in the same stream. Only the description
        // changes; no vertex data is copied.
        data.channels[kShaderChannelTexCoord1] = data.channels[kShaderChannelTexCoord0];
        data.streams[data.channels[kShaderChannelTexCoord0].stream].channelMask |= 1u << kShaderChannelTexCoord1;
    }
    // The description borrows the mesh's memory, so it must be used before the vertices are
    // resized or released.
    data.buffer = m_VertexData.GetDataPtr();
    data.bufferSize = static_cast<int>(m_VertexData.GetDataSize());
    data.vertexCount = static_cast<int>(m_VertexData.GetVertexCount());
}

void Mesh::GetIndexBufferData(IndexBufferData& data)
{
    data.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
    // The container holds bytes and an index takes two, so 12 bytes give 6 indices.
    data.count = static_cast<int>(m_IndexBuffer.size() / 2);
    data.hasTopologies = 0;
    for (const SubMesh& sub : m_SubMeshes)
        data.hasTopologies |= 1u << sub.topology;
}

void Mesh::InitVertexBufferData(uint32_t wanted)
{
    // Colours are added only when wanted, absent and when CPU vertices exist. The white channel
    // becomes part of the mesh, so later calls return here.
    if (m_VertexData.GetDataPtr() == nullptr || m_VertexData.HasChannel(kShaderChannelColor) ||
        (wanted & kColorBit) == 0)
        return;
    const uint32_t count = GetVertexCount();
    ResizeVertices(count, GetAvailableChannels() | kColorBit);
    const ColorRGBA32 white = {255, 255, 255, 255};
    StrideIterator<ColorRGBA32> color = m_VertexData.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    for (uint32_t v = 0; v < count; ++v, ++color)
        *color = white;
}

void Mesh::UploadMeshData(bool markNonReadable)
{
    if (markNonReadable)
        m_IsReadable = false;
    ClearSkinCaches();
    ResizeVertices(GetVertexCount(), GetAvailableChannels());
    // Skinned meshes stop here, keeping their CPU data and getting no shared buffer from this
    // call.
    if (!m_Skin.empty())
        return;
    if (!IsGfxDevice())
        return;
    if (m_IsReadable)
    {
        CreateSharedVBO(GetAvailableChannels());
        return;
    }
    // Once the vertices are released, white colours can no longer be filled in, so they are
    // uploaded now in case a later shader wants them.
    CreateSharedVBO(GetAvailableChannels() | (m_KeepVertices ? 0u : kColorBit));
    // The CPU copy is dropped only if the buffer exists and does not itself read from that memory.
    if (!m_KeepVertices && m_SharedBuffer != nullptr && !m_SharedBuffer->IsUsingSourceVertices())
    {
        m_VertexData.Deallocate();
        m_SharedBuffer->UnloadSourceVertices();
    }
    // Swapping with an empty temporary frees the storage, which clearing alone need not do.
    // CreateSharedVBO later recognises this state by the sub-meshes' index counts.
    if (!m_KeepIndices && m_SharedBuffer != nullptr && !m_SharedBuffer->IsUsingSourceIndices())
        IndexContainer().swap(m_IndexBuffer);
}

void Mesh::SetChannelsDirty(uint32_t changed, bool indicesChanged)
{
    // Flags add up over several changes; the upload waits until the buffer is next requested.
    m_VertexBufferDirty |= changed != 0;
    m_IndexBufferDirty |= indicesChanged;
    // Collision data and bone bounds are dropped only for a change in channel bit 0 or in the
    // indices.
    if ((changed & 1u) != 0 || indicesChanged)
    {
        m_CollisionData.VertexDataHasChanged();
        m_CachedBonesBounds.clear();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::WaitOnRenderThreadUse()
{
    if (!m_RenderFencePending)
        return;
    // With no device there is nothing to wait for, and the pending mark is still cleared.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->WaitOnCPUFence(m_RenderFence);
    m_RenderFencePending = false;
}
