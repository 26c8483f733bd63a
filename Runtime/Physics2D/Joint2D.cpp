// Joint2D and AnchoredJoint2D: the joint's life, the bodies it joins and
// the scaled anchors.
#include "Runtime/Physics2D/Joint2D.h"

#include <cmath>
#include <cstdio>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsFiniteAnchor2D(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The scale falls back to one when the object has no transform, which leaves the anchors as
// stored.
Vector3f WorldScaleOf2D(const Vexel::GameObject& gameObject)
{
    Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform());
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
}
}

Joint2D::~Joint2D()
{
    // In a destructor the virtual call reaches Joint2D::Cleanup, not an override in a derived
    // joint, whose part is already gone.
    if (m_Joint != nullptr)
        Cleanup(true);
}

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDefaultAwakeFromLoad)
        ReCreate(false);
}

void Joint2D::Reset()
{
    Super::Reset();
    Cleanup(true);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::Deactivate(Vexel::DeactivateOperation operation)
{
    // The flag is true only when the component or its game object is being destroyed, not when it
    // is merely switched off. Joint2D::Cleanup ignores it; it is there for overrides.
    Cleanup(operation == Vexel::kWillDestroySingleComponentDeactivate ||
            operation == Vexel::kWillDestroyGameObjectDeactivate);
    Super::Deactivate(operation);
}

void Joint2D::ReCreate(bool forget)
{
    // The old joint goes even when the object is inactive or disabled, so in that case the call
    // ends with no joint at all.
    Cleanup(forget);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && GetEnabled())
        Create();
}

// Calling it again does nothing. Box2D destroys a body's joints along with the body, so this has
// to run before either body goes, or m_Joint would dangle.
void Joint2D::Cleanup(bool)
{
    if (m_Joint == nullptr)
        return;
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

Rigidbody2D* Joint2D::GetConnectedRigidBody() const
{
    return PersistentIDToObjectOfClass<Rigidbody2D>(m_ConnectedRigidBody.GetInstanceID());
}

b2Body* Joint2D::FetchBodyA()
{
    Rigidbody2D* rigidbody =
        static_cast<Rigidbody2D*>(GetGameObject().QueryComponentExactTypeImplementation(Rigidbody2D::kClassID));
    if (rigidbody == nullptr)
        return nullptr;
    // The body is requested before it is read, so a joint built ahead of its rigidbody's body can
    // still attach.
    rigidbody->Create();
    return rigidbody->GetBody();
}

b2Body* Joint2D::FetchBodyB()
{
    Rigidbody2D* rigidbody = GetConnectedRigidBody();
    if (rigidbody == nullptr)
        return GetPhysicsGroundBody2D();
    rigidbody->Create();
    return rigidbody->GetBody();
}

// A concrete joint fills in its own settings and this adds the shared ones. m_Joint must be null
// on entry, as it is overwritten; ReCreate ensures that by cleaning up first. On each early return
// it stays null.
void Joint2D::FinalizeCreateJoint(b2JointDef& definition)
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    b2World* world = GetPhysics2DWorld();
    if (gameObject == nullptr || !gameObject->IsActive() || world == nullptr)
        return;
    b2Body* bodyA = FetchBodyA();
    b2Body* bodyB = FetchBodyB();
    // Without its own Rigidbody2D a joint has nothing to hold.
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    // Box2D asserts that a joint's two bodies differ.
    if (bodyA == bodyB)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Cannot create 2D joint on '%s' as it connects to itself.\n",
                      gameObject->GetName());
        DebugStringToFile(message, 0, "", __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    definition.bodyA = bodyA;
    definition.bodyB = bodyB;
    definition.collideConnected = m_CollideConnected;
    // FromJoint reads this pointer back as a Joint2D, so it has to be stored as exactly that type.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(&definition);
    // Creating a joint does not wake its bodies in Box2D, and a sleeping pair would ignore the new
    // constraint.
    bodyA->SetAwake(true);
    bodyB->SetAwake(true);
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component discards the whole anchor: (NaN, 3) becomes (0, 0).
    if (!IsFiniteAnchor2D(m_Anchor))
        m_Anchor = Vector2f(0.f, 0.f);
    if (!IsFiniteAnchor2D(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.f, 0.f);
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.f, 0.f);
    m_ConnectedAnchor = Vector2f(0.f, 0.f);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Without a live joint the value is only stored, and the next Create picks it up.
    if (m_Joint != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        ReCreate(false);
}

bool AnchoredJoint2D::PrepareAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB)
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    Rigidbody2D* connected = GetConnectedRigidBody();
    // An unset reference means the ground body, but a set one whose object is gone or inactive
    // means no joint. Without this test such a joint would be pinned to the world instead.
    if (!m_ConnectedRigidBody.IsNull() &&
        (connected == nullptr || connected->GetGameObjectPtr() == nullptr || !connected->GetGameObject().IsActive()))
        return false;
    const Vector3f a = WorldScaleOf2D(*gameObject);
    const Vector3f b = connected != nullptr ? WorldScaleOf2D(connected->GetGameObject()) : Vector3f(1, 1, 1);
    // Box2D bodies carry no scale, so it is multiplied in here: anchor (0.5, 1) at scale (2, 3)
    // becomes (1, 3). The ground body sits unrotated at the origin, so with no connected rigidbody
    // the second anchor is a world position.
    localAnchorA.Set(m_Anchor.x * a.x, m_Anchor.y * a.y);
    localAnchorB.Set(m_ConnectedAnchor.x * b.x, m_ConnectedAnchor.y * b.y);
    return true;
}
