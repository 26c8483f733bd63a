// Graphic: the base of the UI library's drawable components. A graphic
// owns a colour and an optional material, turns its rectangle into quads
// and hands them with its material to the canvas renderer of its game
// object; it never rebuilds at once but marks itself dirty and waits in the
// canvas update registry's graphic queue for the next render. It is the
// cross-fade target of the controls (the fade goes to the renderer's colour,
// not to the vertices). GraphicRegistry lists the graphics of each canvas
// for the graphic raycaster.
//
// The script-side rect transform, canvas and canvas renderer are reached
// through three small interfaces (IGraphicRectangle, IGraphicCanvas,
// IGraphicCanvasRenderer) implemented by components: the graphic's own
// game object carries the rectangle and the renderer, the nearest enabled
// component of an ancestor (or the object itself) that implements the
// canvas interface is its canvas. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ScriptAPI/VexelEngine/Font.h"
#include "ScriptAPI/VexelEngine/Material.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/ColorTween.h"
#include "UI/Controls/Selectable.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
// The graphic's rectangle in its own local space (y grows upwards).
class IGraphicRectangle
{
public:
    virtual ~IGraphicRectangle() = default;
    virtual Rect get_rect() = 0;
    virtual Vector2 get_pivot() = 0;
    // The rectangle snapped to whole pixels of the canvas.
    virtual Rect PixelAdjustRect() = 0;
    // Screen point inside the rectangle as the camera (null: overlay) sees it.
    virtual bool ContainsScreenPoint(Vector2 screenPoint, const EventSystems::EventCameraRef& camera) = 0;
    virtual Vector2 get_anchorMin() = 0;
    virtual void set_anchorMax(Vector2 value) = 0;
    virtual void set_sizeDelta(Vector2 value) = 0;
    // A point snapped to whole pixels of the canvas.
    virtual Vector2 PixelAdjustPoint(Vector2 point) { return point; }
};

class IGraphicCanvas
{
public:
    virtual ~IGraphicCanvas() = default;
    virtual bool get_pixelPerfect() = 0;
    virtual float get_referencePixelsPerUnit() = 0;
    virtual int32_t get_renderMode() = 0;
    virtual EventSystems::EventCameraRef get_worldCamera() = 0;
    virtual int32_t get_sortingOrder() = 0;
    virtual int32_t get_renderOrder() = 0;
    virtual int32_t get_cachedSortingLayerValue() = 0;
    virtual float get_scaleFactor() { return 1.0f; }
};

// The renderer copies what it is handed.
class IGraphicCanvasRenderer
{
public:
    virtual ~IGraphicCanvasRenderer() = default;
    virtual void SetVertices(const std::vector<UIVertex>& vertices) = 0;
    virtual void SetMaterial(const vx::Ref<Material>& material, const vx::Ref<Texture>& texture) = 0;
    virtual void SetColor(Color color) = 0;
    virtual Color GetColor() = 0;
    virtual void Clear() = 0;
    // -1 while the renderer is not in a canvas's draw order.
    virtual int32_t get_absoluteDepth() = 0;
    // A mask's renderer writes the stencil buffer before its children and
    // clears it after them; a renderer that cannot mask ignores it.
    virtual void set_isMask(bool) {}
};

class IMaterialModifier
{
public:
    virtual ~IMaterialModifier() = default;
    virtual vx::Ref<Material> GetModifiedMaterial(vx::Ref<Material> baseMaterial) = 0;
};

class IVertexModifier
{
public:
    virtual ~IVertexModifier() = default;
    virtual void ModifyVertices(std::vector<UIVertex>& verts) = 0;
};

class IGraphicEnabledDisabled
{
public:
    virtual ~IGraphicEnabledDisabled() = default;
    virtual void OnSiblingGraphicEnabledDisabled() = 0;
};

// A screen point may hit here (masks, alpha tests, canvas groups).
class ICanvasRaycastFilter
{
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 sp, const EventSystems::EventCameraRef& eventCamera) = 0;
};

// A canvas group as the hit test sees it: a filter that may cut the chain
// of the groups above it.
class ICanvasGroupFilter : public ICanvasRaycastFilter
{
public:
    virtual bool get_ignoreParentGroups() = 0;
};

// UIVertex.simpleVert: what every generator copies before setting
// position, colour and first texture coordinate.
UIVertex SimpleVert();

class Graphic : public EventSystems::UIBehaviour, public ICanvasElement, public ICrossFadeTarget
{
    VX_SCRIPT_CLASS(Graphic, EventSystems::UIBehaviour)

    Graphic();

    Color get_color() const { return m_Color; }
    void set_color(Color value);
    int32_t get_depth();
    IGraphicRectangle* get_rectTransform();
    vx::Ref<Component> get_canvas();
    IGraphicCanvas* canvasInterface();
    IGraphicCanvasRenderer* get_canvasRenderer();

    static vx::Ref<Material> get_defaultGraphicMaterial() { return s_DefaultUI; }
    virtual vx::Ref<Material> get_defaultMaterial() { return get_defaultGraphicMaterial(); }
    virtual vx::Ref<Material> get_material();
    virtual void set_material(vx::Ref<Material> value);
    virtual vx::Ref<Material> get_materialForRendering();
    virtual vx::Ref<Texture> get_mainTexture();

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    void Rebuild(CanvasUpdate update) override;
    vx::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    virtual void SetNativeSize() {}
    virtual bool Raycast(Vector2 sp, const EventSystems::EventCameraRef& eventCamera);

    Rect GetPixelAdjustedRect();
    Vector2 PixelAdjustPoint(Vector2 point);

    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override;
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;
    static Color CreateColorFromAlpha(float alpha) { return Color(0.0f, 0.0f, 0.0f, alpha); }

    // Run after the matching mark, in the order added.
    void RegisterDirtyLayoutCallback(const vx::Ref<Events::VexelAction<>>& action);
    void UnregisterDirtyLayoutCallback(const vx::Ref<Events::VexelAction<>>& action);
    void RegisterDirtyVerticesCallback(const vx::Ref<Events::VexelAction<>>& action);
    void UnregisterDirtyVerticesCallback(const vx::Ref<Events::VexelAction<>>& action);
    void RegisterDirtyMaterialCallback(const vx::Ref<Events::VexelAction<>>& action);
    void UnregisterDirtyMaterialCallback(const vx::Ref<Events::VexelAction<>>& action);

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override { SetAllDirty(); }
    void OnCanvasHierarchyChanged() override;

    // The cross-fade's step: the renderer's colour.
    void SetRendererColor(Color color);

    bool vertsDirty() const { return m_VertsDirty; }
    bool materialDirty() const { return m_MaterialDirty; }

protected:
    friend struct VxClassMembers_Graphic;

    virtual void UpdateGeometry();
    virtual void UpdateMaterial();
    // The default quad over the pixel-adjusted rectangle.
    virtual void OnFillVBO(std::vector<UIVertex>& vbo);

    vx::Ref<Material> m_Material;
    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);

    static vx::Ref<Material> s_DefaultUI;
    static vx::Ref<Texture2D> s_WhiteTexture;

private:
    void CacheCanvas();
    void SendGraphicEnabledDisabled();
    static void RunCallbacks(const std::vector<vx::Ref<Events::VexelAction<>>>& callbacks);
    CanvasElementRef AsElement() { return CanvasElementRef(vx::Ref<Graphic>(this)); }

    vx::Ref<Component> m_Canvas;
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    std::vector<vx::Ref<Events::VexelAction<>>> m_OnDirtyLayoutCallback;
    std::vector<vx::Ref<Events::VexelAction<>>> m_OnDirtyVertsCallback;
    std::vector<vx::Ref<Events::VexelAction<>>> m_OnDirtyMaterialCallback;
    ColorTweenRunner m_ColorTweenRunner;
};

class GraphicRegistry : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GraphicRegistry, vx::ScriptObject)

    using GraphicList = IndexedSet<vx::Ref<Graphic>>;

    static vx::Ref<GraphicRegistry> get_instance();
    // A null or destroyed canvas is ignored.
    static void RegisterGraphicForCanvas(const vx::Ref<Component>& c, const vx::Ref<Graphic>& graphic);
    static void UnregisterGraphicForCanvas(const vx::Ref<Component>& c, const vx::Ref<Graphic>& graphic);
    // Read only; one shared empty list for canvases without an entry.
    static const GraphicList& GetGraphicsForCanvas(const vx::Ref<Component>& canvas);

private:
    struct CanvasHash
    {
        size_t operator()(const vx::Ref<Component>& c) const { return std::hash<const void*>()(c.Get()); }
    };
    static vx::Ref<GraphicRegistry> s_Instance;
    std::unordered_map<vx::Ref<Component>, GraphicList, CanvasHash> m_Graphics;
};
}
