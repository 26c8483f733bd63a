// The race screen's controls under scripted touches and tilt: the button
// rectangles in both control modes, the action codes by race band and
// state, one release per button and frame, the gate stop, the gate start
// control's zones, quality, delay and marker, the countdown pictures, the
// buttons shown by phase and distance, the blink, pressed-look, highlight
// and bobbing timers, and tilt steering.
#include "ScreenKitTestSupport.h"

#include <cmath>

#include "Game/EngineRaceScene.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"
#include "Platform/Host/MotionSensors.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "Tests/Support/LogCapture.h"

using VexelEngine::Rect;
using VexelEngine::Vector2;

namespace
{
using Picture = vx::Ref<vx::ScriptObject>;

// Used to aim touches well inside a button. For the zero rectangles of control mode 2 it returns
// the corner (0, 0), so it says nothing about whether a button exists.
Vector2 Centre(const Rect& r) { return Vector2(r.m_XMin + r.m_Width / 2, r.m_YMin + r.m_Height / 2); }

// Compares within a thousandth of a unit, because the rectangles come out of float scaling and an
// exact comparison could miss a match.
bool SameRect(const Rect& a, const Rect& b)
{
    return std::fabs(a.m_XMin - b.m_XMin) < 1e-3f && std::fabs(a.m_YMin - b.m_YMin) < 1e-3f &&
           std::fabs(a.m_Width - b.m_Width) < 1e-3f && std::fabs(a.m_Height - b.m_Height) < 1e-3f;
}

// Fixture for scripted input. The game keeps its race state in static fields, so SetUp puts a
// known race in place and TearDown resets it. Without both steps one test's race would leak into
// the next.
class RaceControlTest : public ScreenKitTest
{
protected:
    // The order matters here. ClassInit resets the race statics, so it runs before any of them is
    // set, and the control mode is fixed before Init_Button, which lays out the rectangles
    // according to that mode.
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        log = std::make_unique<ScopedLogCapture>();
        RunV::ClassInit();
        HorseInfoF::gUserFirst = 0;
        WinHorseF::gWinHorseRun = false;
        PubF::gControlMode = 0;
        TxtF::Init_Font(1);
        TxtF::TXT_SpeedUp = "Speed Up";
        TxtF::TXT_SlowDown = "Slow Down";
        TxtF::TXT_Whip = "Whip";
        TxtF::TXT_Last400 = "Last 400M";
        TxtF::TXT_GatePerform = "Start running speed";
        // The fixture and the screen share ownership of the recorder, so a test can change its
        // gyroscope, gravity or frame time after the screen has been built and the screen sees the
        // change.
        recorder = std::make_shared<RecordingRaceScene>();
        main = std::make_unique<MainF>();
        main->scene = recorder;
        main->Init_Button();
        // A 1200-metre turf race ridden from gate 3.
        Course(1200, 1);
        // This number is the index into the per-horse arrays. Run and Queue read it each time they
        // are called, and the gate tests write to entry 3 directly.
        RunV::gRacUserControlHorse = 3;
        RunV::gRacControlView = true;
        RunV::gRacMode = 1;
        // The tests use three states: 6 is the countdown, 7 the gates opening and 8 the race being
        // run. Action codes are queued in state 8; in 7 a button shows its pressed look but queues
        // nothing.
        RunV::gRacStatus = 8;
        // The start counts as taken. With this flag false the riding buttons ignore a release even
        // after the gates have opened.
        main->lGateDelateOK = true;
    }
    void TearDown() override
    {
        // The screen goes first, while its log capture still stands, and the statics it worked on
        // are reset after it is gone.
        main.reset();
        log.reset();
        PubF::gControlMode = 0;
        HorseInfoF::gUserFirst = 0;
        WinHorseF::gWinHorseRun = false;
        RunV::ClassInit();
        ScreenKitTest::TearDown();
    }

    // Sets the race length and the ground before PrepareDistance, which derives the marks from
    // them. S, E and Whip must therefore be read again after each call. A race of 1200 on ground 3
    // gives E at 75500 and the whip point at 75550.
    static void Course(float distance, int32_t land)
    {
        RunV::gRacDistance = distance;
        RunV::gRacLand = land;
        RunF::PrepareDistance();
    }
    // S and E bound the steering window, in which the lane buttons and tilt are taken. Both ends
    // belong to it: a left at exactly S and a right at exactly E are accepted, one unit outside is
    // not.
    static float S() { return RunV::gRacControlLFStart; }
    static float E() { return RunV::gRacControlLFEnd; }
    // From this distance on the up and down buttons give the whip codes 5 and 6 in place of 1 and
    // 4.
    static float Whip() { return (*RunV::gRacRunDistance)[4]; }
    // Places the ridden horse by writing its distance directly. Call it after the controlled gate
    // has been set, since that picks the entry.
    static void Run(float d) { (*RunV::gRacRunHor)[RunV::gRacUserControlHorse] = d; }
    // The action codes queued so far, one digit per action in the order taken. "114" means two
    // pushes and then an ease.
    static std::string Queue() { return (*RunV::gRacUserAction)[RunV::gRacUserControlHorse].ToUTF8(); }
    // The leader (gate 5) at a distance.
    static void Leader(float d)
    {
        (*RunV::gRacRunSortHor)[1] = 5;
        (*RunV::gRacRunHor)[5] = d;
    }

    // One frame in which the finger leaves the screen at a point: the
    // layout, repaint and release passes each read input, as the race
    // screen's GUI does; only the first pass carries the frame time.
    void ReleaseFrame(Vector2 at, float ms = 20)
    {
        // The release flag stays set through all three passes of the frame, so taking the release
        // just once is the screen's own job, not the script's.
        kit::ScriptedPointer().held = false;
        kit::ScriptedPointer().releasedThisFrame = true;
        Passes(at, ms, VexelEngine::EventType_MouseUp);
    }
    // One frame with the finger held at a point.
    void HoldFrame(Vector2 at, float ms = 20)
    {
        kit::ScriptedPointer().held = true;
        kit::ScriptedPointer().releasedThisFrame = false;
        Passes(at, ms, VexelEngine::EventType_MouseDrag);
    }
    // One frame without a touch.
    void IdleFrame(float ms = 20)
    {
        // Clears the held and released flags and puts the finger off the screen. Passing such a
        // frame is what lets the same button be taken again, so tests place one between two
        // releases on one button.
        kit::ScriptedPointer() = kit::Pointer();
        Passes(Vector2(-100, -100), ms, VexelEngine::EventType_Ignore);
    }
    void Passes(Vector2 at, float ms, VexelEngine::EventType input)
    {
        // Set once before the loop. Input zeroes it at its end, so the layout pass sees the full
        // time and the two passes after it see 0.
        RunV::gTimeElapsed = ms;
        for (VexelEngine::EventType type : {VexelEngine::EventType_Layout, VexelEngine::EventType_Repaint, input})
            Event(type, at, [&] { Input(); });
    }
    // The race screen's input step.
    void Input()
    {
        // MouseDown returns true when it has used the touch, as the gate stop does, and then the
        // release step is skipped for that pass. Tilt is read either way.
        if (!main->MouseDown())
            main->MouseUp();
        main->DeviceGryo();
        // Ends the frame time after its first use. Without this a 20 ms frame would count as 60 ms
        // in the timers, 20 for each pass.
        RunV::gTimeElapsed = 0;
    }

    // The texture draws that fill a rectangle.
    int DrawsInto(const Rect& r) const
    {
        // Counts matches instead of answering yes or no, so a test can also catch a picture drawn
        // twice in the same place.
        int n = 0;
        for (const guitest::FakeDraw& draw : Draws("texture"))
            n += SameRect(draw.position, r) ? 1 : 0;
        return n;
    }
    // The picture draws of a given size with their top-left corner at a
    // layout point (the design screen: layout units are pixels).
    int DrawsAt(int32_t x, int32_t y, int32_t w, int32_t h) const
    {
        return DrawsInto(Rect(float(x), float(y), float(w), float(h)));
    }
    // Keeps the draw order and the repeats. The captions come out as two labels each, so one full
    // set of speed captions is four entries.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> texts;
        for (const guitest::FakeDraw& draw : Draws("label"))
            texts.push_back(draw.text);
        return texts;
    }
    // Does not clear the draws recorded earlier. A caller that counts draws over several passes
    // must clear them itself before each one.
    void RepaintButtons(float ms)
    {
        RunV::gTimeElapsed = ms;
        Repaint([&] { main->Draw_Button(); });
    }

    // The GUI's warnings about pictures that are not loaded.
    std::unique_ptr<ScopedLogCapture> log;
    std::shared_ptr<RecordingRaceScene> recorder;
    std::unique_ptr<MainF> main;
};

// ---- Rectangles --------------------------------------------------------------------

TEST_F(RaceControlTest, ButtonRectanglesInBothControlModesOnAScaledScreen)
{
    // The member pointer lets one table name any rectangle of any MainF, so the same rows can be
    // checked on a new screen for each mode.
    struct Expected
    {
        Rect MainF::*field;
        int32_t mode;
        float x, y, w, h;
    };
    // In mode 0 the touch areas are much larger than the pictures: up covers 265 by 300 units from
    // (695, 300), while its picture is 195 square at (700, 350). In mode 1 the touch area lies
    // just inside the picture. Mode 2 leaves all four empty.
    const Expected table[] = {
        {&MainF::ButUp, 0, 695, 300, 265, 300},           {&MainF::ButDown, 0, 0, 300, 265, 300},
        {&MainF::lButtonUpRect, 0, 700, 350, 195, 195},   {&MainF::lButtonDownRect, 0, 70, 350, 195, 195},
        {&MainF::ButUp, 1, 705, 205, 188, 188},           {&MainF::ButDown, 1, 705, 407, 188, 188},
        {&MainF::lButtonUpRect, 1, 700, 200, 195, 195},   {&MainF::lButtonDownRect, 1, 700, 400, 195, 195},
        {&MainF::ButUp, 2, 0, 0, 0, 0},                   {&MainF::ButDown, 2, 0, 0, 0, 0},
        {&MainF::lButtonUpRect, 2, 0, 0, 0, 0},           {&MainF::lButtonDownRect, 2, 0, 0, 0, 0},
    };
    // These rectangles do not depend on the control mode. Their mode column is a filler that the
    // loop does not read; each row is checked in all three modes.
    const Expected everyMode[] = {
        {&MainF::ButLeft, 0, 291, 323, 105, 105},         {&MainF::ButRight, 0, 569, 323, 105, 105},
        {&MainF::lButtonLeftRect, 0, 290, 320, 105, 105}, {&MainF::lButtonRightRect, 0, 568, 320, 105, 105},
        {&MainF::ButGateControl, 0, 705, 357, 188, 188},  {&MainF::ButLast400, 0, 800, 15, 150, 53},
        {&MainF::ButCloseResult, 0, 823, 6, 128, 90},     {&MainF::ButChange, 0, 421, 103, 40, 42},
    };
    Screen(1024, 768);
    // The layout is designed for 960 by 640. On 1024 by 768 the two axes scale differently, by
    // about 1.067 and by 1.2, so a mixed-up axis shows: a left edge of 695 must land at 741.33.
    const float sx = 1024.0f / 960.0f, sy = 1.2f;
    for (int32_t mode = 0; mode <= 2; ++mode)
    {
        PubF::gControlMode = mode;
        // A new screen for each mode, so the empty rectangles of mode 2 are not hidden by values
        // an earlier layout left behind.
        MainF m;
        m.Init_Button();
        const auto check = [&](const Expected& e) {
            const Rect& r = m.*e.field;
            SCOPED_TRACE("mode " + std::to_string(mode) + " rect at " + std::to_string(e.x) + "," +
                         std::to_string(e.y));
            EXPECT_NEAR(r.m_XMin, e.x * sx, 1e-3f);
            EXPECT_NEAR(r.m_YMin, e.y * sy, 1e-3f);
            EXPECT_NEAR(r.m_Width, e.w * sx, 1e-3f);
            EXPECT_NEAR(r.m_Height, e.h * sy, 1e-3f);
        };
        for (const Expected& e : table)
            if (e.mode == mode)
                check(e);
        for (const Expected& e : everyMode)
            check(e);
    }
}

TEST_F(RaceControlTest, WithoutAnUpAndDownButtonNoReleaseTakesThem)
{
    // A fresh screen: an earlier start's rectangles would stay otherwise.
    PubF::gControlMode = 2;
    main = std::make_unique<MainF>();
    main->scene = recorder;
    main->Init_Button();
    main->lGateDelateOK = true;
    // At 50000 the horse is short of the whip point, where a working up button would queue 1 and a
    // working down button 4. An empty queue therefore comes from the missing buttons and not from
    // the distance.
    Run(50000);
    // The first point is the corner where the empty rectangles sit. The other two lie inside the
    // up and down areas of mode 0, so a leftover of that layout would take them.
    for (const Vector2 at : {Vector2(0, 0), Vector2(800, 450), Vector2(150, 450)})
    {
        ReleaseFrame(at);
        IdleFrame();
    }
    EXPECT_EQ(Queue(), "");
    EXPECT_EQ(main->lButtonUpInterval, 0);
    EXPECT_EQ(main->lButtonDownInterval, 0);
    // The lane buttons still work in the steering window.
    Run(S());
    ReleaseFrame(Centre(main->ButLeft));
    EXPECT_EQ(Queue(), "2");
}

// ---- Action codes ------------------------------------------------------------------

TEST_F(RaceControlTest, ActionCodesByBandAndState)
{
    // The order must match the rects and looks arrays in the loop below, which are indexed by
    // these values.
    enum Button
    {
        Up,
        Down,
        Left,
        Right
    };
    // The mark is a function and not a number because S, E and Whip are known only after the
    // case's own Course call. The distance used is mark() + d.
    struct Case
    {
        const char* what;
        float d;  // offset from a mark
        float (*mark)();
        Button button;
        int32_t status, mode;
        bool riding, started;
        float raceDistance;
        const char* code;
        bool pressedLook;
    };
    const auto zero = [] { return 0.0f; };
    // Up gives 1 and down 4 before the whip point, 5 and 6 from it on, and left and right give 2
    // and 3 inside the window. The rows with an empty code but a pressed look are touches that the
    // screen accepts and shows without queuing an action.
    const Case cases[] = {
        {"push before the whip point", 50000, zero, Up, 8, 1, true, true, 1200, "1", true},
        {"ease before the whip point", 50000, zero, Down, 8, 1, true, true, 1200, "4", true},
        {"right whip at the whip point", 0, &Whip, Up, 8, 1, true, true, 1200, "5", true},
        {"left whip at the whip point", 0, &Whip, Down, 8, 1, true, true, 1200, "6", true},
        {"push one unit before it", -1, &Whip, Up, 8, 1, true, true, 1200, "1", true},
        {"left at the window's start", 0, &S, Left, 8, 1, true, true, 1200, "2", true},
        {"right at the window's end", 0, &E, Right, 8, 1, true, true, 1200, "3", true},
        {"left just before the window", -1, &S, Left, 8, 1, true, true, 1200, "", false},
        {"right just after the window", 1, &E, Right, 8, 1, true, true, 1200, "", false},
        {"left in a 1000-metre race", 0, &S, Left, 8, 1, true, true, 1000, "", false},
        {"up while the gates open", 50000, zero, Up, 7, 1, true, true, 1200, "", true},
        {"left while the gates open", 0, &S, Left, 7, 1, true, true, 1200, "", true},
        {"up in the countdown after the stop", 0, zero, Up, 6, 1, true, true, 1200, "", true},
        {"up before the start is taken", 0, zero, Up, 7, 1, true, false, 1200, "", false},
        {"up in the replay", 50000, zero, Up, 8, 2, true, true, 1200, "", false},
        {"up in a watched race", 50000, zero, Up, 8, 1, false, true, 1200, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Wipes the previous case's queue and positions. The case's own values must follow it, and
        // Run must come after Course because it uses the new marks.
        RunV::ClassInit();
        Course(c.raceDistance, 1);
        RunV::gRacUserControlHorse = 3;
        RunV::gRacStatus = c.status;
        RunV::gRacMode = c.mode;
        RunV::gRacControlView = c.riding;
        // A new screen starts with all pressed-look timers at 0 and no release remembered, so no
        // idle frame is needed between cases.
        main = std::make_unique<MainF>();
        main->scene = recorder;
        main->Init_Button();
        main->lGateDelateOK = c.started;
        Run(c.mark() + c.d);
        const Rect rects[] = {main->ButUp, main->ButDown, main->ButLeft, main->ButRight};
        float* looks[] = {&main->lButtonUpInterval, &main->lButtonDownInterval, &main->lButtonLeftInterval,
                          &main->lButtonRightInterval};
        ReleaseFrame(Centre(rects[c.button]));
        EXPECT_EQ(Queue(), c.code);
        // Checks all four timers, so a touch that lit a neighbouring button as well would fail.
        // The timer still stands at its full 200 because the input step does not count it down;
        // Draw_Button does.
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(*looks[b], b == c.button && c.pressedLook ? 200 : 0) << "button " << b;
    }
}

TEST_F(RaceControlTest, OnDirtTheWhipPointLiesFiftyUnitsPastTheLastBend)
{
    // Ground 3 is the dirt course. The whip point comes out at 75500 + 50 = 75550.
    Course(1200, 3);
    EXPECT_EQ(E(), 75500);
    EXPECT_EQ(Whip(), 75550);
    Run(Whip() - 1);
    ReleaseFrame(Centre(main->ButUp));
    // The same button is released twice, so a frame without a release has to pass or the second
    // one would be ignored.
    IdleFrame();
    Run(Whip());
    ReleaseFrame(Centre(main->ButUp));
    // The release at 75549 still queues the push, 1, and the one at 75550 the right whip, 5.
    EXPECT_EQ(Queue(), "15");
}

TEST_F(RaceControlTest, OneReleaseIsTakenOncePerButtonHoweverManyPassesTheFrameHas)
{
    Run(50000);
    // All three passes of this frame see the release, yet one code is queued.
    ReleaseFrame(Centre(main->ButUp));
    EXPECT_EQ(Queue(), "1");
    // The touch-up state lasts the frame: a second frame still releasing
    // takes nothing more until a frame without a release has passed.
    ReleaseFrame(Centre(main->ButUp));
    EXPECT_EQ(Queue(), "1");
    IdleFrame();
    ReleaseFrame(Centre(main->ButUp));
    EXPECT_EQ(Queue(), "11");
    // Another button in the next releasing frame is taken at once.
    ReleaseFrame(Centre(main->ButDown));
    EXPECT_EQ(Queue(), "114");
    // A release on the border takes nothing.
    IdleFrame();
    const Rect up = main->ButUp;
    // One point lies exactly on the left edge and the other exactly on the bottom edge. Neither is
    // inside, so a release must fall strictly past these edges to count.
    ReleaseFrame(Vector2(up.m_XMin, up.m_YMin + up.m_Height / 2));
    ReleaseFrame(Vector2(up.m_XMin + up.m_Width / 2, up.m_YMin + up.m_Height));
    EXPECT_EQ(Queue(), "114");
    // A finger only held takes no release.
    IdleFrame();
    // The finger is down on the button in all three passes, but the action waits for the release.
    HoldFrame(Centre(main->ButUp));
    EXPECT_EQ(Queue(), "114");
}

TEST_F(RaceControlTest, TheLast400ButtonOfAWatchedRaceRunsFromTheLeadersStartTo400MetresOut)
{
    // Without the riding view the race is only watched, and that is when this button is live.
    RunV::gRacControlView = false;
    const float mark = (*RunV::gRacLastDistance)[4];
    struct Case
    {
        float leader;
        bool taken;
    };
    // The limits are both excluded: the leader must have left 0 and be short of the mark. The
    // taken cases come last, which leaves the leader at mark - 1 for the replay check that
    // follows.
    for (const Case c : {Case{0, false}, Case{mark, false}, Case{mark + 1, false}, Case{1, true}, Case{mark - 1, true}})
    {
        SCOPED_TRACE(c.leader);
        // Both fields are reset for each case, since a flag already set makes the button refuse
        // the touch.
        main->lLast400 = false;
        main->lSHKLast400 = 0;
        Leader(c.leader);
        IdleFrame();
        HoldFrame(Centre(main->ButLast400));
        // Holding starts the 50 ms highlight; setting the flag waits for the release. A refused
        // button does not light up either.
        EXPECT_EQ(main->lSHKLast400, c.taken ? 50 : 0);
        ReleaseFrame(Centre(main->ButLast400));
        EXPECT_EQ(main->lLast400, c.taken);
    }
    // The replay shows the watching view: the button is live there too.
    RunV::gRacMode = 2;
    main->lLast400 = false;
    IdleFrame();
    ReleaseFrame(Centre(main->ButLast400));
    EXPECT_TRUE(main->lLast400);
    // Once set, the highlight is refused.
    main->lSHKLast400 = 0;
    HoldFrame(Centre(main->ButLast400));
    EXPECT_EQ(main->lSHKLast400, 0);
}

// ---- Gate stop and result screen -----------------------------------------------------

TEST_F(RaceControlTest, TheGateStopActsOnTheTouchOnceAndEndsThePass)
{
    RunV::gRacStatus = 6;
    main->lGateDelateOK = false;
    // The position under the touch is copied to lGateHitPosX. An odd value like 580.5 shows that
    // the copy keeps the fraction and is not a default.
    main->lGateMovePosX = 580.5f;
    bool taken = false;
    kit::ScriptedPointer().held = true;
    // A touch away from the control must leave the one try unspent. These events call MouseDown
    // directly, since Input would hide its return value.
    Event(VexelEngine::EventType_MouseDown, Vector2(-100, -100), [&] { taken = main->MouseDown(); });
    EXPECT_FALSE(taken);
    Event(VexelEngine::EventType_MouseDown, Centre(main->ButGateControl), [&] { taken = main->MouseDown(); });
    EXPECT_TRUE(taken);
    EXPECT_TRUE(main->lGateDelateOK);
    EXPECT_EQ(main->lGateHitPosX, 580.5f);
    // No second try.
    main->lGateMovePosX = 594;
    Event(VexelEngine::EventType_MouseDown, Centre(main->ButGateControl), [&] { taken = main->MouseDown(); });
    EXPECT_FALSE(taken);
    EXPECT_EQ(main->lGateHitPosX, 580.5f);
}

TEST_F(RaceControlTest, TheGateStopIsTakenInAWatchedRaceButNotInTheReplay)
{
    RunV::gRacStatus = 6;
    RunV::gRacControlView = false;
    main->lGateDelateOK = false;
    HoldFrame(Centre(main->ButGateControl));
    EXPECT_TRUE(main->lGateDelateOK);
    // The first stop set the flag, so it is cleared again; otherwise the replay's touch would be
    // refused for having been used already.
    main->lGateDelateOK = false;
    RunV::gRacMode = 2;
    HoldFrame(Centre(main->ButGateControl));
    EXPECT_FALSE(main->lGateDelateOK);
}

TEST_F(RaceControlTest, TheResultScreensCloseAndChangeButtons)
{
    main->lResultScreen = true;
    // Jockey mode 1 is the one the test expects the change button to work in; mode 2 is refused
    // further down.
    RunV::gRaceListSelectJockeyAI = 1;
    // The horse is placed where a live up button would queue 1, so the empty queue below shows
    // that the result screen blocks it.
    Run(50000);
    HoldFrame(Centre(main->ButChange));
    EXPECT_EQ(main->lSHKChange, 100);
    // Only close and change are live: the riding buttons take nothing.
    ReleaseFrame(Centre(main->ButUp));
    EXPECT_EQ(Queue(), "");
    IdleFrame();
    ReleaseFrame(Centre(main->ButChange));
    EXPECT_TRUE(main->lDisplayJockey);
    IdleFrame();
    ReleaseFrame(Centre(main->ButChange));
    EXPECT_FALSE(main->lDisplayJockey);
    // Refused in a tournament race and in another jockey mode.
    for (const auto& [tournament, mode] : {std::pair{true, 1}, std::pair{false, 2}})
    {
        WinHorseF::gWinHorseRun = tournament;
        RunV::gRaceListSelectJockeyAI = mode;
        main->lSHKChange = 0;
        IdleFrame();
        HoldFrame(Centre(main->ButChange));
        ReleaseFrame(Centre(main->ButChange));
        EXPECT_EQ(main->lSHKChange, 0);
        EXPECT_FALSE(main->lDisplayJockey);
    }
    // Closing after a tournament race goes back to the tournament.
    IdleFrame();
    HoldFrame(Centre(main->ButCloseResult));
    EXPECT_EQ(main->lSHKCloseResult, 100);
    WinHorseF::gWinHorseRun = true;
    // The release clears the tournament flag, shows the loading bar with the next scene's name and
    // sets lPressHold to 500. Because the flag is now clear, the next close takes the path for any
    // other race.
    ReleaseFrame(Centre(main->ButCloseResult));
    EXPECT_FALSE(WinHorseF::gWinHorseRun);
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "WinHorse");
    EXPECT_EQ(main->lPressHold, 500);
    // Any other race goes back to the stable.
    MsgBoxF::gShowLoadingBar = false;
    IdleFrame();
    ReleaseFrame(Centre(main->ButCloseResult));
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "HorseInfo");
}

// ---- Gate start control ------------------------------------------------------------

class GateControlTest : public RaceControlTest
{
protected:
    // Runs the base set-up first, then returns to the countdown with the start not yet taken. The
    // pictures are given sizes of their own so that a draw can be told by its size alone.
    void SetUp() override
    {
        RaceControlTest::SetUp();
        RunV::gRacStatus = 6;
        main->lGateDelateOK = false;
        main->lGateControlTop = 200;
        // The ratings are all 30 high and differ in width, 101 for perfect to 104 for bad. The
        // width found in a draw tells which zone was chosen.
        main->TexGO_TragetHit_Perfect = kit::Picture(101, 30);
        main->TexGO_TragetHit_Great = kit::Picture(102, 30);
        main->TexGO_TragetHit_Good = kit::Picture(103, 30);
        main->TexGO_TragetHit_Bad = kit::Picture(104, 30);
        // The marker's light pictures are 16 wide and 41 to 44 high, so the height minus 40 gives
        // the level back.
        for (int32_t k = 1; k <= 4; ++k)
            main->TexGO_TragetLine_Light[size_t(k)] = kit::Picture(16, 40 + k);
        main->TexGO_LogoBar_Light = kit::Picture(60, 11);
        (*RunV::gRacRunGateDelate)[3] = 300;
    }
    // Puts the marker at an exact position as if it had been stopped there, without going through
    // a touch.
    void Stop(float x)
    {
        main->lGateHitPosX = x;
        main->lGateDelateOK = true;
    }
    void Draw(float ms)
    {
        RunV::gTimeElapsed = ms;
        // Clears the earlier draws, so the counts after each call belong to that one pass.
        guitest::GUIState().draws.clear();
        Repaint([&] { main->Draw_GateControl(); });
    }
    // The marker line's light level drawn (1 to 4; 0 for none).
    int LightDrawn() const
    {
        for (const guitest::FakeDraw& draw : Draws("texture"))
            if (draw.position.m_Width == 16)
                return int(draw.position.m_Height) - 40;
        return 0;
    }
};

TEST_F(GateControlTest, ZonesQualityAndStartDelay)
{
    struct Case
    {
        float x;
        int ratingWidth, ratingLeft;
        float quality;
        int32_t delay;
    };
    // The delay is 3 * (100 - quality) with the fraction dropped: 87.5 gives 37.5 and so 37. In
    // the good and great zones quality falls by 2.5 per unit outside 592 to 596, so 587 gives
    // 87.5. The bad rows fit (x - 312) / 518 on the left and (876 - x) / 518 on the right, in
    // percent.
    const Case cases[] = {
        {593, 101, 557, 100, 0},       {595, 101, 557, 100, 0},       {594, 101, 557, 100, 0},
        {592.5f, 102, 458, 100, 0},    {595.5f, 102, 458, 100, 0},    {596, 102, 458, 100, 0},
        {587, 102, 458, 87.5f, 37},    {601, 102, 458, 87.5f, 37},    {572, 103, 370, 50, 150},
        {616, 103, 370, 50, 150},      {571.9f, 104, 294, 50.17375f, 149}, {616.5f, 104, 294, 50.0965f, 149},
        {312, 104, 294, 0, 300},       {653, 104, 294, 43.05019f, 170},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        // Reset so that a quality left by the previous case cannot pass for this one.
        main->lGateResultPer = 0;
        Stop(c.x);
        Draw(20);
        EXPECT_NEAR(main->lGateResultPer, c.quality, 1e-3f);
        // The delay is not put back to 300 between cases. It is worked out from the stop position,
        // so what the entry held before does not matter.
        EXPECT_EQ((*RunV::gRacRunGateDelate)[3], c.delay);
        EXPECT_EQ((*RunV::gRacRunStoreGateDelate)[3], c.delay);
        EXPECT_EQ(DrawsAt(c.ratingLeft, 151, c.ratingWidth, 30), 1);
        EXPECT_EQ(Draws("texture").size(), 2u);  // the marker line and the rating
        // Every later pass of the countdown gives the same result.
        Draw(0);
        EXPECT_EQ((*RunV::gRacRunGateDelate)[3], c.delay);
    }
}

TEST_F(GateControlTest, WithoutAStopTheSetUpsDelayStandsAndNoRatingShows)
{
    // Ten passes of 45 ms at 0.3 units per ms move the marker 135 units, from 312 to 447, so it is
    // still in its first sweep.
    for (int i = 0; i < 10; ++i)
        Draw(45);
    EXPECT_EQ((*RunV::gRacRunGateDelate)[3], 300);
    for (const guitest::FakeDraw& draw : Draws("texture"))
        EXPECT_NE(draw.position.m_Height, 30) << "a rating picture while sweeping";
    // Nor outside the countdown of a ridden race.
    for (const auto& [status, riding] : {std::pair{7, true}, std::pair{6, false}})
    {
        RunV::gRacStatus = status;
        RunV::gRacControlView = riding;
        Stop(594);
        Draw(20);
        EXPECT_TRUE(guitest::GUIState().draws.empty());
        EXPECT_EQ((*RunV::gRacRunGateDelate)[3], 300);
    }
}

TEST_F(GateControlTest, MarkerSpeedByFirstPlacesAndAbilities)
{
    struct Case
    {
        int64_t firsts;
        int32_t control, starting;
        float speed;
    };
    // The faster 0.4 needs at least 10 first places and low abilities: 60 and 60 still give it, 61
    // and 60 bring back 0.3. With 9 first places the speed stays at 0.3 even for weak abilities.
    const Case cases[] = {{9, 10, 10, 0.3f},  {10, 60, 60, 0.4f}, {10, 61, 60, 0.3f},
                          {10, 80, 80, 0.3f}, {10, 0, 0, 0.4f},   {0, 0, 0, 0.3f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.firsts) + " " + std::to_string(c.control + c.starting));
        HorseInfoF::gUserFirst = c.firsts;
        (*RunV::gRacHORControl)[3] = c.control;
        (*RunV::gRacHORStarting)[3] = c.starting;
        // Starting at 400 leaves room for the step: 100 ms moves the marker to 430 or 440, far
        // from the end of the sweep.
        main->lGateMovePosX = 400;
        Draw(100);
        EXPECT_FLOAT_EQ(main->lGateMoveInterval, c.speed);
        EXPECT_FLOAT_EQ(main->lGateMovePosX, 400 + 100 * c.speed);
    }
}

TEST_F(GateControlTest, TheMarkerSweepsAndStartsAgainAtTheLeftInTheSamePass)
{
    Draw(100);  // 312 + 30
    EXPECT_FLOAT_EQ(main->lGateMovePosX, 342);
    // After 30 units the start light's value has reached 1 and its bar is no longer drawn. At 29.7
    // units it is just below 1 and the bar still shows.
    EXPECT_EQ(main->lGateStartLeftLight, 1);
    EXPECT_EQ(DrawsAt(264, 200, 60, 11), 0);
    // The marker picture is centred on its position: 342 - 8 = 334. Its height of 44 means a
    // sweeping marker uses light level 4.
    EXPECT_EQ(DrawsAt(334, 175, 16, 44), 1);
    main->lGateMovePosX = 312;
    Draw(99);  // 341.7: the start light is still on
    EXPECT_LT(main->lGateStartLeftLight, 1);
    EXPECT_EQ(DrawsAt(264, 200, 60, 11), 1);
    // The step is 20 * 0.3 = 6, which gives 656. The marker is put back to 312 before drawing, so
    // the picture appears at 304 in this very pass and not past the end.
    main->lGateMovePosX = 650;
    Draw(20);  // 656 is past the end
    EXPECT_EQ(main->lGateMovePosX, 312);
    EXPECT_EQ(DrawsAt(304, 175, 16, 44), 1);
    // Later passes of the frame do not move it.
    Draw(0);
    EXPECT_EQ(main->lGateMovePosX, 312);
}

TEST_F(GateControlTest, TheStoppedMarkersLightCycleAndTheRatingsBlink)
{
    Stop(594);
    struct Step
    {
        float ms;
        int light;
        float blink;
    };
    // The light level by the 600 ms cycle; the rating's blink timer.
    const Step steps[] = {{100, 1, 300}, {100, 2, 200}, {100, 3, 100}, {100, 4, 0},
                          {100, 3, 300}, {50, 2, 250},  {50, 1, 200},  {50, 1, 150}};
    // The elapsed time runs 100, 200, 300, 400, 500, 550, 600, 650, and the light climbs to 4 at
    // 400 ms and falls again. The blink timer loses the frame time on each pass; a pass that finds
    // it at 0 loads 300 and takes nothing off, as in the first and fifth steps.
    for (const Step& s : steps)
    {
        Draw(s.ms);
        SCOPED_TRACE(main->lGateResultInterval);
        EXPECT_EQ(LightDrawn(), s.light);
        EXPECT_EQ(main->lHitTragetInterval, s.blink);
    }
    // The rating fades with the blink timer: alpha = timer / 100.
    const auto rating = Draws("texture");
    // The index below needs both draws, the marker line first and the rating second, so a wrong
    // count ends the test here.
    ASSERT_EQ(rating.size(), 2u);
    // The timer stands at 150, which would be an alpha of 1.5 and is drawn as fully opaque.
    EXPECT_EQ(rating[1].color.a, 255);
    main->lHitTragetInterval = 100;
    // The timer falls from 100 to 50 before the rating is drawn, so the alpha is 0.5, about 128 of
    // 255.
    Draw(50);
    EXPECT_NEAR(Draws("texture")[1].color.a, 128, 1);
}

TEST_F(GateControlTest, CountdownPicturesAreCentredAndAMissingOneIsLeftOut)
{
    main->TexCD_5 = kit::Picture(205, 120);
    main->TexCD_4 = kit::Picture(204, 120);
    main->TexCD_3 = kit::Picture(203, 120);
    main->TexCD_2 = kit::Picture(202, 120);
    main->TexCD_go = kit::Picture(301, 120);
    struct Case
    {
        int32_t count, width;
    };
    for (const Case c : {Case{5, 205}, Case{4, 204}, Case{3, 203}, Case{2, 202}, Case{1, 301}})
    {
        RunV::gRacCountDown = c.count;
        Draw(20);
        // The halving is done in whole numbers: (960 - 205) / 2 is 377, not 377.5. The game has to
        // drop the half as well, because the comparison allows just a thousandth of a unit.
        EXPECT_EQ(DrawsAt((960 - c.width) / 2, 450, c.width, 120), 1) << c.count;
    }
    for (const int32_t none : {0, 6, -1})
    {
        RunV::gRacCountDown = none;
        Draw(20);
        // The countdown pictures are told apart from the marker by their top edge at 450.
        for (const guitest::FakeDraw& draw : Draws("texture"))
            EXPECT_NE(draw.position.m_YMin, 450) << none;
    }
    RunV::gRacCountDown = 3;
    // The count of 3 is valid but its picture is gone, so the draw has to be skipped rather than
    // another picture used in its place.
    main->TexCD_3 = nullptr;
    Draw(20);
    for (const guitest::FakeDraw& draw : Draws("texture"))
        EXPECT_NE(draw.position.m_YMin, 450);
}

TEST_F(GateControlTest, TheTargetPicturesBobTwiceAsFastAndTwiceAsFarAsThePointers)
{
    main->TexGO_ReadyStart_down = kit::Picture(40, 41);
    std::vector<float> tops;
    for (int i = 0; i < 6; ++i)
    {
        Draw(100);
        tops.push_back(main->lGatePerfectMoveTop);
    }
    // The offset moves 5 units per 100 ms and turns round at 20. The pointers in the riding view
    // move 2.5 in the same time and turn at 10.
    EXPECT_EQ(tops, (std::vector<float>{5, 10, 15, 20, 15, 10}));
    EXPECT_EQ(DrawsAt(577, 290, 40, 41), 1);
}

// ---- What the riding view shows ----------------------------------------------------

class ShownTest : public RaceControlTest
{
protected:
    // The groups of controls found in one pass, so a test can compare a whole view at once.
    // Everything starts as not shown.
    struct Shown
    {
        bool stop = false, speed = false, whip = false, lanes = false, phone = false;
        std::vector<std::string> captions;
    };
    // What one Draw_Button pass shows for a fresh screen at distance d:
    // each group of pictures is drawn by a screen that has only that
    // group loaded, since stretched pictures look alike to the recorder.
    Shown ShowAt(float d, float ms = 20)
    {
        Shown shown;
        for (int group = 0; group < 4; ++group)
        {
            main = std::make_unique<MainF>();
            main->scene = recorder;
            main->Init_Button();
            // Each group gets a new screen, so a test sets the fixture's started field; setting
            // the flag on main would be lost at the next ShowAt.
            main->lGateDelateOK = started;
            // Both blinks as a screen arriving from before their bands.
            main->lLeftRightButtonShow = 1;
            main->lLRClickButtonChange = 1;
            // The stop and phone pictures have sizes of their own and can be recognised in any
            // pass, so they are loaded for each group and read in the first.
            main->TexGO_btn_stop = kit::Picture(195, 196);
            main->TexRA_iphone_icon = kit::Picture(90, 90);
            if (group == 0)
                main->TexRA_btn_fast = kit::Picture(1, 1);
            if (group == 1)
                main->TexRA_btn_whip_R = kit::Picture(1, 1);
            if (group == 2)
                main->TexRA_btn_left = kit::Picture(1, 1);
            Run(d);
            guitest::GUIState().draws.clear();
            RepaintButtons(ms);
            if (group == 0)
            {
                shown.speed = DrawsInto(main->lButtonUpRect) > 0;
                shown.captions = Labels();
                shown.stop = DrawsAt(700, 350, 195, 196) == 1;
                shown.phone = DrawsAt(435, 197, 90, 90) == 1;
            }
            // Speed and whip buttons fill the same rectangle. What tells them apart is which
            // picture was loaded, so each result counts only in its own group.
            shown.whip = shown.whip || (group == 1 && DrawsInto(main->lButtonUpRect) > 0);
            shown.lanes = shown.lanes || (group == 2 && DrawsInto(main->lButtonLeftRect) > 0);
        }
        return shown;
    }
    bool started = true;
};

TEST_F(ShownTest, ButtonsByPhaseAndDistance)
{
    recorder->gyroscope = true;
    const std::vector<std::string> speedCaptions = {"Speed Up", "Speed Up", "Slow Down", "Slow Down"};
    const std::vector<std::string> whipCaptions = {"Whip", "Whip", "Whip", "Whip"};
    const std::vector<std::string> none;
    struct Case
    {
        const char* what;
        int32_t status;
        float d;
        bool speed, whip, lanes, phone;
        std::vector<std::string> captions;
    };
    // Distances are 100 units to the metre. The lane buttons show from S() - 3000 to E(), both
    // included, and the whip buttons replace the speed buttons from E() + 1. The speed captions
    // belong to the gates opening, the whip captions to the first 8000 units of the straight.
    const Case cases[] = {
        {"gates opening, early", 7, 1000, true, false, false, false, speedCaptions},
        {"running, early", 8, 1000, true, false, false, false, none},
        {"30 metres before the straight", 8, E() - 3000, true, false, true, false, none},
        {"window's start", 8, S(), true, false, true, false, none},
        {"30 metres before the window", 8, S() - 3000, true, false, true, true, none},
        {"just before that", 8, S() - 3001, true, false, false, false, none},
        {"last bend's end", 8, E(), true, false, true, false, none},
        {"first unit of the straight", 8, E() + 1, false, true, false, false, whipCaptions},
        {"80 metres into the straight", 8, E() + 8000, false, true, false, false, whipCaptions},
        {"beyond", 8, E() + 8001, false, true, false, false, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunV::gRacStatus = c.status;
        const Shown shown = ShowAt(c.d);
        EXPECT_FALSE(shown.stop);
        EXPECT_EQ(shown.speed, c.speed);
        EXPECT_EQ(shown.whip, c.whip);
        EXPECT_EQ(shown.lanes, c.lanes);
        EXPECT_EQ(shown.phone, c.phone);
        EXPECT_EQ(shown.captions, c.captions);
    }
}

TEST_F(ShownTest, StopButtonBeforeTheStartAndNothingInTheReplayOrA1000MetreRacesBend)
{
    RunV::gRacStatus = 6;
    started = false;
    Shown shown = ShowAt(0);
    EXPECT_TRUE(shown.stop);
    EXPECT_FALSE(shown.speed);
    EXPECT_TRUE(shown.captions.empty());
    // The gates opened without a stop: the stop button goes, the speed
    // buttons come once the start counts as taken.
    RunV::gRacStatus = 7;
    shown = ShowAt(0);
    EXPECT_FALSE(shown.stop);
    EXPECT_FALSE(shown.speed);
    started = true;
    EXPECT_TRUE(ShowAt(0).speed);
    // The replay rides nothing.
    RunV::gRacMode = 2;
    RunV::gRacStatus = 8;
    // In a live race this position shows the speed and lane buttons, so their absence comes from
    // the replay alone.
    shown = ShowAt(S());
    EXPECT_FALSE(shown.speed || shown.lanes || shown.whip);
    // No lane buttons in a 1000-metre race.
    RunV::gRacMode = 1;
    recorder->gyroscope = true;
    Course(1000, 1);
    // 1000 units before the window is inside the band where a 1200-metre race shows lane buttons
    // and phone. The speed buttons still appear, so the view itself is live.
    shown = ShowAt(S() - 1000);
    EXPECT_TRUE(shown.speed);
    EXPECT_FALSE(shown.lanes || shown.phone);
    // Without a gyroscope the lane buttons blink but no phone swings.
    Course(1200, 1);
    recorder->gyroscope = false;
    shown = ShowAt(S() - 1000);
    EXPECT_TRUE(shown.lanes);
    EXPECT_FALSE(shown.phone);
}

TEST_F(RaceControlTest, TheWatchingViewShowsOnlyTheLast400Button)
{
    RunV::gRacControlView = false;
    main->TexGO_last_m_box = kit::Picture(150, 52);
    // Loaded so that a riding button drawn by mistake would be recorded and break the count of one
    // texture.
    main->TexRA_btn_fast = kit::Picture(1, 1);
    Run(1000);
    // The leader has to be between its start and the 400-metre mark, or the button would not be
    // shown.
    Leader(1000);
    RepaintButtons(20);
    EXPECT_EQ(DrawsAt(800, 16, 150, 52), 1);
    EXPECT_EQ(Labels(), std::vector<std::string>{"Last 400M"});
    EXPECT_EQ(Draws("texture").size(), 1u);
    guitest::GUIState().draws.clear();
    main->lLast400 = true;
    RepaintButtons(20);
    EXPECT_TRUE(guitest::GUIState().draws.empty());
}

TEST_F(RaceControlTest, ARidingPictureNotLoadedLeavesAGapAndTheGUIsWarning)
{
    Run(1000);
    // Just the down button's picture is loaded. The up button's missing one is still passed to the
    // GUI, which logs one warning and records no draw, and the down button is drawn all the same.
    main->TexRA_btn_slow = kit::Picture(1, 1);
    RepaintButtons(20);
    EXPECT_EQ(log->Count("null texture passed to GUI.DrawTexture"), 1);
    EXPECT_EQ(DrawsInto(main->lButtonUpRect), 0);
    EXPECT_EQ(DrawsInto(main->lButtonDownRect), 1);
}

// ---- Timers ------------------------------------------------------------------------

// Blinking, the buttons go dim in the dark phase rather than away (a pace
// hint may be asking for one of them).
TEST_F(RaceControlTest, TheSpeedButtonsBlinkIn150MillisecondStepsBeforeTheStraight)
{
    main->TexRA_btn_fast = kit::Picture(1, 1);
    main->TexRA_btn_slow = kit::Picture(1, 1);
    struct Step
    {
        float d, ms;
        bool shown;
    };
    // The timer toggles on reaching 150, not on passing it, and each toggle takes 150 off. With
    // 400 ms added the first toggle leaves 250, and the next pass toggles again although no time
    // has gone by.
    const Step steps[] = {
        {E() - 3000, 100, true},  // outside the band: forced visible
        {E() - 2999, 100, true},  // 100
        {E() - 2000, 100, false}, // 200: dark, 50 left
        {E() - 1000, 100, true},  // 150: visible, 0 left
        {E() - 1000, 400, false}, // one toggle a pass, 250 carried
        {E() - 1000, 0, true},    // 250: toggles again, 100 left
        {E() - 1000, 0, true},
        {E(), 50, false},         // 150
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(std::to_string(s.d) + " +" + std::to_string(s.ms));
        Run(s.d);
        guitest::GUIState().draws.clear();
        RepaintButtons(s.ms);
        for (const Rect& button : {main->lButtonUpRect, main->lButtonDownRect})
        {
            // Exactly one draw is expected in the dark phase too: the button is there at an alpha
            // of 0.4 instead of 1.
            int drawn = 0;
            for (const guitest::FakeDraw& draw : Draws("texture"))
                if (SameRect(draw.position, button))
                {
                    ++drawn;
                    EXPECT_NEAR(float(draw.color.a) / 255.0f, s.shown ? 1.0f : 0.4f, 0.01f);
                }
            EXPECT_EQ(drawn, 1);
        }
        // What the buttons leave the GUI's colour at.
        EXPECT_EQ(VexelEngine::GUI::color().a, 1.0f);
    }
    EXPECT_EQ(main->lLRClickButtonChangeInterval, 0);
}

TEST_F(RaceControlTest, TheLaneButtonsStartDarkOnEnteringTheirBand)
{
    main->TexRA_btn_left = kit::Picture(1, 1);
    std::vector<bool> shown;
    // The running time is 20, 120 and then 170, where the first toggle turns the buttons on with
    // 20 left over. Then it is 120 and 220, and the second toggle turns them off. Unlike the speed
    // buttons, these are not drawn at all while dark.
    for (const float ms : {20.0f, 100.0f, 50.0f, 100.0f, 100.0f})
    {
        Run(S() - 2000);
        guitest::GUIState().draws.clear();
        RepaintButtons(ms);
        shown.push_back(DrawsInto(main->lButtonLeftRect) > 0);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, false}));
    // Inside the window they stay on.
    Run(S());
    // Five passes of 100 ms would toggle a running blink several times, so buttons seen in each
    // pass mean it does not apply inside the window.
    for (int i = 0; i < 5; ++i)
    {
        guitest::GUIState().draws.clear();
        RepaintButtons(100);
        EXPECT_GT(DrawsInto(main->lButtonLeftRect), 0);
    }
}

TEST_F(RaceControlTest, PressedLooksFadeByTheFrameTimeOfThePassesThatCarryIt)
{
    // Only the ripple pictures are loaded, and a missing button picture records no draw, so
    // whatever fills a button's rectangle here is its pressed look.
    main->TexRA_touch_ripple02 = kit::Picture(1, 1);
    main->TexRA_touch_ripple01_s = kit::Picture(1, 1);
    Run(S());
    main->lButtonUpInterval = 200;
    main->lButtonRightInterval = 200;
    std::vector<int> upAlpha, rightAlpha;
    // Each pass draws with the timer's value and then takes the frame time off. The values drawn
    // are 200, 150, 150, 100 and 50, and the sixth pass finds 0 and draws nothing.
    for (const float ms : {50.0f, 0.0f, 50.0f, 50.0f, 50.0f, 50.0f})
    {
        guitest::GUIState().draws.clear();
        RepaintButtons(ms);
        for (const guitest::FakeDraw& draw : Draws("texture"))
        {
            if (SameRect(draw.position, main->lButtonUpRect))
                upAlpha.push_back(draw.color.a);
            if (SameRect(draw.position, main->lButtonRightRect))
                rightAlpha.push_back(draw.color.a);
        }
    }
    // 200 and 150 draw opaque (an alpha above 1 counts as 1), 100 too,
    // 50 half; at 0 nothing is drawn.
    ASSERT_EQ(upAlpha.size(), 5u);
    EXPECT_EQ(upAlpha[0], 255);
    EXPECT_EQ(upAlpha[1], 255);  // the pass without frame time kept 150
    EXPECT_EQ(upAlpha[2], 255);
    EXPECT_EQ(upAlpha[3], 255);
    EXPECT_NEAR(upAlpha[4], 128, 1);
    EXPECT_EQ(rightAlpha, upAlpha);
    EXPECT_EQ(main->lButtonUpInterval, 0);
    // The colour is white again after every look.
    EXPECT_EQ(VexelEngine::GUI::color().a, 1.0f);
    // Outside the lane band the lane look neither draws nor counts down.
    Run(S() - 3001);
    main->lButtonLeftInterval = 200;
    guitest::GUIState().draws.clear();
    RepaintButtons(50);
    EXPECT_EQ(DrawsInto(main->lButtonLeftRect), 0);
    EXPECT_EQ(main->lButtonLeftInterval, 200);
}

TEST_F(RaceControlTest, HighlightsShowUntilTheirTimeIsSpent)
{
    main->TexGO_last_m_box_light = kit::Picture(150, 54);
    main->TexRS_back_light = kit::Picture(120, 88);
    main->TexRD_change_btn_light = kit::Picture(40, 43);
    main->lSHKLast400 = 50;
    main->lSHKCloseResult = 100;
    std::vector<int> last400, close, change;
    for (int pass = 0; pass < 6; ++pass)
    {
        guitest::GUIState().draws.clear();
        // Every second pass carries no time, like the later passes of a real frame. The highlight
        // must still be drawn in those passes or it would flicker.
        RunV::gTimeElapsed = pass % 2 == 0 ? 20.0f : 0.0f;
        Repaint([&] { main->Draw_ButtonShrink(); });
        last400.push_back(DrawsAt(801, 15, 150, 54));
        close.push_back(DrawsAt(829, 7, 120, 88));
        change.push_back(DrawsAt(421, 103, 40, 43));
    }
    EXPECT_EQ(last400, (std::vector<int>{1, 1, 1, 1, 1, 0}));
    // The last step took 20 from 10. The timer may end below 0, and any value not above 0 counts
    // as spent, as the extra pass below confirms.
    EXPECT_EQ(main->lSHKLast400, -10);
    EXPECT_EQ(close, (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(change, (std::vector<int>{0, 0, 0, 0, 0, 0}));
    guitest::GUIState().draws.clear();
    Repaint([&] { main->Draw_ButtonShrink(); });
    EXPECT_EQ(DrawsAt(801, 15, 150, 54), 0);
}

TEST_F(RaceControlTest, PointersBobBetweenTheirBaseAndTenUnitsBelow)
{
    main->TexGO_ReadyStart_up = kit::Picture(30, 31);
    RunV::gRacStatus = 7;
    Run(1000);
    std::vector<float> tops;
    for (int i = 0; i < 6; ++i)
    {
        guitest::GUIState().draws.clear();
        RepaintButtons(100);
        tops.push_back(main->lGatePerfectMoveTop);
    }
    // The offset moves 0.025 units per ms and turns round at 10, so 100 ms gives 2.5 and the fifth
    // pass is already on its way back.
    EXPECT_EQ(tops, (std::vector<float>{2.5f, 5, 7.5f, 10, 7.5f, 5}));
    // The resting top is 340, and the offset of 5 left by the last pass gives 345.
    EXPECT_EQ(DrawsAt(783, 345, 30, 31), 1);
    EXPECT_EQ(DrawsAt(153, 345, 30, 31), 1);
    // 16 ms frames: 0.4 units a frame.
    main->lGatePerfectMoveTop = 0;
    main->lGatePerfectMoveUpDown = 0;
    RepaintButtons(16);
    EXPECT_FLOAT_EQ(main->lGatePerfectMoveTop, 0.4f);
}

TEST_F(RaceControlTest, InControlMode1TheCaptionsAndPointersKeepTheirPlaces)
{
    PubF::gControlMode = 1;
    // The rectangles were laid out for mode 0 in SetUp, so the screen is rebuilt after the mode
    // has changed.
    main = std::make_unique<MainF>();
    main->scene = recorder;
    main->Init_Button();
    main->lGateDelateOK = true;
    main->TexGO_ReadyStart_up = kit::Picture(30, 31);
    main->TexRA_btn_fast = kit::Picture(1, 1);
    main->TexRA_btn_slow = kit::Picture(1, 1);
    RunV::gRacStatus = 7;
    Run(1000);
    // A pass without time leaves the bobbing offset at 0, so the pointers are seen at their
    // resting height.
    RepaintButtons(0);
    EXPECT_EQ(DrawsAt(783, 340, 30, 31), 1);
    EXPECT_EQ(DrawsAt(153, 340, 30, 31), 1);
    EXPECT_EQ(DrawsAt(700, 200, 195, 195), 1);
    EXPECT_EQ(DrawsAt(700, 400, 195, 195), 1);
    std::vector<float> captionLefts;
    // Label positions are recorded in the font's own scaled units. Multiplying by the font scale
    // brings them back to layout units, and rounding removes the float error.
    for (const guitest::FakeDraw& label : Draws("label"))
        captionLefts.push_back(std::round(label.position.m_XMin * TxtF::gFont_14_14.x));
    // The slow button now stands at 700, but its captions stay at 70, where mode 0 has that
    // button.
    EXPECT_EQ(captionLefts, (std::vector<float>{700, 700, 70, 70}));
}

TEST_F(RaceControlTest, ThePhoneSwingsByTheEnginesFrameTimeOnEveryPass)
{
    recorder->gyroscope = true;
    recorder->deltaTime = 0.1f;
    main->TexRA_iphone_icon = kit::Picture(90, 90);
    main->lLeftRightButtonShow = 1;
    Run(S() - 1000);
    std::vector<int> angles;
    for (int i = 0; i < 8; ++i)
    {
        // The swing takes its time from the recorder's deltaTime and not from the frame time
        // passed here: passes of 1 ms and 0 ms both turn the phone by 12 degrees, 0.1 s at 120
        // degrees a second.
        RepaintButtons(i % 2 == 0 ? 1.0f : 0.0f);  // never a blink toggle
        main->lLeftRightButtonShow = 1;
        angles.push_back(int(std::lround(main->liphone_iconAngle)));
    }
    // The angle turns round at 36 degrees and runs on through 0 to the negative side.
    EXPECT_EQ(angles, (std::vector<int>{12, 24, 36, 24, 12, 0, -12, -24}));
}

// ---- Tilt --------------------------------------------------------------------------

TEST_F(RaceControlTest, TiltSteersOutsideTheDeadZoneAroundTheGatesOpeningValue)
{
    recorder->gyroscope = true;
    // Tilt is measured from this centre, so a reading of 0.2 or 0.0 is only 0.1 away and does not
    // steer, while 0.15 to either side does.
    main->lGryoCenter = 0.1f;
    main->TexRA_iphone_icon = kit::Picture(90, 90);
    Run(S() + 100);
    struct Case
    {
        float gx;
        const char* code;
        float right, left;
    };
    const Case cases[] = {
        {0.1f + 0.15f, "3", 200, 0}, {0.1f - 0.15f, "2", 0, 200}, {0.5f, "3", 200, 0},
        {-0.5f, "2", 0, 200},        {0.2f, "", 0, 0},            {0.0f, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gx);
        (*RunV::gRacUserAction)[3] = "";
        main->lButtonRightInterval = main->lButtonLeftInterval = 0;
        recorder->gravityX = c.gx;
        Event(VexelEngine::EventType_Repaint, Vector2(), [&] { main->DeviceGryo(); });
        EXPECT_EQ(Queue(), c.code);
        EXPECT_EQ(main->lButtonRightInterval, c.right);
        EXPECT_EQ(main->lButtonLeftInterval, c.left);
        // The phone picture follows the raw reading, not the distance from the centre, and it
        // turns inside the dead zone too: 0.2 gives 9 degrees and no action.
        EXPECT_FLOAT_EQ(main->liphone_iconAngle, c.gx * 45);
    }
    // A held tilt appends on every pass.
    (*RunV::gRacUserAction)[3] = "";
    recorder->gravityX = 0.6f;
    for (int i = 0; i < 3; ++i)
        Event(VexelEngine::EventType_Layout, Vector2(), [&] { main->DeviceGryo(); });
    // There is no once-per-frame rule for tilt as there is for a button release: three passes
    // queue three codes.
    EXPECT_EQ(Queue(), "333");
}

TEST_F(RaceControlTest, TiltDoesNothingOutsideTheLiveRidingWindowOrTheLandscapeHold)
{
    recorder->gyroscope = true;
    recorder->gravityX = 0.8f;
    struct Case
    {
        const char* what;
        void (*set)(RecordingRaceScene&);
    };
    // Each case breaks a single condition of an otherwise live tilt. The last one needs no special
    // state: a NaN fails every ordered comparison, so code that tests a reading must not treat a
    // failed test as a tilt.
    const Case cases[] = {
        {"no gyroscope", [](RecordingRaceScene& s) { s.gyroscope = false; }},
        {"portrait", [](RecordingRaceScene& s) { s.orientation = 1; }},
        {"landscape right", [](RecordingRaceScene& s) { s.orientation = 4; }},
        {"gates opening", [](RecordingRaceScene&) { RunV::gRacStatus = 7; }},
        {"replay", [](RecordingRaceScene&) { RunV::gRacMode = 2; }},
        {"watched", [](RecordingRaceScene&) { RunV::gRacControlView = false; }},
        {"before the window", [](RecordingRaceScene&) { Run(S() - 1); }},
        {"after the window", [](RecordingRaceScene&) { Run(E() + 1); }},
        {"1000-metre race", [](RecordingRaceScene&) { Course(1000, 1); Run(S()); }},
        {"a reading that is no number", [](RecordingRaceScene& s) { s.gravityX = std::nanf(""); }},
    };
    main->TexRA_iphone_icon = kit::Picture(90, 90);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Restores every condition, since the case before has changed one of them. Run(S()) comes
        // after Course so that it uses the new marks.
        Course(1200, 1);
        RunV::gRacStatus = 8;
        RunV::gRacMode = 1;
        RunV::gRacControlView = true;
        recorder->orientation = 3;
        recorder->gyroscope = true;
        recorder->gravityX = 0.8f;
        Run(S());
        c.set(*recorder);
        // A marker value. A live tilt of 0.8 would replace it with 36 degrees, so finding 7
        // afterwards shows that the whole step was skipped.
        main->liphone_iconAngle = 7;
        // Starts from the identity, so a rotation for the phone left behind in the GUI would show
        // in m00 and m11.
        VexelEngine::GUI::set_matrix(VexelEngine::Matrix4x4::identity());
        guitest::GUIState().draws.clear();
        Event(VexelEngine::EventType_Repaint, Vector2(), [&] { main->DeviceGryo(); });
        // The queue is not cleared between cases, so one wrong action would also show in all the
        // cases after it.
        EXPECT_EQ(Queue(), "");
        EXPECT_EQ(main->liphone_iconAngle, 7);
        EXPECT_TRUE(Draws("texture").empty());
        const VexelEngine::Matrix4x4 m = VexelEngine::GUI::matrix();
        EXPECT_EQ(m.m00, 1.0f);
        EXPECT_EQ(m.m11, 1.0f);
    }
}
TEST_F(RaceControlTest, OverTheEngineTheRaceReadsTheDevicesGyroscopeAndGravity)
{
    // The sensor state lives outside the fixture and outlasts a test. It is cleared here for a
    // known start, and again at the end so that later tests do not find a gyroscope.
    ResetMotionSensors();
    EngineRaceScene device(*main);
    EXPECT_FALSE(device.SupportsGyroscope());
    // The gyroscope is reported once it has been allowed and the motion updates have been started;
    // the check before these two calls shows that it is not there by default.
    SetGyroscopeAllowed(true);
    VexelCoreMotionStart();
    EXPECT_TRUE(device.SupportsGyroscope());
    // The gravity as the sensors left it after the host's tilt.
    SetGravity(0, 0.4f, 0.1f, -0.9f);
    // Each axis gets a different value, so reading the wrong one would fail.
    EXPECT_FLOAT_EQ(device.GravityX(), 0.4f);
    ResetMotionSensors();
}
}  // namespace
