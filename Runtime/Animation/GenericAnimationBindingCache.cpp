// The registry of custom curve bindings (see GenericAnimationBindingCache.h).
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>

namespace VexelEngine
{
namespace Animation
{
void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int bindingType, IAnimationBinding* binding)
{
    UnregisterIAnimationBinding(classID, bindingType);
    m_Entries.push_back({classID, bindingType, binding});
}

void GenericAnimationBindingCache::UnregisterIAnimationBinding(int classID, int bindingType)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [&](const Entry& entry) {
                                       return entry.classID == classID && entry.bindingType == bindingType;
                                   }),
                    m_Entries.end());
}

IAnimationBinding* GenericAnimationBindingCache::FindIAnimationBinding(int classID, int bindingType) const
{
    for (const Entry& entry : m_Entries)
        if (entry.classID == classID && entry.bindingType == bindingType)
            return entry.binding;
    return nullptr;
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}
} // namespace Animation
} // namespace VexelEngine
