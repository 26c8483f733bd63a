// Shader assets and the name registry: parsing at awake and on a new
// script, the error shader standing in, shadow passes, the stored form,
// the per-frame switch of failed shaders, reloading, legacy names, hidden
// duplicates, baked lookups and parsing on demand.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Shaders_ShaderAssetTests
{
using namespace Facetry;

namespace
{
class ShaderAssetTest : public ShaderRuntimeTest
{
};

TEST_F(ShaderAssetTest, TheNameComesFromTheTextAndBrokenTextFallsBackToTheErrorShader)
{
    Shader* error = InstallErrorShader();
    ASSERT_NE(error, nullptr);
    // The error shader itself answers unsupported, the same as a shader that borrows its run-time
    // shader.
    EXPECT_FALSE(error->IsSupported());
    EXPECT_STREQ(error->GetName(), "Hidden/TestError");

    Shader* shader = NewObject<Shader>();
    // Differs from the name in the text, so the checks below show that parsing replaces it.
    shader->SetName("asset name");
    EXPECT_TRUE(shader->SetScript("Shader \"Declared/Name\" { SubShader { Pass { } } }"));
    EXPECT_STREQ(shader->GetName(), "Declared/Name");
    EXPECT_EQ(shader->GetScriptClassName(), "Declared/Name");
    EXPECT_TRUE(shader->IsSupported());

    StdoutCapture out;
    EXPECT_FALSE(shader->SetScript("Shader \"Broken\" {\n SubShader { Pass { Cull Sideways } } }"));
    const std::string printed = out.Finish();
    EXPECT_NE(printed.find("Unsupported: 'Broken' - Setting to default shader."), std::string::npos) << printed;
    EXPECT_NE(printed.find("error at line 2: Parse error: syntax error"), std::string::npos) << printed;
    EXPECT_FALSE(shader->IsSupported());
    // The same pointer, not an equal copy: the run-time shader of the error shader is shared, and
    // the one from the earlier good text is no longer used.
    EXPECT_EQ(shader->GetRuntimeShader(), error->GetRuntimeShader());
}

// Damaged texts as a data file may carry: each reports its first error at
// its line, and the shader draws with the error shader.
struct DamagedText
{
    std::string text;
    // Only a part of the output: it is searched for, so other printed text around it does not
    // matter.
    std::string printed;
};

class ShaderAssetDamagedText : public ShaderRuntimeTest, public testing::WithParamInterface<DamagedText>
{
};

// An array and not a pointer, so that sizeof counts the text behind the embedded NUL too. The
// suite takes one off for the terminator; building the string from the bare pointer would stop at
// the NUL and test another text.
const char kNulInside[] = "Shader \"S\" {\n SubShader { Pass { Cull Off }\0 } }";

std::string DeepCategories(int depth)
{
    std::string text = "Shader \"Deep\" {\n";
    for (int i = 0; i < depth; ++i)
        text += "Category { ";
    for (int i = 0; i < depth; ++i)
        text += "} ";
    return text + "}";
}

TEST_P(ShaderAssetDamagedText, ReportsTheLineAndUsesTheErrorShader)
{
    Shader* error = InstallErrorShader();
    ASSERT_NE(error, nullptr);
    Shader* shader = NewObject<Shader>();
    StdoutCapture out;
    EXPECT_FALSE(shader->SetScript(GetParam().text));
    const std::string printed = out.Finish();
    EXPECT_NE(printed.find(GetParam().printed), std::string::npos) << printed;
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), error->GetRuntimeShader());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShaderAssetDamagedText,
    testing::Values(
        DamagedText{"Shader \"S\" {\n SubShader {\n Pass { Name \"open }\n}", "error at line 3: Parse error: syntax error"},
        DamagedText{"Shader \"S\" {\n SubShader { Pass { } }\n /* never closed",
                    "error at line 3: Parse error: Block comment not closed (EOF in comment)"},
        DamagedText{DeepCategories(4000), "error at line 2: Parse error: memory exhausted"},
        DamagedText{"Shader \"S\" {\n\n SubShader { Pass { Shimmer On } } }", "error at line 3: Parse error: syntax error"},
        DamagedText{"Shader \"S\" {\n SubShader { Pass {\n Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3 x\" }\n",
                    "error at line 4: Parse error: syntax error"},
        DamagedText{std::string(kNulInside, sizeof(kNulInside) - 1), "error at line 2: Parse error"}));

TEST_F(ShaderAssetTest, WithoutTheErrorShaderABrokenTextLeavesNoRuntimeShader)
{
    StdoutCapture out;
    ScopedLogCapture log;
    // No error shader was installed, so there is nothing to stand in once this parse fails.
    // GetRuntimeShader then gives null, and callers have to expect that.
    Shader* shader = MakeShader("not a shader");
    out.Finish();
    EXPECT_EQ(Shader::GetDefault(), nullptr);
    EXPECT_EQ(shader->GetRuntimeShader(), nullptr);
}

TEST_F(ShaderAssetTest, StoredShadersAreAlwaysBaked)
{
    Shader* source = MakeShader("Shader \"Stored\" { SubShader { Pass { } } }");
    // Cleared on purpose: the flag read back must be true whatever the source object held.
    source->SetShaderIsBaked(false);
    Shader* target = NewObject<Shader>();
    const std::vector<uint8_t> bytes = WriteThenRead(*source, *target);
    EXPECT_TRUE(target->GetShaderIsBaked());
    // The flag closes the stored data. Padded to four bytes the end reads 1 0 0 0 and the fourth
    // byte from the end holds it; without padding the last byte does. The OR accepts both layouts.
    EXPECT_EQ(bytes.back() | bytes[bytes.size() - 4], 1);
    TypeTree tree = GenerateRootedTypeTree(*source, "Shader");
    EXPECT_EQ(TypeAt(tree, "m_Dependencies"), "vector");
    EXPECT_EQ(TypeAt(tree, "m_ShaderIsBaked"), "bool");
    EXPECT_EQ(TypeAt(tree, "m_Script"), "string");
}

TEST_F(ShaderAssetTest, ShadowPassesComeFromTheEarliestSubShader)
{
    // The first sub-shader asks for LOD 900 and writes its tag value in lower case; the second
    // forbids shadow casting, yet has a caster at pass 1 and a collector at pass 2.
    Shader* shader = MakeShader(
        "Shader \"Shadows\" { SubShader { LOD 900 Pass { Name \"first\" Tags { \"LightMode\" = \"shadowcaster\" } } } "
        "SubShader { Tags { \"ForceNoShadowCasting\" = \"True\" } Pass { } Pass { Name \"second\" Tags { "
        "\"LightMode\" = \"ShadowCaster\" } } Pass { Tags { \"LightMode\" = \"ShadowCollector\" } } } }");
    // A limit of 200 rules out the LOD 900 sub-shader. PostLoad has to come after it, because it
    // makes the choice anew and index 1 becomes active.
    shader->GetRuntimeShader()->SetMaximumLOD(200);
    shader->PostLoad();
    ASSERT_EQ(shader->GetActiveSubShaderIndex(), 1);
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    // The caster still comes from sub-shader 0, though that one is not active. Pass names are kept
    // in upper case, so "first" reads back as "FIRST".
    EXPECT_EQ(shader->GetShadowCasterPass()->GetName(), "FIRST");
    // The second sub-shader casts no shadows; collectors are not gated.
    EXPECT_EQ(shader->GetShadowCasterPassToUse(1), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPassToUse(0)->GetName(), "FIRST");
    ASSERT_NE(shader->GetShadowCollectorPassToUse(1), nullptr);
    EXPECT_EQ(shader->GetShadowCollectorPassToUse(1), shader->GetRuntimeShader()->GetSubShader(1).GetPass(2));
    // Sub-shader 0 has no collector of its own and is given the shader-wide one.
    EXPECT_EQ(shader->GetShadowCollectorPassToUse(0), shader->GetShadowCollectorPass());
    // The text says "True" and the question "true": tag values match without regard to case. The
    // answer is the index of the sub-shader.
    EXPECT_EQ(shader->GetSubShaderWithTagValue(GetShaderTagID("ForceNoShadowCasting"), GetShaderTagID("true")), 1);
}

TEST_F(ShaderAssetTest, FailedShadersSwitchToTheErrorShaderOnceAFrame)
{
    Shader* error = InstallErrorShader();
    Shader* shader = MakeShader("Shader \"Failing\" { SubShader { Pass { } } }");
    IntShader* own = shader->GetRuntimeShader();
    // Without this difference the comparison after the switch would hold even if nothing had been
    // switched.
    ASSERT_NE(own, error->GetRuntimeShader());
    // With nothing marked the call must leave a working shader alone.
    Shader::HandleShadersWithErrors();
    EXPECT_EQ(shader->GetRuntimeShader(), own);
    Shader::MarkShaderHasErrors(shader);
    // Marking the same shader twice, or marking null, must do no harm when the marks are worked
    // off.
    Shader::MarkShaderHasErrors(shader);
    Shader::MarkShaderHasErrors(nullptr);
    Shader::HandleShadersWithErrors();
    EXPECT_EQ(shader->GetRuntimeShader(), error->GetRuntimeShader());
    EXPECT_FALSE(shader->IsSupported());
    // The error shader is only lent: after the switch it must still be whole, with its one
    // sub-shader.
    EXPECT_EQ(error->GetRuntimeShader()->GetSubShaders().size(), 1u);
}

TEST_F(ShaderAssetTest, ReloadingReparsesEveryShaderButTheErrorShader)
{
    Shader* error = InstallErrorShader();
    IntShader* errorRuntime = error->GetRuntimeShader();
    Shader* good = MakeShader("Shader \"Good\" { SubShader { Pass { } } }");
    StdoutCapture out;
    Shader* failed = MakeShader("Shader \"Bad\" { ; }");
    out.Finish();
    ASSERT_FALSE(failed->IsSupported());

    std::vector<int> ids;
    // Fills the list with the ids of all three shaders, the error shader among them, and
    // RecreateAllShaders takes the same list. In between, the good shader has no run-time shader
    // and is flagged for parsing, while the failed one keeps pointing at the error shader's.
    Shader::DeleteAllShaders(ids);
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(good->GetRuntimeShader(), nullptr);
    EXPECT_TRUE(good->GetNeedsParsing());
    EXPECT_EQ(failed->GetRuntimeShader(), errorRuntime);
    EXPECT_EQ(error->GetRuntimeShader(), errorRuntime);

    // The bad text fails again when it is parsed anew, so its messages need a second capture.
    StdoutCapture again;
    Shader::RecreateAllShaders(ids);
    again.Finish();
    EXPECT_TRUE(good->IsSupported());
    EXPECT_FALSE(good->GetNeedsParsing());
    EXPECT_EQ(error->GetRuntimeShader(), errorRuntime);
}

TEST(ShaderLifetime, TheRuntimeStartHandsTheDeviceTheShaderReloadAndTheEndTakesItBack)
{
    // The second round shows that a start sets the callback again after an end has cleared it.
    for (int round = 0; round < 2; ++round)
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        EXPECT_EQ(GetGfxReloadCallbacks().reloadAllShaders, &Shader::ReloadAllShaders) << round;
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
        EXPECT_EQ(GetGfxReloadCallbacks().reloadAllShaders, nullptr) << round;
    }
}

// The error shader of one run is not the fallback of the next: once its
// object is gone, the end of the run frees its run-time shader. Kept, a
// shader made after a new start would be handed it, with property names
// the end of the old run forgot.
TEST_F(ShaderAssetTest, TheRuntimeEndLeavesNoErrorShaderFallbackForTheNextRun)
{
    Shader* error = InstallErrorShader();
    ASSERT_NE(error, nullptr);
    IntShader* fallback = Shader::GetDefaultRuntimeShader();
    ASSERT_NE(fallback, nullptr);
    StdoutCapture out;
    Shader* borrower = MakeShader("Shader \"Bad\" { ; }");
    out.Finish();
    ASSERT_EQ(borrower->GetRuntimeShader(), fallback);
    // The borrower goes first, while the run-time shader it points at is still there.
    DestroySingleObject(borrower);
    DestroySingleObject(error);
    // The asset and its run-time shader have separate lives: the first is gone with its object,
    // the second stays until the clean-up.
    EXPECT_EQ(Shader::GetDefault(), nullptr);
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), fallback) << "still the fallback until the run ends";

    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), nullptr);
    // Started again so that the fixture's teardown and later tests find a running runtime.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

TEST_F(ShaderAssetTest, LoadedOffTheMainThreadAShaderWaitsForItsParse)
{
    InstallErrorShader();
    Shader* shader = NewObject<Shader>();
    // Stores the text without parsing it; SetScript would parse at once and leave nothing to wait
    // for.
    shader->SetScriptDontDirty("Shader \"Waiting\" { SubShader { Pass { } } }");
    shader->AwakeFromLoadThreaded();
    EXPECT_EQ(shader->GetRuntimeShader(), nullptr);
    EXPECT_TRUE(shader->GetNeedsParsing());
    // The main-thread awake does the parse that the threaded one put off, and clears the flag.
    shader->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_FALSE(shader->GetNeedsParsing());
}

// The registry.
struct LegacyCase
{
    const char* asked;
    const char* registered;
    // False rows pin the names that must not be renamed.
    bool found;
};

class ShaderRegistryLegacy : public ShaderRuntimeTest, public testing::WithParamInterface<LegacyCase>
{
};

TEST_P(ShaderRegistryLegacy, RenamesOnce)
{
    Shader* shader = MakeShader("Shader \"X\" { SubShader { Pass { } } }");
    // The registry goes by the name given here, not by the "X" in the text.
    mapper->AddShader(shader, GetParam().registered);
    EXPECT_EQ(mapper->FindShader(GetParam().asked) == shader, GetParam().found) << GetParam().asked;
}

// Matching is exact: " Diffuse" with a leading space is a legacy name, but "Diffuse " with a
// trailing one and "diffuse" in lower case find nothing.
INSTANTIATE_TEST_SUITE_P(Table, ShaderRegistryLegacy,
                         testing::Values(LegacyCase{" Diffuse", "Diffuse", true}, LegacyCase{"Diffuse ", "Diffuse", false},
                                         LegacyCase{"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse", true},
                                         LegacyCase{"Alpha/Glossy", "Transparent/Specular", true},
                                         LegacyCase{"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
                                                    "Nature/Terrain/Diffuse", true},
                                         LegacyCase{"diffuse", "Diffuse", false}));

TEST_F(ShaderRuntimeTest, RegisteredLegacyNameWinsOverRenaming)
{
    Shader* current = MakeShader("Shader \"A\" { SubShader { Pass { } } }");
    Shader* legacy = MakeShader("Shader \"B\" { SubShader { Pass { } } }");
    mapper->AddShader(current, "Diffuse");
    mapper->AddShader(legacy, " Diffuse");
    // The name is looked up as asked first, and the renaming is tried only when that finds
    // nothing.
    EXPECT_EQ(mapper->FindShader(" Diffuse"), legacy);
    EXPECT_EQ(GetNonLegacyShaderName(" Diffuse (fast)"), std::string("Legacy Shaders/Diffuse Fast"));
    // Null means that the name is not a legacy one.
    EXPECT_EQ(GetNonLegacyShaderName("Diffuse"), nullptr);
}

TEST_F(ShaderRuntimeTest, HiddenDuplicatesLoseToOthers)
{
    for (int hiddenCase = 0; hiddenCase < 3; ++hiddenCase)
    {
        Shader* earlier = MakeShader("Shader \"E\" { SubShader { Pass { } } }");
        Shader* later = MakeShader("Shader \"L\" { SubShader { Pass { } } }");
        // The expectations below rest on this order of the ids, so it is checked and not assumed.
        ASSERT_LT(later->GetInstanceID(), earlier->GetInstanceID());
        // Run-time ids count down: the map orders the later-made shader first.
        Shader* first = later;
        Shader* second = earlier;
        // Round 0 hides only the second in map order, round 1 only the first, round 2 both. The
        // visible one wins in rounds 0 and 1; with both hidden the first in the map does.
        first->SetHideFlags(hiddenCase == 1 ? 13 : 0);
        second->SetHideFlags(hiddenCase == 0 || hiddenCase == 2 ? 13 : 0);
        if (hiddenCase == 2)
            first->SetHideFlags(13);
        // A name for each round, or the shaders of earlier rounds would compete too.
        const std::string name = "Dup" + std::to_string(hiddenCase);
        mapper->AddShader(earlier, name);
        mapper->AddShader(later, name);
        Shader* expected = hiddenCase == 1 ? second : first;
        EXPECT_EQ(mapper->FindShader(name), expected) << hiddenCase;
    }
}

TEST_F(ShaderRuntimeTest, RegistryStoresObjectsToNamesAndRebuildsOnRead)
{
    Shader* shader = MakeShader("Shader \"S\" { SubShader { Pass { } } }");
    mapper->AddShader(shader, "Stored/Name");
    ScriptMapper* copy = NewObject<ScriptMapper>();
    WriteThenRead(*mapper, *copy);
    // Only objects and their names are stored, so finding by name works on the copy only if
    // reading rebuilt the way back.
    EXPECT_EQ(copy->FindShader("Stored/Name"), shader);
    TypeTree tree = GenerateRootedTypeTree(*mapper, "ScriptMapper");
    EXPECT_EQ(TypeAt(tree, "m_Shaders"), "NameToObjectMap");
    EXPECT_EQ(TypeAt(tree, "m_Shaders.m_ObjectToName"), "map");
}

TEST_F(ShaderRuntimeTest, BakedLookupsUseOnlyTheDependencyList)
{
    Shader* registered = RegisterShader("Shader \"Reg\" { SubShader { Pass { } } }");
    std::vector<PPtr<Shader>> dependencies;
    // The shader is registered, but a baked lookup sees just the list, which is still empty, and
    // adds nothing to it.
    EXPECT_EQ(FindFacetryShader("Reg", dependencies, true), nullptr);
    EXPECT_TRUE(dependencies.empty());
    EXPECT_EQ(FindFacetryShader("Reg", dependencies, false), registered);
    // A lookup that is not baked records what it finds; asking again must not record it twice.
    EXPECT_EQ(FindFacetryShader("Reg", dependencies, false), registered);
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(FindFacetryShader("Reg", dependencies, true), registered);
    EXPECT_EQ(dependencies.size(), 1u);
}

TEST_F(ShaderRuntimeTest, AWaitingShaderIsParsedWhenLookedUpAndTheParsedNameIsRestored)
{
    Shader* waiting = NewObject<Shader>();
    waiting->SetScriptDontDirty("Shader \"Later\" { SubShader { Pass { Cull Front } } }");
    waiting->AwakeFromLoadThreaded();
    // Registered by hand, since the name in its text has not been parsed yet.
    mapper->AddShader(waiting, "Later");
    // The fallback makes this parse look up "Later", and the waiting shader is parsed in the
    // middle of it.
    Shader* user = MakeShader("Shader \"Now\" { SubShader { Pass { } } Fallback \"Later\" }");
    EXPECT_FALSE(waiting->GetNeedsParsing());
    EXPECT_TRUE(waiting->IsSupported());
    EXPECT_EQ(user->GetRuntimeShader()->GetSubShaders().size(), 2u);
    EXPECT_STREQ(user->GetName(), "Now");
    // The inner parse sets this global to "Later"; it has to read "Now" again once the outer one
    // goes on.
    EXPECT_EQ(g_LastParsedShaderName, "Now");
}

TEST_F(ShaderRuntimeTest, ShadersThatFallBackToEachOtherDoNotLoop)
{
    Shader* a = NewObject<Shader>();
    Shader* b = NewObject<Shader>();
    a->SetScriptDontDirty("Shader \"CycleA\" { SubShader { Pass { } } Fallback \"CycleB\" }");
    b->SetScriptDontDirty("Shader \"CycleB\" { SubShader { Pass { } } Fallback \"CycleA\" }");
    a->AwakeFromLoadThreaded();
    b->AwakeFromLoadThreaded();
    mapper->AddShader(a, "CycleA");
    mapper->AddShader(b, "CycleB");
    StdoutCapture out;
    // Parsing a looks up b, whose parse looks up a again while a is still unfinished. That inner
    // lookup must not start a third parse.
    ParseShaderIfNeeded(a);
    out.Finish();
    EXPECT_TRUE(a->IsSupported());
    EXPECT_TRUE(b->IsSupported());
    // One of its own and one from b: b passed on only its own, having taken none from the
    // unfinished a.
    EXPECT_EQ(a->GetRuntimeShader()->GetSubShaders().size(), 2u);
}
}  // namespace
}  // namespace file_Runtime_Shaders_ShaderAssetTests
