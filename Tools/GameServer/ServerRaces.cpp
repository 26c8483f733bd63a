// The programme as the server reads it, and the race model's bounds on a
// result.
//
// How fast the model can run. A runner moves in speed rounds: a round is
// 10 steps of 50 race milliseconds (RunV.gRacRunCount, RunV.gRacTimeFlag),
// and the distance planned for it (in centimetres) is the runner's speed,
// never above its current maximum, which never rises above its maximum
// speed RunV.gRacHORMaxSpeed (MainF's cycle start clamps it so). Bends
// only shorten a round; a runner held back by the one ahead is credited 60
// centimetres in its next round before the home straight; spreading a
// round over its steps rounds it up by at most 1, and takes at most 10 of
// it ahead of the round's average pace. So no runner covers more than the
// fastest round, and no runner finishes a race of D metres before
// (100 D - 10) centimetres at that pace.
//
// The maximum speed of any runner, honest data:
//   - at the set-up at most 992: a stable or online horse holds at most
//     990 plus 2 (HorseInfoF.HeldHorseValue of gHORMaxSpeed and
//     gHORAddMaxSpeed), a computer horse the table's best (989) plus 1 for
//     a favoured runner and 2 for the class-8 gain;
//   - at the start, scaled by the distance (RunF.CalMaxSpeedDependDistance
//     of the surface and the longer of the race's and the horse's own
//     distance, 1.012 at most), then at most 3 for a weight at its best, 1
//     for the foot, 1 for a horse of that one distance and 2 for the best
//     going (RunF.CalHorseRacingSpeedTopPower);
//   - entering the last 400 metres, once, the final spurt adds at most 50
//     for the running method, 8 for the gap to the leader and the average
//     place, at most the field's 8 runners (MainF's spurt).
// The race model's tests run the fastest horse the game can hold at every
// surface and distance of the programme against these bounds.
#include "Tools/GameServer/ServerRaces.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/RunF.h"
#include "Tools/GameServer/ServerHorses.h"
#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
namespace
{
#include "Game/Data/RaceListRecords.inc"

constexpr int32_t kProgrammeRaces = 60;
static_assert(sizeof kRaceListRecords / sizeof kRaceListRecords[0] == kProgrammeRaces);

// The race model's constants (see the head of this file).
constexpr int64_t kStepMilliseconds = 50;
constexpr int64_t kStepsPerRound = 10;
constexpr int64_t kRoundMilliseconds = kStepMilliseconds * kStepsPerRound;
constexpr int64_t kHeldBackCredit = 60;
constexpr int64_t kRoundingPerRound = 1;
constexpr int64_t kAheadInARound = 10;
constexpr int64_t kFavouredComputer = 1 + 2;
constexpr int64_t kStartBonus = 3 + 1 + 1 + 2;
constexpr int64_t kSpurtBonus = 50 + 8 + 8;
constexpr int32_t kLongestDistance = 2400;
// The real time a race takes at least: the gate opens 3000 ms after the
// field is loaded, the run starts 500 ms later, and only the last 400 m
// must be run at the clock's pace (45 real per 50 race milliseconds).
constexpr int64_t kGateMilliseconds = 3000 + 500;
constexpr int64_t kLastStretchMetres = 400;
constexpr int64_t kRealPerRaceStep = 45;

int64_t RecordNumber(const std::string& text)
{
    int64_t value = 0;
    return ParseInt64(text, value) ? value : 0;
}

// The highest maximum speed of a runner at the set-up, of any horse.
int64_t SetUpMaxSpeed()
{
    const int64_t stable = int64_t(HorseInfoF::HeldHorseValue(HorseInfoF::gHORMaxSpeed, INT32_MAX)) +
                           HorseInfoF::HeldHorseValue(HorseInfoF::gHORAddMaxSpeed, INT32_MAX);
    int64_t table = 0;
    for (int32_t n = 1; n <= kTableHorses; ++n)
        table = std::max(table, RecordNumber(TableHorseField(n, 7)));
    return std::max(stable, table + kFavouredComputer);
}

// The fastest round (centimetres per 500 race milliseconds) on the surface
// at the distance.
int64_t FastestRound(int32_t land, int32_t distance)
{
    const int32_t setUp = int32_t(SetUpMaxSpeed());
    // A horse of a longer distance than the race's runs it at the factor
    // of its own.
    int64_t scaled = setUp;
    for (int32_t own = std::max(distance, 0); own <= kLongestDistance; ++own)
        scaled = std::max<int64_t>(scaled, RunF::CalMaxSpeedDependDistance(land, own, setUp));
    const int64_t started = scaled + kStartBonus;
    return std::max(started + kHeldBackCredit, started + kSpurtBonus) + kRoundingPerRound;
}

// Race milliseconds to cover the metres at the fastest round.
int64_t RaceMilliseconds(int64_t metres, int64_t round)
{
    const int64_t centimetres = std::max<int64_t>(metres * 100 - kAheadInARound, 0);
    return centimetres * kRoundMilliseconds / std::max<int64_t>(round, 1);
}
}

std::optional<ProgrammeRace> ProgrammeRaceOf(int64_t number)
{
    if (number < 1 || number > kProgrammeRaces)
        return std::nullopt;
    const std::vector<std::string> fields = SplitFields(kRaceListRecords[number - 1]);
    auto field = [&fields](size_t f) { return f < fields.size() ? int32_t(RecordNumber(fields[f])) : 0; };
    return ProgrammeRace{int32_t(number), field(4), field(5), field(6), field(7)};
}

int64_t FastestRaceTime(int32_t land, int32_t distance)
{
    static std::mutex lock;
    static std::map<std::pair<int32_t, int32_t>, int64_t> known;
    std::lock_guard<std::mutex> held(lock);
    const auto found = known.find({land, distance});
    if (found != known.end())
        return found->second;
    const int64_t fastest = RaceMilliseconds(distance, FastestRound(land, distance));
    known.emplace(std::make_pair(land, distance), fastest);
    return fastest;
}

int64_t ShortestRaceSeconds()
{
    // The fastest round of all: the last stretch of any race.
    static const int64_t seconds = [] {
        int64_t round = 0;
        for (int32_t land : {1, 2, 3})
            round = std::max(round, FastestRound(land, 0));
        const int64_t stretch = RaceMilliseconds(kLastStretchMetres, round) * kRealPerRaceStep / kStepMilliseconds;
        return (kGateMilliseconds + stretch) / 1000;
    }();
    return seconds;
}
}
