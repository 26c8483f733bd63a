// HorseInfoF directory record: the record that names the keys of all other
// records, the fixed key "UI" that names it, and the start-up choice between
// loading the stored records and starting a fresh set.
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"

namespace
{
// Positions of the directory record's fields.
constexpr int32_t kFirstRaceKey = 3;        // race n at n + 2
constexpr int32_t kDeviceID = 64;
constexpr int32_t kUserKey = 66;
constexpr int32_t kFirstHorseKey = 68;      // horse n at n + 67
constexpr int32_t kFirstJockeyRaceKey = 121;  // race n at n + 120
constexpr int32_t kSecurityKey = 183;

// The line is built in one buffer: a script string is copied whole by
// every append.
void Field(std::u16string& line, const vx::String& text)
{
    line += text.View();
    line += PubF::gSep.View();
}
void Fillers(std::u16string& line, int count)
{
    for (int i = 0; i < count; ++i)
        Field(line, PubF::RndShortStrNo());
}
void KeyFields(std::u16string& line, const vx::Ref<vx::Array<vx::String>>& keys)
{
    for (int32_t n = 1; n < keys->Length(); ++n)
        Field(line, (*keys)[n]);
}
void ReadKeys(vx::Ref<vx::Array<vx::String>>& keys, int32_t firstPosition)
{
    for (int32_t n = 1; n < keys->Length(); ++n)
        (*keys)[n] = PubF::ArrayStr(PubF::gArr, n + firstPosition - 1, false);
}

using H = HorseInfoF;

// The key fields from the directory record's fields in PubF.gArr.
void ReadDirectoryKeys()
{
    ReadKeys(H::gSaveUserRecKey, kFirstRaceKey);
    PubF::ArrayStr(PubF::gArr, kDeviceID, false);
    H::gSaveUserKey = PubF::ArrayStr(PubF::gArr, kUserKey, false);
    ReadKeys(H::gSaveHorseKey, kFirstHorseKey);
    ReadKeys(H::gSaveUserJRecKey, kFirstJockeyRaceKey);
    H::gSaveSecurityKey = PubF::ArrayStr(PubF::gArr, kSecurityKey, false);
}

// How many of the keys a directory record's fields (in PubF.gArr) name are
// in the store.
int32_t StoredKeysNamed()
{
    int32_t count = 0;
    for (int32_t position = 0; position < PubF::gArr->Count(); ++position)
    {
        const bool keyPosition = (position >= kFirstRaceKey && position < kFirstRaceKey + 60) || position == kUserKey ||
                                 (position >= kFirstHorseKey && position < kFirstHorseKey + 50) ||
                                 (position >= kFirstJockeyRaceKey && position < kFirstJockeyRaceKey + 60) ||
                                 position == kSecurityKey;
        const vx::String key = PubF::ArrayStr(PubF::gArr, position, false);
        count += keyPosition && key.Length() > 0 && H::StoreHasKey(key) ? 1 : 0;
    }
    return count;
}
}

vx::String HorseInfoF::DirectoryLine()
{
    std::u16string line;
    Fillers(line, 3);
    KeyFields(line, gSaveUserRecKey);
    Fillers(line, 1);
    Field(line, PubF::gDeviceID);
    Fillers(line, 1);
    Field(line, gSaveUserKey);
    Fillers(line, 1);
    KeyFields(line, gSaveHorseKey);
    Fillers(line, 3);
    KeyFields(line, gSaveUserJRecKey);
    Fillers(line, 2);
    Field(line, gSaveSecurityKey);
    Fillers(line, 1);
    Field(line, PubF::CStr(gCredits));
    Fillers(line, 1);
    return vx::String(std::move(line));
}

void HorseInfoF::getUIKey()
{
    if (!StoreHasKey("UI"))
    {
        if (!StoreHoldsRecords())
            return NewUIKey();
        NoteStoreDamage("The directory's key \"UI\" is missing; the stored records are searched for the directory");
        RecoverDirectory();
        return getSecurityInfo();
    }
    gSaveUIKey = PubF::DecodeStr(StoreGetString("UI"));
    // A damaged "UI" decodes to the empty text, or to text that is no key.
    if (gSaveUIKey.Length() > 0 && IsKeyText(gSaveUIKey.View()) && StoreHasKey(gSaveUIKey))
    {
        getSystemInfo();
        return getSecurityInfo();
    }
    NoteStoreDamage(std::string("The directory's key \"UI\" ") +
                  (gSaveUIKey.Length() > 0 && IsKeyText(gSaveUIKey.View()) ? "names no stored record" : "cannot be read") +
                  "; the stored records are searched for the directory");
    gSaveUIKey = "";
    RecoverDirectory();
    getSecurityInfo();
}

void HorseInfoF::getSystemInfo()
{
    const bool keysInUse = gSaveUserKey.Length() > 0;
    if (ReadWholeRecord(gSaveUIKey, RecordKind::Directory, "Directory record") == RecordRead::Whole)
        return ReadDirectoryKeys();
    if (keysInUse)
    {
        // The keys in memory name the records of this run: write them into
        // a new directory record rather than dropping them for fresh ones.
        NoteStoreDamage("Directory record is missing or damaged; it is written again from the keys in use");
        SaveSystemInfo();
        if (PubF::DecodeStr(StoreGetString("UI")) != gSaveUIKey)
        {
            SetAside("UI", "The directory's key \"UI\"", "names another record");
            StoreSetString("UI", PubF::EncodeStr(gSaveUIKey));
        }
        DataSave();
        return;
    }
    NoteStoreDamage("Directory record is missing or damaged; the stored records are searched for the directory");
    RecoverDirectory();
}

void HorseInfoF::RecoverDirectory()
{
    // Nothing is named any more: every record found is a candidate.
    gSaveUIKey = "";
    gSaveUserKey = "";
    gSaveSecurityKey = "";
    for (auto* keys : {&gSaveHorseKey, &gSaveUserRecKey, &gSaveUserJRecKey})
        for (int32_t n = 1; n < (*keys)->Length(); ++n)
            (**keys)[n] = vx::String();
    SetAside("UI", "The directory's key \"UI\"", "names no directory record");

    // A whole directory record that lost its key: the one that names the
    // most stored records.
    const std::vector<FoundRecord> directories = LostRecords(RecordKind::Directory);
    const FoundRecord* best = nullptr;
    int32_t bestNamed = -1;
    for (const FoundRecord& directory : directories)
    {
        PubF::gArr = PubF::getData2(directory.plain, PubF::gSep);
        const int32_t named = StoredKeysNamed();
        if (named > bestNamed)
        {
            best = &directory;
            bestNamed = named;
        }
    }
    if (best)
    {
        gSaveUIKey = TakeBack(best->key);
        StoreSetString("UI", PubF::EncodeStr(gSaveUIKey));
        ReadRecord(gSaveUIKey);
        ReadDirectoryKeys();
        NoteStoreDamage("Directory record found under key " + best->key.ToUTF8() + "; \"UI\" names it again");
        return DataSave();
    }

    // Else a directory of the records found: the security record first,
    // whose checksums place the horses in their slots.
    const bool security = TakeBackSecurityRecord();
    if (security)
        getSecurityInfo();
    else
    {
        gSecurityRecordLost = true;
        gSecurityChecksumCount = 0;
    }
    const bool user = TakeBackUserRecord();
    const int32_t horses = TakeBackHorseRecords();
    const int32_t races = TakeBackRaceRecords();
    if (!security && !user && horses == 0 && races == 0)
    {
        if (StoreHoldsRecords())
            NoteStoreDamage("Directory record is missing or damaged and no stored record reads back whole; a fresh set "
                          "of records is started beside the stored ones");
        return NewUIKey();
    }
    if (!security)
        gSaveSecurityKey = genSaveKey();
    if (!user)
        gSaveUserKey = genSaveKey();
    gCredits = RebuiltDirectoryCredits();
    gSaveUIKey = genSaveKey();
    StoreSetString("UI", PubF::EncodeStr(gSaveUIKey));
    SaveSystemInfo();
    DataSave();
    NoteStoreDamage(std::string("Directory record rebuilt from the records found: ") +
                  (user ? "the user record, " : "no user record, ") +
                  (security ? "the security record, " : "no security record, ") + std::to_string(horses) +
                  " horse records and " + std::to_string(races) + " race records");
}

void HorseInfoF::SaveSystemInfo()
{
    const vx::String line = DirectoryLine();
    const float r = PubF::Rnd() * 2.0f;
    if (PubF::Int(r) == 1.0f)
    {
        const vx::String oldKey = gSaveUIKey;
        gSaveUIKey = genSaveKey();
        StoreSetString(gSaveUIKey, PubF::EncodeStr(line));
        StoreSetString("UI", PubF::EncodeStr(gSaveUIKey));
        StoreDeleteKey(oldKey);
    }
    else
        StoreSetString(gSaveUIKey, PubF::EncodeStr(line));
}

void HorseInfoF::NewUIKey()
{
    // Nothing stored is deleted: the fresh set goes under new keys beside
    // the old records, the settings record stays, and an old "UI" is kept.
    SetAside("UI", "The directory's key \"UI\"", "is replaced by a fresh set of records");
    NewSystemInfo();
    SaveSecurityInfo();
    SaveSystemInfo();
    DataSave();
}

void HorseInfoF::NewSystemInfo()
{
    gSaveUIKey = genSaveKey();
    StoreSetString("UI", PubF::EncodeStr(gSaveUIKey));
    gSaveUserKey = genSaveKey();
    for (int32_t n = 1; n < gSaveHorseKey->Length(); ++n)
        (*gSaveHorseKey)[n] = genSaveKey();
    for (int32_t n = 1; n < gSaveUserRecKey->Length(); ++n)
        (*gSaveUserRecKey)[n] = genSaveKey();
    for (int32_t n = 1; n < gSaveUserJRecKey->Length(); ++n)
        (*gSaveUserJRecKey)[n] = genSaveKey();
    gSaveSecurityKey = genSaveKey();
    for (int32_t n = 1; n < gSaveHorseKey->Length(); ++n)
    {
        const int32_t length = int32_t(PubF::Int(PubF::Rnd() * 301.0f)) + 50;
        StoreSetString((*gSaveHorseKey)[n], PubF::EncodeStr(PubF::RndKey(length)));
    }
    for (int32_t n = 1; n < gSaveUserRecKey->Length(); ++n)
        SaveUserRecord(n, true);
    for (int32_t n = 1; n < gSaveUserJRecKey->Length(); ++n)
        SaveUserJRecord(n, true);
}
