// UserInfoF's ranking pages: the world ranking of trainers and jockeys,
// the championship, horse championship and cup championship rankings, and
// the gift-horse list box that the championship pages share.
#include <cmath>
#include <string>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/DateTime.h"
#include "Game/LangF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "Game/UserInfoFRankDraw.h"

// Draws one page of ten world ranks. lWorldScreen 1 picks the trainer arrays and 2 the jockey
// arrays; any other value leaves the board, buttons and arrows without rows. The arrays run
// parallel and are indexed by rank, so one index serves a whole row.
void UserInfoF::Draw_WorldRanking()
{
    using namespace userinfo_rank;
    DrawBoard({&TexUD_ranking_bg1, "UD_ranking_bg1", &TexUD_ranking_bg2, "UD_ranking_bg2",
               &TexUD_ranking_bg3, "UD_ranking_bg3"},
              10, 92, 46, 552);
    if (LangF::gOpenJockey)
    {
        Tex(TexUD_btn_Jockey, 860, 75);
        Tex(TexUD_btn_AI, 860, 141);
    }
    if (lWorldScreen == 1 || lWorldScreen == 2)
    {
        const bool jockey = lWorldScreen == 2;
        Text(jockey ? TxtF::BTN_JockeyRank : TxtF::BTN_TrainerRank, 8, 8, 833, 37, TxtF::gFont_14_14, Color::red());
        Text(jockey ? TxtF::TXT_Jockey : TxtF::TXT_Trainer, 75, 52, 313, 36, TxtF::gFont_11_12, Color::white());
        // Both branches are fields of the same type, so the reference binds to the chosen field
        // itself and nothing is copied.
        const auto& ids = jockey ? gJockeyUserID : gTrainerUserID;
        const auto& names = jockey ? gJockeyRankName : gTrainerRankName;
        // Pointers, because C++ has no arrays of references. The counts here are 64-bit, unlike
        // the 32-bit wins of the championship pages, so the element types are not interchangeable.
        const vx::Ref<vx::Array<int64_t>>* counts[] = {
            jockey ? &gJockeyRankINT : &gTrainerRankINT, jockey ? &gJockeyRankG1 : &gTrainerRankG1,
            jockey ? &gJockeyRankG2 : &gTrainerRankG2, jockey ? &gJockeyRankG3 : &gTrainerRankG3,
            jockey ? &gJockeyRankRace : &gTrainerRankRace};
        // One colour per count column, in the order of counts; the two arrays must keep the same
        // length.
        const Color colours[] = {Color::yellow(), Color::white(), Color::white(), Color::white(), Color::gray()};
        for (int32_t r = 0; r < 10; ++r)
        {
            // The row number on screen plus the first rank of the page: with gRankingStart 21, row
            // 3 shows rank 24 at y 98 + 138 = 236.
            const int64_t i = int64_t(gRankingStart) + r;
            // The bar goes first so that the rank, name and counts are drawn over it.
            if (OwnRow(At(ids, i), HorseInfoF::gUserID))
                Tex(TexUD_ranking_palyer_bar, 15, 97 + 46 * r);
            // The rank is written for empty rows too, so a short or unloaded page still shows ten
            // numbers.
            Text(Decimal(i), 19, 98 + 46 * r, 50, 37, TxtF::gFont_1_1_2, Color::white());
            Name(At(names, i), 74, 97 + 46 * r, 313, 37, 5, Color::white());
            for (int32_t c = 0; c < 5; ++c)
                Count(At(*counts[c], i), 395 + 89 * c, 98 + 46 * r, 80, 37, TxtF::gFont_1_1_2, colours[c]);
        }
        // Takes both whether the side's refresh time counts as answered and whether any row
        // exists, so a table still waiting for its data can be told from a ranking with no
        // entries.
        NoEntriesYet(Answered(jockey ? gJockeyRefreshTime : gTrainerRefreshTime), AnyRow(ids));
    }
    Arrows(TexUD_ranking_page_L, TexUD_ranking_page_R, gRankingStart, 982);
}

// Draws the championship page: ten ranks with wins, coins, credits and horse counts, and beside
// them the player's own G1 to G3 counts. lChampScreen 1 is the trainer side and 2 the jockey side;
// other values draw only the frame. An opened gift list comes after the rows.
void UserInfoF::Draw_ChampRanking()
{
    using namespace userinfo_rank;
    DrawBoard({&TexUD_season6STAR_bg1, "UD_season6STAR_bg1", &TexUD_season6STAR_bg2, "UD_season6STAR_bg2",
               &TexUD_season6STAR_bg3, "UD_season6STAR_bg3"},
              10, 135, 42, 555);
    Tex(TexUD_list_season_box, 860, 407);
    if (LangF::gOpenJockey)
    {
        Tex(TexUD_btn_jockey_myself_CUP, 860, 75);
        Tex(TexUD_btn_jockey_AI_CUP, 860, 141);
    }
    // The side buttons stand 66 pixels apart. With the two jockey page buttons present this one is
    // third, at 207; without them it moves up to the first place, 75.
    Tex(TexUD_btn_HISTORY, 860, LangF::gOpenJockey ? 207 : 75);
    // The period is shown only when both ends are known, so no half range such as a lone dash
    // appears.
    if (gChampStartDate.Length() > 0 && gChampEndDate.Length() > 0)
        Text(gChampStartDate + " - " + gChampEndDate, 104, 53, 645, 37, TxtF::gFont_08_1_2, Color::blue());
    if (lChampScreen == 1 || lChampScreen == 2)
    {
        const bool jockey = lChampScreen == 2;
        Text(jockey ? TxtF::TXT_JChampTitle : TxtF::TXT_ChampTitle, 8, 8, 833, 37, TxtF::gFont_14_14, Color::red());
        Text(jockey ? TxtF::TXT_Jockey : TxtF::TXT_Trainer, 75, 94, 192, 36, TxtF::gFont_11_12, Color::white());
        // The player's own counts come from HorseInfoF and not from the ranking arrays, so they
        // show even when the player is on another page or unranked.
        const int32_t own[] = {jockey ? HorseInfoF::gUserChampJG1 : HorseInfoF::gUserChampG1,
                               jockey ? HorseInfoF::gUserChampJG2 : HorseInfoF::gUserChampG2,
                               jockey ? HorseInfoF::gUserChampJG3 : HorseInfoF::gUserChampG3};
        for (int32_t c = 0; c < 3; ++c)
            Text(Decimal(own[c]), 865, 432 + 51 * c, 83, 26, TxtF::gFont_1_1_2, Color::white());
        const auto& ids = jockey ? gJChampUserID : gChampUserID;
        const auto& names = jockey ? gJChampRankName : gChampRankName;
        const vx::Ref<vx::Array<int32_t>>* wins[] = {jockey ? &gJChampRankG1 : &gChampRankG1,
                                                      jockey ? &gJChampRankG2 : &gChampRankG2,
                                                      jockey ? &gJChampRankG3 : &gChampRankG3};
        // Which side is shown is decided once per array here, so the row loop needs no test of its
        // own. A column added for one side needs its twin for the other.
        const auto& coins = jockey ? gJChampCoin : gChampCoin;
        const auto& credits = jockey ? gJChampCredits : gChampCredits;
        const auto& horses = jockey ? gJChampNoofHorse : gChampNoofHorse;
        for (int32_t k = 0; k < 10; ++k)
        {
            const int64_t i = int64_t(gRankingStart) + k;
            // Top of the row; what belongs to the row is placed from it. k 3 gives 135 + 126 =
            // 261, with the text at 264 or 265.
            const int32_t ry = 135 + 42 * k;
            if (OwnRow(At(ids, i), HorseInfoF::gUserID))
                Tex(TexUD_season_palyer_bar, 16, ry);
            Text(Decimal(i), 19, ry + 4, 50, 37, TxtF::gFont_1_1_2, Color::white());
            Name(At(names, i), 74, ry + 3, 192, 37, 5, Color::white());
            for (int32_t c = 0; c < 3; ++c)
                Count(At(*wins[c], i), 274 + 89 * c, ry + 4, 83, 33, TxtF::gFont_1_1_2, Color::white());
            Count(At(coins, i), 549, ry + 4, 80, 33, TxtF::gFont_1_1_2, Color::white());
            Count(At(credits, i), 642, ry + 4, 80, 33, TxtF::gFont_1_1_2, Color::white());
            // The button picture appears only where there are horses to list, and before the count
            // so that the number stays readable on it.
            if (At(horses, i) > 0)
                Tex(TexUD_btn_6star_select, 735, ry + 2);
            Count(At(horses, i), 735, ry + 4, 96, 33, TxtF::gFont_1_1_2, Color::yellow());
        }
        NoEntriesYet(Answered(jockey ? gJChampRefreshTime : gChampRefreshTime), AnyRow(ids));
        // lCMDisplayNoofHorse is a rank, not a row on screen, so it indexes the list array
        // directly; 0 means no list is open. Drawn last so that the box covers the table.
        if (lCMDisplayNoofHorse > 0)
            DrawGiftHorseList(At(jockey ? gJChampHorseList : gChampHorseList, lCMDisplayNoofHorse), false);
    }
    Arrows(TexUD_ranking_page_L, TexUD_ranking_page_R, gRankingStart, 482);
}

// Shows up to 20 horses from a text of IDs, each ended by "~", in two columns of ten. raised moves
// the box and its lines up by 50 pixels for the cup championship page, whose rows start higher.
void UserInfoF::DrawGiftHorseList(const vx::String& list, bool raised)
{
    using namespace userinfo_rank;
    // The box picture is not among the board pieces of the calling pages, so it is requested here,
    // before it is drawn.
    LoadPage({{&TexUD_btn_6star_select_box, "UD_btn_6star_select_box"}});
    Tex(TexUD_btn_6star_select_box, 65, raised ? 67 : 117);
    const int32_t top = raised ? 87 : 137;
    // Upper bound for the IDs, itself excluded. Without a horse table it is 0 and no item passes
    // the range test.
    const int32_t horses = ComHorseF::gComHorse ? ComHorseF::gComHorse->Length() : 0;
    // Every piece before a "~" is an item; what follows the last one is not.
    const std::string text = list.IsNull() ? std::string() : list.ToUTF8();
    size_t from = 0;
    for (int32_t n = 0; n < 20; ++n)
    {
        // With "12~0~7~9" the items are 12, 0 and 7: horse 12 takes the first line, the 0 leaves
        // the second blank, 7 takes the third, and the 9 has no "~" after it and is dropped.
        const size_t end = text.find('~', from);
        if (end == std::string::npos)
            break;
        const double value = PubF::Val(vx::String(text.substr(from, end - from)));
        // Moved on before the range test, since a skipped item would otherwise be read again on
        // each following turn.
        from = end + 1;
        // A skipped item keeps its line.
        if (!(value >= 1 && value < double(horses)))
            continue;
        // The range test has already turned away NaN and values outside the table, so the
        // conversion is well defined. A fraction is cut off: 3.7 becomes 3.
        const int32_t id = int32_t(value);
        // n counts skipped items as well, which keeps the places fixed: item 12 stands at x 395,
        // two lines below top.
        const int32_t x = n < 10 ? 106 : 395;
        const int32_t y = top + 42 * (n % 10);
        // The name is handed over with the language number in front of it, as is done for the
        // label on the cup championship page.
        Name(Decimal(PubF::gLang) + ComHorseF::getHorseValue(id, PubF::gHorseArrID), x, y, 281, 37, 2,
             Color::yellow());
    }
}

// Draws the horse championship page, where a row pairs a user with a horse and gives the total,
// the number of races and the gift horses. lHorseChampScreen 1 is the trainer side and 2 the
// jockey side; the column arrays share the rank as index.
void UserInfoF::Draw_HorseChampRanking()
{
    using namespace userinfo_rank;
    DrawBoard({&TexUD_6STAR_data_bg_cut_1, "UD_6STAR_data_bg_cut_1", &TexUD_6STAR_data_bg_cut_2,
               "UD_6STAR_data_bg_cut_2", &TexUD_6STAR_data_bg_cut_3, "UD_6STAR_data_bg_cut_3"},
              10, 135, 42, 555);
    if (LangF::gOpenJockey)
    {
        Tex(TexUD_btn_jockey_myself_HORSE, 860, 75);
        Tex(TexUD_btn_jockey_AI_HORSE, 860, 141);
    }
    if (gHorseChampStartDate.Length() > 0 && gHorseChampEndDate.Length() > 0)
        Text(gHorseChampStartDate + " - " + gHorseChampEndDate, 104, 53, 645, 37, TxtF::gFont_08_1_2,
             Color::blue());
    if (lHorseChampScreen == 1 || lHorseChampScreen == 2)
    {
        const bool jockey = lHorseChampScreen == 2;
        const auto& titles = jockey ? TxtF::TXT_JHorseChampTitle : TxtF::TXT_HorseChampTitle;
        // Types 9 to 14 use title entries 1 to 6, so type 11 reads entry 3. Other types get an
        // empty title, and the range test keeps the subtraction from reaching entries outside 1 to
        // 6.
        const vx::String title = gHorseChampType >= 9 && gHorseChampType <= 14 ? At(titles, gHorseChampType - 8)
                                                                               : vx::String("");
        Text(title, 8, 8, 833, 37, TxtF::gFont_14_14, Color::red());
        Text(jockey ? TxtF::TXT_Jockey : TxtF::TXT_Trainer, 75, 94, 213, 36, TxtF::gFont_11_12, Color::white());
        Text(TxtF::TXT_HorseName, 296, 94, 213, 36, TxtF::gFont_11_12, Color::white());
        const auto& ids = jockey ? gJHorseChampUserID : gHorseChampUserID;
        const auto& users = jockey ? gJHorseChampUserName : gHorseChampUserName;
        const auto& names = jockey ? gJHorseChampHorseName : gHorseChampHorseName;
        const auto& totals = jockey ? gJHorseChampTotal : gHorseChampTotal;
        const auto& races = jockey ? gJHorseChampNoofRace : gHorseChampNoofRace;
        const auto& horses = jockey ? gJHorseChampNoofHorse : gHorseChampNoofHorse;
        const auto& lists = jockey ? gJHorseChampHorseList : gHorseChampHorseList;
        for (int32_t k = 0; k < 10; ++k)
        {
            // Added in 64 bits, as the sum is used both as index and as the printed rank.
            const int64_t i = int64_t(gRankingStart) + k;
            const int32_t ry = 135 + 42 * k;
            if (OwnRow(At(ids, i), HorseInfoF::gUserID))
                Tex(TexUD_season_palyer_bar, 16, ry);
            Text(Decimal(i), 19, ry + 4, 50, 37, TxtF::gFont_1_1_2, Color::white());
            // Two names stand side by side, the user from x 75 and the horse from x 296, both
            // under the headings drawn above at the same x.
            Name(At(users, i), 75, ry + 3, 213, 37, 5, Color::white());
            Name(At(names, i), 296, ry + 3, 213, 37, 5, Color::white());
            Count(At(totals, i), 524, ry + 4, 103, 37, TxtF::gFont_1_1_2, Color::yellow());
            Count(At(races, i), 635, ry + 4, 95, 37, TxtF::gFont_1_1_2, Color::white());
            if (At(horses, i) > 0)
                Tex(TexUD_btn_6star_select, 735, ry + 2);
            Count(At(horses, i), 735, ry + 4, 96, 33, TxtF::gFont_1_1_2, Color::yellow());
        }
        NoEntriesYet(Answered(jockey ? gJHorseChampRefreshTime : gHorseChampRefreshTime), AnyRow(ids));
        // A rank left open on a 500-rank page has no row here: no list.
        if (lCMDisplayNoofHorse > 0 && lCMDisplayNoofHorse < Length(lists))
            DrawGiftHorseList((*lists)[lCMDisplayNoofHorse], false);
    }
    Arrows(TexUD_ranking_page_L, TexUD_ranking_page_R, gRankingStart, 82);
}

// Draws the cup championship page: ten ranks, a footer row with the player's own counts, and a
// status button. lCupChampScreen picks the side as on the other pages, but the footer label, the
// status button and the arrows are drawn whatever its value.
void UserInfoF::Draw_CupChampRanking()
{
    using namespace userinfo_rank;
    DrawBoard({&TexUD_season_data_bg_cut1, "UD_season_data_bg_cut1", &TexUD_season_data_bg_cut2,
               "UD_season_data_bg_cut2", &TexUD_season_data_bg_cut3, "UD_season_data_bg_cut3"},
              10, 97, 42, 517);
    if (LangF::gOpenJockey)
    {
        Tex(TexUD_btn_jockey_myself_TIME, 860, 75);
        Tex(TexUD_btn_jockey_AI_TIME, 860, 141);
    }
    Tex(TexUD_btn_HISTORY, 860, LangF::gOpenJockey ? 207 : 75);
    // Label of the footer row. The ten rows of 42 from y 97 end at 517, so it sits right beneath
    // them.
    PubF::DrawName(Decimal(PubF::gLang) + TxtF::TXT_CupChampBestRecord, 74, 520, 192, 37, 5, Color::white(),
                   PubF::gDefaultColor, 4);
    if (lCupChampScreen == 1 || lCupChampScreen == 2)
    {
        const bool jockey = lCupChampScreen == 2;
        Text(jockey ? TxtF::TXT_JCupChampTitle : TxtF::TXT_CupChampTitle, 8, 8, 833, 37, TxtF::gFont_14_14,
             Color::red());
        Text(jockey ? TxtF::TXT_Jockey : TxtF::TXT_Trainer, 75, 57, 192, 36, TxtF::gFont_11_12, Color::white());
        const int32_t own[4] = {jockey ? HorseInfoF::gUserCupChampJINT : HorseInfoF::gUserCupChampINT,
                                jockey ? HorseInfoF::gUserCupChampJG1 : HorseInfoF::gUserCupChampG1,
                                jockey ? HorseInfoF::gUserCupChampJG2 : HorseInfoF::gUserCupChampG2,
                                jockey ? HorseInfoF::gUserCupChampJG3 : HorseInfoF::gUserCupChampG3};
        // The cells of a row or of the player's own counts: INT, G1, G2, G3.
        const int32_t cellX[4] = {352, 420, 488, 555};
        // The first count is widened, and as the additions run left to right the whole sum is done
        // in 64 bits. Counts of 2, 3, 0 and 5 show 10.
        Text(Decimal(int64_t(own[0]) + own[1] + own[2] + own[3]), 273, 521, 71, 33, TxtF::gFont_1_1_2,
             Color::yellow());
        for (int32_t c = 0; c < 4; ++c)
            Text(Decimal(own[c]), cellX[c], 521, 60, 33, TxtF::gFont_1_1_2, Color::white());
        const auto& ids = jockey ? gJCupChampUserID : gCupChampUserID;
        const auto& names = jockey ? gJCupChampRankName : gCupChampRankName;
        const vx::Ref<vx::Array<int32_t>>* wins[4] = {
            jockey ? &gJCupChampRankINT : &gCupChampRankINT, jockey ? &gJCupChampRankG1 : &gCupChampRankG1,
            jockey ? &gJCupChampRankG2 : &gCupChampRankG2, jockey ? &gJCupChampRankG3 : &gCupChampRankG3};
        const auto& coins = jockey ? gJCupChampCoin : gCupChampCoin;
        const auto& credits = jockey ? gJCupChampCredits : gCupChampCredits;
        const auto& horses = jockey ? gJCupChampNoofHorse : gCupChampNoofHorse;
        for (int32_t k = 0; k < 10; ++k)
        {
            const int64_t i = int64_t(gRankingStart) + k;
            if (OwnRow(At(ids, i), HorseInfoF::gUserID))
                Tex(TexUD_season_palyer_bar, 16, 98 + 42 * k);
            Text(Decimal(i), 19, 101 + 42 * k, 50, 37, TxtF::gFont_1_1_2, Color::white());
            Name(At(names, i), 74, 100 + 42 * k, 192, 37, 5, Color::white());
            // Widened so that damaged counts cannot overflow the total.
            int64_t total = 0;
            // The row total is not stored; it is added up from the four win columns here, so it
            // agrees with the cells drawn after it.
            for (int32_t c = 0; c < 4; ++c)
                total += At(*wins[c], i);
            Count(total, 273, 101 + 42 * k, 71, 33, TxtF::gFont_1_1_2, Color::yellow());
            for (int32_t c = 0; c < 4; ++c)
                Count(At(*wins[c], i), cellX[c], 101 + 42 * k, 60, 33, TxtF::gFont_1_1_2, Color::white());
            Count(At(coins, i), 630, 101 + 42 * k, 60, 33, TxtF::gFont_1_1_2, Color::white());
            Count(At(credits, i), 695, 101 + 42 * k, 65, 33, TxtF::gFont_1_1_2, Color::white());
            if (At(horses, i) > 0)
                Tex(TexUD_btn_6star_select_2, 765, 99 + 42 * k);
            Count(At(horses, i), 767, 101 + 42 * k, 60, 33, TxtF::gFont_1_1_2, Color::white());
        }
        NoEntriesYet(Answered(jockey ? gJCupChampRefreshTime : gCupChampRefreshTime), AnyRow(ids));
        // Raised, because the rows here begin at 97, against 135 on the other championship pages.
        if (lCMDisplayNoofHorse > 0)
            DrawGiftHorseList(At(jockey ? gJCupChampHorseList : gCupChampHorseList, lCMDisplayNoofHorse), true);
    }
    // The status button: what the player's own cup championship stands at,
    // pulsing while a cup championship event runs.
    const bool running = HorseInfoF::CheckEvent(8);
    // The light frame is drawn before the status text, so the text stays on top, and it follows
    // the running game clock.
    if (running)
        PubF::DrawTextureShrink(TexUD_season_data_btn_light_frame, RunV::gTimeElapsed, 624, 514, 1, 1);
    // A stopped event decides first, whatever the player's dates say; the dates are parsed only
    // while the event runs. A player outside their own period is offered the start text.
    const vx::String& status = !running ? TxtF::TXT_CupChampStop
                               : CupChampTakingPart() ? TxtF::TXT_CupChampTempRecord
                                                      : TxtF::TXT_StartCupChamp;
    Text(status, 634, 523, 194, 28, TxtF::gFont_11_11, running ? Color::yellow() : Color::gray());
    Arrows(TexUD_ranking_page_L, TexUD_ranking_page_R, gRankingStart, 482);
}

// True while the present moment lies in the player's own period, both ends included. A missing
// start or end means no participation and returns before any date is parsed.
bool UserInfoF::CupChampTakingPart()
{
    const vx::String& start = HorseInfoF::gUserCupChampStartDate;
    const vx::String& end = HorseInfoF::gUserCupChampEndDate;
    if (start.Length() == 0 || end.Length() == 0)
        return false;
    // Read once, so that both comparisons test the same moment.
    const int64_t now = DateTime::Now().ticks;
    return now >= PubF::StrToDate(start).ticks && now <= PubF::StrToDate(end).ticks;
}
