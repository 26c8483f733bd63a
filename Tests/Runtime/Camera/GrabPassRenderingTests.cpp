// Grab passes drawn by a camera on both OpenGL ES devices: an overlay in the
// transparent queue grabs what the camera drew so far and shows its
// inverse, read back from the driver. A named grab is copied once per
// camera, so a second overlay with the same name sees the first copy; an
// unnamed grab copies again and sees the first overlay. Every grab texture
// goes back to the pool when the camera is done.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"
#include "Tests/Runtime/Camera/ScreenProgramText.h"

namespace
{
// Over everything: the grabbed screen at the pixel, inverted. grabName is
// empty for the default grab texture.
std::string InvertGrabShaderText(const std::string& grabName)
{
    const std::string texture = grabName.empty() ? "_GrabTexture" : grabName;
    const std::string es2 = "gl_FragColor = vec4(vec3(1.0) - texture2D(" + texture + ", uv).rgb, 1.0);";
    const std::string es3 = "color = vec4(vec3(1.0) - texture(" + texture + ", uv).rgb, 1.0);";
    const std::string uniforms = "uniform highp sampler2D " + texture + ";\n";
    const std::string grab = grabName.empty() ? "GrabPass { }" : "GrabPass { \"" + grabName + "\" }";
    return "Shader \"Test/InvertGrab" + grabName + "\" { SubShader { Tags { \"Queue\" = \"Transparent\" } " + grab +
           " Pass { ZWrite Off ZTest Always\n" + ScreenSpaceProgram(es2.c_str(), es3.c_str(), uniforms.c_str()) +
           " } } Fallback Off }";
}

class GrabPassRenderingTest : public RenderSceneTest
{
};

TEST_P(GrabPassRenderingTest, OverlaysShowTheScreenAsGrabbedBeforeThem)
{
    struct GrabCase
    {
        const char* grabName;
        int overlays;
        bool centreInverted;  // else the opaque colour shows again
    };
    const GrabCase cases[] = {
        {"", 1, true},
        // The second overlay grabs the first one's output and inverts it back.
        {"", 2, false},
        // The second overlay reuses the camera's first copy of "_Shot".
        {"_Shot", 2, true},
    };
    Mesh* small = MakeQuadMesh(1.0f);
    Mesh* large = MakeQuadMesh(4.0f);
    MakeRenderer("opaque", small, MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(0.2f, 0.6f, 0.8f, 1)),
                 Vector3f::zero);
    MakeCamera("camera", Vector3f(0, 0, 5));
    const PixelRGBA opaque = Pixel(51, 153, 204, 255);
    const PixelRGBA inverted = Pixel(204, 102, 51, 255);
    std::vector<Vexel::GameObject*> made;
    std::map<std::string, Vexel::Material*> overlays;
    for (const GrabCase& c : cases)
    {
        for (Vexel::GameObject* go : made)
            Vexel::DestroyObjectHighLevel(go);
        made.clear();
        Vexel::Material*& overlay = overlays[c.grabName];
        if (overlay == nullptr)
            overlay = MaterialFromText(InvertGrabShaderText(c.grabName), ColorRGBAf(1, 1, 1, 1));
        for (int i = 0; i < c.overlays; ++i)
        {
            const std::string name = "overlay" + std::to_string(i);
            made.push_back(&MakeRenderer(name.c_str(), large, overlay, Vector3f(0, 0, 0.1f * (i + 1))).GetGameObject());
        }
        RenderFrame();
        EXPECT_TRUE(Centre().Near(c.centreInverted ? inverted : opaque, 2))
            << Centre() << " with " << c.overlays << " overlays grabbing '" << c.grabName << "'";
        // Outside the opaque quad the camera cleared to black.
        const PixelRGBA corner = ReadBackBuffer(kBackBufferSize / 2 + 20, kBackBufferSize / 2 + 20);
        EXPECT_EQ(corner, c.centreInverted ? Pixel(255, 255, 255, 255) : Pixel(0, 0, 0, 255)) << corner;
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
        EXPECT_EQ(Facetry::GetGrabPassTextureCount(), 0);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Devices, GrabPassRenderingTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
