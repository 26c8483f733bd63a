// Delivering UI events: the handler interfaces (one method each), the
// dispatcher that finds a game object's handlers and calls one interface
// method on each, and the EventTrigger component that forwards every event
// to listeners configured per event type.
//
// A component is a handler of interface T when its script instance
// implements T and it is either not a behaviour or enabled and active; the
// game object must be active in the hierarchy. Handlers whose engine object
// is destroyed by an earlier handler of the same dispatch are skipped.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/EventSystems/EventData.h"

namespace VexelEngine::EventSystems
{
class IEventSystemHandler
{
public:
    virtual ~IEventSystemHandler() = default;
};

#define VX_UI_HANDLER_INTERFACE(Interface, Method, Record)              \
    class Interface : public IEventSystemHandler                          \
    {                                                                     \
    public:                                                               \
        virtual void Method(vx::Ref<Record> eventData) = 0;               \
    };
VX_UI_HANDLER_INTERFACE(IPointerEnterHandler, OnPointerEnter, PointerEventData)
VX_UI_HANDLER_INTERFACE(IPointerExitHandler, OnPointerExit, PointerEventData)
VX_UI_HANDLER_INTERFACE(IPointerDownHandler, OnPointerDown, PointerEventData)
VX_UI_HANDLER_INTERFACE(IPointerUpHandler, OnPointerUp, PointerEventData)
VX_UI_HANDLER_INTERFACE(IPointerClickHandler, OnPointerClick, PointerEventData)
VX_UI_HANDLER_INTERFACE(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
VX_UI_HANDLER_INTERFACE(IBeginDragHandler, OnBeginDrag, PointerEventData)
VX_UI_HANDLER_INTERFACE(IDragHandler, OnDrag, PointerEventData)
VX_UI_HANDLER_INTERFACE(IEndDragHandler, OnEndDrag, PointerEventData)
VX_UI_HANDLER_INTERFACE(IDropHandler, OnDrop, PointerEventData)
VX_UI_HANDLER_INTERFACE(IScrollHandler, OnScroll, PointerEventData)
VX_UI_HANDLER_INTERFACE(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
VX_UI_HANDLER_INTERFACE(ISelectHandler, OnSelect, BaseEventData)
VX_UI_HANDLER_INTERFACE(IDeselectHandler, OnDeselect, BaseEventData)
VX_UI_HANDLER_INTERFACE(IMoveHandler, OnMove, AxisEventData)
VX_UI_HANDLER_INTERFACE(ISubmitHandler, OnSubmit, BaseEventData)
VX_UI_HANDLER_INTERFACE(ICancelHandler, OnCancel, BaseEventData)
#undef VX_UI_HANDLER_INTERFACE

// One kind of event: calls exactly the interface method of its handler.
template <class T>
using EventFunction = void (*)(T& handler, const vx::Ref<BaseEventData>& eventData);

class ExecuteEvents : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ExecuteEvents, vx::ScriptObject)

    // The record as T; a record of another type raises the argument error.
    template <class T>
    static vx::Ref<T> ValidateEventData(const vx::Ref<BaseEventData>& data)
    {
        if (T* typed = dynamic_cast<T*>(data.Get()))
            return vx::Ref<T>(typed);
        ThrowInvalidType(data, T::StaticScriptClass());
    }

    // The seventeen event functions.
    static EventFunction<IPointerEnterHandler> pointerEnterHandler() { return &PointerEnter; }
    static EventFunction<IPointerExitHandler> pointerExitHandler() { return &PointerExit; }
    static EventFunction<IPointerDownHandler> pointerDownHandler() { return &PointerDown; }
    static EventFunction<IPointerUpHandler> pointerUpHandler() { return &PointerUp; }
    static EventFunction<IPointerClickHandler> pointerClickHandler() { return &PointerClick; }
    static EventFunction<IInitializePotentialDragHandler> initializePotentialDrag() { return &InitializePotentialDrag; }
    static EventFunction<IBeginDragHandler> beginDragHandler() { return &BeginDrag; }
    static EventFunction<IDragHandler> dragHandler() { return &Drag; }
    static EventFunction<IEndDragHandler> endDragHandler() { return &EndDrag; }
    static EventFunction<IDropHandler> dropHandler() { return &Drop; }
    static EventFunction<IScrollHandler> scrollHandler() { return &Scroll; }
    static EventFunction<IUpdateSelectedHandler> updateSelectedHandler() { return &UpdateSelected; }
    static EventFunction<ISelectHandler> selectHandler() { return &Select; }
    static EventFunction<IDeselectHandler> deselectHandler() { return &Deselect; }
    static EventFunction<IMoveHandler> moveHandler() { return &Move; }
    static EventFunction<ISubmitHandler> submitHandler() { return &Submit; }
    static EventFunction<ICancelHandler> cancelHandler() { return &Cancel; }

    // Clears the list, then the root's transform and each parent up to the
    // top of its hierarchy (nothing for a null root).
    static void GetEventChain(const vx::Ref<GameObject>& root, std::vector<vx::Ref<Transform>>& eventChain);

    template <class T>
    static bool ShouldSendToComponent(const vx::Ref<Component>& component)
    {
        return dynamic_cast<T*>(component.Get()) != nullptr && IsLiveHandler(component);
    }

    // Appends the target's handlers of T in component order; nothing for a
    // null or inactive target.
    template <class T>
    static void GetEventList(const vx::Ref<GameObject>& target, std::vector<vx::Ref<Component>>& results)
    {
        CollectHandlers(target, &Implements<T>, results);
    }

    // Calls the event function on every handler of T on the target (an
    // error raised by one is logged and the others still run); true when
    // there was at least one.
    template <class T>
    static bool Execute(const vx::Ref<GameObject>& target, const vx::Ref<BaseEventData>& eventData,
                        EventFunction<T> functor)
    {
        PooledHandlers handlers;
        GetEventList<T>(target, handlers.list);
        for (const vx::Ref<Component>& handler : handlers.list)
        {
            if (!handler)
                continue;
            Call([&] { functor(*dynamic_cast<T*>(handler.Get()), eventData); });
        }
        return !handlers.list.empty();
    }

    // Execute on the root, then on each parent, stopping at the first object
    // that had a handler; that object, or null.
    template <class T>
    static vx::Ref<GameObject> ExecuteHierarchy(const vx::Ref<GameObject>& root,
                                                const vx::Ref<BaseEventData>& eventData, EventFunction<T> callbackFunction)
    {
        PooledChain chain;
        GetEventChain(root, chain.list);
        for (const vx::Ref<Transform>& transform : chain.list)
        {
            vx::Ref<GameObject> go = GameObjectOf(transform);
            if (Execute<T>(go, eventData, callbackFunction))
                return go;
        }
        return nullptr;
    }

    template <class T>
    static bool CanHandleEvent(const vx::Ref<GameObject>& go)
    {
        return HasHandler(go, &Implements<T>);
    }

    // The first object from the root up through its parents with a handler
    // of T, or null.
    template <class T>
    static vx::Ref<GameObject> GetEventHandler(const vx::Ref<GameObject>& root)
    {
        return FirstHandlerUpward(root, &Implements<T>);
    }

private:
    using ImplementsFunction = bool (*)(vx::ScriptObject& instance);
    template <class T>
    static bool Implements(vx::ScriptObject& instance)
    {
        return dynamic_cast<T*>(&instance) != nullptr;
    }

    // Lists taken from a pool for one dispatch and handed back after it, so
    // that nested dispatches (a handler sending another event) each have
    // their own and the steady state allocates nothing.
    struct PooledHandlers
    {
        PooledHandlers();
        ~PooledHandlers();
        std::unique_ptr<std::vector<vx::Ref<Component>>> owned;
        std::vector<vx::Ref<Component>>& list;
    };
    struct PooledChain
    {
        PooledChain();
        ~PooledChain();
        std::unique_ptr<std::vector<vx::Ref<Transform>>> owned;
        std::vector<vx::Ref<Transform>>& list;
    };

    [[noreturn]] static void ThrowInvalidType(const vx::Ref<BaseEventData>& data, const vx::ScriptClass& expected);
    static bool IsLiveHandler(const vx::Ref<Component>& component);
    static void CollectHandlers(const vx::Ref<GameObject>& target, ImplementsFunction implements,
                                std::vector<vx::Ref<Component>>& results);
    static bool HasHandler(const vx::Ref<GameObject>& go, ImplementsFunction implements);
    static vx::Ref<GameObject> FirstHandlerUpward(const vx::Ref<GameObject>& root, ImplementsFunction implements);
    static vx::Ref<GameObject> GameObjectOf(const vx::Ref<Transform>& transform);
    // Runs one handler call; a script exception it raises is logged.
    template <class F>
    static void Call(F&& call)
    {
        try
        {
            call();
        }
        catch (const vx::Exception& raised)
        {
            LogRaised(raised);
        }
    }
    static void LogRaised(const vx::Exception& raised);

    static void PointerEnter(IPointerEnterHandler& h, const vx::Ref<BaseEventData>& d);
    static void PointerExit(IPointerExitHandler& h, const vx::Ref<BaseEventData>& d);
    static void PointerDown(IPointerDownHandler& h, const vx::Ref<BaseEventData>& d);
    static void PointerUp(IPointerUpHandler& h, const vx::Ref<BaseEventData>& d);
    static void PointerClick(IPointerClickHandler& h, const vx::Ref<BaseEventData>& d);
    static void InitializePotentialDrag(IInitializePotentialDragHandler& h, const vx::Ref<BaseEventData>& d);
    static void BeginDrag(IBeginDragHandler& h, const vx::Ref<BaseEventData>& d);
    static void Drag(IDragHandler& h, const vx::Ref<BaseEventData>& d);
    static void EndDrag(IEndDragHandler& h, const vx::Ref<BaseEventData>& d);
    static void Drop(IDropHandler& h, const vx::Ref<BaseEventData>& d);
    static void Scroll(IScrollHandler& h, const vx::Ref<BaseEventData>& d);
    static void UpdateSelected(IUpdateSelectedHandler& h, const vx::Ref<BaseEventData>& d);
    static void Select(ISelectHandler& h, const vx::Ref<BaseEventData>& d);
    static void Deselect(IDeselectHandler& h, const vx::Ref<BaseEventData>& d);
    static void Move(IMoveHandler& h, const vx::Ref<BaseEventData>& d);
    static void Submit(ISubmitHandler& h, const vx::Ref<BaseEventData>& d);
    static void Cancel(ICancelHandler& h, const vx::Ref<BaseEventData>& d);
};

// Values are stored by scene data in the trigger's entries.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};
VX_SCRIPT_ENUM(EventTriggerType)

// EventTrigger.TriggerEvent: an event with one record argument.
class TriggerEvent : public Events::VexelEvent<vx::Ref<BaseEventData>>
{
    VX_SCRIPT_CLASS(TriggerEvent, Events::VexelEvent<vx::Ref<BaseEventData>>)
};

// EventTrigger.Entry: one listener configuration.
class TriggerEntry : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(TriggerEntry, vx::ScriptObject)

    EventTriggerType eventID = EventTriggerType::PointerClick;
    vx::Ref<TriggerEvent> callback = vx::New<TriggerEvent>();
};

class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IInitializePotentialDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
    VX_SCRIPT_CLASS(EventTrigger, MonoBehaviour)
    using Entry = TriggerEntry;
    using TriggerEvent = EventSystems::TriggerEvent;

    // Null until data or code supplies a list.
    vx::Ref<vx::List<vx::Ref<Entry>>> delegates;

    virtual void OnPointerEnter(vx::Ref<PointerEventData> eventData) override;
    virtual void OnPointerExit(vx::Ref<PointerEventData> eventData) override;
    virtual void OnPointerDown(vx::Ref<PointerEventData> eventData) override;
    virtual void OnPointerUp(vx::Ref<PointerEventData> eventData) override;
    virtual void OnPointerClick(vx::Ref<PointerEventData> eventData) override;
    virtual void OnBeginDrag(vx::Ref<PointerEventData> eventData) override;
    virtual void OnInitializePotentialDrag(vx::Ref<PointerEventData> eventData) override;
    virtual void OnDrag(vx::Ref<PointerEventData> eventData) override;
    virtual void OnEndDrag(vx::Ref<PointerEventData> eventData) override;
    virtual void OnDrop(vx::Ref<PointerEventData> eventData) override;
    virtual void OnScroll(vx::Ref<PointerEventData> eventData) override;
    virtual void OnUpdateSelected(vx::Ref<BaseEventData> eventData) override;
    virtual void OnSelect(vx::Ref<BaseEventData> eventData) override;
    virtual void OnDeselect(vx::Ref<BaseEventData> eventData) override;
    virtual void OnMove(vx::Ref<AxisEventData> eventData) override;
    virtual void OnSubmit(vx::Ref<BaseEventData> eventData) override;
    virtual void OnCancel(vx::Ref<BaseEventData> eventData) override;

    // Invokes the callback of every entry for id, in list order; entries
    // appended meanwhile are not visited.
    void Execute(EventTriggerType id, const vx::Ref<BaseEventData>& eventData);
};
}
