// The stable screen's main view around its two button columns: the
// columns' background, the dark covers of an action column that cannot be
// used, the pulsing lights and number badges on buttons with something to
// do or something new, the hint tag beside a button the finger rests on,
// the promotion card and the column of class-win totals.
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

using VexelEngine::Color;
using VexelEngine::Rect;

namespace
{
// Draws the stable screen's main view from state the class already holds, so a call shows whatever
// the current horse and the player's totals are at that moment. Draw_Main lays down the background
// first and the covers, lights and badges over it, because later pictures land on top. The hint
// tag is separate: the release pass calls it for the button under the finger, and it counts up a
// shared timer before it shows anything. Array reads go through a helper that turns a bad index
// into an empty value.
const Color kTagYellow(1, 0.92156863f, 0.015686275f, 1);

// An absent array or an index outside it gives T{}: 0 for a number, an empty reference for a
// picture. Draw_Main can therefore look up a damaged current horse before checking its range.
template <class T>
T Of(const vx::Ref<vx::Array<T>>& array, int32_t i)
{
    return array && i >= 0 && i < array->Length() ? (*array)[i] : T{};
}

// Takes a finished screen rectangle and stretches the picture to fill it, for callers that have
// done their own scaling.
void DrawInto(const Rect& rect, const vx::Ref<vx::ScriptObject>& texture)
{
    if (PubF::IsLive(texture))
        VexelEngine::GUI::DrawTexture(rect, vx::RefCast<VexelEngine::Object>(texture),
                                      VexelEngine::ScaleMode_StretchToFill, true, 0.0f);
}
}  // namespace

void HorseInfoF::Draw_Main()
{
    const float t = RunV::gTimeElapsed;
    PubF::DrawSimpleTexture(TexHI_bg02, 739, 0);
    if (PubF::gStopIOSZera == 0)
        PubF::DrawSimpleTexture(TexSI_btn_QUESTION, 860, 273);
    DrawLogoBar();
    const int32_t cur = gCurHORNo;
    const int32_t busy = Of(gHORCurTrain, cur);
    // With no horse in the stable the covers appear even though the busy code reads as 0.
    if (busy > 0 || gUserNoofHorse == 0)
    {
        PubF::DrawSimpleTexture(TexHI_btn_dark05, 741, 16);
        PubF::DrawSimpleTexture(TexHI_btn_dark02, 741, 109);
        PubF::DrawSimpleTexture(TexHI_btn_dark03, 741, 202);
        PubF::DrawSimpleTexture(TexHI_btn_dark04, 741, 294);
        PubF::DrawSimpleTexture(TexHI_btn_dark06, 741, 480);
    }
    if (gUserNoofHorse > 0 && cur >= 1 && cur < HorseSlots())
    {
        if (busy == 0)
        {
            if (gTrainerStatus == 0)
                PubF::DrawTextureShrink(TexHI_btn_selecting_light, t, 734, 9, 2, 2);
            else if (gTrainerStatus == 1)
                PubF::DrawTextureShrink(TexHI_btn_selecting_light, t, 734, 195, 2, 3);
        }
        if (getSpecialTrain(Of(gHORSpecialTrain, cur)) > 0)
            PubF::DrawSimpleTexture(Of(TexHI_number_tag, 1), 728, 189);
        // Each comparison adds at most 1, however far the item is ahead. A horse at 1 with an item
        // at 3, the other three pairs equal, gives 1. The total, 0 to 4, also picks the badge
        // picture.
        const int32_t upgrades = int32_t(Of(gHORHA, cur) < Of(gHORItemALevel, cur)) +
                                 int32_t(Of(gHORHB, cur) < Of(gHORItemBLevel, cur)) +
                                 int32_t(Of(gHORHC, cur) < Of(gHORItemCLevel, cur)) +
                                 int32_t(Of(gHORHD, cur) < Of(gHORItemDLevel, cur));
        if (upgrades >= 1)
        {
            // The badge stays while the horse is busy; just the pulsing light is held back, since
            // the button cannot be used then.
            if (busy == 0)
                PubF::DrawTextureShrink(TexHI_btn_selecting_light, t, 734, 287, 1, 4);
            PubF::DrawSimpleTexture(Of(TexHI_number_tag, upgrades), 728, 281);
        }
    }
    if (CheckEvent(3))
    {
        PubF::DrawTextureShrink(TexHI_btn_selecting_light, t, 734, 381, 2, 7);
        PubF::DrawSimpleTexture(Of(TexHI_number_tag, 1), 728, 375);
    }
    if (gUserRegInfoCoin > 0 && gUserRegFBCoin > 0)
        PubF::DrawSimpleTexture(Of(TexHI_number_tag, 2), 858, 8);
    else if (gUserRegInfoCoin > 0 || gUserRegFBCoin > 0)
        PubF::DrawSimpleTexture(Of(TexHI_number_tag, 1), 858, 8);
    if (!(PubF::gEventUpdateDate == PubF::gNewEventUpdateDate))
    {
        PubF::DrawTextureShrink(TexHI_btn_NOTICE_frame_light, t, 855, 202, 2, 6);
        PubF::DrawSimpleTexture(Of(TexHI_number_tag, 1), 858, 206);
    }
}

void HorseInfoF::DrawTagMouseOver(int32_t x, int32_t y, const vx::String& lTag)
{
    // The call that carries the timer past 1500 still returns, and drawing starts with the next.
    // At 16 a call, 94 calls reach 1504 and the 95th draws. MouseUp sets the timer back to 0 when
    // no button claims its call.
    if (lPopMenuMouseOverInterval < 1500)
    {
        lPopMenuMouseOverInterval += RunV::gTimeElapsed;
        return;
    }
    // The lowest top a tag may have keeps it on the screen above the logo
    // bar; it is a place of the layout, so it scales with the screen.
    const float lowest = PubF::ATop(592);
    const float top = float(y) > lowest ? lowest : float(y);
    int32_t aw = 0, ah = 0, tw = 0, th = 0;
    PubF::TextureSize(TexHI_tag_arrow, aw, ah);
    PubF::TextureSize(TexHI_tag, tw, th);
    DrawInto(Rect(float(x) - PubF::ALeft(float(aw + 1)), top + PubF::ATop(24), PubF::AWidth(float(aw)),
                  PubF::ATop(float(ah))),
             TexHI_tag_arrow);
    // x and y are already screen positions, so they are used as they are; just the offsets and the
    // picture's size go through the scaling helpers.
    const Rect tag(float(x) - PubF::ALeft(float(tw + 25)), top + PubF::ATop(16), PubF::AWidth(float(tw)),
                   PubF::ATop(float(th)));
    DrawInto(tag, TexHI_tag);
    const VexelEngine::Vector3 font(PubF::ALeft(TxtF::gFont_11_12.x), PubF::ATop(TxtF::gFont_11_12.y), 0);
    PubF::DrawText2(lTag, int32_t(tag.m_XMin), int32_t(tag.m_YMin), int32_t(tag.m_Width), int32_t(tag.m_Height),
                    font, kTagYellow, PubF::gDefaultColor, 4);
}

void HorseInfoF::Draw_Adv() { PubF::DrawSimpleTexture(Texingame_ad, 130, 125); }

void HorseInfoF::Display_UserInfoBar()
{
    // Each total adds two counters of the same class, and its place here must match the row
    // position in tops below.
    const int64_t totals[] = {gUserINT + gUserJINT, gUserG1 + gUserJG1, gUserG2 + gUserJG2, gUserG3 + gUserJG3};
    const int32_t tops[] = {236, 287, 337, 388};
    for (int32_t i = 0; i < 4; ++i)
        PubF::DrawText(PubF::CStr(vx::Variant(totals[i])), 865, tops[i], 83, 26, TxtF::gFont_1_1_2,
                       i == 0 ? kTagYellow : Color(1, 1, 1, 1), PubF::gDefaultColor, 4);
}
