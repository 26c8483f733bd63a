// Race results against a forging client: a result names the race of its
// data check and takes its class from the server's programme, no time is
// faster than the race model can run, and no more results are taken than
// races could have been run.
#include <string>
#include <vector>

#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"
#include "Tools/GameServer/ServerHorses.h"
#include "Tools/GameServer/ServerRaces.h"

namespace gameserver
{
namespace
{
class RaceResultTest : public ServerTest
{
protected:
    // The clock moves only as a test steps it: a result one second short of
    // its race must stay short however slowly the machine runs.
    void SetUp() override
    {
        ServerTest::SetUp();
        server.HoldClock();
    }
    // The result of the check's race as the game reports it: the race
    // number, international mark and class, the place, the record time and
    // the race time.
    struct Reported
    {
        std::string race = "12";
        std::string international = "0";
        std::string raceClass = "8";
        std::string place = "1";
        int64_t record = 0;
        int64_t time = 0;
        // The horse the result names: its championship number and name.
        std::string champNo = "12345678";
        std::string name = "1Star";
    };
    Answer Result(int64_t user, const std::string& resultNo, const Reported& reported)
    {
        using Q = req::RaceResult;
        return Ask(Service::Racing,
                   FrameOf<msg::RaceResult>({{1, "ab"},
                                             {Q::kUserId, std::to_string(user)},
                                             {Q::kChampNo, reported.champNo},
                                             {Q::kHorseName, reported.name},
                                             {Q::kRace, reported.race},
                                             {Q::kRaceINT, reported.international},
                                             {Q::kRaceClass, reported.raceClass},
                                             {Q::kResultNo, resultNo},
                                             {Q::kRider, "2"},
                                             {Q::kPlace, reported.place},
                                             {Q::kRecordTime, std::to_string(reported.record)},
                                             {Q::kRaceTime, std::to_string(reported.time)},
                                             {Q::kRaceTime + 1, "ab"}},
                                            "1"));
    }
    // A data check of race 12; its result number.
    std::string Check(const NewPlayer& player)
    {
        const std::string key = "K" + RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 9);
        const std::string held =
            server.Store().QueryText("SELECT save_key FROM users WHERE id = ?", player.id).value_or("");
        const Answer check = DataCheck(player.id, held, key);
        using P = msg::DataCheck::Reply;
        EXPECT_EQ(check.status, "") << (check.fields.empty() ? "" : check.fields[P::kResultNo]);
        return check.fields.empty() ? std::string() : check.fields[P::kResultNo];
    }
    int64_t Results(int64_t user)
    {
        return *server.Store().QueryInt("SELECT COUNT(*) FROM race_results WHERE user_id = ?", user);
    }
    // The fastest the model runs race 12.
    static int64_t Fastest()
    {
        const ProgrammeRace race = *ProgrammeRaceOf(12);
        return FastestRaceTime(race.land, race.distance);
    }
};

TEST_F(RaceResultTest, AResultTakesItsRaceFromItsCheckAndItsClassFromTheProgramme)
{
    ScopedLogCapture log;
    const NewPlayer player = LogIn("device-1");
    const ProgrammeRace race = *ProgrammeRaceOf(12);
    // Race 12 of the programme is no international race.
    ASSERT_EQ(race.international, 0);
    std::string resultNo = Check(player);
    server.AdvanceClock(ShortestRaceSeconds());
    // Another race than the check's.
    Reported other;
    other.race = "13";
    other.time = Fastest() + 5000;
    EXPECT_EQ(Result(player.id, resultNo, other).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(log.Count("another race than its check"), 1);
    // The check's race reported as an international G1: stored as the
    // programme has it.
    Reported forged;
    forged.international = "1";
    forged.raceClass = "8";
    forged.time = Fastest() + 5000;
    EXPECT_EQ(Result(player.id, resultNo, forged).status, "");
    Statement row = server.Store().Query("SELECT race_no, race_int, race_class FROM race_results WHERE result_no = ?",
                                         resultNo);
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Int(0), 12);
    EXPECT_EQ(row.Int(1), race.international);
    EXPECT_EQ(row.Int(2), race.raceClass);
}

TEST_F(RaceResultTest, NoTimeIsFasterThanTheRaceModelRunsTheRace)
{
    const NewPlayer player = LogIn("device-1");
    const int64_t fastest = Fastest();
    // A race of metres run at no more than 22 metres a second, and at more
    // than 18: the bound is the model's, not a guess far from it.
    const ProgrammeRace race = *ProgrammeRaceOf(12);
    EXPECT_GT(fastest, race.distance * 1000 / 22);
    EXPECT_LT(fastest, race.distance * 1000 / 18);
    struct Case
    {
        int64_t record, time;
        bool taken;
    };
    const Case cases[] = {{0, 1, false},           {1, fastest, false},      {0, fastest - 1, false},
                          {fastest - 1, fastest, false}, {0, fastest, true}, {fastest, fastest + 3, true},
                          {0, -8, true},           {0, 0, true}};
    for (const Case& c : cases)
    {
        const std::string resultNo = Check(player);
        server.AdvanceClock(ShortestRaceSeconds());
        Reported reported;
        reported.record = c.record;
        reported.time = c.time;
        const Answer answer = Result(player.id, resultNo, reported);
        EXPECT_EQ(answer.status, c.taken ? "" : "E") << c.record << " " << c.time;
    }
    EXPECT_EQ(Results(player.id), 4);
    EXPECT_EQ(*server.Store().QueryInt("SELECT MIN(race_time) FROM race_results WHERE race_time > 0"), fastest);
}

TEST_F(RaceResultTest, NoMoreResultsAreTakenThanRacesCouldHaveBeenRun)
{
    ScopedLogCapture log;
    const NewPlayer player = LogIn("device-1");
    Reported won;
    won.time = Fastest() + 2000;
    // Checks by the dozen, then their results at once: one race could be
    // run meanwhile.
    std::vector<std::string> checks;
    for (int k = 0; k < 20; ++k)
        checks.push_back(Check(player));
    server.AdvanceClock(ShortestRaceSeconds());
    int taken = 0;
    for (const std::string& resultNo : checks)
        taken += Result(player.id, resultNo, won).status == "" ? 1 : 0;
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(Results(player.id), 1);
    // A result sooner after its check than a race takes.
    const std::string soon = Check(player);
    server.AdvanceClock(ShortestRaceSeconds() - 1);
    EXPECT_EQ(Result(player.id, soon, won).fields, std::vector<std::string>{"1"});
    EXPECT_GE(log.Count("sooner than its race"), 1);
    // In time it is taken, and sent again (its reply was lost) it gets the
    // same answer and counts once.
    server.AdvanceClock(1);
    EXPECT_EQ(Result(player.id, soon, won).status, "");
    EXPECT_EQ(Result(player.id, soon, won).status, "");
    EXPECT_EQ(Results(player.id), 2);
    // A race a minute: sixty results take an hour, not a second.
    for (int k = 0; k < 5; ++k)
    {
        const std::string resultNo = Check(player);
        server.AdvanceClock(60);
        EXPECT_EQ(Result(player.id, resultNo, won).status, "") << k;
    }
    EXPECT_EQ(Results(player.id), 7);
}

// One account with one horse reports results under horses it does not
// have, with names far longer than any: the horse championship counts the
// horse each result's check proved, under its own number and name.
TEST_F(RaceResultTest, AResultCountsForTheHorseItsCheckProvedWhateverHorseItNames)
{
    const NewPlayer player = LogIn("device-1");
    Statement held = server.Store().Query("SELECT champ_no, horse_no FROM horses WHERE user_id = ?", player.id);
    ASSERT_TRUE(held.Step());
    const std::string champNo = held.Text(0);
    const int32_t horseNo = int32_t(held.Int(1));
    // Stored as the championship pages draw it: the font of the name's
    // language first (1, the English column, for an English player).
    const std::string named = ToDigitString("1" + FromDigitString(TableHorseName(horseNo, 1)));
    for (const char* madeUp : {"11111111", "22222222", "33333333"})
    {
        const std::string resultNo = Check(player);
        server.AdvanceClock(60);
        Reported reported;
        reported.time = Fastest() + 2000;
        reported.champNo = madeUp;
        reported.name = ToDigitString(std::string(4000, 'X'));
        ASSERT_EQ(Result(player.id, resultNo, reported).status, "") << madeUp;
    }
    // The game's own name of the horse in another language of the table is
    // kept as it sent it.
    std::string otherName;
    int32_t otherColumn = 0;
    for (int32_t column = 2; column <= kTableNameColumns && otherName.empty(); ++column)
        if (!TableHorseField(horseNo, column).empty() && TableHorseField(horseNo, column) != TableHorseName(horseNo, 1))
        {
            otherName = TableHorseField(horseNo, column);
            otherColumn = column;
        }
    ASSERT_FALSE(otherName.empty()) << "table horse " << horseNo << " has its English name only";
    const std::string resultNo = Check(player);
    server.AdvanceClock(60);
    Reported own;
    own.time = Fastest() + 2000;
    own.champNo = champNo;
    own.name = ToDigitString(FromDigitString(otherName));
    ASSERT_EQ(Result(player.id, resultNo, own).status, "");
    Statement rows = server.Store().Query("SELECT champ_no, horse_name FROM result_horses ORDER BY rowid");
    std::vector<std::pair<std::string, std::string>> horses;
    while (rows.Step())
        horses.emplace_back(rows.Text(0), rows.Text(1));
    ASSERT_EQ(horses.size(), 4u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(horses[k], std::make_pair(champNo, named)) << k;
    EXPECT_EQ(horses[3],
              std::make_pair(champNo, ToDigitString(std::to_string(otherColumn) + FromDigitString(otherName))));
}
}
}
