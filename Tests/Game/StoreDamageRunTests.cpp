// The damage run: a saved 50-horse stable with known credits, then each
// stored record damaged in turn (deleted, cut short, one character changed,
// moved to another key), and the preferences file cut at 16 points and
// given 100 single and 16 triple random bit flips. After a new start and the log-in's reads every
// horse and the credits stored in undamaged records are there, and nothing
// that could be read before the damage is gone from the store. The runs are
// bounded and repeatable: every random draw comes from fixed seeds. Under
// the address sanitizer, where a start takes many times as long, they take
// fewer cases of each kind of damage.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/NewPlayerPrefs.h"
#include "Game/PubF.h"
#include "Tests/Game/StableTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/UnderSanitizer.h"

namespace
{
using H = HorseInfoF;
using Kind = H::RecordKind;

constexpr int64_t kCredits = 640;

const Kind kKinds[] = {Kind::Directory, Kind::Security, Kind::User,   Kind::Horse,
                       Kind::OwnerRace, Kind::JockeyRace, Kind::Setting};

// A record's kind and its fields but the fillers: what it holds, whatever
// key it stands under and whatever fillers its last write drew. Empty for
// a text that is no whole record.
std::u16string Content(const vx::String& stored)
{
    const vx::String plain = PubF::DecodeStr(stored);
    const size_t fields = size_t(std::count(plain.View().begin(), plain.View().end(), u'\x1F'));
    for (Kind kind : kKinds)
    {
        const std::u16string& layout = H::RecordLayout(kind);
        if (fields != layout.size() || !H::RecordChecksOut(kind, plain))
            continue;
        std::u16string content(1, char16_t(u'A' + int(kind)));
        auto list = PubF::getData2(plain, PubF::gSep);
        for (size_t position = 0; position < layout.size(); ++position)
            if (layout[position] != u'F')
                content += std::u16string(PubF::ArrayStr(list, int32_t(position), false).View()) + u'|';
        return content;
    }
    return std::u16string();
}

class DamageRunTest : public StableTest
{
protected:
    void SetUp() override
    {
        StableTest::SetUp();
        UseMemoryFolder();
        // Every draw of the game (keys, fillers, scrambling) from one seed.
        auto generator = std::make_shared<std::mt19937>(20260304);
        GetGameEngine().randomValue = [generator] { return float((*generator)() >> 8) / 16777216.0f; };
        GetGameEngine().localNowTicks = [] { return DateTime::FromParts(2026, 3, 4, 10, 30, 0)->ticks; };
        GetGameEngine().resourcesLoad = [](const vx::String&) { return vx::Ref<vx::ScriptObject>(); };
        GetGameEngine().systemLanguage = [] { return 10; };
        enginePrefs.entries.clear();
        Restart();
    }

    // A first start, then 50 horses, best times in every race on both
    // sides, and the credits, in one save sequence.
    void BuildStable()
    {
        StartAndLogIn(true);
        for (int32_t n = 1; n <= 60; ++n)
        {
            (*H::gUserRaceTime)[n] = 60000 + n * 101;
            (*H::gUserJockeyID)[n] = n % 7;
            (*H::gUserHORID)[n] = 9000 + n % 50;
            H::SaveUserRecord(n, false);
            (*H::gUserJRaceTime)[n] = 70000 + n * 37;
            (*H::gUserJHORID)[n] = 9000 + n % 40;
            H::SaveUserJRecord(n, false);
        }
        before = SaveFullStable(9000, kCredits);
        horseKeys.clear();
        for (int n = 1; n <= 50; ++n)
            horseKeys.push_back(std::u16string((*H::gSaveHorseKey)[n].View()));
    }

    // The slot whose record stands under key; 0 for another record.
    int SlotOf(const std::u16string& key) const
    {
        const auto found = std::find(horseKeys.begin(), horseKeys.end(), key);
        return found == horseKeys.end() ? 0 : int(found - horseKeys.begin()) + 1;
    }

    // Whether the current store still holds each record of before (by its
    // contents, so a record rewritten with new fillers or moved to another
    // key still counts); the records are given by their stored texts.
    static std::vector<bool> StillStored(const std::vector<std::u16string>& records)
    {
        std::set<std::u16string> values, contents;
        for (const vx::String& key : H::StoreKeys())
            values.insert(std::u16string(H::StoreGetString(key).View()));
        std::vector<bool> stored;
        for (const std::u16string& record : records)
        {
            if (!values.count(record) && contents.empty())
                for (const std::u16string& value : values)
                    contents.insert(Content(vx::String(value)));
            stored.push_back(values.count(record) || contents.count(Content(vx::String(record))));
        }
        return stored;
    }

    // Every horse of before whose slot is not in lost stands in some slot.
    void ExpectHorsesKept(const std::set<int>& lost, const std::string& label)
    {
        std::vector<std::vector<std::u16string>> loaded;
        for (int n = 1; n <= H::gUserNoofHorse; ++n)
            loaded.push_back(Horse(n));
        for (int n = 1; n <= 50; ++n)
        {
            const bool found = std::find(loaded.begin(), loaded.end(), before[size_t(n - 1)]) != loaded.end();
            EXPECT_TRUE(found || lost.count(n)) << label << ": horse of slot " << n;
        }
    }

    std::vector<std::vector<std::u16string>> before;
    std::vector<std::u16string> horseKeys;
};

std::u16string RandomKey(std::mt19937& random)
{
    static const char16_t kCharacters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::u16string key;
    for (int i = 0; i < 10; ++i)
        key += kCharacters[std::uniform_int_distribution<int>(0, 61)(random)];
    return key;
}

TEST_F(DamageRunTest, EachRecordDamagedInTurnCostsNothingButItself)
{
    PubF::gDeviceType = 1;
    BuildStable();
    const std::map<std::u16string, std::u16string> pristine = enginePrefs.entries;
    ASSERT_EQ(pristine.size(), 175u);  // "UI", settings, directory, security, user, 50 horses, 120 races
    std::map<std::u16string, std::u16string> contents;
    for (const auto& [key, value] : pristine)
        contents[key] = Content(vx::String(value));

    enum Damage
    {
        Deleted,
        CutShort,
        OneChanged,
        KeyChanged
    };
    const char* const kDamageNames[] = {"deleted", "cut short", "one character changed", "key changed"};
    std::mt19937 random(1906);
    ScopedLogCapture log;
    // Every record takes every damage, but for the 120 race records, all
    // alike: each of them takes one, the four in turn. Under the address
    // sanitizer so do the 50 horse records.
    const bool horsesInTurn = UnderAddressSanitizer();
    int races = 0, inTurn = 0;
    for (const auto& [key, value] : pristine)
    {
        const std::u16string& content = contents.at(key);
        const bool isRace = !content.empty() && (content[0] == u'A' + int(Kind::OwnerRace) ||
                                                 content[0] == u'A' + int(Kind::JockeyRace));
        races += isRace;
        const int only = isRace || (horsesInTurn && SlotOf(key) != 0) ? inTurn++ % 4 : -1;
        for (Damage damage : {Deleted, CutShort, OneChanged, KeyChanged})
        {
            if (only >= 0 && damage != only)
                continue;
            enginePrefs.entries = pristine;
            std::u16string damaged;
            switch (damage)
            {
            case Deleted: enginePrefs.entries.erase(key); break;
            case CutShort:
                damaged = value.substr(0, std::uniform_int_distribution<size_t>(0, value.size() - 1)(random));
                enginePrefs.entries[key] = damaged;
                break;
            case OneChanged:
            {
                damaged = value;
                char16_t& unit = damaged[std::uniform_int_distribution<size_t>(0, value.size() - 1)(random)];
                const char16_t old = unit;
                while (unit == old)
                    unit = char16_t(std::uniform_int_distribution<int>(32, 126)(random));
                enginePrefs.entries[key] = damaged;
                break;
            }
            case KeyChanged:
                enginePrefs.entries.erase(key);
                enginePrefs.entries[RandomKey(random)] = value;
                break;
            }
            const std::string label = U8(vx::String(key)) + " " + kDamageNames[damage];
            const int slot = damage == KeyChanged ? 0 : SlotOf(key);
            const std::set<int> lost = slot ? std::set<int>{slot} : std::set<int>{};

            log.lines.clear();
            StartAndLogIn(true);
            ExpectStable(before, kCredits, lost, label);
            // A horse that is gone was retired: its slot was closed up and
            // the user, security and directory records written anew.
            std::vector<std::u16string> others, otherKeys;
            for (const auto& [otherKey, content] : contents)
            {
                const bool rewritten = slot != 0 && (content[0] == u'A' + int(Kind::User) ||
                                                     content[0] == u'A' + int(Kind::Security) ||
                                                     content[0] == u'A' + int(Kind::Directory));
                if (otherKey != key && !content.empty() && !rewritten)
                {
                    others.push_back(pristine.at(otherKey));
                    otherKeys.push_back(otherKey);
                }
            }
            const std::vector<bool> stored = StillStored(others);
            for (size_t i = 0; i < others.size(); ++i)
                EXPECT_TRUE(stored[i]) << label << ": the record under " << U8(vx::String(otherKeys[i]));
            if (!damaged.empty())
            {
                EXPECT_TRUE(StoreHoldsValue(damaged)) << label << ": the damaged text is kept";
            }

            // What was repaired stays repaired (a race record holds no horse
            // and no credits: its repair shows in the check above).
            if (!isRace)
            {
                StartAndLogIn(true);
                ExpectStable(before, kCredits, lost, label + ", next start");
            }
            if (HasFailure())
                return;
        }
    }
    EXPECT_EQ(races, 120);
}

// The file's entries with the byte range each takes (separators between
// entries excluded). The store writes ASCII only, so bytes are characters.
struct FileEntry
{
    std::string key;
    std::string value;
    size_t begin, end;
};

std::vector<FileEntry> FileEntries(const std::string& text)
{
    std::vector<FileEntry> entries;
    const std::string line = text.substr(0, text.find('\n'));
    for (size_t begin = 0; begin <= line.size();)
    {
        size_t end = line.find(" ; ", begin);
        if (end == std::string::npos)
            end = line.size();
        const std::string entry = line.substr(begin, end - begin);
        const size_t first = entry.find(" : "), second = entry.find(" : ", first + 3);
        entries.push_back({U8(NewPlayerPrefs::DeEscapeNonSeperators(vx::String(entry.substr(0, first)))),
                           U8(NewPlayerPrefs::DeEscapeNonSeperators(vx::String(entry.substr(first + 3, second - first - 3)))),
                           begin, end});
        begin = end + 3;
    }
    return entries;
}

TEST_F(DamageRunTest, ThePreferencesFileCutAndBitFlippedLosesOnlyTheDamagedRecords)
{
    PubF::gDeviceType = 3;
    BuildStable();
    ASSERT_TRUE(PubF::gNewSave);
    const std::string pristine = FileText();
    const std::vector<FileEntry> entries = FileEntries(pristine);
    ASSERT_EQ(entries.size(), 176u);  // the stable's 175 and the test entry
    std::map<std::string, int> slots;
    for (int n = 1; n <= 50; ++n)
        slots[U8(vx::String(horseKeys[size_t(n - 1)]))] = n;

    std::mt19937 random(1907);
    ScopedLogCapture log;
    // 16 cuts, then single bit flips, then runs of three flips.
    const int cuts = 16, singles = UnderAddressSanitizer() ? 40 : 100, triples = UnderAddressSanitizer() ? 8 : 16;
    for (int trial = 0; trial < cuts + singles + triples; ++trial)
    {
        std::string damaged = pristine;
        std::vector<size_t> touched;
        if (trial < cuts)
        {
            const size_t cut = std::uniform_int_distribution<size_t>(0, pristine.size())(random);
            damaged.resize(cut);
            for (size_t at = cut; at < pristine.size(); ++at)
                touched.push_back(at);
        }
        else
            for (int flip = 0; flip < (trial < cuts + singles ? 1 : 3); ++flip)
            {
                const size_t at = std::uniform_int_distribution<size_t>(0, pristine.size() - 1)(random);
                damaged[at] = char(damaged[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
                touched.push_back(at);
            }
        const std::string label = "trial " + std::to_string(trial);
        auto whole = [&](const FileEntry& entry) {
            return std::none_of(touched.begin(), touched.end(), [&](size_t at) { return at >= entry.begin && at < entry.end; });
        };
        for (const auto& file : std::filesystem::directory_iterator(folder))
            std::filesystem::remove(file.path());
        WriteFile(damaged);

        // Every entry the damage did not touch loads with its value.
        Restart();
        std::set<std::string> values;
        for (const vx::String& key : NewPlayerPrefs::Keys())
            values.insert(U8(NewPlayerPrefs::GetString(key)));
        bool entryDropped = false;
        for (const FileEntry& entry : entries)
        {
            const bool loaded = NewPlayerPrefs::HasKey(vx::String(entry.key)) &&
                                U8(NewPlayerPrefs::GetString(vx::String(entry.key))) == entry.value;
            // An entry the file still holds, at least in part, that is gone
            // from the table, key and value, is damage the file shows.
            entryDropped = entryDropped || (!NewPlayerPrefs::HasKey(vx::String(entry.key)) && !values.count(entry.value) &&
                                            entry.begin < damaged.size());
            if (whole(entry))
            {
                EXPECT_TRUE(loaded) << label << ": entry " << entry.key;
            }
        }
        // Before anything writes over a damaged file, a copy of it is kept.
        if (entryDropped)
        {
            std::ifstream copy(folder / "PlayerPrefs.txt.damaged", std::ios::binary);
            std::ostringstream text;
            text << copy.rdbuf();
            EXPECT_EQ(text.str(), damaged) << label;
        }
        if (trial >= cuts + singles)
            continue;

        // The game loses no horse and no credits stored in whole entries
        // (the store goes on from the table just loaded, as at a start).
        StartAndLogIn(true);
        ASSERT_TRUE(PubF::gNewSave) << label;
        std::set<int> lost;
        bool creditCopyWhole = false;
        for (const FileEntry& entry : entries)
        {
            const std::u16string content = Content(vx::String(entry.value));
            if (!whole(entry))
                lost.insert(slots.count(entry.key) ? slots.at(entry.key) : 0);
            else if (!content.empty() && (content[0] == u'A' + int(Kind::User) || content[0] == u'A' + int(Kind::Security) ||
                                          content[0] == u'A' + int(Kind::Directory)))
                creditCopyWhole = true;
        }
        ExpectHorsesKept(lost, label);
        if (creditCopyWhole)
        {
            EXPECT_EQ(H::gCredits, kCredits) << label;
        }
        // Whole horse, race and settings records are all still stored.
        std::vector<std::u16string> records;
        std::vector<std::string> recordKeys;
        for (const FileEntry& entry : entries)
        {
            const std::u16string content = Content(vx::String(entry.value));
            const bool rewritable = content.empty() || content[0] == u'A' + int(Kind::User) ||
                                    content[0] == u'A' + int(Kind::Security) || content[0] == u'A' + int(Kind::Directory);
            if (whole(entry) && !rewritable)
            {
                records.push_back(std::u16string(vx::String(entry.value).View()));
                recordKeys.push_back(entry.key);
            }
        }
        const std::vector<bool> stored = StillStored(records);
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_TRUE(stored[i]) << label << ": the record under " << recordKeys[i];
        if (HasFailure())
            return;
    }
}
}
