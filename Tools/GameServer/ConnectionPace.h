// How fast a connection is sending its request, for choosing the one that
// makes room when a server is full: bytes per second since it was taken,
// with a request's worth of bytes granted to every connection. A
// connection just taken whose bytes are still on their way paces far
// above one that has trickled for seconds, and among those that sent
// nothing the older paces lower.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace gameserver
{
constexpr int64_t kGrantedRequestBytes = 512;

inline int64_t ConnectionPace(size_t bytes, int64_t ageMilliseconds)
{
    return (int64_t(bytes) + kGrantedRequestBytes) * 1000 / std::max<int64_t>(ageMilliseconds, 1);
}
}
