// The replay guard's memory of recent requests by address, the names of
// requests, and the exchange clock's date texts.
#include "Tools/GameServer/ReplayGuard.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <stdexcept>

#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
ReplayGuard::ReplayGuard(size_t capacity, size_t perAddress)
    : m_Capacity(std::max<size_t>(capacity, 1)), m_PerAddress(std::max<size_t>(perAddress, 1))
{
}

void ReplayGuard::SetRoom(size_t capacity, size_t perAddress)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Capacity = std::max<size_t>(capacity, 1);
    m_PerAddress = std::max<size_t>(perAddress, 1);
}

void ReplayGuard::Count(const std::string& address, size_t before, size_t after)
{
    if (before > 0)
        m_Holders.erase({before, address});
    if (after > 0)
        m_Holders.insert({after, address});
}

void ReplayGuard::Forget(std::unordered_map<std::string, Held>::iterator held)
{
    const std::string& identity = held->first;
    const auto [timeFirst, timeLast] = m_ByTime.equal_range(held->second.time);
    for (auto at = timeFirst; at != timeLast; ++at)
        if (at->second == identity)
        {
            m_ByTime.erase(at);
            break;
        }
    const auto owner = m_ByAddress.find(held->second.address);
    if (owner != m_ByAddress.end())
    {
        std::multimap<int64_t, std::string>& names = owner->second;
        const size_t before = names.size();
        const auto [first, last] = names.equal_range(held->second.time);
        for (auto at = first; at != last; ++at)
            if (at->second == identity)
            {
                names.erase(at);
                break;
            }
        Count(owner->first, before, names.size());
        if (names.empty())
            m_ByAddress.erase(owner);
    }
    m_Seen.erase(held);
}

void ReplayGuard::ForgetOldestOf(const std::string& address)
{
    const auto owner = m_ByAddress.find(address);
    if (owner == m_ByAddress.end() || owner->second.empty())
        return;
    const auto held = m_Seen.find(owner->second.begin()->second);
    if (held != m_Seen.end())
        Forget(held);
}

ReplayGuard::Verdict ReplayGuard::Take(const std::string& identity, const std::string& address, int64_t time,
                                       int64_t now, int64_t window, int64_t lived)
{
    if (time < now - window || time > now + window)
        return Verdict::OutOfWindow;
    std::lock_guard<std::mutex> lock(m_Lock);
    // What lies before the window can no longer be taken: forget it (by
    // the time lived, so that a clock set back finds it still known).
    const int64_t forgetBefore = std::min(now, lived) - window;
    while (!m_ByTime.empty() && m_ByTime.begin()->first < forgetBefore)
    {
        const auto held = m_Seen.find(m_ByTime.begin()->second);
        if (held == m_Seen.end())
            m_ByTime.erase(m_ByTime.begin());
        else
            Forget(held);
    }
    if (m_Seen.count(identity) != 0)
        return Verdict::Repeated;
    // Room for the new name: the address's own oldest past its share, the
    // oldest of the address that holds the most past the whole room.
    const auto own = m_ByAddress.find(address);
    if (own != m_ByAddress.end() && own->second.size() >= m_PerAddress)
        ForgetOldestOf(address);
    while (m_Seen.size() >= m_Capacity && !m_Holders.empty())
        ForgetOldestOf(std::prev(m_Holders.end())->second);
    m_Seen.emplace(identity, Held{address, time});
    m_ByTime.emplace(time, identity);
    std::multimap<int64_t, std::string>& names = m_ByAddress[address];
    const size_t before = names.size();
    names.emplace(time, identity);
    Count(address, before, names.size());
    return Verdict::Fresh;
}

void ReplayGuard::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Seen.clear();
    m_ByTime.clear();
    m_ByAddress.clear();
    m_Holders.clear();
}

size_t ReplayGuard::Remembered()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Seen.size();
}

size_t ReplayGuard::RememberedFrom(const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto owner = m_ByAddress.find(address);
    return owner == m_ByAddress.end() ? 0 : owner->second.size();
}

std::string RequestIdentity(const std::string& sendCode, const std::string& account, const std::string& key,
                            const std::string& time)
{
    // Each part is told from the next by its length, so that no two
    // requests share a text.
    std::string text;
    for (const std::string* part : {&sendCode, &account, &key, &time})
        text += std::to_string(part->size()) + ':' + *part;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("the request digest failed");
    // 128 bits: two requests of the store's life never share one by chance.
    static const char kHex[] = "0123456789abcdef";
    std::string identity;
    for (unsigned int i = 0; i < 16 && i < length; ++i)
    {
        identity += kHex[digest[i] >> 4];
        identity += kHex[digest[i] & 15];
    }
    return identity;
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
