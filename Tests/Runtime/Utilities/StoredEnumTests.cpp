// The range checks of enumeration values from stored data and scripts: a
// value inside the range is kept silently, one outside it (either side, the
// extremes included) becomes the fallback with one error naming it.
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Utilities/StoredEnum.h"
#include "Tests/Support/LogCapture.h"

namespace
{
enum class Shade : int
{
    Light = 1,
    Mid = 2,
    Dark = 3,
};
}  // namespace

TEST(StoredEnum, ValuesOutsideTheRangeBecomeTheFallbackWithOneError)
{
    struct Case
    {
        int value;
        int expected;
        const char* message;
    };
    const Case cases[] = {
        {1, 1, nullptr},
        {3, 3, nullptr},
        {0, 2, "Shade 0 is out of range (1 to 3); 2 is used"},
        {4, 2, "Shade 4 is out of range (1 to 3); 2 is used"},
        {66, 2, "Shade 66 is out of range (1 to 3); 2 is used"},
        {INT_MIN, 2, "Shade -2147483648 is out of range (1 to 3); 2 is used"},
        {INT_MAX, 2, "Shade 2147483647 is out of range (1 to 3); 2 is used"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ScopedLogCapture log;
        int value = c.value;
        EXPECT_EQ(c.message == nullptr, CheckEnumRange(value, 1, 3, 2, "Shade"));
        EXPECT_EQ(c.expected, value);
        EXPECT_EQ(Shade(c.expected), CheckedEnum(c.value, Shade::Light, Shade::Dark, Shade::Mid, "Shade"));
        EXPECT_EQ(c.message == nullptr ? 0u : 2u, log.lines.size());
        if (c.message != nullptr)
        {
            EXPECT_EQ(2, log.Count(c.message));
        }
    }
}
