// WinHorseF's pages: the list of tournaments (1), the five stage rows of
// the chosen tournament (2) and the group tiles of the two semi-finals
// (3 and 4), with the registered-horse banner of pages 2 to 4. They only
// draw: no field is written here.
#include <algorithm>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"
#include "Game/WinHorseFSupport.h"

namespace
{
using winhorsef::At;

// Returns a reference to the shared text rather than a copy. State 0, which getWinHorseStatus also
// gives for an index outside the schedule, falls to the default word.
const vx::String& WinHorseStateWord(int32_t state)
{
    switch (state)
    {
    case 1:
        return TxtF::TXT_WinHorseRegister;
    case 2:
        return TxtF::TXT_WinHorseBegin;
    case 3:
        return TxtF::TXT_WinHorseSemi1;
    case 4:
        return TxtF::TXT_WinHorseSemi2;
    case 5:
        return TxtF::TXT_WinHorseFinal;
    default:
        return TxtF::TXT_WinHorseReady;
    }
}

// The stage rows of page 2, from the top.
struct WinHorseStageRow
{
    const vx::String* label;
    const vx::String* caption;
    // Points at the reference that holds the array, not at the array itself, so it still leads to
    // the current dates after NewSchedule has put a new array in place.
    const vx::Ref<vx::Array<vx::String>>* date;
};

// A tournament's race as the list shows it: 1600M (Turf).
vx::String WinHorseRaceText(int32_t k)
{
    // Land value 1 picks the first word and any other value the second, so an unset row with 0
    // shows the second.
    return PubF::CStr(At(WinHorseF::gWHSDistance, k)) + TxtF::TXT_Meter + vx::String(" (") +
           (At(WinHorseF::gWHSLand, k) == 1 ? TxtF::TXT_GLand : TxtF::TXT_DLand) + vx::String(")");
}

// A stage's date to the minute, on Hong Kong's clock as every time the
// game shows (marked so); a damaged date as far as it goes.
vx::String WinHorseStageTime(const vx::String& date)
{
    const vx::String shown = ScreenKit::HongKongTime(date);
    // Sixteen characters reach the minutes in a text of the form yyyy-mm-dd hh:mm:ss. When the
    // conversion gives nothing, the raw text is cut the same way but gets no HKT mark, since it
    // was not converted.
    return PubF::Len(shown) == 0 ? PubF::Left(date, 16) : PubF::Left(shown, 16) + vx::String(" HKT");
}

// Called after a page's background pieces, which would otherwise be painted over the bars.
void WinHorseBars()
{
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar();
}
}  // namespace

// Page numbers 3 and 4 share one method, with the flag choosing the first or second semi-final. A
// number outside 1 to 4 draws nothing.
void WinHorseF::Draw_Main()
{
    switch (gWinHorseScreen)
    {
    case 1:
        return Draw_List();
    case 2:
        return Draw_Schedule();
    case 3:
        return Draw_SemiGroups(true);
    case 4:
        return Draw_SemiGroups(false);
    default:
        return;
    }
}

void WinHorseF::Draw_RegisterHorse()
{
    const vx::String name = At(gWHRegisterName, gSelectWinHorse);
    // Stopping on an empty name also keeps the length passed to Right below from becoming -1.
    if (PubF::Len(name) == 0)
        return;
    // The stored name carries one leading character that is not shown: a stored text of six
    // characters displays its last five.
    PubF::DrawText(TxtF::TXT_WinHorseRegHorse + vx::String("  (") + PubF::Right(name, PubF::Len(name) - 1) +
                       vx::String(")"),
                   8, 8, 833, 37, TxtF::gFont_14_14, winhorsef::kRed, PubF::gDefaultColor, 4);
}

// Fills two lines at the top of page 2. With a horse entered, the banner takes the first line and
// the tournament's name moves to the start of the second; otherwise the name has the first line to
// itself.
void WinHorseF::Draw_TournamentHead()
{
    const int32_t k = gSelectWinHorse;
    const bool registered = PubF::Len(At(gWHRegisterName, k)) > 0;
    const vx::String name = At(gWHSDesc, k);
    if (registered)
        Draw_RegisterHorse();
    else
        PubF::DrawText(name, 8, 8, 833, 37, TxtF::gFont_14_14, winhorsef::kRed, PubF::gDefaultColor, 4);
    // Beneath: the race (its name too once the banner holds the top line)
    // and what its winner takes home.
    vx::String race = (registered ? name + vx::String("   ") : vx::String("")) + WinHorseRaceText(k);
    const int64_t credits = At(gWHSGiftFinalCreditsNo1, k);
    const int32_t coins = At(gWHSGiftFinalCoinNo1, k);
    // With neither credits nor coins the line ends after the race text, so no bare prize label
    // appears.
    if (credits > 0 || coins > 0)
    {
        static const char* const kCredits[4] = {"Credits", "點數", "クレジット", "点数"};
        static const char* const kDiamonds[4] = {"Diamonds", "鑽石", "ダイヤ", "钻石"};
        vx::String prize;
        if (credits > 0)
            prize = PubF::CStr(credits) + vx::String(" ") + ScreenKit::InLanguage(kCredits);
        // The plus sign is added just when credits come before it. In English, 5000 credits and 20
        // coins read "5000 Credits + 20 Diamonds", and 20 coins alone read "20 Diamonds".
        if (coins > 0)
            prize = prize + (credits > 0 ? vx::String(" + ") : vx::String("")) + PubF::CStr(coins) + vx::String(" ") +
                    ScreenKit::InLanguage(kDiamonds);
        race = race + vx::String("   ") + TxtF::TXT_Prize + vx::String(": ") + prize;
    }
    PubF::DrawText(race, 8, 47, 833, 34, TxtF::gFont_1_1, winhorsef::kWhite, PubF::gDefaultColor, 4);
}

void WinHorseF::Draw_List()
{
    PubF::DrawSimpleTexture(TexWH_page1_bg_cut_1, 0, 0);
    for (int32_t k = 1; k <= 12; ++k)
        PubF::DrawSimpleTexture(TexWH_page1_bg_cut_2, 0, 92 + 46 * (k - 1));
    // Drawn after the strips because the last two of them start at 552 and 598 and run into the
    // foot's area.
    PubF::DrawSimpleTexture(TexWH_page1_bg_cut_3, 0, 558);
    WinHorseBars();
    // The same condition guards this button in MouseDown, MouseUp and Draw_ButtonShrink; they must
    // agree, or a hidden button would answer a touch.
    if (PubF::gStopIOSZera == 0)
        PubF::DrawSimpleTexture(TexSI_btn_QUESTION, 860, 75);
    const VexelEngine::Color dim = PubF::gDefaultColor;
    PubF::DrawText(TxtF::BTN_UserGroupChamp, 8, 8, 833, 37, TxtF::gFont_14_14, winhorsef::kRed, dim, 4);
    PubF::DrawText(TxtF::TXT_WinHorseName, 74, 53, 312, 36, TxtF::gFont_11_12, winhorsef::kWhite, dim, 4);
    PubF::DrawText(TxtF::TXT_WinHorseDistance, 394, 53, 177, 36, TxtF::gFont_11_12, winhorsef::kWhite, dim, 4);
    PubF::DrawText(TxtF::TXT_WinHorseStatus, 579, 53, 149, 36, TxtF::gFont_11_12, winhorsef::kWhite, dim, 4);
    // Runs over the whole schedule, while the touch loops also stop at the number of button slots.
    // Row i has its text at 53 + 46 * i, so row 1 is at 99.
    for (int32_t i = 1; i < winhorsef::ScheduleLength(); ++i)
    {
        const int32_t y = 53 + 46 * i;
        PubF::DrawText(PubF::CStr(At(gWHSNo, i)), 19, y, 50, 37, TxtF::gFont_1_1_2, winhorsef::kWhite, dim, 4);
        PubF::DrawText(At(gWHSDesc, i), 74, y, 312, 37, TxtF::gFont_1_1_2, winhorsef::kWhite, dim, 4);
        PubF::DrawText(WinHorseRaceText(i), 394, y, 177, 37, TxtF::gFont_1_1_2, winhorsef::kWhite, dim, 4);
        // A tournament the player has a horse in says so under its state:
        // the horse's name, in yellow.
        const vx::String entered = At(gWHRegisterName, i);
        // The lift makes room for the horse's name and also serves as the flag for drawing it. In
        // row 1 the state moves up from 99 to 91 and the name goes at 116.
        const int32_t lift = PubF::Len(entered) > 0 ? 8 : 0;
        PubF::DrawText(WinHorseStateWord(getWinHorseStatus(i)), 579, y - lift, 149, 37, TxtF::gFont_1_1,
                       winhorsef::kWhite, dim, 4);
        // The first character of the stored name is dropped here as in Draw_RegisterHorse; a lift
        // above 0 means the name is not empty.
        if (lift > 0)
            PubF::DrawText(PubF::Right(entered, PubF::Len(entered) - 1), 579, y + 17, 149, 20, TxtF::gFont_08_08,
                           winhorsef::kYellow, dim, 4);
        PubF::DrawSimpleTexture(TexWH_page1_btn, 735, 50 + 46 * i);
    }
}

// Paints from back to front: background, bars and head, then the dark covers, then the texts, so
// the words of a dark row stay readable on top of its cover.
void WinHorseF::Draw_Schedule()
{
    PubF::DrawSimpleTexture(TexWH_page2_bg_cut_1, 0, 0);
    for (int32_t k = 1; k <= 5; ++k)
        PubF::DrawSimpleTexture(TexWH_page2_bg_cut_2, 0, 89 + 87 * (k - 1));
    PubF::DrawSimpleTexture(TexWH_page2_bg_cut_3, 0, 524);
    WinHorseBars();
    PubF::DrawSimpleTexture(TexWH_btn_gift, 860, 75);
    Draw_TournamentHead();
    const int32_t k = gSelectWinHorse;
    const int32_t state = getWinHorseStatus(k);
    // The order must match the stage numbers, because rows[row - 1] is paired with StageLive(row,
    // state). The dates of the four races are the race dates, not the race card dates.
    const WinHorseStageRow rows[] = {
        {&TxtF::TXT_WinHorseRegister, &TxtF::TXT_WinHorseRegisterCut, &gWHSRegisterDate},
        {&TxtF::TXT_WinHorseBegin, &TxtF::TXT_WinHorseStart, &gWHSBeginRaceDate},
        {&TxtF::TXT_WinHorseSemi1, &TxtF::TXT_WinHorseStart, &gWHSSemiRaceDate1},
        {&TxtF::TXT_WinHorseSemi2, &TxtF::TXT_WinHorseStart, &gWHSSemiRaceDate2},
        {&TxtF::TXT_WinHorseFinal, &TxtF::TXT_WinHorseStart, &gWHSFinalDate},
    };
    // Uses the state read above for both loops, so a row's cover and its text colour cannot
    // disagree within one drawing.
    const auto lit = [&](int32_t row) { return StageLive(row, state); };
    for (int32_t row = 5; row >= 1; --row)
        if (!lit(row))
            PubF::DrawSimpleTexture(TexWH_page2_btn_dark, 74, 98 + 87 * (row - 1));
    const VexelEngine::Color dim = PubF::gDefaultColor;
    for (int32_t row = 1; row <= 5; ++row)
    {
        const WinHorseStageRow& r = rows[row - 1];
        const bool on = lit(row);
        // The entry fee is shown while registration is open to the player; once a horse is entered
        // or the state moves on, the box goes away with the live row.
        if (row == 1 && on)
        {
            PubF::DrawSimpleTexture(TexWH_page2_box, 674, 108);
            PubF::DrawText(PubF::CStr(gRegisterCredits), 711, 110, 52, 43, TxtF::gFont_1_1_2, winhorsef::kYellow, dim, 4);
        }
        const VexelEngine::Color colour = on ? winhorsef::kWhite : winhorsef::kGrey;
        const int32_t top = 87 * (row - 1);
        PubF::DrawText(*r.label, 81, 102 + top, 230, 54, TxtF::gFont_14_14, colour, dim, 4);
        PubF::DrawText(*r.caption + vx::String(":") + WinHorseStageTime(At(*r.date, k)), 327, 104 + top, 455, 54,
                       TxtF::gFont_1_1, colour, dim, 3);
        // The place of the player's race of the stage, once it is run, and
        // whether the horse went on.
        const int32_t place = row >= 2 ? getRunPlace(k, row - 1) : 0;
        // Rows are one ahead of race stages: row 3 shows the place of stage 2. The registration
        // row has no race, so its place is 0 and nothing is drawn.
        if (place > 0)
            PubF::DrawText(RunPlaceText(row - 1, place), 560, 102 + top, 210, 54, TxtF::gFont_14_14, winhorsef::kYellow,
                           dim, 5);
    }
}

// Draws one group page for either semi-final; lFirst selects the pictures, the tiles and the
// remembered groups together, so the two pages differ in data and not in steps.
void WinHorseF::Draw_SemiGroups(bool lFirst)
{
    if (lFirst)
    {
        PubF::DrawSimpleTexture(TexWH_page3_bg_cut_1, 0, 0);
        // Eight bands 61 apart match the eight tile rows of Init_Button: a band starts at 63 and
        // its tiles at 65. The foot follows at 63 + 8 * 61 = 551.
        for (int32_t k = 1; k <= 8; ++k)
            PubF::DrawSimpleTexture(TexWH_page3_bg_cut_2, 0, 63 + 61 * (k - 1));
        PubF::DrawSimpleTexture(TexWH_page3_bg_cut_3, 0, 551);
    }
    else
    {
        PubF::DrawSimpleTexture(TexWH_page4_bg_cut_1, 0, 0);
        // Two bands 84 apart carry the two tile rows, starting at 226 with the tiles at 228.
        for (int32_t k = 1; k <= 2; ++k)
            PubF::DrawSimpleTexture(TexWH_page4_bg_cut_2, 0, 226 + 84 * (k - 1));
        PubF::DrawSimpleTexture(TexWH_page4_bg_cut_3, 0, 393);
    }
    WinHorseBars();
    Draw_RegisterHorse();
    const auto& tiles = lFirst ? lPosSemi1 : lPosSemi2;
    // Drawn over the tiles the layout gave: the group count is the
    // hit-area array's, and no tile without a drawing place is drawn.
    const int32_t groups = std::min((lFirst ? ButWinHorseSemi1 : ButWinHorseSemi2)->Length(), tiles->Length()) - 1;
    // Tiles count from 1, so a group of 0 matches none and no tile is coloured as the player's
    // own.
    const int32_t mine = lFirst ? gSemi1Group : gSemi2Group;
    const int32_t last = lFirst ? gSemi1LastSelect : gSemi2LastSelect;
    const auto& light = lFirst ? TexWH_page3_btn_light : TexWH_page4_btn_light;
    const auto& frame = lFirst ? TexWH_page3_btn_frame : TexWH_page4_btn_frame;
    // The bound is inclusive because groups already leaves out the spare element 0: arrays of
    // length 65 give 64 groups, and arrays of length 9 give 8.
    for (int32_t i = 1; i <= groups; ++i)
    {
        const VexelEngine::Rect& r = (*tiles)[i];
        PubF::DrawText(PubF::CStr(i), int32_t(r.m_XMin - 1), int32_t(r.m_YMin), int32_t(r.m_Width),
                       int32_t(r.m_Height), TxtF::gFont_15_15_2, i == mine ? winhorsef::kYellow : winhorsef::kWhite, PubF::gDefaultColor, 4);
        // The player's own tile gets its light after its number, 2 to the left of the tile and 4
        // above it, so the picture reaches past the tile's edge.
        if (i == mine)
            PubF::DrawSimpleTexture(light, int32_t(r.m_XMin - 2), int32_t(r.m_YMin - 4));
    }
    // A remembered group past the page's tiles has no place to frame.
    if (last > 0 && last <= groups)
    {
        const VexelEngine::Rect& r = (*tiles)[last];
        // The frame comes after the loop so that neither lights nor numbers of later tiles are
        // drawn over it. For tile 10 of the first semi-final, at 124 and 126, it is placed at 122
        // and 122.
        PubF::DrawSimpleTexture(frame, int32_t(r.m_XMin - 2), int32_t(r.m_YMin - 4));
    }
}
