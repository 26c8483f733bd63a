// OpenGL ES 2 vertex buffers, streamed geometry and attribute set-up.
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles/KnownBindingsGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bit n stands for attribute location n. SetupVertexInputGLES20 replaces the whole mask as its
// last step, and while s_EnabledAttribMaskValid is false the value must not be used to skip a GL
// call.
uint32_t s_EnabledAttribMask = 0;
bool s_EnabledAttribMaskValid = false;
// Remembers the buffer between LockSharedBufferGLES20 and UnlockSharedBufferGLES20. There is room
// for one, so each lock has to be unlocked before the next one is taken.
SharedBuffer* s_LockedSharedBuffer = nullptr;

// Position, colour and normal take locations 0 to 2 and the eight texture coordinates 3 to 10, so
// texture unit u reads location 3 + u. The generated coordinates in SetupVertexInputGLES20 rely on
// that order.
const int kAttributeCount = 11;
// The vertex input target of each attribute location.
const VertexComponent kAttributeTargets[kAttributeCount] = {
    kVertexCompVertex,    kVertexCompColor,     kVertexCompNormal,    kVertexCompTexCoord0,
    kVertexCompTexCoord1, kVertexCompTexCoord2, kVertexCompTexCoord3, kVertexCompTexCoord4,
    kVertexCompTexCoord5, kVertexCompTexCoord6, kVertexCompTexCoord7,
};

GfxDeviceGLES20& VBODevice()
{
    // The cast is unchecked: this code may run only while the real device is the OpenGL ES 2 one.
    return static_cast<GfxDeviceGLES20&>(GetRealGfxDevice());
}

const GraphicsCapsGLES& Caps()
{
    return gGraphicsCaps.gles;
}

// Integer division does the rounding: 2400 with a multiple of 1024 gives 3423 / 1024 = 3, hence
// 3072, while 2048 stays 2048. The multiple must not be zero, and the sum must fit in 32 bits.
uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Tells whether a mesh may be drawn straight from CPU memory. The callers add their own limits:
// the data must be dynamic and small, at most 1024 bytes of vertices or 512 indices.
bool ClientArraysAllowed()
{
    return GetGfxThreadingMode() != kGfxThreadingModeThreaded && Caps().dynamicGeometryFromClientMemory &&
           !Caps().forceBuffersForMeshes;
}

// What the device last set of GL's vertex input, where it knows it: the
// buffer of each of the two vertex targets and each attribute's pointer
// (with the array buffer it was set against). A draw skips what already
// holds; anything that may have changed GL behind the device's back
// (InvalidateVertexInputCacheGLES20, a deleted buffer) forgets it all.
using gles::AttributePointer;
using gles::KnownBinding;
KnownBinding s_ArrayBinding, s_ElementBinding;

AttributePointer s_Pointers[kAttributeCount];
// Bit n says that s_Pointers[n] is what GL holds. Clearing the bits is enough to forget the
// pointers; the entries themselves may stay stale.
uint32_t s_KnownPointers = 0;

// Targets other than the two vertex ones give null, which makes the callers pass the bind on to GL
// without remembering it.
KnownBinding* BindingOfGLES20(GLenum target)
{
    return target == GL_ARRAY_BUFFER ? &s_ArrayBinding : target == GL_ELEMENT_ARRAY_BUFFER ? &s_ElementBinding : nullptr;
}

// A draw's binding: skipped when GL is known to hold it already.
void BindBufferIfChanged(GLenum target, GLuint buffer)
{
    const KnownBinding* binding = BindingOfGLES20(target);
    // The name alone is not enough: after an invalidation the stored name can still equal the
    // wanted one although GL holds something else.
    if (binding != nullptr && binding->known && binding->buffer == buffer)
        return;
    BindBufferGLES20(target, buffer);
}

// Points one attribute at its data and adds its bit to mask. The array buffer must already be
// bound through BindBufferGLES20, because glVertexAttribPointer captures the current binding:
// address is a byte offset while a buffer is bound and a client pointer while none is.
void SetAttribute(uint32_t& mask, int attribute, int dimension, GLenum type, bool normalized, GLsizei stride,
                  const void* address)
{
    const uint32_t bit = 1u << attribute;
    if (!s_EnabledAttribMaskValid || !(s_EnabledAttribMask & bit))
        gGL.glEnableVertexAttribArray(attribute);
    const AttributePointer pointer = {s_ArrayBinding.buffer, dimension, type, normalized ? GLboolean(GL_TRUE) : GLboolean(GL_FALSE),
                                      stride, address};
    // All parts have to match before the call is skipped, the buffer name included: offset 12 in
    // one buffer is not offset 12 in another.
    if (!s_ArrayBinding.known || !(s_KnownPointers & bit) || !(s_Pointers[attribute] == pointer))
    {
        gGL.glVertexAttribPointer(attribute, dimension, type, pointer.normalized, stride, address);
        s_Pointers[attribute] = pointer;
        // With the array binding unknown, the buffer name stored in the pointer may be wrong. The
        // entry is then left unknown, so the next draw sets the pointer again.
        if (s_ArrayBinding.known)
            s_KnownPointers |= bit;
        else
            s_KnownPointers &= ~bit;
    }
    mask |= bit;
}

// Mapped ranges of the buffer-range extension are unmapped with the
// map-buffer extension's function, else the core one.
void UnmapArrayBuffer()
{
    if (gGL.glUnmapBufferOES != nullptr)
        gGL.glUnmapBufferOES(GL_ARRAY_BUFFER);
    else if (gGL.glUnmapBuffer != nullptr)
        gGL.glUnmapBuffer(GL_ARRAY_BUFFER);
}
} // namespace

// Translates a channel's format into the GL type and component count. The half-float type is
// passed in because its GL value depends on the device's caps.
void GetVertexChannelTypeGLES(int format, int dimension, GLenum halfFloatType, GLenum& type, int& components)
{
    components = dimension;
    switch (format)
    {
    case kChannelFormatFloat: type = GL_FLOAT; break;
    case kChannelFormatFloat16: type = halfFloatType; break;
    // A colour is four unsigned bytes to GL, whatever dimension the channel states.
    case kChannelFormatColor:
        type = GL_UNSIGNED_BYTE;
        components = 4;
        break;
    case kChannelFormatByte: type = GL_BYTE; break;
    default:
        type = 0;
        // An absent channel has dimension 0 and may carry any format, so only a channel that
        // really holds data is reported.
        if (dimension != 0)
            ErrorString("Vertex channel has invalid type for GLES");
        break;
    }
}

// Must be called after GL's vertex input was changed by other means than the functions here. The
// next draw then binds its buffers, sets its pointers and sends an enable or disable for each
// attribute.
void InvalidateVertexInputCacheGLES20()
{
    s_EnabledAttribMaskValid = false;
    s_ArrayBinding.known = false;
    s_ElementBinding.known = false;
    s_KnownPointers = 0;
}

// Binds unconditionally and records the result. Binds of the two vertex targets must go through
// here, or BindBufferIfChanged would skip a bind that is needed.
void BindBufferGLES20(GLenum target, GLuint buffer)
{
    gGL.glBindBuffer(target, buffer);
    if (KnownBinding* binding = BindingOfGLES20(target))
    {
        binding->buffer = buffer;
        binding->known = true;
    }
}

void DeleteBuffersGLES20(GLsizei count, const GLuint* buffers)
{
    gGL.glDeleteBuffers(count, buffers);
    // A deleted buffer leaves its bindings, and its name may come back for
    // another buffer: nothing set against it is known any more.
    s_ArrayBinding.known = false;
    // The enable mask stays valid, since deleting a buffer does not change which attribute arrays
    // are enabled.
    s_ElementBinding.known = false;
    s_KnownPointers = 0;
}

// Turns per-channel types, strides and addresses into attribute state for the next draw.
// missingChannels names the source channels that the geometry lacks. The caller binds the array
// buffer first, as the addresses are relative to it.
void SetupVertexInputGLES20(const ChannelAssigns& channels, uint32_t missingChannels, const VertexInputGLES& input)
{
    uint32_t wanted = channels.GetTargetMap();
    // A channel the geometry does not have would leave its attribute reading from an invalid
    // address, so its natural target is taken out of the wanted set and its array gets disabled
    // instead.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (missingChannels & (1u << channel))
            wanted &= ~(1u << GetNaturalVertexComponent(static_cast<ShaderChannel>(channel)));
    uint32_t mask = 0;
    for (int attribute = 0; attribute < kAttributeCount; ++attribute)
    {
        const VertexComponent target = kAttributeTargets[attribute];
        const ShaderChannel channel = channels.GetSourceForTarget(target);
        if ((wanted & (1u << target)) && channel >= 0)
        {
            const GLenum type = input.types[channel];
            // Positions keep their raw values and colours are scaled, so that a byte of 255 reads
            // as 1.0. The other attributes are scaled only when stored as signed bytes, where 127
            // reads as 1.0.
            const bool normalized = attribute == 0 ? false : attribute == 1 ? true : type == GL_BYTE;
            SetAttribute(mask, attribute, input.dimensions[channel], type, normalized,
                         static_cast<GLsizei>(input.strides[channel]), input.addresses[channel]);
        }
        else if (!s_EnabledAttribMaskValid || (s_EnabledAttribMask & (1u << attribute)))
            gGL.glDisableVertexAttribArray(attribute);
    }
    // Texture-coordinate generation reads positions or normals in place of
    // the stage's coordinates.
    GfxDevice& device = GetRealGfxDevice();
    // Capped at 8 because the texture coordinates end at location 10, which is 3 + 7.
    const int units = std::min(gGraphicsCaps.maxTexUnits, 8);
    const struct
    {
        bool required;
        ShaderChannel channel;
        uint32_t unitMask;
    } feeds[2] = {
        {device.IsPositionRequiredForTexGen() && (channels.GetSourceMap() & (1u << kShaderChannelVertex)),
         kShaderChannelVertex, g_DeviceStateGLES->positionTexGen},
        {device.IsNormalRequiredForTexGen() && (channels.GetSourceMap() & (1u << kShaderChannelNormal)),
         kShaderChannelNormal, g_DeviceStateGLES->normalTexGen},
    };
    for (const auto& feed : feeds)
    {
        if (!feed.required)
            continue;
        for (int unit = 0; unit < units; ++unit)
            if (feed.unitMask & (1u << unit))
                SetAttribute(mask, 3 + unit, input.dimensions[feed.channel], input.types[feed.channel], false,
                             static_cast<GLsizei>(input.strides[feed.channel]), input.addresses[feed.channel]);
    }
    s_EnabledAttribMask = mask;
    s_EnabledAttribMaskValid = true;
}

GLES2VBO::GLES2VBO() = default;

GLES2VBO::~GLES2VBO()
{
    Cleanup();
}

// The buffers exist as none, one or three, so the second name tells one from three. Code that
// creates or deletes them has to keep to these counts.
int GLES2VBO::GetVertexBufferCount() const
{
    return m_VertexBuffers[0] == 0 ? 0 : m_VertexBuffers[1] == 0 ? 1 : 3;
}

// Deletes the buffers from index from on: 0 removes all of them, 1 keeps the first for a mesh that
// stopped being dynamic. The memory record goes first, while the name is still known.
void GLES2VBO::DeleteVertexBuffers(int from)
{
    for (int i = from; i < 3; ++i)
    {
        if (m_VertexBuffers[i] == 0)
            continue;
        UnregisterBufferMemory(m_VertexBuffers[i]);
        DeleteBuffersGLES20(1, &m_VertexBuffers[i]);
        m_VertexBuffers[i] = 0;
    }
}

void GLES2VBO::Cleanup()
{
    DeleteVertexBuffers(0);
    if (m_IndexBuffer != 0)
    {
        UnregisterBufferMemory(m_IndexBuffer);
        DeleteBuffersGLES20(1, &m_IndexBuffer);
        m_IndexBuffer = 0;
    }
    // The GL entry points may not be loaded when a buffer object is destroyed, so the unbinding
    // depends on the function being there.
    if (gGL.glBindBuffer != nullptr)
    {
        BindBufferGLES20(GL_ARRAY_BUFFER, 0);
        BindBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Writes the CPU copy into every existing buffer, not just the current one. MapVertexStream moves
// on to another buffer and may rewrite a single stream of it, so the other streams must already be
// there.
void GLES2VBO::UploadVertexBuffers(bool reallocate)
{
    const int size = m_VertexData.bufferSize;
    const int count = GetVertexBufferCount();
    for (int i = 0; i < count; ++i)
    {
        BindBufferGLES20(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
        // glBufferSubData cannot enlarge a buffer, so new or grown data needs glBufferData. The
        // cap forces the same path on devices that should get fresh storage with each upload.
        if (reallocate || Caps().respecifyBuffersOnUpload)
            gGL.glBufferData(GL_ARRAY_BUFFER, size, m_VertexData.buffer, m_VertexUsage);
        else
            gGL.glBufferSubData(GL_ARRAY_BUFFER, 0, size, m_VertexData.buffer);
        RegisterBufferMemory(m_VertexBuffers[i], size, this);
        VBODevice().GetFrameStats().AddUploadVBO(size);
    }
}

// Takes over new vertex data and decides how it is stored: three buffers for a mesh with a dynamic
// stream, one for others, or none in use when a small dynamic mesh is drawn from client memory.
void GLES2VBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // Read before BufferAllVertexData replaces the data, as the comparison below needs the former
    // size.
    const int oldSize = m_VertexData.bufferSize;
    BufferAllVertexData(buffer);
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        m_Streams[stream] = buffer.streams[stream];
    bool reallocate = m_VertexData.bufferSize > oldSize;

    const bool dynamic = HasStreamWithMode(kStreamModeDynamic);
    int planned = GetVertexBufferCount();
    if (planned == 0)
    {
        planned = dynamic ? 3 : 1;
        // Buffers generated below have no storage yet, so the upload has to allocate it.
        reallocate = true;
    }
    else if (planned == 1 && dynamic)
    {
        // Going from one buffer to three reallocates all of them, because the two new names have
        // no storage for glBufferSubData to fill.
        planned = 3;
        reallocate = true;
    }
    else if (planned == 3 && !dynamic)
    {
        DeleteVertexBuffers(1);
        planned = 1;
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // For example, 900 bytes of dynamic vertices are drawn from client memory where that is
    // allowed, while 1025 bytes go to buffers. Buffers that already exist are kept, and DrawVBO
    // ignores them while this flag is false.
    m_UsesVertexBuffer = !(dynamic && ClientArraysAllowed() && m_VertexData.bufferSize <= 1024);
    if (m_UsesVertexBuffer)
    {
        for (int i = 0; i < planned; ++i)
            if (m_VertexBuffers[i] == 0)
                gGL.glGenBuffers(1, &m_VertexBuffers[i]);
        UploadVertexBuffers(reallocate);
        // Dynamic and persistent streams keep the CPU copy for later writes. Recreate can rebuild
        // the vertex buffers only while such a copy exists.
        if (!HasStreamWithMode(kStreamModeDynamic) && !HasStreamWithMode(kStreamModeWritePersist))
            UnbufferVertexData();
    }
    BindBufferGLES20(GL_ARRAY_BUFFER, 0);
    // All buffers were just given the same data, so the rotation can start again from the first.
    m_CurrentVertexBuffer = 0;
}

// Takes over new 16-bit indices. Existing storage is replaced as a whole by glBufferData, so a
// changed count needs no special case.
void GLES2VBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Only the pointer is kept. The caller's array must outlive this object or the next update,
    // since quad draws and Recreate read the indices from it again.
    m_IndexData = static_cast<const uint16_t*>(buffer.indices);
    m_IndexCount = buffer.count;
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_UsesIndexBuffer = !(m_IndicesDynamic && ClientArraysAllowed() && buffer.count <= 512);
    if (m_UsesIndexBuffer)
    {
        if (m_IndexBuffer == 0)
            gGL.glGenBuffers(1, &m_IndexBuffer);
        BindBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
        m_IndexBufferSize = buffer.count * 2;
        gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_IndexBufferSize, buffer.indices, m_IndexUsage);
        RegisterBufferMemory(m_IndexBuffer, m_IndexBufferSize, this);
        VBODevice().GetFrameStats().AddUploadIB(m_IndexBufferSize);
        BindBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    else if (m_IndexBuffer != 0)
    {
        UnregisterBufferMemory(m_IndexBuffer);
        DeleteBuffersGLES20(1, &m_IndexBuffer);
        m_IndexBuffer = 0;
        m_IndexBufferSize = 0;
    }
    m_ClientIndices = m_IndexData;
}

// Draws a range of the mesh's own indices, starting firstIndexByte bytes in. firstVertex has no
// effect, as the indices count from the start of the vertex data.
void GLES2VBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount)
{
    const GLuint vertexBuffer = m_UsesVertexBuffer ? m_VertexBuffers[m_CurrentVertexBuffer] : 0;
    // OpenGL ES has no quads, so each four indices become the six of two triangles. The source is
    // the CPU array, because the index buffer cannot be read back.
    if (topology == kPrimitiveQuads)
    {
        const uint32_t quads = indexCount / 4;
        const uint16_t* source =
            reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(m_ClientIndices) + firstIndexByte);
        // Six indices of two bytes make 12 bytes a quad: 16 indices are 4 quads, which become 24
        // indices in 48 bytes.
        const int bytes = static_cast<int>(quads * 12);
        if (Caps().dynamicGeometryFromClientMemory)
        {
            uint16_t* expanded = static_cast<uint16_t*>(VX_MALLOC(kMemDynamicGeometry, bytes > 0 ? bytes : 4));
            FillIndexBufferForQuads(expanded, bytes, source, static_cast<int>(quads));
            // The original indexCount goes along beside the expanded one so that the statistics
            // count quads, in line with the topology passed. The memory can be freed right after,
            // since GL has read client indices by the time the draw call returns.
            DrawInternal(channels, vertexBuffer, 0, expanded, quads * 6, indexCount, topology, vertexCount);
            VX_FREE(kMemDynamicGeometry, expanded);
        }
        else
        {
            uint16_t* expanded = static_cast<uint16_t*>(LockSharedBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, bytes, true));
            if (expanded == nullptr)
                return;
            FillIndexBufferForQuads(expanded, bytes, source, static_cast<int>(quads));
            const GLuint indexBuffer = UnlockSharedBufferGLES20(bytes, true);
            DrawInternal(channels, vertexBuffer, indexBuffer, nullptr, quads * 6, indexCount, topology, vertexCount);
        }
        return;
    }
    // With an index buffer bound, GL takes the pointer argument as a byte offset into it; without
    // one it is a real address.
    const void* indices = m_IndexBuffer != 0
                              ? reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndexByte))
                              : reinterpret_cast<const uint8_t*>(m_ClientIndices) + firstIndexByte;
    DrawInternal(channels, vertexBuffer, m_IndexBuffer, indices, indexCount, indexCount, topology, vertexCount);
    (void)firstVertex;
}

// Draws the mesh's vertices with indices supplied by the caller. Where GL may not read those from
// client memory they are first copied into a shared index buffer; if that cannot be locked,
// nothing is drawn.
void GLES2VBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                 GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t drawVertexCount)
{
    const GLuint vertexBuffer = m_UsesVertexBuffer ? m_VertexBuffers[m_CurrentVertexBuffer] : 0;
    if (!Caps().customIndicesFromClientMemory)
    {
        const int bytes = static_cast<int>(indexCount * 2);
        void* target = LockSharedBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, bytes, true);
        if (target == nullptr)
            return;
        std::memcpy(target, indices, bytes);
        const GLuint indexBuffer = UnlockSharedBufferGLES20(bytes, true);
        DrawInternal(channels, vertexBuffer, indexBuffer, nullptr, indexCount, indexCount, topology, drawVertexCount);
        return;
    }
    DrawInternal(channels, vertexBuffer, 0, indices, indexCount, indexCount, topology, drawVertexCount);
}

// Common end of the indexed draws. A vertexBuffer or indexBuffer of 0 means client memory.
// drawIndexCount is what GL draws, while countedIndices and vertexCount only feed the statistics.
void GLES2VBO::DrawInternal(const ChannelAssigns& channels, GLuint vertexBuffer, GLuint indexBuffer, const void* indices,
                            uint32_t drawIndexCount, uint32_t countedIndices, GfxPrimitiveType topology,
                            uint32_t vertexCount)
{
    uint32_t present = 0;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        present |= m_Streams[stream].channelMask;
    // The channels the shader setup reads but no stream supplies; their attributes get disabled.
    const uint32_t missing = channels.GetSourceMap() & ~present;
    VBOContainsColorGLES20(channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor &&
                           (present & (1u << kShaderChannelColor)) != 0);

    // Both binds come before the attribute set-up, because the pointers are taken relative to the
    // bound array buffer.
    BindBufferIfChanged(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    BindBufferIfChanged(GL_ARRAY_BUFFER, vertexBuffer);
    VertexInputGLES input;
    void* addresses[kShaderChannelCount];
    // Without a buffer the attributes need real addresses of the CPU copy; with one they need
    // offsets from its start.
    if (vertexBuffer == 0)
        GetChannelDataAndStrides(addresses, input.strides);
    else
        GetChannelOffsetsAndStrides(addresses, input.strides);
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        input.addresses[channel] = addresses[channel];
        const ChannelInfo& info = m_VertexData.channels[channel];
        GetVertexChannelTypeGLES(info.format, info.dimension, static_cast<GLenum>(Caps().halfFloatType),
                                 input.types[channel], input.dimensions[channel]);
    }
    SetupVertexInputGLES20(channels, missing, input);
    gles::SetDrawCallTopology(*g_DeviceStateGLES, topology);
    GfxDevice& device = VBODevice();
    device.BeforeDrawCall(false);
    // The clock starts after all state has been set, so the recorded time covers the draw call
    // alone.
    const int64_t start = GetGfxStatsTicks();
    gGL.glDrawElements(kTopologyGLES[topology], static_cast<GLsizei>(drawIndexCount), GL_UNSIGNED_SHORT, indices);
    device.GetFrameStats().AddDrawCall(GetPrimitiveCount(static_cast<int>(countedIndices), topology),
                                       static_cast<int>(vertexCount), GetGfxStatsTicks() - start);
}

// Hands out memory for rewriting one stream. A GL buffer is mapped where the device can do so;
// otherwise the base class supplies the memory and UnmapVertexStream uploads it.
bool GLES2VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    // A dynamic mesh steps through its three buffers, 0, 1, 2 and back to 0, so that the write
    // does not have to wait for a draw still reading the last one. DrawVBO then uses the buffer
    // chosen here.
    m_CurrentVertexBuffer = HasStreamWithMode(kStreamModeDynamic) && GetVertexBufferCount() == 3
                                ? (m_CurrentVertexBuffer + 1) % 3
                                : 0;
    const StreamInfo& info = m_VertexData.streams[stream];
    const int streamBytes = info.stride * m_VertexData.vertexCount;
    // True for a lone stream: 100 vertices of stride 24 at offset 0 fill a buffer of 2400 bytes.
    const bool wholeBuffer = info.offset == 0 && streamBytes == m_VertexData.bufferSize;
    const bool useRange = Caps().hasMapBufferRange;
    // glMapBufferOES maps the entire buffer, so it is used only when the stream is the entire
    // buffer. The range call has no such limit.
    const bool useMapBuffer = wholeBuffer && Caps().hasMapBuffer;
    if (m_UsesVertexBuffer && (useRange || useMapBuffer) && m_VertexBuffers[m_CurrentVertexBuffer] != 0)
    {
        BindBufferGLES20(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentVertexBuffer]);
        void* mapped;
        if (useRange)
            mapped = gGL.glMapBufferRangeEXT(GL_ARRAY_BUFFER, info.offset, streamBytes,
                                             GL_MAP_WRITE_BIT_EXT | (wholeBuffer ? GL_MAP_INVALIDATE_BUFFER_BIT_EXT
                                                                                 : GL_MAP_INVALIDATE_RANGE_BIT_EXT));
        else
        {
            uint8_t* base = static_cast<uint8_t*>(gGL.glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
            mapped = base != nullptr ? base + info.offset : nullptr;
        }
        if (mapped == nullptr)
            return false;
        outData.buffer = static_cast<uint8_t*>(mapped);
        outData.channelMask = info.channelMask;
        outData.stride = info.stride;
        outData.vertexCount = m_VertexData.vertexCount;
        UnbufferVertexData();
        m_IsStreamMapped[stream] = true;
        // Remembered because UnmapVertexStream could not otherwise tell a mapped buffer from a CPU
        // copy that still has to be uploaded.
        m_MappedWithMapBuffer = wholeBuffer && Caps().hasMapBuffer && !useRange;
        return true;
    }
    return BufferedVBO::MapVertexStream(outData, stream);
}

void GLES2VBO::UnmapVertexStream(unsigned stream)
{
    m_IsStreamMapped[stream] = false;
    // Without a buffer in use, draws read the CPU copy directly and there is nothing to unmap or
    // upload.
    if (!m_UsesVertexBuffer || m_VertexBuffers[m_CurrentVertexBuffer] == 0)
        return;
    BindBufferGLES20(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentVertexBuffer]);
    if (Caps().hasMapBufferRange || m_MappedWithMapBuffer)
        UnmapArrayBuffer();
    else if (m_VertexData.buffer != nullptr)
    {
        if (Caps().respecifyBuffersOnUpload)
            gGL.glBufferData(GL_ARRAY_BUFFER, m_VertexData.bufferSize, m_VertexData.buffer, m_VertexUsage);
        else
            gGL.glBufferSubData(GL_ARRAY_BUFFER, 0, m_VertexData.bufferSize, m_VertexData.buffer);
    }
    BindBufferGLES20(GL_ARRAY_BUFFER, 0);
    m_MappedWithMapBuffer = false;
}

// Forgets the names without deleting them. They belong to a context that is gone, and in a new one
// the same numbers may denote other buffers.
void GLES2VBO::MarkBuffersLost()
{
    for (GLuint& buffer : m_VertexBuffers)
        buffer = 0;
    m_IndexBuffer = 0;
    if (!m_UsesVertexBuffer)
    {
        UnbufferVertexData();
        m_UsesVertexBuffer = true;
    }
    m_UsesIndexBuffer = true;
}

// Builds new buffers from what the CPU still holds. Vertex data without a CPU copy is not restored
// here, and neither are indices that had no buffer, because their m_IndexBufferSize is 0.
void GLES2VBO::Recreate()
{
    MarkBuffersLost();
    if (m_VertexData.buffer != nullptr)
    {
        const bool dynamic = HasStreamWithMode(kStreamModeDynamic);
        for (int i = 0; i < (dynamic ? 3 : 1); ++i)
            gGL.glGenBuffers(1, &m_VertexBuffers[i]);
        UploadVertexBuffers(true);
        BindBufferGLES20(GL_ARRAY_BUFFER, 0);
    }
    if (m_IndexBufferSize > 0 && m_IndexData != nullptr)
    {
        IndexBufferData indices;
        indices.indices = const_cast<uint16_t*>(m_IndexData);
        indices.count = m_IndexCount;
        UpdateIndexData(indices);
    }
}

// A ring of count buffers, or a single one whose storage is replaced at each lock when orphan is
// set. Sizes are rounded up to 8 bytes: 13 becomes 16.
SharedBuffer::SharedBuffer(GLenum target, int size, int count, bool orphan)
    : m_Target(target), m_Buffers(count, 0), m_Sizes(count, (size + 7) & ~7), m_Orphan(orphan)
{
    // Only an orphaned buffer that can be mapped does without staging memory. It is cleared so
    // that the first upload in Recreate sends defined bytes.
    if (!(orphan && Caps().hasMapBuffer))
    {
        m_StagingSize = (size + 7) & ~7;
        m_Staging = static_cast<uint8_t*>(VX_MALLOC(kMemDynamicGeometry, m_StagingSize));
        std::memset(m_Staging, 0, m_StagingSize);
    }
    Recreate();
}

SharedBuffer::~SharedBuffer()
{
    for (GLuint buffer : m_Buffers)
    {
        if (buffer == 0)
            continue;
        UnregisterBufferMemory(buffer);
        DeleteBuffersGLES20(1, &buffer);
    }
    VX_FREE(kMemDynamicGeometry, m_Staging);
}

// Generates new names without deleting old ones, so it suits construction and a lost context. Ring
// buffers get their storage at once, which lets Unlock use glBufferSubData; an orphaned one gets
// it at each lock.
void SharedBuffer::Recreate()
{
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        gGL.glGenBuffers(1, &m_Buffers[i]);
        if (m_Orphan)
            continue;
        BindBufferGLES20(m_Target, m_Buffers[i]);
        gGL.glBufferData(m_Target, m_Sizes[i], m_Staging, GL_STREAM_DRAW);
        RegisterBufferMemory(m_Buffers[i], m_Sizes[i], this);
    }
    BindBufferGLES20(m_Target, 0);
    m_Next = m_Last = 0;
}

// Returns memory for size bytes to be filled before Unlock. This is either the mapped buffer,
// which can be null when mapping fails, or the staging memory, whose earlier contents may be lost
// when it grows.
void* SharedBuffer::Lock(int size)
{
    m_LockedSize = size;
    const int needed = (size + 7) & ~7;
    if (m_Staging != nullptr && m_StagingSize < needed)
    {
        VX_FREE(kMemDynamicGeometry, m_Staging);
        m_StagingSize = needed;
        m_Staging = static_cast<uint8_t*>(VX_MALLOC(kMemDynamicGeometry, m_StagingSize));
    }
    if (!m_Orphan)
        return m_Staging;
    BindBufferGLES20(m_Target, m_Buffers[0]);
    if (Caps().hasMapBuffer)
    {
        // Specifying the storage anew with no data detaches the old one, so that mapping need not
        // wait for draws that still use it.
        gGL.glBufferData(m_Target, size, nullptr, GL_STREAM_DRAW);
        return gGL.glMapBufferOES(m_Target, GL_WRITE_ONLY_OES);
    }
    gGL.glBufferData(m_Target, 0, nullptr, GL_STREAM_DRAW);
    if (m_Staging == nullptr || m_StagingSize < needed)
    {
        VX_FREE(kMemDynamicGeometry, m_Staging);
        m_StagingSize = needed;
        m_Staging = static_cast<uint8_t*>(VX_MALLOC(kMemDynamicGeometry, m_StagingSize));
    }
    return m_Staging;
}

// Sends the written bytes to GL. size may be smaller than what was locked, but not larger; 0
// stands for the whole locked size.
void SharedBuffer::Unlock(int size)
{
    if (size == 0)
        size = m_LockedSize;
    if (m_Orphan)
    {
        BindBufferGLES20(m_Target, m_Buffers[0]);
        if (Caps().hasMapBuffer)
            gGL.glUnmapBufferOES(m_Target);
        else
            gGL.glBufferData(m_Target, size, m_Staging, GL_STREAM_DRAW);
        m_Next = m_Last = 0;
    }
    else
    {
        const int slot = m_Next;
        BindBufferGLES20(m_Target, m_Buffers[slot]);
        if (m_Sizes[slot] < size || Caps().respecifyBuffersOnUpload)
        {
            // A slot grows but does not shrink. The staging memory is at least as large as any
            // slot, so uploading the full slot size does not read past its end.
            m_Sizes[slot] = std::max(m_Sizes[slot], size);
            gGL.glBufferData(m_Target, m_Sizes[slot], m_Staging, GL_STREAM_DRAW);
            RegisterBufferMemory(m_Buffers[slot], m_Sizes[slot], this);
        }
        else
            gGL.glBufferSubData(m_Target, 0, size, m_Staging);
        m_Last = slot;
        // The ring moves on after each write, so with 32 buffers a slot is rewritten only after 31
        // others, which gives earlier draws time to finish.
        m_Next = (slot + 1) % static_cast<int>(m_Buffers.size());
    }
    m_LockedSize = 0;
}

// Gives the buffer written by the latest Unlock, which is the one a draw must bind; the next slot
// is already set aside for the following write.
GLuint SharedBuffer::GetLastBuffer() const
{
    return m_Last >= 0 && m_Last < static_cast<int>(m_Buffers.size()) ? m_Buffers[m_Last] : 0;
}

// Chooses the storage for streamed geometry: client memory, orphaned buffers or rings in a small
// and a large size.
DynamicGLES2VBO::DynamicGLES2VBO()
{
    if (Caps().dynamicGeometryFromClientMemory)
    {
        m_VertexMemorySize = 8096;
        m_VertexMemory = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemDynamicGeometry, m_VertexMemorySize, 32));
        m_IndexMemorySize = 4096;
        m_IndexMemory = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemDynamicGeometry, m_IndexMemorySize, 32));
        // Shared buffers are still needed with client memory when custom indices may not come from
        // it, as DrawCustomIndexed then locks a shared index buffer.
        if (Caps().customIndicesFromClientMemory)
            return;
    }
    if (Caps().orphanSharedBuffers)
    {
        m_SmallVertexBuffer = new SharedBuffer(GL_ARRAY_BUFFER, 32768, 1, true);
        m_SmallIndexBuffer = new SharedBuffer(GL_ELEMENT_ARRAY_BUFFER, 8096, 1, true);
        return;
    }
    m_SmallVertexBuffer = new SharedBuffer(GL_ARRAY_BUFFER, 8096, 32, false);
    m_SmallIndexBuffer = new SharedBuffer(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
    m_LargeVertexBuffer = new SharedBuffer(GL_ARRAY_BUFFER, 32768, 32, false);
    m_LargeIndexBuffer = new SharedBuffer(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    VX_FREE(kMemDynamicGeometry, m_VertexMemory);
    VX_FREE(kMemDynamicGeometry, m_IndexMemory);
    DestroySharedBuffers();
    if (m_QuadIndexBuffer != 0)
    {
        UnregisterBufferMemory(m_QuadIndexBuffer);
        DeleteBuffersGLES20(1, &m_QuadIndexBuffer);
    }
    delete[] m_QuadIndices;
}

void DynamicGLES2VBO::DestroySharedBuffers()
{
    for (SharedBuffer** buffer : {&m_SmallVertexBuffer, &m_LargeVertexBuffer, &m_SmallIndexBuffer, &m_LargeIndexBuffer})
    {
        delete *buffer;
        *buffer = nullptr;
    }
}

// The small ring serves requests up to twice its slot size, as Unlock can enlarge a slot. With
// slots of 8096 and 32768 bytes, 16192 bytes stay small and 17408 go to the large ring. Once a
// small slot reaches a quarter of the large one, the large ring takes over.
SharedBuffer* DynamicGLES2VBO::GetSharedVB(int size)
{
    if (m_LargeVertexBuffer == nullptr)
        return m_SmallVertexBuffer;
    const int doubled = 2 * m_SmallVertexBuffer->GetNextStorageSize();
    return doubled < size || doubled >= m_LargeVertexBuffer->GetNextStorageSize() / 2 ? m_LargeVertexBuffer
                                                                                       : m_SmallVertexBuffer;
}

SharedBuffer* DynamicGLES2VBO::GetSharedIB(int size)
{
    if (m_LargeIndexBuffer == nullptr)
        return m_SmallIndexBuffer;
    const int doubled = 2 * m_SmallIndexBuffer->GetNextStorageSize();
    return doubled < size || doubled >= m_LargeIndexBuffer->GetNextStorageSize() / 2 ? m_LargeIndexBuffer
                                                                                     : m_SmallIndexBuffer;
}

// Gives the reusable block for the target, or null for any other target. A block that is too small
// is replaced without copying, so earlier pointers into it become invalid.
void* DynamicGLES2VBO::GetClientMemory(GLenum target, int size)
{
    uint8_t** memory = target == GL_ARRAY_BUFFER ? &m_VertexMemory : target == GL_ELEMENT_ARRAY_BUFFER ? &m_IndexMemory : nullptr;
    int* memorySize = target == GL_ARRAY_BUFFER ? &m_VertexMemorySize : &m_IndexMemorySize;
    if (memory == nullptr)
        return nullptr;
    if (*memory == nullptr || *memorySize < size)
    {
        VX_FREE(kMemDynamicGeometry, *memory);
        *memorySize = size;
        *memory = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemDynamicGeometry, size, 32));
    }
    return *memory;
}

// Lends memory for one batch of interleaved vertices and, for modes that take them, 16-bit
// indices. The caller fills it and then calls ReleaseChunk and DrawChunk in that order. outIndices
// must be given whenever such a mode asks for indices.
bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, void** outIndices)
{
    // Waiting draws go out first, since this call may overwrite the memory they use.
    FlushDeferredDraws();
    m_Lent = true;
    m_RenderMode = mode;
    m_ChannelMask = channelMask;
    m_Stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            m_Stride += VBO::GetDefaultChannelByteSize(channel);
    if (maxVertices == 0)
        maxVertices = 8;
    // A stride of 24 with 100 vertices needs 2400 bytes and gets 3072. Whole kilobytes keep
    // slightly varying batches from causing a new allocation each time.
    const int vertexBytes = static_cast<int>(RoundUp(m_Stride * maxVertices, 1024));
    m_LockedVertexBuffer = m_LockedIndexBuffer = nullptr;
    if (m_VertexMemory != nullptr)
        *outVertices = GetClientMemory(GL_ARRAY_BUFFER, vertexBytes);
    else
    {
        m_LockedVertexBuffer = GetSharedVB(vertexBytes);
        *outVertices = m_LockedVertexBuffer->Lock(vertexBytes);
        if (*outVertices == nullptr)
            return false;
    }
    if (outIndices != nullptr)
        *outIndices = nullptr;
    // Strips are drawn without indices and quads share one fixed index buffer, so neither gets
    // index memory.
    if (maxIndices != 0 && mode != kDrawTriangleStrip && mode != kDrawQuads)
    {
        const int indexBytes = static_cast<int>(RoundUp(maxIndices * 2, 1024));
        if (m_IndexMemory != nullptr)
            *outIndices = GetClientMemory(GL_ELEMENT_ARRAY_BUFFER, indexBytes);
        else
        {
            m_LockedIndexBuffer = GetSharedIB(indexBytes);
            *outIndices = m_LockedIndexBuffer->Lock(indexBytes);
            if (*outIndices == nullptr)
                return false;
        }
    }
    return true;
}

// Ends the loan with the counts really written, which may be below those asked for, and works out
// where each channel starts for DrawChunk.
void DynamicGLES2VBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_Lent = false;
    m_VertexCount = actualVertices;
    m_IndexCount = actualIndices;
    if (m_LockedVertexBuffer != nullptr)
        m_LockedVertexBuffer->Unlock(static_cast<int>(m_Stride * actualVertices));
    if (m_LockedIndexBuffer != nullptr)
        m_LockedIndexBuffer->Unlock(static_cast<int>(actualIndices * 2));
    const bool needsIndices = m_RenderMode != kDrawTriangleStrip && m_RenderMode != kDrawQuads;
    if (actualVertices == 0 || (needsIndices && actualIndices == 0))
    {
        // An empty mask marks the batch as having nothing to draw, and DrawChunk returns on it.
        m_ChannelMask = 0;
        return;
    }
    // Channels lie one after another inside each vertex: sizes of 12, 4 and 8 bytes give offsets
    // 0, 12 and 16 with a stride of 24. Client memory adds its base address, a buffer starts from
    // 0.
    uintptr_t position = m_LockedVertexBuffer == nullptr ? reinterpret_cast<uintptr_t>(m_VertexMemory) : 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!(m_ChannelMask & (1u << channel)))
        {
            m_ChannelPositions[channel] = 0;
            continue;
        }
        m_ChannelPositions[channel] = position;
        position += VBO::GetDefaultChannelByteSize(channel);
    }
}

// Draws the batch last released. The data stays in place, so it can be drawn again with other
// channel assignments until the next GetChunk.
void DynamicGLES2VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_ChannelMask == 0)
        return;
    const GLuint vertexBuffer = m_LockedVertexBuffer != nullptr ? m_LockedVertexBuffer->GetLastBuffer() : 0;
    GLuint indexBuffer = 0;
    const void* indices = nullptr;
    if (m_RenderMode == kDrawQuads)
    {
        if (m_QuadIndexBuffer == 0)
        {
            // Four vertices a quad make 65520 vertices, so the highest index, 65519, still fits in
            // 16 bits. The buffer takes 16380 * 12 = 196560 bytes and is built once, at the first
            // quad draw.
            const int quads = 16380;
            if (m_QuadIndices == nullptr)
            {
                m_QuadIndices = new uint16_t[quads * 6];
                FillQuadArrayIndices(m_QuadIndices, quads);
            }
            gGL.glGenBuffers(1, &m_QuadIndexBuffer);
            BindBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
            gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, quads * 12, m_QuadIndices, GL_STATIC_DRAW);
            RegisterBufferMemory(m_QuadIndexBuffer, quads * 12, this);
        }
        indexBuffer = m_QuadIndexBuffer;
    }
    else if (m_LockedIndexBuffer != nullptr)
        indexBuffer = m_LockedIndexBuffer->GetLastBuffer();
    else
        indices = m_IndexMemory;

    BindBufferIfChanged(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    BindBufferIfChanged(GL_ARRAY_BUFFER, vertexBuffer);
    gles::SetDrawCallTopology(*g_DeviceStateGLES, GetTopology(m_RenderMode));
    VBOContainsColorGLES20((m_ChannelMask & (1u << kShaderChannelColor)) != 0);
    GfxDevice& device = VBODevice();
    device.BeforeDrawCall(false);

    VertexInputGLES input;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        input.addresses[channel] = reinterpret_cast<const void*>(m_ChannelPositions[channel]);
        input.strides[channel] = m_Stride;
        GetVertexChannelTypeGLES(VBO::GetDefaultChannelFormat(channel), VBO::GetDefaultChannelDimension(channel),
                                 static_cast<GLenum>(Caps().halfFloatType), input.types[channel],
                                 input.dimensions[channel]);
    }
    SetupVertexInputGLES20(channels, channels.GetSourceMap() & ~m_ChannelMask, input);

    const int64_t start = GetGfxStatsTicks();
    switch (m_RenderMode)
    {
    case kDrawTriangleStrip: gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(m_VertexCount)); break;
    case kDrawQuads:
        // Each four vertices use six indices, so 8 vertices draw 8 / 2 * 3 = 12. The null pointer
        // is offset 0 in the quad index buffer bound above.
        gGL.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_VertexCount / 2 * 3), GL_UNSIGNED_SHORT, nullptr);
        break;
    default:
        gGL.glDrawElements(kTopologyGLES[GetTopology(m_RenderMode)], static_cast<GLsizei>(m_IndexCount), GL_UNSIGNED_SHORT,
                           indices);
        break;
    }
    device.GetFrameStats().AddDrawCall(DynamicVBO::GetPrimitiveCount(m_RenderMode, m_VertexCount, m_IndexCount),
                                       static_cast<int>(m_VertexCount), GetGfxStatsTicks() - start);
}

// Forgets the quad buffer's name but keeps m_QuadIndices, so the next quad draw uploads the same
// indices again without refilling them.
void DynamicGLES2VBO::Recreate()
{
    m_QuadIndexBuffer = 0;
    for (SharedBuffer* buffer : {m_SmallVertexBuffer, m_LargeVertexBuffer, m_SmallIndexBuffer, m_LargeIndexBuffer})
        if (buffer != nullptr)
            buffer->Recreate();
}

// Lends memory for streamed data outside a chunk. useBuffer insists on a real GL buffer even where
// client memory would do. The result is null when there are no shared buffers or the mapping
// fails.
void* LockSharedBufferGLES20(GLenum target, int size, bool useBuffer)
{
    DynamicGLES2VBO& dynamic = static_cast<DynamicGLES2VBO&>(VBODevice().GetDynamicVBO());
    if (Caps().dynamicGeometryFromClientMemory && !useBuffer)
        return dynamic.GetClientMemory(target, size);
    if (!dynamic.HasSharedBuffers())
        return nullptr;
    if (target == GL_ARRAY_BUFFER)
        s_LockedSharedBuffer = dynamic.GetSharedVB(size);
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        s_LockedSharedBuffer = dynamic.GetSharedIB(size);
    return s_LockedSharedBuffer != nullptr ? s_LockedSharedBuffer->Lock(size) : nullptr;
}

// Uploads what was written and returns the buffer to bind. It must get the same useBuffer as the
// lock; 0 means that the data is in client memory or that nothing was locked.
GLuint UnlockSharedBufferGLES20(int size, bool useBuffer)
{
    if (Caps().dynamicGeometryFromClientMemory && !useBuffer)
        return 0;
    if (s_LockedSharedBuffer == nullptr)
        return 0;
    s_LockedSharedBuffer->Unlock(size);
    const GLuint buffer = s_LockedSharedBuffer->GetLastBuffer();
    s_LockedSharedBuffer = nullptr;
    return buffer;
}
