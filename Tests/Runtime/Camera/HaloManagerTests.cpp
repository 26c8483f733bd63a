// Halos: handles and records, the near fade, and halos drawn on both
// OpenGL ES devices with the data folder's halo shader, read back.
#include <gtest/gtest.h>

#include "External/facetry/Library/Facetry.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/MaterialHelpers.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"

namespace
{
const char* OpaqueUnlitShaderText()
{
    return "Shader \"Test/Unlit\" { SubShader { Pass { Lighting Off Color (1, 1, 1, 1) } } Fallback Off }";
}

// The fade is measured in multiples of the halo's size: at a distance of one size the factor is
// 1/256, from two sizes on it is full, and between them it grows evenly. A channel of 200 gives
// 100.8 at 129/256 and 50.8 at 65/256, so the tolerance of 1 accepts either rounding.
TEST(HaloColorTest, FadesInBetweenOneAndTwoSizes)
{
    struct Case
    {
        float z, size;
        uint8_t expected;
    };
    const Case cases[] = {
        {-1.0f, 1.0f, 0},     // factor 1/256
        {-2.0f, 1.0f, 200},   // full
        {-9.0f, 1.0f, 200},   // full
        {-1.5f, 1.0f, 100},   // factor 129/256
        {-3.0f, 2.0f, 100},   // the same in units of the size
        {-1.25f, 1.0f, 50},   // factor 65/256
    };
    for (const Case& c : cases)
    {
        const ColorRGBA32 faded = FadeHaloColor(ColorRGBA32(200, 200, 200, 200), c.z, c.size);
        EXPECT_NEAR(faded.r, c.expected, 1) << c.z;
        // The input has equal channels, so this shows that alpha fades by the same factor as the
        // colour.
        EXPECT_EQ(faded.r, faded.a);
    }
    // The two ends are checked exactly: 255 * 1/256 lies just below 1 and must be cut to 0, while
    // the full factor must keep even a channel of 1.
    EXPECT_EQ(FadeHaloColor(ColorRGBA32(255, 255, 255, 255), -1.0f, 1.0f).g, 0);
    EXPECT_EQ(FadeHaloColor(ColorRGBA32(255, 128, 1, 7), -2.0f, 1.0f).b, 1);
}

class HaloManagerTest : public RenderLoopDeviceTest
{
protected:
    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        RegisterDataShader("Internal-Halo.shader");
        m_Halos = m_Objects.Make<HaloManager>();
        // A white falloff gives the halo one flat colour, which lets the tests compare exact
        // pixels.
        SetGlobalTexture(Facetry::FastPropertyName("_HaloFalloff"), builtintex::GetWhiteTexture());
        // With a 90-degree view and an aspect of 1 the visible half width at depth d is d, so a
        // halo of size s reaches s / d * 32 pixels from the centre.
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
        RenderTexture::SetActive(nullptr);
        Device().SetProjectionMatrix(projection);
        Fill(nullptr, 0, 0, 0);
    }
    int AddHalo(const Vector3f& position, float size, uint32_t layers = 1)
    {
        const int handle = m_Halos->AddHalo();
        m_Halos->UpdateHalo(handle, position, ColorRGBA32(255, 128, 0, 255), size, layers);
        return handle;
    }

    HaloManager* m_Halos = nullptr;
};

TEST_P(HaloManagerTest, HandlesAreUniqueAmongLiveRecords)
{
    // A new handle is one above the highest live one. Deleting 3 lets 3 be given out again, but
    // the gap left by 2 stays open: with 1 and 3 live the next handle is 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_Halos->AddHalo(), i + 1);
    m_Halos->DeleteHalo(3);
    EXPECT_EQ(m_Halos->AddHalo(), 3);
    m_Halos->DeleteHalo(2);
    EXPECT_EQ(m_Halos->AddHalo(), 4);
    ASSERT_EQ(m_Halos->GetHalos().size(), 3u);
    // Order kept: 1, 3, 4.
    EXPECT_EQ(m_Halos->GetHalos()[1].handle, 3);
    // A record that was never updated is opaque, has size 1 and carries layer mask 1, the bit of
    // layer 0.
    const HaloManager::Halo& fresh = m_Halos->GetHalos()[2];
    EXPECT_EQ(fresh.color.a, 255);
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layers, 1u);
    // Unknown handles change nothing.
    m_Halos->UpdateHalo(9, Vector3f(1, 2, 3), ColorRGBA32(1, 1, 1, 1), 5.0f, 2);
    m_Halos->DeleteHalo(9);
    EXPECT_EQ(m_Halos->GetHalos().size(), 3u);
    m_Halos->UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(1, 1, 1, 1), 5.0f, 2);
    EXPECT_EQ(m_Halos->GetHalos()[1].size, 5.0f);
    EXPECT_EQ(m_Halos->GetHalos()[1].layers, 2u);
}

TEST_P(HaloManagerTest, RegistersAsACameraRenderableAtQueue3000)
{
    // Waking the manager puts it into the render manager's map as a plain pointer, so its
    // destruction has to take the entry out again.
    m_Halos->AwakeFromLoad(kDefaultAwakeFromLoad);
    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    ASSERT_EQ(renderables.count(3000), 1u);
    EXPECT_EQ(renderables.find(3000)->second, static_cast<Renderable*>(m_Halos));
    // m_Halos dangles after this call and must not be used in the rest of the test.
    DestroySingleObject(m_Halos);
    EXPECT_EQ(GetRenderManager().GetRenderables().count(3000), 0u);
}

TEST_P(HaloManagerTest, AHaloIsDrawnAroundItsCentre)
{
    // At depth 5 with a 90-degree view a size of 2 spans a fifth of the
    // half screen: 6.4 pixels around the centre (32, 32).
    AddHalo(Vector3f(0, 0, -5), 1.0f);
    // An identity view matrix makes halo positions view-space positions, where the camera looks
    // along -z.
    m_Halos->RenderHalos(Matrix4x4f::identity, 0xFFFFFFFFu, false);
    EXPECT_EQ(ReadTarget(nullptr, 32, 32), Pixel(255, 128, 0, 255));
    // Pixel centres decide: (37, 36) lies 5.5 and 4.5 pixels from the middle, inside the 6.4,
    // while column 40 is 8.5 away and row 25 is 6.5 away, just outside.
    EXPECT_EQ(ReadTarget(nullptr, 37, 36), Pixel(255, 128, 0, 255));
    EXPECT_EQ(ReadTarget(nullptr, 40, 32), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadTarget(nullptr, 32, 25), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(HaloManagerTest, TheHaloTextureFallsOffTowardsTheRim)
{
    SetGlobalTexture(Facetry::FastPropertyName("_HaloFalloff"), builtintex::GetHaloTexture());
    // Size 2 at depth 5 reaches 12.8 pixels. Pixel 38 is about halfway out at 6.5, and pixel 46 is
    // beyond the rim at 14.5.
    AddHalo(Vector3f(0, 0, -5), 2.0f);
    m_Halos->RenderHalos(Matrix4x4f::identity, 0xFFFFFFFFu, false);
    const PixelRGBA centre = ReadTarget(nullptr, 32, 32);
    const PixelRGBA half = ReadTarget(nullptr, 38, 32);
    EXPECT_GE(centre.r, 245);
    EXPECT_LT(half.r, centre.r - 30);
    EXPECT_GT(half.r, 120);
    EXPECT_EQ(ReadTarget(nullptr, 46, 32), Pixel(0, 0, 0, 255));
}

TEST_P(HaloManagerTest, NearFarLayerAndReplacementDecideWhatIsDrawn)
{
    struct Case
    {
        const char* name;
        float z;
        uint32_t layers;
        bool replacement;
        PixelRGBA expected;
    };
    const Case cases[] = {
        {"full", -5.0f, 1, false, Pixel(255, 128, 0, 255)},
        {"half faded", -1.5f, 1, false, Pixel(128, 64, 0, 255)},
        {"closer than its size", -0.9f, 1, false, Pixel(0, 0, 0, 255)},
        {"behind", 5.0f, 1, false, Pixel(0, 0, 0, 255)},
        {"layer not rendered", -5.0f, 2, false, Pixel(0, 0, 0, 255)},
        {"replacement shader", -5.0f, 1, true, Pixel(0, 0, 0, 255)},
    };
    // One record is moved and updated for each case, so the cases differ only in the values set
    // below.
    const int handle = AddHalo(Vector3f(0, 0, -5), 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fill(nullptr, 0, 0, 0);
        m_Halos->UpdateHalo(handle, Vector3f(0, 0, c.z), ColorRGBA32(255, 128, 0, 255), 1.0f, c.layers);
        // At z -1.5 the factor 129/256 turns (255, 128) into about (128, 64). For the layer case
        // the record's mask 2 shares no bit with the rendered mask 1.
        m_Halos->RenderHalos(Matrix4x4f::identity, 1u, c.replacement);
        EXPECT_TRUE(ReadTarget(nullptr, 32, 32).Near(c.expected, 1)) << ReadTarget(nullptr, 32, 32);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(HaloManagerTest, ACamerasCullingResultsWithAReplacementShaderGetNoHalos)
{
    // The current camera at the origin looks along +z at the halo.
    Camera& camera = m_Objects.MakeCamera("camera");
    // RenderRenderable gets no view matrix, so the camera has to be current before the call. Its
    // view turns the halo's world z of 5 into a depth in front of it.
    GetRenderManager().SetCurrentCamera(&camera);
    Shader* replacement = RegisterShader(OpaqueUnlitShaderText());
    AddHalo(Vector3f(0, 0, 5), 1.0f);
    const struct
    {
        Shader* replacementShader;
        PixelRGBA expected;
    } cases[] = {
        {nullptr, Pixel(255, 128, 0, 255)},
        {replacement, Pixel(0, 0, 0, 255)},
    };
    for (const auto& c : cases)
    {
        Fill(nullptr, 0, 0, 0);
        CullResults results;
        results.shaderReplaceData.replacementShader = c.replacementShader;
        m_Halos->RenderRenderable(results);
        EXPECT_EQ(ReadTarget(nullptr, 32, 32), c.expected) << (c.replacementShader != nullptr);
    }
    GetRenderManager().SetCurrentCamera(nullptr);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(HaloManagerTest, ManyHalosShareOneDrawAndTheCountIsCapped)
{
    // The handles run from 1 to kMaxHalos + 5. At depth 5 a size of 0.01 reaches 0.064 pixels, so
    // these small halos can't touch the pixel read at (40, 40).
    for (int i = 0; i < HaloManager::kMaxHalos + 5; ++i)
        AddHalo(Vector3f(0, 0, -5), 0.01f);
    // The last records lie beyond the cap: the big one there is not drawn.
    m_Halos->UpdateHalo(HaloManager::kMaxHalos + 3, Vector3f(0, 0, -7), ColorRGBA32(0, 0, 255, 255), 3.0f, 1);
    Device().ResetFrameStats();
    // The big halo would reach 3 / 7 * 32 = 13.7 pixels and cover (40, 40), 8.5 pixels off centre
    // on each axis. Handle kMaxHalos + 3 sits at index kMaxHalos + 2, so the cap keeps it out.
    m_Halos->RenderHalos(Matrix4x4f::identity, 1u, false);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(ReadTarget(nullptr, 40, 40), Pixel(0, 0, 0, 255));
    // Moved under the cap, it is.
    m_Halos->DeleteHalo(1);
    // Four deletions at the front shift the big halo to index kMaxHalos - 2. The list is still one
    // record longer than the cap.
    m_Halos->DeleteHalo(2);
    m_Halos->DeleteHalo(3);
    m_Halos->DeleteHalo(4);
    m_Halos->RenderHalos(Matrix4x4f::identity, 1u, false);
    EXPECT_EQ(ReadTarget(nullptr, 40, 40), Pixel(0, 0, 255, 255));
}

class HaloManagerWithoutShaderTest : public RenderLoopDeviceTest
{
};

TEST_P(HaloManagerWithoutShaderTest, NothingIsDrawnWhileTheShaderIsMissing)
{
    // This fixture leaves the halo shader unregistered, and rendering a valid, visible halo must
    // then issue no draw call.
    HaloManager* halos = m_Objects.Make<HaloManager>();
    halos->UpdateHalo(halos->AddHalo(), Vector3f(0, 0, -5), ColorRGBA32(255, 255, 255, 255), 1.0f, 1);
    Device().ResetFrameStats();
    halos->RenderHalos(Matrix4x4f::identity, 1u, false);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 0);
    // Found once it is registered.
    RegisterDataShader("Internal-Halo.shader");
    // The same manager must look for the shader again; a failed first search may not be remembered
    // for good.
    halos->RenderHalos(Matrix4x4f::identity, 1u, false);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, HaloManagerWithoutShaderTest, ::testing::Values(2, 3), GLESVersionName);
INSTANTIATE_TEST_SUITE_P(Devices, HaloManagerTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
