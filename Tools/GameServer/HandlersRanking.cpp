// The game server's ranking answers: the world ranking, the GI
// championship's ranking and history, the cup championship's ranking and
// history, the horse championship ranking, and the player's own cup
// championship (its start and its record). Every table is computed from
// the stored race results; a page past a table's end has no rows.
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "Game/Messages/RankingMessages.h"
#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"

namespace gameserver
{
namespace
{
// Seconds, the unit StartCup adds to Now() when it turns a number of days into an end time.
constexpr int64_t kDay = 86400;
constexpr int kHistoryRows = 100;
constexpr int64_t kMaxRank = 1000000;

// The side of a ranking code: 1 the trainer side, 2 the jockey side.
int SideOf(const std::string& sendCode)
{
    // Side 2 is the fallback, not a checked match: a code missing from this list is answered as
    // the jockey side, so a new trainer ranking needs its code added here.
    for (const char* trainer : {messages::Ranking::kTrainerCode, messages::ChampRanking::kTrainerCode,
                                messages::CupRanking::kTrainerCode, messages::HorseChampRanking::kTrainerCode})
        if (sendCode == trainer)
            return 1;
    return 2;
}

// The first rank of the page that holds the rank asked from; false when
// that is no number.
bool PageStart(const Request& request, int64_t pageSize, int64_t& first)
{
    int64_t start = 0;
    if (!request.Number(messages::PageRequest::kStart, start))
        return false;
    // Bounded before any arithmetic: no table holds more ranks than this.
    start = std::clamp<int64_t>(start, 1, kMaxRank);
    // Integer division snaps the rank to its page's first one: with pages of 20, a start of 35
    // gives 34 / 20 * 20 + 1 = 21. A start of zero or below has already become 1.
    first = (start - 1) / pageSize * pageSize + 1;
    return true;
}

// Whether the location at position p is a number.
bool HasLocation(const Request& request, int p)
{
    // The number itself is dropped; callers only refuse a request whose location does not parse.
    int64_t location = 0;
    return request.Number(p, location);
}

// A row of a table, its fields set at their positions of the row's layout.
using TableRow = std::vector<std::string>;

// Fields go out in vector order, and one left unset goes out as an empty string, so later columns
// keep their positions.
void AddRow(Reply& reply, const TableRow& row)
{
    for (const std::string& field : row)
        reply.Add(field);
}

// The owner's columns a championship table's row ends with.
template <class R>
void SetOwner(TableRow& row, const Handlers::Profile& profile)
{
    // The row must already be sized to R::kFields, since these writes by index are unchecked.
    row[R::kCredits] = std::to_string(profile.credits);
    row[R::kCoins] = std::to_string(profile.coins);
    row[R::kHorses] = std::to_string(profile.horses);
    row[R::kHorseList] = profile.horseList;
}

// A history's rows of one side: their count, then their fields.
void AddCounted(Reply& reply, const std::vector<TableRow>& rows)
{
    // The count of rows, not of fields, comes first: it tells a reader where one side's rows stop
    // and the next side's count begins. A side without rows still sends 0.
    reply.Add(int64_t(rows.size()));
    for (const TableRow& row : rows)
        AddRow(reply, row);
}

// The ranks of a page from first that a table of limit ranks holds.
int64_t PageSize(int64_t first, int64_t pageSize, int64_t limit)
{
    // With a limit of 500 and pages of 20, first 481 gives 20 and first 521 gives -20, raised to
    // 0. The floor matters because HorseChampRanking uses the result as a LIMIT, and SQLite reads
    // a negative LIMIT as no limit at all.
    return std::max<int64_t>(std::min(pageSize, limit - first + 1), 0);
}

// The ranks of a page that a table of count rows and limit ranks holds.
int64_t PageEnd(int64_t first, int64_t pageSize, int64_t count, int64_t limit)
{
    // An inclusive last rank. With first 21, pages of 20 and 27 rows it is 27; with 15 rows it is
    // 15, below first, so the caller's loop never runs.
    return std::min({first + pageSize - 1, count, limit});
}
}

Reply Handlers::Ranking(const Request& request)
{
    // Held until the reply is built, so the standings and the profiles read for them come from one
    // state of the store. The helpers called below run with it already taken.
    std::lock_guard lock(Store().Lock());
    constexpr int64_t kPage = messages::Ranking::Reply::kPageRows;
    int64_t first = 0;
    if (!PageStart(request, kPage, first))
        return Reply::Error("1");
    // Ranks count from 1 and the offset from 0, hence first - 1. The table stops at rank 1000: a
    // page starting beyond that asks for zero rows.
    const std::vector<Standing> standings =
        StandingPage(SideOf(request.sendCode), 0, 0, first - 1, PageSize(first, kPage, 1000));
    Reply reply = Reply::Success().Pad(messages::Ranking::Reply::kRows);
    using R = messages::Ranking::Row;
    // Standings carry no rank of their own, so it is counted on from the page's first. Players
    // with equal results still get different, consecutive ranks.
    int64_t rank = first;
    for (const Standing& s : standings)
    {
        TableRow row(R::kFields);
        row[R::kRank] = std::to_string(rank++);
        row[R::kUserId] = std::to_string(s.user);
        row[R::kName] = ProfileOf(s.user).name;
        // The wins array is ordered INT, G1, G2, G3 from index 0; the other tables here read it
        // the same way.
        row[R::kINT] = std::to_string(s.wins[0]);
        row[R::kG1] = std::to_string(s.wins[1]);
        row[R::kG2] = std::to_string(s.wins[2]);
        row[R::kG3] = std::to_string(s.wins[3]);
        row[R::kRaces] = std::to_string(s.races);
        AddRow(reply, row);
    }
    return reply;
}

Reply Handlers::ChampRanking(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    using P = messages::ChampRanking::Reply;
    int64_t first = 0;
    if (!PageStart(request, P::kPageRows, first) || !HasLocation(request, messages::ChampRanking::Request::kLocation))
        return Reply::Error("1");
    const Season season = CurrentSeason("champ");
    const std::vector<Standing> standings =
        StandingPage(SideOf(request.sendCode), season.id, 1, first - 1, PageSize(first, P::kPageRows, 500));
    Reply reply = Reply::Success().At(P::kSeasonStart, DateText(season.starts));
    reply.At(P::kSeasonEnd, DateText(season.ends)).Pad(P::kRows);
    using R = messages::ChampRanking::Row;
    int64_t rank = first;
    for (const Standing& s : standings)
    {
        // Read once per row, as both the name and the owner's columns come from it.
        const Profile profile = ProfileOf(s.user);
        TableRow row(R::kFields);
        row[R::kRank] = std::to_string(rank++);
        row[R::kUserId] = std::to_string(s.user);
        row[R::kName] = profile.name;
        // This table has no INT column, so wins[0] is not sent.
        row[R::kG1] = std::to_string(s.wins[1]);
        row[R::kG2] = std::to_string(s.wins[2]);
        row[R::kG3] = std::to_string(s.wins[3]);
        SetOwner<R>(row, profile);
        AddRow(reply, row);
    }
    return reply;
}

Reply Handlers::ChampHistory(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    if (!HasLocation(request, messages::History::Request::kLocation))
        return Reply::Error("1");
    CurrentSeason("champ");
    const std::vector<Season> seasons = PastSeasons("champ", kHistoryRows);
    using R = messages::History::ChampRow;
    Reply reply = Reply::Success();
    // Each ended season's winner, trainer side then jockey side.
    for (int side = 1; side <= 2; ++side)
    {
        std::vector<TableRow> rows;
        for (const Season& season : seasons)
        {
            // Offset 0 and one row: only the season's winner is fetched.
            const std::vector<Standing> standings = StandingPage(side, season.id, 1, 0, 1);
            // A season without standings on this side adds no row, so the two sides can differ in
            // length.
            if (standings.empty())
                continue;
            const Standing& s = standings.front();
            // Builds a row of empty fields in place. The reference holds only until the next
            // emplace_back, which may move the rows, so it must not outlive this pass of the loop.
            TableRow& row = rows.emplace_back(R::kFields);
            row[R::kSeasonEnd] = DateText(season.ends);
            row[R::kUserId] = std::to_string(s.user);
            row[R::kName] = ProfileOf(s.user).name;
            row[R::kG1] = std::to_string(s.wins[1]);
            row[R::kG2] = std::to_string(s.wins[2]);
            row[R::kG3] = std::to_string(s.wins[3]);
            row[R::kRaces] = std::to_string(s.races);
        }
        AddCounted(reply, rows);
    }
    return reply;
}

namespace
{
// Cup records best first: the score, then the wins by group, then the
// lower user id.
void SortCups(std::vector<Handlers::CupStanding>& cups)
{
    std::sort(cups.begin(), cups.end(), [](const Handlers::CupStanding& a, const Handlers::CupStanding& b) {
        if (a.score != b.score)
            return a.score > b.score;
        // Compared from INT down to G3, and the first difference decides: at equal scores one INT
        // win beats five G1 wins.
        for (int k = 0; k < 4; ++k)
            if (a.wins[k] != b.wins[k])
                return a.wins[k] > b.wins[k];
        // User ids are unique within a table, so no two records compare equal. The order is
        // therefore the same on each request and pages do not shuffle between calls.
        return a.user < b.user;
    });
}

// The cup records of a season's players on one side, best first: one
// query over the players' results within their own championships (read
// through the results' index by player and time), not one per player.
std::vector<Handlers::CupStanding> SeasonCups(Database& store, int64_t season, int side)
{
    // Keyed by player, so the results read by the second query can find the record made by the
    // first.
    std::map<int64_t, Handlers::CupStanding> byUser;
    {
        Statement entrants = store.Query(
            "SELECT c.user_id FROM cup_champs c JOIN users u ON u.id = c.user_id WHERE c.season_id = ? AND "
            "u.blocked = 0",
            season);
        while (entrants.Step())
        {
            // Each entrant who is not blocked gets a record before any result is read, so a player
            // without results is still listed, with a score of 0.
            Handlers::CupStanding& cup = byUser[entrants.Int(0)];
            cup.user = entrants.Int(0);
            // One character per race number from 1 to 60; '0' stays where the player has no
            // counted place.
            cup.record.assign(60, '0');
        }
    }
    // The best place of each race of each player, with that run's group.
    Statement rows = store.Query(
        "SELECT r.user_id, r.race_no, r.race_class, r.race_int, MIN(r.place) FROM cup_champs c "
        "JOIN race_results r ON r.user_id = c.user_id AND r.created >= c.starts_at AND r.created < c.ends_at "
        "WHERE c.season_id = ? AND r.side = ? AND r.race_no BETWEEN 1 AND 60 AND r.place >= 1 "
        "GROUP BY r.user_id, r.race_no",
        season, int64_t(side));
    // SQLite takes the ungrouped class and INT columns from the row that holds MIN(place), which
    // is what ties the group to the best run. Adding another aggregate to the query could break
    // that link.
    while (rows.Step())
    {
        // The results query does not filter blocked players; this lookup does. Indexing the map
        // with [] instead would create records for them.
        const auto found = byUser.find(rows.Int(0));
        if (found == byUser.end())
            continue;
        Handlers::CupStanding& cup = found->second;
        const int64_t race = rows.Int(1), place = rows.Int(4);
        // Race 7 is written at index 6. The place is capped at 9 to stay one digit, so 12th shows
        // as '9', while the score below still gets the real place.
        cup.record[size_t(race - 1)] = char('0' + std::min<int64_t>(place, 9));
        cup.score += Handlers::CupStanding::Score(place, rows.Int(2), rows.Int(3));
        if (place == 1)
            ++cup.wins[Handlers::CupStanding::Group(rows.Int(2), rows.Int(3))];
    }
    std::vector<Handlers::CupStanding> cups;
    for (auto& [user, cup] : byUser)
        cups.push_back(std::move(cup));
    SortCups(cups);
    return cups;
}
}

Reply Handlers::CupRanking(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    using P = messages::CupRanking::Reply;
    int64_t first = 0;
    if (!PageStart(request, P::kPageRows, first) || !HasLocation(request, messages::CupRanking::Request::kLocation))
        return Reply::Error("1");
    const Season season = CurrentSeason("cup");
    // The whole season's table is computed and sorted for each request, then the page is cut from
    // it, so the cost follows the number of entrants and not the page size.
    const std::vector<CupStanding> cups = SeasonCups(Store(), season.id, SideOf(request.sendCode));
    Reply reply = Reply::Success().At(P::kSeasonStart, DateText(season.starts));
    reply.At(P::kSeasonEnd, DateText(season.ends)).Pad(P::kRows);
    using R = messages::CupRanking::Row;
    // PageEnd never exceeds the number of records and first is at least 1, so the index rank - 1
    // stays in range.
    for (int64_t rank = first; rank <= PageEnd(first, P::kPageRows, int64_t(cups.size()), 500); ++rank)
    {
        const CupStanding& cup = cups[size_t(rank - 1)];
        const Profile profile = ProfileOf(cup.user);
        TableRow row(R::kFields);
        row[R::kRank] = std::to_string(rank);
        row[R::kUserId] = std::to_string(cup.user);
        row[R::kName] = profile.name;
        row[R::kINT] = std::to_string(cup.wins[0]);
        row[R::kG1] = std::to_string(cup.wins[1]);
        row[R::kG2] = std::to_string(cup.wins[2]);
        row[R::kG3] = std::to_string(cup.wins[3]);
        SetOwner<R>(row, profile);
        AddRow(reply, row);
    }
    return reply;
}

Reply Handlers::CupHistory(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    if (!HasLocation(request, messages::History::Request::kLocation))
        return Reply::Error("1");
    CurrentSeason("cup");
    const std::vector<Season> seasons = PastSeasons("cup", kHistoryRows);
    using R = messages::History::CupRow;
    Reply reply = Reply::Success();
    for (int side = 1; side <= 2; ++side)
    {
        std::vector<TableRow> rows;
        for (const Season& season : seasons)
        {
            // Computes a full table to use only its first record, once per season and side: 100
            // past seasons mean 200 tables, all under the store's lock.
            const std::vector<CupStanding> cups = SeasonCups(Store(), season.id, side);
            // Empty only when the season had no entrant who is not blocked, whichever side is
            // asked for.
            if (cups.empty())
                continue;
            const CupStanding& cup = cups.front();
            TableRow& row = rows.emplace_back(R::kFields);
            row[R::kSeasonEnd] = DateText(season.ends);
            row[R::kUserId] = std::to_string(cup.user);
            row[R::kName] = ProfileOf(cup.user).name;
            row[R::kScore] = std::to_string(cup.score);
            row[R::kINT] = std::to_string(cup.wins[0]);
            row[R::kG1] = std::to_string(cup.wins[1]);
            row[R::kG2] = std::to_string(cup.wins[2]);
            row[R::kG3] = std::to_string(cup.wins[3]);
        }
        AddCounted(reply, rows);
    }
    return reply;
}

Reply Handlers::HorseChampRanking(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    using P = messages::HorseChampRanking::Reply;
    int64_t first = 0;
    if (!PageStart(request, P::kPageRows, first) ||
        !HasLocation(request, messages::HorseChampRanking::Request::kLocation))
        return Reply::Error("1");
    // The query below names its index with INDEXED BY, which SQLite treats as a demand: if the
    // index is dropped or cannot serve the query, the statement fails instead of falling back to a
    // slower plan.
    const Season season = CurrentSeason("horse");
    // Each horse's total (the cup score of every run's place) is kept by
    // the store as results arrive: the page reads its rows of the index.
    Statement rows = Store().Query(
        "SELECT h.user_id, h.horse_name, h.total, h.races FROM horse_standings h INDEXED BY horse_standings_ranked "
        "JOIN users u ON u.id = h.user_id WHERE h.season_id = ? AND h.side = ? AND u.blocked = 0 "
        "ORDER BY h.total DESC, h.races DESC, h.user_id, h.champ_no LIMIT ? OFFSET ?",
        season.id, int64_t(SideOf(request.sendCode)), PageSize(first, P::kPageRows, 100), first - 1);
    // Filled by position from the query's columns, so the members must keep the order of the
    // SELECT list.
    struct Horse
    {
        int64_t user = 0;
        std::string name;
        int64_t total = 0, races = 0;
    };
    std::vector<Horse> page;
    // The page is read out in full before ProfileOf is called for its owners. Horses of blocked
    // owners are already left out by the join, so the ranks counted below have no gaps.
    while (rows.Step())
        page.push_back({rows.Int(0), rows.Text(1), rows.Int(2), rows.Int(3)});
    Reply reply = Reply::Success().At(P::kSeasonStart, DateText(season.starts));
    reply.At(P::kSeasonEnd, DateText(season.ends)).At(P::kSeasonType, int64_t(season.type)).Pad(P::kRows);
    using R = messages::HorseChampRanking::Row;
    int64_t rank = first;
    for (const Horse& horse : page)
    {
        const Profile profile = ProfileOf(horse.user);
        TableRow row(R::kFields);
        row[R::kRank] = std::to_string(rank++);
        row[R::kUserId] = std::to_string(horse.user);
        row[R::kName] = profile.name;
        row[R::kHorseName] = horse.name;
        row[R::kTotal] = std::to_string(horse.total);
        row[R::kRaces] = std::to_string(horse.races);
        // SetOwner does not fit here: of the owner's columns this row sets just the horse count
        // and the horse list.
        row[R::kHorses] = std::to_string(profile.horses);
        row[R::kHorseList] = profile.horseList;
        AddRow(reply, row);
    }
    return reply;
}

Reply Handlers::StartCup(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::StartCup::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    const int64_t now = Now();
    const Season season = CurrentSeason("cup");
    if (season.starts > now)
        return Reply::Error("3");
    // An entry is looked up by player and season, so a championship that has ended still blocks a
    // second start until the season changes.
    Statement entry = Store().Query("SELECT ends_at FROM cup_champs WHERE user_id = ? AND season_id = ?",
                                    account->id, season.id);
    if (entry.Step())
    {
        // The end second itself counts as over, matching SeasonCups, which takes results only with
        // created < ends_at.
        if (entry.Int(0) <= now)
            return Reply::Error("4");
        // The player's championship runs: its record instead.
        Reply running = Reply::Error("2").Pad(messages::StartCup::Running::kStart);
        for (const std::string& field : CupFields(account->id, true))
            running.Add(field);
        return running;
    }
    // The reply gives the time left in whole minutes, so less than one minute would be sent as 0.
    // It is refused with the same code as a championship that has ended.
    if (season.ends - now < 60)
        return Reply::Error("4");
    // A setting that does not parse, or is below 1, falls back to seven days.
    int64_t days = 0;
    if (!ParseInt64(Store().Setting(setting::kCupDays, "7"), days) || days < 1)
        days = 7;
    // Cut off at the season's end: with a setting of 7 and three days left, the championship lasts
    // three days.
    const int64_t ends = std::min(now + days * kDay, season.ends);
    // Starting at now leaves the player's earlier results out of the cup, since SeasonCups counts
    // them from starts_at on.
    Store().Run("INSERT INTO cup_champs(user_id, season_id, starts_at, ends_at) VALUES(?, ?, ?, ?)", account->id,
                season.id, now, ends);
    using P = messages::StartCup::Reply;
    // The end is sent as minutes from now, not as a time: seven full days give 604800 / 60 =
    // 10080. A part of a minute is dropped.
    return Reply::Success().At(P::kStart, "0").At(P::kEnd, (ends - now) / 60);
}

Reply Handlers::CupRecord(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account =
        Authorise(request, messages::CupChampRecord::Request::kUserId, 0, refusal);
    if (!account)
        return refusal;
    Reply reply = Reply::Success();
    // The same fields source as StartCup's running answer, but asked with false, and sent under a
    // success code from the reply's first free position.
    for (const std::string& field : CupFields(account->id, false))
        reply.Add(field);
    return reply;
}
}
