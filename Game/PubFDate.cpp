// PubF dates and race times: the sortable date text
// "yyyy/MM/dd HH:mm:ss", its reader (any invalid text reads as now), whole
// seconds between two dates, and race time texts "mm:ss:hh.t" in
// milliseconds.
#include "Game/GameExceptions.h"
#include "Game/PubF.h"

namespace
{
int32_t FieldAt(const vx::String& text, int32_t start, int32_t count)
{
    return vx::Variant(PubF::Val(PubF::Mid(text, start, count))).ToInt32();
}
}

vx::String PubF::DateToStr(DateTime lDate)
{
    return CStr(lDate.Year()) + "/" + TwoDigits(lDate.Month()) + "/" + TwoDigits(lDate.Day()) + " " +
           TwoDigits(lDate.Hour()) + ":" + TwoDigits(lDate.Minute()) + ":" + TwoDigits(lDate.Second());
}

DateTime PubF::StrToDate(const vx::String& lDateStr)
{
    // A text too short to hold the second field is missing a field.
    if (Len(lDateStr) < 19)
        return DateTime::Now();
    const std::optional<DateTime> date =
        DateTime::FromParts(FieldAt(lDateStr, 1, 4), FieldAt(lDateStr, 6, 2), FieldAt(lDateStr, 9, 2),
                            FieldAt(lDateStr, 12, 2), FieldAt(lDateStr, 15, 2), FieldAt(lDateStr, 18, 2));
    return date ? *date : DateTime::Now();
}

int32_t PubF::DateBetweenToSecond(DateTime lFromDate, DateTime lToDate)
{
    // Days, hours, minutes and seconds each carry the difference's sign and
    // are truncated towards zero, so their sum is the whole seconds of the
    // difference, summed in 32-bit arithmetic.
    const int64_t seconds = (lToDate.ticks - lFromDate.ticks) / DateTime::kTicksPerSecond;
    return int32_t(uint32_t(uint64_t(seconds)));
}

int64_t PubF::TimeToNumber(const vx::String& lTime)
{
    struct Field
    {
        int32_t start, count, unit;
    };
    static const Field kFields[] = {{1, 2, 60000}, {4, 2, 1000}, {7, 2, 10}, {10, 1, 1}};
    int64_t total = 0;
    for (const Field& field : kFields)
    {
        double value = 0;
        if (!TryVal(Mid(lTime, field.start, field.count), value))
            throw vx::FormatException(vx::String("Input string was not in a correct format."));
        total += vx::Variant(value * field.unit).ToInt64();
    }
    return total;
}

vx::String PubF::getMonthStr(int32_t lMonth)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return lMonth >= 1 && lMonth <= 12 ? vx::String(kMonths[lMonth - 1]) : vx::String("");
}
