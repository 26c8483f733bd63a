// The game server fed damaged requests: a session's requests are recorded
// as the game frames them, then sent again with bytes flipped, dropped,
// repeated or cut, in the scrambled frame and in the payload under the
// scrambling, from fixed seeds. Every damaged request gets a reply or a
// logged refusal; the server keeps answering the undamaged requests after
// them; under the sanitizers the run is clean. VEXEL_DAMAGE_CASES sets the
// number of cases per request (40 by default).
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"

namespace gameserver
{
namespace
{
// A request as recorded: its code, service, payload fields without the
// check key and time, and where they go.
struct Recorded
{
    std::string sendCode;
    Service service;
    std::vector<std::string> fields;
    int keyAt;
};

std::string Damage(std::string bytes, std::mt19937& random)
{
    if (bytes.empty())
        return bytes;
    auto at = [&](size_t size) { return std::uniform_int_distribution<size_t>(0, size - 1)(random); };
    const int kinds = 7;
    const int changes = std::uniform_int_distribution<int>(1, 4)(random);
    for (int change = 0; change < changes && !bytes.empty(); ++change)
    {
        const size_t where = at(bytes.size());
        switch (std::uniform_int_distribution<int>(0, kinds - 1)(random))
        {
            case 0: bytes[where] = char(bytes[where] ^ (1 << at(8))); break;
            case 1: bytes[where] = char(std::uniform_int_distribution<int>(0, 255)(random)); break;
            case 2: bytes.erase(where, std::min<size_t>(at(16) + 1, bytes.size() - where)); break;
            case 3: bytes.insert(where, bytes.substr(where, std::min<size_t>(at(64) + 1, bytes.size() - where))); break;
            case 4: bytes.resize(where); break;
            case 5: bytes.insert(where, 1, std::uniform_int_distribution<int>(0, 1)(random) ? kSep : kEnd); break;
            case 6:
            {
                static const char* const kNumbers[] = {"9223372036854775807", "-9223372036854775808", "nan", "-1",
                                                       "99999999999999999999", "0", "1e308", ""};
                bytes.insert(where, kNumbers[at(8)]);
                break;
            }
        }
    }
    return bytes;
}

class DamagedRequestTest : public ServerTest
{
protected:
    // The payload of a recorded request with a new check key and the
    // server's time.
    std::string Payload(const Recorded& request)
    {
        std::vector<std::string> fields = request.fields;
        fields.insert(fields.begin() + request.keyAt - 1, RequestTimeText(server.Now()));
        fields.insert(fields.begin() + request.keyAt - 1, "Key" + RandomText("abcdefghijklmnopqrstuvwxyz", 10));
        std::string payload;
        for (const std::string& field : fields)
            payload += field + kSep;
        return payload;
    }
};

TEST_F(DamagedRequestTest, DamagedRequestsGetAnAnswerOrARefusalAndTheServerGoesOn)
{
    const NewPlayer player = LogIn("device-1");
    const NewPlayer other = LogIn("device-2");
    const std::string id = std::to_string(player.id);
    std::string horse;
    for (int k = 0; k < 48; ++k)
        horse += "1/";
    server.Store().Run("UPDATE users SET coins = 1000000 WHERE id = ?", player.id);
    AddTournament(2, -600, 100);
    server.Store().Run("INSERT INTO tournament_entries(tournament_no, user_id, horse, entered) VALUES(2, ?, ?, 0)",
                       player.id, horse);
    const std::vector<std::string> login = LogInFields("device-1", player.login, player.password);
    std::vector<std::string> result(25, "1");
    result[3] = id;
    result[13] = "0000000000000000";
    const std::vector<Recorded> session = {
        {"U01L", Service::Login, login, 36},
        {"U02F", Service::Other, {"ab", "2.09", "1", "ab", "ab", "ab", "device-1", "ab", "ab", id, "ab", "ab", "4000", "ab", "ab"}, 15},
        {"U04", Service::Other, {"ab", "2.09", "ab", "ab", "1", "ab", id, "ab", "ab", "ab"}, 10},
        {"B01F", Service::BuyHorse, {"ab", "ab", "ab", "2.09", "1", "device-1", "model", id, "ab"}, 9},
        {"B03", Service::BuyHorse, {"ab", "ab", "2.09", "1", "ab", "device-1", "ab", id, "ab", "CARD1", "ab", "ab"}, 12},
        {"D01B", Service::Racing, {"ab", "2.09", "1", "ab", "ab", id, "ab", "12", "1", "8", "1", "1600", "1",
                                   "2024/01/01 00:00:00", "1", "2", "", "SAVEKEY001", "ab", "ab"}, 20},
        {"D02C", Service::Racing, result, 25},
        {"R11A", Service::Racing, {"ab", "ab", "12", id, "0", horse, "ab", "ab"}, 8},
        {"R01", Service::Record, {"ab", "cd", "1"}, 4},
        {"R03A", Service::Record, {"ab", "cd", "1", "0"}, 5},
        {"R06A", Service::Record, {"ab", "cd", "1", "0"}, 5},
        {"R13B", Service::Record, {"ab", "cd", "1", "0"}, 5},
        {"G01B", Service::Record, {"ab", "cd", "ef", "2.09", "1", "gh", "device-1", "model", "ij", id, "kl"}, 12},
        {"G03", Service::Record, {"ab", "2.09", "1", "cd", "ef", id, other.login, "gh", "ij", "kl"}, 10},
        {"G05A", Service::Record, {"ab", "cd", "ef", "2.09", "device-1", "gh", "ij", id, "kl", "social-1", "mn", "2",
                                   "social-2", "social-3"}, 12},
        {"W01A", Service::Record, {"ab", "cd", "1", "ef", "gh"}, 5},
        {"W03", Service::Record, {"ab", "cd", "2", "1", "0", "ef", id, "gh", "ij"}, 9},
        {"W04", Service::Record, {"ab", "cd", "2", "1", "1", "ef", id, id + "/0/0/0/0/0/0/0/",
                                  "9000/-1/-1/-1/-1/-1/-1/-1/", "gh", "ij"}, 11},
        {"W05", Service::Record, {"ab", "cd", "2", "ef", id, "gh", "ij"}, 7},
    };
    int cases = 40;
    if (const char* text = std::getenv("VEXEL_DAMAGE_CASES"))
        cases = std::max(1, std::atoi(text));

    ScopedLogCapture log;
    uint64_t damaged = 0;
    for (size_t r = 0; r < session.size(); ++r)
    {
        const Recorded& request = session[r];
        // The undamaged request is answered.
        const Answer good = Ask(request.service, request.sendCode + kSep + Scramble(Payload(request)));
        EXPECT_TRUE(good.answered) << request.sendCode;
        for (int c = 0; c < cases; ++c)
        {
            std::mt19937 random(uint32_t(r * 100003 + size_t(c)));
            // Half the cases damage the scrambled frame, half the payload
            // under it (which then reaches the handlers).
            std::string frame;
            if (c % 2 == 0)
                frame = Damage(request.sendCode + kSep + Scramble(Payload(request)), random);
            else
                frame = request.sendCode + kSep + Scramble(Damage(Payload(request), random));
            // The reading side cuts a request at its end character.
            const size_t end = frame.find(kEnd);
            if (end != std::string::npos)
                frame.resize(end);
            const uint64_t before = server.Answered() + server.Refused();
            Ask(request.service, frame);
            EXPECT_EQ(server.Answered() + server.Refused(), before + 1) << request.sendCode << " case " << c;
            ++damaged;
        }
    }
    EXPECT_EQ(damaged, session.size() * size_t(cases));
    // Refusals name their reason and never the payload.
    for (const CapturedLine& line : log.lines)
        EXPECT_EQ(line.text.find(player.password), std::string::npos) << line.text;
    // After all of it the session's requests are answered as before.
    for (const Recorded& request : {session[0], session[2], session[8]})
        EXPECT_TRUE(Ask(request.service, request.sendCode + kSep + Scramble(Payload(request))).answered)
            << request.sendCode;
}

// Frames whose code sum does not match, by the thousand from one address:
// the log takes a few lines about them and one line, when the server
// stops, for the rest; never a line of the unscrambler's own.
TEST_F(DamagedRequestTest, ThousandsOfRefusedFramesFromOneAddressWriteAFewLines)
{
    ScopedLogCapture log;
    const std::string frame = "R01" + std::string(1, kSep) + Scramble(Payload({"R01", Service::Record, {"ab", "cd", "1"}, 4}));
    std::string damaged = frame;
    damaged[10] = damaged[10] == 'a' ? 'b' : 'a';
    for (int k = 0; k < 5000; ++k)
        EXPECT_FALSE(Ask(Service::Record, damaged, "10.3.3.3").answered);
    // Another address has its own few lines.
    EXPECT_FALSE(Ask(Service::Record, damaged, "10.4.4.4").answered);
    EXPECT_TRUE(Ask(Service::Record, "R01" + std::string(1, kSep) + Scramble(Payload({"R01", Service::Record, {"ab", "cd", "1"}, 4})),
                    "10.3.3.3")
                    .answered);
    server.Stop();
    EXPECT_EQ(log.Count("Checksum error"), 0);
    EXPECT_LE(log.Lines().size(), size_t(RefusalLog::kLinesPerAddress + 3));
    EXPECT_EQ(log.Count(std::to_string(5000 - RefusalLog::kLinesPerAddress) + " more refused from 10.3.3.3 in the last minute"), 1);
}
}
}
