/*
 * Turns a wheel's size, suspension, mass and friction curves into the wheel shape the kit runs on
 * a rigid body's actor. Setters store a value and then call GeometryChanged, while Create turns
 * away an active, enabled wheel that has no body. FillShapeDesc gathers the stored values, scaled
 * where needed, and refuses unusable ones. Because the scale is folded into the shape,
 * TransformChanged has to rebuild the body's actor when the scale or the pose on the body changes.
 */
#include "Runtime/Dynamics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The values are matched by position, so their order here has to follow the order of the fields in
// the kit's struct.
PhysicsKit::TireFunctionDesc WheelKitCurve(const WheelFrictionCurve& c)
{
    return {c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue, c.stiffnessFactor};
}

// Not the curve a newly constructed wheel holds: the member initialisers use 0.02 and 0.01 with a
// factor of 1000000, and these replace them on Reset.
const WheelFrictionCurve kWheelResetCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
}  // namespace

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

// Writes the fields directly and does not call GeometryChanged, unlike SmartReset, which goes
// through the setters.
void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f::zero;
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_SuspensionSpring = JointSpring{1.0f, 0.0f, 0.0f};
    m_Mass = 1.0f;
    m_ForwardFriction = kWheelResetCurve;
    m_SidewaysFriction = kWheelResetCurve;
}

void WheelCollider::SmartReset()
{
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        SetCenter(bounds.m_Center);
        // The extent is half the box, so a mesh 0.8 high gives a radius of 0.4 and, below, a
        // travel of 0.04. Mass and spring keep their values.
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(0.1f * bounds.m_Extent.y);
    }
    else
    {
        SetCenter(Vector3f::zero);
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(kWheelResetCurve);
    SetSidewaysFriction(kWheelResetCurve);
}

float WheelCollider::GetGlobalRadius() const
{
    const Transform* t = GetTransformPtr();
    const float y = t != nullptr ? t->GetWorldScaleLossy().y : 1.0f;
    const float r = std::fabs(m_Radius * y);
    // A radius of 0.5 under a y scale of -2 gives 1, and a scale of zero gives the 0.00001 floor.
    // NaN is passed on as it is instead of being hidden by the floor.
    return std::isnan(r) ? r : std::max(r, 0.00001f);
}

float WheelCollider::GetGlobalSuspensionDistance() const
{
    const Transform* t = GetTransformPtr();
    const float y = t != nullptr ? t->GetWorldScaleLossy().y : 1.0f;
    const float d = std::fabs(m_SuspensionDistance * y);
    return std::isnan(d) ? d : std::max(d, 0.00001f);
}

// The two branches meet at the limit, since 1 / 0.00001 is 100000. A mass of 20 gives 0.05. The
// test also covers a zero mass that came from a load and so never passed through SetMass.
float WheelCollider::GetInverseWheelMass() const { return m_Mass < 0.00001f ? 100000.0f : 1.0f / m_Mass; }

// The kit's wheel takes no change in place: a new value makes the shape
// again, which builds the body's actor anew and so wakes it.
void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    GeometryChanged();
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    GeometryChanged();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    GeometryChanged();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    GeometryChanged();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // The comparison spares only the copy; GeometryChanged runs for an equal curve as well.
    if (m_ForwardFriction != curve)
        m_ForwardFriction = curve;
    GeometryChanged();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (m_SidewaysFriction != curve)
        m_SidewaysFriction = curve;
    GeometryChanged();
}

void WheelCollider::SetMass(float mass)
{
    // A mass of zero or less is stored as 0.00001, so GetMass can return something other than what
    // was set.
    if (mass != m_Mass)
        m_Mass = std::max(mass, 0.00001f);
    GeometryChanged();
}

void WheelCollider::Create(Rigidbody* ignoreRigidbody)
{
    // A wheel is never a trigger.
    m_IsTrigger = false;
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // The message is meant for wheels that would otherwise work now. An inactive or disabled one,
    // or one without a scene, goes on to the base class without complaint.
    if (gameObject != nullptr && gameObject->IsActive() && m_Enabled && GetDynamicsScene() != nullptr &&
        FindNewAttachedRigidbody(ignoreRigidbody) == nullptr)
    {
        // Any shape from an earlier Create goes first, so a wheel that has lost its body leaves
        // nothing behind.
        Cleanup();
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", this);
        return;
    }
    Collider::Create(ignoreRigidbody);
}

void WheelCollider::TransformChanged(int changes)
{
    Rigidbody* body = GetRigidbody();
    if (body == nullptr)
    {
        Collider::TransformChanged(changes);
        return;
    }
    // While the manager writes bodies' poses back, the wheel moves with its
    // body's actor already.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->IsTransformMessageEnabled())
        return;
    // A new pose on the body, or a new scale (radius and travel), takes a
    // new actor: the kit's wheel takes no change in place. Either way the
    // body wakes.
    if ((changes & Transform::kScaleChanged) != 0 || PoseOnBodyMoved())
    {
        body->RebuildActor();
        // A wheel the rebuilt actor could not take leaves the body.
        if (GetShape() == nullptr)
            Cleanup();
    }
    else if (PhysicsKit::Actor* actor = body->GetActor())
        actor->wakeUp();
}

bool WheelCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    desc.type = PhysicsKit::kShapeWheel;
    desc.radius = GetGlobalRadius();
    // The scene's material without friction: the grip comes from the tire
    // curves alone.
    desc.materialIndex = 2;
    PhysicsKit::WheelDesc& wheel = desc.wheel;
    wheel.suspensionTravel = GetGlobalSuspensionDistance();
    wheel.suspension = {m_SuspensionSpring.spring, m_SuspensionSpring.damper, m_SuspensionSpring.targetPosition};
    wheel.inverseWheelMass = GetInverseWheelMass();
    wheel.wheelFlags = 6;
    wheel.longitudinal = WheelKitCurve(m_ForwardFriction);
    wheel.lateral = WheelKitCurve(m_SidewaysFriction);
    // Zero is allowed for spring and damper, but negative values are not. A mass that is NaN is
    // caught here through its inverse, because NaN fails the limit test in GetInverseWheelMass.
    const bool usable = std::isfinite(wheel.suspension.spring) && std::isfinite(wheel.suspension.damper) &&
                        std::isfinite(wheel.suspension.targetValue) && wheel.suspension.spring >= 0.0f &&
                        wheel.suspension.damper >= 0.0f && std::isfinite(wheel.inverseWheelMass) &&
                        wheel.longitudinal.IsValid() && wheel.lateral.IsValid();
    if (!usable)
    {
        ErrorStringObject("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to "
                          "fix it.",
                          this);
        return false;
    }
    return true;
}

void WheelCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform* t = GetTransformPtr();
    // The centre goes through the whole transform, scale included, while the rotation is taken
    // separately. Without a transform the centre itself serves as the world position.
    position = t != nullptr ? t->TransformPoint(m_Center) : m_Center;
    rotation = t != nullptr ? t->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}
