// TrainF value changes and the class's script registration.
#include "Game/TrainF.h"

#include "Game/PubF.h"

namespace
{
// The sum in 64 bits, so that a damaged value far outside the range cannot
// overflow before it is held in.
int32_t Held(int64_t value, int64_t lowest, int64_t highest)
{
    if (value > highest)
        return int32_t(highest);
    if (value < lowest)
        return int32_t(lowest);
    return int32_t(value);
}
}

int32_t TrainF::AddControl(int32_t lValue, int32_t lChange) { return Held(int64_t(lValue) + lChange, 0, 80); }

int32_t TrainF::AddHorseSpeed(const vx::String&, int32_t, int32_t lSpeed, int32_t lBSpeed, int32_t lChange)
{
    if (lChange == 0)
        return lSpeed;
    return Held(int64_t(lSpeed) + lChange, int64_t(lBSpeed) - 100, lBSpeed);
}

int32_t TrainF::AddTopPower(const vx::String&, int32_t, int32_t lTopPower, int32_t lBTopPower, int32_t lChange)
{
    if (lChange == 0)
        return lTopPower;
    return Held(int64_t(lTopPower) + lChange, 0, lBTopPower);
}

int32_t TrainF::AddAllowTrain(int32_t lAllow, int32_t lMax, int32_t lChange)
{
    if (lChange == 0)
        return lAllow;
    return Held(int64_t(lAllow) + lChange, 0, lMax);
}

int32_t TrainF::AddWeight(int32_t lWeight, int32_t lMin, int32_t lMax)
{
    if (lMin == 0 && lMax == 0)
        return lWeight;
    const int64_t draw = int64_t(PubF::Int(PubF::Rnd() * float(int64_t(lMax) - lMin + 1)));
    return Held(int64_t(lWeight) + lMin + draw, 800, 1400);
}

vx::String TrainF::CheckUpDown(int32_t lOld, int32_t lNew)
{
    if (lNew > lOld)
        return "1~";
    return lNew < lOld ? "2~" : "0~";
}

VX_REGISTER_CLASS(TrainF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(AddControl);
    VX_METHOD(AddHorseSpeed);
    VX_METHOD(AddTopPower);
    VX_METHOD(AddAllowTrain);
    VX_METHOD(AddWeight);
    VX_METHOD(CheckUpDown);
}
