// TrainF: the training rules' value changes that other parts of the game
// apply to a horse (the abandoned-race charge of the horse loader and the
// race finish among them): each adds a change to one value and holds the
// result in its range; and the up-or-down mark of a changed value.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

class TrainF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(TrainF, vx::ScriptObject)

    // lValue + lChange, held within 0 to 80.
    static int32_t AddControl(int32_t lValue, int32_t lChange);
    // Unchanged for a change of 0; otherwise lSpeed + lChange held within
    // lBSpeed - 100 to lBSpeed. The period and race age do not matter here.
    static int32_t AddHorseSpeed(const vx::String& lPeriod, int32_t lAgeRace, int32_t lSpeed, int32_t lBSpeed,
                                 int32_t lChange);
    // Unchanged for a change of 0; otherwise lTopPower + lChange held within
    // 0 to lBTopPower.
    static int32_t AddTopPower(const vx::String& lPeriod, int32_t lAgeRace, int32_t lTopPower, int32_t lBTopPower,
                               int32_t lChange);
    // Unchanged for a change of 0; otherwise lAllow + lChange held within 0
    // to lMax.
    static int32_t AddAllowTrain(int32_t lAllow, int32_t lMax, int32_t lChange);
    // Unchanged when both changes are 0; otherwise lWeight + lMin plus a
    // draw of 0 to lMax - lMin, held within 800 to 1400.
    static int32_t AddWeight(int32_t lWeight, int32_t lMin, int32_t lMax);
    // "1~" when lNew is above lOld, "2~" when below, "0~" when equal.
    static vx::String CheckUpDown(int32_t lOld, int32_t lNew);
};
