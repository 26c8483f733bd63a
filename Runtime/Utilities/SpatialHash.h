// The cache of collision planes for particle world collision: a hash map
// from (cell of a position, dominant axis of a direction) to the plane found
// there and two instance ids the caller stores with it.
//
// The position and direction types need public float members x, y and z;
// the plane type is four floats (unit normal x, y, z, then distance). They
// are template parameters of the two operations so that the cache does not
// depend on the math and geometry headers.
#pragma once

#include <google/dense_hash_map>

#include <cstdint>
#include <cstring>
#include <type_traits>

// The 64-bit key of a position's cell (cellSize wide, four times as tall)
// and a direction's dominant axis.
uint64_t PlaneColliderCacheKey(float positionX, float positionY, float positionZ, float directionX,
                               float directionY, float directionZ, float cellSize);

class PlaneColliderCache_dense_hashmap
{
public:
    struct PlaneData
    {
        float plane[4];
        int32_t colliderInstanceID;
        int32_t otherInstanceID;
    };

    PlaneColliderCache_dense_hashmap();

    template <class Vector3, class PlaneType>
    bool Replace(const Vector3& position, const Vector3& direction, const PlaneType& plane,
                 int colliderInstanceID, int otherInstanceID, float cellSize)
    {
        PlaneData data;
        CopyPlane(data.plane, plane);
        data.colliderInstanceID = colliderInstanceID;
        data.otherInstanceID = otherInstanceID;
        return ReplaceKey(KeyOf(position, direction, cellSize), data);
    }

    template <class Vector3, class PlaneType>
    bool Find(const Vector3& position, const Vector3& direction, PlaneType& outPlane, int& outColliderInstanceID,
              int& outOtherInstanceID, float cellSize) const
    {
        PlaneData data;
        if (!FindKey(KeyOf(position, direction, cellSize), data))
            return false;
        CopyPlane(outPlane, data.plane);
        outColliderInstanceID = data.colliderInstanceID;
        outOtherInstanceID = data.otherInstanceID;
        return true;
    }

private:
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return size_t(key >> 32); }
    };
    typedef google::dense_hash_map<uint64_t, PlaneData, KeyHash> Map;

    template <class Vector3>
    static uint64_t KeyOf(const Vector3& position, const Vector3& direction, float cellSize)
    {
        return PlaneColliderCacheKey(position.x, position.y, position.z, direction.x, direction.y, direction.z,
                                     cellSize);
    }

    template <class To, class From>
    static void CopyPlane(To& to, const From& from)
    {
        static_assert(sizeof(To) == 4 * sizeof(float) && sizeof(From) == 4 * sizeof(float),
                      "a plane is four floats");
        static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
        memcpy(&to, &from, sizeof(To));
    }

    bool ReplaceKey(uint64_t key, const PlaneData& data);
    bool FindKey(uint64_t key, PlaneData& data) const;

    Map m_Map;
};
