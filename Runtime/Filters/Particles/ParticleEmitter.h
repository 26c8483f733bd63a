// ParticleEmitter: the legacy emitter component. It owns its particles and
// decides each frame how many are born; a subclass gives the shape of the
// birth, the animator on the same game object their life. Every emitter
// whose game object is active sits in gParticleEmitterList, walked once a
// frame by UpdateAllParticleSystems. The emission-rate draws come from one
// generator, reseeded after every level load, so a level emits alike on
// every run.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LinkedList.h"

// The float draw of a ranged draw between a and b: f = 0 gives b, 1 gives a.
inline float RangedRandom(Rand& rand, float a, float b)
{
    const float f = rand.GetFloat();
    return a * f + b * (1.0f - f);
}

class ParticleEmitter : public Vexel::Component
{
    VX_DECLARE_OBJECT(ParticleEmitter, Vexel::Component, 88, true)
    VX_DECLARE_TRANSFER_REDIRECTS(ParticleEmitter)
public:
    typedef List<ListNode<ParticleEmitter>> EmitterList;
    // No emitter holds more live particles.
    static constexpr unsigned kMaxParticleCount = 16250;
    // Vector3f fields carry this node flag besides their own.
    static constexpr int kVectorNodeFlag = 1 << 21;

    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    static void InitializeClass();
    static void CleanupClass();
    static void ResetRandSeedForEmitter();
    static Rand& GetEmitterRand();
    static EmitterList& GetEmitterList();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                const Matrix3x3f& localRotation, int firstIndex) = 0;

    // The player loop's step: every listed emitter with the frame's delta
    // time, unless it is below 1e-4.
    static void UpdateAllParticleSystems();
    static void UpdateAllParticleSystems(float deltaTime);
    void UpdateParticleSystem(float deltaTime);
    void TimedEmit(float deltaTime);
    void Emit(unsigned count, float invDeltaTime);
    void CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& localRotation, float invDeltaTime);
    void InitParticleEnergy(Rand& rand, Particle& p, float deltaTime);
    // The time manager's delta time, or 0 without one.
    static float GetFrameDeltaTime();
    void ClearParticles();
    void ResetEmitterPos();
    void UpdateManagerState(bool active);
    bool IsInEmitterList() const { return m_EmitterListNode.IsInList(); }

    ParticleArray& GetParticles() { return m_Particles; }
    PrivateParticleInfo& GetPrivateInfo() { return m_PrivateInfo; }
    const Vector3f& GetEmitterPos() const { return m_EmitterPos; }
    const Vector3f& GetPreviousEmitterPos() const { return m_PreviousEmitterPos; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Enabled, "m_Enabled", 1);
        transfer.Transfer(m_Emit, "m_Emit", 2048);
        transfer.Align();
        transfer.Transfer(minSize, "minSize", 2048);
        transfer.Transfer(maxSize, "maxSize", 2048);
        transfer.Transfer(minEnergy, "minEnergy", 2048);
        transfer.Transfer(maxEnergy, "maxEnergy", 2048);
        transfer.Transfer(minEmission, "minEmission", 2048);
        transfer.Transfer(maxEmission, "maxEmission", 2048);
        transfer.Transfer(worldVelocity, "worldVelocity", 2048 | kVectorNodeFlag);
        transfer.Transfer(localVelocity, "localVelocity", 2048 | kVectorNodeFlag);
        transfer.Transfer(rndVelocity, "rndVelocity", 2048 | kVectorNodeFlag);
        transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
        transfer.Transfer(tangentVelocity, "tangentVelocity", kVectorNodeFlag);
        transfer.Transfer(angularVelocity, "angularVelocity", 2048);
        transfer.Transfer(rndAngularVelocity, "rndAngularVelocity", 2048);
        transfer.Transfer(rndRotation, "rndRotation", 2048);
        transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
        transfer.Transfer(m_OneShot, "m_OneShot");
        if (transfer.IsReading())
            KeepSettingsInRange();
    }

    // Every stored number brought within kMaxParticleSetting (one that is
    // not a number to 0).
    void KeepSettingsInRange();

    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;
    float minEmission = 50.0f, maxEmission = 50.0f;
    float emitterVelocityScale = 0.05f;
    Vector3f worldVelocity = Vector3f::zero;
    Vector3f localVelocity = Vector3f::zero;
    Vector3f tangentVelocity = Vector3f::zero;
    Vector3f rndVelocity = Vector3f::zero;
    bool m_UseWorldSpace = true;
    bool rndRotation = false;
    float rndAngularVelocity = 0.0f;
    float angularVelocity = 0.0f;
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_OneShot = false;

protected:
    Vector3f m_EmitterPos = Vector3f::zero;
    Vector3f m_PreviousEmitterPos = Vector3f::zero;
    ParticleArray m_Particles;
    PrivateParticleInfo m_PrivateInfo;
    float m_EmissionFrac = 0.0f;
    bool m_FirstFrame = true;

private:
    bool HasActiveGameObject() const;
    Vector3f WorldPosition() const;

    ListNode<ParticleEmitter> m_EmitterListNode;
};
