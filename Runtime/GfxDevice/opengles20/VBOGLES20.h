// The OpenGL ES 2 device's vertex and index buffers: mesh buffers
// (GLES2VBO), the streamed buffer for per-frame geometry (DynamicGLES2VBO),
// the rings of GL buffers for streamed data (SharedBuffer) shared with
// immediate mode, and the set-up of the vertex attributes. Small dynamic
// data is drawn from client memory; larger dynamic data rotates among GL
// buffers so that the CPU never writes a buffer the GPU may still read.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Shaders/BufferedVBO.h"

class ChannelAssigns;

// The vertex attributes of a draw: per channel its address (client
// memory) or offset (in a bound GL buffer), stride, component count and
// GL type.
struct VertexInputGLES
{
    const void* addresses[kShaderChannelCount] = {};
    uint32_t strides[kShaderChannelCount] = {};
    int dimensions[kShaderChannelCount] = {};
    GLenum types[kShaderChannelCount] = {};
};

// Points the attributes the channel wiring wants at the channels
// (attributes whose channel is missing stay off), then feeds texture
// coordinate generation; enables are diffed against the cached mask.
void SetupVertexInputGLES20(const ChannelAssigns& channels, uint32_t missingChannels, const VertexInputGLES& input);
void InvalidateVertexInputCacheGLES20();
// Binds and records the binding the draws compare against: every binding
// of the two vertex targets in the OpenGL ES 2 device goes through here,
// and every deletion of a buffer through DeleteBuffersGLES20.
void BindBufferGLES20(GLenum target, GLuint buffer);
void DeleteBuffersGLES20(GLsizei count, const GLuint* buffers);
// The GL type and component count of a channel format; the error "Vertex
// channel has invalid type for GLES" and type 0 for an unknown format.
void GetVertexChannelTypeGLES(int format, int dimension, GLenum halfFloatType, GLenum& type, int& components);

class GLES2VBO : public BufferedVBO
{
public:
    GLES2VBO();
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return m_VertexBuffers[m_CurrentVertexBuffer] == 0 && m_UsesVertexBuffer; }
    bool IsIndexBufferLost() const override { return m_IndexBuffer == 0 && m_UsesIndexBuffer; }
    bool IsUsingSourceVertices() const override { return m_VertexBuffers[0] == 0; }
    bool IsUsingSourceIndices() const override { return m_IndexBuffer == 0; }
    int GetRuntimeMemorySize() const override { return 0; }
    void MarkBuffersLost() override;

    bool UsesVertexBuffer() const { return m_UsesVertexBuffer; }
    bool UsesIndexBuffer() const { return m_UsesIndexBuffer; }
    int GetVertexBufferCount() const;
    GLuint GetCurrentVertexBuffer() const { return m_VertexBuffers[m_CurrentVertexBuffer]; }

private:
    void Cleanup();
    void DeleteVertexBuffers(int from);
    void UploadVertexBuffers(bool reallocate);
    void DrawInternal(const ChannelAssigns& channels, GLuint vertexBuffer, GLuint indexBuffer, const void* indices,
                      uint32_t drawIndexCount, uint32_t countedIndices, GfxPrimitiveType topology,
                      uint32_t vertexCount);

    const uint16_t* m_IndexData = nullptr;
    int m_IndexCount = 0;
    GLuint m_VertexBuffers[3] = {};
    int m_CurrentVertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
    int m_IndexBufferSize = 0;
    const uint16_t* m_ClientIndices = nullptr;
    GLenum m_VertexUsage = GL_STATIC_DRAW;
    GLenum m_IndexUsage = GL_STATIC_DRAW;
    bool m_UsesVertexBuffer = false;
    bool m_UsesIndexBuffer = false;
    bool m_MappedWithMapBuffer = false;
};

// A ring of GL buffers for streamed data (or one buffer whose storage is
// orphaned on every lock); data is written into staging memory and
// uploaded into the next slot on unlock.
class SharedBuffer
{
public:
    SharedBuffer(GLenum target, int size, int count, bool orphan);
    ~SharedBuffer();
    SharedBuffer(const SharedBuffer&) = delete;
    SharedBuffer& operator=(const SharedBuffer&) = delete;

    void Recreate();
    void* Lock(int size);
    // size 0: the locked size.
    void Unlock(int size);
    GLuint GetLastBuffer() const;
    int GetNextStorageSize() const { return m_Sizes[m_Next]; }
    int GetSlotCount() const { return static_cast<int>(m_Buffers.size()); }
    int GetNextSlot() const { return m_Next; }
    int GetLastSlot() const { return m_Last; }
    int GetSlotSize(int slot) const { return m_Sizes[slot]; }

private:
    GLenum m_Target;
    std::vector<GLuint> m_Buffers;
    std::vector<int> m_Sizes;
    bool m_Orphan;
    int m_Next = 0;
    int m_Last = 0;
    uint8_t* m_Staging = nullptr;
    int m_StagingSize = 0;
    int m_LockedSize = 0;
};

class DynamicGLES2VBO : public DynamicVBO
{
public:
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;

    void* GetVertexMemory() const { return m_VertexMemory; }
    // Client memory of at least size bytes for the target (vertices or
    // indices); null for another target.
    void* GetClientMemory(GLenum target, int size);
    SharedBuffer* GetSharedVB(int size);
    SharedBuffer* GetSharedIB(int size);
    bool HasSharedBuffers() const { return m_SmallVertexBuffer != nullptr; }

private:
    void DestroySharedBuffers();

    uintptr_t m_ChannelPositions[kShaderChannelCount] = {};
    RenderMode m_RenderMode = kDrawIndexedTriangles;
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    bool m_Lent = false;
    SharedBuffer* m_SmallVertexBuffer = nullptr;
    SharedBuffer* m_LargeVertexBuffer = nullptr;
    SharedBuffer* m_LockedVertexBuffer = nullptr;
    SharedBuffer* m_SmallIndexBuffer = nullptr;
    SharedBuffer* m_LargeIndexBuffer = nullptr;
    SharedBuffer* m_LockedIndexBuffer = nullptr;
    uint16_t* m_QuadIndices = nullptr;
    GLuint m_QuadIndexBuffer = 0;
    uint8_t* m_VertexMemory = nullptr;
    int m_VertexMemorySize = 0;
    uint8_t* m_IndexMemory = nullptr;
    int m_IndexMemorySize = 0;
};

// Where to write size bytes of streamed data for target: client memory
// (with the client-array capability and useBuffer false) or a locked ring.
void* LockSharedBufferGLES20(GLenum target, int size, bool useBuffer);
// The GL buffer to bind (0 for client memory).
GLuint UnlockSharedBufferGLES20(int size, bool useBuffer);
