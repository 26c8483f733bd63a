// HorseInfoF directory record: the record that names the keys of all other
// records, the fixed key "UI" that names it, and the start-up choice between
// loading the stored records and starting a fresh set.
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Positions of the directory record's fields.
constexpr int32_t kFirstRaceKey = 3;        // race n at n + 2
constexpr int32_t kDeviceID = 64;
constexpr int32_t kUserKey = 66;
constexpr int32_t kFirstHorseKey = 68;      // horse n at n + 67
constexpr int32_t kFirstJockeyRaceKey = 121;  // race n at n + 120
constexpr int32_t kSecurityKey = 183;

vx::String Field(const vx::String& text) { return text + PubF::gSep; }
vx::String Fillers(int count)
{
    vx::String text = "";
    for (int i = 0; i < count; ++i)
        text += Field(PubF::RndShortStrNo());
    return text;
}
vx::String KeyFields(const vx::Ref<vx::Array<vx::String>>& keys)
{
    vx::String text = "";
    for (int32_t n = 1; n < keys->Length(); ++n)
        text += Field((*keys)[n]);
    return text;
}
void ReadKeys(vx::Ref<vx::Array<vx::String>>& keys, int32_t firstPosition)
{
    for (int32_t n = 1; n < keys->Length(); ++n)
        (*keys)[n] = PubF::ArrayStr(PubF::gArr, n + firstPosition - 1, false);
}
}

vx::String HorseInfoF::DirectoryLine()
{
    return Fillers(3) + KeyFields(gSaveUserRecKey) + Fillers(1) + Field(PubF::gDeviceID) + Fillers(1) +
           Field(gSaveUserKey) + Fillers(1) + KeyFields(gSaveHorseKey) + Fillers(3) + KeyFields(gSaveUserJRecKey) +
           Fillers(2) + Field(gSaveSecurityKey) + Fillers(1) + Field(PubF::CStr(gCredits)) + Fillers(1);
}

void HorseInfoF::getUIKey()
{
    if (!StoreHasKey("UI"))
        return NewUIKey();
    gSaveUIKey = PubF::DecodeStr(StoreGetString("UI"));
    // A damaged "UI" decodes to the empty text, which names no record even
    // where a store happens to hold an empty key.
    if (gSaveUIKey.Length() > 0 && StoreHasKey(gSaveUIKey))
    {
        getSystemInfo();
        getSecurityInfo();
    }
    else
        NewUIKey();
}

void HorseInfoF::getSystemInfo()
{
    const bool readable = ReadRecord(gSaveUIKey).Length() > 0;
    if (!readable && gSaveUserKey.Length() > 0)
    {
        // The keys in memory name the records of this run: write them into
        // a new directory record rather than dropping them for fresh ones.
        WarningString("Directory record is missing or damaged; it is written again from the keys in use");
        SaveSystemInfo();
        DataSave();
        return;
    }
    ReadKeys(gSaveUserRecKey, kFirstRaceKey);
    PubF::ArrayStr(PubF::gArr, kDeviceID, false);
    gSaveUserKey = PubF::ArrayStr(PubF::gArr, kUserKey, false);
    ReadKeys(gSaveHorseKey, kFirstHorseKey);
    ReadKeys(gSaveUserJRecKey, kFirstJockeyRaceKey);
    gSaveSecurityKey = PubF::ArrayStr(PubF::gArr, kSecurityKey, false);
    if (gSaveUserKey.Length() == 0)
        NewUIKey();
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
    // The records of a lost or damaged directory stay in the store: the
    // fresh set goes under new keys beside them, and the settings record
    // stays too.
    if (StoreHasKey("UI"))
        WarningString("Directory record is missing or damaged; a fresh set of records is started and the old records are kept");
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
