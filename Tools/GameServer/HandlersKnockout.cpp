// The game server's knockout tournaments: the schedule, registration with
// the horse that will run, the races of each stage with their seeds and
// runners, the results the runners report, and the semi-final groups.
//
// A stage's runners come from the stage before: every registered horse
// runs an opening race in groups of eight (in the order they registered);
// the first four of each group (by the finish its runners' reports agree
// on, else the group's order) make the groups of semi-final 1, the first four of
// those the groups of semi-final 2, and the winners of those the final.
#include <algorithm>
#include <limits>
#include <mutex>

#include "Game/Messages/KnockoutMessages.h"
#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"

namespace gameserver
{
namespace
{
constexpr int kGroupSize = 8;
constexpr size_t kSeedDigits = 211;
// The most groups each stage has.
constexpr size_t kStageGroups[] = {0, 0, 64, 8, 1};
// The most tournaments a schedule lists: the rows of the game's list.
constexpr int64_t kScheduleRows = 10;
// How many of each group go on to the next stage.
constexpr size_t Qualifiers(int64_t stage)
{
    return size_t(messages::KnockoutRace::kQualifiers[stage]);
}
// The entrants a tournament takes: as many opening groups as fill
// semi-final 1 with their qualifiers (an entrant past them would run an
// opening race that no finish could take further).
constexpr int64_t kMostEntrants = int64_t(kStageGroups[2] * kGroupSize / Qualifiers(1) * kGroupSize);

bool InRange(const Request& request, int p, int64_t lowest, int64_t highest, int64_t& value)
{
    return request.Number(p, value) && value >= lowest && value <= highest;
}

// A finishing list of the game: eight whole numbers (a runner that did not
// finish has a negative time), each followed by "/".
bool IsFinishList(const std::string& text)
{
    if (text.size() > 400)
        return false;
    int entries = 0;
    size_t from = 0;
    for (size_t at; (at = text.find('/', from)) != std::string::npos; from = at + 1, ++entries)
    {
        int64_t value = 0;
        if (!ParseInt64(text.substr(from, at - from), value))
            return false;
    }
    return entries == kGroupSize && from == text.size();
}

// Whether a finishing list names the group's runners: each non-zero user
// id is a runner of the group and appears once.
bool IsFinishOf(const std::string& order, const std::vector<int64_t>& members)
{
    std::vector<int64_t> seen;
    size_t from = 0;
    for (size_t at; (at = order.find('/', from)) != std::string::npos; from = at + 1)
    {
        int64_t user = 0;
        if (!ParseInt64(order.substr(from, at - from), user))
            return false;
        if (user == 0)
            continue;
        if (std::find(members.begin(), members.end(), user) == members.end() ||
            std::find(seen.begin(), seen.end(), user) != seen.end())
            return false;
        seen.push_back(user);
    }
    return true;
}

// The horse name in an online horse string (its fifteenth field).
std::string HorseName(const std::string& horse)
{
    size_t from = 0;
    for (int field = 0; field < 14; ++field)
    {
        from = horse.find('/', from);
        if (from == std::string::npos)
            return "";
        ++from;
    }
    const size_t to = horse.find('/', from);
    return to == std::string::npos ? "" : horse.substr(from, to - from);
}

// The stage's race-card moment, from which its races are run; nothing for
// a tournament that does not exist.
std::optional<int64_t> StageOpens(Database& store, int64_t tournament, int stage)
{
    static const char* const kQueries[] = {
        "", "SELECT begin_card_at FROM tournaments WHERE no = ?", "SELECT semi1_card_at FROM tournaments WHERE no = ?",
        "SELECT semi2_card_at FROM tournaments WHERE no = ?", "SELECT final_card_at FROM tournaments WHERE no = ?"};
    return store.QueryInt(kQueries[stage], tournament);
}
}

std::vector<int64_t> Handlers::StageRunners(int64_t tournament, int stage)
{
    std::vector<int64_t> runners;
    if (stage <= 1)
    {
        Statement rows =
            Store().Query("SELECT user_id FROM tournament_entries WHERE tournament_no = ? ORDER BY entered, rowid",
                          tournament);
        while (rows.Step())
            runners.push_back(rows.Int(0));
        return runners;
    }
    const std::vector<int64_t> before = StageRunners(tournament, stage - 1);
    for (size_t first = 0; first < before.size(); first += kGroupSize)
    {
        const std::vector<int64_t> group(before.begin() + long(first),
                                         before.begin() + long(std::min(first + kGroupSize, before.size())));
        std::vector<int64_t> order;
        const std::optional<std::string> reported = Store().QueryText(
            "SELECT finish_order FROM tournament_races WHERE tournament_no = ? AND stage = ? AND grp = ?",
            tournament, int64_t(stage - 1), int64_t(first / kGroupSize + 1));
        if (reported)
        {
            size_t from = 0;
            for (size_t at; (at = reported->find('/', from)) != std::string::npos; from = at + 1)
            {
                int64_t user = 0;
                if (ParseInt64(reported->substr(from, at - from), user) &&
                    std::find(group.begin(), group.end(), user) != group.end() &&
                    std::find(order.begin(), order.end(), user) == order.end())
                    order.push_back(user);
            }
        }
        for (int64_t user : group)
            if (std::find(order.begin(), order.end(), user) == order.end())
                order.push_back(user);
        order.resize(std::min(order.size(), Qualifiers(stage - 1)));
        runners.insert(runners.end(), order.begin(), order.end());
    }
    runners.resize(std::min(runners.size(), kStageGroups[stage] * kGroupSize));
    return runners;
}

Reply Handlers::Schedule(const Request&)
{
    std::lock_guard lock(Store().Lock());
    const int64_t now = Now();
    // Tournaments are listed until a week after their prize day, the
    // latest ones as many as the game's list has rows for (older ones
    // would push the ones open for registration off it), oldest first.
    Statement rows = Store().Query(
        "SELECT * FROM (SELECT no, description, distance, land, class, int, register_at, begin_card_at, begin_at, "
        "semi1_card_at, semi1_at, semi2_card_at, semi2_at, final_card_at, final_at, pay_at, prizes FROM tournaments "
        "WHERE pay_at >= ? ORDER BY no DESC LIMIT ?) ORDER BY no",
        now - 7 * 86400, kScheduleRows);
    using Row = messages::Schedule::Row;
    std::vector<std::string> fields;
    int64_t count = 0;
    while (rows.Step())
    {
        ++count;
        fields.resize(fields.size() + Row::kFields);
        std::string* row = &fields[fields.size() - Row::kFields];
        row[Row::kNo] = std::to_string(rows.Int(0));
        row[Row::kDescription] = ToDigitString(rows.Text(1));
        row[Row::kDistance] = std::to_string(rows.Int(2));
        row[Row::kLand] = std::to_string(rows.Int(3));
        row[Row::kClass] = std::to_string(rows.Int(4));
        row[Row::kINT] = std::to_string(rows.Int(5));
        // Dates go as whole minutes from now, and the game adds them to its
        // own clock's reading. Rounded up, the moment it works out lies
        // from the date to a minute after it: a stage never opens on the
        // game before the server deals its races, and a date on a whole
        // minute (as the admin command writes them) shows that minute
        // however many seconds past a minute the schedule is asked for.
        for (int d = 0; d < Row::kDateCount; ++d)
        {
            const int64_t seconds = rows.Int(6 + d) - now;  // register_at on
            row[Row::kDates + d] = std::to_string(seconds >= 0 ? (seconds + 59) / 60 : -(-seconds / 60));
        }
        // Prizes as stored, comma-separated in the row's order; a prize not
        // stored is none.
        std::vector<std::string> split;
        std::string prizeText = rows.Text(16);
        size_t from = 0;
        for (size_t at; (at = prizeText.find(',', from)) != std::string::npos; from = at + 1)
            split.push_back(prizeText.substr(from, at - from));
        split.push_back(prizeText.substr(from));
        for (int k = 0; k < Row::kFields - Row::kPrizes; ++k)
            row[Row::kPrizes + k] = size_t(k) < split.size() ? split[size_t(k)] : k < Row::kPrizeNumbers ? "0" : "";
    }
    Reply reply = Reply::Success();
    reply.At(messages::Schedule::Reply::kCount, count).Pad(messages::Schedule::Reply::kRows);
    for (const std::string& field : fields)
        reply.Add(field);
    return reply;
}

Reply Handlers::Register(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::Register::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    int64_t tournament = 0;
    const std::string& horse = request.At(Q::kHorse);
    if (!request.Number(Q::kTournament, tournament) || std::count(horse.begin(), horse.end(), '/') != 48 ||
        horse.size() > 4096 || !IsStorableFields(horse, '/'))
        return Reply::Error("1");
    const std::optional<int64_t> closes =
        Store().QueryInt("SELECT register_at FROM tournaments WHERE no = ?", tournament);
    if (!closes)
        return Reply::Error("1");
    const std::optional<std::string> entered = Store().QueryText(
        "SELECT horse FROM tournament_entries WHERE tournament_no = ? AND user_id = ?", tournament, account->id);
    if (entered)
        return Reply::Error("3").At(messages::Register::Registered::kHorseName, HorseName(*entered));
    if (Now() >= *closes ||
        Store().QueryInt("SELECT COUNT(*) FROM tournament_entries WHERE tournament_no = ?", tournament).value_or(0) >=
            kMostEntrants)
        return Reply::Error("2");
    Store().Run("INSERT INTO tournament_entries(tournament_no, user_id, horse, entered) VALUES(?, ?, ?, ?)",
                tournament, account->id, horse, Now());
    return Reply::Success();
}

Reply Handlers::KnockoutRace(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::KnockoutRace::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal);
    if (!account)
        return refusal;
    int64_t tournament = 0, stage = 0, group = 0;
    if (!request.Number(Q::kTournament, tournament) || !InRange(request, Q::kStage, 1, 4, stage) ||
        !InRange(request, Q::kGroup, 0, 64, group))
        return Reply::Error("1");
    const std::optional<int64_t> opens = StageOpens(Store(), tournament, int(stage));
    if (!opens)
        return Reply::Error("1");
    if (!Store().QueryInt("SELECT 1 FROM tournament_entries WHERE tournament_no = ? AND user_id = ?", tournament,
                          account->id))
        return Reply::Error("3");
    if (Now() < *opens)
        return Reply::Error("2");
    const std::vector<int64_t> runners = StageRunners(tournament, int(stage));
    if (stage == 4)
        group = 1;
    else if (group == 0)
    {
        const auto at = std::find(runners.begin(), runners.end(), account->id);
        if (at == runners.end())
            return Reply::Error("2");
        group = (at - runners.begin()) / kGroupSize + 1;
    }
    const size_t first = size_t(group - 1) * kGroupSize;
    if (first >= runners.size())
        return Reply::Error("2");
    Store().Run("INSERT OR IGNORE INTO tournament_races(tournament_no, stage, grp, seed) VALUES(?, ?, ?, ?)",
                tournament, stage, group, RandomText("0123456789", kSeedDigits));
    const std::string seed = *Store().QueryText(
        "SELECT seed FROM tournament_races WHERE tournament_no = ? AND stage = ? AND grp = ?", tournament, stage,
        group);
    using P = messages::KnockoutRace::Reply;
    using Runner = messages::RunnerPair;
    Reply reply = Reply::Success().At(P::kGroup, group).At(P::kSeed, seed).Pad(P::kRunners);
    for (size_t k = 0; k < size_t(kGroupSize); ++k)
    {
        std::string runner[Runner::kFields] = {"0", ""};
        if (first + k < runners.size())
        {
            const int64_t user = runners[first + k];
            runner[Runner::kUserId] = std::to_string(user);
            runner[Runner::kHorse] =
                Store()
                    .QueryText("SELECT horse FROM tournament_entries WHERE tournament_no = ? AND user_id = ?",
                               tournament, user)
                    .value_or("");
        }
        for (const std::string& field : runner)
            reply.Add(field);
    }
    return reply;
}

Reply Handlers::KnockoutResult(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::KnockoutResult::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    int64_t tournament = 0, stage = 0, group = 0;
    const std::string& order = request.At(Q::kOrder);
    const std::string& times = request.At(Q::kTimes);
    // The opening stage has a group for every eight entrants, more than the
    // 64 of semi-final 1: the group's runners, not a fixed count, say which
    // groups exist.
    if (!request.Number(Q::kTournament, tournament) || !InRange(request, Q::kStage, 1, 4, stage) ||
        !InRange(request, Q::kGroup, 1, std::numeric_limits<int32_t>::max(), group) || !IsFinishList(order) ||
        !IsFinishList(times))
        return Reply::Error("1");
    const std::vector<int64_t> runners = StageRunners(tournament, int(stage));
    const size_t first = std::min(size_t(group - 1) * kGroupSize, runners.size());
    const std::vector<int64_t> members(runners.begin() + long(first),
                                       runners.begin() + long(std::min(first + kGroupSize, runners.size())));
    // A report is of a race that was dealt, and names only that race's
    // runners (each once).
    if (!Store().QueryInt("SELECT 1 FROM tournament_races WHERE tournament_no = ? AND stage = ? AND grp = ?",
                          tournament, stage, group) ||
        !IsFinishOf(order, members))
        return Reply::Error("1");
    // An entrant may watch any group's race of a stage, and the game
    // reports a watched race as it reports its own. Only the runners'
    // reports make the finish: a watcher's is taken and counts for
    // nothing, whenever it comes (refused, the game would tell the player
    // of a fault that is none).
    if (std::find(members.begin(), members.end(), account->id) == members.end())
    {
        if (!Store().QueryInt("SELECT 1 FROM tournament_entries WHERE tournament_no = ? AND user_id = ?", tournament,
                              account->id))
            return Reply::Error("1");
        Log(request, "Knockout report of user " + std::to_string(account->id) + " on stage " + std::to_string(stage) +
                         " group " + std::to_string(group) + " of tournament " + std::to_string(tournament) +
                         " taken from a watcher: it counts for nothing");
        return Reply::Success();
    }
    // A stage's finish makes the next stage's groups: once that stage's
    // card is out, a report would change the runners of races already
    // dealt (and refuse theirs).
    if (stage < 4)
    {
        const std::optional<int64_t> nextCard = StageOpens(Store(), tournament, int(stage + 1));
        if (nextCard && Now() >= *nextCard)
        {
            Log(request, "Knockout report of user " + std::to_string(account->id) + " refused: stage " +
                      std::to_string(stage + 1) + " of tournament " + std::to_string(tournament) + " is dealt");
            return Reply::Error("1");
        }
    }
    Database::Transaction transaction(Store());
    const std::optional<std::string> earlier = Store().QueryText(
        "SELECT finish_order || '|' || finish_times FROM tournament_reports WHERE tournament_no = ? AND stage = ? "
        "AND grp = ? AND user_id = ?",
        tournament, stage, group, account->id);
    if (earlier && *earlier != order + "|" + times)
    {
        Log(request, "Knockout report of user " + std::to_string(account->id) + " refused: it contradicts the user's own");
        return Reply::Error("1");
    }
    if (!earlier)
        Store().Run("INSERT INTO tournament_reports(tournament_no, stage, grp, user_id, finish_order, finish_times) "
                    "VALUES(?, ?, ?, ?, ?, ?)",
                    tournament, stage, group, account->id, order, times);
    // Every runner's game runs the same race from the same seed and card,
    // so honest reports agree. The finish reported by more runners than
    // any other stands; when two finishes are reported equally often none
    // does, and the group goes on in its own order.
    std::string standingOrder, standingTimes;
    int64_t best = 0;
    bool tied = false;
    {
        Statement counts = Store().Query(
            "SELECT finish_order, finish_times, COUNT(*) AS n FROM tournament_reports WHERE tournament_no = ? AND "
            "stage = ? AND grp = ? GROUP BY finish_order, finish_times ORDER BY n DESC LIMIT 2",
            tournament, stage, group);
        if (counts.Step())
        {
            standingOrder = counts.Text(0);
            standingTimes = counts.Text(1);
            best = counts.Int(2);
        }
        tied = counts.Step() && counts.Int(2) == best;
    }
    if (tied)
    {
        standingOrder.clear();
        standingTimes.clear();
        Log(request, "Knockout reports of tournament " + std::to_string(tournament) + " stage " + std::to_string(stage) +
                  " group " + std::to_string(group) + " disagree: no finish stands");
    }
    Store().Run("UPDATE tournament_races SET finish_order = ?, finish_times = ? WHERE tournament_no = ? AND "
                "stage = ? AND grp = ?",
                standingOrder, standingTimes, tournament, stage, group);
    transaction.Commit();
    if (!tied && standingOrder == order && standingTimes == times)
        return Reply::Success();
    Log(request, "Knockout report of user " + std::to_string(account->id) + " refused: it contradicts the other runners'");
    return Reply::Error("1");
}

Reply Handlers::SemiGroup(const Request& request, int stage)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::SemiGroup::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal);
    if (!account)
        return refusal;
    int64_t tournament = 0;
    const std::optional<int64_t> opens =
        request.Number(Q::kTournament, tournament) ? StageOpens(Store(), tournament, stage) : std::nullopt;
    if (!opens)
        return Reply::Error("1");
    if (Now() < *opens)
        return Reply::Error("2");
    const std::optional<std::string> horse = Store().QueryText(
        "SELECT horse FROM tournament_entries WHERE tournament_no = ? AND user_id = ?", tournament, account->id);
    const std::vector<int64_t> runners = StageRunners(tournament, stage);
    const auto at = std::find(runners.begin(), runners.end(), account->id);
    const int64_t group = at == runners.end() ? 0 : (at - runners.begin()) / kGroupSize + 1;
    using P = messages::SemiGroup::Reply;
    return Reply::Success().At(P::kGroup, group).At(P::kHorseName, horse ? HorseName(*horse) : "");
}

Reply Handlers::SemiGroup1(const Request& request) { return SemiGroup(request, 2); }
Reply Handlers::SemiGroup2(const Request& request) { return SemiGroup(request, 3); }
}
