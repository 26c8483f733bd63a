// Loading the stable at log-in: the charge for a race left unfinished, the
// retirement of blank slots, the current horse and its list page, and the
// recovery from a lost security or directory record without losing horses
// or stored records.
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/TrainF.h"
#include "Tests/Game/HorseMemoryState.h"
#include "Tests/Game/StableTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using H = HorseInfoF;

using HorseLoadingTest = StableTest;

TEST_F(HorseLoadingTest, AFullStableLoadsAtLogInAsSaved)
{
    const std::vector<std::vector<std::u16string>> before = SaveFullStable(1000);
    ScopedLogCapture log;
    StartAndLogIn();
    EXPECT_EQ(H::gUserNoofHorse, 50);
    EXPECT_EQ(H::gRetireHorse, 0);
    for (int n = 1; n <= 50; ++n)
        EXPECT_EQ(Horse(n), before[size_t(n - 1)]) << n;
    EXPECT_EQ(H::gCredits, 500);
    EXPECT_EQ(H::gCurHORNo, 1);
    EXPECT_EQ(H::gHorseListStartNo, 1);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(HorseLoadingTest, AHorseLeftRacingIsChargedOnceAndSaved)
{
    struct Case
    {
        int32_t ageTrain, age, ability, speedBelowBase, topPower, allowance;
        int32_t expectedAgeTrain, expectedAge, expectedAbility, expectedSpeedBelowBase, expectedTopPower,
            expectedAllowance;
    };
    const Case cases[] = {
        {53, 3, 10, 50, 20, 3, 59, 3, 0, 58, 0, 0},
        {54, 3, 80, 100, 200, 9, 0, 4, 65, 100, 170, 4},
        {59, 9, 16, 95, 31, 10, 5, 10, 1, 100, 1, 5},
        {59, 10, 0, 0, 0, 0, 5, 10, 0, 8, 0, 0},
    };
    for (const Case& c : cases)
    {
        MakeHorse(1, 77);
        (*H::gHORAgeTrain)[1] = c.ageTrain;
        (*H::gHORAge)[1] = c.age;
        (*H::gHORStarting)[1] = (*H::gHORTurnRound)[1] = (*H::gHORControl)[1] = c.ability;
        (*H::gHORMaxSpeed)[1] = (*H::gHORBMaxSpeed)[1] - c.speedBelowBase;
        (*H::gHORTopPower)[1] = c.topPower;
        (*H::gHORAllowTrain)[1] = c.allowance;
        (*H::gHORLost)[1] = 4;
        (*H::gHORisRacing)[1] = 1;
        H::gUserNoofHorse = 1;
        H::gUserLost = 9;
        H::gCredits = 300;
        H::SaveHorseInfo(1);
        SaveSequence();
        const int savesBefore = enginePrefs.saves;

        StartAndLogIn();
        const std::string label = "age train " + std::to_string(c.ageTrain);
        EXPECT_EQ((*H::gHORAgeTrain)[1], c.expectedAgeTrain) << label;
        EXPECT_EQ((*H::gHORAge)[1], c.expectedAge) << label;
        for (auto* ability : {&H::gHORStarting, &H::gHORTurnRound, &H::gHORControl})
            EXPECT_EQ((**ability)[1], c.expectedAbility) << label;
        EXPECT_EQ((*H::gHORBMaxSpeed)[1] - (*H::gHORMaxSpeed)[1], c.expectedSpeedBelowBase) << label;
        EXPECT_EQ((*H::gHORTopPower)[1], c.expectedTopPower) << label;
        EXPECT_EQ((*H::gHORAllowTrain)[1], c.expectedAllowance) << label;
        EXPECT_EQ((*H::gHORAgeRace)[1], 6) << label;
        EXPECT_EQ((*H::gHORLost)[1], 5) << label;
        EXPECT_EQ((*H::gHORisRacing)[1], 0) << label;
        EXPECT_EQ(U8((*H::gHORReserved5)[1]) + U8((*H::gHORReserved6)[1]), "") << label;
        EXPECT_EQ(H::gUserLost, 10) << label;
        EXPECT_EQ(H::gCredits, 300) << label;
        EXPECT_EQ(enginePrefs.saves, savesBefore + 1) << label;

        // Everything was saved: the next log-in finds the mark cleared.
        const std::vector<std::u16string> charged = Horse(1);
        StartAndLogIn();
        EXPECT_EQ(Horse(1), charged) << label;
        EXPECT_EQ(H::gUserLost, 10) << label;
        EXPECT_EQ(enginePrefs.saves, savesBefore + 1) << label;
    }
}

TEST_F(HorseLoadingTest, WithoutHorsesNothingIsLoadedOrSelected)
{
    H::gUserNoofHorse = 0;
    H::gCurHORNo = 7;
    H::gHorseListStartNo = 3;
    int reads = 0;
    auto inner = GetGameEngine().prefsGetString;
    GetGameEngine().prefsGetString = [&reads, inner](const vx::String& key, const vx::String& value) {
        ++reads;
        return inner(key, value);
    };
    H::getAllHorse();
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(H::gCurHORNo, 7);
    EXPECT_EQ(H::gHorseListStartNo, 3);
}

TEST_F(HorseLoadingTest, BlankSlotsAreRetiredAndLaterHorsesMoveDown)
{
    SaveStable({101, 0, 0, 104});
    MakeHorse(4, 104);
    const std::vector<std::u16string> fourth = Horse(4);
    StartAndLogIn();
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ(H::gRetireHorse, 2);
    EXPECT_EQ((*H::gHORID)[1], 101);
    EXPECT_EQ(Horse(2), fourth);
    EXPECT_EQ(H::gCurHORNo, 2);
    EXPECT_EQ(H::gHorseListStartNo, 1);

    // The retirements were saved: the next log-in finds two horses.
    StartAndLogIn();
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ(H::gRetireHorse, 2);
    EXPECT_EQ(Horse(2), fourth);
    EXPECT_EQ(H::gCurHORNo, 1);
}

TEST_F(HorseLoadingTest, AStableOfBlankSlotsEndsEmptyWithHorseOneSelected)
{
    SaveStable({0, 0, 0});
    StartAndLogIn();
    EXPECT_EQ(H::gUserNoofHorse, 0);
    EXPECT_EQ(H::gRetireHorse, 3);
    EXPECT_EQ(H::gCurHORNo, 1);
    EXPECT_EQ(H::gHorseListStartNo, 1);
    EXPECT_TRUE(H::gHorseDetailClose);
}

TEST_F(HorseLoadingTest, ACurrentHorseBeyondTheStableBecomesTheFirst)
{
    SaveStable({1, 2, 3});
    for (int32_t current : {7, 0, -2})
    {
        H::gCurHORNo = current;
        H::getAllHorse();
        EXPECT_EQ(H::gCurHORNo, 1) << current;
    }
    H::gCurHORNo = 3;
    H::getAllHorse();
    EXPECT_EQ(H::gCurHORNo, 3);
}

TEST_F(HorseLoadingTest, ADamagedHorseRecordIsReportedAndTheOthersKeepTheirValues)
{
    const std::vector<std::vector<std::u16string>> before = SaveFullStable(1000);
    // Slot 17's record changes under its checksum.
    std::u16string& stored = enginePrefs.entries.at(std::u16string((*H::gSaveHorseKey)[17].View()));
    const vx::String line = PubF::DecodeStr(vx::String(stored));
    std::u16string changed(line.View());
    changed[changed.find(u"1017")] = u'2';
    stored = std::u16string(PubF::EncodeStr(vx::String(changed)).View());

    ScopedLogCapture log;
    StartAndLogIn();
    EXPECT_EQ(log.Count("Horse record of slot 17 is damaged and was not loaded"), 1);
    EXPECT_EQ(H::gUserNoofHorse, 49);
    for (int n = 1; n <= 49; ++n)
        EXPECT_EQ(Horse(n), before[size_t(n < 17 ? n - 1 : n)]) << n;
}

// A user record that reads back whole but holds a negative horse count
// (an edited or damaged field) hid every horse of the stable: the count is
// rebuilt from the horse records, as for a user record that is lost.
TEST_F(HorseLoadingTest, ANegativeHorseCountInTheUserRecordIsRebuiltFromTheHorses)
{
    for (const int32_t stored : {-1, -2147483647 - 1})
    {
        SCOPED_TRACE(stored);
        SaveStable({11, 12, 13});
        const std::vector<std::vector<std::u16string>> before = {Horse(1), Horse(2), Horse(3)};
        H::gUserNoofHorse = stored;
        SaveSequence();
        ASSERT_EQ(StoredFields(H::gSaveUserKey)[7], std::u16string(PubF::CStr(stored).View()));

        ScopedLogCapture log;
        StartAndLogIn();
        EXPECT_EQ(log.Count("the horse count is rebuilt from the horse records: 3"), 1);
        ExpectStable(before, 500, {}, "stored count " + std::to_string(stored));
        EXPECT_EQ(H::gCurHORNo, 1);
        // The next save writes the count back.
        SaveSequence();
        EXPECT_EQ(StoredFields(H::gSaveUserKey)[7], u"3");
    }
}

TEST_F(HorseLoadingTest, ALostSecurityRecordRetiresNoHorseAndKeepsEveryRecord)
{
    for (const char16_t* damage : {u"<deleted>", u"not a record"})
    {
        const std::vector<std::vector<std::u16string>> before = SaveFullStable(2000, 640);
        const std::u16string securityKey(H::gSaveSecurityKey.View());
        if (std::u16string(damage) == u"<deleted>")
            enginePrefs.entries.erase(securityKey);
        else
            enginePrefs.entries[securityKey] = damage;
        const std::map<std::u16string, std::u16string> stored = enginePrefs.entries;

        ScopedLogCapture log;
        StartAndLogIn();
        const std::string label = U8(vx::String(damage));
        EXPECT_EQ(H::gUserNoofHorse, 50) << label;
        EXPECT_EQ(H::gRetireHorse, 0) << label;
        for (int n = 1; n <= 50; ++n)
            EXPECT_EQ(Horse(n), before[size_t(n - 1)]) << label << " " << n;
        EXPECT_EQ(H::gCredits, 640) << label;
        EXPECT_GE(log.Count("Security record is missing or damaged"), 1) << label;
        // Every record stays, a damaged one under a key of its own.
        for (const auto& [key, value] : stored)
        {
            const std::u16string kept = key == securityKey ? u"SetAside" + key : key;
            ASSERT_EQ(enginePrefs.entries.count(kept), 1u) << label;
            EXPECT_EQ(enginePrefs.entries.at(kept), value) << label;
        }

        // The next save sequence writes the security record again, and the
        // log-in after it verifies every horse against it.
        SaveSequence();
        log.lines.clear();
        StartAndLogIn();
        EXPECT_FALSE(H::gSecurityRecordLost) << label;
        EXPECT_EQ(H::gUserNoofHorse, 50) << label;
        EXPECT_EQ(H::gCredits, 640) << label;
        EXPECT_TRUE(log.lines.empty()) << label;
    }
}

// The directory is rebuilt from the records that read back whole; the
// damaged one is kept under a key of its own and nothing else changes.
TEST_F(HorseLoadingTest, AnUnreadableDirectoryAtStartUpIsRebuiltAndDeletesNothing)
{
    SaveStable({11, 12, 13}, 420);
    const std::vector<std::u16string> horses[] = {Horse(1), Horse(2), Horse(3)};
    const std::u16string directoryKey(H::gSaveUIKey.View());
    enginePrefs.entries[directoryKey] = u"not a record";
    const auto stored = enginePrefs.entries;

    ScopedLogCapture log;
    StartAndLogIn();
    EXPECT_GE(log.Count("Directory record is missing or damaged"), 1);
    EXPECT_EQ(log.Count("Directory record rebuilt from the records found: the user record, the security record, 50 "
                        "horse records and 120 race records"),
              0);
    EXPECT_EQ(log.Count("Directory record rebuilt from the records found: the user record, the security record, 3 "
                        "horse records and 120 race records"),
              1);
    for (const auto& [key, value] : stored)
    {
        const std::u16string kept = key == directoryKey ? u"SetAside" + key : key == u"UI" ? u"SetAsideUI" : key;
        ASSERT_EQ(enginePrefs.entries.count(kept), 1u) << U8(vx::String(kept));
        EXPECT_EQ(enginePrefs.entries.at(kept), value) << U8(vx::String(kept));
    }
    ASSERT_EQ(H::gUserNoofHorse, 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Horse(n), horses[n - 1]) << n;
    EXPECT_EQ(H::gCredits, 420);
    EXPECT_EQ(H::gRetireHorse, 0);
}

TEST_F(HorseLoadingTest, ASaveSequenceStoresOneBalanceThreeTimes)
{
    SaveStable({21}, 120);
    H::getUserCredits();
    H::AddCredit(30);
    SaveSequence();
    const std::u16string expected = u"150";
    EXPECT_EQ(StoredFields(H::gSaveUserKey)[4], expected);
    EXPECT_EQ(StoredFields(H::gSaveSecurityKey)[2], expected);
    EXPECT_EQ(StoredFields(H::gSaveUIKey)[185], expected);
    StartAndLogIn();
    EXPECT_EQ(H::gCredits, 150);
    EXPECT_EQ(H::gTempCredits, 30);
}

TEST_F(HorseLoadingTest, RetiringMovesEveryPerHorseValueAndKeepsTheKeys)
{
    SaveStable({1, 2, 3});
    (*H::gTrainChange)[3] = "speed~1";
    (*H::gTrainRNDNo12)[3] = 42;
    H::gRunHorsePos[3] = VexelEngine::Vector3(1, 2, 3);
    const std::vector<std::u16string> third = Horse(3);
    const vx::String keys[] = {(*H::gSaveHorseKey)[1], (*H::gSaveHorseKey)[2], (*H::gSaveHorseKey)[3]};
    const std::u16string topLine = enginePrefs.entries.at(std::u16string(keys[2].View()));
    const int saves = enginePrefs.saves;
    H::gCurHORNo = 2;
    H::RetireHorse();
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ(H::gRetireHorse, 1);
    EXPECT_EQ(Horse(2), third);
    EXPECT_EQ(U8((*H::gTrainChange)[2]), "speed~1");
    EXPECT_EQ((*H::gTrainRNDNo12)[2], 42);
    EXPECT_EQ(H::gRunHorsePos[2].y, 2.0f);
    EXPECT_EQ((*H::gSecHorseCheckSum)[3], 0);
    EXPECT_EQ((*H::gSecHorseCheckSum)[2], PubF::StrToAsc(PubF::DecodeStr(vx::String(
                                              enginePrefs.entries.at(std::u16string((*H::gSaveHorseKey)[2].View()))))));
    EXPECT_EQ((*H::gSaveHorseKey)[3], keys[2]);
    EXPECT_EQ(enginePrefs.entries.at(std::u16string(keys[2].View())), topLine);
    EXPECT_TRUE(H::gHorseAnimationStop);
    EXPECT_EQ(enginePrefs.saves, saves + 1);
    EXPECT_EQ(StoredFields(H::gSaveUserKey)[7], u"2");
}

// The horses after a retired one move down with all they hold, what only
// memory keeps among it (the blue-fire boost, the stable queues, the
// training run, the drawn numbers): each slot then shows its own horse's
// values, none of the horse before it.
TEST_F(HorseLoadingTest, ARetirementMovesTheLaterHorsesMemoryOnlyValuesWithThem)
{
    SaveStable({1, 2, 3, 4});
    for (int32_t n = 1; n <= 4; ++n)
        MarkHorseMemoryState(n, 10 * n);
    const std::string first = HorseMemoryState(1), third = HorseMemoryState(3), fourth = HorseMemoryState(4);
    ASSERT_NE(third, fourth);
    H::gCurHORNo = 2;
    H::RetireHorse();
    ASSERT_EQ(H::gUserNoofHorse, 3);
    EXPECT_EQ(HorseMemoryState(1), first);
    EXPECT_EQ(HorseMemoryState(2), third);
    EXPECT_EQ(HorseMemoryState(3), fourth);
}

// A damaged or edited user record loads its retirement count saturated: a
// retirement leaves a count at the limit there instead of wrapping round to
// a negative count that is then saved.
TEST_F(HorseLoadingTest, ARetirementCountAtItsLimitStaysThere)
{
    SaveStable({1, 2});
    H::gRetireHorse = INT32_MAX;
    H::SaveUserInfo();
    H::getUserInfo();
    ASSERT_EQ(H::gRetireHorse, INT32_MAX);
    H::gCurHORNo = 1;
    H::RetireHorse();
    EXPECT_EQ(H::gUserNoofHorse, 1);
    EXPECT_EQ(H::gRetireHorse, INT32_MAX);
    EXPECT_EQ(StoredFields(H::gSaveUserKey)[30], u"2147483647");
}

// The special training a race grants is held scrambled, and some keys and
// starts scramble a code into text holding the record's separator. Such a
// horse was saved with one field too many and did not read back at the next
// start: the slot came up blank and the horse was retired.
TEST_F(HorseLoadingTest, ASpecialTrainingScrambledWithTheSeparatorKeepsTheHorse)
{
    const std::u16string_view separator = PubF::gSep.View();
    for (const char* code : {"1", "2", "3", "5", "13", "18"})
    {
        SCOPED_TRACE(code);
        // The first key and start that put the separator into the code.
        vx::String scrambled;
        for (int32_t key = 1; key <= 50 && scrambled.Length() == 0; ++key)
            for (int32_t start = 1; start <= 60 && scrambled.Length() == 0; ++start)
            {
                const vx::String text = PubF::EncodeWith(code, key, start);
                if (text.View().find(separator) != std::u16string_view::npos)
                    scrambled = text;
            }
        ASSERT_GT(scrambled.Length(), 0);
        ASSERT_EQ(H::getSpecialTrain(scrambled), std::atoi(code));

        SaveStable({11, 12, 13});
        (*H::gHORSpecialTrain)[2] = scrambled;
        H::SaveHorseInfo(2);
        SaveSequence();
        const std::vector<std::vector<std::u16string>> before = {Horse(1), Horse(2), Horse(3)};
        EXPECT_EQ(H::getSpecialTrain((*H::gHORSpecialTrain)[2]), std::atoi(code));
        EXPECT_EQ(StoredFields((*H::gSaveHorseKey)[2]).size(), size_t(H::kHorseRecordFields));

        ScopedLogCapture log;
        StartAndLogIn();
        ExpectStable(before, 500, {}, code);
        EXPECT_EQ(H::getSpecialTrain((*H::gHORSpecialTrain)[2]), std::atoi(code));
        EXPECT_EQ(H::gRetireHorse, 0);
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST(HorseListPage, TheFirstHorseOfThePageHoldingTheCurrentOne)
{
    const int32_t cases[][2] = {{0, 1}, {1, 1}, {9, 1}, {10, 1}, {11, 11}, {15, 11}, {20, 11}, {21, 21}, {50, 41}};
    for (const auto& c : cases)
    {
        H::gCurHORNo = c[0];
        H::CalHorseListStartNo();
        EXPECT_EQ(H::gHorseListStartNo, c[1]) << c[0];
    }
    H::gCurHORNo = 0;
    H::gHorseListStartNo = 1;
}

TEST(TrainingChanges, EachValueIsHeldInItsRange)
{
    const int32_t control[][3] = {{10, -15, 0}, {80, -15, 65}, {70, 20, 80}, {40, 0, 40}};
    for (const auto& c : control)
        EXPECT_EQ(TrainF::AddControl(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    // value, base, change, result
    const int32_t speed[][4] = {{850, 950, -8, 850}, {860, 950, -8, 852}, {960, 950, 0, 960}, {945, 950, 8, 950}};
    for (const auto& c : speed)
        EXPECT_EQ(TrainF::AddHorseSpeed("1", 0, c[0], c[1], c[2]), c[3]) << c[0];
    const int32_t power[][4] = {{20, 350, -30, 0}, {300, 350, -30, 270}, {340, 350, 30, 350}, {-5, 350, 0, -5}};
    for (const auto& c : power)
        EXPECT_EQ(TrainF::AddTopPower("1", 0, c[0], c[1], c[2]), c[3]) << c[0];
    const int32_t allow[][4] = {{3, 10, -5, 0}, {9, 10, -5, 4}, {9, 10, 5, 10}, {12, 10, 0, 12}};
    for (const auto& c : allow)
        EXPECT_EQ(TrainF::AddAllowTrain(c[0], c[1], c[2]), c[3]) << c[0];
}
}
