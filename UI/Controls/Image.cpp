// Image's properties, native size and its simple and nine-sliced vertex
// generators; RawImage's quad.
#include "UI/Controls/Image.h"

#include "ScriptAPI/VexelEngine/Mathf.h"
#include "UI/Controls/SetPropertyUtility.h"

namespace VexelEngine::UI
{
Vector2 Image::s_VertScratch[4];
Vector2 Image::s_UVScratch[4];

void Image::set_sprite(vx::Ref<Sprite> value)
{
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        SetAllDirty();
}

vx::Ref<Sprite> Image::get_overrideSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }

void Image::set_overrideSprite(vx::Ref<Sprite> value)
{
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        SetAllDirty();
}

void Image::set_type(Type value)
{
    if (SetPropertyUtility::SetStruct(m_Type, value))
        SetVerticesDirty();
}

void Image::set_preserveAspect(bool value)
{
    if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
        SetVerticesDirty();
}

void Image::set_fillCenter(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillCenter, value))
        SetVerticesDirty();
}

void Image::set_fillMethod(FillMethod value)
{
    if (SetPropertyUtility::SetStruct(m_FillMethod, value))
    {
        SetVerticesDirty();
        m_FillOrigin = 0;
    }
}

void Image::set_fillAmount(float value)
{
    if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
        SetVerticesDirty();
}

void Image::set_fillClockwise(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
        SetVerticesDirty();
}

void Image::set_fillOrigin(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
        SetVerticesDirty();
}

vx::Ref<Texture> Image::get_mainTexture()
{
    vx::Ref<Sprite> drawn = get_overrideSprite();
    return drawn ? vx::Ref<Texture>(drawn->get_texture()) : vx::Ref<Texture>(s_WhiteTexture);
}

bool Image::get_hasBorder()
{
    const SpriteMeasures m = OverrideSpriteMeasures();
    if (!m.present)
        return false;
    const Vector4 b = m.border;
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

float Image::get_pixelsPerUnit()
{
    const float spritePixelsPerUnit = m_Sprite ? m_Sprite->get_pixelsPerUnit() : 100.0f;
    IGraphicCanvas* c = canvasInterface();
    const float referencePixelsPerUnit = c ? c->get_referencePixelsPerUnit() : 100.0f;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

SpriteMeasures Image::OverrideSpriteMeasures()
{
    SpriteMeasures m;
    vx::Ref<Sprite> drawn = get_overrideSprite();
    if (!drawn)
        return m;
    m.present = true;
    m.rect = drawn->get_rect();
    m.border = drawn->get_border();
    m.padding = Sprites::DataUtility::GetPadding(drawn);
    m.outerUV = Sprites::DataUtility::GetOuterUV(drawn);
    m.innerUV = Sprites::DataUtility::GetInnerUV(drawn);
    return m;
}

void Image::OnAfterDeserialize()
{
    if (m_FillOrigin < 0)
        m_FillOrigin = 0;
    else if (m_FillMethod == FillMethod::Horizontal && m_FillOrigin > 1)
        m_FillOrigin = 0;
    else if (m_FillMethod == FillMethod::Vertical && m_FillOrigin > 1)
        m_FillOrigin = 0;
    else if (m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp(m_FillAmount, 0.0f, 1.0f);
}

void Image::SetNativeSize()
{
    const SpriteMeasures m = OverrideSpriteMeasures();
    IGraphicRectangle* rect = get_rectTransform();
    if (!m.present || rect == nullptr)
        return;
    const float ppu = get_pixelsPerUnit();
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(m.rect.width() / ppu, m.rect.height() / ppu));
    SetAllDirty();
}

void Image::OnFillVBO(std::vector<UIVertex>& vbo)
{
    if (!OverrideSpriteMeasures().present)
    {
        Graphic::OnFillVBO(vbo);
        return;
    }
    switch (get_type())
    {
    case Type::Simple:
        GenerateSimpleSprite(vbo, m_PreserveAspect);
        break;
    case Type::Sliced:
        GenerateSlicedSprite(vbo);
        break;
    default:
        // Tiled and filled images are not drawn by this library yet.
        break;
    }
}

UIVertex Image::VertexTemplate()
{
    UIVertex v = SimpleVert();
    v.color = Color32(get_color());
    return v;
}

Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
{
    const SpriteMeasures m = OverrideSpriteMeasures();
    const Vector4 padding = m.present ? m.padding : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector2 size = m.present ? Vector2(m.rect.width(), m.rect.height()) : Vector2(0.0f, 0.0f);
    Rect r = GetPixelAdjustedRect();
    const float spriteW = float(Mathf::RoundToInt(size.x));
    const float spriteH = float(Mathf::RoundToInt(size.y));
    const Vector4 f(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW,
                    (spriteH - padding.w) / spriteH);
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0.0f)
    {
        IGraphicRectangle* rect = get_rectTransform();
        const Vector2 pivot = rect ? rect->get_pivot() : Vector2(0.5f, 0.5f);
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width() / r.height();
        if (rectRatio < spriteRatio)
        {
            const float oldHeight = r.height();
            r.set_height(r.width() * (1.0f / spriteRatio));
            r.set_y(r.y() + (oldHeight - r.height()) * pivot.y);
        }
        else
        {
            const float oldWidth = r.width();
            r.set_width(r.height() * spriteRatio);
            r.set_x(r.x() + (oldWidth - r.width()) * pivot.x);
        }
    }
    return Vector4(r.x() + r.width() * f.x, r.y() + r.height() * f.y, r.x() + r.width() * f.z,
                   r.y() + r.height() * f.w);
}

void Image::GenerateSimpleSprite(std::vector<UIVertex>& vbo, bool preserveAspect)
{
    const UIVertex v = VertexTemplate();
    const Vector4 d = GetDrawingDimensions(preserveAspect);
    const SpriteMeasures m = OverrideSpriteMeasures();
    const Vector4 uv = m.present ? m.outerUV : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    AddQuad(vbo, v, Vector2(d.x, d.y), Vector2(d.z, d.w), Vector2(uv.x, uv.y), Vector2(uv.z, uv.w));
}

void Image::GenerateSlicedSprite(std::vector<UIVertex>& vbo)
{
    if (!get_hasBorder())
    {
        GenerateSimpleSprite(vbo, false);
        return;
    }
    const SpriteMeasures m = OverrideSpriteMeasures();
    const Vector4 outer = m.outerUV, inner = m.innerUV;
    const Rect rect = GetPixelAdjustedRect();
    const float ppu = get_pixelsPerUnit();
    const Vector4 border =
        GetAdjustedBorders(Vector4(m.border.x / ppu, m.border.y / ppu, m.border.z / ppu, m.border.w / ppu), rect);
    const Vector4 padding(m.padding.x / ppu, m.padding.y / ppu, m.padding.z / ppu, m.padding.w / ppu);

    s_VertScratch[0] = Vector2(padding.x, padding.y);
    s_VertScratch[3] = Vector2(rect.width() - padding.z, rect.height() - padding.w);
    s_VertScratch[1] = Vector2(border.x, border.y);
    s_VertScratch[2] = Vector2(rect.width() - border.z, rect.height() - border.w);
    for (Vector2& line : s_VertScratch)
    {
        line.x += rect.x();
        line.y += rect.y();
    }
    s_UVScratch[0] = Vector2(outer.x, outer.y);
    s_UVScratch[1] = Vector2(inner.x, inner.y);
    s_UVScratch[2] = Vector2(inner.z, inner.w);
    s_UVScratch[3] = Vector2(outer.z, outer.w);

    const UIVertex v = VertexTemplate();
    for (int x = 0; x < 3; ++x)
    {
        for (int y = 0; y < 3; ++y)
        {
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            AddQuad(vbo, v, Vector2(s_VertScratch[x].x, s_VertScratch[y].y),
                    Vector2(s_VertScratch[x + 1].x, s_VertScratch[y + 1].y), Vector2(s_UVScratch[x].x, s_UVScratch[y].y),
                    Vector2(s_UVScratch[x + 1].x, s_UVScratch[y + 1].y));
        }
    }
}

Vector4 Image::GetAdjustedBorders(Vector4 border, Rect rect)
{
    float* components[2][2] = {{&border.x, &border.z}, {&border.y, &border.w}};
    const float sizes[2] = {rect.width(), rect.height()};
    for (int axis = 0; axis < 2; ++axis)
    {
        const float combined = *components[axis][0] + *components[axis][1];
        if (sizes[axis] < combined && combined != 0.0f)
        {
            const float borderScaleRatio = sizes[axis] / combined;
            *components[axis][0] *= borderScaleRatio;
            *components[axis][1] *= borderScaleRatio;
        }
    }
    return border;
}

void Image::AddQuad(std::vector<UIVertex>& vbo, UIVertex v, Vector2 posMin, Vector2 posMax, Vector2 uvMin,
                    Vector2 uvMax)
{
    v.position = Vector3(posMin.x, posMin.y, 0.0f);
    v.uv0 = Vector2(uvMin.x, uvMin.y);
    vbo.push_back(v);
    v.position = Vector3(posMin.x, posMax.y, 0.0f);
    v.uv0 = Vector2(uvMin.x, uvMax.y);
    vbo.push_back(v);
    v.position = Vector3(posMax.x, posMax.y, 0.0f);
    v.uv0 = Vector2(uvMax.x, uvMax.y);
    vbo.push_back(v);
    v.position = Vector3(posMax.x, posMin.y, 0.0f);
    v.uv0 = Vector2(uvMax.x, uvMin.y);
    vbo.push_back(v);
}

vx::Ref<Texture> RawImage::get_mainTexture() { return m_Texture ? m_Texture : vx::Ref<Texture>(s_WhiteTexture); }

void RawImage::set_texture(vx::Ref<Texture> value)
{
    if (m_Texture == value || (!m_Texture && !value))
        return;
    m_Texture = value;
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect.x() == value.x() && m_UVRect.y() == value.y() && m_UVRect.width() == value.width() &&
        m_UVRect.height() == value.height())
        return;
    m_UVRect = value;
    SetVerticesDirty();
}

bool RawImage::TextureSize(int32_t& width, int32_t& height)
{
    vx::Ref<Texture> tex = get_mainTexture();
    if (!tex)
        return false;
    width = tex->get_width();
    height = tex->get_height();
    return true;
}

void RawImage::SetNativeSize()
{
    int32_t texW = 0, texH = 0;
    IGraphicRectangle* rect = get_rectTransform();
    if (!TextureSize(texW, texH) || rect == nullptr)
        return;
    const int32_t w = Mathf::RoundToInt(float(texW) * m_UVRect.width());
    const int32_t h = Mathf::RoundToInt(float(texH) * m_UVRect.height());
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(float(w), float(h)));
}

void RawImage::OnFillVBO(std::vector<UIVertex>& vbo)
{
    int32_t texW = 0, texH = 0;
    IGraphicRectangle* rect = get_rectTransform();
    if (!TextureSize(texW, texH) || rect == nullptr)
        return;
    const int32_t w = Mathf::RoundToInt(float(texW) * m_UVRect.width());
    const int32_t h = Mathf::RoundToInt(float(texH) * m_UVRect.height());
    // Odd pixel counts are drawn on the next even size, so that the quad's
    // centre falls on a pixel corner.
    // Wide, so that the largest odd count does not overflow.
    const int64_t pw = (w & 1) == 0 ? int64_t(w) : int64_t(w) + 1;
    const int64_t ph = (h & 1) == 0 ? int64_t(h) : int64_t(h) + 1;
    const Vector2 pivot = rect->get_pivot();
    const Rect r = rect->get_rect();
    const float x0 = (0.0f - pivot.x) * r.width();
    const float y0 = (0.0f - pivot.y) * r.height();
    const float x1 = (float(w) / float(pw) - pivot.x) * r.width();
    const float y1 = (float(h) / float(ph) - pivot.y) * r.height();
    vbo.clear();
    UIVertex v = SimpleVert();
    v.color = Color32(get_color());
    Image::AddQuad(vbo, v, Vector2(x0, y0), Vector2(x1, y1), Vector2(m_UVRect.x(), m_UVRect.y()),
                   Vector2(m_UVRect.xMax(), m_UVRect.yMax()));
}

VX_REGISTER_ENUM(ImageType, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(ImageFillMethod, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(Image, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_Sprite, vx::kFieldPrivate);
    VX_FIELD(m_Type, vx::kFieldPrivate);
    VX_FIELD(m_PreserveAspect, vx::kFieldPrivate);
    VX_FIELD(m_FillCenter, vx::kFieldPrivate);
    VX_FIELD(m_FillMethod, vx::kFieldPrivate);
    VX_FIELD(m_FillAmount, vx::kFieldPrivate);
    VX_FIELD(m_FillClockwise, vx::kFieldPrivate);
    VX_FIELD(m_FillOrigin, vx::kFieldPrivate);
    VX_METHOD(OnAfterDeserialize);
    VX_METHOD(SetNativeSize);
}
VX_REGISTER_CLASS(RawImage, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_Texture, vx::kFieldPrivate);
    VX_FIELD(m_UVRect, vx::kFieldPrivate);
    VX_METHOD(SetNativeSize);
}
}
