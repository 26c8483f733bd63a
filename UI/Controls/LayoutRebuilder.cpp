// The component list pool, the layout utility and the layout rebuilder.
#include "UI/Controls/LayoutRebuilder.h"

// EventData.h holds records of these classes by value: complete them here,
// so the file builds in any unity batch.
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

#include <climits>
#include <cmath>

#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "UI/Controls/ObjectPool.h"
#include "UI/EventSystems/EventData.h"

namespace VexelEngine::UI
{
namespace
{
// Finds where a layout change must restart, queues a rebuild there, and computes the sizes and
// rectangles of the tree below when it runs. MarkLayoutForRebuild climbs through the parents that
// hold a live layout group and registers a LayoutRebuilder for the topmost one. Rebuild then
// alternates calculation walks, children before parents, with control walks, parents before
// children. LayoutUtility reduces the layout elements of one object to a single size. The
// component queries borrow their lists from one shared pool, so a list must not be used after its
// release.
ObjectPool<ComponentList>& LayoutComponentLists()
{
    static ObjectPool<ComponentList> pool(nullptr, [](ComponentList& list) { list.Clear(); });
    return pool;
}

// A component that is not a Behaviour has no enabled state and counts as live. A Behaviour must
// pass both tests.
bool IsLiveLayoutComponent(Component& component)
{
    Behaviour* behaviour = dynamic_cast<Behaviour*>(&component);
    return behaviour == nullptr || (behaviour->get_enabled() && behaviour->get_isActiveAndEnabled());
}

// Whether rect's object holds a live component of interface I.
template <class I>
bool HasLiveLayoutComponent(const vx::Ref<RectTransform>& rect)
{
    // A null rect answers false, which is what ends the climb in MarkLayoutForRebuild at a
    // transform without a parent.
    if (!rect)
        return false;
    PooledLayoutComponents components;
    rect->GetComponents<Component>(components.list);
    for (int i = 0; i < components.list->Count(); ++i)
    {
        Component* component = (*components.list)[i].Get();
        if (component != nullptr && dynamic_cast<I*>(component) != nullptr && IsLiveLayoutComponent(*component))
            return true;
    }
    return false;
}

// Removes, in place and keeping the order, the entries keep refuses.
template <class Keep>
void KeepComponents(const vx::Ref<ComponentList>& components, Keep keep)
{
    // kept never runs ahead of i, so writing in place cannot overwrite an entry still to be read.
    // For A, X, B with X refused, B moves to index 1 and kept ends at 2.
    int kept = 0;
    for (int i = 0; i < components->Count(); ++i)
    {
        vx::Ref<Component> component = (*components)[i];
        if (keep(component.Get()))
            (*components)[kept++] = std::move(component);
    }
    // Clears the leftover slots before the count shrinks; otherwise the pooled list's storage
    // would go on holding references to components past its end.
    for (int i = kept; i < components->Count(); ++i)
        (*components)[i] = nullptr;
    components->SetStorage(components->Items(), kept);
}

// The live components of rect's object implementing I, in order.
template <class I>
void CollectLiveLayoutComponents(const vx::Ref<RectTransform>& rect, const vx::Ref<ComponentList>& into)
{
    rect->GetComponents<Component>(into);
    // The type filter also drops null entries, which the strip on the next line would keep.
    KeepComponents(into, [](Component* c) { return c != nullptr && dynamic_cast<I*>(c) != nullptr; });
    LayoutRebuilder::StripDisabledBehavioursFromList(into);
}

// When the cast yields null, both Perform walks return at once for that child and carry on with
// its siblings.
vx::Ref<RectTransform> ChildRect(const vx::Ref<RectTransform>& rect, int32_t index)
{
    return vx::RefCast<RectTransform>(rect->GetChild(index));
}

float MinWidthOf(ILayoutElement& e) { return e.get_minWidth(); }
float PreferredWidthOf(ILayoutElement& e) { return e.get_preferredWidth(); }
float FlexibleWidthOf(ILayoutElement& e) { return e.get_flexibleWidth(); }
float MinHeightOf(ILayoutElement& e) { return e.get_minHeight(); }
float PreferredHeightOf(ILayoutElement& e) { return e.get_preferredHeight(); }
float FlexibleHeightOf(ILayoutElement& e) { return e.get_flexibleHeight(); }
}

vx::Ref<ComponentList> ComponentListPool::Get() { return LayoutComponentLists().Get(); }

void ComponentListPool::Release(const vx::Ref<ComponentList>& toRelease) { LayoutComponentLists().Release(toRelease); }

float LayoutUtility::GetMinSize(const vx::Ref<RectTransform>& rect, int32_t axis)
{
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}
float LayoutUtility::GetPreferredSize(const vx::Ref<RectTransform>& rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}
float LayoutUtility::GetFlexibleSize(const vx::Ref<RectTransform>& rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}
float LayoutUtility::GetMinWidth(const vx::Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &MinWidthOf, 0); }
float LayoutUtility::GetPreferredWidth(const vx::Ref<RectTransform>& rect)
{
    // Preferred never falls below minimum: with a minimum of 80 and a preferred width of 50 the
    // answer is 80. The two values are picked separately and may come from different components.
    return std::fmax(GetLayoutProperty(rect, &MinWidthOf, 0), GetLayoutProperty(rect, &PreferredWidthOf, 0));
}
float LayoutUtility::GetFlexibleWidth(const vx::Ref<RectTransform>& rect)
{
    return GetLayoutProperty(rect, &FlexibleWidthOf, 0);
}
float LayoutUtility::GetMinHeight(const vx::Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &MinHeightOf, 0); }
float LayoutUtility::GetPreferredHeight(const vx::Ref<RectTransform>& rect)
{
    return std::fmax(GetLayoutProperty(rect, &MinHeightOf, 0), GetLayoutProperty(rect, &PreferredHeightOf, 0));
}
float LayoutUtility::GetFlexibleHeight(const vx::Ref<RectTransform>& rect)
{
    return GetLayoutProperty(rect, &FlexibleHeightOf, 0);
}

// For callers that do not need to know which component supplied the value.
float LayoutUtility::GetLayoutProperty(const vx::Ref<RectTransform>& rect, Selector property, float defaultValue)
{
    ILayoutElement* source = nullptr;
    return GetLayoutProperty(rect, property, defaultValue, source);
}

float LayoutUtility::GetLayoutProperty(const vx::Ref<RectTransform>& rect, Selector property, float defaultValue,
                                       ILayoutElement*& source)
{
    source = nullptr;
    // A null rect gives 0, not defaultValue.
    if (!rect)
        return 0;
    PooledLayoutComponents components;
    rect->GetComponents<Component>(components.list);
    float best = defaultValue;
    // The lowest possible start, so that the first usable element of any higher priority replaces
    // the default, even when its value is smaller.
    int32_t bestPriority = INT_MIN;
    for (int i = 0; i < components.list->Count(); ++i)
    {
        Component* component = (*components.list)[i].Get();
        ILayoutElement* element = component != nullptr ? dynamic_cast<ILayoutElement*>(component) : nullptr;
        if (element == nullptr || !IsLiveLayoutComponent(*component))
            continue;
        const int32_t priority = element->get_layoutPriority();
        // Skips before calling the selector, so an outranked element is not asked for its size.
        if (priority < bestPriority)
            continue;
        const float value = property(*element);
        // Negative and NaN values both mean "no opinion".
        if (!(value >= 0))
            continue;
        // A higher priority replaces the best value even with a smaller one. Priority 0 with 50,
        // then priority 1 with 30, gives 30; another priority 1 with 40 raises it to 40. A
        // priority 2 reporting -1 was skipped above and leaves bestPriority at 1, so it does not
        // block the lower ones.
        if (priority > bestPriority)
        {
            best = value;
            bestPriority = priority;
            source = element;
        }
        else if (value > best)
        {
            best = value;
            source = element;
        }
    }
    return best;
}

// The hash is taken once and stays fixed for the rebuilder's life, as a hashed queue needs; a null
// controller hashes to 0.
LayoutRebuilder::LayoutRebuilder(vx::Ref<RectTransform> controller)
    : m_ToRebuild(std::move(controller)), m_CachedHashFromTransform(m_ToRebuild ? m_ToRebuild->GetHashCode() : 0)
{
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    // The registry may call with other stages; the work belongs to the Layout stage alone.
    if (executing != CanvasUpdate::Layout)
        return;
    // The order of the four walks matters. Widths are set before heights are calculated, so an
    // element whose height depends on its width measures against the new width. The reference
    // casts in the callbacks rely on the walks passing only components that implement the
    // interface.
    PerformLayoutCalculation(m_ToRebuild, [](Component& c) {
        dynamic_cast<ILayoutElement&>(c).CalculateLayoutInputHorizontal();
    });
    PerformLayoutControl(m_ToRebuild, [](Component& c) { dynamic_cast<ILayoutController&>(c).SetLayoutHorizontal(); });
    PerformLayoutCalculation(m_ToRebuild, [](Component& c) {
        dynamic_cast<ILayoutElement&>(c).CalculateLayoutInputVertical();
    });
    PerformLayoutControl(m_ToRebuild, [](Component& c) { dynamic_cast<ILayoutController&>(c).SetLayoutVertical(); });
}

vx::Ref<Transform> LayoutRebuilder::get_transform() { return m_ToRebuild; }

bool LayoutRebuilder::IsDestroyed() { return !m_ToRebuild; }

// Compares the root by identity, in line with the hash: rebuilders made for the same root agree on
// both.
bool LayoutRebuilder::CanvasElementEquals(const ICanvasElement& other) const
{
    const LayoutRebuilder* rebuilder = dynamic_cast<const LayoutRebuilder*>(&other);
    return rebuilder != nullptr && rebuilder->m_ToRebuild.Get() == m_ToRebuild.Get();
}

bool LayoutRebuilder::Equals(const vx::Ref<LayoutRebuilder>& other) const
{
    return other && other->m_ToRebuild.Get() == m_ToRebuild.Get();
}

vx::String LayoutRebuilder::ToString()
{
    vx::String text("(Layout Rebuilder for) ");
    if (m_ToRebuild)
        text += m_ToRebuild->ToString();
    return text;
}

void LayoutRebuilder::StripDisabledBehavioursFromList(const vx::Ref<ComponentList>& components)
{
    // Null entries are kept on purpose; callers that cannot take them must filter first, as
    // CollectLiveLayoutComponents does.
    KeepComponents(components, [](Component* c) { return c == nullptr || IsLiveLayoutComponent(*c); });
}

void LayoutRebuilder::PerformLayoutCalculation(const vx::Ref<RectTransform>& rect, Action action)
{
    if (!rect)
        return;
    PooledLayoutComponents components;
    CollectLiveLayoutComponents<ILayoutElement>(rect, components.list);
    // An object without a live layout element ends the walk here, so its children are not
    // calculated even if they hold elements.
    if (components.list->Count() == 0)
        return;
    // The count is read again each step: a child destroyed on the way
    // shortens the walk rather than leaving it past the end.
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
        PerformLayoutCalculation(ChildRect(rect, i), action);
    // Runs after the children, so a group adds up sizes already brought up to date. The local
    // reference keeps the component object alive during the call.
    for (int i = 0; i < components.list->Count(); ++i)
        if (vx::Ref<Component> component = (*components.list)[i])
            action(*component);
}

void LayoutRebuilder::PerformLayoutControl(const vx::Ref<RectTransform>& rect, Action action)
{
    if (!rect)
        return;
    PooledLayoutComponents components;
    CollectLiveLayoutComponents<ILayoutController>(rect, components.list);
    // As in the calculation walk, an object without a live controller cuts off everything below
    // it.
    if (components.list->Count() == 0)
        return;
    // Self controllers go first: one that sets this object's width to 300 lets a group on the same
    // object divide 300 in the second loop, not the old width.
    for (int i = 0; i < components.list->Count(); ++i)
        if (vx::Ref<Component> component = (*components.list)[i])
            if (dynamic_cast<ILayoutSelfController*>(component.Get()) != nullptr)
                action(*component);
    for (int i = 0; i < components.list->Count(); ++i)
        if (vx::Ref<Component> component = (*components.list)[i])
            if (dynamic_cast<ILayoutSelfController*>(component.Get()) == nullptr)
                action(*component);
    // Children come last because their rectangles have just been set by this object's group, and
    // their own controllers work inside them.
    for (int32_t i = 0; rect && i < rect->get_childCount(); ++i)
        PerformLayoutControl(ChildRect(rect, i), action);
}

bool LayoutRebuilder::ValidLayoutGroup(const vx::Ref<RectTransform>& parent)
{
    return HasLiveLayoutComponent<ILayoutGroup>(parent);
}

bool LayoutRebuilder::ValidController(const vx::Ref<RectTransform>& layoutRoot)
{
    return HasLiveLayoutComponent<ILayoutController>(layoutRoot);
}

// Goes up while the direct parent holds a live layout group. With groups on A and B in the chain
// A, B, C, a change on C queues A. A parent without a group stops the climb, even if a group sits
// further up.
void LayoutRebuilder::MarkLayoutForRebuild(const vx::Ref<RectTransform>& rect)
{
    if (!rect)
        return;
    EnsureReapplyHook();
    vx::Ref<RectTransform> layoutRoot = rect;
    while (true)
    {
        vx::Ref<RectTransform> parent = vx::RefCast<RectTransform>(layoutRoot->get_parent());
        if (!ValidLayoutGroup(parent))
            break;
        layoutRoot = parent;
    }
    // If the climb did not move and rect has no live controller, there is nothing to run. After a
    // climb the root is known to hold a live group, which is itself a controller, so the check is
    // skipped.
    if (layoutRoot.Get() == rect.Get() && !ValidController(layoutRoot))
        return;
    MarkLayoutRootForRebuild(layoutRoot);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(const vx::Ref<RectTransform>& controller)
{
    if (!controller)
        return;
    // Makes a new rebuilder for each request; equality by root lets the registry recognise
    // repeats.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(vx::New<LayoutRebuilder>(controller));
}

// The handler that EnsureReapplyHook subscribes; it treats the event as an ordinary layout change
// on the driven rect.
void LayoutRebuilder::ReapplyDrivenProperties(vx::Ref<RectTransform> driven) { MarkLayoutForRebuild(driven); }

void LayoutRebuilder::EnsureReapplyHook()
{
    // The class's first use stands for its static constructor.
    static const bool subscribed = [] {
        // The initialiser of a local static runs once, so repeated marks do not add the handler
        // again.
        RectTransform::add_reapplyDrivenProperties(
            vx::New<RectTransformReapplyDrivenProperties>(&LayoutRebuilder::ReapplyDrivenProperties));
        return true;
    }();
    (void)subscribed;
}

// Registers the named size getters. The GetLayoutProperty overloads take a C++ function pointer
// and are not listed.
VX_REGISTER_CLASS(LayoutUtility, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassAbstract);
    VX_METHOD(GetMinSize);
    VX_METHOD(GetPreferredSize);
    VX_METHOD(GetFlexibleSize);
    VX_METHOD(GetMinWidth);
    VX_METHOD(GetPreferredWidth);
    VX_METHOD(GetFlexibleWidth);
    VX_METHOD(GetMinHeight);
    VX_METHOD(GetPreferredHeight);
    VX_METHOD(GetFlexibleHeight);
}

VX_REGISTER_CLASS(LayoutRebuilder, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_ToRebuild, vx::kFieldPrivate);
    VX_FIELD(m_CachedHashFromTransform, vx::kFieldPrivate);
    VX_METHOD(GetHashCode);
    VX_METHOD(ToString);
    VX_METHOD(Rebuild);
    VX_METHOD(get_transform);
    VX_METHOD(IsDestroyed);
    VX_METHOD(MarkLayoutForRebuild);
    VX_METHOD(MarkLayoutRootForRebuild);
    VX_METHOD(StripDisabledBehavioursFromList);
    VX_METHOD(ValidLayoutGroup);
    VX_METHOD(ValidController);
}
}
