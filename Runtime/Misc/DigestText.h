// The text form of a digest: two lower-case hexadecimal digits per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string DigestToLowerHex(const uint8_t* digest, size_t length);
