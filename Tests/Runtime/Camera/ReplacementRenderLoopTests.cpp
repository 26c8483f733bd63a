// Replacement-shader rendering: the tag match as a table, the entry order,
// and renderers drawn with the replacement shader's passes on both OpenGL
// ES devices.
#include <gtest/gtest.h>

#include "External/facetry/Library/ShaderTags.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"
#include "Tests/Runtime/Camera/TestQuadRenderer.h"

namespace
{
// Sub-shader 0 for opaque materials (red), 1 for transparent ones (green,
// then blue added by a second pass). No depth test: the draw order shows.
const char* const kReplacement =
    "Shader \"Test/Replacement\" {"
    " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { ZTest Always Color (1, 0, 0, 1) } }"
    " SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { ZTest Always Color (0, 1, 0, 1) }"
    "   Pass { ZTest Always Blend One One Color (0, 0, 1, 1) } } }";

// The pass is magenta, a colour none of the expected pixels has, so a draw with the material's own
// shader instead of the replacement would fail the pixel checks. With empty tags the sub-shader
// has no tag block.
std::string MaterialShader(const char* name, const char* tags)
{
    return std::string("Shader \"") + name + "\" { SubShader { " + tags + " Pass { Color (1, 0, 1, 1) } } }";
}

class ReplacementTest : public RenderLoopDeviceTest
{
protected:
    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so the failure is
        // asked for here before any shader is registered.
        if (HasFatalFailure())
            return;
        m_Replacement = RegisterShader(kReplacement);
        m_Opaque = MaterialFor(MaterialShader("Test/Opaque", "Tags { \"RenderType\" = \"Opaque\" }"));
        m_Transparent = MaterialFor(MaterialShader("Test/Transparent", "Tags { \"RenderType\" = \"Transparent\" }"));
        // kReplacement has no sub-shader with this RenderType value, so such a material is
        // expected to be left out when the tag is matched.
        m_Cutout = MaterialFor(MaterialShader("Test/Cutout", "Tags { \"RenderType\" = \"TransparentCutout\" }"));
        m_Untagged = MaterialFor(MaterialShader("Test/Untagged", ""));
    }

    Shader* m_Replacement = nullptr;
    Vexel::Material* m_Opaque = nullptr;
    Vexel::Material* m_Transparent = nullptr;
    Vexel::Material* m_Cutout = nullptr;
    Vexel::Material* m_Untagged = nullptr;
};

TEST_P(ReplacementTest, TheTagPicksTheSubShader)
{
    struct Case
    {
        Vexel::Material* material;
        const char* tag;
        int expected;  // -1: left out
    };
    const Case cases[] = {
        {m_Opaque, "RenderType", 0},  {m_Transparent, "RenderType", 1}, {m_Cutout, "RenderType", -1},
        {m_Untagged, "RenderType", -1}, {m_Opaque, "Queue", -1},        {m_Untagged, "", 0},
        {m_Transparent, "", 0},         {m_Cutout, "", 0},
    };
    for (const Case& c : cases)
    {
        Vexel::Material* material = c.material;
        SCOPED_TRACE(std::string(material->GetShader()->GetName()) + " / " + c.tag);
        RenderObjectsReplacement list(kMemTempAlloc);
        const bool noTag = c.tag[0] == 0;
        // AddReplacementObject is told that there is no tag, FindReplacementSubShader below that
        // there is one, so noTag goes in as it is here and negated there.
        AddReplacementObject(list, material, m_Replacement, noTag, Facetry::GetShaderTagID(c.tag), nullptr, 1.0f, 3,
                             0, 7);
        // The material's value for the tag is looked for among the replacement's sub-shaders:
        // m_Transparent has RenderType Transparent, which sub-shader 1 carries, so 1. Neither
        // shader sets Queue, so that gives -1, and without a tag the answer is 0 even for
        // m_Untagged.
        EXPECT_EQ(FindReplacementSubShader(material->GetShader(), m_Replacement, !noTag,
                                           Facetry::GetShaderTagID(c.tag)),
                  c.expected);
        if (c.expected < 0)
        {
            EXPECT_TRUE(list.empty());
            continue;
        }
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].subShaderIndex, c.expected);
        EXPECT_EQ(list[0].material, material);
        EXPECT_EQ(list[0].shader, m_Replacement);
        EXPECT_EQ(list[0].materialIndex, 3);
        EXPECT_EQ(list[0].distanceSortPriority, 7);
    }
}

TEST(ReplacementSorterTest, LayersThenSubShaderThenNearestThenPriority)
{
    struct Entry
    {
        // The low 16 bits are the sorting layer and the high 16 the order in it, each signed.
        // Compared as one unsigned number, 0x0000FFFF and 0xFFFF0000 would go after 0 instead of
        // before it.
        uint32_t layering;
        int subShader;
        // The larger depth goes first, 5 before 2 before -4, and at equal depth the higher
        // priority, 9 before 3. The sub-shader counts before both, so the entry with depth 9 in
        // sub-shader 1 is last.
        float depth;
        uint16_t priority;
    };
    // Listed in the expected order.
    const Entry entries[] = {
        {0x0000FFFFu, 1, 0.0f, 0},  // sorting layer -1
        {0xFFFF0000u, 1, 0.0f, 0},  // layer 0, sorting order -1
        {0x00000000u, 0, 5.0f, 0},  {0x00000000u, 0, 2.0f, 9}, {0x00000000u, 0, 2.0f, 3},
        {0x00000000u, 0, -4.0f, 0}, {0x00000000u, 1, 9.0f, 0},
    };
    std::vector<RODataReplacement> expected;
    for (const Entry& e : entries)
        expected.push_back(RODataReplacement{e.depth, e.subShader, nullptr, nullptr, nullptr, 0, e.layering, e.priority});
    // Reversed, so that the sorter has to move the entries. No two are equal on every key, so only
    // one result is right and std::sort need not be stable.
    std::vector<RODataReplacement> shuffled(expected.rbegin(), expected.rend());
    std::sort(shuffled.begin(), shuffled.end(), ROSorterReplacement());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(shuffled[i].layeringData, expected[i].layeringData) << i;
        EXPECT_EQ(shuffled[i].subShaderIndex, expected[i].subShaderIndex) << i;
        EXPECT_EQ(shuffled[i].depth, expected[i].depth) << i;
        EXPECT_EQ(shuffled[i].distanceSortPriority, expected[i].distanceSortPriority) << i;
    }
    // Equal on every key: neither first.
    EXPECT_FALSE(ROSorterReplacement()(expected[3], expected[3]));
}

TEST_P(ReplacementTest, RenderersDrawEveryPassOfTheMatchedSubShaderNearestFirst)
{
    std::vector<std::string> log;
    TestQuadRenderer nearOpaque("nearOpaque", &log), farOpaque("farOpaque", &log);
    TestQuadRenderer transparent("transparent", &log), cutout("cutout", &log);
    nearOpaque.materials = {m_Opaque};
    // The second slot is a cutout and matches nothing, so the log must have farOpaque:0 and no
    // farOpaque:1.
    farOpaque.materials = {m_Opaque, m_Cutout};
    transparent.materials = {m_Transparent};
    cutout.materials = {m_Cutout};
    Camera& camera = m_Objects.MakeCamera("camera");
    GetRenderManager().SetCurrentCamera(&camera);
    RenderTexture::SetActive(nullptr);
    Device().SetProjectionMatrix(camera.GetProjectionMatrix());
    SetDefaultStates();
    Fill(nullptr, 0, 0, 0);
    // Left half near, right half far, a cutout in front of everything.
    dynamic_array<VisibleNode> nodes(kMemTempAlloc);
    nodes.push_back(transparent.MakeNode(Vector3f(2, 0, 8), 2.0f));
    nodes.push_back(farOpaque.MakeNode(Vector3f(-1, 0, 10), 2.0f));
    nodes.push_back(cutout.MakeNode(Vector3f(0, 0, 3), 5.0f));
    nodes.push_back(nearOpaque.MakeNode(Vector3f(-2, 0, 5), 1.0f));
    RenderSceneShaderReplacement(nodes, m_Replacement, "RenderType");
    // Sub-shader order outranks distance: transparent at z 8 follows farOpaque at z 10. It is
    // logged twice because sub-shader 1 has two passes.
    const std::vector<std::string> order = {"nearOpaque:0", "farOpaque:0", "transparent:0", "transparent:0"};
    EXPECT_EQ(log, order);
    EXPECT_EQ(ReadTarget(nullptr, 12, 32), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadTarget(nullptr, 50, 32), Pixel(0, 255, 255, 255));
    EXPECT_EQ(ReadTarget(nullptr, 32, 2), Pixel(0, 0, 0, 255));
    // The view is the camera's and no object scale is left behind.
    EXPECT_EQ(Matrix4x4f(Device().GetViewMatrix()).Get(2, 2), camera.GetWorldToCameraMatrix().Get(2, 2));

    // Without a tag every slot draws with sub-shader 0: four objects, five
    // slots, all red.
    log.clear();
    Fill(nullptr, 0, 0, 0);
    RenderSceneShaderReplacement(nodes, m_Replacement, "");
    // The slots number 1 + 2 + 1 + 1, and sub-shader 0 has a single pass, so each slot logs once.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(ReadTarget(nullptr, 50, 32), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadTarget(nullptr, 32, 2), Pixel(255, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());

    // An empty list draws nothing but sets the view.
    log.clear();
    // The call before left the camera's view on the device; identity replaces it so that the check
    // below does not just read that one again.
    Device().SetViewMatrix(Matrix4x4f::identity.GetPtr());
    RenderSceneShaderReplacement(dynamic_array<VisibleNode>(kMemTempAlloc), m_Replacement, "RenderType");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Matrix4x4f(Device().GetViewMatrix()).Get(2, 2), camera.GetWorldToCameraMatrix().Get(2, 2));
}

INSTANTIATE_TEST_SUITE_P(Devices, ReplacementTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
