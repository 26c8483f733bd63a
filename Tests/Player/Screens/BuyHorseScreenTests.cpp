// The buy-horse screen as a player meets it: a gift page with no gifts
// says so and offers the card code, a card code brings its horse to the
// stable through the local game server, and a player without coins is
// told how to earn some.
#include "Tests/Player/Screens/GameScreenFixture.h"
#include "Tests/Player/Screens/TourServerProcess.h"

#include "Game/BuyHorseF.h"

namespace
{
// The buy-horse screen's buttons, in the 960 x 640 layout.
constexpr int kBuyGiftsX = 620, kBuyGiftsY = 160, kBuyCardX = 620, kBuyCardY = 275, kBuySendX = 320, kBuySendY = 496;
constexpr int kBuyYesX = 600, kBuyYesY = 510;

bool BuyPurple(const Rgb& c) { return c.r > 100 && c.b > 150 && c.g < 130; }

// An empty gift list (the reply's count 0): the page says there is no gift
// and how one comes, and shows the card-code button; before the list came
// and while it is asked for, the connect bar is up instead.
TEST_F(GameScreenTest, AGiftPageWithoutGiftsSaysSoAndOffersTheCardCode)
{
    gScenario = [](int frame) {
        if (frame == 1)
        {
            BuyHorseF::ClassInit();
            Load("BuyHorse");
        }
        // No server here: the gift list's request ends as its reply would.
        if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("U04"))
        {
            DataProcF::Result_getUserGiftHorse(vx::String(std::string("\x1F") + "0\x1F"));
            DataProcF::gShowConnectBar = false;
        }
    };
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(60, Tap(20, kBuyGiftsX, kBuyGiftsY), "buyhorse-gifts-empty"));
        EXPECT_EQ(BuyHorseF::gBuyHorseScreen, 1);
        EXPECT_EQ(BuyHorseF::gGiftID->Length(), 1) << "the list came, empty";
        // Words in the board's middle, the purple card-code button below.
        EXPECT_GT(Count(40, 150, 820, 260, Bright), 150);
        EXPECT_GT(Count(270, 270, 590, 340, BuyPurple), 6000);
    });
    // The card-code button there opens the card's panel.
    InChild([&] {
        ASSERT_NO_FATAL_FAILURE(Run(70, Tap(20, kBuyGiftsX, kBuyGiftsY) + Tap(45, 430, 305)));
        EXPECT_EQ(BuyHorseF::gKeyCodeToHorse, 1);
    });
}

// A player with no coins who presses BUY is told, and told how to earn
// coins while the owner-name and social-network rewards are still open.
TEST_F(GameScreenTest, BuyingWithoutCoinsSaysHowToEarnThem)
{
    const std::string log = m_Files.Path() + "/no-coins.txt";
    InChild([&] {
        gScenario = [](int frame) {
            if (frame == 1)
            {
                HorseInfoF::gCoin = 0;
                HorseInfoF::gUserRegInfoCoin = 4;
                HorseInfoF::gUserRegFBCoin = 4;
                BuyHorseF::ClassInit();
                Load("BuyHorse");
            }
            DataProcF::gShowConnectBar = false;
        };
        ASSERT_NO_FATAL_FAILURE(Run(40, Tap(20, 240, 160), "buyhorse-no-coins"));
        std::ofstream(log) << MsgBoxF::gMessageMode << "|" << (*MsgBoxF::gMessage)[1].ToUTF8() << "|"
                           << (*MsgBoxF::gMessage)[2].ToUTF8() << "\n";
    });
    EXPECT_EQ(ReadWholeFile(log),
              "1|Not enough diamonds: a new horse costs 10 diamonds.|Input owner name and "
              "register Facebook, Get 4 pcs diamonds\n");
}

// A card code typed, the panel closed and opened again: the field starts
// empty, and what is typed next is the whole code (not joined to the last
// one). The transfer panel's member id likewise.
TEST_F(GameScreenTest, TheCardCodeFieldOpensEmptyEachTime)
{
    const std::string log = m_Files.Path() + "/card-field.txt";
    InChild([&] {
        std::string first;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                BuyHorseF::ClassInit();
                BuyHorseF::gInputTransferMemberID = "ABCDE.1";
                Load("BuyHorse");
            }
            DataProcF::gShowConnectBar = false;
            // Typed on the keyboard the field opened, as the window's keys do.
            if (frame == 60 || frame == 130)
                KeyboardDelegate::Instance().InsertText(frame == 60 ? "SPRING" : "AUTUMN");
            if (frame == 65 || frame == 135)
                KeyboardDelegate::Instance().textInputDone();
            if (frame == 80)
                first = BuyHorseF::gInputKeyCode.ToUTF8();
            if (frame == 160)
            {
                BuyHorseF screen;
                screen.OpenTransferPanel();
                std::ofstream(log) << first << " " << BuyHorseF::gInputKeyCode.ToUTF8() << " "
                                   << BuyHorseF::gKeyCodeToHorse << " [" << BuyHorseF::gInputTransferMemberID.ToUTF8()
                                   << "]\n";
            }
        };
        // CARD CODE, the field; CLOSE; CARD CODE, the field.
        ASSERT_NO_FATAL_FAILURE(Run(165, Tap(20, kBuyCardX, kBuyCardY) + Tap(40, 480, 417) + Tap(90, 540, 496) +
                                             Tap(100, kBuyCardX, kBuyCardY) + Tap(115, 480, 417)));
    });
    EXPECT_EQ(ReadWholeFile(log), "SPRING AUTUMN 1 []\n");
}

// A horse card's code typed in the card panel and sent: the server's gift
// is shown in the panel with its take button; taken (the question answered
// yes) it joins the stable, which then holds two horses.
TEST_F(GameScreenTest, AHorseCardsCodeBringsItsHorseToTheStable)
{
    const std::string log = m_Files.Path() + "/card-code.txt";
    InChild([&] {
        TourServerProcess server;
        ASSERT_TRUE(server.StartSomewhere(m_Files.Path() + "/server.db"));
        const std::string admin = std::string(VEXEL_GAMESERVER_COMMAND) + " admin --db " + m_Files.Path() +
                                  "/server.db add-card --code SPRING24 --horse 12 > /dev/null";
        ASSERT_EQ(std::system(admin.c_str()), 0);
        int buyScreen = 0, horsesBefore = 0;
        std::string offered;
        gScenario = [&](int frame) {
            SteadyNetwork();
            if (frame == 1)
            {
                server.PointTheGameAtIt();
                Load("Logo");
            }
            // The stable's first log-in made the account and its horse; the
            // welcome closed, the buy-horse screen opened.
            if (frame == 150)
            {
                horsesBefore = HorseInfoF::gUserNoofHorse;
                MsgBoxF::ClassInit();
                Load("BuyHorse");
            }
            if (buyScreen == 0 && frame > 150 && FirstFrameWith("BuyHorseF") > 0)
                buyScreen = frame;
            // The code as the panel's field would hold it once typed.
            if (frame == 200)
                BuyHorseF::gInputKeyCode = "SPRING24";
            if (frame == 260)
            {
                const int32_t last = BuyHorseF::gGiftHHCNo->Length() - 1;
                offered = last >= 1 ? std::to_string((*BuyHorseF::gGiftHHCNo)[last]) : "none";
                QueueScreenshotPath(m_Files.Path() + "/card-gift.png", 1);
            }
        };
        // CARD CODE; SEND; the panel's TAKE where SEND was; YES.
        ASSERT_NO_FATAL_FAILURE(Run(360, Tap(190, kBuyCardX, kBuyCardY) + Tap(210, kBuySendX, kBuySendY) +
                                             Tap(270, kBuySendX, kBuySendY) + Tap(310, kBuyYesX, kBuyYesY)));
        std::ofstream(log) << horsesBefore << " " << offered << " " << HorseInfoF::gUserNoofHorse << " "
                           << BuyHorseF::gBuyHorseStatus << " " << BuyHorseF::gKeyCodeToHorse << " "
                           << (*HorseInfoF::gHORID)[HorseInfoF::gUserNoofHorse] << "\n";
        ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/card-gift.png", m_Pixels, m_Width, m_Height));
        // The gift's name in gold in the panel's middle, the green take
        // button where the send button was.
        EXPECT_GT(Count(230, 390, 730, 444, Gold), 150);
        EXPECT_GT(Count(240, 472, 400, 520, [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; }), 3000);
    });
    EXPECT_EQ(ReadWholeFile(log), "1 12 2 1 0 12\n")
        << "one horse before; the card's horse 12 offered, taken, in the stable as its second; the panel closed";
}
}  // namespace
