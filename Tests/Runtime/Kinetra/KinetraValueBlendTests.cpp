// Value arrays mixed under masks: masked copies, weighted blends with the
// defaults filling missing weight and integers from the heaviest input,
// differences and loop corrections; and a layer's values from its slots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
    memory::ChainedAllocator alloc;
    ValueArrayConstant* constant = nullptr;
    ValueArrayMask* mask = nullptr;
    std::vector<ValueArray*> arrays;

    Values()
    {
        const uint32_t types[] = {kFloatType, kFloatType, kInt32Type, kInt32Type, kPositionType, kQuaternionType,
                                  kScaleType};
        constant = CreateValueArrayConstant(kFloatType, 7, alloc);
        uint32_t slots[16] = {};
        for (uint32_t i = 0; i < 7; ++i)
        {
            constant->m_ValueArray.Get()[i].m_Type = types[i];
            constant->m_ValueArray.Get()[i].m_Index = slots[types[i]]++;
        }
        mask = CreateValueArrayMask(constant, alloc);
        mask->m_FloatValues[0] = mask->m_IntValues[0] = mask->m_IntValues[1] = true;
        mask->m_PositionValues[0] = mask->m_QuaternionValues[0] = mask->m_ScaleValues[0] = true;
    }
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

float4 Turn(float radians) { return float4(0.0f, std::sin(radians / 2), 0.0f, std::cos(radians / 2)); }
}

TEST(KinetraValueBlend, MaskedCopySubAndLoop)
{
    Values v;
    ValueArray* a = v.Make(1.0f, 3, Turn(0.4f));
    ValueArray* b = v.Make(5.0f, 9, Turn(1.0f));
    ValueArrayCopy(a, b, v.mask);
    EXPECT_EQ(b->m_FloatValues[0], 1.0f);
    EXPECT_EQ(b->m_FloatValues[1], 105.0f);  // not masked
    EXPECT_EQ(b->m_IntValues[1], 4);

    ValueArray* c = v.Make(4.0f, 0, Turn(1.0f));
    ValueArraySub(*a, *c, v.mask);
    EXPECT_EQ(c->m_FloatValues[0], 3.0f);
    EXPECT_EQ(c->m_FloatValues[1], 104.0f);
    EXPECT_NEAR(c->m_QuaternionValues[0].y, std::sin(0.3f), 1e-5f);
    EXPECT_EQ(c->m_IntValues[0], 0);

    ValueArray* start = v.Make(1.0f, 0, Turn(0.0f));
    ValueArray* stop = v.Make(3.0f, 0, Turn(0.6f));
    ValueArray* out = v.Make(10.0f, 0, Turn(0.0f));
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
    const Case cases[] = {
        {0.3f, 0.3f, true, 0.3f * 1 + 0.3f * 2 + 0.4f * 10, 3},
        {0.2f, 0.5f, true, 0.2f * 1 + 0.5f * 2 + 0.3f * 10, 5},
        {0.6f, 0.6f, true, 0.6f * 1 + 0.6f * 2, 3},
        {0.3f, 0.3f, false, 0.3f * 1 + 0.3f * 2, 3},
    };
    for (const Case& c : cases)
    {
        const float weights[2] = {c.w0, c.w1};
        ValueArrayBlend(c.withDefaults ? defaults : nullptr, out, inputs, weights, 2, v.mask);
        EXPECT_NEAR(out->m_FloatValues[0], c.value, 1e-5f) << c.w0 << " " << c.w1;
        EXPECT_EQ(out->m_IntValues[0], c.integer) << c.w0 << " " << c.w1;
        EXPECT_EQ(out->m_FloatValues[1], 100.0f);  // unmasked stays
        EXPECT_NEAR(math::dot(out->m_QuaternionValues[0], out->m_QuaternionValues[0]), 1.0f, 1e-5f);
    }
    // Opposite hemispheres blend along the shorter arc.
    b->m_QuaternionValues[0] = -Turn(0.8f);
    const float halves[2] = {0.5f, 0.5f};
    ValueArrayBlend(nullptr, out, inputs, halves, 2, v.mask);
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
    EXPECT_EQ(layer->m_FloatValues[0], 10.0f);
    // One full slot on the first layer sits in the output already.
    const float one[1] = {1.0f};
    EXPECT_TRUE(animation::BlendDynamicStates(defaults, v.mask, slots, one, 1, layer, interrupted, interruptedMask,
                                              output, false));
    EXPECT_EQ(layer->m_FloatValues[0], 10.0f);
    EXPECT_EQ(interrupted->m_FloatValues[0], 7.0f);
    EXPECT_TRUE(interruptedMask->m_FloatValues[0]);
    EXPECT_FALSE(interruptedMask->m_FloatValues[1]);
    // Elsewhere it is copied.
    EXPECT_FALSE(animation::BlendDynamicStates(defaults, v.mask, slots, one, 1, layer, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(layer->m_FloatValues[0], 1.0f);
    // Two slots: the output stands in for the first, and an additive layer
    // takes no defaults.
    const float weights[2] = {0.25f, 0.25f};
    animation::BlendDynamicStates(defaults, v.mask, slots, weights, 2, layer, nullptr, nullptr, output, false);
    EXPECT_NEAR(layer->m_FloatValues[0], 0.25f * 7 + 0.25f * 2 + 0.5f * 10, 1e-5f);
    EXPECT_EQ(slots[0], a);
    animation::BlendDynamicStates(defaults, v.mask, slots, weights, 2, layer, nullptr, nullptr, nullptr, true);
    EXPECT_NEAR(layer->m_FloatValues[0], 0.25f * 1 + 0.25f * 2, 1e-5f);
}
}
