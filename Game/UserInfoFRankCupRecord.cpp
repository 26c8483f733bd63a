// UserInfoF's per-race pages: the player's running cup championship (its
// dates, the side's total as the server sent it, and per race of the
// chosen class whether the player has scored there and the points the race
// is worth), and the player's best time in each race of the class.
#include <cmath>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/RunF.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "Game/UserInfoFRankDraw.h"

namespace
{
// A race table field read as a number; what is no number reads 0.
double CupRaceField(int32_t race, int32_t field) { return PubF::Val(ComHorseF::getRaceListValue(race, field)); }
}

// Points that one race earned in a result text of 60 characters, where a digit gives the place. It
// returns 0 for a text of another length or a race without a placing, and the drawing code takes 0
// as not scored.
int32_t UserInfoF::CalCupChampScore(const vx::String& lResults, int32_t lRace)
{
    if (PubF::Len(lResults) != 60)
        return 0;
    const double digit = std::trunc(PubF::Val(PubF::Mid(lResults, lRace, 1)));
    // Written as a negated range so that NaN also ends here; a 0 digit means no points.
    if (!(digit >= 1 && digit <= 9))
        return 0;
    // Points by place digit (1 to 4, then 5 and above) for the groups
    // international, G1, G2 and G3.
    static const int32_t kPoints[5][4] = {
        {40, 25, 15, 10}, {20, 12, 8, 6}, {12, 8, 6, 4}, {6, 4, 3, 2}, {5, 3, 2, 1},
    };
    const double raceClass = CupRaceField(lRace, 6);
    // Class 8 splits on field 7: a 1 there is international, anything else G1. Class 7 is G2, and
    // whatever remains counts as G3.
    const int32_t group = raceClass == 8 ? (CupRaceField(lRace, 7) == 1 ? 0 : 1) : raceClass == 7 ? 2 : 3;
    // Places 5 to 9 share the last row. Place 3 in a class 7 race reads row 2, group 2: 6 points.
    // Place 7 in an international race reads row 4, group 0: 5 points.
    const int32_t row = digit >= 5 ? 4 : int32_t(digit) - 1;
    return kPoints[row][group];
}

// Draws the running cup championship for the side in lCupSelect, where 2 is the trainer and
// anything else the jockey. The races listed are those of the chosen class tab only, so their
// points need not add up to the total shown.
void UserInfoF::Draw_CupChampTempRecord()
{
    using namespace userinfo_rank;
    DrawBoard({&TexUD_ranking2_bg1, "UD_ranking2_bg1", &TexUD_ranking2_bg2, "UD_ranking2_bg2",
               &TexUD_ranking2_bg3, "UD_ranking2_bg3"},
              9, 174, 42, 552);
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
    // Only the first 16 characters of each date are kept, so that both fit on the title line.
    Text(PubF::Left(HorseInfoF::gUserCupChampStartDate, 16) + " - " + PubF::Left(HorseInfoF::gUserCupChampEndDate, 16),
         8, 8, 833, 37, TxtF::gFont_08_1_2, Color::red());
    const bool trainer = lCupSelect == 2;
    Text(trainer ? TxtF::TXT_CupChampTotalAI : TxtF::TXT_CupChampTotalJockey, 439, 485, 391, 30, TxtF::gFont_08_1_2,
         Color::yellow());
    Text(Decimal(trainer ? HorseInfoF::gUserCupChampCurTotal : HorseInfoF::gUserCupChampCurJTotal), 439, 514, 391,
         30, TxtF::gFont_08_1_2, Color::yellow());

    ClassTabs(lCupWinClass, lCupWinINT,
              {&TexUD_ranking2_btn1_dark, &TexUD_ranking2_btn2_dark, &TexUD_ranking2_btn3_dark,
               &TexUD_ranking2_btn4_dark});

    const vx::String& results = trainer ? HorseInfoF::gUserCupChampStr : HorseInfoF::gUserCupChampJStr;
    // This array's length limits the loop for both sides; while it is missing the page has no race
    // lines.
    const int32_t races = HorseInfoF::gUserRaceTime ? HorseInfoF::gUserRaceTime->Length() : 0;
    int32_t n = 0;
    for (int32_t r = 1; r < races; ++r)
    {
        if (CupRaceField(r, 6) != lCupWinClass || CupRaceField(r, 7) != lCupWinINT)
            continue;
        // Counts matching races, not race numbers, so the lines close up. The 11th match opens the
        // right column with k 0.
        ++n;
        const int32_t x0 = n <= 10 ? 0 : 416;
        const int32_t k = n <= 10 ? n - 1 : n - 11;
        // Class and flag are looked up again inside, so only the race number is passed along with
        // the side's text.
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

// Draws the player's best time for each race of the chosen class. Races without a time stay listed
// in gray. The tabs set the class, lCupSelect the side and lFullWinShow what stands beside the
// time.
void UserInfoF::Draw_CupWin()
{
    using namespace userinfo_rank;
    DrawBoard({&TexUD_ranking2_bg1, "UD_ranking2_bg1", &TexUD_ranking2_bg2, "UD_ranking2_bg2",
               &TexUD_ranking2_bg3, "UD_ranking2_bg3"},
              9, 174, 42, 552);
    if (LangF::gOpenJockey)
        Tex(TexUD_ranking2_btn, 427, 472);
    Tex(TexUD_btn_FB, 860, 75);
    Tex(TexUD_btn_Exchange, 860, 141);
    const bool trainer = lCupSelect == 2;
    if (LangF::gOpenJockey)
    {
        if (trainer)
            Tex(TexUD_ranking2_btn_L_dark, 437, 483);
        else
            Tex(TexUD_ranking2_btn_R_dark, 635, 483);
        Text(TxtF::BTN_CupWinMe, 451, 488, 173, 51, TxtF::gFont_11_11_J, trainer ? Color::gray() : Color::white());
        Text(TxtF::BTN_CupWinAI, 647, 488, 173, 51, TxtF::gFont_11_11, trainer ? Color::white() : Color::gray());
    }
    Text(TxtF::BTN_FullCupWin, 8, 8, 833, 37, TxtF::gFont_14_14, Color::red());
    ClassTabs(lCupWinClass, lCupWinINT,
              {&TexUD_ranking2_btn1_dark, &TexUD_ranking2_btn2_dark, &TexUD_ranking2_btn3_dark,
               &TexUD_ranking2_btn4_dark});

    // Times and horses must come from the same side, as both are read with the same race number.
    const auto& times = trainer ? HorseInfoF::gUserRaceTime : HorseInfoF::gUserJRaceTime;
    const auto& horses = trainer ? HorseInfoF::gUserHORID : HorseInfoF::gUserJHORID;
    int32_t n = 0;
    for (int32_t r = 1; r <= 60; ++r)
    {
        if (CupRaceField(r, 6) != lCupWinClass || CupRaceField(r, 7) != lCupWinINT)
            continue;
        ++n;
        const int32_t x0 = n <= 10 ? 0 : 416;
        const int32_t k = n <= 10 ? n - 1 : n - 11;
        const int32_t y = 133 + 42 * k;
        // Zero or less means no time yet: the race name is drawn in gray and the record arrays are
        // left alone.
        const int64_t t = At(times, r);
        const vx::String raceName = PubF::gUTF8ToStr(ComHorseF::getRaceListValue(r, PubF::gRaceListArrID));
        Tex(TexUD_ranking2_bar, x0 + 17, 132 + 42 * k);
        Text(Decimal(r), x0 + 19, y, 27, 37, TxtF::gFont_08_1_2, t > 0 ? Color::white() : Color::gray());
        if (t <= 0)
        {
            Text(raceName, x0 + 58, y, 284, 37, TxtF::gFont_1_1, Color::gray(), 3);
            continue;
        }
        vx::String middle = raceName;
        // 0 keeps the race name and 1 shows the horse. Other values show the jockey on the trainer
        // side only; on the jockey side they fall back to the horse. So a value of 2 gives the
        // jockey for a trainer and the horse for a jockey.
        if (lFullWinShow == 1 || (lFullWinShow != 0 && !trainer))
            middle = TxtF::TXT_HorseName + ":" + ComHorseF::getHorseValue(At(horses, r), PubF::gHorseArrID);
        else if (lFullWinShow != 0)
            middle = TxtF::TXT_JockeyName + ":" +
                     ComHorseF::getJockeyValue(At(HorseInfoF::gUserJockeyID, r), PubF::gJockeyArrID);
        Text(middle, x0 + 58, y, 284, 37, TxtF::gFont_1_1, Color::yellow(), 3);
        Text(RunF::DispRacTime(t, 2), x0 + 329, y, 103, 37, TxtF::gFont_08_1_2, Color::white());
    }
}
