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
// A request as recorded: its code, service, payload fields and where its
// check key and time go.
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
        fields.at(size_t(request.keyAt - 1)) = "Key" + RandomText("abcdefghijklmnopqrstuvwxyz", 10);
        fields.at(size_t(request.keyAt)) = RequestTimeText(server.Now());
        std::string payload;
        for (const std::string& field : fields)
            payload += field + kSep;
        return payload;
    }
    static Recorded FirstRankingPage()
    {
        return {msg::Ranking::kTrainerCode, Service::Record, PayloadOf<msg::Ranking>({{req::Ranking::kStart, "1"}}),
                req::Ranking::kCheck};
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
    const std::vector<std::string> login =
        PayloadOf<msg::LogIn>(LogInFields("device-1", player.login, player.password), "0");
    const std::vector<std::string> result =
        PayloadOf<msg::RaceResult>({{req::RaceResult::kUserId, id}, {req::RaceResult::kResultNo, "0000000000000000"}}, "1");
    const std::vector<Recorded> session = {
        {msg::LogIn::kCode, Service::Login, login, req::LogIn::kCheck},
        {msg::Refresh::kCode, Service::Other,
         PayloadOf<msg::Refresh>({{req::Refresh::kDevice, "device-1"}, {req::Refresh::kUserId, id}, {req::Refresh::kCredits, "4000"}}),
         req::Refresh::kCheck},
        {msg::GiftList::kCode, Service::Other, PayloadOf<msg::GiftList>({{req::GiftList::kVersion, "2.09"},
                                                                         {req::GiftList::kLang, "1"},
                                                                         {req::GiftList::kUserId, id}}), req::GiftList::kCheck},
        {msg::BuyHorse::kCode, Service::BuyHorse, PayloadOf<msg::BuyHorse>({{req::BuyHorse::kVersion, "2.09"},
                                                                            {req::BuyHorse::kLang, "1"},
                                                                            {req::BuyHorse::kDevice, "device-1"},
                                                                            {req::BuyHorse::kDeviceModel, "model"},
                                                                            {req::BuyHorse::kUserId, id}}), req::BuyHorse::kCheck},
        {msg::CardCode::kCode, Service::BuyHorse, PayloadOf<msg::CardCode>({{req::CardCode::kVersion, "2.09"},
                                                                            {req::CardCode::kLang, "1"},
                                                                            {req::CardCode::kDevice, "device-1"},
                                                                            {req::CardCode::kUserId, id},
                                                                            {req::CardCode::kCardCode, "CARD1"}}), req::CardCode::kCheck},
        {msg::DataCheck::kCode, Service::Racing, PayloadOf<msg::DataCheck>({{req::DataCheck::kVersion, "2.09"},
                                                                            {req::DataCheck::kLang, "1"},
                                                                            {req::DataCheck::kUserId, id},
                                                                            {req::DataCheck::kRace, "12"},
                                                                            {req::DataCheck::kRaceINT, "1"},
                                                                            {req::DataCheck::kRaceClass, "8"},
                                                                            {req::DataCheck::kLand, "1"},
                                                                            {req::DataCheck::kDistance, "1600"},
                                                                            {req::DataCheck::kJockeyChoice, "1"},
                                                                            {req::DataCheck::kBorn, "2024/01/01 00:00:00"},
                                                                            {req::DataCheck::kChampNo, "1"},
                                                                            {req::DataCheck::kRunningMethod, "2"},
                                                                            {req::DataCheck::kOldKey, ""},
                                                                            {req::DataCheck::kNewKey, "SAVEKEY001"}}), req::DataCheck::kCheck},
        {msg::RaceResult::kCode, Service::Racing, result, req::RaceResult::kCheck},
        {msg::OnlineEntry::kCode, Service::Racing, PayloadOf<msg::OnlineEntry>({{req::OnlineEntry::kRace, "12"},
                                                                                {req::OnlineEntry::kUserId, id},
                                                                                {req::OnlineEntry::kLocation, "0"},
                                                                                {req::OnlineEntry::kHorse, horse}}), req::OnlineEntry::kCheck},
        {msg::Ranking::kTrainerCode, Service::Record, PayloadOf<msg::Ranking>({{req::Ranking::kStart, "1"}}), req::Ranking::kCheck},
        {msg::ChampRanking::kTrainerCode, Service::Record, PayloadOf<msg::ChampRanking>({{req::ChampRanking::kStart, "1"},
                                                                                         {req::ChampRanking::kLocation, "0"}}), req::ChampRanking::kCheck},
        {msg::CupRanking::kTrainerCode, Service::Record, PayloadOf<msg::CupRanking>({{req::CupRanking::kStart, "1"},
                                                                                     {req::CupRanking::kLocation, "0"}}), req::CupRanking::kCheck},
        {msg::HorseChampRanking::kTrainerCode, Service::Record, PayloadOf<msg::HorseChampRanking>({{req::HorseChampRanking::kStart, "1"},
                                                                                                   {req::HorseChampRanking::kLocation, "0"}}), req::HorseChampRanking::kCheck},
        {msg::FriendList::kCode, Service::Record, PayloadOf<msg::FriendList>({{req::FriendList::kVersion, "2.09"},
                                                                              {req::FriendList::kLang, "1"},
                                                                              {req::FriendList::kDevice, "device-1"},
                                                                              {req::FriendList::kDeviceModel, "model"},
                                                                              {req::FriendList::kUserId, id}}), req::FriendList::kCheck},
        {msg::FriendAdd::kCode, Service::Record, PayloadOf<msg::FriendAdd>({{req::FriendAdd::kVersion, "2.09"},
                                                                            {req::FriendAdd::kLang, "1"},
                                                                            {req::FriendAdd::kUserId, id},
                                                                            {req::FriendAdd::kMember, other.login}}), req::FriendAdd::kCheck},
        {msg::FriendRegister::kCode, Service::Record,
         PayloadOf<msg::FriendRegister>({{req::FriendRegister::kDevice, "device-1"}, {req::FriendRegister::kUserId, id},
                                         {req::FriendRegister::kSocialId, "social-1"}, {req::FriendRegister::kCount, "2"},
                                         {req::FriendRegister::kIds, "social-2"}, {req::FriendRegister::kIds + 1, "social-3"}},
                                        "ab", req::FriendRegister::kIds + 1),
         req::FriendRegister::kCheck},
        {msg::Schedule::kCode, Service::Record, PayloadOf<msg::Schedule>({{req::Schedule::kLang, "1"}}), req::Schedule::kCheck},
        {msg::KnockoutRace::kCode, Service::Record, PayloadOf<msg::KnockoutRace>({{req::KnockoutRace::kTournament, "2"},
                                                                                  {req::KnockoutRace::kStage, "1"},
                                                                                  {req::KnockoutRace::kGroup, "0"},
                                                                                  {req::KnockoutRace::kUserId, id}}), req::KnockoutRace::kCheck},
        {msg::KnockoutResult::kCode, Service::Record, PayloadOf<msg::KnockoutResult>({{req::KnockoutResult::kTournament, "2"},
                                                                                      {req::KnockoutResult::kStage, "1"},
                                                                                      {req::KnockoutResult::kGroup, "1"},
                                                                                      {req::KnockoutResult::kUserId, id},
                                                                                      {req::KnockoutResult::kOrder, id + "/0/0/0/0/0/0/0/"},
                                                                                      {req::KnockoutResult::kTimes, "9000/-1/-1/-1/-1/-1/-1/-1/"}}), req::KnockoutResult::kCheck},
        {msg::SemiGroup::kFirstCode, Service::Record, PayloadOf<msg::SemiGroup>({{req::SemiGroup::kTournament, "2"},
                                                                                 {req::SemiGroup::kUserId, id}}), req::SemiGroup::kCheck},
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
    const std::string frame = std::string(msg::Ranking::kTrainerCode) + kSep + Scramble(Payload(FirstRankingPage()));
    std::string damaged = frame;
    damaged[10] = damaged[10] == 'a' ? 'b' : 'a';
    for (int k = 0; k < 5000; ++k)
        EXPECT_FALSE(Ask(Service::Record, damaged, "10.3.3.3").answered);
    // Another address has its own few lines.
    EXPECT_FALSE(Ask(Service::Record, damaged, "10.4.4.4").answered);
    EXPECT_TRUE(Ask(Service::Record, std::string(msg::Ranking::kTrainerCode) + kSep + Scramble(Payload(FirstRankingPage())),
                    "10.3.3.3")
                    .answered);
    server.Stop();
    EXPECT_EQ(log.Count("Checksum error"), 0);
    EXPECT_LE(log.Lines().size(), size_t(RefusalLog::kLinesPerAddress + 3));
    EXPECT_EQ(log.Count(std::to_string(5000 - RefusalLog::kLinesPerAddress) + " more refused from 10.3.3.3 in the last minute"), 1);
}
}
}
