// The mesh particle emitter: its mesh follows the mesh filter, new
// particles start on the mesh's vertices, and a missing, empty or damaged
// mesh starts them at the emitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"

namespace
{
using Vexel::GameObject;

// Pins the emission and energy ranges to single values, so that a 0.2 s step gives a known number
// of particles, and then reads where they start. MakeMeshEmitter hands the mesh to the filter and
// not to the emitter, so each test also relies on the link between the two.
// UpdateAllParticleSystems and the random seed are static, which is why tests reseed before they
// compare runs and destroy an object before building the next.
class LegacyMeshEmitterTest : public RendererTest
{
protected:
    void RegisterTestClasses() override
    {
        RendererTest::RegisterTestClasses();
        // MakeMeshEmitter creates the component by its class name, so the class must be registered
        // before a test body runs.
        RegisterMeshParticleEmitterClass();
    }

    GameObject& MakeMeshEmitter(Mesh* mesh)
    {
        GameObject& go = Vexel::CreateGameObject("m", "Transform", "MeshFilter", "MeshParticleEmitter", nullptr);
        MeshParticleEmitter& emitter = *go.QueryComponent<MeshParticleEmitter>();
        // Equal ends leave no random spread: 50 a second over 0.2 s is 10 particles, and an energy
        // of 10 outlasts the step.
        emitter.minEmission = emitter.maxEmission = 50.0f;
        emitter.minEnergy = emitter.maxEnergy = 10.0f;
        go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        return go;
    }
    static MeshParticleEmitter& MeshEmitterOf(GameObject& go) { return *go.QueryComponent<MeshParticleEmitter>(); }
};
}  // namespace

TEST_F(LegacyMeshEmitterTest, TheMeshFollowsTheMeshFilter)
{
    Mesh* first = MakeTestMesh(3, 1u << kShaderChannelVertex);
    Mesh* second = MakeTestMesh(4, 1u << kShaderChannelVertex);
    GameObject& go = MakeMeshEmitter(first);
    EXPECT_EQ(first, static_cast<Mesh*>(MeshEmitterOf(go).GetMesh()));
    // Only the filter is touched here; the emitter has to learn of the new mesh through it.
    go.QueryComponent<MeshFilter>()->SetSharedMesh(second);
    EXPECT_EQ(second, static_cast<Mesh*>(MeshEmitterOf(go).GetMesh()));

    // An emitter added after the filter is handed the filter's mesh.
    GameObject& late = Vexel::CreateGameObject("late", "Transform", "MeshFilter", nullptr);
    late.QueryComponent<MeshFilter>()->SetSharedMesh(first);
    Vexel::AddComponent(late, MeshParticleEmitter::kClassID, nullptr, nullptr);
    EXPECT_EQ(first, static_cast<Mesh*>(MeshEmitterOf(late).GetMesh()));
}

TEST_F(LegacyMeshEmitterTest, ParticlesStartOnTheVertices)
{
    const uint32_t count = 6;
    GameObject& go = MakeMeshEmitter(MakeTestMesh(count, 1u << kShaderChannelVertex));
    MeshParticleEmitter::ResetMeshEmitterRand();
    ParticleEmitter::UpdateAllParticleSystems(0.2f);
    const ParticleArray& particles = MeshEmitterOf(go).GetParticles();
    ASSERT_EQ(10u, particles.size());
    std::vector<bool> seen(count, false);
    for (const Particle& p : particles)
    {
        // The test mesh has vertex i at (i, 2i, -i), so x alone names the vertex: x = 3 must come
        // with y = 6 and z = -3. A fraction in x would mean a point between vertices.
        const float v = p.position.x;
        ASSERT_EQ(std::floor(v), v) << "on a vertex";
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, float(count));
        EXPECT_EQ(2.0f * v, p.position.y);
        EXPECT_EQ(-v, p.position.z);
        seen[static_cast<size_t>(v)] = true;
        EXPECT_EQ(Vector3f::zero, p.velocity);
    }
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 1) << "more than one vertex is used";

    // Reseeded, the same frame gives the same particles.
    std::vector<float> firstRun;
    // The positions are copied out because particles refers to the emitter's own array, which the
    // second run empties and refills.
    for (const Particle& p : particles)
        firstRun.push_back(p.position.x);
    // The first 10 particles are still alive; left in place, they would be counted with the new
    // ones.
    MeshEmitterOf(go).ClearParticles();
    MeshParticleEmitter::ResetMeshEmitterRand();
    ParticleEmitter::UpdateAllParticleSystems(0.2f);
    ASSERT_EQ(firstRun.size(), MeshEmitterOf(go).GetParticles().size());
    for (size_t i = 0; i < firstRun.size(); ++i)
        EXPECT_EQ(firstRun[i], MeshEmitterOf(go).GetParticles()[i].position.x);
}

TEST_F(LegacyMeshEmitterTest, MissingEmptyOrDamagedMeshesStartParticlesAtTheEmitter)
{
    Mesh* nanMesh = MakeTestMesh(1, 1u << kShaderChannelVertex);
    // This mesh has a vertex and a position channel, so only the value itself can give it away.
    nanMesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[0] =
        Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    // In order: no mesh, a mesh with no vertices, five vertices with normals but no positions, and
    // one vertex that is not a number.
    Mesh* const meshes[] = {nullptr, MakeTestMesh(0, 1u << kShaderChannelVertex),
                            MakeTestMesh(5, 1u << kShaderChannelNormal), nanMesh};
    for (Mesh* mesh : meshes)
    {
        GameObject& go = MakeMeshEmitter(mesh);
        ParticleEmitter::UpdateAllParticleSystems(0.2f);
        const ParticleArray& particles = MeshEmitterOf(go).GetParticles();
        ASSERT_EQ(10u, particles.size());
        for (const Particle& p : particles)
            EXPECT_EQ(Vector3f::zero, p.position);
        EXPECT_TRUE(MeshEmitterOf(go).GetPrivateInfo().aabb.IsValid());
        // The static update steps the other living emitters too, so each case leaves the scene
        // before the next one is built.
        Vexel::DestroyObjectHighLevel(&go);
    }
}
