// MainF: the race scene's behaviour, as far as the race itself goes: the
// field set-up (single-player, online and tournament fields, computer
// runners, the single-player adjustment and the favourite rating) and the
// race run (the state machine, the fixed 45 ms tick, the runner update,
// pacing by segment and the mapping of distance and lane onto the course).
//
// What needs the 3D scene, sound or the device (the gate animation, the
// sound channels, the gyroscope, the result processing) goes through the
// RaceScene seam; the default one records what it was asked, so a race
// runs to its finish without any screen.
//
// Sections of the sources:
//   MainF.cpp          the scene start and per-frame update, the seam,
//                      the script registration
//   MainFSetup.cpp     single-player, online and tournament field set-up,
//                      the favourite rating
//   MainFComputer.cpp  computer runners and the single-player adjustment
//   MainFRun.cpp       the race state machine, the race tick, the replay
//   MainFRunner.cpp    the runner update of one gate
//   MainFPace.cpp      race pacing by segment
//   MainFTrack.cpp     track position mapping
//   MainFControls.cpp  the rider's on-screen buttons and their highlights
//   MainFInput.cpp     presses, releases and tilt steering
//   MainFGate.cpp      the gate start's timing bar and the countdown
//   MainFScreenTextures.cpp  the race screen's pictures and the photo
//   MainFDisplays.cpp  the mini-map, the number bar, speed and stamina
//   MainFClock.cpp     the race clock and its sectional times
//   MainFReplay.cpp    the race's sounds and the replay music
//   MainFResult.cpp    the result board
//   MainFFinish.cpp    section times, tournament lists and the finish
//                      processing that applies and saves the race
#pragma once

#include "Game/ScreenKit.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/Variant.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace mainf
{
struct CycleArrays;
}

// What the race asks of the scene, the sound and the device.
class RaceScene
{
public:
    // A call may change an element of the race's arrays, but must not
    // replace or resize an array: the race keeps them across its calls.
    virtual ~RaceScene() = default;
    // SoundF.SoundPlay on a channel: the clip by its resource name (the
    // clip of AudDing is "Ding", of AudRacingStart "RacingStart", of
    // AudStandOpen "StandOpen"), volume, continuous flag.
    virtual void SoundPlay(int32_t channel, const std::string& clip, float volume, bool continuous) = 0;
    virtual void StopAllSound() = 0;
    // The starting gate's legacy animation: stop everything, play a clip.
    virtual void PlayGateAnimation(const std::string& clip) = 0;
    // SystemInfo.supportsGyroscope and the x of Input.gyro.gravity.
    virtual bool SupportsGyroscope() = 0;
    // Input.gyro.enabled = true.
    virtual void EnableGyroscope() = 0;
    virtual float GravityX() = 0;
    // The starting gate at a scene position, turned about the vertical by
    // yawChange degrees from the orientation the scene gives it.
    virtual void PlaceGate(const VexelEngine::Vector3& position, float yawChange) = 0;
    // The gate object destroyed (once the field has left it).
    virtual void RemoveGate() = 0;
    // The main camera at a position with Euler angles (degrees) and a
    // vertical field of view; clip planes only when asked.
    virtual void SetMainCameraPose(const VexelEngine::Vector3& position, const VexelEngine::Vector3& euler,
                                   float fieldOfView) = 0;
    virtual void SetMainCameraClipPlanes(float nearPlane, float farPlane) = 0;
    // Camera.main, the scene's main camera; null for a scene without one.
    virtual vx::Ref<VexelEngine::Camera> MainCamera();
    // Runner g's horse and rider (and the horse's shadow) at a scene
    // position, turned to the yaw in degrees.
    virtual void PlaceRunner(int32_t gate, const VexelEngine::Vector3& position, float yaw) = 0;
    // The legacy animation of runner g's horse or rider: a cross-fade to a
    // clip by name, every clip stopped, whether a clip plays, a clip's
    // speed. A clip the model lacks is skipped (and never playing).
    virtual void CrossFadeRunner(int32_t gate, bool rider, const std::string& clip, float fadeLength) = 0;
    virtual void StopRunner(int32_t gate, bool rider) = 0;
    virtual bool IsRunnerPlaying(int32_t gate, bool rider, const std::string& clip) = 0;
    // False only when no clip at all plays on runner g's horse or rider:
    // the race then asks for none of its clips by name. A scene that cannot
    // tell says true.
    virtual bool MayBePlaying(int32_t, bool) { return true; }
    virtual void SetRunnerClipSpeed(int32_t gate, bool rider, const std::string& clip, float speed) = 0;
    // Runner g's horse and rider together, as the frame step asks for both
    // on every frame: the cross-fades (horse first), and one speed for the
    // clips given (none for a null clip). A scene that has nothing cheaper
    // makes the single calls in that order.
    virtual void CrossFadeRunners(int32_t gate, const std::string& horseClip, const std::string& riderClip,
                                  float fadeLength);
    virtual void SetRunnerClipSpeeds(int32_t gate, const std::string* horseClip, const std::string* riderClip,
                                     float speed);
    // The engine's Random.value, which the scene's animation draws from.
    virtual float RandomValue() = 0;
    // The length in seconds of the clip on a sound channel; negative when
    // the channel has none.
    virtual float ChannelClipLength(int32_t channel) = 0;
    // The finish processing (results, records, rewards, saving).
    virtual void RacingResult_Start() = 0;
    // The main camera at a scene position, turned to look at a scene point
    // with the world's up, with a vertical field of view in degrees.
    virtual void PlaceMainCamera(const VexelEngine::Vector3& position, const VexelEngine::Vector3& lookAt,
                                 float fieldOfView) = 0;
    // The main camera rendered once into the finish photo's texture.
    virtual void TakeFinishPhoto() = 0;
    // The replay has run out: the result screen comes up.
    virtual void ShowResultScreen() = 0;
    // Screen.orientation (3: landscape left, the way the device is held
    // for tilt steering) and Time.deltaTime, the frame time in seconds.
    virtual int32_t ScreenOrientation() = 0;
    virtual float DeltaTime() = 0;
};

// The seam of a race without a scene: every request is written down, in
// order, as one line ("SoundPlay 1 Ding 1 0", "PlayGateAnimation
// OpenGate", ...). A device without a gyroscope.
class RecordingRaceScene : public RaceScene
{
public:
    void SoundPlay(int32_t channel, const std::string& clip, float volume, bool continuous) override;
    void StopAllSound() override;
    void PlayGateAnimation(const std::string& clip) override;
    bool SupportsGyroscope() override;
    void EnableGyroscope() override;
    float GravityX() override;
    void PlaceGate(const VexelEngine::Vector3& position, float yawChange) override;
    void RemoveGate() override;
    void SetMainCameraPose(const VexelEngine::Vector3& position, const VexelEngine::Vector3& euler,
                           float fieldOfView) override;
    void SetMainCameraClipPlanes(float nearPlane, float farPlane) override;
    void PlaceRunner(int32_t gate, const VexelEngine::Vector3& position, float yaw) override;
    void CrossFadeRunner(int32_t gate, bool rider, const std::string& clip, float fadeLength) override;
    void StopRunner(int32_t gate, bool rider) override;
    bool IsRunnerPlaying(int32_t gate, bool rider, const std::string& clip) override;
    bool MayBePlaying(int32_t gate, bool rider) override;
    void SetRunnerClipSpeed(int32_t gate, bool rider, const std::string& clip, float speed) override;
    void CrossFadeRunners(int32_t gate, const std::string& horse, const std::string& rider, float fadeLength) override;
    void SetRunnerClipSpeeds(int32_t gate, const std::string* horse, const std::string* rider, float speed) override;
    float RandomValue() override { return randomValue; }
    float ChannelClipLength(int32_t channel) override;
    void RacingResult_Start() override;
    void ShowResultScreen() override;
    // Kept as the last pose rather than as lines: the camera moves every
    // frame.
    void PlaceMainCamera(const VexelEngine::Vector3& position, const VexelEngine::Vector3& lookAt,
                         float fieldOfView) override;
    void TakeFinishPhoto() override;
    int32_t ScreenOrientation() override { return orientation; }
    float DeltaTime() override { return deltaTime; }

    std::vector<std::string> calls;
    // What the scene shows, kept as state rather than as lines.
    VexelEngine::Vector3 gatePosition;
    float gateYawChange = 0.0f;
    int gateRemovals = 0;
    VexelEngine::Vector3 cameraEuler;
    float nearPlane = 0.0f, farPlane = 0.0f;
    // Per gate (index 0 unused): position, yaw, the clip last faded to,
    // its speed; a clip plays while the test says so.
    std::vector<VexelEngine::Vector3> runnerPosition = std::vector<VexelEngine::Vector3>(9);
    std::vector<float> runnerYaw = std::vector<float>(9, 0.0f);
    std::vector<std::string> horseClip = std::vector<std::string>(9), riderClip = std::vector<std::string>(9);
    std::vector<float> horseSpeed = std::vector<float>(9, 0.0f), riderSpeed = std::vector<float>(9, 0.0f);
    std::vector<int> stops = std::vector<int>(9, 0);
    bool clipsPlaying = false;
    float randomValue = 0.5f;
    // Clip lengths by channel; missing: no clip.
    std::vector<float> channelClipLengths;
    VexelEngine::Vector3 cameraPosition, cameraLookAt;
    float cameraFieldOfView = 0.0f;
    int cameraPlacements = 0;
    // The camera's pose when the finish photo was last taken.
    VexelEngine::Vector3 photoCameraPosition, photoCameraLookAt;
    bool gyroscope = false;
    float gravityX = 0.0f;
    int32_t orientation = 3;
    float deltaTime = 0.0f;
};

class MainF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(MainF, VexelEngine::MonoBehaviour)
    using GameObjectRef = vx::Ref<VexelEngine::GameObject>;

    MainF();

    // --- Field set-up (class-level) -------------------------------------
    static void StartSinglePlayRun();
    static void StartOnlineRun();
    static void StartWinHorse();
    // What of the selected tournament's race (class, international mark,
    // distance, surface) no race of the race table has, as a message that
    // names the field; empty when a race of the table runs under it. Only
    // such a race has computer horses to fill its gates, a stamina and a
    // time limit of its distance.
    static std::string TournamentRaceFault();
    static void getRaceComputerHorse();
    static void SinglePlayAdjustComputerHorse();
    static void getHorseChance();
    static int32_t SortHorseChance(int32_t lHorseNo);
    // The online field from a parsed race card: stores the eight entries
    // as the reply parser keeps them (each horse string scrambled, in gate
    // order) and builds the field. The seed and the player's gate are those
    // the racing server sent.
    static void StartOnlineRunFromCard(const vx::String& lSeed, int32_t lStandNo,
                                       const std::vector<int64_t>& lUserIDs,
                                       const std::vector<vx::String>& lHorseStrings);

    // --- The field's hand-over (MainFHandOver.cpp) -------------------------
    // The end of every field set-up: each runner's entrant values written
    // into its hand-over text, gRacHORCheckStr, in the scrambled form.
    static void setRacingHorseToCheckStr();
    // The race scene's start: every runner's entrant values taken back from
    // its hand-over text, so that values changed in memory since the set-up
    // do not run. All or nothing: a text that is missing, does not
    // unscramble, belongs to another gate or does not read as the runner's
    // values is logged with its gate, and then no gate is changed and the
    // result is false.
    static bool getRacingHorseFromCheckStr();
    // The hand-over texts emptied: a set-up that failed leaves no field
    // of an earlier race to be run.
    static void ClearRacingHorseCheckStr();

    // --- The scene's start and per-frame update --------------------------
    // The race scene's start as far as the race goes (the headless race):
    // the gate, the course marks and lanes, every gate's start values, the
    // variables; then the live race's countdown (mode 1, status 6).
    void StartRace();
    void DevedaScr_Start();
    void Init_Variable();
    // One frame of frameMilliseconds: stores the frame time, runs the state
    // machine and, when it moved the race, maps every gate onto the course.
    void Step(float frameMilliseconds);

    // --- The race screen (MainFScreen.cpp) --------------------------------
    // The race scene's own start: the race's start interleaved with the
    // scene's (display level, pictures, sounds, buttons, runners, scenery,
    // audio sources), the loading bar ended, then the countdown. The
    // behaviour drives the loaded scene through the engine's seam unless
    // it was given another.
    void Start();
    // The loading bar to the screen the race was entered from: the stable,
    // or the tournament screen after a tournament race.
    void LeaveRaceScene();
    // One frame at the engine's frame time.
    void Update();
    // One GUI pass: the race displays (or the result board and its result
    // request), the overlays, then the input while no overlay shows.
    void OnGUI();
    // The result request of this race scene has been sent and not answered
    // with a retry.
    bool lSendResultToServer = false;
    // The scene's frame step: the state machine, every runner placed and
    // animated, the sounds, the camera, the gate's removal.
    void DevedaScr_RenderAll();
    // The frame step's mapping and placing of the usual field, all runners
    // at once on the plain recording scene's rows (Game/MainFFieldMap.h);
    // false, with nothing stored, for a frame whose runners are mapped one
    // by one.
    template <class Rows> bool MapUsualFieldOn(const Rows& rows);
    void SetGatePos();
    // The clip names of the horse's 11 and the rider's 17 actions, by
    // action number, in RunV's tables.
    static void FillActionTables();
    // The user's chase camera behind a focus point (race-model units).
    void SetCamfocusVector(VexelEngine::Vector3 lFocus, float lHeading, float lDistance, float lHeight);
    void ChangeAnimationAction(int32_t lHorseNo);
    bool CheckHorseAnimationIsPlay(int32_t lHorseNo);
    void PlayWhip(vx::Ref<vx::ScriptObject> lHorseNo);
    void ChangeAnimationSpeed(int32_t lHorseNo);
    // --- Horse and rider models --------------------------------------------
    // The scene's horse, rider and shadow become runner 1's, cloned for the
    // others, named with their gate, their clips set to play once, each
    // with its own material instances showing its coat and silks.
    void Prepare_HorseJockey();
    // The shadow under runner g's horse, turned like it.
    void Draw_HorseShadow(int32_t lHorseNo);
    void Draw_FootHole(int32_t) {}

    // --- Racecourse scenery ------------------------------------------------
    // Level 0 removals and unlit shaders, the winning post of the surface.
    void SetDisplayLevel();
    // The groups of like objects that share one set of material instances
    // (with the level 0 removals and shaders that go with them), and the
    // rail of the race's distance.
    void Prepare_BlackBoard();
    void Prepare_Tree();
    void Prepare_Building();
    void Prepare_OutsideGround();
    void Prepare_Lugger();
    // Every object named lName (renamed lName_SM1, lName_SM2, ... as found)
    // draws with lSource's own material instances; with an empty name,
    // lTarget does (renamed with "_SM").
    void SharedMaterialSameName(GameObjectRef lSource, vx::String lName, GameObjectRef lTarget);

    // --- Coats and silks --------------------------------------------------
    // The per-gate coat and silk textures (RGB24, 128 by 128) and the
    // silks' working layers (RGBA32), made once per race scene.
    void CreateRunnerTextures();
    // Runner g's coat: its coat image, the saddle cloth, the number cloth
    // and one of nine overlays drawn at random; its mane and the shadow.
    void Prepare_HorseTexture(int32_t lHorseNo);
    // Runner g's silks: cap, body and sleeves, each a tinted ground with
    // up to two tinted pattern layers, over the silks' background.
    void Prepare_JockeyTexture(int32_t lHorseNo);
    // Drops every texture composed or loaded for the race.
    void ReleaseTexture();

    // The scene position of a race-model point: (z, y, -x) / 100.
    static VexelEngine::Vector3 ScenePoint(const VexelEngine::Vector3& p);

    // --- Race run --------------------------------------------------------
    void CalHorsePos();
    void StartCalRunning();
    void getHorsePosition(int32_t lHorseNo);
    void CalHorseRunAvgSpeed(int32_t lHorseNo, float lTempSpeed);
    void ReadyReplay();
    void getReplayRunningValue();
    void CalActualHorPosition(int32_t lHorse, bool lCamOnly, float lHorseHor, float lHorseVer, bool lCalPosOnly,
                              float lPosHor, float lPosVer);
    // The frame step's mapping of runner g: its shown distance (its
    // distance, less the display offset from 50 m before the finish on),
    // then its point and headings, as CalActualHorPosition maps a runner.
    void MapRunner(int32_t g);
    // The mapping itself, for a runner (kPosOnly false) or for the camera's
    // track point at (lPosHor, lPosVer).
    template <bool kPosOnly>
    void MapOnTrack(int32_t g, float lPosHor, float lPosVer);

    // --- The race camera director --------------------------------------
    // One frame of the spectator camera: the shot for the leader's
    // distance, the eased rig, the main camera, the replay's finish photo.
    void getViewerCam();
    // The same with the track point mapped on the frame step's rows (each
    // element checked, or the rows and course taken for the frame).
    template <class Rows> void getViewerCamOn(const Rows& rows);
    // The device hook of every moving shot: nothing to adjust here.
    void iPhoneVersionAdjectView() {}

    // Ticks one fast-forward runs at most: the leader moves at least 2
    // units a tick, so a race of any length ends its fast-forward far
    // below; only a stalled leader could reach it.
    static constexpr int32_t kFastForwardTicks = 1000000;

    // --- The result as the server messages see it (class-level) ----------
    // The credits the finish paid the player for the race.
    static inline int32_t gWinActualCredits = 0;
    // Result requests started in this race scene (at most five).
    static inline int32_t gSendTry5Time = 0;
    // 1 when the server doubled the race's credits.
    static inline int32_t gHaveCreditsX2 = 0;
    // A tournament race's finishing order (user ids) and times, each entry
    // followed by "/", in place order, held scrambled.
    static inline vx::String gWinHorseResultList = "";
    static inline vx::String gWinHorseResultTime = "";
    // The place of the player's horse in that finish; 0 when the player
    // only watched.
    static inline int32_t gWinHorseResultPlace = 0;

    // --- Race finish ---
    // MainFFinish.cpp. The first step after the live race's finish: the
    // last section run takes the winner's time less the earlier sections
    // (to 10 ms), then a knockout tournament race writes its two result
    // lists and every other race is applied by RaceFinishProc.
    void RacingResult_Start();
    // What the race changes for the player's horse and the user (rating,
    // age, condition, equipment levels, special-training offer, counters,
    // career totals, best time, prize less the jockey's share, posting
    // reward), saved in one sequence; once per race scene.
    void RaceFinishProc();
    // The rating after a race from the place, the rating before it, the
    // class-8, class-7 and class-6 wins before it, the winner's margin and
    // the top power left at the finish and at the start: a change of -7 to
    // +16, the rating held within 60 to 200.
    static int32_t getAddPoint(int32_t lRunNo, int32_t lHORPoint, int32_t lG1, int32_t lG2, int32_t lG3,
                               int64_t lWinDistance, float lCurTopPower, float lTopPower);
    // What the result screen shows of the race's effects: the rating before
    // it, the prize for the place before the jockey's share, where a new
    // best time went (0 none, 1 jockey side, 2 owner side) and the seven
    // up-or-down marks of speed, stamina, start, cornering, temper, energy
    // and weight.
    int32_t lOldHORPoint = 0;
    int32_t lWinCredits = 0;
    int32_t lSaveRecordTime = 0;
    vx::String lHorseChange = "";
    // The race has been applied: a second finish of the same race scene
    // would pay and save it again.
    bool lRaceFinishDone = false;

    std::shared_ptr<RaceScene> scene = std::make_shared<RecordingRaceScene>();
    // The seam the behaviour was made with: Start replaces only this one.
    const std::shared_ptr<RaceScene> lMadeWithScene = scene;

    // --- Instance state ---------------------------------------------------
    float lGateDelateCount = 0;
    int32_t lRunCountDownFlag = 0;
    bool lGateDelateOK = false;
    float lGryoCenter = 0;
    float lRunInterval = 0;
    float lRunReplyInterval = 45;
    bool lLast400 = false;
    bool lGetOnlineValue = false;
    vx::String lTempAction = "";
    bool lWinAction = false;
    float lSpAddSpeed = 0;
    bool lGateHide = false;
    bool lResultScreen = false;
    VexelEngine::Vector3 lOrigin1, lOrigin2, lOrigin3, lOrigin4;
    std::vector<VexelEngine::Vector3> lHorsePos;
    std::vector<VexelEngine::Vector3> lHorseRot;
    std::vector<VexelEngine::Vector3> lHorseCamRot;
    std::vector<float> lHorseLRRotY, lHorseLRRotZ, lHorseLRBoomMoveZ, lHorseLRBoomZ;
    VexelEngine::Vector3 lGatePos;
    GameObjectRef ObjLugger_W_Race1000, ObjLugger_W_Race1800;
    // The starting gate.
    GameObjectRef gGateObject;
    std::vector<GameObjectRef> gRunHorse, gRunHorseRenderer, ObjHorseShadow, gRunJockey, gRunJockeyRenderer;
    using TextureRef = vx::Ref<VexelEngine::Texture2D>;
    std::vector<TextureRef> TexHorse, TexHorseHair, TexJockey;
    TextureRef TexHorse_Shadow, lHorseBody, lHorseCloth, lHorseClothNo, lHorseObj, lHorseHair;
    TextureRef lTexShirtBG, lTexCap0, lTexBody0, lTexSleeve0, lTexTempCap, lTexTempBody, lTexTempSleeve;
    float lScreenUpDown = 0;
    int32_t lScreenUpDownMove = 1;
    float lLast400CamMove = 0;
    // Reset with the race's variables; no shot of this camera director
    // reads them.
    float lRunCurCamMove = 0, lRunCamMove = 0, lRunCamRotY = 0;
    int32_t lControlHorseCamNo = 0;
    float lRunCamPosX = 0;
    float lPlayWhipInterval = 0;
    int32_t lCCHorSortNo = 1;
    float lCCHorVer = 0;
    VexelEngine::Vector3 lCCNewLookAt;
    // The camera director's rig: the shot chosen this frame and the one
    // whose rates are in force, the targets, current values and rates of
    // distance, offset and view, the anchor, and the last moving frame's
    // camera and track points (the fixed camera's pose).
    int32_t lCCStatus = 0;
    int32_t lCCOldStatus = 0;
    float lCCSecond = 0;
    bool lCCCamStop = false;
    bool lCCSpecialCam = false;
    float lCCTempHor = 0;
    VexelEngine::Vector3 lCCCamPosVector;
    float lCCDistance = 0, lCCCurDistance = 0, lCCFlagDistance = 0;
    VexelEngine::Vector3 lCCAdj, lCCCurAdj, lCCFlagAdj;
    float lCCViewFrustum = 0, lCCCurViewFrustum = 0, lCCFlagViewFrustum = 0;
    VexelEngine::Vector3 lCCNewPos, lCCOldPos, lCCOldLookAt;
    bool lTakePhoto = false;

    // --- Race displays -------------------------------------------------------
    // MainFScreenTextures.cpp: the race screen's pictures, loaded by name
    // once per scene; MainFDisplays.cpp: the mini-map, the number bar, the
    // speed and stamina bars; MainFClock.cpp: the race clock and the
    // sectional times under it.
    //
    // Loads the riding or the watching set (as gRacControlView stands now),
    // the set every race shows, the race's grade icon, and makes the finish
    // photo at half the screen's size. A name no resource bears leaves its
    // field empty.
    void LoadPrivateTexture();
    // Each checks by itself whether it has anything to show, so the GUI
    // pass calls all of them on every pass outside the result screen.
    void Draw_MiniMap();
    void Draw_BottomNo();
    // lHorseNo: the gate whose bars are drawn (the player's runner).
    void Draw_SpeedPowerBar(int32_t lHorseNo);
    // The pace hint the speed bar shows for gate lHorseNo before the home
    // straight, from its speed against its maximum speed for the race: too
    // fast above the pace line 130 below that maximum, where the horse
    // burns top power and its pacing scores worst; good in the 10 below the
    // line, the pace the race rewards; too slow from 140 below on, but
    // nothing in the first 100 m; nothing from the home straight on. The
    // ridden horse's drive reads it as well.
    enum class PaceHint : uint8_t
    {
        kNone,
        kTooSlow,
        kGood,
        kTooFast
    };
    static PaceHint PaceHintOf(int32_t lHorseNo);
    void Display_RacTime();

    // The pictures as the resources hand them over; an empty one is never
    // drawn. Array lengths are fixed: element 0 of the gate and label
    // arrays stays empty.
    using PictureRef = vx::Ref<vx::ScriptObject>;
    using Pictures = std::vector<PictureRef>;
    PictureRef TexRA_btn_fast, TexRA_btn_slow, TexRA_btn_left, TexRA_btn_right, TexRA_touch_ripple01_s,
        TexRA_touch_ripple02, TexRA_btn_whip_L, TexRA_btn_whip_R, TexRA_iphone_icon;
    PictureRef TexSP_good, TexSP_good_light, TexSP_SP_bg, TexSP_SP_bar, TexSP_ST_bar, TexSP_ST_bg;
    Pictures TexSP_TooFast_Animat = Pictures(5), TexSP_TooSlow_Animat = Pictures(5);
    PictureRef TexGO_ReadyStartBG, TexGO_ReadyStartBG2, TexGO_LogoBar_Light, TexGO_TragetHit_Bad,
        TexGO_TragetHit_Good, TexGO_TragetHit_Great, TexGO_TragetHit_Perfect;
    Pictures TexGO_TragetLine_Light = Pictures(5);
    PictureRef TexGO_btn_stop, TexGO_btn_Stopword, TexGO_Perfect, TexGO_ReadyStart_up, TexGO_ReadyStart_down;
    PictureRef TexCD_2, TexCD_3, TexCD_4, TexCD_5, TexCD_go;
    PictureRef TexGO_last_m_box, TexGO_last_m_box_light, TexRB_CPU, TexRB_Me, TexRB_Other;
    Pictures TexRB_no = Pictures(9);
    PictureRef TexRS_back_light, TexRS_bar1, TexRS_photo_cover, TexRS_result_bg1, TexRS_result_bg2, TexRS_result_bg3,
        TexRS_result_bar, TexRS_result_bar_red, TexRS_WIN_sign, TexRS_new_record, TexRS_new_record_light;
    PictureRef TexTR_arrow_down, TexTR_arrow_up, TexSH_x2, TexRD_change_btn, TexRD_change_btn_light;
    PictureRef TexMM_BG, TexMM_CPU, TexMM_Line, TexMM_Mine, TexMM_OtherP;
    Pictures TexMM_Distance = Pictures(14), TexMM_No = Pictures(9);
    Pictures TexMM_OnFireA = Pictures(9), TexMM_OnFireB = Pictures(9), TexMM_OnFireC = Pictures(9);
    PictureRef TexRD_icon;
    vx::Ref<VexelEngine::RenderTexture> TexPhoto;

    // The flame animation of each gate's mini-map marker: its image (1 to
    // 8; 0 before its first fire) and the milliseconds towards the next.
    std::vector<int32_t> lMinimapOnFireNo = std::vector<int32_t>(9, 0);
    std::vector<float> lMinimapOnFireInterval = std::vector<float>(9, 0.0f);
    // The bars' targets and the fills shown, eased towards them.
    float lSPLevel = 0, lSPCurLevel = 0, lAPLevel = 0, lAPCurLevel = 0;
    // The clock text last drawn while no runner had finished.
    vx::String lTotalTimeStr = "";

    // --- Race controls and input ---
    // The button rectangles in screen pixels, from the screen size and the
    // control mode at the scene's start (up and down stay empty for a
    // control mode other than 0 and 1).
    void Init_Button();
    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    void Init_ControlButton();
    // The rider's buttons of the live race by phase and distance, or the
    // last-400 button of a watched race; and the touch highlights of the
    // last-400, close and change buttons.
    void Draw_Button();
    void Draw_ButtonShrink();
    // The gate start's timing bar: the sweeping marker until the stop,
    // then the rating and the start delay it gives the player's gate; the
    // countdown pictures.
    void Draw_GateControl();
    // Presses (the gate stop, the highlights): true when the gate stop was
    // taken in this pass. Releases (riding buttons, last 400 metres, the
    // result screen's close and change). Tilt steering.
    bool MouseDown();
    void MouseUp();
    void DeviceGryo();
    // One step of a bobbing offset between 0 and limit, unitsPerSecond of
    // the frame time, turning at either end.
    static void BobStep(float& top, int32_t& direction, float unitsPerSecond, float limit);
    // One step of a 150 ms blink: the flag flips at most once a call.
    static void BlinkStep(float& counter, int32_t& visible);
    // The leader has left the start and not yet reached the point 400
    // metres before the finish: the last-400 button's time.
    static bool LeaderBeforeLast400();

    VexelEngine::Rect ButUp, ButDown, ButLeft, ButRight, ButGateControl, ButLast400, ButCloseResult, ButChange;
    VexelEngine::Rect lButtonUpRect, lButtonDownRect, lButtonLeftRect, lButtonRightRect;
    float lButtonUpInterval = 0, lButtonDownInterval = 0, lButtonLeftInterval = 0, lButtonRightInterval = 0;
    int32_t lLRClickButtonChange = 0;
    float lLRClickButtonChangeInterval = 0;
    int32_t lLeftRightButtonShow = 0;
    float lLeftRightButtonShowInterval = 0;
    float liphone_iconAngle = 0;
    int32_t liphone_iconLR = 0;
    float lSHKLast400 = 0, lSHKCloseResult = 0, lSHKChange = 0;
    VexelEngine::Vector2 lPressPos;
    bool isPress = false;
    bool lButtonUp = false;
    bool lDisplayJockey = false;
    // Milliseconds in which the race screen takes no input.
    float lPressHold = 0;
    int32_t lGateControlLeft = 264;
    int32_t lGateControlTop = 100;
    float lGateMovePosX = 312.0f;
    float lGateMoveInterval = 0.3f;
    float lGateHitPosX = 0;
    float lGateResultInterval = 0;
    float lGateStartLeftLight = 0;
    float lGateResultPer = 0;
    int32_t lGatePerfectMoveUpDown = 0;
    float lGatePerfectMoveTop = 0;
    float lHitTragetInterval = 0;

    // --- Replay and result ---
    // MainFReplay.cpp: the race's clips, the replay music, the galloping
    // and the two-layer crowd of the live race and the music of the replay
    // (the replay's steps themselves are in MainFRun.cpp); MainFResult.cpp:
    // the result board drawn over the scene once the replay has shown the
    // finish.
    //
    // Loads the clips by name (the crowd only at display level 1) and then
    // the replay music.
    void Init_Sound();
    // The replay music by race class; other classes draw one random value.
    void PrepareReplayMusic();
    // Once per frame of the scene update: keeps the sounds of the live race
    // or of the replay going for the runner the sound follows.
    void SoundControl();
    // The whole result board; changes no game data.
    void Draw_RacingResult();
    // The title of the race set up, as the race card and the result board
    // show it: a tournament race's tournament description, else the race's
    // name in the player's language.
    static vx::String RaceTitle();
    // One training-effect line at lPosition when lChange is above 0; the
    // position of the next line.
    VexelEngine::Vector2 DrawTrainEffect(int32_t lChange, vx::String lLabel, VexelEngine::Vector2 lPosition);

    // The clips as the resources hand them over; an empty one plays
    // nothing. The replay music's resource name goes with it, since the
    // scene plays a clip by its name.
    using ClipRef = vx::Ref<vx::ScriptObject>;
    ClipRef AudHorseRun, AudRacingStart, AudStandOpen, AudPeopleBG, AudDing, Audwhip1, AudRunningBG;
    std::string lRunningBGName;
    // The crowd: the gate followed, the base layer's volume, the swelling
    // layer's volume and direction (0 rising, 1 falling), the seconds spent
    // in the crowd zone (counted up to 1); the replay music's volume.
    int32_t lLastPeopleSoundHorNo = 0;
    float lLastPeopleSoundVolume2 = 0, lLastPeopleSoundVolume = 0, lLastPeopleSoundUpDown = 0;
    float lLastPeopleRandomInterval = 0;
    float lRunningSoundVolume = 0;
    // The gate the watching camera focuses on; 0: the leader.
    int32_t lRunViewerFocusHorse = 0;
    // What the finish processing leaves for the board (lHorseChange,
    // lOldHORPoint, lWinCredits, lSaveRecordTime) is declared with it.

private:
    // The clip names of an action table in UTF-8, each converted once: the
    // frame step asks for them for every runner on every frame. A text
    // that scripts put in place of another is another object, converted
    // afresh.
    struct ClipNames
    {
        struct Name
        {
            vx::Ref<vx::StringObject> text;
            std::string utf8;
            bool converted = false;
        };
        std::vector<Name> names;
        // The clip of an action number of the table; empty outside it.
        [[gnu::always_inline]] const std::string& Clip(const vx::Ref<vx::Array<vx::String>>& table, int32_t action)
        {
            const vx::Array<vx::String>* entries = table.Get();
            if (entries != nullptr && action >= 1 && action < entries->Length() && size_t(action) < names.size())
            {
                // The held text cannot be freed and its address reused, so
                // the same address is the same immutable text.
                const Name& name = names[size_t(action)];
                if (name.converted && name.text.Get() == (*entries)[action].Object().Get())
                    return name.utf8;
            }
            return Convert(table, action);
        }
        const std::string& Convert(const vx::Ref<vx::Array<vx::String>>& table, int32_t action);
        // The same on the table's texts taken once a frame (none and 0
        // without a table).
        [[gnu::always_inline]] const std::string& ClipOf(const vx::String* entries, int32_t length,
                                                         const vx::Ref<vx::Array<vx::String>>& table, int32_t action)
        {
            // The names held compared by their bytes, which needs no
            // division by a name's size.
            const auto* first = reinterpret_cast<const char*>(names.data());
            const auto* end = reinterpret_cast<const char*>(names.data() + names.size());
            if (action >= 1 && action < length && size_t(action) * sizeof(Name) < size_t(end - first))
            {
                const Name& name = names[size_t(action)];
                if (name.converted && name.text.Get() == entries[action].Object().Get())
                    return name.utf8;
            }
            return Convert(table, action);
        }
    };
    ClipNames lHorseClips, lJockeyClips;

    // The frame step's animation of one runner: the clips of what it does
    // (ChangeAnimationAction), then their speed (ChangeAnimationSpeed). The
    // speeds are set for the action numbers the fade has just written, so
    // the names it went to are handed on rather than looked up again; no
    // scene changes the race or its clip tables while it fades.
    struct FadedClips
    {
        int32_t horse = 0, rider = 0;
        const std::string* horseClip = nullptr;
        const std::string* riderClip = nullptr;
    };
    void AnimateRunner(int32_t lHorseNo);
    // faded is set when the runner was faded to new clips.
    void FadeRunner(int32_t lHorseNo, FadedClips& faded);
    void Fade(int32_t lHorseNo, int32_t horse, int32_t rider, FadedClips& faded);
    void SetClipSpeeds(int32_t lHorseNo, const FadedClips& faded);
    // CheckHorseAnimationIsPlay: whether the scene may play anything on the
    // horse, then whether one of the horse's clips plays.
    bool HorseClipPlays(int32_t lHorseNo);
    bool AnyHorseClipPlays(int32_t lHorseNo);
    // The frame step's parts on the runner arrays as Rows reads them: each
    // element checked, or through the elements taken once a frame.
    template <class Rows> [[gnu::always_inline]] void MapRunnerOn(int32_t g, const Rows& rows);
    // The same, giving the point and yaw it has just stored for the runner.
    template <class Rows>
    [[gnu::always_inline]] void MapRunnerOn(int32_t g, const Rows& rows, VexelEngine::Vector3& point, float& yaw);
    template <bool kPosOnly, class Rows>
    [[gnu::always_inline]] void MapOnTrackOn(int32_t g, float lPosHor, float lPosVer, const Rows& rows);
    template <bool kPosOnly, class Rows>
    [[gnu::always_inline]] void MapOnTrackOn(int32_t g, float lPosHor, float lPosVer, const Rows& rows,
                                             VexelEngine::Vector3& point, float& yaw);
    template <class Rows> [[gnu::always_inline]] void AnimateRunnerOn(int32_t lHorseNo, const Rows& rows);
    template <class Rows>
    [[gnu::always_inline]] void FadeRunnerOn(int32_t lHorseNo, const Rows& rows, FadedClips& faded);
    template <class Rows>
    [[gnu::always_inline]] void SetClipSpeedsOn(int32_t lHorseNo, const Rows& rows, const FadedClips& faded);
    template <class Rows>
    [[gnu::always_inline]] void FadeOn(int32_t lHorseNo, int32_t horse, int32_t rider, const Rows& rows,
                                       FadedClips& faded);

    // Parts of the runner update (cycle start, rider codes, settlement,
    // lanes and the apply phase).
    void RiderAction(int32_t n);
    void RiderAction(int32_t n, int32_t first);
    void Drive(int32_t n);
    void MoveSideways(int32_t n, bool left);
    void Restrain(int32_t n);
    void Whip(int32_t n, bool outward);
    // first: the first code unit of the runner's action, -1 for none.
    void SettleSpeedAndPower(int32_t n, bool finished, int32_t first);
    void CycleStartTail(int32_t n);
    // The start of a decision cycle (one tick in ten): rider, settlement,
    // lane plans and the cycle's steps.
    void CycleStart(int32_t n);
    // The same on the arrays taken for the tick (checked when one is short).
    void CycleStart(int32_t n, mainf::CycleArrays& arrays);
    template <class Arrays>
    void CycleStartOn(int32_t n, const Arrays& arrays);
    void ApplyStep(int32_t n);
    // The race's closing steps when it is over (time-limit placing and the
    // separation of equal times).
    void EndRace(bool timeLimit);
    // Runner g is the k-th of the tick across the line: its share of the
    // tick beyond the line and its time at the line.
    void Crossed(int32_t g, int32_t k);
    void PlaceCrossers();
    // One tick of the live race with its clock and order.
    void Tick();
    // The camera director's shot layers and the rows' common steps.
    void OpeningShots(float h);
    template <class Rows> void RunningShotsOn(float h, const Rows& rows);
    void MovingShot(int32_t value, VexelEngine::Vector3 anchor, float distance, VexelEngine::Vector3 adj, float view,
                    float seconds);
    void FixedShot(int32_t value, VexelEngine::Vector3 position, VexelEngine::Vector3 lookAt, float view);
    void CurrentAtTargets(bool distance);
    void CapLateral(float cap);
    // A moving shot of a row of the running shots' tables.
    struct ShotRow;
    void MovingShot(int32_t value, const ShotRow& row, float seconds);
    // The bend procedure of the track mapping.
    void Bend(float d, float start, VexelEngine::Vector3 centre, float radiusX, float radiusZ, bool far, float w,
              float halfRound, float& x, float& z, float& heading) const;
};
