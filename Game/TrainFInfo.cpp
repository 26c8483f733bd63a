// HorseInfoF's training information page: while the current horse trains,
// the values its training changed (each on a bar with an arrow up or down),
// its new ideal distance and running style, a bar that fills as the training
// time passes, and for the gallops and the barrier trial the horse's name and
// the sectional times of its gallop.
#include <algorithm>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;
using VexelEngine::Color;

constexpr int32_t kInfoUpperLeft = 0;
constexpr int32_t kInfoMiddleLeft = 3;

// What the horse's ideal distance takes off its pace figure; a distance not listed costs nothing.
int64_t DistanceLoss(int32_t distance)
{
    switch (distance)
    {
        case 1200: return 1;
        case 1400: return 3;
        case 1600: return 8;
        case 1800: return 15;
        case 2000: return 20;
        case 2400: return 25;
        default: return 0;
    }
}

// The horse's gallop times: its sectional times after its pace figure,
// with their total. In 64 bits, so that stored values far outside their
// ranges cannot wrap round.
vx::String GallopTimes(int32_t cur, int32_t item)
{
    // Example: speed 900 in all, starting and control 140 together, distance 1600, power 350 in
    // all and a draw of 4 give 900 - 8 - 8 - 5 - 4 = 875.
    int64_t p = int64_t((*H::gHORMaxSpeed)[cur]) + (*H::gHORAddMaxSpeed)[cur];
    // Not floored at 0, unlike the power term below: a sum of 320 or more makes this negative and
    // raises p.
    p -= (300 - (int64_t((*H::gHORStarting)[cur]) + (*H::gHORControl)[cur])) / 20;
    p -= DistanceLoss((*H::gHORDistance)[cur]);
    p -= std::max<int64_t>(0, (400 - (int64_t((*H::gHORTopPower)[cur]) + (*H::gHORAddTopPower)[cur])) / 10);
    // The two characters from position 2 of the period are a race age; from that age on, a
    // different stored draw is taken off.
    if ((*H::gHORAgeRace)[cur] >= PubF::Val(PubF::Mid((*H::gHORPeriod)[cur], 2, 2)))
        p -= (*H::gTrainRNDNo12)[cur];
    else
        p -= (*H::gTrainRNDNo1)[cur];
    // A higher pace gives a smaller time: p = 875 makes t1 (990 - 875) * 100 + 20000 = 31500. The
    // other sections build on t1, so a draw of 5 makes t2 33000.
    const int64_t t1 = (990 - p) * 100 + 20000;
    const int64_t t2 = t1 + (int64_t((*H::gTrainRNDNo2)[cur]) + 10) * 100;
    const int64_t t3 = t1 + (int64_t((*H::gTrainRNDNo3)[cur]) + 20) * 100;
    auto T = [](int64_t t) { return RunF::DispRacTime(t, 1); };
    // The t1 section is printed last and the total in brackets. Item 7 has two sections and item 8
    // one; the three-section form serves the caller's items 9 and 12.
    if (item == 7)
        return T(t2) + "  " + T(t1) + "  (" + T(t1 + t2) + ")";
    if (item == 8)
        return T(t1) + "  (" + T(t1) + ")";
    return T(t3) + "  " + T(t2) + "  " + T(t1) + "  (" + T(t1 + t2 + t3) + ")";
}
}

// Returns the top for the next row. An unchanged value draws nothing and hands lTop back, so the
// rows close up without gaps; a flag of 1 draws the up arrow and any other positive flag the down
// arrow.
int32_t HorseInfoF::DrawTrainEffect(int32_t lChangeFlag, const vx::String& lText, int32_t lTop)
{
    if (lChangeFlag <= 0)
        return lTop;
    PubF::DrawSimpleTexture(TexTR_train_bar, 0, lTop);
    PubF::DrawText(lText, 4, lTop + 3, 134, 29, TxtF::gFont_11_11, Color::white(), PubF::gDefaultColor, kInfoMiddleLeft);
    PubF::DrawSimpleTexture(lChangeFlag == 1 ? TexTR_arrow_up : TexTR_arrow_down, 124, lTop - 3);
    return lTop + 35;
}

void HorseInfoF::Display_TrainInfo()
{
    // An invalid current horse falls back to record 0, which keeps every array read below in
    // range.
    const int32_t cur = gCurHORNo >= 0 && gCurHORNo < HorseSlots() ? gCurHORNo : 0;
    const int32_t item = (*gHORCurTrain)[cur];
    if (item == 7 || item == 8 || item == 9 || item == 12)
    {
        // The black copy, one pixel right and down, must be drawn first so that the yellow text
        // lies over it as a shadow.
        PubF::DrawName((*gHORName)[cur], 51, 451, 298, 36, 3, Color::black(), PubF::gDefaultColor, kInfoUpperLeft);
        PubF::DrawName((*gHORName)[cur], 50, 450, 298, 36, 3, Color::yellow(), PubF::gDefaultColor, kInfoUpperLeft);
        const vx::String times = GallopTimes(cur, item);
        PubF::DrawText(times, 51, 491, 500, 36, TxtF::gFont_14_14, Color::black(), PubF::gDefaultColor, kInfoUpperLeft);
        PubF::DrawText(times, 50, 490, 500, 36, TxtF::gFont_14_14, Color::yellow(), PubF::gDefaultColor, kInfoUpperLeft);
    }
    if (item <= 0)
        return;
    // The marks have the form CheckUpDown in TrainF returns, one per piece: "1~0~2~" reads as
    // piece 0 up, piece 1 unchanged, piece 2 down.
    const auto pieces = PubF::getData2((*gTrainChange)[cur], "~");
    auto flag = [&pieces](int32_t piece) { return vx::Variant(PubF::Int(PubF::ArrayNum(pieces, piece))).ToInt32(); };
    int32_t top = 60;
    // Piece numbers paired with their labels; pieces 7 and 8 are left to the blocks below, which
    // show the new value instead of an arrow. With only pieces 0 and 4 changed, the rows stand at
    // 60 and 95 and top ends at 130.
    const std::pair<int32_t, const vx::String*> rows[] = {
        {0, &TxtF::TXT_Speed}, {2, &TxtF::TXT_Stamina},   {4, &TxtF::TXT_Start},  {5, &TxtF::TXT_Turn},
        {6, &TxtF::TXT_Temper}, {9, &TxtF::TXT_AllowTrain}, {10, &TxtF::TXT_Weight},
    };
    for (const auto& [piece, label] : rows)
        top = DrawTrainEffect(flag(piece), *label, top);
    top += 20;
    if (flag(7) > 0)
    {
        PubF::DrawSimpleTexture(TexTR_train_bar3, 0, top);
        PubF::DrawText(TxtF::TXT_OptimalDistance, 4, top + 3, 134, 29, TxtF::gFont_11_11, Color::white(),
                       PubF::gDefaultColor, kInfoMiddleLeft);
        PubF::DrawText(PubF::CStr((*gHORDistance)[cur]) + TxtF::TXT_Meter, 127, top + 3, 134, 29, TxtF::gFont_11_11,
                       Color::white(), PubF::gDefaultColor, kInfoMiddleLeft);
        top += 35;
    }
    if (flag(8) > 0)
    {
        PubF::DrawSimpleTexture(TexTR_train_bar2, 0, top);
        PubF::DrawText(TxtF::TXT_Style, 4, top + 3, 134, 29, TxtF::gFont_11_11, Color::white(), PubF::gDefaultColor,
                       kInfoMiddleLeft);
        const int32_t style = (*gHORRunningMethod)[cur];
        // Guards the two lookups below, which are indexed by style - 1.
        if (style >= 1 && style <= 4)
        {
            // The half mark goes one place right of the full one for styles 1 to 3; style 4 is the
            // rightmost, so its half mark goes one place left, at 177.
            const int32_t mark[] = {125, 151, 177, 203}, half[] = {151, 177, 203, 177};
            PubF::DrawSimpleTexture(TexHI_info1_style_sign, mark[style - 1], top + 7);
            if ((*gHORFoot)[cur] == 1)
                PubF::DrawSimpleTexture(TexHI_info1_style_sign_half, half[style - 1], top + 7);
        }
        top += 35;
    }
    const int32_t seconds = (*gHORTrainSecond)[cur];
    // Also keeps the division below from dividing by 0.
    if (seconds > 0)
    {
        const int32_t left =
            PubF::DateBetweenToSecond(DateTime::Now(), PubF::StrToDate((*gHORTrainFinishTime)[cur]));
        // The share of time still to run; the bar takes the rest, so 150 of 600 seconds left gives
        // r = 0.25 and a bar three quarters full.
        const float r = float(left) / float(seconds);
        PubF::DrawSimpleTexture(TexTR_eating_bar_bg, 265, 70);
        PubF::DrawSimpleTexturePartial(TexTR_eating_bar, 274, 71, 1.0f - r, 1.0f);
    }
}
