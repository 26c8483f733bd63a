// Rounding of GUI edges to whole pixels: floor(v + 0.5f), as the style's
// drawing and content placement round every control's rectangle in every
// repaint. Four values go through at once where the target has SSE2; each
// lane gives exactly what std::floor(v + 0.5f) gives (the sign of a zero,
// infinities and NaN included), and the scalar form is kept for the rest.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace IMGUI
{
inline float RoundHalfUp(float v) { return std::floor(v + 0.5f); }

#if defined(__SSE2__)
// RoundHalfUp of each lane.
inline __m128 RoundHalfUpLanes(__m128 v)
{
    const __m128 x = _mm_add_ps(v, _mm_set1_ps(0.5f));
    const __m128 sign = _mm_set1_ps(-0.0f);
    // Magnitudes of 2^23 and above have no fraction: they, the infinities
    // and NaN (for which the test is false) stay as they are. Below, the
    // truncated value fits an int32 and the conversion back is exact.
    const __m128 fractional = _mm_cmplt_ps(_mm_andnot_ps(sign, x), _mm_set1_ps(8388608.0f));
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    // Truncation moved a negative value up: one less. (A sum v + 0.5 is
    // never -0 when rounding to nearest, so no zero's sign is lost.)
    const __m128 above = _mm_and_ps(_mm_cmpgt_ps(truncated, x), _mm_set1_ps(1.0f));
    const __m128 floored = _mm_sub_ps(truncated, above);
    return _mm_or_ps(_mm_and_ps(fractional, floored), _mm_andnot_ps(fractional, x));
}
#endif

// out[i] = RoundHalfUp(in[i]) for i in 0..3.
inline void RoundHalfUp4(const float in[4], float out[4])
{
#if defined(__SSE2__)
    _mm_storeu_ps(out, RoundHalfUpLanes(_mm_loadu_ps(in)));
#else
    for (int i = 0; i < 4; ++i)
        out[i] = RoundHalfUp(in[i]);
#endif
}

// The same for four values at hand: they go into the lanes from registers.
// (Written to an array first, they were read back as one 16-byte load of
// four separate stores, which the processor cannot forward and waits out,
// in every control's drawing.)
inline void RoundHalfUp4(float a, float b, float c, float d, float out[4])
{
#if defined(__SSE2__)
    _mm_storeu_ps(out, RoundHalfUpLanes(_mm_setr_ps(a, b, c, d)));
#else
    out[0] = RoundHalfUp(a);
    out[1] = RoundHalfUp(b);
    out[2] = RoundHalfUp(c);
    out[3] = RoundHalfUp(d);
#endif
}
}
