// Size rounding of the pool heap.
#include "Runtime/Allocator/DynamicHeapAllocator.h"

namespace DynamicHeap
{
const int gHighestBitLut[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};

int HighestBit(size_t value)
{
    int base = 0;
    for (int step = 32; step >= 4; step /= 2)
    {
        if (value >> step)
        {
            value >>= step;
            base += step;
        }
    }
    return gHighestBitLut[value & 15] + (value ? base : 0);
}

size_t RealSizeFor(size_t size, int align)
{
    size_t realSize = AllocationHeader::RawSizeFor(size, align);
    if (realSize > 32)
    {
        const size_t granule = size_t(1) << (HighestBit(realSize) - 5);
        realSize = (realSize + granule - 1) & ~(granule - 1);
    }
    return realSize;
}
}
