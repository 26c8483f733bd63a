// The race best-time records: the owner and jockey layouts field by field,
// all 120 records saved and loaded back, the race-number tie, the reset
// flag, and absent or foreign records.
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Tests/Game/DataStoreTestSupport.h"

namespace
{
using H = HorseInfoF;

class RaceRecordTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        H::ClassInit();
        for (int n = 1; n <= 60; ++n)
        {
            (*H::gSaveUserRecKey)[n] = "OWN" + std::to_string(n);
            (*H::gSaveUserJRecKey)[n] = "JOC" + std::to_string(n);
        }
        GetGameEngine().randomValue = [] { return 0.25f; };
    }
    void TearDown() override
    {
        H::ClassInit();
        DataStoreTest::TearDown();
    }

    static void FillRace(int n)
    {
        (*H::gUserRaceTime)[n] = 95000 + n;
        (*H::gUserJockeyID)[n] = 10 + n;
        (*H::gUserHORID)[n] = 2000 + n;
        (*H::gUserRaceTimeUpdate)[n] = n % 2;
        (*H::gUserJRaceTime)[n] = 97000 + n;
        (*H::gUserJJockeyID)[n] = 12;
        (*H::gUserJHORID)[n] = 3000 + n;
        (*H::gUserJRaceTimeUpdate)[n] = 1 - n % 2;
    }
    // Every value of race n on both sides, the jockey side's jockey id left out.
    static std::vector<int64_t> Values(int n)
    {
        return {(*H::gUserRaceTime)[n],  (*H::gUserJockeyID)[n], (*H::gUserHORID)[n],  (*H::gUserRaceTimeUpdate)[n],
                (*H::gUserJRaceTime)[n], (*H::gUserJHORID)[n],   (*H::gUserJRaceTimeUpdate)[n]};
    }
    static void Zero(int n)
    {
        for (auto* times : {&H::gUserRaceTime, &H::gUserJRaceTime})
            (**times)[n] = 0;
        for (auto* values : {&H::gUserJockeyID, &H::gUserHORID, &H::gUserRaceTimeUpdate, &H::gUserJJockeyID,
                             &H::gUserJHORID, &H::gUserJRaceTimeUpdate})
            (**values)[n] = 0;
    }
};

TEST_F(RaceRecordTest, EachSideStoresItsFieldsAtItsOwnPositions)
{
    FillRace(9);
    H::SaveUserRecord(9, false);
    H::SaveUserJRecord(9, false);
    struct Layout
    {
        const char* key;
        std::vector<std::u16string> values;  // empty: a filler
    };
    const Layout owner{"OWN9", {u"", u"", u"9", u"95009", u"", u"", u"", u"19", u"2009", u"", u"", u"1", u""}};
    const Layout jockey{"JOC9", {u"", u"", u"", u"9", u"97009", u"", u"0", u"3009", u"", u"", u"0", u"", u""}};
    for (const Layout& layout : {owner, jockey})
    {
        const std::vector<std::u16string> fields = StoredFields(layout.key);
        ASSERT_EQ(fields.size(), 13u) << layout.key;
        for (size_t position = 0; position < 13; ++position)
        {
            if (layout.values[position].empty())
                EXPECT_TRUE(IsFiller(fields[position])) << layout.key << " " << position;
            else
                EXPECT_EQ(fields[position], layout.values[position]) << layout.key << " " << position;
        }
    }
}

TEST_F(RaceRecordTest, AllRacesOfBothSidesLoadBackEqual)
{
    std::vector<std::vector<int64_t>> before;
    for (int n = 1; n <= 60; ++n)
    {
        FillRace(n);
        H::SaveUserRecord(n, false);
        H::SaveUserJRecord(n, false);
        before.push_back(Values(n));
    }
    (*H::gUserRaceTime)[33] = 5000000000LL;
    H::SaveUserRecord(33, false);
    before[32][0] = 5000000000LL;
    EXPECT_EQ(StoredFields("OWN33")[3], u"5000000000");
    for (int n = 1; n <= 60; ++n)
        Zero(n);
    (*H::gUserJJockeyID)[5] = 99;
    H::getUserRecord(0);
    H::getUserJRecord(0);
    for (int n = 1; n <= 60; ++n)
    {
        EXPECT_EQ(Values(n), before[size_t(n - 1)]) << n;
        EXPECT_EQ((*H::gUserJJockeyID)[n], 0) << n;
    }
}

TEST_F(RaceRecordTest, ARecordOfAnotherRaceReadsAsNoTime)
{
    FillRace(5);
    H::SaveUserRecord(5, false);
    enginePrefs.entries[u"OWN7"] = enginePrefs.entries.at(u"OWN5");
    (*H::gUserRaceTime)[7] = 1;
    (*H::gUserHORID)[7] = 1;
    H::getUserRecord(7);
    EXPECT_EQ((*H::gUserRaceTime)[7], 0);
    EXPECT_EQ((*H::gUserHORID)[7], 0);
    Zero(5);
    H::getUserRecord(5);
    EXPECT_EQ((*H::gUserRaceTime)[5], 95005);
}

TEST_F(RaceRecordTest, AbsentDamagedAndShortRecordsReadAsZeros)
{
    enginePrefs.entries[u"OWN2"] = u"damaged";
    enginePrefs.entries[u"OWN3"] = std::u16string(PubF::EncodeStr(vx::String(u"ab\x1F" u"cd\x1F" u"3\x1F" u"400\x1F")).View());
    for (int n : {1, 2, 3})
    {
        FillRace(n);
        H::getUserRecord(n);
    }
    EXPECT_EQ(Values(1)[0], 0);
    EXPECT_EQ(Values(2)[0], 0);
    // Race 3's record ends after its time: the rest reads as 0.
    EXPECT_EQ(Values(3)[0], 400);
    EXPECT_EQ(Values(3)[1], 0);
    EXPECT_EQ(Values(3)[3], 0);
}

TEST_F(RaceRecordTest, TheResetFlagZeroesEveryRaceButRewritesOnlyItsOwn)
{
    for (int n = 1; n <= 60; ++n)
    {
        FillRace(n);
        H::SaveUserRecord(n, false);
    }
    const auto stored = enginePrefs.entries;
    FillRace(9);
    H::SaveUserRecord(9, true);
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ((*H::gUserRaceTime)[n] + (*H::gUserJockeyID)[n] + (*H::gUserHORID)[n] + (*H::gUserRaceTimeUpdate)[n], 0) << n;
    EXPECT_EQ(StoredFields("OWN9")[3], u"0");
    for (const auto& [key, value] : stored)
    {
        if (key != u"OWN9")
        {
            EXPECT_EQ(enginePrefs.entries.at(key), value);
        }
    }
    // The jockey side is untouched by an owner-side reset.
    EXPECT_EQ((*H::gUserJRaceTime)[9], 97009);
}

TEST_F(RaceRecordTest, RaceNumbersOutsideTheProgrammeTouchNothing)
{
    FillRace(1);
    for (int n : {-1, 61})
    {
        H::SaveUserRecord(n, true);
        H::SaveUserJRecord(n, true);
        H::getUserRecord(n);
        H::getUserJRecord(n);
    }
    H::SaveUserRecord(0, true);
    EXPECT_TRUE(enginePrefs.entries.empty());
    EXPECT_EQ((*H::gUserRaceTime)[1], 95001);
    EXPECT_EQ((*H::gUserJRaceTime)[1], 97001);
}

TEST_F(RaceRecordTest, AFreshSetOfRecordsReadsZeroOnBothSides)
{
    for (int n = 1; n <= 60; ++n)
        FillRace(n);
    H::getUIKey();
    for (int n = 1; n <= 60; ++n)
        FillRace(n);
    H::getUserRecord(0);
    H::getUserJRecord(0);
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ(Values(n), std::vector<int64_t>(7, 0)) << n;
}

TEST_F(RaceRecordTest, TheFileStoreKeepsAnEmptyEntryForAnAbsentRecord)
{
    PubF::gNewSave = true;
    FillRace(4);
    H::getUserRecord(4);
    EXPECT_EQ(Values(4)[0], 0);
    EXPECT_TRUE(NewPlayerPrefs::HasKey("OWN4"));
    EXPECT_EQ(U8(NewPlayerPrefs::GetString("OWN4")), "");
}

TEST_F(RaceRecordTest, TwoSavesOfOneRecordDiffer)
{
    ResetGameEngine();  // the engine's own random values
    enginePrefs.Install(GetGameEngine());
    FillRace(6);
    H::SaveUserJRecord(6, false);
    const std::u16string first = enginePrefs.entries.at(std::u16string((*H::gSaveUserJRecKey)[6].View()));
    H::SaveUserJRecord(6, false);
    EXPECT_NE(enginePrefs.entries.at(std::u16string((*H::gSaveUserJRecKey)[6].View())), first);
    EXPECT_EQ(enginePrefs.entries.size(), 1u);
}
}
