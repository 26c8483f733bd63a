// TrainF's training outcome: one item of the table applied to one horse at
// the moment its training starts. The horse's values change at once (or, for
// a horse with no energy left that is sent out to train, fall by random
// amounts), the eleven change marks are recorded, the item becomes the
// horse's current training, the cost is charged and everything is saved.
#include <string>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/TrainF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using H = HorseInfoF;

// An integer from 0 to n - 1 (one random value consumed).
int32_t OutcomeDraw(int32_t n) { return int32_t(PubF::Int(PubF::Rnd() * float(n))); }

// The horse's values that an item changes, read once and written back once,
// so that the marks compare the stored values with the new ones.
struct WorkingValues
{
    int32_t weight, maxSpeed, topPower, starting, turnRound, control, distance, runningMethod, rmPos, allowTrain,
        addMaxSpeed, addTopPower;
};

WorkingValues ReadWorking(int32_t h)
{
    return {(*H::gHORWeight)[h],        (*H::gHORMaxSpeed)[h],     (*H::gHORTopPower)[h],
            (*H::gHORStarting)[h],      (*H::gHORTurnRound)[h],    (*H::gHORControl)[h],
            (*H::gHORDistance)[h],      (*H::gHORRunningMethod)[h], (*H::gHORRMPos)[h],
            (*H::gHORAllowTrain)[h],    (*H::gHORAddMaxSpeed)[h],  (*H::gHORAddTopPower)[h]};
}

void Exhausted(int32_t h, WorkingValues& v)
{
    const vx::String& period = (*H::gHORPeriod)[h];
    const int32_t ageRace = (*H::gHORAgeRace)[h];
    v.weight = TrainF::AddWeight(v.weight, -30, -20);
    v.maxSpeed = TrainF::AddHorseSpeed(period, ageRace, v.maxSpeed, (*H::gHORBMaxSpeed)[h], -(10 + OutcomeDraw(6)));
    v.topPower = TrainF::AddTopPower(period, ageRace, v.topPower, (*H::gHORBTopPower)[h], -(100 + OutcomeDraw(50)));
    v.starting = TrainF::AddControl(v.starting, -(10 + OutcomeDraw(11)));
    v.turnRound = TrainF::AddControl(v.turnRound, -(10 + OutcomeDraw(11)));
    v.control = TrainF::AddControl(v.control, -(10 + OutcomeDraw(11)));
    if (v.addMaxSpeed > 0)
        v.addMaxSpeed = 0;
    if (v.addTopPower > 0)
        v.addTopPower = 0;
}

void Normal(int32_t h, int32_t i, WorkingValues& v)
{
    const vx::String& period = (*H::gHORPeriod)[h];
    const int32_t ageRace = (*H::gHORAgeRace)[h];
    v.weight = TrainF::AddWeight(v.weight, (*TrainF::gTRHAddMinWeight)[i], (*TrainF::gTRHAddMaxWeight)[i]);
    v.maxSpeed = TrainF::AddHorseSpeed(period, ageRace, v.maxSpeed, (*H::gHORBMaxSpeed)[h], (*TrainF::gTRHAddSpeed)[i]);
    v.topPower =
        TrainF::AddTopPower(period, ageRace, v.topPower, (*H::gHORBTopPower)[h], (*TrainF::gTRHAddTopPower)[i]);
    // Two of the three skills take the item's change; the pair is drawn
    // whatever the item.
    const int32_t pair = OutcomeDraw(3);
    if (pair != 1)
        v.starting = TrainF::AddControl(v.starting, (*TrainF::gTRHAddStarting)[i]);
    if (pair != 2)
        v.turnRound = TrainF::AddControl(v.turnRound, (*TrainF::gTRHAddTurnRound)[i]);
    if (pair != 0)
        v.control = TrainF::AddControl(v.control, (*TrainF::gTRHAddControl)[i]);
    v.distance = TrainF::ChangeDistance(v.distance, (*H::gHORMinDistance)[h], (*H::gHORMaxDistance)[h],
                                        (*TrainF::gTRHAddDistance)[i]);
    v.runningMethod = TrainF::ChangeRunningMethod(v.runningMethod, (*TrainF::gTRHChangeRunningMethod)[i]);
    if (v.runningMethod != (*H::gHORRunningMethod)[h])
        v.rmPos = RunF::getRNDRMPos((*H::gHORGrade)[h], v.runningMethod);
    if ((*TrainF::gTRHAddAddMaxSpeed)[i] != 0)
        v.addMaxSpeed = (*TrainF::gTRHAddAddMaxSpeed)[i];
    if ((*TrainF::gTRHAddAddTopPower)[i] != 0)
        v.addTopPower = (*TrainF::gTRHAddAddTopPower)[i];
    v.allowTrain = TrainF::AddAllowTrain(v.allowTrain, (*H::gHORBAllowTrain)[h], (*TrainF::gTRHAllowTrain)[i]);
}

vx::String ChangeMarks(int32_t h, const WorkingValues& v)
{
    vx::String marks = "";
    marks += TrainF::CheckUpDown((*H::gHORMaxSpeed)[h], v.maxSpeed);
    marks += TrainF::CheckUpDown((*H::gHORAddMaxSpeed)[h], v.addMaxSpeed);
    marks += TrainF::CheckUpDown((*H::gHORTopPower)[h], v.topPower);
    marks += TrainF::CheckUpDown((*H::gHORAddTopPower)[h], v.addTopPower);
    marks += TrainF::CheckUpDown((*H::gHORStarting)[h], v.starting);
    marks += TrainF::CheckUpDown((*H::gHORTurnRound)[h], v.turnRound);
    marks += TrainF::CheckUpDown((*H::gHORControl)[h], v.control);
    marks += TrainF::CheckUpDown((*H::gHORDistance)[h], v.distance);
    marks += TrainF::CheckUpDown((*H::gHORRunningMethod)[h], v.runningMethod);
    marks += TrainF::CheckUpDown((*H::gHORAllowTrain)[h], v.allowTrain);
    marks += TrainF::CheckUpDown((*H::gHORWeight)[h], v.weight);
    return marks;
}

void WriteBack(int32_t h, const WorkingValues& v)
{
    (*H::gHORWeight)[h] = v.weight;
    (*H::gHORMaxSpeed)[h] = v.maxSpeed;
    (*H::gHORTopPower)[h] = v.topPower;
    (*H::gHORStarting)[h] = v.starting;
    (*H::gHORTurnRound)[h] = v.turnRound;
    (*H::gHORControl)[h] = v.control;
    (*H::gHORDistance)[h] = v.distance;
    (*H::gHORRunningMethod)[h] = v.runningMethod;
    (*H::gHORRMPos)[h] = v.rmPos;
    (*H::gHORAllowTrain)[h] = v.allowTrain;
    (*H::gHORAddMaxSpeed)[h] = v.addMaxSpeed;
    (*H::gHORAddTopPower)[h] = v.addTopPower;
}
}

void TrainF::HorseTraining(int32_t lHORID, int32_t lTrainNo)
{
    // Slot 0 holds no horse; an index outside the arrays is refused before
    // anything is written or charged.
    const int32_t h = lHORID, i = lTrainNo;
    if (h < 1 || h >= H::HorseSlots() || !IsItem(i))
    {
        WarningString("TrainF.HorseTraining: no horse " + std::to_string(h) + " or item " + std::to_string(i));
        return;
    }
    WorkingValues v = ReadWorking(h);
    int64_t cost = 0;
    const bool exhausted = (*H::gHORAllowTrain)[h] <= 0 && (*gTRHAllowTrain)[i] < 0;
    if (exhausted)
        Exhausted(h, v);
    else
    {
        Normal(h, i, v);
        cost = (*gTRHCredit)[i];
    }
    if (H::getSpecialTrain((*H::gHORSpecialTrain)[h]) == i)
        (*H::gHORSpecialTrain)[h] = "";
    (*H::gTrainChange)[h] = ChangeMarks(h, v);
    WriteBack(h, v);
    (*H::gHORCurTrain)[h] = i;
    // Every training, whatever its item, leaves the horse without a special
    // training: the race finish grants the next one.
    (*H::gHORSpecialTrain)[h] = "";

    H::getUserCredits();
    H::SaveHorseInfo(h);
    H::ReduceCredit(cost);
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    H::DataSave();
}
