// SHA-1 digests of byte strings, as 20 bytes or as 40 lower-case
// hexadecimal digits. Used to name download-cache entries; not for
// anything that must resist a deliberate collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void ComputeSHA1(const void* data, size_t length, uint8_t digest[20]);
std::string ComputeSHA1Hex(const std::string& text);
