// GradientNEW: the colour gradient of particle systems and scripts, up to
// 8 colour keys and 8 alpha keys on a 16-bit time axis (0 to 65535 for the
// range 0 to 1); and OptimizedGradient, the table it bakes into for
// per-particle evaluation.
//
// Serialized layout, every field with meta flags 1: "key0" to "key7"
// ("ColorRGBA", one 4-byte "rgba" word, type version 2), "ctime0" to
// "ctime7" and "atime0" to "atime7" ("UInt16"), m_NumColorKeys and
// m_NumAlphaKeys ("UInt8"), then the stream aligned to 4 bytes. After
// reading, RepairKeyCounts() makes the counts usable.
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"

// Baked gradient: the distinct key times of both kinds in ascending order,
// the gradient's colour at each, and for i >= 1 the inverse span
// 2^24 / (times[i] - times[i-1]) + 1 so that evaluation multiplies instead
// of dividing. inverseSpans[0] is not written.
struct OptimizedGradient
{
    uint32_t colors[16];
    uint32_t times[16];
    uint32_t inverseSpans[16];
    uint32_t count;
};

class GradientNEW
{
public:
    enum { kMaxNumKeys = 8 };

    // Two colour and two alpha keys, white and opaque, at times 0 and 65535.
    GradientNEW();

    // Keys in use are expected in ascending time order.
    void InitializeOptimized(OptimizedGradient& out) const;

    // The rules applied after reading: a kind with fewer than two keys
    // becomes a constant two-key run of key 0's value over the whole range;
    // a count above 8 is cut to 8 with an error, as only 8 keys exist.
    void RepairKeyCounts();

    static const char* GetTypeString() { return "Gradient"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxNumKeys] = {"key0", "key1", "key2", "key3",
                                                           "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxNumKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                 "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxNumKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                 "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i], 1);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], 1);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], 1);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
        transfer.Align();
        if (transfer.IsReading())
            RepairKeyCounts();
    }

    // Key i holds the r, g, b of colour key i and the a of alpha key i.
    ColorRGBA32 m_Keys[kMaxNumKeys];
    uint16_t m_ColorTimes[kMaxNumKeys];
    uint16_t m_AlphaTimes[kMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
