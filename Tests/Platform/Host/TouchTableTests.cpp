// The host's touch table: slots kept per finger, the lowest free slot for a
// new finger, the table's size limit, and the motion sensors' switch.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/TouchInput.h"

namespace
{
std::vector<Touch> Fingers(std::initializer_list<int> ids)
{
    std::vector<Touch> touches;
    for (int id : ids)
    {
        Touch touch;
        touch.fingerId = id;
        touch.position = Vector2f(float(id), 0.0f);
        touches.push_back(touch);
    }
    return touches;
}

void Frame(const std::vector<Touch>& touches) { ProcessTouchFrame(touches.data(), int(touches.size())); }

std::vector<int> FingerOrder()
{
    std::vector<int> order;
    Touch touch;
    for (int i = 0; GetTouch(i, touch); ++i)
        order.push_back(touch.fingerId);
    return order;
}

class TouchTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearTouches();
        SetMultiTouchEnabled(true);
    }
    void TearDown() override { ClearTouches(); }
};
}

TEST_F(TouchTableTest, ANewFingerTakesTheLowestFreeSlot)
{
    EXPECT_EQ(0, GetTouchCount());
    Frame(Fingers({5, 9, 2}));
    EXPECT_EQ((std::vector<int>{5, 9, 2}), FingerOrder());
    Frame(Fingers({2, 5}));  // 9 lifted: its slot is free
    EXPECT_EQ((std::vector<int>{5, 2}), FingerOrder());
    Frame(Fingers({2, 5, 7}));
    EXPECT_EQ((std::vector<int>{5, 7, 2}), FingerOrder());
}

TEST_F(TouchTableTest, GetTouchLeavesTheRecordAloneWhenThereIsNoSuchTouch)
{
    Frame(Fingers({1}));
    Touch touch;
    touch.fingerId = 42;
    EXPECT_FALSE(GetTouch(1, touch));
    EXPECT_FALSE(GetTouch(-1, touch));
    EXPECT_EQ(42, touch.fingerId);
    EXPECT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(1, touch.fingerId);
}

TEST_F(TouchTableTest, TouchesBeyondTheTableAreDropped)
{
    std::vector<Touch> many;
    for (int id = 0; id < kMaxTouchCount + 1; ++id)
        many.push_back(Fingers({id})[0]);
    Frame(many);
    EXPECT_EQ(kMaxTouchCount, GetTouchCount());
    Touch last;
    ASSERT_TRUE(GetTouch(kMaxTouchCount - 1, last));
    EXPECT_EQ(kMaxTouchCount - 1, last.fingerId);
    ClearTouches();
    EXPECT_EQ(0, GetTouchCount());
}

TEST_F(TouchTableTest, GravityIsKeptOnlyWhileTheSensorsRun)
{
    ResetMotionSensors();
    EXPECT_EQ(0, GetGyro());
    ReportGravity(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(0.0f, GetGravity(0).x);
    SetGyroEnabled(7, true);
    EXPECT_TRUE(IsGyroEnabled());
    ReportGravity(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(2.0f, GetGravity(3).y);
    ResetMotionSensors();
    EXPECT_FALSE(IsGyroEnabled());
    EXPECT_EQ(0.0f, GetGravity(0).y);
}
