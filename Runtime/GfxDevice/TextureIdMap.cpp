// The texture id to native name map over the dense hash map.
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <google/dense_hash_map>

namespace TextureIdMap
{
namespace
{
typedef google::dense_hash_map<TextureID, intptr_t> Map;

Map& GetMap()
{
    // Ids are 32-bit counters that start above 10, so the keys -1 and -2
    // (as unsigned) never collide with a real id.
    static Map* s_Map = [] {
        Map* map = new Map();
        map->set_empty_key(static_cast<TextureID>(-1));
        map->set_deleted_key(static_cast<TextureID>(-2));
        return map;
    }();
    return *s_Map;
}
} // namespace

void Initialize()
{
    GetMap();
}

void Uninitialize() {}

void UpdateTexture(TextureID texture, intptr_t nativeName)
{
    GetMap()[texture] = nativeName;
}

void RemoveTexture(TextureID texture)
{
    GetMap().erase(texture);
}

intptr_t QueryNativeTexture(TextureID texture)
{
    Map& map = GetMap();
    Map::const_iterator found = map.find(texture);
    return found != map.end() ? found->second : 0;
}
} // namespace TextureIdMap
