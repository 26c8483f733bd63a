// The admin command: its arguments checked, and the tournament, event or
// card code written to the store in one transaction.
#include "Tools/GameServer/ServerAdmin.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "Tools/GameServer/ServerDatabase.h"
#include "Tools/GameServer/ServerHorses.h"
#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
namespace
{
// Runs one admin command against the store. RunAdmin checks the command's name, opens the store
// and hands the remaining arguments to one of three adders, which read all their flags before they
// lock the store, check for conflicts there and insert a row. The result is 0 when the command was
// carried out, also when --unless-open found nothing to add, 1 when the store failed and 2 when
// the arguments were refused; out or error then holds the text to show. Times are seconds, while
// the flags give minutes.
constexpr int64_t kMinute = 60;
// The longest a moment may lie ahead: a year of minutes.
constexpr int64_t kMostMinutes = 366 * 24 * 60;

// The flags of a command, each with its value; a flag the command does
// not take, one given twice or one without a value is an error.
bool ReadFlags(const std::vector<std::string>& arguments, size_t from, const std::vector<std::string>& valued,
               const std::vector<std::string>& plain, std::map<std::string, std::string>& flags, std::string& error)
{
    // The caller sets from past the command's own name, which would otherwise be refused as an
    // unknown flag.
    for (size_t i = from; i < arguments.size(); ++i)
    {
        const std::string& flag = arguments[i];
        const bool takesValue = std::find(valued.begin(), valued.end(), flag) != valued.end();
        const bool isPlain = std::find(plain.begin(), plain.end(), flag) != plain.end();
        // Plain flags are stored too, with an empty text, so that a second one is found here as
        // well.
        if ((!takesValue && !isPlain) || flags.count(flag) != 0)
        {
            error = "bad argument " + flag;
            return false;
        }
        if (takesValue)
        {
            if (i + 1 >= arguments.size())
            {
                error = "no value for " + flag;
                return false;
            }
            // The next argument is taken as the value whatever it looks like, so "--starts-in -10"
            // works, and a value that begins with dashes is not read as a flag.
            flags[flag] = arguments[++i];
        }
        else
            flags[flag] = "";
    }
    return true;
}

// The whole number of a flag within bounds, or fallback when absent.
bool Number(const std::map<std::string, std::string>& flags, const std::string& flag, int64_t lowest,
            int64_t highest, int64_t fallback, int64_t& value, std::string& error)
{
    const auto found = flags.find(flag);
    if (found == flags.end())
    {
        // The fallback is not held to the bounds. Callers pass 0 where the lowest value is 1, and
        // so can tell an absent flag from any value that could be given.
        value = fallback;
        return true;
    }
    // Both bounds are allowed values. After a failure value may already hold the refused number,
    // so callers must stop at false.
    if (!ParseInt64(found->second, value) || value < lowest || value > highest)
    {
        error = "bad value for " + flag + " (a whole number from " + std::to_string(lowest) + " to " +
                std::to_string(highest) + ")";
        return false;
    }
    return true;
}

// A flag given with an empty value yields that empty text, not the fallback.
std::string Text(const std::map<std::string, std::string>& flags, const std::string& flag, const std::string& fallback)
{
    const auto found = flags.find(flag);
    return found == flags.end() ? fallback : found->second;
}

// Prizes as the schedule carries them: up to 26 comma-separated whole
// numbers or empty places.
bool IsPrizeList(const std::string& text)
{
    if (text.size() > 600)
        return false;
    size_t places = 1;
    size_t from = 0;
    // Runs one step past the end, so that the last place, which no comma follows, is checked too.
    // "5,,7" gives the places "5", "" and "7": three in all.
    for (size_t at = 0; at <= text.size(); ++at)
    {
        if (at < text.size() && text[at] != ',')
            continue;
        const std::string place = text.substr(from, at - from);
        int64_t value = 0;
        if (!place.empty() && (!ParseInt64(place, value) || value < 0))
            return false;
        if (at < text.size())
            ++places;
        from = at + 1;
    }
    // An empty text counts as one empty place and passes, which is what a tournament without
    // --prizes relies on.
    return places <= 26;
}

int AddTournament(Database& store, const std::vector<std::string>& arguments, int64_t now, std::string& out,
                  std::string& error)
{
    std::map<std::string, std::string> flags;
    int64_t no = 0, distance = 0, land = 0, raceClass = 0, international = 0, registerMinutes = 0, stageMinutes = 0;
    // The chain stops at the first failure, so error names the first flag found wrong. Every flag
    // listed for ReadFlags must also be read below, or it would be accepted without effect.
    if (!ReadFlags(arguments, 1,
                   {"--no", "--description", "--distance", "--land", "--class", "--int", "--register-minutes",
                    "--stage-minutes", "--prizes"},
                   {"--unless-open"}, flags, error) ||
        !Number(flags, "--no", 1, 999999999, 0, no, error) ||
        !Number(flags, "--distance", 1000, 4000, 1600, distance, error) ||
        !Number(flags, "--land", 0, 1, 1, land, error) || !Number(flags, "--class", 6, 8, 8, raceClass, error) ||
        !Number(flags, "--int", 0, 1, 0, international, error) ||
        !Number(flags, "--register-minutes", 1, kMostMinutes, 60, registerMinutes, error) ||
        !Number(flags, "--stage-minutes", 1, 24 * 60, 10, stageMinutes, error))
        return 2;
    const std::string description = Text(flags, "--description", "Local Cup");
    const std::string prizes = Text(flags, "--prizes", "");
    if (description.empty() || description.size() > 200)
    {
        error = "bad value for --description (1 to 200 bytes)";
        return 2;
    }
    if (!IsPrizeList(prizes))
    {
        error = "bad value for --prizes (up to 26 comma-separated whole numbers)";
        return 2;
    }
    // Held from the first query to the commit, so that the number chosen and the answers of the
    // checks still hold when the row is written. The transaction is declared after the lock and so
    // ends before the lock is released.
    std::lock_guard lock(store.Lock());
    Database::Transaction transaction(store);
    // A horse enters a tournament of its own distance only: one open at
    // another distance leaves this one's horses nothing to enter.
    if (flags.count("--unless-open") != 0 &&
        store.QueryInt("SELECT no FROM tournaments WHERE register_at > ? AND distance = ? LIMIT 1", now, distance))
    {
        // Reported as success, so a script can repeat the command without treating an open
        // tournament as an error.
        out = "a tournament of " + std::to_string(distance) + " m is open for registration: none added";
        return 0;
    }
    // 0 means that --no was absent. The new number is one past the highest in the table, so gaps
    // are not filled, and an empty table starts at 1.
    if (no == 0)
        no = store.QueryInt("SELECT MAX(no) FROM tournaments").value_or(0) + 1;
    else if (store.QueryInt("SELECT 1 FROM tournaments WHERE no = ?", no))
    {
        error = "tournament " + std::to_string(no) + " exists already";
        return 2;
    }
    // Registration closes on the first whole minute of the time asked for
    // (the schedule gives the game whole minutes), then each of the nine
    // later moments follows the one before by a stage.
    int64_t moments[10];
    // Adding 59 before the division rounds up: with now at 1000 and 60 minutes, 4600 becomes 4620.
    // A time already on a whole minute stays as it is.
    moments[0] = (now + registerMinutes * kMinute + kMinute - 1) / kMinute * kMinute;
    for (int k = 1; k < 10; ++k)
        moments[k] = moments[k - 1] + stageMinutes * kMinute;
    // The moments are bound by position, so their order must match the columns: odd places up to 7
    // are the card times, the even ones after 0 the races, and 9 is the payment.
    store.Run("INSERT INTO tournaments(no, description, distance, land, class, int, register_at, begin_card_at, "
              "begin_at, semi1_card_at, semi1_at, semi2_card_at, semi2_at, final_card_at, final_at, pay_at, prizes) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              no, description, distance, land, raceClass, international, moments[0], moments[1], moments[2],
              moments[3], moments[4], moments[5], moments[6], moments[7], moments[8], moments[9], prizes);
    transaction.Commit();
    // Place 8 is the final. With stages of 10 minutes it lies 80 minutes after registration
    // closes.
    out = "tournament " + std::to_string(no) + " added: registration until " + DateText(moments[0]) +
          ", final at " + DateText(moments[8]);
    return 0;
}

int AddEvent(Database& store, const std::vector<std::string>& arguments, int64_t now, std::string& out,
             std::string& error)
{
    std::map<std::string, std::string> flags;
    int64_t type = 0, startsIn = 0, lasts = 0;
    if (!ReadFlags(arguments, 1, {"--type", "--starts-in", "--lasts"}, {"--unless-open"}, flags, error) ||
        !Number(flags, "--type", 1, 99, 0, type, error) ||
        !Number(flags, "--starts-in", -kMostMinutes, kMostMinutes, 0, startsIn, error) ||
        !Number(flags, "--lasts", 1, kMostMinutes, 24 * 60, lasts, error))
        return 2;
    // The type has no default, and this is where its absence shows.
    if (type == 0)
    {
        error = "add-event needs --type";
        return 2;
    }
    // A negative --starts-in puts the start in the past: with now at 1000, -10 and a length of 30
    // give 400 to 2200. The length runs from the start, not from now.
    const int64_t starts = now + startsIn * kMinute, ends = starts + lasts * kMinute;
    std::lock_guard lock(store.Lock());
    Database::Transaction transaction(store);
    if (flags.count("--unless-open") != 0 &&
        store.QueryInt("SELECT id FROM events WHERE type = ? AND ends_at > ? LIMIT 1", type, now))
    {
        // An event that has yet to begin also counts as not ended, so it too keeps a second one of
        // its type out.
        out = "an event of type " + std::to_string(type) + " has not ended: none added";
        return 0;
    }
    // The window is stored twice, as Hong Kong date texts and as seconds. The check above compares
    // the seconds, so both forms must come from the same two values.
    store.Run("INSERT INTO events(type, window_start, window_end, starts_at, ends_at) VALUES(?, ?, ?, ?, ?)", type,
              HongKongDateText(starts), HongKongDateText(ends), starts, ends);
    transaction.Commit();
    out = "event of type " + std::to_string(type) + " added: " + HongKongDateText(starts) + " to " +
          HongKongDateText(ends) + " (HKT)";
    return 0;
}

int AddCard(Database& store, const std::vector<std::string>& arguments, std::string& out, std::string& error)
{
    std::map<std::string, std::string> flags;
    int64_t horse = 0;
    if (!ReadFlags(arguments, 1, {"--code", "--horse"}, {}, flags, error) ||
        !Number(flags, "--horse", 1, kTableHorses, 0, horse, error))
        return 2;
    // An absent code becomes an empty text, which the length check refuses together with a code
    // given as empty.
    const std::string code = Text(flags, "--code", "");
    // The game sends a card code of up to 12 letters and digits.
    if (code.empty() || code.size() > 12 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    {
        error = "add-card needs --code of 1 to 12 letters and digits";
        return 2;
    }
    if (horse == 0)
    {
        error = "add-card needs --horse (a computer horse from 1 to " + std::to_string(kTableHorses) + ")";
        return 2;
    }
    // Keeps the lookup and the insert together, so that no other holder of this lock can add the
    // same code in between.
    std::lock_guard lock(store.Lock());
    if (store.QueryInt("SELECT 1 FROM card_codes WHERE code = ?", code))
    {
        error = "card code " + code + " exists already";
        return 2;
    }
    store.Run("INSERT INTO card_codes(code, horse_no) VALUES(?, ?)", code, horse);
    out = "card code " + code + " added for horse " + std::to_string(horse);
    return 0;
}
}

const char* AdminUsage()
{
    return "usage: vexel-gameserver admin --db FILE add-tournament [--no N] [--description TEXT] [--distance METRES]\n"
           "                                   [--land 0|1] [--class 6..8] [--int 0|1] [--register-minutes M]\n"
           "                                   [--stage-minutes S] [--prizes LIST] [--unless-open]\n"
           "       vexel-gameserver admin --db FILE add-event --type T [--starts-in MINUTES] [--lasts MINUTES]\n"
           "                                   [--unless-open]\n"
           "       vexel-gameserver admin --db FILE add-card --code CODE --horse N\n";
}

int RunAdmin(const std::vector<std::string>& arguments, int64_t now, std::string& out, std::string& error)
{
    // The order is fixed: --db, the file, then the command. The size check comes first because the
    // other two tests read the first two arguments.
    if (arguments.size() < 3 || arguments[0] != "--db" || arguments[1].empty())
    {
        error = "admin needs --db FILE and a command";
        return 2;
    }
    const std::string& command = arguments[2];
    // Tested before the store is opened, so a mistyped command does not touch the file. A new
    // command must be added here as well as to the dispatch below, where whatever is left is taken
    // for add-card.
    if (command != "add-tournament" && command != "add-event" && command != "add-card")
    {
        error = "unknown admin command " + command;
        return 2;
    }
    Database store;
    if (!store.Open(arguments[1], error))
        return 1;
    // Keeps the command's name as the first element, which is why the adders read their flags from
    // index 1.
    const std::vector<std::string> rest(arguments.begin() + 2, arguments.end());
    try
    {
        if (command == "add-tournament")
            return AddTournament(store, rest, now, out, error);
        if (command == "add-event")
            return AddEvent(store, rest, now, out, error);
        return AddCard(store, rest, out, error);
    }
    catch (const std::exception& failure)
    {
        // Turns an exception from the store into the same result as a failed opening, so the
        // caller gets a text and a code instead.
        error = failure.what();
        return 1;
    }
}
}
