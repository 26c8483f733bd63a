// The profile screen's press pass: while the pointer is held, every
// button of the page shown that lies under it is lit (its highlight time
// set anew, so the light follows the finger); nothing acts before release.
// Also the row rules the press and release passes share.
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/PubF.h"
#include "Game/UserInfoF.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace
{
// A slot of a table column; 0 for a missing table or a rank outside it
// (a side never asked for has empty columns).
template <class T>
T ProfileAt(const vx::Ref<vx::Array<T>>& column, int32_t index)
{
    // The bounds are tested before the slot is read, so a caller may pass a rank past the end of a
    // short column without checking it first.
    return column && index >= 0 && index < column->Length() ? (*column)[index] : T();
}
}  // namespace

bool UserInfoF::GiftRowShown(int32_t lSide, const vx::Ref<vx::Array<int32_t>>& lJockeyCount,
                             const vx::Ref<vx::Array<int32_t>>& lOwnerCount, int32_t lRank)
{
    // Side 2 goes by the jockey counts and side 1 by the owner counts; with any other side no row
    // has a gift list. A missing column reads as 0 and so hides the row too.
    if (lSide == 2)
        return ProfileAt(lJockeyCount, lRank) > 0;
    if (lSide == 1)
        return ProfileAt(lOwnerCount, lRank) >= 1;
    return false;
}

int32_t UserInfoF::FriendAtRank(int32_t lRank)
{
    // The sort table turns a rank into a friend's row. Friends' rows count from 1, which leaves 0
    // free to mean no friend, and kFriendRows itself is already out of range.
    const int32_t friendRow = ProfileAt(gFBRecordSortID, lRank);
    // A damaged sort entry names no friend.
    return friendRow >= 1 && friendRow < kFriendRows ? friendRow : 0;
}

bool UserInfoF::DeleteRowShown(int32_t lRank)
{
    const int32_t friendRow = FriendAtRank(lRank);
    if (friendRow == 0)
        return false;
    // A missing id reads as 0 and is turned away by the first test; the second keeps the player's
    // own row from being offered for deletion.
    const int64_t id = ProfileAt(gFBRecordUserID, friendRow);
    return id > 0 && id != HorseInfoF::gUserID;
}

bool UserInfoF::MouseDown()
{
    // The point is parked at -100, -100 first, so a pass with nothing held tests the buttons
    // against that spot and not against the last touch.
    lPressPos = VexelEngine::Vector2(-100, -100);
    if (VexelEngine::Input::GetMouseButton(0))
    {
        const VexelEngine::Vector2 at = VexelEngine::Event::current()->mousePosition();
        lPressPos = VexelEngine::Vector2(at.x, at.y);
    }
    else
    {
        // Both are cleared when nothing is held; during a hold this pass leaves them as they are.
        PubF::gButLastStr = "";
        PubF::gButInterval = 0;
    }
    // Nothing below sets this again, since lighting a button is not an action, so the pass returns
    // false.
    isPress = false;

    const bool oj = LangF::gOpenJockey;
    // The time is taken by reference and overwritten, not added to, so a held button is renewed to
    // the same value on each pass. Fields such as lSHKButton1 serve several pages, and lMainScreen
    // decides which button feeds them.
    auto light = [this](bool condition, const VexelEngine::Rect& button, float& time, float value) {
        if (condition && PubF::isButtonDown(button, lPressPos.x, lPressPos.y))
            time = value;
    };
    // The first row cell under the pointer among the rows with a gift list.
    auto giftRows = [this](const vx::Ref<vx::Array<VexelEngine::Rect>>& rows, int32_t side,
                           const vx::Ref<vx::Array<int32_t>>& jockey, const vx::Ref<vx::Array<int32_t>>& owner,
                           vx::Ref<vx::Array<float>>& times) {
        // Rows count from 1, and row i stands for rank gRankingStart + i - 1: in the block
        // starting at 11, row 3 is rank 13. The gift test comes first, so a row without a list is
        // passed over even under the pointer.
        for (int32_t i = 1; i < rows->Length(); ++i)
            if (GiftRowShown(side, jockey, owner, gRankingStart + i - 1) &&
                PubF::isButtonDown((*rows)[i], lPressPos.x, lPressPos.y))
            {
                // The times may be fewer than the rows; a row beyond them is matched but gets no
                // light.
                if (i < times->Length())
                    (*times)[i] = 100;
                break;
            }
    };

    switch (lMainScreen)
    {
        case kMainPage:
            light(true, ButMainBack, lSHKBack, 100);
            light(true, ButMainFB, lSHKButton1, 100);
            light(true, ButMainCupWin, lSHKButton2, 50);
            light(true, ButMainRefresh, lSHKButton3, 100);
            light(true, ButMainFriendRanking, lSHKButton4, 100);
            break;
        case kChampPage:
        {
            // noList is false while a gift-horse list is open, which keeps the table's side,
            // history and arrow buttons from lighting.
            const bool table = lChampHistory == 0, history = !table, noList = lCMDisplayNoofHorse == 0;
            light(true, ButCMBack, lSHKBack, 100);
            light(table && noList && oj, ButCMJockey, lSHKButton1, 100);
            light(table && noList && oj, ButCMAI, lSHKButton2, 100);
            // Without the jockey option the two side buttons are not in use, and the history
            // button takes the first light instead of the third.
            light(table && noList, ButCMHistory, oj ? lSHKButton3 : lSHKButton1, 50);
            light(table && noList && gRankingStart > 10, ButCMRankPrev, lSHKRankPrev, 100);
            // Blocks are ten ranks long and start at 1, 11, 21 and so on. 481 is the last start
            // that may step on, to the block 491 to 500. ReleaseChamp pages by the same bound; if
            // the two differed, an arrow could light without acting or act without lighting.
            light(table && noList && gRankingStart <= 481, ButCMRankNext, lSHKRankNext, 100);
            if (table)
                giftRows(ButCMNoofHorse, lChampScreen, gJChampNoofHorse, gChampNoofHorse, lSHKChampNoofHorse);
            light(history && oj, ButCMHistoryJockey, lSHKButton1, 100);
            light(history && oj, ButCMHistoryAI, lSHKButton2, 100);
            light(history && gRankingStart > 10, ButCMHistoryRankPrev, lSHKRankPrev, 100);
            // The history is shorter than the table: from 81 the last step leads to the block 91
            // to 100.
            light(history && gRankingStart <= 81, ButCMHistoryRankNext, lSHKRankNext, 100);
            break;
        }
        case kCupChampPage:
        {
            // Exactly one of temp, history and table is true. The player's own record comes first
            // and hides the other two, whatever lCupChampHistory holds.
            const bool temp = lCupChampTempRecord == 1;
            const bool history = !temp && lCupChampHistory != 0, table = !temp && lCupChampHistory == 0;
            const bool noList = lCMDisplayNoofHorse == 0;
            light(true, ButCCMBack, lSHKBack, 100);
            light(temp && oj, ButCCMTempJockey, lSHKButton1, 100);
            light(temp && oj, ButCCMTempAI, lSHKButton2, 100);
            light(temp, ButCCMTempRefresh, oj ? lSHKButton3 : lSHKButton1, 100);
            light(table && noList && oj, ButCCMJockey, lSHKButton1, 100);
            light(table && noList && oj, ButCCMAI, lSHKButton2, 100);
            light(table && noList, ButCCMHistory, oj ? lSHKButton3 : lSHKButton1, 50);
            light(table && noList && gRankingStart > 10, ButCCMRankPrev, lSHKRankPrev, 100);
            light(table && noList && gRankingStart <= 481, ButCCMRankNext, lSHKRankNext, 100);
            if (table)
                giftRows(ButCCMNoofHorse, lCupChampScreen, gJCupChampNoofHorse, gCupChampNoofHorse,
                         lSHKCupChampNoofHorse);
            light(history && oj, ButCCMHistoryJockey, lSHKButton1, 100);
            light(history && oj, ButCCMHistoryAI, lSHKButton2, 100);
            light(history && gRankingStart > 10, ButCCMHistoryRankPrev, lSHKRankPrev, 100);
            light(history && gRankingStart <= 81, ButCCMHistoryRankNext, lSHKRankNext, 100);
            break;
        }
        case kHorseChampPage:
        {
            const bool noList = lCMDisplayNoofHorse == 0;
            light(true, ButHMBack, lSHKBack, 100);
            light(noList && oj, ButHMJockey, lSHKButton1, 100);
            light(noList && oj, ButHMAI, lSHKButton2, 100);
            light(noList && gRankingStart > 10, ButHMRankPrev, lSHKRankPrev, 100);
            light(noList && gRankingStart <= 81, ButHMRankNext, lSHKRankNext, 100);
            // The row lights are the championship page's array, used again here; the two pages are
            // never shown together.
            giftRows(ButHMNoofHorse, lHorseChampScreen, gJHorseChampNoofHorse, gHorseChampNoofHorse,
                     lSHKChampNoofHorse);
            break;
        }
        case kWorldRankingPage:
            light(true, ButWRBack, lSHKBack, 100);
            light(oj, ButWRJockey, lSHKButton1, 100);
            light(oj, ButWRAI, lSHKButton2, 100);
            light(gRankingStart > 10, ButWRRankPrev, lSHKRankPrev, 100);
            // This ranking runs furthest: from 981 the last step leads to the block 991 to 1000.
            light(gRankingStart <= 981, ButWRRankNext, lSHKRankNext, 100);
            break;
        case kCupWinPage:
            light(true, ButCWBack, lSHKBack, 100);
            light(true, ButCWFB, lSHKButton1, 100);
            light(true, ButCWChange, lSHKButton2, 100);
            break;
        case kFriendsPage:
        {
            // The page is split by lFDAddFriend first, then by lFDScreen, and the ranking once
            // more by lSelectFriendRanking. While a friend is being added, only Back and the
            // confirm button can light.
            const bool closed = lFDAddFriend == 0, open = lFDAddFriend == 1;
            const bool ranking = closed && lFDScreen == 0, times = closed && lFDScreen == 1;
            const bool menu = ranking && lSelectFriendRanking, noMenu = ranking && !lSelectFriendRanking;
            light(true, ButFDBack, lSHKBack, 100);
            light(closed, ButFDTimeRecord, lSHKButton1, 100);
            light(closed, ButFDAllRanking, lSHKButton2, 100);
            light(times, ButFDChange, lSHKButton2, 100);
            // The three jockey entries of the menu need the jockey option; the other three light
            // without it.
            light(menu && oj, ButFDJockey, lSHKFDJockey, 50);
            light(menu, ButFDAI, lSHKFDAI, 50);
            light(menu && oj, ButFDChampJockey, lSHKFDChampJockey, 50);
            light(menu, ButFDChampAI, lSHKFDChampAI, 50);
            light(menu && oj, ButFDCupChampJockey, lSHKFDCupChampJockey, 50);
            light(menu, ButFDCupChampAI, lSHKFDCupChampAI, 50);
            light(noMenu, ButFDAdd, lSHKButton3, 100);
            light(noMenu, ButFDFacebook, lSHKButton4, 100);
            light(noMenu && gRankingStart > 10, ButFDRankPrev, lSHKRankPrev, 100);
            light(noMenu && gRankingStart <= 81, ButFDRankNext, lSHKRankNext, 100);
            if (noMenu)
                for (int32_t i = 1; i < ButFDDelete->Length(); ++i)
                    if (DeleteRowShown(gRankingStart + i - 1) &&
                        PubF::isButtonDown((*ButFDDelete)[i], lPressPos.x, lPressPos.y))
                    {
                        if (i < lSHKFDDelete->Length())
                            (*lSHKFDDelete)[i] = 100;
                        break;
                    }
            light(open, ButFDAddConfirm, lSHKAddConfirm, 100);
            break;
        }
        default: break;
    }
    return isPress;
}
