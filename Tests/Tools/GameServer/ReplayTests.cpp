// Requests taken once against a replaying client: a flood of frames timed
// ahead from a few addresses, a captured purchase sent again scrambled
// anew or with its ignored fields changed, and a frame sent again after
// the server was killed in the middle of its run or after its clock was
// set ahead and back; a run killed while it deletes old races.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"

namespace gameserver
{
namespace
{
class ReplayTest : public ServerTest
{
protected:
    // The purchase of a horse by the user from device-1 with the key and
    // time given.
    static std::string Purchase(int64_t user, const std::string& key, int64_t time)
    {
        using Q = req::BuyHorse;
        return FrameNamed<msg::BuyHorse>(msg::BuyHorse::kCode,
                                         {{Q::kVersion, "2.09"},
                                          {Q::kLang, "1"},
                                          {Q::kDevice, "device-1"},
                                          {Q::kDeviceModel, "model"},
                                          {Q::kUserId, std::to_string(user)}},
                                         key, RequestTimeText(time));
    }
    int64_t Coins(int64_t user) { return *server.Store().QueryInt("SELECT coins FROM users WHERE id = ?", user); }
    int64_t Horses(int64_t user)
    {
        return *server.Store().QueryInt("SELECT COUNT(*) FROM horses WHERE user_id = ?", user);
    }
    void Restart()
    {
        server.Stop();
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
    }
};

TEST_F(ReplayTest, AFloodOfFramesTimedAheadRefusesNoHonestRequestNorAfterARestart)
{
    ScopedLogCapture log;
    options.replayMemory = 400;
    options.replayMemoryPerAddress = 40;
    Restart();
    const NewPlayer player = LogIn("device-1");
    server.Store().Run("UPDATE users SET coins = 100 WHERE id = ?", player.id);
    const std::string honest = Purchase(player.id, "HonestKey", server.Now());
    EXPECT_EQ(Ask(Service::BuyHorse, honest).status, "");
    // Frames of no account timed just inside the window ahead, each new,
    // from ten addresses: more than the guard has room for, and more than
    // one address's share from each.
    const int64_t ahead = server.Now() + options.clockSkewSeconds - 10;
    for (int k = 0; k < 600; ++k)
    {
        const std::string flood =
            FrameNamed<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}},
                                     "Flood" + RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10), RequestTimeText(ahead));
        Ask(Service::Record, flood, "10.66.0." + std::to_string(k % 10 + 1));
    }
    EXPECT_LE(log.Count("a request time far from the server's clock"), 0);
    // An honest request of now, of a clock behind and of no account is
    // taken, and the honest frame is still known.
    EXPECT_EQ(Ask(Service::BuyHorse, Purchase(player.id, "Later", server.Now())).status,
              "");
    EXPECT_EQ(Ask(Service::BuyHorse, Purchase(player.id, "Behind", server.Now() - 300))
                  .status,
              "");
    EXPECT_TRUE(Ask(Service::Record, FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}})).answered);
    EXPECT_FALSE(Ask(Service::BuyHorse, honest).answered);
    EXPECT_EQ(Coins(player.id), 70);
    // So after a clean restart.
    Restart();
    EXPECT_EQ(Ask(Service::BuyHorse, Purchase(player.id, "Restarted", server.Now()))
                  .status,
              "");
    EXPECT_FALSE(Ask(Service::BuyHorse, honest).answered);
    EXPECT_EQ(Coins(player.id), 60);
}

TEST_F(ReplayTest, TwoDevicesSigningUpWithOneKeyInOneSecondAreBothTakenAndEachOnlyOnce)
{
    // Games started within one second draw the same check keys: two new
    // players' first log-ins differ only in their devices.
    ScopedLogCapture log;
    const std::string time = RequestTimeText(server.Now());
    const auto signUp = [&](const std::string& device) {
        return FrameRequest(msg::LogIn::kCode, PayloadOf<msg::LogIn>(LogInFields(device), kLogInFiller),
                            msg::LogIn::Request::kCheck, "SameKey", time);
    };
    const Answer first = Ask(Service::Login, signUp("device-1"));
    const Answer second = Ask(Service::Login, signUp("device-2"));
    EXPECT_EQ(first.status, "N");
    EXPECT_EQ(second.status, "N");
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM users"), 2);
    // Each sent again is the same request: refused, no third account.
    EXPECT_FALSE(Ask(Service::Login, signUp("device-1")).answered);
    EXPECT_FALSE(Ask(Service::Login, signUp("device-2")).answered);
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM users"), 2);
    EXPECT_EQ(log.Count("a request taken before"), 2);
}

TEST(ReplayGuardTest, OneAddressKeepsNoMoreThanItsShareAndForgetsOnlyItsOwn)
{
    ReplayGuard guard(10, 4);
    using V = ReplayGuard::Verdict;
    const int64_t now = 1'000'000;
    EXPECT_EQ(guard.Take("honest", "1.1.1.1", now, now, 600), V::Fresh);
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(guard.Take("flood" + std::to_string(k), "6.6.6.6", now + 590, now, 600), V::Fresh) << k;
    EXPECT_LE(guard.Remembered(), 10u);
    // The flood took nobody's room but its own, and the honest name stays.
    EXPECT_EQ(guard.Take("honest", "1.1.1.1", now, now, 600), V::Repeated);
    EXPECT_EQ(guard.Take("flood39", "6.6.6.6", now + 590, now, 600), V::Repeated);
    EXPECT_EQ(guard.Take("fresh", "1.1.1.1", now - 300, now, 600), V::Fresh);
}

TEST_F(ReplayTest, ACapturedPurchaseSentAgainInAnyFormIsRefused)
{
    ScopedLogCapture log;
    const NewPlayer player = LogIn("device-1");
    server.Store().Run("UPDATE users SET coins = 20 WHERE id = ?", player.id);
    const std::string bought = Purchase(player.id, "CapturedKey", server.Now());
    ASSERT_EQ(Ask(Service::BuyHorse, bought).status, "");
    EXPECT_EQ(Coins(player.id), 10);
    EXPECT_EQ(Horses(player.id), 2);
    // The scrambler's tables ship with the game: the payload scrambled
    // again under another key and start, and with the fields the server
    // does not act on changed (the noise and the device model).
    const std::string payload = Unscramble(bought.substr(bought.find(kSep) + 1));
    ASSERT_FALSE(payload.empty());
    std::vector<std::string> fields = SplitFields(payload);
    std::vector<std::string> replays;
    for (int k = 0; k < 4; ++k)
    {
        std::string again = std::string(msg::BuyHorse::kCode) + kSep + Scramble(payload);
        ASSERT_NE(again, bought);
        replays.push_back(again);
    }
    using Q = req::BuyHorse;
    // Positions from 0: the first and last noise fields and the model.
    const size_t model = Q::kDeviceModel - 1;
    for (size_t position : {size_t(0), model, size_t(Q::kFields - 1)})
    {
        std::vector<std::string> changed = fields;
        changed[position] = position == model ? "another model" : "Zq";
        std::string text;
        for (const std::string& field : changed)
            text += field + kSep;
        replays.push_back(std::string(msg::BuyHorse::kCode) + kSep + Scramble(text));
    }
    for (const std::string& replay : replays)
        EXPECT_FALSE(Ask(Service::BuyHorse, replay).answered);
    EXPECT_EQ(log.Count("a request taken before"), int(replays.size()));
    EXPECT_EQ(Coins(player.id), 10);
    EXPECT_EQ(Horses(player.id), 2);
}

TEST_F(ReplayTest, AFrameTakenBeforeTheServerWasKilledIsRefusedAfterIt)
{
    const NewPlayer player = LogIn("device-1");
    server.Store().Run("UPDATE users SET coins = 30 WHERE id = ?", player.id);
    // Timed ahead of the clock, within the window.
    const std::string bought = Purchase(player.id, "BeforeTheKill", server.Now() + 300);
    server.Stop();
    // Another run takes the frame and is killed without stopping: no clean
    // end keeps anything for the next.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        GameServer run;
        std::string error;
        if (!run.Start(options, error))
            ::_exit(3);
        const std::string reply = run.Handle(Service::BuyHorse, bought);
        ::raise(reply.empty() ? SIGTERM : SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run before did not take the frame";
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    EXPECT_EQ(Coins(player.id), 20);
    EXPECT_FALSE(Ask(Service::BuyHorse, bought).answered);
    EXPECT_EQ(Coins(player.id), 20);
    EXPECT_EQ(Horses(player.id), 2);
    // A new request of the same device is taken at once, a clock behind
    // the server's included.
    EXPECT_EQ(Ask(Service::BuyHorse, Purchase(player.id, "AfterTheKill",
                                                server.Now() - 200))
                  .status,
              "");
    EXPECT_EQ(Coins(player.id), 10);
}
}
// The system clock set ahead and then back, as an operator mends a wrong
// setting: what was taken before stays taken, and what time has really
// left behind is still forgotten.
TEST_F(ReplayTest, AFrameTakenBeforeTheClockWasSetAheadAndBackIsRefusedAfterIt)
{
    const NewPlayer player = LogIn("device-1");
    server.Store().Run("UPDATE users SET coins = 30 WHERE id = ?", player.id);
    const std::string bought = Purchase(player.id, "BeforeTheChange", server.Now());
    ASSERT_EQ(Ask(Service::BuyHorse, bought).status, "");
    const int64_t ahead = 2 * 3600;
    server.ShiftSystemClock(ahead);
    EXPECT_EQ(Ask(Service::BuyHorse, Purchase(player.id, "WhileAhead", server.Now()))
                  .status,
              "");
    EXPECT_EQ(Coins(player.id), 10);
    server.ShiftSystemClock(-ahead);
    EXPECT_FALSE(Ask(Service::BuyHorse, bought).answered);
    EXPECT_EQ(Coins(player.id), 10);
    EXPECT_EQ(Horses(player.id), 3);
    // Once the window has truly passed, the names are forgotten as before.
    server.Store().Run("UPDATE users SET coins = 10 WHERE id = ?", player.id);
    server.AdvanceClock(ahead + options.clockSkewSeconds + 60);
    EXPECT_EQ(Ask(Service::BuyHorse, Purchase(player.id, "Later", server.Now())).status,
              "");
    EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM taken_requests"), 1);
}
// A run killed while an online entry deletes the races run long ago (and
// their entries) in the transaction of the entry: after it the store is
// whole, the old races are all there with their entries or all gone, and
// the entry is known as taken exactly when they went.
TEST_F(ReplayTest, ARunKilledWhileItDeletesOldRacesLeavesThemAllOrNone)
{
    const NewPlayer player = LogIn("device-1");
    const std::string id = std::to_string(player.id);
    std::string horse;
    for (int k = 0; k < 48; ++k)
        horse += "1/";
    constexpr int64_t kOld = 20000;
    // Kills from the run's start to past its entry's end (some 60 ms), and
    // last a run left to end by itself.
    for (const int delay : {0, 10000, 20000, 30000, 40000, 50000, 60000, 80000, -1})
    {
        const int64_t longAgo = server.Now() - 7200;
        server.Store().Run("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
                           "INSERT INTO online_races(race_no, seed, created, close_at) SELECT 12, 's', ?, ? FROM n",
                           kOld, longAgo, longAgo);
        server.Store().Run("INSERT INTO online_entries(race_id, stand, user_id, horse) SELECT id, 1, 0, 'h' FROM "
                           "online_races WHERE close_at = ?",
                           longAgo);
        const std::string key =
            server.Store().QueryText("SELECT save_key FROM users WHERE id = ?", player.id).value_or("");
        ASSERT_EQ(DataCheck(player.id, key, "K" + RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 9)).status, "");
        const std::string entry = Frame("R11A", {"ab", "ab", "12", id, "0", horse, "ab", "ab"}, 8);
        server.Stop();
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(started[0]);
            GameServer run;
            std::string error;
            if (!run.Start(options, error))
                ::_exit(3);
            const char go = 'g';
            if (::write(started[1], &go, 1) != 1)
                ::_exit(4);
            run.Handle(Service::Racing, entry);
            ::_exit(0);
        }
        ::close(started[1]);
        char go = 0;
        const bool ran = ::read(started[0], &go, 1) == 1;
        ::close(started[0]);
        if (delay >= 0)
        {
            ::usleep(useconds_t(delay));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (delay < 0)
        {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        ASSERT_TRUE(ran) << "the run before did not start";
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        EXPECT_EQ(server.Store().QueryText("PRAGMA integrity_check").value_or(""), "ok") << delay;
        const int64_t old = *server.Store().QueryInt("SELECT COUNT(*) FROM online_races WHERE close_at = ?", longAgo);
        EXPECT_TRUE(old == 0 || (old == kOld && delay >= 0)) << old << " old races left, " << delay << " us";
        EXPECT_EQ(*server.Store().QueryInt(
                      "SELECT COUNT(*) FROM online_entries WHERE race_id NOT IN (SELECT id FROM online_races)"),
                  0)
            << delay;
        EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM online_races r WHERE close_at = ? AND NOT EXISTS "
                                           "(SELECT 1 FROM online_entries e WHERE e.race_id = r.id)",
                                           longAgo),
                  0)
            << delay;
        // Taken by the killed run only if its deletes stand.
        EXPECT_EQ(Ask(Service::Racing, entry).answered, old != 0) << delay;
        EXPECT_EQ(*server.Store().QueryInt("SELECT COUNT(*) FROM online_races WHERE close_at = ?", longAgo), 0);
    }
}
}
