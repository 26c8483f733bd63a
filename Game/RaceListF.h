// RaceListF: the race list and race card screen's class-level state that
// the field set-up and the online race replies share: the race chosen, the
// race-card flags and the online race card the racing server sent; the
// race entry once the racing server has accepted its data check, and its
// withdrawal; the entry conditions of the programme's races; and the race
// list screen (RaceListFScreen.cpp): the races of one race group and
// distance band, each with its prize and either its entry fee and register
// button or the reason the current horse may not enter it; the question
// before registering, the choice of how the horse is ridden, the three
// jockeys offered for hire, the wait for online opponents and the way on
// to the race card.
#pragma once

#include "Game/ScreenKit.h"
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Rect.h"

class RaceListF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(RaceListF, VexelEngine::MonoBehaviour)

    // --- The screen ---------------------------------------------------------
    void Start();
    void Init();
    void Init_Button();
    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    void LoadPrivateTexture();
    void Update();
    void OnGUI();
    void Draw_RaceList();
    void Draw_ChooseRide();
    void Draw_ChooseJockey();
    void Draw_ButtonShrink();
    void MouseDown();
    void MouseUp();
    // The rows of the race group (RunV.gRacClass and RunV.gRacINT) and the
    // distance band gRLDistance; with lFollowHorse the band is first made
    // the one of the current horse's distance.
    void ChangeRaceList(bool lFollowHorse);
    // The three jockeys offered for hire into lSelectJockeyID 1 to 3: a
    // grade 2, a grade 2 or 3, and one by the grade of the player's horse,
    // each different from the one before.
    void RandomJockeyID();
    // The ride chosen: starts the entry's data check (D01).
    static void RegisterCheckSave();
    // The hired jockey chosen: a local race (classes 6 and 7) starts at
    // once, any other looks for online opponents (R11).
    static void ReadyRun();
    // The wait for online opponents, counted down in whole seconds; R12
    // when it runs out.
    static void FindPlayerProcess();

    // --- Entry conditions (RaceListF.cpp) -----------------------------------
    // Why the current horse may not enter the race: the two lines of the
    // first condition it does not meet, the distance first, then the
    // race's conditions in their stored order; a null array when it may
    // enter.
    static vx::Ref<vx::Array<vx::String>> RaceCondition(int32_t lRaceNo);
    // The race's conditions as a short text, "" for a race without any.
    static vx::String getConditionDesc(int32_t lRaceNo);
    // A horse of the best distance given suits a race of the distance
    // given: the same distance, or a 1650 m race for a horse of 1600 to
    // 1800 m.
    static bool HorseDistanceFits(int32_t lHorseDistance, int32_t lRaceDistance);
    // The distance band (1 to 3) of a horse's best distance; 0 for a
    // distance of none of them.
    static int32_t DistanceBand(int32_t lDistance);

    // The rows a race group and band can fill, and the groups' tabs.
    static constexpr int32_t kRows = 7;
    static constexpr int32_t kRaceCount = 60;
    static constexpr int32_t kTabs = 4;
    static constexpr int32_t kBands = 3;

    // The races of the rows 1 to 7 (0: an empty row), entry 0 unused.
    vx::Ref<vx::Array<int32_t>> lRaceNoList;
    // The three jockeys offered for hire, slots 1 to 3.
    vx::Ref<vx::Array<int32_t>> lSelectJockeyID = vx::New<vx::Array<int32_t>>(4);
    // The registration question is in the message box.
    bool lConfirmRace = false;
    // The choice of how the horse is ridden is open (nothing paid yet).
    bool lChooseRide = false;
    float lSHKBack = 0, lSHKRide = 0, lSHKAI = 0;
    float lSHKTab[kTabs + 1] = {}, lSHKBand[kBands + 1] = {}, lSHKRegister[kRows + 1] = {};
    VexelEngine::Rect ButBack, ButSelectJockey, ButSelectAI;
    VexelEngine::Rect ButTab[kTabs + 1], ButDistance[kBands + 1], ButRegister[kRows + 1];
    VexelEngine::Rect ButSelectJockeyID[4];
    vx::Ref<vx::ScriptObject> TexBackdrop, TexBoard, TexRow, TexRowLight, TexRowClosed, TexBackLight, TexTabLight,
        TexBand, TexBandOn, TexBandLight, TexRegister, TexRegisterLight, TexFeeBox, TexChoiceBoard, TexRide, TexAI,
        TexChoiceLight, TexJockeyBoard, TexJockeyRow, TexRD_rider_star, TexRD_rider_style, TexRD_rider_style_half;
    vx::Ref<vx::ScriptObject> TexTab[kTabs + 1], TexTabOn[kTabs + 1];

    // The class initialiser: every field to its initial value (tests run it
    // again for a clean state).
    static void ClassInit();

    // The racing server accepted the entry's data check: the race becomes
    // the chosen one, its entry fee is paid, the current horse is marked as
    // racing, the pending data-check key becomes the accepted one, and the
    // records are saved; then a race the player rides starts at once and
    // any other asks for a jockey.
    static void ConfirmCheckData();
    // The entry given up on the race card before the race: the fee paid
    // comes back, the horse is no longer marked as racing (it would be
    // charged for an abandoned race at the next start), and the records
    // are saved. The data-check keys stay as the server accepted them.
    static void WithdrawEntry();
    // The credits the accepted entry took (0 once the race has started or
    // the entry is given up).
    static inline int64_t gEntryFeePaid = 0;

    static inline int32_t gRaceNoListValue = 0;
    // The distance band of the rows: 1 (1000 to 1200 m), 2 (1400 to
    // 1650 m) or 3 (1800 to 2400 m).
    static inline int32_t gRLDistance = 1;
    static inline bool gStartRaceCard = false;
    static inline bool gFindPlayer = false;
    static inline bool gSelectChooseJockey = false;
    // The wait before an online race in milliseconds, the player's gate and
    // the server's race number, from the online race reply.
    static inline float gServerSec = 0;
    static inline int32_t gServerStandNo = 0;
    static inline vx::String gServerRaceNo = "";
    // By gate 1 to 8: the owner's user id (0 or less: nobody) and that
    // owner's online horse string, held scrambled.
    static inline vx::Ref<vx::Array<int64_t>> gOnlineUserID;
    static inline vx::Ref<vx::Array<vx::String>> gOnlineHorseStr;
};
