// The main thread's queued work (see MainRunLoop.h).
#include "Platform/Host/MainRunLoop.h"

#include <deque>
#include <mutex>

namespace
{
std::deque<std::function<void()>> gPending;
// What other threads hand in, joined to the queue at the start of a turn.
std::mutex gHandedLock;
std::deque<std::function<void()>> gHanded;

void JoinHanded()
{
    std::lock_guard<std::mutex> guard(gHandedLock);
    for (std::function<void()>& work : gHanded)
        gPending.push_back(std::move(work));
    gHanded.clear();
}
}  // namespace

void PerformOnNextTurn(std::function<void()> work) { gPending.push_back(std::move(work)); }

void PerformOnMainThread(std::function<void()> work)
{
    std::lock_guard<std::mutex> guard(gHandedLock);
    gHanded.push_back(std::move(work));
}

int RunPendingTurnWork()
{
    JoinHanded();
    std::deque<std::function<void()>> turn;
    turn.swap(gPending);
    int ran = 0;
    for (std::function<void()>& work : turn)
    {
        work();
        ++ran;
    }
    return ran;
}

int PendingTurnWorkCount()
{
    std::lock_guard<std::mutex> guard(gHandedLock);
    return int(gPending.size() + gHanded.size());
}

void ClearPendingTurnWork()
{
    gPending.clear();
    std::lock_guard<std::mutex> guard(gHandedLock);
    gHanded.clear();
}
