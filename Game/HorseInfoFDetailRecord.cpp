// The detail window's race-record pages: the placings, the big-race wins,
// the class tabs and the paged list of won races; and the championship grid
// of the player's or the computer's rides with its total. Captions and
// headings are part of the background pictures: these pages draw numbers
// and race names only.
#include <cmath>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"

void HorseInfoF::Draw_HorseInfoRecord()
{
    using VexelEngine::Color;
    const int32_t c = gCurHORNo;
    PubF::DrawSimpleTexture(TexHI_info2_bg, DetailLeft(0), DetailTop(0));
    if (gHorseChamp > 0)
        PubF::DrawSimpleTexture(TexHI_info3_btn_info2, DetailLeft(215), DetailTop(462));
    if (gHorseCupWinCount >= gListStartNo + 9)
        PubF::DrawSimpleTexture(TexHI_info2_right_btn, DetailLeft(71), DetailTop(437));
    if (gListStartNo > 1)
        PubF::DrawSimpleTexture(TexHI_info2_left_btn, DetailLeft(10), DetailTop(437));
    const vx::Ref<vx::ScriptObject>* dims[] = {&TexHI_info2_NOT_INT, &TexHI_info2_NOT_GI, &TexHI_info2_NOT_GII,
                                   &TexHI_info2_NOT_GIII};
    for (int32_t tab = 1; tab <= 4; ++tab)
        if (gHorseDetailClass != tab)
            PubF::DrawSimpleTexture(*dims[tab - 1], DetailLeft(float(4 + 75 * (tab - 1))), DetailTop(92));
    // A start below 1 (a damaged page number) still shows nine rows and
    // never reads before the list's first entry.
    for (int32_t i = gListStartNo; i <= gListStartNo + 8; ++i)
    {
        if (i < 1 || !gHorseCupWinList || i >= gHorseCupWinList->Length())
            continue;
        const int32_t race = (*gHorseCupWinList)[i];
        if (race < 1)
            continue;
        const int32_t top = 140 + 33 * (i - gListStartNo);
        PubF::DrawText(PubF::CStr(race), DetailLeft(2), top, 29, 32, TxtF::gFont_09_1_2, Color::yellow(),
                       PubF::gDefaultColor, 4);
        PubF::DrawText(ComHorseF::getRaceListValue(race, PubF::gRaceListArrID), DetailLeft(39), top, 250, 32,
                       TxtF::gFont_1_1, Color::yellow(), PubF::gDefaultColor, 3);
    }
    const struct
    {
        const vx::Ref<vx::Array<int32_t>>& values;
        float left, top;
        Color colour;
    } cells[] = {
        {gHORFirst, 39, 61, Color::white()},  {gHORSecond, 120, 61, Color::white()},
        {gHORThird, 195, 61, Color::white()}, {gHORLost, 269, 61, Color::white()},
        {gHORINT, 45, 101, Color::yellow()},  {gHORG1, 120, 101, Color::yellow()},
        {gHORG2, 195, 101, Color::yellow()},  {gHORG3, 269, 101, Color::yellow()},
    };
    for (const auto& cell : cells)
        PubF::DrawText(PubF::CStr(DetailNumber(cell.values, c)), DetailLeft(cell.left), int32_t(cell.top), 30, 26,
                       TxtF::gFont_1_1_2, cell.colour, PubF::gDefaultColor, 4);
}

void HorseInfoF::Draw_HorseInfoChamp()
{
    using VexelEngine::Color;
    const int32_t c = gCurHORNo;
    PubF::DrawSimpleTexture(TexHI_info3_bg, DetailLeft(0), DetailTop(0));
    PubF::DrawSimpleTexture(TexHI_info2_btn_info3, DetailLeft(215), DetailTop(462));
    if (lHorseChampAI)
        PubF::DrawSimpleTexture(TexHI_info3_NOT_self, DetailLeft(5), DetailTop(61));
    else
        PubF::DrawSimpleTexture(TexHI_info3_NOT_AI, DetailLeft(154), DetailTop(61));
    const vx::Ref<vx::Array<vx::String>>* rows[4];
    if (lHorseChampAI)
    {
        rows[0] = &gHORHorseChampStr1, rows[1] = &gHORHorseChampStr2;
        rows[2] = &gHORHorseChampStr3, rows[3] = &gHORHorseChampStr4;
    }
    else
    {
        rows[0] = &gHORHorseChampJStr1, rows[1] = &gHORHorseChampJStr2;
        rows[2] = &gHORHorseChampJStr3, rows[3] = &gHORHorseChampJStr4;
    }
    // The counts come from the server as two digits each; the total is
    // summed in 64 bits, so no cell can wrap it.
    int64_t total = 0;
    for (int32_t column = 1; column <= 5; ++column)
        for (int32_t row = 1; row <= 4; ++row)
        {
            const double value = PubF::Val(PubF::Mid(DetailText(*rows[row - 1], c), 2 * column - 1, 2));
            const int32_t count = std::isfinite(value) ? int32_t(std::trunc(value)) : 0;
            if (count <= 0)
                continue;
            total += count;
            PubF::DrawText(PubF::CStr(count), DetailLeft(float(6 + 61 * (column - 1))), 178 + 77 * (row - 1), 36,
                           36, TxtF::gFont_1_1_2, Color::white(), PubF::gDefaultColor, 4);
        }
    PubF::DrawText(PubF::CStr(total), DetailLeft(11), 455, 114, 22, TxtF::gFont_1_1_2, Color::yellow(),
                   PubF::gDefaultColor, 3);
}
