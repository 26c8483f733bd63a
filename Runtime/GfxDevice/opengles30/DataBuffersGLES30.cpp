// Pooled GL buffers of the OpenGL ES 3 device.
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct UsageInfo
{
    GLenum target;
    GLenum usage;
};

const UsageInfo kUsages[DataBufferGLES30::kBufferUsageCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},         {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STREAM_COPY}, {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW}, {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

BufferManagerGLES30* g_bufferManager = nullptr;
} // namespace

DataBufferGLES30::DataBufferGLES30(BufferManagerGLES30& manager, int size, BufferUsage usage)
    : m_Manager(manager), m_Size(size), m_Usage(usage)
{
    if (usage < 0 || usage >= kBufferUsageCount)
    {
        printf_console("ERROR: Invalid DataBufferGLES30 binding: %d", usage);
        printf_console("ERROR: Invalid DataBufferGLES30 usage: %d", usage);
        m_Target = GL_COPY_WRITE_BUFFER;
        m_GLUsage = GL_DYNAMIC_DRAW;
    }
    else
    {
        m_Target = kUsages[usage].target;
        m_GLUsage = kUsages[usage].usage;
    }
    gGL.glGenBuffers(1, &m_Buffer);
}

DataBufferGLES30::~DataBufferGLES30()
{
    if (m_Buffer != 0)
    {
        UnregisterBufferMemory(m_Buffer);
        DeleteBuffersGLES30(1, &m_Buffer);
    }
}

void DataBufferGLES30::Disown()
{
    UnregisterBufferMemory(m_Buffer);
    m_Buffer = 0;
}

void DataBufferGLES30::Release()
{
    m_Manager.ReleaseBuffer(this);
}

void DataBufferGLES30::RecreateWithData(int size, const void* data)
{
    BindBufferGLES30(m_Target, m_Buffer);
    gGL.glBufferData(m_Target, size, data, m_GLUsage);
    BindBufferGLES30(m_Target, 0);
    m_Size = size;
    m_RecreateFrame = m_Manager.GetFrame();
    m_HasStorage = true;
    RegisterBufferMemory(m_Buffer, static_cast<size_t>(size), this);
}

void DataBufferGLES30::RecreateStorage(int size)
{
    RecreateWithData(size, nullptr);
}

void DataBufferGLES30::EnsureStorage(int size)
{
    if (!m_HasStorage || m_Size < size)
        RecreateStorage(size);
}

void DataBufferGLES30::Upload(int offset, int size, const void* data)
{
    if (!m_HasStorage)
    {
        if (offset == 0 && size == m_Size)
        {
            RecreateWithData(size, data);
            return;
        }
        RecreateStorage(m_Size);
    }
    BindBufferGLES30(m_Target, m_Buffer);
    if (gGraphicsCaps.gles.respecifyBuffersOnUpload)
    {
        void* mapped = gGL.glMapBufferRange(m_Target, offset, size,
                                            GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT);
        if (mapped != nullptr)
            std::memcpy(mapped, data, static_cast<size_t>(size));
        gGL.glUnmapBuffer(m_Target);
    }
    else
        gGL.glBufferSubData(m_Target, offset, size, data);
    BindBufferGLES30(m_Target, 0);
    m_UpdateFrame = m_Manager.GetFrame();
}

void* DataBufferGLES30::Map(int offset, int size, GLbitfield access)
{
    if (!m_HasStorage)
        RecreateStorage(m_Size);
    BindBufferGLES30(m_Target, m_Buffer);
    void* mapped = gGL.glMapBufferRange(m_Target, offset, size, access);
    BindBufferGLES30(m_Target, 0);
    return mapped;
}

void DataBufferGLES30::FlushMappedRange(int offset, int size)
{
    BindBufferGLES30(m_Target, m_Buffer);
    gGL.glFlushMappedBufferRange(m_Target, offset, size);
    BindBufferGLES30(m_Target, 0);
}

void DataBufferGLES30::Unmap()
{
    BindBufferGLES30(m_Target, m_Buffer);
    gGL.glUnmapBuffer(m_Target);
    BindBufferGLES30(m_Target, 0);
    m_UpdateFrame = m_Manager.GetFrame();
}

void DataBufferGLES30::RecordUpdate()
{
    m_UpdateFrame = m_Manager.GetFrame();
}

void DataBufferGLES30::RecordRender()
{
    m_RenderFrame = m_Manager.GetFrame();
}

BufferManagerGLES30::~BufferManagerGLES30()
{
    for (DataBufferGLES30* buffer : m_Pending)
        delete buffer;
    for (auto& list : m_Free)
        for (auto& entry : list)
            delete entry.second;
}

DataBufferGLES30* BufferManagerGLES30::AcquireBuffer(int size, DataBufferGLES30::BufferUsage usage)
{
    if (usage >= 0 && usage < DataBufferGLES30::kBufferUsageCount)
    {
        std::multimap<int, DataBufferGLES30*>& list = m_Free[usage];
        auto found = list.lower_bound(size);
        if (found != list.end() && found->first < 2 * size)
        {
            DataBufferGLES30* buffer = found->second;
            list.erase(found);
            return buffer;
        }
    }
    return new DataBufferGLES30(*this, size, usage);
}

void BufferManagerGLES30::ReleaseBuffer(DataBufferGLES30* buffer)
{
    if (buffer == nullptr)
        return;
    if (BufferUpdateCausesStallGLES30(buffer))
        m_Pending.push_back(buffer);
    else if (buffer->GetUsage() >= 0 && buffer->GetUsage() < DataBufferGLES30::kBufferUsageCount)
        m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
    else
        delete buffer;
}

void BufferManagerGLES30::AdvanceFrame()
{
    ++m_Frame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES30* buffer = m_Pending[i];
        if (m_Frame - buffer->GetRenderFrame() > 1)
        {
            m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
        }
        else
            ++i;
    }
    if (m_Frame % 10 == 0)
        PruneFreeBuffers();
}

void BufferManagerGLES30::PruneFreeBuffers()
{
    for (auto& list : m_Free)
    {
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES30* buffer = it->second;
            const float idle = static_cast<float>(m_Frame - buffer->GetRenderFrame());
            const float sizePenalty = std::min(static_cast<float>(buffer->GetSize()) * 0.00016666666f, 50.0f);
            if (idle + sizePenalty >= 59.0f)
            {
                delete buffer;
                it = list.erase(it);
            }
            else
                ++it;
        }
    }
}

void BufferManagerGLES30::InvalidateAll()
{
    for (DataBufferGLES30* buffer : m_Pending)
    {
        buffer->Disown();
        delete buffer;
    }
    m_Pending.clear();
    for (auto& list : m_Free)
    {
        for (auto& entry : list)
        {
            entry.second->Disown();
            delete entry.second;
        }
        list.clear();
    }
}

BufferManagerGLES30& GetBufferManagerGLES30()
{
    if (g_bufferManager == nullptr)
        g_bufferManager = new BufferManagerGLES30();
    return *g_bufferManager;
}

void DestroyBufferManagerGLES30()
{
    delete g_bufferManager;
    g_bufferManager = nullptr;
}

bool BufferUpdateCausesStallGLES30(const DataBufferGLES30* buffer)
{
    return GetBufferManagerGLES30().GetFrame() - buffer->GetRenderFrame() < 2;
}
