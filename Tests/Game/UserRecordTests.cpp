// The user record: its 47 fields position by position, a profile saved and
// loaded back, and what the loader derives (language, default name, the
// bound on the horse count).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/PubF.h"
#include "Tests/Game/DataStoreTestSupport.h"

namespace
{
using H = HorseInfoF;

// Each test starts from a cleared profile under the key USERKEY, with language 1 and device type
// 1. The profile and the settings are static and outlive a test, so TearDown has to put them back.
class UserRecordTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        H::ClassInit();
        // The key is set after ClassInit so that resetting the class cannot undo it. The test that
        // loads a profile back repeats the two steps in the same order.
        H::gSaveUserKey = "USERKEY";
        PubF::gLang = 1;
        PubF::gDeviceType = 1;
        // The name is longer than the 20 characters that a default user name takes from it, so the
        // cut can be seen.
        GetGameEngine().deviceName = [] { return vx::String("ABCDEFGHIJKLMNOPQRSTUVWX"); };  // 24 characters
        // Records stay under their key unless a test asks for a move.
        GetGameEngine().randomValue = [] { return 0.25f; };
    }
    void TearDown() override
    {
        H::ClassInit();
        PubF::gLang = 0;
        PubF::gDeviceType = 0;
        // Only one test changes these three, but they are restored after every test, so a test
        // that stops early cannot pass them on to the next.
        LangF::gDefaultVersion = true;
        LangF::gDefaultLang = 2;
        LangF::gSpecialLOCID = 0;
        DataStoreTest::TearDown();
    }

    // Stores a user record whose field at each given position holds the text.
    void StoreUser(const std::vector<std::pair<int, std::u16string>>& values)
    {
        // Fields that a test does not name hold ab, which is no number. Positions count from 0, so
        // the valid ones are 0 to 46.
        std::vector<std::u16string> fields(47, u"ab");
        for (const auto& [position, text] : values)
            fields[size_t(position)] = text;
        std::u16string line;
        // Every field is followed by the separator, the last one too, so a line of 47 fields has
        // 47 separators.
        for (const std::u16string& field : fields)
            line += field + u'\x1F';
        // The line is encoded before it is put into the store, and the entry replaces any earlier
        // record. The key must equal gSaveUserKey as SetUp sets it, or the loader would find no
        // record.
        enginePrefs.entries[u"USERKEY"] = std::u16string(PubF::EncodeStr(vx::String(line)).View());
    }

    // A profile with a distinct value in every stored field; gives each
    // position's expected text.
    static std::vector<std::pair<int, std::string>> FillProfile()
    {
        std::vector<std::pair<int, std::string>> expected;
        H::gUserName = "\xE9\xA6\xAC Owner";
        // The name is stored in the form that gStrToUTF8 gives, so the expected text goes through
        // the same function. The other texts of the profile are expected as they stand.
        expected.push_back({2, U8(PubF::gStrToUTF8(H::gUserName))});
        H::gCredits = 750;
        expected.push_back({4, "750"});
        H::gUserNoofHorse = 12;
        expected.push_back({7, "12"});
        // The order of this list is the order in the record: element i belongs at position 9 + i,
        // up to position 16. Swapping two entries here would demand a different record.
        int64_t* owner[] = {&H::gUserINT, &H::gUserG1, &H::gUserG2, &H::gUserG3,
                            &H::gUserFirst, &H::gUserSecond, &H::gUserThird, &H::gUserLost};
        for (int i = 0; i < 8; ++i)
        {
            *owner[i] = 9000000000LL + i;
            expected.push_back({9 + i, std::to_string(9000000000LL + i)});
        }
        // These take positions 17 to 28 with the values 100 to 111, so two swapped style or colour
        // fields are told apart.
        int32_t* silks[] = {&H::gUserCapStyle, &H::gUserCapColour0, &H::gUserCapColour1, &H::gUserCapColour2,
                            &H::gUserBodyStyle, &H::gUserBodyColour0, &H::gUserBodyColour1, &H::gUserBodyColour2,
                            &H::gUserSleeveStyle, &H::gUserSleeveColour0, &H::gUserSleeveColour1, &H::gUserSleeveColour2};
        for (int i = 0; i < 12; ++i)
        {
            *silks[i] = 100 + i;
            expected.push_back({17 + i, std::to_string(100 + i)});
        }
        // A negative value, to show that the sign is stored too.
        H::gTempCredits = -37;
        expected.push_back({29, "-37"});
        H::gRetireHorse = 4;
        expected.push_back({30, "4"});
        int64_t* jockey[] = {&H::gUserJINT, &H::gUserJG1, &H::gUserJG2, &H::gUserJG3,
                             &H::gUserJFirst, &H::gUserJSecond, &H::gUserJThird, &H::gUserJLost};
        for (int i = 0; i < 8; ++i)
        {
            *jockey[i] = 300 + i;
            expected.push_back({31 + i, std::to_string(300 + i)});
        }
        H::gUserNoofFullWin = 39;
        expected.push_back({39, "39"});
        // Too large for 32 bits but well below 2^53, so this ID would also survive being read as a
        // double.
        H::gUserID = 123456789012LL;
        expected.push_back({40, "123456789012"});
        H::gUserPWD = "pw:1";
        expected.push_back({41, "pw:1"});
        H::gUserLoginID = "login-1";
        expected.push_back({42, "login-1"});
        H::gUserOldSave = "check-9";
        expected.push_back({43, "check-9"});
        H::gUserFacebookID = "fb-7";
        expected.push_back({44, "fb-7"});
        H::gUserLOCID = 11;
        expected.push_back({45, "11"});
        H::gBlueFireDateTime = "2026/03/04 05:06:07";
        expected.push_back({46, "2026/03/04 05:06:07"});
        return expected;
    }
};

TEST_F(UserRecordTest, EveryFieldIsStoredAtItsPosition)
{
    const auto expected = FillProfile();
    H::SaveUserInfo();
    // A save can move the record to a new key. The fixture's random value of 0.25 keeps it in
    // place, and this confirms it before the fields are read by the old key.
    EXPECT_EQ(U8(H::gSaveUserKey), "USERKEY");
    const std::vector<std::u16string> fields = StoredFields("USERKEY");
    ASSERT_EQ(fields.size(), 47u);
    for (const auto& [position, text] : expected)
        EXPECT_EQ(U8(vx::String(fields[size_t(position)])), text) << position;
    for (int position : {0, 1, 3, 5, 6, 8})
        EXPECT_TRUE(IsFiller(fields[size_t(position)])) << position;
    // FillProfile gives 41 positions and six hold fillers, which makes 47. A new field in the
    // record has to be added to one of the two lists.
    EXPECT_EQ(expected.size() + 6, 47u);
}

TEST_F(UserRecordTest, ASavedProfileLoadsBackEqual)
{
    FillProfile();
    // This replaces the ID from FillProfile with the smallest positive whole number that a double
    // cannot hold.
    H::gUserID = (int64_t(1) << 53) + 1;
    H::SaveUserInfo();
    const std::vector<std::u16string> saved = Fields(H::UserLine());  // the same values, fresh fillers
    // Clearing the class first makes sure that the values compared below come from the store and
    // not from memory.
    H::ClassInit();
    H::gSaveUserKey = "USERKEY";
    H::getUserInfo();
    const std::vector<std::u16string> loaded = Fields(H::UserLine());
    ASSERT_EQ(loaded.size(), 47u);
    for (size_t position = 0; position < 47; ++position)
    {
        // Fillers are new in every line and position 40 is rounded on loading, so neither can be
        // compared. The ID has its own check below.
        if (!IsFiller(saved[position]) && position != 40)
        {
            EXPECT_EQ(loaded[position], saved[position]) << position;
        }
    }
    // Numbers are read as doubles: 2^53 + 1 comes back as 2^53.
    EXPECT_EQ(H::gUserID, int64_t(1) << 53);
    EXPECT_EQ(U8(H::gUserName), "\xE9\xA6\xAC Owner");
    EXPECT_EQ(H::gCredits, 750);
    EXPECT_TRUE(H::gUserPrepareShirt);
    // Location 11 chooses Japanese.
    EXPECT_EQ(PubF::gLang, 3);
}

TEST_F(UserRecordTest, WithoutARecordTheNameComesFromTheLanguageAndTheDevice)
{
    // A value left over from before, so that the 0 below must come from the loader.
    H::gCredits = 5;
    H::getUserInfo();
    // The name is the language number 1 followed by the first 20 of the device name's 24 letters.
    // U to X are dropped.
    EXPECT_EQ(U8(H::gUserName), "1ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(H::gCredits, 0);
    EXPECT_EQ(H::gUserID, 0);
    EXPECT_EQ(H::gUserPWD.Length(), 0);
    EXPECT_EQ(PubF::gLang, 1);
}

TEST_F(UserRecordTest, TheDesktopDeviceAlwaysGetsTheGreetingName)
{
    PubF::gDeviceType = 5;
    H::getUserInfo();
    EXPECT_EQ(U8(H::gUserName), "1Hello");
    // The stored name is in the form the loader can read, so the greeting below wins over a valid
    // name and not just over a damaged one.
    StoreUser({{2, std::u16string(PubF::gStrToUTF8("Stored").View())}});
    H::getUserInfo();
    EXPECT_EQ(U8(H::gUserName), "1Hello");
}

TEST_F(UserRecordTest, TheHorseCountIsHeldToTheStableSize)
{
    // A count below 0 is damage: it is rebuilt from the horse records, of
    // which this store holds none.
    const std::pair<std::u16string, int32_t> cases[] = {{u"57", 50}, {u"50", 50}, {u"12", 12}, {u"0", 0}, {u"-3", 0}};
    for (const auto& [stored, expected] : cases)
    {
        // Each round replaces the whole record. 57 is cut to 50, while 50 itself is kept, which
        // fixes the bound as inclusive.
        StoreUser({{7, stored}});
        H::getUserInfo();
        EXPECT_EQ(H::gUserNoofHorse, expected) << U8(vx::String(stored));
    }
}

TEST_F(UserRecordTest, OutsideTheDefaultVersionTheRegionAndLanguageComeFromTheConfiguration)
{
    LangF::gDefaultVersion = false;
    LangF::gDefaultLang = 4;
    LangF::gSpecialLOCID = 42;
    // The stored region 7 must give way to the configured 42. The name is left empty so that the
    // loader has to make a default one.
    StoreUser({{2, u""}, {45, u"7"}});
    H::getUserInfo();
    EXPECT_EQ(H::gUserLOCID, 42);
    EXPECT_EQ(PubF::gLang, 4);
    // The default name starts with the language number. The 4 shows that the configured language
    // is in place before the name is made, since SetUp had chosen 1.
    EXPECT_EQ(U8(H::gUserName).substr(0, 1), "4");
}

TEST_F(UserRecordTest, ANameWithoutTheDigitFormIsTakenAsItStands)
{
    // 12ab counts as no number at all and gives 0, not 12. The valid ID after it is still read, so
    // one bad field does not spoil the rest.
    StoreUser({{2, u"Plain Name"}, {4, u"12ab"}, {40, u"77"}});
    H::getUserInfo();
    EXPECT_EQ(U8(H::gUserName), "Plain Name");
    EXPECT_EQ(H::gCredits, 0);
    EXPECT_EQ(H::gUserID, 77);
}

TEST_F(UserRecordTest, TwoSavesOfOneStateDifferAndAMoveDeletesTheOldKey)
{
    FillProfile();
    // The counter is shared through a pointer because a lambda's captured copies are constant
    // inside its body.
    auto draws = std::make_shared<int>(0);
    // The draws run through 1/16 to 6/16 and then 0, so they change from call to call but stay at
    // 0.375 or less.
    GetGameEngine().randomValue = [draws] { return float(++*draws % 7) / 16.0f; };  // below one half: no move
    H::SaveUserInfo();
    const std::u16string first = enginePrefs.entries.at(u"USERKEY");
    H::SaveUserInfo();
    EXPECT_NE(enginePrefs.entries.at(u"USERKEY"), first);
    // Both saves went to the same key, so the second replaced the first.
    EXPECT_EQ(enginePrefs.entries.size(), 1u);
    // A draw above one half makes the save choose a new key.
    GetGameEngine().randomValue = [] { return 0.75f; };
    H::SaveUserInfo();
    EXPECT_NE(U8(H::gSaveUserKey), "USERKEY");
    EXPECT_EQ(enginePrefs.entries.count(u"USERKEY"), 0u);
    // The record is read under its new key. The credits of 750 at position 4 show that the profile
    // moved along with it.
    EXPECT_EQ(StoredFields(H::gSaveUserKey)[4], u"750");
}
}
