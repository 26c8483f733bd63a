// Materials: the run-time sheet from shader defaults and saved values, the
// keyword scope of pass set-up, the value hashes, creation, private copies
// (" (Instance)"), copying values, typed access with colour conversion and
// the stored form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProgram.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Runtime/Shaders/ColorSpaceFixture.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/LogCapture.h"

using Facetry::FastPropertyName;
using Vexel::Material;

namespace
{
// Drives materials against shaders parsed from short texts and compares the two places where a
// value can live: the saved properties, which are stored with the material, and the run-time
// sheet, which is built from the shader and the saved values. Setters are expected to reach both
// when the name is already saved, while direct writes to the saved side need a rebuild before the
// sheet shows them. The later tests follow textures, whose user lists lead from a texture to the
// environments in a sheet and on to the owning material. Colour space, the player settings and the
// global keyword set are shared state, so the fixture sets the settings up and takes them down
// around each test.
FastPropertyName MaterialProperty(const char* text) { return FastPropertyName(text); }

// _Color is declared as a Color and _Params as a Vector, so the two show which names are converted
// in linear space. The second pass carries the ShadowCaster tag on the pass, not on the subshader.
// _SrcMode is read by the blend state although it is not declared.
const char* const kTintedText =
    "Shader \"Tinted\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) _Gloss (\"Gloss\", Range(0, 1)) = 0.5 "
    "_MainTex (\"Base\", 2D) = \"white\" {} _Params (\"P\", Vector) = (0, 0, 0, 0) } "
    "SubShader { Pass { Blend [_SrcMode] Zero Color [_Color] SetTexture [_MainTex] { combine texture * primary } } "
    "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color [_Color] } } }";

class MaterialTest : public ShaderRuntimeTest
{
protected:
    // The restart test calls this again on the same fixture after TearDown, so every pointer kept
    // here has to be assigned anew; the objects of the earlier run are gone.
    void SetUp() override
    {
        ShaderRuntimeTest::SetUp();
        services.sRGB = true;
        settings = NewObject<PlayerSettings>();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        InstallErrorShader();
        tinted = MakeShader(kTintedText);
    }
    void TearDown() override
    {
        // The context lets go of the settings before the base class tears down, so it is not left
        // pointing at an object that no longer exists.
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        ShaderRuntimeTest::TearDown();
    }
    // Affects conversions made after the call. A colour already in a sheet keeps its floats until
    // it is set again.
    void SetLinear(bool linear) { settings->m_ActiveColorSpace = linear ? 1 : 0; }

    RecordingSettingsServices services;
    PlayerSettings* settings = nullptr;
    Shader* tinted = nullptr;
};

TEST_F(MaterialTest, BuildsItsSheetFromTheShaderAndTheSavedValues)
{
    Material* material = Material::CreateMaterial(tinted, 0);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Tinted");
    EXPECT_EQ(material->GetShader(), tinted);
    EXPECT_EQ(material->GetFloat(MaterialProperty("_Gloss")), 0.5f);
    // The build saved the shader's defaults, not the texture companions.
    const VexelPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.count(MaterialProperty("_Gloss")), 1u);
    EXPECT_EQ(saved.m_Colors.count(MaterialProperty("_Color")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.count(MaterialProperty("_MainTex")), 1u);
    // _MainTex_ST is the sheet's packed form of the texture's scale and offset, which are saved
    // with the texture entry, so it gets no colour entry of its own.
    EXPECT_EQ(saved.m_Colors.count(MaterialProperty("_MainTex_ST")), 0u);

    // These writes bypass the sheet, so GetFloat sees 0.75 only after BuildProperties has run.
    material->GetWritableSavedProperties().m_Floats[MaterialProperty("_Gloss")] = 0.75f;
    material->GetWritableSavedProperties().m_Floats[MaterialProperty("_NotDeclared")] = 3;
    material->BuildProperties();
    EXPECT_EQ(material->GetFloat(MaterialProperty("_Gloss")), 0.75f);
    // A saved value whose name the shader does not declare stays out of the rebuilt sheet.
    EXPECT_FALSE(material->HasProperty(MaterialProperty("_NotDeclared")));
}

TEST_F(MaterialTest, SettersUpdateExistingSavedEntriesOnly)
{
    Material* material = Material::CreateMaterial(tinted, 0);
    material->SetFloat(MaterialProperty("_Gloss"), 0.25f);
    // _Runtime is neither declared nor saved, so the value goes into the sheet alone.
    material->SetFloat(MaterialProperty("_Runtime"), 9);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(MaterialProperty("_Gloss")), 0.25f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(MaterialProperty("_Runtime")), 0u);
    EXPECT_EQ(material->GetFloat(MaterialProperty("_Runtime")), 9);
    EXPECT_TRUE(material->GetPropertiesChanged());
    // A rebuild drops what only the sheet held.
    material->BuildProperties();
    // The name is gone from the rebuilt sheet, and GetFloat answers 0 for a missing one.
    EXPECT_EQ(material->GetFloat(MaterialProperty("_Runtime")), 0);

    material->SetTextureScale(MaterialProperty("_MainTex"), Vector2f(2, 3));
    material->SetTextureOffset(MaterialProperty("_MainTex"), Vector2f(0.5f, 0.25f));
    // The index runs over scale x, scale y, offset x, offset y, so 3 replaces the offset's y of
    // 0.25 with 0.75.
    material->SetTextureScaleAndOffsetIndexed(MaterialProperty("_MainTex"), 3, 0.75f);
    const VexelPropertySheet::VexelTexEnv& texture = material->GetSavedProperties().m_TexEnvs.at(MaterialProperty("_MainTex"));
    EXPECT_EQ(texture.m_Scale.y, 3);
    EXPECT_EQ(texture.m_Offset.y, 0.75f);
    // The companion vector packs scale then offset, here (2, 3, 0.5, 0.75), so x and w check one
    // half each.
    const Vector4f& st = material->GetProperties()->GetVector(MaterialProperty("_MainTex_ST"));
    EXPECT_EQ(st.x, 2);
    EXPECT_EQ(st.w, 0.75f);

    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Row 1, column 3 is float 1 + 3 * 4 = 13 in the sheet.
    matrix.Get(1, 3) = 4;
    material->SetMatrix(MaterialProperty("_Mat"), matrix);
    int count = 0;
    const float* stored = material->GetProperties()->GetValueProp(MaterialProperty("_Mat"), &count);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(stored[13], 4);
}

TEST_F(MaterialTest, ColoursAreConvertedInTheSheetOnlyForTaggedNamesInLinearSpace)
{
    SetLinear(true);
    Material* material = Material::CreateMaterial(tinted, 0);
    material->SetColor(MaterialProperty("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // The saved colour keeps the value as it was set, and only the sheet holds the linear one.
    // GetColor converts back, so its red is compared with a tolerance while alpha, which is not
    // converted, is compared exactly.
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(MaterialProperty("_Color")).r, 0.5f);
    EXPECT_NEAR(material->GetProperties()->GetVector(MaterialProperty("_Color")).x, 0.2140411f, 1e-5f);
    EXPECT_NEAR(material->GetColor(MaterialProperty("_Color")).r, 0.5f, 1e-4f);
    EXPECT_EQ(material->GetColor(MaterialProperty("_Color")).a, 0.5f);

    material->SetColorIndexed(MaterialProperty("_Color"), 3, 0.25f);
    EXPECT_EQ(material->GetColor(MaterialProperty("_Color")).a, 0.25f);
    // Index 1 is green and is converted from 0.5 to about 0.214; index 3 above is alpha and is
    // kept as given.
    material->SetColorIndexed(MaterialProperty("_Color"), 1, 0.5f);
    EXPECT_NEAR(material->GetProperties()->GetVector(MaterialProperty("_Color")).y, 0.2140411f, 1e-5f);

    // _Params is declared as a Vector, so even SetColor stores its 0.5 unconverted.
    material->SetColor(MaterialProperty("_Params"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(material->GetProperties()->GetVector(MaterialProperty("_Params")).x, 0.5f);

    SetLinear(false);
    material->SetColor(MaterialProperty("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(material->GetProperties()->GetVector(MaterialProperty("_Color")).x, 0.5f);
}

TEST_F(MaterialTest, PrivateCopiesAreNamedAndKeptPerOwner)
{
    Material* shared = Material::CreateMaterial(tinted, 0);
    shared->SetName("Coat");
    shared->SetShaderKeywords({"COAT_ON"});
    shared->SetFloat(MaterialProperty("_Gloss"), 0.9f);
    // The owners are materials only for convenience; what counts here is that they have different
    // instance ids.
    Material* ownerA = NewObject<Material>();
    Material* ownerB = NewObject<Material>();
    Material* copyA = Material::GetInstantiatedMaterial(shared, ownerA, true);
    ASSERT_NE(copyA, nullptr);
    EXPECT_NE(copyA, shared);
    EXPECT_STREQ(copyA->GetName(), "Coat (Instance)");
    EXPECT_EQ(copyA->GetOwnerInstanceID(), ownerA->GetInstanceID());
    // A copy that already belongs to the asking owner is returned as it is, so repeated access
    // does not pile up copies.
    EXPECT_EQ(Material::GetInstantiatedMaterial(copyA, ownerA, true), copyA);
    Material* copyB = Material::GetInstantiatedMaterial(shared, ownerB, true);
    EXPECT_NE(copyB, copyA);
    // The source is a copy owned by someone else, so it is copied again and the suffix is added a
    // second time.
    Material* copyOfCopy = Material::GetInstantiatedMaterial(copyA, ownerB, true);
    EXPECT_STREQ(copyOfCopy->GetName(), "Coat (Instance) (Instance)");
    // The copy has its own sheet with the values of its source.
    EXPECT_EQ(copyA->GetFloat(MaterialProperty("_Gloss")), 0.9f);
    EXPECT_EQ(copyA->GetShaderKeywords(), std::vector<std::string>{"COAT_ON"});
    copyA->SetFloat(MaterialProperty("_Gloss"), 0.1f);
    EXPECT_EQ(shared->GetFloat(MaterialProperty("_Gloss")), 0.9f);
    EXPECT_NE(copyA->GetProperties(), shared->GetProperties());
}

TEST_F(MaterialTest, ThePlayerCopiesWithoutTheEditModeMessage)
{
    // The player's world always plays, so the edit-mode message never shows.
    Material* shared = Material::CreateMaterial(tinted, 0);
    ScopedLogCapture log;
    // The owner passed is the shared material itself. That does not make it its own private copy,
    // so a new object still comes back.
    Material* copy = Material::GetInstantiatedMaterial(shared, shared, false);
    EXPECT_NE(copy, nullptr);
    EXPECT_NE(copy, shared);
    EXPECT_EQ(log.Count("Instantiating material"), 0);
}

TEST_F(MaterialTest, CreatingFromAnotherMaterialCopiesSavedValuesButNotKeywords)
{
    Material* source = Material::CreateMaterial(tinted, 0);
    source->SetShaderKeywords({"ONLY_SOURCE"});
    source->SetFloat(MaterialProperty("_Gloss"), 0.3f);
    source->SetCustomRenderQueue(3100);
    // The saved values go along, but the keywords and the custom queue do not: the new material
    // answers the shader's 2000, not 3100. The second argument ends up as the hide flags.
    Material* made = Material::CreateMaterial(*source, 13);
    EXPECT_EQ(made->GetFloat(MaterialProperty("_Gloss")), 0.3f);
    EXPECT_TRUE(made->GetShaderKeywords().empty());
    EXPECT_EQ(made->GetActualRenderQueue(), 2000);
    EXPECT_EQ(made->GetHideFlags(), 13);

    Material* other = Material::CreateMaterial(tinted, 0);
    other->CopyPropertiesFromMaterial(*source);
    EXPECT_EQ(other->GetFloat(MaterialProperty("_Gloss")), 0.3f);
    EXPECT_TRUE(other->GetShaderKeywords().empty());
}

TEST_F(MaterialTest, RenderQueueAndPassCountComeFromTheShader)
{
    Material* material = Material::CreateMaterial(tinted, 0);
    EXPECT_EQ(material->GetPassCount(), 2);
    // Zero counts as a chosen queue, while the negative value below falls back to the shader's
    // 2000.
    material->SetCustomRenderQueue(0);
    EXPECT_EQ(material->GetActualRenderQueue(), 0);
    material->SetCustomRenderQueue(-5);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
    // The shader has a LightMode tag, but on its second pass; this lookup does not find it and
    // answers the given fallback.
    EXPECT_EQ(material->GetTag("LightMode", false, "none"), "none");
}

TEST_F(MaterialTest, MissingShaderDrawsWithTheErrorShaderAndSetShaderNullKeepsTheSheet)
{
    Shader* error = Shader::GetDefault();
    Material* material = Material::CreateMaterial(tinted, 0);
    material->SetShader(nullptr);
    EXPECT_EQ(material->GetShader(), error);
    // The sheet built from the former shader survives the change, so its names can still be found.
    EXPECT_TRUE(material->HasProperty(MaterialProperty("_Gloss")));
    // The count now comes from the error shader, as the tinted one has two passes.
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_EQ(material->GetTag("Queue", false, "kept"), "kept");
}

TEST_F(MaterialTest, PassSetUpSwitchesTheMaterialKeywordsOnForItsDuration)
{
    const std::string text =
        "Shader \"Variants\" { SubShader { Pass { Program \"vp\" { SubProgram { Keywords { \"KW_OFF\" } \"a\" } "
        "SubProgram { Keywords { \"KW_ON\" } \"b\" } } } } }";
    RecordingGfxDevice nullDevice(kGfxRendererNull);
    Shader* shader = MakeShader(text);
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetShaderKeywords({"KW_ON"});
    // Held as a copy, not a reference, so it can show after SetPass that the global set was put
    // back.
    const ShaderKeywordSet before = g_ShaderKeywords;
    material->SetPass(0, 0);
    EXPECT_EQ(g_ShaderKeywords, before);
    Facetry::Program* program = shader->GetRuntimeShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);
    ASSERT_NE(program, nullptr);
    // The choice made under the scope is cached for the material's set.
    ShaderKeywordSet withKeyword = before;
    withKeyword.Enable(keywords::Create("KW_ON"));
    int result = 0;
    // The set with KW_ON must lead to the second subprogram, \"b\", which is the one that asks for
    // that keyword.
    EXPECT_EQ(program->GetMatchingSubProgram(shader, withKeyword, result), program->GetSubProgram(1));
    // One entry means that SetPass had already looked up this very set. Had it drawn with the
    // plain global set, the lookup above would have added a second entry.
    EXPECT_EQ(program->GetCachedKeywordSetCount(), 1u);
}

TEST_F(MaterialTest, StateKeyFollowsTheValuesTheStatesRead)
{
    Shader* shader = MakeShader(
        "Shader \"Keyed\" { Properties { _SrcMode (\"S\", Float) = 1 _Other (\"O\", Float) = 0 } SubShader { Pass { "
        "Blend [_SrcMode] Zero } } }");
    Material* material = Material::CreateMaterial(shader, 0);
    const uint32_t first = material->GetStateKey();
    // No render state reads _Other, so the key must stay the same; _SrcMode below feeds the blend
    // and has to change it.
    material->SetFloat(MaterialProperty("_Other"), 5);
    EXPECT_EQ(material->GetStateKey(), first);
    material->SetFloat(MaterialProperty("_SrcMode"), 5);
    EXPECT_NE(material->GetStateKey(), first);
    material->SetPass(0, 0);
    // The changed key is not enough by itself: the device must also receive the property's new
    // value as its source factor.
    EXPECT_EQ(device->currentBlend->sourceState.srcBlend, 5);
}

TEST_F(MaterialTest, ShadowCasterHashChangesWithTheValuesItsPassReads)
{
    Material* material = Material::CreateMaterial(tinted, 0);
    EXPECT_NE(tinted->GetShadowCasterPass(), nullptr);
    // Setting a pass clears the changed flag that creation and setters leave behind, which gives
    // the checks below a known start.
    material->SetPass(0, 0);
    EXPECT_FALSE(material->GetPropertiesChanged());
    const uint32_t before = material->GetShadowCasterHash();
    // The change tried here is a keyword, not a float or a colour. It has to alter the hash, yet
    // the changed flag is still clear afterwards.
    material->SetShaderKeywords({"CASTER_KW"});
    EXPECT_NE(material->GetShadowCasterHash(), before);
    EXPECT_FALSE(material->GetPropertiesChanged());
}

TEST_F(MaterialTest, StoredFormRoundTripsWithTheShaderDefaults)
{
    Material* source = Material::CreateMaterial(tinted, 0);
    source->SetShaderKeywords({"A_ON", "B_ON"});
    source->SetCustomRenderQueue(2500);
    source->SetFloat(MaterialProperty("_Gloss"), 0.8f);
    Material* target = NewObject<Material>();
    WriteThenRead(*source, *target);
    // Awakening follows the read, as in a normal load, before run-time state such as the enabled
    // keyword set is looked at.
    target->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(target->GetShader(), tinted);
    EXPECT_EQ(target->GetShaderKeywords(), (std::vector<std::string>{"A_ON", "B_ON"}));
    EXPECT_EQ(target->GetCustomRenderQueue(), 2500);
    EXPECT_EQ(target->GetFloat(MaterialProperty("_Gloss")), 0.8f);
    // Beyond the stored names, the keywords must also be switched on in the set used for choosing
    // subprograms.
    EXPECT_TRUE(target->GetShaderKeywordSet().IsEnabled(keywords::Create("B_ON")));

    TypeTree tree = GenerateRootedTypeTree(*source, "Material");
    EXPECT_EQ(TypeAt(tree, "m_Shader"), "PPtr<Shader>");
    EXPECT_EQ(TypeAt(tree, "m_SavedProperties"), "VexelPropertySheet");
    EXPECT_EQ(TypeAt(tree, "m_CustomRenderQueue"), "int");

    // A material without a sheet stores its shader's defaults.
    Material* fresh = NewObject<Material>();
    fresh->SetShader(tinted);
    // With the sheet cleared and the saved values emptied, the shader is the only source left for
    // _Gloss.
    fresh->ClearProperties();
    fresh->GetWritableSavedProperties() = VexelPropertySheet();
    Material* freshCopy = NewObject<Material>();
    WriteThenRead(*fresh, *freshCopy);
    // The copy was only read, not awakened or rebuilt, so the entry it holds came with the stored
    // data.
    EXPECT_EQ(freshCopy->GetSavedProperties().m_Floats.count(MaterialProperty("_Gloss")), 1u);
}

TEST_F(MaterialTest, DefaultMaterialsAreHiddenAndTheDiffuseOneIsRemade)
{
    Material* defaultMaterial = Material::GetDefault();
    ASSERT_NE(defaultMaterial, nullptr);
    EXPECT_EQ(defaultMaterial->GetHideFlags(), 13);
    EXPECT_EQ(Material::GetDefault(), defaultMaterial);

    // The default diffuse material is expected to use this shader, so it is registered before the
    // accessor is first called.
    Shader* diffuse = RegisterShader("Shader \"Diffuse\" { SubShader { Pass { } } }");
    Material* first = Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetShader(), diffuse);
    EXPECT_EQ(Material::GetDefaultDiffuseMaterial(), first);
    // The accessor must notice that its material is gone. The new one is not compared with the old
    // pointer, since an address can be used again.
    DestroySingleObject(first);
    Material* second = Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetShader(), diffuse);
}
}  // namespace

// The object model shut down and started again in one process: the default
// materials went with every other object, and the ids they had may now name
// other objects. They are made again, and no other object is taken for them.
TEST_F(MaterialTest, TheDefaultMaterialsAreMadeAgainAfterTheObjectModelRestarts)
{
    struct Case
    {
        const char* name;
        // The class of the object that takes the old default's id after
        // the restart; 0: none does.
        int takerClassID;
    };
    const Case cases[] = {
        {"nothing takes the id", 0},
        {"a shader takes the id", Shader::kClassID},
        {"a material of the game takes the id", Material::kClassID},
    };
    // Both accessors are static and share one signature, so the same cases can run on each through
    // a plain function pointer.
    const std::pair<const char*, Material* (*)()> accessors[] = {
        {"default", &Material::GetDefault},
        {"default diffuse", &Material::GetDefaultDiffuseMaterial},
    };
    for (const auto& [accessorName, getDefault] : accessors)
    {
        SCOPED_TRACE(accessorName);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The call also makes sure the default exists before the restart. Only its id is kept,
            // because the object itself is gone after TearDown.
            const int oldID = getDefault()->GetInstanceID();
            // The hooks are called by hand in the middle of the test. Each TearDown is paired with
            // a SetUp, so the framework's own TearDown at the end still finds a live fixture.
            TearDown();
            SetUp();
            // Ids are handed out again from the start: objects of the class
            // are made up to the old default's one.
            Object* other = nullptr;
            // At most 16 objects are made while looking for the old id, so a change in how ids are
            // handed out cannot make this loop forever.
            for (int made = 0; c.takerClassID != 0 && made < 16 && other == nullptr; ++made)
            {
                Object* object = Object::Produce(c.takerClassID, 0, kMemBaseObject, kCreateObjectDefault);
                if (object->GetInstanceID() == oldID)
                    other = object;
            }
            // Stops the test if the id was not reached; otherwise the checks below would pass
            // without an object in the old default's place.
            ASSERT_EQ(c.takerClassID != 0, other != nullptr);
            ScopedLogCapture log;
            Material* material = getDefault();
            ASSERT_NE(material, nullptr);
            // Compared as Object pointers because the taker may be a shader. An accessor that
            // trusted the remembered id alone would return the taker here.
            EXPECT_NE(static_cast<Object*>(material), other);
            EXPECT_EQ(material->GetHideFlags(), 13);
            EXPECT_EQ(getDefault(), material);
            EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
        }
    }
}

namespace
{
// One 2D and one cube property allow a mismatch in both directions. No pass uses _Env, so the
// errors must come from assigning and not from drawing.
const char* const kTwoKindsText =
    "Shader \"TwoKinds\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Env (\"Env\", CUBE) = \"\" {} } "
    "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }";

// A texture of another dimension than its property declares is bound all
// the same, after the environment's error and the sheet's, which names the
// property; that holds for a texture set from code and for a saved one
// applied with its placement.
TEST_F(MaterialTest, ATextureOfAnotherDimensionIsBoundAfterTheErrors)
{
    Shader* twoKinds = MakeShader(kTwoKindsText);
    Texture2D* flat = NewObject<Texture2D>();
    ASSERT_TRUE(flat->InitTexture(4, 4, kTexFormatRGBA32, 0));
    Cubemap* cube = NewObject<Cubemap>();
    ASSERT_EQ(flat->GetDimension(), kTexDim2D);
    ASSERT_EQ(cube->GetDimension(), kTexDimCUBE);
    const struct
    {
        const char* property;
        Texture* texture;
        std::vector<std::string> errors;
    } cases[] = {
        {"_MainTex", flat, {}},
        {"_Env", cube, {}},
        {"_MainTex", cube,
         {"Error assigning cubemap texture to 2D texture property: Dimensions must match",
          "Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match"}},
        {"_Env", flat,
         {"Error assigning 2D texture to cubemap texture property: Dimensions must match",
          "Error assigning 2D texture to cubemap texture property '_Env': Dimensions must match"}},
    };
    for (bool saved : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.property) + (saved ? " saved" : " set") + " with a " +
                         GetTextureDimensionName(c.texture->GetDimension()));
            Material* material = Material::CreateMaterial(twoKinds, 0);
            // Asks for the sheet before the log is captured, so messages from building it do not
            // mix with those of the assignment.
            material->GetProperties();
            ScopedLogCapture log;
            if (saved)
            {
                // The saved entry is written directly and reaches the sheet through the rebuild,
                // which takes another path than SetTexture.
                material->GetWritableSavedProperties().m_TexEnvs[MaterialProperty(c.property)].m_Texture =
                    PPtr<Texture>(c.texture);
                material->BuildProperties();
            }
            else
                material->SetTexture(MaterialProperty(c.property), c.texture);
            std::vector<std::string> errors;
            // Only lines about dimensions are collected, so other output does not break the
            // comparison. Each text is cut at its first newline, and one without a newline is kept
            // whole.
            for (const CapturedLine& line : log.lines)
                if (line.text.find("Dimensions must match") != std::string::npos)
                {
                    EXPECT_EQ(line.type, LogType_Error);
                    errors.push_back(line.text.substr(0, line.text.find('\n')));
                }
            EXPECT_EQ(errors, c.errors);
            const Facetry::TexEnv* env = material->GetProperties()->GetTexEnv(MaterialProperty(c.property));
            ASSERT_NE(env, nullptr);
            // After the errors the environment must report the texture that was assigned, its
            // dimension included, and not the dimension the property declares.
            EXPECT_EQ(env->GetTextureID(), c.texture->GetTextureID());
            EXPECT_EQ(env->GetBoundDimension(), c.texture->GetDimension());
        }
}

// An environment bound by id alone (a render target, a lightmap) is not
// checked: only a texture object has a dimension of its own.
TEST_F(MaterialTest, AnIdBoundWithoutItsTextureIsNotChecked)
{
    Material* material = Material::CreateMaterial(MakeShader(kTwoKindsText), 0);
    ScopedLogCapture log;
    // Id 77 has no texture object behind it. The property is a cube, so a check made on the kind
    // of call alone would log an error.
    material->GetWritableProperties()->SetRectTextureID(MaterialProperty("_Env"), 77, 16, 16, 1.0f / 16, 1.0f / 16, 1,
                                                        1);
    EXPECT_EQ(log.Count("Dimensions must match"), 0) << testing::PrintToString(log.Lines());
    EXPECT_EQ(material->GetProperties()->GetTexEnv(MaterialProperty("_Env"))->GetTextureID(), 77u);
}
// A texture set on a property lends it its UV scale and mip bias and takes
// it into its users, so its later changes reach the property; given another
// texture, or let go with its material, the property leaves the first
// texture's users.
TEST_F(MaterialTest, ASetTexturesUVScaleAndMipBiasReachThePropertyAndFollowItsChanges)
{
    Texture2D* first = NewObject<Texture2D>();
    ASSERT_TRUE(first->InitTexture(4, 4, kTexFormatRGBA32, 0));
    first->SetUVScale(0.5f, 0.25f);
    first->SetMipMapBias(0.75f);
    Texture2D* second = NewObject<Texture2D>();
    ASSERT_TRUE(second->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const FastPropertyName name = MaterialProperty("_MainTex");
    Material* material = Material::CreateMaterial(tinted, 0);
    material->SetTexture(name, first);
    // Set twice on purpose: the user list compared below must still hold the environment once, or
    // a single removal would leave a stale pointer in it.
    material->SetTexture(name, first);
    const Facetry::PropertySheet* sheet = material->GetProperties();
    const Facetry::TexEnv* env = sheet->GetTexEnv(name);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetUVScale(), Vector2f(0.5f, 0.25f));
    EXPECT_FLOAT_EQ(env->GetMipBias(), 0.75f);
    EXPECT_EQ(first->GetTexEnvUsers(), (std::vector<Facetry::TexEnv*>{const_cast<Facetry::TexEnv*>(env)}));
    // It draws at the texture's UV scale.
    Matrix4x4f matrix;
    bool identity = true;
    env->PrepareMatrix(FastPropertyName(), sheet, &matrix, identity);
    EXPECT_FALSE(identity);
    // Elements 0 and 5 are the first two diagonal entries of a 4x4 matrix, which scale u and v.
    EXPECT_FLOAT_EQ(matrix[0], 0.5f);
    EXPECT_FLOAT_EQ(matrix[5], 0.25f);

    first->SetUVScale(0.125f, 1.0f);
    first->NotifyUVScaleChanged();
    // No notify call follows the bias change here, and the environment must still report -1.
    first->SetMipMapBias(-1.0f);
    EXPECT_EQ(env->GetUVScale(), Vector2f(0.125f, 1.0f));
    EXPECT_FLOAT_EQ(env->GetMipBias(), -1.0f);
    ASSERT_NE(env->GetScaleOffsetValue(), nullptr);
    // The material's own scale is 1 and its offset 0, so the combined value is the texture's scale
    // alone: (0.125, 1, 0, 0).
    EXPECT_EQ(*env->GetScaleOffsetValue(), Vector4f(0.125f, 1.0f, 0.0f, 0.0f));

    material->SetTexture(name, second);
    EXPECT_TRUE(first->GetTexEnvUsers().empty());
    EXPECT_EQ(second->GetTexEnvUsers().size(), 1u);
    // The second texture has the default scale and bias, so nothing lent by the first one may
    // linger.
    EXPECT_EQ(env->GetUVScale(), Vector2f(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(env->GetMipBias(), 0.0f);
    // The first texture changes again after it was replaced; the environment must not follow it
    // any more.
    first->SetUVScale(0.5f, 0.5f);
    first->NotifyUVScaleChanged();
    EXPECT_EQ(env->GetUVScale(), Vector2f(1.0f, 1.0f));

    // The sheet goes with its material, so env and sheet must not be used after this line; only
    // the texture's side is checked.
    DestroySingleObject(material);
    EXPECT_TRUE(second->GetTexEnvUsers().empty());
}

// A bound texture whose UV scale or mip bias changes marks the material
// that owns the sheet as changed, so its cached pass state is dropped.
TEST_F(MaterialTest, ATexturesScaleOrBiasChangeMarksTheOwningMaterial)
{
    Texture2D* texture = NewObject<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const FastPropertyName name = MaterialProperty("_MainTex");
    Material* material = Material::CreateMaterial(tinted, 0);
    material->SetTexture(name, texture);
    // Clears the changed flag that SetTexture left set, so that the later check can only be met by
    // the texture's own change.
    material->InvalidateDisplayLists();
    ASSERT_FALSE(material->GetPropertiesChanged());
    texture->SetUVScale(0.5f, 1.0f);
    texture->NotifyUVScaleChanged();
    EXPECT_TRUE(material->GetPropertiesChanged());

    // Cleared once more, so the bias is tested apart from the UV scale.
    material->InvalidateDisplayLists();
    texture->SetMipMapBias(-0.5f);
    texture->NotifyMipBiasChanged();
    EXPECT_TRUE(material->GetPropertiesChanged());

    // A sheet that outlives its material (still held elsewhere) forgets it.
    Facetry::PropertySheet* held = material->GetWritableProperties();
    // This extra reference keeps the sheet alive when its material is destroyed, and it has to be
    // matched by the Release at the end.
    held->AddRef();
    DestroySingleObject(material);
    EXPECT_EQ(held->GetOwner(), nullptr);
    texture->SetUVScale(0.25f, 1.0f);
    // The sheet's environment is still among the texture's users, so this call reaches it; with an
    // owner pointer left behind it would touch the destroyed material.
    texture->NotifyUVScaleChanged();
    held->Release();
}

// The texture getter answers from the saved view: a property never given a
// texture has none, whatever the sheet draws with. Without a shader the
// setter reaches the saved view only.
TEST_F(MaterialTest, TexturesAreReadFromTheSavedViewAndSetIntoTheSheetOnlyWithAShader)
{
    Texture2D* texture = NewObject<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const FastPropertyName name = MaterialProperty("_MainTex");
    Material* material = Material::CreateMaterial(tinted, 0);
    // The sheet has an environment for the name from the shader's default, while the getter below
    // still answers null.
    ASSERT_NE(material->GetProperties()->GetTexEnv(name), nullptr);
    EXPECT_EQ(material->GetTexture(name), nullptr);
    material->SetTexture(name, texture);
    EXPECT_EQ(material->GetTexture(name), texture);
    // The id is kept by value, so it can be compared after the texture has been taken out of the
    // saved view.
    const TextureID bound = material->GetProperties()->GetTexEnv(name)->GetTextureID();
    EXPECT_EQ(bound, texture->GetTextureID());

    material->SetShader(nullptr);
    // With no shader set, the null goes into the saved entry alone and the sheet goes on drawing
    // with the earlier id.
    material->SetTexture(name, nullptr);
    EXPECT_EQ(material->GetTexture(name), nullptr);
    EXPECT_EQ(material->GetProperties()->GetTexEnv(name)->GetTextureID(), bound);
}

// Switching failed shaders to the error shader drops every material's
// cached pass state; with no shader listed nothing is touched.
TEST_F(MaterialTest, HandlingShadersWithErrorsTouchesMaterialsOnlyWhenOneFailed)
{
    Material* material = Material::CreateMaterial(tinted, 0);
    // Leaves the changed flag set on purpose. Dropping the cached state clears it, so the flag
    // tells whether the material was touched: still set after the first call, clear after the
    // second.
    material->SetFloat(MaterialProperty("_Gloss"), 0.25f);
    ASSERT_TRUE(material->GetPropertiesChanged());
    Shader::HandleShadersWithErrors();
    EXPECT_TRUE(material->GetPropertiesChanged());
    EXPECT_TRUE(tinted->IsSupported());
    Shader::MarkShaderHasErrors(tinted);
    Shader::HandleShadersWithErrors();
    EXPECT_FALSE(material->GetPropertiesChanged());
    EXPECT_FALSE(tinted->IsSupported());
}

// A copied environment joins its source's texture's users, and each leaves
// on its own; the GUI's override and a texture destroyed first leave
// nothing behind.
TEST_F(MaterialTest, EnvironmentsLeaveTheirTexturesUsersWhenCopiedOverriddenOrDestroyed)
{
    Texture2D* texture = NewObject<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    texture->SetUVScale(0.5f, 1.0f);
    // This environment stands alone, outside any sheet, and is held by pointer so that it can be
    // destroyed after its texture.
    auto source = std::make_unique<Facetry::TexEnv>(kTexDim2D);
    source->SetTextureInfo(texture->GetTextureID(), kTexDim2D, texture, nullptr);
    {
        // The copy adds itself to the texture's users, which makes two, and takes only itself out
        // when the scope ends.
        Facetry::TexEnv copy(*source);
        EXPECT_EQ(copy.GetTexture(), texture);
        EXPECT_EQ(copy.GetUVScale(), Vector2f(0.5f, 1.0f));
        EXPECT_EQ(texture->GetTexEnvUsers().size(), 2u);
    }
    EXPECT_EQ(texture->GetTexEnvUsers(), (std::vector<Facetry::TexEnv*>{source.get()}));
    // The same id is bound again, but without the texture object: the environment leaves the user
    // list and GetTexture gives null.
    source->OverrideTextureInfo(texture->GetTextureID(), 1.0f, 1.0f);
    EXPECT_TRUE(texture->GetTexEnvUsers().empty());
    EXPECT_EQ(source->GetTexture(), nullptr);

    // Bound as an object again, so the texture has a user to let go of when it is destroyed first.
    source->SetTextureInfo(texture->GetTextureID(), kTexDim2D, texture, nullptr);
    DestroySingleObject(texture);
    EXPECT_EQ(source->GetTexture(), nullptr);
    // The destructor runs after the texture is gone and must not try to leave the list of a dead
    // object.
    source.reset();
}
}  // namespace
