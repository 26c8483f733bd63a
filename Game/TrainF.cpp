// TrainF value rules and the class's script registration.
#include "Game/TrainF.h"

#include "Game/PubF.h"

namespace
{
// The sum in 64 bits, so that a damaged value far outside the range cannot
// overflow before it is held in. The upper limit is tested first.
int32_t HeldFromAbove(int64_t value, int64_t lowest, int64_t highest)
{
    if (value > highest)
        return int32_t(highest);
    if (value < lowest)
        return int32_t(lowest);
    return int32_t(value);
}

// The same with the lower limit tested first: it decides only when a
// horse's range is crossed (its shortest distance above its longest).
int32_t HeldFromBelow(int64_t value, int64_t lowest, int64_t highest)
{
    if (value < lowest)
        return int32_t(lowest);
    if (value > highest)
        return int32_t(highest);
    return int32_t(value);
}
}

int32_t TrainF::AddControl(int32_t lOldControl, int32_t lAddFlag)
{
    return HeldFromBelow(int64_t(lOldControl) + lAddFlag, 0, 80);
}

int32_t TrainF::AddHorseSpeed(const vx::String&, int32_t, int32_t lOldMaxSpeed, int32_t lBMaxSpeed,
                              int32_t lAddSpeedFlag)
{
    if (lAddSpeedFlag == 0)
        return lOldMaxSpeed;
    return HeldFromAbove(int64_t(lOldMaxSpeed) + lAddSpeedFlag, int64_t(lBMaxSpeed) - 100, lBMaxSpeed);
}

int32_t TrainF::AddTopPower(const vx::String&, int32_t, int32_t lOldTopPower, int32_t lBTopPower,
                            int32_t lAddPowerFlag)
{
    if (lAddPowerFlag == 0)
        return lOldTopPower;
    return HeldFromAbove(int64_t(lOldTopPower) + lAddPowerFlag, 0, lBTopPower);
}

int32_t TrainF::AddAllowTrain(int32_t lOldAllowTrain, int32_t lBAllowTrain, int32_t lAllowFlag)
{
    if (lAllowFlag == 0)
        return lOldAllowTrain;
    return HeldFromAbove(int64_t(lOldAllowTrain) + lAllowFlag, 0, lBAllowTrain);
}

int32_t TrainF::AddWeight(int32_t lOldWeight, int32_t lMinWeight, int32_t lMaxWeight)
{
    if (lMinWeight == 0 && lMaxWeight == 0)
        return lOldWeight;
    const int64_t draw = int64_t(PubF::Int(PubF::Rnd() * float(int64_t(lMaxWeight) - lMinWeight + 1)));
    return HeldFromBelow(int64_t(lOldWeight) + lMinWeight + draw, 800, 1400);
}

int32_t TrainF::ChangeDistance(int32_t lOldDistance, int32_t lMinDistance, int32_t lMaxDistance,
                               int32_t lAddDistanceFlag)
{
    if (lAddDistanceFlag == 0)
        return lOldDistance;
    int32_t d = HeldFromBelow(int64_t(lOldDistance) + lAddDistanceFlag, lMinDistance, lMaxDistance);
    // No race is run over 2200 metres, so an ideal distance never rests there.
    if (d == 2200)
        d = lAddDistanceFlag > 0 ? 2400 : 2000;
    return d;
}

int32_t TrainF::ChangeRunningMethod(int32_t lOldRunningMethod, int32_t lChangeFlag)
{
    if (lChangeFlag == 0)
        return lOldRunningMethod;
    return HeldFromBelow(int64_t(lOldRunningMethod) + lChangeFlag, 1, 4);
}

vx::String TrainF::CheckUpDown(int32_t lOldValue, int32_t lNewValue)
{
    if (lOldValue < lNewValue)
        return "1~";
    return lOldValue > lNewValue ? "2~" : "0~";
}

namespace
{
// The item table's columns exist from the first use of the class.
const bool kTrainFClassInitialised = (TrainF::ClassInit(), true);
}

VX_REGISTER_CLASS(TrainF, "", "Assembly-CSharp.dll")
{
    (void)kTrainFClassInitialised;
    VX_FIELD(gNoofTRH);
#define VX_TRAINF_REGISTER_COLUMN(name) VX_FIELD(name);
    VX_TRAINF_ITEM_COLUMNS(VX_TRAINF_REGISTER_COLUMN)
#undef VX_TRAINF_REGISTER_COLUMN
    VX_METHOD(AddControl);
    VX_METHOD(AddHorseSpeed);
    VX_METHOD(AddTopPower);
    VX_METHOD(AddAllowTrain);
    VX_METHOD(AddWeight);
    VX_METHOD(ChangeDistance);
    VX_METHOD(ChangeRunningMethod);
    VX_METHOD(CheckUpDown);
    VX_METHOD(SetTranHorseItem);
    VX_METHOD_NAMED(ClearTranHorseItemObject, "ClearTranHorseItem");
    VX_METHOD(HorseTraining);
}
