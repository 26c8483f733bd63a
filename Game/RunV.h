// RunV: the race record. One process-wide record of class-level fields that
// holds everything about the race being set up, run or replayed: the race
// description, the course constants and marks, the eight entrants, every
// runner's live values, the speed-round bookkeeping, the running order,
// times, replay buffers, camera values and the results for the server.
//
// Units: distance along the course and lateral position in 1/100 m, speed
// in distance units per speed round (10 fixed steps), stamina in distance
// units, times in milliseconds of race clock. Per-runner arrays have
// gNoofRacingHorse + 1 elements, indexed by the runner's number 1 to 8;
// element 0 is never used.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Vector.h"

// The entrants' per-runner arrays that the race set-up writes and that the
// race scene takes back from each runner's hand-over text (MainFHandOver.cpp);
// gRacHORCheckStr, the text itself, lies between the two lists.
#define VX_RUNV_ENTRANTS(RUNNER) \
    RUNNER(bool, gRacComputerControl) RUNNER(int64_t, gRacUserID) RUNNER(vx::String, gRacUserName) \
    RUNNER(int64_t, gRacUserJockeyID) RUNNER(vx::String, gRacUserJockeyName) RUNNER(int32_t, gRacUserJockeyGrade) \
    RUNNER(int32_t, gRacUserJockeyRM1) RUNNER(int32_t, gRacUserJockeyRM2) RUNNER(int32_t, gRacUserJockeyRM3) \
    RUNNER(int32_t, gRacUserJockeyRM4) RUNNER(int64_t, gRacHORID) RUNNER(vx::String, gRacHORName) \
    RUNNER(int32_t, gRacHORClass) RUNNER(vx::String, gRacHORSex) RUNNER(int32_t, gRacHORGrade) \
    RUNNER(int32_t, gRacHORPoint) RUNNER(int32_t, gRacHORWT) RUNNER(int32_t, gRacHORRunningMethod) \
    RUNNER(vx::String, gRacHORBRunningMethod) RUNNER(int32_t, gRacHORRMPos) RUNNER(int32_t, gRacHORFoot) \
    RUNNER(int32_t, gRacHORBlueFire) RUNNER(float, gRacHORDistance) RUNNER(int32_t, gRacHORMinDistance) \
    RUNNER(int32_t, gRacHORMaxDistance) RUNNER(int32_t, gRacHORMaxSpeed) RUNNER(int32_t, gRacHORBMaxSpeed) \
    RUNNER(int32_t, gRacHORTopPower) RUNNER(int32_t, gRacHORBTopPower) RUNNER(float, gRacHORMaxPower) \
    RUNNER(int32_t, gRacHORAge) RUNNER(vx::String, gRacHORPeriod) RUNNER(int32_t, gRacHORWeight) \
    RUNNER(int32_t, gRacHORBWeight1) RUNNER(int32_t, gRacHORBWeight2) RUNNER(int32_t, gRacHORNoofRace) \
    RUNNER(int32_t, gRacHORG1) RUNNER(int32_t, gRacHORG2) RUNNER(int32_t, gRacHORG3) \
    RUNNER(int32_t, gRacHORStarting) RUNNER(int32_t, gRacHORControl) RUNNER(int32_t, gRacHORTurnRound) \
    RUNNER(int32_t, gRacHORBoomLR) RUNNER(int32_t, gRacHORAcceptHit) RUNNER(int32_t, gRacHORGreen) \
    RUNNER(int32_t, gRacHORDirt) RUNNER(int32_t, gRacHORRain) RUNNER(vx::String, gRacHORGoodGreenDistance) \
    RUNNER(vx::String, gRacHORGoodDirtDistance) RUNNER(vx::String, gRacHORGoodRaceNo) \
    RUNNER(int32_t, gRacHORHR) RUNNER(int32_t, gRacHORHair) RUNNER(int32_t, gRacHORHA) RUNNER(int32_t, gRacHORHB) \
    RUNNER(int32_t, gRacHORHC) RUNNER(int32_t, gRacHORHD) RUNNER(int32_t, gRacHORChance) \
    RUNNER(int32_t, gRacUserBodyStyle) RUNNER(int32_t, gRacUserBodyColour0) RUNNER(int32_t, gRacUserBodyColour1) \
    RUNNER(int32_t, gRacUserBodyColour2) RUNNER(int32_t, gRacUserCapStyle) RUNNER(int32_t, gRacUserCapColour0) \
    RUNNER(int32_t, gRacUserCapColour1) RUNNER(int32_t, gRacUserCapColour2) RUNNER(int32_t, gRacUserSleeveStyle) \
    RUNNER(int32_t, gRacUserSleeveColour0) RUNNER(int32_t, gRacUserSleeveColour1) \
    RUNNER(int32_t, gRacUserSleeveColour2)
#define VX_RUNV_RIDING_PLAN(RUNNER) \
    RUNNER(int32_t, gRacRunFirst400Pos) RUNNER(int32_t, gRacRunLast800Pos) RUNNER(int32_t, gRacRunTRPos) \
    RUNNER(int32_t, gRacRunLast400Click) RUNNER(int32_t, gRacRunLast300Click) RUNNER(int32_t, gRacRunLast200Click) \
    RUNNER(int32_t, gRacRunLast100Click)

// The record's fields in declaration order, by kind:
//   SCALAR(type, name, initial)   a class-level value
//   UNSET(name)                   a text, unset until written
//   EMPTY(name)                   a text, the empty text
//   RUNNER(type, name)            a per-runner array, all elements 0/false/unset
//   ARRAY(type, name, length)     an array of another length
//   LIST(type, name)              a replay buffer, created empty
//   NATIVE(type, name, initial)   a value scripts cannot reach (vector types)
#define VX_RUNV_FIELDS(SCALAR, UNSET, EMPTY, RUNNER, ARRAY, LIST, NATIVE) \
    /* Counts and step constants */ \
    SCALAR(int32_t, gNoofRacingHorse, 8) SCALAR(int32_t, gRacRunCount, 10) SCALAR(int32_t, gRacTimeFlag, 50) \
    /* Course geometry and scene constants */ \
    SCALAR(float, gRunRaceCourseTop, 0.0f) SCALAR(float, gRunRaceCourseBottom, 2748.0f) \
    SCALAR(float, gRunHorseActualWidth, 320.0f) SCALAR(float, gRunHorseActualHeight, 82.0f) \
    SCALAR(float, gRunGrassHalfRoundLenght, 45242.703125f) SCALAR(float, gRunDirtHalfRoundLenght, 32183.103515625f) \
    SCALAR(float, gPI, 3.1415927f) \
    SCALAR(float, gRunGrass1000StartX, 1028.0f) SCALAR(float, gRunGrass1000StartZ, 0.0f) \
    SCALAR(float, gRunGrass1200StartX, 32534.4f) SCALAR(float, gRunGrass1200StartZ, NearStartZ(1200, 45242.703125f, 45000.0f, 55000.0f)) \
    SCALAR(float, gRunGrass1400StartX, 32534.4f) SCALAR(float, gRunGrass1400StartZ, NearStartZ(1400, 45242.703125f, 45000.0f, 55000.0f)) \
    SCALAR(float, gRunGrass1600StartX, 32534.4f) SCALAR(float, gRunGrass1600StartZ, NearStartZ(1600, 45242.703125f, 45000.0f, 55000.0f)) \
    SCALAR(float, gRunGrass1800StartX, 32534.4f) SCALAR(float, gRunGrass1800StartZ, NearStartZ(1800, 45242.703125f, 45000.0f, 55000.0f)) \
    SCALAR(float, gRunGrass2000StartX, 2228.0f) SCALAR(float, gRunGrass2000StartZ, FarStartZ(2000, 45242.703125f, 45000.0f, 50000.0f, 105000.0f)) \
    SCALAR(float, gRunGrass2200StartX, 2228.0f) SCALAR(float, gRunGrass2200StartZ, FarStartZ(2200, 45242.703125f, 45000.0f, 50000.0f, 105000.0f)) \
    SCALAR(float, gRunGrass2400StartX, 2228.0f) SCALAR(float, gRunGrass2400StartZ, FarStartZ(2400, 45242.703125f, 45000.0f, 50000.0f, 105000.0f)) \
    SCALAR(float, gRunDirt1200StartX, 28377.0f) SCALAR(float, gRunDirt1200StartZ, NearStartZ(1200, 32183.103515625f, 44500.0f, 55500.0f)) \
    SCALAR(float, gRunDirt1650StartX, 6385.0f) SCALAR(float, gRunDirt1650StartZ, FarStartZ(1650, 32183.103515625f, 44500.0f, 49000.0f, 104500.0f)) \
    SCALAR(float, gRunDirt1800StartX, 6385.0f) SCALAR(float, gRunDirt1800StartZ, FarStartZ(1800, 32183.103515625f, 44500.0f, 49000.0f, 104500.0f)) \
    SCALAR(float, gRunDirt2000StartX, 6385.0f) SCALAR(float, gRunDirt2000StartZ, FarStartZ(2000, 32183.103515625f, 44500.0f, 49000.0f, 104500.0f)) \
    /* Race description */ \
    SCALAR(int32_t, gRacNo, 0) SCALAR(int32_t, gRacClass, 0) SCALAR(int32_t, gRacINT, 0) SCALAR(int32_t, gRacType, 0) \
    SCALAR(float, gRacDistance, 0.0f) SCALAR(int32_t, gRacLand, 0) SCALAR(int32_t, gRacWeather, 0) \
    SCALAR(int64_t, gRacLastTime, 0) SCALAR(int32_t, gRacUserControlHorse, 0) SCALAR(bool, gOnlineRun, false) \
    SCALAR(int32_t, gRaceListSelectJockeyAI, 0) SCALAR(int32_t, gRaceListJockeyID, 0) \
    /* Course sections */ \
    ARRAY(float, gRacFirstDistance, 11) ARRAY(float, gRacLastDistance, 11) ARRAY(float, gRacRunDistance, 5) \
    ARRAY(float, gRacRoundDistance, 5) SCALAR(float, gRacControlLFStart, 0.0f) SCALAR(float, gRacControlLFEnd, 0.0f) \
    /* Entrants: the runner, its hand-over text from the set-up, its computer rider's plan */ \
    VX_RUNV_ENTRANTS(RUNNER) RUNNER(vx::String, gRacHORCheckStr) VX_RUNV_RIDING_PLAN(RUNNER) \
    /* Rider's action queue and rider state */ \
    RUNNER(vx::String, gRacUserAction) RUNNER(vx::String, gRacUserActionPrev) RUNNER(vx::String, gRacUserActionClick) \
    RUNNER(int32_t, gRacUserActionLRClick) RUNNER(float, gRacUserActionClickFlag) RUNNER(int32_t, gRacUserActionStopLR) \
    RUNNER(int32_t, gRacUserImagePrev) RUNNER(int32_t, gRacUserLeftImageCount) \
    RUNNER(vx::String, gRacHorTempLastClickLR) RUNNER(float, gRacHorTempClickInterval) \
    RUNNER(int32_t, gRacComputerDefaultHitLR) RUNNER(float, gRacHorRunningMethodAdj1) \
    RUNNER(float, gRacHorRunningMethodAdj2) RUNNER(float, gRacHorRunningMethodAdj3) \
    RUNNER(float, gRacHorRunningMethodLeftMove) \
    /* Live values */ \
    RUNNER(float, gRacRunHor) RUNNER(float, gRacRunVer) RUNNER(float, gRacRunActualHor) RUNNER(int32_t, gRacRunStandNo) \
    RUNNER(int32_t, gRacRunImageNo) RUNNER(float, gRacRunCurSpeed) RUNNER(int32_t, gRacRunCurMaxSpeed) \
    RUNNER(float, gRacRunCurPower) RUNNER(int32_t, gRacRunTopPower) RUNNER(float, gRacRunCurTopPower) \
    RUNNER(int32_t, gRacRunGateDelate) RUNNER(int32_t, gRacRunLeftBoom) RUNNER(int32_t, gRacRunRightBoom) \
    RUNNER(int32_t, gRacRunWind) RUNNER(float, gRacRunTempHor) RUNNER(float, gRacRunTempVer) \
    RUNNER(bool, gHorseAnimationFirstTime) RUNNER(int32_t, gRacRunHorseActionNo) RUNNER(int32_t, gRacRunJockeyActionNo) \
    /* The player's start delay as the gate start control set it, kept for the replay */ \
    RUNNER(int32_t, gRacRunStoreGateDelate) \
    /* Speed round */ \
    RUNNER(int32_t, gRacRunRemindCount) RUNNER(float, gRacRunRemindSpeed) RUNNER(int32_t, gRacRunRemindSpeedFlag) \
    RUNNER(float, gRacRunRemindSpeedMod) RUNNER(int32_t, gRacRunRemindLeft) RUNNER(int32_t, gRacRunRemindRight) \
    RUNNER(int32_t, gRacRunRemindLeftFlag) RUNNER(int32_t, gRacRunRemindLeftMod) \
    RUNNER(int32_t, gRacRunRemindRightFlag) RUNNER(int32_t, gRacRunRemindRightMod) \
    RUNNER(int32_t, gRacRunRemindFrontNext) RUNNER(int32_t, gRacRunRemindLeftNext) \
    RUNNER(int32_t, gRacRunRemindRightNext) \
    /* Pace over the race segments */ \
    RUNNER(int32_t, gRacRunAvgSpeedCurPart) RUNNER(float, gRacRunAvgSpeedCount) \
    RUNNER(float, gRacRunAvgSpeed1) RUNNER(float, gRacRunAvgSpeed2) RUNNER(float, gRacRunAvgSpeed3) \
    RUNNER(float, gRacRunAvgSpeed4) RUNNER(float, gRacRunAvgSpeed5) RUNNER(float, gRacRunAvgSpeed6) \
    RUNNER(float, gRacRunAvgSpeedFast1) RUNNER(float, gRacRunAvgSpeedFast2) RUNNER(float, gRacRunAvgSpeedFast3) \
    RUNNER(float, gRacRunAvgSpeedFast4) RUNNER(float, gRacRunAvgSpeedFast5) RUNNER(float, gRacRunAvgSpeedFast6) \
    RUNNER(float, gRacRunAvgPos1) RUNNER(float, gRacRunAvgPos2) RUNNER(float, gRacRunAvgPos3) \
    RUNNER(float, gRacRunAvgPos4) RUNNER(float, gRacRunAvgPos5) RUNNER(float, gRacRunAvgPos6) \
    /* Running order, finish and times */ \
    RUNNER(int32_t, gRacRunSortHor) RUNNER(int32_t, gRacRunSortVer) SCALAR(int32_t, gRacRunTheFastestHorseNo, 0) \
    RUNNER(bool, gRacRunFinish) RUNNER(int32_t, gRacRunResult) RUNNER(int64_t, gRacRunTime) \
    RUNNER(int32_t, gRacRunTempResult) RUNNER(int64_t, gRacRunTempDiffTime) RUNNER(int64_t, gRacRunTempActTime) \
    RUNNER(int64_t, gRacRunWinDistance) RUNNER(int64_t, gRacRunTime1) RUNNER(int64_t, gRacRunTime2) \
    RUNNER(int64_t, gRacRunTime3) RUNNER(int64_t, gRacRunTime4) RUNNER(int64_t, gRacRunTime5) \
    RUNNER(int64_t, gRacRunTime6) EMPTY(gRacRunTimeStr1) EMPTY(gRacRunTimeStr2) EMPTY(gRacRunTimeStr3) \
    EMPTY(gRacRunTimeStr4) EMPTY(gRacRunTimeStr5) EMPTY(gRacRunTimeStr6) SCALAR(int64_t, gRacRunUserTime, 0) \
    SCALAR(int64_t, gRacTotalTime, 0) ARRAY(int64_t, gRacTime, 7) ARRAY(vx::String, gRacTimeStr, 7) \
    SCALAR(int32_t, gRacTempResult, 0) \
    /* Replay buffers */ \
    LIST(float, gRacReplayHorArr) LIST(float, gRacReplayVerArr) LIST(int32_t, gRacReplayImageNoArr) \
    LIST(float, gRacReplayCurSpeedArr) SCALAR(int64_t, gRacReplayHorCount, 0) SCALAR(int64_t, gRacReplayVerCount, 0) \
    SCALAR(int64_t, gRacReplayImageNoCount, 0) SCALAR(int64_t, gRacReplayCurSpeedCount, 0) \
    /* Race state */ \
    SCALAR(int32_t, gRacMode, 0) SCALAR(int32_t, gRacStatus, 0) SCALAR(bool, gRacControlView, false) \
    SCALAR(int32_t, gRacCountDown, 0) SCALAR(bool, gGateOpen, false) SCALAR(int32_t, gViewerMode, 0) \
    SCALAR(bool, gMainViewOpen, false) SCALAR(float, gTimeElapsed, 0.0f) \
    /* Set at every race scene start and read by nothing of the race */ \
    SCALAR(bool, gFirstLoad, false) EMPTY(gRacStartTime) SCALAR(float, gRunTempInterval, 0.0f) \
    /* Race scene values */ \
    NATIVE(VexelEngine::Vector3, gMainCamPos, VexelEngine::Vector3()) \
    NATIVE(VexelEngine::Vector3, gMainCamRot, VexelEngine::Vector3()) \
    NATIVE(VexelEngine::Vector3, gMainCamLookAt, VexelEngine::Vector3()) \
    ARRAY(vx::String, gRunHorseAction, 12) ARRAY(vx::String, gRunJockeyAction, 18) \
    /* Neighbour search results */ \
    SCALAR(int32_t, gCLHRetHorseNo, 0) SCALAR(int32_t, gCLHNoofLeftHorse, 0) SCALAR(int32_t, gCRHRetHorseNo, 0) \
    SCALAR(int32_t, gCRHNoofRightHorse, 0) SCALAR(int32_t, gCFHRetHorseNo, 0) SCALAR(int32_t, gCFHNoofFrontHorse, 0) \
    /* Results for the server */ \
    SCALAR(int32_t, gResultRunNo, 0) SCALAR(int32_t, gResultHORID, 0) SCALAR(int32_t, gResultJockeyID, 0) \
    SCALAR(int64_t, gResultRaceTime, 0) UNSET(gResultRndNo)

// A behaviour class only as the home of the record: no scene object
// carries one, and an instance has nothing of its own.
class RunV : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(RunV, VexelEngine::MonoBehaviour)

    void Main() {}

    // The record's creation: every field to its default. Runs once before
    // the first access; tests run it again for a clean record.
    static void ClassInit();

    // Element count of every per-runner array.
    static int32_t RunnerSlots() { return gNoofRacingHorse + 1; }

    // The starting gate's z in the scene, computed in float from left to
    // right as the record's creation does.
    static float NearStartZ(int32_t d, float halfRound, float home, float line);
    static float FarStartZ(int32_t d, float halfRound, float home, float back, float line);

    // The main camera the race scene's start gave its opening pose.
    static inline vx::Ref<VexelEngine::Camera> gMainCamera;

#define VX_RUNV_DECLARE_SCALAR(type, name, initial) static inline type name{};
#define VX_RUNV_DECLARE_TEXT(name) static inline vx::String name;
#define VX_RUNV_DECLARE_RUNNER(type, name) static inline vx::Ref<vx::Array<type>> name;
#define VX_RUNV_DECLARE_ARRAY(type, name, length) static inline vx::Ref<vx::Array<type>> name;
#define VX_RUNV_DECLARE_LIST(type, name) static inline vx::Ref<vx::List<type>> name;
    VX_RUNV_FIELDS(VX_RUNV_DECLARE_SCALAR, VX_RUNV_DECLARE_TEXT, VX_RUNV_DECLARE_TEXT, VX_RUNV_DECLARE_RUNNER,
                   VX_RUNV_DECLARE_ARRAY, VX_RUNV_DECLARE_LIST, VX_RUNV_DECLARE_SCALAR)
};
