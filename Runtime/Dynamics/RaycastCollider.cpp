#include "Runtime/Dynamics/RaycastCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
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
    m_Length = length;
    if (GetShape() == nullptr)
        return;
    ScaleChanged();
    // The capsule starts at the ray's lower end, which a new length moves.
    TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (GetShape() != nullptr)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

bool RaycastCollider::ScaleChanged()
{
    if (PhysicsKit::Shape* shape = GetShape())
        shape->setHeight(GetGlobalLength());
    return true;
}

void RaycastCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetShape() != nullptr)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void RaycastCollider::TransformChanged(int changes)
{
    if (GetShape() == nullptr)
        return;
    Rigidbody* body = GetRigidbody();
    if (body == nullptr)
    {
        FetchPoseFromTransform();
    }
    else
    {
        // While the manager writes bodies' poses back, the shape moves with
        // its actor already; the kit keeps a shape's place on its body for
        // life, so a moved one takes a new actor.
        PhysicsManager* manager = GetPhysicsManagerPtr();
        const bool writingBack = manager != nullptr && !manager->IsTransformMessageEnabled();
        if (!writingBack && PoseOnBodyMoved())
        {
            body->RebuildActor();
            return;
        }
    }
    if ((changes & Transform::kScaleChanged) != 0)
        ScaleChanged();
}

void RaycastCollider::SetIsTrigger(bool trigger)
{
    Collider::SetIsTrigger(trigger);
    if (PhysicsKit::Shape* shape = GetShape())
        shape->setRadius(m_IsTrigger ? 0.05f : 0.00001f);
}

bool RaycastCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    desc.type = PhysicsKit::kShapeCapsule;
    desc.radius = m_IsTrigger ? 0.05f : 0.00001f;
    desc.height = GetGlobalLength();
    desc.capsuleFlags |= PhysicsKit::kCapsuleSweptShape;
    return true;
}

void RaycastCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    // The ray's lower end, the capsule's axis turned to point down, so that
    // its segment runs up to the upper end. A negative y scale puts the
    // local lower end on top: the capsule then runs down from it unturned.
    const Vector3f lowerEnd(m_Center.x, m_Center.y - m_Length * 0.5f, m_Center.z);
    const Quaternionf halfTurnAboutX(1.0f, 0.0f, 0.0f, 0.0f);
    const Transform* t = GetTransformPtr();
    position = t != nullptr ? t->TransformPoint(lowerEnd) : lowerEnd;
    rotation = t != nullptr ? t->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const bool flipped = t != nullptr && std::signbit(t->GetWorldScaleLossy().y) != std::signbit(m_Length);
    if (!flipped)
        rotation = rotation * halfTurnAboutX;
}
