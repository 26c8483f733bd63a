// The game server's standings, computed from the stored race results:
// seasons of the championships (each follows the last when it ends), the
// players' standings on each side, cup championship records, and the
// values the log-in and race result replies carry.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"

namespace gameserver
{
namespace
{
constexpr int64_t kStandingsDay = 86400;
constexpr int kRaces = 60;

int64_t StandingsSettingNumber(Database& store, const char* key, int64_t fallback)
{
    int64_t value = 0;
    return ParseInt64(store.Setting(key, std::to_string(fallback)), value) && value > 0 ? value : fallback;
}

// A race's group: 0 International, 1 G1, 2 G2, 3 G3.
int Group(int64_t raceClass, int64_t international)
{
    if (raceClass == 8)
        return international == 1 ? 0 : 1;
    return raceClass == 7 ? 2 : 3;
}

// The cup score of the best place in a race of a group.
int64_t CupScore(int64_t place, int group)
{
    static const int64_t kScores[5][4] = {{40, 25, 15, 10}, {20, 12, 8, 6}, {12, 8, 6, 4}, {6, 4, 3, 2}, {5, 3, 2, 1}};
    if (place < 1)
        return 0;
    return kScores[std::min<int64_t>(place, 5) - 1][group];
}

// Minutes from now to a moment as the game reads a date offset; a moment
// of this very second is a hundredth of a minute back, as 0 reads as none.
std::string MinutesText(int64_t moment, int64_t now)
{
    if (moment == now)
        return "-0.01";
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", double(moment - now) / 60.0);
    return text;
}
}

int64_t Handlers::CupStanding::Score(int64_t place, int64_t raceClass, int64_t international)
{
    return CupScore(place, gameserver::Group(raceClass, international));
}

int Handlers::CupStanding::Group(int64_t raceClass, int64_t international)
{
    return gameserver::Group(raceClass, international);
}

Handlers::Season Handlers::CurrentSeason(const std::string& kind)
{
    Database& store = Store();
    const int64_t now = Now();
    const char* lengthKey = kind == "champ" ? setting::kChampSeasonDays
                            : kind == "cup" ? setting::kCupSeasonDays
                                            : setting::kHorseSeasonDays;
    const int64_t length = StandingsSettingNumber(store, lengthKey, kind == "horse" ? 14 : 30) * kStandingsDay;
    Season season;
    Statement latest = store.Query(
        "SELECT id, type, starts_at, ends_at FROM seasons WHERE kind = ? ORDER BY starts_at DESC, id DESC LIMIT 1",
        kind);
    const bool any = latest.Step();
    if (any)
        season = {latest.Int(0), int32_t(latest.Int(1)), latest.Int(2), latest.Int(3)};
    if (any && season.ends > now)
        return season;
    // The next season starts where the last ended, as many lengths on as
    // reach the present; the first starts at the beginning of today (the
    // results stored earlier today count in it: started at the moment it
    // was first asked for, it left out a result stored a second before).
    // Horse championships cycle through their six types.
    Season next;
    next.starts = any ? season.ends + (now - season.ends) / length * length : now - now % kStandingsDay;
    next.ends = next.starts + length;
    next.type = kind != "horse" ? 0 : any && season.type >= 9 && season.type < 14 ? season.type + 1 : 9;
    Database::Transaction transaction(store);
    store.Run("INSERT INTO seasons(kind, type, starts_at, ends_at) VALUES(?, ?, ?, ?)", kind, int64_t(next.type),
              next.starts, next.ends);
    next.id = store.LastInsertId();
    // Results stored in the season before it had a row count in it too
    // (only those: later ones are counted as they are stored).
    if (kind == "champ")
        store.AddStandings(next.id, next.starts, next.ends);
    else if (kind == "horse")
        store.AddHorseStandings(next.id, next.starts, next.ends);
    transaction.Commit();
    return next;
}

std::vector<Handlers::Season> Handlers::PastSeasons(const std::string& kind, int limit)
{
    std::vector<Season> seasons;
    Statement rows = Store().Query(
        "SELECT id, type, starts_at, ends_at FROM seasons WHERE kind = ? AND ends_at <= ? "
        "ORDER BY ends_at DESC, id DESC LIMIT ?",
        kind, Now(), int64_t(limit));
    while (rows.Step())
        seasons.push_back({rows.Int(0), int32_t(rows.Int(1)), rows.Int(2), rows.Int(3)});
    return seasons;
}

namespace
{
Handlers::Standing ReadStanding(const Statement& row)
{
    Handlers::Standing standing;
    standing.user = row.Int(0);
    for (int k = 0; k < 4; ++k)
    {
        standing.wins[k] = row.Int(1 + k);
        standing.places[k] = row.Int(5 + k);
    }
    standing.races = row.Int(9);
    return standing;
}
}

std::vector<Handlers::Standing> Handlers::StandingPage(int side, int64_t scope, int order, int64_t offset,
                                                       int64_t count)
{
    // Each order reads its own index: the rows come sorted.
    Statement rows = order == 0
                         ? Store().Query(
                               "SELECT s.user_id, s.w0, s.w1, s.w2, s.w3, s.p1, s.p2, s.p3, s.p4, s.races "
                               "FROM standings s INDEXED BY standings_world JOIN users u ON u.id = s.user_id "
                               "WHERE s.scope = ? AND s.side = ? AND u.blocked = 0 "
                               "ORDER BY s.w0 DESC, s.w1 DESC, s.w2 DESC, s.w3 DESC, s.races DESC, s.user_id "
                               "LIMIT ? OFFSET ?",
                               scope, int64_t(side), count, offset)
                         : Store().Query(
                               "SELECT s.user_id, s.w0, s.w1, s.w2, s.w3, s.p1, s.p2, s.p3, s.p4, s.races "
                               "FROM standings s INDEXED BY standings_champ JOIN users u ON u.id = s.user_id "
                               "WHERE s.scope = ? AND s.side = ? AND u.blocked = 0 "
                               "ORDER BY s.w1 DESC, s.w2 DESC, s.w3 DESC, s.races DESC, s.user_id "
                               "LIMIT ? OFFSET ?",
                               scope, int64_t(side), count, offset);
    std::vector<Standing> standings;
    while (rows.Step())
        standings.push_back(ReadStanding(rows));
    return standings;
}

Handlers::Standing Handlers::StandingOf(int64_t user, int side, int64_t scope)
{
    Statement row = Store().Query(
        "SELECT user_id, w0, w1, w2, w3, p1, p2, p3, p4, races FROM standings WHERE scope = ? AND side = ? AND "
        "user_id = ?",
        scope, int64_t(side), user);
    if (!row.Step())
    {
        Standing none;
        none.user = user;
        return none;
    }
    return ReadStanding(row);
}

Handlers::CupStanding Handlers::CupOf(int64_t user, int side, int64_t from, int64_t to)
{
    CupStanding cup;
    cup.user = user;
    cup.record.assign(kRaces, '0');
    // The best place of each race, with that run's group.
    Statement rows = Store().Query(
        "SELECT race_no, race_class, race_int, MIN(place) FROM race_results WHERE user_id = ? AND side = ? AND "
        "created >= ? AND created < ? AND race_no BETWEEN 1 AND 60 AND place >= 1 GROUP BY race_no",
        user, int64_t(side), from, to);
    while (rows.Step())
    {
        const int64_t race = rows.Int(0), place = rows.Int(3);
        const int group = Group(rows.Int(1), rows.Int(2));
        cup.record[size_t(race - 1)] = char('0' + std::min<int64_t>(place, 9));
        cup.score += CupScore(place, group);
        if (place == 1)
            ++cup.wins[group];
    }
    return cup;
}

Handlers::Profile Handlers::ProfileOf(int64_t user)
{
    Profile profile;
    Statement row = Store().Query("SELECT name, credits, coins FROM users WHERE id = ?", user);
    if (row.Step())
    {
        profile.name = row.Text(0);
        profile.credits = row.Int(1);
        profile.coins = row.Int(2);
    }
    Statement horses = Store().Query("SELECT horse_no FROM horses WHERE user_id = ? ORDER BY id LIMIT 50", user);
    while (horses.Step())
    {
        ++profile.horses;
        profile.horseList += std::to_string(horses.Int(0)) + "~";
    }
    return profile;
}

std::vector<std::string> Handlers::FriendRow(int64_t user, int count)
{
    std::vector<std::string> fields;
    Statement row = Store().Query("SELECT fb_id, name FROM users WHERE id = ?", user);
    const bool known = row.Step();
    fields.push_back(std::to_string(user));
    fields.push_back(known ? row.Text(0) : "");
    fields.push_back(known ? row.Text(1) : "");
    const Season champ = CurrentSeason("champ");
    const Season cupSeason = CurrentSeason("cup");
    std::optional<int64_t> cupStart, cupEnd;
    Statement entry = Store().Query("SELECT starts_at, ends_at FROM cup_champs WHERE user_id = ? AND season_id = ?",
                                    user, cupSeason.id);
    if (entry.Step())
    {
        cupStart = entry.Int(0);
        cupEnd = entry.Int(1);
    }
    // Career, then championship: five values each side; then the cup
    // championship's four counts each side.
    for (const int64_t scope : {int64_t(0), champ.id})
        for (int side = 1; side <= 2; ++side)
        {
            const Standing mine = StandingOf(user, side, scope);
            for (int64_t wins : mine.wins)
                fields.push_back(std::to_string(wins));
            fields.push_back(std::to_string(mine.races));
        }
    for (int side = 1; side <= 2; ++side)
    {
        const CupStanding cup = cupStart ? CupOf(user, side, *cupStart, *cupEnd) : CupStanding{};
        for (int64_t wins : cup.wins)
            fields.push_back(std::to_string(wins));
    }
    fields.resize(size_t(std::clamp(count, 0, int(fields.size()))));
    return fields;
}

int64_t Handlers::WorldRank(int64_t user, int side)
{
    // The world ranking shows the first thousand: a player further down
    // has no rank.
    if (StandingOf(user, side, 0).races == 0)
        return 0;
    const std::vector<Standing> standings = StandingPage(side, 0, 0, 0, 1000);
    for (size_t k = 0; k < standings.size(); ++k)
        if (standings[k].user == user)
            return int64_t(k + 1);
    return 0;
}

std::vector<int64_t> Handlers::ChampCounters(int64_t user)
{
    const Season champ = CurrentSeason("champ");
    std::vector<int64_t> counters;
    for (int side = 1; side <= 2; ++side)
    {
        const Standing mine = StandingOf(user, side, champ.id);
        counters.insert(counters.end(), std::begin(mine.wins), std::end(mine.wins));
        counters.insert(counters.end(), std::begin(mine.places), std::end(mine.places));
    }
    return counters;
}

std::vector<std::string> Handlers::CupFields(int64_t user, bool withDates)
{
    const Season season = CurrentSeason("cup");
    Statement entry = Store().Query("SELECT starts_at, ends_at FROM cup_champs WHERE user_id = ? AND season_id = ?",
                                    user, season.id);
    const bool started = entry.Step();
    const int64_t starts = started ? entry.Int(0) : 0, ends = started ? entry.Int(1) : 0;
    std::vector<std::string> fields;
    // No championship of the player's: no dates (0 reads as none).
    if (withDates)
    {
        fields.push_back(started ? MinutesText(starts, Now()) : "0");
        fields.push_back(started ? MinutesText(ends, Now()) : "0");
    }
    for (int side = 1; side <= 2; ++side)
    {
        const CupStanding cup = started ? CupOf(user, side, starts, ends) : CupStanding{};
        for (int64_t wins : cup.wins)
            fields.push_back(std::to_string(wins));
        fields.push_back(std::to_string(cup.score));
        fields.push_back(cup.record);
    }
    return fields;
}
}
