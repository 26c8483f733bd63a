// The canvas update registry: the two queues where UI elements wait, once
// marked dirty, until the canvases are about to render, and the run that
// then takes the layout queue (shallowest first) through the three layout
// phases and the graphic queue through the two render phases. Main thread
// only; the two flags guard re-entry from inside a rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "UI/Controls/IndexedSet.h"

namespace VexelEngine::UI
{
// Values are passed to Rebuild in this order.
enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5,
};
VX_SCRIPT_ENUM(CanvasUpdate)

class ICanvasElement
{
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    virtual vx::Ref<Transform> get_transform() = 0;
    virtual bool IsDestroyed() = 0;
    // Sameness in the queues: identity unless an element says otherwise
    // (two layout rebuilders of one root are one element).
    virtual bool CanvasElementEquals(const ICanvasElement& other) const { return this == &other; }
    virtual size_t CanvasElementHash() const { return std::hash<const void*>()(this); }
};

// A queued element: the script object that implements the interface, which
// keeps it alive while queued, and the interface itself.
struct CanvasElementRef
{
    CanvasElementRef() = default;
    CanvasElementRef(std::nullptr_t) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<ICanvasElement, T> &&
                                                std::is_base_of_v<vx::ScriptObject, T>>>
    CanvasElementRef(const vx::Ref<T>& element) : object(element), element(element.Get())
    {
    }

    vx::Ref<vx::ScriptObject> object;
    ICanvasElement* element = nullptr;
};
inline bool IsNullIndexedSetItem(const CanvasElementRef& item)
{
    return item.element == nullptr;
}
struct CanvasElementHash
{
    size_t operator()(const CanvasElementRef& item) const { return item.element->CanvasElementHash(); }
};
struct CanvasElementEqual
{
    bool operator()(const CanvasElementRef& x, const CanvasElementRef& y) const
    {
        return x.element->CanvasElementEquals(*y.element);
    }
};
using CanvasElementQueue = IndexedSet<CanvasElementRef, CanvasElementHash, CanvasElementEqual>;

class CanvasUpdateRegistry : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(CanvasUpdateRegistry, vx::ScriptObject)

    static vx::Ref<CanvasUpdateRegistry> get_instance();

    // Accepted at any time, also while the layout phases run.
    static void RegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element);
    // Refused, with the logged error, while the render phases run.
    static void RegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element);
    // The layout side, then the graphic side; a side whose phases run keeps
    // the element and logs the error.
    static void UnRegisterCanvasElementForRebuild(const CanvasElementRef& element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    // The handler of the canvases' will-render event.
    void PerformUpdate();
    // Empties both queues: for an object model started again, whose
    // elements were destroyed without leaving them.
    static void ResetStaticState();

private:
    friend struct VxClassMembers_CanvasUpdateRegistry;

    void InternalRegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element);
    void InternalRegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element);
    void InternalUnRegisterCanvasElementForLayoutRebuild(const CanvasElementRef& element);
    void InternalUnRegisterCanvasElementForGraphicRebuild(const CanvasElementRef& element);
    static bool ObjectValidForUpdate(const CanvasElementRef& element);
    static int32_t ParentCount(const vx::Ref<Transform>& child);
    static int32_t SortLayoutList(const CanvasElementRef& x, const CanvasElementRef& y);
    // One walk of a queue through the phases [first, end): the count is read
    // again before every step, so elements appended meanwhile are reached.
    static void RunPhases(CanvasElementQueue& queue, CanvasUpdate first, CanvasUpdate end);

    static vx::Ref<CanvasUpdateRegistry> s_Instance;
    bool m_PerformingLayoutUpdate = false;
    bool m_PerformingGraphicUpdate = false;
    CanvasElementQueue m_LayoutRebuildQueue;
    CanvasElementQueue m_GraphicRebuildQueue;
};
}
