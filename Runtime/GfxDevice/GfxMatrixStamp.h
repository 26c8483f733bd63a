// The process's matrix stamp: a count that moves on at every change of a
// device's world, view or projection matrix (on any device, by any of its
// setters, its state being invalidated, its built-in value store being
// swapped, or a write of the built-in view or projection matrix the
// devices read back), and when a device is made or made current. A stamp
// equal to one taken earlier means no matrix a device hands back can have
// changed since, so a cache of them (the GUI's held draws) is checked with
// one compare. One count for the process, so two devices, or one made
// where another was, never share a stamp; a change on another thread only
// moves it on more often than needed (the reader then compares the
// matrices themselves).
#pragma once

#include <atomic>
#include <cstdint>

inline std::atomic<std::uint64_t> g_GfxMatrixStamp{1};

inline std::uint64_t GfxMatrixStamp() { return g_GfxMatrixStamp.load(std::memory_order_relaxed); }
inline void GfxMatricesChanged() { g_GfxMatrixStamp.fetch_add(1, std::memory_order_relaxed); }
