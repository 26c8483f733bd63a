// The online horse string: 48 fields each followed by "/", taken from the
// user's silks, the race's jockey and the current horse in a fixed order.
#include <algorithm>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Tests/Game/DataStoreTestSupport.h"

namespace
{
using H = HorseInfoF;

class OnlineHorseStringTest : public DataStoreTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down last, so ClassInit runs both times while
        // it is in place.
        DataStoreTest::SetUp();
        H::ClassInit();
    }
    void TearDown() override
    {
        // This field belongs to RunV, so it is reset here by name.
        RunV::gRaceListJockeyID = 0;
        H::ClassInit();
        DataStoreTest::TearDown();
    }

    // Collects only fields closed by a slash: "a//b/" gives "a", "" and "b", and text after the
    // last slash is dropped. Empty fields are kept, so that a field's position is its index.
    static std::vector<std::string> Split(const std::string& text)
    {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', start))
        {
            fields.push_back(text.substr(start, slash - start));
            start = slash + 1;
        }
        return fields;
    }
};

TEST_F(OnlineHorseStringTest, EveryFieldStandsAtItsIndex)
{
    // The user's fields in the order in which they must appear, at indexes 1 to 12.
    int32_t* user[] = {&H::gUserBodyStyle,     &H::gUserBodyColour0,   &H::gUserBodyColour1,   &H::gUserBodyColour2,
                       &H::gUserSleeveStyle,   &H::gUserSleeveColour0, &H::gUserSleeveColour1, &H::gUserSleeveColour2,
                       &H::gUserCapStyle,      &H::gUserCapColour0,    &H::gUserCapColour1,    &H::gUserCapColour2};
    // Each number is 100 plus its field's index, so a swapped or shifted field shows at once. The
    // pointer at 0 gets 101 for field 1.
    for (int i = 0; i < 12; ++i)
        *user[i] = 100 + i + 1;
    RunV::gRaceListJockeyID = 113;
    const int n = 7;
    // The string must read the slot of the current horse, so the values go to slot 7 and slot 1
    // gets a different grade below.
    H::gCurHORNo = n;
    // The horse's arrays behind fields 15 to 31, in order.
    vx::Ref<vx::Array<int32_t>>* horse[] = {
        &H::gHORGrade,     &H::gHORPoint,       &H::gHORHR,          &H::gHORHair,         &H::gHORHA,
        &H::gHORHB,        &H::gHORHC,          &H::gHORHD,          &H::gHORMaxSpeed,     &H::gHORBMaxSpeed,
        &H::gHORAddMaxSpeed, &H::gHORTopPower,  &H::gHORBTopPower,   &H::gHORAddTopPower,  &H::gHORStarting,
        &H::gHORControl,   &H::gHORTurnRound};
    // Field 25, the array at position 10, is then set to -8 to show that a negative number keeps
    // its sign.
    for (int i = 0; i < 17; ++i)
        (**horse[i])[n] = 115 + i;
    (*H::gHORAddMaxSpeed)[n] = -8;
    // These stand at fields 33 to 43. Field 32 between the two groups is a text and is set by
    // itself.
    vx::Ref<vx::Array<int32_t>>* later[] = {&H::gHORAge,         &H::gHORAgeRace,     &H::gHORWeight,
                                            &H::gHORBWeight1,     &H::gHORBWeight2,    &H::gHORDistance,
                                            &H::gHORMinDistance,  &H::gHORMaxDistance, &H::gHORG1,
                                            &H::gHORG2,           &H::gHORG3};
    for (int i = 0; i < 11; ++i)
        (**later[i])[n] = 133 + i;
    (*H::gHORRunningMethod)[n] = 145;
    (*H::gHORRMPos)[n] = 146;
    (*H::gHORFoot)[n] = 147;
    (*H::gHORPeriod)[n] = "30406";
    (*H::gHORGoodRM)[n] = "234";
    H::gUserName = "AB";
    (*H::gHORName)[n] = "\xE9\xA6\xAC\xE5\x90\x8D";
    // Another slot's values must not show.
    (*H::gHORGrade)[1] = 9999;

    const std::string text = U8(H::getOnlineHorseStr());
    EXPECT_EQ(std::count(text.begin(), text.end(), '/'), 48);
    // The last field is closed by a slash too, which makes the number of slashes equal the number
    // of fields.
    EXPECT_EQ(text.back(), '/');
    const std::vector<std::string> fields = Split(text);
    ASSERT_EQ(fields.size(), 48u);
    // The name is sent as three-digit character codes, 065 for A and 066 for B, and ends with
    // character 29.
    EXPECT_EQ(fields[0], "1 065066\x1D");
    for (int i = 1; i <= 13; ++i)
        EXPECT_EQ(fields[size_t(i)], std::to_string(100 + i)) << i;
    EXPECT_EQ(fields[14], U8(PubF::gStrToUTF8((*H::gHORName)[n])));
    // The encoded name holds only digits, spaces and character 29, so a slash in a name cannot
    // split the field.
    EXPECT_TRUE(std::all_of(fields[14].begin(), fields[14].end(),
                            [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == 29; }));
    for (int i = 15; i <= 31; ++i)
        EXPECT_EQ(fields[size_t(i)], i == 25 ? "-8" : std::to_string(100 + i)) << i;
    EXPECT_EQ(fields[32], "30406");
    for (int i = 33; i <= 43; ++i)
        EXPECT_EQ(fields[size_t(i)], std::to_string(100 + i)) << i;
    EXPECT_EQ(fields[44], "234");
    for (int i = 45; i <= 47; ++i)
        EXPECT_EQ(fields[size_t(i)], std::to_string(100 + i)) << i;
    // Building the string must not store anything in the engine's preferences.
    EXPECT_TRUE(enginePrefs.entries.empty());
}

TEST_F(OnlineHorseStringTest, ABlankSelectionStillGivesFortyEightFields)
{
    H::gCurHORNo = 0;
    const std::string text = U8(H::getOnlineHorseStr());
    // The user's name is empty after ClassInit, so the string opens with the slash that closes
    // field 0.
    EXPECT_EQ(text.substr(0, 1), "/");
    EXPECT_EQ(std::count(text.begin(), text.end(), '/'), 48);
    const std::vector<std::string> fields = Split(text);
    EXPECT_EQ(fields[14], "");
    // With no horse selected a number field reads "0" while text fields are empty, and each keeps
    // its place.
    EXPECT_EQ(fields[15], "0");
    EXPECT_EQ(fields[32], "");
}
}
