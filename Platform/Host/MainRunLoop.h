// The main thread's run loop: work queued to run on a later turn ("after a
// delay of 0"), in the order queued. The window or headless host runs the
// pending work once per turn of its event loop; work queued while the
// pending work runs waits for the next turn. Main thread only.
#pragma once

#include <functional>

void PerformOnNextTurn(std::function<void()> work);
// From any thread: the work joins the main thread's queue, to run on its
// next turn after what the main thread queued for it (what a completion
// handler hands back to the main queue).
void PerformOnMainThread(std::function<void()> work);
// Runs the work queued before this call; returns how many ran.
int RunPendingTurnWork();
int PendingTurnWorkCount();
// Drops everything queued (shut-down, tests).
void ClearPendingTurnWork();
