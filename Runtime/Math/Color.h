// The engine's two colour types: ColorRGBAf, four floats r, g, b, a; and
// ColorRGBA32, four bytes r, g, b, a that read as one 32-bit word with r
// in the lowest byte.
#pragma once

#include <cstdint>

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}

    // Stored as "ColorRGBA": the four floats r, g, b, a.
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit constexpr ColorRGBA32(uint32_t packed)
        : r(static_cast<uint8_t>(packed)), g(static_cast<uint8_t>(packed >> 8)),
          b(static_cast<uint8_t>(packed >> 16)), a(static_cast<uint8_t>(packed >> 24))
    {
    }

    constexpr uint32_t GetUInt32() const
    {
        return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
               static_cast<uint32_t>(a) << 24;
    }

    // Each channel clamped to [0, 1], times 255, rounded half up; NaN gives 0.
    void Set(const ColorRGBAf& c);

    // Stored as "ColorRGBA" version 2: one 32-bit word "rgba", r in its
    // lowest byte.
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = GetUInt32();
        transfer.Transfer(rgba, "rgba");
        *this = ColorRGBA32(rgba);
    }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four bytes");

inline bool operator==(const ColorRGBA32& x, const ColorRGBA32& y) { return x.GetUInt32() == y.GetUInt32(); }
inline bool operator!=(const ColorRGBA32& x, const ColorRGBA32& y) { return !(x == y); }
