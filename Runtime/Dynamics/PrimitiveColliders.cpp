// Box, sphere and capsule colliders: their world sizes and poses, and the
// skeletons a body sweeps them with.
#include "Runtime/Dynamics/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Transform.h"

namespace
{
constexpr float kMinColliderSize = 0.00001f;

Vector3f LossyScaleOf(const Transform* transform)
{
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
}

float LargestAbs(const Vector3f& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

// The kit's capsule lies along its y axis; the turn that lays it along the
// collider's axis.
Quaternionf CapsuleTurn(int direction)
{
    if (direction == 0)
        return Quaternionf(0.0f, 0.0f, 0.7071068f, 0.7071068f);
    if (direction == 2)
        return Quaternionf(0.7071068f, 0.0f, 0.0f, 0.7071068f);
    return Quaternionf(1.0f, 0.0f, 0.0f, -4.371139e-08f);
}

void CentredPose(const Transform* transform, const Vector3f& center, Vector3f& position, Quaternionf& rotation)
{
    if (transform == nullptr)
    {
        position = center;
        rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    position = transform->TransformPoint(center);
    rotation = transform->GetRotation();
}
}  // namespace

// ---- box ----

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f::zero;
}

Vector3f BoxCollider::GetGlobalExtents() const
{
    const Vector3f s = LossyScaleOf(GetTransformPtr());
    return Vector3f(std::fabs(m_Size.x * s.x), std::fabs(m_Size.y * s.y), std::fabs(m_Size.z * s.z)) * 0.5f;
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (m_Size == size)
        return;
    m_Size = size;
    GeometryChanged();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (m_Center == center)
        return;
    m_Center = center;
    GeometryChanged();
}

bool BoxCollider::ScaleChanged()
{
    const Vector3f e = GetGlobalExtents();
    return GetShape() != nullptr && GetShape()->setDimensions(PhysicsKit::Vec3{e.x, e.y, e.z});
}

bool BoxCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    desc.type = PhysicsKit::kShapeBox;
    const Vector3f extents = GetGlobalExtents();
    desc.halfExtents = PhysicsKit::Vec3{extents.x, extents.y, extents.z};
    return true;
}

void BoxCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    CentredPose(GetTransformPtr(), m_Center, position, rotation);
}

std::shared_ptr<const PhysicsKit::CCDSkeleton> BoxCollider::CreateCCDSkeleton(float scale) const
{
    const Vector3f e = GetGlobalExtents() * scale;
    std::vector<PhysicsKit::Vec3> points;
    for (int i = 0; i < 8; ++i)
        points.push_back({(i & 4) == 0 ? e.x : -e.x, (i & 2) != 0 ? e.y : -e.y, (i & 1) != 0 ? e.z : -e.z});
    return PhysicsKit::CreateCCDSkeleton(points, {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                                  4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6});
}

// ---- sphere ----

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f::zero;
}

float SphereCollider::GetScaledRadius() const
{
    // NaN stays NaN (and is refused by the base) rather than turning into
    // the smallest size.
    const float r = std::fabs(m_Radius * LargestAbs(LossyScaleOf(GetTransformPtr())));
    return std::isnan(r) ? r : std::max(r, kMinColliderSize);
}

Vector3f SphereCollider::GetGlobalCenter() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

void SphereCollider::SetRadius(float radius)
{
    if (m_Radius == radius)
        return;
    m_Radius = radius;
    GeometryChanged();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (m_Center == center)
        return;
    m_Center = center;
    GeometryChanged();
}

AABB SphereCollider::GetBounds() const
{
    if (GetShape() == nullptr)
        return Collider::GetBounds();
    const float r = GetScaledRadius();
    return AABB(GetGlobalCenter(), Vector3f(r, r, r));
}

bool SphereCollider::ScaleChanged()
{
    return GetShape() != nullptr && GetShape()->setRadius(GetScaledRadius());
}

bool SphereCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    desc.type = PhysicsKit::kShapeSphere;
    desc.radius = GetScaledRadius();
    return true;
}

void SphereCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    CentredPose(GetTransformPtr(), m_Center, position, rotation);
}

std::shared_ptr<const PhysicsKit::CCDSkeleton> SphereCollider::CreateCCDSkeleton(float scale) const
{
    const float r = GetScaledRadius() * scale;
    return PhysicsKit::CreateCCDSkeleton({{0, -r, 0}, {-r, 0, 0}, {0, 0, -r}, {r, 0, 0}, {0, 0, r}, {0, r, 0}},
                                         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4});
}

// ---- capsule ----

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f::zero;
}

Vector2f CapsuleCollider::GetGlobalExtents() const
{
    // The height takes the y scale and the radius the larger of x and z,
    // whatever the axis.
    const Vector3f s = LossyScaleOf(GetTransformPtr());
    const float r0 = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float full = std::fabs(m_Height * s.y);
    if (std::isnan(r0) || std::isnan(full))
        return Vector2f(NAN, NAN);
    const float radius = std::max(r0, kMinColliderSize);
    const float height = std::max(std::max(full, kMinColliderSize) - 2.0f * r0, kMinColliderSize);
    return Vector2f(radius, height);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (m_Radius == radius)
        return;
    m_Radius = radius;
    GeometryChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    if (m_Height == height)
        return;
    m_Height = height;
    GeometryChanged();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (m_Center == center)
        return;
    m_Center = center;
    GeometryChanged();
}

AABB CapsuleCollider::GetBounds() const
{
    if (GetShape() == nullptr)
        return Collider::GetBounds();
    const Vector2f extents = GetGlobalExtents();
    Vector3f position;
    Quaternionf rotation;
    GetWorldShapePose(position, rotation);
    const Vector3f axis = RotateVectorByQuat(rotation, Vector3f(0.0f, extents.y * 0.5f, 0.0f));
    const Vector3f r(extents.x, extents.x, extents.x);
    return AABB(position, Vector3f(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)) + r);
}

bool CapsuleCollider::ScaleChanged()
{
    const Vector2f extents = GetGlobalExtents();
    return GetShape() != nullptr && GetShape()->setRadius(extents.x) && GetShape()->setHeight(extents.y);
}

bool CapsuleCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    desc.type = PhysicsKit::kShapeCapsule;
    const Vector2f extents = GetGlobalExtents();
    desc.radius = extents.x;
    desc.height = extents.y;
    return true;
}

void CapsuleCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    CentredPose(GetTransformPtr(), m_Center, position, rotation);
    rotation = rotation * CapsuleTurn(m_Direction);
}

std::shared_ptr<const PhysicsKit::CCDSkeleton> CapsuleCollider::CreateCCDSkeleton(float scale) const
{
    const Vector2f extents = GetGlobalExtents();
    const float a = extents.x * scale;
    const float h = extents.y * scale;
    return PhysicsKit::CreateCCDSkeleton({{0, -a - h, 0}, {-a, -h, 0}, {0, -h, -a}, {a, -h, 0}, {0, -h, a},
                                          {-a, h, 0}, {0, h, -a}, {a, h, 0}, {0, h, a}, {0, a + h, 0}},
                                         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                          3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8});
}
