// Wind zones, the wind manager's sum, the external forces module that
// pushes particles with the zones, and the two-dimensional Perlin noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/Wind.h"

namespace
{
Matrix4x4f Placement(const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1),
                     float scale = 1.0f)
{
    Matrix4x4f m;
    m.SetTR(position, rotation);
    m.Scale(Vector3f(scale, scale, scale));
    return m;
}

// A quarter turn about y: the local z axis points along world x.
const Quaternionf kQuarterTurnY(0.0f, 0.70710677f, 0.0f, 0.70710677f);

void ExpectWind(const Vector4f& expected, const Vector4f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// Particles at the given places, at rest.
ParticleSystemParticles ParticlesAt(const std::vector<Vector3f>& positions)
{
    ParticleSystemParticles p;
    p.array_resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        p.position[i] = positions[i];
        p.velocity[i] = Vector3f::zero;
    }
    return p;
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class WindTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_TRUE(WindManager::GetInstance().GetList().empty()) << "every zone of a test leaves the list";
        while (!gParticleSystemManager.activeEmitters.empty())
            gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
        gParticleSystemManager.needSync = false;
    }
    static WindZone& Steady(WindZone& zone, int mode, float strength)
    {
        zone.mode = mode;
        zone.mainStrength = strength;
        zone.turbulence = 0.5f;
        zone.pulseMagnitude = 0.0f;
        zone.radius = 10.0f;
        return zone;
    }
};
}  // namespace

TEST(PerlinNoise, TheTableIsOnePermutationStoredTwice)
{
    std::vector<int> first(PerlinNoise::p, PerlinNoise::p + 256);
    std::sort(first.begin(), first.end());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(i, first[i]);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(PerlinNoise::p[i], PerlinNoise::p[i + 256]) << i;
}

TEST(PerlinNoise, ZeroOnTheLatticeMirroredAndBounded)
{
    for (float x : {0.0f, 1.0f, 7.0f, 255.0f, 256.0f, 300.0f, 1.0e6f})
        for (float y : {0.0f, 3.0f, 511.0f})
            EXPECT_EQ(0.0f, PerlinNoise::Noise(x, y)) << x << ", " << y;
    float largest = 0.0f;
    int nonZero = 0;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
        {
            const float x = 0.137f * i + 0.05f, y = 0.291f * j + 0.03f;
            const float n = PerlinNoise::Noise(x, y);
            EXPECT_EQ(n, PerlinNoise::Noise(-x, y));
            EXPECT_EQ(n, PerlinNoise::Noise(x, -y));
            largest = std::max(largest, std::fabs(n));
            nonZero += n != 0.0f;
        }
    EXPECT_LE(largest, 1.1f);
    EXPECT_GT(largest, 0.2f);
    EXPECT_GT(nonZero, 1500);
}

TEST(PerlinNoise, ContinuousAcrossCellsAndPeriodicInTheLattice)
{
    // The fade makes the noise continuous where cells meet.
    for (float y : {0.3f, 1.7f, 9.45f})
        EXPECT_NEAR(PerlinNoise::Noise(2.0f - 1e-4f, y), PerlinNoise::Noise(2.0f + 1e-4f, y), 1e-3f);
    // The hash repeats every 256 cells.
    for (float x : {0.25f, 3.5f, 100.75f})
        EXPECT_NEAR(PerlinNoise::Noise(x, 0.5f), PerlinNoise::Noise(x + 256.0f, 0.5f), 1e-4f) << x;
    // No cell exists for values that are not numbers; huge values wrap.
    EXPECT_EQ(0.0f, PerlinNoise::Noise(std::numeric_limits<float>::quiet_NaN(), 0.5f));
    EXPECT_EQ(0.0f, PerlinNoise::Noise(0.5f, std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(std::isfinite(PerlinNoise::Noise(3.0e38f, 0.5f)));
}

TEST_F(WindTest, TheManagerSumsItsZonesAndAnEmptyListGivesNoWind)
{
    const AABB box(Vector3f(3, 1, -2), Vector3f(1, 1, 1));
    ExpectWind(Vector4f(0, 0, 0, 0), WindManager::GetInstance().ComputeWindForce(box, 0.0f));
    WindZone along, across;
    Steady(along, WindZone::kDirectional, 2.0f);
    Steady(across, WindZone::kDirectional, 1.0f).SetLocalToWorld(Placement(Vector3f(5, 0, 0), kQuarterTurnY, 3.0f));
    along.AddToManager();
    along.AddToManager();  // once only
    ExpectWind(Vector4f(0, 0, 2, 0.5f), WindManager::GetInstance().ComputeWindForce(box, 12.0f));
    across.AddToManager();
    // A scaled zone still blows with its strength: the axis is normalised.
    ExpectWind(Vector4f(1, 0, 2, 1.0f), WindManager::GetInstance().ComputeWindForce(box, 0.0f));
    EXPECT_EQ(2u, WindManager::GetInstance().GetList().size());
    across.RemoveFromManager();
    {
        WindZone gone;
        Steady(gone, WindZone::kDirectional, 5.0f).AddToManager();
    }
    ExpectWind(Vector4f(0, 0, 2, 0.5f), WindManager::GetInstance().ComputeWindForce(box, 0.0f));
    along.RemoveFromManager();
}

TEST_F(WindTest, SphericalZonesBlowFromTheirCentreWithinTheirRadius)
{
    struct Case
    {
        const char* name;
        Vector3f zone;
        AABB box;
        Vector4f expected;
    };
    const float a = 1.0f - 25.0f / 100.0f;  // 5 units from the box
    const Case cases[] = {
        // Inside the box: full strength towards the point half an extent
        // above its centre.
        {"inside", Vector3f(0, 0, 0), AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), Vector4f(0, 2, 0, 0.5f)},
        {"five away", Vector3f(0, 0, -6), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
         Vector4f(0, 2 * a * 0.5f / std::sqrt(36.25f), 2 * a * 6.0f / std::sqrt(36.25f), 0.5f * a)},
        {"at the radius", Vector3f(0, 0, -11), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), Vector4f(0, 0, 0, 0)},
        {"beyond", Vector3f(40, 0, 0), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), Vector4f(0, 0, 0, 0)},
        // At the very point it would blow away from: no direction, no wind.
        {"at the target", Vector3f(0, 1, 0), AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), Vector4f(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WindZone zone;
        Steady(zone, WindZone::kSpherical, 2.0f).SetLocalToWorld(Placement(c.zone));
        ExpectWind(c.expected, zone.ComputeWindForce(c.box, 0.0f));
    }
}

TEST_F(WindTest, ThePulseFollowsTimeAndPlace)
{
    WindZone zone;
    Steady(zone, WindZone::kDirectional, 1.0f);
    zone.turbulence = 0.0f;
    zone.pulseMagnitude = 1.0f;
    zone.pulseFrequency = 0.5f;
    // At time 0 at the origin every cosine is 1.
    EXPECT_FLOAT_EQ(1.999f, zone.ComputeWindForce(AABB(Vector3f::zero, Vector3f::one), 0.0f).z);
    // Time and the box's x and z enter the phase alike: 0.1 x + t pi f.
    const float phase = 0.1f * 4.0f + 2.0f * 3.1415927f * 0.5f + 0.1f * 3.0f;
    const float pulse = 1.0f + (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f;
    EXPECT_NEAR(pulse, zone.ComputeWindForce(AABB(Vector3f(4, 9, 3), Vector3f::one), 2.0f).z, 1e-5f);
}

TEST_F(WindTest, ExternalForcesPushParticlesWithTheCachedZones)
{
    struct Case
    {
        const char* name;
        int mode;
        Vector3f zonePosition;
        Quaternionf zoneRotation;
        float zoneScale;
        bool localSpace;
        Quaternionf emitterRotation;
        Vector3f particle;
        Vector3f expectedPerSecond;
    };
    const Quaternionf none(0, 0, 0, 1);
    const Case cases[] = {
        // strength 2 x multiplier 0.5 along world z.
        {"directional", 0, Vector3f::zero, none, 1.0f, false, none, Vector3f(7, 7, 7), Vector3f(0, 0, 1)},
        // The axis keeps the zone's scale.
        {"scaled directional", 0, Vector3f::zero, none, 3.0f, false, none, Vector3f(7, 7, 7), Vector3f(0, 0, 3)},
        // A local-space system rotated a quarter turn sees world z as -x.
        {"local space", 0, Vector3f::zero, none, 1.0f, true, kQuarterTurnY, Vector3f::zero, Vector3f(-1, 0, 0)},
        // Radius 10, 5 units away: falloff 0.75, pulled towards the centre.
        {"spherical", 1, Vector3f(5, 0, 0), none, 1.0f, false, none, Vector3f::zero, Vector3f(0.75f, 0, 0)},
        {"spherical at the radius", 1, Vector3f(10, 0, 0), none, 1.0f, false, none, Vector3f::zero, Vector3f::zero},
        {"spherical at the centre", 1, Vector3f::zero, none, 1.0f, false, none, Vector3f::zero, Vector3f::zero},
        {"unknown mode", 2, Vector3f::zero, none, 1.0f, false, none, Vector3f::zero, Vector3f::zero},
    };
    const float dt = 0.02f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WindZone zone;
        Steady(zone, c.mode, c.mode == 0 ? 2.0f : 1.0f)
            .SetLocalToWorld(Placement(c.zonePosition, c.zoneRotation, c.zoneScale));
        zone.AddToManager();
        ParticleSystemReadOnlyState ro;
        ro.useLocalSpace = c.localSpace;
        ParticleSystemState state;
        state.localToWorld.SetTR(Vector3f::zero, c.emitterRotation);
        state.emitterBounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
        ExternalForcesModule module;
        module.multiplier = c.mode == 0 ? 0.5f : 1.0f;
        ExternalForcesModule::AllocateAndCache(ro, state, 0.0f);
        ASSERT_EQ(1, state.numCachedWindZones);
        ParticleSystemParticles p = ParticlesAt({c.particle});
        module.Update(ro, state, p, 0, 1, dt);
        module.Update(ro, state, p, 0, 1, dt);  // a second step adds as much again
        ExpectNear(c.expectedPerSecond * (2 * dt), p.velocity[0]);
        ExternalForcesModule::FreeCache(state);
        EXPECT_EQ(nullptr, state.cachedWindZones);
        zone.RemoveFromManager();
    }
}

TEST_F(WindTest, ExternalForcesSkipSpheresMissingTheBoundsAndPulseTheCachedStrength)
{
    WindZone zone;
    Steady(zone, WindZone::kSpherical, 1.0f).SetLocalToWorld(Placement(Vector3f(20, 0, 0)));
    zone.AddToManager();
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    // A particle inside the zone's radius, but the system's bounds lie out
    // of its reach: the zone is skipped.
    state.emitterBounds = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    ExternalForcesModule module;
    ExternalForcesModule::AllocateAndCache(ro, state, 0.0f);
    ParticleSystemParticles p = ParticlesAt({Vector3f(15, 0, 0)});
    module.Update(ro, state, p, 0, 1, 0.1f);
    EXPECT_EQ(Vector3f::zero, p.velocity[0]);
    ExternalForcesModule::FreeCache(state);

    zone.pulseMagnitude = 1.0f;
    zone.pulseFrequency = 0.0f;
    for (float time : {0.0f, 3.0f, 1000.0f})
    {
        ExternalForcesModule::AllocateAndCache(ro, state, time);
        EXPECT_FLOAT_EQ(1.999f, state.cachedWindZones[0].strength) << time;
    }
    ExternalForcesModule::FreeCache(state);
    zone.RemoveFromManager();
}

TEST_F(WindTest, TheFrameCachesTheZonesForItsStepsAndFreesThem)
{
    WindZone zone;
    Steady(zone, WindZone::kDirectional, 4.0f).AddToManager();
    ParticleSystem system;
    system.GetEmissionModule().emissionData.rate.scalar = 0.0f;
    system.GetEmissionModule().emissionData.burstCount = 1;
    system.GetEmissionModule().emissionData.burstParticleCount[0] = 3;
    system.GetInitialModule().speed.scalar = 0.0f;
    system.GetExternalForcesModule().enabled = true;
    system.Play();
    for (int i = 0; i < 3; ++i)
    {
        ParticleSystem::BeginUpdateAll(0.02f);
        ParticleSystem::EndUpdateAll(0.02f);
        EXPECT_EQ(nullptr, system.GetState().cachedWindZones) << "freed by the frame's finish";
    }
    const ParticleSystemParticles& p = system.GetParticles();
    ASSERT_EQ(3u, p.array_size());
    // Pushed for the steps after their birth: along +z, never sideways.
    for (size_t i = 0; i < p.array_size(); ++i)
    {
        EXPECT_GT(p.velocity[i].z, 0.0f);
        EXPECT_LE(p.velocity[i].z, 4.0f * 0.06f + 1e-5f);
        EXPECT_EQ(0.0f, p.velocity[i].x);
    }
    zone.RemoveFromManager();
}

TEST_F(WindTest, ExternalForcesSeeTheBoundsOfTheStepBefore)
{
    // A spherical zone 12 m ahead of the emitter, 10 m in radius; one
    // particle leaves at 100 m/s along +z. A frame of 0.09 s runs four
    // steps of 0.0225 s: the particle is born in the first and is 2.25 m
    // out after the second, so the bounds reach the zone for the third and
    // fourth steps only if they are brought up to date between the steps;
    // the bounds of the frame before hold no particle.
    WindZone zone;
    Steady(zone, WindZone::kSpherical, 50.0f).SetLocalToWorld(Placement(Vector3f(0, 0, 12)));
    zone.AddToManager();
    struct Case
    {
        bool externalForces;
        bool pulled;
    };
    for (const Case c : {Case{true, true}, Case{false, false}})
    {
        ParticleSystem system;
        system.GetEmissionModule().emissionData.rate.scalar = 0.0f;
        system.GetEmissionModule().emissionData.burstCount = 1;
        system.GetEmissionModule().emissionData.burstParticleCount[0] = 1;
        system.GetInitialModule().speed.scalar = 100.0f;
        system.GetExternalForcesModule().enabled = c.externalForces;
        system.Play();
        system.GetState().emitterBounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        ParticleSystem::BeginUpdateAll(0.09f);
        ParticleSystem::EndUpdateAll(0.09f);
        const ParticleSystemParticles& p = system.GetParticles();
        ASSERT_EQ(1u, p.array_size());
        EXPECT_NEAR(6.75f, p.position[0].z, 0.1f) << "three steps of flight";
        if (c.pulled)
            EXPECT_GT(p.velocity[0].z, 100.0f + 1e-3f) << "pulled on in the last steps";
        else
            EXPECT_FLOAT_EQ(100.0f, p.velocity[0].z);
        system.RemoveFromManager();
    }
    zone.RemoveFromManager();
}
