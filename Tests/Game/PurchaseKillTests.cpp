// A gear purchase killed at each write of its save sequence in turn: the
// process dies at the store's N-th write (a record set, a key removed or
// the commit), a new process starts the stable from what reached the disk
// and logs in, and the purchase is there wholly (the credits less the
// price, the item one level up) or not at all (both as before), never the
// level without the payment or the payment without the level.
#include <memory>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Tests/Game/StableTestSupport.h"
#include "Tests/Game/StoreKillSupport.h"
#include "Tests/Support/LogCapture.h"

namespace purchasekilltests
{
// What a new process shows of the stable after the log-in.
struct PurchaseSeen
{
    int32_t horses = 0;
    int64_t credits = 0;
    // The bought horse's level of each of the four items.
    std::vector<int32_t> levels;
    std::vector<std::vector<std::u16string>> slots;
};

constexpr int64_t kCredits = 40;
constexpr int32_t kBuyer = 2;
// Item B at level 2 of a ceiling of 4: the third level costs 10.
constexpr int32_t kItem = 2, kOwned = 2, kCeiling = 4;
constexpr int64_t kPrice = 10;

class PurchaseKillTest : public StableTest
{
protected:
    void SetUp() override
    {
        StableTest::SetUp();
        // The engine's store: records set and removed in memory, on the
        // disk only at the commit. Each of the three counts as a write
        // while the purchase runs; the N-th ends the process.
        storekill::Install(m_Kill, enginePrefs, GetGameEngine());
    }

    // The four item levels of slot n.
    static std::vector<int32_t> Levels(int n)
    {
        return {(*H::gHORHA)[n], (*H::gHORHB)[n], (*H::gHORHC)[n], (*H::gHORHD)[n]};
    }

    // One life of the game from a fresh store: three horses saved with
    // their gear, the current horse's item bought with its save sequence
    // killed at the write killAt (0: never); then a new process starts
    // from the disk.
    PurchaseSeen Life(int killAt)
    {
        m_Kill->Begin(killAt, 20261219u);
        enginePrefs.entries.clear();
        H::ClassInit();
        H::getUIKey();
        for (int n = 1; n <= 3; ++n)
        {
            (*H::gHORHA)[n] = 1;
            (*H::gHORItemALevel)[n] = 5;
            (*H::gHORHB)[n] = kOwned;
            (*H::gHORItemBLevel)[n] = kCeiling;
            (*H::gHORItemCLevel)[n] = 1;
            (*H::gHORItemDLevel)[n] = 3;
            (*H::gHORHD)[n] = 3;
        }
        SaveStable({21, 22, 23}, kCredits);
        // What the store held before the purchase reached the disk.
        m_Kill->disk = enginePrefs.entries;

        H::gCurHORNo = kBuyer;
        m_Kill->armed = true;
        try
        {
            H::BuyItem(kItem);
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
        ScopedLogCapture log;
        StartAndLogIn();
        PurchaseSeen seen;
        seen.horses = H::gUserNoofHorse;
        seen.credits = H::gCredits;
        seen.levels = Levels(kBuyer);
        for (int n = 1; n <= H::gUserNoofHorse; ++n)
            seen.slots.push_back(Horse(n));
        // Read back whole: no record damaged, lost or out of step with the
        // others (a credit copy that disagrees warns).
        for (const CapturedLine& line : log.lines)
            EXPECT_TRUE(line.type != LogType_Error && line.type != LogType_Warning && line.type != LogType_Assert)
                << "kill at " << killAt << ": " << line.text;
        return seen;
    }

    std::shared_ptr<storekill::Kill> m_Kill = std::make_shared<storekill::Kill>();
    bool m_Killed = false;
    int m_Writes = 0;
};

TEST_F(PurchaseKillTest, AKillAtAnyWriteLeavesThePurchaseWholeOrAbsent)
{
    // The purchase as it should be: run to its end.
    const PurchaseSeen bought = Life(0);
    ASSERT_FALSE(m_Killed);
    const int writes = m_Writes;
    // The horse, the user, the security and directory records, the commit.
    ASSERT_GE(writes, 5);
    EXPECT_EQ(bought.credits, kCredits - kPrice);
    EXPECT_EQ(bought.levels, (std::vector<int32_t>{1, kOwned + 1, 0, 3}));

    // Killed before anything was written: the stable as it was saved.
    const PurchaseSeen none = Life(1);
    ASSERT_TRUE(m_Killed);
    EXPECT_EQ(none.credits, kCredits);
    EXPECT_EQ(none.levels, (std::vector<int32_t>{1, kOwned, 0, 3}));
    ASSERT_EQ(none.slots.size(), 3u);
    ASSERT_EQ(bought.slots.size(), 3u);
    EXPECT_NE(none.slots.at(kBuyer - 1), bought.slots.at(kBuyer - 1));
    // The other horses are untouched either way.
    for (size_t n : {0u, 2u})
        EXPECT_EQ(none.slots.at(n), bought.slots.at(n));

    for (int at = 1; at <= writes + 1; ++at)
    {
        const std::string label = "killed at write " + std::to_string(at) + " of " + std::to_string(writes);
        const PurchaseSeen seen = Life(at);
        ASSERT_EQ(m_Killed, at <= writes) << label;
        // Up to the commit itself nothing of the purchase reached the disk;
        // the commit carries it all.
        const PurchaseSeen& expected = at <= writes ? none : bought;
        EXPECT_EQ(seen.horses, 3) << label;
        EXPECT_EQ(seen.credits, expected.credits) << label;
        EXPECT_EQ(seen.levels, expected.levels) << label;
        EXPECT_EQ(seen.slots, expected.slots) << label;
    }
}

}  // namespace purchasekilltests
