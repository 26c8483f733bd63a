// Drawing a native GUI style: the look an event calls for, the nine-sliced
// background with its overflow, image and text with clipping and tooltips;
// the three GUI materials and the built-in skin.
#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIDrawBatch.h"
#include "Runtime/IMGUI/GUIRounding.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextGenerator.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;

Texture2D* BackgroundOf(const GUIStyleState& state)
{
    return ReachGUIObject(state.m_Background, state.m_ReachedBackground);
}

bool HasBackground(const GUIStyleState& state) { return BackgroundOf(state) != nullptr; }

bool Inside(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// Four lanes in one step, stored at once: the product is read back whole
// as a tint (TintBytes) right after, which waits out four separate stores.
ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    ColorRGBAf product;
    _mm_storeu_ps(&product.r, _mm_mul_ps(_mm_loadu_ps(&a.r), _mm_loadu_ps(&b.r)));
    return product;
}

Vexel::Material* MakeGUIMaterial(const char* shaderName)
{
    Shader* shader = static_cast<Shader*>(FindGUIBuiltinResource(Shader::kClassID, shaderName));
    if (shader == nullptr)
        return nullptr;
    Vexel::Material* material = Vexel::Material::CreateMaterial(shader, 13);
    InitializeGUIClipTexture();
    return material;
}

// The intersection, sizes never below 0.
Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, x1 > x0 ? x1 - x0 : 0.0f, y1 > y0 ? y1 - y0 : 0.0f);
}

PPtr<Object> sBuiltinSkins[3];

// The font's own texture, reached as a style reaches its font (every drawn
// text asks); a font without one finds it as Font::GetTexture does.
Texture* FontTexture(const Font& font)
{
    static GUIReachedObject<Texture> reached;
    if (Texture* texture = ReachGUIObject(font.m_Texture, reached))
        return texture;
    return font.GetTexture();
}
}

namespace
{
// Kept by instance id: a material the engine destroyed (an object model
// shut down and started again in one process) is made anew. Every drawn
// control reaches one or two of them (see GUIReachedObject.h).
struct MaterialSlot
{
    PPtr<Vexel::Material> material;
    GUIReachedObject<Vexel::Material> reached;
};
MaterialSlot sBlitMaterial, sBlendMaterial, sClipTextMaterial;

Vexel::Material* GetOrMake(MaterialSlot& slot, const char* shaderName)
{
    if (Vexel::Material* material = ReachGUIObject(slot.material, slot.reached))
    {
        InitializeGUIClipTexture();
        return material;
    }
    Vexel::Material* material = MakeGUIMaterial(shaderName);
    slot.material = PPtr<Vexel::Material>(material);
    return material;
}
}

Vexel::Material* GetGUIBlitMaterial() { return GetOrMake(sBlitMaterial, "Internal-GUITextureBlit.shader"); }
Vexel::Material* GetGUIBlendMaterial() { return GetOrMake(sBlendMaterial, "Internal-GUITextureClip.shader"); }
Vexel::Material* GetGUIClipTextMaterial() { return GetOrMake(sClipTextMaterial, "Internal-GUITextureClipText.shader"); }

void ForgetGUIResources()
{
    sBlitMaterial.material = sBlendMaterial.material = sClipTextMaterial.material = PPtr<Vexel::Material>();
    for (PPtr<Object>& skin : sBuiltinSkins)
        skin = PPtr<Object>();
    ForgetGUIClipTexture();
    ForgetGUIStyleFonts();
    ForgetGUITextureMaterial();
}

void DrawClippedTexture(const Rectf& rect, Texture* texture, float left, float right, float top, float bottom,
                        const ColorRGBAf& color)
{
    Vexel::Material* material = GetGUIBlendMaterial();
    if (texture != nullptr && material != nullptr && IsGfxDevice())
    {
        GUITextureGridLines lines;
        MakeGUITextureGridLines(rect, *texture, Rectf(0, 0, 1, 1), int(left), int(right), int(top), int(bottom),
                                IMGUI::TintBytes(color), lines);
        if (GUIDrawBatch::AddRectangle(lines, MakeGUITextureBinding(*texture), *material))
            return;
    }
    // After what is held, which may share the material.
    GUIDrawBatch::Flush();
    DrawGUITexture(rect, texture, int(left), int(right), int(top), int(bottom), IMGUI::TintBytes(color), material);
}

Object* GetBuiltinSkin(int skinMode)
{
    if (static_cast<Object*>(sBuiltinSkins[0]) == nullptr)
        sBuiltinSkins[0] = PPtr<Object>(FindGUIBuiltinResource(kMonoBehaviourClassID, "GameSkin/GameSkin.guiskin"));
    if (skinMode < 0 || skinMode > 2)
        return nullptr;
    return sBuiltinSkins[skinMode];
}

Object* GetDefaultSkin(int) { return GetBuiltinSkin(0); }

// ---------------------------------------------------------------- looks

const GUIStyleState& GUIStyle::GetGUIStyleState(const GUIState& state, bool isHover, bool isActive, bool on,
                                                bool hasKeyboardFocus) const
{
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState* candidate = nullptr;
    if (isHover && HasBackground(hover))
        candidate = &hover;
    if (hasKeyboardFocus)
    {
        if (HasBackground(focused))
            candidate = &focused;
        else if (HasBackground(hover))
            candidate = &hover;
    }
    if (isActive && isHover && HasBackground(active))
        candidate = &active;
    if (state.m_OnGUIState.m_Enabled == 0)
        candidate = nullptr;
    if (candidate != nullptr && HasBackground(*candidate))
        return *candidate;
    if (on && HasBackground(m_OnNormal))
        return m_OnNormal;
    return m_Normal;
}

// ---------------------------------------------------------------- drawing

void GUIStyle::Draw(GUIState& state, const Rectf& P, const GUIContent& content, int id, bool on) const
{
    const Vector2f m = state.GetCurrentEvent().mousePosition;
    const bool inside = Inside(P, m);
    const bool insideClip = state.GetClipState().GetMouseInsideTop();
    const int hot = state.GetHotControl();
    bool isHover = false;
    if (inside && insideClip)
    {
        isHover = hot == id || hot == 0;
        state.m_MouseUsed = 1;
    }
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    const bool isActive = hot == id && enabled && inside;
    const bool hasKeyboardFocus =
        state.GetKeyboardControl() == id && enabled && state.m_OnGUIState.m_ShowKeyboardControl != 0;
    Draw(state, P, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.m_Tooltip.length != 0)
    {
        if ((inside && insideClip) || isActive || hot == id)
            state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
        if (hasKeyboardFocus)
            state.m_OnGUIState.SetKeyTooltip(content.m_Tooltip);
    }
}

void GUIStyle::Draw(GUIState& state, const Rectf& P, const GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const
{
    const float w = m_FixedWidth != 0 ? m_FixedWidth : P.width;
    const float h = m_FixedHeight != 0 ? m_FixedHeight : P.height;
    // The four edges rounded together.
    float rounded[4];
    IMGUI::RoundHalfUp4(P.x, P.x + w, P.y, P.y + h, rounded);
    const float x0 = rounded[0], x1 = rounded[1];
    const float y0 = rounded[2], y1 = rounded[3];
    const Rectf drawn(x0, y0, x1 - x0, y1 - y0);
    const Rectf& V = state.GetClipState().GetVisibleRect();
    // Written so that a rectangle whose edges are not numbers is skipped.
    if (!(y1 >= V.y && y0 <= V.y + V.height))
        return;
    const bool hover = isHover && state.m_EternalGUIState->m_HoverAllowed != 0;
    const GUIStyleState& look = GetGUIStyleState(state, hover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, drawn, look);
    DrawContent(state, drawn, content, look);
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& R, const GUIStyleState& look) const
{
    // Without a background nothing is drawn here: the content, drawn next,
    // sets the clip rectangle itself.
    Texture2D* background = BackgroundOf(look);
    if (background == nullptr)
        return;
    SetGUIClipRect(state.GetClipState().GetVisibleRect());
    ColorRGBAf color = Multiply(state.m_OnGUIState.m_Color, state.m_OnGUIState.m_BackgroundColor);
    if (state.m_OnGUIState.m_Enabled == 0)
        color.a *= 0.5f;
    DrawClippedTexture(m_Overflow.Add(R), background, float(m_Border.m_Left), float(m_Border.m_Right),
                       float(m_Border.m_Top), float(m_Border.m_Bottom), color);
}

void GUIStyle::DrawContent(GUIState& state, const Rectf& R, const GUIContent& content,
                           const GUIStyleState& look) const
{
    ColorRGBAf tint = Multiply(state.m_OnGUIState.m_Color, state.m_OnGUIState.m_ContentColor);
    ColorRGBAf textColor = Multiply(look.m_TextColor, tint);
    if (state.m_OnGUIState.m_Enabled == 0)
    {
        tint.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    GUITextGenerator* generator = nullptr;
    Vector2f textSize(0, 0);
    if (m_ImagePosition != kImageOnly && content.m_Text.length != 0)
    {
        generator = GetGenerator(R, content, IMGUI::TintBytes(textColor));
        if (generator != nullptr)
            textSize = generator->GetSize();
    }
    const Vector2f imageSize = m_ImagePosition == kTextOnly ? Vector2f(0, 0) : GetContentImageSize(content);
    Rectf imageRect(0, 0, 0, 0), textRect(0, 0, 0, 0);
    float cw = 0, ch = 0;
    const Rectf padded = GetPaddedRect(R);
    // Text alone (nearly every control) is placed in line.
    if (!PlaceTextAlone(padded, imageSize, textSize, textRect, cw, ch, m_ImagePosition, m_Alignment, m_ContentOffset))
        CalcContentRects(padded, imageSize, textSize, imageRect, textRect, cw, ch, m_ImagePosition, m_Alignment,
                         m_ContentOffset);
    const Rectf C = state.GetClipState().GetVisibleRect();
    bool clipped = false;
    if (m_TextClipping != 0 && (cw > padded.width || ch > padded.height))
    {
        const Rectf K = Intersect(Rectf(padded.x + m_ContentOffset.x, padded.y + m_ContentOffset.y, padded.width,
                                        padded.height),
                                  C);
        if (K.width == 0 || K.height == 0)
        {
            // Nothing of the content shows; the clip ends where a drawn
            // control leaves it, at the visible rectangle.
            SetGUIClipRect(C);
            return;
        }
        SetGUIClipRect(K);
        clipped = true;
    }
    else
        SetGUIClipRect(C);
    // Tested here too: without a device nothing is drawn, and the text's
    // drawing call sets up a frame of matrices before it finds that out.
    if (textRect.width != 0 && generator != nullptr && IsGfxDevice())
        RenderText(textRect, *generator);
    if (imageRect.width != 0)
        DrawClippedTexture(imageRect, content.m_Image, 0, 0, 0, 0, tint);
    if (clipped)
        SetGUIClipRect(C);
}

void GUIStyle::RenderText(const Rectf& rect, GUITextGenerator& generator) const
{
    // Without a device nothing is drawn, and the material is not made.
    if (!IsGfxDevice())
        return;
    Vexel::Material* material = GetGUIClipTextMaterial();
    if (material == nullptr)
        return;
    Font* font = GetCurrentFont();
    Texture* texture = font != nullptr ? FontTexture(*font) : nullptr;
    // Made where it is kept (a copy read the made binding back whole before
    // its stores had landed).
    const GUITextureBinding binding = texture != nullptr ? MakeGUITextureBinding(*texture) : GUITextureBinding();
    const GUITextureBinding* bound = texture != nullptr ? &binding : nullptr;
    {
        // Held as glyph rectangles where the text has them (a third of the
        // bytes for the flush to read), else as its corners.
        Rectf extent;
        TextGlyphQuads quads;
        if (generator.UseGlyphQuads(quads, extent))
        {
            if (GUIDrawBatch::AddGlyphQuads(quads, extent, generator.GetTextOffset(rect), bound, *material))
                return;
        }
        else
        {
            const void* vertices = nullptr;
            const uint16_t* indices = nullptr;
            uint32_t vertexCount = 0, indexCount = 0;
            if (generator.UseVertices(vertices, vertexCount, indices, indexCount, extent) &&
                GUIDrawBatch::AddText(static_cast<const GUITextureVertex*>(vertices), vertexCount, indices,
                                      indexCount, extent, generator.GetTextOffset(rect), bound, *material))
                return;
        }
    }
    // Drawn now, after what is held: held texts share this material, and
    // sending them from inside this draw's pass would leave their texture
    // on its sheet.
    GUIDrawBatch::Flush();
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view, world;
    std::copy(device.GetViewMatrix(), device.GetViewMatrix() + 16, view.GetPtr());
    std::copy(device.GetWorldMatrix(), device.GetWorldMatrix() + 16, world.GetPtr());
    const Vector2f offset = generator.GetTextOffset(rect);
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(offset.x, offset.y, 0));
    device.SetViewMatrix(translation.GetPtr());
    GUIDrawBatch::DrawTextPasses(*material, bound,
                                 [&](const ChannelAssigns& channels) { generator.RenderRaw(channels); });
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
}

void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf&)
{
    state.m_OnGUIState.SetMouseTooltip(tooltip);
}
