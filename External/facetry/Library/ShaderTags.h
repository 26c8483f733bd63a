// Shader tag ids: tag names and values ("Queue", "Transparent", ...) turned
// into small integers without regard to case, in order of first use.
#pragma once

#include <map>

namespace Facetry
{
// Tag id to tag-value id, as passes and sub-shaders keep their tags.
typedef std::map<int, int> ShaderTagMap;

// The id of the name, registering it when new. Never fails.
int GetShaderTagID(const char* name);
// The text of the id's first registration, or "<unknown tag>".
const char* GetShaderTagName(int id);
// Forgets every tag; ids start again from 0.
void ClearShaderTagIDs();
}  // namespace Facetry
