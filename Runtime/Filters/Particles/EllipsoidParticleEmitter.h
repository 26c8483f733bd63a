// EllipsoidParticleEmitter: the legacy emitter scenes carry. New particles
// start inside an ellipsoid shell around the emitter, spread along the path
// the emitter travelled in the frame, with a start velocity from the
// emitter, a random part inside a velocity ellipsoid and a part along the
// shell's tangents and normal. Its draws come from one generator, reseeded
// after every level load.
#pragma once

#include "Runtime/Filters/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    VX_DECLARE_OBJECT(EllipsoidParticleEmitter, ParticleEmitter, 15, false)
    VX_DECLARE_TRANSFER_REDIRECTS(EllipsoidParticleEmitter)
public:
    EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static void ResetEllipsoidEmitterRand();
    static Rand& GetEllipsoidEmitterRand();

    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localRotation,
                        int firstIndex) override;
    void SetupParticle(Particle& p, const Vector3f& velocityOffset, const Matrix3x3f& localRotation, float deltaTime);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Align();
        transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 2048 | kVectorNodeFlag);
        transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
        if (transfer.IsReading())
        {
            m_Ellipsoid = ParticleSettingInRange(m_Ellipsoid);
            m_MinEmitterRange = ParticleSettingInRange(m_MinEmitterRange);
        }
    }

    Vector3f m_Ellipsoid = Vector3f(1, 1, 1);
    float m_MinEmitterRange = 0.0f;
};
