// The game server's answers, one per message: each takes the request (its
// payload fields by position from 1) and gives the reply's status and
// fields. Requests are outside input: a field that is not what its
// position needs, an unknown or blocked player, a device that is not the
// account's, a race or tournament the player is not in, each gets the
// message's refusal. Handlers run on the server's workers and use the
// store under its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
class GameServer;
class Database;

// A player's account as the handlers use it.
struct Account
{
    int64_t id = 0;
    std::string loginId;
    std::string name;  // as the game sent it (plain or a digit string)
    std::string device;
    int32_t lang = 1;
    bool blocked = false;
    int64_t coins = 0;
    int64_t credits = 0;
    int64_t creditGrant = 0;
    int32_t locId = 0;
    std::string fbId;
    int32_t regInfoCoin = 0;
    int32_t regFbCoin = 0;
    std::string saveKey;
    // The address of the last log-in that proved the password.
    std::string loginAddress;
    // A data check was refused for a key the account does not hold.
    bool saveKeyContested = false;
};

class Handlers
{
public:
    explicit Handlers(GameServer& server);

    // --- Account messages -------------------------------------------------
    Reply Login(const Request& request);
    Reply Refresh(const Request& request);
    Reply RegisterName(const Request& request);
    Reply Location(const Request& request);
    Reply Events(const Request& request);
    Reply MessageCount(const Request& request);
    Reply MessageSend(const Request& request);
    Reply GroupOpen(const Request& request);

    // --- Horse messages ---------------------------------------------------
    Reply BuyHorse(const Request& request);
    Reply ClaimGift(const Request& request);
    Reply GiftList(const Request& request);
    Reply TransferGift(const Request& request);
    Reply CardCode(const Request& request);

    // --- Online racing ------------------------------------------------------
    Reply DataCheck(const Request& request);
    Reply OnlineEntry(const Request& request);
    Reply OnlineCard(const Request& request);
    Reply SavePlan(const Request& request);
    Reply GetPlans(const Request& request);
    Reply RaceResult(const Request& request);

    // --- Knockout tournaments ---------------------------------------------
    Reply Schedule(const Request& request);
    Reply Register(const Request& request);
    Reply KnockoutRace(const Request& request);
    Reply KnockoutResult(const Request& request);
    Reply SemiGroup1(const Request& request);
    Reply SemiGroup2(const Request& request);

    // --- Rankings and championships -----------------------------------------
    Reply Ranking(const Request& request);
    Reply ChampRanking(const Request& request);
    Reply ChampHistory(const Request& request);
    Reply CupRanking(const Request& request);
    Reply CupHistory(const Request& request);
    Reply HorseChampRanking(const Request& request);
    Reply StartCup(const Request& request);
    Reply CupRecord(const Request& request);

    // --- Friends ----------------------------------------------------------------
    Reply FriendList(const Request& request);
    Reply FriendTimes(const Request& request);
    Reply FriendAdd(const Request& request);
    Reply FriendRemove(const Request& request);
    Reply FriendRegister(const Request& request);

    // A season of a kind ("champ", "cup", "horse"): the one that runs now,
    // or the next one when none runs yet; a season follows the last one
    // when that has ended.
    struct Season
    {
        int64_t id = 0;
        int32_t type = 0;
        int64_t starts = 0;
        int64_t ends = 0;
    };
    Season CurrentSeason(const std::string& kind);
    // Ended seasons of the kind, the latest first (at most limit).
    std::vector<Season> PastSeasons(const std::string& kind, int limit);

    // A player's results on one side (1 the computer rode, the trainer
    // side; 2 the player rode, the jockey side) between two moments:
    // wins in International, G1, G2 and G3 races, places 1, 2, 3 and
    // others, and races.
    struct Standing
    {
        int64_t user = 0;
        int64_t wins[4] = {0, 0, 0, 0};
        int64_t places[4] = {0, 0, 0, 0};
        int64_t races = 0;
    };
    // Standings of one side in a scope (0 the career, else a championship
    // season's id): count rows from offset of the players not blocked,
    // best first by the order's columns (0 the world: INT, G1, G2, G3,
    // races; 1 a championship: G1, G2, G3, races), the lower user id first
    // among equals. The store keeps them as results arrive, so a page
    // reads only its rows.
    std::vector<Standing> StandingPage(int side, int64_t scope, int order, int64_t offset, int64_t count);
    // A player's standing on one side in a scope (all zero without results).
    Standing StandingOf(int64_t user, int side, int64_t scope);
    // A player's cup championship record on one side: wins by group, the
    // score and the record text of 60 digits (the best place in each race).
    struct CupStanding
    {
        int64_t user = 0;
        int64_t wins[4] = {0, 0, 0, 0};
        int64_t score = 0;
        std::string record;

        // The cup score of a place in a race of the class (6 to 8) and
        // international mark, and the race's group (0 International, 1 G1,
        // 2 G2, 3 G3).
        static int64_t Score(int64_t place, int64_t raceClass, int64_t international);
        static int Group(int64_t raceClass, int64_t international);
    };
    CupStanding CupOf(int64_t user, int side, int64_t from, int64_t to);
    // A player's name as the game sent it, credits, coins and horses (their
    // numbers of the computer table, each followed by "~").
    struct Profile
    {
        std::string name;
        int64_t credits = 0;
        int64_t coins = 0;
        int64_t horses = 0;
        std::string horseList;
    };
    Profile ProfileOf(int64_t user);
    // The fields of a friend's row: the first count of id, social-network
    // id, name, career (trainer, jockey), championship (trainer, jockey)
    // and cup championship counts (trainer, jockey).
    std::vector<std::string> FriendRow(int64_t user, int count);

private:
    Database& Store();
    int64_t Now() const;
    // A line about the request, within its address's bound.
    void Log(const Request& request, const std::string& text);
    // The credits the game reports at position p, or the stored ones when
    // the field is no number or outside what an account can hold; the
    // name at position p, or fallback when it is not one the server keeps.
    int64_t CreditsAt(const Request& request, int p, int64_t stored);
    std::string NameAt(const Request& request, int p, const std::string& fallback);

    // The account of the user id at position userAt, sent from the device
    // at position deviceAt (0: the message names no device); nothing, with
    // the refusal in refusal, when there is none or it may not be used.
    // User ids are public (every ranking row shows them): a message that
    // changes an account and names no device, or names one for an account
    // that has none, is taken only from the address the account last
    // logged in from (Binding::Session), and a refusal for that is logged.
    enum class Binding
    {
        Open,
        Session
    };
    std::optional<Account> Authorise(const Request& request, int userAt, int deviceAt, Reply& refusal,
                                     Binding binding = Binding::Open);
    std::optional<Account> LoadAccount(int64_t id);
    std::optional<Account> LoadAccountByLogin(const std::string& loginId);

    // The dated events as a reply carries them: the count and five fields
    // per event.
    void AddEventList(Reply& reply);
    // The player's standing values (issue of the ranking messages): ranks
    // and championship counters, and the cup championship fields.
    int64_t WorldRank(int64_t user, int side);
    std::vector<int64_t> ChampCounters(int64_t user);
    // Start and end (minutes from now), the owner side's four counts, score
    // and record text, then the jockey side's; as the log-in and race result
    // replies carry them.
    std::vector<std::string> CupFields(int64_t user, bool withDates);
    // Whether an event of the type is running now.
    bool EventRunning(int32_t type);

    // A new horse of the table number for the player, recorded, as the 32
    // fields of a reply.
    std::vector<std::string> GiveHorse(const Account& account, int32_t horseNo);
    Reply NewAccount(const Request& request);
    Reply KnownAccount(const Request& request, const Account& account);
    // The base address of the game's web pages in the language (1 to 5),
    // for the log-in reply; empty when the server serves none.
    std::string InfoLink(int32_t lang) const;
    // The log-in reply's stop flag of the question and news pages: "1"
    // (hidden) when the server serves no pages.
    std::string PagesStopped() const;
    Reply SemiGroup(const Request& request, int stage);

    // The players of a tournament stage in group order (eight a group).
    std::vector<int64_t> StageRunners(int64_t tournament, int stage);

    GameServer& m_Server;
};

// Settings of the server's economy, stored in the settings table (with
// these defaults when absent).
namespace setting
{
constexpr const char* kStartCredits = "start_credits";
constexpr const char* kStartCoins = "start_coins";
constexpr const char* kRegInfoCoin = "reg_info_coin";
constexpr const char* kRegFbCoin = "reg_fb_coin";
// The diamonds each of the two offers gives by default: those the game's
// free-diamonds notice names.
constexpr int64_t kPromisedRegisterCoins = 4;
constexpr const char* kHorsePrice = "horse_price";
constexpr const char* kNewsStamp = "news_stamp";
constexpr const char* kEventStamp = "event_stamp";
// Lengths in days: a championship season, a cup championship season, a
// horse championship, and a player's own cup championship.
constexpr const char* kChampSeasonDays = "champ_season_days";
constexpr const char* kCupSeasonDays = "cup_season_days";
constexpr const char* kHorseSeasonDays = "horse_season_days";
constexpr const char* kCupDays = "cup_days";
}
}
