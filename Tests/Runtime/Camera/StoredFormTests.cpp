// The stored forms of cameras, lights, render settings and graphics
// settings: written and read back field by field, the byte count fixed by
// the field order and alignment.
#include <gtest/gtest.h>

#include "Runtime/Misc/GraphicsSettings.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

namespace
{
// Each test fills a source object, passes it through Write and Read into a second object of the
// same type, and compares the two through getters. Both directions run the type's own Transfer, so
// a check tells something only where the source's value differs from what a fresh target already
// holds.
class StoredFormTest : public ::testing::Test
{
protected:
    // Has to run before any Make call; the tests keep plain references to the objects and delete
    // none themselves.
    void SetUp() override { m_Objects.Start(); }
    void TearDown() override { m_Objects.Stop(); }

    // Returned by value, so the bytes outlive the local writer.
    template <class T>
    std::vector<uint8_t> Write(T& object)
    {
        MemoryBinaryWrite writer;
        object.Transfer(writer);
        return writer.buffer;
    }
    // The bytes are bound by reference and used only during the call, so a temporary as in
    // Read(target, Write(source)) lives long enough.
    template <class T>
    void Read(T& object, const std::vector<uint8_t>& bytes)
    {
        MemoryBinaryRead reader(bytes);
        object.Transfer(reader);
    }
    CameraObjectModel m_Objects;
};

TEST_F(StoredFormTest, CameraFieldsSurviveAndAlign)
{
    Camera& source = m_Objects.MakeCamera("a");
    source.SetClearFlags(kCameraClearDepth);
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.6f));
    source.SetNear(2.0f);
    source.SetFar(30.0f);
    source.SetFov(45.0f);
    source.SetOrthographic(true);
    source.SetOrthographicSize(7.0f);
    source.SetCullingMask(0x55u);
    source.SetRenderingPath(1);
    // Made bare, with no setter called on it, so the values below have to arrive through the
    // bytes.
    Camera& target = *m_Objects.Make<Camera>();
    const std::vector<uint8_t> bytes = Write(source);
    Read(target, bytes);
    EXPECT_EQ(target.GetClearFlags(), kCameraClearDepth);
    // Exact comparison, as the stored float should come back unchanged. The four channels differ,
    // so a shift by one channel would give 0.2 or 0.4 here.
    EXPECT_EQ(target.GetBackgroundColor().b, 0.3f);
    EXPECT_EQ(target.GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.5f, 0.6f));
    EXPECT_EQ(target.GetNear(), 2.0f);
    EXPECT_EQ(target.GetFar(), 30.0f);
    EXPECT_EQ(target.GetFov(), 45.0f);
    EXPECT_TRUE(target.GetOrthographic());
    EXPECT_EQ(target.GetOrthographicSize(), 7.0f);
    EXPECT_EQ(target.GetCullingMask(), 0x55u);
    EXPECT_EQ(target.GetRenderingPath(), 1);
    // Two flags, each followed by alignment, keep the size a multiple of 4.
    EXPECT_EQ(bytes.size() % 4, 0u);
}

TEST_F(StoredFormTest, LightAndShadowFieldsSurvive)
{
    Light& source = m_Objects.MakeLight("l", kLightSpot);
    source.SetRange(12.0f);
    source.SetSpotAngle(50.0f);
    source.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    // Written through the returned reference, so the nested settings change inside the light
    // itself.
    source.GetShadowSettings().m_Type = 2;
    source.GetShadowSettings().m_Softness = 3.0f;
    source.SetCullingMask(6u);
    Light& target = *m_Objects.Make<Light>();
    Read(target, Write(source));
    // The type was given to MakeLight for the source only.
    EXPECT_EQ(target.GetType(), kLightSpot);
    EXPECT_EQ(target.GetRange(), 12.0f);
    EXPECT_EQ(target.GetSpotAngle(), 50.0f);
    EXPECT_EQ(target.GetColor().g, 0.5f);
    EXPECT_EQ(target.GetShadowSettings().m_Type, 2);
    EXPECT_EQ(target.GetShadowSettings().m_Softness, 3.0f);
    EXPECT_EQ(target.GetCullingMask(), 6u);
}

TEST_F(StoredFormTest, RenderSettingsFieldsSurvive)
{
    RenderSettings& source = *m_Objects.Make<RenderSettings>();
    source.Reset();
    source.SetFogMode(1);
    source.SetFogDensity(0.5f);
    source.SetAmbientLight(ColorRGBAf(0.3f, 0.4f, 0.5f, 1.0f));
    RenderSettings& target = *m_Objects.Make<RenderSettings>();
    Read(target, Write(source));
    EXPECT_EQ(target.GetFogMode(), 1);
    EXPECT_EQ(target.GetAmbientLight().g, 0.4f);
    // This and the halo strength are never set above: the expected 3.0 and 0.5 are what the source
    // holds after Reset.
    EXPECT_EQ(target.GetFlareFadeSpeed(), 3.0f);
    EXPECT_EQ(target.GetHaloStrength(), 0.5f);
}

TEST_F(StoredFormTest, GraphicsSettingsKeepTheirShaderList)
{
    GraphicsSettings& source = *m_Objects.Make<GraphicsSettings>();
    // The null entry comes last to show that it keeps its place: dropping it would leave two
    // entries.
    source.GetAlwaysIncludedShaders() = {PPtr<Shader>(4), PPtr<Shader>(8), PPtr<Shader>()};
    GraphicsSettings& target = *m_Objects.Make<GraphicsSettings>();
    Read(target, Write(source));
    // Fatal on a mismatch, because the next lines index entries 1 and 2.
    ASSERT_EQ(target.GetAlwaysIncludedShaders().size(), 3u);
    EXPECT_EQ(target.GetAlwaysIncludedShaders()[1].GetInstanceID(), 8);
    EXPECT_TRUE(target.GetAlwaysIncludedShaders()[2].IsNull());
    // Reset leaves a loaded list alone.
    target.Reset();
    EXPECT_EQ(target.GetAlwaysIncludedShaders().size(), 3u);
    // Data without entries loads an empty list.
    GraphicsSettings& empty = *m_Objects.Make<GraphicsSettings>();
    GraphicsSettings& fromEmpty = *m_Objects.Make<GraphicsSettings>();
    Read(fromEmpty, Write(empty));
    EXPECT_TRUE(fromEmpty.GetAlwaysIncludedShaders().empty());
}
}  // namespace
