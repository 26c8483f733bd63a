// Facetry::CachedPropertyName: a property name that code keeps for the life
// of the process (a static of a drawing function) and looks up by its id.
// The engine's clean-up frees the name table and the next start numbers the
// names anew, so an id interned once and kept would name nothing after a
// restart: the cached id is looked up again whenever the table was cleaned
// up since it was taken, and is otherwise one atomic load and a compare.
#pragma once

#include <atomic>
#include <cstdint>

#include "External/facetry/Library/FastPropertyName.h"

namespace Facetry
{
// Counts the name table's lives: starts at 1, grows at each clean-up.
uint32_t FastPropertyNameGeneration();

class CachedPropertyName
{
public:
    // Constant-initialised: safe as a namespace-scope value whatever runs first.
    constexpr explicit CachedPropertyName(const char* text) : m_Text(text) {}
    CachedPropertyName(const CachedPropertyName&) = delete;
    CachedPropertyName& operator=(const CachedPropertyName&) = delete;

    FastPropertyName Get() const
    {
        const uint64_t cached = m_Cached.load(std::memory_order_acquire);
        if (static_cast<uint32_t>(cached >> 32) == FastPropertyNameGeneration())
            return FastPropertyName::FromIndex(static_cast<int>(static_cast<uint32_t>(cached)));
        return Refresh();
    }
    operator FastPropertyName() const { return Get(); }
    const char* GetText() const { return m_Text; }

private:
    FastPropertyName Refresh() const;

    const char* m_Text;
    // The generation in the high half, the id in the low half; 0 is never a
    // generation, so nothing is cached before the first use.
    mutable std::atomic<uint64_t> m_Cached{0};
};
} // namespace Facetry
