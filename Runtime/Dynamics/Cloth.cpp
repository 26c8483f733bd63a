// The interactive cloth: made from its mesh in world space, simulated in
// the main physics scene.
#include "Runtime/Dynamics/Cloth.h"

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Vexel
{
namespace
{
constexpr const char* kInteractiveAboveZero = "value must be greater than 0";
constexpr const char* kInteractiveNotNegative = "value must be greater than or equal to 0";
constexpr const char* kInteractiveAtMostOne = "value must be smaller than or equal to 1";

// NaN fails every comparison and is taken as the low end.
float InteractiveNotNegative(float value, const Object* context)
{
    if (!(value >= 0.0f))
    {
        ErrorStringObject(kInteractiveNotNegative, context);
        return 0.0f;
    }
    return value;
}

// At most one message is logged per call: -0.2 and NaN become 0 in the first check and then pass
// the second, while 1.5 passes the first and becomes 1.
float InteractiveUnit(float value, const Object* context)
{
    value = InteractiveNotNegative(value, context);
    if (value > 1.0f)
    {
        ErrorStringObject(kInteractiveAtMostOne, context);
        return 1.0f;
    }
    return value;
}
}  // namespace

InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode) : Cloth(label, mode), m_ClothUpdateNode(this)
{
}

// The node is a member of this object, so it must leave the update list before its memory goes.
InteractiveCloth::~InteractiveCloth() { BaseBehaviourManager::RemoveBehaviour(m_ClothUpdateNode); }

void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_TearFactor = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_AttachedColliders.clear();
}

void InteractiveCloth::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_ClothUpdateNode, -1); }

void InteractiveCloth::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_ClothUpdateNode); }

// Builds the kit cloth anew from the mesh and the current members. The setters that cannot change
// a live cloth call it too, so it starts by dropping the old one. An early return leaves the
// component without a kit cloth, which the other methods test for.
void InteractiveCloth::Create()
{
    Cleanup();
    // Noted so that AwakeFromLoad can tell a changed mesh from changed values.
    m_MeshAtCreation = m_Mesh.GetInstanceID();
    if (m_Mesh.GetInstanceID() == 0 || static_cast<Mesh*>(m_Mesh) == nullptr)
        return;
    // The new cloth is whole again, so it may hold pressure even if the one before was torn.
    m_Torn = false;
    if (!SetupMeshData(true, false, m_TearFactor > 0.0f ? 2 : 1))
        return;
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    PhysicsKit::ClothDesc desc;
    SetupClothDesc(desc, true);
    // A density of 0 (clamped from a bad value) is the kit's smallest.
    desc.density = m_Density > 0.0f ? m_Density : 1e-6f;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // The member holds the stretch beyond rest length that the kit counts from 1: 0.5 is passed as
    // 1.5. At 0 the cloth is not tearable and the description keeps its own factor.
    if (m_TearFactor > 0.0f)
        desc.tearFactor = m_TearFactor + 1.0f;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // Clears a bit as well as setting it, so the result does not depend on the flags
    // SetupClothDesc left.
    auto flag = [&](uint32_t bit, bool on) { desc.flags = on ? (desc.flags | bit) : (desc.flags & ~bit); };
    flag(PhysicsKit::kClothPressure, m_Pressure > 0.0f);
    flag(PhysicsKit::kClothCollisionTwoWay, m_CollisionResponse > 0.0f);
    flag(PhysicsKit::kClothTearable, m_TearFactor > 0.0f);
    if (desc.clothMesh == nullptr)
        return;
    m_KitScene = scene;
    m_KitCloth = scene->createCloth(desc);
    if (m_KitCloth == nullptr)
    {
        // The cooked mesh goes with the description.
        m_KitScene = nullptr;
        return;
    }
    // Comes last because AttachToCollider needs m_KitCloth. Only the entries of this list are
    // attached again after a rebuild.
    for (const ClothAttachment& attachment : m_AttachedColliders)
        AttachToCollider(attachment.m_Collider, attachment.m_Tearable, attachment.m_TwoWayInteraction);
}

void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (collider == nullptr || m_KitCloth == nullptr)
        return;
    // The collider may not have made its shape yet. One that is disabled or on an inactive object
    // still has none afterwards, and the attachment is skipped without a message.
    collider->CreateShapeIfNeeded();
    PhysicsKit::Shape* shape = collider->GetShape();
    if (shape == nullptr)
        return;
    m_KitCloth->attachToShape(*shape, (twoWay ? uint32_t{PhysicsKit::kClothAttachmentTwoWay} : 0u) |
                                          (tearable ? uint32_t{PhysicsKit::kClothAttachmentTearable} : 0u));
    m_NeedsWakeUp = true;
}

// Tearing splits vertices, so a reported count above the mesh's own shows it: 103 reported for 100
// means torn, while an equal or lower count does not. m_Torn then stays set until the next Create.
void InteractiveCloth::NoteTearing()
{
    if (m_KitCloth != nullptr && m_ReportedVertexCount > m_VertexCount)
    {
        m_Torn = true;
        SetKitFlag(PhysicsKit::kClothPressure, false);
    }
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    NoteTearing();
}

void InteractiveCloth::ProcessMeshForRenderer()
{
    // Checked before the base class processes the output, and before ClothRenderer clears the
    // reported count that the check relies on.
    NoteTearing();
    Super::ProcessMeshForRenderer();
}

void InteractiveCloth::PauseSimulation()
{
    Super::PauseSimulation();
    // A paused cloth is held still and taken out of collision; ResumeSimulation clears the same
    // two bits, so the two methods must name the same flags.
    SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, false);
}

void InteractiveCloth::SetFriction(float value)
{
    StoreValue(m_Friction, InteractiveUnit(value, this));
    if (m_KitCloth != nullptr)
        m_KitCloth->setFriction(m_Friction);
}

void InteractiveCloth::SetDensity(float value)
{
    if (!(value > 0.0f))
    {
        ErrorStringObject(kInteractiveAboveZero, this);
        value = 0.0f;
    }
    StoreValue(m_Density, value);
    // A new density takes a new cloth, which also loses its present shape and tears. The kit's
    // value is compared, not the old member, because loading writes m_Density directly and
    // AwakeFromLoad then passes the member to its own setter.
    if (m_KitCloth != nullptr && m_KitCloth->getDensity() != m_Density)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    StoreValue(m_Pressure, InteractiveNotNegative(value, this));
    if (m_KitCloth == nullptr)
        return;
    // A torn cloth keeps the stored pressure but does not apply it; the value takes effect when
    // Create makes a whole cloth.
    if (m_Pressure > 0.0f && !m_Torn)
    {
        m_KitCloth->setPressure(m_Pressure);
        SetKitFlag(PhysicsKit::kClothPressure, true);
    }
    else
        SetKitFlag(PhysicsKit::kClothPressure, false);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    StoreValue(m_CollisionResponse, InteractiveNotNegative(value, this));
    if (m_KitCloth == nullptr)
        return;
    // At 0 the kit keeps its former coefficient, and clearing the flag below is what turns the
    // response off.
    if (m_CollisionResponse > 0.0f)
        m_KitCloth->setCollisionResponseCoefficient(m_CollisionResponse);
    SetKitFlag(PhysicsKit::kClothCollisionTwoWay, m_CollisionResponse > 0.0f);
}

void InteractiveCloth::SetTearFactor(float value)
{
    StoreValue(m_TearFactor, InteractiveNotNegative(value, this));
    if (m_KitCloth == nullptr)
        return;
    // Whether a cloth can tear is settled at creation, so crossing 0 rebuilds it: 0 to 0.5 calls
    // Create, while 0.5 to 0.8 only sends 1.8 to the live cloth.
    const bool tearable = (m_KitCloth->getFlags() & PhysicsKit::kClothTearable) != 0;
    if ((m_TearFactor > 0.0f) != tearable)
        Create();
    else if (m_TearFactor > 0.0f)
        m_KitCloth->setTearFactor(m_TearFactor + 1.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    StoreValue(m_AttachmentTearFactor, InteractiveNotNegative(value, this));
    if (m_KitCloth != nullptr && m_AttachmentTearFactor > 0.0f)
        m_KitCloth->setAttachmentTearFactor(m_AttachmentTearFactor + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    StoreValue(m_AttachmentResponse, InteractiveUnit(value, this));
    if (m_KitCloth != nullptr)
        m_KitCloth->setAttachmentResponseCoefficient(m_AttachmentResponse);
}

void InteractiveCloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_KitCloth != nullptr)
    {
        // The rebuild may leave no kit cloth, which is why the setters below test for it
        // themselves.
        if (m_Mesh.GetInstanceID() != m_MeshAtCreation)
            Create();
        // Loading wrote the members unchecked. Passing each through its setter clamps it and sends
        // it to the live cloth.
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        // The tear factor and density come last because they may call Create, which should read
        // the other members after they have been clamped.
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::AwakeFromLoad(mode);
}
}  // namespace Vexel
