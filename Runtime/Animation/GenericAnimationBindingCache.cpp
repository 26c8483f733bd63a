// The registry of custom curve bindings (see GenericAnimationBindingCache.h).
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>

namespace VexelEngine
{
namespace Animation
{
void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int bindingType, IAnimationBinding* binding)
{
    if (bindingType <= 0 || bindingType >= kCustomTypeCount)
        return;
    UnregisterIAnimationBinding(classID, bindingType);
    m_Entries.push_back({classID, bindingType});
    m_Handlers[bindingType] = binding;
}

void GenericAnimationBindingCache::UnregisterIAnimationBinding(int classID, int bindingType)
{
    const auto registered = [&](const Entry& entry) {
        return entry.classID == classID && entry.bindingType == bindingType;
    };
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

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}
} // namespace Animation
} // namespace VexelEngine
