// The motion sensors: re-orientation for the game view's content
// orientation, the polled sensor record, the accelerometer's start rules
// and the game controllers reported as joysticks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/Host/GameControllers.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/TouchInput.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
// Sine and cosine of 45 degrees. A quaternion holds half the angle, so this is what a quarter turn
// contains.
const float s = float(std::sqrt(2.0) * 0.5);

class MotionSensorsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ResetMotionSensors();
        // One test takes the permission away and does not give it back, so it is granted again
        // before each test.
        SetGyroscopeAllowed(true);
    }
    void TearDown() override
    {
        ResetMotionSensors();
        // The view is shared with other tests, which expect it unturned.
        VexelGetGLView()->SetContentOrientation(0);
        ObjectModelTest::TearDown();
    }
};
}

// Orientation 0 is treated like 1, without a turn. Orientation 2 is a half turn, 3 maps (x, y) to
// (-y, x), and 4 maps it to (y, -x), so that (0, -1) becomes (1, 0) and (-1, 0). Headings gain 0,
// 180, 90 or 270 degrees and are brought back below 360: 370 + 270 = 640 gives 280. A quaternion
// and its negative mean the same rotation, but the signs are compared here, so the sign is fixed
// as well.
TEST_F(MotionSensorsTest, VectorsAttitudesAndHeadingsTurnWithTheContentOrientation)
{
    struct Case
    {
        int orientation;
        Vector3f gravity;      // (0, -1, 0) re-oriented
        Quaternionf attitude;  // identity re-oriented
        float heading10, heading370;
    };
    const Case cases[] = {
        {1, {0, -1, 0}, {0, 0, 0, 1}, 10, 10},
        {0, {0, -1, 0}, {0, 0, 0, 1}, 10, 10},
        {2, {0, 1, 0}, {0, 0, 1, 0}, 190, 190},
        {3, {1, 0, 0}, {0, 0, s, -s}, 100, 100},
        {4, {-1, 0, 0}, {0, 0, -s, -s}, 280, 280},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        VexelGetGLView()->SetContentOrientation(c.orientation);
        const Vector3f v = VexelReorientVector3(0, -1, 0);
        EXPECT_EQ(c.gravity.x, v.x + 0.0f);
        EXPECT_EQ(c.gravity.y, v.y + 0.0f);
        EXPECT_EQ(0.0f, v.z);
        const Quaternionf q = VexelReorientQuaternion(0, 0, 0, 1);
        EXPECT_FLOAT_EQ(c.attitude.x, q.x);
        EXPECT_FLOAT_EQ(c.attitude.y, q.y);
        EXPECT_FLOAT_EQ(c.attitude.z, q.z);
        EXPECT_FLOAT_EQ(c.attitude.w, q.w);
        EXPECT_FLOAT_EQ(c.heading10, VexelReorientHeading(10));
        EXPECT_FLOAT_EQ(c.heading370, VexelReorientHeading(370));
    }
    // The product is Hamilton's with w last: i * j = k.
    const Quaternionf k = MultQuat(Quaternionf(1, 0, 0, 0), Quaternionf(0, 1, 0, 0));
    EXPECT_EQ(1.0f, k.z);
    EXPECT_EQ(0.0f, k.w);
}

TEST_F(MotionSensorsTest, TheRecordIsPolledOncePerFrameAndKeepsTheLastValuesWhileStopped)
{
    // Without a manager every value is neutral.
    VexelUpdateGyroData();
    EXPECT_EQ(0.0f, GetGravity(0).y);
    EXPECT_EQ(1.0f, GetAttitude(0).w);
    EXPECT_FALSE(VexelIsGyroAvailable());

    VexelCoreMotionStart();
    ASSERT_NE(nullptr, GetHostMotionManager());
    EXPECT_TRUE(VexelIsGyroAvailable());
    EXPECT_TRUE(IsGyroEnabled());
    DeviceMotion motion;
    motion.gravity = Vector3f(0, -1, 0);
    motion.rotationRate = Vector3f(0.5f, 0, 0);
    // A report is only stored in the manager. The poll is what copies it into the record, turned
    // by the orientation in force at that moment, which is why the orientation set after the
    // report still counts.
    GetHostMotionManager()->ReportMotion(motion);
    EXPECT_EQ(0.0f, GetGravity(0).y);  // not before the next poll
    VexelGetGLView()->SetContentOrientation(3);
    VexelUpdateGyroData();
    EXPECT_EQ(1.0f, GetGravity(0).x);
    EXPECT_EQ(0.5f, GetRotationRate(0).y);  // (x, y) becomes (-y, x)

    SetGyroEnabled(3, false);
    EXPECT_FALSE(IsGyroEnabled());
    motion.gravity = Vector3f(0, 1, 0);
    GetHostMotionManager()->ReportMotion(motion);
    VexelUpdateGyroData();
    // The new gravity (0, 1, 0) would have polled as x = -1. The old 1 shows that a stopped
    // gyroscope leaves the record as it was.
    EXPECT_EQ(1.0f, GetGravity(0).x);

    // Without permission to use the gyroscope nothing starts.
    ResetMotionSensors();
    SetGyroscopeAllowed(false);
    VexelCoreMotionStart();
    EXPECT_FALSE(IsGyroEnabled());
}

// The setting is a rate in updates per second and the manager is given its inverse: 10 becomes an
// interval of 0.1. Zero and negative rates leave the accelerometer off, so there is no division by
// zero.
TEST_F(MotionSensorsTest, TheAccelerometerStartsOncePerManagerWhenTheSettingsAskForIt)
{
    struct Case
    {
        int frequency;
        bool running;
        float interval;
    };
    const Case cases[] = {{60, true, 1.0f / 60.0f}, {0, false, 0}, {-5, false, 0}, {10, true, 0.1f}};
    PlayerSettings* settings = NewObject<PlayerSettings>();
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        // Drops the manager. The rate is looked at once for each manager, so without this the
        // first row would decide for all the others.
        ResetMotionSensors();
        settings->accelerometerFrequency = c.frequency;
        VexelCoreMotionStart();
        EXPECT_EQ(c.running, GetHostMotionManager()->IsAccelerometerActive());
        // The interval has a meaning only while the accelerometer runs; the zeros in the other
        // rows are not checked.
        if (c.running)
        {
            EXPECT_FLOAT_EQ(c.interval, GetHostMotionManager()->AccelerometerUpdateInterval());
        }
    }
    // A restart of the gyroscope does not start the accelerometer again.
    ResetMotionSensors();
    settings->accelerometerFrequency = 0;
    // This first start finds a rate of 0 and uses up the manager's single look at the setting, so
    // the 60 set next has no effect.
    VexelCoreMotionStart();
    settings->accelerometerFrequency = 60;
    VexelCoreMotionStart();
    EXPECT_FALSE(GetHostMotionManager()->IsAccelerometerActive());

    // Samples reach the touch layer's queue, re-oriented.
    ResetMotionSensors();
    // The rate is still 60 and the manager is new, so the accelerometer runs this time.
    VexelCoreMotionStart();
    InputInit();
    VexelGetGLView()->SetContentOrientation(4);
    GetHostMotionManager()->ReportAcceleration(Vector3f(0, -1, 0), 2.0);
    ASSERT_EQ(1u, iphone::GetAccelerations().size());
    // Orientation 4 turns (0, -1, 0) into (-1, 0, 0) before the sample is queued.
    EXPECT_EQ(-1.0f, iphone::GetAccelerations()[0].acc.x);
    // The manager context outlives this test and must not keep its settings.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
}

TEST_F(MotionSensorsTest, LocationReportsSetTheStatusAndTurnTheHeading)
{
    VexelGetGLView()->SetContentOrientation(4);
    // Orientation 4 adds 270 degrees to both headings, 10 to 280 and 20 to 290, and turns the raw
    // vector (1, 0, 0) into (0, -1, 0).
    LocationDidUpdateHeading(10, 20, Vector3f(1, 0, 0), 5.0);
    EXPECT_EQ(2, GetLocationServiceStatus().headingStatus);
    EXPECT_EQ(280.0f, GetLastHeading().magneticHeading);
    EXPECT_EQ(290.0f, GetLastHeading().trueHeading);
    EXPECT_EQ(-1.0f, GetLastHeading().rawY);
    LocationReport here;
    here.latitude = 22.3f;
    LocationDidUpdate(here);
    EXPECT_EQ(2, GetLocationServiceStatus().locationStatus);
    EXPECT_EQ(22.3f, GetLastLocation().latitude);
    LocationDidFail();
    EXPECT_EQ(3, GetLocationServiceStatus().locationStatus);
    // A single failure marks both services as failed, whichever of them had reported. The last
    // known location stays readable.
    EXPECT_EQ(3, GetLocationServiceStatus().headingStatus);
    EXPECT_EQ(22.3f, GetLastLocation().latitude);
}

namespace
{
// Hands out whatever the test has put in the list, so a test can change the controllers between
// two polls.
class FakeControllers : public GameControllerSource
{
public:
    std::vector<GameControllerState> Controllers() override { return pads; }
    std::vector<GameControllerState> pads;
};

class GameControllerTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        SetGameControllerSource(&source);
    }
    void TearDown() override
    {
        // The source is a member of the fixture, so the pointer to it is taken back before the
        // fixture goes.
        SetGameControllerSource(nullptr);
        InputManagerTest::TearDown();
    }
    bool Held(int joystick, int button)
    {
        char named[32], any[32];
        // Looks the button up by its key name, as a name in the input settings would be, so the
        // naming is tested along with the state.
        JoystickButtonKeyNames(joystick, button, named, any);
        return input->GetKey(StringToKey(named));
    }
    bool AnyHeld(int button)
    {
        char named[32], any[32];
        // The joystick number only serves to fill the named buffer, which is not used here.
        JoystickButtonKeyNames(1, button, named, any);
        return input->GetKey(StringToKey(any));
    }
    FakeControllers source;
};
}

TEST_F(GameControllerTest, ControllersAreJoysticksWithTheirAxesAndNamedButtons)
{
    GameControllerState extended;
    extended.leftX = 0.5f;
    extended.leftY = 0.25f;
    extended.rightX = -1.0f;
    extended.rightY = 1.0f;
    extended.a = true;
    extended.leftTrigger = true;
    GameControllerState basic;
    basic.extended = false;
    basic.dpadX = 1.0f;
    basic.dpadY = -1.0f;
    basic.y = true;
    basic.leftTrigger = true;  // a basic pad has no triggers
    // The place in the list decides the joystick number, counted from 1: the extended controller
    // is joystick 1, the basic one joystick 2.
    source.pads = {extended, basic};
    VexelUpdateJoystickData();

    EXPECT_EQ(0.5f, input->GetJoystickPosition(1, 0));
    EXPECT_EQ(-0.25f, input->GetJoystickPosition(1, 1));  // y axes are negated
    EXPECT_EQ(-1.0f, input->GetJoystickPosition(1, 2));
    EXPECT_EQ(-1.0f, input->GetJoystickPosition(1, 3));
    // A basic controller has no sticks, so its direction pad fills axes 0 and 1, with y negated in
    // the same way: -1 becomes 1.
    EXPECT_EQ(1.0f, input->GetJoystickPosition(2, 0));
    EXPECT_EQ(1.0f, input->GetJoystickPosition(2, 1));
    EXPECT_TRUE(Held(1, 14));   // A
    EXPECT_TRUE(Held(1, 10));   // left trigger
    EXPECT_TRUE(Held(2, 12));   // Y of the second controller
    EXPECT_FALSE(Held(2, 10));
    // The any-joystick key ends with the last controller's state.
    EXPECT_FALSE(AnyHeld(14));
    // Button 12 is held on the second controller, which is written last. Button 14 is held on the
    // first alone, and the second one's released state has replaced it.
    EXPECT_TRUE(AnyHeld(12));
}

// Each press flips the flag, so an even number between two polls cancels out: one or three presses
// are reported, two are not. The poll clears the flag after reading it, and the button is up again
// at the next one.
TEST_F(GameControllerTest, ThePauseButtonTogglesAFlagThatTheNextPollReportsOnceAsButtonZero)
{
    struct Case
    {
        int presses;
        bool reported;
    };
    const Case cases[] = {{1, true}, {2, false}, {3, true}, {0, false}};
    source.pads = {GameControllerState()};
    for (const Case& c : cases)
    {
        // Controllers are counted from 0 here and joysticks from 1, so controller 0 shows up as
        // joystick 1.
        for (int i = 0; i < c.presses; ++i)
            GameControllerPausePressed(0);
        VexelUpdateJoystickData();
        EXPECT_EQ(c.reported, Held(1, 0)) << c.presses;
        VexelUpdateJoystickData();
        EXPECT_FALSE(Held(1, 0)) << "cleared by the poll";
    }
    // Controllers beyond the fourth have no flag.
    GameControllerPausePressed(7);
    // Eight controllers, so that joystick 8 exists and is polled; with fewer the check below would
    // prove nothing.
    source.pads.assign(8, GameControllerState());
    VexelUpdateJoystickData();
    EXPECT_FALSE(Held(8, 0));
}
