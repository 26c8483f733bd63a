// The game server as outside input meets it: requests that do not read,
// that come to the wrong service, lack their check key or time, or have
// the wrong size; accounts (hashed passwords, the device binding, bound
// parameters), online races grouped eight to a field with one seed, the
// data-check keys, a restart on the same store; and the wire's helpers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "Game/RunF.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"
#include "Tools/GameServer/PasswordHash.h"
#include "Tools/GameServer/ServerHorses.h"

namespace gameserver
{
namespace
{
TEST(ServerWireTest, DigitStringsRoundTripAndDatesHaveTheGamesForm)
{
    for (const std::string& text : {std::string("Plain"), std::string("\xE9\xA6\xAC \xE3\x81\x82"), std::string("x")})
    {
        const std::string digits = ToDigitString(text);
        EXPECT_EQ(digits.back(), kDigitEnd);
        EXPECT_EQ(FromDigitString(digits), text);
    }
    EXPECT_EQ(ToDigitString(""), "");
    EXPECT_EQ(FromDigitString("plain text"), "plain text");
    EXPECT_EQ(FromDigitString(std::string("9 065\x1D")), "");
    EXPECT_TRUE(IsDateText(DateText(1718101230)));
    EXPECT_FALSE(IsDateText("2024/6/11 10:20:30"));
    int64_t value = 0;
    EXPECT_TRUE(ParseInt64("-42", value));
    EXPECT_EQ(value, -42);
    for (const char* bad : {"", "4x", " 4", "1e3", "99999999999999999999"})
        EXPECT_FALSE(ParseInt64(bad, value)) << bad;
}

TEST(ServerWireTest, PasswordsAreRandomAndStoredAsSaltedHashes)
{
    const std::string password = NewPassword();
    EXPECT_EQ(password.size(), 20u);
    EXPECT_NE(NewPassword(), password);
    const PasswordHash first = HashPassword(password);
    const PasswordHash second = HashPassword(password);
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.hash, second.hash);
    EXPECT_TRUE(VerifyPassword(password, first));
    EXPECT_TRUE(VerifyPassword(password, second));
    EXPECT_FALSE(VerifyPassword(password + "x", first));
    EXPECT_FALSE(VerifyPassword(password, PasswordHash{}));
}

TEST_F(ServerTest, RequestsThatCannotBeReadGetNoReply)
{
    ScopedLogCapture log;
    const std::string secret = "SecretInThePayload";
    constexpr int kGiftUser = msg::GiftList::Request::kUserId;
    constexpr int kGiftCheck = msg::GiftList::Request::kCheck;
    struct Case
    {
        Service service;
        std::string request;
        const char* why;
    };
    const Case cases[] = {
        {Service::Other, "no separator", "no separator"},
        {Service::Other, std::string("U04") + kSep + "not scrambled", "does not unscramble"},
        {Service::Other, Frame("Z77", {"ab", secret}, 3), "unknown send code"},
        {Service::Record, FrameOf<msg::GiftList>({{req::GiftList::kUserId, "1"}}), "another service"},
        {Service::Other, Frame(msg::GiftList::kCode, PayloadOf<msg::GiftList>({{kGiftUser, "1"}, {kGiftCheck, "bad1"}}), 0),
         "no check key"},
        {Service::Other,
         Frame(msg::GiftList::kCode,
               PayloadOf<msg::GiftList>({{kGiftUser, "1"}, {kGiftCheck, "Key"}, {kGiftCheck + 1, "today"},
                                         {kGiftCheck + 2, secret}}),
               0),
         "no request time"},
    };
    const uint64_t refused = server.Refused();
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Ask(c.service, c.request).answered) << c.why;
        EXPECT_GT(log.Count(c.why), 0) << c.why;
    }
    EXPECT_EQ(server.Refused(), refused + 6);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(ServerTest, APayloadOfTheWrongSizeIsASystemError)
{
    const NewPlayer player = LogIn();
    // Its check key where the message has it, and one field too many.
    const Answer answer =
        Ask(Service::Other, FrameOf<msg::GiftList>(msg::GiftList::kCode,
                                                   {{req::GiftList::kUserId, std::to_string(player.id)}},
                                                   "ab", msg::GiftList::Request::kFields + 1));
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.key.rfind("CheckKey", 0), 0u) << answer.key;
    EXPECT_EQ(answer.status, "E");
    EXPECT_EQ(answer.fields, std::vector<std::string>{"1"});
}

TEST_F(ServerTest, RepliesEchoTheKeyWithATimeAheadOfTheClock)
{
    const NewPlayer player = LogIn();
    const Answer answer = Ask(
        Service::Other, FrameOf<msg::GiftList>({{req::GiftList::kUserId, std::to_string(player.id)}}));
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.code, msg::GiftList::kCode);
    EXPECT_EQ(answer.key.rfind("CheckKey", 0), 0u) << answer.key;
    EXPECT_GT(answer.time, RequestTimeText(server.Now()));
    EXPECT_EQ(answer.status, "");
    EXPECT_EQ(answer.fields, std::vector<std::string>{"0"});
}

TEST_F(ServerTest, AccountsTakeTheirPasswordDeviceAndNoInjectedText)
{
    const NewPlayer player = LogIn("device-1");
    ASSERT_GT(player.id, 0);
    auto known = [&](const std::string& login, const std::string& password) {
        return Ask(Service::Login, LogInFrame(LogInFields("device-1", login, password)));
    };
    EXPECT_EQ(known(player.login, player.password).status, "");
    EXPECT_EQ(known(player.login, player.password + "x").fields, std::vector<std::string>{"1"});
    EXPECT_EQ(known("x' OR '1'='1", player.password).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(known(player.login + "' --", player.password).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM users"), 1);

    // A message that names its device must come from the account's.
    auto buy = [&](const std::string& device) {
        using Q = msg::BuyHorse::Request;
        return Ask(Service::BuyHorse, FrameOf<msg::BuyHorse>({{Q::kVersion, "2.09"},
                                                              {Q::kLang, "1"},
                                                              {Q::kDevice, device},
                                                              {Q::kDeviceModel, "model"},
                                                              {Q::kUserId, std::to_string(player.id)}}));
    };
    EXPECT_EQ(buy("device-2").fields, std::vector<std::string>{"1"});
    // A new account has no coins; these pay for the horse.
    {
        std::lock_guard<std::recursive_mutex> lock(server.Store().Lock());
        server.Store().Run("UPDATE users SET coins = 20 WHERE id = ?", player.id);
    }
    const Answer bought = buy("device-1");
    EXPECT_EQ(bought.status, "");
    EXPECT_EQ(bought.fields.size(), size_t(msg::BuyHorse::Reply::kHorse + msg::HorseForm::kFields));
    server.Store().Run("UPDATE users SET blocked = 1 WHERE id = ?", player.id);
    EXPECT_EQ(buy("device-1").fields, std::vector<std::string>{"B"});
}

// A new account's reply carries no coins, so the game starts the account
// at 0; the account holds 0 as well, and the next log-in says so (it said
// 20, which appeared from nowhere after the first restart).
TEST_F(ServerTest, ANewAccountHoldsTheCoinsItsFirstLogInShowed)
{
    const NewPlayer player = LogIn("device-1");
    const Answer known = Ask(Service::Login, LogInFrame(LogInFields("device-1", player.login, player.password)));
    ASSERT_EQ(known.status, "");
    ASSERT_GT(known.fields.size(), size_t(msg::LogIn::KnownReply::kCoins));
    EXPECT_EQ(known.fields[msg::LogIn::KnownReply::kCoins], "0") << "the coins of a new account";
    EXPECT_EQ(*server.Store().QueryInt("SELECT coins FROM users WHERE id = ?", player.id), 0);
}

// A new horse's period code, read by the game's career rule, keeps the
// horse rising through its first ten races and at its peak for five more
// before it declines. The code's two lengths count races: read as years
// (3 to 5, then 2 to 4) they had a stable's first horse past its peak, and
// the trainer advising its retirement, after five to nine races.
TEST(NewHorseTest, ANewHorseRisesThroughItsFirstTenRacesAndPeaksBeforeItDeclines)
{
    std::set<std::string> periods;
    for (int draw = 0; draw < 300; ++draw)
    {
        const std::vector<std::string> form = NewHorseForm(1 + draw % 50, 1, "2027/01/01 00:00:00", "1");
        ASSERT_EQ(form.size(), size_t(msg::HorseForm::kFields));
        const std::string& period = form[msg::HorseForm::kPeriod];
        ASSERT_EQ(period.size(), 5u) << period;
        periods.insert(period);
        const vx::String code(period);
        for (int32_t races = 0; races <= 10; ++races)
            EXPECT_EQ(RunF::CheckHorseStatus(races, code, 2), 1) << period << " after " << races << " races";
        int32_t declines = 0;
        while (declines < 100 && RunF::CheckHorseStatus(declines, code, 2) != 3)
            ++declines;
        EXPECT_GE(declines, 16) << period;
        EXPECT_LE(declines, 26) << period;
        // The life class still ends the career by age.
        EXPECT_EQ(RunF::CheckHorseStatus(0, code, 10), 3) << period;
    }
    EXPECT_GT(periods.size(), 10u) << "the period codes are drawn";
}

// The log-in replies give the game its pages' address (the server's base
// with the language the game logs in with) and the flag that shows the
// question and news buttons; a server that serves no pages gives no
// address and hides the buttons.
TEST_F(ServerTest, TheLogInRepliesNameThePagesInThePlayersLanguageOrHideTheirButtons)
{
    struct Case
    {
        const char* lang;
        const char* pages;
    };
    const Case cases[] = {{"1", "1"}, {"3", "3"}, {"5", "5"}, {"9", "5"}, {"0", "1"}, {"x", "1"}};
    const std::string base = "http://127.0.0.1:18031/pages/";
    for (const bool serves : {false, true})
    {
        SCOPED_TRACE(serves ? "a server with pages" : "a server without pages");
        server.Stop();
        options.infoLink = serves ? base : "";
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string("language ") + c.lang);
            const auto expectPages = [&](const Answer& answer, size_t linkAt, size_t flagAt) {
                ASSERT_GT(answer.fields.size(), flagAt);
                EXPECT_EQ(answer.fields[linkAt], serves ? base + c.pages + "/" : "");
                EXPECT_EQ(answer.fields[flagAt], serves ? "0" : "1");
            };
            using New = msg::LogIn::NewReply;
            using Known = msg::LogIn::KnownReply;
            const std::string device = std::string("device-") + (serves ? "p" : "n") + c.lang;
            Named fields = LogInFields(device);
            fields.push_back({req::LogIn::kLang, c.lang});
            const Answer fresh = Ask(Service::Login, LogInFrame(fields));
            ASSERT_EQ(fresh.status, "N");
            ASSERT_GT(fresh.fields.size(), size_t(New::kStopIOSZera));
            expectPages(fresh, New::kInfoLink, New::kStopIOSZera);
            fields = LogInFields(device, fresh.fields[New::kMemberId], fresh.fields[New::kPassword]);
            fields.push_back({req::LogIn::kLang, c.lang});
            const Answer known = Ask(Service::Login, LogInFrame(fields));
            ASSERT_EQ(known.status, "");
            expectPages(known, Known::kInfoLink, Known::kStopIOSZera);
        }
    }
}

TEST_F(ServerTest, OnlineRacesTakeEightRunnersWithOneSeedAndCloseOnTheirCard)
{
    std::string horse;
    for (int k = 0; k < 48; ++k)
        horse += "1/";
    std::vector<int64_t> users;
    // Each player enters after a data check of the race.
    for (int i = 0; i < 9; ++i)
    {
        users.push_back(LogIn("device-" + std::to_string(i)).id);
        ASSERT_EQ(DataCheck(users.back(), "", "KEY000000" + std::to_string(i)).status, "");
    }
    using Entry = msg::OnlineEntry::Reply;
    auto enter = [&](int64_t user, const std::string& race) {
        using Q = msg::OnlineEntry::Request;
        return Ask(Service::Racing, FrameOf<msg::OnlineEntry>({{Q::kRace, race},
                                                               {Q::kUserId, std::to_string(user)},
                                                               {Q::kLocation, "0"},
                                                               {Q::kHorse, horse}}));
    };
    std::set<std::string> races, seeds;
    std::vector<std::string> stands;
    for (size_t i = 0; i < 9; ++i)
    {
        const Answer entry = enter(users[i], "12");
        ASSERT_EQ(entry.status, "") << i;
        ASSERT_EQ(entry.fields.size(), size_t(Entry::kFields));
        stands.push_back(entry.fields[Entry::kStand]);
        races.insert(entry.fields[Entry::kOnlineRace]);
        seeds.insert(entry.fields[Entry::kSeed]);
        EXPECT_GE(entry.fields[Entry::kSeed].size(), 100u);
    }
    EXPECT_EQ(stands, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "1"}));
    EXPECT_EQ(races.size(), 2u);
    EXPECT_EQ(seeds.size(), 2u);
    // Entering again keeps the player's stand.
    EXPECT_EQ(enter(users[3], "12").fields[Entry::kStand], "4");
    EXPECT_EQ(enter(users[0], "61").fields, std::vector<std::string>{"1"});

    const std::string firstRace = *races.begin();
    using Runner = msg::RunnerPair;
    auto card = [&](int64_t user) {
        using Q = msg::OnlineCard::Request;
        return Ask(Service::Racing, FrameOf<msg::OnlineCard>(
                                        {{Q::kRace, "12"}, {Q::kUserId, std::to_string(user)}, {Q::kOnlineRace, firstRace}}));
    };
    const Answer first = card(users[0]);
    ASSERT_EQ(first.fields.size(), size_t(Runner::kRunners * Runner::kFields));
    EXPECT_EQ(first.fields[Runner::kUserId], std::to_string(users[0]));
    EXPECT_EQ(first.fields[(Runner::kRunners - 1) * Runner::kFields + Runner::kHorse], horse);
    EXPECT_EQ(card(users[7]).fields, first.fields);
    EXPECT_EQ(card(users[8]).fields, std::vector<std::string>{"1"});  // not a runner of that race
    // The race took its card: a new entry goes to another race.
    const int64_t late = LogIn("device-late").id;
    ASSERT_EQ(DataCheck(late, "", "KEYLATE001").status, "");
    EXPECT_NE(enter(late, "12").fields[Entry::kOnlineRace], firstRace);
}

TEST_F(ServerTest, DataCheckKeysMoveOnOnlyWithAnAcceptedCheck)
{
    const NewPlayer player = LogIn();
    auto check = [&](const std::string& oldKey, const std::string& newKey) {
        return DataCheck(player.id, oldKey, newKey);
    };
    EXPECT_EQ(check("", "KEY0000001").status, "");
    EXPECT_EQ(check("", "KEY0000002").fields, std::vector<std::string>{"2"});
    // The acceptance was lost: the same pending key is offered again.
    EXPECT_EQ(check("", "KEY0000001").status, "");
    EXPECT_EQ(check("KEY0000001", "KEY0000002").status, "");
    EXPECT_EQ(check("KEY0000001", "KEY0000003").fields, std::vector<std::string>{"2"});
    EXPECT_EQ(check("KEY0000002", "bad key!").fields, std::vector<std::string>{"1"});
}

TEST_F(ServerTest, AStoppedServerStartsAgainOnItsStore)
{
    const NewPlayer player = LogIn();
    server.Stop();
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const Answer answer = Ask(Service::Other, LogInFrame(LogInFields("device-1", player.login, player.password)));
    EXPECT_EQ(answer.status, "");
    ASSERT_GT(answer.fields.size(), size_t(msg::LogIn::KnownReply::kUserId));
    EXPECT_EQ(answer.fields[msg::LogIn::KnownReply::kUserId], std::to_string(player.id));
}

// A worker between its look at the queue and its wait must still hear a
// stop: many quick stops with many idle workers, each one bounded.
TEST_F(ServerTest, StopEndsIdleWorkersEveryTime)
{
    server.Stop();
    ServerOptions many = options;
    many.workers = 16;
    for (int round = 0; round < 150; ++round)
    {
        std::string error;
        ASSERT_TRUE(server.Start(many, error)) << error;
        auto stopped = std::async(std::launch::async, [this] { server.Stop(); });
        if (stopped.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        {
            // The stop cannot be waited for nor abandoned: end the program.
            std::fprintf(stderr, "round %d: a worker never woke on stop\n", round);
            std::_Exit(1);
        }
    }
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
}

TEST_F(ServerTest, AServerDoesNotStartOnAPortInUse)
{
    GameServer second;
    ServerOptions taken = options;
    taken.databasePath = (folder / "second.db").string();
    taken.loginPort = server.Ports().login.front();
    taken.loginPortCount = 1;
    std::string error;
    EXPECT_FALSE(second.Start(taken, error));
    EXPECT_NE(error.find("cannot listen for the login service"), std::string::npos) << error;
    EXPECT_FALSE(second.Running());
    taken.databasePath = (folder / "no-such-folder" / "x.db").string();
    taken.loginPort = 0;
    EXPECT_FALSE(second.Start(taken, error));
    EXPECT_NE(error.find("cannot open the database"), std::string::npos) << error;
}

// One request over a loopback connection to port; the reply's status, or
// "<none>" when nothing came back within two seconds. The connection, the
// request and each read wait two seconds at most, and the whole exchange
// five: a peer that trickles bytes or a full listen queue fails the test
// instead of holding it.
std::string StatusOver(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()))
    {
        char buffer[4096];
        for (int reads = 0; reads < 100 && reply.find(kEnd) == std::string::npos &&
                            std::chrono::steady_clock::now() < deadline;
             ++reads)
        {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            reply.append(buffer, size_t(got));
        }
    }
    ::close(fd);
    if (reply.empty() || reply.back() != kEnd)
        return "<none>";
    reply.pop_back();
    const std::vector<std::string> body = SplitFields(Unscramble(reply.substr(reply.find(kSep) + 1)));
    return body.size() >= 3 ? body[2] : "<none>";
}

TEST_F(ServerTest, EveryServiceAnswersOnEachPortTheGameMayPick)
{
    const int base = FreePorts(40);
    GameServer fixed;
    ServerOptions ports = options;
    ports.databasePath = (folder / "fixed.db").string();
    ports.loginPort = base;
    ports.buyHorsePort = base + 10;
    ports.recordPort = base + 15;
    ports.otherPort = base + 20;
    ports.racingPort = base + 25;
    std::string error;
    if (!fixed.Start(ports, error))
        GTEST_SKIP() << "ports in use: " << error;
    EXPECT_EQ(fixed.Ports().login.size(), 10u);
    EXPECT_EQ(fixed.Ports().record, base + 15);
    EXPECT_EQ(fixed.Ports().racing, base + 25);
    // A frame is taken once: each port gets one of its own.
    auto schedule = [&] { return FrameOf<msg::Schedule>({{req::Schedule::kLang, "1"}}) + kEnd; };
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(StatusOver(base + 15 + k, schedule()), "") << "record port " << k;
    // A record message on a racing port gets no answer.
    EXPECT_EQ(StatusOver(base + 29, schedule()), "<none>");
    fixed.Stop();
}
}
}
