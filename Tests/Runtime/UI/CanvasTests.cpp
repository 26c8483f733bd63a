// The canvas: its stored form, the fitting of root canvases to the screen
// and to a camera, parents and nested canvases, the manager's list order,
// the settings scripts write and the order of nested canvases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransformBindings.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/UIModule.h"
#include "Tests/Runtime/UI/UITestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

namespace
{
#pragma pack(push, 1)
// The canvas's own fields end its stored form: no padding after the
// sorting order.
struct StoredCanvasTail
{
    // The fields must stay in stored order, since the bytes are copied straight over this struct.
    int32_t renderMode;
    // The camera reference is stored as two 32-bit numbers. No camera is stored as zero.
    int32_t cameraFileID, cameraPathID;
    float planeDistance;
    // Four one-byte flags fill one four-byte step, so the layer that follows is aligned without a
    // gap.
    uint8_t pixelPerfect, receivesEvents, overrideSorting, overridePixelPerfect;
    uint32_t sortingLayerID;
    int16_t sortingOrder;
};
#pragma pack(pop)
// The sum is 4 + 8 + 4 + 4 + 4 + 2 = 26. Without the packing the compiler would round the size up
// to 28, and a copy from the end of the buffer would start two bytes early.
static_assert(sizeof(StoredCanvasTail) == 26, "the canvas's fields, one alignment step, no tail padding");

// A screen whose size a test can change at will. The canvases are not told of a change; they see
// it at their next fit.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int width = 960;
    int height = 640;
};

// Replaces the global screen with one of fixed size and starts a render manager with a window of
// the same 960 x 640, so every expected size and scale below can be worked out by hand.
class CanvasTest : public UISceneTest
{
protected:
    void SetUp() override
    {
        UISceneTest::SetUp();
        RenderManager::InitializeClass();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 960, 640));
        // Kept so that TearDown can put it back. The screen set here is a member of the fixture,
        // and the global pointer would dangle once the fixture is gone.
        previousScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        SetScreenManager(previousScreen);
        // The base takes its scene down while the render manager still exists; the manager goes
        // last, in the reverse of the order in SetUp.
        UISceneTest::TearDown();
        RenderManager::CleanupClass();
    }

    // An active canvas of the stored mode on a rect transform node, under
    // parent when given; sortingOrder is written before it is added.
    UI::Canvas& MakeCanvas(const char* name, int mode, UI::RectTransform* parent = nullptr, int16_t sortingOrder = 0,
                           bool overrideSorting = false)
    {
        UI::RectTransform& rect = RectNode(name, parent);
        Vexel::GameObject& go = rect.GetGameObject();
        // The object is inactive while the canvas is filled in. Mode, sorting order and override
        // flag decide where the canvas is listed, so they must be in place when Activate brings it
        // to life.
        go.Deactivate(Vexel::kNormalDeactivate);
        UI::Canvas& canvas = *NewObject<UI::Canvas>();
        canvas.Reset();
        canvas.SetStoredRenderMode(mode);
        canvas.SetSortingOrderValue(sortingOrder);
        canvas.SetOverrideSortingFlag(overrideSorting);
        go.AddComponentInternal(&canvas);
        canvas.SetEnabled(true);
        go.Activate();
        return canvas;
    }
    static UI::RectTransform& RectOf(UI::Canvas& canvas)
    {
        return *static_cast<UI::RectTransform*>(
            canvas.GetGameObject().QueryComponentExactTypeImplementation(UI::RectTransform::kClassID));
    }
    // The view is 60 degrees high in perspective, or 2 * 5 = 10 units high when orthographic. The
    // camera's scale cases rest on these two numbers.
    Camera& MakeCamera(bool orthographic)
    {
        Vexel::GameObject& go = MakeNode("Camera", nullptr, false);
        Camera& camera = *NewObject<Camera>();
        camera.Reset();
        camera.SetFov(60);
        camera.SetOrthographic(orthographic);
        camera.SetOrthographicSize(5);
        go.AddComponentInternal(&camera);
        go.Activate();
        return camera;
    }
    // Returns a copy, so a list taken before a change can be compared with one taken after it.
    static std::vector<UI::Canvas*> Listed() { return UI::GetCanvasManager()->GetCanvases(); }

    FixedScreen screen;
    ScreenManager* previousScreen = nullptr;
};

TEST_F(CanvasTest, TheStoredFormEndsWithTheCanvasFieldsAndTheirDefaults)
{
    UI::Canvas& canvas = MakeCanvas("C", UI::Canvas::kWorldSpace);
    MemoryBinaryWrite writer;
    canvas.Transfer(writer);
    StoredCanvasTail tail;
    // Guards the subtraction below: a shorter buffer would put the start of the copy before its
    // first byte.
    ASSERT_GE(writer.buffer.size(), sizeof tail);
    // Read from the end, because the fields of the base classes come first and their length does
    // not matter here.
    std::memcpy(&tail, writer.buffer.data() + writer.buffer.size() - sizeof tail, sizeof tail);
    EXPECT_EQ(2, tail.renderMode);
    EXPECT_EQ(0, tail.cameraPathID);
    EXPECT_EQ(100.0f, tail.planeDistance);
    EXPECT_EQ(0, tail.pixelPerfect);
    EXPECT_EQ(1, tail.receivesEvents);
    EXPECT_EQ(0, tail.overrideSorting);
    EXPECT_EQ(0, tail.overridePixelPerfect);
    EXPECT_EQ(0u, tail.sortingLayerID);
    EXPECT_EQ(0, tail.sortingOrder);

    // Read back with other values.
    tail.renderMode = 0;
    tail.planeDistance = 7;
    tail.overrideSorting = 1;
    tail.sortingOrder = -3;
    // Just the tail is overwritten, so the fields before it read back as they were written.
    std::memcpy(writer.buffer.data() + writer.buffer.size() - sizeof tail, &tail, sizeof tail);
    MemoryBinaryRead reader(writer.buffer);
    // The same Transfer serves both ways: the stream type decides whether it writes or reads.
    canvas.Transfer(reader);
    EXPECT_EQ(0, canvas.GetStoredRenderMode());
    EXPECT_EQ(7.0f, canvas.GetPlaneDistance());
    EXPECT_TRUE(canvas.GetOverrideSorting());
    // A negative order survives the trip, as the field is a signed 16-bit number.
    EXPECT_EQ(-3, canvas.GetSortingOrder());
}

TEST_F(CanvasTest, AnOverlayRootCoversTheScreenAndASecondFitChangesNothing)
{
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::Canvas::kScreenSpaceOverlay);
    UI::RectTransform& rect = RectOf(canvas);
    // A unit rotation about y, since 0.36 + 0.64 = 1. The fit must undo it, because an overlay
    // always faces the screen.
    rect.SetLocalRotationSafe(Quaternionf(0, 0.6f, 0, 0.8f));
    // Setting the factor fits the canvas at once; no update is called before the checks.
    canvas.SetScaleFactor(2);
    // The size is the screen divided by the factor, 960 / 2 by 640 / 2, and the scale of 2 brings
    // it back to full pixels.
    EXPECT_EQ(Vector2f(480, 320), rect.GetSizeDelta());
    EXPECT_EQ(Vector3f(2, 2, 2), rect.GetLocalScale());
    // The position is the middle of the screen in pixels, 960 / 2 by 640 / 2. It equals the size
    // here just because the factor is 2.
    EXPECT_EQ(Vector2f(480, 320), rect.GetAnchoredPosition());
    EXPECT_EQ(Vector2f(0, 0), rect.GetAnchorMin());
    EXPECT_EQ(Vector2f(0, 0), rect.GetAnchorMax());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());
    const Quaternionf rotation = rect.GetLocalRotation();
    EXPECT_EQ(1.0f, rotation.w);
    EXPECT_EQ(0.0f, rotation.y);

    // Drops the events of the first fit, so that whatever is found below was sent by the second
    // one.
    SceneEventLog().clear();
    canvas.UpdateCanvasRectTransform(false);
    EXPECT_TRUE(Events("OnTransformChanged").empty());
    EXPECT_TRUE(Events("OnRectTransformDimensionsChange").empty());

    // The per-frame hook refits after the screen changed size.
    screen.width = 1024;
    // Checked with an assert because the next step calls through the pointer.
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.UpdateCanvasRectTransform);
    gPlayerLoopCallbacks.UpdateCanvasRectTransform();
    EXPECT_EQ(Vector2f(512, 320), rect.GetSizeDelta());
    // Now 1024 / 2 = 512 for both the size and the middle of the screen; the height is as before.
    EXPECT_EQ(Vector2f(512, 320), rect.GetAnchoredPosition());
}

// The scale is the height of the view at the plane divided by the screen's height in pixels, so
// that one canvas unit covers one pixel.
TEST_F(CanvasTest, ACameraRootSitsAtThePlaneDistanceScaledToTheView)
{
    struct Case
    {
        bool orthographic;
        float planeDistance;
        float scale;
    };
    // The perspective view: the half angle in float, its tangent and the
    // product in double, then the quotient in float.
    const float halfAngle = 60.0f * 0.5f / 360.0f * 2.0f * 3.1415927f;
    // The scale is compared for exact equality, so the expected value has to round in the same
    // steps. In perspective it is about 2 * 100 * tan(30 degrees) / 640 = 0.18. An orthographic
    // view is 10 units high at any distance, so both of its cases give 10 / 640 = 0.015625.
    const Case cases[] = {{false, 100, static_cast<float>(2.0 * 100 * std::tan(static_cast<double>(halfAngle))) / 640},
                          {true, 100, 0.015625f},
                          {true, 40, 0.015625f}};
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(c.orthographic);
        Transform& eye = TransformOf(camera.GetGameObject());
        eye.SetPosition(Vector3f(1, 2, 3));
        eye.SetRotation(Quaternionf(0, 0.6f, 0, 0.8f));
        // Made in world space and switched to camera mode afterwards, as a camera canvas that has
        // no camera yet would be fitted as an overlay.
        UI::Canvas& canvas = MakeCanvas("Camera canvas", UI::Canvas::kWorldSpace);
        canvas.SetStoredRenderMode(UI::Canvas::kScreenSpaceCamera);
        canvas.SetCamera(&camera);
        canvas.SetPlaneDistance(c.planeDistance);
        canvas.UpdateCanvasRectTransform(true);
        UI::RectTransform& rect = RectOf(canvas);
        EXPECT_EQ(c.scale, rect.GetLocalScale().x) << c.orthographic;
        // With a scale factor of 1 the canvas is as many units wide and high as the screen has
        // pixels.
        EXPECT_EQ(Vector2f(960, 640), rect.GetSizeDelta());
        // The plane lies straight ahead of the eye. This rotation turns (0, 0, 1) into (0.96, 0,
        // 0.28), so a distance of 100 puts the canvas at (1 + 96, 2, 3 + 28) = (97, 2, 31).
        const Vector3f expected = Vector3f(1, 2, 3) + RotateVectorByQuat(eye.GetRotation(), Vector3f(0, 0, c.planeDistance));
        const Vector3f position = rect.GetPosition();
        EXPECT_NEAR(expected.x, position.x, 1e-3f);
        EXPECT_NEAR(expected.y, position.y, 1e-3f);
        EXPECT_NEAR(expected.z, position.z, 1e-3f);
        // The canvas also takes over the camera's rotation and so stays square to the view.
        EXPECT_NEAR(0.6f, rect.GetRotation().y, 1e-5f);
        EXPECT_EQ(UI::Canvas::kScreenSpaceCamera, canvas.GetRenderMode());
    }
}

// A canvas that followed a camera below it would carry the camera along and chase it with every
// fit.
TEST_F(CanvasTest, ACameraInsideItsCanvasNeverMovesIt)
{
    UI::Canvas& canvas = MakeCanvas("Camera canvas", UI::Canvas::kWorldSpace);
    Camera& camera = MakeCamera(true);
    Transform& eye = TransformOf(camera.GetGameObject());
    eye.SetParent(&RectOf(canvas), 0);
    // At the default plane distance of 100 the target would be -10 + 100 = 90 units ahead of the
    // canvas, so a move would be plain to see.
    eye.SetLocalPosition(Vector3f(0, 0, -10));
    canvas.SetStoredRenderMode(UI::Canvas::kScreenSpaceCamera);
    canvas.SetCamera(&camera);
    const Vector3f before = RectOf(canvas).GetPosition();
    canvas.AlignCanvasRectTransformWithCamera();
    EXPECT_EQ(before, RectOf(canvas).GetPosition());
}

TEST_F(CanvasTest, ACameraCanvasWithoutItsCameraIsAnOverlay)
{
    Camera& camera = MakeCamera(false);
    UI::Canvas& canvas = MakeCanvas("Camera canvas", UI::Canvas::kWorldSpace);
    canvas.SetStoredRenderMode(UI::Canvas::kScreenSpaceCamera);
    canvas.SetCamera(&camera);
    EXPECT_EQ(UI::Canvas::kScreenSpaceCamera, canvas.GetRenderMode());
    Vexel::DestroyObjectHighLevel(&camera.GetGameObject());
    // The canvas finds out by itself that its camera is gone: the mode it reports falls back
    // although nobody set a new one.
    EXPECT_EQ(UI::Canvas::kScreenSpaceOverlay, canvas.GetRenderMode());
    // Sized to the screen, as an overlay.
    canvas.UpdateCanvasRectTransform(true);
    EXPECT_EQ(Vector3f(1, 1, 1), RectOf(canvas).GetLocalScale());
    // The middle of the screen, 960 / 2 by 640 / 2, where a camera canvas would sit at its plane
    // distance.
    EXPECT_EQ(Vector2f(480, 320), RectOf(canvas).GetAnchoredPosition());
}

TEST_F(CanvasTest, OverlaysAreListedBySortingOrderInArrivalOrder)
{
    UI::Canvas& first = MakeCanvas("A", UI::Canvas::kScreenSpaceOverlay, nullptr, 0);
    UI::Canvas& second = MakeCanvas("B", UI::Canvas::kScreenSpaceOverlay, nullptr, 5);
    UI::Canvas& third = MakeCanvas("C", UI::Canvas::kScreenSpaceOverlay, nullptr, 0);
    // A and C share the order 0 and stay as they arrived; B with 5 goes after them although it
    // came second.
    const std::vector<UI::Canvas*> expected = {&first, &third, &second};
    EXPECT_EQ(expected, Listed());
    EXPECT_EQ(2, UI::GetCanvasManager()->GetRenderOrder(&second));

    second.SetEnabled(false);
    const std::vector<UI::Canvas*> left = {&first, &third};
    EXPECT_EQ(left, Listed());
    // The same number for another reason: B has left the list, and a canvas not listed gets the
    // list's size, now 2.
    EXPECT_EQ(2, UI::GetCanvasManager()->GetRenderOrder(&second));
}

TEST_F(CanvasTest, SortingPutsTheFartherCameraPlaneFirstAndLeavesOtherModesInTheList)
{
    Camera& camera = MakeCamera(false);
    UI::Canvas& world = MakeCanvas("W", UI::Canvas::kWorldSpace);
    UI::Canvas& near = MakeCanvas("Near", UI::Canvas::kWorldSpace);
    UI::Canvas& far = MakeCanvas("Far", UI::Canvas::kWorldSpace);
    for (UI::Canvas* c : {&near, &far})
    {
        // The mode and camera are written after the canvases were listed, so the list has to be
        // sorted explicitly below.
        c->SetStoredRenderMode(UI::Canvas::kScreenSpaceCamera);
        c->SetCamera(&camera);
    }
    near.SetPlaneDistance(10);
    far.SetPlaneDistance(100);
    UI::GetCanvasManager()->SortList();
    // The plane at 100 is drawn before the one at 10, so that the nearer one covers it. The world
    // canvas keeps its place at the front.
    const std::vector<UI::Canvas*> expected = {&world, &far, &near};
    EXPECT_EQ(expected, Listed());
    // Sorting again changes nothing.
    UI::GetCanvasManager()->SortList();
    EXPECT_EQ(expected, Listed());
}

TEST_F(CanvasTest, NestedCanvasesSortInsideTheirParentUnlessTheyOverrideSorting)
{
    UI::Canvas& root = MakeCanvas("Root", UI::Canvas::kScreenSpaceOverlay);
    UI::Canvas& nested = MakeCanvas("Nested", UI::Canvas::kWorldSpace, &RectOf(root));
    UI::Canvas& own = MakeCanvas("Own", UI::Canvas::kWorldSpace, &RectOf(root), 0, true);
    EXPECT_EQ(&root, nested.GetParentCanvas());
    EXPECT_EQ(&root, own.GetParentCanvas());
    // The canvas that overrides sorting has the same parent but is not in this list; the manager
    // lists it instead, next to the root.
    EXPECT_EQ(std::vector<UI::Canvas*>{&nested}, root.GetNestedCanvases());
    const std::vector<UI::Canvas*> listed = {&root, &own};
    EXPECT_EQ(listed, Listed());
    // Not in the manager's list of two, so the answer is the list's size.
    EXPECT_EQ(2, UI::GetCanvasManager()->GetRenderOrder(&nested));
    // The top canvas's mode rules below it.
    EXPECT_EQ(UI::Canvas::kScreenSpaceOverlay, nested.GetRenderMode());
    EXPECT_EQ(UI::Canvas::kScreenSpaceOverlay, own.GetRenderMode());

    // Moved out of the root, the nested canvas becomes a root itself.
    RectOf(nested).SetParent(nullptr, 0);
    EXPECT_EQ(nullptr, nested.GetParentCanvas());
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    // The root had a record for the nested canvas, so its order has to be built again without it.
    EXPECT_TRUE(root.GetCanvasData().batchOrderDirty);
    EXPECT_EQ(3u, Listed().size());
    // With no canvas above, its own stored mode counts again.
    EXPECT_EQ(UI::Canvas::kWorldSpace, nested.GetRenderMode());

    // A disabled root leaves the canvases below it to the next one above.
    own.SetEnabled(false);
    RectOf(nested).SetParent(&RectOf(own), 0);
    // The nearest canvas above is disabled and is passed over, so the root becomes the parent.
    EXPECT_EQ(&root, nested.GetParentCanvas());
    root.SetEnabled(false);
    EXPECT_EQ(nullptr, nested.GetParentCanvas());
    // With both canvases above disabled, the nested one is a root and the sole canvas in the list.
    EXPECT_EQ(std::vector<UI::Canvas*>{&nested}, Listed());
}

TEST_F(CanvasTest, PixelPerfectAndScaleFactorComeFromAbove)
{
    UI::Canvas& root = MakeCanvas("Root", UI::Canvas::kScreenSpaceOverlay);
    UI::Canvas& middle = MakeCanvas("Middle", UI::Canvas::kWorldSpace, &RectOf(root));
    UI::Canvas& leaf = MakeCanvas("Leaf", UI::Canvas::kWorldSpace, &RectOf(middle));
    root.SetPixelPerfectFlag(true);
    EXPECT_TRUE(leaf.GetPixelPerfect());
    // The middle canvas now answers for those below it with its own flag, which is still false, so
    // the root's setting no longer reaches the leaf.
    middle.SetOverridePixelPerfect(true);
    EXPECT_FALSE(leaf.GetPixelPerfect());

    leaf.SetScaleFactor(4);
    EXPECT_EQ(4.0f, root.GetScaleFactor());
    // The factor set on the leaf is stored in the root; the leaf's own value stays 1.
    EXPECT_EQ(1.0f, leaf.GetScaleFactor());
    // 960 / 4 = 240 and 640 / 4 = 160.
    EXPECT_EQ(Vector2f(240, 160), RectOf(root).GetSizeDelta());

    struct Case
    {
        float set;
        float stored;
    };
    // The order of the cases matters: the first expects the 4 set above to survive a NaN. Zero and
    // negative values are raised to the least factor, 0.0001.
    const Case cases[] = {{NAN, 4}, {0, 0.0001f}, {-5, 0.0001f}, {3, 3}};
    for (const Case& c : cases)
    {
        root.SetScaleFactor(c.set);
        EXPECT_EQ(c.stored, root.GetScaleFactor()) << c.set;
        // The size is a quotient by the factor. Even at the least one it is finite, 960 / 0.0001 =
        // 9.6 million, where a stored zero would give infinity.
        EXPECT_TRUE(std::isfinite(RectOf(root).GetSizeDelta().x)) << c.set;
    }
    leaf.SetReferencePixelsPerUnit(NAN);
    // The NaN was refused and the default of 100 is still there.
    EXPECT_EQ(100.0f, root.GetReferencePixelsPerUnit());
    SceneEventLog().clear();
    leaf.SetReferencePixelsPerUnit(50);
    EXPECT_EQ(50.0f, root.GetReferencePixelsPerUnit());
    // A change in the root is passed down, because the layout of elements below may depend on it.
    EXPECT_FALSE(Events("Leaf:OnRectTransformDimensionsChange").empty());
}

TEST_F(CanvasTest, AnInfiniteScaleFactorOrPixelsPerUnitIsRefused)
{
    // A scaler's reference resolution of zero, or a script, may hand in
    // infinities: the canvas keeps its values and a finite fit.
    UI::Canvas& root = MakeCanvas("Root", UI::Canvas::kScreenSpaceOverlay);
    root.SetScaleFactor(2);
    root.SetReferencePixelsPerUnit(50);
    root.SetScaleFactor(INFINITY);
    root.SetReferencePixelsPerUnit(INFINITY);
    EXPECT_EQ(2.0f, root.GetScaleFactor());
    EXPECT_EQ(50.0f, root.GetReferencePixelsPerUnit());
    // The fit is checked as well as the value: an infinite factor would have made the scale
    // infinite and the size 960 / infinity = 0.
    EXPECT_EQ(Vector3f(2, 2, 2), RectOf(root).GetLocalScale());
    EXPECT_EQ(Vector2f(480, 320), RectOf(root).GetSizeDelta());
    // Below the least value (an infinity too) is the least value, as before.
    root.SetScaleFactor(-INFINITY);
    EXPECT_EQ(0.0001f, root.GetScaleFactor());
}

TEST_F(CanvasTest, NestedCanvasesOrderBySortingOrderThenByFirstRecord)
{
    UI::Canvas& root = MakeCanvas("Root", UI::Canvas::kWorldSpace);
    UI::Canvas& a = MakeCanvas("A", UI::Canvas::kWorldSpace, &RectOf(root));
    UI::Canvas& b = MakeCanvas("B", UI::Canvas::kWorldSpace, &RectOf(root));
    struct Case
    {
        int16_t orderA, orderB;
        float nestedA, nestedB;
        // The answers for (a, b) and for (b, a). Both may be false, which means that neither goes
        // first, but both must not be true, or a sort using this comparison would break.
        bool aFirst, bFirst;
    };
    const Case cases[] = {
        {0, 0, 0, 1, true, false},   // by the place of the first record
        {1, 0, 0, 1, false, true},   // a lower sorting order wins whatever the place
        {0, 0, -1, 0, false, true},  // no record: last
        {0, 0, -1, -1, false, false},
    };
    for (const Case& c : cases)
    {
        // Both values are written straight into the canvases, so the comparison is tested without
        // building any records.
        a.SetSortingOrderValue(c.orderA);
        b.SetSortingOrderValue(c.orderB);
        a.SetNestedOrder(c.nestedA);
        b.SetNestedOrder(c.nestedB);
        EXPECT_EQ(c.aFirst, UI::CompareCanvasDepth(&a, &b)) << c.orderA << " " << c.nestedA << " " << c.nestedB;
        EXPECT_EQ(c.bFirst, UI::CompareCanvasDepth(&b, &a)) << c.orderA << " " << c.nestedA << " " << c.nestedB;
    }
}

TEST_F(CanvasTest, DisablingACanvasEmptiesItsDataAndTakesItOutOfItsParent)
{
    UI::Canvas& root = MakeCanvas("Root", UI::Canvas::kWorldSpace);
    UI::Canvas& nested = MakeCanvas("Nested", UI::Canvas::kWorldSpace, &RectOf(root));
    // Cleared by hand, since adding the nested canvas had already set it; otherwise the check
    // after the disabling would prove nothing.
    root.GetCanvasData().batchOrderDirty = false;
    // Two records are put in by hand, so that there is something for the disabling to empty.
    nested.GetCanvasData().instructions.resize_initialized(2);
    nested.SetEnabled(false);
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_TRUE(root.GetCanvasData().batchOrderDirty);
    EXPECT_EQ(nullptr, nested.GetParentCanvas());
    EXPECT_EQ(0u, nested.GetCanvasData().instructions.size());
    // Disabling twice does nothing more.
    nested.SetEnabled(false);
    EXPECT_EQ(std::vector<UI::Canvas*>{&root}, Listed());
    nested.SetEnabled(true);
    // Enabling finds the parent again and joins its list, so switching off and on loses nothing.
    EXPECT_EQ(std::vector<UI::Canvas*>{&nested}, root.GetNestedCanvases());
}
}  // namespace

namespace
{
TEST_F(CanvasTest, TheOverlayProjectionMapsCanvasUnitsToClipSpace)
{
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::Canvas::kScreenSpaceOverlay);
    canvas.UpdateCanvasRectTransform(true);
    // The position is the middle of the screen, but the projection takes points relative to the
    // canvas, whose own middle is (0, 0, 0).
    ASSERT_EQ(Vector3f(480, 320, 0), RectOf(canvas).GetPosition());
    const Matrix4x4f& projection = canvas.GetProjectionMatrix();
    struct Case
    {
        Vector3f canvasPoint;
        Vector3f clip;
    };
    // The half width of 480 and the half height of 320 map to 1, so the edges of the canvas meet
    // the edges of the clip space. Depth runs the other way: 500 gives -0.5.
    const Case cases[] = {{Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
                          {Vector3f(-480, -320, 0), Vector3f(-1, -1, 0)},
                          {Vector3f(480, 320, 500), Vector3f(1, 1, -0.5f)}};
    for (const Case& c : cases)
    {
        const Vector3f clip = projection.MultiplyPoint3(c.canvasPoint);
        EXPECT_NEAR(c.clip.x, clip.x, 1e-5f) << c.canvasPoint.x;
        EXPECT_NEAR(c.clip.y, clip.y, 1e-5f) << c.canvasPoint.y;
        EXPECT_NEAR(c.clip.z, clip.z, 1e-5f) << c.canvasPoint.z;
    }
}
}  // namespace

namespace
{
TEST_F(CanvasTest, PixelSnappingUsesTheRootScaleFactorAndLeavesWorldCanvasesAlone)
{
    // 960 x 640 at scale 2: the canvas rectangle starts at (-240, -160).
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::Canvas::kScreenSpaceOverlay);
    canvas.SetScaleFactor(2);
    UI::RectTransform& element = RectNode("Element", &RectOf(canvas));
    element.SetAnchoredPosition(Vector2f(0, 0));
    // The point is scaled to pixels, rounded and scaled back: 10.3 * 2 = 20.6 rounds to 21 and
    // gives 10.5, while 4.2 * 2 = 8.4 rounds to 8 and gives 4.
    const Vector2f snapped = UI::PixelAdjustPoint(Vector2f(10.3f, 4.2f), &element, &canvas);
    EXPECT_NEAR(10.5f, snapped.x, 1e-4f);
    EXPECT_NEAR(4.0f, snapped.y, 1e-4f);
    Vector2f fromScript;
    RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint(Vector2f(10.3f, 4.2f),
                                                               Scripting::ScriptingWrapperFor(&element),
                                                               Scripting::ScriptingWrapperFor(&canvas), fromScript);
    // The script call hands its result back through the last argument and must match the direct
    // call exactly.
    EXPECT_EQ(snapped, fromScript);

    // The element spans -5.15 to 5.15. Its corners are rounded, not its width: -10.3 and 10.3
    // pixels become -10 and 10, which gives -5 and a width of 10. Rounding the width itself, 20.6
    // pixels, would give 10.5.
    element.SetSizeDelta(Vector2f(10.3f, 10.3f));
    const Rectf rect = UI::PixelAdjustRect(&element, &canvas);
    EXPECT_NEAR(-5.0f, rect.x, 1e-4f);
    EXPECT_NEAR(10.0f, rect.width, 1e-4f);
    const Rectf rectFromScript = RectTransformUtility_CUSTOM_PixelAdjustRect(
        Scripting::ScriptingWrapperFor(&element), Scripting::ScriptingWrapperFor(&canvas));
    EXPECT_EQ(rect.x, rectFromScript.x);

    // Unchanged: no canvas, no element, a world canvas; a null rect is empty.
    EXPECT_EQ(Vector2f(10.3f, 4.2f), UI::PixelAdjustPoint(Vector2f(10.3f, 4.2f), &element, nullptr));
    EXPECT_EQ(Vector2f(10.3f, 4.2f), UI::PixelAdjustPoint(Vector2f(10.3f, 4.2f), nullptr, &canvas));
    // The same canvas in another mode, so the mode alone accounts for the difference.
    canvas.SetStoredRenderMode(UI::Canvas::kWorldSpace);
    EXPECT_EQ(Vector2f(10.3f, 4.2f), UI::PixelAdjustPoint(Vector2f(10.3f, 4.2f), &element, &canvas));
    EXPECT_EQ(element.GetRect().width, UI::PixelAdjustRect(&element, &canvas).width);
    const Rectf none = UI::PixelAdjustRect(nullptr, &canvas);
    EXPECT_EQ(0.0f, none.width);
    EXPECT_EQ(0.0f, none.x);
}
}  // namespace

namespace
{
// In a fresh run of the program, where neither the module table nor the
// class list holds the UI module yet: the module's entry records its two
// halves, and its class half registers the four classes.
TEST(UIModuleRegistrationDeathTest, TheModulesClassHalfRegistersItsFourClasses)
{
    // This style starts the program again for the child, where a plain fork would inherit whatever
    // earlier tests had registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed expectation inside the child would not reach the parent, so the result travels as
    // the exit code: 0 for success, 1 if the last entry in the module table is not the UI
    // module's, 2 if a class lacks its hooks.
    EXPECT_EXIT(
        {
            RegisterModule_UI();
            const int count = GetRegisteredModuleCount();
            const ModuleRegistrationInfo& entry = GetRegisteredModule(count - 1);
            int ok = count >= 1 && entry.registerIcallsCallback == &RegisterUIICallModule ? 0 : 1;
            // The context is not read by any module's class half.
            alignas(std::max_align_t) unsigned char context[16] = {};
            entry.registerClassesCallback(*reinterpret_cast<ClassRegistrationContext*>(context));
            for (int classID : {222, 223, 224, 225})
            {
                // Found by class ID alone, so this checks that the class half entered the class
                // under that number.
                const RegisterClassCallbackStruct* hooks = Object::GetClassCallbacks(classID);
                if (hooks == nullptr || hooks->registerClass == nullptr || hooks->initializeClass == nullptr)
                    ok = 2;
            }
            exit(ok);
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace
