// The logo scene moving on to the stable, the stable's scene and horse,
// the promotion card, training from the training window and the stable's
// windows opened one after another.
#include "Tests/Player/Screens/GameScreenFixture.h"

#include "Platform/Host/WebPagePlugin.h"

namespace
{
TEST_F(GameScreenTest, TheLogoShowsThenTheStableFollows)
{
    gScenario = [](int frame) {
        if (frame == 1)
            Load("Logo");
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(3, "", "logo"));
        // The icon's blue tile in the middle, the gold logo words at the top left.
        EXPECT_GT(Count(380, 220, 580, 420, [](const Rgb& c) { return c.b > c.r + 40; }), 8000);
        EXPECT_GT(Count(0, 0, 512, 160, Gold), 500);
    });
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(12));
        const int logo = FirstFrameWith("LogoScrF"), stable = FirstFrameWith("StableHorseBody");
        ASSERT_GT(logo, 0);
        // 100 ms at a thirtieth of a second a frame: the logo's fourth GUI
        // pass asks for the stable, which is there two frames later (the
        // load is queued for the next frame's start).
        EXPECT_GT(stable, logo + 3);
        EXPECT_LE(stable, logo + 6);
    });
}

TEST_F(GameScreenTest, TheStableSceneRunsItsScreen)
{
    gScenario = [](int frame) {
        if (frame == 1)
            Load("HorseInfo");
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(6));
        const int stable = FirstFrameWith("HorseInfoF");
        ASSERT_GT(stable, 0);
        EXPECT_GT(FirstFrameWith("StableHorseBody"), 0);
        // The screen started: its first start-up in the process is done.
        EXPECT_FALSE(LogoScrF::gHorseInfoFirstLoad);
    });
    // With a horse: the stable's horse in front of the building, the
    // action column and the bars around it.
    gScenario = [](int frame) {
        if (frame == 1)
        {
            GiveRacingHorse();
            HorseInfoF::gUserNoofHorse = 1;
            Load("HorseInfo");
        }
        // No server here: the automatic log-in ends as a reply would.
        DataProcF::gShowConnectBar = false;
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(30, "", "stable"));
        EXPECT_GT(FirstFrameWith("HorseInfoF"), 0);
    });
}

// The stable's horse is alive: two pictures of the stable two seconds
// apart differ on the horse (its idle breathes, looks about, swishes its
// tail), while the building behind it stays as it was.
TEST_F(GameScreenTest, TheStableHorseMovesBetweenTwoFramesTwoSecondsApart)
{
    EXPECT_GT(StableHorseChangedPixels(), 200) << "the stable horse stood still for two seconds";
}

// A finger held on the stable horse's head for two seconds: the horse
// answers with one of its head actions (idle A's second, third or fourth
// clip). Its first random idle, taken as the screen starts, has ended
// before the finger comes (the clips last at most three seconds).
TEST_F(GameScreenTest, AFingerHeldOnTheStableHorsesHeadMakesItReact)
{
    const std::string log = m_Files.Path() + "/reaction.txt";
    InChild([&] {
        int reacted = 0;
        bool idleBefore = true;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                GiveRacingHorse();
                HorseInfoF::gUserNoofHorse = 1;
                Load("HorseInfo");
            }
            DataProcF::gShowConnectBar = false;
            auto body = VexelEngine::GameObject::Find(vx::String("StableHorseBody"));
            auto animation = body ? vx::RefCast<VexelEngine::AnimationComponent>(body->get_animation()) : nullptr;
            bool headAction = false;
            for (const char* clip : {"idleA02", "idleA03", "idleA04"})
                headAction = headAction || (animation && animation->IsPlaying(vx::String(clip)));
            if (frame == 119)
                idleBefore = !headAction;
            if (frame >= 120 && headAction && reacted == 0)
                reacted = frame;
        };
        // The head's touch area in the 960 x 640 layout, held from frame 120
        // for 60 frames (two seconds at thirty frames a second).
        ASSERT_NO_FATAL_FAILURE(Run(200, "120 touch 0 began 350 232\n180 touch 0 ended 350 232\n"));
        std::ofstream(log) << idleBefore << " " << reacted << "\n";
    });
    bool idleBefore = false;
    int reacted = 0;
    std::ifstream(log) >> idleBefore >> reacted;
    ASSERT_TRUE(idleBefore) << "the horse's first random idle still played when the finger came";
    // The first reaction needs a second of touching.
    EXPECT_GT(reacted, 145) << "the horse did not answer the touch on its head";
    EXPECT_LT(reacted, 185);
}

// The first detail press of a run also asks for the promotion card, which
// comes up once the detail window is closed again: its close mark and its
// download button are drawn where they are pressed; the download button
// shows the configured page (in the web-page view, with its controls) and
// leaves the card up, the close mark takes it down. While the card is up
// the detail button does nothing; once it is down the button opens the
// window.
std::vector<std::string> gOpenedPages;
void RecordShownPage(const std::string& url, bool showControls)
{
    gOpenedPages.push_back(showControls ? url : url + " (without controls)");
}

TEST_F(GameScreenTest, ThePromotionCardShowsItsButtonsWhereTheyArePressed)
{
    const std::string log = m_Files.Path() + "/promotion.txt";
    ScopedEnvironment link(HorseInfoF::kPromotionLinkVariable, "http://127.0.0.1:9/more-games");
    InChild([&] {
        bool shown = false, afterDownload = false, afterClose = true;
        int windowUnderCard = -1, windowAfter = -1;
        gScenario = [&](int frame) {
            // In place of the shell's view, which it installed as it started.
            if (frame == 1)
                SetWebPagePresenter(&RecordShownPage);
            StableWithTheRacingHorse(frame, false);
            if (frame == 70)
            {
                shown = HorseInfoF::gDrawAdv;
                QueueScreenshotPath(m_Files.Path() + "/promotion.png", 1);
            }
            if (frame == 95)
                afterDownload = HorseInfoF::gDrawAdv;
            if (frame == 95)
                windowUnderCard = HorseInfoF::gHorseInfoSubScreen;
            if (frame == 120)
                afterClose = HorseInfoF::gDrawAdv;
            if (frame == 140)
                windowAfter = HorseInfoF::gHorseInfoSubScreen;
        };
        // DETAIL, DETAIL again (the window slides out, the card comes up),
        // the card's download button, DETAIL under the card, the card's
        // close mark and DETAIL again.
        ASSERT_NO_FATAL_FAILURE(Run(145, Tap(30, 762, 139) + Tap(45, 762, 139) + Tap(80, 190, 410) +
                                             Tap(87, 762, 139) + Tap(105, 585, 152) + Tap(125, 762, 139)));
        std::ofstream(log) << shown << afterDownload << afterClose << " " << gOpenedPages.size() << " "
                           << (gOpenedPages.empty() ? "-" : gOpenedPages[0]) << " window " << windowUnderCard
                           << windowAfter << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "110 1 http://127.0.0.1:9/more-games window 01\n")
        << "card shown, up after the download button, down after the close mark; the page opened once; the "
           "detail window only once the card is down";
    ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/promotion.png", m_Pixels, m_Width, m_Height));
    // The red close mark over (558, 128, 54, 48) and the green download
    // button over (134, 370, 119, 81).
    EXPECT_GT(Count(558, 128, 612, 176, [](const Rgb& c) { return c.r > 110 && c.r > c.g + 50 && c.r > c.b + 50; }), 54 * 48 / 4);
    EXPECT_GT(Count(134, 370, 253, 451, [](const Rgb& c) { return c.g > 130 && c.r < 120 && c.b < 120; }), 119 * 81 / 3);
}

// The promotion card the first detail press asks for does not come up over
// the window that press opened: the window's own tabs answer (the record
// tab turns the page), and the card is not drawn until the window has
// slid out again; nor does it appear under a finger that is down.
TEST_F(GameScreenTest, TheMoreGamesCardWaitsForTheWindowItCameWith)
{
    const std::string log = m_Files.Path() + "/card-waits.txt";
    InChild([&] {
        int page = 0;
        bool asked = false;
        gScenario = [&](int frame) {
            StableWithTheRacingHorse(frame, false);
            if (frame == 55)
                QueueScreenshotPath(m_Files.Path() + "/window.png", 1);
            if (frame == 80)
                page = HorseInfoF::gHorseDetailScreen;
            // The finger held from frame 95 on, the window gone by 118.
            if (frame == 118)
            {
                asked = HorseInfoF::gDrawAdv && HorseInfoF::gHorseInfoSubScreen == 0;
                QueueScreenshotPath(m_Files.Path() + "/held.png", 1);
            }
            if (frame == 136)
                QueueScreenshotPath(m_Files.Path() + "/card.png", 1);
        };
        // DETAIL; the RECORD tab; DETAIL again, and at once a finger put
        // down on the stable and kept there until frame 125 (the window
        // slides out meanwhile).
        ASSERT_NO_FATAL_FAILURE(Run(140, Tap(30, 762, 139) + Tap(60, 253, 512) + Tap(92, 762, 139) +
                                             "95 touch 0 began 500 300\n125 touch 0 ended 500 300\n"));
        std::ofstream out(log);
        out << page << " " << asked;
        // The card's red close mark, where the card draws it.
        for (const char* shot : {"window", "held", "card"})
        {
            ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/" + shot + ".png", m_Pixels, m_Width, m_Height));
            const int red =
                Count(558, 128, 612, 176, [](const Rgb& c) { return c.r > 110 && c.r > c.g + 50 && c.r > c.b + 50; });
            out << " " << (red > 54 * 48 / 4);
        }
        out << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "2 1 0 0 1\n")
        << "the record tab turned the page; the card asked for, but not drawn over the window nor under a held "
           "finger; then drawn";
}

// While the race's sounds are stopped only channel 3 (the crowd's swelling
// layer) plays; otherwise every channel does.
TEST_F(GameScreenTest, WithTheSoundsStoppedOnlyTheThirdChannelPlays)
{
    const std::string log = m_Files.Path() + "/stopped-sound.txt";
    InChild([&] {
        std::string played;
        gScenario = [&](int frame) {
            if (frame == 1)
                Load("Setting");
            if (frame == 10)
            {
                SoundF::gSoundOpen = 1;
                SoundF::Prepare_AudioChannel(4);
            }
            if (frame == 12 || frame == 16)
            {
                SoundF::gStopSound = frame == 12 ? 1 : 0;
                SoundF::StopAllSound();
                for (int32_t channel = 0; channel < 4; ++channel)
                    SoundF::SoundPlay(channel, SoundF::AudBETSelect, 1.0f, true);
            }
            if (frame == 13 || frame == 17)
            {
                for (int32_t channel = 0; channel < 4; ++channel)
                    played += (*SoundF::AudSource)[channel]->get_isPlaying() ? "1" : "0";
                played += " ";
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(20));
        std::ofstream(log) << played << "\n";
        SoundF::gStopSound = 0;
    });
    EXPECT_EQ(ReadWholeFile(log), "0001 1111 \n");
}

// Retiring the stable's only horse while its training window is open: the
// window slides out as it slid in (over some frames), then goes.
TEST_F(GameScreenTest, RetiringTheLastHorseLetsItsWindowSlideOut)
{
    const std::string log = m_Files.Path() + "/retire.txt";
    InChild([&] {
        int retiredAt = 0, sliding = 0, goneAt = 0;
        float lastX = 0, goneX = 0;
        bool steady = true;
        gScenario = [&](int frame) {
            using H = HorseInfoF;
            StableWithTheRacingHorse(frame, true);
            if (retiredAt == 0 && frame > 30 && H::gUserNoofHorse == 0)
            {
                retiredAt = frame;
                lastX = H::gHorseTrainVec.x;
            }
            else if (retiredAt > 0 && goneAt == 0)
            {
                if (H::gHorseTrainScreen == 1)
                {
                    ++sliding;
                    steady = steady && H::gHorseTrainVec.x <= lastX;
                    lastX = H::gHorseTrainVec.x;
                }
                else
                {
                    goneAt = frame;
                    goneX = H::gHorseTrainVec.x;
                }
            }
        };
        // TRAIN; RETIRE; the question's YES.
        ASSERT_NO_FATAL_FAILURE(Run(140, Tap(30, 794, 234) + Tap(60, 794, 512) + Tap(100, 600, 510)));
        std::ofstream(log) << (retiredAt > 0) << " " << (sliding >= 3) << " " << steady << " " << (goneAt > 0)
                           << " " << goneX << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "1 1 1 1 -344\n")
        << "retired; the training window drawn sliding out for some frames, leftwards, then gone, fully out";
}

// Renaming: the name being typed stands in a field with a caret after it
// over the window's name band; Backspace takes letters off the old name
// and what is typed follows, and Return keeps the new name.
TEST_F(GameScreenTest, RenamingShowsItsFieldAndCaret)
{
    const std::string log = m_Files.Path() + "/rename.txt";
    InChild([&] {
        gScenario = [&](int frame) {
            StableWithTheRacingHorse(frame, true);
            if (frame == 71)
                QueueScreenshotPath(m_Files.Path() + "/typing.png", 1);
        };
        // DETAIL; the rename button; four letters off "Thunder Bolt", then
        // "Star" and Return.
        std::string touches = Tap(30, 762, 139) + Tap(55, 279, 32);
        for (int k = 0; k < 4; ++k)
            touches += std::to_string(62 + k) + " key backspace down\n" + std::to_string(62 + k) + " key backspace up\n";
        touches += "67 text \"Star\"\n80 key return down\n81 key return up\n";
        ASSERT_NO_FATAL_FAILURE(Run(90, touches));
        ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/typing.png", m_Pixels, m_Width, m_Height));
        // The field's pale rim round the band left of the rename button.
        const auto rim = [](const Rgb& c) { return c.r > 220 && c.g > 210 && c.b > 120 && c.b < 210; };
        const int rimTop = Count(10, 14, 250, 17, rim), rimBottom = Count(10, 47, 250, 50, rim);
        // The field's inside dark where no letter is (its right end).
        const int dark = Count(200, 20, 250, 44, [](const Rgb& c) { return c.r < 40 && c.g < 50 && c.b < 80; });
        std::ofstream(log) << (*HorseInfoF::gHORName)[1].ToUTF8() << " " << (rimTop > 150) << (rimBottom > 150)
                           << (dark > 800) << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "1Thunder Star 111\n") << "the new name kept; the field drawn while typing";
}

// The horse's name over the detail window's dark band, clear of the
// window's gold frame; the logo bar's words left of the ad banner's place
// (its middle from x 160), none under it.
TEST_F(GameScreenTest, TheNameTitleAndTheLogoWordsStandClearOfWhatCoversThem)
{
    gScenario = [](int frame) {
        StableWithTheRacingHorse(frame, true);
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(70, Tap(30, 762, 139), "stable-title"));
        // The frames' gold (not the name's lighter yellow).
        const auto gold = [](const Rgb& c) { return c.r > 180 && c.g > 120 && c.b < 120 && c.r > c.g + 35; };
        const auto yellow = [](const Rgb& c) { return c.r > 190 && c.g > 170 && c.b < 110; };
        // Left of the name, down the band's height: not the frame's gold
        // (the band's thin rim is the window's very edge).
        EXPECT_EQ(Count(1, 16, 3, 44, gold), 0);
        // The name itself in yellow on the band.
        EXPECT_GT(Count(4, 14, 250, 46, yellow), 300);
        // The logo bar: its words' gold left of x 158, none past it.
        EXPECT_GT(Count(70, 578, 158, 640, gold), 400);
        EXPECT_EQ(Count(160, 578, 300, 640, gold), 0);
    });
}

// A stable of one racing horse whose player has no region yet (its
// picker shows), on a screen without a server (no request stays up).
void StableWithoutRegion(int frame)
{
    using H = HorseInfoF;
    if (frame == 1)
    {
        testhorses::GiveRacingHorse();
        H::gUserNoofHorse = 1;
        H::gUserLOCID = 0;
        H::gRefreshButton = false;
        H::gDrawAdvFirst = false;
        Load("HorseInfo");
    }
    DataProcF::gShowConnectBar = false;
}

// A new stable's greeting comes first: the region picker waits until the
// box is closed, so the box's panel never lies over the picker's OK; the
// picker's own question shows over the picker.
TEST_F(GameScreenTest, TheRegionPickerWaitsForTheGreetingToClose)
{
    const std::string shots = m_Files.Path() + "/region-";
    InChild([&] {
        gScenario = [&](int frame) {
            StableWithoutRegion(frame);
            // The log-in reply of a new stable greets its owner.
            if (frame == 40)
                MsgBoxF::ShowInfo(TxtF::MSG_NewUser1);
            if (frame == 70 || frame == 120 || frame == 170)
                QueueScreenshotPath(shots + std::to_string(frame) + ".png", 1);
        };
        // The greeting's CLOSE; then the picker's OK.
        ASSERT_NO_FATAL_FAILURE(Run(175, Tap(90, 750, 511) + Tap(140, 428, 390)));
        // The picker's navy board between its title and its OK, above the
        // box's panel.
        const auto navy = [](const Rgb& c) {
            return c.b > 70 && c.b > c.r + 30 && c.b > c.g + 15;
        };
        const auto board = [&](int frame) {
            EXPECT_TRUE(ReadPNGFileAsRGBA(shots + std::to_string(frame) + ".png", m_Pixels, m_Width, m_Height));
            return Count(220, 220, 640, 340, navy);
        };
        const auto greeting = board(70), question = board(170), picker = board(120);
        EXPECT_LT(greeting, 500) << "the picker under the greeting";
        EXPECT_GT(question, 20000) << "the picker under its own question";
        EXPECT_GT(picker, 20000) << "the picker once the greeting is closed";
        // Its OK uncovered then.
        EXPECT_GT(Count(388, 365, 468, 405, [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; }), 800);
    });
}

// The detail window's information page: the band behind each of its label
// rows lies around that row (tops 59 to 383 every 36 units, then 420 and
// 458, each 29 high), its outline in the gaps between the rows, none
// across a label; and the window's frame at the screen's edge is a thin
// rim with the page's ground between it and the labels (5 units in).
TEST_F(GameScreenTest, TheDetailPagesRowsLieBehindTheirLabelsClearOfTheWindowsEdge)
{
    gScenario = [](int frame) {
        StableWithTheRacingHorse(frame, true);
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(70, Tap(30, 762, 139), "detail-rows"));
        ASSERT_EQ(HorseInfoF::gHorseInfoSubScreen, 1);
        ASSERT_EQ(HorseInfoF::gHorseDetailVec.x, 0.0f);
        // A band's outline: a grey line, lighter than the band's blue.
        const auto outline = [](const Rgb& c) {
            return c.r > 60 && c.b - c.r < 10;
        };
        const auto frameGold = [](const Rgb& c) {
            return c.r > 140 && c.r > c.b + 20;
        };
        // Right of every value and bar, left of the band's right end.
        const int left = 300, right = 326;
        for (const int top : {59, 95, 131, 167, 203, 239, 275, 311, 347, 383, 420, 458})
        {
            SCOPED_TRACE(top);
            EXPECT_EQ(Count(left, top + 1, right, top + 28, outline), 0) << "an outline across the label's row";
            EXPECT_GT(Count(left, top - 4, right, top, outline), right - left - 4) << "no outline just above the row";
            EXPECT_GT(Count(left, top + 29, right, top + 33, outline), right - left - 4) << "no outline just below it";
            EXPECT_EQ(Count(2, top, 5, top + 29, frameGold), 0) << "the frame reaches the label";
        }
    });
}

// The right-hand column names its two balances: above the diamonds'
// number a diamond and its word, above the credits' a coin and its word
// (once logged in: the refresh button offered after a failed log-in
// covers the diamonds).
TEST_F(GameScreenTest, TheColumnNamesItsTwoBalances)
{
    gScenario = [](int frame) {
        StableWithTheRacingHorse(frame, true);
        HorseInfoF::gRefreshButton = false;
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(40, "", "stable-balances"));
        const auto diamond = [](const Rgb& c) {
            return c.b > 190 && c.g > 150 && c.r < 170;
        };
        EXPECT_GT(Count(866, 440, 884, 458, diamond), 40) << "no diamond above the diamonds";
        EXPECT_GT(Count(886, 440, 956, 458, Gold), 40) << "no word above the diamonds";
        EXPECT_GT(Count(866, 511, 884, 529, Gold), 60) << "no coin above the credits";
        EXPECT_GT(Count(886, 511, 956, 529, Gold), 40) << "no word above the credits";
        // The numbers' own boxes stay clear of the names.
        EXPECT_EQ(Count(866, 460, 884, 486, diamond), 0);
    });
}

// The region picker in Japanese (its title and its question as the game
// gives them), and a hover tag in the region's language.
TEST_F(GameScreenTest, TheRegionPickerAndTheHoverTagsSpeakTheLanguageOfTheRegion)
{
    const std::string log = m_Files.Path() + "/region-texts.txt";
    InChild([&] {
        std::string title, question, tag;
        int tagged = 0;
        gScenario = [&](int frame) {
            using H = HorseInfoF;
            StableWithoutRegion(frame);
            // Twelve flags left of the United States is Japan.
            if (frame == 140)
                title = TxtF::TXT_SelectRegion.ToUTF8();
            if (frame == 170)
                question = (*MsgBoxF::gMessage)[1].ToUTF8();
            // Japan chosen (as the region reply would leave it); the
            // finger rests on EQUIP from frame 230.
            if (frame == 200)
            {
                MsgBoxF::ClassInit();
                H::gUserLOCID = 11;
                PubF::gLang = H::getLocationLang(11);
                H::ChangeLang();
            }
            if (frame == 290)
            {
                tag = TxtF::Tag_Item.ToUTF8();
                QueueScreenshotPath(m_Files.Path() + "/tag.png", 1);
            }
        };
        std::string touches;
        for (int k = 0; k < 12; ++k)
            touches += Tap(20 + 8 * k, 222, 283);
        touches += Tap(145, 428, 390) + "230 touch 0 began 794 326\n295 touch 0 ended 794 326\n";
        ASSERT_NO_FATAL_FAILURE(Run(300, touches));
        ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/tag.png", m_Pixels, m_Width, m_Height));
        // The tag's plate left of the button.
        tagged = Count(560, 300, 735, 360, [](const Rgb& c) { return c.r > 190 && c.g > 170 && c.b < 110; });
        std::ofstream(log) << title << "|" << question << "|" << tag << "|" << (tagged > 20) << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log), "領域選択|保存確認?|ギア|1\n");
}
}  // namespace

// The stable of three horses tapped through in one run: the horse list,
// the detail window's three pages, the training and equipment windows,
// the region picker, and the detail window again in Traditional Chinese,
// each kept as a picture and checked where its window lies.
// A training started in the real player through the training window's own
// buttons (the training list, its first item: a ten-second run): the horse
// gallops along the training track, and when the clock passes the finish
// the training ends and is saved once.
TEST_F(GameScreenTest, ATrainingStartedFromTheTrainingWindowRunsTheHorseOnTheTrack)
{
    struct Seen
    {
        int32_t item = -1, itemAfter = -1, ageTrainBefore = -1, ageTrainAfter = -1;
        float xStart = 0, xLater = 0;
        bool inTraining = false;
    };
    static Seen seen;
    seen = Seen();
    gScenario = [](int frame) {
        using H = HorseInfoF;
        if (frame == 1)
        {
            GiveRacingHorse();
            H::gUserNoofHorse = 1;
            H::gUserLOCID = 1;
            H::gDrawAdvFirst = false;
            PubF::gLang = 1;
            H::ChangeLang();
            Load("HorseInfo");
        }
        DataProcF::gShowConnectBar = false;
        if (frame == 100)
        {
            seen.item = (*H::gHORCurTrain)[1];
            seen.xStart = H::gRunHorsePos[1].x;
            seen.ageTrainBefore = (*H::gHORAgeTrain)[1];
        }
        if (frame == 130)
        {
            seen.xLater = H::gRunHorsePos[1].x;
            seen.inTraining = (*H::gHORCurTrain)[1] == 8;
            QueueScreenshotPath("screen-training-run.png", 1);
        }
        // The clock reaches the finish (a finish that is no date has passed).
        if (frame == 140)
            (*H::gHORTrainFinishTime)[1] = "";
        if (frame == 150)
        {
            seen.itemAfter = (*H::gHORCurTrain)[1];
            seen.ageTrainAfter = (*H::gHORAgeTrain)[1];
        }
    };
    InChild([&] {
        // The training button, the training list, its first item.
        ASSERT_NO_FATAL_FAILURE(Run(155, Tap(30, 794, 234) + Tap(55, 245, 86) + Tap(80, 155, 165)));
        EXPECT_EQ(8, seen.item);
        EXPECT_TRUE(seen.inTraining);
        // A frame of a thirtieth of a second moves the horse 320 m / 15 s
        // along the track: thirty frames about 21 units.
        EXPECT_GT(seen.xLater, seen.xStart + 10);
        EXPECT_LT(seen.xLater, seen.xStart + 40);
        EXPECT_EQ(0, seen.itemAfter);
        EXPECT_EQ(seen.ageTrainBefore + 1, seen.ageTrainAfter);
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-training-run.png", m_Pixels, m_Width, m_Height));
        ASSERT_EQ(960, m_Width);
        // The camera is out on the track's turf (the stable's floor is
        // sand), the training's bars at the top left.
        EXPECT_GT(Count(0, 260, 700, 560, [](const Rgb& c) { return c.g > c.r + 30 && c.g > c.b + 30; }), 150000);
        EXPECT_GT(Count(0, 60, 160, 200, [](const Rgb& c) { return c.g > c.r + 30 && c.g > c.b + 30; }), 4000);
    });
}

TEST_F(GameScreenTest, TheStableWindowsOpenOneAfterAnother)
{
    // Frames at which the pictures are taken, each well after the tap
    // before it (the screen ignores touches for 500 ms after its start and
    // after a sub-page switch; a window slides in within 200 ms).
    struct Shot
    {
        int frame;
        const char* name;
    };
    static const Shot kShots[] = {{50, "stable-list"},      {105, "stable-detail-1"}, {135, "stable-detail-2"},
                                  {170, "stable-detail-3"}, {210, "stable-train"},    {245, "stable-equip"},
                                  {285, "stable-flags"},    {350, "stable-detail-zh"}};
    gScenario = [](int frame) {
        using H = HorseInfoF;
        if (frame == 1)
        {
            GiveRacingHorse();
            // Two more horses of other coats and manes.
            const struct
            {
                int32_t slot, id, coat, mane, point;
                const char* name;
            } others[] = {{2, 78, 7, 4, 65, "1Silver Arrow"}, {3, 79, 10, 6, 52, "1Red Comet"}};
            for (const auto& o : others)
            {
                for (auto* field : {&H::gHORAge, &H::gHORGrade, &H::gHORStarting, &H::gHORTurnRound, &H::gHORControl,
                                    &H::gHORBMaxSpeed, &H::gHORMaxSpeed, &H::gHORBTopPower, &H::gHORTopPower,
                                    &H::gHORMinDistance, &H::gHORMaxDistance, &H::gHORDistance,
                                    &H::gHORRunningMethod, &H::gHORRMPos, &H::gHORAllowTrain, &H::gHORBAllowTrain,
                                    &H::gHORBWeight1, &H::gHORBWeight2, &H::gHORWeight})
                    (**field)[o.slot] = (**field)[1];
                (*H::gHORGoodRM)[o.slot] = (*H::gHORGoodRM)[1];
                (*H::gHORID)[o.slot] = o.id;
                (*H::gHORHR)[o.slot] = o.coat;
                (*H::gHORHair)[o.slot] = o.mane;
                (*H::gHORPoint)[o.slot] = o.point;
                (*H::gHORName)[o.slot] = o.name;
            }
            // A record to show on the record and championship pages.
            (*H::gHORFirst)[1] = 3;
            (*H::gHORSecond)[1] = 2;
            (*H::gHORThird)[1] = 1;
            (*H::gHORLost)[1] = 4;
            // Gear: some levels bought, some still to buy, one at the top.
            (*H::gHORHA)[1] = 1;
            (*H::gHORItemALevel)[1] = 3;
            (*H::gHORItemBLevel)[1] = 1;
            (*H::gHORHC)[1] = 5;
            (*H::gHORItemCLevel)[1] = 5;
            (*H::gHORItemDLevel)[1] = 2;
            (*H::gHORHorseChampJStr1)[1] = "0102000000";
            (*H::gHORHorseChampJStr2)[1] = "0000030000";
            H::gUserNoofHorse = 3;
            // A player with a region (no picker) and the promotion card
            // already seen, so the taps reach the stable's windows.
            H::gUserLOCID = 1;
            H::gDrawAdvFirst = false;
            PubF::gLang = 1;
            H::ChangeLang();
            Load("HorseInfo");
        }
        DataProcF::gShowConnectBar = false;
        // A championship the first horse runs in (its check needs the
        // server's event list, which is absent here).
        if (frame == 140)
        {
            H::gHorseChamp = 1;
            H::gHorseDetailChamp = 0;
        }
        // No region yet, after a log-in that went through (no refresh
        // button): the picker comes up over the stable.
        if (frame == 275)
        {
            H::gUserLOCID = 0;
            H::gRefreshButton = false;
        }
        if (frame == 290)
        {
            H::gUserLOCID = 1;
            PubF::gLang = 2;
            H::ChangeLang();
        }
        for (const Shot& shot : kShots)
            if (frame == shot.frame)
                QueueScreenshotPath(std::string("screen-") + shot.name + ".png", 1);
    };
    InChild([&] {
        // List open and closed; detail window; page 2; the championship
        // page; training (closing the detail window); equipment; equipment
        // closed; detail again, on page 1.
        const std::string touches = Tap(30, 542, 21) + Tap(60, 542, 21) + Tap(85, 794, 141) + Tap(115, 253, 512) +
                                    Tap(145, 256, 475) + Tap(185, 794, 234) + Tap(220, 794, 326) +
                                    Tap(250, 794, 326) + Tap(300, 794, 141) + Tap(325, 165, 512);
        ASSERT_NO_FATAL_FAILURE(Run(360, touches));
        const auto yellow = [](const Rgb& c) { return c.r > 190 && c.g > 170 && c.b < 110; };
        const auto white = [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; };
        const auto navy = [](const Rgb& c) { return Navy(c); };
        const auto purple = [](const Rgb& c) { return c.r > 110 && c.b > 170 && c.g < 130; };
        const auto teal = [](const Rgb& c) { return c.g > 120 && c.b > 110 && c.r < 110; };
        // The boards' gold: their frames and title bands (not the light
        // yellow of a name, nor the pale gold of a light).
        const auto ochre = [](const Rgb& c) { return c.r > 120 && c.b < 110 && c.r > c.b + 60 && c.g < 215; };
        // Each picture's regions, with the pixels of a kind they must hold
        // at least (or, with a negative bound, at most) many of.
        struct Check
        {
            const char* shot;
            int left, top, right, bottom;
            bool (*test)(const Rgb&);
            int atLeast;
        };
        const Check checks[] = {
            // The list board slid down over the stable: its rows, three of
            // them with a horse's name, the fourth empty.
            {"stable-list", 365, 100, 700, 450, navy, 60000},
            {"stable-list", 403, 62, 618, 172, yellow, 300},
            {"stable-list", 403, 182, 618, 212, yellow, -0},
            // The horse counter's light box above it.
            {"stable-list", 380, 4, 500, 38, white, 2000},
            // The board's title band ends above the first row (59 to 95),
            // and the board reaches below its foot buttons (460 to 502).
            {"stable-list", 665, 60, 705, 94, ochre, -0},
            {"stable-list", 365, 503, 715, 508, navy, 1200},
            // The detail window in place at the left, its labels.
            {"stable-detail-1", 10, 60, 330, 520, navy, 60000},
            {"stable-detail-1", 4, 60, 110, 480, white, 800},
            {"stable-detail-1", 380, 60, 730, 520, navy, -2000},
            // The page tabs at the bottom: this page's lit.
            {"stable-detail-1", 126, 498, 204, 527, teal, 800},
            // The record page: the placings row in white.
            {"stable-detail-2", 39, 61, 299, 87, white, 60},
            {"stable-detail-2", 4, 140, 110, 480, white, -50},
            // The chosen class tab (international) lit, the next one veiled.
            {"stable-detail-2", 8, 96, 40, 138, purple, 250},
            {"stable-detail-2", 83, 96, 115, 138, purple, -40},
            // The championship page: counts in the first two columns of
            // the first row and the third of the second, none in the fourth
            // column, the total in yellow.
            {"stable-detail-3", 6, 178, 42, 214, white, 8},
            {"stable-detail-3", 67, 178, 103, 214, white, 8},
            {"stable-detail-3", 128, 255, 164, 291, white, 8},
            {"stable-detail-3", 189, 178, 225, 214, white, -0},
            {"stable-detail-3", 11, 455, 125, 477, yellow, 15},
            // The player's version shown, the computer's tab veiled.
            {"stable-detail-3", 10, 66, 145, 124, teal, 3000},
            {"stable-detail-3", 160, 66, 295, 124, teal, -500},
            // Training: the item list's times in yellow.
            {"stable-train", 240, 150, 290, 400, yellow, 100},
            {"stable-train", 10, 60, 330, 520, navy, 60000},
            // The trainer's message, dark on its light card.
            {"stable-train", 20, 445, 290, 540, white, 15000},
            {"stable-train", 30, 455, 280, 485, [](const Rgb& c) { return c.r < 90 && c.g < 90 && c.b < 90; }, 150},
            // Equipment: the items' levels in white.
            {"stable-equip", 200, 105, 270, 125, white, 40},
            {"stable-equip", 10, 60, 330, 520, navy, 60000},
            // The prices of the next levels in yellow (A: level 2 for 5, B:
            // level 1 for 2), none for the item at its top.
            {"stable-equip", 186, 134, 280, 170, yellow, 15},
            {"stable-equip", 186, 252, 280, 288, yellow, 15},
            // The picker's box in the middle; no window at the left.
            {"stable-flags", 206, 175, 650, 440, navy, 30000},
            {"stable-flags", 10, 60, 200, 520, navy, -2000},
            // The side flags' frames run round their names (278 to 306),
            // their feet below the names, not through them.
            {"stable-flags", 246, 280, 354, 306, ochre, -20},
            {"stable-flags", 502, 280, 610, 306, ochre, -20},
            {"stable-flags", 246, 307, 354, 315, ochre, 150},
            {"stable-flags", 502, 307, 610, 315, ochre, 150},
            // One "OK" on the confirm button: the screen's, in yellow.
            {"stable-flags", 388, 370, 468, 410, yellow, 60},
            {"stable-flags", 388, 370, 468, 410, white, -10},
            // The detail window again, its labels now in the other script.
            {"stable-detail-zh", 10, 60, 330, 520, navy, 60000},
            {"stable-detail-zh", 4, 60, 60, 480, white, 800},
        };
        std::string loaded;
        for (const Check& check : checks)
        {
            SCOPED_TRACE(std::string(check.shot) + " at " + std::to_string(check.left) + "," + std::to_string(check.top));
            if (loaded != check.shot)
            {
                ASSERT_TRUE(ReadPNGFileAsRGBA(std::string("screen-") + check.shot + ".png", m_Pixels, m_Width, m_Height));
                ASSERT_EQ(m_Width, 960);
                ASSERT_EQ(m_Height, 640);
                loaded = check.shot;
            }
            const int count = Count(check.left, check.top, check.right, check.bottom, check.test);
            std::printf("%s %d,%d: %d\n", check.shot, check.left, check.top, count);
            if (check.atLeast > 0)
                EXPECT_GE(count, check.atLeast);
            else
                EXPECT_LE(count, -check.atLeast);
        }
    });
}

// The display level shows in the stable. At the high level the scenery is
// lit by the sun and dust drifts in the light in front of the stable; at
// the low level the named scenery draws with the plain unlit shaders and
// the dust is gone. The stable's wall left of the horse looks otherwise at
// the two levels; and with the horse hidden (its idle moves it), hiding the
// dust changes the view where nothing else does.
TEST_F(GameScreenTest, TheStableShowsItsDisplayLevelInTheLightAndTheDrift)
{
    const std::string low = m_Files.Path() + "/stable-low.png", high = m_Files.Path() + "/stable-high.png",
                      still = m_Files.Path() + "/stable-high-no-dust.png",
                      later = m_Files.Path() + "/stable-high-no-dust-later.png";
    for (const int32_t level : {0, 1})
    {
        // A fresh save each time: the stable's first start reads the
        // level the last run saved.
        for (const auto& entry : std::filesystem::directory_iterator(m_SavedGames.Path()))
            std::filesystem::remove_all(entry.path());
        InChild([&] {
            m_ScreenWidth = 480;
            m_ScreenHeight = 320;
            bool dust = false;
            gScenario = [&](int frame) {
                // The logo first, which sets the device's level up and
                // moves on to the stable by itself.
                if (frame == 1)
                {
                    GiveRacingHorse();
                    HorseInfoF::gUserNoofHorse = 1;
                    Load("Logo");
                }
                DataProcF::gShowConnectBar = false;
                // The level stands for the player's choice until the
                // stable's screen has read it.
                if (FirstFrameWith("HorseInfoF") == 0)
                    PubF::gDisplayLevel = level;
                if (frame == 58 && level == 1)
                    ShowRenderers(FindGameObject("StableHorseBody"), false);
                if (frame == 60)
                {
                    dust = FindGameObject("Particle System") != nullptr;
                    QueueScreenshotPath(level == 0 ? low : high, 1);
                }
                if (frame == 62 && level == 1)
                    ShowRenderers(FindGameObject("Particle System"), false);
                if (frame == 64 && level == 1)
                    QueueScreenshotPath(still, 1);
                if (frame == 68 && level == 1)
                    QueueScreenshotPath(later, 1);
            };
            ASSERT_NO_FATAL_FAILURE(Run(70));
            EXPECT_EQ(dust, level != 0) << "the drifting dust at display level " << level;
        });
    }
    std::vector<uint8_t> pictures[4];
    int width = 0, height = 0;
    for (int k = 0; k < 4; ++k)
    {
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPNGFileAsRGBA(k == 0 ? low : k == 1 ? high : k == 2 ? still : later, pictures[k], w, h));
        ASSERT_TRUE(k == 0 || (w == width && h == height));
        width = w;
        height = h;
    }
    const auto apart = [&pictures](int a, int b, size_t i) {
        return std::abs(int(pictures[a][i]) - int(pictures[b][i])) + std::abs(int(pictures[a][i + 1]) - int(pictures[b][i + 1])) +
               std::abs(int(pictures[a][i + 2]) - int(pictures[b][i + 2]));
    };
    // The wall from the left edge to short of the horse's head, between
    // the top bar and the ground.
    int wall = 0, lit = 0;
    for (int y = height / 5; y < height * 3 / 4; ++y)
        for (int x = width / 50; x < width * 3 / 10; ++x)
        {
            ++wall;
            lit += apart(0, 2, (size_t(y) * size_t(width) + size_t(x)) * 4) > 30 ? 1 : 0;
        }
    // The whole view left of the action column, between the bars: what
    // hiding the dust changes, and what changes between two later pictures
    // without it.
    int drifting = 0, idle = 0;
    for (int y = height / 8; y < height * 7 / 8; ++y)
        for (int x = 0; x < width * 3 / 4; ++x)
        {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            drifting += apart(1, 2, i) > 30 ? 1 : 0;
            idle += apart(2, 3, i) > 30 ? 1 : 0;
        }
    EXPECT_GT(lit, wall / 2) << "the wall looks the same at both display levels";
    EXPECT_GT(drifting, 40) << "no dust drifts in the view at the high display level";
    EXPECT_LT(idle, 10) << "the view changes by itself";
}
