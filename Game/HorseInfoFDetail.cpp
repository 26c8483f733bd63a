// The horse detail window: its slide in and out from the left edge, the
// choice of its page, the current horse's name title with the rename button
// over every page, and the renaming on the on-screen keyboard with its
// length rule and the saves of a new name.
#include <cmath>

#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"

namespace
{
constexpr float kDetailOut = -344.0f;
}  // namespace

int32_t HorseInfoF::DetailNumber(const vx::Ref<vx::Array<int32_t>>& values, int32_t n)
{
    return values && n >= 0 && n < values->Length() ? (*values)[n] : 0;
}

vx::String HorseInfoF::DetailText(const vx::Ref<vx::Array<vx::String>>& values, int32_t n)
{
    return values && n >= 0 && n < values->Length() ? (*values)[n] : vx::String("");
}

int32_t HorseInfoF::DetailLeft(float dx)
{
    const float left = gHorseDetailVec.x + dx;
    return std::isfinite(left) ? int32_t(std::trunc(left)) : int32_t(dx);
}

int32_t HorseInfoF::DetailTop(float dy)
{
    const float top = gHorseDetailVec.y + dy;
    return std::isfinite(top) ? int32_t(std::trunc(top)) : int32_t(dy);
}

bool HorseInfoF::CurrentHorseInRange()
{
    return gCurHORNo >= 0 && gHORName && gCurHORNo < gHORName->Length();
}

void HorseInfoF::Draw_HorseInfo()
{
    if (DetailNumber(gHORCurTrain, gCurHORNo) != 0)
        return;
    // A frame time that is not a number (or runs backwards) moves nothing;
    // an origin that is not a number is taken at the end it slides to, so
    // the window still opens and closes.
    const float elapsed =
        std::isfinite(RunV::gTimeElapsed) && RunV::gTimeElapsed > 0 ? RunV::gTimeElapsed : 0.0f;
    if (!std::isfinite(gHorseDetailVec.x) || !std::isfinite(gHorseDetailVec.y))
        gHorseDetailVec = VexelEngine::Vector2(gHorseDetailClose ? kDetailOut : 0.0f, 0.0f);
    if (gHorseDetailClose)
    {
        gHorseDetailVec = PubF::VectorMove(VexelEngine::Vector2(0, 0), VexelEngine::Vector2(kDetailOut, 0),
                                           gHorseDetailVec, 200, elapsed);
        if (gHorseDetailVec == VexelEngine::Vector2(kDetailOut, 0))
            gHorseInfoSubScreen = 0;
    }
    else
    {
        gHorseDetailVec = PubF::VectorMove(VexelEngine::Vector2(kDetailOut, 0), VexelEngine::Vector2(0, 0),
                                           gHorseDetailVec, 200, elapsed);
    }
    if (gHorseDetailScreen == 2)
    {
        if (gHorseChamp > 0 && gHorseDetailChamp == 1)
            Draw_HorseInfoChamp();
        else
            Draw_HorseInfoRecord();
    }
    else
    {
        Draw_HorseInfoPage1();
    }
    Draw_HorseInfoTitle();
}

void HorseInfoF::Draw_HorseInfoTitle()
{
    const int32_t c = gCurHORNo;
    const bool renamable = DetailNumber(gHORStatus, c) == 0;
    if (lShowKeyboard)
    {
        InputHorseProcess(DetailLeft(0));
    }
    else if (CurrentHorseInRange())
    {
        const vx::String& name = (*gHORName)[c];
        if (renamable)
            PubF::DrawName(name, DetailLeft(2), 14, 298, 36, 4, VexelEngine::Color::yellow(), PubF::gDefaultColor, 3);
        else
            PubF::DrawName(name, DetailLeft(0), 14, 298, 36, 4, VexelEngine::Color::yellow(), PubF::gDefaultColor, 4);
    }
    if (DetailNumber(gHORCurTrain, c) == 0 && renamable)
        PubF::DrawSimpleTexture(TexHI_button_name, DetailLeft(259), DetailTop(13));
}

bool HorseInfoF::CheckHorseName(const vx::String& lName)
{
    const int32_t length = PubF::Len(lName);
    switch (PubF::gLang)
    {
    case 1:
    case 3: return length <= 20;
    case 2:
    case 4: return length <= 4;
    default: return true;
    }
}

void HorseInfoF::InputHorseProcess(int32_t lLeft)
{
    const int32_t c = gCurHORNo;
    // A keyboard that is gone (or a horse slot that is not there) ends the
    // renaming as a cancel does: nothing was stored while typing.
    const bool owned = c >= 1 && CurrentHorseInRange();
    // The engine's keyboard reports done on a cancel too (with wasCanceled):
    // only a confirmed text is a new name.
    if (owned && lKeyboard && lKeyboard->done() && !lKeyboard->wasCanceled())
    {
        if (CheckHorseName(InputHorseName))
        {
            getUserCredits();
            (*gHORName)[c] = PubF::CStr(PubF::gLang) + InputHorseName;
            (*gHORStatus)[c] = 1;
            SaveHorseInfo(c);
            SaveUserInfo();
            ReEncodeData();
            SaveSecurityInfo();
            SaveSystemInfo();
            DataSave();
        }
        else
        {
            MsgBoxF::gMessageMode = 1;
            MsgBoxF::gMessagePeople = 1;
            (*MsgBoxF::gMessage)[1] = TxtF::MSG_NameLength;
            (*gHORName)[c] = InputOldName;
        }
        lShowKeyboard = false;
        return;
    }
    if (owned && lKeyboard && !lKeyboard->wasCanceled() && lKeyboard->active())
    {
        InputHorseName = lKeyboard->text();
        // The name being typed stands in its field with the caret after
        // it, blinking twice a second, so the player sees where the
        // letters go (and that the old name is there to be deleted).
        const vx::String preview = ScreenKit::WithCaret(PubF::CStr(PubF::gLang) + InputHorseName, lCaretTime);
        PubF::DrawSimpleTexture(TexHI_name_field, lLeft + 2, 14);
        if (DetailNumber(gHORStatus, c) == 0)
            PubF::DrawName(preview, lLeft + 8, 14, 292, 36, 3, VexelEngine::Color::yellow(), PubF::gDefaultColor, 3);
        else
            PubF::DrawName(preview, lLeft, 14, 298, 36, 3, VexelEngine::Color::yellow(), PubF::gDefaultColor, 4);
        return;
    }
    if (owned)
        (*gHORName)[c] = InputOldName;
    lShowKeyboard = false;
}
