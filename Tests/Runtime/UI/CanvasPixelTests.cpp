// Canvases drawn on both OpenGL ES devices and read back: an overlay's
// coloured rectangles land where their rect transforms and the screen put
// them, a later sibling draws over an earlier one, a canvas of higher
// sorting order over one of lower order; a camera canvas is drawn by its
// camera and a world canvas by every camera, through the scene's one-frame
// renderers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"

namespace
{
class BackBufferScreen : public ScreenManager
{
public:
    int GetWidth() const override { return GLESDeviceFixture::kBackBufferSize; }
    int GetHeight() const override { return GLESDeviceFixture::kBackBufferSize; }
};

class CanvasPixelTest : public RenderLoopDeviceTest
{
protected:
    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        previousScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
        material = MaterialFor(FindDataFolderShader("UI/UI-Default.shader")->text);
        MeshIntermediateRenderer::StaticInitialize();
        MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize();
    }
    void TearDown() override
    {
        if (m_Started)
        {
            if (Vexel::Scene* scene = Vexel::GetScenePtr())
                scene->ClearIntermediateRenderers();
            MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy();
            MeshIntermediateRenderer::StaticDestroy();
            SetScreenManager(previousScreen);
        }
        RenderLoopDeviceTest::TearDown();
    }

    UI::RectTransform& Node(const char* name, UI::RectTransform* parent)
    {
        Vexel::GameObject& go = *m_Objects.Make<Vexel::GameObject>();
        go.SetName(name);
        UI::RectTransform& rect = *m_Objects.Make<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        if (parent != nullptr)
            rect.SetParent(parent, 0);
        return rect;
    }
    UI::Canvas& OverlayCanvas(int16_t sortingOrder, int mode = UI::Canvas::kScreenSpaceOverlay,
                              Camera* camera = nullptr)
    {
        UI::RectTransform& rect = Node("Canvas", nullptr);
        UI::Canvas& canvas = *m_Objects.Make<UI::Canvas>();
        canvas.Reset();
        canvas.SetStoredRenderMode(mode);
        canvas.SetCamera(camera);
        canvas.SetSortingOrderValue(sortingOrder);
        rect.GetGameObject().AddComponentInternal(&canvas);
        canvas.SetEnabled(true);
        rect.GetGameObject().Activate();
        canvas.UpdateCanvasRectTransform(true);
        return canvas;
    }
    // A rectangle of one colour from (x0, y0) to (x1, y1) in the parent's
    // space, placed by its rect transform's anchored position.
    UI::CanvasRenderer& Rectangle(UI::Canvas& canvas, Vector2f position, Vector2f size, ColorRGBA32 color)
    {
        UI::RectTransform& parent = *static_cast<UI::RectTransform*>(
            canvas.GetGameObject().QueryComponentExactTypeImplementation(UI::RectTransform::kClassID));
        UI::RectTransform& rect = Node("Rectangle", &parent);
        UI::CanvasRenderer& renderer = *m_Objects.Make<UI::CanvasRenderer>();
        rect.GetGameObject().AddComponentInternal(&renderer);
        rect.GetGameObject().Activate();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(position);
        const Rectf r = rect.GetRect();
        std::vector<UI::UIVertex> quad(4);
        const Vector3f corners[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                                     Vector3f(r.x + r.width, r.y + r.height, 0), Vector3f(r.x + r.width, r.y, 0)};
        for (int i = 0; i < 4; ++i)
        {
            quad[i].position = corners[i];
            quad[i].color = color;
        }
        renderer.SetVertices(quad.data(), 4);
        renderer.SetMaterial(material, nullptr);
        return renderer;
    }

    // An orthographic camera at the origin looking along +z whose view is
    // one unit a pixel, clearing to black.
    Camera& PixelCamera()
    {
        Camera& camera = m_Objects.MakeCamera("Camera");
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(kBackBufferSize * 0.5f);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }
    void ExpectTwoRectangles()
    {
        EXPECT_EQ(Pixel(255, 0, 0, 255), ReadTarget(nullptr, 4, 4));
        EXPECT_EQ(Pixel(255, 0, 0, 255), ReadTarget(nullptr, 20, 20));
        EXPECT_EQ(Pixel(0, 255, 0, 255), ReadTarget(nullptr, 30, 30));
        EXPECT_EQ(Pixel(0, 255, 0, 255), ReadTarget(nullptr, 38, 38));
        EXPECT_EQ(Pixel(0, 0, 0, 255), ReadTarget(nullptr, 50, 50));
        EXPECT_EQ(Pixel(0, 0, 0, 255), ReadTarget(nullptr, 4, 50));
    }
    void TwoRectangles(UI::Canvas& canvas)
    {
        Rectangle(canvas, Vector2f(-16, -16), Vector2f(32, 32), ColorRGBA32(255, 0, 0, 255));
        Rectangle(canvas, Vector2f(0, 0), Vector2f(16, 16), ColorRGBA32(0, 255, 0, 255));
    }

    BackBufferScreen screen;
    ScreenManager* previousScreen = nullptr;
    Vexel::Material* material = nullptr;
};

TEST_P(CanvasPixelTest, AnOverlayDrawsItsRectanglesWhereTheirRectTransformsPutThem)
{
    ASSERT_NE(nullptr, material);
    Fill(nullptr, 0, 0, 0);
    UI::Canvas& canvas = OverlayCanvas(0);
    // The canvas's origin is the screen's centre (32, 32); the later
    // sibling lies on top where they overlap.
    TwoRectangles(canvas);
    UI::GetCanvasManager()->RenderOverlays();
    EXPECT_TRUE(CheckNoGLErrors());
    ExpectTwoRectangles();
}

TEST_P(CanvasPixelTest, TheCanvasOfHigherSortingOrderDrawsOnTop)
{
    ASSERT_NE(nullptr, material);
    Fill(nullptr, 0, 0, 0);
    UI::Canvas& front = OverlayCanvas(5);
    UI::Canvas& back = OverlayCanvas(0);
    Rectangle(front, Vector2f(0, 0), Vector2f(20, 20), ColorRGBA32(0, 0, 255, 255));
    Rectangle(back, Vector2f(0, 0), Vector2f(40, 40), ColorRGBA32(255, 255, 0, 255));
    ASSERT_EQ(0, UI::GetCanvasManager()->GetRenderOrder(&back));
    UI::GetCanvasManager()->RenderOverlays();
    EXPECT_TRUE(CheckNoGLErrors());
    EXPECT_EQ(Pixel(0, 0, 255, 255), ReadTarget(nullptr, 32, 32));
    EXPECT_EQ(Pixel(255, 255, 0, 255), ReadTarget(nullptr, 15, 15));
    EXPECT_EQ(Pixel(0, 0, 0, 255), ReadTarget(nullptr, 5, 5));
}

TEST_P(CanvasPixelTest, ACameraCanvasIsDrawnByItsCameraAtThePlaneDistance)
{
    ASSERT_NE(nullptr, material);
    Camera& camera = PixelCamera();
    UI::Canvas& canvas = OverlayCanvas(0, UI::Canvas::kScreenSpaceCamera, &camera);
    canvas.SetPlaneDistance(10);
    canvas.UpdateCanvasRectTransform(true);
    ASSERT_EQ(UI::Canvas::kScreenSpaceCamera, canvas.GetRenderMode());
    TwoRectangles(canvas);
    UI::GetCanvasManager()->EmitScreenSpaceCamerasGeometry();
    // The overlay pass leaves a camera canvas alone.
    UI::GetCanvasManager()->RenderOverlays();
    GetRenderManager().RenderCameras();
    EXPECT_TRUE(CheckNoGLErrors());
    ExpectTwoRectangles();
}

TEST_P(CanvasPixelTest, AWorldCanvasIsDrawnByTheCameraThatSeesIt)
{
    ASSERT_NE(nullptr, material);
    PixelCamera();
    UI::Canvas& canvas = OverlayCanvas(0, UI::Canvas::kWorldSpace);
    UI::RectTransform& rect = *static_cast<UI::RectTransform*>(
        canvas.GetGameObject().QueryComponentExactTypeImplementation(UI::RectTransform::kClassID));
    rect.SetPosition(Vector3f(0, 0, 10));
    TwoRectangles(canvas);
    UI::GetCanvasManager()->EmitScreenSpaceCamerasGeometry();
    UI::GetCanvasManager()->EmitWorldGeometry();
    GetRenderManager().RenderCameras();
    EXPECT_TRUE(CheckNoGLErrors());
    ExpectTwoRectangles();
}

// What a camera rendered on demand runs before it renders, in order.
std::vector<std::string> gOnDemandSteps;
PlayerLoopCallback gAlign = nullptr;
PlayerLoopCallback gWillRender = nullptr;
// Stands for the scripts that build their graphics when the canvases are
// about to render.
std::function<void()> gBuildGraphics;

void RecordAlign()
{
    gOnDemandSteps.push_back("align");
    gAlign();
}

void RecordWillRender()
{
    gOnDemandSteps.push_back("will render");
    gWillRender();
    if (gBuildGraphics)
        gBuildGraphics();
}

// A camera rendered by a script outside the frame's passes brings its
// canvases up to date itself: a camera canvas follows the camera that
// moved since the canvas was fitted, graphics the scripts build when the
// canvases are about to render are drawn, and a world canvas is drawn as
// well, all by this one render.
TEST_P(CanvasPixelTest, ACameraRenderedOnDemandAlignsRebuildsAndEmitsItsCanvases)
{
    ASSERT_NE(nullptr, material);
    Camera& camera = PixelCamera();
    UI::Canvas& cameraCanvas = OverlayCanvas(0, UI::Canvas::kScreenSpaceCamera, &camera);
    cameraCanvas.SetPlaneDistance(10);
    cameraCanvas.UpdateCanvasRectTransform(true);
    ASSERT_EQ(UI::Canvas::kScreenSpaceCamera, cameraCanvas.GetRenderMode());
    TwoRectangles(cameraCanvas);
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(500, 0, 0));
    UI::Canvas& world = OverlayCanvas(0, UI::Canvas::kWorldSpace);
    static_cast<UI::RectTransform*>(world.GetGameObject().QueryComponentExactTypeImplementation(
                                        UI::RectTransform::kClassID))
        ->SetPosition(Vector3f(500, 0, 20));

    gOnDemandSteps.clear();
    gAlign = gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera;
    gWillRender = gPlayerLoopCallbacks.WillRenderCanvases;
    ASSERT_NE(nullptr, gAlign);
    ASSERT_NE(nullptr, gWillRender);
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = &RecordAlign;
    gPlayerLoopCallbacks.WillRenderCanvases = &RecordWillRender;
    gBuildGraphics = [&] { Rectangle(world, Vector2f(20, 20), Vector2f(16, 16), ColorRGBA32(0, 0, 255, 255)); };
    camera.StandaloneRender(2, nullptr, std::string());
    gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera = gAlign;
    gPlayerLoopCallbacks.WillRenderCanvases = gWillRender;
    gBuildGraphics = nullptr;

    EXPECT_TRUE(CheckNoGLErrors());
    EXPECT_EQ(gOnDemandSteps, (std::vector<std::string>{"align", "will render"}));
    EXPECT_EQ(Pixel(255, 0, 0, 255), ReadTarget(nullptr, 4, 4));
    EXPECT_EQ(Pixel(255, 0, 0, 255), ReadTarget(nullptr, 20, 20));
    EXPECT_EQ(Pixel(0, 255, 0, 255), ReadTarget(nullptr, 30, 30));
    EXPECT_EQ(Pixel(0, 0, 255, 255), ReadTarget(nullptr, 50, 50));
    EXPECT_EQ(Pixel(0, 0, 0, 255), ReadTarget(nullptr, 4, 50));
    // The draws were this camera's for this render only.
    Fill(nullptr, 0, 0, 0);
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Pixel(0, 0, 0, 255), ReadTarget(nullptr, 20, 20));
    EXPECT_EQ(Pixel(0, 0, 0, 255), ReadTarget(nullptr, 50, 50));
}

INSTANTIATE_TEST_SUITE_P(Devices, CanvasPixelTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
