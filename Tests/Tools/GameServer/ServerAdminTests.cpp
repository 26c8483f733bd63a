// The admin command: tournaments, events and card codes added to a store
// and then played through the server's messages; bad arguments named and
// nothing changed.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Tests/Support/HongKongClock.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"
#include "Tools/GameServer/ServerAdmin.h"

namespace gameserver
{
namespace
{
class AdminTest : public ServerTest
{
protected:
    int Admin(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--db", options.databasePath});
        out.clear();
        error.clear();
        return RunAdmin(arguments, server.Now(), out, error);
    }
    int64_t Count(const char* table)
    {
        return *server.Store().QueryInt((std::string("SELECT COUNT(*) FROM ") + table).c_str());
    }
    std::string out, error;
};

TEST_F(AdminTest, ATournamentAddedIsScheduledAndTakesRegistrations)
{
    const int64_t before = server.Now();
    ASSERT_EQ(Admin({"add-tournament", "--description", "Local Cup", "--register-minutes", "30", "--stage-minutes",
                     "5", "--prizes", "100,200,300"}),
              0)
        << error;
    EXPECT_NE(out.find("tournament 1 added"), std::string::npos) << out;
    // The clock may tick between the command and this read: registration
    // closes on the first whole minute of the half hour from the command.
    const int64_t after = server.Now();
    {
        Statement row =
            server.Store().Query("SELECT no, register_at, begin_card_at, final_at, pay_at, prizes FROM tournaments");
        ASSERT_TRUE(row.Step());
        EXPECT_EQ(row.Int(0), 1);
        const int64_t closes = row.Int(1);
        EXPECT_EQ(closes % 60, 0);
        EXPECT_GE(closes, before + 30 * 60);
        EXPECT_LT(closes, after + 31 * 60);
        EXPECT_EQ(row.Int(2), closes + 5 * 60);
        EXPECT_EQ(row.Int(3), closes + 40 * 60);
        EXPECT_EQ(row.Int(4), closes + 45 * 60);
        EXPECT_EQ(row.Text(5), "100,200,300");
    }
    // The next one takes the next number; --unless-open adds none while
    // one of its distance takes registrations, and one of another.
    ASSERT_EQ(Admin({"add-tournament", "--no", "7"}), 0) << error;
    ASSERT_EQ(Admin({"add-tournament"}), 0) << error;
    EXPECT_NE(out.find("tournament 8 added"), std::string::npos) << out;
    ASSERT_EQ(Admin({"add-tournament", "--unless-open"}), 0) << error;
    EXPECT_NE(out.find("none added"), std::string::npos) << out;
    EXPECT_EQ(Count("tournaments"), 3);
    ASSERT_EQ(Admin({"add-tournament", "--unless-open", "--distance", "1200"}), 0) << error;
    EXPECT_NE(out.find("tournament 9 added"), std::string::npos) << out;
    ASSERT_EQ(Admin({"add-tournament", "--unless-open", "--distance", "1200"}), 0) << error;
    EXPECT_NE(out.find("none added"), std::string::npos) << out;
    EXPECT_EQ(Count("tournaments"), 4);

    const Answer schedule = Ask(Service::Record, FrameOf<msg::Schedule>({{req::Schedule::kLang, "1"}}));
    ASSERT_EQ(schedule.status, "");
    using Row = msg::Schedule::Row;
    constexpr size_t kFirst = msg::Schedule::Reply::kRows;
    ASSERT_GT(schedule.fields.size(), kFirst + Row::kDescription);
    EXPECT_EQ(schedule.fields[msg::Schedule::Reply::kCount], "4");
    EXPECT_EQ(schedule.fields[kFirst + Row::kNo], "1");
    EXPECT_EQ(FromDigitString(schedule.fields[kFirst + Row::kDescription]), "Local Cup");
    const NewPlayer player = LogIn();
    std::string horse;
    for (int k = 0; k < 48; ++k)
        horse += "1/";
    EXPECT_EQ(Ask(Service::Record,
                  FrameOf<msg::Register>({{req::Register::kTournament, "1"},
                                          {req::Register::kUserId, std::to_string(player.id)},
                                          {req::Register::kHorse, horse}}))
                  .status,
              "");
}

// The schedule gives its dates as whole minutes from the moment it is
// asked for, which the game adds to its own clock: the moment the game
// works out lies at the date or within the minute after it (never before:
// a stage would open on the game while the server still refuses its
// races), and a date on a whole minute reads as that minute, before and
// after it has passed, however many seconds into a minute the schedule
// is asked for.
TEST_F(AdminTest, TheScheduleDatesReadAsTheirOwnMinuteWhenEverTheyAreAskedFor)
{
    server.HoldClock();
    ASSERT_EQ(Admin({"add-tournament", "--register-minutes", "20", "--stage-minutes", "4"}), 0) << error;
    const int64_t closes = *server.Store().QueryInt("SELECT register_at FROM tournaments");
    const int64_t opens = *server.Store().QueryInt("SELECT begin_at FROM tournaments");
    ASSERT_EQ(closes % 60, 0);
    const int64_t start = server.Now();
    // Asked for at every second of one minute well before the close, and
    // at seconds just before, at and after the close and the opening.
    std::vector<int64_t> moments;
    for (int64_t s = 0; s < 60; ++s)
        moments.push_back(start + 60 + s);
    for (const int64_t moment : {closes - 61, closes - 1, closes, closes + 1, closes + 59, closes + 60, closes + 119,
                                 opens - 1, opens + 1, opens + 30})
        moments.push_back(moment);
    for (const int64_t moment : moments)
    {
        server.AdvanceClock(moment - server.Now());
        const Answer schedule = Ask(Service::Record, FrameOf<msg::Schedule>({{req::Schedule::kLang, "1"}}));
        ASSERT_EQ(schedule.status, "");
        using Row = msg::Schedule::Row;
        constexpr int kFirst = msg::Schedule::Reply::kRows;
        ASSERT_GT(schedule.fields.size(), size_t(kFirst + Row::kBeginRace));
        for (const auto& [field, date] :
             {std::pair{kFirst + Row::kRegisterClose, closes}, std::pair{kFirst + Row::kBeginRace, opens}})
        {
            int64_t minutes = 0;
            ASSERT_TRUE(ParseInt64(schedule.fields[size_t(field)], minutes));
            const int64_t read = moment + minutes * 60;
            EXPECT_GE(read, date) << "asked " << moment - start << " s after the start, field " << field;
            EXPECT_LT(read, date + 60) << "asked " << moment - start << " s after the start, field " << field;
        }
    }
}

// The game's list has rows for ten tournaments: the schedule lists the ten
// latest, so a new one open for registration is never pushed off by older
// ones still listed.
TEST_F(AdminTest, TheScheduleListsTheTenLatestTournaments)
{
    for (int k = 0; k < 13; ++k)
        ASSERT_EQ(Admin({"add-tournament", "--description", "Cup " + std::to_string(k + 1)}), 0) << error;
    const Answer schedule = Ask(Service::Record, FrameOf<msg::Schedule>({{req::Schedule::kLang, "1"}}));
    ASSERT_EQ(schedule.status, "");
    using Row = msg::Schedule::Row;
    constexpr size_t kFirst = msg::Schedule::Reply::kRows;
    ASSERT_EQ(schedule.fields.size(), kFirst + Row::kFields * 10u);
    EXPECT_EQ(schedule.fields[msg::Schedule::Reply::kCount], "10");
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(schedule.fields[kFirst + size_t(Row::kFields * row + Row::kNo)], std::to_string(4 + row))
            << "row " << row + 1;
}

TEST_F(AdminTest, AnEventAddedRunsAndACardCodeGivesItsHorse)
{
    ASSERT_EQ(Admin({"add-event", "--type", "2", "--starts-in", "-10", "--lasts", "60"}), 0) << error;
    ASSERT_EQ(Admin({"add-event", "--type", "2", "--unless-open"}), 0) << error;
    EXPECT_EQ(Count("events"), 1);
    const Answer events = Ask(Service::Other, FrameOf<msg::Events>({}));
    ASSERT_EQ(events.status, "");
    using E = msg::EventList;
    constexpr size_t kFirst = msg::Events::Reply::kEvents + 1;
    ASSERT_GE(events.fields.size(), kFirst + E::kFields);
    EXPECT_EQ(events.fields[msg::Events::Reply::kEvents], "1");
    EXPECT_EQ(events.fields[kFirst + E::kType], "2");

    ASSERT_EQ(Admin({"add-card", "--code", "SPRING24", "--horse", "12"}), 0) << error;
    const NewPlayer player = LogIn("device-1");
    const Answer card = Ask(Service::BuyHorse, FrameOf<msg::CardCode>({{req::CardCode::kVersion, "2.09"},
                                                                       {req::CardCode::kLang, "1"},
                                                                       {req::CardCode::kDevice, "device-1"},
                                                                       {req::CardCode::kUserId, std::to_string(player.id)},
                                                                       {req::CardCode::kCardCode, "SPRING24"}}));
    ASSERT_EQ(card.status, "");
    EXPECT_EQ(card.fields.at(msg::CardCode::Reply::kHorseNo), "12");
}

// The game shows an event's start and end under its note "HKT=GMT+8": the
// server writes them on Hong Kong's clock, whatever zone it runs in (here
// UTC, as a server machine often is).
TEST_F(AdminTest, TheEventsStartAndEndAreWrittenOnHongKongsClock)
{
    auto utc = std::make_unique<ScopedEnvironment>("TZ", "UTC0");
    tzset();
    ASSERT_EQ(Admin({"add-event", "--type", "2", "--starts-in", "-30", "--lasts", "90"}), 0) << error;
    const int64_t starts = *server.Store().QueryInt("SELECT starts_at FROM events");
    const int64_t ends = *server.Store().QueryInt("SELECT ends_at FROM events");
    const Answer events = Ask(Service::Other, FrameOf<msg::Events>({}));
    utc.reset();
    tzset();
    ASSERT_EQ(events.status, "");
    using E = msg::EventList;
    constexpr size_t kFirst = msg::Events::Reply::kEvents + 1;
    ASSERT_GE(events.fields.size(), kFirst + E::kFields);
    EXPECT_EQ(events.fields[kFirst + E::kStart], HongKongClockText(starts));
    EXPECT_EQ(events.fields[kFirst + E::kEnd], HongKongClockText(ends));
    EXPECT_NE(out.find(HongKongClockText(starts) + " to " + HongKongClockText(ends) + " (HKT)"), std::string::npos) << out;
}

TEST_F(AdminTest, BadArgumentsAreNamedAndChangeNothing)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"add-nothing"}, "unknown admin command add-nothing"},
        {{"add-tournament", "--distance", "1600x"}, "bad value for --distance"},
        {{"add-tournament", "--class", "9"}, "bad value for --class"},
        {{"add-tournament", "--register-minutes", "9223372036854775807"}, "bad value for --register-minutes"},
        {{"add-tournament", "--prizes", "1,x"}, "bad value for --prizes"},
        {{"add-tournament", "--description", ""}, "bad value for --description"},
        {{"add-tournament", "--no", "1", "--no", "2"}, "bad argument --no"},
        {{"add-tournament", "--stage-minutes"}, "no value for --stage-minutes"},
        {{"add-tournament", "--port", "1"}, "bad argument --port"},
        {{"add-event"}, "add-event needs --type"},
        {{"add-event", "--type", "2", "--lasts", "0"}, "bad value for --lasts"},
        {{"add-card", "--code", "SPRING24"}, "add-card needs --horse"},
        {{"add-card", "--code", "bad code", "--horse", "12"}, "add-card needs --code"},
        {{"add-card", "--code", "OK1", "--horse", "863"}, "bad value for --horse"},
        {{"add-card", "--code", "x' OR '1'='1", "--horse", "1"}, "add-card needs --code"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Admin(c.arguments), 2) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(Count("tournaments"), 0);
    EXPECT_EQ(Count("events"), 0);
    EXPECT_EQ(Count("card_codes"), 0);
    ASSERT_EQ(Admin({"add-card", "--code", "ONCE", "--horse", "3"}), 0) << error;
    EXPECT_EQ(Admin({"add-card", "--code", "ONCE", "--horse", "4"}), 2);
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
    ASSERT_EQ(Admin({"add-tournament", "--no", "4"}), 0) << error;
    EXPECT_EQ(Admin({"add-tournament", "--no", "4"}), 2);
    std::string ignored;
    EXPECT_EQ(RunAdmin({"--db", (folder / "no-such-folder" / "x.db").string(), "add-card", "--code", "A", "--horse", "1"},
                       server.Now(), ignored, error),
              1);
    EXPECT_NE(error.find("cannot open the database"), std::string::npos) << error;
}
}
}
