// The layout element and the two fitters.
#include "UI/Controls/LayoutElement.h"

// EventData.h holds records of these classes by value: complete them here,
// so the file builds in any unity batch.
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

#include "ScriptAPI/VexelEngine/ScriptAttributes.h"

namespace VexelEngine::UI
{
// Turns changes to the layout element and the two fitters into new sizes. The layout element and
// the content size fitter only mark their rectangle for a rebuild. The content size fitter then
// does its work when that rebuild calls SetLayoutHorizontal and, after it, SetLayoutVertical. The
// aspect ratio fitter waits for no rebuild: enabling it, changing a property or a change of
// dimensions runs UpdateRect on the spot. Both fitters record what they drive in m_Tracker and
// clear it when disabled. The registrations at the end describe the three classes to the script
// runtime.
void LayoutElement::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutElement::OnDisable()
{
    SetDirty();
    UIBehaviour::OnDisable();
}

// Does nothing while the element is inactive, so a value set then is only stored; the mark made in
// OnEnable brings it into the layout later.
void LayoutElement::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(vx::RefCast<RectTransform>(get_transform()));
}

// Looked up on first use and kept. A lookup that finds nothing is not remembered, so the next call
// tries again.
vx::Ref<RectTransform> ContentSizeFitter::get_rectTransform()
{
    if (!m_Rect)
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

// Marks a rebuild only when SetStruct reports a change; the new size appears when the rebuild
// runs, not on return from here.
void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
        SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
        SetDirty();
}

void ContentSizeFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    m_Tracker.Clear();
    // Marked directly, because SetDirty returns early for an inactive component and the rectangle
    // still needs a layout without this fitter.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void ContentSizeFitter::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::SetLayoutHorizontal()
{
    // Cleared here and not in SetLayoutVertical, which only adds its own axis. The horizontal pass
    // therefore has to run first; the other way round, it would drop the vertical record.
    m_Tracker.Clear();
    HandleSelfFittingAlongAxis(0);
}

// Sizes one axis, 0 for width and 1 for height. An unconstrained axis is neither tracked nor
// resized, so its size stays free to be set by hand or by a parent.
void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fitting == FitMode::Unconstrained)
        return;
    vx::Ref<RectTransform> rect = get_rectTransform();
    // Only the size delta of this axis is claimed, since the resize below works with the current
    // anchors.
    m_Tracker.Add(vx::Ref<Object>(this), rect,
                  axis == 0 ? DrivenTransformProperties::SizeDeltaX : DrivenTransformProperties::SizeDeltaY);
    // Unconstrained has already returned, so whatever is not MinSize takes the preferred size.
    // With a minimum of 80 and a preferred width of 120, MinSize gives 80 and PreferredSize 120.
    const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                   : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(axis, size);
}

vx::Ref<RectTransform> AspectRatioFitter::get_rectTransform()
{
    if (!m_Rect)
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (SetPropertyUtility::SetStruct(m_AspectMode, value))
        SetDirty();
}

// The ratio is width over height and UpdateRect divides by it in several modes. A change is
// applied before this returns, if the component is active.
void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
        SetDirty();
}

void AspectRatioFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

// Despite the name nothing is deferred: the rectangle has its new size when this returns.
void AspectRatioFitter::SetDirty() { UpdateRect(); }

// Starts from an empty tracker on each run, so after a switch of mode the properties claimed by
// the former mode are no longer held.
void AspectRatioFitter::UpdateRect()
{
    if (!IsActive())
        return;
    m_Tracker.Clear();
    vx::Ref<RectTransform> rect = get_rectTransform();
    switch (m_AspectMode)
    {
    case AspectMode::WidthControlsHeight:
        m_Tracker.Add(vx::Ref<Object>(this), rect, DrivenTransformProperties::SizeDeltaY);
        // Width is the input and stays untouched: 200 wide at a ratio of 2 becomes 100 high.
        rect->SetSizeWithCurrentAnchors(RectTransform::Vertical, rect->get_rect().width() / m_AspectRatio);
        break;
    case AspectMode::HeightControlsWidth:
        m_Tracker.Add(vx::Ref<Object>(this), rect, DrivenTransformProperties::SizeDeltaX);
        // The mirror case: 100 high at a ratio of 2 becomes 200 wide.
        rect->SetSizeWithCurrentAnchors(RectTransform::Horizontal, rect->get_rect().height() * m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        // The same value as kGroupDrivenChildProperties in LayoutGroup.cpp. This case writes
        // anchors, anchored position and size delta, so all of them are claimed.
        m_Tracker.Add(vx::Ref<Object>(this), rect, static_cast<DrivenTransformProperties>(16134));
        // The anchors have to be stretched over the parent before the deltas are computed, because
        // GetSizeDeltaToProduceSize reads them back. With a centred position and one delta left at
        // 0, that axis matches the parent exactly.
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        rect->set_anchoredPosition(Vector2(0, 0));
        Vector2 sizeDelta(0, 0);
        const Vector2 parentSize = GetParentSize();
        // The left side is true when the parent is wider than the ratio asks for; comparing it
        // with the mode picks the axis to adjust. For a parent of 200 by 100 and a ratio of 1,
        // FitInParent adjusts x: 100 - 200 = -100, giving 100 by 100. EnvelopeParent adjusts y:
        // 200 - 100 = 100, giving 200 by 200, which covers the parent.
        if ((parentSize.y * m_AspectRatio < parentSize.x) != (m_AspectMode == AspectMode::FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    // With None the rectangle keeps its last size, and the clear above has already released it.
    default:
        break;
    }
}

// A size delta is the size beyond the span of the anchors. With a parent 200 wide, anchors 0 to 1
// and a wanted size of 100, the result is 100 - 200 * 1 = -100.
float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    vx::Ref<RectTransform> rect = get_rectTransform();
    return size - GetParentSize()[axis] * (rect->get_anchorMax()[axis] - rect->get_anchorMin()[axis]);
}

Vector2 AspectRatioFitter::GetParentSize()
{
    vx::Ref<RectTransform> parent = vx::RefCast<RectTransform>(get_rectTransform()->get_parent());
    // Without a rectangle as parent the size counts as zero, so FitInParent and EnvelopeParent
    // compute a delta of 0 on both axes.
    if (!parent)
        return Vector2(0, 0);
    const Rect rect = parent->get_rect();
    return Vector2(rect.width(), rect.height());
}

VX_REGISTER_ENUM(ContentSizeFitMode, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(AspectMode, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(LayoutElement, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnDidApplyAnimationProperties);
    VX_METHOD(OnBeforeTransformParentChanged);
    VX_METHOD(OnTransformParentChanged);
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Layout/Layout Element"));
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<RectTransform>());
    // Lets the callbacks run outside play mode too, so layout follows edits in the editor.
    VX_ATTRIBUTE(ExecuteInEditMode);
    VX_FIELD(m_IgnoreLayout, vx::kFieldPrivate);
    // This macro names no field; it belongs to the VX_FIELD just above it, so keep the two
    // together when adding or reordering fields.
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_MinWidth, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_MinHeight, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_PreferredWidth, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_PreferredHeight, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FlexibleWidth, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FlexibleHeight, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_ignoreLayout);
    VX_METHOD(set_ignoreLayout);
    VX_METHOD(CalculateLayoutInputHorizontal);
    VX_METHOD(CalculateLayoutInputVertical);
    VX_METHOD(get_minWidth);
    VX_METHOD(set_minWidth);
    VX_METHOD(get_minHeight);
    VX_METHOD(set_minHeight);
    VX_METHOD(get_preferredWidth);
    VX_METHOD(set_preferredWidth);
    VX_METHOD(get_preferredHeight);
    VX_METHOD(set_preferredHeight);
    VX_METHOD(get_flexibleWidth);
    VX_METHOD(set_flexibleWidth);
    VX_METHOD(get_flexibleHeight);
    VX_METHOD(set_flexibleHeight);
    VX_METHOD(get_layoutPriority);
}

VX_REGISTER_CLASS(ContentSizeFitter, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnRectTransformDimensionsChange);
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Layout/Content Size Fitter"));
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<RectTransform>());
    VX_ATTRIBUTE(ExecuteInEditMode);
    VX_FIELD(m_HorizontalFit, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_VerticalFit, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Registered without SerializeField: it is a cache that get_rectTransform fills again.
    VX_FIELD(m_Rect, vx::kFieldPrivate);
    VX_METHOD(get_horizontalFit);
    VX_METHOD(set_horizontalFit);
    VX_METHOD(get_verticalFit);
    VX_METHOD(set_verticalFit);
    VX_METHOD(get_rectTransform);
    VX_METHOD(SetLayoutHorizontal);
    VX_METHOD(SetLayoutVertical);
}

VX_REGISTER_CLASS(AspectRatioFitter, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnRectTransformDimensionsChange);
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Layout/Aspect Ratio Fitter"));
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<RectTransform>());
    VX_ATTRIBUTE(ExecuteInEditMode);
    VX_FIELD(m_AspectMode, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_AspectRatio, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Rect, vx::kFieldPrivate);
    VX_METHOD(get_aspectMode);
    VX_METHOD(set_aspectMode);
    VX_METHOD(get_aspectRatio);
    VX_METHOD(set_aspectRatio);
    VX_METHOD(get_rectTransform);
    VX_METHOD(SetLayoutHorizontal);
    VX_METHOD(SetLayoutVertical);
}
}
