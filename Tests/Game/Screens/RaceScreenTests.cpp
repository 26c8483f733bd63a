// The race screen's frame and GUI pass on the GUI stand-ins: the frame time
// assigned by Update (and what a frame time that is no time becomes), the
// scene update only past status 0, the screen tint while a bar shows, the
// result request armed once per attempt ("D02", or "W04" after a
// tournament race) and re-armed by a Yes only in the pass its box closes,
// the input skipped while an overlay shows or the press hold runs, and the
// frame time consumed by the first pass that reaches the end.
#include "ScreenKitTestSupport.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "Tests/Support/LogCapture.h"

namespace racescreentests
{
using VexelEngine::EventType;
using VexelEngine::Vector2;

const Vector2 kNowhere(-100, -100);
// The Yes button of the message box at the race screen's resting place.
const Vector2 kRaceYes(600, 594), kRaceNo(744, 594);

// Each picture has a height of its own, so a draw tells which it was.
constexpr int32_t kMiniMapHeight = 1301, kBoardHeight = 1302, kTransferHeight = 1303, kLoadingHeight = 1304;

class RaceScreenTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        log = std::make_unique<ScopedLogCapture>();
        RunV::ClassInit();
        DataProcF::ClassInit();
        WinHorseF::gWinHorseRun = false;
        HorseInfoF::gUserFirst = 0;
        MainF::gSendTry5Time = 0;
        PubF::gControlMode = 0;
        TxtF::Init_Font(1);
        // The connect bar draws through the GUI, as every screen's start
        // sets it up.
        ScreenKit::DrawConnectBarWithGUI();
        DataProcF::TexTB_transfer = kit::Picture(300, kTransferHeight);
        MsgBoxF::TexLB_loading = kit::Picture(300, kLoadingHeight);
        MsgBoxF::TexMB_YesNo_box = kit::Picture(287, 53);
        recorder = std::make_shared<RecordingRaceScene>();
        main = std::make_unique<MainF>();
        main->scene = recorder;
        main->Init_Button();
        main->TexMM_BG = kit::Picture(960, kMiniMapHeight);
        main->TexRS_result_bg1 = kit::Picture(960, kBoardHeight);
        // A 1200-metre turf race ridden from gate 3, in its countdown with
        // the gate stop not yet taken.
        RunV::gRacDistance = 1200;
        RunV::gRacLand = 1;
        RunF::PrepareDistance();
        RunV::gRacUserControlHorse = 3;
        RunV::gRacControlView = true;
        RunV::gRacMode = 1;
        RunV::gRacStatus = 6;
    }
    void TearDown() override
    {
        main.reset();
        log.reset();
        DataProcF::ClassInit();
        WinHorseF::gWinHorseRun = false;
        MainF::gSendTry5Time = 0;
        RunV::ClassInit();
        ScreenKitTest::TearDown();
    }

    // One GUI pass of the race screen: an event of the type at a point.
    void Pass(EventType type = VexelEngine::EventType_Repaint, Vector2 at = kNowhere)
    {
        Event(type, at, [&] { main->OnGUI(); });
    }
    // One frame: the engine's Update at the seam's frame time, then the
    // layout, repaint and pointer passes.
    void Frame(float seconds, bool held = false, bool released = false, Vector2 at = kNowhere)
    {
        kit::ScriptedPointer().held = held;
        kit::ScriptedPointer().releasedThisFrame = released;
        guitest::GUIState().draws.clear();
        recorder->deltaTime = seconds;
        main->Update();
        for (EventType type : {VexelEngine::EventType_Layout, VexelEngine::EventType_Repaint,
                               released ? VexelEngine::EventType_MouseUp : VexelEngine::EventType_MouseDown})
            Pass(type, at);
    }
    Vector2 GateButton() const
    {
        const VexelEngine::Rect& r = main->ButGateControl;
        return Vector2(r.m_XMin + r.m_Width / 2, r.m_YMin + r.m_Height / 2);
    }
    // The colours the pictures of a height were drawn in, in order.
    std::vector<VexelEngine::Color32> DrawnIn(int32_t height) const
    {
        std::vector<VexelEngine::Color32> colours;
        for (const guitest::FakeDraw& draw : Draws("texture"))
            if (std::lround(draw.position.m_Height) == height)
                colours.push_back(draw.color);
        return colours;
    }
    // A Yes/No box of the result reply, as the reply's handling opens it.
    static void OpenRetryBox()
    {
        (*MsgBoxF::gMessage)[1] = "Connection failed, result cannot update. Please check network status. Retry?";
        MsgBoxF::gMessagePeople = 1;
        MsgBoxF::gMessageMode = 2;
    }
    // The result screen after its request went out and failed: the bar is
    // down and the box asks whether to send again.
    void FailedRequest()
    {
        main->lResultScreen = true;
        Pass();
        ASSERT_TRUE(main->lSendResultToServer);
        DataProcF::gShowConnectBar = false;
        OpenRetryBox();
    }
    // Frames of 50 ms with no touch until the box has risen and its
    // buttons take presses.
    void LetTheBoxRise()
    {
        for (int i = 0; i < 12; ++i)
            Frame(0.05f);
    }
    void Tap(Vector2 at)
    {
        Frame(0.05f, true, false, at);
        Frame(0.05f, false, true, at);
    }

    std::unique_ptr<ScopedLogCapture> log;
    std::shared_ptr<RecordingRaceScene> recorder;
    std::unique_ptr<MainF> main;
};

bool Dimmed(const VexelEngine::Color32& c) { return c.r == 76 && c.g == 76 && c.b == 76 && c.a == 255; }
bool White(const VexelEngine::Color32& c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

// ---- Update ---------------------------------------------------------------------

TEST_F(RaceScreenTest, UpdateAssignsTheFrameTimeAndRunsTheSceneUpdateOnlyPastStatusZero)
{
    // What the last frame left unconsumed (a bar showed) is not added to.
    RunV::gTimeElapsed = 500;
    RunV::gRacStatus = 0;
    recorder->deltaTime = 0.02f;
    main->Update();
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 20.0f);
    EXPECT_EQ(main->lGateDelateCount, 0.0f);

    RunV::gTimeElapsed = 500;
    RunV::gRacStatus = 6;
    main->Update();
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 20.0f);
    // The countdown of the race state machine counted this frame once.
    EXPECT_FLOAT_EQ(main->lGateDelateCount, 20.0f);
    main->Update();
    EXPECT_FLOAT_EQ(main->lGateDelateCount, 40.0f);
}

TEST_F(RaceScreenTest, AFrameTimeThatIsNoTimeCountsAsNone)
{
    struct Case
    {
        const char* name;
        float seconds;
    };
    const Case cases[] = {
        {"not a number", std::numeric_limits<float>::quiet_NaN()},
        {"below 0", -0.02f},
        {"minus infinity", -std::numeric_limits<float>::infinity()},
        {"infinity", std::numeric_limits<float>::infinity()},
        // Finite in seconds, beyond any float in milliseconds.
        {"the largest float", std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunV::gTimeElapsed = 30;
        main->lGateDelateCount = 100;
        recorder->deltaTime = c.seconds;
        main->Update();
        EXPECT_EQ(RunV::gTimeElapsed, 0.0f);
        EXPECT_EQ(main->lGateDelateCount, 100.0f);
        // The race goes on at the next real frame.
        recorder->deltaTime = 0.02f;
        main->Update();
        EXPECT_FLOAT_EQ(main->lGateDelateCount, 120.0f);
    }
}

TEST_F(RaceScreenTest, AHugeFrameTimeIsOneFrameAndTheCountdownStepsOnce)
{
    // Half a day in one frame: assigned as it is, and the countdown takes
    // one of its steps, as for any frame past its time.
    recorder->deltaTime = 43200.0f;
    main->Update();
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 43200000.0f);
    EXPECT_EQ(RunV::gRacCountDown, 5);
    EXPECT_EQ(RunV::gRacStatus, 6);
    int dings = 0;
    for (const std::string& call : recorder->calls)
        dings += call == "SoundPlay 1 Ding 1 0" ? 1 : 0;
    EXPECT_EQ(dings, 1);
    // The pass that follows consumes it.
    Pass();
    EXPECT_EQ(RunV::gTimeElapsed, 0.0f);
}

// ---- The screen tint ---------------------------------------------------------------

TEST_F(RaceScreenTest, TheRaceDisplaysAreDimmedWhileABarShows)
{
    RunV::gRacStatus = 8;
    struct Case
    {
        const char* name;
        bool connectBar, loadingBar;
        bool dimmed;
    };
    const Case cases[] = {
        {"no bar", false, false, false},
        {"the connect bar", true, false, true},
        {"the loading bar", false, true, true},
        {"both", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DataProcF::gShowConnectBar = c.connectBar;
        DataProcF::gConnectBarInterval = 0;
        MsgBoxF::gShowLoadingBar = c.loadingBar;
        MsgBoxF::gLoadingScene = "HorseInfo";
        guitest::GUIState().draws.clear();
        RunV::gTimeElapsed = 20;
        Pass();
        const std::vector<VexelEngine::Color32> map = DrawnIn(kMiniMapHeight);
        ASSERT_EQ(map.size(), 1u);
        EXPECT_TRUE(c.dimmed ? Dimmed(map[0]) : White(map[0]));
        EXPECT_FLOAT_EQ(PubF::gDefaultColor.r, c.dimmed ? 0.3f : 1.0f);
        EXPECT_FLOAT_EQ(PubF::gDefaultColor.a, 1.0f);
        // The bars draw themselves in white over the dimmed screen; the
        // pass ends in the screen's tint.
        for (const VexelEngine::Color32& bar : DrawnIn(c.connectBar ? kTransferHeight : kLoadingHeight))
            EXPECT_TRUE(White(bar));
        EXPECT_EQ(DrawnIn(kTransferHeight).size(), c.connectBar ? 1u : 0u);
        EXPECT_EQ(DrawnIn(kLoadingHeight).size(), !c.connectBar && c.loadingBar ? 1u : 0u);
        EXPECT_FLOAT_EQ(guitest::GUIState().color.r, c.dimmed ? 0.3f : 1.0f);
    }
}

// ---- The result request ------------------------------------------------------------

TEST_F(RaceScreenTest, TheFirstResultPassArmsTheRequestOnceAndDrawsTheBarThenTheScreenDims)
{
    struct Case
    {
        const char* name;
        bool tournament;
        bool online;
        const char* code;
    };
    const Case cases[] = {
        {"a single-player race", false, false, "D02"},
        {"an online race", false, true, "D02"},
        {"a knockout tournament race", true, false, "W04"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        main = std::make_unique<MainF>();
        main->scene = recorder;
        main->TexRS_result_bg1 = kit::Picture(960, kBoardHeight);
        MainF::gSendTry5Time = 0;
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectBarInterval = 700;
        DataProcF::gConnectType = "U01";
        WinHorseF::gWinHorseRun = c.tournament;
        RunV::gOnlineRun = c.online;
        main->lResultScreen = true;

        guitest::GUIState().draws.clear();
        RunV::gTimeElapsed = 20;
        Pass();
        EXPECT_EQ(MainF::gSendTry5Time, 1);
        EXPECT_TRUE(main->lSendResultToServer);
        EXPECT_TRUE(DataProcF::gShowConnectBar);
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), c.code);
        // The board in white, then the bar in the same pass; the bar has
        // started counting this pass's frame time.
        ASSERT_EQ(DrawnIn(kBoardHeight).size(), 1u);
        EXPECT_TRUE(White(DrawnIn(kBoardHeight)[0]));
        EXPECT_EQ(DrawnIn(kTransferHeight).size(), 1u);
        EXPECT_FLOAT_EQ(DataProcF::gConnectBarInterval, 20.0f);

        // Later passes: dimmed, and nothing sent again.
        for (int pass = 0; pass < 3; ++pass)
        {
            guitest::GUIState().draws.clear();
            Pass();
            ASSERT_EQ(DrawnIn(kBoardHeight).size(), 1u);
            EXPECT_TRUE(Dimmed(DrawnIn(kBoardHeight)[0]));
        }
        EXPECT_EQ(MainF::gSendTry5Time, 1);
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), c.code);
        // Still not sent again once the bar is down.
        DataProcF::gShowConnectBar = false;
        Pass();
        Pass();
        EXPECT_EQ(MainF::gSendTry5Time, 1);
        EXPECT_FALSE(DataProcF::gShowConnectBar);
    }
}

TEST_F(RaceScreenTest, AYesRearmsTheRequestOnlyInThePassItsBoxCloses)
{
    FailedRequest();
    LetTheBoxRise();
    Tap(kRaceYes);
    ASSERT_EQ(MsgBoxF::gMessageResult, 1);
    // Answered, still sliding out: not re-armed yet.
    ASSERT_EQ(MsgBoxF::gMessageMode, 2);
    EXPECT_TRUE(main->lSendResultToServer);
    EXPECT_EQ(MainF::gSendTry5Time, 1);

    // Single passes until the box is gone: the pass in which it closes
    // re-arms, the next one sends.
    int passes = 0;
    while (MsgBoxF::gMessageMode != 0 && passes < 100)
    {
        EXPECT_TRUE(main->lSendResultToServer) << "pass " << passes;
        RunV::gTimeElapsed = 20;
        Pass();
        ++passes;
    }
    ASSERT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_FALSE(main->lSendResultToServer);
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    Pass();
    EXPECT_TRUE(main->lSendResultToServer);
    EXPECT_EQ(MainF::gSendTry5Time, 2);
    EXPECT_TRUE(DataProcF::gShowConnectBar);
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "D02");
}

TEST_F(RaceScreenTest, NoAnswerAndAYesAfterTheFifthRequestRearmNothing)
{
    struct Case
    {
        const char* name;
        Vector2 answer;
        int32_t result;
        int32_t sent;
    };
    const Case cases[] = {
        {"No after the first request", kRaceNo, 2, 1},
        {"Yes after the fifth request", kRaceYes, 1, 5},
        {"No after the fifth request", kRaceNo, 2, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        main = std::make_unique<MainF>();
        main->scene = recorder;
        main->Init_Button();
        MsgBoxF::ClassInit();
        MsgBoxF::TexMB_YesNo_box = kit::Picture(287, 53);
        MainF::gSendTry5Time = c.sent - 1;
        FailedRequest();
        ASSERT_EQ(MainF::gSendTry5Time, c.sent);
        LetTheBoxRise();
        Tap(c.answer);
        ASSERT_EQ(MsgBoxF::gMessageResult, c.result);
        for (int frame = 0; frame < 20; ++frame)
            Frame(0.05f);
        ASSERT_EQ(MsgBoxF::gMessageMode, 0);
        EXPECT_TRUE(main->lSendResultToServer);
        EXPECT_EQ(MainF::gSendTry5Time, c.sent);
        EXPECT_FALSE(DataProcF::gShowConnectBar);
    }
}

// ---- Input ---------------------------------------------------------------------------

TEST_F(RaceScreenTest, NoInputIsReadWhileAnOverlayShowsAndTheFrameTimeIsKept)
{
    struct Case
    {
        const char* name;
        bool connectBar, loadingBar;
        int32_t messageMode;
    };
    const Case cases[] = {
        {"the connect bar", true, false, 0},
        {"the loading bar", false, true, 0},
        {"a message box", false, false, 1},
        {"a question", false, false, 2},
    };
    kit::ScriptedPointer().held = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        main->lGateDelateOK = false;
        DataProcF::gShowConnectBar = c.connectBar;
        DataProcF::gConnectBarInterval = 0;
        MsgBoxF::gShowLoadingBar = c.loadingBar;
        MsgBoxF::gLoadingScene = "HorseInfo";
        MsgBoxF::gMessageMode = c.messageMode;
        if (c.messageMode > 0)
            (*MsgBoxF::gMessage)[1] = "Message";
        RunV::gTimeElapsed = 20;
        for (int pass = 0; pass < 3; ++pass)
        {
            Pass(VexelEngine::EventType_MouseDown, GateButton());
            EXPECT_FALSE(main->lGateDelateOK);
            // Every pass of the frame sees its time.
            EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 20.0f);
        }
        DataProcF::gShowConnectBar = false;
        MsgBoxF::gShowLoadingBar = false;
        MsgBoxF::ClassInit();
    }
    // Nothing over the screen: the press is taken, the time consumed.
    main->lGateDelateOK = false;
    RunV::gTimeElapsed = 20;
    Pass(VexelEngine::EventType_MouseDown, GateButton());
    EXPECT_TRUE(main->lGateDelateOK);
    EXPECT_EQ(RunV::gTimeElapsed, 0.0f);
}

TEST_F(RaceScreenTest, ThePressHoldTakesHalfASecondOfFrameTimeAndPassesWithoutTimeDoNotShortenIt)
{
    main->lPressHold = 500;
    // A pass that follows no frame time takes nothing off the hold.
    RunV::gTimeElapsed = 0;
    Pass(VexelEngine::EventType_MouseDown, GateButton());
    EXPECT_EQ(main->lPressHold, 500.0f);
    // 20 ms frames of three passes: 20 ms a frame, whatever the passes.
    for (int frame = 1; frame <= 24; ++frame)
    {
        Frame(0.02f, true, false, GateButton());
        EXPECT_FALSE(main->lGateDelateOK) << "frame " << frame;
        EXPECT_NEAR(main->lPressHold, 500.0f - 20.0f * float(frame), 1e-3f) << "frame " << frame;
    }
    // The 25th frame's first pass ends the hold; the next pass takes the
    // press.
    Frame(0.02f, true, false, GateButton());
    EXPECT_LE(main->lPressHold, 0.0f);
    EXPECT_TRUE(main->lGateDelateOK);
}

TEST_F(RaceScreenTest, TheFirstPassThatReachesTheInputConsumesTheFrameTime)
{
    recorder->deltaTime = 0.02f;
    main->Update();
    Pass(VexelEngine::EventType_Layout);
    EXPECT_EQ(RunV::gTimeElapsed, 0.0f);
    Pass();
    EXPECT_EQ(RunV::gTimeElapsed, 0.0f);

    // While the connect bar shows every pass sees the frame's time, and the
    // next frame's Update replaces it rather than adding to it.
    DataProcF::gShowConnectBar = true;
    DataProcF::gConnectBarInterval = 0;
    main->Update();
    for (int pass = 1; pass <= 3; ++pass)
    {
        Pass();
        EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 20.0f);
        EXPECT_FLOAT_EQ(DataProcF::gConnectBarInterval, 20.0f * float(pass));
    }
    recorder->deltaTime = 0.03f;
    main->Update();
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 30.0f);
    // Once the bar is down, the first pass consumes it again.
    DataProcF::gShowConnectBar = false;
    Pass();
    EXPECT_EQ(RunV::gTimeElapsed, 0.0f);
}

}  // namespace racescreentests
