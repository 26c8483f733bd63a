// The profile screen's release actions page by page (pages opened,
// sides, paging, filters, requests, scenes, questions; once per release,
// the first of overlapping buttons only, the input hold), the main page's
// values for a sample player, and the owner name typed on the keyboard:
// accepted and stored, refused, and given up.
#include "ProfileScreenSupport.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include <unistd.h>

#include "Game/DateTime.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Tests/Game/DataStoreTestSupport.h"

using VexelEngine::Rect;
using VexelEngine::Vector2;

namespace
{
// Fixture for acting on the profile screen held in `screen`. ReleaseOn makes one tap and reports
// which request it started, while Texts, Has and ColourOf read back the labels recorded by the
// last repaint. Tests set lMainScreen directly to begin on a page without going through the main
// page button and its request.
class ProfileActionTest : public ProfileScreenTest
{
protected:
    void TearDown() override
    {
        // The name tests bring the keyboard singleton to life and the other tests do not, so it is
        // destroyed only when it exists. Left alive, it would carry its text and state into the
        // next test.
        if (KeyboardDelegate::InstancePtr() != nullptr)
            KeyboardDelegate::Destroy();
        ProfileScreenTest::TearDown();
    }
    // A release on a button and the request flags cleared (as the connect
    // bar would once the exchange is over); returns the request started.
    std::string ReleaseOn(const Rect& button)
    {
        // The bar and the request type are both cleared before the release, so an empty result
        // means that this release asked for nothing and is not a leftover. The bar is lowered
        // again afterwards so the next step does not start with an exchange still showing.
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        Release(Centre(button));
        const std::string request = Request();
        DataProcF::gShowConnectBar = false;
        return request;
    }
    static std::string Later(int hours)
    {
        DateTime t = DateTime::Now();
        // Ticks are 100 ns, so one hour is 3600 * 10,000,000 = 36,000,000,000 of them. That does
        // not fit in 32 bits, which is why hours is widened before the multiplication.
        t.ticks += int64_t(hours) * 3600 * 10000000LL;
        return PubF::DateToStr(t).ToUTF8();
    }
    // The texts drawn, with their colours.
    struct Text
    {
        std::string text;
        VexelEngine::Color32 color;
    };
    std::vector<Text> Texts()
    {
        std::vector<Text> texts;
        for (const auto& d : Draws("label"))
            texts.push_back({d.text, d.color});
        return texts;
    }
    bool Has(const std::string& text)
    {
        // Whole labels are compared, so "1Sam Rider" does not count as "Sam Rider", nor "1234567"
        // as "12".
        for (const Text& t : Texts())
            if (t.text == text)
                return true;
        return false;
    }
    // Gives the colour of the first label drawn with exactly this text, so it suits texts that
    // occur once. A missing text is recorded as a failure but does not stop the test; the default
    // colour is returned and the caller's own check then runs on it.
    VexelEngine::Color32 ColourOf(const std::string& text)
    {
        for (const Text& t : Texts())
            if (t.text == text)
                return t.color;
        ADD_FAILURE() << text << " not drawn";
        return {};
    }
};

TEST_F(ProfileActionTest, MainPageButtonsOpenTheirPagesAndRequests)
{
    struct Case
    {
        // A pointer to member rather than a Rect, because the loop makes a new screen for each row
        // and the button has to be looked up in that one.
        Rect UserInfoF::*button;
        int32_t page;
        const char* request;
        const char* scene;
    };
    const Case cases[] = {
        {&UserInfoF::ButMainBack, 0, "", "HorseInfo"},
        {&UserInfoF::ButMainCupWin, 3, "", ""},
        {&UserInfoF::ButMainChampRanking, 1, "R04", ""},
        {&UserInfoF::ButMainCupChamp, 5, "R07", ""},
        {&UserInfoF::ButMainGroupChamp, 0, "", "WinHorse"},
        {&UserInfoF::ButMainHorseChamp, 7, "R14", ""},
        {&UserInfoF::ButMainWorldRanking, 2, "R02", ""},
        {&UserInfoF::ButMainFriendRanking, 4, "G01", ""},
    };
    for (const Case& c : cases)
    {
        // Each row starts from reset statics and a new screen with its buttons laid out and no
        // input hold, so one row's page, hold or scene cannot decide the next row's result.
        UserInfoF::ClassInit();
        screen = vx::New<UserInfoF>();
        screen->Init_Button();
        screen->lPressHold = 0;
        // A start other than 1, so that the reset to rank 1 checked below can be seen to happen.
        UserInfoF::gRankingStart = 31;
        MsgBoxF::gShowLoadingBar = false;
        MsgBoxF::gLoadingScene = "";
        EXPECT_EQ(ReleaseOn((*screen).*(c.button)), c.request) << c.page;
        EXPECT_EQ(screen->lMainScreen, c.page);
        EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), c.scene);
        // The first character of the scene name is tested: the loading bar must be up exactly when
        // the row names a scene.
        EXPECT_EQ(MsgBoxF::gShowLoadingBar, *c.scene != 0);
        EXPECT_FLOAT_EQ(screen->lPressHold, 500) << "every main page button holds input";
        // The reset to rank 1 is checked only for the pages opened with a request. Page 0 rows
        // leave for a scene, and page 3 opens without asking for anything.
        if (c.page != 0 && c.page != 3)
        {
            EXPECT_EQ(UserInfoF::gRankingStart, 1);
        }
    }
    MsgBoxF::gShowLoadingBar = false;
}

TEST_F(ProfileActionTest, WithoutTheJockeySideThePagesOpenOnTheOwnerSide)
{
    LangF::gOpenJockey = false;
    // The same four buttons ask for the request numbered one lower than with the jockey side open:
    // R04 becomes R03, R07 becomes R06, R14 becomes R13 and R02 becomes R01.
    for (const auto& [button, request] :
         {std::pair{&UserInfoF::ButMainChampRanking, "R03"}, std::pair{&UserInfoF::ButMainCupChamp, "R06"},
          std::pair{&UserInfoF::ButMainHorseChamp, "R13"}, std::pair{&UserInfoF::ButMainWorldRanking, "R01"}})
    {
        // The previous release opened another page, so the main page is put back before its next
        // button is tried.
        screen->lMainScreen = 0;
        EXPECT_EQ(ReleaseOn((*screen).*button), request);
    }
    screen->lMainScreen = 0;
    ReleaseOn(screen->ButMainCupWin);
    EXPECT_EQ(screen->lCupSelect, 2);
    EXPECT_EQ(screen->lCupWinClass, 8);
    EXPECT_EQ(screen->lCupWinINT, 1);
    screen->lMainScreen = 0;
    ReleaseOn(screen->ButMainFriendRanking);
    EXPECT_EQ(UserInfoF::gFDRecordMode, 0);
    EXPECT_EQ(screen->lFBCupWinShow, 1);
}

TEST_F(ProfileActionTest, AFreshFriendListOpensWithoutARequest)
{
    // A refresh time one hour ahead makes the list count as fresh, so the button that otherwise
    // asks for G01 only opens the page. The 900 set next is there to show the picture interval
    // going back to 0.
    UserInfoF::gFBRecordRefreshTime = vx::String(Later(1).c_str());
    screen->lgetFBPicInternal = 900;
    EXPECT_EQ(ReleaseOn(screen->ButMainFriendRanking), "");
    EXPECT_EQ(screen->lMainScreen, 4);
    EXPECT_FLOAT_EQ(screen->lgetFBPicInternal, 0);
    EXPECT_EQ(screen->lFDScreen, 0);
}

TEST_F(ProfileActionTest, OneReleaseActsOnceEvenOverSeveralGuiCallsAndTheOpenedPageWaits)
{
    // Three GUI calls of the release's frame.
    kit::ScriptedPointer().releasedThisFrame = true;
    // MouseUp is called three times with the release flag still up, as within one frame. The first
    // call opens page 1; the other two then run with that page already current and must leave it
    // alone. The flag is lowered by hand because these calls bypass Release.
    for (int call = 0; call < 3; ++call)
        Event(VexelEngine::EventType_MouseUp, Centre(screen->ButMainChampRanking), [&] { screen->MouseUp(); });
    kit::ScriptedPointer().releasedThisFrame = false;
    EXPECT_EQ(screen->lMainScreen, 1);
    // The championship page's back button would lie elsewhere; its history
    // button does not answer the same release either.
    EXPECT_EQ(screen->lChampHistory, 0);
    // An edge does not answer; a pixel inside does.
    DataProcF::gShowConnectBar = false;
    screen->lMainScreen = 0;
    // The hit test is strict at the left edge: x equal to m_XMin misses, and one pixel further in
    // hits.
    Release(Vector2(screen->ButMainBack.m_XMin, 40));
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
    Release(Vector2(screen->ButMainBack.m_XMin + 1, 40));
    EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
    MsgBoxF::gShowLoadingBar = false;
}

TEST_F(ProfileActionTest, ChangeNameOpensTheKeyboardOnTheNameWithoutItsDigit)
{
    // The first character is dropped for editing: "1Owner" gives "Owner" and "3" gives an empty
    // text. An empty stored name has no digit to drop and must stay empty. The stored form is kept
    // whole in InputOldUserName, digit included.
    for (const auto& [stored, typed] : {std::pair{"1Owner", "Owner"}, std::pair{"", ""}, std::pair{"3", ""}})
    {
        HorseInfoF::gUserName = stored;
        screen->lShowKeyboard = false;
        ReleaseOn(screen->ButMainChangeName);
        EXPECT_TRUE(screen->lShowKeyboard);
        EXPECT_EQ(screen->InputOldUserName.ToUTF8(), stored);
        EXPECT_EQ(screen->InputUserName.ToUTF8(), typed);
        ASSERT_TRUE(screen->lKeyboard);
        EXPECT_EQ(screen->lKeyboard->text().ToUTF8(), typed);
        EXPECT_TRUE(screen->lKeyboard->active());
    }
}

TEST_F(ProfileActionTest, ChampionshipPageSubPagesListsAndPaging)
{
    screen->lMainScreen = 1;
    EXPECT_EQ(ReleaseOn(screen->ButCMHistory), "R05");
    EXPECT_EQ(screen->lChampHistory, 1);
    EXPECT_EQ(screen->lChampHistoryType, 2);
    EXPECT_EQ(ReleaseOn(screen->ButCMHistoryAI), "R05");
    EXPECT_EQ(screen->lChampHistoryType, 1);
    // History pages through rows it holds, to 91.
    UserInfoF::gRankingStart = 81;
    // A page holds ten rows, so a start of 91 shows ranks 91 to 100 and is the last one. The
    // second Next must leave it there.
    EXPECT_EQ(ReleaseOn(screen->ButCMHistoryRankNext), "");
    EXPECT_EQ(UserInfoF::gRankingStart, 91);
    ReleaseOn(screen->ButCMHistoryRankNext);
    EXPECT_EQ(UserInfoF::gRankingStart, 91);
    // Back undoes one level at a time: from the history it returns to the championship page, and
    // only a Back on that page leads to the main page.
    ReleaseOn(screen->ButCMBack);
    EXPECT_EQ(screen->lChampHistory, 0);
    EXPECT_EQ(screen->lMainScreen, 1);

    // The ranking: a gift list on the second page.
    screen->getChampRanking(2);
    UserInfoF::gRankingStart = 11;
    (*UserInfoF::gJChampNoofHorse)[13] = 1;
    // A row button stands for rank start + row - 1. From 11, row 4 is rank 14, which has no gifts,
    // so nothing opens and the value stays 0. Row 3 is rank 13, which was given one, so its list
    // opens.
    ReleaseOn((*screen->ButCMNoofHorse)[4]);
    EXPECT_EQ(screen->lCMDisplayNoofHorse, 0);
    ReleaseOn((*screen->ButCMNoofHorse)[3]);
    EXPECT_EQ(screen->lCMDisplayNoofHorse, 13);
    // With the list shown the side, history and paging buttons wait.
    for (Rect UserInfoF::*button : {&UserInfoF::ButCMJockey, &UserInfoF::ButCMAI, &UserInfoF::ButCMHistory,
                                    &UserInfoF::ButCMRankPrev, &UserInfoF::ButCMRankNext})
        EXPECT_EQ(ReleaseOn((*screen).*button), "");
    EXPECT_EQ(UserInfoF::gRankingStart, 11);
    EXPECT_EQ(screen->lChampHistory, 0);
    ReleaseOn(screen->ButChampHorseExit);
    EXPECT_EQ(screen->lCMDisplayNoofHorse, 0);
    // Next stops at 491; a new block of 50 ranks is asked for when stale.
    UserInfoF::gRankingStart = 481;
    // 481 and 491 lie in the same block of 50, ranks 451 to 500, so this request comes from the
    // age of the block and not from stepping into another one.
    EXPECT_EQ(ReleaseOn(screen->ButCMRankNext), "R04");
    EXPECT_EQ(UserInfoF::gRankingStart, 491);
    ReleaseOn(screen->ButCMRankNext);
    EXPECT_EQ(UserInfoF::gRankingStart, 491);
    // The owner side from the ranking.
    EXPECT_EQ(ReleaseOn(screen->ButCMAI), "R03");
    EXPECT_EQ(screen->lChampScreen, 1);
    EXPECT_EQ(UserInfoF::gRankingStart, 1);
    ReleaseOn(screen->ButCMBack);
    EXPECT_EQ(screen->lMainScreen, 0);
    EXPECT_FLOAT_EQ(screen->lPressHold, 500);
}

TEST_F(ProfileActionTest, CupChampionshipAndHorseChampionshipPages)
{
    screen->lMainScreen = 5;
    screen->lCupChampTempRecord = 1;
    // INT and G1 share class 8 and differ only in lCupWinINT. The order gives each row a different
    // pair from the row before it, so a button that did nothing after the first would be noticed.
    for (const auto& [button, lClass, lINT] :
         {std::tuple{&UserInfoF::ButCCMG2, 7, 0}, std::tuple{&UserInfoF::ButCCMG3, 6, 0},
          std::tuple{&UserInfoF::ButCCMG1, 8, 0}, std::tuple{&UserInfoF::ButCCMINT, 8, 1}})
    {
        ReleaseOn((*screen).*button);
        EXPECT_EQ(screen->lCupWinClass, lClass);
        EXPECT_EQ(screen->lCupWinINT, lINT);
    }
    ReleaseOn(screen->ButCCMTempAI);
    EXPECT_EQ(screen->lCupSelect, 2);
    // The hold is cleared first to show that refreshing starts its own 8000 wait in
    // lTempRefreshTime and, unlike the main page buttons, sets no input hold.
    screen->lPressHold = 0;
    ReleaseOn(screen->ButCCMTempRefresh);
    EXPECT_FLOAT_EQ(screen->lTempRefreshTime, 8000);
    EXPECT_FLOAT_EQ(screen->lPressHold, 0);
    screen->lTempRefreshTime = 0;
    ReleaseOn(screen->ButCCMBack);
    EXPECT_EQ(screen->lCupChampTempRecord, 0);
    EXPECT_EQ(screen->lMainScreen, 5);
    EXPECT_EQ(ReleaseOn(screen->ButCCMHistory), "R08");
    EXPECT_EQ(screen->lCupChampHistory, 1);
    UserInfoF::gRankingStart = 11;
    // The cup history is paged by the same previous button as the championship history, and both
    // move gRankingStart.
    ReleaseOn(screen->ButCMHistoryRankPrev);
    EXPECT_EQ(UserInfoF::gRankingStart, 1);
    ReleaseOn(screen->ButCCMBack);
    EXPECT_EQ(screen->lCupChampHistory, 0);
    ReleaseOn(screen->ButCCMBack);
    EXPECT_EQ(screen->lMainScreen, 0);

    screen->lMainScreen = 7;
    UserInfoF::gRankingStart = 81;
    EXPECT_EQ(ReleaseOn(screen->ButHMRankNext), "R14");
    EXPECT_EQ(UserInfoF::gRankingStart, 91);
    ReleaseOn(screen->ButHMRankNext);
    EXPECT_EQ(UserInfoF::gRankingStart, 91);
    (*UserInfoF::gJHorseChampNoofHorse)[92] = 3;
    // From a start of 91, row 2 is rank 92 and row 10 below is rank 100, the last row of the last
    // page.
    ReleaseOn((*screen->ButHMNoofHorse)[2]);
    EXPECT_EQ(screen->lCMDisplayNoofHorse, 92);
    // The row buttons still switch an open list.
    (*UserInfoF::gJHorseChampNoofHorse)[100] = 1;
    ReleaseOn((*screen->ButHMNoofHorse)[10]);
    EXPECT_EQ(screen->lCMDisplayNoofHorse, 100);
    LangF::gOpenJockey = false;
    // The open list is closed first, so that only the missing jockey side can explain why the
    // button does not answer and lHorseChampScreen stays at 2.
    screen->lCMDisplayNoofHorse = 0;
    EXPECT_EQ(ReleaseOn(screen->ButHMAI), "");
    EXPECT_EQ(screen->lHorseChampScreen, 2);
}

TEST_F(ProfileActionTest, WorldRankingAndCupWinPages)
{
    screen->lMainScreen = 2;
    screen->getRanking(2);
    (*UserInfoF::gJockeyRefreshTime)[1] = vx::String(Later(1).c_str());
    UserInfoF::gRankingStart = 11;
    // Only entry 1 of the refresh times lies ahead. Going from 11 to 21 stays in that block and
    // needs no request, while going from 91 to 101 enters the next block, which has no such time.
    EXPECT_EQ(ReleaseOn(screen->ButWRRankNext), "") << "same block, still fresh";
    UserInfoF::gRankingStart = 91;
    EXPECT_EQ(ReleaseOn(screen->ButWRRankNext), "R02") << "a new block";
    UserInfoF::gRankingStart = 981;
    // The first release goes from 981 to 991 and the second must stay there, as ranks 991 to 1000
    // are the last page. The two Prev releases below check the lower end in the same way, stopping
    // at 1.
    ReleaseOn(screen->ButWRRankNext);
    ReleaseOn(screen->ButWRRankNext);
    EXPECT_EQ(UserInfoF::gRankingStart, 991);
    UserInfoF::gRankingStart = 11;
    ReleaseOn(screen->ButWRRankPrev);
    ReleaseOn(screen->ButWRRankPrev);
    EXPECT_EQ(UserInfoF::gRankingStart, 1);
    EXPECT_EQ(ReleaseOn(screen->ButWRAI), "R01");
    EXPECT_EQ(screen->lWorldScreen, 1);
    ReleaseOn(screen->ButWRBack);
    EXPECT_EQ(screen->lMainScreen, 0);

    screen->lMainScreen = 3;
    // The number of views depends on the side: side 2 goes round 0, 1, 2 and side 1 only 0, 1.
    // lCupSelect is numbered the other way from lChampScreen and lWorldScreen: the AI button gives
    // 2 here and 1 there.
    for (const auto& [side, steps] : {std::pair{2, std::vector<int>{1, 2, 0}}, std::pair{1, std::vector<int>{1, 0}}})
    {
        screen->lCupSelect = side;
        screen->lFullWinShow = 0;
        std::vector<int> seen;
        for (size_t k = 0; k < steps.size(); ++k)
        {
            ReleaseOn(screen->ButCWChange);
            seen.push_back(screen->lFullWinShow);
        }
        EXPECT_EQ(seen, steps) << side;
    }
    screen->lFullWinShow = 2;
    screen->lCupSelect = 2;
    ReleaseOn(screen->ButCWJockey);
    EXPECT_EQ(screen->lCupSelect, 1);
    // Changing sides keeps view 2 although side 1 only steps between 0 and 1. The next change must
    // bring it back to 0 rather than on to 3.
    EXPECT_EQ(screen->lFullWinShow, 2);
    ReleaseOn(screen->ButCWChange);
    EXPECT_EQ(screen->lFullWinShow, 0);
    ReleaseOn(screen->ButCWG2);
    EXPECT_EQ(screen->lCupWinClass, 7);
    LangF::gOpenJockey = false;
    ReleaseOn(screen->ButCWAI);
    EXPECT_EQ(screen->lCupSelect, 1);
}

TEST_F(ProfileActionTest, FriendsPageSubPagesMenuAndLogOutQuestion)
{
    screen->lMainScreen = 4;
    HorseInfoF::gUserID = 7;
    screen->lCupSelect = 2;
    // One button opens the times page and closes it again. With lCupSelect at 2 it opens on the
    // owner side, gFBAI 1, and asks for that side's times; closing asks for nothing.
    EXPECT_EQ(ReleaseOn(screen->ButFDTimeRecord), "G02");
    EXPECT_EQ(screen->lFDScreen, 1);
    EXPECT_EQ(UserInfoF::gFBAI, 1);
    EXPECT_EQ(ReleaseOn(screen->ButFDTimeRecord), "");
    EXPECT_EQ(screen->lFDScreen, 0);
    // The owner side's times already held: no request.
    ReleaseOn(screen->ButFDTimeRecord);
    (*UserInfoF::gFBCupWinDataGet)[1] = true;
    EXPECT_EQ(ReleaseOn(screen->ButFDTRAI), "");
    EXPECT_EQ(UserInfoF::gFBAI, 1);
    EXPECT_EQ(screen->lFBCupWinShow, 1);
    std::vector<int> steps;
    for (int k = 0; k < 4; ++k)
    {
        ReleaseOn(screen->ButFDChange);
        steps.push_back(screen->lFBCupWinShow);
    }
    // The four views wrap round: from 1 the steps are 2, 3, 0 and 1 again.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 0, 1}));
    // The flag for times already held is kept per side, indexed like gFBAI. Only entry 1 was set,
    // so changing to side 0 still sends the request.
    EXPECT_EQ(ReleaseOn(screen->ButFDTRJockey), "G02");
    EXPECT_EQ(UserInfoF::gFBAI, 0);
    ReleaseOn(screen->ButFDTimeRecord);

    // The menu: owner-side choices answer without the jockey side.
    LangF::gOpenJockey = false;
    ReleaseOn(screen->ButFDAllRanking);
    EXPECT_TRUE(screen->lSelectFriendRanking);
    // The refused choice leaves the menu open, whereas the accepted one below closes it and sets
    // the record mode.
    EXPECT_EQ(ReleaseOn(screen->ButFDJockey), "");
    EXPECT_TRUE(screen->lSelectFriendRanking);
    EXPECT_EQ(ReleaseOn(screen->ButFDChampAI), "G01") << "the list is not loaded yet";
    EXPECT_EQ(UserInfoF::gFDRecordMode, 2);
    EXPECT_FALSE(screen->lSelectFriendRanking);

    // Paging the friends table needs no request and stops at 91.
    UserInfoF::gRankingStart = 81;
    EXPECT_EQ(ReleaseOn(screen->ButFDRankNext), "");
    ReleaseOn(screen->ButFDRankNext);
    EXPECT_EQ(UserInfoF::gRankingStart, 91);

    // Logged in: the log-out question; answered no, nothing else changes.
    HorseInfoF::gUserFacebookID = "fb-9";
    ReleaseOn(screen->ButFDFacebook);
    EXPECT_TRUE(screen->lLogoutFB);
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
    EXPECT_EQ((*MsgBoxF::gMessage)[1], TxtF::MSG_FacebookLogout);
    // Answering no must clear lLogoutFB as well. Left set, it would still mark the log-out
    // question as pending when a later message box is answered.
    Answer(false);
    EXPECT_FALSE(screen->lLogoutFB);
    EXPECT_EQ(HorseInfoF::gUserFacebookID.ToUTF8(), "fb-9");

    // With the add-friend box open only its buttons and Back answer.
    screen->lFDAddFriend = 1;
    ReleaseOn(screen->ButFDTimeRecord);
    ReleaseOn(screen->ButFDAllRanking);
    EXPECT_EQ(screen->lFDScreen, 0);
    EXPECT_FALSE(screen->lSelectFriendRanking);
    ReleaseOn(screen->ButFDAddClose);
    EXPECT_EQ(screen->lFDAddFriend, 0);
    ReleaseOn(screen->ButFDBack);
    EXPECT_EQ(screen->lMainScreen, 0);
}

// --- The main page ---------------------------------------------------------------

class ProfileMainPageTest : public ProfileActionTest
{
protected:
    void SetUp() override
    {
        ProfileActionTest::SetUp();
        using H = HorseInfoF;
        // The figures all differ, so a label found on the page can belong to only one of them.
        // Rank 1 stands for a ranked side and rank 0 for an unranked one.
        H::gUserName = "1Sam Rider";
        H::gUserLoginID = "ABCDE.12";
        H::gUserNoofHorse = 12;
        H::gUserJRank = 1;
        H::gUserRank = 0;
        H::gUserJINT = 1234567;
        H::gUserJG1 = 2;
        H::gUserJLost = -3;
        H::gUserINT = 5;
        H::gUserLost = 9;
        H::gUserChampINT = 44;
    }
};

TEST_F(ProfileMainPageTest, TheOwnersValuesInTheirColours)
{
    Repaint([&] { screen->Draw_Main(); });
    EXPECT_TRUE(Has("Sam Rider")) << "the name without its language digit";
    EXPECT_FALSE(Has("1Sam Rider"));
    EXPECT_TRUE(Has("ABCDE.12"));
    EXPECT_TRUE(Has("12"));
    EXPECT_TRUE(Has("1234567")) << "figures are not shortened";
    EXPECT_TRUE(Has("-3"));
    EXPECT_TRUE(Has(TxtF::TXT_JockeyRecord.ToUTF8()));
    EXPECT_TRUE(Has(TxtF::TXT_TopJockey.ToUTF8()));
    EXPECT_FALSE(Has("44")) << "the championship row is the closed jockey side's";
    // Ranked: yellow digits; unranked: a white dash.
    EXPECT_EQ(ColourOf("-").b, 255);
    EXPECT_EQ(ColourOf("1234567").b, 4);
    EXPECT_EQ(ColourOf("2").b, 255);
    // No reward light while nothing waits.
    EXPECT_EQ(Draws("texture").size(), 0u) << "no pictures were loaded";
}

TEST_F(ProfileMainPageTest, WithoutTheJockeySideTheChampionshipRowTakesItsPlace)
{
    LangF::gOpenJockey = false;
    // A negative rank must be drawn as the dash too, just like 0, and not as "-5".
    HorseInfoF::gUserRank = -5;
    Repaint([&] { screen->Draw_Main(); });
    EXPECT_FALSE(Has(TxtF::TXT_TopJockey.ToUTF8()));
    EXPECT_FALSE(Has(TxtF::TXT_JockeyRecord.ToUTF8()));
    EXPECT_TRUE(Has("44"));
    EXPECT_FALSE(Has("1234567"));
    const auto labels = Draws("label");
    // The text is counted because Has would already be satisfied by a single label.
    EXPECT_EQ(std::count_if(labels.begin(), labels.end(),
                            [](const guitest::FakeDraw& d) { return d.text == TxtF::BTN_Championship.ToUTF8(); }),
              2);
    EXPECT_TRUE(Has("-"));
}

TEST_F(ProfileMainPageTest, RewardLightsPulseInTheirOwnSlotsAndADimPageIsGrey)
{
    // Only the two light pictures are loaded, so the recorded textures are the lights alone and
    // can be checked by index.
    screen->TexUD_button_name_light_frame = kit::Picture(44, 42);
    screen->TexHI_btn_NOTICE_frame_light = kit::Picture(100, 62);
    HorseInfoF::gUserRegInfoCoin = 2;
    HorseInfoF::gUserRegFBCoin = 2;
    RunV::gTimeElapsed = 100;
    Repaint([&] { screen->Draw_Main(); });
    const auto draws = Draws("texture");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0].position.m_XMin, 519);
    EXPECT_FLOAT_EQ(draws[1].position.m_XMin, 855);
    // Each light has its own interval slot. The same 100 ms frame leaves them at 200 and 350, so
    // neither drives the other.
    EXPECT_FLOAT_EQ((*PubF::gDTSInterval)[1], 200);
    EXPECT_FLOAT_EQ((*PubF::gDTSInterval)[8], 350);

    // The labels of the first repaint were drawn at full brightness and would fail the check for
    // grey, so they are dropped first.
    guitest::GUIState().draws.clear();
    PubF::gDefaultColor = VexelEngine::Color(0.3f, 0.3f, 0.3f, 1);
    Repaint([&] { screen->Draw_Main(); });
    // Without this the loop below would pass on an empty page. Red is compared because it comes
    // out alike for the white and the yellow texts, whose blue differs.
    ASSERT_GT(Draws("label").size(), 20u);
    for (const auto& d : Draws("label"))
        EXPECT_EQ(d.color.r, 76) << d.text;  // 0.3 of 255, truncated
}

// --- The owner name ----------------------------------------------------------------

class ProfileNameTest : public ProfileActionTest
{
protected:
    void SetUp() override
    {
        ProfileActionTest::SetUp();
        // The process id keeps test programs running side by side out of each other's folder. What
        // an earlier run with the same id may have left is removed before the folder is made.
        folder = std::filesystem::temp_directory_path() / ("vexel-profile-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string path = folder.string();
        // The path is captured by value because the engine calls this after SetUp has returned.
        GetGameEngine().persistentDataPath = [path] { return vx::String(path); };
        prefs.Install(GetGameEngine());
        NewPlayerPrefs::Forget();
        HorseInfoF::getUIKey();
        HorseInfoF::gUserName = "1Old Name";
        HorseInfoF::SaveUserInfo();
        // Taken after the setup's own save, so Saved() reports only what the test changed. Writing
        // the same values again would not show.
        writes = prefs.entries;
    }
    void TearDown() override
    {
        NewPlayerPrefs::Forget();
        std::filesystem::remove_all(folder);
        // The engine was given hooks to this fixture's folder and prefs. They are dropped here,
        // before the prefs member is destroyed with the fixture.
        ResetGameEngine();
        ProfileActionTest::TearDown();
    }
    // Opens the keyboard through the change-name button, types, and ends.
    void Type(const std::u16string& text, bool finish)
    {
        ReleaseOn(screen->ButMainChangeName);
        KeyboardDelegate::Instance().TextField().text = vx::String(text).ToUTF8();
        // Two repaints are needed because the page follows the keyboard while it draws. The first
        // takes over the typed text; the second sees that the keyboard has finished or been given
        // up, and acts on it.
        Repaint([&] { screen->Draw_Main(); });
        if (finish)
            KeyboardDelegate::Instance().textInputDone();
        else
            KeyboardDelegate::Instance().systemHideKeyboard();
        Repaint([&] { screen->Draw_Main(); });
    }
    bool Saved() const { return prefs.entries != writes; }
    // The stored name as the user record reads it back.
    static std::string StoredName()
    {
        // The name in memory is emptied so that the result can only come from the store. This
        // leaves gUserName holding the stored name, so check the value in memory before calling
        // it.
        HorseInfoF::gUserName = "";
        HorseInfoF::getUserInfo();
        return HorseInfoF::gUserName.ToUTF8();
    }

    std::filesystem::path folder;
    FakeEnginePrefs prefs;
    std::map<std::u16string, std::u16string> writes;
};

TEST_F(ProfileNameTest, TheTypedNameShowsWhileTypingAndAnAcceptedOneIsStoredWithTheLanguageDigit)
{
    ReleaseOn(screen->ButMainChangeName);
    // Exactly 20 characters, the longest name language 1 accepts, so the caret drawn after it must
    // not count towards the limit.
    KeyboardDelegate::Instance().TextField().text = "Twenty Characters!!!";
    guitest::GUIState().draws.clear();
    Repaint([&] { screen->Draw_Main(); });
    // In its field, the caret after it.
    EXPECT_TRUE(Has("Twenty Characters!!!|"));
    EXPECT_FALSE(Has("Old Name"));
    KeyboardDelegate::Instance().textInputDone();
    Repaint([&] { screen->Draw_Main(); });
    EXPECT_FALSE(screen->lShowKeyboard);
    EXPECT_EQ(HorseInfoF::gUserName.ToUTF8(), "1Twenty Characters!!!");
    EXPECT_TRUE(Saved());
    EXPECT_EQ(Request(), "") << "no reward waits";
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(StoredName(), "1Twenty Characters!!!");
}

TEST_F(ProfileNameTest, LengthLimitsFollowTheGamesLanguage)
{
    struct Case
    {
        int32_t lang;
        std::u16string name;
        bool accepted;
    };
    // The limit counts characters, not bytes: 20 katakana take 60 bytes in UTF-8 and still pass.
    // It follows gLang and not the script typed, so ten Chinese characters pass under language 1
    // while five are refused under 2 and 4. An empty name is accepted, and "<unknown>" is refused
    // although it is short.
    const Case cases[] = {
        {1, std::u16string(20, u'a'), true},  {1, std::u16string(21, u'a'), false},
        {2, u"馬主名稱", true},               {2, u"馬主名稱長", false},
        {3, std::u16string(20, u'ア'), true}, {4, u"马主名称长", false},
        {5, std::u16string(40, u'가'), true}, {1, u"", true},
        {1, u"<unknown>", false},             {5, u"<unknown>", false},
        {1, u"十個中文字十個中文字", true},
    };
    for (const Case& c : cases)
    {
        PubF::gLang = c.lang;
        // The texts are set up again for each language, since the refusal is compared with
        // MSG_UserNameLength in the current one. The message box and the name are reset too,
        // because a refused row leaves a box open and an accepted one replaces the name.
        TxtF::Init_Text();
        MsgBoxF::ClassInit();
        HorseInfoF::gUserName = "1Old Name";
        EXPECT_EQ(UserInfoF::CheckUserName(vx::String(c.name)), c.accepted);
        Type(c.name, true);
        // An accepted name is stored behind the digit of the current language: 馬主名稱 under language
        // 2 becomes "2馬主名稱", and an empty name under language 1 becomes just "1".
        const std::string expected = c.accepted ? std::to_string(c.lang) + vx::String(c.name).ToUTF8() : "1Old Name";
        EXPECT_EQ(HorseInfoF::gUserName.ToUTF8(), expected) << c.lang;
        EXPECT_EQ(MsgBoxF::gMessageMode, c.accepted ? 0 : 1) << c.lang;
        if (!c.accepted)
        {
            EXPECT_EQ((*MsgBoxF::gMessage)[1], TxtF::MSG_UserNameLength);
        }
        EXPECT_FALSE(screen->lShowKeyboard);
    }
    // The language and its texts are static, so they are put back to 1 for the tests that follow.
    PubF::gLang = 1;
    TxtF::Init_Text();
    EXPECT_EQ(TxtF::MSG_UserNameLength.ToUTF8(), "Owner name cannot exceed 20 characters.");
}

TEST_F(ProfileNameTest, ARefusedNameSavesNothingAndAGivenUpKeyboardPutsTheOldNameBack)
{
    Type(std::u16string(25, u'x'), true);
    EXPECT_EQ(HorseInfoF::gUserName.ToUTF8(), "1Old Name");
    EXPECT_FALSE(Saved());
    // Ten characters would pass the length check, so only giving up the keyboard can explain why
    // the old name is kept.
    Type(u"Half typed", false);
    EXPECT_EQ(HorseInfoF::gUserName.ToUTF8(), "1Old Name");
    EXPECT_FALSE(screen->lShowKeyboard);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(Request(), "");
    // A cancelled keyboard counts as finished: the typed name is checked.
    ReleaseOn(screen->ButMainChangeName);
    KeyboardDelegate::Instance().TextField().text = "Kept";
    Repaint([&] { screen->Draw_Main(); });
    KeyboardDelegate::Instance().textInputCancel();
    Repaint([&] { screen->Draw_Main(); });
    EXPECT_EQ(HorseInfoF::gUserName.ToUTF8(), "1Kept");
}

TEST_F(ProfileNameTest, AWaitingRewardSendsTheRegistrationOnceAfterTheSave)
{
    HorseInfoF::gUserRegInfoCoin = 4;
    Type(u"New Owner", true);
    // The request is read before StoredName, which then shows that the new name had reached the
    // store as well.
    EXPECT_EQ(Request(), "U03");
    EXPECT_TRUE(Saved());
    EXPECT_EQ(StoredName(), "1New Owner");
    // The next GUI calls of the page do not ask again.
    DataProcF::gShowConnectBar = false;
    Repaint([&] { screen->Draw_Main(); });
    EXPECT_EQ(Request(), "");
}
}  // namespace
