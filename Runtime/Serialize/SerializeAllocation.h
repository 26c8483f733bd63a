// The one place where the serialization layer takes raw byte storage: cache
// blocks and resource-image bytes, 16-byte aligned so that arrays served
// straight from them are aligned for any element type.
#pragma once

#include <cstddef>
#include <new>

constexpr size_t kSerializeBlockAlignment = 16;

inline void* AllocateSerializeBytes(size_t size)
{
    return ::operator new(size == 0 ? 1 : size, std::align_val_t(kSerializeBlockAlignment));
}

inline void FreeSerializeBytes(void* data)
{
    if (data != nullptr)
        ::operator delete(data, std::align_val_t(kSerializeBlockAlignment));
}
