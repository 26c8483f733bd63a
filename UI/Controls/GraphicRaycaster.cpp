// The graphic raycaster's viewport test, physics blocking, facing and
// distance tests, and its depth-ordered static cast.
#include "UI/Controls/GraphicRaycaster.h"

#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
namespace
{
// The one slot behind both the getter and the setter below, returned as a reference to the pointer
// so the setter can assign through it. It starts null, and Raycast returns without results until a
// screen is installed.
GraphicRaycasterScreen*& InstalledGraphicRaycasterScreen()
{
    static GraphicRaycasterScreen* screen = nullptr;
    return screen;
}

class EngineScreen final : public GraphicRaycasterScreen
{
public:
    Vector2 ScreenSize() override { return Vector2(float(Screen::width()), float(Screen::height())); }
    Vector3 ScreenToViewportPoint(const EventSystems::EventCameraRef& camera, Vector3 position) override
    {
        // A camera reference that is not a camera maps nowhere: the NaN
        // point fails the raycaster's viewport test.
        vx::Ref<Camera> c = vx::RefCast<Camera>(camera);
        if (!c)
            return Vector3(NAN, NAN, 0.0f);
        return c->ScreenToViewportPoint(position);
    }
};
}  // namespace

// Built on the first call and kept for the life of the program, so its address stays valid once
// installed. Calling this doesn't install it; the result still has to be passed to
// SetGraphicRaycasterScreen.
GraphicRaycasterScreen& EngineGraphicRaycasterScreen()
{
    static EngineScreen screen;
    return screen;
}

GraphicRaycasterScreen* GetGraphicRaycasterScreen() { return InstalledGraphicRaycasterScreen(); }
// Keeps the bare pointer without taking ownership: the screen must outlive its installation, and
// passing null turns graphic raycasting off.
void SetGraphicRaycasterScreen(GraphicRaycasterScreen* screen) { InstalledGraphicRaycasterScreen() = screen; }

// Scratch buffer shared by all raycasters. The static Raycast clears it on entry, not on exit, so
// it holds references to the last cast's graphics until the next cast or ResetStaticState.
std::vector<vx::Ref<Graphic>> GraphicRaycaster::s_SortedGraphics;

vx::Ref<Canvas> GraphicRaycaster::get_canvas()
{
    // Looked up on first use and then cached; while no canvas is found, each call looks again.
    if (!m_Canvas)
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

// A null result means that pointer positions are plain screen pixels. That is the case without a
// canvas, in render mode 0, and in mode 1 with no camera assigned. Any other mode without its own
// camera falls back to the main camera.
EventSystems::EventCameraRef GraphicRaycaster::get_eventCamera()
{
    vx::Ref<Canvas> c = get_canvas();
    if (!c || c->get_renderMode() == 0)
        return nullptr;
    EventSystems::EventCameraRef world = vx::Ref<Component>(c->get_worldCamera());
    if (c->get_renderMode() == 1 && !world)
        return nullptr;
    return world ? world : EventSystems::GetEventCameras().MainCamera();
}

int32_t GraphicRaycaster::get_sortOrderPriority()
{
    vx::Ref<Canvas> c = get_canvas();
    // Only mode 0 ranks by the canvas's own order; other modes, or no canvas, use the base
    // priority.
    return c && c->get_renderMode() == 0 ? c->get_sortingOrder() : BaseRaycaster::get_sortOrderPriority();
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    vx::Ref<Canvas> c = get_canvas();
    return c && c->get_renderMode() == 0 ? c->get_renderOrder() : BaseRaycaster::get_renderOrderPriority();
}

void GraphicRaycaster::Raycast(const vx::Ref<EventSystems::PointerEventData>& eventData,
                               std::vector<EventSystems::RaycastResult>& resultAppendList)
{
    vx::Ref<Canvas> c = get_canvas();
    GraphicRaycasterScreen* screen = GetGraphicRaycasterScreen();
    if (!c || screen == nullptr)
        return;
    const EventSystems::EventCameraRef camera = get_eventCamera();
    const Vector2 position = eventData->position;
    Vector2 viewport;
    if (!camera)
    {
        const Vector2 size = screen->ScreenSize();
        // On a 1920 by 1080 screen, a pointer at (960, 270) becomes (0.5, 0.25).
        viewport = Vector2(position.x / size.x, position.y / size.y);
    }
    else
    {
        const Vector3 v = screen->ScreenToViewportPoint(camera, Vector3(position.x, position.y, 0.0f));
        viewport = Vector2(v.x, v.y);
    }
    // Written so that NaN (a zero-sized screen) is outside too.
    if (!(viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f))
        return;

    // Stands for "nothing blocks" until a physics hit lowers it.
    float hitDistance = FLT_MAX;
    Ray ray;
    // Without a camera the ray keeps its default value; every later use of it is behind a camera
    // check.
    if (camera)
        ray = EventSystems::GetEventCameras().ScreenPointToRay(camera, Vector3(position.x, position.y, 0.0f));
    const bool overlay = c->get_renderMode() == 0;
    // Without a camera there is no clip range to measure blocking with:
    // the physics test is skipped.
    EventSystems::PhysicsEventQueries* physics = EventSystems::GetPhysicsEventQueries();
    if (!overlay && m_BlockingObjects != BlockingObjects::None && camera && physics)
    {
        EventSystems::EventCameras& cameras = EventSystems::GetEventCameras();
        // The cast reaches as far as the clip range is deep: with planes at 0.5 and 100 it is
        // 99.5.
        const float dist = cameras.farClipPlane(camera) - cameras.nearClipPlane(camera);
        if (m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All)
        {
            std::vector<EventSystems::PhysicsEventHit> hits;
            physics->RaycastAll(ray, dist, m_BlockingMask.value(), hits);
            // Takes the minimum, so the order of the reported hits doesn't matter.
            for (const EventSystems::PhysicsEventHit& hit : hits)
                hitDistance = std::min(hitDistance, hit.distance);
        }
        if (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)
        {
            std::vector<EventSystems::PhysicsEventHit2D> hits;
            const Vector2 origin(ray.m_Origin.x, ray.m_Origin.y);
            physics->RaycastAll2D(origin, Vector2(ray.m_Direction.x, ray.m_Direction.y), dist,
                                  m_BlockingMask.value(), -FLT_MAX, FLT_MAX, hits);
            // The first reported hit is the nearest; its distance along the
            // ray replaces a 3D result.
            if (!hits.empty() && hits.front().colliderGameObject)
                hitDistance = Vector2::Distance(origin, hits.front().point);
        }
    }

    // The static overload appends, so last time's hits must be dropped first.
    m_RaycastResults.clear();
    Raycast(get_canvas(), camera, position, m_RaycastResults);
    for (const vx::Ref<Graphic>& graphic : m_RaycastResults)
    {
        vx::Ref<GameObject> go = graphic->get_gameObject();
        vx::Ref<Transform> t = go->get_transform();
        if (m_IgnoreReversedGraphics)
        {
            const Vector3 facing = t->get_forward();
            const Vector3 view = camera ? camera->get_transform()->get_forward() : Vector3(0.0f, 0.0f, 1.0f);
            // Keeps a graphic only if its forward points the same way as the view; one seen
            // exactly edge-on gives 0 and is dropped.
            if (!(Vector3::Dot(view, facing) > 0.0f))
                continue;
        }
        // Stays 0 for overlay canvases and when there is no camera, which is always below the
        // untouched FLT_MAX limit.
        float distance = 0.0f;
        if (camera && !overlay)
        {
            const Vector3 forward = t->get_forward();
            const Vector3 p = t->get_position();
            const Vector3 toGraphic(p.x - ray.m_Origin.x, p.y - ray.m_Origin.y, p.z - ray.m_Origin.z);
            // Where the ray meets the graphic's plane. With the ray from (0, 0, -10) along (0, 0,
            // 1) and a graphic at (3, 0, 5) facing (0, 0, 1), this is 15 / 1 = 15.
            distance = Vector3::Dot(forward, toGraphic) / Vector3::Dot(forward, ray.m_Direction);
            // Drops planes behind the ray's origin, and also the NaN of 0 / 0 when the ray lies
            // within the plane.
            if (!(distance >= 0.0f))
                continue;
        }
        // A graphic at exactly the blocker's distance counts as blocked. An infinite distance,
        // from a ray parallel to the plane, fails here too.
        if (!(distance < hitDistance))
            continue;
        EventSystems::RaycastResult result;
        result.m_GameObject = go;
        result.module = vx::Ref<EventSystems::BaseRaycaster>(this);
        result.distance = distance;
        // Taken before the push, so numbering continues after results already in the list: with
        // three there, the next gets 3.
        result.index = float(resultAppendList.size());
        result.depth = graphic->get_depth();
        result.sortingLayer = c->get_cachedSortingLayerValue();
        result.sortingOrder = c->get_sortingOrder();
        resultAppendList.push_back(result);
    }
}

void GraphicRaycaster::Raycast(const vx::Ref<Canvas>& canvas, const EventSystems::EventCameraRef& eventCamera,
                               Vector2 pointerPosition, std::vector<vx::Ref<Graphic>>& results)
{
    const GraphicRegistry::GraphicList& graphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    s_SortedGraphics.clear();
    for (int32_t i = 0; i < graphics.Count(); ++i)
    {
        const vx::Ref<Graphic>& graphic = graphics[i];
        // Depth -1 rules a graphic out before the rectangle test and the graphic's own hit test
        // are run.
        if (graphic->get_depth() == -1)
            continue;
        vx::Ref<RectTransform> rect = graphic->get_rectTransform();
        if (!rect || !RectTransformUtility::RectangleContainsScreenPoint(rect, pointerPosition,
                                                                         vx::RefCast<Camera>(eventCamera)))
            continue;
        if (!graphic->Raycast(pointerPosition, eventCamera))
            continue;
        s_SortedGraphics.push_back(graphic);
    }
    // Highest depth first: 2, 7, 4 becomes 7, 4, 2. The sort isn't stable, so graphics of equal
    // depth come out in no fixed order.
    std::sort(s_SortedGraphics.begin(), s_SortedGraphics.end(),
              [](const vx::Ref<Graphic>& g1, const vx::Ref<Graphic>& g2) { return g2->get_depth() < g1->get_depth(); });
    results.insert(results.end(), s_SortedGraphics.begin(), s_SortedGraphics.end());
}

VX_REGISTER_ENUM(BlockingObjects, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(GraphicRaycaster, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_IgnoreReversedGraphics, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Data saved under the earlier field name still loads into this field.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("ignoreReversedGraphics"));
    VX_FIELD(m_BlockingObjects, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("blockingObjects"));
    VX_FIELD(m_BlockingMask, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
}
}
