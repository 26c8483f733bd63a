// The particle collision plane cache and its cell key.
#include "Runtime/Utilities/SpatialHash.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "External/MurmurHash/MurmurHash2.h"

namespace
{
const uint64_t kCellHashSeed = (uint64_t(0xDEADBEEFu) << 32) | 0x186726FEu;

// The open-addressing map needs one key value that marks an empty slot.
// A computed key equal to it is simply never cached.
const uint64_t kEmptyKey = ~uint64_t(0);

// floor(value) as a signed 32-bit cell; values without a 32-bit cell (NaN,
// infinities, beyond +-2^31) all go to the lowest cell instead of being
// converted with undefined results.
int32_t CellOf(float value)
{
    const double cell = std::floor(double(value));
    if (!(cell >= double(std::numeric_limits<int32_t>::min()) && cell <= double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::min();
    return int32_t(cell);
}

uint32_t DirectionCode(float x, float y, float z)
{
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax >= ay && ax >= az)
        return x > 0.0f ? 0 : 1;
    if (ay >= az)
        return y > 0.0f ? 2 : 3;
    return z > 0.0f ? 4 : 5;
}
}

uint64_t PlaneColliderCacheKey(float positionX, float positionY, float positionZ, float directionX,
                               float directionY, float directionZ, float cellSize)
{
    const int32_t cell[3] = {CellOf(positionX / cellSize), CellOf(positionY / (cellSize * 4.0f)),
                             CellOf(positionZ / cellSize)};
    const uint64_t h = MurmurHash64A(cell, sizeof(cell), kCellHashSeed);
    return h ^ DirectionCode(directionX, directionY, directionZ);
}

PlaneColliderCache_dense_hashmap::PlaneColliderCache_dense_hashmap()
{
    m_Map.set_empty_key(kEmptyKey);
}

bool PlaneColliderCache_dense_hashmap::ReplaceKey(uint64_t key, const PlaneData& data)
{
    if (key == kEmptyKey)
        return false;
    m_Map.resize(m_Map.size() + 1);
    std::pair<Map::iterator, bool> inserted = m_Map.insert(Map::value_type(key, data));
    if (!inserted.second)
        inserted.first->second = data;
    return true;
}

bool PlaneColliderCache_dense_hashmap::FindKey(uint64_t key, PlaneData& data) const
{
    if (key == kEmptyKey)
        return false;
    Map::const_iterator it = m_Map.find(key);
    if (it == m_Map.end())
        return false;
    data = it->second;
    return true;
}
