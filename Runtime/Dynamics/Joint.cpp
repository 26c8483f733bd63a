/*
 * Builds, reloads and releases the kit joint behind a joint component. CreateFrom takes over a
 * simulating joint's settings, lets the subclass write its own, has FinalizeCreateImpl fill in
 * actors and frames, then reloads the kit joint or makes one. The axis and anchor setters store a
 * field and re-derive the frames of a joint that is already live. A list of all existing
 * components lets a rebuilt body actor or a vanishing scene reach the joints concerned.
 */
#include "Runtime/Dynamics/Joint.h"

#include <algorithm>
#include <vector>

#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// Every joint that exists, so that a body can find the joints that hold it.
std::vector<Vexel::Joint*>& LiveJoints()
{
    static std::vector<Vexel::Joint*> joints;
    return joints;
}

Vector3f JointAxisOrDefault(const Vector3f& axis)
{
    // The test is on the squared length, so an axis shorter than about 0.0032 counts as none and
    // becomes x. A longer one is returned as it is, not normalized.
    return SqrMagnitude(axis) < 0.00001f ? Vector3f(1.0f, 0.0f, 0.0f) : axis;
}
}  // namespace

PhysicsKit::JointDesc JointDefaultDesc(PhysicsKit::JointType type) { return PhysicsKit::MakeJointDesc(type); }

namespace Vexel
{
Joint::Joint(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) { LiveJoints().push_back(this); }

Joint::~Joint()
{
    // The kit joint carries this component's pointer as userData, so it has to go before the
    // component does.
    Cleanup();
    std::vector<Joint*>& joints = LiveJoints();
    joints.erase(std::remove(joints.begin(), joints.end(), this), joints.end());
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create();
    else
        Cleanup();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    Cleanup();
    Super::Deactivate(operation);
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Rigidbody* connected = m_ConnectedBody;
    // A body cannot be jointed to itself: a link to the Rigidbody on the same game object is
    // cleared, which leaves the joint held to the world.
    if (connected != nullptr && GetGameObjectPtr() != nullptr &&
        connected == GetGameObject().QueryComponent<Rigidbody>())
        m_ConnectedBody = nullptr;
}

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f::zero;
    AABB bounds;
    // Puts the anchor at the top of the object's bounds: a centre y of 0.5 and an extent y of 1
    // give (0, 1.5, 0). Without bounds it stays at zero.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
        m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    m_ConnectedAnchor = Vector3f::zero;
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::Cleanup()
{
    if (m_Joint == nullptr)
        return;
    // With no scene there is nothing to release the joint from, so the pointer is only dropped.
    if (PhysicsKit::Scene* scene = GetDynamicsScene())
        scene->releaseJoint(*m_Joint);
    m_Joint = nullptr;
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplySetupAxesToDesc(1);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplySetupAxesToDesc(2);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    // With auto-configuration on, SetupAxes overwrites this value with one worked out from
    // m_Anchor.
    m_ConnectedAnchor = anchor;
    ApplySetupAxesToDesc(2);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    ApplySetupAxesToDesc(3);
}

Transform* Joint::OwnTransform() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

Rigidbody* Joint::ActiveConnectedBody() const
{
    Rigidbody* body = m_ConnectedBody;
    // A connected body on an inactive object counts as none, so the joint is held to the world
    // meanwhile.
    if (body == nullptr || body->GetGameObjectPtr() == nullptr || !body->GetGameObject().IsActive())
        return nullptr;
    return body;
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a = JointAxisOrDefault(m_Axis);
    // The cross product gives a direction at right angles to the axis: axis (1, 0, 0) and anchor
    // (0, 1, 0) give (0, 0, 1). An anchor of zero, or one along the axis, gives a zero product and
    // leaves the choice of normal to OrthoNormalize.
    Vector3f n = Cross(a, m_Anchor);
    OrthoNormalize(&a, &n);
    const Transform* t = OwnTransform();
    if (t == nullptr)
    {
        anchor = m_Anchor;
        axis = a;
        normal = n;
        return;
    }
    anchor = t->TransformPoint(m_Anchor);
    axis = t->TransformDirection(a);
    normal = t->TransformDirection(n);
}

// Returns a world point but, with autoConfigure on, also rewrites m_ConnectedAnchor so that both
// anchors coincide. With the own anchor at world (5, 0, 0) and an unrotated, unscaled connected
// body at (3, 0, 0), it stores (2, 0, 0). Without a connected body the stored anchor is itself a
// world point.
Vector3f Joint::CalculateGlobalConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = ActiveConnectedBody();
    Transform* t1 = connected != nullptr ? connected->GetGameObject().QueryComponent<Transform>() : nullptr;
    if (autoConfigure)
    {
        const Transform* t0 = OwnTransform();
        const Vector3f world = t0 != nullptr ? t0->TransformPoint(m_Anchor) : m_Anchor;
        if (t1 != nullptr)
        {
            m_ConnectedAnchor = t1->InverseTransformPoint(world);
            return t1->TransformPoint(m_ConnectedAnchor);
        }
        m_ConnectedAnchor = world;
        return world;
    }
    return t1 != nullptr ? t1->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupAxes(PhysicsKit::JointDesc& desc, int flags)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    // Runs whatever the flags are, so an axis-only update also refreshes the stored connected
    // anchor when auto-configuration is on.
    const Vector3f connectedAnchor = CalculateGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const Transform* t0 = OwnTransform();
    Rigidbody* connected = ActiveConnectedBody();
    const Transform* t1 = connected != nullptr ? connected->GetGameObject().QueryComponent<Transform>() : nullptr;
    if (t0 == nullptr)
        return;
    if ((flags & 2) != 0)
    {
        // Index 0 is the own body's side here, whatever order the kind uses. Only the direction
        // transform is undone on the offset, so the object's scale stays in it: a local anchor of
        // (1, 0, 0) under a scale of 2 becomes (2, 0, 0).
        desc.localAnchor[0] = ToKit(t0->InverseTransformDirection(anchor - t0->GetPosition()));
        desc.localAnchor[1] = ToKit(t1 != nullptr ? t1->InverseTransformDirection(connectedAnchor - t1->GetPosition())
                                                  : connectedAnchor);
    }
    if ((flags & 1) != 0)
    {
        desc.localAxis[0] = ToKit(t0->InverseTransformDirection(axis));
        desc.localNormal[0] = ToKit(t0->InverseTransformDirection(normal));
        desc.localAxis[1] = ToKit(t1 != nullptr ? t1->InverseTransformDirection(axis) : axis);
        desc.localNormal[1] = ToKit(t1 != nullptr ? t1->InverseTransformDirection(normal) : normal);
    }
}

bool Joint::FinalizeCreateImpl(PhysicsKit::JointDesc& desc, bool ownIsSecond)
{
    const int own = ownIsSecond ? 1 : 0;
    const int other = 1 - own;
    desc.maxForce = JointKitLimit(m_BreakForce);
    desc.maxTorque = JointKitLimit(m_BreakTorque);
    desc.userData = this;
    if (m_EnableCollision)
        desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
    else
        desc.jointFlags &= ~PhysicsKit::kJointCollisionEnabled;

    Rigidbody* body = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Rigidbody>() : nullptr;
    PhysicsKit::Actor* ownActor = nullptr;
    if (body != nullptr)
    {
        // The frames are derived from the transforms, so the body takes its pose from there before
        // its actor is used.
        body->FetchPoseFromTransform();
        ownActor = body->GetActor();
    }
    const bool ownChanged = desc.actors[own] != ownActor;
    desc.actors[own] = ownActor;

    PhysicsKit::Actor* otherActor = nullptr;
    if (Rigidbody* connected = ActiveConnectedBody())
    {
        connected->FetchPoseFromTransform();
        otherActor = connected->GetActor();
    }
    // After a save from the live joint, desc.actors names the actors it was built on. If either
    // side differs, the joint is released, which makes the test below derive new frames and
    // CreateFrom make a new joint instead of reloading the old one.
    if (desc.actors[other] != otherActor)
    {
        desc.actors[other] = otherActor;
        Cleanup();
    }
    else if (ownChanged)
    {
        Cleanup();
    }
    // A live joint on unchanged actors keeps its saved frames, so calling Create again after the
    // bodies have moved does not take their present pose as the new rest pose.
    if (!m_DidSetupAxes || m_Joint == nullptr)
    {
        SetupAxes(desc, 3);
        m_DidSetupAxes = true;
        return true;
    }
    return false;
}

void Joint::SwapFrames(PhysicsKit::JointDesc& desc)
{
    std::swap(desc.localNormal[0], desc.localNormal[1]);
    std::swap(desc.localAxis[0], desc.localAxis[1]);
    std::swap(desc.localAnchor[0], desc.localAnchor[1]);
}

void Joint::CreateFrom(PhysicsKit::JointDesc desc, bool ownIsSecond, bool remakeBroken)
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // Must come before WriteSettings, so that the component's current fields win over the saved
    // ones. A joint in another state is not saved, and the passed defaults stand.
    if (m_Joint != nullptr && m_Joint->getState() == PhysicsKit::kJointSimulating)
        m_Joint->saveToDesc(desc);
    WriteSettings(desc);
    // Frames just derived put the own body's first; a reloaded joint's
    // saved frames already belong to their actors.
    if (FinalizeCreateImpl(desc, ownIsSecond) && ownIsSecond)
        SwapFrames(desc);
    // A body without colliders has no actor yet: no kit joint until it has
    // one (the body tells its joints), rather than the other side held to
    // the world in its place.
    if (desc.actors[ownIsSecond ? 1 : 0] == nullptr)
    {
        Cleanup();
        return;
    }
    if (m_Joint != nullptr)
    {
        m_Joint->loadFromDesc(desc);
        // A live joint the kit broke in the meantime is made anew.
        if (remakeBroken && m_Joint != nullptr && m_Joint->getState() == PhysicsKit::kJointBroken)
        {
            scene->releaseJoint(*m_Joint);
            m_Joint = scene->createJoint(desc);
        }
    }
    else
    {
        m_Joint = scene->createJoint(desc);
    }
}

void Joint::ApplySetupAxesWith(PhysicsKit::JointDesc desc, int flags, void (*adjust)(PhysicsKit::JointDesc&),
                               bool swapFrames)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || m_Joint == nullptr)
        return;
    m_Joint->saveToDesc(desc);
    if (adjust != nullptr)
        adjust(desc);
    // SetupAxes writes the own body at index 0, so a kind that keeps it second is swapped into
    // that order and back. Both swaps are needed: with flags 1 the anchors are not rewritten and
    // must end up on the sides they came from.
    if (swapFrames)
        SwapFrames(desc);
    SetupAxes(desc, flags);
    if (swapFrames)
        SwapFrames(desc);
    m_Joint->loadFromDesc(desc);
}

void Joint::SetEnableCollisionFlag(PhysicsKit::JointDesc desc, bool enable, void (*adjust)(PhysicsKit::JointDesc&))
{
    if (m_Joint == nullptr)
        return;
    // Saving first sends the joint's other settings back unchanged. m_EnableCollision is not
    // touched here; storing it is left to the caller.
    m_Joint->saveToDesc(desc);
    if (adjust != nullptr)
        adjust(desc);
    if (enable)
        desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
    else
        desc.jointFlags &= ~PhysicsKit::kJointCollisionEnabled;
    m_Joint->loadFromDesc(desc);
}

void Joint::ForgetAllKitJoints()
{
    // Pointers are cleared without releaseJoint because the scene takes its joints with it; a
    // later Cleanup then finds nothing to release.
    for (Joint* joint : LiveJoints())
        joint->m_Joint = nullptr;
}

void Joint::BodyActorRebuilt(Rigidbody& body)
{
    // Copied: a Create may make or release other objects' kit state.
    const std::vector<Joint*> joints = LiveJoints();
    for (Joint* joint : joints)
    {
        // The copy may hold a joint destroyed during an earlier Create, so the pointer is looked
        // up in the current list before it is used.
        if (std::find(LiveJoints().begin(), LiveJoints().end(), joint) == LiveJoints().end())
            continue;
        if (joint->GetGameObjectPtr() == nullptr || !joint->GetGameObject().IsActive())
            continue;
        Rigidbody* connected = joint->m_ConnectedBody;
        if (joint->GetGameObject().QueryComponent<Rigidbody>() == &body || connected == &body)
            joint->Create();
    }
}
}  // namespace Vexel
