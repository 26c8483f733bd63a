// Physics2DSettings: the project-wide settings of the 2D world (gravity,
// default material, solver iterations and tolerances, query flags, the
// layer collision matrix), and how they reach the Box2D world.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Physics2DSettings : public GlobalGameManager
{
    VX_DECLARE_OBJECT(Physics2DSettings, GlobalGameManager, 19, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Physics2DSettings)
public:
    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    static void InitializeClass();
    static void CleanupClass();

    void InitializeDefaults();
    // True when the two layers must not collide; only the first layer
    // selects the matrix word.
    bool GetIgnoreLayerCollision(int first, int second) const;
    void SetLayerCollisionWord(int layer, uint32_t bits) { m_LayerCollisionMatrix[size_t(layer)] = bits; }
    void UpdateBox2DGravity();
    // False, with a message, when the gravity is not finite; it is then put
    // back to the world's current gravity.
    bool KeepGravityFinite(const Vector2f& current);
    void UpdateBox2DProperties();

    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

// The tolerances as the solver would take them (radians for angles). The
// system's Box2D fixes its tuning at compile time, but takes the polygon
// radius on each polygon and edge shape (the colliders give it when they
// make one), the velocity threshold on each fixture, and leaves sleeping
// to the engine (Physics2DManager puts resting bodies to sleep with the
// sleep values); the corrections, translation and rotation limits and the
// Baumgarte factors stay the library's.
struct Box2DTuning
{
    float polygonRadius, velocityThreshold, maxLinearCorrection, maxAngularCorrection;
    float maxTranslation, maxTranslationSquared, maxRotation, maxRotationSquared;
    float baumgarte, toiBaumgarte, timeToSleep, linearSleepTolerance, angularSleepTolerance;
};
const Box2DTuning& GetBox2DTuning();

Physics2DSettings& GetPhysics2DSettings();
// Null before the settings exist.
Physics2DSettings* GetPhysics2DSettingsPtr();

template <class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}
