// The keyword registry and the keyword set in force.
#include "Runtime/Shaders/ShaderKeywords.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Shaders/CachedShaderKeyword.h"

ShaderKeywordSet g_ShaderKeywords;

namespace
{
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemShaderId>> KeywordName;
typedef std::map<KeywordName, int, std::less<KeywordName>,
                 stl_allocator<std::pair<const KeywordName, int>, kMemShaderId>>
    KeywordMap;

KeywordMap* s_Keywords = nullptr;
// The generation lets a cached index be told from one of an earlier registry: Refresh stores it
// beside the index, and Cleanup moves it on.
std::atomic<uint32_t> s_Generation{1};

// Registered first and in this order: code elsewhere relies on their indices.
const char* const kBuiltinKeywords[] = {
    "SPOT",           "DIRECTIONAL",          "DIRECTIONAL_COOKIE", "POINT",         "POINT_COOKIE",
    "SHADOWS_OFF",    "SHADOWS_DEPTH",        "SHADOWS_SCREEN",     "SHADOWS_CUBE",  "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",      "LIGHTMAP_ON",   "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON",       "SOFTPARTICLES_ON",   "HDR_LIGHT_PREPASS_ON",
};
}  // namespace

namespace keywords
{
void Initialize()
{
    if (s_Keywords == nullptr)
        s_Keywords = VX_NEW(KeywordMap, kMemShader)();
    for (const char* name : kBuiltinKeywords)
        Create(name);
}

int Create(const char* name)
{
    // Initialize calls back into this function for each built-in name. The recursion ends at once
    // because Initialize allocates the map before its first call here.
    if (s_Keywords == nullptr)
        Initialize();
    const KeywordName key(name != nullptr ? name : "");
    KeywordMap::const_iterator found = s_Keywords->find(key);
    if (found != s_Keywords->end())
        return found->second;
    // Names are never removed singly, so the size is the next free index: with 19 built-ins
    // registered, the first new name gets 19. A full registry answers 64, which ShaderKeywordSet
    // ignores in Enable and Disable.
    const int count = static_cast<int>(s_Keywords->size());
    if (count >= kMaxKeywords)
        return count;
    s_Keywords->emplace(key, count);
    return count;
}

void Cleanup()
{
    VX_DELETE(s_Keywords, kMemShader);
    s_Keywords = nullptr;
    s_Generation.fetch_add(1, std::memory_order_acq_rel);
    // The set's bits are indices of the forgotten names: left on, they would
    // switch on whatever the next start numbers alike.
    g_ShaderKeywords.Reset();
}

uint32_t Generation() { return s_Generation.load(std::memory_order_acquire); }

int CachedKeyword::Refresh() const
{
    // The generation is read before the name is looked up. Were a clean-up to come in between, the
    // index would be stored under the old generation and count as stale, not as current. Both
    // halves go into one 64-bit store so that a reader never pairs one with the other's successor:
    // generation 1 and index 5 become 0x100000005.
    const uint32_t generation = Generation();
    const int index = Create(m_Name);
    m_Cached.store((static_cast<uint64_t>(generation) << 32) | static_cast<uint32_t>(index), std::memory_order_release);
    return index;
}

int GetKeywordCount() { return s_Keywords != nullptr ? static_cast<int>(s_Keywords->size()) : 0; }
}  // namespace keywords
