// RunF: the rules of the race model. Class-level operations without state
// of their own that read and write the race record RunV: course marks,
// runner start values, racing speed, the generated computer horse and its
// random attributes, the computer rider, speed, power and whip steps, lane
// queries and moves, bend loss, the forward step and blocking, pace
// ratings, the race clock and the texts of times and margins.
//
// Every random draw goes through PubF.Rnd in the order each rule states:
// the clients of an online race share one seed and must draw alike.
//
// Sections of the sources:
//   RunFCourse.cpp  race preparation, running order, replay frames,
//                   display offset and camera smoothing
//   RunFStart.cpp   runner start values, racing speed, career phase
//   RunFHorse.cpp   the generated computer horse and its random values,
//                   weight carried, stamina, time limit, mane style
//   RunFRider.cpp   the computer rider, its actions and its whip
//   RunFSpeed.cpp   speed and power steps, top power coupling, whip clicks
//   RunFLanes.cpp   neighbours and lane moves, bend loss, running wide
//   RunFFront.cpp   the forward step, pace status, blocked runners
//   RunFTime.cpp    race clock, sectional times, time and margin texts
//   RunF.cpp        the class's script registration
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

// A behaviour class only as the home of its class-level rules: no scene
// object carries one, and an instance has nothing of its own.
class RunF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(RunF, VexelEngine::MonoBehaviour)

    void Main() {}

    // --- Race preparation, running order, replay, display ---------------
    static void PrepareDistance();
    static void InitRunVariable();
    static void SortHorse();
    static int32_t SortHorseHOR(int32_t lHorseNo);
    static int32_t FindHorsePos(int32_t lNo);
    static int32_t FindTheFastestHorseNo();
    static void StoreReplayStr();
    static float CalDispHor(int32_t lHorseNo);
    static float CalFlagBySecond(float lOld, float lNew, float lSecond);
    // In line: the race camera eases five values with it every frame.
    static float CalNewCur(float lNew, float lCur, float lFlag, float lSecond, float lTimeElapsed)
    {
        if (lSecond == 0.0f)
            return lNew;
        const float step = lFlag * lTimeElapsed * 0.001f;
        if (lCur > lNew)
            return lCur - step < lNew ? lNew : lCur - step;
        if (lCur < lNew)
            return lCur + step > lNew ? lNew : lCur + step;
        return lCur;
    }

    // --- Runner start values, racing speed, career phase -----------------
    static void CalHorseRunningValue(int32_t lHorseNo);
    static int32_t CalMaxSpeedDependDistance(int32_t lLand, int32_t lRacDistance, int32_t lMaxSpeed);
    static void CalHorseRacingSpeedTopPower(int32_t lHorseNo);
    static int32_t CheckHorseStatus(int32_t lNoofRace, const vx::String& lPeriod, int32_t lAge);

    // --- Generated computer horse and random attributes ------------------
    static void getComputerHorse(int32_t lHorseNo, int32_t lClass, int32_t lDistance);
    static float getRNDRunningMethod();
    static void getRNDHorseSpeed(int32_t lFlag, int32_t lHorseNo, const vx::String& lPeriod, int32_t lClass,
                                 int32_t lMaxSpeed, int32_t lBMaxSpeed);
    static void getRNDHorsePower(int32_t lFlag, int32_t lHorseNo, const vx::String& lPeriod, int32_t lClass,
                                 int32_t lTopPower, int32_t lBTopPower);
    static int32_t getRNDGreen(int32_t lClass);
    static int32_t getRNDDirt(int32_t lClass);
    static int32_t getRNDRain(int32_t lClass);
    static int32_t getRNDAge(const vx::String& lValid);
    static void getRNDWeight(int32_t lFlag, const vx::String& lPeriod, int32_t& lWeight, int32_t& lBWeight1,
                             int32_t& lBWeight2);
    static vx::String getRNDSex();
    static void getRNDHA(int32_t lClass, int32_t& lHA, int32_t& lHB, int32_t& lHC, int32_t& lHD);
    static int32_t CalHorseWT(int32_t lHorseNo);
    static float getDefaultMaxPower(float lDistance);
    static int64_t getRacLastTime(float lDistance, int32_t lWeather);
    static int32_t getRNDRMPos(int32_t lGrade, int32_t lRunningMethod);
    static int32_t getHorseHair(int32_t lHR);

    // --- Computer rider ----------------------------------------------------
    static void ComputerControl(int32_t lHorseNo, bool lisRound, bool lComputerHorse);
    static vx::String ComputerPushHorse(int32_t lHorseNo, float lAllowMaxSpeed, bool lAllowBigPower);
    static vx::String ComputerStopHorse(int32_t lHorseNo, float lAllowMaxSpeed, bool lAllowBigPower);
    static vx::String ComputerRightHorse(int32_t lHorseNo, bool lisRound, bool lRestrict, int32_t lPower);
    static vx::String ComputerLeftHorse(int32_t lHorseNo, bool lisRound, bool lRestrict, int32_t lPower);
    static vx::String ComputerClickHorse(int32_t lHorseNo, int32_t lDefaultLR);

    // --- Speed and power steps, top power coupling, whip clicks ----------
    static void AddSpeed(int32_t lHorseNo, float lAddFlag, float lMaxSpeed);
    static void ReduceSpeed(int32_t lHorseNo, float lReduceFlag, float lReduceFinalValue);
    static void ReduceTopPower(int32_t lHorseNo, float lPower);
    static void ReduceCurPower(int32_t lHorseNo, float lReduceFlag);
    static void ChangeTopPowerDependonSpeed(int32_t lHorseNo);
    static void ChangeMaxSpeedDependonTopPower(int32_t lHorseNo);
    static void HorseClick(int32_t lHorseNo, float lMove, int32_t lLR, int32_t lPower);

    // --- Neighbours and lane moves, bend loss, running wide --------------
    static int32_t CheckLeftHorse(int32_t lHorseNo, int32_t lMove);
    static int32_t CheckRightHorse(int32_t lHorseNo, int32_t lMove);
    static void CalLeftMove(int32_t lHorseNo, int32_t lMove, bool lBoomAllLeftHorse, bool lNoCheckBoomLR);
    static void CalRightMove(int32_t lHorseNo, int32_t lMove, bool lBoomAllLeftHorse, bool lNoCheckBoomLR);
    static void HorseLeftMove(int32_t lHorseNo, int32_t lMove, bool lReducePower);
    static void HorseRightMove(int32_t lHorseNo, int32_t lMove, bool lReducePower);
    static float CheckHorseBoomLR(int32_t lHorseNo);
    static float ReduceSpeedRound(int32_t lHorseNo, float lAddSpeed);
    static int32_t RoundReduceSpeedAdj(int32_t lHorseNo);
    static void BallOut(int32_t lHorseNo);

    // --- Forward step, pace status, blocked runners ----------------------
    static float CheckFrontHorse(int32_t lHorseNo, float lMove, float lAdjVer);
    static float CheckFrontHorseDistance(int32_t lHorseNo);
    static void HorseFrontMove(int32_t lHorseNo, float lMove);
    // HorseFrontMove on the elements of the distance and lane arrays, for
    // a caller that has found them to hold the field (runners 0 to
    // gNoofRacingHorse, at most runnerbits::kMostRunners) and runner n.
    static void HorseFrontMoveOnElements(int32_t lHorseNo, float lMove, float* hor, const float* ver);
    static int32_t getPacingStatusPoint(float lAvgSpeed, float lFastSpeed, float lCurPos, int32_t lRMPos);
    static int32_t getSpeedStatus(float lAvgSpeed, float lFastSpeed, float lCurPos, int32_t lRMPos);
    static void CalFrontMove(int32_t lHorseNo, float lMove, bool lisRound);
    static bool CheckHorseTooSlow(int32_t lHorseNo, bool lCheckVeryVerySlow);

    // --- Race clock, sectional times, time and margin texts -------------
    static void CalRacTime(int32_t lHorseNo);
    // CalRacTime of runner lHorseNo (1 or more) at distance lHor, its
    // element of the distance array read by the caller: the tick's clock
    // of every runner, which has the elements in hand.
    static void CalRacTimeAt(int32_t lHorseNo, float lHor);
    static vx::String DispRacTime(int64_t lTime, int32_t lRoundUp);
    static vx::String getWinDistance(float lWinDistance, int32_t lLang);

    // --- Shared by the race rules and the race run ------------------------
    // A draw below k: PubF.Int of PubF.Rnd times k, the product in single
    // precision; one value of PubF.Rnd.
    static float DrawBelow(int32_t k);
    // A number cut toward zero to a 32-bit integer. A value beyond the
    // range saturates and NaN gives 0: values that reach the race from
    // outside (other players' horses) must not make the cut undefined.
    static int32_t Cut(double value);
    // The rider's action codes as shared texts: "" for 0, "1" to "6", and
    // the doubled "11" to "66" for 11 to 66 (any other number gives "").
    // Riders write one into every runner's action on every speed round; a
    // text made each time would cost an allocation per runner per round.
    static const vx::String& ActionCode(int32_t code);
    // A runner array's elements 0 to last for reading without a check of
    // each, or null when the array is missing or shorter. The queries every
    // runner makes of the whole field on every tick read through it, and
    // read the array checked otherwise, so a fault surfaces as it did.
    template <class T>
    static T* Unchecked(const vx::Ref<vx::Array<T>>& values, int32_t last)
    {
        return values.Get() != nullptr && last >= 0 && last < values->Length() ? values->begin() : nullptr;
    }
    // Whether the runner is on a bend that costs it distance (the bend
    // test shared by the bend loss and its flat adjustment).
    static bool OnCountedBend(int32_t lHorseNo);
};
