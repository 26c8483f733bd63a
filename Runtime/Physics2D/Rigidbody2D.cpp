// Rigidbody2D: the body's life, the mass rule, forces, sleep, and the
// body following transform changes made from outside the physics.
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
// Box2D keeps angles and angular speeds in radians; GetAngularVelocity uses this factor to hand
// out degrees.
constexpr float kRadiansToDegrees2D = 57.29578f;

void OnRigidbody2DTransformChanged(void* receiver, int, MessageData& data)
{
    // The untyped receiver goes back to Object first and is then cast down, so the compiler
    // applies whatever base offset lies between the two types. The message's integer payload is
    // the mask of transform change flags.
    static_cast<Rigidbody2D*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(data.data));
}

void OnRigidbody2DRootMotion(void* receiver, int, MessageData& data)
{
    // A message without motion data is dropped here, because ApplyRootMotionBuiltin takes a
    // reference and cannot be given null.
    if (RootMotionData* motion = data.GetPointer<RootMotionData>())
        static_cast<Rigidbody2D*>(static_cast<Object*>(receiver))->ApplyRootMotionBuiltin(*motion);
}

// Twist about z in radians; x and y of the quaternion are ignored. For a quarter turn z = w =
// 0.7071, atan2 gives pi/4 and the result is pi/2. The negated quaternion is the same rotation but
// yields -3pi/2, so results may differ by a full turn and callers that need a difference must wrap
// it, as SetAngularMoveState does.
float AngleOfRotation2D(const Quaternionf& rotation) { return 2.f * std::atan2(rotation.z, rotation.w); }

// The comparison is written negated so that NaN, which fails every comparison, falls to lo instead
// of passing through. A NaN mass thus becomes 0.0001, and infinity becomes hi.
float ClampRange2D(float value, float lo, float hi) { return !(value >= lo) ? lo : std::min(hi, value); }

Transform* TransformOf(const Vexel::Component& component)
{
    return static_cast<Transform*>(component.GetGameObject().QueryComponentTransform());
}

// Walks depth first, an object's own colliders before those of its children. An inactive object
// ends its whole branch. A child with its own Rigidbody2D does not stop the walk, so its colliders
// are listed too.
void CollectColliders2D(Transform& transform, std::vector<Collider2D*>& out)
{
    Vexel::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vexel::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(Collider2D::kClassID))
            out.push_back(static_cast<Collider2D*>(component));
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectColliders2D(*child, out);
}
}

// Waking goes through here rather than through SetAwake alone, because the rest time kept on the
// component must restart as well; otherwise a woken body would still count as having rested. A
// body without a Rigidbody2D is just woken.
void Box2DAdapter::Wake(b2Body& body)
{
    body.SetAwake(true);
    if (Rigidbody2D* rigidbody = GetRigidbody(&body))
        rigidbody->SetRestTime(0.f);
}

Rigidbody2D::~Rigidbody2D()
{
    // Covers a component destroyed while it still has its body. Cleanup nulls m_Body, so after a
    // normal Deactivate nothing is left to do. The operation passed makes Cleanup tell the joints
    // to forget the body.
    if (m_Body != nullptr)
        Cleanup(Vexel::kWillDestroySingleComponentDeactivate);
}

void Rigidbody2D::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnRigidbody2DTransformChanged,
                                              kMessageParamInt);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnRigidbody2DRootMotion,
                                              kMessageParamRootMotion);
}

void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.f;
    m_LinearDrag = 0.f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_SleepingMode = kStartAwake2D;
    m_CollisionDetection = 0;
}

// Brings loaded values into the ranges the rest of the class relies on. The three mode bytes are
// unsigned, so an upper check is enough: a sleeping mode of 7 turns into kStartAwake2D, an
// interpolation of 3 into 0.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The lower bound keeps the mass above zero: Box2D's SetMassData swaps a mass of zero or less
    // for 1, and the impulse branch of AddForce divides by the mass.
    m_Mass = ClampRange2D(m_Mass, 0.0001f, 1000000.f);
    m_LinearDrag = ClampRange2D(m_LinearDrag, 0.f, 1000000.f);
    m_AngularDrag = ClampRange2D(m_AngularDrag, 0.f, 1000000.f);
    m_GravityScale = ClampRange2D(m_GravityScale, -1000000.f, 1000000.f);
    if (m_Interpolate >= 3)
        m_Interpolate = 0;
    if (m_SleepingMode >= 3)
        m_SleepingMode = kStartAwake2D;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
}

// Returns the nearest rigidbody on an active object, starting with the object itself and going up
// its parents. Passing a rigidbody as ignore makes the search continue above it, which is needed
// while that one is giving up its body. Null means no ancestor qualifies.
Rigidbody2D* Rigidbody2D::FindRigidbody(const Vexel::GameObject* gameObject, const Rigidbody2D* ignore)
{
    if (gameObject == nullptr)
        return nullptr;
    Transform* transform = static_cast<Transform*>(gameObject->QueryComponentTransform());
    for (; transform != nullptr; transform = transform->GetParent())
    {
        Vexel::GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(owner->QueryComponentExactTypeImplementation(kClassID));
        if (rigidbody != nullptr && rigidbody != ignore && owner->IsActive())
            return rigidbody;
    }
    return nullptr;
}

// Does nothing when a body already exists or there is no world, so it may be called repeatedly.
// The definition takes the serialized fields as they stand; no setter needs to run afterwards for
// a new body.
void Rigidbody2D::Create()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr)
        return;
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    Box2DAdapter::SetRigidbody(definition, this);
    definition.bullet = m_CollisionDetection == 1;
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.gravityScale = m_GravityScale;
    definition.fixedRotation = m_FixedAngle;
    definition.allowSleep = m_SleepingMode != kNeverSleep2D;
    // The start-asleep mode matters at this point alone; on a live body SetSleepMode treats it
    // like start-awake.
    definition.awake = m_SleepingMode != kStartAsleep2D;
    definition.enabled = true;
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        if (Transform* transform = TransformOf(*this))
        {
            const Vector3f position = transform->GetPosition();
            const Quaternionf rotation = transform->GetRotation();
            const float angle = AngleOfRotation2D(rotation);
            // A body placed at a non-finite pose poisons the whole island;
            // it starts at the origin instead, as the step would put it.
            if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle))
            {
                definition.position.Set(position.x, position.y);
                definition.angle = angle;
            }
            // Recorded even when the pose was not finite, since these fields hold what the
            // transform says and not where the body is. TransformChanged compares later positions
            // with them.
            m_MovementState.lastWrittenPosition = position;
            m_MovementState.lastWrittenRotation = rotation;
        }
    m_Body = world->CreateBody(&definition);
    // A new dynamic body has no fixtures yet, so the rule gives it the component's mass, its
    // centre at the origin and a central inertia of 1.
    ApplyMassRule();
    m_MovementState.hasInterpolationState = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbodyUpdates(*this);
}

// Sums mass, weighted centre and inertia over the fixtures that count, then rescales the result to
// m_Mass. Must run after any Box2D call that recomputes mass data by itself, such as SetType or
// SetFixedRotation, or the body keeps a mass derived from density and area.
void Rigidbody2D::ApplyMassRule()
{
    if (m_Body == nullptr)
        return;
    b2MassData data;
    if (m_Body->GetType() != b2_dynamicBody)
    {
        // Box2D already zeroes static and kinematic bodies; only the centre
        // is ours to place.
        return;
    }
    float totalMass = 0.f, inertia = 0.f;
    b2Vec2 centre(0.f, 0.f);
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = Box2DAdapter::GetCollider(fixture);
        // Triggers and sensors must not shift the centre of mass, and a fixture without density
        // has no mass to contribute.
        if (fixture->GetDensity() == 0.f || (collider != nullptr && collider->GetIsTrigger()) || fixture->IsSensor())
            continue;
        b2MassData piece;
        fixture->GetMassData(&piece);
        totalMass += piece.mass;
        centre += piece.mass * piece.center;
        // Box2D reports each fixture's inertia about the body origin, not about the fixture's
        // centre, so the values can simply be added.
        inertia += piece.I;
    }
    if (totalMass > 0.f)
        centre *= 1.f / totalMass;
    else
    {
        // With no contributing fixture the divisor becomes 1, which keeps the inertia formula
        // below free of a division by zero.
        totalMass = 1.f;
        centre.SetZero();
    }
    data.mass = m_Mass;
    data.center = centre;
    // Box2D takes the inertia about the body origin and moves it to the
    // centre itself (I - m|c|^2); what it should end with is the fixtures'
    // central inertia scaled from their own mass to the component's.
    const float central = inertia > 0.f ? (inertia - totalMass * b2Dot(centre, centre)) * m_Mass / totalMass : 1.f;
    // Example: one fixture of mass 4 at (2, 0) with inertia 20 about the origin, and m_Mass 2. The
    // central part is (20 - 4 * 4) * 2 / 4 = 2, so 2 + 2 * 4 = 10 is passed, and Box2D takes 8 off
    // again to end with 2.
    data.I = central + m_Mass * b2Dot(centre, centre);
    m_Body->SetMassData(&data);
}

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && m_Body == nullptr)
        Create();
    // Runs when neither flag is set, that is when fields may have changed under a live body. The
    // setters are used so that each value is clamped and its side effects, such as the mass rule
    // and waking, take place.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad)) == 0 && m_Body != nullptr)
    {
        SetMass(m_Mass);
        m_LinearDrag = ClampRange2D(m_LinearDrag, 0.f, 1000000.f);
        m_Body->SetLinearDamping(m_LinearDrag);
        m_AngularDrag = ClampRange2D(m_AngularDrag, 0.f, 1000000.f);
        // A pending angular move holds the damping off until it ends.
        if (!m_MovementState.angularMovePending)
            m_Body->SetAngularDamping(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        SetFixedAngle(m_FixedAngle);
        m_Body->SetBullet(m_CollisionDetection == 1);
        SetSleepMode(m_SleepingMode);
    }
    // Colliders at or below this object may have built their fixtures before this body existed;
    // rebuilding lets them find it.
    if (mode & kInstantiateOrCreateFromCodeAwakeFromLoad)
        InformCollidersOfNewBody();
}

void Rigidbody2D::InformCollidersOfNewBody()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? TransformOf(*this) : nullptr;
    if (transform == nullptr)
        return;
    std::vector<Collider2D*> colliders;
    CollectColliders2D(*transform, colliders);
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled())
            collider->RecreateCollider(false, nullptr);
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = ClampRange2D(mass, 0.0001f, 1000000.f);
    // Without a body this returns at once; the stored mass is then applied by Create.
    ApplyMassRule();
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body != nullptr)
    {
        m_Body->SetFixedRotation(fixedAngle);
        // SetFixedRotation makes Box2D recompute the mass from the fixtures, so the rule has to
        // follow it. SetMassData leaves the rotational inertia at zero while rotation is fixed.
        ApplyMassRule();
    }
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampRange2D(scale, -1000000.f, 1000000.f);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // Losing gravity cannot set a resting body in motion, so a scale of zero lets it sleep on.
    if (m_GravityScale != 0.f)
        Box2DAdapter::Wake(*m_Body);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    // SetType has just reset the mass data. For a body turned dynamic this restores the
    // component's mass; for a kinematic one the call returns early.
    ApplyMassRule();
    Box2DAdapter::Wake(*m_Body);
    if (!kinematic)
        return;
    // During an angular move the body turns on to its target in the step;
    // what it had before the move is gone.
    if (m_MovementState.angularMovePending)
        m_MovementState.savedAngularVelocity = 0.f;
    else
    {
        m_Body->SetLinearVelocity(b2Vec2(0.f, 0.f));
        m_Body->SetAngularVelocity(0.f);
    }
}

void Rigidbody2D::SetSleepMode(int mode)
{
    m_SleepingMode = uint8_t(mode);
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(mode != kNeverSleep2D);
    // A body already asleep would otherwise stay so although sleeping is now forbidden.
    if (mode == kNeverSleep2D)
        Box2DAdapter::Wake(*m_Body);
}

void Rigidbody2D::SetInterpolation(int interpolation)
{
    const uint8_t value = uint8_t(interpolation >= 0 && interpolation < 3 ? interpolation : 0);
    // Out-of-range input has already become 0, so passing 3 to a body without interpolation ends
    // here and spares the manager a rebuild.
    if (value == m_Interpolate)
        return;
    m_Interpolate = value;
    // The manager's interpolation list is only rebuilt when told.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->InterpolationChanged();
}

// A force is accumulated by Box2D and acts over the next step; any other mode is treated as an
// impulse and changes the velocity at once. An impulse of 6 on a mass of 2 adds 3 units a second.
// Bodies that are not dynamic ignore both.
void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    // A non-finite force would make the body's pose NaN at the next step.
    if (!std::isfinite(force.x) || !std::isfinite(force.y))
        return;
    Box2DAdapter::Wake(*m_Body);
    if (mode == kForceMode2DForce)
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else
        m_Body->SetLinearVelocity(m_Body->GetLinearVelocity() + (1.f / m_Body->GetMass()) * b2Vec2(force.x, force.y));
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.f, 0.f);
    const b2Vec2 v = m_Body->GetLinearVelocity();
    return Vector2f(v.x, v.y);
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.f;
    // While a move turns it, the body's own turning is the one it had.
    const float radians =
        m_MovementState.angularMovePending ? m_MovementState.savedAngularVelocity : m_Body->GetAngularVelocity();
    return radians * kRadiansToDegrees2D;
}

void RigidbodyMovementState2D::SetAngularMoveState(float targetAngle)
{
    b2Body* body = owner != nullptr ? owner->GetBody() : nullptr;
    if (body == nullptr || !std::isfinite(targetAngle))
        return;
    float delta = targetAngle - body->GetAngle();
    // Wraps the difference into -pi to pi so the body takes the short way round. From 3 to -3
    // radians the raw difference is -6, which wraps to about 0.283; with a step of 0.02 the body
    // then turns at about 14.16 radians a second.
    delta = std::atan2(std::sin(delta), std::cos(delta));
    // A second target during a pending move must not overwrite the saved value, since the body's
    // current angular velocity is then the move's and not its own.
    if (!angularMovePending)
        savedAngularVelocity = body->GetAngularVelocity();
    if (body->GetType() != b2_staticBody)
    {
        const float step = FixedTimestep2D();
        const float turn = step > 0.f ? delta / step : 0.f;
        if (std::isfinite(turn))
        {
            body->SetAngularVelocity(turn);
            if (turn != 0.f)
                Box2DAdapter::Wake(*body);
        }
    }
    // Damping would slow the turn within the step and leave the body short of its target.
    body->SetAngularDamping(0.f);
    angularMovePending = true;
}

void RigidbodyMovementState2D::ResetAngularMoveState()
{
    if (!angularMovePending)
        return;
    // Cleared first, so further calls return at once and the saved velocity is put back once per
    // move.
    angularMovePending = false;
    b2Body* body = owner != nullptr ? owner->GetBody() : nullptr;
    if (body == nullptr)
        return;
    if (body->GetType() != b2_staticBody)
    {
        body->SetAngularVelocity(savedAngularVelocity);
        if (savedAngularVelocity != 0.f)
            Box2DAdapter::Wake(*body);
    }
    // Read from the component rather than saved at the start, so a drag changed during the move,
    // which AwakeFromLoad holds back, takes effect here.
    body->SetAngularDamping(owner->GetAngularDrag());
}

// A kinematic body is placed directly at its new pose. Any other gets a velocity that covers the
// motion, so collisions still act on it, and an angular move for the rotation. The didApply flag
// makes the motion count once; without a body the flag stays as it was.
void Rigidbody2D::ApplyRootMotionBuiltin(RootMotionData& motion)
{
    if (m_Body == nullptr || motion.didApply)
        return;
    const Vector3f& d = motion.deltaPosition;
    const float targetAngle = AngleOfRotation2D(motion.targetRotation);
    if (m_IsKinematic)
    {
        const b2Vec2 position = m_Body->GetPosition() + b2Vec2(d.x, d.y);
        // Not finite from a clip or a script: the body stays where it is.
        if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(targetAngle))
            m_Body->SetTransform(position, targetAngle);
    }
    else
    {
        const Transform* transform = GetGameObjectPtr() != nullptr ? TransformOf(*this) : nullptr;
        const Quaternionf q = transform != nullptr ? transform->GetRotation() : Quaternionf(0.f, 0.f, 0.f, 1.f);
        const Quaternionf inverse = Conjugate(q);
        float k = 0.f;
        // Turns the frame's displacement into a velocity: 0.1 units at 50 frames a second become 5
        // units a second. Without a time manager k stays 0 and the animation contributes no
        // velocity.
        if (Object* time = GetManagerPtrFromContext(ManagerContext::kTimeManager))
            k = static_cast<TimeManager*>(time)->GetInvDeltaTime();
        const float w = motion.gravityWeight;
        const Vector2f v = GetVelocity();
        const Vector3f local = RotateVectorByQuat(inverse, d * k);
        // Vertical here means the object's own y axis, not the world's, hence the turn into local
        // space and back.
        const float vertical = RotateVectorByQuat(inverse, Vector3f(v.x, v.y, 0.f)).y;
        const Vector3f velocity =
            RotateVectorByQuat(q, Vector3f(local.x, w * vertical + (1.f - w) * local.y, local.z));
        // The animation carries the part of the fall that gravity would
        // otherwise add as well.
        if (m_GravityScale > 0.f)
        {
            Vector2f gravity(m_Body->GetWorld()->GetGravity().x, m_Body->GetWorld()->GetGravity().y);
            if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
                gravity = settings->m_Gravity;
            // Cancels the share of gravity that the weight leaves out. With gravity -10, mass 2,
            // scale 1 and weight 0.25 the force is +15 against a pull of -20, so a quarter of the
            // fall remains.
            AddForce(gravity * (-(1.f - w) * m_GravityScale * m_Mass), kForceMode2DForce);
        }
        if (m_Body->GetType() != b2_staticBody && std::isfinite(velocity.x) && std::isfinite(velocity.y))
        {
            m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
            if (velocity.x != 0.f || velocity.y != 0.f)
                Box2DAdapter::Wake(*m_Body);
        }
        m_MovementState.SetAngularMoveState(targetAngle);
    }
    Box2DAdapter::Wake(*m_Body);
    motion.didApply = true;
}

// Puts the body at rest at the origin. The joints are rebuilt last so that they are made against
// the corrected pose.
void Rigidbody2D::CorrectBodyState()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.f, 0.f), 0.f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.f, 0.f));
        m_Body->SetAngularVelocity(0.f);
    }
    RecreateJoints();
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    // Collected first: a rebuild replaces the body's joint list.
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = Joint2D::FromJoint(edge->joint))
            joints.push_back(joint);
    for (Joint2D* joint : joints)
        joint->ReCreate(!IsWorldPlaying());
}

// Carries an outside change of the transform over to the body. The manager can switch this off
// altogether, or narrow it while it writes transforms itself; without a manager each change is
// followed.
void Rigidbody2D::TransformChanged(int changes)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr && !manager->IsRigidbodyTransformMessageEnabled())
        return;
    // In the narrowed state the body being written is skipped, and so is an awake body that is not
    // kinematic. Kinematic and sleeping bodies still follow, for instance when a parent carries
    // them along.
    if (manager != nullptr && !manager->IsTransformMessageEnabled())
    {
        if (m_MovementState.writing)
            return;
        if (m_Body->GetType() != b2_kinematicBody && m_Body->IsAwake())
            return;
    }
    // Comes before the return for changes without position or rotation, so that a pure change of
    // parent registers the body again too.
    if ((changes & Transform::kParentingChanged) && manager != nullptr)
        manager->AddRigidbodyUpdates(*this);
    const bool p = (changes & Transform::kPositionChanged) != 0;
    const bool r = (changes & Transform::kRotationChanged) != 0;
    if (!p && !r)
    {
        // Scale leaves the body's pose alone, but the joints are rebuilt for it.
        if (changes & Transform::kScaleChanged)
            RecreateJoints();
        return;
    }
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const Quaternionf rotation = transform->GetRotation();
    RigidbodyMovementState2D& state = m_MovementState;
    bool moved = p;
    // The interpolation's own write is not a move.
    if (p && state.hasInterpolationState && m_Interpolate == kInterpolate2D &&
        std::fabs(position.x - state.lastWrittenPosition.x) < 0.0001f &&
        std::fabs(position.y - state.lastWrittenPosition.y) < 0.0001f)
        moved = false;
    // Updated after the comparison above, which needs the previous value.
    state.lastWrittenPosition = position;
    state.lastWrittenRotation = rotation;
    // Starts from the body's own pose, so a change of rotation alone does not pull the position
    // back to the transform's, and the reverse.
    b2Vec2 bodyPosition = m_Body->GetPosition();
    float angle = m_Body->GetAngle();
    if (p)
        bodyPosition.Set(position.x, position.y);
    if (r)
        angle = AngleOfRotation2D(rotation);
    if ((r || moved) && std::isfinite(bodyPosition.x) && std::isfinite(bodyPosition.y) && std::isfinite(angle))
    {
        m_Body->SetTransform(bodyPosition, angle);
        Box2DAdapter::Wake(*m_Body);
        state.currentPosition = position;
        state.currentRotation = rotation;
    }
    if (manager == nullptr || manager->IsTransformMessageEnabled())
    {
        // The stored previous pose no longer leads to the new one, so blending from it would draw
        // the body sliding across the jump.
        if (moved)
            state.hasInterpolationState = false;
        // A rotation set from outside ends the move towards another.
        if (r)
            state.ResetAngularMoveState();
    }
    RecreateJoints();
}

void Rigidbody2D::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup(operation);
}

// The order matters: colliders leave first, then collision records and joints go, and the body is
// destroyed last, while everything that refers to it can still be reached. A second call finds
// m_Body null and returns.
void Rigidbody2D::Cleanup(Vexel::DeactivateOperation operation)
{
    if (m_Body == nullptr)
        return;
    // The world took the body with it when it was torn down.
    if (GetPhysics2DWorld() == nullptr)
    {
        m_Body = nullptr;
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->RemoveRigidbodyUpdates(*this);
        return;
    }
    // Gathered before anything is rebuilt, since rebuilding changes the fixture list being walked.
    // A collider may own several fixtures, so one made of three convex pieces is still listed
    // once.
    std::vector<Collider2D*> colliders;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = Box2DAdapter::GetCollider(fixture))
            if (std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
                colliders.push_back(collider);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    for (Collider2D* collider : colliders)
    {
        if (active)
            collider->RecreateCollider(false, this);
        else
            collider->Cleanup(false);
    }
    // A collider that could not move elsewhere leaves its fixtures on this
    // body; they must go with it so none is left pointing at a gone owner.
    for (Collider2D* collider : colliders)
        if (!collider->GetFixtures().empty() && collider->GetFixtures().front()->GetBody() == m_Body)
            collider->Cleanup(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->DestroyRigidbodyCollisions(this);
    // Box2D would destroy the body's joints with it behind their
    // components' backs.
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = Joint2D::FromJoint(edge->joint))
            joints.push_back(joint);
    // True when the component or its whole object is going away for good, as opposed to being
    // merely deactivated.
    const bool forget = operation == Vexel::kWillDestroySingleComponentDeactivate ||
                        operation == Vexel::kWillDestroyGameObjectDeactivate;
    for (Joint2D* joint : joints)
        joint->Cleanup(forget);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbodyUpdates(*this);
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyBody(m_Body);
    // Marks the body as gone for the getters and setters, which test this pointer, and lets Create
    // build a new one later.
    m_Body = nullptr;
}
