// Graphic's dirty protocol, geometry and material hand-over, hit-test
// walk and cross-fades; the graphic registry.
#include "UI/Controls/Graphic.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "UI/Controls/CanvasListPool.h"
#include "UI/Controls/LayoutRebuilder.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
namespace
{
// The vertex lists of geometry updates, kept for reuse with room for a
// typical graphic; a modifier may rebuild another graphic meanwhile, so
// more than one can be out at once.
std::vector<std::unique_ptr<std::vector<UIVertex>>>& GraphicVertexListPool()
{
    static std::vector<std::unique_ptr<std::vector<UIVertex>>> pool;
    return pool;
}

// What the renderer is handed: one script array for every graphic, grown
// as needed (the renderer copies it at once).
vx::Ref<vx::Array<UIVertex>>& GraphicRendererVertices()
{
    static vx::Ref<vx::Array<UIVertex>> array;
    return array;
}

// The components of the game object in component order, on a pooled list
// given back by the destructor.
struct GraphicComponents
{
    // Takes the list once, at construction. A null object leaves it empty, so the loops over it do
    // nothing.
    explicit GraphicComponents(const vx::Ref<GameObject>& go)
    {
        if (go)
            go->GetComponents<Component>(pooled.list);
    }
    int32_t Count() const { return pooled.list->Count(); }
    // A plain pointer, good for as long as the pooled list holds its reference, that is, while
    // this struct lives.
    Component* operator[](int32_t i) const { return (*pooled.list)[i].Get(); }

    PooledLayoutComponents pooled;
};
}  // namespace

vx::Ref<Material> Graphic::s_DefaultUI;
vx::Ref<Texture2D> Graphic::s_WhiteTexture;
vx::Ref<GraphicRegistry> GraphicRegistry::s_Instance;

// The template vertex: white, facing -z, tangent along +x. OnFillVBO overwrites position, colour
// and uv0 and keeps the rest from here.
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
    // The colour is written into the vertices by OnFillVBO, so a change needs new geometry but no
    // material update.
    if (SetPropertyUtility::SetColor(m_Color, value))
        SetVerticesDirty();
}

int32_t Graphic::get_depth()
{
    vx::Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // -1 means that there is no renderer.
    return renderer ? renderer->get_absoluteDepth() : -1;
}

vx::Ref<RectTransform> Graphic::get_rectTransform()
{
    // A plain cache: the rect transform lives as long as its object.
    if (m_RectTransform.IsNull())
        m_RectTransform = vx::RefCast<RectTransform>(get_transform());
    return m_RectTransform;
}

vx::Ref<CanvasRenderer> Graphic::get_canvasRenderer()
{
    // The lookup is repeated for as long as none is found, so a renderer added later is picked up.
    if (!m_CanvasRender)
        m_CanvasRender = GetComponent<CanvasRenderer>();
    return m_CanvasRender;
}

vx::Ref<Canvas> Graphic::get_canvas()
{
    // Searches only when no usable canvas is cached. Moves to another canvas are followed by the
    // parent and hierarchy messages further down, which call CacheCanvas themselves.
    if (!m_Canvas)
        CacheCanvas();
    return m_Canvas;
}

void Graphic::CacheCanvas()
{
    // Nearest first: the object's own canvas, then up the hierarchy; only
    // an inactive object's canvas does not count, a disabled one does.
    // None found keeps the previous cache.
    PooledCanvasList canvases;
    vx::Ref<GameObject> go = get_gameObject();
    if (go)
        go->GetComponentsInParent<Canvas>(false, canvases.list);
    if (canvases.list->Count() > 0)
        m_Canvas = (*canvases.list)[0];
}

void GraphicRegistry::ResetStaticState()
{
    if (s_Instance)
        s_Instance->m_Graphics.clear();
}

void Graphic::ResetStaticState()
{
    s_DefaultUI = nullptr;
    s_WhiteTexture = nullptr;
}

vx::Ref<Material> Graphic::get_defaultGraphicMaterial()
{
    // Asked again once the material is gone (destroyed by a script, or with
    // the objects it was made among): the canvas makes a new one.
    if (!Object::op_Implicit(s_DefaultUI))
        s_DefaultUI = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUI;
}

// Setting a null material therefore means going back to the default one.
vx::Ref<Material> Graphic::get_material() { return m_Material ? m_Material : get_defaultMaterial(); }

void Graphic::set_material(vx::Ref<Material> value)
{
    // The second test covers an old and a new value that are both unset: get_material gives the
    // default either way, so nothing needs to be redone.
    if (m_Material == value || (!m_Material && !value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

vx::Ref<Material> Graphic::get_materialForRendering()
{
    vx::Ref<Material> current = get_material();
    GraphicComponents list(get_gameObject());
    // The modifiers form a chain in component order: the first gets the graphic's material, the
    // second gets the first one's result, and so on. m_Material itself stays as it was.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (auto* modifier = dynamic_cast<IMaterialModifier*>(list[i]))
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
    // Nothing is lost by leaving here while inactive, nor in the two methods below: OnEnable marks
    // everything dirty.
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    RunCallbacks(m_OnDirtyLayoutCallback);
}

void Graphic::SetVerticesDirty()
{
    if (!IsActive())
        return;
    // The flag tells Rebuild which part to redo; the queue only records that this graphic is due.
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
    // LatePreRender also arrives here and is ignored. By PreRender the layout phases are over, so
    // the rect has its size for this frame.
    if (update != CanvasUpdate::PreRender)
        return;
    // Each part has its own flag: a colour change rebuilds the vertices without walking the
    // material modifiers again.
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

// Borrows a vertex list, has OnFillVBO fill it and the vertex modifiers edit it, copies the result
// to the shared array for the renderer, and gives the list back to the pool.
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

    if (vx::Ref<RectTransform> rect = get_rectTransform())
    {
        // A zero width or height passes the test below and still gets its vertices.
        const Rect r = rect->get_rect();
        // A negative size (or a NaN one) has no geometry.
        if (r.width() >= 0.0f && r.height() >= 0.0f)
            OnFillVBO(*vbo);
    }
    {
        // Modifiers run even when the rect produced nothing, so they must cope with an empty list.
        // The extra scope returns the pooled component list before the renderer is served.
        GraphicComponents list(get_gameObject());
        for (int32_t i = 0; i < list.Count(); ++i)
            if (auto* modifier = dynamic_cast<IVertexModifier*>(list[i]))
                modifier->ModifyVertices(*vbo);
    }
    if (vx::Ref<CanvasRenderer> renderer = get_canvasRenderer())
    {
        // A reference to the shared slot, so that a larger array made below stays for the next
        // graphic.
        vx::Ref<vx::Array<UIVertex>>& array = GraphicRendererVertices();
        const int32_t count = static_cast<int32_t>(std::min<size_t>(vbo->size(), INT32_MAX));
        // Grows to the count but to no less than 300: 4 vertices on the first call make an array
        // of 300, and 500 later replace it with one of 500. It never shrinks, so entries past the
        // count may be another graphic's vertices; that is why the count is passed along.
        if (!array || array->Length() < count)
            array = vx::New<vx::Array<UIVertex>>(std::max(count, 300));
        // Only the copy is skipped for an empty list. SetVertices is still called with 0, so the
        // renderer learns that there is no geometry.
        if (count != 0)
            std::memcpy(array->Data(), vbo->data(), sizeof(UIVertex) * static_cast<size_t>(count));
        renderer->SetVertices(array, count);
    }
    // OnFillVBO appends, so a list must go back empty, or the next graphic would draw these
    // vertices too. Clearing keeps the capacity.
    vbo->clear();
    pool.push_back(std::move(vbo));
}

void Graphic::UpdateMaterial()
{
    if (!IsActive())
        return;
    // Material and texture are handed over in one call, so a changed main texture also has to go
    // through SetMaterialDirty.
    if (vx::Ref<CanvasRenderer> renderer = get_canvasRenderer())
        renderer->SetMaterial(get_materialForRendering(), get_mainTexture());
}

// Appends one quad, four vertices going round from the lower left. A rect at (-50, -20) of size
// 100 by 40 gives (-50, -20), (-50, 20), (50, 20) and (50, -20), with uv0 (0, 0), (0, 1), (1, 1)
// and (1, 0).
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
    vx::Ref<RectTransform> rect = get_rectTransform();
    if (!rect)
        return Rect();
    vx::Ref<Canvas> c = get_canvas();
    // The condition is the whole of what stands before the question mark: the plain rect is the
    // result both without a canvas and with one that is not pixel perfect.
    return c && c->get_pixelPerfect() ? RectTransformUtility::PixelAdjustRect(rect, c) : rect->get_rect();
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    vx::Ref<Canvas> c = get_canvas();
    return c && c->get_pixelPerfect() ? RectTransformUtility::PixelAdjustPoint(point, get_transform(), c) : point;
}

// Asks the raycast filters on this object and on each ancestor up to the root; the first refusal
// ends the walk. Without any filter the answer is true. The graphic's own rect is not tested here.
bool Graphic::Raycast(Vector2 sp, const EventSystems::EventCameraRef& eventCamera)
{
    bool ignoreParentGroups = false;
    for (vx::Ref<Transform> t = get_transform(); t; t = t->get_parent())
    {
        GraphicComponents list(t->get_gameObject());
        for (int32_t i = 0; i < list.Count(); ++i)
        {
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(list[i]);
            if (filter == nullptr)
                continue;
            // A group that ignores its parent groups is still asked itself, but the groups met
            // after it are skipped. If a child group has the flag and its parent's group would
            // refuse, the hit stands; a filter on the parent that is not a group can still refuse
            // it.
            if (auto* group = dynamic_cast<CanvasGroup*>(filter))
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
    vx::Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!renderer || (!useRGB && !useAlpha))
        return;
    // The fade starts from the renderer's colour and changes only that. m_Color and the vertices
    // stay untouched, so no rebuild is needed.
    const Color current = renderer->GetColor();
    // Compares all four channels, including those the chosen mode will leave alone.
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b &&
        current.a == targetColor.a)
        return;
    ColorTween tween;
    tween.m_Duration = duration;
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    // Bound by name and parameter count: SetRendererColor must stay registered under this name in
    // the class registration at the end, or the lookup will not find it.
    tween.AddOnChangedCallback(vx::New<Events::VexelAction<Color>>(
        vx::Ref<vx::ScriptObject>(this), Graphic::StaticScriptClass().FindMethod("SetRendererColor", 1)));
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    // Both switches off was turned away above, so the last case is alpha alone.
    tween.m_TweenMode = useRGB && useAlpha ? ColorTweenMode::All : useRGB ? ColorTweenMode::RGB : ColorTweenMode::Alpha;
    // Bound here, not in the constructor: a reference taken there would
    // be the object's only one.
    m_ColorTweenRunner.Init(this);
    m_ColorTweenRunner.StartTween(tween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // In this mode the tween puts back the starting red, green and blue at each step, so only the
    // target's alpha reaches the renderer.
    CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::SetRendererColor(Color color)
{
    if (vx::Ref<CanvasRenderer> renderer = get_canvasRenderer())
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
            // A reverse iterator's base lies one past its element, so the step forward is needed
            // to erase the match itself. With three entries and a match on the last, base() is the
            // end, while that of the next is index 2. The erase invalidates the iterators, hence
            // the return.
            list.erase(std::next(it).base());
            return;
        }
    }
}
}  // namespace

// Duplicates are kept: a callback registered twice runs twice and has to be unregistered twice.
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
    // Covers the components of this one object, this graphic included if it implements the
    // interface.
    GraphicComponents list(get_gameObject());
    for (int32_t i = 0; i < list.Count(); ++i)
        if (auto* listener = dynamic_cast<IGraphicEnabledDisabled*>(list[i]))
            listener->OnSiblingGraphicEnabledDisabled();
}

void Graphic::OnEnable()
{
    UIBehaviour::OnEnable();
    // Needed even with a canvas cached: the object may have moved while disabled, when
    // OnTransformParentChanged returns early, and get_canvas would still give the old one.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), vx::Ref<Graphic>(this));
    // get_mainTexture merely returns this static, so it is fetched here, and again by the next
    // graphic enabled after ResetStaticState.
    if (!s_WhiteTexture)
        s_WhiteTexture = Texture2D::get_whiteTexture();
    SetAllDirty();
    SendGraphicEnabledDisabled();
}

void Graphic::OnDisable()
{
    // Uses the cached canvas, the one this graphic was registered under; a fresh search could name
    // another and leave the old entry behind.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), vx::Ref<Graphic>(this));
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement());
    // The renderer has its own copy of the geometry and would keep it without this.
    if (vx::Ref<CanvasRenderer> renderer = get_canvasRenderer())
        renderer->Clear();
    // The layout above no longer counts this graphic's sizes.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    SendGraphicEnabledDisabled();
    // Leaving the hierarchy stops the object's coroutines: the stopped
    // tween would keep this graphic through its callback.
    if (!get_gameObject()->get_activeInHierarchy())
        m_ColorTweenRunner.ForgetTween();
    UIBehaviour::OnDisable();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    SetVerticesDirty();
    // During the layout phases the size change comes from layout itself. Marking layout again
    // would feed the queue being walked, as it accepts elements at that time; the new vertices are
    // still requested above.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        SetLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Done before the move, while the cache still names the canvas being left.
    // OnTransformParentChanged registers with the new one.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), vx::Ref<Graphic>(this));
    // The layout being left: the new one is marked once the move is done.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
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
    // Kept aside because CacheCanvas overwrites the member, and the old registration has to be
    // taken back under the old canvas. If no canvas is found the cache stays the same, and so does
    // the registration.
    const vx::Ref<Canvas> previous = m_Canvas;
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

void GraphicRegistry::RegisterGraphicForCanvas(const vx::Ref<Canvas>& c, const vx::Ref<Graphic>& graphic)
{
    if (!c || !graphic)
        return;
    // The index operator creates the canvas's list with its first graphic. A graphic without a
    // canvas was turned away above and is not listed anywhere.
    get_instance()->m_Graphics[c].Add(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvas(const vx::Ref<Canvas>& c, const vx::Ref<Graphic>& graphic)
{
    if (!c || !graphic)
        return;
    auto& graphics = get_instance()->m_Graphics;
    // Uses find so that a removal does not create a list. An emptied list stays in the map for its
    // canvas.
    auto found = graphics.find(c);
    if (found != graphics.end())
        found->second.Remove(graphic);
}

// Returns a reference to the registry's own list, not a copy: graphics enabled or disabled while a
// caller walks it change it underneath. The empty list is static because the reference has to
// outlive the call.
const GraphicRegistry::GraphicList& GraphicRegistry::GetGraphicsForCanvas(const vx::Ref<Canvas>& canvas)
{
    static const GraphicList s_EmptyList;
    auto& graphics = get_instance()->m_Graphics;
    auto found = graphics.find(canvas);
    return found != graphics.end() ? found->second : s_EmptyList;
}

VX_REGISTER_CLASS(Graphic, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnDidApplyAnimationProperties);
    VX_FIELD(m_Material, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Lets data stored under the former field name still load into m_Material.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_Mat"));
    VX_FIELD(m_Color, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // CrossFadeColor finds the method through this entry.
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
