// ParticleSystem: one modular particle system and the frame driver over
// all of them. A frame is a main-thread preparation of every system
// (Update0), one job per system on the job scheduler (Update1: fixed-length
// steps of emission, modules and integration) and a main-thread finish
// (Update2). The jobs run in two groups: systems that cast rays into the
// physics world finish before BeginUpdateAll returns, the others run on
// while scripts' LateUpdate runs, until SyncJobs.
//
// A system is a component: on a game object it takes its placement from
// the transform and its activity from the game object, and scene data can
// hold it. A system made without one (tools, tests, benchmarks) is placed
// and switched by SetEmitterTransform and SetActive.
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/Modules/AppearanceModules.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModules.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/JobScheduler.h"

struct CollisionModule;
struct ParticleSystemParticlesTempData;
class ParticleSystemRenderer;

enum ParticleSystemEmitMode
{
    kParticleSystemEmitModeMain = 0,
    kParticleSystemEmitModeStaging = 1,
};

class ParticleSystem : public Vexel::Component
{
    VX_DECLARE_OBJECT(ParticleSystem, Vexel::Component, 198, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ParticleSystem)
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ParticleSystem();
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // --- component ---
    // A system read from scene data plays once its game object is active.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;

    // The placement and activity of a system without a game object; one on
    // a game object reads its transform and game object instead.
    void SetEmitterTransform(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetActive(bool active) { m_Active = active; }
    bool IsActive() const;

    // Starts the cycle (with its start delay) and enters the update list.
    void Play();
    void KeepUpdating();
    void RemoveFromManager();

    size_t GetParticleCount() const { return m_Particles.array_size(); }
    ParticleSystemParticles& GetParticles(int = 0) { return m_Particles; }
    const ParticleSystemParticles& GetParticles(int = 0) const { return m_Particles; }
    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    SubModule& GetSubModule() { return *m_SubModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    int GetRayBudget() const { return m_RayBudget; }
    ParticleSystemParticles& GetStagingParticles() { return m_ParticlesStaging; }
    // 1 and 1, or the texture sheet's tiles while that module is on.
    void GetNumTiles(int& x, int& y) const;
    int GetEmitterIndex() const { return m_EmitterIndex; }
    // The renderer on this system's game object, if any.
    ParticleSystemRenderer* GetRenderer() const;

    static void BeginUpdateAll();
    static void EndUpdateAll();
    static void SyncJobs();
    // The same frame with the frame's delta time given, as the player loop
    // and tests drive it.
    static void BeginUpdateAll(float dt);
    static void EndUpdateAll(float dt);
    static void SyncJobs(float dt);

    // Shares the quality level's particle ray budget among the systems that
    // collide with the world this frame (see the definition).
    static void AssignRayBudgets();
    static bool SystemWannaRayCast(const ParticleSystem& system);

    static void Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                        ParticleSystemState& state, float dt, bool fixedTimeStep);
    static void Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep,
                        bool useProcedural, int rayBudget);
    static void Update2(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                        ParticleSystemState& state, bool);
    static void* UpdateFunction(void* system);
    static void Update1Incremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                   ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex,
                                   float dt, bool useProcedural);
    static void UpdateModulesIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                         ParticleSystemState& state, ParticleSystemParticles& particles,
                                         size_t fromIndex, float dt);
    static void UpdateModulesPreSimulationIncremental(ParticleSystem& system,
                                                      const ParticleSystemReadOnlyState& roState,
                                                      ParticleSystemState& state, ParticleSystemParticles& particles,
                                                      size_t fromIndex, size_t toIndex, float dt);
    static void UpdateModulesPostSimulationIncremental(ParticleSystem& system,
                                                       const ParticleSystemReadOnlyState& roState,
                                                       ParticleSystemState& state,
                                                       ParticleSystemParticles& particles, size_t fromIndex, float dt);
    // The render-time values of [fromIndex, toIndex) into temp; the stored
    // colours and sizes stay as they were.
    static void UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                            ParticleSystemParticlesTempData& temp, size_t fromIndex, size_t toIndex);
    static void SimulateParticles(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                                  ParticleSystemParticles& particles, size_t fromIndex, float dt);
    static void AddStagingBuffer(ParticleSystem& system);
    static void StartParticles(ParticleSystem& system, ParticleSystemParticles& particles, float, float t, float dt,
                               unsigned long numContinuous, unsigned long particlesToEmit, float frameOffset);
    static void StartModules(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                             ParticleSystemState& state, const ParticleSystemEmissionState& emissionState,
                             const Vector3f& emitVelocity, const Matrix4x4f& matrix,
                             ParticleSystemParticles& particles, size_t fromIndex, float dt, float t,
                             unsigned long numContinuous, float frameOffset);
    static void StartParticlesProcedural(ParticleSystem& system, ParticleSystemParticles& particles, float, float t,
                                         float dt, unsigned long numContinuous, unsigned long particlesToEmit);
    // Rebuilds every live particle from the recorded emissions.
    static void UpdateProcedural(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                 ParticleSystemState& state, ParticleSystemParticles& particles);
    static bool CheckSupportsProcedural(const ParticleSystem& system);
    static void UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles,
                             ParticleSystemState& state);

    // Sub-emitters: set up each frame, emissions recorded during the jobs
    // and played back on the main thread.
    static int SetupSubEmitters(ParticleSystem& system, ParticleSystemState& state);
    static size_t CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, ParticleSystemState& state, float dt,
                                                      bool fixedTimeStep);
    static void Emit(ParticleSystem& target, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode);
    static void PlaybackSubEmitterCommandBuffer(const ParticleSystem& system, ParticleSystemState& state, bool);
    static unsigned long EmitFromData(ParticleSystemEmissionState& emissionState, unsigned long& numContinuous,
                                      const ParticleSystemEmissionData& emissionData, const Vector3f& velocity,
                                      float fromT, float toT, float dt, float length);

    void SetUsesRotationalSpeed();
    void SetUsesAxisOfRotation();

    static const char* GetTypeString() { return "ParticleSystem"; }

    // The stored form: the settings and every module's settings, the
    // sub-emitter links among them. Run-time state (particles, time,
    // emission records) is not stored; the emitting mesh's caches come from
    // the mesh.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferSettings(transfer);
    }

    // The fields after the component's, on their own for a system without
    // a game object.
    template <class TransferFunction>
    void TransferSettings(TransferFunction& transfer)
    {
        ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
        transfer.Transfer(ro.lengthInSec, "lengthInSec");
        transfer.Transfer(ro.startDelay, "startDelay");
        transfer.Transfer(ro.speed, "speed");
        transfer.Transfer(ro.looping, "looping");
        transfer.Transfer(ro.useLocalSpace, "useLocalSpace");
        transfer.Align();
        transfer.Transfer(m_InitialModule, "InitialModule");
        transfer.Transfer(m_ShapeModule, "ShapeModule");
        transfer.Transfer(m_EmissionModule, "EmissionModule");
        transfer.Transfer(*m_SizeModule, "SizeModule");
        transfer.Transfer(*m_RotationModule, "RotationModule");
        transfer.Transfer(*m_ColorModule, "ColorModule");
        transfer.Transfer(*m_UVModule, "UVModule");
        transfer.Transfer(*m_VelocityModule, "VelocityModule");
        transfer.Transfer(*m_ForceModule, "ForceModule");
        transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
        transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
        transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
        transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
        transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
        transfer.Transfer(*m_SubModule, "SubModule");
        if (transfer.IsReading())
            RepairSettings();
    }

    // Settings read from a file are outside input: values the update
    // would divide by, loop over or turn into undefined particles are
    // brought into range (see the definition for each rule).
    void CheckConsistency() override;
    void RepairSettings();
    // The largest texture sheet side: the tile count is a product of two
    // ints and must stay exact as a float.
    static constexpr int kMaxSheetTiles = 4096;
    static constexpr float kMinLengthInSec = 0.05f;

    // No system may hold more particles than this, whatever its settings
    // say: a damaged cap must not become an allocation of gigabytes.
    static constexpr uint32_t kMaxParticlesPerSystem = 1u << 20;

private:
    friend struct ParticleSystemManager;

    uint32_t GetMaxNumParticles() const;
    // Placement and activity from the game object, when there is one.
    void ReadEmitterFromGameObject();

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_ParticlesStaging;
    std::unique_ptr<ParticleSystemReadOnlyState> m_ReadOnlyState;
    std::unique_ptr<ParticleSystemState> m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    std::unique_ptr<SizeModule> m_SizeModule;
    std::unique_ptr<RotationModule> m_RotationModule;
    std::unique_ptr<ColorModule> m_ColorModule;
    std::unique_ptr<UVModule> m_UVModule;
    std::unique_ptr<VelocityModule> m_VelocityModule;
    std::unique_ptr<ForceModule> m_ForceModule;
    std::unique_ptr<ExternalForcesModule> m_ExternalForcesModule;
    std::unique_ptr<ClampVelocityModule> m_ClampVelocityModule;
    std::unique_ptr<SizeBySpeedModule> m_SizeBySpeedModule;
    std::unique_ptr<RotationBySpeedModule> m_RotationBySpeedModule;
    std::unique_ptr<ColorBySpeedModule> m_ColorBySpeedModule;
    std::unique_ptr<SubModule> m_SubModule;
    std::unique_ptr<CollisionModule> m_CollisionModule;
    float m_JobDeltaTime = 0.0f;
    int m_LastCollisionQuality = -1;
    int m_RayCastInterval = 0;
    int m_RayCastCountdown = 0;
    int m_RayBudget = 0;
    int m_EmitterIndex = -1;
    // Set while new particles of this system are being started: a sub-emitter
    // chain that leads back here must not grow the buffer under that loop.
    bool m_Starting = false;
    bool m_Active = true;
    Vector3f m_Position = Vector3f::zero;
    Quaternionf m_Rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f m_Scale = Vector3f::one;
};

float GetTimeStep(float dt, bool fixedTimeStep);

void KillParticle(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                  ParticleSystemParticles& particles, size_t index, size_t& count);
void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& roState,
                                  const ParticleSystemState& state, const ParticleSystemParticles& particles,
                                  size_t index);
void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& data,
                const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                ParticleSystemParticles& particles, int type, int subEmitterIndex, size_t particleIndex, float t,
                float dt, float length);

struct ParticleSystemManager
{
    ParticleSystemManager();

    // Every system alive, so that a walk over a copy of the update list
    // can skip the systems a callback destroyed.
    std::vector<ParticleSystem*> allSystems;
    dynamic_array<ParticleSystem*> activeEmitters;
    JobGroupID firstJobGroup = JobScheduler::kNoGroup;
    JobGroupID secondJobGroup = JobScheduler::kNoGroup;
    bool needSync = false;
};

extern ParticleSystemManager gParticleSystemManager;
