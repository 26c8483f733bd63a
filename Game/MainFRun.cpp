// MainF race run: the state machine (countdown, gate opening, running in
// fixed 45 ms ticks with the fast-forward to the last 400 m, the finish
// hand-over and the replay) and the race tick (start delays, runner
// updates, clocks, placing at the line with margins, the end of the race).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Game/MainF.h"
#include "Game/MainFCycle.h"
#include "Game/MainFSupport.h"
#include "Game/MainFTickStep.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunFClock.h"
#include "Game/RunV.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE4_2__)
#include <nmmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace
{
using mainf::At;
// In line: every frame of a race asks it, and the call cost more than the
// two reads.
[[gnu::always_inline]] inline float LeaderDistance() { return At(RunV::gRacRunHor, At(RunV::gRacRunSortHor, 1)); }

// Whether every runner of the usual field of eight (1 to 8) has left the
// stalls and none is home: the start delays all at most 0 and no runner
// finished.
bool AllRunning(const int32_t* delay, const bool* finish)
{
    // The eight finishes as one word: a bool is stored as 0 or 1.
    static_assert(sizeof(bool) == 1 && runnerbits::kUsualField == sizeof(uint64_t));
    uint64_t finishes;
    std::memcpy(&finishes, finish + 1, sizeof finishes);
    const bool home = finishes != 0;
#if defined(__AVX2__)
    // The eight delays as one block.
    const __m256i held = _mm256_cmpgt_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(delay + 1)),
                                            _mm256_setzero_si256());
    return !home && _mm256_testz_si256(held, held);
#elif defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i held1 = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(delay + 1)), zero);
    const __m128i held5 = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(delay + 5)), zero);
    return !home && _mm_movemask_epi8(_mm_or_si128(held1, held5)) == 0;
#else
    bool held = false;
    for (int32_t g = 1; g <= runnerbits::kUsualField; ++g)
        held |= delay[g] > 0;
    return !home && !held;
#endif
}
}

void MainF::Tick()
{
    StartCalRunning();
    lGetOnlineValue = true;
    RunF::CalRacTime(0);
    RunF::SortHorse();
}

void MainF::CalHorsePos()
{
    const int32_t status = RunV::gRacStatus;
    if (RunV::gRacMode == 1 && status == 6)
    {
        lGateDelateCount += RunV::gTimeElapsed;
        bool gateTime = false;
        if (RunV::gRacControlView)
        {
            static const int32_t kSteps[][2] = {{1, 10000}, {2, 9000}, {3, 8000}, {4, 7000}, {5, 6000}, {0, 5000}};
            for (const auto& step : kSteps)
                if (RunV::gRacCountDown == step[0] && lGateDelateCount >= float(step[1]))
                {
                    if (step[0] == 1)
                    {
                        gateTime = true;
                        RunV::gRacCountDown = 0;
                    }
                    else
                    {
                        scene->SoundPlay(1, "Ding", 1.0f, false);
                        RunV::gRacCountDown = step[0] == 0 ? 5 : step[0] - 1;
                    }
                    break;
                }
        }
        else
            gateTime = lGateDelateCount >= 3000.0f;
        if (gateTime)
        {
            if (PubF::gDisplayLevel == 1)
                scene->SoundPlay(2, "RacingStart", 0.5f, false);
            scene->SoundPlay(0, "StandOpen", 1.0f, false);
            RunV::gRacStatus = 7;
        }
    }
    else if (RunV::gRacMode == 1 && status == 7)
    {
        lRunCountDownFlag = RunF::Cut(double(float(lRunCountDownFlag) + RunV::gTimeElapsed));
        if (lRunCountDownFlag < 500)
            return;
        lGateDelateOK = true;
        scene->PlayGateAnimation("OpenGate");
        if (scene->SupportsGyroscope())
            lGryoCenter = scene->GravityX();
        RunV::gRacStatus = 8;
    }
    else if (RunV::gRacMode == 1 && status == 8)
    {
        if (!RunV::gGateOpen)
            RunV::gGateOpen = true;
        lGetOnlineValue = false;
        const float mark400 = At(RunV::gRacLastDistance, 4);
        if (lLast400 && LeaderDistance() > 0.0f && LeaderDistance() < mark400)
        {
            // Bounded: a leader that stopped moving would never get there,
            // and a race that its time limit ended runs no further tick.
            for (int32_t ticks = 0;
                 LeaderDistance() < mark400 && RunV::gRacStatus == 8 && ticks < kFastForwardTicks; ++ticks)
                Tick();
            return;
        }
        lRunInterval += RunV::gTimeElapsed;
        if (lRunInterval < 45.0f)
            return;
        lRunInterval -= 45.0f;
        if (LeaderDistance() > At(RunV::gRacLastDistance, 2))
            RunF::StoreReplayStr();
        Tick();
    }
    else if (RunV::gRacMode == 1 && status == 9)
    {
        scene->StopAllSound();
        scene->RacingResult_Start();
        ReadyReplay();
    }
    else if (RunV::gRacMode == 2 && status == 8)
    {
        lRunInterval += RunV::gTimeElapsed;
        if (lRunInterval >= lRunReplyInterval)
        {
            lRunInterval -= lRunReplyInterval;
            getReplayRunningValue();
            lRunReplyInterval = 45;
            RunF::SortHorse();
        }
    }
}

void MainF::StartCalRunning()
{
    const int32_t n = RunV::gNoofRacingHorse;
    const float line = RunV::gRacDistance * 100.0f;
    const int32_t last = At(RunV::gRacRunResult, n);
    if (last > 0 && At(RunV::gRacRunHor, last) > (RunV::gRacDistance + 20.0f) * 100.0f)
    {
        EndRace(false);
        return;
    }
    // The time limit ends the race whatever the number of runners home:
    // runners that cannot reach the line (a horse of a damaged record that
    // never leaves the start) would otherwise keep it running for ever. The
    // race clock counts also when every runner is placed, for a last runner
    // that stops short of the 20 m beyond the line.
    bool overTime = RunV::gRacTotalTime > RunV::gRacLastTime;
    if (int64_t* times = nullptr; runnerbits::Holds(RunV::gRacRunTime, n, times))
    {
        const int64_t limit = RunV::gRacLastTime;
        // The usual field of eight in line, without the loop: where the
        // processor compares 64-bit numbers two at a time, the eight clocks
        // as four pairs (the same signed comparisons).
        if (n == runnerbits::kUsualField)
        {
#if defined(__AVX2__)
            // With 256-bit registers, the eight clocks as two blocks of four.
            const __m256i most = _mm256_set1_epi64x(limit);
            const auto over = [times, most](int32_t first) {
                return _mm256_cmpgt_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(times + first)), most);
            };
            const __m256i any = _mm256_or_si256(over(1), over(5));
            overTime |= !_mm256_testz_si256(any, any);
#elif defined(__SSE4_2__)
            const __m128i most = _mm_set1_epi64x(limit);
            const auto over = [times, most](int32_t first) {
                return _mm_cmpgt_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(times + first)), most);
            };
            const __m128i any = _mm_or_si128(_mm_or_si128(over(1), over(3)), _mm_or_si128(over(5), over(7)));
            overTime |= !_mm_testz_si128(any, any);
#else
            overTime |= (times[1] > limit) | (times[2] > limit) | (times[3] > limit) | (times[4] > limit) |
                        (times[5] > limit) | (times[6] > limit) | (times[7] > limit) | (times[8] > limit);
#endif
        }
        else
            for (int32_t g = 1; g <= n; ++g)
                overTime |= times[g] > limit;
    }
    else
        for (int32_t g = 1; g <= n; ++g)
            overTime = overTime || At(RunV::gRacRunTime, g) > RunV::gRacLastTime;
    if (overTime)
    {
        EndRace(true);
        return;
    }

    int32_t crossed = 0;
    const int64_t step = RunV::gRacTimeFlag;
    mainf::TickElements e;
    if (e.Take(n))
    {
        // Nothing in a tick changes the field's size or the runners'
        // bodies: the forward step reads them once.
        const float w = RunV::gRunHorseActualWidth;
        const float h = RunV::gRunHorseActualHeight;
        mainf::CycleArrays cycle(n);
        // The usual field of eight that fits the forward step's query, of
        // runners not shorter than 0, has a loop of its own, which knows
        // all three; and one more for the ticks
        // of such a field between the start and the first runner home,
        // nearly all of them, which finds once that every runner is out of
        // the stalls and none finished. Within a tick only a runner's own
        // turn changes its start delay, and nothing its finish.
        const auto tick = [&](auto usual, auto running) {
            constexpr bool kUsual = decltype(usual)::value;
            constexpr bool kRunning = decltype(running)::value;
            const int32_t last = kUsual ? runnerbits::kUsualField : n;
            runftime::KeptElements kept;
            kept.Take(last);
            for (int32_t g = 1; g <= last; ++g)
            {
                int32_t& delay = e.gateDelay[g];
                if (!kRunning && delay > 0)
                {
                    delay -= 7;
                    if (!e.finish[g])
                    {
                        runftime::CalRacTimeOnKept(g, e.hor[g], step, kept, last);
                        e.time[g] += step;
                    }
                    continue;
                }
                e.tempHor[g] = e.hor[g];
                if (e.remindCount[g] == 0)
                    CycleStart(g, cycle);
                mainf::ApplyStepOnElements<kUsual>(g, e, last, w, h);
                if (!kRunning && e.finish[g])
                    continue;
                runftime::CalRacTimeOnKept(g, e.hor[g], step, kept, last);
                e.time[g] += step;
                if (!(e.hor[g] < line))
                    Crossed(g, ++crossed);
            }
        };
        const bool usual = (n == runnerbits::kUsualField) & e.fieldFits & (w >= 0.0f);
        if (usual && AllRunning(e.gateDelay, e.finish))
            tick(std::true_type(), std::true_type());
        else if (usual)
            tick(std::true_type(), std::false_type());
        else
            tick(std::false_type(), std::false_type());
    }
    else
        for (int32_t g = 1; g <= n; ++g)
        {
            auto& delay = At(RunV::gRacRunGateDelate, g);
            if (delay > 0)
            {
                delay -= 7;
                if (!At(RunV::gRacRunFinish, g))
                {
                    RunF::CalRacTime(g);
                    At(RunV::gRacRunTime, g) += step;
                }
                continue;
            }
            At(RunV::gRacRunTempHor, g) = At(RunV::gRacRunHor, g);
            getHorsePosition(g);
            if (At(RunV::gRacRunFinish, g))
                continue;
            RunF::CalRacTime(g);
            At(RunV::gRacRunTime, g) += step;
            if (!(At(RunV::gRacRunHor, g) < line))
                Crossed(g, ++crossed);
        }
    if (int32_t* list = nullptr; runnerbits::Holds(RunV::gRacRunTempResult, n, list))
    {
        // Nearly every tick of the usual field clears the whole list: in
        // line rather than a call to clear a few bytes.
        if (crossed == 0 && n == runnerbits::kUsualField)
            std::fill_n(list + 1, runnerbits::kUsualField, 0);
        else
            for (int32_t k = crossed + 1; k <= n; ++k)
                list[k] = 0;
    }
    else
        for (int32_t k = crossed + 1; k <= n; ++k)
            At(RunV::gRacRunTempResult, k) = 0;
    if (crossed > 0)
        PlaceCrossers();
}

void MainF::Crossed(int32_t g, int32_t k)
{
    const float line = RunV::gRacDistance * 100.0f;
    const int64_t step = RunV::gRacTimeFlag;
    const float h = At(RunV::gRacRunHor, g);
    At(RunV::gRacUserAction, g) = "";
    At(RunV::gRacUserActionPrev, g) = "";
    At(RunV::gRacRunTempResult, k) = g;
    const float h0 = At(RunV::gRacRunTempHor, g);
    int64_t beyond = 0;
    if (h - h0 > 0.0f)
        beyond = int64_t(std::floor(double(h - line) / double(h - h0) * double(step)));
    At(RunV::gRacRunTempDiffTime, g) = beyond;
    At(RunV::gRacRunTempActTime, g) = At(RunV::gRacRunTime, g) - beyond;
}

void MainF::PlaceCrossers()
{
    const int32_t n = RunV::gNoofRacingHorse;
    const float line = RunV::gRacDistance * 100.0f;
    auto& list = *RunV::gRacRunTempResult;
    while (true)
    {
        int32_t pick = 0;
        for (int32_t k = 1; k <= n; ++k)
            if (list[k] != 0 && (pick == 0 || At(RunV::gRacRunTempActTime, list[k]) < At(RunV::gRacRunTempActTime, list[pick])))
                pick = k;
        if (pick == 0)
            return;
        const int32_t w = list[pick];
        list[pick] = 0;
        const int64_t time = At(RunV::gRacRunTempActTime, w);

        bool found = false;
        double margin = 0;
        bool deadHeat = false;
        for (int32_t k = 1; k <= n; ++k)
            if (list[k] != 0 && At(RunV::gRacRunTempActTime, list[k]) == time)
                deadHeat = true;
        if (deadHeat)
            found = true;
        else
        {
            const double part = double(At(RunV::gRacRunTempDiffTime, w)) / double(RunV::gRacTimeFlag);
            for (int32_t h = 1; h <= n; ++h)
            {
                if (h == w || At(RunV::gRacRunFinish, h))
                    continue;
                const double now = At(RunV::gRacRunHor, h);
                const double before = At(RunV::gRacRunTempHor, h);
                const double at = now - std::floor(part * (now - before));
                if (at < line)
                {
                    const double gap = line - at;
                    if (!found || gap < margin)
                        margin = gap;
                }
                else
                    margin = 1;
                found = true;
            }
        }
        const int32_t place = ++RunV::gRacTempResult;
        if (place <= n)
            At(RunV::gRacRunResult, place) = w;
        At(RunV::gRacRunTime, w) = time;
        At(RunV::gRacRunFinish, w) = true;
        if (found)
            At(RunV::gRacRunWinDistance, w) = int64_t(margin);
    }
}

void MainF::EndRace(bool timeLimit)
{
    const int32_t n = RunV::gNoofRacingHorse;
    auto& result = *RunV::gRacRunResult;
    auto time = [&](int32_t p) -> int64_t& { return At(RunV::gRacRunTime, result[p]); };
    auto margin = [&](int32_t p) -> int64_t& { return At(RunV::gRacRunWinDistance, result[p]); };
    if (timeLimit)
    {
        for (int32_t p = 1; p < n; ++p)
            if (result[p] > 0 && result[p + 1] > 0 && time(p) > time(p + 1))
                time(p + 1) = time(p) + 1;
        int32_t q = 1;
        while (q <= n && result[q] != 0)
            ++q;
        for (int32_t g = 1; g <= n && q <= n; ++g)
        {
            if (At(RunV::gRacRunFinish, g))
                continue;
            result[q] = g;
            At(RunV::gRacRunTime, g) = -q;
            if (q > 1)
                margin(q - 1) = 9999;
            At(RunV::gRacRunFinish, g) = true;
            ++q;
        }
    }
    // Equal finishing times are separated: the runner behind by one
    // millisecond, the runner in front by the smallest margin.
    auto chain = [&](int32_t from) {
        for (int32_t p = from; p < n; ++p)
        {
            if (time(p + 1) > time(p))
                return;
            time(p + 1) = time(p) + 1;
            margin(p) = 1;
        }
    };
    if (result[1] > 0 && result[2] > 0 && result[3] > 0)
    {
        if (time(1) == time(2) && time(2) == time(3))
        {
            time(3) += 1;
            margin(2) = 1;
            chain(3);
        }
        if (result[4] > 0 && time(3) == time(4))
        {
            time(4) += 1;
            margin(3) = 1;
            chain(4);
        }
        if (result[4] > 0 && result[5] > 0 && time(4) == time(5))
        {
            time(5) += 1;
            margin(4) = 1;
            chain(5);
        }
    }
    RunV::gRacStatus = 9;
}

void MainF::ReadyReplay()
{
    RunV::gRacControlView = false;
    RunV::gRacReplayHorCount = 0;
    RunV::gRacReplayVerCount = 0;
    RunV::gRacReplayImageNoCount = 0;
    RunV::gRacReplayCurSpeedCount = 0;
    lGateDelateOK = false;
    lGateHitPosX = 0;
    RunV::gGateOpen = false;
    lGateHide = false;
    lRunReplyInterval = 45;
    lRunInterval = 0;
    RunV::gRacCountDown = 0;
    RunV::gRacMode = 2;
    RunV::gRacStatus = 8;
    getReplayRunningValue();
}

void MainF::getReplayRunningValue()
{
    if (RunV::gRacReplayHorCount >= RunV::gRacReplayHorArr->Count())
    {
        RunV::gRacReplayHorArr = vx::New<vx::List<float>>();
        RunV::gRacReplayVerArr = vx::New<vx::List<float>>();
        RunV::gRacReplayImageNoArr = vx::New<vx::List<int32_t>>();
        RunV::gRacReplayCurSpeedArr = vx::New<vx::List<float>>();
        if (!lResultScreen)
            scene->ShowResultScreen();
        lResultScreen = true;
        return;
    }
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        At(RunV::gRacRunHor, g) = (*RunV::gRacReplayHorArr)[int32_t(RunV::gRacReplayHorCount++)];
        At(RunV::gRacRunVer, g) = (*RunV::gRacReplayVerArr)[int32_t(RunV::gRacReplayVerCount++)];
        At(RunV::gRacRunImageNo, g) = (*RunV::gRacReplayImageNoArr)[int32_t(RunV::gRacReplayImageNoCount++)];
        At(RunV::gRacRunCurSpeed, g) = (*RunV::gRacReplayCurSpeedArr)[int32_t(RunV::gRacReplayCurSpeedCount++)];
    }
    RunV::gRacRunTheFastestHorseNo = RunF::FindTheFastestHorseNo();
    const int32_t third = At(RunV::gRacRunSortHor, 3);
    if (At(RunV::gRacRunHor, third) >= (RunV::gRacDistance + 20.0f) * 100.0f && !lResultScreen)
    {
        scene->ShowResultScreen();
        lResultScreen = true;
    }
}
