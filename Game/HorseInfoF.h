// HorseInfoF: the whole player state as class-level fields (the user, the
// horses as parallel arrays indexed 1 to 50, the per-race best times, the
// random keys and checksums of the stored records, the dated events and the
// stable screen's state) and the data store that moves it to and from the
// current preferences store: the record encoding, the save keys, the commit,
// every stored record and the loading of the stable.
//
// Sections of the sources:
//   HorseInfoF.cpp          the class initialiser and the script registration
//   HorseInfoFStore.cpp     the current store, record reading, keys, commit
//   HorseInfoFHorse.cpp     the horse record, its loading and value limits
//   HorseInfoFStable.cpp    the stable's horse selection and retirement
//   HorseInfoFDirectory.cpp the directory record and the start-up load
//   HorseInfoFSecurity.cpp  the security record and the credits
//   HorseInfoFUser.cpp      the user record
//   HorseInfoFRace.cpp      the race best-time records
//   HorseInfoFSetting.cpp   the settings record
//   HorseInfoFOnline.cpp    the online horse string
//   HorseInfoFChamp.cpp     the career totals text and championships
//   HorseInfoFRecover.cpp   records that do not read back whole or lost their
//                           key: the check, setting aside, the search
//
// The stable screen (the behaviour of the scene "HorseInfo"):
//   HorseInfoFScreen.cpp         start-up, the frame, the answered questions
//   HorseInfoFScreenTextures.cpp the screen's pictures
//   HorseInfoFScreenButtons.cpp  the button layout, the lights, the press pass
//   HorseInfoFScreenRelease.cpp  the release pass: what each button does
//   HorseInfoFScreenMain.cpp     the main view's covers, lights, badges, tags
//   HorseInfoFScreenList.cpp     the horse list panel and the stable's order
//   HorseInfoFScreenFlags.cpp    the region picker
//   HorseInfoFDetail.cpp        the horse detail window: slide, page choice,
//                               name title and renaming
//   HorseInfoFDetailRecord.cpp  the detail window's race-record pages
//   HorseInfoFDetailInfo.cpp    the detail window's information page
//   HorseInfoFScene.cpp         the stable scene's models: set-up, coats, silks
//   HorseInfoFSceneActions.cpp  the stable horse's actions
//   HorseInfoFSceneCamera.cpp   the stable camera
//   HorseInfoFScenery.cpp       the stable scenery's shared materials
//   TrainFCareer.cpp        special training, trainer advice, cup wins, events
//   TrainFRun.cpp           starting a training, its progress and its run
//   TrainFEquip.cpp         gear prices and purchases
//   TrainFPost.cpp          posting results to the social network
//   TrainFPanel.cpp         the training and gear panels
//   TrainFInfo.cpp          the training information page
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/ScreenKit.h"
#include "Game/DateTime.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"
#include "ScriptAPI/VexelEngine/Vector.h"

// The stored horse record, one line of 80 fields in this order:
// FILLER(index), NUMBER(index, array) a 32-bit number, TEXT(index, array) a
// text as held, DIGITS(index, array) a name in UTF-8 digit form.
#define VX_HORSE_RECORD(FILLER, NUMBER, TEXT, DIGITS) \
    FILLER(0) DIGITS(1, gHORName) NUMBER(2, gHORGrade) NUMBER(3, gHORPoint) NUMBER(4, gHORAge) \
    NUMBER(5, gHORAgeRace) TEXT(6, gHORSex) TEXT(7, gHORPeriod) NUMBER(8, gHORWeight) NUMBER(9, gHORBWeight1) \
    NUMBER(10, gHORBWeight2) NUMBER(11, gHORStarting) NUMBER(12, gHORTurnRound) NUMBER(13, gHORControl) \
    NUMBER(14, gHORBMaxSpeed) NUMBER(15, gHORMaxSpeed) NUMBER(16, gHORBTopPower) NUMBER(17, gHORTopPower) \
    NUMBER(18, gHORAddMaxSpeed) NUMBER(19, gHORAddTopPower) NUMBER(20, gHORDistance) NUMBER(21, gHORMinDistance) \
    NUMBER(22, gHORMaxDistance) NUMBER(23, gHORRunningMethod) TEXT(24, gHORGoodRM) NUMBER(25, gHORRMPos) \
    NUMBER(26, gHORHR) NUMBER(27, gHORHair) NUMBER(28, gHORHA) NUMBER(29, gHORHB) NUMBER(30, gHORHC) \
    NUMBER(31, gHORHD) NUMBER(32, gHORItemALevel) NUMBER(33, gHORItemBLevel) NUMBER(34, gHORItemCLevel) \
    NUMBER(35, gHORItemDLevel) NUMBER(36, gHORG1) NUMBER(37, gHORG2) NUMBER(38, gHORG3) DIGITS(39, gHORFather) \
    DIGITS(40, gHORMother) NUMBER(41, gHORAllowTrain) NUMBER(42, gHORBAllowTrain) NUMBER(43, gHORCurTrain) \
    TEXT(44, gHORSpecialTrain) TEXT(45, gHORTrainFinishTime) NUMBER(46, gHORTrainSecond) TEXT(47, gHORWinCupRace) \
    NUMBER(48, gHORStatus) NUMBER(49, gHORAgeTrain) NUMBER(50, gHORINT) NUMBER(51, gHORFirst) \
    NUMBER(52, gHORSecond) NUMBER(53, gHORThird) NUMBER(54, gHORFourth) NUMBER(55, gHORLost) \
    NUMBER(56, gHORRunDerby) NUMBER(57, gHORisRacing) NUMBER(58, gHORID) FILLER(59) FILLER(60) \
    TEXT(61, gHORBornDate) TEXT(62, gHORHorseChampStr1) TEXT(63, gHORHorseChampStr2) TEXT(64, gHORHorseChampStr3) \
    TEXT(65, gHORHorseChampStr4) TEXT(66, gHORHorseChampJStr1) TEXT(67, gHORHorseChampJStr2) \
    TEXT(68, gHORHorseChampJStr3) TEXT(69, gHORHorseChampJStr4) NUMBER(70, gHORHorseChampType) \
    TEXT(71, gHORHorseChampRndNo) NUMBER(72, gHORFoot) NUMBER(73, gHORWHSNo) TEXT(74, gHORReserved1) \
    TEXT(75, gHORReserved2) NUMBER(76, gHORReserved3) TEXT(77, gHORReserved4) TEXT(78, gHORReserved5) \
    TEXT(79, gHORReserved6)

// Class-level fields by type: EMPTY(name) a text set to the empty text,
// SCALAR(type, name, initial), ARRAY(element, name, length) a fixed array,
// NATIVE(type, name, initial) a value that scripts cannot reach yet (the
// engine's vector types have no script type).
#define VX_HORSEINFOF_FIELDS(EMPTY, SCALAR, ARRAY, NATIVE) \
    SCALAR(int32_t, gNoofHorse, 50) \
    EMPTY(gSaveUIKey) ARRAY(vx::String, gSaveHorseKey, kHorseSlots) EMPTY(gSaveUserKey) \
    ARRAY(vx::String, gSaveUserRecKey, kRaceSlots) ARRAY(vx::String, gSaveUserJRecKey, kRaceSlots) \
    EMPTY(gSaveSecurityKey) ARRAY(int64_t, gSecHorseCheckSum, kHorseSlots) \
    SCALAR(int64_t, gUserID, 0) EMPTY(gUserLoginID) EMPTY(gUserPWD) EMPTY(gUserName) EMPTY(gUserFacebookID) \
    SCALAR(int32_t, gUserLOCID, 0) SCALAR(int32_t, gUserNoofHorse, 0) SCALAR(int32_t, gRetireHorse, 0) \
    SCALAR(int64_t, gCoin, 0) SCALAR(int64_t, gCredits, 0) SCALAR(int64_t, gTempCredits, 0) \
    SCALAR(int64_t, gUserINT, 0) SCALAR(int64_t, gUserG1, 0) SCALAR(int64_t, gUserG2, 0) SCALAR(int64_t, gUserG3, 0) \
    SCALAR(int64_t, gUserFirst, 0) SCALAR(int64_t, gUserSecond, 0) SCALAR(int64_t, gUserThird, 0) \
    SCALAR(int64_t, gUserLost, 0) SCALAR(int64_t, gUserJINT, 0) SCALAR(int64_t, gUserJG1, 0) \
    SCALAR(int64_t, gUserJG2, 0) SCALAR(int64_t, gUserJG3, 0) SCALAR(int64_t, gUserJFirst, 0) \
    SCALAR(int64_t, gUserJSecond, 0) SCALAR(int64_t, gUserJThird, 0) SCALAR(int64_t, gUserJLost, 0) \
    SCALAR(int64_t, gUserNoofFullWin, 0) SCALAR(int64_t, gUserRank, 0) SCALAR(int64_t, gUserJRank, 0) \
    SCALAR(int32_t, gUserCapStyle, 0) SCALAR(int32_t, gUserCapColour0, 0) SCALAR(int32_t, gUserCapColour1, 0) \
    SCALAR(int32_t, gUserCapColour2, 0) SCALAR(int32_t, gUserBodyStyle, 0) SCALAR(int32_t, gUserBodyColour0, 0) \
    SCALAR(int32_t, gUserBodyColour1, 0) SCALAR(int32_t, gUserBodyColour2, 0) \
    SCALAR(int32_t, gUserSleeveStyle, 0) SCALAR(int32_t, gUserSleeveColour0, 0) \
    SCALAR(int32_t, gUserSleeveColour1, 0) SCALAR(int32_t, gUserSleeveColour2, 0) \
    SCALAR(bool, gUserPrepareShirt, false) SCALAR(int32_t, gUserRegInfoCoin, 0) SCALAR(int32_t, gUserRegFBCoin, 0) \
    SCALAR(int32_t, gUserFirstReg, 0) EMPTY(gUserOldSave) EMPTY(gUserNewSave) SCALAR(double, gUserPayAmount, 0) \
    SCALAR(int32_t, gUserChampINT, 0) SCALAR(int32_t, gUserChampG1, 0) SCALAR(int32_t, gUserChampG2, 0) \
    SCALAR(int32_t, gUserChampG3, 0) SCALAR(int32_t, gUserChampFirst, 0) SCALAR(int32_t, gUserChampSecond, 0) \
    SCALAR(int32_t, gUserChampThird, 0) SCALAR(int32_t, gUserChampLost, 0) SCALAR(int32_t, gUserChampJINT, 0) \
    SCALAR(int32_t, gUserChampJG1, 0) SCALAR(int32_t, gUserChampJG2, 0) SCALAR(int32_t, gUserChampJG3, 0) \
    SCALAR(int32_t, gUserChampJFirst, 0) SCALAR(int32_t, gUserChampJSecond, 0) \
    SCALAR(int32_t, gUserChampJThird, 0) SCALAR(int32_t, gUserChampJLost, 0) \
    EMPTY(gUserCupChampStartDate) EMPTY(gUserCupChampEndDate) SCALAR(int32_t, gUserCupChampINT, 0) \
    SCALAR(int32_t, gUserCupChampG1, 0) SCALAR(int32_t, gUserCupChampG2, 0) SCALAR(int32_t, gUserCupChampG3, 0) \
    SCALAR(int32_t, gUserCupChampCurTotal, 0) EMPTY(gUserCupChampStr) SCALAR(int32_t, gUserCupChampJINT, 0) \
    SCALAR(int32_t, gUserCupChampJG1, 0) SCALAR(int32_t, gUserCupChampJG2, 0) \
    SCALAR(int32_t, gUserCupChampJG3, 0) SCALAR(int32_t, gUserCupChampCurJTotal, 0) EMPTY(gUserCupChampJStr) \
    EMPTY(gBlueFireDateTime) \
    ARRAY(int64_t, gUserRaceTime, kRaceSlots) ARRAY(int32_t, gUserJockeyID, kRaceSlots) \
    ARRAY(int32_t, gUserHORID, kRaceSlots) ARRAY(int32_t, gUserRaceTimeUpdate, kRaceSlots) \
    ARRAY(int64_t, gUserJRaceTime, kRaceSlots) ARRAY(int32_t, gUserJJockeyID, kRaceSlots) \
    ARRAY(int32_t, gUserJHORID, kRaceSlots) ARRAY(int32_t, gUserJRaceTimeUpdate, kRaceSlots) \
    ARRAY(vx::String, gHORBuyFireOK, kHorseSlots) \
    ARRAY(vx::String, gStableAction, kHorseSlots) ARRAY(vx::String, gStable2Action, kHorseSlots) \
    ARRAY(int32_t, gStableCurActionNo2, kHorseSlots) NATIVE(std::vector<VexelEngine::Vector3>, gRunHorsePos, std::vector<VexelEngine::Vector3>(size_t(kHorseSlots))) \
    NATIVE(std::vector<VexelEngine::Vector3>, gRunHorseRot, std::vector<VexelEngine::Vector3>(size_t(kHorseSlots))) ARRAY(float, gRunHorseDiff, kHorseSlots) \
    ARRAY(vx::String, gTrainChange, kHorseSlots) ARRAY(int32_t, gTrainRNDNo1, kHorseSlots) \
    ARRAY(int32_t, gTrainRNDNo2, kHorseSlots) ARRAY(int32_t, gTrainRNDNo3, kHorseSlots) \
    ARRAY(int32_t, gTrainRNDNo12, kHorseSlots) \
    ARRAY(vx::String, gEventStartDate, kEventSlots) ARRAY(vx::String, gEventEndDate, kEventSlots) \
    ARRAY(int32_t, gEventEvent, kEventSlots) ARRAY(DateTime, gEventActualStartDate, kEventSlots) \
    ARRAY(DateTime, gEventActualEndDate, kEventSlots) ARRAY(int32_t, gSchID, 6) SCALAR(int32_t, gCurHORNo, 0) \
    SCALAR(bool, gGetVersion, false) SCALAR(bool, gRefreshButton, true) EMPTY(gAutoConnectTime) \
    EMPTY(gHorseGiftTime) SCALAR(int32_t, gHorseGiftNo, 0) SCALAR(int32_t, gSelectFlagNo, 0) \
    SCALAR(int32_t, gPostStatus, 0) SCALAR(bool, gPostFacebook, false) \
    SCALAR(bool, gPostFBProcessGet20Credits, false) SCALAR(bool, gPostFBGetCredits, false) \
    SCALAR(int32_t, gPostFBGetCreditsTime, 0) SCALAR(int32_t, gPostFBGetCreditsTimeBK, 0) \
    SCALAR(int32_t, gHorseChamp, 0) SCALAR(int32_t, gHorseDetailChamp, 0) EMPTY(gUserRecordStr) \
    SCALAR(int32_t, gHorseListStartNo, 1) SCALAR(int32_t, gHorseInfoSubScreen, 0) \
    SCALAR(int32_t, gHorseDetailScreen, 1) SCALAR(int32_t, gHorseDetailClass, 1) \
    NATIVE(VexelEngine::Vector2, gHorseDetailVec, VexelEngine::Vector2(0, 0)) SCALAR(bool, gHorseDetailClose, true) \
    SCALAR(int32_t, gHorseListScreen, 0) SCALAR(int32_t, gHorseListTop, 0) SCALAR(bool, gHorseListClose, true) \
    SCALAR(int32_t, gHorseTrainScreen, 0) SCALAR(int32_t, gHorseEquipScreen, 0) \
    NATIVE(VexelEngine::Vector2, gHorseTrainVec, VexelEngine::Vector2(0, 0)) \
    NATIVE(VexelEngine::Vector2, gHorseEquipVec, VexelEngine::Vector2(0, 0)) SCALAR(bool, gHorseTrainClose, true) \
    SCALAR(bool, gHorseEquipClose, true) SCALAR(bool, gHorseAnimationStop, false) \
    ARRAY(vx::String, gTrainerMsg, 2) SCALAR(int32_t, gTrainerStatus, 0) ARRAY(int32_t, gHorseCupWinList, 55) \
    SCALAR(int32_t, gHorseCupWinCount, 0) SCALAR(bool, gDrawAdv, false) SCALAR(bool, gDrawAdvFirst, true) \
    SCALAR(vx::Ref<vx::ScriptObject>, TexPU_list_bar, nullptr) SCALAR(vx::Ref<vx::ScriptObject>, TexPU_list_bar2, nullptr) \
    SCALAR(vx::Ref<vx::ScriptObject>, TexPU_logo_bar, nullptr)

// The per-horse arrays that the horse record does not store (a horse's
// boost, its stable queues, its place in the training run, its training's
// marks and drawn numbers): ARRAY(name) a script array, VECTOR(name) an
// engine vector list. They belong to the horse in their slot and move with
// it when the stable's order changes or a horse before it retires.
// clang-format off
#define VX_HORSE_MEMORY_ARRAYS(ARRAY, VECTOR) \
    ARRAY(gHORBuyFireOK) ARRAY(gStableAction) ARRAY(gStable2Action) ARRAY(gStableCurActionNo2) \
    VECTOR(gRunHorsePos) VECTOR(gRunHorseRot) ARRAY(gRunHorseDiff) ARRAY(gTrainChange) ARRAY(gTrainRNDNo1) \
    ARRAY(gTrainRNDNo2) ARRAY(gTrainRNDNo3) ARRAY(gTrainRNDNo12)
// clang-format on

// The stable screen's own pictures, each in the field Tex + its resource
// name, in the order the screen loads them: LOADED(name) in the first run,
// FLAGS(name) after the coat pictures.
#define VX_STABLE_SCREEN_PICTURES(LOADED, FLAGS) \
    LOADED(HI_bg02) LOADED(SI_btn_QUESTION) LOADED(HI_btn_dark02) LOADED(HI_btn_dark03) LOADED(HI_btn_dark04) \
    LOADED(HI_btn_dark05) LOADED(HI_btn_dark06) LOADED(HI_btn_selecting_light) LOADED(HI_btn_NOTICE_frame_light) \
    LOADED(HI_tag) LOADED(HI_tag_arrow) LOADED(HI_bottom_button_light) LOADED(HI_button_light) \
    LOADED(HI_button_name_light) LOADED(HI_diamond_refresh_bth) LOADED(HI_diamond_refresh_bth_light) \
    LOADED(HI_diamond_refresh_frame) LOADED(HL_open_board_light) LOADED(HL_left_btn_light) \
    LOADED(HL_right_btn_light) LOADED(HL_L_btn_light) LOADED(HL_R_btn_light) LOADED(HL_select_UP_btn_light) \
    LOADED(HL_select_DOWN_btn_light) LOADED(HL_board) LOADED(HL_board_light) LOADED(HL_horse_box) \
    LOADED(HL_horse_box_arrow) LOADED(HL_horse_box_arrow2) LOADED(HL_L_btn) LOADED(HL_R_btn) LOADED(HL_left_btn) \
    LOADED(HL_right_btn) LOADED(HL_select_UP_btn) LOADED(HL_select_DOWN_btn) LOADED(TR_icon_food1) \
    LOADED(TR_icon_food2) LOADED(TR_icon_food3) LOADED(TR_icon_food4) LOADED(TR_icon_food5) LOADED(TR_icon_food6) \
    LOADED(TR_icon_food7) LOADED(TR_icon_food8) LOADED(TR_icon_train1) LOADED(TR_icon_train2) \
    LOADED(TR_icon_train3) LOADED(TR_icon_train4) LOADED(TR_icon_train5) LOADED(TR_icon_train6) \
    LOADED(TR_icon_food1_dark) LOADED(TR_icon_food2_dark) LOADED(TR_icon_food3_dark) LOADED(TR_icon_food4_dark) \
    LOADED(TR_icon_food5_dark) LOADED(TR_icon_food6_dark) LOADED(TR_icon_food7_dark) LOADED(TR_icon_food8_dark) \
    LOADED(TR_icon_train1_dark) LOADED(TR_icon_train2_dark) LOADED(TR_icon_train3_dark) \
    LOADED(TR_icon_train4_dark) LOADED(TR_icon_train5_dark) LOADED(TR_icon_train6_dark) LOADED(HI_info1_bg) \
    LOADED(HI_info1_bar1) LOADED(HI_info1_bar2) LOADED(HI_info1_bar3_5) LOADED(HI_info1_bar4) \
    LOADED(HI_info1_style_sign) LOADED(HI_info1_style_sign_half) LOADED(HI_info2_bg) LOADED(HI_info2_left_btn) \
    LOADED(HI_info2_right_btn) LOADED(HI_info2_NOT_GI) LOADED(HI_info2_NOT_GII) LOADED(HI_info2_NOT_GIII) \
    LOADED(HI_info2_NOT_INT) LOADED(HI_info3_bg) LOADED(HI_info3_btn) LOADED(HI_info3_NOT_AI) \
    LOADED(HI_info3_NOT_self) LOADED(HI_page2_btn_light) LOADED(HI_info_star) LOADED(HI_button_name) \
    LOADED(TR_train_bg_P1) LOADED(TR_train_bg_P2) LOADED(TR_arrow_up) LOADED(TR_arrow_down) LOADED(TR_train_bar) \
    LOADED(TR_train_bar2) LOADED(TR_train_bar3) LOADED(TR_train_food3) LOADED(TR_train_food4) \
    LOADED(TR_train_food5) LOADED(TR_train_food6) LOADED(TR_train_food7) LOADED(TR_train_food8) \
    LOADED(TR_eating_bar) LOADED(TR_eating_bar_bg) LOADED(EQ_item_bg) LOADED(HI_icon_hand) LOADED(HI_icon_love) \
    LOADED(TR_train_button_light) LOADED(EQ_train_button_light) \
    FLAGS(LO_flag_arrow_L) FLAGS(LO_flag_arrow_L_light) FLAGS(LO_flag_arrow_R) FLAGS(LO_flag_arrow_R_light) \
    FLAGS(LO_flag_box) FLAGS(LO_flag_confirm_btn) FLAGS(LO_flag_confirm_btn_light) FLAGS(LO_flag_frame) \
    FLAGS(LO_flag_selected_light) FLAGS(HI_info2_btn_info3) FLAGS(HI_info3_btn_info2) FLAGS(ingame_ad) \
    FLAGS(HI_name_field)

// The stable screen's buttons, each a rectangle in the field of its name,
// with its layout rectangle (left, top, width, height) of the 960 by 640
// screen. The list rows and the window items are arrays of their own.
#define VX_STABLE_SCREEN_BUTTONS(X) \
    X(ButUserRecord, 866, 13, 90, 54) X(ButSetup, 866, 145, 90, 54) X(ButInfo, 866, 211, 90, 54) \
    X(ButQuestion, 866, 277, 90, 54) X(ButRefresh, 866, 430, 90, 58) X(ButRace, 738, 13, 112, 70) \
    X(ButHorseDetail, 738, 106, 112, 70) X(ButTrain, 738, 199, 112, 70) X(ButEquip, 738, 291, 112, 70) \
    X(ButPurchase, 738, 384, 112, 70) X(ButRetire, 738, 477, 112, 70) X(ButHorsePrev, 376, 0, 100, 42) \
    X(ButHorseList, 483, 0, 118, 42) X(ButHorseNext, 607, 0, 100, 42) X(ButHorsePageUp, 373, 465, 87, 42) \
    X(ButHorseMoveUp, 465, 465, 75, 42) X(ButHorseMoveDown, 543, 465, 75, 42) \
    X(ButHorsePageDown, 626, 465, 87, 42) X(ButChangeName, 260, 15, 40, 38) \
    X(ButHorseDetailPage1, 122, 494, 86, 37) X(ButHorseDetailPage2, 210, 494, 86, 37) \
    X(ButHorseClassInt, 4, 89, 76, 50) X(ButHorseClassG1, 80, 89, 70, 50) X(ButHorseClassG2, 155, 89, 70, 50) \
    X(ButHorseClassG3, 230, 89, 70, 50) X(ButHorseCupWinLeft, 10, 442, 57, 30) \
    X(ButHorseCupWinRight, 72, 442, 47, 30) X(ButInfo3Jockey, 5, 61, 145, 68) X(ButInfo3AI, 155, 61, 145, 68) \
    X(ButInfo3toInfo2, 215, 460, 83, 30) X(ButInfo2toInfo3, 215, 460, 83, 30) X(ButTrainFood, 0, 57, 146, 58) \
    X(ButTrainTrain, 155, 57, 180, 58) X(ButTouchArea, 306, 133, 344, 400) X(ButTouchHead, 312, 175, 76, 114) \
    X(ButTouchRBody, 528, 313, 116, 115) X(ButTouchLBody, 293, 334, 108, 118) X(ButTouchRLeg, 500, 451, 36, 77) \
    X(ButTouchLLeg, 406, 451, 41, 75) X(ButFlagLeft, 208, 230, 28, 106) X(ButFlagRight, 618, 230, 28, 106) \
    X(ButFlagConfirm, 380, 364, 98, 58) X(ButAdvClose, 558, 128, 54, 48) X(ButAdvDownload, 134, 370, 119, 81)

// The press lights of single buttons (milliseconds left).
#define VX_STABLE_SCREEN_LIGHTS(X) \
    X(lSHKUserRecord) X(lSHKSetup) X(lSHKInfo) X(lSHKButton4) X(lSHKRefresh) X(lSHKPurchase) X(lSHKHorseDetail) \
    X(lSHKTrain) X(lSHKItem) X(lSHKRace) X(lSHKRetire) X(lSHKHorsePrev) X(lSHKHorseNext) X(lSHKHorseList) \
    X(lSHKHorsePageUp) X(lSHKHorsePageDown) X(lSHKHorseMoveUp) X(lSHKHorseMoveDown) X(lSHKChangeName) \
    X(lSHKFlagLeft) X(lSHKFlagRight) X(lSHKFlagConfirm)

// The stable screen's methods that scripts and the engine call by name.
#define VX_STABLE_SCREEN_METHODS(X) \
    X(Start) X(Init) X(StartAdmobAdv) X(Main) X(DisplaySystemInfo) X(Update) X(OnGUI) X(LoadPublicTexture) \
    X(LoadPrivateTexture) X(Init_Button) X(Draw_Button) X(Draw_ButtonShrink) X(MouseDown) X(MouseUp) \
    X(Draw_Main) X(DrawTagMouseOver) X(Draw_Adv) X(Display_UserInfoBar) X(Draw_HorseList) \
    X(HorseMoveUpDown) X(InitFlag) X(Draw_SelectFlag)

// The training and career members that reach scripts, in declaration order.
#define VX_HORSEINFOF_TRAINING_MEMBERS(FIELD, METHOD) \
    METHOD(getSpecialTrain) METHOD(getTrainerMsg) METHOD(getWinCupList) METHOD(CheckEvent) \
    METHOD(TrainingStart) METHOD(TrainingProcess) METHOD(TrainingRun) METHOD(getItemCredits) METHOD(BuyItem) \
    METHOD(PostToFacebook) METHOD(Draw_Training) METHOD(Draw_Equip) \
    METHOD(Display_TrainInfo) METHOD(DrawTrainEffect)

class HorseInfoF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(HorseInfoF, VexelEngine::MonoBehaviour)

    // Array lengths: one element more than the slots, element 0 unused.
    static constexpr int32_t kRaceSlots = 61;
    static constexpr int32_t kEventSlots = 11;
    static constexpr int32_t kHorseRecordFields = 80;

    // The class initialiser: every field to its initial value (horse arrays
    // get gNoofHorse + 1 elements). Runs once before the first access; tests
    // run it again for a clean state.
    static void ClassInit();

#define VX_HORSEINFOF_DECLARE_EMPTY(name) static inline vx::String name;
#define VX_HORSEINFOF_DECLARE_SCALAR(type, name, initial) static inline type name{};
#define VX_HORSEINFOF_DECLARE_ARRAY(element, name, length) static inline vx::Ref<vx::Array<element>> name;
    VX_HORSEINFOF_FIELDS(VX_HORSEINFOF_DECLARE_EMPTY, VX_HORSEINFOF_DECLARE_SCALAR, VX_HORSEINFOF_DECLARE_ARRAY,
                         VX_HORSEINFOF_DECLARE_SCALAR)
#define VX_HORSEINFOF_DECLARE_NOTHING(index)
#define VX_HORSEINFOF_DECLARE_NUMBERS(index, name) static inline vx::Ref<vx::Array<int32_t>> name;
#define VX_HORSEINFOF_DECLARE_TEXTS(index, name) static inline vx::Ref<vx::Array<vx::String>> name;
    VX_HORSE_RECORD(VX_HORSEINFOF_DECLARE_NOTHING, VX_HORSEINFOF_DECLARE_NUMBERS, VX_HORSEINFOF_DECLARE_TEXTS,
                    VX_HORSEINFOF_DECLARE_TEXTS)

    // --- Horse detail window (HorseInfoFDetail*.cpp) ----------------------
    // The window slides in from the left over the stable view and shows the
    // current horse on its information page or its race-record page, with
    // the name title (or the rename input) and the rename button over both.
    // The screen's GUI pass calls Draw_HorseInfo while gHorseInfoSubScreen
    // is 1.
    void Draw_HorseInfo();
    // One step of a renaming while the keyboard is up, drawn on the name
    // line of the panel whose left edge is lLeft.
    void InputHorseProcess(int32_t lLeft);
    // Whether a name of this length may be stored in the current language.
    static bool CheckHorseName(const vx::String& lName);
    // The page parts of Draw_HorseInfo, each drawn for the current horse at
    // the window's present origin.
    void Draw_HorseInfoRecord();
    void Draw_HorseInfoChamp();
    void Draw_HorseInfoPage1();
    void Draw_HorseInfoAbilities();
    void Draw_HorseInfoTitle();
    // Window position dx (dy) at the window's present origin, truncated
    // toward zero.
    static int32_t DetailLeft(float dx);
    static int32_t DetailTop(float dy);
    // Whether gCurHORNo indexes the horse arrays (0, no horse, included).
    static bool CurrentHorseInRange();
    // Entry n of a per-horse array; 0 (the empty text) outside it.
    static int32_t DetailNumber(const vx::Ref<vx::Array<int32_t>>& values, int32_t n);
    static vx::String DetailText(const vx::Ref<vx::Array<vx::String>>& values, int32_t n);

    // Renaming: the name as typed (without its language digit), the stored
    // name when the keyboard opened, whether the keyboard is up, the
    // keyboard.
    vx::String InputHorseName = "";
    vx::String InputOldName = "";
    bool lShowKeyboard = false;
    // The rename field's caret: milliseconds into its blink.
    float lCaretTime = 0;
    vx::Ref<VexelEngine::TouchScreenKeyboard> lKeyboard;
    // The championship grid's version: false the player's rides, true the
    // computer's; kept for every horse until the other tab is pressed.
    bool lHorseChampAI = false;
    // The fill ratio of the bar being drawn.
    float lBarRatio = 0;
    // The won-race list's first row shown: 1, 10, 19, ... (class-level).
    static inline int32_t gListStartNo = 1;

#define VX_HORSEINFOF_DETAIL_METHODS(METHOD)                                                                    \
    METHOD(Draw_HorseInfo) METHOD(InputHorseProcess) METHOD(CheckHorseName)
#define VX_HORSEINFOF_DETAIL_FIELDS(FIELD)                                                                      \
    FIELD(InputHorseName) FIELD(InputOldName) FIELD(lShowKeyboard) FIELD(lHorseChampAI) FIELD(lBarRatio) FIELD(gListStartNo)

    // --- Stable 3D scene (HorseInfoFScene*.cpp, HorseInfoFScenery.cpp) ----
    // The stable horse's clips and sounds as its actions play them: the
    // engine's animation of lStable, or a stand-in a test puts in.
    struct StableHorseClips
    {
        virtual ~StableHorseClips() = default;
        virtual void CrossFade(const vx::String& clip, float fadeLength) = 0;
        virtual bool IsPlaying(const vx::String& clip) = 0;
        virtual void Stop() = 0;
        // Horse sound 1 or 2 on sound channel 1.
        virtual void HorseSound(int32_t sound) = 0;
    };
    StableHorseClips& StableClips();
    std::shared_ptr<StableHorseClips> lStableClips;

    void Prepare_TrainingHorse();
    void Prepare_StableHorse();
    void ChangeStableTexture();
    void Prepare_HorseTexture(int32_t lNo, int32_t lHR, int32_t lHair);
    void Prepare_JockeyTexture(int32_t lNo, int32_t lCapStyle, int32_t lCapColour0, int32_t lCapColour1,
                               int32_t lCapColour2, int32_t lBodyStyle, int32_t lBodyColour0, int32_t lBodyColour1,
                               int32_t lBodyColour2, int32_t lSleeveStyle, int32_t lSleeveColour0,
                               int32_t lSleeveColour1, int32_t lSleeveColour2);
    void Prepare_UserShirtTexture();
    void ChangeHorseAction();
    void SetCamera();
    static void SharedMaterialSameName(vx::Ref<VexelEngine::GameObject> source, const vx::String& name,
                                       vx::Ref<VexelEngine::GameObject> single);
    static void Prepare_Building();
    static void Prepare_Track();
    static void Prepare_RestBG();
    static void Prepare_Stable();

    using SceneObject = vx::Ref<VexelEngine::GameObject>;
    using SceneTexture = vx::Ref<VexelEngine::Texture2D>;
    SceneObject lStable, lStableRenderer1, lStableRenderer2;
    std::vector<SceneObject> lRunHorse, lRunHorseRenderer, lRunJockey, lRunJockeyRenderer1, lRunShadow;
    vx::Ref<vx::Array<vx::String>> lRunHorseAction = vx::New<vx::Array<vx::String>>(12);
    vx::Ref<vx::Array<vx::String>> lRunJockeyAction = vx::New<vx::Array<vx::String>>(18);
    vx::Ref<vx::Array<vx::String>> lHorseAnimation = vx::New<vx::Array<vx::String>>(41);
    vx::Ref<vx::Array<vx::String>> lHorseAction = vx::New<vx::Array<vx::String>>(21);
    // The composed coats and silks of the training slots, the saddle-cloth
    // number pictures by slot, and the silk work pictures.
    std::vector<SceneTexture> TexHorse, TexJockey, TexHorseClothNo;
    SceneTexture TexShirtBG, TexCap0, TexTempCap, TexBody0, TexTempBody, TexSleeve0, TexTempSleeve;
    // The layer pictures (loaded with the screen's own pictures); element 0
    // of a numbered set stays empty.
    SceneTexture TexHorse_Shadow, Textrainer, TexHorseCloth;
    std::vector<SceneTexture> TexHorseBody = std::vector<SceneTexture>(13);
    std::vector<SceneTexture> TexHorseHair = std::vector<SceneTexture>(7);
    std::vector<SceneTexture> TexHorseObj = std::vector<SceneTexture>(10);
    std::vector<SceneTexture> TexIR_HPHorseBody = std::vector<SceneTexture>(13);
    std::vector<SceneTexture> TexIR_HorseHair = std::vector<SceneTexture>(7);
    // The camera's view (1 stable, 2 training run, 3 grazing) and the
    // training run's anchor.
    int32_t lCurCam = 1;
    VexelEngine::Vector3 lRunHorseCamPos;
    // The clips last started from the action and grazing queues, and the
    // milliseconds before the next random idle action.
    int32_t lLastActionNo = 0;
    int32_t lLastActionNo2 = 0;
    float lIdleInterval = 0;

#define VX_HORSEINFOF_SCENE_METHODS(METHOD)                                                                     \
    METHOD(Prepare_TrainingHorse) METHOD(Prepare_StableHorse) METHOD(ChangeStableTexture)                        \
    METHOD(Prepare_HorseTexture) METHOD(Prepare_JockeyTexture) METHOD(Prepare_UserShirtTexture)                  \
    METHOD(ChangeHorseAction) METHOD(SetCamera) METHOD(SharedMaterialSameName) METHOD(Prepare_Building)          \
    METHOD(Prepare_Track) METHOD(Prepare_RestBG) METHOD(Prepare_Stable)
#define VX_HORSEINFOF_SCENE_FIELDS(FIELD)                                                                       \
    FIELD(lStable) FIELD(lStableRenderer1) FIELD(lStableRenderer2) FIELD(lRunHorseAction) FIELD(lRunJockeyAction) \
    FIELD(lHorseAnimation) FIELD(lHorseAction) FIELD(lCurCam) FIELD(lLastActionNo) FIELD(lLastActionNo2)          \
    FIELD(lIdleInterval)

    // --- Record store and save keys --------------------------------------
    static void CheckNewSave();
    static vx::String genSaveKey();
    static vx::String SaveKeyData(const vx::String& lKey, const vx::String& lData);
    static void ReEncodeData();
    static void DataSave();

    // --- Horse record, loading and value limits ---------------------------
    static void SaveHorseInfo(int32_t n);
    static void getHorseInfo(int32_t n);
    static void CheckHorseValid(int32_t n);
    // A number of a horse that comes from outside (a server reply filling
    // a horse, another player's horse in a race, a horse file) held to the
    // range of its field: the limits a loaded horse is pulled into, with
    // the lower bounds that the race's sums and tables need. A field
    // without a range passes unchanged (saturated to 32 bits).
    static int32_t HeldHorseValue(const vx::Ref<vx::Array<int32_t>>& field, int64_t value);
    static void getAllHorse();
    // Copies every per-horse value (stored or not) of slot from into slot
    // to; the slots' keys and checksums stay where they are.
    static void MoveHorseSlot(int32_t from, int32_t to);

    // --- The stable's horse selection and retirement ---------------------
    // Selects horse n and works out the new horse's championship state.
    // Selects horse n and works out the new horse's trainer advice, cup list
    // and championship code.
    static void ChangeCurHORNo(int32_t n);
    static void CalHorseListStartNo();
    static void RetireHorse();

    // --- Directory record and start-up load ------------------------------
    static void getUIKey();
    static void getSystemInfo();
    static void SaveSystemInfo();
    static void NewUIKey();
    static void NewSystemInfo();
    // The plain directory line of the keys in memory (fillers drawn anew).
    static vx::String DirectoryLine();

    // --- Security record and credits ------------------------------------
    static void SaveSecurityInfo();
    static void getSecurityInfo();
    static int64_t getSecurityCredits();
    static int64_t getSystemInfoCredits();
    static void getUserCredits();
    static void AddCredit(int64_t n);
    static void ReduceCredit(int64_t n);

    // --- User record ------------------------------------------------------
    static void SaveUserInfo();
    static void getUserInfo();

    // --- Race best-time records -------------------------------------------
    static void getUserRecord(int32_t n);
    static void getUserJRecord(int32_t n);
    static void SaveUserRecord(int32_t n, bool lReset);
    static void SaveUserJRecord(int32_t n, bool lReset);

    // --- Shared screen bars (HorseInfoFBars.cpp) --------------------------
    // The logo bar along the bottom, the button column on the right (or
    // the ranking pages' picture of it), the two balances inside it, and
    // the store page for a game too old to play.
    static void DrawLogoBar();
    static void DrawButtonBar();
    static void DrawButtonBar2();
    static void Draw_Credits();
    static void LinkToStore();

    // --- Settings record --------------------------------------------------
    static void getSetting();
    static void SaveSetting();

    // --- Online horse string ----------------------------------------------
    static vx::String getOnlineHorseStr();

    // --- Career totals text and championships ------------------------------
    // The sixteen career totals (owner side, then jockey side) from and
    // into gUserRecordStr, their scrambled text; memory only.
    static void getUserRecordStr();
    static void SaveUserRecordStr();
    // The code (9 to 14) of the first running championship that horse n may
    // enter, else 0; sets gHorseDetailChamp to match.
    static int32_t CheckHorseChamp(int32_t n);
    // The notification hook: does nothing.
    static void ScheduleNotification();

    // --- Training and the horse's career (the TrainF*.cpp files) -----------
    // The special-training code of a stored special-training text: 1, 2, 3,
    // 5, 13 or 18, else 0 (empty, damaged or unlisted texts).
    static int32_t getSpecialTrain(const vx::String& lSpecialTrain);
    // The trainer's advice on the current horse into gTrainerStatus and
    // gTrainerMsg.
    static void getTrainerMsg();
    // The current horse's cup wins of the detail page's class tab.
    static void getWinCupList();
    // Whether the first event row of code lEvent is open now.
    static bool CheckEvent(int32_t lEvent);
    // Starts item lTrnNo on horse lHORNo for lSecond seconds (before the
    // feeding walk's extra seconds); refuses an item the credits cannot pay.
    void TrainingStart(int32_t lHORNo, int32_t lTrnNo, int32_t lSecond);
    // One frame of every training: ends those whose finish time has passed,
    // keeps the feeding horses eating and moves the runs.
    void TrainingProcess();
    // One frame of horse x's gallop or grazing.
    void TrainingRun(int32_t x);
    // The price text ("2" to "20") of the next level of the current horse's
    // gear item 1 to 4 (A to D); "-" when there is none to buy.
    static vx::String getItemCredits(int32_t lItemNo);
    // Buys that level with credits, or says why it cannot.
    static void BuyItem(int32_t lItemNo);
    // The training panel and the gear panel: one slide step and their draw
    // (TrainFPanel.cpp); nothing while the current horse trains.
    void Draw_Training();
    void Draw_Equip();
    // The panels' name line of the current horse.
    void DrawPanelNameLine(float x0);
    // The training information page of the current horse while it trains
    // (TrainFInfo.cpp), and one of its value rows: drawn at lTop when
    // lChangeFlag is above 0 (1 up, else down); gives the next row's top.
    void Display_TrainInfo();
    int32_t DrawTrainEffect(int32_t lChangeFlag, const vx::String& lText, int32_t lTop);
    // One step of posting results to the social network: type 1 horse
    // lHORNo's class wins, 2 the player's record, 3 the player's cup wins.
    static void PostToFacebook(int32_t lPostType, int32_t lHORNo);
    // The longest training the panel starts: 15 seconds and the 5 of the
    // walk to the feed. A finish time further ahead of the clock (a clock set
    // far back, a damaged record) is fixed again from the training's own
    // duration, so that no horse is held in training for ever.
    static constexpr int32_t kLongestTrainingSecond = 20;
    // The stable screen's state that the training reads and draws with (the
    // clip queues, the training horses and riders and their clips, the
    // panel's page, the renaming keyboard, the panels' pictures) is declared
    // with the screen and the stable scene.

    // --- Language switch (forwards to LangSwitch) --------------------------
    static int32_t getLocationLang(int32_t lLOCID);
    static void ChangeLang();

    // --- Records that do not read back whole or lost their key ------------
    // A stored record the game cannot read is never destroyed: it is set
    // aside under a key of its own and logged, the copies that can be read
    // decide, and derived values (checksums, the horse count) are rebuilt
    // from the records that read back whole.
    enum class RecordKind
    {
        Directory,
        Security,
        User,
        Horse,
        OwnerRace,
        JockeyRace,
        Setting
    };
    enum class RecordRead
    {
        Missing,  // no stored text (or the empty text)
        Damaged,  // a stored text that does not read back whole: now set aside
        Whole
    };
    // One character per field of a kind's line: 'F' a filler, 'K' a store
    // key, any other letter a field the check leaves to its reader.
    static const std::u16string& RecordLayout(RecordKind kind);
    // Whether a plain text reads back whole as a record of the kind: it ends
    // with the separator, its fillers are 2 to 4 letters, its keys letters
    // and digits, and a directory names a user record. It may hold fewer or
    // more fields than its kind (the missing ones read as empty and 0).
    static bool RecordChecksOut(RecordKind kind, const vx::String& plain);
    // Reads the record under key into PubF.gArr as ReadRecord does, and the
    // plain text into plain when given. A stored text that does not read
    // back whole is set aside and PubF.gArr is left empty.
    static RecordRead ReadWholeRecord(const vx::String& key, RecordKind kind, const std::string& what,
                                      vx::String* plain = nullptr);
    // Moves the text stored under key to the first free key of "SetAside" +
    // key, "SetAside2" + key, ..., so that no write to key can destroy it,
    // and logs what and why. The empty text (and no text) is left alone.
    static vx::String SetAside(const vx::String& key, const std::string& what, const std::string& why);
    // Records of the kind that read back whole under keys no key field (nor
    // a fixed key) names: records that lost their key, in key order.
    struct FoundRecord
    {
        vx::String key;
        vx::String plain;
    };
    static std::vector<FoundRecord> LostRecords(RecordKind kind);
    // Takes a lost record back: its own key when it has the usual form,
    // else it moves to a new one. Gives the key.
    static vx::String TakeBack(const vx::String& key);
    // Every key of the current store.
    static std::vector<vx::String> StoreKeys();
    // Whether text holds only letters and digits, as store keys do.
    static bool IsKeyText(std::u16string_view text);
    // Whether the current store holds a scrambled value under a key that is
    // not fixed: records of the game, whole or not.
    static bool StoreHoldsRecords();
    // The directory's keys again after "UI" or the directory record was
    // lost: a whole directory record that lost its key, else a directory
    // rebuilt from the records found, else a fresh set beside them.
    static void RecoverDirectory();
    // The highest horse slot whose record reads back whole and, where its
    // checksum is known, matches it; 0 when none does.
    static int32_t RebuiltHorseCount();
    // The plain text of the record under key when it reads back whole as a
    // record of the kind, else the empty text; reads nothing else, changes
    // nothing.
    static vx::String PeekRecord(const vx::String& key, RecordKind kind);
    // A number field of a plain record text, truncated as ArrayInt64 does.
    static int64_t FieldInt64(const vx::String& plain, int32_t position);
    // The search's parts, each beside its record: a lost security record
    // that the horse records or another credit copy agree with; a lost user
    // record whose credits a stored copy agrees with; the horse records
    // into their slots (by checksum, else by horse id) and the race records
    // into their races, with fresh keys where none is found. The first two
    // give whether they found one, the last two how many they placed.
    static bool TakeBackSecurityRecord();
    static bool TakeBackUserRecord();
    static int32_t TakeBackHorseRecords();
    static int32_t TakeBackRaceRecords();
    // The credits a rebuilt directory records: the security record's copy,
    // else the user record's.
    static int64_t RebuiltDirectoryCredits();
    // Set while the stored security record is missing or unreadable: the
    // horse loader then accepts records that read back whole and takes their
    // checksums from them, instead of refusing (and so losing) every horse.
    static inline bool gSecurityRecordLost = false;
    // Horse slots 1 to this number have a known checksum; the loader takes
    // the checksums of later slots from the records that read back whole.
    static inline int32_t gSecurityChecksumCount = 0;
    // Counts the writes to the current store (the search above keeps what
    // it found until the next one).
    static inline uint64_t gStoreChanges = 0;

    // Damage found in the stored records (a record missing, unreadable,
    // under a key of its own or disagreeing with its copies): logged as a
    // warning, and the player is told once a process, by the stable's
    // message box, when no other box or request is open.
    static void NoteStoreDamage(const std::string& warning);
    static void TellStoreDamage();
    static inline bool gStoreDamageToTell = false;
    // Set when this start found horse records but not the user record that
    // holds the account: a new account then keeps those horses.
    static inline bool gUserRecordLost = false;
    static inline bool gStoreDamageTold = false;
    // The words the player is told, by language.
    static const char* const kStoreDamageNotice[4];

    // The horse slots' array length (gNoofHorse + 1 at initialisation).
    static int32_t HorseSlots();

    // The current store's operations (the engine's preferences store, or
    // the preferences text file while PubF.gNewSave is set).
    static bool StoreHasKey(const vx::String& key);
    static vx::String StoreGetString(const vx::String& key);
    static void StoreSetString(const vx::String& key, const vx::String& value);
    static void StoreDeleteKey(const vx::String& key);
    // Reads the record under key into PubF.gArr (steps 1 to 3 of reading a
    // record) and gives its plain text; the empty text for an absent or
    // damaged record.
    static vx::String ReadRecord(const vx::String& key);
    // A number field of PubF.gArr truncated toward zero to 32 or 64 bits
    // (saturating at the limits).
    static int32_t ArrayInt(int32_t index);
    static int64_t ArrayInt64(int32_t index);

    // The plain lines of horse slot n, of the user record, of race n's
    // owner-side and jockey-side records and of the settings record
    // (fillers drawn anew).
    static vx::String HorseLine(int32_t n);
    static vx::String UserLine();
    static vx::String UserRecordLine(int32_t n);
    static vx::String UserJRecordLine(int32_t n);
    static vx::String SettingLine();
    // The field layouts of the horse, user and race records (RecordLayout's
    // letters), from the tables their readers and writers use.
    static std::u16string HorseRecordLayout();
    static std::u16string UserRecordLayout();
    static std::u16string RaceRecordLayout(bool jockeySide);

    // --- The stable screen (the behaviour of the scene "HorseInfo") -------
    using Picture = vx::Ref<vx::ScriptObject>;
    using Pictures = vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>>;
    using Models = vx::Ref<vx::Array<vx::Ref<VexelEngine::GameObject>>>;
    using Texts = vx::Ref<vx::Array<vx::String>>;
    using Rects = vx::Ref<vx::Array<VexelEngine::Rect>>;
    using Timers = vx::Ref<vx::Array<float>>;

    // Start-up and the frame (HorseInfoFScreen.cpp).
    void Start();
    void Init();
    void StartAdmobAdv();
    void Main();
    static void DisplaySystemInfo();
    void Update();
    void OnGUI();
    // The answer to the question of the message box that has just closed.
    void AnswerQuestion();
    // The pictures (HorseInfoFScreenTextures.cpp).
    static void LoadPublicTexture();
    void LoadPrivateTexture();
    // Buttons, lights and the press pass (HorseInfoFScreenButtons.cpp).
    void Init_Button();
    // The screen size the buttons were laid out for (a window can change it).
    ScreenKit::LayoutSize lLayoutSize;
    void Draw_Button();
    void Draw_ButtonShrink();
    bool MouseDown();
    // The release pass (HorseInfoFScreenRelease.cpp).
    void MouseUp();
    // The main view (HorseInfoFScreenMain.cpp).
    void Draw_Main();
    void DrawTagMouseOver(int32_t x, int32_t y, const vx::String& lTag);
    void Draw_Adv();
    // The promotion card, once asked for, comes up over the stable's main
    // view while nothing else is going on there: no window, list or region
    // picker open, no request, box or scene change, and no finger down (so
    // it takes no press begun before it was there). Only while it is up
    // does it take the screen's touches.
    void UpdateAdvShown();
    bool lAdvShown = false;
    void Display_UserInfoBar();
    // The horse list panel and the stable's order (HorseInfoFScreenList.cpp).
    void Draw_HorseList();
    static void HorseMoveUpDown(int32_t lUpDown);
    // The region picker (HorseInfoFScreenFlags.cpp).
    void InitFlag();
    void Draw_SelectFlag();

    // The promotion card's download address: the setting
    // VEXEL_PROMOTION_LINK when it is set, else this (none opens nothing).
    static inline vx::String gAdvDownloadLink = "";
    static constexpr const char* kPromotionLinkVariable = "VEXEL_PROMOTION_LINK";
    static vx::String PromotionLink();

    // The screen's instance state, rebuilt on every entry.
    float lPressHold = 500;
    float lTouchInterval = 1000;
    int32_t lTrainMode = 1;
    bool lFirstLoadingFinish = false;
    bool lPostFBMsg = false;
    bool lSelectRetire = false;
    bool lConfirmRace = false;
    bool lSelectConfirmFlag = false;
    VexelEngine::Vector2 lPressPos = VexelEngine::Vector2(-100, -100);
    bool isPress = false;
    bool lButtonUp = false;
    float lTrainMsgInterval = 0;
    int32_t lTouchAction = 0;
    int32_t lTouchHORNo = 0;
    float lTouchActionInterval = 0;
    float lPopMenuMouseOverInterval = 0;
    bool lInitFlag = false;
    int32_t lStartFlagNo = 0;

#define VX_STABLE_SCREEN_DECLARE_BUTTON(name, left, top, width, height) VexelEngine::Rect name;
    VX_STABLE_SCREEN_BUTTONS(VX_STABLE_SCREEN_DECLARE_BUTTON)
    Rects ButHorseListNo = vx::New<vx::Array<VexelEngine::Rect>>(11);
    Rects ButTrainItem = vx::New<vx::Array<VexelEngine::Rect>>(7);
    Rects ButEquipItem = vx::New<vx::Array<VexelEngine::Rect>>(5);

#define VX_STABLE_SCREEN_DECLARE_LIGHT(name) float name = 0;
    VX_STABLE_SCREEN_LIGHTS(VX_STABLE_SCREEN_DECLARE_LIGHT)
    Timers lSHKTrainItem = vx::New<vx::Array<float>>(8);
    Timers lSHKEquipItem = vx::New<vx::Array<float>>(5);

#define VX_STABLE_SCREEN_DECLARE_PICTURE(name) Picture Tex##name;
    VX_STABLE_SCREEN_PICTURES(VX_STABLE_SCREEN_DECLARE_PICTURE, VX_STABLE_SCREEN_DECLARE_PICTURE)
    Pictures TexHI_number_tag = vx::New<vx::Array<Picture>>(5);
    Pictures Texflag = vx::New<vx::Array<Picture>>(25);
    Texts lFlagName = vx::New<vx::Array<vx::String>>(25);

};
