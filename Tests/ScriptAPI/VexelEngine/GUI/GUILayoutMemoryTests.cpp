// The layout's recycled memory: blocks come back for requests of their size,
// large ones bypass the lists, and a layout tree a script still holds from
// an earlier frame stays intact while later frames reuse freed memory.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "FakeGUINatives.h"
#include "ScriptAPI/VexelEngine/GUILayoutMemory.h"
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
    static void Frame(int frame, int rows)
    {
        for (EventType type : {EventType_Layout, EventType_Repaint})
        {
            guitest::SetCurrentEvent(type);
            GUILayoutUtility::Begin(77);
            for (int row = 0; row < rows; ++row)
            {
                GUILayoutUtility::BeginLayoutGroup(GUIStyle::none(), nullptr, GUILayoutUtility::kGroup)
                    ->isVertical = false;
                GUILayoutUtility::GetRect(float(10 + frame), 20.0f, GUIStyle::none(), nullptr);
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
}  // namespace file_ScriptAPI_VexelEngine_GUI_GUILayoutMemoryTests
