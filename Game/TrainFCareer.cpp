// HorseInfoF's career services: the special training a horse holds, the
// trainer's advice on the current horse, the current horse's cup wins by
// class, and whether a dated event from the server is on.
#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;

// An element of a horse array at the current horse, or the holding of
// element 0 when no valid horse is current (the record there is all 0).
template <typename T>
T CurrentHorseValue(const vx::Ref<vx::Array<T>>& field)
{
    const int32_t n = H::gCurHORNo;
    return (*field)[n >= 0 && n < field->Length() ? n : 0];
}

// A race-table field as an integer: an empty or damaged field counts as 0.
int32_t RaceField(int32_t race, int32_t field)
{
    return vx::Variant(PubF::Val(ComHorseF::getRaceListValue(race, field))).ToInt32();
}

bool PassesCupTab(int32_t tab, int32_t raceClass, int32_t region)
{
    switch (tab)
    {
        case 1: return raceClass == 8 && region == 1;
        case 2: return raceClass == 8 && region == 0;
        case 3: return raceClass == 7;
        case 4: return raceClass == 6;
        default: return false;
    }
}
}

int32_t HorseInfoF::getSpecialTrain(const vx::String& lSpecialTrain)
{
    const vx::String code = PubF::DecodeStr(lSpecialTrain);
    for (const char* listed : {"1", "2", "3", "5", "13", "18"})
        if (code == vx::String(listed))
            return vx::Variant(PubF::Val(code)).ToInt32();
    return 0;
}

void HorseInfoF::getTrainerMsg()
{
    gTrainerStatus = 0;
    for (int32_t line = 0; line < gTrainerMsg->Length(); ++line)
        (*gTrainerMsg)[line] = "";
    auto advise = [](int32_t status, const vx::String& line0, const vx::String& line1) {
        gTrainerStatus = status;
        (*gTrainerMsg)[0] = line0;
        (*gTrainerMsg)[1] = line1;
    };
    const int32_t age = CurrentHorseValue(gHORAge);
    const int32_t energy = CurrentHorseValue(gHORAllowTrain);
    // The sums in 64 bits: stored values far outside their ranges must not
    // wrap round into a different piece of advice.
    const int64_t weight = CurrentHorseValue(gHORWeight);
    const int32_t speed = CurrentHorseValue(gHORMaxSpeed), baseSpeed = CurrentHorseValue(gHORBMaxSpeed);
    const int32_t power = CurrentHorseValue(gHORTopPower), basePower = CurrentHorseValue(gHORBTopPower);
    const int64_t skills = int64_t(CurrentHorseValue(gHORStarting)) + CurrentHorseValue(gHORTurnRound) +
                           CurrentHorseValue(gHORControl);
    if (age >= 10)
        advise(2, TxtF::TRM_Msg3, "");
    else if (RunF::CheckHorseStatus(CurrentHorseValue(gHORAgeRace), CurrentHorseValue(gHORPeriod), age) == 3)
        advise(2, TxtF::TRM_Msg4, "");
    else if (energy < 0)
        advise(1, TxtF::TRM_Msg5, TxtF::TRM_Msg1 + TxtF::BTN_EatGrass);
    else if (energy <= 4)
        advise(1, TxtF::TRM_Msg6, TxtF::TRM_Msg1 + TxtF::BTN_Carrot);
    else if (weight < int64_t(CurrentHorseValue(gHORBWeight1)) - 20)
        advise(1, TxtF::TRM_Msg7, TxtF::TRM_Msg1 + TxtF::BTN_Carrot);
    else if (weight > int64_t(CurrentHorseValue(gHORBWeight2)) + 20)
        advise(1, TxtF::TRM_Msg8, TxtF::TRM_Msg2 + TxtF::BTN_GateRun);
    else if (speed < baseSpeed || power < basePower)
        advise(1, TxtF::TRM_Msg2 + TxtF::BTN_TrainRun1, "");
    else if (skills < 210)
        advise(1, TxtF::TRM_Msg2 + TxtF::BTN_GateRun, "");
    else if (speed == baseSpeed && power == basePower)
        advise(0, TxtF::TRM_Msg9, TxtF::TRM_Msg10);
}

void HorseInfoF::getWinCupList()
{
    gHorseCupWinCount = 0;
    for (int32_t k = 1; k < gHorseCupWinList->Length(); ++k)
        (*gHorseCupWinList)[k] = 0;
    gListStartNo = 1;
    const vx::String wins = CurrentHorseValue(gHORWinCupRace);
    const int32_t capacity = std::min<int32_t>(54, gHorseCupWinList->Length() - 1);
    for (int32_t j = 1; j <= PubF::Len(wins) && gHorseCupWinCount < capacity; j += 2)
    {
        const int32_t race = vx::Variant(PubF::Int(PubF::Val(PubF::Mid(wins, j, 2)))).ToInt32();
        if (PassesCupTab(gHorseDetailClass, RaceField(race, 6), RaceField(race, 7)))
            (*gHorseCupWinList)[++gHorseCupWinCount] = race;
    }
}

bool HorseInfoF::CheckEvent(int32_t lEvent)
{
    for (int32_t i = 1; i <= 10 && i < gEventEvent->Length(); ++i)
    {
        if ((*gEventStartDate)[i].Length() == 0 || (*gEventEvent)[i] != lEvent)
            continue;
        const int64_t now = DateTime::Now().ticks;
        return (*gEventActualStartDate)[i].ticks <= now && (*gEventActualEndDate)[i].ticks >= now;
    }
    return false;
}
