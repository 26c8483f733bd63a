// UserInfoF's championship and cup championship histories: past seasons'
// winners of either side, ten rows a page, from the whole lists the
// history replies store.
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "Game/UserInfoFRankDraw.h"

namespace
{
// One history page: its three pictures, title, the side's date and name
// columns and its number columns (x, width) in order.
struct HistoryPage
{
    // These point at the screen's own fields because LoadPage stores the loaded pictures through
    // them; with copies, the pictures would be loaded again on every draw.
    userinfo_rank::Picture* pictures[3];
    const char* names[3];
    const vx::String* title;
    const vx::Ref<vx::Array<vx::String>>* dates;
    const vx::Ref<vx::Array<vx::String>>* playerNames;
    // Entry c goes with x[c] and width[c]. Entries from columns on may be null, so they must not
    // be dereferenced.
    const vx::Ref<vx::Array<int32_t>>* numbers[5];
    int32_t x[5], width[5];
    int32_t columns;
    // The history's refresh time: set once a reply has come.
    const vx::String* refreshTime;
};

// Paints back to front: board, bars, side buttons, headings, rows, then the empty-list notice and
// arrows. The caller has already chosen the side's lists, so trainer only picks the heading here.
void DrawHistoryPage(const HistoryPage& page, const userinfo_rank::Picture& jockeyButton,
                     const userinfo_rank::Picture& trainerButton, const userinfo_rank::Picture& left,
                     const userinfo_rank::Picture& right, bool trainer)
{
    using namespace userinfo_rank;
    LoadPage({{page.pictures[0], page.names[0]}, {page.pictures[1], page.names[1]}, {page.pictures[2], page.names[2]}});
    Tex(*page.pictures[0], 0, 0);
    // Ten strips start at 92, 138 and so on to 506; the next step would be 552, exactly where the
    // bottom picture goes.
    for (int32_t i = 1; i <= 10; ++i)
        Tex(*page.pictures[1], 0, 92 + 46 * (i - 1));
    Tex(*page.pictures[2], 0, 552);
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar2();
    if (LangF::gOpenJockey)
    {
        Tex(jockeyButton, 860, 75);
        Tex(trainerButton, 860, 141);
    }
    Text(*page.title, 8, 8, 833, 37, TxtF::gFont_14_14, Color::red());
    Text(trainer ? TxtF::TXT_Trainer : TxtF::TXT_Jockey, 131, 52, 345, 36, TxtF::gFont_11_12, Color::white());
    const int32_t s = UserInfoF::gRankingStart;
    // Counts slot 0 too, so 25 seasons give a length of 26.
    const int32_t rows = Length(*page.dates);
    // The sum is taken in 64 bits so that a start near the 32-bit limit can't overflow.
    for (int64_t r = s; r <= int64_t(s) + 9; ++r)
    {
        // Slot 0 holds no row; rows end with the side's date column.
        if (r < 1 || r >= rows)
            continue;
        // The place on the page sets the height, not the row number: with s = 11, row 13 is drawn
        // at 99 + 46 * 2 = 191.
        const int32_t y = 99 + 46 * int32_t(r - s);
        Text(At(*page.dates, r), 20, y, 104, 33, TxtF::gFont_08_1_2, Color::white());
        Name(At(*page.playerNames, r), 131, y - 1, 344, 37, 5, Color::white());
        // A number column shorter than the date column reads as 0 here, which leaves its cell
        // blank.
        for (int32_t c = 0; c < page.columns; ++c)
            Count(At(*page.numbers[c], r), page.x[c], y, page.width[c], 33, TxtF::gFont_1_1_2, Color::white());
    }
    NoEntriesYet(PubF::Len(*page.refreshTime) > 0, rows > 1);
    // The limit is fixed and ignores the list's length: a start of 81 still shows the right arrow,
    // 91 doesn't.
    Arrows(left, right, s, 82);
}
}

void UserInfoF::Draw_ChampHistory()
{
    const bool trainer = lChampHistoryType == 1;
    // Built anew on each draw from field addresses, so a list replaced by a later reply is picked
    // up. Both sides share one refresh time.
    const HistoryPage page = {
        {&TexUD_history1, &TexUD_history2, &TexUD_history3},
        {"UD_history1", "UD_history2", "UD_history3"},
        trainer ? &TxtF::TXT_ChampHistoryTitle : &TxtF::TXT_JChampHistoryTitle,
        trainer ? &gChampHistoryDate : &gJChampHistoryDate,
        trainer ? &gChampHistoryName : &gJChampHistoryName,
        {trainer ? &gChampHistoryG1 : &gJChampHistoryG1, trainer ? &gChampHistoryG2 : &gJChampHistoryG2,
         trainer ? &gChampHistoryG3 : &gJChampHistoryG3, trainer ? &gChampHistoryRace : &gJChampHistoryRace, nullptr},
        {483, 572, 661, 750, 0},
        {83, 83, 83, 80, 0},
        4,
        &gChampHistoryRefreshTime,
    };
    DrawHistoryPage(page, TexUD_btn_jockey_myself_CUP, TexUD_btn_jockey_AI_CUP, TexUD_ranking_page_L,
                    TexUD_ranking_page_R, trainer);
}

// Any type other than 1 shows the jockey lists.
void UserInfoF::Draw_CupChampHistory()
{
    const bool trainer = lCupChampHistoryType == 1;
    // All five number columns are used here, the total first, in the same order as the x positions
    // and widths.
    const HistoryPage page = {
        {&TexUD_history_total_cut1, &TexUD_history_total_cut2, &TexUD_history_total_cut3},
        {"UD_history_total_cut1", "UD_history_total_cut2", "UD_history_total_cut3"},
        trainer ? &TxtF::TXT_CupChampHistoryTitle : &TxtF::TXT_JCupChampHistoryTitle,
        trainer ? &gCupChampHistoryDate : &gJCupChampHistoryDate,
        trainer ? &gCupChampHistoryName : &gJCupChampHistoryName,
        {trainer ? &gCupChampHistoryTotal : &gJCupChampHistoryTotal,
         trainer ? &gCupChampHistoryINT : &gJCupChampHistoryINT, trainer ? &gCupChampHistoryG1 : &gJCupChampHistoryG1,
         trainer ? &gCupChampHistoryG2 : &gJCupChampHistoryG2, trainer ? &gCupChampHistoryG3 : &gJCupChampHistoryG3},
        {483, 562, 632, 701, 770},
        {73, 61, 61, 61, 61},
        5,
        &gCupChampHistoryRefreshTime,
    };
    DrawHistoryPage(page, TexUD_btn_jockey_myself_CUP, TexUD_btn_jockey_AI_CUP, TexUD_ranking_page_L,
                    TexUD_ranking_page_R, trainer);
}
