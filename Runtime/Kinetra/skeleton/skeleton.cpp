// Skeleton poses and setting a node's rotation from muscle-space values.
#include "Runtime/Kinetra/skeleton/skeleton.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace math
{
namespace
{
float HalfTan(float angle)
{
    // Slightly inside −π/2 and slightly outside +π/2.
    static const float nM_PI_2 = std::bit_cast<float>(0xbfc90fd3u);
    static const float pM_PI_2 = std::bit_cast<float>(0x3fc90fe3u);
    const float x = std::clamp(angle * 0.5f, nM_PI_2, pM_PI_2);
    const float x2 = x * x;
    return (x + -0.0957823023f * x2 * x) / (1.0f + -0.429116189f * x2 + 0.00970993657f * x2 * x2);
}

// From a muscle-space value to an angle by the axis' limits.
float ValueToAngle(float value, float min, float max)
{
    if (value < 0.0f)
        return min < 0.0f ? -value * min : (min > 0.0f ? value : 0.0f);
    return max > 0.0f ? value * max : (max < 0.0f ? value : 0.0f);
}

// A rotation of angle radians about one axis.
float4 AxisRotation(int axis, float angle)
{
    float4 q(0.0f, 0.0f, 0.0f, std::cos(angle * 0.5f));
    (&q.x)[axis] = std::sin(angle * 0.5f);
    return q;
}
}

float4 halfTan(const float4& angles)
{
    return float4(HalfTan(angles.x), HalfTan(angles.y), HalfTan(angles.z), HalfTan(angles.w));
}
}

namespace Kinetra
{
namespace skeleton
{
SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& alloc)
{
    SkeletonPose* pose = alloc.Construct<SkeletonPose>(16);
    if (pose == nullptr)
        return nullptr;
    const uint32_t count = skeleton != nullptr ? skeleton->m_Count : 0;
    math::xform* transforms = alloc.ConstructArray<math::xform>(count, 16);
    pose->m_Count = transforms != nullptr ? count : 0;
    pose->m_X = transforms;
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& alloc)
{
    if (pose == nullptr)
        return;
    alloc.Deallocate(pose->m_X.Get());
    alloc.Deallocate(pose);
}

void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* local, const math::float4& dof, int32_t index)
{
    if (skeleton == nullptr || local == nullptr || index < 0 || static_cast<uint32_t>(index) >= skeleton->m_Count ||
        static_cast<uint32_t>(index) >= local->m_Count)
        return;
    math::float4& rotation = local->m_X.Get()[index].q;
    const int32_t axesId = skeleton->m_Node.Get()[index].m_AxesId;
    if (axesId < 0)
    {
        rotation = math::normalize(math::float4(dof.x, dof.y, dof.z, 1.0f));
        return;
    }
    if (static_cast<uint32_t>(axesId) >= skeleton->m_AxesCount)
        return;
    const math::Axes& axes = skeleton->m_AxesArray.Get()[axesId];
    math::float4 p;
    if (axes.m_Type == 3)
    {
        // Euler angles, x applied first; limits and signs do not apply.
        p = math::quatMul(math::AxisRotation(2, dof.z),
                          math::quatMul(math::AxisRotation(1, dof.y), math::AxisRotation(0, dof.x)));
    }
    else
    {
        const math::Limit& limit = axes.m_Limit;
        const math::float4 angles(math::ValueToAngle(dof.x, limit.m_Min.x, limit.m_Max.x),
                                  math::ValueToAngle(dof.y, limit.m_Min.y, limit.m_Max.y),
                                  math::ValueToAngle(dof.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
        math::float4 h = math::halfTan(angles);
        h.x = std::signbit(axes.m_Sgn.x) ? -h.x : h.x;
        h.y = std::signbit(axes.m_Sgn.y) ? -h.y : h.y;
        h.z = std::signbit(axes.m_Sgn.z) ? -h.z : h.z;
        if (axes.m_Type == 1)
            p = math::normalize(math::float4(h.x, h.y + h.x * h.z, h.z - h.x * h.y, 1.0f));
        else if (axes.m_Type == 2)
            p = math::normalize(math::float4(h.x, h.y - h.x * h.z, h.z + h.x * h.y, 1.0f));
        else
            p = math::normalize(math::float4(h.x, h.y, h.z, 1.0f));
    }
    rotation = math::normalize(math::quatMul(math::quatMul(axes.m_PreQ, p), math::quatConj(axes.m_PostQ)));
}
}
}
