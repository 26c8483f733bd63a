// The canvas update registry's queues, guards and run.
#include "UI/Controls/CanvasUpdateRegistry.h"

#include "Platform/ScriptRuntime/StringFormat.h"
#include "ScriptAPI/VexelEngine/Canvas.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
namespace
{
// The transform a failed rebuild is logged with; none when the element
// can no longer give one (it destroyed itself before it failed).
vx::Ref<Transform> ContextOf(const CanvasElementRef& element)
{
    // RunPhases calls this from inside its catch block. A vx::Exception leaving here would end
    // PerformUpdate halfway, with its flag still set and the rest of the queue not served.
    try
    {
        return element.element->get_transform();
    }
    catch (const vx::Exception&)
    {
        return nullptr;
    }
}

// The {0} of the format takes the element's script object. This only logs; the caller has to
// return by itself to leave its queue alone.
void LogRegistryRefusal(const char* format, const CanvasElementRef& element)
{
    Debug::LogError(vx::FormatComposite(vx::String(format), {vx::Variant(element.object)}));
}
}

vx::Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::s_Instance;

vx::Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::get_instance()
{
    // The handler is attached in this branch alone, so PerformUpdate is hooked once however often
    // the instance is asked for.
    if (s_Instance.IsNull())
    {
        s_Instance = vx::New<CanvasUpdateRegistry>();
        // The registry lives for the process, and so does its handler: the
        // canvases' will-render event runs the queued rebuilds each frame.
        CanvasUpdateRegistry* registry = s_Instance.Get();
        // The lambda captures a plain pointer and adds no reference; it relies on s_Instance
        // holding the registry for as long as the event can fire.
        Canvas::add_willRenderCanvases(vx::New<CanvasWillRenderCanvases>([registry]() { registry->PerformUpdate(); }));
    }
    return s_Instance;
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element)
{
    get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
}

void CanvasUpdateRegistry::ResetStaticState()
{
    // Looks at s_Instance directly: get_instance would create a registry and hook the event just
    // to empty two queues.
    if (s_Instance.IsNull())
        return;
    s_Instance->m_LayoutRebuildQueue.Clear();
    s_Instance->m_GraphicRebuildQueue.Clear();
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element)
{
    get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(const CanvasElementRef& element)
{
    vx::Ref<CanvasUpdateRegistry> registry = get_instance();
    registry->InternalUnRegisterCanvasElementForLayoutRebuild(element);
    registry->InternalUnRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout() { return get_instance()->m_PerformingLayoutUpdate; }

bool CanvasUpdateRegistry::IsRebuildingGraphics() { return get_instance()->m_PerformingGraphicUpdate; }

void CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element)
{
    // No flag check, unlike the graphic side. An element first added during the Layout phase is
    // reached by the running walk, unsorted, and gets Layout and PostLayout but no Prelayout. One
    // added during the render phases waits for the next run.
    m_LayoutRebuildQueue.Add(element);
}

void CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element)
{
    if (m_PerformingGraphicUpdate)
    {
        // The request is dropped, not postponed: the queue is cleared when the render phases end.
        LogRegistryRefusal("Trying to add {0} for graphic rebuild while we are already inside a graphic rebuild "
                           "loop. This is not supported.",
                           element);
        return;
    }
    m_GraphicRebuildQueue.Add(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element)
{
    // RunPhases walks this queue by index. Taking an element out meanwhile could move another into
    // a slot already passed, and that one would miss the phase.
    if (m_PerformingLayoutUpdate)
    {
        LogRegistryRefusal(
            "Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is not supported.",
            element);
        return;
    }
    m_LayoutRebuildQueue.Remove(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element)
{
    if (m_PerformingGraphicUpdate)
    {
        LogRegistryRefusal(
            "Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is not supported.",
            element);
        return;
    }
    m_GraphicRebuildQueue.Remove(element);
}

bool CanvasUpdateRegistry::ObjectValidForUpdate(const CanvasElementRef& element)
{
    // Two different questions: IsNull tells whether the script object is an engine object at all,
    // and the conversion to bool whether that object is still usable. Anything else that can be
    // queued, such as a plain script object, needs just a non-null interface.
    if (vx::Ref<Object> engineObject = vx::RefCast<Object>(element.object); !engineObject.IsNull())
        return static_cast<bool>(engineObject);
    return element.element != nullptr;
}

int32_t CanvasUpdateRegistry::ParentCount(const vx::Ref<Transform>& child)
{
    if (!child)
        return 0;
    // Counts the ancestors: 0 for a root, 1 for its child.
    int32_t count = 0;
    for (vx::Ref<Transform> parent = child->get_parent(); parent; parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CanvasUpdateRegistry::SortLayoutList(const CanvasElementRef& x, const CanvasElementRef& y)
{
    // Negative when x is the shallower one, so parents are sorted before their children: depth 1
    // against depth 3 gives -2. Each comparison climbs both parent chains.
    return ParentCount(x.element->get_transform()) - ParentCount(y.element->get_transform());
}

void CanvasUpdateRegistry::RunPhases(CanvasElementQueue& queue, CanvasUpdate first, CanvasUpdate end)
{
    // The phase is the outer loop, so the whole queue is walked with Prelayout before the first
    // Layout call. With PreRender as the end, the values 0, 1 and 2 are run.
    for (int32_t phase = static_cast<int32_t>(first); phase < static_cast<int32_t>(end); ++phase)
    {
        for (int32_t j = 0; j < queue.Count(); ++j)
        {
            // A copy: a rebuild may reorder or clear the queue under it.
            CanvasElementRef element = queue[j];
            // Asked before each step, since a rebuild earlier in the same run may have destroyed
            // this element.
            if (!ObjectValidForUpdate(element))
                continue;
            try
            {
                element.element->Rebuild(static_cast<CanvasUpdate>(phase));
            }
            catch (const vx::Exception& raised)
            {
                // A failing element costs only its own step: the walk goes on, and the element
                // stays queued and is called again in the next phase.
                Debug::LogException(raised.Clone(), ContextOf(element));
            }
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    // Kept alive through the run whatever the rebuilds do to the singleton.
    vx::Ref<CanvasUpdateRegistry> self(this);
    auto dead = [](const CanvasElementRef& element) {
        return element.element == nullptr || element.element->IsDestroyed();
    };
    // Has to come before the sort, which calls get_transform on the elements without a null check.
    m_LayoutRebuildQueue.RemoveAll(dead);
    m_GraphicRebuildQueue.RemoveAll(dead);

    m_PerformingLayoutUpdate = true;
    m_LayoutRebuildQueue.Sort(&SortLayoutList);
    RunPhases(m_LayoutRebuildQueue, CanvasUpdate::Prelayout, CanvasUpdate::PreRender);
    m_LayoutRebuildQueue.Clear();
    m_PerformingLayoutUpdate = false;

    // Graphics come second so that vertices are built from settled sizes. Layout phases often
    // queue graphics through OnRectTransformDimensionsChange; the flag is still down then, so
    // these are accepted and served in this same run.
    m_PerformingGraphicUpdate = true;
    RunPhases(m_GraphicRebuildQueue, CanvasUpdate::PreRender, CanvasUpdate::MaxUpdateValue);
    m_GraphicRebuildQueue.Clear();
    m_PerformingGraphicUpdate = false;
}

VX_REGISTER_ENUM(CanvasUpdate, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(CanvasUpdateRegistry, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_PerformingLayoutUpdate, vx::kFieldPrivate);
    VX_FIELD(m_PerformingGraphicUpdate, vx::kFieldPrivate);
    VX_METHOD(get_instance);
    VX_METHOD(IsRebuildingLayout);
    VX_METHOD(IsRebuildingGraphics);
    VX_METHOD(PerformUpdate);
}
}
