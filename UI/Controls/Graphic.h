// Graphic: the base of the UI library's drawable components. A graphic
// owns a colour and an optional material, turns its rectangle into quads
// and hands them with its material to the canvas renderer of its game
// object; it never rebuilds at once but marks itself dirty and waits in the
// canvas update registry's graphic queue for the next render. It is the
// cross-fade target of the controls (the fade goes to the renderer's colour,
// not to the vertices). GraphicRegistry lists the graphics of each canvas
// for the graphic raycaster.
//
// The graphic's own game object carries its rect transform and canvas
// renderer; the nearest enabled canvas on the object or an ancestor is its
// canvas. Hit tests ask the engine's raycast filters (images, masks, canvas
// groups) on the object and its parents. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ScriptAPI/VexelEngine/Canvas.h"
#include "ScriptAPI/VexelEngine/CanvasGroup.h"
#include "ScriptAPI/VexelEngine/CanvasRenderer.h"
#include "ScriptAPI/VexelEngine/Font.h"
#include "ScriptAPI/VexelEngine/Material.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/ColorTween.h"
#include "UI/Controls/Selectable.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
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
    vx::Ref<RectTransform> get_rectTransform();
    vx::Ref<Canvas> get_canvas();
    vx::Ref<CanvasRenderer> get_canvasRenderer();

    // Fetched from the canvas on first use.
    static vx::Ref<Material> get_defaultGraphicMaterial();
    // Forgets the shared material and texture, for an object model started
    // again from its first id (whose new objects the old references would
    // find).
    static void ResetStaticState();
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

    vx::Ref<RectTransform> m_RectTransform;
    vx::Ref<CanvasRenderer> m_CanvasRender;
    vx::Ref<Canvas> m_Canvas;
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
    static void RegisterGraphicForCanvas(const vx::Ref<Canvas>& c, const vx::Ref<Graphic>& graphic);
    static void UnregisterGraphicForCanvas(const vx::Ref<Canvas>& c, const vx::Ref<Graphic>& graphic);
    // Read only; one shared empty list for canvases without an entry.
    static const GraphicList& GetGraphicsForCanvas(const vx::Ref<Canvas>& canvas);
    // Forgets every canvas's graphics: for an object model started again.
    static void ResetStaticState();

private:
    struct CanvasHash
    {
        size_t operator()(const vx::Ref<Canvas>& c) const { return std::hash<const void*>()(c.Get()); }
    };
    static vx::Ref<GraphicRegistry> s_Instance;
    std::unordered_map<vx::Ref<Canvas>, GraphicList, CanvasHash> m_Graphics;
};
}
