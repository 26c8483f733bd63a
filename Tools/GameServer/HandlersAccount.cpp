// The game server's account answers: the log-in (a new account with its
// first horse, or a known one whose password checks out), the refresh,
// the name registration, the location, the dated events, the message
// count and sending and the group opening.
#include <algorithm>
#include <mutex>

#include "Game/Messages/AccountMessages.h"
#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"
#include "Tools/GameServer/PasswordHash.h"
#include "Tools/GameServer/ServerHorses.h"

namespace gameserver
{
namespace
{
std::string Text(int64_t value) { return std::to_string(value); }

// Minutes from now to a moment, whole minutes toward zero.
int64_t MinutesUntil(int64_t moment, int64_t now) { return (moment - now) / 60; }

// The number at position p of the request, or fallback.
int64_t NumberAt(const Request& request, int p, int64_t fallback = 0)
{
    int64_t value = 0;
    return request.Number(p, value) ? value : fallback;
}

// The most credits an account holds: far above what play earns, and low
// enough that sums over every player stay far from overflowing.
constexpr int64_t kMaxCredits = 1000000000000;

// The longest name kept. The game's names are 20 characters, a few hundred
// bytes in digit form; every player's ranking and friend pages carry up to
// a hundred names, and the game reads no reply beyond 1 MB.
constexpr size_t kMaxNameBytes = 1024;

int64_t SettingNumber(Database& store, const char* key, int64_t fallback)
{
    int64_t value = 0;
    return ParseInt64(store.Setting(key, std::to_string(fallback)), value) ? value : fallback;
}

// Whether the game's version (a number such as 2.09) is older than the
// oldest the server takes.
bool VersionTooOld(const std::string& version, const std::string& minimum)
{
    double given = 0, oldest = 0;
    return !ParseDouble(version, given) || given <= 0 || (ParseDouble(minimum, oldest) && given < oldest);
}

Account ReadAccount(const Statement& row)
{
    Account account;
    account.id = row.Int(0);
    account.loginId = row.Text(1);
    account.name = row.Text(2);
    account.device = row.Text(3);
    account.lang = int32_t(row.Int(4));
    account.blocked = row.Int(5) != 0;
    account.coins = row.Int(6);
    account.credits = row.Int(7);
    account.creditGrant = row.Int(8);
    account.locId = int32_t(row.Int(9));
    account.fbId = row.Text(10);
    account.regInfoCoin = int32_t(row.Int(11));
    account.regFbCoin = int32_t(row.Int(12));
    account.saveKey = row.Text(13);
    account.loginAddress = row.Text(14);
    account.saveKeyContested = row.Int(15) != 0;
    return account;
}
}

Handlers::Handlers(GameServer& server) : m_Server(server) {}

Database& Handlers::Store() { return m_Server.Store(); }
int64_t Handlers::Now() const { return m_Server.Now(); }
void Handlers::Log(const Request& request, const std::string& text) { m_Server.LogRequest(request.peer, text); }

// The credits are shown to every player in the rankings.
int64_t Handlers::CreditsAt(const Request& request, int p, int64_t stored)
{
    int64_t value = 0;
    if (!request.Number(p, value))
        return stored;
    if (value < 0 || value > kMaxCredits)
    {
        Log(request, "Request of " + request.sendCode + ": credits outside 0 to " + std::to_string(kMaxCredits) +
                         " kept as stored");
        return stored;
    }
    return value;
}

std::string Handlers::NameAt(const Request& request, int p, const std::string& fallback)
{
    const std::string& name = request.At(p);
    if (name.size() > kMaxNameBytes)
        Log(request, "Request of " + request.sendCode + ": a name of " + std::to_string(name.size()) + " bytes not kept");
    else if (!IsStorableText(name))
        Log(request, "Request of " + request.sendCode + ": a name that is not the game's text not kept");
    else
        return name;
    return fallback;
}

std::optional<Account> Handlers::LoadAccount(int64_t id)
{
    Statement row = Store().Query(
        "SELECT id, login_id, name, device_id, lang, blocked, coins, credits, credit_grant, loc_id, fb_id, "
        "reg_info_coin, reg_fb_coin, save_key, login_address, save_key_contested FROM users WHERE id = ?",
        id);
    if (!row.Step())
        return std::nullopt;
    return ReadAccount(row);
}

std::optional<Account> Handlers::LoadAccountByLogin(const std::string& loginId)
{
    const std::optional<int64_t> id = Store().QueryInt("SELECT id FROM users WHERE login_id = ?", loginId);
    return id ? LoadAccount(*id) : std::nullopt;
}

std::optional<Account> Handlers::Authorise(const Request& request, int userAt, int deviceAt, Reply& refusal,
                                           Binding binding)
{
    int64_t id = 0;
    std::optional<Account> account;
    if (request.Number(userAt, id) && id > 0)
        account = LoadAccount(id);
    if (!account)
    {
        refusal = Reply::Error("1");
        return std::nullopt;
    }
    if (account->blocked)
    {
        refusal = Reply::Error("B");
        return std::nullopt;
    }
    // A message that names its device must come from the device that
    // logged in to the account last. A game without a device identifier
    // sends an empty one, which anyone can send: such an account's messages
    // are bound to its log-in address instead.
    if (deviceAt > 0 && request.At(deviceAt) != account->device)
    {
        refusal = Reply::Error("1");
        return std::nullopt;
    }
    if (deviceAt > 0 && account->device.empty())
        binding = Binding::Session;
    if (binding == Binding::Session && (account->loginAddress.empty() || request.peer != account->loginAddress))
    {
        Log(request, "Request of " + request.sendCode + " refused: user " + std::to_string(account->id) +
                  " has not logged in from the address it came from");
        refusal = Reply::Error("1");
        return std::nullopt;
    }
    // A device named and matched, or the log-in address matched; an open
    // message naming no device proves nothing but the public user id.
    request.proven = deviceAt > 0 || binding == Binding::Session;
    return account;
}

bool Handlers::EventRunning(int32_t type)
{
    const int64_t now = Now();
    return Store()
        .QueryInt("SELECT 1 FROM events WHERE type = ? AND starts_at <= ? AND ends_at >= ? LIMIT 1", int64_t(type),
                  now, now)
        .has_value();
}

void Handlers::AddEventList(Reply& reply)
{
    const int64_t now = Now();
    Statement rows = Store().Query(
        "SELECT window_start, window_end, type, starts_at, ends_at FROM events WHERE ends_at >= ? "
        "ORDER BY starts_at, id LIMIT 10",
        now);
    using E = messages::EventList;
    std::vector<std::string> events;
    int count = 0;
    while (rows.Step())
    {
        ++count;
        events.resize(events.size() + E::kFields);
        std::string* event = &events[events.size() - E::kFields];
        // The texts the game shows, on the clock its note names (whatever
        // the zone the event was added in).
        event[E::kStart] = HongKongDateText(rows.Int(3));
        event[E::kEnd] = HongKongDateText(rows.Int(4));
        event[E::kType] = Text(rows.Int(2));
        // Minutes to the start keep their fraction; to the end, whole ones.
        char start[32];
        std::snprintf(start, sizeof start, "%.2f", double(rows.Int(3) - now) / 60.0);
        event[E::kMinutesToStart] = start;
        event[E::kMinutesToEnd] = Text(MinutesUntil(rows.Int(4), now));
    }
    reply.Add(int64_t(count));
    for (const std::string& field : events)
        reply.Add(field);
}

std::vector<std::string> Handlers::GiveHorse(const Account& account, int32_t horseNo)
{
    const std::string born = DateText(Now());
    const std::string champNo = RandomText("0123456789", 8);
    Store().Run("INSERT INTO horses(user_id, horse_no, born, champ_no, created) VALUES(?, ?, ?, ?, ?)", account.id,
                int64_t(horseNo), born, champNo, Now());
    Store().Run("UPDATE users SET horses = horses + 1 WHERE id = ?", account.id);
    return NewHorseForm(horseNo, account.lang, born, champNo);
}

Reply Handlers::Login(const Request& request)
{
    using Q = messages::LogIn::Request;
    if (VersionTooOld(request.At(Q::kVersion), m_Server.Options().minimumVersion))
        return Reply::Status("V")
            .At(messages::VersionRefusal::kText, ToDigitString("Please update the game"))
            .At(messages::VersionRefusal::kVersion, ToDigitString(m_Server.Options().minimumVersion));
    if (request.At(Q::kStart) != "Start" || request.At(Q::kEnd) != "End")
        return Reply::Error("1");
    // The device id is kept with the account (it binds the account's
    // messages to the device).
    if (!IsStorableText(request.At(Q::kDevice)))
    {
        Log(request, "Log-in refused: a device id that is not the game's text");
        return Reply::Error("1");
    }
    if (request.At(Q::kMemberId).empty())
        return NewAccount(request);

    PasswordHash stored;
    std::optional<Account> account;
    {
        std::lock_guard lock(Store().Lock());
        account = LoadAccountByLogin(request.At(Q::kMemberId));
        if (account)
        {
            Statement row = Store().Query("SELECT pwd_salt, pwd_hash FROM users WHERE id = ?", account->id);
            if (row.Step())
                stored = {row.Blob(0), row.Blob(1)};
        }
    }
    if (!account || !VerifyPassword(request.At(Q::kPassword), stored))
        return Reply::Error("1");
    request.proven = true;
    if (account->blocked)
        return Reply::Error("B");
    std::lock_guard lock(Store().Lock());
    return KnownAccount(request, *account);
}

Reply Handlers::NewAccount(const Request& request)
{
    using Q = messages::LogIn::Request;
    using P = messages::LogIn::NewReply;
    std::lock_guard lock(Store().Lock());
    Database& store = Store();
    // A rate per address: the accounts made from it within the window.
    const ServerOptions& options = m_Server.Options();
    if (store.QueryInt("SELECT COUNT(*) FROM users WHERE signup_address = ? AND created > ?", request.peer,
                       Now() - options.signUpWindowSeconds)
            .value_or(0) >= options.signUpsPerAddress)
    {
        Log(request, "Log-in refused: too many new accounts from one address");
        return Reply::Error("1");
    }
    const std::string password = NewPassword();
    const PasswordHash stored = HashPassword(password);
    Database::Transaction transaction(store);
    const int64_t lang = std::clamp<int64_t>(NumberAt(request, Q::kLang, 1), 1, 5);
    const int64_t credits = SettingNumber(store, setting::kStartCredits, 3000);
    store
        .Query(
            "INSERT INTO users(pwd_salt, pwd_hash, name, device_id, lang, coins, credits, reg_info_coin, "
            "reg_fb_coin, created, last_login) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .BindBlob(1, stored.salt)
        .BindBlob(2, stored.hash)
        .Bind(3, NameAt(request, Q::kName, ""))
        .Bind(4, request.At(Q::kDevice))
        .Bind(5, lang)
        // The new account's reply has no coins: the game starts it at 0.
        .Bind(6, SettingNumber(store, setting::kStartCoins, 0))
        .Bind(7, credits)
        // What the game's notice promises for entering an owner name and
        // for registering the social network: "Get 4 pcs diamonds".
        .Bind(8, SettingNumber(store, setting::kRegInfoCoin, setting::kPromisedRegisterCoins))
        .Bind(9, SettingNumber(store, setting::kRegFbCoin, setting::kPromisedRegisterCoins))
        .Bind(10, Now())
        .Bind(11, Now())
        .Run();
    const int64_t id = store.LastInsertId();
    // A member id: five letters or digits, a point, the user id.
    const std::string loginId = RandomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 5) + "." + Text(id);
    store.Run("UPDATE users SET login_id = ?, login_address = ?, signup_address = ? WHERE id = ?", loginId,
              request.peer, request.peer, id);
    const Account account = *LoadAccount(id);
    const std::vector<std::string> horse = GiveHorse(account, DrawTableHorse(3, 4));
    transaction.Commit();

    const ServicePorts& ports = m_Server.Ports();
    Reply reply = Reply::Status("N");
    reply.At(P::kCredits, credits).At(P::kUserId, id).At(P::kRegInfoCoin, int64_t(account.regInfoCoin));
    reply.At(P::kRegFbCoin, int64_t(account.regFbCoin)).At(P::kPostCreditsTime, "0");
    reply.At(P::kLoginPort, int64_t(ports.login.front())).At(P::kBuyHorsePort, int64_t(ports.buyHorse));
    reply.At(P::kRecordPort, int64_t(ports.record)).At(P::kOtherPort, int64_t(ports.other));
    reply.At(P::kRacingPort, int64_t(ports.racing)).At(P::kRacingAddress, m_Server.Options().advertisedAddress);
    reply.At(P::kMemberId, loginId).At(P::kPassword, password).At(P::kSocialId, account.fbId);
    reply.At(P::kInfoLink, InfoLink(account.lang)).At(P::kNewsStamp, store.Setting(setting::kNewsStamp, ""));
    reply.At(P::kEventStamp, store.Setting(setting::kEventStamp, "")).At(P::kStopIOSZera, PagesStopped());
    reply.At(P::kStopAndroidZera, "1").Pad(P::kEvents);
    AddEventList(reply);
    for (const std::string& field : horse)
        reply.Add(field);
    return reply;
}

Reply Handlers::KnownAccount(const Request& request, const Account& account)
{
    using Q = messages::LogIn::Request;
    using P = messages::LogIn::KnownReply;
    Database& store = Store();
    Database::Transaction transaction(store);
    std::string totals;
    for (int k = 0; k < messages::kCareerTotals; ++k)
        totals += Text(NumberAt(request, Q::kCareerTotals + k)) + (k + 1 < messages::kCareerTotals ? "," : "");
    store.Run(
        "UPDATE users SET device_id = ?, name = ?, lang = ?, credits = ?, horses = ?, totals = ?, credit_grant = 0, "
        "last_login = ?, login_address = ? WHERE id = ?",
        request.At(Q::kDevice), NameAt(request, Q::kName, account.name),
        std::clamp<int64_t>(NumberAt(request, Q::kLang, 1), 1, 5), CreditsAt(request, Q::kCredits, account.credits),
        std::clamp<int64_t>(NumberAt(request, Q::kHorses), 0, 50), totals, Now(), request.peer, account.id);
    // A data-check key the account does not hold was offered since the
    // last log-in: the key may have been set by someone who knows only the
    // public user id. The password's owner starts the key chain again, so
    // nobody can lock the owner out of their data beyond this log-in.
    if (account.saveKeyContested)
    {
        store.Run("UPDATE users SET save_key = '', save_key_contested = 0 WHERE id = ?", account.id);
        Log(request, "Log-in of user " + std::to_string(account.id) + ": the contested data-check key is cleared");
    }
    transaction.Commit();

    const ServicePorts& ports = m_Server.Ports();
    Reply reply = Reply::Success();
    reply.At(P::kCoins, account.coins).At(P::kCreditGrant, account.creditGrant);
    reply.At(P::kLoginPort, int64_t(ports.login.front())).At(P::kBuyHorsePort, int64_t(ports.buyHorse));
    reply.At(P::kRecordPort, int64_t(ports.record)).At(P::kOtherPort, int64_t(ports.other));
    reply.At(P::kRacingPort, int64_t(ports.racing)).At(P::kRacingAddress, m_Server.Options().advertisedAddress);
    reply.At(P::kWorldRank, WorldRank(account.id, 1)).At(P::kJockeyRank, WorldRank(account.id, 2));
    reply.At(P::kUserId, account.id).At(P::kRegInfoCoin, int64_t(account.regInfoCoin));
    reply.At(P::kRegFbCoin, int64_t(account.regFbCoin)).At(P::kPostCreditsTime, "0").Pad(P::kChampCounters);
    for (int64_t counter : ChampCounters(account.id))
        reply.Add(counter);
    // The password goes back as the game sent it: the server keeps only
    // its hash. The pages are in the language the game logs in with.
    const int32_t lang = int32_t(std::clamp<int64_t>(NumberAt(request, Q::kLang, 1), 1, 5));
    reply.At(P::kMemberId, account.loginId).At(P::kPassword, request.At(Q::kPassword));
    reply.At(P::kSocialId, account.fbId).At(P::kInfoLink, InfoLink(lang));
    reply.At(P::kNewsStamp, store.Setting(setting::kNewsStamp, ""));
    reply.At(P::kEventStamp, store.Setting(setting::kEventStamp, "")).At(P::kStopIOSZera, PagesStopped());
    reply.At(P::kStopAndroidZera, "1").Pad(P::kCupStart);
    for (const std::string& field : CupFields(account.id, true))
        reply.Add(field);
    reply.At(P::kLocation, int64_t(account.locId)).Pad(P::kEvents);
    AddEventList(reply);
    return reply;
}

Reply Handlers::Refresh(const Request& request)
{
    using Q = messages::Refresh::Request;
    using P = messages::Refresh::Reply;
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    Store().Run("UPDATE users SET credits = ?, credit_grant = 0 WHERE id = ?",
                CreditsAt(request, Q::kCredits, account->credits), account->id);
    Reply reply = Reply::Success();
    reply.At(P::kCoins, account->coins).At(P::kCreditGrant, account->creditGrant);
    reply.At(P::kWorldRank, WorldRank(account->id, 1)).At(P::kJockeyRank, WorldRank(account->id, 2));
    for (int64_t counter : ChampCounters(account->id))
        reply.Add(counter);
    reply.At(P::kRegInfoCoin, int64_t(account->regInfoCoin)).At(P::kRegFbCoin, int64_t(account->regFbCoin));
    // No career totals (the game keeps its own): their markers are empty.
    return reply.Pad(P::kFields);
}

Reply Handlers::RegisterName(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::RegisterName::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    const std::string& name = request.At(Q::kName);
    if (name.size() > kMaxNameBytes || !IsStorableText(name))
        return Reply::Error("1");
    const int64_t coins = account->coins + std::max(account->regInfoCoin, 0);
    Store().Run("UPDATE users SET name = ?, coins = ?, reg_info_coin = 0 WHERE id = ?", name, coins, account->id);
    return Reply::Success().At(messages::RegisterName::Reply::kCoins, coins);
}

Reply Handlers::Location(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::Location::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    // The flags are locations 1 to 29; anything else is none.
    const int64_t flag = NumberAt(request, Q::kFlag);
    const int64_t location = flag >= 1 && flag <= 29 ? flag : 0;
    Store().Run("UPDATE users SET loc_id = ? WHERE id = ?", location, account->id);
    return Reply::Success().At(messages::Location::Reply::kLocation, location);
}

Reply Handlers::Events(const Request&)
{
    std::lock_guard lock(Store().Lock());
    using P = messages::Events::Reply;
    Reply reply = Reply::Success();
    reply.At(P::kNewsStamp, Store().Setting(setting::kNewsStamp, ""));
    reply.At(P::kEventStamp, Store().Setting(setting::kEventStamp, "")).Pad(P::kEvents);
    AddEventList(reply);
    return reply;
}

Reply Handlers::MessageCount(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    if (!Authorise(request, messages::Messages::Request::kUserId, 0, refusal))
        return refusal;
    // The server keeps no messages between players.
    return Reply::Success().At(messages::Messages::CountReply::kCount, "0");
}

Reply Handlers::MessageSend(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    if (!Authorise(request, messages::Messages::Request::kUserId, 0, refusal))
        return refusal;
    return Reply::Success();
}

Reply Handlers::GroupOpen(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    if (!Authorise(request, messages::GroupOpen::Request::kUserId, messages::GroupOpen::Request::kDevice, refusal))
        return refusal;
    return Reply::Success();
}

std::string Handlers::InfoLink(int32_t lang) const
{
    const std::string& base = m_Server.Options().infoLink;
    return base.empty() ? std::string() : base + std::to_string(std::clamp(lang, 1, 5)) + "/";
}

std::string Handlers::PagesStopped() const { return m_Server.Options().infoLink.empty() ? "1" : "0"; }
}
