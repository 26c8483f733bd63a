// UserInfoF's page of the player's running cup championship: its dates,
// the side's total as the server sent it, and per race of the chosen class
// whether the player has scored there and the points the race is worth.
#include <cmath>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "Game/UserInfoFRankDraw.h"

namespace
{
// A race table field read as a number; what is no number reads 0.
double CupRaceField(int32_t race, int32_t field) { return PubF::Val(ComHorseF::getRaceListValue(race, field)); }
}

int32_t UserInfoF::CalCupChampScore(const vx::String& lResults, int32_t lRace)
{
    if (PubF::Len(lResults) != 60)
        return 0;
    const double digit = std::trunc(PubF::Val(PubF::Mid(lResults, lRace, 1)));
    if (!(digit >= 1 && digit <= 9))
        return 0;
    // Points by place digit (1 to 4, then 5 and above) for the groups
    // international, G1, G2 and G3.
    static const int32_t kPoints[5][4] = {
        {40, 25, 15, 10}, {20, 12, 8, 6}, {12, 8, 6, 4}, {6, 4, 3, 2}, {5, 3, 2, 1},
    };
    const double raceClass = CupRaceField(lRace, 6);
    const int32_t group = raceClass == 8 ? (CupRaceField(lRace, 7) == 1 ? 0 : 1) : raceClass == 7 ? 2 : 3;
    const int32_t row = digit >= 5 ? 4 : int32_t(digit) - 1;
    return kPoints[row][group];
}

void UserInfoF::Draw_CupChampTempRecord()
{
    using namespace userinfo_rank;
    LoadPage({{&TexUD_ranking2_bg1, "UD_ranking2_bg1"},
              {&TexUD_ranking2_bg2, "UD_ranking2_bg2"},
              {&TexUD_ranking2_bg3, "UD_ranking2_bg3"}});
    Tex(TexUD_ranking2_bg1, 0, 0);
    for (int32_t k = 0; k < 9; ++k)
        Tex(TexUD_ranking2_bg2, 0, 174 + 42 * k);
    Tex(TexUD_ranking2_bg3, 0, 552);
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar2();
    Tex(TexUD_ranking2_box, 427, 472);
    if (LangF::gOpenJockey)
    {
        Tex(TexUD_btn_jockey_myself_TIME, 860, 75);
        Tex(TexUD_btn_jockey_AI_TIME, 860, 141);
        Tex(TexUD_btn_REFRESH, 860, 207);
    }
    else
    {
        Tex(TexUD_btn_REFRESH, 860, 75);
    }
    Text(PubF::Left(HorseInfoF::gUserCupChampStartDate, 16) + " - " + PubF::Left(HorseInfoF::gUserCupChampEndDate, 16),
         8, 8, 833, 37, TxtF::gFont_08_1_2, Color::red());
    const bool trainer = lCupSelect == 2;
    Text(trainer ? TxtF::TXT_CupChampTotalAI : TxtF::TXT_CupChampTotalJockey, 439, 485, 391, 30, TxtF::gFont_08_1_2,
         Color::yellow());
    Text(Decimal(trainer ? HorseInfoF::gUserCupChampCurTotal : HorseInfoF::gUserCupChampCurJTotal), 439, 514, 391,
         30, TxtF::gFont_08_1_2, Color::yellow());

    // The tabs' dark overlays, on every tab but the chosen one.
    const bool chosen[4] = {lCupWinClass == 8 && lCupWinINT == 1, lCupWinClass == 8 && lCupWinINT == 0,
                            lCupWinClass == 7, lCupWinClass == 6};
    const Picture* overlays[4] = {&TexUD_ranking2_btn1_dark, &TexUD_ranking2_btn2_dark, &TexUD_ranking2_btn3_dark,
                                  &TexUD_ranking2_btn4_dark};
    for (int32_t t = 0; t < 4; ++t)
        if (!chosen[t])
            Tex(*overlays[t], 18 + 205 * t, 50);

    const vx::String& results = trainer ? HorseInfoF::gUserCupChampStr : HorseInfoF::gUserCupChampJStr;
    const int32_t races = HorseInfoF::gUserRaceTime ? HorseInfoF::gUserRaceTime->Length() : 0;
    int32_t n = 0;
    for (int32_t r = 1; r < races; ++r)
    {
        if (CupRaceField(r, 6) != lCupWinClass || CupRaceField(r, 7) != lCupWinINT)
            continue;
        ++n;
        const int32_t x0 = n <= 10 ? 0 : 416;
        const int32_t k = n <= 10 ? n - 1 : n - 11;
        const int32_t score = CalCupChampScore(results, r);
        const bool scored = score > 0;
        Tex(TexUD_ranking2_bar, x0 + 17, 132 + 42 * k);
        Text(Decimal(r), x0 + 19, 133 + 42 * k, 27, 37, TxtF::gFont_08_1_2, scored ? Color::white() : Color::gray());
        Text(PubF::gUTF8ToStr(ComHorseF::getRaceListValue(r, PubF::gRaceListArrID)), x0 + 58, 133 + 42 * k, 284, 37,
             TxtF::gFont_1_1, scored ? Color::yellow() : Color::gray(), 3);
        if (scored)
            Text(Decimal(score), x0 + 329, 133 + 42 * k, 103, 37, TxtF::gFont_08_1_2, Color::white());
    }
}
