// Grab passes: the grab size, named grabs copied once per camera, the
// default grab replaced and returned, the texture matrix, and the frame's
// clean-up.
#include <gtest/gtest.h>

#include "External/facetry/Library/TexEnv.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Shaders_GrabPassTests
{
using namespace Facetry;

namespace
{
// Stands in for the renderer and records what the passes ask for. The texture handles are plain
// counters turned into pointers, 1 for the first, so they can be compared but must not be
// dereferenced.
class RecordingGrabServices : public GrabPassServices
{
public:
    bool GetCurrentCamera(CameraInfo& out) override
    {
        if (!hasCamera)
            return false;
        out = camera;
        return true;
    }
    GrabTexture GetTempBuffer(int width, int height, int format) override
    {
        // Size and format are noted before a refusal, so a refused request still appears here,
        // while made counts just the textures handed out.
        sizes.emplace_back(width, height);
        formats.push_back(format);
        return refuse ? nullptr : reinterpret_cast<GrabTexture>(static_cast<uintptr_t>(++made));
    }
    void ReleaseTempBuffer(GrabTexture texture) override { released.push_back(texture); }
    void GrabPixels(GrabTexture texture, const int*) override { grabbed.push_back(texture); }
    TexEnv* PublishAsGlobalTexture(GrabTexture, FastPropertyName name) override
    {
        published.push_back(name);
        // Every publication returns the same TexEnv, so the tests see the state left by the latest
        // grab.
        return &env;
    }

    bool hasCamera = true;
    bool refuse = false;
    // The fractions tell rounding from truncation: 100.4 becomes 100 and 50.6 becomes 51.
    CameraInfo camera{false, 0, 0, 100.4f, 50.6f, {0, 0, 100, 51}, false, Matrix4x4f::identity};
    int made = 0;
    std::vector<std::pair<int, int>> sizes;
    std::vector<int> formats;
    std::vector<GrabTexture> released;
    std::vector<GrabTexture> grabbed;
    std::vector<FastPropertyName> published;
    TexEnv env;
};

class GrabPassTest : public ShaderRuntimeTest
{
protected:
    void SetUp() override
    {
        ShaderRuntimeTest::SetUp();
        SetGrabPassServices(&services);
        // Passes 0 and 1 are default grabs, 2 and 3 share the name _Named. The tests pick passes
        // by these indices.
        shader = MakeShader(
            "Shader \"Grabs\" { SubShader { GrabPass { } GrabPass { } GrabPass { \"_Named\" } GrabPass { \"_Named\" } } }");
    }
    Pass* GrabPassAt(int index) { return shader->GetRuntimeShader()->GetSubShader(0).GetPass(index); }

    RecordingGrabServices services;
    Shader* shader = nullptr;
};

TEST_F(GrabPassTest, NamedGrabsCopyOncePerCameraAndDefaultGrabsReplaceEachOther)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GrabPassAt(i)->ApplyPass(0, g_GlobalProperties, shader), nullptr);
    // Default, default (the first returned), named, named again (reused).
    EXPECT_EQ(services.made, 3);
    EXPECT_EQ(services.grabbed.size(), 3u);
    ASSERT_EQ(services.released.size(), 1u);
    // Handle 1 is the first default grab, given back when the second one takes its place.
    EXPECT_EQ(services.released[0], reinterpret_cast<GrabPassServices::GrabTexture>(1));
    EXPECT_EQ(services.sizes[0], std::make_pair(100, 51));
    EXPECT_EQ(services.formats[0], 7);
    EXPECT_EQ(services.published[0], FastPropertyName("_GrabTexture"));
    // Index 3 is the fourth pass, which grabbed nothing new: a reused texture is still published
    // again.
    EXPECT_EQ(services.published[3], FastPropertyName("_Named"));
    EXPECT_EQ(GetGrabPassTextureCount(), 2);
    EXPECT_EQ(services.env.GetTexGen(), kTexGenEyeLinear);
    EXPECT_EQ(services.env.GetMatrix().Get(1, 1), 0.5f);

    ClearGrabPassFrameState();
    // One release from the replaced default grab plus the two textures still held, the second
    // default and the named one.
    EXPECT_EQ(services.released.size(), 3u);
    EXPECT_EQ(GetGrabPassTextureCount(), 0);
}

TEST_F(GrabPassTest, TheActiveRenderTextureSetsTheSizeAndHdrTheFormat)
{
    services.camera.hasActiveRenderTexture = true;
    services.camera.renderTextureWidth = 512;
    services.camera.renderTextureHeight = 256;
    services.camera.hdr = true;
    GrabPassAt(0)->ApplyPass(0, g_GlobalProperties, shader);
    // The render texture's size wins over the camera rectangle, which is still 100 by 51 here.
    EXPECT_EQ(services.sizes[0], std::make_pair(512, 256));
    EXPECT_EQ(services.formats[0], 9);
}

TEST_F(GrabPassTest, WithoutTextureOriginAtTheBottomTheMatrixFlips)
{
    device->SetUsesOpenGLTextureCoords(false);
    GrabPassAt(0)->ApplyPass(0, g_GlobalProperties, shader);
    // Same scale as in the upright case, 0.5, with the sign turned for the vertical axis.
    EXPECT_EQ(services.env.GetMatrix().Get(1, 1), -0.5f);
}

TEST_F(GrabPassTest, NothingHappensWithoutACameraOrATexture)
{
    services.hasCamera = false;
    GrabPassAt(0)->ApplyPass(0, g_GlobalProperties, shader);
    EXPECT_EQ(services.made, 0);
    services.hasCamera = true;
    services.refuse = true;
    // Pass 2 is a named grab, so its name can be kept even though the buffer was refused.
    GrabPassAt(2)->ApplyPass(0, g_GlobalProperties, shader);
    EXPECT_TRUE(services.grabbed.empty());
    EXPECT_TRUE(services.published.empty());
    // The name is recorded without a texture.
    EXPECT_EQ(GetGrabPassTextureCount(), 1);
    DidClearAllTempRenderTextures();
    EXPECT_EQ(GetGrabPassTextureCount(), 0);
    // The forgotten entry had no texture, so there was nothing to hand back.
    EXPECT_TRUE(services.released.empty());
}

TEST_F(GrabPassTest, ABadCameraRectangleGrabsNothingLarge)
{
    // Converting a NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion. The NaN width and the negative height both come out as 0, and the buffer is
    // still requested with that size.
    services.camera.rectWidth = std::numeric_limits<float>::quiet_NaN();
    services.camera.rectHeight = -20;
    GrabPassAt(0)->ApplyPass(0, g_GlobalProperties, shader);
    EXPECT_EQ(services.sizes[0], std::make_pair(0, 0));
}
}  // namespace
}  // namespace file_Runtime_Shaders_GrabPassTests
