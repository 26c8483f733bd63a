// Text: settings, layout through the text generator, pixel snapping,
// preferred sizes and the font texture notification.
#include "UI/Controls/Text.h"

#include "ScriptAPI/VexelEngine/Material.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
// Lays out a string through a text generator and turns the resulting pixel-space vertices into the
// graphic's mesh. The setters store a value and mark the text dirty, while the layout itself waits
// for OnFillVBO, which takes its input from GetGenerationSettings and its scale from
// get_pixelsPerUnit. The preferred sizes pass the same kind of settings to a second generator. An
// enabled text is tracked by FontUpdateTracker, whose FontTextureChanged call drops the cached
// layout unless OnFillVBO is in the middle of producing it.
vx::Ref<Material> Text::s_DefaultText;

Text::Text() : m_FontData(FontData::get_defaultFontData()), m_Text(u"") {}

vx::Ref<TextGenerator> Text::get_cachedTextGenerator()
{
    // Created on first use. The capacity comes from the text length at that moment and is not
    // revisited here when the text changes later.
    if (!m_TextCache)
    {
        m_TextCache = vx::New<TextGenerator>();
        if (m_Text.Length() != 0)
            m_TextCache->ConstructWithCapacity(m_Text.Length());
        else
            m_TextCache->Construct();
    }
    return m_TextCache;
}

vx::Ref<TextGenerator> Text::get_cachedTextGeneratorForLayout()
{
    if (!m_TextCacheForLayout)
    {
        m_TextCacheForLayout = vx::New<TextGenerator>();
        m_TextCacheForLayout->Construct();
    }
    return m_TextCacheForLayout;
}

vx::Ref<Material> Text::get_defaultMaterial()
{
    // Asked again once gone, as the graphics' default is.
    if (!Object::op_Implicit(s_DefaultText))
        s_DefaultText = Canvas::GetDefaultCanvasTextMaterial();
    return s_DefaultText;
}

void Text::ResetStaticState() { s_DefaultText = nullptr; }

vx::Ref<Texture> Text::get_mainTexture()
{
    // The font material's texture wins, because the glyph quads index into it. The text's own
    // material and then the base graphic's texture serve only when the font, its material or that
    // texture is missing.
    if (Object::op_Implicit(get_font()))
    {
        vx::Ref<Material> fontMaterial = vx::RefCast<Material>(get_font()->get_material());
        if (Object::op_Implicit(fontMaterial))
        {
            vx::Ref<Texture> texture = fontMaterial->get_mainTexture();
            if (Object::op_Implicit(texture))
                return texture;
        }
    }
    if (m_Material)
        return m_Material->get_mainTexture();
    return Graphic::get_mainTexture();
}

void Text::set_font(vx::Ref<Font> value)
{
    if (Object::op_Equality(m_FontData.m_Font, value))
        return;
    // Untracking has to run while m_Font still holds the old font and tracking after it holds the
    // new one, so that each call sees the font it concerns.
    FontUpdateTracker::UntrackText(vx::Ref<Text>(this));
    m_FontData.m_Font = value;
    FontUpdateTracker::TrackText(vx::Ref<Text>(this));
    SetAllDirty();
}

void Text::set_text(vx::String value)
{
    // Null and empty count as the same text, so going from one to the other dirties nothing, and
    // an empty string is stored in place of null.
    if (vx::String::IsNullOrEmpty(value))
    {
        if (vx::String::IsNullOrEmpty(m_Text))
            return;
        m_Text = vx::String(u"");
        SetVerticesDirty();
        return;
    }
    if (m_Text == value)
        return;
    m_Text = value;
    SetVerticesDirty();
    SetLayoutDirty();
}

// Generator pixels per rectangle unit, which OnFillVBO and the preferred sizes divide by, so it
// must not be zero. A dynamic font renders at the canvas scale. A fixed font has glyphs of one
// size and is stretched instead: a font made at 16 and asked for 32 gives 16 / 32 = 0.5, and each
// pixel then covers 2 units.
float Text::get_pixelsPerUnit()
{
    const vx::Ref<Canvas> c = get_canvas();
    if (!Object::op_Implicit(c))
        return 1.0f;
    const vx::Ref<Font> font = get_font();
    if (Object::op_Implicit(font) && !font->get_dynamic())
    {
        // Guards the division below. The test on the font's own size likewise prevents a result of
        // zero, which callers would divide by.
        if (m_FontData.m_FontSize <= 0)
            return 1.0f;
        const int32_t own = font->get_fontSize();
        if (own <= 0)
            return 1.0f;
        return float(own) / float(m_FontData.m_FontSize);
    }
    return c->get_scaleFactor();
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings;
    settings.generationExtents = extents;
    const vx::Ref<Font> font = get_font();
    // Sizes are passed on for dynamic fonts alone. A fixed font leaves these fields at their
    // defaults and gets its requested size through the scale from get_pixelsPerUnit.
    if (Object::op_Implicit(font) && font->get_dynamic())
    {
        settings.fontSize = m_FontData.m_FontSize;
        settings.resizeTextMinSize = m_FontData.m_MinSize;
        settings.resizeTextMaxSize = m_FontData.m_MaxSize;
    }
    settings.textAnchor = m_FontData.m_Alignment;
    settings.scaleFactor = get_pixelsPerUnit();
    settings.color = m_Color;
    settings.font = font;
    const vx::Ref<RectTransform> rect = get_rectTransform();
    settings.pivot = rect ? rect->get_pivot() : Vector2();
    settings.richText = m_FontData.m_RichText;
    settings.lineSpacing = m_FontData.m_LineSpacing;
    settings.fontStyle = m_FontData.m_FontStyle;
    settings.resizeTextForBestFit = m_FontData.m_BestFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = m_FontData.m_HorizontalOverflow;
    settings.verticalOverflow = m_FontData.m_VerticalOverflow;
    return settings;
}

// Maps an alignment to a point in the unit square, with x running from left to right and y from
// bottom to top, so UpperLeft is (0, 1). A value outside the enum falls back to the lower left
// corner. OnFillVBO compares the results exactly with 0 and 1.
Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    switch (anchor)
    {
    case TextAnchor_UpperLeft: return Vector2(0.0f, 1.0f);
    case TextAnchor_UpperCenter: return Vector2(0.5f, 1.0f);
    case TextAnchor_UpperRight: return Vector2(1.0f, 1.0f);
    case TextAnchor_MiddleLeft: return Vector2(0.0f, 0.5f);
    case TextAnchor_MiddleCenter: return Vector2(0.5f, 0.5f);
    case TextAnchor_MiddleRight: return Vector2(1.0f, 0.5f);
    case TextAnchor_LowerLeft: return Vector2(0.0f, 0.0f);
    case TextAnchor_LowerCenter: return Vector2(0.5f, 0.0f);
    case TextAnchor_LowerRight: return Vector2(1.0f, 0.0f);
    }
    return Vector2(0.0f, 0.0f);
}

void Text::FontTextureChanged()
{
    // A text whose engine object is gone takes itself out of the tracker here, so it is not
    // notified again.
    if (!Object::op_Implicit(vx::Ref<Object>(this)))
    {
        FontUpdateTracker::UntrackText(vx::Ref<Text>(this));
        return;
    }
    if (m_DisableFontTextureChangedCallback)
        return;
    // Done before the activity test, so an inactive text does not keep a layout whose glyph
    // coordinates refer to the old texture.
    get_cachedTextGenerator()->Invalidate();
    if (!IsActive())
        return;
    // During a canvas rebuild the mesh is refilled on the spot, as dirtying would ask for a
    // rebuild while one is running. Otherwise the normal dirty path is taken.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // The text was untracked while disabled and may have missed a rebuild of the font texture, so
    // the cached layout cannot be relied on.
    get_cachedTextGenerator()->Invalidate();
    FontUpdateTracker::TrackText(vx::Ref<Text>(this));
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(vx::Ref<Text>(this));
    MaskableGraphic::OnDisable();
}

void Text::UpdateGeometry()
{
    // Without a font the renderer keeps what it had.
    if (Object::op_Implicit(get_font()))
        Graphic::UpdateGeometry();
}

void Text::OnFillVBO(std::vector<UIVertex>& vbo)
{
    if (!Object::op_Implicit(get_font()))
        return;
    const vx::Ref<RectTransform> rect = get_rectTransform();
    if (!rect)
        return;
    // A rebuild of the font's texture caused by this very layout must not
    // invalidate the layout it is part of.
    m_DisableFontTextureChangedCallback = true;
    // Clears the flag on every way out of the function, including an exception from the generator.
    // Left set, it would make FontTextureChanged ignore later rebuilds.
    struct Reenable
    {
        bool& flag;
        ~Reenable() { flag = false; }
    } reenable{m_DisableFontTextureChangedCallback};

    const Rect extentsRect = rect->get_rect();
    const vx::Ref<TextGenerator> generator = get_cachedTextGenerator();
    generator->Populate(m_Text, GetGenerationSettings(Vector2(extentsRect.width(), extentsRect.height())));

    const Rect r = rect->get_rect();
    const Vector2 pivot = GetTextAnchorPivot(m_FontData.m_Alignment);
    // Picks the corner to snap: the right edge only for right alignments, the bottom edge only for
    // lower ones. Centred text therefore uses the left edge and middle text the top edge, so
    // MiddleCenter snaps at (xMin, yMax).
    Vector2 refPoint(pivot.x == 1.0f ? r.xMax() : r.xMin(), pivot.y == 0.0f ? r.yMin() : r.yMax());
    const Vector2 adjusted = PixelAdjustPoint(refPoint);
    // The distance from that corner to its pixel-adjusted place. Moving the whole block by one
    // offset keeps the spacing between glyphs intact.
    const Vector2 offset(adjusted.x - refPoint.x, adjusted.y - refPoint.y);

    const vx::Ref<vx::List<UIVertex>> verts = generator->get_verts();
    const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
    const bool snap = !(offset == Vector2(0.0f, 0.0f));
    const int32_t count = verts->Count();
    vbo.reserve(vbo.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        UIVertex v = (*verts)[i];
        // Scaling comes before the offset, because the offset is already in rectangle units. With
        // a scale factor of 2, a vertex at pixel 50 lands at unit 25 and is then shifted.
        v.position = Vector3(v.position.x * unitsPerPixel, v.position.y * unitsPerPixel, v.position.z * unitsPerPixel);
        if (snap)
        {
            v.position.x += offset.x;
            v.position.y += offset.y;
        }
        vbo.push_back(v);
    }
}

float Text::get_preferredWidth()
{
    // Zero extents, as the width is asked for without any given rectangle. The generator answers
    // in pixels, so 120 at a scale factor of 2 becomes 60 units.
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(0.0f, 0.0f));
    return get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    const vx::Ref<RectTransform> rect = get_rectTransform();
    // The height depends on where lines wrap, so it is measured at the rectangle's current width.
    // That width has to be settled before this is asked.
    const float width = rect ? rect->get_rect().width() : 0.0f;
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(width, 0.0f));
    return get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) / get_pixelsPerUnit();
}

VX_REGISTER_CLASS(Text, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_IMPLEMENTS(ISerializationCallbackReceiverClass());
    VX_METHOD(OnBeforeSerialize);
    VX_METHOD(OnAfterDeserialize);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    // Each attribute line applies to the field registered just above it, so the pairs must stay
    // together when fields are added or moved.
    VX_FIELD(m_FontData, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Text, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_text);
    VX_METHOD(set_text);
    VX_METHOD(get_font);
    VX_METHOD(set_font);
    VX_METHOD(FontTextureChanged);
}
}
