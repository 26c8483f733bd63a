// CustomArray: an append-only byte store kept as a chain of blocks, each
// twice the size of the one before, so that growing never copies; Collapse
// copies the blocks once into one array when the store is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CustomArray
{
public:
    explicit CustomArray(size_t initialSize = 4096);

    // Appends the 4 bytes of value (host byte order).
    CustomArray& StoreU32(uint32_t value);

    // The stored bytes in one array that the store owns (an earlier
    // collapsed array is freed first); null when nothing was stored.
    void* Collapse();

    size_t GetSize() const { return m_Size; }

private:
    struct Block
    {
        std::unique_ptr<uint8_t[]> data;
        size_t capacity;
        size_t used;
    };

    std::vector<Block> m_Blocks;
    size_t m_Size = 0;
    std::unique_ptr<uint8_t[]> m_Collapsed;
};
