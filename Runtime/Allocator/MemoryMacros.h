// The allocation entry points of the engine: every engine allocation names a
// memory label and goes through the memory manager.
//
//   VX_MALLOC(label, size)              malloc_internal, 16-aligned
//   VX_MALLOC_ALIGNED(label, size, a)   malloc_internal, aligned to a
//   VX_REALLOC(label, ptr, size)        realloc_internal, 16-aligned
//   VX_FREE(label, ptr)                 free_alloc_internal
//   VX_NEW(Type, label)(args)           labelled new; null when memory is out
//   VX_NEW_ALIGNED(Type, label, a)(args)
//   VX_DELETE(ptr, label)               destroys and frees under the label
#pragma once

#include <cstddef>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    // A failed allocation returns null without the out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

constexpr int kDefaultMemoryAlignment = 16;

void* malloc_internal(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file, int line);
void* realloc_internal(void* ptr, size_t size, int align, MemLabelRef label, int allocateOptions, const char* file,
                       int line);
void free_alloc_internal(void* ptr, MemLabelRef label);

// Labelled new. It does not throw: a failed allocation is reported by the
// memory manager and the new-expression yields null without constructing.
void* operator new(size_t size, MemLabelRef label, bool, int align, const char* file, int line) noexcept;
// Called only when a constructor run by the labelled new throws.
void operator delete(void* ptr, MemLabelRef label, bool, int, const char*, int) noexcept;

template <class T>
void delete_internal(T* ptr, MemLabelRef label)
{
    if (ptr == nullptr)
        return;
    void* memory = ptr;
    if constexpr (std::is_polymorphic_v<T>)
        memory = dynamic_cast<void*>(ptr);
    ptr->~T();
    free_alloc_internal(memory, label);
}

#define VX_MALLOC(label, size) \
    malloc_internal((size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define VX_MALLOC_ALIGNED(label, size, align) \
    malloc_internal((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define VX_REALLOC(label, ptr, size) \
    realloc_internal((ptr), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define VX_FREE(label, ptr) free_alloc_internal((ptr), (label))
#define VX_NEW(type, label) new ((label), true, kDefaultMemoryAlignment, __FILE__, __LINE__) type
#define VX_NEW_ALIGNED(type, label, align) new ((label), true, (align), __FILE__, __LINE__) type
#define VX_DELETE(ptr, label) delete_internal((ptr), (label))
