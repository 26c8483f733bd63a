// The stable screen under scripted touches on the recorded GUI stand-ins:
// the button layout at two screen sizes, the press lights and their
// countdown, the press pass's arming rules, the horse list's paging, slide
// and training overlay, choosing and moving horses, the region picker, the
// release pass's dispatch (scenes, questions, windows, race readiness), the
// input hold-off, the automatic log-in and the region request, the
// screen's start-up on a first and a later entry, and whole paths through
// its own touches: a training from its row to its end by the clock, and a
// gear purchase the balance cannot pay.
#include "ScreenKitTestSupport.h"
#include "Tests/Game/HorseMemoryState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/FBF.h"
#include "Game/FBFResultLogger.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/LogoScrF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/SysInfoF.h"
#include "Game/TrainF.h"
#include "Game/TxtF.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"

using VexelEngine::Rect;
using VexelEngine::Vector2;

namespace
{
// A reference, not a copy: assigning to it changes the frame time the kit hands out. It is in
// seconds, while RunV::gTimeElapsed is in milliseconds, so 0.05 here becomes 50 there once Update
// has run.
float& gStableDeltaTime = kit::FrameSeconds();
// Registered in SetUp under the engine's own call name, so that a reset of the input axes made by
// the screen has a function to reach and leaves the scripted pointer as the test set it.
void StableResetInputAxes() {}

// 2026-12-19 10:00:00 local time.
int64_t StableNow() { return DateTime::FromParts(2026, 12, 19, 10, 0, 0)->ticks; }

// Compares position and size one by one, each strictly within eps. A NaN in the rectangle fails
// every comparison, so it counts as not near. The default suits whole layout numbers; the scaled
// layouts pass 1e-2, because their expected values are written with four decimals at most.
bool Near(const Rect& r, float x, float y, float w, float h, float eps = 1e-3f)
{
    return std::fabs(r.m_XMin - x) < eps && std::fabs(r.m_YMin - y) < eps && std::fabs(r.m_Width - w) < eps &&
           std::fabs(r.m_Height - h) < eps;
}

// The centre, which keeps a touch clear of the edges, where a press does not count. For the first
// training row (10, 134, 290, 63) it is (155, 165.5).
Vector2 Inside(const Rect& r) { return Vector2(r.m_XMin + r.m_Width / 2, r.m_YMin + r.m_Height / 2); }

// Nearly all state the screen works on is static, so SetUp and TearDown both put it back through
// HorseInfoF::ClassInit and by hand. Tests share nothing as long as a new static touched here is
// added to that list, or is restored by the test that changes it.
class StableScreenTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        // The base goes first, then the statics, then the engine hooks, and last the screen, which
        // is built and loads its pictures through those hooks. Neither Init nor Start runs here,
        // so a test that needs Update to do its work sets lFirstLoadingFinish itself.
        ScreenKitTest::SetUp();
        mono_add_internal_call("VexelEngine.Input::ResetInputAxes()", reinterpret_cast<const void*>(&StableResetInputAxes));
        gStableDeltaTime = 0.02f;
        HorseInfoF::ClassInit();
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        LogoScrF::gHorseInfoFirstLoad = false;
        PubF::gStopIOSZera = 1;
        PubF::gDeviceType = 1;
        PubF::gEventUpdateDate = "";
        PubF::gNewEventUpdateDate = "";
        LangF::gDefaultVersion = true;
        GameEngine& engine = GetGameEngine();
        // Records each requested name in order and answers with a blank picture of the size listed
        // in sizes, or 20 by 10 for a name not listed. Tests recognise unlisted pictures, such as
        // the covers and the refresh button, by that 20 by 10. The size is looked up at the load,
        // so a test that adds one has to call LoadPrivateTexture again.
        engine.resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            loads.push_back(name.ToUTF8());
            const auto size = sizes.find(name.ToUTF8());
            return size != sizes.end() ? kit::Picture(size->second.first, size->second.second) : kit::Picture(20, 10);
        };
        engine.setMultiTouchEnabled = [this](bool on) { multiTouch = on ? 1 : 0; };
        engine.systemLanguage = [this] { return systemLanguage; };
        // The clock stands still at 10:00:00, so due times and remaining seconds come out as exact
        // numbers. A test that needs time to pass replaces this hook.
        engine.localNowTicks = [] { return StableNow(); };
        // The preferences store the records are written to.
        engine.prefsHasKey = [this](const vx::String& key) { return prefs.count(key.ToUTF8()) > 0; };
        engine.prefsGetString = [this](const vx::String& key, const vx::String& fallback) {
            const auto found = prefs.find(key.ToUTF8());
            return found != prefs.end() ? vx::String(found->second) : fallback;
        };
        engine.prefsSetString = [this](const vx::String& key, const vx::String& value) {
            prefs[key.ToUTF8()] = value.ToUTF8();
        };
        // Whole numbers are not kept: a read gives the caller's fallback and a write is dropped.
        // Records that must survive a read-back therefore have to go through the string hooks
        // above.
        engine.prefsGetInt = [](const vx::String&, int32_t fallback) { return fallback; };
        engine.prefsSetInt = [](const vx::String&, int32_t) {};
        engine.prefsDeleteKey = [this](const vx::String& key) { prefs.erase(key.ToUTF8()); };
        // Counts flushes of the store, not single writes, so a test can tell whether a change was
        // committed once, twice or not at all.
        engine.prefsSave = [this] { ++commits; };
        engine.prefsKeys = [this] {
            std::vector<vx::String> keys;
            for (const auto& entry : prefs)
                keys.push_back(entry.first);
            return keys;
        };
        HorseInfoF::ChangeLang();
        stable = std::make_unique<HorseInfoF>();
        // The rectangles have to exist before a touch or a draw uses them. They are stored values,
        // so a test that changes the screen size calls Init_Button again.
        stable->Init_Button();
        stable->LoadPrivateTexture();
        // The player has a region and the log-in went through, so the main
        // screen takes the touches.
        HorseInfoF::gUserLOCID = 22;
        HorseInfoF::gRefreshButton = false;
    }
    void TearDown() override
    {
        // The screen is destroyed while the hooks it was built with still stand. The hooks capture
        // this fixture, so the engine is reset before the fixture itself goes away.
        stable.reset();
        ResetGameEngine();
        HorseInfoF::ClassInit();
        // Left at true, unlike the false SetUp chooses, and the device type below goes back to 0
        // in the same way: these are the values other tests find, not the ones this screen is
        // tested with.
        LogoScrF::gHorseInfoFirstLoad = true;
        DataProcF::gShowConnectBar = false;
        PubF::gStopIOSZera = 1;
        PubF::gDeviceType = 0;
        ScreenKitTest::TearDown();
    }

    // A stable of n idle horses ready to race, horse cur current.
    static void Stable(int32_t n, int32_t cur)
    {
        // The figures pass the race check without a question: speed 1000 equal to its base,
        // stamina 300, three skills of 70 making 210, age 4 and an allowance of 10. The leading 1
        // of the name is its language digit and is not shown, so horse 12 is listed as Horse12.
        // Slots above n are not touched, and n = 0 writes no horse at all.
        HorseInfoF::gUserNoofHorse = n;
        for (int32_t i = 1; i <= n; ++i)
        {
            (*HorseInfoF::gHORName)[i] = vx::String("1Horse") + PubF::CStr(vx::Variant(i));
            (*HorseInfoF::gHORAllowTrain)[i] = 10;
            (*HorseInfoF::gHORMaxSpeed)[i] = 1000;
            (*HorseInfoF::gHORBMaxSpeed)[i] = 1000;
            (*HorseInfoF::gHORTopPower)[i] = 300;
            (*HorseInfoF::gHORBTopPower)[i] = 300;
            (*HorseInfoF::gHORStarting)[i] = 70;
            (*HorseInfoF::gHORTurnRound)[i] = 70;
            (*HorseInfoF::gHORControl)[i] = 70;
            (*HorseInfoF::gHORAge)[i] = 4;
        }
        // The current horse is set first because the list page is worked out from it: 21 gives a
        // page starting at 21, and 0 gives page 1.
        HorseInfoF::gCurHORNo = cur;
        HorseInfoF::CalHorseListStartNo();
    }

    // One frame's GUI events through the screen's own pass; only the first
    // sees the frame time.
    void Frame(Vector2 at, float ms, bool held, bool released)
    {
        // The pointer state stays the same for all three events of the frame, so a release is
        // visible to the pass three times and the screen itself has to act on it once. Update is
        // not called here; the time comes in through ms alone.
        kit::ScriptedPointer().held = held;
        kit::ScriptedPointer().releasedThisFrame = released;
        RunV::gTimeElapsed = ms;
        for (VexelEngine::EventType type :
             {VexelEngine::EventType_Layout, VexelEngine::EventType_Repaint, VexelEngine::EventType_MouseUp})
            Event(type, at, [&] { stable->OnGUI(); });
    }
    // One input step (press, then release) as the GUI pass runs it.
    void Input(Vector2 at, bool held, bool released, float ms = 0)
    {
        // A call with neither held nor released ends the previous release. The tests place one,
        // aimed at (-100, -100), between two releases, because a second release without it counts
        // as a later pass of the same frame and fires nothing.
        kit::ScriptedPointer().held = held;
        kit::ScriptedPointer().releasedThisFrame = released;
        RunV::gTimeElapsed = ms;
        Event(VexelEngine::EventType_MouseUp, at, [&] {
            // The release pass runs only when the press pass reports nothing, the same order as in
            // the screen's GUI pass. Calling the two directly leaves out the rest of OnGUI, among
            // it the lPressHold countdown, so touches sent this way are not held off.
            if (!stable->MouseDown())
                stable->MouseUp();
        });
    }
    // A finger lifted over the centre, with no press before it: the release pass acts on the
    // release alone, so arming a light first is not required.
    void Release(const Rect& r) { Input(Inside(r), false, true); }
    // The finger rests on the centre for ms milliseconds, and repeated calls add up as one hold.
    // With the default 0 the timers do not move, so a freshly armed light still reads 100.
    void Press(const Rect& r, float ms = 0) { Input(Inside(r), true, false, ms); }

    // Texture draws whose rectangle is the layout rectangle (x, y, w, h).
    int DrawsAt(float x, float y, float w, float h) const
    {
        // Draws pile up until a test clears the recorded list, so a second phase has to clear it
        // first or it counts the earlier pictures too. Position and size together tell which
        // picture was drawn.
        int n = 0;
        for (const guitest::FakeDraw& draw : Draws("texture"))
            n += Near(draw.position, x, y, w, h) ? 1 : 0;
        return n;
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> texts;
        for (const guitest::FakeDraw& draw : Draws("label"))
            texts.push_back(draw.text);
        return texts;
    }
    bool Labelled(const std::string& text) const
    {
        // The whole text has to match, so a search for Horse1 is not satisfied by Horse12.
        for (const std::string& label : Labels())
            if (label == text)
                return true;
        return false;
    }

    // A pointer, so that a test can replace the screen with a new one and play another entry while
    // the static state stays. The new screen has had none of the calls SetUp made on the old one.
    std::unique_ptr<HorseInfoF> stable;
    std::vector<std::string> loads;
    // Pictures that could be mistaken for one another differ by a pixel on purpose: the two page
    // buttons are 87 and 86 wide, flags 22, 23 and 24 are 81, 80 and 82 wide, and number tags 1, 2
    // and 3 are 21, 22 and 23 high. A draw of the right size at the right place thus proves which
    // picture it was. Keep new entries distinct.
    std::map<std::string, std::pair<int32_t, int32_t>> sizes = {
        {"HL_board", {360, 440}},        {"HI_button_light", {110, 68}}, {"TR_icon_food1", {34, 30}},
        {"TR_icon_food1_dark", {28, 26}}, {"TR_icon_train6", {34, 30}},   {"TR_icon_train6_dark", {28, 26}},
        {"HL_R_btn", {87, 41}},          {"HL_L_btn", {86, 41}},         {"HL_select_UP_btn", {75, 41}},
        {"HL_select_DOWN_btn", {74, 41}}, {"HL_board_light", {340, 36}},  {"HL_left_btn", {80, 36}},
        {"HL_right_btn", {81, 36}},      {"flag_23", {80, 54}},          {"flag_22", {81, 54}},
        {"flag_24", {82, 54}},           {"HI_number_tag1", {28, 21}},   {"HI_number_tag2", {28, 22}},
        {"HI_number_tag3", {28, 23}},    {"HI_btn_selecting_light", {122, 80}},           {"LO_flag_arrow_L", {28, 106}}, {"LO_flag_arrow_R", {29, 106}}};
    std::map<std::string, std::string> prefs;
    int commits = 0;
    // Starts at -1, meaning not called yet, so a later 0 proves that multi-touch was really
    // switched off and not merely left alone.
    int32_t multiTouch = -1;
    // Language 10 leads the region picker to flag 23, as the table in the picker's start test
    // shows.
    int32_t systemLanguage = 10;
};

// --- Layout ----------------------------------------------------------------

TEST_F(StableScreenTest, EveryButtonIsItsLayoutRectangleOnTheReferenceScreen)
{
// The button list is expanded once more with a check in place of its usual use, so a button added
// to the list is tested with no change here. The numbers compared are the list's own, which means
// this proves that Init_Button leaves them unscaled on the reference screen.
#define STABLE_TEST_CHECK_BUTTON(name, left, top, width, height) \
    EXPECT_TRUE(Near(stable->name, left, top, width, height)) << #name;
    VX_STABLE_SCREEN_BUTTONS(STABLE_TEST_CHECK_BUTTON)
#undef STABLE_TEST_CHECK_BUTTON
    for (int32_t i = 1; i <= 10; ++i)
        EXPECT_TRUE(Near((*stable->ButHorseListNo)[i], 372, float(59 + 40 * (i - 1)), 340, 36)) << i;
    // Row 10 written out as a plain number, 59 + 40 * 9 = 419, so a slip in the loop's formula
    // cannot hide a wrong last row.
    EXPECT_TRUE(Near((*stable->ButHorseListNo)[10], 372, 419, 340, 36));
    const float trainTops[] = {134, 206, 280, 352, 426, 498};
    for (int32_t i = 1; i <= 6; ++i)
        EXPECT_TRUE(Near((*stable->ButTrainItem)[i], 10, trainTops[i - 1], 290, 63)) << i;
    const float equipTops[] = {84, 203, 321, 440};
    for (int32_t i = 1; i <= 4; ++i)
        EXPECT_TRUE(Near((*stable->ButEquipItem)[i], 14, equipTops[i - 1], 280, 104)) << i;
    // Element 0 of each array is not a button.
    EXPECT_TRUE(Near((*stable->ButHorseListNo)[0], 0, 0, 0, 0));
    EXPECT_TRUE(Near((*stable->ButTrainItem)[0], 0, 0, 0, 0));
    EXPECT_TRUE(Near((*stable->ButEquipItem)[0], 0, 0, 0, 0));
    EXPECT_EQ(multiTouch, 0);
}

TEST_F(StableScreenTest, ButtonsScaleEachAxisByItsOwnFactor)
{
    // Only the width differs from the 960 by 640 reference: x values grow by 1136 / 960 = 1.1833,
    // so 738 becomes 873.3 and a width of 112 becomes 132.5333, while top 13 and height 70 stay as
    // they are.
    Screen(1136, 640);
    stable->Init_Button();
    EXPECT_TRUE(Near(stable->ButRace, 873.3f, 13, 132.5333f, 70, 1e-2f))
        << stable->ButRace.m_XMin << " " << stable->ButRace.m_YMin << " " << stable->ButRace.m_Width << " "
        << stable->ButRace.m_Height;
    // Here both factors differ: 2048 / 960 = 2.1333 across and 1536 / 640 = 2.4 down. The record
    // button's 866, 13, 90, 54 turn into 1847.4667, 31.2, 192, 129.6. One factor used for both
    // axes would fail either the first pair or the second.
    Screen(2048, 1536);
    stable->Init_Button();
    EXPECT_TRUE(Near(stable->ButUserRecord, 1847.4667f, 31.2f, 192, 129.6f, 1e-2f));
    EXPECT_TRUE(Near((*stable->ButHorseListNo)[10], 372 * 2048.0f / 960, 419 * 2.4f, 340 * 2048.0f / 960, 36 * 2.4f,
                     1e-2f));
}

// --- Lights -------------------------------------------------------------------

TEST_F(StableScreenTest, ALightShowsWhileItsTimerRunsAndCountsDownByTheGUIClock)
{
    stable->lSHKRace = 100;
    int shown = 0;
    for (int frame = 0; frame < 5; ++frame)
    {
        // Cleared in each round so that shown counts one frame at a time; without it the draws of
        // earlier frames would be counted again and the total would be 14, not 4.
        guitest::GUIState().draws.clear();
        RunV::gTimeElapsed = 25;
        Repaint([&] { stable->Draw_ButtonShrink(); });
        shown += DrawsAt(740, 15, 110, 68);
    }
    EXPECT_EQ(shown, 4);  // at 100, 75, 50 and 25, not at 0
    EXPECT_FLOAT_EQ(stable->lSHKRace, 0);
    // One long frame: drawn once, then below zero and dark.
    stable->lSHKRace = 100;
    guitest::GUIState().draws.clear();
    RunV::gTimeElapsed = 150;
    Repaint([&] { stable->Draw_ButtonShrink(); });
    EXPECT_EQ(DrawsAt(740, 15, 110, 68), 1);
    // The timer is not cut off at zero: 100 - 150 leaves -50. Code that reads a light therefore
    // has to ask whether it is above zero, not whether it differs from zero.
    EXPECT_FLOAT_EQ(stable->lSHKRace, -50);
}

TEST_F(StableScreenTest, TheQuestionButtonsLightWaitsWhileTheQuestionsPageIsOff)
{
    // While gStopIOSZera is 1 the timer is neither drawn down nor cleared. The second pass uses
    // the same 40 ms, and 100 - 40 = 60 shows that just this one pass was counted.
    stable->lSHKButton4 = 100;
    PubF::gStopIOSZera = 1;
    RunV::gTimeElapsed = 40;
    Repaint([&] { stable->Draw_ButtonShrink(); });
    EXPECT_FLOAT_EQ(stable->lSHKButton4, 100);
    PubF::gStopIOSZera = 0;
    Repaint([&] { stable->Draw_ButtonShrink(); });
    EXPECT_FLOAT_EQ(stable->lSHKButton4, 60);
}

TEST_F(StableScreenTest, TheRefreshButtonIsDrawnOnlyWhileOffered)
{
    HorseInfoF::gRefreshButton = false;
    Repaint([&] { stable->Draw_Button(); });
    EXPECT_TRUE(Draws("texture").empty());
    HorseInfoF::gRefreshButton = true;
    Repaint([&] { stable->Draw_Button(); });
    // The refresh picture has no entry in sizes, so it is drawn at the default 20 by 10.
    EXPECT_EQ(DrawsAt(859, 425, 20, 10), 1);
}

// --- Press pass ----------------------------------------------------------------

TEST_F(StableScreenTest, APressArmsTheLightOfAnActiveButtonAndNeverReportsAPress)
{
    // The current horse is the middle one of three, so both the step back and the step forward
    // have somewhere to go and can be armed.
    Stable(3, 2);
    struct Case
    {
        const char* name;
        const Rect& button;
        const float& timer;
    };
    // The cases hold references to the screen's own rectangles and timers, so each check reads the
    // timer as it stands after its press.
    const Case cases[] = {{"UserRecord", stable->ButUserRecord, stable->lSHKUserRecord},
                          {"Purchase", stable->ButPurchase, stable->lSHKPurchase},
                          {"Race", stable->ButRace, stable->lSHKRace},
                          {"Retire", stable->ButRetire, stable->lSHKRetire},
                          {"Prev", stable->ButHorsePrev, stable->lSHKHorsePrev},
                          {"Next", stable->ButHorseNext, stable->lSHKHorseNext},
                          {"List", stable->ButHorseList, stable->lSHKHorseList}};
    for (const Case& c : cases)
    {
        kit::ScriptedPointer().held = true;
        // Starts as true, so the false expected below has to come from the call. A true from the
        // press pass would keep the release pass from running in the same event.
        bool reported = true;
        Event(VexelEngine::EventType_MouseDrag, Inside(c.button), [&] { reported = stable->MouseDown(); });
        EXPECT_FALSE(reported) << c.name;
        EXPECT_FLOAT_EQ(c.timer, 100) << c.name;
    }
}

TEST_F(StableScreenTest, AnEmptyStableArmsNoHorseButtonAndAnEdgePressesNothing)
{
    // With no horse there is nothing to race, show, train, equip, retire or step to, so none of
    // these six lights may start. The purchase button, pressed further down, does not depend on a
    // horse.
    Stable(0, 0);
    for (const Rect* r : {&stable->ButRace, &stable->ButHorseDetail, &stable->ButTrain, &stable->ButEquip,
                          &stable->ButRetire, &stable->ButHorseNext})
        Press(*r);
    EXPECT_FLOAT_EQ(stable->lSHKRace + stable->lSHKHorseDetail + stable->lSHKTrain + stable->lSHKItem +
                        stable->lSHKRetire + stable->lSHKHorseNext,
                    0);
    // On the edge: nothing; one pixel inside: pressed.
    Input(Vector2(stable->ButPurchase.m_XMin, Inside(stable->ButPurchase).y), true, false);
    EXPECT_FLOAT_EQ(stable->lSHKPurchase, 0);
    Input(Vector2(stable->ButPurchase.m_XMin + 1, Inside(stable->ButPurchase).y), true, false);
    EXPECT_FLOAT_EQ(stable->lSHKPurchase, 100);
}

TEST_F(StableScreenTest, AListRowChoosesItsHorseOnThePressAndRowsPastTheLastAreInert)
{
    // With horse 21 current the page starts at 21, so row 3 stands for 21 + 3 - 1 = 23, the last
    // horse. Row 4 would be horse 24, which does not exist, and leaves the choice as it was.
    Stable(23, 21);
    HorseInfoF::gHorseListScreen = 1;
    Press((*stable->ButHorseListNo)[3]);
    EXPECT_EQ(HorseInfoF::gCurHORNo, 23);
    Press((*stable->ButHorseListNo)[4]);
    EXPECT_EQ(HorseInfoF::gCurHORNo, 23);
    Press(stable->ButHorsePageDown);
    EXPECT_FLOAT_EQ(stable->lSHKHorsePageDown, 0);  // 23 is not above 30
}

TEST_F(StableScreenTest, ATrainingItemHeldASecondWithoutABreakExplainsItself)
{
    Stable(1, 1);
    HorseInfoF::gHorseTrainScreen = 1;
    const Rect item2 = (*stable->ButTrainItem)[2];
    // The hold has to reach 1000 ms without a break. 600 and 600 with a lift between them do not
    // count as 1200; only after the further 400 does the second hold reach 1000 and the
    // explanation open.
    Press(item2, 600);
    Input(Vector2(-100, -100), false, false, 20);  // lifted: the count starts again
    Press(item2, 600);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    Press(item2, 400);
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_EQ(MsgBoxF::gMessagePeople, 2);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_TrainRun1.ToUTF8());
    // Item 5 of the feeding list is not offered.
    MsgBoxF::ClassInit();
    // The hold time is kept in this field, so it is cleared before the next item is tried; what is
    // left from item 2 must play no part in the result. The 1200 ms below would be enough if item
    // 5 were offered.
    stable->lTrainMsgInterval = 0;
    Press((*stable->ButTrainItem)[5], 1200);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_FLOAT_EQ((*stable->lSHKTrainItem)[5], 0);
}

TEST_F(StableScreenTest, TouchingTheHorseQueuesAReactionAfterASecondOfTouching)
{
    // The action texts are put in by hand, since Init has not run on this screen. They differ from
    // slot to slot, so the queued 1416 shows that a touch on the right body took slot 6.
    Stable(1, 1);
    (*stable->lHorseAction)[4] = "04";
    (*stable->lHorseAction)[5] = "05";
    (*stable->lHorseAction)[6] = "1416";
    Press(stable->ButTouchRBody, 600);
    EXPECT_EQ((*HorseInfoF::gStableAction)[1].ToUTF8(), "");
    Press(stable->ButTouchRBody, 400);
    EXPECT_EQ((*HorseInfoF::gStableAction)[1].ToUTF8(), "1416");
    // After the reaction, which comes at 600 + 400 = 1000 ms, the interval holds a new value from
    // 1000 up to, but not including, 2000. The test fixes the range and not the number.
    EXPECT_GE(stable->lTouchInterval, 1000);
    EXPECT_LT(stable->lTouchInterval, 2000);
    // A horse with a queued action takes no touch, and its wait stands.
    const float wait = stable->lTouchInterval;
    // 5000 ms is longer than any wait in that range, so the unchanged queue and interval show that
    // it is the queued action, not a lack of time, that keeps the touch out.
    Press(stable->ButTouchRLeg, 5000);
    EXPECT_EQ((*HorseInfoF::gStableAction)[1].ToUTF8(), "1416");
    EXPECT_FLOAT_EQ(stable->lTouchInterval, wait);
}

// --- Horse list ------------------------------------------------------------------

TEST_F(StableScreenTest, TheBoardSlidesDownInAHundredMilliseconds)
{
    HorseInfoF::gHorseListScreen = 1;
    HorseInfoF::gHorseListTop = -440;
    HorseInfoF::gHorseListClose = false;
    // The board is 440 high and needs 100 ms, which is 4.4 pixels a millisecond or 145.2 for 33
    // ms. The top is a whole number and drops its fraction toward zero: -440 + 145.2 = -294.8
    // gives -294, then -148, then -2, and past zero 143. The pass with no time then sets 143 back
    // to 0, where the board stays.
    std::vector<int32_t> tops;
    for (int frame = 0; frame < 5; ++frame)
    {
        RunV::gTimeElapsed = 33;
        Repaint([&] { stable->Draw_HorseList(); });
        tops.push_back(HorseInfoF::gHorseListTop);
        // A later pass of the frame moves nothing, but brings a board that
        // went past its end back to it.
        RunV::gTimeElapsed = 0;
        Repaint([&] { stable->Draw_HorseList(); });
        tops.push_back(HorseInfoF::gHorseListTop);
    }
    EXPECT_EQ(tops, (std::vector<int32_t>{-294, -294, -148, -148, -2, -2, 143, 0, 0, 0}));
    // And back up: away once past its own height.
    HorseInfoF::gHorseListClose = true;
    // 200 ms would carry the board 880 pixels, twice its height. The top is held at -440 and the
    // window's flag is cleared in the same pass.
    RunV::gTimeElapsed = 200;
    Repaint([&] { stable->Draw_HorseList(); });
    EXPECT_EQ(HorseInfoF::gHorseListTop, -440);
    EXPECT_EQ(HorseInfoF::gHorseListScreen, 0);
}

TEST_F(StableScreenTest, TheListShowsTheCurrentPageAndTheButtonsThatWork)
{
    struct Case
    {
        int32_t n, cur;
        bool left, right, pageDown, pageUp, up, down;
        int32_t lightTop;
    };
    // Twelve horses make one full page and one of two. The light's top is 59 + 40 * (row - 1):
    // horse 3 is row 3 at 139, horse 11 is row 1 of the second page at 59, horse 12 row 2 at 99.
    // From 3 there is a page below, from 11 and 12 a page above, and 12 has no horse after it.
    const Case cases[] = {
        {12, 3, true, true, true, false, true, true, 139},
        {12, 11, true, true, false, true, true, true, 59},
        {12, 12, true, false, false, true, true, false, 99},
    };
    for (const Case& c : cases)
    {
        Stable(c.n, c.cur);
        HorseInfoF::gHorseListScreen = 1;
        HorseInfoF::gHorseListTop = 0;
        HorseInfoF::gHorseListClose = false;
        // With the list cleared for each case, the labels checked after the loop are those of the
        // last case alone, which shows the page of horses 11 and 12.
        guitest::GUIState().draws.clear();
        Repaint([&] { stable->Draw_HorseList(); });
        EXPECT_EQ(DrawsAt(390, 4, 80, 36), c.left ? 1 : 0) << c.cur;
        EXPECT_EQ(DrawsAt(604, 4, 81, 36), c.right ? 1 : 0) << c.cur;
        EXPECT_EQ(DrawsAt(623, 460, 87, 41), c.pageDown ? 1 : 0) << c.cur;
        EXPECT_EQ(DrawsAt(370, 460, 86, 41), c.pageUp ? 1 : 0) << c.cur;
        EXPECT_EQ(DrawsAt(462, 460, 75, 41), c.up ? 1 : 0) << c.cur;
        EXPECT_EQ(DrawsAt(540, 460, 74, 41), c.down ? 1 : 0) << c.cur;
        EXPECT_EQ(DrawsAt(372, float(c.lightTop), 340, 36), 1) << c.cur;
        EXPECT_TRUE(Labelled(std::to_string(c.cur)));
        EXPECT_TRUE(Labelled(std::to_string(c.n)));
    }
    // Page 11 lists horses 11 and 12 only.
    EXPECT_TRUE(Labelled("Horse12"));
    // Horse 10 is the last row of the page before; seeing it here would mean that the page began a
    // row too early.
    EXPECT_FALSE(Labelled("Horse10"));
}

TEST_F(StableScreenTest, AnEmptyStableListsNothing)
{
    Stable(0, 0);
    HorseInfoF::gHorseListScreen = 1;
    HorseInfoF::gHorseListTop = 0;
    HorseInfoF::gHorseListClose = false;
    Repaint([&] { stable->Draw_HorseList(); });
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(DrawsAt(623, 460, 87, 41) + DrawsAt(370, 460, 86, 41) + DrawsAt(462, 460, 75, 41) +
                  DrawsAt(540, 460, 74, 41),
              0);
}

TEST_F(StableScreenTest, ABusyHorsesIconIsCoveredByThePartOfItsItemStillToRun)
{
    Stable(2, 1);
    HorseInfoF::gHorseListScreen = 1;
    HorseInfoF::gHorseListTop = 0;
    HorseInfoF::gHorseListClose = false;
    (*HorseInfoF::gHORCurTrain)[1] = 4;  // the first feeding item
    (*HorseInfoF::gHORTrainSecond)[1] = 600;
    (*HorseInfoF::gHORTrainFinishTime)[1] = "2026/12/19 10:02:30";
    (*HorseInfoF::gHORCurTrain)[2] = 17;  // not an item: no icon
    // At 10:00:00 there are 150 of the 600 seconds left, a quarter, so the dark copy of 28 by 26
    // is cut to a width of 7. It sits centred in the 34 by 30 icon at (662, 60): 3 to the right
    // and 2 down, which gives (665, 62). Other drawing may open groups of its own, so the check
    // searches the whole list.
    kit::Groups().clear();
    Repaint([&] { stable->Draw_HorseList(); });
    EXPECT_EQ(DrawsAt(662, 60, 34, 30), 1);
    // The dark copy's group is a quarter of its width.
    bool quarter = false;
    for (const Rect& g : kit::Groups())
        quarter = quarter || Near(g, 665, 62, 7, 26);
    EXPECT_TRUE(quarter);
    EXPECT_EQ(DrawsAt(662, 100, 34, 30), 0);
}

// --- Choosing and moving horses ----------------------------------------------------

TEST_F(StableScreenTest, TheListPageFollowsTheCurrentHorse)
{
    // The page starts at the first horse of its ten: 10 and 20 still belong to the pages starting
    // at 1 and 11, while 11 and 21 open new ones. No current horse, 0, gives page 1 and not a
    // start below it.
    const std::pair<int32_t, int32_t> pages[] = {{1, 1}, {9, 1}, {10, 1}, {11, 11}, {20, 11}, {21, 21}, {50, 41},
                                                 {0, 1}};
    for (const auto& [horse, page] : pages)
    {
        HorseInfoF::gCurHORNo = horse;
        HorseInfoF::CalHorseListStartNo();
        EXPECT_EQ(HorseInfoF::gHorseListStartNo, page) << horse;
    }
}

TEST_F(StableScreenTest, MovingAHorseUpSwapsItsKeysAndTakesItsOwnStateAlong)
{
    // Horse 11 is the first of the second page, so moving it up to 10 also has to turn the list
    // back to the page starting at 1.
    Stable(11, 11);
    for (int32_t i = 1; i <= 11; ++i)
    {
        (*HorseInfoF::gSaveHorseKey)[i] = vx::String("key") + PubF::CStr(vx::Variant(i));
        (*HorseInfoF::gSecHorseCheckSum)[i] = 1000 + i;
    }
    (*HorseInfoF::gStableAction)[11] = "03";
    (*HorseInfoF::gTrainRNDNo1)[11] = 7;
    // Set to false so that the true checked below can come only from the move, which makes another
    // slot current.
    HorseInfoF::gHorseAnimationStop = false;
    HorseInfoF::HorseMoveUpDown(1);
    EXPECT_EQ((*HorseInfoF::gSaveHorseKey)[10].ToUTF8(), "key11");
    EXPECT_EQ((*HorseInfoF::gSaveHorseKey)[11].ToUTF8(), "key10");
    EXPECT_EQ((*HorseInfoF::gSecHorseCheckSum)[10], 1011);
    EXPECT_EQ((*HorseInfoF::gSecHorseCheckSum)[11], 1010);
    EXPECT_EQ((*HorseInfoF::gStableAction)[10].ToUTF8(), "03");
    EXPECT_EQ((*HorseInfoF::gTrainRNDNo1)[10], 7);
    EXPECT_EQ(HorseInfoF::gCurHORNo, 10);
    EXPECT_EQ(HorseInfoF::gHorseListStartNo, 1);
    EXPECT_TRUE(HorseInfoF::gHorseAnimationStop);
    // The new order has to reach the store at once. The lower bound leaves open how many flushes
    // the move takes.
    EXPECT_GE(commits, 1);
}

// Both ways, each of the two horses keeps what only memory holds of it
// (the blue-fire boost, its queues, its training run, its drawn numbers).
TEST_F(StableScreenTest, AMovedHorseAndItsNeighbourKeepTheirMemoryOnlyValues)
{
    for (const int32_t direction : {1, 2})
    {
        SCOPED_TRACE(direction);
        // The middle horse has a neighbour on both sides, so direction 1 swaps it with horse 1 and
        // direction 2 with horse 3.
        Stable(3, 2);
        // Each horse is marked with its own seed, 10, 20 and 30, so a value left in the old slot,
        // or copied over both horses, shows up as a difference. The states are taken as text
        // before the move and looked for in the opposite slots after it.
        for (int32_t n = 1; n <= 3; ++n)
            MarkHorseMemoryState(n, 10 * n);
        const std::string moved = HorseMemoryState(2);
        const int32_t other = direction == 1 ? 1 : 3;
        const std::string neighbour = HorseMemoryState(other);
        HorseInfoF::HorseMoveUpDown(direction);
        ASSERT_EQ(HorseInfoF::gCurHORNo, other);
        EXPECT_EQ(HorseMemoryState(other), moved);
        EXPECT_EQ(HorseMemoryState(2), neighbour);
    }
}

TEST_F(StableScreenTest, AMoveWithNoNeighbourOrDirectionChangesNoOrder)
{
    Stable(2, 2);
    (*HorseInfoF::gSaveHorseKey)[1] = "a";
    (*HorseInfoF::gSaveHorseKey)[2] = "b";
    // 3 is neither up nor down, and the next two calls have a valid direction but no horse to swap
    // with. The keys a and b have to stay where they are after all three.
    HorseInfoF::HorseMoveUpDown(3);
    HorseInfoF::HorseMoveUpDown(2);  // horse 2 is the last
    HorseInfoF::gCurHORNo = 60;      // a current horse beyond the stable
    HorseInfoF::HorseMoveUpDown(1);
    EXPECT_EQ((*HorseInfoF::gSaveHorseKey)[1].ToUTF8(), "a");
    EXPECT_EQ((*HorseInfoF::gSaveHorseKey)[2].ToUTF8(), "b");
}

TEST_F(StableScreenTest, ChoosingTheCurrentHorseAgainChangesNothing)
{
    Stable(3, 2);
    // Cleared first, because ChangeCurHORNo raises it on a real change only. The second call, with
    // another horse, shows the flag does react.
    HorseInfoF::gHorseAnimationStop = false;
    HorseInfoF::ChangeCurHORNo(2);
    EXPECT_FALSE(HorseInfoF::gHorseAnimationStop);
    HorseInfoF::ChangeCurHORNo(3);
    EXPECT_TRUE(HorseInfoF::gHorseAnimationStop);
    EXPECT_EQ(HorseInfoF::gCurHORNo, 3);
}

// --- Main view ---------------------------------------------------------------

TEST_F(StableScreenTest, TheMainViewCoversTheActionColumnAndMarksWhatIsNew)
{
    // An empty stable: the five covers, no gear badge; the reward and
    // new-events badges still show.
    Stable(0, 0);
    // One reward is open, so the badge drawn at (858, 8) is number tag 1, 21 high. The event date
    // differs from the one already seen, which is empty, and that difference brings up the second
    // badge.
    HorseInfoF::gUserRegInfoCoin = 20;
    PubF::gNewEventUpdateDate = "2026/12/01";
    Repaint([&] { stable->Draw_Main(); });
    EXPECT_EQ(DrawsAt(741, 16, 20, 10) + DrawsAt(741, 109, 20, 10) + DrawsAt(741, 202, 20, 10) +
                  DrawsAt(741, 294, 20, 10) + DrawsAt(741, 480, 20, 10),
              5);
    EXPECT_EQ(DrawsAt(858, 8, 28, 21), 1);
    EXPECT_EQ(DrawsAt(858, 206, 28, 21), 1);
    EXPECT_EQ(DrawsAt(728, 281, 28, 23), 0);
    // A horse ready to race with three gear items to raise: no covers, the
    // light on the race button and badge 3 on the gear button.
    guitest::GUIState().draws.clear();
    Stable(1, 1);
    // The info reward of 20 is still open from the first phase, so this one makes two and the same
    // badge turns into number tag 2, 22 high.
    HorseInfoF::gUserRegFBCoin = 20;
    HorseInfoF::gTrainerStatus = 0;
    // Equal dates mean there are no unseen events, so the badge at (858, 206) has to be gone in
    // this phase.
    PubF::gEventUpdateDate = PubF::gNewEventUpdateDate;
    (*HorseInfoF::gHORItemALevel)[1] = 2;
    (*HorseInfoF::gHORItemBLevel)[1] = 2;
    (*HorseInfoF::gHORItemCLevel)[1] = 1;
    RunV::gTimeElapsed = 100;
    Repaint([&] { stable->Draw_Main(); });
    EXPECT_EQ(DrawsAt(741, 16, 20, 10), 0);
    EXPECT_EQ(DrawsAt(728, 281, 28, 23), 1);
    EXPECT_EQ(DrawsAt(734, 9, 122, 80), 1);
    EXPECT_EQ(DrawsAt(858, 8, 28, 22), 1);  // both rewards still offered
    EXPECT_EQ(DrawsAt(858, 206, 28, 21), 0);
    // In training: covered, no lights, the gear badge stays.
    guitest::GUIState().draws.clear();
    (*HorseInfoF::gHORCurTrain)[1] = 8;
    Repaint([&] { stable->Draw_Main(); });
    EXPECT_EQ(DrawsAt(741, 16, 20, 10), 1);
    EXPECT_EQ(DrawsAt(734, 9, 122, 80) + DrawsAt(734, 287, 122, 80), 0);
    EXPECT_EQ(DrawsAt(728, 281, 28, 23), 1);
}

TEST_F(StableScreenTest, TheQuestionsPageOpensOnlyAsAWebAddress)
{
    PubF::gStopIOSZera = 0;
    kit::OpenedURLs().clear();
    PubF::gInfoLink = "file:///etc/";
    Release(stable->ButQuestion);
    EXPECT_TRUE(kit::OpenedURLs().empty());
    // Ends the release, so that the next one counts as new. Without it the second address would
    // not open, whatever its form.
    Input(Vector2(-100, -100), false, false);
    PubF::gInfoLink = "https://info.example/";
    Release(stable->ButQuestion);
    EXPECT_EQ(kit::OpenedURLs(), (std::vector<std::string>{"https://info.example/?mod=faq"}));
    // Off while the page is not offered.
    Input(Vector2(-100, -100), false, false);
    PubF::gStopIOSZera = 1;
    Release(stable->ButQuestion);
    EXPECT_EQ(kit::OpenedURLs().size(), 1u);
    // The link is a static of PubF that neither SetUp nor TearDown of this fixture sets, so the
    // test puts it back itself.
    PubF::gInfoLink = "";
}

// --- Region picker ------------------------------------------------------------

TEST_F(StableScreenTest, ThePickerOpensAtTheCountryOfTheDevicesLanguage)
{
    // Device language on the left, expected flag on the right. Flags count from 1 and lStartFlagNo
    // from 0, hence the + 1 in the check. 99 matches no country and ends at flag 23, the same as
    // language 10.
    const std::pair<int32_t, int32_t> starts[] = {{10, 23}, {6, 1}, {19, 8}, {22, 11}, {23, 18}, {1, 16}, {99, 23}};
    for (const auto& [language, flag] : starts)
    {
        // InitFlag does its work once per screen, so each language needs a new one; on a used
        // screen the flag of the first round would stay.
        stable = std::make_unique<HorseInfoF>();
        systemLanguage = language;
        stable->InitFlag();
        EXPECT_EQ(stable->lStartFlagNo + 1, flag) << language;
        EXPECT_EQ(PubF::gLang, HorseInfoF::getLocationLang(flag)) << language;
    }
    EXPECT_EQ((*stable->lFlagName)[1].ToUTF8(), "2\u9999\u6e2f");
    EXPECT_EQ((*stable->lFlagName)[24].ToUTF8(), "1Uruguay");
    // Once per screen: a second call keeps the flag shown.
    stable->lStartFlagNo = 4;
    stable->InitFlag();
    EXPECT_EQ(stable->lStartFlagNo, 4);
}

TEST_F(StableScreenTest, ThePickerShowsNeighboursAndArrowsWithinTheTable)
{
    systemLanguage = 10;
    stable->LoadPrivateTexture();
    stable->InitFlag();
    // Index 22 is flag 23 in the middle, with 22 and 24 beside it. Their widths of 80, 81 and 82
    // tell them apart, so a swap of left and right would be noticed.
    Repaint([&] { stable->Draw_SelectFlag(); });
    EXPECT_EQ(DrawsAt(388, 222, 80, 54), 1);  // United States in the middle
    EXPECT_EQ(DrawsAt(260, 222, 81, 54), 1);  // United Kingdom left
    EXPECT_EQ(DrawsAt(516, 222, 82, 54), 1);  // Uruguay right
    EXPECT_TRUE(Labelled("United States"));
    EXPECT_TRUE(Labelled("Display english language only"));
    EXPECT_EQ(DrawsAt(221, 251, 28, 106), 1);
    EXPECT_EQ(DrawsAt(621, 251, 29, 106), 1);
    // At the last flag: no right neighbour, no right arrow.
    stable->lStartFlagNo = 23;
    guitest::GUIState().draws.clear();
    Repaint([&] { stable->Draw_SelectFlag(); });
    EXPECT_EQ(DrawsAt(621, 251, 29, 106), 0);
    EXPECT_TRUE(Labelled("Uruguay"));
}

TEST_F(StableScreenTest, SteppingThroughTheFlagsSwitchesTheLanguageAndConfirmingAsks)
{
    // With no region and no refresh button the picker takes the touches. SetUp sets region 22 for
    // the other tests, which keeps the picker out of their way.
    HorseInfoF::gUserLOCID = 0;
    stable->InitFlag();
    stable->lStartFlagNo = 3;  // Brazil
    Release(stable->ButFlagRight);
    // One step moves the index from 3 to 4 and the language follows at once, before anything is
    // confirmed. The next step, to index 5, changes it to 1.
    EXPECT_EQ(stable->lStartFlagNo, 4);
    EXPECT_EQ(PubF::gLang, 4);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButFlagRight);
    EXPECT_EQ(PubF::gLang, 1);
    // At either end the arrow fires nothing.
    stable->lStartFlagNo = 0;
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButFlagLeft);
    EXPECT_EQ(stable->lStartFlagNo, 0);
    stable->lStartFlagNo = 10;
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButFlagConfirm);
    // The chosen number counts from 1, so index 10 is stored as 11. At this point the choice is
    // only remembered; the request waits for the answer to the question.
    EXPECT_EQ(HorseInfoF::gSelectFlagNo, 11);
    EXPECT_TRUE(stable->lSelectConfirmFlag);
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), "Region unable to change, Confirm Save ?");
    // A main-screen button does nothing while the picker is up.
    Input(Vector2(-100, -100), false, false);
    // The box is closed by hand, so an open question cannot be the reason why the setup button
    // does nothing.
    MsgBoxF::gMessageMode = 0;
    Release(stable->ButSetup);
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
}

TEST_F(StableScreenTest, TheRegionRequestGoesOutOnlyOnYes)
{
    // Answer 2 is no and 1 is yes. No comes first, because after a yes the connect bar would
    // already be up and a no could not show that it leaves it down.
    for (const int32_t answer : {2, 1})
    {
        stable->lSelectConfirmFlag = true;
        MsgBoxF::gMessageMode = 0;
        MsgBoxF::gMessageResult = answer;
        stable->AnswerQuestion();
        EXPECT_FALSE(stable->lSelectConfirmFlag);
        EXPECT_EQ(DataProcF::gShowConnectBar, answer == 1);
    }
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "U06");
    EXPECT_FLOAT_EQ(DataProcF::gConnectBarInterval, 0);
}

// --- Release pass ------------------------------------------------------------------

TEST_F(StableScreenTest, TheColumnsButtonsLeadToTheirScenes)
{
    Stable(1, 1);
    struct Case
    {
        const Rect& button;
        const char* scene;
    };
    const Case cases[] = {{stable->ButUserRecord, "UserInfo"},
                          {stable->ButSetup, "Setting"},
                          {stable->ButInfo, "SysInfo"},
                          {stable->ButPurchase, "BuyHorse"}};
    for (const Case& c : cases)
    {
        MsgBoxF::gShowLoadingBar = false;
        SysInfoF::gBackScreen = "";
        Input(Vector2(-100, -100), false, false);
        Release(c.button);
        EXPECT_TRUE(MsgBoxF::gShowLoadingBar) << c.scene;
        EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), c.scene);
        // The case holds a reference to the button, so comparing addresses finds the info button
        // itself. That screen alone is told where to return to; the other three leave the return
        // screen empty.
        EXPECT_EQ(SysInfoF::gBackScreen.ToUTF8(), &c.button == &stable->ButInfo ? "HorseInfo" : "");
    }
}

TEST_F(StableScreenTest, AReleaseFiresOncePerFrameAndRefreshArmsTheLogIn)
{
    HorseInfoF::gRefreshButton = true;
    HorseInfoF::gAutoConnectTime = "";
    Release(stable->ButRefresh);
    EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), "1/01/01 00:00:00");
    // Emptied between the two releases. If the second one fired, the past date would be back and
    // the check below would see it.
    HorseInfoF::gAutoConnectTime = "";
    Release(stable->ButRefresh);  // a later pass of the same release frame
    EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), "");
}

TEST_F(StableScreenTest, RaceReadinessRefusesAsksOrGoesToTheRaceList)
{
    struct Case
    {
        int32_t speed, stamina, age, sum, allowance, baseSpeed;
        const char* message;  // nullptr: straight to the race list
        bool asks;
    };
    // Each row breaks one rule and keeps the rest. Speed 949, stamina 199 or age 10 refuse
    // outright. A skill sum of 209 instead of 210, an allowance of 4 instead of 5, or a speed of
    // 999 under its base of 1000 ask first. In the first row the base is 949 too, so the refusal
    // comes from the speed itself and not from the gap to its base.
    const Case cases[] = {
        {949, 300, 4, 210, 5, 949, "Horse is in poor condition and not suitable to race, please train more. ", false},
        {1000, 199, 4, 210, 5, 1000, "Horse is in poor condition and not suitable to race, please train more. ",
         false},
        {1000, 300, 10, 210, 5, 1000, "Cannot race after Age 10, please Retire", false},
        {1000, 300, 9, 210, 5, 1000, nullptr, false},
        {1000, 300, 9, 209, 5, 1000, "Horse is not well-prepared yet, proceed?", true},
        {1000, 300, 9, 210, 4, 1000, "Horse is not well-prepared yet, proceed?", true},
        {999, 300, 9, 210, 5, 1000, "Horse is not well-prepared yet, proceed?", true},
    };
    for (const Case& c : cases)
    {
        // Gives the other two skills 70 each, so c.sum - 140 is what the starting skill has to be:
        // a sum of 209 makes it 69.
        Stable(1, 1);
        (*HorseInfoF::gHORMaxSpeed)[1] = c.speed;
        (*HorseInfoF::gHORBMaxSpeed)[1] = c.baseSpeed;
        (*HorseInfoF::gHORTopPower)[1] = c.stamina;
        (*HorseInfoF::gHORAge)[1] = c.age;
        (*HorseInfoF::gHORStarting)[1] = c.sum - 140;
        (*HorseInfoF::gHORAllowTrain)[1] = c.allowance;
        MsgBoxF::ClassInit();
        // A row that asks leaves this set, and the check at the end of the round compares it for
        // rows that do not ask as well.
        stable->lConfirmRace = false;
        Input(Vector2(-100, -100), false, false);
        Release(stable->ButRace);
        if (c.message == nullptr)
        {
            EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "RaceList");
            EXPECT_EQ(MsgBoxF::gMessageMode, 0);
        }
        else
        {
            EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), c.message) << c.speed << " " << c.sum;
            EXPECT_EQ(MsgBoxF::gMessageMode, c.asks ? 2 : 1);
            EXPECT_EQ(MsgBoxF::gMessagePeople, 2);
        }
        EXPECT_EQ(stable->lConfirmRace, c.asks);
    }
}

TEST_F(StableScreenTest, TheQuestionsAnsweredWhenTheBoxCloses)
{
    // The flags say which question is open; the box says whether it is closed and how it was
    // answered, 1 for yes and 2 for no. AnswerQuestion needs both: nothing happens while
    // gMessageMode is not 0, and a flag is dropped once its answer has been used.
    Stable(2, 2);
    // Retire answered no: the horse stays.
    stable->lSelectRetire = true;
    MsgBoxF::gMessageMode = 2;
    stable->AnswerQuestion();  // still open: nothing yet
    EXPECT_TRUE(stable->lSelectRetire);
    MsgBoxF::gMessageMode = 0;
    MsgBoxF::gMessageResult = 2;
    stable->AnswerQuestion();
    EXPECT_FALSE(stable->lSelectRetire);
    EXPECT_EQ(HorseInfoF::gUserNoofHorse, 2);
    // The race question on yes goes to the race list.
    stable->lConfirmRace = true;
    MsgBoxF::gMessageResult = 1;
    stable->AnswerQuestion();
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "RaceList");
    // The posting offer on yes starts the posting with the reward.
    stable->lPostFBMsg = true;
    stable->AnswerQuestion();
    EXPECT_EQ(HorseInfoF::gPostStatus, 1);
    EXPECT_TRUE(HorseInfoF::gPostFBProcessGet20Credits);
    // The posting question on no drops it.
    HorseInfoF::gPostFacebook = true;
    MsgBoxF::gMessageResult = 2;
    stable->AnswerQuestion();
    EXPECT_EQ(HorseInfoF::gPostStatus, 0);
    // Only the first flag is answered by one closing box.
    stable->lSelectRetire = true;
    stable->lConfirmRace = true;
    // Retire is looked at before the race. If one call answered both, a no to the first question
    // would also count for a second that the player has not seen answered.
    stable->AnswerQuestion();
    EXPECT_FALSE(stable->lSelectRetire);
    EXPECT_TRUE(stable->lConfirmRace);
}

TEST_F(StableScreenTest, AWindowButtonOpensItsWindowClosesTheOthersAndFirstOpensThePromotion)
{
    Stable(1, 1);
    Release(stable->ButTrain);
    EXPECT_EQ(HorseInfoF::gHorseTrainScreen, 1);
    // The window starts at -344, out of view to the left, and slides in with later GUI passes. The
    // touch sets the start and the flags and does not move the window.
    EXPECT_FLOAT_EQ(HorseInfoF::gHorseTrainVec.x, -344);
    EXPECT_FALSE(HorseInfoF::gHorseTrainClose);
    EXPECT_TRUE(HorseInfoF::gDrawAdv);
    // The first opening uses this flag up. Opening the detail window again at the end of the test
    // therefore asks for no second promotion.
    EXPECT_FALSE(HorseInfoF::gDrawAdvFirst);
    // The promotion waits while a window is open: the windows' buttons work.
    stable->UpdateAdvShown();
    EXPECT_FALSE(stable->lAdvShown);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorseDetail);
    EXPECT_EQ(HorseInfoF::gHorseInfoSubScreen, 1);
    EXPECT_TRUE(HorseInfoF::gHorseTrainClose);
    // Both windows gone and no finger down: it comes up, and takes every
    // release until it is closed.
    HorseInfoF::gHorseInfoSubScreen = 0;
    // The flags are cleared by hand in place of the slide out, which would need GUI passes with
    // time in them.
    HorseInfoF::gHorseTrainScreen = 0;
    kit::ScriptedPointer().held = true;
    stable->UpdateAdvShown();
    EXPECT_FALSE(stable->lAdvShown) << "a finger still down";
    kit::ScriptedPointer().held = false;
    stable->UpdateAdvShown();
    EXPECT_TRUE(stable->lAdvShown);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorseDetail);
    EXPECT_EQ(HorseInfoF::gHorseInfoSubScreen, 0);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButAdvClose);
    EXPECT_FALSE(HorseInfoF::gDrawAdv);
    stable->UpdateAdvShown();
    EXPECT_FALSE(stable->lAdvShown);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorseDetail);
    EXPECT_EQ(HorseInfoF::gHorseInfoSubScreen, 1);
    EXPECT_FALSE(HorseInfoF::gDrawAdv);
    // Pressed again while it exists: it only slides out.
    Input(Vector2(-100, -100), false, false);
    // The window flag stays 1 while the window slides out. It goes to 0 when the slide ends, so
    // code that asks whether a window is open has to count a closing one too.
    Release(stable->ButHorseDetail);
    EXPECT_TRUE(HorseInfoF::gHorseDetailClose);
    EXPECT_EQ(HorseInfoF::gHorseInfoSubScreen, 1);
}

TEST_F(StableScreenTest, PagingAndSteppingChooseTheirHorse)
{
    // Page up from 21 goes to 11 and then to 1, and each turn makes the first horse of the page
    // current. Page down leads to 11, and a single step on from there to 12.
    Stable(25, 21);
    HorseInfoF::gHorseListScreen = 1;
    Release(stable->ButHorsePageUp);
    EXPECT_EQ(HorseInfoF::gHorseListStartNo, 11);
    EXPECT_EQ(HorseInfoF::gCurHORNo, 11);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorsePageUp);
    EXPECT_EQ(HorseInfoF::gHorseListStartNo, 1);
    EXPECT_EQ(HorseInfoF::gCurHORNo, 1);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorsePrev);  // no horse before the first
    EXPECT_EQ(HorseInfoF::gCurHORNo, 1);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorsePageDown);
    EXPECT_EQ(HorseInfoF::gCurHORNo, 11);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorseNext);
    EXPECT_EQ(HorseInfoF::gCurHORNo, 12);
    // The list button opens the board from its own height above.
    HorseInfoF::gHorseListScreen = 0;
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorseList);
    EXPECT_EQ(HorseInfoF::gHorseListScreen, 1);
    // Minus the height of the board picture, which sizes gives as 440. From there the board slides
    // down into view.
    EXPECT_EQ(HorseInfoF::gHorseListTop, -440);
    EXPECT_FALSE(HorseInfoF::gHorseListClose);
}

TEST_F(StableScreenTest, ARestingFingerShowsTheHintTagAfterOneAndAHalfSeconds)
{
    Stable(1, 1);
    // One millisecond short of the limit. The 20 ms take it to 1519, yet no label is recorded,
    // since this step runs in a mouse event; the repaint event after it shows the tag.
    stable->lPopMenuMouseOverInterval = 1499;
    Input(Inside(stable->ButRace), true, false, 20);
    EXPECT_FALSE(Labelled("Racing"));
    EXPECT_FLOAT_EQ(stable->lPopMenuMouseOverInterval, 1519);
    // Labels show in the repaint event.
    RunV::gTimeElapsed = 20;
    Event(VexelEngine::EventType_Repaint, Inside(stable->ButRace), [&] {
        if (!stable->MouseDown())
            stable->MouseUp();
    });
    EXPECT_TRUE(Labelled("Racing"));
    // Leaving the buttons starts the wait again.
    Input(Vector2(5, 600), true, false, 20);
    EXPECT_FLOAT_EQ(stable->lPopMenuMouseOverInterval, 0);
}

TEST_F(StableScreenTest, ATagNearTheFootStaysAboveTheLogoBarOnAnyScreen)
{
    // Added before the pictures are loaded again, because a picture's size is settled when it is
    // loaded. The unusual width of 150 is what tagTop looks for among the draws.
    sizes["HI_tag"] = {150, 40};
    Screen(2048, 1536);
    stable->Init_Button();
    stable->LoadPrivateTexture();
    // Finds the tag by its scaled width and returns its top, or -1 when no tag was drawn. The wait
    // is set to 1500 on each call, so the tag is due at once.
    const auto tagTop = [&](int32_t y) {
        guitest::GUIState().draws.clear();
        stable->lPopMenuMouseOverInterval = 1500;
        Repaint([&] { stable->DrawTagMouseOver(int32_t(stable->ButRetire.m_XMin), y, "Retire"); });
        for (const guitest::FakeDraw& draw : Draws("texture"))
            if (std::fabs(draw.position.m_Width - PubF::AWidth(150)) < 0.01f)
                return draw.position.m_YMin;
        return -1.0f;
    };
    // The retire button of a large screen keeps its tag beside it; a top
    // below the layout's lowest (592, scaled) is drawn at that lowest.
    EXPECT_NEAR(tagTop(int32_t(stable->ButRetire.m_YMin)), 1144 + 16 * 2.4f, 0.01f);
    // A top of 1500 lies below 592 * 2.4 = 1420.8, so the tag is placed as if at 1420.8 and drawn
    // 16 * 2.4 = 38.4 further down, at 1459.2. The retire button's 1144 is above that limit and
    // gives 1182.4.
    EXPECT_NEAR(tagTop(1500), (592 + 16) * 2.4f, 0.01f);
    Screen(960, 640);
    EXPECT_NEAR(tagTop(600), 592 + 16, 0.01f);
}

TEST_F(StableScreenTest, TheDetailTabsSwitchOnThePressOnce)
{
    // These tabs act on the press and not on the release. A second press on the page already shown
    // keeps it, so holding a finger there does not make the pages alternate.
    Stable(1, 1);
    HorseInfoF::gHorseInfoSubScreen = 1;
    HorseInfoF::gHorseDetailScreen = 2;
    Press(stable->ButHorseDetailPage1);
    EXPECT_EQ(HorseInfoF::gHorseDetailScreen, 1);
    Press(stable->ButHorseDetailPage1);
    EXPECT_EQ(HorseInfoF::gHorseDetailScreen, 1);
    Press(stable->ButHorseDetailPage2);
    EXPECT_EQ(HorseInfoF::gHorseDetailScreen, 2);
}

TEST_F(StableScreenTest, TheRecordPagesButtonsPageTheCupListAndSwitchSubPages)
{
    Stable(1, 1);
    HorseInfoF::gHorseInfoSubScreen = 1;
    HorseInfoF::gHorseDetailScreen = 2;
    // A page of the cup list holds nine entries. Going left from 5 would pass the beginning and
    // stops at 1; going right from 1 leads to 10, which exists because the count is 10.
    HorseInfoF::gListStartNo = 5;
    Release(stable->ButHorseCupWinLeft);
    EXPECT_EQ(HorseInfoF::gListStartNo, 1);
    HorseInfoF::gHorseCupWinCount = 10;
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorseCupWinRight);
    EXPECT_EQ(HorseInfoF::gListStartNo, 10);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorseClassG2);
    EXPECT_EQ(HorseInfoF::gHorseDetailClass, 3);
    // To the championship sub-page and back, each with the hold-off.
    HorseInfoF::gHorseChamp = 9;
    HorseInfoF::gHorseDetailChamp = 0;
    // Cleared so that the 500 below has to come from the change of sub-page. The releases that
    // follow still act, because Input calls the press and release passes directly and the hold-off
    // is applied in OnGUI.
    stable->lPressHold = 0;
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButInfo2toInfo3);
    EXPECT_EQ(HorseInfoF::gHorseDetailChamp, 1);
    EXPECT_FLOAT_EQ(stable->lPressHold, 500);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButInfo3AI);
    EXPECT_TRUE(stable->lHorseChampAI);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButInfo3toInfo2);
    EXPECT_EQ(HorseInfoF::gHorseDetailChamp, 0);
    // A busy horse's record page takes no release.
    (*HorseInfoF::gHORCurTrain)[1] = 7;
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButHorseClassInt);
    EXPECT_EQ(HorseInfoF::gHorseDetailClass, 3);
}

TEST_F(StableScreenTest, TheTrainingWindowsListButtonsSwitchTheList)
{
    Stable(1, 1);
    HorseInfoF::gHorseTrainScreen = 1;
    Release(stable->ButTrainTrain);
    // Mode 2 is the list of trainings and mode 1 the list of feeds. The same six rows serve both,
    // so the mode decides what a row starts.
    EXPECT_EQ(stable->lTrainMode, 2);
    Input(Vector2(-100, -100), false, false);
    Release(stable->ButTrainFood);
    EXPECT_EQ(stable->lTrainMode, 1);
}

TEST_F(StableScreenTest, ThePickersArrowsArmOnlyWhereTheyLead)
{
    HorseInfoF::gUserLOCID = 0;
    // The index runs from 0 to 23 for 24 flags. At 0 the left arrow has no target and at 23 the
    // right one has none, so their lights stay off.
    stable->lStartFlagNo = 0;
    Press(stable->ButFlagLeft);
    Press(stable->ButSetup);  // the main screen's rules do not run
    EXPECT_FLOAT_EQ(stable->lSHKFlagLeft, 0);
    EXPECT_FLOAT_EQ(stable->lSHKSetup, 0);
    stable->lStartFlagNo = 23;
    Press(stable->ButFlagRight);
    EXPECT_FLOAT_EQ(stable->lSHKFlagRight, 0);
    Press(stable->ButFlagLeft);
    Press(stable->ButFlagConfirm);
    EXPECT_FLOAT_EQ(stable->lSHKFlagLeft, 100);
    EXPECT_FLOAT_EQ(stable->lSHKFlagConfirm, 100);
    // With the refresh button shown the main screen takes the touches.
    HorseInfoF::gRefreshButton = true;
    Press(stable->ButSetup);
    EXPECT_FLOAT_EQ(stable->lSHKSetup, 100);
}

TEST_F(StableScreenTest, RenamingEditsTheNameWithoutItsLanguageDigit)
{
    Stable(1, 1);
    HorseInfoF::gHorseInfoSubScreen = 1;
    // The first character goes only when it is a language digit: 1Storm is edited as Storm, a name
    // without a digit stays whole, and an empty name stays empty. InputOldName keeps the stored
    // form, digit included.
    const std::pair<const char*, const char*> names[] = {{"1Storm", "Storm"}, {"Storm", "Storm"}, {"", ""}};
    for (const auto& [stored, edited] : names)
    {
        (*HorseInfoF::gHORName)[1] = stored;
        stable->lShowKeyboard = false;
        Input(Vector2(-100, -100), false, false);
        Release(stable->ButChangeName);
        EXPECT_TRUE(stable->lShowKeyboard) << stored;
        EXPECT_EQ(stable->InputHorseName.ToUTF8(), edited);
        EXPECT_EQ(stable->InputOldName.ToUTF8(), stored);
    }
}

// --- The frame ------------------------------------------------------------------

TEST_F(StableScreenTest, InputWaitsForHalfASecondOfGUITimeCountedOncePerFrame)
{
    Stable(1, 1);
    stable->lPressHold = 500;
    // 24 frames of 20 ms make 480 of the 500. Each frame has three GUI events, so a countdown that
    // ran in all of them would take 1440 ms and let the touch through much too early.
    for (int frame = 0; frame < 24; ++frame)
        Frame(Inside(stable->ButSetup), 20, false, true);
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);  // 480 ms: still held off
    // This frame does two things: it counts the last 20 ms, and it lifts the finger so that the
    // next release is a new one.
    Frame(Vector2(-100, -100), 20, false, false);
    Frame(Inside(stable->ButSetup), 20, false, true);
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "Setting");
}

TEST_F(StableScreenTest, TheHoldOffPausesWhileAModalLayerIsUp)
{
    // Three frames of 100 ms pass, one under a message box, one under the keyboard and one free.
    // Just the last is counted, which leaves 400; otherwise the hold-off could run out behind a
    // layer.
    stable->lPressHold = 500;
    MsgBoxF::gMessageMode = 1;
    Frame(Vector2(-100, -100), 100, false, false);
    EXPECT_FLOAT_EQ(stable->lPressHold, 500);
    MsgBoxF::gMessageMode = 0;
    stable->lShowKeyboard = true;
    Frame(Vector2(-100, -100), 100, false, false);
    EXPECT_FLOAT_EQ(stable->lPressHold, 500);
    stable->lShowKeyboard = false;
    Frame(Vector2(-100, -100), 100, false, false);
    EXPECT_FLOAT_EQ(stable->lPressHold, 400);
}

TEST_F(StableScreenTest, AFrameTimeThatIsNoNumberStopsNoCountdown)
{
    stable->lFirstLoadingFinish = true;
    RunV::gTimeElapsed = 0;
    // A NaN taken from a timer makes the timer NaN for good, and its light or wait would never end
    // properly. Update has to turn both NaN and a negative time into 0; 0.05 seconds then give 50
    // ms as usual.
    gStableDeltaTime = std::numeric_limits<float>::quiet_NaN();
    stable->Update();
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 0);
    gStableDeltaTime = -1;
    stable->Update();
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 0);
    gStableDeltaTime = 0.05f;
    stable->Update();
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 50);
    // A clock already spoiled elsewhere is cleared by the pass.
    HorseInfoF::gUserLOCID = 22;
    RunV::gTimeElapsed = std::numeric_limits<float>::quiet_NaN();
    Repaint([&] { stable->OnGUI(); });
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 0);
}

TEST_F(StableScreenTest, TheAutomaticLogInIsDueOnceAnHourAndWaitsForARunningRequest)
{
    stable->lFirstLoadingFinish = true;
    gStableDeltaTime = 0.02f;
    // A date long past, so the log-in is due at once. While another request is running it has to
    // stay unchanged; if it were moved on, the log-in would be lost for an hour.
    HorseInfoF::gAutoConnectTime = "1/01/01 00:00:00";
    DataProcF::gShowConnectBar = true;
    stable->Update();
    EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), "1/01/01 00:00:00");
    DataProcF::gShowConnectBar = false;
    stable->Update();
    EXPECT_TRUE(DataProcF::gShowConnectBar);
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "U01");
    EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), "2026/12/19 11:00:00");
    // Ends the request as a finished connection would. The clock still reads 10:00 and the next
    // log-in is due at 11:00, so the next frame must not start one.
    DataProcF::gShowConnectBar = false;
    DataProcF::gConnectType = "";
    stable->Update();
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    // Off while empty.
    HorseInfoF::gAutoConnectTime = "";
    stable->Update();
    EXPECT_FALSE(DataProcF::gShowConnectBar);
}

// A due time further ahead than the hour the log-in waits was set while the
// clock read later than it does now: the clock put back by a week waits an
// hour, not a week and an hour.
TEST_F(StableScreenTest, AClockPutBackDelaysTheAutomaticLogInByAnHourAtMost)
{
    stable->lFirstLoadingFinish = true;
    gStableDeltaTime = 0.02f;
    // A week and an hour ahead of the clock. More than an hour can only be a leftover, so it is
    // set to now plus an hour, 11:00:00, without a log-in.
    HorseInfoF::gAutoConnectTime = "2026/12/26 11:00:00";
    stable->Update();
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), "2026/12/19 11:00:00");
    // Due within the hour, or not a date at all: left as it is.
    for (const char* due : {"2026/12/19 10:59:59", "2026/12/19 11:00:00", "garbage"})
    {
        HorseInfoF::gAutoConnectTime = due;
        stable->Update();
        EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), due);
    }
    EXPECT_FALSE(DataProcF::gShowConnectBar);
    HorseInfoF::gAutoConnectTime = "2026/12/26 11:00:00";
    stable->Update();
    // 3601 seconds on it is 11:00:01, one second past the corrected time, so the log-in goes out
    // and the next one is due an hour later, at 12:00:01. The Update before this line is needed,
    // since it brings the due time back while the clock still reads 10:00:00.
    GetGameEngine().localNowTicks = [] { return StableNow() + 3601 * DateTime::kTicksPerSecond; };
    stable->Update();
    EXPECT_TRUE(DataProcF::gShowConnectBar);
    EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), "U01");
    EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), "2026/12/19 12:00:01");
}

TEST_F(StableScreenTest, ARequestDimsTheScreenAndKeepsTheTouchesFromIt)
{
    Stable(1, 1);
    // With no hold-off left, the loading bar alone can be what keeps the release from the setup
    // button.
    stable->lPressHold = 0;
    MsgBoxF::gShowLoadingBar = true;
    MsgBoxF::gLoadingScene = "HorseInfo";
    // Keeps the scene load unfinished, so the loading bar is still up when the touch arrives. If
    // the touch got through, the scene name would read Setting.
    kit::Scenes().loadsFinish = false;
    Frame(Inside(stable->ButSetup), 20, false, true);
    EXPECT_FLOAT_EQ(PubF::gDefaultColor.r, 0.3f);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "HorseInfo");
}

// --- Start-up ------------------------------------------------------------------

TEST_F(StableScreenTest, ALaterEntryLoadsItsOwnPicturesButNotTheSharedBars)
{
    LogoScrF::gHorseInfoFirstLoad = false;
    HorseInfoF::gAutoConnectTime = "2026/12/19 10:30:00";
    loads.clear();
    stable = std::make_unique<HorseInfoF>();
    stable->Init();
    EXPECT_TRUE(stable->lFirstLoadingFinish);
    // The stand-ins make no engine textures, so the scene block may stop at
    // the stable horse's silk pictures; then the log-in is switched off.
    const bool scene = stable->TexShirtBG != nullptr;
    EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), scene ? "2026/12/19 10:30:00" : "");
    EXPECT_EQ(HorseInfoF::gUserPrepareShirt, scene);
    int bars = 0, flags = 0, bodies = 0;
    for (const std::string& name : loads)
    {
        // rfind with position 0 tests whether the name begins with the prefix, so a name that has
        // it further on is not counted.
        bars += name.rfind("PU_", 0) == 0 ? 1 : 0;
        flags += name.rfind("flag_", 0) == 0 ? 1 : 0;
        bodies += name.rfind("Horse0", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(flags, 24);
    EXPECT_EQ(bodies, 12);
    EXPECT_NE(std::find(loads.begin(), loads.end(), "Horse012"), loads.end());
    EXPECT_NE(std::find(loads.begin(), loads.end(), "Object_009"), loads.end());
    EXPECT_TRUE((*stable->Texflag)[0] == nullptr);
    EXPECT_TRUE((*stable->Texflag)[24] != nullptr);
    EXPECT_TRUE(stable->TexHL_board != nullptr);
}

TEST_F(StableScreenTest, TheRunnersClothsFollowTheNumberOfRunnersTheSceneMade)
{
    for (const int32_t runners : {2, 4})
    {
        loads.clear();
        // The length of this list stands for the number of runners the scene made.
        // LoadPrivateTexture takes its count from there, and the picture names start at 1, so two
        // runners ask for Cloth_No1 and Cloth_No2 and no more.
        stable->TexHorseClothNo.assign(size_t(runners), nullptr);
        stable->LoadPrivateTexture();
        std::vector<std::string> cloths;
        for (const std::string& name : loads)
            if (name.rfind("Cloth_No", 0) == 0)
                cloths.push_back(name);
        std::vector<std::string> expected;
        for (int32_t i = 1; i <= runners; ++i)
            expected.push_back("Cloth_No" + std::to_string(i));
        EXPECT_EQ(cloths, expected);
    }
}

TEST_F(StableScreenTest, EveryEntrySetsTheTrainingRunsBackToTheirStart)
{
    LogoScrF::gHorseInfoFirstLoad = false;
    (*HorseInfoF::gHORCurTrain)[3] = 6;
    (*HorseInfoF::gHORCurTrain)[4] = 12;
    (*HorseInfoF::gRunHorseDiff)[3] = 0.5f;
    // A position no run starts from, so the check shows it was replaced. Where a horse is set back
    // to depends on its training: horses 3 and 4 get starts of their own, while 5 and 50, which
    // are not training, share z -69.
    HorseInfoF::gRunHorsePos[5] = VexelEngine::Vector3(1, 2, 3);
    stable = std::make_unique<HorseInfoF>();
    stable->Init();
    EXPECT_FLOAT_EQ(HorseInfoF::gRunHorsePos[3].x, 2146.686f);
    EXPECT_FLOAT_EQ(HorseInfoF::gRunHorsePos[3].z, -127.537f);
    EXPECT_FLOAT_EQ(HorseInfoF::gRunHorsePos[4].z, -22);
    EXPECT_FLOAT_EQ(HorseInfoF::gRunHorsePos[5].x, 680);
    EXPECT_FLOAT_EQ(HorseInfoF::gRunHorsePos[5].z, -69);
    EXPECT_FLOAT_EQ(HorseInfoF::gRunHorsePos[50].z, -69);
    EXPECT_FLOAT_EQ((*HorseInfoF::gRunHorseDiff)[3], 0);
}

TEST_F(StableScreenTest, TheFirstEntryClearsTheFirstLoadFlagWhateverItsOutcome)
{
    LogoScrF::gHorseInfoFirstLoad = true;
    loads.clear();
    stable = std::make_unique<HorseInfoF>();
    stable->Init();
    EXPECT_FALSE(LogoScrF::gHorseInfoFirstLoad);
    EXPECT_TRUE(stable->lFirstLoadingFinish);
    // Either the block ran whole and armed the first log-in with the shared
    // bars loaded, or it failed and the log-in stays off.
    const bool bars = std::find(loads.begin(), loads.end(), "PU_logo_bar") != loads.end();
    // The scene block's failure (no engine textures on the stand-ins)
    // switches it off as well.
    const bool scene = stable->TexShirtBG != nullptr;
    // The date long past makes the first log-in due as soon as Update looks. It is set only when
    // both loading blocks came through; in any other case it is empty, which means no automatic
    // log-in.
    EXPECT_EQ(HorseInfoF::gAutoConnectTime.ToUTF8(), bars && scene ? "1/01/01 00:00:00" : "");
}

TEST_F(StableScreenTest, StartOffersThePostingRewardOnce)
{
    LogoScrF::gHorseInfoFirstLoad = false;
    HorseInfoF::gPostFBGetCredits = true;
    // A new screen entered through Start. The static request is cleared as it is taken over into
    // lPostFBMsg, so a later entry does not ask again, and AnswerQuestion deals with the reply
    // once the box closes.
    stable = std::make_unique<HorseInfoF>();
    stable->Start();
    EXPECT_FALSE(HorseInfoF::gPostFBGetCredits);
    EXPECT_TRUE(stable->lPostFBMsg);
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), "Horse Photo Share to Facebook? (Get 20 Credits)");
}

// --- Damaged state ------------------------------------------------------------

TEST_F(StableScreenTest, ACurrentHorseOutsideTheStableIsTakenAsNone)
{
    // Horse 70 is within the count of 80, so a check against the count alone would accept it and
    // reach past the arrays. The three windows are open as well, so that the buttons inside them
    // are tried too.
    HorseInfoF::gUserNoofHorse = 80;  // a count no array holds
    HorseInfoF::gCurHORNo = 70;
    HorseInfoF::gHorseListScreen = 1;
    HorseInfoF::gHorseTrainScreen = 1;
    HorseInfoF::gHorseInfoSubScreen = 1;
    for (const Rect* r : {&stable->ButRace, &stable->ButHorseMoveDown, &stable->ButChangeName, &stable->ButTouchHead})
    {
        Press(*r, 20);
        Input(Vector2(-100, -100), false, false);
        Release(*r);
    }
    Press((*stable->ButHorseListNo)[1]);
    Repaint([&] {
        stable->Draw_Main();
        stable->Draw_HorseList();
    });
    EXPECT_FLOAT_EQ(stable->lSHKRace, 0);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_FALSE(stable->lShowKeyboard);
}
}  // namespace

// --- The parts the screen calls into -----------------------------------------------

namespace
{
// The events table holding one running event of the given number.
void StableRunningEvent(int32_t lEvent)
{
    (*HorseInfoF::gEventStartDate)[1] = "2026/12/19 09:00:00";
    (*HorseInfoF::gEventEvent)[1] = lEvent;
    (*HorseInfoF::gEventActualStartDate)[1] = DateTime{StableNow() - 3600 * DateTime::kTicksPerSecond};
    (*HorseInfoF::gEventActualEndDate)[1] = DateTime{StableNow() + 3600 * DateTime::kTicksPerSecond};
}

TEST_F(StableScreenTest, OnlyTheFirstEntryStartsTheSocialPluginAndFillsTheTrainingItems)
{
    for (const bool first : {true, false})
    {
        // A new plugin record per round, so that the count of init calls belongs to this entry.
        // The prices are set to 0 for the same reason: a price above 0 at 4 must have been filled
        // in by this Init.
        FBF::SocialPlugin() = FBF::Plugin();
        TrainF::ClassInit();
        for (int32_t i = 0; i < TrainF::gTRHCredit->Length(); ++i)
            (*TrainF::gTRHCredit)[i] = 0;
        LogoScrF::gHorseInfoFirstLoad = first;
        stable = std::make_unique<HorseInfoF>();
        stable->Init();
        const std::vector<std::string>& calls = FBF::SocialPlugin().calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "init"), first ? 1 : 0) << first;
        EXPECT_EQ((*TrainF::gTRHCredit)[4] > 0, first) << "the carrot's price";
    }
}

TEST_F(StableScreenTest, StartUpWorksOutTheCupListOnlyForACurrentHorse)
{
    const struct
    {
        int32_t horses, current;
        bool listed;
    } cases[] = {{2, 1, true}, {0, 0, false}, {0, 1, false}, {2, 0, false}};
    for (const auto& c : cases)
    {
        Stable(c.horses, c.current);
        HorseInfoF::gCurHORNo = c.current;
        // 7 and 5 are marks that Init does not produce for this stable, so a change shows that the
        // cup list was worked out. Both a horse count and a current horse are needed: horse 1 of
        // none and horse 0 of two leave the marks alone.
        HorseInfoF::gListStartNo = 7;
        HorseInfoF::gTrainerStatus = 5;
        stable = std::make_unique<HorseInfoF>();
        stable->Init();
        EXPECT_EQ(HorseInfoF::gListStartNo, c.listed ? 1 : 7) << c.horses << " " << c.current;
        EXPECT_EQ(HorseInfoF::gTrainerStatus != 5, c.listed) << c.horses << " " << c.current;
        EXPECT_TRUE(stable->lFirstLoadingFinish);
    }
}

TEST_F(StableScreenTest, TheFrameEndsFinishedTrainingsOnceStartUpHasFinished)
{
    for (const bool ready : {false, true})
    {
        // The finished training belongs to horse 2 while horse 1 is current, so the frame has to
        // look through the whole stable. Its finish time is a minute before the clock, and only
        // lFirstLoadingFinish decides whether it ends.
        Stable(2, 1);
        (*HorseInfoF::gHORCurTrain)[2] = 4;
        (*HorseInfoF::gHORTrainFinishTime)[2] = "2026/12/19 09:59:00";
        stable->lFirstLoadingFinish = ready;
        stable->Update();
        EXPECT_EQ((*HorseInfoF::gHORCurTrain)[2], ready ? 0 : 4) << ready;
    }
}

TEST_F(StableScreenTest, EachOpenWindowSlidesInThroughTheGUIPass)
{
    Stable(1, 1);
    // Longer than the three frames of 20 ms, so no touch is handled while the windows are
    // compared.
    stable->lPressHold = 1000;
    const struct
    {
        int32_t* screen;
        VexelEngine::Vector2* origin;
        bool* closing;
    } windows[] = {{&HorseInfoF::gHorseInfoSubScreen, &HorseInfoF::gHorseDetailVec, &HorseInfoF::gHorseDetailClose},
                   {&HorseInfoF::gHorseTrainScreen, &HorseInfoF::gHorseTrainVec, &HorseInfoF::gHorseTrainClose},
                   {&HorseInfoF::gHorseEquipScreen, &HorseInfoF::gHorseEquipVec, &HorseInfoF::gHorseEquipClose}};
    // One window is open in each round and all three start at -344. The closed ones have to stay
    // there, which shows that each window moves by its own flag and origin.
    for (const auto& open : windows)
    {
        for (const auto& w : windows)
        {
            *w.screen = &w == &open ? 1 : 0;
            w.origin->x = -344;
            *w.closing = false;
        }
        Frame(Vector2(-100, -100), 20, false, false);
        for (const auto& w : windows)
        {
            if (&w == &open)
                EXPECT_GT(w.origin->x, -344);
            else
                EXPECT_FLOAT_EQ(w.origin->x, -344);
        }
    }
}

TEST_F(StableScreenTest, ThePostingAdvancesEveryPassAndAFailedLogInIsReported)
{
    Stable(1, 1);
    HorseInfoF::gPostStatus = 2;
    HorseInfoF::gPostFBProcessGet20Credits = false;
    Frame(Vector2(-100, -100), 20, false, false);
    EXPECT_TRUE(HorseInfoF::gPostFacebook);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_PostFacebook.ToUTF8());

    MsgBoxF::ClassInit();
    HorseInfoF::gPostFacebook = false;
    HorseInfoF::gPostStatus = 0;
    // -1 reports a failed log-in. The pass shows the error and sets the status back to 0, so the
    // message comes once and not in each later pass.
    New_ResultLogger::gFBLoginStatus = -1;
    Frame(Vector2(-100, -100), 20, false, false);
    EXPECT_EQ(New_ResultLogger::gFBLoginStatus, 0);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_PostFacebookError.ToUTF8());
}

TEST_F(StableScreenTest, ABusySocialLogInKeepsTheTouchesFromTheScreen)
{
    for (const int32_t status : {1, 0})
    {
        MsgBoxF::gShowLoadingBar = false;
        MsgBoxF::gLoadingScene = "";
        New_ResultLogger::gFBLoginStatus = status;
        stable->lPressHold = 0;
        Frame(Inside(stable->ButSetup), 20, false, true);
        EXPECT_EQ(MsgBoxF::gShowLoadingBar, status == 0) << status;
        // Lifts the finger after the busy round. Without this frame the release in the second
        // round would count as the same one and fire nothing, even with the log-in idle.
        Frame(Vector2(-100, -100), 20, false, false);
    }
}

TEST_F(StableScreenTest, TheMainViewShowsTheSpecialTrainingAndTheRunningEventsBadges)
{
    Stable(1, 1);
    guitest::GUIState().draws.clear();
    Repaint([&] { stable->Draw_Main(); });
    EXPECT_EQ(DrawsAt(728, 189, 28, 21), 0);
    EXPECT_EQ(DrawsAt(734, 381, 122, 80), 0);
    EXPECT_EQ(DrawsAt(728, 375, 28, 21), 0);

    (*HorseInfoF::gHORSpecialTrain)[1] = PubF::EncodeStr("5");
    // The event began an hour before the clock and ends an hour after it. Number 3 lights the
    // button and sets its badge; number 8, used below with the same times, gives no light.
    StableRunningEvent(3);
    guitest::GUIState().draws.clear();
    Repaint([&] { stable->Draw_Main(); });
    EXPECT_EQ(DrawsAt(728, 189, 28, 21), 1);
    EXPECT_EQ(DrawsAt(734, 381, 122, 80), 1);
    EXPECT_EQ(DrawsAt(728, 375, 28, 21), 1);

    // Another event number, or a code that names no special item.
    (*HorseInfoF::gHORSpecialTrain)[1] = PubF::EncodeStr("4");
    StableRunningEvent(8);
    guitest::GUIState().draws.clear();
    Repaint([&] { stable->Draw_Main(); });
    EXPECT_EQ(DrawsAt(728, 189, 28, 21), 0);
    EXPECT_EQ(DrawsAt(734, 381, 122, 80), 0);
}

TEST_F(StableScreenTest, TheSpecialItemIsOfferedOnTheTrainingListOnlyWhenTheHorseHasOne)
{
    Stable(1, 1);
    HorseInfoF::gHorseTrainScreen = 1;
    stable->lTrainMode = 2;
    const Rect item5 = (*stable->ButTrainItem)[5];
    Press(item5, 1200);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0) << "no special item";
    EXPECT_FLOAT_EQ((*stable->lSHKTrainItem)[5], 0);
    const struct
    {
        const char* code;
        const vx::String* text;
    } items[] = {{"1", &TxtF::MSG_Ginseng}, {"2", &TxtF::MSG_Beer},  {"3", &TxtF::MSG_Mints},
                 {"5", &TxtF::MSG_BigCarrot}, {"13", &TxtF::MSG_Wheat}, {"18", &TxtF::MSG_VTM}};
    for (const auto& item : items)
    {
        MsgBoxF::ClassInit();
        // Left over from the item before, the hold time could open the text early. The special
        // code is stored encoded, so the test has to encode it as well.
        stable->lTrainMsgInterval = 0;
        (*HorseInfoF::gHORSpecialTrain)[1] = PubF::EncodeStr(item.code);
        Press(item5, 1200);
        EXPECT_EQ(MsgBoxF::gMessageMode, 1) << item.code;
        EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), item.text->ToUTF8()) << item.code;
        // An item that is offered also lights its row. At the top of the test, with no special
        // item, the same row stays dark, so the light and the text follow one rule.
        EXPECT_FLOAT_EQ((*stable->lSHKTrainItem)[5], 100);
    }
    // Item 6 is never offered.
    MsgBoxF::ClassInit();
    stable->lTrainMsgInterval = 0;
    (*stable->lSHKTrainItem)[6] = 0;
    Press((*stable->ButTrainItem)[6], 1200);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_FLOAT_EQ((*stable->lSHKTrainItem)[6], 0);
}

TEST_F(StableScreenTest, ATrainingItemsReleaseStartsItsTrainingOnce)
{
    TrainF::SetTranHorseItem();
    // With all prices at 0 the balance cannot refuse a training, and each row's result depends on
    // the mode, the item and the special code alone.
    for (int32_t i = 0; i < TrainF::gTRHCredit->Length(); ++i)
        (*TrainF::gTRHCredit)[i] = 0;
    // The rows do not map to numbers in order: the feeds start 4, 7, 6 and 12, the trainings 8 to
    // 11. Row 5 works in mode 2 only and starts the training whose number is the special code, 13
    // here. 0 stands for a row that starts nothing.
    const struct
    {
        int32_t mode, item;
        const char* special;
        int32_t started;
    } cases[] = {{1, 1, "", 4},  {1, 2, "", 7},  {1, 3, "", 6},   {1, 4, "", 12}, {1, 5, "5", 0},
                 {2, 1, "", 8},  {2, 2, "", 9},  {2, 3, "", 10},  {2, 4, "", 11}, {2, 5, "", 0},
                 {2, 5, "13", 13}, {2, 6, "13", 0}};
    for (const auto& c : cases)
    {
        Stable(1, 1);
        (*HorseInfoF::gHORCurTrain)[1] = 0;
        (*HorseInfoF::gHORSpecialTrain)[1] = c.special[0] != 0 ? PubF::EncodeStr(c.special) : vx::String("");
        HorseInfoF::gHorseTrainScreen = 1;
        stable->lTrainMode = c.mode;
        Input(Vector2(-100, -100), false, false);
        Release((*stable->ButTrainItem)[c.item]);
        EXPECT_EQ((*HorseInfoF::gHORCurTrain)[1], c.started) << c.mode << " " << c.item;
        // The test does not clear isPress between rounds, so a false right after a round that
        // started a training has to come from the screen's own passes.
        EXPECT_EQ(stable->isPress, c.started != 0) << c.mode << " " << c.item;
    }
}

TEST_F(StableScreenTest, AGearItemsReleaseBuysThatItemEvenForABusyHorse)
{
    Stable(1, 1);
    (*HorseInfoF::gHORCurTrain)[1] = 4;
    // The horse is in the middle of a feed, which would stop a training but does not stop gear.
    // Each refusal has its own text: item 3 has reached its top level 5, while item 2 has no
    // higher level opened to it.
    HorseInfoF::gHorseEquipScreen = 1;
    // Item 3 is at the top level; the others cannot be raised.
    (*HorseInfoF::gHORHC)[1] = 5;
    (*HorseInfoF::gHORItemCLevel)[1] = 5;
    Release((*stable->ButEquipItem)[3]);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_ItemIsTop.ToUTF8());
    MsgBoxF::ClassInit();
    Input(Vector2(-100, -100), false, false);
    Release((*stable->ButEquipItem)[2]);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_NotUpgradeItem.ToUTF8());
    // With the window closed the items do nothing.
    MsgBoxF::ClassInit();
    HorseInfoF::gHorseEquipScreen = 0;
    Input(Vector2(-100, -100), false, false);
    Release((*stable->ButEquipItem)[3]);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
}

TEST_F(StableScreenTest, AClassTabRebuildsTheCupListFromItsFirstPage)
{
    Stable(1, 1);
    HorseInfoF::gHorseInfoSubScreen = 1;
    HorseInfoF::gHorseDetailScreen = 2;
    const Rect* tabs[] = {&stable->ButHorseClassInt, &stable->ButHorseClassG1, &stable->ButHorseClassG2,
                          &stable->ButHorseClassG3};
    for (int32_t k = 0; k < 4; ++k)
    {
        // Starts away from 1, so the 1 expected below has to be set by the tab. A list of another
        // class may be shorter, and a start kept from the old one could lie past its end.
        HorseInfoF::gListStartNo = 10;
        Input(Vector2(-100, -100), false, false);
        Release(*tabs[k]);
        EXPECT_EQ(HorseInfoF::gHorseDetailClass, k + 1);
        EXPECT_EQ(HorseInfoF::gListStartNo, 1) << k;
    }
}

TEST_F(StableScreenTest, ThePanelsNameLineShowsTheNameBeingTyped)
{
    Stable(1, 1);
    stable->InputHorseName = "Typed";
    stable->lKeyboard =
        VexelEngine::TouchScreenKeyboard::Open(stable->InputHorseName, VexelEngine::TouchScreenKeyboardType(0));
    // The typed text is read from the keyboard's own field, so it is set there as well as in
    // InputHorseName. Both are filled in both rounds, and lShowKeyboard alone decides which name
    // is shown.
    KeyboardDelegate::Instance().TextField().text = "Typed";
    for (const bool typing : {false, true})
    {
        stable->lShowKeyboard = typing;
        guitest::GUIState().draws.clear();
        Repaint([&] { stable->DrawPanelNameLine(0); });
        // The name being typed, the caret after it.
        EXPECT_EQ(Labelled("Typed|"), typing);
        EXPECT_EQ(Labelled("Horse1"), !typing);
    }
    EXPECT_TRUE(stable->lShowKeyboard) << "still typing";
    // The delegate is one shared instance, so it is destroyed here and does not carry its text
    // into the next test.
    KeyboardDelegate::Destroy();
}

// --- Whole paths through the screen's own touches ------------------------------

// The stable's records saved to the store and committed, as a log-in leaves
// them, with the screen's clock and random source under the test's hand.
class StablePathTest : public StableScreenTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it sets a fixed clock, which the hook below replaces with one
        // that the test can move.
        StableScreenTest::SetUp();
        TrainF::SetTranHorseItem();
        GameEngine& engine = GetGameEngine();
        engine.localNowTicks = [this] { return clockTicks; };
        // The outcome's first draws are planned; later ones (record fillers
        // and keys) come from a fixed generator.
        engine.randomValue = [this] {
            // Planned values are taken from the front, one per draw, so their order has to match
            // the order in which the code draws. When they run out the seeded generator takes
            // over, which keeps each run the same.
            if (!planned.empty())
            {
                const float value = planned.front();
                planned.erase(planned.begin());
                return value;
            }
            return std::uniform_real_distribution<float>(0.0f, 0.999f)(rest);
        };
    }

    void SaveStable(int32_t horses, int32_t cur, int64_t credits)
    {
        // The stable is filled first and saved last. A test that changes a horse after this call
        // has to call Commit again, or the store still holds the old value and ReadBack brings it
        // back.
        HorseInfoF::getUIKey();
        Stable(horses, cur);
        HorseInfoF::gUserName = "1Owner";
        HorseInfoF::gCredits = credits;
        for (int32_t n = 1; n <= horses; ++n)
        {
            (*HorseInfoF::gHORBAllowTrain)[n] = 10;
            (*HorseInfoF::gHORWeight)[n] = 1000;
        }
        Commit();
    }
    // Saves every horse and the user, security and directory records and
    // commits: one save sequence, after which the commits are counted anew.
    void Commit()
    {
        // The horses and the user go first, the security and directory records after them, and
        // DataSave last. Setting commits to 0 at the very end means that a later count of 1 is a
        // save made by the screen and not by this preparation.
        for (int32_t n = 1; n <= HorseInfoF::gUserNoofHorse; ++n)
            HorseInfoF::SaveHorseInfo(n);
        HorseInfoF::SaveUserInfo();
        HorseInfoF::ReEncodeData();
        HorseInfoF::SaveSecurityInfo();
        HorseInfoF::SaveSystemInfo();
        HorseInfoF::DataSave();
        commits = 0;
    }
    // A new start of the process reading the store as the log-in does.
    static void ReadBack()
    {
        // Clears the memory first, so whatever the checks find afterwards came from the store. The
        // key is fetched before any record, then the directory and security records, then the
        // user, the credits and the horses. Callers set the current horse again before they use
        // the screen.
        HorseInfoF::ClassInit();
        HorseInfoF::getUIKey();
        HorseInfoF::getSystemInfo();
        HorseInfoF::getSecurityInfo();
        HorseInfoF::getUserInfo();
        HorseInfoF::getUserCredits();
        HorseInfoF::getAllHorse();
    }
    // Opens a window with its button, each release a touch of its own.
    // The promotion its first opening asks for waits for the windows to
    // close, and takes no touch meanwhile.
    void OpenWindow(const Rect& button)
    {
        Input(Vector2(-100, -100), false, false);
        Release(button);
        stable->UpdateAdvShown();
        // A failed ASSERT leaves this helper only, not the test that called it, so the tests check
        // the window flag themselves after the call.
        ASSERT_FALSE(stable->lAdvShown);
    }
    void Tap(const Rect& r)
    {
        // The idle step makes this touch a new one, the press arms the row and the release starts
        // it, as a finger would.
        Input(Vector2(-100, -100), false, false);
        Press(r);
        Release(r);
    }
    void Advance(int64_t seconds) { clockTicks += seconds * DateTime::kTicksPerSecond; }

    int64_t clockTicks = StableNow();
    std::vector<float> planned;
    std::mt19937 rest{11u};
};

TEST_F(StablePathTest, ACarrotFedThroughTheTrainingWindowEndsByTheClockAgesTheHorseAndIsSaved)
{
    SaveStable(2, 1, 50);
    (*HorseInfoF::gHORAllowTrain)[1] = 5;
    (*HorseInfoF::gHORAge)[1] = 4;
    (*HorseInfoF::gHORAgeTrain)[1] = 59;
    // The three values above were changed after SaveStable had written the horse, so they are
    // saved once more. This also sets the commit count back to 0.
    Commit();
    const int32_t start = (*HorseInfoF::gHORStarting)[1], cornering = (*HorseInfoF::gHORTurnRound)[1];
    const int32_t temper = (*HorseInfoF::gHORControl)[1];
    // Init is not run on this screen, and Update ends no training before start-up has finished.
    stable->lFirstLoadingFinish = true;

    OpenWindow(stable->ButTrain);
    ASSERT_EQ(HorseInfoF::gHorseTrainScreen, 1);
    ASSERT_EQ(stable->lTrainMode, 1);
    // The first row of the feeds is the carrot: weight +10 at the top of
    // its draw, two more energy, no skill gained whichever pair is drawn.
    planned = {0.999f, 0.0f};
    Tap((*stable->ButTrainItem)[1]);
    ASSERT_EQ((*HorseInfoF::gHORCurTrain)[1], 4);
    EXPECT_EQ((*HorseInfoF::gHORTrainSecond)[1], 10);
    // Ten seconds after the clock's 10:00:00. The price of 5 is taken from 50 at the start of the
    // feed, and the single commit holds both the charge and the outcome.
    EXPECT_EQ((*HorseInfoF::gHORTrainFinishTime)[1].ToUTF8(), "2026/12/19 10:00:10");
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    // The outcome is there at once: fed, charged and saved.
    EXPECT_EQ((*HorseInfoF::gHORWeight)[1], 1010);
    EXPECT_EQ((*HorseInfoF::gHORAllowTrain)[1], 7);
    EXPECT_EQ((*HorseInfoF::gHORStarting)[1], start);
    EXPECT_EQ((*HorseInfoF::gHORTurnRound)[1], cornering);
    EXPECT_EQ((*HorseInfoF::gHORControl)[1], temper);
    EXPECT_EQ(HorseInfoF::gCredits, 45);
    EXPECT_EQ((*HorseInfoF::gTrainChange)[1].ToUTF8(), "0~0~0~0~0~0~0~0~0~1~1~");
    EXPECT_EQ(commits, 1);

    // Frames until the finish second itself: still feeding, nothing saved.
    for (int32_t second = 0; second < 10; ++second)
    {
        Advance(1);
        stable->Update();
        Frame(Vector2(-100, -100), 20, false, false);
    }
    EXPECT_EQ((*HorseInfoF::gHORCurTrain)[1], 4);
    EXPECT_EQ((*HorseInfoF::gHORAge)[1], 4);
    EXPECT_EQ(commits, 1);
    // The first second past it ends the training and the year's last
    // training ages the horse.
    Advance(1);
    stable->Update();
    EXPECT_EQ((*HorseInfoF::gHORCurTrain)[1], 0);
    EXPECT_EQ((*HorseInfoF::gHORTrainFinishTime)[1].ToUTF8(), "");
    EXPECT_EQ((*HorseInfoF::gHORTrainSecond)[1], 0);
    // The count of trainings in this year of age stood at 59. Ending this one makes 60, which
    // turns into a year: age 4 becomes 5 and the count starts again at 0.
    EXPECT_EQ((*HorseInfoF::gHORAge)[1], 5);
    EXPECT_EQ((*HorseInfoF::gHORAgeTrain)[1], 0);
    EXPECT_EQ(commits, 2);
    // Later frames apply nothing twice.
    Advance(5);
    // The clock is past the finish again, but the finish time has been emptied, so neither call
    // may add to the count, age the horse or write to the store.
    stable->Update();
    stable->Update();
    EXPECT_EQ((*HorseInfoF::gHORAge)[1], 5);
    EXPECT_EQ((*HorseInfoF::gHORAgeTrain)[1], 0);
    EXPECT_EQ(commits, 2);

    // A new start reads it all back.
    ReadBack();
    EXPECT_EQ(HorseInfoF::gUserNoofHorse, 2);
    EXPECT_EQ(HorseInfoF::gCredits, 45);
    EXPECT_EQ((*HorseInfoF::gHORCurTrain)[1], 0);
    EXPECT_EQ((*HorseInfoF::gHORTrainFinishTime)[1].ToUTF8(), "");
    EXPECT_EQ((*HorseInfoF::gHORWeight)[1], 1010);
    EXPECT_EQ((*HorseInfoF::gHORAllowTrain)[1], 7);
    EXPECT_EQ((*HorseInfoF::gHORStarting)[1], start);
    EXPECT_EQ((*HorseInfoF::gHORAge)[1], 5);
    EXPECT_EQ((*HorseInfoF::gHORAgeTrain)[1], 0);
    EXPECT_EQ((*HorseInfoF::gHORCurTrain)[2], 0);

    // Free again: in the new process the same row starts a new feed.
    HorseInfoF::gCurHORNo = 1;
    OpenWindow(stable->ButTrain);
    Tap((*stable->ButTrainItem)[1]);
    EXPECT_EQ((*HorseInfoF::gHORCurTrain)[1], 4);
    // The balance read back was 45, and the second feed costs 5 again. This shows that the saved
    // horse is free to train and that the price did not change.
    EXPECT_EQ(HorseInfoF::gCredits, 40);
}

TEST_F(StablePathTest, AGearLevelTheBalanceCannotPayIsRefusedThroughTheEquipmentWindow)
{
    SaveStable(1, 1, 4);
    // Item A at level 1 of 3: the second level costs 5.
    (*HorseInfoF::gHORHA)[1] = 1;
    (*HorseInfoF::gHORItemALevel)[1] = 3;
    Commit();
    ASSERT_EQ(HorseInfoF::getItemCredits(1).ToUTF8(), "5");
    // A full copy of the store, taken after the commit. Comparing it after the refusal shows that
    // no record was rewritten, which the commit count alone would not, as it counts flushes and
    // not writes.
    const std::map<std::string, std::string> stored = prefs;

    OpenWindow(stable->ButEquip);
    ASSERT_EQ(HorseInfoF::gHorseEquipScreen, 1);
    Tap((*stable->ButEquipItem)[1]);
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_EQ(MsgBoxF::gMessagePeople, 1);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_NoCredit.ToUTF8());
    EXPECT_EQ(HorseInfoF::gCredits, 4);
    EXPECT_EQ((*HorseInfoF::gHORHA)[1], 1);
    EXPECT_EQ((*HorseInfoF::gHORItemALevel)[1], 3);
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(prefs, stored);
    // The memory is thrown away and read again, so the balance of 4 and level 1 are confirmed from
    // the store as well.
    ReadBack();
    EXPECT_EQ(HorseInfoF::gCredits, 4);
    EXPECT_EQ((*HorseInfoF::gHORHA)[1], 1);

    // One credit more and the same press buys it.
    MsgBoxF::ClassInit();
    HorseInfoF::gCurHORNo = 1;
    // Exactly the price: a balance equal to the cost is enough and ends at 0. Commit brings the
    // store in line with it before the purchase and sets the count to 0, so the 1 below is the
    // purchase itself.
    HorseInfoF::gCredits = 5;
    Commit();
    OpenWindow(stable->ButEquip);
    Tap((*stable->ButEquipItem)[1]);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(HorseInfoF::gCredits, 0);
    EXPECT_EQ((*HorseInfoF::gHORHA)[1], 2);
    EXPECT_EQ(commits, 1);
}
}  // namespace
