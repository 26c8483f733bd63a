// The registry of custom curve bindings (see GenericAnimationBindingCache.h).
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"

namespace VexelEngine
{
namespace Animation
{
namespace
{
// The standard CRC-32 the animation library hashes names with, bit by bit:
// the core does not link that library.
uint32_t NameHash(const char* name)
{
    // The state starts with all bits set and is complemented at the end, the same convention as
    // AppendHashState, so a name hashed here equals one hashed there. The text "123456789" gives
    // 0xCBF43926.
    uint32_t state = 0xFFFFFFFFu;
    for (; *name != '\0'; ++name)
    {
        state ^= static_cast<uint8_t>(*name);
        for (int bit = 0; bit < 8; ++bit)
            state = (state & 1u) != 0 ? 0xEDB88320u ^ (state >> 1) : state >> 1;
    }
    return ~state;
}
}  // namespace

GenericAnimationBindingCache::GenericAnimationBindingCache() : m_IsActiveHash(NameHash("m_IsActive")) {}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    ClearComponentBindings();
    ClearScriptBindings();
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int bindingType, IAnimationBinding* binding)
{
    // Type 0 stands for no custom type and is refused, as is anything past the handler table.
    if (bindingType <= 0 || bindingType >= kCustomTypeCount)
        return;
    // Removing the pair first keeps it from being listed twice when it is registered again.
    UnregisterIAnimationBinding(classID, bindingType);
    m_Entries.push_back({classID, bindingType});
    // Handlers are kept by binding type alone. Two classes registered under one type share the
    // slot, and the later handler answers for both.
    m_Handlers[bindingType] = binding;
}

void GenericAnimationBindingCache::UnregisterIAnimationBinding(int classID, int bindingType)
{
    const auto registered = [&](const Entry& entry) {
        return entry.classID == classID && entry.bindingType == bindingType;
    };
    // An unknown pair leaves the handler alone. A listed pair has passed the range check at
    // registration, so its type can index the table below.
    if (std::find_if(m_Entries.begin(), m_Entries.end(), registered) == m_Entries.end())
        return;
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), registered), m_Entries.end());
    m_Handlers[bindingType] = nullptr;
}

IAnimationBinding* GenericAnimationBindingCache::GetIAnimationBinding(int bindingType) const
{
    return bindingType > 0 && bindingType < kCustomTypeCount ? m_Handlers[bindingType] : nullptr;
}

IAnimationBinding* GenericAnimationBindingCache::FindIAnimationBinding(int classID, int bindingType) const
{
    for (const Entry& entry : m_Entries)
        if (entry.classID == classID && entry.bindingType == bindingType)
            return GetIAnimationBinding(bindingType);
    return nullptr;
}

const CachedComponentBindings* GenericAnimationBindingCache::FindComponentBindings(int classID) const
{
    return classID >= 0 && classID < kClassTableSize ? m_ClassBindings[classID] : nullptr;
}

void GenericAnimationBindingCache::Clear(std::vector<CachedComponentBindings*>& tables)
{
    // Header and fields share one block, so one free per table is enough.
    for (CachedComponentBindings* table : tables)
        VX_FREE(kMemAnimation, table);
    tables.clear();
}

void GenericAnimationBindingCache::ClearComponentBindings()
{
    // The loop takes each slot by reference, so the null written here marks the class as not built
    // and GetComponentBindings makes its table again.
    for (CachedComponentBindings*& table : m_ClassBindings)
        if (table != nullptr)
        {
            VX_FREE(kMemAnimation, table);
            table = nullptr;
        }
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}
} // namespace Animation
} // namespace VexelEngine
