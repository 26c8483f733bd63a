// The region-to-language rule and the name columns set by the language switch.
#include <gtest/gtest.h>

#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/PubF.h"
#include "Tests/Game/TxtFTestSupport.h"

namespace
{
// Restores the shared configuration and region that a test changes.
class LangSwitchTest : public ::testing::Test
{
protected:
    // The fields are static and shared by every test in the program, so their values are copied
    // before each test and put back after it, even when an assertion ends the test early.
    void SetUp() override { m_Saved = Values(); }
    void TearDown() override
    {
        LangF::gDefaultVersion = m_Saved.defaultVersion;
        LangF::gDefaultLang = m_Saved.defaultLang;
        LangF::gSpecialLOCID = m_Saved.specialLOCID;
        HorseInfoF::gUserLOCID = m_Saved.userLOCID;
        PubF::gLang = m_Saved.lang;
    }

private:
    struct Saved
    {
        bool defaultVersion;
        int32_t defaultLang, specialLOCID, userLOCID, lang;
    };
    static Saved Values()
    {
        return {LangF::gDefaultVersion, LangF::gDefaultLang, LangF::gSpecialLOCID, HorseInfoF::gUserLOCID,
                PubF::gLang};
    }
    Saved m_Saved{};
};

// Presets the three columns, so that a later check can tell a column the switch wrote from one it
// left alone.
void SetColumns(int32_t horse, int32_t jockey, int32_t race)
{
    PubF::gHorseArrID = horse;
    PubF::gJockeyArrID = jockey;
    PubF::gRaceListArrID = race;
}

void ExpectColumns(int32_t horse, int32_t jockey, int32_t race)
{
    EXPECT_EQ(PubF::gHorseArrID, horse);
    EXPECT_EQ(PubF::gJockeyArrID, jockey);
    EXPECT_EQ(PubF::gRaceListArrID, race);
}
}

TEST_F(LangSwitchTest, TheSwitchWorksOnTheOwnersFields)
{
    // The configuration's shipped values, read by the switch.
    EXPECT_TRUE(LangF::gDefaultVersion);
    // These checks need the values the program starts with. They hold in whatever order the tests
    // run because TearDown undoes the changes other tests make to these fields.
    EXPECT_EQ(LangF::gDefaultLang, 2);
    EXPECT_EQ(LangF::gSpecialLOCID, 0);
    // The language of PubF picks the texts and PubF's name columns follow.
    PubF::gLang = 3;
    // No language sets a column to 9, so a 9 left after the call would show a column that was not
    // written.
    PubF::gHorseArrID = PubF::gJockeyArrID = PubF::gRaceListArrID = 9;
    HorseInfoF::ChangeLang();
    EXPECT_EQ(PubF::gHorseArrID, 3);
    // The race list column is one less than the language: language 3 gives 2, while the horse
    // column is 3.
    EXPECT_EQ(PubF::gRaceListArrID, 2);
    EXPECT_EQ(TxtF::Tag_Retire, vx::String("引退する"));
}

TEST_F(LangSwitchTest, RegionToLanguageInTheDefaultVersion)
{
    LangF::gDefaultVersion = true;
    // 77 is a marker: in the default version the lookup must leave the user's region as it is.
    HorseInfoF::gUserLOCID = 77;
    // Each pair is a region and its language. Regions 1 and 25 to 29 give 2, 11 gives 3, 5 gives 4
    // and the rest fall to 1; 24 and 30 test both edges of the range.
    const int32_t cases[][2] = {{1, 2},  {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2}, {11, 3},
                                {5, 4},  {0, 1},  {2, 1},  {24, 1}, {30, 1}, {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(HorseInfoF::getLocationLang(c[0]), c[1]) << "region " << c[0];
    EXPECT_EQ(HorseInfoF::gUserLOCID, 77);
}

TEST_F(LangSwitchTest, RegionToLanguageOutsideTheDefaultVersion)
{
    // Here the region passed in does not matter: the answer is gDefaultLang, and the call also
    // overwrites gUserLOCID with gSpecialLOCID.
    LangF::gDefaultVersion = false;
    LangF::gDefaultLang = 3;
    LangF::gSpecialLOCID = 42;
    HorseInfoF::gUserLOCID = 11;
    EXPECT_EQ(HorseInfoF::getLocationLang(11), 3);
    EXPECT_EQ(HorseInfoF::gUserLOCID, 42);
    HorseInfoF::gUserLOCID = 0;
    // Region 1 gives 2 in the default version, so the 3 shows that the region was ignored.
    EXPECT_EQ(HorseInfoF::getLocationLang(1), 3);
    EXPECT_EQ(HorseInfoF::gUserLOCID, 42);
}

TEST_F(LangSwitchTest, ChangeLangSetsTheNameColumns)
{
    // Each row holds a language and its horse, jockey and race list columns. Language 5 has no
    // columns of its own and takes those of language 1.
    const int32_t cases[][4] = {{1, 1, 1, 0}, {2, 2, 2, 1}, {3, 3, 3, 2}, {4, 4, 4, 3}, {5, 1, 1, 0}};
    for (const auto& c : cases)
    {
        SetColumns(9, 9, 9);
        txtftest::Load(c[0]);
        ExpectColumns(c[1], c[2], c[3]);
    }
}

TEST_F(LangSwitchTest, ChangeLangOutsideOneToFiveLeavesTheColumns)
{
    for (int32_t language : {0, 6})
    {
        // These are the columns of language 3, so a fallback to language 1 would show as a change
        // to 1, 1, 0.
        SetColumns(3, 3, 2);
        txtftest::Load(language);
        ExpectColumns(3, 3, 2);
    }
}

TEST_F(LangSwitchTest, ChangeLangLoadsTheCatalogue)
{
    txtftest::Load(2);
    EXPECT_EQ(TxtF::Tag_Retire, vx::String("馬匹退役"));
    // The second load must replace the texts of the first, not just fill in empty ones.
    txtftest::Load(1);
    EXPECT_EQ(TxtF::Tag_Retire, vx::String("Retire"));
}
