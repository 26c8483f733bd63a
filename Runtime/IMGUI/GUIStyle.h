// The native GUI style: eight looks (background and text colour), border,
// margin, padding and overflow, font, alignment, word wrap, clipping, image
// position, content offset and fixed sizes. It measures content, places
// image and text inside a rectangle, picks the look an event and the hot
// and keyboard controls call for, and draws it: the background nine-sliced
// with its overflow, then image and text, clipped when the style asks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include <emmintrin.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIReachedObject.h"
#include "Runtime/IMGUI/GUIRounding.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class GUIState;
class GUITextGenerator;
class Texture;
class Texture2D;
struct GUIContent;
class UTF16String;
namespace Vexel
{
class Material;
}

struct GUIStyleState
{
    static const char* GetTypeString() { return "GUIStyleState"; }
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor{0, 0, 0, 1};
    // What m_Background last led to (see GUIReachedObject.h): every drawn
    // control reaches its look's background. Not part of the look's data.
    mutable GUIReachedObject<Texture2D> m_ReachedBackground;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

struct RectOffset
{
    static const char* GetTypeString() { return "RectOffset"; }
    int m_Left = 0;
    int m_Right = 0;
    int m_Top = 0;
    int m_Bottom = 0;

    // The rectangle shrunk by the offsets (sizes may turn negative).
    Rectf Remove(const Rectf& r) const
    {
        return Rectf(r.x + float(m_Left), r.y + float(m_Top), r.width - float(m_Left) - float(m_Right),
                     r.height - float(m_Top) - float(m_Bottom));
    }
    Rectf Add(const Rectf& r) const
    {
        return Rectf(r.x - float(m_Left), r.y - float(m_Top), r.width + float(m_Left) + float(m_Right),
                     r.height + float(m_Top) + float(m_Bottom));
    }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }
};

enum ImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

class GUIStyle
{
public:
    static const char* GetTypeString() { return "GUIStyle"; }
    GUIStyle() = default;
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;

    // --- measuring and placement ---
    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const;
    Vector2f GetCursorPixelPosition(const Rectf& position, const GUIContent& content, int cursorIndex) const;
    float GetLineHeight() const;
    Font* GetCurrentFont() const;
    static Font* GetBuiltinFont();
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();
    // Measuring form: the normal look's text colour under the GUI colours.
    GUITextGenerator* GetGenerator(const Rectf& rect, const GUIContent& content) const;
    GUITextGenerator* GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const;
    static void CalcContentRects(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize, Rectf& imageRect,
                                 Rectf& textRect, float& contentWidth, float& contentHeight, int imagePosition,
                                 int anchor, Vector2f contentOffset);
    // CalcContentRects for content without an image (a zero image size) and
    // the image left of the text or no image place: what nearly every
    // control draws, placed in line by the same steps in the same order.
    // False (nothing written) for any other content; textRect is written
    // only for a text wider than nothing, as CalcContentRects writes it.
    static bool PlaceTextAlone(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize, Rectf& textRect,
                               float& contentWidth, float& contentHeight, int imagePosition, int anchor,
                               Vector2f contentOffset);
    Rectf GetPaddedRect(const Rectf& r) const { return m_Padding.Remove(r); }

    // --- drawing ---
    void Draw(GUIState& state, const Rectf& position, const GUIContent& content, int controlID, bool on) const;
    void Draw(GUIState& state, const Rectf& position, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    const GUIStyleState& GetGUIStyleState(const GUIState& state, bool isHover, bool isActive, bool on,
                                          bool hasKeyboardFocus) const;
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const;
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content,
                     const GUIStyleState& styleState) const;
    void RenderText(const Rectf& rect, GUITextGenerator& generator) const;
    static void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf& rect);

    // The eight looks by index (0 to 7): normal, hover, active, focused,
    // then the same four of the on state.
    GUIStyleState& GetStyleState(int index)
    {
        static constexpr GUIStyleState GUIStyle::*kStates[8] = {
            &GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,   &GUIStyle::m_Focused,
            &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
        return this->*kStates[index];
    }
    // The four offsets by index (0 to 3): border, margin, padding, overflow.
    RectOffset& GetRectOffset(int index)
    {
        static constexpr RectOffset GUIStyle::*kOffsets[4] = {&GUIStyle::m_Border, &GUIStyle::m_Margin,
                                                              &GUIStyle::m_Padding, &GUIStyle::m_Overflow};
        return this->*kOffsets[index];
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<Font> m_Font;
    int m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int m_TextClipping = 0;
    int m_ImagePosition = kImageLeft;
    Vector2f m_ContentOffset{0, 0};
    float m_FixedWidth = 0;
    float m_FixedHeight = 0;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // The object m_Font last led to (see GUIReachedObject.h): the style
    // reaches its font twice per control of every event. Not part of the
    // style's data.
    using ReachedFont = GUIReachedObject<Font>;
    mutable ReachedFont m_ReachedFont;
};

template <class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    // The states start on a multiple of four, whatever the name's length.
    transfer.Align();
    transfer.Transfer(m_Normal, "m_Normal");
    transfer.Transfer(m_Hover, "m_Hover");
    transfer.Transfer(m_Active, "m_Active");
    transfer.Transfer(m_Focused, "m_Focused");
    transfer.Transfer(m_OnNormal, "m_OnNormal");
    transfer.Transfer(m_OnHover, "m_OnHover");
    transfer.Transfer(m_OnActive, "m_OnActive");
    transfer.Transfer(m_OnFocused, "m_OnFocused");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}

namespace IMGUI
{
// An anchor's column and row as fractions of the free room, from a table:
// every control's content is placed by them in every event; an anchor out
// of range places at the start.
inline constexpr float kAnchorColumnFraction[9] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
inline constexpr float kAnchorRowFraction[9] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
inline float AnchorColumnFraction(int anchor) { return unsigned(anchor) <= 8u ? kAnchorColumnFraction[anchor] : 0.0f; }
inline float AnchorRowFraction(int anchor) { return unsigned(anchor) <= 8u ? kAnchorRowFraction[anchor] : 0.0f; }
// The corner of content cw by ch placed in R by the anchor and moved by o,
// both coordinates rounded together (x in rounded[0], y in rounded[1]).
inline void RoundedContentCorner(const Rectf& R, int anchor, float cw, float ch, Vector2f o, float rounded[4])
{
    RoundHalfUp4(R.x + AnchorColumnFraction(anchor) * (R.width - cw) + o.x,
                 R.y + AnchorRowFraction(anchor) * (R.height - ch) + o.y, 0.0f, 0.0f, rounded);
}
// ColorRGBA32::Set for the GUI's text and texture tints (two or three of
// them for every drawn control), its four channels in one step; in line,
// so that a tint made just before is not read back from memory.
inline ColorRGBA32 TintBytes(const ColorRGBAf& color)
{
    static_assert(sizeof(ColorRGBAf) == 16, "a colour is four floats");
    // The four channels at once, as ColorRGBA32::Set takes each: below 0
    // and not a number give 0 (the maximum gives its second operand for a
    // NaN), above 1 gives 255, else the product rounded half up.
    const __m128 channels = _mm_loadu_ps(&color.r);
    const __m128 clamped = _mm_min_ps(_mm_max_ps(channels, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), _mm_setzero_si128());
    return ColorRGBA32(uint32_t(_mm_cvtsi128_si32(packed)));
}
GUITextGenerator* GetGenerator(const Rectf& rect, const GUIContent& content, Font* font, int anchor, bool wordWrap,
                               bool richText, ColorRGBA32 color, int fontSize, int fontStyle, int imagePosition);
}

inline bool GUIStyle::PlaceTextAlone(const Rectf& R, Vector2f imageSize, Vector2f textSize, Rectf& textRect,
                                     float& contentWidth, float& contentHeight, int imagePosition, int anchor,
                                     Vector2f o)
{
    if (!(imageSize.x == 0 && imageSize.y == 0) || (imagePosition != kImageLeft && imagePosition != kTextOnly))
        return false;
    const bool left = imagePosition == kImageLeft;
    const float tw = textSize.x, th = textSize.y;
    const float cw = left ? tw + imageSize.x : tw;
    const float ch = left ? std::max(imageSize.y, th) : th;
    contentWidth = cw;
    contentHeight = ch;
    float rounded[4];
    IMGUI::RoundedContentCorner(R, anchor, cw, ch, o, rounded);
    if (tw > 0)
        textRect = Rectf(rounded[0], left ? rounded[1] + (ch - th) * 0.5f : rounded[1], tw, th);
    return true;
}

// A built-in resource by class and name; null without the built-in
// resources (or without that resource).
Object* FindGUIBuiltinResource(int classID, const char* name);

// The size of the content's image texture, (0, 0) without one.
Vector2f GetContentImageSize(const GUIContent& content);

// Materials every GUI texture and text is drawn with, made on first use.
Vexel::Material* GetGUIBlitMaterial();
Vexel::Material* GetGUIBlendMaterial();
Vexel::Material* GetGUIClipTextMaterial();
// A nine-sliced texture drawn with the blend material.
void DrawClippedTexture(const Rectf& rect, Texture* texture, float left, float right, float top, float bottom,
                        const ColorRGBAf& color);
// The built-in skin object of a mode (only mode 0 has one), or null.
Object* GetBuiltinSkin(int skinMode);
// Forgets the materials, clip texture, fonts and skin made or found on
// first use (the engine's shutdown; a later start makes them again).
void ForgetGUIResources();
void ForgetGUIStyleFonts();
Object* GetDefaultSkin(int skinMode);
