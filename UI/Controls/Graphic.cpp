// Graphic's dirty protocol, geometry and material hand-over, hit-test
// walk and cross-fades; the graphic registry.
#include "UI/Controls/Graphic.h"

#include <algorithm>
#include <memory>

#include "ScriptAPI/VexelEngine/GameObject.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "UI/EventSystems/EventSystem.h"

namespace VexelEngine::UI
{
namespace
{
using GraphicComponentList = vx::List<vx::Ref<Component>>;

// The vertex lists of geometry updates, kept for reuse with room for a
// typical graphic; a modifier may rebuild another graphic meanwhile, so
// more than one can be out at once.
std::vector<std::unique_ptr<std::vector<UIVertex>>>& GraphicVertexListPool()
{
    static std::vector<std::unique_ptr<std::vector<UIVertex>>> pool;
    return pool;
}

// Components of the game object in component order, to query for the
// interfaces of siblings.
vx::Ref<GraphicComponentList> GraphicComponentsOf(const vx::Ref<GameObject>& go)
{
    vx::Ref<GraphicComponentList> list = vx::New<GraphicComponentList>();
    if (go)
        go->GetComponents<Component>(list);
    return list;
}

template <class I>
I* GraphicSiblingInterface(const vx::Ref<GameObject>& go)
{
    vx::Ref<GraphicComponentList> list = GraphicComponentsOf(go);
    for (int32_t i = 0; i < list->Count(); ++i)
        if (auto* found = dynamic_cast<I*>((*list)[i].Get()))
            return found;
    return nullptr;
}

bool GraphicComponentEnabled(Component& component)
{
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    return behaviour == nullptr || behaviour->get_enabled();
}
}  // namespace

vx::Ref<Material> Graphic::s_DefaultUI;
vx::Ref<Texture2D> Graphic::s_WhiteTexture;
vx::Ref<GraphicRegistry> GraphicRegistry::s_Instance;

UIVertex SimpleVert()
{
    UIVertex v;
    v.position = Vector3(0.0f, 0.0f, 0.0f);
    v.normal = Vector3(0.0f, 0.0f, -1.0f);
    v.color = Color32(255, 255, 255, 255);
    v.uv0 = Vector2(0.0f, 0.0f);
    v.uv1 = Vector2(0.0f, 0.0f);
    v.tangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
    return v;
}

Graphic::Graphic() = default;

void Graphic::set_color(Color value)
{
    if (SetPropertyUtility::SetColor(m_Color, value))
        SetVerticesDirty();
}

int32_t Graphic::get_depth()
{
    IGraphicCanvasRenderer* renderer = get_canvasRenderer();
    return renderer ? renderer->get_absoluteDepth() : -1;
}

IGraphicRectangle* Graphic::get_rectTransform() { return GraphicSiblingInterface<IGraphicRectangle>(get_gameObject()); }

IGraphicCanvasRenderer* Graphic::get_canvasRenderer()
{
    return GraphicSiblingInterface<IGraphicCanvasRenderer>(get_gameObject());
}

vx::Ref<Component> Graphic::get_canvas()
{
    if (!m_Canvas)
        CacheCanvas();
    return m_Canvas;
}

IGraphicCanvas* Graphic::canvasInterface()
{
    vx::Ref<Component> c = get_canvas();
    return c ? dynamic_cast<IGraphicCanvas*>(c.Get()) : nullptr;
}

void Graphic::CacheCanvas()
{
    // Nearest first: the object's own canvas, then up the hierarchy; an
    // inactive object or a disabled canvas does not count.
    for (vx::Ref<Transform> t = get_transform(); t; t = t->get_parent())
    {
        vx::Ref<GameObject> go = t->get_gameObject();
        if (!go->get_activeInHierarchy())
            continue;
        vx::Ref<GraphicComponentList> list = GraphicComponentsOf(go);
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            const vx::Ref<Component>& component = (*list)[i];
            if (component && dynamic_cast<IGraphicCanvas*>(component.Get()) && GraphicComponentEnabled(*component))
            {
                m_Canvas = component;
                return;
            }
        }
    }
}

vx::Ref<Material> Graphic::get_material() { return m_Material ? m_Material : get_defaultMaterial(); }

void Graphic::set_material(vx::Ref<Material> value)
{
    if (m_Material == value || (!m_Material && !value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

vx::Ref<Material> Graphic::get_materialForRendering()
{
    vx::Ref<Material> current = get_material();
    vx::Ref<GraphicComponentList> list = GraphicComponentsOf(get_gameObject());
    for (int32_t i = 0; i < list->Count(); ++i)
        if (auto* modifier = dynamic_cast<IMaterialModifier*>((*list)[i].Get()))
            current = modifier->GetModifiedMaterial(current);
    return current;
}

vx::Ref<Texture> Graphic::get_mainTexture() { return s_WhiteTexture; }

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty()
{
    if (!IsActive())
        return;
    // The layout rebuilder is not part of this library yet: only the
    // followers hear of it.
    RunCallbacks(m_OnDirtyLayoutCallback);
}

void Graphic::SetVerticesDirty()
{
    if (!IsActive())
        return;
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement());
    RunCallbacks(m_OnDirtyVertsCallback);
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement());
    RunCallbacks(m_OnDirtyMaterialCallback);
}

void Graphic::RunCallbacks(const std::vector<vx::Ref<Events::VexelAction<>>>& callbacks)
{
    // A copy: a callback may register or unregister others.
    const std::vector<vx::Ref<Events::VexelAction<>>> copy = callbacks;
    for (const vx::Ref<Events::VexelAction<>>& action : copy)
        if (action)
            action->Invoke();
}

void Graphic::Rebuild(CanvasUpdate update)
{
    if (update != CanvasUpdate::PreRender)
        return;
    if (m_VertsDirty)
    {
        UpdateGeometry();
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateGeometry()
{
    std::vector<std::unique_ptr<std::vector<UIVertex>>>& pool = GraphicVertexListPool();
    std::unique_ptr<std::vector<UIVertex>> vbo;
    if (pool.empty())
        vbo = std::make_unique<std::vector<UIVertex>>();
    else
    {
        vbo = std::move(pool.back());
        pool.pop_back();
    }
    if (vbo->capacity() < 300)
        vbo->reserve(300);

    if (IGraphicRectangle* rect = get_rectTransform())
    {
        const Rect r = rect->get_rect();
        // A negative size (or a NaN one) has no geometry.
        if (r.width() >= 0.0f && r.height() >= 0.0f)
            OnFillVBO(*vbo);
    }
    vx::Ref<GraphicComponentList> list = GraphicComponentsOf(get_gameObject());
    for (int32_t i = 0; i < list->Count(); ++i)
        if (auto* modifier = dynamic_cast<IVertexModifier*>((*list)[i].Get()))
            modifier->ModifyVertices(*vbo);
    if (IGraphicCanvasRenderer* renderer = get_canvasRenderer())
        renderer->SetVertices(*vbo);
    vbo->clear();
    pool.push_back(std::move(vbo));
}

void Graphic::UpdateMaterial()
{
    if (!IsActive())
        return;
    if (IGraphicCanvasRenderer* renderer = get_canvasRenderer())
        renderer->SetMaterial(get_materialForRendering(), get_mainTexture());
}

void Graphic::OnFillVBO(std::vector<UIVertex>& vbo)
{
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.x(), y0 = r.y(), x1 = r.x() + r.width(), y1 = r.y() + r.height();
    UIVertex v = SimpleVert();
    v.color = Color32(get_color());
    const float corners[4][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}, {x1, y0, 1, 0}};
    for (const auto& c : corners)
    {
        v.position = Vector3(c[0], c[1], 0.0f);
        v.uv0 = Vector2(c[2], c[3]);
        vbo.push_back(v);
    }
}

Rect Graphic::GetPixelAdjustedRect()
{
    IGraphicRectangle* rect = get_rectTransform();
    if (rect == nullptr)
        return Rect();
    IGraphicCanvas* c = canvasInterface();
    return c && c->get_pixelPerfect() ? rect->PixelAdjustRect() : rect->get_rect();
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    IGraphicRectangle* rect = get_rectTransform();
    IGraphicCanvas* c = canvasInterface();
    return rect && c && c->get_pixelPerfect() ? rect->PixelAdjustPoint(point) : point;
}

bool Graphic::Raycast(Vector2 sp, const EventSystems::EventCameraRef& eventCamera)
{
    bool ignoreParentGroups = false;
    for (vx::Ref<Transform> t = get_transform(); t; t = t->get_parent())
    {
        vx::Ref<GraphicComponentList> list = GraphicComponentsOf(t->get_gameObject());
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>((*list)[i].Get());
            if (filter == nullptr)
                continue;
            if (auto* group = dynamic_cast<ICanvasGroupFilter*>(filter))
            {
                if (ignoreParentGroups)
                    continue;
                if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(sp, eventCamera))
                return false;
        }
    }
    return true;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    IGraphicCanvasRenderer* renderer = get_canvasRenderer();
    if (renderer == nullptr || (!useRGB && !useAlpha))
        return;
    const Color current = renderer->GetColor();
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b &&
        current.a == targetColor.a)
        return;
    ColorTween tween;
    tween.m_Duration = duration;
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    tween.AddOnChangedCallback(vx::New<Events::VexelAction<Color>>(
        vx::Ref<vx::ScriptObject>(this), Graphic::StaticScriptClass().FindMethod("SetRendererColor", 1)));
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    tween.m_TweenMode = useRGB && useAlpha ? ColorTweenMode::All : useRGB ? ColorTweenMode::RGB : ColorTweenMode::Alpha;
    // Bound here, not in the constructor: a reference taken there would
    // be the object's only one.
    m_ColorTweenRunner.Init(vx::Ref<MonoBehaviour>(this));
    m_ColorTweenRunner.StartTween(tween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::SetRendererColor(Color color)
{
    if (IGraphicCanvasRenderer* renderer = get_canvasRenderer())
        renderer->SetColor(color);
}

namespace
{
void RemoveGraphicCallback(std::vector<vx::Ref<Events::VexelAction<>>>& list, const vx::Ref<Events::VexelAction<>>& a)
{
    // The last one added goes first, as a delegate's removal does.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
    {
        if (*it == a)
        {
            list.erase(std::next(it).base());
            return;
        }
    }
}
}  // namespace

void Graphic::RegisterDirtyLayoutCallback(const vx::Ref<Events::VexelAction<>>& a) { m_OnDirtyLayoutCallback.push_back(a); }
void Graphic::UnregisterDirtyLayoutCallback(const vx::Ref<Events::VexelAction<>>& a)
{
    RemoveGraphicCallback(m_OnDirtyLayoutCallback, a);
}
void Graphic::RegisterDirtyVerticesCallback(const vx::Ref<Events::VexelAction<>>& a) { m_OnDirtyVertsCallback.push_back(a); }
void Graphic::UnregisterDirtyVerticesCallback(const vx::Ref<Events::VexelAction<>>& a)
{
    RemoveGraphicCallback(m_OnDirtyVertsCallback, a);
}
void Graphic::RegisterDirtyMaterialCallback(const vx::Ref<Events::VexelAction<>>& a)
{
    m_OnDirtyMaterialCallback.push_back(a);
}
void Graphic::UnregisterDirtyMaterialCallback(const vx::Ref<Events::VexelAction<>>& a)
{
    RemoveGraphicCallback(m_OnDirtyMaterialCallback, a);
}

void Graphic::SendGraphicEnabledDisabled()
{
    vx::Ref<GraphicComponentList> list = GraphicComponentsOf(get_gameObject());
    for (int32_t i = 0; i < list->Count(); ++i)
        if (auto* listener = dynamic_cast<IGraphicEnabledDisabled*>((*list)[i].Get()))
            listener->OnSiblingGraphicEnabledDisabled();
}

void Graphic::OnEnable()
{
    UIBehaviour::OnEnable();
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), vx::Ref<Graphic>(this));
    if (!s_WhiteTexture)
        s_WhiteTexture = Texture2D::get_whiteTexture();
    SetAllDirty();
    SendGraphicEnabledDisabled();
}

void Graphic::OnDisable()
{
    GraphicRegistry::UnregisterGraphicForCanvas(m_Canvas, vx::Ref<Graphic>(this));
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement());
    if (IGraphicCanvasRenderer* renderer = get_canvasRenderer())
        renderer->Clear();
    SendGraphicEnabledDisabled();
    UIBehaviour::OnDisable();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    SetVerticesDirty();
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        SetLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    GraphicRegistry::UnregisterGraphicForCanvas(m_Canvas, vx::Ref<Graphic>(this));
}

void Graphic::OnTransformParentChanged()
{
    if (!IsActive())
        return;
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), vx::Ref<Graphic>(this));
    SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    if (!IsActive())
        return;
    const vx::Ref<Component> previous = m_Canvas;
    CacheCanvas();
    if (!(previous == m_Canvas))
    {
        GraphicRegistry::UnregisterGraphicForCanvas(previous, vx::Ref<Graphic>(this));
        GraphicRegistry::RegisterGraphicForCanvas(m_Canvas, vx::Ref<Graphic>(this));
    }
}

vx::Ref<GraphicRegistry> GraphicRegistry::get_instance()
{
    if (!s_Instance)
        s_Instance = vx::New<GraphicRegistry>();
    return s_Instance;
}

void GraphicRegistry::RegisterGraphicForCanvas(const vx::Ref<Component>& c, const vx::Ref<Graphic>& graphic)
{
    if (!c || !graphic)
        return;
    get_instance()->m_Graphics[c].Add(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvas(const vx::Ref<Component>& c, const vx::Ref<Graphic>& graphic)
{
    if (!c || !graphic)
        return;
    auto& graphics = get_instance()->m_Graphics;
    auto found = graphics.find(c);
    if (found != graphics.end())
        found->second.Remove(graphic);
}

const GraphicRegistry::GraphicList& GraphicRegistry::GetGraphicsForCanvas(const vx::Ref<Component>& canvas)
{
    static const GraphicList s_EmptyList;
    auto& graphics = get_instance()->m_Graphics;
    auto found = graphics.find(canvas);
    return found != graphics.end() ? found->second : s_EmptyList;
}

VX_REGISTER_CLASS(Graphic, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_Material, vx::kFieldPrivate);
    VX_FIELD(m_Color, vx::kFieldPrivate);
    VX_METHOD(SetRendererColor);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnRectTransformDimensionsChange);
    VX_METHOD(OnBeforeTransformParentChanged);
    VX_METHOD(OnTransformParentChanged);
    VX_METHOD(OnCanvasHierarchyChanged);
}
VX_REGISTER_CLASS(GraphicRegistry, "VexelEngine.UI", EventSystems::kUIAssembly) {}
}
