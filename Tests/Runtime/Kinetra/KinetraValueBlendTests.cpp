// Value arrays mixed under masks: masked copies, weighted blends with the
// defaults filling missing weight and integers from the heaviest input,
// differences and loop corrections; and a layer's values from its slots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Kinetra/animation/animationset.h"
#include "Runtime/Kinetra/animation/controller.h"
#include "Runtime/Kinetra/generic/memory.h"

namespace file_Runtime_Kinetra_KinetraValueBlendTests
{
using namespace Kinetra;
using math::float4;

namespace
{
// One value of each kind but booleans, two floats and two integers.
struct Values
{
    // The constant, the masks and the arrays all come from this allocator and are not freed one by
    // one, so their pointers are to be used only while this object lives.
    memory::ChainedAllocator alloc;
    ValueArrayConstant* constant = nullptr;
    ValueArrayMask* mask = nullptr;
    std::vector<ValueArray*> arrays;

    Values()
    {
        // This order fixes the entry numbers that the map test relies on: floats 0 and 1, integers
        // 2 and 3, then position 4, rotation 5 and scale 6.
        const uint32_t types[] = {kFloatType, kFloatType, kInt32Type, kInt32Type, kPositionType, kQuaternionType,
                                  kScaleType};
        constant = CreateValueArrayConstant(kFloatType, 7, alloc);
        // One running counter per kind, indexed by the kind's own value. An entry's m_Index is its
        // place within its kind, so the second integer is entry 3 but index 1.
        uint32_t slots[16] = {};
        for (uint32_t i = 0; i < 7; ++i)
        {
            constant->m_ValueArray.Get()[i].m_Type = types[i];
            constant->m_ValueArray.Get()[i].m_Index = slots[types[i]]++;
        }
        // Made after the loop, because the mask takes its layout from the types written there.
        mask = CreateValueArrayMask(constant, alloc);
        // Float 1 is left out on purpose: it is the value that masked operations must not touch.
        mask->m_FloatValues[0] = mask->m_IntValues[0] = mask->m_IntValues[1] = true;
        mask->m_PositionValues[0] = mask->m_QuaternionValues[0] = mask->m_ScaleValues[0] = true;
    }
    // Derives every value from f and n so that a result tells where it came from. Make(1, 3, q)
    // gives floats 1 and 101, integers 3 and 4, position (1, 2, 0) and scale (1, 1, 1).
    ValueArray* Make(float f, int32_t n, const float4& q)
    {
        ValueArray* v = CreateValueArray(constant, alloc);
        v->m_FloatValues[0] = f;
        v->m_FloatValues[1] = f + 100.0f;
        v->m_IntValues[0] = n;
        v->m_IntValues[1] = n + 1;
        v->m_PositionValues[0] = float4(f, 2 * f, 0, 0);
        v->m_QuaternionValues[0] = q;
        v->m_ScaleValues[0] = float4(f, f, f, 1);
        arrays.push_back(v);
        return v;
    }
};

// A unit quaternion about y. It holds half the angle, so Turn(0.6).y is sin 0.3, and turns made
// here add their angles when multiplied.
float4 Turn(float radians) { return float4(0.0f, std::sin(radians / 2), 0.0f, std::cos(radians / 2)); }
}

TEST(KinetraValueBlend, MaskedCopySubAndLoop)
{
    Values v;
    ValueArray* a = v.Make(1.0f, 3, Turn(0.4f));
    ValueArray* b = v.Make(5.0f, 9, Turn(1.0f));
    // The source comes first and the target second: b's float 0 goes from 5 to 1.
    ValueArrayCopy(a, b, v.mask);
    EXPECT_EQ(b->m_FloatValues[0], 1.0f);
    EXPECT_EQ(b->m_FloatValues[1], 105.0f);  // not masked
    // Both integers are masked, so b's second one, 10 before, becomes a's 3 + 1.
    EXPECT_EQ(b->m_IntValues[1], 4);

    ValueArray* c = v.Make(4.0f, 0, Turn(1.0f));
    // The second argument is also the result: c becomes c − a, here 4 − 1 = 3. The unmasked float
    // stays at 4 + 100.
    ValueArraySub(*a, *c, v.mask);
    EXPECT_EQ(c->m_FloatValues[0], 3.0f);
    EXPECT_EQ(c->m_FloatValues[1], 104.0f);
    // The rotation left between the turns 0.4 and 1.0 is 0.6, and the quaternion holds half of it.
    EXPECT_NEAR(c->m_QuaternionValues[0].y, std::sin(0.3f), 1e-5f);
    // Integers are not subtracted, although the mask covers them: a's 3 would have made this −3.
    EXPECT_EQ(c->m_IntValues[0], 0);

    ValueArray* start = v.Make(1.0f, 0, Turn(0.0f));
    ValueArray* stop = v.Make(3.0f, 0, Turn(0.6f));
    ValueArray* out = v.Make(10.0f, 0, Turn(0.0f));
    // Takes the given share of the start-to-stop change back out of the value: 10 − 0.5 · (3 − 1)
    // = 9.
    ValueArrayLoop(*start, *stop, *out, 0.5f, *v.mask);
    EXPECT_EQ(out->m_FloatValues[0], 9.0f);
    // Half of the −0.6 turn by scaling its vector part: −½·sin 0.3 over
    // the length of (−½·sin 0.3, cos 0.3).
    const float y = -0.5f * std::sin(0.3f);
    EXPECT_NEAR(out->m_QuaternionValues[0].y, y / std::sqrt(y * y + std::cos(0.3f) * std::cos(0.3f)), 1e-5f);
}

TEST(KinetraValueBlend, BlendFillsMissingWeightFromTheDefaults)
{
    Values v;
    ValueArray* defaults = v.Make(10.0f, 70, Turn(0.0f));
    ValueArray* a = v.Make(1.0f, 3, Turn(0.4f));
    ValueArray* b = v.Make(2.0f, 5, Turn(0.8f));
    ValueArray* out = v.Make(0.0f, 0, Turn(0.0f));
    ValueArray* inputs[2] = {a, b};
    struct Case
    {
        float w0, w1;
        bool withDefaults;
        float value;
        int32_t integer;
    };
    // Missing weight goes to the defaults: 0.3 + 0.3 leaves 0.4 for the value 10, giving 4.9.
    // Weights above one are not scaled down (0.6 and 0.6 give 1.8), and without defaults the sum
    // stays short at 0.9. Integers take the heaviest input, the first one on a tie. The defaults
    // do not compete: their 0.4 in the first case still does not bring in 70.
    const Case cases[] = {
        {0.3f, 0.3f, true, 0.3f * 1 + 0.3f * 2 + 0.4f * 10, 3},
        {0.2f, 0.5f, true, 0.2f * 1 + 0.5f * 2 + 0.3f * 10, 5},
        {0.6f, 0.6f, true, 0.6f * 1 + 0.6f * 2, 3},
        {0.3f, 0.3f, false, 0.3f * 1 + 0.3f * 2, 3},
    };
    for (const Case& c : cases)
    {
        const float weights[2] = {c.w0, c.w1};
        // The same out serves all the cases, so each blend has to overwrite it and not add to what
        // the last one left.
        ValueArrayBlend(c.withDefaults ? defaults : nullptr, out, inputs, weights, 2, v.mask);
        EXPECT_NEAR(out->m_FloatValues[0], c.value, 1e-5f) << c.w0 << " " << c.w1;
        EXPECT_EQ(out->m_IntValues[0], c.integer) << c.w0 << " " << c.w1;
        EXPECT_EQ(out->m_FloatValues[1], 100.0f);  // unmasked stays
        // The rotation has to be of unit length even where the weights do not add up to one.
        EXPECT_NEAR(math::dot(out->m_QuaternionValues[0], out->m_QuaternionValues[0]), 1.0f, 1e-5f);
    }
    // Opposite hemispheres blend along the shorter arc.
    b->m_QuaternionValues[0] = -Turn(0.8f);
    // The negated quaternion is the same turn of 0.8, so the middle of 0.4 and 0.8 is still 0.6.
    // Summed as they stand, the two inputs would nearly cancel.
    const float halves[2] = {0.5f, 0.5f};
    ValueArrayBlend(nullptr, out, inputs, halves, 2, v.mask);
    // The absolute value is compared because a quaternion and its negative are the same turn.
    EXPECT_NEAR(std::fabs(out->m_QuaternionValues[0].y), std::sin(0.3f), 1e-3f);
}

TEST(KinetraValueBlend, LayerValuesFromTheirSlots)
{
    Values v;
    ValueArray* defaults = v.Make(10.0f, 70, Turn(0.0f));
    ValueArray* a = v.Make(1.0f, 3, Turn(0.4f));
    ValueArray* b = v.Make(2.0f, 5, Turn(0.8f));
    ValueArray* layer = v.Make(0.0f, 0, Turn(0.0f));
    ValueArray* output = v.Make(7.0f, 8, Turn(0.2f));
    ValueArray* interrupted = v.Make(0.0f, 0, Turn(0.0f));
    ValueArrayMask* interruptedMask = CreateValueArrayMask(v.constant, v.alloc);
    ValueArray* slots[2] = {a, b};

    // No slots: the defaults.
    EXPECT_FALSE(animation::BlendDynamicStates(defaults, v.mask, slots, nullptr, 0, layer, nullptr, nullptr, nullptr, false));
    // With a count of 0 the weights may be null, and the call returns false.
    EXPECT_EQ(layer->m_FloatValues[0], 10.0f);
    // One full slot on the first layer sits in the output already.
    const float one[1] = {1.0f};
    // True tells the caller that the result is the output array and that layer was not filled.
    EXPECT_TRUE(animation::BlendDynamicStates(defaults, v.mask, slots, one, 1, layer, interrupted, interruptedMask,
                                              output, false));
    // Still the 10 from the call before, which shows that layer was not written.
    EXPECT_EQ(layer->m_FloatValues[0], 10.0f);
    // The interrupted pair receives a copy of the output's values together with the mask they are
    // valid under, so float 1 stays clear in it.
    EXPECT_EQ(interrupted->m_FloatValues[0], 7.0f);
    EXPECT_TRUE(interruptedMask->m_FloatValues[0]);
    EXPECT_FALSE(interruptedMask->m_FloatValues[1]);
    // Elsewhere it is copied.
    EXPECT_FALSE(animation::BlendDynamicStates(defaults, v.mask, slots, one, 1, layer, nullptr, nullptr, nullptr, false));
    // Without an output to rely on, the slot's own value 1 goes into layer and the result is
    // false.
    EXPECT_EQ(layer->m_FloatValues[0], 1.0f);
    // Two slots: the output stands in for the first, and an additive layer
    // takes no defaults.
    const float weights[2] = {0.25f, 0.25f};
    // The output's 7 is used in place of a's 1, and the missing half comes from the defaults: 1.75
    // + 0.5 + 5 = 7.25.
    animation::BlendDynamicStates(defaults, v.mask, slots, weights, 2, layer, nullptr, nullptr, output, false);
    EXPECT_NEAR(layer->m_FloatValues[0], 0.25f * 7 + 0.25f * 2 + 0.5f * 10, 1e-5f);
    // The caller's slot array must not show that the output stood in for its first entry.
    EXPECT_EQ(slots[0], a);
    // No output is passed, so a's own 1 counts again. The missing half adds nothing: 0.25 + 0.5 =
    // 0.75.
    animation::BlendDynamicStates(defaults, v.mask, slots, weights, 2, layer, nullptr, nullptr, nullptr, true);
    EXPECT_NEAR(layer->m_FloatValues[0], 0.25f * 1 + 0.25f * 2, 1e-5f);
}

TEST(KinetraValueBlend, MaskOperationsAndCopiesThroughAMap)
{
    Values v;
    ValueArrayMask* a = CreateValueArrayMask(v.constant, v.alloc);
    // Each operation from here on works on what the one before left in a, so their order matters
    // to the checks.
    SetValueMask(a, true);
    EXPECT_TRUE(a->m_FloatValues[1]);
    EXPECT_TRUE(a->m_ScaleValues[0]);
    AndValueMask(a, v.mask);  // v.mask leaves float 1 clear
    EXPECT_FALSE(a->m_FloatValues[1]);
    EXPECT_TRUE(a->m_FloatValues[0]);
    // Float 1, cleared by the masking above, becomes the set one, and all that v.mask covers
    // becomes clear.
    InvertValueMask(a);
    EXPECT_TRUE(a->m_FloatValues[1]);
    EXPECT_FALSE(a->m_IntValues[0]);
    // Adds v.mask's flags and keeps float 1, which only a holds.
    OrValueMask(a, v.mask);
    EXPECT_TRUE(a->m_IntValues[0]);
    EXPECT_TRUE(a->m_FloatValues[1]);
    // Replaces the flags instead of merging them: float 1 has to go, where the call above kept it.
    CopyValueMask(a, v.mask);
    EXPECT_FALSE(a->m_FloatValues[1]);
    EXPECT_TRUE(a->m_PositionValues[0]);

    // The map is indexed by the target's entries: float 0 (entry 0) takes
    // float 1 (entry 1); −1, an entry outside and a kind mismatch copy
    // nothing.
    ValueArray* from = v.Make(1.0f, 5, Turn(0.0f));
    ValueArray* to = v.Make(-1.0f, -5, Turn(0.0f));
    // By target entry: 1 is a float from a float; −1 and 40 name no source entry; the 0 at entry 3
    // would put a float into an integer.
    const int32_t map[7] = {1, -1, 40, 0, -1, -1, -1};
    ValueArrayCopy(v.constant, from, v.constant, to, map);
    // The source's float 1 is 1 + 100.
    EXPECT_EQ(to->m_FloatValues[0], 101.0f);
    // Unchanged from Make: −1 + 100. The two integers below also keep their first values.
    EXPECT_EQ(to->m_FloatValues[1], 99.0f);
    EXPECT_EQ(to->m_IntValues[0], -5);
    EXPECT_EQ(to->m_IntValues[1], -4);
}

TEST(KinetraValueBlend, LayerCompositionByWeightAndMode)
{
    struct Case
    {
        bool additive;
        float weight;
        float value;  // the float, and x of the position
        int32_t integer;
    };
    // Defaults 1 (integer 70), layer 5 (integer 3), out −7 before: unwritten
    // values start from the defaults, never from out.
    const Case cases[] = {
        {false, 0.25f, 2.0f, 70}, {false, 0.5f, 3.0f, 70},  {false, 0.75f, 4.0f, 3},
        {false, 1.5f, 5.0f, 3},   {true, 0.5f, 3.5f, 70},   {true, 1.5f, 8.5f, 3},
        {true, 0.0f, 1.0f, 70},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, since the call changes both out and the unwritten flags.
        Values v;
        ValueArray* defaults = v.Make(1.0f, 70, Turn(0.0f));
        ValueArray* layer = v.Make(5.0f, 3, Turn(1.0f));
        ValueArray* out = v.Make(-7.0f, -7, Turn(0.3f));
        ValueArrayMask* unwritten = CreateValueArrayMask(v.constant, v.alloc);
        // Float 1 is flagged too, though v.mask leaves it out, to show that the call clears flags
        // only where it writes.
        unwritten->m_FloatValues[0] = unwritten->m_FloatValues[1] = true;
        unwritten->m_IntValues[0] = unwritten->m_IntValues[1] = true;
        unwritten->m_PositionValues[0] = unwritten->m_QuaternionValues[0] = unwritten->m_ScaleValues[0] = true;
        // Override gives 1 + w · (5 − 1) with w held to 1, so 1.5 still gives 5. Additive gives 1
        // + w · 5 without that limit, so 1.5 gives 8.5. Integers are not mixed: the layer's is
        // taken only above one half, and at exactly 0.5 the 70 stays.
        ValueArrayAdd(defaults, layer, v.mask, c.weight, c.additive, out, unwritten);
        EXPECT_NEAR(out->m_FloatValues[0], c.value, 1e-5f) << c.additive << " " << c.weight;
        EXPECT_NEAR(out->m_PositionValues[0].x, c.value, 1e-5f) << c.additive << " " << c.weight;
        // Make sets y to twice x in both inputs, and both modes keep that ratio.
        EXPECT_NEAR(out->m_PositionValues[0].y, 2 * c.value, 1e-5f) << c.additive << " " << c.weight;
        EXPECT_EQ(out->m_IntValues[0], c.integer) << c.additive << " " << c.weight;
        // The unmasked float is neither read nor marked written.
        EXPECT_EQ(out->m_FloatValues[1], -7.0f + 100.0f);
        EXPECT_TRUE(unwritten->m_FloatValues[1]);
        // Cleared in every case, even at weight 0: the value then holds the default and counts as
        // written.
        EXPECT_FALSE(unwritten->m_FloatValues[0]);
        EXPECT_FALSE(unwritten->m_IntValues[0]);
        EXPECT_FALSE(unwritten->m_QuaternionValues[0]);
    }
}

TEST(KinetraValueBlend, LayerCompositionRotationsScalesAndASecondLayer)
{
    Values v;
    ValueArray* defaults = v.Make(1.0f, 70, Turn(0.2f));
    ValueArray* layer = v.Make(5.0f, 3, Turn(1.0f));
    ValueArray* out = v.Make(0.0f, 0, Turn(0.0f));
    ValueArrayMask* unwritten = CreateValueArrayMask(v.constant, v.alloc);
    // Puts the flags back so that the next call starts from the defaults again; otherwise it would
    // build on the last result in out. Float 1 is left out because v.mask never lets it be
    // written.
    auto markAllUnwritten = [&] {
        unwritten->m_FloatValues[0] = unwritten->m_IntValues[0] = unwritten->m_IntValues[1] = true;
        unwritten->m_PositionValues[0] = unwritten->m_QuaternionValues[0] = unwritten->m_ScaleValues[0] = true;
    };

    // Override at one half: halfway between the default and the layer.
    markAllUnwritten();
    // The scale goes to (1 + 5) / 2 = 3 and the turn to (0.2 + 1.0) / 2 = 0.6, whose half angle is
    // 0.3.
    ValueArrayAdd(defaults, layer, v.mask, 0.5f, false, out, unwritten);
    EXPECT_NEAR(out->m_ScaleValues[0].x, 3.0f, 1e-5f);
    EXPECT_NEAR(out->m_QuaternionValues[0].y, std::sin(0.3f), 1e-3f);
    EXPECT_NEAR(math::dot(out->m_QuaternionValues[0], out->m_QuaternionValues[0]), 1.0f, 1e-5f);

    // Additive at one half: the default turned by half the layer's turn,
    // the half taken by scaling the turn's vector part.
    markAllUnwritten();
    ValueArrayAdd(defaults, layer, v.mask, 0.5f, true, out, unwritten);
    EXPECT_NEAR(out->m_ScaleValues[0].x, 1.0f + 2.5f, 1e-5f);
    // The layer's turn of 1.0 has the half angle 0.5. Halving only its vector part gives about
    // 0.267, not 0.25. Both turns are about y, so the default's 0.1 is simply added.
    const float halfTurn = std::atan2(0.5f * std::sin(0.5f), std::cos(0.5f));
    EXPECT_NEAR(out->m_QuaternionValues[0].y, std::sin(0.1f + halfTurn), 1e-5f);

    // A second layer starts from what the first wrote, not from the defaults.
    markAllUnwritten();
    // Full weight puts 5 into out and clears the flags. They are not set again below, which is
    // what makes the next calls build on out.
    ValueArrayAdd(defaults, layer, v.mask, 1.0f, false, out, unwritten);
    EXPECT_EQ(out->m_FloatValues[0], 5.0f);
    ValueArray* second = v.Make(9.0f, 11, Turn(0.0f));
    ValueArrayAdd(defaults, second, v.mask, 0.5f, false, out, unwritten);
    // 5 + 0.5 · (9 − 5) = 7; starting from the default 1 would have given 5.
    EXPECT_NEAR(out->m_FloatValues[0], 7.0f, 1e-5f);
    EXPECT_EQ(out->m_IntValues[0], 3);  // one half does not switch
    // Run again, the step is not applied twice over the defaults.
    ValueArrayAdd(defaults, second, v.mask, 0.5f, false, out, unwritten);
    // Starts from the 7 now in out: 7 + 0.5 · (9 − 7) = 8.
    EXPECT_NEAR(out->m_FloatValues[0], 8.0f, 1e-5f);
}

namespace
{
// Two positions, a rotation, a scale, two floats, two integers and a
// boolean, with a clip output of sixteen samples.
struct ClipValues
{
    memory::ChainedAllocator alloc;
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
    float samples[16] = {};
    // Each entry is the first sample of its value, or −1 for a value the clip does not animate.
    // Positions and scales read three samples, rotations four, floats and integers one, so samples
    // 0 to 12 are each used once.
    int16_t positions[2] = {0, -1};
    int16_t quaternions[1] = {3};
    int16_t scales[1] = {7};
    int16_t floats[2] = {-1, 10};
    int16_t ints[2] = {11, 12};
    // Entries of eight bytes: the word, then padding.
    int32_t remap[6] = {40, -1, 50, -1, 60, -1};
    animation::ClipBindings bindings;
    animation::ClipOutput output;

    ClipValues()
    {
        const uint32_t types[] = {kPositionType, kPositionType, kQuaternionType, kScaleType, kFloatType,
                                  kFloatType,    kInt32Type,    kInt32Type,      kBoolType};
        constant = CreateValueArrayConstant(kFloatType, 9, alloc);
        // Counts per kind, as in Values: the second position is entry 1 and index 1, the second
        // float entry 5 and index 1.
        uint32_t slots[16] = {};
        for (uint32_t i = 0; i < 9; ++i)
        {
            constant->m_ValueArray.Get()[i].m_Type = types[i];
            constant->m_ValueArray.Get()[i].m_Index = slots[types[i]]++;
        }
        defaults = CreateValueArray(constant, alloc);
        values = CreateValueArray(constant, alloc);
        mask = CreateValueArrayMask(constant, alloc);
        // Position 1 and float 0 are unbound and integer 1 is given bad samples later, so their
        // defaults are values that no sample yields.
        defaults->m_PositionValues[1] = float4(-1, -2, -3, 0);
        defaults->m_FloatValues[0] = -4.0f;
        defaults->m_IntValues[1] = -5;
        values->m_BoolValues[0] = true;
        for (uint32_t i = 0; i < 16; ++i)
            samples[i] = float(i) + 0.5f;
        samples[11] = 2.0f;  // the third remap entry
        samples[12] = 1.0f;
        // The bindings and the output point at this object's own arrays, so a test can change a
        // sample or the table and call Read again.
        bindings.m_PositionIndex = positions;
        bindings.m_QuaternionIndex = quaternions;
        bindings.m_ScaleIndex = scales;
        bindings.m_FloatIndex = floats;
        bindings.m_IntIndex = ints;
        bindings.m_IntegerRemap = remap;
        // Counts entries, not words: the six words make three entries.
        bindings.m_IntegerRemapCount = 3;
        output.m_CurveValues = samples;
    }
    void Read()
    {
        // Every flag set first: the read has to clear the unanimated ones.
        for (BlobArray<bool>* flags : {&mask->m_PositionValues, &mask->m_QuaternionValues, &mask->m_ScaleValues,
                                       &mask->m_FloatValues, &mask->m_IntValues})
            for (uint32_t i = 0; i < flags->count; ++i)
                (*flags)[i] = true;
        // Reads from a default-made clip constant; the values come from the samples, the bindings
        // and the defaults.
        animation::ValuesFromClip(*defaults, animation::ClipMuscleConstant(), output, bindings, 8, *values, *mask);
    }
};

// Compares exactly, since the values are copied and not computed. The label tells which value
// failed.
void ExpectFloat4(const float4& actual, const float4& expected, const char* what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
    EXPECT_EQ(actual.w, expected.w) << what;
}
}

TEST(KinetraValueBlend, ValuesFromAClipThroughItsBindings)
{
    ClipValues c;
    c.Read();
    // Sample i holds i + 0.5, so the position is samples 0 to 2, with w filled in as 0. The scale
    // below gets w = 1 in the same way.
    ExpectFloat4(c.values->m_PositionValues[0], float4(0.5f, 1.5f, 2.5f, 0.0f), "position");
    EXPECT_TRUE(c.mask->m_PositionValues[0]);
    ExpectFloat4(c.values->m_PositionValues[1], float4(-1, -2, -3, 0), "unbound position");
    EXPECT_FALSE(c.mask->m_PositionValues[1]);
    ExpectFloat4(c.values->m_QuaternionValues[0], float4(3.5f, 4.5f, 5.5f, 6.5f), "rotation");
    ExpectFloat4(c.values->m_ScaleValues[0], float4(7.5f, 8.5f, 9.5f, 1.0f), "scale");
    EXPECT_EQ(c.values->m_FloatValues[0], -4.0f);
    EXPECT_FALSE(c.mask->m_FloatValues[0]);
    EXPECT_EQ(c.values->m_FloatValues[1], 10.5f);
    EXPECT_TRUE(c.mask->m_FloatValues[1]);
    // Sample 11 is 2.0, an index into the table: entry 2 starts at word 4, which holds 60.
    EXPECT_EQ(c.values->m_IntValues[0], 60);
    // Sample 12 is 1.0, and entry 1 holds 50.
    EXPECT_EQ(c.values->m_IntValues[1], 50);
    EXPECT_TRUE(c.mask->m_IntValues[0]);
    EXPECT_TRUE(c.values->m_BoolValues[0]);  // booleans are left alone

    // An integer whose sample names no entry keeps its default and is not
    // animated; so is every integer without a remap table.
    const float broken[] = {-1.0f, std::nanf(""), INFINITY, 3.0f, 3.5f, 4294967040.0f};
    for (float sample : broken)
    {
        c.samples[12] = sample;
        c.Read();
        EXPECT_EQ(c.values->m_IntValues[1], -5) << sample;
        EXPECT_FALSE(c.mask->m_IntValues[1]) << sample;
        // Only sample 12 is bad, so the first integer must not lose its flag along with the
        // second.
        EXPECT_TRUE(c.mask->m_IntValues[0]) << sample;
    }
    c.bindings.m_IntegerRemap = nullptr;
    c.Read();
    EXPECT_FALSE(c.mask->m_IntValues[0]);
    // Its default, which the constructor never sets to another value; the 60 of the earlier reads
    // must not linger.
    EXPECT_EQ(c.values->m_IntValues[0], 0);
}

TEST(KinetraValueBlend, ClipDeltasOfTheMaskedValues)
{
    ClipValues c;
    animation::ValueDelta deltas[11];
    // Delta i runs from i to i + 100, so each result shows which curve it was read from.
    for (uint32_t i = 0; i < 11; ++i)
    {
        deltas[i].m_Start = float(i);
        deltas[i].m_Stop = float(i) + 100.0f;
    }
    animation::ClipMuscleConstant clip;
    clip.m_ValueArrayDelta = deltas;
    clip.m_ValueArrayDeltaCount = 11;
    ValueArray* start = CreateValueArray(c.constant, c.alloc);
    ValueArray* stop = CreateValueArray(c.constant, c.alloc);
    c.mask->m_PositionValues[0] = c.mask->m_QuaternionValues[0] = c.mask->m_ScaleValues[0] = true;
    c.mask->m_FloatValues[1] = true;  // curve 10, the last delta
    // A marker that the call must leave in place, although this position is masked below.
    stop->m_PositionValues[1] = float4(9, 9, 9, 9);
    c.mask->m_PositionValues[1] = true;  // unbound: left as it is
    animation::DeltasFromClip(clip, c.bindings, *c.mask, *start, *stop);
    ExpectFloat4(start->m_PositionValues[0], float4(0, 1, 2, 0), "start position");
    ExpectFloat4(stop->m_PositionValues[0], float4(100, 101, 102, 0), "stop position");
    ExpectFloat4(start->m_QuaternionValues[0], float4(3, 4, 5, 6), "start rotation");
    // w is 0 here, unlike the 1 that the same scale gets when its values are read.
    ExpectFloat4(stop->m_ScaleValues[0], float4(107, 108, 109, 0), "stop scale");
    EXPECT_EQ(start->m_FloatValues[1], 10.0f);
    EXPECT_EQ(stop->m_FloatValues[1], 110.0f);
    ExpectFloat4(stop->m_PositionValues[1], float4(9, 9, 9, 9), "unbound");

    // A clip with fewer deltas than its bindings name leaves those values.
    clip.m_ValueArrayDeltaCount = 9;
    // With nine deltas the scale has curves 7 and 8 but not 9. A value is taken whole or not at
    // all, so every component of this marker has to survive. The rotation's curves 3 to 6 still
    // fit.
    start->m_ScaleValues[0] = float4(-1, -1, -1, -1);
    start->m_FloatValues[1] = -1.0f;
    animation::DeltasFromClip(clip, c.bindings, *c.mask, *start, *stop);
    ExpectFloat4(start->m_ScaleValues[0], float4(-1, -1, -1, -1), "beyond the deltas");
    EXPECT_EQ(start->m_FloatValues[1], -1.0f);
    ExpectFloat4(start->m_QuaternionValues[0], float4(3, 4, 5, 6), "still within");
}
}
