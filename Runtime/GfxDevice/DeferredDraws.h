// The slot of a drawer that holds its draws back to send them in batches
// (the immediate-mode GUI): every path that draws otherwise, or changes
// what the held draws read (a render target, a texture's pixels, a texture
// or material going away), asks the slot to send them first, so the
// picture is the one the draws would have made in their own order.
#pragma once

namespace DeferredDraws
{
using FlushFunction = void (*)();
// Set only while draws are held, so the test on every path is one load;
// per thread: the threaded device's worker runs the same device code for
// the thread that holds the draws, and must not send them itself.
extern thread_local FlushFunction gFlush;
}

// The drawer's flush, installed while it holds draws; null when none.
inline void SetDeferredDrawsFlush(DeferredDraws::FlushFunction flush) { DeferredDraws::gFlush = flush; }

// Sends any held draws now.
inline void FlushDeferredDraws()
{
    if (DeferredDraws::FlushFunction flush = DeferredDraws::gFlush)
        flush();
}
