// Automatic layout's protocol and machinery: the layout interfaces, the
// pooled component lists the walks borrow, the layout utility that picks
// one size per axis from several layout elements by priority, and the
// layout rebuilder that the canvas update registry runs for each dirty
// layout root (sizes bottom-up, then rectangles top-down, horizontal
// before vertical). Main thread only.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "UI/Controls/CanvasUpdateRegistry.h"

namespace VexelEngine::UI
{
class ILayoutElement
{
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float get_minWidth() = 0;
    virtual float get_preferredWidth() = 0;
    virtual float get_flexibleWidth() = 0;
    virtual float get_minHeight() = 0;
    virtual float get_preferredHeight() = 0;
    virtual float get_flexibleHeight() = 0;
    virtual int32_t get_layoutPriority() = 0;
};

class ILayoutController
{
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Controls its children's rectangles.
class ILayoutGroup : public virtual ILayoutController
{
};

// Controls its own rectangle: runs before the other controllers of its
// object, so a group there lays out inside the size just set.
class ILayoutSelfController : public virtual ILayoutController
{
};

class ILayoutIgnorer
{
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool get_ignoreLayout() = 0;
};

using ComponentList = vx::List<vx::Ref<Component>>;

// Lists the component queries fill, so the layout walks allocate nothing
// once warm. A list must be given back before its borrower returns.
class ComponentListPool
{
public:
    static vx::Ref<ComponentList> Get();
    static void Release(const vx::Ref<ComponentList>& toRelease);
};

// The components of rect's object that implement I, in component order,
// on a borrowed list (released by the destructor).
class PooledLayoutComponents
{
public:
    PooledLayoutComponents() : list(ComponentListPool::Get()) {}
    ~PooledLayoutComponents() { ComponentListPool::Release(list); }
    PooledLayoutComponents(const PooledLayoutComponents&) = delete;
    PooledLayoutComponents& operator=(const PooledLayoutComponents&) = delete;

    vx::Ref<ComponentList> list;
};

class LayoutUtility : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(LayoutUtility, vx::ScriptObject)

    using Selector = float (*)(ILayoutElement& element);

    static float GetMinSize(const vx::Ref<RectTransform>& rect, int32_t axis);
    static float GetPreferredSize(const vx::Ref<RectTransform>& rect, int32_t axis);
    static float GetFlexibleSize(const vx::Ref<RectTransform>& rect, int32_t axis);
    static float GetMinWidth(const vx::Ref<RectTransform>& rect);
    static float GetPreferredWidth(const vx::Ref<RectTransform>& rect);
    static float GetFlexibleWidth(const vx::Ref<RectTransform>& rect);
    static float GetMinHeight(const vx::Ref<RectTransform>& rect);
    static float GetPreferredHeight(const vx::Ref<RectTransform>& rect);
    static float GetFlexibleHeight(const vx::Ref<RectTransform>& rect);
    // The highest priority holding a value of 0 or more wins; within one
    // priority the largest value, the earlier component on a tie. source
    // receives the component chosen, or null.
    static float GetLayoutProperty(const vx::Ref<RectTransform>& rect, Selector property, float defaultValue);
    static float GetLayoutProperty(const vx::Ref<RectTransform>& rect, Selector property, float defaultValue,
                                   ILayoutElement*& source);
};

class LayoutRebuilder : public vx::ScriptObject, public ICanvasElement
{
    VX_SCRIPT_CLASS(LayoutRebuilder, vx::ScriptObject)

    LayoutRebuilder() = default;
    explicit LayoutRebuilder(vx::Ref<RectTransform> controller);

    void Rebuild(CanvasUpdate executing) override;
    vx::Ref<Transform> get_transform() override;
    bool IsDestroyed() override;
    // Two rebuilders of one root are one queued element.
    bool CanvasElementEquals(const ICanvasElement& other) const override;
    size_t CanvasElementHash() const override { return static_cast<size_t>(m_CachedHashFromTransform); }
    bool Equals(const vx::Ref<LayoutRebuilder>& other) const;
    int32_t GetHashCode() const { return m_CachedHashFromTransform; }
    vx::String ToString();

    static void MarkLayoutForRebuild(const vx::Ref<RectTransform>& rect);
    static void MarkLayoutRootForRebuild(const vx::Ref<RectTransform>& controller);
    static void ReapplyDrivenProperties(vx::Ref<RectTransform> driven);
    // Removes, in place, the behaviours that are disabled or not active
    // and enabled; other components stay.
    static void StripDisabledBehavioursFromList(const vx::Ref<ComponentList>& components);
    static bool ValidLayoutGroup(const vx::Ref<RectTransform>& parent);
    static bool ValidController(const vx::Ref<RectTransform>& layoutRoot);

    using Action = void (*)(Component& component);
    static void PerformLayoutCalculation(const vx::Ref<RectTransform>& rect, Action action);
    static void PerformLayoutControl(const vx::Ref<RectTransform>& rect, Action action);

private:
    friend struct VxClassMembers_LayoutRebuilder;
    // Subscribes the reapply hook to the rect transforms' event once.
    static void EnsureReapplyHook();

    vx::Ref<RectTransform> m_ToRebuild;
    int32_t m_CachedHashFromTransform = 0;
};
}
