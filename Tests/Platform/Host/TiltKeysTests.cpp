// The desktop's tilt: the arrow keys tilt the device about the screen's
// axes as the player sees them, so that in every orientation of the game's
// view the right arrow gives the gravity a positive x as the scripts read
// it, and the way from screen axes to device axes undoes the sensors'
// re-orientation.
#include <gtest/gtest.h>

#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/TouchInput.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
class TiltKeysTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ResetMotionSensors();
        HostInput::Reset();
        SetGyroscopeAllowed(true);
        VexelCoreMotionStart();
    }
    void TearDown() override
    {
        HostInput::Reset();
        ResetMotionSensors();
        VexelGetGLView()->SetContentOrientation(0);
        ObjectModelTest::TearDown();
    }
    // The gravity the scripts read after one refresh.
    static Vector3f Gravity()
    {
        HostInput::ReportMotion();
        VexelUpdateGyroData();
        return GetGravity(0);
    }
};

TEST_F(TiltKeysTest, TheDeviceVectorIsTheWayBackFromTheScreensAxes)
{
    for (int orientation = 0; orientation <= 4; ++orientation)
    {
        SCOPED_TRACE(orientation);
        VexelGetGLView()->SetContentOrientation(orientation);
        for (const Vector3f v : {Vector3f(0.5f, 0, -0.8f), Vector3f(0, -0.25f, 0.5f), Vector3f(0.3f, 0.4f, -1)})
        {
            const Vector3f device = VexelDeviceVector3(v.x, v.y, v.z);
            const Vector3f back = VexelReorientVector3(device.x, device.y, device.z);
            EXPECT_EQ(v.x, back.x + 0.0f);
            EXPECT_EQ(v.y, back.y + 0.0f);
            EXPECT_EQ(v.z, back.z);
        }
    }
}

TEST_F(TiltKeysTest, ArrowKeysTiltAboutTheScreensAxesInEveryOrientation)
{
    struct Case
    {
        const char* key;
        float x, y;
    };
    const Case cases[] = {{"right", 0.5f, 0}, {"left", -0.5f, 0}, {"up", 0, 0.5f}, {"down", 0, -0.5f}};
    for (int orientation = 1; orientation <= 4; ++orientation)
    {
        VexelGetGLView()->SetContentOrientation(orientation);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(orientation) + " " + c.key);
            HostInput::Key(c.key, true);
            const Vector3f g = Gravity();
            EXPECT_FLOAT_EQ(c.x, g.x + 0.0f);
            EXPECT_FLOAT_EQ(c.y, g.y + 0.0f);
            EXPECT_LT(g.z, 0.0f);
            HostInput::Key(c.key, false);
            // Let go, the device lies flat again.
            const Vector3f flat = Gravity();
            EXPECT_EQ(0.0f, flat.x + 0.0f);
            EXPECT_EQ(-1.0f, flat.z);
        }
    }
}
}  // namespace
