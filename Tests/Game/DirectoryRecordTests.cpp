// The directory record and the start-up load: a fresh set of records on an
// empty store, the keys read back, the record's moves, and recovery from a
// lost or damaged directory without deleting what is stored.
#include <set>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Tests/Game/DataStoreTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using H = HorseInfoF;

// Runs the directory code against the in-memory engine store. The key fields are static members of
// HorseInfoF, so ClassInit clears them before and after a test; otherwise one test's keys would be
// found by the next. Tests either let getUIKey build a set of records or fill the keys by hand and
// call SaveSystemInfo, then look at the stored entries.
class DirectoryRecordTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        H::ClassInit();
        PubF::gNewSave = false;
        PubF::gDeviceID = "device-1";
    }
    void TearDown() override
    {
        H::ClassInit();
        PubF::gDeviceID = "";
        DataStoreTest::TearDown();
    }

    // The "UI" entry holds, encoded, the key under which the directory record is stored. Throws
    // when there is no such entry.
    vx::String StoredUIKey() { return PubF::DecodeStr(vx::String(enginePrefs.entries.at(u"UI"))); }

    // Every key field in memory, in the directory's order.
    static std::vector<std::string> AllKeys()
    {
        // Gives 60 + 1 + 50 + 60 + 1 = 172 keys. The arrays are read from index 1.
        std::vector<std::string> keys;
        for (int n = 1; n <= 60; ++n)
            keys.push_back(U8((*H::gSaveUserRecKey)[n]));
        keys.push_back(U8(H::gSaveUserKey));
        for (int n = 1; n <= 50; ++n)
            keys.push_back(U8((*H::gSaveHorseKey)[n]));
        for (int n = 1; n <= 60; ++n)
            keys.push_back(U8((*H::gSaveUserJRecKey)[n]));
        keys.push_back(U8(H::gSaveSecurityKey));
        return keys;
    }
    // Gives the keys values that name their own slot, so a key stored at a wrong position shows up
    // as a mismatch.
    static void SetDistinctKeys()
    {
        for (int n = 1; n <= 60; ++n)
        {
            (*H::gSaveUserRecKey)[n] = "R" + std::to_string(n);
            (*H::gSaveUserJRecKey)[n] = "J" + std::to_string(n);
        }
        for (int n = 1; n <= 50; ++n)
            (*H::gSaveHorseKey)[n] = "H" + std::to_string(n);
        H::gSaveUserKey = "USERKEY";
        H::gSaveSecurityKey = "SECKEY";
    }
};

TEST_F(DirectoryRecordTest, AnEmptyStoreGetsAFreshSetOfRecordsCommittedOnce)
{
    ScopedLogCapture log;
    H::getUIKey();
    // The whole set goes out in one save, not one per record.
    EXPECT_EQ(enginePrefs.saves, 1);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(StoredUIKey(), H::gSaveUIKey);
    EXPECT_EQ(StoredFields(H::gSaveUIKey).size(), 187u);
    EXPECT_EQ(StoredFields(H::gSaveSecurityKey).size(), 55u);
    for (int n = 1; n <= 50; ++n)
    {
        // A horse placeholder is filler text of random length without a separator, so splitting it
        // yields no fields and it can't pass for a horse record.
        const vx::String placeholder = PubF::DecodeStr(vx::String(enginePrefs.entries.at(std::u16string((*H::gSaveHorseKey)[n].View()))));
        EXPECT_GE(placeholder.Length(), 50);
        EXPECT_LE(placeholder.Length(), 350);
        EXPECT_TRUE(PubF::getData2(placeholder, PubF::gSep)->Count() == 0);
    }
    const std::vector<std::string> keys = AllKeys();
    // Two equal keys would make one record overwrite another.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    for (const std::string& key : keys)
        EXPECT_EQ(key.size(), 10u);
    // "UI", the directory, the security record, 50 horse placeholders and
    // 120 race records of zeros.
    EXPECT_EQ(enginePrefs.entries.size(), 173u);
    for (int n = 1; n <= 60; ++n)
    {
        // The race number sits at field 2 here and at field 3 in the J records, with the zeros
        // starting one field after it.
        EXPECT_EQ(U8(vx::String(StoredFields((*H::gSaveUserRecKey)[n])[2])), std::to_string(n));
        EXPECT_EQ(StoredFields((*H::gSaveUserRecKey)[n])[3], u"0");
        EXPECT_EQ(U8(vx::String(StoredFields((*H::gSaveUserJRecKey)[n])[3])), std::to_string(n));
        EXPECT_EQ(StoredFields((*H::gSaveUserJRecKey)[n])[4], u"0");
    }
}

// The engine's store also holds the engine's own preferences: beside them a
// first start is still a quiet one.
TEST_F(DirectoryRecordTest, AFirstStartBesideTheEnginesPreferencesReportsNothing)
{
    enginePrefs.entries[u"Screen Width"] = u"1136";
    enginePrefs.entries[u"Display Index"] = u"M";
    ScopedLogCapture log;
    H::getUIKey();
    EXPECT_TRUE(log.lines.empty()) << (log.lines.empty() ? "" : log.lines[0].text);
    EXPECT_EQ(StoredUIKey(), H::gSaveUIKey);
    // The 173 entries of a fresh set plus the two put in above.
    EXPECT_EQ(enginePrefs.entries.size(), 175u);
    EXPECT_EQ(enginePrefs.entries.at(u"Display Index"), u"M");
}

TEST_F(DirectoryRecordTest, EveryKeyIsStoredAtItsPositionAndReadBack)
{
    SetDistinctKeys();
    H::gCredits = 4321;
    H::gSaveUIKey = "DIRKEY";
    // With a draw of 0.25 the directory stays under its key; 0.75, used in the next test, makes it
    // move to a new one.
    GetGameEngine().randomValue = [] { return 0.25f; };
    H::SaveSystemInfo();
    const std::vector<std::u16string> fields = StoredFields("DIRKEY");
    ASSERT_EQ(fields.size(), 187u);
    for (int n = 1; n <= 60; ++n)
    {
        // Layout of the 187 fields: R keys at 3 to 62, horse keys at 68 to 117, J keys at 121 to
        // 180. The loop offsets follow from counting n from 1.
        EXPECT_EQ(U8(vx::String(fields[size_t(n + 2)])), "R" + std::to_string(n));
        EXPECT_EQ(U8(vx::String(fields[size_t(n + 120)])), "J" + std::to_string(n));
    }
    for (int n = 1; n <= 50; ++n)
        EXPECT_EQ(U8(vx::String(fields[size_t(n + 67)])), "H" + std::to_string(n));
    EXPECT_EQ(fields[64], u"device-1");
    EXPECT_EQ(fields[66], u"USERKEY");
    EXPECT_EQ(fields[183], u"SECKEY");
    EXPECT_EQ(fields[185], u"4321");
    // The 13 positions that hold filler. With 170 array keys and the four single values checked
    // above they make up the 187 fields.
    for (int position : {0, 1, 2, 63, 65, 67, 118, 119, 120, 181, 182, 184, 186})
        EXPECT_TRUE(fields[size_t(position)].size() >= 2 && fields[size_t(position)].size() <= 4) << position;

    // getUIKey starts from "UI", so it has to name DIRKEY before the read back.
    enginePrefs.entries[u"UI"] = std::u16string(PubF::EncodeStr("DIRKEY").View());
    const std::vector<std::string> written = AllKeys();
    const auto entries = enginePrefs.entries;
    // Wipes the keys in memory, so that a match below can only come from the stored record.
    H::ClassInit();
    H::getUIKey();
    EXPECT_EQ(AllKeys(), written);
    // Loading an intact directory only reads: no entry changes and nothing is saved.
    EXPECT_EQ(enginePrefs.entries, entries);
    EXPECT_EQ(enginePrefs.saves, 0);
}

TEST_F(DirectoryRecordTest, AMoveRewritesUIAndDeletesTheOldRecord)
{
    SetDistinctKeys();
    H::gSaveUIKey = "OLDDIR";
    enginePrefs.entries[u"UI"] = std::u16string(PubF::EncodeStr("OLDDIR").View());
    GetGameEngine().randomValue = [] { return 0.75f; };
    H::SaveSystemInfo();
    EXPECT_FALSE(H::gSaveUIKey == vx::String("OLDDIR"));
    EXPECT_EQ(StoredUIKey(), H::gSaveUIKey);
    EXPECT_EQ(enginePrefs.entries.count(u"OLDDIR"), 0u);
    EXPECT_EQ(StoredFields(H::gSaveUIKey)[66], u"USERKEY");

    // After the move, a save that draws 0.25 must leave the directory where it is, and "UI" with
    // it.
    const std::u16string ui = enginePrefs.entries.at(u"UI");
    GetGameEngine().randomValue = [] { return 0.25f; };
    H::SaveSystemInfo();
    EXPECT_EQ(enginePrefs.entries.at(u"UI"), ui);
}

TEST_F(DirectoryRecordTest, AMissingDirectoryStartsAFreshSetAndKeepsTheOldRecords)
{
    // "UI" names a record that is not in the store.
    enginePrefs.entries[u"UI"] = std::u16string(PubF::EncodeStr("GONE").View());
    enginePrefs.entries[u"OLDHORSE"] = u"old horse record";
    enginePrefs.entries[u"HorseData"] = u"settings";
    ScopedLogCapture log;
    H::getUIKey();
    EXPECT_EQ(log.Count("Directory record is missing or damaged"), 1);
    EXPECT_EQ(enginePrefs.entries.at(u"OLDHORSE"), u"old horse record");
    EXPECT_EQ(enginePrefs.entries.at(u"HorseData"), u"settings");
    EXPECT_EQ(StoredUIKey(), H::gSaveUIKey);
    EXPECT_EQ(enginePrefs.saves, 1);
}

TEST_F(DirectoryRecordTest, ADirectoryWithoutAUserKeyStartsAFreshSetOfNewKeys)
{
    SetDistinctKeys();
    // Only the user key is empty; the other keys are good, yet the directory as a whole is turned
    // down.
    H::gSaveUserKey = "";
    H::gSaveUIKey = "DIRKEY";
    GetGameEngine().randomValue = [] { return 0.25f; };
    H::SaveSystemInfo();
    enginePrefs.entries[u"UI"] = std::u16string(PubF::EncodeStr("DIRKEY").View());
    // The reset drops the constant draw together with the store's hooks, hence the second Install.
    // The entries live in enginePrefs and survive it.
    ResetGameEngine();
    enginePrefs.Install(GetGameEngine());
    H::ClassInit();
    H::getUIKey();
    // USERKEY and SECKEY are shorter than 10 letters, so the length tells a newly made key from an
    // old one.
    EXPECT_EQ(H::gSaveUserKey.Length(), 10);
    EXPECT_EQ(H::gSaveSecurityKey.Length(), 10);
    for (int n = 1; n <= 50; ++n)
        EXPECT_NE(U8((*H::gSaveHorseKey)[n]), "H" + std::to_string(n));
    // The record names no user record: it is kept under a key of its own.
    EXPECT_EQ(enginePrefs.entries.count(u"DIRKEY"), 0u);
    // Field 68 is the first horse key, so the old horse records can still be found through the
    // copy.
    EXPECT_EQ(StoredFields("SetAsideDIRKEY")[68], u"H1");
}

TEST_F(DirectoryRecordTest, ADamagedDirectoryDuringARunIsRewrittenFromTheKeysInUse)
{
    SetDistinctKeys();
    H::gSaveUIKey = "DIRKEY";
    enginePrefs.entries[u"DIRKEY"] = u"not a record";
    const std::vector<std::string> keys = AllKeys();
    ScopedLogCapture log;
    // Unlike at start-up, the keys are still in memory here, so they are kept and the record is
    // rebuilt from them instead of a fresh set being made.
    H::getSystemInfo();
    EXPECT_EQ(log.Count("Directory record is missing or damaged; it is written again"), 1);
    EXPECT_EQ(AllKeys(), keys);
    // Looked up through gSaveUIKey, not "DIRKEY": the draw is not fixed in this test, so the
    // rewrite may move the record.
    EXPECT_EQ(StoredFields(H::gSaveUIKey)[66], u"USERKEY");
    EXPECT_EQ(enginePrefs.saves, 1);
}
}
