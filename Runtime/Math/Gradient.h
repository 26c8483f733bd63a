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

    // Key i holds the r, g, b of colour key i and the a of alpha key i.
    ColorRGBA32 m_Keys[kMaxNumKeys];
    uint16_t m_ColorTimes[kMaxNumKeys];
    uint16_t m_AlphaTimes[kMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
