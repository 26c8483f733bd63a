// keywords::CachedKeyword: a keyword that code keeps for the life of the
// process (a static of a drawing function). A keyword outside the built-ins
// is numbered in the order the names first come, and the engine's clean-up
// forgets them all, so an index kept from an earlier start can name another
// keyword: the cached index is looked up again whenever the registry was
// cleaned up since it was taken.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Shaders/ShaderKeywords.h"

namespace keywords
{
class CachedKeyword
{
public:
    constexpr explicit CachedKeyword(const char* name) : m_Name(name) {}
    CachedKeyword(const CachedKeyword&) = delete;
    CachedKeyword& operator=(const CachedKeyword&) = delete;

    int Get() const
    {
        const uint64_t cached = m_Cached.load(std::memory_order_acquire);
        if (static_cast<uint32_t>(cached >> 32) == Generation())
            return static_cast<int>(static_cast<uint32_t>(cached));
        return Refresh();
    }

private:
    int Refresh() const;

    const char* m_Name;
    // The registry's generation in the high half, the index in the low one;
    // 0 is never a generation.
    mutable std::atomic<uint64_t> m_Cached{0};
};
}  // namespace keywords
