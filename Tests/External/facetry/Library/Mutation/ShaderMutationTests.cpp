// A bounded mutation run over the data folder's shader texts: every damaged
// text either parses or fails with an error record, and leaves the parse
// globals released. Run under the sanitizers it also shows that nothing
// reads past a text or leaks on the error paths.
#include <gtest/gtest.h>

#include <random>

#include "Tests/External/facetry/Library/ParseTestSupport.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_External_facetry_Library_Mutation_ShaderMutationTests
{
using namespace Facetry;

namespace
{
// Fragments that stress the scanner and the grammar where inserted.
const char* const kFragments[] = {
    "{", "}", "\"", "/*", "*/", "//", "[", "]", "[_X]", "(", ")", ",", "-", "+", "*", "=", "\0", "\r", "\n\r",
    "#LINE 99999999999999999999", "#line", "#warning", "#error", "#error x\n", "Category {", "SubShader {",
    "Pass {", "SetTexture [_T] {", "combine texture * primary", "Program \"vp\" {", "SubProgram \"gles \" {",
    "Keywords { \"K\" }", "Stencil {", "Fog {", "Material {", "ColorMaterial", "ColorMask", "ZTest", "Bind",
    "BindChannels { Bind \"x\", attr3 }", "LOD 1e99999", "-999999999999999999999999999999999999999.5", ".", "2D",
    "Tags { \"LightMode\" = \"ShadowCaster\" }", "UsePass \"/\"", "GrabPass {", "Fallback Off", ";",
};

std::string Mutate(const std::string& text, std::mt19937& random)
{
    std::string mutated = text;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int edit = 0; edit < edits; ++edit)
    {
        const size_t size = mutated.size();
        const size_t at = size == 0 ? 0 : random() % size;
        switch (random() % 5)
        {
        case 0:  // overwrite one byte
            if (size > 0)
                mutated[at] = static_cast<char>(random() % 256);
            break;
        case 1:  // drop a run
            mutated.erase(at, 1 + random() % 24);
            break;
        case 2:  // repeat a run
            mutated.insert(at, mutated.substr(at, 1 + random() % 40));
            break;
        case 3:  // insert a fragment (the zero byte as itself)
        {
            const char* fragment = kFragments[random() % (sizeof(kFragments) / sizeof(kFragments[0]))];
            mutated.insert(at, fragment[0] == '\0' ? std::string(1, '\0') : std::string(fragment));
            break;
        }
        default:  // cut the text short
            mutated.resize(at);
            break;
        }
    }
    return mutated;
}

TEST(ShaderMutation, DamagedTextsParseOrFailCleanly)
{
    ASSERT_GT(kDataFolderShaderCount, 0u);
    std::mt19937 random(0x5EED5EED);
    int parsed = 0;
    int failed = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const DataFolderShader& source = kDataFolderShaders[random() % kDataFolderShaderCount];
        const std::string text = Mutate(source.text, random);
        const int renderer = (i & 1) != 0 ? kRendererGLES2 : kRendererGLES3;
        ParseResult result = ParseText(text, renderer);
        if (result.shader)
            ++parsed;
        else
        {
            ++failed;
            ASSERT_TRUE(result.errors.HasErrors()) << "case " << i << " of " << source.path << " failed silently";
        }
        ASSERT_TRUE(g_StateStack.empty()) << "case " << i;
        ASSERT_EQ(g_ParserCurrentShader, nullptr) << "case " << i;
        ASSERT_EQ(g_ParserAllocator, nullptr) << "case " << i;
    }
    // Both outcomes occur, so the run covers the error paths and the
    // construction of records from damaged texts.
    EXPECT_GT(parsed, 100);
    EXPECT_GT(failed, 1000);
}

TEST(ShaderMutation, MoreKeywordsThanTheRegistryHoldsAreDropped)
{
    keywords::Cleanup();
    std::string names;
    for (int i = 0; i < 80; ++i)
        names += "\"MUTATION_KEYWORD_" + std::to_string(i) + "\" ";
    ParseResult result = ParseText("Shader \"K\" { SubShader { Pass { Program \"vp\" { SubProgram { Keywords { " + names +
                                   "} \"!!GLES3 x\" } } } } }");
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    const ShaderKeywordSet& set = FirstPass(result)->programs[kShaderVertex]->subPrograms[0]->keywords;
    // After the 19 built-ins there was room for 45 of the 80 names.
    int enabled = 0;
    for (int k = 0; k < 64; ++k)
        enabled += set.IsEnabled(k) ? 1 : 0;
    EXPECT_EQ(enabled, 45);
    EXPECT_FALSE(set.IsEnabled(0));
    EXPECT_TRUE(set.IsEnabled(19));
    EXPECT_TRUE(set.IsEnabled(63));
    EXPECT_EQ(keywords::Create("MUTATION_KEYWORD_44"), 63);
    EXPECT_EQ(keywords::Create("MUTATION_KEYWORD_45"), 64);
    keywords::Cleanup();
}
}  // namespace
}  // namespace file_External_facetry_Library_Mutation_ShaderMutationTests
