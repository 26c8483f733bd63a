// PubF drawing: pictures placed by their top-left corner in design units
// at their own size, clipped bars, the opacity pulse, the rotated gauge and
// the frame animation; labels and names in the language's skin, scaled to
// the screen, and the two editable fields built the same way.
#include <cmath>

#include "Game/ScreenKit.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/Object.h"

using VexelEngine::Color;
using VexelEngine::GUI;
using VexelEngine::Rect;
using VexelEngine::Vector2;
using VexelEngine::Vector3;

// Draws pictures and text through the immediate-mode GUI, so each routine has to be called again
// for every repaint. Pictures pass a liveness and size check first, and a missing one draws
// nothing. Text routines set colour, skin, alignment and a scaling matrix, draw, then put back the
// identity matrix and the default colour, while the chosen skin stays selected. The pulse and the
// frame animation keep their progress between calls in shared arrays indexed by channel, and tell
// a new picture from a running one by its position alone.
bool PubF::IsLive(const vx::Ref<vx::ScriptObject>& lObject)
{
    if (!lObject)
        return false;
    // A reference that is not null is not enough: it must also be an engine Object and pass the
    // engine's own bool conversion, which is false for a destroyed object.
    const vx::Ref<VexelEngine::Object> object = vx::RefCast<VexelEngine::Object>(lObject);
    return object && VexelEngine::Object::op_Implicit(object);
}

bool PubF::TextureSize(const vx::Ref<vx::ScriptObject>& lTexture, int32_t& width, int32_t& height)
{
    // Zeroed first, so the outputs are defined even when the result is false.
    width = height = 0;
    if (!IsLive(lTexture))
        return false;
    width = VX_ICALL("VexelEngine.Texture::Internal_GetWidth(VexelEngine.Texture)", int32_t (*)(ScriptingObjectPtr))(
        lTexture.Get());
    height = VX_ICALL("VexelEngine.Texture::Internal_GetHeight(VexelEngine.Texture)",
                      int32_t (*)(ScriptingObjectPtr))(lTexture.Get());
    return true;
}

namespace
{
void Draw(Rect rect, const vx::Ref<vx::ScriptObject>& texture)
{
    GUI::DrawTexture(rect, vx::RefCast<VexelEngine::Object>(texture), VexelEngine::ScaleMode_StretchToFill, true, 0.0f);
}
}  // namespace

void PubF::DrawSimpleTexture(const vx::Ref<vx::ScriptObject>& lTexture, int32_t lLeft, int32_t lTop)
{
    int32_t width = 0, height = 0;
    if (TextureSize(lTexture, width, height))
        Draw(ARect(lLeft, lTop, width, height), lTexture);
}

// Takes real screen pixels: neither the position nor the size goes through the design scale.
void PubF::DrawSimpleTexture2(const vx::Ref<vx::ScriptObject>& lTexture, int32_t lLeft, int32_t lTop)
{
    int32_t width = 0, height = 0;
    if (TextureSize(lTexture, width, height))
        Draw(Rect(float(lLeft), float(lTop), float(width), float(height)), lTexture);
}

float PubF::CalBarRatio(float lFlag1, float lFlag2)
{
    // Written as a negated test so that a maximum that is not a number is refused along with zero
    // and negative ones.
    if (!(lFlag2 > 0))
        return 0;
    const float ratio = lFlag1 / lFlag2;
    // A value that is no number (damaged data) shows an empty bar rather
    // than a bar of no defined width.
    if (ratio < 0 || std::isnan(ratio))
        return 0;
    if (ratio > 1)
        return 1;
    return ratio;
}

void PubF::DrawSimpleTexturePartial(const vx::Ref<vx::ScriptObject>& lTexture, int32_t lLeft, int32_t lTop,
                                    float lWRatio, float lHRatio)
{
    int32_t width = 0, height = 0;
    if (!TextureSize(lTexture, width, height))
        return;
    if (lWRatio < 0)
        lWRatio = 0;
    if (lWRatio > 1)
        lWRatio = 1;
    // A height ratio out of range is the whole height (the callers vary
    // the width only).
    if (lHRatio < 0 || lHRatio > 1)
        lHRatio = 1;
    // Cut to whole design units: a width of 101 at ratio 0.5 shows 50.
    const int32_t w = int32_t(float(width) * lWRatio);
    const int32_t h = int32_t(float(height) * lHRatio);
    GUI::BeginGroup(ARect(lLeft, lTop, w, h));
    // Positions inside the group count from its corner, hence 0, 0. The picture is drawn at full
    // size and the group clips it, so a bar is cut off rather than squeezed.
    Draw(ARect(0, 0, width, height), lTexture);
    GUI::EndGroup();
}

namespace
{
void CheckChannel(int32_t channel)
{
    // Valid channels are 0 to 10. Checked before the callers take references into the shared
    // arrays.
    if (channel < 0 || channel > 10)
        throw vx::IndexOutOfRangeException();
}
}  // namespace

void PubF::DrawTextureShrink(const vx::Ref<vx::ScriptObject>& lTexture, float lTimeElapsed, int32_t lLeft,
                             int32_t lTop, int32_t lSpeed, int32_t lChannel)
{
    CheckChannel(lChannel);
    // References into the shared arrays, so whatever is written below is the state the next call
    // on this channel starts from.
    int32_t& top = (*gDTSTop)[lChannel];
    int32_t& left = (*gDTSLeft)[lChannel];
    float& phase = (*gDTSInterval)[lChannel];
    float& falling = (*gDTSUpDown)[lChannel];
    // A new position restarts the pulse from invisible. Two pictures sharing a channel at
    // different positions would keep restarting each other, so each needs its own channel.
    if (top != lTop || left != lLeft)
    {
        top = lTop;
        left = lLeft;
        phase = 0;
        falling = 0;
    }
    static const float kFactors[] = {1.0f, 2.0f, 3.5f, 5.0f, 6.5f};
    // A rise from 0 to 1000 takes 1000 units of elapsed time at speed 0, 500 at speed 1 and 125 at
    // a speed outside 0 to 4.
    const float factor = lSpeed >= 0 && lSpeed <= 4 ? kFactors[lSpeed] : 8.0f;
    const float step = lSpeed == 0 ? lTimeElapsed : lTimeElapsed * factor;
    if (falling == 0)
    {
        phase += step;
        // Clamped at both ends as the direction turns, which keeps the opacity below within 0 to
        // 1.
        if (phase > 1000)
        {
            phase = 1000;
            falling = 1;
        }
    }
    else
    {
        phase -= step;
        if (phase < 0)
        {
            phase = 0;
            falling = 0;
        }
    }
    const Color current = GUI::color();
    // Phase 250 draws at opacity 0.25. Only alpha is replaced, so a tint set by the caller still
    // applies; afterwards alpha is 1, whatever it was before.
    GUI::set_color(Color(current.r, current.g, current.b, phase / 1000));
    DrawSimpleTexture(lTexture, lLeft, lTop);
    GUI::set_color(Color(current.r, current.g, current.b, 1));
}

float PubF::DrawTextureRotate(const vx::Ref<vx::ScriptObject>& lTexture, int32_t lLeft, int32_t lTop, float lAngle)
{
    int32_t width = 0, height = 0;
    if (!TextureSize(lTexture, width, height))
        return lAngle;
    // Takes off a single turn, 370 becoming 10. The reduced angle is returned so that a caller can
    // add to it for the next call.
    if (lAngle >= 360)
        lAngle -= 360;
    // lLeft and lTop are the centre of the gauge here, not its corner. The pivot is cut to whole
    // pixels, and the picture is placed half a side up and left of it.
    const Vector2 pivot(std::trunc(ALeft(float(lLeft))), std::trunc(ATop(float(lTop))));
    VexelEngine::GUIUtility::RotateAroundPivot(lAngle, pivot);
    // Square on every screen: the side follows the vertical scale alone.
    const float side = AHeight(float(height));
    const float half = ATop(float(height)) / 2;
    Draw(Rect(pivot.x - half, pivot.y - half, side, side), lTexture);
    // Turns the GUI matrix back about the same pivot, or everything drawn later would be rotated
    // too.
    VexelEngine::GUIUtility::RotateAroundPivot(-lAngle, pivot);
    return lAngle;
}

void PubF::DrawAnimationTex(const vx::Ref<GameArray>& lTexture, const vx::Ref<GameArray>& lTimeFrame,
                            float lTimeElapsed, bool lOneWay, int32_t lLeft, int32_t lTop, int32_t lChannel)
{
    CheckChannel(lChannel);
    const int32_t n = lTexture->Count();
    int32_t& frame = (*gDATTexNo)[lChannel];
    float& interval = (*gDATInterval)[lChannel];
    int32_t& backwards = (*gDATUpDown)[lChannel];
    if ((*gDATTop)[lChannel] == lTop && (*gDATLeft)[lChannel] == lLeft)
    {
        // The list passed now may be shorter than the one last played at this position.
        if (frame >= n)
            frame = 0;
    }
    else
    {
        // Only the frame restarts; the counted time and the direction carry over. A leftover
        // backward direction turns round at frame 0.
        frame = 0;
        (*gDATTop)[lChannel] = lTop;
        (*gDATLeft)[lChannel] = lLeft;
    }
    // Also stops an empty list, and a time list with no entry for the current frame.
    if (frame < 0 || frame >= n || frame >= lTimeFrame->Count())
        throw vx::IndexOutOfRangeException();
    const float frameTime = float(vx::Variant((*lTimeFrame)[frame]).ToDouble());
    // A frame stays until its counted time exceeds its own limit. The call that changes frame adds
    // no elapsed time, and the excess is dropped.
    if (!(interval > frameTime))
        interval += lTimeElapsed;
    else
    {
        interval = 0;
        if (lOneWay)
        {
            if (++frame > n - 1)
                frame = 0;
        }
        else if (backwards == 0)
        {
            // Back and forth without showing the end frames twice: four frames run 0 1 2 3 2 1 0
            // 1. This needs at least two frames, since with one n - 2 is -1 and the check below
            // throws.
            if (++frame > n - 1)
            {
                backwards = 1;
                frame = n - 2;
            }
        }
        else if (--frame < 0)
        {
            backwards = 0;
            frame = 1;
        }
    }
    if (frame < 0 || frame >= n)
        throw vx::IndexOutOfRangeException();
    DrawSimpleTexture((*lTexture)[frame], lLeft, lTop);
}

// ---- Text ------------------------------------------------------------------------

namespace
{
using ScreenKit::kWhite;

void ApplyColor(Color lColor, Color lDefaultColor)
{
    // White as the default means no override. With any other default the text's own colour is
    // ignored.
    GUI::set_color(lDefaultColor == kWhite ? lColor : lDefaultColor);
}

// The skin of a language slot, or an index error outside the list.
vx::Ref<VexelEngine::GUISkin> Skin(int32_t index)
{
    if (index < 0 || index >= PubF::MainSkin->Length())
        throw vx::IndexOutOfRangeException();
    return vx::RefCast<VexelEngine::GUISkin>((*PubF::MainSkin)[index]);
}

void UseSkin(int32_t index) { GUI::set_skin(Skin(index)); }

void SetAlignment(int32_t alignment)
{
    // Writes into the label style of the current skin, so the skin must be selected first, and the
    // setting stays until the next text changes it.
    if (const vx::Ref<VexelEngine::GUISkin>& skin = GUI::skin())
        skin->label()->set_alignment(VexelEngine::TextAnchor(alignment));
}

void SetWordWrap(bool wrap)
{
    if (const vx::Ref<VexelEngine::GUISkin>& skin = GUI::skin())
        skin->label()->set_wordWrap(wrap);
}

void ScaleMatrix(float x, float y) { GUI::set_matrix(VexelEngine::Matrix4x4::Scale(Vector3(x, y, 1))); }

// Divides by the font scale that the matrix multiplies back, so only the glyphs change size: left
// 300 at scale 1.5 becomes 200, and the matrix returns it to 300 design units. Neither scale may
// be 0.
Rect FontRect(int32_t left, int32_t top, int32_t width, int32_t height, Vector3 font)
{
    return Rect(float(left) / font.x, float(top) / font.y, float(width) / font.x, float(height) / font.y);
}

void Finish(Color lDefaultColor)
{
    ScaleMatrix(1, 1);
    GUI::set_color(lDefaultColor);
}

// The font's z carries a skin slot; 0 stands for the current language.
int32_t FontSkin(Vector3 font) { return font.z == 0 ? PubF::gLang : int32_t(font.z); }

// The language digit a stored name starts with (0 when it has none).
int32_t NameLanguage(const vx::String& name) { return int32_t(PubF::Val(PubF::Left(name, 1))); }

vx::String VisibleName(const vx::String& name) { return PubF::Right(name, PubF::Len(name) - 1); }

void Label(const vx::String& text, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight, Vector3 lFont,
           Color lColor, Color lDefaultColor, int32_t lAlignment, bool wrap, bool screenPixels)
{
    ApplyColor(lColor, lDefaultColor);
    UseSkin(FontSkin(lFont));
    SetAlignment(lAlignment);
    if (wrap)
        SetWordWrap(true);
    // With screenPixels the matrix holds the font scale alone, so the rectangle is in real pixels;
    // otherwise design units are scaled to the screen as well.
    if (screenPixels)
        ScaleMatrix(lFont.x, lFont.y);
    else
        ScaleMatrix(PubF::ALeft(lFont.x), PubF::ATop(lFont.y));
    GUI::Label(FontRect(lLeft, lTop, lWidth, lHeight, lFont), text);
    ScaleMatrix(1, 1);
    // The style is shared, so wrapping left on would reach later labels drawn with this skin.
    if (wrap)
        SetWordWrap(false);
    GUI::set_color(lDefaultColor);
}
}  // namespace

void PubF::DrawText(const vx::String& lText, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                    Vector3 lFont, Color lColor, Color lDefaultColor, int32_t lAlignment)
{
    Label(lText, lLeft, lTop, lWidth, lHeight, lFont, lColor, lDefaultColor, lAlignment, false, false);
}

void PubF::DrawTextWrap(const vx::String& lText, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                        Vector3 lFont, Color lColor, Color lDefaultColor, int32_t lAlignment)
{
    Label(lText, lLeft, lTop, lWidth, lHeight, lFont, lColor, lDefaultColor, lAlignment, true, false);
}

void PubF::DrawText2(const vx::String& lText, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                     Vector3 lFont, Color lColor, Color lDefaultColor, int32_t lAlignment)
{
    Label(lText, lLeft, lTop, lWidth, lHeight, lFont, lColor, lDefaultColor, lAlignment, false, true);
}

void PubF::DrawName(const vx::String& lName, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                    int32_t lFontSize, Color lColor, Color lDefaultColor, int32_t lAlignment)
{
    ApplyColor(lColor, lDefaultColor);
    int32_t language = NameLanguage(lName);
    Vector3 font;
    // Slot 0 and digits beyond the skin list fall back to the current language. The first
    // character is left out of the drawn name either way.
    if (language >= 1 && language < MainSkin->Length())
    {
        // The test includes the leading digit, which passes it, so a plain ASCII name is drawn
        // with slot 1 whatever its digit. The font is looked up after this, because it depends on
        // the final slot.
        if (CheckisEnglish(lName) || VisibleName(lName) == vx::String("<unknown>"))
            language = 1;
        UseSkin(language);
        font = TxtF::Init_NameFont(lFontSize, language);
    }
    else
    {
        UseSkin(gLang);
        font = TxtF::Init_NameFont(lFontSize, gLang);
    }
    SetAlignment(lAlignment);
    ScaleMatrix(ALeft(font.x), ATop(font.y));
    GUI::Label(FontRect(lLeft, lTop, lWidth, lHeight, font), VisibleName(lName));
    Finish(lDefaultColor);
}

vx::String PubF::InputText(const vx::String& lTextField, int32_t lLeft, int32_t lTop, int32_t lWidth,
                           int32_t lHeight, Vector3 lFont, Color lColor, Color lDefaultColor, int32_t lAlignment)
{
    ApplyColor(lColor, lDefaultColor);
    UseSkin(FontSkin(lFont));
    SetAlignment(lAlignment);
    ScaleMatrix(ALeft(lFont.x), ATop(lFont.y));
    // The field keeps no text of its own: the caller must store the result and pass it in again,
    // or typing is lost.
    const vx::String edited = GUI::TextField(FontRect(lLeft, lTop, lWidth, lHeight, lFont), lTextField);
    Finish(lDefaultColor);
    return edited;
}

vx::String PubF::InputName(const vx::String& lName, int32_t lLeft, int32_t lTop, int32_t lWidth, int32_t lHeight,
                           Vector3 lFont, Color lColor, Color lDefaultColor, int32_t lAlignment)
{
    ApplyColor(lColor, lDefaultColor);
    const int32_t language = NameLanguage(lName);
    UseSkin(language > 0 && language < MainSkin->Length() ? language : gLang);
    SetAlignment(lAlignment);
    ScaleMatrix(ALeft(lFont.x), ATop(lFont.y));
    const vx::String edited = GUI::TextField(FontRect(lLeft, lTop, lWidth, lHeight, lFont), VisibleName(lName));
    Finish(lDefaultColor);
    // Tagged with the current language, not the digit it came with: "2Ann" comes back as "1Ann"
    // when gLang is 1, even if nothing was typed. One digit is expected, as readers strip one
    // character.
    return CStr(gLang) + edited;
}
