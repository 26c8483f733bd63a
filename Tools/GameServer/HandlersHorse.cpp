// The game server's horse answers: a horse bought with coins, a gift horse
// claimed, the gift list, a gift given to another member and a horse card
// code that adds a gift.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

#include "Game/Messages/HorseMessages.h"
#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"
#include "Tools/GameServer/ServerHorses.h"

namespace gameserver
{
namespace
{
// Wrong card codes kept for this long, and how many of them an account and
// an address may have within it before codes are no longer looked up.
constexpr int64_t kCardCodeMissSeconds = 3600;
constexpr int64_t kCardCodeMissesPerAccount = 5;
constexpr int64_t kCardCodeMissesPerPeer = 20;

bool IsCardCode(const std::string& code)
{
    return !code.empty() && code.size() <= 12 &&
           std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The horse's fields from position at on.
Reply& AddHorse(Reply& reply, int at, const std::vector<std::string>& horse)
{
    reply.Pad(at);
    for (const std::string& field : horse)
        reply.Add(field);
    return reply;
}
}

Reply Handlers::BuyHorse(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::BuyHorse::Request;
    using P = messages::BuyHorse::Reply;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    int64_t price = messages::BuyHorse::kPrice;
    ParseInt64(Store().Setting(setting::kHorsePrice, std::to_string(messages::BuyHorse::kPrice)), price);
    if (account->coins < price)
        return Reply::Error("2").At(messages::BuyHorse::TooFewCoins::kCoins, account->coins);
    // The better horses come more often while the event that promises
    // them runs.
    const int32_t highest = EventRunning(3) ? 6 : RandomBetween(1, 10) == 1 ? 5 : 4;
    Database::Transaction transaction(Store());
    Store().Run("UPDATE users SET coins = coins - ? WHERE id = ?", price, account->id);
    const std::vector<std::string> horse = GiveHorse(*account, DrawTableHorse(3, highest));
    transaction.Commit();
    Reply reply = Reply::Success().At(P::kCoins, account->coins - price);
    return AddHorse(reply, P::kHorse, horse);
}

Reply Handlers::ClaimGift(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::ClaimGift::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    int64_t gift = 0;
    const std::optional<int64_t> horseNo =
        request.Number(Q::kGift, gift) ? Store().QueryInt("SELECT horse_no FROM gifts WHERE id = ? AND user_id = ?", gift,
                                                   account->id)
                                 : std::nullopt;
    if (!horseNo)
        return Reply::Error("3");
    Database::Transaction transaction(Store());
    Store().Run("DELETE FROM gifts WHERE id = ?", gift);
    const std::vector<std::string> horse = GiveHorse(*account, int32_t(*horseNo));
    transaction.Commit();
    Reply reply = Reply::Success();
    return AddHorse(reply, messages::ClaimGift::Reply::kHorse, horse);
}

Reply Handlers::GiftList(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Row = messages::GiftList::Row;
    // User ids are public: the list goes only to the address the account
    // logged in from.
    const std::optional<Account> account =
        Authorise(request, messages::GiftList::Request::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    Statement rows = Store().Query("SELECT id, horse_no FROM gifts WHERE user_id = ? ORDER BY id", account->id);
    std::vector<std::string> pairs;
    while (rows.Step())
    {
        pairs.resize(pairs.size() + Row::kFields);
        std::string* row = &pairs[pairs.size() - Row::kFields];
        row[Row::kGift] = std::to_string(rows.Int(0));
        row[Row::kHorseNo] = std::to_string(rows.Int(1));
    }
    Reply reply = Reply::Success();
    reply.At(messages::GiftList::Reply::kCount, int64_t(pairs.size() / Row::kFields));
    reply.Pad(messages::GiftList::Reply::kRows);
    for (const std::string& field : pairs)
        reply.Add(field);
    return reply;
}

Reply Handlers::TransferGift(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::TransferGift::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    const std::optional<Account> member = LoadAccountByLogin(request.At(Q::kMember));
    if (!member || member->id == account->id)
        return Reply::Error("2");
    int64_t gift = 0;
    if (!request.Number(Q::kGift, gift) ||
        Store().Run("UPDATE gifts SET user_id = ? WHERE id = ? AND user_id = ?", member->id, gift, account->id) != 1)
        return Reply::Error("3");
    return Reply::Success();
}

Reply Handlers::CardCode(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::CardCode::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    // Codes are short enough to guess: past a few wrong ones in an hour an
    // account and an address get "not found" for every code without it
    // being looked up, and a code another account used is answered as one
    // that does not exist. Only the account that used a code hears it is
    // used.
    const std::string byAccount = "user:" + std::to_string(account->id);
    const std::string byPeer = "peer:" + request.peer;
    const int64_t now = Now();
    Store().Run("DELETE FROM card_code_misses WHERE at <= ?", now - kCardCodeMissSeconds);
    const auto misses = [this, now](const std::string& who) {
        return Store()
            .QueryInt("SELECT COUNT(*) FROM card_code_misses WHERE who = ? AND at > ?", who, now - kCardCodeMissSeconds)
            .value_or(0);
    };
    if (misses(byAccount) >= kCardCodeMissesPerAccount || misses(byPeer) >= kCardCodeMissesPerPeer)
    {
        Log(request, "Card code of user " + std::to_string(account->id) + " refused: too many wrong codes");
        return Reply::Error("2");
    }
    const std::string code = request.At(Q::kCardCode);
    std::optional<int64_t> horseNo;
    std::optional<int64_t> usedBy;
    if (IsCardCode(code))
    {
        Statement row = Store().Query("SELECT horse_no, used_by FROM card_codes WHERE code = ?", code);
        if (row.Step())
        {
            horseNo = row.Int(0);
            if (!row.IsNull(1))
                usedBy = row.Int(1);
        }
    }
    if (usedBy && *usedBy == account->id)
        return Reply::Error("3");
    if (!horseNo || usedBy)
    {
        Store().Run("INSERT INTO card_code_misses(who, at) VALUES(?, ?), (?, ?)", byAccount, now, byPeer, now);
        return Reply::Error("2");
    }
    Database::Transaction transaction(Store());
    Store().Run("UPDATE card_codes SET used_by = ? WHERE code = ?", account->id, code);
    Store().Run("INSERT INTO gifts(user_id, horse_no, created) VALUES(?, ?, ?)", account->id, *horseNo, Now());
    const int64_t gift = Store().LastInsertId();
    transaction.Commit();
    using P = messages::CardCode::Reply;
    return Reply::Success().At(P::kHorseNo, *horseNo).At(P::kGift, gift);
}
}
