// HorseInfoF records that do not read back whole or lost their key: the
// check that tells a record from damage (a changed digit in a scrambled
// value's trailer, or a key table out of step, decodes to text that is no
// record), setting such a record aside under a key of its own, and the
// search of the store for records that no key field names any more.
#include <algorithm>

#include "Game/DataProcF.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/NewPlayerPrefs.h"
#include "Game/PubF.h"
#include "Game/ScreenKit.h"
#include "Game/WinHorseF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using H = HorseInfoF;

// RecordChecksOut tests with this character while ReadWholeRecord splits with PubF::gSep, so the
// two must be the same character or no saved line would check out.
constexpr char16_t kSeparator = u'\x1F';

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsLetterOrDigit(char16_t c) { return IsLetter(c) || (c >= u'0' && c <= u'9'); }

bool IsFiller(std::u16string_view field)
{
    // Two to four letters and nothing else: "aBc" passes, while "a", "12" and an empty field fail.
    // A number that has slipped into a filler's place is caught this way.
    return field.size() >= 2 && field.size() <= 4 && std::all_of(field.begin(), field.end(), IsLetter);
}

// The fixed keys: never a lost record.
bool IsFixedKey(std::u16string_view key)
{
    return key == u"UI" || key == u"HorseData" || key == u"Testing" || key == WinHorseF::kRunPlaceKey;
}

// Position of the directory's user key.
constexpr size_t kDirectoryUserKey = 66;

const H::RecordKind kAllKinds[] = {H::RecordKind::Directory, H::RecordKind::Security,  H::RecordKind::User,
                                   H::RecordKind::Horse,     H::RecordKind::OwnerRace, H::RecordKind::JockeyRace,
                                   H::RecordKind::Setting};

// A separator follows each field, the last one too, so the separators count the fields: a race
// line of 13 fields holds 13.
size_t FieldCount(std::u16string_view text) { return size_t(std::count(text.begin(), text.end(), kSeparator)); }

// What the last search of the store found, until the store changes.
struct Search
{
    // Stands for no search made yet, so that the first call does not take the empty list for a
    // result.
    uint64_t changes = ~uint64_t(0);
    bool newSave = false;
    std::vector<std::pair<H::RecordKind, H::FoundRecord>> records;
};
Search gSearch;

const Search& SearchStore()
{
    // The mode is compared as well as the counter, because StoreKeys lists a different store when
    // gNewSave changes.
    if (gSearch.changes == H::gStoreChanges && gSearch.newSave == PubF::gNewSave)
        return gSearch;
    gSearch = Search();
    gSearch.changes = H::gStoreChanges;
    gSearch.newSave = PubF::gNewSave;
    std::vector<vx::String> keys = H::StoreKeys();
    // The store's listing order is not relied on: sorted keys give the same list each time, and
    // with it the same choice where callers find two records equal, as in the stable sort of
    // TakeBackHorseRecords.
    std::sort(keys.begin(), keys.end(), [](const vx::String& a, const vx::String& b) { return a.View() < b.View(); });
    for (const vx::String& key : keys)
    {
        if (IsFixedKey(key.View()) || !H::StoreHasKey(key))
            continue;
        const vx::String plain = PubF::DecodeStr(H::StoreGetString(key));
        const size_t fields = FieldCount(plain.View());
        // The first kind that fits is taken, so a record is listed once. The field count must
        // match exactly here, as RecordChecksOut does not test it. Both race kinds have 13 fields
        // and differ by their fillers: a jockey line has its time at position 4, where the owner
        // layout wants letters, so the digits rule it out.
        for (H::RecordKind kind : kAllKinds)
            if (fields == H::RecordLayout(kind).size() && H::RecordChecksOut(kind, plain))
            {
                gSearch.records.push_back({kind, {key, plain}});
                break;
            }
    }
    return gSearch;
}

// Every key a key field names.
std::vector<std::u16string> NamedKeys()
{
    std::vector<std::u16string> keys = {std::u16string(H::gSaveUIKey.View()), std::u16string(H::gSaveUserKey.View()),
                                        std::u16string(H::gSaveSecurityKey.View())};
    for (const auto* array : {&H::gSaveHorseKey, &H::gSaveUserRecKey, &H::gSaveUserJRecKey})
        for (int32_t n = 1; n < (*array)->Length(); ++n)
            keys.push_back(std::u16string((**array)[n].View()));
    // LostRecords looks keys up by binary search, which needs this order.
    std::sort(keys.begin(), keys.end());
    return keys;
}
}

namespace
{
// One character per field, in stored order. RecordChecksOut tests 'F' (filler) and 'K' (key text);
// the other letters only hold their places, so that the fields after them are tested at the right
// position.
std::u16string MakeLayout(H::RecordKind kind)
{
    switch (kind)
    {
    case H::RecordKind::Directory:
        // The positions count from 0: three fillers, 60 keys at 3 to 62, then F, T and F at 63 to
        // 65, which puts the next 'K' at 66, the value of kDirectoryUserKey. A change to the
        // fields before it must move that constant too.
        return u"FFF" + std::u16string(60, u'K') + u"FTFKF" + std::u16string(50, u'K') + u"FFF" +
               std::u16string(60, u'K') + u"FFKFNF";
    case H::RecordKind::Security: return u"FF" + std::u16string(51, u'N') + u"FF";
    case H::RecordKind::User: return H::UserRecordLayout();
    case H::RecordKind::Horse: return H::HorseRecordLayout();
    case H::RecordKind::OwnerRace: return H::RaceRecordLayout(false);
    case H::RecordKind::JockeyRace: return H::RaceRecordLayout(true);
    case H::RecordKind::Setting: return u"FFNNNFNNTTTNNNNN";
    }
    return std::u16string();
}
}

const char* const HorseInfoF::kStoreDamageNotice[4] = {
    "Some of your saved data was damaged. Everything that could still be read has been kept.",
    "部分儲存資料已損壞，仍可讀取的資料已全部保留。",
    "保存データの一部が壊れていました。読み取れたデータはすべて残してあります。",
    "部分保存数据已损坏，仍可读取的数据已全部保留。"};

void HorseInfoF::NoteStoreDamage(const std::string& warning)
{
    WarningString(warning);
    // Several warnings before the box opens lead to one notice; once it has been shown, later ones
    // are only logged.
    if (!gStoreDamageTold)
        gStoreDamageToTell = true;
}

// While something else is on screen the request stays pending, so this has to be called again
// until the notice can be shown.
void HorseInfoF::TellStoreDamage()
{
    // Told in a box of its own, never over another box or a request whose
    // answer would open one.
    if (!gStoreDamageToTell || MsgBoxF::gMessageMode != 0 || MsgBoxF::gShowLoadingBar || DataProcF::gShowConnectBar)
        return;
    gStoreDamageToTell = false;
    gStoreDamageTold = true;
    MsgBoxF::ShowInfo(ScreenKit::InLanguage(kStoreDamageNotice));
}

// An empty text passes as well, so an unused key field does not make a record count as damaged.
bool HorseInfoF::IsKeyText(std::u16string_view text) { return std::all_of(text.begin(), text.end(), IsLetterOrDigit); }

const std::u16string& HorseInfoF::RecordLayout(RecordKind kind)
{
    // Indexed by the value of the kind, so the entries must keep the order of RecordKind. The
    // table is built at the first call and lasts for the rest of the run, which keeps the returned
    // references valid.
    static const std::u16string kLayouts[] = {MakeLayout(RecordKind::Directory), MakeLayout(RecordKind::Security),
                                              MakeLayout(RecordKind::User),      MakeLayout(RecordKind::Horse),
                                              MakeLayout(RecordKind::OwnerRace), MakeLayout(RecordKind::JockeyRace),
                                              MakeLayout(RecordKind::Setting)};
    return kLayouts[int(kind)];
}

bool HorseInfoF::RecordChecksOut(RecordKind kind, const vx::String& plain)
{
    const std::u16string_view text = plain.View();
    // A text cut off inside a field lacks the closing separator and is refused here.
    if (text.empty() || text.back() != kSeparator)
        return false;
    const std::u16string& layout = RecordLayout(kind);
    size_t position = 0;
    bool namesUser = false;
    for (size_t start = 0, end; (end = text.find(kSeparator, start)) != std::u16string_view::npos; start = end + 1)
    {
        const std::u16string_view field = text.substr(start, end - start);
        // Fields beyond the layout get '-', which no test looks for, so they are accepted.
        const char16_t expected = position < layout.size() ? layout[position] : u'-';
        if ((expected == u'F' && !IsFiller(field)) || (expected == u'K' && !H::IsKeyText(field)))
            return false;
        // Empty keys pass the test above, so a directory must also name its user key.
        namesUser = namesUser || (position == kDirectoryUserKey && !field.empty());
        ++position;
    }
    return kind != RecordKind::Directory || namesUser;
}

HorseInfoF::RecordRead HorseInfoF::ReadWholeRecord(const vx::String& key, RecordKind kind, const std::string& what,
                                                   vx::String* plain)
{
    const vx::String stored = StoreGetString(key);
    const vx::String text = PubF::DecodeStr(stored);
    if (plain)
        *plain = text;
    if (RecordChecksOut(kind, text))
    {
        PubF::gArr = PubF::getData2(text, PubF::gSep);
        return RecordRead::Whole;
    }
    // An empty array replaces the fields of the record read before, so that a caller cannot take
    // them for this one's.
    PubF::gArr = vx::New<GameArray>();
    if (plain)
        *plain = "";
    if (stored.Length() == 0)
        return RecordRead::Missing;
    // This deletes the entry under the key, so a second read of the same key no longer finds the
    // damaged value.
    SetAside(key, what, "does not read back whole");
    return RecordRead::Damaged;
}

// Unlike ReadWholeRecord, this neither sets a bad record aside nor fills PubF::gArr, so
// RebuiltHorseCount can try slot after slot with it.
vx::String HorseInfoF::PeekRecord(const vx::String& key, RecordKind kind)
{
    if (key.Length() == 0 || !StoreHasKey(key))
        return "";
    const vx::String plain = PubF::DecodeStr(StoreGetString(key));
    return RecordChecksOut(kind, plain) ? plain : vx::String("");
}

vx::String HorseInfoF::SetAside(const vx::String& key, const std::string& what, const std::string& why)
{
    if (key.Length() == 0 || !StoreHasKey(key))
        return "";
    const vx::String value = StoreGetString(key);
    if (value.Length() == 0)
        return "";
    vx::String aside = vx::String("SetAside") + key;
    // Earlier set-aside values are not overwritten: for key "abc" the names tried are
    // "SetAsideabc", "SetAside2abc", "SetAside3abc" and so on.
    for (int32_t number = 2; StoreHasKey(aside); ++number)
        aside = vx::String("SetAside") + PubF::CStr(number) + key;
    // Written under the new key before the old one is deleted, so the value is in the store at
    // every moment between.
    StoreSetString(aside, value);
    StoreDeleteKey(key);
    NoteStoreDamage(what + " under key " + key.ToUTF8() + " " + why + "; it is kept under key " + aside.ToUTF8());
    return aside;
}

// The records are returned as copies, so callers may take some back, which changes the store,
// while they still go through the list. A whole record set aside for a wrong checksum can turn up
// here too, as no key field names its new key.
std::vector<HorseInfoF::FoundRecord> HorseInfoF::LostRecords(RecordKind kind)
{
    const std::vector<std::u16string> named = NamedKeys();
    std::vector<FoundRecord> found;
    for (const auto& [recordKind, record] : SearchStore().records)
        if (recordKind == kind && !std::binary_search(named.begin(), named.end(), std::u16string(record.key.View())))
            found.push_back(record);
    return found;
}

vx::String HorseInfoF::TakeBack(const vx::String& key)
{
    // A key of ten letters or digits is kept as it is. A longer one, such as a set-aside name, has
    // its value moved to a fresh key. The caller must store the returned key in a key field, or
    // the record stays lost.
    if (key.Length() == 10 && IsKeyText(key.View()))
        return key;
    const vx::String usual = genSaveKey();
    StoreSetString(usual, StoreGetString(key));
    StoreDeleteKey(key);
    return usual;
}

std::vector<vx::String> HorseInfoF::StoreKeys()
{
    if (PubF::gNewSave)
        return NewPlayerPrefs::Keys();
    const auto& keys = GetGameEngine().prefsKeys;
    // The engine may supply no key listing; the search then finds no records.
    return keys ? keys() : std::vector<vx::String>();
}

// Only the first two characters are compared and nothing is descrambled, so a damaged record
// counts as well. An empty value does not match.
bool HorseInfoF::StoreHoldsRecords()
{
    // The engine's store holds the engine's own preferences too: a record
    // of the game is a scrambled value.
    for (const vx::String& key : StoreKeys())
        if (!IsFixedKey(key.View()) && StoreGetString(key).View().substr(0, 2) == u"M ")
            return true;
    return false;
}
