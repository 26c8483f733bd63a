// The profile screen's state on a fresh object, its start (pictures asked
// for by name, the free-coins notice), its hit areas on three screens,
// the press pass's lights, the lights' drawing and countdown, and the GUI
// frame's dimming, input hold, refresh waits and box follow-ups.
#include "ProfileScreenSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "Game/FBF.h"
#include "Game/FBFResultLogger.h"
#include "Game/TxtF.h"
#include "Runtime/Scripting/InternalCallTable.h"

using VexelEngine::Rect;
using VexelEngine::Vector2;

namespace
{
// Compares the four numbers one by one with a few rounding steps of tolerance, because scaled
// coordinates such as 1024.7667 have no exact float. The checks are not fatal, so a wrong
// rectangle reports each side that differs, with the label what.
void ProfileExpectRect(const Rect& r, float x, float y, float w, float h, const char* what)
{
    EXPECT_FLOAT_EQ(r.m_XMin, x) << what;
    EXPECT_FLOAT_EQ(r.m_YMin, y) << what;
    EXPECT_FLOAT_EQ(r.m_Width, w) << what;
    EXPECT_FLOAT_EQ(r.m_Height, h) << what;
}

TEST_F(ProfileScreenTest, AFreshScreenStartsOnItsDefaults)
{
    // A second object is needed here: the bench's own screen has already been through Init_Button
    // in SetUp, while this one has only been constructed.
    vx::Ref<UserInfoF> fresh = vx::New<UserInfoF>();
    EXPECT_EQ(fresh->lMainScreen, 0);
    EXPECT_FLOAT_EQ(fresh->lPressHold, 500);
    for (int32_t side : {fresh->lChampScreen, fresh->lCupChampScreen, fresh->lHorseChampScreen, fresh->lWorldScreen})
        EXPECT_EQ(side, 2);
    EXPECT_EQ(fresh->lChampHistoryType, 1);
    EXPECT_EQ(fresh->lCupChampHistoryType, 1);
    EXPECT_EQ(fresh->lCupWinClass, 8);
    EXPECT_EQ(fresh->lCupWinINT, 1);
    EXPECT_EQ(fresh->lCupSelect, 1);
    // A length of 11 gives the ten rows of a page the indices 1 to 10, so row n is addressed as
    // [n] throughout these tests. Slot 0 belongs to no row.
    EXPECT_EQ(fresh->ButCMNoofHorse->Length(), 11);
    EXPECT_EQ(fresh->ButFDDelete->Length(), 11);
    EXPECT_EQ(fresh->lSHKCupChampNoofHorse->Length(), 11);
    EXPECT_EQ(fresh->TexHI_number_tag->Length(), 5);
    EXPECT_EQ(fresh->lFBWWW->Length(), 101);
    // This and the next value are class statics, not part of the fresh object. They outlive a
    // screen, so what is seen here rests on the ClassInit call in SetUp.
    EXPECT_EQ(UserInfoF::lFBGetPic->Length(), 101);
    EXPECT_FALSE(UserInfoF::lFBGetAllPic);
    // Every other field starts at zero, false or absent.
    EXPECT_EQ(fresh->lPressPos.x, 0);
    EXPECT_EQ(fresh->lPressPos.y, 0);
    EXPECT_FALSE(fresh->lButtonUp);
    EXPECT_FALSE(fresh->isPress);
    EXPECT_FALSE(fresh->lShowKeyboard);
    EXPECT_FALSE(fresh->lKeyboard);
    EXPECT_FLOAT_EQ(fresh->lRefreshTime, 0);
}

TEST_F(ProfileScreenTest, StartAsksForItsPicturesInOrderAndLeavesTheSideChoiceOutWithoutTheJockeySide)
{
    for (bool open : {true, false})
    {
        LangF::gOpenJockey = open;
        // The recorder only appends, so without this the second pass would count the first pass's
        // 60 names as well.
        loaded.clear();
        vx::Ref<UserInfoF> fresh = vx::New<UserInfoF>();
        // The loading bar and the page number are put on values that Init must change, so the
        // checks at the end of the loop show a real reset and not a starting value.
        MsgBoxF::gShowLoadingBar = true;
        fresh->lMainScreen = 4;
        fresh->Init();
        // Without the jockey side one request, UD_ranking2_btn, drops out. It comes before index
        // 41, so later names move up by one: the bar picture from 42 to 41, the total title from
        // 55 to 54. The assertion is fatal because a shorter list would make the indexing below
        // run past its end.
        ASSERT_EQ(loaded.size(), open ? 60u : 59u) << open;
        EXPECT_EQ(loaded.front(), "SH_back_button_light");
        EXPECT_EQ(loaded[1], "UD_bg");
        EXPECT_EQ(loaded[open ? 42 : 41], "UD_ranking_palyer_bar");
        EXPECT_EQ(loaded[open ? 55 : 54], "UD_total_title");
        EXPECT_EQ(loaded.back(), "HI_number_tag4");
        EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "UD_ranking2_btn"), open ? 1 : 0);
        EXPECT_EQ(bool(fresh->TexUD_ranking2_btn), open);
        EXPECT_TRUE(fresh->TexUD_total_title);
        // The numbered tag pictures fill slots 1 to 4; slot 0 stays empty after Init too.
        EXPECT_FALSE((*fresh->TexHI_number_tag)[0]);
        EXPECT_TRUE((*fresh->TexHI_number_tag)[4]);
        EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
        EXPECT_EQ(fresh->lMainScreen, 0);
    }
}

TEST_F(ProfileScreenTest, AMissingPictureLeavesItsFieldEmptyAndTheRestLoad)
{
    // This replaces the bench's recording loader for the one test, so loaded gets no names here.
    // TearDown puts the engine's own loader back, and nothing has to be restored at the end.
    GetGameEngine().resourcesLoad = [](const vx::String& name) {
        return name == vx::String("UD_bg") ? vx::Ref<vx::ScriptObject>() : kit::Picture(10, 10);
    };
    screen->Init();
    EXPECT_FALSE(screen->TexUD_bg);
    EXPECT_TRUE(screen->TexUD_add_fds_box);
    // The page draws without its background.
    Repaint([&] { screen->Draw_Main(); });
    EXPECT_FALSE(Draws("label").empty());
}

TEST_F(ProfileScreenTest, TheFreeCoinsNoticeOpensWhileEitherRewardWaits)
{
    // Each row holds the registration coins, the social-network coins and whether the notice is
    // due. One amount above zero is enough, whichever it is.
    for (const auto& [info, fb, shown] : {std::tuple{0, 0, false}, std::tuple{0, 4, true}, std::tuple{3, 0, true}})
    {
        // Closes the box the pass before left open. The second row opens one, so without this the
        // third row could pass on a leftover message mode.
        MsgBoxF::ClassInit();
        HorseInfoF::gUserRegInfoCoin = info;
        HorseInfoF::gUserRegFBCoin = fb;
        vx::Ref<UserInfoF> fresh = vx::New<UserInfoF>();
        fresh->Init();
        EXPECT_EQ(fresh->lFirstMsg, shown);
        // The tests here use mode 1 for a notice with a single button and mode 2 for a question
        // with yes and no.
        EXPECT_EQ(MsgBoxF::gMessageMode, shown ? 1 : 0);
        if (shown)
        {
            EXPECT_EQ(MsgBoxF::gMessagePeople, 1);
            EXPECT_EQ((*MsgBoxF::gMessage)[1], TxtF::MSG_GetFreeDiamonds);
        }
    }
}

TEST_F(ProfileScreenTest, HitAreasOnTheDesignScreenAndTwoOthers)
{
    // SetUp has already laid these out for the design screen. Rows sit at an even distance: the
    // delete buttons run from y 97 in row 1 to y 511 in row 10, which is 414 over nine steps, or
    // 46 a row.
    ProfileExpectRect(screen->ButMainBack, 866, 13, 90, 54, "main back");
    ProfileExpectRect(screen->ButMainChangeName, 526, 39, 54, 43, "change name");
    ProfileExpectRect(screen->ButCMHistory, 866, 211, 90, 54, "history");
    ProfileExpectRect(screen->ButCCMTempRefresh, 866, 211, 90, 54, "temp refresh");
    ProfileExpectRect(screen->InputMemberArea, 567, 179, 257, 38, "member id");
    ProfileExpectRect((*screen->ButCMNoofHorse)[10], 737, 517, 102, 41, "champ row 10");
    ProfileExpectRect((*screen->ButHMNoofHorse)[10], 737, 517, 102, 41, "horse row 10");
    ProfileExpectRect((*screen->ButCCMNoofHorse)[10], 765, 476, 66, 41, "cup row 10");
    ProfileExpectRect((*screen->ButFDDelete)[10], 769, 511, 65, 39, "delete row 10");
    ProfileExpectRect((*screen->ButFDDelete)[1], 769, 97, 65, 39, "delete row 1");
    // Views of one page share their places.
    EXPECT_EQ(screen->ButCMJockey, screen->ButCMHistoryJockey);
    EXPECT_EQ(screen->ButFDAllRanking, screen->ButFDChange);
    EXPECT_EQ(screen->ButWRRankNext, screen->ButFDRankNext);

    Screen(1136, 640);
    // The rectangles are stored, not worked out at each touch, so a new screen size counts only
    // after another layout. Width and height scale separately from 960 by 640: here x is 866 *
    // 1136 / 960 = 1024.7667 and the width 90 becomes 106.5, while y keeps its 13.
    screen->Init_Button();
    ProfileExpectRect(screen->ButMainBack, 1024.7667f, 13, 106.5f, 54, "1136 back");
    Screen(1024, 768);
    // Both directions scale now, x by 1024 / 960 and y by 768 / 640 = 1.2. Row 10's top goes from
    // 517 to 620.4 and its height from 41 to 49.2.
    screen->Init_Button();
    ProfileExpectRect(screen->ButMainBack, 923.7333f, 15.6f, 96, 64.8f, "1024 back");
    ProfileExpectRect((*screen->ButCMNoofHorse)[10], 786.1333f, 620.4f, 108.8f, 49.2f, "1024 champ row 10");
}

TEST_F(ProfileScreenTest, LayoutLeavesRowZeroAndWithoutTheJockeySideItsSideButtonsAlone)
{
    // A rectangle that no button gets from the layout, so a field the layout skips can be told
    // from one it has written. It goes on a new object because the bench's screen was already laid
    // out with the jockey side on.
    const Rect marker(1, 2, 3, 4);
    vx::Ref<UserInfoF> fresh = vx::New<UserInfoF>();
    (*fresh->ButCMNoofHorse)[0] = marker;
    fresh->ButCMJockey = marker;
    fresh->ButCCMTempAI = marker;
    // The layout also drops the button remembered as held. The name and the time get values first
    // so that the clearing can be seen.
    PubF::gButLastStr = "ButOld";
    PubF::gButInterval = 300;
    LangF::gOpenJockey = false;
    fresh->Init_Button();
    EXPECT_EQ((*fresh->ButCMNoofHorse)[0], marker);
    EXPECT_EQ(fresh->ButCMJockey, marker);
    EXPECT_EQ(fresh->ButCCMTempAI, marker);
    // With the side buttons gone the history button takes the upper slot, y 79 in place of 211.
    // The world ranking's side button keeps that same slot on its own page, as checked below.
    ProfileExpectRect(fresh->ButCMHistory, 866, 79, 90, 54, "history moves up");
    ProfileExpectRect(fresh->ButCCMHistory, 866, 79, 90, 54, "cup history moves up");
    ProfileExpectRect(fresh->ButCCMTempRefresh, 866, 79, 90, 54, "refresh moves up");
    ProfileExpectRect(fresh->ButWRJockey, 866, 79, 90, 54, "world ranking keeps its sides");
    ProfileExpectRect(fresh->ButFDTRAI, 641, 477, 193, 73, "friends' times keep theirs");
    EXPECT_EQ(PubF::gButLastStr.ToUTF8(), "");
    EXPECT_FLOAT_EQ(PubF::gButInterval, 0);
}

// --- The press pass ------------------------------------------------------------

class ProfilePressTest : public ProfileScreenTest
{
protected:
    // Runs the press pass alone, without OnGUI, so the input hold and the states that block the
    // frame play no part. The result starts as true so that an expected false proves the pass has
    // run. The pointer is let go afterwards, or the next call would start with a held finger.
    bool Press(Vector2 at, bool held = true)
    {
        kit::ScriptedPointer().held = held;
        bool result = true;
        Event(VexelEngine::EventType_MouseDown, at, [&] { result = screen->MouseDown(); });
        kit::ScriptedPointer().held = false;
        return result;
    }
};

TEST_F(ProfilePressTest, NothingHeldLightsNothingAndClearsTheHeldButton)
{
    // A button left over from an earlier press must be forgotten as soon as nothing is held. The
    // press position then goes to (-100, -100), which lies outside the screen and so inside no
    // button.
    PubF::gButLastStr = "ButMainBack";
    PubF::gButInterval = 10;
    EXPECT_FALSE(Press(Centre(screen->ButMainBack), false));
    EXPECT_FLOAT_EQ(screen->lSHKBack, 0);
    EXPECT_EQ(screen->lPressPos, Vector2(-100, -100));
    EXPECT_EQ(PubF::gButLastStr.ToUTF8(), "");
    EXPECT_FLOAT_EQ(PubF::gButInterval, 0);
}

TEST_F(ProfilePressTest, MainPageLightsAndTheirTimes)
{
    // Pairs each button with the light it sets and the time that light gets, through pointers to
    // members. The light is first put to 7, so a time that was added and not set would show as 107
    // in place of 100.
    for (const auto& [button, light, value] :
         {std::tuple{&UserInfoF::ButMainBack, &UserInfoF::lSHKBack, 100.0f},
          std::tuple{&UserInfoF::ButMainFB, &UserInfoF::lSHKButton1, 100.0f},
          std::tuple{&UserInfoF::ButMainCupWin, &UserInfoF::lSHKButton2, 50.0f},
          std::tuple{&UserInfoF::ButMainRefresh, &UserInfoF::lSHKButton3, 100.0f},
          std::tuple{&UserInfoF::ButMainFriendRanking, &UserInfoF::lSHKButton4, 100.0f}})
    {
        (*screen).*light = 7;
        EXPECT_FALSE(Press(Centre((*screen).*button)));
        EXPECT_FLOAT_EQ((*screen).*light, value);
    }
    // The change-name button and the ranking buttons are not lit; an edge
    // lights nothing.
    screen->lSHKBack = 0;
    Press(Centre(screen->ButMainChangeName));
    // The back button begins at x 866, so this point lies exactly on its left edge, with y 40 well
    // inside 13 to 67. A touch on the edge does not count as a hit.
    Press(Vector2(866, 40));
    EXPECT_FLOAT_EQ(screen->lSHKBack, 0);
    EXPECT_EQ(screen->lMainScreen, 0);
}

TEST_F(ProfilePressTest, ChampionshipLightsFollowTheSubPageTheListAndTheBounds)
{
    screen->lMainScreen = 1;
    Press(Centre(screen->ButCMHistory));
    // The light belongs to the slot, not to the button's meaning: history in the third slot lights
    // lSHKButton3, and once it has moved up to the first slot it lights lSHKButton1.
    EXPECT_FLOAT_EQ(screen->lSHKButton3, 50);
    LangF::gOpenJockey = false;
    // The switch alone moves nothing. Centre reads the stored rectangle, so the layout has to run
    // again after each change of the side setting, here and when it is turned back on.
    screen->Init_Button();
    Press(Centre(screen->ButCMHistory));
    EXPECT_FLOAT_EQ(screen->lSHKButton1, 50);
    LangF::gOpenJockey = true;
    screen->Init_Button();

    // A page shows ten ranks, so a list starting at 481 still has a page after it, and one
    // starting at 491 ends at rank 500 and has none. The next arrow stays dark there.
    for (const auto& [start, lit] : {std::pair{481, true}, std::pair{491, false}})
    {
        screen->lSHKRankNext = 0;
        UserInfoF::gRankingStart = start;
        Press(Centre(screen->ButCMRankNext));
        EXPECT_EQ(screen->lSHKRankNext > 0, lit) << start;
    }
    // A gift list open: the row cells still light, the column and arrows not.
    screen->getChampRanking(2);
    DataProcF::gShowConnectBar = false;
    // A row's rank is the start plus the row minus one. From 11, row 3 is rank 13, the entry just
    // below that gets two horses, and row 4 is rank 14, which gets none.
    UserInfoF::gRankingStart = 11;
    (*UserInfoF::gJChampNoofHorse)[13] = 2;
    screen->lCMDisplayNoofHorse = 5;
    screen->lSHKButton1 = screen->lSHKRankPrev = 0;
    Press(Centre(screen->ButCMJockey));
    Press(Centre(screen->ButCMRankPrev));
    EXPECT_FLOAT_EQ(screen->lSHKButton1, 0);
    EXPECT_FLOAT_EQ(screen->lSHKRankPrev, 0);
    Press(Centre((*screen->ButCMNoofHorse)[3]));
    EXPECT_FLOAT_EQ((*screen->lSHKChampNoofHorse)[3], 100);
    // Row 4 (rank 14) has no gift horses on the side shown.
    Press(Centre((*screen->ButCMNoofHorse)[4]));
    EXPECT_FLOAT_EQ((*screen->lSHKChampNoofHorse)[4], 0);
    // The history's arrows light to 81.
    screen->lChampHistory = 1;
    // The page from 91 ends at rank 100, the end of the history, so its next arrow must stay dark.
    // The light is cleared first because an earlier press in this test has set it.
    UserInfoF::gRankingStart = 91;
    screen->lSHKRankNext = 0;
    Press(Centre(screen->ButCMHistoryRankNext));
    EXPECT_FLOAT_EQ(screen->lSHKRankNext, 0);
}

TEST_F(ProfilePressTest, FriendsLightsSkipThePlayerAndEmptyRowsAndTheOpenBoxHidesTheRest)
{
    screen->lMainScreen = 4;
    // A row finds its friend in two steps: the sort table gives the record number for the rank,
    // and the record gives the user id. Row 1 leads to record 2 with id 77, the player, and is
    // skipped. Row 2 leads to record 3 with id 90 and lights.
    HorseInfoF::gUserID = 77;
    (*UserInfoF::gFBRecordSortID)[1] = 2;
    (*UserInfoF::gFBRecordSortID)[2] = 3;
    (*UserInfoF::gFBRecordUserID)[2] = 77;  // the player's own row
    (*UserInfoF::gFBRecordUserID)[3] = 90;
    Press(Centre((*screen->ButFDDelete)[1]));
    Press(Centre((*screen->ButFDDelete)[3]));  // no friend record there
    EXPECT_FLOAT_EQ((*screen->lSHKFDDelete)[1], 0);
    EXPECT_FLOAT_EQ((*screen->lSHKFDDelete)[3], 0);
    Press(Centre((*screen->ButFDDelete)[2]));
    EXPECT_FLOAT_EQ((*screen->lSHKFDDelete)[2], 100);

    screen->lSelectFriendRanking = true;
    Press(Centre(screen->ButFDAI));
    EXPECT_FLOAT_EQ(screen->lSHKFDAI, 50);

    screen->lFDAddFriend = 1;
    // With the add-friend box open the page's own buttons below it are out of reach, and just the
    // box's confirm and back buttons answer. Both page lights are cleared so that a press reaching
    // through would show.
    screen->lSHKButton1 = screen->lSHKButton2 = 0;
    Press(Centre(screen->ButFDTimeRecord));
    Press(Centre(screen->ButFDAllRanking));
    EXPECT_FLOAT_EQ(screen->lSHKButton1, 0);
    EXPECT_FLOAT_EQ(screen->lSHKButton2, 0);
    Press(Centre(screen->ButFDAddConfirm));
    Press(Centre(screen->ButFDBack));
    EXPECT_FLOAT_EQ(screen->lSHKAddConfirm, 100);
    EXPECT_FLOAT_EQ(screen->lSHKBack, 100);
}

TEST_F(ProfilePressTest, ASlidingFingerMovesTheSideLightOnlyWithTheJockeySide)
{
    // The second press comes without a release between, as when a finger slides from one side
    // button to the other. Each press pass looks at the place of the moment, not at where the
    // touch began.
    screen->lMainScreen = 2;
    Press(Centre(screen->ButWRJockey));
    EXPECT_FLOAT_EQ(screen->lSHKButton1, 100);
    Press(Centre(screen->ButWRAI));
    EXPECT_FLOAT_EQ(screen->lSHKButton2, 100);
    LangF::gOpenJockey = false;
    screen->lSHKButton1 = screen->lSHKButton2 = 0;
    Press(Centre(screen->ButWRJockey));
    Press(Centre(screen->ButWRAI));
    EXPECT_FLOAT_EQ(screen->lSHKButton1 + screen->lSHKButton2, 0);
}

TEST_F(ProfilePressTest, RanksBeyondTheTablesOrDamagedSortEntriesLightNothing)
{
    // Tables never fetched have no rows; a damaged sort entry names no row.
    screen->lMainScreen = 7;
    // From 95 the ten rows ask for ranks 95 to 104. A row without a table entry behind it has to
    // be treated as empty before anything is read.
    UserInfoF::gRankingStart = 95;
    for (int32_t i = 1; i <= 10; ++i)
        Press(Centre((*screen->ButHMNoofHorse)[i]));
    screen->lMainScreen = 4;
    UserInfoF::gRankingStart = 1;
    (*UserInfoF::gFBRecordSortID)[1] = -5;
    (*UserInfoF::gFBRecordSortID)[2] = 100000;
    (*UserInfoF::gFBRecordUserID)[0] = 12;
    // The two sort entries point below and far beyond the record table. Record 0 was given an id
    // on purpose: a damaged entry that fell back to 0 would find a friend there and light the
    // button.
    Press(Centre((*screen->ButFDDelete)[1]));
    Press(Centre((*screen->ButFDDelete)[2]));
    for (int32_t i = 1; i <= 10; ++i)
    {
        EXPECT_FLOAT_EQ((*screen->lSHKChampNoofHorse)[i], 0) << i;
        EXPECT_FLOAT_EQ((*screen->lSHKFDDelete)[i], 0) << i;
    }
}

// --- The lights ----------------------------------------------------------------

TEST_F(ProfileScreenTest, ALightRunsDownOncePerFrameAndIsDrawnAtItsPicturesPlace)
{
    // A light is painted only if its picture is present, so the test has to supply one before it
    // can count the draws.
    screen->TexSH_back_button_light = kit::Picture(100, 62);
    screen->lSHKBack = 100;
    std::vector<float> times;
    std::vector<size_t> drawn;
    // Each frame takes 33 ms off: 100, 67, 34, 1, then -32. The overshoot is kept, not cut to
    // zero, and a light at or below zero is left alone, so the fifth frame changes nothing.
    for (int frame = 0; frame < 5; ++frame)
    {
        guitest::GUIState().draws.clear();
        // The layout call counts the frame down, the repaint paints.
        RunV::gTimeElapsed = 33;
        Event(VexelEngine::EventType_Layout, Vector2(0, 0), [&] { screen->Draw_ButtonShrink(); });
        // The drawing is called directly here, so nothing else empties the clock between the two
        // calls. Left at 33, the repaint would take the same frame's time off a second time.
        RunV::gTimeElapsed = 0;
        Repaint([&] { screen->Draw_ButtonShrink(); });
        times.push_back(screen->lSHKBack);
        drawn.push_back(Draws("texture").size());
    }
    EXPECT_EQ(times, (std::vector<float>{67, 34, 1, -32, -32}));
    // Painted in the three frames after the press, not in the fourth.
    EXPECT_EQ(drawn, (std::vector<size_t>{1, 1, 1, 0, 0}));
    // A light that has half a millisecond left is still painted and only then counted down, so the
    // order inside one call is paint first. The picture stands at its own place (863, 14), not at
    // the hit area's corner (866, 13).
    screen->lSHKBack = 0.5f;
    guitest::GUIState().draws.clear();
    RunV::gTimeElapsed = 33;
    Repaint([&] { screen->Draw_ButtonShrink(); });
    ASSERT_EQ(Draws("texture").size(), 1u);
    EXPECT_FLOAT_EQ(Draws("texture")[0].position.m_XMin, 863);
    EXPECT_FLOAT_EQ(Draws("texture")[0].position.m_YMin, 14);
    EXPECT_LT(screen->lSHKBack, 0);
}

TEST_F(ProfileScreenTest, RowLightsSitOnTheirRowsAndAMissingPictureStillRunsDown)
{
    screen->TexUD_btn_6star_select_2_light = kit::Picture(66, 41);
    screen->TexUD_btn_Delete_Fds_light = kit::Picture(65, 39);
    (*screen->lSHKCupChampNoofHorse)[10] = 100;
    (*screen->lSHKFDDelete)[10] = 100;
    (*screen->lSHKChampNoofHorse)[2] = 100;  // its picture is missing
    // The time comes off all three lights, whether or not they can be painted: the one without a
    // picture goes from 100 to 60 and adds no draw, which leaves two draws to check.
    RunV::gTimeElapsed = 40;
    Repaint([&] { screen->Draw_ButtonShrink(); });
    const auto draws = Draws("texture");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0].position.m_YMin, 511);  // the delete cell first
    EXPECT_FLOAT_EQ(draws[1].position.m_YMin, 476);
    EXPECT_FLOAT_EQ(draws[1].position.m_XMin, 765);
    EXPECT_FLOAT_EQ((*screen->lSHKChampNoofHorse)[2], 60);
}

// --- Update ---------------------------------------------------------------------

float& gProfileDeltaTime = kit::FrameSeconds();

TEST_F(ProfileScreenTest, UpdateKeepsTheClockAndTheFriendPictureWaitOnlyOnTheReadyFriendsRanking)
{
    // This is a reference into the test kit, so writing it sets the length of the next frame in
    // seconds. Update adds it to the clock in milliseconds, 0.3 becoming 300.
    gProfileDeltaTime = 0.3f;
    screen->Update();
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 300);
    EXPECT_FLOAT_EQ(screen->lgetFBPicInternal, 0) << "the main page";
    RunV::gTimeElapsed = 0;
    screen->lMainScreen = 4;
    UserInfoF::gFDListReady = true;
    DataProcF::gShowConnectBar = true;
    screen->Update();
    EXPECT_FLOAT_EQ(screen->lgetFBPicInternal, 0) << "a request is pending";
    DataProcF::gShowConnectBar = false;
    RunV::gTimeElapsed = 0;
    // Frames whose time no GUI call consumed add up.
    std::vector<float> waits;
    // No GUI call empties the clock here, so it stands at 300, 600 and 900 while the wait adds the
    // whole clock each time: 300, then 900, then 1800. Past 1000 the wait is full and the fourth
    // frame adds nothing.
    for (int frame = 0; frame < 4; ++frame)
    {
        screen->Update();
        waits.push_back(screen->lgetFBPicInternal);
    }
    EXPECT_EQ(waits, (std::vector<float>{300, 900, 1800, 1800}));
    screen->lFDScreen = 1;
    // Back to zero, because a wait already past 1000 would stand still on this sub-page for the
    // wrong reason.
    screen->lgetFBPicInternal = 0;
    screen->Update();
    EXPECT_FLOAT_EQ(screen->lgetFBPicInternal, 0) << "the best-times sub-page";
    RunV::gTimeElapsed = 0;
    // The frame length is shared with the tests that follow, so it goes back to 20 ms.
    gProfileDeltaTime = 0.02f;
}

// --- The GUI frame -------------------------------------------------------------

TEST_F(ProfileScreenTest, TheScreenIsDimWhileSomethingRunsAndTheSocialImportOnlyInItsSteps)
{
    screen->lPressHold = 1000;  // no input in these calls
    const VexelEngine::Color dim(0.3f, 0.3f, 0.3f, 1), white(1, 1, 1, 1);
    struct Case
    {
        std::function<void()> set;
        bool dim;
    };
    const Case cases[] = {
        {[] {}, false},
        {[] { MsgBoxF::gShowLoadingBar = true; }, true},
        {[this] { screen->lTempRefreshTime = 500; }, true},
        {[] { UserInfoF::gFBStatus = 6; }, true},
        {[] { UserInfoF::gFBStatus = 7; }, false},
    };
    // All the causes of dimming are cleared before each case sets its own, so a dim colour can
    // come only from that one. The last two cases mark the end of the import's steps: status 6
    // dims the screen and 7 no longer does.
    for (const Case& c : cases)
    {
        MsgBoxF::gShowLoadingBar = false;
        MsgBoxF::gLoadingScene = "HorseInfo";
        screen->lTempRefreshTime = 0;
        UserInfoF::gFBStatus = 0;
        c.set();
        Gui(VexelEngine::EventType_Layout, Vector2(0, 0));
        EXPECT_EQ(PubF::gDefaultColor, c.dim ? dim : white);
    }
    UserInfoF::gFBStatus = 0;
    MsgBoxF::gShowLoadingBar = false;
}

TEST_F(ProfileScreenTest, TheInputHoldCountsTheFramesTimeOnceAndBlocksTouches)
{
    screen->lPressHold = 500;
    // One frame brings several GUI calls, yet its time may count only once. The layout takes the
    // 100 ms and empties the clock, so the repaint finds nothing left and the hold stands at 400,
    // not 300.
    Frame(100);
    Gui(VexelEngine::EventType_Layout, Vector2(0, 0));
    Gui(VexelEngine::EventType_Repaint, Vector2(0, 0));
    EXPECT_FLOAT_EQ(screen->lPressHold, 400);
    EXPECT_FLOAT_EQ(RunV::gTimeElapsed, 0);
    // A release on the back button inside the hold does nothing.
    kit::ScriptedPointer().releasedThisFrame = true;
    // The release's own frame still counts and brings the hold down to 300. That is the number
    // each blocker below must leave untouched.
    Frame(100);
    Gui(VexelEngine::EventType_MouseUp, Centre(screen->ButMainBack));
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
    kit::ScriptedPointer().releasedThisFrame = false;
    // While a question, a request, a scene change or a refresh wait blocks
    // the screen the touch goes nowhere and the hold keeps its time.
    struct Blocker
    {
        const char* what;
        std::function<void(bool)> set;
    };
    // Each blocker is a pair of on and off values behind one function, because the states differ
    // in kind: a mode, a flag, a time in milliseconds and a log-in status.
    const Blocker blockers[] = {
        {"question",
         [](bool on) {
             MsgBoxF::gMessageMode = on ? 2 : 0;
         }},
        {"request",
         [](bool on) {
             DataProcF::gShowConnectBar = on;
         }},
        {"scene change",
         [](bool on) {
             MsgBoxF::gShowLoadingBar = on;
         }},
        {"refresh wait",
         [this](bool on) {
             screen->lRefreshTime = on ? 8000.0f : 0.0f;
         }},
        {"social-network request",
         [](bool on) {
             New_ResultLogger::gFBLoginStatus = on ? 2 : 0;
         }},
    };
    for (const Blocker& blocker : blockers)
    {
        blocker.set(true);
        Frame(100);
        Gui(VexelEngine::EventType_Layout, Vector2(0, 0));
        // The blocker goes off before the hold is read and before the next one comes on, so the
        // blockers are tried one at a time.
        blocker.set(false);
        // What the blocker's own overlay did meanwhile (a request without
        // a server reports its failure in a box) is put away.
        MsgBoxF::ClassInit();
        DataProcF::gShowConnectBar = false;
        EXPECT_FLOAT_EQ(screen->lPressHold, 300) << blocker.what;
    }
    // Under the open keyboard it runs down (the tap after typing counts),
    // and once nothing blocks the screen it runs on.
    screen->lShowKeyboard = true;
    Frame(100);
    Gui(VexelEngine::EventType_Layout, Vector2(0, 0));
    EXPECT_FLOAT_EQ(screen->lPressHold, 200);
    screen->lShowKeyboard = false;
    Frame(100);
    Gui(VexelEngine::EventType_Layout, Vector2(0, 0));
    EXPECT_FLOAT_EQ(screen->lPressHold, 100);
}

TEST_F(ProfileScreenTest, TheRefreshWaitStartsItsRequestWhenItRunsOut)
{
    screen->lPressHold = 0;
    Tap(Centre(screen->ButMainRefresh));
    // The wait is complete after the tap: none of the release frame's 16 ms has been taken from
    // it. The input hold starts again at 500 together with it.
    EXPECT_FLOAT_EQ(screen->lRefreshTime, 8000);
    EXPECT_FLOAT_EQ(screen->lPressHold, 500);
    int frames = 0;
    // The limit of 400 frames ends the loop if the request never starts, so that a failure shows
    // as a wrong frame count and not as a test that hangs.
    while (!DataProcF::gShowConnectBar && frames < 400)
    {
        ++frames;
        Frame(33);
        Gui(VexelEngine::EventType_Layout, Vector2(0, 0));
        // Dim from the press until the request.
        if (!DataProcF::gShowConnectBar)
        {
            EXPECT_EQ(PubF::gDefaultColor, VexelEngine::Color(0.3f, 0.3f, 0.3f, 1));
        }
        Gui(VexelEngine::EventType_Repaint, Vector2(0, 0));
    }
    // 242 frames of 33 ms reach 7986, the 243rd 8019.
    EXPECT_EQ(frames, 243);
    EXPECT_EQ(Request(), "U02A");
    // SetUp puts this interval at 5, so the zero shows that starting the request has set it.
    EXPECT_FLOAT_EQ(DataProcF::gConnectBarInterval, 0);
}

TEST_F(ProfileScreenTest, ADamagedFrameTimeEndsTheWaitAndTheHold)
{
    screen->lRefreshTime = 8000;
    // Taking NaN from the wait makes the wait NaN as well, and NaN is neither above nor below any
    // number. It has to count as run out, because further subtraction would never bring it to an
    // end.
    RunV::gTimeElapsed = std::numeric_limits<float>::quiet_NaN();
    Gui(VexelEngine::EventType_Layout, Vector2(0, 0));
    EXPECT_EQ(Request(), "U02A");
    // The pending request would itself block the screen, so it is removed before the hold is
    // tried. The clock also gets an ordinary 16 ms again below.
    DataProcF::gShowConnectBar = false;
    // A hold that became not a number no longer holds input back.
    screen->lPressHold = std::numeric_limits<float>::quiet_NaN();
    kit::ScriptedPointer().releasedThisFrame = true;
    RunV::gTimeElapsed = 16;
    Gui(VexelEngine::EventType_MouseUp, Centre(screen->ButMainBack));
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), "HorseInfo");
}

TEST_F(ProfileScreenTest, AnsweredQuestionsActOnceTheBoxHasClosed)
{
    for (const auto& [yes, request] : {std::pair{false, ""}, std::pair{true, "G04"}})
    {
        MsgBoxF::ClassInit();
        DataProcF::gShowConnectBar = false;
        // This flag records which question is open. It must be cleared after either answer, or the
        // next box to close would be taken for this one; only yes goes on to start the request.
        screen->lSelectDeleteMember = true;
        MsgBoxF::gMessageMode = 2;
        (*MsgBoxF::gMessage)[1] = TxtF::MSG_DeleteMember;
        Answer(yes);
        EXPECT_FALSE(screen->lSelectDeleteMember) << yes;
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
        EXPECT_EQ(Request(), request);
    }
    MsgBoxF::ClassInit();
    DataProcF::gShowConnectBar = false;
    // No text is put in the box this time. The answer is carried out by the flag alone, not by
    // what the question said.
    screen->lSelectStartCupChamp = true;
    MsgBoxF::gMessageMode = 2;
    Answer(true);
    EXPECT_EQ(Request(), "R09");
    EXPECT_FALSE(screen->lSelectStartCupChamp);

    MsgBoxF::ClassInit();
    DataProcF::gShowConnectBar = false;
    // The linked id has to be present before the answer, as an empty one would look the same after
    // logging out.
    HorseInfoF::gUserFacebookID = "fb-1";
    screen->lLogoutFB = true;
    MsgBoxF::gMessageMode = 2;
    Answer(true);
    EXPECT_EQ(HorseInfoF::gUserFacebookID.ToUTF8(), "");
    EXPECT_FALSE(screen->lLogoutFB);
}

TEST_F(ProfileScreenTest, TheSharingQuestionIsHandledBeforeTheFreeCoinsNotice)
{
    // A page that posts nothing itself, so the answer's step stays as set.
    screen->lMainScreen = 2;
    // Two follow-ups now wait for the same box to close. The sharing answer must use up the first
    // closing and leave lFirstMsg standing; the notice's turn comes with the second box.
    screen->lFirstMsg = true;
    HorseInfoF::gPostFacebook = true;
    MsgBoxF::gMessageMode = 2;
    Answer(true);
    EXPECT_EQ(HorseInfoF::gPostStatus, 3);
    EXPECT_FALSE(HorseInfoF::gPostFacebook);
    EXPECT_TRUE(screen->lFirstMsg);
    HorseInfoF::gPostStatus = 0;
    // A notice has one button, at (751, 514), so Answer with its yes and no places does not fit.
    // The steps are the same: 600 ms for the box to slide in, one frame with the release, 300 ms
    // for it to slide out.
    MsgBoxF::gMessageMode = 1;
    Run(600);
    Run(50, false, true, Vector2(751, 514));
    Run(300);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_FALSE(screen->lFirstMsg);
}
}  // namespace

namespace
{
TEST_F(ProfileScreenTest, AHeldFingerKeepsItsButtonLitThroughTheFrameAndOnlyTheReleaseActs)
{
    // One picture serves more than one light: it is given as the back button's, and the refresh
    // button's light is drawn from it too. The position tells them apart, y 212 for this slot
    // against 14 for the back button.
    screen->TexSH_back_button_light = kit::Picture(100, 62);
    screen->lPressHold = 0;
    const Vector2 at = Centre(screen->ButMainRefresh);
    for (int frame = 0; frame < 3; ++frame)
    {
        kit::ScriptedPointer().held = true;
        Frame(33);
        // The draws are cleared in each frame, so the search below cannot find the light of the
        // frame before.
        guitest::GUIState().draws.clear();
        Gui(VexelEngine::EventType_Layout, at);
        Gui(VexelEngine::EventType_Repaint, at);
        // The countdown runs in these frames as well, but the press pass sets the light again
        // while the finger stays down, so it reads 100 at the end of each.
        EXPECT_FLOAT_EQ(screen->lSHKButton3, 100) << frame;
        // The light over the refresh button's slot.
        bool lit = false;
        for (const auto& draw : Draws("texture"))
            lit = lit || (draw.position.m_XMin == 863 && draw.position.m_YMin == 212);
        EXPECT_TRUE(lit) << frame;
        EXPECT_FLOAT_EQ(screen->lRefreshTime, 0) << "nothing acts while held";
    }
    kit::ScriptedPointer().held = false;
    kit::ScriptedPointer().releasedThisFrame = true;
    Frame(33);
    Gui(VexelEngine::EventType_MouseUp, at);
    kit::ScriptedPointer().releasedThisFrame = false;
    EXPECT_FLOAT_EQ(screen->lRefreshTime, 8000);
    // The light runs out after the finger has gone.
    EXPECT_FLOAT_EQ(screen->lSHKButton3, 100 - 33);
}
}  // namespace

// --- The parts the screen calls into -----------------------------------------------

namespace
{
// The events table holding one running event of the given number.
void ProfileRunningEvent(int32_t lEvent)
{
    // The event must be running whenever the test is run, so its actual start and end are taken
    // from the clock, one hour before and one hour after now. Entry 1 is used.
    const int64_t now = DateTime::Now().ticks;
    (*HorseInfoF::gEventStartDate)[1] = "2026/12/19 09:00:00";
    (*HorseInfoF::gEventEvent)[1] = lEvent;
    (*HorseInfoF::gEventActualStartDate)[1] = DateTime{now - 3600 * DateTime::kTicksPerSecond};
    (*HorseInfoF::gEventActualEndDate)[1] = DateTime{now + 3600 * DateTime::kTicksPerSecond};
}

class ProfileJoinTest : public ProfileScreenTest
{
protected:
    // The order matters: the base SetUp builds the screen and installs the picture loader that
    // LoadPrivateTexture works with. HorseInfoF::ClassInit comes after it and resets the class, so
    // the user name is set a second time. A new plugin object starts with an empty list of calls.
    void SetUp() override
    {
        ProfileScreenTest::SetUp();
        HorseInfoF::ClassInit();
        HorseInfoF::gUserName = "1Owner";
        FBF::SocialPlugin() = FBF::Plugin();
        screen->LoadPrivateTexture();
    }
    void TearDown() override
    {
        HorseInfoF::ClassInit();
        ProfileScreenTest::TearDown();
    }
    // The draws of one repaint of the frame, or of the body alone.
    template <class Body>
    std::vector<guitest::FakeDraw> Painted(Body body)
    {
        // The recorder is one shared list, cleared before each body and returned by value. The
        // copy lets a test keep the draws of one call while it paints the next.
        guitest::GUIState().draws.clear();
        Repaint(body);
        return guitest::GUIState().draws;
    }
    static std::vector<std::string> Calls() { return FBF::SocialPlugin().calls; }
};

TEST_F(ProfileJoinTest, EachPageStateDrawsItsOwnPage)
{
    using Drawer = void (UserInfoF::*)();
    // Each row sets the page and its three sub-page fields, then names the drawer that must run.
    // The row {5, 0, 1, 1} sets the temporary record and the cup history together and shows that
    // the temporary record wins.
    const struct
    {
        int32_t page, history, tempRecord, cupHistory;
        Drawer drawer;
    } cases[] = {
        {0, 0, 0, 0, &UserInfoF::Draw_Main},
        {1, 0, 0, 0, &UserInfoF::Draw_ChampRanking},
        {1, 1, 0, 0, &UserInfoF::Draw_ChampHistory},
        {2, 0, 0, 0, &UserInfoF::Draw_WorldRanking},
        {3, 0, 0, 0, &UserInfoF::Draw_CupWin},
        {4, 0, 0, 0, &UserInfoF::Draw_FriendRanking},
        {5, 0, 1, 1, &UserInfoF::Draw_CupChampTempRecord},
        {5, 0, 0, 0, &UserInfoF::Draw_CupChampRanking},
        {5, 0, 0, 1, &UserInfoF::Draw_CupChampHistory},
        {7, 0, 0, 0, &UserInfoF::Draw_HorseChampRanking},
    };
    screen->lPressHold = 1000;
    std::vector<size_t> sizes;
    for (const auto& c : cases)
    {
        screen->lMainScreen = c.page;
        screen->lChampHistory = c.history;
        screen->lCupChampTempRecord = c.tempRecord;
        screen->lCupChampHistory = c.cupHistory;
        // A first pass loads what the page loads on first use.
        Painted([&] { (screen.Get()->*c.drawer)(); });
        const std::vector<guitest::FakeDraw> page = Painted([&] { (screen.Get()->*c.drawer)(); });
        const std::vector<guitest::FakeDraw> frame = Painted([&] { screen->OnGUI(); });
        ASSERT_FALSE(page.empty()) << c.page;
        // The page's draws must be the first ones of the frame, in the same order; the frame may
        // add its own after them. The size is checked fatally because the loop reads the frame at
        // each index of the page.
        ASSERT_GE(frame.size(), page.size()) << c.page;
        for (size_t i = 0; i < page.size(); ++i)
        {
            EXPECT_EQ(frame[i].what, page[i].what) << c.page << " " << i;
            EXPECT_EQ(frame[i].text, page[i].text) << c.page << " " << i;
            EXPECT_FLOAT_EQ(frame[i].position.m_XMin, page[i].position.m_XMin) << c.page << " " << i;
            EXPECT_FLOAT_EQ(frame[i].position.m_YMin, page[i].position.m_YMin) << c.page << " " << i;
        }
        sizes.push_back(page.size());
    }
    // Page 6 has no drawer: only what follows the page is drawn.
    screen->lMainScreen = 6;
    // With no page drawn, what is left has to be less than the shortest page recorded above.
    EXPECT_LT(Painted([&] { screen->OnGUI(); }).size(), *std::min_element(sizes.begin(), sizes.end()));
}

TEST_F(ProfileJoinTest, TheMainAndCupWinPagesPostTheirOwnRecords)
{
    // A null text marks a page that posts nothing. Pages 0 and 3 must ask with their own texts,
    // while 2 and 4 leave the posting step and a failed log-in as they found them.
    const struct
    {
        int32_t page;
        const vx::String* asked;
    } cases[] = {{0, &TxtF::MSG_PostUserFacebook}, {3, &TxtF::MSG_PostCupWinFacebook}, {2, nullptr}, {4, nullptr}};
    for (const auto& c : cases)
    {
        MsgBoxF::ClassInit();
        HorseInfoF::gPostFacebook = false;
        HorseInfoF::gPostFBProcessGet20Credits = false;
        HorseInfoF::gPostStatus = 2;
        screen->lMainScreen = c.page;
        Painted([&] { screen->OnGUI(); });
        EXPECT_EQ(HorseInfoF::gPostFacebook, c.asked != nullptr) << c.page;
        EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), c.asked != nullptr ? c.asked->ToUTF8() : "") << c.page;

        // A failed log-in is ended by the posting pages only.
        MsgBoxF::ClassInit();
        HorseInfoF::gPostStatus = 0;
        New_ResultLogger::gFBLoginStatus = -1;
        Painted([&] { screen->OnGUI(); });
        EXPECT_EQ(New_ResultLogger::gFBLoginStatus, c.asked != nullptr ? 0 : -1) << c.page;
        // On the pages that do not post the status is still -1 here and would carry over into the
        // next pass.
        New_ResultLogger::gFBLoginStatus = 0;
    }
}

TEST_F(ProfileJoinTest, TheShareButtonsStartAPosting)
{
    screen->lMainScreen = 0;
    // Release goes straight to the release pass, without the frame that would move the posting on,
    // so the first step is still there to be read.
    Release(Centre(screen->ButMainFB));
    EXPECT_EQ(HorseInfoF::gPostStatus, 1);
    EXPECT_EQ(screen->lMainScreen, 0);
    HorseInfoF::gPostStatus = 0;
    screen->lMainScreen = 3;
    Release(Centre(screen->ButCWFB));
    EXPECT_EQ(HorseInfoF::gPostStatus, 1);
}

TEST_F(ProfileJoinTest, ABusySocialLogInKeepsTheButtonsFromActing)
{
    // The busy status comes first and the idle one second. The second pass proves that the same
    // tap does work, so the first result is due to the log-in and not to a missed button.
    for (const int32_t status : {1, 0})
    {
        screen->lRefreshTime = 0;
        New_ResultLogger::gFBLoginStatus = status;
        Tap(Centre(screen->ButMainRefresh));
        EXPECT_FLOAT_EQ(screen->lRefreshTime, status == 0 ? 8000 : 0) << status;
    }
}

TEST_F(ProfileJoinTest, TheFriendImportAdvancesOnTheFriendsPageOnly)
{
    for (const int32_t page : {2, 4})
    {
        UserInfoF::gFBStatus = 1;
        screen->lMainScreen = page;
        Painted([&] { screen->OnGUI(); });
        EXPECT_EQ(UserInfoF::gFBStatus, page == 4 ? 2 : 1) << page;
    }
}

TEST_F(ProfileJoinTest, TheFriendsPicturesAreFetchedAfterTheirSecond)
{
    UserInfoF::gFDListReady = true;
    screen->lMainScreen = 4;
    screen->lFDScreen = 0;
    // The 20 ms frame lifts 990 past 1000, but that Update only fills the wait. The fetch begins
    // with the Update after it, which is why two are needed.
    screen->lgetFBPicInternal = 990;
    kit::FrameSeconds() = 0.02f;
    screen->Update();
    EXPECT_FALSE(UserInfoF::lFBGetAllPic);
    EXPECT_GE(screen->lgetFBPicInternal, 1000);
    RunV::gTimeElapsed = 0;
    screen->Update();
    EXPECT_TRUE(UserInfoF::lFBGetAllPic) << "the first fetch's reset pass";
}

TEST_F(ProfileJoinTest, LoggingOutAskedYesEndsTheSession)
{
    for (const bool yes : {false, true})
    {
        // The plugin keeps a list of its calls, so each pass gets a new one and the log-outs are
        // counted for that answer alone.
        FBF::SocialPlugin() = FBF::Plugin();
        MsgBoxF::ClassInit();
        HorseInfoF::gUserFacebookID = "fb-1";
        screen->lLogoutFB = true;
        MsgBoxF::gMessageMode = 2;
        Answer(yes);
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "logout"), yes ? 1 : 0) << yes;
        EXPECT_EQ(HorseInfoF::gUserFacebookID.ToUTF8(), yes ? "" : "fb-1");
    }
}

TEST_F(ProfileJoinTest, TheCupChampionshipStartsOnlyWhileItsEventRuns)
{
    // A player's own championship period, from a minute ago to an hour ahead, in the text form the
    // user fields hold. It is running for as long as the test lasts.
    const std::string running = PubF::DateToStr(DateTime{DateTime::Now().ticks - 60 * DateTime::kTicksPerSecond}).ToUTF8();
    const std::string ends = PubF::DateToStr(DateTime{DateTime::Now().ticks + 3600 * DateTime::kTicksPerSecond}).ToUTF8();
    // The columns are the running event, the jockey side, whether the player already has a period,
    // and the expected results. Event 3 lets nothing happen. Event 8 asks for a start when there
    // is no period and opens the temporary record when there is one. Without the jockey side it
    // also moves lCupSelect from 1 to 2.
    const struct
    {
        int32_t event;
        bool open, dates;
        int32_t tempRecord;
        bool asked;
        int32_t cupSelect;
    } cases[] = {{3, true, false, 0, false, 1},  {8, true, false, 0, true, 1},  {8, true, true, 1, false, 1},
                 {8, false, false, 0, true, 2}, {8, false, true, 1, false, 2}};
    for (const auto& c : cases)
    {
        // The reset has to come before the event and the dates are set, as it starts the class
        // afresh. The page fields below belong to the one screen all passes share, so they are put
        // back by hand.
        HorseInfoF::ClassInit();
        MsgBoxF::ClassInit();
        ProfileRunningEvent(c.event);
        LangF::gOpenJockey = c.open;
        HorseInfoF::gUserCupChampStartDate = c.dates ? vx::String(running) : vx::String("");
        HorseInfoF::gUserCupChampEndDate = c.dates ? vx::String(ends) : vx::String("");
        screen->lMainScreen = 5;
        screen->lCupChampTempRecord = 0;
        screen->lCupChampHistory = 0;
        screen->lCMDisplayNoofHorse = 0;
        screen->lSelectStartCupChamp = false;
        screen->lCupSelect = 1;
        Release(Centre(screen->ButCCMTempRecord));
        EXPECT_EQ(screen->lCupChampTempRecord, c.tempRecord) << c.event << c.open << c.dates;
        EXPECT_EQ(screen->lSelectStartCupChamp, c.asked) << c.event << c.open << c.dates;
        EXPECT_EQ(MsgBoxF::gMessageMode, c.asked ? 2 : 0);
        EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), c.asked ? TxtF::MSG_ConfirmStartCupChamp.ToUTF8() : "");
        EXPECT_EQ(screen->lCupSelect, c.event == 8 ? c.cupSelect : 1);
    }
}

TEST_F(ProfileJoinTest, TheAddFriendBoxOpensTakesAnIdAndReopensItsKeyboard)
{
    screen->lMainScreen = 4;
    // The typed id exists twice, once in the class and once in the screen. Both are filled with an
    // old one, because opening the box has to empty both.
    UserInfoF::gInputMemberID = "old";
    screen->InputMemberID = "old";
    Release(Centre(screen->ButFDAdd));
    EXPECT_EQ(screen->lFDAddFriend, 1);
    EXPECT_EQ(UserInfoF::gInputMemberID.ToUTF8(), "");
    EXPECT_EQ(screen->InputMemberID.ToUTF8(), "");
    EXPECT_TRUE(screen->lShowKeyboard);
    EXPECT_TRUE(screen->lKeyboard != nullptr);
    EXPECT_FLOAT_EQ(screen->lPressHold, 500);

    // Not a member id: the notice, no request.
    screen->lShowKeyboard = false;
    screen->InputMemberID = "abc";
    UserInfoF::gInputMemberID = "abc";
    Release(Centre(screen->ButFDAddConfirm));
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_MemberIDNotFound.ToUTF8());
    EXPECT_EQ(Request(), "");

    // The notice is closed and the keyboard taken away, as after typing. Touching the input field
    // must then bring a new keyboard and keep the text, unlike opening the box, which starts
    // empty.
    MsgBoxF::ClassInit();
    screen->lKeyboard = nullptr;
    Release(Centre(screen->InputMemberArea));
    EXPECT_TRUE(screen->lShowKeyboard);
    EXPECT_TRUE(screen->lKeyboard != nullptr);
    EXPECT_EQ(screen->InputMemberID.ToUTF8(), "abc") << "the typed id is kept";
    EXPECT_EQ(screen->lFDAddFriend, 1);
}

TEST_F(ProfileJoinTest, TheSocialButtonLogsInWhenNoAccountIsLinked)
{
    screen->lMainScreen = 4;
    (*UserInfoF::gFBCupWinDataGet)[0] = true;
    (*UserInfoF::gFBCupWinDataGet)[1] = true;
    // Both data flags were set to true above, so the false read afterwards shows that the log-in
    // asks for the data anew.
    Release(Centre(screen->ButFDFacebook));
    EXPECT_EQ(UserInfoF::gFBStatus, 1);
    EXPECT_FALSE((*UserInfoF::gFBCupWinDataGet)[0]);
    EXPECT_FALSE((*UserInfoF::gFBCupWinDataGet)[1]);
    EXPECT_FALSE(screen->lLogoutFB);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "login"), 1);
    // Linked: the question instead.
    New_ResultLogger::gFBLoginStatus = 0;
    // The first half started a log-in and an import. Both are back at zero here, so that the
    // import status checked at the end can only come from the second press.
    UserInfoF::gFBStatus = 0;
    HorseInfoF::gUserFacebookID = "fb-1";
    Release(Centre(screen->ButFDFacebook));
    EXPECT_TRUE(screen->lLogoutFB);
    EXPECT_EQ(UserInfoF::gFBStatus, 0);
}

TEST_F(ProfileJoinTest, ADeleteButtonAsksAboutItsRowsFriendOnly)
{
    HorseInfoF::gUserID = 77;
    screen->lMainScreen = 4;
    // From 11, button k stands for rank 10 + k. Button 1 leads to record 11 without a friend,
    // button 2 by way of rank 12 to record 41, the player, and button 3 by way of rank 13 to
    // record 40, user 500.
    UserInfoF::gRankingStart = 11;
    for (int32_t row = 1; row < UserInfoF::gFBRecordSortID->Length(); ++row)
        (*UserInfoF::gFBRecordSortID)[row] = row;
    (*UserInfoF::gFBRecordSortID)[13] = 40;
    (*UserInfoF::gFBRecordUserID)[40] = 500;
    (*UserInfoF::gFBRecordSortID)[12] = 41;
    (*UserInfoF::gFBRecordUserID)[41] = 77;  // the player's own row
    // Row 11 holds no friend (id 0).
    for (const int32_t k : {1, 2})
    {
        Release(Centre((*screen->ButFDDelete)[k]));
        EXPECT_FALSE(screen->lSelectDeleteMember) << k;
    }
    Release(Centre((*screen->ButFDDelete)[3]));
    EXPECT_TRUE(screen->lSelectDeleteMember);
    // What is kept for the deletion is the record number 40, not the rank 13 and not the user id
    // 500.
    EXPECT_EQ(UserInfoF::gDeleteRankNo, 40);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_DeleteMember.ToUTF8());
}
}  // namespace
