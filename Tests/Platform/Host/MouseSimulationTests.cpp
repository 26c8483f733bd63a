// The touch-to-mouse simulation: the GUI events each frame queues for a
// scripted touch sequence, the simulated mouse buttons' key states, the
// averaged position and the click count from tap counts.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Host/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/Platform/Host/TouchDriver.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// One touch change before a frame closes: identity, phase, location in
// the 200 x 100 game view (points, origin top left, equal to GUI pixels)
// and tap count.
typedef TouchChange Ev;

// One queued GUI event as a short text: type, button, position, clicks.
std::string Describe(const InputEvent& e)
{
    // The name is looked up by the numeric event type, so the order of this table must follow the
    // values 0 to 3; a type outside that range prints "?" and does not read past the table.
    static const char* const kNames[] = {"Down", "Up", "Move", "Drag"};
    std::ostringstream out;
    out << (e.type >= 0 && e.type < 4 ? kNames[e.type] : "?") << e.button << "@";
    // A coordinate this large is printed as "far", so the expected texts need not spell out a huge
    // float. Only x is tested: the button release queued once the touches are gone reads
    // "Up0@farx0".
    if (e.mousePosition.x > 1e37f)
        out << "far";
    else
        out << e.mousePosition.x << "," << e.mousePosition.y;
    out << "x" << e.clickCount;
    return out.str();
}

class MouseSimulationTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        input = NewObject<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        touches.Start();
        // The event queue is global, so it is emptied here as well as in TearDown; otherwise
        // events left by other code would come out of the first Frame().
        GetGUIEventManager().ClearEvents();
    }
    void TearDown() override
    {
        GetGUIEventManager().ClearEvents();
        touches.Stop();
        // The context's pointer is cleared before the base class tears down, so the context does
        // not refer to this test's manager from then on.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        ObjectModelTest::TearDown();
    }

    void Send(const std::vector<Ev>& changed) { touches.Send(changed); }

    // Closes the input frame and takes the queued events (the player loop
    // empties the queue at the end of every frame).
    std::vector<std::string> Frame()
    {
        // InputProcess turns the touches sent since the last frame into queued events. They are
        // popped before InputEndFrame, and the loop stops when PopEvent returns false on the empty
        // queue.
        InputProcess();
        std::vector<std::string> seen;
        InputEvent event;
        while (GetGUIEventManager().PopEvent(event))
            seen.push_back(Describe(event));
        input->InputEndFrame();
        return seen;
    }

    InputManager* input = nullptr;
    TouchDriver touches;
};

// One input frame: the touches go in as a single event, then the frame closes and must yield
// exactly these texts in this order.
struct FrameStep
{
    std::vector<Ev> touches;
    std::vector<std::string> events;
};

struct SimulationCase
{
    const char* title;
    std::vector<FrameStep> frames;
};

TEST_F(MouseSimulationTest, TouchSequencesQueueTheirMouseEvents)
{
    // "Move0@50,20x1" reads as a move with button 0 at 50,20 and click count 1. With two fingers
    // the position is their average: 10,10 and 30,50 give 20,30, and once the second finger is at
    // 50,50 they give 30,30. In the small-move case 0.0009 squared is 8.1e-7, below the limit,
    // while 0.002 squared is 4e-6, above it.
    const SimulationCase cases[] = {
        {"a tap held still and lifted a frame later",
         {{{{1, kTouchBegan, 50, 20}}, {"Move0@50,20x1", "Down0@50,20x1"}},
          {{}, {}},
          {{{1, kTouchEnded, 50, 20}}, {"Up0@50,20x1", "Up0@farx0"}}}},
        {"a finger dragged: move in the frame it lands, drags after",
         {{{{1, kTouchBegan, 10, 10}}, {"Move0@10,10x1", "Down0@10,10x1"}},
          {{{1, kTouchMoved, 20, 10}}, {"Drag0@20,10x1"}},
          {{{1, kTouchMoved, 20, 30}}, {"Drag0@20,30x1"}},
          {{{1, kTouchEnded, 25, 30}}, {"Move0@25,30x1", "Up0@25,30x1", "Up0@farx0"}}}},
        {"a second finger joins: averaged position, button 1, drags on button 1",
         {{{{1, kTouchBegan, 10, 10}}, {"Move0@10,10x1", "Down0@10,10x1"}},
          {{{2, kTouchBegan, 30, 50}}, {"Drag0@20,30x1", "Down1@20,30x1"}},
          {{{2, kTouchMoved, 50, 50}}, {"Drag1@30,30x1"}},
          {{{2, kTouchEnded, 50, 50}}, {"Up1@30,30x1", "Up0@farx0"}}}},
        {"a double tap reports its tap count on the second press",
         {{{{1, kTouchBegan, 40, 40, 1}}, {"Move0@40,40x1", "Down0@40,40x1"}},
          {{{1, kTouchEnded, 40, 40, 1}}, {"Up0@40,40x1", "Up0@farx0"}},
          {{{3, kTouchBegan, 40, 40, 2}}, {"Down0@40,40x2"}},
          {{{3, kTouchEnded, 40, 40, 2}}, {"Up0@40,40x1", "Up0@farx0"}}}},
        {"a move of at most 1e-6 squared is no move; a larger one is",
         {{{{1, kTouchBegan, 50, 20}}, {"Move0@50,20x1", "Down0@50,20x1"}},
          {{{1, kTouchMoved, 50.0009f, 20}}, {}},
          {{{1, kTouchMoved, 50.0009f, 20.002f}}, {"Drag0@50.0009,20.002x1"}}}},
        {"a third finger makes no GUI event",
         {{{{1, kTouchBegan, 0, 0}, {2, kTouchBegan, 0, 0}, {3, kTouchBegan, 0, 0}},
           {"Move0@0,0x1", "Down0@0,0x1", "Down1@0,0x1"}},
          {{{3, kTouchEnded, 0, 0}}, {}}}},
    };
    for (const SimulationCase& test : cases)
    {
        SCOPED_TRACE(test.title);
        // The fixture is renewed by hand because gtest does so only once per test. Each case thus
        // starts with a new manager, a fresh touch table and an empty queue, and gtest's own
        // TearDown pairs with the last SetUp here.
        TearDown();
        SetUp();
        int index = 0;
        for (const FrameStep& frame : test.frames)
        {
            SCOPED_TRACE("frame " + std::to_string(index++));
            // A step without touches still sends an event that lists the held fingers as live, so
            // a finger at rest is shown to queue nothing.
            Send(frame.touches);
            EXPECT_EQ(frame.events, Frame());
        }
    }
}

TEST_F(MouseSimulationTest, MouseButtonKeysFollowTheFirstThreeFingersByCount)
{
    struct Step
    {
        std::vector<Ev> touches;
        bool held[3];
    };
    const Step steps[] = {
        {{{1, kTouchBegan, 1, 1}}, {true, false, false}},
        {{{2, kTouchBegan, 2, 2}, {3, kTouchBegan, 3, 3}}, {true, true, true}},
        // Lifting the first finger releases the highest button.
        {{{1, kTouchEnded, 1, 1}}, {true, true, false}},
        {{{2, kTouchEnded, 2, 2}, {3, kTouchEnded, 3, 3}}, {false, false, false}},
    };
    for (const Step& step : steps)
    {
        Send(step.touches);
        InputProcess();
        // The three button keys have consecutive codes, so button b is kMouseButton0Key + b. The
        // states are read before InputEndFrame closes the frame.
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(step.held[b], input->GetKey(kMouseButton0Key + b)) << "button " << b;
        input->InputEndFrame();
        // This test does not go through Frame(), so nothing else takes the events that each step
        // queues.
        GetGUIEventManager().ClearEvents();
    }
}

TEST_F(MouseSimulationTest, WithoutTouchesDrivingTheMouseKeysStayButEventsStillCome)
{
    // The switch affects only the key states: the press below leaves button 0 up, while the GUI
    // events and the mouse position still follow the finger.
    input->SetTouchesDriveMouse(false);
    Send({{1, kTouchBegan, 5, 5}});
    EXPECT_EQ(std::vector<std::string>({"Move0@5,5x1", "Down0@5,5x1"}), Frame());
    EXPECT_FALSE(input->GetKey(kMouseButton0Key));
    EXPECT_EQ(5.0f, input->GetMousePosition().x);
}

TEST(GUIEventQueueTest, IgnoreIsDroppedAndOrderIsKeptOnRemoval)
{
    GUIEventManager queue;
    InputEvent event;
    queue.QueueEvent(event);  // a fresh event is kIgnore
    EXPECT_EQ(0, queue.GetEventCount());
    for (int type : {InputEvent::kMouseDown, InputEvent::kMouseDrag, InputEvent::kMouseUp})
    {
        event.type = type;
        queue.QueueEvent(event);
    }
    // The queue holds down, drag, up. Removing index 1 takes out the drag, so the up event moves
    // from index 2 to index 1.
    queue.RemoveEventAtIndex(1);
    queue.RemoveEventAtIndex(7);  // out of range: nothing
    ASSERT_EQ(2, queue.GetEventCount());
    EXPECT_EQ(InputEvent::kMouseUp, queue.GetEventAtIndex(1).type);
    InputEvent out;
    // The value 99 is a marker: a successful pop must overwrite it, and the failed pop at the end
    // must leave it in place.
    out.type = 99;
    EXPECT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(InputEvent::kMouseDown, out.type);
    EXPECT_TRUE(queue.PopEvent(out));
    out.type = 99;
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(99, out.type);
}
}  // namespace
