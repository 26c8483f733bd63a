// Image and RawImage: the sprite graphic and the plain texture graphic.
// An image turns its sprite into the quads of its rectangle, drawn whole
// (simple, optionally keeping the sprite's aspect), nine-sliced, tiled or
// filled (cut along an axis or around a corner or the centre); a raw
// image draws any texture as one quad showing a rectangle of it.
//
// The generators read the sprite's measures through SpriteMeasures, one
// value filled from the sprite, so they work on plain numbers. Main thread
// only; the scratch arrays of the generators are shared by all images.
#pragma once

#include "ScriptAPI/VexelEngine/CanvasGroup.h"
#include "ScriptAPI/VexelEngine/Sprite.h"
#include "UI/Controls/LayoutRebuilder.h"
#include "UI/Controls/MaskableGraphic.h"

namespace VexelEngine::UI
{
enum class ImageType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};
enum class ImageFillMethod : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};
// Where each fill method starts: the value of fillOrigin read through
// the enumeration of the method.
enum class ImageOriginHorizontal : int32_t
{
    Left = 0,
    Right = 1,
};
enum class ImageOriginVertical : int32_t
{
    Bottom = 0,
    Top = 1,
};
enum class ImageOrigin90 : int32_t
{
    BottomLeft = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomRight = 3,
};
enum class ImageOrigin180 : int32_t
{
    Bottom = 0,
    Left = 1,
    Top = 2,
    Right = 3,
};
enum class ImageOrigin360 : int32_t
{
    Bottom = 0,
    Right = 1,
    Top = 2,
    Left = 3,
};
VX_SCRIPT_ENUM(ImageType)
VX_SCRIPT_ENUM(ImageFillMethod)
VX_SCRIPT_ENUM(ImageOriginHorizontal)
VX_SCRIPT_ENUM(ImageOriginVertical)
VX_SCRIPT_ENUM(ImageOrigin90)
VX_SCRIPT_ENUM(ImageOrigin180)
VX_SCRIPT_ENUM(ImageOrigin360)

// What the generators need of a sprite, in sprite pixels (UVs normalised;
// vectors are left, bottom, right, top or min u, min v, max u, max v).
struct SpriteMeasures
{
    bool present = false;
    Rect rect;
    Vector4 border;
    Vector4 padding;
    Vector4 outerUV;
    Vector4 innerUV;
};

// A layout element of its sprite's size (its borders' for sliced and
// tiled images), and a ray cast filter that passes a pointer only where
// the sprite's texel under it is opaque enough.
class Image : public MaskableGraphic, public ILayoutElement, public ICanvasRaycastFilter
{
    VX_SCRIPT_CLASS(Image, MaskableGraphic)

    using Type = ImageType;
    using FillMethod = ImageFillMethod;
    using OriginHorizontal = ImageOriginHorizontal;
    using OriginVertical = ImageOriginVertical;
    using Origin90 = ImageOrigin90;
    using Origin180 = ImageOrigin180;
    using Origin360 = ImageOrigin360;

    vx::Ref<Sprite> get_sprite() const { return m_Sprite; }
    void set_sprite(vx::Ref<Sprite> value);
    vx::Ref<Sprite> get_overrideSprite() const;
    void set_overrideSprite(vx::Ref<Sprite> value);
    Type get_type() const { return m_Type; }
    void set_type(Type value);
    bool get_preserveAspect() const { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() const { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() const { return m_FillMethod; }
    void set_fillMethod(FillMethod value);
    float get_fillAmount() const { return m_FillAmount; }
    void set_fillAmount(float value);
    bool get_fillClockwise() const { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() const { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    float get_eventAlphaThreshold() const { return m_EventAlphaThreshold; }
    void set_eventAlphaThreshold(float value) { m_EventAlphaThreshold = value; }

    vx::Ref<Texture> get_mainTexture() override;
    bool get_hasBorder();
    float get_pixelsPerUnit();

    // Repairs a loaded fill origin outside its method's range and a loaded
    // amount outside [0, 1]; marks nothing dirty.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    void SetNativeSize() override;

    // Layout: nothing to calculate; the preferred size is the sprite's.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    // True where the drawn sprite's texel under the point has at least the
    // threshold's alpha; with the threshold at 1 or without a sprite, true
    // without reading a texture. An unreadable texture is logged and passes.
    bool IsRaycastLocationValid(Vector2 screenPoint, const vx::Ref<Component>& eventCamera) override;
    // A point of the rectangle (from its bottom-left corner, local units)
    // as a point of the serialized sprite's rectangle in sprite pixels,
    // through the image's own geometry.
    Vector2 MapCoordinate(Vector2 local, Rect rect);

    // The measures of the drawn sprite; absent without one.
    virtual SpriteMeasures OverrideSpriteMeasures();
    // The measures of the serialized sprite (the hit test's mapping reads
    // its rectangle and borders); absent without one.
    virtual SpriteMeasures SpriteMeasuresOfSprite();
    // The part of the rectangle (min x, min y, max x, max y) the sprite's
    // opaque texels cover.
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect);
    void GenerateSimpleSprite(std::vector<UIVertex>& vbo, bool preserveAspect);
    void GenerateSlicedSprite(std::vector<UIVertex>& vbo);
    // Both borders of an axis shrunk in proportion until they fit the size.
    void GenerateTiledSprite(std::vector<UIVertex>& vbo);
    void GenerateFilledSprite(std::vector<UIVertex>& vbo, bool preserveAspect);
    // Cuts the quad and its texture coordinates by the ray from the corner
    // at fill of a quarter turn; false when nothing is left to draw.
    static bool RadialCut(Vector2 (&xy)[4], Vector2 (&uv)[4], float fill, bool invert, int32_t corner);
    static void RadialCut(Vector2 (&xy)[4], float cos, float sin, bool invert, int32_t corner);
    static Vector4 GetAdjustedBorders(Vector4 border, Rect rect);
    static void AddQuad(std::vector<UIVertex>& vbo, UIVertex v, Vector2 posMin, Vector2 posMax, Vector2 uvMin,
                        Vector2 uvMax);

protected:
    friend struct VxClassMembers_Image;

    void OnFillVBO(std::vector<UIVertex>& vbo) override;
    UIVertex VertexTemplate();
    // The preferred size on one axis (0 x, 1 y).
    float PreferredSize(int axis);

    vx::Ref<Sprite> m_Sprite;
    vx::Ref<Sprite> m_OverrideSprite;
    Type m_Type = Type::Simple;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    int32_t m_FillOrigin = 0;
    float m_EventAlphaThreshold = 1.0f;

private:
    static Vector2 s_VertScratch[4];
    static Vector2 s_UVScratch[4];
    static Vector2 s_Xy[4];
    static Vector2 s_Uv[4];
};

class RawImage : public MaskableGraphic
{
    VX_SCRIPT_CLASS(RawImage, MaskableGraphic)

    vx::Ref<Texture> get_mainTexture() override;
    vx::Ref<Texture> get_texture() const { return m_Texture; }
    void set_texture(vx::Ref<Texture> value);
    Rect get_uvRect() const { return m_UVRect; }
    void set_uvRect(Rect value);
    void SetNativeSize() override;

    // The size of the drawn texture; false without one.
    virtual bool TextureSize(int32_t& width, int32_t& height);

protected:
    friend struct VxClassMembers_RawImage;

    void OnFillVBO(std::vector<UIVertex>& vbo) override;

    vx::Ref<Texture> m_Texture;
    Rect m_UVRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
};
}
