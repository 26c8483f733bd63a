// The stable screen's buttons: their rectangles scaled to the screen, the
// refresh button, the lights of pressed buttons, and the press pass that
// arms those lights and acts on the few controls that work while held (the
// detail window's tabs, a row of the horse list, a training item held long
// enough to explain itself, touches on the horse).
#include <utility>

#include "Game/DataProcF.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

using VexelEngine::Rect;

namespace
{
// Turns layout coordinates into screen ones. The results are fixed numbers, so OnGUI runs
// Init_Button again when the screen size changes.
Rect StableButton(float left, float top, float width, float height)
{
    return Rect(PubF::ALeft(left), PubF::ATop(top), PubF::AWidth(width), PubF::AHeight(height));
}

// A whole number from 0 to k - 1 drawn from the game's random source.
int32_t StableRnd(int32_t k) { return int32_t(PubF::Int(vx::Variant(PubF::Rnd() * float(k)))); }

// A null array or an index out of range reads as T's default: 0 for a number, an empty string for
// text. A missing horse thus looks like one with no training, so callers must test the horse
// number as well.
template <class T>
T Entry(const vx::Ref<vx::Array<T>>& array, int32_t i)
{
    return array && i >= 0 && i < array->Length() ? (*array)[i] : T{};
}

// Draws a light while its timer runs and counts the timer down.
void StableLight(float& timer, const vx::Ref<vx::ScriptObject>& light, int32_t left, int32_t top)
{
    // Timers are in milliseconds and may end below zero. One armed at 100 with 16 ms frames draws
    // seven times, going from 4 to -12 on the last.
    if (timer <= 0)
        return;
    PubF::DrawSimpleTexture(light, left, top);
    timer -= RunV::gTimeElapsed;
}
}  // namespace

// Runs from Init and again from OnGUI after a size change, so it may only set what can be set
// twice. The arrays count from 1 and slot 0 is left alone.
void HorseInfoF::Init_Button()
{
    VexelEngine::Input::ResetInputAxes();
    // The engine hook may be unset, so it is tested before the call. The press pass follows one
    // position, lPressPos.
    if (GetGameEngine().setMultiTouchEnabled)
        GetGameEngine().setMultiTouchEnabled(false);
// The button list calls this macro with a name and four layout numbers per button, giving one
// assignment each. A button in the list is therefore laid out without a line here.
#define VX_STABLE_SCREEN_LAY_OUT(name, left, top, width, height) name = StableButton(left, top, width, height);
    VX_STABLE_SCREEN_BUTTONS(VX_STABLE_SCREEN_LAY_OUT)
#undef VX_STABLE_SCREEN_LAY_OUT
    for (int32_t i = 1; i < ButHorseListNo->Length(); ++i)
        (*ButHorseListNo)[i] = StableButton(372, float(59 + 40 * (i - 1)), 340, 36);
    // The rows are not evenly spaced, so their tops are listed: item 3 takes trainTops[2], 280.
    // The limit of 6 in the loop keeps a longer button array from reading past the list.
    const float trainTops[] = {134, 206, 280, 352, 426, 498};
    for (int32_t i = 1; i < ButTrainItem->Length() && i <= 6; ++i)
        (*ButTrainItem)[i] = StableButton(10, trainTops[i - 1], 290, 63);
    const float equipTops[] = {84, 203, 321, 440};
    for (int32_t i = 1; i < ButEquipItem->Length() && i <= 4; ++i)
        (*ButEquipItem)[i] = StableButton(14, equipTops[i - 1], 280, 104);
}

// The flag tested here also gates the arming of ButRefresh in MouseDown, so the button lights up
// only while it is drawn.
void HorseInfoF::Draw_Button()
{
    if (!gRefreshButton)
        return;
    PubF::DrawSimpleTexture(TexHI_diamond_refresh_bth, 859, 425);
    PubF::DrawTextureShrink(TexHI_diamond_refresh_frame, RunV::gTimeElapsed, 856, 421, 2, 5);
}

// OnGUI calls this after the screen's other drawing, so lights lie over their buttons, and before
// MouseDown, so a light armed in one pass first shows in the next. It also runs while a message
// box holds input back, letting lights already armed run out.
void HorseInfoF::Draw_ButtonShrink()
{
    StableLight(lSHKFlagLeft, TexLO_flag_arrow_L_light, 221, 251);
    StableLight(lSHKFlagRight, TexLO_flag_arrow_R_light, 621, 251);
    StableLight(lSHKFlagConfirm, TexLO_flag_confirm_btn_light, 378, 359);
    StableLight(lSHKUserRecord, TexHI_bottom_button_light, 863, 14);
    StableLight(lSHKSetup, TexHI_bottom_button_light, 863, 146);
    StableLight(lSHKInfo, TexHI_bottom_button_light, 863, 212);
    if (PubF::gStopIOSZera == 0)
        StableLight(lSHKButton4, TexHI_bottom_button_light, 863, 278);
    StableLight(lSHKRefresh, TexHI_diamond_refresh_bth_light, 859, 425);
    StableLight(lSHKRace, TexHI_button_light, 740, 15);
    StableLight(lSHKHorseDetail, TexHI_button_light, 740, 108);
    StableLight(lSHKTrain, TexHI_button_light, 740, 201);
    StableLight(lSHKItem, TexHI_button_light, 740, 293);
    StableLight(lSHKPurchase, TexHI_button_light, 740, 386);
    StableLight(lSHKRetire, TexHI_button_light, 740, 479);
    StableLight(lSHKHorseList, TexHL_open_board_light, 483, 28);
    StableLight(lSHKHorsePrev, TexHL_left_btn_light, 390, 4);
    StableLight(lSHKHorseNext, TexHL_right_btn_light, 604, 4);
    StableLight(lSHKHorsePageUp, TexHL_L_btn_light, 370, 460);
    StableLight(lSHKHorsePageDown, TexHL_R_btn_light, 623, 460);
    StableLight(lSHKHorseMoveUp, TexHL_select_UP_btn_light, 462, 460);
    StableLight(lSHKHorseMoveDown, TexHL_select_DOWN_btn_light, 540, 460);
    StableLight(lSHKChangeName, TexHI_button_name_light, 259, 13);
    for (int32_t i = 1; i < lSHKTrainItem->Length(); ++i)
        StableLight((*lSHKTrainItem)[i], TexTR_train_button_light, 16, 135 + 73 * (i - 1));
    const int32_t equipTops[] = {84, 203, 321, 440};
    for (int32_t i = 1; i <= 4 && i < lSHKEquipItem->Length(); ++i)
        StableLight((*lSHKEquipItem)[i], TexEQ_train_button_light, 14, equipTops[i - 1]);
}

// OnGUI calls this only when no box, loading bar, keyboard or posting is in the way and the
// hold-off has run out. It runs without a press too, because the heart's timer and the reset of
// the training hold depend on it.
bool HorseInfoF::MouseDown()
{
    // With no button held the position stays off the screen, so the hit tests fail without a
    // separate check.
    lPressPos = VexelEngine::Vector2(-100, -100);
    if (VexelEngine::Input::GetMouseButton(0))
        lPressPos = VexelEngine::Event::current()->mousePosition();
    isPress = false;
    const auto inside = [this](const Rect& r) { return PubF::isButtonDown(r, lPressPos.x, lPressPos.y); };
    // While the advert is up no button beneath it may be armed.
    if (lAdvShown)
        return isPress;
    // The same condition makes OnGUI prepare the region picker. Until a region is set, the
    // picker's three buttons are the only ones that react.
    if (gUserLOCID == 0 && !DataProcF::gShowConnectBar && !gRefreshButton)
    {
        if (lStartFlagNo > 0 && inside(ButFlagLeft))
            lSHKFlagLeft = 100;
        // lStartFlagNo counts from 0 but flag textures from 1. With 25 slots the last flag is
        // number 23, so the right arrow works up to 22, matching the arrow drawn by
        // Draw_SelectFlag.
        if (lStartFlagNo < Texflag->Length() - 2 && inside(ButFlagRight))
            lSHKFlagRight = 100;
        if (inside(ButFlagConfirm))
            lSHKFlagConfirm = 100;
        return isPress;
    }
    // A current horse outside the stable's arrays (a damaged count) is
    // taken as no horse: nothing that needs one is armed.
    const int32_t n = gUserNoofHorse;
    const int32_t cur = gCurHORNo >= 0 && gCurHORNo < HorseSlots() ? gCurHORNo : 0;
    // Entry gives 0 for horse 0 as well, which would read as not training; the cur > 0 test rules
    // that out.
    const auto free = [&] { return Entry(gHORCurTrain, cur) == 0 && n > 0 && cur > 0; };
    // The timer is set back to 100 on each pass of a held press, so the light lasts as long as the
    // press and about 100 ms more.
    const auto arm = [&](const Rect& r, float& timer, bool when) {
        if (when && inside(r))
            timer = 100;
    };
    arm(ButUserRecord, lSHKUserRecord, true);
    arm(ButSetup, lSHKSetup, true);
    arm(ButInfo, lSHKInfo, true);
    arm(ButQuestion, lSHKButton4, true);
    arm(ButRefresh, lSHKRefresh, gRefreshButton);
    arm(ButPurchase, lSHKPurchase, true);
    arm(ButHorseDetail, lSHKHorseDetail, free());
    arm(ButTrain, lSHKTrain, free());
    arm(ButEquip, lSHKItem, free());
    arm(ButRace, lSHKRace, free());
    arm(ButRetire, lSHKRetire, free());
    // The tabs act on the press itself. Testing which page is open keeps a held press from
    // repeating the switch and its sound on every pass.
    if (gHorseInfoSubScreen == 1 && gHorseDetailScreen == 2 && inside(ButHorseDetailPage1))
    {
        gHorseDetailScreen = 1;
        ScreenKit::ButtonSound();
    }
    if (gHorseInfoSubScreen == 1 && gHorseDetailScreen == 1 && inside(ButHorseDetailPage2))
    {
        gHorseDetailScreen = 2;
        ScreenKit::ButtonSound();
    }
    arm(ButHorsePrev, lSHKHorsePrev, cur > 1);
    arm(ButHorseNext, lSHKHorseNext, cur < n);
    arm(ButHorseList, lSHKHorseList, gHorseListScreen == 0);
    if (gHorseListScreen == 1)
        for (int32_t i = 1; i < ButHorseListNo->Length(); ++i)
        {
            // Row i stands for the horse i - 1 places after the first one listed: with the list
            // starting at 11, row 3 is horse 13. Rows past the last horse do nothing.
            const int32_t h = gHorseListStartNo + i - 1;
            if (h <= n && h < HorseSlots() && inside((*ButHorseListNo)[i]))
            {
                ChangeCurHORNo(h);
                break;
            }
        }
    // The rules below see the horse a list row may just have chosen.
    const int32_t now = gCurHORNo >= 0 && gCurHORNo < HorseSlots() ? gCurHORNo : 0;
    // A page holds ten horses. Page up needs a current horse beyond the first ten; page down needs
    // one after the page shown, so a list starting at 1 needs at least 11 horses.
    arm(ButHorsePageUp, lSHKHorsePageUp, gHorseListScreen == 1 && now > 10);
    arm(ButHorsePageDown, lSHKHorsePageDown, gHorseListScreen == 1 && n > gHorseListStartNo + 9);
    arm(ButHorseMoveUp, lSHKHorseMoveUp, gHorseListScreen == 1 && now > 1 && n > 0);
    arm(ButHorseMoveDown, lSHKHorseMoveDown, gHorseListScreen == 1 && now < n && n > 0);
    arm(ButChangeName, lSHKChangeName,
        (gHorseInfoSubScreen == 1 || gHorseTrainScreen == 1 || gHorseEquipScreen == 1) &&
            Entry(gHORCurTrain, now) == 0 && Entry(gHORStatus, now) == 0 && n > 0 && now > 0);

    if (gHorseTrainScreen == 1 && Entry(gHORCurTrain, now) == 0)
    {
        bool held = false;
        for (int32_t i = 1; i < ButTrainItem->Length(); ++i)
        {
            if (!inside((*ButTrainItem)[i]))
                continue;
            // Item 5 of the second page is the horse's special item, offered
            // only when it has one.
            const int32_t special = getSpecialTrain(Entry(gHORSpecialTrain, now));
            // Mode 1 has four items, mode 2 four or, with a special item, five. This limit also
            // keeps i - 1 inside the four entries of kLines, as item 5 is handled apart.
            if ((lTrainMode == 1 && i > 4) || (lTrainMode == 2 && special > 0 && i > 5) ||
                (lTrainMode == 2 && special == 0 && i > 4))
                break;
            held = true;
            (*lSHKTrainItem)[i] = 100;
            // The time adds up over the whole press, even if the finger slides from one item to
            // another. At 16 ms a pass the explanation comes on the 63rd.
            lTrainMsgInterval += RunV::gTimeElapsed;
            if (lTrainMsgInterval >= 1000)
            {
                // Indexed by page, item and line, with nullptr where there is no second line. The
                // table is built once but holds pointers, so the text is read as it stands when
                // the message opens.
                static vx::String* const kLines[2][4][2] = {
                    {{&TxtF::MSG_Carrot, nullptr},
                     {&TxtF::MSG_TrainRun1, nullptr},
                     {&TxtF::MSG_EatGrass1, &TxtF::MSG_EatGrass2},
                     {&TxtF::MSG_GateRun1, &TxtF::MSG_GateRun2}},
                    {{&TxtF::MSG_TrainRun2, nullptr},
                     {&TxtF::MSG_TrainRun3, nullptr},
                     {&TxtF::MSG_FrontRun1, &TxtF::MSG_FrontRun2},
                     {&TxtF::MSG_BackRun1, &TxtF::MSG_BackRun2}}};
                // A mode other than 0 opens the box and stops OnGUI from calling this function
                // until the box is closed.
                MsgBoxF::gMessageMode = 1;
                MsgBoxF::gMessagePeople = 2;
                if (i == 5)
                {
                    // The item numbers have gaps, so they are searched for rather than used as an
                    // index.
                    static const std::pair<int32_t, vx::String*> kSpecialLines[] = {
                        {1, &TxtF::MSG_Ginseng},   {2, &TxtF::MSG_Beer},  {3, &TxtF::MSG_Mints},
                        {5, &TxtF::MSG_BigCarrot}, {13, &TxtF::MSG_Wheat}, {18, &TxtF::MSG_VTM}};
                    for (const auto& [item, line] : kSpecialLines)
                        if (item == special)
                            (*MsgBoxF::gMessage)[1] = *line;
                    break;
                }
                // Item 3 in mode 2 reads kLines[1][2], giving MSG_FrontRun1 and MSG_FrontRun2.
                vx::String* const* lines = kLines[lTrainMode == 2 ? 1 : 0][i - 1];
                (*MsgBoxF::gMessage)[1] = *lines[0];
                if (lines[1] != nullptr)
                    (*MsgBoxF::gMessage)[2] = *lines[1];
                break;
            }
        }
        // Letting go or leaving the items starts the count afresh, so short taps never add up to
        // an explanation.
        if (!held)
            lTrainMsgInterval = 0;
    }

    if (gHorseEquipScreen == 1)
        for (int32_t i = 1; i < ButEquipItem->Length(); ++i)
            if (inside((*ButEquipItem)[i]))
                (*lSHKEquipItem)[i] = 100;

    const bool idleHorse = now > 0 && gHorseListScreen == 0 && Entry(gHORAllowTrain, now) > 4;
    const int32_t busyWith = Entry(gHORCurTrain, now);
    if (idleHorse && (busyWith < 6 || busyWith > 12))
    {
        if (inside(ButTouchArea))
        {
            // The hand is centred on the finger, and is left out when the texture's size cannot be
            // read.
            int32_t w = 0, h = 0;
            if (PubF::TextureSize(TexHI_icon_hand, w, h))
                VexelEngine::GUI::DrawTexture(Rect(lPressPos.x - float(w / 2), lPressPos.y - float(h / 2), float(w),
                                                   float(h)),
                                              vx::RefCast<VexelEngine::Object>(TexHI_icon_hand),
                                              VexelEngine::ScaleMode_StretchToFill, true, 0.0f);
        }
        if (lTouchAction == 1)
        {
            // The heart belongs to the horse that was touched. After a change of horse it is
            // hidden, but its two seconds run on.
            if (lTouchHORNo == now)
                PubF::DrawSimpleTexture(TexHI_icon_love, 434, 92);
            lTouchActionInterval += RunV::gTimeElapsed;
            if (lTouchActionInterval >= 2000)
            {
                lTouchAction = 0;
                lTouchHORNo = 0;
                lTouchActionInterval = 0;
            }
        }
    }

    // A horse with an action still waiting takes no new one, so a long touch cannot pile them up.
    if (idleHorse && Entry(gStableAction, now).Length() == 0)
    {
        // The first area hit wins, so where areas overlap the earlier one decides. The index picks
        // the branch below: 0 and 1 legs, 2 and 3 body, 4 head.
        const Rect* areas[] = {&ButTouchRLeg, &ButTouchLLeg, &ButTouchRBody, &ButTouchLBody, &ButTouchHead};
        int32_t area = -1;
        for (int32_t k = 0; k < 5 && area < 0; ++k)
            if (inside(*areas[k]))
                area = k;
        if (area < 0)
            return isPress;
        // The wait runs down only while a finger is on one of the areas; lifting it freezes the
        // rest of the wait.
        lTouchInterval -= RunV::gTimeElapsed;
        if (lTouchInterval > 0)
            return isPress;
        // Gives 1000 to 1999 ms, so a resting finger draws a reaction every one to two seconds.
        const auto pause = [this] { lTouchInterval = float(StableRnd(1000) + 1000); };
        // One outcome in odds brings the heart: heart(20) needs StableRnd(20), which gives 0 to
        // 19, to be 1.
        const auto heart = [this, now](int32_t odds) {
            if (StableRnd(odds) == 1)
            {
                lTouchAction = 1;
                lTouchHORNo = now;
            }
        };
        vx::String code;
        if (area <= 1)
        {
            // One draw in five picks action 5, the others action 4.
            code = Entry(lHorseAction, StableRnd(5) == 1 ? 5 : 4);
            pause();
            heart(20);
        }
        else if (area == 2)
        {
            code = Entry(lHorseAction, 6);
            pause();
            heart(12);
        }
        else if (area == 3)
        {
            code = Entry(lHorseAction, 7);
            heart(12);
            pause();
        }
        else
        {
            // One head touch in eight gives action 3, with the heart certain; the others choose
            // between actions 1 and 2 and bring no heart.
            const bool nuzzle = StableRnd(8) == 1;
            code = nuzzle ? Entry(lHorseAction, 3) : Entry(lHorseAction, StableRnd(2) + 1);
            pause();
            if (nuzzle)
            {
                lTouchAction = 1;
                lTouchHORNo = now;
            }
        }
        (*gStableAction)[now] = (*gStableAction)[now] + code;
    }
    return isPress;
}
