// UserInfoF's friends page: the friend table ranked in one of six record
// modes with pictures, names and five record cells, the add-friend and
// mode boxes, the friends' best time per race of one class with what the
// player chose to see beside it, and the page end shared by both views.
#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/RunF.h"
#include "Game/TxtF.h"
#include "Game/UserInfoF.h"
#include "Game/UserInfoFRankDraw.h"
#include "ScriptAPI/VexelEngine/GUI.h"

namespace
{
using Column = vx::Ref<vx::Array<int64_t>>;

// The five record cells of a mode and the cell drawn yellow.
struct FriendMode
{
    // Addresses of UserInfoF's column fields in drawing order, left to right. Pointing at the
    // fields copies no array reference. The entries stay null until FriendModeOf accepts a mode,
    // so they may be followed only after it returned true.
    const Column* cells[5];
    int32_t yellow;
};

// Turns a record mode, 0 to 5, into its columns. For any other mode it returns false and leaves
// out untouched; the caller then skips both the title and the cells. A new mode needs a case here
// and one in FriendModeTitle.
bool FriendModeOf(int32_t mode, FriendMode& out)
{
    using U = UserInfoF;
    switch (mode)
    {
        case 0: out = {{&U::gFBRecordINT, &U::gFBRecordG1, &U::gFBRecordG2, &U::gFBRecordG3, &U::gFBRecordRace}, 0}; break;
        case 1:
            out = {{&U::gFBRecordJINT, &U::gFBRecordJG1, &U::gFBRecordJG2, &U::gFBRecordJG3, &U::gFBRecordJRace}, 0};
            break;
        case 2:
            // The championship modes keep the column order of modes 0 and 1, but the yellow cell
            // moves to index 1, the G1 column.
            out = {{&U::gFBRecordChampINT, &U::gFBRecordChampG1, &U::gFBRecordChampG2, &U::gFBRecordChampG3,
                    &U::gFBRecordChampRace},
                   1};
            break;
        case 3:
            out = {{&U::gFBRecordChampJINT, &U::gFBRecordChampJG1, &U::gFBRecordChampJG2, &U::gFBRecordChampJG3,
                    &U::gFBRecordChampJRace},
                   1};
            break;
        case 4:
            // The cup modes put the total first, which moves the other columns one cell right: G1
            // is cell 2 here, at x 328 + 89 * 2 = 506, and cell 1 in modes 0 to 3.
            out = {{&U::gFBRecordCupChampTotal, &U::gFBRecordCupChampINT, &U::gFBRecordCupChampG1,
                    &U::gFBRecordCupChampG2, &U::gFBRecordCupChampG3},
                   0};
            break;
        case 5:
            out = {{&U::gFBRecordCupChampJTotal, &U::gFBRecordCupChampJINT, &U::gFBRecordCupChampJG1,
                    &U::gFBRecordCupChampJG2, &U::gFBRecordCupChampJG3},
                   0};
            break;
        default: return false;
    }
    return true;
}

vx::String FriendModeTitle(int32_t mode)
{
    switch (mode)
    {
        case 0: return TxtF::BTN_FacebookRecord + " - " + TxtF::TXT_RecordTimeAI;
        case 1: return TxtF::BTN_FacebookRecord + " - " + TxtF::TXT_RecordTimeMe;
        case 2: return TxtF::TXT_ChampTitle;
        case 3: return TxtF::TXT_JChampTitle;
        case 4: return TxtF::TXT_CupChampTitle;
        case 5: return TxtF::TXT_JCupChampTitle;
        default: return vx::String("");
    }
}

// A picture stretched into a design box.
void FriendPicture(const userinfo_rank::Picture& picture, int32_t x, int32_t y, int32_t size)
{
    // A picture that IsLive turns down leaves its box empty.
    if (!PubF::IsLive(picture))
        return;
    // The box is square and the picture is stretched to fill it, so one that is not square loses
    // its proportions.
    VexelEngine::GUI::DrawTexture(PubF::ARect(x, y, size, size), vx::RefCast<VexelEngine::Object>(picture),
                                  VexelEngine::ScaleMode_StretchToFill, true, 0.0f);
}

// A picture at least 30 pixels each way; smaller ones are not shown.
bool UsablePicture(const userinfo_rank::Picture& picture)
{
    int32_t width = 0, height = 0;
    // The sizes count only when TextureSize succeeds, hence the order of the tests. A 30 by 30
    // picture passes; one of 29 by 100 does not.
    return PubF::TextureSize(picture, width, height) && width >= 30 && height >= 30;
}
}

// Draws the page for lFDScreen: 0 is the friend table, 1 the best times per race. Both views run
// on to the shared end, where the typed member ID is handled, so returning early from either would
// cut that off.
void UserInfoF::Draw_FriendRanking()
{
    using namespace userinfo_rank;
    if (lFDScreen == 0)
    {
        // The numbers agree with the rows below: 10 rows of 46 from y 92 end at 552. Changing the
        // row height means changing them together.
        DrawBoard({&TexUD_Friend_bg1, "UD_Friend_bg1", &TexUD_Friend_bg2, "UD_Friend_bg2",
                   &TexUD_Friend_bg3, "UD_Friend_bg3"},
                  10, 92, 46, 552);
        Tex(TexUD_btn_Time, 860, 75);
        Tex(TexUD_btn_jockey_AIxMyself, 860, 141);
        Tex(TexUD_btn_add_fds2, 860, 207);
        // An empty Facebook ID shows the login button, with the number tag on it only while
        // gUserRegFBCoin is above zero; otherwise the logout button takes the same place.
        if (HorseInfoF::gUserFacebookID.Length() == 0)
        {
            Tex(TexUD_btn_FB, 860, 273);
            if (HorseInfoF::gUserRegFBCoin > 0)
                Tex(At(TexHI_number_tag, 1), 858, 272);
        }
        else
        {
            Tex(TexUD_btn_FB_logout, 860, 273);
        }
        FriendMode mode{};
        const bool known = FriendModeOf(gFDRecordMode, mode);
        if (known)
            Text(FriendModeTitle(gFDRecordMode), 8, 8, 833, 37, TxtF::gFont_14_14, Color::red());
        // These two modes have the total in their first cell, so this title goes over the heading
        // of that column.
        if (gFDRecordMode == 4 || gFDRecordMode == 5)
            Tex(TexUD_total_title, 323, 50);
        Text(TxtF::TXT_FacebookFriend, 75, 52, 244, 36, TxtF::gFont_11_12, Color::white());
        for (int32_t r = 0; r < 10; ++r)
        {
            // Widened before the addition, so a start near the int32 limit cannot overflow.
            const int64_t i = int64_t(gRankingStart) + r;
            const int32_t y = 46 * r + 98, yBar = 46 * r + 97;
            Text(Decimal(i), 19, y, 50, 37, TxtF::gFont_1_1_2, Color::white());
            // A position outside the order, or an order entry outside the
            // table, is an empty row.
            const int32_t s = At(gFBRecordSortID, i);
            // The lookup takes two steps and nothing is sorted here: position i gives slot s, and
            // s indexes the friend's columns. With gRankingStart 11 and r 2, position 13 may hold
            // slot 4; the row then shows rank 13 with the data of slot 4.
            const int64_t id = s >= 1 ? At(gFBRecordUserID, s) : 0;
            if (id <= 0)
                continue;
            // The player's own row gets the highlight bar and no delete button.
            const bool own = id == HorseInfoF::gUserID;
            if (own)
                Tex(TexUD_ranking_palyer_bar, 15, yBar);
            // Indexed directly, not through At, so gFBRecordTex must reach as far as the slots in
            // use in gFBRecordUserID.
            const Picture& picture = (*gFBRecordTex)[s];
            // The friend's picture needs state 2 in lFBGetPic as well as a usable size; until then
            // the stock picture fills the cell.
            FriendPicture(At(lFBGetPic, s) == 2 && UsablePicture(picture) ? picture : TexUD_TP_PIC, 75, y, 37);
            PubF::DrawName(At(gFBRecordName, s), 120, yBar, 268, 37, 1, Color::white(), PubF::gDefaultColor, 3);
            // Cells start at x 328, 417, 506, 595 and 684, and the last ends at 764, just before
            // the delete button at 769. Yellow is tested ahead of the gray of the fifth cell.
            if (known)
                for (int32_t c = 0; c < 5; ++c)
                    Count(At(*mode.cells[c], s), 328 + 89 * c, y, 80, 37, TxtF::gFont_1_1_2,
                          c == mode.yellow ? Color::yellow() : c == 4 ? Color::gray() : Color::white());
            if (!own)
                Tex(TexUD_btn_Delete_Fds, 769, yBar);
        }
        // The boxes are drawn after the table so that they lie on top of it.
        if (lFDAddFriend == 1)
        {
            Tex(TexUD_add_fds_box, 542, 43);
            Text(TxtF::TXT_AddFriend, 571, 60, 261, 57, TxtF::gFont_09_09, Color::yellow(), 3);
            Text(TxtF::TXT_FriendLoginID, 567, 132, 261, 36, TxtF::gFont_09_09, Color::white());
        }
        if (lSelectFriendRanking)
        {
            Tex(TexUD_btn_jockey_AIxMyself_box, 442, 133);
            // Without jockeys the three AI buttons keep their places and the gaps stay open.
            if (LangF::gOpenJockey)
            {
                Tex(TexUD_btn_Jockey, 459, 170);
                Tex(TexUD_btn_jockey_myself_CUP, 653, 170);
                Tex(TexUD_btn_jockey_myself_TIME, 459, 231);
            }
            Tex(TexUD_btn_AI, 556, 170);
            Tex(TexUD_btn_jockey_AI_CUP, 750, 170);
            Tex(TexUD_btn_jockey_AI_TIME, 556, 231);
        }
    }
    else if (lFDScreen == 1)
    {
        // 174 + 9 * 42 is 552, which is also where ten lines of 42 from y 132 end.
        DrawBoard({&TexUD_ranking2_bg1, "UD_ranking2_bg1", &TexUD_ranking2_bg2, "UD_ranking2_bg2",
                   &TexUD_ranking2_bg3, "UD_ranking2_bg3"},
                  9, 174, 42, 552);
        if (LangF::gOpenJockey)
            Tex(TexUD_ranking2_btn, 427, 472);
        Tex(TexUD_btn_Table, 860, 75);
        Tex(TexUD_btn_Exchange, 860, 141);
        if (LangF::gOpenJockey)
        {
            // Only 2 means the trainer side; any other value reads as jockey. The dark piece
            // covers the half not chosen. The times below follow gFBAI instead, so whoever
            // switches sides has to keep the two in step.
            const bool trainer = lCupSelect == 2;
            if (trainer)
                Tex(TexUD_ranking2_btn_L_dark, 437, 483);
            else
                Tex(TexUD_ranking2_btn_R_dark, 635, 483);
            Text(TxtF::BTN_CupWinMe, 451, 488, 173, 51, TxtF::gFont_11_11_J, trainer ? Color::gray() : Color::white());
            Text(TxtF::BTN_CupWinAI, 647, 488, 173, 51, TxtF::gFont_11_11, trainer ? Color::white() : Color::gray());
        }
        Text(TxtF::TXT_FacebookFriend + " " + TxtF::BTN_FullCupWin, 8, 8, 833, 37, TxtF::gFont_14_14, Color::red());
        ClassTabs(lCupWinClass, lCupWinINT,
                  {&TexUD_ranking2_btn1_dark, &TexUD_ranking2_btn2_dark, &TexUD_ranking2_btn3_dark,
                   &TexUD_ranking2_btn4_dark});
        // Only sides 0 and 1 exist; another side reads as no times.
        const bool side = gFBAI == 0 || gFBAI == 1;
        // A missing race list gives 0 and no lines. Entry 0 is never a race, so the loop starts at
        // 1.
        const int32_t races = ComHorseF::gRaceList ? ComHorseF::gRaceList->Length() : 0;
        int32_t c = 0;
        for (int32_t n = 1; n < races; ++n)
        {
            // Fields 6 and 7 must both match the chosen tab, the same pair that ClassTabs was
            // given.
            if (PubF::Val(ComHorseF::getRaceListValue(n, 6)) != lCupWinClass ||
                PubF::Val(ComHorseF::getRaceListValue(n, 7)) != lCupWinINT)
                continue;
            ++c;
            // Matches fill a left column of ten, then a right one 416 pixels over. The 13th match
            // gets o 416, k 2 and a bar at y 216.
            const int32_t o = c <= 10 ? 0 : 416;
            const int32_t k = c <= 10 ? c - 1 : c - 11;
            const int32_t yb = 42 * k + 132, y = 42 * k + 133;
            Tex(TexUD_ranking2_bar, o + 17, yb);
            // CupWinAt is asked only about races up to 60. Its result is one index shared by the
            // time, user, horse and jockey arrays; a negative one means no entry.
            const int32_t at = n <= 60 ? CupWinAt(gFBAI, n) : -1;
            const int64_t t = side && at >= 0 ? At(gFBCupWinTime, at) : 0;
            const vx::String raceName = PubF::gUTF8ToStr(ComHorseF::getRaceListValue(n, PubF::gRaceListArrID));
            // A race without a time still gets its number and name, in gray, and skips the choice
            // below, which would have no record to read.
            if (t < 1)
            {
                Text(Decimal(n), o + 19, y, 27, 37, TxtF::gFont_08_1_2, Color::gray());
                Text(raceName, o + 58, y, 284, 37, TxtF::gFont_1_1, Color::gray(), 3);
                continue;
            }
            Text(Decimal(n), o + 19, y, 27, 37, TxtF::gFont_08_1_2, Color::white());
            switch (lFBCupWinShow)
            {
                case 0: Text(raceName, o + 58, y, 284, 37, TxtF::gFont_1_1, Color::yellow(), 3); break;
                case 1:
                {
                    FriendPicture(getFBListTex(At(gFBCupWinFBID, at)), o + 53, y, 37);
                    // The record holds only the user ID, so the name is taken from the friend
                    // table through the slot found here.
                    const int32_t slot = FindNameandFBID(At(gFBCupWinUserID, at));
                    PubF::DrawName(At(gFBRecordName, slot), o + 95, y, 248, 37, 1, Color::yellow(),
                                   PubF::gDefaultColor, 3);
                    break;
                }
                case 2:
                    Text(TxtF::TXT_HorseName + ":" + ComHorseF::getHorseValue(At(gFBCupWinHORID, at), PubF::gHorseArrID),
                         o + 58, y, 284, 37, TxtF::gFont_1_1, Color::yellow(), 3);
                    break;
                default:
                    Text(TxtF::TXT_JockeyName + ":" +
                             ComHorseF::getJockeyValue(At(gFBCupWinJockeyID, at), PubF::gJockeyArrID),
                         o + 58, y, 284, 37, TxtF::gFont_1_1, Color::yellow(), 3);
                    break;
            }
            Text(RunF::DispRacTime(t, 2), o + 329, y, 103, 37, TxtF::gFont_08_1_2, Color::white());
        }
    }

    // The page end of both views.
    if (lFDScreen == 0)
        Arrows(TexUD_ranking_page_L, TexUD_ranking_page_R, gRankingStart, 82);
    if (lFDAddFriend == 1)
    {
        // While the keyboard is open InputMemberIDProcess runs instead of the plain text, so the
        // ID is not drawn here a second time.
        if (lShowKeyboard)
            InputMemberIDProcess();
        else
            Text(InputMemberID, 570, 180, 253, 38, TxtF::gFont_08_1_2, Color::white());
    }
}
