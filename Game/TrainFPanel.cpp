// HorseInfoF's training and gear panels: the two windows that slide in from
// the stable screen's left edge, the training panel with its Normal and
// Special pages of care items, their costs and the trainer's advice, and the
// gear panel with each item's level and the price of the next one. They only
// draw and slide; the stable screen's touch handling works their controls.
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TrainF.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;
using VexelEngine::Color;
using VexelEngine::Vector2;
using VexelEngine::Vector3;

constexpr int32_t kPanelMiddleLeft = 3;
constexpr int32_t kPanelMiddleCentre = 4;

// One slide step of a panel over 200 milliseconds: toward -344 while it
// closes (closed once it is there), else toward 0.
void SlidePanel(Vector2& offset, bool closing, int32_t& screen)
{
    // The opposite end is passed as the start and the current offset as the third argument, so a
    // panel told to close halfway through opening carries on from where it stands. The opening
    // branch leaves screen alone.
    if (closing)
    {
        offset = PubF::VectorMove(Vector2(0, 0), Vector2(-344, 0), offset, 200, RunV::gTimeElapsed);
        // screen keeps its value through the whole slide and drops to 0 only in the call that
        // brings the offset to -344.
        if (offset == Vector2(-344, 0))
            screen = 0;
    }
    else
        offset = PubF::VectorMove(Vector2(-344, 0), Vector2(0, 0), offset, 200, RunV::gTimeElapsed);
}

// A panel position: the sum taken as a float and truncated toward zero.
int32_t PanelX(float x0, int32_t add) { return int32_t(x0 + float(add)); }

// An index outside the horse arrays becomes slot 0, which holds no horse, so the drawing code can
// index every column without a check of its own.
int32_t Current() { return H::gCurHORNo >= 0 && H::gCurHORNo < H::HorseSlots() ? H::gCurHORNo : 0; }

// An item number outside the table shows a cost of 0 instead of reading past the column.
vx::String Cost(int32_t item)
{
    return PubF::CStr(item >= 0 && item < TrainF::gTRHCredit->Length() ? (*TrainF::gTRHCredit)[item] : 0);
}

// One line of the training panel. The label and font are held by address, so what they point to
// must outlive the row. Nothing ties the label to the item: both have to be changed together.
struct PanelRow
{
    int32_t item;
    const vx::String* label;
    int32_t labelTop, labelHeight;
    const Vector3* font;
    bool wrapped;
    // Kept apart from labelTop because a taller label box starts higher: item 8's label spans 138
    // to 184 (middle 161), while its cost spans 144 to 180 (middle 162).
    int32_t costTop;
};

// Both columns are offset from x0, so they travel with the panel: at x0 = -344 the cost column
// ends at -344 + 247 + 32 = -65, wholly left of the screen.
void DrawRow(float x0, const PanelRow& row)
{
    auto draw = row.wrapped ? &PubF::DrawTextWrap : &PubF::DrawText;
    draw(*row.label, PanelX(x0, 127), row.labelTop, 117, row.labelHeight, *row.font, Color::white(),
         PubF::gDefaultColor, kPanelMiddleCentre);
    PubF::DrawText(Cost(row.item), PanelX(x0, 247), row.costTop, 32, 36, TxtF::gFont_1_1_2, Color::yellow(),
                   PubF::gDefaultColor, kPanelMiddleCentre);
}

// The special item's row: its picture, label and font by code.
struct SpecialRow
{
    int32_t code;
    // A pointer to member, because the pictures belong to the screen object; Draw_Training
    // resolves it through this.
    vx::Ref<vx::ScriptObject> H::*picture;
    const vx::String* label;
    const Vector3* font;
};
}

// Shared by both panels. Only the x position is passed in; the top stays at 14, so the line
// follows the slide sideways only.
void HorseInfoF::DrawPanelNameLine(float x0)
{
    const int32_t cur = Current();
    // While the horse is being renamed the line shows what is typed.
    if (lShowKeyboard)
        InputHorseProcess(int32_t(x0));
    else
    {
        // With status 0 both panels also draw the name button at x0 + 259, inside this 298 wide
        // line, so the name is left aligned rather than centred.
        if ((*gHORStatus)[cur] == 0)
            PubF::DrawName((*gHORName)[cur], PanelX(x0, 2), 14, 298, 36, 4, Color::yellow(), PubF::gDefaultColor,
                           kPanelMiddleLeft);
        else
            PubF::DrawName((*gHORName)[cur], int32_t(x0), 14, 298, 36, 4, Color::yellow(), PubF::gDefaultColor,
                           kPanelMiddleCentre);
    }
}

void HorseInfoF::Draw_Training()
{
    const int32_t cur = Current();
    // Returning before the slide step also freezes the panel: its offset and screen value stay as
    // they are until the current training is 0 again.
    if ((*gHORCurTrain)[cur] != 0)
        return;
    // The step comes before x0 is read, so everything below is drawn at this frame's position.
    SlidePanel(gHorseTrainVec, gHorseTrainClose, gHorseTrainScreen);
    const float x0 = gHorseTrainVec.x, y0 = gHorseTrainVec.y;
    PubF::DrawSimpleTexture(lTrainMode == 1 ? TexTR_train_bg_P1 : TexTR_train_bg_P2, int32_t(x0), int32_t(y0));
    DrawPanelNameLine(x0);
    if ((*gHORStatus)[cur] == 0)
        PubF::DrawSimpleTexture(TexHI_button_name, PanelX(x0, 259), int32_t(y0 + 13.0f));

    const bool normal = lTrainMode == 1;
    PubF::DrawText(TxtF::BTN_NormalTrain, PanelX(x0, 10), 60, 135, 48, TxtF::gFont_11_11_J,
                   normal ? Color::white() : Color::gray(), PubF::gDefaultColor, kPanelMiddleCentre);
    PubF::DrawText(TxtF::BTN_SpecialTrain, PanelX(x0, 157), 60, 135, 48, TxtF::gFont_11_11_J,
                   normal ? Color::gray() : Color::white(), PubF::gDefaultColor, kPanelMiddleCentre);
    if (normal)
    {
        // Listed from top to bottom of the panel, not by item number. The cost tops 144, 218, 290
        // and 364 are the same on both pages.
        const PanelRow rows[] = {
            {4, &TxtF::BTN_Carrot, 143, 36, &TxtF::gFont_08_08_J, false, 144},
            {7, &TxtF::BTN_TrainRun1, 217, 36, &TxtF::gFont_08_08, false, 218},
            {6, &TxtF::BTN_EatGrass, 289, 36, &TxtF::gFont_08_08, false, 290},
            {12, &TxtF::BTN_GateRun, 363, 36, &TxtF::gFont_08_08_J, true, 364},
        };
        for (const PanelRow& row : rows)
            DrawRow(x0, row);
        PubF::DrawTextWrap((*gTrainerMsg)[0], PanelX(x0, 30), 445, 250, 50, TxtF::gFont_09_09, Color::black(),
                           PubF::gDefaultColor, kPanelMiddleLeft);
        PubF::DrawTextWrap((*gTrainerMsg)[1], PanelX(x0, 30), 490, 250, 50, TxtF::gFont_09_09, Color::black(),
                           PubF::gDefaultColor, kPanelMiddleLeft);
        return;
    }
    const PanelRow rows[] = {
        {8, &TxtF::BTN_TrainRun2, 138, 46, &TxtF::gFont_08_08_J, true, 144},
        {9, &TxtF::BTN_TrainRun3, 212, 46, &TxtF::gFont_08_08_J, true, 218},
        {10, &TxtF::BTN_FrontRun, 289, 36, &TxtF::gFont_08_08, false, 290},
        {11, &TxtF::BTN_BackRun, 363, 36, &TxtF::gFont_08_08, false, 364},
    };
    for (const PanelRow& row : rows)
        DrawRow(x0, row);
    const int32_t code = getSpecialTrain((*gHORSpecialTrain)[cur]);
    // Matched by code, so the order is free. Code 5, for example, draws the Big Carrot row with
    // its table cost of 20; a code with no entry here, such as 14, draws no row, though the tag
    // below still appears.
    const SpecialRow specials[] = {
        {5, &HorseInfoF::TexTR_train_food3, &TxtF::BTN_BigCarrot, &TxtF::gFont_08_08_J},
        {18, &HorseInfoF::TexTR_train_food4, &TxtF::BTN_VTM, &TxtF::gFont_08_08_J},
        {13, &HorseInfoF::TexTR_train_food5, &TxtF::BTN_Wheat, &TxtF::gFont_08_08},
        {2, &HorseInfoF::TexTR_train_food6, &TxtF::BTN_Beer, &TxtF::gFont_08_08_J},
        {3, &HorseInfoF::TexTR_train_food7, &TxtF::BTN_Mints, &TxtF::gFont_08_08_J},
        {1, &HorseInfoF::TexTR_train_food8, &TxtF::BTN_Ginseng, &TxtF::gFont_08_08},
    };
    for (const SpecialRow& special : specials)
    {
        if (special.code != code)
            continue;
        PubF::DrawSimpleTexture(this->*special.picture, PanelX(x0, 7), 419);
        DrawRow(x0, {code, special.label, 437, 36, special.font, false, 438});
    }
    if (code > 0 && TexHI_number_tag->Length() > 1)
        PubF::DrawSimpleTexture((*TexHI_number_tag)[1], PanelX(x0, 150), 54);
}

void HorseInfoF::Draw_Equip()
{
    const int32_t cur = Current();
    if ((*gHORCurTrain)[cur] != 0)
        return;
    SlidePanel(gHorseEquipVec, gHorseEquipClose, gHorseEquipScreen);
    const float x0 = gHorseEquipVec.x, y0 = gHorseEquipVec.y;
    PubF::DrawSimpleTexture(TexEQ_item_bg, int32_t(x0), int32_t(y0));
    DrawPanelNameLine(x0);
    if ((*gHORStatus)[cur] == 0)
        PubF::DrawSimpleTexture(TexHI_button_name, PanelX(x0, 259), int32_t(y0 + 13.0f));
    // The four lists below run in parallel: entry k of each must mean the same gear item.
    const vx::Ref<vx::Array<int32_t>> owned[] = {gHORHA, gHORHB, gHORHC, gHORHD};
    const vx::Ref<vx::Array<int32_t>> ceilings[] = {gHORItemALevel, gHORItemBLevel, gHORItemCLevel, gHORItemDLevel};
    const int32_t levelTops[] = {97, 215, 334, 454};
    const int32_t priceTops[] = {134, 252, 371, 491};
    // A level of 2 with a ceiling of 5 reads "Lv 2/5".
    for (int32_t k = 0; k < 4; ++k)
        PubF::DrawText(vx::String("Lv ") + PubF::CStr((*owned[k])[cur]) + "/" + PubF::CStr((*ceilings[k])[cur]), PanelX(x0, 186),
                       levelTops[k], 94, 36, TxtF::gFont_1_1_2, Color::white(), PubF::gDefaultColor, kPanelMiddleCentre);
    // getItemCredits is called with 1 to 4, hence k + 1. Each price sits 37 below its level, as in
    // 97 and 134.
    for (int32_t k = 0; k < 4; ++k)
        PubF::DrawText(getItemCredits(k + 1), PanelX(x0, 186), priceTops[k], 94, 36, TxtF::gFont_1_1_2,
                       Color::yellow(), PubF::gDefaultColor, kPanelMiddleCentre);
}
