// Complete requests waiting for a worker, bounded in bytes in all and per
// address, and served by address in turn: the next job is the oldest of
// the address after the one served last, so an address that queues
// thousands of requests delays another address's request by one of its
// own, not by thousands. Past a bound the address that holds the most
// bytes gives up its newest job (the one that waited least), so a flood
// sheds itself before a request of a quiet address is turned away.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
// A complete request and the connection its reply goes to.
struct Job
{
    int fd = -1;
    Service service = Service::Login;
    uint32_t address = 0;
    std::string request;
};

class RequestQueue
{
public:
    // At least one job fits whatever the bounds.
    void SetRoom(size_t bytes, size_t bytesPerAddress);

    // Queues the job; the jobs given up to make room for it go to shed
    // (their connections to be closed by the caller), the job itself when
    // it does not fit (false then).
    bool Push(Job job, std::vector<Job>& shed);
    // Gives up the newest job of the address (false when it has none
    // queued).
    bool ShedNewestOf(uint32_t address, Job& shed);
    // The next job in the addresses' turn, waiting for one; false once
    // Close was called and nothing is left.
    bool Pop(Job& job);
    // Wakes every waiting Pop; later Pops take what is left, then end.
    void Close();
    // Opens a closed queue again, empty (its peak too); what was left goes
    // to left.
    void Reopen(std::vector<Job>& left);

    size_t Jobs();
    size_t Bytes();
    size_t BytesOf(uint32_t address);
    // The most bytes held at once since the queue was made or reopened.
    size_t PeakBytes();

private:
    struct Line
    {
        std::deque<Job> jobs;
        size_t bytes = 0;
    };
    void Take(std::map<uint32_t, Line>::iterator line, bool newest, Job& job);
    // The address holding the most bytes.
    std::map<uint32_t, Line>::iterator Largest();

    std::mutex m_Lock;
    std::condition_variable m_Ready;
    size_t m_Room = 16u << 20;
    size_t m_RoomPerAddress = 2u << 20;
    std::map<uint32_t, Line> m_Lines;
    // Addresses with jobs in the order they are served.
    std::deque<uint32_t> m_Turns;
    size_t m_Jobs = 0;
    size_t m_Bytes = 0;
    size_t m_PeakBytes = 0;
    bool m_Closed = false;
};
}
