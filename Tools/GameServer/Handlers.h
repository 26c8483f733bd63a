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

private:
    Database& Store();
    int64_t Now() const;

    // The account of the user id at position userAt, sent from the device
    // at position deviceAt (0: the message names no device); nothing, with
    // the refusal in refusal, when there is none or it may not be used.
    std::optional<Account> Authorise(const Request& request, int userAt, int deviceAt, Reply& refusal);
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
constexpr const char* kHorsePrice = "horse_price";
constexpr const char* kNewsStamp = "news_stamp";
constexpr const char* kEventStamp = "event_stamp";
}
}
