// The native GUI style: fonts, text generators, measuring and the placement
// of image and text inside a rectangle.
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "Runtime/BaseClasses/ObjectTableEpoch.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIRounding.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUITextGenerator.h"
#include "Runtime/IMGUI/GUITextMeshSource.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
PPtr<Font> sDefaultFont;
PPtr<Font> sBuiltinFont;
// Remembers what sDefaultFont last led to, as m_ReachedFont does for a style's own font. All
// styles share this one record.
GUIStyle::ReachedFont sReachedDefaultFont;

__attribute__((always_inline)) inline Font* Reach(const PPtr<Font>& reference, GUIStyle::ReachedFont& reached)
{
    return ReachGUIObject(reference, reached);
}

// The two fixed layout values the GUI asks text layout for: tab size and
// line spacing; and the derived-from-anchor alignment.
constexpr float kTabSize = 16.0f;
constexpr float kLineSpacing = 1.0f;
constexpr int kAlignmentFromAnchor = 3;

float RoundStyleHalfUp(float v) { return IMGUI::RoundHalfUp(v); }

// A NaN fails both comparisons and comes back unchanged.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The cast relies on the class ID restricting the search to fonts. A null result passes through it
// unchanged.
Font* FindBuiltinFontResource() { return static_cast<Font*>(FindGUIBuiltinResource(Font::kClassID, "Arial.ttf")); }
}

Object* FindGUIBuiltinResource(int classID, const char* name)
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    return resources != nullptr ? resources->GetResource(classID, name) : nullptr;
}

Vector2f GetContentImageSize(const GUIContent& content)
{
    if (content.m_Image.IsNull())
        return Vector2f(0, 0);
    // A reference that is set can still lead to no object, so the resolved pointer needs its own
    // test after IsNull.
    Texture* image = content.m_Image;
    if (image == nullptr)
        return Vector2f(0, 0);
    return Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
}

// ---------------------------------------------------------------- fonts

Font* GUIStyle::GetBuiltinFont()
{
    // The remembered reference is resolved on every call. If it no longer leads to a font, the
    // resource is searched for again.
    if (Font* font = sBuiltinFont)
        return font;
    Font* font = FindBuiltinFontResource();
    sBuiltinFont = PPtr<Font>(font);
    // A failed search leaves a null reference behind, so the next call searches and logs again.
    if (font == nullptr)
        DebugStringToFile("Couldn't load default font or font material!", 0, "", 0, kLogModeError);
    return font;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    // Null selects the built-in font resource directly, not through GetBuiltinFont, so a failed
    // search here logs nothing and leaves sBuiltinFont alone.
    sDefaultFont = PPtr<Font>(font != nullptr ? font : FindBuiltinFontResource());
}

Font* GUIStyle::GetDefaultFont() { return sDefaultFont; }

void ForgetGUIStyleFonts()
{
    // Afterwards CurrentFontOf falls through to GetBuiltinFont for a style without its own font,
    // until SetDefaultFont is called again.
    sDefaultFont = PPtr<Font>();
    sBuiltinFont = PPtr<Font>();
}

namespace
{
// The style's font, else the default font, else the built-in one; in line
// where every control's text request asks for it.
__attribute__((always_inline)) inline Font* CurrentFontOf(const GUIStyle& style)
{
    // Each step tests the object reached, not the reference, so a style whose font reference leads
    // nowhere still gets the default font.
    if (Font* font = Reach(style.m_Font, style.m_ReachedFont))
        return font;
    if (Font* font = Reach(sDefaultFont, sReachedDefaultFont))
        return font;
    return GUIStyle::GetBuiltinFont();
}
}

Font* GUIStyle::GetCurrentFont() const { return CurrentFontOf(*this); }

float GUIStyle::GetLineHeight() const
{
    Font* font = GetCurrentFont();
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

// ---------------------------------------------------------------- generators

namespace
{
// The width a wrapped text may take in the rectangle: all of it, less the
// room the image takes to its left.
float WrapWidthIn(const Rectf& rect, const GUIContent& content, int imagePosition)
{
    float wrapWidth = rect.width;
    if (imagePosition == kImageLeft)
    {
        const Vector2f image = GetContentImageSize(content);
        // Both sizes are divisors below, so an image with an empty side takes no room.
        if (image.x > 0 && image.y > 0)
        {
            // The text's width is not known yet, so the image is fitted to the whole rectangle,
            // while CalcContentRects fits it to what the text leaves. A 40 by 40 image in a 200 by
            // 20 rectangle gets k = min(0.5, 5) = 0.5, takes 20 and leaves 180 for the text.
            const float k = Clamp01(std::min(rect.height / image.y, rect.width / image.x));
            wrapWidth -= RoundStyleHalfUp(image.x * k);
        }
    }
    return wrapWidth;
}
}

GUITextGenerator* IMGUI::GetGenerator(const Rectf& rect, const GUIContent& content, Font* font, int anchor,
                                      bool wordWrap, bool richText, ColorRGBA32 color, int fontSize, int fontStyle,
                                      int imagePosition)
{
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        // Callers must be ready for null. Only a wrapping image-only request gets it here; without
        // wrapping the text is requested as usual.
        if (imagePosition == kImageOnly)
            return nullptr;
        // The rectangle is used as given. GUIStyle::GetGenerator removes the style's padding
        // first, so a caller wanting the same line breaks must pass the padded rectangle.
        wrapWidth = WrapWidthIn(rect, content, imagePosition);
    }
    return GetGUITextGenerator(content.m_Text, font, anchor, kAlignmentFromAnchor, wrapWidth, kTabSize, kLineSpacing,
                               richText, true, color, fontSize, fontStyle);
}

// IMGUI::GetGenerator for the style's own settings, in one call: every
// control asks for its text here in every event, and the padded rectangle
// matters only to a wrapped text. With the text mesh cache installed the
// cache is asked here, in line, as its source function would ask it.
GUITextGenerator* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const
{
    Font* font = CurrentFontOf(*this);
    float wrapWidth = 0.0f;
    if (m_WordWrap)
    {
        if (m_ImagePosition == kImageOnly)
            return nullptr;
        wrapWidth = WrapWidthIn(GetPaddedRect(rect), content, m_ImagePosition);
    }
    // Both branches must pass the same arguments, or text would change with the source installed.
    if (GetGUITextGeneratorSource() == &GUITextFromTextMeshCache)
        return GUITextMeshSource::Get(content.m_Text, font, m_Alignment, kAlignmentFromAnchor, wrapWidth, kTabSize,
                                      kLineSpacing, m_RichText, true, color, m_FontSize, m_FontStyle);
    return GetGUITextGenerator(content.m_Text, font, m_Alignment, kAlignmentFromAnchor, wrapWidth, kTabSize,
                               kLineSpacing, m_RichText, true, color, m_FontSize, m_FontStyle);
}

GUITextGenerator* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content) const
{
    const GUIState& state = GetGUIState();
    const OnGUIState& gui = state.m_OnGUIState;
    ColorRGBAf c = m_Normal.m_TextColor;
    c.r *= gui.m_Color.r * gui.m_ContentColor.r;
    c.g *= gui.m_Color.g * gui.m_ContentColor.g;
    c.b *= gui.m_Color.b * gui.m_ContentColor.b;
    c.a *= gui.m_Color.a * gui.m_ContentColor.a;
    // Halving comes after the tints: a text alpha of 1 under a GUI alpha of 0.8 becomes 0.4 when
    // disabled, which TintBytes turns into 102.
    if (gui.m_Enabled == 0)
        c.a *= 0.5f;
    return GetGenerator(rect, content, IMGUI::TintBytes(c));
}

// ---------------------------------------------------------------- measuring

Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    // Measuring can be skipped only when both sides are fixed. With one fixed side the other still
    // depends on the content.
    if (m_FixedWidth != 0 && m_FixedHeight != 0)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f text(0, 0);
    if (content.m_Text.length != 0 && m_ImagePosition != kImageOnly)
        if (GUITextGenerator* generator = GetGenerator(Rectf(0, 0, 0, 0), content))
            text = generator->GetSize();
    const Vector2f image = m_ImagePosition == kTextOnly ? Vector2f(0, 0) : GetContentImageSize(content);
    Vector2f size(0, 0);
    switch (m_ImagePosition)
    {
    // The image counts at its full texture size, since there is no rectangle yet to scale it to.
    case kImageLeft: size = Vector2f(text.x + image.x, std::max(text.y, image.y)); break;
    case kImageAbove: size = Vector2f(std::max(image.x, text.x), text.y + image.y); break;
    case kImageOnly: size = image; break;
    case kTextOnly: size = text; break;
    default: break;
    }
    // Empty content is still one line tall: with a line spacing of 15 and padding of 3 above and
    // below, the height is 21.
    if (m_ImagePosition != kImageOnly && content.m_Text.length == 0 && content.m_Image.IsNull())
    {
        Font* font = GetCurrentFont();
        size.y = font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
    }
    // A fixed side replaces the measured size and its padding together; padding is not added to
    // it.
    const float width = m_FixedWidth != 0 ? m_FixedWidth : size.x + float(m_Padding.m_Left + m_Padding.m_Right);
    const float height = m_FixedHeight != 0 ? m_FixedHeight : size.y + float(m_Padding.m_Top + m_Padding.m_Bottom);
    return Vector2f(width, height);
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0)
        return m_FixedHeight;
    const float ih = GetContentImageSize(content).y;
    float th = 0.0f;
    // The width is the outer one, as GetGenerator takes the padding off: 200 with 10 on each side
    // wraps at 180. The height of 1000 only matters to WrapWidthIn, where it keeps ordinary images
    // from being scaled down by height.
    if (GUITextGenerator* generator = GetGenerator(Rectf(0, 0, width, 1000), content))
        th = generator->GetSize().y;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
    case kImageLeft: height = std::max(th, ih); break;
    case kImageAbove: height = ih + th; break;
    case kImageOnly: height = ih; break;
    case kTextOnly: height = th; break;
    default: break;
    }
    return height + float(m_Padding.m_Top + m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const
{
    if (m_FixedWidth != 0)
    {
        *minWidth = *maxWidth = m_FixedWidth;
        return;
    }
    // Font size and style count only when the style's own font is reached. With a fallback font,
    // zeros are passed instead.
    const bool ownFont = Reach(m_Font, m_ReachedFont) != nullptr;
    float measured = 0.0f;
    // A wrap width of 0 measures the text unwrapped, which gives the widest size the content can
    // use.
    if (GUITextGenerator* generator =
            GetGUITextGenerator(content.m_Text, GetCurrentFont(), m_Alignment, kAlignmentFromAnchor, 0.0f, kTabSize,
                                kLineSpacing, m_RichText, true, ColorRGBA32(255, 255, 255, 255),
                                ownFont ? m_FontSize : 0, ownFont ? m_FontStyle : 0))
        measured = generator->GetSize().x;
    // Wrapping text may shrink to 32 but is never asked for more than it needs: a measured 120
    // gives 32 to 120, a measured 20 gives 20 for both.
    float low = m_WordWrap ? std::min(measured, 32.0f) : measured;
    float high = measured;
    const float iw = GetContentImageSize(content).x;
    // Without an image the text's widths stand, even for an image-only style.
    if (iw > 0)
    {
        switch (m_ImagePosition)
        {
        case kImageOnly: low = high = iw; break;
        case kImageAbove:
            low = std::max(iw, low);
            high = std::max(iw, high);
            break;
        case kImageLeft:
            low += iw;
            high += iw;
            break;
        default: break;
        }
    }
    const float padding = float(m_Padding.m_Left + m_Padding.m_Right);
    *minWidth = low + padding;
    *maxWidth = high + padding;
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& position, const GUIContent& content, int cursorIndex) const
{
    GUITextGenerator* generator = GetGenerator(position, content);
    if (generator == nullptr)
        return Vector2f(0, 0);
    // The generator gets the full position and pads it itself, while the cursor lookup needs the
    // padded rectangle. The content offset is unknown to both and is added last.
    const Vector2f p = generator->GetCursorPosition(GetPaddedRect(position), cursorIndex);
    return Vector2f(p.x + m_ContentOffset.x, p.y + m_ContentOffset.y);
}

// ---------------------------------------------------------------- placement

void GUIStyle::CalcContentRects(const Rectf& R, Vector2f imageSize, Vector2f textSize, Rectf& imageRect,
                                Rectf& textRect, float& contentWidth, float& contentHeight, int imagePosition,
                                int anchor, Vector2f o)
{
    // The image and text rectangles are written only for a part with a width above 0, so the
    // caller must set them beforehand. Changes to the image-left or text-only steps must be
    // repeated in PlaceTextAlone, which has to give the same result.
    float iw = imageSize.x, ih = imageSize.y;
    const float tw = textSize.x, th = textSize.y;
    float cw = 0.0f, ch = 0.0f;
    // Changes iw and ih in place, so the content size and rectangles below use the scaled, rounded
    // image.
    auto scale = [&](float k) {
        iw = RoundStyleHalfUp(iw * k);
        ih = RoundStyleHalfUp(ih * k);
    };
    switch (imagePosition)
    {
    case kImageLeft:
        // The text keeps its size and the image gives way; text wider than R scales it to 0. With
        // R 100 by 20, text 60 by 15 and a 64 by 64 image, the scale is min(40/64, 20/64) =
        // 0.3125, the image becomes 20 by 20 and the content 80 by 20.
        if (iw > 0)
            scale(Clamp01(std::min((R.width - tw) / iw, R.height / ih)));
        cw = tw + iw;
        ch = std::max(ih, th);
        break;
    case kImageAbove:
        if (iw > 0)
            scale(Clamp01(std::min(R.width / iw, (R.height - th) / ih)));
        cw = std::max(iw, tw);
        ch = th + ih;
        break;
    case kImageOnly:
        // The cap of 1 means an image is shrunk to fit but never enlarged.
        if (iw > 0)
            scale(std::min(std::min(R.width / iw, R.height / ih), 1.0f));
        cw = iw;
        ch = ih;
        break;
    case kTextOnly:
        cw = tw;
        ch = th;
        break;
    // An unknown image position reports an empty content size and leaves both rectangles
    // untouched.
    default:
        contentWidth = contentHeight = 0.0f;
        return;
    }
    contentWidth = cw;
    contentHeight = ch;
    float rounded[4];
    // Content larger than R makes the free room negative, so a centred anchor overflows evenly:
    // width 120 in 100 starts 10 to the left of R.
    IMGUI::RoundedContentCorner(R, anchor, cw, ch, o, rounded);
    const float X0 = rounded[0];
    const float Y0 = rounded[1];
    switch (imagePosition)
    {
    case kImageLeft:
        if (iw > 0)
            imageRect = Rectf(X0, Y0 + (ch - ih) * 0.5f, iw, ih);
        // The text starts one unit past the image, a gap contentWidth does not include. In the 80
        // by 20 example, centred in R at the origin, X0 is 10, the image sits at 10 and the text
        // at 31, with y at 2.5.
        if (tw > 0)
            textRect = Rectf(iw > 0 ? X0 + iw + 1 : X0, Y0 + (ch - th) * 0.5f, tw, th);
        break;
    case kImageAbove:
        // Centring can land on a half again after the corner was rounded, so x is rounded once
        // more: an image 16 wide over text 51 wide is moved by 17.5, which becomes 18.
        if (iw > 0)
            imageRect = Rectf(RoundStyleHalfUp(X0 + (cw - iw) * 0.5f), Y0, iw, ih);
        if (tw > 0)
            textRect = Rectf(RoundStyleHalfUp(X0 + (cw - tw) * 0.5f), Y0 + ih, tw, th);
        break;
    case kImageOnly:
        if (iw > 0)
            imageRect = Rectf(RoundStyleHalfUp(X0 + (cw - iw) * 0.5f), Y0, iw, ih);
        break;
    case kTextOnly:
        if (tw > 0)
            textRect = Rectf(X0, Y0, tw, th);
        break;
    default: break;
    }
}
