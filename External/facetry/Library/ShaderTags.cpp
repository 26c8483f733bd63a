// The process-wide tag registry.
#include "External/facetry/Library/ShaderTags.h"

#include <string>

#include "Runtime/Utilities/Word.h"

namespace Facetry
{
namespace
{
// Gives each distinct tag name a small integer, ignoring case, through one map that GetShaderTagID
// fills and GetShaderTagName searches backwards.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};
typedef std::map<std::string, int, CaseInsensitiveLess> TagIDMap;

// Created on first use, so static initialisers elsewhere may register tags.
TagIDMap& ShaderTagIDs()
{
    static TagIDMap* ids = new TagIDMap();
    return *ids;
}
}  // namespace

int GetShaderTagID(const char* name)
{
    TagIDMap& ids = ShaderTagIDs();
    const std::string key(name != nullptr ? name : "");
    TagIDMap::const_iterator found = ids.find(key);
    if (found != ids.end())
        return found->second;
    // The current count serves as the next id: 0 for the first tag, 1 for the second.
    const int id = static_cast<int>(ids.size());
    ids.emplace(key, id);
    return id;
}

const char* GetShaderTagName(int id)
{
    for (const TagIDMap::value_type& entry : ShaderTagIDs())
    {
        if (entry.second == id)
            return entry.first.c_str();
    }
    return "<unknown tag>";
}

// Numbering restarts at 0 afterwards, so ids handed out earlier must be dropped.
void ClearShaderTagIDs() { ShaderTagIDs().clear(); }
}  // namespace Facetry
