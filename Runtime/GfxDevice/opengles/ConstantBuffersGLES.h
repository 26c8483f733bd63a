// ConstantBuffersGLES: the OpenGL ES 3 uniform buffers of a device, one per
// (block name, size), each with a shadow copy so that only changed
// constants mark it for upload.
#pragma once

#include <cstdint>
#include <vector>

class ConstantBuffersGLES
{
public:
    struct ConstBuffer
    {
        uint8_t* data = nullptr;
        unsigned buffer = 0;
        int size = 0;
        int16_t bindIndex = -1;
        uint8_t dirty = 0;
    };

    ConstantBuffersGLES() = default;
    ~ConstantBuffersGLES() { Clear(); }
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // Makes the buffer of (name, size) when there is none.
    void SetCBInfo(int nameID, int size);
    // The buffer of (name, size), or -1; a bind index of 0 or more is stored.
    int FindAndBindCB(int nameID, int bindIndex, int size);
    void ResetBinds();
    void SetCBConstant(int index, int offset, const void* data, int size);
    // Uploads dirty buffers and binds every bound one.
    void UpdateBuffers();
    void Clear();

    int GetCount() const { return static_cast<int>(m_Buffers.size()); }
    const ConstBuffer& GetBuffer(int index) const { return m_Buffers[index]; }

private:
    std::vector<uint32_t> m_Keys;
    std::vector<ConstBuffer> m_Buffers;
};
