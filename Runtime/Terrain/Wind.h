// Wind: wind zones and the one WindManager that holds the active ones and
// sums their force on a box (for the terrain's trees); the particle
// systems' external forces read the same list. Scene data cannot create a
// zone (the class is not registered): a zone joins the list while it is
// active, by AddToManager, and leaves it by RemoveFromManager or when it is
// destroyed. Wind values are (x, y, z) of the force and the turbulence.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

class WindZone
{
public:
    enum { kDirectional = 0, kSpherical = 1 };

    WindZone() : m_Node(this) {}
    ~WindZone() { RemoveFromManager(); }
    WindZone(const WindZone&) = delete;
    WindZone& operator=(const WindZone&) = delete;

    // The zone's transform: its position and its local axes in the world.
    void SetLocalToWorld(const Matrix4x4f& localToWorld) { m_LocalToWorld = localToWorld; }
    const Matrix4x4f& GetLocalToWorld() const { return m_LocalToWorld; }
    Vector3f GetPosition() const { return m_LocalToWorld.GetPosition(); }

    void AddToManager();
    void RemoveFromManager() { m_Node.RemoveFromList(); }
    bool IsInManager() const { return m_Node.IsInList(); }

    // The zone's wind on bounds at time t (seconds since the level loaded).
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    int mode = kDirectional;
    float radius = 20.0f;
    float mainStrength = 1.0f;
    float turbulence = 1.0f;
    float pulseMagnitude = 0.5f;
    float pulseFrequency = 0.01f;

private:
    friend class WindManager;
    ListNode<WindZone> m_Node;
    Matrix4x4f m_LocalToWorld = Matrix4x4f::identity;
};

class WindManager
{
public:
    typedef List<ListNode<WindZone>> WindZoneList;

    WindManager() = default;
    // Clears the links of every zone still listed, so none points here.
    ~WindManager();

    static WindManager& GetInstance() { return s_WindManager; }
    WindZoneList& GetList() { return m_Zones; }

    // The sum over the zones in list order, at the time since the current
    // level finished loading (0 without a time manager).
    Vector4f ComputeWindForce(const AABB& bounds);
    Vector4f ComputeWindForce(const AABB& bounds, float time);

private:
    static WindManager s_WindManager;
    WindZoneList m_Zones;
};
