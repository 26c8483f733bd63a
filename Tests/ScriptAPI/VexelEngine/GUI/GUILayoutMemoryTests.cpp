// The layout's recycled memory: blocks come back for requests of their size,
// large ones bypass the lists, and a layout tree a script still holds from
// an earlier frame stays intact while later frames reuse freed memory. The
// entries and groups of a finished tree that nothing else holds are taken
// again by later Layout events, each starting as a new one would.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <typeinfo>
#include <vector>

#include "FakeGUINatives.h"
#include "ScriptAPI/VexelEngine/GUILayoutMemory.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_GUI_GUILayoutMemoryTests
{
using namespace VexelEngine;

TEST(GUILayoutMemoryTest, AFreedBlockServesTheNextRequestOfItsSizeOnly)
{
    struct Case
    {
        size_t size;
        size_t sameClass;  // another size served from the same list, 0 for none
        bool kept;
    };
    const Case cases[] = {
        {0, 1, true}, {8, 16, true}, {17, 32, true}, {200, 193, true}, {512, 497, true}, {513, 0, false},
        {4096, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        void* block = GUILayoutMemory::Allocate(c.size);
        ASSERT_NE(nullptr, block);
        std::memset(block, 0xAB, c.size);
        const size_t keptBefore = GUILayoutMemory::KeptBlockCount();
        GUILayoutMemory::Free(block, c.size);
        const bool recycled = GUILayoutMemory::Recycles() && c.kept;
        EXPECT_EQ(keptBefore + (recycled ? 1 : 0), GUILayoutMemory::KeptBlockCount());
        if (c.sameClass != 0)
        {
            void* again = GUILayoutMemory::Allocate(c.sameClass);
            if (recycled)
            {
                EXPECT_EQ(block, again);
            }
            EXPECT_EQ(keptBefore, GUILayoutMemory::KeptBlockCount());
            GUILayoutMemory::Free(again, c.sameClass);
        }
    }
    GUILayoutMemory::Free(nullptr, 16);
}

// A block freed on another thread goes to that thread's lists, which give
// their blocks back to the heap when the thread ends.
TEST(GUILayoutMemoryTest, BlocksFreedOnAnotherThreadStayThere)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(GUILayoutMemory::Allocate(48));
    const size_t keptHere = GUILayoutMemory::KeptBlockCount();
    size_t keptThere = 0;
    std::thread worker([&] {
        for (void* block : blocks)
            GUILayoutMemory::Free(block, 48);
        keptThere = GUILayoutMemory::KeptBlockCount();
    });
    worker.join();
    EXPECT_EQ(GUILayoutMemory::Recycles() ? 64u : 0u, keptThere);
    EXPECT_EQ(keptHere, GUILayoutMemory::KeptBlockCount());
}

// A request on an empty list asks the heap for a few blocks at once and
// keeps the rest for the next requests of the size: each is handed out
// once, and all come back to the list.
TEST(GUILayoutMemoryTest, AnEmptyListIsRefilledWithSeveralBlocksEachHandedOutOnce)
{
    std::thread fresh([] {
        void* first = GUILayoutMemory::Allocate(100);
        const size_t batch = GUILayoutMemory::KeptBlockCount() + 1;
        if (GUILayoutMemory::Recycles())
            EXPECT_GT(batch, 1u);
        else
            EXPECT_EQ(1u, batch);
        std::set<void*> blocks{first};
        for (size_t i = 1; i < batch; ++i)
            blocks.insert(GUILayoutMemory::Allocate(97 + i % 16));
        EXPECT_EQ(batch, blocks.size());
        EXPECT_EQ(0u, GUILayoutMemory::KeptBlockCount());
        for (void* block : blocks)
            GUILayoutMemory::Free(block, 100);
        EXPECT_EQ(GUILayoutMemory::Recycles() ? batch : 0u, GUILayoutMemory::KeptBlockCount());
    });
    fresh.join();
}

namespace
{
class GUILayoutMemoryFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guitest::InstallFakeGUINatives();
        guitest::GUIState().depth = 1;
        guitest::GUIState().screenWidth = 320;
        guitest::GUIState().screenHeight = 480;
    }
    void TearDown() override { guitest::GUIState().depth = 0; }

    // One frame of rows of two controls each, widths growing with the frame.
    static void Frame(int frame, int rows) { Frame(frame, rows, GUIStyle::none()); }
    static void Frame(int frame, int rows, const vx::Ref<GUIStyle>& rowStyle)
    {
        for (EventType type : {EventType_Layout, EventType_Repaint})
        {
            guitest::SetCurrentEvent(type);
            GUILayoutUtility::Begin(77);
            for (int row = 0; row < rows; ++row)
            {
                GUILayoutUtility::BeginLayoutGroup(rowStyle, nullptr, GUILayoutUtility::kGroup)->isVertical = false;
                GUILayoutUtility::GetRect(float(10 + frame), 20.0f, rowStyle, nullptr);
                GUILayoutUtility::GetRect(float(30 + row), 20.0f, GUIStyle::none(), nullptr);
                GUILayoutUtility::EndLayoutGroup();
            }
            if (type == EventType_Layout)
                GUILayoutUtility::Layout();
        }
    }
    static void Collect(const vx::Ref<GUILayoutGroup>& group, std::set<const void*>& into)
    {
        into.insert(group.Get());
        into.insert(group->margin().Get());
        for (const vx::Ref<GUILayoutEntry>& entry : group->entries)
            if (GUILayoutGroup* inner = dynamic_cast<GUILayoutGroup*>(entry.Get()))
                Collect(vx::Ref<GUILayoutGroup>(inner), into);
            else
                into.insert(entry.Get());
    }
};
}

TEST_F(GUILayoutMemoryFrames, ATreeHeldFromAnEarlierFrameStaysIntactWhileLaterFramesReuseMemory)
{
    Frame(0, 3);
    // A script keeps the first frame's root, one of its rows and one entry.
    const vx::Ref<GUILayoutGroup> heldRoot = GUILayoutUtility::current()->topLevel;
    const vx::Ref<GUILayoutEntry> heldRow = heldRoot->entries[1];
    const vx::Ref<GUILayoutEntry> heldEntry = vx::RefCast<GUILayoutGroup>(heldRow)->entries[0];
    std::set<const void*> held;
    Collect(heldRoot, held);
    ASSERT_EQ(1u + 1u + 3u * 4u, held.size());

    Frame(1, 3);
    std::set<const void*> second;
    Collect(GUILayoutUtility::current()->topLevel, second);
    for (int frame = 2; frame < 8; ++frame)
    {
        Frame(frame, 3 + frame % 2);
        std::set<const void*> now;
        Collect(GUILayoutUtility::current()->topLevel, now);
        for (const void* object : now)
            EXPECT_EQ(0u, held.count(object)) << "frame " << frame;
        // Later frames are built in the memory of the ones they replaced.
        if (GUILayoutMemory::Recycles() && frame == 2)
        {
            size_t reused = 0;
            for (const void* object : now)
                reused += second.count(object);
            EXPECT_GT(reused, 0u);
        }
    }

    EXPECT_EQ(3u, heldRoot->entries.size());
    EXPECT_EQ(Rect(0, 20, 41, 20), heldRow->rect);
    EXPECT_EQ(Rect(0, 20, 10, 20), heldEntry->rect);
    EXPECT_EQ(10.0f, heldEntry->minWidth);
    EXPECT_EQ(GUIStyle::none().Get(), heldEntry->style().Get());
    EXPECT_EQ(0, heldRow->margin()->left());
    // The frame's own tree is the newest one, placed as usual.
    const vx::Ref<GUILayoutGroup>& latest = GUILayoutUtility::current()->topLevel;
    ASSERT_EQ(4u, latest->entries.size());
    EXPECT_EQ(Rect(0, 60, 17, 20), vx::RefCast<GUILayoutGroup>(latest->entries[3])->entries[0]->rect);
}
TEST_F(GUILayoutMemoryFrames, AFinishedTreeNobodyHoldsIsTakenAgainAndPlacedAsNew)
{
    Frame(0, 3);
    std::set<const void*> before;
    Collect(GUILayoutUtility::current()->topLevel, before);
    Collect(GUILayoutUtility::current()->windows, before);
    // Each frame's rows and entries are the finished tree's objects (its
    // root and free-group container included: a root is made before the
    // tree it replaces is finished, so it comes from an older one).
    for (int frame = 1; frame <= 2; ++frame)
    {
        SCOPED_TRACE(frame);
        Frame(frame, 3);
        const vx::Ref<GUILayoutGroup>& root = GUILayoutUtility::current()->topLevel;
        std::set<const void*> now;
        Collect(root, now);
        Collect(GUILayoutUtility::current()->windows, now);
        size_t taken = 0;
        for (const void* object : now)
            taken += before.count(object);
        // Each row, its margin object and its two entries.
        EXPECT_GE(taken, 3u * 4u);
        ASSERT_EQ(3u, root->entries.size());
        for (int row = 0; row < 3; ++row)
        {
            const vx::Ref<GUILayoutGroup> group = vx::RefCast<GUILayoutGroup>(root->entries[size_t(row)]);
            ASSERT_FALSE(group.IsNull());
            ASSERT_EQ(2u, group->entries.size());
            EXPECT_FALSE(group->isVertical);
            const GUILayoutEntry& first = *group->entries[0];
            const GUILayoutEntry& second = *group->entries[1];
            EXPECT_EQ(float(10 + frame), first.minWidth);
            EXPECT_EQ(Rect(0, float(20 * row), float(10 + frame), 20), first.rect);
            EXPECT_EQ(Rect(float(10 + frame), float(20 * row), float(30 + row), 20), second.rect);
            EXPECT_EQ(Rect(0, float(20 * row), float(40 + frame + row), 20), group->rect);
        }
        before = now;
    }
    // Later frames of the same screen make no group at all.
    const int32_t made = guitest::GUIState().offsetRecordsMade;
    for (int frame = 3; frame < 6; ++frame)
        Frame(frame, 3);
    EXPECT_EQ(made, guitest::GUIState().offsetRecordsMade);
}

TEST_F(GUILayoutMemoryFrames, ARowAScriptHoldsKeepsItsEntriesWhileTheRestIsTakenAgain)
{
    Frame(0, 3);
    const vx::Ref<GUILayoutGroup> heldRow =
        vx::RefCast<GUILayoutGroup>(GUILayoutUtility::current()->topLevel->entries[1]);
    const vx::Ref<GUILayoutEntry> heldEntry =
        vx::RefCast<GUILayoutGroup>(GUILayoutUtility::current()->topLevel->entries[2])->entries[1];
    std::set<const void*> held;
    Collect(heldRow, held);
    held.insert(heldEntry.Get());
    for (int frame = 1; frame < 4; ++frame)
    {
        Frame(frame, 3);
        std::set<const void*> now;
        Collect(GUILayoutUtility::current()->topLevel, now);
        for (const void* object : now)
            EXPECT_EQ(0u, held.count(object)) << "frame " << frame;
    }
    ASSERT_EQ(2u, heldRow->entries.size());
    EXPECT_EQ(Rect(0, 20, 41, 20), heldRow->rect);
    EXPECT_EQ(Rect(0, 20, 10, 20), heldRow->entries[0]->rect);
    EXPECT_EQ(10.0f, heldRow->entries[0]->minWidth);
    EXPECT_EQ(Rect(10, 40, 32, 20), heldEntry->rect);
    EXPECT_EQ(GUIStyle::none().Get(), heldEntry->style().Get());
}

TEST_F(GUILayoutMemoryFrames, TakenObjectsDoNotKeepTheStylesOfTheirLastTree)
{
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    guitest::Native(*style).offsets[1] = guitest::FakeOffset{3, 4, 1, 2};
    Frame(0, 2, style);
    ASSERT_GT(style->GetRefCount(), 1);
    Frame(1, 2);
    Frame(2, 2);
    EXPECT_EQ(1, style->GetRefCount());
    // A row taken again with the empty style has the empty style's margin,
    // not the one it copied from the style of its last tree.
    const vx::Ref<GUILayoutGroup>& root = GUILayoutUtility::current()->topLevel;
    for (const vx::Ref<GUILayoutEntry>& row : root->entries)
        EXPECT_EQ(GUIStyle::none().Get(), row->style().Get());
    EXPECT_EQ(Rect(0, 0, 12, 20), vx::RefCast<GUILayoutGroup>(root->entries[0])->entries[0]->rect);
}

// A screen laid out again gets each entry back at the place it had in the
// tree before (so it is mostly given the style it already holds).
TEST_F(GUILayoutMemoryFrames, AScreenLaidOutAgainGetsEachEntryBackAtItsOldPlace)
{
    const vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    Frame(0, 4, style);
    std::vector<const void*> before;
    for (const vx::Ref<GUILayoutEntry>& row : GUILayoutUtility::current()->topLevel->entries)
        for (const vx::Ref<GUILayoutEntry>& entry : vx::RefCast<GUILayoutGroup>(row)->entries)
            before.push_back(entry.Get());
    ASSERT_EQ(8u, before.size());
    Frame(1, 4, style);
    std::vector<const void*> after;
    for (const vx::Ref<GUILayoutEntry>& row : GUILayoutUtility::current()->topLevel->entries)
    {
        const vx::Ref<GUILayoutGroup> group = vx::RefCast<GUILayoutGroup>(row);
        EXPECT_EQ(style.Get(), group->style().Get());
        for (size_t column = 0; column < group->entries.size(); ++column)
        {
            after.push_back(group->entries[column].Get());
            EXPECT_EQ(column == 0 ? style.Get() : GUIStyle::none().Get(), group->entries[column]->style().Get());
        }
    }
    EXPECT_EQ(before, after);
}

// A spare holds its old style only while its layout event runs: the spares
// left over when the event ends let go of theirs, and when the event threw
// (no Layout call) the next event of any type makes them let go.
TEST_F(GUILayoutMemoryFrames, SparesLeftOverLetGoOfTheirStylesWhenTheEventEndsOrThrows)
{
    struct Case
    {
        const char* name;
        bool throws;
    };
    for (const Case c : {Case{"ends", false}, Case{"throws", true}})
    {
        SCOPED_TRACE(c.name);
        const vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
        Frame(0, 3, style);
        ASSERT_GT(style->GetRefCount(), 1);
        // The next screen has one plain row: the other objects are left over.
        guitest::SetCurrentEvent(EventType_Layout);
        try
        {
            GUILayoutUtility::Begin(77);
            GUILayoutUtility::BeginLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kGroup);
            GUILayoutUtility::GetRect(5.0f, 5.0f, GUIStyle::none(), nullptr);
            if (c.throws)
                throw vx::ArgumentException(vx::String("thrown by the screen"));
            GUILayoutUtility::EndLayoutGroup();
            GUILayoutUtility::Layout();
            EXPECT_EQ(1, style->GetRefCount());
        }
        catch (const vx::ArgumentException&)
        {
            EXPECT_TRUE(c.throws);
        }
        guitest::SetCurrentEvent(EventType_Repaint);
        GUILayoutUtility::Begin(77);
        EXPECT_EQ(1, style->GetRefCount());
        // Later frames run as usual.
        Frame(1, 2);
        ASSERT_EQ(2u, GUILayoutUtility::current()->topLevel->entries.size());
        EXPECT_EQ(Rect(0, 20, 11, 20),
                  vx::RefCast<GUILayoutGroup>(GUILayoutUtility::current()->topLevel->entries[1])->entries[0]->rect);
    }
}

// An entry given back the style it holds reads the style's settings again:
// what a script changed on the style between the frames is what is placed.
TEST_F(GUILayoutMemoryFrames, AnEntryGivenItsOwnStyleAgainReadsWhatTheScriptChanged)
{
    const vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    guitest::Native(*style).offsets[1] = guitest::FakeOffset{2, 2, 0, 0};
    Frame(0, 1, style);
    const vx::Ref<GUILayoutGroup>& root = GUILayoutUtility::current()->topLevel;
    const GUILayoutEntry* first = vx::RefCast<GUILayoutGroup>(root->entries[0])->entries[0].Get();
    EXPECT_EQ(0, first->stretchWidth);
    EXPECT_EQ(Rect(2, 0, 10, 20), first->rect);
    // Its neighbour (of no margin) follows its right margin.
    EXPECT_EQ(14.0f, vx::RefCast<GUILayoutGroup>(root->entries[0])->entries[1]->rect.x());
    guitest::Native(*style).offsets[1] = guitest::FakeOffset{6, 1, 0, 0};
    guitest::Native(*style).stretchWidth = true;
    Frame(0, 1, style);
    const vx::Ref<GUILayoutGroup> row = vx::RefCast<GUILayoutGroup>(GUILayoutUtility::current()->topLevel->entries[0]);
    ASSERT_EQ(first, row->entries[0].Get());
    EXPECT_EQ(1, row->entries[0]->stretchWidth);
    EXPECT_EQ(6, row->margin()->left());
    EXPECT_EQ(6.0f, row->entries[0]->rect.x());
    EXPECT_EQ(17.0f, row->entries[1]->rect.x());
}

// A script that points the current cache's handles elsewhere gets the
// stored tree back when the cache is selected again.
TEST_F(GUILayoutMemoryFrames, SelectingACacheAgainRestoresHandlesAScriptChanged)
{
    Frame(0, 2);
    const vx::Ref<GUILayoutUtility::LayoutCache> stored = GUILayoutUtility::SelectIDList(77, false);
    const vx::Ref<GUILayoutUtility::LayoutCache>& current = GUILayoutUtility::current();
    current->topLevel = vx::New<GUILayoutGroup>();
    current->windows = vx::New<GUILayoutGroup>();
    GUILayoutUtility::SelectIDList(77, false);
    EXPECT_EQ(stored->topLevel.Get(), current->topLevel.Get());
    EXPECT_EQ(stored->windows.Get(), current->windows.Get());
    EXPECT_EQ(stored->layoutGroups.Get(), current->layoutGroups.Get());
    EXPECT_EQ(2u, current->topLevel->entries.size());
}

// The spares are bounded: a huge screen once laid out does not keep all its
// groups for later, so a second huge frame makes some again.
TEST_F(GUILayoutMemoryFrames, AHugeTreeLeavesABoundedNumberOfSpares)
{
    Frame(0, 1200);
    Frame(1, 1200);
    const int32_t before = guitest::GUIState().offsetRecordsMade;
    Frame(2, 1200);
    const int32_t made = guitest::GUIState().offsetRecordsMade - before;
    EXPECT_GT(made, 100);
    EXPECT_LT(made, 1200);
    // Small frames after it run as usual.
    Frame(3, 3);
    ASSERT_EQ(3u, GUILayoutUtility::current()->topLevel->entries.size());
    EXPECT_EQ(Rect(0, 40, 13, 20),
              vx::RefCast<GUILayoutGroup>(GUILayoutUtility::current()->topLevel->entries[2])->entries[0]->rect);
}

// Scroll groups and word-wrap sizers go as before: a request for a plain
// group or entry never gets one of them.
TEST_F(GUILayoutMemoryFrames, OnlyPlainEntriesAndGroupsAreTakenAgain)
{
    const vx::Ref<GUIContent> text = vx::New<GUIContent>(vx::String("wrapped words"));
    const vx::Ref<GUIStyle> wrap = vx::New<GUIStyle>();
    guitest::Native(*wrap).wordWrap = true;
    for (int frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE(frame);
        guitest::SetCurrentEvent(EventType_Layout);
        GUILayoutUtility::Begin(78);
        GUILayoutUtility::BeginLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kScrollGroup);
        GUILayoutUtility::GetRect(text, wrap, nullptr);
        GUILayoutUtility::EndLayoutGroup();
        GUILayoutUtility::BeginLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kGroup);
        GUILayoutUtility::GetRect(5.0f, 5.0f, GUIStyle::none(), nullptr);
        GUILayoutUtility::EndLayoutGroup();
        const vx::Ref<GUILayoutGroup>& root = GUILayoutUtility::current()->topLevel;
        EXPECT_EQ(typeid(GUILayoutGroup), typeid(*root));
        EXPECT_EQ(typeid(GUILayoutGroup), typeid(*GUILayoutUtility::current()->windows));
        ASSERT_EQ(2u, root->entries.size());
        const vx::Ref<GUILayoutGroup> scroll = vx::RefCast<GUILayoutGroup>(root->entries[0]);
        const vx::Ref<GUILayoutGroup> row = vx::RefCast<GUILayoutGroup>(root->entries[1]);
        ASSERT_FALSE(scroll.IsNull());
        ASSERT_FALSE(row.IsNull());
        EXPECT_EQ(typeid(GUIScrollGroup), typeid(*scroll));
        EXPECT_EQ(typeid(GUILayoutGroup), typeid(*row));
        ASSERT_EQ(1u, scroll->entries.size());
        ASSERT_EQ(1u, row->entries.size());
        EXPECT_EQ(typeid(GUIWordWrapSizer), typeid(*scroll->entries[0]));
        EXPECT_EQ(typeid(GUILayoutEntry), typeid(*row->entries[0]));
        EXPECT_EQ(5.0f, row->entries[0]->minWidth);
    }
}

// Word-wrap sizers are taken again by later Layout events, each with its
// own copy of the content it is given (the text of this event, not of the
// last); a content copy a script holds is never changed, and a sizer a
// script holds keeps its state.
TEST_F(GUILayoutMemoryFrames, WordWrapSizersAreTakenAgainWithoutChangingWhatAScriptHolds)
{
    const vx::Ref<GUIStyle> wrap = vx::New<GUIStyle>();
    guitest::Native(*wrap).wordWrap = true;
    const auto frame = [&](const char* first, const char* second) {
        const vx::Ref<GUIContent> texts[] = {vx::New<GUIContent>(vx::String(first)),
                                             vx::New<GUIContent>(vx::String(second))};
        for (EventType type : {EventType_Layout, EventType_Repaint})
        {
            guitest::SetCurrentEvent(type);
            GUILayoutUtility::Begin(79);
            for (const vx::Ref<GUIContent>& text : texts)
                GUILayoutUtility::GetRect(text, wrap, nullptr);
            if (type == EventType_Layout)
                GUILayoutUtility::Layout();
        }
        std::vector<vx::Ref<GUIWordWrapSizer>> sizers;
        for (const vx::Ref<GUILayoutEntry>& entry : GUILayoutUtility::current()->topLevel->entries)
            sizers.push_back(vx::RefCast<GUIWordWrapSizer>(entry));
        return sizers;
    };
    std::vector<const void*> made;
    for (const vx::Ref<GUIWordWrapSizer>& sizer : frame("one", "three"))
        made.push_back(sizer.Get());
    const std::vector<vx::Ref<GUIWordWrapSizer>> second = frame("two", "four");
    ASSERT_EQ(2u, second.size());
    EXPECT_EQ(made[0], second[0].Get());
    EXPECT_EQ(made[1], second[1].Get());
    EXPECT_EQ("two", second[0]->content->get_text().ToUTF8());
    EXPECT_EQ("four", second[1]->content->get_text().ToUTF8());
    // As the stand-ins measure: 8 pixels a byte, one line of 20.
    EXPECT_EQ(Rect(0, 0, 24, 20), second[0]->rect);
    EXPECT_EQ(Rect(0, 20, 32, 20), second[1]->rect);
    // A script keeps the first sizer's content and the second sizer.
    const vx::Ref<GUIContent> heldContent = second[0]->content;
    const GUIWordWrapSizer* heldSizer = second[1].Get();
    const std::vector<vx::Ref<GUIWordWrapSizer>> third = frame("five", "six");
    ASSERT_EQ(2u, third.size());
    EXPECT_EQ("two", heldContent->get_text().ToUTF8());
    EXPECT_NE(heldContent.Get(), third[0]->content.Get());
    EXPECT_EQ("five", third[0]->content->get_text().ToUTF8());
    EXPECT_NE(heldSizer, third[1].Get());
    EXPECT_EQ("four", second[1]->content->get_text().ToUTF8());
    EXPECT_EQ(Rect(0, 20, 32, 20), second[1]->rect);
    EXPECT_EQ("six", third[1]->content->get_text().ToUTF8());
}

// A group or entry taken again must be indistinguishable from a new one:
// every field set to something else first, then compared.
TEST(GUILayoutReuseTest, AReusedGroupAndEntryEqualNewOnes)
{
    guitest::InstallFakeGUINatives();
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    guitest::Native(*style).offsets[1] = guitest::FakeOffset{5, 6, 7, 8};
    guitest::Native(*style).stretchWidth = true;

    vx::Ref<GUILayoutGroup> used = vx::New<GUILayoutGroup>();
    used->set_style(vx::New<GUIStyle>());
    used->isVertical = false;
    used->resetCoords = true;
    used->spacing = 4.0f;
    used->sameSize = false;
    used->isWindow = true;
    used->windowID = 9;
    used->cursor = 2;
    used->stretchableCountX = used->stretchableCountY = 3;
    used->userSpecifiedWidth = used->userSpecifiedHeight = true;
    used->childMinWidth = used->childMaxWidth = used->childMinHeight = used->childMaxHeight = 1.0f;
    used->minWidth = used->maxWidth = used->minHeight = used->maxHeight = 50.0f;
    used->stretchWidth = used->stretchHeight = 7;
    used->rect = Rect(1, 2, 3, 4);
    used->margin()->set_left(11);
    used->margin()->set_bottom(12);
    used->Reuse(style);

    vx::Ref<GUILayoutGroup> fresh = vx::New<GUILayoutGroup>();
    fresh->set_style(style);
    EXPECT_TRUE(used->entries.empty());
    EXPECT_EQ(fresh->isVertical, used->isVertical);
    EXPECT_EQ(fresh->resetCoords, used->resetCoords);
    EXPECT_EQ(fresh->spacing, used->spacing);
    EXPECT_EQ(fresh->sameSize, used->sameSize);
    EXPECT_EQ(fresh->isWindow, used->isWindow);
    EXPECT_EQ(fresh->windowID, used->windowID);
    EXPECT_EQ(fresh->cursor, used->cursor);
    EXPECT_EQ(fresh->stretchableCountX, used->stretchableCountX);
    EXPECT_EQ(fresh->stretchableCountY, used->stretchableCountY);
    EXPECT_EQ(fresh->userSpecifiedWidth, used->userSpecifiedWidth);
    EXPECT_EQ(fresh->userSpecifiedHeight, used->userSpecifiedHeight);
    EXPECT_EQ(fresh->childMinWidth, used->childMinWidth);
    EXPECT_EQ(fresh->childMaxWidth, used->childMaxWidth);
    EXPECT_EQ(fresh->childMinHeight, used->childMinHeight);
    EXPECT_EQ(fresh->childMaxHeight, used->childMaxHeight);
    EXPECT_EQ(fresh->minWidth, used->minWidth);
    EXPECT_EQ(fresh->maxWidth, used->maxWidth);
    EXPECT_EQ(fresh->minHeight, used->minHeight);
    EXPECT_EQ(fresh->maxHeight, used->maxHeight);
    EXPECT_EQ(fresh->stretchWidth, used->stretchWidth);
    EXPECT_EQ(fresh->stretchHeight, used->stretchHeight);
    EXPECT_EQ(fresh->rect, used->rect);
    EXPECT_EQ(style.Get(), used->style().Get());
    for (int side = 0; side < 4; ++side)
    {
        RectOffset& a = *fresh->margin();
        RectOffset& b = *used->margin();
        const int32_t expected[] = {a.left(), a.right(), a.top(), a.bottom()};
        const int32_t got[] = {b.left(), b.right(), b.top(), b.bottom()};
        EXPECT_EQ(expected[side], got[side]) << side;
    }
    EXPECT_EQ(fresh->ToString().ToUTF8(), used->ToString().ToUTF8());

    GUILayoutOptions options = vx::New<GUILayoutOptionArray>(1);
    (*options)[0] = vx::New<GUILayoutOption>(GUILayoutOption::maxHeight, 15.0f);
    vx::Ref<GUILayoutEntry> entry = vx::New<GUILayoutEntry>(1.0f, 2.0f, 30.0f, 40.0f, vx::New<GUIStyle>(), nullptr);
    entry->rect = Rect(5, 6, 7, 8);
    entry->stretchHeight = 4;
    entry->Reuse(10.0f, 20.0f, 10.0f, 20.0f, style, options);
    const vx::Ref<GUILayoutEntry> newEntry = vx::New<GUILayoutEntry>(10.0f, 20.0f, 10.0f, 20.0f, style, options);
    EXPECT_EQ(newEntry->minWidth, entry->minWidth);
    EXPECT_EQ(newEntry->maxWidth, entry->maxWidth);
    EXPECT_EQ(newEntry->minHeight, entry->minHeight);
    EXPECT_EQ(newEntry->maxHeight, entry->maxHeight);
    EXPECT_EQ(15.0f, entry->maxHeight);
    EXPECT_EQ(newEntry->rect, entry->rect);
    EXPECT_EQ(newEntry->stretchWidth, entry->stretchWidth);
    EXPECT_EQ(1, entry->stretchWidth);
    EXPECT_EQ(newEntry->stretchHeight, entry->stretchHeight);
    EXPECT_EQ(style.Get(), entry->style().Get());
}

// The stand-ins measure 8 pixels a UTF-8 byte, counted on the UTF-16 text:
// two-, three- and four-byte characters and a lone surrogate.
TEST(GUIStandInMeasureTest, TextIsMeasuredByItsUTF8Length)
{
    guitest::InstallFakeGUINatives();
    const vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    struct Case
    {
        std::u16string text;
        float width;
    };
    const Case cases[] = {
        {u"", 0.0f},
        {u"Race", 32.0f},
        {u"\u00e9", 16.0f},
        {u"\u99ac", 24.0f},
        {u"\U0001F40E", 32.0f},
        {std::u16string(1, char16_t(0xD800)), 24.0f},
        {u"a\u00e9\u99ac\U0001F40E", 80.0f},
    };
    for (const Case& c : cases)
    {
        const Vector2 size = style->CalcSize(GUIContent::Temp(vx::String(c.text)));
        EXPECT_EQ(c.width, size.x) << c.width;
        EXPECT_EQ(c.width, 8.0f * float(vx::String(c.text).ToUTF8().size()));
    }
}
}  // namespace file_ScriptAPI_VexelEngine_GUI_GUILayoutMemoryTests
