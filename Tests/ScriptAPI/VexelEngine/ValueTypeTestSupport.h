// Helpers shared by the value-type tests: bit patterns, approximate
// checks of vectors against hand-computed references, and script strings
// in failure messages.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>

#include "ScriptAPI/VexelEngine/Vector.h"

namespace vx
{
// Failure messages show script strings as their text.
inline void PrintTo(const String& text, std::ostream* os) { *os << '"' << text.ToUTF8() << '"'; }
}

namespace valuetypetest
{
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

inline void ExpectNear(const VexelEngine::Vector3& actual, double x, double y, double z, double tolerance)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// Bit-exact equality of every component (tells 0 from -0 and keeps NaN).
inline void ExpectBits(const VexelEngine::Vector3& actual, float x, float y, float z)
{
    EXPECT_EQ(Bits(actual.x), Bits(x));
    EXPECT_EQ(Bits(actual.y), Bits(y));
    EXPECT_EQ(Bits(actual.z), Bits(z));
}
}
