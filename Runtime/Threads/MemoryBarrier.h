// A full memory barrier, for the places that order plain stores against a
// publication made by other means (a result slot, a published position).
#pragma once

inline void FullMemoryBarrier()
{
    __sync_synchronize();
}
