// The game server's friend answers: the friend list with each friend's
// records, the friends' best race times, adding a friend by member id,
// removing one, and the social-network registration, which takes the
// social ids the game sends (the social network is not asked) and makes
// friends of the players who registered them.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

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
constexpr int kListRow = 31;
constexpr int kSocialRow = 23;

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
    const std::optional<Account> account = Authorise(request, 10, 7, refusal);
    if (!account)
        return refusal;
    const std::vector<int64_t> friends = FriendsOf(Store(), account->id);
    Reply reply = Reply::Success().Add(int64_t(friends.size()));
    for (int64_t friendId : friends)
        for (const std::string& field : FriendRow(friendId, kListRow))
            reply.Add(field);
    return reply;
}

Reply Handlers::FriendTimes(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 3, 0, refusal);
    if (!account)
        return refusal;
    // The game's side 0 is the jockey side (the player rode), 1 the
    // trainer side.
    const std::string& side = request.At(6);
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
        for (int column = 0; column < 5; ++column)
            fields.push_back(std::to_string(rows.Int(column)));
    }
    Reply reply = Reply::Success().Add(count);
    for (const std::string& field : fields)
        reply.Add(field);
    return reply;
}

Reply Handlers::FriendAdd(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 6, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    const std::string& member = request.At(7);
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
    for (const std::string& field : FriendRow(*target, kListRow))
        reply.Add(field);
    return reply;
}

Reply Handlers::FriendRemove(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 6, 0, refusal, Binding::Session);
    if (!account)
        return refusal;
    int64_t friendId = 0;
    if (!request.Number(7, friendId) || friendId <= 0)
        return Reply::Error("1");
    Store().Run("DELETE FROM friends WHERE user_id = ? AND friend_id = ?", account->id, friendId);
    return Reply::Success();
}

Reply Handlers::FriendRegister(const Request& request)
{
    std::lock_guard lock(Store().Lock());
    Reply refusal;
    const std::optional<Account> account = Authorise(request, 8, 5, refusal);
    if (!account)
        return refusal;
    const std::string& socialId = request.At(10);
    int64_t count = 0;
    if (!IsId(socialId, 64, "-_") || !request.Number(14, count) || count < 0 || count > kMaxSocialIds ||
        int64_t(request.fields.size()) != 14 + count)
        return Reply::Error("1");
    // The ids as one list for one look-up: a player with thousands of
    // social-network friends holds the store for one query, not for one
    // query each. The ids are letters, digits, "-" and "_": nothing in them
    // needs escaping.
    std::string ids = "[";
    for (int p = 15; p <= 14 + int(count); ++p)
        if (IsId(request.At(p), 64, "-_"))
            ids += (ids.size() > 1 ? ",\"" : "\"") + request.At(p) + "\"";
    ids += "]";
    Database& store = Store();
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
    reply.Add(store.QueryInt("SELECT coins FROM users WHERE id = ?", account->id).value_or(0));
    reply.Add(int64_t(list.size()));
    for (int64_t friendId : list)
        for (const std::string& field : FriendRow(friendId, kSocialRow))
            reply.Add(field);
    return reply;
}
}
