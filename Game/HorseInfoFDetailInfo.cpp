// The detail window's information page: the background, the championship
// mark, the fourteen row labels, then for a stable that holds a horse its
// best distance, range and sex, its weight (coloured against its ideal
// range), age, rating, sire and dam, the five ability bars with the gear's
// share, the running-style signs and the grade stars.
#include <algorithm>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"

namespace
{
// Record values are 32-bit; the sums and differences here are taken in 64
// bits so that a damaged value cannot wrap a bar to full.
float InfoRatio(int64_t value, int64_t maximum) { return PubF::CalBarRatio(float(value), float(maximum)); }
}  // namespace

void HorseInfoF::Draw_HorseInfoPage1()
{
    using VexelEngine::Color;
    const int32_t c = gCurHORNo;
    PubF::DrawSimpleTexture(TexHI_info1_bg, DetailLeft(0), DetailTop(0));
    if (gHorseChamp > 0)
        PubF::DrawSimpleTexture(TexHI_info3_btn, DetailLeft(209), DetailTop(495));
    const struct
    {
        const vx::String& text;
        float left;
        int32_t top;
        const VexelEngine::Vector3& font;
    } labels[] = {
        {TxtF::TXT_Speed, 5, 59, TxtF::gFont_11_11_J},   {TxtF::TXT_Stamina, 5, 95, TxtF::gFont_11_11_J},
        {TxtF::TXT_Start, 5, 131, TxtF::gFont_11_11_J},  {TxtF::TXT_Turn, 5, 167, TxtF::gFont_11_11_J},
        {TxtF::TXT_Temper, 5, 203, TxtF::gFont_11_11},   {TxtF::TXT_OptimalDistance, 5, 239, TxtF::gFont_11_11},
        {TxtF::TXT_Distance, 5, 275, TxtF::gFont_11_11}, {TxtF::TXT_Sex, 5, 311, TxtF::gFont_11_11},
        {TxtF::TXT_Weight, 121, 311, TxtF::gFont_11_11}, {TxtF::TXT_Age, 5, 347, TxtF::gFont_11_11},
        {TxtF::TXT_Rating, 121, 347, TxtF::gFont_11_11}, {TxtF::TXT_Style, 5, 383, TxtF::gFont_11_11_J},
        {TxtF::TXT_Father, 5, 420, TxtF::gFont_11_11},   {TxtF::TXT_Mother, 5, 458, TxtF::gFont_11_11},
    };
    for (const auto& label : labels)
        PubF::DrawText(label.text, DetailLeft(label.left), label.top, 300, 29, label.font, Color::white(),
                       PubF::gDefaultColor, 3);
    // An empty stable, or a current horse outside the arrays, shows the
    // labels only.
    if (gUserNoofHorse <= 0 || c < 1 || !CurrentHorseInRange())
        return;
    PubF::DrawText(PubF::CStr(DetailNumber(gHORDistance, c)) + "M", DetailLeft(122), 240, 167, 26, TxtF::gFont_1_1_2,
                   Color::white(), PubF::gDefaultColor, 4);
    PubF::DrawText(PubF::CStr(DetailNumber(gHORMinDistance, c)) + "M - " + PubF::CStr(DetailNumber(gHORMaxDistance, c)) +
                       "M",
                   DetailLeft(122), 276, 167, 26, TxtF::gFont_1_1_2, Color::white(), PubF::gDefaultColor, 4);
    const vx::String& sex = DetailText(gHORSex, c) == vx::String("F") ? TxtF::TXT_SexF : TxtF::TXT_SexM;
    PubF::DrawText(sex, DetailLeft(60), 312, 55, 26, TxtF::gFont_1_1, Color::white(), PubF::gDefaultColor, 4);
    Draw_HorseInfoAbilities();
}

void HorseInfoF::Draw_HorseInfoAbilities()
{
    using VexelEngine::Color;
    const int32_t c = gCurHORNo;
    const int64_t weight = DetailNumber(gHORWeight, c);
    Color weightColour = Color::white();
    if (weight < int64_t(DetailNumber(gHORBWeight1, c)) - 20)
        weightColour = Color::green();
    else if (weight > int64_t(DetailNumber(gHORBWeight2, c)) + 20)
        weightColour = Color::red();
    PubF::DrawText(PubF::CStr(weight), DetailLeft(208), 312, 83, 26, TxtF::gFont_1_1_2, weightColour,
                   PubF::gDefaultColor, 4);
    PubF::DrawText(PubF::CStr(DetailNumber(gHORAge, c)), DetailLeft(60), 348, 55, 26, TxtF::gFont_1_1_2, Color::white(),
                   PubF::gDefaultColor, 4);
    PubF::DrawText(PubF::CStr(DetailNumber(gHORPoint, c)), DetailLeft(208), 348, 83, 26, TxtF::gFont_1_1_2,
                   Color::white(), PubF::gDefaultColor, 4);
    PubF::DrawText(DetailText(gHORFather, c), DetailLeft(117), 421, 177, 26, TxtF::gFont_08_1_2, Color::white(),
                   PubF::gDefaultColor, 4);
    PubF::DrawText(DetailText(gHORMother, c), DetailLeft(117), 459, 177, 26, TxtF::gFont_08_1_2, Color::white(),
                   PubF::gDefaultColor, 4);

    const int32_t left = DetailLeft(123);
    lBarRatio = InfoRatio(int64_t(DetailNumber(gHORMaxSpeed, c)) - 950, int64_t(DetailNumber(gHORBMaxSpeed, c)) - 950);
    PubF::DrawSimpleTexturePartial(TexHI_info1_bar1, left, DetailTop(63), lBarRatio, 1.0f);
    lBarRatio = InfoRatio(int64_t(DetailNumber(gHORTopPower, c)) - 200, int64_t(DetailNumber(gHORBTopPower, c)) - 200);
    PubF::DrawSimpleTexturePartial(TexHI_info1_bar2, left, DetailTop(99), lBarRatio, 1.0f);
    const int64_t gearB = DetailNumber(gHORHB, c);
    const struct
    {
        int32_t base;
        int32_t gear;
        float top;
    } bars[] = {
        {DetailNumber(gHORStarting, c), DetailNumber(gHORHD, c), 135},
        {DetailNumber(gHORTurnRound, c), DetailNumber(gHORHA, c), 171},
        {DetailNumber(gHORControl, c), DetailNumber(gHORHC, c), 207},
    };
    for (const auto& bar : bars)
    {
        lBarRatio = InfoRatio(std::min<int64_t>(100, int64_t(bar.base) + gearB + 3 * int64_t(bar.gear)), 100);
        PubF::DrawSimpleTexturePartial(TexHI_info1_bar4, left, DetailTop(bar.top), lBarRatio, 1.0f);
        lBarRatio = InfoRatio(bar.base, 100);
        PubF::DrawSimpleTexturePartial(TexHI_info1_bar3_5, left, DetailTop(bar.top), lBarRatio, 1.0f);
    }

    const int32_t style = DetailNumber(gHORRunningMethod, c);
    if (style >= 1 && style <= 4)
    {
        const float full[] = {137, 164, 191, 218};
        const float half[] = {164, 191, 218, 191};
        PubF::DrawSimpleTexture(TexHI_info1_style_sign, DetailLeft(full[style - 1]), DetailTop(386));
        if (DetailNumber(gHORFoot, c) == 1)
            PubF::DrawSimpleTexture(TexHI_info1_style_sign_half, DetailLeft(half[style - 1]), DetailTop(386));
    }
    // The window has room for six stars (the grades a horse can hold); a
    // damaged grade draws no more than fit.
    const int32_t grade = std::min(DetailNumber(gHORGrade, c), 6);
    for (int32_t i = 1, offset = 2; i <= grade; ++i, offset += 22)
        PubF::DrawSimpleTexture(TexHI_info_star, DetailLeft(float(offset)), DetailTop(496));
}
