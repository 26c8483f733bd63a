// MeshParticleEmitter: a legacy emitter whose particles start on the
// vertices of a mesh. The mesh follows the game object's mesh filter. The
// class is not among those scene data creates; code that wants it registers
// it (RegisterMeshParticleEmitterClass).
#pragma once

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"

class MeshParticleEmitter : public ParticleEmitter
{
    VX_DECLARE_OBJECT(MeshParticleEmitter, ParticleEmitter, 87, false)
    VX_DECLARE_TRANSFER_REDIRECTS(MeshParticleEmitter)
public:
    MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode) : ParticleEmitter(label, mode) {}

    static void InitializeClass();
    static void CleanupClass();
    static void ResetMeshEmitterRand();
    static Rand& GetMeshEmitterRand();

    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }

    // Each new particle starts on a vertex drawn at random, placed by the
    // emitter's rotation along the emitter's path in the frame. Without a
    // mesh, with no vertices, or on a vertex that is not a finite point,
    // it starts at the emitter.
    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localRotation,
                        int firstIndex) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh");
    }

private:
    PPtr<Mesh> m_Mesh;
};

void RegisterMeshParticleEmitterClass();
