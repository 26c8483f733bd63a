// The race list: the races of a group and band with their entry
// conditions, the question before registering, the choice of how the horse
// is ridden and the three jockeys offered for hire; the race card, whose
// run button starts the race scene (or, for a scene the game does not
// have, gives an error box) and whose back button gives the race up.
#include "Tests/Player/Screens/GameScreenFixture.h"

namespace
{
// Design points of the race list: its rows, the race groups' tabs, the
// distance bands, the message box's yes and no, the ride choice's two
// buttons and the jockey picker's rows.
int RowY(int row) { return 104 + 62 * (row - 1) + 28; }
constexpr int kRowX = 400;
int TabX(int tab) { return 90 + 106 * (tab - 1); }
int BandX(int band) { return 528 + 116 * (band - 1); }
constexpr int kTabY = 79, kYesX = 600, kNoX = 743, kBoxY = 510, kRideX = 360, kHireX = 600, kChoiceY = 326;
int PickY(int slot) { return 178 + 92 * (slot - 1) + 38; }

// The race list on the screen now, for what the screen keeps per showing.
RaceListF* TheRaceList()
{
    const vx::Ref<VexelEngine::GameObject> list = VexelEngine::GameObject::Find(vx::String("RaceListF"));
    return list ? list->GetComponent<RaceListF>().Get() : nullptr;
}

// The races of the list's rows 1 to 7, empty rows left out.
std::vector<int32_t> RowRaces()
{
    std::vector<int32_t> races;
    if (RaceListF* list = TheRaceList())
        for (int32_t row = 1; row <= RaceListF::kRows && row < list->lRaceNoList->Length(); ++row)
            if ((*list->lRaceNoList)[row] > 0)
                races.push_back((*list->lRaceNoList)[row]);
    return races;
}

// The racing server accepts the entry's data check (counted).
void AcceptTheDataCheck(int& checks)
{
    if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D01"))
    {
        DataProcF::gShowConnectBar = false;
        ++checks;
        RaceListF::ConfirmCheckData();
    }
}

int32_t JockeyGrade(int32_t jockey) { return int32_t(ComHorseF::getJockeyNumber(jockey, 0)); }

// The list opens on the race group and band of the current horse's best
// distance (1200 m: the first band); a tab shows another group in the
// band of the horse, a band button another band of that group. A race of
// another distance is refused as such, a race whose conditions the horse
// does not meet with the first it fails; a race it may enter shows its
// entry fee and its register button.
TEST_F(GameScreenTest, TheRaceListShowsTheRacesOfAGroupAndBand)
{
    InChild([&] {
        std::vector<std::vector<int32_t>> rows;
        std::vector<int32_t> bands, classes;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                SaveRacingStable();
                Load("RaceList");
            }
            if (frame == 15 || frame == 33 || frame == 48 || frame == 63)
            {
                rows.push_back(RowRaces());
                bands.push_back(RaceListF::gRLDistance);
                classes.push_back(RunV::gRacClass * 10 + RunV::gRacINT);
            }
            if (frame == 15)
                QueueScreenshotPath("screen-racelist.png", 1);
        };
        // G II, its second band, then the international races.
        ASSERT_NO_FATAL_FAILURE(
            Run(66, Tap(20, TabX(2), kTabY) + Tap(38, BandX(2), kTabY) + Tap(53, TabX(4), kTabY), "racelist-international"));
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0], (std::vector<int32_t>{1, 2, 3, 4}));
        EXPECT_EQ(rows[1], (std::vector<int32_t>{15, 16, 17, 18, 19}));
        EXPECT_EQ(rows[2], (std::vector<int32_t>{20, 21, 22, 23, 24, 25}));
        EXPECT_EQ(rows[3], (std::vector<int32_t>{48, 49, 58}));
        EXPECT_EQ(bands, (std::vector<int32_t>{1, 1, 2, 1}));
        EXPECT_EQ(classes, (std::vector<int32_t>{60, 70, 70, 81}));
        // What each international row says: 1000 m is not the horse's
        // distance, and the 1200 m races want a G I win first.
        EXPECT_EQ(RaceListF::RaceCondition(48), TxtF::IRE_NoValidDistance);
        EXPECT_EQ(RaceListF::RaceCondition(49), TxtF::IRE_Win1G1);
        EXPECT_EQ(RaceListF::getConditionDesc(49), (*TxtF::IRE_Win1G1)[1] + vx::String(" / ") + TxtF::TXT_Rating130);
        // The first page: races 1 and 2 (1000 m) refused in their right
        // ends, races 3 and 4 with the fee's coin and the green button.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-racelist.png", m_Pixels, m_Width, m_Height));
        const auto green = [](const Rgb& c) { return c.g > 120 && c.g > c.r + 40 && c.g > c.b + 40; };
        const auto refusal = [](const Rgb& c) { return c.r > 170 && c.r > c.g + 70 && std::abs(c.g - c.b) < 50; };
        for (int row = 1; row <= 4; ++row)
        {
            const int top = RowY(row) - 28;
            const int button = Count(716, top + 8, 816, top + 48, green);
            const int reason = Count(612, top, 816, top + 56, refusal);
            if (row >= 3)
            {
                EXPECT_GT(button, 2000) << "row " << row;
                EXPECT_LT(reason, 40) << "row " << row;
                EXPECT_GT(Count(612, top + 8, 712, top + 48, Gold), 100) << "row " << row << ": no fee";
            }
            else
            {
                EXPECT_LT(button, 50) << "row " << row;
                EXPECT_GT(reason, 40) << "row " << row;
            }
        }
    });
}

// Registering asks first: a refused race's row takes no press; an open
// one's asks to confirm, and no sends nothing and pays nothing; yes asks
// how the horse is ridden, and only that choice starts the entry's check
// with the racing server, which leads on to the card. Without the entry
// fee the race is refused for lack of credits and nothing is asked.
TEST_F(GameScreenTest, RegisteringARaceAsksFirstThenHowTheHorseIsRidden)
{
    InChild([&] {
        int checks = 0, firstCheck = 0;
        int32_t modeAfterRefused = -1, modeAsked = -1, checksAfterNo = -1;
        bool choiceAfterNo = true, choiceAfterYes = false;
        std::string asked;
        int64_t creditsAfterNo = 0;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                SaveRacingStable();
                Load("RaceList");
            }
            AcceptTheDataCheck(checks);
            if (checks == 1 && firstCheck == 0)
                firstCheck = frame;
            if (frame == 35)
                modeAfterRefused = MsgBoxF::gMessageMode;
            if (frame == 70)
            {
                modeAsked = MsgBoxF::gMessageMode;
                asked = (*MsgBoxF::gMessage)[1].ToUTF8();
            }
            if (frame == 110)
            {
                checksAfterNo = checks;
                creditsAfterNo = HorseInfoF::gCredits;
                choiceAfterNo = TheRaceList() && TheRaceList()->lChooseRide;
            }
            if (frame == 185)
                choiceAfterYes = TheRaceList() && TheRaceList()->lChooseRide;
        };
        // Race 1 (1000 m, refused), race 3: no; race 3 again: yes; RIDE.
        ASSERT_NO_FATAL_FAILURE(Run(240, Tap(20, kRowX, RowY(1)) + Tap(40, kRowX, RowY(3)) + Tap(75, kNoX, kBoxY) +
                                             Tap(115, kRowX, RowY(3)) + Tap(150, kYesX, kBoxY) + Tap(190, kRideX, kChoiceY),
                                         "racelist-ride"));
        EXPECT_EQ(modeAfterRefused, 0) << "a refused race asked";
        EXPECT_EQ(modeAsked, 2);
        EXPECT_EQ(asked, TxtF::MSG_ConfirmRegister.ToUTF8());
        EXPECT_EQ(checksAfterNo, 0) << "no sent the entry";
        EXPECT_EQ(creditsAfterNo, 100000);
        EXPECT_FALSE(choiceAfterNo);
        EXPECT_TRUE(choiceAfterYes) << "yes did not ask how the horse is ridden";
        EXPECT_EQ(checks, 1);
        EXPECT_GT(firstCheck, 190) << "the entry was sent before the ride was chosen";
        EXPECT_EQ(RaceListF::gRaceNoListValue, 3);
        EXPECT_EQ(RunV::gRaceListSelectJockeyAI, 2);
        EXPECT_EQ(HorseInfoF::gCredits, 100000 - 6);
        EXPECT_GT(FirstFrameWith("RaceCardF"), firstCheck);
        // The field of eight on the card, the player's horse among them.
        int mine = 0;
        for (int gate = 1; gate <= 8; ++gate)
            mine += (*RunV::gRacHORName)[gate] == vx::String("1Thunder Bolt") ? 1 : 0;
        EXPECT_EQ(mine, 1);
    });
    InChild([&] {
        int checks = 0;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                SaveRacingStable();
                HorseInfoF::gCredits = 5;
                HorseInfoF::SaveUserInfo();
                HorseInfoF::ReEncodeData();
                HorseInfoF::SaveSecurityInfo();
                HorseInfoF::SaveSystemInfo();
                HorseInfoF::DataSave();
                Load("RaceList");
            }
            AcceptTheDataCheck(checks);
        };
        ASSERT_NO_FATAL_FAILURE(Run(60, Tap(20, kRowX, RowY(3))));
        EXPECT_EQ(MsgBoxF::gMessageMode, 1);
        EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), TxtF::MSG_NoCredit.ToUTF8());
        EXPECT_EQ(checks, 0);
        EXPECT_EQ(HorseInfoF::gCredits, 5);
    });
}

// Hiring a jockey offers three: one of grade 2, one of grade 2 or 3 and,
// by the grade of the player's horse, one of grade 3 (below 4), 3 or 4
// (4), 3 to 5 (5) or 4 or 5 (6), each different from the one before. Each
// row shows a star per grade point, per running style a half horseshoe
// for a rating of 1 and a whole one for 2, and the fee under its label;
// the row pressed rides the player's horse.
TEST_F(GameScreenTest, HiringAJockeyOffersThreeByGradeWithTheirStarsStylesAndFee)
{
    for (const int32_t horseGrade : {3, 4, 5, 6})
    {
        InChild([&] {
            int checks = 0;
            std::vector<int32_t> offered;
            gScenario = [&](int frame) {
                if (frame == 1)
                {
                    SaveRacingStable();
                    (*HorseInfoF::gHORGrade)[1] = horseGrade;
                    Load("RaceList");
                }
                AcceptTheDataCheck(checks);
                if (frame == 120 && TheRaceList())
                    for (int32_t slot = 1; slot <= 3; ++slot)
                        offered.push_back((*TheRaceList()->lSelectJockeyID)[slot]);
                if (frame == 120)
                    QueueScreenshotPath("screen-jockey-picker-" + std::to_string(horseGrade) + ".png", 1);
            };
            // Race 3, yes, HIRE; then the second jockey.
            ASSERT_NO_FATAL_FAILURE(Run(160, Tap(20, kRowX, RowY(3)) + Tap(55, kYesX, kBoxY) +
                                                 Tap(90, kHireX, kChoiceY) + Tap(125, 480, PickY(2))));
            ASSERT_EQ(offered.size(), 3u);
            EXPECT_EQ(checks, 1);
            EXPECT_EQ(JockeyGrade(offered[0]), 2) << horseGrade;
            EXPECT_GE(JockeyGrade(offered[1]), 2) << horseGrade;
            EXPECT_LE(JockeyGrade(offered[1]), 3) << horseGrade;
            const int32_t lowest = horseGrade >= 6 ? 4 : 3, highest = horseGrade >= 5 ? 5 : horseGrade == 4 ? 4 : 3;
            EXPECT_GE(JockeyGrade(offered[2]), lowest) << horseGrade;
            EXPECT_LE(JockeyGrade(offered[2]), highest) << horseGrade;
            EXPECT_NE(offered[0], offered[1]);
            EXPECT_NE(offered[1], offered[2]);
            EXPECT_NE(offered[0], offered[2]);
            // The second jockey rides the player's horse.
            EXPECT_EQ((*RunV::gRacUserJockeyID)[RunV::gRacUserControlHorse], offered[1]);
            EXPECT_GT(FirstFrameWith("RaceCardF"), 120);
            ASSERT_TRUE(ReadPNGFileAsRGBA("screen-jockey-picker-" + std::to_string(horseGrade) + ".png", m_Pixels,
                                          m_Width, m_Height));
            // A star's gold, measured in the first row (grade 2: two stars).
            const auto stars = [&](int slot) {
                const int top = PickY(slot) - 38;
                return Count(400, top + 26, 532, top + 50, Gold);
            };
            const double perStar = stars(1) / 2.0;
            ASSERT_GT(perStar, 40);
            for (int slot = 1; slot <= 3; ++slot)
            {
                const int32_t jockey = offered[size_t(slot - 1)];
                EXPECT_NEAR(stars(slot) / perStar, JockeyGrade(jockey), 0.3) << "stars of slot " << slot;
                const int top = PickY(slot) - 38;
                for (int32_t style = 1; style <= 4; ++style)
                {
                    const int left = 544 + 32 * (style - 1);
                    const int gold = Count(left, top + 25, left + 26, top + 51, Gold);
                    const int32_t rating = int32_t(ComHorseF::getJockeyNumber(jockey, 5 + style));
                    if (rating == 0)
                    {
                        EXPECT_LT(gold, 5) << "slot " << slot << " style " << style;
                    }
                    else if (rating == 1)
                    {
                        EXPECT_GT(gold, 25) << "slot " << slot << " style " << style;
                        // A half mark leaves its right half without gold.
                        EXPECT_LT(Count(left + 14, top + 25, left + 26, top + 51, Gold), 5);
                    }
                    else
                    {
                        EXPECT_GT(gold, 70) << "slot " << slot << " style " << style;
                    }
                }
                // The fee's words under their label.
                EXPECT_GT(Count(676, top + 38, 794, top + 70, Bright), 30) << "slot " << slot;
            }
        });
    }
}

// Under the jockey picker (the entry is paid) BACK, pressed and held,
// neither lights up nor leaves the list; the chosen race's row stays lit
// beside the picker's board.
TEST_F(GameScreenTest, UnderTheJockeyPickerBackNeitherLightsNorLeaves)
{
    const auto run = [&](const char* shot, bool holdBack) {
        int checks = 0;
        gScenario = [&checks](int frame) {
            if (frame == 1)
            {
                SaveRacingStable();
                Load("RaceList");
            }
            AcceptTheDataCheck(checks);
        };
        const std::string taps = Tap(20, kRowX, RowY(3)) + Tap(55, kYesX, kBoxY) + Tap(90, kHireX, kChoiceY);
        ASSERT_NO_FATAL_FAILURE(Run(120, taps + (holdBack ? "112 touch 0 began 908 50\n" : ""), shot));
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(run("jockey-picker", false));
        ASSERT_TRUE(RaceListF::gSelectChooseJockey);
        // The picker's rows with the jockeys' names, on the board.
        EXPECT_GT(Count(170, 190, 380, 430, Navy), 20000);
        EXPECT_GT(Count(170, 190, 380, 430, Bright), 300);
        // Left of the board (which starts at 140) the chosen race's row.
        EXPECT_GT(Count(44, 240, 136, 280, Gold), 2000);
        const std::vector<uint8_t> still = m_Pixels;
        ASSERT_NO_FATAL_FAILURE(run("jockey-picker-back", true));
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

// A player's horse whose record names no hired jockey (its owner rode it)
// runs a tournament race under its owner's name on the card, not under
// the bare language digit of no jockey ("1").
TEST_F(GameScreenTest, ATournamentHorseWithoutAHiredJockeyIsRiddenUnderItsOwnersName)
{
    InChild([&] {
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                GiveRacingHorse();
                HorseInfoF::gUserID = 4242;
                HorseInfoF::gUserName = "1Tester Stable";
                RunV::gRaceListJockeyID = 0;
                CardForATournamentRace("Tour Cup", true);
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(10, "", "racecard-own-rider"));
        ASSERT_EQ(RunV::gRacUserControlHorse, 1);
        EXPECT_EQ((*RunV::gRacUserJockeyID)[1], 0);
        // Gate 1's jockey cell holds the owner's name (a digit alone is
        // some 20 white pixels, "Rider" some 100); a computer runner's row
        // its table jockey's.
        const auto white = [](const Rgb& c) {
            return c.r > 200 && c.g > 200 && c.b > 200;
        };
        EXPECT_GT(Count(410, 102, 640, 150, white), 60) << "gate 1's rider";
        EXPECT_GT(Count(410, 152, 640, 200, white), 60) << "gate 2's rider";
    });
}

// The scenery beyond the course (the background trees, the skyline, the
// buildings and boards beyond the back straight) shows on the low display
// level only while it is within 250 metres of the camera, and always on the
// high level.
}  // namespace
