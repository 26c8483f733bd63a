// Views over the window and work handed to the main queue: a press goes to
// the topmost view over the window whose frame holds it (in that view's
// own points), else to the game view, and the rest of the touch follows it
// there; a view that takes itself off the window from inside its own touch
// handler ends its touch there; work handed in from other threads runs on
// the main queue's next turn, in the order handed in, after what the main
// thread queued for that turn.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/TouchInput.h"

namespace
{
struct Seen
{
    std::string view;
    int phase;
    float x, y;
};

class WindowSubviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostInput::Reset();
        VexelGetGLView()->SetFrame(0, 0, 200, 100);
        Watch(*VexelGetGLView(), "game");
        Watch(m_Lower, "lower");
        Watch(m_Upper, "upper");
    }
    void TearDown() override
    {
        HostInput::Reset();
        RemoveWindowSubview(m_Lower);
        RemoveWindowSubview(m_Upper);
        VexelGetGLView()->SetTouchHandler(nullptr);
        VexelGetGLView()->SetFrame(0, 0, 0, 0);
        ClearPendingTurnWork();
    }

    void Watch(HostView& view, const std::string& name)
    {
        view.SetTouchHandler([this, name](int phase, const std::vector<PlatformTouch>& changed,
                                          const std::vector<PlatformTouch>&) {
            seen.push_back({name, phase, changed[0].location.x, changed[0].location.y});
        });
    }

    HostView m_Lower{0, 0, 200, 100};
    HostView m_Upper{100, 50, 50, 50};
    std::vector<Seen> seen;
};

TEST_F(WindowSubviewTest, APressGoesToTheTopmostViewThatHoldsItAndItsTouchFollows)
{
    AddWindowSubview(m_Lower);
    AddWindowSubview(m_Upper);
    AddWindowSubview(m_Upper);  // once only
    EXPECT_TRUE(IsWindowSubview(m_Upper));
    HostInput::PointerPress(0, Vector2f(120, 60));
    HostInput::PointerMove(0, Vector2f(10, 10));  // outside its frame: still its touch
    HostInput::PointerRelease(0, Vector2f(10, 10));
    HostInput::PointerPress(1, Vector2f(20, 20));
    HostInput::PointerRelease(1, Vector2f(20, 20));
    RemoveWindowSubview(m_Lower);
    RemoveWindowSubview(m_Upper);
    HostInput::PointerPress(2, Vector2f(120, 60));
    HostInput::PointerRelease(2, Vector2f(120, 60));
    ASSERT_EQ(7u, seen.size());
    const Seen expected[] = {{"upper", 0, 20, 10}, {"upper", 1, -90, -40}, {"upper", 3, -90, -40},
                             {"lower", 0, 20, 20}, {"lower", 3, 20, 20},   {"game", 0, 120, 60},
                             {"game", 3, 120, 60}};
    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].view, seen[i].view);
        EXPECT_EQ(expected[i].phase, seen[i].phase);
        EXPECT_EQ(expected[i].x, seen[i].x);
        EXPECT_EQ(expected[i].y, seen[i].y);
    }
}

TEST_F(WindowSubviewTest, AViewThatTakesItselfOffInItsOwnHandlerEndsItsTouchThere)
{
    AddWindowSubview(m_Upper);
    m_Upper.SetTouchHandler([this](int phase, const std::vector<PlatformTouch>&, const std::vector<PlatformTouch>&) {
        seen.push_back({"upper", phase, 0, 0});
        if (phase == 0)
            RemoveWindowSubview(m_Upper);
    });
    HostInput::PointerPress(0, Vector2f(120, 60));
    EXPECT_FALSE(IsWindowSubview(m_Upper));
    // The rest of that touch goes nowhere; the next press to the game view.
    HostInput::PointerMove(0, Vector2f(121, 61));
    HostInput::PointerRelease(0, Vector2f(121, 61));
    HostInput::PointerPress(1, Vector2f(120, 60));
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("upper", seen[0].view);
    EXPECT_EQ("game", seen[1].view);
}

TEST(MainQueueTest, WorkHandedInFromOtherThreadsRunsOnTheNextTurnInOrder)
{
    ClearPendingTurnWork();
    std::vector<int> ran;
    std::thread([&ran] {
        for (int i = 0; i < 3; ++i)
            PerformOnMainThread([&ran, i] { ran.push_back(i); });
    }).join();
    PerformOnNextTurn([&ran] { ran.push_back(9); });
    EXPECT_EQ(4, PendingTurnWorkCount());
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(4, RunPendingTurnWork());
    EXPECT_EQ((std::vector<int>{9, 0, 1, 2}), ran);
    PerformOnMainThread([&ran] { ran.push_back(5); });
    ClearPendingTurnWork();
    EXPECT_EQ(0, RunPendingTurnWork());
}
}  // namespace
