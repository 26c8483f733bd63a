// Collider2D: the fixtures' life (creation, release, rebuilds on moves and
// reparenting), the choice of body and frame, material and trigger flag.
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Keeps a collider's Box2D fixtures in step with its game object. Enabling, loading, moving and
// reparenting lead to CreateInternal or RecreateCollider; the concrete class takes body and matrix
// from BeginCreate and hands its shapes to FinalizeCreate, which fills m_Fixtures. Cleanup is the
// way back: it marks the collider's contact pairs, empties m_Fixtures and destroys the fixtures.
// That order matters, because destroying a fixture reports the end of its contacts and the mark
// decides what becomes of the pair. Fixtures of one build share a body, so it is read from the
// first one.
void OnCollider2DTransformChanged(void* receiver, int, MessageData& data)
{
    // Goes through Object because a cast straight from void* to the derived class would apply no
    // base offset.
    static_cast<Collider2D*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(data.data));
}

void OnCollider2DLayerChanged(void* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(static_cast<Object*>(receiver))->LayerChanged();
}

// A turn by t about z has z = sin(t/2) and w = cos(t/2). For 90 degrees both are 0.707, atan2
// gives pi/4, and doubling it gives pi/2.
float BodyAngleOf(const Quaternionf& q) { return 2.f * std::atan2(q.z, q.w); }

Matrix4x4f RotationAboutZ(float angle)
{
    Matrix4x4f m;
    m.SetIdentity();
    const float c = std::cos(angle), s = std::sin(angle);
    m.Get(0, 0) = c;
    m.Get(0, 1) = -s;
    m.Get(1, 0) = s;
    m.Get(1, 1) = c;
    return m;
}

Matrix4x4f Multiply4x4(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// The rigidbody of the game object itself that may take fixtures.
Rigidbody2D* UsableRigidbodyOn(const Vexel::GameObject& gameObject, const Rigidbody2D* ignore)
{
    Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(gameObject.QueryComponentExactTypeImplementation(Rigidbody2D::kClassID));
    // A rigidbody without a body cannot take fixtures yet, so the search goes on past it as if it
    // were absent.
    if (rigidbody == nullptr || rigidbody == ignore || !gameObject.IsActive() || rigidbody->GetBody() == nullptr)
        return nullptr;
    return rigidbody;
}
}

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Collider2D::~Collider2D()
{
    // Box2D keeps pointers to this collider in the fixtures' user data and
    // the listener in its pair records; none may outlive it.
    Cleanup(false);
    // Cleanup marks the pair records but does not erase them; here they go at once, before their
    // collider pointers dangle.
    if (GetPhysics2DManager() != nullptr)
        GetPhysics2DManager()->DestroyColliderCollisions(this);
}

void Collider2D::RegisterMessages(int classID)
{
    Vexel::GameObject::RegisterMessageHandler(classID, kTransformChanged, &OnCollider2DTransformChanged,
                                              kMessageParamInt);
    Vexel::GameObject::RegisterMessageHandler(classID, kLayerChanged, &OnCollider2DLayerChanged, 0);
}

void Collider2D::InitializeClass() { RegisterMessages(kClassID); }

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() &&
        (mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad || int(mode) == 16))
        RecreateCollider(int(mode) == 16, nullptr);
}

void Collider2D::AddToManager()
{
    // Fixtures may already exist from AwakeFromLoad; a second build would double them.
    if (m_Fixtures.empty())
        CreateInternal(nullptr);
}

void Collider2D::RemoveFromManager() { Cleanup(false); }

void Collider2D::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->DestroyColliderCollisions(this);
}

void Collider2D::RecreateCollider(bool keepContacts, Rigidbody2D* ignoreRigidbody)
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        Cleanup(false);
        return;
    }
    // Contacts are kept only if fixtures follow. A disabled collider gets none, so its pairs are
    // dropped without an exit message.
    Cleanup(GetEnabled() && keepContacts);
    if (GetEnabled())
        CreateInternal(ignoreRigidbody);
}

void Collider2D::Cleanup(bool keepContacts)
{
    // The world took the fixtures with it when it was torn down.
    if (GetPhysics2DWorld() == nullptr)
        m_Fixtures.clear();
    if (!m_Fixtures.empty())
    {
        // Must come before the fixtures are destroyed: EndPair runs during the destruction and
        // leaves records marked none or recreating as they are.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->SetColliderCollisions(this, keepContacts ? Collision2D::kContactRecreating
                                                              : Collision2D::kContactNone);
        b2Body* body = m_Fixtures.front()->GetBody();
        // Taken out of the member first: destroying a fixture reports the
        // end of its contacts, and a receiver may reach this collider.
        std::vector<b2Fixture*> fixtures;
        fixtures.swap(m_Fixtures);
        for (b2Fixture* fixture : fixtures)
        {
            // The sensor pairs hold raw fixture pointers, and ending them reads the fixture's
            // collider, so this has to precede DestroyFixture.
            GetCollisionListener2D().ForgetFixture(fixture);
            body->DestroyFixture(fixture);
        }
        // Box2D recomputes the body's mass as fixtures go, so the rigidbody's own rule is applied
        // again once, after the last one.
        if (Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(body))
            rigidbody->ApplyMassRule();
    }
    m_ShapeInvalid = 0;
}

bool Collider2D::CalculateColliderTransformation(Rigidbody2D* ignoreRigidbody, b2Body*& body, Matrix4x4f& matrix)
{
    Transform* transform = static_cast<Transform*>(GetGameObject().QueryComponentTransform());
    if (transform == nullptr)
        return false;
    const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
    if (UsableRigidbodyOn(GetGameObject(), ignoreRigidbody) != nullptr)
    {
        body = UsableRigidbodyOn(GetGameObject(), ignoreRigidbody)->GetBody();
        // The body already stands at the object's position. With the translation left in, an
        // object at (10, 0) would have its shape 10 units off the body.
        Matrix4x4f noTranslation = localToWorld;
        noTranslation.Get(0, 3) = noTranslation.Get(1, 3) = noTranslation.Get(2, 3) = 0.f;
        // Takes out the body's rotation, which Box2D adds itself. Scale stays in the matrix,
        // because a Box2D body has none.
        matrix = Multiply4x4(RotationAboutZ(-BodyAngleOf(transform->GetRotation())), noTranslation);
        return true;
    }
    // Nearest ancestor wins; one that is inactive, ignored or without a body is passed over.
    for (Transform* ancestor = transform->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        Vexel::GameObject* ancestorObject = ancestor->GetGameObjectPtr();
        Rigidbody2D* rigidbody = ancestorObject != nullptr ? UsableRigidbodyOn(*ancestorObject, ignoreRigidbody) : nullptr;
        if (rigidbody == nullptr)
            continue;
        body = rigidbody->GetBody();
        const Vector3f position = ancestor->GetPosition();
        Matrix4x4f toBody;
        toBody.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
        // World space is moved and then turned into the ancestor's frame. With the ancestor at (5,
        // 0) turned by 90 degrees, a child at (5, 2) becomes (0, 2) and then (2, 0).
        matrix = Multiply4x4(Multiply4x4(RotationAboutZ(-BodyAngleOf(ancestor->GetRotation())), toBody), localToWorld);
        return true;
    }
    // No rigidbody applies, so the shapes go on the ground body in world coordinates.
    body = GetPhysicsGroundBody2D();
    matrix = localToWorld;
    return body != nullptr;
}

bool Collider2D::BeginCreate(Rigidbody2D* ignoreRigidbody, b2Body*& body, Matrix4x4f& matrix)
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() &&
           CalculateColliderTransformation(ignoreRigidbody, body, matrix);
}

void Collider2D::FinalizeCreate(b2FixtureDef& definition, b2Body* body, const std::vector<b2Shape*>* shapes)
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // BeginCreate does not look at the enabled flag; this is where a disabled collider is kept
    // from getting fixtures.
    if (gameObject == nullptr || !gameObject->IsActive() || !GetEnabled() || body == nullptr)
        return;
    // The collider's own material comes first, then the settings' default, then the fixed friction
    // 0.4 and bounciness 0.
    PhysicsMaterial2D* material = PersistentIDToObjectOfClass<PhysicsMaterial2D>(m_Material.GetInstanceID());
    if (material == nullptr)
        if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            material = PersistentIDToObjectOfClass<PhysicsMaterial2D>(settings->m_DefaultMaterial.GetInstanceID());
    definition.friction = material != nullptr ? material->friction : 0.4f;
    definition.restitution = material != nullptr ? material->bounciness : 0.f;
    // The settings' velocity threshold, which Box2D takes per fixture.
    definition.restitutionThreshold = GetBox2DTuning().velocityThreshold;
    definition.density = 1.f;
    // Box2D copies the definition when it creates the fixture, so the collider has to be in it by
    // then; filter and listener find the collider through it.
    Box2DAdapter::SetCollider(definition, this);
    definition.isSensor = m_IsTrigger;
    // Without a list the caller must have set definition.shape. With one, each shape gets a
    // fixture of its own with the same properties.
    if (shapes == nullptr)
        m_Fixtures.push_back(body->CreateFixture(&definition));
    else
        for (b2Shape* shape : *shapes)
        {
            b2FixtureDef copy = definition;
            copy.shape = shape;
            m_Fixtures.push_back(body->CreateFixture(&copy));
        }
    if (Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(body))
        rigidbody->ApplyMassRule();
}

Rigidbody2D* Collider2D::GetRigidbody() const
{
    if (m_Fixtures.empty())
        return nullptr;
    b2Body* body = m_Fixtures.front()->GetBody();
    // A static body counts as no rigidbody, so colliders on the ground body return null here.
    return body != nullptr && body->GetType() != b2_staticBody ? Box2DAdapter::GetRigidbody(body) : nullptr;
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

float Collider2D::GetDepth() const
{
    Transform* transform = static_cast<Transform*>(GetGameObject().QueryComponentTransform());
    return transform != nullptr ? transform->GetPosition().z : 0.f;
}

void Collider2D::TransformChanged(int changes)
{
    Physics2DManager* manager = GetPhysics2DManager();
    // While transform messages are switched off in the manager, moves do not rebuild fixtures.
    if (!IsAddedToManager() || manager == nullptr || !manager->IsTransformMessageEnabled())
        return;
    if (changes & Transform::kParentingChanged)
    {
        Rigidbody2D* current = nullptr;
        if (!m_Fixtures.empty() && m_Fixtures.front()->GetBody()->GetType() != b2_staticBody)
            current = Box2DAdapter::GetRigidbody(m_Fixtures.front()->GetBody());
        // A new parent matters by itself only if it leads to another rigidbody; otherwise the
        // position, rotation and scale flags below decide.
        if (current != Rigidbody2D::FindRigidbody(GetGameObjectPtr(), nullptr))
        {
            RecreateCollider(true, nullptr);
            return;
        }
    }
    if (changes & (Transform::kScaleChanged | Transform::kPositionChanged | Transform::kRotationChanged))
        RecreateCollider(true, nullptr);
}

void Collider2D::LayerChanged()
{
    // Refilter makes Box2D ask ShouldCollide again with the new layer, so the fixtures need no
    // rebuild.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

bool Collider2D::GetLocalBounds(Vector3f& center, Vector3f& extent) const
{
    AABB bounds;
    // The pointer is tested first because GetGameObject is dereferenced next. On failure center
    // and extent are left untouched.
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return false;
    center = bounds.m_Center;
    extent = bounds.m_Extent;
    return true;
}
