// The profile screen's release pass: the first button of the page shown,
// in each page's test order, released strictly inside it runs its action
// (at most one per pass, once per release): page and sub-page changes,
// sides, paging and class filters, requests, scene changes, the name
// keyboard and the screen's questions.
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
    screen.lCupWinClass = lClass;
    screen.lCupWinINT = lINT;
}

void ProfileAsk(const vx::String& text)
{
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
    const int32_t side = UserInfoF::gFBAI;
    const auto& got = UserInfoF::gFBCupWinDataGet;
    const bool held = got && side >= 0 && side < got->Length() && (*got)[side];
    if (!held && HorseInfoF::gUserID > 0)
        ScreenKit::StartRequest("G02");
}
template <class T>
T ProfileEntry(const vx::Ref<vx::Array<T>>& array, int32_t i)
{
    return array && i >= 0 && i < array->Length() ? (*array)[i] : T{};
}

}  // namespace

void UserInfoF::MouseUp()
{
    lButtonUp = ScreenKit::ReleasePointer(lPressPos);
    isPress = false;

    const bool oj = LangF::gOpenJockey;
    const int32_t jockeyFirst = oj ? 2 : 1;
    auto up = [this](bool condition, const VexelEngine::Rect& button, const vx::String& name) {
        return !isPress && lButtonUp && condition &&
               PubF::isButtonUp(button, lPressPos.x, lPressPos.y, name, RunV::gTimeElapsed);
    };
    auto done = [this](bool hold) {
        ScreenKit::ButtonSound();
        isPress = true;
        if (hold)
            lPressHold = 500;
    };
    // A ranking's starter asked again for the block that now holds
    // gRankingStart.
    using Starter = void (UserInfoF::*)(int32_t);
    auto side = [this, &up, &done](const VexelEngine::Rect& button, const char* name, Starter starter, int32_t mode) {
        if (up(LangF::gOpenJockey, button, name))
        {
            gRankingStart = 1;
            (this->*starter)(mode);
            done(false);
        }
    };
    auto paging = [this, &up, &done](bool condition, const VexelEngine::Rect& prev, const char* prevName,
                                     const VexelEngine::Rect& next, const char* nextName, int32_t bound,
                                     Starter starter, int32_t mode) {
        if (up(condition && gRankingStart > 10, prev, prevName))
        {
            gRankingStart -= 10;
            if (starter != nullptr)
                (this->*starter)(mode);
            done(false);
        }
        if (up(condition && gRankingStart <= bound, next, nextName))
        {
            gRankingStart += 10;
            if (starter != nullptr)
                (this->*starter)(mode);
            done(false);
        }
    };
    auto filters = [this, &up, &done](bool condition, const VexelEngine::Rect& intTab, const char* intName,
                                      const VexelEngine::Rect& g1, const char* g1Name, const VexelEngine::Rect& g2,
                                      const char* g2Name, const VexelEngine::Rect& g3, const char* g3Name) {
        const struct
        {
            const VexelEngine::Rect& tab;
            const char* name;
            int32_t lClass, lINT;
        } tabs[] = {{intTab, intName, 8, 1}, {g1, g1Name, 8, 0}, {g2, g2Name, 7, 0}, {g3, g3Name, 6, 0}};
        for (const auto& tab : tabs)
            if (up(condition, tab.tab, tab.name))
            {
                ProfileClassFilter(*this, tab.lClass, tab.lINT);
                done(false);
            }
    };
    // The gift-horse list of the first row released that has one.
    auto giftRows = [this, &up, &done](bool condition, const vx::Ref<vx::Array<VexelEngine::Rect>>& rows,
                                       const char* prefix, int32_t sideShown, const vx::Ref<vx::Array<int32_t>>& jockey,
                                       const vx::Ref<vx::Array<int32_t>>& owner) {
        for (int32_t i = 1; condition && i < rows->Length() && !isPress; ++i)
        {
            const int32_t rank = gRankingStart + i - 1;
            if (up(GiftRowShown(sideShown, jockey, owner, rank), (*rows)[i], vx::String(prefix) + PubF::CStr(i)))
            {
                lCMDisplayNoofHorse = rank;
                done(false);
            }
        }
    };

    if (lMainScreen == 0)
    {
        if (up(true, ButMainBack, "ButMainBack"))
        {
            MsgBoxF::gShowLoadingBar = true;
            MsgBoxF::gLoadingScene = "HorseInfo";
            done(true);
        }
        // The GUI frame posts the user's record from here on.
        if (up(true, ButMainFB, "ButMainFB"))
        {
            HorseInfoF::gPostStatus = 1;
            done(true);
        }
        if (up(true, ButMainCupWin, "ButMainCupWin"))
        {
            lMainScreen = 3;
            ProfileClassFilter(*this, 8, 1);
            lCupSelect = oj ? 1 : 2;
            done(true);
        }
        if (up(true, ButMainRefresh, "ButMainRefresh"))
        {
            lRefreshTime = 8000;
            done(true);
        }
        if (up(true, ButMainChangeName, "ButMainChangeName"))
        {
            InputOldUserName = HorseInfoF::gUserName;
            InputUserName = PubF::Right(HorseInfoF::gUserName, PubF::Len(HorseInfoF::gUserName) - 1);
            lKeyboard = VexelEngine::TouchScreenKeyboard::Open(InputUserName,
                                                               VexelEngine::TouchScreenKeyboardType_Default);
            lShowKeyboard = true;
            done(true);
        }
        const struct
        {
            const VexelEngine::Rect& button;
            const char* name;
            int32_t page;
            Starter starter;
        } pages[] = {
            {ButMainChampRanking, "ButMainChampRanking", 1, &UserInfoF::getChampRanking},
            {ButMainCupChamp, "ButMainCupChamp", 5, &UserInfoF::getCupChampRanking},
            {ButMainGroupChamp, "ButMainGroupChamp", 0, nullptr},
            {ButMainHorseChamp, "ButMainHorseChamp", 7, &UserInfoF::getHorseChampRanking},
            {ButMainWorldRanking, "ButMainWorldRanking", 2, &UserInfoF::getRanking},
        };
        for (const auto& page : pages)
            if (up(true, page.button, page.name))
            {
                if (page.starter == nullptr)
                {
                    MsgBoxF::gShowLoadingBar = true;
                    MsgBoxF::gLoadingScene = "WinHorse";
                }
                else
                {
                    lMainScreen = page.page;
                    gRankingStart = 1;
                    (this->*page.starter)(jockeyFirst);
                }
                done(true);
            }
        if (up(true, ButMainFriendRanking, "ButMainFriendRanking"))
        {
            if (RefreshDue(gFBRecordRefreshTime))
                ScreenKit::StartRequest("G01");
            lgetFBPicInternal = 0;
            gRankingStart = 1;
            lMainScreen = 4;
            lFDScreen = 0;
            ProfileClassFilter(*this, 8, 1);
            if (oj)
                lCupSelect = 1;
            else
            {
                lCupSelect = 2;
                gFDRecordMode = 0;
            }
            lFBCupWinShow = 1;
            done(true);
        }
    }

    if (lMainScreen == 1)
    {
        const bool history = lChampHistory != 0, table = !history, noList = lCMDisplayNoofHorse == 0;
        if (up(true, ButCMBack, "ButCMBack"))
        {
            if (lChampHistory == 1)
                lChampHistory = 0;
            else
                lMainScreen = 0;
            done(true);
        }
        for (const auto& [button, name, type] : {std::tuple{&ButCMHistoryJockey, "ButCMHistoryJockey", 2},
                                                 std::tuple{&ButCMHistoryAI, "ButCMHistoryAI", 1}})
            if (up(history && oj, *button, name))
            {
                gRankingStart = 1;
                lChampHistoryType = type;
                getChampHistory();
                done(false);
            }
        paging(history, ButCMHistoryRankPrev, "ButCMHistoryRankPrev", ButCMHistoryRankNext, "ButCMHistoryRankNext",
               81, nullptr, 0);
        if (up(table && !noList, ButChampHorseExit, "ButChampHorseExit"))
        {
            lCMDisplayNoofHorse = 0;
            done(false);
        }
        if (table && noList)
        {
            side(ButCMJockey, "ButCMJockey", &UserInfoF::getChampRanking, 2);
            side(ButCMAI, "ButCMAI", &UserInfoF::getChampRanking, 1);
        }
        if (up(table && noList, ButCMHistory, "ButCMHistory"))
        {
            gRankingStart = 1;
            lChampHistory = 1;
            lChampHistoryType = jockeyFirst;
            getChampHistory();
            done(false);
        }
        paging(table && noList, ButCMRankPrev, "ButCMRankPrev", ButCMRankNext, "ButCMRankNext", 481,
               &UserInfoF::getChampRanking, lChampScreen);
        giftRows(table, ButCMNoofHorse, "ButCMNoofHorse", lChampScreen, gJChampNoofHorse, gChampNoofHorse);
    }

    if (lMainScreen == 5)
    {
        const bool temp = lCupChampTempRecord == 1;
        const bool history = !temp && lCupChampHistory != 0, table = !temp && lCupChampHistory == 0;
        const bool noList = lCMDisplayNoofHorse == 0;
        if (up(true, ButCCMBack, "ButCCMBack"))
        {
            if (lCupChampTempRecord == 1)
                lCupChampTempRecord = 0;
            else if (lCupChampHistory == 1)
                lCupChampHistory = 0;
            else
                lMainScreen = 0;
            done(true);
        }
        filters(temp, ButCCMINT, "ButCCMINT", ButCCMG1, "ButCCMG1", ButCCMG2, "ButCCMG2", ButCCMG3, "ButCCMG3");
        for (const auto& [button, name, select] :
             {std::tuple{&ButCCMTempJockey, "ButCCMTempJockey", 1}, std::tuple{&ButCCMTempAI, "ButCCMTempAI", 2}})
            if (up(temp && oj, *button, name))
            {
                lCupSelect = select;
                done(false);
            }
        if (up(temp, ButCCMTempRefresh, "ButCCMTempRefresh"))
        {
            lTempRefreshTime = 8000;
            done(false);
        }
        for (const auto& [button, name, type] : {std::tuple{&ButCCMHistoryJockey, "ButCCMHistoryJockey", 2},
                                                 std::tuple{&ButCCMHistoryAI, "ButCCMHistoryAI", 1}})
            if (up(history && oj, *button, name))
            {
                gRankingStart = 1;
                lCupChampHistoryType = type;
                getCupChampHistory();
                done(false);
            }
        // The cup history pages with the championship history's arrows.
        paging(history, ButCMHistoryRankPrev, "ButCMHistoryRankPrev", ButCMHistoryRankNext, "ButCMHistoryRankNext",
               81, nullptr, 0);
        if (up(table && !noList, ButCupChampHorseExit, "ButCupChampHorseExit"))
        {
            lCMDisplayNoofHorse = 0;
            done(false);
        }
        if (table && noList)
        {
            side(ButCCMJockey, "ButCCMJockey", &UserInfoF::getCupChampRanking, 2);
            side(ButCCMAI, "ButCCMAI", &UserInfoF::getCupChampRanking, 1);
        }
        if (up(table && noList, ButCCMHistory, "ButCCMHistory"))
        {
            gRankingStart = 1;
            lCupChampHistory = 1;
            lCupChampHistoryType = jockeyFirst;
            getCupChampHistory();
            done(false);
        }
        paging(table && noList, ButCCMRankPrev, "ButCCMRankPrev", ButCCMRankNext, "ButCCMRankNext", 481,
               &UserInfoF::getCupChampRanking, lCupChampScreen);
        if (up(table && noList && HorseInfoF::CheckEvent(8), ButCCMTempRecord, "ButCCMTempRecord"))
        {
            if (!oj)
                lCupSelect = 2;
            if (CupChampTakingPart())
                lCupChampTempRecord = 1;
            else
            {
                lSelectStartCupChamp = true;
                ProfileAsk(TxtF::MSG_ConfirmStartCupChamp);
            }
            done(false);
        }
        giftRows(table, ButCCMNoofHorse, "ButCCMNoofHorse", lCupChampScreen, gJCupChampNoofHorse,
                 gCupChampNoofHorse);
    }

    if (lMainScreen == 7)
    {
        const bool noList = lCMDisplayNoofHorse == 0;
        if (up(true, ButHMBack, "ButHMBack"))
        {
            lMainScreen = 0;
            done(true);
        }
        if (up(!noList, ButChampHorseExit, "ButChampHorseExit"))
        {
            lCMDisplayNoofHorse = 0;
            done(false);
        }
        if (noList)
        {
            side(ButHMJockey, "ButHMJockey", &UserInfoF::getHorseChampRanking, 2);
            side(ButHMAI, "ButHMAI", &UserInfoF::getHorseChampRanking, 1);
        }
        paging(noList, ButHMRankPrev, "ButHMRankPrev", ButHMRankNext, "ButHMRankNext", 81,
               &UserInfoF::getHorseChampRanking, lHorseChampScreen);
        giftRows(true, ButHMNoofHorse, "ButHMNoofHorse", lHorseChampScreen, gJHorseChampNoofHorse,
                 gHorseChampNoofHorse);
    }

    if (lMainScreen == 2)
    {
        if (up(true, ButWRBack, "ButWRBack"))
        {
            lMainScreen = 0;
            done(true);
        }
        side(ButWRJockey, "ButWRJockey", &UserInfoF::getRanking, 2);
        side(ButWRAI, "ButWRAI", &UserInfoF::getRanking, 1);
        paging(true, ButWRRankPrev, "ButWRRankPrev", ButWRRankNext, "ButWRRankNext", 981, &UserInfoF::getRanking,
               lWorldScreen);
    }

    if (lMainScreen == 3)
    {
        if (up(true, ButCWBack, "ButCWBack"))
        {
            lMainScreen = 0;
            done(true);
        }
        if (up(true, ButCWFB, "ButCWFB"))
        {
            HorseInfoF::gPostStatus = 1;
            done(false);
        }
        if (up(true, ButCWChange, "ButCWChange"))
        {
            ++lFullWinShow;
            if (lFullWinShow > (lCupSelect == 2 ? 2 : 1))
                lFullWinShow = 0;
            done(false);
        }
        filters(true, ButCWINT, "ButCWINT", ButCWG1, "ButCWG1", ButCWG2, "ButCWG2", ButCWG3, "ButCWG3");
        for (const auto& [button, name, select] :
             {std::tuple{&ButCWJockey, "ButCWJockey", 1}, std::tuple{&ButCWAI, "ButCWAI", 2}})
            if (up(oj, *button, name))
            {
                lCupSelect = select;
                done(false);
            }
    }

    if (lMainScreen == 4)
    {
        const bool closed = lFDAddFriend == 0;
        const bool times = closed && lFDScreen == 1, ranking = closed && lFDScreen == 0;
        if (up(true, ButFDBack, "ButFDBack"))
        {
            lMainScreen = 0;
            done(true);
        }
        if (up(closed, ButFDTimeRecord, "ButFDTimeRecord"))
        {
            if (lFDScreen == 1)
                lFDScreen = 0;
            else
            {
                lFDScreen = 1;
                gFBAI = oj && lCupSelect == 1 ? 0 : 1;
                ProfileFetchFriendTimes();
            }
            done(false);
        }
        if (up(times, ButFDChange, "ButFDChange"))
        {
            ++lFBCupWinShow;
            if (lFBCupWinShow > (lCupSelect == 2 ? 3 : 2))
                lFBCupWinShow = 0;
            done(false);
        }
        filters(times, ButFDINT, "ButFDINT", ButFDG1, "ButFDG1", ButFDG2, "ButFDG2", ButFDG3, "ButFDG3");
        for (const auto& [button, name, select] :
             {std::tuple{&ButFDTRJockey, "ButFDTRJockey", 1}, std::tuple{&ButFDTRAI, "ButFDTRAI", 2}})
            if (up(times && oj, *button, name))
            {
                lCupSelect = select;
                gFBAI = select - 1;
                lFBCupWinShow = 1;
                ProfileFetchFriendTimes();
                done(false);
            }
        if (up(ranking, ButFDAllRanking, "ButFDAllRanking"))
        {
            lSelectFriendRanking = !lSelectFriendRanking;
            done(true);
        }
        const bool menu = ranking && lSelectFriendRanking;
        for (const auto& [button, name, mode, jockeySide] :
             {std::tuple{&ButFDJockey, "ButFDJockey", 1, true}, std::tuple{&ButFDAI, "ButFDAI", 0, false},
              std::tuple{&ButFDChampJockey, "ButFDChampJockey", 3, true},
              std::tuple{&ButFDChampAI, "ButFDChampAI", 2, false},
              std::tuple{&ButFDCupChampJockey, "ButFDCupChampJockey", 5, true},
              std::tuple{&ButFDCupChampAI, "ButFDCupChampAI", 4, false}})
            if (up(menu && (oj || !jockeySide), *button, name))
            {
                ChangeFriendMode(mode);
                lSelectFriendRanking = false;
                done(true);
            }
        const bool noMenu = ranking && !lSelectFriendRanking;
        if (up(noMenu, ButFDAdd, "ButFDAdd"))
        {
            lFDAddFriend = 1;
            gInputMemberID = "";
            InputMemberID = "";
            lKeyboard = VexelEngine::TouchScreenKeyboard::Open(InputMemberID,
                                                               VexelEngine::TouchScreenKeyboardType_EmailAddress);
            lShowKeyboard = true;
            done(true);
        }
        // Logging out asks first; the answer is acted on once the box closes.
        if (up(noMenu, ButFDFacebook, "ButFDFacebook"))
        {
            if (HorseInfoF::gUserFacebookID.Length() == 0)
                FacebookLogin();
            else
            {
                lLogoutFB = true;
                ProfileAsk(TxtF::MSG_FacebookLogout);
            }
            done(false);
        }
        paging(noMenu, ButFDRankPrev, "ButFDRankPrev", ButFDRankNext, "ButFDRankNext", 81, nullptr, 0);
        // The player's own row and the rows past the last friend have no
        // friend to delete.
        for (int32_t i = 1; noMenu && i < ButFDDelete->Length() && i <= 10 && !isPress; ++i)
        {
            const int32_t slot = ProfileEntry(gFBRecordSortID, gRankingStart + i - 1);
            const int64_t id = ProfileEntry(gFBRecordUserID, slot);
            if (up(id > 0 && id != HorseInfoF::gUserID, (*ButFDDelete)[i], vx::String("ButFDDelete") + PubF::CStr(i)))
            {
                gDeleteRankNo = slot;
                DeleteMember();
                done(false);
            }
        }
        if (up(lFDAddFriend == 1, ButFDAddClose, "ButFDAddClose"))
        {
            lFDAddFriend = 0;
            done(true);
        }
        if (up(lFDAddFriend == 1, ButFDAddConfirm, "ButFDAddConfirm"))
        {
            ConfirmInputMember();
            done(false);
        }
        if (up(lFDAddFriend == 1, InputMemberArea, "InputMemberArea"))
        {
            lKeyboard = VexelEngine::TouchScreenKeyboard::Open(InputMemberID,
                                                               VexelEngine::TouchScreenKeyboardType_EmailAddress);
            lShowKeyboard = true;
            done(false);
        }
    }
}
