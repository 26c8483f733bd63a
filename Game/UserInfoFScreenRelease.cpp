// The profile screen's release pass: the first button of the page shown,
// in each page's test order, released strictly inside it runs its action
// (at most one per pass, once per release): page and sub-page changes,
// sides, paging and class filters, requests, scene changes, the name
// keyboard and the screen's questions.
#include <tuple>

#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"

namespace
{
// The class filter of the best-time views.
void ProfileClassFilter(UserInfoF& screen, int32_t lClass, int32_t lINT)
{
    // The class alone does not name a tab: INT and G1 both use class 8, and only lINT, 1 or 0,
    // tells them apart. The two are therefore set together.
    screen.lCupWinClass = lClass;
    screen.lCupWinINT = lINT;
}

void ProfileAsk(const vx::String& text)
{
    // The question goes into slot 1 and the later pages are emptied, so text left from a longer
    // message cannot follow it. Nothing here records which question was asked; the callers set
    // lLogoutFB or lSelectStartCupChamp for that before they call.
    MsgBoxF::gMessageMode = 2;
    MsgBoxF::gMessagePeople = 1;
    (*MsgBoxF::gMessage)[1] = text;
    for (int32_t page = 2; page < MsgBoxF::gMessage->Length(); ++page)
        (*MsgBoxF::gMessage)[page] = "";
}

// The friends' best times of side gFBAI, unless held already or the
// player has no server id yet.
void ProfileFetchFriendTimes()
{
    // The side comes from gFBAI, so a caller sets that first. A missing array, or a side outside
    // it, counts as not held and lets the request go out.
    const int32_t side = UserInfoF::gFBAI;
    const auto& got = UserInfoF::gFBCupWinDataGet;
    const bool held = got && side >= 0 && side < got->Length() && (*got)[side];
    if (!held && HorseInfoF::gUserID > 0)
        ScreenKit::StartRequest("G02");
}
template <class T>
T ProfileEntry(const vx::Ref<vx::Array<T>>& array, int32_t i)
{
    // An index outside the array yields a zero value, so the delete rows can look up a rank past
    // the end without a check of their own.
    return array && i >= 0 && i < array->Length() ? (*array)[i] : T{};
}

}  // namespace

// What every page's buttons share in one pass: the release test, the
// action's end, and the kinds of buttons several pages have.
struct UserInfoF::ReleasePass
{
    using Starter = void (UserInfoF::*)(int32_t);

    // A reference, so whatever the pass changes lands on the screen itself. MouseUp builds the
    // pass on its stack for a single call.
    UserInfoF& s;
    const bool oj = LangF::gOpenJockey;
    // The side a ranking opens on: 2, the jockeys, with the jockey option, otherwise 1. The
    // starters' modes and the history types count this way; lCupSelect counts the other way round,
    // 1 for the jockeys and 2 for the other side.
    const int32_t jockeyFirst = oj ? 2 : 1;

    // The button released inside, when nothing of the pass has run yet.
    bool Up(bool condition, const VexelEngine::Rect& button, const vx::String& name) const
    {
        // The tests run from left to right and stop at the first that fails, so isButtonUp is not
        // called for a button that is not shown, nor for any button once an action has run. An
        // action must therefore end in Done, or a later button could act on the same release.
        return !s.isPress && s.lButtonUp && condition &&
               PubF::isButtonUp(button, s.lPressPos.x, s.lPressPos.y, name, RunV::gTimeElapsed);
    }
    void Done(bool hold) const
    {
        ScreenKit::ButtonSound();
        // From here on each Up of the pass fails.
        s.isPress = true;
        // Without hold, lPressHold keeps its value. Every change of page passes hold; paging,
        // filters and side buttons do not.
        if (hold)
            s.lPressHold = 500;
    }
    // A ranking's side button: the starter asked again from the first
    // block.
    void Side(const VexelEngine::Rect& button, const char* name, Starter starter, int32_t mode) const
    {
        if (Up(LangF::gOpenJockey, button, name))
        {
            // The start is reset ahead of the call, so the starter runs with the first block
            // already set. Its mode is the side, 2 for the jockeys and 1 for the other.
            s.gRankingStart = 1;
            (s.*starter)(mode);
            Done(false);
        }
    }
    // A page's arrows: the starter (when there is one) asked again for the
    // block that now holds gRankingStart.
    void Paging(bool condition, const VexelEngine::Rect& prev, const char* prevName, const VexelEngine::Rect& next,
                const char* nextName, int32_t bound, Starter starter, int32_t mode) const
    {
        // The start moves in tens from 1, so a start above 10 is at least 11 and stepping back
        // cannot go below 1: 21 becomes 11, 11 becomes 1, and there the arrow stops answering.
        if (Up(condition && s.gRankingStart > 10, prev, prevName))
        {
            s.gRankingStart -= 10;
            // The histories and the friends' ranking pass no starter: for them only the start
            // moves, and no request is made from here.
            if (starter != nullptr)
                (s.*starter)(mode);
            Done(false);
        }
        // bound is the last start that may step on: with 81 the start can reach 91 and no further.
        // If the previous arrow has just run, Up fails here, so one release cannot step both ways.
        if (Up(condition && s.gRankingStart <= bound, next, nextName))
        {
            s.gRankingStart += 10;
            if (starter != nullptr)
                (s.*starter)(mode);
            Done(false);
        }
    }
    // The class filter's four tabs of the best-time views.
    void Filters(bool condition, const VexelEngine::Rect& intTab, const char* intName, const VexelEngine::Rect& g1,
                 const char* g1Name, const VexelEngine::Rect& g2, const char* g2Name, const VexelEngine::Rect& g3,
                 const char* g3Name) const
    {
        // The entries refer to the caller's rectangles and do not copy them, so the table is good
        // only within this call.
        const struct
        {
            const VexelEngine::Rect& tab;
            const char* name;
            int32_t lClass, lINT;
        } tabs[] = {{intTab, intName, 8, 1}, {g1, g1Name, 8, 0}, {g2, g2Name, 7, 0}, {g3, g3Name, 6, 0}};
        for (const auto& tab : tabs)
            if (Up(condition, tab.tab, tab.name))
            {
                ProfileClassFilter(s, tab.lClass, tab.lINT);
                Done(false);
            }
    }
    // The gift-horse list of the first row released that has one.
    void GiftRows(bool condition, const vx::Ref<vx::Array<VexelEngine::Rect>>& rows, const char* prefix,
                  int32_t sideShown, const vx::Ref<vx::Array<int32_t>>& jockey,
                  const vx::Ref<vx::Array<int32_t>>& owner) const
    {
        // With condition false the loop does not start, and the rows are not touched. It also ends
        // once an action has run, so one release opens one list.
        for (int32_t i = 1; condition && i < rows->Length() && !s.isPress; ++i)
        {
            const int32_t rank = s.gRankingStart + i - 1;
            // Each row gets a button name of its own, such as ButCMNoofHorse4 for row 4.
            if (Up(GiftRowShown(sideShown, jockey, owner, rank), (*rows)[i], vx::String(prefix) + PubF::CStr(i)))
            {
                // The rank is stored, not the row: row 4 of the block starting at 31 opens the
                // list of rank 34. Ranks start at 1, which leaves 0 to mean that no list is open.
                s.lCMDisplayNoofHorse = rank;
                Done(false);
            }
        }
    }
};

void UserInfoF::MouseUp()
{
    // The release is taken in before any button is tested, because each Up reads lButtonUp and
    // lPressPos. Clearing isPress next keeps the action of an earlier pass from blocking this one.
    lButtonUp = ScreenKit::ReleasePointer(lPressPos);
    isPress = false;
    ReleasePass r{*this};
    // Each page's buttons in turn; an action that changes the page ends
    // the pass (the next page's buttons find it pressed).
    if (lMainScreen == kMainPage)
        ReleaseMain(r);
    if (lMainScreen == kChampPage)
        ReleaseChamp(r);
    if (lMainScreen == kCupChampPage)
        ReleaseCupChamp(r);
    if (lMainScreen == kHorseChampPage)
        ReleaseHorseChamp(r);
    if (lMainScreen == kWorldRankingPage)
        ReleaseWorldRanking(r);
    if (lMainScreen == kCupWinPage)
        ReleaseCupWin(r);
    if (lMainScreen == kFriendsPage)
        ReleaseFriends(r);
}

// The main page: back to the stable, the post, the page buttons, the
// refresh and the owner name's keyboard.
void UserInfoF::ReleaseMain(const ReleasePass& r)
{
    if (r.Up(true, ButMainBack, "ButMainBack"))
    {
        // The change is only asked for here, by switching the loading bar on and naming the scene.
        MsgBoxF::gShowLoadingBar = true;
        MsgBoxF::gLoadingScene = "HorseInfo";
        r.Done(true);
    }
    // The GUI frame posts the user's record from here on.
    if (r.Up(true, ButMainFB, "ButMainFB"))
    {
        HorseInfoF::gPostStatus = 1;
        r.Done(true);
    }
    if (r.Up(true, ButMainCupWin, "ButMainCupWin"))
    {
        lMainScreen = kCupWinPage;
        // The view opens on the INT tab. The side is then chosen in lCupSelect's own numbering,
        // where 1 is the jockeys, so r.jockeyFirst would not fit here.
        ProfileClassFilter(*this, 8, 1);
        lCupSelect = r.oj ? 1 : 2;
        r.Done(true);
    }
    if (r.Up(true, ButMainRefresh, "ButMainRefresh"))
    {
        // The button sends no request itself; it only sets this time.
        lRefreshTime = 8000;
        r.Done(true);
    }
    if (r.Up(true, ButMainChangeName, "ButMainChangeName"))
    {
        // The whole stored name is kept for putting back, while the text to edit loses its first
        // character, the language digit: 1Comet gives Comet. InputUserNameProcess adds the digit
        // again on saving, so repeated edits do not pile up digits.
        InputOldUserName = HorseInfoF::gUserName;
        InputUserName = PubF::Right(HorseInfoF::gUserName, PubF::Len(HorseInfoF::gUserName) - 1);
        lKeyboard = VexelEngine::TouchScreenKeyboard::Open(InputUserName,
                                                           VexelEngine::TouchScreenKeyboardType_Default);
        // With this set, Draw_Main hands over to InputUserNameProcess, which reads lKeyboard, so
        // the keyboard is opened first.
        lShowKeyboard = true;
        r.Done(true);
    }
    // Four entries open a page together with its ranking. The page given for the tournaments is
    // not read, because their null starter leads to the scene change instead.
    const struct
    {
        const VexelEngine::Rect& button;
        const char* name;
        int32_t page;
        ReleasePass::Starter starter;
    } pages[] = {
        {ButMainChampRanking, "ButMainChampRanking", kChampPage, &UserInfoF::getChampRanking},
        {ButMainCupChamp, "ButMainCupChamp", kCupChampPage, &UserInfoF::getCupChampRanking},
        // The tournaments are a scene of their own.
        {ButMainGroupChamp, "ButMainGroupChamp", kMainPage, nullptr},
        {ButMainHorseChamp, "ButMainHorseChamp", kHorseChampPage, &UserInfoF::getHorseChampRanking},
        {ButMainWorldRanking, "ButMainWorldRanking", kWorldRankingPage, &UserInfoF::getRanking},
    };
    for (const auto& page : pages)
        if (r.Up(true, page.button, page.name))
        {
            if (page.starter == nullptr)
            {
                MsgBoxF::gShowLoadingBar = true;
                MsgBoxF::gLoadingScene = "WinHorse";
            }
            else
            {
                // Page and start are in place before the starter runs. After Done the loop goes
                // on, but Up fails for the entries left.
                lMainScreen = page.page;
                gRankingStart = 1;
                (this->*page.starter)(r.jockeyFirst);
            }
            r.Done(true);
        }
    if (r.Up(true, ButMainFriendRanking, "ButMainFriendRanking"))
    {
        // The request goes out only when RefreshDue allows it; the page opens either way.
        if (RefreshDue(gFBRecordRefreshTime))
            ScreenKit::StartRequest("G01");
        lgetFBPicInternal = 0;
        gRankingStart = 1;
        lMainScreen = kFriendsPage;
        lFDScreen = 0;
        ProfileClassFilter(*this, 8, 1);
        // Without the jockey option the record mode is put back to 0, so a jockey mode, which is
        // an odd number, cannot stay chosen. With the option the mode last chosen remains.
        if (r.oj)
            lCupSelect = 1;
        else
        {
            lCupSelect = 2;
            gFDRecordMode = 0;
        }
        lFBCupWinShow = 1;
        r.Done(true);
    }
}

// The championship: its history and its table (sides, paging, a row's
// gift horses).
void UserInfoF::ReleaseChamp(const ReleasePass& r)
{
    // The flags are worked out once on entry. An action below may change the fields behind them,
    // but Done then stops the later buttons, so none of them acts on the view just left.
    const bool history = lChampHistory != 0, table = !history, noList = lCMDisplayNoofHorse == 0;
    if (r.Up(true, ButCMBack, "ButCMBack"))
    {
        // Back goes up one level at a time: from the history to the table, and from the table to
        // the main page.
        if (lChampHistory == 1)
            lChampHistory = 0;
        else
            lMainScreen = kMainPage;
        r.Done(true);
    }
    for (const auto& [button, name, type] : {std::tuple{&ButCMHistoryJockey, "ButCMHistoryJockey", 2},
                                             std::tuple{&ButCMHistoryAI, "ButCMHistoryAI", 1}})
        if (r.Up(history && r.oj, *button, name))
        {
            gRankingStart = 1;
            // getChampHistory takes no argument, so the start and the type, 2 for the jockeys and
            // 1 for the other side, are set before the call.
            lChampHistoryType = type;
            getChampHistory();
            r.Done(false);
        }
    r.Paging(history, ButCMHistoryRankPrev, "ButCMHistoryRankPrev", ButCMHistoryRankNext, "ButCMHistoryRankNext",
           81, nullptr, 0);
    if (r.Up(table && !noList, ButChampHorseExit, "ButChampHorseExit"))
    {
        // Back at 0, the table's side, history and arrow buttons answer again from the next pass.
        lCMDisplayNoofHorse = 0;
        r.Done(false);
    }
    // Side checks only the jockey option, so the view and the open list are checked out here.
    if (table && noList)
    {
        r.Side(ButCMJockey, "ButCMJockey", &UserInfoF::getChampRanking, 2);
        r.Side(ButCMAI, "ButCMAI", &UserInfoF::getChampRanking, 1);
    }
    if (r.Up(table && noList, ButCMHistory, "ButCMHistory"))
    {
        gRankingStart = 1;
        lChampHistory = 1;
        // The history opens on the jockeys whenever there are any, whichever side the table was
        // showing.
        lChampHistoryType = r.jockeyFirst;
        getChampHistory();
        r.Done(false);
    }
    // Passing lChampScreen keeps the side shown while the block moves.
    r.Paging(table && noList, ButCMRankPrev, "ButCMRankPrev", ButCMRankNext, "ButCMRankNext", 481,
           &UserInfoF::getChampRanking, lChampScreen);
    // The rows still answer while a list is open, so a release on another row swaps the list. The
    // exit button is tested earlier and wins where the two overlap.
    r.GiftRows(table, ButCMNoofHorse, "ButCMNoofHorse", lChampScreen, gJChampNoofHorse, gChampNoofHorse);
}

// The cup championship: the player's own record, the history and the
// table.
void UserInfoF::ReleaseCupChamp(const ReleasePass& r)
{
    const bool temp = lCupChampTempRecord == 1;
    const bool history = !temp && lCupChampHistory != 0, table = !temp && lCupChampHistory == 0;
    const bool noList = lCMDisplayNoofHorse == 0;
    if (r.Up(true, ButCCMBack, "ButCCMBack"))
    {
        // Back takes the views in the order in which they cover each other: the player's own
        // record, then the history, then the table, and only from the table does it leave the
        // page.
        if (lCupChampTempRecord == 1)
            lCupChampTempRecord = 0;
        else if (lCupChampHistory == 1)
            lCupChampHistory = 0;
        else
            lMainScreen = kMainPage;
        r.Done(true);
    }
    r.Filters(temp, ButCCMINT, "ButCCMINT", ButCCMG1, "ButCCMG1", ButCCMG2, "ButCCMG2", ButCCMG3, "ButCCMG3");
    // This pair follows lCupSelect, 1 for the jockeys and 2 for the other side, the reverse of the
    // history types set further down. Mixing the two up would show the wrong side.
    for (const auto& [button, name, select] :
         {std::tuple{&ButCCMTempJockey, "ButCCMTempJockey", 1}, std::tuple{&ButCCMTempAI, "ButCCMTempAI", 2}})
        if (r.Up(temp && r.oj, *button, name))
        {
            lCupSelect = select;
            r.Done(false);
        }
    if (r.Up(temp, ButCCMTempRefresh, "ButCCMTempRefresh"))
    {
        // As with the main page's refresh, only a time is set here.
        lTempRefreshTime = 8000;
        r.Done(false);
    }
    for (const auto& [button, name, type] : {std::tuple{&ButCCMHistoryJockey, "ButCCMHistoryJockey", 2},
                                             std::tuple{&ButCCMHistoryAI, "ButCCMHistoryAI", 1}})
        if (r.Up(history && r.oj, *button, name))
        {
            gRankingStart = 1;
            lCupChampHistoryType = type;
            getCupChampHistory();
            r.Done(false);
        }
    // The cup history pages with the championship history's arrows.
    r.Paging(history, ButCMHistoryRankPrev, "ButCMHistoryRankPrev", ButCMHistoryRankNext, "ButCMHistoryRankNext",
           81, nullptr, 0);
    if (r.Up(table && !noList, ButCupChampHorseExit, "ButCupChampHorseExit"))
    {
        lCMDisplayNoofHorse = 0;
        r.Done(false);
    }
    if (table && noList)
    {
        r.Side(ButCCMJockey, "ButCCMJockey", &UserInfoF::getCupChampRanking, 2);
        r.Side(ButCCMAI, "ButCCMAI", &UserInfoF::getCupChampRanking, 1);
    }
    if (r.Up(table && noList, ButCCMHistory, "ButCCMHistory"))
    {
        gRankingStart = 1;
        lCupChampHistory = 1;
        lCupChampHistoryType = r.jockeyFirst;
        getCupChampHistory();
        r.Done(false);
    }
    r.Paging(table && noList, ButCCMRankPrev, "ButCCMRankPrev", ButCCMRankNext, "ButCCMRankNext", 481,
           &UserInfoF::getCupChampRanking, lCupChampScreen);
    // The condition is worked out before Up is entered, so CheckEvent(8) runs on every pass that
    // shows the table without an open list, released or not. In the other views it is skipped.
    if (r.Up(table && noList && HorseInfoF::CheckEvent(8), ButCCMTempRecord, "ButCCMTempRecord"))
    {
        // With no jockey side to choose, the selection is forced to 2; otherwise the last one
        // stays.
        if (!r.oj)
            lCupSelect = 2;
        // A player already taking part goes straight to the record. For anyone else only the
        // question is put up, with the flag marking what it is about, and the record stays closed
        // in this pass.
        if (CupChampTakingPart())
            lCupChampTempRecord = 1;
        else
        {
            lSelectStartCupChamp = true;
            ProfileAsk(TxtF::MSG_ConfirmStartCupChamp);
        }
        r.Done(false);
    }
    r.GiftRows(table, ButCCMNoofHorse, "ButCCMNoofHorse", lCupChampScreen, gJCupChampNoofHorse,
             gCupChampNoofHorse);
}

// The horse championship's table.
void UserInfoF::ReleaseHorseChamp(const ReleasePass& r)
{
    // The rank of the open list is one field shared with the championship and the cup
    // championship, and the exit button below is the championship page's own.
    const bool noList = lCMDisplayNoofHorse == 0;
    if (r.Up(true, ButHMBack, "ButHMBack"))
    {
        lMainScreen = kMainPage;
        r.Done(true);
    }
    if (r.Up(!noList, ButChampHorseExit, "ButChampHorseExit"))
    {
        lCMDisplayNoofHorse = 0;
        r.Done(false);
    }
    if (noList)
    {
        r.Side(ButHMJockey, "ButHMJockey", &UserInfoF::getHorseChampRanking, 2);
        r.Side(ButHMAI, "ButHMAI", &UserInfoF::getHorseChampRanking, 1);
    }
    // This table ends at rank 100, against 500 in the other two championships, hence the lower
    // bound.
    r.Paging(noList, ButHMRankPrev, "ButHMRankPrev", ButHMRankNext, "ButHMRankNext", 81,
           &UserInfoF::getHorseChampRanking, lHorseChampScreen);
    r.GiftRows(true, ButHMNoofHorse, "ButHMNoofHorse", lHorseChampScreen, gJHorseChampNoofHorse,
             gHorseChampNoofHorse);
}

// The world ranking.
void UserInfoF::ReleaseWorldRanking(const ReleasePass& r)
{
    if (r.Up(true, ButWRBack, "ButWRBack"))
    {
        lMainScreen = kMainPage;
        r.Done(true);
    }
    // No history or list can cover this page, so the side buttons need no outer check and the
    // arrows depend on the start alone.
    r.Side(ButWRJockey, "ButWRJockey", &UserInfoF::getRanking, 2);
    r.Side(ButWRAI, "ButWRAI", &UserInfoF::getRanking, 1);
    r.Paging(true, ButWRRankPrev, "ButWRRankPrev", ButWRRankNext, "ButWRRankNext", 981, &UserInfoF::getRanking,
           lWorldScreen);
}

// The best times of the cup wins.
void UserInfoF::ReleaseCupWin(const ReleasePass& r)
{
    if (r.Up(true, ButCWBack, "ButCWBack"))
    {
        lMainScreen = kMainPage;
        r.Done(true);
    }
    if (r.Up(true, ButCWFB, "ButCWFB"))
    {
        // The same status as the main page's post button sets, but without the hold, as the page
        // stays.
        HorseInfoF::gPostStatus = 1;
        r.Done(false);
    }
    if (r.Up(true, ButCWChange, "ButCWChange"))
    {
        // Each release moves on one view and wraps to 0: 0, 1, 2 on side 2, but only 0, 1 on side
        // 1.
        ++lFullWinShow;
        if (lFullWinShow > (lCupSelect == 2 ? 2 : 1))
            lFullWinShow = 0;
        r.Done(false);
    }
    r.Filters(true, ButCWINT, "ButCWINT", ButCWG1, "ButCWG1", ButCWG2, "ButCWG2", ButCWG3, "ButCWG3");
    for (const auto& [button, name, select] :
         {std::tuple{&ButCWJockey, "ButCWJockey", 1}, std::tuple{&ButCWAI, "ButCWAI", 2}})
        if (r.Up(r.oj, *button, name))
        {
            lCupSelect = select;
            r.Done(false);
        }
}

// The friends: their ranking and its menu, their best times, adding,
// deleting and the social network's log-in.
void UserInfoF::ReleaseFriends(const ReleasePass& r)
{
    // While a friend is being added both flags are false, so only Back and the adding box's own
    // buttons answer.
    const bool closed = lFDAddFriend == 0;
    const bool times = closed && lFDScreen == 1, ranking = closed && lFDScreen == 0;
    if (r.Up(true, ButFDBack, "ButFDBack"))
    {
        lMainScreen = kMainPage;
        r.Done(true);
    }
    if (r.Up(closed, ButFDTimeRecord, "ButFDTimeRecord"))
    {
        // One button goes both ways. On opening, gFBAI is 0 for the jockeys and 1 for the other
        // side, and 1 whatever the selection when there is no jockey option. It is set before the
        // fetch, which reads it.
        if (lFDScreen == 1)
            lFDScreen = 0;
        else
        {
            lFDScreen = 1;
            gFBAI = r.oj && lCupSelect == 1 ? 0 : 1;
            ProfileFetchFriendTimes();
        }
        r.Done(false);
    }
    if (r.Up(times, ButFDChange, "ButFDChange"))
    {
        // The views run from 0 to 3 on side 2 and from 0 to 2 on side 1, then start again at 0.
        ++lFBCupWinShow;
        if (lFBCupWinShow > (lCupSelect == 2 ? 3 : 2))
            lFBCupWinShow = 0;
        r.Done(false);
    }
    r.Filters(times, ButFDINT, "ButFDINT", ButFDG1, "ButFDG1", ButFDG2, "ButFDG2", ButFDG3, "ButFDG3");
    for (const auto& [button, name, select] :
         {std::tuple{&ButFDTRJockey, "ButFDTRJockey", 1}, std::tuple{&ButFDTRAI, "ButFDTRAI", 2}})
        if (r.Up(times && r.oj, *button, name))
        {
            lCupSelect = select;
            // Selection 1 or 2 becomes index 0 or 1 of the fetched sides.
            gFBAI = select - 1;
            // Side 2 has one view more than side 1, so the view goes back to 1, which both have,
            // and none is carried over that the other side lacks.
            lFBCupWinShow = 1;
            ProfileFetchFriendTimes();
            r.Done(false);
        }
    if (r.Up(ranking, ButFDAllRanking, "ButFDAllRanking"))
    {
        lSelectFriendRanking = !lSelectFriendRanking;
        r.Done(true);
    }
    // Read after the button above may have switched the menu, so it can turn true in the very pass
    // that opens it. Done has run by then, which keeps an entry under the finger from taking the
    // same release.
    const bool menu = ranking && lSelectFriendRanking;
    // The modes come in pairs for each ranking, 0 and 1, 2 and 3, 4 and 5, with the odd one for
    // the jockeys. Without the jockey option the odd ones do not answer.
    for (const auto& [button, name, mode, jockeySide] :
         {std::tuple{&ButFDJockey, "ButFDJockey", 1, true}, std::tuple{&ButFDAI, "ButFDAI", 0, false},
          std::tuple{&ButFDChampJockey, "ButFDChampJockey", 3, true},
          std::tuple{&ButFDChampAI, "ButFDChampAI", 2, false},
          std::tuple{&ButFDCupChampJockey, "ButFDCupChampJockey", 5, true},
          std::tuple{&ButFDCupChampAI, "ButFDCupChampAI", 4, false}})
        if (r.Up(menu && (r.oj || !jockeySide), *button, name))
        {
            ChangeFriendMode(mode);
            r.Done(true);
        }
    const bool noMenu = ranking && !lSelectFriendRanking;
    if (r.Up(noMenu, ButFDAdd, "ButFDAdd"))
    {
        lFDAddFriend = 1;
        // Both copies of the id are emptied before the keyboard opens, so a new entry starts
        // blank.
        gInputMemberID = "";
        InputMemberID = "";
        lKeyboard = VexelEngine::TouchScreenKeyboard::Open(InputMemberID,
                                                           VexelEngine::TouchScreenKeyboardType_EmailAddress);
        lShowKeyboard = true;
        r.Done(true);
    }
    // Logging out asks first; the answer is acted on once the box closes.
    if (r.Up(noMenu, ButFDFacebook, "ButFDFacebook"))
    {
        // An empty id is taken as not logged in, and the log-in starts at once without a question.
        if (HorseInfoF::gUserFacebookID.Length() == 0)
            FacebookLogin();
        else
        {
            lLogoutFB = true;
            ProfileAsk(TxtF::MSG_FacebookLogout);
        }
        r.Done(false);
    }
    r.Paging(noMenu, ButFDRankPrev, "ButFDRankPrev", ButFDRankNext, "ButFDRankNext", 81, nullptr, 0);
    // The player's own row and the rows past the last friend have no
    // friend to delete.
    for (int32_t i = 1; noMenu && i < ButFDDelete->Length() && i <= 10 && !isPress; ++i)
    {
        // The rank on show leads to a slot of the friends' tables, and the slot to the id; the two
        // differ as soon as the ranking is not in slot order.
        const int32_t slot = ProfileEntry(gFBRecordSortID, gRankingStart + i - 1);
        const int64_t id = ProfileEntry(gFBRecordUserID, slot);
        if (r.Up(id > 0 && id != HorseInfoF::gUserID, (*ButFDDelete)[i], vx::String("ButFDDelete") + PubF::CStr(i)))
        {
            // DeleteMember takes no argument, so the friend is noted before the call, by slot and
            // not by rank.
            gDeleteRankNo = slot;
            DeleteMember();
            r.Done(false);
        }
    }
    if (r.Up(lFDAddFriend == 1, ButFDAddClose, "ButFDAddClose"))
    {
        // closed was worked out on entry, so the page's other buttons answer again from the next
        // pass on.
        lFDAddFriend = 0;
        r.Done(true);
    }
    if (r.Up(lFDAddFriend == 1, ButFDAddConfirm, "ButFDAddConfirm"))
    {
        ConfirmInputMember();
        r.Done(false);
    }
    if (r.Up(lFDAddFriend == 1, InputMemberArea, "InputMemberArea"))
    {
        // Opened with the text entered so far, unlike the add button, so the id can be corrected
        // without typing it all again.
        lKeyboard = VexelEngine::TouchScreenKeyboard::Open(InputMemberID,
                                                           VexelEngine::TouchScreenKeyboardType_EmailAddress);
        lShowKeyboard = true;
        r.Done(false);
    }
}
