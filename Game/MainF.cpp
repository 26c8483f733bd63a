// MainF's scene start and per-frame update as far as the race goes, the
// recording seam of a race without a scene, and the script registration.
#include "Game/MainF.h"

#include <cstdio>

#include "Game/MainFRecording.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/SoundF.h"

namespace
{
// Prepares a race and supplies the scene that merely records what a race asks for. StartRace
// places the gate and camera, computes each runner's values, resets the variables and fills the
// clip tables; Step then hands each frame's time to DevedaScr_RenderAll. Requests reach the scene
// through RaceScene, whose recording version appends one-off events to a list of lines and keeps
// poses, clips and speeds as last values. Much of the state is class-level in RunV and outlives a
// MainF, so it has to be reset before every race.
std::string Number(float value)
{
    // %g gives at most six significant digits and an exponent, so 32 characters are ample. It also
    // drops trailing zeros: 1.0f becomes "1" and 0.5f becomes "0.5".
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}
}

void RaceScene::CrossFadeRunners(int32_t gate, const std::string& horseClip, const std::string& riderClip,
                                 float fadeLength)
{
    // These are virtual calls, so a scene that overrides only the single-runner method still
    // receives both halves of the pair.
    CrossFadeRunner(gate, false, horseClip, fadeLength);
    CrossFadeRunner(gate, true, riderClip, fadeLength);
}
void RaceScene::SetRunnerClipSpeeds(int32_t gate, const std::string* horseClip, const std::string* riderClip,
                                    float speed)
{
    // A null pointer means that half keeps its present speed; an empty string is not null and
    // would still be passed on.
    if (horseClip)
        SetRunnerClipSpeed(gate, false, *horseClip, speed);
    if (riderClip)
        SetRunnerClipSpeed(gate, true, *riderClip, speed);
}

void RecordingRaceScene::SoundPlay(int32_t channel, const std::string& clip, float volume, bool continuous)
{
    // The fields stand in the order channel, clip, volume, continuous: clip "StandOpen" on channel
    // 2 at half volume, looping, gives "SoundPlay 2 StandOpen 0.5 1".
    calls.push_back("SoundPlay " + std::to_string(channel) + " " + clip + " " + Number(volume) + " " +
                    (continuous ? "1" : "0"));
}
void RecordingRaceScene::StopAllSound() { calls.push_back("StopAllSound"); }
void RecordingRaceScene::PlayGateAnimation(const std::string& clip) { calls.push_back("PlayGateAnimation " + clip); }
bool RecordingRaceScene::SupportsGyroscope() { return gyroscope; }
void RecordingRaceScene::EnableGyroscope() { calls.push_back("EnableGyroscope"); }
float RecordingRaceScene::GravityX() { return gravityX; }
void RecordingRaceScene::PlaceGate(const VexelEngine::Vector3& position, float yawChange)
{
    // The line carries no numbers; the position and turn are read from the two fields, which hold
    // the latest placement only.
    calls.push_back("PlaceGate");
    gatePosition = position;
    gateYawChange = yawChange;
}
void RecordingRaceScene::RemoveGate() { ++gateRemovals; }
void RecordingRaceScene::SetMainCameraPose(const VexelEngine::Vector3& position, const VexelEngine::Vector3& euler,
                                           float fieldOfView)
{
    // Shares position, field of view and the placement counter with PlaceMainCamera, but sets the
    // Euler angles and leaves cameraLookAt at its earlier value.
    cameraPosition = position;
    cameraEuler = euler;
    cameraFieldOfView = fieldOfView;
    ++cameraPlacements;
}
void RecordingRaceScene::SetMainCameraClipPlanes(float nearClip, float farClip)
{
    nearPlane = nearClip;
    farPlane = farClip;
}
void RecordingRaceScene::PlaceRunner(int32_t gate, const VexelEngine::Vector3& position, float yaw)
{
    recording::PlaceRunner(*this, gate, position, yaw);
}
void recording::HoldClips(std::string& heldHorse, const std::string& horse, std::string& heldRider,
                          const std::string& rider)
{
    HoldClip(heldHorse, horse);
    HoldClip(heldRider, rider);
}
void RecordingRaceScene::CrossFadeRunner(int32_t gate, bool rider, const std::string& clip, float)
{
    // KeepsClips is asked before the gate is used as an index. The fade length is ignored, so the
    // record has no notion of a fade in progress.
    if (recording::KeepsClips(*this, gate))
        recording::HoldClip((rider ? riderClip : horseClip)[size_t(gate)], clip);
}
void RecordingRaceScene::CrossFadeRunners(int32_t gate, const std::string& horse, const std::string& rider, float)
{
    recording::CrossFadeRunners(*this, gate, horse, rider);
}
void RecordingRaceScene::StopRunner(int32_t gate, bool rider)
{
    // Only the horse's stop is counted, so stopping horse and rider together adds one. With the
    // nine default entries, a gate outside 0 to 8 is ignored.
    if (gate >= 0 && size_t(gate) < stops.size() && !rider)
        ++stops[size_t(gate)];
}
bool RecordingRaceScene::IsRunnerPlaying(int32_t gate, bool rider, const std::string& clip)
{
    // clipsPlaying is the master switch: while it is false nothing plays, whatever clip is held.
    // KeepsClips again guards the index that follows it.
    return clipsPlaying && recording::KeepsClips(*this, gate) && (rider ? riderClip : horseClip)[size_t(gate)] == clip;
}
bool RecordingRaceScene::MayBePlaying(int32_t gate, bool rider) { return recording::MayBePlaying(*this, gate, rider); }
void RecordingRaceScene::SetRunnerClipSpeed(int32_t gate, bool rider, const std::string&, float speed)
{
    // The clip name is not kept: horse and rider each have one speed per gate, and the last one
    // set stands, whichever clip it was meant for.
    if (recording::KeepsSpeeds(*this, gate))
        (rider ? riderSpeed : horseSpeed)[size_t(gate)] = speed;
}
void RecordingRaceScene::SetRunnerClipSpeeds(int32_t gate, const std::string* horse, const std::string* rider,
                                             float speed)
{
    recording::SetRunnerClipSpeeds(*this, gate, horse, rider, speed);
}
float RecordingRaceScene::ChannelClipLength(int32_t channel)
{
    // The list starts empty, so every channel reports -1, meaning no clip, until lengths are
    // filled in. With two lengths stored, channels 0 and 1 answer and channel 2 gives -1.
    return channel >= 0 && size_t(channel) < channelClipLengths.size() ? channelClipLengths[size_t(channel)] : -1.0f;
}
void RecordingRaceScene::RacingResult_Start() { calls.push_back("RacingResult_Start"); }
void RecordingRaceScene::ShowResultScreen() { calls.push_back("ShowResultScreen"); }
void RecordingRaceScene::PlaceMainCamera(const VexelEngine::Vector3& position, const VexelEngine::Vector3& lookAt,
                                         float fieldOfView)
{
    // Counterpart of SetMainCameraPose for a camera aimed at a point: cameraEuler keeps its
    // earlier value here.
    cameraPosition = position;
    cameraLookAt = lookAt;
    cameraFieldOfView = fieldOfView;
    ++cameraPlacements;
}
void RecordingRaceScene::TakeFinishPhoto()
{
    calls.push_back("TakeFinishPhoto");
    // Copies the pose in force now, so the camera has to be placed before the photo is asked for;
    // later camera moves leave the copy unchanged.
    photoCameraPosition = cameraPosition;
    photoCameraLookAt = cameraLookAt;
}

MainF::MainF()
    : lHorsePos(size_t(RunV::RunnerSlots())), lHorseRot(size_t(RunV::RunnerSlots())),
      lHorseCamRot(size_t(RunV::RunnerSlots())),
      lHorseLRRotY(size_t(RunV::RunnerSlots()), 0.0f), lHorseLRRotZ(size_t(RunV::RunnerSlots()), 0.0f),
      lHorseLRBoomMoveZ(size_t(RunV::RunnerSlots()), 0.0f), lHorseLRBoomZ(size_t(RunV::RunnerSlots()), 0.0f)
{
}

vx::Ref<VexelEngine::Camera> RaceScene::MainCamera()
{
    // RecordingRaceScene does not override this, so a race run on it has a null gMainCamera.
    return nullptr;
}

void MainF::DevedaScr_Start()
{
    SetGatePos();
    RunF::PrepareDistance();
    RunF::InitRunVariable();
    if (RunV::gRacLand >= 1 && RunV::gRacLand <= 3)
        RunV::gMainCamera = scene->MainCamera();
    // Lands 1 and 3 share an opening pose and land 2 has its own. Any other value leaves the
    // stored position and rotation as they were, and those are what the scene is given below.
    if (RunV::gRacLand == 1 || RunV::gRacLand == 3)
    {
        RunV::gMainCamPos = VexelEngine::Vector3(1019.725f, 5.005312f, -19.280809f);
        RunV::gMainCamRot = VexelEngine::Vector3(7.952269f, 250.5684f, 359.8602f);
    }
    else if (RunV::gRacLand == 2)
    {
        RunV::gMainCamPos = VexelEngine::Vector3(180.3656f, 4.086757f, -72.035027f);
        // Angles are in degrees and may pass a full turn: 360.71219 is the same orientation as
        // 0.71219.
        RunV::gMainCamRot = VexelEngine::Vector3(19.241f, 300.15451f, 360.71219f);
    }
    // Display level 0 gets the narrower 25 degree view and its own clip planes; at the other
    // levels the clip planes are left as the scene has them.
    scene->SetMainCameraPose(RunV::gMainCamPos, RunV::gMainCamRot, PubF::gDisplayLevel != 0 ? 30.0f : 25.0f);
    if (PubF::gDisplayLevel == 0)
        scene->SetMainCameraClipPlanes(0.3f, 1000.0f);
    lTakePhoto = false;
}

void MainF::StartRace()
{
    DevedaScr_Start();
    // Status 0 makes Step skip the frame update, so the race counts as not running while its
    // values are being built.
    RunV::gRacStatus = 0;
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        RunF::CalHorseRunningValue(g);
    Init_Variable();
    FillActionTables();
    RunV::gRacMode = 1;
    // Set last, once gates, variables and clip tables are ready: leaving 0 is what lets Step
    // advance the race.
    RunV::gRacStatus = 6;
}

void MainF::FillActionTables()
{
    static const char* const kHorse[] = {"HRRunSp01",    "HRAddSp02",    "HRStopSp00",   "HRTurnLASp01",
                                         "HRTurnLBSp01", "HRTurnRASp01", "HRTurnRBSp01", "HRBigAddSp03",
                                         "HRStandA",     "HRStandB",     "HRStandE"};
    static const char* const kRider[] = {"RdRunSp01",    "RdAddSp02",    "RdStopSp00", "RdTurnLASp01", "RdTurnLBSp01",
                                         "RdTurnRASp01", "RdTurnRBSp01", "RdBigAddSp03", "RdLFGASp03", "RdLFGBSp03",
                                         "RdRFGASp03",   "RdRFGBSp03",   "RdStandA",   "RdStandB",     "RdStandC",
                                         "RdStandD",     "RdStandE"};
    // Both tables are dereferenced at once, so they must have been created before this call.
    auto& horse = *RunV::gRunHorseAction;
    auto& rider = *RunV::gRunJockeyAction;
    // Action numbers start at 1 and the name lists at 0, hence the i - 1. A table needs 12
    // elements to take all 11 names; a shorter one gets only the first ones. Horse and rider
    // numbers agree up to 8 and then part: "HRStandA" is horse action 9, "RdStandA" rider action
    // 13.
    for (int32_t i = 1; i <= 11 && i < horse.Length(); ++i)
        horse[i] = vx::String(kHorse[i - 1]);
    for (int32_t i = 1; i <= 17 && i < rider.Length(); ++i)
        rider[i] = vx::String(kRider[i - 1]);
}

void MainF::Init_Variable()
{
    // The RunV and SoundF values here are class-level and would carry over from the previous race;
    // the members are reset with them so that a MainF can start another race.
    RunV::gFirstLoad = true;
    RunV::gTimeElapsed = 0;
    RunV::gRacStartTime = "";
    RunV::gRacCountDown = 0;
    lGateControlTop = 200;
    RunV::gGateOpen = false;
    SoundF::gGateOpenSound = false;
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
    // Race-model units, with origins 3 and 4 lying 500 units inside 1 and 2 along z. By
    // ScenePoint's (z, y, -x) / 100, the first becomes (550, 0.32, -173.812) in the scene.
    lOrigin1 = VexelEngine::Vector3(17381.2f, 32.0f, 55000.0f);
    lOrigin2 = VexelEngine::Vector3(17381.2f, 32.0f, 105000.0f);
    lOrigin3 = VexelEngine::Vector3(17381.2f, 32.0f, 55500.0f);
    lOrigin4 = VexelEngine::Vector3(17381.2f, 32.0f, 104500.0f);
    const size_t slots = size_t(RunV::RunnerSlots());
    // assign both resizes and overwrites, so no entry of an earlier race survives even if the slot
    // count has changed.
    lHorsePos.assign(slots, VexelEngine::Vector3());
    lHorseRot.assign(slots, VexelEngine::Vector3());
    lHorseCamRot.assign(slots, VexelEngine::Vector3());
    for (auto* lane : {&lHorseLRRotY, &lHorseLRRotZ, &lHorseLRBoomMoveZ, &lHorseLRBoomZ})
        lane->assign(slots, 0.0f);
    for (int32_t g = 1; g < RunV::RunnerSlots(); ++g)
    {
        // Gates stand 150 units apart across the track: gate 1 at x 350, gate 2 at 500, gate 8 at
        // 1400. Every slot gets a place, including those beyond the number of horses racing.
        lHorsePos[size_t(g)] = VexelEngine::Vector3(float(g) * 150.0f + 200.0f, 32.0f, 0.0f);
        lHorseRot[size_t(g)] = VexelEngine::Vector3(0.0f, 180.0f, 0.0f);
        lHorseCamRot[size_t(g)] = VexelEngine::Vector3(0.0f, 180.0f, 0.0f);
    }
    // Clears both running orders for the racing gates only. Element 0 and entries beyond the field
    // keep their old content, and the length test protects a table shorter than the field.
    for (auto* order : {&*RunV::gRacRunSortHor, &*RunV::gRacRunSortVer})
        for (int32_t g = 1; g <= RunV::gNoofRacingHorse && g < order->Length(); ++g)
            (*order)[g] = 0;
    lScreenUpDown = 0;
    lScreenUpDownMove = 1;
    lLast400CamMove = 0;
    lRunCurCamMove = lRunCamMove = lRunCamRotY = 0;
    lRunViewerFocusHorse = 0;
    lControlHorseCamNo = 1;
    RunV::gRunTempInterval = 45.0f;
    lLastPeopleSoundVolume = lLastPeopleSoundVolume2 = lLastPeopleSoundUpDown = lLastPeopleRandomInterval = 0;
    lSendResultToServer = false;
    // The counter is static, so without this a new race would start with the result requests of
    // the last one already counted.
    gSendTry5Time = 0;
}

void MainF::Step(float frameMilliseconds)
{
    // The frame time replaces the old value instead of adding to it, so two calls with 16 leave
    // 16. It is stored even at status 0, when nothing is run.
    RunV::gTimeElapsed = frameMilliseconds;
    if (RunV::gRacStatus != 0)
        DevedaScr_RenderAll();
}

// Registers members under their own C++ names. StartRace, Step and FillActionTables are not listed
// and are reached from C++ only.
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
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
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
    VX_METHOD(DevedaScr_RenderAll);
    VX_METHOD(SetGatePos);
    VX_METHOD(SetCamfocusVector);
    VX_METHOD(ChangeAnimationAction);
    VX_METHOD(CheckHorseAnimationIsPlay);
    VX_METHOD(PlayWhip);
    VX_METHOD(ChangeAnimationSpeed);
    VX_METHOD(Prepare_HorseJockey);
    VX_METHOD(SetDisplayLevel);
    VX_METHOD(Prepare_BlackBoard);
    VX_METHOD(Prepare_Tree);
    VX_METHOD(Prepare_Building);
    VX_METHOD(Prepare_OutsideGround);
    VX_METHOD(Prepare_Lugger);
    VX_METHOD(SharedMaterialSameName);
    VX_METHOD(Draw_HorseShadow);
    VX_METHOD(Draw_FootHole);
    VX_METHOD(Prepare_HorseTexture);
    VX_METHOD(Prepare_JockeyTexture);
    VX_METHOD(ReleaseTexture);
    VX_METHOD(iPhoneVersionAdjectView);
    VX_METHOD(LoadPrivateTexture);
    VX_METHOD(Draw_MiniMap);
    VX_METHOD(Draw_BottomNo);
    VX_METHOD(Draw_SpeedPowerBar);
    VX_METHOD(Display_RacTime);
    VX_METHOD(Init_Button);
    VX_METHOD(Init_ControlButton);
    VX_METHOD(Draw_Button);
    VX_METHOD(Draw_ButtonShrink);
    VX_METHOD(Draw_GateControl);
    VX_METHOD(MouseDown);
    VX_METHOD(MouseUp);
    VX_METHOD(DeviceGryo);
    VX_METHOD(Init_Sound);
    VX_METHOD(PrepareReplayMusic);
    VX_METHOD(SoundControl);
    VX_METHOD(Draw_RacingResult);
    VX_METHOD(DrawTrainEffect);
    // Only part of the state is registered: the camera rig (lCCStatus and its kin), lResultScreen
    // and the per-gate vectors such as lHorsePos are left out.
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
    VX_FIELD(lLastPeopleSoundHorNo);
    VX_FIELD(lLastPeopleSoundVolume2);
    VX_FIELD(lLastPeopleSoundVolume);
    VX_FIELD(lLastPeopleSoundUpDown);
    VX_FIELD(lLastPeopleRandomInterval);
    VX_FIELD(lRunningSoundVolume);
    VX_FIELD(lRunViewerFocusHorse);
    VX_FIELD(lHorseChange);
    VX_FIELD(lOldHORPoint);
    VX_FIELD(lWinCredits);
    VX_FIELD(lSaveRecordTime);
    // This is MainF's own finish step, not the RaceScene method of the same name, which in the
    // recording scene just adds a line.
    VX_METHOD(RacingResult_Start);
    VX_METHOD(RaceFinishProc);
    VX_METHOD(getAddPoint);
}
