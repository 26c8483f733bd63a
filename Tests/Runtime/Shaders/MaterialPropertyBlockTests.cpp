// Material property blocks: append-only records, partial replacement with
// its shape check, colour conversion, adopted storage; and the two colour
// conversions themselves.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Runtime/Shaders/ColorSpaceFixture.h"
#include "Tests/Support/LogCapture.h"

using Facetry::FastPropertyName;

namespace
{
// Checks the gamma and linear colour conversions against worked values, then drives a
// MaterialPropertyBlock through its add, replace and find calls. A block keeps a list of records
// and one flat float buffer that the records point into by offset, so the tests look at both sizes
// as well as at the values read back. Colours are converted when they are stored, which is why the
// active colour space is switched between calls. The last tests build a block over arrays of the
// caller and try component numbers that are out of range.
FastPropertyName Name(const char* text) { return FastPropertyName(text); }

struct ConversionCase
{
    float gamma;
    float linear;
};

class ColorSpaceConversion : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(ColorSpaceConversion, GammaToLinear)
{
    EXPECT_NEAR(GammaToLinearSpace(GetParam().gamma), GetParam().linear, 1e-5f) << GetParam().gamma;
}

// The cases lie on both sides of the straight segment's end: 0.04045 is still divided by 12.92,
// while 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 = 0.2140411. Above 1 the offset and scale are
// dropped, so 2 gives 2^2.4, and a negative value stays on the straight segment.
INSTANTIATE_TEST_SUITE_P(Values, ColorSpaceConversion,
                         testing::Values(ConversionCase{0, 0}, ConversionCase{0.04045f, 0.04045f / 12.92f},
                                         ConversionCase{0.5f, 0.2140411f}, ConversionCase{1, 1},
                                         ConversionCase{2, std::pow(2.0f, 2.4f)},
                                         ConversionCase{-0.5f, -0.5f / 12.92f}));

TEST(ColorSpaceConversionBack, LinearToGammaUsesItsOwnExponent)
{
    // Negative input is clamped to 0 here, unlike the other direction, which keeps the sign.
    EXPECT_EQ(LinearToGammaSpace(-1), 0);
    EXPECT_EQ(LinearToGammaSpace(0.002f), 12.92f * 0.002f);
    EXPECT_NEAR(LinearToGammaSpace(0.2140411f), 0.5f, 1e-4f);
    // The comparison is exact, so the expected value repeats the float subtraction instead of
    // assuming it gives 1.
    EXPECT_EQ(LinearToGammaSpace(1), 1.055f - 0.055f);
    // Above 1 only the power is left. The exponent 0.41666 is a shortened 1 / 2.4, so a round trip
    // is close but not exact.
    EXPECT_EQ(LinearToGammaSpace(4), std::pow(4.0f, 0.41666f));
}

class MaterialPropertyBlockTest : public ColorSpaceTest
{
protected:
    MaterialPropertyBlock block;
};

TEST_F(MaterialPropertyBlockTest, RecordsAppendInOrderAndNamesMayRepeat)
{
    block.AddPropertyFloat(Name("_F"), 2);
    block.AddPropertyVector(Name("_V"), Vector4f(1, 2, 3, 4));
    block.AddPropertyFloat(Name("_F"), 5);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Row 0, column 3 lands at index 0 + 3 * 4 = 12 of the column-major floats, where it is looked
    // up below.
    matrix.Get(0, 3) = 7;
    block.AddPropertyMatrix(Name("_M"), matrix);
    block.AddPropertyTexture(Name("_T"), kTexDimCUBE, 42u);

    ASSERT_EQ(block.GetPropertiesBegin().size(), 5u);
    EXPECT_EQ(block.GetBufferBegin().size(), 1u + 4 + 1 + 16 + 1);
    // The first record of a repeated name wins: 2 is found, not the 5 added later.
    EXPECT_EQ(*block.FindFloat(Name("_F")), 2);
    // The third record starts after the scalar and the vector: 1 + 4 = 5.
    EXPECT_EQ(block.GetPropertiesBegin()[2].offset, 5);
    EXPECT_EQ(block.FindVector(Name("_V"))[2], 3);
    EXPECT_EQ(block.Find(Name("_M"), 4, 4, 1)[12], 7);
    const MaterialPropertyBlock::Property& texture = block.GetPropertiesBegin()[4];
    EXPECT_EQ(texture.texDim, kTexDimCUBE);
    EXPECT_EQ(GetTextureIDFromPropertySlot(block.FindFloat(Name("_T"))), 42u);
    // A lookup matches the shape as well as the name; _F exists only as a single float, so asking
    // for a vector finds nothing.
    EXPECT_EQ(block.FindVector(Name("_F")), nullptr);
    EXPECT_EQ(block.FindFloat(Name("_Absent")), nullptr);
}

TEST_F(MaterialPropertyBlockTest, PartialReplaceAddsUpdatesOrRefuses)
{
    // The name is new, so a four-float record is added, with 7 in component 2 and zeros in the
    // rest.
    block.ReplacePartialFloatProperty(Name("_V"), 7, 4, 2);
    const float* vector = block.FindVector(Name("_V"));
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector[0], 0);
    EXPECT_EQ(vector[2], 7);
    block.ReplacePartialFloatProperty(Name("_V"), 9, 4, 0);
    EXPECT_EQ(block.FindVector(Name("_V"))[0], 9);
    EXPECT_EQ(block.GetPropertiesBegin().size(), 1u);

    Matrix4x4f matrix;
    matrix.SetIdentity();
    block.AddPropertyMatrix(Name("_M"), matrix);
    ScopedLogCapture log;
    // One float does not fit the stored 4x4 shape, so the call logs once and changes neither the
    // matrix nor the number of records.
    block.ReplacePropertyFloat(Name("_M"), 3);
    EXPECT_EQ(log.Count("The material property is different from already stored property."), 1);
    EXPECT_EQ(block.Find(Name("_M"), 4, 4, 1)[0], 1);
    EXPECT_EQ(block.GetPropertiesBegin().size(), 2u);
}

TEST_F(MaterialPropertyBlockTest, ColoursConvertOnlyInLinearSpaceAndNeverAlpha)
{
    // Stored while gamma space is active, so it must still read 0.5 after the switch to linear.
    block.AddPropertyColor(Name("_Gamma"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    SetLinear(true);
    block.AddPropertyColor(Name("_Linear"), ColorRGBAf(0.5f, 1, 0, 0.5f));
    const float* linear = block.FindVector(Name("_Linear"));
    EXPECT_NEAR(linear[0], 0.2140411f, 1e-5f);
    EXPECT_EQ(linear[3], 0.5f);
    EXPECT_EQ(block.FindVector(Name("_Gamma"))[0], 0.5f);

    ColorRGBAf back;
    ASSERT_TRUE(block.GetColor(Name("_Linear"), back));
    EXPECT_NEAR(back.r, 0.5f, 1e-4f);
    EXPECT_EQ(back.a, 0.5f);

    // Component 3 is alpha and is stored as given; component 1 below is green and goes through the
    // conversion.
    block.ReplacePartialFloatColorProperty(Name("_Linear"), 0.5f, 4, 3);
    EXPECT_EQ(block.FindVector(Name("_Linear"))[3], 0.5f);
    block.ReplacePartialFloatColorProperty(Name("_Linear"), 0.5f, 4, 1);
    EXPECT_NEAR(block.FindVector(Name("_Linear"))[1], 0.2140411f, 1e-5f);

    // GetColor needs a four-float record, so a scalar of the right name gives false.
    block.AddPropertyFloat(Name("_OnlyFloat"), 1);
    EXPECT_FALSE(block.GetColor(Name("_OnlyFloat"), back));
}

TEST(MaterialPropertyBlockStorage, AdoptedArraysAreNeverFreedAndCopiedOnGrowth)
{
    MaterialPropertyBlock::Property properties[1];
    float floats[1] = {3};
    // Both arrays are on the stack and have room for one entry, so a block that tried to free them
    // would corrupt memory.
    properties[0] = MaterialPropertyBlock::Property{FastPropertyName("_Adopted").index, 1, 1, 0, 1, 0};
    {
        MaterialPropertyBlock block(properties, 1, floats, 1);
        EXPECT_EQ(*block.FindFloat(FastPropertyName("_Adopted")), 3);
        // The second record does not fit the adopted arrays; the block must move to storage of its
        // own and still find the first value there.
        block.AddPropertyFloat(FastPropertyName("_Grown"), 4);
        EXPECT_EQ(*block.FindFloat(FastPropertyName("_Adopted")), 3);
        EXPECT_EQ(*block.FindFloat(FastPropertyName("_Grown")), 4);
    }
    // The caller's storage is intact after the block is gone.
    EXPECT_EQ(floats[0], 3);
    EXPECT_EQ(properties[0].offset, 0);
}

TEST(MaterialPropertyBlockStorage, BadComponentsChangeNothing)
{
    MaterialPropertyBlock block;
    // A component must be below the width, a width of 5 is refused even for component 0, and -1 is
    // refused too. The refusal comes before a record is added, so the block stays empty.
    block.ReplacePartialFloatProperty(FastPropertyName("_X"), 1, 4, 4);
    block.ReplacePartialFloatProperty(FastPropertyName("_X"), 1, 5, 0);
    block.ReplacePartialFloatProperty(FastPropertyName("_X"), 1, 2, -1);
    EXPECT_TRUE(block.GetPropertiesBegin().empty());
}
}  // namespace
