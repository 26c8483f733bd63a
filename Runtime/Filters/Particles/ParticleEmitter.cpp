// The legacy emitter (see ParticleEmitter.h): the per-frame walk over the
// emitter list, the budget and count of each frame's emission, and the
// velocity and rotation new particles start from.
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
ParticleEmitter::EmitterList gParticleEmitterList;
Rand gParticleEmitterRand(5);

const float kMinEmitterDeltaTime = 0.0001f;
const float kMaxParticleEnergy = 1e20f;

// A budget from a float that may be negative, huge or not a number.
unsigned BudgetFrom(float x, float round, unsigned cap, unsigned over)
{
    // Tested before the cast, because converting a float too large for unsigned is undefined. A
    // value that is not a number fails this test and the next one, and gives 0.
    if (x > static_cast<float>(ParticleEmitter::kMaxParticleCount))
        return over;
    // A round of 0.5 gives the nearest whole number; one just under 1 rounds up, so 0.2 becomes 1
    // while 0 stays 0.
    const float v = x + round;
    return v > 0.0f ? std::min(static_cast<unsigned>(v), cap) : 0u;
}
}  // namespace

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Vexel::Component(label, mode), m_Particles(kMemParticles), m_EmitterListNode(this)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // The list links to the node inside this object, so it must be unlinked before the memory
    // goes.
    m_EmitterListNode.RemoveFromList();
}

void ParticleEmitter::InitializeClass()
{
    // Initialised again by a restarted engine: one slot, not two.
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetRandSeedForEmitter);
    GlobalCallbacks::Get().afterLevelLoad.Register(&ResetRandSeedForEmitter);
}

void ParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetRandSeedForEmitter);
    // The list outlives no emitter's links.
    while (!gParticleEmitterList.empty())
        gParticleEmitterList.front().RemoveFromList();
}

void ParticleEmitter::ResetRandSeedForEmitter()
{
    gParticleEmitterRand.SetSeed(5);
}

Rand& ParticleEmitter::GetEmitterRand()
{
    return gParticleEmitterRand;
}

ParticleEmitter::EmitterList& ParticleEmitter::GetEmitterList()
{
    return gParticleEmitterList;
}

bool ParticleEmitter::HasActiveGameObject() const
{
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

Vector3f ParticleEmitter::WorldPosition() const
{
    // Without a game object or a Transform the emitter counts as standing at the origin.
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

void ParticleEmitter::KeepSettingsInRange()
{
    for (float* value : {&minSize, &maxSize, &minEnergy, &maxEnergy, &minEmission, &maxEmission, &emitterVelocityScale,
                         &angularVelocity, &rndAngularVelocity})
        *value = ParticleSettingInRange(*value);
    for (Vector3f* value : {&worldVelocity, &localVelocity, &tangentVelocity, &rndVelocity})
        *value = ParticleSettingInRange(*value);
}

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Both stored positions start at the present place, so the jump to it does not count as
    // motion.
    if (HasActiveGameObject())
        ResetEmitterPos();
    // A one-shot emitter fires when its array is empty, so clearing it here lets the burst happen
    // again.
    if (m_OneShot)
        ClearParticles();
    UpdateManagerState(HasActiveGameObject());
}

void ParticleEmitter::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // An armed auto-destruct then waits for new emission after the object is activated again.
    m_PrivateInfo.hadEverEmitOn = false;
    UpdateManagerState(false);
}

void ParticleEmitter::UpdateManagerState(bool active)
{
    // Keeps a node from being linked twice. A node in the walked list of a running update also
    // counts as listed, so an emitter is not added again in the middle of its own step.
    if (active == m_EmitterListNode.IsInList())
        return;
    if (active)
        gParticleEmitterList.push_back(m_EmitterListNode);
    else
        m_EmitterListNode.RemoveFromList();
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.resize_uninitialized(0);
    UpdateManagerState(HasActiveGameObject());
}

void ParticleEmitter::ResetEmitterPos()
{
    // Equal positions mean zero travel, so no velocity is inherited from the emitter. In local
    // space the emitter is the origin.
    m_EmitterPos = m_PreviousEmitterPos = m_UseWorldSpace ? WorldPosition() : Vector3f::zero;
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    UpdateAllParticleSystems(GetFrameDeltaTime());
}

void ParticleEmitter::UpdateAllParticleSystems(float deltaTime)
{
    // A paused frame with delta time 0 therefore leaves emission, particles and renderers as they
    // are.
    if (deltaTime < kMinEmitterDeltaTime)
        return;
    // Each emitter moves to a walked list before its update: any emitter
    // may leave (or be destroyed by a collision message's receiver) during
    // an update, and its node then unlinks itself from whichever list holds
    // it, so the walk never holds a link into freed memory.
    EmitterList walked;
    // An emitter activated during the walk joins this list and is stepped before the loop ends.
    while (!gParticleEmitterList.empty())
    {
        ParticleEmitter& emitter = *gParticleEmitterList.move_front_to_back(walked);
        emitter.UpdateParticleSystem(deltaTime);
    }
    // The walked emitters go back in the order they were stepped; otherwise the next frame would
    // find none of them.
    gParticleEmitterList.append(walked);
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    if (!HasActiveGameObject() || !m_Enabled)
        return;
    // These values must be set before the animator runs: it reads maxEmitterParticleSize and
    // maxEnergy and replaces maxParticleSize with the grown size. Without an animator, maxSize
    // stands.
    m_PrivateInfo.maxEmitterParticleSize = m_PrivateInfo.maxParticleSize = maxSize;
    // Not-a-number clamps to 0 as a negative value does.
    m_PrivateInfo.maxEnergy = maxEnergy > 0.0f ? std::min(maxEnergy, kMaxParticleEnergy) : 0.0f;
    m_PrivateInfo.useWorldSpace = m_UseWorldSpace;
    // Stays set until Deactivate, so the animator can tell an emitter that was switched off from
    // one that never started.
    if (m_Emit)
        m_PrivateInfo.hadEverEmitOn = true;
    m_PrivateInfo.isEmitOn = m_Emit;

    ParticleAnimator* animator = GetGameObject().QueryComponent<ParticleAnimator>();
    // An emptied one-shot would fire again at once and never stay empty, so emission is held back
    // when the animator is about to destroy the object. The first burst still goes out, because an
    // armed animator does not answer yes while m_Emit is on.
    if (m_Emit &&
        !(animator != nullptr && m_OneShot && m_Particles.size() == 0 && animator->WillAutoDestructIfNoParticles(m_PrivateInfo)))
        TimedEmit(deltaTime);
    // Runs after emission, so newborn particles are aged and moved in the frame of their birth,
    // and before the collider, which works on the moved particles.
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_PrivateInfo, deltaTime);
    if (WorldParticleCollider* collider = GetGameObject().QueryComponent<WorldParticleCollider>())
    {
        // A receiver of its messages destroyed this emitter or the collider.
        if (!collider->UpdateParticleCollider(m_Particles, m_PrivateInfo, deltaTime))
            return;
    }
    // The animator may have scheduled the game object's destruction; that
    // runs later, so the renderer is still there.
    if (ParticleRenderer* renderer = GetGameObject().QueryComponent<ParticleRenderer>())
        renderer->UpdateParticleRenderer();
}

void ParticleEmitter::TimedEmit(float deltaTime)
{
    // A steady emitter settles at about rate times lifetime: 50 per second living 3 seconds needs
    // about 150 places. A one-shot needs just its burst.
    const unsigned budget = m_OneShot ? BudgetFrom(maxEmission, 0.5f, kMaxParticleCount, kMaxParticleCount)
                                      : BudgetFrom(maxEmission * maxEnergy, 0.99999994f, kMaxParticleCount + 1,
                                                   kMaxParticleCount + 1);
    // More than an optimisation: the room for new particles is measured below from the capacity.
    m_Particles.reserve(budget);
    // One draw is made per call, even when a one-shot has nothing to emit.
    float rate = RangedRandom(gParticleEmitterRand, minEmission, maxEmission);
    if (static_cast<float>(budget) < rate)
        rate = static_cast<float>(budget);

    unsigned count = 0;
    if (m_OneShot)
    {
        if (m_Particles.size() == 0)
            count = rate + 0.5f > 0.0f ? static_cast<unsigned>(rate + 0.5f) : 0u;
    }
    else
    {
        // The fraction carries over between frames. A rate of 10 at 0.25 s gives 2.5, so 2 are
        // born and 0.5 is kept; the next frame reaches 3.0 and 3 are born.
        const float v = rate * deltaTime + m_EmissionFrac;
        // An undefined rate emits nothing and carries nothing.
        const float whole = v > 0.0f ? std::floor(v) : 0.0f;
        count = static_cast<unsigned>(std::min(whole, static_cast<float>(kMaxParticleCount)));
        // The carry is what lies beyond the whole number; births cut by the cap or by lack of room
        // are dropped, not postponed.
        m_EmissionFrac = v > 0.0f ? v - whole : 0.0f;
    }
    const size_t room = m_Particles.capacity() - m_Particles.size();
    count = static_cast<unsigned>(std::min<size_t>(count, room));

    if (m_UseWorldSpace)
    {
        // Shifted every frame, even when nothing is born, so the path between the two positions
        // spans one frame.
        m_PreviousEmitterPos = m_EmitterPos;
        m_EmitterPos = WorldPosition();
    }
    else
    {
        m_PreviousEmitterPos = m_EmitterPos = Vector3f::zero;
    }
    if (count >= 1)
        Emit(count, CalcInvDeltaTime(deltaTime));
}

void ParticleEmitter::Emit(unsigned count, float invDeltaTime)
{
    if (count == 0)
        return;
    // The first emission restarts the path at the present position, so particles are not spread
    // from, or thrown by, a place the emitter never moved from.
    if (m_FirstFrame)
    {
        ResetEmitterPos();
        m_FirstFrame = false;
    }
    const size_t oldCount = m_Particles.size();
    const size_t newCount = std::min<size_t>(oldCount + count, kMaxParticleCount);
    if (newCount == oldCount)
        return;
    // New particles are appended zeroed, then SetupParticles fills them from index oldCount on;
    // older ones keep their places.
    m_Particles.resize_initialized(newCount, Particle{});
    Vector3f velocityOffset = Vector3f::zero;
    Matrix3x3f localRotation;
    // Must come before SetupParticles, since it fills localRotation and refreshes the emitter
    // position.
    CalcOffsets(velocityOffset, localRotation, invDeltaTime);
    SetupParticles(m_Particles, velocityOffset, localRotation, static_cast<int>(oldCount));
}

void ParticleEmitter::CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& localRotation, float invDeltaTime)
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    if (m_UseWorldSpace)
    {
        m_EmitterPos = WorldPosition();
        QuaternionToMatrix(transform != nullptr ? transform->GetRotation() : Quaternionf(0, 0, 0, 1), localRotation);
        // The emitter's own speed is passed on in part: 2 units in 0.1 s is 20 per second, and a
        // scale of 0.05 adds 1 per second.
        velocityOffset = localRotation.MultiplyVector3(localVelocity) + worldVelocity +
                         (m_EmitterPos - m_PreviousEmitterPos) * invDeltaTime * emitterVelocityScale;
    }
    else
    {
        localRotation = Matrix3x3f::identity;
        // Particles live in the emitter's space here, so localVelocity is used as it is and
        // worldVelocity is turned into that space. The emitter's motion adds nothing.
        velocityOffset =
            localVelocity + (transform != nullptr ? transform->InverseTransformDirection(worldVelocity) : worldVelocity);
    }
}

float ParticleEmitter::GetFrameDeltaTime()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    return manager != nullptr ? static_cast<TimeManager*>(manager)->GetDeltaTime() : 0.0f;
}

void ParticleEmitter::InitParticleEnergy(Rand& rand, Particle& p, float deltaTime)
{
    float e = RangedRandom(rand, minEnergy, maxEnergy);
    // A lifetime that is negative or not a number becomes 0.
    e = e > 0.0f ? std::min(e, kMaxParticleEnergy) : 0.0f;
    // Given the frame's step, the added deltaTime cancels the animator's subtraction in the same
    // update, and the 0.001 keeps even a particle of zero lifetime alive through it.
    p.energy = e + deltaTime + 0.001f;
    // Stored without the extra time, so a newborn's energy ratio is slightly above 1 and its
    // readers must clamp it.
    p.startEnergy = e;
}
