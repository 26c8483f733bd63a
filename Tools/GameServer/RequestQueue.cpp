// The queue of complete requests: bounded, and served by address in turn.
#include "Tools/GameServer/RequestQueue.h"

#include <algorithm>
#include <utility>

namespace gameserver
{
// Holds requests between the threads that push them and the workers that pop them, in one line of
// jobs per address. Push adds to the back of a line, Pop serves the front of the line whose turn
// it is, and both shedding paths take from the back. Between calls every line kept has jobs, and
// its address stands exactly once in the turns; Take and Push keep this, with the byte and job
// totals, under the one mutex.
void RequestQueue::SetRoom(size_t bytes, size_t bytesPerAddress)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // A smaller bound sheds nothing by itself: the jobs stay until they are popped or a later Push
    // needs room.
    m_Room = std::max<size_t>(bytes, 1);
    m_RoomPerAddress = std::max<size_t>(bytesPerAddress, 1);
}

std::map<uint32_t, RequestQueue::Line>::iterator RequestQueue::Largest()
{
    auto largest = m_Lines.begin();
    // The comparison is strict, so among equals the lowest address is chosen.
    for (auto line = m_Lines.begin(); line != m_Lines.end(); ++line)
        if (line->second.bytes > largest->second.bytes)
            largest = line;
    return largest;
}

// Needs the lock held and a line with at least one job. The line may be erased here, so the
// iterator must not be used afterwards.
void RequestQueue::Take(std::map<uint32_t, Line>::iterator line, bool newest, Job& job)
{
    std::deque<Job>& jobs = line->second.jobs;
    job = std::move(newest ? jobs.back() : jobs.front());
    if (newest)
        jobs.pop_back();
    else
        jobs.pop_front();
    // The size is read from job, since the request has been moved out of the queue.
    line->second.bytes -= job.request.size();
    m_Bytes -= job.request.size();
    --m_Jobs;
    if (jobs.empty())
    {
        m_Turns.erase(std::remove(m_Turns.begin(), m_Turns.end(), line->first), m_Turns.end());
        m_Lines.erase(line);
    }
}

bool RequestQueue::Push(Job job, std::vector<Job>& shed)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    const size_t size = job.request.size();
    const uint32_t address = job.address;
    auto line = m_Lines.try_emplace(address).first;
    // An address with nothing queued may exceed its share with one job, whatever its size.
    bool fits = m_Bytes == 0 || line->second.bytes == 0 || line->second.bytes + size <= m_RoomPerAddress;
    while (fits && m_Bytes > 0 && m_Bytes + size > m_Room)
    {
        // The address that holds the most gives up its newest job, unless
        // that is this one's own address (its newest is this job).
        const auto largest = Largest();
        // With room for 100, A holding 60 and B 30, a job of 20 from B makes A give up its newest
        // (60 > 50), but one of 30 is refused (60 <= 60).
        if (largest == line || largest->second.bytes <= line->second.bytes + size)
        {
            fits = false;
            break;
        }
        Job given;
        Take(largest, true, given);
        shed.push_back(std::move(given));
    }
    if (!fits)
    {
        // Removes the empty line that try_emplace may have just made.
        if (line->second.jobs.empty())
            m_Lines.erase(line);
        shed.push_back(std::move(job));
        return false;
    }
    if (line->second.jobs.empty())
        m_Turns.push_back(address);
    line->second.jobs.push_back(std::move(job));
    line->second.bytes += size;
    m_Bytes += size;
    ++m_Jobs;
    m_PeakBytes = std::max(m_PeakBytes, m_Bytes);
    // Unlocked first, so that the woken worker need not wait for this thread.
    lock.unlock();
    m_Ready.notify_one();
    return true;
}

bool RequestQueue::ShedNewestOf(uint32_t address, Job& shed)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto line = m_Lines.find(address);
    if (line == m_Lines.end())
        return false;
    Take(line, true, shed);
    return true;
}

bool RequestQueue::Pop(Job& job)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Ready.wait(lock, [this] { return m_Jobs > 0 || m_Closed; });
    if (m_Closed)
        return false;
    // The address whose turn it is; it goes to the back of the turns while
    // it has more.
    const uint32_t address = m_Turns.front();
    m_Turns.pop_front();
    const auto line = m_Lines.find(address);
    // Put back before Take, which removes it again if this was the address's last job.
    m_Turns.push_back(address);
    Take(line, false, job);
    return true;
}

void RequestQueue::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Closed = true;
    }
    m_Ready.notify_all();
}

void RequestQueue::Reopen(std::vector<Job>& left)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The jobs come out by ascending address, oldest first within each, not in the order of turns.
    for (auto& [address, line] : m_Lines)
        for (Job& job : line.jobs)
            left.push_back(std::move(job));
    m_Lines.clear();
    m_Turns.clear();
    m_Jobs = 0;
    m_Bytes = 0;
    m_PeakBytes = 0;
    m_Closed = false;
}

size_t RequestQueue::Jobs()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Jobs;
}

size_t RequestQueue::Bytes()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Bytes;
}

size_t RequestQueue::BytesOf(uint32_t address)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto line = m_Lines.find(address);
    return line == m_Lines.end() ? 0 : line->second.bytes;
}

size_t RequestQueue::PeakBytes()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_PeakBytes;
}
}
