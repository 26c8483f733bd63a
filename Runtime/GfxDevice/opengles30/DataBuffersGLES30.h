// The pool of GL buffers every OpenGL ES 3 buffer comes from: a buffer
// released while the GPU may still read it (drawn in the last two frames)
// waits before it is handed out again; free buffers are reused by size and
// pruned when idle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

class BufferManagerGLES30;

class DataBufferGLES30
{
public:
    enum BufferUsage
    {
        kBufferUsageStatic = 0,
        kBufferUsageDynamic = 1,
        kBufferUsageStreamOutput = 2,
        kBufferUsageStaticIndex = 3,
        kBufferUsageDynamicIndex = 4,
        kBufferUsageStaticUniform = 5,
        kBufferUsageDynamicUniform = 6,
        kBufferUsageCount = 7
    };

    DataBufferGLES30(BufferManagerGLES30& manager, int size, BufferUsage usage);
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    // Gives the buffer back to its pool.
    void Release();
    void RecreateStorage(int size);
    void RecreateWithData(int size, const void* data);
    void EnsureStorage(int size);
    void Upload(int offset, int size, const void* data);
    void* Map(int offset, int size, GLbitfield access);
    void FlushMappedRange(int offset, int size);
    void Unmap();
    void RecordUpdate();
    void RecordRender();
    // Forgets the GL name without deleting it (the context is gone).
    void Disown();

    GLuint GetBuffer() const { return m_Buffer; }
    int GetSize() const { return m_Size; }
    BufferUsage GetUsage() const { return m_Usage; }
    GLenum GetTarget() const { return m_Target; }
    bool HasStorage() const { return m_HasStorage; }
    uint32_t GetRenderFrame() const { return m_RenderFrame; }
    uint32_t GetUpdateFrame() const { return m_UpdateFrame; }

private:
    BufferManagerGLES30& m_Manager;
    GLuint m_Buffer = 0;
    int m_Size = 0;
    BufferUsage m_Usage;
    GLenum m_Target;
    GLenum m_GLUsage;
    bool m_HasStorage = false;
    uint32_t m_RecreateFrame = 0;
    uint32_t m_UpdateFrame = 0;
    uint32_t m_RenderFrame = 0;
};

class BufferManagerGLES30
{
public:
    BufferManagerGLES30() = default;
    ~BufferManagerGLES30();
    BufferManagerGLES30(const BufferManagerGLES30&) = delete;
    BufferManagerGLES30& operator=(const BufferManagerGLES30&) = delete;

    // The smallest free buffer of the usage that holds size bytes and is
    // below twice that, else a new one (without storage).
    DataBufferGLES30* AcquireBuffer(int size, DataBufferGLES30::BufferUsage usage);
    void ReleaseBuffer(DataBufferGLES30* buffer);
    // One device frame: retires pending buffers; every tenth frame prunes
    // idle free buffers.
    void AdvanceFrame();
    // The context is gone: every pooled buffer forgets its name and goes.
    void InvalidateAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(DataBufferGLES30::BufferUsage usage) const { return m_Free[usage].size(); }

private:
    void PruneFreeBuffers();

    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES30*> m_Pending;
    std::multimap<int, DataBufferGLES30*> m_Free[DataBufferGLES30::kBufferUsageCount];
};

BufferManagerGLES30& GetBufferManagerGLES30();
// Deletes the pool and its buffers (the device goes; its context is still
// current).
void DestroyBufferManagerGLES30();
// True when the buffer was drawn in the last two frames.
bool BufferUpdateCausesStallGLES30(const DataBufferGLES30* buffer);
