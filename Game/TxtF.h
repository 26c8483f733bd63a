// TxtF: the game's text catalogue. Every named text that the screens draw
// (hover tags, labels, messages, buttons, race-entry conditions, trainer
// advice, event names, winning-margin words) as class-level fields filled
// for the current language, and the text scale vectors with which screens
// draw texts and names. One text set per language fills the catalogue; the
// sets live in their own files (TxtFEnglish.cpp, TxtFChinese.cpp,
// TxtFJapanese.cpp, TxtFSimpChinese.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Vector.h"

// Every field in declaration order. TEXT: a single text, the empty text from
// the class initialiser on; ARRAY: an array of texts of a fixed length whose
// elements start unset; UNSET: a single text that stays unset until a text
// set assigns it; FONT: a text scale vector.
#define VX_TXTF_FIELDS(TEXT, ARRAY, UNSET, FONT) \
    TEXT(Tag_Purchase) \
    TEXT(Tag_HorseDetail) \
    TEXT(Tag_Train) \
    TEXT(Tag_Item) \
    TEXT(Tag_Race) \
    TEXT(Tag_Retire) \
    TEXT(TXT_Speed) \
    TEXT(TXT_Stamina) \
    TEXT(TXT_Start) \
    TEXT(TXT_Turn) \
    TEXT(TXT_Temper) \
    TEXT(TXT_OptimalDistance) \
    TEXT(TXT_Distance) \
    TEXT(TXT_Sex) \
    TEXT(TXT_SexM) \
    TEXT(TXT_SexF) \
    TEXT(TXT_Weight) \
    TEXT(TXT_AllowTrain) \
    TEXT(TXT_Age) \
    TEXT(TXT_Rating) \
    TEXT(TXT_Style) \
    TEXT(TXT_Father) \
    TEXT(TXT_Mother) \
    TEXT(TXT_Meter) \
    TEXT(TXT_GLand) \
    TEXT(TXT_DLand) \
    TEXT(TXT_Valid_Race) \
    TEXT(TXT_Rating100) \
    TEXT(TXT_Rating130) \
    TEXT(TXT_Race16) \
    TEXT(TXT_Race22) \
    TEXT(TXT_Race25) \
    TEXT(TXT_Race30) \
    TEXT(TXT_Win3) \
    TEXT(TXT_A4) \
    TEXT(TXT_HorseName) \
    TEXT(TXT_JockeyName) \
    TEXT(TXT_Draw) \
    TEXT(TXT_RunningStyle) \
    TEXT(TXT_Ability) \
    TEXT(TXT_Chance) \
    TEXT(TXT_OverWeight) \
    TEXT(TXT_LessWeight) \
    TEXT(TXT_GatePerform) \
    TEXT(TXT_SpeedUp) \
    TEXT(TXT_SlowDown) \
    TEXT(TXT_Whip) \
    TEXT(TXT_Last400) \
    TEXT(TXT_Rank) \
    TEXT(TXT_No) \
    TEXT(TXT_WinDistance) \
    TEXT(TXT_FinishTime) \
    TEXT(TXT_SectionalTime) \
    TEXT(TXT_WT) \
    TEXT(TXT_JockeyPrize) \
    TEXT(TXT_Prize) \
    TEXT(TXT_RecordTime) \
    TEXT(TXT_RecordTimeMe) \
    TEXT(TXT_RecordTimeAI) \
    TEXT(TXT_UserName) \
    TEXT(TXT_NoofHorse) \
    TEXT(TXT_TopJockey) \
    TEXT(TXT_TopAI) \
    TEXT(TXT_JockeyRecord) \
    TEXT(TXT_TrainerRecord) \
    TEXT(TXT_Jockey) \
    TEXT(TXT_Trainer) \
    TEXT(TXT_HorseRecord) \
    TEXT(TXT_FacebookFriend) \
    TEXT(TXT_LoginID) \
    TEXT(TXT_AddFriend) \
    TEXT(TXT_FriendLoginID) \
    TEXT(TXT_ChampTitle) \
    TEXT(TXT_JChampTitle) \
    TEXT(TXT_ChampHistoryTitle) \
    TEXT(TXT_JChampHistoryTitle) \
    TEXT(TXT_ChampPeriod) \
    TEXT(TXT_SysInfo) \
    TEXT(TXT_Events) \
    TEXT(TXT_HorseGlass) \
    TEXT(TXT_CupChampTitle) \
    TEXT(TXT_JCupChampTitle) \
    TEXT(TXT_CupChampBestRecord) \
    TEXT(TXT_StartCupChamp) \
    TEXT(TXT_CupChampTempRecord) \
    TEXT(TXT_CupChampStop) \
    TEXT(TXT_CupChampTotalAI) \
    TEXT(TXT_CupChampTotalJockey) \
    TEXT(TXT_CupChampHistoryTitle) \
    TEXT(TXT_JCupChampHistoryTitle) \
    TEXT(TXT_FindPlayer) \
    TEXT(TXT_SelectRegion) \
    ARRAY(TXT_DisplayLangOnly, 5) \
    ARRAY(TXT_HorseChampTitle, 7) \
    ARRAY(TXT_JHorseChampTitle, 7) \
    TEXT(TXT_KeyCode) \
    TEXT(TXT_WinHorseName) \
    TEXT(TXT_WinHorseDistance) \
    TEXT(TXT_WinHorseStatus) \
    TEXT(TXT_WinHorseRegister) \
    TEXT(TXT_WinHorseBegin) \
    TEXT(TXT_WinHorseSemi1) \
    TEXT(TXT_WinHorseSemi2) \
    TEXT(TXT_WinHorseFinal) \
    TEXT(TXT_WinHorseReady) \
    TEXT(TXT_WinHorseRegisterCut) \
    TEXT(TXT_WinHorseStart) \
    TEXT(TXT_WinHorseRegHorse) \
    TEXT(TXT_RunAI) \
    TEXT(TXT_First400) \
    TEXT(TXT_Last800) \
    TEXT(TXT_TRPos) \
    TEXT(TXT_ClickSpeed) \
    TEXT(TXT_Last300) \
    TEXT(TXT_Last200) \
    TEXT(TXT_Last100) \
    TEXT(TXT_RunAIInside) \
    TEXT(TXT_RunAIMiddle) \
    TEXT(TXT_RunAIOutSide) \
    TEXT(TXT_RunAIHitFast) \
    TEXT(TXT_RunAIHitMedium) \
    TEXT(TXT_RunAIHitSlow) \
    TEXT(MSG_NewUser1) \
    TEXT(MSG_NewUser2) \
    TEXT(MSG_ConfirmGiveup1) \
    TEXT(MSG_NoCoin1) \
    TEXT(MSG_NoSpace) \
    TEXT(MSG_Disconnect) \
    TEXT(MSG_DataError) \
    TEXT(MSG_LoginFault1) \
    TEXT(MSG_LoginFault2) \
    TEXT(MSG_NoCredit) \
    TEXT(MSG_ConfirmRegister) \
    TEXT(MSG_HorseNotFull) \
    TEXT(MSG_SelectJockey) \
    TEXT(MSG_HorseTooBad) \
    TEXT(MSG_Carrot) \
    TEXT(MSG_EatGrass1) \
    TEXT(MSG_EatGrass2) \
    TEXT(MSG_BigCarrot) \
    TEXT(MSG_VTM) \
    TEXT(MSG_Wheat) \
    TEXT(MSG_Beer) \
    TEXT(MSG_Mints) \
    TEXT(MSG_Ginseng) \
    TEXT(MSG_TrainRun1) \
    TEXT(MSG_TrainRun2) \
    TEXT(MSG_TrainRun3) \
    TEXT(MSG_FrontRun1) \
    TEXT(MSG_FrontRun2) \
    TEXT(MSG_BackRun1) \
    TEXT(MSG_BackRun2) \
    TEXT(MSG_GateRun1) \
    TEXT(MSG_GateRun2) \
    TEXT(MSG_NotUpgradeItem) \
    TEXT(MSG_ItemIsTop) \
    TEXT(MSG_Age10Retire) \
    TEXT(MSG_SystemError) \
    TEXT(MSG_AccountBlock) \
    TEXT(MSG_NameLength) \
    TEXT(MSG_UserNameLength) \
    TEXT(MSG_PostFacebook) \
    TEXT(MSG_PostUserFacebook) \
    TEXT(MSG_PostCupWinFacebook) \
    TEXT(MSG_RacingFirstTime1) \
    TEXT(MSG_RacingFirstTime2) \
    TEXT(MSG_PostFacebookError) \
    TEXT(MSG_ConnectFacebookError) \
    TEXT(MSG_GetFreeDiamonds) \
    TEXT(MSG_PostFBGetCredits) \
    TEXT(MSG_ResultErrorRetry) \
    TEXT(MSG_ResultError) \
    TEXT(MSG_ResultConnectErrorRetry) \
    TEXT(MSG_ResultConnectError) \
    TEXT(MSG_InputMemberID) \
    TEXT(MSG_MemberIDNotFound) \
    TEXT(MSG_MemberIDExist) \
    TEXT(MSG_MemberIDOK) \
    TEXT(MSG_DeleteMember) \
    TEXT(MSG_FacebookLogout) \
    TEXT(MSG_BuyHorseFromGift) \
    TEXT(MSG_TransferHorse) \
    TEXT(MSG_BuyHorseFromGiftError) \
    TEXT(MSG_TransferHorseSuccess) \
    TEXT(MSG_CupChampNotStart) \
    TEXT(MSG_CupChampFinish) \
    TEXT(MSG_ConfirmStartCupChamp) \
    TEXT(MSG_CupChampPeriod) \
    TEXT(MSG_PleaseLoginFirst) \
    TEXT(MSG_ConfirmSelectFlag) \
    TEXT(MSG_KeyCodeNotFound) \
    TEXT(MSG_KeyCodeUsed) \
    TEXT(MSG_Registered) \
    TEXT(MSG_HorseRegisterOneTime) \
    TEXT(MSG_HorseDistanceError) \
    TEXT(MSG_HorseWinG1) \
    TEXT(MSG_RegisterWinHorse) \
    TEXT(MSG_RegisterTimeup) \
    TEXT(MSG_RaceNotStart) \
    TEXT(MSG_NoHorseRegister) \
    TEXT(MSG_ConfirmQuit) \
    TEXT(MSG_SchText) \
    TEXT(BTN_BuyHorse) \
    TEXT(BTN_BuyHorseConfirm) \
    TEXT(BTN_BuyHorseGiveup) \
    TEXT(BTN_Carrot) \
    TEXT(BTN_EatGrass) \
    TEXT(BTN_BigCarrot) \
    TEXT(BTN_VTM) \
    TEXT(BTN_Wheat) \
    TEXT(BTN_Beer) \
    TEXT(BTN_Mints) \
    TEXT(BTN_Ginseng) \
    TEXT(BTN_TrainRun1) \
    TEXT(BTN_TrainRun2) \
    TEXT(BTN_TrainRun3) \
    TEXT(BTN_FrontRun) \
    TEXT(BTN_BackRun) \
    TEXT(BTN_GateRun) \
    TEXT(BTN_RegisterRace) \
    TEXT(BTN_ChangeJockey) \
    TEXT(BTN_MeJockey) \
    TEXT(BTN_Run) \
    TEXT(BTN_NormalTrain) \
    TEXT(BTN_SpecialTrain) \
    TEXT(BTN_SD) \
    TEXT(BTN_HD) \
    TEXT(BTN_Register) \
    TEXT(BTN_Confirm) \
    TEXT(BTN_JockeyRank) \
    TEXT(BTN_TrainerRank) \
    TEXT(BTN_FullCupWin) \
    TEXT(BTN_FacebookRecord) \
    TEXT(BTN_CupWinMe) \
    TEXT(BTN_CupWinAI) \
    TEXT(BTN_Championship) \
    TEXT(BTN_WorldRanking) \
    TEXT(BTN_TransferHorse) \
    TEXT(BTN_HorseChamp) \
    TEXT(BTN_CupWinChamp) \
    TEXT(BTN_UserGroupChamp) \
    TEXT(BTN_RLSelectJockey) \
    TEXT(BTN_RLSelectAI) \
    ARRAY(IRE_NoValidDistance, 2) \
    ARRAY(IRE_RunDerby, 2) \
    ARRAY(IRE_Age4, 2) \
    ARRAY(IRE_Point100, 2) \
    ARRAY(IRE_Point130, 2) \
    ARRAY(IRE_Win1G3, 2) \
    ARRAY(IRE_Win3W, 2) \
    ARRAY(IRE_Win1G1, 2) \
    ARRAY(IRE_Win3G1, 2) \
    ARRAY(IRE_WinRace16, 2) \
    ARRAY(IRE_WinRace22, 2) \
    ARRAY(IRE_WinRace25, 2) \
    ARRAY(IRE_WinRace30, 2) \
    UNSET(TRM_Msg1) \
    UNSET(TRM_Msg2) \
    UNSET(TRM_Msg3) \
    UNSET(TRM_Msg4) \
    UNSET(TRM_Msg5) \
    UNSET(TRM_Msg6) \
    UNSET(TRM_Msg7) \
    UNSET(TRM_Msg8) \
    UNSET(TRM_Msg9) \
    UNSET(TRM_Msg10) \
    ARRAY(EVE_Event, 18) \
    UNSET(WIN_Level) \
    UNSET(WIN_Nose) \
    UNSET(WIN_ShortHead) \
    UNSET(WIN_Head) \
    UNSET(WIN_Neck) \
    UNSET(WIN_1Over4) \
    UNSET(WIN_1Over2) \
    UNSET(WIN_3Over4) \
    UNSET(WIN_1Body) \
    UNSET(WIN_Body) \
    UNSET(WIN_Nil) \
    UNSET(WIN_Lost) \
    FONT(gFont_1_1_2) \
    FONT(gFont_08_08) \
    FONT(gFont_08_08_J) \
    FONT(gFont_11_12) \
    FONT(gFont_11_11) \
    FONT(gFont_14_14) \
    FONT(gFont_15_15) \
    FONT(gFont_18_18) \
    FONT(gFont_08_1_2) \
    FONT(gFont_09_1_2) \
    FONT(gFont_12_12_2) \
    FONT(gFont_1_1) \
    FONT(gFont_18_18_1) \
    FONT(gFont_15_15_2) \
    FONT(gFont_09_09) \
    FONT(gFont_11_11_J) \
    FONT(gFont_1_1_J) \
    TEXT(MSG_DataSaveError)

class TxtF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(TxtF, VexelEngine::MonoBehaviour)
    using TextArray = vx::Ref<vx::Array<vx::String>>;

#define VX_TXTF_DECLARE_TEXT(name) static inline vx::String name;
#define VX_TXTF_DECLARE_ARRAY(name, length) static inline TextArray name;
#define VX_TXTF_DECLARE_FONT(name) static inline VexelEngine::Vector3 name;
    VX_TXTF_FIELDS(VX_TXTF_DECLARE_TEXT, VX_TXTF_DECLARE_ARRAY, VX_TXTF_DECLARE_TEXT, VX_TXTF_DECLARE_FONT)
#undef VX_TXTF_DECLARE_TEXT
#undef VX_TXTF_DECLARE_ARRAY
#undef VX_TXTF_DECLARE_FONT

    // Loads the catalogue for PubF.gLang: the text scale vectors, then the
    // one text set of that language (none outside 1 to 5).
    static void Init_Text();
    // The text scale vectors of a language; the six fixed ones always.
    static void Init_Font(int32_t lLang);
    // The vector for drawing a name of size class lSize (1 to 6) in language
    // lLang (1 to 5); (0, 0, 0) outside those ranges.
    static VexelEngine::Vector3 Init_NameFont(int32_t lSize, int32_t lLang);

    static void Init_EnglishText();
    static void Init_ChineseText();
    static void Init_JapaneseText();
    static void Init_SimpChineseText();
    // Korean has no texts: the catalogue keeps the set loaded before.
    static void Init_KoreaText() {}

    void Main() {}

    // Runs the class initialiser once: the initial empty texts and the
    // arrays. Text sets call it first; it also runs when the library loads.
    static void ClassInit();

    // One assignment of a text set: a single text field, or one element of
    // a text array; the text is UTF-8.
    struct TextEntry
    {
        constexpr TextEntry(vx::String* field, const char* utf8) : text(field), value(utf8) {}
        constexpr TextEntry(TextArray* field, int32_t index, const char* utf8) : array(field), element(index), value(utf8) {}

        vx::String* text = nullptr;
        TextArray* array = nullptr;
        int32_t element = 0;
        const char* value = nullptr;
    };

    // A language's text set: its table, and the script strings made from it
    // on first use, so that later loads of the language allocate nothing.
    class TextSet
    {
    public:
        explicit TextSet(std::span<const TextEntry> entries) : m_Entries(entries) {}
        void Apply();

    private:
        std::span<const TextEntry> m_Entries;
        std::vector<vx::String> m_Texts;
    };

    // The notices that a region is shown in one language only; element n of
    // TXT_DisplayLangOnly, the same in every set.
    static const char* const kDisplayLangOnly[5];
};
