// VexelGUID: a 128-bit identifier of four 32-bit words, and its 32-digit
// text form.
#pragma once

#include <cstdint>
#include <string>

struct VexelGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    // Fills the identifier with 16 fresh random bytes, in memory order.
    void Init();
};

// Each word in order, its eight hexadecimal digits from the least to the
// most significant: on a little-endian machine, the 16 bytes in order, each
// low digit first.
void GUIDToString(const VexelGUID& guid, char* name);  // 32 characters, no terminator
std::string GUIDToString(const VexelGUID& guid);
