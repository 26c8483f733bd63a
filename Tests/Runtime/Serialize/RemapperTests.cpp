// The instance-id remapper: id generation, removal, reserved blocks of a
// whole-file load and the limits of the id space.
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Serialize/Remapper.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Exercises a Remapper through its public calls and checks three pieces of state that depend on
// each other: the counter of the last id handed out, the two-way map of entered identifiers, and
// the block that may be reserved for one path. The counter starts at 0 and each new id is 2 above
// it. Removing an id, releasing a block or raising to a lower mark does not take it back, so the
// expected ids in a test depend on the order of its calls.
SerializedObjectIdentifier Id(int fileIndex, int fileID)
{
    return SerializedObjectIdentifier(fileIndex, fileID);
}

void ExpectIdentifier(const Remapper& remapper, int instanceID, bool found, SerializedObjectIdentifier expected)
{
    // Starts with a value no test uses, so a lookup that fails must itself write the (-1, 0) that
    // callers expect; an output left untouched would show up as (123, 456).
    SerializedObjectIdentifier identifier(123, 456);
    EXPECT_EQ(remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier), found) << instanceID;
    EXPECT_EQ(identifier, expected) << instanceID;
}
}

TEST(RemapperTest, NewIdentifiersGetIncreasingEvenIdsAndKnownOnesKeepTheirs)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(3, 7)), 2);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(3, 8)), 4);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(3, 7)), 2);
    ExpectIdentifier(remapper, 4, true, Id(3, 8));
    ExpectIdentifier(remapper, 2, true, Id(3, 7));
    ExpectIdentifier(remapper, 6, false, Id(-1, 0));
    EXPECT_EQ(remapper.GetMappedCount(), 2u);
}

TEST(RemapperTest, RemovedIdIsNeverHandedOutAgain)
{
    Remapper remapper;
    remapper.GetOrGenerateMemoryID(Id(3, 7));
    remapper.GetOrGenerateMemoryID(Id(3, 8));
    remapper.Remove(2);
    ExpectIdentifier(remapper, 2, false, Id(-1, 0));
    // The identifier is known again but gets 6, the next id after 4, and not its old 2: something
    // may still hold the removed id and must not reach a different object through it.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(3, 7)), 6);
    ExpectIdentifier(remapper, 6, true, Id(3, 7));
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(3, 8)), 4);

    remapper.Remove(1000);  // unknown: nothing happens
    EXPECT_EQ(remapper.GetMappedCount(), 2u);
}

TEST(RemapperTest, PathIDNoneHasNoId)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(-1, 9)), 0);
    EXPECT_EQ(remapper.GetMappedCount(), 0u);
    EXPECT_EQ(remapper.GetLastGeneratedID(), 0);
    // The refused identifier did not advance the counter either, so the first real one still gets
    // 2.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(0, 9)), 2);
}

TEST(RemapperTest, ReservedBlockComputesIdsWithoutEnteringThem)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(5, 1)), 2);  // entered before the block
    remapper.RaiseLastGeneratedID(98);
    // The largest file id sets the size, whatever the order, and negative ones add nothing: the
    // block begins at 98 + 2 = 100 and ends at 100 + 2 × 10 = 120. The counter jumps to the end,
    // which keeps later ids out of the block.
    ASSERT_TRUE(remapper.ReserveBlock(5, {3, 10, 7, -4}));
    EXPECT_EQ(remapper.GetReservedBegin(), 100);
    EXPECT_EQ(remapper.GetReservedEnd(), 120);
    EXPECT_EQ(remapper.GetLastGeneratedID(), 120);

    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(5, 4)), 108);
    EXPECT_EQ(remapper.GetMappedCount(), 1u);
    ExpectIdentifier(remapper, 108, true, Id(5, 4));
    ExpectIdentifier(remapper, 120, true, Id(5, 10));
    // An identifier of the block's path that was entered earlier also
    // takes its block id while the block stands.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(5, 1)), 102);
    // Other paths behave as usual, above the block.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(6, 4)), 122);
    ExpectIdentifier(remapper, 122, true, Id(6, 4));

    remapper.ReleaseBlock();
    EXPECT_FALSE(remapper.HasReservedBlock());
    ExpectIdentifier(remapper, 108, false, Id(-1, 0));
    // The entry made before the block was only hidden by it, so its first id is back after the
    // release.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(5, 1)), 2);
}

TEST(RemapperTest, ReservedBlockNeverHandsOutIdsOutsideItself)
{
    // Ids past the block end (or below its start) are later given to other
    // objects; a reference through them would bind to the wrong object.
    Remapper remapper;
    remapper.RaiseLastGeneratedID(98);
    ASSERT_TRUE(remapper.ReserveBlock(5, {3, 10}));
    // File id 11 would compute to 122, the very id that (1, 11) receives below. The extremes need
    // a range check before the doubling: in 32 bits, 2 × INT_MIN wraps to 0 and would pass for the
    // block's first id.
    const struct
    {
        int fileID;
        int expected;
    } cases[] = {{0, 100}, {10, 120}, {11, 0}, {-1, 0}, {INT_MAX, 0}, {INT_MIN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(5, c.fileID)), c.expected) << c.fileID;
    EXPECT_EQ(remapper.GetMappedCount(), 0u);
    EXPECT_EQ(remapper.GetLastGeneratedID(), 120);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(1, 11)), 122);
}

TEST(RemapperTest, BlockWithoutPositiveFileIDsHoldsOneId)
{
    Remapper remapper;
    ASSERT_TRUE(remapper.ReserveBlock(2, {}));
    EXPECT_EQ(remapper.GetReservedBegin(), 2);
    EXPECT_EQ(remapper.GetReservedEnd(), 2);
    remapper.ReleaseBlock();
    // Negative ids alone size the block like an empty list, with a largest file id of 0. It begins
    // at 4 because the released block used up 2.
    ASSERT_TRUE(remapper.ReserveBlock(2, {-3, -1}));
    EXPECT_EQ(remapper.GetReservedBegin(), 4);
    EXPECT_EQ(remapper.GetReservedEnd(), 4);
}

TEST(RemapperTest, BlockThatWouldPassTheLargestIdIsRefused)
{
    ScopedLogCapture log;
    Remapper remapper;
    remapper.RaiseLastGeneratedID(INT_MAX - 100);
    // The block would begin at INT_MAX - 98 and file id 60 needs 120 more, which passes INT_MAX.
    // The refusal leaves the counter alone, so the smaller block below can still start there: 2 ×
    // 48 = 96 ends it at INT_MAX - 2.
    EXPECT_FALSE(remapper.ReserveBlock(4, {10, 60}));
    EXPECT_FALSE(remapper.HasReservedBlock());
    EXPECT_EQ(remapper.GetLastGeneratedID(), INT_MAX - 100);
    EXPECT_EQ(log.Count("Out of instance ids for stored objects"), 1);
    ASSERT_TRUE(remapper.ReserveBlock(4, {10, 48}));
    EXPECT_EQ(remapper.GetReservedEnd(), INT_MAX - 2);
}

TEST(RemapperTest, GenerationStopsAtTheLargestEvenId)
{
    ScopedLogCapture log;
    Remapper remapper;
    remapper.RaiseLastGeneratedID(INT_MAX - 3);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(1, 1)), INT_MAX - 1);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(1, 2)), 0);
    EXPECT_EQ(log.Count("Out of instance ids for stored objects"), 1);
    EXPECT_EQ(remapper.GetMappedCount(), 1u);
    // Running out affects new identifiers only; one already entered is still found.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(1, 1)), INT_MAX - 1);
}

TEST(RemapperTest, StartUpMarkOnlyRaises)
{
    Remapper remapper;
    remapper.RaiseLastGeneratedID(10000);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(0, 1)), 10002);
    remapper.RaiseLastGeneratedID(10000);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Id(0, 2)), 10004);
}

// Both maps take their nodes from the remapper's own pool: two nodes for
// each identifier, none for the ids of a reserved block.
TEST(RemapperTest, MapNodesComeFromTheRemappersPool)
{
    Remapper remapper;
    const MemoryPool& pool = remapper.GetNodePool();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    remapper.GetOrGenerateMemoryID(Id(1, 1));
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    // Read from the pool, so the counts below hold for whatever bubble size it uses.
    const size_t perBubble = static_cast<size_t>(pool.GetBlocksPerBubble());
    const int identifiers = static_cast<int>(perBubble);
    for (int fileID = 2; fileID <= identifiers; ++fileID)
        remapper.GetOrGenerateMemoryID(Id(1, fileID));
    // perBubble identifiers take 2 × perBubble nodes: two bubbles.
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    ASSERT_TRUE(remapper.ReserveBlock(2, {1, 2, 3}));
    remapper.GetOrGenerateMemoryID(Id(2, 3));
    remapper.ReleaseBlock();
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    // Removed ids hand their nodes back for the next ones.
    for (int fileID = 1; fileID <= identifiers; ++fileID)
        remapper.Remove(remapper.GetOrGenerateMemoryID(Id(1, fileID)));
    for (int fileID = 1; fileID <= identifiers; ++fileID)
        remapper.GetOrGenerateMemoryID(Id(3, fileID));
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_EQ(remapper.GetMappedCount(), perBubble);
}
