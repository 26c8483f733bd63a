// Date texts, their reader with its fall-back to now, seconds between
// dates, race times and month names.
#include "Game/GameExceptions.h"
#include "GameTestSupport.h"

namespace
{
// Fixture that pins the game's local clock to 2020/06/01 12:00:00, so a reader that falls back to
// now gives one exact value to compare with. At builds the dates for both the inputs and the
// expectations.
class PubFDate : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        GetGameEngine().localNowTicks = [] { return At(2020, 6, 1, 12, 0, 0).ticks; };
    }
    static DateTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        // For real dates only: FromParts gives an empty result for an impossible one, such as
        // 1900/02/29, and value() needs a filled one.
        return DateTime::FromParts(y, mo, d, h, mi, s, ms).value();
    }
};

TEST_F(PubFDate, DateToStrWritesTheSortableLayout)
{
    EXPECT_EQ(U8(PubF::DateToStr(At(2015, 3, 7, 9, 5, 0))), "2015/03/07 09:05:00");
    // Milliseconds are cut, not rounded: rounding 999 ms up would still show the same day but
    // 00:00:01.
    EXPECT_EQ(U8(PubF::DateToStr(At(2015, 12, 31, 0, 0, 0, 999))), "2015/12/31 00:00:00");
    EXPECT_EQ(U8(PubF::DateToStr(At(2024, 2, 29, 23, 59, 59))), "2024/02/29 23:59:59");
    // The year is not padded to four digits, while month and day are padded to two.
    EXPECT_EQ(U8(PubF::DateToStr(At(1, 1, 1, 0, 0, 0))), "1/01/01 00:00:00");
    EXPECT_EQ(U8(PubF::DateToStr(At(9999, 12, 31, 23, 59, 59))), "9999/12/31 23:59:59");
}

TEST_F(PubFDate, StrToDateReadsBackWhatDateToStrWrote)
{
    // These dates have whole seconds because the text carries no fraction; a date with
    // milliseconds would not compare equal after the round trip.
    for (const DateTime date : {At(2015, 3, 7, 9, 5, 0), At(2000, 2, 29, 23, 59, 59), At(1999, 12, 31, 0, 0, 1)})
        EXPECT_EQ(PubF::StrToDate(PubF::DateToStr(date)), date) << U8(PubF::DateToStr(date));
    // The reader goes by digit positions: other separators in the same places are accepted.
    EXPECT_EQ(PubF::StrToDate("2015-03-07T09:05:00"), At(2015, 3, 7, 9, 5, 0));
}

TEST_F(PubFDate, InvalidDateTextsGiveNow)
{
    const DateTime now = At(2020, 6, 1, 12, 0, 0);
    // Fields just out of range (month 13 or 0, February 30, hour 24, second 60), then texts that
    // are too short, the last by a single digit.
    for (const char* text : {"", "2015/13/07 09:05:00", "2015/02/30 00:00:00", "0000/01/01 00:00:00",
                             "2015/03/07 24:00:00", "2015/03/07 09:60:00", "2015/03/07 09:05:60", "2015/03/07",
                             "2015/00/07 09:05:00", "2015/03/00 09:05:00", "garbage text here!!", "2015/03/07 09:05:0"})
        EXPECT_EQ(PubF::StrToDate(text), now) << text;
    EXPECT_EQ(PubF::StrToDate(vx::String()), now);
}

TEST_F(PubFDate, SecondsBetweenDatesTruncateTowardsZero)
{
    const DateTime from = At(2015, 3, 7, 10, 0, 0);
    // 90.9 seconds apart: truncation gives 90 one way and -90 the other, where rounding down would
    // give -91.
    const DateTime to = At(2015, 3, 7, 10, 1, 30, 900);
    EXPECT_EQ(PubF::DateBetweenToSecond(from, to), 90);
    EXPECT_EQ(PubF::DateBetweenToSecond(to, from), -90);
    // One hour left of the 6th, 24 of the 7th and one of the 8th.
    EXPECT_EQ(PubF::DateBetweenToSecond(At(2015, 3, 6, 23, 0, 0), At(2015, 3, 8, 1, 0, 0)), 26 * 3600);
    EXPECT_EQ(PubF::DateBetweenToSecond(from, from), 0);
}

TEST_F(PubFDate, SecondsBetweenDatesWrapBeyond32Bits)
{
    const DateTime from = At(1900, 1, 1, 0, 0, 0);
    const DateTime to = At(2000, 1, 1, 0, 0, 0);
    // 36524 days make 3155673600 seconds, above the int32_t maximum of 2147483647. Less 2^32 this
    // is the expected -1139293696.
    const int64_t seconds = (to.ticks - from.ticks) / DateTime::kTicksPerSecond;
    EXPECT_EQ(PubF::DateBetweenToSecond(from, to), int32_t(seconds - (int64_t(1) << 32)));
}

TEST_F(PubFDate, TimeToNumberReadsRaceTimes)
{
    EXPECT_EQ(PubF::TimeToNumber("01:02:00.0"), 62000);
    EXPECT_EQ(PubF::TimeToNumber("02:45:00.0"), 165000);
    // The fields are minutes, seconds, hundredths and thousandths: 59 * 1000 + 99 * 10 + 9 = 59999
    // milliseconds.
    EXPECT_EQ(PubF::TimeToNumber("00:59:99.9"), 59999);
    // Separators are skipped without a check: 60000 + 2000 + 30 + 4.
    EXPECT_EQ(PubF::TimeToNumber("01x02y03z4"), 62034);
}

TEST_F(PubFDate, TimeToNumberFailsOnAFieldThatIsNoNumber)
{
    EXPECT_THROW(PubF::TimeToNumber("ab:02:00.0"), vx::FormatException);
    // Fails because the text ends before the hundredths.
    EXPECT_THROW(PubF::TimeToNumber("01:02"), vx::FormatException);
    EXPECT_THROW(PubF::TimeToNumber(""), vx::FormatException);
}

TEST_F(PubFDate, MonthNames)
{
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(U8(PubF::getMonthStr(month)), names[month - 1]);
    EXPECT_EQ(U8(PubF::getMonthStr(0)), "");
    EXPECT_EQ(U8(PubF::getMonthStr(13)), "");
}

TEST(DateTimeValue, SplitsBackIntoItsFields)
{
    // Takes in both ends of the year range, century years without a leap day (100, 1900) and with
    // one (400, 1600, 2000). Days 1 and 28 exist in every month.
    for (int year : {1, 4, 100, 400, 1600, 1900, 2000, 2023, 2024, 9999})
        for (int month = 1; month <= 12; ++month)
            for (int day : {1, 28})
            {
                const DateTime date = DateTime::FromParts(year, month, day, 13, 14, 15).value();
                ASSERT_EQ(date.Year(), year);
                ASSERT_EQ(date.Month(), month);
                ASSERT_EQ(date.Day(), day);
                ASSERT_EQ(date.Hour() * 10000 + date.Minute() * 100 + date.Second(), 131415);
            }
    EXPECT_EQ(DateTime::FromParts(2000, 12, 31, 0, 0, 0)->Day(), 31);
    EXPECT_EQ(DateTime::FromParts(2001, 1, 1, 0, 0, 0)->ticks - DateTime::FromParts(2000, 1, 1, 0, 0, 0)->ticks,
              366 * DateTime::kTicksPerDay);
    EXPECT_FALSE(DateTime::FromParts(1900, 2, 29, 0, 0, 0));
    EXPECT_TRUE(DateTime::FromParts(2000, 2, 29, 0, 0, 0));
}

TEST(DateTimeValue, NowFollowsTheLocalClock)
{
    // This test has no fixture, so it resets the engine table itself to read the real clock rather
    // than a pinned one.
    ResetGameEngine();
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    const DateTime now = DateTime::Now();
    EXPECT_EQ(now.Year(), local.tm_year + 1900);
    EXPECT_EQ(now.Month(), local.tm_mon + 1);
    // One minute of slack, as the minute may turn between the two clock readings.
    EXPECT_NEAR(now.Hour() * 60 + now.Minute(), local.tm_hour * 60 + local.tm_min, 1);
}
}
