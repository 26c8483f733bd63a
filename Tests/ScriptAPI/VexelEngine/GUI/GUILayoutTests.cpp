// The automatic layout: entries and options, group measuring and placing
// (margins, padding, stretch sharing, rounding), word wrap, scroll groups,
// odd sizes, and the record-and-replay passes with their mismatch errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FakeGUINatives.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"
#include "ScriptAPI/VexelEngine/GUIUtility.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_GUI_GUILayoutTests
{
using namespace VexelEngine;

namespace
{
class GUILayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guitest::InstallFakeGUINatives();
        guitest::GUIState().depth = 1;
        guitest::SetCurrentEvent(EventType_Layout);
    }
    void TearDown() override { guitest::GUIState().depth = 0; }

    static vx::Ref<GUIStyle> StyleWith(guitest::FakeOffset margin, guitest::FakeOffset padding = {})
    {
        vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
        guitest::Native(*style).offsets[1] = margin;
        guitest::Native(*style).offsets[2] = padding;
        return style;
    }
    static vx::Ref<GUILayoutEntry> Fixed(float width, guitest::FakeOffset margin, float height = 10.0f)
    {
        return vx::New<GUILayoutEntry>(width, width, height, height, StyleWith(margin));
    }
    static GUILayoutOptions Options(std::vector<vx::Ref<GUILayoutOption>> list)
    {
        GUILayoutOptions options = vx::New<GUILayoutOptionArray>(int(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            (*options)[int(i)] = list[i];
        return options;
    }
    static vx::Ref<GUILayoutOption> Opt(GUILayoutOption::Type type, float value)
    {
        return vx::New<GUILayoutOption>(type, value);
    }
    static vx::Ref<GUILayoutOption> Opt(GUILayoutOption::Type type, int32_t value)
    {
        return vx::New<GUILayoutOption>(type, value);
    }
};

std::string ArgumentMessage(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const vx::ArgumentException& error)
    {
        return error.GetMessage().ToUTF8();
    }
    return "(no error)";
}
}

// ---- Entries and options --------------------------------------------------------

TEST_F(GUILayoutTest, OptionsFoldIntoAnEntryInArrayOrder)
{
    using T = GUILayoutOption;
    struct Case
    {
        const char* what;
        std::vector<vx::Ref<GUILayoutOption>> options;
        float minWidth, maxWidth;
        int32_t stretchWidth;
    };
    const Case cases[] = {
        {"fixed width over a measured 80", {Opt(T::fixedWidth, 50.0f)}, 50, 50, 0},
        {"expand then width", {Opt(T::stretchWidth, 1), Opt(T::fixedWidth, 50.0f)}, 50, 50, 0},
        {"width then expand", {Opt(T::fixedWidth, 50.0f), Opt(T::stretchWidth, 1)}, 50, 50, 1},
        {"max below min lowers the min", {Opt(T::minWidth, 50.0f), Opt(T::maxWidth, 30.0f)}, 30, 30, 0},
        {"min above max raises the max", {Opt(T::minWidth, 120.0f)}, 120, 120, 1},
        {"aligns change nothing", {Opt(T::alignMiddle, 0), Opt(T::equalSize, 0)}, 80, 80, 1},
    };
    for (const Case& c : cases)
    {
        vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
        guitest::Native(*style).stretchWidth = true;
        vx::Ref<GUILayoutEntry> entry = vx::New<GUILayoutEntry>(80.0f, 80.0f, 20.0f, 20.0f, style, Options(c.options));
        EXPECT_EQ(c.minWidth, entry->minWidth) << c.what;
        EXPECT_EQ(c.maxWidth, entry->maxWidth) << c.what;
        EXPECT_EQ(c.stretchWidth, entry->stretchWidth) << c.what;
        EXPECT_EQ(20.0f, entry->minHeight) << c.what;
    }
}

TEST_F(GUILayoutTest, AZeroMaximumStaysZeroAndAWrongValueKindRaises)
{
    vx::Ref<GUILayoutEntry> entry = vx::New<GUILayoutEntry>(50.0f, 0.0f, 0.0f, 0.0f, GUIStyle::none(), nullptr);
    entry->ApplyOptions(Options({}));
    EXPECT_EQ(0.0f, entry->maxWidth);
    EXPECT_THROW(entry->ApplyOptions(Options({Opt(GUILayoutOption::fixedWidth, int32_t(3))})),
                 vx::InvalidCastException);
    EXPECT_THROW(entry->ApplyOptions(Options({nullptr})), vx::NullReferenceException);
    EXPECT_THROW(vx::New<GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, nullptr, nullptr), vx::NullReferenceException);
}

TEST_F(GUILayoutTest, AStyleWithAFixedSizeNeverStretchesThatWay)
{
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    guitest::Native(*style).fixedWidth = 40.0f;
    guitest::Native(*style).stretchWidth = true;
    guitest::Native(*style).stretchHeight = true;
    vx::Ref<GUILayoutEntry> entry = vx::New<GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, style);
    EXPECT_EQ(0, entry->stretchWidth);
    EXPECT_EQ(1, entry->stretchHeight);
    entry->ApplyOptions(Options({Opt(GUILayoutOption::stretchWidth, 1)}));
    EXPECT_EQ(1, entry->stretchWidth);
}

TEST_F(GUILayoutTest, EntryTextNamesClassStyleRectAndStretch)
{
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    style->set_name(vx::String("box"));
    vx::Ref<GUILayoutEntry> entry = vx::New<GUILayoutEntry>(12.5f, 100.0f, 5.0f, 5.0f, style);
    entry->stretchWidth = 1;
    entry->SetHorizontal(10.0f, 20.0f);
    entry->SetVertical(3.0f, 4.0f);
    EXPECT_EQ("VexelEngine.GUILayoutEntry-box (x:10-30, y:3-7)   -   W: 12.5-100+, H: 5-5", entry->ToString().ToUTF8());
    entry->m_Style = nullptr;
    EXPECT_NE(std::string::npos, entry->ToString().ToUTF8().find("-NULL ("));
}

// ---- Groups -----------------------------------------------------------------------

TEST_F(GUILayoutTest, AnEmptyGroupMeasuresItsPaddingOnly)
{
    vx::Ref<GUILayoutGroup> group = vx::New<GUILayoutGroup>();
    group->set_style(StyleWith({}, {3, 4, 5, 6}));
    guitest::Native(*group->style()).fixedWidth = 120.0f;
    group->ApplyOptions(Options({Opt(GUILayoutOption::fixedWidth, 77.0f)}));
    group->CalcWidth();
    group->SetHorizontal(0.0f, 50.0f);
    group->CalcHeight();
    group->SetVertical(0.0f, 50.0f);
    EXPECT_EQ(7.0f, group->minWidth);
    EXPECT_EQ(7.0f, group->maxWidth);
    EXPECT_EQ(11.0f, group->minHeight);
    EXPECT_EQ(11.0f, group->maxHeight);
    EXPECT_EQ(Rect(0, 0, 50, 50), group->rect);
}

TEST_F(GUILayoutTest, MarginsOfNeighboursCollapseAndBecomeAPlainRowsOwnMargin)
{
    vx::Ref<GUILayoutGroup> row = vx::New<GUILayoutGroup>();
    row->isVertical = false;
    vx::Ref<GUILayoutEntry> first = Fixed(50.0f, {4, 4, 0, 0});
    vx::Ref<GUILayoutEntry> second = Fixed(70.0f, {6, 2, 0, 0});
    row->Add(first);
    row->Add(second);
    row->CalcWidth();
    EXPECT_EQ(126.0f, row->childMinWidth);
    EXPECT_EQ(126.0f, row->minWidth);
    EXPECT_EQ(126.0f, row->maxWidth);
    EXPECT_EQ(4, row->margin()->left());
    EXPECT_EQ(2, row->margin()->right());
    row->SetHorizontal(10.0f, 126.0f);
    EXPECT_EQ(10.0f, first->rect.x());
    EXPECT_EQ(50.0f, first->rect.width());
    EXPECT_EQ(66.0f, second->rect.x());
    EXPECT_EQ(70.0f, second->rect.width());
}

// Margins are kept only within one layout pass: a change between measuring
// and placing called on their own, or between two passes, is what counts.
TEST_F(GUILayoutTest, AMarginChangedAfterMeasuringOutsideALayoutPassIsTheOnePlaced)
{
    vx::Ref<GUILayoutGroup> row = vx::New<GUILayoutGroup>();
    row->isVertical = false;
    vx::Ref<GUILayoutEntry> first = Fixed(50.0f, {4, 4, 0, 0});
    vx::Ref<GUILayoutEntry> second = Fixed(70.0f, {6, 2, 0, 0});
    row->Add(first);
    row->Add(second);
    row->CalcWidth();
    guitest::Native(*second->style()).offsets[1].left = 9;
    row->SetHorizontal(10.0f, 129.0f);
    EXPECT_EQ(10.0f, first->rect.x());
    EXPECT_EQ(69.0f, second->rect.x());  // 10 + 50 + the new 9, not the measured 6
}

TEST_F(GUILayoutTest, EachLayoutPassReadsTheMarginsAgain)
{
    vx::Ref<GUIStyle> style = StyleWith({}, {});
    guitest::GUIState().screenWidth = 320;
    GUILayoutUtility::Begin(12);
    GUILayoutUtility::GetRect(100.0f, 20.0f, style, nullptr);
    GUILayoutUtility::GetRect(60.0f, 30.0f, style, nullptr);
    // A row whose children's outer margins become its own, read by the
    // column in the same pass.
    GUILayoutGroup& row = GUILayoutUtility::OpenLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kGroup);
    row.isVertical = false;
    vx::Ref<GUIStyle> inRow = StyleWith({0, 0, 7, 3});
    GUILayoutUtility::GetRect(10.0f, 10.0f, inRow, nullptr);
    GUILayoutUtility::EndLayoutGroup();
    GUILayoutUtility::Layout();
    const vx::Ref<GUILayoutGroup> root = GUILayoutUtility::current()->topLevel;
    ASSERT_EQ(3u, root->entries.size());
    EXPECT_EQ(20.0f, root->entries[1]->rect.y());
    EXPECT_EQ(57.0f, root->entries[2]->rect.y());  // 20 + 30 + the row's own top margin 7
    EXPECT_EQ(7, root->entries[2]->margin()->top());

    guitest::Native(*style).offsets[1] = {0, 0, 5, 5};
    guitest::Native(*inRow).offsets[1] = {0, 0, 2, 3};
    GUILayoutUtility::Layout();
    EXPECT_EQ(25.0f, root->entries[1]->rect.y());  // 20 + the new gap of 5
    EXPECT_EQ(60.0f, root->entries[2]->rect.y());  // 25 + 30 + 5, the larger of 5 and the row's 2
    EXPECT_EQ(2, root->entries[2]->margin()->top());
}

// Entries of one style read its margin once in a pass; a write through the
// margin's handle or an assignment of the style's margin during the pass is
// what the next entry reads, and the next pass reads the record again.
TEST_F(GUILayoutTest, EntriesOfOneStyleShareItsMarginWithinAPassUntilItIsWritten)
{
    vx::Ref<GUIStyle> style = StyleWith({4, 6, 1, 2});
    std::vector<vx::Ref<GUILayoutEntry>> entries;
    for (int i = 0; i < 5; ++i)
        entries.push_back(vx::New<GUILayoutEntry>(10.0f, 10.0f, 10.0f, 10.0f, style));
    {
        const GUILayoutEntry::LayoutPass pass;
        const int32_t before = guitest::GUIState().offsetCalls;
        EXPECT_EQ(4, entries[0]->MarginAlong(true).lead);
        EXPECT_EQ(6, entries[1]->MarginAlong(true).trail);
        EXPECT_EQ(2, entries[1]->MarginAlong(false).trail);
        EXPECT_EQ(1, entries[2]->MarginAlong(false).lead);
        EXPECT_EQ(before + 4, guitest::GUIState().offsetCalls);  // two ends of two axes, once

        style->margin()->set_left(9);
        EXPECT_EQ(9, entries[2]->MarginAlong(true).lead);
        EXPECT_EQ(6, entries[2]->MarginAlong(true).trail);
        style->set_margin(vx::New<RectOffset>(3, 5, 7, 11));
        EXPECT_EQ(3, entries[3]->MarginAlong(true).lead);
        EXPECT_EQ(11, entries[3]->MarginAlong(false).trail);
    }
    guitest::Native(*style).offsets[1] = {20, 21, 22, 23};
    {
        const GUILayoutEntry::LayoutPass pass;
        EXPECT_EQ(20, entries[0]->MarginAlong(true).lead);
        EXPECT_EQ(23, entries[4]->MarginAlong(false).trail);
    }
}

// Groups of one style ask its stretch and fixed size once per axis in a
// pass; a write through the style's handle during the pass is what the
// next group reads, and the next pass reads the record again.
TEST_F(GUILayoutTest, GroupsOfOneStyleReadItsSizingOncePerPassUntilItIsWritten)
{
    vx::Ref<GUIStyle> style = StyleWith({});
    std::vector<vx::Ref<GUILayoutGroup>> groups;
    for (int i = 0; i < 4; ++i)
    {
        vx::Ref<GUILayoutGroup> group = vx::New<GUILayoutGroup>();
        group->set_style(style);
        group->Add(Fixed(30.0f, {}));
        groups.push_back(group);
    }
    {
        const GUILayoutEntry::LayoutPass pass;
        const int32_t before = guitest::GUIState().styleSizingCalls;
        for (int i = 0; i < 2; ++i)
        {
            groups[size_t(i)]->CalcWidth();
            groups[size_t(i)]->CalcHeight();
        }
        EXPECT_EQ(before + 4, guitest::GUIState().styleSizingCalls);  // stretch and fixed size of two axes
        EXPECT_EQ(30.0f, groups[1]->minWidth);
        EXPECT_EQ(10.0f, groups[1]->maxHeight);

        style->set_fixedHeight(25.0f);
        groups[2]->CalcHeight();
        EXPECT_EQ(25.0f, groups[2]->minHeight);
        EXPECT_EQ(25.0f, groups[2]->maxHeight);
    }
    guitest::Native(*style).fixedWidth = 50.0f;
    {
        const GUILayoutEntry::LayoutPass pass;
        groups[3]->CalcWidth();
        EXPECT_EQ(50.0f, groups[3]->minWidth);
        groups[0]->CalcWidth();
        EXPECT_EQ(50.0f, groups[0]->maxWidth);
    }
}

TEST_F(GUILayoutTest, PaddingMergesWithTheChildrensOuterMarginsInAColumn)
{
    vx::Ref<GUILayoutGroup> column = vx::New<GUILayoutGroup>();
    column->set_style(StyleWith({}, {8, 8, 0, 0}));
    vx::Ref<GUILayoutEntry> wide = vx::New<GUILayoutEntry>(50.0f, 100.0f, 10.0f, 10.0f, StyleWith({4, 4, 0, 0}));
    vx::Ref<GUILayoutEntry> fixed = Fixed(80.0f, {2, 6, 0, 0});
    column->Add(wide);
    column->Add(fixed);
    column->CalcWidth();
    EXPECT_EQ(82.0f, column->childMinWidth);
    EXPECT_EQ(102.0f, column->childMaxWidth);
    EXPECT_EQ(98.0f, column->minWidth);
    EXPECT_EQ(118.0f, column->maxWidth);
    column->SetHorizontal(0.0f, 118.0f);
    EXPECT_EQ(8.0f, wide->rect.x());
    EXPECT_EQ(100.0f, wide->rect.width());
    EXPECT_EQ(8.0f, fixed->rect.x());
    EXPECT_EQ(80.0f, fixed->rect.width());
}

TEST_F(GUILayoutTest, SpareRoomIsSharedByInterpolationThenByStretchWeight)
{
    struct Case
    {
        float given;
        float widths[3];
    };
    // Children 20-60, 30-70 (weight 1) and 50-70 (weight 1): 100 to 200 in all.
    const Case cases[] = {
        {100.0f, {20, 30, 50}},   // the minimum
        {150.0f, {40, 50, 60}},   // t = 0.5
        {200.0f, {60, 70, 70}},   // the maximum
        {300.0f, {60, 120, 120}}, // 100 more, shared by the two stretching children
        {60.0f, {20, 30, 50}},    // below the minimum: minima, running past the edge
    };
    for (const Case& c : cases)
    {
        vx::Ref<GUILayoutGroup> row = vx::New<GUILayoutGroup>();
        row->isVertical = false;
        vx::Ref<GUILayoutEntry> a = vx::New<GUILayoutEntry>(20.0f, 60.0f, 0.0f, 0.0f, GUIStyle::none());
        vx::Ref<GUILayoutEntry> b = vx::New<GUILayoutEntry>(30.0f, 70.0f, 0.0f, 0.0f, GUIStyle::none());
        vx::Ref<GUILayoutEntry> d = vx::New<GUILayoutEntry>(50.0f, 70.0f, 0.0f, 0.0f, GUIStyle::none());
        b->stretchWidth = 1;
        d->stretchWidth = 1;
        row->Add(a);
        row->Add(b);
        row->Add(d);
        row->CalcWidth();
        row->SetHorizontal(0.0f, c.given);
        EXPECT_EQ(c.widths[0], a->rect.width()) << c.given;
        EXPECT_EQ(c.widths[1], b->rect.width()) << c.given;
        EXPECT_EQ(c.widths[2], d->rect.width()) << c.given;
        EXPECT_EQ(c.widths[0], b->rect.x()) << c.given;
    }
}

// A group opened in a Layout event copies its style's margin through the
// registered getters (here the stand-ins, asked once per value), and the
// next Layout event's group, a spare taken again, copies what a script set
// on the style in between.
TEST_F(GUILayoutTest, AGroupCopiesItsStylesMarginThroughTheGettersInEveryLayoutEvent)
{
    const vx::Ref<GUIStyle> style = StyleWith({3, 4, 5, 6});
    const guitest::FakeOffset settings[] = {{3, 4, 5, 6}, {-7, 0, 2147483647, -2147483647 - 1}, {0, 0, 0, 0}};
    for (const guitest::FakeOffset& set : settings)
    {
        SCOPED_TRACE(set.left);
        RectOffset& source = *style->margin();
        source.set_left(set.left);
        source.set_right(set.right);
        source.set_top(set.top);
        source.set_bottom(set.bottom);
        guitest::SetCurrentEvent(EventType_Layout);
        GUILayoutUtility::Begin(50);
        const int32_t calls = guitest::GUIState().offsetCalls;
        GUILayoutGroup& group = GUILayoutUtility::OpenLayoutGroup(style, nullptr, GUILayoutUtility::kGroup);
        EXPECT_EQ(calls + 4, guitest::GUIState().offsetCalls);
        RectOffset& margin = *group.margin();
        EXPECT_EQ(set.left, margin.left());
        EXPECT_EQ(set.right, margin.right());
        EXPECT_EQ(set.top, margin.top());
        EXPECT_EQ(set.bottom, margin.bottom());
        GUILayoutUtility::EndLayoutGroup();
        GUILayoutUtility::Layout();
    }
}

TEST_F(GUILayoutTest, AGroupsOwnMarginReachesItsRecordWhenHandedOnAndNotOnEveryReuse)
{
    vx::Ref<GUILayoutGroup> row = vx::New<GUILayoutGroup>();
    row->isVertical = false;
    const auto measureWith = [&](guitest::FakeOffset first, guitest::FakeOffset last) {
        row->Reuse(GUIStyle::none());
        row->isVertical = false;
        row->Add(Fixed(10.0f, first));
        row->Add(Fixed(10.0f, last));
        row->CalcWidth();
        row->CalcHeight();
    };
    measureWith({4, 1, 6, 2}, {1, 3, 2, 5});
    // Two frames of the same screen: zeros on reuse, the children's ends
    // once measured, and not one native write.
    const int32_t writes = guitest::GUIState().offsetWrites;
    measureWith({4, 1, 6, 2}, {1, 3, 2, 5});
    measureWith({4, 1, 6, 2}, {1, 3, 2, 5});
    EXPECT_EQ(writes, guitest::GUIState().offsetWrites);
    // Along the row the outer ends; across it the least of the children's.
    RectOffset& margin = *row->margin();
    const int32_t calls = guitest::GUIState().offsetCalls;
    EXPECT_EQ(4, margin.left());
    EXPECT_EQ(3, margin.right());
    EXPECT_EQ(2, margin.top());
    EXPECT_EQ(2, margin.bottom());
    EXPECT_EQ(calls, guitest::GUIState().offsetCalls);

    // Handed to a native call, the record holds what the handle answers.
    const Rect inside = margin.Remove(Rect(0.0f, 0.0f, 100.0f, 50.0f));
    EXPECT_EQ(Rect(4.0f, 2.0f, 93.0f, 46.0f), inside);
    const guitest::FakeOffset& record = guitest::Native(margin);
    EXPECT_EQ(4, record.left);
    EXPECT_EQ(3, record.right);
    EXPECT_EQ(2, record.top);
    EXPECT_EQ(2, record.bottom);

    // Changed ends, one of them back to what the record holds: copied into
    // a style, every end is the new one.
    measureWith({0, 1, 6, 2}, {1, 8, 2, 5});
    measureWith({4, 1, 9, 2}, {1, 8, 7, 0});
    vx::Ref<GUIStyle> target = vx::New<GUIStyle>();
    target->set_margin(row->margin());
    EXPECT_EQ(4, guitest::Native(*target).offsets[1].left);
    EXPECT_EQ(8, guitest::Native(*target).offsets[1].right);
    EXPECT_EQ(7, guitest::Native(*target).offsets[1].top);
    EXPECT_EQ(0, guitest::Native(*target).offsets[1].bottom);
    EXPECT_EQ(7, record.top);
    EXPECT_EQ(0, record.bottom);
}

TEST(GUILayoutRounding, GivesTheLibraryRoundingsResultBitForBit)
{
    const float largestBelowHalf = std::nextafter(0.5f, 0.0f);
    const float largestFraction = std::nextafter(8388608.0f, 0.0f);  // 2^23 - 0.5
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f, -0.0f, 0.3f, -0.3f, 0.5f, -0.5f, largestBelowHalf, -largestBelowHalf,
                                 1.5f, -1.5f, 2.5f, -2.5f, 2.4999998f, -2.4999998f, 2.5000002f, 1e-45f, -1e-45f,
                                 largestFraction, -largestFraction, 8388607.0f, 8388608.0f, -8388608.0f,
                                 8388609.0f, 16777217.0f, 2147483648.0f, -2147483648.0f, 4294967296.0f, 1e30f,
                                 -1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                 inf, -inf};
    // Every quarter from -64 to 64, and steps just either side of each half.
    for (int i = -256; i <= 256; ++i)
    {
        const float v = float(i) / 4.0f;
        values.push_back(v);
        values.push_back(std::nextafter(v, inf));
        values.push_back(std::nextafter(v, -inf));
    }
    for (const float v : values)
    {
        const float expected = std::round(v);
        const float got = RoundHalfAwayFromZero(v);
        uint32_t expectedBits = 0, gotBits = 0;
        std::memcpy(&expectedBits, &expected, sizeof expected);
        std::memcpy(&gotBits, &got, sizeof got);
        EXPECT_EQ(expectedBits, gotBits) << "rounding " << v << " gave " << got << ", not " << expected;
    }
    EXPECT_TRUE(std::isnan(RoundHalfAwayFromZero(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(RoundHalfAwayFromZero(-std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(GUILayoutTest, MainAxisPositionsRoundHalfAwayFromZeroAndCrossAxisKeepsFractions)
{
    vx::Ref<GUILayoutGroup> row = vx::New<GUILayoutGroup>();
    row->isVertical = false;
    vx::Ref<GUILayoutEntry> a = vx::New<GUILayoutEntry>(2.5f, 2.5f, 1.5f, 7.5f, GUIStyle::none());
    vx::Ref<GUILayoutEntry> b = vx::New<GUILayoutEntry>(3.0f, 3.0f, 1.5f, 7.5f, GUIStyle::none());
    row->Add(a);
    row->Add(b);
    row->CalcWidth();
    row->SetHorizontal(-2.5f, 5.5f);
    row->CalcHeight();
    row->SetVertical(0.25f, 4.5f);
    EXPECT_EQ(-3.0f, a->rect.x());
    EXPECT_EQ(3.0f, a->rect.width());
    EXPECT_EQ(0.0f, b->rect.x());
    EXPECT_EQ(0.25f, a->rect.y());
    EXPECT_EQ(4.5f, a->rect.height());
}

TEST_F(GUILayoutTest, ASpaceCarriesNoMarginAndLetsItsNeighboursMarginsCollapse)
{
    vx::Ref<GUILayoutGroup> row = vx::New<GUILayoutGroup>();
    row->isVertical = false;
    vx::Ref<GUILayoutEntry> a = Fixed(10.0f, {0, 5, 0, 0});
    vx::Ref<GUILayoutEntry> space = vx::New<GUILayoutEntry>(7.0f, 7.0f, 0.0f, 0.0f, GUILayoutUtility::spaceStyle());
    guitest::Native(*GUILayoutUtility::spaceStyle()).offsets[1] = {100, 100, 0, 0};  // never read
    vx::Ref<GUILayoutEntry> b = Fixed(10.0f, {3, 0, 0, 0});
    row->Add(a);
    row->Add(space);
    row->Add(b);
    row->CalcWidth();
    EXPECT_EQ(10.0f + 7.0f + 5.0f + 10.0f, row->minWidth);
    row->SetHorizontal(0.0f, row->minWidth);
    EXPECT_EQ(10.0f, space->rect.x());
    EXPECT_EQ(22.0f, b->rect.x());
    guitest::Native(*GUILayoutUtility::spaceStyle()).offsets[1] = {};
}

TEST_F(GUILayoutTest, ASizeOptionOnAGroupMarksTheOtherAxisAsUserSpecified)
{
    vx::Ref<GUILayoutGroup> column = vx::New<GUILayoutGroup>();
    column->ApplyOptions(Options({Opt(GUILayoutOption::fixedWidth, 60.0f), Opt(GUILayoutOption::spacing, 4)}));
    EXPECT_TRUE(column->userSpecifiedHeight);
    EXPECT_FALSE(column->userSpecifiedWidth);
    EXPECT_EQ(4.0f, column->spacing);
    column->Add(Fixed(10.0f, {3, 3, 2, 9}));
    column->Add(Fixed(10.0f, {3, 3, 6, 1}));
    column->CalcWidth();
    EXPECT_EQ(3, column->margin()->left());  // plain group: outer margins become its own
    column->CalcHeight();
    EXPECT_EQ(0, column->margin()->top());  // user height: margins fall inside as padding
    EXPECT_EQ(2.0f + 10.0f + 4.0f + 9.0f + 10.0f + 1.0f, column->minHeight);
}

TEST_F(GUILayoutTest, AStyleFixedWidthOverridesWhatTheChildrenNeed)
{
    vx::Ref<GUILayoutGroup> column = vx::New<GUILayoutGroup>();
    column->set_style(StyleWith({}));
    guitest::Native(*column->style()).fixedWidth = 120.0f;
    column->Add(Fixed(300.0f, {}));
    column->CalcWidth();
    EXPECT_EQ(120.0f, column->minWidth);
    EXPECT_EQ(120.0f, column->maxWidth);
    EXPECT_EQ(0, column->stretchWidth);
}

TEST_F(GUILayoutTest, GetNextWalksTheEntriesAndThenNamesTheShortfall)
{
    vx::Ref<GUILayoutGroup> group = vx::New<GUILayoutGroup>();
    group->Add(Fixed(1.0f, {}));
    group->Add(Fixed(2.0f, {}));
    guitest::SetCurrentEvent(EventType_Repaint);
    EXPECT_EQ(1.0f, group->GetNext()->minWidth);
    EXPECT_EQ(2.0f, group->GetNext()->minWidth);
    EXPECT_EQ("Getting control 2's position in a group with only 2 controls when doing Repaint\nAborting",
              ArgumentMessage([&] { group->GetNext(); }));
    EXPECT_EQ(2, group->cursor);
}

TEST_F(GUILayoutTest, AGroupPrintsItsSubtreeIndented)
{
    vx::Ref<GUILayoutGroup> root = vx::New<GUILayoutGroup>();
    vx::Ref<GUILayoutGroup> inner = vx::New<GUILayoutGroup>();
    inner->Add(Fixed(1.0f, {}));
    root->Add(inner);
    const std::string text = root->ToString().ToUTF8();
    EXPECT_EQ(0, GUILayoutEntry::indent);
    EXPECT_NE(std::string::npos, text.find("\n    VexelEngine.GUILayoutGroup-"));
    EXPECT_NE(std::string::npos, text.find("\n        VexelEngine.GUILayoutEntry-"));
    EXPECT_NE(std::string::npos, text.find("\n    }\n}"));
    EXPECT_NE(std::string::npos, text.find(" Margins: RectOffset (l:0 r:0 t:0 b:0) {"));
}

TEST_F(GUILayoutTest, NotANumberNegativeAndHugeSizesStayContained)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN extent fails every comparison: the row falls back to its
    // children's minima and the entries before it are placed normally.
    vx::Ref<GUILayoutGroup> row = vx::New<GUILayoutGroup>();
    row->isVertical = false;
    vx::Ref<GUILayoutEntry> a = Fixed(10.0f, {});
    row->Add(a);
    row->Add(Fixed(20.0f, {}));
    row->CalcWidth();
    row->SetHorizontal(0.0f, nan);
    EXPECT_EQ(0.0f, a->rect.x());
    EXPECT_EQ(10.0f, a->rect.width());
    // A negative extent also gives minima, running past the edge.
    row->SetHorizontal(0.0f, -50.0f);
    EXPECT_EQ(10.0f, a->rect.width());
    // A huge content is held to the screen by the root layout.
    GUILayoutUtility::Begin(7);
    GUILayoutUtility::GetRect(1e30f, 1e30f, GUIStyle::none(), nullptr);
    GUILayoutUtility::Layout();
    const vx::Ref<GUILayoutGroup>& root = GUILayoutUtility::current()->topLevel;
    EXPECT_EQ(320.0f, root->rect.width());
    EXPECT_EQ(480.0f, root->rect.height());
}

// ---- Word wrap ------------------------------------------------------------------

TEST_F(GUILayoutTest, AWordWrapSizerTakesItsHeightFromTheWidthItIsGiven)
{
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    guitest::Native(*style).wordWrap = true;
    vx::Ref<GUIContent> text = vx::New<GUIContent>(vx::String("aaaa bbbb cccc"));
    vx::Ref<GUIWordWrapSizer> sizer = vx::New<GUIWordWrapSizer>(style, text, nullptr);
    sizer->CalcWidth();
    EXPECT_EQ(32.0f, sizer->minWidth);   // the longest word
    EXPECT_EQ(112.0f, sizer->maxWidth);  // one line
    struct Case
    {
        float width, height;
    };
    for (const Case& c : {Case{112.0f, 20.0f}, Case{80.0f, 40.0f}, Case{40.0f, 60.0f}})
    {
        sizer->SetHorizontal(0.0f, c.width);
        sizer->CalcHeight();
        EXPECT_EQ(c.height, sizer->minHeight) << c.width;
        EXPECT_EQ(c.height, sizer->maxHeight) << c.width;
    }
    // Options that fix the height keep it whatever the width.
    vx::Ref<GUIWordWrapSizer> fixed =
        vx::New<GUIWordWrapSizer>(style, text, Options({Opt(GUILayoutOption::fixedHeight, 33.0f),
                                                        Opt(GUILayoutOption::fixedWidth, 40.0f)}));
    fixed->CalcWidth();
    EXPECT_EQ(40.0f, fixed->minWidth);
    fixed->SetHorizontal(0.0f, 40.0f);
    fixed->CalcHeight();
    EXPECT_EQ(33.0f, fixed->minHeight);
    // The sizer keeps its own copy of the content.
    text->set_text(vx::String("x"));
    EXPECT_EQ("aaaa bbbb cccc", sizer->content->get_text().ToUTF8());
}

TEST_F(GUILayoutTest, AWrappedLabelInAColumnGrowsToTheLinesItNeeds)
{
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    guitest::Native(*style).wordWrap = true;
    GUILayoutUtility::Begin(8);
    guitest::GUIState().screenWidth = 80;
    GUILayoutUtility::GetRect(vx::New<GUIContent>(vx::String("aaaa bbbb cccc")), style, nullptr);
    GUILayoutUtility::Layout();
    guitest::SetCurrentEvent(EventType_Repaint);
    GUILayoutUtility::Begin(8);
    const Rect placed = GUILayoutUtility::GetRect(vx::New<GUIContent>(vx::String("aaaa bbbb cccc")), style, nullptr);
    guitest::GUIState().screenWidth = 320;
    EXPECT_EQ(Rect(0, 0, 80, 40), placed);
}

// ---- Scroll groups --------------------------------------------------------------

namespace
{
vx::Ref<GUIScrollGroup> ScrollGroupAround(float contentMin, float contentMax, float contentHeight)
{
    vx::Ref<GUIScrollGroup> group = vx::New<GUIScrollGroup>();
    group->horizontalScrollbar = vx::New<GUIStyle>();
    group->verticalScrollbar = vx::New<GUIStyle>();
    guitest::Native(*group->horizontalScrollbar).fixedHeight = 15.0f;
    guitest::Native(*group->horizontalScrollbar).offsets[1] = {0, 0, 1, 0};
    guitest::Native(*group->verticalScrollbar).fixedWidth = 15.0f;
    group->Add(vx::New<GUILayoutEntry>(contentMin, contentMax, contentHeight, contentHeight, GUIStyle::none()));
    return group;
}
}

TEST_F(GUILayoutTest, AScrollGroupReportsASmallMinimumAndLaysOutTooWideContentAtItsMinimum)
{
    struct Case
    {
        float given;
        bool horizontalBar;
        float contentWidth;
    };
    for (const Case& c : {Case{200.0f, true, 300.0f}, Case{350.0f, false, 350.0f}})
    {
        vx::Ref<GUIScrollGroup> group = ScrollGroupAround(300.0f, 400.0f, 50.0f);
        group->CalcWidth();
        EXPECT_EQ(32.0f, group->minWidth);
        EXPECT_EQ(400.0f, group->maxWidth);
        EXPECT_EQ(300.0f, group->calcMinWidth);
        group->SetHorizontal(0.0f, c.given);
        EXPECT_EQ(c.horizontalBar, group->needsHorizontalScrollbar) << c.given;
        EXPECT_EQ(c.given, group->rect.width()) << c.given;
        EXPECT_EQ(c.contentWidth, group->clientWidth) << c.given;
        EXPECT_EQ(c.contentWidth, group->entries[0]->rect.width()) << c.given;
        group->CalcHeight();
        // The reserved bar adds 16 before the cap of 32.
        EXPECT_EQ(c.horizontalBar ? 32.0f : 32.0f, group->minHeight);
        EXPECT_EQ(c.horizontalBar ? 66.0f : 50.0f, group->maxHeight) << c.given;
        group->SetVertical(0.0f, 100.0f);
        EXPECT_EQ(c.horizontalBar ? 84.0f : 100.0f, group->clientHeight) << c.given;
    }
}

TEST_F(GUILayoutTest, AScrollGroupKeepsSmallMinimaAndTheUsersOptions)
{
    vx::Ref<GUIScrollGroup> small = ScrollGroupAround(20.0f, 40.0f, 10.0f);
    small->CalcWidth();
    EXPECT_EQ(20.0f, small->minWidth);
    vx::Ref<GUIScrollGroup> sized = ScrollGroupAround(300.0f, 400.0f, 10.0f);
    sized->stretchWidth = 1;
    sized->ApplyOptions(Options({Opt(GUILayoutOption::fixedWidth, 150.0f)}));
    sized->CalcWidth();
    EXPECT_EQ(150.0f, sized->minWidth);
    EXPECT_EQ(150.0f, sized->maxWidth);
    EXPECT_EQ(0, sized->stretchWidth);
    EXPECT_EQ(300.0f, sized->calcMinWidth);
    EXPECT_EQ(400.0f, sized->calcMaxWidth);
}

TEST_F(GUILayoutTest, TooHighContentIsLaidOutAgainBesideAVerticalBar)
{
    vx::Ref<GUIScrollGroup> group = ScrollGroupAround(100.0f, 400.0f, 500.0f);
    group->CalcWidth();
    group->SetHorizontal(0.0f, 200.0f);
    group->CalcHeight();
    group->SetVertical(0.0f, 120.0f);
    EXPECT_EQ(185.0f, group->clientWidth);
    EXPECT_EQ(185.0f, group->entries[0]->rect.width());
    EXPECT_EQ(200.0f, group->rect.width());
    EXPECT_EQ(500.0f, group->clientHeight);
    EXPECT_EQ(120.0f, group->rect.height());
    // Content that fits takes the usable size with the ordinary stretching.
    vx::Ref<GUIScrollGroup> fits = ScrollGroupAround(10.0f, 20.0f, 10.0f);
    fits->CalcWidth();
    fits->SetHorizontal(0.0f, 200.0f);
    fits->CalcHeight();
    fits->SetVertical(0.0f, 100.0f);
    EXPECT_EQ(200.0f, fits->clientWidth);
    EXPECT_EQ(100.0f, fits->clientHeight);
}

// ---- Caches and passes ------------------------------------------------------------

TEST_F(GUILayoutTest, ALayoutEventRecordsAndTheNextEventReplaysThePlacedRectangles)
{
    vx::Ref<GUIStyle> style = StyleWith({}, {});
    guitest::GUIState().screenWidth = 320;
    GUILayoutUtility::Begin(11);
    EXPECT_EQ(GUILayoutUtility::kDummyRect, GUILayoutUtility::GetRect(100.0f, 20.0f, style, nullptr));
    EXPECT_EQ(GUILayoutUtility::kDummyRect, GUILayoutUtility::GetRect(60.0f, 30.0f, style, nullptr));
    GUILayoutUtility::Layout();
    EXPECT_EQ(100.0f, GUILayoutUtility::current()->topLevel->rect.width());  // content, not the screen

    guitest::SetCurrentEvent(EventType_Repaint);
    GUILayoutUtility::Begin(11);
    EXPECT_EQ(Rect(0, 0, 100, 20), GUILayoutUtility::GetRect(100.0f, 20.0f, style, nullptr));
    EXPECT_EQ(Rect(0, 20, 60, 30), GUILayoutUtility::GetRect(60.0f, 30.0f, style, nullptr));
    // A request beyond the recorded ones fails with the group's message.
    EXPECT_EQ("Getting control 2's position in a group with only 2 controls when doing Repaint\nAborting",
              ArgumentMessage([&] { GUILayoutUtility::GetRect(1.0f, 1.0f, style, nullptr); }));

    // A Used event answers the dummy and reads nothing (the cursor stays
    // where the Repaint left it).
    guitest::SetCurrentEvent(EventType_Used);
    GUILayoutUtility::Begin(11);
    EXPECT_EQ(GUILayoutUtility::kDummyRect, GUILayoutUtility::GetRect(100.0f, 20.0f, style, nullptr));
    EXPECT_EQ(2, GUILayoutUtility::current()->topLevel->cursor);
}

TEST_F(GUILayoutTest, AGroupWhereAControlWasRecordedIsAMismatch)
{
    GUILayoutUtility::Begin(12);
    GUILayoutUtility::GetRect(10.0f, 10.0f, GUIStyle::none(), nullptr);
    GUILayoutUtility::Layout();
    guitest::SetCurrentEvent(EventType_Repaint);
    GUILayoutUtility::Begin(12);
    EXPECT_EQ("GUILayout: Mismatched LayoutGroup.Repaint", ArgumentMessage([] {
                  GUILayoutUtility::BeginLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kGroup);
              }));
    // The next Layout event starts cleanly.
    guitest::SetCurrentEvent(EventType_Layout);
    GUILayoutUtility::Begin(12);
    vx::Ref<GUILayoutGroup> group =
        GUILayoutUtility::BeginLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kGroup);
    EXPECT_EQ(group.Get(), GUILayoutUtility::current()->topLevel.Get());
    GUILayoutUtility::EndLayoutGroup();
    EXPECT_THROW(GUILayoutUtility::EndLayoutGroup(), vx::InvalidOperationException);
}

// Opening a group counts it once for the stack and once for topLevel; the
// reference topLevel had to the parent is kept aside until the group ends,
// when it goes back to topLevel. Ending undoes exactly that, also when a
// script changed the stack or topLevel in between, when the end fails, and
// when the group never ends (an exception left its OnGUI: the next tree's
// start lets go of what was kept aside).
TEST_F(GUILayoutTest, OpeningAndEndingGroupsKeepEveryReferenceCounted)
{
    enum Meddling
    {
        kNone,
        kTopLevelReplaced,  // a script set topLevel to a group of its own
        kObjectPushed,      // a script pushed an object that is no group
        kNeverEnded,        // the group is left open; the next Layout event starts again
        kInnerGroup,        // a second group opened and ended inside the first
        kTreeSwitched,      // another tree selected and this one again before the end
    };
    for (const Meddling meddling : {kNone, kTopLevelReplaced, kObjectPushed, kNeverEnded, kInnerGroup, kTreeSwitched})
    {
        SCOPED_TRACE(int(meddling));
        guitest::SetCurrentEvent(EventType_Layout);
        GUILayoutUtility::Begin(30 + int(meddling));
        const vx::Ref<GUILayoutGroup> root = GUILayoutUtility::current()->topLevel;
        const int rootCount = root->GetRefCount();
        vx::Ref<GUILayoutGroup> group =
            GUILayoutUtility::BeginLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kGroup);
        // The root's entries, the stack, topLevel and this handle.
        EXPECT_EQ(4, group->GetRefCount());
        // topLevel's reference to the root is kept aside, not let go of.
        EXPECT_EQ(rootCount, root->GetRefCount());
        const vx::Ref<GUILayoutGroup> own = vx::New<GUILayoutGroup>();
        const vx::Ref<vx::ScriptObject> pushed = vx::New<GUIContent>();
        switch (meddling)
        {
        case kTopLevelReplaced:
            GUILayoutUtility::current()->topLevel = own;
            EXPECT_EQ(3, group->GetRefCount());
            GUILayoutUtility::EndLayoutGroup();
            EXPECT_EQ(root.Get(), GUILayoutUtility::current()->topLevel.Get());
            EXPECT_EQ(1, own->GetRefCount());
            break;
        case kObjectPushed:
            GUILayoutUtility::current()->layoutGroups->Push(pushed);
            EXPECT_EQ(2, pushed->GetRefCount());
            GUILayoutUtility::EndLayoutGroup();
            // Only the pushed object came off; the group stays innermost.
            EXPECT_EQ(1, pushed->GetRefCount());
            EXPECT_EQ(group.Get(), GUILayoutUtility::current()->topLevel.Get());
            EXPECT_EQ(4, group->GetRefCount());
            GUILayoutUtility::EndLayoutGroup();
            break;
        case kNeverEnded:
            GUILayoutUtility::Begin(30 + int(meddling));
            // The stack and topLevel let go of the group and the old root:
            // the group stays in the root's entries (the root is held here).
            EXPECT_NE(root.Get(), GUILayoutUtility::current()->topLevel.Get());
            EXPECT_EQ(2, group->GetRefCount());
            EXPECT_EQ(1, root->GetRefCount());
            continue;
        case kInnerGroup:
        {
            vx::Ref<GUILayoutGroup> inner =
                GUILayoutUtility::BeginLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kGroup);
            // The outer group keeps its count: topLevel's reference to it
            // is kept aside for the inner group's end.
            EXPECT_EQ(4, inner->GetRefCount());
            EXPECT_EQ(4, group->GetRefCount());
            EXPECT_EQ(rootCount, root->GetRefCount());
            GUILayoutUtility::EndLayoutGroup();
            EXPECT_EQ(2, inner->GetRefCount());
            EXPECT_EQ(4, group->GetRefCount());
            GUILayoutUtility::EndLayoutGroup();
            break;
        }
        case kTreeSwitched:
            // A window's tree: topLevel leaves the group, and what was kept
            // aside for the group's end is let go of.
            GUILayoutUtility::SelectIDList(90, true);
            EXPECT_EQ(3, group->GetRefCount());
            EXPECT_EQ(rootCount - 1, root->GetRefCount());
            // Back on this tree topLevel is its root again: the end finds
            // its parent innermost already.
            GUILayoutUtility::SelectIDList(30 + int(meddling), false);
            EXPECT_EQ(rootCount, root->GetRefCount());
            GUILayoutUtility::EndLayoutGroup();
            break;
        case kNone:
            GUILayoutUtility::EndLayoutGroup();
            break;
        }
        EXPECT_EQ(root.Get(), GUILayoutUtility::current()->topLevel.Get());
        // The root's entries and this handle.
        EXPECT_EQ(2, group->GetRefCount());
        EXPECT_EQ(rootCount, root->GetRefCount());
        // An end with only the root open fails; the root has left the stack
        // and stays topLevel, counted once less.
        EXPECT_THROW(GUILayoutUtility::EndLayoutGroup(), vx::InvalidOperationException);
        EXPECT_EQ(root.Get(), GUILayoutUtility::current()->topLevel.Get());
        EXPECT_EQ(0, GUILayoutUtility::current()->layoutGroups->Count());
        EXPECT_EQ(rootCount - 1, root->GetRefCount());
        EXPECT_EQ(2, group->GetRefCount());
    }
}

TEST_F(GUILayoutTest, BehavioursAndWindowsWithTheSameIdKeepSeparateCaches)
{
    vx::Ref<GUILayoutUtility::LayoutCache> behaviour = GUILayoutUtility::SelectIDList(40, false);
    vx::Ref<GUILayoutUtility::LayoutCache> window = GUILayoutUtility::SelectIDList(40, true);
    EXPECT_NE(behaviour.Get(), window.Get());
    EXPECT_EQ(behaviour.Get(), GUILayoutUtility::SelectIDList(40, false).Get());
    EXPECT_EQ(behaviour->topLevel.Get(), GUILayoutUtility::current()->topLevel.Get());
}

TEST_F(GUILayoutTest, AFreeGroupIsHeldToTheLimitsItHadBeforeMeasuring)
{
    GUILayoutUtility::Begin(13);
    vx::Ref<GUILayoutGroup> area = GUILayoutUtility::BeginLayoutArea(GUIStyle::none(), GUILayoutUtility::kGroup);
    area->minWidth = area->maxWidth = 200.0f;
    area->minHeight = area->maxHeight = 100.0f;
    area->rect = Rect(10.0f, 20.0f, 0.0f, 0.0f);
    GUILayoutUtility::GetRect(500.0f, 5.0f, GUIStyle::none(), nullptr);
    GUILayoutUtility::EndLayoutGroup();
    GUILayoutUtility::Layout();
    EXPECT_EQ(Rect(10, 20, 200, 100), area->rect);
}

TEST_F(GUILayoutTest, TheSpaceStyleNeverStretchesWhenRead)
{
    GUILayoutUtility::spaceStyle()->set_stretchWidth(true);
    EXPECT_FALSE(GUILayoutUtility::spaceStyle()->stretchWidth());
}

TEST_F(GUILayoutTest, RequestsOutsideOnGUIAreRefused)
{
    guitest::GUIState().depth = 0;
    EXPECT_EQ("You can only call GUI functions from inside OnGUI.", ArgumentMessage([] {
                  GUILayoutUtility::GetRect(GUIContent::none(), GUIStyle::none(), nullptr);
              }));
}
}  // namespace file_ScriptAPI_VexelEngine_GUI_GUILayoutTests
