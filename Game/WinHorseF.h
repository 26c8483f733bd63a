// WinHorseF: the knockout tournament screen's class-level state that the
// tournament messages and the tournament field set-up share: the schedule
// (43 parallel arrays, one element per tournament from 1), the chosen
// tournament, race stage and group, the semi-final groups, the page, the
// entry fee and the flags of a tournament race; and the tournament screen
// (WinHorseFScreen.cpp its frame, WinHorseFStatus.cpp the states and
// requests, WinHorseFInput.cpp its buttons, WinHorseFPages.cpp its four
// pages, WinHorseFPlaces.cpp the record of the races the player has run):
// the list, a tournament's stage rows and registration, and the
// semi-finals' group tiles.
#pragma once

#include "Game/ScreenKit.h"
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Rect.h"

// The schedule arrays filled from a schedule row, in the row's field order
// (field k from 1): NUMBER a 32-bit number, WIDE a 64-bit number, NAME a
// name in UTF-8 digit form, TEXT a text as sent, DATE a count of minutes
// from now stored as a date text.
#define VX_WINHORSEF_SCHEDULE(NUMBER, WIDE, NAME, TEXT, DATE) \
    NUMBER(gWHSNo) NAME(gWHSDesc) NUMBER(gWHSDistance) NUMBER(gWHSLand) NUMBER(gWHSClass) NUMBER(gWHSINT) \
    DATE(gWHSRegisterDate) DATE(gWHSBeginRaceCard) DATE(gWHSBeginRaceDate) DATE(gWHSSemiRaceCard1) \
    DATE(gWHSSemiRaceDate1) DATE(gWHSSemiRaceCard2) DATE(gWHSSemiRaceDate2) DATE(gWHSFinalRaceCard) \
    DATE(gWHSFinalDate) DATE(gWHSPayGiftDate) WIDE(gWHSGiftSemi1CreditsNo1) WIDE(gWHSGiftSemi2CreditsNo1) \
    WIDE(gWHSGiftFinalCreditsNo1) WIDE(gWHSGiftFinalCreditsNo2) WIDE(gWHSGiftFinalCreditsNo3) \
    WIDE(gWHSGiftFinalCreditsNo4) WIDE(gWHSGiftFinalCreditsNo5) WIDE(gWHSGiftFinalCreditsNo6) \
    WIDE(gWHSGiftFinalCreditsNo7) WIDE(gWHSGiftFinalCreditsNo8) NUMBER(gWHSGiftFinalCoinNo1) \
    NUMBER(gWHSGiftFinalCoinNo2) NUMBER(gWHSGiftFinalCoinNo3) NUMBER(gWHSGiftFinalCoinNo4) \
    NUMBER(gWHSGiftFinalCoinNo5) NUMBER(gWHSGiftFinalCoinNo6) NUMBER(gWHSGiftFinalCoinNo7) \
    NUMBER(gWHSGiftFinalCoinNo8) TEXT(gWHSGiftFinalHorseNo1) TEXT(gWHSGiftFinalHorseNo2) \
    TEXT(gWHSGiftFinalHorseNo3) TEXT(gWHSGiftFinalHorseNo4) TEXT(gWHSGiftFinalHorseNo5) \
    TEXT(gWHSGiftFinalHorseNo6) TEXT(gWHSGiftFinalHorseNo7) TEXT(gWHSGiftFinalHorseNo8)

// The screen's 24 pictures, each loaded from the resource of its name into
// the field Tex followed by that name, in this order.
#define VX_WINHORSEF_TEXTURES(X)                                                                                 \
    X(HI_bottom_button_light) X(WH_page1_bg_cut_1) X(WH_page1_bg_cut_2) X(WH_page1_bg_cut_3) X(WH_page1_btn)     \
    X(WH_page1_btn_light) X(WH_page2_btn_dark) X(WH_page2_btn_light) X(WH_page2_bg_cut_1) X(WH_page2_bg_cut_2)   \
    X(WH_page2_bg_cut_3) X(WH_page2_box) X(WH_page3_bg_cut_1) X(WH_page3_bg_cut_2) X(WH_page3_bg_cut_3)          \
    X(WH_page3_btn_frame) X(WH_page3_btn_light) X(WH_page4_bg_cut_1) X(WH_page4_bg_cut_2) X(WH_page4_bg_cut_3)   \
    X(WH_page4_btn_frame) X(WH_page4_btn_light) X(SI_btn_QUESTION) X(WH_btn_gift)

class WinHorseF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(WinHorseF, VexelEngine::MonoBehaviour)

    // --- Lifecycle and GUI frame (WinHorseFScreen.cpp) ----------------------
    void Start();
    void Init();
    void LoadPrivateTexture();
    void Update();
    void OnGUI();

    // --- Schedule, state and requests (WinHorseFStatus.cpp) -----------------
    // W01, only when the screen opens on the list page.
    static void getWinHorseSch();
    // The state of tournament n now: 5 final open, 4 and 3 the semi-finals
    // open, 2 the preliminary open, 1 registration open, else 0; 0 for an
    // index outside the schedule.
    static int32_t getWinHorseStatus(int32_t n);
    static void WinHorseRace();
    static void WinHorseSemi1Group();
    static void WinHorseSemi2Group();
    // The registration checks, then the yes-or-no question.
    void WinHorseRegister();

    // --- Buttons and input (WinHorseFInput.cpp) -----------------------------
    void Init_Button();
    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    bool MouseDown();
    void MouseUp();
    void Draw_ButtonShrink();
    // Stage button i of page 2 (1 registration, 2 to 5 the stages) can be
    // used in the selected tournament's state s: registration only while
    // it is open and no horse of the player's is in; a stage once reached,
    // for good (its races and groups stay open to look at).
    static bool StageLive(int32_t i, int32_t s);
    // The player's own race of the stage (1 the opening race to 4 the
    // final) in the selected tournament, when it has been run: it is not
    // run again; its place is told in a notice instead. False when it has
    // not been run.
    static bool TellRunPlace(int32_t lRaceType);

    // --- Pages (WinHorseFPages.cpp) -----------------------------------------
    void Draw_Main();
    void Draw_List();
    void Draw_Schedule();
    void Draw_SemiGroups(bool lFirst);
    void Draw_RegisterHorse();
    // Page 2's head: the registered-horse banner, or the tournament's name
    // while no horse of the player's is in; beneath, the tournament's race
    // and its winner's prize.
    void Draw_TournamentHead();

    // The tournaments the button and light slots hold.
    static constexpr int32_t kTournamentSlots = 10;
    static constexpr int32_t kSemi1Groups = 64, kSemi2Groups = 8;

    bool lButtonUp = false;
    VexelEngine::Vector2 lPressPos = VexelEngine::Vector2(0, 0);
    bool isPress = false;
    float lPressHold = 500;
    bool lConfirmRegister = false;
    VexelEngine::Rect ButBack, ButQuestion, ButGift;
    vx::Ref<vx::Array<VexelEngine::Rect>> ButWinHorseGo = vx::New<vx::Array<VexelEngine::Rect>>(kTournamentSlots + 1);
    vx::Ref<vx::Array<VexelEngine::Rect>> ButWinHorseStatus = vx::New<vx::Array<VexelEngine::Rect>>(6);
    vx::Ref<vx::Array<VexelEngine::Rect>> ButWinHorseSemi1 = vx::New<vx::Array<VexelEngine::Rect>>(kSemi1Groups + 1);
    vx::Ref<vx::Array<VexelEngine::Rect>> ButWinHorseSemi2 = vx::New<vx::Array<VexelEngine::Rect>>(kSemi2Groups + 1);
    vx::Ref<vx::Array<VexelEngine::Rect>> lPosSemi1 = vx::New<vx::Array<VexelEngine::Rect>>(kSemi1Groups + 1);
    vx::Ref<vx::Array<VexelEngine::Rect>> lPosSemi2 = vx::New<vx::Array<VexelEngine::Rect>>(kSemi2Groups + 1);
    float lSHKBack = 0;
    float lSHKQuestion = 0;
    vx::Ref<vx::Array<float>> lSHKWinHorseGo = vx::New<vx::Array<float>>(kTournamentSlots + 1);
    vx::Ref<vx::Array<float>> lSHKWinHorseStatus = vx::New<vx::Array<float>>(6);
#define VX_WINHORSEF_DECLARE_TEXTURE(name) vx::Ref<vx::ScriptObject> Tex##name;
    VX_WINHORSEF_TEXTURES(VX_WINHORSEF_DECLARE_TEXTURE)

    // The class initialiser: every field to its initial value, every
    // schedule array empty.
    static void ClassInit();
    // Replaces every schedule array, the registered names included, by one
    // of length count + 1 holding 0 and empty texts.
    static void NewSchedule(int32_t count);
    // The name of the player's horse registered in tournament n of the
    // schedule: the first horse whose tournament number is that
    // tournament's; empty when none is.
    static vx::String getRegisterHorseName(int32_t n);

    // The player's own tournament races whose results the server took
    // (WinHorseFPlaces.cpp): by player, tournament number and race stage (1
    // the opening race to 4 the final), the place the player's horse
    // finished in, oldest first. A stage whose race is run shows the place
    // on its row, and the player's race of it is not run again. Kept in the
    // store under kRunPlaceKey, read again each time the screen starts.
    struct RunPlace
    {
        int64_t user, tournament, raceType, place;
    };
    static inline std::vector<RunPlace> gRunPlaces;
    static constexpr const char16_t* kRunPlaceKey = u"WinHorsePlace";
    // The stored record into gRunPlaces (nothing when there is none; a
    // damaged record is set aside, a damaged entry left out).
    static void getRunPlaces();
    // gRunPlaces into the store, committed.
    static void SaveRunPlaces();
    // The player's place in tournament n of the schedule's race of the
    // stage given; 0 when no race of it has been run.
    static int32_t getRunPlace(int32_t n, int32_t lRaceType);
    // Notes, and saves, the place of the race whose result the server has
    // just accepted: the chosen tournament's, of the stage asked for; a
    // race without the player's horse (0) notes nothing.
    static void NoteRunPlace(int32_t lPlace);
    // A place in a stage's race as its row shows it: the place, and
    // whether the horse goes on to the next stage or is out (the final's
    // winner wins).
    static vx::String RunPlaceText(int32_t lRaceType, int32_t lPlace);

#define VX_WINHORSEF_DECLARE_NUMBER(name) static inline vx::Ref<vx::Array<int32_t>> name;
#define VX_WINHORSEF_DECLARE_WIDE(name) static inline vx::Ref<vx::Array<int64_t>> name;
#define VX_WINHORSEF_DECLARE_TEXT(name) static inline vx::Ref<vx::Array<vx::String>> name;
    VX_WINHORSEF_SCHEDULE(VX_WINHORSEF_DECLARE_NUMBER, VX_WINHORSEF_DECLARE_WIDE, VX_WINHORSEF_DECLARE_TEXT,
                          VX_WINHORSEF_DECLARE_TEXT, VX_WINHORSEF_DECLARE_TEXT)
    // By tournament: the name of the player's registered horse as stored.
    static inline vx::Ref<vx::Array<vx::String>> gWHRegisterName;

    // The chosen tournament: an index (from 1) into the schedule arrays.
    static inline int32_t gSelectWinHorse = 0;
    // The next tournament race: stage (1 opening race, 2 and 3 the
    // semi-finals, 4 the final) and group within the stage.
    static inline int32_t gSelectRaceType = 0;
    static inline int64_t gSelectRaceGroup = 0;
    // The player's group in semi-final 1 and 2, and the group last chosen
    // on each list.
    static inline int32_t gSemi1Group = 0;
    static inline int32_t gSemi2Group = 0;
    static inline int32_t gSemi1LastSelect = 0;
    static inline int32_t gSemi2LastSelect = 0;
    // The page: 1 the list, 2 a tournament, 3 and 4 the semi-final groups.
    static inline int32_t gWinHorseScreen = 1;
    // The entry fee in credits.
    static inline int32_t gRegisterCredits = 200;
    // Set with an error message: the box's closing answers no question.
    static inline bool gRegisterError = false;
    static inline bool gWinHorseRun = false;
    static inline bool gWinHorseRaceCard = false;
};
