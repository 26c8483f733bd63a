// The main thread's queued work (see MainRunLoop.h).
#include "Platform/Host/MainRunLoop.h"

#include <deque>

namespace
{
std::deque<std::function<void()>> gPending;
}

void PerformOnNextTurn(std::function<void()> work) { gPending.push_back(std::move(work)); }

int RunPendingTurnWork()
{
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

int PendingTurnWorkCount() { return int(gPending.size()); }

void ClearPendingTurnWork() { gPending.clear(); }
