// Rankings, championships and friends through the client and the local
// server over loopback: the tables the client fills hold what the server
// computed (pages of 100 and of 50, the table limits), a page is fetched
// again only after an hour of game time, the player's cup championship
// starts and reports its record, and friends are added, listed with their
// cup totals, found by social id with their best times, and removed.
#include <string>
#include <vector>

#include "Game/UserInfoF.h"
#include "Tests/Game/ServerClient/LoopbackTestSupport.h"
#include "Tools/GameServer/Handlers.h"

namespace
{
using D = DataProcF;
using H = HorseInfoF;
using U = UserInfoF;

class StandingRoundTripTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        StartServer();
        // The game's clock, moved on with the server's.
        GetGameEngine().localNowTicks = [base = GetGameEngine().localNowTicks, offset = m_Offset] {
            return base() + *offset * DateTime::kTicksPerSecond;
        };
    }
    void AdvanceClock(int64_t seconds)
    {
        *m_Offset += seconds;
        server.AdvanceClock(seconds);
    }

    // A player stored on the server only (for tables of many players),
    // with wins of the given race class on a side.
    int64_t StoredPlayer(const std::string& name, int side, int raceClass, int wins)
    {
        std::lock_guard<std::mutex> lock(server.Store().Lock());
        gameserver::Database& store = server.Store();
        store.Run("INSERT INTO users(pwd_salt, pwd_hash, name, login_id, created) VALUES(?, ?, ?, ?, 0)", "s", "h",
                  name, "Q" + name);
        const int64_t id = store.LastInsertId();
        for (int w = 0; w < wins; ++w)
            AddResult(store, id, side, 5, raceClass, 1, 90000 + w);
        return id;
    }
    void Result(int64_t user, int side, int race, int raceClass, int place, int64_t time)
    {
        std::lock_guard<std::mutex> lock(server.Store().Lock());
        AddResult(server.Store(), user, side, race, raceClass, place, time);
    }
    void AddResult(gameserver::Database& store, int64_t user, int side, int race, int raceClass, int place,
                   int64_t time)
    {
        const std::string number = "T" + std::to_string(++m_Results);
        store.Run(
            "INSERT INTO race_results(result_no, user_id, race_no, race_int, race_class, side, place, horse_no, "
            "jockey_id, record_time, race_time, created) VALUES(?, ?, ?, 0, ?, ?, ?, 4, 2, 0, ?, ?)",
            number, user, int64_t(race), int64_t(raceClass), int64_t(side), int64_t(place), time, server.Now());
        store.Run("INSERT INTO result_horses(result_no, horse_name, champ_no) VALUES(?, ?, ?)", number,
                  PubF::gStrToUTF8("1Horse").ToUTF8(), "H" + std::to_string(user));
    }

    // A new account on the current device.
    int64_t NewAccount()
    {
        EXPECT_TRUE(Exchange("U01"));
        return H::gUserID;
    }

    // A screen routine that asks for a page, and the exchange it started.
    template <class Ask>
    bool Page(Ask ask)
    {
        D::gShowConnectBar = false;
        ask();
        if (!D::gShowConnectBar)
            return false;
        EXPECT_TRUE(Exchange(D::gConnectType.ToUTF8().c_str()));
        return true;
    }

    U screen;
    Device first, second;

private:
    std::shared_ptr<int64_t> m_Offset = std::make_shared<int64_t>(0);
    int m_Results = 0;
};

TEST_F(StandingRoundTripTest, RankingPagesHoldWhatTheServerComputedAndAreFetchedAgainAfterAnHour)
{
    NewAccount();
    gameserver::Handlers handlers(server);
    gameserver::Handlers::Season champ;
    {
        std::lock_guard<std::mutex> lock(server.Store().Lock());
        champ = handlers.CurrentSeason("champ");
        handlers.CurrentSeason("horse");
    }
    std::vector<int64_t> players;
    for (int k = 0; k < 120; ++k)
        players.push_back(StoredPlayer("Rider " + std::to_string(k), 1, 6, 1 + k % 9));
    std::vector<gameserver::Handlers::Standing> standings;
    {
        std::lock_guard<std::mutex> lock(server.Store().Lock());
        standings = handlers.StandingPage(1, 0, 0, 0, 1000);
    }
    ASSERT_EQ(standings.size(), 120u);

    // Page 1 of 100 ranks, then page 2 with the other 20.
    ASSERT_TRUE(Page([&] { screen.getRanking(1); }));
    EXPECT_EQ(U::gTrainerUserID->Length(), 1001);
    for (int32_t rank = 1; rank <= 100; ++rank)
    {
        ASSERT_EQ((*U::gTrainerUserID)[rank], standings[size_t(rank - 1)].user) << rank;
        ASSERT_EQ((*U::gTrainerRankG3)[rank], standings[size_t(rank - 1)].wins[3]) << rank;
    }
    EXPECT_EQ((*U::gTrainerRankName)[1].ToUTF8().substr(0, 6), "Rider ");
    EXPECT_EQ((*U::gTrainerUserID)[101], 0);
    U::gRankingStart = 101;
    ASSERT_TRUE(Page([&] { screen.getRanking(1); }));
    EXPECT_EQ((*U::gTrainerUserID)[120], standings[119].user);
    EXPECT_EQ((*U::gTrainerUserID)[121], 0);

    // Within the hour no page is asked for again; after it, it is.
    U::gRankingStart = 1;
    EXPECT_FALSE(Page([&] { screen.getRanking(1); }));
    AdvanceClock(3601);
    EXPECT_TRUE(Page([&] { screen.getRanking(1); }));

    // The championship: pages of 50 in 501 slots, in the same order here
    // (only GIII wins).
    ASSERT_TRUE(Page([&] { screen.getChampRanking(1); }));
    EXPECT_EQ(U::gChampUserID->Length(), 501);
    EXPECT_TRUE(U::gChampStartDate.Length() > 0);
    EXPECT_EQ((*U::gChampUserID)[50], standings[49].user);
    EXPECT_EQ((*U::gChampUserID)[51], 0);
    U::gRankingStart = 51;
    ASSERT_TRUE(Page([&] { screen.getChampRanking(1); }));
    EXPECT_EQ((*U::gChampUserID)[100], standings[99].user);
    EXPECT_EQ((*U::gChampCredits)[1], 0);
    ASSERT_TRUE(Page([&] { screen.getCupChampRanking(2); }));
    EXPECT_EQ(U::gJCupChampUserID->Length(), 501);

    // The horse championship: two pages of 50 in 101 slots, though the
    // server has 120 horses.
    U::gRankingStart = 1;
    ASSERT_TRUE(Page([&] { screen.getHorseChampRanking(1); }));
    EXPECT_EQ(U::gHorseChampUserID->Length(), 101);
    EXPECT_GE(U::gHorseChampType, 9);
    EXPECT_LE(U::gHorseChampType, 14);
    EXPECT_NE((*U::gHorseChampUserID)[50], 0);
    EXPECT_EQ((*U::gHorseChampUserID)[51], 0);
    EXPECT_EQ((*U::gHorseChampHorseName)[1].ToUTF8(), "1Horse");
    U::gRankingStart = 51;
    ASSERT_TRUE(Page([&] { screen.getHorseChampRanking(1); }));
    EXPECT_NE((*U::gHorseChampUserID)[100], 0);
    for (int32_t rank = 1; rank < 100; ++rank)
        EXPECT_GE((*U::gHorseChampTotal)[rank], (*U::gHorseChampTotal)[rank + 1]) << rank;
    EXPECT_EQ((*U::gHorseChampTotal)[1], 10 * 9);
    EXPECT_EQ(U::gHorseChampRefreshTime->Length(), 3);
    EXPECT_TRUE((*U::gHorseChampRefreshTime)[2].Length() > 0);

    // A month on, the history names the last season's winners.
    AdvanceClock(31 * 86400);
    int64_t winner = 0;
    {
        std::lock_guard<std::mutex> lock(server.Store().Lock());
        winner = handlers.StandingPage(1, champ.id, 1, 0, 1).front().user;
    }
    ASSERT_TRUE(Page([&] { screen.getChampHistory(); }));
    ASSERT_EQ(U::gChampHistoryDate->Length(), 2);
    EXPECT_EQ((*U::gChampHistoryUserID)[1], winner);
    EXPECT_EQ((*U::gChampHistoryG3)[1], 9);
    EXPECT_FALSE(Page([&] { screen.getChampHistory(); }));
}

TEST_F(StandingRoundTripTest, ThePlayersCupChampionshipStartsAndReportsItsRecord)
{
    const int64_t me = NewAccount();
    MsgBoxF::ClassInit();  // the welcome of a new account
    ASSERT_TRUE(Exchange("R09"));
    EXPECT_EQ(Shown(), "");
    ASSERT_TRUE(H::gUserCupChampStartDate.Length() > 0);
    EXPECT_GT(H::gUserCupChampEndDate.View(), H::gUserCupChampStartDate.View());
    Result(me, 2, 30, 7, 1, 88000);
    ASSERT_TRUE(Exchange("R10"));
    EXPECT_EQ(H::gUserCupChampJG2, 1);
    EXPECT_EQ(H::gUserCupChampCurJTotal, 15);
    EXPECT_EQ(H::gUserCupChampJStr.Length(), 60);
    EXPECT_EQ(H::gUserCupChampJStr.ToUTF8()[29], '1');
    EXPECT_EQ(H::gUserCupChampCurTotal, 0);

    // Starting again brings the running record with its dates.
    H::gUserCupChampCurJTotal = 0;
    ASSERT_TRUE(Exchange("R09"));
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(H::gUserCupChampCurJTotal, 15);

    // The log-in carries the same championship.
    H::gUserCupChampCurJTotal = 0;
    H::gUserCupChampStartDate = "";
    ASSERT_TRUE(Exchange("U01"));
    EXPECT_EQ(H::gUserCupChampCurJTotal, 15);
    EXPECT_TRUE(H::gUserCupChampStartDate.Length() > 0);
}

TEST_F(StandingRoundTripTest, FriendsAreAddedListedWithCupTotalsFoundBySocialIdAndRemoved)
{
    first.id = "device-0001";
    second.id = "device-0002";
    // The other player registers a social id on its device.
    const int64_t other = NewAccount();
    const std::string otherMember = H::gUserLoginID.ToUTF8();
    FBF::gFBMeID = "fb-other";
    U::gFBStatus = 5;
    ASSERT_TRUE(Exchange("G05"));
    EXPECT_EQ(U::gFBStatus, 6);
    EXPECT_EQ(H::gUserFacebookID.ToUTF8(), "fb-other");
    SwitchDevice(first, second);
    U::ClassInit();
    FBF::ClassInit();

    const int64_t me = NewAccount();
    ASSERT_NE(me, other);
    U::gInputMemberID = vx::String(otherMember);
    ASSERT_TRUE(Exchange("G03"));
    EXPECT_EQ(Shown(), "Add friend sucessful");
    EXPECT_EQ(U::FindNameandFBID(other), 1);  // the table held no one yet
    U::gInputMemberID = vx::String(otherMember);
    ASSERT_TRUE(Exchange("G03"));
    EXPECT_EQ(Shown(), "Friend already exist");

    // The list: the player in row 1, the friend after, with the friend's
    // cup totals computed.
    {
        std::lock_guard<std::mutex> lock(server.Store().Lock());
        gameserver::Handlers handlers(server);
        const auto season = handlers.CurrentSeason("cup");
        server.Store().Run("INSERT INTO cup_champs(user_id, season_id, starts_at, ends_at) VALUES(?, ?, ?, ?)", other,
                           season.id, server.Now() - 10, server.Now() + 86400);
    }
    Result(other, 1, 12, 8, 1, 91000);
    Result(other, 1, 13, 7, 1, 92000);
    Result(me, 1, 12, 8, 1, 93000);
    U::gFDRecordMode = 4;
    ASSERT_TRUE(Exchange("G01"));
    EXPECT_TRUE(U::gFDListReady);
    EXPECT_EQ((*U::gFBRecordUserID)[1], me);
    EXPECT_EQ((*U::gFBRecordUserID)[2], other);
    EXPECT_EQ((*U::gFBRecordFacebookID)[2].ToUTF8(), "fb-other");
    EXPECT_EQ((*U::gFBRecordCupChampG1)[2], 1);
    EXPECT_EQ((*U::gFBRecordCupChampG2)[2], 1);
    EXPECT_EQ((*U::gFBRecordCupChampTotal)[2], 2);
    EXPECT_EQ((*U::gFBRecordG1)[2], 1);
    EXPECT_EQ((*U::gFBRecordSortID)[1], 2);  // the friend leads the cup
    EXPECT_EQ((*U::gFBRecordSortID)[2], 1);

    // Best times of the trainer side, the friend's social id beside them.
    U::gFBAI = 1;
    ASSERT_TRUE(Exchange("G02"));
    EXPECT_EQ((*U::gFBCupWinUserID)[U::CupWinAt(1, 12)], other);
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(1, 12)], 91000);
    EXPECT_EQ((*U::gFBCupWinFBID)[U::CupWinAt(1, 12)].ToUTF8(), "fb-other");
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(1, 13)], 92000);
    EXPECT_TRUE((*U::gFBCupWinDataGet)[1]);

    // The social registration finds the friend by the id; then the friend
    // is removed.
    FBF::gFBMeID = "fb-me";
    FBF::gFBFriendID = vx::New<vx::Array<vx::String>>(2);
    (*FBF::gFBFriendID)[1] = "fb-other";
    FBF::gFBNoofFriend = 1;
    ASSERT_TRUE(Exchange("G05"));
    EXPECT_EQ(U::gFBStatus, 6);
    EXPECT_EQ(U::FindNameandFBID(other), 2);
    U::gDeleteRankNo = 2;
    ASSERT_TRUE(Exchange("G04"));
    EXPECT_EQ((*U::gFBRecordUserID)[2], 0);
    ASSERT_TRUE(Exchange("G01"));
    EXPECT_EQ(U::FindNameandFBID(other), 0);
    EXPECT_EQ((*U::gFBRecordSortID)[1], 1);
    EXPECT_EQ((*U::gFBRecordSortID)[2], 0);
}
}
