// The stable screen's horse list: the strip with the current horse's
// number and the arrows beside it, the board that slides down with ten
// horses a page (number, name, rating, the item a horse is busy with and
// how much of it is left), and moving the current horse up or down the
// stable's order, which is saved at once.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

using VexelEngine::Color;

namespace
{
const Color kCounter(0.2f, 0.2f, 0.6f, 1);
const Color kListWhite(1, 1, 1, 1);
const Color kListYellow(1, 0.92156863f, 0.015686275f, 1);

// The board's top after a move, in whole layout units toward zero; a
// frame time beyond reason cannot push it past what an integer holds.
int32_t Truncated(double value) { return int32_t(std::trunc(std::clamp(value, -1e9, 1e9))); }

template <class T>
void SwapEntries(const vx::Ref<vx::Array<T>>& array, int32_t a, int32_t b)
{
    if (array && a >= 0 && b >= 0 && a < array->Length() && b < array->Length())
        std::swap((*array)[a], (*array)[b]);
}
template <class T>
void SwapPlaces(std::vector<T>& list, int32_t a, int32_t b)
{
    if (a >= 0 && b >= 0 && size_t(std::max(a, b)) < list.size())
        std::swap(list[size_t(a)], list[size_t(b)]);
}
}  // namespace

void HorseInfoF::Draw_HorseList()
{
    using H = HorseInfoF;
    const Color base = PubF::gDefaultColor;
    const int32_t n = gUserNoofHorse;
    const int32_t cur = gCurHORNo;
    PubF::DrawSimpleTexture(TexHL_horse_box, 373, 0);
    if (n > 0)
    {
        PubF::DrawText(PubF::CStr(vx::Variant(cur)), 500, 2, 29, 26, TxtF::gFont_1_1_2, kCounter, base, 4);
        PubF::DrawText("/", 534, 2, 16, 26, TxtF::gFont_1_1_2, kCounter, base, 4);
        PubF::DrawText(PubF::CStr(vx::Variant(n)), 553, 2, 29, 26, TxtF::gFont_1_1_2, kCounter, base, 4);
        if (cur > 1)
            PubF::DrawSimpleTexture(TexHL_left_btn, 390, 4);
        if (cur < n)
            PubF::DrawSimpleTexture(TexHL_right_btn, 604, 4);
    }
    int32_t w = 0, h = 0;
    PubF::TextureSize(TexHL_board, w, h);
    const double step = double(h) * double(RunV::gTimeElapsed) / 100;
    if (gHorseListClose)
    {
        gHorseListTop = Truncated(double(gHorseListTop) - step);
        if (gHorseListTop < -h)
        {
            gHorseListTop = -h;
            gHorseListScreen = 0;
        }
    }
    else if (gHorseListTop > 0)
        gHorseListTop = 0;
    else if (gHorseListTop < 0)
        gHorseListTop = Truncated(double(gHorseListTop) + step);
    if (gHorseListScreen == 0)
    {
        PubF::DrawSimpleTexture(TexHL_horse_box_arrow, 534, 29);
        return;
    }
    PubF::DrawSimpleTexture(TexHL_horse_box_arrow2, 534, 29);
    VexelEngine::GUI::BeginGroup(PubF::ARect(353, 29, w, h));
    PubF::DrawSimpleTexture(TexHL_board, 0, gHorseListTop);
    VexelEngine::GUI::EndGroup();
    if (gHorseListTop < 0)
        return;
    static Picture H::*const kFood[] = {&H::TexTR_icon_food1, &H::TexTR_icon_food2, &H::TexTR_icon_food3,
                                        &H::TexTR_icon_food4, &H::TexTR_icon_food5, &H::TexTR_icon_food6,
                                        &H::TexTR_icon_food7, &H::TexTR_icon_food8};
    static Picture H::*const kFoodDark[] = {
        &H::TexTR_icon_food1_dark, &H::TexTR_icon_food2_dark, &H::TexTR_icon_food3_dark, &H::TexTR_icon_food4_dark,
        &H::TexTR_icon_food5_dark, &H::TexTR_icon_food6_dark, &H::TexTR_icon_food7_dark, &H::TexTR_icon_food8_dark};
    static Picture H::*const kTrain[] = {&H::TexTR_icon_train1, &H::TexTR_icon_train2, &H::TexTR_icon_train3,
                                         &H::TexTR_icon_train4, &H::TexTR_icon_train5, &H::TexTR_icon_train6};
    static Picture H::*const kTrainDark[] = {&H::TexTR_icon_train1_dark, &H::TexTR_icon_train2_dark,
                                             &H::TexTR_icon_train3_dark, &H::TexTR_icon_train4_dark,
                                             &H::TexTR_icon_train5_dark, &H::TexTR_icon_train6_dark};
    // The feeding items by their codes 4, 6, 5, 18, 13, 2, 3, 1; the
    // training items 7 to 12 in order.
    const int32_t kFoodCodes[] = {4, 6, 5, 18, 13, 2, 3, 1};
    const DateTime now = DateTime::Now();
    for (int32_t i = gHorseListStartNo; i <= gHorseListStartNo + 9; ++i)
    {
        if (i > n || i < 1 || i >= HorseSlots())
            continue;
        const int32_t r = (i - gHorseListStartNo) * 40;
        PubF::DrawText(PubF::CStr(vx::Variant(i)), 373, r + 59, 28, 34, TxtF::gFont_09_1_2, kListWhite, base, 4);
        PubF::DrawName((*gHORName)[i], 403, r + 58, 215, 34, 2, kListYellow, base, 4);
        PubF::DrawText(PubF::CStr(vx::Variant((*gHORPoint)[i])), 618, r + 59, 41, 34, TxtF::gFont_09_1_2, kListWhite,
                       base, 4);
        const int32_t code = (*gHORCurTrain)[i];
        Picture H::* icon = nullptr;
        Picture H::* dark = nullptr;
        for (int32_t k = 0; k < 8; ++k)
            if (kFoodCodes[k] == code)
            {
                icon = kFood[k];
                dark = kFoodDark[k];
            }
        if (code >= 7 && code <= 12)
        {
            icon = kTrain[code - 7];
            dark = kTrainDark[code - 7];
        }
        if (icon != nullptr)
        {
            const int32_t seconds = (*gHORTrainSecond)[i];
            const float left = code > 0 && seconds > 0
                                   ? float(PubF::DateBetweenToSecond(now, PubF::StrToDate((*gHORTrainFinishTime)[i]))) /
                                         float(seconds)
                                   : 0.0f;
            PubF::DrawSimpleTexture(this->*icon, 662, r + 60);
            PubF::DrawSimpleTexturePartial(this->*dark, 665, r + 62, left, 1.0f);
        }
        if (i == cur)
            PubF::DrawSimpleTexture(TexHL_board_light, 372, r + 59);
    }
    if (n > gHorseListStartNo + 9)
        PubF::DrawSimpleTexture(TexHL_R_btn, 623, 460);
    if (cur > 10)
        PubF::DrawSimpleTexture(TexHL_L_btn, 370, 460);
    if (cur > 1)
        PubF::DrawSimpleTexture(TexHL_select_UP_btn, 462, 460);
    if (cur < n)
        PubF::DrawSimpleTexture(TexHL_select_DOWN_btn, 540, 460);
}

void HorseInfoF::HorseMoveUpDown(int32_t lUpDown)
{
    const int32_t c = gCurHORNo;
    const int32_t o = lUpDown == 1 ? c - 1 : c + 1;
    // Only two horses of the stable change places: a neighbour outside it
    // (a damaged count or current horse) moves nothing.
    const bool move = (lUpDown == 1 || lUpDown == 2) && c >= 1 && o >= 1 && c <= gUserNoofHorse &&
                      o <= gUserNoofHorse && c < HorseSlots() && o < HorseSlots();
    ReEncodeData();
    if (move)
    {
        SwapEntries(gSaveHorseKey, c, o);
        SwapEntries(gSecHorseCheckSum, c, o);
    }
    SaveSecurityInfo();
    SaveSystemInfo();
    DataSave();
    if (!move)
        return;
    getHorseInfo(c);
    getHorseInfo(o);
    // What a horse has in memory only (its boost, its queued stable
    // actions, its place on the gallop, its training's drawn numbers) goes
    // with it.
#define VX_HORSE_SWAP_ARRAY(name) SwapEntries(name, c, o);
#define VX_HORSE_SWAP_VECTOR(name) SwapPlaces(name, c, o);
    VX_HORSE_MEMORY_ARRAYS(VX_HORSE_SWAP_ARRAY, VX_HORSE_SWAP_VECTOR)
#undef VX_HORSE_SWAP_ARRAY
#undef VX_HORSE_SWAP_VECTOR
    ChangeCurHORNo(o);
    CalHorseListStartNo();
}
