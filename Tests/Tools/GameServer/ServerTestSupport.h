// Test helpers for the game server: a server on ports of its own with its
// store in a fresh folder, requests framed as the game frames them, and
// replies taken apart.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

    Answer Ask(Service service, const std::string& request)
    {
        Answer answer;
        std::string reply = server.Handle(service, request);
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
    NewPlayer LogIn(const std::string& device = "device-1")
    {
        std::vector<std::string> fields(36, "0");
        fields[1] = "2.09";
        fields[2] = "1";
        fields[3] = device;
        fields[6] = "";
        fields[7] = "";
        fields[8] = "Player";
        fields[10] = "Start";
        fields[34] = "End";
        const Answer answer = Ask(Service::Login, Frame("U01L", fields, 36));
        NewPlayer player;
        EXPECT_EQ(answer.status, "N");
        if (answer.fields.size() > 18)
        {
            ParseInt64(answer.fields[4], player.id);
            player.login = answer.fields[17];
            player.password = answer.fields[18];
        }
        return player;
    }

    std::filesystem::path folder;
    ServerOptions options;
    GameServer server;
};
}
