// The message box under scripted touches: its pages and button sets, the
// 500 ms lock-out, one action per release however many GUI events the
// frame has, the question's answer, the slide, the resting places, and a
// box opened while the previous one slides out.
#include "ScreenKitTestSupport.h"

#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"

using VexelEngine::Vector2;

namespace
{
const Vector2 kNext(751, 514), kPrev(626, 514), kYes(600, 514), kNo(744, 514), kNowhere(-100, -100);

class MessageBoxTest : public ScreenKitTest
{
protected:
    void SetUp() override
    {
        ScreenKitTest::SetUp();
        TxtF::Init_Font(1);
        MsgBoxF::TexMB_box = kit::Picture(830, 170);
        MsgBoxF::TexMB_Next_box = kit::Picture(125, 53);
        MsgBoxF::TexMB_Prev_box = kit::Picture(125, 53);
        MsgBoxF::TexMB_Back_box = kit::Picture(125, 53);
        MsgBoxF::TexMB_YesNo_box = kit::Picture(287, 53);
        MsgBoxF::TexMB_Back_Next_Prev_box_light = kit::Picture(125, 53);
        MsgBoxF::TexMB_YesNo_Yes_light = kit::Picture(140, 53);
        MsgBoxF::TexMB_YesNo_No_light = kit::Picture(140, 53);
        MsgBoxF::TexMB_GirlPic = kit::Picture(150, 200);
    }

    void Open(int32_t mode, std::initializer_list<std::pair<int, const char*>> texts)
    {
        for (const auto& [index, text] : texts)
            (*MsgBoxF::gMessage)[index] = text;
        MsgBoxF::gMessagePeople = 1;
        MsgBoxF::gMessageMode = mode;
    }

    // One frame of ms milliseconds: a layout, a repaint and a pointer
    // event, each drawing the box while it is open; only the first sees
    // the frame's time.
    void Frame(float ms, bool held = false, bool released = false, Vector2 at = kNowhere,
               Vector2 rest = Vector2(0, 380))
    {
        kit::ScriptedPointer().held = held;
        kit::ScriptedPointer().releasedThisFrame = released;
        guitest::GUIState().draws.clear();
        RunV::gTimeElapsed = ms;
        for (VexelEngine::EventType type :
             {VexelEngine::EventType_Layout, VexelEngine::EventType_Repaint,
              released ? VexelEngine::EventType_MouseUp : VexelEngine::EventType_MouseDown})
        {
            Event(type, at, [&] {
                if (MsgBoxF::gMessageMode > 0)
                    MsgBoxF::Draw_MsgBox(rest);
            });
            RunV::gTimeElapsed = 0;
        }
    }
    void Wait(float ms)
    {
        for (float t = 0; t < ms; t += 50)
            Frame(50);
    }
    // A press and release of the pointer at a place: one frame held, the
    // next released.
    void Tap(Vector2 at)
    {
        Frame(50, true, false, at);
        Frame(50, false, true, at);
    }
    int Labels() const { return int(Draws("label").size()); }
};

TEST_F(MessageBoxTest, PagesAndButtonSets)
{
    struct Case
    {
        std::vector<std::pair<int, const char*>> texts;
        // Button set and paragraphs shown on each page, Next pressed between.
        std::vector<std::pair<int, int>> pages;
    };
    const std::vector<Case> cases = {
        {{{1, "One"}}, {{4, 1}}},
        {{{1, "One"}, {2, "Two"}}, {{4, 2}}},
        {{{1, "One"}, {3, "Three"}}, {{1, 1}, {3, 1}}},
        {{{1, "A"}, {2, "B"}, {3, "C"}, {5, "E"}, {6, "F"}}, {{1, 2}, {2, 1}, {3, 2}}},
    };
    for (const Case& c : cases)
    {
        MsgBoxF::ClassInit();
        for (const auto& [index, text] : c.texts)
            (*MsgBoxF::gMessage)[index] = text;
        MsgBoxF::gMessageMode = 1;
        Wait(600);
        for (size_t page = 0; page < c.pages.size(); ++page)
        {
            Frame(50);
            SCOPED_TRACE("page " + std::to_string(page + 1));
            EXPECT_EQ(MsgBoxF::gMessageButton, c.pages[page].first);
            EXPECT_EQ(Labels(), c.pages[page].second);
            if (page + 1 < c.pages.size())
                Tap(kNext);
        }
    }
    // Previous on page 3 returns to page 2 and its set.
    Tap(kPrev);
    Frame(50);
    EXPECT_EQ(MsgBoxF::gMessageNo, 3);
    EXPECT_EQ(MsgBoxF::gMessageButton, 2);
}

TEST_F(MessageBoxTest, OneParagraphSitsLowerThanTwo)
{
    Open(1, {{1, "Only"}});
    Wait(300);
    Frame(0);
    const auto one = Draws("label");
    ASSERT_EQ(one.size(), 1u);
    const float fy = TxtF::gFont_14_14.y;
    EXPECT_FLOAT_EQ(one[0].position.m_YMin * fy, 380 + 38);
    EXPECT_FLOAT_EQ(one[0].position.m_XMin * TxtF::gFont_14_14.x, 240);
    (*MsgBoxF::gMessage)[2] = "Second";
    Frame(0);
    const auto two = Draws("label");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FLOAT_EQ(two[0].position.m_YMin * fy, 380 + 30);
    EXPECT_FLOAT_EQ(two[1].position.m_YMin * fy, 380 + 65);
}

TEST_F(MessageBoxTest, ButtonsWaitHalfASecondThenActOncePerRelease)
{
    Open(1, {{1, "One"}, {3, "Three"}, {5, "Five"}});
    Frame(100);
    Frame(50, true, false, kNext);
    Frame(50, false, true, kNext);  // 200 ms in: locked out
    EXPECT_EQ(MsgBoxF::gMessageNo, 1);
    Wait(300);
    // One release, three GUI events in its frame: one page turned.
    Tap(kNext);
    EXPECT_EQ(MsgBoxF::gMessageNo, 3);
    // A release that stays on in the next frame (no frame without a
    // release between) does not fire the same button again.
    Frame(50, false, true, kNext);
    EXPECT_EQ(MsgBoxF::gMessageNo, 3);
    Frame(50);
    Frame(50, false, true, kNext);
    EXPECT_EQ(MsgBoxF::gMessageNo, 5);
    // A release outside every button does nothing.
    Frame(50);
    Frame(50, false, true, Vector2(100, 100));
    EXPECT_EQ(MsgBoxF::gMessageNo, 5);
    EXPECT_FALSE(MsgBoxF::gMessageBoxClose);
}

TEST_F(MessageBoxTest, AnswerOfAQuestionAndTheSlide)
{
    Open(2, {{1, "Sure?"}});
    Frame(50);
    EXPECT_FLOAT_EQ(MsgBoxF::gMessageBoxVec.y, 641 - 261 * 50 / 200.0f);
    Wait(600);
    EXPECT_FLOAT_EQ(MsgBoxF::gMessageBoxVec.y, 380);
    EXPECT_EQ(MsgBoxF::gMessageButton, 5);
    Tap(kYes);
    EXPECT_EQ(MsgBoxF::gMessageResult, 1);
    EXPECT_TRUE(MsgBoxF::gMessageBoxClose);
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
    Wait(250);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(MsgBoxF::gMessageResult, 1);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), "");
    // The next box clears the answer on its first draw.
    Open(2, {{1, "Again?"}});
    Frame(50);
    EXPECT_EQ(MsgBoxF::gMessageResult, 0);
    Wait(600);
    Tap(kNo);
    EXPECT_EQ(MsgBoxF::gMessageResult, 2);
}

TEST_F(MessageBoxTest, PressShowsTheHighlightAndOnlyTheReleaseActs)
{
    Open(1, {{1, "One"}, {3, "Three"}});
    Wait(600);
    Frame(20, true, false, kNext);
    Frame(20, true, false, kNext);
    EXPECT_EQ(MsgBoxF::gMessageNo, 1);
    const auto draws = Draws("texture");
    bool highlight = false;
    for (const auto& d : draws)
        highlight |= d.position.m_XMin == 688 && d.position.m_YMin == 380 + 107 && d.position.m_Width == 125;
    EXPECT_TRUE(highlight);
    EXPECT_GT(MsgBoxF::lSHKNext, 0);
    Frame(50);
    Frame(50);
    EXPECT_LE(MsgBoxF::lSHKNext, 0);
}

TEST_F(MessageBoxTest, TheRaceScreensRestingPlaceMovesTheButtons)
{
    Open(1, {{1, "One"}});
    Frame(50, false, false, kNowhere, Vector2(0, 460));
    EXPECT_FLOAT_EQ(MsgBoxF::ButNextClose.m_YMin, 568);
    Frame(50);
    EXPECT_FLOAT_EQ(MsgBoxF::ButNextClose.m_YMin, 488);
    Screen(1136, 640);
    Frame(50);
    EXPECT_FLOAT_EQ(MsgBoxF::ButNextClose.m_XMin, 689.0f / 960 * 1136);
}

TEST_F(MessageBoxTest, ABoxOpenedWhileTheLastSlidesOutIsShown)
{
    Open(1, {{1, "First"}});
    Wait(600);
    Tap(kNext);  // Close (set 4)
    ASSERT_TRUE(MsgBoxF::gMessageBoxClose);
    // A server reply reports an error meanwhile.
    MsgBoxF::ShowInfo("Connection failed");
    Wait(300);
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), "Connection failed");
    Wait(300);
    EXPECT_FLOAT_EQ(MsgBoxF::gMessageBoxVec.y, 380);
    Frame(0);
    ASSERT_EQ(Labels(), 1);
    EXPECT_EQ(Draws("label")[0].text, "Connection failed");
    // The same text opened again is a new box too.
    Wait(600);
    Tap(kNext);
    ASSERT_TRUE(MsgBoxF::gMessageBoxClose);
    MsgBoxF::ShowInfo("Connection failed");
    Wait(300);
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_FALSE(MsgBoxF::gMessageBoxClose);
    // Closing with nothing new opened ends the box.
    Wait(600);
    Tap(kNext);
    Wait(300);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
}

TEST_F(MessageBoxTest, PictureNumbersOutOfRangeFallBack)
{
    for (const auto& [girl, trainer, expectGirl, expectTrainer] :
         {std::tuple{0, 0, 2, 3}, std::tuple{7, 6, 2, 3}, std::tuple{6, 5, 6, 5}, std::tuple{1, 1, 1, 1}})
    {
        MsgBoxF::gMessageGirl = girl;
        MsgBoxF::gMessageTrainer = trainer;
        MsgBoxF::LoadPeopleTexture();
        EXPECT_EQ(MsgBoxF::gMessageGirl, expectGirl);
        EXPECT_EQ(MsgBoxF::gMessageTrainer, expectTrainer);
    }
}
}  // namespace
