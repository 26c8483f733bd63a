// MainF's race camera director: every frame of a watched race or replay it
// takes the shot for the leader's distance (opening shots of the gate and
// the first metres, shots of the far bend of long races, the final stretch
// and the frozen finish), eases the camera rig from the last shot over the
// shot's transition time, places the main camera and, once per replay,
// takes the finish photo.
//
// Rig points are race-model coordinates (hundredths of a metre, y up); a
// point (x, y, z) stands at scene (z / 100, y / 100, -x / 100).
#include <algorithm>
#include <bit>
#include <cmath>

#include <xmmintrin.h>

#include "Game/MainF.h"
#include "Game/MainFCameraEase.h"
#include "Game/MainFSupport.h"
#include "Game/MainFTrackMap.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

using VexelEngine::Vector3;

namespace
{
constexpr Vector3 kStandardAnchor(-30000.0f, 8000.0f, 100000.0f);
const Vector3 kOpeningAnchor(40000.0f, 12000.0f, 60000.0f);

Vector3 ToScene(const Vector3& p) { return Vector3(p.z / 100.0f, p.y / 100.0f, -p.x / 100.0f); }

bool Turf() { return RunV::gRacLand == 1; }
bool Dirt() { return RunV::gRacLand == 3; }
bool Race(float metres) { return RunV::gRacDistance == metres; }
// The distances of the field 1 to field in the frame's rows, when they hold
// it all (the field they were taken for, of one runner or more): none for
// the checked rows.
const float* TakenField(const mainf::CheckedRows&, int32_t) { return nullptr; }
const float* TakenField(const mainf::FrameRows& rows, int32_t field)
{
    return field == rows.last && field >= 1 ? rows.hor : nullptr;
}

// In line: the shots of every frame compare the leader with several marks.
[[gnu::always_inline]] inline float First(int k) { return (*RunV::gRacFirstDistance)[k]; }
[[gnu::always_inline]] inline float Last(int k) { return (*RunV::gRacLastDistance)[k]; }
// The race's marks 0 to 10 for the shots, which read several of them every
// frame: the 1000 m mark is read through the row's check (a row too short
// for it faults here, the first mark the shots read), and the others below
// it are then in the row, read without a check each. Nothing the shots
// call replaces the row.
[[gnu::always_inline]] inline const float* TenMarks() { return &(*RunV::gRacLastDistance)[10] - 10; }

// The furthest of distances 1 to held (none above 0: 0) and the first of
// them that is as far: the leader, 1 when none is above 0. A value is
// taken only when it is greater than the furthest so far, so NaN and
// values up to 0 never are, and among equal values the lowest gate wins;
// the furthest is therefore the largest value above 0 whatever the order
// of comparison, and four lanes at a time find the same one.
[[gnu::always_inline]] inline int32_t Furthest(const float* hor, int32_t held, float& furthest)
{
    // The usual field of eight: the two blocks of four loaded once, each
    // maximum and comparison taken as the walk below takes it (the first
    // block first), with no loop around them.
    if (held == runnerbits::kUsualField) [[likely]]
    {
        const __m128 first = _mm_loadu_ps(hor + 1), second = _mm_loadu_ps(hor + 5);
        __m128 lanes = _mm_max_ps(second, _mm_max_ps(first, _mm_setzero_ps()));
        lanes = _mm_max_ps(lanes, _mm_movehl_ps(lanes, lanes));
        lanes = _mm_max_ss(lanes, _mm_shuffle_ps(lanes, lanes, 1));
        const float best = _mm_cvtss_f32(lanes);
        furthest = best;
        if (!(best > 0.0f))
            return 1;
        const __m128 wanted = _mm_set1_ps(best);
        const unsigned found = unsigned(_mm_movemask_ps(_mm_cmpeq_ps(first, wanted))) |
                               unsigned(_mm_movemask_ps(_mm_cmpeq_ps(second, wanted))) << 4;
        return 1 + std::countr_zero(found);
    }
    const float best = runnerbits::FurthestAboveZero(hor, held);
    furthest = best;
    if (!(best > 0.0f))
        return 1;
    const __m128 wanted = _mm_set1_ps(best);
    int32_t i = 1;
    for (; i + 3 <= held; i += 4)
        if (const int mask = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(hor + i), wanted)))
            return i + std::countr_zero(unsigned(mask));
    while (!(hor[i] == best))
        ++i;
    return i;
}
}

void MainF::MovingShot(int32_t value, Vector3 anchor, float distance, Vector3 adj, float view, float seconds)
{
    lCCCamPosVector = anchor;
    lCCDistance = distance;
    lCCAdj = adj;
    lCCViewFrustum = view;
    iPhoneVersionAdjectView();
    lCCSecond = seconds;
    lCCStatus = value;
}

void MainF::FixedShot(int32_t value, Vector3 position, Vector3 lookAt, float view)
{
    lCCCamStop = true;
    lCCOldPos = position;
    lCCOldLookAt = lookAt;
    lCCViewFrustum = view;
    lCCCurViewFrustum = view;
    lCCStatus = value;
}

void MainF::CurrentAtTargets(bool distance)
{
    if (distance)
        lCCCurDistance = lCCDistance;
    lCCCurAdj = lCCAdj;
    lCCCurViewFrustum = lCCViewFrustum;
}

void MainF::CapLateral(float cap)
{
    if (Turf() && Race(1000.0f))
        lCCHorVer = 1800.0f;
    else if (lCCHorVer > cap)
        lCCHorVer = cap;
}

void MainF::OpeningShots(float h)
{
    const bool special = RunV::gRacType > 0;
    const float* const marks = TenMarks();
    const float L10 = marks[10];
    // Every opening shot is of one surface and one distance: the race's are
    // told apart once, and only their own rows are compared with the leader.
    const int32_t land = RunV::gRacLand;
    const float distance = RunV::gRacDistance;
    bool chosen = true;
    if (land == 1 && distance == 1000.0f)
    {
        if (h < First(3) + 5000.0f)
            MovingShot(1, Vector3(10000.0f, 5000.0f, 40000.0f), 4000.0f, Vector3(-2100.0f, 0.0f, 0.0f), 28.0f, 0.0f),
                CurrentAtTargets(true);
        else if (h <= marks[4])
        {
            MovingShot(2, kStandardAnchor, 2400.0f, Vector3(-600.0f, 200.0f, 0.0f), 40.0f, 0.0f);
            CurrentAtTargets(false);
            lCCHorVer = 1800.0f;
        }
        else
            chosen = false;
    }
    else if (land == 1 && distance == 1600.0f)
    {
        if (h <= L10 - 50000.0f && special && h < 3000.0f)
            FixedShot(0, Vector3(31729.89f, 94.54091f, 121195.9f), Vector3(31730.17f, 94.5468f, 121196.9f), 35.0f);
        else if (h <= L10 - 50000.0f)
            MovingShot(6, kOpeningAnchor, 4000.0f, Vector3(800.0f, 0.0f, 0.0f), 30.0f, 0.0f), CurrentAtTargets(true);
        else
            chosen = false;
    }
    else if (land == 1 && distance == 1800.0f)
    {
        const float first = First(1);
        if (h < first && special && h < 3000.0f)
            FixedShot(0, Vector3(31753.15f, 96.89787f, 141636.4f), Vector3(31753.42f, 96.88253f, 141637.4f), 40.0f);
        else if (h < first)
            MovingShot(7, kOpeningAnchor, 4000.0f, Vector3(900.0f, 0.0f, -200.0f), 30.0f, 0.0f), CurrentAtTargets(true);
        else if (h <= L10 - 50000.0f)
            MovingShot(8, kOpeningAnchor, 3000.0f, Vector3(500.0f, 0.0f, -200.0f), 30.0f, 3.0f);
        else
            chosen = false;
    }
    // The others show the gate for the first 5 m only.
    else if (!(h < 500.0f))
        chosen = false;
    else if (land == 1 && distance == 1200.0f)
        MovingShot(4, kStandardAnchor, 2200.0f, Vector3(-500.0f, 150.0f, -100.0f), 30.0f, 0.0f), CurrentAtTargets(true);
    else if (land == 1 && distance == 1400.0f)
        MovingShot(5, kStandardAnchor, 1500.0f, Vector3(0.0f, 150.0f, -500.0f), 50.0f, 0.0f), CurrentAtTargets(true);
    else if (land == 1 && distance == 2000.0f && RunV::gRacType == 0)
        MovingShot(9, kStandardAnchor, 3300.0f, Vector3(-1000.0f, 200.0f, 400.0f), 30.0f, 0.0f), CurrentAtTargets(true);
    else if (land == 1 && distance == 2200.0f)
        MovingShot(10, kStandardAnchor, 2000.0f, Vector3(-1200.0f, 200.0f, 0.0f), 40.0f, 0.0f), CurrentAtTargets(true);
    else if (land == 1 && distance == 2400.0f)
        MovingShot(11, kStandardAnchor, 4000.0f, Vector3(-1000.0f, 200.0f, 0.0f), 30.0f, 0.0f), CurrentAtTargets(true);
    else if (land == 3 && distance == 1200.0f)
        MovingShot(32, kStandardAnchor, 2200.0f, Vector3(-500.0f, 150.0f, -300.0f), 30.0f, 0.0f),
            CurrentAtTargets(true);
    else if (land == 3 && distance == 1650.0f)
        MovingShot(33, kStandardAnchor, 3300.0f, Vector3(-1000.0f, 200.0f, 400.0f), 30.0f, 0.0f),
            CurrentAtTargets(true);
    else if (land == 3 && distance == 1800.0f)
        MovingShot(34, kStandardAnchor, 2000.0f, Vector3(-1200.0f, 200.0f, 250.0f), 40.0f, 0.0f),
            CurrentAtTargets(true);
    else if (land == 3 && distance == 2000.0f)
        MovingShot(35, kStandardAnchor, 2800.0f, Vector3(-1100.0f, 200.0f, 400.0f), 40.0f, 0.0f),
            CurrentAtTargets(true);
    else
        chosen = false;
    if (chosen)
        lCCSpecialCam = true;
}

// A moving shot's anchor, distance, offset and view, a row of the tables
// below: a row taken is then a call with the row and its time, and the
// frame's tests of the leader against the marks lie close together instead
// of among the stores of forty rows.
struct MainF::ShotRow
{
    Vector3 anchor;
    float distance;
    Vector3 adj;
    float view;
};

[[gnu::noinline]] void MainF::MovingShot(int32_t value, const ShotRow& row, float seconds)
{
    MovingShot(value, row.anchor, row.distance, row.adj, row.view, seconds);
}

// The running shots of the leader's distance h. The race's round and run
// distances are read through the frame's rows: checked, or from arrays
// already found to hold them.
template <class Rows>
void MainF::RunningShotsOn(float h, const Rows& rows)
{
    using Row = ShotRow;
    constexpr Vector3 a = kStandardAnchor;
    static constexpr Row k12{a, 2000.0f, Vector3(-1300.0f, 200.0f, 300.0f), 40.0f};
    static constexpr Row k13{a, 2000.0f, Vector3(-1500.0f, 200.0f, 0.0f), 40.0f};
    static constexpr Row k14{a, 2000.0f, Vector3(-1800.0f, 200.0f, -200.0f), 40.0f};
    static constexpr Row k15{a, 2000.0f, Vector3(-1800.0f, 200.0f, -1000.0f), 40.0f};
    static constexpr Row k16{a, 2000.0f, Vector3(-2500.0f, 200.0f, -1000.0f), 40.0f};
    static constexpr Row k17{a, 2000.0f, Vector3(-2800.0f, 200.0f, -800.0f), 40.0f};
    static constexpr Row k18{a, 2000.0f, Vector3(-2100.0f, 200.0f, 200.0f), 40.0f};
    static constexpr Row k19{a, 2000.0f, Vector3(-1700.0f, 200.0f, 0.0f), 40.0f};
    static constexpr Row k20{a, 2800.0f, Vector3(-300.0f, 200.0f, 750.0f), 45.0f};
    static constexpr Row k21{a, 2800.0f, Vector3(-300.0f, 200.0f, 750.0f), 40.0f};
    static constexpr Row k38{a, 2000.0f, Vector3(-1500.0f, 200.0f, 200.0f), 40.0f};
    static constexpr Row k38Wide{a, 2000.0f, Vector3(-1500.0f, 200.0f, -650.0f), 50.0f};
    static constexpr Row k39{a, 2000.0f, Vector3(-1800.0f, 200.0f, -800.0f), 40.0f};
    static constexpr Row k40{a, 2000.0f, Vector3(-1200.0f, 200.0f, -300.0f), 40.0f};
    static constexpr Row k41{a, 2000.0f, Vector3(-1500.0f, 200.0f, 200.0f), 40.0f};
    static constexpr Row k42{a, 2000.0f, Vector3(-1500.0f, 200.0f, 600.0f), 40.0f};
    static constexpr Row k43{a, 2800.0f, Vector3(-500.0f, 200.0f, 700.0f), 40.0f};
    static constexpr Row k43Middle{a, 2800.0f, Vector3(0.0f, 200.0f, 700.0f), 40.0f};
    static constexpr Row k21Close{Vector3(10000.0f, 4000.0f, 50000.0f), 1200.0f, Vector3(-300.0f, 180.0f, 0.0f), 30.0f};
    static constexpr Row k22Dirt{a, 2800.0f, Vector3(0.0f, 200.0f, 800.0f), 40.0f};
    static constexpr Row k22Turf{a, 2800.0f, Vector3(-100.0f, 200.0f, 1000.0f), 40.0f};
    static constexpr Row k23Dirt{a, 2600.0f, Vector3(-200.0f, 200.0f, 1400.0f), 40.0f};
    static constexpr Row k23Turf{a, 2600.0f, Vector3(-100.0f, 200.0f, 1700.0f), 40.0f};
    static constexpr Row k24Dirt{a, 2300.0f, Vector3(0.0f, 200.0f, 700.0f), 30.0f};
    static constexpr Row k24Turf{a, 2300.0f, Vector3(-100.0f, 200.0f, 600.0f), 30.0f};
    static constexpr Row k25{a, 2000.0f, Vector3(-400.0f, 200.0f, 0.0f), 30.0f};
    static constexpr Row k26{a, 2200.0f, Vector3(-800.0f, 200.0f, 0.0f), 30.0f};
    static constexpr Row k27Straight{a, 2400.0f, Vector3(-600.0f, 200.0f, 0.0f), 40.0f};
    static constexpr Row k27{a, 2400.0f, Vector3(-600.0f, 200.0f, -200.0f), 40.0f};
    static constexpr Row k28{a, 2800.0f, Vector3(-600.0f, 200.0f, -200.0f), 40.0f};
    static constexpr Row k29Close{Vector3(18000.0f, 1500.0f, 100000.0f), 1500.0f, Vector3(0.0f, 100.0f, -300.0f), 30.0f};
    static constexpr Row k29{a, 2800.0f, Vector3(-800.0f, 200.0f, 0.0f), 40.0f};
    static constexpr Row k30{a, 2800.0f, Vector3(0.0f, 0.0f, 0.0f), 50.0f};

    const float E = RunV::gRacDistance * 100.0f;
    const float* const marks = TenMarks();
    const float L10 = marks[10];
    const float R = rows.Round()[1];
    const float P = rows.RunDistance(4);
    const bool special = RunV::gRacType > 0;
    const bool replay = RunV::gRacMode == 2;
    // A row holds the leader from its start to its end, both ends in: the
    // two comparisons are joined before the one branch of the row (neither
    // has an effect, so both are made).
    const auto in = [h](float from, float to) { return (from <= h) & (h <= to); };

    // The far bend of long turf races. Its rows lie from L10 - 140000 or
    // R - 5000 on (the lowest start of a row) up to L10 - 50001 or R + 28000
    // (the highest end): a leader beyond both ends (or before both starts)
    // is in none of them. The four comparisons are joined likewise.
    const bool beyond = (h > L10 - 50001.0f) & (h > R + 28000.0f);
    const bool before = (h < L10 - 140000.0f) & (h < R - 5000.0f);
    if (Turf() && RunV::gRacDistance >= 2000.0f && !(beyond | before))
    {
        if (in(L10 - 140000.0f, L10 - 120001.0f))
            MovingShot(12, k12, 5.0f);
        else if (in(L10 - 120001.0f, L10 - 100001.0f))
            MovingShot(13, k13, Race(2200.0f) ? 4.0f : 5.0f);
        else if (in(L10 - 100001.0f, R - 5000.0f) && Race(2000.0f) && special && h < 3000.0f) [[unlikely]]
            FixedShot(0, Vector3(2973.777f, 76.81837f, 93586.47f), Vector3(2973.516f, 76.81143f, 93585.5f), 40.0f),
                lCCSpecialCam = true;
        else if (in(L10 - 100001.0f, R - 5000.0f))
            MovingShot(14, k14, Race(2000.0f) && special ? 0.0f : 5.0f);
        else if (in(R - 5000.0f, R + 13000.0f))
            MovingShot(15, k15, 4.0f);
        else if (in(R + 13000.0f, R + 16000.0f))
            MovingShot(16, k16, 3.0f);
        else if (in(R + 16000.0f, R + 20000.0f))
            MovingShot(17, k17, 5.0f);
        else if (in(R + 20000.0f, R + 28000.0f))
            MovingShot(18, k18, 5.0f);
        else if (in(R + 28000.0f, L10 - 50001.0f))
            MovingShot(19, k19, 3.0f);
    }
    // The turf middle: short races start here.
    if (Turf())
    {
        if (in(L10 - 50001.0f, L10 - 40000.0f))
        {
            const bool cut = Race(1600.0f) || Race(1800.0f);
            MovingShot(20, k20, cut ? 0.0f : 5.0f);
            if (cut)
                CurrentAtTargets(true);
        }
        else if (in(L10 - 40000.0f, L10 - 10000.0f))
            MovingShot(21, k21, Race(1200.0f) || Race(1400.0f) ? 5.0f : 3.0f);
    }
    // The far bend of long dirt races.
    if (Dirt() && RunV::gRacDistance >= 1650.0f)
    {
        if (in(L10 - 100000.0f, L10 - 90000.0f))
            MovingShot(38, k38, 3.0f);
        else if (in(L10 - 90000.0f, R))
            MovingShot(38, k38Wide, Race(1800.0f) ? 6.0f : 4.0f);
        else if (in(R, R + 10000.0f))
            MovingShot(39, k39, 4.0f);
        else if (in(R + 10000.0f, R + 15000.0f))
            MovingShot(40, k40, 5.0f);
        else if (in(R + 15000.0f, R + 20000.0f))
            MovingShot(41, k41, 5.0f);
        else if (in(R + 20000.0f, R + 30000.0f))
            MovingShot(42, k42, 5.0f);
        else if (in(R + 30000.0f, L10 - 10000.0f))
            MovingShot(43, k43, 4.0f);
    }
    // The dirt middle.
    if (Dirt() && in(L10 - 20000.0f, L10 - 10000.0f))
        MovingShot(43, k43Middle, 4.0f);

    // The final stretch and the finish, for every race.
    if (in(L10 - 10000.0f, marks[8]) && special && Turf() && RunV::gRacDistance > 1200.0f && L10 - 12000.0f < h &&
        h < marks[9] - 5000.0f)
    {
        MovingShot(21, k21Close, 0.0f);
        lCCCurViewFrustum = lCCViewFrustum;
    }
    else if (in(L10 - 10000.0f, marks[8]))
    {
        MovingShot(22, Dirt() ? k22Dirt : k22Turf, Turf() && RunV::gRacDistance > 1200.0f && special ? 0.0f : 3.0f);
        lCCCurViewFrustum = lCCViewFrustum;
    }
    else if (in(marks[8], marks[7]))
        MovingShot(23, Dirt() ? k23Dirt : k23Turf, 7.0f);
    else if (in(marks[7], marks[6]))
        MovingShot(24, Dirt() ? k24Dirt : k24Turf, 4.0f);
    else if (in(marks[6], marks[5]))
        MovingShot(25, k25, 4.0f);
    else if (in(marks[5], P))
    {
        MovingShot(26, k26, Dirt() ? 5.0f : 3.0f);
        CapLateral(1200.0f);
    }
    else if (in(P, marks[3]))
    {
        MovingShot(27, Race(1000.0f) ? k27Straight : k27, lLast400 ? 0.0f : 3.0f);
        CapLateral(1100.0f);
    }
    else if (in(marks[3], marks[2]))
    {
        MovingShot(28, k28, 3.0f);
        CapLateral(1200.0f);
    }
    else if (in(marks[2], marks[1] + 5000.0f) && replay && special && Turf() && h < marks[1] + 2000.0f)
    {
        MovingShot(29, k29Close, 0.0f);
        lCCCurViewFrustum = lCCViewFrustum;
    }
    else if (in(marks[2], marks[1] + 5000.0f))
    {
        MovingShot(29, k29, Turf() && special ? 2.0f : 3.0f);
        if (replay)
        {
            lCCCurDistance = 1300.0f;
            lCCCurAdj = lCCAdj;
            lCCCurViewFrustum = lCCViewFrustum;
        }
        CapLateral(1600.0f);
    }
    else if (in(marks[1] + 5000.0f, E))
    {
        MovingShot(30, k30, 2.0f);
        CapLateral(1300.0f);
    }
    else if (h >= E) [[unlikely]]
    {
        // The finish: frozen on the plane past the post, where the last
        // moving frame left the camera and the track point.
        lCCCamStop = true;
        lCCCurViewFrustum = 50.0f;
        lCCOldPos.z = 100000.0f;
        lCCOldLookAt.z = 100000.0f;
        lCCSecond = 0.0f;
        lCCStatus = 31;
    }
}

template <class Rows>
void MainF::getViewerCamOn(const Rows& rows)
{
    lCCCamStop = false;
    lCCSpecialCam = false;
    lCCSecond = 0.0f;

    // The leader; ties and a field that has not moved go to the lower gate.
    lCCHorSortNo = 1;
    lCCTempHor = 0.0f;
    const int32_t field = RunV::gNoofRacingHorse;
    // A field the rows hold whole is walked in their distances, found to
    // hold it when they were taken; any other walks the array: the gates
    // it holds without a check each, and a field beyond them fails at the
    // first gate outside, as a checked walk does (the leader found so far
    // is kept first).
    const float* const taken = TakenField(rows, field);
    const float* hor = taken;
    int32_t held = field;
    if (taken == nullptr)
    {
        vx::Array<float>& distances = *RunV::gRacRunHor;
        hor = distances.begin();
        held = std::min(field, int32_t(distances.end() - distances.begin()) - 1);
    }
    float furthest = 0.0f;
    const int32_t leader = Furthest(hor, held, furthest);
    lCCHorSortNo = leader;
    lCCTempHor = furthest;
    if (field > held) [[unlikely]]
        static_cast<void>((*RunV::gRacRunHor)[held + 1]);
    // A leader further than 0 is the gate whose distance equals the
    // furthest, bit for bit (neither is a zero or not a number), and read
    // through the check it passes; only a field none of which has moved
    // reads its first gate.
    const float h = furthest > 0.0f ? furthest : (*RunV::gRacRunHor)[lCCHorSortNo];

    // In the last 400 m the track point follows the leader's lane (the
    // leader is one of the field, in the rows when they hold it).
    if (h <= rows.LastDistance(4))
        lCCHorVer = 0.0f;
    else
    {
        const float v = taken != nullptr ? rows.Ver(lCCHorSortNo) : mainf::CheckedRows::Ver(lCCHorSortNo);
        const float step = 200.0f * RunV::gTimeElapsed * 0.001f;
        if (lCCHorVer < v)
            lCCHorVer = lCCHorVer + step > v ? v : lCCHorVer + step;
        else if (lCCHorVer > v)
            lCCHorVer = lCCHorVer - step < v ? v : lCCHorVer - step;
    }

    // The opening shots choose one only in the first 5 m or on the three
    // turf distances whose rows hold by marks; any other frame goes to the
    // running shots, which read the 1000 m mark first as the opening shots
    // do (a short row of marks faults there, with nothing changed between).
    // The three distances are told by their range first: each equality is
    // a comparison of its own (with a not-a-number test), and a race of
    // another distance, every frame, takes the range's two alone.
    const float distance = RunV::gRacDistance;
    const bool byMarks = distance >= 1000.0f && distance <= 1800.0f &&
                         (distance == 1000.0f || distance == 1600.0f || distance == 1800.0f);
    if (h < 500.0f || (RunV::gRacLand == 1 && byMarks)) [[unlikely]]
        OpeningShots(h);
    if (!lCCSpecialCam && !lCCCamStop) [[likely]]
        RunningShotsOn(h, rows);

    // The replay's finish photo, once the finish shot has frozen the camera
    // on the finish line's plane. It is taken from where this frame places
    // the camera: from the last frame's place, short of that plane, the
    // post near the camera would stand in the picture ahead of runners
    // that have reached the line.
    const bool photo = !lTakePhoto && RunV::gRacMode == 2 && RunV::gRacStatus == 8 && h > Last(1) + 5000.0f &&
                       lCCOldLookAt.z == 100000.0f;
    if (photo) [[unlikely]]
        lTakePhoto = true;

    if (lCCCamStop) [[unlikely]]
    {
        RunV::gMainCamPos = ToScene(lCCOldPos);
        RunV::gMainCamLookAt = ToScene(lCCOldLookAt);
        scene->PlaceMainCamera(RunV::gMainCamPos, RunV::gMainCamLookAt, lCCCurViewFrustum / 2.0f);
        if (photo)
            scene->TakeFinishPhoto();
        return;
    }

    if (lCCOldStatus != lCCStatus) [[unlikely]]
    {
        lCCFlagDistance = RunF::CalFlagBySecond(lCCDistance, lCCCurDistance, lCCSecond);
        lCCFlagViewFrustum = RunF::CalFlagBySecond(lCCViewFrustum, lCCCurViewFrustum, lCCSecond);
        lCCFlagAdj.x = RunF::CalFlagBySecond(lCCAdj.x, lCCCurAdj.x, lCCSecond);
        lCCFlagAdj.y = RunF::CalFlagBySecond(lCCAdj.y, lCCCurAdj.y, lCCSecond);
        lCCFlagAdj.z = RunF::CalFlagBySecond(lCCAdj.z, lCCCurAdj.z, lCCSecond);
        lCCOldStatus = lCCStatus;
    }
    const float elapsed = RunV::gTimeElapsed;
    lCCCurDistance = RunF::CalNewCur(lCCDistance, lCCCurDistance, lCCFlagDistance, lCCSecond, elapsed);
    lCCCurViewFrustum = RunF::CalNewCur(lCCViewFrustum, lCCCurViewFrustum, lCCFlagViewFrustum, lCCSecond, elapsed);
    lCCCurAdj = mainf::EaseOffsets(lCCAdj, lCCCurAdj, lCCFlagAdj, lCCSecond, elapsed);

    MapOnTrackOn<true>(lCCHorSortNo, h, lCCHorVer, rows);
    const Vector3 lookAt = mainf::Coordinates(lCCNewLookAt);
    // A distance no float holds as a whole number (not a number, beyond the
    // 64-bit range) would make the truncation undefined; such a rig keeps
    // the camera on the track point. The one comparison is false for a
    // not-a-number and for both infinities too.
    const float away = lCCCurDistance;
    const int64_t d = std::fabs(away) < 9.0e18f ? int64_t(away) : 0;
    lCCNewPos = PubF::MovePointBetweenVector(lCCCamPosVector, lookAt, d);

    const Vector3 p = lCCNewPos + lCCCurAdj;
    const Vector3 q = lookAt + lCCCurAdj;
    RunV::gMainCamPos = ToScene(p);
    RunV::gMainCamLookAt = ToScene(q);
    scene->PlaceMainCamera(RunV::gMainCamPos, RunV::gMainCamLookAt, lCCCurViewFrustum / 2.0f);
    if (photo) [[unlikely]]
        scene->TakeFinishPhoto();

    lCCOldPos = lCCNewPos;
    lCCOldLookAt = lCCNewLookAt;
}

void MainF::getViewerCam() { getViewerCamOn(mainf::CheckedRows()); }

// The frame step's rows of the plain recording scene: the course and the
// field taken for the frame are the camera's (nothing the frame has run
// before the camera changes the race's settings or replaces an array).
template void MainF::getViewerCamOn(const mainf::FrameRows& rows);
