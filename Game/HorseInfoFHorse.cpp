// HorseInfoF horse record: the 80-field line of one horse slot, its
// checksum, its loading (with the charge for a race left unfinished), the
// limits that a loaded horse is pulled into, and the loading of the whole
// stable.
#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/ScrambleKeys.h"
#include "Game/TrainF.h"

namespace
{
enum class FieldKind
{
    Filler,
    Number,
    Text,
    Digits
};

struct HorseField
{
    int32_t index;
    FieldKind kind;
    vx::Ref<vx::Array<int32_t>>* numbers;
    vx::Ref<vx::Array<vx::String>>* texts;
};

#define VX_HORSE_FIELD_FILLER(index) {index, FieldKind::Filler, nullptr, nullptr},
#define VX_HORSE_FIELD_NUMBER(index, name) {index, FieldKind::Number, &HorseInfoF::name, nullptr},
#define VX_HORSE_FIELD_TEXT(index, name) {index, FieldKind::Text, nullptr, &HorseInfoF::name},
#define VX_HORSE_FIELD_DIGITS(index, name) {index, FieldKind::Digits, nullptr, &HorseInfoF::name},
const HorseField kHorseFields[] = {
    VX_HORSE_RECORD(VX_HORSE_FIELD_FILLER, VX_HORSE_FIELD_NUMBER, VX_HORSE_FIELD_TEXT, VX_HORSE_FIELD_DIGITS)};
static_assert(std::size(kHorseFields) == HorseInfoF::kHorseRecordFields);

// The index of a number field of the record.
int32_t FieldIndex(const vx::Ref<vx::Array<int32_t>>* numbers)
{
    for (const HorseField& field : kHorseFields)
        if (field.numbers == numbers)
            return field.index;
    return -1;
}

// A damaged record may hold a counter at its limit: the charge counts on
// the way the game's integers do, without the undefined behaviour of a
// signed overflow in C++.
template <class Integer>
void Increase(Integer& value, Integer by)
{
    using Unsigned = std::make_unsigned_t<Integer>;
    value = Integer(Unsigned(value) + Unsigned(by));
}

// Charges slot n for a race it was entered in and never finished: counted
// as lost, aged by one race, weakened, and saved with the mark cleared so
// that it is charged once.
void SettleUnfinishedRace(int32_t n)
{
    using H = HorseInfoF;
    H::getUserCredits();
    Increase((*H::gHORAgeRace)[n], 1);
    int32_t& ageTrain = (*H::gHORAgeTrain)[n];
    Increase(ageTrain, 6);
    if (ageTrain >= 60)
    {
        ageTrain -= 60;
        int32_t& age = (*H::gHORAge)[n];
        Increase(age, 1);
        if (age >= 10)
            age = 10;
    }
    for (auto* ability : {&H::gHORStarting, &H::gHORTurnRound, &H::gHORControl})
        (**ability)[n] = TrainF::AddControl((**ability)[n], -15);
    const vx::String& period = (*H::gHORPeriod)[n];
    const int32_t ageRace = (*H::gHORAgeRace)[n];
    (*H::gHORMaxSpeed)[n] = TrainF::AddHorseSpeed(period, ageRace, (*H::gHORMaxSpeed)[n], (*H::gHORBMaxSpeed)[n], -8);
    (*H::gHORTopPower)[n] = TrainF::AddTopPower(period, ageRace, (*H::gHORTopPower)[n], (*H::gHORBTopPower)[n], -30);
    (*H::gHORAllowTrain)[n] = TrainF::AddAllowTrain((*H::gHORAllowTrain)[n], (*H::gHORBAllowTrain)[n], -5);
    Increase((*H::gHORLost)[n], 1);
    (*H::gHORisRacing)[n] = 0;
    (*H::gHORReserved5)[n] = "";
    (*H::gHORReserved6)[n] = "";
    Increase(H::gUserLost, int64_t(1));

    H::SaveHorseInfo(n);
    H::SaveUserInfo();
    H::ReEncodeData();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    H::DataSave();
}

// A slot whose id, age, base training allowance and proper-weight bounds
// are all 0 holds no horse.
bool IsBlankSlot(int32_t n)
{
    using H = HorseInfoF;
    return (*H::gHORID)[n] == 0 && (*H::gHORAge)[n] == 0 && (*H::gHORBAllowTrain)[n] == 0 &&
           (*H::gHORBWeight1)[n] == 0 && (*H::gHORBWeight2)[n] == 0;
}

// The special training is held scrambled, and a scrambled text may hold the
// record's separator among its characters: stored as it is, it would split
// its field in two and move every later field one place on, and the record
// would not read back (the horse lost at the next start). Such a text is
// the same plain text scrambled again with the first key and start whose
// result holds no separator; no random value is drawn, so the draws of a
// seeded race stay as they were. A text that does not descramble is left.
vx::String WithoutSeparator(const vx::String& scrambled)
{
    const std::u16string_view separator = PubF::gSep.View();
    if (scrambled.IsNull() || scrambled.View().find(separator) == std::u16string_view::npos)
        return scrambled;
    const vx::String plain = PubF::DecodeStr(scrambled);
    if (plain.Length() == 0)
        return scrambled;
    for (int32_t key = 1; key <= ScrambleKeys::kKeyCount; ++key)
        for (int32_t start = 1; start <= 60; ++start)
        {
            vx::String text = PubF::EncodeWith(plain, key, start);
            if (text.Length() > 0 && text.View().find(separator) == std::u16string_view::npos)
                return text;
        }
    return scrambled;
}

template <class Element>
void MoveEntry(const vx::Ref<vx::Array<Element>>& values, int32_t from, int32_t to)
{
    (*values)[to] = (*values)[from];
}
}

void HorseInfoF::MoveHorseSlot(int32_t from, int32_t to)
{
    for (const HorseField& field : kHorseFields)
    {
        if (field.numbers)
            MoveEntry(*field.numbers, from, to);
        else if (field.texts)
            MoveEntry(*field.texts, from, to);
    }
#define VX_HORSE_MOVE_ARRAY(name) MoveEntry(name, from, to);
#define VX_HORSE_MOVE_VECTOR(name) name.at(size_t(to)) = name.at(size_t(from));
    VX_HORSE_MEMORY_ARRAYS(VX_HORSE_MOVE_ARRAY, VX_HORSE_MOVE_VECTOR)
#undef VX_HORSE_MOVE_ARRAY
#undef VX_HORSE_MOVE_VECTOR
}

void HorseInfoF::getAllHorse()
{
    if (gUserNoofHorse < 1)
        return;
    for (int32_t i = 1; i <= gUserNoofHorse; ++i)
        if (i < HorseSlots())
            getHorseInfo(i);
    bool retired = true;
    while (retired)
    {
        retired = false;
        for (int32_t i = 1; i <= gUserNoofHorse && !retired; ++i)
        {
            if (i >= HorseSlots() || !IsBlankSlot(i))
                continue;
            ChangeCurHORNo(i);
            RetireHorse();
            retired = true;
        }
    }
    if (gCurHORNo < 1 || gCurHORNo > gUserNoofHorse)
        ChangeCurHORNo(1);
    CalHorseListStartNo();
}

vx::String HorseInfoF::HorseLine(int32_t n)
{
    // Built in one buffer: a script string is copied whole by every append.
    std::u16string line;
    for (const HorseField& field : kHorseFields)
    {
        switch (field.kind)
        {
        case FieldKind::Filler: line += PubF::RndShortStrNo().View(); break;
        case FieldKind::Number: line += PubF::CStr((**field.numbers)[n]).View(); break;
        case FieldKind::Text: line += (**field.texts)[n].View(); break;
        case FieldKind::Digits: line += PubF::gStrToUTF8((**field.texts)[n]).View(); break;
        }
        line += PubF::gSep.View();
    }
    return vx::String(std::move(line));
}

void HorseInfoF::SaveHorseInfo(int32_t n)
{
    vx::String& special = (*gHORSpecialTrain)[n];
    special = WithoutSeparator(special);
    const vx::String line = HorseLine(n);
    (*gSecHorseCheckSum)[n] = PubF::StrToAsc(line);
    (*gSaveHorseKey)[n] = SaveKeyData((*gSaveHorseKey)[n], line);
}

std::u16string HorseInfoF::HorseRecordLayout()
{
    static const char16_t kLetters[] = {u'F', u'N', u'T', u'D'};
    std::u16string layout;
    for (const HorseField& field : kHorseFields)
        layout += kLetters[int(field.kind)];
    return layout;
}

void HorseInfoF::getHorseInfo(int32_t n)
{
    if (n < 1 || n >= HorseSlots())
        return;
    const std::string what = "Horse record of slot " + std::to_string(n);
    // Without a stored checksum the record that reads back whole is taken,
    // and its checksum rebuilt from it.
    const bool verified = !gSecurityRecordLost && n <= gSecurityChecksumCount;
    const int64_t checksum = (*gSecHorseCheckSum)[n];
    vx::String line;
    RecordRead read = ReadWholeRecord((*gSaveHorseKey)[n], RecordKind::Horse, what, &line);
    if (read == RecordRead::Whole && verified && PubF::StrToAsc(line) != checksum)
    {
        SetAside((*gSaveHorseKey)[n], what, "does not match its checksum");
        read = RecordRead::Damaged;
    }
    // A record that lost its key is known by its checksum.
    if (read != RecordRead::Whole && verified && checksum != 0)
        for (const FoundRecord& found : LostRecords(RecordKind::Horse))
            if (PubF::StrToAsc(found.plain) == checksum)
            {
                (*gSaveHorseKey)[n] = TakeBack(found.key);
                NoteStoreDamage(what + " found under key " + found.key.ToUTF8() + "; it is the slot's record again");
                line = found.plain;
                read = RecordRead::Whole;
                break;
            }
    if (read != RecordRead::Whole)
    {
        NoteStoreDamage(what + (read == RecordRead::Missing ? " is missing" : " is damaged and was not loaded"));
        return;
    }
    if (!verified)
    {
        NoteStoreDamage(what + " loaded without a stored checksum; its checksum is rebuilt");
        (*gSecHorseCheckSum)[n] = PubF::StrToAsc(line);
    }
    PubF::gArr = PubF::getData2(line, PubF::gSep);
    for (const HorseField& field : kHorseFields)
    {
        if (field.kind == FieldKind::Number)
            (**field.numbers)[n] = ArrayInt(field.index);
        else if (field.kind != FieldKind::Filler)
            (**field.texts)[n] = PubF::ArrayStr(PubF::gArr, field.index, field.kind == FieldKind::Digits);
    }
    int32_t& coat = (*gHORHR)[n];
    if (coat < 1 || coat > 12)
        coat = 6;
    int32_t& mane = (*gHORHair)[n];
    if (mane < 1 || mane > 6)
        mane = 5;
    CheckHorseValid(n);
    if ((*gHORisRacing)[n] == 1)
        SettleUnfinishedRace(n);
}

int32_t HorseInfoF::RebuiltHorseCount()
{
    for (int32_t n = HorseSlots() - 1; n >= 1; --n)
    {
        const vx::String line = PeekRecord((*gSaveHorseKey)[n], RecordKind::Horse);
        if (line.Length() == 0)
            continue;
        const bool verified = !gSecurityRecordLost && n <= gSecurityChecksumCount;
        if (!verified || ((*gSecHorseCheckSum)[n] != 0 && PubF::StrToAsc(line) == (*gSecHorseCheckSum)[n]))
            return n;
    }
    return 0;
}

// Runs with the checksums of the security record in memory, or with
// gSecurityRecordLost set when there is none.
int32_t HorseInfoF::TakeBackHorseRecords()
{
    // The horses in the order of their ids (the server issues them in the
    // order horses come, which is the stable's order unless the player
    // moved them); of two records of one horse, the one that ran more races
    // comes first.
    std::vector<FoundRecord> lost = LostRecords(RecordKind::Horse);
    const int32_t idAt = FieldIndex(&gHORID), racesAt = FieldIndex(&gHORAgeRace);
    auto order = [&](const FoundRecord& record) {
        return std::pair(FieldInt64(record.plain, idAt), -FieldInt64(record.plain, racesAt));
    };
    std::stable_sort(lost.begin(), lost.end(), [&](const FoundRecord& a, const FoundRecord& b) { return order(a) < order(b); });
    std::vector<FoundRecord> placed;
    if (!gSecurityRecordLost)
    {
        // Each slot takes the first record with its checksum: sums of
        // different lines can be equal, and then the order above decides.
        for (int32_t n = 1; n < HorseSlots(); ++n)
        {
            const int64_t checksum = n <= gSecurityChecksumCount ? (*gSecHorseCheckSum)[n] : 0;
            const auto found = std::find_if(lost.begin(), lost.end(), [&](const FoundRecord& record) {
                return checksum != 0 && PubF::StrToAsc(record.plain) == checksum;
            });
            placed.push_back(found == lost.end() ? FoundRecord() : *found);
            if (found != lost.end())
                lost.erase(found);
        }
    }
    else
    {
        // Without checksums the horses go in that order, one record each.
        for (const FoundRecord& record : lost)
            if ((placed.empty() || order(placed.back()).first != order(record).first) &&
                int32_t(placed.size()) + 1 < HorseSlots())
                placed.push_back(record);
    }
    int32_t count = 0;
    for (int32_t n = 1; n < HorseSlots(); ++n)
    {
        const bool found = size_t(n) <= placed.size() && placed[size_t(n - 1)].key.Length() > 0;
        (*gSaveHorseKey)[n] = found ? TakeBack(placed[size_t(n - 1)].key) : genSaveKey();
        count += found ? 1 : 0;
    }
    return count;
}

int32_t HorseInfoF::HeldHorseValue(const vx::Ref<vx::Array<int32_t>>& field, int64_t value)
{
    struct Range
    {
        const vx::Ref<vx::Array<int32_t>>* field;
        int32_t low, high;
    };
    // The upper bounds are those of the loaded horse's check (the highest
    // grade's), the skills' that of the race (100); the lower ones keep the
    // race's sums (speed plus its bonus, skills plus three times the
    // equipment, the win counts of the handicap) and its table lookups
    // defined.
    static const Range kRanges[] = {
        {&gHORGrade, 3, 6},          {&gHORPoint, 0, 9999},          {&gHORHR, 1, 12},
        {&gHORHair, 1, 6},           {&gHORHA, 0, 5},                {&gHORHB, 0, 5},
        {&gHORHC, 0, 5},             {&gHORHD, 0, 5},                {&gHORMaxSpeed, 0, 990},
        {&gHORBMaxSpeed, 0, 990},    {&gHORAddMaxSpeed, -990, 2},    {&gHORTopPower, 0, 382},
        {&gHORBTopPower, 0, 382},    {&gHORAddTopPower, -382, 50},   {&gHORStarting, 0, 100},
        {&gHORControl, 0, 100},      {&gHORTurnRound, 0, 100},        {&gHORAge, 0, 99},
        {&gHORAgeRace, 0, 9999},     {&gHORWeight, 0, 9999},         {&gHORBWeight1, 0, 9999},
        {&gHORBWeight2, 0, 9999},    {&gHORDistance, 1000, 2400},    {&gHORMinDistance, 0, 2400},
        {&gHORMaxDistance, 0, 2400}, {&gHORG1, 0, 99999},            {&gHORG2, 0, 99999},
        {&gHORG3, 0, 99999},         {&gHORRunningMethod, 1, 4},     {&gHORRMPos, 1, 99},
        {&gHORAllowTrain, 0, 15},    {&gHORBAllowTrain, 0, 15}};
    for (const Range& range : kRanges)
        if (range.field == &field)
            return int32_t(std::clamp<int64_t>(value, range.low, range.high));
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void HorseInfoF::CheckHorseValid(int32_t n)
{
    auto lower = [](int32_t& value, int32_t limit, int32_t replacement) {
        if (value > limit)
            value = replacement;
    };
    auto cap = [&](int32_t& value, int32_t limit) { lower(value, limit, limit); };

    int32_t& grade = (*gHORGrade)[n];
    if (grade < 3 || grade > 6)
        grade = 3;

    cap((*gHORStarting)[n], 80);
    cap((*gHORTurnRound)[n], 80);
    cap((*gHORControl)[n], 80);

    struct GradeRow
    {
        int32_t speedLimit, speedReplacement, powerLimit, powerReplacement;
    };
    static const GradeRow kGradeRows[] = {{984, 979, 375, 345}, {987, 982, 375, 345}, {987, 982, 380, 350}, {990, 983, 382, 352}};
    const GradeRow& row = kGradeRows[grade - 3];
    lower((*gHORBMaxSpeed)[n], row.speedLimit, row.speedReplacement);
    cap((*gHORMaxSpeed)[n], (*gHORBMaxSpeed)[n]);
    lower((*gHORBTopPower)[n], row.powerLimit, row.powerReplacement);
    cap((*gHORTopPower)[n], (*gHORBTopPower)[n]);

    lower((*gHORAddMaxSpeed)[n], 2, 0);
    lower((*gHORAddTopPower)[n], 50, 0);

    int32_t& minDistance = (*gHORMinDistance)[n];
    int32_t& maxDistance = (*gHORMaxDistance)[n];
    int32_t& distance = (*gHORDistance)[n];
    auto stepOf200 = [](int32_t value, int32_t longest) { return value >= 1000 && value <= longest && value % 200 == 0; };
    if (!stepOf200(minDistance, 1800))
        minDistance = 0;
    if (!stepOf200(maxDistance, 2400))
        maxDistance = 0;
    if (minDistance == 0 && maxDistance == 0)
    {
        minDistance = 1000;
        maxDistance = 1200;
        distance = 1000;
    }
    else if (minDistance == 0)
        distance = minDistance = maxDistance;
    else if (maxDistance == 0)
        distance = maxDistance = minDistance;
    if (minDistance > maxDistance)
        distance = minDistance = maxDistance;

    int32_t& method = (*gHORRunningMethod)[n];
    if (method < 1 || method > 4)
        method = 1;

    static const char16_t* const kGoodMethods[] = {u"1", u"12", u"123", u"1234", u"2", u"23", u"234", u"3", u"34", u"4"};
    vx::String& good = (*gHORGoodRM)[n];
    const bool known = !good.IsNull() && std::any_of(std::begin(kGoodMethods), std::end(kGoodMethods),
                                                     [&](const char16_t* text) { return good.View() == text; });
    if (!known)
        good = PubF::CStr(method);

    static const int32_t kLowestPosition[] = {1, 2, 4, 6};
    int32_t& position = (*gHORRMPos)[n];
    if (position < kLowestPosition[method - 1])
        position = kLowestPosition[method - 1] + 1;

    cap((*gHORBAllowTrain)[n], 15);
    cap((*gHORAllowTrain)[n], (*gHORBAllowTrain)[n]);

    cap((*gHORItemALevel)[n], 5);
    cap((*gHORItemBLevel)[n], 5);
    cap((*gHORItemCLevel)[n], 5);
    cap((*gHORItemDLevel)[n], 5);
    cap((*gHORHA)[n], (*gHORItemALevel)[n]);
    cap((*gHORHB)[n], (*gHORItemBLevel)[n]);
    cap((*gHORHC)[n], (*gHORItemCLevel)[n]);
    cap((*gHORHD)[n], (*gHORItemDLevel)[n]);
}
