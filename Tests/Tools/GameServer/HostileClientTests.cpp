// The game server against hostile clients, each over loopback or straight
// through its request handling: idle connections by the hundred, a process
// out of descriptors, numbers chosen to overflow, names too long for the
// pages that show them, another player's public user id (and an account
// without a device id), replayed frames, clocks of other zones, a crash
// between a result and its horse row, contradicting, late and far-group
// knockout reports and a full tournament, two servers on one machine, and
// a store made before standings were kept.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Game/PubF.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"
#include "Tools/GameServer/ServerRaces.h"
#include "Tools/GameServer/StoreShares.h"

namespace gameserver
{
namespace
{
class HostileClientTest : public ServerTest
{
protected:
    // The frame of a log-in of a new account, with its end character.
    std::string NewAccountFrame(const std::string& device)
    {
        return LogInFrame(LogInFields(device)) + kEnd;
    }
    // A log-in of a known account with the fields given by position.
    Answer KnownLogIn(const NewPlayer& player, const std::string& device, const Named& set = {})
    {
        Named fields = LogInFields(device, player.login, player.password);
        fields.insert(fields.end(), set.begin(), set.end());
        return Ask(Service::Login, LogInFrame(fields));
    }
    static std::string HorseString()
    {
        std::string horse;
        for (int k = 0; k < 48; ++k)
            horse += k == 14 ? "1Star/" : "1/";
        return horse;
    }
    int64_t Coins(int64_t user) { return *server.Store().QueryInt("SELECT coins FROM users WHERE id = ?", user); }
};

TEST_F(HostileClientTest, FiveHundredIdleConnectionsDoNotHoldBackALogIn)
{
    DescriptorRoom room(4096);
    ASSERT_GE(room.Room(), 1200u) << "the process may not open enough descriptors";
    // Idle connections that would live far longer than the log-in may take:
    // served in time, it was not left to wait for their time-outs.
    server.Stop();
    options.firstByteMilliseconds = 30000;
    options.requestTimeoutMilliseconds = 60000;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const int port = server.Ports().login.front();
    std::vector<int> idle;
    for (int i = 0; i < 500; ++i)
    {
        const int fd = Connect(port);
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    // The connections are open and send nothing; a real log-in comes now.
    // The system holds connections that have sent nothing for a while
    // before it hands them to the server: the server holds none yet.
    auto logIn = [&](const char* device) {
        const auto start = Clock::now();
        const std::string reply = RoundTrip(port, NewAccountFrame(device), 10000);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_EQ(StatusOf(reply), "N") << device;
        EXPECT_LT(seconds, double(options.firstByteMilliseconds) / 1000.0 / 3.0) << device;
    };
    logIn("device-real");
    EXPECT_LE(server.OpenConnections(), 1);
    // Handed over at last, they are closed past the address's share, and a
    // log-in is still served at once.
    const auto handed = Clock::now();
    while (server.Evicted() == 0 && Clock::now() - handed < std::chrono::seconds(15))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(server.Evicted(), 0u);
    logIn("device-later");
    // No more than one address's share is held open for the idle ones.
    EXPECT_LE(server.OpenConnections(), options.maxConnectionsPerAddress);
    for (int fd : idle)
        ::close(fd);
}

TEST_F(HostileClientTest, SignUpsFromOneAddressAreBoundedByARate)
{
    ScopedLogCapture log;
    const std::string script = "10.1.2.3";
    auto signUp = [&](const std::string& from, int k) {
        return Ask(Service::Login, LogInFrame(LogInFields("device-" + std::to_string(k))), from);
    };
    for (int k = 0; k < options.signUpsPerAddress; ++k)
        ASSERT_EQ(signUp(script, k).status, "N") << k;
    const int64_t accounts = *server.Store().QueryInt("SELECT COUNT(*) FROM users");
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(signUp(script, 100 + k).fields, std::vector<std::string>{"1"}) << k;
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM users"), accounts);
    EXPECT_EQ(log.Count("too many new accounts from one address"), 5);
    // Another address signs up, and an account signed up before logs in
    // from the busy one.
    const NewPlayer elsewhere = LogIn("device-elsewhere");
    EXPECT_GT(elsewhere.id, 0);
    EXPECT_EQ(Ask(Service::Login, LogInFrame(LogInFields("device-elsewhere", elsewhere.login, elsewhere.password)),
                  script)
                  .status,
              "");
    // The bound holds over a restart and lifts as the window moves on.
    server.Stop();
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    EXPECT_EQ(signUp(script, 200).fields, std::vector<std::string>{"1"});
    server.AdvanceClock(options.signUpWindowSeconds + 1);
    EXPECT_EQ(signUp(script, 201).status, "N");
}

TEST_F(HostileClientTest, AConnectionThatSendsNothingIsClosedSoon)
{
    const int fd = Connect(server.Ports().login.front());
    ASSERT_GE(fd, 0);
    const auto start = Clock::now();
    // The server closes it: the read ends with nothing, well before the
    // whole request's time-out.
    EXPECT_EQ(ReadReply(fd, 8000), "");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(seconds, double(options.requestTimeoutMilliseconds) / 1000.0 - 2.0);
    ::close(fd);
}

// The game writes its request a frame after it has connected, and a frame
// of a busy machine can take seconds: its request is still answered.
TEST_F(HostileClientTest, ARequestWrittenSecondsAfterConnectingIsAnswered)
{
    const int fd = Connect(server.Ports().login.front());
    ASSERT_GE(fd, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(options.firstByteMilliseconds + 500));
    const std::string request = NewAccountFrame("device-late");
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    EXPECT_EQ(StatusOf(ReadReply(fd, 10000)), "N");
    Reset(fd);
}

TEST_F(HostileClientTest, OutOfDescriptorsTheServerBacksOffAndRecovers)
{
    const int port = server.Ports().login.front();
    // Clients made before the descriptors run out; what they connect to
    // needs one of the server's.
    std::vector<int> waiting;
    for (int i = 0; i < 4; ++i)
        waiting.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> hoard;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        hoard.push_back(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    // Each begins its request, so that the system hands it to the server at
    // once.
    for (int fd : waiting)
    {
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, "U", 1, MSG_NOSIGNAL), 1);
    }

    // A second with no descriptor to spare: the server waits instead of
    // spinning on its listener.
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::getrusage(RUSAGE_SELF, &after);
    auto cpu = [](const rusage& usage) {
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    EXPECT_LT(cpu(after) - cpu(before), 0.3);
    EXPECT_GT(server.DescriptorShortages(), 0u);
    // The clients that came meanwhile learn at once that they were not
    // served instead of waiting for their time-out.
    for (int fd : waiting)
        EXPECT_EQ(ReadReply(fd, 3000), "");

    for (int fd : hoard)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    for (int fd : waiting)
        ::close(fd);
    // The server accepts again a tenth of a second after its pause; the
    // bound leaves room for a loaded machine.
    const auto start = Clock::now();
    EXPECT_EQ(StatusOf(RoundTrip(port, NewAccountFrame("device-after"), 5000)), "N");
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 4.0);
}

TEST_F(HostileClientTest, NumbersFromRequestsAreBoundedBeforeArithmetic)
{
    // Page starts at the ends of the whole numbers: no rows, no overflow.
    for (const char* start : {"9223372036854775807", "-9223372036854775808", "999999999999"})
    {
        const Answer ranking = Ask(Service::Record, FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, start}}));
        EXPECT_EQ(ranking.status, "") << start;
        EXPECT_TRUE(ranking.fields.empty()) << start;
        const Answer champ = Ask(Service::Record, FrameOf<msg::ChampRanking>(msg::ChampRanking::kTrainerCode, {{req::ChampRanking::kStart, start},
                                                                                                               {req::ChampRanking::kLocation, "0"}}));
        EXPECT_EQ(champ.fields.size(), 2u) << start;
    }
    // Credits the game reports are kept only within what an account holds.
    const NewPlayer player = LogIn();
    for (const char* credits : {"9223372036854775807", "-9223372036854775808", "-1", "1000000000001"})
    {
        EXPECT_EQ(KnownLogIn(player, "device-1", {{req::LogIn::kCredits, credits}}).status, "") << credits;
        EXPECT_EQ(*server.Store().QueryInt("SELECT credits FROM users WHERE id = ?", player.id), 3000) << credits;
    }
    EXPECT_EQ(KnownLogIn(player, "device-1", {{req::LogIn::kCredits, "4500"}}).status, "");
    EXPECT_EQ(*server.Store().QueryInt("SELECT credits FROM users WHERE id = ?", player.id), 4500);
    // A version that is no number, or no finite one, is too old.
    for (const char* version : {"nan", "NaN", "inf", "-inf", "1e400", "-2.09", "0", "2.09x"})
        EXPECT_EQ(KnownLogIn(player, "device-1", {{req::LogIn::kVersion, version}}).status, "V") << version;
    EXPECT_EQ(KnownLogIn(player, "device-1", {{req::LogIn::kVersion, "2.10"}}).status, "");
}

TEST_F(HostileClientTest, NamesTooLongForTheGameKeepEveryonesRankingPageWithinWhatTheGameReads)
{
    // The game's names are 20 characters, and it reads no reply beyond
    // 1 MB (NetF::kMaxReplyBytes). Seventeen players with a result each
    // send names of 63000 bytes, by the log-in and by the name
    // registration.
    const std::string longName(63000, 'N');
    std::vector<int64_t> ids;
    for (int k = 0; k < 17; ++k)
    {
        const std::string device = "device-" + std::to_string(k);
        const NewPlayer player = LogIn(device);
        ids.push_back(player.id);
        EXPECT_EQ(KnownLogIn(player, device, {{req::LogIn::kName, longName}}).status, "");
        const Answer named = Ask(Service::Other, FrameOf<msg::RegisterName>({{req::RegisterName::kVersion, "2.09"},
                                                                             {req::RegisterName::kLang, "1"},
                                                                             {req::RegisterName::kDevice, device},
                                                                             {req::RegisterName::kDeviceModel, "model"},
                                                                             {req::RegisterName::kName, longName},
                                                                             {req::RegisterName::kUserId, std::to_string(player.id)}}));
        EXPECT_EQ(named.fields, std::vector<std::string>{"1"});
        server.Store().Run(
            "INSERT INTO race_results(result_no, user_id, race_no, race_int, race_class, side, place, horse_no, "
            "jockey_id, record_time, race_time, created) VALUES(?, ?, 5, 0, 6, 1, 1, 4, 2, 0, 9000, ?)",
            "N" + std::to_string(k), player.id, server.Now());
    }
    const std::string page = server.Handle(Service::Record, FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}}));
    EXPECT_LT(page.size(), size_t(1) << 20);
    // The names stay as the first log-in gave them.
    for (int64_t id : ids)
    {
        const std::string name = *server.Store().QueryText("SELECT name FROM users WHERE id = ?", id);
        EXPECT_TRUE(name == "Player") << id << ": a name of " << name.size() << " bytes";
    }
    // A name of the game's length is still taken by both.
    const NewPlayer player = LogIn("device-short");
    EXPECT_EQ(KnownLogIn(player, "device-short", {{req::LogIn::kName, "1Hanako"}}).status, "");
    EXPECT_EQ(*server.Store().QueryText("SELECT name FROM users WHERE id = ?", player.id), "1Hanako");
    EXPECT_EQ(Ask(Service::Other, FrameOf<msg::RegisterName>({{req::RegisterName::kVersion, "2.09"},
                                                              {req::RegisterName::kLang, "1"},
                                                              {req::RegisterName::kDevice, "device-short"},
                                                              {req::RegisterName::kDeviceModel, "model"},
                                                              {req::RegisterName::kName, "1Taro"},
                                                              {req::RegisterName::kUserId, std::to_string(player.id)}}))
                  .status,
              "");
    EXPECT_EQ(*server.Store().QueryText("SELECT name FROM users WHERE id = ?", player.id), "1Taro");
}

// A wire character above what the game's scrambler writes unscrambles to
// half of a character (a lone surrogate); characters 28 to 30 and digit
// strings of bytes that are no UTF-8 text come through the scrambler as
// they are. None of them is stored, in a name or an online horse, where
// another player's page would show it.
TEST_F(HostileClientTest, ATextThatIsNotTheGamesIsNeverStored)
{
    const NewPlayer player = LogIn("device-1");
    const std::string id = std::to_string(player.id);
    auto registerName = [&](const std::string& name) {
        return FrameOf<msg::RegisterName>({{req::RegisterName::kVersion, "2.09"},
                                           {req::RegisterName::kLang, "1"},
                                           {req::RegisterName::kDevice, "device-1"},
                                           {req::RegisterName::kDeviceModel, "model"},
                                           {req::RegisterName::kName, name},
                                           {req::RegisterName::kUserId, id}});
    };
    auto storedName = [&] { return *server.Store().QueryText("SELECT name FROM users WHERE id = ?", player.id); };
    // The frame of a name whose third character is sent as U+E02F, its
    // code sum made good.
    using Q = req::RegisterName;
    std::vector<std::string> fields = PayloadOf<msg::RegisterName>({{Q::kVersion, "2.09"},
                                                                    {Q::kLang, "1"},
                                                                    {Q::kDevice, "device-1"},
                                                                    {Q::kDeviceModel, "model"},
                                                                    {Q::kName, "BadName"},
                                                                    {Q::kUserId, id},
                                                                    {Q::kCheck, "CheckKeySurrogate"},
                                                                    {Q::kCheck + 1, RequestTimeText(server.Now())}});
    std::string text;
    for (const std::string& field : fields)
        text += field + kSep;
    std::u16string wire(PubF::EncodeWith(vx::String(text), 1, 1).View());
    const size_t at = 2 + text.find("BadName") + 2;
    int64_t sum = 0;
    wire[at] = u'\ue02f';
    const size_t body = text.size();
    for (size_t k = 2; k < 2 + body; ++k)
        sum += wire[k];
    const std::string trailer = "01" + std::to_string(sum) + std::to_string(std::to_string(sum).size()) + "01";
    const std::string forged =
        std::string(msg::RegisterName::kCode) + kSep + vx::String(wire.substr(0, 2 + body)).ToUTF8() + trailer;
    ASSERT_NE(Unscramble(forged.substr(4)), "") << "the forged frame unscrambles";
    EXPECT_FALSE(Ask(Service::Other, forged).answered);
    const std::vector<std::string> bad = {std::string("Bad") + char(28) + "Name", std::string("Bad") + char(29),
                                          std::string("Bad") + char(30) + "Name", ToDigitString("\xed\xa0\x80"),
                                          ToDigitString("Na\x01me"), ToDigitString("\xc0\xaf"),
                                          ToDigitString("Horse") + "x", "1 072" + std::string(1, kDigitEnd)};
    for (const std::string& name : bad)
    {
        EXPECT_EQ(Ask(Service::Other, registerName(name)).fields, std::vector<std::string>{"1"}) << name;
        EXPECT_EQ(KnownLogIn(player, "device-1", {{req::LogIn::kName, name}}).status, "") << name;
        EXPECT_EQ(storedName(), "Player") << name;
    }
    // The game's own forms are kept: plain ASCII, and a digit string of a
    // name in another script.
    EXPECT_EQ(Ask(Service::Other, registerName("Hanako 2")).status, "");
    EXPECT_EQ(storedName(), "Hanako 2");
    const std::string japanese = ToDigitString("\xe8\x8a\xb1\xe5\xad\x90");
    EXPECT_EQ(KnownLogIn(player, "device-1", {{req::LogIn::kName, japanese}}).status, "");
    EXPECT_EQ(storedName(), japanese);
    // An online horse with a control character in one of its fields, or
    // half a character in its name, is refused; the game's is taken.
    AddTournament(3, 600, 100);
    std::string horse = HorseString();
    std::string controlled = horse, halved = horse;
    controlled.replace(controlled.find("1Star"), 5, std::string("1St") + char(30) + "r");
    halved.replace(halved.find("1Star"), 5, ToDigitString("St\xed\xb0\x80"));
    for (const std::string& entry : {controlled, halved})
        EXPECT_EQ(Ask(Service::Record, FrameOf<msg::Register>({{req::Register::kTournament, "3"},
                                                               {req::Register::kUserId, id},
                                                               {req::Register::kHorse, entry}})).fields,
                  std::vector<std::string>{"1"});
    horse.replace(horse.find("1Star"), 5, japanese);
    EXPECT_EQ(Ask(Service::Record, FrameOf<msg::Register>({{req::Register::kTournament, "3"},
                                                           {req::Register::kUserId, id},
                                                           {req::Register::kHorse, horse}})).status, "");
    EXPECT_EQ(*server.Store().QueryText("SELECT horse FROM tournament_entries"), horse);
}

TEST_F(HostileClientTest, AnotherPlayersUserIdActsOnNothing)
{
    ScopedLogCapture log;
    const NewPlayer victim = LogIn("device-victim");
    const NewPlayer friendly = LogIn("device-friend");
    const std::string id = std::to_string(victim.id);
    // Another address than the victim's log-in: a stranger who read the id
    // in a ranking.
    const std::string stranger = "10.9.8.7";
    const Answer added = Ask(Service::Record,
                                 FrameOf<msg::FriendAdd>({{req::FriendAdd::kVersion, "2.09"},
                                                          {req::FriendAdd::kLang, "1"},
                                                          {req::FriendAdd::kUserId, id},
                                                          {req::FriendAdd::kMember, friendly.login}}),
                                 stranger);
    EXPECT_EQ(added.fields, std::vector<std::string>{"1"});
    AddTournament(3, 600, 100);
    const std::string entry = FrameOf<msg::Register>({{req::Register::kTournament, "3"},
                                                      {req::Register::kUserId, id},
                                                      {req::Register::kHorse, HorseString()}});
    EXPECT_EQ(Ask(Service::Record, entry, stranger).fields, std::vector<std::string>{"1"});
    const Answer online =
        Ask(Service::Racing, FrameOf<msg::OnlineEntry>({{req::OnlineEntry::kRace, "12"},
                                                        {req::OnlineEntry::kUserId, id},
                                                        {req::OnlineEntry::kLocation, "0"},
                                                        {req::OnlineEntry::kHorse, HorseString()}}), stranger);
    EXPECT_EQ(online.fields, std::vector<std::string>{"1"});
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM friends"), 0);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM tournament_entries"), 0);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM online_entries"), 0);
    EXPECT_GE(log.Count("has not logged in from the address it came from"), 3);
    // From the address the victim logged in from, the victim's own entry
    // is taken.
    EXPECT_EQ(Ask(Service::Record, FrameOf<msg::Register>({{req::Register::kTournament, "3"},
                                                           {req::Register::kUserId, id},
                                                           {req::Register::kHorse, HorseString()}})).status,
              "");
}

// What a stranger reads or ends with nothing but a public user id, from
// another address: the victim's gift list, and its online race's card
// (which would close the race to new runners). From the victim's own
// log-in address both are answered.
TEST_F(HostileClientTest, AStrangerNeitherReadsAnothersGiftsNorClosesTheirOnlineRace)
{
    ScopedLogCapture log;
    const NewPlayer victim = LogIn("device-victim");
    const std::string id = std::to_string(victim.id);
    const std::string stranger = "10.9.8.7";
    server.Store().Run("INSERT INTO gifts(user_id, horse_no, created) VALUES(?, 12, 0)", victim.id);
    // Each request under a key of its own: a frame sent again is refused.
    auto gifts = [&](const std::string& key) {
        return FrameNamed<msg::GiftList>(
            msg::GiftList::kCode,
            {{req::GiftList::kVersion, "2.09"}, {req::GiftList::kLang, "1"}, {req::GiftList::kUserId, id}}, key,
            RequestTimeText(server.Now()));
    };
    EXPECT_EQ(Ask(Service::Other, gifts("KeyOne"), stranger).fields, std::vector<std::string>{"1"});
    const Answer own = Ask(Service::Other, gifts("KeyTwo"));
    ASSERT_TRUE(own.answered);
    ASSERT_EQ(own.status, "");
    EXPECT_EQ(own.fields.at(msg::GiftList::Reply::kCount), "1");

    ASSERT_EQ(DataCheck(victim.id, "", "SAVEKEY001").status, "");
    const Answer entry = Ask(Service::Racing, FrameOf<msg::OnlineEntry>({{req::OnlineEntry::kRace, "12"},
                                                                         {req::OnlineEntry::kUserId, id},
                                                                         {req::OnlineEntry::kLocation, "0"},
                                                                         {req::OnlineEntry::kHorse, HorseString()}}));
    ASSERT_EQ(entry.status, "");
    const std::string race = entry.fields.at(msg::OnlineEntry::Reply::kOnlineRace);
    auto card = [&](const std::string& key) {
        return FrameNamed<msg::OnlineCard>(msg::OnlineCard::kCode,
                                           {{req::OnlineCard::kUserId, id}, {req::OnlineCard::kOnlineRace, race}}, key,
                                           RequestTimeText(server.Now()));
    };
    EXPECT_EQ(Ask(Service::Racing, card("KeyThree"), stranger).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(*server.Store().QueryInt("SELECT closed FROM online_races WHERE id = ?", race), 0);
    EXPECT_GE(log.Count("has not logged in from the address it came from"), 2);
    const Answer runners = Ask(Service::Racing, card("KeyFour"));
    EXPECT_TRUE(runners.answered);
    EXPECT_EQ(runners.status, "");
    EXPECT_EQ(*server.Store().QueryInt("SELECT closed FROM online_races WHERE id = ?", race), 1);
}

// A social id belongs to the account that registered it first: an older
// account that sends another player's social id is refused, keeps its own,
// and does not become that player's friends' friend in its place.
TEST_F(HostileClientTest, ASocialIdAnotherAccountHoldsIsNotTakenOver)
{
    ScopedLogCapture log;
    const NewPlayer older = LogIn("device-older");
    const NewPlayer owner = LogIn("device-owner");
    const NewPlayer friendOfOwner = LogIn("device-friend");
    ASSERT_EQ(Ask(Service::Record, FriendRegisterFrame(older.id, "device-older", "older-social", {}, "0")).status, "");
    ASSERT_EQ(Ask(Service::Record, FriendRegisterFrame(owner.id, "device-owner", "owner-social", {}, "0")).status, "");
    const Answer claim = Ask(Service::Record, FriendRegisterFrame(older.id, "device-older", "owner-social", {}, "0"));
    EXPECT_EQ(claim.fields, std::vector<std::string>{"1"});
    EXPECT_EQ(log.Count("another account holds the social id"), 1);
    EXPECT_EQ(*server.Store().QueryText("SELECT fb_id FROM users WHERE id = ?", older.id), "older-social");
    // The owner's friend finds the owner, not the older account.
    ASSERT_EQ(Ask(Service::Record,
                  FriendRegisterFrame(friendOfOwner.id, "device-friend", "friend-social", {"owner-social"}, "1"))
                  .status,
              "");
    EXPECT_EQ(*server.Store().QueryInt("SELECT friend_id FROM friends WHERE user_id = ?", friendOfOwner.id), owner.id);
    // Registering one's own id again is taken.
    EXPECT_EQ(Ask(Service::Record, FriendRegisterFrame(owner.id, "device-owner", "owner-social", {}, "0")).status, "");
}

// Card codes are short: a guesser gets a few wrong codes an hour per
// account and per address, and hears "not found" alike for a code that
// does not exist, one another account used, and every code once past the
// bound; only the account that used a code hears that it is used.
TEST_F(HostileClientTest, CardCodesCannotBeGuessedAtSpeed)
{
    ScopedLogCapture log;
    server.HoldClock();
    const NewPlayer guesser = LogIn("device-guesser");
    const NewPlayer owner = LogIn("device-owner");
    for (const char* code : {"GOOD1", "GOOD2", "USED1"})
        server.Store().Run("INSERT INTO card_codes(code, horse_no) VALUES(?, 12)", std::string(code));
    auto claim = [&](const NewPlayer& who, const std::string& device, const std::string& code,
                     const std::string& peer = "127.0.0.1") {
        const Answer answer = Ask(Service::BuyHorse,
                                  FrameOf<msg::CardCode>({{req::CardCode::kVersion, "2.09"},
                                                          {req::CardCode::kLang, "1"},
                                                          {req::CardCode::kDevice, device},
                                                          {req::CardCode::kUserId, std::to_string(who.id)},
                                                          {req::CardCode::kCardCode, code}}),
                                  peer);
        return answer.status == "" ? std::string("taken") : answer.fields.empty() ? answer.status : answer.fields[0];
    };
    ASSERT_EQ(claim(owner, "device-owner", "USED1"), "taken");
    EXPECT_EQ(claim(owner, "device-owner", "USED1"), "3");
    // Used by another, or unknown: the same answer.
    EXPECT_EQ(claim(guesser, "device-guesser", "USED1"), "2");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(claim(guesser, "device-guesser", "NOPE" + std::to_string(k)), "2");
    EXPECT_EQ(claim(guesser, "device-guesser", "12345678901234"), "2");
    // Five wrong codes: a good one is no longer looked up for an hour.
    EXPECT_EQ(claim(guesser, "device-guesser", "GOOD1"), "2");
    EXPECT_GE(log.Count("too many wrong codes"), 1);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM card_codes WHERE used_by IS NOT NULL"), 1);
    server.AdvanceClock(3601);
    EXPECT_EQ(claim(guesser, "device-guesser", "GOOD1"), "taken");
    // One address with many accounts is bounded too.
    server.AdvanceClock(3601);
    std::vector<NewPlayer> accounts;
    int wrong = 0;
    for (int k = 0; k < 6; ++k)
    {
        accounts.push_back(LogIn("device-many-" + std::to_string(k)));
        for (int n = 0; n < 4; ++n, ++wrong)
            claim(accounts.back(), "device-many-" + std::to_string(k), "MISS" + std::to_string(wrong), "10.1.1.1");
    }
    EXPECT_EQ(claim(accounts.back(), "device-many-5", "GOOD2", "10.1.1.1"), "2");
    EXPECT_EQ(claim(owner, "device-owner", "GOOD2"), "taken");
}

// Behind the victim's own address (a home router, a campus, loopback) the
// address binds nothing: the data check needs the horse the server gave
// the account (its birth date and championship number, which no reply
// shows anyone else), an online entry needs the account's own fresh check
// of that race, and a result needs the check's result number.
TEST_F(HostileClientTest, BehindTheVictimsAddressItsRacingNeedsWhatOnlyItsGameHolds)
{
    ScopedLogCapture log;
    const NewPlayer victim = LogIn("device-victim");
    const NewPlayer stranger = LogIn("device-stranger");
    ASSERT_GT(stranger.id, 0);
    const std::string id = std::to_string(victim.id);
    auto check = [&](const std::string& born, const std::string& champNo, const std::string& race) {
        return Ask(Service::Racing, FrameOf<msg::DataCheck>({{req::DataCheck::kVersion, "2.09"},
                                                             {req::DataCheck::kLang, "1"},
                                                             {req::DataCheck::kUserId, id},
                                                             {req::DataCheck::kRace, race},
                                                             {req::DataCheck::kRaceINT, "0"},
                                                             {req::DataCheck::kRaceClass, "8"},
                                                             {req::DataCheck::kLand, "1"},
                                                             {req::DataCheck::kDistance, "1600"},
                                                             {req::DataCheck::kJockeyChoice, "1"},
                                                             {req::DataCheck::kBorn, born},
                                                             {req::DataCheck::kChampNo, champNo},
                                                             {req::DataCheck::kRunningMethod, "2"},
                                                             {req::DataCheck::kOldKey, ""},
                                                             {req::DataCheck::kNewKey, "SAVEKEY001"}}));
    };
    auto enter = [&](const std::string& race) {
        return Ask(Service::Racing, FrameOf<msg::OnlineEntry>({{req::OnlineEntry::kRace, race},
                                                               {req::OnlineEntry::kUserId, id},
                                                               {req::OnlineEntry::kLocation, "0"},
                                                               {req::OnlineEntry::kHorse, HorseString()}}));
    };
    Statement horse = server.Store().Query("SELECT born, champ_no FROM horses WHERE user_id = ?", victim.id);
    ASSERT_TRUE(horse.Step());
    const std::string born = horse.Text(0), champNo = horse.Text(1);
    // The stranger knows the public user id and guesses the rest.
    for (const auto& [guessBorn, guessNo] : {std::pair<std::string, std::string>{born, "12345678"},
                                             {"2024/01/01 00:00:00", champNo}, {"", ""}})
        EXPECT_EQ(check(guessBorn, guessNo, "12").fields, std::vector<std::string>{"1"});
    EXPECT_EQ(enter("12").fields, std::vector<std::string>{"1"});
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM race_checks"), 0);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM online_entries"), 0);
    EXPECT_EQ(*server.Store().QueryText("SELECT save_key FROM users WHERE id = ?", victim.id), "");
    EXPECT_GE(log.Count("a horse the account does not hold"), 3);
    // The victim's own game sends its horse: checked, and entered once for
    // the race checked.
    ASSERT_EQ(check(born, champNo, "12").status, "");
    EXPECT_EQ(enter("13").fields, std::vector<std::string>{"1"});
    EXPECT_EQ(enter("12").status, "");
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM online_entries"), 1);
    EXPECT_GE(log.Count("no fresh data check of the race"), 1);
    // A check is good for one entry, while it is fresh.
    ASSERT_EQ(check(born, champNo, "14").status, "");
    server.AdvanceClock(3 * 3600);
    EXPECT_EQ(enter("14").fields, std::vector<std::string>{"1"});
}

// Data check, online entry with a horse text of 4 KB, card, over and over:
// an account's checks are bounded by a rate, and what it keeps of them and
// of its online races is bounded too, however long it goes on.
TEST_F(HostileClientTest, OneAccountsRacingKeepsABoundedShareOfTheStore)
{
    ScopedLogCapture log;
    server.HoldClock();
    const NewPlayer player = LogIn("device-1");
    const std::string id = std::to_string(player.id);
    std::string horse;
    for (int k = 0; k < 48; ++k)
        horse += (k == 14 ? "1" + std::string(3900, 'S') : "1") + "/";
    ASSERT_LE(horse.size(), 4096u);
    int64_t mostChecks = 0, mostEntries = 0, mostBytes = 0;
    auto cycle = [&] {
        const std::string key = server.Store().QueryText("SELECT save_key FROM users WHERE id = ?", player.id).value_or("");
        const Answer check = DataCheck(player.id, key, "K" + RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 9));
        EXPECT_TRUE(check.answered);
        if (check.status != "")
            return false;
        const Answer entry = Ask(Service::Racing, FrameOf<msg::OnlineEntry>({{req::OnlineEntry::kRace, "12"},
                                                                             {req::OnlineEntry::kUserId, id},
                                                                             {req::OnlineEntry::kLocation, "0"},
                                                                             {req::OnlineEntry::kHorse, horse}}));
        EXPECT_EQ(entry.status, "");
        if (entry.fields.size() > size_t(msg::OnlineEntry::Reply::kOnlineRace))
        {
            EXPECT_EQ(Ask(Service::Racing, FrameOf<msg::OnlineCard>({{req::OnlineCard::kUserId, id},
                                                                     {req::OnlineCard::kOnlineRace, entry.fields[msg::OnlineEntry::Reply::kOnlineRace]}})).status, "");
        }
        mostChecks = std::max(mostChecks, *server.Store().QueryInt("SELECT COUNT(*) FROM race_checks WHERE user_id = ?",
                                                                   player.id));
        mostEntries = std::max(mostEntries, *server.Store().QueryInt(
                                                "SELECT COUNT(*) FROM online_entries WHERE user_id = ?", player.id));
        mostBytes = std::max(mostBytes, server.Store()
                                            .QueryInt("SELECT SUM(LENGTH(horse)) FROM online_entries WHERE user_id = ?",
                                                      player.id)
                                            .value_or(0));
        return true;
    };
    // A second a cycle: past thirty in ten minutes the checks are refused.
    int taken = 0;
    for (int k = 0; k < 100; ++k, server.AdvanceClock(1))
        taken += cycle() ? 1 : 0;
    EXPECT_EQ(taken, 30);
    EXPECT_GE(log.Count("more checks than races can be run"), 1);
    // At the rate allowed, for hours: the account keeps its last thirty
    // checks and the online races of the last half hour.
    server.AdvanceClock(600);
    taken = 0;
    for (int k = 0; k < 300; ++k, server.AdvanceClock(20))
        taken += cycle() ? 1 : 0;
    EXPECT_EQ(taken, 300);
    EXPECT_LE(mostChecks, 30);
    EXPECT_LE(mostEntries, 1800 / 20 + 30);
    EXPECT_LE(mostBytes, (1800 / 20 + 30) * 4096);
    EXPECT_LE(*server.Store().QueryInt("SELECT COUNT(*) FROM online_races"), 1800 / 20 + 30);
}

// A stranger who read the victim's public user id (and member id) sends
// requests in its name, from many addresses and from one, that prove
// nothing (another device, a wrong password): the store's time they take
// is the stranger's addresses', never the victim's, whose own game goes
// on being answered; the one address that floods is held to its share.
TEST_F(HostileClientTest, RequestsInAnotherAccountsNameThatProveNothingSpendOnlyTheirAddressesShare)
{
    server.Stop();
    // A hundredth of the store with a burst of ten of the least charges:
    // a dozen requests run an account or an address over.
    options.storeShare = 0.01;
    options.storeBurstMicroseconds = 10 * StoreShares::kLeastChargeMicroseconds;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const NewPlayer victim = LogIn("device-victim");
    ASSERT_GT(victim.id, 0);
    const std::string id = std::to_string(victim.id);
    auto friends = [&](const std::string& device, const std::string& from) {
        return Ask(Service::Record,
                   Frame("G01B", {"ab", "2.09", "1", "ab", "ab", "ab", device, "ab", "ab", id, "ab"}, 12), from);
    };
    auto logIn = [&](const std::string& password, const std::string& from) {
        return Ask(Service::Login, LogInFrame(LogInFields("device-victim", victim.login, password)), from);
    };
    const uint64_t overBefore = server.OverShare();
    // From two hundred addresses, each request once: each is answered
    // with its refusal.
    int refusals = 0;
    for (int k = 0; k < 200; ++k)
    {
        const std::string from = "10.0." + std::to_string(k / 100) + "." + std::to_string(k % 100 + 1);
        refusals += friends("device-forged", from).fields == std::vector<std::string>{"1"} ? 1 : 0;
        refusals += logIn("wrong-password", from).fields == std::vector<std::string>{"1"} ? 1 : 0;
    }
    EXPECT_EQ(refusals, 400);
    EXPECT_EQ(server.OverShare(), overBefore) << "no address sent more than its share";
    auto taken = [](const Answer& answer) { return answer.answered && answer.status == ""; };
    EXPECT_TRUE(taken(friends("device-victim", "127.0.0.1"))) << "the victim's game was refused";
    EXPECT_TRUE(taken(logIn(victim.password, "127.0.0.1"))) << "the victim's log-in was refused";
    // From one address: past its burst it is refused before the store.
    int answered = 0;
    for (int k = 0; k < 100; ++k)
        answered += friends("device-forged", "10.9.9.9").answered ? 1 : 0;
    EXPECT_LT(answered, 50);
    EXPECT_GT(server.OverShare(), overBefore);
    EXPECT_TRUE(taken(friends("device-victim", "127.0.0.1"))) << "the victim's game was refused";
}

TEST_F(HostileClientTest, AnAccountWithoutADeviceIdTakesItsDeviceMessagesOnlyFromItsLogInAddress)
{
    // A game without a device identifier sends an empty one: its account's
    // device is empty, and an empty device field names it.
    const NewPlayer victim = LogIn("");
    const NewPlayer taker = LogIn("device-taker");
    const std::string id = std::to_string(victim.id);
    auto gift = [&] {
        server.Store().Run("INSERT INTO gifts(user_id, horse_no, created) VALUES(?, 12, 0)", victim.id);
        return std::to_string(server.Store().LastInsertId());
    };
    auto transfer = [&](const std::string& number) {
        return FrameOf<msg::TransferGift>({{req::TransferGift::kVersion, "2.09"},
                                           {req::TransferGift::kLang, "1"},
                                           {req::TransferGift::kDevice, ""},
                                           {req::TransferGift::kDeviceModel, "model"},
                                           {req::TransferGift::kUserId, id},
                                           {req::TransferGift::kGift, number},
                                           {req::TransferGift::kMember, taker.login}});
    };
    auto claim = [&](const std::string& number) {
        return FrameOf<msg::ClaimGift>({{req::ClaimGift::kVersion, "2.09"},
                                        {req::ClaimGift::kLang, "1"},
                                        {req::ClaimGift::kDevice, ""},
                                        {req::ClaimGift::kDeviceModel, "model"},
                                        {req::ClaimGift::kUserId, id},
                                        {req::ClaimGift::kGift, number}});
    };
    const std::string stranger = "10.9.8.7";
    const std::string first = gift(), second = gift();
    EXPECT_EQ(Ask(Service::Other, transfer(first), stranger).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(Ask(Service::BuyHorse, claim(second), stranger).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM gifts WHERE user_id = ?", victim.id), 2);
    // From the address the account logged in from, they are its own.
    EXPECT_EQ(Ask(Service::Other, transfer(first)).status, "");
    EXPECT_EQ(Ask(Service::BuyHorse, claim(second)).status, "");
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM gifts WHERE user_id = ?", victim.id), 0);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM gifts WHERE user_id = ?", taker.id), 1);
}

TEST_F(HostileClientTest, ADataCheckKeySetByAStrangerLocksTheOwnerOutOnlyUntilTheirNextLogIn)
{
    ScopedLogCapture log;
    const NewPlayer owner = LogIn("device-owner");
    auto check = [&](const std::string& oldKey, const std::string& newKey) {
        return DataCheck(owner.id, oldKey, newKey);
    };
    // A stranger behind the owner's address who holds a copy of the owner's
    // horse (its store copied) is first to name a key.
    EXPECT_EQ(check("", "STRANGER01").status, "");
    EXPECT_EQ(check("", "OWNERKEY01").fields, std::vector<std::string>{"2"});
    EXPECT_EQ(log.Count("a key the account does not hold"), 1);
    // The owner's log-in proves the password: the keys start again.
    EXPECT_EQ(KnownLogIn(owner, "device-owner").status, "");
    EXPECT_EQ(check("", "OWNERKEY01").status, "");
    EXPECT_EQ(check("OWNERKEY01", "OWNERKEY02").status, "");
    // A later log-in without a contested key keeps the owner's keys.
    EXPECT_EQ(KnownLogIn(owner, "device-owner").status, "");
    EXPECT_EQ(check("", "STRANGER02").fields, std::vector<std::string>{"2"});
    EXPECT_EQ(check("OWNERKEY02", "OWNERKEY03").status, "");
}

TEST_F(HostileClientTest, AReplayedFrameIsRefused)
{
    ScopedLogCapture log;
    const NewPlayer player = LogIn("device-1");
    server.Store().Run("UPDATE users SET coins = 100 WHERE id = ?", player.id);
    const std::string buy =
        FrameOf<msg::BuyHorse>({{req::BuyHorse::kVersion, "2.09"},
                                {req::BuyHorse::kLang, "1"},
                                {req::BuyHorse::kDevice, "device-1"},
                                {req::BuyHorse::kDeviceModel, "model"},
                                {req::BuyHorse::kUserId, std::to_string(player.id)}});
    EXPECT_EQ(Ask(Service::BuyHorse, buy).status, "");
    for (int again = 0; again < 4; ++again)
        EXPECT_FALSE(Ask(Service::BuyHorse, buy).answered) << again;
    EXPECT_EQ(Coins(player.id), 90);
    EXPECT_EQ(log.Count("a request taken before"), 4);
    // The same frame with a new key is a new request.
    EXPECT_EQ(Ask(Service::BuyHorse, FrameOf<msg::BuyHorse>({{req::BuyHorse::kVersion, "2.09"},
                                                             {req::BuyHorse::kLang, "1"},
                                                             {req::BuyHorse::kDevice, "device-1"},
                                                             {req::BuyHorse::kDeviceModel, "model"},
                                                             {req::BuyHorse::kUserId, std::to_string(player.id)}}))
                  .status,
              "");
    EXPECT_EQ(Coins(player.id), 80);

    // A request timed far from the server's clock, either way, or at no
    // moment at all.
    auto timed = [&](const std::string& time) {
        using Q = req::BuyHorse;
        return Ask(Service::BuyHorse, FrameNamed<msg::BuyHorse>(msg::BuyHorse::kCode,
                                                                {{Q::kVersion, "2.09"},
                                                                 {Q::kLang, "1"},
                                                                 {Q::kDevice, "device-1"},
                                                                 {Q::kDeviceModel, "model"},
                                                                 {Q::kUserId, std::to_string(player.id)}},
                                                                "CheckKeyTimed", time));
    };
    const int64_t window = options.clockSkewSeconds;
    for (const int64_t offset : {-window - 60, window + 60, int64_t(-86400), int64_t(86400 * 365)})
        EXPECT_FALSE(timed(RequestTimeText(server.Now() + offset)).answered) << offset;
    EXPECT_FALSE(timed("2024/02/30 10:00:00").answered);
    EXPECT_EQ(log.Count("a request time far from the server's clock"), 4);
    EXPECT_EQ(Coins(player.id), 80);
    // Within the window a clock behind the server's is taken, right after
    // the start too: what the run before took is known to the store.
    EXPECT_TRUE(timed(RequestTimeText(server.Now() - 300)).answered);
    server.AdvanceClock(window);
    EXPECT_TRUE(timed(RequestTimeText(server.Now() - 300)).answered);
}

// A device drawing its keys from an online race's seed sends different
// requests with one key within one second: each message is a request of
// its own, and only the same message of the same account with that key and
// time again is refused, whatever else its frame carries.
TEST_F(HostileClientTest, DifferentMessagesWithOneKeyInOneSecondAreEachTaken)
{
    ScopedLogCapture log;
    const NewPlayer player = LogIn("device-1");
    const NewPlayer other = LogIn("device-2");
    server.Store().Run("UPDATE users SET coins = 100 WHERE id IN (?, ?)", player.id, other.id);
    const std::string time = RequestTimeText(server.Now());
    const std::string key = "jtrSZtk";
    auto buy = [&](const NewPlayer& who, const std::string& device, const std::string& noise) {
        using Q = req::BuyHorse;
        return FrameNamed<msg::BuyHorse>(msg::BuyHorse::kCode,
                                         {{1, noise},  // the first field is noise
                                          {Q::kVersion, "2.09"},
                                          {Q::kLang, "1"},
                                          {Q::kDevice, device},
                                          {Q::kDeviceModel, "model"},
                                          {Q::kUserId, std::to_string(who.id)}},
                                         key, time);
    };
    const std::string gifts = FrameNamed<msg::GiftList>(
        msg::GiftList::kCode,
        {{req::GiftList::kVersion, "2.09"}, {req::GiftList::kLang, "1"}, {req::GiftList::kUserId, std::to_string(player.id)}},
        key, time);
    EXPECT_EQ(Ask(Service::BuyHorse, buy(player, "device-1", "Qx")).status, "");
    EXPECT_EQ(Ask(Service::Other, gifts).status, "");
    // Another account drawing the same key (the seed is the race's) sends
    // its own request.
    EXPECT_EQ(Ask(Service::BuyHorse, buy(other, "device-2", "Qx")).status, "");
    EXPECT_FALSE(Ask(Service::BuyHorse, buy(player, "device-1", "Rw")).answered);
    EXPECT_FALSE(Ask(Service::Other, gifts).answered);
    EXPECT_EQ(log.Count("a request taken before"), 2);
    EXPECT_EQ(Coins(player.id), 90);
    EXPECT_EQ(Coins(other.id), 90);
    // A name is the same text in every run, and each of its parts counts.
    const std::string name = RequestIdentity("B01F", "7", "jtrSZtk", time);
    EXPECT_EQ(name, RequestIdentity("B01F", "7", "jtrSZtk", time));
    EXPECT_EQ(name.size(), 32u);
    for (const std::string& different :
         {RequestIdentity("B02B", "7", "jtrSZtk", time), RequestIdentity("B01F", "8", "jtrSZtk", time),
          RequestIdentity("B01F", "7", "jtrSZtK", time), RequestIdentity("B01F", "7", "jtrSZtk", "2024/01/01 00:00:00"),
          RequestIdentity("B01F7", "", "jtrSZtk", time)})
        EXPECT_NE(name, different);
}

TEST_F(HostileClientTest, ARestartedServerRefusesTheFramesTheRunBeforeTook)
{
    const NewPlayer player = LogIn("device-1");
    server.Store().Run("UPDATE users SET coins = 100 WHERE id = ?", player.id);
    auto buy = [&] {
        return FrameOf<msg::BuyHorse>({{req::BuyHorse::kVersion, "2.09"},
                                       {req::BuyHorse::kLang, "1"},
                                       {req::BuyHorse::kDevice, "device-1"},
                                       {req::BuyHorse::kDeviceModel, "model"},
                                       {req::BuyHorse::kUserId, std::to_string(player.id)}});
    };
    const std::string taken = buy();
    EXPECT_EQ(Ask(Service::BuyHorse, taken).status, "");
    server.Stop();
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    EXPECT_FALSE(Ask(Service::BuyHorse, taken).answered);
    EXPECT_EQ(Ask(Service::BuyHorse, buy()).status, "");
    EXPECT_EQ(Coins(player.id), 80);
}

TEST(ReplayGuardTest, ForgetsWhatLeavesTheWindowAndRefusesNothingForWantOfRoom)
{
    ReplayGuard guard(3, 3);
    using V = ReplayGuard::Verdict;
    const int64_t now = 1'000'000;
    EXPECT_EQ(guard.Take("7/Abc", "a", now, now, 600), V::Fresh);
    EXPECT_EQ(guard.Take("7/Abc", "a", now, now, 600), V::Repeated);
    EXPECT_EQ(guard.Take("8/Abc", "a", now, now, 600), V::Fresh);
    EXPECT_EQ(guard.Take("7/Def", "b", now + 2, now, 600), V::Fresh);
    // Past its room the oldest of the address that holds the most is
    // forgotten, and nothing is refused for it.
    EXPECT_EQ(guard.Take("9/Xyz", "c", now - 5, now, 600), V::Fresh);
    EXPECT_EQ(guard.Remembered(), 3u);
    EXPECT_EQ(guard.RememberedFrom("a"), 1u);
    EXPECT_EQ(guard.Take("8/Abc", "a", now, now, 600), V::Repeated);
    EXPECT_EQ(guard.Take("7/Abc", "a", now, now, 600), V::Fresh);
    // Outside the window either way.
    EXPECT_EQ(guard.Take("7/New", "a", now + 601, now, 600), V::OutOfWindow);
    EXPECT_EQ(guard.Take("7/Old", "a", now - 601, now, 600), V::OutOfWindow);
    // Time moves on: what left the window is forgotten.
    EXPECT_EQ(guard.Take("7/Late", "a", now + 1000, now + 1000, 600), V::Fresh);
    EXPECT_EQ(guard.Remembered(), 1u);
    EXPECT_EQ(guard.RememberedFrom("b"), 0u);
    int64_t seconds = 0;
    EXPECT_TRUE(ParseRequestTime("2024/02/29 23:59:59", seconds));
    EXPECT_EQ(RequestTimeText(seconds), "2024/02/29 23:59:59");
    for (const char* bad : {"2023/02/29 10:00:00", "2024/13/01 00:00:00", "2024/01/01 24:00:00", "2024-01-01 00:00:00"})
        EXPECT_FALSE(ParseRequestTime(bad, seconds)) << bad;
}

TEST_F(HostileClientTest, RepliesTellTheTimeInUtcWhateverTheServersZone)
{
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved != nullptr ? saved : "";
    const NewPlayer player = LogIn();
    const std::string gifts = std::to_string(player.id);
    // Zones behind and ahead of UTC (the sign is POSIX's: UTC+10 is ten
    // hours behind).
    for (const char* zone : {"UTC+10", "UTC-13", "UTC0"})
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
        const int64_t now = server.Now();
        const Answer answer =
            Ask(Service::Other, FrameOf<msg::GiftList>({{req::GiftList::kVersion, "2.09"},
                                                        {req::GiftList::kLang, "1"},
                                                        {req::GiftList::kUserId, gifts}}));
        const int64_t after = server.Now();
        ASSERT_TRUE(answer.answered) << zone;
        // A minute ahead of the clock while the reply was made (however long
        // a loaded machine took to make it).
        EXPECT_GE(answer.time, RequestTimeText(now + 60)) << zone;
        EXPECT_LE(answer.time, RequestTimeText(after + 61)) << zone;
    }
    if (saved != nullptr)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    // A device whose clock runs ahead within the window gets a reply not
    // earlier than its own clock.
    const std::string ahead = RequestTimeText(server.Now() + 300);
    using Q = req::GiftList;
    const Answer answer = Ask(Service::Other, FrameNamed<msg::GiftList>(msg::GiftList::kCode,
                                                                        {{Q::kVersion, "2.09"},
                                                                         {Q::kLang, "1"},
                                                                         {Q::kUserId, gifts}},
                                                                        "KeyAhead", ahead));
    ASSERT_TRUE(answer.answered);
    EXPECT_GT(answer.time, ahead);
}

TEST_F(HostileClientTest, AResultAndItsHorseRowAreStoredTogetherOrNotAtAll)
{
    const NewPlayer player = LogIn();
    const std::string id = std::to_string(player.id);
    const Answer check = DataCheck(player.id, "", "SAVEKEY001");
    ASSERT_EQ(check.status, "");
    const std::string resultNo = check.fields.at(msg::DataCheck::Reply::kResultNo);
    // Reported once its race could have been run, in a time it can be run.
    server.AdvanceClock(ShortestRaceSeconds());
    const std::string time = std::to_string(FastestRaceTime(ProgrammeRaceOf(12)->land, ProgrammeRaceOf(12)->distance));
    auto result = [&] {
        using Q = req::RaceResult;
        return Ask(Service::Racing, FrameOf<msg::RaceResult>({{Q::kUserId, id},
                                                              {Q::kChampNo, "12345678"},
                                                              {Q::kHorseName, "1Star"},
                                                              {Q::kRace, "12"},
                                                              {Q::kRaceINT, "0"},
                                                              {Q::kRaceClass, "8"},
                                                              {Q::kResultNo, resultNo},
                                                              {Q::kRider, "1"},
                                                              {Q::kPlace, "1"},
                                                              {Q::kRecordTime, time},
                                                              {Q::kRaceTime, time}},
                                                             "1"));
    };
    // The horse row cannot be stored (a crash between the two inserts
    // would leave the same): the result is not stored either.
    server.Store().Run("INSERT INTO result_horses(result_no, horse_name, champ_no) VALUES(?, 'x', 'y')", resultNo);
    EXPECT_EQ(result().status, "E");
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM race_results"), 0);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM standings"), 0);
    server.Store().Run("DELETE FROM result_horses");
    EXPECT_EQ(result().status, "");
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM race_results"), 1);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM result_horses"), 1);
}

TEST_F(HostileClientTest, TheStoreIsPrivateAndEveryCommitIsDurable)
{
    LogIn();
    for (const char* suffix : {"", "-wal"})
    {
        struct stat status{};
        ASSERT_EQ(::stat((options.databasePath + suffix).c_str(), &status), 0) << suffix;
        EXPECT_EQ(status.st_mode & 0777, 0600u) << suffix;
    }
    EXPECT_EQ(*server.Store().QueryInt("PRAGMA synchronous"), 2);  // FULL
    // A store left readable by others is narrowed when it is opened.
    server.Stop();
    ::chmod(options.databasePath.c_str(), 0644);
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    struct stat status{};
    ASSERT_EQ(::stat(options.databasePath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(HostileClientTest, AStoreMadeBeforeStandingsWereKeptGetsThemWhenOpened)
{
    // A store as the server made it before: results and no standings, and
    // users without the columns added since.
    server.Stop();
    const std::string path = (folder / "older.db").string();
    {
        sqlite3* older = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &older), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(older,
                               "CREATE TABLE users(id INTEGER PRIMARY KEY AUTOINCREMENT, login_id TEXT UNIQUE, "
                               "pwd_salt BLOB NOT NULL, pwd_hash BLOB NOT NULL, name TEXT NOT NULL DEFAULT '', "
                               "device_id TEXT NOT NULL DEFAULT '', lang INTEGER NOT NULL DEFAULT 1, blocked INTEGER "
                               "NOT NULL DEFAULT 0, coins INTEGER NOT NULL DEFAULT 0, credits INTEGER NOT NULL DEFAULT "
                               "0, credit_grant INTEGER NOT NULL DEFAULT 0, horses INTEGER NOT NULL DEFAULT 0, totals "
                               "TEXT NOT NULL DEFAULT '', loc_id INTEGER NOT NULL DEFAULT 0, fb_id TEXT NOT NULL "
                               "DEFAULT '', reg_info_coin INTEGER NOT NULL DEFAULT 0, reg_fb_coin INTEGER NOT NULL "
                               "DEFAULT 0, save_key TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL, last_login "
                               "INTEGER NOT NULL DEFAULT 0);"
                               "INSERT INTO users(pwd_salt, pwd_hash, name, login_id, created) VALUES('s', 'h', 'Old', "
                               "'OLD.1', 0);"
                               "CREATE TABLE race_results(id INTEGER PRIMARY KEY AUTOINCREMENT, result_no TEXT NOT NULL "
                               "UNIQUE, user_id INTEGER NOT NULL, race_no INTEGER NOT NULL, race_int INTEGER NOT NULL, "
                               "race_class INTEGER NOT NULL, side INTEGER NOT NULL, place INTEGER NOT NULL, horse_no "
                               "INTEGER NOT NULL, jockey_id INTEGER NOT NULL, record_time INTEGER NOT NULL, race_time "
                               "INTEGER NOT NULL, doubled INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);"
                               "INSERT INTO race_results(result_no, user_id, race_no, race_int, race_class, side, "
                               "place, horse_no, jockey_id, record_time, race_time, created) "
                               "VALUES('N1', 1, 5, 1, 8, 1, 1, 7, 3, 0, 9000, 0);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(older);
    }
    options.databasePath = path;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const Answer ranking = Ask(Service::Record, FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}}));
    using Row = msg::Ranking::Row;
    ASSERT_EQ(ranking.fields.size(), size_t(Row::kFields));
    EXPECT_EQ(ranking.fields[Row::kUserId], "1");
    EXPECT_EQ(ranking.fields[Row::kINT], "1");
    // New accounts take the columns added since.
    const NewPlayer player = LogIn();
    EXPECT_GT(player.id, 1);
    EXPECT_EQ(*server.Store().QueryText("SELECT login_address FROM users WHERE id = ?", player.id), "127.0.0.1");
}

TEST_F(HostileClientTest, AKnockoutFinishStandsOnlyWhenTheRunnersReportsAgree)
{
    ScopedLogCapture log;
    AddTournament(5, 60, 60);
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i)
    {
        const NewPlayer player = LogIn("device-" + std::to_string(i));
        ids.push_back(std::to_string(player.id));
        ASSERT_EQ(Ask(Service::Record, FrameOf<msg::Register>({{req::Register::kTournament, "5"},
                                                               {req::Register::kUserId, ids.back()},
                                                               {req::Register::kHorse, HorseString()}}))
                      .status,
                  "");
    }
    server.AdvanceClock(150);
    ASSERT_EQ(Ask(Service::Record, FrameOf<msg::KnockoutRace>({{req::KnockoutRace::kTournament, "5"},
                                                               {req::KnockoutRace::kStage, "1"},
                                                               {req::KnockoutRace::kGroup, "0"},
                                                               {req::KnockoutRace::kUserId, ids[0]}})).status, "");
    auto report = [&](const std::string& user, const std::vector<std::string>& order) {
        std::string finish, times;
        for (size_t k = 0; k < 8; ++k)
        {
            finish += (k < order.size() ? order[k] : "0") + "/";
            times += (k < order.size() ? std::to_string(9000 + k) : "-1") + "/";
        }
        return Ask(Service::Record, FrameOf<msg::KnockoutResult>({{req::KnockoutResult::kTournament, "5"},
                                                                  {req::KnockoutResult::kStage, "1"},
                                                                  {req::KnockoutResult::kGroup, "1"},
                                                                  {req::KnockoutResult::kUserId, user},
                                                                  {req::KnockoutResult::kOrder, finish},
                                                                  {req::KnockoutResult::kTimes, times}}));
    };
    auto standing = [&] {
        return *server.Store().QueryText("SELECT finish_order FROM tournament_races WHERE tournament_no = 5");
    };
    const std::vector<std::string> honest = {ids[1], ids[0], ids[2]};
    const std::vector<std::string> forged = {ids[2], ids[0], ids[1]};
    // The first report stands while nobody contradicts it.
    EXPECT_EQ(report(ids[2], forged).status, "");
    EXPECT_EQ(standing(), ids[2] + "/" + ids[0] + "/" + ids[1] + "/0/0/0/0/0/");
    // A contradiction: no finish stands.
    EXPECT_EQ(report(ids[1], honest).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(standing(), "");
    EXPECT_EQ(log.Count("disagree: no finish stands"), 1);
    // The third runner agrees with the honest one: that finish stands, and
    // the forger's report is refused.
    EXPECT_EQ(report(ids[0], honest).status, "");
    EXPECT_EQ(standing(), ids[1] + "/" + ids[0] + "/" + ids[2] + "/0/0/0/0/0/");
    // A runner does not change its own report, and names only the group's
    // runners.
    EXPECT_EQ(report(ids[2], honest).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(report(ids[0], {ids[1], ids[0], "999999"}).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(report(ids[0], {ids[1], ids[1], ids[0]}).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(standing(), ids[1] + "/" + ids[0] + "/" + ids[2] + "/0/0/0/0/0/");
}

TEST_F(HostileClientTest, ARunnerOfAnOpeningGroupPastTheSixtyFourthReportsItsRace)
{
    // Semi-final 1 takes four of each opening group into its 64 groups of
    // eight, so the opening stage runs up to 128 groups. 512 earlier
    // entrants fill the first 64; the player runs in group 65.
    AddTournament(6, 60, 60);
    {
        Database::Transaction entries(server.Store());
        for (int k = 0; k < 512; ++k)
            server.Store().Run(
                "INSERT INTO tournament_entries(tournament_no, user_id, horse, entered) VALUES(6, ?, ?, ?)",
                int64_t(900000 + k), HorseString(), server.Now() - 1);
        entries.Commit();
    }
    const NewPlayer player = LogIn();
    const std::string id = std::to_string(player.id);
    ASSERT_EQ(Ask(Service::Record, FrameOf<msg::Register>({{req::Register::kTournament, "6"},
                                                           {req::Register::kUserId, id},
                                                           {req::Register::kHorse, HorseString()}})).status, "");
    server.AdvanceClock(150);
    const Answer race = Ask(Service::Record, FrameOf<msg::KnockoutRace>({{req::KnockoutRace::kTournament, "6"},
                                                                         {req::KnockoutRace::kStage, "1"},
                                                                         {req::KnockoutRace::kGroup, "0"},
                                                                         {req::KnockoutRace::kUserId, id}}));
    ASSERT_EQ(race.status, "");
    using Race = msg::KnockoutRace::Reply;
    ASSERT_GE(race.fields.size(), size_t(Race::kRunners + msg::RunnerPair::kFields));
    EXPECT_EQ(race.fields[Race::kGroup], "65");
    EXPECT_EQ(race.fields[Race::kRunners + msg::RunnerPair::kUserId], id);
    // The game reports the race with the group the card named.
    const Answer result = Ask(Service::Record, FrameOf<msg::KnockoutResult>({{req::KnockoutResult::kTournament, "6"},
                                                                             {req::KnockoutResult::kStage, "1"},
                                                                             {req::KnockoutResult::kGroup, race.fields[Race::kGroup]},
                                                                             {req::KnockoutResult::kUserId, id},
                                                                             {req::KnockoutResult::kOrder, id + "/0/0/0/0/0/0/0/"},
                                                                             {req::KnockoutResult::kTimes, "9000/-1/-1/-1/-1/-1/-1/-1/"}}));
    EXPECT_EQ(result.status, "");
    EXPECT_EQ(*server.Store().QueryText("SELECT finish_order FROM tournament_races WHERE tournament_no = 6 AND grp = 65"),
              id + "/0/0/0/0/0/0/0/");
}

TEST_F(HostileClientTest, ATournamentIsFullWhenItsOpeningGroupsFillSemiFinalOne)
{
    // 128 opening groups of eight send four each into semi-final 1's 64
    // groups of eight: 1024 entrants. 1023 are in.
    AddTournament(9, 60, 60);
    {
        Database::Transaction entries(server.Store());
        for (int k = 0; k < 1023; ++k)
            server.Store().Run(
                "INSERT INTO tournament_entries(tournament_no, user_id, horse, entered) VALUES(9, ?, ?, ?)",
                int64_t(900000 + k), HorseString(), server.Now());
        entries.Commit();
    }
    auto enter = [&](const std::string& device) {
        const std::string id = std::to_string(LogIn(device).id);
        return Ask(Service::Record, FrameOf<msg::Register>({{req::Register::kTournament, "9"},
                                                            {req::Register::kUserId, id},
                                                            {req::Register::kHorse, HorseString()}}));
    };
    EXPECT_EQ(enter("device-last").status, "");
    // One more would run an opening race that no finish takes further:
    // registration is closed to it.
    EXPECT_EQ(enter("device-past").fields, std::vector<std::string>{"2"});
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM tournament_entries WHERE tournament_no = 9"), 1024);
}

TEST_F(HostileClientTest, AnOpeningReportAfterTheSemiFinalCardChangesNoRunnerOfIt)
{
    AddTournament(8, 60, 60);
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i)
    {
        ids.push_back(std::to_string(LogIn("device-" + std::to_string(i)).id));
        ASSERT_EQ(Ask(Service::Record, FrameOf<msg::Register>({{req::Register::kTournament, "8"},
                                                               {req::Register::kUserId, ids.back()},
                                                               {req::Register::kHorse, HorseString()}}))
                      .status,
                  "");
    }
    auto finish = [&](const std::vector<int>& order) {
        std::string text;
        for (size_t k = 0; k < 8; ++k)
            text += (k < order.size() ? ids[size_t(order[k])] : "0") + "/";
        return text;
    };
    const std::string times = "9000/9001/9002/9003/9004/-1/-1/-1/";
    auto report = [&](int user, const std::string& stage, const std::string& order) {
        return Ask(Service::Record, FrameOf<msg::KnockoutResult>({{req::KnockoutResult::kTournament, "8"},
                                                                  {req::KnockoutResult::kStage, stage},
                                                                  {req::KnockoutResult::kGroup, "1"},
                                                                  {req::KnockoutResult::kUserId, ids[size_t(user)]},
                                                                  {req::KnockoutResult::kOrder, order},
                                                                  {req::KnockoutResult::kTimes, times}}));
    };
    auto card = [&](int user, const std::string& stage) {
        const Answer race =
            Ask(Service::Record, FrameOf<msg::KnockoutRace>({{req::KnockoutRace::kTournament, "8"},
                                                             {req::KnockoutRace::kStage, stage},
                                                             {req::KnockoutRace::kGroup, "1"},
                                                             {req::KnockoutRace::kUserId, ids[size_t(user)]}}));
        std::vector<std::string> runners;
        using Runner = msg::RunnerPair;
        for (size_t k = msg::KnockoutRace::Reply::kRunners; k < race.fields.size(); k += Runner::kFields)
            runners.push_back(race.fields[k + Runner::kUserId]);
        return runners;
    };
    // The opening race: the first registered finishes last and goes out.
    server.AdvanceClock(150);
    ASSERT_FALSE(card(0, "1").empty());
    ASSERT_EQ(report(0, "1", finish({1, 2, 3, 4, 0})).status, "");
    // Semi-final 1's card is out with the four that went on.
    server.AdvanceClock(90);
    const std::vector<std::string> dealt = card(1, "2");
    ASSERT_EQ(dealt, (std::vector<std::string>{ids[1], ids[2], ids[3], ids[4], "0", "0", "0", "0"}));
    // A contradicting opening report comes too late to change who runs it.
    EXPECT_EQ(report(4, "1", finish({4, 3, 2, 1, 0})).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(*server.Store().QueryText("SELECT finish_order FROM tournament_races WHERE tournament_no = 8 AND stage = 1"),
              finish({1, 2, 3, 4, 0}));
    EXPECT_EQ(card(1, "2"), dealt);
    EXPECT_EQ(report(4, "2", finish({4, 3, 2, 1})).status, "");
}

TEST_F(HostileClientTest, AWatchedGroupsReportIsTakenAndCountsForNothing)
{
    ScopedLogCapture log;
    // Eight earlier entrants fill opening group 1; the watcher runs in
    // group 2 and watches group 1's race, as the group pages let it; one
    // more player is in no group.
    AddTournament(7, 60, 60);
    auto enter = [&](const std::string& device) {
        const std::string id = std::to_string(LogIn(device).id);
        EXPECT_EQ(Ask(Service::Record, FrameOf<msg::Register>({{req::Register::kTournament, "7"},
                                                               {req::Register::kUserId, id},
                                                               {req::Register::kHorse, HorseString()}}))
                      .status,
                  "");
        return id;
    };
    std::vector<std::string> runners;
    for (int k = 0; k < 8; ++k)
        runners.push_back(enter("device-" + std::to_string(k)));
    const std::string watcher = enter("device-watcher");
    const std::string outsider = std::to_string(LogIn("device-outsider").id);
    server.AdvanceClock(150);
    auto card = [&](const std::string& group) {
        return Ask(Service::Record, FrameOf<msg::KnockoutRace>({{req::KnockoutRace::kTournament, "7"},
                                                                {req::KnockoutRace::kStage, "1"},
                                                                {req::KnockoutRace::kGroup, group},
                                                                {req::KnockoutRace::kUserId, watcher}}));
    };
    const Answer watched = card("1");
    ASSERT_EQ(watched.status, "");
    ASSERT_EQ(watched.fields[msg::KnockoutRace::Reply::kRunners + msg::RunnerPair::kUserId], runners[0]);
    const auto order = [&](std::vector<int> places) {
        std::string text;
        for (int p : places)
            text += (p < 0 ? std::string("999999") : runners[size_t(p)]) + "/";
        return text;
    };
    const std::string honest = order({3, 1, 0, 2, 4, 5, 6, 7});
    const std::string times = "9000/9001/9002/9003/9004/9005/9006/9007/";
    auto report = [&](const std::string& user, const std::string& group, const std::string& finish) {
        return Ask(Service::Record, FrameOf<msg::KnockoutResult>({{req::KnockoutResult::kTournament, "7"},
                                                                  {req::KnockoutResult::kStage, "1"},
                                                                  {req::KnockoutResult::kGroup, group},
                                                                  {req::KnockoutResult::kUserId, user},
                                                                  {req::KnockoutResult::kOrder, finish},
                                                                  {req::KnockoutResult::kTimes, times}}));
    };
    auto standing = [&] {
        return server.Store()
            .QueryText("SELECT finish_order FROM tournament_races WHERE tournament_no = 7 AND stage = 1 AND grp = 1")
            .value_or("(none)");
    };
    auto reports = [&] {
        return *server.Store().QueryInt("SELECT COUNT(*) FROM tournament_reports WHERE tournament_no = 7");
    };
    struct Case
    {
        const char* what;
        std::string user, group, finish;
        std::vector<std::string> refusal;  // empty: taken
    };
    const Case cases[] = {
        {"the watcher's report of the race it watched", watcher, "1", honest, {}},
        {"the same again, as after a lost reply", watcher, "1", honest, {}},
        {"a watcher's finish no runner agrees with", watcher, "1", order({7, 6, 5, 4, 3, 2, 1, 0}), {}},
        {"a finish naming one who did not run", watcher, "1", order({-1, 1, 0, 2, 4, 5, 6, 7}), {"1"}},
        {"a group never dealt", watcher, "3", honest, {"1"}},
        {"a report of one who is not in the tournament", outsider, "1", honest, {"1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Answer answer = report(c.user, c.group, c.finish);
        EXPECT_EQ(answer.status, c.refusal.empty() ? "" : "E");
        EXPECT_EQ(answer.fields, c.refusal);
        // Nothing a watcher says is kept: no finish stands, no report is
        // counted.
        EXPECT_EQ(standing(), "");
        EXPECT_EQ(reports(), 0);
    }
    // The runners' own report makes the finish; the watcher's contrary one
    // changes nothing, also once the next stage's card is out (when a
    // runner's would be refused).
    EXPECT_EQ(report(runners[0], "1", honest).status, "");
    EXPECT_EQ(standing(), honest);
    server.AdvanceClock(90);
    EXPECT_EQ(report(watcher, "1", order({7, 6, 5, 4, 3, 2, 1, 0})).status, "");
    EXPECT_EQ(report(runners[1], "1", order({7, 6, 5, 4, 3, 2, 1, 0})).fields, std::vector<std::string>{"1"});
    EXPECT_EQ(standing(), honest);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(log.Count("taken from a watcher"), 4);
}

TEST_F(HostileClientTest, TwoServersOnOneMachineTakeBlocksOfPortsFromTheirBases)
{
    GameServer first, second;
    ServerOptions one = options, two = options;
    one.databasePath = (folder / "one.db").string();
    two.databasePath = (folder / "two.db").string();
    // Other programs on the machine take ports too: a few blocks are tried.
    int base = 0;
    std::string error;
    for (int attempt = 0; attempt < 8 && base == 0; ++attempt)
    {
        base = FreePorts(2 * ServerOptions::kBasePortSpan);
        one.BasePorts(base);
        two.BasePorts(base + ServerOptions::kBasePortSpan);
        if (!first.Start(one, error) || !second.Start(two, error))
        {
            first.Stop();
            second.Stop();
            base = 0;
        }
    }
    if (base == 0)
        GTEST_SKIP() << "ports in use: " << error;
    for (const auto& [running, from] : {std::pair<GameServer*, int>{&first, base},
                                        {&second, base + ServerOptions::kBasePortSpan}})
    {
        const ServicePorts& ports = running->Ports();
        EXPECT_EQ(ports.login.front(), from);
        EXPECT_EQ(ports.record, from + 10);
        EXPECT_EQ(ports.buyHorse, from + 15);
        EXPECT_EQ(ports.other, from + 20);
        EXPECT_EQ(ports.racing, from + 25);
        for (int service = 0; service < kServiceCount; ++service)
            EXPECT_EQ(ports.counts[service], service == int(Service::Login) ? 10 : 5);
        // The last port of the block answers its service.
        const std::string schedule = FrameOf<msg::Schedule>({{req::Schedule::kLang, "1"}}) + kEnd;
        EXPECT_EQ(StatusOf(RoundTrip(from + 14, schedule, 2000)), "");
    }
}
}
}
