// The server's log lines about requests, bounded by the address they came
// from: an address has a few lines a minute in full; what it causes beyond
// them is counted and told in one line when its minute is over ("N more
// refused from A in the last minute"). All addresses together have a bound
// of full lines a minute too, and the addresses remembered are bounded:
// past them the lines of the addresses not remembered are counted together.
// A flood of refused requests then writes a few lines a minute instead of
// lines by the thousand a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace gameserver
{
class RefusalLog
{
public:
    static constexpr int kLinesPerAddress = 20;
    static constexpr int kLinesPerMinute = 300;
    static constexpr size_t kAddresses = 1024;
    static constexpr int64_t kMinuteMilliseconds = 60000;

    // A line about a request from the address at now (milliseconds of a
    // steady clock): logged, or counted.
    void Line(const std::string& address, const std::string& text, int64_t now);
    // Tells what was counted in the minutes that have ended by now (every
    // minute when all is set, as at a stop).
    void Flush(int64_t now, bool all = false);

    // Lines written since the log was made (full lines and summaries).
    uint64_t Written();

private:
    struct Minute
    {
        int64_t start = 0;
        int lines = 0;
        uint64_t counted = 0;
    };
    void Write(const std::string& line);
    void Tell(const std::string& who, uint64_t counted);

    std::mutex m_Lock;
    std::map<std::string, Minute> m_Addresses;
    Minute m_Others;
    Minute m_All;
    uint64_t m_Written = 0;
};
}
