// Requests taken once. A request is named by its send code, the account
// it acts for (for a new account's log-in, the device it is made for), its
// check key and its time (RequestIdentity): what the client draws afresh
// for every request, and nothing that a replayer could
// change without the server reading it differently (the noise fields and
// the fields the server ignores, and the scrambler's key and start, which
// ship with the game, change no effect). The key alone names no request:
// while an online race's seed is set the game draws its keys from the
// seed, so one device sends different messages with one key within a
// second, and the runners of one race draw the same keys. The guard remembers the names in
// memory, with the address that sent each, for as long as their time lies
// within the clock-skew window of the server's clock; a frame timed outside
// the window is refused without being remembered.
//
// Its room is bounded in all and per address. Past its share an address's
// own oldest names are forgotten, and past the whole room those of the
// address that holds the most: no request is ever refused for want of
// room, so a flood from one address (or a few) cannot make the guard
// refuse anyone else. What is forgotten can be sent again and is taken
// again only where nothing kept it: a request that changed the store keeps
// its name in the store, in the transaction of its change (GameServer).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace gameserver
{
class ReplayGuard
{
public:
    enum class Verdict
    {
        Fresh,
        Repeated,
        OutOfWindow
    };

    // capacity bounds the names remembered in all, perAddress those of one
    // address (at least 1 each).
    explicit ReplayGuard(size_t capacity = 200000, size_t perAddress = 20000);
    // New bounds; what is remembered past them is forgotten as new names
    // come.
    void SetRoom(size_t capacity, size_t perAddress);

    // Whether the request of the identity, sent from the address with its
    // time (seconds since 1970), is taken at now; window is the skew
    // allowed either way. The names that lie before the window of lived
    // (a clock that time has truly reached, not later than now) are
    // forgotten.
    Verdict Take(const std::string& identity, const std::string& address, int64_t time, int64_t now, int64_t window,
                 int64_t lived);
    Verdict Take(const std::string& identity, const std::string& address, int64_t time, int64_t now, int64_t window)
    {
        return Take(identity, address, time, now, window, now);
    }
    // Forgets everything (a new run).
    void Clear();
    size_t Remembered();
    size_t RememberedFrom(const std::string& address);

private:
    struct Held
    {
        std::string address;
        int64_t time = 0;
    };
    void Forget(std::unordered_map<std::string, Held>::iterator held);
    // The oldest name of the address.
    void ForgetOldestOf(const std::string& address);
    void Count(const std::string& address, size_t before, size_t after);

    std::mutex m_Lock;
    size_t m_Capacity;
    size_t m_PerAddress;
    std::unordered_map<std::string, Held> m_Seen;
    // The same names by time (for leaving the window), by address and
    // time (for an address's oldest), and the addresses by how many they
    // hold (for the one that holds the most).
    std::multimap<int64_t, std::string> m_ByTime;
    std::map<std::string, std::multimap<int64_t, std::string>> m_ByAddress;
    std::set<std::pair<size_t, std::string>> m_Holders;
};

// The name of a request: a digest of its send code, the account it acts
// for (its user id or member id as sent, empty for none), its check key and
// its request time text. The same text in every run.
std::string RequestIdentity(const std::string& sendCode, const std::string& account, const std::string& key,
                            const std::string& time);

// A request time ("yyyy/MM/dd HH:mm:ss", the exchange clock: UTC) as
// seconds since 1970; false when it names no valid moment.
bool ParseRequestTime(const std::string& text, int64_t& seconds);
// A moment in that form.
std::string RequestTimeText(int64_t seconds);
}
