// The ridden race the race frame benchmarks run (see RaceField.h).
#include "Benchmarks/RaceFrame/RaceField.h"

#include <string>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
#include "Tests/Game/TestHorses.h"

namespace racefield
{
// The player's horse, ready to race as the screen tests give it, and the
// field of race kRace drawn from a fixed seed, as the race list sets it up
// once the entry is accepted.
void SetUpField()
{
    using H = HorseInfoF;
    H::ClassInit();
    PubF::gDeviceType = 1;
    testhorses::GiveRacingHorse();
    H::gUserNoofHorse = 1;
    PubF::gLang = 1;
    H::ChangeLang();
    ComHorseF::LoadAll();
    RunV::gRacNo = kRace;
    RaceListF::gRaceNoListValue = kRace;
    RunV::gRacClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(kRace, 6)));
    RunV::gRacINT = int32_t(PubF::Val(ComHorseF::getRaceListValue(kRace, 7)));
    RunV::gRaceListSelectJockeyAI = 2;
    PubF::gRndSeed = vx::String(std::string(120, '7'));
    MainF::StartSinglePlayRun();
}

float Lead() { return (*RunV::gRacRunHor)[(*RunV::gRacRunSortHor)[1]]; }
}  // namespace racefield
