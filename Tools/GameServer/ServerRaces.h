// The programme of 60 races as the server reads it (the same records the
// game holds), and what the game's race model allows of a result: the
// fastest time any runner can finish a race in, and the shortest time from
// a race's data check to its result.
#pragma once

#include <cstdint>
#include <optional>

namespace gameserver
{
struct ProgrammeRace
{
    int32_t number = 0;
    int32_t distance = 0;  // metres
    int32_t land = 0;      // 1 turf, 3 dirt
    int32_t raceClass = 0;  // 6 (G3), 7 (G2), 8 (G1 or international)
    int32_t international = 0;
};

// Race number (1 to 60) of the programme; nothing outside it.
std::optional<ProgrammeRace> ProgrammeRaceOf(int64_t number);

// The fastest time (race milliseconds) in which the race model lets any
// runner finish a race of the surface and distance: no finishing time of
// an honest game is below it. ServerRaces.cpp derives it from the model.
int64_t FastestRaceTime(int32_t land, int32_t distance);

// The fewest seconds of real time from a race's data check to its result:
// the gate, and the last 400 metres (the rest can be skipped) run at the
// race clock's pace, which is never faster than 50 race milliseconds per
// 45 milliseconds.
int64_t ShortestRaceSeconds();
}
