// vexel-shader-check's output, and every shader of the data folder through
// the front end for both OpenGL ES renderers.
#include <gtest/gtest.h>

#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"
#include "Tools/ShaderCheck/ShaderCheck.h"

namespace
{
// Runs shader texts through CheckShaderText and compares its three results: the returned status,
// the records written to out and the messages written to diagnostics. The parameter of this suite
// is the renderer number, and each value sends the whole shader table through the check. The plain
// tests further down use one folder shader or short literals to fix the program variants, the
// printed form of the records and the reporting of errors.
class DataFolderShaders : public testing::TestWithParam<int>
{
};

TEST_P(DataFolderShaders, EveryShaderParsesWithoutAnyRecord)
{
    // Guards against a table that is empty or cut short, over which the loop would pass with
    // little or nothing checked.
    ASSERT_GT(kDataFolderShaderCount, 10u);
    for (size_t i = 0; i < kDataFolderShaderCount; ++i)
    {
        std::string out;
        std::string diagnostics;
        EXPECT_EQ(CheckShaderText(kDataFolderShaders[i].text, GetParam(), out, diagnostics), 0)
            << kDataFolderShaders[i].path << ":\n" << diagnostics;
        EXPECT_EQ(diagnostics, "") << kDataFolderShaders[i].path;
        // rfind with position 0 can match at the start alone, so this asks whether the output
        // begins with the shader record.
        EXPECT_EQ(out.rfind("shader \"", 0), 0u) << kDataFolderShaders[i].path;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, DataFolderShaders, testing::Values(8, 11));

TEST(DataFolderShaders, ProgramVariantsFollowTheRenderer)
{
    const DataFolderShader* unlit = FindDataFolderShader("Unlit-Texture.shader");
    ASSERT_NE(unlit, nullptr);
    for (int renderer : {8, 11})
    {
        std::string out;
        std::string diagnostics;
        ASSERT_EQ(CheckShaderText(unlit->text, renderer, out, diagnostics), 0);
        // OpenGL ES 2 keeps the variant named for it; OpenGL ES 3 keeps all
        // and lets the program text decide later.
        EXPECT_NE(out.find(renderer == 8 ? "program \"vp\": 1 sub-programs" : "program \"vp\": 2 sub-programs"),
                  std::string::npos)
            << out;
        // The line break is part of the searched text; without it this would match the GLES3
        // program as well.
        EXPECT_NE(out.find(": !!GLES\n"), std::string::npos) << out;
        EXPECT_EQ(out.find(": !!GLES3\n") != std::string::npos, renderer == 11) << out;
    }
}

TEST(ShaderCheck, PrintsTheRecords)
{
    std::string out;
    std::string diagnostics;
    const int status = CheckShaderText(
        "Shader \"Check\" { Properties { _C (\"Tint\", Color) = (1, 0.5, 0, 1) _T (\"Tex\", 2D) = \"gray\" {} }\n"
        "SubShader { Tags { \"Queue\" = \"Transparent\" } LOD 150 Pass { Name \"one\" Cull Off Blend [_Src] One\n"
        "SetTexture [_T] { combine texture * primary } } UsePass \"Other/ONE\" GrabPass { \"_G\" } }\n"
        "Fallback \"Diffuse\" Dependency \"A\" = \"B\" }",
        11, out, diagnostics);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(diagnostics, "");
    // Lines are looked up one by one, so their order is not checked. The pass name "one" is
    // printed in capitals, Cull Off becomes cull 0, and the single Blend pair is printed for
    // colour and alpha alike.
    for (const char* line :
         {"shader \"Check\"\n", "property _C \"Tint\" Color (1, 0.5, 0, 1)\n",
          "property _T \"Tex\" Texture \"gray\" dimension 2\n", "sub-shader lod 150 \"Queue\"=\"Transparent\"\n",
          "  pass \"ONE\"\n", "    state: zTest 4 zWrite 1 cull 0 colorMask 15\n",
          "    blend: [_Src] 1, [_Src] 1 op 0, 0 alphaTest 0 0\n", "    texture [_T] combine 01010103, 01010103\n",
          "  use pass \"Other/ONE\"\n", "  grab pass \"\" into \"_G\"\n", "fallback \"Diffuse\"\n",
          "dependency \"A\" = \"B\"\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " not in:\n" << out;
}

TEST(ShaderCheck, PrintsErrorsWithTheirLines)
{
    std::string out;
    std::string diagnostics;
    EXPECT_EQ(CheckShaderText("#warning Old\nShader \"E\" {\n SubShader {\n  Pass { Cull Sideways }\n }\n}", 11, out,
                              diagnostics),
              1);
    EXPECT_EQ(out, "");
    // The bad Cull stands on the fourth line, counted from the #warning. Errors come before
    // warnings here, although the warning's line is earlier.
    EXPECT_EQ(diagnostics, "error: line 4: Parse error: syntax error\nwarning: line 1: Old\n");
}

TEST(ShaderCheck, AnErrorRecordedByACompleteParseFails)
{
    std::string out;
    std::string diagnostics;
    EXPECT_EQ(CheckShaderText("Shader \"E\" { SubShader { Pass { BindChannels { Bind \"normal\", color } } } }", 11,
                              out, diagnostics),
              1);
    // The braces are complete, so the parse reaches the end; the binding of normal to color is
    // still an error and makes the status 1.
    EXPECT_EQ(diagnostics, "error: line 0: Invalid channel binding (1 to 2)\n");
}
}  // namespace
