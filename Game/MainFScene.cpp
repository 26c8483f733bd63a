// MainF's race scene step: the starting gate's place and turn, the frame
// step that places and animates every horse and rider where the race model
// puts them, the user's chase camera, the gate's removal once the field has
// left it, and the clips and clip speeds of horses and riders.
//
// A race-model point (x, y, z), in hundredths of a metre, stands at scene
// point (z, y, -x) / 100; a heading h turns a model to yaw h - 90.
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "Game/MainF.h"
#include "Game/MainFFieldMap.h"
#include "Game/MainFSupport.h"
#include "Game/MainFTrackMap.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

using VexelEngine::Vector3;

namespace
{
using mainf::At;

struct GateRow
{
    int32_t land;
    float distance;
    float (*x)();
    float (*z)();
    float zShift;
    float yaw;
};

// The scene point of a runner's mapped place: the mapping puts every runner
// on the ground (its point's height a positive zero, whose scene height is
// that zero divided by 100, a positive zero again), so only the two
// coordinates along the ground are divided, each as ScenePoint divides it.
[[gnu::always_inline]] inline Vector3 GroundPoint(const Vector3& p)
{
    return Vector3(p.z / 100.0f, 0.0f, p.x / -100.0f);
}

const GateRow kGateRows[] = {
    {1, 1000, [] { return RunV::gRunGrass1000StartX; }, [] { return RunV::gRunGrass1000StartZ; }, -140, 90},
    {1, 1200, [] { return RunV::gRunGrass1200StartX; }, [] { return RunV::gRunGrass1200StartZ; }, 140, 270},
    {1, 1400, [] { return RunV::gRunGrass1400StartX; }, [] { return RunV::gRunGrass1400StartZ; }, 140, 270},
    {1, 1600, [] { return RunV::gRunGrass1600StartX; }, [] { return RunV::gRunGrass1600StartZ; }, 140, 270},
    {1, 1800, [] { return RunV::gRunGrass1800StartX; }, [] { return RunV::gRunGrass1800StartZ; }, 140, 270},
    {1, 2000, [] { return RunV::gRunGrass2000StartX; }, [] { return RunV::gRunGrass2000StartZ; }, -140, 90},
    {1, 2200, [] { return RunV::gRunGrass2200StartX; }, [] { return RunV::gRunGrass2200StartZ; }, -140, 90},
    {1, 2400, [] { return RunV::gRunGrass2400StartX; }, [] { return RunV::gRunGrass2400StartZ; }, -140, 90},
    {3, 1200, [] { return RunV::gRunDirt1200StartX; }, [] { return RunV::gRunDirt1200StartZ; }, 140, 270},
    {3, 1650, [] { return RunV::gRunDirt1650StartX; }, [] { return RunV::gRunDirt1650StartZ; }, -140, 90},
    {3, 1800, [] { return RunV::gRunDirt1800StartX; }, [] { return RunV::gRunDirt1800StartZ; }, -140, 90},
    {3, 2000, [] { return RunV::gRunDirt2000StartX; }, [] { return RunV::gRunDirt2000StartZ; }, -140, 90},
};

// The number KeepActions gives a runner it does not keep: no kept runner has
// it (theirs are 1 to 12), so the held runners' pass refuses such a runner
// by its number, without a test of the kept runners' bits of its own.
constexpr int32_t kNotKept = 15;

// The action numbers of the usual field's runners (MainF::FadeRunnerOn's
// for a runner past the line in a later frame than its first), all eight
// at once and without a branch: a runner past the pull-up stops; at the low
// level a computer runner past the last 400 m drives (its rider on the
// side images 9 and 10 whip, else the left); any other runner takes its
// image's numbers, and outside images 2 to 12 stops or runs strongly by
// the last run mark. The distances, images, first-frame marks and marks
// are read before any runner is animated: a runner's animation stores its
// own action numbers and first-frame mark and the scene's clips, none of
// another runner's values nor a distance (an action array that is also the
// images' array changes only the image of the runner that has just read
// it), and a NaN distance is not past the line, so its runner keeps its
// own turn. The player's runner on the riding screen keeps its own turn
// too (its whip may sound).
void KeepActions(mainf::RecordingRows& rows)
{
    rows.actionsKept = 0;
#if defined(__AVX2__)
    if (rows.last != runnerbits::kUsualField)
        return;
    const auto all = [](float v) { return _mm256_set1_ps(v); };
    const auto each = [](int32_t v) { return _mm256_set1_epi32(v); };
    const bool low = PubF::gDisplayLevel == 0;
    const __m256 hor = _mm256_loadu_ps(rows.hor + 1);
    const __m256i lanes = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
    const __m256i player = _mm256_cmpeq_epi32(lanes, each(RunV::gRacUserControlHorse));
    uint64_t marks;
    std::memcpy(&marks, rows.firstTime + 1, sizeof marks);
    const __m256i later =
        _mm256_cmpeq_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(marks))), _mm256_setzero_si256());
    __m256i usual = _mm256_and_si256(later, _mm256_castps_si256(_mm256_cmp_ps(hor, _mm256_setzero_ps(), _CMP_GT_OQ)));
    if (RunV::gRacControlView)
        usual = _mm256_andnot_si256(player, usual);
    const __m256i pulled = _mm256_castps_si256(_mm256_cmp_ps(hor, all(rows.shape.pulledUp), _CMP_GT_OQ));
    const __m256i past = _mm256_castps_si256(_mm256_cmp_ps(hor, all(rows.lastDistance[4]), _CMP_GT_OQ));
    const __m256i home = low ? _mm256_andnot_si256(player, past) : _mm256_setzero_si256();
    const __m256i image = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.image + 1));
    // Images 2 to 12 by a look-up in two halves of eight numbers.
    const __m256i shown = _mm256_cmpgt_epi32(each(11), _mm256_sub_epi32(image, each(2)));
    const __m256i named = _mm256_and_si256(shown, _mm256_cmpgt_epi32(image, each(1)));
    const __m256i upper = _mm256_cmpgt_epi32(image, each(7));
    const auto look = [&](__m256i lo, __m256i hi) {
        return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, image), _mm256_permutevar8x32_epi32(hi, image),
                                  upper);
    };
    // Images 0 to 7, then 8 to 15 (images 0, 1 and 13 to 15 are not named).
    const __m256i lower = _mm256_setr_epi32(0, 0, 2, 8, 3, 4, 5, 6);
    const __m256i horseOf = look(lower, _mm256_setr_epi32(7, 8, 8, 8, 8, 0, 0, 0));
    const __m256i riderOf = look(lower, low ? _mm256_setr_epi32(7, 11, 11, 9, 9, 0, 0, 0)
                                            : _mm256_setr_epi32(7, 12, 11, 10, 9, 0, 0, 0));
    const __m256i strong = _mm256_castps_si256(_mm256_cmp_ps(hor, all(rows.runDistance[4]), _CMP_GT_OQ));
    const __m256i otherwise = _mm256_blendv_epi8(each(1), each(8), strong);
    const __m256i whips = _mm256_or_si256(_mm256_cmpeq_epi32(image, each(9)), _mm256_cmpeq_epi32(image, each(10)));
    const auto pick = [&](__m256i byImage, __m256i homeNumber) {
        const __m256i asShown = _mm256_blendv_epi8(otherwise, byImage, named);
        return _mm256_blendv_epi8(_mm256_blendv_epi8(asShown, homeNumber, home), each(1), pulled);
    };
    // A byte a runner, runner 1 first: each lane's low byte, the four of
    // each half side by side and the halves' words then side by side.
    const auto pack = [](__m256i numbers, uint8_t* to) {
        const __m128i low = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m256i bytes = _mm256_shuffle_epi8(numbers, _mm256_broadcastsi128_si256(low));
        const __m256i words = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(words));
    };
    const __m256i horseNumbers = pick(horseOf, each(8));
    const __m256i riderNumbers = pick(riderOf, _mm256_blendv_epi8(each(9), each(11), whips));
    const auto only = [&](__m256i numbers) { return _mm256_blendv_epi8(each(kNotKept), numbers, usual); };
    pack(only(horseNumbers), rows.keptHorse);
    pack(only(riderNumbers), rows.keptRider);
    // The numbers of the kept runners as sets, one bit a number (of 0 to
    // 15: sixteen bits), the horses' and the riders' in one pass: their bits
    // packed to sixteen-bit words (in each half of the vector the horses'
    // four, then the riders' four), or-ed across the halves, then within
    // each four.
    const auto bits = [&](__m256i numbers) { return _mm256_and_si256(_mm256_sllv_epi32(each(1), numbers), usual); };
    const __m256i both = _mm256_packus_epi32(bits(horseNumbers), bits(riderNumbers));
    __m128i sets = _mm_or_si128(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
    sets = _mm_or_si128(sets, _mm_srli_epi64(sets, 32));
    sets = _mm_or_si128(sets, _mm_srli_epi64(sets, 16));
    rows.keptHorseSet = uint32_t(_mm_extract_epi16(sets, 0));
    rows.keptRiderSet = uint32_t(_mm_extract_epi16(sets, 4));
    rows.actionsKept = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(usual)));
#endif
}

// Whether a scene's type is the plain recording scene's: its type record
// itself, found by its address (every frame asks, and the record's name,
// which the comparison of records reads, is a load further away), or a
// record of the same name.
[[gnu::always_inline]] inline bool IsRecordingScene(const std::type_info& type)
{
    return &type == &typeid(RecordingRaceScene) || type == typeid(RecordingRaceScene);
}

// Whether the arrays the field's mapping stores (the shown distances, the
// kept lanes and the kept distances) are other arrays than the marks and
// the speeds the runners' animation reads (the last and the run mark, every
// runner's speed: the fastest runner's is any runner's). A script may make
// such arrays one. Apart from them, a runner's animation reads nothing
// another runner's mapping writes (where the shown distances are the
// distances, a runner's mapping writes its own distance only, which its
// animation reads after it), so the field may be mapped first and animated
// after. An array holds its elements in its own block, so two arrays share
// an element only where they are one array; the elements the frame's rows
// have taken are compared as the words they stored, one compare and branch
// each (none is taken where the arrays are apart, as in every race).
[[gnu::always_inline]] inline bool MappingApart(const mainf::RecordingRows& rows)
{
    const auto other = [&rows](const float* place) {
        return place != rows.lastDistance && place != rows.runDistance && place != rows.curSpeed;
    };
    return other(rows.actualHor) && other(rows.tempVer) && other(rows.tempHor);
}

// The kept runners whose fade finds the recording scene already holding both
// clips of their kept action numbers (nearly every runner of nearly every
// frame), one bit a runner, runner 1 lowest; none while a clip may play (a
// kept runner whose horse holds a clip first asks whether it plays).
template <class Names>
[[gnu::always_inline]] inline uint32_t HeldClips(const mainf::RecordingRows& rows, Names& horseNames,
                                                 Names& riderNames)
{
    const RecordingRaceScene& scene = *rows.calls.scene;
    if (rows.actionsKept == 0 || scene.clipsPlaying)
        return 0;
    // Each number's name found once (a few numbers serve the whole field)
    // and kept as the comparison reads it: its size, and its first and last
    // eight bytes where it is a name of eight to sixteen bytes (the paired
    // fade's in-line comparison); any other name a size no held clip has,
    // so that a runner of its number is refused. Then every kept runner's
    // clips are compared with the names of its numbers, runner 1 first.
    struct Words
    {
        size_t size[16];
        uint64_t first[16], last[16];
        void Keep(int32_t action, const std::string& name)
        {
            const size_t n = name.size();
            size[action] = n >= 8 && n <= 16 ? n : ~size_t(0);
            if (n >= 8 && n <= 16)
            {
                std::memcpy(&first[action], name.data(), 8);
                std::memcpy(&last[action], name.data() + n - 8, 8);
            }
        }
        // A held clip of the name's size (eight to sixteen bytes) read as
        // the name's two words.
        bool HeldBy(const std::string& held, uint32_t action) const
        {
            const size_t n = size[action];
            if (held.size() != n)
                return false;
            uint64_t a, b;
            std::memcpy(&a, held.data(), 8);
            std::memcpy(&b, held.data() + n - 8, 8);
            return ((a ^ first[action]) | (b ^ last[action])) == 0;
        }
    };
    // The names are looked up in the tables themselves: the runners' turns
    // that may follow (on most frames none) find their own. The number of
    // a runner not kept has no name's size (were it a kept runner's number,
    // that runner's name would stand there, and the runner not kept is
    // still refused by the kept runners' bits at the end).
    Words horseWords, riderWords;
    horseWords.size[kNotKept] = riderWords.size[kNotKept] = ~size_t(0);
    for (uint32_t set = rows.keptHorseSet; set != 0; set &= set - 1u)
    {
        const int32_t action = std::countr_zero(set);
        horseWords.Keep(action,
                        horseNames.ClipOf(rows.horseClips, rows.horseClipCount, RunV::gRunHorseAction, action));
    }
    for (uint32_t set = rows.keptRiderSet; set != 0; set &= set - 1u)
    {
        const int32_t action = std::countr_zero(set);
        riderWords.Keep(action,
                        riderNames.ClipOf(rows.riderClips, rows.riderClipCount, RunV::gRunJockeyAction, action));
    }
    const uint32_t kept = rows.actionsKept;
    const std::string* horses = scene.horseClip.data() + 1;
    const std::string* riders = scene.riderClip.data() + 1;
    uint32_t refused = 0;
#pragma GCC unroll 8
    for (uint32_t k = 0; k < uint32_t(runnerbits::kUsualField); ++k, ++horses, ++riders)
        if (!horseWords.HeldBy(*horses, rows.keptHorse[k]) || !riderWords.HeldBy(*riders, rows.keptRider[k]))
            refused |= 1u << k;
    return kept & ~refused;
}

// The whole animation of the kept runners whose fade finds the recording
// scene already holding both clips of their kept action numbers (HeldClips),
// in one pass without a call before the other runners' turns: their numbers
// stored, the scene's clips left as they are (the paired fade's in-line
// comparison, which then copies nothing) and their kept clip speeds set.
// Only while no clip may play and with the field's clip speeds kept (the
// start's speeds take the scene's random value, drawn runner by runner).
// Gives the runners so animated, one bit a runner, runner 1 lowest; every
// other runner is animated in its turn afterwards.
//
// A runner's turn reads and writes its own runner's elements and its own
// gate's clips and speeds only: it stores its action numbers and first-frame
// mark (an action array that is also the images' array changes only its
// own runner's image, which KeepActions has read), and the whip's and the
// stop's records, which this pass neither makes nor reads, are lines and
// counts of their own; the clip names found stand for the whole frame. So
// the turns taken here ahead of the others read the values they read in
// their places, change none that another turn reads, and leave the scene
// keeping what it keeps runner by runner.
template <class Names>
[[gnu::always_inline]] inline uint32_t AnimateHeldRunners(const mainf::RecordingRows& rows, Names& horseNames, Names& riderNames)
{
#if defined(__AVX2__)
    RecordingRaceScene& scene = *rows.calls.scene;
    if (rows.actionsKept == 0 || !rows.speedsKept || scene.clipsPlaying)
        return 0;
    const uint32_t animated = HeldClips(rows, horseNames, riderNames);
    // The runners' stores, each to its own runner's element, made for all
    // of them at once: the action numbers, and the kept clip speed as the
    // recording scene sets it where both clips are named (the horse's and
    // the rider's speed).
    const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i mask = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int32_t(animated)), bit), bit);
    const auto numbers = [](const uint8_t* bytes) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
    };
    _mm256_maskstore_epi32(rows.horseAction + 1, mask, numbers(rows.keptHorse));
    _mm256_maskstore_epi32(rows.riderAction + 1, mask, numbers(rows.keptRider));
    const __m256 speed = _mm256_loadu_ps(rows.speeds + 1);
    _mm256_maskstore_ps(scene.horseSpeed.data() + 1, mask, speed);
    _mm256_maskstore_ps(scene.riderSpeed.data() + 1, mask, speed);
    return animated;
#else
    return 0;
#endif
}
}

const std::string& MainF::ClipNames::Convert(const vx::Ref<vx::Array<vx::String>>& table, int32_t action)
{
    static const std::string kNone;
    if (!table || action < 1 || action >= table->Length())
        return kNone;
    if (names.size() < size_t(table->Length()))
        names.resize(size_t(table->Length()));
    Name& name = names[size_t(action)];
    const vx::String& text = (*table)[action];
    name.text = text.Object();
    name.utf8 = text.ToUTF8();
    name.converted = true;
    return name.utf8;
}

Vector3 MainF::ScenePoint(const Vector3& p)
{
    using mainf::Coordinate;
    return Vector3(Coordinate(p.z) / 100.0f, Coordinate(p.y) / 100.0f, Coordinate(p.x) / -100.0f);
}

void MainF::SetGatePos()
{
    float yaw = 0.0f;
    for (const GateRow& row : kGateRows)
        if (RunV::gRacLand == row.land && RunV::gRacDistance == row.distance)
        {
            lGatePos = Vector3(row.x(), 0.0f, row.z() + row.zShift);
            yaw = row.yaw;
            break;
        }
    if (RunV::gRacLand == 2)
        scene->PlaceGate(Vector3(lGatePos.x / 100.0f, lGatePos.y / 100.0f, lGatePos.z / 100.0f), yaw + 270.0f);
    else
        scene->PlaceGate(ScenePoint(lGatePos), yaw - 90.0f);
}

void MainF::DevedaScr_RenderAll()
{
    lGetOnlineValue = true;
    bool cameraPlaced = false;
    CalHorsePos();
    if (lGetOnlineValue)
    {
        // The runner is placed where the mapping has just put it: the point
        // and yaw it stored, taken as values (the point, the yaw and the
        // chase camera's heading are elements of three vectors of MainF's
        // own, which nothing stores in between).
        const auto step = [this](int32_t g, const auto& rows) {
            Vector3 point;
            float yaw;
            MapRunnerOn(g, rows, point, yaw);
            rows.Scene(*this).PlaceRunner(g, GroundPoint(point), yaw - 90.0f);
            AnimateRunnerOn(g, rows);
        };
        const auto field = [&step](const auto& rows) {
            for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
                if (g <= rows.last)
                    step(g, rows);
                else
                    step(g, mainf::CheckedRows());
        };
        // The field's arrays taken once (a runner the race counts beyond
        // them, or an array that does not hold the field, read checked).
        // The headless race's plain recording scene, when it keeps every
        // gate of the field, gets the runners' calls in line; any other
        // scene through its interface.
        mainf::RecordingRows rows;
        if (rows.Take(RunV::gNoofRacingHorse, *this))
        {
            RaceScene* const seen = scene.get();
            if (seen != nullptr && IsRecordingScene(typeid(*seen)) &&
                recording::HoldsGates(*static_cast<RecordingRaceScene*>(seen), rows.last) && rows.SeparateActions() &&
                MappingApart(rows))
            {
                // Its calls count no field anew: the field taken is the
                // race's field until the last runner's step.
                rows.Record(*static_cast<RecordingRaceScene*>(seen), lHorseClips, lJockeyClips);
                // Every runner mapped and placed first, then every runner
                // animated: a runner's mapping is one long dependent chain
                // (the bend's angle, its sine and cosine, the place), and
                // the runners' chains, free of the animation between them,
                // run side by side. Neither half reads what the other
                // writes (the mapping writes the shown distance, the lane
                // and distance kept, the place and yaws and the gate's
                // hiding; the animation reads none of them, MappingApart
                // having found them apart from the marks and speeds it
                // reads, or a shown distance that is a distance its own
                // runner's, read after its own mapping; and it writes the
                // action numbers, the first-frame marks and the recording
                // scene's clips and speeds, which the mapping does not
                // read), and the recording scene's calls change no value of
                // the race, so every value read is the value read runner
                // by runner.
                if (!MapUsualFieldOn(rows))
                    for (int32_t g = 1; g <= rows.last; ++g)
                    {
                        Vector3 point;
                        float yaw;
                        MapRunnerOn(g, rows, point, yaw);
                        rows.Scene(*this).PlaceRunner(g, GroundPoint(point), yaw - 90.0f);
                    }
                // The watching camera is placed before the runners are
                // animated, not after the sound: its frame is one long
                // dependent chain (the leader's place on the course, the
                // rig's distance to it, the scene point), which the
                // animation's work then runs beside. It reads nothing the
                // animation or the sound writes and writes nothing they
                // read, and the plain recording scene keeps the camera's
                // pose apart from the runners' clips and the sound's lines;
                // a replay, whose camera may take the finish photo (a line
                // of its own), keeps the camera after the sound.
                if (!RunV::gRacControlView && RunV::gRacStatus > 5 && RunV::gRacMode != 2)
                {
                    getViewerCamOn(static_cast<const mainf::FrameRows&>(rows));
                    cameraPlaced = true;
                }
                mainf::KeepSpeeds(rows);
                KeepActions(rows);
                // The runners left (on most frames none) in their turns;
                // runners are kept only where the field is the usual one.
                const uint32_t animated = AnimateHeldRunners(rows, lHorseClips, lJockeyClips);
                if (animated != (1u << runnerbits::kUsualField) - 1u)
                    for (int32_t g = 1; g <= rows.last; ++g)
                        if (uint32_t(g) - 1u >= uint32_t(runnerbits::kUsualField) || (animated >> (g - 1) & 1u) == 0)
                            AnimateRunnerOn(g, rows);
            }
            else
                field(static_cast<const mainf::FrameRows&>(rows));
        }
        else
            for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
                step(g, mainf::CheckedRows());
        // The sounds follow the runners: a live frame that advanced the race
        // by no step plays and mixes nothing anew either.
        SoundControl();
    }

    if (RunV::gRacControlView)
    {
        const int32_t u = RunV::gRacUserControlHorse;
        const bool valid = u >= 1 && u <= RunV::gNoofRacingHorse;
        const float step = 20.0f * RunV::gTimeElapsed * 0.001f;
        if (valid && At(RunV::gRacRunHor, u) > 0.0f)
        {
            if (lScreenUpDownMove == 1)
            {
                lScreenUpDown += step;
                if (lScreenUpDown > 5.0f)
                    lScreenUpDown = 5.0f;
                if (lScreenUpDown == 5.0f)
                    lScreenUpDownMove = 2;
            }
            else if (lScreenUpDownMove == 2)
            {
                lScreenUpDown -= step;
                if (lScreenUpDown < 0.0f)
                    lScreenUpDown = 0.0f;
                if (lScreenUpDown == 0.0f)
                    lScreenUpDownMove = 1;
            }
            else
                lScreenUpDown = 0.0f;
        }
        lCCCurViewFrustum = 50.0f;
        if (valid && RunV::gRacStatus > 5)
        {
            const float heading = lHorseCamRot[size_t(u)].y - 180.0f;
            const Vector3 focus = lHorsePos[size_t(u)];
            if (At(RunV::gRacRunHor, u) >= At(RunV::gRacRoundDistance, 4) && PubF::gDisplayLevel != 0)
            {
                if (lLast400CamMove > 200.0f)
                    lLast400CamMove = 200.0f;
                else if (lLast400CamMove < 200.0f)
                    lLast400CamMove += 200.0f * RunV::gTimeElapsed * 0.001f;
                SetCamfocusVector(focus, heading, -500.0f - lLast400CamMove + lRunCamPosX, lScreenUpDown);
            }
            else
                SetCamfocusVector(focus, heading, lRunCamPosX - 500.0f, lScreenUpDown);
        }
    }
    else if (RunV::gRacStatus > 5 && !cameraPlaced)
        getViewerCam();

    if (!lGateHide)
    {
        const int32_t leader = At(RunV::gRacRunSortHor, 1);
        const float L = leader >= 1 && leader <= RunV::gNoofRacingHorse ? At(RunV::gRacRunHor, leader) : 0.0f;
        const auto& last = *RunV::gRacLastDistance;
        const float d = RunV::gRacDistance;
        float threshold = 0.0f;
        bool removable = true;
        if (RunV::gRacLand == 1)
            threshold = d >= 2000.0f && d <= 2400.0f ? last[10] - 60000.0f : last[4];
        else if (RunV::gRacLand == 2)
            threshold = d >= 1650.0f && d <= 2400.0f ? last[10] - 20000.0f : last[4];
        else if (RunV::gRacLand == 3)
            threshold = d >= 1650.0f && d <= 2000.0f ? last[10] - 60000.0f : last[4];
        else
            removable = false;
        if (removable && RunV::gGateOpen && L > threshold)
        {
            lGateHide = true;
            scene->RemoveGate();
        }
    }
}

void MainF::SetCamfocusVector(Vector3 lFocus, float lHeading, float lDistance, float lHeight)
{
    const float theta = (lHeading - 180.0f) / 180.0f * RunV::gPI;
    const float fx = lFocus.x - lDistance * std::sin(theta);
    const float fz = lFocus.z - lDistance * std::cos(theta);
    RunV::gMainCamPos = Vector3(fz / 100.0f, (300.0f + lHeight) / 100.0f, fx / -100.0f);
    RunV::gMainCamRot = Vector3(PubF::gDisplayLevel == 0 ? 12.0f : 10.0f, lHeading - 270.0f, 0.0f);
    scene->SetMainCameraPose(RunV::gMainCamPos, RunV::gMainCamRot, PubF::gDisplayLevel == 0 ? 25.0f : 30.0f);
}

bool MainF::CheckHorseAnimationIsPlay(int32_t lHorseNo) { return HorseClipPlays(lHorseNo); }

// Asked for every runner on every frame: a scene that knows nothing plays
// spares the eleven clips' names and queries. The frame step has this first
// test in line; only the clip by clip walk is a call.
[[gnu::always_inline]] inline bool MainF::HorseClipPlays(int32_t lHorseNo)
{
    return scene->MayBePlaying(lHorseNo, false) && AnyHorseClipPlays(lHorseNo);
}

bool MainF::AnyHorseClipPlays(int32_t lHorseNo)
{
    for (int32_t action = 1; action <= 11; ++action)
    {
        const std::string& clip = lHorseClips.Clip(RunV::gRunHorseAction, action);
        if (!clip.empty() && scene->IsRunnerPlaying(lHorseNo, false, clip))
            return true;
    }
    return false;
}

void MainF::ChangeAnimationAction(int32_t lHorseNo)
{
    FadedClips faded;
    FadeRunner(lHorseNo, faded);
}

[[gnu::always_inline]] inline void MainF::FadeRunner(int32_t lHorseNo, FadedClips& faded)
{
    FadeRunnerOn(lHorseNo, mainf::CheckedRows(), faded);
}

template <class Rows>
[[gnu::always_inline]] inline void MainF::FadeRunnerOn(int32_t lHorseNo, const Rows& rows, FadedClips& faded)
{
    const int32_t i = lHorseNo;
    int32_t horse = 0, rider = 0;
    if (rows.KeptActions(i, horse, rider))
    {
        if (rows.Scene(*this).MayBePlaying(i) && AnyHorseClipPlays(i))
            return;
        rows.HorseAction(i) = horse;
        rows.RiderAction(i) = rider;
        FadeOn(i, horse, rider, rows, faded);
        return;
    }
    const float hor = rows.Hor(i);
    bool whip = false;
    // A runner behind the line (before the start) and a runner's first
    // frame away from it are the rare cases: marked so, the compiler keeps
    // the running runner's values in registers across them.
    if (!(hor > 0.0f)) [[unlikely]]
    {
        if (rows.Scene(*this).MayBePlaying(i) && AnyHorseClipPlays(i))
            return;
        const int32_t r = int32_t(PubF::Int(vx::Variant(scene->RandomValue() * 5.0f))) + 1;
        switch (r)
        {
        case 2: horse = 10, rider = 14; break;
        case 3: horse = 9, rider = 15; break;
        case 4: horse = 9, rider = 16; break;
        case 5: horse = 11, rider = 17; break;
        default: horse = 9, rider = 13; break;
        }
        rows.HorseAction(i) = horse;
        rows.RiderAction(i) = rider;
        FadeOn(i, horse, rider, rows, faded);
        rows.FirstTime(i) = true;
        return;
    }

    if (rows.FirstTime(i)) [[unlikely]]
    {
        scene->StopRunner(i, false);
        scene->StopRunner(i, true);
        rows.FirstTime(i) = false;
    }
    if (rows.Scene(*this).MayBePlaying(i) && AnyHorseClipPlays(i))
        return;
    const bool low = PubF::gDisplayLevel == 0;
    const int32_t image = rows.Image(i);
    // At the low level a computer runner in the last 400 m drives. The
    // runner's distance is tested before whether it is the player's: the
    // one runner that is the player's would otherwise fall out of the
    // pattern on every frame, while a runner passes the mark once a race.
    // The checked rows keep the player's test first, so that the mark is
    // read (and a short array faults) only where it was.
    const auto home = [&] {
        if constexpr (std::is_same_v<Rows, mainf::CheckedRows>)
            return low && i != RunV::gRacUserControlHorse && hor > rows.LastDistance(4);
        else
            return low && hor > rows.LastDistance(4) && i != RunV::gRacUserControlHorse;
    };
    if (hor > rows.Shape(*this).pulledUp)
        horse = 1, rider = 1;
    else if (home())
        horse = 8, rider = image == 9 || image == 10 ? 11 : 9;
    else
        switch (image)
        {
        case 2: horse = rider = 2; break;
        case 3: horse = rider = 8; break;
        case 4: horse = rider = 3; break;
        case 5: horse = rider = 4; break;
        case 6: horse = rider = 5; break;
        case 7: horse = rider = 6; break;
        case 8: horse = rider = 7; break;
        case 9: horse = 8, rider = low ? 11 : 12, whip = true; break;
        case 10: horse = 8, rider = 11, whip = true; break;
        case 11: horse = 8, rider = low ? 9 : 10, whip = true; break;
        case 12: horse = 8, rider = 9, whip = true; break;
        default: horse = rider = hor > rows.RunDistance(4) ? 8 : 1; break;
        }
    rows.HorseAction(i) = horse;
    rows.RiderAction(i) = rider;
    // PlayWhip takes the gate as a boxed object, made for nothing unless the
    // stroke can be heard: only for the player's runner on the riding screen.
    if (whip && i == RunV::gRacUserControlHorse && RunV::gRacControlView)
        PlayWhip(vx::Variant(i).ToObject());
    FadeOn(i, horse, rider, rows, faded);
}

[[gnu::always_inline]] inline void MainF::Fade(int32_t i, int32_t horse, int32_t rider, FadedClips& faded)
{
    FadeOn(i, horse, rider, mainf::CheckedRows(), faded);
}

template <class Rows>
[[gnu::always_inline]] inline void MainF::FadeOn(int32_t i, int32_t horse, int32_t rider, const Rows& rows,
                                                 FadedClips& faded)
{
    const std::string& horseClip = rows.HorseClip(lHorseClips, horse);
    const std::string& riderClip = rows.RiderClip(lJockeyClips, rider);
    rows.Scene(*this).CrossFadeRunners(i, horseClip, riderClip, 0.02f);
    faded = {horse, rider, &horseClip, &riderClip};
}

void MainF::PlayWhip(vx::Ref<vx::ScriptObject> lHorseNo)
{
    if (!PubF::ValuesEqual(vx::Variant(std::move(lHorseNo)), vx::Variant(RunV::gRacUserControlHorse)) || !RunV::gRacControlView)
        return;
    bool play = scene->ChannelClipLength(0) < 0.0f;
    if (!play)
    {
        lPlayWhipInterval += RunV::gTimeElapsed / 1000.0f;
        // A channel without a clip (two channels at the low display level)
        // has no length to wait for: the stroke is heard at once.
        const float length = scene->ChannelClipLength(3);
        play = length < 0.0f || lPlayWhipInterval >= length;
    }
    if (play)
        scene->SoundPlay(0, "whip1", 0.6f, false);
}

void MainF::ChangeAnimationSpeed(int32_t lHorseNo) { SetClipSpeeds(lHorseNo, FadedClips()); }

// In line in the frame step, its one caller: every runner on every frame.
[[gnu::always_inline]] inline void MainF::AnimateRunner(int32_t lHorseNo)
{
    AnimateRunnerOn(lHorseNo, mainf::CheckedRows());
}

template <class Rows>
[[gnu::always_inline]] inline void MainF::AnimateRunnerOn(int32_t lHorseNo, const Rows& rows)
{
    FadedClips faded;
    FadeRunnerOn(lHorseNo, rows, faded);
    SetClipSpeedsOn(lHorseNo, rows, faded);
}

[[gnu::always_inline]] inline void MainF::SetClipSpeeds(int32_t lHorseNo, const FadedClips& faded)
{
    SetClipSpeedsOn(lHorseNo, mainf::CheckedRows(), faded);
}

template <class Rows>
[[gnu::always_inline]] inline void MainF::SetClipSpeedsOn(int32_t lHorseNo, const Rows& rows, const FadedClips& faded)
{
    const int32_t i = lHorseNo;
    float s = 0.0f;
    if (rows.KeptSpeed(i, s))
    {
        // Worked for the whole field before its animation.
    }
    else if (i == RunV::gRacUserControlHorse)
        s = RunV::gRacMode >= 1 ? 1.15f : 1.2f;
    else if (RunV::gRacStatus >= 5 && RunV::gRacStatus <= 7)
        s = 1.0f + scene->RandomValue() * 3.0f / 10.0f;
    else if (const float own = rows.CurSpeed(i); own > 0.0f)
    {
        const float top = rows.FastestSpeed(RunV::gRacRunTheFastestHorseNo, own);
        const float delta = top - own;
        // Clamped without a branch: the pace's difference to the fastest
        // runner moves either side of the limits from frame to frame.
        using mainf::MaxWithLimit, mainf::MinWithLimit;
        if (rows.Hor(i) < rows.RunDistance(4))
            s = MinWithLimit(1.25f, MaxWithLimit(1.05f, 1.25f - delta / 30.0f * 0.2f));
        else
            s = MinWithLimit(1.35f, MaxWithLimit(1.05f, 1.35f - delta / 80.0f * 0.3f));
    }
    // Each action number read once; no scene changes the race while it
    // sets clip speeds, so both are read before the one call.
    // A number the fade of this frame went to has its name from there.
    const std::string* horseClip = faded.horseClip;
    const std::string* riderClip = faded.riderClip;
    // Where the fade's numbers provably stand, a fade of this frame has
    // named both clips (it names both or none).
    if (!(rows.FadeStands() && horseClip != nullptr))
    {
        const int32_t horse = rows.HorseAction(i);
        const int32_t rider = rows.RiderAction(i);
        if (horseClip == nullptr || horse != faded.horse)
            horseClip = horse > 0 ? &rows.HorseClip(lHorseClips, horse) : nullptr;
        if (riderClip == nullptr || rider != faded.rider)
            riderClip = rider > 0 ? &rows.RiderClip(lJockeyClips, rider) : nullptr;
    }
    rows.Scene(*this).SetRunnerClipSpeeds(i, horseClip, riderClip, s);
}
