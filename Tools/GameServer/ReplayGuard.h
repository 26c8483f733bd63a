// Requests taken once. A request names its account (or none) and carries
// a random check key and its time; the guard remembers the key and time
// per account for as long as that time lies within the clock-skew window
// of the server's clock, so the same frame sent again is refused, and a
// frame timed outside the window (older than anything remembered) is
// refused without being remembered.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

    // capacity bounds the keys remembered: past it the oldest are
    // forgotten and every request timed at or before them is refused.
    explicit ReplayGuard(size_t capacity = 200000) : m_Capacity(capacity) {}

    // Whether a request of the account with the key and time (seconds since
    // 1970) is taken at now; window is the skew allowed either way, and
    // requests timed before notBefore are refused (a run before this one
    // may have taken them).
    Verdict Take(const std::string& account, const std::string& key, int64_t time, int64_t now, int64_t window,
                 int64_t notBefore);
    // Forgets everything (a new run).
    void Clear();
    size_t Remembered();

    // What the guard remembers, to be kept over a restart, and taking it
    // back. Once keys were forgotten for want of room, one entry without a
    // key carries the time at or before which every request is refused.
    struct Entry
    {
        std::string account, key;
        int64_t time = 0;
    };
    std::vector<Entry> Entries();
    void Restore(const std::vector<Entry>& entries);

private:
    std::mutex m_Lock;
    size_t m_Capacity;
    // Account, key and time of each request taken, and the same ordered by
    // time for forgetting.
    std::set<std::string> m_Seen;
    std::multimap<int64_t, std::string> m_ByTime;
    // Requests timed at or before it are refused: their keys may have been
    // forgotten for want of room.
    int64_t m_Floor = INT64_MIN;
};

// What names a frame to the guard: its check key and a digest of all its
// bytes (the same text in every run, so that what a run kept is known to
// the next).
std::string FrameIdentity(const std::string& key, const std::string& frame);

// A request time ("yyyy/MM/dd HH:mm:ss", the exchange clock: UTC) as
// seconds since 1970; false when it names no valid moment.
bool ParseRequestTime(const std::string& text, int64_t& seconds);
// A moment in that form.
std::string RequestTimeText(int64_t seconds);
}
