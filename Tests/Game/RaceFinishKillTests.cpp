// The race finish killed at each write of its save sequence in turn: the
// process dies at the store's N-th write (a record set, a key removed or
// the commit), a new process starts the stable from what reached the disk
// (the engine's store reaches it only at its commit) and logs in, and the
// stable is whole: every horse and the user read back, and the race is
// applied wholly (a kill after the commit) or not at all (the horse then
// charged once for an abandoned race), never the horse with the race and
// the credits or the totals without it.
#include <memory>
#include <string>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
#include "Game/WinHorseF.h"
#include "Tests/Game/StableTestSupport.h"
#include "Tests/Game/StoreKillSupport.h"
#include "Tests/Support/LogCapture.h"

namespace racefinishkilltests
{
// What a new process shows of the stable after the log-in.
struct StableSeen
{
    int32_t horses = 0;
    std::string owner;
    std::vector<std::vector<std::u16string>> slots;
    int64_t credits = 0;
    // Owner and jockey totals, in the record's order.
    std::vector<int64_t> totals;
    int64_t bestTime = 0;
};

constexpr int32_t kRace = 16;  // class 7, a prize of 150, an entry fee of 15
constexpr int64_t kCredits = 800, kEntered = 785;
constexpr int32_t kRacedSlot = 2;

class RaceFinishKillTest : public StableTest
{
protected:
    void SetUp() override
    {
        StableTest::SetUp();
        StartRacesInEnglish();
        WinHorseF::gWinHorseRun = false;
        MainF::gWinActualCredits = 0;
        MainF::gHaveCreditsX2 = 0;

        // The engine's store: records set and removed in memory, on the
        // disk only at the commit. Every one of the three counts as a write
        // while the finish runs; the N-th ends the process.
        storekill::Install(m_Kill, enginePrefs, GetGameEngine());
    }
    void TearDown() override
    {
        MainF::gWinActualCredits = 0;
        MainF::gHaveCreditsX2 = 0;
        RunV::ClassInit();
        StableTest::TearDown();
    }

    // One life of the game from a fresh store: the stable of three horses
    // saved, the second entered in the race (its racing mark saved and
    // committed, as the race entry does), the race won by it as owner with
    // no hired jockey, and its finish processing killed at the write
    // killAt (0: never). Then a new process starts from the disk.
    StableSeen Life(int killAt)
    {
        m_Kill->Begin(killAt, 20261219u);
        enginePrefs.entries.clear();
        H::ClassInit();
        H::getUIKey();
        for (int n = 1; n <= 3; ++n)
            (*H::gHORPoint)[n] = 90 + n;
        SaveStable({11, 12, 13}, kCredits);
        // The race list's entry: the fee paid, the racing mark set, saved.
        RunV::ClassInit();
        H::gCurHORNo = kRacedSlot;
        RaceListF::gRaceNoListValue = kRace;
        RaceListF::ConfirmCheckData();
        RaceListF::ClassInit();
        if (m_Before.empty())
            for (int n = 1; n <= 3; ++n)
                m_Before.push_back(Horse(n));

        RunV::gRacClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(kRace, 6)));
        RunV::gRacINT = int32_t(PubF::Val(ComHorseF::getRaceListValue(kRace, 7)));
        RunV::gRacUserControlHorse = 3;
        const int32_t order[] = {3, 1, 2, 4, 5, 6, 7, 8};
        for (int32_t p = 1; p <= 8; ++p)
        {
            (*RunV::gRacRunResult)[p] = order[p - 1];
            (*RunV::gRacRunTime)[order[p - 1]] = 70000 + 100 * p;
            (*RunV::gRacComputerControl)[p] = true;
            (*RunV::gRacRunTopPower)[p] = 400;
            (*RunV::gRacRunWinDistance)[p] = 500;
        }
        MainF main;
        m_Kill->armed = true;
        try
        {
            main.RacingResult_Start();
            m_Killed = false;
        }
        catch (const storekill::ProcessKilled&)
        {
            m_Killed = true;
        }
        m_Kill->armed = false;
        m_Writes = m_Kill->writes;

        // The new process: only the disk is left.
        enginePrefs.entries = m_Kill->disk;
        RunV::ClassInit();
        ScopedLogCapture log;
        StartAndLogIn();
        H::getUserRecord(kRace);
        StableSeen seen;
        seen.horses = H::gUserNoofHorse;
        seen.owner = H::gUserName.ToUTF8();
        for (int n = 1; n <= H::gUserNoofHorse; ++n)
            seen.slots.push_back(Horse(n));
        seen.credits = H::gCredits;
        for (const int64_t* total : {&H::gUserINT, &H::gUserG1, &H::gUserG2, &H::gUserG3, &H::gUserFirst,
                                     &H::gUserSecond, &H::gUserThird, &H::gUserLost, &H::gUserJINT, &H::gUserJG1,
                                     &H::gUserJG2, &H::gUserJG3, &H::gUserJFirst, &H::gUserJSecond, &H::gUserJThird,
                                     &H::gUserJLost})
            seen.totals.push_back(*total);
        seen.bestTime = (*H::gUserRaceTime)[kRace];
        // Read back whole: no record damaged, lost or found out of step.
        for (const CapturedLine& line : log.lines)
            EXPECT_TRUE(line.type != LogType_Error && line.type != LogType_Warning && line.type != LogType_Assert)
                << "kill at " << killAt << ": " << line.text;
        return seen;
    }

    static void ExpectSame(const StableSeen& seen, const StableSeen& expected, const std::string& label)
    {
        EXPECT_EQ(seen.horses, expected.horses) << label;
        EXPECT_EQ(seen.owner, expected.owner) << label;
        EXPECT_EQ(seen.slots, expected.slots) << label;
        EXPECT_EQ(seen.credits, expected.credits) << label;
        EXPECT_EQ(seen.totals, expected.totals) << label;
        EXPECT_EQ(seen.bestTime, expected.bestTime) << label;
    }

    std::shared_ptr<storekill::Kill> m_Kill = std::make_shared<storekill::Kill>();
    bool m_Killed = false;
    int m_Writes = 0;
    // The three horses as they were entered in the race.
    std::vector<std::vector<std::u16string>> m_Before;
};

TEST_F(RaceFinishKillTest, AKillAtAnyWriteLosesAtMostTheRaceNeverTheStable)
{
    // The race as it should be: run to its end.
    const StableSeen applied = Life(0);
    ASSERT_FALSE(m_Killed);
    const int writes = m_Writes;
    // The horse, the user, the owner's best time, the security and
    // directory records, the commit: one write each at least (a record
    // moved to a new key is two).
    ASSERT_GE(writes, 6);
    EXPECT_EQ(applied.credits, kEntered + 150);
    EXPECT_EQ(applied.bestTime, 70100);

    // Killed at its first write: the race is lost and, the racing mark
    // being on the disk, the new start charges it once as abandoned.
    const StableSeen lost = Life(1);
    ASSERT_TRUE(m_Killed);
    EXPECT_EQ(lost.credits, kEntered);
    EXPECT_EQ(lost.bestTime, 0);
    ASSERT_EQ(lost.slots.size(), 3u);
    EXPECT_NE(lost.slots, applied.slots);
    EXPECT_NE(lost.totals, applied.totals);
    // The other horses as they were entered.
    for (size_t n : {0u, 2u})
    {
        EXPECT_EQ(applied.slots.at(n), m_Before.at(n));
        EXPECT_EQ(lost.slots.at(n), m_Before.at(n));
    }

    for (int at = 1; at <= writes + 1; ++at)
    {
        const std::string label = "killed at write " + std::to_string(at) + " of " + std::to_string(writes);
        const StableSeen seen = Life(at);
        ASSERT_EQ(m_Killed, at <= writes) << label;
        // Up to the commit itself nothing of the race reached the disk.
        ExpectSame(seen, at <= writes ? lost : applied, label);
        EXPECT_EQ(seen.horses, 3) << label;
        EXPECT_EQ(seen.owner, "Owner") << label;
    }
}

}  // namespace racefinishkilltests
