// The game server's rankings, championships and friends: standings
// computed from stored results and paged by rank, seasons that follow one
// another with their histories, the player's cup championship and its
// record, friends added, listed, removed and found by social id, their
// best times; and requests whose fields are not what their positions
// need.
#include <string>
#include <vector>

#include "Tests/Tools/GameServer/ServerTestSupport.h"
#include "Tools/GameServer/Handlers.h"

namespace gameserver
{
namespace
{
// Sends whole request frames to a game server and compares the status and fields of its answers,
// read by the position constants of the message types. Player and Result fill the store directly
// under its lock; Record then sends a frame and Rows cuts the answer into table rows. Time is the
// server's own clock: Result stamps rows with it and AdvanceClock moves it, so the order of
// storing, moving and asking decides which season a result falls in. kDay is a day in that clock's
// seconds.
constexpr int64_t kDay = 86400;

class StandingTest : public ServerTest
{
protected:
    // A player stored without the log-in (for tables of many players).
    int64_t Player(const std::string& name)
    {
        std::lock_guard lock(server.Store().Lock());
        // Coins 3 and credits 40 are fixed here and come back as "40", "3" in the championship
        // ranking row. The login id is built from the name, so players of one test need different
        // names.
        server.Store().Run(
            "INSERT INTO users(pwd_salt, pwd_hash, name, login_id, coins, credits, created) VALUES(?, ?, ?, ?, 3, 40, 0)",
            "s", "h", name, "P" + name);
        // Read under the same lock as the insert, so that no other insert made under this lock can
        // come between and give a wrong id.
        return server.Store().LastInsertId();
    }
    // A result as the race result message stores it.
    void Result(int64_t user, int side, int race, int raceClass, int international, int place, int64_t time = 90000,
                const std::string& champNo = "C1")
    {
        std::lock_guard lock(server.Store().Lock());
        // N1, N2 and so on: the number links the two rows and must differ for each result of a
        // test. The counter starts at 0 in each test, because GoogleTest builds a new fixture
        // object for it.
        const std::string number = "N" + std::to_string(++m_Results);
        // The values follow the column list, not the parameter list: race_int is bound before
        // race_class, while the helper takes raceClass first. Horse 7 and jockey 3 are fixed and
        // turn up again in the friends' best times. The tests use side 1 for the trainer and 2 for
        // the jockey, and classes 8, 7 and 6 for G1, G2 and G3.
        server.Store().Run(
            "INSERT INTO race_results(result_no, user_id, race_no, race_int, race_class, side, place, horse_no, "
            "jockey_id, record_time, race_time, created) VALUES(?, ?, ?, ?, ?, ?, ?, 7, 3, 0, ?, ?)",
            number, user, int64_t(race), int64_t(international), int64_t(raceClass), int64_t(side), int64_t(place),
            time, server.Now());
        server.Store().Run("INSERT INTO result_horses(result_no, horse_name, champ_no) VALUES(?, ?, ?)", number,
                           "1Horse " + champNo, champNo);
    }
    Answer Record(const std::string& frame) { return Ask(Service::Record, frame); }
    // The rows of a ranking reply from field first on, size fields each.
    static std::vector<std::vector<std::string>> Rows(const Answer& answer, size_t first, size_t size)
    {
        std::vector<std::vector<std::string>> rows;
        // An incomplete row at the end is dropped, and an answer shorter than first gives no rows.
        // With first 2, size 10 and 15 fields, i = 2 passes (12 <= 15) and i = 12 does not (22 >
        // 15), so one row results.
        for (size_t i = first; i + size <= answer.fields.size(); i += size)
            rows.emplace_back(answer.fields.begin() + long(i), answer.fields.begin() + long(i + size));
        return rows;
    }
    std::string Id(int64_t user) { return std::to_string(user); }

    int m_Results = 0;
};

TEST_F(StandingTest, TheWorldRankingIsComputedFromResultsAndPagedByAHundred)
{
    // 130 players: player k has k G3 wins on the trainer side; the best
    // have the most.
    std::vector<int64_t> players;
    // A player gets one win and then k % 7 - 1 more where that is positive: player 6 ends with 1 +
    // 5 = 6, players 7 and 8 with 1. Totals run from 1 to 6, and many players are tied.
    for (int k = 1; k <= 130; ++k)
    {
        players.push_back(Player("p" + std::to_string(k)));
        Result(players.back(), 1, 5, 6, 0, 1);
        for (int w = 1; w < k % 7; ++w)
            Result(players.back(), 1, 5, 6, 0, 1);
    }
    const int64_t star = Player("star");
    // Class 8 with the international flag counts as an International win and not as a G1: the
    // expected row has 1 and then 0. The star has no G3 win, yet stands above players with six.
    Result(star, 1, 50, 8, 1, 1);  // one International win leads
    Result(star, 2, 50, 8, 0, 1);  // and a G1 win on the jockey side
    // Start 11 is not the first rank of a page. The answer still begins at rank 1, so the server
    // gives the page that holds the asked rank (11 lies in 1 to 100).
    const Answer first = Record(FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "11"}}));
    ASSERT_EQ(first.status, "");
    using Row = msg::Ranking::Row;
    const auto rows = Rows(first, msg::Ranking::Reply::kRows, Row::kFields);
    ASSERT_EQ(rows.size(), size_t(msg::Ranking::Reply::kPageRows));
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", Id(star), "star", "1", "0", "0", "0", "1"}));
    EXPECT_EQ(rows[1][Row::kRank], "2");
    EXPECT_EQ(rows[1][Row::kG3], "6");  // the most G3 wins next
    // Starts behind the star, whose 0 G3 wins would break the falling order. Equal neighbours pass
    // because of the ties, and k + 1 < size() avoids an unsigned wrap when there are no rows.
    for (size_t k = 1; k + 1 < rows.size(); ++k)
        EXPECT_GE(std::stoll(rows[k][Row::kG3]), std::stoll(rows[k + 1][Row::kG3])) << k;

    const Answer second = Record(FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "101"}}));
    const auto more = Rows(second, msg::Ranking::Reply::kRows, Row::kFields);
    // 130 players and the star make 131; the first page took 100, which leaves 31.
    ASSERT_EQ(more.size(), 31u);
    EXPECT_EQ(more[0][Row::kRank], "101");
    EXPECT_EQ(more[30][Row::kRank], "131");
    EXPECT_EQ(Record(FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "991"}})).fields.size(), 0u);  // a page past the end

    const Answer jockey = Record(FrameOf<msg::Ranking>(msg::Ranking::kJockeyCode, {{req::Ranking::kStart, "1"}}));
    // The other 130 players have results on side 1 alone and do not appear here. The star now has
    // 0 International and 1 G1, so the two sides are counted apart.
    EXPECT_EQ(jockey.fields, (std::vector<std::string>{"1", Id(star), "star", "0", "1", "0", "0", "1"}));

    // What a position needs and does not hold is a system error.
    for (const char* bad : {"x", "", "1.5", "99999999999999999999"})
    {
        // "1.5" starts like a whole number but does not end as one, and twenty nines are more than
        // 64 bits can hold.
        const Answer refused = Record(FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, bad}}));
        EXPECT_EQ(refused.status, "E") << bad;
        EXPECT_EQ(refused.fields, std::vector<std::string>{"1"}) << bad;
    }
    EXPECT_EQ(Record(FrameOf<msg::ChampRanking>(msg::ChampRanking::kTrainerCode, {{req::ChampRanking::kStart, "1"},
                                                                                  {req::ChampRanking::kLocation, "here"}})).status, "E");
    EXPECT_EQ(Record(FrameOf<msg::History>(msg::History::kChampCode, {{req::History::kLocation, "x"}})).status, "E");
}

// The first season counts a result stored before anyone asked for the
// standings, a second or more before (it began at the moment of the first
// request, and a result of the second before was left out).
TEST_F(StandingTest, TheFirstSeasonCountsAResultStoredEarlierThatDay)
{
    const int64_t ann = Player("ann");
    // Must be stored before the clock moves, because Result stamps the row with the server's
    // present time. The first request for standings then comes two seconds after it.
    Result(ann, 1, 3, 8, 0, 1);
    server.AdvanceClock(2);
    const auto rows = Rows(Record(FrameOf<msg::ChampRanking>(msg::ChampRanking::kTrainerCode, {{req::ChampRanking::kStart, "1"},
                                                                                               {req::ChampRanking::kLocation, "0"}})),
                           msg::ChampRanking::Reply::kRows, msg::ChampRanking::Row::kFields);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][msg::ChampRanking::Row::kUserId], Id(ann));
    EXPECT_EQ(rows[0][msg::ChampRanking::Row::kG1], "1");
}

TEST_F(StandingTest, ChampionshipSeasonsFollowOneAnotherAndTheirWinnersMakeTheHistory)
{
    const int64_t ann = Player("ann"), bob = Player("bob");
    Result(ann, 1, 3, 8, 0, 1);  // a G1 win
    Result(bob, 1, 4, 7, 0, 1);  // a G2 win
    Result(bob, 1, 4, 7, 0, 1);
    Result(bob, 2, 4, 6, 0, 1);
    const Answer ranking = Record(FrameOf<msg::ChampRanking>(msg::ChampRanking::kTrainerCode, {{req::ChampRanking::kStart, "1"},
                                                                                               {req::ChampRanking::kLocation, "0"}}));
    ASSERT_EQ(ranking.status, "");
    using Page = msg::ChampRanking::Reply;
    using Row = msg::ChampRanking::Row;
    ASSERT_GE(ranking.fields.size(), size_t(Page::kRows));
    const std::string seasonStart = ranking.fields[Page::kSeasonStart];
    EXPECT_TRUE(IsDateText(seasonStart));
    const auto rows = Rows(ranking, Page::kRows, Row::kFields);
    ASSERT_EQ(rows.size(), 2u);
    // Rank, id, name, GI, GII, GIII, credits before coins, horses, list.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", Id(ann), "ann", "1", "0", "0", "40", "3", "0", ""}));
    // Bob is second in spite of two G2 wins against ann's one G1, so a higher grade outweighs a
    // larger number of lower ones.
    EXPECT_EQ(rows[1][Row::kUserId], Id(bob));
    EXPECT_EQ(Rows(Record(FrameOf<msg::ChampRanking>(msg::ChampRanking::kJockeyCode, {{req::ChampRanking::kStart, "1"},
                                                                                      {req::ChampRanking::kLocation, "0"}})), Page::kRows, Row::kFields).size(), 1u);
    EXPECT_EQ(Record(FrameOf<msg::History>(msg::History::kChampCode, {{req::History::kLocation, "0"}})).fields, (std::vector<std::string>{"0", "0"}));

    // A month on: a new season, the last one's winners in the history.
    server.AdvanceClock(31 * kDay);
    const Answer next = Record(FrameOf<msg::ChampRanking>(msg::ChampRanking::kTrainerCode, {{req::ChampRanking::kStart, "1"},
                                                                                            {req::ChampRanking::kLocation, "0"}}));
    // Both are texts, so this compares character by character and relies on a date form whose text
    // order is its order in time.
    EXPECT_GT(next.fields[Page::kSeasonStart], seasonStart);
    // The stored results keep their old time stamps and lie before the new season, so its table is
    // empty.
    EXPECT_EQ(Rows(next, Page::kRows, Row::kFields).size(), 0u);
    const Answer history = Record(FrameOf<msg::History>(msg::History::kChampCode, {{req::History::kLocation, "0"}}));
    // One winner a side: the trainer side's count and row, then the
    // jockey side's.
    using Winner = msg::History::ChampRow;
    constexpr size_t kTrainer = msg::History::Reply::kTrainerCount;
    // The jockey count has no fixed place: it stands behind the trainer side's count and rows. A
    // second trainer winner would move it on by another Winner::kFields.
    constexpr size_t kJockey = kTrainer + 1 + Winner::kFields;
    ASSERT_EQ(history.fields.size(), kJockey + 1 + Winner::kFields);
    EXPECT_EQ(history.fields[kTrainer], "1");
    EXPECT_EQ(history.fields[kTrainer + 1 + Winner::kUserId], Id(ann));
    EXPECT_EQ(history.fields[kTrainer + 1 + Winner::kRaces], "1");
    EXPECT_EQ(history.fields[kJockey], "1");
    EXPECT_EQ(history.fields[kJockey + 1 + Winner::kUserId], Id(bob));
    EXPECT_EQ(history.fields[kJockey + 1 + Winner::kG3], "1");

    // Horse championships cycle through their types.
    Handlers handlers(server);
    // The handlers are called directly here and not through a frame, so the test takes the store's
    // lock itself and holds it to its end.
    std::lock_guard lock(server.Store().Lock());
    const int32_t type = handlers.CurrentSeason("horse").type;
    EXPECT_EQ(type, 9);
    server.AdvanceClock(15 * kDay);
    EXPECT_EQ(handlers.CurrentSeason("horse").type, 10);
    // The season of type 9 ended within the fifteen days and is the one found in the past.
    EXPECT_EQ(handlers.PastSeasons("horse", 10).size(), 1u);
}

TEST_F(StandingTest, APlayersCupChampionshipStartsOnceAndItsRecordComesFromItsResults)
{
    // A real log-in instead of Player, because starting the cup checks that the device belongs to
    // the player.
    const NewPlayer player = LogIn("device-1");
    const std::string user = Id(player.id);
    auto start = [&] {
        return Record(FrameOf<msg::StartCup>({{req::StartCup::kVersion, "2.09"},
                                              {req::StartCup::kLang, "1"},
                                              {req::StartCup::kDevice, "device-1"},
                                              {req::StartCup::kDeviceModel, "model"},
                                              {req::StartCup::kUserId, user}}));
    };
    auto record = [&] { return Record(FrameOf<msg::CupChampRecord>({{req::CupChampRecord::kVersion, "2.09"},
                                                                    {req::CupChampRecord::kLang, "1"},
                                                                    {req::CupChampRecord::kUserId, user}})); };
    const Answer started = start();
    ASSERT_EQ(started.status, "");
    // The second field is the time left in minutes: a whole week is 7 * 24 * 60 = 10080.
    EXPECT_EQ(started.fields, (std::vector<std::string>{"0", std::to_string(7 * 24 * 60)}));
    Result(player.id, 1, 48, 8, 1, 1);  // an International win: 40
    Result(player.id, 1, 48, 8, 1, 3);  // the best place counts
    Result(player.id, 1, 2, 7, 0, 2);   // second in a G2: 8
    Result(player.id, 2, 60, 6, 0, 12); // far back in a G3: 1
    const Answer current = record();
    ASSERT_EQ(current.fields.size(), size_t(msg::CupRecord::kFields));
    // One character for each race, race n at index n - 1, and '0' where there is no result. Race
    // 48 won sets index 47 to '1', second in race 2 sets index 1 to '2', and place 12 in race 60
    // is written '9', as a place has one digit.
    std::string trainer(60, '0'), jockey(60, '0');
    trainer[47] = '1';
    trainer[1] = '2';
    jockey[59] = '9';
    // Five numbers and the race string for the trainer side, then the same for the jockey side.
    // The four counts hold wins: second place in the G2 adds 8 to the score (40 + 8 = 48) but
    // leaves its count at 0.
    EXPECT_EQ(current.fields, (std::vector<std::string>{"1", "0", "0", "0", "48", trainer, "0", "0", "0", "0", "1",
                                                        jockey}));
    const Answer again = start();
    EXPECT_EQ(again.status, "E");
    using Running = msg::StartCup::Running;
    // The refusal of a running championship carries the whole cup record behind its code, so the
    // score is read at an offset from kCupRecord.
    ASSERT_EQ(again.fields.size(), size_t(Running::kCupRecord + msg::CupRecord::kFields));
    EXPECT_EQ(again.fields[msg::Refusal::kCode], "2");
    EXPECT_EQ(again.fields[Running::kCupRecord + msg::CupRecord::kScore], "48");
    // The cup ranking carries the player; the device must be the player's.
    const Answer ranking = Record(FrameOf<msg::CupRanking>(msg::CupRanking::kTrainerCode, {{req::CupRanking::kStart, "1"},
                                                                                           {req::CupRanking::kLocation, "0"}}));
    using Row = msg::CupRanking::Row;
    constexpr size_t kFirst = msg::CupRanking::Reply::kRows;
    ASSERT_EQ(ranking.fields.size(), kFirst + Row::kFields);
    EXPECT_EQ(ranking.fields[kFirst + Row::kUserId], user);
    EXPECT_EQ(ranking.fields[kFirst + Row::kINT], "1");  // one International cup
    EXPECT_EQ(Record(FrameOf<msg::StartCup>({{req::StartCup::kVersion, "2.09"},
                                             {req::StartCup::kLang, "1"},
                                             {req::StartCup::kDevice, "device-9"},
                                             {req::StartCup::kDeviceModel, "model"},
                                             {req::StartCup::kUserId, user}})).fields,
              std::vector<std::string>{"1"});

    // A week on, the player's championship is over; a season that has not
    // begun cannot be started.
    server.AdvanceClock(8 * kDay);
    EXPECT_EQ(start().fields, std::vector<std::string>{"4"});
    {
        std::lock_guard lock(server.Store().Lock());
        server.Store().Run("INSERT INTO seasons(kind, type, starts_at, ends_at) VALUES('cup', 0, ?, ?)",
                           server.Now() + kDay, server.Now() + 30 * kDay);
    }
    // The same request got 4 a moment ago; the stored season that starts tomorrow turns the answer
    // into 3.
    EXPECT_EQ(start().fields, std::vector<std::string>{"3"});
}

TEST_F(StandingTest, FriendsAreAddedListedFoundBySocialIdAndRemoved)
{
    const NewPlayer me = LogIn("device-1");
    const NewPlayer other = LogIn("device-2");
    const NewPlayer third = LogIn("device-3");
    const std::string user = Id(me.id);
    // Adding takes the other player's login, whereas remove further down takes the numeric user
    // id.
    auto add = [&](const std::string& member) {
        return Record(FrameOf<msg::FriendAdd>({{req::FriendAdd::kVersion, "2.09"},
                                               {req::FriendAdd::kLang, "1"},
                                               {req::FriendAdd::kUserId, user},
                                               {req::FriendAdd::kMember, member}}));
    };
    auto list = [&] {
        return Record(FrameOf<msg::FriendList>({{req::FriendList::kVersion, "2.09"},
                                                {req::FriendList::kLang, "1"},
                                                {req::FriendList::kDevice, "device-1"},
                                                {req::FriendList::kDeviceModel, "model"},
                                                {req::FriendList::kUserId, user}}));
    };
    const Answer added = add(other.login);
    ASSERT_EQ(added.status, "");
    using Row = msg::FriendRow;
    ASSERT_EQ(added.fields.size(), size_t(Row::kList));
    EXPECT_EQ(added.fields[Row::kUserId], Id(other.id));
    struct Case
    {
        std::string member;
        const char* code;
    };
    // The first case depends on the add above: that player is a friend already, which gives 4.
    // One's own login and texts that are nobody's login, quotes included, give 3.
    const Case refusals[] = {
        {other.login, "4"}, {me.login, "3"}, {"NOONE.1", "3"}, {"x' OR '1'='1", "3"}, {"", "3"},
        {std::string(30, 'A'), "3"},
    };
    for (const Case& c : refusals)
        EXPECT_EQ(add(c.member).fields, std::vector<std::string>{c.code}) << c.member;

    Result(other.id, 1, 7, 8, 0, 1, 95000);
    Result(me.id, 1, 7, 8, 0, 1, 96000);
    Result(me.id, 1, 9, 8, 0, 1, 80000);
    Result(third.id, 1, 9, 8, 0, 1, 70000);  // not a friend
    const Answer friends = list();
    constexpr size_t kFriend = msg::FriendList::Reply::kRows;
    // Still one row, so none of the refused adds left a friendship behind.
    ASSERT_EQ(friends.fields.size(), kFriend + Row::kList);
    EXPECT_EQ(friends.fields[msg::FriendList::Reply::kCount], "1");
    EXPECT_EQ(friends.fields[kFriend + Row::kUserId], Id(other.id));
    EXPECT_EQ(friends.fields[kFriend + Row::kCareerG1], "1");  // a G1 win on the trainer side
    EXPECT_EQ(Record(FrameOf<msg::FriendList>({{req::FriendList::kVersion, "2.09"},
                                               {req::FriendList::kLang, "1"},
                                               {req::FriendList::kDevice, "device-2"},
                                               {req::FriendList::kDeviceModel, "model"},
                                               {req::FriendList::kUserId, user}})).fields,
              std::vector<std::string>{"1"});

    // Best times of the trainer side: the friend's 95000 in race 7, mine
    // in race 9 (the stranger's faster time does not count).
    const Answer times = Record(FrameOf<msg::FriendTimes>({{req::FriendTimes::kUserId, user},
                                                           {req::FriendTimes::kSide, "1"}}));
    // A count and then five fields for each race: race, user, horse, jockey, time. In race 7 the
    // friend's 95000 beats the player's own 96000; the second 7 is the horse number that Result
    // stores.
    EXPECT_EQ(times.fields, (std::vector<std::string>{"2", "7", Id(other.id), "7", "3", "95000", "9", user, "7", "3",
                                                      "80000"}));
    // The request numbers the sides differently from the stored results: 0 is accepted and finds
    // no times, while 2, which Result stores for the jockey side, is a system error.
    EXPECT_EQ(Record(FrameOf<msg::FriendTimes>({{req::FriendTimes::kUserId, user},
                                                {req::FriendTimes::kSide, "0"}})).fields, std::vector<std::string>{"0"});
    EXPECT_EQ(Record(FrameOf<msg::FriendTimes>({{req::FriendTimes::kUserId, user},
                                                {req::FriendTimes::kSide, "2"}})).status, "E");

    auto remove = [&](const std::string& id) {
        return Record(FrameOf<msg::FriendRemove>({{req::FriendRemove::kVersion, "2.09"},
                                                  {req::FriendRemove::kLang, "1"},
                                                  {req::FriendRemove::kUserId, user},
                                                  {req::FriendRemove::kFriend, id}}));
    };
    EXPECT_EQ(remove("abc").fields, std::vector<std::string>{"1"});
    EXPECT_EQ(remove(Id(other.id)).status, "");
    EXPECT_EQ(list().fields, std::vector<std::string>{"0"});

    // The social registration: coins for it once, friends by their ids.
    {
        std::lock_guard lock(server.Store().Lock());
        // Set directly because the third player has not registered. The registration below finds
        // friends by this column, so it must be filled first.
        server.Store().Run("UPDATE users SET fb_id = 'fb-third' WHERE id = ?", third.id);
    }
    auto social = [&](std::vector<std::string> ids, const std::string& count) {
        return Record(FriendRegisterFrame(me.id, "device-1", "fb-me", ids, count));
    };
    // Three ids, one of them known: the other two are passed over without a row or an error.
    const Answer registered = social({"fb-third", "fb-nobody", "x'--"}, "3");
    ASSERT_EQ(registered.status, "");
    using Registered = msg::FriendRegister::Reply;
    ASSERT_EQ(registered.fields.size(), size_t(Registered::kRows + Row::kSocial));
    // None to start, then the 4 the game's free-diamonds notice promises.
    EXPECT_EQ(registered.fields[Registered::kCoins], "4");
    EXPECT_EQ(registered.fields[Registered::kRows + Row::kUserId], Id(third.id));
    EXPECT_EQ(registered.fields[Registered::kRows + Row::kSocialId], "fb-third");
    // A second registration is accepted and leaves the coins at 4, so the reward is not paid
    // again.
    EXPECT_EQ(social({}, "0").fields[Registered::kCoins], "4");
    // Too few ids for the count, too many, a negative count and one that is no number. The first
    // pair spells out its type, from which the other braces take theirs.
    for (const auto& [ids, count] : {std::pair<std::vector<std::string>, std::string>{{"a"}, "2"},
                                     {{"a", "b"}, "1"},
                                     {{}, "-1"},
                                     {{}, "x"}})
        EXPECT_EQ(social(ids, count).fields, std::vector<std::string>{"1"}) << count;
    // The friend counted here is the third player, added by the registration after the other one
    // was removed.
    EXPECT_EQ(list().fields[msg::FriendList::Reply::kCount], "1");
}
}
}
