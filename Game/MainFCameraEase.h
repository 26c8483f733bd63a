// The race camera's easing of its rig's three offsets, in line for the
// camera's every frame.
#pragma once

#include <cstring>

#if defined(__SSE4_1__)
#include <immintrin.h>
#endif

#include "Game/RunF.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace mainf
{
static_assert(sizeof(VexelEngine::Vector3) == 3 * sizeof(float), "the three coordinates side by side");

// The offsets x, y and z each eased as RunF::CalNewCur eases one value,
// the three lanes at once: the step is the flag times the frame's time
// times 0.001 (the same two products in the same order), a current above
// its target comes down by the step to no less than the target, one below
// it goes up to no more than it, and one neither above nor below (equal,
// or a NaN on either side) stays. The limits are the instructions the one
// value's comparisons make: the target where it is greater (less) than
// the stepped value, else the stepped value, NaN and zeros alike.
[[gnu::always_inline]] inline VexelEngine::Vector3 EaseOffsets(const VexelEngine::Vector3& target,
                                                             const VexelEngine::Vector3& current,
                                                             const VexelEngine::Vector3& flag, float second,
                                                             float elapsed)
{
    if (second == 0.0f)
        return target;
#if defined(__SSE4_1__)
    // x and y in one load, z put beside them (lane 3 is 0).
    const auto lanes = [](const VexelEngine::Vector3& v) {
        double xy;
        std::memcpy(&xy, &v.x, sizeof xy);
        return _mm_insert_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_set_ss(v.z), 0x20);
    };
    const __m128 to = lanes(target), at = lanes(current);
    const __m128 step = _mm_mul_ps(_mm_mul_ps(lanes(flag), _mm_set1_ps(elapsed)), _mm_set1_ps(0.001f));
    const __m128 down = _mm_max_ps(to, _mm_sub_ps(at, step));
    const __m128 up = _mm_min_ps(to, _mm_add_ps(at, step));
    const __m128 eased = _mm_blendv_ps(_mm_blendv_ps(at, up, _mm_cmplt_ps(at, to)), down, _mm_cmpgt_ps(at, to));
    alignas(16) float out[4];
    _mm_store_ps(out, eased);
    return VexelEngine::Vector3(out[0], out[1], out[2]);
#else
    return VexelEngine::Vector3(RunF::CalNewCur(target.x, current.x, flag.x, second, elapsed),
                                RunF::CalNewCur(target.y, current.y, flag.y, second, elapsed),
                                RunF::CalNewCur(target.z, current.z, flag.z, second, elapsed));
#endif
}
}  // namespace mainf
