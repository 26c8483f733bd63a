// Modular particles colliding with a box collider of the physics world
// through the ray-cast interface the physics library installs: the
// responses against hand values and the messages to the box's game object.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"

namespace
{
class ParticlesOnTheBox : public DynamicsComponentTest
{
protected:
    void RegisterTestClasses() override
    {
        DynamicsComponentTest::RegisterTestClasses();
        RegisterParticleSystemClasses();
    }
    void RegisterMessageHandlers() override
    {
        DynamicsComponentTest::RegisterMessageHandlers();
        Vexel::GameObject::RegisterMessageHandler(ContactRecorder3D::kClassID, kParticleCollisionEvent,
                                                  &ContactRecorder3D::OnMessage,
                                                  kParticleCollisionEvent.parameterClassID);
    }
    void TearDown() override
    {
        while (!gParticleSystemManager.activeEmitters.empty())
            gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
        gParticleSystemManager.needSync = false;
        DynamicsComponentTest::TearDown();
    }

    // A system at rest that emits nothing, colliding with the world at
    // high quality, with one particle falling onto the box's top at y = 1.
    ParticleSystem& FallingParticle(float bounce, float dampen, float energyLoss, const Vector3f& velocity)
    {
        Vexel::GameObject& go = MakeNode("Particles", Vector3f(0, 5, 0));
        Record(go);
        ParticleSystem& system = Add<ParticleSystem>(go);
        system.GetEmissionModule().enabled = false;
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.type = 1;
        collision.bounce = bounce;
        collision.dampen = dampen;
        collision.energyLossOnCollision = energyLoss;
        collision.sendCollisionMessage = true;
        system.Play();
        ParticleSystemParticles& p = system.GetParticles();
        p.array_resize(1);
        p.position[0] = Vector3f(0, 1.05f, 0);
        p.velocity[0] = velocity;
        p.animatedVelocity[0] = Vector3f::zero;
        p.rotation[0] = 0.0f;
        p.size[0] = 1.0f;
        p.color[0] = ColorRGBA32(255, 255, 255, 255);
        p.randomSeed[0] = 1;
        p.lifetime[0] = 1.5f;
        p.startLifetime[0] = 2.0f;
        return system;
    }
};
}  // namespace

TEST_F(ParticlesOnTheBox, ResponsesAgainstHandValues)
{
    BoxCollider& box = MakeBox("Box", Vector3f(0, 0, 0), Vector3f(2, 2, 2));  // top at y = 1
    Record(box.GetGameObject());
    struct Case
    {
        float bounce, dampen, energyLoss;
        Vector3f velocity;
        Vector3f velocity1;
        float lifetime1;
    };
    // One step of 0.02 s: the particle moves 0.1 down to y = 0.95, through
    // the top face.
    const Case cases[] = {
        {1, 0, 0, {0, -5, 0}, {0, 5, 0}, 1.5f - 0.02f},
        {0.5f, 0, 0, {0, -5, 0}, {0, 2.5f, 0}, 1.5f - 0.02f},
        {1, 0.5f, 0.25f, {0, -5, 0}, {0, 2.5f, 0}, 1.0f - 0.02f},
        {0, 0, 0, {2, -5, 0}, {2, 0, 0}, 1.5f - 0.02f},
    };
    for (const Case& c : cases)
    {
        ContactRecorder3D::Log().clear();
        ParticleSystem& system = FallingParticle(c.bounce, c.dampen, c.energyLoss, c.velocity);
        ParticleSystem::BeginUpdateAll(0.02f);
        ParticleSystem::EndUpdateAll(0.02f);
        ASSERT_EQ(1u, system.GetParticleCount());
        const Vector3f v = system.GetParticles().velocity[0];
        EXPECT_NEAR(c.velocity1.x, v.x, 1e-3f);
        EXPECT_NEAR(c.velocity1.y, v.y, 1e-3f);
        EXPECT_NEAR(c.lifetime1, system.GetParticles().lifetime[0], 1e-5f);
        EXPECT_GE(system.GetParticles().position[0].y, 1.0f) << "back above the face";
        const std::vector<std::string> expected = {"Particles:OnParticleCollision:?", "Box:OnParticleCollision:?"};
        EXPECT_EQ(expected, LogOf("")) << "one pair: the system's game object first";
        Vexel::DestroyObjectHighLevel(&system.GetGameObject());
    }
}

TEST_F(ParticlesOnTheBox, TheLayerMaskKeepsTheBoxOut)
{
    MakeBox("Box", Vector3f(0, 0, 0), Vector3f(2, 2, 2), 5);
    ParticleSystem& system = FallingParticle(1, 0, 0, Vector3f(0, -5, 0));
    system.GetCollisionModule().collidesWith = ~(1u << 5);
    ParticleSystem::BeginUpdateAll(0.02f);
    ParticleSystem::EndUpdateAll(0.02f);
    EXPECT_NEAR(-5.0f, system.GetParticles().velocity[0].y, 1e-6f);
    EXPECT_TRUE(LogOf("").empty());
}

TEST_F(ParticlesOnTheBox, AHighQualitySystemCollidesInTheFrameItsFirstParticlesAreBorn)
{
    // The emitter sits half a metre over the box's top (y = 1), its forward
    // axis turned straight down; particles leave at 10 m/s. A first frame of
    // 0.09 s runs three steps of 0.03 s, so those born in the first step
    // reach the face in the third. With no job beside the main thread the
    // system may cast in that frame although it held no particle, and so no
    // budget, when the budgets were shared.
    MakeBox("Box", Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    struct Case
    {
        const char* name;
        int processors;  // 0: no scheduler
    };
    const Case cases[] = {{"no scheduler", 0}, {"a scheduler without workers", 1}};
    for (const Case& c : cases)
    {
        if (c.processors > 0)
            CreateJobScheduler(c.processors);
        Vexel::GameObject& go = MakeNode("Emitter", Vector3f(0, 1.5f, 0));
        const float h = std::sqrt(0.5f);
        go.QueryComponent<Transform>()->SetRotation(Quaternionf(h, 0, 0, h));
        ParticleSystem& system = Add<ParticleSystem>(go);
        system.GetShapeModule().enabled = false;
        system.GetEmissionModule().emissionData.rate.scalar = 200.0f;
        system.GetInitialModule().speed.scalar = 10.0f;
        system.GetInitialModule().lifetime.scalar = 10.0f;
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.type = 1;
        collision.quality = 0;
        collision.bounce = 1.0f;
        collision.dampen = 0.0f;
        system.Play();
        // A frame without particles first, so that the emitter is not seen
        // to move from the origin to its place.
        system.GetEmissionModule().enabled = false;
        ParticleSystem::BeginUpdateAll(0.02f);
        ParticleSystem::EndUpdateAll(0.02f);
        ASSERT_EQ(0u, system.GetParticleCount());
        system.GetEmissionModule().enabled = true;
        ParticleSystem::BeginUpdateAll(0.09f);
        ParticleSystem::EndUpdateAll(0.09f);
        const ParticleSystemParticles& p = system.GetParticles();
        ASSERT_GE(p.array_size(), 10u) << c.name;
        size_t bounced = 0;
        for (size_t i = 0; i < p.array_size(); ++i)
        {
            EXPECT_GE(p.position[i].y, 1.0f) << c.name << ": particle " << i << " is inside the box";
            if (p.velocity[i].y > 0.0f)
                ++bounced;
        }
        EXPECT_GT(bounced, 0u) << c.name << ": the first-born reached the face";
        Vexel::DestroyObjectHighLevel(&go);
        if (c.processors > 0)
            DestroyJobScheduler();
    }
}
