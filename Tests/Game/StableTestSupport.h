// Test helpers for the stored stable: a fixture that starts from a fresh
// set of records, horses inside every limit, a save sequence, and a new
// start of the process with the log-in's reads.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Tests/Game/DataStoreTestSupport.h"
#include "Tests/Game/TestHorses.h"

// A new start of the process: the start-up load (the settings first when
// asked), then the log-in's reads in their order.
inline void StartAndLogInReads(bool withSettings = false)
{
    using H = HorseInfoF;
    H::ClassInit();
    if (withSettings)
    {
        PubF::gNewSave = false;
        H::getSetting();
    }
    H::getUIKey();
    H::getSystemInfo();
    H::getSecurityInfo();
    H::getUserInfo();
    H::getUserCredits();
    H::getUserRecord(0);
    H::getUserJRecord(0);
    H::getAllHorse();
}

class StableTest : public DataStoreTest
{
protected:
    using H = HorseInfoF;

    void SetUp() override
    {
        DataStoreTest::SetUp();
        H::ClassInit();
        PubF::gDeviceType = 1;
        H::getUIKey();  // a fresh set of records and keys
        enginePrefs.saves = 0;
    }
    void TearDown() override
    {
        PubF::gDeviceType = 0;
        PubF::gLang = 0;
        H::ClassInit();
        DataStoreTest::TearDown();
    }

    // A fresh race, the programme's tables loaded and the texts in English:
    // where the race fixtures start.
    static void StartRacesInEnglish()
    {
        RunV::ClassInit();
        ComHorseF::ClassInit();
        ComHorseF::LoadAll();
        PubF::gLang = 1;
        H::ChangeLang();
    }

    // A horse inside every limit; id 0 with age 0 and zero bounds is blank.
    static void MakeHorse(int n, int32_t id) { testhorses::MakeIdleHorse(n, id); }

    // Saves horses 1 to count (ids given, 0 for a blank slot) and the user,
    // security and directory records, and commits: one save sequence.
    static void SaveStable(const std::vector<int32_t>& ids, int64_t credits = 500)
    {
        H::gUserNoofHorse = int32_t(ids.size());
        H::gUserName = "Owner";
        H::gCredits = credits;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            MakeHorse(int(i + 1), ids[i]);
            H::SaveHorseInfo(int(i + 1));
        }
        SaveSequence();
    }
    static void SaveSequence()
    {
        H::SaveUserInfo();
        H::ReEncodeData();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        H::DataSave();
    }

    static void StartAndLogIn(bool withSettings = false) { StartAndLogInReads(withSettings); }

    // Slot n's stored values, in the record's order.
    static std::vector<std::u16string> Horse(int n)
    {
        std::vector<std::u16string> values;
#define VX_TEST_HORSE_FILLER(index)
#define VX_TEST_HORSE_NUMBER(index, name) values.push_back(std::u16string(PubF::CStr((*H::name)[n]).View()));
#define VX_TEST_HORSE_TEXT(index, name) values.push_back(std::u16string((*H::name)[n].View()));
        VX_HORSE_RECORD(VX_TEST_HORSE_FILLER, VX_TEST_HORSE_NUMBER, VX_TEST_HORSE_TEXT, VX_TEST_HORSE_TEXT)
#undef VX_TEST_HORSE_FILLER
#undef VX_TEST_HORSE_NUMBER
#undef VX_TEST_HORSE_TEXT
        return values;
    }

    // Saves 50 horses with ids base + n; gives each slot's values.
    static std::vector<std::vector<std::u16string>> SaveFullStable(int32_t base, int64_t credits = 500)
    {
        std::vector<int32_t> ids;
        for (int n = 1; n <= 50; ++n)
            ids.push_back(base + n);
        SaveStable(ids, credits);
        std::vector<std::vector<std::u16string>> values;
        for (int n = 1; n <= 50; ++n)
            values.push_back(Horse(n));
        return values;
    }

    // True when some key of the store holds the value.
    bool StoreHoldsValue(const std::u16string& value) const
    {
        for (const auto& entry : enginePrefs.entries)
            if (entry.second == value)
                return true;
        return false;
    }

    // The stable after a log-in: every horse of before but the lost slots,
    // in their order, and the credits.
    void ExpectStable(const std::vector<std::vector<std::u16string>>& before, int64_t credits,
                      const std::set<int>& lostSlots, const std::string& label)
    {
        std::vector<std::vector<std::u16string>> expected;
        for (int n = 1; n <= int(before.size()); ++n)
            if (lostSlots.count(n) == 0)
                expected.push_back(before[size_t(n - 1)]);
        ASSERT_EQ(H::gUserNoofHorse, int32_t(expected.size())) << label;
        for (int n = 1; n <= H::gUserNoofHorse; ++n)
            EXPECT_EQ(Horse(n), expected[size_t(n - 1)]) << label << ", slot " << n;
        EXPECT_EQ(H::gCredits, credits) << label;
    }
};
