// Automatic layout over native rect transforms: the layout utility's
// choice by priority, row, column and grid groups against hand values,
// layout elements and fitters, and the rebuild machinery (one rebuild per
// root and frame, marking that climbs nested groups, objects destroyed
// while a rebuild walks them).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformBindings.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "Tests/UI/RectTransformTestSupport.h"
#include "UI/Controls/CanvasScaler.h"
#include "UI/Controls/LayoutElement.h"
#include "UI/Controls/LayoutGroup.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
// A layout element of settable sizes and priority that counts its input
// passes and may run a reaction on the horizontal one.
class SizeSource : public ES::UIBehaviour, public UIC::ILayoutElement
{
    VX_SCRIPT_CLASS(SizeSource, ES::UIBehaviour)

    float sizes[6] = {-1, -1, -1, -1, -1, -1};  // min, preferred, flexible width; then height
    int32_t priority = 0;
    // Goes up by one per horizontal input pass, and a rebuild makes one such pass over a
    // component, so tests read it as the number of rebuilds that reached this object.
    int calculations = 0;
    // A plain function pointer takes a lambda without captures and nothing else, so whatever a
    // reaction works on must come through self or from static storage.
    void (*reaction)(SizeSource& self) = nullptr;

    void CalculateLayoutInputHorizontal() override
    {
        // Counted before the reaction runs, so the pass is on record even when the reaction
        // destroys objects.
        ++calculations;
        if (reaction)
            reaction(*this);
    }
    // Left out of the count on purpose of the arithmetic: counting both axes would make one
    // rebuild add two.
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return sizes[0]; }
    float get_preferredWidth() override { return sizes[1]; }
    float get_flexibleWidth() override { return sizes[2]; }
    float get_minHeight() override { return sizes[3]; }
    float get_preferredHeight() override { return sizes[4]; }
    float get_flexibleHeight() override { return sizes[5]; }
    int32_t get_layoutPriority() override { return priority; }
};

// A controller that runs a reaction when it sets its horizontal layout.
class SideEffectController : public ES::UIBehaviour, public UIC::ILayoutController
{
    VX_SCRIPT_CLASS(SideEffectController, ES::UIBehaviour)

    void (*reaction)(SideEffectController& self) = nullptr;
    void SetLayoutHorizontal() override
    {
        if (reaction)
            reaction(*this);
    }
    void SetLayoutVertical() override {}
};
}
// A grid whose constraint count came from scene data, past the setter.
class DataGrid : public UIC::GridLayoutGroup
{
    VX_SCRIPT_CLASS(DataGrid, UIC::GridLayoutGroup)

    void LoadConstraintCount(int32_t stored) { m_ConstraintCount = stored; }
};
VX_REGISTER_CLASS(DataGrid, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(SizeSource, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(SideEffectController, "UIEventTests", "UILibraryTests.dll") {}

namespace
{
using RectRef = vx::Ref<VE::RectTransform>;

// Base of the layout tests. They build rects with Rect or Child, add components, call Run in place
// of a frame, then read the result through Inset and Size.
class UILayoutTest : public UIRectTransformTest
{
protected:
    void TearDown() override
    {
        // The registry is a single shared instance. Running it here works off what the test left
        // queued while the fixture's objects still exist, so no entry carries over into the next
        // test.
        Run();
        UIRectTransformTest::TearDown();
    }

    template <class T>
    static vx::Ref<T> Add(const RectRef& rect)
    {
        return rect->get_gameObject()->AddComponent<T>();
    }
    // A child with a layout element of the given width and height sizes.
    RectRef Child(const RectRef& parent, const float (&width)[3], const float (&height)[3])
    {
        // The size of 7 by 7 differs from what the groups in these tests assign, so a child that
        // still measures 7 was not touched by layout.
        RectRef child = Rect("Child", VE::Vector2(7, 7), parent);
        vx::Ref<UIC::LayoutElement> element = Add<UIC::LayoutElement>(child);
        // Both arrays are ordered min, preferred, flexible. The setters queue nothing that runs at
        // once; the sizes take effect at the next Run.
        element->set_minWidth(width[0]);
        element->set_preferredWidth(width[1]);
        element->set_flexibleWidth(width[2]);
        element->set_minHeight(height[0]);
        element->set_preferredHeight(height[1]);
        element->set_flexibleHeight(height[2]);
        return child;
    }
    // Performs one round of queued canvas updates, as a frame would. Marks made before it are
    // merged per root, and a call with nothing queued rebuilds nothing.
    static void Run() { UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate(); }

    // The distance of a group-placed child from its parent's left (axis
    // 0) or top (axis 1) edge, and its size.
    static float Inset(const RectRef& child, int axis)
    {
        // sizeDelta equals the size only while the anchors coincide, which holds for children a
        // group has placed. For a rect with stretched anchors this would give a difference, not a
        // size.
        const float size = child->get_sizeDelta()[axis];
        const float pivot = child->get_pivot()[axis];
        const float position = child->get_anchoredPosition()[axis];
        // The anchored position locates the pivot, so the part of the size before it is taken off.
        // Width 50, pivot 0.5 and position 35 give 35 - 25 = 10. Vertically y points up and the
        // pivot counts from the bottom, hence the sign change and 1 - pivot: height 40 at y -24
        // gives 24 - 20 = 4.
        return axis == 0 ? position - size * pivot : -position - size * (1 - pivot);
    }
    static float Size(const RectRef& child, int axis) { return child->get_sizeDelta()[axis]; }
};

// Each case puts several sources on one rect and asks for its width. Negative and NaN values drop
// out, the highest priority with a value left wins, and equal priorities yield the largest value.
TEST_F(UILayoutTest, TheUtilityChoosesByPriorityThenByLargestValue)
{
    struct Source
    {
        int32_t priority;
        float minWidth;
        float preferredWidth;
        bool enabled;
    };
    struct Case
    {
        const char* name;
        std::vector<Source> sources;
        float min;
        float preferred;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the second case priority 1 has no min, so min comes from priority 0 as 0, while its
    // preferred 30 beats the larger 50. In the third, nobody gives a preferred width, so the min
    // of 20 lifts it to 20.
    const Case cases[] = {
        {"no element", {}, 0, 0},
        {"higher priority wins with a smaller value", {{0, 0, 50, true}, {1, -1, 30, true}}, 0, 30},
        {"equal priority: the larger", {{0, 10, -1, true}, {0, 20, -1, true}}, 20, 20},
        {"an unset higher priority leaves the choice", {{0, 5, 50, true}, {1, -1, -1, true}}, 5, 50},
        {"preferred never below min", {{0, 40, 25, true}}, 40, 40},
        {"a disabled element is ignored", {{0, 10, 10, true}, {2, 90, 90, false}}, 10, 10},
        {"NaN is no opinion", {{0, 10, 10, true}, {1, nan, nan, true}}, 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new rect per case, since sources added to a shared one would pile up and compete with
        // those of earlier cases.
        RectRef rect = Rect("R", VE::Vector2(10, 10));
        for (const Source& s : c.sources)
        {
            vx::Ref<SizeSource> source = Add<SizeSource>(rect);
            source->priority = s.priority;
            source->sizes[0] = s.minWidth;
            source->sizes[1] = s.preferredWidth;
            // Set last, after the sizes; the disabled source of priority 2 would otherwise win
            // with 90.
            source->set_enabled(s.enabled);
        }
        EXPECT_EQ(c.min, UIC::LayoutUtility::GetMinWidth(rect));
        EXPECT_EQ(c.preferred, UIC::LayoutUtility::GetPreferredWidth(rect));
        // No case sets a flexible width, so the utility falls back to its default of 0 and does
        // not pass the -1 on.
        EXPECT_EQ(0, UIC::LayoutUtility::GetFlexibleSize(rect, 0));
        EXPECT_EQ(c.min, UIC::LayoutUtility::GetMinSize(rect, 0));
    }
    // A missing rect transform gives 0, not the default.
    EXPECT_EQ(0, UIC::LayoutUtility::GetLayoutProperty(
                     nullptr, [](UIC::ILayoutElement& e) { return e.get_minWidth(); }, 5));
}

// Three equal children in a group with side padding of 10 and spacing 5. The fixed part is 10 + 10
// + 2 * 5 = 30, so children of 50 add up to 180 and children with a min of 20 to 90.
TEST_F(UILayoutTest, HorizontalGroupSizesAndPlacesAgainstHandValues)
{
    struct Case
    {
        const char* name;
        VE::TextAnchor alignment;
        bool expandWidth;
        float groupWidth;
        float childMin;
        float childPreferred;
        float totalMin;
        float totalPreferred;
        float totalFlexible;
        float insets[3];
        float width;
    };
    // At width 300 the surplus is 120: centred, the first inset is 10 + 60 = 70, and right aligned
    // 10 + 120 = 130. Force-expanded, each child counts as flexible 1 and gains 40, giving 90 and
    // leaving nothing to align. At width 110 the children go (110 - 90) / (180 - 90) = 2/9 of the
    // way from 20 to 50, about 26.67. At width 50 they stay at 20 and start at the padding,
    // running past the right edge.
    const Case cases[] = {
        {"upper left", VE::TextAnchor_UpperLeft, false, 300, 50, 50, 180, 180, 0, {10, 65, 120}, 50},
        {"upper centre", VE::TextAnchor_UpperCenter, false, 300, 50, 50, 180, 180, 0, {70, 125, 180}, 50},
        {"lower right", VE::TextAnchor_LowerRight, false, 300, 50, 50, 180, 180, 0, {130, 185, 240}, 50},
        {"force-expanded share the surplus", VE::TextAnchor_UpperCenter, true, 300, 50, 50, 180, 180, 3,
         {10, 105, 200}, 90},
        {"between min and preferred", VE::TextAnchor_UpperLeft, false, 110, 20, 50, 90, 180, 0,
         {10, 10 + 20 + 30 * (20.0f / 90) + 5, 10 + 2 * (20 + 30 * (20.0f / 90) + 5)}, 20 + 30 * (20.0f / 90)},
        {"below min overflows at min", VE::TextAnchor_MiddleCenter, false, 50, 20, 50, 90, 180, 0,
         {10, 35, 60}, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectRef group = Rect("Group", VE::Vector2(c.groupWidth, 100));
        std::vector<RectRef> children;
        for (int i = 0; i < 3; ++i)
            children.push_back(Child(group, {c.childMin, c.childPreferred, 0}, {10, 40, 0}));
        vx::Ref<UIC::HorizontalLayoutGroup> layout = Add<UIC::HorizontalLayoutGroup>(group);
        layout->set_padding(vx::New<VE::RectOffset>(10, 10, 4, 6));
        layout->set_spacing(5);
        layout->set_childAlignment(c.alignment);
        layout->set_childForceExpandWidth(c.expandWidth);
        // Switched off so that heights stay at the preferred 40 and the vertical alignment has
        // room to show.
        layout->set_childForceExpandHeight(false);
        Run();
        // The totals include padding and spacing and do not depend on the width of the group,
        // which is why they are the same for the alignment cases.
        EXPECT_FLOAT_EQ(c.totalMin, layout->get_minWidth());
        EXPECT_FLOAT_EQ(c.totalPreferred, layout->get_preferredWidth());
        EXPECT_FLOAT_EQ(c.totalFlexible, layout->get_flexibleWidth());
        // Across: the largest child plus the padding.
        EXPECT_FLOAT_EQ(20, layout->get_minHeight());
        EXPECT_FLOAT_EQ(50, layout->get_preferredHeight());
        for (int i = 0; i < 3; ++i)
        {
            // The fractional case is computed along a different route here than in the group, so
            // insets and widths are compared with a tolerance.
            EXPECT_NEAR(c.insets[i], Inset(children[size_t(i)], 0), 1e-3) << i;
            EXPECT_NEAR(c.width, Size(children[size_t(i)], 0), 1e-3) << i;
            EXPECT_FLOAT_EQ(40, Size(children[size_t(i)], 1)) << i;
        }
        // The group is 100 high and needs 50, so 50 are left over. Lower alignment puts all of it
        // above the child, middle alignment half, upper none; the top padding of 4 is added each
        // time.
        const float top = c.alignment == VE::TextAnchor_LowerRight    ? 4 + 50
                          : c.alignment == VE::TextAnchor_MiddleCenter ? 4 + 25
                                                                         : 4;
        EXPECT_FLOAT_EQ(top, Inset(children[0], 1));
    }
}

// The same sizing rules along the other axis. Stretching along the stack comes either from
// force-expansion or from the children's own flexible height, and both must lead to the same
// heights.
TEST_F(UILayoutTest, VerticalGroupStacksAndStretchesAcross)
{
    struct Case
    {
        const char* name;
        bool expandWidth;
        bool expandHeight;
        float flexibleHeight;
        float insets[2];
        float heights[2];
        float width;
    };
    // Group 200 x 200, padding 5 all round, spacing 10; children are 30 to
    // 40 high and 20 to 60 wide.
    const Case cases[] = {
        {"nothing stretches", false, false, 0, {5, 55}, {40, 40}, 60},
        {"expanded both ways", true, true, 0, {5, 105}, {90, 90}, 190},
        {"flexible heights take the surplus", false, false, 1, {5, 105}, {90, 90}, 60},
    };
    // The stack prefers 5 + 40 + 10 + 40 + 5 = 100 of the 200 available. When it stretches, the
    // surplus of 100 is split in two, so each child is 40 + 50 = 90 high and the second starts at
    // 5 + 90 + 10 = 105.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectRef group = Rect("Group", VE::Vector2(200, 200));
        RectRef a = Child(group, {20, 60, 0}, {30, 40, c.flexibleHeight});
        RectRef b = Child(group, {20, 60, 0}, {30, 40, c.flexibleHeight});
        vx::Ref<UIC::VerticalLayoutGroup> layout = Add<UIC::VerticalLayoutGroup>(group);
        layout->set_padding(vx::New<VE::RectOffset>(5, 5, 5, 5));
        layout->set_spacing(10);
        layout->set_childForceExpandWidth(c.expandWidth);
        layout->set_childForceExpandHeight(c.expandHeight);
        Run();
        // Along the stack the children add up: 2 * 30 + 10 + 10 = 80. Across it the largest
        // counts: 20 + 10 = 30 at least and 60 + 10 = 70 preferred.
        EXPECT_FLOAT_EQ(80, layout->get_minHeight());
        EXPECT_FLOAT_EQ(100, layout->get_preferredHeight());
        EXPECT_FLOAT_EQ(30, layout->get_minWidth());
        EXPECT_FLOAT_EQ(70, layout->get_preferredWidth());
        EXPECT_FLOAT_EQ(c.insets[0], Inset(a, 1));
        EXPECT_FLOAT_EQ(c.insets[1], Inset(b, 1));
        EXPECT_FLOAT_EQ(c.heights[0], Size(a, 1));
        EXPECT_FLOAT_EQ(c.heights[1], Size(b, 1));
        // Force-expanded across, a child fills the group less its padding, 200 - 10 = 190;
        // otherwise it stops at its preferred 60.
        EXPECT_FLOAT_EQ(c.width, Size(a, 0));
        EXPECT_FLOAT_EQ(5, Inset(a, 0));
    }
}

// The cells have their default size of 100 by 100 without spacing. A grid reports its size from
// the child count and the constraint, but places cells by what fits into the actual rect, so the
// two can disagree.
TEST_F(UILayoutTest, GridCountsCellsAndFillsFromItsStartCorner)
{
    RectRef group = Rect("Grid", VE::Vector2(250, 250));
    std::vector<RectRef> children;
    for (int i = 0; i < 5; ++i)
        children.push_back(Rect("Cell", VE::Vector2(1, 1), group));
    vx::Ref<UIC::GridLayoutGroup> grid = Add<UIC::GridLayoutGroup>(group);
    grid->set_constraint(UIC::GridConstraint::FixedRowCount);
    grid->set_constraintCount(2);
    Run();
    EXPECT_FLOAT_EQ(300, grid->get_preferredWidth());  // ceil(2.5 - 0.001) = 3 columns
    // The fixed count of 2 rows times the cell height of 100.
    EXPECT_FLOAT_EQ(200, grid->get_preferredHeight());
    // A grid reports -1, no opinion, rather than 0 for its flexible size.
    EXPECT_EQ(-1, grid->get_flexibleWidth());

    grid->set_constraint(UIC::GridConstraint::Flexible);
    grid->set_startCorner(UIC::GridCorner::LowerRight);
    grid->set_constraintCount(0);
    // The setter raises 0 to 1, since the count is used as a divisor.
    EXPECT_EQ(1, grid->get_constraintCount());
    Run();
    EXPECT_FLOAT_EQ(300, grid->get_preferredWidth());  // ceil(sqrt(5))
    // A flexible grid can shrink to a single column, so its min is one cell while its preferred
    // width is that of a nearly square block.
    EXPECT_FLOAT_EQ(100, grid->get_minWidth());
    EXPECT_EQ(-1, grid->get_flexibleHeight());
    // Two columns and two rows fit in 250 x 250: rows fill from the bottom
    // right, right to left, upwards; the fifth cell lands above the block.
    const float expected[5][2] = {{100, 100}, {0, 100}, {100, 0}, {0, 0}, {100, -100}};
    // With a lower right start, cell i lies in column 1 - i % 2 and row 1 - i / 2. For i = 4 that
    // is column 1 and row -1, hence the inset of 100 from the left and -100 from the top.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i][0], Inset(children[size_t(i)], 0)) << i;
        EXPECT_FLOAT_EQ(expected[i][1], Inset(children[size_t(i)], 1)) << i;
        EXPECT_FLOAT_EQ(100, Size(children[size_t(i)], 0)) << i;
    }
}

// Counts and cell sizes that would divide by zero or turn the cell numbers negative must still
// give finite sizes and positions.
TEST_F(UILayoutTest, GridDataWithoutRoomOrCountStaysFinite)
{
    RectRef group = Rect("Grid", VE::Vector2(250, 250));
    std::vector<RectRef> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(Rect("Cell", VE::Vector2(1, 1), group));
    vx::Ref<DataGrid> grid = Add<DataGrid>(group);
    grid->set_constraint(UIC::GridConstraint::FixedColumnCount);
    for (int32_t stored : {0, -4})
    {
        SCOPED_TRACE(stored);
        grid->LoadConstraintCount(stored);
        // Needed because the count was stored without going through the setter; without the mark,
        // Run would have nothing to do and the second count would be checked against the results
        // of the first.
        UIC::LayoutRebuilder::MarkLayoutForRebuild(group);
        Run();
        // Taken as one column, as the setter would have stored it.
        EXPECT_FLOAT_EQ(100, grid->get_preferredWidth());
        EXPECT_FLOAT_EQ(300, grid->get_preferredHeight());
        // One column puts the three cells at 0, 100 and 200 from the top.
        EXPECT_FLOAT_EQ(200, Inset(children[2], 1));
    }
    // Cells without size or spacing: every child in one row.
    grid->set_constraint(UIC::GridConstraint::Flexible);
    // Now 250 / (0 + 0) would be the number of cells that fit, which is no usable count.
    grid->set_cellSize(VE::Vector2(0, 0));
    Run();
    EXPECT_FLOAT_EQ(0, grid->get_preferredHeight());
    // With a cell height of 0, the insets alone would be 0 in any row; what matters is that no
    // infinity or NaN reaches a rect.
    for (const RectRef& child : children)
    {
        EXPECT_FLOAT_EQ(0, Inset(child, 1));
        EXPECT_FLOAT_EQ(0, Size(child, 0));
    }
}

// Covers both constraints with both start axes, since each pairing derives the length of a run in
// its own way.
TEST_F(UILayoutTest, GridWithAFarLargerCountThanChildrenKeepsThemInOneRun)
{
    // A count past a thousand times the children: their share of a run
    // is below the rounding allowance, yet they still fill one run.
    struct Case
    {
        UIC::GridConstraint constraint;
        UIC::GridAxis startAxis;
        float preferredWidth, preferredHeight;
        float secondInset[2];
    };
    // For 2 children and a count of 5000, the share is 2 / 5000 = 0.0004. Less the allowance of
    // 0.001 it is negative and rounds up to 0, so the result needs a floor of 1. The fixed
    // direction then takes 5000 * 100 = 500000 and the other one cell, 100.
    const Case cases[] = {
        {UIC::GridConstraint::FixedColumnCount, UIC::GridAxis::Vertical, 500000, 100, {100, 0}},
        {UIC::GridConstraint::FixedColumnCount, UIC::GridAxis::Horizontal, 500000, 100, {100, 0}},
        {UIC::GridConstraint::FixedRowCount, UIC::GridAxis::Horizontal, 100, 500000, {0, 100}},
        {UIC::GridConstraint::FixedRowCount, UIC::GridAxis::Vertical, 100, 500000, {0, 100}},
    };
    RectRef group = Rect("Grid", VE::Vector2(250, 250));
    const RectRef first = Rect("Cell", VE::Vector2(1, 1), group);
    const RectRef second = Rect("Cell", VE::Vector2(1, 1), group);
    vx::Ref<UIC::GridLayoutGroup> grid = Add<UIC::GridLayoutGroup>(group);
    grid->set_constraintCount(5000);
    for (const Case& c : cases)
    {
        // Packs constraint and start axis into one number, so a failure shows which pairing it
        // came from.
        SCOPED_TRACE(int(c.constraint) * 10 + int(c.startAxis));
        grid->set_constraint(c.constraint);
        grid->set_startAxis(c.startAxis);
        Run();
        EXPECT_FLOAT_EQ(c.preferredWidth, grid->get_preferredWidth());
        EXPECT_FLOAT_EQ(c.preferredHeight, grid->get_preferredHeight());
        EXPECT_FLOAT_EQ(0, Inset(first, 0));
        EXPECT_FLOAT_EQ(0, Inset(first, 1));
        // The second cell follows along the fixed direction even when the start axis is the other
        // one, because a run across it holds just one cell.
        EXPECT_FLOAT_EQ(c.secondInset[0], Inset(second, 0));
        EXPECT_FLOAT_EQ(c.secondInset[1], Inset(second, 1));
    }
}

TEST_F(UILayoutTest, IgnoredAndInactiveChildrenAreLeftAlone)
{
    RectRef group = Rect("Group", VE::Vector2(300, 100));
    RectRef kept = Child(group, {50, 50, 0}, {10, 10, 0});
    RectRef ignored = Child(group, {50, 50, 0}, {10, 10, 0});
    vx::Ref<UIC::LayoutElement> ignorer = ignored->get_gameObject()->GetComponent<UIC::LayoutElement>();
    ignorer->set_ignoreLayout(true);
    ignorer->set_enabled(false);  // still consulted
    RectRef inactive = Child(group, {50, 50, 0}, {10, 10, 0});
    // An inactive object is left out without any ignore flag on its layout element.
    inactive->get_gameObject()->SetActive(false);
    vx::Ref<UIC::HorizontalLayoutGroup> layout = Add<UIC::HorizontalLayoutGroup>(group);
    layout->set_childForceExpandWidth(false);
    Run();
    // An assertion and not an expectation, because the next check indexes the list.
    ASSERT_EQ(1u, layout->get_rectChildren().size());
    EXPECT_EQ(kept.Get(), layout->get_rectChildren()[0].Get());
    EXPECT_FLOAT_EQ(50, layout->get_preferredWidth());
    // Still the width Child created it with, so the group wrote nothing to it.
    EXPECT_FLOAT_EQ(7, Size(ignored, 0));
}

// The counter sits on the child and the group is the root, so every rebuild of the root shows up
// as one more calculation.
TEST_F(UILayoutTest, ARootMarkedTwiceInAFrameIsRebuiltOnce)
{
    RectRef group = Rect("Group", VE::Vector2(100, 100));
    RectRef child = Rect("Child", VE::Vector2(10, 10), group);
    vx::Ref<SizeSource> counter = Add<SizeSource>(child);
    vx::Ref<UIC::VerticalLayoutGroup> layout = Add<UIC::VerticalLayoutGroup>(group);
    UIC::LayoutRebuilder::MarkLayoutForRebuild(group);
    UIC::LayoutRebuilder::MarkLayoutForRebuild(child);  // climbs to the same root
    Run();
    EXPECT_EQ(1, counter->calculations);
    // The first Run emptied the queue, so a frame without new marks must leave the count alone.
    Run();
    EXPECT_EQ(1, counter->calculations);

    // Properties mark only on a change; padding compares by identity.
    layout->set_spacing(0);
    Run();
    EXPECT_EQ(1, counter->calculations);
    // 0 to 3 is a real change, unlike the assignment before it, and queues exactly one rebuild.
    layout->set_spacing(3);
    Run();
    EXPECT_EQ(2, counter->calculations);
    // The new offsets hold the same zeros as before but are another object, which counts as a
    // change. Editing the offsets in place would not be noticed by this comparison.
    layout->set_padding(vx::New<VE::RectOffset>(0, 0, 0, 0));
    Run();
    EXPECT_EQ(3, counter->calculations);
    layout->set_padding(layout->get_padding());
    Run();
    EXPECT_EQ(3, counter->calculations);

    // Built by hand and never queued, so its phases can be run one at a time and outside the
    // registry.
    vx::Ref<UIC::LayoutRebuilder> rebuilder = vx::New<UIC::LayoutRebuilder>(group);
    EXPECT_EQ("(Layout Rebuilder for) " + group->ToString().ToUTF8(), rebuilder->ToString().ToUTF8());
    // Any phase but the layout one changes nothing.
    rebuilder->Rebuild(UIC::CanvasUpdate::Prelayout);
    rebuilder->Rebuild(UIC::CanvasUpdate::PostLayout);
    EXPECT_EQ(3, counter->calculations);
    // The layout phase rebuilds at once, without a Run.
    rebuilder->Rebuild(UIC::CanvasUpdate::Layout);
    EXPECT_EQ(4, counter->calculations);
}

// The root to rebuild is the topmost group in an unbroken chain of parents, because a change in a
// leaf can alter the size of every group above it.
TEST_F(UILayoutTest, MarkingClimbsNestedGroupsAndNeedsAController)
{
    RectRef outer = Rect("A", VE::Vector2(100, 100));
    RectRef inner = Rect("B", VE::Vector2(100, 100), outer);
    RectRef leaf = Rect("C", VE::Vector2(10, 10), inner);
    vx::Ref<SizeSource> outerCounter = Add<SizeSource>(outer);
    vx::Ref<SizeSource> innerCounter = Add<SizeSource>(inner);
    Add<UIC::VerticalLayoutGroup>(outer);
    vx::Ref<UIC::VerticalLayoutGroup> innerGroup = Add<UIC::VerticalLayoutGroup>(inner);
    Run();
    // Read after a first Run, so that rebuilds queued by building the hierarchy do not count
    // towards the difference.
    const int outerBefore = outerCounter->calculations;
    UIC::LayoutRebuilder::MarkLayoutForRebuild(leaf);
    Run();
    EXPECT_EQ(outerBefore + 1, outerCounter->calculations);
    // A group directly below another group leaves the rebuild to its parent.
    EXPECT_FALSE(innerGroup->get_isRootLayoutGroup());

    // Nothing on the object lays anything out and no group above: nothing.
    RectRef lone = Rect("Lone", VE::Vector2(10, 10));
    // A source reports sizes but controls no layout, so on its own it does not make the object a
    // valid root.
    vx::Ref<SizeSource> loneCounter = Add<SizeSource>(lone);
    UIC::LayoutRebuilder::MarkLayoutForRebuild(lone);
    UIC::LayoutRebuilder::MarkLayoutForRebuild(nullptr);
    Run();
    EXPECT_EQ(0, loneCounter->calculations);
}

// Destroys objects at three moments: while sizes are gathered, while layout is being set, and
// between queueing and rebuilding. References to destroyed objects test false, which is what the
// checks rely on.
TEST_F(UILayoutTest, ObjectsDestroyedDuringARebuildAreSkipped)
{
    RectRef group = Rect("Group", VE::Vector2(300, 100));
    RectRef first = Child(group, {50, 50, 0}, {10, 10, 0});
    RectRef second = Child(group, {50, 50, 0}, {10, 10, 0});
    RectRef third = Child(group, {50, 50, 0}, {10, 10, 0});
    // Static because the reactions cannot capture; they reach their target through it.
    static RectRef victim;
    // While sizes are gathered, the first child destroys the second.
    victim = second;
    vx::Ref<SizeSource> destroyer = Add<SizeSource>(first);
    destroyer->reaction = [](SizeSource&) {
        // The reaction runs again in later passes, when the target is already gone and has no game
        // object to ask for.
        if (victim)
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(victim->get_gameObject()));
    };
    vx::Ref<UIC::HorizontalLayoutGroup> layout = Add<UIC::HorizontalLayoutGroup>(group);
    layout->set_childForceExpandWidth(false);
    Run();
    EXPECT_FALSE(second);
    EXPECT_EQ(2u, layout->get_rectChildren().size());
    // Directly behind the first child's 50: the destroyed sibling leaves no gap.
    EXPECT_FLOAT_EQ(50, Inset(third, 0));

    // After the group collected its children, a child's controller
    // destroys a sibling: the vertical passes skip it.
    victim = third;
    // Stops the first reaction, which would otherwise destroy the new victim during the gathering
    // of sizes, before the later moment under test is reached.
    destroyer->reaction = nullptr;
    vx::Ref<SideEffectController> late = Add<SideEffectController>(first);
    late->reaction = [](SideEffectController&) {
        if (victim)
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(victim->get_gameObject()));
    };
    UIC::LayoutRebuilder::MarkLayoutForRebuild(first);
    std::string raised = BehaviourApiTest::Raised([&] { Run(); });
    EXPECT_EQ("<none>", raised);
    EXPECT_FALSE(third);
    EXPECT_FLOAT_EQ(100, Size(first, 1));  // force-expanded across

    // A root destroyed after being queued is dropped.
    UIC::LayoutRebuilder::MarkLayoutForRebuild(group);
    // A second rebuilder for the same root, held by the test so it can be questioned after the
    // root is gone; the queued one is left to the Run below.
    vx::Ref<UIC::LayoutRebuilder> rebuilder = vx::New<UIC::LayoutRebuilder>(group);
    EXPECT_FALSE(rebuilder->IsDestroyed());
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(group->get_gameObject()));
    EXPECT_TRUE(rebuilder->IsDestroyed());
    // Must return without reaching into the destroyed root.
    rebuilder->Rebuild(UIC::CanvasUpdate::Layout);
    Run();
    // The static outlives the test and would keep its reference to the destroyed object into later
    // ones.
    victim = nullptr;
}

// The group's placement depends on its own width, so the fitter has to set that width first,
// whatever the order of the components.
TEST_F(UILayoutTest, AContentFitterSizesItsGroupBeforeTheGroupPlaces)
{
    RectRef group = Rect("Group", VE::Vector2(300, 100));
    RectRef a = Child(group, {50, 50, 0}, {10, 10, 0});
    RectRef b = Child(group, {50, 50, 0}, {10, 10, 0});
    // Component order puts the group first: the fitter still runs first.
    vx::Ref<UIC::HorizontalLayoutGroup> layout = Add<UIC::HorizontalLayoutGroup>(group);
    layout->set_padding(vx::New<VE::RectOffset>(10, 10, 0, 0));
    layout->set_spacing(5);
    layout->set_childAlignment(VE::TextAnchor_UpperCenter);
    layout->set_childForceExpandWidth(false);
    vx::Ref<UIC::ContentSizeFitter> fitter = Add<UIC::ContentSizeFitter>(group);
    fitter->set_horizontalFit(UIC::ContentSizeFitMode::PreferredSize);
    fitter->set_verticalFit(UIC::ContentSizeFitMode::MinSize);
    Run();
    // 10 + 50 + 5 + 50 + 10 = 125, the group's preferred width.
    EXPECT_FLOAT_EQ(125, group->get_rect().width());
    EXPECT_FLOAT_EQ(10, group->get_rect().height());
    // This shows the order. Centred in the old width of 300, the first child would start at 10 +
    // (300 - 125) / 2 = 97.5; in the fitted 125 there is no surplus and it starts at the padding.
    EXPECT_FLOAT_EQ(10, Inset(a, 0));
    EXPECT_FLOAT_EQ(65, Inset(b, 0));
}

TEST_F(UILayoutTest, AspectFitterFitsInsideOrEnvelopesItsParent)
{
    struct Case
    {
        UIC::AspectMode mode;
        float width;
        float height;
    };
    // With a ratio of 2 in a parent of 300 by 100, fitting is limited by the height, 100 * 2 = 200
    // wide, and enveloping by the width, 300 / 2 = 150 high. The controlling modes keep one side
    // of 40 by 30 and derive the other: 40 / 2 = 20 or 30 * 2 = 60.
    const Case cases[] = {
        {UIC::AspectMode::FitInParent, 200, 100},
        {UIC::AspectMode::EnvelopeParent, 300, 150},
        {UIC::AspectMode::WidthControlsHeight, 40, 20},
        {UIC::AspectMode::HeightControlsWidth, 60, 30},
        {UIC::AspectMode::None, 40, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        RectRef parent = Rect("Parent", VE::Vector2(300, 100));
        RectRef rect = Rect("Fitted", VE::Vector2(40, 30), parent);
        vx::Ref<UIC::AspectRatioFitter> fitter = Add<UIC::AspectRatioFitter>(rect);
        fitter->set_aspectRatio(2);
        // The size is checked without a Run: the fitter updates its rect as soon as a setter
        // changes something.
        fitter->set_aspectMode(c.mode);
        EXPECT_FLOAT_EQ(c.width, rect->get_rect().width());
        EXPECT_FLOAT_EQ(c.height, rect->get_rect().height());
    }
}
}
}

namespace UIEventTests
{
namespace
{
// Holds the screen size and dpi that the script side reads in the scaler tests. The values are
// static, so a test that changes one has to put it back.
struct StandInScreen
{
    static int32_t& Width()
    {
        static int32_t width = 1600;
        return width;
    }
    static int32_t& Height()
    {
        static int32_t height = 600;
        return height;
    }
    // Returns a reference so a test can assign to it, while GetDpi below is the plain function
    // that can be registered as an internal call.
    static float& Dpi()
    {
        static float dpi = 326;
        return dpi;
    }
    static int GetWidth() { return Width(); }
    static int GetHeight() { return Height(); }
    static float GetDpi() { return Dpi(); }
};

class UICanvasScalerTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so these registrations are added on top of it.
        UIEventTest::SetUp();
        // The string is the key the script class is bound by and the cast drops the function's
        // type, so neither a misspelt name nor a wrong signature is caught by the compiler.
        mono_add_internal_call("VexelEngine.Screen::get_width", reinterpret_cast<const void*>(&StandInScreen::GetWidth));
        mono_add_internal_call("VexelEngine.Screen::get_height",
                               reinterpret_cast<const void*>(&StandInScreen::GetHeight));
        mono_add_internal_call("VexelEngine.Screen::get_dpi", reinterpret_cast<const void*>(&StandInScreen::GetDpi));
        mono_add_internal_call("VexelEngine.Canvas::get_renderMode",
                               reinterpret_cast<const void*>(&Canvas_Get_Custom_PropRenderMode));
        mono_add_internal_call("VexelEngine.Canvas::get_isRootCanvas",
                               reinterpret_cast<const void*>(&Canvas_Get_Custom_PropIsRootCanvas));
        mono_add_internal_call("VexelEngine.Canvas::get_scaleFactor",
                               reinterpret_cast<const void*>(&Canvas_Get_Custom_PropScaleFactor));
        mono_add_internal_call("VexelEngine.Canvas::set_scaleFactor",
                               reinterpret_cast<const void*>(&Canvas_Set_Custom_PropScaleFactor));
        mono_add_internal_call("VexelEngine.Canvas::get_referencePixelsPerUnit",
                               reinterpret_cast<const void*>(&Canvas_Get_Custom_PropReferencePixelsPerUnit));
        mono_add_internal_call("VexelEngine.Canvas::set_referencePixelsPerUnit",
                               reinterpret_cast<const void*>(&Canvas_Set_Custom_PropReferencePixelsPerUnit));
    }

    // Builds the native object by hand and returns its script wrapper. The rect transform goes on
    // before the canvas, and the render mode is stored before the canvas is added, enabled and
    // activated.
    vx::Ref<VE::Canvas> MakeCanvas(int renderMode = UI::Canvas::kScreenSpaceOverlay)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("Canvas");
        UI::RectTransform& rect = *NewObject<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        UI::Canvas& canvas = *NewObject<UI::Canvas>();
        canvas.Reset();
        canvas.SetStoredRenderMode(renderMode);
        go.AddComponentInternal(&canvas);
        canvas.SetEnabled(true);
        // Activated last, when both components are in place.
        go.Activate();
        return vx::RefCast<VE::Canvas>(Scripting::ScriptingWrapperFor(&canvas));
    }
};

TEST_F(UICanvasScalerTest, ScalesAgainstHandValues)
{
    struct Case
    {
        const char* name;
        UIC::ScaleMode mode;
        UIC::ScreenMatchMode match;
        float matchWidthOrHeight;
        float dpi;
        float scale;
        float pixelsPerUnit;
    };
    // The screen is 1600 by 600 and the expected values fit a reference of 800 by 600, so the
    // width ratio is 2 and the height ratio 1. Halfway is blended in logarithms, 2^0.5, where a
    // linear blend would give 1.5. Expand takes the smaller ratio, shrink the larger. Points use
    // dpi / 72, with 96 when the dpi is 0, and scale the 100 pixels per unit by 72 / 96 to 75.
    const Case cases[] = {
        {"match the width", UIC::ScaleMode::ScaleWithScreenSize, UIC::ScreenMatchMode::MatchWidthOrHeight, 0, 326, 2,
         100},
        {"match the height", UIC::ScaleMode::ScaleWithScreenSize, UIC::ScreenMatchMode::MatchWidthOrHeight, 1, 326, 1,
         100},
        {"match halfway", UIC::ScaleMode::ScaleWithScreenSize, UIC::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 326,
         std::sqrt(2.0f), 100},
        {"match clamped above 1", UIC::ScaleMode::ScaleWithScreenSize, UIC::ScreenMatchMode::MatchWidthOrHeight, 3,
         326, 1, 100},
        {"expand", UIC::ScaleMode::ScaleWithScreenSize, UIC::ScreenMatchMode::Expand, 0, 326, 1, 100},
        {"shrink", UIC::ScaleMode::ScaleWithScreenSize, UIC::ScreenMatchMode::Shrink, 0, 326, 2, 100},
        {"points", UIC::ScaleMode::ConstantPhysicalSize, UIC::ScreenMatchMode::Expand, 0, 326, 326.0f / 72, 75},
        {"points, unknown dpi", UIC::ScaleMode::ConstantPhysicalSize, UIC::ScreenMatchMode::Expand, 0, 0, 96.0f / 72,
         75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the scaler exists, so no update can see the dpi of the case before.
        StandInScreen::Dpi() = c.dpi;
        vx::Ref<VE::Canvas> canvas = MakeCanvas();
        vx::Ref<UIC::CanvasScaler> scaler = canvas->get_gameObject()->AddComponent<UIC::CanvasScaler>();
        scaler->set_uiScaleMode(c.mode);
        scaler->set_screenMatchMode(c.match);
        scaler->set_matchWidthOrHeight(c.matchWidthOrHeight);
        // Called directly, as no frame loop runs here to do it.
        scaler->Update();
        EXPECT_NEAR(c.scale, canvas->get_scaleFactor(), 1e-5);
        EXPECT_NEAR(c.pixelsPerUnit, canvas->get_referencePixelsPerUnit(), 1e-4);
    }
    StandInScreen::Dpi() = 326;
}

TEST_F(UICanvasScalerTest, WritesOnlyChangesAndResetsWhenDisabled)
{
    vx::Ref<VE::Canvas> canvas = MakeCanvas();
    vx::Ref<UIC::CanvasScaler> scaler = canvas->get_gameObject()->AddComponent<UIC::CanvasScaler>();
    scaler->set_scaleFactor(3);
    scaler->Update();
    EXPECT_FLOAT_EQ(3, canvas->get_scaleFactor());
    // Written behind the scaler's back: an unchanged value is not written
    // again.
    canvas->set_scaleFactor(5);
    // The scaler compares with the value it last wrote, 3, not with what the canvas holds, so the
    // 5 stays.
    scaler->Update();
    EXPECT_FLOAT_EQ(5, canvas->get_scaleFactor());
    scaler->set_scaleFactor(4);
    scaler->Update();
    EXPECT_FLOAT_EQ(4, canvas->get_scaleFactor());
    // Disabling hands the canvas back at scale 1 and 100 pixels per unit, without waiting for
    // another Update.
    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(1, canvas->get_scaleFactor());
    EXPECT_FLOAT_EQ(100, canvas->get_referencePixelsPerUnit());

    // A world canvas takes the dynamic pixels per unit whatever the mode.
    vx::Ref<VE::Canvas> world = MakeCanvas(UI::Canvas::kWorldSpace);
    vx::Ref<UIC::CanvasScaler> worldScaler = world->get_gameObject()->AddComponent<UIC::CanvasScaler>();
    // Would give 326 / 72 on a screen canvas; the expected 3 shows that the mode is not consulted
    // in world space.
    worldScaler->set_uiScaleMode(UIC::ScaleMode::ConstantPhysicalSize);
    worldScaler->set_dynamicPixelsPerUnit(3);
    worldScaler->set_referencePixelsPerUnit(50);
    worldScaler->Update();
    EXPECT_FLOAT_EQ(3, world->get_scaleFactor());
    // Passed through as set, without the factor of 72 / 96 that the physical mode applies on a
    // screen canvas.
    EXPECT_FLOAT_EQ(50, world->get_referencePixelsPerUnit());
}
}
}
