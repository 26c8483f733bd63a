// The mesh emitter's birth of a particle: seven draws (eight with a random
// rotation) in a fixed order from its own generator.
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
Rand gMeshEmitterRand(4);

const float kMeshEmitterTwoPi = 6.2831855f;
const float kMeshEmitterPi = 3.1415927f;
}  // namespace

void RegisterMeshParticleEmitterClass()
{
    VX_REGISTER_ENGINE_CLASS(MeshParticleEmitter, &MeshParticleEmitter::InitializeClass, nullptr,
                             &MeshParticleEmitter::CleanupClass);
}

void MeshParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetMeshEmitterRand);
    GlobalCallbacks::Get().afterLevelLoad.Register(&ResetMeshEmitterRand);
}

void MeshParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetMeshEmitterRand);
}

void MeshParticleEmitter::ResetMeshEmitterRand()
{
    gMeshEmitterRand.SetSeed(4);
}

Rand& MeshParticleEmitter::GetMeshEmitterRand()
{
    return gMeshEmitterRand;
}

void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                         const Matrix3x3f& r, int firstIndex)
{
    if (static_cast<size_t>(firstIndex) >= particles.size())
        return;
    const float deltaTime = GetFrameDeltaTime();
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    // A mesh whose vertices have no positions (damaged or stripped data)
    // counts as empty: nothing would be written into the array.
    const Mesh* mesh = m_Mesh;
    if (mesh != nullptr && (mesh->GetAvailableChannels() & (1u << kShaderChannelVertex)) != 0)
    {
        vertices.resize_uninitialized(mesh->GetVertexCount());
        if (!vertices.empty())
            mesh->ExtractVertexArray(vertices.data());
    }
    Rand& rand = gMeshEmitterRand;
    for (size_t i = static_cast<size_t>(firstIndex); i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        InitParticleEnergy(rand, p, deltaTime);

        p.position = m_PreviousEmitterPos;
        p.position += velocityOffset * RangedRandom(rand, 0.0f, deltaTime);
        p.position += (m_EmitterPos - m_PreviousEmitterPos) * rand.GetFloat();
        // Drawn with or without vertices, so an emptied mesh keeps the
        // sequence of the other draws.
        const float pick = rand.GetFloat();
        if (!vertices.empty())
        {
            const size_t index =
                std::min(static_cast<size_t>(pick * static_cast<float>(vertices.size())), vertices.size() - 1);
            const Vector3f& v = vertices[index];
            if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                p.position += r.MultiplyVector3(v);
        }

        p.velocity = velocityOffset;
        p.rotation = rndRotation ? RangedRandom(rand, 0.0f, kMeshEmitterTwoPi) : 0.0f;
        const float a = angularVelocity + RangedRandom(rand, -rndAngularVelocity, rndAngularVelocity);
        p.angularVelocity = (a / 360.0f * 2.0f) * kMeshEmitterPi;
        p.color = ColorRGBA32(255, 255, 255, 255);
        p.size = RangedRandom(rand, minSize, maxSize);
        m_PrivateInfo.aabb.Encapsulate(p.position);
    }
}
