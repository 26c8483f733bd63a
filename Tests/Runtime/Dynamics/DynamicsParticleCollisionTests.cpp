// Modular particles colliding with a box collider of the physics world
// through the ray-cast interface the physics library installs: the
// responses against hand values and the messages to the box's game object.
#include <gtest/gtest.h>

#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRegistration.h"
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
