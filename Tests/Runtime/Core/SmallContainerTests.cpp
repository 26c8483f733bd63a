// FixedArray never reaches past its capacity; VectorMap keeps its pairs
// sorted by key with one pair per key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Containers/FixedArray.h"
#include "Runtime/Containers/VectorMap.h"
#include "Tests/Support/LogCapture.h"

TEST(FixedArrayTest, PushAndResizeStopAtTheCapacityWithAnAssert)
{
    FixedArray<int, 3> array;
    EXPECT_EQ(array.capacity(), 3u);
    EXPECT_TRUE(array.empty());
    for (int value : {4, 5, 6})
        array.push_back(value);
    {
        ScopedLogCapture log;
        array.push_back(7);
        EXPECT_EQ(log.Count("FixedArray is full"), 1);
    }
    // The refused 7 is dropped, and the three values already held stay as they were.
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), std::vector<int>({4, 5, 6}));

    ScopedLogCapture log;
    // The array already holds three values, so the oversized request must leave the size at 3 and
    // log its message.
    array.resize(10);
    EXPECT_EQ(array.size(), 3u);
    EXPECT_EQ(log.Count("beyond its capacity"), 1);
}

TEST(FixedArrayTest, GrowingValueInitialisesAndClearEmpties)
{
    FixedArray<std::string, 4> array;
    array.push_back("a");
    array.push_back("b");
    array.resize(1);
    // Shrinking to 1 removed "b". Growing again must give empty strings, not the old text still
    // lying in the storage.
    array.resize(3);
    EXPECT_EQ(std::vector<std::string>(array.begin(), array.end()), std::vector<std::string>({"a", "", ""}));
    EXPECT_EQ(array.data(), &array[0]);
    array.clear();
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.begin(), array.end());
}

TEST(VectorMapTest, KeepsKeysSortedAndUniqueWhateverTheInsertOrder)
{
    typedef std::vector<std::pair<int, char>> Pairs;
    // The last order repeats keys 2 and 1, so five inserts must still leave three pairs. Values
    // follow from the keys (1 gives 'b'), so this test cannot tell which of two duplicates was
    // kept; the next one does.
    const std::vector<std::vector<int>> orders = {{1, 2, 3}, {3, 2, 1}, {2, 3, 1}, {2, 1, 2, 3, 1}};
    for (const std::vector<int>& order : orders)
    {
        VectorMap<int, char> map;
        for (int key : order)
            map.insert({key, static_cast<char>('a' + key)});
        EXPECT_EQ(Pairs(map.begin(), map.end()), Pairs({{1, 'b'}, {2, 'c'}, {3, 'd'}})) << order.size();
    }
}

TEST(VectorMapTest, InsertKeepsAnExistingValueAndFindIndexAndEraseWork)
{
    VectorMap<std::string, int> map;
    EXPECT_TRUE(map.insert({"b", 1}).second);
    // A second insert under the same key returns the pair already there, with false, and drops the
    // new value: 1 stays, 2 is lost.
    const auto again = map.insert({"b", 2});
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, 1);

    map["a"] = 5;
    EXPECT_EQ(map["c"], 0);  // a new key gets a value-initialised value
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.begin()->first, "a");
    EXPECT_EQ(map.find("a")->second, 5);
    // "bb" would sort between "b" and "c", and "0" before "a". A search in sorted keys stops at a
    // neighbour in both cases, so it must still compare the key before reporting a match.
    EXPECT_EQ(map.find("bb"), map.end());
    EXPECT_EQ(map.find("0"), map.end());

    EXPECT_EQ(map.erase("b"), 1u);
    EXPECT_EQ(map.erase("b"), 0u);
    EXPECT_EQ(map.find("b"), map.end());
    EXPECT_EQ(map.find("c")->second, 0);
    map.clear();
    EXPECT_TRUE(map.empty());
}
