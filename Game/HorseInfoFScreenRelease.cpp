// The stable screen's release pass: the button under a lifted finger does
// its work (the promotion card, the region picker, the two columns, the
// horse list and the stepping arrows, the detail window's record page, the
// training window's lists, the rename button), at most one per call, and a
// finger resting on an action button shows that button's hint tag.
#include <cstdlib>

#include <string>

#include "Game/DataProcF.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/SysInfoF.h"
#include "Game/TxtF.h"
#include "Platform/Host/WebPagePlugin.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"

using VexelEngine::Rect;

namespace
{
// Handles one pass of the pointer over the stable screen, trying the buttons in a fixed order
// until one claims the call. A button claims it by running its action on release or by showing its
// hint tag, and isPress then blocks those after it. The promotion card and the region picker
// return early, so nothing behind them can react. Actions mostly set shared state: a message to
// show, a scene to load, or a window to open or close, which the drawing code and other steps pick
// up later.
template <class T>
T Value(const vx::Ref<vx::Array<T>>& array, int32_t i)
{
    return array && i >= 0 && i < array->Length() ? (*array)[i] : T{};
}

// Does not wait for an answer. The refusals here use mode 1 and the questions mode 2; a question's
// caller first sets a flag such as lConfirmRace or lSelectRetire to mark what is being confirmed.
void Ask(int32_t lMode, int32_t lPeople, const vx::String& lText)
{
    MsgBoxF::gMessageMode = lMode;
    MsgBoxF::gMessagePeople = lPeople;
    (*MsgBoxF::gMessage)[1] = lText;
}

// Records the scene and raises the loading bar without leaving the screen, so the rest of the
// caller, click sound included, still runs.
void GoToScene(const char* lScene)
{
    MsgBoxF::gShowLoadingBar = true;
    MsgBoxF::gLoadingScene = vx::String(lScene);
}

// The page over the game with its controls; no promotion link set shows
// nothing (the plug-in refuses any address that is not a web address).
void ShowPage(const vx::String& lAddress)
{
    if (lAddress.Length() > 0)
        ShowWebPage(lAddress.ToUTF8(), true);
}
}  // namespace

// The environment variable wins over the stored link, but an empty variable counts as not set.
vx::String HorseInfoF::PromotionLink()
{
    const char* configured = std::getenv(kPromotionLinkVariable);
    return configured != nullptr && configured[0] != '\0' ? vx::String(configured) : gAdvDownloadLink;
}

void HorseInfoF::MouseUp()
{
    lButtonUp = ScreenKit::ReleasePointer(lPressPos);
    isPress = false;

    // One button: fires on release (its action, then the click), or shows
    // its tag while the finger rests on it.
    const auto button = [this](const char* lName, const Rect& lRect, bool lWhen, auto lAction,
                               const vx::String* lTag = nullptr) {
        // Because isPress is tested first, the order of the calls below is the priority between
        // overlapping buttons. A false lWhen also hides the hint tag.
        if (isPress || !lWhen)
            return;
        if (lButtonUp && PubF::isButtonUp(lRect, lPressPos.x, lPressPos.y, vx::String(lName), RunV::gTimeElapsed))
        {
            lAction();
            ScreenKit::ButtonSound();
            isPress = true;
        }
        else if (lTag != nullptr && PubF::isMouseOver(lRect, lPressPos.x, lPressPos.y))
        {
            // Showing a tag claims the call as well. That keeps the timer reset at the end of
            // MouseUp from running, so the wait can build up from call to call.
            DrawTagMouseOver(int32_t(lRect.m_XMin), int32_t(lRect.m_YMin), *lTag);
            isPress = true;
        }
    };

    if (lAdvShown)
    {
        button("ButAdvClose", ButAdvClose, true, [] { gDrawAdv = false; });
        button("ButAdvDownload", ButAdvDownload, true, [] { ShowPage(PromotionLink()); });
        return;
    }

    if (gUserLOCID == 0 && !DataProcF::gShowConnectBar && !gRefreshButton)
    {
        const auto switchLanguage = [this] {
            // lStartFlagNo counts from 0 while the flags count from 1, hence the + 1. The arrows
            // must change lStartFlagNo before calling this.
            PubF::gLang = getLocationLang(lStartFlagNo + 1);
            ChangeLang();
        };
        button("ButFlagLeft", ButFlagLeft, lStartFlagNo > 0, [&] {
            lStartFlagNo -= 1;
            switchLanguage();
        });
        // Element 0 of Texflag is not loaded, so the last flag is Length() - 1 and the highest
        // lStartFlagNo is Length() - 2. With 11 elements the arrow works up to 8, and the step to
        // 9 selects flag 10.
        button("ButFlagRight", ButFlagRight, lStartFlagNo < Texflag->Length() - 2, [&] {
            lStartFlagNo += 1;
            switchLanguage();
        });
        button("ButFlagConfirm", ButFlagConfirm, true, [this] {
            gSelectFlagNo = lStartFlagNo + 1;
            lSelectConfirmFlag = true;
            Ask(2, 1, TxtF::MSG_ConfirmSelectFlag);
        });
        return;
    }

    // Table 3: the right-hand column and the buy-horse button.
    button("ButUserRecord", ButUserRecord, true, [] { GoToScene("UserInfo"); });
    button("ButSetup", ButSetup, true, [] { GoToScene("Setting"); });
    button("ButInfo", ButInfo, true, [] {
        SysInfoF::gBackScreen = "HorseInfo";
        GoToScene("SysInfo");
    });
    button("ButQuestion", ButQuestion, PubF::gStopIOSZera == 0,
           [] { ShowPage(PubF::gInfoLink + vx::String("?mod=faq")); });
    button("ButRefresh", ButRefresh, gRefreshButton, [] { gAutoConnectTime = PubF::DateToStr(DateTime{0}); });
    button("ButPurchase", ButPurchase, true, [] { GoToScene("BuyHorse"); }, &TxtF::Tag_Purchase);

    // Table 4: the action column, for an idle horse. A current horse
    // outside the stable's arrays counts as none.
    const int32_t n = gUserNoofHorse;
    // Falling back to 0 switches off the buttons that need a current horse, yet the next arrow can
    // still step from 0 to horse 1.
    const int32_t cur = gCurHORNo >= 0 && gCurHORNo < HorseSlots() ? gCurHORNo : 0;
    const bool free = cur > 0 && Value(gHORCurTrain, cur) == 0 && n > 0;
    const auto toggle = [](int32_t& lScreen, VexelEngine::Vector2& lVec, bool& lClose) {
        if (gDrawAdvFirst)
        {
            gDrawAdv = true;
            gDrawAdvFirst = false;
        }
        // A press on an open window just marks it as closing; its screen value stays 1 here.
        if (lScreen == 1)
        {
            lClose = true;
            return;
        }
        lScreen = 1;
        lVec.x = -344;
        lClose = false;
        // The address tells which window was pressed, so lScreen has to be the static member
        // itself. Given a copy, the window just opened would be marked as closing too.
        if (&lScreen != &gHorseInfoSubScreen && gHorseInfoSubScreen == 1)
            gHorseDetailClose = true;
        if (&lScreen != &gHorseTrainScreen && gHorseTrainScreen == 1)
            gHorseTrainClose = true;
        if (&lScreen != &gHorseEquipScreen && gHorseEquipScreen == 1)
            gHorseEquipClose = true;
    };
    button("ButHorseDetail", ButHorseDetail, free,
           [&] { toggle(gHorseInfoSubScreen, gHorseDetailVec, gHorseDetailClose); }, &TxtF::Tag_HorseDetail);
    button("ButTrain", ButTrain, free, [&] { toggle(gHorseTrainScreen, gHorseTrainVec, gHorseTrainClose); },
           &TxtF::Tag_Train);
    button("ButEquip", ButEquip, free, [&] { toggle(gHorseEquipScreen, gHorseEquipVec, gHorseEquipClose); },
           &TxtF::Tag_Item);
    button("ButRace", ButRace, free, [this, cur] {
        // Either value below its limit refuses the race, and so does an age of 10 or more. Values
        // that cannot be read count as 0 and are refused here.
        if (Value(gHORMaxSpeed, cur) < 950 || Value(gHORTopPower, cur) < 200)
            Ask(1, 2, TxtF::MSG_HorseTooBad);
        else if (Value(gHORAge, cur) >= 10)
            Ask(1, 2, TxtF::MSG_Age10Retire);
        else if (Value(gHORMaxSpeed, cur) >= Value(gHORBMaxSpeed, cur) &&
                 Value(gHORTopPower, cur) >= Value(gHORBTopPower, cur) &&
                 int64_t(Value(gHORStarting, cur)) + Value(gHORTurnRound, cur) + Value(gHORControl, cur) >= 210 &&
                 Value(gHORAllowTrain, cur) > 4)
            GoToScene("RaceList");
        else
        {
            // Reached when a fit horse misses one of the readiness conditions. Abilities of 70, 70
            // and 69 add up to 209, under the 210 needed, so the player is asked instead of
            // refused.
            lConfirmRace = true;
            Ask(2, 2, TxtF::MSG_HorseNotFull);
        }
    }, &TxtF::Tag_Race);
    button("ButRetire", ButRetire, free, [this] {
        lSelectRetire = true;
        Ask(2, 2, TxtF::MSG_ConfirmGiveup1);
    }, &TxtF::Tag_Retire);

    // Table 5: the horse list and the stepping arrows.
    button("ButHorseList", ButHorseList, true, [this] {
        if (gHorseListScreen == 1)
        {
            // The screen value stays 1 while the board slides out; Draw_HorseList sets it to 0
            // once the board is above its frame.
            gHorseListClose = true;
            return;
        }
        int32_t width = 0, height = 0;
        PubF::TextureSize(TexHL_board, width, height);
        gHorseListScreen = 1;
        // Starts the board one full height above its place, from where Draw_HorseList moves it
        // down to 0.
        gHorseListTop = -height;
        gHorseListClose = false;
    });
    button("ButHorsePrev", ButHorsePrev, cur > 1, [cur] {
        ChangeCurHORNo(cur - 1);
        CalHorseListStartNo();
    });
    // The stable's count alone is not enough: the next horse must also have a place in the arrays.
    button("ButHorseNext", ButHorseNext, cur < n && cur + 1 < HorseSlots(), [cur] {
        ChangeCurHORNo(cur + 1);
        CalHorseListStartNo();
    });
    button("ButHorsePageUp", ButHorsePageUp, gHorseListScreen == 1 && cur > 10, [] {
        // Steps back ten but not below 1: a page starting at 21 goes to 11, and one starting at 5
        // goes to 1. The page's first horse becomes the current one.
        gHorseListStartNo = gHorseListStartNo > 10 ? gHorseListStartNo - 10 : 1;
        ChangeCurHORNo(gHorseListStartNo);
    });
    button("ButHorsePageDown", ButHorsePageDown,
           gHorseListScreen == 1 && gHorseListStartNo + 9 < n && gHorseListStartNo + 10 < HorseSlots(), [] {
               // Needs a horse beyond the ten shown: from a start of 1, ten horses leave the
               // button off and eleven open the page at 11.
               gHorseListStartNo += 10;
               ChangeCurHORNo(gHorseListStartNo);
           });
    // 1 trades places with the horse before, 2 with the one after.
    button("ButHorseMoveUp", ButHorseMoveUp, gHorseListScreen == 1 && cur > 1 && n > 0,
           [] { HorseMoveUpDown(1); });
    button("ButHorseMoveDown", ButHorseMoveDown,
           gHorseListScreen == 1 && cur < n && n > 0 && cur + 1 < HorseSlots(), [] { HorseMoveUpDown(2); });

    // Table 6: the detail window's record page.
    if (gHorseInfoSubScreen == 1 && gHorseDetailScreen == 2 && free)
    {
        if (gHorseChamp > 0 && gHorseDetailChamp == 1)
        {
            button("ButInfo3Jockey", ButInfo3Jockey, LangF::gOpenJockey, [this] { lHorseChampAI = false; });
            button("ButInfo3AI", ButInfo3AI, true, [this] { lHorseChampAI = true; });
            button("ButInfo3toInfo2", ButInfo3toInfo2, true, [this] {
                gHorseDetailChamp = 0;
                lPressHold = 500;
            });
        }
        else
        {
            const auto classPage = [](int32_t lClass) {
                // getWinCupList takes no argument, so the class is set before it is called.
                gHorseDetailClass = lClass;
                getWinCupList();
            };
            button("ButHorseClassInt", ButHorseClassInt, true, [&] { classPage(1); });
            button("ButHorseClassG1", ButHorseClassG1, true, [&] { classPage(2); });
            button("ButHorseClassG2", ButHorseClassG2, true, [&] { classPage(3); });
            button("ButHorseClassG3", ButHorseClassG3, true, [&] { classPage(4); });
            // The list moves nine cups at a time. A start of 10 goes back to 1, and a start of 5
            // is held at 1 instead of becoming -4.
            button("ButHorseCupWinLeft", ButHorseCupWinLeft, gListStartNo > 1,
                   [] { gListStartNo = gListStartNo - 9 < 1 ? 1 : gListStartNo - 9; });
            // Nine cups fit one page, so the button stays off; a tenth lets the start move to 10.
            button("ButHorseCupWinRight", ButHorseCupWinRight, gListStartNo + 9 <= gHorseCupWinCount,
                   [] { gListStartNo += 9; });
            button("ButInfo2toInfo3", ButInfo2toInfo3, gHorseChamp > 0 && gHorseDetailChamp == 0, [this] {
                gHorseDetailChamp = 1;
                lPressHold = 500;
            });
        }
    }

    // Table 7: the training window's two lists.
    if (gHorseTrainScreen == 1 && free)
    {
        button("ButTrainFood", ButTrainFood, lTrainMode == 2, [this] { lTrainMode = 1; });
        // This condition is worked out after the button above has run and may have changed
        // lTrainMode. isPress is what stops one release from switching the list twice.
        button("ButTrainTrain", ButTrainTrain, lTrainMode == 1, [this] { lTrainMode = 2; });
        // Each list's items as (training item, seconds); the training
        // list's fifth is the horse's special item when it has one.
        static const int32_t kItems[2][4][2] = {{{4, 10}, {7, 10}, {6, 15}, {12, 10}},
                                                {{8, 10}, {9, 10}, {10, 10}, {11, 10}}};
        const int32_t special = getSpecialTrain(Value(gHORSpecialTrain, cur));
        for (int32_t i = 1; i < ButTrainItem->Length() && !isPress; ++i)
        {
            const vx::String name = vx::String("ButTrainItem") + PubF::CStr(vx::Variant(i));
            if (!lButtonUp || !PubF::isButtonUp((*ButTrainItem)[i], lPressPos.x, lPressPos.y, name, RunV::gTimeElapsed))
                continue;
            // The first list has four items, the second five with a special item and four without.
            // A release on a place beyond that ends the search with no sound and leaves isPress
            // false.
            if ((lTrainMode == 1 && i > 4) || (lTrainMode == 2 && special > 0 && i > 5) ||
                (lTrainMode == 2 && special == 0 && i > 4))
                break;
            // Item 5 gets this far just in the second list with a special item, so the table needs
            // four entries a row. Item 3 starts training item 6 for 15 seconds in the first list,
            // and item 10 for 10 seconds in the second.
            if (i == 5)
                TrainingStart(cur, special, 10);
            else
                TrainingStart(cur, kItems[lTrainMode == 2 ? 1 : 0][i - 1][0], kItems[lTrainMode == 2 ? 1 : 0][i - 1][1]);
            ScreenKit::ButtonSound();
            isPress = true;
        }
    }

    // Table 8: the equipment window's items; a busy horse may be equipped.
    if (gHorseEquipScreen == 1 && n > 0)
        for (int32_t i = 1; i < ButEquipItem->Length() && !isPress; ++i)
            button((std::string("ButEquipItem") + std::to_string(i)).c_str(), (*ButEquipItem)[i], true,
                   [i] { BuyItem(i); });

    // Table 9: renaming, once per horse.
    button("ButChangeName", ButChangeName,
           (gHorseInfoSubScreen == 1 || gHorseTrainScreen == 1 || gHorseEquipScreen == 1) && free &&
               Value(gHORStatus, cur) == 0,
           [this, cur] {
               // Keeps the full stored name, digit included, beside the shortened text that is
               // edited.
               InputOldName = Value(gHORName, cur);
               // A stored name leads with its language digit; one without
               // it (an old or damaged record) is edited whole.
               const bool digit = InputOldName.Length() > 0 && InputOldName[0] >= u'0' && InputOldName[0] <= u'9';
               // Drops just the leading digit: "1Star" is edited as "Star". An empty name stays
               // empty, as the length is tested before the first character is read.
               InputHorseName = digit ? PubF::Right(InputOldName, PubF::Len(InputOldName) - 1) : InputOldName;
               lKeyboard = VexelEngine::TouchScreenKeyboard::Open(InputHorseName,
                                                                  VexelEngine::TouchScreenKeyboardType_Default);
               lShowKeyboard = true;
           });

    // With no button pressed or hinted at, the wait for a hint tag starts again from 0.
    if (!isPress)
        lPopMenuMouseOverInterval = 0;
}
