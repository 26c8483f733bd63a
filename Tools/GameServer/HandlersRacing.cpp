// The game server's racing answers: the data check that issues a race's
// result number, the online races (players wait for runners, up to eight
// share one race, its seed and its card), the riding plans and the race
// results, each recorded once, for the race of its check as the programme
// has it, within what the race model can run.
#include <algorithm>
#include <mutex>

#include "Game/Messages/RacingMessages.h"
#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"
#include "Tools/GameServer/ServerHorses.h"
#include "Tools/GameServer/ServerRaces.h"

namespace gameserver
{
namespace
{
constexpr int kRunners = 8;
// A seed the game follows: at least 100 digits.
constexpr size_t kRaceSeedDigits = 211;
constexpr size_t kMaxHorseText = 4096;
// How long after its data check an online entry may follow (the player
// picks a jockey in between).
constexpr int64_t kFreshCheckSeconds = 3600;
// An account's data checks: at most this many within a window (a race at
// least every twenty seconds, faster than any race can be run and its next
// one started), and only the latest this many are kept (a result follows
// its own check, the latest but for one whose reply was lost).
constexpr int64_t kChecksKept = 30;
constexpr int64_t kCheckWindowSeconds = 600;
// How long an online race and its entries are kept after it closed to new
// runners: long past its card and its run.
constexpr int64_t kOnlineKeepSeconds = 1800;

// An online horse string: 48 fields, each followed by "/", each a text the
// store may keep (the other runners are shown its names).
bool IsHorseString(const std::string& text)
{
    return text.size() <= kMaxHorseText && !text.empty() && text.back() == '/' &&
           std::count(text.begin(), text.end(), '/') == 48 && IsStorableFields(text, '/');
}

bool IsSaveKey(const std::string& key)
{
    return !key.empty() && key.size() <= 32 &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool RaceValueInRange(const Request& request, int p, int64_t lowest, int64_t highest, int64_t& value)
{
    return request.Number(p, value) && value >= lowest && value <= highest;
}

// The name of table horse n as the horse championship shows it, in the
// game's digit form: the name the game sent when it is one of the table's
// names of the horse, else the one the player's language gives it.
std::string CheckedHorseName(int32_t n, int32_t lang, const std::string& sent)
{
    const std::string named = FromDigitString(sent);
    int32_t font = lang >= 1 && lang <= kTableNameColumns && !TableHorseField(n, lang).empty() ? lang : 1;
    std::string name = TableHorseName(n, lang);
    // Two languages may write a name alike: the player's own comes first,
    // then the table's order.
    bool found = false;
    for (int32_t k = 0; k <= kTableNameColumns && !named.empty() && !found; ++k)
    {
        const int32_t column = k == 0 ? lang : k;
        if (column >= 1 && column <= kTableNameColumns && FromDigitString(TableHorseField(n, column)) == named)
        {
            name = TableHorseField(n, column);
            font = column;
            found = true;
        }
    }
    // The horse championship's pages draw the name in the font its first
    // character names: the language of the table's column it comes from.
    return ToDigitString(std::to_string(font) + FromDigitString(name));
}

// The refusal of a result that no honest game sends, logged.
Reply RefusedResult(GameServer& server, const Request& request, const Account& account, const char* why)
{
    server.LogRequest(request.peer, "Race result of user " + std::to_string(account.id) + " refused: " + why);
    return Reply::Error("1");
}
}

Reply Handlers::DataCheck(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::DataCheck::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    int64_t race = 0, choice = 0;
    const std::string& oldKey = request.At(Q::kOldKey);
    const std::string& newKey = request.At(Q::kNewKey);
    if (!RaceValueInRange(request, Q::kRace, 1, 60, race) || !RaceValueInRange(request, Q::kJockeyChoice, 1, 2, choice) ||
        !IsSaveKey(newKey))
        return Reply::Error("1");
    // The user id is public and its log-in address may be shared (a home
    // router, a campus): the check names the current horse by its birth
    // date and championship number, which the server gave the account and
    // shows nobody else. A horse the account was not given is refused
    // before the keys are looked at, so nobody else can contest them.
    const std::optional<int64_t> horse = Store().QueryInt(
        "SELECT id FROM horses WHERE user_id = ? AND born = ? AND champ_no = ? ORDER BY id LIMIT 1", account->id,
        request.At(Q::kBorn), request.At(Q::kChampNo));
    if (!horse)
    {
        Log(request, "Data check of user " + std::to_string(account->id) + " refused: a horse the account does not hold");
        return Reply::Error("1");
    }
    // The keys move on only with an accepted check: the game offers the key
    // last accepted, or the pending one again when the acceptance was lost.
    if (!account->saveKey.empty() && oldKey != account->saveKey && newKey != account->saveKey)
    {
        // Remembered so that the owner's next log-in can start the keys
        // again (the key may not be the owner's).
        Store().Run("UPDATE users SET save_key_contested = 1 WHERE id = ?", account->id);
        Log(request, "Data check of user " + std::to_string(account->id) + " refused: a key the account does not hold");
        return Reply::Error("2");
    }
    const std::optional<int64_t> oldestKept =
        Store().QueryInt("SELECT created FROM race_checks WHERE user_id = ? ORDER BY created DESC, rowid DESC LIMIT 1 "
                         "OFFSET ?",
                         account->id, kChecksKept - 1);
    if (oldestKept && *oldestKept > Now() - kCheckWindowSeconds)
    {
        Log(request, "Data check of user " + std::to_string(account->id) + " refused: more checks than races can be run");
        return Reply::Error("1");
    }
    const std::string resultNo = RandomText("0123456789", 16);
    Database::Transaction transaction(Store());
    Store().Run("UPDATE users SET save_key = ?, save_key_contested = 0 WHERE id = ?", newKey, account->id);
    // The check keeps the horse it proved: the result is that horse's.
    Store().Run("INSERT INTO race_checks(result_no, user_id, race_no, created, horse_id) VALUES(?, ?, ?, ?, ?)",
                resultNo, account->id, race, Now(), *horse);
    Store().Run("DELETE FROM race_checks WHERE user_id = ? AND rowid NOT IN (SELECT rowid FROM race_checks WHERE user_id "
                "= ? ORDER BY created DESC, rowid DESC LIMIT ?)",
                account->id, account->id, kChecksKept);
    transaction.Commit();
    using P = messages::DataCheck::Reply;
    return Reply::Success().At(P::kResultNo, resultNo).At(P::kRunAddress, m_Server.Options().advertisedAddress);
}

Reply Handlers::OnlineEntry(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::OnlineEntry::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    int64_t race = 0;
    if (!RaceValueInRange(request, Q::kRace, 1, 60, race) || !IsHorseString(request.At(Q::kHorse)))
        return Reply::Error("1");
    Database& store = Store();
    const int64_t now = Now();
    Database::Transaction transaction(store);
    // The races run long ago go, with their entries.
    store.Run("DELETE FROM online_entries WHERE race_id IN (SELECT id FROM online_races WHERE close_at < ?)",
              now - kOnlineKeepSeconds);
    store.Run("DELETE FROM online_races WHERE close_at < ?", now - kOnlineKeepSeconds);
    // A player already waiting in an open race of this number keeps it.
    std::optional<int64_t> raceId = store.QueryInt(
        "SELECT r.id FROM online_entries e JOIN online_races r ON r.id = e.race_id "
        "WHERE e.user_id = ? AND r.race_no = ? AND r.closed = 0 AND r.close_at > ?",
        account->id, race, now);
    if (!raceId)
    {
        // An entry follows the account's own data check of the race (the
        // check needs the account's horse), once, while it is fresh: the
        // user id alone, from an address the account shares, enters it in
        // no race.
        std::optional<std::string> checked;
        {
            Statement last = store.Query(
                "SELECT result_no, race_no, created, entered FROM race_checks WHERE user_id = ? "
                "ORDER BY created DESC, rowid DESC LIMIT 1",
                account->id);
            if (last.Step() && last.Int(1) == race && last.Int(2) >= now - kFreshCheckSeconds && last.Int(3) == 0)
                checked = last.Text(0);
        }
        if (!checked)
        {
            Log(request, "Online entry of user " + std::to_string(account->id) + " refused: no fresh data check of the race");
            return Reply::Error("1");
        }
        store.Run("UPDATE race_checks SET entered = 1 WHERE result_no = ?", *checked);
        raceId = store.QueryInt(
            "SELECT r.id FROM online_races r WHERE r.race_no = ? AND r.closed = 0 AND r.close_at > ? AND "
            "(SELECT COUNT(*) FROM online_entries e WHERE e.race_id = r.id) < ? ORDER BY r.id LIMIT 1",
            race, now, int64_t(kRunners));
        if (!raceId)
        {
            store.Run("INSERT INTO online_races(race_no, seed, created, close_at) VALUES(?, ?, ?, ?)", race,
                      RandomText("0123456789", kRaceSeedDigits), now,
                      now + std::max(m_Server.Options().onlineWaitSeconds, 1));
            raceId = store.LastInsertId();
        }
        int64_t stand = 1;
        while (store.QueryInt("SELECT 1 FROM online_entries WHERE race_id = ? AND stand = ?", *raceId, stand))
            ++stand;
        store.Run("INSERT INTO online_entries(race_id, stand, user_id, horse) VALUES(?, ?, ?, ?)", *raceId, stand,
                  account->id, request.At(Q::kHorse));
    }
    transaction.Commit();
    Statement row = store.Query(
        "SELECT e.stand, r.seed, r.close_at FROM online_entries e JOIN online_races r ON r.id = e.race_id "
        "WHERE e.race_id = ? AND e.user_id = ?",
        *raceId, account->id);
    row.Step();
    // The game waits this many seconds before it asks for the card.
    const int64_t wait = std::max<int64_t>(row.Int(2) - now, 1);
    using P = messages::OnlineEntry::Reply;
    return Reply::Success()
        .At(P::kRace, race)
        .At(P::kWait, wait)
        .At(P::kStand, row.Int(0))
        .At(P::kOnlineRace, *raceId)
        .At(P::kSeed, row.Text(1));
}

Reply Handlers::OnlineCard(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::OnlineCard::Request;
    // The card closes the race to new runners: only a runner, from the
    // address it logged in from, may ask for it (user ids are public).
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    int64_t raceId = 0;
    if (!request.Number(Q::kOnlineRace, raceId) ||
        !Store().QueryInt("SELECT 1 FROM online_entries WHERE race_id = ? AND user_id = ?", raceId, account->id))
        return Reply::Error("1");
    // Once a card is out the race takes no more runners: every runner gets
    // the same card.
    Store().Run("UPDATE online_races SET closed = 1 WHERE id = ?", raceId);
    std::vector<int64_t> users(kRunners, 0);
    std::vector<std::string> horses(kRunners);
    Statement rows = Store().Query("SELECT stand, user_id, horse FROM online_entries WHERE race_id = ?", raceId);
    while (rows.Step())
    {
        const int64_t stand = rows.Int(0);
        if (stand < 1 || stand > kRunners)
            continue;
        users[size_t(stand - 1)] = rows.Int(1);
        horses[size_t(stand - 1)] = rows.Text(2);
    }
    using Runner = messages::RunnerPair;
    Reply reply = Reply::Success();
    for (size_t k = 0; k < size_t(kRunners); ++k)
    {
        const int at = int(k) * Runner::kFields;
        reply.At(at + Runner::kUserId, users[k]).At(at + Runner::kHorse, horses[k]);
    }
    return reply;
}

Reply Handlers::SavePlan(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::SavePlan::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    int64_t raceId = 0;
    const std::string& plan = request.At(Q::kPlan);
    if (!request.Number(Q::kOnlineRace, raceId) || plan.size() > kMaxHorseText || !IsStorableFields(plan, '/') ||
        Store().Run("UPDATE online_entries SET plan = ? WHERE race_id = ? AND user_id = ?", plan, raceId,
                    account->id) != 1)
        return Reply::Error("1");
    return Reply::Success();
}

Reply Handlers::GetPlans(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    int64_t raceId = 0;
    if (!request.Number(messages::GetPlans::Request::kOnlineRace, raceId) ||
        !Store().QueryInt("SELECT 1 FROM online_races WHERE id = ?", raceId))
        return Reply::Error("1");
    return Reply::Success();
}

Reply Handlers::RaceResult(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::RaceResult::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal);
    if (!account)
        return refusal;
    const std::string& resultNo = request.At(Q::kResultNo);
    std::optional<int64_t> checkedRace, checkedAt;
    int64_t checkedHorse = 0;
    {
        Statement check = Store().Query(
            "SELECT race_no, created, horse_id FROM race_checks WHERE result_no = ? AND user_id = ?", resultNo,
            account->id);
        if (check.Step())
            checkedRace = check.Int(0), checkedAt = check.Int(1), checkedHorse = check.Int(2);
    }
    int64_t race = 0, place = 0, horse = 0, jockey = 0, record = 0, time = 0;
    const std::string& rider = request.At(Q::kRider);
    if (!checkedRace || !RaceValueInRange(request, Q::kRace, 1, 60, race) || (rider != "1" && rider != "2") ||
        !RaceValueInRange(request, Q::kPlace, 1, kRunners, place) ||
        !RaceValueInRange(request, Q::kHorseId, 0, 1 << 30, horse) ||
        !RaceValueInRange(request, Q::kJockeyId, 0, 1 << 30, jockey) ||
        !RaceValueInRange(request, Q::kRecordTime, 0, int64_t(1) << 40, record) ||
        !RaceValueInRange(request, Q::kRaceTime, -kRunners, int64_t(1) << 40, time))
        return Reply::Error("1");
    // A runner the time limit stopped short of the line has minus its place
    // for a time: the race is over for it all the same, and refusing it
    // would leave the player asked to send the result again for ever. Only
    // winners' positive times are read back as fastest times; no time is
    // faster than the race model runs the check's race.
    const std::optional<ProgrammeRace> programme = ProgrammeRaceOf(*checkedRace);
    if (!programme || race != *checkedRace)
        return RefusedResult(m_Server, request, *account, "a result of another race than its check");
    const int64_t fastest = FastestRaceTime(programme->land, programme->distance);
    if ((time > 0 && time < fastest) || (record != 0 && record < fastest))
        return RefusedResult(m_Server, request, *account, "a time faster than its race can be run");
    // A result number counts once: a result sent again (its reply was
    // lost) gets the same answer and changes nothing.
    std::optional<int64_t> doubled =
        Store().QueryInt("SELECT doubled FROM race_results WHERE result_no = ?", resultNo);
    if (!doubled)
    {
        // No more results than races could have been run: each follows its
        // own check by a race at least, and no check's race overlaps a race
        // reported since.
        if (Now() - *checkedAt < ShortestRaceSeconds())
            return RefusedResult(m_Server, request, *account, "a result sooner than its race can be run after its check");
        if (Store().QueryInt("SELECT 1 FROM race_results WHERE user_id = ? AND created > ? LIMIT 1", account->id,
                             *checkedAt))
            return RefusedResult(m_Server, request, *account, "a result of a race checked before the last result");
        // The result and its horse row are stored together or not at all:
        // the horse championship reads them joined. The race's class and
        // international mark are the programme's.
        Database::Transaction transaction(Store());
        doubled = EventRunning(2) ? 1 : 0;
        Store().Run(
            "INSERT INTO race_results(result_no, user_id, race_no, race_int, race_class, side, place, horse_no, "
            "jockey_id, record_time, race_time, doubled, created) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            resultNo, account->id, race, int64_t(programme->international), int64_t(programme->raceClass),
            int64_t(rider == "1" ? 1 : 2), place, horse, jockey, record, time, *doubled, Now());
        // The horse championship counts the horse the check proved, under
        // its own number and its name (a check stored before checks named
        // their horse counts for none).
        Statement horse =
            Store().Query("SELECT champ_no, horse_no FROM horses WHERE id = ? AND user_id = ?", checkedHorse, account->id);
        if (horse.Step())
            Store().Run("INSERT INTO result_horses(result_no, horse_name, champ_no) VALUES(?, ?, ?)", resultNo,
                        CheckedHorseName(int32_t(horse.Int(1)), account->lang, request.At(Q::kHorseName)),
                        horse.Text(0));
        transaction.Commit();
    }
    using P = messages::RaceResult::Reply;
    using Cup = messages::CupRecord;
    const std::vector<std::string> cup = CupFields(account->id, false);
    Reply reply = Reply::Success();
    reply.At(P::kDoubling, *doubled != 0 ? "lPX2" : "").At(P::kCupScore, cup[Cup::kScore]);
    reply.At(P::kJockeyCupScore, cup[Cup::kJockeySide + Cup::kScore]).At(P::kCupRecord, cup[Cup::kRecord]);
    reply.At(P::kJockeyCupRecord, cup[Cup::kJockeySide + Cup::kRecord]).At(P::kChampMarker, "0");
    // No horse championship texts: the game keeps its own.
    return reply.Pad(P::kFields);
}
}
