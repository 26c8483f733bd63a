// The field's runners that pass a test on their distance or lane, as the
// bits 1 to last of a word: the neighbour queries of every runner on every
// tick look at every other runner, and nearly all of them fail the first
// test, so the tests are made four runners at a time and only the runners
// that pass are looked at one by one. Each test is the comparison of the
// one-runner rule on the same single-precision values (the sums and
// differences are the ones the rule forms), so a NaN fails alike.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "Platform/ScriptRuntime/ScriptArray.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

namespace runnerbits
{
// The most runners a word holds (bit 0 is unused: runners count from 1).
constexpr int32_t kMostRunners = 31;

// The race's usual field, eight runners: two blocks of four, which the
// queries below take in line, without the loop over the blocks and the
// count of the runners left over.
constexpr int32_t kUsualField = 8;

// RunF::Unchecked as a test: whether the array is there and holds
// elements 0 to last, giving its elements when it does. The caller then
// branches on the answer alone: the elements Unchecked gives (never null
// when given) would be tested for null once more.
template <class T>
[[gnu::always_inline]] inline bool Holds(const vx::Ref<vx::Array<T>>& array, int32_t last, T*& elements)
{
    vx::Array<T>* const values = array.Get();
    if (values == nullptr || last < 0 || last >= values->Length())
        return false;
    elements = values->begin();
    return true;
}

// Runners i whose tail, v[i] - length, lies after from and up to to.
inline uint32_t TailsWithin(const float* v, int32_t last, float length, float from, float to)
{
    uint32_t bits = 0;
    int32_t i = 1;
#if defined(__SSE2__)
    const __m128 len = _mm_set1_ps(length), lo = _mm_set1_ps(from), hi = _mm_set1_ps(to);
    if (last == kUsualField)
    {
        const __m128 tail1 = _mm_sub_ps(_mm_loadu_ps(v + 1), len);
        const __m128 tail5 = _mm_sub_ps(_mm_loadu_ps(v + 5), len);
        const __m128 pass1 = _mm_and_ps(_mm_cmplt_ps(lo, tail1), _mm_cmple_ps(tail1, hi));
        const __m128 pass5 = _mm_and_ps(_mm_cmplt_ps(lo, tail5), _mm_cmple_ps(tail5, hi));
        return uint32_t(_mm_movemask_ps(pass1)) << 1 | uint32_t(_mm_movemask_ps(pass5)) << 5;
    }
    for (; i + 3 <= last; i += 4)
    {
        const __m128 tail = _mm_sub_ps(_mm_loadu_ps(v + i), len);
        const __m128 pass = _mm_and_ps(_mm_cmplt_ps(lo, tail), _mm_cmple_ps(tail, hi));
        bits |= uint32_t(_mm_movemask_ps(pass)) << i;
    }
#endif
    for (; i <= last; ++i)
    {
        const float tail = v[i] - length;
        bits |= uint32_t(from < tail && tail <= to) << i;
    }
    return bits;
}

#if defined(__SSE2__)
// SpansMeet of the usual field of eight (runners 1 to 8), always in line:
// the lateral steps ask it for a runner on nearly every tick.
[[gnu::always_inline]] inline uint32_t SpansMeetUsual(const float* v, float length, float at)
{
    const __m128 len = _mm_set1_ps(length), top = _mm_set1_ps(at), bottom = _mm_set1_ps(at - length);
    const __m128 value1 = _mm_loadu_ps(v + 1), value5 = _mm_loadu_ps(v + 5);
    const __m128 pass1 = _mm_and_ps(_mm_cmple_ps(_mm_sub_ps(value1, len), top), _mm_cmpge_ps(value1, bottom));
    const __m128 pass5 = _mm_and_ps(_mm_cmple_ps(_mm_sub_ps(value5, len), top), _mm_cmpge_ps(value5, bottom));
    return uint32_t(_mm_movemask_ps(pass1)) << 1 | uint32_t(_mm_movemask_ps(pass5)) << 5;
}
#endif

// Runners i whose span from v[i] - length to v[i] meets the one from
// at - length to at: v[i] - length <= at and v[i] >= at - length.
inline uint32_t SpansMeet(const float* v, int32_t last, float length, float at)
{
    const float low = at - length;
    uint32_t bits = 0;
    int32_t i = 1;
#if defined(__SSE2__)
    if (last == kUsualField)
        return SpansMeetUsual(v, length, at);
    const __m128 len = _mm_set1_ps(length), top = _mm_set1_ps(at), bottom = _mm_set1_ps(low);
    for (; i + 3 <= last; i += 4)
    {
        const __m128 value = _mm_loadu_ps(v + i);
        const __m128 pass = _mm_and_ps(_mm_cmple_ps(_mm_sub_ps(value, len), top), _mm_cmpge_ps(value, bottom));
        bits |= uint32_t(_mm_movemask_ps(pass)) << i;
    }
#endif
    for (; i <= last; ++i)
        bits |= uint32_t(v[i] - length <= at && v[i] >= low) << i;
    return bits;
}

// Runners i whose span from v[i] to v[i] + length meets the one from low
// to low + length: v[i] <= low + length and v[i] + length >= low.
inline uint32_t BandsMeet(const float* v, int32_t last, float length, float low)
{
    const float high = low + length;
    uint32_t bits = 0;
    int32_t i = 1;
#if defined(__SSE2__)
    const __m128 len = _mm_set1_ps(length), top = _mm_set1_ps(high), bottom = _mm_set1_ps(low);
    if (last == kUsualField)
    {
        const __m128 value1 = _mm_loadu_ps(v + 1), value5 = _mm_loadu_ps(v + 5);
        const __m128 pass1 = _mm_and_ps(_mm_cmple_ps(value1, top), _mm_cmpge_ps(_mm_add_ps(value1, len), bottom));
        const __m128 pass5 = _mm_and_ps(_mm_cmple_ps(value5, top), _mm_cmpge_ps(_mm_add_ps(value5, len), bottom));
        return uint32_t(_mm_movemask_ps(pass1)) << 1 | uint32_t(_mm_movemask_ps(pass5)) << 5;
    }
    for (; i + 3 <= last; i += 4)
    {
        const __m128 value = _mm_loadu_ps(v + i);
        const __m128 pass = _mm_and_ps(_mm_cmple_ps(value, top), _mm_cmpge_ps(_mm_add_ps(value, len), bottom));
        bits |= uint32_t(_mm_movemask_ps(pass)) << i;
    }
#endif
    for (; i <= last; ++i)
        bits |= uint32_t(v[i] <= high && v[i] + length >= low) << i;
    return bits;
}

// Runners i with v[i] > at (into above) and with v[i] == at (into level).
inline void AboveAndLevel(const float* v, int32_t last, float at, uint32_t& above, uint32_t& level)
{
    above = 0;
    level = 0;
    int32_t i = 1;
#if defined(__SSE2__)
    const __m128 mark = _mm_set1_ps(at);
    if (last == kUsualField)
    {
        const __m128 value1 = _mm_loadu_ps(v + 1), value5 = _mm_loadu_ps(v + 5);
        above = uint32_t(_mm_movemask_ps(_mm_cmplt_ps(mark, value1))) << 1 |
                uint32_t(_mm_movemask_ps(_mm_cmplt_ps(mark, value5))) << 5;
        level = uint32_t(_mm_movemask_ps(_mm_cmpeq_ps(mark, value1))) << 1 |
                uint32_t(_mm_movemask_ps(_mm_cmpeq_ps(mark, value5))) << 5;
        return;
    }
    for (; i + 3 <= last; i += 4)
    {
        const __m128 value = _mm_loadu_ps(v + i);
        above |= uint32_t(_mm_movemask_ps(_mm_cmplt_ps(mark, value))) << i;
        level |= uint32_t(_mm_movemask_ps(_mm_cmpeq_ps(mark, value))) << i;
    }
#endif
    for (; i <= last; ++i)
    {
        above |= uint32_t(at < v[i]) << i;
        level |= uint32_t(at == v[i]) << i;
    }
}

// Runners i with a NaN v[i].
inline uint32_t NotANumber(const float* v, int32_t last)
{
    uint32_t bits = 0;
    int32_t i = 1;
#if defined(__SSE2__)
    if (last == kUsualField)
    {
        const __m128 value1 = _mm_loadu_ps(v + 1), value5 = _mm_loadu_ps(v + 5);
        return uint32_t(_mm_movemask_ps(_mm_cmpunord_ps(value1, value1))) << 1 |
               uint32_t(_mm_movemask_ps(_mm_cmpunord_ps(value5, value5))) << 5;
    }
    for (; i + 3 <= last; i += 4)
    {
        const __m128 value = _mm_loadu_ps(v + i);
        bits |= uint32_t(_mm_movemask_ps(_mm_cmpunord_ps(value, value))) << i;
    }
#endif
    for (; i <= last; ++i)
        bits |= uint32_t(v[i] != v[i]) << i;
    return bits;
}

// The elements of the distance and lane arrays, when both hold runners 0
// to last, runner n is one of them and the field fits a word; false
// otherwise (the caller then reads the arrays checked, so a fault
// surfaces as it did).
inline bool FieldElements(const vx::Ref<vx::Array<float>>& distances, const vx::Ref<vx::Array<float>>& lanes,
                          int32_t last, int32_t n, const float*& hor, const float*& ver)
{
    vx::Array<float>* const a = distances.Get();
    vx::Array<float>* const b = lanes.Get();
    if (a == nullptr || b == nullptr || uint32_t(last) > uint32_t(kMostRunners) || uint32_t(n) > uint32_t(last) ||
        last >= a->Length() || last >= b->Length())
        return false;
    hor = a->begin();
    ver = b->begin();
    return true;
}

// The number of runners of the bits, worked in line (without a population
// count instruction in the build, the library's count is a call).
inline int32_t Count(uint32_t bits)
{
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    return int32_t((((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// The lowest runner of the bits (which are not all clear).
inline int32_t Lowest(uint32_t bits) { return std::countr_zero(bits); }

// The largest of distances 1 to last above 0 (0 when none is). A value is
// taken only when it is greater than the largest so far, so NaN and values
// up to 0 never are: the result is the same whatever the order, and four
// lanes at a time (max(x, m) is x > m ? x : m, lane by lane) find the same
// value as one runner at a time.
[[gnu::always_inline]] inline float FurthestAboveZero(const float* v, int32_t last)
{
    int32_t i = 1;
    float furthest = 0.0f;
#if defined(__SSE2__)
    __m128 lanes = _mm_setzero_ps();
    for (; i + 3 <= last; i += 4)
        lanes = _mm_max_ps(_mm_loadu_ps(v + i), lanes);
    lanes = _mm_max_ps(lanes, _mm_movehl_ps(lanes, lanes));
    lanes = _mm_max_ss(lanes, _mm_shuffle_ps(lanes, lanes, 1));
    furthest = _mm_cvtss_f32(lanes);
#endif
    for (; i <= last; ++i)
        furthest = v[i] > furthest ? v[i] : furthest;
    return furthest;
}

// Whether no runner of the usual field of eight has its tail within from
// to to (TailsWithin giving none): the two blocks' answers are joined
// before they are made bits, which the caller forms only when a runner
// is found (nearly never).
[[gnu::always_inline]] inline bool NoTailWithinUsual(const float* v, float length, float from, float to)
{
#if defined(__SSE2__)
    const __m128 len = _mm_set1_ps(length), lo = _mm_set1_ps(from), hi = _mm_set1_ps(to);
    const __m128 tail1 = _mm_sub_ps(_mm_loadu_ps(v + 1), len);
    const __m128 tail5 = _mm_sub_ps(_mm_loadu_ps(v + 5), len);
    const __m128 pass1 = _mm_and_ps(_mm_cmplt_ps(lo, tail1), _mm_cmple_ps(tail1, hi));
    const __m128 pass5 = _mm_and_ps(_mm_cmplt_ps(lo, tail5), _mm_cmple_ps(tail5, hi));
    return _mm_movemask_ps(_mm_or_ps(pass1, pass5)) == 0;
#else
    return TailsWithin(v, kUsualField, length, from, to) == 0;
#endif
}

#if defined(__AVX__)
// NoTailWithinUsual on the eight runners in one register of eight lanes:
// the same differences and comparisons lane by lane, about half the
// instructions.
[[gnu::always_inline]] inline bool NoTailWithinUsualWide(const float* v, float length, float from, float to)
{
    const __m256 tail = _mm256_sub_ps(_mm256_loadu_ps(v + 1), _mm256_set1_ps(length));
    const __m256 pass = _mm256_and_ps(_mm256_cmp_ps(_mm256_set1_ps(from), tail, _CMP_LT_OS),
                                      _mm256_cmp_ps(tail, _mm256_set1_ps(to), _CMP_LE_OS));
    return _mm256_testz_ps(pass, pass) != 0;
}
#endif

#if defined(__SSE2__)
// The fastest runner of the usual field from its speeds as two blocks of
// four (runners 1 to 4 and 5 to 8), without a branch on the speeds: the
// first runner at the highest speed, NaN speeds taken as the lowest float,
// as a NaN never beats the best so far, unless runner 1's is NaN, which
// nothing beats (-0 and 0 are level, as they compare).
[[gnu::always_inline]] inline int32_t FastestOfBlocks(__m128 a, __m128 b)
{
    const __m128 lowest = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    const __m128 aNumbers = _mm_cmpord_ps(a, a), bNumbers = _mm_cmpord_ps(b, b);
#if defined(__SSE4_1__)
    // The masks are all ones or none: a blend by their sign bits is the
    // same select, in one instruction.
    a = _mm_blendv_ps(lowest, a, aNumbers);
    b = _mm_blendv_ps(lowest, b, bNumbers);
#else
    a = _mm_or_ps(_mm_and_ps(aNumbers, a), _mm_andnot_ps(aNumbers, lowest));
    b = _mm_or_ps(_mm_and_ps(bNumbers, b), _mm_andnot_ps(bNumbers, lowest));
#endif
    __m128 top = _mm_max_ps(a, b);
    top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(1, 0, 3, 2)));
    top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(2, 3, 0, 1)));
    // Never empty: the highest is one of the eight.
    const uint32_t atTop = uint32_t(_mm_movemask_ps(_mm_cmpeq_ps(a, top))) |
                           uint32_t(_mm_movemask_ps(_mm_cmpeq_ps(b, top))) << 4 |
                           (uint32_t(_mm_movemask_ps(aNumbers) & 1) ^ 1u);
    return 1 + std::countr_zero(atTop);
}
#endif
}
