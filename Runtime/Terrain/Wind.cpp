// Wind zones and the wind manager (see Wind.h).
#include "Runtime/Terrain/Wind.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

WindManager WindManager::s_WindManager;

WindManager::~WindManager()
{
    // Unlinking the front node shortens the list, so the loop ends and no iterator is left on a
    // removed node.
    while (!m_Zones.empty())
        m_Zones.front().RemoveFromList();
}

namespace
{
const float kWindPi = 3.1415927f;

Vector3f LocalZAxis(const Matrix4x4f& m)
{
    // Any scale in the matrix is still in this axis, so ComputeWindForce divides by its length.
    return Vector3f(m.m_Data[8], m.m_Data[9], m.m_Data[10]);
}
}  // namespace

void WindZone::AddToManager()
{
    // A second call changes nothing; a zone listed twice would have its force summed twice.
    if (!m_Node.IsInList())
        WindManager::GetInstance().GetList().push_back(m_Node);
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // Zones far apart along x and z pulse out of step.
    const float phase = (0.1f * c.x + time * kWindPi * pulseFrequency) + 0.1f * c.z;
    // The cosines sum to within ±3, so pulse stays within about 1 ± pulseMagnitude: 0.5 to 1.5 by
    // default. Magnitudes well above 1 can reverse the wind.
    const float pulse =
        1.0f + pulseMagnitude * (((std::cos(phase) + std::cos(0.375f * phase)) + std::cos(0.05f * phase)) * 0.333f);
    const Vector3f zone = GetPosition();
    if (mode != kDirectional)
    {
        // Falls from 1 to 0 at the radius: with radius 20, a squared distance of 100 gives 0.75.
        const float a = 1.0f - CalculateSqrDistance(zone, bounds) / (radius * radius);
        // Written negated so that NaN, as from 0/0 with a zero radius, also means no wind.
        if (!(a > 0.0f))
            return Vector4f(0, 0, 0, 0);
        // Aims at three quarters of the box's height: centre 5 and extent 4 give 7.
        const Vector3f target(c.x, c.y + ((c.y + e.y) - (c.y - e.y)) * 0.25f, c.z);
        const Vector3f toTarget = target - zone;
        const float length = Magnitude(toTarget);
        // A zone at the very point it would blow away from gives no
        // direction: no wind rather than an undefined one.
        if (!(length > 0.0f))
            return Vector4f(0, 0, 0, 0);
        const Vector3f u = toTarget / length;
        const float k = pulse * a;
        return Vector4f(u.x * mainStrength * k, u.y * mainStrength * k, u.z * mainStrength * k, turbulence * k);
    }
    Vector3f u = LocalZAxis(m_LocalToWorld);
    const float length = Magnitude(u);
    // A zero axis gives no force, yet the turbulence below is still returned.
    u = length > 0.0f ? u / length : Vector3f::zero;
    return Vector4f(u.x * mainStrength * pulse, u.y * mainStrength * pulse, u.z * mainStrength * pulse,
                    turbulence * pulse);
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    const double time = manager != nullptr ? static_cast<TimeManager*>(manager)->GetTimeSinceLevelLoad() : 0.0;
    return ComputeWindForce(bounds, static_cast<float>(time));
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds, float time)
{
    Vector4f sum(0, 0, 0, 0);
    // Opposing forces cancel, while turbulence adds up regardless of direction.
    for (ListNode<WindZone>& node : m_Zones)
    {
        const Vector4f f = node->ComputeWindForce(bounds, time);
        sum.x += f.x;
        sum.y += f.y;
        sum.z += f.z;
        sum.w += f.w;
    }
    return sum;
}
