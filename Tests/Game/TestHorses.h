// Horses the game's tests (and the frame benchmarks, which time the same
// screens) give a stable: the player with the horse kept ready to race,
// and an idle stable horse inside every limit. Plain set-up of the stable's
// class-level arrays, without a test framework.
#pragma once

#include <cstdint>
#include <string>

#include "Game/HorseInfoF.h"

namespace testhorses
{
// The player, the first slot current, its horse's name and a purse for
// the race entry.
inline void GivePlayer()
{
    using H = HorseInfoF;
    H::gCurHORNo = 1;
    H::gUserID = 4242;
    (*H::gHORName)[1] = "1Thunder Bolt";
    H::gCredits = 100000;
    H::gUserName = "1Rider";
}

// The player's horse in slot 1 as the stable keeps one ready to race.
inline void GiveRacingHorse()
{
    GivePlayer();
    using H = HorseInfoF;
    (*H::gHORID)[1] = 77;
    (*H::gHORAge)[1] = 3;
    (*H::gHORGrade)[1] = 4;
    (*H::gHORPoint)[1] = 80;
    (*H::gHORStarting)[1] = 70;
    (*H::gHORTurnRound)[1] = 60;
    (*H::gHORControl)[1] = 70;
    (*H::gHORBMaxSpeed)[1] = 1150;
    (*H::gHORMaxSpeed)[1] = 1140;
    (*H::gHORBTopPower)[1] = 450;
    (*H::gHORTopPower)[1] = 440;
    (*H::gHORMinDistance)[1] = 1000;
    (*H::gHORMaxDistance)[1] = 1600;
    (*H::gHORDistance)[1] = 1200;
    (*H::gHORRunningMethod)[1] = 2;
    (*H::gHORGoodRM)[1] = "23";
    (*H::gHORRMPos)[1] = 4;
    (*H::gHORHR)[1] = 3;
    (*H::gHORHair)[1] = 2;
    (*H::gHORAllowTrain)[1] = 8;
    (*H::gHORBAllowTrain)[1] = 10;
    (*H::gHORBWeight1)[1] = 450;
    (*H::gHORBWeight2)[1] = 480;
    (*H::gHORWeight)[1] = 465;
}

// An idle horse in slot n inside every limit; id 0 with age 0 and zero
// bounds is a blank slot.
inline void MakeIdleHorse(int n, int32_t id)
{
    using H = HorseInfoF;
    const bool blank = id == 0;
    (*H::gHORID)[n] = id;
    (*H::gHORName)[n] = "Horse " + std::to_string(id);
    (*H::gHORAge)[n] = blank ? 0 : 3;
    (*H::gHORBAllowTrain)[n] = blank ? 0 : 10;
    (*H::gHORAllowTrain)[n] = blank ? 0 : 8;
    (*H::gHORBWeight1)[n] = blank ? 0 : 450;
    (*H::gHORBWeight2)[n] = blank ? 0 : 480;
    (*H::gHORGrade)[n] = 4;
    (*H::gHORStarting)[n] = 40 + n % 40;
    (*H::gHORTurnRound)[n] = 50;
    (*H::gHORControl)[n] = 60;
    (*H::gHORBMaxSpeed)[n] = 950;
    (*H::gHORMaxSpeed)[n] = 900 + n;
    (*H::gHORBTopPower)[n] = 350;
    (*H::gHORTopPower)[n] = 300;
    (*H::gHORMinDistance)[n] = 1200;
    (*H::gHORMaxDistance)[n] = 2000;
    (*H::gHORDistance)[n] = 1600;
    (*H::gHORRunningMethod)[n] = 2;
    (*H::gHORGoodRM)[n] = "23";
    (*H::gHORRMPos)[n] = 4;
    (*H::gHORHR)[n] = 3;
    (*H::gHORHair)[n] = 2;
    (*H::gHORAgeTrain)[n] = 12;
    (*H::gHORAgeRace)[n] = 5;
    (*H::gHORPeriod)[n] = "30406";
    (*H::gHORReserved5)[n] = "r5";
    (*H::gHORReserved6)[n] = "r6";
}
}  // namespace testhorses
