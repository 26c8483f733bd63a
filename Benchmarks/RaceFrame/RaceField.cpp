// The ridden race the race frame benchmarks run (see RaceField.h).
#include "Benchmarks/RaceFrame/RaceField.h"

#include <string>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"

namespace racefield
{
// The player's horse, ready to race, and the field of race kRace drawn
// from a fixed seed, as the race list sets it up once the entry is
// accepted.
void SetUpField()
{
    using H = HorseInfoF;
    H::ClassInit();
    PubF::gDeviceType = 1;
    H::gCurHORNo = 1;
    H::gUserID = 4242;
    H::gUserName = "1Rider";
    H::gCredits = 100000;
    (*H::gHORName)[1] = "1Thunder Bolt";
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
    (*H::gHORBWeight1)[1] = 450;
    (*H::gHORBWeight2)[1] = 480;
    (*H::gHORWeight)[1] = 465;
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
