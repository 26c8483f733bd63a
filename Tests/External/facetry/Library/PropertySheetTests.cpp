// Property sheets, texture environments and the shared lookups: defaults,
// value slices, texture companions, placement, copies, built-in storage,
// lookup locations and the combiner descriptor decoding.
#include <gtest/gtest.h>

#include <memory>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/ShaderValues.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Shaders/GraphicsCaps.h"

using Facetry::FastPropertyName;
using Facetry::PropertySheet;
using Facetry::TexEnv;
namespace shaderprops = Facetry::shaderprops;

namespace
{
// Ends a sheet through its own Release instead of delete. Held in SheetPtr, it also runs when a
// failed ASSERT leaves a test early.
struct SheetRelease
{
    void operator()(PropertySheet* sheet) const { sheet->Release(); }
};
typedef std::unique_ptr<PropertySheet, SheetRelease> SheetPtr;

SheetPtr NewSheet()
{
    return SheetPtr(new PropertySheet());
}

// Tests call this again with the same text instead of keeping the result, so they rely on equal
// text giving equal names.
FastPropertyName Name(const char* text)
{
    return FastPropertyName(text);
}

// Compares with the few-ulp tolerance of EXPECT_FLOAT_EQ. A mismatch is reported at the line in
// here, not at the caller's, so look at the name of the running test to place it.
void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

// The suite set-up runs once before the first test, not before each one. The global sheet
// therefore keeps whatever earlier tests stored in it, which is why tests that write there use
// names of their own, such as _LookupFloat or _StageTex.
class FacetryLibrary : public testing::Test
{
protected:
    static void SetUpTestSuite() { Facetry::InitFacetry(); }
};
} // namespace

TEST_F(FacetryLibrary, AbsentNamesGiveZeroDefaults)
{
    SheetPtr sheet = NewSheet();
    ExpectVector(sheet->GetVector(Name("_NeverSet")), 0, 0, 0, 0);
    EXPECT_EQ(sheet->GetFloat(Name("_NeverSet")), 0.0f);
    EXPECT_EQ(sheet->GetComputeBuffer(Name("_NeverSet")), 0u);
    EXPECT_EQ(sheet->GetTexEnv(Name("_NeverSet")), nullptr);
    // Starts at a value no lookup would produce, to show that a failed lookup leaves the count
    // untouched. Callers have to test the returned pointer, not the count.
    int count = 77;
    EXPECT_EQ(sheet->GetValueProp(Name("_NeverSet"), &count), nullptr);
    EXPECT_EQ(count, 77);
    EXPECT_FALSE(sheet->HasProperty(Name("_NeverSet")));
}

TEST_F(FacetryLibrary, UnboundTexturePropertyGetsBothCompanions)
{
    SheetPtr sheet = NewSheet();
    // The arguments after the name are texture ID, width, height, the two texel sizes and the two
    // UV scales. ID 0 means nothing is bound, yet the property and both companions must still come
    // into being.
    sheet->SetRectTextureID(Name("_SheetTex"), 0, 0, 0, 0, 0, 1, 1);
    EXPECT_TRUE(sheet->HasProperty(Name("_SheetTex")));
    EXPECT_TRUE(sheet->HasProperty(Name("_SheetTex_ST")));
    EXPECT_TRUE(sheet->HasProperty(Name("_SheetTex_TexelSize")));
    ExpectVector(sheet->GetVector(Name("_SheetTex_ST")), 1, 1, 0, 0);
    // With nothing bound the texel size reads as all ones, not as the zeros passed in.
    ExpectVector(sheet->GetVector(Name("_SheetTex_TexelSize")), 1, 1, 1, 1);
    EXPECT_EQ(sheet->GetTexEnv(Name("_SheetTex"))->GetOwnerSheet(), sheet.get());
}

TEST_F(FacetryLibrary, AnExistingCompanionValueSurvivesSetUpUntilTheNextChange)
{
    SheetPtr sheet = NewSheet();
    // The companion's name is filled as a plain vector before any texture property exists for it.
    sheet->SetVector(Name("_KeptTex_ST"), 3, 4, 5, 6);
    // Creating the property takes over the vector already stored under the companion's name; it
    // does not reset it to 1, 1, 0, 0.
    sheet->GetOrCreateTextureProperty(Name("_KeptTex"));
    ExpectVector(sheet->GetVector(Name("_KeptTex_ST")), 3, 4, 5, 6);
    // Binding a texture rewrites the companions from the environment's own placement. That is
    // still scale 1 and offset 0, since the 3, 4, 5, 6 went only into the vector, so those values
    // are lost here.
    sheet->SetRectTextureID(Name("_KeptTex"), 42, 64, 32, 1.0f / 64, 1.0f / 32, 1, 1);
    ExpectVector(sheet->GetVector(Name("_KeptTex_ST")), 1, 1, 0, 0);
    // x and y hold the size of one texel, z and w the texture's size: 64 by 32 gives 1/64, 1/32,
    // 64, 32.
    ExpectVector(sheet->GetVector(Name("_KeptTex_TexelSize")), 1.0f / 64, 1.0f / 32, 64, 32);
    EXPECT_EQ(sheet->GetTexEnv(Name("_KeptTex"))->GetTextureID(), 42u);
    EXPECT_EQ(sheet->GetTexEnv(Name("_KeptTex"))->GetBoundDimension(), kTexDim2D);
}

TEST_F(FacetryLibrary, ValueSlicesAreReusedWhileTheyFit)
{
    SheetPtr sheet = NewSheet();
    float sixteen[16], four[4] = {9, 8, 7, 6};
    for (int i = 0; i < 16; ++i)
        sixteen[i] = static_cast<float>(i);
    const FastPropertyName name = Name("_Slice");
    // Takes the first two floats of the shared buffer, so that the slice under test starts at
    // offset 2 and a wrong offset cannot hide behind zero.
    sheet->SetValueProp(Name("_Before"), 2, four);
    sheet->SetValueProp(name, 16, sixteen);
    int count = 0;
    const float* first = sheet->GetValueProp(name, &count);
    EXPECT_EQ(count, 16);
    // Positions are compared as offsets from the buffer's start, because a pointer taken before a
    // write that grows the buffer need not match one taken after it.
    const ptrdiff_t firstStart = first - sheet->GetValueBuffer().data();
    EXPECT_EQ(firstStart, 2);

    // Shrinking from 16 floats to 4 overwrites the slice in place: the start stays at 2 and only
    // the count drops.
    sheet->SetValueProp(name, 4, four);
    const float* reused = sheet->GetValueProp(name, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(reused - sheet->GetValueBuffer().data(), firstStart);
    EXPECT_EQ(reused[3], 6.0f);

    // 16 floats no longer fit the slice of 4: they move to the buffer's end.
    const size_t sizeBefore = sheet->GetValueBuffer().size();
    // What fits is judged by the present count of 4, not by the 16 floats the slice once had. The
    // new start equals the old buffer size, so the values are appended and the former slice is
    // left behind.
    sheet->SetValueProp(name, 16, sixteen);
    const float* moved = sheet->GetValueProp(name, &count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(static_cast<size_t>(moved - sheet->GetValueBuffer().data()), sizeBefore);
    EXPECT_EQ(moved[15], 15.0f);
}

TEST_F(FacetryLibrary, IndexedVectorOnAnAbsentNameStartsFromZero)
{
    SheetPtr sheet = NewSheet();
    // Index 2 is z. The components not named read as zero because the vector did not exist before.
    sheet->SetVectorIndexed(Name("_Indexed"), 2, 5.0f);
    ExpectVector(sheet->GetVector(Name("_Indexed")), 0, 0, 5, 0);
    // A second indexed write changes x alone; the 5 in z must survive it.
    sheet->SetVectorIndexed(Name("_Indexed"), 0, 1.0f);
    ExpectVector(sheet->GetVector(Name("_Indexed")), 1, 0, 5, 0);
}

TEST_F(FacetryLibrary, PlacementFollowsTheUVScale)
{
    SheetPtr sheet = NewSheet();
    const FastPropertyName name = Name("_Placed");
    // The last two arguments are the UV scale, 0.5 across and 0.25 down. They multiply the scale
    // that is published in the companion vector.
    sheet->SetRectTextureID(name, 7, 16, 16, 1.0f / 16, 1.0f / 16, 0.5f, 0.25f);
    // Index 0 is the x scale, so the companion's x becomes 2 * 0.5 = 1.
    sheet->SetTextureScaleAndOffsetIndexed(name, 0, 2.0f);
    EXPECT_FLOAT_EQ(sheet->GetVector(Name("_Placed_ST")).x, 1.0f);
    // The published scale is 4 * 0.5 = 2 in x and 4 * 0.25 = 1 in y.
    sheet->SetTextureScale(name, 4.0f, 4.0f);
    ExpectVector(sheet->GetVector(Name("_Placed_ST")), 2.0f, 1.0f, 0.0f, 0.0f);
    // The offset is published as given; the UV scale does not touch it.
    sheet->SetTextureOffset(name, 0.5f, 0.75f);
    ExpectVector(sheet->GetVector(Name("_Placed_ST")), 2.0f, 1.0f, 0.5f, 0.75f);
    const TexEnv* env = sheet->GetTexEnv(name);
    EXPECT_FALSE(env->IsIdentityMatrix());
    // The environment's own matrix keeps the values from before the UV scale: element 0 is 4, not
    // 2. Element 13 is the y translation of a matrix stored by columns.
    EXPECT_EQ(env->GetMatrix()[0], 4.0f);
    EXPECT_EQ(env->GetMatrix()[13], 0.75f);
}

TEST_F(FacetryLibrary, CopiesOwnTheirEnvironments)
{
    SheetPtr source = NewSheet();
    const FastPropertyName name = Name("_Copied");
    source->SetRectTextureID(name, 11, 8, 8, 0.125f, 0.125f, 1, 1);
    source->SetFloat(Name("_CopiedFloat"), 2.5f);
    source->SetColorTag(Name("_CopiedColor"));
    // Copying has to duplicate each texture environment and point it at the new sheet. With a
    // shared one, rebinding the texture in the copy would also change the source.
    SheetPtr copy(new PropertySheet(*source));
    EXPECT_EQ(copy->GetOwner(), nullptr);
    EXPECT_EQ(copy->GetFloat(Name("_CopiedFloat")), 2.5f);
    EXPECT_TRUE(copy->GetColorTag(Name("_CopiedColor")));
    TexEnv* copied = copy->GetTexEnv(name);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, source->GetTexEnv(name));
    EXPECT_EQ(copied->GetOwnerSheet(), copy.get());
    EXPECT_EQ(copied->GetTextureID(), 11u);
    ExpectVector(copy->GetVector(Name("_Copied_TexelSize")), 0.125f, 0.125f, 8, 8);
    // The copy's companions point into the copy.
    EXPECT_EQ(copy->GetTextureProperty(name)->texelSizeValue, &copy->GetVector(Name("_Copied_TexelSize")));

    // Rebinds in the copy only. The source must keep ID 11 and its texel size of 1/8, which shows
    // that neither the environment nor the companion storage is shared.
    copy->SetRectTextureID(name, 12, 4, 4, 0.25f, 0.25f, 1, 1);
    EXPECT_EQ(source->GetTexEnv(name)->GetTextureID(), 11u);
    ExpectVector(source->GetVector(Name("_Copied_TexelSize")), 0.125f, 0.125f, 8, 8);
}

TEST_F(FacetryLibrary, BuiltinCompanionsWriteTheSharedDeviceStore)
{
    SheetPtr a = NewSheet(), b = NewSheet();
    // The companion white_TexelSize is a built-in name, so its value goes to the device's
    // parameter store and the sheet gets no entry for it.
    a->SetRectTextureID(Name("white"), 5, 4, 2, 0.25f, 0.5f, 1, 1);
    const Vector4f& stored = GetBuiltinShaderParamValues().GetVectorParam(kShaderVecWhiteTexelSize);
    ExpectVector(stored, 0.25f, 0.5f, 4, 2);
    EXPECT_FALSE(a->HasProperty(Name("white_TexelSize")));
    // The second sheet binds nothing, yet its companion points at the very slot the first one
    // wrote. A built-in companion is thus common to the sheets that use it, not private to one.
    b->GetOrCreateTextureProperty(Name("white"));
    EXPECT_EQ(b->GetTextureProperty(Name("white"))->texelSizeValue, &stored);
}

TEST_F(FacetryLibrary, MemoryUsageCountsEntries)
{
    SheetPtr sheet = NewSheet();
    // The size of an empty sheet. The four writes below add 8 + 8 + 20 + 12 + 3 = 51 to it, 223 in
    // all, so a change to how entries are stored or counted has to be carried over to these
    // literals.
    EXPECT_EQ(sheet->GetMemoryUsage(), 172);
    float values[3] = {1, 2, 3};
    sheet->SetFloat(Name("_MemF"), 1);
    sheet->SetVector(Name("_MemV"), 1, 2, 3, 4);
    sheet->SetValueProp(Name("_MemA"), 3, values);
    // The tag goes on a name that already holds a vector, and is still counted as an entry of its
    // own.
    sheet->SetColorTag(Name("_MemV"));
    EXPECT_EQ(sheet->GetMemoryUsage(), 172 + 8 + 8 + 20 + 12 + 3);
}

TEST_F(FacetryLibrary, ScaleSnapsToOneAndKeepsTheIdentity)
{
    TexEnv env;
    // Differs from 1 by about 5e-7, which is near enough to be taken as 1, so the matrix still
    // counts as the identity.
    env.SetTextureScale(1.0000005f, 1.0f);
    EXPECT_TRUE(env.IsIdentityMatrix());
    ExpectVector(env.GetScaleOffset(), 1, 1, 0, 0);
    // The same tolerance holds around zero for offsets, on either side of it.
    env.SetTextureOffset(0.0000005f, -0.0000005f);
    EXPECT_TRUE(env.IsIdentityMatrix());
    env.SetTextureScale(1.5f, 1.0f);
    EXPECT_FALSE(env.IsIdentityMatrix());
    EXPECT_EQ(env.GetMatrix()[0], 1.5f);
}

TEST_F(FacetryLibrary, UVScaleScalesTheFirstTwoRowsOfTheMatrix)
{
    TexEnv env;
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    env.SetTextureMatrix(m);
    // Only u is scaled, by 0.5. The v scale of 1 leaves the second row as it was.
    env.TextureUVScaleChanged(0.5f, 1.0f);
    Matrix4x4f out;
    bool identity = true;
    SheetPtr sheet = NewSheet();
    // The unset name means that no matrix property is looked up, so the environment's own matrix
    // is used. The flag was preset to true to prove that the call writes it.
    env.PrepareMatrix(FastPropertyName(), sheet.get(), &out, identity);
    EXPECT_FALSE(identity);
    // Storage is by columns, so the first row sits at elements 0, 4, 8 and 12: 1, 5, 9, 13 become
    // 0.5, 2.5, 4.5, 6.5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], (i % 4 == 0) ? m[i] * 0.5f : m[i]) << i;

    TexEnv plain;
    // The flag is false from the call before, so a true here was written by this call.
    plain.PrepareMatrix(FastPropertyName(), sheet.get(), &out, identity);
    EXPECT_TRUE(identity);
}

TEST_F(FacetryLibrary, AMatrixPropertyReplacesTheOwnMatrix)
{
    SheetPtr sheet = NewSheet();
    float values[16] = {};
    values[0] = values[5] = values[10] = values[15] = 2.0f;
    sheet->SetValueProp(Name("_TexMatrix"), 16, values);
    TexEnv env;
    env.SetMatrixName(Name("_TexMatrix"));
    TexEnvData data;
    // The name argument is unset; the matrix is found through the name the environment was given
    // by SetMatrixName. The first argument, 123, is handed through to the data unchanged.
    env.PrepareData(123, FastPropertyName(), sheet.get(), &data);
    EXPECT_EQ(data.matrix[0], 2.0f);
    // The environment's own matrix was never changed, but the data must not be flagged as identity
    // when the matrix comes from a property.
    EXPECT_EQ(data.flags & kTexEnvFlagIdentityMatrix, 0);
    EXPECT_EQ(data.name, 123);
}

TEST_F(FacetryLibrary, UnboundEnvironmentsDrawWithTheirDefaultTexture)
{
    // The default-texture name resolves through the global sheet.
    Facetry::g_GlobalProperties->SetRectTextureID(Name("_GlobalFallbackTex"), 77, 2, 2, 0.5f, 0.5f, 1, 1);
    TexEnv env;
    env.SetDefaultTexture(Name("_GlobalFallbackTex"));
    // ID 0 leaves the environment unbound, so the effective texture is the one its default name
    // leads to.
    env.SetTextureInfo(0, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(env.GetEffectiveTextureID(), 77u);

    // Without a default name the built-in default of the declared dimension
    // is substituted when draw data is prepared, and "any" becomes 2D.
    builtintex::SetDefaultTexture(kTexDimAny, 55);
    TexEnv bare;
    EXPECT_EQ(bare.GetEffectiveTextureID(), 0u);
    TexEnvData data;
    // Preparing the data also changes the environment: the substitute it picks is remembered, so
    // the effective ID goes from 0 before this call to 55 after it.
    bare.PrepareData(0, FastPropertyName(), Facetry::g_GlobalProperties, &data);
    EXPECT_EQ(data.textureID, 55u);
    // The low four bits of the flags hold the dimension.
    EXPECT_EQ(data.flags & 0xF, kTexDim2D);
    EXPECT_NE(data.flags & kTexEnvFlagIdentityMatrix, 0);
    EXPECT_EQ(bare.GetEffectiveTextureID(), 55u);
    // The default textures are global state, so the entry is cleared to keep ID 55 out of the
    // tests that follow.
    builtintex::SetDefaultTexture(kTexDimAny, 0);
}

TEST_F(FacetryLibrary, FloatLookupsReportWhereTheValueCameFrom)
{
    SheetPtr sheet = NewSheet();
    shaderprops::PropertyLocation location;
    // The lookup returns a readable pointer even when there is nothing to find, so callers may
    // dereference it at once. Only the location tells a stored zero from a default one.
    EXPECT_EQ(*shaderprops::GetFloat(sheet.get(), FastPropertyName(), location), 0.0f);
    EXPECT_EQ(location, shaderprops::kPropertyUnnamed);

    Facetry::g_GlobalProperties->SetFloat(Name("_LookupFloat"), 3.0f);
    EXPECT_EQ(*shaderprops::GetFloat(sheet.get(), Name("_LookupFloat"), location), 3.0f);
    EXPECT_EQ(location, shaderprops::kPropertyInGlobals);
    // The same name in the sheet now hides the global value of 3.
    sheet->SetFloat(Name("_LookupFloat"), 4.0f);
    EXPECT_EQ(*shaderprops::GetFloat(sheet.get(), Name("_LookupFloat"), location), 4.0f);
    EXPECT_EQ(location, shaderprops::kPropertyInSheet);
    EXPECT_EQ(*shaderprops::GetFloat(sheet.get(), Name("_LookupNowhere"), location), 0.0f);
    EXPECT_EQ(location, shaderprops::kPropertyDefault);

    GetBuiltinShaderParamValues().SetVectorParam(kShaderVecTime, Vector4f(1, 2, 3, 4));
    const float* time = shaderprops::GetVector(sheet.get(), Name("_Time"), location);
    EXPECT_EQ(location, shaderprops::kPropertyBuiltin);
    // The result points into the parameter store itself; it is not a copy.
    EXPECT_EQ(time, &GetBuiltinShaderParamValues().GetVectorParam(kShaderVecTime).x);
    // Asking for a float under the name of a built-in vector gives its x component.
    EXPECT_EQ(*shaderprops::GetFloat(sheet.get(), Name("_Time"), location), 1.0f);
}

TEST_F(FacetryLibrary, ValueLookupsNeedEnoughFloats)
{
    SheetPtr sheet = NewSheet();
    float four[4] = {1, 1, 1, 1}, sixteen[16] = {};
    // The sheet holds four ones and the global sheet sixteen zeros, so the first value read tells
    // which of them answered.
    sheet->SetValueProp(Name("_LookupArray"), 4, four);
    Facetry::g_GlobalProperties->SetValueProp(Name("_LookupArray"), 16, sixteen);
    shaderprops::PropertyLocation location;
    int count = 0;
    // Sixteen floats are wanted and the sheet has four, so its entry is passed over in favour of
    // the global one.
    const float* values = shaderprops::GetValueProp(sheet.get(), Name("_LookupArray"), 16, &count, location);
    EXPECT_EQ(location, shaderprops::kPropertyInGlobals);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(values[0], 0.0f);
    // Four floats are enough for this request, and the sheet comes before the global sheet again.
    values = shaderprops::GetValueProp(sheet.get(), Name("_LookupArray"), 4, &count, location);
    EXPECT_EQ(location, shaderprops::kPropertyInSheet);
    EXPECT_EQ(count, 4);
    // Above 16 any stored size serves.
    sheet->SetValueProp(Name("_LookupShort"), 4, four);
    // Twenty are asked for but four come back. The caller must go by the returned count, or it
    // reads past the slice.
    shaderprops::GetValueProp(sheet.get(), Name("_LookupShort"), 20, &count, location);
    EXPECT_EQ(location, shaderprops::kPropertyInSheet);
    EXPECT_EQ(count, 4);
    // Nowhere: the identity matrix.
    values = shaderprops::GetValueProp(sheet.get(), Name("_LookupNoArray"), 20, &count, location);
    EXPECT_EQ(location, shaderprops::kPropertyDefault);
    EXPECT_EQ(count, 16);
    // The default is the shared identity matrix itself, with a count of 16 although 20 were
    // requested.
    EXPECT_EQ(values, Matrix4x4f::identity.GetPtr());
}

TEST_F(FacetryLibrary, TextureLookupsFallThroughToTheDefaultOfTheDimension)
{
    SheetPtr sheet = NewSheet();
    // The raw pointer is borrowed: the environment belongs to the sheet's property and must not be
    // used after the sheet is gone.
    TexEnv* cube = &*sheet->GetOrCreateTextureProperty(Name("_LookupCube")).texEnv;
    cube->SetTextureInfo(31, kTexDimCUBE, nullptr, nullptr);
    shaderprops::PropertyLocation location;
    // The sheet has this name, but with a cube texture. The mismatch counts as not found, so the
    // location is the default, not the sheet.
    const TexEnv* found = shaderprops::GetTexEnv(sheet.get(), Name("_LookupCube"), kTexDim2D, location);
    EXPECT_EQ(location, shaderprops::kPropertyDefault);
    // Compared by address: there is one shared default environment for the dimension, not a new
    // one for each lookup.
    EXPECT_EQ(found, &Facetry::GetDefaultTexEnv(kTexDim2D));
    EXPECT_EQ(found->GetTextureID(), 0u);
    EXPECT_EQ(shaderprops::GetTexEnv(sheet.get(), Name("_LookupCube"), kTexDimAny, location), cube);
    EXPECT_EQ(location, shaderprops::kPropertyInSheet);
    EXPECT_EQ(shaderprops::GetTexEnv(sheet.get(), Name("_LookupCube"), kTexDimCUBE, location), cube);

    TextureDimension dimension;
    TexGenMode texGen;
    shaderprops::GetTexEnvInfo(sheet.get(), Name("_LookupCube"), dimension, texGen);
    EXPECT_EQ(dimension, kTexDimCUBE);
    EXPECT_EQ(texGen, kTexGenNone);
    shaderprops::GetTexEnvInfo(sheet.get(), Name("_LookupNoTexture"), dimension, texGen);
    // A name found nowhere sets both results to -1, overwriting the cube values left by the
    // previous call.
    EXPECT_EQ(dimension, -1);
    EXPECT_EQ(texGen, -1);
}

TEST_F(FacetryLibrary, OnlyVolumeStagesDependOnTheDevice)
{
    // The capability flag is global, so it is saved here and put back after the loop. The checks
    // in between are EXPECTs, which do not leave the function, so the restoring line is reached
    // even when a case fails.
    const bool had3D = gGraphicsCaps.has3DTexture;
    struct Case
    {
        bool has3D;
        TextureDimension dimension;
        TexGenMode texGen;
        bool supported;
    };
    // Only the two 3D rows without device support expect false; they differ in texgen alone, which
    // shows that it plays no part.
    const Case cases[] = {
        {false, kTexDim3D, kTexGenNone, false},        {false, kTexDim3D, kTexGenCubeReflect, false},
        {true, kTexDim3D, kTexGenNone, true},          {false, kTexDim2D, kTexGenSphereMap, true},
        {false, kTexDimCUBE, kTexGenCubeNormal, true}, {false, kTexDimAny, kTexGenNone, true},
        {false, kTexDimNone, kTexGenNone, true},       {false, kTexDimUnknown, kTexGenUnknown, true},
    };
    for (const Case& c : cases)
    {
        gGraphicsCaps.has3DTexture = c.has3D;
        EXPECT_EQ(Facetry::IsTexEnvSupported(Name("_VolumeStage"), c.dimension, c.texGen), c.supported)
            << "3D " << c.has3D << " dimension " << c.dimension << " texgen " << c.texGen;
        // The name does not matter, unset or built-in.
        EXPECT_EQ(Facetry::IsTexEnvSupported(FastPropertyName(), c.dimension, c.texGen), c.supported);
        EXPECT_EQ(Facetry::IsTexEnvSupported(Name("white"), c.dimension, c.texGen), c.supported);
    }
    gGraphicsCaps.has3DTexture = had3D;
}

TEST_F(FacetryLibrary, StagesFindTheirEnvironmentOfAnyDimension)
{
    SheetPtr sheet = NewSheet();
    Facetry::TextureBinding binding;
    binding.texName = Name("_StageTex");

    // Nowhere: the default environment of "any".
    EXPECT_EQ(Facetry::GetTexEnvForBinding(binding, sheet.get()), &Facetry::GetDefaultTexEnv(kTexDimAny));

    // Only in the global sheet: the global one, whatever its dimension.
    Facetry::g_GlobalProperties->SetRectTextureID(Name("_StageTex"), 0, 4, 4, 0.25f, 0.25f, 1, 1);
    // The entry was created with ID 0 and is then turned into a bound cube texture, so the binding
    // lookup meets a dimension that a 2D stage would not expect.
    TexEnv* global = Facetry::g_GlobalProperties->GetTexEnv(Name("_StageTex"));
    global->SetTextureInfo(41, kTexDimCUBE, nullptr, nullptr);
    EXPECT_EQ(Facetry::GetTexEnvForBinding(binding, sheet.get()), global);

    // An unbound sheet environment still falls back on the global sheet; a
    // bound one of any dimension wins.
    TexEnv* own = &*sheet->GetOrCreateTextureProperty(Name("_StageTex")).texEnv;
    EXPECT_EQ(Facetry::GetTexEnvForBinding(binding, sheet.get()), global);
    // Binding ID 42 is what makes the sheet's environment win; creating it was not enough.
    own->SetTextureInfo(42, kTexDim3D, nullptr, nullptr);
    EXPECT_EQ(Facetry::GetTexEnvForBinding(binding, sheet.get()), own);

    // The stage's draw data comes from the environment found.
    binding.matrixName = Name("_StageMatrix");
    TexEnvData data;
    Facetry::GetTexEnvForBinding(binding, sheet.get())
        ->PrepareData(binding.texName.index, binding.matrixName, sheet.get(), &data);
    EXPECT_EQ(data.textureID, 42u);
    EXPECT_EQ(data.flags & 0xF, kTexDim3D);
    EXPECT_EQ(data.flags & kTexEnvFlagIdentityMatrix, 0);
}

TEST_F(FacetryLibrary, TexGenInfoComesFromTheSheetThenTheGlobalSheet)
{
    SheetPtr sheet = NewSheet();
    // Preset to other values than those expected, so that the unknown results must have been
    // written by the call.
    TextureDimension dimension = kTexDim2D;
    TexGenMode texGen = kTexGenNone;
    Facetry::GetTexEnvInfoFromName(Name("_InfoTex"), dimension, texGen, sheet.get());
    EXPECT_EQ(dimension, kTexDimUnknown);
    EXPECT_EQ(texGen, kTexGenUnknown);

    TexEnv* global = &*Facetry::g_GlobalProperties->GetOrCreateTextureProperty(Name("_InfoTex")).texEnv;
    global->SetTextureInfo(51, kTexDimCUBE, nullptr, nullptr);
    global->SetTexGen(kTexGenCubeReflect);
    Facetry::GetTexEnvInfoFromName(Name("_InfoTex"), dimension, texGen, sheet.get());
    EXPECT_EQ(dimension, kTexDimCUBE);
    EXPECT_EQ(texGen, kTexGenCubeReflect);

    // The sheet's environment wins even with nothing bound.
    TexEnv* own = &*sheet->GetOrCreateTextureProperty(Name("_InfoTex")).texEnv;
    // Only the texgen is set and no texture is bound. The dimension then reads as none and hides
    // the global cube, whereas GetTexEnvForBinding passes over an unbound sheet environment.
    own->SetTexGen(kTexGenEyeLinear);
    Facetry::GetTexEnvInfoFromName(Name("_InfoTex"), dimension, texGen, sheet.get());
    EXPECT_EQ(dimension, kTexDimNone);
    EXPECT_EQ(texGen, kTexGenEyeLinear);
}

TEST_F(FacetryLibrary, InitialisingAgainKeepsTheGlobalSheet)
{
    PropertySheet* global = Facetry::g_GlobalProperties;
    // The suite's set-up has already initialised the library, so this is a repeated call. It must
    // not replace the global sheet, or pointers held to it would go stale.
    Facetry::InitFacetry();
    EXPECT_EQ(Facetry::g_GlobalProperties, global);
}

// Needs no fixture: the decoder works on the descriptor's bits alone, without the library being
// initialised.
TEST(CombinerDescriptor, DecodesBothForms)
{
    using namespace Facetry::combiner;
    Operation operation;
    Source sources[3];
    Operand operands[3];
    int scale = 0;
    // Two-argument form, as bit 15 is clear. The third source and operand are not checked here.
    DecodeTextureCombinerDescriptor(0x01010000u, operation, sources, operands, scale, true);
    EXPECT_EQ(sources[0], kSrcTexture);
    EXPECT_EQ(operands[0], kOperSrcColor);
    EXPECT_EQ(sources[1], kSrcPrevious);
    EXPECT_EQ(operands[1], kOperSrcColor);
    EXPECT_EQ(operation, kOpReplace);
    EXPECT_EQ(scale, 1);

    // Three-argument form, selector 2, third argument constant one-minus.
    const uint32_t lerpLike = 0x02000000u | 0x8000u | (2u << 13) | (1u << 11) | 2u << 8;
    // Bit 15 selects the three-argument form and bits 13 and 14 the operation. The top byte is the
    // scale: 0x02 gives 2, where the 0x01 above gave 1.
    DecodeTextureCombinerDescriptor(lerpLike, operation, sources, operands, scale, true);
    EXPECT_EQ(operation, kOpMultiplyAddSigned);
    EXPECT_EQ(sources[2], kSrcConstant);
    EXPECT_EQ(operands[2], kOperOneMinusSrcAlpha);
    EXPECT_EQ(scale, 2);
    // The same bits with the last argument false: selector 2 now means a lerp instead of a
    // multiply with signed add.
    DecodeTextureCombinerDescriptor(lerpLike, operation, sources, operands, scale, false);
    EXPECT_EQ(operation, kOpLerp);
    // Selector 3, with bit 11 clear this time, so the third operand is plain alpha and not one
    // minus alpha.
    DecodeTextureCombinerDescriptor(0x01008000u | (3u << 13), operation, sources, operands, scale, false);
    EXPECT_EQ(operation, kOpMultiplySub);
    EXPECT_EQ(operands[2], kOperSrcAlpha);
}
