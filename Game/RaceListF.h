// RaceListF: the race list and race card screen's class-level state that
// the field set-up and the online race replies share: the race chosen, the
// race-card flags and the online race card the racing server sent; and the
// race entry once the racing server has accepted its data check; and the
// race list screen (RaceListFScreen.cpp): the programme's races a page at
// a time, the choice of how the horse is ridden, the hired jockey, the
// wait for online opponents and the way on to the race card.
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
    void Draw_ChooseJockey();
    void MouseDown();
    void MouseUp();
    // The ride chosen: starts the entry's data check (D01).
    static void RegisterCheckSave();
    // The hired jockey chosen: a local race (classes 6 and 7) starts at
    // once, any other looks for online opponents (R11).
    static void ReadyRun();
    // The wait for online opponents, counted down in whole seconds; R12
    // when it runs out.
    static void FindPlayerProcess();
    // The race's row on the list, and the number of races a page shows.
    static constexpr int32_t kRowsPerPage = 8;
    static constexpr int32_t kRaceCount = 60;

    int32_t lPageStart = 1;
    float lSHKPrev = 0, lSHKNext = 0, lSHKBack = 0, lSHKRide = 0, lSHKAI = 0;
    VexelEngine::Rect ButBack, ButPrevPage, ButNextPage, ButSelectJockey, ButSelectAI;
    VexelEngine::Rect ButRace[kRowsPerPage];
    VexelEngine::Rect ButJockey[3];
    int32_t lJockeyChoice[3] = {0, 0, 0};
    vx::Ref<vx::ScriptObject> TexBackdrop, TexBoard, TexRow, TexRowLight, TexPrev, TexNext, TexBack, TexRide, TexAI,
        TexJockeyBoard, TexJockeyRow, TexButtonLight;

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
