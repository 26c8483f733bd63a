#include "Runtime/Dynamics/RaycastCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f::zero;
    m_Length = 1.0f;
}

void RaycastCollider::SmartReset()
{
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        SetLength(bounds.m_Extent.y);
        SetCenter(bounds.m_Center);
        return;
    }
    SetLength(1.0f);
    SetCenter(Vector3f::zero);
}

float RaycastCollider::GetGlobalLength() const
{
    const Transform* t = GetTransformPtr();
    const float scale = t != nullptr ? t->GetWorldScaleLossy().y : 1.0f;
    const float length = std::fabs(m_Length * scale);
    return std::isnan(length) ? length : std::max(length, 0.00001f);
}

void RaycastCollider::SetLength(float length)
{
    if (m_Length == length)
        return;
    m_Length = length;
    GeometryChanged();
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    if (m_Center == center)
        return;
    m_Center = center;
    GeometryChanged();
}

bool RaycastCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    desc.type = PhysicsKit::kShapeCapsule;
    desc.radius = m_IsTrigger ? 0.05f : 0.00001f;
    desc.height = GetGlobalLength();
    return true;
}

void RaycastCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform* t = GetTransformPtr();
    position = t != nullptr ? t->TransformPoint(m_Center) : m_Center;
    rotation = t != nullptr ? t->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}
