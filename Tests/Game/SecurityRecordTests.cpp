// The security record (horse checksums and a copy of the credits), the
// cross-check of the three stored credit copies, the credit changes, and
// loading horses when the security record is lost.
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Tests/Game/DataStoreTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using H = HorseInfoF;

// Tests either let HorseInfoF save its own records or put handmade ones straight into enginePrefs,
// so that the readers also meet states no single save would leave, such as credit copies that
// disagree.
class SecurityRecordTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        H::ClassInit();
        PubF::gNewSave = false;
        // These three keys have to match the literal keys in StoreCredits and in the majority
        // test; otherwise the readers would look under other entries and find nothing.
        H::gSaveSecurityKey = "SEC";
        H::gSaveUIKey = "DIR";
        H::gSaveUserKey = "USER";
    }
    void TearDown() override
    {
        // The state of HorseInfoF is static, so balances, checksums and keys changed by one test
        // would reach the next one without this reset.
        H::ClassInit();
        DataStoreTest::TearDown();
    }

    // Stores a record whose field at each given position holds the text.
    void StoreFields(const char* key, int fieldCount, const std::vector<std::pair<int, std::string>>& values)
    {
        // Fields that are not named hold "ab". Each position must be below fieldCount, since the
        // indexing below is unchecked.
        std::vector<std::string> fields(size_t(fieldCount), "ab");
        for (const auto& [position, text] : values)
            fields[size_t(position)] = text;
        vx::String line = "";
        // The separator follows each field, the last one too, so a record of 20 fields carries 20
        // separators.
        for (const std::string& field : fields)
            line += vx::String(field) + PubF::gSep;
        enginePrefs.entries[std::u16string(vx::String(key).View())] = std::u16string(PubF::EncodeStr(line).View());
    }
    void StoreCredits(const std::string& user, const std::string& security, const std::string& directory,
                      const std::string& temp = "0")
    {
        // The balance sits at field 4 of the user record, field 2 of the security record and field
        // 185 of the directory; the pending change exists only in the user record, at field 29.
        StoreFields("USER", 47, {{4, user}, {29, temp}});
        StoreFields("SEC", 55, {{2, security}});
        StoreFields("DIR", 187, {{185, directory}});
    }
};

TEST_F(SecurityRecordTest, TheRecordHoldsTheCreditsAndEveryChecksumBetweenFillers)
{
    (*H::gSecHorseCheckSum)[7] = 123456;
    (*H::gSecHorseCheckSum)[50] = -9;
    H::gCredits = 12;
    // The layout is two fillers, the credits, 50 checksums and two fillers, 55 fields in all. The
    // checksum of slot n lies at field n + 2, so slot 7 is read from field 9 and slot 50 from
    // field 52.
    H::SaveSecurityInfo();
    const std::vector<std::u16string> fields = StoredFields(H::gSaveSecurityKey);
    ASSERT_EQ(fields.size(), 55u);
    for (int position : {0, 1, 53, 54})
        EXPECT_TRUE(IsFiller(fields[size_t(position)])) << position;
    EXPECT_EQ(fields[2], u"12");
    EXPECT_EQ(fields[9], u"123456");
    EXPECT_EQ(fields[52], u"-9");
    EXPECT_EQ(fields[3], u"0");

    const std::u16string first = enginePrefs.entries.at(std::u16string(H::gSaveSecurityKey.View()));
    // No value changed between the two saves, so the stored text has to differ through something
    // other than the credits and checksums.
    H::SaveSecurityInfo();
    EXPECT_NE(enginePrefs.entries.at(std::u16string(H::gSaveSecurityKey.View())), first);
}

TEST_F(SecurityRecordTest, ChecksumsComeBackFromTheRecord)
{
    // Even the first product, 4000000000, is above the largest signed 32-bit number, so a checksum
    // cut to 32 bits on the way would fail here.
    for (int n = 1; n <= 50; ++n)
        (*H::gSecHorseCheckSum)[n] = int64_t(n) * 4000000000LL;
    H::SaveSecurityInfo();
    // Zeroing the array first makes sure that the values compared below come from the record.
    for (int n = 1; n <= 50; ++n)
        (*H::gSecHorseCheckSum)[n] = 0;
    H::getSecurityInfo();
    for (int n = 1; n <= 50; ++n)
        EXPECT_EQ((*H::gSecHorseCheckSum)[n], int64_t(n) * 4000000000LL) << n;
    EXPECT_FALSE(H::gSecurityRecordLost);
}

TEST_F(SecurityRecordTest, AShortRecordRestoresTheChecksumsItHolds)
{
    std::vector<std::pair<int, std::string>> values;
    // Fields 3 to 19 hold 30 to 190, which are the checksums of slots 1 to 17; the record ends
    // before slot 18.
    for (int position = 3; position < 20; ++position)
        values.push_back({position, std::to_string(position * 10)});
    StoreFields("SEC", 20, values);
    // The 99 tells a slot that was set to 0 from one that was left alone: slots past the end of
    // the record must not keep their old value.
    for (int n = 1; n <= 50; ++n)
        (*H::gSecHorseCheckSum)[n] = 99;
    H::getSecurityInfo();
    EXPECT_EQ((*H::gSecHorseCheckSum)[1], 30);
    EXPECT_EQ((*H::gSecHorseCheckSum)[17], 190);
    for (int n = 18; n <= 50; ++n)
        EXPECT_EQ((*H::gSecHorseCheckSum)[n], 0) << n;
}

TEST_F(SecurityRecordTest, CopiesThatAgreeKeepTheBalance)
{
    StoreCredits("500", "500", "500", "37");
    H::getUserCredits();
    EXPECT_EQ(H::gCredits, 500);
    EXPECT_EQ(H::gTempCredits, 37);
}

TEST_F(SecurityRecordTest, AFirstStartReadsZeroEverywhereAndKeepsIt)
{
    // Both start away from 0, so the zeros expected below show that the read overwrote them.
    // Nothing is stored, and three empty reads must not count as a disagreement.
    H::gCredits = 77;
    H::gTempCredits = 5;
    ScopedLogCapture log;
    H::getUserCredits();
    EXPECT_EQ(H::gCredits, 0);
    EXPECT_EQ(H::gTempCredits, 0);
    EXPECT_EQ(log.Count("disagree"), 0);
}

// The copies that read back whole vote: a majority keeps its balance (and
// the pending change, when the user record is with it); without one the
// balance is reset to 0. A copy in a record that is missing or does not
// read back whole has no vote.
TEST_F(SecurityRecordTest, TheMajorityOfTheCopiesDecidesTheBalance)
{
    // A null user or security copy has no vote. In the third case the user record is outvoted, so
    // its pending 37 is dropped while the 500 stays. With 500 against 480 and no third vote there
    // is no majority, so both figures become 0; a single remaining copy wins alone.
    const struct
    {
        const char *user, *security, *directory;
        int64_t balance, temp;
        const char* logged;
    } cases[] = {
        {"500", "500", "480", 500, 37, "the balance that 2 of 3 copies hold is kept"},
        {"500", "480", "500", 500, 37, "the balance that 2 of 3 copies hold is kept"},
        {"480", "500", "500", 500, 0, "the balance that 2 of 3 copies hold is kept"},
        {"500", "480", "460", 0, 0, "the credit balance is reset to 0"},
        {nullptr, "500", "500", 500, 0, nullptr},
        {"500", nullptr, "500", 500, 37, nullptr},
        {"500", nullptr, "480", 0, 0, "the credit balance is reset to 0"},
        {nullptr, nullptr, "480", 480, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        enginePrefs.entries.clear();
        // The "0" for a null copy is only a placeholder: the lines below replace the user entry
        // with unreadable text or erase the security entry.
        StoreCredits(c.user ? c.user : "0", c.security ? c.security : "0", c.directory, "37");
        if (!c.user)
            enginePrefs.entries[u"USER"] = u"not a record";
        if (!c.security)
            enginePrefs.entries.erase(u"SEC");
        const std::string label = std::string(c.user ? c.user : "-") + " " + (c.security ? c.security : "-") + " " + c.directory;
        ScopedLogCapture log;
        H::getUserCredits();
        EXPECT_EQ(H::gCredits, c.balance) << label;
        EXPECT_EQ(H::gTempCredits, c.temp) << label;
        // A lost copy is not a disagreement in itself: the line is logged only when the copies
        // that can be read differ.
        EXPECT_EQ(log.Count("Stored credit copies disagree"), c.logged ? 1 : 0) << label;
        if (c.logged)
        {
            EXPECT_EQ(log.Count(c.logged), 1) << label;
        }
        // The directory's fields are the last ones read.
        EXPECT_EQ(U8(PubF::ArrayStr(PubF::gArr, 185, false)), c.directory) << label;
    }
}

TEST_F(SecurityRecordTest, TheCopiesAreReadFromTheStoreNotFromMemory)
{
    StoreCredits("500", "500", "500");
    EXPECT_EQ(H::getSecurityCredits(), 500);
    EXPECT_EQ(H::getSystemInfoCredits(), 500);
    // The record under "SEC" still holds 500; reading 0 through another key shows that the value
    // is not taken from memory.
    H::gSaveSecurityKey = "ELSEWHERE";
    EXPECT_EQ(H::getSecurityCredits(), 0);
}

TEST_F(SecurityRecordTest, CreditChangesClampTheBalanceButNotTheChange)
{
    H::gCredits = 20;
    // 20 - 50 would be -30, so the balance stops at 0, while the pending change keeps the full
    // -50.
    H::ReduceCredit(50);
    EXPECT_EQ(H::gCredits, 0);
    EXPECT_EQ(H::gTempCredits, -50);

    H::gCredits = 20;
    H::gTempCredits = 0;
    H::AddCredit(-30);
    EXPECT_EQ(H::gCredits, 0);
    EXPECT_EQ(H::gTempCredits, -30);

    // The two figures part here: the balance goes from 0 to 45, the pending change from -30 to 15.
    H::AddCredit(45);
    EXPECT_EQ(H::gCredits, 45);
    EXPECT_EQ(H::gTempCredits, 15);
}

TEST_F(SecurityRecordTest, ALostSecurityRecordLoadsTheHorsesAndRebuildsTheirChecksums)
{
    (*H::gHORID)[1] = 4711;
    (*H::gHORAge)[1] = 3;
    (*H::gHORGrade)[1] = 4;
    (*H::gSaveHorseKey)[1] = "HORSE1";
    H::SaveHorseInfo(1);
    const int64_t sum = (*H::gSecHorseCheckSum)[1];
    // ClassInit resets the keys as well, so the reference is held and put back; without it the
    // horse record could not be found again.
    const auto keys = H::gSaveHorseKey;
    H::ClassInit();
    H::gSaveHorseKey = keys;
    H::gSaveSecurityKey = "MISSING";

    ScopedLogCapture log;
    // This has to run before getHorseInfo: it raises the flag under which a horse without a
    // matching checksum is loaded instead of refused.
    H::getSecurityInfo();
    EXPECT_TRUE(H::gSecurityRecordLost);
    EXPECT_EQ(log.Count("Security record is missing or damaged"), 1);
    H::getHorseInfo(1);
    EXPECT_EQ((*H::gHORID)[1], 4711);
    EXPECT_EQ((*H::gSecHorseCheckSum)[1], sum);
    EXPECT_EQ(log.Count("Horse record of slot 1 loaded without a stored checksum"), 1);
    EXPECT_EQ(enginePrefs.entries.count(std::u16string((*H::gSaveHorseKey)[1].View())), 1u);

    // A readable security record ends the recovery: mismatches refuse again.
    H::SaveSecurityInfo();
    H::getSecurityInfo();
    EXPECT_FALSE(H::gSecurityRecordLost);
    (*H::gSecHorseCheckSum)[1] += 1;
    (*H::gHORID)[1] = 0;
    // The checksum is now one off and the flag is down, so the load is refused and the id keeps
    // the 0 set above.
    H::getHorseInfo(1);
    EXPECT_EQ((*H::gHORID)[1], 0);
}
}
