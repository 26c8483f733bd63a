// UserInfoF: the user information screen's class-level state that the
// ranking, championship and friend messages fill: the ranking tables (one
// set of parallel arrays per table and side, indexed by rank or row, with
// their page refresh times), the friend table and the friends' best times;
// and the screen routines that size the tables, decide whether a page is
// due and start its request, sort the friend table and look a friend up.
// The screen's drawing and buttons join this class with the screen.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"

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

// A friend's row as the friend replies carry it, in order (the first 13
// for an added friend, the first 23 for a social-network friend).
#define VX_USERINFOF_FRIEND_ROW(WIDE, NUMBER, NAME, TEXT)                                                        \
    WIDE(gFBRecordUserID) TEXT(gFBRecordFacebookID) NAME(gFBRecordName) WIDE(gFBRecordINT) WIDE(gFBRecordG1)     \
    WIDE(gFBRecordG2) WIDE(gFBRecordG3) WIDE(gFBRecordRace) WIDE(gFBRecordJINT) WIDE(gFBRecordJG1)               \
    WIDE(gFBRecordJG2) WIDE(gFBRecordJG3) WIDE(gFBRecordJRace) WIDE(gFBRecordChampINT) WIDE(gFBRecordChampG1)    \
    WIDE(gFBRecordChampG2) WIDE(gFBRecordChampG3) WIDE(gFBRecordChampRace) WIDE(gFBRecordChampJINT)              \
    WIDE(gFBRecordChampJG1) WIDE(gFBRecordChampJG2) WIDE(gFBRecordChampJG3) WIDE(gFBRecordChampJRace)            \
    WIDE(gFBRecordCupChampINT) WIDE(gFBRecordCupChampG1) WIDE(gFBRecordCupChampG2) WIDE(gFBRecordCupChampG3)     \
    WIDE(gFBRecordCupChampJINT) WIDE(gFBRecordCupChampJG1) WIDE(gFBRecordCupChampJG2) WIDE(gFBRecordCupChampJG3)

class UserInfoF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(UserInfoF, vx::ScriptObject)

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
    // Sets the sort mode; sorts when the list is ready, else asks for it.
    static void ChangeFriendMode(int32_t lMode);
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
    int32_t lWorldScreen = 2;
    int32_t lChampScreen = 2;
    int32_t lCupChampScreen = 2;
    int32_t lHorseChampScreen = 2;
    int32_t lChampHistoryType = 1;
    int32_t lCupChampHistoryType = 1;
    int32_t lCupWinClass = 8;
    int32_t lCupWinINT = 1;
    int32_t lCupSelect = 1;
    int32_t lCMDisplayNoofHorse = 0;
    // What the best-times page shows beside a time: 0 race, 1 horse, 2 jockey.
    int32_t lFullWinShow = 0;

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
    static inline bool lFBGetAllPic = false;
    static inline vx::Ref<vx::Array<int32_t>> lFBGetPic;
    vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> lFBWWW = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(kFriendRows);
    float lgetFBPicInternal = 0;
    vx::Ref<vx::ScriptObject> TexUD_TP_PIC;
    vx::Ref<VexelEngine::TouchScreenKeyboard> lKeyboard;
    bool lShowKeyboard = false;
    vx::String InputMemberID = "";
    bool lSelectDeleteMember = false;

    // The friends page: the ranked friend table (lFDScreen 0) or the
    // friends' best times per race (1), its boxes and its page end.
    void Draw_FriendRanking();
    int32_t lFDScreen = 0;
    int32_t lFDAddFriend = 0;
    bool lSelectFriendRanking = false;
    int32_t lFBCupWinShow = 0;
    vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> TexHI_number_tag = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(5);

    // The pages' pictures: the field is the resource's name behind "Tex".
#define VX_USERINFOF_RANK_TEXTURES(T)                                                                        \
    T(UD_ranking_bg1) T(UD_ranking_bg2) T(UD_ranking_bg3) T(UD_btn_Jockey) T(UD_btn_AI)                       \
    T(UD_ranking_palyer_bar) T(UD_ranking_page_L) T(UD_ranking_page_R) T(UD_season6STAR_bg1)                   \
    T(UD_season6STAR_bg2) T(UD_season6STAR_bg3) T(UD_list_season_box) T(UD_btn_jockey_myself_CUP)              \
    T(UD_btn_jockey_AI_CUP) T(UD_btn_HISTORY) T(UD_season_palyer_bar) T(UD_btn_6star_select)                   \
    T(UD_btn_6star_select_box) T(UD_6STAR_data_bg_cut_1) T(UD_6STAR_data_bg_cut_2) T(UD_6STAR_data_bg_cut_3)   \
    T(UD_btn_jockey_myself_HORSE) T(UD_btn_jockey_AI_HORSE) T(UD_ranking2_bg1) T(UD_ranking2_bg2)              \
    T(UD_ranking2_bg3) T(UD_ranking2_bar) T(UD_ranking2_btn1_dark) T(UD_ranking2_btn2_dark)                    \
    T(UD_ranking2_btn3_dark) T(UD_ranking2_btn4_dark) T(UD_ranking2_box) T(UD_btn_jockey_myself_TIME)          \
    T(UD_btn_jockey_AI_TIME) T(UD_btn_REFRESH) T(UD_history1) T(UD_history2) T(UD_history3)                    \
    T(UD_history_total_cut1) T(UD_history_total_cut2) T(UD_history_total_cut3) T(UD_Friend_bg1)                \
    T(UD_Friend_bg2) T(UD_Friend_bg3) T(UD_btn_Time) T(UD_btn_jockey_AIxMyself) T(UD_btn_add_fds2) T(UD_btn_FB)  \
    T(UD_btn_FB_logout) T(UD_total_title) T(UD_btn_Delete_Fds) T(UD_add_fds_box) T(UD_btn_jockey_AIxMyself_box)  \
    T(UD_btn_Table) T(UD_btn_Exchange) T(UD_ranking2_btn) T(UD_ranking2_btn_L_dark) T(UD_ranking2_btn_R_dark)   \
    T(UD_season_data_bg_cut1) T(UD_season_data_bg_cut2) T(UD_season_data_bg_cut3) T(UD_btn_6star_select_2)
#define VX_USERINFOF_DECLARE_RANK_TEXTURE(name) vx::Ref<vx::ScriptObject> Tex##name;
    VX_USERINFOF_RANK_TEXTURES(VX_USERINFOF_DECLARE_RANK_TEXTURE)
};

// The ranking pages' members as the class registers them.
#define VX_USERINFOF_RANK_REGISTER_TEXTURE(name) VX_FIELD(Tex##name);
#define VX_USERINFOF_RANK_MEMBERS()                                                                             \
    VX_METHOD(Draw_WorldRanking);                                                                             \
    VX_METHOD(Draw_ChampRanking);                                                                             \
    VX_METHOD(DrawGiftHorseList);                                                                             \
    VX_METHOD(Draw_HorseChampRanking);                                                                        \
    VX_METHOD(Draw_CupChampRanking);                                                                          \
    VX_METHOD(Draw_CupChampTempRecord);                                                                       \
    VX_METHOD(Draw_CupWin);                                                                                   \
    VX_FIELD(lFullWinShow);                                                                                   \
    VX_METHOD(Draw_ChampHistory);                                                                             \
    VX_METHOD(Draw_CupChampHistory);                                                                          \
    VX_METHOD(CalCupChampScore);                                                                              \
    VX_FIELD(lWorldScreen);                                                                                   \
    VX_FIELD(lChampScreen);                                                                                   \
    VX_FIELD(lCupChampScreen);                                                                                \
    VX_FIELD(lHorseChampScreen);                                                                              \
    VX_FIELD(lChampHistoryType);                                                                              \
    VX_FIELD(lCupChampHistoryType);                                                                           \
    VX_FIELD(lCupWinClass);                                                                                   \
    VX_FIELD(lCupWinINT);                                                                                     \
    VX_FIELD(lCupSelect);                                                                                     \
    VX_FIELD(lCMDisplayNoofHorse);                                                                            \
    VX_USERINFOF_RANK_TEXTURES(VX_USERINFOF_RANK_REGISTER_TEXTURE)                                            \
    VX_METHOD(FacebookLogin);                                                                                 \
    VX_METHOD(getFacebookFriendList);                                                                         \
    VX_METHOD(getFacebookPic);                                                                                \
    VX_METHOD(getFBListTex);                                                                                  \
    VX_METHOD(InputMemberIDProcess);                                                                          \
    VX_METHOD(ConfirmInputMember);                                                                            \
    VX_METHOD(DeleteMember);                                                                                  \
    VX_FIELD(gFBIDList);                                                                                      \
    VX_FIELD(lFBGetAllPic);                                                                                   \
    VX_FIELD(lFBGetPic);                                                                                      \
    VX_FIELD(lFBWWW);                                                                                         \
    VX_FIELD(lgetFBPicInternal);                                                                              \
    VX_FIELD(TexUD_TP_PIC);                                                                                   \
    VX_FIELD(lShowKeyboard);                                                                                  \
    VX_FIELD(InputMemberID);                                                                                  \
    VX_FIELD(lSelectDeleteMember);                                                                            \
    VX_METHOD(Draw_FriendRanking);                                                                            \
    VX_FIELD(lFDScreen);                                                                                      \
    VX_FIELD(lFDAddFriend);                                                                                   \
    VX_FIELD(lSelectFriendRanking);                                                                           \
    VX_FIELD(lFBCupWinShow);                                                                                  \
    VX_FIELD(TexHI_number_tag)
