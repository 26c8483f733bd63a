// The race list offering the programme and leading, once the entry is
// accepted, to the race card, whose run button starts the race scene (or,
// for a scene the game does not have, gives an error box); the jockey
// picker's rows.
#include "Tests/Player/Screens/GameScreenFixture.h"

namespace
{
TEST_F(GameScreenTest, TheRaceListOffersTheProgrammeAndLeadsToTheRaceCard)
{
    int accepted = 0;
    gScenario = [&](int frame) {
        if (frame == 1)
        {
            GiveHorse();
            Load("RaceList");
        }
        // The racing server accepts the entry's data check.
        if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D01"))
        {
            DataProcF::gShowConnectBar = false;
            accepted = frame;
            RaceListF::ConfirmCheckData();
        }
    };
    InChild([&] {
        // Race 2 (second row), then RIDE: the player rides.
        ASSERT_NO_FATAL_FAILURE(Run(24, Tap(6, 400, 168) + Tap(10, 540, 534), "racecard"));
        EXPECT_EQ(RaceListF::gRaceNoListValue, 2);
        EXPECT_EQ(RunV::gRaceListSelectJockeyAI, 2);
        EXPECT_GT(accepted, 0);
        EXPECT_GT(FirstFrameWith("RaceCardF"), accepted);
        // The field of eight on the card, the player's horse among them.
        int mine = 0;
        for (int gate = 1; gate <= 8; ++gate)
        {
            EXPECT_GT(PubF::Len((*RunV::gRacHORName)[gate]), 0) << gate;
            mine += (*RunV::gRacHORName)[gate] == vx::String("1Thunder Bolt") ? 1 : 0;
        }
        EXPECT_EQ(mine, 1);
        EXPECT_GT(Count(40, 110, 820, 520, Navy), 40000);
    });
}

// The hired jockey's picker: its three rows lie on its board, so the race
// list beside the board stays in view, the chosen race's gold row among it.
TEST_F(GameScreenTest, TheJockeyPickersRowsStayOnItsBoard)
{
    gScenario = [](int frame) {
        if (frame == 1)
        {
            GiveHorse();
            Load("RaceList");
        }
        // The racing server accepts the entry's data check.
        if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D01"))
        {
            DataProcF::gShowConnectBar = false;
            RaceListF::ConfirmCheckData();
        }
    };
    InChild([&] {
        // Race 5 (its row at 300 to 348, under the picker's second row),
        // then JOCKEY: a jockey is hired.
        ASSERT_NO_FATAL_FAILURE(Run(16, Tap(5, 400, 324) + Tap(9, 730, 534), "jockey-picker"));
        EXPECT_EQ(RaceListF::gRaceNoListValue, 5);
        ASSERT_TRUE(RaceListF::gSelectChooseJockey);
        // The picker's rows with the jockeys' names, on the board.
        EXPECT_GT(Count(300, 224, 660, 400, Navy), 40000);
        EXPECT_GT(Count(300, 224, 660, 400, Bright), 300);
        // Right of the board (which ends at 700) the chosen race's row.
        EXPECT_GT(Count(710, 304, 810, 344, Gold), 3000);
        // The entry is paid and a jockey is to be chosen: BACK, pressed and
        // held under the picker, neither lights up nor leaves the list.
        const std::vector<uint8_t> still = m_Pixels;
        ASSERT_NO_FATAL_FAILURE(Run(16, Tap(5, 400, 324) + Tap(9, 730, 534) + "15 touch 0 began 908 50\n",
                                    "jockey-picker-back"));
        EXPECT_TRUE(RaceListF::gSelectChooseJockey);
        EXPECT_EQ(FirstFrameWith("HorseInfoF"), 0);
        ASSERT_EQ(m_Pixels.size(), still.size());
        int changed = 0;
        for (int y = 20; y < 80; ++y)
            for (int x = 860; x < 956; ++x)
            {
                const size_t at = (size_t(m_Height - 1 - y) * size_t(m_Width) + size_t(x)) * 4;
                changed += std::memcmp(&m_Pixels[at], &still[at], 3) != 0 ? 1 : 0;
            }
        EXPECT_EQ(changed, 0) << "the BACK button lit under the jockey picker";
    });
}

TEST_F(GameScreenTest, RaceListScreenshot)
{
    gScenario = [](int frame) {
        if (frame == 1)
            Load("RaceList");
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(8, Tap(5, 400, 220), "racelist"));
        EXPECT_EQ(RaceListF::gRaceNoListValue, 3);
        // The board, its rows and the chosen row's gold.
        EXPECT_GT(Count(40, 92, 820, 500, Navy), 60000);
        EXPECT_GT(Count(40, 196, 820, 244, Gold), 5000);
        // Texts on the rows.
        EXPECT_GT(Count(100, 92, 400, 500, Bright), 500);
    });
}

TEST_F(GameScreenTest, TheRaceCardStartsTheRaceSceneOrSaysItIsMissing)
{
    gScenario = [](int frame) {
        if (frame == 1)
            CardForTheFirstRace();
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(14, Tap(5, 730, 538)));
        EXPECT_GT(FirstFrameWith("MainF"), FirstFrameWith("RaceCardF"));
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    });
    InChild([&] {
        RaceCardF::gRaceScene = "PlayGround_Missing";
        ASSERT_NO_FATAL_FAILURE(Run(14, Tap(5, 730, 538), "racecard-missing-scene"));
        EXPECT_EQ(FirstFrameWith("MainF"), 0);
        EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
        EXPECT_EQ(MsgBoxF::gMessageMode, 1);
        EXPECT_NE((*MsgBoxF::gMessage)[1].ToUTF8().find("PlayGround_Missing"), std::string::npos);
        // The box is up, over the card.
        EXPECT_GT(Count(300, 400, 800, 540, Navy), 20000);
    });
}

// The scenery beyond the course (the background trees, the skyline, the
// buildings and boards beyond the back straight) shows on the low display
// level only while it is within 250 metres of the camera, and always on the
// high level.
}  // namespace
