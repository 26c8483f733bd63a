// The engine's touch table: phases merged within an input frame, ends held
// back to the next frame, stationary touches, stale touches cancelled,
// slot reuse and the table's size, touch positions adapted to the screen,
// view policies and the accelerometer queue.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/Host/HostView.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "Platform/Host/TouchInput.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// One touch of an event: its identity, phase and location in the game
// view (points, origin top left).
struct Ev
{
    // The identity links the events of one finger. It is not the finger id in the snapshot, which
    // is a slot index: identity 1 normally shows up as finger 0.
    uintptr_t id;
    int phase;
    float x, y;
    double time = 0.0;
};

// What the snapshot reports for one touch after the frame closed.
struct Seen
{
    int finger;
    int phase;
    // The movement is in screen coordinates with the origin at the bottom left, so a finger going
    // down the view from y 10 to y 20 gives a dy of -10.
    float dx, dy;
    bool operator==(const Seen& other) const
    {
        // Exact float comparison works here because view and screen have the same size and the
        // expected movements are small whole numbers.
        return finger == other.finger && phase == other.phase && dx == other.dx && dy == other.dy;
    }
};

// gtest uses this operator to print a mismatch in readable form; it must stay in the namespace of
// Seen to be found.
std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{finger " << seen.finger << " phase " << seen.phase << " delta " << seen.dx << "," << seen.dy << "}";
}

class TouchTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetViewInfo();
        InitScreenManager();
        // A 200 x 100 screen shown in a view of the same size in points.
        ViewInfo_OnViewResized(200, 100, 3);
        VexelGetGLView()->SetFrame(0, 0, 200, 100);
        // The game view outlives a test, so multiple touch is switched on again here in case a
        // test left it off.
        VexelGetGLView()->SetMultipleTouchEnabled(true);
        InputInit();
    }
    void TearDown() override
    {
        InputShutdown();
        ReleaseScreenManager();
        ResetViewInfo();
        VexelGetGLView()->SetFrame(0, 0, 0, 0);
    }

    // One event: the touches that changed, with every live touch (and the
    // changed ones) as all touches unless told otherwise.
    void Event(const std::vector<Ev>& changed, const std::vector<uintptr_t>* allIds = nullptr)
    {
        std::vector<PlatformTouch> touches;
        for (const Ev& e : changed)
        {
            PlatformTouch touch;
            touch.identity = e.id;
            touch.view = VexelGetGLView();
            touch.phase = e.phase;
            touch.location = Vector2f(e.x, e.y);
            auto last = m_Last.find(e.id);
            // A known touch moves from the place its last event recorded; a new one gets its own
            // location as the previous one and so starts with no movement.
            touch.previousLocation = last != m_Last.end() ? last->second : touch.location;
            touch.timestamp = e.time;
            touch.tapCount = 1;
            // The location is recorded before the list of all touches is built from this map, so a
            // touch that has just begun is already listed as live.
            m_Last[e.id] = touch.location;
            if (e.phase == kTouchEnded || e.phase == kTouchCanceled)
                m_Ended.push_back(e.id);
            touches.push_back(touch);
        }
        std::vector<PlatformTouch> all;
        for (const auto& entry : m_Last)
        {
            // With allIds given, a touch the map still holds can be left out of the list, which is
            // how a test makes a touch go stale.
            if (allIds != nullptr && std::find(allIds->begin(), allIds->end(), entry.first) == allIds->end())
                continue;
            // Entries in the list of all touches carry only their identity; the other fields keep
            // their defaults.
            PlatformTouch touch;
            touch.identity = entry.first;
            all.push_back(touch);
        }
        iphone::OnProcessTouchEvents(touches, all);
        // Ended touches are forgotten only after the event has been delivered, so they are still
        // listed in the event that ends them. Using the identity again later then starts without a
        // previous location.
        for (uintptr_t id : m_Ended)
            m_Last.erase(id);
        m_Ended.clear();
    }

    std::vector<Seen> CloseFrame()
    {
        InputProcess();
        std::vector<Seen> seen;
        Touch touch;
        // The snapshot is read by index until GetTouch returns false, and the number found is
        // checked against GetTouchCount, so each caller also tests that the two agree.
        for (unsigned i = 0; GetTouch(i, touch); ++i)
            seen.push_back({touch.fingerId, touch.phase, touch.positionDelta.x, touch.positionDelta.y});
        EXPECT_EQ(int(seen.size()), GetTouchCount());
        return seen;
    }

    std::map<uintptr_t, Vector2f> m_Last;
    std::vector<uintptr_t> m_Ended;
};

struct Step
{
    // Each inner list is delivered as an event of its own, so several of them in one step exercise
    // the merging within a frame.
    std::vector<std::vector<Ev>> events;  // the events before the frame closes
    std::vector<Seen> seen;                // the snapshot after it closed
};

struct PhaseCase
{
    const char* title;
    std::vector<Step> steps;
};
}

TEST_F(TouchTableTest, PhasesWithinAFrameMergeAndEndsOfATouchThatBeganInTheFrameWaitForTheNext)
{
    const int B = kTouchBegan, M = kTouchMoved, S = kTouchStationary, E = kTouchEnded, C = kTouchCanceled;
    // In the first case identity 1 begins and ends before frame 0 closes. Frame 0 reports only the
    // beginning, frame 1 reports the held-back end without any new event, and frame 2 is empty. In
    // the last case finger 0 ends in one frame and its slot goes to identity 3 in the next, while
    // finger 1 keeps its slot.
    const PhaseCase cases[] = {
        {"began and ended before one frame closes",
         {{{{{1, B, 10, 10}}, {{1, E, 10, 10}}}, {{0, B, 0, 0}}}, {{}, {{0, E, 0, 0}}}, {{}, {}}}},
        {"began and cancelled before one frame closes",
         {{{{{1, B, 10, 10}}, {{1, C, 10, 10}}}, {{0, B, 0, 0}}}, {{}, {{0, C, 0, 0}}}, {{}, {}}}},
        {"a touch without an event is stationary with no movement",
         {{{{{1, B, 10, 10}}, {{1, M, 14, 10}}}, {{0, B, 4, 0}}}, {{}, {{0, S, 0, 0}}}, {{}, {{0, S, 0, 0}}}}},
        {"moved then stationary stays moved",
         {{{{{1, B, 10, 10}}}, {{0, B, 0, 0}}}, {{{{1, M, 12, 10}}, {{1, S, 12, 10}}}, {{0, M, 2, 0}}}}},
        {"stationary then moved becomes moved",
         {{{{{1, B, 10, 10}}}, {{0, B, 0, 0}}}, {{{{1, S, 10, 10}}, {{1, M, 10, 13}}}, {{0, M, 0, -3}}}}},
        {"movements of one frame add up",
         {{{{{1, B, 10, 10}}}, {{0, B, 0, 0}}}, {{{{1, M, 12, 10}}, {{1, M, 15, 20}}}, {{0, M, 5, -10}}}}},
        {"an end after a move in the same frame ends the touch in that frame",
         {{{{{1, B, 10, 10}}}, {{0, B, 0, 0}}}, {{{{1, M, 12, 10}}, {{1, E, 12, 10}}}, {{0, E, 2, 0}}}, {{}, {}}}},
        {"a second finger takes the next slot; the first keeps its own",
         {{{{{1, B, 10, 10}}}, {{0, B, 0, 0}}},
          {{{{2, B, 50, 50}}}, {{0, S, 0, 0}, {1, B, 0, 0}}},
          {{{{1, E, 10, 10}}}, {{0, E, 0, 0}, {1, S, 0, 0}}},
          {{{{3, B, 60, 60}}}, {{0, B, 0, 0}, {1, S, 0, 0}}}}},
    };
    for (const PhaseCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Some cases end with fingers still down. The table and the map of last locations must be
        // cleared together, or the next case would list touches the new table does not know and
        // take their old locations as previous ones.
        InputInit();
        m_Last.clear();
        int frame = 0;
        for (const Step& step : c.steps)
        {
            for (const std::vector<Ev>& event : step.events)
                Event(event);
            EXPECT_EQ(step.seen, CloseFrame()) << "frame " << frame;
            ++frame;
        }
    }
}

TEST_F(TouchTableTest, ALiveTouchMissingFromAnEventsTouchesIsCancelledAndLogged)
{
    struct Case
    {
        const char* title;
        std::vector<uintptr_t> all;  // all touches of the second event
        std::vector<Seen> seen;
        int logged;
    };
    const Case cases[] = {
        {"every touch listed", {1, 2}, {{0, kTouchStationary, 0, 0}, {1, kTouchMoved, 3, 0}}, 0},
        // A stale touch that got no event in the frame is not stamped, so
        // the snapshot no longer lists it; one that did is reported cancelled.
        {"the first touch missing", {2}, {{1, kTouchMoved, 3, 0}}, 1},
        {"an empty list", {}, {{1, kTouchCanceled, 3, 0}}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        InputInit();
        m_Last.clear();
        Event({{1, kTouchBegan, 10, 10}, {2, kTouchBegan, 40, 40}});
        // Closing this frame gets both touches past their beginning, so the second event is judged
        // in a frame of its own.
        CloseFrame();
        // The capture starts after the setup event, so only the messages of the event with the
        // shortened list are counted.
        ScopedLogCapture log;
        // Only identity 2 has a change in this event. Identity 1 is either listed as live and
        // reported as stationary, or missing and treated as stale.
        Event({{2, kTouchMoved, 43, 40}}, &c.all);
        EXPECT_EQ(c.logged, log.Count("Stale touch detected!"));
        EXPECT_EQ(c.seen, CloseFrame());
        // Each stale touch leaves the active count at once: none missing gives 2, one gives 1,
        // both give 0. With the empty list the snapshot still reports the cancelled finger 1,
        // although no touch is active any more.
        EXPECT_EQ(c.logged == 0 ? 2 : c.logged == 1 ? 1 : 0, GetActiveTouchCount());
    }
}

TEST_F(TouchTableTest, FingerIdsAreSlotIndicesAndTheTableHoldsOneHundredAndTwentyEightTouches)
{
    std::vector<Ev> many;
    // One identity more than the table holds is sent in a single event; the extra touch gets no
    // slot and does not appear in the snapshot.
    for (uintptr_t id = 1; id <= kMaxTouchCount + 1; ++id)
        many.push_back({id, kTouchBegan, 1, 1});
    Event(many);
    EXPECT_EQ(kMaxTouchCount, int(CloseFrame().size()));
    EXPECT_EQ(kMaxTouchCount, GetActiveTouchCount());

    // Two fingers lift; the next new touch takes the lowest freed slot.
    Event({{5, kTouchEnded, 1, 1}, {9, kTouchEnded, 1, 1}});
    CloseFrame();
    Event({{500, kTouchBegan, 2, 2}});
    Touch touch;
    CloseFrame();
    // The other held touches are in the snapshot as well, so the new one is found by its phase: it
    // is the only one that began in this frame.
    bool found = false;
    for (unsigned i = 0; GetTouch(i, touch); ++i)
        if (touch.phase == kTouchBegan)
        {
            // Identities from 1 upwards filled the slots from 0, so identity 5 held slot 4 and
            // identity 9 held slot 8. The lower of the two is taken first.
            EXPECT_EQ(4, touch.fingerId);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(TouchTableTest, AnEmptySnapshotHasNoTouchesAndGetTouchLeavesTheRecordAlone)
{
    EXPECT_EQ(0, GetTouchCount());
    EXPECT_EQ(0, GetActiveTouchCount());
    Touch touch;
    // The marker 42 shows that a failed GetTouch does not write to the record, not even to reset
    // it.
    touch.fingerId = 42;
    EXPECT_FALSE(GetTouch(0, touch));
    EXPECT_EQ(42, touch.fingerId);
    CloseFrame();
    EXPECT_FALSE(GetTouch(0, touch));
}

TEST_F(TouchTableTest, TimeDeltasAddUpWithinAFrameAndNeverGoNegative)
{
    Event({{1, kTouchBegan, 10, 10, 1.0}});
    Event({{1, kTouchMoved, 11, 10, 1.25}});
    Event({{1, kTouchMoved, 12, 10, 1.5}});
    CloseFrame();
    Touch touch;
    ASSERT_TRUE(GetTouch(0, touch));
    // The two moves came 0.25 after the event before them, and both steps fall in the same frame:
    // 0.25 + 0.25 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, touch.timeDelta);
    EXPECT_EQ(1, touch.tapCount);
    // No event: stationary keeps the time delta and tap count.
    CloseFrame();
    ASSERT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(kTouchStationary, touch.phase);
    EXPECT_FLOAT_EQ(0.5f, touch.timeDelta);
    // A clock that steps back gives no negative time.
    Event({{1, kTouchMoved, 13, 10, 0.25}});
    CloseFrame();
    ASSERT_TRUE(GetTouch(0, touch));
    // The last event was at 1.5 and this one at 0.25; the difference of -1.25 is reported as 0.
    EXPECT_EQ(0.0f, touch.timeDelta);
}

TEST_F(TouchTableTest, AdaptTouchPositionScalesToTheScreenWithTheOriginAtTheBottomLeft)
{
    struct Case
    {
        float viewWidth, viewHeight;
        int screenWidth, screenHeight;
        Vector2f point, expected;
    };
    // A point is scaled by screen size over view size, and y is measured from the bottom. For
    // 100,20 in the 568 x 320 view the factor is 2, so x is 200 and y is (320 - 20) * 2 = 600.
    const Case cases[] = {
        {200, 100, 200, 100, {0, 0}, {0, 100}},
        {200, 100, 200, 100, {200, 100}, {200, 0}},
        {200, 100, 200, 100, {50, 25}, {50, 75}},
        {568, 320, 1136, 640, {100, 20}, {200, 600}},   // two pixels a point
        {480, 320, 960, 640, {480, 320}, {960, 0}},
    };
    for (const Case& c : cases)
    {
        // This sets the screen size directly, so each case can pair it with a view of its own
        // size.
        ViewInfo_OnBackbufferResized(c.screenWidth, c.screenHeight);
        const HostView view(0, 0, c.viewWidth, c.viewHeight);
        const Vector2f adapted = AdaptTouchPosition(c.point, &view);
        EXPECT_FLOAT_EQ(c.expected.x, adapted.x) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(c.expected.y, adapted.y) << c.point.x << "," << c.point.y;
    }
    // A view without a size yet gives the origin rather than an infinity.
    const HostView empty;
    const Vector2f none = AdaptTouchPosition(Vector2f(5, 5), &empty);
    EXPECT_EQ(0.0f, none.x);
    EXPECT_EQ(0.0f, none.y);
    // A null view is accepted too and gives the origin, like a view without a size.
    EXPECT_EQ(0.0f, AdaptTouchPosition(Vector2f(5, 5), nullptr).x);
}

TEST_F(TouchTableTest, ViewPoliciesIgnoreTouchesOrMeasureThemInTheGameView)
{
    HostView banner(50, 60, 100, 40);
    std::vector<PlatformTouch> live;
    const auto touchOn = [&](const HostView* view, uintptr_t id) {
        PlatformTouch touch;
        touch.identity = id;
        touch.view = view;
        touch.phase = kTouchBegan;
        touch.location = Vector2f(10, 10);
        touch.previousLocation = touch.location;
        // Touches are added and never lifted, so every later event still lists the earlier ones
        // and none of them is cancelled as stale.
        live.push_back(touch);
        iphone::OnProcessTouchEvents({touch}, live);
    };

    // Policy 0 ignores touches on the view: the touch takes no slot and the snapshot stays empty.
    iphone::SetTouchPolicy(&banner, 0);
    touchOn(&banner, 1);
    EXPECT_EQ(0u, CloseFrame().size());

    // Policy 1 adds the banner's origin in the game view: 10,10 in the banner at 50,60 becomes
    // 60,70.
    iphone::SetTouchPolicy(&banner, 1);
    touchOn(&banner, 2);
    CloseFrame();
    Touch touch;
    ASSERT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(60.0f, touch.rawPosition.x);  // 10 in the banner = 60 in the game view
    EXPECT_EQ(70.0f, touch.rawPosition.y);

    iphone::DropTouchPolicy(&banner);
    touchOn(&banner, 3);
    CloseFrame();
    // Index 1 is the new touch: identity 2 is still held at index 0, and the ignored identity 1
    // never took a place.
    ASSERT_TRUE(GetTouch(1, touch));
    EXPECT_EQ(10.0f, touch.rawPosition.x);  // measured in its own view again
}

TEST_F(TouchTableTest, AViewWithoutMultipleTouchDeliversOnlyOneTouchAtATime)
{
    std::vector<int> phases;
    // The handler notes each delivered phase and passes the event on to the table, so both what
    // the view lets through and what the snapshot shows can be checked. It holds references to
    // locals and is therefore removed before the test ends.
    VexelGetGLView()->SetTouchHandler([&](int phase, const std::vector<PlatformTouch>& changed,
                                          const std::vector<PlatformTouch>& all) {
        phases.push_back(phase);
        iphone::OnProcessTouchEvents(changed, all);
    });
    TouchEventSource source(*VexelGetGLView());
    SetMultiTouchEnabled(false);
    EXPECT_FALSE(IsMultiTouchEnabled());
    source.Press(0, Vector2f(1, 1), 0.0);
    source.Press(1, Vector2f(2, 2), 0.0);  // ignored for its whole life
    source.Move(1, Vector2f(3, 3), 0.0);
    source.Release(1, Vector2f(3, 3), 0.0);
    EXPECT_EQ(std::vector<int>{kTouchBegan}, phases);
    EXPECT_EQ(1u, CloseFrame().size());
    source.Release(0, Vector2f(1, 1), 0.0);
    // Once touch 0 has been lifted, the same pointer 1 that was ignored before is delivered,
    // because its new press finds no other touch live.
    source.Press(1, Vector2f(2, 2), 0.0);
    EXPECT_EQ((std::vector<int>{kTouchBegan, kTouchEnded, kTouchBegan}), phases);
    SetMultiTouchEnabled(true);
    // Pointer 1 is still down, so this is a second touch at the same time; with multiple touch on
    // again it arrives as the fourth phase.
    source.Press(2, Vector2f(4, 4), 0.0);
    EXPECT_EQ(4u, phases.size());
    source.CancelAll(0.0);
    EXPECT_EQ(0, source.LiveTouchCount());
    VexelGetGLView()->SetTouchHandler(nullptr);
}

TEST_F(TouchTableTest, AccelerationsQueueWithinAnInputFrameAndTheNextFrameStartsAFreshQueue)
{
    // The accelerations are cleared first, so the queue size and the time steps below depend only
    // on the samples sent here.
    iphone::ResetAccelerations();
    iphone::OnDidAccelerate(Vector3f(1, 0, 0), 10.0);
    iphone::OnDidAccelerate(Vector3f(0, 1, 0), 10.5);
    std::vector<Acceleration> queue = iphone::GetAccelerations();
    ASSERT_EQ(2u, queue.size());
    EXPECT_EQ(0.5f, queue[1].deltaTime);
    EXPECT_EQ(1.0f, iphone::GetLastAcceleration().y);
    CloseFrame();
    iphone::OnDidAccelerate(Vector3f(0, 0, 1), 11.0);
    queue = iphone::GetAccelerations();
    ASSERT_EQ(1u, queue.size());
    // The closed frame's two samples are gone from the queue, but the time of the last one is
    // kept: 11.0 - 10.5 = 0.5. Without it the first sample of a frame would have no time step.
    EXPECT_EQ(0.5f, queue[0].deltaTime);
    EXPECT_EQ(1.0f, queue[0].acc.z);
}
