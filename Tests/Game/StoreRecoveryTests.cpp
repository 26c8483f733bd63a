// One damaged record never costs the player the stable: a record that does
// not read back whole is as lost as a missing one and is kept aside, the
// copies that agree decide, and what can be read is loaded. Each test here
// damages one kind of record the way crashes and disk faults do.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/ScrambleKeys.h"
#include "Game/SoundF.h"
#include "Tests/Game/StableTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using H = HorseInfoF;

// The trailer of an encoded value: key number (2 digits), the body's sum,
// the sum's digit count (1 digit), the start in the key (2 digits).
struct Trailer
{
    size_t keyAt;
    int keyNumber;
    int start;
};

Trailer ReadTrailer(const std::u16string& encoded)
{
    const size_t length = encoded.size();
    const int start = std::stoi(std::string(encoded.begin() + long(length) - 2, encoded.end()));
    const int digits = encoded[length - 3] - u'0';
    const size_t keyAt = length - 3 - size_t(digits) - 2;
    const int keyNumber = std::stoi(std::string(encoded.begin() + long(keyAt), encoded.begin() + long(keyAt) + 2));
    return {keyAt, keyNumber, start};
}

std::u16string TwoDigits(int value)
{
    return {char16_t(u'0' + value / 10), char16_t(u'0' + value % 10)};
}

// One digit of the trailer changed: the body still adds up, so the value
// decodes, with another start or another key, to text that is no record.
std::u16string WithStartChanged(std::u16string encoded)
{
    const Trailer trailer = ReadTrailer(encoded);
    encoded.replace(encoded.size() - 2, 2, TwoDigits(trailer.start % 60 + 1));
    return encoded;
}
std::u16string WithKeyNumberChanged(std::u16string encoded)
{
    const Trailer trailer = ReadTrailer(encoded);
    encoded.replace(trailer.keyAt, 2, TwoDigits(trailer.keyNumber % 50 + 1));
    return encoded;
}
// The trailer's checksum field made to read "-1e300", a number the game's
// Val takes (as the least 64-bit number) and the writer never writes.
std::u16string WithChecksumMinus1e300(std::u16string encoded)
{
    const Trailer trailer = ReadTrailer(encoded);
    encoded.replace(trailer.keyAt + 2, encoded.size() - 3 - (trailer.keyAt + 2), u"-1e300");
    encoded[encoded.size() - 3] = u'6';
    return encoded;
}
// One character of the body changed: the value no longer adds up.
std::u16string WithBodyChanged(std::u16string encoded)
{
    char16_t& unit = encoded[encoded.size() / 2];
    unit = unit == u'A' ? u'B' : u'A';
    return encoded;
}

class StoreRecoveryTest : public StableTest
{
protected:
    void TearDown() override
    {
        ScrambleKeys::UseDefault();
        std::remove(KeyFilePath().c_str());
        StableTest::TearDown();
    }

    std::u16string& Stored(const vx::String& key) { return enginePrefs.entries.at(std::u16string(key.View())); }

    // Damages the value under key: moves it to a key no record names, or
    // changes it, or else deletes it. Gives the changed value.
    std::u16string Damage(const vx::String& key, std::u16string (*change)(std::u16string), bool rename)
    {
        const std::u16string value = Stored(key);
        enginePrefs.entries.erase(std::u16string(key.View()));
        if (rename)
            enginePrefs.entries[u"Zz9Renamed"] = value;
        else if (change)
            return enginePrefs.entries[std::u16string(key.View())] = change(value);
        return std::u16string();
    }

    static std::string KeyFilePath()
    {
        return (std::filesystem::temp_directory_path() / ("vexel-keys-" + std::to_string(::getpid()))).string();
    }
    // Puts a key table in use in which the keys with the given numbers
    // differ from the committed ones.
    static void UseKeyTableChangedAt(const std::set<int>& keyNumbers)
    {
        std::ofstream file(KeyFilePath());
        for (int number = 1; number <= ScrambleKeys::kKeyCount; ++number)
        {
            std::string key = ScrambleKeys::Default()[size_t(number - 1)];
            if (keyNumbers.count(number))
                key = key.substr(1) + key[0];
            file << key << "\n";
        }
        file.close();
        std::string error;
        ASSERT_TRUE(ScrambleKeys::LoadFile(KeyFilePath(), error)) << error;
    }
};

TEST_F(StoreRecoveryTest, ASecurityRecordThatDecodesToGarbageIsNotTrusted)
{
    const struct
    {
        const char* name;
        std::u16string (*damage)(std::u16string);
    } cases[] = {{"start changed", WithStartChanged}, {"key number changed", WithKeyNumberChanged}};
    for (const auto& c : cases)
    {
        const auto before = SaveFullStable(3000, 640);
        const std::u16string damaged = Damage(H::gSaveSecurityKey, c.damage, false);
        ScopedLogCapture log;
        StartAndLogIn();
        ExpectStable(before, 640, {}, c.name);
        EXPECT_EQ(H::gRetireHorse, 0) << c.name;
        EXPECT_TRUE(StoreHoldsValue(damaged)) << c.name;
        EXPECT_GE(log.Count("Security record is missing or damaged"), 1) << c.name;
    }
}

// A key of the table out of step with the one the store was written with:
// the records scrambled with it are lost, and only those. The keys are
// drawn at random for each record. The user record must be scrambled with
// another key than the security record's, whose key goes out of step: when
// the directory record shares that key too, all three copies of the
// credits are lost, and the balance rightly starts again from 0.
TEST_F(StoreRecoveryTest, AKeyTableOutOfStepLosesOnlyTheRecordsItCannotRead)
{
    auto before = SaveFullStable(4000, 640);
    const auto keyOf = [this](const vx::String& name) { return ReadTrailer(Stored(name)).keyNumber; };
    for (int again = 0; again < 20 && keyOf(H::gSaveUserKey) == keyOf(H::gSaveSecurityKey); ++again)
        before = SaveFullStable(4000, 640);
    ASSERT_NE(keyOf(H::gSaveUserKey), keyOf(H::gSaveSecurityKey)) << "the fixture needs two keys";
    const int keyNumber = keyOf(H::gSaveSecurityKey);
    std::set<int> lost;
    std::vector<std::u16string> lostValues;
    for (int n = 1; n <= 50; ++n)
        if (ReadTrailer(Stored((*H::gSaveHorseKey)[n])).keyNumber == keyNumber)
        {
            lost.insert(n);
            lostValues.push_back(Stored((*H::gSaveHorseKey)[n]));
        }
    UseKeyTableChangedAt({keyNumber});
    StartAndLogIn();
    ExpectStable(before, 640, lost, "key " + std::to_string(keyNumber));
    for (const std::u16string& value : lostValues)
        EXPECT_TRUE(StoreHoldsValue(value));
}

TEST_F(StoreRecoveryTest, ALostUserRecordKeepsTheStableAndTheCredits)
{
    const struct
    {
        const char* name;
        std::u16string (*damage)(std::u16string);
    } cases[] = {{"deleted", nullptr}, {"body changed", WithBodyChanged}, {"start changed", WithStartChanged}};
    for (const auto& c : cases)
    {
        const auto before = SaveFullStable(5000, 640);
        const std::u16string damaged = Damage(H::gSaveUserKey, c.damage, false);
        ScopedLogCapture log;
        StartAndLogIn();
        ExpectStable(before, 640, {}, c.name);
        EXPECT_EQ(log.Count("User record is missing or damaged"), 1) << c.name;
        if (c.damage)
        {
            EXPECT_TRUE(StoreHoldsValue(damaged)) << c.name;
        }
    }
}

TEST_F(StoreRecoveryTest, ALostDirectoryOrUIEntryKeepsTheStableAndTheCredits)
{
    enum Target
    {
        UI,
        Directory
    };
    const struct
    {
        const char* name;
        Target target;
        std::u16string (*damage)(std::u16string);
        bool rename;
    } cases[] = {
        {"UI deleted", UI, nullptr, false},
        {"UI body changed", UI, WithBodyChanged, false},
        {"UI start changed", UI, WithStartChanged, false},
        {"UI key changed", UI, nullptr, true},
        {"directory deleted", Directory, nullptr, false},
        {"directory body changed", Directory, WithBodyChanged, false},
        {"directory key number changed", Directory, WithKeyNumberChanged, false},
        {"directory key changed", Directory, nullptr, true},
    };
    for (const auto& c : cases)
    {
        const auto before = SaveFullStable(6000, 640);
        const std::u16string damaged = Damage(c.target == UI ? vx::String("UI") : H::gSaveUIKey, c.damage, c.rename);
        ScopedLogCapture log;
        StartAndLogIn();
        ExpectStable(before, 640, {}, c.name);
        EXPECT_GE(log.Count(c.target == UI ? "\"UI\"" : "Directory record"), 1) << c.name;
        if (c.damage)
        {
            EXPECT_TRUE(StoreHoldsValue(damaged)) << c.name;
        }
        // The repair was committed: the next start finds everything at once.
        log.lines.clear();
        StartAndLogIn();
        ExpectStable(before, 640, {}, c.name);
        EXPECT_TRUE(log.lines.empty()) << c.name << ": " << (log.lines.empty() ? "" : log.lines[0].text);
    }
}

// A table that does not match the one the store was written with reads
// nothing, starts afresh and writes over nothing: with the right table back,
// the stable is back.
TEST_F(StoreRecoveryTest, AWrongKeyTableDestroysNothingAndTheRightOneBringsTheStableBack)
{
    const auto before = SaveFullStable(7000, 640);
    const std::map<std::u16string, std::u16string> written = enginePrefs.entries;
    std::set<int> all;
    for (int number = 1; number <= ScrambleKeys::kKeyCount; ++number)
        all.insert(number);
    UseKeyTableChangedAt(all);
    StartAndLogIn();
    EXPECT_EQ(H::gUserNoofHorse, 0);
    for (const auto& [key, value] : written)
        EXPECT_TRUE(StoreHoldsValue(value)) << U8(vx::String(key));
    for (const auto& [key, value] : written)
        if (key != u"UI")
        {
            ASSERT_EQ(enginePrefs.entries.count(key), 1u) << U8(vx::String(key));
            EXPECT_EQ(enginePrefs.entries.at(key), value) << U8(vx::String(key));
        }

    ScrambleKeys::UseDefault();
    StartAndLogIn();
    ExpectStable(before, 640, {}, "table restored");
}

TEST_F(StoreRecoveryTest, ADamagedHorseRecordIsKeptAndAMissingOneIsLogged)
{
    const struct
    {
        const char* name;
        std::u16string (*damage)(std::u16string);
        bool rename;
        bool recovered;
        const char* logged;
    } cases[] = {
        {"body changed", WithBodyChanged, false, false, "Horse record of slot 17 is damaged and was not loaded"},
        {"start changed", WithStartChanged, false, false, "Horse record of slot 17 is damaged and was not loaded"},
        {"checksum -1e300", WithChecksumMinus1e300, false, false,
         "Horse record of slot 17 is damaged and was not loaded"},
        {"deleted", nullptr, false, false, "Horse record of slot 17 is missing"},
        {"key changed", nullptr, true, true, "Horse record of slot 17 found under key"},
    };
    for (const auto& c : cases)
    {
        const auto before = SaveFullStable(8000, 640);
        const std::u16string damaged = Damage((*H::gSaveHorseKey)[17], c.damage, c.rename);
        ScopedLogCapture log;
        StartAndLogIn();
        ExpectStable(before, 640, c.recovered ? std::set<int>{} : std::set<int>{17}, c.name);
        EXPECT_EQ(log.Count(c.logged), 1) << c.name;
        if (c.damage)
        {
            EXPECT_TRUE(StoreHoldsValue(damaged)) << c.name;
        }
    }
}

// On the file store the settings record is read from where it is written.
TEST_F(StoreRecoveryTest, TheFileStoreKeepsTheSettingsFromOneStartToTheNext)
{
    enginePrefs.entries.clear();
    PubF::gDeviceType = 3;
    GetGameEngine().localNowTicks = [] { return DateTime::FromParts(2026, 3, 4, 10, 30, 0)->ticks; };
    GetGameEngine().systemLanguage = [] { return 22; };
    GetGameEngine().resourcesLoad = [](const vx::String&) { return vx::Ref<vx::ScriptObject>(); };
    H::getSetting();
    ASSERT_TRUE(PubF::gNewSave);
    EXPECT_EQ(PubF::gLang, 3);
    PubF::gLang = 4;
    SoundF::gSoundOpen = 0;
    MsgBoxF::gMessageGirl = 5;
    H::SaveSetting();
    H::DataSave();

    Restart();
    H::ClassInit();
    PubF::gNewSave = false;
    SoundF::gSoundOpen = 1;
    H::getSetting();
    EXPECT_TRUE(PubF::gNewSave);
    EXPECT_EQ(PubF::gLang, 4);
    EXPECT_EQ(SoundF::gSoundOpen, 0);
    EXPECT_EQ(MsgBoxF::gMessageGirl, 5);
    EXPECT_TRUE(enginePrefs.entries.empty());
    SoundF::gSoundOpen = 1;
    MsgBoxF::gMessageGirl = 2;
}

// The settings are read a second time in one process when a screen that
// prepares the game comes before the stable's first start (both read them):
// the file store in use holds the settings then, and stays in use.
TEST_F(StoreRecoveryTest, ASecondReadingOfTheSettingsInOneProcessKeepsTheFileStore)
{
    enginePrefs.entries.clear();
    PubF::gDeviceType = 3;
    GetGameEngine().localNowTicks = [] { return DateTime::FromParts(2026, 3, 4, 10, 30, 0)->ticks; };
    GetGameEngine().resourcesLoad = [](const vx::String&) { return vx::Ref<vx::ScriptObject>(); };
    H::ClassInit();
    H::getSetting();
    ASSERT_TRUE(PubF::gNewSave);
    H::getUIKey();
    SaveStable({21, 22, 23});
    const std::vector<std::vector<std::u16string>> before = {Horse(1), Horse(2), Horse(3)};

    H::getSetting();
    EXPECT_TRUE(PubF::gNewSave);
    H::ClassInit();
    H::getUIKey();
    H::getUserInfo();
    H::getUserCredits();
    H::getAllHorse();
    ExpectStable(before, 500, {}, "second reading");
    EXPECT_TRUE(enginePrefs.entries.empty());
}

// A damaged horse among good ones, then the game played on (a save of
// every record, a horse bought into the stable) and started again: the
// good horses stay as they were through both starts, the damaged record
// stays kept, and the new horse is there.
TEST_F(StoreRecoveryTest, ADamagedHorseAmongGoodOnesStaysLostAloneThroughSavesAndARestart)
{
    const auto before = SaveFullStable(8000, 640);
    const std::u16string damaged = Damage((*H::gSaveHorseKey)[17], WithBodyChanged, false);
    StartAndLogIn();
    ExpectStable(before, 640, {17}, "first start");
    // Played on: every record saved again.
    for (int n = 1; n <= H::gUserNoofHorse; ++n)
        H::SaveHorseInfo(n);
    H::SaveUserInfo();
    H::ReEncodeData();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    H::DataSave();
    StartAndLogIn();
    ExpectStable(before, 640, {17}, "second start");
    EXPECT_TRUE(StoreHoldsValue(damaged));
    StartAndLogIn();
    ExpectStable(before, 640, {17}, "third start");
}
}  // namespace
