// The settings record: its 16 fields, the first start (language from the
// device or the configuration), a saved record restored, the daily redraw
// of the message-box pictures, and the pictures loaded by their numbers.
#include <memory>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/SoundF.h"
#include "Game/TxtF.h"
#include "Tests/Game/DataStoreTestSupport.h"

namespace
{
using H = HorseInfoF;

// The settings live in statics of several classes, so the fixture puts them back before and after
// each test. A test stores a record with StoreSettings or leaves the store empty, runs getSetting,
// and then looks at three places: the statics, the stored fields read back with StoredFields, and
// the picture names collected in loaded.
class SettingsRecordTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        H::ClassInit();
        Restore();
        // This has to follow Restore, which sets the device type to 0.
        PubF::gDeviceType = 1;
        // The date part, 2026/03/04, is what a stored refresh date is compared with: a record of
        // that date counts as today's.
        GetGameEngine().localNowTicks = [] { return DateTime::FromParts(2026, 3, 4, 10, 30, 0)->ticks; };
        // The hook notes each requested name in order and returns null, so no picture is needed.
        // It holds a pointer to this fixture and must not be called after the fixture is gone.
        GetGameEngine().resourcesLoad = [this](const vx::String& name) {
            loaded.push_back(U8(name));
            return vx::Ref<vx::ScriptObject>();
        };
    }
    void TearDown() override
    {
        Restore();
        H::ClassInit();
        DataStoreTest::TearDown();
    }
    // Girl 2 and trainer 3 are also the defaults that getSetting falls back to. A test that
    // expects a fallback from a stored record therefore stores other numbers first.
    static void Restore()
    {
        PubF::gLang = 0;
        PubF::gDisplayLevel = 0;
        PubF::gDeviceType = 0;
        PubF::gInfoUpdateDate = "";
        PubF::gEventUpdateDate = "";
        SoundF::gSoundOpen = 1;
        MsgBoxF::gMessageGirl = 2;
        MsgBoxF::gMessageTrainer = 3;
        // The date starts as a null string, not an empty one, as before any record has been read.
        MsgBoxF::gMessageRefreshDate = vx::String();
        LangF::gDefaultVersion = true;
        LangF::gDefaultLang = 2;
    }

    // Stores a settings record of the given 16 fields.
    void StoreSettings(const std::vector<std::u16string>& fields)
    {
        // The separator closes each field, the last one included, so 16 fields give 16 separators.
        std::u16string line;
        for (const std::u16string& field : fields)
            line += field + u'\x1F';
        // The record is scrambled as the game expects it and put straight into the entries. That
        // does not raise enginePrefs.saves, so the tests can still expect 0 saves afterwards.
        enginePrefs.entries[u"HorseData"] = std::u16string(PubF::EncodeStr(vx::String(line)).View());
    }
    // The positions are: 2 language, 3 display level, 4 sound, 6 girl, 7 trainer, 8 refresh date,
    // 9 and 10 the info and event dates, 11 to 15 gSchID[1] to [5]. Positions 0, 1 and 5 hold
    // fillers. Display level 1 and sound 0 differ from the values set by Restore, so reading them
    // back proves that the record was used.
    static std::vector<std::u16string> Saved(const std::u16string& language, const std::u16string& girl,
                                             const std::u16string& trainer, const std::u16string& date)
    {
        return {u"ab", u"cd", language, u"1", u"0", u"ef", girl, trainer, date, u"2026/01/01", u"2026/02/02",
                u"11", u"-12", u"13", u"14", u"15"};
    }

    std::vector<std::string> loaded;
};

TEST_F(SettingsRecordTest, EveryFieldIsStoredAtItsPosition)
{
    // Neighbouring fields get different values here, so two swapped positions do not go unnoticed.
    PubF::gLang = 4;
    PubF::gDisplayLevel = 1;
    SoundF::gSoundOpen = 0;
    MsgBoxF::gMessageGirl = 5;
    MsgBoxF::gMessageTrainer = 4;
    MsgBoxF::gMessageRefreshDate = "2026/03/01";
    PubF::gInfoUpdateDate = "2026/01/01";
    PubF::gEventUpdateDate = "2026/02/02";
    // The array is used from index 1: gSchID[1] = 10 lands at position 11 and gSchID[5] = 50 at
    // position 15.
    for (int i = 1; i <= 5; ++i)
        (*H::gSchID)[i] = 10 * i;
    H::SaveSetting();
    const std::vector<std::u16string> fields = StoredFields("HorseData");
    // An empty entry marks a filler position, whose content is not fixed and is tested with
    // IsFiller instead of by value.
    const std::vector<std::u16string> expected = {u"",   u"",   u"4",  u"1",  u"0",  u"",   u"5",  u"4",
                                                  u"2026/03/01", u"2026/01/01", u"2026/02/02", u"10", u"20",
                                                  u"30", u"40", u"50"};
    // An assertion that ends the test, because the loop reads 16 positions and would run past a
    // shorter record.
    ASSERT_EQ(fields.size(), 16u);
    for (size_t position = 0; position < 16; ++position)
    {
        if (expected[position].empty())
            EXPECT_TRUE(IsFiller(fields[position])) << position;
        else
            EXPECT_EQ(fields[position], expected[position]) << position;
    }
    // SaveSetting puts the record into the entries without saving the preferences; a caller that
    // needs them saved has to see to it. The first start below ends with one save.
    EXPECT_EQ(enginePrefs.saves, 0);
}

TEST_F(SettingsRecordTest, AFirstStartTakesTheDeviceLanguageAndWritesTheRecord)
{
    struct Case
    {
        int32_t systemLanguage;  // -1: the engine does not say
        int32_t expected;
    };
    for (const Case& c : {Case{22, 3}, Case{6, 2}, Case{10, 1}, Case{14, 1}, Case{-1, 1}})
    {
        // Without this the record written by the previous case would be found, and the case would
        // no longer be a first start.
        enginePrefs.entries.clear();
        enginePrefs.saves = 0;
        // Sound and display level are moved away from the values of Restore to show the
        // difference: a first start sets the sound to 1 but leaves the display level as it finds
        // it.
        SoundF::gSoundOpen = 0;
        PubF::gDisplayLevel = 1;
        // Here the hook itself is missing, which is not the same as a hook that returns -1. The
        // language is then 1, as for the codes 10 and 14.
        if (c.systemLanguage < 0)
            GetGameEngine().systemLanguage = nullptr;
        else
            GetGameEngine().systemLanguage = [c] { return c.systemLanguage; };
        H::getSetting();
        EXPECT_EQ(PubF::gLang, c.expected) << c.systemLanguage;
        EXPECT_EQ(SoundF::gSoundOpen, 1);
        EXPECT_EQ(PubF::gDisplayLevel, 1);
        EXPECT_EQ(MsgBoxF::gMessageGirl, 2);
        EXPECT_EQ(MsgBoxF::gMessageTrainer, 3);
        EXPECT_EQ(U8(MsgBoxF::gMessageRefreshDate), "2026/03/04");
        EXPECT_EQ(enginePrefs.saves, 1);
        const std::vector<std::u16string> fields = StoredFields("HorseData");
        EXPECT_EQ(U8(vx::String(fields[2])), std::to_string(c.expected));
        EXPECT_EQ(fields[3], u"1");
        // Today's date is stored with the pictures, so another start on the same day finds them up
        // to date.
        EXPECT_EQ(fields[8], u"2026/03/04");
    }
}

TEST_F(SettingsRecordTest, OutsideTheDefaultVersionTheConfiguredLanguageAlwaysWins)
{
    LangF::gDefaultVersion = false;
    LangF::gDefaultLang = 4;
    // The device code 22 would give language 3 in the default version, so a result of 4 can come
    // from the configuration alone.
    GetGameEngine().systemLanguage = [] { return 22; };
    H::getSetting();
    EXPECT_EQ(PubF::gLang, 4);
    // The stored language 3 must lose as well. The record carries today's date, so no redraw takes
    // part in this check.
    StoreSettings(Saved(u"3", u"1", u"1", u"2026/03/04"));
    H::getSetting();
    EXPECT_EQ(PubF::gLang, 4);
}

TEST_F(SettingsRecordTest, ASavedRecordIsRestoredAndTheSameDayWritesNothing)
{
    StoreSettings(Saved(u"4", u"6", u"5", u"2026/03/04"));
    // A copy of all the entries, compared as a whole below. Counting saves is not enough, since
    // SaveSetting changes the entries without raising that count.
    const auto stored = enginePrefs.entries;
    H::getSetting();
    EXPECT_EQ(PubF::gLang, 4);
    EXPECT_EQ(PubF::gDisplayLevel, 1);
    EXPECT_EQ(SoundF::gSoundOpen, 0);
    EXPECT_EQ(MsgBoxF::gMessageGirl, 6);
    EXPECT_EQ(MsgBoxF::gMessageTrainer, 5);
    EXPECT_EQ(U8(PubF::gInfoUpdateDate), "2026/01/01");
    EXPECT_EQ(U8(PubF::gEventUpdateDate), "2026/02/02");
    // Index 0 is a placeholder that lines the list up with gSchID, which is read from 1. The -12
    // shows that a sign survives storing and reading.
    const int32_t reserved[] = {0, 11, -12, 13, 14, 15};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ((*H::gSchID)[i], reserved[i]) << i;
    EXPECT_EQ(enginePrefs.entries, stored);
    EXPECT_EQ(enginePrefs.saves, 0);
    // The names are built from the stored numbers, 6 and 5, with the girl requested before the
    // trainer.
    EXPECT_EQ(loaded, (std::vector<std::string>{"MB_Girl6", "MB_Trainer5"}));

    // Saved again, every value survives.
    H::SaveSetting();
    const std::vector<std::u16string> fields = StoredFields("HorseData");
    EXPECT_EQ(fields[9], u"2026/01/01");
    EXPECT_EQ(fields[12], u"-12");
    EXPECT_EQ(fields[15], u"15");
}

TEST_F(SettingsRecordTest, AnyOtherDayDrawsNewPicturesAndWritesTheRecord)
{
    // The expected numbers fit value times count, rounded down, plus 1, with six girls and five
    // trainers: 0.5 gives 3 + 1 = 4 and 2 + 1 = 3, and 0.999 gives 5 + 1 = 6. A value of 1.0 would
    // give 7 and 6 and is held at 6 and 5.
    struct Draw
    {
        float girlValue, trainerValue;
        int32_t girl, trainer;
    };
    // An engine value of exactly 1 still picks the last picture.
    const Draw draws[] = {{0.999f, 0.0f, 6, 1}, {1.0f, 1.0f, 6, 5}, {0.5f, 0.5f, 4, 3}};
    // The day before, the day after and an empty date: what counts is that the date differs from
    // today, not that it is older.
    for (const char16_t* date : {u"2026/03/03", u"2026/03/05", u""})
        for (const Draw& d : draws)
        {
            StoreSettings(Saved(u"1", u"2", u"3", date));
            enginePrefs.saves = 0;
            // The two picture draws come first; fillers and scrambling follow.
            auto count = std::make_shared<int>(0);
            // The counter is shared through a pointer because a stored function object may be
            // copied, and each copy must go on counting from the same number. Draws 0 and 1 give
            // the pictures and every later one gets 0.5, so the order of the draws in getSetting
            // matters to this test.
            GetGameEngine().randomValue = [count, d] {
                const int draw = (*count)++;
                return draw == 0 ? d.girlValue : draw == 1 ? d.trainerValue : 0.5f;
            };
            H::getSetting();
            const std::string label = U8(vx::String(date)) + " " + std::to_string(d.girlValue);
            EXPECT_EQ(MsgBoxF::gMessageGirl, d.girl) << label;
            EXPECT_EQ(MsgBoxF::gMessageTrainer, d.trainer) << label;
            EXPECT_EQ(U8(MsgBoxF::gMessageRefreshDate), "2026/03/04") << label;
            EXPECT_EQ(enginePrefs.saves, 1) << label;
            EXPECT_EQ(U8(vx::String(StoredFields("HorseData")[6])), std::to_string(d.girl)) << label;
            EXPECT_EQ(StoredFields("HorseData")[8], u"2026/03/04") << label;
        }
}

TEST_F(SettingsRecordTest, AMissingPictureNumberGivesTheDefaultPictures)
{
    // Girl 0 counts as missing. It resets both pictures, so the valid trainer 4 is replaced by 3
    // too, and the record is written although its date is today's.
    StoreSettings(Saved(u"1", u"0", u"4", u"2026/03/04"));
    H::getSetting();
    EXPECT_EQ(MsgBoxF::gMessageGirl, 2);
    EXPECT_EQ(MsgBoxF::gMessageTrainer, 3);
    EXPECT_EQ(enginePrefs.saves, 1);
    EXPECT_EQ(StoredFields("HorseData")[7], u"3");
}

TEST_F(SettingsRecordTest, PicturesOutOfRangeAreLoadedAsDefaultsButTheRecordKeepsThem)
{
    // Girl 9 and trainer 7 lie above the last pictures, 6 and 5. Unlike a 0, they are replaced in
    // memory alone: the stored fields stay and nothing is saved.
    StoreSettings(Saved(u"1", u"9", u"7", u"2026/03/04"));
    H::getSetting();
    EXPECT_EQ(MsgBoxF::gMessageGirl, 2);
    EXPECT_EQ(MsgBoxF::gMessageTrainer, 3);
    EXPECT_EQ(loaded, (std::vector<std::string>{"MB_Girl2", "MB_Trainer3"}));
    EXPECT_EQ(StoredFields("HorseData")[6], u"9");
    EXPECT_EQ(enginePrefs.saves, 0);
}

TEST_F(SettingsRecordTest, AnUnreadableRecordIsAFirstStart)
{
    // Plain text that did not go through EncodeStr, so no settings can be read from it.
    enginePrefs.entries[u"HorseData"] = u"damaged";
    GetGameEngine().systemLanguage = [] { return 22; };
    H::getSetting();
    EXPECT_EQ(PubF::gLang, 3);
    EXPECT_EQ(SoundF::gSoundOpen, 1);
    EXPECT_EQ(StoredFields("HorseData")[2], u"3");
}

// A stored language the game has no texts for (an edited or damaged field)
// left every screen of the stable's first start without a word: it is
// chosen as at a first start, and the record's other settings stand.
TEST_F(SettingsRecordTest, ALanguageTheGameDoesNotHaveIsChosenAsAtAFirstStart)
{
    // Code 22 gives language 3, and no valid row below stores a 3, so a 3 in the result shows that
    // the stored language was rejected.
    GetGameEngine().systemLanguage = [] { return 22; };
    // 99999999999 does not fit into 32 bits and must not wrap round to some valid number. The
    // languages 5, 4 and 1 are accepted as stored.
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"9", 3}, {u"-1", 3}, {u"99999999999", 3}, {u"5", 5}, {u"4", 4}, {u"1", 1}};
    for (const auto& [stored, expected] : cases)
    {
        SCOPED_TRACE(U8(vx::String(stored)));
        StoreSettings(Saved(stored, u"1", u"1", u"2026/03/04"));
        H::getSetting();
        EXPECT_EQ(PubF::gLang, expected);
        EXPECT_EQ(PubF::gDisplayLevel, 1);
        // A complete first start would have set the sound to 1. The 0 comes from the record and
        // shows that nothing but the language was chosen anew.
        EXPECT_EQ(SoundF::gSoundOpen, 0);
        // Emptied in each round; otherwise a text left by the previous language would pass the
        // length check after ChangeLang.
        TxtF::MSG_NoCredit = "";
        H::ChangeLang();
        // Korean has no texts of its own.
        if (expected != 5)
        {
            EXPECT_GT(TxtF::MSG_NoCredit.Length(), 0);
        }
    }
}

}
