// A directional light's shadow in pixels on both OpenGL ES devices (a
// native shadow map on ES 3, a depth texture the shader compares on ES 2):
// a ground slab and a box, a light coming in at 45 degrees, the shadow map
// rendered through the forward loop's shadow step, then the ground drawn
// sampling it. The ground is darker exactly where the box stands between
// it and the light. Also cascade fitting, spot and point maps (ES 3), the
// screen-space blur, and casters drawn with their own property blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows/ForwardShadows.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Camera/Shadows/ShadowShaderState.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
// Receivers shade 0.25 in shadow and 1 in light; the caster pass writes
// depth only.
const char* const kShadowedShader = R"(Shader "Test/Shadowed" {
SubShader {
    Pass {
        Program "vp" {
            SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Shadow;
#ifdef VERTEX
in highp vec4 _glesVertex;
out highp vec4 xlv_shadow;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_shadow = _World2Shadow * (_Object2World * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2DShadow _ShadowMapTexture;
in highp vec4 xlv_shadow;
out lowp vec4 xlv_color;
void main() {
    highp vec3 coord = xlv_shadow.xyz / xlv_shadow.w;
    highp float lit = texture(_ShadowMapTexture, vec3(coord.xy, coord.z - 0.01));
    xlv_color = vec4(vec3(0.25 + 0.75 * lit), 1.0);
}
#endif
"
            }
            SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Shadow;
varying highp vec4 xlv_shadow;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_shadow = _World2Shadow * (_Object2World * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _ShadowMapTexture;
void main() {
    highp vec3 coord = xlv_shadow.xyz / xlv_shadow.w;
    highp float lit = coord.z - 0.01 <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
    gl_FragColor = vec4(vec3(0.25 + 0.75 * lit), 1.0);
}
#endif
"
            }
        }
    }
    Pass {
        Tags { "LightMode" = "ShadowCaster" }
        Program "vp" {
            SubProgram "gles3 " {
"!!GLES3
#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 xlv_color;
void main() { xlv_color = vec4(1.0); }
#endif
"
            }
            SubProgram "gles " {
"!!GLES
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
"
            }
        }
    }
}
Fallback Off
})";

// A box renderer that draws its unit cube scaled to its extent (the world
// matrix carries the position) with the streamed buffer.
class DrawnBoxRenderer : public BoxRenderer
{
public:
    // The extent goes to the base class and is also kept here, because Render builds the corners
    // from it.
    DrawnBoxRenderer(const Vector3f& center, const Vector3f& extent) : BoxRenderer(center, extent), m_Extent(extent) {}
    // Streams 24 corners, four for each of six faces, as bare positions of three floats in the
    // box's own space. The caller must have set the pass and the world matrix beforehand, as
    // nothing here does either. The corners are signs of one multiplied by the extent, which makes
    // the extent a half size: 0.5 draws a box one unit wide.
    void Render(int subset, const ChannelAssigns& channels) override
    {
        BoxRenderer::Render(subset, channels);
        // All six faces run round the same way as seen from outside. A face listed in the opposite
        // order would be treated as a back face when its neighbours are front faces, and would
        // drop out of the picture or the map wherever culling is on.
        static const int kFaces[6][4][3] = {
            {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}},
            {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}}, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},
            {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
        };
        DynamicVBO& chunk = GetGfxDevice().GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // Asks for room for 24 vertices with a position only and no indices, since quads are drawn
        // straight from the vertex order. If no chunk is to be had, the box is not drawn and the
        // pointers must not be used.
        if (!chunk.GetChunk(1u << kShaderChannelVertex, 24, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
            return;
        float* out = static_cast<float*>(vertices);
        for (const auto& face : kFaces)
        {
            for (const auto& corner : face)
            {
                *out++ = corner[0] * m_Extent.x;
                *out++ = corner[1] * m_Extent.y;
                *out++ = corner[2] * m_Extent.z;
            }
        }
        // The chunk is closed with the counts actually written before it is drawn; the vertex
        // pointer must not be written to after this.
        chunk.ReleaseChunk(24, 0);
        chunk.DrawChunk(channels);
    }

private:
    Vector3f m_Extent;
};

// Scene shared by the pixel tests: a ground slab, one box and a camera looking down at them at 45
// degrees. RenderScene makes a light's map and draws the receivers with it, At reads the pixel
// over a world point, and the size and camera data of the last run stay in members for the test to
// check. The fixtures further down reuse the scene and call other parts of the shadow code on it.
class ShadowPixelTest : public InFrame<GLESDeviceTest>
{
protected:
    void SetUp() override
    {
        InFrame<GLESDeviceTest>::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here. Returning early leaves library null, and TearDown reads that as a sign that the
        // rest was not set up.
        if (HasFatalFailure())
            return;
        objects.Start();
        boxBatching = std::make_unique<ScopedBoxBatching>();
        // The window is given the size of the back buffer, so the screen points the camera
        // computes can be used directly as pixel positions in At.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kBackBufferSize, kBackBufferSize));
        library = std::make_unique<ShaderLibraryScope>();
        ShaderLibraryScope::InstallErrorShader(objects.Model().persistentManager,
                                               FindDataFolderShader("Internal-ErrorShader.shader")->text);
        shader = library->RegisterShader(kShadowedShader);
        material = Vexel::Material::CreateMaterial(shader, 0);
        // The camera stands sqrt(72), about 8.5, from the origin, so a distance of 15 keeps the
        // box and the ground probed around it inside the shadowed range.
        objects.Quality().shadowDistance = 15.0f;
        objects.Quality().shadowCascades = 1;

        camera = &objects.MakeCamera(Vector3f(0, 6, -6), LookAlong(Vector3f(0, -1, 1)));
        camera->SetNear(0.3f);
        camera->SetFar(50.0f);
        // The slab's centre lies as far below zero as it is half thick, so its top is exactly y =
        // 0, the height of the probe points. The box then stands on it, from x = -1.5 to -0.5 and
        // from y = 0 to 1.
        ground = Add(Vector3f(0, -0.05f, 0), Vector3f(6, 0.05f, 6));
        box = Add(Vector3f(-1, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: shaders, then box batching, then the objects. The keywords are
        // reset first because they are global and would otherwise outlive the test. The base
        // TearDown runs in either case.
        if (library != nullptr)
        {
            SetNoShadowsKeywords();
            library.reset();
            boxBatching.reset();
            objects.Stop();
        }
        InFrame<GLESDeviceTest>::TearDown();
    }

    // The fixture owns the renderer through a unique_ptr, so the returned pointer stays good when
    // later calls make the vector grow. Each renderer starts with the one shared material, which a
    // test may replace.
    DrawnBoxRenderer* Add(const Vector3f& center, const Vector3f& extent)
    {
        renderers.push_back(std::make_unique<DrawnBoxRenderer>(center, extent));
        renderers.back()->materials = {material};
        return renderers.back().get();
    }
    // Rebuilds the node and bounds arrays from the present renderers, with entry i of both
    // belonging to renderer i. The result points into these vectors, so culling data built from it
    // is good only until the next call; a renderer that was added or moved shows up only after
    // calling this again.
    const ShadowSceneCullingParameters& Parameters()
    {
        nodes.clear();
        bounds.clear();
        for (const std::unique_ptr<DrawnBoxRenderer>& renderer : renderers)
        {
            nodes.emplace_back(renderer.get(), 0u);
            bounds.push_back(renderer->GetTransformInfo().worldAABB);
        }
        // The array pointers are taken once both vectors are filled, because growing a vector may
        // move its storage.
        parameters.renderers[kDynamicRenderers] = {nodes.data(), bounds.data(), static_cast<int>(nodes.size())};
        return parameters;
    }

    // Renders the light's shadow map as the forward loop would, then the
    // receivers into the back buffer with it; returns whether a map was
    // made.
    bool RenderScene(Light& light)
    {
        ShadowCullData cullData;
        SetupShadowCullData(*camera, camera->GetPosition(), ShaderReplaceData(), &Parameters(), cullData);
        // Kept in the fixture and not in a local, so that a test can look at the cascade splits
        // after the scene is drawn.
        cameraData = ShadowCameraData(cullData);
        ForwardShadowMap record;
        record.light = &light;
        // The light counts as covering the whole view, so its coverage does not reduce the size of
        // the map.
        record.lightRect = Vector2f(1, 1);
        // Only renderers that receive shadows add to the bounds. With none of them the bounds stay
        // empty, and the light then gets no map.
        for (const std::unique_ptr<DrawnBoxRenderer>& renderer : renderers)
        {
            if (renderer->GetReceiveShadows())
                record.receiverBounds = AddAABB(record.receiverBounds, MinMaxAABB(renderer->GetTransformInfo().worldAABB));
        }
        RenderLightShadowMaps(record, cameraData, false, false, true);
        EXPECT_TRUE(CheckNoGLErrors());
        // Noted while the texture is still held; 0 stands for no map.
        shadowMapSize = record.texture != nullptr ? record.texture->GetWidth() : 0;

        // Rendering the map leaves its own target, viewport and matrices on the device, so all
        // three are set again before the receivers are drawn from the camera.
        RenderTexture::SetActive(nullptr);
        Device().SetViewport(0, 0, kBackBufferSize, kBackBufferSize);
        const float sky[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        Device().Clear(kGfxClearAll, sky, 1.0f, 0);
        DeviceStateForReceivers();
        // Hands the map and its matrix to the shader. The texture may be null here, and the
        // receivers are still drawn in that case.
        SetLightShadowProps(*camera, light, record.texture, record.shadowMatrix, false);
        for (const std::unique_ptr<DrawnBoxRenderer>& renderer : renderers)
        {
            const ChannelAssigns* channels = material->SetPass(0);
            EXPECT_NE(channels, nullptr);
            // The failed expectation above does not end the function, so a missing pass has to be
            // stepped over before channels is followed.
            if (channels == nullptr)
                continue;
            const TransformInfo& info = renderer->GetTransformInfo();
            // Render writes corners round the box's own centre; this matrix moves them to their
            // place in the world, and the shader also needs it to find the point in the map.
            Device().SetWorldMatrixAndType(info.worldMatrix.GetPtr(), info.transformType);
            renderer->Render(0, *channels);
        }
        EXPECT_TRUE(CheckNoGLErrors());
        // The map goes back to the pool only now, because the receivers sampled it in the loop
        // above. After this the pointer is compared with null but not followed.
        if (record.texture != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(record.texture);
        return record.texture != nullptr;
    }
    // Sets the view from the test's camera. The property block test uses it too, which is why its
    // casters show up in the back buffer as the camera sees them and not as a light would.
    void DeviceStateForReceivers()
    {
        Device().SetProjectionMatrix(camera->GetProjectionMatrix());
        Device().SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    }
    // The back buffer's pixel over a world point.
    PixelRGBA At(const Vector3f& world)
    {
        // The fraction is cut off, giving the pixel that contains the point. A probe should
        // therefore keep some distance from a shadow's edge.
        const Vector3f screen = camera->WorldToScreenPoint(world);
        return ReadBackBuffer(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    // The direction is the way the light travels: (1, -1, 0) goes towards +x and down. The height
    // of 10 has no effect on a directional light. It asks for hard shadows at level 3, the
    // highest, and each call adds a new light to the scene.
    Light& SunFrom(const Vector3f& direction)
    {
        Light& light = objects.MakeLight(kLightDirectional, Vector3f(0, 10, 0), LookAlong(direction, Vector3f::zAxis));
        light.GetShadowSettings().m_Type = 1;
        light.GetShadowSettings().m_Resolution = 3;
        return light;
    }

    ShadowObjects objects;
    std::unique_ptr<ScopedBoxBatching> boxBatching;
    std::unique_ptr<ShaderLibraryScope> library;
    Shader* shader = nullptr;
    Vexel::Material* material = nullptr;
    Camera* camera = nullptr;
    DrawnBoxRenderer* ground = nullptr;
    DrawnBoxRenderer* box = nullptr;
    std::vector<std::unique_ptr<DrawnBoxRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    ShadowSceneCullingParameters parameters;
    int shadowMapSize = 0;
    ShadowCameraData cameraData;
};

// Ground points inside the box's shadow, and lit ones around it, for a
// light travelling along +x and down.
const Vector3f kShadowed[] = {Vector3f(-0.3f, 0, 0), Vector3f(0, 0, 0), Vector3f(0.3f, 0, 0), Vector3f(0, 0, 0.3f),
                              Vector3f(0, 0, -0.3f)};
// Runs each test once per OpenGL ES version. A fixture derived from this one needs an
// instantiation of its own, since this line covers only the tests declared on ShadowPixelTest.
INSTANTIATE_TEST_SUITE_P(Devices, ShadowPixelTest, ::testing::Values(2, 3), GLESVersionName);

const Vector3f kLit[] = {Vector3f(0.9f, 0, 0), Vector3f(1.8f, 0, 0), Vector3f(0, 0, 0.9f), Vector3f(0, 0, -0.9f),
                         Vector3f(2.5f, 0, 2.0f), Vector3f(-3, 0, -1)};

// The shader writes 0.25 in shadow, about 64 of 255, and 255 in light. The gap between 100 and 200
// belongs to neither test, so a half-lit pixel fails both.
bool IsShadowed(const PixelRGBA& pixel) { return pixel.r < 100 && pixel.g < 100; }
bool IsLit(const PixelRGBA& pixel) { return pixel.r > 200 && pixel.g > 200; }

TEST_P(ShadowPixelTest, TheBoxShadowsTheGroundWhereTheLightSaysForBothFits)
{
    // 0 is the close fit and 1 the stable fit. The two place the light's box differently, but the
    // shadow has to fall on the same ground.
    for (int projection = 0; projection < 2; ++projection)
    {
        objects.Quality().shadowProjection = projection;
        Light& light = SunFrom(Vector3f(1, -1, 0));
        ASSERT_TRUE(RenderScene(light)) << projection;
        // The 64 pixel view times 3.8 is 243.2, rounded up to 256, and level 3 does not halve it.
        EXPECT_EQ(shadowMapSize, 256);
        for (const Vector3f& point : kShadowed)
            EXPECT_TRUE(IsShadowed(At(point))) << projection << " (" << point.x << ", " << point.z << ") " << At(point);
        for (const Vector3f& point : kLit)
            EXPECT_TRUE(IsLit(At(point))) << projection << " (" << point.x << ", " << point.z << ") " << At(point);
    }
}

// A caster pass whose colour is a material property, drawn into the back
// buffer for the eye to see: each caster draws with the colour its own
// property block gives, whichever caster drew before it, and one without a
// block draws with what the material holds.
TEST_P(ShadowPixelTest, EachCasterDrawsWithTheValuesOfItsOwnPropertyBlock)
{
    Shader* tinted = library->RegisterShader(
        "Shader \"Test/TintedCaster\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) } "
        "SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Lighting Off Color [_Color] } } "
        "Fallback Off }");
    Vexel::Material* tint = Vexel::Material::CreateMaterial(tinted, 0);
    const Facetry::FastPropertyName color("_Color");
    // The third box gets no block on purpose: it shows what the material itself holds.
    MaterialPropertyBlock red, green;
    red.AddPropertyColor(color, ColorRGBAf(1, 0, 0, 1));
    green.AddPropertyColor(color, ColorRGBAf(0, 1, 0, 1));
    const Vector3f centres[3] = {Vector3f(-2, 0.5f, 0), Vector3f(0, 0.5f, 0), Vector3f(2, 0.5f, 0)};
    DrawnBoxRenderer* boxes[3];
    for (int i = 0; i < 3; ++i)
    {
        boxes[i] = Add(centres[i], Vector3f(0.5f, 0.5f, 0.5f));
        boxes[i]->materials = {tint};
    }
    boxes[0]->SetCustomProperties(&red);
    boxes[1]->SetCustomProperties(&green);

    ShadowCullData cullData;
    // Called after the boxes are added, so that their nodes are the last three. Nothing may call
    // Parameters() again before the drawing is done, because the casters below point into nodes
    // and bounds.
    SetupShadowCullData(*camera, camera->GetPosition(), ShaderReplaceData(), &Parameters(), cullData);
    const ShadowCameraData casterCamera(cullData);
    // The nodes of the three boxes (the last three renderers), one part each.
    ShadowCasters casters;
    ShadowCasterParts parts;
    for (size_t i = nodes.size() - 3; i < nodes.size(); ++i)
    {
        ShadowCasterData caster;
        caster.node = &nodes[i];
        caster.worldAABB = &bounds[i];
        // Parts are given as a half-open range into the shared list, here 0 to 1, 1 to 2 and 2 to
        // 3.
        caster.firstPartIndex = static_cast<int>(parts.size());
        caster.endPartIndex = caster.firstPartIndex + 1;
        casters.push_back(caster);
        ShadowCasterPartData part;
        part.shader = tinted;
        part.material = tint;
        parts.push_back(part);
    }
    // The box without a block alone, then the two with blocks.
    tint->SetColor(color, ColorRGBAf(0, 0, 1, 1));
    // The order matters. Drawing with a block leaves the block's colour in the material, as the
    // end of the test confirms, so the box without a block has to be drawn first, while the
    // material still holds blue.
    for (const bool blocks : {false, true})
    {
        SCOPED_TRACE(blocks ? "the boxes with blocks" : "the box without one");
        RenderTexture::SetActive(nullptr);
        Device().SetViewport(0, 0, kBackBufferSize, kBackBufferSize);
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearAll, black, 1.0f, 0);
        DeviceStateForReceivers();
        // Only the casters are cut down to a subset. The parts are passed whole, because each
        // caster's indices count from the start of the full list.
        const ShadowCasters drawn = blocks ? ShadowCasters(casters.begin(), casters.begin() + 2)
                                           : ShadowCasters(casters.begin() + 2, casters.end());
        EXPECT_EQ(RenderCasters(0, drawn, parts, casterCamera), blocks ? 2 : 1);
        EXPECT_TRUE(CheckNoGLErrors());
        const PixelRGBA left = At(centres[0]), middle = At(centres[1]), right = At(centres[2]);
        if (blocks)
        {
            EXPECT_TRUE(left.r > 200 && left.g < 50 && left.b < 50) << left;
            EXPECT_TRUE(middle.r < 50 && middle.g > 200 && middle.b < 50) << middle;
            // The third box is not among the casters of this round, so its place has to keep the
            // black of the clear.
            EXPECT_TRUE(right.r < 50 && right.g < 50 && right.b < 50) << right;
        }
        else
        {
            EXPECT_TRUE(left.r < 50 && left.g < 50 && left.b < 50) << left;
            EXPECT_TRUE(right.r < 50 && right.g < 50 && right.b > 200) << right;
        }
    }
    // The material keeps the last block's colour it was given.
    const ColorRGBAf held = tint->GetColor(color);
    EXPECT_EQ(held.b, 0.0f);
    // Exactly one of red and green is 1, whichever block was applied last. The sum leaves open the
    // order in which the two casters were sorted.
    EXPECT_EQ(held.r + held.g, 1.0f);
}

TEST_P(ShadowPixelTest, StoredResolutionsOutsideTheLevelsTakeTheNearestLevel)
{
    // Each level below 3 halves the size of 256 once: level 2 gives 128 and level 0 gives 256 >> 3
    // = 32. The two int limits would expose arithmetic done before clamping, since 3 minus the
    // smallest int overflows.
    const struct
    {
        int resolution;
        int size;
    } cases[] = {{std::numeric_limits<int>::min(), 32}, {-7, 32}, {0, 32}, {2, 128}, {3, 256}, {9, 256},
                 {std::numeric_limits<int>::max(), 256}};
    for (const auto& c : cases)
    {
        Light& light = SunFrom(Vector3f(1, -1, 0));
        // Replaces the level 3 that SunFrom has just set.
        light.GetShadowSettings().m_Resolution = c.resolution;
        ASSERT_TRUE(RenderScene(light)) << c.resolution;
        EXPECT_EQ(shadowMapSize, c.size) << c.resolution;
    }
}

TEST_P(ShadowPixelTest, WithoutACollectorPassADirectionalLightHasOneCascade)
{
    // The quality level asks for four; the device collects no shadows on
    // the screen, so one cascade covers the whole shadow distance and the
    // split entries past it grow by a tenth each.
    objects.Quality().shadowCascades = 4;
    // The single cascade depends on this device property, so the test stops here if it does not
    // hold.
    ASSERT_FALSE(gGraphicsCaps.shadowPassFlag);
    Light& light = SunFrom(Vector3f(1, -1, 0));
    ASSERT_TRUE(RenderScene(light));
    EXPECT_EQ(cameraData.splitCount, 1);
    // Distances and shares past the last cascade grow separately, each from its own last value: 15
    // * 1.1 = 16.5. Working the distance out from the share instead would give 0.3 + 14.7 * 1.1 =
    // 16.47 and miss the tolerance.
    const float expected[5] = {0.3f, 15.0f, 16.5f, 18.15f, 19.965f};
    const float percentages[5] = {0.0f, 1.0f, 1.1f, 1.21f, 1.331f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(cameraData.splitDistances[i], expected[i], 1e-4f) << i;
        EXPECT_NEAR(cameraData.splitPercentages[i], percentages[i], 1e-5f) << i;
    }
    // The same size as with a quality level of one cascade: the four that were asked for do not
    // change the map.
    EXPECT_EQ(shadowMapSize, 256);
    EXPECT_TRUE(IsShadowed(At(Vector3f(0, 0, 0))));
}

TEST_P(ShadowPixelTest, TheShadowFollowsTheLightAndItsCaster)
{
    // From the other side the shadow falls left of the box, and the ground
    // right of it is lit.
    Light& light = SunFrom(Vector3f(-1, -1, 0));
    ASSERT_TRUE(RenderScene(light));
    EXPECT_TRUE(IsShadowed(At(Vector3f(-2.3f, 0, 0)))) << At(Vector3f(-2.3f, 0, 0));
    EXPECT_TRUE(IsLit(At(Vector3f(0, 0, 0)))) << At(Vector3f(0, 0, 0));

    // A box that does not cast leaves the ground lit; with nothing casting
    // at all the light gets no map and the receivers draw with the cleared
    // map state (everything lit is what the forward loop then shows).
    box->SetCastShadows(false);
    CameraObjectModel::TransformOf(light.GetGameObject()).SetRotation(LookAlong(Vector3f(1, -1, 0), Vector3f::zAxis));
    ground->SetCastShadows(false);
    EXPECT_FALSE(RenderScene(light));
}

// On a device that samples the map in the lit passes, rendering a light's
// map leaves the shadow keywords off, whether a map was made or not.
TEST_P(ShadowPixelTest, RenderingAMapLeavesTheShadowKeywordsOff)
{
    ASSERT_FALSE(gGraphicsCaps.shadowPassFlag);
    const int off = GetShadowKeywordIndex(kShadowKeywordOff);
    const int depth = GetShadowKeywordIndex(kShadowKeywordDepth);
    // With nothing casting, map rendering gives up early. Both ways out have to leave the same
    // keyword state behind.
    for (const bool casts : {true, false})
    {
        box->SetCastShadows(casts);
        ground->SetCastShadows(casts);
        // The depth keyword is switched on beforehand and checked, since otherwise finding it off
        // afterwards would prove nothing.
        SetShadowsKeywords(kLightDirectional, 1, false, false);
        ASSERT_TRUE(g_ShaderKeywords.IsEnabled(depth));
        EXPECT_EQ(RenderScene(SunFrom(Vector3f(1, -1, 0))), casts);
        EXPECT_TRUE(g_ShaderKeywords.IsEnabled(off)) << casts;
        EXPECT_FALSE(g_ShaderKeywords.IsEnabled(depth)) << casts;
    }
}

TEST_P(ShadowPixelTest, NoReceiversOrNoRangeMakeNoMap)
{
    Light& light = SunFrom(Vector3f(1, -1, 0));
    ground->SetReceiveShadowsForTest(false);
    box->SetReceiveShadowsForTest(false);
    EXPECT_FALSE(RenderScene(light));
    // Both receive again, so the zero distance is the only reason left for the second refusal.
    ground->SetReceiveShadowsForTest(true);
    box->SetReceiveShadowsForTest(true);
    objects.Quality().shadowDistance = 0.0f;
    EXPECT_FALSE(RenderScene(light));
}
}  // namespace

namespace
{
// Directional cascades fitted and drawn straight into a map of their own.
class CascadeFitTest : public ShadowPixelTest
{
protected:
    // What one fit produced: the light box of each cascade, the matrices from world to map, and
    // how many caster parts were drawn in total.
    struct Fit
    {
        ShadowCascadeInfo cascades[4];
        Matrix4x4f matrices[4];
        int drawnParts = 0;
    };
    // Runs the steps of directional map rendering one by one: cull the casters against the light,
    // turn the survivors into parts with their bounds, then fit and draw each cascade into a map
    // of the given size. If no buffer can be had, an empty Fit comes back along with the failure.
    // The map is released before returning, so only the numbers can be checked.
    Fit FitCascades(int count, int width, int height)
    {
        Fit fit;
        ShadowCullData cullData;
        SetupShadowCullData(*camera, camera->GetPosition(), ShaderReplaceData(), &Parameters(), cullData);
        cameraData = ShadowCameraData(cullData);
        // The camera data comes out with one cascade on a device without a collector pass,
        // whatever the quality level asks for. The count is therefore written over it, and the
        // split distances are computed again for the same count; changing one without the other
        // would leave slices that do not match.
        cameraData.splitCount = count;
        CalculatePSSMDistances(camera->GetNear(), cameraData.shadowDistance, count, cameraData.splitDistances,
                               cameraData.splitPercentages);
        ShadowCullingOutput output(*cameraData.sceneCullParameters);
        CullShadowCasters(*light, cameraData, false, output.Get());
        MinMaxAABB casterBounds;
        ShadowCasters casters;
        ShadowCasterParts parts;
        GenerateShadowCasterParts(*light, cameraData, output.Get(), casterBounds, casters, parts);
        MinMaxAABB receivers = AddAABB(MinMaxAABB(ground->GetTransformInfo().worldAABB),
                                       MinMaxAABB(box->GetTransformInfo().worldAABB));
        RenderTexture* rt = GetRenderBufferManager().GetTempBuffer(width, height, kDepthFormat16, kRTFormatShadowMap,
                                                                   0, kRTReadWriteLinear, 1);
        EXPECT_NE(rt, nullptr);
        if (rt == nullptr)
            return fit;
        // The counter runs on from earlier drawing, so only the difference over the call belongs
        // to this fit.
        const int before = Device().GetFrameStats().GetClientStats().shadowCasters;
        RenderDirectionalCascades(cameraData, *light, rt, casterBounds, receivers, casters, parts, fit.matrices,
                                  fit.cascades);
        fit.drawnParts = Device().GetFrameStats().GetClientStats().shadowCasters - before;
        GetRenderBufferManager().ReleaseTempBuffer(rt);
        RenderTexture::SetActive(nullptr);
        EXPECT_TRUE(CheckNoGLErrors());
        return fit;
    }
    // Divides by w taken from the fourth row, which sits at 3, 7, 11 and 15 because the matrix is
    // stored by columns. MultiplyPoint3 leaves that division out.
    static Vector3f Apply(const Matrix4x4f& m, const Vector3f& p)
    {
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return m.MultiplyPoint3(p) / w;
    }
    void SetUp() override
    {
        ShadowPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        // Tilted in z as well, so the light's axes do not line up with the world's and a mix-up
        // between the two cannot pass unnoticed.
        light = &SunFrom(Vector3f(1, -1, 0.5f));
    }
    Light* light = nullptr;
};

// Only version 3, as FitCascades asks for the native shadow map format.
INSTANTIATE_TEST_SUITE_P(Devices, CascadeFitTest, ::testing::Values(3), GLESVersionName);

TEST_P(CascadeFitTest, TwoCascadesShareTheMapSideBySide)
{
    objects.Quality().shadowProjection = 0;
    // A map twice as wide as high gives each of the two cascades a square of 64 texels.
    const Fit fit = FitCascades(2, 128, 64);
    ASSERT_TRUE(fit.cascades[0].enabled);
    ASSERT_TRUE(fit.cascades[1].enabled);
    EXPECT_FALSE(fit.cascades[2].enabled);
    // The middle of each cascade's light box lands in the middle of its
    // own half of the map, its corners on the half's edges.
    for (int i = 0; i < 2; ++i)
    {
        const ShadowCascadeInfo& cascade = fit.cascades[i];
        const Vector3f axisX = cascade.lightMatrix.MultiplyVector3(Vector3f::xAxis);
        const Vector3f axisY = cascade.lightMatrix.MultiplyVector3(Vector3f::yAxis);
        const Vector3f axisZ = cascade.lightMatrix.MultiplyVector3(Vector3f::zAxis);
        // In an orthographic projection the scale is one over half the box's size, so its inverse
        // gives the half width back in world units.
        const float halfWidth = 1.0f / cascade.projMatrix[0];
        const float halfHeight = 1.0f / cascade.projMatrix[5];
        // Starts at the light camera and goes along its view axis to halfway between the near and
        // far planes, which must come out as depth 0.5.
        const Vector3f middle =
            cascade.lightMatrix.GetPosition() + axisZ * ((cascade.nearPlane + cascade.farPlane) * 0.5f);
        const Vector3f uv = Apply(fit.matrices[i], middle);
        // The middles of the two halves are 0.25 and 0.75. The upper corners checked below land at
        // x = 0.5 and 1.0, the right edge of each half.
        EXPECT_NEAR(uv.x, 0.25f + 0.5f * i, 1e-4f) << i;
        EXPECT_NEAR(uv.y, 0.5f, 1e-4f) << i;
        EXPECT_NEAR(uv.z, 0.5f, 1e-4f) << i;
        const Vector3f corner = Apply(fit.matrices[i], middle + axisX * halfWidth + axisY * halfHeight);
        EXPECT_NEAR(corner.x, 0.5f + 0.5f * i, 1e-4f) << i;
        EXPECT_NEAR(corner.y, 1.0f, 1e-4f) << i;
    }
    EXPECT_GT(fit.drawnParts, 0);
    // Slices meet at the split distance.
    EXPECT_NEAR(fit.cascades[0].maxViewDistance, cameraData.splitDistances[1], 1e-4f);
    EXPECT_NEAR(fit.cascades[1].minViewDistance, cameraData.splitDistances[1], 1e-4f);
}

TEST_P(CascadeFitTest, StableFitKeepsItsSizeAndSnapsToTexels)
{
    objects.Quality().shadowProjection = 1;
    const Fit before = FitCascades(1, 64, 64);
    ASSERT_TRUE(before.cascades[0].enabled);
    EXPECT_GT(before.cascades[0].sphereRadius, 0.0f);
    // The fourth component of a split sphere is the radius squared, which can be compared with a
    // squared distance without a root.
    EXPECT_NEAR(cameraData.splitSpheres[0].w, before.cascades[0].sphereRadius * before.cascades[0].sphereRadius, 1e-2f);

    // Turning the camera in place keeps the projection's size.
    Transform& transform = CameraObjectModel::TransformOfCamera(*camera);
    transform.SetRotation(LookAlong(Vector3f(0.3f, -1, 1)));
    const Fit turned = FitCascades(1, 64, 64);
    // The stable fit encloses the slice in a sphere, whose radius does not depend on where the
    // camera looks. A size that changed with every turn would make shadow edges shimmer.
    EXPECT_NEAR(turned.cascades[0].projMatrix[0], before.cascades[0].projMatrix[0], 1e-6f);
    EXPECT_NEAR(turned.cascades[0].projMatrix[5], before.cascades[0].projMatrix[5], 1e-6f);

    // Moving it shifts the light camera across the light in whole texels.
    transform.SetRotation(LookAlong(Vector3f(0, -1, 1)));
    // Fitted again after the camera is turned back, so that position is the only difference
    // between the two fits compared here.
    const Fit start = FitCascades(1, 64, 64);
    transform.SetPosition(Vector3f(0.37f, 6, -5.1f));
    const Fit moved = FitCascades(1, 64, 64);
    // World width of one texel: the light box is 2 / projMatrix[0] wide and spread over 64 texels.
    const float texel = 2.0f / start.cascades[0].projMatrix[0] / 64.0f;
    const Vector3f axisX = start.cascades[0].lightMatrix.MultiplyVector3(Vector3f::xAxis);
    const Vector3f axisY = start.cascades[0].lightMatrix.MultiplyVector3(Vector3f::yAxis);
    const Vector3f shift = moved.cascades[0].lightMatrix.GetPosition() - start.cascades[0].lightMatrix.GetPosition();
    for (const Vector3f& axis : {axisX, axisY})
    {
        // Distance moved along one map axis, counted in texels. Snapping makes it a whole number,
        // even though the camera moved by the odd amounts 0.37 and 0.9. Movement along the light's
        // own direction is not checked, as it does not shift the texels.
        const float texels = Dot(shift, axis) / texel;
        EXPECT_NEAR(texels, std::round(texels), 0.02f) << texels;
    }
}

TEST_P(CascadeFitTest, NoShadowedDepthOrNoReceiversInViewDisableCascades)
{
    // A shadow distance barely past the near plane.
    objects.Quality().shadowProjection = 0;
    // Leaves a slice of a millionth of a unit, so this covers a range that is almost but not quite
    // empty. A cascade that is switched off must still leave a usable matrix, the identity, and
    // draw nothing.
    objects.Quality().shadowDistance = camera->GetNear() + 1e-6f;
    Fit fit = FitCascades(1, 64, 64);
    EXPECT_FALSE(fit.cascades[0].enabled);
    EXPECT_TRUE(CompareApproximately(fit.matrices[0], Matrix4x4f::identity, 1e-6f));
    EXPECT_EQ(fit.drawnParts, 0);

    // Close fit with every receiver out of the slice: an empty hull.
    objects.Quality().shadowDistance = 15.0f;
    // At z = 200 both boxes lie far beyond the camera's far plane of 50 as well as the shadow
    // distance of 15. The distance is restored first, so that the missing receivers are the only
    // cause.
    ground->SetBox(Vector3f(0, -0.05f, 200), Vector3f(1, 0.05f, 1));
    box->SetBox(Vector3f(0, 0.5f, 200), Vector3f(0.5f, 0.5f, 0.5f));
    fit = FitCascades(1, 64, 64);
    EXPECT_FALSE(fit.cascades[0].enabled);
    EXPECT_TRUE(CompareApproximately(fit.matrices[0], Matrix4x4f::identity, 1e-6f));
}
}  // namespace

namespace
{
// Spot and point lights through the whole map rendering.
class LocalLightShadowTest : public ShadowPixelTest
{
protected:
    // Calls the map rendering directly, without drawing any receivers afterwards. The returned
    // texture belongs to the caller, who must release it to the pool; null means the light got no
    // map.
    RenderTexture* Render(Light& light, const Vector2f& rect, Matrix4x4f matrices[4])
    {
        ShadowCullData cullData;
        SetupShadowCullData(*camera, camera->GetPosition(), ShaderReplaceData(), &Parameters(), cullData);
        cameraData = ShadowCameraData(cullData);
        const MinMaxAABB receivers = AddAABB(MinMaxAABB(ground->GetTransformInfo().worldAABB),
                                             MinMaxAABB(box->GetTransformInfo().worldAABB));
        RenderTexture* rt = RenderShadowMaps(cameraData, light, rect, receivers, matrices);
        EXPECT_TRUE(CheckNoGLErrors());
        return rt;
    }
};

INSTANTIATE_TEST_SUITE_P(Devices, LocalLightShadowTest, ::testing::Values(3), GLESVersionName);

TEST_P(LocalLightShadowTest, ASpotLightMapsItsConeAndAPointLightItsCube)
{
    // Hangs four units above the ground, straight over the box. It looks down the y axis, so z is
    // passed as the up direction; y would be parallel to the view and could not fix the roll.
    Light& spot = objects.MakeLight(kLightSpot, Vector3f(-1, 4, 0), LookAlong(Vector3f(0, -1, 0), Vector3f::zAxis));
    spot.SetRange(10.0f);
    spot.SetSpotAngle(90.0f);
    spot.GetShadowSettings().m_Type = 1;
    spot.GetShadowSettings().m_Resolution = 3;
    spot.GetShadowSettings().m_Bias = 0.25f;
    Matrix4x4f matrices[4];
    // Filled with something other than zero, so that the zeros checked further down must have been
    // written by the call.
    for (Matrix4x4f& matrix : matrices)
        matrix = Matrix4x4f::identity;
    const int castersBefore = Device().GetFrameStats().GetClientStats().shadowCasters;
    RenderTexture* map = Render(spot, Vector2f(0.5f, 0.25f), matrices);
    ASSERT_NE(map, nullptr);
    // 2 * max(64 * 0.5, 64 * 0.25) = 64.
    EXPECT_EQ(map->GetWidth(), 64);
    EXPECT_EQ(map->GetHeight(), 64);
    EXPECT_EQ(map->GetColorFormat(), kRTFormatShadowMap);
    EXPECT_EQ(map->GetDimension(), kTexDim2D);
    // Ground and box cast.
    EXPECT_EQ(Device().GetFrameStats().GetClientStats().shadowCasters - castersBefore, 2);
    // Straight under the light is the middle of the map, deeper is further.
    const Vector3f under = Vector3f(-1, 0, 0);
    // A spot light's matrix is a perspective one, so w varies with the distance from the light and
    // has to be divided out, as in CascadeFitTest.
    const float w = matrices[0][3] * under.x + matrices[0][7] * under.y + matrices[0][11] * under.z + matrices[0][15];
    const Vector3f uv = matrices[0].MultiplyPoint3(under) / w;
    EXPECT_NEAR(uv.x, 0.5f, 1e-4f);
    EXPECT_NEAR(uv.y, 0.5f, 1e-4f);
    EXPECT_GT(uv.z, 0.5f);
    EXPECT_LT(uv.z, 1.0f);
    EXPECT_EQ(Device().GetBuiltinParamValues().GetVectorParam(kShaderVecLightShadowBias).x, 0.25f);
    EXPECT_EQ(cameraData.splitCount, 1);
    // Past the one map, the matrices are zero.
    for (int i = 1; i < 4; ++i)
    {
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(matrices[i][k], 0.0f) << i << " " << k;
    }
    GetRenderBufferManager().ReleaseTempBuffer(map);

    Light& point = objects.MakeLight(kLightPoint, Vector3f(1, 3, 0));
    point.SetRange(8.0f);
    point.GetShadowSettings().m_Type = 1;
    point.GetShadowSettings().m_Resolution = 3;
    map = Render(point, Vector2f(1, 1), matrices);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetDimension(), kTexDimCUBE);
    EXPECT_EQ(map->GetColorFormat(), kRTFormatARGB32);
    // A point light's face is the view size times its coverage, 64 * 1, without the factor of two
    // that a spot light gets.
    EXPECT_EQ(map->GetWidth(), 64);
    const Vector4f positionRange = Device().GetBuiltinParamValues().GetVectorParam(kShaderVecLightPositionRange);
    EXPECT_EQ(positionRange.x, 1.0f);
    EXPECT_EQ(positionRange.y, 3.0f);
    // The inverse of the range is stored, so a shader can scale distances by a multiplication. 1 /
    // 8 is exact in a float, which makes the strict comparison sound.
    EXPECT_EQ(positionRange.w, 1.0f / 8.0f);
    GetRenderBufferManager().ReleaseTempBuffer(map);

    // Without cube render targets a point light gets no map.
    const bool cubes = gGraphicsCaps.hasRenderToCubemap;
    gGraphicsCaps.hasRenderToCubemap = false;
    EXPECT_EQ(Render(point, Vector2f(1, 1), matrices), nullptr);
    gGraphicsCaps.hasRenderToCubemap = cubes;

    // Receivers all out of reach: empty bounds, no map.
    EXPECT_EQ(RenderShadowMaps(cameraData, spot, Vector2f(1, 1), MinMaxAABB(), matrices), nullptr);
}

TEST_P(LocalLightShadowTest, DevicesCanRuleOutFilteredOrSpotNativeShadowMaps)
{
    // The first two rows expect the native format, which a device without it could not deliver.
    if (!gGraphicsCaps.hasNativeShadowMap)
        GTEST_SKIP() << "no native shadow maps on this device";
    Light& spot = objects.MakeLight(kLightSpot, Vector3f(-1, 4, 0), LookAlong(Vector3f(0, -1, 0), Vector3f::zAxis));
    spot.SetRange(10.0f);
    spot.SetSpotAngle(90.0f);
    spot.GetShadowSettings().m_Type = 2;  // soft: filtered where allowed
    spot.GetShadowSettings().m_Resolution = 3;
    Matrix4x4f matrices[4];
    // Ruling out filtering keeps the native format and only drops to nearest sampling. Ruling out
    // native maps for spot lights changes the format to plain depth, and that is sampled with
    // nearest too, although the light asks for soft shadows.
    const struct
    {
        bool noFiltered, noSpotNative;
        RenderTextureFormat format;
        int filter;
    } cases[] = {
        {false, false, kRTFormatShadowMap, kTexFilterBilinear},
        {true, false, kRTFormatShadowMap, kTexFilterNearest},
        {false, true, kRTFormatDepth, kTexFilterNearest},
    };
    for (const auto& c : cases)
    {
        gGraphicsCaps.noFilteredNativeShadowMaps = c.noFiltered;
        gGraphicsCaps.noNativeShadowMapsForSpotLights = c.noSpotNative;
        RenderTexture* map = Render(spot, Vector2f(0.5f, 0.5f), matrices);
        ASSERT_NE(map, nullptr) << c.noFiltered << c.noSpotNative;
        EXPECT_EQ(c.format, map->GetColorFormat()) << c.noFiltered << c.noSpotNative;
        EXPECT_EQ(c.filter, map->GetFilterMode()) << c.noFiltered << c.noSpotNative;
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }
    gGraphicsCaps.noFilteredNativeShadowMaps = false;
    gGraphicsCaps.noNativeShadowMapsForSpotLights = false;
}
}  // namespace

namespace
{
// Callback that reports the camera's rectangle as x, y, width and height. It covers the whole back
// buffer, so buffers sized after the camera match the map under test.
bool FullCameraRect(int rect[4])
{
    rect[0] = rect[1] = 0;
    rect[2] = rect[3] = GLESDeviceFixture::kBackBufferSize;
    return true;
}

// The soft blur of a screen-space shadow map: a hard edge between shadow
// (left) and light (right) comes out as a ramp.
class ShadowBlurPixelTest : public ShadowPixelTest
{
protected:
    void SetUp() override
    {
        ShadowPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        // The provider is a static setting outside the fixture, so TearDown has to clear it again
        // before the base takes the rest down.
        RenderBufferManager::SetCurrentCameraRectProvider(&FullCameraRect);
    }
    void TearDown() override
    {
        RenderBufferManager::SetCurrentCameraRectProvider(nullptr);
        ShadowPixelTest::TearDown();
    }
    void Register(const char* path) { library->RegisterShader(FindDataFolderShader(path)->text); }
    // Red 0 on the left half, 1 on the right; green (the depth) 0.5.
    RenderTexture* MakeHardEdgeMap()
    {
        // A colour target without depth and in linear space, so the stored 0.5 is read back as
        // 0.5. The caller holds the buffer and has to release it or hand it on.
        RenderTexture* map = GetRenderBufferManager().GetTempBuffer(kBackBufferSize, kBackBufferSize,
                                                                    kDepthFormatNone, kRTFormatARGB32, 0,
                                                                    kRTReadWriteLinear, 1);
        EXPECT_NE(map, nullptr);
        SetUp2D();
        RenderTexture::SetActive(map);
        const float light[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        const float shadow[4] = {0.0f, 0.5f, 0.0f, 1.0f};
        // The whole map is cleared to light first, then the shadow is drawn over x from 0 to 0.5.
        // With 64 pixels, the edge falls exactly between columns 31 and 32.
        Device().Clear(kGfxClearAll, light, 1.0f, 0);
        DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, shadow);
        return map;
    }
    // The texture copied onto the back buffer.
    void Show(RenderTexture* texture)
    {
        Register("Internal-BlitCopy.shader");
        Vexel::Material* blit = Vexel::Material::CreateMaterial(
            GetScriptMapperPtr()->FindShader("Hidden/BlitCopy"), 0);
        RenderTexture::SetActive(nullptr);
        SetUp2D();
        // The map is bound by its texture id together with its size and texel size, because the
        // copy shader reads it through the material's _MainTex.
        blit->GetWritableProperties()->SetRectTextureID(Facetry::FastPropertyName("_MainTex"),
                                                        texture->GetTextureID(), texture->GetWidth(),
                                                        texture->GetHeight(), texture->GetTexelSizeX(),
                                                        texture->GetTexelSizeY(), 1.0f, 1.0f);
        blit->SetPass(0);
        Device().ImmediateBegin(kPrimitiveQuads);
        // The same unit square serves as texture coordinate and position, so a map as large as the
        // back buffer is copied pixel for pixel and the checks can name exact columns.
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const float* corner : corners)
        {
            // In immediate mode the vertex call completes a vertex with the attributes set so far,
            // so the texture coordinate has to come before it.
            Device().ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
            Device().ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        Device().ImmediateEnd();
    }
    // Red of the middle row from x0 to x1.
    std::vector<int> Row(int x0, int x1)
    {
        std::vector<int> reds;
        // Both ends are included, so a full row is asked for with kBackBufferSize - 1 as the last
        // column.
        for (int x = x0; x <= x1; ++x)
            reds.push_back(ReadBackBuffer(x, kBackBufferSize / 2).r);
        return reds;
    }
};

INSTANTIATE_TEST_SUITE_P(Devices, ShadowBlurPixelTest, ::testing::Values(2, 3), GLESVersionName);

TEST_P(ShadowBlurPixelTest, AHardEdgeBecomesARamp)
{
    // The round without the rotated shader has to come first, because a registered shader stays in
    // the library for the rest of the test.
    for (const char* rotatedPresent : {"no", "yes"})
    {
        Register("Shadow-ScreenBlur.shader");
        if (std::string(rotatedPresent) == "yes")
            Register("Shadow-ScreenBlurRotated.shader");
        RenderTexture* map = MakeHardEdgeMap();
        ASSERT_NE(map, nullptr);
        // Counted while the input map is lent out. The blur gives that one back and keeps one for
        // its result, so the number must be the same afterwards; a temporary buffer left
        // unreleased would raise it.
        const size_t taken = GetRenderBufferManager().GetTakenCount();
        RenderTexture* blurred = BlurScreenShadowMap(map, 2, 50.0f, 4.0f, 1.0f);
        ASSERT_NE(blurred, nullptr);
        EXPECT_NE(blurred, map);
        EXPECT_EQ(blurred->GetWidth(), kBackBufferSize);
        // The input went back to the pool, the result is lent out.
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
        EXPECT_TRUE(CheckNoGLErrors());
        Show(blurred);
        const std::vector<int> row = Row(0, kBackBufferSize - 1);
        // Far from the edge the map is unchanged, at it the two sides mix.
        EXPECT_LE(row[2], 5) << rotatedPresent;
        EXPECT_GE(row[kBackBufferSize - 3], 250) << rotatedPresent;
        // Columns 31 and 32 touch the edge and held 0 and 255 before. Each must have taken on some
        // of the other side.
        EXPECT_GT(row[31], 20) << rotatedPresent;
        EXPECT_LT(row[32], 235) << rotatedPresent;
        // Counts the pixels that are clearly neither shadow nor light. At least four are needed,
        // so a blur that reached only the two columns at the edge would not pass.
        int mixed = 0;
        for (int red : row)
            mixed += red > 20 && red < 235 ? 1 : 0;
        EXPECT_GE(mixed, 4) << rotatedPresent;
        // The depth in green passes through.
        EXPECT_NEAR(ReadBackBuffer(10, 10).g, 128, 2);
        // Only the result is released here. The input map was already given back by the blur and
        // must not be released a second time.
        GetRenderBufferManager().ReleaseTempBuffer(blurred);
    }
}

TEST_P(ShadowBlurPixelTest, WithoutBlurShadersTheSharpMapServes)
{
    RenderTexture* map = MakeHardEdgeMap();
    ASSERT_NE(map, nullptr);
    // With no blur shader registered the call returns its own input, still lent out. The single
    // release at the end therefore covers both names for it.
    EXPECT_EQ(BlurScreenShadowMap(map, 2, 50.0f, 4.0f, 1.0f), map);
    Show(map);
    // Exact values on both sides of the edge show that the map is unblurred, and also that Show
    // itself does no smoothing that could pass for a ramp in the other test.
    EXPECT_EQ(ReadBackBuffer(31, 32).r, 0);
    EXPECT_EQ(ReadBackBuffer(32, 32).r, 255);
    GetRenderBufferManager().ReleaseTempBuffer(map);
}
}  // namespace
