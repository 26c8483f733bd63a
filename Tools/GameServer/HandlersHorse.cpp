// The game server's horse answers: a horse bought with coins, a gift horse
// claimed, the gift list, a gift given to another member and a horse card
// code that adds a gift.
#include <algorithm>
#include <cctype>
#include <mutex>

#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"
#include "Tools/GameServer/ServerHorses.h"

namespace gameserver
{
namespace
{
bool IsCardCode(const std::string& code)
{
    return !code.empty() && code.size() <= 12 &&
           std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

Reply HorseReply(size_t leading, const std::vector<std::string>& horse)
{
    Reply reply = Reply::Success();
    for (size_t i = 0; i < leading; ++i)
        reply.Add("");
    for (const std::string& field : horse)
        reply.Add(field);
    return reply;
}
}

Reply Handlers::BuyHorse(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 8, 6, refusal);
    if (!account)
        return refusal;
    int64_t price = 10;
    ParseInt64(Store().Setting(setting::kHorsePrice, "10"), price);
    if (account->coins < price)
        return Reply::Error("2").Add(account->coins);
    // The better horses come more often while the event that promises
    // them runs.
    const int32_t highest = EventRunning(3) ? 6 : RandomBetween(1, 10) == 1 ? 5 : 4;
    Database::Transaction transaction(Store());
    Store().Run("UPDATE users SET coins = coins - ? WHERE id = ?", price, account->id);
    const std::vector<std::string> horse = GiveHorse(*account, DrawTableHorse(3, highest));
    transaction.Commit();
    Reply reply = HorseReply(3, {});
    reply.Add(account->coins - price);
    for (const std::string& field : horse)
        reply.Add(field);
    return reply;
}

Reply Handlers::ClaimGift(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 8, 5, refusal);
    if (!account)
        return refusal;
    int64_t gift = 0;
    const std::optional<int64_t> horseNo =
        request.Number(11, gift) ? Store().QueryInt("SELECT horse_no FROM gifts WHERE id = ? AND user_id = ?", gift,
                                                   account->id)
                                 : std::nullopt;
    if (!horseNo)
        return Reply::Error("3");
    Database::Transaction transaction(Store());
    Store().Run("DELETE FROM gifts WHERE id = ?", gift);
    const std::vector<std::string> horse = GiveHorse(*account, int32_t(*horseNo));
    transaction.Commit();
    return HorseReply(2, horse);
}

Reply Handlers::GiftList(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 7, 0, refusal);
    if (!account)
        return refusal;
    Statement rows = Store().Query("SELECT id, horse_no FROM gifts WHERE user_id = ? ORDER BY id", account->id);
    std::vector<std::string> pairs;
    while (rows.Step())
    {
        pairs.push_back(std::to_string(rows.Int(0)));
        pairs.push_back(std::to_string(rows.Int(1)));
    }
    Reply reply = Reply::Success();
    reply.Add(int64_t(pairs.size() / 2));
    for (const std::string& field : pairs)
        reply.Add(field);
    return reply;
}

Reply Handlers::TransferGift(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 10, 7, refusal);
    if (!account)
        return refusal;
    const std::optional<Account> member = LoadAccountByLogin(request.At(13));
    if (!member || member->id == account->id)
        return Reply::Error("2");
    int64_t gift = 0;
    if (!request.Number(11, gift) ||
        Store().Run("UPDATE gifts SET user_id = ? WHERE id = ? AND user_id = ?", member->id, gift, account->id) != 1)
        return Reply::Error("3");
    return Reply::Success();
}

Reply Handlers::CardCode(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 8, 6, refusal);
    if (!account)
        return refusal;
    const std::string code = request.At(10);
    if (!IsCardCode(code))
        return Reply::Error("2");
    std::optional<int64_t> horseNo;
    bool used = false;
    {
        Statement row = Store().Query("SELECT horse_no, used_by FROM card_codes WHERE code = ?", code);
        if (row.Step())
        {
            horseNo = row.Int(0);
            used = !row.IsNull(1);
        }
    }
    if (!horseNo)
        return Reply::Error("2");
    if (used)
        return Reply::Error("3");
    Database::Transaction transaction(Store());
    Store().Run("UPDATE card_codes SET used_by = ? WHERE code = ?", account->id, code);
    Store().Run("INSERT INTO gifts(user_id, horse_no, created) VALUES(?, ?, ?)", account->id, *horseNo, Now());
    const int64_t gift = Store().LastInsertId();
    transaction.Commit();
    return Reply::Success().Add("").Add("").Add(*horseNo).Add(gift);
}
}
