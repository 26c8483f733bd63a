// The keyword registry and the keyword set in force.
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstring>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"

ShaderKeywordSet g_ShaderKeywords;

namespace
{
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemShaderId>> KeywordName;
typedef std::map<KeywordName, int, std::less<KeywordName>,
                 stl_allocator<std::pair<const KeywordName, int>, kMemShaderId>>
    KeywordMap;

KeywordMap* s_Keywords = nullptr;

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
    if (s_Keywords == nullptr)
        Initialize();
    const KeywordName key(name != nullptr ? name : "");
    KeywordMap::const_iterator found = s_Keywords->find(key);
    if (found != s_Keywords->end())
        return found->second;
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
}

int GetKeywordCount() { return s_Keywords != nullptr ? static_cast<int>(s_Keywords->size()) : 0; }
}  // namespace keywords
