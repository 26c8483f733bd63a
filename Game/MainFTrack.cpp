// MainF track position mapping out of line: CalActualHorPosition maps a
// runner, or the camera's track point at a given distance and lane, with
// the mapping of Game/MainFTrackMap.h (the frame step has it in line).
#include "Game/MainFTrackMap.h"

void MainF::CalActualHorPosition(int32_t lHorse, bool, float, float, bool lCalPosOnly, float lPosHor, float lPosVer)
{
    if (lCalPosOnly)
        MapOnTrack<true>(lHorse, lPosHor, lPosVer);
    else
        MapOnTrack<false>(lHorse, mainf::At(RunV::gRacRunHor, lHorse), 0);
}
