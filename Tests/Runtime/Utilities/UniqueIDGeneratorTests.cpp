// UniqueIDGenerator: fresh ids in order, freed ids reused last-freed-first,
// and refusal of ids that are not in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Tests/Support/LogCapture.h"

TEST(UniqueIDGenerator, FreshIdsCountUpAndFreedIdsComeBackLastFreedFirst)
{
    UniqueIDGenerator generator;
    EXPECT_EQ(generator.AllocateID(), 1u);
    EXPECT_EQ(generator.AllocateID(), 2u);
    EXPECT_EQ(generator.AllocateID(), 3u);
    generator.RemoveID(2);
    generator.RemoveID(1);
    EXPECT_EQ(generator.AllocateID(), 1u);
    EXPECT_EQ(generator.AllocateID(), 2u);
    EXPECT_EQ(generator.AllocateID(), 4u);
}

TEST(UniqueIDGenerator, RandomUseNeverHandsOutAnIdTwice)
{
    UniqueIDGenerator generator;
    std::set<uint32_t> held;
    std::vector<uint32_t> order;
    uint32_t highestEver = 0;
    uint32_t state = 12345;
    for (int step = 0; step < 2000; ++step)
    {
        state = state * 1103515245u + 12345u;
        if (!order.empty() && (state >> 16) % 3 == 0)
        {
            const size_t index = (state >> 8) % order.size();
            const uint32_t id = order[index];
            order.erase(order.begin() + long(index));
            held.erase(id);
            generator.RemoveID(id);
        }
        else
        {
            const uint32_t id = generator.AllocateID();
            ASSERT_GE(id, 1u);
            ASSERT_TRUE(held.insert(id).second) << "id " << id << " handed out while held";
            order.push_back(id);
            highestEver = std::max(highestEver, id);
        }
    }
    // Every id up to the highest ever handed out is held or free: the free
    // ones come back first, each once, and only then the next fresh id.
    for (size_t freeCount = highestEver - held.size(); freeCount > 0; --freeCount)
    {
        const uint32_t id = generator.AllocateID();
        EXPECT_LE(id, highestEver);
        EXPECT_TRUE(held.insert(id).second) << "id " << id << " handed out while held";
    }
    EXPECT_EQ(generator.AllocateID(), highestEver + 1);
}

TEST(UniqueIDGenerator, RemovingAnIdThatIsNotInUseIsRefusedAndLogged)
{
    struct Case { const char* name; uint32_t bad; };
    const Case cases[] = {{"twice", 2}, {"zero", 0}, {"never allocated", 40}, {"fresh but not handed out", 4}};
    for (const Case& c : cases)
    {
        UniqueIDGenerator generator;
        generator.AllocateID();  // 1
        generator.AllocateID();  // 2
        generator.AllocateID();  // 3
        generator.RemoveID(2);

        ScopedLogCapture capture;
        generator.RemoveID(c.bad);
        ASSERT_EQ(capture.lines.size(), 1u) << c.name;
        EXPECT_EQ(capture.lines[0].type, LogType_Error) << c.name;

        // The free list is unchanged: 2 comes back once, then fresh ids.
        EXPECT_EQ(generator.AllocateID(), 2u) << c.name;
        EXPECT_EQ(generator.AllocateID(), 4u) << c.name;
        EXPECT_EQ(generator.AllocateID(), 5u) << c.name;
    }
}
