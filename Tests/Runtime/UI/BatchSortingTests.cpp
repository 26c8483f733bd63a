// The order of draw records before batching, against hand-worked depths:
// overlap with the newest group, runs of one material, mixed groups of at
// most eight, nested canvases, masks, and records that draw nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/UI/BatchSorting.h"
#include "Runtime/UI/CanvasData.h"

namespace
{
// A quad record of the material at its own position in the list.
UI::UIInstruction Quad(int material, Rectf rect, int order)
{
    UI::UIInstruction record;
    record.material = material;
    record.worldRect = rect;
    record.depth = order;
    record.vertexCount = 4;
    return record;
}

// The output as the materials' order positions (their depth fields).
std::vector<int> SortedOrder(const std::vector<UI::UIInstruction>& input)
{
    std::vector<UI::UIInstruction> output(input.size());
    const int written = UI::SortForBatching(input.data(), static_cast<unsigned>(input.size()), output.data());
    std::vector<int> order;
    for (int i = 0; i < written; ++i)
        order.push_back(output[i].depth);
    return order;
}

const Rectf kLeft(0, 0, 10, 10);
const Rectf kRight(100, 0, 10, 10);

TEST(BatchSortingTest, AnEmptyInputWritesNothing)
{
    EXPECT_EQ(0, UI::SortForBatching(nullptr, 0, nullptr));
}

TEST(BatchSortingTest, RecordsThatDrawNothingAreDroppedButNestedCanvasesStay)
{
    UI::UIInstruction noVertices = Quad(1, kLeft, 0);
    noVertices.vertexCount = 0;
    UI::UIInstruction noMaterial = Quad(0, kLeft, 1);
    UI::UIInstruction nested;
    nested.nestedCanvas = true;
    nested.depth = 0;
    const std::vector<UI::UIInstruction> input = {noVertices, noMaterial, nested, Quad(1, kRight, 3)};
    std::vector<UI::UIInstruction> output(input.size());
    ASSERT_EQ(2, UI::SortForBatching(input.data(), 4, output.data()));
    EXPECT_TRUE(output[0].nestedCanvas);
    EXPECT_EQ(3, output[1].depth);
}

TEST(BatchSortingTest, OverlapDecidesTheOrderOfThreeRecords)
{
    struct Case
    {
        const char* label;
        Rectf c;
        std::vector<int> order;
    };
    // A (material 1) and T (material 2) overlap; C (material 1) either
    // overlaps nothing and moves up to A, or overlaps T and stays after it.
    const Case cases[] = {
        {"C alone", Rectf(200, 0, 10, 10), {0, 2, 1}},
        {"C on T", Rectf(8, 8, 10, 10), {0, 1, 2}},
        {"C touching T's edge", Rectf(15, 0, 10, 10), {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        const std::vector<UI::UIInstruction> input = {Quad(1, kLeft, 0), Quad(2, Rectf(5, 0, 10, 10), 1),
                                                      Quad(1, c.c, 2)};
        EXPECT_EQ(c.order, SortedOrder(input)) << c.label;
    }
}

TEST(BatchSortingTest, DepthsFollowTheNewestOverlappedGroup)
{
    const std::vector<UI::UIInstruction> input = {Quad(1, kLeft, 0), Quad(2, Rectf(5, 0, 10, 10), 1),
                                                  Quad(1, Rectf(8, 8, 10, 10), 2)};
    std::vector<UI::OutputDepthEntry> entries(3);
    UI::DepthSortGroups groups;
    EXPECT_TRUE(UI::CalculateDepth(entries[0], groups, input.data(), 0));
    EXPECT_EQ(0, entries[0].depth);
    groups.push_back(std::make_unique<UI::DepthSortEntry>());
    groups.back()->instructions.push_back(0);
    groups.back()->instructions.push_back(1);
    groups.back()->depth = 1;
    groups.back()->rect = Rectf(0, 0, 15, 10);
    groups.back()->mixed = true;
    // C overlaps T of the mixed group: one past the group's highest index.
    EXPECT_TRUE(UI::CalculateDepth(entries[2], groups, input.data(), 2));
    EXPECT_EQ(2, entries[2].depth);
    EXPECT_EQ(1, UI::HighestCollider(*groups.back(), entries[2], input.data()));
}

TEST(BatchSortingTest, ALongRunStaysOneGroupAndIsLeftOutOfItsFollowersSearch)
{
    std::vector<UI::UIInstruction> input;
    for (int i = 0; i < 20; ++i)
        input.push_back(Quad(1, Rectf(float(i), 0, 1, 1), i));
    // X overlaps the run, but the run is the newest group and not mixed.
    input.push_back(Quad(2, Rectf(0, 0, 30, 1), 20));
    input.push_back(Quad(1, Rectf(500, 500, 1, 1), 21));
    std::vector<UI::UIInstruction> output(input.size());
    ASSERT_EQ(22, UI::SortForBatching(input.data(), 22, output.data()));
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(i, output[i].depth) << i;
    // The last record overlaps nothing older: depth 0, after X by index.
    EXPECT_EQ(21, output[21].depth);
}

TEST(BatchSortingTest, AMixedGroupTakesAtMostEightMembers)
{
    // Alternating materials side by side, then a record over the ninth
    // only: it collides with the second group, not with the first.
    std::vector<UI::UIInstruction> input;
    for (int i = 0; i < 10; ++i)
        input.push_back(Quad(1 + i % 2, Rectf(float(i * 20), 0, 10, 10), i));
    input.push_back(Quad(3, Rectf(160, 0, 10, 10), 10));
    input.push_back(Quad(3, Rectf(0, 0, 10, 10), 11));
    std::vector<UI::UIInstruction> output(input.size());
    ASSERT_EQ(12, UI::SortForBatching(input.data(), 12, output.data()));
    // Record 10 overlaps record 8, first of the second group (depth 9 =
    // its highest index): depth 10. Record 11 overlaps record 0 in the first
    // group (highest index 7), so depth 8: drawn after 0..9 but before 10.
    std::vector<int> order;
    for (const UI::UIInstruction& record : output)
        order.push_back(record.depth);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10}), order);
}

TEST(BatchSortingTest, MaskedChildrenBetweenAMaskAndItsEndKeepTheirOrder)
{
    const Rectf mask(0, 0, 100, 100);
    UI::UIInstruction end = Quad(4, mask, 0);
    end.maskMode = UI::kMaskEnd;
    const std::vector<UI::UIInstruction> input = {Quad(3, mask, 0), Quad(1, Rectf(0, 0, 10, 10), 1),
                                                  Quad(1, Rectf(50, 50, 10, 10), 2), end};
    std::vector<UI::UIInstruction> output(4);
    ASSERT_EQ(4, UI::SortForBatching(input.data(), 4, output.data()));
    EXPECT_EQ(3, output[0].material);
    EXPECT_EQ(1, output[1].material);
    EXPECT_EQ(2, output[2].depth);
    EXPECT_EQ(UI::kMaskEnd, output[3].maskMode);
}

TEST(CanvasDataTest, HandlesLocateTheirRecordsAndDetachCleanly)
{
    UI::CanvasData data;
    UI::CanvasHandle first;
    UI::CanvasHandle second;
    UI::AddCanvasRendererToCanvas(first, data);
    data.instructions.push_back(UI::UIInstruction());  // a nested canvas's record
    UI::AddCanvasRendererToCanvas(second, data);
    EXPECT_EQ(0, first.instructionIndex);
    EXPECT_EQ(0, first.handleIndex);
    EXPECT_EQ(2, second.instructionIndex);
    EXPECT_EQ(1, second.handleIndex);
    EXPECT_TRUE(data.instructionsDirty && data.batchOrderDirty);
    EXPECT_FLOAT_EQ(1, data.instructions[0].color.a);
    EXPECT_FALSE(data.instructions[0].bounds.IsValid());

    data.instructionsDirty = data.batchOrderDirty = false;
    UI::RemoveCanvasRendererFromCanvas(first, data);
    EXPECT_EQ(nullptr, data.handles[0]);
    EXPECT_EQ(&second, data.handles[1]);
    EXPECT_EQ(3u, data.instructions.size());
    EXPECT_EQ(-1, first.instructionIndex);
    EXPECT_TRUE(data.instructionsDirty && data.batchOrderDirty);
    // Detaching again only marks the data.
    data.instructionsDirty = false;
    UI::RemoveCanvasRendererFromCanvas(first, data);
    EXPECT_TRUE(data.instructionsDirty);

    const size_t capacity = data.instructions.capacity();
    UI::ClearCanvasData(data);
    EXPECT_EQ(nullptr, second.canvasData);
    EXPECT_EQ(-1, second.absoluteDepth);
    EXPECT_EQ(0u, data.instructions.size());
    EXPECT_EQ(capacity, data.instructions.capacity());
}

TEST(CanvasDataTest, AHandleMovedToOtherDataIsNotResetByTheOld)
{
    UI::CanvasData oldData;
    UI::CanvasData newData;
    UI::CanvasHandle handle;
    UI::AddCanvasRendererToCanvas(handle, oldData);
    UI::AddCanvasRendererToCanvas(handle, newData);
    // The old slot no longer leads to the handle.
    EXPECT_EQ(nullptr, oldData.handles[0]);
    UI::DestroyCanvasData(oldData);
    EXPECT_EQ(&newData, handle.canvasData);
    EXPECT_EQ(0, handle.handleIndex);
    EXPECT_EQ(0u, oldData.handles.size());
}
}  // namespace
