// Rankings, championships and friends through the client and the local
// server over loopback: the tables the client fills hold what the server
// computed (pages of 100 and of 50, the table limits), a page is fetched
// again only after an hour of game time, the player's cup championship
// starts and reports its record, and friends are added, listed with their
// cup totals, found by social id with their best times, and removed.
#include <algorithm>
#include <functional>
#include <optional>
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
        std::lock_guard lock(server.Store().Lock());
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
        std::lock_guard lock(server.Store().Lock());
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

    // A month on: the championship history fetched, and the winner of the
    // season as the server ranks it.
    int64_t MonthOnChampHistory(gameserver::Handlers& handlers, int64_t season)
    {
        AdvanceClock(31 * 86400);
        int64_t winner = 0;
        {
            std::lock_guard lock(server.Store().Lock());
            winner = handlers.StandingPage(1, season, 1, 0, 1).front().user;
        }
        EXPECT_TRUE(Page([&] { screen.getChampHistory(); }));
        return winner;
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
        std::lock_guard lock(server.Store().Lock());
        champ = handlers.CurrentSeason("champ");
        handlers.CurrentSeason("horse");
    }
    std::vector<int64_t> players;
    for (int k = 0; k < 120; ++k)
        players.push_back(StoredPlayer("Rider " + std::to_string(k), 1, 6, 1 + k % 9));
    std::vector<gameserver::Handlers::Standing> standings;
    {
        std::lock_guard lock(server.Store().Lock());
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
    const int64_t winner = MonthOnChampHistory(handlers, champ.id);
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
    // Registering the social network gives the notice's 4 diamonds.
    EXPECT_EQ(H::gUserRegFBCoin, 4);
    const int64_t coins = H::gCoin;
    ASSERT_TRUE(Exchange("G05"));
    EXPECT_EQ(U::gFBStatus, 6);
    EXPECT_EQ(H::gUserFacebookID.ToUTF8(), "fb-other");
    EXPECT_EQ(H::gCoin, coins + 4);
    EXPECT_EQ(H::gUserRegFBCoin, 0);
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
        std::lock_guard lock(server.Store().Lock());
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

// The server's friends of a user, by id.
std::vector<int64_t> ServerFriendsOf(gameserver::GameServer& server, int64_t user)
{
    std::lock_guard lock(server.Store().Lock());
    std::vector<int64_t> ids;
    for (int64_t n = 0;; ++n)
    {
        const std::optional<int64_t> id = server.Store().QueryInt(
            "SELECT friend_id FROM friends WHERE user_id = ? ORDER BY friend_id LIMIT 1 OFFSET ?", user, n);
        if (!id)
            return ids;
        ids.push_back(*id);
    }
}

TEST_F(StandingRoundTripTest, TwoHundredPlayersPageEveryTableToItsEndWithThePlayersOwnRowAndRefreshHourly)
{
    const int64_t me = NewAccount();
    gameserver::Handlers handlers(server);
    gameserver::Handlers::Season champ;
    {
        std::lock_guard lock(server.Store().Lock());
        champ = handlers.CurrentSeason("champ");
        handlers.CurrentSeason("horse");
    }
    for (int k = 0; k < 199; ++k)
        StoredPlayer("Rider" + std::to_string(k), 1, 6, 2 + k % 7);
    // The player wins just once: its row lies on the last page.
    Result(me, 1, 5, 6, 1, 95000);
    std::vector<gameserver::Handlers::Standing> standings;
    {
        std::lock_guard lock(server.Store().Lock());
        standings = handlers.StandingPage(1, 0, 0, 0, 1000);
    }
    ASSERT_EQ(standings.size(), 200u);
    int32_t ownRank = 0;
    for (size_t i = 0; i < standings.size(); ++i)
        if (standings[i].user == me)
            ownRank = int32_t(i + 1);
    ASSERT_GT(ownRank, 150);
    H::gUserID = me;

    // The world ranking: two pages of 100 fill ranks 1 to 200.
    for (const int32_t start : {1, 101})
    {
        U::gRankingStart = start;
        ASSERT_TRUE(Page([&] { screen.getRanking(1); })) << start;
    }
    for (int32_t rank = 1; rank <= 200; ++rank)
        ASSERT_EQ((*U::gTrainerUserID)[rank], standings[size_t(rank - 1)].user) << rank;
    EXPECT_EQ((*U::gTrainerUserID)[201], 0);
    // The drawing marks the row whose id is the player's (the page's
    // drawing tests); here the server put the player there.
    EXPECT_EQ((*U::gTrainerUserID)[ownRank], H::gUserID);

    // The championship: four pages of 50.
    for (const int32_t start : {1, 51, 101, 151})
    {
        U::gRankingStart = start;
        ASSERT_TRUE(Page([&] { screen.getChampRanking(1); })) << start;
    }
    for (int32_t rank = 1; rank <= 200; ++rank)
        ASSERT_EQ((*U::gChampUserID)[rank], standings[size_t(rank - 1)].user) << rank;
    EXPECT_EQ((*U::gChampUserID)[201], 0);
    EXPECT_EQ((*U::gChampUserID)[ownRank], me);

    // The horse championship stops at its 100 slots: a third page asks for nothing.
    for (const int32_t start : {1, 51})
    {
        U::gRankingStart = start;
        ASSERT_TRUE(Page([&] { screen.getHorseChampRanking(1); })) << start;
    }
    EXPECT_NE((*U::gHorseChampUserID)[100], 0);
    for (int32_t rank = 1; rank < 100; ++rank)
        ASSERT_GE((*U::gHorseChampTotal)[rank], (*U::gHorseChampTotal)[rank + 1]) << rank;

    // Within the hour no page is fetched again, whichever table; after it
    // each is, and the refreshed page still holds the server's order.
    struct Refresh
    {
        const char* table;
        std::function<void()> ask;
        int32_t start;
    };
    const std::vector<Refresh> refreshes = {
        {"world", [&] { screen.getRanking(1); }, 101},
        {"championship", [&] { screen.getChampRanking(1); }, 151},
        {"horse championship", [&] { screen.getHorseChampRanking(1); }, 51},
    };
    for (const Refresh& r : refreshes)
    {
        U::gRankingStart = r.start;
        EXPECT_FALSE(Page(r.ask)) << r.table;
    }
    AdvanceClock(3601);
    for (const Refresh& r : refreshes)
    {
        U::gRankingStart = r.start;
        EXPECT_TRUE(Page(r.ask)) << r.table;
    }
    EXPECT_EQ((*U::gTrainerUserID)[ownRank], me);
    EXPECT_EQ((*U::gChampUserID)[ownRank], me);

    // A month on, the history names the last season's winner once.
    const int64_t winner = MonthOnChampHistory(handlers, champ.id);
    ASSERT_EQ(U::gChampHistoryDate->Length(), 2);
    EXPECT_EQ((*U::gChampHistoryUserID)[1], winner);
    EXPECT_FALSE(Page([&] { screen.getChampHistory(); }));
}

TEST_F(StandingRoundTripTest, FriendsThatCannotBeAddedChangeNeitherTableAndEachSortModeOrdersTheList)
{
    const int64_t me = NewAccount();
    std::vector<int64_t> others;
    for (int k = 0; k < 100; ++k)
        others.push_back(StoredPlayer("Mate" + std::to_string(k), 1, 6, 0));
    U::gFDRecordMode = 0;
    ASSERT_TRUE(Exchange("G01"));

    auto localIds = [] {
        std::vector<int64_t> ids;
        for (int32_t r = 1; r < U::kFriendRows; ++r)
            ids.push_back((*U::gFBRecordUserID)[r]);
        return ids;
    };
    auto add = [&](const std::string& member) {
        MsgBoxF::ClassInit();
        U::gInputMemberID = vx::String(member);
        EXPECT_TRUE(Exchange("G03")) << member;
        return Shown();
    };

    // One friend added, then the refusals.
    EXPECT_EQ(add("QMate0"), "Add friend sucessful");
    ASSERT_EQ(ServerFriendsOf(server, me), (std::vector<int64_t>{others[0]}));
    const std::vector<int64_t> afterOne = localIds();
    struct Refusal
    {
        std::string member;
        std::string shown;
    };
    for (const Refusal& r : {Refusal{"QNobody", "Friends' member ID not found"},
                             Refusal{"QMate0", "Friend already exist"}, Refusal{"QMate0", "Friend already exist"}})
    {
        EXPECT_EQ(add(r.member), r.shown) << r.member;
        EXPECT_EQ(ServerFriendsOf(server, me), (std::vector<int64_t>{others[0]})) << r.member;
        EXPECT_EQ(localIds(), afterOne) << r.member;
    }

    // Up to the server's limit of 99 friends, then one past it.
    {
        std::lock_guard lock(server.Store().Lock());
        for (int k = 1; k < 99; ++k)
            server.Store().Run("INSERT INTO friends(user_id, friend_id, added) VALUES(?, ?, 0)", me, others[size_t(k)]);
    }
    ASSERT_TRUE(Exchange("G01"));
    ASSERT_EQ(ServerFriendsOf(server, me).size(), 99u);
    const std::vector<int64_t> full = localIds();
    {
        // Every row in use: the player and the 99 friends.
        std::vector<int64_t> listed = full, expected(others.begin(), others.begin() + 99);
        expected.push_back(me);
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    }
    EXPECT_EQ(add("QMate99"), "System data error, please quit game and restart.");
    EXPECT_EQ(ServerFriendsOf(server, me).size(), 99u);
    EXPECT_EQ(localIds(), full);

    // Each mode orders the rows by its own columns, the greater first, a
    // tie by the smaller user id.
    ASSERT_TRUE(U::gFDListReady);
    UserInfoF screen;
    struct SortCase
    {
        int32_t mode;
        vx::Ref<vx::Array<int64_t>>* column;
    };
    const std::vector<SortCase> sorts = {
        {0, &U::gFBRecordINT},           {0, &U::gFBRecordRace},         {1, &U::gFBRecordJG1},
        {2, &U::gFBRecordChampG2},       {3, &U::gFBRecordChampJRace},   {4, &U::gFBRecordCupChampTotal},
        {4, &U::gFBRecordCupChampG3},    {5, &U::gFBRecordCupChampJINT}, {5, &U::gFBRecordCupChampJG3},
    };
    for (const SortCase& c : sorts)
    {
        for (int32_t r = 1; r < U::kFriendRows; ++r)
            for (auto* column : {&U::gFBRecordINT, &U::gFBRecordRace, &U::gFBRecordJG1, &U::gFBRecordChampG2,
                                 &U::gFBRecordChampJRace, &U::gFBRecordCupChampTotal, &U::gFBRecordCupChampG3,
                                 &U::gFBRecordCupChampJINT, &U::gFBRecordCupChampJG3})
                (**column)[r] = 0;
        // Rows 5 and 9 lead; 7 and 3 tie behind them.
        (**c.column)[5] = 40;
        (**c.column)[9] = 30;
        (**c.column)[7] = 20;
        (**c.column)[3] = 20;
        screen.ChangeFriendMode(c.mode);
        const int32_t tieFirst = (*U::gFBRecordUserID)[3] < (*U::gFBRecordUserID)[7] ? 3 : 7;
        EXPECT_EQ((*U::gFBRecordSortID)[1], 5) << c.mode;
        EXPECT_EQ((*U::gFBRecordSortID)[2], 9) << c.mode;
        EXPECT_EQ((*U::gFBRecordSortID)[3], tieFirst) << c.mode;
        EXPECT_EQ((*U::gFBRecordSortID)[4], 10 - tieFirst) << c.mode;
        EXPECT_NE((*U::gFBRecordSortID)[100], 0) << c.mode;
    }
    // A mode of no columns orders nothing.
    screen.ChangeFriendMode(9);
    EXPECT_EQ((*U::gFBRecordSortID)[1], 0);
}
}

