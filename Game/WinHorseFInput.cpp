// WinHorseF's buttons: the hit areas laid out once per start, the press
// pass that lights the button under the finger, the release pass that acts
// once per lift, and the lights running out.
#include <algorithm>
#include <string>

#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/SoundF.h"
#include "Game/WinHorseF.h"
#include "Game/WinHorseFSupport.h"
#include "Platform/Host/WebPagePlugin.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace
{
using winhorsef::LengthOf;

// The list rows that have both a tournament and a button slot: a schedule
// longer than the slots draws its extra rows but they take no touch.
int32_t WinHorseRowEnd(int32_t slots) { return std::min(winhorsef::ScheduleLength(), slots); }

}  // namespace

// MouseDown, MouseUp and Draw_Schedule all ask this one rule, so a row drawn dark is also a row
// that takes no touch.
bool WinHorseF::StageLive(int32_t i, int32_t s)
{
    // Registration needs state 1 exactly, so it closes again when the state moves on to 2.
    if (i == 1)
        return s == 1 && PubF::Len(winhorsef::At(gWHRegisterName, gSelectWinHorse)) == 0;
    // The later rows compare by order: in state 3, rows 2 and 3 are live and rows 4 and 5 are not.
    // In state 0 or 1 none of them is.
    return s >= i;
}

// Lays out the hit areas in the same coordinates the pages draw with, passed through PubF::ARect.
// Element 0 of each array is left unused so that an index equals its row or group number. A
// position changed here must be changed in the drawing code too.
void WinHorseF::Init_Button()
{
    ScreenKit::StartButtonLayout();
    ButBack = PubF::ARect(866, 13, 90, 54);
    for (int32_t i = 1; i < ButWinHorseGo->Length(); ++i)
        (*ButWinHorseGo)[i] = PubF::ARect(735, 95 + 46 * (i - 1), 100, 40);
    for (int32_t i = 1; i < ButWinHorseStatus->Length(); ++i)
        (*ButWinHorseStatus)[i] = PubF::ARect(75, 70 + 87 * (i - 1), 712, 73);
    // j numbers the tiles row by row and is the group number itself. Row 2, column 2 is tile 10,
    // at x 124 and y 126. lPosSemi1 keeps the unconverted position, which Draw_SemiGroups draws
    // from.
    int32_t j = 0;
    for (int32_t r = 1; r <= 8; ++r)
        for (int32_t c = 1; c <= 8; ++c)
        {
            ++j;
            const int32_t x = 22 + 102 * (c - 1), y = 65 + 61 * (r - 1);
            (*ButWinHorseSemi1)[j] = PubF::ARect(x, y, 100, 55);
            (*lPosSemi1)[j] = VexelEngine::Rect(float(x), float(y), 100, 55);
        }
    // The second semi-final has two rows of four: row 2, column 2 is tile 6, at x 225 and y 312.
    j = 0;
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t c = 1; c <= 4; ++c)
        {
            ++j;
            const int32_t x = 22 + 203 * (c - 1), y = 228 + 84 * (r - 1);
            (*ButWinHorseSemi2)[j] = PubF::ARect(x, y, 200, 74);
            (*lPosSemi2)[j] = VexelEngine::Rect(float(x), float(y), 200, 74);
        }
    // The question and gift buttons share one place and one light value, lSHKQuestion; the page
    // shown decides which of them is tested.
    ButQuestion = PubF::ARect(866, 79, 90, 54);
    ButGift = PubF::ARect(866, 79, 90, 54);
}

// A press just sets a light to 100 and changes no page or selection; the button's action waits for
// MouseUp.
bool WinHorseF::MouseDown()
{
    lPressPos = ScreenKit::PressPosition();
    isPress = false;
    const auto down = [&](const VexelEngine::Rect& rect) { return PubF::isButtonDown(rect, lPressPos.x, lPressPos.y); };
    if (down(ButBack))
        lSHKBack = 100;
    if (gWinHorseScreen == 1)
    {
        // The end is exclusive and is the smaller of the schedule length and the slot count. A
        // schedule length of 16 against 11 slots gives rows 1 to 10.
        for (int32_t i = 1; i < WinHorseRowEnd(std::min(ButWinHorseGo->Length(), lSHKWinHorseGo->Length())); ++i)
            if (down((*ButWinHorseGo)[i]))
            {
                (*lSHKWinHorseGo)[i] = 100;
                break;
            }
        if (PubF::gStopIOSZera == 0 && down(ButQuestion))
            lSHKQuestion = 100;
    }
    else if (gWinHorseScreen == 2)
    {
        if (down(ButGift))
            lSHKQuestion = 100;
        // The state is read once, so the five rows are judged against the same moment.
        const int32_t s = getWinHorseStatus(gSelectWinHorse);
        for (int32_t i = 1; i <= 5; ++i)
            if (StageLive(i, s) && down((*ButWinHorseStatus)[i]))
            {
                (*lSHKWinHorseStatus)[i] = 100;
                break;
            }
    }
    return isPress;
}

void WinHorseF::MouseUp()
{
    lButtonUp = ScreenKit::ReleasePointer(lPressPos);
    isPress = false;
    const auto up = [&](const VexelEngine::Rect& rect, const std::string& name) {
        // The isPress test lets one lift trigger one button at most. Back on page 3 sets page 2
        // before the page blocks below run, and without this test the same lift could also press a
        // stage row there.
        return !isPress && lButtonUp && PubF::isButtonUp(rect, lPressPos.x, lPressPos.y, vx::String(name), RunV::gTimeElapsed);
    };
    // Run after a button has acted: it plays the sound, resets the hold value and sets isPress,
    // which makes later calls of up fail.
    const auto finish = [&] {
        SoundF::SoundPlay(0, SoundF::AudBETSelect, 1.0f, false);
        lPressHold = 500;
        isPress = true;
    };
    // Back climbs one level at a time: a group page returns to the tournament, the tournament to
    // the list, and the list leaves for the UserInfo scene.
    if (up(ButBack, "ButBack"))
    {
        if (gWinHorseScreen == 3 || gWinHorseScreen == 4)
            gWinHorseScreen = 2;
        else if (gWinHorseScreen == 2)
            gWinHorseScreen = 1;
        else
        {
            MsgBoxF::gShowLoadingBar = true;
            MsgBoxF::gLoadingScene = "UserInfo";
        }
        finish();
    }
    if (gWinHorseScreen == 1)
    {
        for (int32_t i = 1; i < WinHorseRowEnd(ButWinHorseGo->Length()); ++i)
            if (up((*ButWinHorseGo)[i], "ButWinHorseGo" + std::to_string(i)))
            {
                gWinHorseScreen = 2;
                // This stores the row index into the schedule arrays, not the tournament number
                // held in gWHSNo.
                gSelectWinHorse = i;
                finish();
            }
        if (PubF::gStopIOSZera == 0 && up(ButQuestion, "ButQuestion"))
        {
            ShowWebPage((PubF::gInfoLink + vx::String("?mod=rule&rule=1")).ToUTF8(), true);
            SoundF::SoundPlay(0, SoundF::AudBETSelect, 1.0f, false);
            isPress = true;
        }
    }
    else if (gWinHorseScreen == 2)
    {
        if (up(ButGift, "ButGift"))
            finish();
        // The state is worked out again at release, so a stage that closed or opened since the
        // press is judged as it stands now.
        const int32_t s = getWinHorseStatus(gSelectWinHorse);
        for (int32_t i = 1; i <= 5; ++i)
        {
            if (!StageLive(i, s) || !up((*ButWinHorseStatus)[i], "ButWinHorseStatus" + std::to_string(i)))
                continue;
            switch (i)
            {
            case 1:
                WinHorseRegister();
                break;
            case 2:
                // Button i stands for race stage i - 1, so button 2 is stage 1. A race already run
                // is told in a notice, and the selected race stays unchanged.
                if (TellRunPlace(1))
                    break;
                gSelectRaceType = 1;
                gSelectRaceGroup = 0;
                WinHorseRace();
                break;
            case 3:
                gSelectRaceGroup = 0;
                // Zero means no group was chosen yet, so Draw_SemiGroups frames no tile.
                gSemi1LastSelect = 0;
                WinHorseSemi1Group();
                break;
            case 4:
                gSelectRaceGroup = 0;
                gSemi2LastSelect = 0;
                WinHorseSemi2Group();
                break;
            default:
                if (TellRunPlace(4))
                    break;
                gSelectRaceType = 4;
                gSelectRaceGroup = 1;
                WinHorseRace();
                break;
            }
            finish();
        }
    }
    else if (gWinHorseScreen == 3 || gWinHorseScreen == 4)
    {
        // The page is noted once, before the loop, so the choice of tiles and fields does not
        // depend on what the calls inside do to gWinHorseScreen.
        const bool first = gWinHorseScreen == 3;
        const auto& tiles = first ? ButWinHorseSemi1 : ButWinHorseSemi2;
        for (int32_t i = 1; i < tiles->Length(); ++i)
            if (up((*tiles)[i], (first ? "ButWinHorseSemi1" : "ButWinHorseSemi2") + std::to_string(i)))
            {
                // The player's own group's race, once run, is not run again;
                // another group's can be watched.
                if (i == (first ? gSemi1Group : gSemi2Group) && TellRunPlace(first ? 2 : 3))
                {
                    finish();
                    continue;
                }
                // WinHorseRace takes no arguments, so the stage and group must be stored before it
                // is called.
                gSelectRaceType = first ? 2 : 3;
                gSelectRaceGroup = i;
                (first ? gSemi1LastSelect : gSemi2LastSelect) = i;
                WinHorseRace();
                finish();
            }
    }
}

// Draws a light over each button whose value is above 0, then takes off the elapsed time. From 100
// with 16 elapsed per call, a light is drawn 7 times: the seventh starts at 4 and leaves -12.
void WinHorseF::Draw_ButtonShrink()
{
    const float t = RunV::gTimeElapsed;
    if (lSHKBack > 0)
    {
        PubF::DrawSimpleTexture(TexHI_bottom_button_light, 863, 14);
        lSHKBack -= t;
    }
    if (gWinHorseScreen == 1)
    {
        for (int32_t i = 1; i < WinHorseRowEnd(LengthOf(lSHKWinHorseGo)); ++i)
            if ((*lSHKWinHorseGo)[i] > 0)
            {
                // The light's top, 96 + 46 * (i - 1), equals the 50 + 46 * i at which Draw_List
                // puts the button picture, so it covers that button exactly.
                PubF::DrawSimpleTexture(TexWH_page1_btn_light, 735, 96 + 46 * (i - 1));
                (*lSHKWinHorseGo)[i] -= t;
            }
        if (PubF::gStopIOSZera == 0 && lSHKQuestion > 0)
        {
            PubF::DrawSimpleTexture(TexHI_bottom_button_light, 863, 80);
            lSHKQuestion -= t;
        }
    }
    else if (gWinHorseScreen == 2)
    {
        if (lSHKQuestion > 0)
        {
            PubF::DrawSimpleTexture(TexHI_bottom_button_light, 863, 80);
            lSHKQuestion -= t;
        }
        for (int32_t i = 1; i <= 5; ++i)
            if ((*lSHKWinHorseStatus)[i] > 0)
            {
                PubF::DrawSimpleTexture(TexWH_page2_btn_light, 74, 98 + 87 * (i - 1));
                (*lSHKWinHorseStatus)[i] -= t;
            }
    }
}
