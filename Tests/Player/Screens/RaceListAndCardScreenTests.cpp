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

// The race card's BACK gives the race up. A race of the race list is
// withdrawn: the entry fee the accepted entry took comes back, the horse
// is no longer marked as racing (a later start would charge it for an
// abandoned race) and both are saved, and the race list opens again. A
// tournament race goes back to the tournament's page, no longer a
// tournament race in hand, its seed dropped.
TEST_F(GameScreenTest, TheRaceCardsBackGivesTheRaceUp)
{
    InChild([&] {
        int64_t paidCredits = -1;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                SaveRacingStable();
                RaceListF::gRaceNoListValue = 1;
                RunV::gRaceListSelectJockeyAI = 2;
                PubF::gRndSeed = vx::String(std::string(120, '7'));
                RaceListF::ConfirmCheckData();
                Load("RaceCard");
            }
            if (frame == 8)
                paidCredits = HorseInfoF::gCredits;
        };
        ASSERT_NO_FATAL_FAILURE(Run(30, Tap(12, 910, 40), "racecard-back"));
        const int card = FirstFrameWith("RaceCardF");
        ASSERT_GT(card, 0);
        EXPECT_GT(FirstFrameWith("RaceListF"), card) << "BACK did not lead back to the race list";
        EXPECT_EQ(FirstFrameWith("MainF"), 0);
        EXPECT_EQ(paidCredits, 100000 - 6) << "race 1's entry fee is 6";
        EXPECT_EQ(HorseInfoF::gCredits, 100000);
        EXPECT_EQ(PubF::Len(PubF::gRndSeed), 0);
        // What a new start of the game reads back.
        using H = HorseInfoF;
        H::gCredits = 0;
        H::getUserCredits();
        EXPECT_EQ(H::gCredits, 100000);
        H::getHorseInfo(1);
        EXPECT_EQ((*H::gHORisRacing)[1], 0);
        EXPECT_EQ((*H::gHORLost)[1], 0) << "the horse was charged for an abandoned race";
    });
    InChild([&] {
        gScenario = [](int frame) {
            if (frame == 1)
                CardForATournamentRace("Tour Cup");
        };
        ASSERT_NO_FATAL_FAILURE(Run(30, Tap(12, 910, 40)));
        const int card = FirstFrameWith("RaceCardF");
        ASSERT_GT(card, 0);
        EXPECT_GT(FirstFrameWith("WinHorseF"), card) << "BACK did not lead back to the tournament";
        EXPECT_EQ(FirstFrameWith("RaceListF"), 0);
        EXPECT_FALSE(WinHorseF::gWinHorseRun);
        EXPECT_EQ(PubF::Len(PubF::gRndSeed), 0);
        EXPECT_EQ(WinHorseF::gWinHorseScreen, 2) << "the tournament's page it came from";
    });
}

// A tournament race's card is titled with the tournament's own name, as
// its result board is, not with the race list's last race still in the
// race values: the title's pixels are those of a race of that name.
TEST_F(GameScreenTest, ATournamentRacesCardIsTitledWithTheTournament)
{
    const auto title = [this] {
        std::vector<uint8_t> pixels;
        for (int y = 20; y < 60; ++y)
            for (int x = 40; x < 600; ++x)
            {
                const Rgb c = At(x, y);
                pixels.insert(pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
            }
        return pixels;
    };
    std::vector<std::vector<uint8_t>> titles;
    const auto shoot = [&](const std::function<void()>& card, const char* shot) {
        InChild([&] {
            gScenario = [&](int frame) {
                if (frame == 1)
                    card();
            };
            ASSERT_NO_FATAL_FAILURE(Run(10, "", shot));
            EXPECT_GT(Count(40, 20, 600, 60, Gold), 100) << shot << ": no title";
            const std::vector<uint8_t> shown = title();
            std::ofstream(m_Files.Path() + "/" + shot, std::ios::binary)
                .write(reinterpret_cast<const char*>(shown.data()), std::streamsize(shown.size()));
        });
        const std::string bytes = ReadWholeFile(m_Files.Path() + "/" + shot);
        titles.emplace_back(bytes.begin(), bytes.end());
    };
    // Race 6 of the race list, a tournament of another name, and a
    // tournament of race 6's name held while race 1 is in the race values.
    shoot([] { CardForAWatchedRace(6, 0, '3'); }, "racecard-race6");
    shoot([] { CardForATournamentRace("Tour Cup"); }, "racecard-tournament");
    shoot(
        [] {
            CardForATournamentRace("National Day Cup");
            RunV::gRacNo = 1;
        },
        "racecard-tournament-named-as-race6");
    ASSERT_EQ(titles.size(), 3u);
    ASSERT_FALSE(titles[0].empty());
    EXPECT_NE(titles[1], titles[0]) << "the tournament's card carries race 6's name";
    EXPECT_EQ(titles[2], titles[0]) << "a tournament named as race 6 is not titled so";
}

// The scenery beyond the course (the background trees, the skyline, the
// buildings and boards beyond the back straight) shows on the low display
// level only while it is within 250 metres of the camera, and always on the
// high level.
}  // namespace
