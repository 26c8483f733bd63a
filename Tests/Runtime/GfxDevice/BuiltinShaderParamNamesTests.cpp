// The built-in shader parameter lookups: families, synonyms, exact and
// case-sensitive matching, and the canonical names read back.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace
{
class BuiltinNames : public testing::Test
{
protected:
    // Runs once, before the first test of the suite, so the lookup tables are set up before any
    // name is asked for.
    static void SetUpTestSuite() { InitializeBuiltinShaderParamNames(); }
};
} // namespace

TEST_F(BuiltinNames, EachFamilyFindsItsNamesAndSynonyms)
{
    typedef bool (*Lookup)(const char*, int*);
    struct Case
    {
        Lookup lookup;
        const char* name;
        bool found;
        int index;
    };
    // The shadow matrices show a synonym: the name without a digit and the one ending in 0 both
    // give 5, and the one ending in 3 gives 5 + 3 = 8. The misses cover a name that lacks its
    // final digit, names in the wrong letter case, and names of another family: glstate_matrix_mvp
    // is unknown to the built-in matrices yet is index 0 of the instance matrices.
    const Case cases[] = {
        {IsVectorBuiltinParam, "vexel_LightColor0", true, 0},
        {IsVectorBuiltinParam, "glstate_light2_position", true, 10},
        {IsVectorBuiltinParam, "glstate_light3_spotDirection", true, 19},
        {IsVectorBuiltinParam, "glstate_light1_attenuation", true, 25},
        {IsVectorBuiltinParam, "_glesFogParams", true, 117},
        {IsVectorBuiltinParam, "vexel_RandomRotation16_TexelSize", true, 100},
        {IsVectorBuiltinParam, "_time", false, -1},
        {IsVectorBuiltinParam, "vexel_Scale", false, -1},
        {IsVectorBuiltinParam, "vexel_LightColor", false, -1},
        {IsMatrixBuiltinParam, "vexel_World2Shadow", true, 5},
        {IsMatrixBuiltinParam, "vexel_World2Shadow0", true, 5},
        {IsMatrixBuiltinParam, "vexel_World2Shadow3", true, 8},
        {IsMatrixBuiltinParam, "_LightMatrix0", true, 14},
        {IsMatrixBuiltinParam, "glstate_matrix_mvp", false, -1},
        {IsShaderInstanceMatrixParam, "glstate_matrix_mvp", true, 0},
        {IsShaderInstanceMatrixParam, "_glesNormalMatrix", true, 14},
        {IsShaderInstanceMatrixParam, "glstate_matrix_texture7", true, 13},
        {IsShaderInstanceVectorParam, "vexel_Scale", true, 0},
        {IsTexEnvBuiltinParam, "greyscaleRamp", true, 6},
        {IsTexEnvBuiltinParam, "White", false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting at -1 lets a miss pass whether the lookup writes -1 or leaves the index alone.
        int index = -1;
        EXPECT_EQ(c.lookup(c.name, &index), c.found);
        EXPECT_EQ(index, c.index);
        // The index pointer is optional: with null the lookup must give the same answer and write
        // nothing.
        EXPECT_EQ(c.lookup(c.name, nullptr), c.found);
    }
}

TEST_F(BuiltinNames, NamesReadBackByIndex)
{
    // These spot checks tie enumerators to literal names. The loops below compare the tables only
    // with themselves and would not notice two names swapped.
    EXPECT_STREQ(GetBuiltinVectorParamName(kShaderVecProjectionParams), "_ProjectionParams");
    EXPECT_STREQ(GetBuiltinVectorParamName(kShaderVecFFMatShininess), "_glesFrontMaterial.shininess");
    EXPECT_STREQ(GetBuiltinMatrixParamName(kShaderMatViewProj), "vexel_MatrixVP");
    EXPECT_STREQ(GetShaderInstanceMatrixParamName(kShaderInstanceMatInvTransMV), "glstate_matrix_invtrans_modelview0");
    EXPECT_STREQ(GetBuiltinTexEnvParamName(kShaderTexEnvDitherMaskLOD), "_DitherMaskLOD");
    // Every canonical name finds itself.
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        // A fresh -1 in each pass exposes a lookup that returns true without writing the index. A
        // name listed twice would fail too, since both entries cannot read back as their own
        // index.
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(GetBuiltinVectorParamName(i), &index));
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kShaderMatCount; ++i)
    {
        int index = -1;
        EXPECT_TRUE(IsMatrixBuiltinParam(GetBuiltinMatrixParamName(i), &index));
        EXPECT_EQ(index, i);
    }
}
