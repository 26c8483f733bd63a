// The engine's two hash functions for identity and fast lookup: the
// incremental 32-bit MurmurHash2A and the 64-bit MurmurHash64A. Both read
// their input as little-endian words, allocate nothing and are pure.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed);
uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed);
