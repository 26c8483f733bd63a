// The components that feed or consume sizes without being groups: the
// layout element that overrides its object's sizes (priority 1) or takes
// it out of its parent group, the content size fitter that sizes its own
// rectangle to its minimum or preferred size, and the aspect ratio fitter.
#pragma once

#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "UI/Controls/LayoutRebuilder.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "UI/EventSystems/EventData.h"

namespace VexelEngine::UI
{
// Declares one component that supplies sizes to the layout system and two that resize their own
// rectangle. LayoutElement holds plain values that its getters hand out, and a changed value marks
// the layout for a rebuild. ContentSizeFitter is driven by that rebuild, one axis at a time with
// the width first. AspectRatioFitter works outside it and recomputes its rectangle as soon as
// something changes. Both fitters cache their RectTransform and keep a tracker of the properties
// they drive.
class LayoutElement : public EventSystems::UIBehaviour, public ILayoutElement, public ILayoutIgnorer
{
    VX_SCRIPT_CLASS(LayoutElement, EventSystems::UIBehaviour)

    bool get_ignoreLayout() override { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value) { Store(m_IgnoreLayout, value); }
    // Nothing to compute on either axis: the getters return stored values that are valid at any
    // time.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return m_MinWidth; }
    void set_minWidth(float value) { Store(m_MinWidth, value); }
    float get_minHeight() override { return m_MinHeight; }
    void set_minHeight(float value) { Store(m_MinHeight, value); }
    float get_preferredWidth() override { return m_PreferredWidth; }
    void set_preferredWidth(float value) { Store(m_PreferredWidth, value); }
    float get_preferredHeight() override { return m_PreferredHeight; }
    void set_preferredHeight(float value) { Store(m_PreferredHeight, value); }
    float get_flexibleWidth() override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { Store(m_FlexibleWidth, value); }
    float get_flexibleHeight() override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { Store(m_FlexibleHeight, value); }
    int32_t get_layoutPriority() override { return 1; }

    void OnEnable() override;
    void OnDisable() override;
    // Runs once the new parent is in place, so the mark reaches the new hierarchy;
    // OnBeforeTransformParentChanged does the same for the old one, which has to close the gap.
    void OnTransformParentChanged() override { SetDirty(); }
    // Animation writes the fields without going through the setters, so Store never sees the
    // change and the mark is made here.
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    void OnBeforeTransformParentChanged() override { SetDirty(); }

protected:
    void SetDirty();

private:
    friend struct VxClassMembers_LayoutElement;
    // Shared by the setters so that assigning an equal value does not cause a rebuild. T is
    // deduced from both arguments, so the value must have exactly the field's type.
    template <class T>
    void Store(T& field, T value)
    {
        if (SetPropertyUtility::SetStruct(field, value))
            SetDirty();
    }

    // Read by LayoutGroup::CalculateLayoutInputHorizontal, which leaves the object out of its
    // child list when this is true.
    bool m_IgnoreLayout = false;
    // The six sizes start below zero to mean that nothing is overridden; 0 is a real setting and
    // asks for no space.
    float m_MinWidth = -1;
    float m_MinHeight = -1;
    float m_PreferredWidth = -1;
    float m_PreferredHeight = -1;
    float m_FlexibleWidth = -1;
    float m_FlexibleHeight = -1;
};

// Applies to each axis on its own. The values are explicit because fields of this type are
// serialized, so renumbering would change the meaning of saved data.
enum class ContentSizeFitMode : int32_t
{
    Unconstrained = 0,
    MinSize = 1,
    PreferredSize = 2,
};
VX_SCRIPT_ENUM(ContentSizeFitMode)

class ContentSizeFitter : public EventSystems::UIBehaviour, public ILayoutSelfController
{
    VX_SCRIPT_CLASS(ContentSizeFitter, EventSystems::UIBehaviour)
    using FitMode = ContentSizeFitMode;

    FitMode get_horizontalFit() { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() { return m_VerticalFit; }
    void set_verticalFit(FitMode value);
    vx::Ref<RectTransform> get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    // A resize from elsewhere can undo the fitted size, so it asks for another rebuild.
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void SetLayoutHorizontal() override;
    // Adds to the tracker without clearing it, relying on SetLayoutHorizontal having run before.
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }

protected:
    void SetDirty();

private:
    friend struct VxClassMembers_ContentSizeFitter;
    void HandleSelfFittingAlongAxis(int32_t axis);

    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
    vx::Ref<RectTransform> m_Rect;
    // Holds the claims of both axes at once; emptied at the start of a horizontal pass and on
    // disable.
    DrivenRectTransformTracker m_Tracker;
};

// The first two active modes derive one side from the other. The last two use the parent's size:
// FitInParent stays inside it, EnvelopeParent covers it.
enum class AspectMode : int32_t
{
    None = 0,
    WidthControlsHeight = 1,
    HeightControlsWidth = 2,
    FitInParent = 3,
    EnvelopeParent = 4,
};
VX_SCRIPT_ENUM(AspectMode)

class AspectRatioFitter : public EventSystems::UIBehaviour, public ILayoutSelfController
{
    VX_SCRIPT_CLASS(AspectRatioFitter, EventSystems::UIBehaviour)
    using AspectMode = UI::AspectMode;

    AspectMode get_aspectMode() { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    float get_aspectRatio() { return m_AspectRatio; }
    void set_aspectRatio(float value);
    vx::Ref<RectTransform> get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    // Keeps the ratio when the rectangle or the space around it changes; UpdateRect itself returns
    // at once when the component is inactive.
    void OnRectTransformDimensionsChange() override { UpdateRect(); }
    // The ratio applies at once, not through a layout rebuild.
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}

protected:
    void SetDirty();

private:
    friend struct VxClassMembers_AspectRatioFitter;
    void UpdateRect();
    // Depends on the anchors set at the time of the call, so UpdateRect sets them first.
    float GetSizeDeltaToProduceSize(float size, int32_t axis);
    Vector2 GetParentSize();

    AspectMode m_AspectMode = AspectMode::None;
    // Width divided by height.
    float m_AspectRatio = 1;
    vx::Ref<RectTransform> m_Rect;
    // Cleared and filled again by UpdateRect, so it reflects the current mode only.
    DrivenRectTransformTracker m_Tracker;
};
}
