// Sub-emitters: birth emissions along a particle's life, death emissions
// where it dies, the command buffer played back on the main thread, and a
// destroyed or self-referencing sub-emitter.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/ComponentSceneTest.h"

namespace
{
const float kSubFrame = 1.0f / 64.0f;

void SubFrame()
{
    ParticleSystem::BeginUpdateAll(kSubFrame);
    ParticleSystem::EndUpdateAll(kSubFrame);
}

// A child that emits only what its parent asks for: a burst of `burst` at
// time 0 and `rate` particles a second.
void MakeChild(ParticleSystem& child, uint16_t burst, float rate)
{
    ParticleSystemEmissionData& e = child.GetEmissionModule().emissionData;
    e.rate.scalar = rate;
    e.burstCount = burst > 0 ? 1 : 0;
    e.burstTime[0] = 0.0f;
    e.burstParticleCount[0] = burst;
    child.GetInitialModule().lifetime.scalar = 10.0f;
    child.GetInitialModule().speed.scalar = 0.0f;
}

// Sub-emitters are named by persistent pointer: the systems live in the
// object table.
class ParticleSubEmitters : public ComponentSceneTest
{
protected:
    void RegisterTestClasses() override { RegisterParticleSystemClasses(); }
    void TearDown() override
    {
        while (!gParticleSystemManager.activeEmitters.empty())
            gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
        gParticleSystemManager.needSync = false;
        ComponentSceneTest::TearDown();
    }
    ParticleSystem& System() { return *NewObject<ParticleSystem>(); }
};
}  // namespace

TEST_F(ParticleSubEmitters, SlotsPackAndCount)
{
    ParticleSystem& parent = System();
    ParticleSystem& child = System();
    SubModule& sub = parent.GetSubModule();
    EXPECT_EQ(0, sub.birthSubEmitters[0].GetInstanceID()) << "an empty slot holds id 0";
    sub.birthSubEmitters[1] = &child;
    EXPECT_EQ(child.GetInstanceID(), sub.birthSubEmitters[1].GetInstanceID());
    ParticleSystem* found[2] = {};
    EXPECT_EQ(1, sub.GetSubEmitterPtrsBirth(found));
    EXPECT_EQ(&child, found[0]);
    EXPECT_EQ(1, sub.GetSubEmitterTypeCount(kParticleSystemSubTypeBirth));
    EXPECT_EQ(0, sub.GetSubEmitterTypeCount(kParticleSystemSubTypeDeath));
    EXPECT_EQ(0, sub.GetSubEmitterTypeCount(7));
    // An id of an object that is not a particle system resolves to nothing.
    Vexel::GameObject& other = *NewObject<Vexel::GameObject>();
    sub.deathSubEmitters[0] = PPtr<ParticleSystem>(other.GetInstanceID());
    EXPECT_EQ(0, sub.GetSubEmitterPtrsDeath(found));
}

TEST_F(ParticleSubEmitters, DeathSubEmitterBurstsWhereTheParentDies)
{
    ParticleSystem& parent = System();
    ParticleSystem& child = System();
    MakeChild(child, 3, 0.0f);
    parent.GetEmissionModule().emissionData.rate.scalar = 0.0f;
    parent.GetEmissionModule().emissionData.burstCount = 1;
    parent.GetEmissionModule().emissionData.burstParticleCount[0] = 1;
    parent.GetEmissionModule().emissionData.burstTime[0] = 0.0f;
    parent.GetInitialModule().lifetime.scalar = 0.25f;
    parent.GetInitialModule().speed.scalar = 4.0f;
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().deathSubEmitters[0] = &child;
    parent.Play();
    for (int i = 0; i < 8; ++i)
        SubFrame();
    ASSERT_EQ(1u, parent.GetParticleCount());
    EXPECT_EQ(0u, child.GetParticleCount());
    for (int i = 0; i < 12 && child.GetParticleCount() == 0; ++i)
        SubFrame();
    ASSERT_EQ(3u, child.GetParticleCount());
    EXPECT_GE(child.GetEmitterIndex(), 0) << "the child joined the update list";
    EXPECT_TRUE(child.GetState().stopEmitting) << "and does not emit by itself";
    // Started where the parent died: 4 units/s along +z for about 0.25 s.
    EXPECT_NEAR(1.0f, child.GetParticles().position[0].z, 0.1f);
    for (int i = 0; i < 60; ++i)
        SubFrame();
    EXPECT_EQ(3u, child.GetParticleCount()) << "no new bursts of its own";
}

TEST_F(ParticleSubEmitters, BirthSubEmitterFollowsTheParentsAgeAndDelay)
{
    ParticleSystem& parent = System();
    ParticleSystem& child = System();
    ParticleSystem& delayed = System();
    MakeChild(child, 0, 0.5f);
    MakeChild(delayed, 1, 0.0f);
    delayed.GetReadOnlyState().startDelay = 1.0f;
    delayed.GetReadOnlyState().looping = false;
    parent.GetEmissionModule().emissionData.rate.scalar = 0.0f;
    parent.GetEmissionModule().emissionData.burstCount = 1;
    parent.GetEmissionModule().emissionData.burstParticleCount[0] = 1;
    parent.GetInitialModule().lifetime.scalar = 100.0f;
    parent.GetInitialModule().speed.scalar = 0.0f;
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().birthSubEmitters[0] = &child;
    parent.GetSubModule().birthSubEmitters[1] = &delayed;
    parent.Play();
    float age = 0.0f;
    while (child.GetParticleCount() == 0 && age < 3.0f)
    {
        SubFrame();
        age += kSubFrame;
        if (age < 0.99f)
        {
            ASSERT_EQ(0u, delayed.GetParticleCount()) << "age " << age;
        }
    }
    // A fractional rate accumulates per particle: 0.5 a second makes the
    // first child at about 2 s.
    EXPECT_NEAR(2.0f, age, 0.05f);
    EXPECT_EQ(1u, delayed.GetParticleCount()) << "its burst at time 0 after the 1 s delay";
    EXPECT_EQ(2, parent.GetParticles().numEmitAccumulators);
}

TEST_F(ParticleSubEmitters, DestroyedSubEmitterDropsOut)
{
    ParticleSystem& parent = System();
    ParticleSystem* child = &System();
    MakeChild(*child, 2, 0.0f);
    parent.GetInitialModule().lifetime.scalar = 0.02f;
    parent.GetEmissionModule().emissionData.rate.scalar = 64.0f;
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().deathSubEmitters[0] = child;
    parent.Play();
    for (int i = 0; i < 4; ++i)
        SubFrame();
    EXPECT_GT(child->GetParticleCount(), 0u);
    DestroySingleObject(child);
    EXPECT_EQ(nullptr, static_cast<ParticleSystem*>(parent.GetSubModule().deathSubEmitters[0]));
    ParticleSystem* found[2] = {};
    EXPECT_EQ(0, parent.GetSubModule().GetSubEmitterPtrsDeath(found));
    for (int i = 0; i < 4; ++i)
        SubFrame();
    EXPECT_EQ(1u, gParticleSystemManager.activeEmitters.size());
}

TEST_F(ParticleSubEmitters, SelfReferenceAndImmediateChainsStayBounded)
{
    // Its own death sub-emitter: every death records one command, played
    // back on the main thread; the buffer never passes 1024 commands.
    ParticleSystem& looped = System();
    MakeChild(looped, 2, 0.0f);
    looped.GetInitialModule().lifetime.scalar = 0.01f;
    looped.GetInitialModule().maxNumParticles = 5000;
    looped.GetEmissionModule().emissionData.rate.scalar = 640.0f;
    looped.GetSubModule().enabled = true;
    looped.GetSubModule().deathSubEmitters[0] = &looped;
    looped.Play();
    for (int i = 0; i < 30; ++i)
    {
        ParticleSystem::BeginUpdateAll(kSubFrame);
        ParticleSystem::SyncJobs(kSubFrame);
        ParticleSystem::EndUpdateAll(kSubFrame);
        ASSERT_LE(looped.GetParticleCount(), 5000u);
    }

    // Two systems that are each other's death sub-emitters, stepped without
    // the frame driver, emit at once into each other's staging buffers:
    // the chain ends.
    // Each death emits about three particles over its 0.0001 s, and all but
    // the first die inside their own share of that step. The chain a -> b ->
    // a ends where it would start particles into a buffer whose start loop
    // is still running, so nothing is lost under that loop.
    ParticleSystem& a = System();
    ParticleSystem& b = System();
    for (ParticleSystem* s : {&a, &b})
    {
        MakeChild(*s, 0, 30000.0f);
        s->GetInitialModule().lifetime.scalar = 0.0f;
        s->GetSubModule().enabled = true;
    }
    a.GetSubModule().deathSubEmitters[0] = &b;
    b.GetSubModule().deathSubEmitters[0] = &a;
    for (ParticleSystem* s : {&a, &b})
        ParticleSystem::Update0(*s, s->GetReadOnlyState(), s->GetState(), kSubFrame, false);
    ParticleSystemParticles& p = a.GetParticles();
    ParticleSystem::StartParticles(a, p, 0.0f, 0.0f, kSubFrame, 0, 1, 0.0f);
    ParticleSystem::SimulateParticles(a.GetReadOnlyState(), a.GetState(), p, 0, kSubFrame);
    EXPECT_EQ(0u, p.array_size());
    EXPECT_GE(b.GetStagingParticles().array_size(), 1u) << "the first death reached b";
    EXPECT_GE(a.GetStagingParticles().array_size(), 1u) << "b's deaths reached a";
    for (ParticleSystem* s : {&a, &b})
    {
        const ParticleSystemParticles& staged = s->GetStagingParticles();
        for (size_t i = 0; i < staged.array_size(); ++i)
            EXPECT_GE(staged.lifetime[i], 0.0f) << "only living particles stay";
    }
    a.RemoveFromManager();
    b.RemoveFromManager();
}

namespace
{
// With a time manager in place a sub-emitter's particles catch up, in
// fixed steps, with the time its command waited in the buffer.
class ParticleSubEmittersOnAFixedStep : public ComponentSceneTest
{
protected:
    void RegisterTestClasses() override { RegisterParticleSystemClasses(); }
    void SetUp() override
    {
        ComponentSceneTest::SetUp();
        time = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->ResetTime();
    }
    void TearDown() override
    {
        while (!gParticleSystemManager.activeEmitters.empty())
            gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
        gParticleSystemManager.needSync = false;
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        ComponentSceneTest::TearDown();
    }
    TimeManager* time = nullptr;
};
}  // namespace

// A parent at a huge simulation speed records its deaths in a frame of
// huge steps: the commands wait that long, and catching up with it one
// fixed step at a time would never end.
TEST_F(ParticleSubEmittersOnAFixedStep, AHugeWaitInTheBufferStillEndsTheFrame)
{
    ASSERT_GT(time->GetFixedDeltaTime(), 0.0001f);
    for (const float speed : {1.0f, 1e6f, 1e30f})
    {
        SCOPED_TRACE(speed);
        ParticleSystem& parent = *NewObject<ParticleSystem>();
        ParticleSystem& child = *NewObject<ParticleSystem>();
        MakeChild(child, 1, 0.0f);
        // Alive past any catch-up: the particles started are still there.
        child.GetInitialModule().lifetime.scalar = 1e9f;
        child.GetInitialModule().maxNumParticles = 16;
        parent.GetReadOnlyState().speed = speed;
        parent.GetInitialModule().lifetime.scalar = 0.01f;
        parent.GetInitialModule().maxNumParticles = 4;
        parent.GetEmissionModule().emissionData.rate.scalar = 100.0f;
        parent.GetSubModule().enabled = true;
        parent.GetSubModule().deathSubEmitters[0] = &child;
        parent.Play();
        for (int i = 0; i < 3; ++i)
            SubFrame();
        EXPECT_GT(child.GetParticleCount(), 0u) << "the deaths reached the child";
        EXPECT_LE(child.GetParticleCount(), 16u);
        parent.RemoveFromManager();
        child.RemoveFromManager();
    }
}
