// RunF race preparation (course marks, start lanes, clock and replay
// reset), running order, replay frames, display offset and camera
// smoothing.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void RunF::PrepareDistance()
{
    auto& first = *RunV::gRacFirstDistance;
    auto& last = *RunV::gRacLastDistance;
    auto& run = *RunV::gRacRunDistance;
    auto& round = *RunV::gRacRoundDistance;
    const float d = RunV::gRacDistance * 100.0f;
    for (int32_t k = 1; k <= 10; ++k)
    {
        first[k] = float(k * 10000);
        last[k] = d - float(k * 10000);
    }

    float halfRound, home, back, markOffset;
    if (RunV::gRacLand == 1)
        halfRound = RunV::gRunGrassHalfRoundLenght, home = 45000.0f, back = 50000.0f, markOffset = 5000.0f;
    else if (RunV::gRacLand == 3)
        halfRound = RunV::gRunDirtHalfRoundLenght, home = 44500.0f, back = 49000.0f, markOffset = 4450.0f;
    else
        return;

    run[1] = first[2];
    run[2] = first[4];
    run[3] = last[8];
    run[4] = last[4] - markOffset;
    // Each sum left to right in float, then taken from the finish line.
    const float homeBend = halfRound + home;
    const float backStraight = homeBend + back;
    const float farBend = backStraight + halfRound;
    round[1] = d - farBend;
    round[2] = d - backStraight;
    round[3] = d - homeBend;
    round[4] = d - home;
    RunV::gRacControlLFStart = round[4] - 12000.0f;
    RunV::gRacControlLFEnd = round[4];
}

void RunF::InitRunVariable()
{
    RunV::gRacTempResult = 0;
    RunV::gRacTotalTime = 0;
    for (int32_t k = 1; k < RunV::gRacTime->Length(); ++k)
    {
        (*RunV::gRacTime)[k] = 0;
        (*RunV::gRacTimeStr)[k] = "";
    }
    RunV::gRacReplayHorCount = 0;
    RunV::gRacReplayVerCount = 0;
    RunV::gRacReplayImageNoCount = 0;
    RunV::gRacReplayCurSpeedCount = 0;
    RunV::gRacReplayHorArr = vx::New<vx::List<float>>();
    RunV::gRacReplayVerArr = vx::New<vx::List<float>>();
    RunV::gRacReplayImageNoArr = vx::New<vx::List<int32_t>>();
    RunV::gRacReplayCurSpeedArr = vx::New<vx::List<float>>();

    const bool wideLanes = RunV::gRacLand == 1 && RunV::gRacDistance == 1000.0f;
    for (int32_t i = 1; i <= RunV::gNoofRacingHorse; ++i)
    {
        (*RunV::gRacRunHor)[i] = 0;
        const int32_t stall = (*RunV::gRacRunStandNo)[i];
        (*RunV::gRacRunVer)[i] = float((stall - 1) * 96 + (wideLanes ? 1400 : 200));
        (*RunV::gRacRunTempHor)[i] = (*RunV::gRacRunHor)[i];
        (*RunV::gRacRunTempVer)[i] = (*RunV::gRacRunVer)[i];
        (*RunV::gRacRunImageNo)[i] = 1;
    }
}

namespace
{
// Bubbles order[1..n] by key descending; equal keys keep their order.
template <class Order, class Keys>
void SortDescending(Order& order, const Keys& key, int32_t n)
{
    for (int32_t k = 1; k <= n; ++k)
        order[k] = k;
    for (int32_t pass = 1; pass <= n; ++pass)
        for (int32_t j = 1; j <= n - pass; ++j)
            if (key[order[j]] < key[order[j + 1]])
                std::swap(order[j], order[j + 1]);
}

// The running order changes little from one tick to the next. Without a
// NaN key, "key descending, then number ascending" is a strict order of
// the runners, and it is the order the bubbles give (they never swap
// equal keys, and they start from the numbers in order); so the order is
// sorted by insertion from the one of the tick before, about one
// comparison a runner. The order kept is only where the sort starts: any
// permutation of the runners gives the same result. The order is written
// to the places each time (they may have been written by someone else
// since).
//
// The lanes' order also keeps the keys it was last sorted on: keys the
// same bit for bit (the lanes stay put for many ticks at a time) give the
// same order, with no NaN among them, and nothing else is looked at. The
// distances move on every tick: their keys are not kept.
constexpr int32_t kFieldCopyMost = 31;
struct RunningOrder
{
    int32_t n = 0;
    bool keysKept = false;
    // Runners 1 to n in the order last sorted, then four of the highest
    // number (see OrderHolds).
    int32_t order[kFieldCopyMost + 5] = {};
    float keys[kFieldCopyMost + 1] = {};
};

bool Ahead(int32_t a, float keyA, int32_t b, float keyB) { return keyA > keyB || (keyA == keyB && a < b); }

// Whether elements 1 to n of the two arrays have the same bits.
[[gnu::always_inline]] inline bool SameBits(const float* a, const float* b, int32_t n)
{
    int32_t i = 1;
#if defined(__AVX2__)
    // Eight at a time first: the usual field in one comparison.
    for (; i + 7 <= n; i += 8)
    {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x, y)) != -1)
            return false;
    }
#endif
#if defined(__SSE2__)
    for (; i + 3 <= n; i += 4)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, y)) != 0xffff)
            return false;
    }
#endif
    for (; i <= n; ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]))
            return false;
    return true;
}

// Elements 1 to n, copied in blocks of eight, then of four.
template <class T>
[[gnu::always_inline]] inline void CopyElements(T* to, const T* from, int32_t n)
{
    static_assert(sizeof(T) == 4);
    int32_t i = 1;
    for (; i + 7 <= n; i += 8)
        std::memcpy(to + i, from + i, 32);
    for (; i + 3 <= n; i += 4)
        std::memcpy(to + i, from + i, 16);
    for (; i <= n; ++i)
        to[i] = from[i];
}

// Whether the order holds for the keys: every runner is ahead of the next,
// by a higher key or by the same key and a lower number. Then it is the
// sorted order (nobody overtook: the usual tick, the distances moving on,
// the lanes staying or runners level on one), and no key is NaN (a NaN is
// neither higher, lower nor the same). The keys are gathered in the order;
// after the last come the lowest float and, in the order kept, the highest
// number, which every key but NaN stays ahead of. The pairs are compared
// four at a time into one result: the tick takes one branch on it.
[[gnu::always_inline]] inline bool OrderHolds(const int32_t* order, const float* values, int32_t n)
{
#if defined(__SSE2__)
    // The usual field of eight keeps its keys in registers: each block is
    // compared with the keys one place on, taken from both blocks by a move
    // and a shuffle (the values as they are). Stored as blocks and read one
    // place on, a read spans two stores just made and waits for both.
    if (n == runnerbits::kUsualField)
    {
        const __m128 a1 = _mm_setr_ps(values[order[1]], values[order[2]], values[order[3]], values[order[4]]);
        const __m128 a5 = _mm_setr_ps(values[order[5]], values[order[6]], values[order[7]], values[order[8]]);
        const __m128 lowest = _mm_set1_ps(-std::numeric_limits<float>::infinity());
        const __m128 b1 = _mm_shuffle_ps(_mm_move_ss(a1, a5), _mm_move_ss(a1, a5), _MM_SHUFFLE(0, 3, 2, 1));
        const __m128 b5 = _mm_shuffle_ps(_mm_move_ss(a5, lowest), _mm_move_ss(a5, lowest), _MM_SHUFFLE(0, 3, 2, 1));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(order + 1));
        const __m128i q1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(order + 2));
        const __m128i p5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(order + 5));
        const __m128i q5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(order + 6));
        const __m128 level1 = _mm_and_ps(_mm_cmpeq_ps(a1, b1), _mm_castsi128_ps(_mm_cmplt_epi32(p1, q1)));
        const __m128 level5 = _mm_and_ps(_mm_cmpeq_ps(a5, b5), _mm_castsi128_ps(_mm_cmplt_epi32(p5, q5)));
        const __m128 ahead = _mm_and_ps(_mm_or_ps(_mm_cmpgt_ps(a1, b1), level1), _mm_or_ps(_mm_cmpgt_ps(a5, b5), level5));
        return _mm_movemask_ps(ahead) == 0xf;
    }
#endif
    float key[kFieldCopyMost + 5];
#pragma GCC unroll 8
    for (int32_t k = 1; k <= n; ++k)
        key[k] = values[order[k]];
    const float lowest = -std::numeric_limits<float>::infinity();
    for (int32_t k = n + 1; k <= n + 4; ++k)
        key[k] = lowest;
    int32_t k = 1;
    uint32_t behind = 0;
#if defined(__SSE2__)
    for (; k + 3 <= n; k += 4)
    {
        const __m128 a = _mm_loadu_ps(key + k), b = _mm_loadu_ps(key + k + 1);
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(order + k));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(order + k + 1));
        const __m128 level = _mm_and_ps(_mm_cmpeq_ps(a, b), _mm_castsi128_ps(_mm_cmplt_epi32(p, q)));
        behind |= uint32_t(_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(a, b), level))) ^ 0xfu;
    }
#endif
    for (; k <= n; ++k)
        behind |= uint32_t(!((key[k] > key[k + 1]) | ((key[k] == key[k + 1]) & (order[k] < order[k + 1]))));
    return behind == 0;
}

// The kept order sorted by insertion on keys without a NaN, out of line:
// a few ticks a race take it.
[[gnu::noinline]] void SortByInsertion(int32_t* order, const float* values, int32_t n)
{
    // The key of the runner at k - 1 is carried over: nearly always the
    // runner at k stays behind it and nothing moves (without a NaN, behind
    // is a lower key, or the same key and a higher number).
    int32_t prev = n > 0 ? order[1] : 0;
    float before = n > 0 ? values[prev] : 0.0f;
    for (int32_t k = 2; k <= n; ++k)
    {
        const int32_t runner = order[k];
        const float key = values[runner];
        if (key < before || (key == before && runner > prev)) [[likely]]
        {
            before = key;
            prev = runner;
            continue;
        }
        int32_t j = k - 1;
        do
        {
            order[j + 1] = order[j];
            --j;
        } while (j >= 1 && Ahead(runner, key, order[j], values[order[j]]));
        order[j + 1] = runner;
        prev = order[k];
        before = values[prev];
    }
}

// False, leaving places as they were, when a key is NaN. Field is the
// number of runners when it is known as the code is made (the usual field
// of eight: every loop has a known count), or 0 to take count; KeepKeys
// whether the keys are kept to be compared with the next.
template <int32_t Field, bool KeepKeys>
[[gnu::always_inline]] inline bool SortDescendingFrom(RunningOrder& last, int32_t* places, const float* values,
                                                      int32_t count)
{
    const int32_t n = Field > 0 ? Field : count;
    int32_t* order = last.order;
    if (last.n != n) [[unlikely]]
    {
        for (int32_t k = 1; k <= n; ++k)
            order[k] = k;
        for (int32_t k = n + 1; k <= n + 4; ++k)
            order[k] = std::numeric_limits<int32_t>::max();
        last.n = n;
        last.keysKept = false;
    }
    if (KeepKeys && last.keysKept && SameBits(last.keys, values, n))
    {
        CopyElements(places, order, n);
        return true;
    }
    if (!OrderHolds(order, values, n)) [[unlikely]]
    {
        if (runnerbits::NotANumber(values, n) != 0)
            return false;
        SortByInsertion(order, values, n);
    }
    CopyElements(places, order, n);
    if (KeepKeys)
    {
        CopyElements(last.keys, values, n);
        last.keysKept = true;
    }
    return true;
}

// The bubbles on the arrays with their checks (a key NaN, an array short
// or missing), out of line.
[[gnu::noinline, gnu::cold]] void SortChecked(const vx::Ref<vx::Array<int32_t>>& order,
                                              const vx::Ref<vx::Array<float>>& key, int32_t n)
{
    SortDescending(*order, *key, n);
}

// On the elements when the order and key arrays hold the field (the sort
// runs on every tick), else on the arrays with their checks.
template <int32_t Field, bool KeepKeys>
[[gnu::always_inline]] inline void SortField(RunningOrder& last, const vx::Ref<vx::Array<int32_t>>& order,
                                             const vx::Ref<vx::Array<float>>& key, int32_t n)
{
    int32_t* places = RunF::Unchecked(order, n);
    const float* values = RunF::Unchecked(key, n);
    static_assert(kFieldCopyMost <= runnerbits::kMostRunners);
    if (places != nullptr && values != nullptr && n <= kFieldCopyMost &&
        SortDescendingFrom<Field, KeepKeys>(last, places, values, n))
        return;
    SortChecked(order, key, n);
}

// A field of another size than the usual, out of line.
[[gnu::noinline, gnu::cold]] void SortOtherField(RunningOrder& byDistance, RunningOrder& byLane, int32_t n)
{
    SortField<0, false>(byDistance, RunV::gRacRunSortHor, RunV::gRacRunHor, n);
    SortField<0, true>(byLane, RunV::gRacRunSortVer, RunV::gRacRunVer, n);
}

// SortField of the usual field of eight when the order kept holds (nearly
// every tick): the same writes, and true; false, having written nothing,
// for SortField to sort (out of line).
template <bool KeepKeys>
[[gnu::always_inline]] inline bool UsualOrderHolds(RunningOrder& last, const vx::Ref<vx::Array<int32_t>>& order,
                                                   const vx::Ref<vx::Array<float>>& key)
{
    constexpr int32_t n = runnerbits::kUsualField;
    // RunF::Unchecked of both, asked of the arrays: its elements, never
    // null, would be tested for null again.
    vx::Array<int32_t>* const placesArray = order.Get();
    vx::Array<float>* const keyArray = key.Get();
    if (placesArray == nullptr || keyArray == nullptr || n >= placesArray->Length() || n >= keyArray->Length() ||
        last.n != n)
        return false;
    int32_t* const places = placesArray->begin();
    const float* const values = keyArray->begin();
    if (KeepKeys && last.keysKept && SameBits(last.keys, values, n))
    {
        CopyElements(places, last.order, n);
        return true;
    }
    if (!OrderHolds(last.order, values, n))
        return false;
    CopyElements(places, last.order, n);
    if (KeepKeys)
    {
        CopyElements(last.keys, values, n);
        last.keysKept = true;
    }
    return true;
}

template <bool KeepKeys>
[[gnu::noinline]] void SortUsualField(RunningOrder& last, const vx::Ref<vx::Array<int32_t>>& order,
                                      const vx::Ref<vx::Array<float>>& key)
{
    SortField<runnerbits::kUsualField, KeepKeys>(last, order, key, runnerbits::kUsualField);
}
}

// The field's size chosen once for both orders.
void RunF::SortHorse()
{
    static RunningOrder byDistance, byLane;
    const int32_t n = RunV::gNoofRacingHorse;
    if (n == runnerbits::kUsualField) [[likely]]
    {
        if (!UsualOrderHolds<false>(byDistance, RunV::gRacRunSortHor, RunV::gRacRunHor)) [[unlikely]]
            SortUsualField<false>(byDistance, RunV::gRacRunSortHor, RunV::gRacRunHor);
        if (!UsualOrderHolds<true>(byLane, RunV::gRacRunSortVer, RunV::gRacRunVer)) [[unlikely]]
            SortUsualField<true>(byLane, RunV::gRacRunSortVer, RunV::gRacRunVer);
        return;
    }
    SortOtherField(byDistance, byLane, n);
}

namespace
{
// On the distance array itself (checked).
template <class Values>
[[gnu::noinline, gnu::cold]] int32_t PlaceAlong(const Values& hor, int32_t lHorseNo)
{
    int32_t place = 1;
    for (int32_t j = 1; j <= RunV::gNoofRacingHorse; ++j)
    {
        if (j == lHorseNo)
            continue;
        if (hor[lHorseNo] < hor[j] || (hor[lHorseNo] == hor[j] && j < lHorseNo))
            ++place;
    }
    return place;
}

// On the elements of a field of at most runnerbits::kMostRunners, runner n
// one of them: the runners ahead (further along, or level with a lower
// number) counted for the whole field at once.
int32_t PlaceOnElements(const float* hor, int32_t last, int32_t n)
{
    uint32_t above, level;
    runnerbits::AboveAndLevel(hor, last, hor[n], above, level);
    return 1 + runnerbits::Count(above | (level & ((uint32_t(1) << n) - 1)));
}
}

// The rider asks for places many times a speed round (a runner's place
// ahead is a search over every runner's place): on the elements when the
// array holds the field and the runner.
int32_t RunF::SortHorseHOR(int32_t lHorseNo)
{
    const int32_t last = RunV::gNoofRacingHorse;
    const float* hor = Unchecked(RunV::gRacRunHor, last);
    if (hor == nullptr || lHorseNo < 0 || lHorseNo > last || last > runnerbits::kMostRunners)
        return PlaceAlong(*RunV::gRacRunHor, lHorseNo);
    return PlaceOnElements(hor, last, lHorseNo);
}

// The first runner at the place: every runner's place is counted as
// SortHorseHOR counts it, the field's elements checked once for all.
int32_t RunF::FindHorsePos(int32_t lNo)
{
    const int32_t last = RunV::gNoofRacingHorse;
    const float* hor = Unchecked(RunV::gRacRunHor, last);
    if (hor == nullptr || last > runnerbits::kMostRunners)
    {
        for (int32_t j = 1; j <= last; ++j)
            if (SortHorseHOR(j) == lNo)
                return j;
        return 1;
    }
    // Without a NaN distance the places are the running order's 1 to last,
    // one runner each: the runner at a place is the one there in the order
    // sorted now (from the order of the last look-up).
    static RunningOrder byDistance;
    int32_t sorted[kFieldCopyMost + 1];
    if (last <= kFieldCopyMost && SortDescendingFrom<0, true>(byDistance, sorted, hor, last))
        return lNo >= 1 && lNo <= last ? sorted[lNo] : 1;
    for (int32_t j = 1; j <= last; ++j)
        if (PlaceOnElements(hor, last, j) == lNo)
            return j;
    return 1;
}

namespace
{
template <class Values>
int32_t Fastest(const Values& speed, int32_t last)
{
    int32_t best = 1;
    for (int32_t j = 2; j <= last; ++j)
        if (speed[j] > speed[best])
            best = j;
    return best;
}

#if defined(__SSE2__)
// The runner Fastest gives for the usual field, without a branch on the
// speeds.
[[gnu::always_inline]] inline int32_t FastestOfEight(const float* speed)
{
    return runnerbits::FastestOfBlocks(_mm_loadu_ps(speed + 1), _mm_loadu_ps(speed + 5));
}
#endif
}

// Asked at every runner's cycle start: on the elements when the array
// holds the field.
int32_t RunF::FindTheFastestHorseNo()
{
    const int32_t last = RunV::gNoofRacingHorse;
    if (const float* speed = Unchecked(RunV::gRacRunCurSpeed, last))
    {
#if defined(__SSE2__)
        if (last == runnerbits::kUsualField) [[likely]]
            return FastestOfEight(speed);
#endif
        return Fastest(speed, last);
    }
    return Fastest(*RunV::gRacRunCurSpeed, last);
}

// A replay frame: every runner's distance, lane, image and speed, one
// runner after the other. Stored on every tick of the last stretch: when
// the runner arrays hold the field and the four lists are separate (from
// each other and from the runner arrays), each list takes the field's
// values in one run, which leaves it as the values one by one would.
void RunF::StoreReplayStr()
{
    const int32_t n = RunV::gNoofRacingHorse;
    const float* hor = Unchecked(RunV::gRacRunHor, n);
    const float* ver = Unchecked(RunV::gRacRunVer, n);
    const int32_t* image = Unchecked(RunV::gRacRunImageNo, n);
    const float* speed = Unchecked(RunV::gRacRunCurSpeed, n);
    vx::List<float>* horList = RunV::gRacReplayHorArr.Get();
    vx::List<float>* verList = RunV::gRacReplayVerArr.Get();
    vx::List<int32_t>* imageList = RunV::gRacReplayImageNoArr.Get();
    vx::List<float>* speedList = RunV::gRacReplayCurSpeedArr.Get();
    if (n > 0 && hor != nullptr && ver != nullptr && image != nullptr && speed != nullptr && horList != nullptr &&
        verList != nullptr && imageList != nullptr && speedList != nullptr && horList != verList &&
        horList != speedList && verList != speedList)
    {
        const vx::Array<float>* stores[] = {horList->Items().Get(), verList->Items().Get(),
                                            speedList->Items().Get()};
        bool apart = imageList->Items().Get() != RunV::gRacRunImageNo.Get();
        for (const vx::Array<float>* store : stores)
            apart = apart && store != RunV::gRacRunHor.Get() && store != RunV::gRacRunVer.Get() &&
                    store != RunV::gRacRunCurSpeed.Get();
        if (apart)
        {
            // A race's lists start empty and take a frame of the field about
            // every 45 ms from the last 200 m until the field has finished,
            // a few hundred frames: each list takes room for 512 of them at
            // its first frame instead of doubling up to it (a longer record
            // doubles on from there). A field beyond any race's takes room
            // for its first frame only, not 512 times its arrays.
            constexpr int32_t kFrames = 512, kLargestField = 64;
            // The usual field of eight with its count known as the code is
            // made: each list's run is then copied in line, not by a call.
            const auto store = [&](auto field) {
                const int32_t count = decltype(field)::value > 0 ? decltype(field)::value : n;
                const int32_t room = count <= kLargestField ? count * kFrames : count;
                horList->AddRange(hor + 1, count, room);
                RunV::gRacReplayHorCount += count;
                verList->AddRange(ver + 1, count, room);
                RunV::gRacReplayVerCount += count;
                imageList->AddRange(image + 1, count, room);
                RunV::gRacReplayImageNoCount += count;
                speedList->AddRange(speed + 1, count, room);
                RunV::gRacReplayCurSpeedCount += count;
            };
            if (n == runnerbits::kUsualField)
                store(std::integral_constant<int32_t, runnerbits::kUsualField>());
            else
                store(std::integral_constant<int32_t, 0>());
            return;
        }
    }
    for (int32_t i = 1; i <= n; ++i)
    {
        RunV::gRacReplayHorArr->Add((*RunV::gRacRunHor)[i]);
        ++RunV::gRacReplayHorCount;
        RunV::gRacReplayVerArr->Add((*RunV::gRacRunVer)[i]);
        ++RunV::gRacReplayVerCount;
        RunV::gRacReplayImageNoArr->Add((*RunV::gRacRunImageNo)[i]);
        ++RunV::gRacReplayImageNoCount;
        RunV::gRacReplayCurSpeedArr->Add((*RunV::gRacRunCurSpeed)[i]);
        ++RunV::gRacReplayCurSpeedCount;
    }
}

float RunF::CalDispHor(int32_t lHorseNo)
{
    switch ((*RunV::gRacRunImageNo)[lHorseNo])
    {
        case 9: return 221.0f;
        case 10: return 219.0f;
        case 11: return 216.0f;
        case 12: return 211.0f;
        case 19: return 218.0f;
        case 20: return 209.0f;
        case 21: return 200.0f;
        case 22: return 205.0f;
        default: return 215.0f;
    }
}

float RunF::CalFlagBySecond(float lOld, float lNew, float lSecond)
{
    if (lSecond == 0.0f)
        return 0.0f;
    return std::fabs(lOld - lNew) / lSecond;
}

