// CharacterController: a collider that moves a character by displacements
// instead of forces, through the kit's capsule controller (collide and
// slide with a slope limit, a step offset and a skin width). The
// controller's actor and its one capsule stand in for the collider's shape.
// After each move it keeps the collision flags and the velocity and writes
// the new position to the transform, and hands each shape the move touched
// to the game object's scripts ("OnControllerColliderHit"). An animator's
// root motion reaches it as a move under its own accumulated fall.
#pragma once

#include <memory>

#include "Runtime/Dynamics/Collider.h"

struct RootMotionData;

// One shape a move touched, as the kit reported it.
struct RecordedControllerColliderHit
{
    PPtr<Collider> collider;
    Vector3f point = Vector3f::zero;
    Vector3f normal = Vector3f::zero;
    Vector3f moveDirection = Vector3f::zero;
    float moveLength = 0.0f;
};

class CharacterController : public Collider
{
    VX_DECLARE_OBJECT(CharacterController, Collider, 143, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CharacterController)
public:
    CharacterController(MemLabelId label, ObjectCreationMode mode);
    ~CharacterController() override;

    // Directly after the component's fields: the collider's are not stored.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Vexel::Component::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Height, "m_Height", 2048);
        transfer.Transfer(m_Radius, "m_Radius", 2048);
        transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 2048);
        transfer.Transfer(m_StepOffset, "m_StepOffset", 2048);
        transfer.Transfer(m_SkinWidth, "m_SkinWidth", 2048);
        transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(m_Center, "m_Center");
    }

    static void InitializeClass();
    // Sends one hit to the controller's game object as its script value;
    // the script bindings install it (without one, hits are not recorded).
    using ColliderHitDelivery = void (*)(CharacterController& controller, const RecordedControllerColliderHit& hit);
    static void SetColliderHitDelivery(ColliderHitDelivery delivery);
    static ColliderHitDelivery GetColliderHitDelivery();
    // Releases every kit controller: the main scene is about to go.
    static void CleanupControllerManager();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    bool SupportsMaterial() const override { return false; }
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() const override;
    void TransformChanged(int changes) override;
    void Create(Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;

    // The kit's collision flags (bit 4: below); 0 without a kit controller.
    // A receiver of a hit that disables or destroys the controller ends the
    // move there: the later hits are dropped and flags, velocity and
    // transform stay as they were.
    uint32_t Move(const Vector3f& displacement);
    void SetRadius(float radius);
    void SetHeight(float height);
    Vector3f GetWorldCenterPosition() const;
    // Radius and cylinder height as the capsule collider computes them.
    void GetGlobalExtents(float& radius, float& height) const;
    bool ScaleChanged() override;

    bool HasKitController() const { return m_Controller != nullptr; }
    PhysicsKit::Controller* GetKitController() const { return m_Controller.get(); }
    uint32_t GetCollisionFlags() const { return m_LastCollisionFlags; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsGrounded() const { return (m_LastCollisionFlags & PhysicsKit::kControllerCollisionDown) != 0; }
    float GetFallSpeed() const { return m_FallSpeed; }
    void SetFallSpeed(float speed) { m_FallSpeed = speed; }
    void SetDetectCollisions(bool detect);
    // The animator's root motion as one Move: the vertical part blends the
    // animation's with the fall under gravity by the gravity weight (held
    // in 0..1); then the target rotation. Nothing while disabled.
    void ApplyRootMotionBuiltin(RootMotionData& motion);

    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_SkinWidth = 0.08f;
    float m_MinMoveDistance = 0.0f;
    Vector3f m_Center = Vector3f::zero;

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc&) override { return false; }
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    std::unique_ptr<PhysicsKit::Controller> m_Controller;
    bool m_DetectCollisions = true;
    float m_FallSpeed = 0.0f;
    Vector3f m_Velocity = Vector3f::zero;
    uint32_t m_LastCollisionFlags = 0;
    // Set while the controller writes its own move to the transform.
    bool m_WritingTransform = false;
};
