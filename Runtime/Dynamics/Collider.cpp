// Collider: the choice of actor (a body's or an own static one), the kit
// shape's description, pose and life, material, trigger flag and layer.
#include "Runtime/Dynamics/Collider.h"

#include <cmath>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void OnColliderTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Collider*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(data.data));
}

void OnColliderLayerChanged(void* receiver, int, MessageData&)
{
    static_cast<Collider*>(static_cast<Object*>(receiver))->SetupLayer();
}

void OnColliderForceRecreate(void* receiver, int, MessageData&)
{
    static_cast<Collider*>(static_cast<Object*>(receiver))->Create(nullptr);
}

// The usable body on a game object: present, not ignored, active.
Rigidbody* UsableBodyOn(const Vexel::GameObject& gameObject, const Rigidbody* ignore)
{
    Rigidbody* body = gameObject.QueryComponent<Rigidbody>();
    if (body == nullptr || body == ignore || !gameObject.IsActive())
        return nullptr;
    return body;
}

bool IsFinitePose(const PhysicsKit::Pose& pose)
{
    return IsFiniteVector3(FromKit(pose.position)) && IsFiniteQuaternion(FromKit(pose.rotation));
}

uint32_t TriggerFlags(bool trigger)
{
    uint32_t flags = 0;
    if (trigger)
    {
        flags |= PhysicsKit::kTriggerEnable;
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            flags |= PhysicsKit::kDisableRaycasting;
    }
    return flags;
}

constexpr const char* kIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
constexpr const char* kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
}  // namespace

Collider::Collider(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

Collider::~Collider() { Cleanup(); }

void Collider::RegisterMessages(int classID)
{
    Vexel::GameObject::RegisterMessageHandler(classID, kTransformChanged, &OnColliderTransformChanged,
                                              kMessageParamInt);
    Vexel::GameObject::RegisterMessageHandler(classID, kLayerChanged, &OnColliderLayerChanged, 0);
    Vexel::GameObject::RegisterMessageHandler(classID, kForceRecreateCollider, &OnColliderForceRecreate, 0);
}

void Collider::InitializeClass() { RegisterMessages(kClassID); }

Transform* Collider::GetTransformPtr() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody) const
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (Rigidbody* own = UsableBodyOn(*gameObject, ignoreRigidbody))
        return own;
    Transform* transform = GetTransformPtr();
    for (Transform* up = transform != nullptr ? transform->GetParent() : nullptr; up != nullptr; up = up->GetParent())
        if (up->GetGameObjectPtr() != nullptr)
            if (Rigidbody* body = UsableBodyOn(up->GetGameObject(), ignoreRigidbody))
                return body;
    return nullptr;
}

int Collider::GetMaterialIndex() const
{
    PhysicMaterial* material = m_Material;
    return material != nullptr && material->GetMaterialIndex() > 0 ? material->GetMaterialIndex() : 0;
}

bool Collider::FinalizeShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    desc.flags |= TriggerFlags(m_IsTrigger);
    desc.userData = this;
    // A class without materials keeps the index its shape asks for.
    if (SupportsMaterial())
        desc.materialIndex = GetMaterialIndex();
    desc.group = static_cast<uint16_t>(GetGameObject().GetLayer());
    // A size from data that is NaN or infinite is refused here, so that no
    // such value reaches the kit.
    const bool finite = std::isfinite(desc.radius) && std::isfinite(desc.height) &&
                        IsFiniteVector3(FromKit(desc.halfExtents));
    if (!finite)
    {
        ErrorStringObject(kIllegalParameters, this);
        return false;
    }
    return true;
}

void Collider::Create(Rigidbody* ignoreRigidbody)
{
    Cleanup();
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled || GetDynamicsScene() == nullptr)
        return;
    if (Rigidbody* body = FindNewAttachedRigidbody(ignoreRigidbody))
    {
        m_AttachedBody = body;
        body->AttachCollider(*this);
        // A collider the body could not take leaves its list again, so the
        // body never keeps one it does not hold a shape of.
        if (m_Shape == nullptr)
        {
            m_AttachedBody = nullptr;
            body->DetachCollider(*this);
        }
        return;
    }
    PhysicsKit::ShapeDesc shape;
    if (!FillShapeDesc(shape) || !FinalizeShapeDesc(shape))
        return;
    PhysicsKit::ActorDesc actor;
    Vector3f position;
    Quaternionf rotation;
    GetWorldShapePose(position, rotation);
    actor.globalPose.position = ToKit(position);
    actor.globalPose.rotation = ToKit(rotation);
    if (!IsFinitePose(actor.globalPose))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", this);
        return;
    }
    actor.shapes.push_back(shape);
    m_StaticActor = GetDynamicsScene()->createActor(actor);
    if (m_StaticActor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, this);
        return;
    }
    m_Shape = m_StaticActor->getShape(0);
    UpdateStaticActorGroup(gameObject->GetSupportedMessages());
}

std::shared_ptr<const PhysicsKit::CCDSkeleton> Collider::CreateCCDSkeleton(float) const { return nullptr; }

bool Collider::MakeShapeDescForBody(const Rigidbody& body, PhysicsKit::ShapeDesc& desc)
{
    if (!FillShapeDesc(desc) || !FinalizeShapeDesc(desc))
        return false;
    if (body.m_CollisionDetection != 0)
    {
        if (body.m_CollisionDetection == 2)
            desc.flags |= PhysicsKit::kDynamicDynamicCCD;
        desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
    }
    Vector3f position;
    Quaternionf rotation;
    GetWorldShapePose(position, rotation);
    Transform* bodyTransform = body.GetGameObjectPtr() != nullptr ? body.GetGameObject().QueryComponent<Transform>()
                                                                   : nullptr;
    if (bodyTransform == nullptr)
        return false;
    // The shape's pose in the body's frame, without the body's scale.
    const Quaternionf inverse = Conjugate(bodyTransform->GetRotation());
    PhysicsKit::Pose local;
    local.position = ToKit(RotateVectorByQuat(inverse, position - bodyTransform->GetPosition()));
    local.rotation = ToKit(Normalize(inverse * rotation));
    if (!IsFinitePose(local))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", this);
        return false;
    }
    desc.localPose = local;
    m_LocalPose = local;
    return true;
}

void Collider::BodyActorRebuilt(PhysicsKit::Actor* actor, int index)
{
    m_Shape = actor != nullptr && index >= 0 && index < actor->getNbShapes() ? actor->getShape(index) : nullptr;
}

void Collider::Cleanup()
{
    if (m_StaticActor != nullptr)
    {
        if (PhysicsKit::Scene* scene = GetDynamicsScene())
            scene->releaseActor(*m_StaticActor);
        m_StaticActor = nullptr;
    }
    Rigidbody* body = m_AttachedBody;
    m_AttachedBody = nullptr;
    m_Shape = nullptr;
    if (body != nullptr)
        body->DetachCollider(*this);
}

void Collider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateShapeIfNeeded()
{
    if (m_Shape == nullptr)
        Create(nullptr);
}

void Collider::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    Cleanup();
    CreateShapeIfNeeded();
}

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    // The loaded values (sizes, material, trigger flag) reach a live static
    // shape in place where its class can resize it; otherwise, and on a
    // body, the shape is made again.
    if (m_Shape != nullptr)
    {
        if (m_AttachedBody == nullptr && ScaleChanged())
        {
            FetchPoseFromTransform();
            if (SupportsMaterial())
                m_Shape->setMaterial(GetMaterialIndex());
            SetIsTrigger(m_IsTrigger);
        }
        else
            ReCreate();
    }
    CreateShapeIfNeeded();
}

void Collider::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Collider::UpdateStaticActorGroup(int mask)
{
    if (m_StaticActor == nullptr)
        return;
    // The kit takes an actor's group with the actor; a static actor of one
    // shape is made again with the group its game object's handlers ask.
    const uint16_t group = (mask & 1) != 0 ? 2 : (mask & 2) != 0 ? 1 : 0;
    if (m_StaticActor->getGroup() == group)
        return;
    PhysicsKit::ShapeDesc shape;
    if (!FillShapeDesc(shape) || !FinalizeShapeDesc(shape))
        return;
    PhysicsKit::ActorDesc actor;
    actor.globalPose = m_StaticActor->getGlobalPose();
    actor.group = group;
    actor.shapes.push_back(shape);
    GetDynamicsScene()->releaseActor(*m_StaticActor);
    m_Shape = nullptr;
    m_StaticActor = GetDynamicsScene()->createActor(actor);
    if (m_StaticActor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, this);
        return;
    }
    m_Shape = m_StaticActor->getShape(0);
}

void Collider::SupportedMessagesDidChange(int mask)
{
    Super::SupportedMessagesDidChange(mask);
    if (m_Shape != nullptr)
        UpdateStaticActorGroup(mask);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    // A static shape takes the flags in place. On a body the kit fixes a
    // shape's flags at creation, and a trigger shape also leaves the body's
    // mass, so the whole body is made again.
    if (m_Shape != nullptr && m_AttachedBody == nullptr)
    {
        const uint32_t kept = m_Shape->getFlags() & ~(PhysicsKit::kTriggerEnable | PhysicsKit::kDisableRaycasting);
        if (m_Shape->setFlags(kept | TriggerFlags(trigger)))
            return;
    }
    ReCreate();
}

void Collider::SetMaterial(PhysicMaterial* material)
{
    if (!SupportsMaterial())
    {
        ErrorStringObject(std::string("Setting the Material property is not supported for Colliders of type ") +
                              GetClassName() + ".",
                          this);
    }
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial(GetMaterialIndex());
}

void Collider::SetupLayer()
{
    if (m_Shape != nullptr && GetGameObjectPtr() != nullptr)
        m_Shape->setGroup(static_cast<uint16_t>(GetGameObject().GetLayer()));
}

AABB Collider::GetBounds() const
{
    if (m_Shape != nullptr)
    {
        PhysicsKit::Vec3 min, max;
        m_Shape->getWorldBounds(min, max);
        return AABB(MinMaxAABB(FromKit(min), FromKit(max)));
    }
    Transform* transform = GetTransformPtr();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f::zero, Vector3f::zero);
}

void Collider::FetchPoseFromTransform()
{
    if (m_StaticActor == nullptr)
        return;
    PhysicsKit::Pose pose;
    Vector3f position;
    Quaternionf rotation;
    GetWorldShapePose(position, rotation);
    pose.position = ToKit(position);
    pose.rotation = ToKit(rotation);
    if (!IsFinitePose(pose))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", this);
        return;
    }
    m_StaticActor->setGlobalPose(pose);
}

void Collider::GeometryChanged()
{
    // A body's mass follows its shapes, and the kit keeps a shape's place on
    // its body for life: on a body the shape is made again.
    if (m_Shape != nullptr && m_AttachedBody == nullptr && ScaleChanged())
    {
        FetchPoseFromTransform();
        return;
    }
    ReCreate();
}

void Collider::TransformChanged(int changes)
{
    if (m_Shape == nullptr)
        return;
    // While the manager writes bodies' poses back, a body's colliders move
    // with its actor already.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->IsTransformMessageEnabled() && m_AttachedBody != nullptr)
        return;
    if ((changes & Transform::kParentingChanged) != 0 && FindNewAttachedRigidbody(nullptr) != m_AttachedBody)
    {
        ReCreate();
        return;
    }
    if ((changes & Transform::kScaleChanged) != 0)
    {
        GeometryChanged();
        return;
    }
    if (m_AttachedBody == nullptr)
    {
        FetchPoseFromTransform();
        return;
    }
    if (PoseOnBodyMoved())
        m_AttachedBody->RebuildActor();
}

bool Collider::PoseOnBodyMoved()
{
    // The kit's shapes keep their local pose for life: a pose that moved
    // relative to the body takes a new actor.
    const PhysicsKit::Pose before = m_LocalPose;
    PhysicsKit::ShapeDesc probe;
    if (m_AttachedBody == nullptr || !MakeShapeDescForBody(*m_AttachedBody, probe))
        return false;
    return Magnitude(FromKit(probe.localPose.position) - FromKit(before.position)) > 1e-6f ||
           1.0f - std::fabs(Dot(FromKit(probe.localPose.rotation), FromKit(before.rotation))) > 1e-6f;
}
