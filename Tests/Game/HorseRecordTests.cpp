// The horse record: its 80-field line, its checksum, a whole stable saved
// and loaded back, damaged records, and the repairs made while loading.
#include <algorithm>
#include <functional>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Tests/Game/DataStoreTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using H = HorseInfoF;
using Numbers = vx::Ref<vx::Array<int32_t>>;
using Texts = vx::Ref<vx::Array<vx::String>>;

// The stored layout, index by index: 'F' filler, 'N' number, 'T' text,
// 'D' name in UTF-8 digit form.
struct LayoutRow
{
    int index;
    char kind;
    // For a number row only this pointer is set, for a text or name row only the next, and for a
    // filler neither. They point at the static references and not at the arrays, so
    // (**row.numbers)[n] also reads the right array after ClassInit.
    Numbers* numbers;
    Texts* texts;
};
// Row i describes index i of the saved line, and the tests hold the record against this table. A
// field that moves in the record has to move here too.
std::vector<LayoutRow> Layout()
{
    auto n = [](int index, Numbers& a) { return LayoutRow{index, 'N', &a, nullptr}; };
    auto t = [](int index, Texts& a) { return LayoutRow{index, 'T', nullptr, &a}; };
    auto d = [](int index, Texts& a) { return LayoutRow{index, 'D', nullptr, &a}; };
    auto f = [](int index) { return LayoutRow{index, 'F', nullptr, nullptr}; };
    return {f(0), d(1, H::gHORName), n(2, H::gHORGrade), n(3, H::gHORPoint), n(4, H::gHORAge), n(5, H::gHORAgeRace),
            t(6, H::gHORSex), t(7, H::gHORPeriod), n(8, H::gHORWeight), n(9, H::gHORBWeight1), n(10, H::gHORBWeight2),
            n(11, H::gHORStarting), n(12, H::gHORTurnRound), n(13, H::gHORControl), n(14, H::gHORBMaxSpeed),
            n(15, H::gHORMaxSpeed), n(16, H::gHORBTopPower), n(17, H::gHORTopPower), n(18, H::gHORAddMaxSpeed),
            n(19, H::gHORAddTopPower), n(20, H::gHORDistance), n(21, H::gHORMinDistance), n(22, H::gHORMaxDistance),
            n(23, H::gHORRunningMethod), t(24, H::gHORGoodRM), n(25, H::gHORRMPos), n(26, H::gHORHR), n(27, H::gHORHair),
            n(28, H::gHORHA), n(29, H::gHORHB), n(30, H::gHORHC), n(31, H::gHORHD), n(32, H::gHORItemALevel),
            n(33, H::gHORItemBLevel), n(34, H::gHORItemCLevel), n(35, H::gHORItemDLevel), n(36, H::gHORG1),
            n(37, H::gHORG2), n(38, H::gHORG3), d(39, H::gHORFather), d(40, H::gHORMother), n(41, H::gHORAllowTrain),
            n(42, H::gHORBAllowTrain), n(43, H::gHORCurTrain), t(44, H::gHORSpecialTrain), t(45, H::gHORTrainFinishTime),
            n(46, H::gHORTrainSecond), t(47, H::gHORWinCupRace), n(48, H::gHORStatus), n(49, H::gHORAgeTrain),
            n(50, H::gHORINT), n(51, H::gHORFirst), n(52, H::gHORSecond), n(53, H::gHORThird), n(54, H::gHORFourth),
            n(55, H::gHORLost), n(56, H::gHORRunDerby), n(57, H::gHORisRacing), n(58, H::gHORID), f(59), f(60),
            t(61, H::gHORBornDate), t(62, H::gHORHorseChampStr1), t(63, H::gHORHorseChampStr2),
            t(64, H::gHORHorseChampStr3), t(65, H::gHORHorseChampStr4), t(66, H::gHORHorseChampJStr1),
            t(67, H::gHORHorseChampJStr2), t(68, H::gHORHorseChampJStr3), t(69, H::gHORHorseChampJStr4),
            n(70, H::gHORHorseChampType), t(71, H::gHORHorseChampRndNo), n(72, H::gHORFoot), n(73, H::gHORWHSNo),
            t(74, H::gHORReserved1), t(75, H::gHORReserved2), n(76, H::gHORReserved3), t(77, H::gHORReserved4),
            t(78, H::gHORReserved5), t(79, H::gHORReserved6)};
}

// The horse arrays and gNewSave are static and outlive a test, so SetUp and TearDown both run
// ClassInit. FillHorse and StoreRecord prepare one slot, SaveFullStable followed by ForgetHorses
// plays a save and a new start, and Snapshot turns a slot into texts that can be compared.
class HorseRecordTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        H::ClassInit();
        PubF::gNewSave = false;
    }
    void TearDown() override
    {
        H::ClassInit();
        DataStoreTest::TearDown();
    }

    // A horse whose every value lies inside the load limits, distinct per
    // slot, with names in other scripts and negative numbers where allowed.
    static void FillHorse(int n)
    {
        for (const LayoutRow& row : Layout())
        {
            // The general value is slot times 100 plus index, negative at odd indexes: slot 7 gets
            // 708 at index 8 and -709 at index 9. Indexes stay below 100, so no two of these
            // values are alike and a mixed-up field or slot shows. The assignments after the loop
            // replace values that a load would otherwise repair.
            if (row.kind == 'N')
                (**row.numbers)[n] = (row.index % 2 ? -1 : 1) * (n * 100 + row.index);
            else if (row.kind == 'T')
                (**row.texts)[n] = "t" + std::to_string(row.index) + "-" + std::to_string(n) + " :;";
            else if (row.kind == 'D')
                (**row.texts)[n] = "\xE9\xA6\xAC" + std::to_string(n) + "\xC3\xA9" + std::to_string(row.index);
        }
        (*H::gHORGrade)[n] = 3 + n % 4;
        (*H::gHORStarting)[n] = n % 81;
        (*H::gHORTurnRound)[n] = -n;
        (*H::gHORBMaxSpeed)[n] = 900 + n;
        (*H::gHORMaxSpeed)[n] = 850 + n;
        (*H::gHORBTopPower)[n] = 300 + n;
        (*H::gHORTopPower)[n] = 250 + n;
        (*H::gHORAddMaxSpeed)[n] = 2 - n;
        (*H::gHORAddTopPower)[n] = n;
        (*H::gHORDistance)[n] = 1000 + 200 * (n % 8);
        (*H::gHORMinDistance)[n] = 1000 + 200 * (n % 5);
        (*H::gHORMaxDistance)[n] = 1800 + 200 * (n % 4);
        (*H::gHORRunningMethod)[n] = 1 + n % 4;
        (*H::gHORGoodRM)[n] = "234";
        (*H::gHORRMPos)[n] = 7 + n;
        (*H::gHORHR)[n] = 1 + n % 12;
        (*H::gHORHair)[n] = 1 + n % 6;
        (*H::gHORBAllowTrain)[n] = n % 16;
        (*H::gHORAllowTrain)[n] = -n;
        // Level 5 is the highest that a load keeps, and HA to HD may not exceed their item's
        // level, so n % 6, at most 5, passes for every slot. The values above fit up to slot 50 as
        // well: the base speed ends at 950 and the power bonus at 50, its limit.
        for (Numbers* item : {&H::gHORItemALevel, &H::gHORItemBLevel, &H::gHORItemCLevel, &H::gHORItemDLevel})
            (**item)[n] = 5;
        for (Numbers* level : {&H::gHORHA, &H::gHORHB, &H::gHORHC, &H::gHORHD})
            (**level)[n] = n % 6;
    }

    // Every stored field of slot n as text, for comparisons.
    static std::vector<std::string> Snapshot(int n)
    {
        // Fillers have no array behind them and are skipped, so 77 values come back. Null is
        // written as "<null>" to keep it apart from an empty text.
        std::vector<std::string> values;
        for (const LayoutRow& row : Layout())
            if (row.numbers)
                values.push_back(std::to_string((**row.numbers)[n]));
            else if (row.texts)
                values.push_back((**row.texts)[n].IsNull() ? "<null>" : U8((**row.texts)[n]));
        return values;
    }

    // Fills and saves all 50 slots; gives each slot's values.
    static std::vector<std::vector<std::string>> SaveFullStable()
    {
        std::vector<std::vector<std::string>> values;
        for (int n = 1; n <= 50; ++n)
        {
            FillHorse(n);
            (*H::gSaveHorseKey)[n] = "SLOT" + std::to_string(n);
            // The save may move the record to a new key, so the key set above is only a starting
            // point. Slot n ends up at index n - 1 of the result.
            H::SaveHorseInfo(n);
            values.push_back(Snapshot(n));
        }
        return values;
    }

    // Empties the horse arrays as at process start, keeping the keys and
    // checksums that say where the records are.
    static void ForgetHorses()
    {
        // A later getHorseInfo needs both: the key to find the record and the checksum to accept
        // it. They are taken before ClassInit and put back after it.
        auto keys = H::gSaveHorseKey;
        auto sums = H::gSecHorseCheckSum;
        H::ClassInit();
        H::gSaveHorseKey = keys;
        H::gSecHorseCheckSum = sums;
    }

    // Goes by the slot's current key, so it follows a record that a save has moved, and throws if
    // nothing is stored there. The reference leads into the store itself: a test can damage the
    // record in place, but must copy the text before a load that may move it.
    std::u16string& Stored(int n) { return enginePrefs.entries.at(std::u16string((*H::gSaveHorseKey)[n].View())); }
    vx::String StoredLine(int n) { return PubF::DecodeStr(vx::String(Stored(n))); }

    // Stores the pieces as slot n's record with a matching checksum.
    void StoreRecord(int n, const std::vector<std::u16string>& pieces)
    {
        // A separator follows each piece, the last one included, as in HorseLine. The checksum is
        // that of the plain line, not of the encoded text that is stored.
        std::u16string line;
        for (const std::u16string& piece : pieces)
            line += piece + u'\x1F';
        (*H::gSaveHorseKey)[n] = "K" + std::to_string(n);
        (*H::gSecHorseCheckSum)[n] = PubF::StrToAsc(vx::String(line));
        enginePrefs.entries[u"K" + std::u16string(vx::String(std::to_string(n)).View())] =
            std::u16string(PubF::EncodeStr(vx::String(line)).View());
    }
};

TEST_F(HorseRecordTest, ABlankHorseGivesEightyFieldsOfFillersZerosAndEmptyTexts)
{
    const vx::String line = H::HorseLine(1);
    const std::u16string_view text = line.View();
    // The last field is closed by a separator too, so 80 fields bring 80 of them and not 79.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\x1F'), 80);
    EXPECT_EQ(text.back(), u'\x1F');
    const std::vector<std::u16string> pieces = Fields(line);
    ASSERT_EQ(pieces.size(), 80u);
    int zeros = 0;
    for (const LayoutRow& row : Layout())
    {
        const std::u16string& piece = pieces[size_t(row.index)];
        if (row.kind == 'F')
            EXPECT_TRUE(IsFiller(piece)) << row.index;
        else if (row.kind == 'N')
            zeros += piece == u"0" ? 1 : 0;
        else
            EXPECT_TRUE(piece.empty()) << row.index;
    }
    // Of the 80 rows, 3 are fillers, 3 names and 21 texts, which leaves 53 numbers. A number
    // without a value is written as "0" and not left empty.
    EXPECT_EQ(zeros, 53);
}

TEST_F(HorseRecordTest, EveryFieldIsStoredAtItsIndexInItsKind)
{
    FillHorse(7);
    (*H::gSaveHorseKey)[7] = "KEY7";
    H::SaveHorseInfo(7);
    const vx::String line = StoredLine(7);
    const std::vector<std::u16string> pieces = Fields(line);
    ASSERT_EQ(pieces.size(), 80u);
    for (const LayoutRow& row : Layout())
    {
        const std::u16string& piece = pieces[size_t(row.index)];
        if (row.kind == 'N')
            EXPECT_EQ(U8(vx::String(piece)), std::to_string((**row.numbers)[7])) << row.index;
        else if (row.kind == 'T')
            EXPECT_EQ(U8(vx::String(piece)), U8((**row.texts)[7])) << row.index;
        else if (row.kind == 'D')
        {
            // The digit form consists of digits, blanks and code 29, so a name cannot bring the
            // separator, code 31, into the line.
            EXPECT_EQ(U8(vx::String(piece)), U8(PubF::gStrToUTF8((**row.texts)[7]))) << row.index;
            EXPECT_TRUE(std::all_of(piece.begin(), piece.end(),
                                    [](char16_t c) { return (c >= '0' && c <= '9') || c == ' ' || c == 29; }));
        }
        else
            EXPECT_TRUE(IsFiller(piece)) << row.index;
    }
    // These checks do without the table, so a mistake shared by Layout and the record would still
    // show here. Index 9 holds -709 in slot 7, hence the minus sign.
    EXPECT_EQ(U8(vx::String(pieces[49])), std::to_string((*H::gHORAgeTrain)[7]));
    EXPECT_EQ(U8(vx::String(pieces[58])), std::to_string((*H::gHORID)[7]));
    EXPECT_EQ(pieces[9][0], u'-');
}

TEST_F(HorseRecordTest, TheChecksumIsTheCodeSumOfThePlainLine)
{
    FillHorse(3);
    (*H::gSaveHorseKey)[3] = "KEY3";
    H::SaveHorseInfo(3);
    const vx::String first = StoredLine(3);
    EXPECT_EQ((*H::gSecHorseCheckSum)[3], PubF::StrToAsc(first));
    int64_t withoutSeparators = 0;
    for (char16_t c : first.View())
        withoutSeparators += c == 31 ? 0 : c;
    // Each of the 80 separators counts with its code 31, and 80 * 31 = 2480.
    EXPECT_EQ((*H::gSecHorseCheckSum)[3] - withoutSeparators, 2480);

    // Saving the same horse again may give other fillers at 0, 59 and 60. The checksum has to
    // follow the new line, and the two lines can only be compared field by field without those
    // three.
    H::SaveHorseInfo(3);
    const vx::String second = StoredLine(3);
    EXPECT_EQ((*H::gSecHorseCheckSum)[3], PubF::StrToAsc(second));
    const std::vector<std::u16string> a = Fields(first), b = Fields(second);
    for (int i = 0; i < 80; ++i)
    {
        if (i == 0 || i == 59 || i == 60)
            continue;
        EXPECT_EQ(a[size_t(i)], b[size_t(i)]) << i;
    }
}

TEST_F(HorseRecordTest, AMovedRecordLeavesNoEntryUnderItsOldKey)
{
    (*H::gSaveHorseKey)[2] = "OLDKEY";
    GetGameEngine().randomValue = [] { return 0.75f; };
    // The draw of 0.75 set before this call makes the save choose a new key, so the one entry left
    // must be found through the key now in the slot.
    H::SaveHorseInfo(2);
    EXPECT_FALSE((*H::gSaveHorseKey)[2] == vx::String("OLDKEY"));
    EXPECT_EQ(enginePrefs.entries.count(u"OLDKEY"), 0u);
    EXPECT_EQ(enginePrefs.entries.size(), 1u);
    EXPECT_EQ(StoredLine(2).Length() > 0, true);
}

TEST_F(HorseRecordTest, ASlotOutsideTheArraysStoresNothing)
{
    // The arrays run from 0 to 50, so these are the nearest indexes outside at both ends. The
    // exception must come before anything is written.
    for (int n : {-1, 51})
    {
        EXPECT_THROW(H::SaveHorseInfo(n), vx::IndexOutOfRangeException) << n;
        EXPECT_TRUE(enginePrefs.entries.empty());
    }
}

TEST_F(HorseRecordTest, AFullStableSavesAndLoadsBackEqual)
{
    const std::vector<std::vector<std::string>> before = SaveFullStable();
    // Without this step a load that did nothing would pass, as the arrays would still hold the
    // saved values.
    ForgetHorses();
    ScopedLogCapture log;
    for (int n = 1; n <= 50; ++n)
        H::getHorseInfo(n);
    for (int n = 1; n <= 50; ++n)
        EXPECT_EQ(Snapshot(n), before[size_t(n - 1)]) << n;
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(HorseRecordTest, ADamagedRecordIsReportedKeptAndLosesNothingElse)
{
    const std::vector<std::vector<std::string>> before = SaveFullStable();
    std::u16string& damaged = Stored(17);
    // Puts '5' in the middle of the text, or '6' where a '5' already stands, so that the record
    // really changes.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == u'5' ? u'6' : u'5';
    const std::u16string damagedText = damaged;
    const std::u16string thirtieth = Stored(30);
    // The texts and keys are copied now, because the load moves both entries away from these keys.
    const std::u16string keys[] = {std::u16string((*H::gSaveHorseKey)[17].View()),
                                   std::u16string((*H::gSaveHorseKey)[30].View())};
    (*H::gSecHorseCheckSum)[30] += 1;
    ForgetHorses();
    // Blank slots are alike, so one snapshot serves both: slot 17, whose text is damaged, and slot
    // 30, whose text is whole but whose checksum is one too high.
    const std::vector<std::string> blank = Snapshot(17);

    ScopedLogCapture log;
    for (int n = 1; n <= 50; ++n)
        H::getHorseInfo(n);
    for (int n = 1; n <= 50; ++n)
        EXPECT_EQ(Snapshot(n), n == 17 || n == 30 ? blank : before[size_t(n - 1)]) << n;
    EXPECT_EQ(log.Count("Horse record of slot 17 is damaged and was not loaded"), 1);
    EXPECT_EQ(log.Count("Horse record of slot 30 is damaged and was not loaded"), 1);
    // Both records are kept, each under a key of its own, so that the next
    // save of their slots cannot write over them.
    EXPECT_EQ(enginePrefs.entries.at(u"SetAside" + keys[0]), damagedText);
    EXPECT_EQ(enginePrefs.entries.at(u"SetAside" + keys[1]), thirtieth);
    // 48 whole records and 2 set aside make 50, so the damaged ones were moved and not copied.
    EXPECT_EQ(enginePrefs.entries.size(), 50u);
}

TEST_F(HorseRecordTest, SlotsOutsideOneToFiftyReadNothing)
{
    int reads = 0;
    auto inner = GetGameEngine().prefsGetString;
    GetGameEngine().prefsGetString = [&reads, inner](const vx::String& key, const vx::String& value) {
        ++reads;
        return inner(key, value);
    };
    (*H::gHORID)[0] = 5;
    // Slot 0 exists in the arrays but is not loaded, so its 5 must survive. The one read for slot
    // 1 at the end proves that the counter works.
    H::getHorseInfo(0);
    H::getHorseInfo(51);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ((*H::gHORID)[0], 5);
    H::getHorseInfo(1);
    EXPECT_EQ(reads, 1);
}

TEST_F(HorseRecordTest, CoatAndManeOutsideTheirRangesAreRepaired)
{
    struct Case
    {
        const char16_t *coat, *mane;
        int32_t expectedCoat, expectedMane;
    };
    // Coats 1 to 12 and manes 1 to 6 are kept, ends included. Outside them the coat becomes 6 and
    // the mane 5.
    for (const Case& c : {Case{u"0", u"0", 6, 5}, Case{u"13", u"7", 6, 5}, Case{u"12", u"6", 12, 6}, Case{u"1", u"1", 1, 1}})
    {
        FillHorse(4);
        std::vector<std::u16string> pieces = Fields(H::HorseLine(4));
        pieces[26] = c.coat;
        pieces[27] = c.mane;
        StoreRecord(4, pieces);
        (*H::gHORHR)[4] = (*H::gHORHair)[4] = 99;
        // FillHorse leaves 5 in both arrays for slot 4, which is also the repaired mane. The 99
        // written over them shows that the results come from this load.
        H::getHorseInfo(4);
        EXPECT_EQ((*H::gHORHR)[4], c.expectedCoat) << U8(vx::String(c.coat));
        EXPECT_EQ((*H::gHORHair)[4], c.expectedMane) << U8(vx::String(c.mane));
    }
}

TEST_F(HorseRecordTest, NumberFieldsLoadTruncatedAndUnreadableOnesAsZero)
{
    FillHorse(5);
    std::vector<std::u16string> pieces = Fields(H::HorseLine(5));
    // Decimals are cut towards zero, so -3.7 gives -3 and not -4. A text that is only partly a
    // number counts as unreadable: "12ab" gives 0, not 12.
    pieces[3] = u"12.9";
    pieces[8] = u"-3.7";
    pieces[36] = u"12ab";
    pieces[37] = u"";
    StoreRecord(5, pieces);
    H::getHorseInfo(5);
    EXPECT_EQ((*H::gHORPoint)[5], 12);
    EXPECT_EQ((*H::gHORWeight)[5], -3);
    EXPECT_EQ((*H::gHORG1)[5], 0);
    EXPECT_EQ((*H::gHORG2)[5], 0);
}

TEST_F(HorseRecordTest, AShortRecordLoadsEmptyTextsAndZerosAndIsThenRepaired)
{
    FillHorse(6);
    std::vector<std::u16string> pieces = Fields(H::HorseLine(6));
    // Only indexes 0 to 19 remain. The three distances load as 0 and are repaired to 1000, 1200
    // and 1000, and the empty method text becomes "1".
    pieces.resize(20);
    StoreRecord(6, pieces);
    H::getHorseInfo(6);
    EXPECT_EQ((*H::gHORID)[6], 0);
    EXPECT_EQ((*H::gHORReserved6)[6].Length(), 0);
    EXPECT_FALSE((*H::gHORReserved6)[6].IsNull());
    EXPECT_EQ((*H::gHORMinDistance)[6], 1000);
    EXPECT_EQ((*H::gHORMaxDistance)[6], 1200);
    EXPECT_EQ((*H::gHORDistance)[6], 1000);
    EXPECT_EQ(U8((*H::gHORGoodRM)[6]), "1");
}

TEST_F(HorseRecordTest, LoadedReservedValuesAreWrittenBackUnchanged)
{
    FillHorse(8);
    std::vector<std::u16string> pieces = Fields(H::HorseLine(8));
    pieces[74] = u"future one";
    pieces[76] = u"-77";
    pieces[79] = u"future six";
    StoreRecord(8, pieces);
    H::getHorseInfo(8);
    // The save writes from the arrays, so a reserved value that the load did not take over would
    // be lost here.
    H::SaveHorseInfo(8);
    const std::vector<std::u16string> saved = Fields(StoredLine(8));
    EXPECT_EQ(saved[74], u"future one");
    EXPECT_EQ(saved[76], u"-77");
    EXPECT_EQ(saved[79], u"future six");
}

TEST_F(HorseRecordTest, EmptyAndUnsetNamesGiveAnEmptyField)
{
    (*H::gHORName)[1] = "";
    EXPECT_TRUE(Fields(H::HorseLine(1))[1].empty());
    (*H::gHORName)[1] = vx::String();
    EXPECT_TRUE(Fields(H::HorseLine(1))[1].empty());
}

TEST_F(HorseRecordTest, TheFileStoreHoldsTheRecordsWhenSelected)
{
    PubF::gNewSave = true;
    FillHorse(9);
    (*H::gSaveHorseKey)[9] = "FILEKEY";
    H::SaveHorseInfo(9);
    H::DataSave();
    const std::vector<std::string> before = Snapshot(9);
    // The preferences stay empty with gNewSave set, so what is loaded after Restart cannot have
    // come from them.
    EXPECT_TRUE(enginePrefs.entries.empty());
    Restart();
    ForgetHorses();
    H::getHorseInfo(9);
    EXPECT_EQ(Snapshot(9), before);
    PubF::gNewSave = false;
}
}
