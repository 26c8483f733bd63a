// Image's properties, native size, layout sizes and alpha hit test, and
// its four vertex generators (simple, nine-sliced, tiled, filled with its
// radial cuts); RawImage's quad.
#include "UI/Controls/Image.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Utilities/StoredEnum.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
// These static arrays are shared by every Image. GenerateSlicedSprite and GenerateFilledSprite
// write all four entries before reading them, so nothing carries over between calls, but two
// images must not build their vertices at the same time.
Vector2 Image::s_VertScratch[4];
Vector2 Image::s_UVScratch[4];
// Both filled-quad arrays run lower left, upper left, upper right, lower right. RadialCut's corner
// numbers 0 to 3 are indices into this order, so the order cannot change on its own.
Vector2 Image::s_Xy[4];
Vector2 Image::s_Uv[4];

void Image::set_sprite(vx::Ref<Sprite> value)
{
    // A different sprite can change the texture, the preferred size and the vertices together, so
    // everything is marked dirty and not the vertices alone.
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        SetAllDirty();
}

// The override wins while it is set, and clearing it brings the serialized sprite back. Drawing,
// preferred size and native size go through this choice.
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
        // An origin number means a different edge or corner under each fill method, so the old one
        // is dropped when the method changes. A caller that sets both must set the method first,
        // or its origin is lost.
        m_FillOrigin = 0;
    }
}

void Image::set_fillAmount(float value)
{
    // The value is clamped before it is stored, so 1.5 is kept as 1 and -0.2 as 0.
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
    // With no sprite at all the shared white texture is used, so the plain quad from
    // Graphic::OnFillVBO shows just the vertex colour.
    return drawn ? vx::Ref<Texture>(drawn->get_texture()) : vx::Ref<Texture>(s_WhiteTexture);
}

bool Image::get_hasBorder()
{
    const SpriteMeasures m = OverrideSpriteMeasures();
    if (!m.present)
        return false;
    const Vector4 b = m.border;
    // The squared length is above zero as soon as one side has a border, so a sprite with a left
    // border alone still counts as bordered.
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

// Gives the number of sprite pixels per canvas unit, the divisor that turns sprite sizes and
// borders into layout sizes. A sprite at 200 on a canvas with a reference of 100 gives 2, so 64
// pixels take 32 units. Both sides fall back to 100, which makes the ratio 1 when neither exists.
float Image::get_pixelsPerUnit()
{
    const float spritePixelsPerUnit = m_Sprite ? m_Sprite->get_pixelsPerUnit() : 100.0f;
    vx::Ref<Canvas> c = get_canvas();
    const float referencePixelsPerUnit = c ? c->get_referencePixelsPerUnit() : 100.0f;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

namespace
{
// Collects all measures of one sprite in a single snapshot. For a null sprite it returns early
// with the struct's initial values, so callers have to test present before they trust the other
// fields.
SpriteMeasures MeasuresOf(const vx::Ref<Sprite>& sprite)
{
    SpriteMeasures m;
    if (!sprite)
        return m;
    m.present = true;
    m.rect = sprite->get_rect();
    m.border = sprite->get_border();
    m.padding = Sprites::DataUtility::GetPadding(sprite);
    m.outerUV = Sprites::DataUtility::GetOuterUV(sprite);
    m.innerUV = Sprites::DataUtility::GetInnerUV(sprite);
    return m;
}
}

SpriteMeasures Image::OverrideSpriteMeasures() { return MeasuresOf(get_overrideSprite()); }

SpriteMeasures Image::SpriteMeasuresOfSprite() { return MeasuresOf(m_Sprite); }

// Axis 0 is the width and any other value the height. The result is in canvas units and is 0
// without a sprite. A sliced image with left and right borders of 8 and 12 pixels at a ratio of 1
// asks for 20.
float Image::PreferredSize(int axis)
{
    const SpriteMeasures m = OverrideSpriteMeasures();
    if (!m.present)
        return 0.0f;
    // Sliced and tiled images need only their borders: the sprite's
    // minimum size, left plus right and bottom plus top.
    float size;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        size = axis == 0 ? m.border.x + m.border.z : m.border.y + m.border.w;
    else
        size = axis == 0 ? m.rect.width() : m.rect.height();
    return size / get_pixelsPerUnit();
}

float Image::get_preferredWidth() { return PreferredSize(0); }

float Image::get_preferredHeight() { return PreferredSize(1); }

// Follows the screen point into the rectangle's local space, then into sprite pixels, then into
// texture coordinates, and compares the alpha found there with the threshold. Where no test can be
// made the answer is true, so the image still takes the event.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, const vx::Ref<Component>& eventCamera)
{
    // No pixel is read at a threshold of 1 or more: the whole rectangle counts as hit, and the
    // texture need not be readable.
    if (m_EventAlphaThreshold >= 1.0f)
        return true;
    vx::Ref<Sprite> s = get_overrideSprite();
    if (!s)
        return true;
    vx::Ref<RectTransform> rectTransform = get_rectTransform();
    // A ray that misses the plane leaves the point at the origin.
    Vector2 local(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform, screenPoint,
                                                             vx::RefCast<Camera>(eventCamera), local);
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = rectTransform->get_pivot();
    // The local point is measured from the pivot, while MapCoordinate expects it from the lower
    // left corner. With a pivot of 0.5 and a width of 100, a local x of -50 becomes 0.
    local.x += pivot.x * rect.width();
    local.y += pivot.y * rect.height();
    local = MapCoordinate(local, rect);
    const Rect t = s->get_textureRect();
    // The mapped point is in sprite pixels. It is first made a fraction of the sprite's area in
    // the texture, then placed inside that area and divided by the full texture size, because the
    // sprite may cover just a part of its texture.
    const Vector2 n(local.x / t.width(), local.y / t.height());
    vx::Ref<Texture2D> texture = s->get_texture();
    const float u = Mathf::Lerp(t.x(), t.xMax(), n.x) / float(texture->get_width());
    const float v = Mathf::Lerp(t.y(), t.yMax(), n.y) / float(texture->get_height());
    try
    {
        // Reading the pixel can throw, for instance when the texture cannot be read. The handler
        // logs the reason with this image as context and reports a hit, so the image stays
        // clickable.
        return texture->GetPixelBilinear(u, v).a >= m_EventAlphaThreshold;
    }
    catch (const vx::VexelException& e)
    {
        const vx::String message = vx::String("Using clickAlphaThreshold lower than 1 on Image whose sprite texture "
                                              "cannot be read. ") +
                                   e.GetMessage() + vx::String(" Also make sure to disable sprite packing for this sprite.");
        Debug::LogError(message.Object(), vx::Ref<vx::ScriptObject>(this));
        return true;
    }
}

// Undoes the stretching of the drawn image: takes a point measured from the rectangle's lower left
// corner and returns the sprite pixel shown there. The branches mirror the vertex generators, so a
// change to how a type is laid out has to be repeated here.
Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
{
    // An override sprite without a serialized one has no rectangle to
    // map onto here: the point stays as it is.
    const SpriteMeasures sprite = SpriteMeasuresOfSprite();
    if (!sprite.present)
        return local;
    const Rect spriteRect = sprite.rect;
    // These types stretch the sprite evenly over the rectangle, so one scale per axis is enough: x
    // = 50 in a rectangle 100 wide over a 32 pixel sprite gives 16.
    if (m_Type == Type::Simple || m_Type == Type::Filled)
        return Vector2(local.x * spriteRect.width() / rect.width(), local.y * spriteRect.height() / rect.height());
    const Vector4 border = sprite.border;
    const float ppu = get_pixelsPerUnit();
    // The borders go through the same scaling and shrinking as in the sliced and tiled generators,
    // so the zones tested below match the ones drawn.
    const Vector4 adjusted =
        GetAdjustedBorders(Vector4(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), rect);
    // Each axis is mapped by itself. Index i picks the near border (left or bottom) and i + 2 the
    // far one (right or top), following the x, y, z, w order of the border vector.
    for (int i = 0; i < 2; ++i)
    {
        const float size = i == 0 ? rect.width() : rect.height();
        const float spriteSize = i == 0 ? spriteRect.width() : spriteRect.height();
        if (local[i] <= adjusted[i])
            continue;
        if (size - local[i] <= adjusted[i + 2])
        {
            // Inside the far border the distance to the far edge is kept. With a size of 200, a
            // sprite of 64 and borders of 16, 190 becomes 190 - 136 = 54, which is again 10 from
            // the edge.
            local[i] -= size - spriteSize;
            continue;
        }
        if (m_Type == Type::Sliced)
        {
            // The sliced middle is stretched, so the point keeps its fraction of the way between
            // the borders. In the same example 100 lies halfway between 16 and 184 and maps to 32,
            // halfway between 16 and 48.
            const float f = Mathf::InverseLerp(adjusted[i], size - adjusted[i + 2], local[i]);
            local[i] = Mathf::Lerp(border[i], spriteSize - border[i + 2], f);
        }
        else
        {
            // The tiled middle repeats, so the point is wrapped to the length of one tile with the
            // near border taken off first and put back afterwards. In the same example 100 gives
            // 84, which wraps at 32 to 20 and ends at 36.
            local[i] -= adjusted[i];
            local[i] = Mathf::Repeat(local[i], spriteSize - border[i] - border[i + 2]);
            local[i] += border[i];
        }
    }
    return local;
}

// Brings loaded values into range, since deserializing bypasses the setters. It writes the fields
// directly and marks nothing dirty.
void Image::OnAfterDeserialize()
{
    m_Type = CheckedEnum(static_cast<int>(m_Type), Type::Simple, Type::Filled, Type::Simple, "Image type");
    m_FillMethod = CheckedEnum(static_cast<int>(m_FillMethod), FillMethod::Horizontal, FillMethod::Radial360,
                               FillMethod::Radial360, "Image fill method");
    // The allowed origins depend on the fill method, so the method is checked first. Horizontal
    // and vertical fills have two edges, 0 and 1; the radial methods go up to 3. A horizontal fill
    // loaded with origin 3 starts from 0.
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
    vx::Ref<RectTransform> rect = get_rectTransform();
    if (!m.present || !rect)
        return;
    const float ppu = get_pixelsPerUnit();
    // Once both anchors coincide, sizeDelta is the rectangle's own size and no longer an offset
    // from the parent's size. Without this step a stretched image would get the wrong size.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(m.rect.width() / ppu, m.rect.height() / ppu));
    SetAllDirty();
}

void Image::OnFillVBO(std::vector<UIVertex>& vbo)
{
    // With no sprite there is nothing to slice, tile or cut, so the base class draws its plain
    // rectangle whatever the type is.
    if (!OverrideSpriteMeasures().present)
    {
        Graphic::OnFillVBO(vbo);
        return;
    }
    switch (get_type())
    {
    case Type::Simple:
        // The aspect setting reaches the simple and filled generators alone; sliced and tiled
        // images use the full rectangle.
        GenerateSimpleSprite(vbo, m_PreserveAspect);
        break;
    case Type::Sliced:
        GenerateSlicedSprite(vbo);
        break;
    case Type::Tiled:
        GenerateTiledSprite(vbo);
        break;
    case Type::Filled:
        GenerateFilledSprite(vbo, m_PreserveAspect);
        break;
    default:
        break;
    }
}

// Prepares a vertex with the image's colour. The generators make it once and pass it by value, so
// each quad changes just position and texture coordinates on its own copy.
UIVertex Image::VertexTemplate()
{
    UIVertex v = SimpleVert();
    v.color = Color32(get_color());
    return v;
}

// Returns the drawn area as left, bottom, right, top, not as a position and size. It is the
// pixel-adjusted rectangle, shrunk to the sprite's shape if asked, and then inset by the sprite's
// transparent padding.
Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
{
    const SpriteMeasures m = OverrideSpriteMeasures();
    const Vector4 padding = m.present ? m.padding : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector2 size = m.present ? Vector2(m.rect.width(), m.rect.height()) : Vector2(0.0f, 0.0f);
    Rect r = GetPixelAdjustedRect();
    const float spriteW = float(Mathf::RoundToInt(size.x));
    const float spriteH = float(Mathf::RoundToInt(size.y));
    // Padding becomes fractions of the sprite, so it scales with the rectangle. A sprite 100 wide
    // with 10 padded on the left and 20 on the right gives 0.1 and 0.8; in a rectangle 200 wide
    // that draws from 20 to 160.
    const Vector4 f(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW,
                    (spriteH - padding.w) / spriteH);
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0.0f)
    {
        vx::Ref<RectTransform> rect = get_rectTransform();
        const Vector2 pivot = rect ? rect->get_pivot() : Vector2(0.5f, 0.5f);
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width() / r.height();
        // A rectangle narrower in proportion than the sprite loses height, otherwise it loses
        // width, so the sprite fits inside. The freed space is split by the pivot: a square sprite
        // in 200 by 100 becomes 100 wide and, at pivot 0.5, moves right by 50.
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

// Cuts the rectangle into a three by three grid. Corners keep their size, edges stretch along one
// axis and the centre along both. Without borders the grid would add nothing, so one simple quad
// is drawn.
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

    // The four entries hold grid lines, not points: the x values are the vertical lines and the y
    // values the horizontal ones, from low to high. A rectangle 100 wide with borders of 10 and no
    // padding gives x lines at 0, 10, 90 and 100.
    s_VertScratch[0] = Vector2(padding.x, padding.y);
    s_VertScratch[3] = Vector2(rect.width() - padding.z, rect.height() - padding.w);
    s_VertScratch[1] = Vector2(border.x, border.y);
    s_VertScratch[2] = Vector2(rect.width() - border.z, rect.height() - border.w);
    // The lines were measured from the rectangle's corner; this moves them to its real position
    // relative to the pivot.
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
            // Column x lends its x values and row y its y values, so the four stored entries yield
            // all sixteen grid points. Texture lines use the same indices and stay matched to the
            // positions.
            AddQuad(vbo, v, Vector2(s_VertScratch[x].x, s_VertScratch[y].y),
                    Vector2(s_VertScratch[x + 1].x, s_VertScratch[y + 1].y), Vector2(s_UVScratch[x].x, s_UVScratch[y].y),
                    Vector2(s_UVScratch[x + 1].x, s_UVScratch[y + 1].y));
        }
    }
}

// Repeats the sprite's inner part over the middle at its own size, repeats the edge strips along
// the four sides and sets the corners once. Tiles that pass the end are cut together with their
// texture coordinates, so they are cropped and not squeezed.
void Image::GenerateTiledSprite(std::vector<UIVertex>& vbo)
{
    const SpriteMeasures m = OverrideSpriteMeasures();
    const Vector4 outer = m.present ? m.outerUV : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4 inner = m.present ? m.innerUV : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 border = m.present ? m.border : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector2 size = m.present ? Vector2(m.rect.width(), m.rect.height()) : Vector2(100.0f, 100.0f);
    const Rect rect = GetPixelAdjustedRect();
    const float ppu = get_pixelsPerUnit();
    // The tile size comes from the sprite's own borders, so it has to be worked out before border
    // is overwritten with the version shrunk to the rectangle.
    float tileWidth = (size.x - border.x - border.z) / ppu;
    float tileHeight = (size.y - border.y - border.w) / ppu;
    border = GetAdjustedBorders(Vector4(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), rect);
    const Vector2 uvMin(inner.x, inner.y);
    const Vector2 uvMax(inner.z, inner.w);
    const UIVertex v = VertexTemplate();
    const float xMin = border.x, xMax = rect.width() - border.z;
    const float yMin = border.y, yMax = rect.height() - border.w;
    // At most a hundred whole tiles an axis, so a tiny tile cannot make
    // the loops endless or the list larger than a renderer takes.
    if (tileWidth * 100.0f < xMax - xMin || tileHeight * 100.0f < yMax - yMin)
    {
        tileWidth = (xMax - xMin) / 100.0f;
        tileHeight = (yMax - yMin) / 100.0f;
    }
    // A step that cannot advance (zero, negative or NaN) ends its loop.
    const bool stepX = tileWidth > 0.0f, stepY = tileHeight > 0.0f;
    const Vector2 at(rect.x(), rect.y());
    // The loops count from the rectangle's corner; this helper adds the corner's position to both
    // ends.
    auto quad = [&](float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1) {
        AddQuad(vbo, v, Vector2(x0 + at.x, y0 + at.y), Vector2(x1 + at.x, y1 + at.y), uv0, uv1);
    };
    if (m_FillCenter && stepX && stepY)
    {
        Vector2 clipped = uvMax;
        for (float y1 = yMin; y1 < yMax; y1 += tileHeight)
        {
            float y2 = y1 + tileHeight;
            if (y2 > yMax)
            {
                // The texture is cut by the share of the tile that still fits, so this must run
                // before y2 is pulled back to yMax. Tiles of 48 over a span of 100 leave 4 for the
                // third, which shows 4/48 of the inner texture.
                clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            // The last column of the previous row may have cut the x coordinate, so each row
            // starts from the full tile again. The y cut needs no reset, as it happens in the last
            // row.
            clipped.x = uvMax.x;
            for (float x1 = xMin; x1 < xMax; x1 += tileWidth)
            {
                float x2 = x1 + tileWidth;
                if (x2 > xMax)
                {
                    clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                quad(x1, y1, x2, y2, uvMin, clipped);
            }
        }
    }
    if (!get_hasBorder())
        return;
    // The strips need their own fresh copy, because the one used for the centre may end up cut.
    // Left and right strips repeat upwards and take their width from the border; the bottom and
    // top strips below do the same sideways.
    Vector2 clipped = uvMax;
    for (float y1 = yMin; stepY && y1 < yMax; y1 += tileHeight)
    {
        float y2 = y1 + tileHeight;
        if (y2 > yMax)
        {
            clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
            y2 = yMax;
        }
        quad(0.0f, y1, xMin, y2, Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clipped.y));
        quad(xMax, y1, rect.width(), y2, Vector2(uvMax.x, uvMin.y), Vector2(outer.z, clipped.y));
    }
    clipped = uvMax;
    for (float x1 = xMin; stepX && x1 < xMax; x1 += tileWidth)
    {
        float x2 = x1 + tileWidth;
        if (x2 > xMax)
        {
            clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
            x2 = xMax;
        }
        quad(x1, 0.0f, x2, yMin, Vector2(uvMin.x, outer.y), Vector2(clipped.x, uvMin.y));
        quad(x1, yMax, x2, rect.height(), Vector2(uvMin.x, uvMax.y), Vector2(clipped.x, outer.w));
    }
    quad(0.0f, 0.0f, xMin, yMin, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
    quad(xMax, 0.0f, rect.width(), yMin, Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
    quad(0.0f, yMax, xMin, rect.height(), Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
    quad(xMax, yMax, rect.width(), rect.height(), Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
}

namespace
{
// Writes the corners of a part of a box, given as fractions of its sides, in the quad order used
// by RadialCut. With x from 0 to 200 and fractions 0.5 to 1, the part runs from 100 to 200.
void ImageFillPart(Vector2 (&out)[4], float x0, float x1, float y0, float y1, float fx0, float fx1, float fy0,
                   float fy1)
{
    out[0].x = out[1].x = Mathf::Lerp(x0, x1, fx0);
    out[2].x = out[3].x = Mathf::Lerp(x0, x1, fx1);
    out[0].y = out[3].y = Mathf::Lerp(y0, y1, fy0);
    out[1].y = out[2].y = Mathf::Lerp(y0, y1, fy1);
}

void ImageAppendFilledQuad(std::vector<UIVertex>& vbo, UIVertex v, const Vector2 (&xy)[4], const Vector2 (&uv)[4])
{
    for (int i = 0; i < 4; ++i)
    {
        v.position = Vector3(xy[i].x, xy[i].y, 0.0f);
        v.uv0 = uv[i];
        vbo.push_back(v);
    }
}
}  // namespace

// Horizontal and vertical fills shorten the box and its texture range. Radial fills split the box
// into one, two or four parts and cut each with RadialCut. A full radial fill needs no cut and
// falls through to the single quad at the end.
void Image::GenerateFilledSprite(std::vector<UIVertex>& vbo, bool preserveAspect)
{
    // Written so that a NaN amount draws nothing too.
    if (!(m_FillAmount >= 0.001f))
        return;
    Vector4 d = GetDrawingDimensions(preserveAspect);
    const SpriteMeasures m = OverrideSpriteMeasures();
    const Vector4 outer = m.present ? m.outerUV : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;
    const UIVertex v = VertexTemplate();
    const float a = m_FillAmount;
    if (m_FillMethod == FillMethod::Horizontal)
    {
        const float fill = (tx1 - tx0) * a;
        // Origin 1 fills from the right, so the left side moves. At 0.25 over 0 to 200 the box
        // becomes 150 to 200, and the texture range loses the same three quarters, which crops the
        // sprite without squeezing it.
        if (m_FillOrigin == 1)
        {
            d.x = d.z - (d.z - d.x) * a;
            tx0 = tx1 - fill;
        }
        else
        {
            d.z = d.x + (d.z - d.x) * a;
            tx1 = tx0 + fill;
        }
    }
    else if (m_FillMethod == FillMethod::Vertical)
    {
        const float fill = (ty1 - ty0) * a;
        if (m_FillOrigin == 1)
        {
            d.y = d.w - (d.w - d.y) * a;
            ty0 = ty1 - fill;
        }
        else
        {
            d.w = d.y + (d.w - d.y) * a;
            ty1 = ty0 + fill;
        }
    }
    s_Xy[0] = Vector2(d.x, d.y);
    s_Xy[1] = Vector2(d.x, d.w);
    s_Xy[2] = Vector2(d.z, d.w);
    s_Xy[3] = Vector2(d.z, d.y);
    s_Uv[0] = Vector2(tx0, ty0);
    s_Uv[1] = Vector2(tx0, ty1);
    s_Uv[2] = Vector2(tx1, ty1);
    s_Uv[3] = Vector2(tx1, ty0);

    const bool clockwise = m_FillClockwise;
    const int32_t origin = m_FillOrigin;
    const bool radial = m_FillMethod == FillMethod::Radial90 || m_FillMethod == FillMethod::Radial180 ||
                        m_FillMethod == FillMethod::Radial360;
    if (radial && a < 1.0f)
    {
        if (m_FillMethod == FillMethod::Radial90)
        {
            if (RadialCut(s_Xy, s_Uv, a, clockwise, origin))
                ImageAppendFilledQuad(vbo, v, s_Xy, s_Uv);
            return;
        }
        if (m_FillMethod == FillMethod::Radial180)
        {
            // The box is split in two halves that meet at the middle of the origin edge: left and
            // right for origins 0 and 2, upper and lower for 1 and 3. Half p = 0 fills first when
            // clockwise and last otherwise.
            for (int32_t p = 0; p < 2; ++p)
            {
                const int32_t even = origin > 1 ? 1 : 0;
                float fx0, fx1, fy0, fy1;
                if (origin == 0 || origin == 2)
                {
                    fy0 = 0.0f;
                    fy1 = 1.0f;
                    fx0 = p == even ? 0.0f : 0.5f;
                    fx1 = p == even ? 0.5f : 1.0f;
                }
                else
                {
                    fx0 = 0.0f;
                    fx1 = 1.0f;
                    fy0 = p == even ? 0.5f : 0.0f;
                    fy1 = p == even ? 1.0f : 0.5f;
                }
                // RadialCut changes the arrays in place, so each half is rebuilt from the whole
                // box before it is cut.
                ImageFillPart(s_Xy, d.x, d.z, d.y, d.w, fx0, fx1, fy0, fy1);
                ImageFillPart(s_Uv, tx0, tx1, ty0, ty1, fx0, fx1, fy0, fy1);
                // Each half covers half of the amount. At 0.75 clockwise the first gets 1.5,
                // clamped to 1, and the second 0.5.
                const float value = Mathf::Clamp01(clockwise ? a * 2.0f - float(p) : a * 2.0f - float(1 - p));
                // The corner is the one where both halves touch the origin edge. For origin 0 it
                // is corner 3 of the left half and corner 0 of the right half, both at the bottom
                // centre.
                if (RadialCut(s_Xy, s_Uv, value, clockwise, (p + origin + 3) % 4))
                    ImageAppendFilledQuad(vbo, v, s_Xy, s_Uv);
            }
            return;
        }
        // Quarters run clockwise from the lower left: lower left, upper left, upper right, lower
        // right.
        for (int32_t q = 0; q < 4; ++q)
        {
            const float fx0 = q < 2 ? 0.0f : 0.5f, fx1 = q < 2 ? 0.5f : 1.0f;
            const float fy0 = q == 0 || q == 3 ? 0.0f : 0.5f, fy1 = q == 0 || q == 3 ? 0.5f : 1.0f;
            ImageFillPart(s_Xy, d.x, d.z, d.y, d.w, fx0, fx1, fy0, fy1);
            ImageFillPart(s_Uv, tx0, tx1, ty0, ty1, fx0, fx1, fy0, fy1);
            // The origin shifts which quarter comes first, and k is the quarter's place in
            // clockwise order. At 0.625 clockwise the places receive 1, 1, 0.5 and 0; the last is
            // dropped by RadialCut's false result.
            const int32_t k = (q + origin) % 4;
            const float value = Mathf::Clamp01(clockwise ? a * 4.0f - float(k) : a * 4.0f - float(3 - k));
            // The corner opposite to the quarter's own position is the centre of the box, and all
            // four quarters turn around it.
            if (RadialCut(s_Xy, s_Uv, value, clockwise, (q + 2) % 4))
                ImageAppendFilledQuad(vbo, v, s_Xy, s_Uv);
        }
        return;
    }
    ImageAppendFilledQuad(vbo, v, s_Xy, s_Uv);
}

// Cuts a quad in place to the wedge that a ray from the given corner sweeps over a quarter turn.
// Positions and texture coordinates get the same cut. Returns false when the wedge is too thin to
// draw, and then leaves both arrays untouched.
bool Image::RadialCut(Vector2 (&xy)[4], Vector2 (&uv)[4], float fill, bool invert, int32_t corner)
{
    if (!(fill >= 0.001f))
        return false;
    // An origin set at run time may lie outside the quad's corners: it
    // wraps around them, so no corner outside the four is touched.
    corner = ((corner % 4) + 4) % 4;
    // At neighbouring corners the same turning direction starts from the other kind of edge,
    // vertical instead of horizontal, so the flag flips for odd corners.
    if ((corner & 1) == 1)
        invert = !invert;
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // The angle is measured from the horizontal edge. An inverted fill starts at the vertical
    // edge, so its ray stands at the remaining angle: a fill of 0.25 puts it at 67.5 degrees.
    if (invert)
        angle = 1.0f - angle;
    angle *= 1.5707964f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    RadialCut(xy, c, s, invert, corner);
    RadialCut(uv, c, s, invert, corner);
    return true;
}

// Moves the corners onto the ray, with corner i0 fixed as its origin and i2 the one opposite.
// Dividing the smaller of cos and sin by the larger gives the fraction at which the ray leaves the
// quad. Working in fractions of the sides lets one routine serve positions and texture
// coordinates.
void Image::RadialCut(Vector2 (&xy)[4], float cos, float sin, bool invert, int32_t corner)
{
    corner = ((corner % 4) + 4) % 4;
    const int i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    if ((corner & 1) == 1)
    {
        if (cos < sin)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i2].x = xy[i1].x;
            }
        }
        else if (sin < cos)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i3].y = xy[i2].y;
            }
        }
        else
        {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (!invert)
            xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        else
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
    }
    else
    {
        // In a unit quad with corner 0 and no inversion, a fill of 0.25 gives an angle of 22.5
        // degrees and sin / cos = 0.414. Corners 1 and 2 drop to that height and corner 1 then
        // moves to x = 1, leaving the triangle (0,0), (1,0.414), (1,0) with one point doubled.
        if (sin < cos)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i2].y = xy[i1].y;
            }
        }
        else if (cos < sin)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i3].x = xy[i2].x;
            }
        }
        else
        {
            // At exactly 45 degrees the ray ends in the opposite corner, so a fraction of 1 on
            // both axes folds the neighbouring vertex onto it.
            cos = 1.0f;
            sin = 1.0f;
        }
        if (invert)
            xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        else
            xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
    }
}

// Shrinks opposite borders together when they do not fit, so that they meet and do not overlap.
// Borders of 20 and 40 in a width of 30 are scaled by 0.5 to 10 and 20. The argument is a copy, so
// the caller's vector is unchanged.
Vector4 Image::GetAdjustedBorders(Vector4 border, Rect rect)
{
    float* components[2][2] = {{&border.x, &border.z}, {&border.y, &border.w}};
    const float sizes[2] = {rect.width(), rect.height()};
    for (int axis = 0; axis < 2; ++axis)
    {
        const float combined = *components[axis][0] + *components[axis][1];
        // The test for zero matters when the size is negative: without it, borders of zero would
        // lead to a division by zero.
        if (sizes[axis] < combined && combined != 0.0f)
        {
            const float borderScaleRatio = sizes[axis] / combined;
            *components[axis][0] *= borderScaleRatio;
            *components[axis][1] *= borderScaleRatio;
        }
    }
    return border;
}

// Appends four vertices and no indices, in the order lower left, upper left, upper right, lower
// right. The order has to agree with ImageAppendFilledQuad, as both feed the same list.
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
    // Two null references count as equal here, so clearing an empty texture causes no rebuild.
    if (m_Texture == value || (!m_Texture && !value))
        return;
    m_Texture = value;
    SetVerticesDirty();
    // The texture is drawn through the material, so a change has to refresh that as well as the
    // vertices.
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

// Returns false and leaves both outputs as they were if neither the own texture nor the white one
// exists.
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
    vx::Ref<RectTransform> rect = get_rectTransform();
    if (!TextureSize(texW, texH) || !rect)
        return;
    // The uv rectangle scales the size, so the native size covers just the part shown: a texture
    // 256 wide with a uv width of 0.5 gives 128. A uv width of 2 gives room for two repeats.
    const int32_t w = Mathf::RoundToInt(float(texW) * m_UVRect.width());
    const int32_t h = Mathf::RoundToInt(float(texH) * m_UVRect.height());
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(float(w), float(h)));
}

void RawImage::OnFillVBO(std::vector<UIVertex>& vbo)
{
    int32_t texW = 0, texH = 0;
    vx::Ref<RectTransform> rect = get_rectTransform();
    if (!TextureSize(texW, texH) || !rect)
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
    // The quad replaces whatever the list held, while Image's generators append. The early return
    // above leaves the list as it was.
    vbo.clear();
    UIVertex v = SimpleVert();
    v.color = Color32(get_color());
    Image::AddQuad(vbo, v, Vector2(x0, y0), Vector2(x1, y1), Vector2(m_UVRect.x(), m_UVRect.y()),
                   Vector2(m_UVRect.xMax(), m_UVRect.yMax()));
}

VX_REGISTER_ENUM(ImageType, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(ImageFillMethod, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(ImageOriginHorizontal, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(ImageOriginVertical, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(ImageOrigin90, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(ImageOrigin180, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(ImageOrigin360, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(Image, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_IMPLEMENTS(ISerializationCallbackReceiverClass());
    // Registered names are what stored data refers to, so renaming a field needs an entry for its
    // old name, as m_Frame has here. The override sprite is not registered as a field, so it is
    // not stored with the image.
    VX_FIELD(m_Sprite, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_Frame"));
    VX_FIELD(m_Type, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_PreserveAspect, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FillCenter, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FillMethod, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FillAmount, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FillClockwise, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FillOrigin, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(OnBeforeSerialize);
    VX_METHOD(OnAfterDeserialize);
    VX_METHOD(SetNativeSize);
    VX_METHOD(IsRaycastLocationValid);
    VX_METHOD(CalculateLayoutInputHorizontal);
    VX_METHOD(CalculateLayoutInputVertical);
    VX_METHOD(get_minWidth);
    VX_METHOD(get_preferredWidth);
    VX_METHOD(get_flexibleWidth);
    VX_METHOD(get_minHeight);
    VX_METHOD(get_preferredHeight);
    VX_METHOD(get_flexibleHeight);
    VX_METHOD(get_layoutPriority);
}
VX_REGISTER_CLASS(RawImage, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_Texture, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_Tex"));
    VX_FIELD(m_UVRect, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(SetNativeSize);
}
}
