// The profile screen's hit areas: every button of its pages and the
// member-id field, from their places on the 960 x 640 design screen to
// pixels of the screen of the moment, once per screen start.
#include "Game/LangF.h"
#include "Game/PubF.h"
#include "Game/UserInfoF.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace
{
using ProfileRectField = VexelEngine::Rect UserInfoF::*;

struct ProfileButton
{
    ProfileRectField field;
    int32_t x, y, width, height;
};

// The right-hand column's slots (back button first), the page arrows, the
// class tabs and the side tabs recur on several pages.
constexpr int32_t kColumnX = 866, kColumnW = 90, kColumnH = 54;
constexpr int32_t ProfileSlot(int32_t k) { return 13 + 66 * k; }

using U = UserInfoF;
const ProfileButton kProfileButtons[] = {
    // Main page.
    {&U::ButMainBack, kColumnX, ProfileSlot(0), kColumnW, kColumnH},
    {&U::ButMainFB, kColumnX, ProfileSlot(1), kColumnW, kColumnH},
    {&U::ButMainCupWin, kColumnX, ProfileSlot(2), kColumnW, kColumnH},
    {&U::ButMainRefresh, kColumnX, ProfileSlot(3), kColumnW, kColumnH},
    {&U::ButMainFriendRanking, kColumnX, ProfileSlot(4), kColumnW, kColumnH},
    {&U::ButMainChangeName, 526, 39, 54, 43},
    {&U::ButMainChampRanking, 603, 37, 219, 59},
    {&U::ButMainCupChamp, 603, 107, 219, 59},
    {&U::ButMainGroupChamp, 603, 177, 219, 59},
    {&U::ButMainHorseChamp, 603, 247, 219, 59},
    {&U::ButMainWorldRanking, 34, 341, 186, 54},
    // Cup-win times.
    {&U::ButCWBack, kColumnX, ProfileSlot(0), kColumnW, kColumnH},
    {&U::ButCWFB, kColumnX, ProfileSlot(1), kColumnW, kColumnH},
    {&U::ButCWChange, kColumnX, ProfileSlot(2), kColumnW, kColumnH},
    {&U::ButCWINT, 23, 55, 193, 65},
    {&U::ButCWG1, 228, 55, 193, 65},
    {&U::ButCWG2, 433, 55, 193, 65},
    {&U::ButCWG3, 638, 55, 193, 65},
    {&U::ButCWJockey, 435, 477, 193, 73},
    {&U::ButCWAI, 641, 477, 193, 73},
    // Championship (the side buttons and the history button follow the
    // jockey side's offer).
    {&U::ButCMBack, kColumnX, ProfileSlot(0), kColumnW, kColumnH},
    {&U::ButCMRankPrev, 25, 0, 75, 50},
    {&U::ButCMRankNext, 750, 0, 75, 50},
    {&U::ButCMHistoryJockey, kColumnX, ProfileSlot(1), kColumnW, kColumnH},
    {&U::ButCMHistoryAI, kColumnX, ProfileSlot(2), kColumnW, kColumnH},
    {&U::ButCMHistoryRankPrev, 25, 0, 75, 50},
    {&U::ButCMHistoryRankNext, 750, 0, 75, 50},
    // Cup championship.
    {&U::ButCCMBack, kColumnX, ProfileSlot(0), kColumnW, kColumnH},
    {&U::ButCCMRankPrev, 25, 0, 75, 50},
    {&U::ButCCMRankNext, 750, 0, 75, 50},
    {&U::ButCCMHistoryJockey, kColumnX, ProfileSlot(1), kColumnW, kColumnH},
    {&U::ButCCMHistoryAI, kColumnX, ProfileSlot(2), kColumnW, kColumnH},
    {&U::ButCCMHistoryRankPrev, 25, 0, 75, 50},
    {&U::ButCCMHistoryRankNext, 750, 0, 75, 50},
    {&U::ButCCMTempRecord, 630, 518, 202, 37},
    {&U::ButCCMINT, 23, 55, 193, 65},
    {&U::ButCCMG1, 228, 55, 193, 65},
    {&U::ButCCMG2, 433, 55, 193, 65},
    {&U::ButCCMG3, 638, 55, 193, 65},
    // Horse championship.
    {&U::ButHMBack, kColumnX, ProfileSlot(0), kColumnW, kColumnH},
    {&U::ButHMJockey, kColumnX, ProfileSlot(1), kColumnW, kColumnH},
    {&U::ButHMAI, kColumnX, ProfileSlot(2), kColumnW, kColumnH},
    {&U::ButHMRankPrev, 25, 0, 75, 50},
    {&U::ButHMRankNext, 750, 0, 75, 50},
    // The gift-horse lists' close buttons.
    {&U::ButChampHorseExit, 683, 143, 40, 40},
    {&U::ButCupChampHorseExit, 683, 93, 40, 40},
    // World ranking.
    {&U::ButWRBack, kColumnX, ProfileSlot(0), kColumnW, kColumnH},
    {&U::ButWRJockey, kColumnX, ProfileSlot(1), kColumnW, kColumnH},
    {&U::ButWRAI, kColumnX, ProfileSlot(2), kColumnW, kColumnH},
    {&U::ButWRRankPrev, 25, 0, 75, 50},
    {&U::ButWRRankNext, 750, 0, 75, 50},
    // Friends.
    {&U::ButFDBack, kColumnX, ProfileSlot(0), kColumnW, kColumnH},
    {&U::ButFDTimeRecord, kColumnX, ProfileSlot(1), kColumnW, kColumnH},
    {&U::ButFDAllRanking, kColumnX, ProfileSlot(2), kColumnW, kColumnH},
    {&U::ButFDAdd, kColumnX, ProfileSlot(3), kColumnW, kColumnH},
    {&U::ButFDFacebook, kColumnX, ProfileSlot(4), kColumnW, kColumnH},
    {&U::ButFDAddClose, 784, 71, 40, 40},
    {&U::ButFDAddConfirm, 617, 252, 165, 71},
    {&U::ButFDRankPrev, 25, 0, 75, 50},
    {&U::ButFDRankNext, 750, 0, 75, 50},
    {&U::ButFDChange, kColumnX, ProfileSlot(2), kColumnW, kColumnH},
    {&U::ButFDINT, 23, 55, 193, 65},
    {&U::ButFDG1, 228, 55, 193, 65},
    {&U::ButFDG2, 433, 55, 193, 65},
    {&U::ButFDG3, 638, 55, 193, 65},
    {&U::ButFDTRJockey, 435, 477, 193, 73},
    {&U::ButFDTRAI, 641, 477, 193, 73},
    {&U::ButFDJockey, 463, 173, 90, 54},
    {&U::ButFDAI, 560, 173, 90, 54},
    {&U::ButFDChampJockey, 657, 173, 90, 54},
    {&U::ButFDChampAI, 754, 173, 90, 54},
    {&U::ButFDCupChampJockey, 463, 236, 90, 54},
    {&U::ButFDCupChampAI, 560, 236, 90, 54},
    {&U::InputMemberArea, 567, 179, 257, 38},
};

// With the jockey side offered its two buttons take slots 1 and 2 and the
// third button slot 3; without it the two are left as they are and the
// third moves up to slot 1.
struct ProfileSideColumn
{
    ProfileRectField jockey, owner, third;
};
const ProfileSideColumn kProfileSideColumns[] = {
    {&U::ButCMJockey, &U::ButCMAI, &U::ButCMHistory},
    {&U::ButCCMJockey, &U::ButCCMAI, &U::ButCCMHistory},
    {&U::ButCCMTempJockey, &U::ButCCMTempAI, &U::ButCCMTempRefresh},
};

// A table page's ten row cells (rows 1 while below the array's length).
struct ProfileRows
{
    vx::Ref<vx::Array<VexelEngine::Rect>> UserInfoF::*rows;
    int32_t x, top, step, width, height;
};
const ProfileRows kProfileRows[] = {
    {&U::ButCMNoofHorse, 737, 139, 42, 102, 41},
    {&U::ButCCMNoofHorse, 765, 98, 42, 66, 41},
    {&U::ButHMNoofHorse, 737, 139, 42, 102, 41},
    {&U::ButFDDelete, 769, 97, 46, 65, 39},
};

VexelEngine::Rect ProfileRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return VexelEngine::Rect(PubF::ALeft(float(x)), PubF::ATop(float(y)), PubF::AWidth(float(width)),
                             PubF::AHeight(float(height)));
}
}  // namespace

void UserInfoF::Init_Button()
{
    VexelEngine::Input::ResetInputAxes();
    VexelEngine::Input::multiTouchEnabled(false);
    PubF::gButLastStr = "";
    PubF::gButInterval = 0;
    for (const ProfileButton& button : kProfileButtons)
        this->*button.field = ProfileRect(button.x, button.y, button.width, button.height);
    for (const ProfileSideColumn& column : kProfileSideColumns)
    {
        if (LangF::gOpenJockey)
        {
            this->*column.jockey = ProfileRect(kColumnX, ProfileSlot(1), kColumnW, kColumnH);
            this->*column.owner = ProfileRect(kColumnX, ProfileSlot(2), kColumnW, kColumnH);
            this->*column.third = ProfileRect(kColumnX, ProfileSlot(3), kColumnW, kColumnH);
        }
        else
            this->*column.third = ProfileRect(kColumnX, ProfileSlot(1), kColumnW, kColumnH);
    }
    for (const ProfileRows& table : kProfileRows)
    {
        vx::Ref<vx::Array<VexelEngine::Rect>>& rows = this->*table.rows;
        for (int32_t i = 1; rows && i < rows->Length(); ++i)
            (*rows)[i] = ProfileRect(table.x, (i - 1) * table.step + table.top, table.width, table.height);
    }
}
