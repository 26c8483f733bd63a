// Uniform buffers with shadow copies.
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles30/BufferBindingsGLES30.h"

namespace
{
// Packs the name into the low half and the size into the high half: name 5 with size 64 gives
// 0x00400005. Keys are distinct only while both values fit in 16 bits.
uint32_t Key(int nameID, int size)
{
    return (static_cast<uint32_t>(nameID) & 0xFFFFu) | (static_cast<uint32_t>(size) << 16);
}
} // namespace

// The same name with another size gets its own buffer, while a repeated pair is ignored. Keys and
// buffers are appended together because an index into one is used for the other.
void ConstantBuffersGLES::SetCBInfo(int nameID, int size)
{
    const uint32_t key = Key(nameID, size);
    for (uint32_t existing : m_Keys)
        if (existing == key)
            return;
    ConstBuffer buffer;
    buffer.size = size;
    buffer.data = new uint8_t[size]();
    gGL.glGenBuffers(1, &buffer.buffer);
    BindBufferGLES30(GL_UNIFORM_BUFFER, buffer.buffer);
    gGL.glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    RegisterBufferMemory(buffer.buffer, size, this);
    // The shadow starts zeroed but the GL storage has no defined contents yet, so the first update
    // must upload it.
    buffer.dirty = 1;
    m_Buffers.push_back(buffer);
    m_Keys.push_back(key);
}

// Makes no GL call: it records the binding point for UpdateBuffers() and returns the index that
// SetCBConstant() takes, or -1 when the pair is unknown. A negative bindIndex looks up the buffer
// without changing its binding.
int ConstantBuffersGLES::FindAndBindCB(int nameID, int bindIndex, int size)
{
    const uint32_t key = Key(nameID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] != key)
            continue;
        if (bindIndex >= 0)
            m_Buffers[i].bindIndex = static_cast<int16_t>(bindIndex);
        return static_cast<int>(i);
    }
    return -1;
}

void ConstantBuffersGLES::ResetBinds()
{
    for (ConstBuffer& buffer : m_Buffers)
        buffer.bindIndex = -1;
}

// The index must be a valid result of FindAndBindCB(). A write that would cross the buffer's end
// is dropped whole, and unchanged bytes do not cause an upload.
void ConstantBuffersGLES::SetCBConstant(int index, int offset, const void* data, int size)
{
    ConstBuffer& buffer = m_Buffers[index];
    if (offset < 0 || offset + size > buffer.size)
        return;
    if (std::memcmp(buffer.data + offset, data, size) == 0)
        return;
    std::memcpy(buffer.data + offset, data, size);
    buffer.dirty = 1;
}

void ConstantBuffersGLES::UpdateBuffers()
{
    for (ConstBuffer& buffer : m_Buffers)
    {
        // Bindings GL already holds are not made again (a block binding
        // stays on its buffer while the buffer's data are replaced).
        if (buffer.dirty)
        {
            // glBufferData acts on whatever is bound to the target, so this bind has to come
            // first.
            BindBufferIfChangedGLES30(GL_UNIFORM_BUFFER, buffer.buffer);
            gGL.glBufferData(GL_UNIFORM_BUFFER, buffer.size, buffer.data, GL_DYNAMIC_DRAW);
        }
        if (buffer.bindIndex >= 0)
            BindBufferBaseIfChangedGLES30(GL_UNIFORM_BUFFER, GLuint(buffer.bindIndex), buffer.buffer);
        buffer.dirty = 0;
    }
}

// Indices handed out earlier become invalid. Shadow memory and memory accounting are released even
// when the GL delete function is not loaded.
void ConstantBuffersGLES::Clear()
{
    for (ConstBuffer& buffer : m_Buffers)
    {
        delete[] buffer.data;
        UnregisterBufferMemory(buffer.buffer);
        if (gGL.glDeleteBuffers != nullptr)
            DeleteBuffersGLES30(1, &buffer.buffer);
    }
    m_Buffers.clear();
    m_Keys.clear();
}
