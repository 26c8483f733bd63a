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

#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"

namespace gameserver
{
namespace
{
constexpr int64_t kDay = 86400;
constexpr int kHistoryRows = 100;

// The side of a ranking code: 1 the trainer side, 2 the jockey side.
int SideOf(const std::string& sendCode)
{
    for (const char* trainer : {"R01", "R03A", "R06A", "R13B"})
        if (sendCode == trainer)
            return 1;
    return 2;
}

// The first rank of the page that holds the rank asked from (position 3);
// false when that is no number.
bool PageStart(const Request& request, int64_t pageSize, int64_t& first)
{
    int64_t start = 0;
    if (!request.Number(3, start))
        return false;
    first = (std::max<int64_t>(start, 1) - 1) / pageSize * pageSize + 1;
    return true;
}

// Whether the location at position p is a number.
bool HasLocation(const Request& request, int p)
{
    int64_t location = 0;
    return request.Number(p, location);
}

// A history's rows of one side: their count, then their fields.
void AddCounted(Reply& reply, const std::vector<std::vector<std::string>>& rows)
{
    reply.Add(int64_t(rows.size()));
    for (const auto& row : rows)
        for (const std::string& field : row)
            reply.Add(field);
}

// The ranks of a page that a table of count rows and limit ranks holds.
int64_t PageEnd(int64_t first, int64_t pageSize, int64_t count, int64_t limit)
{
    return std::min({first + pageSize - 1, count, limit});
}
}

Reply Handlers::Ranking(const Request& request)
{
    std::lock_guard<std::mutex> lock(Store().Lock());
    int64_t first = 0;
    if (!PageStart(request, 100, first))
        return Reply::Error("1");
    const std::vector<Standing> standings = Standings(SideOf(request.sendCode), 0, INT64_MAX, 0);
    Reply reply = Reply::Success();
    for (int64_t rank = first; rank <= PageEnd(first, 100, int64_t(standings.size()), 1000); ++rank)
    {
        const Standing& s = standings[size_t(rank - 1)];
        reply.Add(rank).Add(s.user).Add(ProfileOf(s.user).name);
        for (int64_t wins : s.wins)
            reply.Add(wins);
        reply.Add(s.races);
    }
    return reply;
}

Reply Handlers::ChampRanking(const Request& request)
{
    std::lock_guard<std::mutex> lock(Store().Lock());
    int64_t first = 0;
    if (!PageStart(request, 50, first) || !HasLocation(request, 4))
        return Reply::Error("1");
    const Season season = CurrentSeason("champ");
    const std::vector<Standing> standings = Standings(SideOf(request.sendCode), season.starts, season.ends, 1);
    Reply reply = Reply::Success().Add(DateText(season.starts)).Add(DateText(season.ends));
    for (int64_t rank = first; rank <= PageEnd(first, 50, int64_t(standings.size()), 500); ++rank)
    {
        const Standing& s = standings[size_t(rank - 1)];
        const Profile profile = ProfileOf(s.user);
        reply.Add(rank).Add(s.user).Add(profile.name).Add(s.wins[1]).Add(s.wins[2]).Add(s.wins[3]);
        reply.Add(profile.credits).Add(profile.coins).Add(profile.horses).Add(profile.horseList);
    }
    return reply;
}

Reply Handlers::ChampHistory(const Request& request)
{
    std::lock_guard<std::mutex> lock(Store().Lock());
    if (!HasLocation(request, 5))
        return Reply::Error("1");
    CurrentSeason("champ");
    const std::vector<Season> seasons = PastSeasons("champ", kHistoryRows);
    Reply reply = Reply::Success();
    // Each ended season's winner, trainer side then jockey side.
    for (int side = 1; side <= 2; ++side)
    {
        std::vector<std::vector<std::string>> rows;
        for (const Season& season : seasons)
        {
            const std::vector<Standing> standings = Standings(side, season.starts, season.ends, 1);
            if (standings.empty())
                continue;
            const Standing& s = standings.front();
            rows.push_back({DateText(season.ends), std::to_string(s.user), ProfileOf(s.user).name,
                            std::to_string(s.wins[1]), std::to_string(s.wins[2]), std::to_string(s.wins[3]),
                            std::to_string(s.races)});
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
        for (int k = 0; k < 4; ++k)
            if (a.wins[k] != b.wins[k])
                return a.wins[k] > b.wins[k];
        return a.user < b.user;
    });
}

// The cup records of a season's players on one side, best first.
std::vector<Handlers::CupStanding> SeasonCups(Handlers& handlers, Database& store, int64_t season, int side)
{
    std::vector<std::tuple<int64_t, int64_t, int64_t>> entries;
    Statement rows = store.Query(
        "SELECT c.user_id, c.starts_at, c.ends_at FROM cup_champs c JOIN users u ON u.id = c.user_id "
        "WHERE c.season_id = ? AND u.blocked = 0",
        season);
    while (rows.Step())
        entries.emplace_back(rows.Int(0), rows.Int(1), rows.Int(2));
    std::vector<Handlers::CupStanding> cups;
    for (const auto& [user, starts, ends] : entries)
        cups.push_back(handlers.CupOf(user, side, starts, ends));
    SortCups(cups);
    return cups;
}
}

Reply Handlers::CupRanking(const Request& request)
{
    std::lock_guard<std::mutex> lock(Store().Lock());
    int64_t first = 0;
    if (!PageStart(request, 50, first) || !HasLocation(request, 4))
        return Reply::Error("1");
    const Season season = CurrentSeason("cup");
    const std::vector<CupStanding> cups = SeasonCups(*this, Store(), season.id, SideOf(request.sendCode));
    Reply reply = Reply::Success().Add(DateText(season.starts)).Add(DateText(season.ends));
    for (int64_t rank = first; rank <= PageEnd(first, 50, int64_t(cups.size()), 500); ++rank)
    {
        const CupStanding& cup = cups[size_t(rank - 1)];
        const Profile profile = ProfileOf(cup.user);
        reply.Add(rank).Add(cup.user).Add(profile.name);
        for (int64_t wins : cup.wins)
            reply.Add(wins);
        reply.Add(profile.credits).Add(profile.coins).Add(profile.horses).Add(profile.horseList);
    }
    return reply;
}

Reply Handlers::CupHistory(const Request& request)
{
    std::lock_guard<std::mutex> lock(Store().Lock());
    if (!HasLocation(request, 5))
        return Reply::Error("1");
    CurrentSeason("cup");
    const std::vector<Season> seasons = PastSeasons("cup", kHistoryRows);
    Reply reply = Reply::Success();
    for (int side = 1; side <= 2; ++side)
    {
        std::vector<std::vector<std::string>> rows;
        for (const Season& season : seasons)
        {
            const std::vector<CupStanding> cups = SeasonCups(*this, Store(), season.id, side);
            if (cups.empty())
                continue;
            const CupStanding& cup = cups.front();
            rows.push_back({DateText(season.ends), std::to_string(cup.user), ProfileOf(cup.user).name,
                            std::to_string(cup.score), std::to_string(cup.wins[0]), std::to_string(cup.wins[1]),
                            std::to_string(cup.wins[2]), std::to_string(cup.wins[3])});
        }
        AddCounted(reply, rows);
    }
    return reply;
}

Reply Handlers::HorseChampRanking(const Request& request)
{
    std::lock_guard<std::mutex> lock(Store().Lock());
    int64_t first = 0;
    if (!PageStart(request, 50, first) || !HasLocation(request, 4))
        return Reply::Error("1");
    const Season season = CurrentSeason("horse");
    // Each horse's total: the cup score of every run's place, by the
    // horse's championship number.
    struct Horse
    {
        int64_t user = 0;
        std::string champNo, name;
        int64_t total = 0, races = 0;
    };
    std::map<std::pair<int64_t, std::string>, Horse> horses;
    Statement rows = Store().Query(
        "SELECT r.user_id, h.champ_no, h.horse_name, r.race_class, r.race_int, r.place "
        "FROM race_results r JOIN result_horses h ON h.result_no = r.result_no JOIN users u ON u.id = r.user_id "
        "WHERE u.blocked = 0 AND r.side = ? AND r.created >= ? AND r.created < ? ORDER BY r.id",
        int64_t(SideOf(request.sendCode)), season.starts, season.ends);
    while (rows.Step())
    {
        Horse& horse = horses[{rows.Int(0), rows.Text(1)}];
        horse.user = rows.Int(0);
        horse.champNo = rows.Text(1);
        horse.name = rows.Text(2);
        horse.total += CupStanding::Score(rows.Int(5), rows.Int(3), rows.Int(4));
        ++horse.races;
    }
    std::vector<Horse> ranked;
    for (const auto& entry : horses)
        ranked.push_back(entry.second);
    std::sort(ranked.begin(), ranked.end(), [](const Horse& a, const Horse& b) {
        return std::tie(b.total, b.races, a.user, a.champNo) < std::tie(a.total, a.races, b.user, b.champNo);
    });
    Reply reply = Reply::Success().Add(DateText(season.starts)).Add(DateText(season.ends)).Add(int64_t(season.type));
    for (int64_t rank = first; rank <= PageEnd(first, 50, int64_t(ranked.size()), 100); ++rank)
    {
        const Horse& horse = ranked[size_t(rank - 1)];
        const Profile profile = ProfileOf(horse.user);
        reply.Add(rank).Add(horse.user).Add(profile.name).Add(horse.name).Add(horse.total).Add(horse.races);
        reply.Add(profile.horses).Add(profile.horseList);
    }
    return reply;
}

Reply Handlers::StartCup(const Request& request)
{
    std::lock_guard<std::mutex> lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 8, 5, refusal);
    if (!account)
        return refusal;
    const int64_t now = Now();
    const Season season = CurrentSeason("cup");
    if (season.starts > now)
        return Reply::Error("3");
    Statement entry = Store().Query("SELECT ends_at FROM cup_champs WHERE user_id = ? AND season_id = ?",
                                    account->id, season.id);
    if (entry.Step())
    {
        if (entry.Int(0) <= now)
            return Reply::Error("4");
        // The player's championship runs: its record instead.
        Reply running = Reply::Error("2");
        for (const std::string& field : CupFields(account->id, true))
            running.Add(field);
        return running;
    }
    if (season.ends - now < 60)
        return Reply::Error("4");
    int64_t days = 0;
    if (!ParseInt64(Store().Setting(setting::kCupDays, "7"), days) || days < 1)
        days = 7;
    const int64_t ends = std::min(now + days * kDay, season.ends);
    Store().Run("INSERT INTO cup_champs(user_id, season_id, starts_at, ends_at) VALUES(?, ?, ?, ?)", account->id,
                season.id, now, ends);
    return Reply::Success().Add("0").Add((ends - now) / 60);
}

Reply Handlers::CupRecord(const Request& request)
{
    std::lock_guard<std::mutex> lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 5, 0, refusal);
    if (!account)
        return refusal;
    Reply reply = Reply::Success();
    for (const std::string& field : CupFields(account->id, false))
        reply.Add(field);
    return reply;
}
}
