// The replay guard's memory of recent requests, and the exchange clock's
// date texts.
#include "Tools/GameServer/ReplayGuard.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "External/MurmurHash/MurmurHash2.h"
#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
ReplayGuard::Verdict ReplayGuard::Take(const std::string& account, const std::string& key, int64_t time, int64_t now,
                                       int64_t window, int64_t notBefore)
{
    if (time < now - window || time > now + window || time < notBefore)
        return Verdict::OutOfWindow;
    std::lock_guard<std::mutex> lock(m_Lock);
    // What lies before the window can no longer be taken: forget it.
    while (!m_ByTime.empty() && m_ByTime.begin()->first < now - window)
    {
        m_Seen.erase(m_ByTime.begin()->second);
        m_ByTime.erase(m_ByTime.begin());
    }
    if (time <= m_Floor)
        return Verdict::OutOfWindow;
    std::string entry = account;
    entry += kSep;
    entry += key;
    entry += kSep;
    entry += std::to_string(time);
    if (!m_Seen.insert(entry).second)
        return Verdict::Repeated;
    m_ByTime.emplace(time, std::move(entry));
    while (m_ByTime.size() > m_Capacity)
    {
        m_Floor = std::max(m_Floor, m_ByTime.begin()->first);
        m_Seen.erase(m_ByTime.begin()->second);
        m_ByTime.erase(m_ByTime.begin());
    }
    return Verdict::Fresh;
}

void ReplayGuard::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Seen.clear();
    m_ByTime.clear();
    m_Floor = INT64_MIN;
}

std::vector<ReplayGuard::Entry> ReplayGuard::Entries()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<Entry> entries;
    for (const auto& [time, text] : m_ByTime)
    {
        const size_t first = text.find(kSep);
        const size_t second = text.find(kSep, first + 1);
        entries.push_back({text.substr(0, first), text.substr(first + 1, second - first - 1), time});
    }
    // The floor goes with the keys: without it a restart would take again
    // the requests whose keys had to be forgotten.
    if (m_Floor != INT64_MIN)
        entries.push_back({"", "", m_Floor});
    return entries;
}

void ReplayGuard::Restore(const std::vector<Entry>& entries)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const Entry& entry : entries)
    {
        // A frame's key is never empty: an entry without one is the floor.
        if (entry.key.empty())
        {
            m_Floor = std::max(m_Floor, entry.time);
            continue;
        }
        std::string text = entry.account;
        text += kSep;
        text += entry.key;
        text += kSep;
        text += std::to_string(entry.time);
        if (m_Seen.insert(text).second)
            m_ByTime.emplace(entry.time, std::move(text));
    }
}

size_t ReplayGuard::Remembered()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ByTime.size();
}

std::string FrameIdentity(const std::string& key, const std::string& frame)
{
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(MurmurHash64A(frame.data(), frame.size(), 0x5EEDF4A3E5ull)));
    return key + '/' + digest;
}

bool ParseRequestTime(const std::string& text, int64_t& seconds)
{
    if (!IsDateText(text))
        return false;
    auto part = [&text](size_t at, size_t count) { return std::stoi(text.substr(at, count)); };
    std::tm parts{};
    parts.tm_year = part(0, 4) - 1900;
    parts.tm_mon = part(5, 2) - 1;
    parts.tm_mday = part(8, 2);
    parts.tm_hour = part(11, 2);
    parts.tm_min = part(14, 2);
    parts.tm_sec = part(17, 2);
    if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
        parts.tm_min > 59 || parts.tm_sec > 59)
        return false;
    const std::tm asked = parts;
    seconds = int64_t(timegm(&parts));
    // timegm moves a day past its month's end into the next month: such a
    // date names no moment.
    return parts.tm_mday == asked.tm_mday && parts.tm_mon == asked.tm_mon;
}

std::string RequestTimeText(int64_t seconds)
{
    const std::time_t when = std::time_t(seconds);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}
}
