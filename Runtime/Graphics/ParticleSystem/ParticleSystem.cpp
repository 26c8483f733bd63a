// The modular particle system's frame: preparation on the main thread, one
// job per system, the finish on the main thread; and inside a job the
// fixed-length steps of emission, modules and integration.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Threads/Thread.h"

// Runs the frame of all playing particle systems around one shared list. BeginUpdateAll prepares
// each system with Update0, shares out the ray casts and submits one job per system; it waits only
// for the jobs that cast rays. SyncJobs waits for the rest and finishes each system with Update2,
// and EndUpdateAll then delivers collision messages and drops systems that have run dry. A job
// passes through Update1 and Update1Incremental, where each step runs modules, movement, deaths
// and births. Jobs do not start particles in other systems: they record commands, which Update2
// plays back on the main thread.
ParticleSystemManager gParticleSystemManager;

namespace
{
// BeginUpdateAll does nothing at all for a shorter frame, and SyncJobs puts off its finishing
// work.
const float kMinFrameDeltaTime = 0.0001f;
// Update1 returns before doing anything with a shorter step, which also keeps a zero step out of
// its loop and its division.
const float kMinStepDeltaTime = 0.00001f;
const float kMaxStepDeltaTime = 0.03f;
// More steps than any ordinary frame at an ordinary simulation speed takes
// (30 s of simulated time); past them the steps grow longer instead, so
// that a huge speed from the data still ends the frame.
const float kMaxStepsPerFrame = 1000.0f;

// Limits what Update0 reserves per system. RecordEmit drops commands past the reserved number and
// does not grow the buffer.
const size_t kMaxSubEmitterCommands = 1024;
// Sub-emitters that emit at once start particles in their own sub-emitters
// in turn; a chain that leads back to a system it started from would never
// end. Deeper chains than this are dropped.
const int kMaxImmediateEmitDepth = 8;
// One counter per thread, so chains running on different workers do not count against each other.
// Emit raises it on entry and lowers it on exit.
thread_local int tImmediateEmitDepth = 0;

// The fixed step of the time manager, or 0 (no catch-up) without one.
float FixedDeltaTimeOrZero()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    return manager != nullptr ? static_cast<TimeManager*>(manager)->GetFixedDeltaTime() : 0.0f;
}

// The frame's delta time, or 0 (a skipped frame) without a time manager.
float DeltaTimeOrZero()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    return manager != nullptr ? static_cast<TimeManager*>(manager)->GetDeltaTime() : 0.0f;
}

// How the system's renderer draws, for its bounds: its own settings on the
// main thread, the job's copy on a worker.
struct RendererStretch
{
    bool stretched;
    float velocityScale;
    float lengthScale;
};

RendererStretch StretchOf(const ParticleSystem& system, const ParticleSystemState& state)
{
    if (!Thread::CurrentThreadIsMainThread())
        return {state.stretchedBillboard, state.stretchVelocityScale, state.stretchLengthScale};
    const ParticleSystemRenderer* renderer = system.GetRenderer();
    if (renderer == nullptr)
        return {false, 0.0f, 0.0f};
    const ParticleSystemRendererData& data = renderer->GetData();
    return {data.renderMode == kParticleRenderModeStretch, data.velocityScale, data.lengthScale};
}

// Main thread only: the shape's mesh is looked up here, never from a job.
void ResolveShapeMesh(ShapeModule& shape)
{
    if (shape.enabled && shape.type == kShapeMesh)
        shape.ResolveMesh();
}

void RunParticleJobsInline(dynamic_array<ParticleSystem*>& systems)
{
    for (ParticleSystem* system : systems)
        ParticleSystem::UpdateFunction(system);
}
}  // namespace

ParticleSystemManager::ParticleSystemManager()
{
    activeEmitters.reserve(32);
}

// Moves the system's clock by one step and ages the waiting sub-emitter commands, so that Emit
// knows later how much time to make up for. With looping and a length of 5, a time of 4.98 plus
// 0.03 becomes 0.01 and the loop count rises by one. At most one cycle is taken off per call, and
// a time of exactly 5 stays 5. Without looping the time stops at the length.
void ParticleSystemState::Tick(const ParticleSystemReadOnlyState& roState, float dt)
{
    t += dt;
    for (SubEmitterEmitCommand& command : subEmitterCommands)
        command.timeAlive += dt;
    if (roState.looping)
    {
        if (t > roState.lengthInSec)
        {
            t -= roState.lengthInSec;
            ++numLoops;
        }
    }
    else
    {
        t = std::min(t, roState.lengthInSec);
    }
}

void ParticleSystemState::ClearSubEmitterCommandBuffer()
{
    subEmittersBirth.clear();
    subEmittersCollision.clear();
    subEmittersDeath.clear();
    // Swapping with an empty vector gives the memory back, where clear would keep it. With the
    // capacity at 0, buffered recording drops everything until Update0 reserves again.
    std::vector<SubEmitterEmitCommand>().swap(subEmitterCommands);
    subEmitterCommandCapacity = 0;
}

float GetTimeStep(float dt, bool fixedTimeStep)
{
    if (fixedTimeStep)
        return FixedDeltaTimeOrZero();
    // A long frame is cut into equal steps no longer than the limit: 0.1 / 0.03 rounds up to 4
    // steps of 0.025. Past the step limit the steps grow: 60 seconds would need 2000 steps, gets
    // 1000, and each is 0.06 long. A frame within the limit is one step of its own length.
    if (dt > kMaxStepDeltaTime)
        return dt / std::min(std::ceil(dt / kMaxStepDeltaTime), kMaxStepsPerFrame);
    return dt;
}

ParticleSystem::ParticleSystem() : ParticleSystem(kMemParticles, kCreateObjectDefault) {}

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Vexel::Component(label, mode),
      m_ReadOnlyState(std::make_unique<ParticleSystemReadOnlyState>()),
      m_State(std::make_unique<ParticleSystemState>()),
      m_SizeModule(std::make_unique<SizeModule>()),
      m_RotationModule(std::make_unique<RotationModule>()),
      m_ColorModule(std::make_unique<ColorModule>()),
      m_UVModule(std::make_unique<UVModule>()),
      m_VelocityModule(std::make_unique<VelocityModule>()),
      m_ForceModule(std::make_unique<ForceModule>()),
      m_ExternalForcesModule(std::make_unique<ExternalForcesModule>()),
      m_ClampVelocityModule(std::make_unique<ClampVelocityModule>()),
      m_SizeBySpeedModule(std::make_unique<SizeBySpeedModule>()),
      m_RotationBySpeedModule(std::make_unique<RotationBySpeedModule>()),
      m_ColorBySpeedModule(std::make_unique<ColorBySpeedModule>()),
      m_SubModule(std::make_unique<SubModule>()),
      m_CollisionModule(std::make_unique<CollisionModule>())
{
    // Holds each system from construction to destruction, active or not. EndUpdateAll searches it
    // to learn whether a pointer it kept still stands for a living system.
    gParticleSystemManager.allSystems.push_back(this);
}

ParticleSystem::~ParticleSystem()
{
    // A job may still be running on this system: finish the frame first.
    if (gParticleSystemManager.needSync)
        SyncJobs();
    RemoveFromManager();
    // SyncJobs leaves Update2 out when the frame's time is too short, so the caches made in
    // Update0 may still be held at this point and are released here.
    ExternalForcesModule::FreeCache(*m_State);
    CollisionModule::FreeCache(*m_State);
    std::vector<ParticleSystem*>& all = gParticleSystemManager.allSystems;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() != nullptr && IsActive() && !m_State->playing)
        Play();
}

void ParticleSystem::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // A running job may still write this system's buffers.
    if (gParticleSystemManager.needSync)
        SyncJobs();
    // Comes after the sync because Update2 walks the active list: removed earlier, this system
    // would miss the finish of the frame its job has already run.
    RemoveFromManager();
}

bool ParticleSystem::IsActive() const
{
    // Without a game object the component's own flag decides alone, so a system can also run
    // detached.
    return GetGameObjectPtr() != nullptr ? Vexel::Component::IsActive() : m_Active;
}

void ParticleSystem::ReadEmitterFromGameObject()
{
    Vexel::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    if (const Transform* transform = go->QueryComponent<Transform>())
    {
        m_Position = transform->GetPosition();
        m_Rotation = transform->GetRotation();
        m_Scale = transform->GetWorldScaleLossy();
    }
}

// These values last only while the system has no Transform to read. Update0 calls
// ReadEmitterFromGameObject first, which overwrites all three from the Transform if there is one
// and leaves them alone if not.
void ParticleSystem::SetEmitterTransform(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_Position = position;
    m_Rotation = rotation;
    m_Scale = scale;
}

// Starts emission again and sets the start delay anew, but keeps the clock and the living
// particles. A system already in the active list, for instance one only running out its last
// particles, is not added twice: its index is 0 or more while it is listed. An inactive system is
// marked as playing but stays off the list.
void ParticleSystem::Play()
{
    m_State->playing = true;
    m_State->stopEmitting = false;
    m_State->delayT = m_ReadOnlyState->startDelay;
    if (m_EmitterIndex < 0 && IsActive())
    {
        m_EmitterIndex = static_cast<int>(gParticleSystemManager.activeEmitters.size());
        gParticleSystemManager.activeEmitters.push_back(this);
    }
}

// Keeps a system stepping without emission of its own, which is how a sub-emitter lives: Emit
// calls this when it starts particles in an empty target, and EndUpdateAll takes the system off
// the list again once its particles are gone.
void ParticleSystem::KeepUpdating()
{
    if (!IsActive())
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    if (m_EmitterIndex < 0)
    {
        m_EmitterIndex = static_cast<int>(gParticleSystemManager.activeEmitters.size());
        gParticleSystemManager.activeEmitters.push_back(this);
    }
}

// Removes in constant time by moving the last entry into the gap, so the order of the list
// changes. Taking A out of A, B, C gives C, B, and C's index becomes 0. A loop that removes while
// it walks must therefore look at the same position again. The system's own index is reset last
// because it may itself be the last entry, whose index was just written.
void ParticleSystem::RemoveFromManager()
{
    if (m_EmitterIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& list = gParticleSystemManager.activeEmitters;
    const size_t index = static_cast<size_t>(m_EmitterIndex);
    ParticleSystem* last = list.back();
    list[index] = last;
    last->m_EmitterIndex = m_EmitterIndex;
    list.pop_back();
    m_EmitterIndex = -1;
}

uint32_t ParticleSystem::GetMaxNumParticles() const
{
    // The setting is read through this limit wherever particles are started, so a huge loaded
    // value cannot size the arrays.
    return std::min(m_InitialModule.maxNumParticles, kMaxParticlesPerSystem);
}

namespace
{
// A stored value that is not a number takes the fallback; one beyond the
// magnitude a stored curve may have is brought to it (with its sign), as
// the products the modules form of several of them must stay finite.
void FiniteOr(float& value, float fallback)
{
    if (!std::isfinite(value))
        value = fallback;
    value = std::clamp(value, -MinMaxCurve::kMaxMagnitude, MinMaxCurve::kMaxMagnitude);
}

void FiniteRangeOr(Vector2f& range)
{
    // One broken end makes the whole range useless, so both are replaced by 0 to 1. The two calls
    // below then only have magnitudes left to limit.
    if (!std::isfinite(range.x) || !std::isfinite(range.y))
        range = Vector2f(0.0f, 1.0f);
    FiniteOr(range.x, 0.0f);
    FiniteOr(range.y, 1.0f);
}
}  // namespace

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    RepairSettings();
}

void ParticleSystem::RepairSettings()
{
    ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
    // A cycle of no length would make every normalised time infinite.
    if (!(ro.lengthInSec >= kMinLengthInSec))
        ro.lengthInSec = kMinLengthInSec;
    if (!(ro.startDelay >= 0.0f) || !std::isfinite(ro.startDelay))
        ro.startDelay = 0.0f;
    FiniteOr(ro.speed, 0.0f);

    FiniteOr(m_InitialModule.gravityModifier, 0.0f);
    FiniteOr(m_InitialModule.inheritVelocity, 0.0f);

    ShapeModule& shape = m_ShapeModule;
    // A loaded number outside the known shapes becomes a sphere, so the shape code does not meet a
    // type it has no case for.
    if (shape.type < kShapeSphere || shape.type > kShapeConeVolumeShell)
        shape.type = kShapeSphere;
    FiniteOr(shape.radius, 0.0f);
    FiniteOr(shape.angle, 0.0f);
    FiniteOr(shape.length, 0.0f);
    FiniteOr(shape.boxX, 0.0f);
    FiniteOr(shape.boxY, 0.0f);
    FiniteOr(shape.boxZ, 0.0f);

    ParticleSystemEmissionData& emission = m_EmissionModule.emissionData;
    if (emission.type != kEmissionTypeTime && emission.type != kEmissionTypeDistance)
        emission.type = kEmissionTypeTime;
    emission.burstCount = std::min<uint8_t>(emission.burstCount, ParticleSystemEmissionData::kMaxNumBursts);

    UVModule& uv = *m_UVModule;
    uv.tilesX = std::clamp(uv.tilesX, 1, kMaxSheetTiles);
    uv.tilesY = std::clamp(uv.tilesY, 1, kMaxSheetTiles);
    // Must follow the repair of tilesY, which gives its upper bound. With tilesY at least 1 that
    // bound is at least 0, and std::clamp needs its upper bound not to be below the lower one.
    // With 4 rows the index ends between 0 and 3.
    uv.rowIndex = std::clamp(uv.rowIndex, 0, uv.tilesY - 1);
    FiniteOr(uv.cycles, 1.0f);

    FiniteOr(m_ClampVelocityModule->dampen, 1.0f);
    // The share of the excess speed taken away each step.
    m_ClampVelocityModule->dampen = std::clamp(m_ClampVelocityModule->dampen, 0.0f, 1.0f);
    FiniteOr(m_ExternalForcesModule->multiplier, 0.0f);
    FiniteRangeOr(m_SizeBySpeedModule->range);
    FiniteRangeOr(m_RotationBySpeedModule->range);
    FiniteRangeOr(m_ColorBySpeedModule->range);
}

// Both buffers are switched together because AddStagingBuffer merges one into the other, and
// particles from staging must bring the same optional arrays. The axis of rotation below follows
// the same rule.
void ParticleSystem::SetUsesRotationalSpeed()
{
    if (!m_Particles.usesRotationalSpeed)
        m_Particles.SetUsesRotationalSpeed();
    if (!m_ParticlesStaging.usesRotationalSpeed)
        m_ParticlesStaging.SetUsesRotationalSpeed();
}

void ParticleSystem::SetUsesAxisOfRotation()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    if (!m_ParticlesStaging.usesAxisOfRotation)
        m_ParticlesStaging.SetUsesAxisOfRotation();
}

void ParticleSystem::BeginUpdateAll()
{
    BeginUpdateAll(DeltaTimeOrZero());
}

void ParticleSystem::EndUpdateAll()
{
    EndUpdateAll(DeltaTimeOrZero());
}

void ParticleSystem::SyncJobs()
{
    SyncJobs(DeltaTimeOrZero());
}

void ParticleSystem::BeginUpdateAll(float dt)
{
    if (dt < kMinFrameDeltaTime)
        return;
    ParticleSystemManager& manager = gParticleSystemManager;
    // The index moves on only when the system stays. RemoveFromManager puts the last system into
    // this position, and it has yet to be prepared.
    for (size_t i = 0; i < manager.activeEmitters.size();)
    {
        ParticleSystem& system = *manager.activeEmitters[i];
        if (system.IsActive())
        {
            // Makes RecordEmit store commands during the job. Emitting directly would write into
            // another system's particles while that system's own job may be running.
            system.m_State->needsSubEmitterBuffer = true;
            Update0(system, *system.m_ReadOnlyState, *system.m_State, dt, false);
            ++i;
        }
        else
        {
            system.RemoveFromManager();
        }
    }
    // From here until SyncJobs has finished, the destructor and Deactivate must sync before they
    // touch a system.
    manager.needSync = true;

    // Comes after the loop above so that the budget is shared only among systems that stay in the
    // list.
    AssignRayBudgets();
    int rayCasting = 0;
    for (ParticleSystem* system : manager.activeEmitters)
        if (system->m_RayBudget > 0)
            ++rayCasting;
    const int count = static_cast<int>(manager.activeEmitters.size());
    JobScheduler* scheduler = GetJobScheduler();
    // Without a scheduler the jobs run here one after another, before this function returns.
    // Nothing overlaps them, so each may cast rays. SyncJobs still has to be called for Update2,
    // but finds no group to wait for.
    if (scheduler == nullptr)
    {
        manager.firstJobGroup = manager.secondJobGroup = JobScheduler::kNoGroup;
        for (ParticleSystem* system : manager.activeEmitters)
        {
            system->m_JobDeltaTime = dt;
            system->m_State->mayCastRays = true;
        }
        RunParticleJobsInline(manager.activeEmitters);
        return;
    }
    // Systems with a ray budget go into the first group and the others into the second: of 5
    // systems with 2 casting, the groups expect 2 and 3 jobs. These counts must match the
    // submissions below, which pick the group by the same test on the budget.
    manager.firstJobGroup = scheduler->BeginGroup(rayCasting);
    manager.secondJobGroup = scheduler->BeginGroup(count - rayCasting);
    // Without workers, or without a second group, every job runs at once on
    // this thread, so none overlaps the main thread's changes to the
    // physics world and every system may cast (a high-quality system in its
    // first frame holds no budget yet, its particles being born in the job).
    const bool secondGroupOverlaps =
        scheduler->GetWorkerCount() > 0 && manager.secondJobGroup != JobScheduler::kNoGroup;
    for (ParticleSystem* system : manager.activeEmitters)
    {
        // The job function receives a single pointer, so the frame's time travels in the system
        // itself. It must be written before the submission, as the job may start at once.
        system->m_JobDeltaTime = dt;
        system->m_State->mayCastRays = system->m_RayBudget > 0 || !secondGroupOverlaps;
        const JobGroupID group = system->m_RayBudget > 0 ? manager.firstJobGroup : manager.secondJobGroup;
        scheduler->SubmitJob(group, UpdateFunction, system, nullptr);
    }
    // The ray-casting jobs end before this function returns, so the caller may change the physics
    // world afterwards. The second group runs on beside the main thread until SyncJobs.
    scheduler->WaitForGroup(manager.firstJobGroup);
    manager.firstJobGroup = JobScheduler::kNoGroup;
}

void ParticleSystem::SyncJobs(float dt)
{
    ParticleSystemManager& manager = gParticleSystemManager;
    // Makes repeated calls harmless: the destructor, Deactivate and EndUpdateAll may each ask for
    // the sync, and only the first one in a frame does the work.
    if (!manager.needSync)
        return;
    if (manager.secondJobGroup != JobScheduler::kNoGroup)
    {
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(manager.secondJobGroup);
        manager.secondJobGroup = JobScheduler::kNoGroup;
    }
    // The jobs are done by now, so buffers may be touched. Update2 is left for a later call with a
    // long enough frame, and needSync stays set to show that it is still due.
    if (dt < kMinFrameDeltaTime)
        return;
    for (ParticleSystem* system : manager.activeEmitters)
        Update2(*system, *system->m_ReadOnlyState, *system->m_State, false);
    manager.needSync = false;
}

void ParticleSystem::EndUpdateAll(float dt)
{
    SyncJobs(dt);
    dynamic_array<ParticleSystem*>& list = gParticleSystemManager.activeEmitters;
    bool anySending = false;
    for (ParticleSystem* system : list)
        anySending = anySending || system->m_CollisionModule->sendCollisionMessage;
    if (anySending)
    {
        // Receivers of the messages may destroy any system, this one too,
        // and so change the list: walk a copy and skip the systems gone.
        const std::vector<ParticleSystem*> sending(list.begin(), list.end());
        const std::vector<ParticleSystem*>& alive = gParticleSystemManager.allSystems;
        for (ParticleSystem* system : sending)
        {
            // The copied pointer is only compared here, not followed, until it is found among the
            // living systems.
            if (std::find(alive.begin(), alive.end(), system) == alive.end())
                continue;
            if (!system->IsActive() || !system->m_CollisionModule->sendCollisionMessage)
                continue;
            CollisionEvents& events = system->m_Particles.collisionEvents;
            // The swap must come before the sending: it turns the array filled by this frame's job
            // into the one that SendCollisionEvents reads.
            events.SwapCollisionEventArrays();
            events.SendCollisionEvents(*system);
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        ParticleSystemState& state = *system.m_State;
        // All three must hold: no particles left, still playing, and no more emission. A looping
        // system between two bursts has no particles either, but has not stopped emitting and so
        // stays. After a removal the same index is looked at again, as it now holds another
        // system.
        if (system.GetParticleCount() == 0 && state.playing && state.stopEmitting)
        {
            state.playing = false;
            system.RemoveFromManager();
        }
        else
        {
            ++i;
        }
    }
}

void ParticleSystem::Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                             ParticleSystemState& state, float dt, bool)
{
    // Read before the matrix is rebuilt below, because the old matrix is the only record of where
    // the emitter was last frame.
    const Vector3f previousPosition = state.localToWorld.GetPosition();
    system.ReadEmitterFromGameObject();
    // The matrix holds position and rotation only. The scale is kept apart in emitterScale, so it
    // does not stretch velocities turned by this matrix.
    state.localToWorld.SetTR(system.m_Position, system.m_Rotation);
    if (!InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), state.worldToLocal.GetPtr()))
        state.worldToLocal = Matrix4x4f::identity;
    state.emitterScale = system.m_Scale;
    // An emitter that moved 0.5 units in 0.02 seconds has a speed of 25 units per second. In local
    // space the particles move along with the emitter, so its velocity counts as zero. A system
    // that is not playing keeps its old value.
    if (state.playing && dt > kMinFrameDeltaTime)
        state.emitterVelocity =
            roState.useLocalSpace ? Vector3f::zero : (state.localToWorld.GetPosition() - previousPosition) / dt;
    // Takes in particles that other systems' immediate emission left in staging, so that the job
    // starts with all of them in one buffer.
    AddStagingBuffer(system);
    const ParticleSystemRenderer* renderer = system.GetRenderer();
    // The job must not ask the renderer, so what UpdateBounds needs for stretched billboards is
    // copied here while on the main thread.
    state.stretchedBillboard = renderer != nullptr && renderer->GetData().renderMode == kParticleRenderModeStretch;
    state.stretchVelocityScale = renderer != nullptr ? renderer->GetData().velocityScale : 0.0f;
    state.stretchLengthScale = renderer != nullptr ? renderer->GetData().lengthScale : 0.0f;
    if (renderer != nullptr && renderer->GetData().renderMode == kParticleRenderModeMesh)
        ParticleSystemRenderer::SetUsesAxisOfRotationRec(system, true);
    if (system.m_RotationModule->enabled || system.m_RotationBySpeedModule->enabled)
        system.SetUsesRotationalSpeed();
    if (system.m_SubModule->enabled)
    {
        // Each particle needs its own emission progress for each birth sub-emitter. Both buffers
        // get the same number, since staging is merged into the main one.
        const int births = system.m_SubModule->GetSubEmitterTypeCount(kParticleSystemSubTypeBirth);
        if (births > 0)
        {
            system.m_Particles.SetUsesEmitAccumulator(births);
            system.m_ParticlesStaging.SetUsesEmitAccumulator(births);
        }
    }
    // Must come before SetupSubEmitters, which appends to the lists emptied here; otherwise last
    // frame's entries would still be in front and the indices would be off.
    state.ClearSubEmitterCommandBuffer();
    const int subEmitters = SetupSubEmitters(system, state);
    if (state.needsSubEmitterBuffer)
    {
        const size_t most = CalculateMaximumSubEmitterEmitCount(system, state, dt, false);
        const size_t wanted = static_cast<size_t>(subEmitters) * most;
        // Dividing the product back detects an overflow of the multiplication, in which case the
        // limit is used. Otherwise 2 sub-emitters with at most 105 commands each reserve 210,
        // while 3 with 500 each want 1500 and get 1024. Reserving here means the job's push_back
        // does not have to allocate.
        state.subEmitterCommandCapacity = most != 0 && wanted / most != static_cast<size_t>(subEmitters)
                                              ? kMaxSubEmitterCommands
                                              : std::min(wanted, kMaxSubEmitterCommands);
        state.subEmitterCommands.reserve(state.subEmitterCommandCapacity);
    }
    ResolveShapeMesh(system.m_ShapeModule);
    if (system.m_CollisionModule->enabled)
        system.m_CollisionModule->AllocateAndCache(roState, state);
    if (system.m_ExternalForcesModule->enabled)
        ExternalForcesModule::AllocateAndCache(roState, state);
}

bool ParticleSystem::SystemWannaRayCast(const ParticleSystem& system)
{
    const CollisionModule& collision = *system.m_CollisionModule;
    // The answer depends on the countdown, so within AssignRayBudgets it stays the same until the
    // last loop moves the countdowns on.
    return system.IsActive() && collision.enabled && collision.type != 0 && system.m_RayCastCountdown == 0;
}

void ParticleSystem::AssignRayBudgets()
{
    dynamic_array<ParticleSystem*>& list = gParticleSystemManager.activeEmitters;
    size_t sharing = 0;
    for (ParticleSystem* system : list)
    {
        const int quality = system->m_CollisionModule->quality;
        // A change of quality restarts the rhythm. At quality 2 the countdown runs 4, 3, 2, 1, 0
        // and the system casts on 0, so on one frame in five. At other values it stays 0 and the
        // system may cast every frame.
        if (quality != system->m_LastCollisionQuality)
        {
            system->m_RayCastInterval = system->m_RayCastCountdown = quality == 2 ? 4 : 0;
            system->m_LastCollisionQuality = quality;
        }
        system->m_RayBudget = 0;
        if (SystemWannaRayCast(*system))
        {
            // At quality 0 or below each particle gets its ray, outside the shared budget. The
            // other systems are only counted here and served below.
            if (quality <= 0)
                system->m_RayBudget = static_cast<int>(std::min<size_t>(system->GetParticleCount(), INT32_MAX));
            else
                ++sharing;
        }
    }
    if (sharing > 0)
    {
        QualitySettings* settings = GetQualitySettingsPtr();
        int64_t total = 0;
        if (settings != nullptr && !settings->GetQualitySettings().empty())
            total = std::max(0, settings->GetCurrent().particleRaycastBudget);
        // Two passes share the budget. With 100 rays for two systems of 20 and 90 particles, the
        // share is 50: the first pass gives 20 and 50 and leaves 30. The second pass gives the
        // leftover to systems that still lack rays, in list order, so the larger one ends at 80.
        // If there are fewer rays than systems the share is 0 and the second pass gives out all of
        // them.
        const int64_t share = total / static_cast<int64_t>(sharing);
        for (ParticleSystem* system : list)
        {
            if (system->m_CollisionModule->quality <= 0 || !SystemWannaRayCast(*system))
                continue;
            const int64_t given = std::min<int64_t>(share, static_cast<int64_t>(system->GetParticleCount()));
            system->m_RayBudget = static_cast<int>(given);
            total = std::max<int64_t>(0, total - given);
        }
        for (ParticleSystem* system : list)
        {
            if (system->m_CollisionModule->quality <= 0 || !SystemWannaRayCast(*system))
                continue;
            const int64_t extra = std::min<int64_t>(
                static_cast<int64_t>(system->GetParticleCount()) - system->m_RayBudget, total);
            system->m_RayBudget += static_cast<int>(extra);
            total -= extra;
        }
    }
    // Moved on only after both passes, which call SystemWannaRayCast again and must get the answer
    // used when the sharing systems were counted.
    for (ParticleSystem* system : list)
    {
        if (system->m_RayCastCountdown != 0)
            --system->m_RayCastCountdown;
        else
            system->m_RayCastCountdown = system->m_RayCastInterval;
    }
}

int ParticleSystem::SetupSubEmitters(ParticleSystem& system, ParticleSystemState& state)
{
    if (!system.m_SubModule->enabled)
        return 0;
    const SubModule& sub = *system.m_SubModule;
    ParticleSystem* found[SubModule::kSlotsPerType];
    // Copies each sub-emitter's emission settings into this system's state, so the job can work
    // out amounts without reading the other system's modules. The array of found systems is reused
    // for the three types, which works because each fill has finished before the next lookup.
    const auto fill = [&found](std::vector<ParticleSystemSubEmitterData>& out, int count) {
        for (int i = 0; i < count; ++i)
        {
            ParticleSystem& emitter = *found[i];
            ParticleSystemSubEmitterData data;
            data.emissionData = emitter.m_EmissionModule.emissionData;
            data.startDelay = emitter.m_ReadOnlyState->startDelay;
            // A looping sub-emitter has no end, so its length becomes the largest float and
            // comparisons with it do not cut emission short.
            data.lengthInSec =
                emitter.m_ReadOnlyState->looping ? std::numeric_limits<float>::max() : emitter.m_ReadOnlyState->lengthInSec;
            data.emitter = &emitter;
            out.push_back(std::move(data));
            // A sub-emitter starts particles only when its parent tells it to, so its own emission
            // is switched off. Its procedural form is ruled out as well, because particles started
            // from outside have no replay record to be rebuilt from.
            emitter.m_State->stopEmitting = true;
            emitter.m_State->invalidateProcedural = true;
        }
        return count;
    };
    int total = fill(state.subEmittersBirth, sub.GetSubEmitterPtrsBirth(found));
    total += fill(state.subEmittersCollision, sub.GetSubEmitterPtrsCollision(found));
    total += fill(state.subEmittersDeath, sub.GetSubEmitterPtrsDeath(found));
    return total;
}

// Estimates how many commands one sub-emitter may need by letting each particle record one in each
// step. Deaths are not subtracted, so the particle count only grows. With 10 particles, no
// emission and a frame of 0.1 in 4 steps, the sum is 4 times 10, plus 10 for the end, plus 5
// spare: 55.
size_t ParticleSystem::CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, ParticleSystemState& state, float dt,
                                                           bool fixedTimeStep)
{
    const ParticleSystemReadOnlyState& roState = *system.m_ReadOnlyState;
    const float step = GetTimeStep(dt, fixedTimeStep);
    size_t count = system.GetParticleCount();
    if (step > dt)
        return count + 5;
    if (!(step > 0.0f))
        return count + 5;
    size_t sum = 0;
    float t = state.t;
    // The same steps as the job's, bounded by the frame's own length.
    for (float left = dt; left >= step; left -= step)
    {
        const float fromT = t;
        t += step;
        t = roState.looping ? std::fmod(t, roState.lengthInSec) : std::min(t, roState.lengthInSec);
        if (system.m_EmissionModule.enabled)
        {
            // A fresh state in each step keeps this trial run from advancing the system's real
            // emission, which the job still has to do.
            ParticleSystemEmissionState fresh;
            unsigned long amount = 0, continuous = 0;
            EmissionModule::Emit(fresh, amount, continuous, system.m_EmissionModule.emissionData,
                                 state.emitterVelocity, fromT, t, step, roState.lengthInSec);
            count = std::min<size_t>(count + amount, kMaxParticlesPerSystem);
        }
        sum += count;
    }
    return sum + count + 5;
}

unsigned long ParticleSystem::EmitFromData(ParticleSystemEmissionState& emissionState, unsigned long& numContinuous,
                                           const ParticleSystemEmissionData& emissionData, const Vector3f& velocity,
                                           float fromT, float toT, float dt, float length)
{
    unsigned long amount = 0;
    EmissionModule::Emit(emissionState, amount, numContinuous, emissionData, velocity, fromT, toT, dt, length);
    return amount;
}

void ParticleSystem::Emit(ParticleSystem& target, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode)
{
    if (command.particlesToEmit < 1)
        return;
    // A target that is in the middle of StartModules is walking its own arrays, and resizing them
    // now would pull them away. Such an emission is dropped, as is one nested too deep.
    if (tImmediateEmitDepth >= kMaxImmediateEmitDepth || target.m_Starting)
        return;
    ++tImmediateEmitDepth;
    const ParticleSystemReadOnlyState& roState = *target.m_ReadOnlyState;
    ParticleSystemState& state = *target.m_State;
    const float speed = Magnitude(command.velocity);
    // A nearly still parent has no direction. It gets a zero vector here, and when no rotation can
    // be built from it the matrix keeps the identity.
    const Vector3f d = speed > Vector3f::epsilon ? command.velocity / speed : Vector3f::zero;
    const float c = std::fabs(d.z);
    // The up vector shifts with the direction of flight: along z it is the y axis, and along x or
    // y it is the z axis. A parent flying straight along one of these axes thus does not get an up
    // vector along its own path.
    const Vector3f up = Vector3f::zAxis * (1.0f - c) + Vector3f::yAxis * c;
    Matrix3x3f rotation;
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (LookRotationToMatrix(d, up, &rotation))
        matrix = Matrix4x4f(rotation);
    matrix.m_Data[12] = command.position.x;
    matrix.m_Data[13] = command.position.y;
    matrix.m_Data[14] = command.position.z;
    Vector3f velocity = command.velocity;
    // The command's position and velocity are in world space. A target that simulates in local
    // space needs both in its own space: the matrix as a whole, and the velocity as a direction
    // without the translation.
    if (roState.useLocalSpace)
    {
        Matrix4x4f local = state.worldToLocal;
        local *= matrix;
        matrix = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    const float time = roState.looping ? std::fmod(command.parentT, roState.lengthInSec) : command.parentT;
    // Playback runs on the main thread, also for a target that has not been
    // prepared this frame.
    if (mode == kParticleSystemEmitModeMain)
        ResolveShapeMesh(target.m_ShapeModule);
    ParticleSystemParticles& buffer =
        mode == kParticleSystemEmitModeStaging ? target.m_ParticlesStaging : target.m_Particles;
    const size_t old = buffer.array_size();
    const size_t cap = target.GetMaxNumParticles();
    // With a limit of 100, 90 living particles and 20 to emit, the buffer grows to 100 and 10 are
    // started from index 90. If the limit has been lowered to 50 in the meantime, the buffer is
    // cut to 50 and nothing is started.
    const size_t count = std::min<size_t>(old + command.particlesToEmit, std::max(cap, old));
    const size_t capped = std::min(count, cap);
    buffer.array_resize(capped);
    const size_t fromIndex = std::min(capped, old);
    StartModules(target, roState, state, command.emissionState, velocity, matrix, buffer, fromIndex,
                 command.deltaTime, time, command.particlesToEmitContinuous, 0.0f);
    // The buffer had no particles, so the target may have left the active list, and without this
    // call nobody would step the new ones.
    if (fromIndex == 0)
        target.KeepUpdating();
    const float fdt = FixedDeltaTimeOrZero();
    if (fdt > 0.0001f)
    {
        // The time the command waited is at most a frame's: no more steps
        // than a frame takes, so that a wait made huge by a huge simulation
        // speed still ends (taking a step off it would leave it as it was).
        int steps = 0;
        // Lets the new particles catch up on the time their command waited for playback. A wait of
        // 0.05 with a fixed step of 0.02 gives two steps, and the remaining 0.01 is not simulated.
        for (float alive = command.timeAlive; alive >= fdt && steps < kMaxStepsPerFrame; alive -= fdt, ++steps)
            UpdateModulesIncremental(target, roState, state, buffer, fromIndex, fdt);
    }
    --tImmediateEmitDepth;
}

void ParticleSystem::PlaybackSubEmitterCommandBuffer(const ParticleSystem& system, ParticleSystemState& state, bool)
{
    ParticleSystem* lists[3][SubModule::kSlotsPerType];
    // The same getters filled the lists in SetupSubEmitters, so a command's index points at the
    // same sub-emitter here as it did in the job. The checks below drop a command whose type or
    // index no longer fits.
    const int counts[3] = {system.m_SubModule->GetSubEmitterPtrsBirth(lists[0]),
                           system.m_SubModule->GetSubEmitterPtrsCollision(lists[1]),
                           system.m_SubModule->GetSubEmitterPtrsDeath(lists[2])};
    // Emitting may record into this same buffer (a system that is its own
    // sub-emitter): play back only what was there when playback began.
    const std::vector<SubEmitterEmitCommand> commands = state.subEmitterCommands;
    state.subEmitterCommands.clear();
    for (const SubEmitterEmitCommand& command : commands)
    {
        if (command.subEmitterType < 0 || command.subEmitterType > 2)
            continue;
        const int type = command.subEmitterType;
        if (command.subEmitterIndex < 0 || command.subEmitterIndex >= counts[type])
            continue;
        ParticleSystem* target = lists[type][command.subEmitterIndex];
        if (target != nullptr)
            Emit(*target, command, kParticleSystemEmitModeMain);
    }
}

// Removes a particle by moving the last one into its place. The death sub-emitters come first, as
// they read the particle's position and velocity, which the move overwrites. Only count is
// lowered: the caller must look at the same index again, since another particle is there now, and
// must resize the arrays to count when its loop is done.
void KillParticle(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                  ParticleSystemParticles& particles, size_t index, size_t& count)
{
    for (size_t i = 0; i < state.subEmittersDeath.size(); ++i)
    {
        // Each death emits from a fresh state over a window from 0 to 0.0001 of a cycle of length
        // 1, so only what the settings give at the very start of a cycle is used, and nothing
        // carries over between deaths.
        ParticleSystemEmissionState fresh;
        RecordEmit(fresh, state.subEmittersDeath[i], roState, state, particles, kParticleSystemSubTypeDeath,
                   static_cast<int>(i), index, 0.0f, 0.0001f, 1.0f);
    }
    --count;
    particles.element_assign(index, count);
}

// Gives world-space values whatever space the system simulates in, so that commands mean the same
// to a target in either space. The velocity is the sum of the particle's own and the animated
// part, and it is turned without the translation.
void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& roState,
                                  const ParticleSystemState& state, const ParticleSystemParticles& particles,
                                  size_t index)
{
    position = particles.position[index];
    velocity = particles.velocity[index] + particles.animatedVelocity[index];
    if (roState.useLocalSpace)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
}

void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& data,
                const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                ParticleSystemParticles& particles, int type, int subEmitterIndex, size_t particleIndex, float t,
                float dt, float length)
{
    SubEmitterEmitCommand command;
    CalculatePositionAndVelocity(command.position, command.velocity, roState, state, particles, particleIndex);
    unsigned long numContinuous = 0;
    // The window ends at the length, so nothing is emitted past the sub-emitter's cycle. The
    // emission state belongs to the caller and is passed by reference, so progress made in a step
    // that yields no particle can still count in the next.
    const unsigned long amount = ParticleSystem::EmitFromData(emissionState, numContinuous, data.emissionData,
                                                              command.velocity, t, std::min(t + dt, length), dt, length);
    if (amount == 0)
        return;
    // Copied after the emission, because StartModules spaces the new particles by the offset and
    // gap that belong to this very amount.
    command.emissionState = emissionState;
    command.subEmitterType = type;
    command.subEmitterIndex = subEmitterIndex;
    // An unsigned long has 64 bits on some platforms, so the amount is limited before it is
    // narrowed, where a plain cast would wrap round.
    command.particlesToEmit = static_cast<uint32_t>(std::min<unsigned long>(amount, 0xFFFFFFFFul));
    command.particlesToEmitContinuous = static_cast<uint32_t>(std::min<unsigned long>(numContinuous, 0xFFFFFFFFul));
    command.deltaTime = dt;
    command.parentT = t;
    command.timeAlive = 0.0f;
    if (state.needsSubEmitterBuffer)
    {
        if (state.subEmitterCommands.size() < state.subEmitterCommandCapacity)
            state.subEmitterCommands.push_back(command);
        return;
    }
    // Without a buffer the particles start at once, but in the target's staging buffer: the target
    // may be the very system whose main arrays are being walked.
    if (data.emitter != nullptr)
        ParticleSystem::Emit(*data.emitter, command, kParticleSystemEmitModeStaging);
}

void* ParticleSystem::UpdateFunction(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    Update1(system, system.m_Particles, system.m_JobDeltaTime, false, false, system.m_RayBudget);
    return nullptr;
}

void ParticleSystem::Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep,
                             bool useProcedural, int rayBudget)
{
    const ParticleSystemReadOnlyState& roState = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    state.rayBudget = rayBudget;
    // Written so that an undefined speed also stops the simulation, as does
    // a speed so large that the frame's time overflows.
    const float dtScaled = (roState.speed > 0.0f ? roState.speed : 0.0f) * dt;
    // The step is taken from the scaled time: at speed 2 a frame of 0.016 becomes 0.032 and is run
    // in two steps of 0.016.
    const float step = GetTimeStep(dtScaled, fixedTimeStep);
    if (!(step >= kMinStepDeltaTime) || !std::isfinite(dtScaled))
        return;
    if (state.playing)
    {
        state.accumulatedDt += dtScaled;
        // Emission by distance is done once here for the whole frame, since the emitter's movement
        // is known per frame and not per step. Update1Incremental leaves this type out, so nothing
        // is emitted twice. The particles start before the steps and so take part in all of them.
        if (system.m_EmissionModule.emissionData.type == kEmissionTypeDistance)
        {
            float toT = state.t + state.accumulatedDt;
            toT = roState.looping ? std::fmod(toT, roState.lengthInSec) : std::min(toT, roState.lengthInSec);
            unsigned long amount = 0, numContinuous = 0;
            if (system.m_EmissionModule.enabled)
                EmissionModule::Emit(state.emissionState, amount, numContinuous,
                                     system.m_EmissionModule.emissionData, state.emitterVelocity, state.t, toT,
                                     dtScaled, roState.lengthInSec);
            StartParticles(system, particles, 0.0f, toT, dtScaled, numContinuous, amount, 0.0f);
        }
        Update1Incremental(system, roState, state, particles, 0, step, useProcedural);
        if (useProcedural)
            UpdateProcedural(system, roState, state, particles);
    }
    // Also done for a system that is not playing, whose particles are still there to be drawn.
    UpdateBounds(system, particles, state);
}

void ParticleSystem::Update1Incremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                        ParticleSystemState& state, ParticleSystemParticles& particles,
                                        size_t fromIndex, float dt, bool useProcedural)
{
    // The delay uses up time before any step is run. With a delay of 0.03 and 0.04 gathered, the
    // delay ends and 0.01 is left for simulation, so the overshoot is not lost. With 0.05 and 0.02
    // no time is left and the delay becomes 0.03.
    if (state.delayT > 0.0f)
    {
        const float remaining = state.delayT - state.accumulatedDt;
        state.accumulatedDt = remaining > 0.0f ? 0.0f : -remaining;
        state.delayT = std::max(0.0f, remaining);
    }
    if (state.accumulatedDt < dt)
        return;
    const int numSteps = static_cast<int>(state.accumulatedDt / dt);
    // Runs whole steps only. What is left below one step stays in accumulatedDt and is added to
    // the next frame's time.
    for (int i = 0; state.accumulatedDt >= dt; ++i)
    {
        const float fromT = state.t;
        state.Tick(roState, dt);
        const float toT = state.t;
        // The emitter's matrix is that of the frame's end, while this step lies earlier.
        // StartParticles moves newborns back along the emitter's path by this many steps: in a
        // frame of three steps by 2, 1 and 0.
        const float stepsLeft = static_cast<float>(numSteps - 1 - i);
        // Set before the emission below, so the step that reaches the end of a system that does
        // not loop starts nothing. Its living particles go on.
        if (!roState.looping && state.t >= roState.lengthInSec)
            state.stopEmitting = true;
        if (useProcedural)
        {
            // In procedural form a step only ages the records. The particles themselves are
            // rebuilt from those ages once, after the last step.
            for (ParticleSystemEmitReplay& record : state.emitReplay)
                record.aliveTime += dt;
        }
        else
        {
            // Runs before this step's emission, because newborns get their own share of the step
            // in StartModules and would otherwise be moved twice.
            UpdateModulesIncremental(system, roState, state, particles, fromIndex, dt);
        }
        if (system.m_EmissionModule.emissionData.type != kEmissionTypeDistance && !state.stopEmitting)
        {
            unsigned long amount = 0, numContinuous = 0;
            if (system.m_EmissionModule.enabled)
                EmissionModule::Emit(state.emissionState, amount, numContinuous,
                                     system.m_EmissionModule.emissionData, state.emitterVelocity, fromT, toT, dt,
                                     roState.lengthInSec);
            if (useProcedural)
                StartParticlesProcedural(system, particles, 0.0f, toT, dt, numContinuous, amount);
            else
                StartParticles(system, particles, 0.0f, toT, dt, numContinuous, amount, stepsLeft);
        }
        state.accumulatedDt -= dt;
        // Merges after each step what was emitted into staging during it, so these particles take
        // part in the next step.
        AddStagingBuffer(system);
        // The external forces of the next step pick their zones by the
        // bounds: give them this step's particles, not last frame's.
        if (!useProcedural && state.accumulatedDt >= dt && system.m_ExternalForcesModule->enabled)
            UpdateBounds(system, particles, state);
    }
}

void ParticleSystem::UpdateModulesIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                              ParticleSystemState& state, ParticleSystemParticles& particles,
                                              size_t fromIndex, float dt)
{
    // The array size is read again after the movement, because SimulateParticles removes the dead
    // and the range used here may no longer exist.
    UpdateModulesPreSimulationIncremental(system, roState, state, particles, fromIndex, particles.array_size(), dt);
    SimulateParticles(roState, state, particles, fromIndex, dt);
    UpdateModulesPostSimulationIncremental(system, roState, state, particles, fromIndex, dt);
}

void ParticleSystem::UpdateModulesPreSimulationIncremental(ParticleSystem& system,
                                                           const ParticleSystemReadOnlyState& roState,
                                                           ParticleSystemState& state,
                                                           ParticleSystemParticles& particles, size_t fromIndex,
                                                           size_t toIndex, float dt)
{
    // The order matters. Velocity and the forces come before the clamp, so the limit applies to
    // their sum, and rotation by speed comes after it, so it goes by the limited speed. The range
    // may be a single particle with a shortened dt, as StartModules uses it.
    system.m_InitialModule.Update(roState, state, particles, fromIndex, toIndex, dt);
    if (system.m_RotationModule->enabled)
        system.m_RotationModule->Update(roState, state, particles, fromIndex, toIndex);
    if (system.m_VelocityModule->enabled)
        system.m_VelocityModule->Update(roState, state, particles, fromIndex, toIndex);
    if (system.m_ForceModule->enabled)
        system.m_ForceModule->Update(roState, state, particles, fromIndex, toIndex, dt);
    if (system.m_ExternalForcesModule->enabled)
        system.m_ExternalForcesModule->Update(roState, state, particles, fromIndex, toIndex, dt);
    if (system.m_ClampVelocityModule->enabled)
        system.m_ClampVelocityModule->Update(roState, state, particles, fromIndex, toIndex);
    if (system.m_RotationBySpeedModule->enabled)
        system.m_RotationBySpeedModule->Update(roState, state, particles, fromIndex, toIndex);
}

void ParticleSystem::UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                                 ParticleSystemParticlesTempData& temp, size_t fromIndex,
                                                 size_t toIndex)
{
    // Colours and sizes are worked out in copies, and the stored values stay those of birth.
    // Writing the results back would apply the curves again on each call.
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        temp.color[i] = particles.color[i];
        temp.size[i] = particles.size[i];
    }
    if (system.m_ColorModule->enabled)
        system.m_ColorModule->Update(particles, temp.color, fromIndex, toIndex);
    if (system.m_ColorBySpeedModule->enabled)
        system.m_ColorBySpeedModule->Update(particles, temp.color, fromIndex, toIndex);
    if (system.m_SizeModule->enabled)
        system.m_SizeModule->Update(particles, temp.size, fromIndex, toIndex);
    if (system.m_SizeBySpeedModule->enabled)
        system.m_SizeBySpeedModule->Update(particles, temp.size, fromIndex, toIndex);
    if (system.m_UVModule->enabled)
    {
        // Allocated on first need for all particles of temp, not just this range. The part before
        // fromIndex gets zeros, since it was filled by calls that had no sheet. A later range
        // without a sheet is zeroed by the branch below, so no entry is left unset.
        if (temp.sheetIndex == nullptr)
        {
            temp.sheetIndex = static_cast<float*>(VX_MALLOC_ALIGNED(kMemTempAlloc, temp.particleCount * sizeof(float), 16));
            std::fill(temp.sheetIndex, temp.sheetIndex + fromIndex, 0.0f);
        }
        system.m_UVModule->Update(particles, temp.sheetIndex, fromIndex, toIndex);
    }
    else if (temp.sheetIndex != nullptr)
    {
        std::fill(temp.sheetIndex + fromIndex, temp.sheetIndex + toIndex, 0.0f);
    }
}

void ParticleSystem::GetNumTiles(int& x, int& y) const
{
    x = y = 1;
    if (m_UVModule->enabled)
        m_UVModule->GetNumTiles(x, y);
}

void ParticleSystem::UpdateModulesPostSimulationIncremental(ParticleSystem& system,
                                                            const ParticleSystemReadOnlyState& roState,
                                                            ParticleSystemState& state,
                                                            ParticleSystemParticles& particles, size_t fromIndex,
                                                            float dt)
{
    // Sub-emitters run first, so births along the path are recorded before the collision module
    // handles the particles. The array size is read anew because deaths in this step have
    // shortened the arrays.
    if (system.m_SubModule->enabled)
        system.m_SubModule->Update(roState, state, particles, fromIndex, particles.array_size(), dt);
    if (system.m_CollisionModule->enabled)
        system.m_CollisionModule->Update(roState, state, particles, fromIndex, dt);
}

void ParticleSystem::SimulateParticles(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                                       ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    size_t count = particles.array_size();
    // Deaths come before movement, so a death is recorded where the particle stood at the end of
    // the last step. After a kill the index stays, since the last particle has moved into it.
    for (size_t i = fromIndex; i < count;)
    {
        particles.lifetime[i] -= dt;
        // A damaged lifetime (NaN) dies as well: it could never fall below 0.
        if (!(particles.lifetime[i] >= 0.0f))
            KillParticle(roState, state, particles, i, count);
        else
            ++i;
    }
    particles.array_resize(count);
    // The modules have already changed the velocities for this step, so the position moves with
    // the new velocity. The animated part is added here and not stored in the particle's own
    // velocity.
    for (size_t i = fromIndex; i < count; ++i)
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
    if (particles.usesRotationalSpeed)
        for (size_t i = fromIndex; i < count; ++i)
            particles.rotation[i] += particles.rotationalSpeed[i] * dt;
}

void ParticleSystem::AddStagingBuffer(ParticleSystem& system)
{
    ParticleSystemParticles& staging = system.m_ParticlesStaging;
    const size_t incoming = staging.array_size();
    if (incoming == 0)
        return;
    ParticleSystemParticles& particles = system.m_Particles;
    const size_t old = particles.array_size();
    // The main arrays must grow first, as the merge writes behind the old particles into room that
    // has to exist already. Staging is emptied at the end so that the same particles are not
    // merged twice.
    particles.array_resize(old + incoming);
    particles.array_merge_preallocated(staging, static_cast<int>(old), particles.usesAxisOfRotation,
                                       particles.numEmitAccumulators > 0);
    staging.array_resize(0);
}

void ParticleSystem::StartParticles(ParticleSystem& system, ParticleSystemParticles& particles, float, float t,
                                    float dt, unsigned long numContinuous, unsigned long particlesToEmit,
                                    float frameOffset)
{
    if (particlesToEmit == 0)
        return;
    const size_t old = particles.array_size();
    const size_t cap = system.GetMaxNumParticles();
    // A request above the limit is replaced by the limit before it is added, so the sum cannot
    // wrap round. With a limit of 1000, 990 alive and 50 wanted, the arrays grow to 1000 and 10
    // are started from index 990. If the limit has dropped below the number alive, the arrays are
    // cut and none start.
    const size_t wanted = particlesToEmit > cap ? cap : old + particlesToEmit;
    const size_t count = std::min(wanted, cap);
    particles.array_resize(count);
    const size_t fromIndex = std::min(count, old);
    ParticleSystemState& state = *system.m_State;
    const Matrix4x4f& matrix = system.m_ReadOnlyState->useLocalSpace ? Matrix4x4f::identity : state.localToWorld;
    StartModules(system, *system.m_ReadOnlyState, state, state.emissionState, state.emitterVelocity, matrix, particles,
                 fromIndex, dt, t, numContinuous, frameOffset);
}

void ParticleSystem::StartModules(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                  ParticleSystemState& state, const ParticleSystemEmissionState& emissionState,
                                  const Vector3f& emitVelocity, const Matrix4x4f& matrix,
                                  ParticleSystemParticles& particles, size_t fromIndex, float dt, float t,
                                  unsigned long numContinuous, float frameOffset)
{
    // The old value is put back at the end instead of false, so a nested start does not clear the
    // mark while the outer one is still walking the arrays.
    const bool wasStarting = system.m_Starting;
    system.m_Starting = true;
    InitialModule& initial = system.m_InitialModule;
    // The initial values come first, and the shape then works on those same particles.
    initial.Start(roState, state, particles, matrix, fromIndex, t);
    if (system.m_ShapeModule.enabled)
        system.m_ShapeModule.Start(roState, state, particles, matrix, fromIndex, t);

    const float tn = t / roState.lengthInSec;
    const Vector3f inherited = emitVelocity * initial.inheritVelocity;
    size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        const float r = GenerateRandom(particles.randomSeed[i] + 2527743459u);
        const float speed = EvaluateStartValue(initial.speed, tn, r);
        // Until here the velocity holds a direction, which is now scaled by the start speed. The
        // inherited part is added after the scaling, so the speed does not multiply it. The random
        // value comes from the particle's own seed with the same offset as in UpdateProcedural, so
        // both forms give one particle the same speed.
        particles.velocity[i] = particles.velocity[i] * speed + inherited;
    }

    for (size_t i = fromIndex; i < count;)
    {
        const size_t k = i - fromIndex;
        float f = 0.0f;
        // The share of the step the particle has already lived, which spreads continuous emission
        // evenly. With an offset of 0.25 and a gap of 0.4, the first three get 0.1, 0.5 and 0.9 of
        // the step. Particles beyond numContinuous keep 0, so they are born together at the step's
        // end.
        if (k < numContinuous)
            f = std::min(1.0f, std::max(0.0f, (static_cast<float>(k) + emissionState.toEmitAccumulator) *
                                                  emissionState.emissionGapFraction));
        const float fdt = f * dt;
        // Each newborn has its own partial time, so the modules run on a range of one.
        UpdateModulesPreSimulationIncremental(system, roState, state, particles, i, i + 1, fdt);
        // Puts the particle where the emitter was at its birth: back by its own share of the step
        // and by the whole steps still to come in this frame.
        particles.position[i] -= emitVelocity * ((f + frameOffset) * dt);
        particles.lifetime[i] -= fdt;
        // A lifetime shorter than this first partial step ends at once, and the death sub-emitters
        // still get their command. The index stays for the particle moved into the gap.
        if (!(particles.lifetime[i] >= 0.0f))
        {
            KillParticle(roState, state, particles, i, count);
            continue;
        }
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * fdt;
        if (particles.usesRotationalSpeed)
            particles.rotation[i] += particles.rotationalSpeed[i] * fdt;
        if (system.m_SubModule->enabled)
            system.m_SubModule->Update(roState, state, particles, i, i + 1, fdt);
        ++i;
    }
    particles.array_resize(count);
    system.m_Starting = wasStarting;
}

void ParticleSystem::UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                  ParticleSystemState& state)
{
    const size_t count = particles.array_size();
    // The fresh box further down is inverted until something is added to it, so a system without
    // particles gets a zero box of its own.
    if (count == 0)
    {
        state.emitterBounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    MinMaxAABB box;
    // In procedural form the box comes from the ranges of the curves alone, without visiting
    // particles. With a lifetime of 5 and speeds from 2 to 3, the path along z reaches 10 and 15,
    // so the box spans 0 to 15. Both ends of the speed are added because it may be negative.
    if (CheckSupportsProcedural(system))
    {
        const InitialModule& initial = system.m_InitialModule;
        const float maxLifetime = initial.lifetime.FindMinMax().y;
        const Vector2f speed = initial.speed.FindMinMax();
        box = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        box.Encapsulate(Vector3f::zAxis * (maxLifetime * speed.x));
        box.Encapsulate(Vector3f::zAxis * (maxLifetime * speed.y));
        if (system.m_ShapeModule.enabled)
            system.m_ShapeModule.CalculateProceduralBounds(box, state.emitterScale,
                                                           Vector2f(maxLifetime * speed.x, maxLifetime * speed.y));
        // The distance covered under constant acceleration: 9.81 downwards over 2 seconds gives
        // 19.62. Only the side it pulls towards grows, as a young particle has hardly been moved
        // yet.
        const Vector3f g = initial.GetGravity(*system.m_ReadOnlyState, state) * (maxLifetime * maxLifetime / 2.0f);
        for (int k = 0; k < 3; ++k)
        {
            box.m_Max[k] += std::max(g[k], 0.0f);
            box.m_Min[k] += std::min(g[k], 0.0f);
        }
        Matrix4x4f localToWorld;
        localToWorld.SetTR(system.m_Position, system.m_Rotation);
        MinMaxAABB extra;
        if (system.m_VelocityModule->enabled)
        {
            system.m_VelocityModule->CalculateProceduralBounds(extra, localToWorld, maxLifetime);
            // Corners are added, not merged: the module's displacement comes on top of the rest,
            // so the furthest reach is the sum of both.
            box.m_Min += extra.m_Min;
            box.m_Max += extra.m_Max;
        }
        if (system.m_ForceModule->enabled)
        {
            system.m_ForceModule->CalculateProceduralBounds(extra, localToWorld, maxLifetime);
            box.m_Min += extra.m_Min;
            box.m_Max += extra.m_Max;
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            box.Encapsulate(particles.position[i]);
        // A stretched billboard trails behind its particle: the tail lies
        // along the velocity, as far as the renderer stretches it.
        const RendererStretch drawn = StretchOf(system, state);
        if (drawn.stretched)
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
                const float speedSquared = SqrMagnitude(v);
                // Skips particles too slow to have a direction, and NaN too, before the division
                // by the speed below.
                if (!(speedSquared > Vector3f::epsilon))
                    continue;
                // Dividing by the speed makes the length part independent of it. Without animated
                // velocity, a speed of 4, a velocity scale of 0.1, a length scale of 2 and a size
                // of 0.5 give a factor of 0.35 and so a tail of 1.4: 0.4 from the speed and 1 from
                // the length.
                const float stretch =
                    drawn.velocityScale + drawn.lengthScale * particles.size[i] / std::sqrt(speedSquared);
                box.Encapsulate(particles.position[i] - particles.velocity[i] * stretch);
            }
    }
    // Positions are centres, so the box must grow by the largest extent a particle can have. The
    // largest start size is multiplied by the highest value of each size curve in use: a size of 2
    // gives 1.42, and a curve that reaches 3 makes it 4.26.
    float sizeMargin = system.m_InitialModule.size.FindMinMax().y * 0.71f;
    if (system.m_SizeModule->enabled)
        sizeMargin *= system.m_SizeModule->curve.FindMinMax().y;
    if (system.m_SizeBySpeedModule->enabled)
        sizeMargin *= system.m_SizeBySpeedModule->curve.FindMinMax().y;
    // Written so that an undefined size falls back to the least margin.
    const float margin = sizeMargin > state.minBoundsMargin ? sizeMargin : state.minBoundsMargin;
    const Vector3f grow(margin, margin, margin);
    state.emitterBounds = MinMaxAABB(box.m_Min - grow, box.m_Max + grow);
}

void ParticleSystem::StartParticlesProcedural(ParticleSystem& system, ParticleSystemParticles&, float, float t,
                                              float dt, unsigned long numContinuous, unsigned long particlesToEmit)
{
    ParticleSystemState& state = *system.m_State;
    // Counts particles by the records that stand for them, in 64 bits so that many records cannot
    // overflow. With a limit of 100, 95 recorded and 10 wanted, the new record gets 5. When
    // nothing fits, no record is made.
    uint64_t total = 0;
    for (const ParticleSystemEmitReplay& record : state.emitReplay)
        total += record.particlesToEmit;
    const uint64_t cap = system.GetMaxNumParticles();
    const uint64_t wanted = std::min<uint64_t>(total + particlesToEmit, cap);
    if (wanted <= total)
        return;
    ParticleSystemEmitReplay record;
    record.t = t;
    record.aliveTime = 0.0f;
    record.emissionOffset = state.emissionState.toEmitAccumulator;
    // The time between two births in seconds: a step of 0.02 with a gap fraction of 0.4 puts them
    // 0.008 apart. Offset and gap must be stored now because the emission state moves on with the
    // next step.
    record.emissionGap = dt * state.emissionState.emissionGapFraction;
    record.particlesToEmit = static_cast<uint32_t>(wanted - total);
    record.numContinuous = static_cast<uint32_t>(std::min<unsigned long>(numContinuous, 0xFFFFFFFFul));
    state.emitReplay.push_back(record);
}

void ParticleSystem::UpdateProcedural(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                      ParticleSystemState& state, ParticleSystemParticles& particles)
{
    // All particles are built anew from the records on each call, so nothing from the previous
    // frame may remain.
    particles.array_resize(0);
    const Matrix4x4f& matrix = roState.useLocalSpace ? Matrix4x4f::identity : state.localToWorld;
    InitialModule& initial = system.m_InitialModule;
    for (size_t j = 0; j < state.emitReplay.size();)
    {
        const ParticleSystemEmitReplay record = state.emitReplay[j];
        const size_t from = particles.array_size();
        initial.GenerateProcedural(roState, state, particles, record);
        if (system.m_ShapeModule.enabled)
            system.m_ShapeModule.Start(roState, state, particles, matrix, from, record.t);
        const Vector3f g = initial.GetGravity(roState, state);
        const float tn = record.t / roState.lengthInSec;
        const size_t to = particles.array_size();
        for (size_t i = from; i < to; ++i)
        {
            const size_t k = i - from;
            const float r = GenerateRandom(particles.randomSeed[i] + 2527743459u);
            particles.velocity[i] *= EvaluateStartValue(initial.speed, tn, r);
            const float c = k < record.numContinuous ? 1.0f : 0.0f;
            // Continuous particles of one record differ in age. With an alive time of 0.1, an
            // offset of 0.25 and a gap of 0.008, the second is 0.1 + 1.25 * 0.008 = 0.11 seconds
            // old. The others all have the record's age.
            const float age = record.aliveTime + c * (static_cast<float>(k) + record.emissionOffset) * record.emissionGap;
            // Position comes straight from the age: start velocity times age plus half the gravity
            // times age squared. The velocity is changed only afterwards, since the formula needs
            // the one at birth.
            particles.position[i] += particles.velocity[i] * age + g * (age * age / 2.0f);
            particles.velocity[i] += g * age;
        }
        // A record that yields no particles is used up. The last record takes its place and the
        // index stays, so the moved one is handled next. Without this the list would grow for as
        // long as the system emits.
        if (to == from)
        {
            state.emitReplay[j] = state.emitReplay.back();
            state.emitReplay.pop_back();
            continue;
        }
        ++j;
    }
    // These run once over all particles after the last record is done, and take no dt, since the
    // age already covers all time since birth.
    if (system.m_RotationModule->enabled)
        system.m_RotationModule->UpdateProcedural(state, particles);
    if (system.m_VelocityModule->enabled)
        system.m_VelocityModule->UpdateProcedural(roState, state, particles);
    if (system.m_ForceModule->enabled)
        system.m_ForceModule->UpdateProcedural(roState, state, particles);
}

bool ParticleSystem::CheckSupportsProcedural(const ParticleSystem& system)
{
    // Stretched particles are drawn from their velocity, which the curve
    // ranges do not bound. The mode is the renderer's at this call: one
    // set since the frame's preparation counts.
    if (StretchOf(system, *system.m_State).stretched)
        return false;
    return system.m_State->supportsProcedural && !system.m_State->invalidateProcedural;
}

void ParticleSystem::Update2(ParticleSystem& system, const ParticleSystemReadOnlyState&, ParticleSystemState& state,
                             bool)
{
    // Playback has to come before the buffer is cleared, and it resolves the sub-emitters again by
    // their place in the lists. It runs here because by now the jobs of all systems have ended, so
    // the targets' arrays may be resized.
    if (!state.subEmitterCommands.empty())
        PlaybackSubEmitterCommandBuffer(system, state, false);
    state.ClearSubEmitterCommandBuffer();
    CollisionModule::FreeCache(state);
    ExternalForcesModule::FreeCache(state);
    // Done before the bounds are combined and handed to the renderer, so that staging is empty
    // when the frame is finished.
    AddStagingBuffer(system);
    if (ParticleSystemRenderer* renderer = system.GetRenderer())
    {
        MinMaxAABB box;
        ParticleSystemRenderer::CombineBoundsRec(system, box, true);
        // No particles anywhere: an empty box at the renderer, never the
        // undefined centre of an inverted one.
        renderer->Update(box.IsValid() ? AABB(box) : AABB(Vector3f::zero, Vector3f::zero));
    }
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    // Looked up on each call and not kept, so a renderer added or removed between frames is
    // noticed. Callers must expect null.
    Vexel::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleSystemRenderer>() : nullptr;
}
