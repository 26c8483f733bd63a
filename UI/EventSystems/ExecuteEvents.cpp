// The dispatcher's collection of handlers and hierarchy walks, the
// seventeen event functions, and EventTrigger.
#include "UI/EventSystems/ExecuteEvents.h"

#include <memory>

#include "Platform/ScriptRuntime/StringFormat.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::EventSystems
{
namespace
{
using ComponentList = vx::List<vx::Ref<Component>>;

// Free lists of the dispatcher's scratch lists. They live for the process,
// as the dispatcher's class-level state does.
template <class List>
std::vector<std::unique_ptr<List>>& DispatchFreeLists()
{
    // Each List type gets its own static, so handler lists and transform lists sit in separate
    // pools and a taken list always has the right element type.
    static std::vector<std::unique_ptr<List>> free;
    return free;
}

// Hands out the most recently returned list, or makes one when the pool is empty. Nested
// dispatches therefore each get a different list, and the pool grows only to the deepest nesting
// reached. Capacity applies only to a new list; a reused one keeps whatever it has grown to.
template <class List>
std::unique_ptr<List> TakeDispatchList(size_t capacity)
{
    std::vector<std::unique_ptr<List>>& free = DispatchFreeLists<List>();
    if (free.empty())
    {
        auto made = std::make_unique<List>();
        made->reserve(capacity);
        return made;
    }
    std::unique_ptr<List> list = std::move(free.back());
    free.pop_back();
    return list;
}

template <class List>
void GiveBackDispatchList(std::unique_ptr<List> list)
{
    // Clearing drops the references, so a pooled list does not hold on to components or transforms
    // between dispatches. The vector keeps its capacity, which is what makes reuse free of
    // allocation.
    list->clear();
    DispatchFreeLists<List>().push_back(std::move(list));
}

// The component list pool: lists the component query fills.
std::vector<vx::Ref<ComponentList>>& FreeComponentLists()
{
    static std::vector<vx::Ref<ComponentList>> free;
    return free;
}

// Borrows one list for a scope. The destructor returns it on early exits and on exceptions as
// well, so a query that throws does not lose the list.
struct PooledComponentList
{
    PooledComponentList()
    {
        std::vector<vx::Ref<ComponentList>>& free = FreeComponentLists();
        if (free.empty())
        {
            list = vx::New<ComponentList>();
        }
        else
        {
            list = std::move(free.back());
            free.pop_back();
        }
    }
    ~PooledComponentList()
    {
        // Emptied before it is pooled, so the next borrower starts with no entries and no
        // component stays referenced from here.
        list->Clear();
        FreeComponentLists().push_back(std::move(list));
    }
    vx::Ref<ComponentList> list;
};
}

// The list member is a reference into the vector that owned holds, so owned has to be declared,
// and thus initialised, before it. Eight is only the starting capacity; more handlers make the
// vector grow.
ExecuteEvents::PooledHandlers::PooledHandlers()
    : owned(TakeDispatchList<std::vector<vx::Ref<Component>>>(8)), list(*owned)
{
}

// Moving owned out leaves the list reference pointing at a vector that now belongs to the pool, so
// nothing may use list after this point.
ExecuteEvents::PooledHandlers::~PooledHandlers() { GiveBackDispatchList(std::move(owned)); }

ExecuteEvents::PooledChain::PooledChain() : owned(TakeDispatchList<std::vector<vx::Ref<Transform>>>(30)), list(*owned)
{
}

ExecuteEvents::PooledChain::~PooledChain() { GiveBackDispatchList(std::move(owned)); }

// Reached when the cast in ValidateEventData fails, which happens for a null record as well as for
// one of another type. It must not return, since the caller has no value to give back after it. A
// PointerEventData passed to Move, for example, is reported with its own class name as {0} and
// that of AxisEventData as {1}.
void ExecuteEvents::ThrowInvalidType(const vx::Ref<BaseEventData>& data, const vx::ScriptClass& expected)
{
    // Asking a null record for its type is the null-reference error.
    if (data.IsNull())
        vx::ThrowNullReference();
    const std::string received = data->GetScriptClass().FullName();
    throw vx::ArgumentException(vx::FormatComposite(vx::String("Invalid type: {0} passed to event expecting {1}"),
                                                    {vx::Variant(vx::String(received.c_str())),
                                                     vx::Variant(vx::String(expected.FullName().c_str()))}));
}

void ExecuteEvents::LogRaised(const vx::Exception& raised)
{
    Debug::LogException(raised.Clone());
}

// Takes a snapshot of the ancestors before any handler runs, so a handler that reparents objects
// does not change which ones ExecuteHierarchy visits. For C under B under A, a call on C gives C,
// B, A.
void ExecuteEvents::GetEventChain(const vx::Ref<GameObject>& root, std::vector<vx::Ref<Transform>>& eventChain)
{
    eventChain.clear();
    if (!root)
        return;
    for (vx::Ref<Transform> t = root->get_transform(); t; t = t->get_parent())
        eventChain.push_back(t);
}

// A null or destroyed component is not live. A component that is no Behaviour has no enabled state
// to test and counts as live.
bool ExecuteEvents::IsLiveHandler(const vx::Ref<Component>& component)
{
    if (!component)
        return false;
    Behaviour* behaviour = dynamic_cast<Behaviour*>(component.Get());
    if (behaviour == nullptr)
        return true;
    return behaviour->get_enabled() && behaviour->get_isActiveAndEnabled();
}

// Appends without clearing, so the caller supplies an empty list if it wants only this target's
// handlers. Everything added has passed the implements test, and Execute relies on that when it
// dereferences its cast to T unchecked.
void ExecuteEvents::CollectHandlers(const vx::Ref<GameObject>& target, ImplementsFunction implements,
                                    std::vector<vx::Ref<Component>>& results)
{
    if (!target || !target->get_activeInHierarchy())
        return;
    PooledComponentList components;
    target->GetComponents<Component>(components.list);
    for (int i = 0; i < components.list->Count(); ++i)
    {
        const vx::Ref<Component>& component = (*components.list)[i];
        // The pointer test comes first because implements receives a dereferenced component.
        if (component.Get() != nullptr && implements(*component) && IsLiveHandler(component))
            results.push_back(component);
    }
}

// Uses the same collection as Execute, so both agree on what counts as a handler, but calls none
// of them.
bool ExecuteEvents::HasHandler(const vx::Ref<GameObject>& go, ImplementsFunction implements)
{
    PooledHandlers handlers;
    CollectHandlers(go, implements, handlers.list);
    return !handlers.list.empty();
}

// Walks the live parent links and dispatches nothing. An inactive object yields no handlers but
// does not end the walk; its parents are still asked.
vx::Ref<GameObject> ExecuteEvents::FirstHandlerUpward(const vx::Ref<GameObject>& root, ImplementsFunction implements)
{
    if (!root)
        return nullptr;
    for (vx::Ref<Transform> t = root->get_transform(); t; t = t->get_parent())
    {
        vx::Ref<GameObject> go = t->get_gameObject();
        if (HasHandler(go, implements))
            return go;
    }
    return nullptr;
}

// A null result makes Execute collect nothing and return false, so ExecuteHierarchy moves on to
// the next ancestor.
vx::Ref<GameObject> ExecuteEvents::GameObjectOf(const vx::Ref<Transform>& transform)
{
    // A transform destroyed by an earlier handler of the walk has no object.
    return transform ? transform->get_gameObject() : nullptr;
}

// Like the other functions that need a specific record, this validates before calling, so the
// handler does not run when the type is wrong.
void ExecuteEvents::PointerEnter(IPointerEnterHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnPointerEnter(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::PointerExit(IPointerExitHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnPointerExit(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::PointerDown(IPointerDownHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnPointerDown(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::PointerUp(IPointerUpHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnPointerUp(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::PointerClick(IPointerClickHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnPointerClick(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::InitializePotentialDrag(IInitializePotentialDragHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnInitializePotentialDrag(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::BeginDrag(IBeginDragHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnBeginDrag(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::Drag(IDragHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnDrag(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::EndDrag(IEndDragHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnEndDrag(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::Drop(IDropHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnDrop(ValidateEventData<PointerEventData>(d));
}
void ExecuteEvents::Scroll(IScrollHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnScroll(ValidateEventData<PointerEventData>(d));
}
// The interface takes the base record, so it is passed on unchecked, and a null record reaches the
// handler. Select, Deselect, Submit and Cancel do the same.
void ExecuteEvents::UpdateSelected(IUpdateSelectedHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnUpdateSelected(d);
}
void ExecuteEvents::Select(ISelectHandler& h, const vx::Ref<BaseEventData>& d) { h.OnSelect(d); }
void ExecuteEvents::Deselect(IDeselectHandler& h, const vx::Ref<BaseEventData>& d) { h.OnDeselect(d); }
// The one event that expects AxisEventData instead of PointerEventData.
void ExecuteEvents::Move(IMoveHandler& h, const vx::Ref<BaseEventData>& d)
{
    h.OnMove(ValidateEventData<AxisEventData>(d));
}
void ExecuteEvents::Submit(ISubmitHandler& h, const vx::Ref<BaseEventData>& d) { h.OnSubmit(d); }
void ExecuteEvents::Cancel(ICancelHandler& h, const vx::Ref<BaseEventData>& d) { h.OnCancel(d); }

void EventTrigger::Execute(EventTriggerType id, const vx::Ref<BaseEventData>& eventData)
{
    if (!delegates)
        return;
    // Held for the call: a callback that replaces the list does not free the
    // one being walked.
    vx::Ref<vx::List<vx::Ref<Entry>>> entries = delegates;
    // Two bounds: count leaves out entries appended by a callback, and the live Count stops the
    // index running past a list that shrank. With three entries, if the first callback removes
    // two, Count is 1 and the loop ends at i = 1.
    const int count = entries->Count();
    for (int i = 0; i < count && i < entries->Count(); ++i)
    {
        // Holding the entry by its own reference keeps it alive through Invoke even if the
        // callback takes it out of the list.
        vx::Ref<Entry> entry = (*entries)[i];
        // Null entries and entries without a callback are skipped. Nothing is caught here, so an
        // exception leaving Invoke ends the walk and the later entries do not run.
        if (entry && entry->eventID == id && entry->callback)
            entry->callback->Invoke(eventData);
    }
}

// Each override only maps its method to the matching enum value. Since EventTrigger implements all
// the interfaces, a live one counts as a handler of every event even with no entry for it, and so
// ExecuteHierarchy stops at its object.
void EventTrigger::OnPointerEnter(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::PointerEnter, d); }
void EventTrigger::OnPointerExit(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::PointerExit, d); }
void EventTrigger::OnDrag(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::Drag, d); }
void EventTrigger::OnDrop(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::Drop, d); }
void EventTrigger::OnPointerDown(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::PointerDown, d); }
void EventTrigger::OnPointerUp(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::PointerUp, d); }
void EventTrigger::OnPointerClick(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::PointerClick, d); }
void EventTrigger::OnSelect(vx::Ref<BaseEventData> d) { Execute(EventTriggerType::Select, d); }
void EventTrigger::OnDeselect(vx::Ref<BaseEventData> d) { Execute(EventTriggerType::Deselect, d); }
void EventTrigger::OnScroll(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::Scroll, d); }
void EventTrigger::OnMove(vx::Ref<AxisEventData> d) { Execute(EventTriggerType::Move, d); }
void EventTrigger::OnUpdateSelected(vx::Ref<BaseEventData> d) { Execute(EventTriggerType::UpdateSelected, d); }
void EventTrigger::OnInitializePotentialDrag(vx::Ref<PointerEventData> d)
{
    Execute(EventTriggerType::InitializePotentialDrag, d);
}
void EventTrigger::OnBeginDrag(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::BeginDrag, d); }
void EventTrigger::OnEndDrag(vx::Ref<PointerEventData> d) { Execute(EventTriggerType::EndDrag, d); }
void EventTrigger::OnSubmit(vx::Ref<BaseEventData> d) { Execute(EventTriggerType::Submit, d); }
void EventTrigger::OnCancel(vx::Ref<BaseEventData> d) { Execute(EventTriggerType::Cancel, d); }

VX_REGISTER_ENUM(EventTriggerType, "VexelEngine.EventSystems", kUIAssembly)

VX_REGISTER_CLASS(ExecuteEvents, "VexelEngine.EventSystems", kUIAssembly)
{
    // The class holds only static functions, so it is registered as neither instantiable nor open
    // to derivation.
    VX_CLASS_FLAGS(vx::kClassAbstract | vx::kClassSealed);
}

VX_REGISTER_CLASS(TriggerEvent, "VexelEngine.EventSystems", kUIAssembly) {}

// Registered as Entry, unlike its C++ name TriggerEntry; EventTrigger has an alias of that same
// short name.
VX_REGISTER_CLASS_NAMED(TriggerEntry, "Entry", "VexelEngine.EventSystems", kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(eventID);
    VX_FIELD(callback);
}

VX_REGISTER_CLASS(EventTrigger, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Event/Event Trigger"));
    VX_FIELD(delegates);
    // One registration per handler method. A new event type needs its line here as well as an
    // interface, an event function, an enum value and a forwarding override.
    VX_METHOD(OnPointerEnter);
    VX_METHOD(OnPointerExit);
    VX_METHOD(OnPointerDown);
    VX_METHOD(OnPointerUp);
    VX_METHOD(OnPointerClick);
    VX_METHOD(OnBeginDrag);
    VX_METHOD(OnInitializePotentialDrag);
    VX_METHOD(OnDrag);
    VX_METHOD(OnEndDrag);
    VX_METHOD(OnDrop);
    VX_METHOD(OnScroll);
    VX_METHOD(OnUpdateSelected);
    VX_METHOD(OnSelect);
    VX_METHOD(OnDeselect);
    VX_METHOD(OnMove);
    VX_METHOD(OnSubmit);
    VX_METHOD(OnCancel);
}
}
