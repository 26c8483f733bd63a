// Account and horse messages through the client and the local server over
// loopback: a new account, a known one, a refused one; the refresh, the
// name, the location, the events, the message count, the group opening;
// buying a horse, the gift list, claiming and giving gifts, card codes.
#include <string>

#include "Game/AdmobF.h"
#include "Game/BuyHorseF.h"
#include "Tests/Game/ServerClient/LoopbackTestSupport.h"

namespace
{
using D = DataProcF;
using H = HorseInfoF;
using B = BuyHorseF;

// Each test gets a running local server and drives it with Exchange and a message code. Results
// are checked on both sides: in the game's static state and, through server.Store(), in the
// server's tables.
class AccountRoundTripTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        StartServer();
    }

    // Stores the player's records as the game does after a change.
    static void SaveUser()
    {
        // The balance is held in the user, security and system records, which are compared when
        // read back. Saving only one of them would leave copies that disagree, and the majority
        // could bring back the old balance.
        H::SaveUserInfo();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        H::DataSave();
    }

    // A new account through the log-in; its user id.
    int64_t NewAccount()
    {
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed log-in is
        // recorded and the test runs on. A new account results only while the game holds no log-in
        // of its own.
        EXPECT_TRUE(Exchange("U01"));
        EXPECT_GT(H::gUserID, 0);
        return H::gUserID;
    }
};

TEST_F(AccountRoundTripTest, AFirstLogInMakesANewAccountWithItsFirstHorse)
{
    // The capture has to exist before the log-in, or the lines written during it would be missed
    // by the password check below.
    ThreadSafeLog log;
    const int64_t user = NewAccount();
    EXPECT_EQ(H::gUserNoofHorse, 1);
    EXPECT_EQ(H::gCurHORNo, 1);
    EXPECT_GE((*H::gHORGrade)[1], 3);
    EXPECT_GT((*H::gHORMaxSpeed)[1], 900);
    EXPECT_EQ(H::gCredits, 3000);
    // The log-in id has its first dot at index 5, that is, after five characters.
    EXPECT_EQ(H::gUserLoginID.ToUTF8().find('.'), size_t(5));
    EXPECT_EQ(H::gUserPWD.Length(), 20);
    EXPECT_EQ(D::gOtherPort, server.Ports().other);
    EXPECT_EQ(D::gRacingPort, server.Ports().racing);
    EXPECT_EQ(D::gRacingIP.ToUTF8(), "127.0.0.1");
    EXPECT_EQ(Shown(), TxtF::MSG_NewUser1.ToUTF8());
    EXPECT_FALSE(H::gRefreshButton);
    EXPECT_TRUE(AdmobF::AdsPackage().banner);
    // The server keeps only a salted hash: the issued password is in none
    // of its columns.
    gameserver::Statement row = server.Store().Query("SELECT pwd_salt, pwd_hash, login_id FROM users WHERE id = ?", user);
    // Without a row there would be no columns to read, so the test stops here instead of going on.
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Blob(0).size(), 16u);
    EXPECT_EQ(row.Blob(1).size(), 32u);
    EXPECT_EQ(row.Text(2), H::gUserLoginID.ToUTF8());
    EXPECT_EQ(row.Blob(1).find(H::gUserPWD.ToUTF8()), std::string::npos);
    // Nothing of the payloads reached the log.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(H::gUserPWD.ToUTF8()), std::string::npos) << line;

    // The account is stored: a fresh start of the game reads it back.
    H::ClassInit();
    // ClassInit has emptied the state in memory, so the id and the horse count can come only from
    // the store. The record keys are fetched before the user record that is read through them.
    H::getUIKey();
    H::getUserInfo();
    EXPECT_EQ(H::gUserID, user);
    EXPECT_EQ(H::gUserNoofHorse, 1);
}

TEST_F(AccountRoundTripTest, ALaterLogInIsAKnownAccountAndKeepsTheHorses)
{
    const int64_t user = NewAccount();
    const std::string name = (*H::gHORName)[1].ToUTF8();
    // Changed on the server behind the game's back: at the next log-in the coins replace the
    // game's figure, while the grant is added to its credits.
    server.Store().Run("UPDATE users SET coins = 77, credit_grant = 250 WHERE id = ?", user);
    const int64_t credits = H::gCredits;
    ASSERT_TRUE(Exchange("U01"));
    EXPECT_EQ(H::gUserID, user);
    EXPECT_EQ(H::gCoin, 77);
    EXPECT_EQ(H::gCredits, credits + 250);
    EXPECT_EQ(H::gUserNoofHorse, 1);
    EXPECT_EQ((*H::gHORName)[1].ToUTF8(), name);
    // The grant is paid once.
    ASSERT_TRUE(Exchange("U01"));
    EXPECT_EQ(H::gCredits, credits + 250);
}

TEST_F(AccountRoundTripTest, AWrongPasswordOrABlockedAccountIsRefused)
{
    const int64_t user = NewAccount();
    const vx::String password = H::gUserPWD;
    H::gUserPWD = "NotThePassword";
    SaveUser();
    // Reset after SaveUser, so that the count covers only what the refused log-in itself writes,
    // which must be nothing.
    ResetWrites();
    ASSERT_TRUE(Exchange("U01"));
    EXPECT_EQ(Shown(), "System data error, please quit game and restart.");
    EXPECT_TRUE(H::gRefreshButton);
    EXPECT_EQ(H::gCoin, 0);
    EXPECT_EQ(Writes(), 0);

    // The right password is put back so that the second refusal can only come from the blocked
    // account.
    H::gUserPWD = password;
    SaveUser();
    server.Store().Run("UPDATE users SET blocked = 1 WHERE id = ?", user);
    ResetWrites();
    ASSERT_TRUE(Exchange("U01"));
    EXPECT_EQ(Shown(), "Your account is banned, please contact us");
    EXPECT_EQ(Writes(), 0);
}

TEST_F(AccountRoundTripTest, AnOldGameIsToldToUpdate)
{
    // 1.50 lies below the 2.09 named in the notice; the version is set back straight after the
    // exchange.
    PubF::gVersion = "1.50";
    ASSERT_TRUE(Exchange("U01"));
    PubF::gVersion = "2.09";
    EXPECT_EQ(Shown(), "Please update the game (ver. 2.09)");
    EXPECT_TRUE(H::gGetVersion);
}

TEST_F(AccountRoundTripTest, RefreshNameLocationEventsMessagesAndGroup)
{
    const int64_t user = NewAccount();
    server.Store().Run("UPDATE users SET coins = 40, credit_grant = 5 WHERE id = ?", user);
    const int64_t credits = H::gCredits;
    ASSERT_TRUE(Exchange("U02A"));
    EXPECT_EQ(H::gCoin, 40);
    EXPECT_EQ(H::gCredits, credits + 5);

    // Entering an owner name gives the diamonds the free-diamonds notice
    // promises ("Get 4 pcs diamonds"), once.
    EXPECT_EQ(H::gUserRegInfoCoin, 4);
    // The three escaped bytes are one Chinese character in UTF-8. The name therefore tests more
    // than ASCII, and the server is expected to hold it in the form that gStrToUTF8 gives.
    H::gUserName = "Rider \xE9\xA6\xAC";
    ASSERT_TRUE(Exchange("U03"));
    EXPECT_EQ(H::gCoin, 40 + 4);
    EXPECT_EQ(H::gUserRegInfoCoin, 0);
    // The same request again must not pay twice: the coins stay at 44.
    ASSERT_TRUE(Exchange("U03"));
    EXPECT_EQ(H::gCoin, 40 + 4);
    EXPECT_EQ(*server.Store().QueryText("SELECT name FROM users WHERE id = ?", user),
              PubF::gStrToUTF8(H::gUserName).ToUTF8());

    H::gSelectFlagNo = 11;
    ASSERT_TRUE(Exchange("U06"));
    EXPECT_EQ(H::gUserLOCID, 11);
    EXPECT_EQ(PubF::gLang, 3);
    // Location 11 switched the game to language 3; going back to 1 keeps the rest of the test
    // independent of that.
    PubF::gLang = 1;
    H::ChangeLang();

    // The event began ten minutes ago and ends in an hour, so it is running now, and the two
    // comparisons with DateTime::Now() have ample margin on both sides.
    const int64_t now = server.Now();
    server.Store().Run("INSERT INTO events(type, window_start, window_end, starts_at, ends_at) VALUES(3, ?, ?, ?, ?)",
                       "2024/01/01 00:00:00", "2024/12/31 00:00:00", now - 600, now + 3600);
    server.Store().SetSetting("news_stamp", "2024/06/01 00:00:00");
    ASSERT_TRUE(Exchange("E01"));
    EXPECT_EQ(PubF::gNewInfoUpdateDate.ToUTF8(), "2024/06/01 00:00:00");
    EXPECT_EQ((*H::gEventEvent)[1], 3);
    // The start as the game shows it: on Hong Kong's clock, from the instant.
    EXPECT_EQ((*H::gEventStartDate)[1].ToUTF8(), gameserver::HongKongDateText(now - 600));
    EXPECT_LT((*H::gEventActualStartDate)[1].ticks, DateTime::Now().ticks);
    EXPECT_GT((*H::gEventActualEndDate)[1].ticks, DateTime::Now().ticks);

    ASSERT_TRUE(Exchange("M01"));
    ASSERT_EQ(PubF::gArr->Count(), 1);
    EXPECT_EQ(PubF::ArrayStr(PubF::gArr, 0, false).ToUTF8(), "0");
    // Clears what earlier exchanges may have left, so that a mode other than 0 at the end would
    // come from M02 or H01.
    MsgBoxF::gMessageMode = 0;
    ASSERT_TRUE(Exchange("M02"));
    ASSERT_TRUE(Exchange("H01"));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
}

TEST_F(AccountRoundTripTest, BuyingAHorseWithCoins)
{
    const int64_t user = NewAccount();
    // A horse costs 10 coins, so 25 become 15. With the 3 coins set further down the purchase is
    // refused, and the refusal brings the server's 3 into the game.
    server.Store().Run("UPDATE users SET coins = 25 WHERE id = ?", user);
    ASSERT_TRUE(Exchange("B01"));
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ(H::gCurHORNo, 2);
    EXPECT_EQ(H::gCoin, 15);
    EXPECT_EQ(B::gBuyHorseStatus, 1);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM horses WHERE user_id = ?", user), 2);

    server.Store().Run("UPDATE users SET coins = 3 WHERE id = ?", user);
    ASSERT_TRUE(Exchange("B01"));
    EXPECT_EQ(Shown(), TxtF::MSG_NoCoin1.ToUTF8());
    EXPECT_EQ(H::gCoin, 3);
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ(B::gBuyHorseStatus, 0);
}

TEST_F(AccountRoundTripTest, GiftsAreListedClaimedGivenAndAddedByCardCodes)
{
    const int64_t other = NewAccount();
    // Kept before the fields are blanked: the first player is the friend who receives a gift later
    // on.
    const vx::String otherLogin = H::gUserLoginID;
    // A second player on this device.
    H::gUserLoginID = "";
    H::gUserPWD = "";
    H::gUserID = 0;
    // The blank log-in has to be stored before the next U01, so that the server makes a second
    // account instead of recognising the first.
    SaveUser();
    const int64_t user = NewAccount();
    ASSERT_NE(user, other);
    for (int horse : {101, 202, 303})
        server.Store().Run("INSERT INTO gifts(user_id, horse_no, created) VALUES(?, ?, 0)", user, int64_t(horse));
    server.Store().Run("INSERT INTO card_codes(code, horse_no) VALUES('CARD42', 404)");

    ASSERT_TRUE(Exchange("U04"));
    // Three gifts and the unused slot 0 make a length of 4.
    ASSERT_EQ(B::gGiftID->Length(), 4);
    EXPECT_EQ((*B::gGiftHHCNo)[1], 101);
    EXPECT_EQ((*B::gGiftHHCNo)[3], 303);
    EXPECT_FALSE(B::gGiftRefreshTime.ToUTF8().empty());

    // Row 2 is horse 202. It becomes the second horse in the stable, and 303 moves up from row 3
    // to row 2.
    B::gSelectGift = 2;
    ASSERT_TRUE(Exchange("B02"));
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ((*H::gHORID)[2], 202);
    ASSERT_EQ(B::gGiftID->Length(), 3);
    EXPECT_EQ((*B::gGiftHHCNo)[2], 303);

    // Row 1 is horse 101; once it is given away only 303 is left, and the server now lists one
    // gift for the first player.
    B::gSelectGift = 1;
    B::gTransferToFriend = 1;
    B::gInputTransferMemberID = otherLogin;
    ASSERT_TRUE(Exchange("U05"));
    EXPECT_EQ(Shown(), "Transfer to friend sucessful");
    EXPECT_EQ(B::gTransferToFriend, 0);
    ASSERT_EQ(B::gGiftID->Length(), 2);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM gifts WHERE user_id = ?", other), 1);

    B::gInputTransferMemberID = "NOONE.999";
    ASSERT_TRUE(Exchange("U05"));
    EXPECT_EQ(Shown(), "Friends' member ID not found");

    // The card's horse 404 is placed behind 303, in row 2. A code works once, so the same request
    // again is refused as used, which differs from a code that does not exist.
    B::gInputKeyCode = "CARD42";
    ASSERT_TRUE(Exchange("B03"));
    ASSERT_EQ(B::gGiftID->Length(), 3);
    EXPECT_EQ((*B::gGiftHHCNo)[2], 404);
    ASSERT_TRUE(Exchange("B03"));
    EXPECT_EQ(Shown(), "Horse card no. have been used");
    B::gInputKeyCode = "NOSUCHCODE";
    ASSERT_TRUE(Exchange("B03"));
    EXPECT_EQ(Shown(), "Horse card no. not found");
}
}
