// MainF's scene start and per-frame update as far as the race goes, the
// recording seam of a race without a scene, and the script registration.
#include "Game/MainF.h"

#include <cstdio>

#include "Game/RunF.h"
#include "Game/RunV.h"

namespace
{
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}
}

void RecordingRaceScene::SoundPlay(int32_t channel, const std::string& clip, float volume, bool continuous)
{
    calls.push_back("SoundPlay " + std::to_string(channel) + " " + clip + " " + Number(volume) + " " +
                    (continuous ? "1" : "0"));
}
void RecordingRaceScene::StopAllSound() { calls.push_back("StopAllSound"); }
void RecordingRaceScene::PlayGateAnimation(const std::string& clip) { calls.push_back("PlayGateAnimation " + clip); }
bool RecordingRaceScene::SupportsGyroscope() { return gyroscope; }
float RecordingRaceScene::GravityX() { return gravityX; }
void RecordingRaceScene::PlaceGate() { calls.push_back("PlaceGate"); }
void RecordingRaceScene::RacingResult_Start() { calls.push_back("RacingResult_Start"); }
void RecordingRaceScene::ShowResultScreen() { calls.push_back("ShowResultScreen"); }
void RecordingRaceScene::PlaceMainCamera(const VexelEngine::Vector3& position, const VexelEngine::Vector3& lookAt,
                                         float fieldOfView)
{
    cameraPosition = position;
    cameraLookAt = lookAt;
    cameraFieldOfView = fieldOfView;
    ++cameraPlacements;
}
void RecordingRaceScene::TakeFinishPhoto() { calls.push_back("TakeFinishPhoto"); }

MainF::MainF()
    : lHorsePos(size_t(RunV::RunnerSlots())), lHorseRot(size_t(RunV::RunnerSlots())),
      lHorseLRRotY(size_t(RunV::RunnerSlots()), 0.0f)
{
}

void MainF::DevedaScr_Start()
{
    scene->PlaceGate();
    RunF::PrepareDistance();
    RunF::InitRunVariable();
    lTakePhoto = false;
}

void MainF::Start()
{
    DevedaScr_Start();
    RunV::gRacStatus = 0;
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        RunF::CalHorseRunningValue(g);
    Init_Variable();
    RunV::gRacMode = 1;
    RunV::gRacStatus = 6;
}

void MainF::Init_Variable()
{
    RunV::gRacCountDown = 0;
    RunV::gGateOpen = false;
    lGateDelateOK = false;
    lGateDelateCount = 0;
    lRunCountDownFlag = 0;
    lTempAction = "";
    lGateHide = false;
    lResultScreen = false;
    lRunInterval = 0;
    lRunReplyInterval = 45;
    lCCStatus = 0;
    lCCOldStatus = 0;
    lOrigin1 = VexelEngine::Vector3(17381.2f, 32.0f, 55000.0f);
    lOrigin2 = VexelEngine::Vector3(17381.2f, 32.0f, 105000.0f);
    lOrigin3 = VexelEngine::Vector3(17381.2f, 32.0f, 55500.0f);
    lOrigin4 = VexelEngine::Vector3(17381.2f, 32.0f, 104500.0f);
    const size_t slots = size_t(RunV::RunnerSlots());
    lHorsePos.assign(slots, VexelEngine::Vector3());
    lHorseRot.assign(slots, VexelEngine::Vector3());
    lHorseLRRotY.assign(slots, 0.0f);
    for (int32_t g = 1; g < RunV::RunnerSlots(); ++g)
    {
        lHorsePos[size_t(g)] = VexelEngine::Vector3(float(g) * 150.0f + 200.0f, 32.0f, 0.0f);
        lHorseRot[size_t(g)] = VexelEngine::Vector3(0.0f, 180.0f, 0.0f);
    }
}

void MainF::Update(float frameMilliseconds)
{
    RunV::gTimeElapsed = frameMilliseconds;
    if (RunV::gRacStatus == 0)
        return;
    lGetOnlineValue = true;
    CalHorsePos();
    if (!lGetOnlineValue)
        return;
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
    {
        const float hor = (*RunV::gRacRunHor)[g];
        (*RunV::gRacRunActualHor)[g] =
            hor >= RunV::gRacDistance * 100.0f - 5000.0f ? hor - RunF::CalDispHor(g) : hor;
        CalActualHorPosition(g, false, 0, 0, false, 0, 0);
    }
}

VX_REGISTER_CLASS(MainF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(StartSinglePlayRun);
    VX_METHOD(StartOnlineRun);
    VX_METHOD(StartWinHorse);
    VX_METHOD(getRaceComputerHorse);
    VX_METHOD(SinglePlayAdjustComputerHorse);
    VX_METHOD(getHorseChance);
    VX_METHOD(SortHorseChance);
    VX_METHOD(Start);
    VX_METHOD(DevedaScr_Start);
    VX_METHOD(Init_Variable);
    VX_METHOD(CalHorsePos);
    VX_METHOD(StartCalRunning);
    VX_METHOD(getHorsePosition);
    VX_METHOD(CalHorseRunAvgSpeed);
    VX_METHOD(ReadyReplay);
    VX_METHOD(getReplayRunningValue);
    VX_METHOD(CalActualHorPosition);
    VX_METHOD(getViewerCam);
    VX_METHOD(iPhoneVersionAdjectView);
    VX_FIELD(lGateDelateCount);
    VX_FIELD(lRunCountDownFlag);
    VX_FIELD(lGateDelateOK);
    VX_FIELD(lGryoCenter);
    VX_FIELD(lRunInterval);
    VX_FIELD(lRunReplyInterval);
    VX_FIELD(lLast400);
    VX_FIELD(lGetOnlineValue);
    VX_FIELD(lTempAction);
    VX_FIELD(lWinAction);
    VX_FIELD(lSpAddSpeed);
    VX_FIELD(lGateHide);
    VX_FIELD(gWinActualCredits);
    VX_FIELD(gSendTry5Time);
    VX_FIELD(gHaveCreditsX2);
    VX_FIELD(gWinHorseResultList);
    VX_FIELD(gWinHorseResultTime);
}
