// UserInfoF: the user information screen's class-level state that the
// ranking, championship and friend messages fill: the ranking tables (one
// set of parallel arrays per table and side, indexed by rank or row, with
// their page refresh times), the friend table and the friends' best times;
// and the screen routines that size the tables, decide whether a page is
// due and start its request, sort the friend table and look a friend up.
// The profile screen itself (its start, frame, buttons and main page) is
// the section of its own below, in UserInfoFScreen*.cpp.
#pragma once

#include "Game/ScreenKit.h"
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"
#include "ScriptAPI/VexelEngine/Vector.h"

// The columns of each table in the order of a reply's row (after the rank
// of a ranking row): WIDE a 64-bit number, NUMBER a 32-bit number, NAME a
// name in UTF-8 digit form, TEXT a text as sent.
#define VX_USERINFOF_TRAINER_RANK(WIDE, NUMBER, NAME, TEXT)                                          \
    WIDE(gTrainerUserID) NAME(gTrainerRankName) WIDE(gTrainerRankINT) WIDE(gTrainerRankG1) WIDE(gTrainerRankG2) \
    WIDE(gTrainerRankG3) WIDE(gTrainerRankRace)
#define VX_USERINFOF_JOCKEY_RANK(WIDE, NUMBER, NAME, TEXT)                                                     \
    WIDE(gJockeyUserID) NAME(gJockeyRankName) WIDE(gJockeyRankINT) WIDE(gJockeyRankG1) WIDE(gJockeyRankG2) \
    WIDE(gJockeyRankG3) WIDE(gJockeyRankRace)
#define VX_USERINFOF_CHAMP(WIDE, NUMBER, NAME, TEXT)                                                          \
    WIDE(gChampUserID) NAME(gChampRankName) NUMBER(gChampRankG1) NUMBER(gChampRankG2) NUMBER(gChampRankG3) \
    WIDE(gChampCredits) NUMBER(gChampCoin) NUMBER(gChampNoofHorse) TEXT(gChampHorseList)
#define VX_USERINFOF_JCHAMP(WIDE, NUMBER, NAME, TEXT)                                                            \
    WIDE(gJChampUserID) NAME(gJChampRankName) NUMBER(gJChampRankG1) NUMBER(gJChampRankG2) NUMBER(gJChampRankG3) \
    WIDE(gJChampCredits) NUMBER(gJChampCoin) NUMBER(gJChampNoofHorse) TEXT(gJChampHorseList)
#define VX_USERINFOF_CHAMP_HISTORY(WIDE, NUMBER, NAME, TEXT)                                              \
    TEXT(gChampHistoryDate) WIDE(gChampHistoryUserID) NAME(gChampHistoryName) NUMBER(gChampHistoryG1) \
    NUMBER(gChampHistoryG2) NUMBER(gChampHistoryG3) NUMBER(gChampHistoryRace)
#define VX_USERINFOF_JCHAMP_HISTORY(WIDE, NUMBER, NAME, TEXT)                                                 \
    TEXT(gJChampHistoryDate) WIDE(gJChampHistoryUserID) NAME(gJChampHistoryName) NUMBER(gJChampHistoryG1) \
    NUMBER(gJChampHistoryG2) NUMBER(gJChampHistoryG3) NUMBER(gJChampHistoryRace)
#define VX_USERINFOF_CUPCHAMP(WIDE, NUMBER, NAME, TEXT)                                                          \
    WIDE(gCupChampUserID) NAME(gCupChampRankName) NUMBER(gCupChampRankINT) NUMBER(gCupChampRankG1)            \
    NUMBER(gCupChampRankG2) NUMBER(gCupChampRankG3) WIDE(gCupChampCredits) NUMBER(gCupChampCoin)              \
    NUMBER(gCupChampNoofHorse) TEXT(gCupChampHorseList)
#define VX_USERINFOF_JCUPCHAMP(WIDE, NUMBER, NAME, TEXT)                                                         \
    WIDE(gJCupChampUserID) NAME(gJCupChampRankName) NUMBER(gJCupChampRankINT) NUMBER(gJCupChampRankG1)        \
    NUMBER(gJCupChampRankG2) NUMBER(gJCupChampRankG3) WIDE(gJCupChampCredits) NUMBER(gJCupChampCoin)          \
    NUMBER(gJCupChampNoofHorse) TEXT(gJCupChampHorseList)
#define VX_USERINFOF_CUPCHAMP_HISTORY(WIDE, NUMBER, NAME, TEXT)                                                \
    TEXT(gCupChampHistoryDate) WIDE(gCupChampHistoryUserID) NAME(gCupChampHistoryName)                      \
    NUMBER(gCupChampHistoryTotal) NUMBER(gCupChampHistoryINT) NUMBER(gCupChampHistoryG1) NUMBER(gCupChampHistoryG2) \
    NUMBER(gCupChampHistoryG3)
#define VX_USERINFOF_JCUPCHAMP_HISTORY(WIDE, NUMBER, NAME, TEXT)                                                   \
    TEXT(gJCupChampHistoryDate) WIDE(gJCupChampHistoryUserID) NAME(gJCupChampHistoryName)                       \
    NUMBER(gJCupChampHistoryTotal) NUMBER(gJCupChampHistoryINT) NUMBER(gJCupChampHistoryG1)                     \
    NUMBER(gJCupChampHistoryG2) NUMBER(gJCupChampHistoryG3)
#define VX_USERINFOF_HORSECHAMP(WIDE, NUMBER, NAME, TEXT)                                                      \
    WIDE(gHorseChampUserID) NAME(gHorseChampUserName) NAME(gHorseChampHorseName) NUMBER(gHorseChampTotal)   \
    NUMBER(gHorseChampNoofRace) NUMBER(gHorseChampNoofHorse) TEXT(gHorseChampHorseList)
#define VX_USERINFOF_JHORSECHAMP(WIDE, NUMBER, NAME, TEXT)                                                         \
    WIDE(gJHorseChampUserID) NAME(gJHorseChampUserName) NAME(gJHorseChampHorseName) NUMBER(gJHorseChampTotal) \
    NUMBER(gJHorseChampNoofRace) NUMBER(gJHorseChampNoofHorse) TEXT(gJHorseChampHorseList)

// Every ranking and history table, in the order of UserInfoF::Ranking.
#define VX_USERINFOF_TABLES(TABLE)                                                                    \
    TABLE(Trainer, VX_USERINFOF_TRAINER_RANK) TABLE(Jockey, VX_USERINFOF_JOCKEY_RANK)               \
    TABLE(Champ, VX_USERINFOF_CHAMP) TABLE(JChamp, VX_USERINFOF_JCHAMP)                             \
    TABLE(ChampHistory, VX_USERINFOF_CHAMP_HISTORY) TABLE(JChampHistory, VX_USERINFOF_JCHAMP_HISTORY) \
    TABLE(CupChamp, VX_USERINFOF_CUPCHAMP) TABLE(JCupChamp, VX_USERINFOF_JCUPCHAMP)                 \
    TABLE(CupChampHistory, VX_USERINFOF_CUPCHAMP_HISTORY)                                           \
    TABLE(JCupChampHistory, VX_USERINFOF_JCUPCHAMP_HISTORY) TABLE(HorseChamp, VX_USERINFOF_HORSECHAMP) \
    TABLE(JHorseChamp, VX_USERINFOF_JHORSECHAMP)

// A friend's row as the friend replies carry it, in order (an added
// friend's and a social-network friend's are its first columns:
// messages::FriendRow).
#define VX_USERINFOF_FRIEND_ROW(WIDE, NUMBER, NAME, TEXT)                                                        \
    WIDE(gFBRecordUserID) TEXT(gFBRecordFacebookID) NAME(gFBRecordName) WIDE(gFBRecordINT) WIDE(gFBRecordG1)     \
    WIDE(gFBRecordG2) WIDE(gFBRecordG3) WIDE(gFBRecordRace) WIDE(gFBRecordJINT) WIDE(gFBRecordJG1)               \
    WIDE(gFBRecordJG2) WIDE(gFBRecordJG3) WIDE(gFBRecordJRace) WIDE(gFBRecordChampINT) WIDE(gFBRecordChampG1)    \
    WIDE(gFBRecordChampG2) WIDE(gFBRecordChampG3) WIDE(gFBRecordChampRace) WIDE(gFBRecordChampJINT)              \
    WIDE(gFBRecordChampJG1) WIDE(gFBRecordChampJG2) WIDE(gFBRecordChampJG3) WIDE(gFBRecordChampJRace)            \
    WIDE(gFBRecordCupChampINT) WIDE(gFBRecordCupChampG1) WIDE(gFBRecordCupChampG2) WIDE(gFBRecordCupChampG3)     \
    WIDE(gFBRecordCupChampJINT) WIDE(gFBRecordCupChampJG1) WIDE(gFBRecordCupChampJG2) WIDE(gFBRecordCupChampJG3)

// --- The profile screen's lists ------------------------------------------------
// The pictures LoadPrivateTexture loads, in its order; each field is the
// resource's name behind "Tex".
#define VX_USERINFOF_SCREEN_TEXTURES(T)                                                                      \
    T(SH_back_button_light) T(UD_bg) T(UD_add_fds_box) T(UD_add_fds_box_OK_light) T(UD_button_name)            \
    T(UD_button_name_light_frame) T(UD_ranking2_bar) T(UD_ranking2_btn1_dark) T(UD_ranking2_btn2_dark)          \
    T(UD_ranking2_btn3_dark) T(UD_ranking2_btn4_dark) T(UD_btn_REFRESH) T(UD_btn_FB) T(UD_btn_FB_logout)        \
    T(UD_btn_light_frame) T(UD_Friend_bg1) T(UD_Friend_bg2) T(UD_Friend_bg3) T(UD_btn_Exchange) T(UD_btn_Table) \
    T(UD_btn_Time) T(UD_btn_add_fds) T(UD_btn_add_fds2) T(UD_btn_AI) T(UD_btn_Jockey) T(UD_btn_Delete_Fds)      \
    T(UD_btn_Delete_Fds_light) T(UD_btn_HISTORY) T(UD_btn_jockey_AI_CUP) T(UD_btn_jockey_myself_CUP)            \
    T(UD_btn_organization) T(UD_btn_jockey_AIxMyself) T(UD_btn_jockey_AIxMyself_box) T(UD_btn_jockey_AI_HORSE)  \
    T(UD_btn_jockey_myself_HORSE) T(UD_ranking2_btn) T(UD_ranking2_btn_L_dark) T(UD_ranking2_btn_R_dark)        \
    T(UD_ranking_page_L) T(UD_ranking_page_L_light) T(UD_ranking_page_R) T(UD_ranking_page_R_light)             \
    T(UD_ranking_palyer_bar) T(UD_season_palyer_bar) T(UD_list_season_box) T(UD_TP_PIC)                        \
    T(UD_season_data_btn_light_frame) T(UD_ranking2_box) T(UD_btn_jockey_AI_TIME) T(UD_btn_jockey_myself_TIME)  \
    T(HI_btn_NOTICE_frame_light) T(UD_btn_6star_select) T(UD_btn_6star_select_light) T(UD_btn_6star_select_2)    \
    T(UD_btn_6star_select_2_light) T(UD_total_title)
// The pictures the page drawers load themselves the first time they draw.
#define VX_USERINFOF_PAGE_TEXTURES(T)                                                                          \
    T(UD_ranking2_bg1) T(UD_ranking2_bg2) T(UD_ranking2_bg3) T(UD_ranking_bg1) T(UD_ranking_bg2)                  \
    T(UD_ranking_bg3) T(UD_season6STAR_bg1) T(UD_season6STAR_bg2) T(UD_season6STAR_bg3)                          \
    T(UD_season_data_bg_cut1) T(UD_season_data_bg_cut2) T(UD_season_data_bg_cut3) T(UD_6STAR_data_bg_cut_1)      \
    T(UD_6STAR_data_bg_cut_2) T(UD_6STAR_data_bg_cut_3) T(UD_history1) T(UD_history2) T(UD_history3)              \
    T(UD_history_total_cut1) T(UD_history_total_cut2) T(UD_history_total_cut3) T(UD_btn_6star_select_box)      \
    T(UD_name_field)
// The screen's methods and fields that scripts reach.
#define VX_USERINFOF_SCREEN_METHODS(M)                                                                  \
    M(Start) M(Init) M(Init_Button) M(LoadPrivateTexture) M(Update) M(OnGUI) M(Draw_ButtonShrink)        \
    M(MouseDown) M(MouseUp) M(Draw_Main) M(InputUserNameProcess) M(CheckUserName)
#define VX_USERINFOF_SCREEN_FIELDS(F)                                                                       \
    F(lMainScreen) F(lChampHistory) F(lCupChampTempRecord) F(lCupChampHistory) F(lFDScreen) F(lFDAddFriend)   \
    F(lSelectFriendRanking) F(lCMDisplayNoofHorse) F(lChampScreen) F(lCupChampScreen) F(lHorseChampScreen)    \
    F(lWorldScreen) F(lChampHistoryType) F(lCupChampHistoryType) F(lCupSelect) F(lCupWinClass) F(lCupWinINT)  \
    F(lFullWinShow) F(lFBCupWinShow) F(lRefreshTime) F(lTempRefreshTime) F(lgetFBPicInternal) F(lPressHold)   \
    F(lFirstMsg) F(lLogoutFB) F(lSelectDeleteMember) F(lSelectStartCupChamp) F(lShowKeyboard) F(lKeyboard)    \
    F(InputUserName) F(InputOldUserName) F(InputMemberID) F(lButtonUp) F(isPress) F(lSHKBack) F(lSHKButton1)  \
    F(lSHKButton2) F(lSHKButton3) F(lSHKButton4) F(lSHKRankPrev) F(lSHKRankNext) F(lSHKAddConfirm)            \
    F(lSHKFDJockey) F(lSHKFDAI) F(lSHKFDChampJockey) F(lSHKFDChampAI) F(lSHKFDCupChampJockey)                 \
    F(lSHKFDCupChampAI) F(lSHKFDDelete) F(lSHKChampNoofHorse) F(lSHKCupChampNoofHorse) F(TexHI_number_tag)    \
    F(lFBWWW) F(lFBGetAllPic) F(lFBGetPic)
#define VX_USERINFOF_REGISTER_METHOD(name) VX_METHOD(name);
#define VX_USERINFOF_REGISTER_TEXTURE(name) VX_FIELD(Tex##name);

class UserInfoF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(UserInfoF, VexelEngine::MonoBehaviour)

public:
    // The class initialiser: every table empty, the friend table with its
    // 101 rows, every other field at its initial value.
    static void ClassInit();

    // --- Tables ---------------------------------------------------------------
#define VX_USERINFOF_TABLE_NAME(name, columns) name,
    enum class Ranking
    {
        VX_USERINFOF_TABLES(VX_USERINFOF_TABLE_NAME)
    };
    // One column of a table: its kind ('L' 64-bit, 'I' 32-bit, 'N' a name
    // in digit form, 'T' a text) and its array.
    struct Column
    {
        char kind;
        vx::Ref<vx::Array<int64_t>>* wide;
        vx::Ref<vx::Array<int32_t>>* narrow;
        vx::Ref<vx::Array<vx::String>>* text;
    };
    struct Table
    {
        const Column* columns;
        int32_t count;
        // The page refresh times; null for a history.
        vx::Ref<vx::Array<vx::String>>* refresh;
    };
    static const Table& TableOf(Ranking table);
    // The columns of a friend's row (31).
    static const Table& FriendRow();
    // Replaces every column of the table by a new array of length slots
    // (numbers 0, texts unset).
    static void NewTable(Ranking table, int32_t length);
    // The number of slots of the table's first column.
    static int32_t TableLength(Ranking table);
    // Whether a refresh time asks for the page again: unset, empty, or
    // earlier (as text) than the present.
    static bool RefreshDue(const vx::String& refreshTime);

    // --- Screen routines that start the requests ----------------------------
    // The world ranking of a side (1 trainer, 2 jockey): sizes the side's
    // arrays on first use and asks for the page of gRankingStart when its
    // refresh time is due.
    void getRanking(int32_t lScreen);
    void getChampRanking(int32_t lScreen);
    void getChampHistory();
    void getCupChampRanking(int32_t lScreen);
    void getCupChampHistory();
    void getHorseChampRanking(int32_t lScreen);

    // --- The friend table -------------------------------------------------------
    // The display order gFBRecordSortID from the rows in use, by the column
    // group of gFDRecordMode.
    static void SortFriendRecord();
    // The first row (1 to 100) holding the user id; 0 for none.
    static int32_t FindNameandFBID(int64_t lUserID);
    // Sets the sort mode and closes the page's mode box; sorts when the
    // list is ready, else asks for it.
    void ChangeFriendMode(int32_t lMode);
    // Element [side, race] of the best-time arrays (side 0 jockey, 1
    // trainer; race 1 to 60).
    static int32_t CupWinAt(int32_t side, int32_t race) { return side * kCupWinRaces + race; }

    static constexpr int32_t kFriendRows = 101;
    static constexpr int32_t kCupWinRaces = 61;

    // --- Class-level state ------------------------------------------------------
    static inline int32_t gRankingStart = 1;
#define VX_USERINFOF_DECLARE_WIDE(name) static inline vx::Ref<vx::Array<int64_t>> name;
#define VX_USERINFOF_DECLARE_NUMBER(name) static inline vx::Ref<vx::Array<int32_t>> name;
#define VX_USERINFOF_DECLARE_TEXT(name) static inline vx::Ref<vx::Array<vx::String>> name;
#define VX_USERINFOF_DECLARE_TABLE(name, columns)                                            \
    columns(VX_USERINFOF_DECLARE_WIDE, VX_USERINFOF_DECLARE_NUMBER, VX_USERINFOF_DECLARE_TEXT, \
            VX_USERINFOF_DECLARE_TEXT)
    VX_USERINFOF_TABLES(VX_USERINFOF_DECLARE_TABLE)
    static inline vx::Ref<vx::Array<vx::String>> gTrainerRefreshTime;
    static inline vx::Ref<vx::Array<vx::String>> gJockeyRefreshTime;
    static inline vx::Ref<vx::Array<vx::String>> gChampRefreshTime;
    static inline vx::Ref<vx::Array<vx::String>> gJChampRefreshTime;
    static inline vx::Ref<vx::Array<vx::String>> gCupChampRefreshTime;
    static inline vx::Ref<vx::Array<vx::String>> gJCupChampRefreshTime;
    static inline vx::Ref<vx::Array<vx::String>> gHorseChampRefreshTime;
    static inline vx::Ref<vx::Array<vx::String>> gJHorseChampRefreshTime;
    static inline vx::String gChampHistoryRefreshTime = "";
    static inline vx::String gCupChampHistoryRefreshTime = "";
    static inline vx::String gChampStartDate = "";
    static inline vx::String gChampEndDate = "";
    static inline vx::String gCupChampStartDate = "";
    static inline vx::String gCupChampEndDate = "";
    static inline vx::String gHorseChampStartDate = "";
    static inline vx::String gHorseChampEndDate = "";
    static inline int32_t gHorseChampType = 0;

    // The friend table: rows 1 to 100, row 1 the player.
    VX_USERINFOF_FRIEND_ROW(VX_USERINFOF_DECLARE_WIDE, VX_USERINFOF_DECLARE_NUMBER, VX_USERINFOF_DECLARE_TEXT,
                            VX_USERINFOF_DECLARE_TEXT)
    static inline vx::Ref<vx::Array<int64_t>> gFBRecordCupChampTotal;
    static inline vx::Ref<vx::Array<int64_t>> gFBRecordCupChampJTotal;
    static inline vx::Ref<vx::Array<int32_t>> gFBRecordSortID;
    static inline vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> gFBRecordTex;
    static inline vx::String gFBRecordRefreshTime = "";
    static inline bool gFDListReady = false;
    static inline int32_t gFDRecordMode = 1;
    static inline int32_t gDeleteRankNo = 0;
    static inline vx::String gInputMemberID = "";
    static inline int32_t gFBStatus = 0;

    // The friends' best times, two sides of 61 races each (CupWinAt).
    static inline int32_t gFBAI = 0;
    static inline vx::Ref<vx::Array<bool>> gFBCupWinDataGet;
    static inline vx::Ref<vx::Array<int64_t>> gFBCupWinUserID;
    static inline vx::Ref<vx::Array<vx::String>> gFBCupWinFBID;
    static inline vx::Ref<vx::Array<int32_t>> gFBCupWinHORID;
    static inline vx::Ref<vx::Array<int32_t>> gFBCupWinJockeyID;
    static inline vx::Ref<vx::Array<int64_t>> gFBCupWinTime;

    // --- The profile screen (UserInfoFScreen*.cpp) ------------------------------
    // Engine callbacks and the screen's start.
    void Start();
    void Init();
    void Init_Button();
    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    void LoadPrivateTexture();
    void Update();
    void OnGUI();
    // The lights over pressed buttons, counted down by the frame time.
    void Draw_ButtonShrink();
    // The press pass: lights the buttons under the held pointer; runs no
    // action and returns false.
    bool MouseDown();
    // The release pass: the action of the first button released inside it,
    // one function per page.
    void MouseUp();
    struct ReleasePass;
    void ReleaseMain(const ReleasePass& r);
    void ReleaseChamp(const ReleasePass& r);
    void ReleaseCupChamp(const ReleasePass& r);
    void ReleaseHorseChamp(const ReleasePass& r);
    void ReleaseWorldRanking(const ReleasePass& r);
    void ReleaseCupWin(const ReleasePass& r);
    void ReleaseFriends(const ReleasePass& r);
    // The main page, and the owner name typed on the on-screen keyboard.
    void Draw_Main();
    void InputUserNameProcess();
    static bool CheckUserName(const vx::String& lName);
    // The class-level state of the screen's picture fetch (ClassInit).
    static void ClassInitScreen();
    // Whether a championship table's row at the rank has a gift-horse cell
    // on the side shown (2 jockey counts above 0, 1 owner counts at least 1).
    static bool GiftRowShown(int32_t lSide, const vx::Ref<vx::Array<int32_t>>& lJockeyCount,
                             const vx::Ref<vx::Array<int32_t>>& lOwnerCount, int32_t lRank);
    // The friend shown at the friends table's rank (0 for none), and
    // whether its delete cell answers: a friend other than the player.
    static int32_t FriendAtRank(int32_t lRank);
    static bool DeleteRowShown(int32_t lRank);

    // Rows of a table page, and the slots of the per-row arrays (row 0 unused).
    static constexpr int32_t kPageRows = 10;
    static constexpr int32_t kRowSlots = kPageRows + 1;

    // The pages lMainScreen shows (no page has the number 6).
    static constexpr int32_t kMainPage = 0;
    static constexpr int32_t kChampPage = 1;
    static constexpr int32_t kWorldRankingPage = 2;
    static constexpr int32_t kCupWinPage = 3;
    static constexpr int32_t kFriendsPage = 4;
    static constexpr int32_t kCupChampPage = 5;
    static constexpr int32_t kHorseChampPage = 7;
    // Page shown and sub-pages.
    int32_t lMainScreen = kMainPage;
    int32_t lChampHistory = 0;
    int32_t lCupChampTempRecord = 0;
    int32_t lCupChampHistory = 0;
    int32_t lFDScreen = 0;
    int32_t lFDAddFriend = 0;
    bool lSelectFriendRanking = false;
    int32_t lCMDisplayNoofHorse = 0;
    // Sides (ranking tables: 1 owner, 2 jockey; best times: 1 jockey, 2
    // owner) and filters.
    int32_t lChampScreen = 2;
    int32_t lCupChampScreen = 2;
    int32_t lHorseChampScreen = 2;
    int32_t lWorldScreen = 2;
    int32_t lChampHistoryType = 1;
    int32_t lCupChampHistoryType = 1;
    int32_t lCupSelect = 1;
    int32_t lCupWinClass = 8;
    int32_t lCupWinINT = 1;
    int32_t lFullWinShow = 0;
    int32_t lFBCupWinShow = 0;
    // Milliseconds of frame time.
    float lRefreshTime = 0;
    float lTempRefreshTime = 0;
    float lgetFBPicInternal = 0;
    float lPressHold = 500;
    // Message boxes this screen opened and acts on when they close.
    bool lFirstMsg = false;
    // The owner-name field's caret: milliseconds into its blink.
    float lCaretTime = 0;
    bool lLogoutFB = false;
    bool lSelectDeleteMember = false;
    bool lSelectStartCupChamp = false;
    // Text input.
    bool lShowKeyboard = false;
    vx::Ref<VexelEngine::TouchScreenKeyboard> lKeyboard;
    vx::String InputUserName = "";
    vx::String InputOldUserName = "";
    vx::String InputMemberID = "";
    VexelEngine::Rect InputMemberArea;
    // Press state.
    VexelEngine::Vector2 lPressPos{0, 0};
    bool lButtonUp = false;
    bool isPress = false;
    // Highlight times (ms).
    float lSHKBack = 0, lSHKButton1 = 0, lSHKButton2 = 0, lSHKButton3 = 0, lSHKButton4 = 0;
    float lSHKRankPrev = 0, lSHKRankNext = 0, lSHKAddConfirm = 0;
    float lSHKFDJockey = 0, lSHKFDAI = 0, lSHKFDChampJockey = 0, lSHKFDChampAI = 0;
    float lSHKFDCupChampJockey = 0, lSHKFDCupChampAI = 0;
    vx::Ref<vx::Array<float>> lSHKFDDelete = vx::New<vx::Array<float>>(kRowSlots);
    vx::Ref<vx::Array<float>> lSHKChampNoofHorse = vx::New<vx::Array<float>>(kRowSlots);
    vx::Ref<vx::Array<float>> lSHKCupChampNoofHorse = vx::New<vx::Array<float>>(kRowSlots);

    // Button rectangles in screen pixels (Init_Button).
    VexelEngine::Rect ButMainBack, ButMainFB, ButMainCupWin, ButMainRefresh, ButMainChangeName, ButMainChampRanking,
        ButMainCupChamp, ButMainGroupChamp, ButMainHorseChamp, ButMainWorldRanking, ButMainFriendRanking;
    VexelEngine::Rect ButCMBack, ButCMJockey, ButCMAI, ButCMHistory, ButCMRankPrev, ButCMRankNext,
        ButCMHistoryJockey, ButCMHistoryAI, ButCMHistoryRankPrev, ButCMHistoryRankNext, ButChampHorseExit;
    VexelEngine::Rect ButCCMBack, ButCCMJockey, ButCCMAI, ButCCMHistory, ButCCMRankPrev, ButCCMRankNext,
        ButCCMHistoryJockey, ButCCMHistoryAI, ButCCMHistoryRankPrev, ButCCMHistoryRankNext, ButCCMTempRecord,
        ButCCMINT, ButCCMG1, ButCCMG2, ButCCMG3, ButCCMTempJockey, ButCCMTempAI, ButCCMTempRefresh,
        ButCupChampHorseExit;
    VexelEngine::Rect ButHMBack, ButHMJockey, ButHMAI, ButHMRankPrev, ButHMRankNext;
    VexelEngine::Rect ButWRBack, ButWRJockey, ButWRAI, ButWRRankPrev, ButWRRankNext;
    VexelEngine::Rect ButCWBack, ButCWFB, ButCWChange, ButCWINT, ButCWG1, ButCWG2, ButCWG3, ButCWJockey, ButCWAI;
    VexelEngine::Rect ButFDBack, ButFDTimeRecord, ButFDAdd, ButFDFacebook, ButFDAddClose, ButFDAddConfirm,
        ButFDRankPrev, ButFDRankNext, ButFDChange, ButFDINT, ButFDG1, ButFDG2, ButFDG3, ButFDTRJockey, ButFDTRAI,
        ButFDAllRanking, ButFDJockey, ButFDAI, ButFDChampJockey, ButFDChampAI, ButFDCupChampJockey, ButFDCupChampAI;
    vx::Ref<vx::Array<VexelEngine::Rect>> ButCMNoofHorse = vx::New<vx::Array<VexelEngine::Rect>>(kRowSlots);
    vx::Ref<vx::Array<VexelEngine::Rect>> ButCCMNoofHorse = vx::New<vx::Array<VexelEngine::Rect>>(kRowSlots);
    vx::Ref<vx::Array<VexelEngine::Rect>> ButHMNoofHorse = vx::New<vx::Array<VexelEngine::Rect>>(kRowSlots);
    vx::Ref<vx::Array<VexelEngine::Rect>> ButFDDelete = vx::New<vx::Array<VexelEngine::Rect>>(kRowSlots);

    // The screen's pictures: those LoadPrivateTexture loads by their names,
    // then those the page drawers load on their first call.
#define VX_USERINFOF_DECLARE_TEXTURE(name) vx::Ref<vx::ScriptObject> Tex##name;
    VX_USERINFOF_SCREEN_TEXTURES(VX_USERINFOF_DECLARE_TEXTURE)
    VX_USERINFOF_PAGE_TEXTURES(VX_USERINFOF_DECLARE_TEXTURE)
    vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> TexHI_number_tag =
        vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(5);
    // The friends' picture downloads, one per friend row 1 to 100.
    vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> lFBWWW = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(kFriendRows);
    // The picture fetch of the friend list: set up for the current list,
    // and per row 0 not asked, 1 downloading, 2 stored.
    static inline bool lFBGetAllPic = false;
    static inline vx::Ref<vx::Array<int32_t>> lFBGetPic;
    // --- Ranking, history, cup record and best-times pages (UserInfoFRank*.cpp) ---
    // Each draws its page in the 960 x 640 design layout from the stored
    // tables, in every GUI pass; none sends a request. Rows whose rank lies
    // outside a table (not yet created, or a page start out of bounds) are
    // drawn as empty rows.
    void Draw_WorldRanking();
    void Draw_ChampRanking();
    // A row's gift horses: computer-horse ids each followed by "~"; the box
    // sits higher (raised) on the cup championship page.
    void DrawGiftHorseList(const vx::String& list, bool raised);
    void Draw_HorseChampRanking();
    // The cup championship ranking with the player's own totals (without
    // its status panel, which needs the dated events' check).
    void Draw_CupChampRanking();
    // The player takes part in a cup championship of their own: its start
    // and end dates are set and now lies between them (both included).
    static bool CupChampTakingPart();
    void Draw_CupChampTempRecord();
    // The player's best time per race of the chosen class and side.
    void Draw_CupWin();
    void Draw_ChampHistory();
    void Draw_CupChampHistory();
    // The points of one race in a side's 60-digit result string (0 unless
    // the string has 60 characters and the race's digit is 1 to 9).
    static int32_t CalCupChampScore(const vx::String& lResults, int32_t lRace);

    // The screen state these pages read, one field per page and side (the
    // world, championship, cup championship and horse championship sides:
    // 1 trainer, 2 jockey; the histories' sides; the per-race pages' class
    // tab and side, 1 jockey, 2 trainer; the open gift-horse list).

    // --- Friends: the social-network link, pictures, adding and deleting (UserInfoFFriends*.cpp)
    // Starts the link: the player's own social-network id, then the
    // friends who play, then their registration with the game server.
    void FacebookLogin();
    // One step of the link per GUI pass of the friends page.
    void getFacebookFriendList();
    // Per frame: resets every row's picture state, then on later calls
    // downloads the picture of each row with a social-network id.
    void getFacebookPic();
    // The loaded picture of a social-network id (at least 30 by 30), or
    // the default picture.
    vx::Ref<vx::ScriptObject> getFBListTex(const vx::String& lFBID);
    void InputMemberIDProcess();
    // Sends the typed member id when its form is that of a member id, else
    // says it was not found.
    void ConfirmInputMember();
    // Asks whether to delete the friend of slot gDeleteRankNo.
    void DeleteMember();
    // The form of a member id: letters, digits and points, at most 20, a
    // point in sixth place and a number other than 0 after it.
    static bool MemberIDForm(const vx::String& lMemberID);

    static inline vx::String gFBIDList = "";
    // Picture states per friend row (0 not started, 1 downloading, 2
    // finished) and whether they have been reset for the present list.

    // The friends page: the ranked friend table (lFDScreen 0) or the
    // friends' best times per race (1), its boxes and its page end.
    void Draw_FriendRanking();

};

// The ranking pages' members as the class registers them.
#define VX_USERINFOF_RANK_MEMBERS() \
    VX_METHOD(Draw_WorldRanking); \
    VX_METHOD(Draw_ChampRanking); \
    VX_METHOD(DrawGiftHorseList); \
    VX_METHOD(Draw_HorseChampRanking); \
    VX_METHOD(Draw_CupChampRanking); \
    VX_METHOD(Draw_CupChampTempRecord); \
    VX_METHOD(Draw_CupWin); \
    VX_METHOD(Draw_ChampHistory); \
    VX_METHOD(Draw_CupChampHistory); \
    VX_METHOD(CalCupChampScore); \
    VX_METHOD(FacebookLogin); \
    VX_METHOD(getFacebookFriendList); \
    VX_METHOD(getFacebookPic); \
    VX_METHOD(getFBListTex); \
    VX_METHOD(InputMemberIDProcess); \
    VX_METHOD(ConfirmInputMember); \
    VX_METHOD(DeleteMember); \
    VX_FIELD(gFBIDList); \
    VX_METHOD(Draw_FriendRanking)
