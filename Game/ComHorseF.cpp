// ComHorseF table store and field access, the random draws of horses,
// jockeys and silks, the race choice by class, region and distance band,
// the silk colour palette, and the script registration.
#include "Game/ComHorseF.h"

#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Game/PubF.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// What a table's record texts give, worked once per record text: an entry
// is worked again when its record holds another text (stored again, or the
// tables loaded again). Every race's set-up looks through whole tables.
template <class Value>
class PerRecordText
{
public:
    template <class Work>
    Value& Of(const vx::Ref<vx::Array<vx::String>>& table, int32_t record, Work work)
    {
        if (m_Entries.size() != size_t(table->Length()))
            m_Entries.assign(size_t(table->Length()), Entry());
        Entry& entry = m_Entries[size_t(record)];
        const vx::String& text = (*table)[record];
        if (!entry.read || entry.source.Get() != text.Object().Get())
        {
            entry.source = text.Object();
            entry.value = work(text);
            entry.read = true;
        }
        return entry.value;
    }

    // Whether records 1 on of the table are each the text its entry was
    // worked from (none stored anew since, the table as long as it was):
    // then whatever was worked out of the entries still holds.
    bool HoldsAll(const vx::Ref<vx::Array<vx::String>>& table) const
    {
        if (m_Entries.size() != size_t(table->Length()))
            return false;
        for (size_t j = 1; j < m_Entries.size(); ++j)
            if (!m_Entries[j].read || m_Entries[j].source.Get() != (*table)[int32_t(j)].Object().Get())
                return false;
        return true;
    }

private:
    struct Entry
    {
        vx::Ref<vx::StringObject> source;
        bool read = false;
        Value value{};
    };
    std::vector<Entry> m_Entries;
};

// The first place at or after from where separator stands in text, as
// find gives it. A separator of one code unit (the tables' own is one) is
// looked for four units at a time: a unit equal to it is a zero unit of the
// word XORed with it, and the lowest zero unit found is the first.
size_t FindSeparator(std::u16string_view text, size_t from, std::u16string_view separator)
{
    if (separator.size() != 1 || std::endian::native != std::endian::little)
        return text.find(separator, from);
    const char16_t unit = separator[0];
    const char16_t* units = text.data();
    const size_t n = text.size();
    constexpr uint64_t kOnes = 0x0001000100010001ull, kHighs = 0x8000800080008000ull;
    const uint64_t pattern = kOnes * unit;
    size_t i = from;
    for (; i + 4 <= n; i += 4)
    {
        uint64_t word;
        std::memcpy(&word, units + i, sizeof word);
        const uint64_t x = word ^ pattern;
        if (const uint64_t zero = (x - kOnes) & ~x & kHighs)
            return i + size_t(std::countr_zero(zero)) / 16;
    }
    for (; i < n; ++i)
        if (units[i] == unit)
            return i;
    return std::u16string_view::npos;
}

// PubF.Val of a text of one to fifteen ASCII digits and nothing else is
// the whole number they spell, exactly (a double holds every such number):
// such a text is read here without making a text object of it or going
// through the general number grammar. Any other text (blanks, a sign, a
// point, group commas, letters, nothing at all, more digits) is read by
// PubF.Val itself, so a damaged field reads as it always did.
double NumberOf(std::u16string_view text)
{
    if (!text.empty() && text.size() <= 15)
    {
        int64_t whole = 0;
        bool digits = true;
        for (const char16_t c : text)
        {
            if (c < u'0' || c > u'9')
            {
                digits = false;
                break;
            }
            whole = whole * 10 + (c - u'0');
        }
        if (digits)
            return double(whole);
    }
    return PubF::Val(vx::String(std::u16string(text)));
}

// A record's fields, found once while the slot holds the same text object
// (a loader that stores a record anew is read anew): where each field
// stands in the record's text, under the separator in force when the
// record is first read, as cutting it into fields (PubF.getData2) gives
// them. A field's text is made at its first read as text and kept; a field
// read as a number is read from the record's characters and kept (a race's
// set-up reads some thirty numbers of each of its runners' records), so
// that reading numbers makes no text at all.
constexpr uint8_t kUnread = 0, kKept = 1, kDecoded = 2;

struct RecordField
{
    uint32_t start = 0, length = 0;
    uint8_t numberState = kUnread;  // kUnread, kKept or kDecoded
    double number = 0;
    vx::String text;  // null until the field is first read as text
};

struct SplitRecord
{
    vx::String record;
    std::vector<RecordField> fields;

    std::u16string_view View(const RecordField& field) const
    {
        return record.View().substr(field.start, field.length);
    }
    const vx::String& Text(RecordField& field) const
    {
        if (field.text.IsNull())
            field.text = vx::String(std::u16string(View(field)));
        return field.text;
    }
};

PerRecordText<SplitRecord>& CacheOf(const vx::Ref<vx::Array<vx::String>>& table)
{
    static PerRecordText<SplitRecord> horses, jockeys, shirts, races;
    if (table == ComHorseF::gComHorse)
        return horses;
    if (table == ComHorseF::gComJockey)
        return jockeys;
    if (table == ComHorseF::gComShirt)
        return shirts;
    return races;
}

SplitRecord& SplitOf(const vx::Ref<vx::Array<vx::String>>& table, int32_t record)
{
    return CacheOf(table).Of(table, record, [](const vx::String& text) {
        SplitRecord split;
        split.record = text;
        const std::u16string_view view = text.View();
        const std::u16string_view separator = PubF::gSep.View();
        if (view.empty() || separator.empty())
            return split;
        // Every separator ends a field; what follows the last is none.
        split.fields.reserve(32);
        for (size_t from = 0, at; (at = FindSeparator(view, from, separator)) != std::u16string_view::npos;
             from = at + separator.size())
        {
            RecordField& field = split.fields.emplace_back();
            field.start = uint32_t(from);
            field.length = uint32_t(at - from);
        }
        return split;
    });
}

vx::String FieldValue(const vx::Ref<vx::Array<vx::String>>& table, int32_t record, int32_t field)
{
    if (!table || record < 1 || record >= table->Length() || field < 0)
        return "";
    SplitRecord& split = SplitOf(table, record);
    if (size_t(field) >= split.fields.size())
        return "";
    return PubF::gUTF8ToStr(split.Text(split.fields[size_t(field)]));
}

// A field as its text reads as a number: PubF.Val of what FieldValue
// gives, for any record text, numeric or not. A field in digit-string form
// (PubF.inStr finds the marker in it) is decoded on every read, as
// FieldValue does (the decoding leaves its parts behind in PubF); any other
// field reads as its own characters, kept.
double FieldNumber(const vx::Ref<vx::Array<vx::String>>& table, int32_t record, int32_t field)
{
    if (!table || record < 1 || record >= table->Length() || field < 0)
        return 0;
    SplitRecord& split = SplitOf(table, record);
    if (size_t(field) >= split.fields.size())
        return 0;
    RecordField& at = split.fields[size_t(field)];
    if (at.numberState == kUnread)
    {
        const std::u16string_view text = split.View(at);
        const std::u16string_view marker = PubF::gUTF8.View();
        const bool decoded = !text.empty() && !marker.empty() && text.find(marker) != std::u16string_view::npos;
        at.numberState = decoded ? kDecoded : kKept;
        at.number = decoded ? 0.0 : NumberOf(text);
    }
    if (at.numberState == kDecoded)
        return PubF::Val(PubF::gUTF8ToStr(split.Text(at)));
    return at.number;
}

// What the choice of a race's horses reads of a horse record.
struct HorseChoice
{
    int32_t shortest = 0, longest = 0;
    double grade = 0;
};

// The place just after the count-th (count of 1 or more) unit equal to
// unit at or after from, or npos when the text holds fewer: what finding
// the next one count times gives. Eight units are compared at a time, so
// that the fields before the ones wanted are passed over a block at a
// time, the equal ones in a block taken lowest first.
size_t AfterSeparators(std::u16string_view text, char16_t unit, size_t from, int32_t count)
{
    const char16_t* units = text.data();
    const size_t n = text.size();
    size_t i = from;
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi16(short(unit));
    for (; i + 8 <= n; i += 8)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        // One bit for each unit equal: the low bit of its two.
        for (uint32_t equal = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(block, pattern))) & 0x5555u; equal != 0;
             equal &= equal - 1)
            if (--count == 0)
                return i + size_t(std::countr_zero(equal)) / 2 + 1;
    }
#endif
    for (; i < n; ++i)
        if (units[i] == unit && --count == 0)
            return i + 1;
    return std::u16string_view::npos;
}

// Fields first and first + 1 of a record text as numbers, as a record cut
// into its fields reads them (each field ended by the separator; 0 for one
// the record does not hold; numbers are never digit strings, so no field is
// decoded), found in the text itself: the choice of a race's horses reads two fields of
// every record, and cutting all of a record's fields into texts for them
// was nearly all the cost of a race's first set-up.
void TwoNumberFields(const vx::String& text, int32_t first, double& a, double& b)
{
    a = b = 0;
    const std::u16string_view view = text.View();
    const std::u16string_view separator = PubF::gSep.View();
    if (view.empty() || separator.empty())
        return;
    if (separator.size() == 1 && first >= 0)
    {
        // Field k runs from after the k-th separator to the next one.
        const char16_t unit = separator[0];
        constexpr size_t npos = std::u16string_view::npos;
        const size_t start = first == 0 ? 0 : AfterSeparators(view, unit, 0, first);
        const size_t middle = start == npos ? npos : AfterSeparators(view, unit, start, 1);
        if (middle == npos)
            return;
        a = NumberOf(view.substr(start, middle - 1 - start));
        const size_t end = AfterSeparators(view, unit, middle, 1);
        if (end != npos)
            b = NumberOf(view.substr(middle, end - 1 - middle));
        return;
    }
    int32_t field = 0;
    for (size_t from = 0, at; (at = FindSeparator(view, from, separator)) != std::u16string_view::npos;
         from = at + separator.size(), ++field)
    {
        if (field == first || field == first + 1)
        {
            (field == first ? a : b) = NumberOf(view.substr(from, at - from));
            if (field == first + 1)
                return;
        }
    }
}

PerRecordText<HorseChoice>& HorseChoices()
{
    static PerRecordText<HorseChoice> choices;
    return choices;
}

const HorseChoice& ChoiceOf(int32_t record)
{
    const auto& table = ComHorseF::gComHorse;
    return HorseChoices().Of(table, record, [&](const vx::String& text) {
        HorseChoice choice;
        double shortest = 0, longest = 0;
        TwoNumberFields(text, 9, shortest, longest);
        choice.shortest = vx::Variant(shortest).ToInt32();
        choice.longest = vx::Variant(longest).ToInt32();
        // Left(text, 1) is the text's first character, or nothing.
        choice.grade = NumberOf(text.View().substr(0, 1));
        return choice;
    });
}

// The first character of a record read as a number, cut to an integer:
// the grade, which every record holds as its first field of one digit.
int32_t GradeOf(const vx::String& record)
{
    return vx::Variant(NumberOf(record.View().substr(0, 1))).ToInt32();
}

// A jockey record's grade.
int32_t JockeyGradeOf(int32_t record)
{
    static PerRecordText<int32_t> grades;
    return grades.Of(ComHorseF::gComJockey, record, [](const vx::String& text) { return GradeOf(text); });
}

// Draws count different candidates (list entries 1 to n, entry 0 unused)
// the game's way: position Int(Rnd * n) + 1, a repeat discarded; every
// attempt takes one value of PubF.Rnd.
vx::Ref<vx::Array<int32_t>> DrawDistinct(const std::vector<int32_t>& candidates, int32_t count)
{
    auto result = vx::New<vx::Array<int32_t>>(count);
    const PubF::HeldSeedTurns held;
    const int32_t n = int32_t(candidates.size()) - 1;
    std::vector<bool> used(candidates.size(), false);
    int32_t filled = 0;
    int32_t attempts = 0;
    while (filled < count && filled < n)
    {
        const float r = PubF::Rnd();
        int32_t k = vx::Variant(PubF::Int(vx::Variant(r * float(n))) + 1.0f).ToInt32();
        if (k < 1 || k > n)
            k = k < 1 ? 1 : n;
        if (used[size_t(k)] && ++attempts >= ComHorseF::kDrawAttempts)
        {
            k = 1;
            while (used[size_t(k)])
                ++k;
        }
        if (used[size_t(k)])
            continue;
        used[size_t(k)] = true;
        (*result)[filled++] = candidates[size_t(k)];
        attempts = 0;
    }
    return result;
}
}

void ComHorseF::ClassInit()
{
    gComHorse = vx::New<vx::Array<vx::String>>(kHorseSlots);
    gComJockey = vx::New<vx::Array<vx::String>>(kJockeySlots);
    gComShirt = vx::New<vx::Array<vx::String>>(kShirtSlots);
    gRaceList = vx::New<vx::Array<vx::String>>(kRaceSlots);
}

void ComHorseF::LoadAll()
{
    LoadComShirt();
    LoadComHorse();
    LoadComJockey();
    LoadRaceList();
}

vx::String ComHorseF::getHorseValue(int32_t lHorseNo, int32_t lField) { return FieldValue(gComHorse, lHorseNo, lField); }

vx::String ComHorseF::getJockeyValue(int32_t lJockeyNo, int32_t lField)
{
    return FieldValue(gComJockey, lJockeyNo, lField);
}

double ComHorseF::getHorseNumber(int32_t lHorseNo, int32_t lField) { return FieldNumber(gComHorse, lHorseNo, lField); }

double ComHorseF::getJockeyNumber(int32_t lJockeyNo, int32_t lField)
{
    return FieldNumber(gComJockey, lJockeyNo, lField);
}

vx::String ComHorseF::getRaceListValue(int32_t lRaceNo, int32_t lField)
{
    if (lField == 0 && PubF::gLang >= 2 && PubF::gLang <= 4)
        lField = PubF::gLang - 1;
    return FieldValue(gRaceList, lRaceNo, lField);
}

vx::Ref<vx::Array<int32_t>> ComHorseF::RandomHorse(int32_t lNoofHorse, int32_t lMinGrade, int32_t lMaxGrade,
                                                   int32_t lDistance)
{
    const int32_t distance = lDistance == 1650 ? 1600 : lDistance;
    // The candidates of a choice, kept while every horse record is the text
    // they were chosen from: every race's set-up asks for its class's
    // choice, and going through the whole table for it again cost more
    // than all the rest of the draw.
    struct Kept
    {
        int32_t minGrade, maxGrade, distance;
        std::vector<int32_t> candidates;
    };
    static std::vector<Kept> kept;
    constexpr size_t kMostKept = 16;
    if (!kept.empty() && !HorseChoices().HoldsAll(gComHorse))
        kept.clear();
    for (const Kept& choice : kept)
        if (choice.minGrade == lMinGrade && choice.maxGrade == lMaxGrade && choice.distance == distance)
            return DrawDistinct(choice.candidates, lNoofHorse < 0 ? 0 : lNoofHorse);
    std::vector<int32_t> candidates{0};
    for (int32_t j = 1; j < gComHorse->Length(); ++j)
    {
        const HorseChoice& choice = ChoiceOf(j);
        int32_t shortest = choice.shortest;
        int32_t longest = choice.longest;
        if (shortest == 1200)
            shortest = 1000;
        if (longest == 2000)
            longest = 2400;
        const double grade = choice.grade;
        if (lMinGrade <= grade && grade <= lMaxGrade && shortest <= distance && distance <= longest)
            candidates.push_back(j);
    }
    // A table of one record or none has no entries to hold its choice.
    if (gComHorse->Length() < 2)
        return DrawDistinct(candidates, lNoofHorse < 0 ? 0 : lNoofHorse);
    if (kept.size() == kMostKept)
        kept.clear();
    kept.push_back({lMinGrade, lMaxGrade, distance, std::move(candidates)});
    return DrawDistinct(kept.back().candidates, lNoofHorse < 0 ? 0 : lNoofHorse);
}

vx::Ref<vx::Array<int32_t>> ComHorseF::RandomJockey(int32_t lNoofJockey, int32_t lMinGrade, int32_t lMaxGrade)
{
    std::vector<int32_t> candidates{0};
    for (int32_t j = 1; j < gComJockey->Length(); ++j)
    {
        const int32_t grade = JockeyGradeOf(j);
        if (lMinGrade <= grade && grade <= lMaxGrade)
            candidates.push_back(j);
    }
    return DrawDistinct(candidates, lNoofJockey < 0 ? 0 : lNoofJockey);
}

vx::String ComHorseF::RandomShirt()
{
    const float r = PubF::Rnd();
    const int32_t n = gComShirt->Length() - 1;
    int32_t k = vx::Variant(PubF::Int(vx::Variant(r * float(n))) + 1.0f).ToInt32();
    if (k < 1 || k > n)
        k = k < 1 ? 1 : n;
    return (*gComShirt)[k];
}

vx::Ref<vx::Array<int32_t>> ComHorseF::getRaceList(int32_t lClass, int32_t lINT, int32_t lDistance)
{
    auto result = vx::New<vx::Array<int32_t>>(8);
    int32_t shortest = 0, longest = 0;
    if (lDistance == 1)
        shortest = 1000, longest = 1200;
    else if (lDistance == 2)
        shortest = 1400, longest = 1650;
    else if (lDistance == 3)
        shortest = 1800, longest = 2400;
    int32_t matches = 0;
    for (int32_t j = 1; j < gRaceList->Length(); ++j)
    {
        const int32_t raceClass = vx::Variant(PubF::Val(getRaceListValue(j, 6))).ToInt32();
        const int32_t region = vx::Variant(PubF::Val(getRaceListValue(j, 7))).ToInt32();
        const int32_t distance = vx::Variant(PubF::Val(getRaceListValue(j, 4))).ToInt32();
        if (raceClass != lClass || region != lINT || distance < shortest || distance > longest)
            continue;
        // The programme never holds more than seven races of one choice;
        // more would have no row to go to.
        if (matches + 1 >= result->Length())
            break;
        (*result)[++matches] = j;
    }
    return result;
}

VexelEngine::Color ComHorseF::getJockeyColor(int32_t lColor)
{
    static const VexelEngine::Color kPalette[] = {
        {0, 0, 0, 1},                       // 1
        {0.29412f, 0.29412f, 0.2549f, 1},   // 2
        {0.09803f, 0.09803f, 0, 1},         // 3
        {0, 0.2549f, 0.09803f, 1},          // 4
        {0, 0.90196f, 0.90196f, 1},         // 5
        {0.21568f, 0.88235f, 0.7647f, 1},   // 6
        {1, 0.21568f, 0.88235f, 1},         // 7
        {0.64705f, 0, 0.68627f, 1},         // 8
        {0.88235f, 0.64705f, 1, 1},         // 9
        {0.84313f, 0.84313f, 0.19607f, 1},  // 10
        {0.49019f, 0.09803f, 0, 1},         // 11
        {0.88235f, 0.7647f, 0.49019f, 1},   // 12
        {0, 0.49804f, 0, 1},                // 13
        {0.49804f, 1, 0.49804f, 1},         // 14
        {0, 0, 1, 1},                       // 15
        {0, 0.21568f, 1, 1},                // 16
        {0, 0, 0.39215f, 1},                // 17
        {0, 0.49804f, 1, 1},                // 18
        {0.2549f, 0.74509f, 1, 1},          // 19
        {0.72549f, 0.72549f, 0.72549f, 1},  // 20
        {1, 0.2549f, 0, 1},                 // 21
        {0.0902f, 0.26667f, 0.74118f, 1},   // 22
        {0, 0.47451f, 0.28235f, 1},         // 23
    };
    if (lColor >= 1 && lColor <= 23)
        return kPalette[lColor - 1];
    return VexelEngine::Color(0, 0, 0, 1);
}

namespace
{
// Runs after the fields are constructed: they are defined in the header.
const bool kComHorseFClassInitialised = (ComHorseF::ClassInit(), true);
}

VX_REGISTER_CLASS(ComHorseF, "", "Assembly-CSharp.dll")
{
    (void)kComHorseFClassInitialised;
    VX_FIELD(gComHorse);
    VX_FIELD(gComJockey);
    VX_FIELD(gComShirt);
    VX_FIELD(gRaceList);
    VX_METHOD(LoadComHorse);
    VX_METHOD(LoadComJockey);
    VX_METHOD(LoadComShirt);
    VX_METHOD(LoadRaceList);
    VX_METHOD(getHorseValue);
    VX_METHOD(getJockeyValue);
    VX_METHOD(getRaceListValue);
    VX_METHOD(RandomHorse);
    VX_METHOD(RandomJockey);
    VX_METHOD(RandomShirt);
    VX_METHOD(getRaceList);
    VX_METHOD(getJockeyColor);
    VX_METHOD(Main);
}
