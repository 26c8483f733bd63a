// MainF's track position mapping, in line where every runner is mapped on
// every frame (the frame step) and out of line for the other callers
// (Game/MainFTrack.cpp): a runner's distance and lane become a point and
// heading on the oval of the turf or dirt course (two straights along z
// joined by two semicircular bends), on the straight course of the 1000 m
// turf race and on the pull-up path beyond the finish; every mapping also
// moves the gate's lane-change yaw.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>

#include "Game/MainF.h"
#include "Game/MainFRecording.h"
#include "Game/MainFSupport.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"

namespace mainf
{

// a < b ? a : b and a > b ? a : b, each as one minimum or maximum
// instruction rather than a branch: the instruction gives its second
// operand when the first is not less (greater), b itself for a NaN and for
// zeros of both signs, as the comparison does.
[[gnu::always_inline]] inline float LessOf(float a, float b)
{
#if defined(__SSE__) && defined(__GNUC__)
    // The single instruction on the scalars, without the vector set-up of
    // its intrinsic (which clears the other lanes first).
    asm("minss %1, %0" : "+x"(a) : "x"(b));
    return a;
#else
    return a < b ? a : b;
#endif
}
[[gnu::always_inline]] inline float GreaterOf(float a, float b)
{
#if defined(__SSE__) && defined(__GNUC__)
    asm("maxss %1, %0" : "+x"(a) : "x"(b));
    return a;
#else
    return a > b ? a : b;
#endif
}

// value > limit ? limit : value and value < limit ? limit : value: the
// lane-change yaw's runners take the branch one way or the other from
// frame to frame.
[[gnu::always_inline]] inline float AtMost(float value, float limit) { return LessOf(limit, value); }
[[gnu::always_inline]] inline float AtLeast(float value, float limit) { return GreaterOf(limit, value); }
// std::max(limit, value) and std::min(limit, value): the value where it is
// above (below) the limit, else the limit, also for a NaN value.
[[gnu::always_inline]] inline float MaxWithLimit(float limit, float value) { return GreaterOf(value, limit); }
[[gnu::always_inline]] inline float MinWithLimit(float limit, float value) { return LessOf(value, limit); }

// A bend's angle in degrees with its whole turns taken off: the remainder
// of its whole degrees by 360 plus its fraction. Below a full turn the
// remainder is the number itself, exactly: the library's remainder is only
// asked for more. An angle above 0 and below a full turn (every runner on a
// bend, which spans half a turn from its start) is its own whole degrees
// plus its fraction, both exact, and comes back as it is without the
// floor, the subtraction and the addition that the runner's long chain of
// the bend (its radius, angle, sine and cosine, place) would wait for; a
// zero, a negative or a larger angle, infinities and NaN take the steps
// (a negative zero comes back positive from them).
[[gnu::always_inline]] inline float InTurn(float a)
{
    if (a > 0.0f && a < 360.0f) [[likely]]
        return a;
    const float whole = std::floor(a);
    const float turns = std::fabs(whole) < 360.0f ? whole : std::fmod(whole, 360.0f);
    return turns + (a - whole);
}

// 1,200 to 2,400 m in steps of 200 m, the turf distances the oval maps:
// the runners of every race are mapped on every frame, and the seven
// comparisons with each distance were a good part of it. The answer is
// kept with the distance it is for (a NaN distance matches nothing kept,
// and is not a known one).
inline bool KnownTurfDistance(float raceDistance)
{
    static float asked = 0.0f;
    static bool known = false;
    if (raceDistance == asked)
        return known;
    const int32_t whole = raceDistance >= 1200.0f && raceDistance <= 2400.0f ? int32_t(raceDistance) : 0;
    known = whole != 0 && float(whole) == raceDistance && whole % 200 == 0;
    asked = raceDistance;
    return known;
}

// The race's constants of the mapping: the surface's lines, bends and
// centres, the distance's marks and the branches they choose, and the
// frame's yaw step. Made once a frame for the frame step's runners (what a
// runner's step calls changes no race setting) and once a call for every
// other mapping; each value is worked as the mapping worked it.
struct TrackShape
{
    bool oval = false, turf = false, straight = false, unmapped = false, farBendUsed = false;
    // The straight course or a turf distance the oval does not map.
    bool otherCourse = false;
    float halfRound = 0, home = 0, back = 0, farZ = 0, nearZ = 0, pullUp = 0, backAfter = 0;
    const VexelEngine::Vector3* farCentre = nullptr;
    const VexelEngine::Vector3* nearCentre = nullptr;
    // Where a runner maps at its shown distance, where its shown distance
    // begins to differ, where it has pulled up; the half height of a
    // runner; the lane-change yaw's step.
    float mapFrom, showFrom, pulledUp, halfHeight, yawStep;

    [[gnu::always_inline]] static TrackShape Of(const MainF& main)
    {
        TrackShape t;
        Fill(t, main);
        return t;
    }
    // The same values into a shape that holds the defaults' values or any
    // other shape's (the frame's rows take theirs in place, instead of a
    // shape made and then copied): every member is stored.
    [[gnu::always_inline]] static void Fill(TrackShape& t, const MainF& main)
    {
        const float raceDistance = RunV::gRacDistance;
        t.mapFrom = (raceDistance - 10.0f) * 100.0f;
        t.showFrom = RunV::gRacDistance * 100.0f - 5000.0f;
        t.pulledUp = RunV::gRacDistance * 100.0f + 2000.0f;
        t.halfHeight = RunV::gRunHorseActualHeight / 2.0f;
        t.yawStep = 20.0f * RunV::gTimeElapsed * 0.001f;
        t.oval = RunV::gRacLand == 1 || RunV::gRacLand == 3;
        if (!t.oval)
        {
            t.turf = t.straight = t.unmapped = t.farBendUsed = t.otherCourse = false;
            t.halfRound = t.home = t.back = t.farZ = t.nearZ = t.pullUp = t.backAfter = 0;
            t.farCentre = t.nearCentre = nullptr;
            return;
        }
        const bool turf = RunV::gRacLand == 1;
        t.turf = turf;
        t.halfRound = turf ? RunV::gRunGrassHalfRoundLenght : RunV::gRunDirtHalfRoundLenght;
        t.home = turf ? 2980.0f : 7137.0f;
        t.back = turf ? 31782.4f : 27625.0f;
        t.farZ = turf ? 105000.0f : 104500.0f;
        t.nearZ = turf ? 55000.0f : 55500.0f;
        t.farCentre = turf ? &main.lOrigin2 : &main.lOrigin4;
        t.nearCentre = turf ? &main.lOrigin1 : &main.lOrigin3;
        t.pullUp = raceDistance * 100.0f + (turf ? 5000.0f : 4500.0f);
        t.backAfter = turf ? 50000.0f : 49000.0f;
        t.farBendUsed = !turf || raceDistance >= 2000.0f;
        t.straight = turf && raceDistance == 1000.0f;
        t.unmapped = turf && !t.straight && !KnownTurfDistance(raceDistance);
        t.otherCourse = t.straight || t.unmapped;
    }
};

// The scene calls of a runner's frame step through the scene's interface,
// the scene read afresh for each call.
struct SceneCalls
{
    MainF& main;
    void PlaceRunner(int32_t g, const VexelEngine::Vector3& position, float yaw) const
    {
        main.scene->PlaceRunner(g, position, yaw);
    }
    bool MayBePlaying(int32_t g) const { return main.scene->MayBePlaying(g, false); }
    void CrossFadeRunners(int32_t g, const std::string& horse, const std::string& rider, float fade) const
    {
        main.scene->CrossFadeRunners(g, horse, rider, fade);
    }
    void SetRunnerClipSpeeds(int32_t g, const std::string* horse, const std::string* rider, float speed) const
    {
        main.scene->SetRunnerClipSpeeds(g, horse, rider, speed);
    }
};

// The same calls made in line on the plain recording scene (its type and
// no other: a scene derived from it may do more) that keeps every gate of
// the field taken, with the recording scene's own bodies. What it records
// does not move the race's scene.
struct RecordingCalls
{
    RecordingRaceScene* scene;
    [[gnu::always_inline]] void PlaceRunner(int32_t g, const VexelEngine::Vector3& position, float yaw) const
    {
        recording::PlaceRunner<true>(*scene, g, position, yaw);
    }
    [[gnu::always_inline]] bool MayBePlaying(int32_t g) const
    {
        return recording::MayBePlaying<true>(*scene, g, false);
    }
    [[gnu::always_inline]] void CrossFadeRunners(int32_t g, const std::string& horse, const std::string& rider,
                                                 float) const
    {
        recording::CrossFadeRunners<true>(*scene, g, horse, rider);
    }
    [[gnu::always_inline]] void SetRunnerClipSpeeds(int32_t g, const std::string* horse, const std::string* rider,
                                                    float speed) const
    {
        recording::SetRunnerClipSpeeds<true>(*scene, g, horse, rider, speed);
    }
};

// The runner arrays of the frame step, each element read through its
// array's own check (a missing array or an index out of range faults).
struct CheckedRows
{
    static SceneCalls Scene(MainF& main) { return {main}; }
    static TrackShape Shape(const MainF& main) { return TrackShape::Of(main); }
    static float& Hor(int32_t g) { return At(RunV::gRacRunHor, g); }
    static float& ActualHor(int32_t g) { return At(RunV::gRacRunActualHor, g); }
    static float& Ver(int32_t g) { return At(RunV::gRacRunVer, g); }
    static float& TempVer(int32_t g) { return At(RunV::gRacRunTempVer, g); }
    static float& TempHor(int32_t g) { return At(RunV::gRacRunTempHor, g); }
    static float& CurSpeed(int32_t g) { return At(RunV::gRacRunCurSpeed, g); }
    static float& CurSpeedOf(int32_t g) { return At(RunV::gRacRunCurSpeed, g); }
    static float FastestSpeed(int32_t fastest, float own)
    {
        return fastest >= 1 && fastest <= RunV::gNoofRacingHorse ? CurSpeedOf(fastest) : own;
    }
    // Whether the action numbers a runner's fade has just written are still
    // its numbers when its clip speeds are set (no: they are read again).
    static constexpr bool FadeStands() { return false; }
    // The runner's clip speed worked for the whole field before its
    // animation (none: each runner's is worked in its turn).
    static constexpr bool KeptSpeed(int32_t, float&) { return false; }
    // The runner's action numbers worked for the whole field before its
    // animation (none: each runner's are worked in its turn).
    static constexpr bool KeptActions(int32_t, int32_t&, int32_t&) { return false; }
    static bool& FirstTime(int32_t g) { return At(RunV::gHorseAnimationFirstTime, g); }
    static int32_t& Image(int32_t g) { return At(RunV::gRacRunImageNo, g); }
    static int32_t& HorseAction(int32_t g) { return At(RunV::gRacRunHorseActionNo, g); }
    static int32_t& RiderAction(int32_t g) { return At(RunV::gRacRunJockeyActionNo, g); }
    static const vx::Array<float>& Round() { return *RunV::gRacRoundDistance; }
    static float LastDistance(int32_t k) { return At(RunV::gRacLastDistance, k); }
    static float RunDistance(int32_t k) { return At(RunV::gRacRunDistance, k); }
    template <class Names>
    static const std::string& HorseClip(Names& names, int32_t action)
    {
        return names.Clip(RunV::gRunHorseAction, action);
    }
    template <class Names>
    static const std::string& RiderClip(Names& names, int32_t action)
    {
        return names.Clip(RunV::gRunJockeyAction, action);
    }
};

// The frame rows' track shape as the last frame took it and what it was
// worked from (FrameRows::Take compares them on every frame).
struct KeptShape
{
    TrackShape shape;
    const MainF* main = nullptr;
    int32_t land = 0;
    uint32_t distance = 0, height = 0, grassRound = 0, dirtRound = 0;

    // The shape of the race's settings now and what it is worked from,
    // out of line: taken on a race's first frame only.
    [[gnu::noinline]] void Take(const MainF& game)
    {
        TrackShape::Fill(shape, game);
        main = &game;
        land = RunV::gRacLand;
        distance = std::bit_cast<uint32_t>(RunV::gRacDistance);
        height = std::bit_cast<uint32_t>(RunV::gRunHorseActualHeight);
        grassRound = std::bit_cast<uint32_t>(RunV::gRunGrassHalfRoundLenght);
        dirtRound = std::bit_cast<uint32_t>(RunV::gRunDirtHalfRoundLenght);
    }
};

// The same elements taken once a frame for the field of runners 1 to last
// (and the race's distances 1 to 4): Take gives false unless every array
// holds them, and the frame then reads them checked, so a fault surfaces
// where it did. The arrays are kept across the scene's calls, which may
// change an element but never replace or resize an array; every value is
// still read where the checked reads read it.
struct FrameRows
{
    float *hor, *actualHor, *ver, *tempVer, *tempHor, *curSpeed;
    bool* firstTime;
    int32_t *image, *horseAction, *riderAction;
    const float *round, *lastDistance, *runDistance;
    int32_t last;
    TrackShape shape;
    // The clip tables' texts and lengths (none and 0 without a table).
    const vx::String *horseClips, *riderClips;
    int32_t horseClipCount, riderClipCount;

    bool Take(int32_t field, const MainF& main)
    {
        if (!HoldsShape(main)) [[unlikely]]
            return TakeWithShape(field, main);
        shape = kept.shape;
        shape.yawStep = 20.0f * RunV::gTimeElapsed * 0.001f;
        last = field;
        Table(RunV::gRunHorseAction, horseClips, horseClipCount);
        Table(RunV::gRunJockeyAction, riderClips, riderClipCount);
        return field >= 0 && Of(RunV::gRacRunHor, field, hor) && Of(RunV::gRacRunActualHor, field, actualHor) &&
               Of(RunV::gRacRunVer, field, ver) && Of(RunV::gRacRunTempVer, field, tempVer) &&
               Of(RunV::gRacRunTempHor, field, tempHor) && Of(RunV::gRacRunCurSpeed, field, curSpeed) &&
               Of(RunV::gHorseAnimationFirstTime, field, firstTime) && Of(RunV::gRacRunImageNo, field, image) &&
               Of(RunV::gRacRunHorseActionNo, field, horseAction) &&
               Of(RunV::gRacRunJockeyActionNo, field, riderAction) && Of(RunV::gRacRoundDistance, 4, round) &&
               Of(RunV::gRacLastDistance, 4, lastDistance) && Of(RunV::gRacRunDistance, 4, runDistance);
    }
    const TrackShape& Shape(const MainF&) const { return shape; }
    static SceneCalls Scene(MainF& main) { return {main}; }
    float& Hor(int32_t g) const { return hor[g]; }
    float& ActualHor(int32_t g) const { return actualHor[g]; }
    float& Ver(int32_t g) const { return ver[g]; }
    float& TempVer(int32_t g) const { return tempVer[g]; }
    float& TempHor(int32_t g) const { return tempHor[g]; }
    float& CurSpeed(int32_t g) const { return curSpeed[g]; }
    // Any runner of the field as the race counts it now, which a scene
    // could have made larger than the field taken.
    float& CurSpeedOf(int32_t g) const { return g <= last ? curSpeed[g] : CheckedRows::CurSpeedOf(g); }
    // The speed of the race's fastest runner, a runner's own where the race
    // names none of its field.
    float FastestSpeed(int32_t fastest, float own) const
    {
        return fastest >= 1 && fastest <= RunV::gNoofRacingHorse ? CurSpeedOf(fastest) : own;
    }
    static constexpr bool FadeStands() { return false; }
    static constexpr bool KeptSpeed(int32_t, float&) { return false; }
    static constexpr bool KeptActions(int32_t, int32_t&, int32_t&) { return false; }
    bool& FirstTime(int32_t g) const { return firstTime[g]; }
    int32_t& Image(int32_t g) const { return image[g]; }
    int32_t& HorseAction(int32_t g) const { return horseAction[g]; }
    int32_t& RiderAction(int32_t g) const { return riderAction[g]; }
    const float* Round() const { return round; }
    float LastDistance(int32_t k) const { return lastDistance[k]; }
    float RunDistance(int32_t k) const { return runDistance[k]; }
    template <class Names>
    const std::string& HorseClip(Names& names, int32_t action) const
    {
        return names.ClipOf(horseClips, horseClipCount, RunV::gRunHorseAction, action);
    }
    template <class Names>
    const std::string& RiderClip(Names& names, int32_t action) const
    {
        return names.ClipOf(riderClips, riderClipCount, RunV::gRunJockeyAction, action);
    }

private:
    // The shape but for its yaw step is the same on every frame of a race,
    // and filling it was a good part of taking the rows: it is kept with
    // what it was worked from (the surface, the distance, the runner's
    // height and the two half rounds, bit for bit, and the game whose
    // centres it points at), compared on every frame and worked anew when
    // any differs. The yaw step follows the frame's time, worked each frame.
    // One for the program, made before the first frame (no test of its
    // making on each one).
    static inline KeptShape kept;
    [[gnu::always_inline]] bool HoldsShape(const MainF& main) const
    {
        const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
        return kept.main == &main && kept.land == RunV::gRacLand && kept.distance == bits(RunV::gRacDistance) &&
               kept.height == bits(RunV::gRunHorseActualHeight) &&
               kept.grassRound == bits(RunV::gRunGrassHalfRoundLenght) &&
               kept.dirtRound == bits(RunV::gRunDirtHalfRoundLenght);
    }
    // Out of line, and then the rows taken as on any frame: the frame's own
    // take keeps no frame of its own for the call.
    [[gnu::noinline]] bool TakeWithShape(int32_t field, const MainF& main)
    {
        kept.Take(main);
        return Take(field, main);
    }
    static void Table(const vx::Ref<vx::Array<vx::String>>& table, const vx::String*& texts, int32_t& count)
    {
        vx::Array<vx::String>* array = table.Get();
        texts = array != nullptr ? array->begin() : nullptr;
        count = array != nullptr ? array->Length() : 0;
    }
    // RunF::Unchecked of a last already known not to be negative, without
    // a second test of the elements it gives.
    template <class T, class E>
    static bool Of(const vx::Ref<vx::Array<T>>& array, int32_t last, E*& elements)
    {
        vx::Array<T>* const values = array.Get();
        if (values == nullptr || last >= values->Length())
            return false;
        elements = values->begin();
        return true;
    }
};

// A clip table's names by action number as the frame has found them. Kept
// only while the recording scene takes the calls: it changes no clip table,
// and nothing else the frame step calls does, so a name found once stands
// for the rest of the frame. Only when every text of the table has its
// name's place at the frame's start: a later look-up then moves no name.
// The names found are marked by one bit each, so that a frame's start
// forgets them with one store.
template <size_t N>
struct FoundClips
{
    static_assert(N <= 32, "one bit of the marks for each action number");
    const std::string* found[N];
    uint32_t marks;
    bool keep;

    void Start(bool keepNames)
    {
        marks = 0;
        keep = keepNames;
    }
    template <class Names>
    [[gnu::always_inline]] const std::string& Clip(Names& names, const vx::String* entries, int32_t length,
                                                   const vx::Ref<vx::Array<vx::String>>& table, int32_t action)
    {
        const bool held = uint32_t(action) < N;
        if (held && (marks >> action & 1u) != 0) [[likely]]
            return *found[action];
        const std::string& name = names.ClipOf(entries, length, table, action);
        if (held && keep)
        {
            found[action] = &name;
            marks |= 1u << action;
        }
        return name;
    }
};

// The frame's rows (taken as FrameRows takes them, and read as them by any
// other scene), with the recording scene's calls in line and the clip names
// found in the frame once Record has given the scene (one that keeps every
// gate of the field, recording::HoldsGates, on rows whose horse's and
// rider's action numbers are two arrays, SeparateActions).
struct RecordingRows : FrameRows
{
    RecordingCalls calls;
    // The action tables' lengths: 12 and 18 numbers (a longer table's
    // further names are looked up each time).
    mutable FoundClips<12> horseFound;
    mutable FoundClips<18> riderFound;

    template <class Names>
    void Record(RecordingRaceScene& scene, const Names& horseNames, const Names& riderNames)
    {
        calls.scene = &scene;
        horseFound.Start(horseNames.names.size() >= size_t(horseClipCount));
        riderFound.Start(riderNames.names.size() >= size_t(riderClipCount));
    }
    const RecordingCalls& Scene(const MainF&) const { return calls; }
    // The fade's action numbers stand for the runner's clip speeds: between
    // the two the recording scene's calls and the rest of the step store no
    // number of the race (its clip names are the scene's own strings), and
    // the horse's and the rider's numbers are two arrays (SeparateActions),
    // so the numbers read back are the numbers the fade wrote.
    static constexpr bool FadeStands() { return true; }
    // The usual field's clip speeds, worked for all runners at once once
    // the runners are mapped and the camera placed (KeepSpeeds), where
    // nothing the animation does changes what they are worked from.
    float speeds[runnerbits::kUsualField + 1];
    bool speedsKept = false;
    bool KeptSpeed(int32_t g, float& s) const
    {
        if (!speedsKept)
            return false;
        s = speeds[g];
        return true;
    }
    // The usual field's action numbers, worked for all runners at once
    // before the animation (MainF::KeepActions) from values no runner's
    // animation changes: a runner whose bit is set is past the line, not in
    // its first frame and not the player's runner on the riding screen (the
    // one whose whip may sound), and its fade goes to these numbers. The
    // numbers (1 to 12) are kept a byte a runner, runner 1 first, stored
    // eight at once: the held runners' pass reads each runner's numbers
    // with one load, and the animation's stores all eight with one.
    static_assert(runnerbits::kUsualField == 8, "the field's numbers stored as one word of eight bytes");
    alignas(8) uint8_t keptHorse[runnerbits::kUsualField] = {}, keptRider[runnerbits::kUsualField] = {};
    uint32_t actionsKept = 0;
    // The kept runners' numbers as sets, one bit a number (of 0 to 15).
    uint32_t keptHorseSet = 0, keptRiderSet = 0;
    bool KeptActions(int32_t g, int32_t& horse, int32_t& rider) const
    {
        const uint32_t k = uint32_t(g) - 1u;
        if (k >= uint32_t(runnerbits::kUsualField) || (actionsKept >> k & 1u) == 0)
            return false;
        horse = keptHorse[k];
        rider = keptRider[k];
        return true;
    }
    bool SeparateActions() const { return horseAction != riderAction; }
    // Nothing the frame step calls on the recording scene counts the field
    // anew, so the race's field is the field taken for the whole frame: a
    // runner of it is one of the runners taken.
    float FastestSpeed(int32_t fastest, float own) const
    {
        return uint32_t(fastest) - 1u < uint32_t(last) ? curSpeed[fastest] : own;
    }
    template <class Names>
    [[gnu::always_inline]] const std::string& HorseClip(Names& names, int32_t action) const
    {
        return horseFound.Clip(names, horseClips, horseClipCount, RunV::gRunHorseAction, action);
    }
    template <class Names>
    [[gnu::always_inline]] const std::string& RiderClip(Names& names, int32_t action) const
    {
        return riderFound.Clip(names, riderClips, riderClipCount, RunV::gRunJockeyAction, action);
    }
};
}

// In line: every runner on a bend comes here on every frame, from the one
// mapping below.
[[gnu::always_inline]] inline void MainF::Bend(float d, float start, VexelEngine::Vector3 centre, float radiusX,
                                               float radiusZ, bool far, float w, float halfRound, float& x, float& z,
                                               float& heading) const
{
    const float pi = RunV::gPI;
    float arc = (d - start) * (halfRound + w * pi) / halfRound;
    // The distance from the centre to the lane's point, worked here as the
    // vector's length is (every runner on a bend comes here every frame).
    const float dx = radiusX - centre.x, dz = radiusZ - centre.z;
    const float radius = std::sqrt(dx * dx + dz * dz);
    const float a = mainf::InTurn(arc / (2.0f * pi * radius) * 360.0f);
    const float turn = far ? a + 90.0f : a - 90.0f;
    const float angle = turn / 180.0f * pi;
    x = centre.x - radius * std::sin(angle);
    z = centre.z - radius * std::cos(angle);
    heading = far ? a + 180.0f : a;
}

template <bool lCalPosOnly>
[[gnu::always_inline]] inline void MainF::MapOnTrack(int32_t g, float lPosHor, float lPosVer)
{
    MapOnTrackOn<lCalPosOnly>(g, lPosHor, lPosVer, mainf::CheckedRows());
}

template <bool lCalPosOnly, class Rows>
[[gnu::always_inline]] inline void MainF::MapOnTrackOn(int32_t g, float lPosHor, float lPosVer, const Rows& rows)
{
    VexelEngine::Vector3 point;
    float yaw;
    MapOnTrackOn<lCalPosOnly>(g, lPosHor, lPosVer, rows, point, yaw);
}

// point and turned are the point and the heading's yaw stored for the runner
// (the point only where the mapping places the look-at point).
template <bool lCalPosOnly, class Rows>
[[gnu::always_inline]] inline void MainF::MapOnTrackOn(int32_t g, float lPosHor, float lPosVer, const Rows& rows,
                                                       VexelEngine::Vector3& point, float& turned)
{
    decltype(auto) shape = rows.Shape(*this);
    float d, w;
    // The runner's distance and lane, read once: the mapping writes neither.
    // A runner's distance is the caller's read of its element (lPosHor).
    float hor = 0.0f, ver = 0.0f;
    if (lCalPosOnly)
        d = lPosHor, w = lPosVer;
    else
    {
        hor = lPosHor;
        d = hor < shape.mapFrom ? hor - 215.0f : rows.ActualHor(g);
        ver = rows.Ver(g);
        w = ver + shape.halfHeight;
    }

    float x = 0, z = 0, heading = 0;
    decltype(auto) round = rows.Round();
    if (shape.oval)
    {
        const float halfRound = shape.halfRound;
        const float home = shape.home - w;
        const float backLine = shape.back + w;
        const float farZ = shape.farZ, nearZ = shape.nearZ, pullUp = shape.pullUp;
        // The bend the runner is on, if any (its start, centre and the
        // centre's line), mapped by the one bend below: most runners of
        // every frame are on one of the three. The pull-up path and the
        // courses the oval's marks do not map are the rare cases, kept
        // out of the running runner's way.
        const VexelEngine::Vector3* centre = nullptr;
        float start = 0, centreZ = 0;
        bool far = true;
        if (d > pullUp) [[unlikely]]
        {
            lGateHide = true;
            if (d <= pullUp + halfRound)
                centre = shape.farCentre, start = pullUp, centreZ = farZ;
            else
                x = backLine, z = nearZ + (pullUp + halfRound + shape.backAfter - d), heading = 0;
        }
        else if (shape.otherCourse) [[unlikely]]
        {
            if (shape.straight)
                x = home, z = d, heading = 180;
        }
        else if (d > round[4])
            x = home, z = nearZ + (d - round[4]), heading = 180;
        else if (d < round[3] && shape.farBendUsed && d < round[1])
            x = home, z = farZ - (round[1] - d), heading = 180;
        else if (d < round[3] && shape.farBendUsed && d <= round[2])
            centre = shape.farCentre, start = round[1], centreZ = farZ;
        else if (d < round[3])
            x = backLine, z = nearZ + (round[3] - d), heading = 0;
        else
            centre = shape.nearCentre, start = round[3], centreZ = nearZ, far = false;
        if (centre != nullptr)
            Bend(d, start, *centre, backLine, centreZ, far, w, halfRound, x, z, heading);
    }

    // The lane-change yaw: builds up while the runner changes lane, dies
    // away while it runs on in its lane.
    const float r = shape.yawStep;
    float& yaw = lHorseLRRotY[size_t(g)];
    float& lastVer = rows.TempVer(g);
    float& lastHor = rows.TempHor(g);
    if (lCalPosOnly)
    {
        ver = rows.Ver(g);
        hor = rows.Hor(g);
    }
    // A lane change (the lane read differs from the one kept, a NaN in
    // neither) is the rare case: one comparison tells it from the runner
    // running on in its lane, and the change's direction is asked only then.
    if (lastVer > ver || lastVer < ver) [[unlikely]]
    {
        if (lastVer > ver)
            yaw = mainf::AtMost(yaw + r, 2.0f);
        else
            yaw = mainf::AtLeast(yaw - r, -2.0f);
        lastVer = ver;
    }
    else if (lastHor != hor)
    {
        if (yaw > 0.0f)
            yaw = mainf::AtLeast(yaw - r, 0.0f);
        else if (yaw < 0.0f)
            yaw = mainf::AtMost(yaw + r, 0.0f);
        lastHor = hor;
    }

    point = VexelEngine::Vector3(x, 0.0f, z);
    turned = heading + yaw;
    if (lCalPosOnly)
        lCCNewLookAt = point;
    else
    {
        lHorsePos[size_t(g)] = point;
        lHorseRot[size_t(g)].y = turned;
        // The chase camera follows the course, not the lane-change sway.
        lHorseCamRot[size_t(g)].y = heading;
    }
}

// Every runner on every frame: the shown distance and the mapping in one
// body, which reads the runner's distance once.
[[gnu::always_inline]] inline void MainF::MapRunner(int32_t g) { MapRunnerOn(g, mainf::CheckedRows()); }

template <class Rows>
[[gnu::always_inline]] inline void MainF::MapRunnerOn(int32_t g, const Rows& rows)
{
    VexelEngine::Vector3 point;
    float yaw;
    MapRunnerOn(g, rows, point, yaw);
}

template <class Rows>
[[gnu::always_inline]] inline void MainF::MapRunnerOn(int32_t g, const Rows& rows, VexelEngine::Vector3& point,
                                                      float& yaw)
{
    const float& element = rows.Hor(g);
    const float hor = element;
    // Shown apart from the runner's distance only near and past the finish.
    float shown = hor;
    if (hor >= rows.Shape(*this).showFrom) [[unlikely]]
        shown = hor - RunF::CalDispHor(g);
    rows.ActualHor(g) = shown;
    // The mapping reads the element again (the shown distance just written
    // could be it), without a second check: nothing between replaces the
    // array (the display offset only reads the runner's image).
    MapOnTrackOn<false>(g, element, 0, rows, point, yaw);
}
