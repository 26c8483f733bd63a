// Layout groups: the base that collects the children to lay out, keeps the
// group's own sizes per axis and places one child along one axis; the row
// and column groups over their shared code; and the grid of fixed cells.
// A group keeps no dirty flag: a change queues its outermost layout root.
#pragma once

#include <vector>

#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "UI/Controls/LayoutRebuilder.h"
#include "UI/EventSystems/EventData.h"

namespace VexelEngine::UI
{
// Arranges an object's children in a row, a column or a grid, and reports the group's own sizes to
// whatever lays it out in turn. Setters go through SetProperty, which marks the layout when a
// value really changes. A rebuild then runs four steps in a fixed order: horizontal input,
// horizontal placement, vertical input, vertical placement. The size getters read back stored
// totals, so they are current once the input step of their axis has run. The derived classes
// supply the steps and share the base's child list, padding and totals.
class LayoutGroup : public EventSystems::UIBehaviour, public ILayoutElement, public ILayoutGroup
{
    VX_SCRIPT_CLASS(LayoutGroup, EventSystems::UIBehaviour)

    LayoutGroup();

    // Hands out the stored object itself. Changing a side through this reference does not reach
    // SetDirty, and setting the same object again does not either, because the padding is compared
    // by identity.
    vx::Ref<RectOffset> get_padding() { return m_Padding; }
    void set_padding(vx::Ref<RectOffset> value) { SetProperty(m_Padding, std::move(value)); }
    TextAnchor get_childAlignment() { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }
    vx::Ref<RectTransform> get_rectTransform();
    // A reference to the group's own list, not a snapshot: its contents change when the children
    // are collected again.
    const std::vector<vx::Ref<RectTransform>>& get_rectChildren() const { return m_RectChildren; }

    // The first step a rebuild calls on the group. The children have had the same call by then, so
    // their widths can be read here.
    void CalculateLayoutInputHorizontal() override;
    float get_minWidth() override { return GetTotalMinSize(0); }
    float get_preferredWidth() override { return GetTotalPreferredSize(0); }
    float get_flexibleWidth() override { return GetTotalFlexibleSize(0); }
    float get_minHeight() override { return GetTotalMinSize(1); }
    float get_preferredHeight() override { return GetTotalPreferredSize(1); }
    float get_flexibleHeight() override { return GetTotalFlexibleSize(1); }
    // Any other element on the same object with a higher priority and a size of 0 or more
    // overrides the group. If the group reports a minimum width of 200 and a component of priority
    // 1 reports 120, LayoutUtility::GetMinWidth answers 120.
    int32_t get_layoutPriority() override { return 0; }

    void OnEnable() override;
    void OnDisable() override;
    // An animation writes the fields directly and so bypasses SetProperty; the layout is marked
    // here without comparing values.
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged() { SetDirty(); }
    // Any layout group on the parent makes this one nested, enabled or not.
    bool get_isRootLayoutGroup();

protected:
    // Axis 0 indexes x, the width, and axis 1 indexes y, the height. No other index is valid, here
    // or in the methods below that take an axis.
    float GetTotalMinSize(int32_t axis) const { return m_TotalMinSize[axis]; }
    float GetTotalPreferredSize(int32_t axis) const { return m_TotalPreferredSize[axis]; }
    float GetTotalFlexibleSize(int32_t axis) const { return m_TotalFlexibleSize[axis]; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    void SetChildAlongAxis(const vx::Ref<RectTransform>& rect, int32_t axis, float pos, float size);
    float PaddingOf(int32_t axis) { return float(axis == 0 ? m_Padding->horizontal() : m_Padding->vertical()); }
    float SizeOf(int32_t axis);
    void SetDirty();

    // Stores and marks the layout only on a change: the value's own
    // equality, which for the padding is identity.
    template <class T>
    void SetProperty(T& currentValue, T newValue)
    {
        // The comparison has to come before the move below, which leaves newValue unusable.
        if (ValueEqualsForLayout(currentValue, newValue))
            return;
        currentValue = std::move(newValue);
        SetDirty();
    }

    vx::Ref<RectOffset> m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor_UpperLeft;
    vx::Ref<RectTransform> m_Rect;
    DrivenRectTransformTracker m_Tracker;
    Vector2 m_TotalMinSize;
    Vector2 m_TotalPreferredSize;
    Vector2 m_TotalFlexibleSize;
    std::vector<vx::Ref<RectTransform>> m_RectChildren;

private:
    // Lets the class registration name the protected and private fields.
    friend struct VxClassMembers_LayoutGroup;
    template <class T>
    static bool ValueEqualsForLayout(const T& x, const T& y)
    {
        // NaN equals itself here, unlike with a plain ==, so setting NaN over NaN does not queue a
        // rebuild each time. Vector2 is compared component by component, exactly and without a
        // tolerance.
        if constexpr (std::is_floating_point_v<T>)
            return x == y || (x != x && y != y);
        else if constexpr (std::is_same_v<T, Vector2>)
            return x.x == y.x && x.y == y.y;
        else if constexpr (std::is_same_v<T, vx::Ref<RectOffset>>)
            return x.Get() == y.Get();
        else
            return x == y;
    }
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
    VX_SCRIPT_CLASS(HorizontalOrVerticalLayoutGroup, LayoutGroup)

    float get_spacing() { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }

protected:
    // isVertical tells which way the group stacks, not which axis is being worked on. A row passes
    // false for both axes and a column passes true, so axis 1 with false is the height across a
    // row, while axis 1 with true is the height along a column.
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);

    float m_Spacing = 0;
    // On by default, so a child with flexible width 0 counts as 1, while one with 3 keeps 3.
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;

private:
    friend struct VxClassMembers_HorizontalOrVerticalLayoutGroup;
    // A child's three sizes on axis, flexible raised to 1 when forced.
    void ChildSizes(const vx::Ref<RectTransform>& child, int32_t axis, float& min, float& preferred,
                    float& flexible);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
    VX_SCRIPT_CLASS(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
    VX_SCRIPT_CLASS(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

// The low bit means right and the next bit means lower. LowerRight is 3, so 3 % 2 = 1 gives right
// and 3 / 2 = 1 gives lower; keep the numbers if corners are added or reordered.
enum class GridCorner : int32_t
{
    UpperLeft = 0,
    UpperRight = 1,
    LowerLeft = 2,
    LowerRight = 3,
};
VX_SCRIPT_ENUM(GridCorner)
enum class GridAxis : int32_t
{
    Horizontal = 0,
    Vertical = 1,
};
VX_SCRIPT_ENUM(GridAxis)
enum class GridConstraint : int32_t
{
    Flexible = 0,
    FixedColumnCount = 1,
    FixedRowCount = 2,
};
VX_SCRIPT_ENUM(GridConstraint)

class GridLayoutGroup : public LayoutGroup
{
    VX_SCRIPT_CLASS(GridLayoutGroup, LayoutGroup)
    using Corner = GridCorner;
    using Axis = GridAxis;
    using Constraint = GridConstraint;

    Corner get_startCorner() { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis get_startAxis() { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 get_cellSize() { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetProperty(m_CellSize, value); }
    Vector2 get_spacing() { return m_Spacing; }
    void set_spacing(Vector2 value) { SetProperty(m_Spacing, value); }
    Constraint get_constraint() { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int32_t get_constraintCount() { return m_ConstraintCount; }
    // Clamped before the comparison, so setting -3 while 1 is stored counts as no change and marks
    // nothing.
    void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value < 1 ? 1 : value); }

    void CalculateLayoutInputHorizontal() override;
    // Runs after the horizontal placement walk, so the width given to the grid in this rebuild can
    // already be read.
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

protected:
    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize = Vector2(100, 100);
    Vector2 m_Spacing;
    Constraint m_Constraint = Constraint::Flexible;
    int32_t m_ConstraintCount = 2;

private:
    friend struct VxClassMembers_GridLayoutGroup;
    void SetCellsAlongAxis(int32_t axis);
    // Cells per run that fit across the given axis; without room per cell
    // (cell plus spacing not above 0) all of them fit in one run.
    int32_t CellsThatFit(int32_t axis);
    // The stored count as the setter would have stored it: scene data can
    // hold 0 or less, which would divide by zero.
    int32_t ConstraintCount() const { return m_ConstraintCount < 1 ? 1 : m_ConstraintCount; }
};
}
