// HorseInfoF race best-time records: the best winning time of each of the
// 60 races as owner and as jockey, one stored line of 13 fields per race
// and side under its own key.
#include <string>
#include <string_view>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"

namespace
{
using H = HorseInfoF;

// One side's arrays and the layout of its line, one character per field:
// 'F' filler, 'R' race number, 'T' best time, 'J' jockey id, 'H' horse id,
// 'U' update flag, '0' the text "0".
struct RaceSide
{
    vx::Ref<vx::Array<int64_t>>* time;
    vx::Ref<vx::Array<int32_t>>* jockey;
    vx::Ref<vx::Array<int32_t>>* horse;
    vx::Ref<vx::Array<int32_t>>* flag;
    vx::Ref<vx::Array<vx::String>>* keys;
    std::u16string_view layout;
    // Whether the jockey id is stored; the jockey side loads it as 0.
    bool storesJockey;
    H::RecordKind kind;
    const char* name;
};
const RaceSide kOwnerSide{&H::gUserRaceTime, &H::gUserJockeyID, &H::gUserHORID, &H::gUserRaceTimeUpdate,
                          &H::gSaveUserRecKey, u"FFRTFFFJHFFUF", true, H::RecordKind::OwnerRace, "Owner"};
const RaceSide kJockeySide{&H::gUserJRaceTime, &H::gUserJJockeyID, &H::gUserJHORID, &H::gUserJRaceTimeUpdate,
                           &H::gSaveUserJRecKey, u"FFFRTF0HFFUFF", false, H::RecordKind::JockeyRace, "Jockey"};

int32_t Position(const RaceSide& side, char16_t field) { return int32_t(side.layout.find(field)); }

vx::String Line(const RaceSide& side, int32_t n)
{
    vx::String line = "";
    for (char16_t field : side.layout)
    {
        switch (field)
        {
        case u'F': line += PubF::RndShortStrNo(); break;
        case u'R': line += PubF::CStr(n); break;
        case u'T': line += PubF::CStr((**side.time)[n]); break;
        case u'J': line += PubF::CStr((**side.jockey)[n]); break;
        case u'H': line += PubF::CStr((**side.horse)[n]); break;
        case u'U': line += PubF::CStr((**side.flag)[n]); break;
        default: line += "0"; break;
        }
        line += PubF::gSep;
    }
    return line;
}

std::string What(const RaceSide& side, int32_t n)
{
    return std::string(side.name) + " race record of race " + std::to_string(n);
}

// The best of the records of race n that lost their key: the fastest time
// (a best time only ever improves), a time before none.
const H::FoundRecord* BestLostRecord(const std::vector<H::FoundRecord>& lost, const RaceSide& side, int32_t n)
{
    const H::FoundRecord* best = nullptr;
    int64_t bestTime = 0;
    for (const H::FoundRecord& record : lost)
    {
        if (H::FieldInt64(record.plain, Position(side, u'R')) != n)
            continue;
        const int64_t time = H::FieldInt64(record.plain, Position(side, u'T'));
        if (best == nullptr || (time != 0 && (bestTime == 0 || time < bestTime)))
        {
            best = &record;
            bestTime = time;
        }
    }
    return best;
}

void LoadRace(const RaceSide& side, int32_t n)
{
    vx::String& key = (**side.keys)[n];
    H::RecordRead read = H::ReadWholeRecord(key, side.kind, What(side, n));
    // A record of another race (or none) reads as no time recorded; one of
    // another race is kept aside, and a record of this race that lost its
    // key is taken back.
    bool ours = read == H::RecordRead::Whole && H::ArrayInt(Position(side, u'R')) == n;
    if (read == H::RecordRead::Whole && !ours)
        H::SetAside(key, What(side, n), "holds race " + std::to_string(H::ArrayInt(Position(side, u'R'))));
    if (!ours)
    {
        const std::vector<H::FoundRecord> lost = H::LostRecords(side.kind);
        if (const H::FoundRecord* found = BestLostRecord(lost, side, n))
        {
            key = H::TakeBack(found->key);
            H::NoteStoreDamage(What(side, n) + " found under key " + found->key.ToUTF8() + "; it is the race's record again");
            H::ReadRecord(key);
            ours = true;
        }
        else
            PubF::gArr = vx::New<GameArray>();
    }
    (**side.time)[n] = ours ? H::ArrayInt64(Position(side, u'T')) : 0;
    (**side.jockey)[n] = ours && side.storesJockey ? H::ArrayInt(Position(side, u'J')) : 0;
    (**side.horse)[n] = ours ? H::ArrayInt(Position(side, u'H')) : 0;
    (**side.flag)[n] = ours ? H::ArrayInt(Position(side, u'U')) : 0;
}

// Race 0 loads every race; a number outside the programme loads nothing.
void Load(const RaceSide& side, int32_t n)
{
    const int32_t races = (*side.time)->Length();
    if (n < 0 || n >= races)
        return;
    if (n != 0)
        return LoadRace(side, n);
    for (int32_t race = 1; race < races; ++race)
        LoadRace(side, race);
}

// A number outside the programme saves and resets nothing.
void Save(const RaceSide& side, int32_t n, bool reset)
{
    const int32_t races = (*side.time)->Length();
    if (n < 1 || n >= races)
        return;
    if (reset)
        for (int32_t race = 1; race < races; ++race)
        {
            (**side.time)[race] = 0;
            (**side.jockey)[race] = 0;
            (**side.horse)[race] = 0;
            (**side.flag)[race] = 0;
        }
    (**side.keys)[n] = H::SaveKeyData((**side.keys)[n], Line(side, n));
}
}

std::u16string HorseInfoF::RaceRecordLayout(bool jockeySide)
{
    // 'R', 'T', 'J', 'H', 'U' and '0' are fields the check leaves alone.
    return std::u16string((jockeySide ? kJockeySide : kOwnerSide).layout);
}

int32_t HorseInfoF::TakeBackRaceRecords()
{
    int32_t count = 0;
    for (const RaceSide* side : {&kOwnerSide, &kJockeySide})
    {
        std::vector<FoundRecord> lost = LostRecords(side->kind);
        for (int32_t n = 1; n < (*side->keys)->Length(); ++n)
        {
            const FoundRecord* found = BestLostRecord(lost, *side, n);
            (**side->keys)[n] = found ? TakeBack(found->key) : genSaveKey();
            count += found ? 1 : 0;
        }
    }
    return count;
}

vx::String HorseInfoF::UserRecordLine(int32_t n) { return Line(kOwnerSide, n); }
vx::String HorseInfoF::UserJRecordLine(int32_t n) { return Line(kJockeySide, n); }
void HorseInfoF::getUserRecord(int32_t n) { Load(kOwnerSide, n); }
void HorseInfoF::getUserJRecord(int32_t n) { Load(kJockeySide, n); }
void HorseInfoF::SaveUserRecord(int32_t n, bool lReset) { Save(kOwnerSide, n, lReset); }
void HorseInfoF::SaveUserJRecord(int32_t n, bool lReset) { Save(kJockeySide, n, lReset); }
