// Rigidbody: the dynamic actor made from the body's colliders, its pose to
// and from the transform, properties, velocities and forces.
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void OnRigidbodyTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(data.data));
}

void OnRigidbodyRootMotion(void* receiver, int, MessageData& data)
{
    if (RootMotionData* motion = data.GetPointer<RootMotionData>())
        static_cast<Rigidbody*>(static_cast<Object*>(receiver))->ApplyRootMotionBuiltin(*motion);
}

constexpr float kSmallestMass = 1e-7f;

// The stored force mode numbers in the kit's modes; false for a number
// that names none.
bool KitForceMode(int mode, PhysicsKit::ForceMode& kitMode)
{
    switch (mode)
    {
    case 0: kitMode = PhysicsKit::kForce; return true;
    case 1:
    case 3: kitMode = PhysicsKit::kImpulse; return true;
    case 2:
    case 4: kitMode = PhysicsKit::kVelocityChange; return true;
    case 5: kitMode = PhysicsKit::kAcceleration; return true;
    default: return false;
    }
}
}  // namespace

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

Rigidbody::~Rigidbody()
{
    ReleaseActor();
    std::vector<Collider*> colliders;
    colliders.swap(m_Colliders);
    for (Collider* collider : colliders)
        collider->DetachedFromBody();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->RemoveBody(*this);
        manager->SetInterpolated(*this, false);
    }
}

void Rigidbody::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnRigidbodyTransformChanged,
                                              kMessageParamInt);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnRigidbodyRootMotion,
                                              kMessageParamRootMotion);
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Constraints = 0;
    m_CollisionDetection = 0;
    m_AppliedCollisionDetection = 0;
    m_Interpolate = 0;
    m_DisableReadback = false;
    if (m_Actor != nullptr)
        RebuildActor();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN fails the comparison and becomes the smallest mass too.
    if (!(m_Mass > kSmallestMass))
        m_Mass = kSmallestMass;
    m_Constraints &= kConstraintsMask;
}

uint32_t Rigidbody::BodyFlags() const
{
    uint32_t flags = 0;
    if (!m_UseGravity)
        flags |= PhysicsKit::kBodyDisableGravity;
    if (m_IsKinematic)
        flags |= PhysicsKit::kBodyKinematic;
    // The stored bits 2 to 64: position x, y, z, then rotation x, y, z.
    const uint32_t frozen[] = {PhysicsKit::kBodyFrozenPosX, PhysicsKit::kBodyFrozenPosY, PhysicsKit::kBodyFrozenPosZ,
                               PhysicsKit::kBodyFrozenRotX, PhysicsKit::kBodyFrozenRotY, PhysicsKit::kBodyFrozenRotZ};
    for (int i = 0; i < 6; ++i)
        if ((m_Constraints & (2 << i)) != 0)
            flags |= frozen[i];
    return flags;
}

PhysicsKit::Pose Rigidbody::WorldPose() const
{
    PhysicsKit::Pose pose;
    if (GetGameObjectPtr() == nullptr)
        return pose;
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
    {
        pose.position = ToKit(transform->GetPosition());
        pose.rotation = ToKit(transform->GetRotation());
    }
    return pose;
}

void Rigidbody::ReleaseActor()
{
    if (m_Actor == nullptr)
        return;
    m_Velocity = FromKit(m_Actor->getLinearVelocity());
    m_AngularVelocity = FromKit(m_Actor->getAngularVelocity());
    if (PhysicsKit::Scene* scene = GetDynamicsScene())
        scene->releaseActor(*m_Actor);
    m_Actor = nullptr;
    for (Collider* collider : m_Colliders)
        collider->BodyActorRebuilt(nullptr, -1);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetInterpolated(*this, false);
}

void Rigidbody::AttachCollider(Collider& collider)
{
    if (std::find(m_Colliders.begin(), m_Colliders.end(), &collider) == m_Colliders.end())
        m_Colliders.push_back(&collider);
    RebuildActor();
}

void Rigidbody::DetachCollider(Collider& collider)
{
    auto found = std::find(m_Colliders.begin(), m_Colliders.end(), &collider);
    if (found == m_Colliders.end())
        return;
    m_Colliders.erase(found);
    RebuildActor();
}

void Rigidbody::RebuildActor()
{
    if (m_Building)
        return;
    m_Building = true;
    ReleaseActor();
    m_AppliedCollisionDetection = m_CollisionDetection;
    PhysicsKit::Scene* scene = GetDynamicsScene();
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (scene != nullptr && gameObject != nullptr && gameObject->IsActive())
    {
        PhysicsKit::ActorDesc desc;
        desc.dynamic = true;
        desc.globalPose = WorldPose();
        desc.body.mass = m_Mass;
        desc.body.linearDamping = m_Drag;
        desc.body.angularDamping = m_AngularDrag;
        desc.body.linearVelocity = ToKit(m_Velocity);
        desc.body.angularVelocity = ToKit(m_AngularVelocity);
        desc.body.flags = BodyFlags();
        if (const PhysicsManager* manager = GetPhysicsManagerPtr())
            desc.body.solverIterationCount = manager->GetSolverIterationCount();
        const int mask = gameObject->GetSupportedMessages();
        desc.group = (mask & 1) != 0 ? 2 : (mask & 2) != 0 ? 1 : 0;
        desc.userData = this;
        std::vector<Collider*> included;
        for (Collider* collider : m_Colliders)
        {
            PhysicsKit::ShapeDesc shape;
            if (collider->MakeShapeDescForBody(*this, shape))
            {
                desc.shapes.push_back(shape);
                included.push_back(collider);
            }
        }
        // The kit makes no actor without shapes: the body waits for one.
        if (!desc.shapes.empty())
        {
            m_Actor = scene->createActor(desc);
            if (m_Actor == nullptr)
                ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in "
                                  "your scene?",
                                  this);
            else
                for (size_t i = 0; i < included.size(); ++i)
                    included[i]->BodyActorRebuilt(m_Actor, static_cast<int>(i));
        }
    }
    m_Building = false;
    UpdateSortedBody();
    UpdateInterpolationNode();
    if (m_Actor != nullptr)
        Vexel::Joint::BodyActorRebuilt(*this);
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    const bool interpolated = (m_Interpolate == 1 || m_Interpolate == 2) && m_Actor != nullptr;
    if (interpolated && !manager->IsInterpolated(*this))
        m_InterpolationDisabled = true;
    manager->SetInterpolated(*this, interpolated);
}

void Rigidbody::BeginInterpolationStep()
{
    m_InterpolationDisabled = false;
    if (m_Interpolate == 1 && m_Actor != nullptr)
    {
        const PhysicsKit::Pose pose = m_Actor->getGlobalPose();
        m_PreviousPosition = FromKit(pose.position);
        m_PreviousRotation = FromKit(pose.rotation);
    }
}

void Rigidbody::InterpolateTransform(float t, float dt)
{
    if (m_Actor == nullptr || m_InterpolationDisabled || m_Actor->isSleeping() || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    const PhysicsKit::Pose pose = m_Actor->getGlobalPose();
    const Vector3f position = FromKit(pose.position);
    const Quaternionf rotation = FromKit(pose.rotation);
    if (m_Interpolate == 1)
    {
        transform->SetPositionAndRotationSafe(m_PreviousPosition + (position - m_PreviousPosition) * t,
                                              Slerp(m_PreviousRotation, rotation, t));
        return;
    }
    if (m_Interpolate != 2)
        return;
    const Vector3f omega = FromKit(m_Actor->getAngularVelocity());
    const float speed = Magnitude(omega);
    Quaternionf turn(0.0f, 0.0f, 0.0f, 1.0f);
    if (speed > 1e-5f)
    {
        const float half = 0.5f * speed * dt;
        const Vector3f axis = omega / speed * std::sin(half);
        turn = Quaternionf(axis.x, axis.y, axis.z, std::cos(half));
        const float length = Magnitude(turn);
        turn = length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : turn / length;
    }
    transform->SetPositionAndRotationSafe(position + FromKit(m_Actor->getLinearVelocity()) * dt, turn * rotation);
}

void Rigidbody::UpdateSortedBody()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    manager->RemoveBody(*this);
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        manager->AddBody(GetTransformDepth(*transform), *this);
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    m_Constraints &= kConstraintsMask;
    if ((mode & kActivateAwakeFromLoad) != 0)
    {
        // Every collider at and below the body's game object makes its shape
        // again, and so joins this body.
        if (Transform* transform = gameObject->QueryComponent<Transform>())
        {
            MessageData data;
            transform->BroadcastMessageAny(kForceRecreateCollider, data);
        }
    }
    else
        RebuildActor();
    if (!m_IsKinematic)
        m_DisableReadback = false;
}

void Rigidbody::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseActor();
    std::vector<Collider*> colliders;
    colliders.swap(m_Colliders);
    for (Collider* collider : colliders)
        collider->DetachedFromBody();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->RemoveBody(*this);
        manager->SetInterpolated(*this, false);
    }
    // The colliders still active and enabled stay in the world without this
    // body: on another body up the hierarchy, or static.
    if (operation != Vexel::kWillDestroyGameObjectDeactivate)
        for (Collider* collider : colliders)
            collider->RecreateCollider(this);
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    Super::SupportedMessagesDidChange(mask);
    const uint16_t group = (mask & 1) != 0 ? 2 : (mask & 2) != 0 ? 1 : 0;
    if (m_Actor != nullptr && m_Actor->getGroup() != group)
        RebuildActor();
}

void Rigidbody::FetchPoseFromTransform()
{
    if (m_Actor == nullptr)
        return;
    m_Actor->setGlobalPose(WorldPose());
    if (m_IsKinematic)
        m_DisableReadback = true;
}

void Rigidbody::TransformChanged(int changes)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->IsTransformMessageEnabled() && !m_IsKinematic && !m_Actor->isSleeping())
        return;
    if ((changes & (Transform::kPositionChanged | Transform::kRotationChanged | Transform::kScaleChanged)) == 0)
        return;
    m_Actor->setGlobalPose(WorldPose());
    if (m_IsKinematic)
        m_DisableReadback = true;
    else
        m_InterpolationDisabled = true;
}

float Rigidbody::GetMass() const { return m_Actor != nullptr ? m_Actor->getMass() : m_Mass; }

void Rigidbody::SetMass(float mass)
{
    if (!(mass > kSmallestMass))
    {
        ErrorStringObject("A rigidbody's mass must be positive; the smallest mass is used.", this);
        mass = kSmallestMass;
    }
    m_Mass = std::min(mass, PhysicsKit::kMaxMass);
    // The kit lowers a mass above its largest with its own message.
    if (m_Actor != nullptr)
        m_Actor->setMass(mass);
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    m_DisableReadback = false;
    if (m_Actor != nullptr)
        m_Actor->setBodyFlags(BodyFlags());
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    if (m_Actor == nullptr)
        return;
    m_Actor->setBodyFlags(BodyFlags());
    if (useGravity)
        m_Actor->wakeUp();
}

void Rigidbody::SetConstraints(int constraints)
{
    // Releasing an axis lets a body at rest move along it again.
    const bool released = (m_Constraints & ~constraints) != 0;
    m_Constraints = constraints & kConstraintsMask;
    if (m_Actor == nullptr)
        return;
    m_Actor->setBodyFlags(BodyFlags());
    if (released)
        m_Actor->wakeUp();
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    // The colliders give their shapes skeletons (or none) as the actor is
    // made from them.
    if (m_Actor != nullptr)
        RebuildActor();
    else
        m_AppliedCollisionDetection = mode;
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : m_Velocity;
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
    {
        if (m_Actor->setLinearVelocity(ToKit(velocity)))
            m_Velocity = velocity;
    }
    else if (IsFiniteVector3(velocity))
        m_Velocity = velocity;
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : m_AngularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
    {
        if (m_Actor->setAngularVelocity(ToKit(velocity)))
            m_AngularVelocity = velocity;
    }
    else if (IsFiniteVector3(velocity))
        m_AngularVelocity = velocity;
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().position) : FromKit(WorldPose().position);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().rotation) : FromKit(WorldPose().rotation);
}

void Rigidbody::SetActorPose(const Vector3f* position, const Quaternionf* rotation, bool byHand)
{
    if (m_Actor == nullptr)
        return;
    PhysicsKit::Pose pose = m_Actor->getGlobalPose();
    if (position != nullptr)
        pose.position = ToKit(*position);
    if (rotation != nullptr)
        pose.rotation = ToKit(*rotation);
    m_Actor->setGlobalPose(pose);
    if (m_IsKinematic)
        m_DisableReadback = false;
    else if (byHand)
        m_InterpolationDisabled = true;
}

void Rigidbody::SetPosition(const Vector3f& position) { SetActorPose(&position, nullptr, true); }

void Rigidbody::SetRotation(const Quaternionf& rotation) { SetActorPose(nullptr, &rotation, true); }

void Rigidbody::MoveRotation(const Quaternionf& rotation) { SetActorPose(nullptr, &rotation, false); }

bool Rigidbody::IsSleeping() const { return m_Actor == nullptr || m_Actor->isSleeping(); }

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    PhysicsKit::ForceMode kitMode;
    if (m_Actor == nullptr || m_IsKinematic)
        return;
    if (!KitForceMode(mode, kitMode))
    {
        ErrorStringObject("Unknown force mode.", this);
        return;
    }
    m_Actor->addForce(ToKit(force), kitMode);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor != nullptr)
        AddForce(RotateVectorByQuat(FromKit(m_Actor->getGlobalPose().rotation), force), mode);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    PhysicsKit::ForceMode kitMode;
    if (m_Actor == nullptr || m_IsKinematic)
        return;
    if (!KitForceMode(mode, kitMode))
    {
        ErrorStringObject("Unknown force mode.", this);
        return;
    }
    m_Actor->addTorque(ToKit(torque), kitMode);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr)
        AddTorque(RotateVectorByQuat(FromKit(m_Actor->getGlobalPose().rotation), torque), mode);
}

void Rigidbody::ApplyRootMotionBuiltin(RootMotionData& motion)
{
    if (m_Actor == nullptr || motion.didApply)
        return;
    if (m_IsKinematic)
    {
        SetPosition(GetPosition() + motion.deltaPosition);
        SetRotation(motion.targetRotation);
        motion.didApply = true;
        return;
    }
    const Quaternionf q = GetRotation();
    const Quaternionf inverse = Conjugate(q);
    float k = 0.0f;
    if (Object* time = GetManagerPtrFromContext(ManagerContext::kTimeManager))
        k = static_cast<TimeManager*>(time)->GetInvDeltaTime();
    const float w = motion.gravityWeight;
    const Vector3f local = RotateVectorByQuat(inverse, motion.deltaPosition * k);
    const float verticalSpeed = RotateVectorByQuat(inverse, GetVelocity()).y;
    // A value that is not finite is refused by the kit with its message and
    // the body keeps its velocity.
    m_Actor->setLinearVelocity(
        ToKit(RotateVectorByQuat(q, Vector3f(local.x, w * verticalSpeed + (1.0f - w) * local.y, local.z))));
    // The animation carries the part of the vertical motion that gravity
    // would otherwise add as well.
    if (m_UseGravity)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            m_Actor->addForce(ToKit(manager->GetGravity() * -(1.0f - w)), PhysicsKit::kForce);
    MoveRotation(motion.targetRotation);
    motion.didApply = true;
}
