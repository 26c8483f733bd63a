// The frame step's mapping of the usual field of eight on the oval, all
// eight runners at once in the eight lanes of the processor's vectors: the
// mapping of one runner is a long chain (its lane's bend radius, the angle
// with two divisions, the sine and cosine, the place), mostly the same
// operations for every runner, and runner by runner it was a good part of
// the frame. Every lane takes each operation of the runner's own mapping
// in the same order and precision (the vector instructions round each
// operation as the scalar ones do; sine and cosine are the library's, one
// runner at a time), so every value stored is the one the runner's mapping
// stores.
//
// Only the common case is taken here: the oval of a course the marks map,
// no runner near the finish (where its shown distance has an offset) or
// pulled up, every bend angle within the turn, and the runners' arrays
// apart from one another (the mapping stores the shown distances and the
// kept lanes and distances, and reads the distances, lanes and marks). Any
// other frame is mapped runner by runner, with nothing stored here first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "Game/MainF.h"
#include "Game/MainFTrackMap.h"
#include "Game/RunnerBits.h"

// The library's sincosf by another name: the compiler, which knows the
// library's own name, passes it places of its own for the two values and
// copies them from there. Called through its address in the global table,
// not through the linker's stub (a jump more on every call of every bend's
// runner).
extern "C" [[gnu::noplt]] void VexelLibrarySinCos(float angle, float* sine, float* cosine) __asm__("sincosf");

namespace mainf
{
[[gnu::always_inline]] inline void LibrarySinCos(float angle, float* sine, float* cosine)
{
    VexelLibrarySinCos(angle, sine, cosine);
}

// Whether n floats from a and m floats from b share any storage.
[[gnu::always_inline]] inline bool Overlap(const float* a, size_t n, const float* b, size_t m)
{
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y + m * sizeof(float) && y < x + n * sizeof(float);
}

#if defined(__AVX2__)
static_assert(sizeof(VexelEngine::Vector3) == 3 * sizeof(float), "points of three packed coordinates");
// Eight points (x[k], +0, z[k]) one after the other from to.
[[gnu::always_inline]] inline void StorePoints(float* to, __m256 x, __m256 z)
{
    const __m256 zero = _mm256_setzero_ps();
    const auto take = [](__m256 v, int a, int b, int c, int d, int e, int f, int g, int h) {
        return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(a, b, c, d, e, f, g, h));
    };
    // x0 0 z0 x1 0 z1 x2 0 | z2 x3 0 z3 x4 0 z4 x5 | 0 z5 x6 0 z6 x7 0 z7
    _mm256_storeu_ps(to, _mm256_blend_ps(_mm256_blend_ps(zero, take(x, 0, 0, 0, 1, 1, 1, 2, 2), 0x49),
                                         take(z, 0, 0, 0, 1, 1, 1, 2, 2), 0x24));
    _mm256_storeu_ps(to + 8, _mm256_blend_ps(_mm256_blend_ps(zero, take(x, 3, 3, 3, 3, 4, 4, 4, 5), 0x92),
                                             take(z, 2, 2, 2, 3, 3, 3, 4, 4), 0x49));
    _mm256_storeu_ps(to + 16, _mm256_blend_ps(_mm256_blend_ps(zero, take(x, 6, 6, 6, 6, 6, 7, 7, 7), 0x24),
                                              take(z, 5, 5, 5, 5, 6, 6, 6, 7), 0x92));
}
// The eight lanes of v as the y of eight points (x, y, z) one after the
// other from y.
[[gnu::always_inline]] inline void StoreY(float* y, __m256 v)
{
    const __m128 low = _mm256_castps256_ps128(v), high = _mm256_extractf128_ps(v, 1);
    for (int k = 0; k < 4; ++k)
    {
        y[3 * k] = low[k];
        y[3 * (k + 4)] = high[k];
    }
}
#endif
}

#if defined(__AVX2__)
namespace mainf
{
// The clip speeds of the usual field's runners (MainF::SetClipSpeedsOn's),
// all at once, outside the start's statuses (whose speeds take the scene's
// random value): the player's runner its own; a runner with a pace its
// clamp of the difference to the fastest runner's pace (its own where the
// race names none of the field), before or after the last run mark; none
// without a pace (also a NaN one). The fastest runner, the paces, the
// distances and the marks are read once the runners are mapped and the
// camera placed, as each runner's animation reads them; nothing the
// animation does changes them (it stores action numbers, marks and the
// scene's clips).
inline void KeepSpeeds(RecordingRows& rows)
{
    rows.speedsKept = false;
    const int32_t status = RunV::gRacStatus;
    if (rows.last != runnerbits::kUsualField || (status >= 5 && status <= 7))
        return;
    const auto all = [](float v) { return _mm256_set1_ps(v); };
    const __m256 own = _mm256_loadu_ps(rows.curSpeed + 1);
    const int32_t fastest = RunV::gRacRunTheFastestHorseNo;
    const __m256 top = fastest >= 1 && fastest <= rows.last ? all(rows.curSpeed[fastest]) : own;
    const __m256 delta = _mm256_sub_ps(top, own);
    const __m256 before = _mm256_min_ps(
        _mm256_max_ps(_mm256_sub_ps(all(1.25f), _mm256_mul_ps(_mm256_div_ps(delta, all(30.0f)), all(0.2f))),
                      all(1.05f)),
        all(1.25f));
    const __m256 after = _mm256_min_ps(
        _mm256_max_ps(_mm256_sub_ps(all(1.35f), _mm256_mul_ps(_mm256_div_ps(delta, all(80.0f)), all(0.3f))),
                      all(1.05f)),
        all(1.35f));
    const __m256 paced = _mm256_blendv_ps(
        after, before, _mm256_cmp_ps(_mm256_loadu_ps(rows.hor + 1), all(rows.RunDistance(4)), _CMP_LT_OQ));
    _mm256_storeu_ps(rows.speeds + 1,
                     _mm256_and_ps(paced, _mm256_cmp_ps(own, _mm256_setzero_ps(), _CMP_GT_OQ)));
    const int32_t player = RunV::gRacUserControlHorse;
    if (player >= 1 && player <= rows.last)
        rows.speeds[player] = RunV::gRacMode >= 1 ? 1.15f : 1.2f;
    rows.speedsKept = true;
}
}

template <class Rows>
inline bool MainF::MapUsualFieldOn(const Rows& rows)
{
    using mainf::Overlap;
    using mainf::StorePoints;
    using mainf::StoreY;
    constexpr int32_t kField = runnerbits::kUsualField;
    constexpr size_t kLanes = size_t(kField);
    const mainf::TrackShape& shape = rows.Shape(*this);
    if (rows.last != kField || !shape.oval || shape.otherCourse)
        return false;
    if (lHorseLRRotY.size() <= kLanes || lHorsePos.size() <= kLanes || lHorseRot.size() <= kLanes ||
        lHorseCamRot.size() <= kLanes)
        return false;
    // The arrays stored (shown distances, kept lanes, kept distances) apart
    // from each other and from every array read. The answer depends on the
    // six places alone, and a race keeps its arrays from frame to frame:
    // the places last found apart are kept, and only others are tested.
    // The places are compared one by one, each as the word the frame's
    // rows have just stored: read as wider vectors, the reads would wait
    // for those stores to reach the cache.
    thread_local const float* apart[6] = {};
    const auto differs = [](const float* place, const float* kept) {
        auto word = reinterpret_cast<uintptr_t>(place);
        asm("" : "+r"(word));
        return word ^ reinterpret_cast<uintptr_t>(kept);
    };
    if ((differs(rows.actualHor, apart[0]) | differs(rows.tempVer, apart[1]) | differs(rows.tempHor, apart[2]) |
         differs(rows.hor, apart[3]) | differs(rows.ver, apart[4]) | differs(rows.round, apart[5])) != 0)
        [[unlikely]]
    {
        const float* const places[] = {rows.actualHor, rows.tempVer, rows.tempHor, rows.hor, rows.ver, rows.round};
        for (size_t i = 0; i < 3; ++i)
        {
            for (size_t j = i + 1; j < 3; ++j)
                if (Overlap(places[i] + 1, kLanes, places[j] + 1, kLanes))
                    return false;
            if (Overlap(places[i] + 1, kLanes, rows.hor + 1, kLanes) ||
                Overlap(places[i] + 1, kLanes, rows.ver + 1, kLanes) || Overlap(places[i] + 1, kLanes, rows.round + 1, 4))
                return false;
        }
        std::copy(std::begin(places), std::end(places), std::begin(apart));
    }

    const __m256 hor = _mm256_loadu_ps(rows.hor + 1);
    // Near the finish a runner's shown distance has its offset: runner by
    // runner.
    if (_mm256_movemask_ps(_mm256_cmp_ps(hor, _mm256_set1_ps(shape.showFrom), _CMP_GE_OQ)) != 0)
        return false;
    const __m256 ver = _mm256_loadu_ps(rows.ver + 1);
    const auto all = [](float v) { return _mm256_set1_ps(v); };

    // The distance mapped: 2.15 m back before the mapping's start, else the
    // shown distance (the runner's own here); the lane's offset.
    const __m256 d = _mm256_blendv_ps(hor, _mm256_sub_ps(hor, all(215.0f)),
                                      _mm256_cmp_ps(hor, all(shape.mapFrom), _CMP_LT_OQ));
    const __m256 w = _mm256_add_ps(ver, all(shape.halfHeight));
    const __m256 home = _mm256_sub_ps(all(shape.home), w);
    const __m256 backLine = _mm256_add_ps(all(shape.back), w);
    if (_mm256_movemask_ps(_mm256_cmp_ps(d, all(shape.pullUp), _CMP_GT_OQ)) != 0)
        return false;

    // The part of the oval each runner is on, chosen in the mapping's order:
    // the home straight past the last bend, the straight before the far bend,
    // the far bend, the back straight, else the near bend (a NaN distance
    // takes no comparison and lands there, as it does runner by runner).
    const float* round = rows.Round();
    const __m256 r1 = all(round[1]), r2 = all(round[2]), r3 = all(round[3]), r4 = all(round[4]);
    const __m256 farUsed = shape.farBendUsed ? _mm256_castsi256_ps(_mm256_set1_epi32(-1)) : _mm256_setzero_ps();
    const __m256 pastLast = _mm256_cmp_ps(d, r4, _CMP_GT_OQ);
    const __m256 beforeNear = _mm256_andnot_ps(pastLast, _mm256_cmp_ps(d, r3, _CMP_LT_OQ));
    const __m256 beforeFar =
        _mm256_and_ps(_mm256_and_ps(beforeNear, farUsed), _mm256_cmp_ps(d, r1, _CMP_LT_OQ));
    const __m256 onFar = _mm256_andnot_ps(
        beforeFar, _mm256_and_ps(_mm256_and_ps(beforeNear, farUsed), _mm256_cmp_ps(d, r2, _CMP_LE_OQ)));
    const __m256 back = _mm256_andnot_ps(_mm256_or_ps(beforeFar, onFar), beforeNear);
    const __m256 straight = _mm256_or_ps(_mm256_or_ps(pastLast, beforeFar), back);
    const int bends = ~_mm256_movemask_ps(straight) & 0xff;

    const __m256 farZ = all(shape.farZ), nearZ = all(shape.nearZ);
    // The straights' places and headings.
    __m256 x = _mm256_blendv_ps(home, backLine, back);
    __m256 z = _mm256_blendv_ps(
        _mm256_blendv_ps(_mm256_add_ps(nearZ, _mm256_sub_ps(r3, d)), _mm256_sub_ps(farZ, _mm256_sub_ps(r1, d)),
                         beforeFar),
        _mm256_add_ps(nearZ, _mm256_sub_ps(d, r4)), pastLast);
    __m256 heading = _mm256_andnot_ps(back, all(180.0f));

    if (bends != 0)
    {
        // The bends, each operation as MainF::Bend takes it.
        const float pi = RunV::gPI;
        const VexelEngine::Vector3& farCentre = *shape.farCentre;
        const VexelEngine::Vector3& nearCentre = *shape.nearCentre;
        const __m256 start = _mm256_blendv_ps(r3, r1, onFar);
        const __m256 centreX = _mm256_blendv_ps(all(nearCentre.x), all(farCentre.x), onFar);
        const __m256 centreZ = _mm256_blendv_ps(all(nearCentre.z), all(farCentre.z), onFar);
        const __m256 radiusZ = _mm256_blendv_ps(nearZ, farZ, onFar);
        const __m256 halfRound = all(shape.halfRound);
        const __m256 arc = _mm256_div_ps(
            _mm256_mul_ps(_mm256_sub_ps(d, start), _mm256_add_ps(halfRound, _mm256_mul_ps(w, all(pi)))), halfRound);
        const __m256 dx = _mm256_sub_ps(backLine, centreX), dz = _mm256_sub_ps(radiusZ, centreZ);
        const __m256 radius = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dz, dz)));
        const __m256 a = _mm256_mul_ps(_mm256_div_ps(arc, _mm256_mul_ps(all(2.0f * pi), radius)), all(360.0f));
        // An angle outside the turn takes its whole turns off (InTurn's
        // steps): runner by runner.
        const __m256 inTurn =
            _mm256_and_ps(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_cmp_ps(a, all(360.0f), _CMP_LT_OQ));
        if ((~_mm256_movemask_ps(inTurn) & bends) != 0)
            return false;
        const __m256 turn = _mm256_blendv_ps(_mm256_sub_ps(a, all(90.0f)), _mm256_add_ps(a, all(90.0f)), onFar);
        alignas(32) float angle[kLanes], sine[kLanes] = {}, cosine[kLanes] = {};
        _mm256_store_ps(angle, _mm256_mul_ps(_mm256_div_ps(turn, all(180.0f)), all(pi)));
        // The library's sine and cosine of each angle in one call, which
        // stores them in their lanes' places itself.
        for (int lanes = bends; lanes != 0; lanes &= lanes - 1)
        {
            const int k = __builtin_ctz(unsigned(lanes));
            mainf::LibrarySinCos(angle[k], &sine[k], &cosine[k]);
        }
        // Lanes on a straight took no sine or cosine (theirs are unused).
        const __m256 onBend = _mm256_andnot_ps(straight, _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
        const __m256 s = _mm256_load_ps(sine), c = _mm256_load_ps(cosine);
        x = _mm256_blendv_ps(x, _mm256_sub_ps(centreX, _mm256_mul_ps(radius, s)), onBend);
        z = _mm256_blendv_ps(z, _mm256_sub_ps(centreZ, _mm256_mul_ps(radius, c)), onBend);
        heading = _mm256_blendv_ps(heading, _mm256_blendv_ps(a, _mm256_add_ps(a, all(180.0f)), onFar), onBend);
    }

    // The lane-change yaw (MapOnTrackOn's), kept lane and kept distance.
    const __m256 r = all(shape.yawStep);
    const __m256 lastVer = _mm256_loadu_ps(rows.tempVer + 1);
    const __m256 lastHor = _mm256_loadu_ps(rows.tempHor + 1);
    const __m256 yaw = _mm256_loadu_ps(lHorseLRRotY.data() + 1);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 outward = _mm256_cmp_ps(lastVer, ver, _CMP_GT_OQ);
    const __m256 changing = _mm256_or_ps(outward, _mm256_cmp_ps(lastVer, ver, _CMP_LT_OQ));
    const __m256 onward = _mm256_andnot_ps(changing, _mm256_cmp_ps(lastHor, hor, _CMP_NEQ_UQ));
    const __m256 changed = _mm256_blendv_ps(_mm256_max_ps(all(-2.0f), _mm256_sub_ps(yaw, r)),
                                            _mm256_min_ps(all(2.0f), _mm256_add_ps(yaw, r)), outward);
    const __m256 positive = _mm256_cmp_ps(yaw, zero, _CMP_GT_OQ);
    const __m256 negative = _mm256_andnot_ps(positive, _mm256_cmp_ps(yaw, zero, _CMP_LT_OQ));
    const __m256 settled = _mm256_blendv_ps(
        _mm256_blendv_ps(yaw, _mm256_min_ps(zero, _mm256_add_ps(yaw, r)), negative),
        _mm256_max_ps(zero, _mm256_sub_ps(yaw, r)), positive);
    const __m256 newYaw = _mm256_blendv_ps(_mm256_blendv_ps(yaw, settled, onward), changed, changing);
    const __m256 turned = _mm256_add_ps(heading, newYaw);

    // The stores, as every runner's mapping and placing stores them.
    _mm256_storeu_ps(rows.actualHor + 1, hor);
    _mm256_storeu_ps(rows.tempVer + 1, _mm256_blendv_ps(lastVer, ver, changing));
    _mm256_storeu_ps(rows.tempHor + 1, _mm256_blendv_ps(lastHor, hor, onward));
    _mm256_storeu_ps(lHorseLRRotY.data() + 1, newYaw);
    RecordingRaceScene& scene = *rows.Scene(*this).scene;
    // The places (x, +0, z) of runners 1 to 8 and their scene points
    // (z / 100, +0, x / -100), eight points of three coordinates in three
    // vectors each.
    StorePoints(&lHorsePos[1].x, x, z);
    StorePoints(&scene.runnerPosition[1].x, _mm256_div_ps(z, all(100.0f)), _mm256_div_ps(x, all(-100.0f)));
    _mm256_storeu_ps(scene.runnerYaw.data() + 1, _mm256_sub_ps(turned, all(90.0f)));
    // The yaws and the chase camera's headings go into their points' y
    // one lane at a time, each by one extraction straight to its place.
    StoreY(&lHorseRot[1].y, turned);
    StoreY(&lHorseCamRot[1].y, heading);
    return true;
}
#else
namespace mainf
{
inline void KeepSpeeds(RecordingRows& rows) { rows.speedsKept = false; }
}

template <class Rows>
inline bool MainF::MapUsualFieldOn(const Rows&)
{
    return false;
}
#endif
