// The stored form of a particle system through the engine's binary writer
// and reader: settings come back as they were written and simulate the
// same particles; damaged settings are brought into range on reading and
// the system then runs bounded, with nothing undefined to draw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace
{
// Drives a ParticleSystem through a write, a read and then a few simulated frames, comparing what
// comes out with what was put in. Store and Load wrap a system in StoredSystem, so one transfer
// function serves both directions. Tests set fields on a source, pass its bytes to a second
// system, look at the settings read, and then step that system with Play and Frames. The stepped
// systems sit in the shared gParticleSystemManager list, so each case has to leave that list
// before the next one steps. The last test calls the emission count function directly, with no
// stored bytes.
const float kStoredFrame = 1.0f / 64.0f;
// NaN compares unequal to everything, itself included, so a NaN that survived reading would fail
// each EXPECT_EQ below against a plain number.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The stream helpers drive an object through its transfer entry point.
struct StoredSystem
{
    // Borrowed, not owned: the wrapper lives for one Store or Load call and the system has to
    // outlive it.
    ParticleSystem& system;
    template <class TransferFunction>
    void VirtualRedirectTransfer(TransferFunction& transfer)
    {
        // Writing and reading pass through this same call, so both directions visit the settings
        // in the same order, which a binary form without a mismatch depends on.
        system.TransferSettings(transfer);
    }
};

// Takes a non-const system because the transfer function it shares with Load must be able to
// assign to the fields.
std::vector<uint8_t> Store(ParticleSystem& system)
{
    StoredSystem stored{system};
    return WriteStoredObject(stored);
}

// Reads over an existing system rather than making one, so a system may be loaded more than once
// and the later bytes replace the earlier settings.
void Load(const std::vector<uint8_t>& bytes, ParticleSystem& system)
{
    StoredSystem stored{system};
    ReadStoredObject(bytes, stored);
}

// Makes a curve whose value lies between lo and hi, picked by a per-particle random fraction. Each
// bound is a flat curve with the same value at times 0 and 1.
void SetTwoConstants(MinMaxCurve& curve, float lo, float hi)
{
    const AnimationCurveTpl<float>::Keyframe low[2] = {{0.0f, lo}, {1.0f, lo}};
    const AnimationCurveTpl<float>::Keyframe high[2] = {{0.0f, hi}, {1.0f, hi}};
    curve.editorCurves.min.Assign(low, low + 2);
    curve.editorCurves.max.Assign(high, high + 2);
    // Keys are multiplied by the scalar, so 1 makes lo and hi the real limits.
    curve.scalar = 1.0f;
    curve.minMaxState = kMMCTwoConstants;
    // Comes last because the polynomial form is derived from the keys, scalar and state set above;
    // a later change to them would leave it stale.
    curve.BuildOptimized();
}

class ParticleStoredForm : public ::testing::Test
{
protected:
    // The manager is global and outlives the fixture, so a system left in its list would be
    // stepped by the next test. The loop ends because RemoveFromManager shortens the list each
    // time.
    void TearDown() override
    {
        while (!gParticleSystemManager.activeEmitters.empty())
            gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
        gParticleSystemManager.needSync = false;
    }
    // Runs whole frames, each a begin and an end with the same time step. Twenty of them cover 20
    // / 64 = 0.3125 s.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ParticleSystem::BeginUpdateAll(kStoredFrame);
            ParticleSystem::EndUpdateAll(kStoredFrame);
        }
    }
};
}  // namespace

// Uses values unlike one another across many modules, so a field that is dropped or read out of
// order shows up either in the bytes or in a single expectation.
TEST_F(ParticleStoredForm, SettingsComeBackAndSimulateTheSameParticles)
{
    ParticleSystem source;
    source.GetReadOnlyState().lengthInSec = 2.5f;
    source.GetReadOnlyState().looping = false;
    source.GetReadOnlyState().useLocalSpace = true;
    // The shortest life, 1 s, is longer than the 0.3125 s simulated below, so no particle dies
    // before the two systems are compared.
    SetTwoConstants(source.GetInitialModule().lifetime, 1.0f, 3.0f);
    source.GetInitialModule().speed.scalar = 2.0f;
    source.GetInitialModule().gravityModifier = 0.5f;
    source.GetInitialModule().maxNumParticles = 77;
    source.GetInitialModule().color.minMaxState = kMMGRandomBetweenTwoColors;
    source.GetInitialModule().color.minColor = ColorRGBA32(10, 20, 30, 40);
    source.GetShapeModule().enabled = true;
    source.GetShapeModule().type = kShapeBox;
    source.GetShapeModule().boxY = 4.0f;
    ParticleSystemEmissionData& emission = source.GetEmissionModule().emissionData;
    // 300 a second over 0.3125 s is about 93 particles from the rate alone, more than the cap of
    // 77, so the cap itself is exercised.
    emission.rate.scalar = 300.0f;
    // The second burst slot is in use only with a count of 2; its time of 0.25 s falls inside the
    // simulated span.
    emission.burstCount = 2;
    emission.burstTime[1] = 0.25f;
    emission.burstParticleCount[1] = 9;
    source.GetVelocityModule().enabled = true;
    source.GetVelocityModule().y.scalar = 1.5f;
    source.GetUVModule().enabled = true;
    source.GetUVModule().tilesX = 4;
    source.GetUVModule().tilesY = 2;
    source.GetUVModule().rowIndex = 1;
    source.GetColorModule().enabled = true;
    source.GetColorModule().gradient.maxGradient.m_Keys[1] = ColorRGBA32(255, 0, 0, 128);
    source.GetClampVelocityModule().dampen = 0.25f;
    // Sub-emitter links are persistent pointers: ids here (no file).
    source.GetSubModule().birthSubEmitters[1] = PPtr<ParticleSystem>(1234);
    // A negative id checks that the sign survives.
    source.GetSubModule().deathSubEmitters[0] = PPtr<ParticleSystem>(-56);

    const std::vector<uint8_t> bytes = Store(source);
    ParticleSystem loaded;
    Load(bytes, loaded);
    // Comparing bytes covers fields not named below and shows that the range checks leave good
    // settings alone. It can't notice a field that is never transferred, since that would be
    // absent from both sides; the single expectations below do.
    EXPECT_EQ(bytes, Store(loaded)) << "the stored form reads back into the same bytes";

    EXPECT_EQ(2.5f, loaded.GetReadOnlyState().lengthInSec);
    EXPECT_FALSE(loaded.GetReadOnlyState().looping);
    EXPECT_TRUE(loaded.GetReadOnlyState().useLocalSpace);
    EXPECT_EQ(kMMCTwoConstants, loaded.GetInitialModule().lifetime.minMaxState);
    EXPECT_TRUE(loaded.GetInitialModule().lifetime.isOptimizedCurve) << "polynomial forms rebuilt on reading";
    EXPECT_EQ(77u, loaded.GetInitialModule().maxNumParticles);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), loaded.GetInitialModule().color.minColor);
    EXPECT_EQ(kShapeBox, loaded.GetShapeModule().type);
    EXPECT_EQ(4.0f, loaded.GetShapeModule().boxY);
    EXPECT_EQ(2, loaded.GetEmissionModule().emissionData.burstCount);
    EXPECT_EQ(9, loaded.GetEmissionModule().emissionData.burstParticleCount[1]);
    EXPECT_EQ(1, loaded.GetUVModule().rowIndex);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 128), loaded.GetColorModule().gradient.maxGradient.m_Keys[1]);
    EXPECT_EQ(0.25f, loaded.GetClampVelocityModule().dampen);
    // The links above were stored although the module is off: being disabled doesn't keep a
    // module's settings out of the bytes.
    EXPECT_FALSE(loaded.GetSubModule().enabled);
    EXPECT_EQ(0, loaded.GetSubModule().birthSubEmitters[0].GetInstanceID());
    EXPECT_EQ(1234, loaded.GetSubModule().birthSubEmitters[1].GetInstanceID());
    EXPECT_EQ(-56, loaded.GetSubModule().deathSubEmitters[0].GetInstanceID());
    EXPECT_EQ(0, loaded.GetSubModule().collisionSubEmitters[1].GetInstanceID());

    // Both systems start before the first frame and so take the same steps. Equal particles also
    // need equal random sequences, so this goes beyond comparing settings.
    source.Play();
    loaded.Play();
    Frames(20);
    const ParticleSystemParticles& a = source.GetParticles();
    const ParticleSystemParticles& b = loaded.GetParticles();
    ASSERT_EQ(77u, a.array_size()) << "the cap of 77 is reached";
    // An assertion rather than an expectation, because the loop indexes b up to the size of a.
    ASSERT_EQ(a.array_size(), b.array_size());
    for (size_t i = 0; i < a.array_size(); ++i)
    {
        // Exact equality, with no tolerance: the same settings and the same steps have to give the
        // same floats.
        EXPECT_EQ(a.position[i], b.position[i]) << i;
        EXPECT_EQ(a.startLifetime[i], b.startLifetime[i]) << i;
        EXPECT_EQ(a.color[i], b.color[i]) << i;
    }
}

// Puts a bad value in many fields of one source, then checks the replacement each field gets.
// Replacements differ by field: a lower limit, an upper limit, zero or a default mode.
TEST_F(ParticleStoredForm, DamagedSettingsAreBroughtIntoRangeOnReading)
{
    ParticleSystem source;
    source.GetReadOnlyState().lengthInSec = kNaN;
    source.GetReadOnlyState().startDelay = -3.0f;
    source.GetInitialModule().speed.scalar = std::numeric_limits<float>::infinity();
    source.GetInitialModule().size.minMaxState = 77;
    source.GetInitialModule().gravityModifier = kNaN;
    source.GetShapeModule().type = 1000;
    source.GetShapeModule().radius = kNaN;
    source.GetEmissionModule().emissionData.type = -4;
    source.GetEmissionModule().emissionData.burstCount = 250;
    source.GetEmissionModule().emissionData.rate.scalar = kNaN;
    source.GetUVModule().tilesX = 0;
    // Fits in an int by itself, but a sheet of only two such columns would have 2^31 tiles, one
    // more than a 32-bit int can hold.
    source.GetUVModule().tilesY = 1 << 30;
    source.GetUVModule().rowIndex = -8;
    source.GetInitialModule().color.minMaxState = -1;
    // Only one component is damaged, so the check below can tell a repair by component, (0, 1),
    // from a reset of the whole range.
    source.GetSizeBySpeedModule().range = Vector2f(kNaN, 1.0f);
    source.GetClampVelocityModule().dampen = kNaN;
    // A curve key that is not a number.
    const AnimationCurveTpl<float>::Keyframe keys[2] = {{0.0f, 1.0f}, {1.0f, kNaN}};
    source.GetSizeModule().curve.editorCurves.max.Assign(keys, keys + 2);
    // Selects the curve, so that the keys with the NaN are what Evaluate reads later.
    source.GetSizeModule().curve.minMaxState = kMMCCurve;

    ParticleSystem loaded;
    Load(Store(source), loaded);
    const ParticleSystemReadOnlyState& ro = loaded.GetReadOnlyState();
    EXPECT_EQ(ParticleSystem::kMinLengthInSec, ro.lengthInSec);
    EXPECT_EQ(0.0f, ro.startDelay);
    EXPECT_EQ(0.0f, loaded.GetInitialModule().speed.scalar);
    EXPECT_EQ(kMMCScalar, loaded.GetInitialModule().size.minMaxState);
    EXPECT_EQ(0.0f, loaded.GetInitialModule().gravityModifier);
    EXPECT_EQ(kShapeSphere, loaded.GetShapeModule().type);
    EXPECT_EQ(0.0f, loaded.GetShapeModule().radius);
    EXPECT_EQ(kEmissionTypeTime, loaded.GetEmissionModule().emissionData.type);
    // A count that is too large comes down to the limit and is not reset to 0, so the bursts that
    // fit are kept.
    EXPECT_EQ(ParticleSystemEmissionData::kMaxNumBursts, loaded.GetEmissionModule().emissionData.burstCount);
    EXPECT_EQ(0.0f, loaded.GetEmissionModule().emissionData.rate.scalar);
    EXPECT_EQ(1, loaded.GetUVModule().tilesX);
    EXPECT_EQ(ParticleSystem::kMaxSheetTiles, loaded.GetUVModule().tilesY);
    EXPECT_EQ(0, loaded.GetUVModule().rowIndex);
    EXPECT_EQ(kMMGColor, loaded.GetInitialModule().color.minMaxState);
    EXPECT_EQ(Vector2f(0.0f, 1.0f), loaded.GetSizeBySpeedModule().range);
    // An undefined damping becomes 1, the top of its range, unlike the other undefined numbers
    // here, which become 0 or a minimum.
    EXPECT_EQ(1.0f, loaded.GetClampVelocityModule().dampen);
    const MinMaxCurve& size = loaded.GetSizeModule().curve;
    // The key at time 0 was a good 1.0, yet the value there is 0 as well: one undefined key makes
    // the whole curve read as 0, not just the part near it.
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(0.0f, Evaluate(size, t, 0.5f)) << "the undefined curve reads as 0 at " << t;

    // A row past the sheet is the last row.
    source.GetUVModule().tilesX = 3;
    source.GetUVModule().tilesY = 2;
    // Rows of a sheet 2 tiles high are 0 and 1, so 5 becomes 1. As 5 is below the 3 * 2 = 6 tiles,
    // a limit taken from the tile count would let it through.
    source.GetUVModule().rowIndex = 5;
    Load(Store(source), loaded);
    EXPECT_EQ(1, loaded.GetUVModule().rowIndex);
}

// Goes past the stored values to their effect: each case is stored, read, played for two frames,
// and then its particles are checked one by one.
TEST_F(ParticleStoredForm, DamagedStoredSystemsRunBoundedWithFiniteParticles)
{
    struct Case
    {
        const char* name;
        float rate;
        float lifetime;
        // 0xFFFFFFFF is the largest value the field can hold; the count has to be held by the
        // engine's own limit instead.
        uint32_t maxParticles;
        float speed;
        // Written to both keys of the size curve, so the value applies over the whole curve.
        float sizeKey;
    };
    const Case cases[] = {
        {"NaN rate", kNaN, 5.0f, 1000, 1.0f, 1.0f},
        {"huge rate and count", 1e30f, 5.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
        {"negative lifetime", 500.0f, -5.0f, 1000, 1.0f, 1.0f},
        {"NaN lifetime", 500.0f, kNaN, 1000, 1.0f, 1.0f},
        {"infinite speed", 500.0f, 5.0f, 1000, std::numeric_limits<float>::infinity(), 1.0f},
        {"NaN size key", 500.0f, 5.0f, 1000, 1.0f, kNaN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem source;
        source.GetEmissionModule().emissionData.rate.scalar = c.rate;
        source.GetInitialModule().lifetime.scalar = c.lifetime;
        source.GetInitialModule().maxNumParticles = c.maxParticles;
        source.GetInitialModule().speed.scalar = c.speed;
        const AnimationCurveTpl<float>::Keyframe keys[2] = {{0.0f, c.sizeKey}, {1.0f, c.sizeKey}};
        source.GetInitialModule().size.editorCurves.max.Assign(keys, keys + 2);
        // Without this state the size could come from the scalar and the damaged key would never
        // be read.
        source.GetInitialModule().size.minMaxState = kMMCCurve;
        ParticleSystem loaded;
        Load(Store(source), loaded);
        loaded.Play();
        Frames(2);
        const ParticleSystemParticles& p = loaded.GetParticles();
        ASSERT_LE(p.array_size(), static_cast<size_t>(ParticleSystem::kMaxParticlesPerSystem));
        size_t bad = 0;
        // A sum is not finite as soon as one of its terms is not, so one test covers all three
        // coordinates. The limit of 5 is the longest life any case asks for.
        for (size_t i = 0; i < p.array_size(); ++i)
            if (!std::isfinite(p.position[i].x + p.position[i].y + p.position[i].z) || !std::isfinite(p.size[i]) ||
                !std::isfinite(p.lifetime[i]) || p.lifetime[i] > 5.0f)
                ++bad;
        EXPECT_EQ(0u, bad) << "of " << p.array_size();
        const MinMaxAABB& box = loaded.GetState().emitterBounds;
        // With no particles, as a NaN rate may leave it, there is nothing for the box to enclose,
        // so its values are not looked at.
        if (p.array_size() > 0)
        {
            EXPECT_TRUE(std::isfinite(box.m_Min.x + box.m_Max.x + box.m_Min.y + box.m_Max.z));
        }
        // Takes this system off the shared list so that the next case steps its own system alone.
        loaded.RemoveFromManager();
    }
}

TEST_F(ParticleStoredForm, StoredValuesNearTheLargestFloatAreBroughtWithinTheirMagnitude)
{
    // A start speed, a velocity, a force or a limit's damping of ±3.4e38
    // (finite, so not caught as undefined) left every particle not finite
    // a few frames on, once a module squared a speed: each stored number is
    // now brought within the largest magnitude a stored curve keeps.
    struct Field
    {
        const char* name;
        // Writes the given value into one setting of an otherwise ordinary system, so a failure
        // points at that setting.
        std::function<void(ParticleSystem&, float)> damage;
    };
    const std::vector<Field> fields = {
        {"start speed", [](ParticleSystem& s, float v) { s.GetInitialModule().speed.scalar = v; }},
        {"start speed key",
         [](ParticleSystem& s, float v) {
             // Damages the keys instead of the scalar, and has to switch the state to a curve for
             // them to count.
             const AnimationCurveTpl<float>::Keyframe keys[2] = {{0.0f, v}, {1.0f, v}};
             s.GetInitialModule().speed.editorCurves.max.Assign(keys, keys + 2);
             s.GetInitialModule().speed.minMaxState = kMMCCurve;
         }},
        {"velocity", [](ParticleSystem& s, float v) { s.GetVelocityModule().x.scalar = v; }},
        {"force", [](ParticleSystem& s, float v) { s.GetForceModule().y.scalar = v; }},
        {"limit", [](ParticleSystem& s, float v) { s.GetClampVelocityModule().magnitude.scalar = v; }},
        {"limit damping", [](ParticleSystem& s, float v) { s.GetClampVelocityModule().dampen = v; }},
        {"size", [](ParticleSystem& s, float v) { s.GetInitialModule().size.scalar = v; }},
        {"shape radius", [](ParticleSystem& s, float v) { s.GetShapeModule().radius = v; }},
        {"size by speed range", [](ParticleSystem& s, float v) { s.GetSizeBySpeedModule().range.y = v; }},
    };
    // Just below the largest float, about 3.4028e38, so a check for finite values accepts it,
    // while its square overflows to infinity.
    for (const float huge : {3.4e38f, -3.4e38f})
        for (const Field& field : fields)
        {
            SCOPED_TRACE(testing::Message() << field.name << " " << huge);
            ParticleSystem source;
            source.GetEmissionModule().emissionData.rate.scalar = 1000.0f;
            // These modules are on for every field, not just the one being damaged, so a huge
            // value from one of them also runs through the others.
            source.GetVelocityModule().enabled = source.GetForceModule().enabled = true;
            source.GetClampVelocityModule().enabled = source.GetSizeBySpeedModule().enabled = true;
            source.GetRotationBySpeedModule().enabled = true;
            field.damage(source, huge);
            ParticleSystem loaded;
            Load(Store(source), loaded);
            EXPECT_LE(std::fabs(loaded.GetInitialModule().speed.scalar), MinMaxCurve::kMaxMagnitude);
            // A curve's value is key times scalar. Each is limited on its own, so the product is
            // limited by the square of that magnitude, not by the magnitude itself.
            EXPECT_LE(std::fabs(Evaluate(loaded.GetInitialModule().speed, 0.5f, 1.0f)),
                      MinMaxCurve::kMaxMagnitude * MinMaxCurve::kMaxMagnitude);
            EXPECT_GE(loaded.GetClampVelocityModule().dampen, 0.0f);
            EXPECT_LE(loaded.GetClampVelocityModule().dampen, 1.0f);
            loaded.Play();
            Frames(20);
            const ParticleSystemParticles& p = loaded.GetParticles();
            // Keeps the count of bad particles from passing merely because there are none to look
            // at.
            ASSERT_GT(p.array_size(), 0u);
            size_t bad = 0;
            // Each comparison adds 1 or 0, so the total is the number of particles with at least
            // one value that is not finite.
            for (size_t i = 0; i < p.array_size(); ++i)
                bad += !std::isfinite(p.position[i].x + p.position[i].y + p.position[i].z) ||
                       !std::isfinite(p.velocity[i].x + p.velocity[i].y + p.velocity[i].z) || !std::isfinite(p.size[i]);
            EXPECT_EQ(0u, bad) << "of " << p.array_size();
            const MinMaxAABB& box = loaded.GetState().emitterBounds;
            EXPECT_TRUE(std::isfinite(box.m_Min.x + box.m_Max.x + box.m_Min.y + box.m_Max.y + box.m_Min.z + box.m_Max.z));
            loaded.RemoveFromManager();
        }
}

TEST(ParticleEmission, AnInfiniteAmountEmitsTheMostAndLeavesAFiniteFractionForTheNextStep)
{
    // Emission over distance from a velocity whose square overflows: the
    // amount is infinite, and the fraction carried was infinity minus
    // itself, which made the next step's count a cast of not a number.
    ParticleSystemEmissionData data;
    data.type = kEmissionTypeDistance;
    data.rate.scalar = 10.0f;
    // Declared outside the loop on purpose: the second step starts from the fraction the first one
    // left behind.
    ParticleSystemEmissionState state;
    for (int step = 0; step < 2; ++step)
    {
        unsigned long toEmit = 0, continuous = 0;
        // The squared length of this velocity overflows, so the distance covered in 0.02 s, and
        // with it the amount to emit, is infinite.
        EmissionModule::Emit(state, toEmit, continuous, data, Vector3f(3.4e38f, 3.4e38f, 0), 0.0f, 0.02f, 0.02f, 5.0f);
        EXPECT_TRUE(std::isfinite(state.toEmitAccumulator)) << step;
        EXPECT_GE(state.toEmitAccumulator, 0.0f) << step;
        // The carried part is a fraction of one particle, so it has to stay in [0, 1); a NaN would
        // fail both comparisons.
        EXPECT_LT(state.toEmitAccumulator, 1.0f) << step;
        // The count saturates at 2^32 - 1, a value that fits unsigned long whether that type has
        // 32 or 64 bits.
        EXPECT_EQ(4294967295ul, toEmit) << step;
    }
}
