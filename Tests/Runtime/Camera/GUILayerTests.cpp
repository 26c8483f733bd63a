// Screen-space GUI elements: draw boxes from viewport units and pixel
// insets, the delayed element registry, hit tests at the viewport's edges,
// on the raycast-ignoring layer and between elements of equal depth, and
// the script binding's hit test with a live, null and destroyed layer.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUILayerBindings.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class GUIObjectModel : public CameraObjectModel
{
public:
    using CameraObjectModel::MakeNode;
};

class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objects.Start();
        camera = &objects.MakeCamera("camera");
        layer = objects.Make<GUILayer>();
        camera->GetGameObject().AddComponentInternal(layer);
        cameraRect = camera->GetCameraRect(true);
    }
    void TearDown() override { objects.Stop(); }

    // An element at viewport position (x, y) with scale (w, h), local z, on
    // a layer, enabled on an active game object.
    GUITexture& Element(float x, float y, float w, float h, float z = 0, int gameObjectLayer = 0)
    {
        Vexel::GameObject& go = objects.MakeNode("element", nullptr, false);
        GUITexture& element = *objects.Make<GUITexture>();
        element.Reset();
        go.AddComponentInternal(&element);
        go.SetLayer(gameObjectLayer);
        Transform& transform = CameraObjectModel::TransformOf(go);
        transform.SetLocalPosition(Vector3f(x, y, z));
        transform.SetLocalScale(Vector3f(w, h, 1));
        go.Activate();
        return element;
    }
    Vector2f ScreenPoint(float vx, float vy) const
    {
        return Vector2f(cameraRect.x + vx * cameraRect.width, cameraRect.y + vy * cameraRect.height);
    }

    GUIObjectModel objects;
    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
    Rectf cameraRect;
};

TEST_F(GUILayerTest, DrawBoxesComeFromViewportUnitsAndPixelInsets)
{
    GUITexture& whole = Element(0.5f, 0.5f, 1, 1);
    EXPECT_EQ(Rectf(0, 0, cameraRect.width, cameraRect.height), whole.CalculateDrawBox(cameraRect));
    GUITexture& square = Element(0.5f, 0.5f, 0, 0);
    square.m_PixelInset = Rectf(-32, -32, 64, 64);
    const Rectf box = square.CalculateDrawBox(cameraRect);
    EXPECT_EQ(Rectf(cameraRect.width / 2 - 32, cameraRect.height / 2 - 32, 64, 64), box);
}

// A texture's screen rectangle rounds its edges half up; its borders cut
// the rectangle and the source rectangle into nine cells, the top edge
// taking the source's bottom.
TEST_F(GUILayerTest, TextureRectanglesRoundTheirEdgesAndBordersCutNineCells)
{
    Texture2D& texture = *objects.Make<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(16, 8, kTexFormatRGBA32, 0, 1));
    const ColorRGBA32 white(255, 255, 255, 255);
    GUITextureGridLines lines;
    MakeGUITextureGridLines(Rectf(10.5f, 20.25f, 30.0f, 10.0f), texture, Rectf(0, 0, 1, 1), 2, 3, 1, 4, white, lines);
    ASSERT_TRUE(lines.bordered);
    const float xs[4] = {11, 13, 38, 41}, us[4] = {0, 2.0f / 16, 1 - 3.0f / 16, 1};
    const float ys[4] = {30, 26, 21, 20}, vs[4] = {0, 4.0f / 8, 1 - 1.0f / 8, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(lines.xs[i], xs[i]) << i;
        EXPECT_FLOAT_EQ(lines.us[i], us[i]) << i;
        EXPECT_EQ(lines.ys[i], ys[i]) << i;
        EXPECT_FLOAT_EQ(lines.vs[i], vs[i]) << i;
    }
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    WriteGUITextureGrid(lines, vertices, indices, 0);
    // The middle cell from its lower-left corner 5.
    const uint16_t middle[6] = {5, 9, 6, 6, 9, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[24 + i], middle[i]) << i;
    EXPECT_EQ(vertices[6].x, 38.0f);
    EXPECT_EQ(vertices[6].y, 26.0f);

    // Without borders: one quad, -0.5 rounding up to 0.
    MakeGUITextureGridLines(Rectf(-0.5f, 0.0f, 4.0f, 2.0f), texture, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0, white,
                            lines);
    ASSERT_FALSE(lines.bordered);
    WriteGUITextureGrid(lines, vertices, indices, 0);
    const float quad[4][4] = {{0, 2, 0.25f, 0.5f}, {4, 2, 0.75f, 0.5f}, {0, 0, 0.25f, 0.75f}, {4, 0, 0.75f, 0.75f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vertices[i].x, quad[i][0]) << i;
        EXPECT_EQ(vertices[i].y, quad[i][1]) << i;
        EXPECT_FLOAT_EQ(vertices[i].u, quad[i][2]) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, quad[i][3]) << i;
    }
    const uint16_t quadIndices[6] = {0, 2, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], quadIndices[i]) << i;
}

TEST_F(GUILayerTest, HitsFollowViewportEdgesLayersAndDepth)
{
    ASSERT_GT(cameraRect.width, 2.0f);
    GUITexture& back = Element(0.5f, 0.5f, 1, 1, 1.0f);
    GUITexture& front = Element(0.25f, 0.5f, 0.5f, 1, 5.0f);
    GUITexture& ignored = Element(0.75f, 0.5f, 0.5f, 1, 9.0f, 2);
    layer->RenderGUILayer();
    struct Case
    {
        const char* title;
        float vx, vy;
        GUIElement* expected;
    };
    const Case cases[] = {
        {"the front element where both lie", 0.1f, 0.5f, &front},
        {"the layer-2 element is never hit", 0.9f, 0.5f, &back},
        {"the right edge is outside", 1.0f, 0.5f, nullptr},
        {"the top edge is outside", 0.5f, 1.0f, nullptr},
        {"below the viewport", 0.5f, -0.1f, nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, layer->HitTest(ScreenPoint(test.vx, test.vy))) << test.title;
    (void)ignored;
}

// A camera drawing into the left half of the window: an element is hit
// where it is drawn, the pointer's place in the camera's own rectangle (not
// its viewport position scaled to the whole window).
TEST_F(GUILayerTest, AHalfWindowCameraHitsAnElementWhereItIsDrawn)
{
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    cameraRect = camera->GetCameraRect(true);
    ASSERT_GT(cameraRect.width, 4.0f);
    GUITexture& right = Element(0.75f, 0.5f, 0.5f, 1);
    layer->RenderGUILayer();
    const Rectf box = right.CalculateDrawBox(cameraRect);
    ASSERT_EQ(cameraRect.width / 2, box.x);
    EXPECT_EQ(&right, layer->HitTest(ScreenPoint(0.8f, 0.5f)));
    EXPECT_EQ(nullptr, layer->HitTest(ScreenPoint(0.3f, 0.5f)));
}

TEST_F(GUILayerTest, EqualDepthsGoToTheSmallerInstanceId)
{
    GUITexture& first = Element(0.5f, 0.5f, 1, 1, 2.0f);
    GUITexture& second = Element(0.5f, 0.5f, 1, 1, 2.0f);
    layer->RenderGUILayer();
    GUIElement* hit = layer->HitTest(ScreenPoint(0.5f, 0.5f));
    EXPECT_EQ(first.GetInstanceID() < second.GetInstanceID() ? &first : &second, hit);
}

TEST_F(GUILayerTest, AnElementAddedAndRemovedBeforeARenderIsNeverRegistered)
{
    GUITexture& element = Element(0.5f, 0.5f, 1, 1);
    element.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    layer->RenderGUILayer();
    EXPECT_EQ(0u, GUILayer::ms_GUIElements->GetElements().count(element.GetInstanceID()));
    // Pending changes are not applied by a hit test.
    element.GetGameObject().Activate();
    EXPECT_EQ(nullptr, layer->HitTest(ScreenPoint(0.5f, 0.5f)));
    layer->RenderGUILayer();
    EXPECT_EQ(&element, layer->HitTest(ScreenPoint(0.5f, 0.5f)));
}

// The camera's GUI step registers and draws the elements through its
// layer, only while that layer is enabled.
TEST_F(GUILayerTest, TheCamerasGUIStepRunsAnEnabledLayer)
{
    GUITexture& element = Element(0.5f, 0.5f, 1, 1);
    struct Case
    {
        bool enabled;
        bool registered;
    };
    const Case cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases)
    {
        layer->SetEnabled(c.enabled);
        camera->DoRenderGUILayer();
        EXPECT_EQ(c.registered ? &element : nullptr, layer->HitTest(ScreenPoint(0.5f, 0.5f)))
            << "enabled " << c.enabled;
    }
}

TEST_F(GUILayerTest, TheBindingRaisesForANullLayer)
{
    bool raised = false;
    try
    {
        GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr(), Vector3f(1, 1, 0));
    }
    catch (const vx::NullReferenceException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}
TEST_F(GUILayerTest, TheBindingFindsTheElementAndRaisesOnceTheLayerIsDestroyed)
{
    // Script wrappers of the engine's classes, as the player has them (the
    // classes of areas this program leaves out are reported missing).
    ScopedLogCapture log;
    Scripting::InstallScriptingWrapperHooks();
    MonoManager* manager = objects.Make<MonoManager>();
    manager->m_AssemblyNames = {"VexelEngine.dll"};
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    GUITexture& element = Element(0.5f, 0.5f, 1, 1);
    camera->DoRenderGUILayer();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(layer);
    ASSERT_TRUE(wrapper);
    const Vector2f inside = ScreenPoint(0.5f, 0.5f);
    // z plays no part.
    ScriptingObjectPtr hit = GUILayer_CUSTOM_INTERNAL_CALL_HitTest(wrapper, Vector3f(inside.x, inside.y, 99));
    EXPECT_EQ(static_cast<Object*>(&element), Scripting::GetCachedPtrFromScriptingWrapper(hit));
    const Vector2f outside = ScreenPoint(1.5f, 0.5f);
    EXPECT_FALSE(GUILayer_CUSTOM_INTERNAL_CALL_HitTest(wrapper, Vector3f(outside.x, outside.y, 0)));

    DestroySingleObject(layer);
    layer = nullptr;
    bool raised = false;
    try
    {
        GUILayer_CUSTOM_INTERNAL_CALL_HitTest(wrapper, Vector3f(inside.x, inside.y, 0));
    }
    catch (const vx::NullReferenceException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
    wrapper = ScriptingObjectPtr();
    hit = ScriptingObjectPtr();
    Scripting::UninstallScriptingWrapperHooks();
}
}  // namespace
