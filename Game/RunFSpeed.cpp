// RunF speed and power steps (with the guards that make an exhausted or
// finished runner stop responding), the coupling of top power, speed and
// current maximum speed, and whip clicks.
#include <bit>

#include "Game/MainFCycle.h"
#include "Game/MainFCycleSteps.h"
#include "Game/RunF.h"
#include "Game/RunV.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Gives the speed, power and whip steps their RunF entry points. Speed changes, the coupling of
// top power with maximum speed, and whip clicks pass straight to mainf templates with a
// CheckedCycleArrays, while the two power reductions call mainf::Spend on the runner's entry. The
// explicit instantiations also build the steps for CycleArrays, so both kinds of array run the
// same arithmetic.
void RunF::AddSpeed(int32_t lHorseNo, float lAddFlag, float lMaxSpeed)
{
    mainf::AddSpeedOn(mainf::CheckedCycleArrays{}, lHorseNo, lAddFlag, lMaxSpeed);
}

void RunF::ReduceSpeed(int32_t lHorseNo, float lReduceFlag, float lReduceFinalValue)
{
    mainf::ReduceSpeedOn(mainf::CheckedCycleArrays{}, lHorseNo, lReduceFlag, lReduceFinalValue);
}

template void mainf::AddSpeedOn(const mainf::CheckedCycleArrays&, int32_t, float, float);
template void mainf::AddSpeedOn(const mainf::CycleArrays&, int32_t, float, float);
template void mainf::ReduceSpeedOn(const mainf::CheckedCycleArrays&, int32_t, float, float);
template void mainf::ReduceSpeedOn(const mainf::CycleArrays&, int32_t, float, float);

// Spend's result is not used here, so whatever it changes has to be changed in the array entry it
// is handed.
void RunF::ReduceTopPower(int32_t lHorseNo, float lPower) { mainf::Spend((*RunV::gRacRunCurTopPower)[lHorseNo], lPower); }

void RunF::ReduceCurPower(int32_t lHorseNo, float lReduceFlag) { mainf::Spend((*RunV::gRacRunCurPower)[lHorseNo], lReduceFlag); }

void RunF::ChangeTopPowerDependonSpeed(int32_t lHorseNo) { mainf::TopPowerOn(mainf::CheckedCycleArrays{}, lHorseNo); }

void RunF::ChangeMaxSpeedDependonTopPower(int32_t lHorseNo) { mainf::MaxSpeedOn(mainf::CheckedCycleArrays{}, lHorseNo); }

template void mainf::TopPowerOn(const mainf::CheckedCycleArrays&, int32_t);
template void mainf::TopPowerOn(const mainf::CycleArrays&, int32_t);
template void mainf::MaxSpeedOn(const mainf::CheckedCycleArrays&, int32_t);
template void mainf::MaxSpeedOn(const mainf::CycleArrays&, int32_t);
// Instantiated for CycleArrays alone: RunF::ReduceCurPower above reaches Spend without this
// template.
template void mainf::ReduceCurPowerOn(const mainf::CycleArrays&, int32_t, float);

void RunF::HorseClick(int32_t lHorseNo, float lMove, int32_t lLR, int32_t lPower)
{
    mainf::HorseClickOn(mainf::CheckedCycleArrays{}, lHorseNo, lMove, lLR, lPower);
}
