// Test helpers for the game server: a server on ports of its own with its
// store in a fresh folder, requests framed as the game frames them, and
// replies taken apart.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Tools/GameServer/LoopbackClient.h"
#include "Tests/Tools/GameServer/RequestFrames.h"
#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
// A reply taken apart.
struct Answer
{
    bool answered = false;
    std::string code, key, time, status;
    std::vector<std::string> fields;
};

class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("vexel-gameserver-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        options.databasePath = (folder / "server.db").string();
        options.loginPort = 0;
        options.workers = 2;
        options.onlineWaitSeconds = 20;
        // A test sends in a second what a player sends in hours: an
        // account's share of the store is left to the tests of floods.
        options.storeBurstMicroseconds = int64_t(3600) * 1000000;
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
    }
    void TearDown() override
    {
        server.Stop();
        std::filesystem::remove_all(folder);
    }

    // A request as the game sends it: the fields with a new check key and
    // the server's time (UTC) at keyAt (payload positions from 1), framed
    // without the end character.
    std::string Frame(const std::string& sendCode, std::vector<std::string> fields, int keyAt)
    {
        if (keyAt > 0)
        {
            fields.insert(fields.begin() + keyAt - 1, RequestTimeText(server.Now()));
            fields.insert(fields.begin() + keyAt - 1, "CheckKey" + RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 8));
        }
        std::string payload;
        for (const std::string& field : fields)
            payload += field + kSep;
        return sendCode + kSep + Scramble(payload);
    }

    // A request of message M (sent with code) as the game sends it, at the
    // server's time (RequestFrames.h).
    template <class M>
    std::string FrameOf(const std::string& code, const Named& named, const std::string& filler = "ab",
                        int fields = M::Request::kFields)
    {
        return FrameRequest(code, PayloadOf<M>(named, filler, fields), M::Request::kCheck, server.Now());
    }
    template <class M>
    std::string FrameOf(const Named& named, const std::string& filler = "ab")
    {
        return FrameOf<M>(M::kCode, named, filler);
    }

    // A social-network registration from the device: the player's social
    // id and the friends' ids, with a count (as text: a test may send one
    // that does not match).
    std::string FriendRegisterFrame(int64_t user, const std::string& device, const std::string& socialId,
                                    const std::vector<std::string>& ids, const std::string& count)
    {
        using Q = req::FriendRegister;
        Named named = {{Q::kVersion, "2.09"}, {Q::kLang, "1"},         {Q::kDevice, device},
                       {Q::kDeviceModel, "model"}, {Q::kUserId, std::to_string(user)}, {Q::kSocialId, socialId},
                       {Q::kCount, count}};
        for (size_t k = 0; k < ids.size(); ++k)
            named.push_back({Q::kIds + int(k), ids[k]});
        return FrameOf<msg::FriendRegister>(msg::FriendRegister::kCode, named, "ab", Q::kIds - 1 + int(ids.size()));
    }

    // The reply to a request from the peer address (the one every log-in
    // of these tests comes from unless it names another).
    Answer Ask(Service service, const std::string& request, const std::string& peer = "127.0.0.1")
    {
        Answer answer;
        std::string reply = server.Handle(service, request, peer);
        if (reply.empty())
            return answer;
        answer.answered = true;
        EXPECT_EQ(reply.back(), kEnd);
        reply.pop_back();
        const size_t sep = reply.find(kSep);
        answer.code = reply.substr(0, sep);
        const std::vector<std::string> body = SplitFields(Unscramble(reply.substr(sep + 1)));
        EXPECT_GE(body.size(), 3u);
        if (body.size() < 3)
            return answer;
        answer.key = body[0];
        answer.time = body[1];
        answer.status = body[2];
        answer.fields.assign(body.begin() + 3, body.end());
        return answer;
    }

    // A new account by the log-in; its user id, login id and password.
    struct NewPlayer
    {
        int64_t id = 0;
        std::string login, password;
    };
    std::string LogInFrame(const Named& fields) { return FrameOf<msg::LogIn>(fields, kLogInFiller); }
    NewPlayer LogIn(const std::string& device = "device-1")
    {
        using P = msg::LogIn::NewReply;
        const Answer answer = Ask(Service::Login, LogInFrame(LogInFields(device)));
        NewPlayer player;
        EXPECT_EQ(answer.status, "N");
        if (answer.fields.size() > size_t(P::kPassword))
        {
            ParseInt64(answer.fields[P::kUserId], player.id);
            player.login = answer.fields[P::kMemberId];
            player.password = answer.fields[P::kPassword];
        }
        return player;
    }

    // The data check of a user in race 12 with the first horse the server
    // gave the account, offering the old and new keys.
    Answer DataCheck(int64_t user, const std::string& oldKey, const std::string& newKey)
    {
        std::string born, champNo;
        {
            Statement horse =
                server.Store().Query("SELECT born, champ_no FROM horses WHERE user_id = ? ORDER BY id", user);
            if (horse.Step())
                born = horse.Text(0), champNo = horse.Text(1);
        }
        using Q = msg::DataCheck::Request;
        return Ask(Service::Racing, FrameOf<msg::DataCheck>({{Q::kVersion, "2.09"},
                                                             {Q::kLang, "1"},
                                                             {Q::kUserId, std::to_string(user)},
                                                             {Q::kRace, "12"},
                                                             {Q::kRaceINT, "1"},
                                                             {Q::kRaceClass, "8"},
                                                             {Q::kLand, "1"},
                                                             {Q::kDistance, "1600"},
                                                             {Q::kJockeyChoice, "1"},
                                                             {Q::kBorn, born},
                                                             {Q::kChampNo, champNo},
                                                             {Q::kRunningMethod, "2"},
                                                             {Q::kOldKey, oldKey},
                                                             {Q::kNewKey, newKey}}));
    }

    // A tournament that closes its registration seconds from now, each
    // later moment (cards, races, prize day) step seconds after the one
    // before.
    void AddTournament(int64_t no, int64_t closesIn, int64_t step)
    {
        const int64_t at = server.Now() + closesIn;
        server.Store().Run("INSERT INTO tournaments(no, description, distance, land, class, int, register_at, "
                           "begin_card_at, begin_at, semi1_card_at, semi1_at, semi2_card_at, semi2_at, final_card_at, "
                           "final_at, pay_at) VALUES(?, 'Cup', 1600, 1, 8, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           no, at, at + step, at + 2 * step, at + 3 * step, at + 4 * step, at + 5 * step,
                           at + 6 * step, at + 7 * step, at + 8 * step, at + 9 * step);
    }

    // The first of count loopback ports the system just had free (a
    // server that then finds one taken skips its test).
    static int FreePorts(int count)
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return std::min(int(ntohs(address.sin_port)), 65535 - count);
    }

    std::filesystem::path folder;
    ServerOptions options;
    GameServer server;
};
}
