// Time, Input, Touch and Gyroscope through their native functions: the
// time manager's values inside and outside fixed steps, touches of the
// latest frame and their errors, the mouse simulated from touches, named
// axes, the input-method values and the gyroscope.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Host/HostView.h"
#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "Tests/Runtime/Input/InputTestSupport.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"

using VexelEngine::Input;
using VexelEngine::Time;

namespace
{
// One pointer of a frame: which finger, where on the screen (pixels,
// origin bottom left) and how it changed; a stationary finger gets no
// event.
struct Finger
{
    // Platform id of the finger, picked freely by a test. Scripts don't see it: pointer 7, pressed
    // first, is reported as finger id 0.
    int pointer;
    float x, y;
    TouchPhase phase;
};
}

// Connects the whole path of a touch: m_Source raises it on the game view, the view's handler
// hands it to iphone::OnProcessTouchEvents, InputProcess and InputFrame step the input, and the
// test reads the result through Input.
class ScriptInputTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        ResetViewInfo();
        InitScreenManager();
        // A 200 x 128 screen in a game view of 200 x 128 points (a height
        // that keeps the flip of y exact in floats).
        ViewInfo_OnViewResized(200, 128, 3);
        // The height must agree with the 128 that TouchFrame subtracts from, or each y read back
        // by a script would be off.
        VexelGetGLView()->SetFrame(0, 0, 200, 128);
        // The lambda captures nothing, so it holds no pointer to the fixture.
        VexelGetGLView()->SetTouchHandler([](int, const std::vector<PlatformTouch>& changed,
                                             const std::vector<PlatformTouch>& all) {
            iphone::OnProcessTouchEvents(changed, all);
        });
        SetMultiTouchEnabled(true);
        InputInit();
        ResetMotionSensors();
        // Allowing the gyroscope only permits its use. The sensors stay off until a script enables
        // them, which the gyroscope test checks.
        SetGyroscopeAllowed(true);
    }
    void TearDown() override
    {
        InputShutdown();
        ResetMotionSensors();
        // The view is reached through VexelGetGLView() and is not owned by the fixture, so the
        // handler set in SetUp is taken off by hand.
        VexelGetGLView()->SetTouchHandler(nullptr);
        ReleaseScreenManager();
        ResetViewInfo();
        InputManagerTest::TearDown();
    }

    // One frame as the host runs it: the frame's touch events on the game
    // view, the input step (touch snapshot, simulated mouse), the input
    // update; the end-of-frame clear comes with the next.
    void TouchFrame(const std::vector<Finger>& fingers)
    {
        // Closing the previous frame here, and not at the end of this method, leaves the new
        // frame's touches and button edges readable after TouchFrame returns.
        input->InputEndFrame();
        // A quarter second is exact in binary floating point, so a test can compare a touch's time
        // delta with 0.25f without a tolerance.
        m_Time += 0.25;
        for (const Finger& f : fingers)
        {
            // Turns the test's upward y into the view's downward y: 22 becomes 106. Scripts get 22
            // back as the position and 106 as the raw position.
            const Vector2f location(f.x, 128.0f - f.y);
            switch (f.phase)
            {
                // The last argument arrives as the tap count. Deriving it from the pointer gives
                // each finger a different one, such as 8 for pointer 7.
                case kTouchBegan: m_Source.Press(f.pointer, location, m_Time, f.pointer + 1); break;
                case kTouchMoved: m_Source.Move(f.pointer, location, m_Time); break;
                case kTouchEnded: m_Source.Release(f.pointer, location, m_Time); break;
                // A cancel carries no location, so the x and y written in a test's row for it are
                // not used.
                case kTouchCanceled: m_Source.Cancel(f.pointer, m_Time); break;
                default: break;
            }
        }
        InputProcess();
        InputFrame(0.016);
    }

    // Returns the message of the script exception that GetTouch raises. If none is raised, the
    // fixed text makes the comparison fail readably; an exception of another type passes through
    // and fails the test.
    std::string RaisedBy(int index)
    {
        try
        {
            Input::GetTouch(index);
        }
        catch (const vx::VexelException& e)
        {
            return e.GetMessage().ToUTF8();
        }
        return "nothing raised";
    }

    // Bound to the view while the fixture is being constructed, which is before SetUp runs, so
    // VexelGetGLView() must already give a view by then.
    TouchEventSource m_Source{*VexelGetGLView()};
    double m_Time = 0.0;
};

TEST_F(ScriptInputTest, TimeReadsTheActiveTimeSetAndTheFixedTimestepInsideFixedSteps)
{
    Frame(0.05);
    // The cast brings the manager's value to the precision of the script property, so exact
    // equality can be asked for.
    EXPECT_EQ(float(time->GetCurTime()), Time::time());
    EXPECT_EQ(time->GetDeltaTime(), Time::deltaTime());
    EXPECT_EQ(float(time->GetUnscaledTime()), Time::unscaledTime());
    EXPECT_EQ(float(time->GetUnscaledDeltaTime()), Time::unscaledDeltaTime());
    // Outside a fixed step the two deltas must differ; otherwise the equality checked in the loop
    // below would prove nothing.
    EXPECT_NE(time->GetFixedDeltaTime(), Time::deltaTime());

    int steps = 0;
    // The guard ends the loop after 100 rounds should StepFixedTime never return false.
    for (int guard = 0; guard < 100 && time->StepFixedTime(); ++guard, ++steps)
    {
        EXPECT_EQ(time->GetFixedDeltaTime(), Time::deltaTime());
        EXPECT_EQ(float(time->GetFixedTime().curTime), Time::time());
    }
    // Fails the test if no fixed step was due, as the checks in the loop would then not have run.
    EXPECT_GT(steps, 0);
}

TEST_F(ScriptInputTest, MousePresenceIsFixedForTouchDevices)
{
    EXPECT_FALSE(Input::mousePresent());
    EXPECT_TRUE(Input::touchSupported());
}

TEST_F(ScriptInputTest, GetTouchCopiesTheFrameTouchesInSlotOrder)
{
    TouchFrame({{7, 10, 20, kTouchBegan}});
    // The second frame is what gives finger 7 a delta: (12 - 10, 22 - 20) in position and one 0.25
    // step in time.
    TouchFrame({{7, 12, 22, kTouchMoved}, {2, 30, 40, kTouchBegan}});
    ASSERT_EQ(2, Input::touchCount());
    // The first touch keeps the first slot, whose index is its finger id.
    const VexelEngine::Touch first = Input::GetTouch(0);
    EXPECT_EQ(0, first.fingerId());
    EXPECT_EQ(12.0f, first.position().x);
    EXPECT_EQ(22.0f, first.position().y);
    EXPECT_EQ(12.0f, first.m_RawPosition.x);
    EXPECT_EQ(106.0f, first.m_RawPosition.y);  // the view's points run downward
    EXPECT_EQ(2.0f, first.m_PositionDelta.x);
    // The delta is flipped like the position: the raw y went from 108 to 106, yet the script sees
    // +2.
    EXPECT_EQ(2.0f, first.m_PositionDelta.y);
    EXPECT_EQ(0.25f, first.m_TimeDelta);
    // The count was given with the press in the frame before; the move event passes none, so it
    // has to be kept with the touch.
    EXPECT_EQ(8, first.m_TapCount);
    EXPECT_EQ(VexelEngine::TouchPhase::Moved, first.phase());
    EXPECT_EQ(1, Input::GetTouch(1).fingerId());
    EXPECT_EQ(VexelEngine::TouchPhase::Began, Input::GetTouch(1).phase());
}

TEST_F(ScriptInputTest, GetTouchOutsideTheFrameTouchesRaises)
{
    // No frame has run yet, so the touch list is empty and even index 0 is out of range.
    EXPECT_EQ("Index out of bounds.", RaisedBy(0));
    TouchFrame({{0, 1, 1, kTouchBegan}, {1, 2, 2, kTouchBegan}});
    EXPECT_EQ("Index out of bounds.", RaisedBy(-1));
    EXPECT_EQ("Index out of bounds.", RaisedBy(Input::touchCount()));
    EXPECT_EQ(1, Input::GetTouch(1).fingerId());
    // A lifted finger is reported ended in one frame, then no more.
    TouchFrame({{0, 1, 1, kTouchEnded}});
    // Finger 1 has no event in this frame but is still down, so it counts beside the ended finger
    // 0.
    EXPECT_EQ(2, Input::touchCount());
    EXPECT_EQ(VexelEngine::TouchPhase::Ended, Input::GetTouch(0).phase());
    TouchFrame({});
    EXPECT_EQ(1, Input::touchCount());
    // Finger 1 is still down, but it is now the only touch. The argument of GetTouch is a place in
    // the frame's list and not a finger id.
    EXPECT_EQ("Index out of bounds.", RaisedBy(1));
}

TEST_F(ScriptInputTest, TouchesDriveTheMouseButtonsAndPosition)
{
    // One frame's touches and the mouse state expected after it. The press and release edges are
    // checked for button 0 only.
    struct Step
    {
        std::vector<Finger> fingers;
        bool held[3], down0, up0;
        float x, y;
    };
    // Button n is held while more than n fingers are down, whichever they are: in the fourth row
    // finger 0 lifts, yet button 0 stays held for finger 1. The position is the mean of the
    // touches, in the third row (20 + 40 + 60) / 3 = 40 and (10 + 30 + 50) / 3 = 30. With no
    // touches left it keeps its last value.
    const Step steps[] = {
        {{{0, 10, 10, kTouchBegan}}, {true, false, false}, true, false, 10, 10},
        {{{0, 20, 10, kTouchMoved}, {1, 40, 30, kTouchBegan}}, {true, true, false}, false, false, 30, 20},
        {{{0, 20, 10, kTouchStationary}, {1, 40, 30, kTouchStationary}, {2, 60, 50, kTouchBegan}},
         {true, true, true}, false, false, 40, 30},
        {{{0, 20, 10, kTouchEnded}, {1, 40, 30, kTouchMoved}, {2, 60, 50, kTouchCanceled}},
         {true, false, false}, false, false, 40, 30},
        {{{1, 40, 36, kTouchEnded}}, {false, false, false}, false, true, 40, 36},
        {{}, {false, false, false}, false, false, 40, 36},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        TouchFrame(step.fingers);
        for (int button = 0; button < 3; ++button)
            EXPECT_EQ(step.held[button], Input::GetMouseButton(button)) << "frame " << index << " button " << button;
        EXPECT_EQ(step.down0, Input::GetMouseButtonDown(0)) << "frame " << index;
        EXPECT_EQ(step.up0, Input::GetMouseButtonUp(0)) << "frame " << index;
        EXPECT_EQ(step.x, Input::mousePosition().x) << "frame " << index;
        EXPECT_EQ(step.y, Input::mousePosition().y) << "frame " << index;
        EXPECT_EQ(0.0f, Input::mousePosition().z);
        ++index;
    }
}

TEST_F(ScriptInputTest, APressAndReleaseWithinOneFrameReadsAsHeldThatFrame)
{
    // Key code 323 is what button 0 reads. The release must not erase the press before the frame
    // ends, or a quick tap would be missed by a script that polls once a frame.
    input->SetKeyState(323, true);
    input->SetKeyState(323, false);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    input->InputEndFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(ScriptInputTest, MouseButtonsOutsideTheKeySetsReadAsUp)
{
    input->SetKeyState(323, true);
    input->SetKeyState(569, true);
    // Button numbers are offsets from key code 323, so 246 reads 323 + 246 = 569, the key set
    // above.
    EXPECT_TRUE(Input::GetMouseButton(246));  // the last key code
    // 247 leads to 570, one past the last code, and -323 to 0. Adding 323 to INT_MAX would
    // overflow an int, so the range has to hold for extreme values too.
    for (int button : {-1, -323, 247, 1000, INT_MAX, INT_MIN})
    {
        EXPECT_FALSE(Input::GetMouseButton(button)) << button;
        EXPECT_FALSE(Input::GetMouseButtonDown(button)) << button;
        EXPECT_FALSE(Input::GetMouseButtonUp(button)) << button;
    }
}

TEST_F(ScriptInputTest, ResetInputAxesKeepsAFingerThatStaysDown)
{
    TouchFrame({{0, 5, 5, kTouchBegan}});
    // The button is read straight after the reset, with no new frame between, so the reset itself
    // must leave it held.
    Input::ResetInputAxes();
    EXPECT_TRUE(Input::GetMouseButton(0));
    TouchFrame({{0, 5, 5, kTouchStationary}});
    Input::ResetInputAxes();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(1, Input::touchCount());
}

TEST_F(ScriptInputTest, WithoutMultiTouchOnlyTheFirstFingerCounts)
{
    Input::multiTouchEnabled(false);
    TouchFrame({{3, 1, 1, kTouchBegan}, {4, 9, 9, kTouchBegan}});
    ASSERT_EQ(1, Input::touchCount());
    EXPECT_EQ(1.0f, Input::GetTouch(0).position().x);
    // Finger 3 is still down, so a new finger 5 is ignored just as finger 4 was.
    TouchFrame({{3, 1, 1, kTouchStationary}, {5, 9, 9, kTouchBegan}});
    ASSERT_EQ(1, Input::touchCount());
    EXPECT_FALSE(Input::GetMouseButton(1));
    // The ignored finger 5 is lifted as well, so its end event arrives for a touch that was never
    // reported.
    TouchFrame({{3, 1, 1, kTouchEnded}, {5, 9, 9, kTouchEnded}});
    TouchFrame({{5, 9, 9, kTouchBegan}});
    // With finger 3 gone, a fresh press of finger 5 becomes the first touch and takes the freed
    // finger id 0.
    EXPECT_EQ(0, Input::GetTouch(0).fingerId());
    EXPECT_EQ(9.0f, Input::GetTouch(0).position().x);
    Input::multiTouchEnabled(true);
    TouchFrame({{5, 9, 9, kTouchStationary}, {6, 1, 1, kTouchBegan}});
    // Fingers 5 and 6 make up the count. Finger 4, ignored at its press and never lifted, does not
    // join when multi-touch comes back.
    EXPECT_EQ(2, Input::touchCount());
}

TEST_F(ScriptInputTest, AxesAndButtonsByName)
{
    Press("space");
    InputFrame(0.016);
    EXPECT_TRUE(Input::GetButtonDown(vx::String("Jump")));
    // Names are matched with their case; an unknown or empty name reads as up or 0 and raises
    // nothing.
    EXPECT_FALSE(Input::GetButtonDown(vx::String("jump")));
    EXPECT_FALSE(Input::GetButtonDown(vx::String()));
    EXPECT_EQ(input->GetAxisRaw("Jump"), Input::GetAxisRaw(vx::String("Jump")));
    EXPECT_NE(0.0f, Input::GetAxisRaw(vx::String("Jump")));
    EXPECT_EQ(0.0f, Input::GetAxisRaw(vx::String("No such axis")));
    EXPECT_EQ(0.0f, Input::GetAxisRaw(vx::String()));
}

TEST_F(ScriptInputTest, InputMethodValuesAndScrollDelta)
{
    Input::imeCompositionMode(VexelEngine::IMECompositionMode::Off);
    EXPECT_EQ(2, input->GetIMECompositionMode());
    Input::compositionCursorPos(VexelEngine::Vector2(3.5f, -4.0f));
    EXPECT_EQ(3.5f, input->GetCompositionCursorPos().x);
    EXPECT_EQ(-4.0f, input->GetCompositionCursorPos().y);
    EXPECT_TRUE(Input::compositionString().ToUTF8().empty());
    input->SetMouseDelta(Vector4f(1.0f, 2.0f, 3.0f, -4.0f));
    // The scroll is taken from the third and fourth components of the native delta; the first two
    // don't appear in it.
    EXPECT_EQ(3.0f, Input::mouseScrollDelta().x);
    EXPECT_EQ(-4.0f, Input::mouseScrollDelta().y);
    EXPECT_EQ(0.0f, Input::mouseScrollDelta().z);
}

TEST_F(ScriptInputTest, GyroIsMadeOnceAndItsGravityIgnoresTheIndex)
{
    const vx::Ref<VexelEngine::Gyroscope> gyro = Input::gyro();
    EXPECT_EQ(gyro, Input::gyro());
    EXPECT_EQ(0, gyro->m_GyroIndex);
    EXPECT_FALSE(IsGyroEnabled());  // reading does not start the sensors
    gyro->enabled(true);
    EXPECT_TRUE(IsGyroEnabled());
    DeviceMotion motion;
    motion.gravity = Vector3f(0.25f, -1.0f, 0.5f);
    // A reported motion reaches scripts only after the poll that follows, so the order of these
    // two calls matters.
    GetHostMotionManager()->ReportMotion(motion);
    VexelUpdateGyroData();  // the input step polls the sensors
    const VexelEngine::Gyroscope other(5);
    const VexelEngine::Gyroscope* const gyroscopes[] = {gyro.Get(), &other};
    for (const VexelEngine::Gyroscope* g : gyroscopes)
    {
        EXPECT_EQ(0.25f, g->gravity().x);
        EXPECT_EQ(-1.0f, g->gravity().y);
        EXPECT_EQ(0.5f, g->gravity().z);
    }
    gyro->enabled(false);
    EXPECT_FALSE(IsGyroEnabled());
    motion.gravity = Vector3f(9.0f, 9.0f, 9.0f);
    GetHostMotionManager()->ReportMotion(motion);
    VexelUpdateGyroData();
    // While the gyroscope is disabled the new report is not taken over, and the last gravity read
    // stays.
    EXPECT_EQ(0.25f, gyro->gravity().x);
}
