// The player data statics and the record store: initial values, the choice
// of the current store, record reading, random save keys and the commit.
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Tests/Game/DataStoreTestSupport.h"

namespace
{
// Adds the player data statics to the store set-up of DataStoreTest. They outlive a single test,
// so they are reset both before and after each one: the initialiser has run, the engine store is
// current (gNewSave is false) and the device type is 0. A test that wants the file store must
// select it itself.
class RecordStoreTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        HorseInfoF::ClassInit();
        PubF::gNewSave = false;
        PubF::gDeviceType = 0;
    }
    void TearDown() override
    {
        PubF::gNewSave = false;
        PubF::gDeviceType = 0;
        // The statics are reset while the base fixture is still in force; the base is torn down
        // last, mirroring the order of the set-up.
        HorseInfoF::ClassInit();
        DataStoreTest::TearDown();
    }

    // Random values that make RndKey draw letter number `letter` (0 = 'A')
    // ten times.
    static std::deque<float> KeyDraws(int letter) { return std::deque<float>(10, (letter + 0.5f) / 62.0f); }

    // Plays the values in order, then 0.5 for the draws that follow (the
    // scrambler's own).
    static void PlayThenHalf(std::deque<float> values)
    {
        // The lambda owns the queue and is mutable so that it can pop from it. Running out is no
        // failure here, unlike in PlayRandomValues, because a save goes on drawing after the
        // values a test plans.
        GetGameEngine().randomValue = [queue = std::move(values)]() mutable {
            if (queue.empty())
                return 0.5f;
            const float value = queue.front();
            queue.pop_front();
            return value;
        };
    }
};

TEST_F(RecordStoreTest, ArraysHaveOneElementMoreThanTheyHold)
{
    using H = HorseInfoF;
    EXPECT_EQ(H::gNoofHorse, 50);
    EXPECT_EQ(H::gUserNoofHorse, 0);
    // Slots are numbered from 1, so fifty horses need 51 elements for index 50 to be valid.
    for (int length : {H::gHORID->Length(), H::gHORName->Length(), H::gHORReserved6->Length(), H::gSaveHorseKey->Length(),
                       H::gSecHorseCheckSum->Length(), H::gStableAction->Length(), H::gTrainRNDNo12->Length(),
                       int(H::gRunHorsePos.size()), int(H::gRunHorseRot.size()), H::gRunHorseDiff->Length()})
        EXPECT_EQ(length, 51);
    // Race records run from 1 to 60 in the same way, which makes 61 elements.
    for (int length : {H::gUserRaceTime->Length(), H::gUserJRaceTimeUpdate->Length(), H::gSaveUserRecKey->Length(),
                       H::gSaveUserJRecKey->Length()})
        EXPECT_EQ(length, 61);
    for (int length : {H::gEventStartDate->Length(), H::gEventEvent->Length(), H::gEventActualEndDate->Length()})
        EXPECT_EQ(length, 11);
    EXPECT_EQ(H::gSchID->Length(), 6);
    EXPECT_EQ(H::gTrainerMsg->Length(), 2);
    EXPECT_EQ(H::gHorseCupWinList->Length(), 55);
}

TEST_F(RecordStoreTest, SomeTextsStartEmptyAndOthersUnset)
{
    using H = HorseInfoF;
    for (const vx::String* text : {&H::gSaveUIKey, &H::gSaveUserKey, &H::gSaveSecurityKey, &H::gUserLoginID, &H::gUserPWD,
                                   &H::gUserName, &H::gUserFacebookID, &H::gUserOldSave, &H::gBlueFireDateTime})
    {
        // A null text could also pass for empty by its length, so both properties are checked.
        EXPECT_FALSE(text->IsNull());
        EXPECT_EQ(text->Length(), 0);
    }
    EXPECT_TRUE((*H::gSaveHorseKey)[1].IsNull());
    EXPECT_TRUE((*H::gSaveUserRecKey)[60].IsNull());
    EXPECT_TRUE((*H::gHORName)[1].IsNull());
    EXPECT_TRUE((*H::gHORGoodRM)[50].IsNull());
    // An unset element does not compare equal to an empty text, so a comparison with "" does not
    // find a slot that was never filled.
    EXPECT_FALSE((*H::gHORName)[1] == vx::String(""));
}

TEST_F(RecordStoreTest, ScreenStateStartsAsTheStableExpects)
{
    using H = HorseInfoF;
    EXPECT_EQ(H::gHorseListStartNo, 1);
    EXPECT_EQ(H::gHorseDetailScreen, 1);
    EXPECT_EQ(H::gHorseDetailClass, 1);
    EXPECT_EQ(H::gCurHORNo, 0);
    for (bool flag : {H::gHorseDetailClose, H::gHorseTrainClose, H::gHorseEquipClose, H::gHorseListClose, H::gDrawAdvFirst,
                      H::gRefreshButton})
        EXPECT_TRUE(flag);
    EXPECT_FALSE(H::gGetVersion);
    EXPECT_FALSE(H::gDrawAdv);
}

TEST_F(RecordStoreTest, TheInitialiserRestoresChangedFields)
{
    HorseInfoF::gHorseListStartNo = 9;
    (*HorseInfoF::gHORID)[3] = 77;
    // The fixture relies on this: were a plain field or an array element left as it was, values
    // would leak from one test into the next.
    HorseInfoF::ClassInit();
    EXPECT_EQ(HorseInfoF::gHorseListStartNo, 1);
    EXPECT_EQ((*HorseInfoF::gHORID)[3], 0);
}

TEST_F(RecordStoreTest, PhonesAndTabletsOfTheIOSKindKeepTheEngineStore)
{
    for (int device : {1, 2, 5, 6})
    {
        PubF::gDeviceType = device;
        HorseInfoF::CheckNewSave();
        EXPECT_FALSE(PubF::gNewSave) << device;
    }
    // Keeping the engine store also means that the test entry is not written to the file.
    EXPECT_EQ(FileText(), "<none>");
}

TEST_F(RecordStoreTest, AndroidDevicesWithoutSettingsMoveToTheFileAndWriteTheTestEntry)
{
    // An entry is already in the file, so the test entry has to be added beside it and must not
    // replace the whole content.
    WriteFile("old : kept : System.String\n");
    PubF::gDeviceType = 3;
    HorseInfoF::CheckNewSave();
    EXPECT_TRUE(PubF::gNewSave);
    const std::string text = FileText();
    EXPECT_NE(text.find("Testing : Testing : System.String"), std::string::npos) << text;
    EXPECT_NE(text.find("old : kept : System.String"), std::string::npos) << text;
}

TEST_F(RecordStoreTest, AndroidDevicesWithSettingsInTheEngineStoreKeepIt)
{
    // A settings record is sixteen fields, each followed by the separator, then encoded as one
    // text.
    vx::String settings = "";
    for (const char* field : {"ab", "cd", "3", "0", "1", "ef", "2", "3", "2026/03/04", "", "", "0", "0", "0", "0", "0"})
        settings += vx::String(field) + PubF::gSep;
    enginePrefs.entries[u"HorseData"] = std::u16string(PubF::EncodeStr(settings).View());
    PubF::gDeviceType = 4;
    HorseInfoF::CheckNewSave();
    EXPECT_FALSE(PubF::gNewSave);
    EXPECT_EQ(FileText(), "<none>");
    // The check leaves the split record in gArr. The separator after the last field starts no
    // seventeenth one, and indexes count from 0, so index 2 is the third field, "3".
    ASSERT_EQ(PubF::gArr->Count(), 16);
    EXPECT_EQ(U8(PubF::ArrayStr(PubF::gArr, 2, false)), "3");
}

TEST_F(RecordStoreTest, AFileThatCannotBeWrittenFallsBackToTheEngineStore)
{
    // This folder is not created, so a file below it cannot be opened for writing.
    const std::string missing = (folder / "missing").string();
    GetGameEngine().persistentDataPath = [missing] { return vx::String(missing); };
    PubF::gDeviceType = 3;
    HorseInfoF::CheckNewSave();
    EXPECT_FALSE(PubF::gNewSave);
}

TEST_F(RecordStoreTest, AnAbsentRecordReadsAsEmptyTextsAndZeros)
{
    EXPECT_EQ(HorseInfoF::ReadRecord("absent").Length(), 0);
    EXPECT_EQ(PubF::gArr->Count(), 0);
    // Reading past the end of the split record gives 0 or an empty text instead of failing, so
    // callers get defaults for missing fields.
    EXPECT_EQ(HorseInfoF::ArrayInt(3), 0);
    EXPECT_EQ(PubF::ArrayStr(PubF::gArr, 3, false).Length(), 0);
}

TEST_F(RecordStoreTest, NumberFieldsTruncateTowardZeroAndSaturate)
{
    const vx::String sep = PubF::gSep;
    // Six fields are stored. "12ab" counts as no number at all rather than as 12, and the values
    // of 1e12 in size stop at the 32-bit limits.
    enginePrefs.entries[u"k"] = std::u16string(
        PubF::EncodeStr(vx::String("12.9") + sep + "-3.7" + sep + "12ab" + sep + "" + sep + "1e12" + sep + "-1e12" + sep).View());
    HorseInfoF::ReadRecord("k");
    // The seventh value belongs to index 6, one past the stored fields. The lowest value is
    // written as a subtraction because 2147483648 does not fit an int literal.
    const int32_t expected[] = {12, -3, 0, 0, 2147483647, -2147483647 - 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(HorseInfoF::ArrayInt(i), expected[i]) << i;
}

TEST_F(RecordStoreTest, ARecordStaysUnderItsKeyWhenTheDrawIsBelowOneHalf)
{
    // The first draw decides whether the record moves: 0.49 keeps the key, while 0.5 in the next
    // test already moves it.
    PlayThenHalf({0.49f});
    EXPECT_EQ(U8(HorseInfoF::SaveKeyData("KEY", "a")), "KEY");
    EXPECT_EQ(U8(PubF::DecodeStr(vx::String(enginePrefs.entries.at(u"KEY")))), "a");
}

TEST_F(RecordStoreTest, ARecordMovesToAFreshKeyAndTheOldKeyIsDeleted)
{
    enginePrefs.entries[u"AAAAAAAAAA"] = u"taken";
    enginePrefs.entries[u"OLD"] = u"x";
    // After the deciding draw come ten draws for each key. The first ten spell AAAAAAAAAA, which
    // is taken, so ten more are drawn and spell BBBBBBBBBB.
    std::deque<float> draws = {0.5f};
    for (int letter : {0, 1})
        for (float value : KeyDraws(letter))
            draws.push_back(value);
    PlayThenHalf(draws);
    EXPECT_EQ(U8(HorseInfoF::SaveKeyData("OLD", "a")), "BBBBBBBBBB");
    EXPECT_EQ(enginePrefs.entries.count(u"OLD"), 0u);
    // The record that held the refused key must not be overwritten.
    EXPECT_EQ(enginePrefs.entries.at(u"AAAAAAAAAA"), u"taken");
    EXPECT_EQ(U8(PubF::DecodeStr(vx::String(enginePrefs.entries.at(u"BBBBBBBBBB")))), "a");
}

TEST_F(RecordStoreTest, GenSaveKeyNeverReturnsAStoredKey)
{
    enginePrefs.entries[u"AAAAAAAAAA"] = u"1";
    enginePrefs.entries[u"BBBBBBBBBB"] = u"2";
    std::deque<float> draws;
    // The A key comes up a second time, so a stored key has to be refused at every attempt, not
    // just the first.
    for (int letter : {0, 1, 0, 2})
        for (float value : KeyDraws(letter))
            draws.push_back(value);
    // Exactly forty values are planned, so a fifth attempt would fail the test.
    PlayRandomValues(draws);
    EXPECT_EQ(U8(HorseInfoF::genSaveKey()), "CCCCCCCCCC");
}

TEST_F(RecordStoreTest, AboutHalfOfManyWritesMoveTheRecord)
{
    vx::String key = "START";
    int moves = 0;
    for (int i = 0; i < 400; ++i)
    {
        const vx::String next = HorseInfoF::SaveKeyData(key, "record");
        if (!(next == key))
        {
            ++moves;
            EXPECT_EQ(enginePrefs.entries.count(std::u16string(key.View())), 0u);
        }
        // The returned key is the one place where the record can now be found; a caller that kept
        // the old key would lose it after a move.
        key = next;
        // A move writes one entry and deletes one, so the store never grows.
        ASSERT_EQ(enginePrefs.entries.size(), 1u);
    }
    // With an even chance, 400 writes give 200 moves on average with a standard deviation of 10.
    // The bounds lie six deviations away, so chance alone practically never fails the test.
    EXPECT_GT(moves, 140);
    EXPECT_LT(moves, 260);
}

TEST_F(RecordStoreTest, TheCommitGoesToTheCurrentStore)
{
    HorseInfoF::DataSave();
    EXPECT_EQ(enginePrefs.saves, 1);
    EXPECT_EQ(FileText(), "<none>");

    // Flipping the flag is enough to redirect both the writes and the commit that follow.
    PubF::gNewSave = true;
    HorseInfoF::StoreSetString("k", "v");
    EXPECT_EQ(enginePrefs.entries.count(u"k"), 0u);
    HorseInfoF::DataSave();
    // The count stays at one: a commit reaches the current store alone, not both.
    EXPECT_EQ(enginePrefs.saves, 1);
    EXPECT_EQ(FileText(), "k : v : System.String\n");
}
}

namespace
{
TEST(DataStoreRegistration, ClassesAreFoundByNameWithTheirMembers)
{
    const vx::ScriptClass* horseInfo = vx::ClassRegistry::FindClassByFullName("", "HorseInfoF");
    // An assertion that ends the test is needed here, since the pointer is used right below.
    ASSERT_NE(horseInfo, nullptr);
    EXPECT_EQ(horseInfo->AssemblyName(), "Assembly-CSharp.dll");
    for (const char* field : {"gNoofHorse", "gSaveUIKey", "gSecHorseCheckSum", "gCredits", "gHORName", "gHORReserved6"})
        EXPECT_NE(horseInfo->FindField(field), nullptr) << field;
    // The same -1 finds methods whose parameter counts differ, such as SaveKeyData with two and
    // DataSave with none.
    for (const char* method : {"SaveKeyData", "DataSave", "SaveHorseInfo", "getHorseInfo", "CheckHorseValid", "getUIKey",
                               "getUserCredits"})
        EXPECT_NE(horseInfo->FindMethod(method, -1, vx::kMethodStaticOnly), nullptr) << method;

    const vx::ScriptClass* prefs = vx::ClassRegistry::FindClassByFullName("", "NewPlayerPrefs");
    ASSERT_NE(prefs, nullptr);
    for (const char* method : {"HasKey", "SetString", "GetString", "GetInt", "DeleteAll", "Flush"})
        EXPECT_NE(prefs->FindMethod(method, -1, vx::kMethodStaticOnly), nullptr) << method;
}

TEST(DataStoreRegistration, TheRecordsAndTheirNeighboursAreFoundByName)
{
    const vx::ScriptClass* horseInfo = vx::ClassRegistry::FindClassByFullName("", "HorseInfoF");
    ASSERT_NE(horseInfo, nullptr);
    for (const char* method : {"getAllHorse", "RetireHorse", "ChangeCurHORNo", "CalHorseListStartNo", "SaveUserInfo",
                               "getUserInfo", "getUserRecord", "getUserJRecord", "SaveUserRecord", "SaveUserJRecord",
                               "getSetting", "SaveSetting", "getOnlineHorseStr", "getLocationLang", "ChangeLang"})
        EXPECT_NE(horseInfo->FindMethod(method, -1, vx::kMethodStaticOnly), nullptr) << method;
    // Pairs each field with the class that must own it, so a field registered under another class
    // is noticed.
    struct Member
    {
        const char* className;
        const char* field;
    };
    for (const Member& member : {Member{"MsgBoxF", "gMessageGirl"}, Member{"MsgBoxF", "gMessageRefreshDate"},
                                 Member{"SoundF", "gSoundOpen"}, Member{"RunV", "gRaceListJockeyID"}})
    {
        const vx::ScriptClass* owner = vx::ClassRegistry::FindClassByFullName("", member.className);
        ASSERT_NE(owner, nullptr) << member.className;
        EXPECT_NE(owner->FindField(member.field), nullptr) << member.field;
    }
    const vx::ScriptClass* train = vx::ClassRegistry::FindClassByFullName("", "TrainF");
    ASSERT_NE(train, nullptr);
    EXPECT_NE(train->FindMethod("AddControl", -1, vx::kMethodStaticOnly), nullptr);
}
}
