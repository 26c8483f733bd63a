// WheelCollider: the collider of a vehicle wheel, a kit wheel on its rigid
// body's actor with a suspension spring and sideways and rolling tire
// curves. It only exists on a rigid body, has no material and no trigger
// flag, and stores its own field list instead of the collider's.
#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"

struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 20000.0f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 10000.0f;
    float stiffnessFactor = 1.0f;

    bool operator!=(const WheelFrictionCurve& o) const
    {
        return extremumSlip != o.extremumSlip || extremumValue != o.extremumValue ||
               asymptoteSlip != o.asymptoteSlip || asymptoteValue != o.asymptoteValue ||
               stiffnessFactor != o.stiffnessFactor;
    }

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", 2048);
        transfer.Transfer(extremumValue, "extremumValue", 2048);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", 2048);
        transfer.Transfer(asymptoteValue, "asymptoteValue", 2048);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", 2048);
    }
};

class WheelCollider : public Collider
{
    VX_DECLARE_OBJECT(WheelCollider, Collider, 146, false)
    VX_DECLARE_TRANSFER_REDIRECTS(WheelCollider)
public:
    WheelCollider(MemLabelId label, ObjectCreationMode mode);

    // Directly after the component's fields: the collider's are not stored.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Vexel::Component::Transfer(transfer);
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Radius, "m_Radius", 2048);
        transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 2048);
        transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 2048);
        transfer.Transfer(m_Mass, "m_Mass", 2048);
        transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
        transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
        transfer.Transfer(m_Enabled, "m_Enabled", 257);
        transfer.Align();
    }

    void Reset() override;
    void SmartReset() override;
    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody* ignoreRigidbody) override;
    // Unlike other colliders a wheel keeps the body it was made on when its
    // transform's parent changes, until it is made again: its pose follows
    // the transform relative to that body.
    void TransformChanged(int changes) override;

    void SetCenter(const Vector3f& center);
    void SetRadius(float radius);
    void SetSuspensionDistance(float distance);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    void SetMass(float mass);
    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    float GetMass() const { return m_Mass; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    // Both follow the y scale only; at least 1e-5.
    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;
    // The kit's inverse wheel mass: 100000 for a mass below 1e-5.
    float GetInverseWheelMass() const;

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) override;
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    Vector3f m_Center = Vector3f::zero;
    float m_Radius = 1.0f;
    float m_SuspensionDistance = 0.1f;
    JointSpring m_SuspensionSpring{1.0f, 0.0f, 0.0f};
    float m_Mass = 1.0f;
    // The kit's own tire values until Reset or a load.
    WheelFrictionCurve m_ForwardFriction{1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
    WheelFrictionCurve m_SidewaysFriction{1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
};
