// The server's request log lines, bounded by address.
#include "Tools/GameServer/RefusalLog.h"

#include "Runtime/Utilities/LogAssert.h"

namespace gameserver
{
// Writes request lines to the log within a limit per address and one for all, and counts the rest
// for a later summary. Line charges an address's own minute, or the shared one once the table is
// full, and restarts a minute that has run out or that starts after now. Flush does the same for
// addresses that have gone quiet, and drops them. Write and Tell take no lock: their callers
// already hold it.
void RefusalLog::Write(const std::string& line)
{
    LogString(line);
    ++m_Written;
}

void RefusalLog::Tell(const std::string& who, uint64_t counted)
{
    if (counted > 0)
        Write(std::to_string(counted) + " more refused from " + who + " in the last minute");
}

void RefusalLog::Line(const std::string& address, const std::string& text, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (now - m_All.start >= kMinuteMilliseconds || now < m_All.start)
        m_All = Minute{now, 0, 0};
    auto found = m_Addresses.find(address);
    if (found == m_Addresses.end() && m_Addresses.size() < kAddresses)
        found = m_Addresses.emplace(address, Minute{now, 0, 0}).first;
    const bool remembered = found != m_Addresses.end();
    Minute& minute = remembered ? found->second : m_Others;
    const std::string who = remembered ? address : "other addresses";
    if (now - minute.start >= kMinuteMilliseconds || now < minute.start)
    {
        Tell(who, minute.counted);
        minute = Minute{now, 0, 0};
    }
    // The 21st line of an address in its minute is counted, and so is its first once 300 lines
    // went out in all.
    if (minute.lines < kLinesPerAddress && m_All.lines < kLinesPerMinute)
    {
        ++minute.lines;
        ++m_All.lines;
        Write(text);
    }
    else
        ++minute.counted;
}

void RefusalLog::Flush(int64_t now, bool all)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto at = m_Addresses.begin(); at != m_Addresses.end();)
    {
        if (all || now - at->second.start >= kMinuteMilliseconds || now < at->second.start)
        {
            Tell(at->first, at->second.counted);
            // Erasing frees a place in the table for an address not yet remembered.
            at = m_Addresses.erase(at);
        }
        else
            ++at;
    }
    if (all || now - m_Others.start >= kMinuteMilliseconds || now < m_Others.start)
    {
        Tell("other addresses", m_Others.counted);
        m_Others = Minute{now, 0, 0};
    }
}

uint64_t RefusalLog::Written()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Written;
}
}
