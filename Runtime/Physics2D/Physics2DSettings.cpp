// Physics2DSettings: defaults, clamps, the layer test and pushing gravity
// into the world.
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr float kDegreesToRadians2D = 0.017453292f;
constexpr int kLayerWordCount = 32;

// Box2D's own values until a settings object pushes its own.
Box2DTuning gBox2DTuning{b2_polygonRadius, 1.0f * b2_lengthUnitsPerMeter, b2_maxLinearCorrection,
                         b2_maxAngularCorrection, b2_maxTranslation,      b2_maxTranslationSquared,
                         b2_maxRotation,         b2_maxRotationSquared,   b2_baumgarte,
                         b2_toiBaumgarte,        b2_timeToSleep,          b2_linearSleepTolerance,
                         b2_angularSleepTolerance};

float ClampSetting2D(float value, float lo, float hi) { return value < lo ? lo : std::min(hi, value); }

void RecreateWorldAfterUnload() { RecreatePhysicsWorld2D(); }
}

const Box2DTuning& GetBox2DTuning() { return gBox2DTuning; }

Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    InitializeDefaults();
}

void Physics2DSettings::InitializeDefaults()
{
    m_Gravity = Vector2f(0.f, -9.81f);
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.f;
    m_MaxTranslationSpeed = 100.f;
    m_MaxRotationSpeed = 360.f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.f;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    UpdateBox2DProperties();
    m_LayerCollisionMatrix.assign(kLayerWordCount, 0xFFFFFFFFu);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    InitializeDefaults();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = std::max(1, m_VelocityIterations);
    m_PositionIterations = std::max(1, m_PositionIterations);
    for (float* value : {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
                         &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
                         &m_LinearSleepTolerance, &m_AngularSleepTolerance})
        *value = ClampSetting2D(*value, 0.0001f, 1000000.f);
    m_MinPenetrationForPenalty = ClampSetting2D(m_MinPenetrationForPenalty, 0.0001f, 1.f);
    // A short matrix from stored data would be read past its end by the
    // layer test.
    if (m_LayerCollisionMatrix.size() < size_t(kLayerWordCount))
        m_LayerCollisionMatrix.resize(kLayerWordCount, 0xFFFFFFFFu);
}

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateBox2DGravity();
    UpdateBox2DProperties();
}

bool Physics2DSettings::GetIgnoreLayerCollision(int first, int second) const
{
    if (first >= 0 && second >= 0 && first <= 31 && second < 32 && size_t(first) < m_LayerCollisionMatrix.size())
        return (m_LayerCollisionMatrix[size_t(first)] & (1u << second)) == 0;
    char message[128];
    std::snprintf(message, sizeof(message), "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                  31);
    ErrorString(message);
    return false;
}

void Physics2DSettings::UpdateBox2DProperties()
{
    Box2DTuning& t = gBox2DTuning;
    t.polygonRadius = m_MinPenetrationForPenalty;
    t.velocityThreshold = m_VelocityThreshold;
    t.maxLinearCorrection = m_MaxLinearCorrection;
    t.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians2D;
    t.maxTranslation = m_MaxTranslationSpeed;
    t.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    t.maxRotation = m_MaxRotationSpeed * kDegreesToRadians2D;
    t.maxRotationSquared = t.maxRotation * t.maxRotation;
    t.baumgarte = m_BaumgarteScale;
    t.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    t.timeToSleep = m_TimeToSleep;
    t.linearSleepTolerance = m_LinearSleepTolerance;
    t.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians2D;
    // Box2D takes the threshold per fixture (mixed into each contact when
    // it begins): in force for every later step means on every fixture
    // and contact there is. The polygon radius stays with each shape as it
    // was made; the sleep values are read at every step.
    if (b2World* world = GetPhysics2DWorld())
    {
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
                fixture->SetRestitutionThreshold(t.velocityThreshold);
        for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
            contact->ResetRestitutionThreshold();
    }
}

bool Physics2DSettings::KeepGravityFinite(const Vector2f& current)
{
    // Gravity from data that is not finite would make every dynamic body's
    // pose NaN at the next step. The setting goes back to the world's, so
    // that a world made again after an unload does not take it either.
    if (std::isfinite(m_Gravity.x) && std::isfinite(m_Gravity.y))
        return true;
    ErrorString("Physics 2D gravity must be finite; the world keeps its gravity.");
    m_Gravity = current;
    return false;
}

void Physics2DSettings::UpdateBox2DGravity()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !KeepGravityFinite(Vector2f(world->GetGravity().x, world->GetGravity().y)))
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    if (m_Gravity.x == 0.f && m_Gravity.y == 0.f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.f && !body->IsAwake())
            Box2DAdapter::Wake(*body);
}

void Physics2DSettings::InitializeClass()
{
    RegisterAllowNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    // Class initialisation runs again after every clean-up (each engine
    // start of a test program); the callback array keeps one entry.
    static bool registeredUnloadCallback = false;
    if (!registeredUnloadCallback)
        GlobalCallbacks::Get().didUnloadScene.Register(&RecreateWorldAfterUnload);
    registeredUnloadCallback = true;
    InitializePhysics2DManager();
}

void Physics2DSettings::CleanupClass() { CleanupPhysics2DManager(); }

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}

Physics2DSettings& GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings&>(GetManagerFromContext(ManagerContext::kPhysics2DSettings));
}
