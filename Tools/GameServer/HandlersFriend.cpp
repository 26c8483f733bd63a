// The game server's friend answers: the friend list with each friend's
// records, the friends' best race times, adding a friend by member id,
// removing one, and the social-network registration, which takes the
// social ids the game sends (the social network is not asked) and makes
// friends of the players who registered them.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "Game/Messages/FriendMessages.h"
#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/Handlers.h"

namespace gameserver
{
namespace
{
// A player has at most this many friends (the game's table holds the
// player and 99 friends).
constexpr int64_t kMaxFriends = 99;
constexpr int64_t kMaxSocialIds = 5000;
using Row = messages::FriendRow;

// A member id as the game issues them (letters, digits and a point), or a
// social-network id (letters, digits, "-" and "_").
bool IsId(const std::string& text, size_t longest, const char* others)
{
    return !text.empty() && text.size() <= longest && std::all_of(text.begin(), text.end(), [others](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr(others, c) != nullptr);
    });
}

std::vector<int64_t> FriendsOf(Database& store, int64_t user)
{
    std::vector<int64_t> friends;
    Statement rows = store.Query(
        "SELECT f.friend_id FROM friends f JOIN users u ON u.id = f.friend_id WHERE f.user_id = ? "
        "ORDER BY f.added, f.friend_id LIMIT ?",
        user, kMaxFriends);
    while (rows.Step())
        friends.push_back(rows.Int(0));
    return friends;
}

int64_t FriendCount(Database& store, int64_t user)
{
    return store.QueryInt("SELECT COUNT(*) FROM friends WHERE user_id = ?", user).value_or(0);
}
}

Reply Handlers::FriendList(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::FriendList::Request;
    using P = messages::FriendList::Reply;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    const std::vector<int64_t> friends = FriendsOf(Store(), account->id);
    Reply reply = Reply::Success().At(P::kCount, int64_t(friends.size())).Pad(P::kRows);
    for (int64_t friendId : friends)
        for (const std::string& field : FriendRow(friendId, Row::kList))
            reply.Add(field);
    return reply;
}

Reply Handlers::FriendTimes(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::FriendTimes::Request;
    using P = messages::FriendTimes::Reply;
    using Time = messages::FriendTimes::Row;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal);
    if (!account)
        return refusal;
    // The game's side 0 is the jockey side (the player rode), 1 the
    // trainer side.
    const std::string& side = request.At(Q::kSide);
    if (side != "0" && side != "1")
        return Reply::Error("1");
    // Per race, the fastest winning run of the player or a friend.
    Statement rows = Store().Query(
        "SELECT race_no, user_id, horse_no, jockey_id, MIN(race_time) FROM race_results "
        "WHERE side = ? AND place = 1 AND race_time > 0 AND race_no BETWEEN 1 AND 60 AND "
        "(user_id = ? OR user_id IN (SELECT friend_id FROM friends WHERE user_id = ?)) "
        "GROUP BY race_no ORDER BY race_no",
        int64_t(side == "0" ? 2 : 1), account->id, account->id);
    std::vector<std::string> fields;
    int64_t count = 0;
    while (rows.Step())
    {
        ++count;
        fields.resize(fields.size() + Time::kFields);
        std::string* row = &fields[fields.size() - Time::kFields];
        row[Time::kRace] = std::to_string(rows.Int(0));
        row[Time::kUserId] = std::to_string(rows.Int(1));
        row[Time::kHorseId] = std::to_string(rows.Int(2));
        row[Time::kJockeyId] = std::to_string(rows.Int(3));
        row[Time::kTime] = std::to_string(rows.Int(4));
    }
    Reply reply = Reply::Success().At(P::kCount, count).Pad(P::kRows);
    for (const std::string& field : fields)
        reply.Add(field);
    return reply;
}

Reply Handlers::FriendAdd(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account =
        Authorise(request, messages::FriendAdd::Request::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    const std::string& member = request.At(messages::FriendAdd::Request::kMember);
    if (!IsId(member, 20, "."))
        return Reply::Error("3");
    const std::optional<int64_t> target =
        Store().QueryInt("SELECT id FROM users WHERE login_id = ? AND blocked = 0", member);
    if (!target || *target == account->id)
        return Reply::Error("3");
    if (Store().QueryInt("SELECT 1 FROM friends WHERE user_id = ? AND friend_id = ?", account->id, *target))
        return Reply::Error("4");
    if (FriendCount(Store(), account->id) >= kMaxFriends)
        return Reply::Error("1");
    Store().Run("INSERT INTO friends(user_id, friend_id, added) VALUES(?, ?, ?)", account->id, *target, Now());
    Reply reply = Reply::Success();
    for (const std::string& field : FriendRow(*target, Row::kList))
        reply.Add(field);
    return reply;
}

Reply Handlers::FriendRemove(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::FriendRemove::Request;
    const std::optional<Account> account = Authorise(request, Q::kUserId, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    int64_t friendId = 0;
    if (!request.Number(Q::kFriend, friendId) || friendId <= 0)
        return Reply::Error("1");
    Store().Run("DELETE FROM friends WHERE user_id = ? AND friend_id = ?", account->id, friendId);
    return Reply::Success();
}

Reply Handlers::FriendRegister(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    using Q = messages::FriendRegister::Request;
    using P = messages::FriendRegister::Reply;
    const std::optional<Account> account = Authorise(request, Q::kUserId, Q::kDevice, refusal);
    if (!account)
        return refusal;
    const std::string& socialId = request.At(Q::kSocialId);
    int64_t count = 0;
    if (!IsId(socialId, 64, "-_") || !request.Number(Q::kCount, count) || count < 0 || count > kMaxSocialIds ||
        int64_t(request.fields.size()) != Q::kIds - 1 + count)
        return Reply::Error("1");
    // The ids as one list for one look-up: a player with thousands of
    // social-network friends holds the store for one query, not for one
    // query each. The ids are letters, digits, "-" and "_": nothing in them
    // needs escaping.
    std::string ids = "[";
    for (int p = Q::kIds; p < Q::kIds + int(count); ++p)
        if (IsId(request.At(p), 64, "-_"))
            ids += (ids.size() > 1 ? ",\"" : "\"") + request.At(p) + "\"";
    ids += "]";
    Database& store = Store();
    // One social id belongs to one account: the game sends whatever id its
    // log-in gave, and nothing here can prove it, so an id another account
    // registered first is refused rather than taken over.
    if (store.QueryInt("SELECT 1 FROM users WHERE fb_id = ? AND id <> ? LIMIT 1", socialId, account->id))
    {
        Log(request, "Social-network registration of user " + std::to_string(account->id) +
                         " refused: another account holds the social id");
        return Reply::Error("1");
    }
    Database::Transaction transaction(store);
    store.Run(
        "UPDATE users SET fb_id = ?, coins = coins + MAX(reg_fb_coin, 0), reg_fb_coin = 0 WHERE id = ?", socialId,
        account->id);
    int64_t friends = FriendCount(store, account->id);
    // In the order the game sent them; of the players who registered one
    // social id, the first.
    std::vector<int64_t> found;
    {
        Statement rows = store.Query(
            "SELECT MIN(u.id) FROM json_each(?) j JOIN users u ON u.fb_id = j.value WHERE u.id <> ? AND u.blocked = 0 "
            "GROUP BY j.key ORDER BY j.key",
            ids, account->id);
        while (rows.Step())
            found.push_back(rows.Int(0));
    }
    for (size_t k = 0; k < found.size() && friends < kMaxFriends; ++k)
        if (store.Run("INSERT OR IGNORE INTO friends(user_id, friend_id, added) VALUES(?, ?, ?)", account->id, found[k],
                      Now()) == 1)
            ++friends;
    transaction.Commit();
    const std::vector<int64_t> list = FriendsOf(store, account->id);
    Reply reply = Reply::Success();
    reply.At(P::kCoins, store.QueryInt("SELECT coins FROM users WHERE id = ?", account->id).value_or(0));
    reply.At(P::kCount, int64_t(list.size())).Pad(P::kRows);
    for (int64_t friendId : list)
        for (const std::string& field : FriendRow(friendId, Row::kSocial))
            reply.Add(field);
    return reply;
}
}
