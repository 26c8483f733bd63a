// The clip stack and GUI matrix: pushed rectangles clipped by their
// parents (also NaN, zero, negative and huge ones), the event's mouse
// values re-expressed per clip, matrix changes, unbalanced stacks, and the
// matrix that maps the visible rectangle onto the clip texture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/InputEvent.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Gives the clip stack an event with a known mouse position and checks the top clip and the
// rewritten event after each push, pop and matrix change. BeginOnGUI lays the root clip, Push and
// Pop then work above it and re-express the mouse position in the clip that is now on top, and
// EndOnGUI puts the event's root values back. The tests after the fixture leave the stack aside
// and follow a rectangle into its matrix, into the device's shader parameter, and onto the clip
// texture.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kHuge = 3.4028235e38f;

class GUIClipStateTest : public ::testing::Test
{
protected:
    // Starts a new stack with only the root clip. The event is filled in first, because BeginOnGUI
    // takes the mouse values from it. It may be called again without EndOnGUI, as the table test
    // does for each case.
    void Begin(Vector2f mouse, Vector2f delta = Vector2f(0, 0), int type = InputEvent::kMouseDown)
    {
        event.Init();
        event.type = type;
        event.mousePosition = mouse;
        event.delta = delta;
        clip.BeginOnGUI(event);
    }
    InputEvent event;
    GUIClipState clip;
};

TEST_F(GUIClipStateTest, TheRootClipLeavesCoordinatesAlone)
{
    Begin(Vector2f(12, 34), Vector2f(2, 3));
    EXPECT_EQ(12.0f, event.mousePosition.x);
    EXPECT_EQ(3.0f, event.delta.y);
    // The root reaches from -10000 to 30000 on both axes, so ordinary screen points are inside it,
    // negative ones included.
    EXPECT_EQ(Rectf(-10000, -10000, 40000, 40000), clip.GetVisibleRect());
    EXPECT_EQ(7.0f, clip.Unclip(Vector2f(7, 8)).x);
    EXPECT_EQ(8.0f, clip.Clip(Vector2f(7, 8)).y);
    EXPECT_TRUE(clip.GetMouseInsideTop());
}

// The expected values describe the child after both pushes.
struct PushCase
{
    const char* title;
    Rectf parent;  // pushed first under the root
    Rectf child;   // pushed inside the parent
    // In root coordinates: a child at (0, 0) in a parent at (10, 20) is expected at (10, 20).
    Rectf clipped;
    // What was cut off at the left and top, as a negative offset. The local mouse is the finger
    // minus the clipped origin minus this offset.
    Vector2f scroll;
    Vector2f mouse;  // the event's local mouse position for a finger at (20, 30)
    bool inside;
};

TEST_F(GUIClipStateTest, PushedRectanglesAreClippedByTheirParents)
{
    // In the left cut, a child from -30 to 70 is reduced to 0 to 60 with offset -30, so a finger
    // at 20 reads 20 - 0 + 30 = 50 and local points keep their meaning. An empty clip keeps its
    // origin: at x = 100 the finger reads 20 - 100 = -80. The zero-size child sits exactly under
    // the finger and still must not contain it.
    const PushCase cases[] = {
        {"inside the root", Rectf(10, 20, 100, 50), Rectf(0, 0, 100, 50), Rectf(10, 20, 100, 50), Vector2f(0, 0),
         Vector2f(10, 10), true},
        {"cut on the left keeps the origin", Rectf(0, 0, 60, 40), Rectf(-30, 0, 100, 50), Rectf(0, 0, 60, 40),
         Vector2f(-30, 0), Vector2f(50, 30), true},
        {"entirely to the right is empty", Rectf(0, 0, 60, 40), Rectf(100, 0, 10, 10), Rectf(100, 0, 0, 10),
         Vector2f(0, 0), Vector2f(-80, 30), false},
        {"negative size is empty", Rectf(0, 0, 60, 40), Rectf(10, 10, -5, -5), Rectf(10, 10, 0, 0), Vector2f(0, 0),
         Vector2f(10, 20), false},
        {"zero size is empty", Rectf(0, 0, 60, 40), Rectf(20, 30, 0, 0), Rectf(20, 30, 0, 0), Vector2f(0, 0),
         Vector2f(0, 0), false},
        {"huge is cut to the parent", Rectf(0, 0, 60, 40), Rectf(0, 0, kHuge, kHuge), Rectf(0, 0, 60, 40),
         Vector2f(0, 0), Vector2f(20, 30), true},
    };
    for (const PushCase& test : cases)
    {
        Begin(Vector2f(20, 30));
        clip.Push(event, test.parent, Vector2f(0, 0), Vector2f(0, 0), false);
        clip.Push(event, test.child, Vector2f(0, 0), Vector2f(0, 0), false);
        // A reference into the stack, not to be used after the next Push or Pop.
        const GUIClip& top = clip.GetClipStack().back();
        EXPECT_EQ(test.clipped, top.clippedRect) << test.title;
        EXPECT_EQ(test.scroll.x, top.scrollOffset.x) << test.title;
        EXPECT_EQ(test.scroll.y, top.scrollOffset.y) << test.title;
        EXPECT_EQ(test.mouse.x, event.mousePosition.x) << test.title;
        EXPECT_EQ(test.mouse.y, event.mousePosition.y) << test.title;
        EXPECT_EQ(test.inside, clip.GetMouseInsideTop()) << test.title;
        EXPECT_EQ(top.clippedRect.width, clip.GetVisibleRect().width) << test.title;
        // Sizes never go below zero, even for the child of size -5.
        EXPECT_GE(top.clippedRect.width, 0.0f) << test.title;
        EXPECT_GE(top.clippedRect.height, 0.0f) << test.title;
        clip.Pop(event);
        clip.Pop(event);
        // Two pops lead back to the root, and the event has to show the finger's original position
        // again.
        EXPECT_EQ(20.0f, event.mousePosition.x) << test.title;
    }
}

TEST_F(GUIClipStateTest, ANotANumberRectangleGivesAnEmptyClipThatHoldsNoFinger)
{
    Begin(Vector2f(20, 30));
    clip.Push(event, Rectf(kNaN, 0, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    const GUIClip& top = clip.GetClipStack().back();
    // Written as a negated comparison because the width may be zero or not a number, and both make
    // "greater than 0" false.
    EXPECT_FALSE(top.clippedRect.width > 0);
    EXPECT_FALSE(clip.GetMouseInsideTop());
    // Pushed inside the broken clip from above. With the size itself not a number, the result must
    // be exactly 0.
    clip.Push(event, Rectf(0, 0, kNaN, kNaN), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(0.0f, clip.GetClipStack().back().clippedRect.width);
    EXPECT_EQ(0.0f, clip.GetClipStack().back().clippedRect.height);
    EXPECT_FALSE(clip.GetMouseInsideTop());
}

TEST_F(GUIClipStateTest, AGroupDraggedOffScreenKeepsItsLocalOrigin)
{
    // A window at (-500, -500) of 600 x 600: what is left on screen still
    // maps local points to the same root points.
    Begin(Vector2f(50, 60));
    // Stands for the screen. The window's right and bottom edges lie at -500 + 600 = 100, so 100 x
    // 100 stays visible.
    clip.Push(event, Rectf(0, 0, 800, 600), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.Push(event, Rectf(-500, -500, 600, 600), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(Rectf(0, 0, 100, 100), clip.GetClipStack().back().clippedRect);
    // The window's corner is still at -500 for local points: 50 + 500 = 550. Unclip takes 550 back
    // to 50.
    EXPECT_EQ(550.0f, event.mousePosition.x);
    EXPECT_EQ(560.0f, event.mousePosition.y);
    EXPECT_EQ(50.0f, clip.Unclip(Vector2f(550, 560)).x);
    EXPECT_TRUE(clip.GetMouseInsideTop());
    // Entirely off screen: nothing is inside, the origin still holds.
    clip.Pop(event);
    // The right edge is at -4400, so no width is left, yet the mouse still reads 50 + 5000 = 5050.
    clip.Push(event, Rectf(-5000, 0, 600, 600), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(0.0f, clip.GetClipStack().back().clippedRect.width);
    EXPECT_FALSE(clip.GetMouseInsideTop());
    EXPECT_EQ(5050.0f, event.mousePosition.x);
}

TEST_F(GUIClipStateTest, MatrixScalesMouseAndPointsAndABadMatrixIsRefused)
{
    Begin(Vector2f(20, 20), Vector2f(4, 4));
    Matrix4x4f scale;
    // The z scale stays 1 because the matrix has to be invertible.
    scale.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, scale);
    // Unclip applies the matrix, 10 * 2 = 20, and Clip its inverse, 20 / 2 = 10. The current event
    // is converted at once by SetMatrix: mouse 20 to 10, delta 4 to 2.
    EXPECT_EQ(20.0f, clip.Unclip(Vector2f(10, 10)).x);
    EXPECT_EQ(10.0f, clip.Clip(Vector2f(20, 20)).y);
    EXPECT_EQ(10.0f, event.mousePosition.x);
    EXPECT_EQ(2.0f, event.delta.x);
    ScopedLogCapture log;
    Matrix4x4f flat;
    // A z scale of 0 leaves no inverse. The matrix is refused with a log message, and the scale of
    // 2 set before remains in force.
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetMatrix(event, flat);
    EXPECT_EQ(1, log.Count("Ignoring invalid matrix assinged to GUI.matrix"));
    EXPECT_EQ(20.0f, clip.Unclip(Vector2f(10, 10)).x);
    Matrix4x4f nan = Matrix4x4f::identity;
    // A single bad element is enough for a refusal; otherwise the mouse would stop being 10.
    nan.Get(0, 0) = kNaN;
    clip.SetMatrix(event, nan);
    EXPECT_EQ(10.0f, event.mousePosition.x);
}

TEST_F(GUIClipStateTest, AScrollWheelKeepsItsDelta)
{
    Begin(Vector2f(20, 20), Vector2f(0, 7), InputEvent::kScrollWheel);
    clip.Push(event, Rectf(5, 5, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // Here the delta is a scroll amount and not a movement, so it stays 7 while the position moves
    // to 20 - 5 = 15.
    EXPECT_EQ(7.0f, event.delta.y);
    EXPECT_EQ(15.0f, event.mousePosition.x);
}

TEST_F(GUIClipStateTest, UnbalancedStacksAreReportedAndTheEventRestored)
{
    // One capture spans the whole test, so its counts add up. An expected 1 further down also
    // means that no second message came.
    ScopedLogCapture log;
    Begin(Vector2f(20, 20));
    // Only the root is on the stack. The pop is refused and the root stays.
    clip.Pop(event);
    EXPECT_EQ(1, log.Count("Invalid GUIClip stack popping"));
    EXPECT_EQ(1u, clip.GetClipStack().size());
    clip.Push(event, Rectf(5, 5, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // One clip is still open. It is reported, and the mouse returns from 15 to 20 all the same.
    clip.EndOnGUI(event);
    EXPECT_EQ(1, log.Count("You are pushing more GUIClips than you are popping"));
    EXPECT_EQ(20.0f, event.mousePosition.x);
    // Leaves the stack without even the root clip, which EndOnGUI then reports as too many pops,
    // and Push as an empty stack.
    clip.EndThroughException();
    clip.EndOnGUI(event);
    EXPECT_EQ(1, log.Count("You are popping more GUIClips than you are pushing"));
    clip.Push(event, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(1, log.Count("GUIClip pushing empty stack not allowed."));
    // Used and ignored events are not reported.
    event.type = InputEvent::kUsed;
    clip.EndOnGUI(event);
    EXPECT_EQ(1, log.Count("You are popping more GUIClips than you are pushing"));
}

TEST(GUIClipMatrixTest, TheVisibleRectangleMapsOntoTheOpaqueInteriorOfTheClipTexture)
{
    struct Case
    {
        Rectf rect;
        Vector2f point;
        Vector2f uv;
    };
    // The texture is 16 texels wide and its outer texels are transparent, so the rectangle maps to
    // 1/16 = 0.0625 up to 15/16 = 0.9375. A coordinate is 0.0625 + 0.875 * (point - origin) /
    // size: for x = -1000 that is 0.0625 - 0.875 * 10.1 = -8.775. A size of zero or less gives 0
    // on that axis only.
    const Case cases[] = {
        {Rectf(0, 0, 100, 50), Vector2f(0, 0), Vector2f(0.0625f, 0.0625f)},
        {Rectf(0, 0, 100, 50), Vector2f(100, 50), Vector2f(0.9375f, 0.9375f)},
        {Rectf(10, 20, 100, 50), Vector2f(60, 45), Vector2f(0.5f, 0.5f)},
        {Rectf(10, 20, 100, 50), Vector2f(-1000, 45), Vector2f(-8.775f, 0.5f)},
        // An empty rectangle puts every point on the transparent first texel.
        {Rectf(10, 20, 0, 50), Vector2f(10, 45), Vector2f(0.0f, 0.5f)},
        {Rectf(10, 20, 100, -5), Vector2f(60, 20), Vector2f(0.5f, 0.0f)},
    };
    for (const Case& test : cases)
    {
        const Matrix4x4f m = CalculateGUIClipMatrix(test.rect);
        const Vector3f uv = m.MultiplyPoint3(Vector3f(test.point.x, test.point.y, 0));
        EXPECT_FLOAT_EQ(test.uv.x, uv.x) << test.rect.x << " " << test.rect.width;
        EXPECT_FLOAT_EQ(test.uv.y, uv.y) << test.rect.y << " " << test.rect.height;
        // Guards the empty rectangles, where dividing by the size would give infinity or not a
        // number.
        EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
    }
}

// The shader clip a rectangle gives the device is set again for the same
// rectangle when something else changed it since, and on another device.
TEST(GUIClipMatrixTest, TheSameRectangleSetsTheClipAgainWhenTheDeviceHoldsAnother)
{
    const Rectf rect(10, 20, 100, 50);
    // Reads the matrix from the device itself, so the test sees what a shader would get and not
    // what SetGUIClipRect remembers.
    const auto held = [](GfxDevice& device) {
        return device.GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClipTexture);
    };
    const auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) {
        for (int i = 0; i < 16; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    };
    const Matrix4x4f expected = CalculateGUIClipMatrix(rect);
    RecordingGfxDevice first;
    SetGUIClipRect(rect);
    EXPECT_TRUE(same(expected, held(first)));
    // Changes the parameter without SetGUIClipRect knowing. If it skipped the work just because
    // the rectangle is the same, the identity would stay in the device.
    first.GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClipTexture, Matrix4x4f::identity);
    SetGUIClipRect(rect);
    EXPECT_TRUE(same(expected, held(first)));
    EXPECT_TRUE(same(expected, held(first)));
    {
        // While it lives, this second device is the one SetGUIClipRect writes to; after the block
        // the first one is again.
        RecordingGfxDevice second;
        SetGUIClipRect(rect);
        EXPECT_TRUE(same(expected, held(second)));
    }
    // Another rectangle, and back.
    SetGUIClipRect(Rectf(0, 0, 10, 10));
    EXPECT_TRUE(same(CalculateGUIClipMatrix(Rectf(0, 0, 10, 10)), held(first)));
    SetGUIClipRect(rect);
    EXPECT_TRUE(same(expected, held(first)));
    EXPECT_EQ(rect.x, GetGUIClipRect().x);
}

TEST(GUIClipMatrixTest, TheClipTextureIsOpaqueInsideAndTransparentOnItsBorder)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Neither 0 nor 255, so a texel that was never written fails in either area.
            unsigned char texel = 7;
            GUIClipTexture(nullptr, &texel, x, y, 16, 16);
            // The border is one texel wide on each side, which is why the matrix maps rectangles
            // to 1/16 up to 15/16.
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(border ? 0 : 255, int(texel)) << x << "," << y;
        }
}
}  // namespace
