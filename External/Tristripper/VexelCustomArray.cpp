// The block chain of CustomArray.
#include "External/Tristripper/VexelCustomArray.h"

#include <cstring>

// Appends 4-byte values to the last block, adding a block of at least double size when the value
// does not fit, and joins the used part of the blocks in order on Collapse.
CustomArray::CustomArray(size_t initialSize)
{
    // A capacity of 0 would stay 0 when doubled, and StoreU32 would never leave its loop.
    const size_t capacity = initialSize > 0 ? initialSize : 1;
    m_Blocks.push_back(Block{std::make_unique<uint8_t[]>(capacity), capacity, 0});
}

CustomArray& CustomArray::StoreU32(uint32_t value)
{
    // A value is never split: after a 6-byte start the second value opens a 12-byte block, and 2
    // bytes stay unused.
    if (m_Blocks.back().capacity - m_Blocks.back().used < sizeof(value))
    {
        size_t capacity = m_Blocks.back().capacity * 2;
        while (capacity < sizeof(value))
            capacity *= 2;
        m_Blocks.push_back(Block{std::make_unique<uint8_t[]>(capacity), capacity, 0});
    }
    Block& block = m_Blocks.back();
    std::memcpy(block.data.get() + block.used, &value, sizeof(value));
    block.used += sizeof(value);
    m_Size += sizeof(value);
    return *this;
}

void* CustomArray::Collapse()
{
    m_Collapsed.reset();
    if (m_Size == 0)
        return nullptr;
    m_Collapsed = std::make_unique<uint8_t[]>(m_Size);
    uint8_t* out = m_Collapsed.get();
    for (const Block& block : m_Blocks)
    {
        std::memcpy(out, block.data.get(), block.used);
        out += block.used;
    }
    return m_Collapsed.get();
}
