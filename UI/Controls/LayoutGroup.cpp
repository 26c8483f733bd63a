// The layout group base, the row and column groups and the grid.
#include "UI/Controls/LayoutGroup.h"

// EventData.h holds records of these classes by value: complete them here,
// so the file builds in any unity batch.
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

#include <climits>
#include <cmath>

#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"

namespace VexelEngine::UI
{
namespace
{
// What the groups drive on each child: anchors, anchored position, size.
constexpr DrivenTransformProperties kGroupDrivenChildProperties = static_cast<DrivenTransformProperties>(16134);

// Returns the first component, in the order GetComponents lists them, that can exclude its object
// from layout, or null. Later ignorers on the same object have no say. The rect is dereferenced,
// so callers test it first.
vx::Ref<Component> FirstLayoutIgnorer(const vx::Ref<RectTransform>& rect)
{
    PooledLayoutComponents components;
    rect->GetComponents<Component>(components.list);
    for (int i = 0; i < components.list->Count(); ++i)
        if (dynamic_cast<ILayoutIgnorer*>((*components.list)[i].Get()) != nullptr)
            return (*components.list)[i];
    return nullptr;
}

// ceil(count / per - 0.001) in single precision, as the grid rounds. The
// allowance only absorbs the rounding of an exact multiple: any child at
// all takes one run, also when count / per is below it (none would leave
// the placement nothing to divide by).
int32_t GridRunsFor(int32_t count, int32_t per)
{
    if (count <= 0)
        return 0;
    // Examples: 7 children at 3 per run give 2.333 - 0.001, rounded up to 3 runs; 6 children give
    // 1.999, rounded up to 2.
    return std::max(1, Mathf::CeilToInt(float(count) / float(per) - 0.001f));
}
}

// The padding object is created here because GetStartOffset and the placement code read it without
// a null test.
LayoutGroup::LayoutGroup() : m_Padding(vx::New<RectOffset>()) {}

// Caches the component on first use; while none is found, each call looks again.
vx::Ref<RectTransform> LayoutGroup::get_rectTransform()
{
    if (!m_Rect)
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

float LayoutGroup::SizeOf(int32_t axis)
{
    const Rect rect = get_rectTransform()->get_rect();
    return axis == 0 ? rect.width() : rect.height();
}

// Collects the children that take part: active in the hierarchy, having a RectTransform and not
// asking to be ignored. This is the only place here that fills m_RectChildren, so it has to run
// before the vertical calculation and before either placement pass, all of which work from that
// list.
void LayoutGroup::CalculateLayoutInputHorizontal()
{
    m_RectChildren.clear();
    vx::Ref<RectTransform> own = get_rectTransform();
    // Testing own in the loop condition makes a group without a rectangle end up with an empty
    // list.
    for (int32_t i = 0; own && i < own->get_childCount(); ++i)
    {
        vx::Ref<RectTransform> rect = vx::RefCast<RectTransform>(own->GetChild(i));
        if (!rect)
            continue;
        // Consulted whether or not the ignorer is enabled.
        vx::Ref<Component> ignorer = FirstLayoutIgnorer(rect);
        if (!rect->get_gameObject()->get_activeInHierarchy())
            continue;
        // The reference cast cannot fail, since FirstLayoutIgnorer selected the component by the
        // same cast.
        if (!ignorer || !dynamic_cast<ILayoutIgnorer&>(*ignorer).get_ignoreLayout())
            m_RectChildren.push_back(rect);
    }
    // Releases the children driven in the last layout; the placement passes claim the current ones
    // again, so a child that has left the list is no longer held.
    m_Tracker.Clear();
}

// Stores one axis of the result, 0 for width and 1 for height. The totals include the padding,
// which the placement code relies on when it compares them with the full size.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    m_TotalMinSize[axis] = totalMin;
    m_TotalPreferredSize[axis] = totalPreferred;
    m_TotalFlexibleSize[axis] = totalFlexible;
}

// Finds where content starts, measured from the left or top edge. The nine alignments count row by
// row, so the remainder by 3 gives the column and the quotient the row, each as 0, 0.5 or 1. With
// a size of 300, 10 of padding on both sides and content of 200, the surplus is 80 and centred
// content starts at 10 + 40 = 50. Content that is too large makes the surplus negative, and unless
// it is aligned to the left or top it starts before the padding.
float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float requiredSpace = requiredSpaceWithoutPadding + PaddingOf(axis);
    const float surplusSpace = SizeOf(axis) - requiredSpace;
    const int32_t anchor = static_cast<int32_t>(m_ChildAlignment);
    const float alignment = axis == 0 ? float(anchor % 3) * 0.5f : float(anchor / 3) * 0.5f;
    return float(axis == 0 ? m_Padding->left() : m_Padding->top()) + surplusSpace * alignment;
}

// Places a child on one axis, with pos counted from the parent's left or top edge. The claim
// covers the properties of both axes, so calling this once per axis claims the same set twice.
void LayoutGroup::SetChildAlongAxis(const vx::Ref<RectTransform>& rect, int32_t axis, float pos, float size)
{
    if (!rect)
        return;
    m_Tracker.Add(vx::Ref<Object>(this), rect, kGroupDrivenChildProperties);
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Left : RectTransform::Top, pos, size);
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    m_Tracker.Clear();
    // Not through SetDirty: the group is no longer active here.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

// Only a root group reacts to its own resize. A nested group normally gets its size from the
// parent group's placement, so a mark here would ask for another rebuild because of the layout
// itself.
void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    if (get_isRootLayoutGroup())
        SetDirty();
}

// Looks at the direct parent alone: a group further up, with a plain object between, still leaves
// this one a root. The test is by type, so a layout group on the parent counts whether or not it
// is enabled.
bool LayoutGroup::get_isRootLayoutGroup()
{
    vx::Ref<Transform> parent = get_transform()->get_parent();
    if (!parent)
        return true;
    PooledLayoutComponents components;
    parent->GetComponents<Component>(components.list);
    for (int i = 0; i < components.list->Count(); ++i)
        if (dynamic_cast<ILayoutGroup*>((*components.list)[i].Get()) != nullptr)
            return false;
    return true;
}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// Used by both the calculation and the placement, so that the flexible shares handed out add up to
// the stored total. Forced expansion raises a child's flexible size to at least 1: 0 becomes 1,
// while 3 stays 3.
void HorizontalOrVerticalLayoutGroup::ChildSizes(const vx::Ref<RectTransform>& child, int32_t axis, float& min,
                                                 float& preferred, float& flexible)
{
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
    if (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight)
        flexible = std::fmax(flexible, 1.0f);
}

// Sums up the children for one axis. Along the group's own direction sizes and spacing add up;
// across it the largest child decides. With no children the minimum and preferred totals are just
// the padding.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float combinedPadding = PaddingOf(axis);
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0;
    // True when the axis runs across the group's direction: the width of a vertical group or the
    // height of a horizontal one.
    const bool alongOtherAxis = isVertical != (axis == 1);
    for (const vx::Ref<RectTransform>& child : m_RectChildren)
    {
        float min, preferred, flexible;
        ChildSizes(child, axis, min, preferred, flexible);
        if (alongOtherAxis)
        {
            // Each child is compared with the padding included, because the running total started
            // as the padding.
            totalMin = std::fmax(min + combinedPadding, totalMin);
            totalPreferred = std::fmax(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::fmax(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && !m_RectChildren.empty())
    {
        // The loop added a spacing after each child, one more than there are gaps. With padding
        // 20, spacing 10 and minimums of 50 and 70: 20 + 60 + 80 - 10 = 150.
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps preferred from falling below minimum, so the range that SetChildrenAlongAxis
    // interpolates over is never negative.
    totalPreferred = std::fmax(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Gives each child its position and size on one axis. It uses the totals stored by CalcAlongAxis,
// so that has to have run for the same axis and the same child list.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = SizeOf(axis);
    const bool alongOtherAxis = isVertical != (axis == 1);
    // A copy: a placement may re-enter layout code that refills the list.
    const std::vector<vx::Ref<RectTransform>> children = m_RectChildren;
    if (alongOtherAxis)
    {
        const float innerSize = size - PaddingOf(axis);
        for (const vx::Ref<RectTransform>& child : children)
        {
            float min, preferred, flexible;
            ChildSizes(child, axis, min, preferred, flexible);
            // A flexible child fills the inner size, others stop at their preferred size. With 180
            // inside, a minimum of 50 and a preferred size of 100, the child gets 180 if flexible
            // and 100 if not. A minimum above the inner size wins, and the child overflows.
            const float requiredSpace = Mathf::Clamp(innerSize, min, flexible > 0 ? size : preferred);
            SetChildAlongAxis(child, axis, GetStartOffset(axis, requiredSpace), requiredSpace);
        }
        return;
    }
    float pos = float(axis == 0 ? m_Padding->left() : m_Padding->top());
    const float totalMin = GetTotalMinSize(axis);
    const float totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    // Alignment applies only when nothing can stretch.
    if (totalFlexible == 0 && totalPreferred < size)
        pos = GetStartOffset(axis, totalPreferred - PaddingOf(axis));
    float minMaxLerp = 0;
    // Says how far all children grow from minimum towards preferred. With totals of 150 and 250
    // and a size of 200 the factor is 0.5. The padding is in all three numbers and cancels out.
    // Equal totals would divide by zero, so the factor stays 0 and children take their minimum.
    if (totalMin != totalPreferred)
        minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    float itemFlexibleMultiplier = 0;
    // Space beyond the preferred total is divided by flexible units: a size of 400 over 250 with 3
    // units gives 50 each, so a child with flexible 2 gains 100.
    if (size > totalPreferred && totalFlexible > 0)
        itemFlexibleMultiplier = (size - totalPreferred) / totalFlexible;
    for (const vx::Ref<RectTransform>& child : children)
    {
        float min, preferred, flexible;
        ChildSizes(child, axis, min, preferred, flexible);
        const float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        SetChildAlongAxis(child, axis, pos, childSize);
        // Spacing follows each child; the one after the last child only moves pos, which is not
        // used again.
        pos += childSize + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The base call comes first because it rebuilds the child list that CalcAlongAxis goes
    // through.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    // The width runs across a column, so this takes the widest child instead of a sum.
    CalcAlongAxis(0, true);
}

// How many cells fit into the current size, at least one even when the space is too small. One
// spacing is added because n cells have only n - 1 gaps: with a size of 340, padding 20, cells of
// 100 and spacing 10, 330.001 / 110 gives 3. The small allowance keeps an exact fit from being
// rounded down.
int32_t GridLayoutGroup::CellsThatFit(int32_t axis)
{
    const float cellAndSpacing = m_CellSize[axis] + m_Spacing[axis];
    // When cell plus spacing does not advance, any number fits. Written as a negation so that NaN
    // ends up here too instead of in the division.
    if (!(cellAndSpacing > 0))
        return INT_MAX;
    return std::max(1, Mathf::FloorToInt((SizeOf(axis) - PaddingOf(axis) + m_Spacing[axis] + 0.001f) / cellAndSpacing));
}

// Reports the width for the fewest and the preferred number of columns. A fixed constraint makes
// both equal; otherwise one column is the minimum and the preferred count aims at a square.
void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t n = int32_t(m_RectChildren.size());
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
        minColumns = preferredColumns = ConstraintCount();
    else if (m_Constraint == Constraint::FixedRowCount)
        minColumns = preferredColumns = GridRunsFor(n, ConstraintCount());
    else
    {
        minColumns = 1;
        // For example, 10 children have a root of about 3.16 and prefer 4 columns.
        preferredColumns = Mathf::CeilToInt(std::sqrt(float(n)));
    }
    const float padding = PaddingOf(0);
    const float step = m_CellSize.x + m_Spacing.x;
    // Each step holds a cell and a spacing, so one spacing is taken off again: with padding 20,
    // cells of 100 and spacing 10, 4 columns need 20 + 440 - 10 = 450. The flexible size of -1
    // means the grid does not ask for extra space.
    SetLayoutInputForAxis(padding + step * float(minColumns) - m_Spacing.x,
                          padding + step * float(preferredColumns) - m_Spacing.x, -1, 0);
}

// Without a fixed constraint the row count follows from the columns that fit into the actual
// width, so the width has to be final before this runs. Minimum and preferred height are the same.
void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int32_t n = int32_t(m_RectChildren.size());
    int32_t rows = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
        rows = GridRunsFor(n, ConstraintCount());
    else if (m_Constraint == Constraint::FixedRowCount)
        rows = ConstraintCount();
    else
        rows = Mathf::CeilToInt(float(n) / float(CellsThatFit(0)));
    const float minSpace = PaddingOf(1) + (m_CellSize.y + m_Spacing.y) * float(rows) - m_Spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

// The axis 0 pass only sets anchors and cell size. The axis 1 pass places the children on both
// axes, because the arrangement may depend on width and height together.
void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    const std::vector<vx::Ref<RectTransform>> children = m_RectChildren;
    if (axis == 0)
    {
        for (const vx::Ref<RectTransform>& rect : children)
        {
            if (!rect)
                continue;
            m_Tracker.Add(vx::Ref<Object>(this), rect, kGroupDrivenChildProperties);
            // Both anchors sit on the parent's top left corner, so the anchors span nothing and
            // the size delta is the cell size itself.
            rect->set_anchorMin(Vector2(0, 1));
            rect->set_anchorMax(Vector2(0, 1));
            rect->set_sizeDelta(m_CellSize);
        }
        return;
    }
    const int32_t n = int32_t(children.size());
    int32_t cellCountX = 1;
    int32_t cellCountY = 1;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        cellCountX = ConstraintCount();
        cellCountY = GridRunsFor(n, cellCountX);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        cellCountY = ConstraintCount();
        cellCountX = GridRunsFor(n, cellCountY);
    }
    else
    {
        cellCountX = CellsThatFit(0);
        cellCountY = CellsThatFit(1);
    }
    // Splits the start corner into two flags: an odd value fills from the right, a value of 2 or 3
    // from the bottom.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    int32_t cellsPerMainAxis, actualCellCountX, actualCellCountY;
    if (m_StartAxis == Axis::Horizontal)
    {
        cellsPerMainAxis = cellCountX;
        // Counts only the cells in use, so that alignment works on the occupied block: 2 children
        // where 5 columns fit make a block 2 columns wide. cellsPerMainAxis keeps the full count,
        // as it decides where a run wraps.
        actualCellCountX = Mathf::Clamp(cellCountX, 1, n);
        actualCellCountY = Mathf::Clamp(cellCountY, 1, Mathf::CeilToInt(float(n) / float(cellsPerMainAxis)));
    }
    else
    {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = Mathf::Clamp(cellCountY, 1, n);
        actualCellCountX = Mathf::Clamp(cellCountX, 1, Mathf::CeilToInt(float(n) / float(cellsPerMainAxis)));
    }
    // The size of the block without padding, which GetStartOffset adds itself: 3 columns of 100
    // with spacing 10 take 320.
    const Vector2 requiredSpace(float(actualCellCountX) * m_CellSize.x + float(actualCellCountX - 1) * m_Spacing.x,
                                float(actualCellCountY) * m_CellSize.y + float(actualCellCountY - 1) * m_Spacing.y);
    const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));
    for (int32_t i = 0; i < n; ++i)
    {
        // The start axis decides which index runs fastest. With 3 cells per run, child 5 lands in
        // column 2, row 1 when filling horizontally, and in column 1, row 2 when filling
        // vertically.
        int32_t positionX, positionY;
        if (m_StartAxis == Axis::Horizontal)
        {
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Mirrors within the occupied columns, not within all that would fit, because startOffset
        // belongs to the occupied block: of 3 columns, 0 becomes 2.
        if (cornerX == 1)
            positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1)
            positionY = actualCellCountY - 1 - positionY;
        SetChildAlongAxis(children[size_t(i)], 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * float(positionX),
                          m_CellSize.x);
        SetChildAlongAxis(children[size_t(i)], 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * float(positionY),
                          m_CellSize.y);
    }
}

VX_REGISTER_ENUM(GridCorner, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(GridAxis, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(GridConstraint, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(LayoutGroup, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnDidApplyAnimationProperties);
    VX_METHOD(OnRectTransformDimensionsChange);
    // Scripts see the base as abstract; the row, column and grid classes are the ones to put on
    // objects.
    VX_CLASS_FLAGS(vx::kClassAbstract);
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<RectTransform>());
    // Two groups on one object would drive the same children against each other.
    VX_ATTRIBUTE(DisallowMultipleComponent);
    VX_ATTRIBUTE(ExecuteInEditMode);
    VX_FIELD(m_Padding, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_ChildAlignment, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Data saved when the field was called m_Alignment still loads into m_ChildAlignment; removing
    // this would lose the alignment in such data.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_Alignment"));
    VX_METHOD(get_padding);
    VX_METHOD(set_padding);
    VX_METHOD(get_childAlignment);
    VX_METHOD(set_childAlignment);
    VX_METHOD(get_rectTransform);
    VX_METHOD(CalculateLayoutInputHorizontal);
    VX_METHOD(get_minWidth);
    VX_METHOD(get_preferredWidth);
    VX_METHOD(get_flexibleWidth);
    VX_METHOD(get_minHeight);
    VX_METHOD(get_preferredHeight);
    VX_METHOD(get_flexibleHeight);
    VX_METHOD(get_layoutPriority);
    VX_METHOD(OnTransformChildrenChanged);
    VX_METHOD(get_isRootLayoutGroup);
}

VX_REGISTER_CLASS(HorizontalOrVerticalLayoutGroup, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassAbstract);
    // These three fields serve both the row and the column group, which register no fields of
    // their own.
    VX_FIELD(m_Spacing, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_ChildForceExpandWidth, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_ChildForceExpandHeight, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_spacing);
    VX_METHOD(set_spacing);
    VX_METHOD(get_childForceExpandWidth);
    VX_METHOD(set_childForceExpandWidth);
    VX_METHOD(get_childForceExpandHeight);
    VX_METHOD(set_childForceExpandHeight);
}

VX_REGISTER_CLASS(HorizontalLayoutGroup, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Layout/Horizontal Layout Group"));
}

VX_REGISTER_CLASS(VerticalLayoutGroup, "VexelEngine.UI", EventSystems::kUIAssembly) {}

VX_REGISTER_CLASS(GridLayoutGroup, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Layout/Grid Layout Group"));
    VX_FIELD(m_StartCorner, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_StartAxis, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_CellSize, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // The grid has its own spacing with one value per axis, unlike the single number of the row
    // and column groups.
    VX_FIELD(m_Spacing, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Constraint, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_ConstraintCount, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_startCorner);
    VX_METHOD(set_startCorner);
    VX_METHOD(get_startAxis);
    VX_METHOD(set_startAxis);
    VX_METHOD(get_cellSize);
    VX_METHOD(set_cellSize);
    VX_METHOD(get_spacing);
    VX_METHOD(set_spacing);
    VX_METHOD(get_constraint);
    VX_METHOD(set_constraint);
    VX_METHOD(get_constraintCount);
    VX_METHOD(set_constraintCount);
}
}
