// HorseInfoF record store: the choice of the current store, the reading of
// a record's fields, the random save keys and the commit.
#include <cmath>
#include <limits>

#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/NewPlayerPrefs.h"
#include "Game/PubF.h"

bool HorseInfoF::StoreHasKey(const vx::String& key)
{
    if (PubF::gNewSave)
        return NewPlayerPrefs::HasKey(key);
    return GetGameEngine().prefsHasKey(key);
}

vx::String HorseInfoF::StoreGetString(const vx::String& key)
{
    if (PubF::gNewSave)
        return NewPlayerPrefs::GetString(key, "");
    return GetGameEngine().prefsGetString(key, "");
}

void HorseInfoF::StoreSetString(const vx::String& key, const vx::String& value)
{
    ++gStoreChanges;
    if (PubF::gNewSave)
        return NewPlayerPrefs::SetString(key, value);
    GetGameEngine().prefsSetString(key, value);
}

void HorseInfoF::StoreDeleteKey(const vx::String& key)
{
    ++gStoreChanges;
    if (PubF::gNewSave)
        return NewPlayerPrefs::DeleteKey(key);
    GetGameEngine().prefsDeleteKey(key);
}

vx::String HorseInfoF::ReadRecord(const vx::String& key)
{
    const vx::String plain = PubF::DecodeStr(StoreGetString(key));
    PubF::gArr = PubF::getData2(plain, PubF::gSep);
    return plain;
}

namespace
{
// A damaged or edited record may hold any number: one beyond the field's
// width saturates instead of being converted (undefined in C++).
template <class Integer>
Integer TruncatedField(const vx::Ref<GameArray>& fields, int32_t index)
{
    const double value = PubF::ArrayNum(fields, index);
    constexpr Integer kMost = std::numeric_limits<Integer>::max();
    constexpr Integer kLeast = std::numeric_limits<Integer>::min();
    if (std::isnan(value))
        return 0;
    if (value >= double(kMost))
        return kMost;
    if (value <= double(kLeast))
        return kLeast;
    return Integer(value);
}
}

int32_t HorseInfoF::ArrayInt(int32_t index) { return TruncatedField<int32_t>(PubF::gArr, index); }
int64_t HorseInfoF::ArrayInt64(int32_t index) { return TruncatedField<int64_t>(PubF::gArr, index); }
int64_t HorseInfoF::FieldInt64(const vx::String& plain, int32_t position)
{
    return TruncatedField<int64_t>(PubF::getData2(plain, PubF::gSep), position);
}

void HorseInfoF::CheckNewSave()
{
    // The choice is made on the engine's store, also when an earlier choice
    // of this process (a screen that prepares the game before the stable's
    // first start reads the settings too) made the file store current: read
    // there, the file's own settings would pass for the engine store's and
    // leave the player's records behind in the file.
    PubF::gNewSave = false;
    const vx::String settings = ReadRecord("HorseData");
    // An engine store that holds the directory's key holds the player's
    // records, even when its settings record is lost: it stays in use.
    const bool engineStoreInUse = settings.Length() > 0 || StoreHasKey("UI");
    if (!engineStoreInUse && (PubF::gDeviceType == 3 || PubF::gDeviceType == 4))
        PubF::gNewSave = true;
    if (PubF::gNewSave)
    {
        try
        {
            NewPlayerPrefs::SetString("Testing", "Testing");
            DataSave();
        }
        catch (const std::exception&)
        {
            PubF::gNewSave = false;
        }
    }
    // The settings are read from the store they are written to.
    if (!PubF::gNewSave && RecordChecksOut(RecordKind::Setting, settings))
        return;
    if (ReadWholeRecord("HorseData", RecordKind::Setting, "Settings record") == RecordRead::Whole)
        return;
    const std::vector<FoundRecord> lost = LostRecords(RecordKind::Setting);
    if (lost.empty())
        return;
    StoreSetString("HorseData", StoreGetString(lost.front().key));
    StoreDeleteKey(lost.front().key);
    NoteStoreDamage("Settings record found under key " + lost.front().key.ToUTF8() + "; it is the settings record again");
    ReadRecord("HorseData");
}

vx::String HorseInfoF::genSaveKey()
{
    vx::String key = PubF::RndKey(10);
    // A race seed from the server can give one key again and again: after
    // many keys in use, the keys come from the engine's random source (the
    // seed kept as it was).
    for (int32_t tries = 0; StoreHasKey(key); ++tries)
    {
        if (tries < 100)
        {
            key = PubF::RndKey(10);
            continue;
        }
        const vx::String seed = PubF::gRndSeed;
        PubF::gRndSeed = "";
        key = PubF::RndKey(10);
        PubF::gRndSeed = seed;
    }
    return key;
}

vx::String HorseInfoF::SaveKeyData(const vx::String& lKey, const vx::String& lData)
{
    const float r = PubF::Rnd() * 2.0f;
    if (PubF::Int(r) == 1.0f)
    {
        const vx::String oldKey = lKey;
        const vx::String key = genSaveKey();
        StoreSetString(key, PubF::EncodeStr(lData));
        StoreDeleteKey(oldKey);
        return key;
    }
    StoreSetString(lKey, PubF::EncodeStr(lData));
    return lKey;
}

void HorseInfoF::ReEncodeData() {}

void HorseInfoF::DataSave()
{
    if (PubF::gNewSave)
        return NewPlayerPrefs::Flush();
    GetGameEngine().prefsSave();
}
