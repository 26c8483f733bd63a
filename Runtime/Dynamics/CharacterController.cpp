/*
 * Ties a collider component to a kit capsule: Create builds the kit controller from the fields and
 * the transform, and Cleanup drops it. Move lets the kit slide the capsule, gathers the touched
 * shapes in one report shared by all controllers, passes them to the delivery function, then
 * stores flags and velocity and writes the position back. TransformChanged works the other way and
 * carries outside changes of the transform into the kit; a flag keeps Move's own write from coming
 * back. Root motion enters by message and ends in Move.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Every controller component, so that the kit controllers can all be
// released before the main scene goes.
std::vector<CharacterController*>& LiveControllers()
{
    static std::vector<CharacterController*> controllers;
    return controllers;
}

CharacterController::ColliderHitDelivery gColliderHitDelivery = nullptr;

// Filled by the kit during one controller's move and emptied by that
// controller's Move right after.
class ControllerHitReport : public PhysicsKit::UserControllerHitReport
{
public:
    void onShapeHit(const PhysicsKit::ControllerShapeHit& hit) override
    {
        // Hits are filtered before they are stored: without a delivery function, or a game object
        // that handles the message, the report stays empty.
        if (hit.controller == nullptr || hit.controller->userData == nullptr || gColliderHitDelivery == nullptr)
            return;
        // The casts mirror Create, which stores a CharacterController pointer in the kit
        // controller and a Collider pointer in the shape; a void pointer must go back to the type
        // it came from.
        CharacterController& owner = *static_cast<CharacterController*>(hit.controller->userData);
        Vexel::GameObject* gameObject = owner.GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
            return;
        RecordedControllerColliderHit record;
        record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
        record.point = FromKit(hit.worldPos);
        record.normal = FromKit(hit.worldNormal);
        record.moveDirection = FromKit(hit.dir);
        record.moveLength = hit.length;
        recorded.push_back(record);
    }

    std::vector<RecordedControllerColliderHit> recorded;
};

ControllerHitReport& HitReport()
{
    static ControllerHitReport report;
    return report;
}

// The receiver arrives as an Object address, so it is cast to Object first and only then down to
// the controller.
void OnControllerRootMotion(void* receiver, int, MessageData& data)
{
    if (RootMotionData* motion = data.GetPointer<RootMotionData>())
        static_cast<CharacterController*>(static_cast<Object*>(receiver))->ApplyRootMotionBuiltin(*motion);
}

TimeManager* ControllerTimeManager()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}
}  // namespace

void CharacterController::SetColliderHitDelivery(ColliderHitDelivery delivery) { gColliderHitDelivery = delivery; }

CharacterController::ColliderHitDelivery CharacterController::GetColliderHitDelivery() { return gColliderHitDelivery; }

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode)
{
    LiveControllers().push_back(this);
}

CharacterController::~CharacterController()
{
    // Runs while the Collider part still exists, because Cleanup also clears the collider's shape.
    CharacterController::Cleanup();
    std::vector<CharacterController*>& all = LiveControllers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CharacterController::InitializeClass()
{
    RegisterMessages(kClassID);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnControllerRootMotion,
                                              kMessageParamRootMotion);
}

void CharacterController::CleanupControllerManager()
{
    // Cleanup does not change the list being walked; the components stay in it, and Create can
    // give them a new kit controller later.
    for (CharacterController* controller : LiveControllers())
        controller->Cleanup();
}

void CharacterController::Reset()
{
    Super::Reset();
    // The same values as the member initialisers in the header; change both together.
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_SkinWidth = 0.08f;
    m_MinMoveDistance = 0.0f;
    m_Center = Vector3f::zero;
}

void CharacterController::SmartReset()
{
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // Sizes run from the local origin to the box's positive side, and m_Center is not moved:
        // centre y 0 with extent y 1 gives height 2. The setters are used so that an existing kit
        // controller follows.
        SetRadius(std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z));
        SetHeight(2.0f * (bounds.m_Center.y + bounds.m_Extent.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Create releases an existing kit controller first, so waking again rebuilds it from the
    // loaded fields.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", this);
    m_IsTrigger = false;
}

Vector3f CharacterController::GetWorldCenterPosition() const
{
    const Transform* t = GetTransformPtr();
    return t != nullptr ? t->TransformPoint(m_Center) : m_Center;
}

void CharacterController::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    position = GetWorldCenterPosition();
    // The capsule stays upright: the transform's rotation moves its centre through m_Center but
    // never tilts it.
    rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

void CharacterController::GetGlobalExtents(float& radius, float& height) const
{
    const Transform* t = GetTransformPtr();
    const Vector3f s = t != nullptr ? t->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    const float across = std::max(std::fabs(s.x), std::fabs(s.z));
    radius = std::max(m_Radius * across, 0.00001f);
    height = std::max(std::max(std::fabs(m_Height * s.y), 0.00001f) - 2.0f * m_Radius * across, 0.00001f);
}

void CharacterController::Create(Rigidbody*)
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // The old controller goes before the tests below, so a call on a disabled or inactive object
    // leaves none behind.
    if (m_Controller != nullptr)
        Cleanup();
    if (scene == nullptr || gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
        return;
    PhysicsKit::CapsuleControllerDesc desc;
    desc.position = ToKit(GetWorldCenterPosition());
    // The kit takes the limit as a cosine: 45 degrees gives about 0.707. Angles between 90 and 180
    // degrees have a negative cosine and are held at 0.
    desc.slopeLimit = std::max(std::cos(m_SlopeLimit / 360.0f * 2.0f * 3.1415927f), 0.0f);
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.userData = this;
    desc.callback = &HitReport();
    GetGlobalExtents(desc.radius, desc.height);
    // A refused description (negative skin width or step offset, values
    // not finite) leaves no kit controller and no shape; the kit says why.
    m_Controller = PhysicsKit::CreateCapsuleController(*scene, desc);
    if (m_Controller == nullptr || m_Controller->getActor() == nullptr || m_Controller->getActor()->getNbShapes() == 0)
    {
        m_Controller.reset();
        return;
    }
    PhysicsKit::Shape* shape = m_Controller->getActor()->getShape(0);
    shape->userData = static_cast<Collider*>(this);
    shape->setGroup(static_cast<uint16_t>(gameObject->GetLayer()));
    SetForeignShape(shape);
    // Applies a SetDetectCollisions call made while there was no kit controller.
    m_Controller->setCollision(m_DetectCollisions);
}

void CharacterController::Cleanup()
{
    m_Controller.reset();
    // The shape belonged to the released controller's actor, so the collider must not keep
    // pointing at it.
    SetForeignShape(nullptr);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

bool CharacterController::ScaleChanged()
{
    // Nothing to resize yet; Create computes the extents afresh from the fields.
    if (m_Controller == nullptr)
        return true;
    float radius = 0.0f, height = 0.0f;
    GetGlobalExtents(radius, height);
    m_Controller->setRadius(radius);
    m_Controller->setHeight(height);
    // The collider takes the shape again after the resize, so it refers to the one the actor holds
    // now.
    if (m_Controller->getActor() != nullptr && m_Controller->getActor()->getNbShapes() > 0)
        SetForeignShape(m_Controller->getActor()->getShape(0));
    return true;
}

uint32_t CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    const Vector3f p0 = FromKit(m_Controller->getPosition());
    // All groups collide unless the layer has a row in the collision matrix; the bounds test keeps
    // an odd layer from indexing outside it.
    uint32_t groups = 0xFFFFFFFFu;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const int layer = GetGameObject().GetLayer();
    if (manager != nullptr && layer >= 0 && static_cast<size_t>(layer) < manager->GetLayerCollisionMatrix().size())
        groups = manager->GetLayerCollisionMatrix()[static_cast<size_t>(layer)];
    // The report is shared, so leftovers of another controller's move must not be delivered as
    // this one's.
    HitReport().recorded.clear();
    const uint32_t flags = m_Controller->move(ToKit(displacement), groups, m_MinMoveDistance);

    // Destruction asked for by a receiver waits, so that nothing is freed
    // under this loop; the hits are taken out first, as a receiver may move
    // a controller again.
    const bool deferred = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    std::vector<RecordedControllerColliderHit> hits;
    hits.swap(HitReport().recorded);
    // Looked up again after each hit, since a receiver may have destroyed this controller or, by
    // disabling it, released the kit controller used below.
    const PPtr<CharacterController> self(this);
    for (const RecordedControllerColliderHit& hit : hits)
    {
        if (gColliderHitDelivery != nullptr)
            gColliderHitDelivery(*this, hit);
        CharacterController* still = self;
        if (still == nullptr || !still->HasKitController())
        {
            SetDisableImmediateDestruction(deferred);
            return flags;
        }
    }
    // Restores the value found on entry instead of false, so a Move made inside a receiver leaves
    // the outer loop's deferral on.
    SetDisableImmediateDestruction(deferred);

    m_LastCollisionFlags = flags;
    // Landing ends a fall, while an upward speed survives ground contact. Without this, root
    // motion would keep adding gravity to the old fall speed.
    if ((flags & PhysicsKit::kControllerCollisionDown) != 0 && m_FallSpeed < 0.0f)
        m_FallSpeed = 0.0f;
    const Vector3f p1 = FromKit(m_Controller->getPosition());
    float inverseDelta = 0.0f;
    if (TimeManager* time = ControllerTimeManager())
        inverseDelta = time->GetInvDeltaTime();
    // Measured from the distance really covered, not the one asked for: 0.1 units at an inverse
    // delta of 50 gives 5, and a blocked move gives 0. Without a time manager the velocity is 0.
    m_Velocity = (p1 - p0) * inverseDelta;
    if (Transform* t = GetTransformPtr())
    {
        // The controller does not react to its own move; the game
        // object's other components still hear of it.
        m_WritingTransform = true;
        // The kit position is the capsule's centre, not the transform's origin, so m_Center goes
        // along as the offset.
        t->SetPositionWithLocalOffset(p1, m_Center);
        m_WritingTransform = false;
    }
    return flags;
}

void CharacterController::TransformChanged(int changes)
{
    // Passing Move's own write on would set the kit position again and clear the fall speed on
    // every move.
    if (m_Controller == nullptr || m_WritingTransform)
        return;
    if ((changes & Transform::kScaleChanged) != 0)
        ScaleChanged();
    if ((changes & Transform::kPositionChanged) != 0)
    {
        // An outside change of position places the capsule there directly, without a sliding move,
        // and the fall starts again from rest.
        m_Controller->setPosition(ToKit(GetWorldCenterPosition()));
        m_FallSpeed = 0.0f;
    }
}

AABB CharacterController::GetBounds() const
{
    if (GetShape() == nullptr)
        return Collider::GetBounds();
    const Vector3f c = GetWorldCenterPosition();
    float r = 0.0f, h = 0.0f;
    GetGlobalExtents(r, h);
    // The box starts as the cylinder's top point, grows to its bottom point, then widens by the
    // radius on all axes. With h 1.4 and r 0.3 the y extent is 0.7 + 0.3 = 1 and the x and z
    // extents are 0.3.
    AABB box(c + Vector3f(0.0f, h / 2.0f, 0.0f), Vector3f::zero);
    box.Encapsulate(c - Vector3f(0.0f, h / 2.0f, 0.0f));
    box.m_Extent += Vector3f(r, r, r);
    return box;
}

void CharacterController::ApplyRootMotionBuiltin(RootMotionData& motion)
{
    if (!m_Enabled)
        return;
    TimeManager* time = ControllerTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const float gravity = manager != nullptr ? manager->GetGravity().y : 0.0f;
    // Gravity builds up even at weight 0, so a later rise of the weight meets the speed gathered
    // so far; Move clears it on ground contact.
    m_FallSpeed += gravity * dt;
    // NaN fails the comparison and counts as no weight.
    const float weight = motion.gravityWeight > 0.0f ? std::min(motion.gravityWeight, 1.0f) : 0.0f;
    Vector3f displacement = motion.deltaPosition;
    // With gravity -9.81, dt 0.02 and no earlier fall, the speed is -0.1962. At weight 0.5 and an
    // animated y of 0.01 this gives -0.001962 + 0.005 = 0.003038.
    displacement.y = dt * m_FallSpeed * weight + motion.deltaPosition.y * (1.0f - weight);
    // A receiver of the move's hits may destroy the controller (deferred)
    // or its game object's transform.
    const PPtr<CharacterController> self(this);
    Move(displacement);
    if (static_cast<CharacterController*>(self) == nullptr)
        return;
    if (Transform* t = GetTransformPtr())
        t->SetRotation(motion.targetRotation);
    // Left as the sender set it when the controller is disabled or did not outlive the move.
    motion.didApply = true;
}
