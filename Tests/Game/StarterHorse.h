// The horse a fresh stable starts with, as the game server hands one out:
// a grade 4 horse of the computer table (its maximum speed and top power),
// its start, cornering and temper drawn in 62 to 71, two years old, no
// race run; here of a given distance, its range 400 m beyond it.
#pragma once

#include <cstdint>

#include "Game/HorseInfoF.h"

inline void GiveStarterHorse(int32_t n, int32_t distance)
{
    using H = HorseInfoF;
    (*H::gHORGrade)[n] = 4;
    (*H::gHORPoint)[n] = 0;
    (*H::gHORAge)[n] = 2;
    (*H::gHORAgeRace)[n] = 0;
    (*H::gHORMaxSpeed)[n] = (*H::gHORBMaxSpeed)[n] = 981;
    (*H::gHORTopPower)[n] = (*H::gHORBTopPower)[n] = 350;
    (*H::gHORStarting)[n] = 66;
    (*H::gHORTurnRound)[n] = 69;
    (*H::gHORControl)[n] = 64;
    (*H::gHORDistance)[n] = (*H::gHORMinDistance)[n] = distance;
    (*H::gHORMaxDistance)[n] = distance + 400;
    (*H::gHORRunningMethod)[n] = 2;
    (*H::gHORGoodRM)[n] = "2";
    (*H::gHORRMPos)[n] = 3;
    (*H::gHORPeriod)[n] = "20403";
    (*H::gHORWeight)[n] = (*H::gHORBWeight1)[n] = 982;
    (*H::gHORBWeight2)[n] = 1030;
}
