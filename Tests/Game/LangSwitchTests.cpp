// The region-to-language rule and the name columns set by the language switch.
#include <gtest/gtest.h>

#include "Tests/Game/TxtFTestSupport.h"

namespace
{
// Restores the shared stand-ins that a test changes.
class LangSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Saved = Values(); }
    void TearDown() override
    {
        *LangSwitch::links.gDefaultVersion = m_Saved.defaultVersion;
        *LangSwitch::links.gDefaultLang = m_Saved.defaultLang;
        *LangSwitch::links.gSpecialLOCID = m_Saved.specialLOCID;
        *LangSwitch::links.gUserLOCID = m_Saved.userLOCID;
    }

private:
    struct Saved
    {
        bool defaultVersion;
        int32_t defaultLang, specialLOCID, userLOCID;
    };
    static Saved Values()
    {
        return {*LangSwitch::links.gDefaultVersion, *LangSwitch::links.gDefaultLang, *LangSwitch::links.gSpecialLOCID,
                *LangSwitch::links.gUserLOCID};
    }
    Saved m_Saved{};
};

void SetColumns(int32_t horse, int32_t jockey, int32_t race)
{
    *LangSwitch::links.gHorseArrID = horse;
    *LangSwitch::links.gJockeyArrID = jockey;
    *LangSwitch::links.gRaceListArrID = race;
}

void ExpectColumns(int32_t horse, int32_t jockey, int32_t race)
{
    EXPECT_EQ(*LangSwitch::links.gHorseArrID, horse);
    EXPECT_EQ(*LangSwitch::links.gJockeyArrID, jockey);
    EXPECT_EQ(*LangSwitch::links.gRaceListArrID, race);
}
}

TEST_F(LangSwitchTest, StandInsStartWithTheOwnersInitialValues)
{
    EXPECT_TRUE(*LangSwitch::links.gDefaultVersion);
    EXPECT_EQ(*LangSwitch::links.gDefaultLang, 2);
    EXPECT_EQ(*LangSwitch::links.gSpecialLOCID, 0);
}

TEST_F(LangSwitchTest, RegionToLanguageInTheDefaultVersion)
{
    *LangSwitch::links.gDefaultVersion = true;
    *LangSwitch::links.gUserLOCID = 77;
    const int32_t cases[][2] = {{1, 2},  {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 2}, {11, 3},
                                {5, 4},  {0, 1},  {2, 1},  {24, 1}, {30, 1}, {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(LangSwitch::getLocationLang(c[0]), c[1]) << "region " << c[0];
    EXPECT_EQ(*LangSwitch::links.gUserLOCID, 77);
}

TEST_F(LangSwitchTest, RegionToLanguageOutsideTheDefaultVersion)
{
    *LangSwitch::links.gDefaultVersion = false;
    *LangSwitch::links.gDefaultLang = 3;
    *LangSwitch::links.gSpecialLOCID = 42;
    *LangSwitch::links.gUserLOCID = 11;
    EXPECT_EQ(LangSwitch::getLocationLang(11), 3);
    EXPECT_EQ(*LangSwitch::links.gUserLOCID, 42);
    *LangSwitch::links.gUserLOCID = 0;
    EXPECT_EQ(LangSwitch::getLocationLang(1), 3);
    EXPECT_EQ(*LangSwitch::links.gUserLOCID, 42);
}

TEST_F(LangSwitchTest, ChangeLangSetsTheNameColumns)
{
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
        SetColumns(3, 3, 2);
        txtftest::Load(language);
        ExpectColumns(3, 3, 2);
    }
}

TEST_F(LangSwitchTest, ChangeLangLoadsTheCatalogue)
{
    txtftest::Load(2);
    EXPECT_EQ(TxtF::Tag_Retire, vx::String("退役"));
    txtftest::Load(1);
    EXPECT_EQ(TxtF::Tag_Retire, vx::String("Retire"));
}
