// DataProcF: the game server client's requests and replies. A screen sets
// a request code and shows the connect bar; the bar lets one second of
// frame time pass, calls the code's builder (which frames the request and
// hands it to NetF), watches the transport until it is idle again, and
// hands the outcome to the reply check, which calls the code's parser with
// the verified reply body or with the failure status "C". All state is
// class-level; everything runs on the main thread.
//
// Sections of the sources:
//   DataProcF.cpp          fields, the connect bar and dispatcher, the
//                          request and reply tables, script registration
//   DataProcFFraming.cpp   request framing, port choice, the reply check,
//                          reply field reading
//   DataProcFLogin.cpp     log-in request and reply, horse record from a
//                          reply, dated events
//   DataProcFAccount.cpp   user refresh, user details, location, message
//                          count and sending, group opening
//   DataProcFHorse.cpp     horse purchase, gift horses, transfer, card code
//   DataProcFRacing.cpp    data check, online race entry and card, riding
//                          plans, race result
//   DataProcFKnockout.cpp  knockout schedule, registration, race, result,
//                          semi-final groups
//   DataProcFRanking.cpp   world, championship, cup championship and horse
//                          championship rankings and histories
//   DataProcFCupChamp.cpp  the player's cup championship: start, record
//   DataProcFFriend.cpp    friend list, best times, adding and removing a
//                          friend, social-network friend registration
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "Game/DateTime.h"
#include "Game/PubF.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

// What the connect bar asks of the immediate-mode GUI. Until the GUI exists
// nothing is drawn and images have no size; tests record the calls.
struct ConnectBarPainter
{
    // GUI.color.
    std::function<void(float r, float g, float b, float a)> setColor;
    // The pixel size of an image (0 by 0 for none).
    std::function<void(const vx::Ref<vx::ScriptObject>& image, int32_t& width, int32_t& height)> imageSize;
    // PubF.DrawSimpleTexture at (x, y) of the 960 x 640 design layout.
    std::function<void(const vx::Ref<vx::ScriptObject>& image, int32_t x, int32_t y)> drawImage;
};

class DataProcF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(DataProcF, vx::ScriptObject)

    // The class initialiser: every field to its initial value (tests run it
    // again for a clean state).
    static void ClassInit();

    // --- Connect bar and dispatcher --------------------------------------
    static void Draw_ConnectBar();
    static void Draw_ConnectBar2(float lTimeElapsed);
    static void Connect_Process();
    // Runs the builder of a request code; false when the code has none.
    static bool CallBuilder(const vx::String& lConnectType);
    // Runs the parser of a request code with a reply body; false when the
    // code has none.
    static bool CallParser(const vx::String& lConnectType, const vx::String& lData);
    static ConnectBarPainter& Painter();

    // --- Framing and the reply check --------------------------------------
    static void DataProcess(const vx::String& lConnectType, int32_t lErrorNo);
    // The reply check of DataProcess on a received text and the transport's
    // outcome: the body from the status on, or "C" and a separator.
    static vx::String CheckReply(const vx::String& received, int32_t lErrorNo);

    // --- Log-in, horses from replies, dated events ------------------------
    static void UserLogin();
    static void Result_UserLogin(const vx::String& lData);
    static void FillNewHorse(const vx::Ref<GameArray>& lArr, int32_t lStart, int32_t lSlot);
    static int32_t getEventList(int32_t p);
    static void getEvents();
    static void Result_getEvents(const vx::String& lData);

    // --- Account messages ---------------------------------------------------
    static void RefreshUser();
    static void Result_RefreshUser(const vx::String& lData);
    static void RegisterUserInfo();
    static void Result_RegisterUserInfo(const vx::String& lData);
    static void UpdateUserLocation();
    static void Result_UpdateUserLocation(const vx::String& lData);
    static void MsgUserCount();
    static void Result_MsgUserCount(const vx::String& lData);
    static void MsgSend();
    static void Result_MsgSend(const vx::String& lData);
    static void GroupOpen();
    static void Result_GroupOpen(const vx::String& lData);

    // --- Horse messages -------------------------------------------------------
    static void BuyHorse();
    static void Result_BuyHorse(const vx::String& lData);
    static void BuyHorseFromGift();
    static void Result_BuyHorseFromGift(const vx::String& lData);
    static void getUserGiftHorse();
    static void Result_getUserGiftHorse(const vx::String& lData);
    static void TransferHorse();
    static void Result_TransferHorse(const vx::String& lData);
    static void KeyCodeToHorse();
    static void Result_KeyCodeToHorse(const vx::String& lData);

    // --- Online racing ----------------------------------------------------
    static void CheckDataSave();
    static void Result_CheckDataSave(const vx::String& lData);
    static void OnlineRacingAI();
    static void Result_OnlineRacingAI(const vx::String& lData);
    static void OnlineRaceCardAI();
    static void Result_OnlineRaceCardAI(const vx::String& lData);
    static void RacingSaveRunAI();
    static void Result_RacingSaveRunAI(const vx::String& lData);
    static void RacingGetRunAI();
    static void Result_RacingGetRunAI(const vx::String& lData);
    static void UserRaceResult();
    static void Result_UserRaceResult(const vx::String& lData);

    // --- Knockout tournaments ------------------------------------------------
    static void WinHorseSch();
    static void Result_WinHorseSch(const vx::String& lData);
    static void WinHorseRegister();
    static void Result_WinHorseRegister(const vx::String& lData);
    static void WinHorseRace();
    static void Result_WinHorseRace(const vx::String& lData);
    static void WinHorseResult();
    static void Result_WinHorseResult(const vx::String& lData);
    static void WinHorseSemi1Group();
    static void Result_WinHorseSemi1Group(const vx::String& lData);
    static void WinHorseSemi2Group();
    static void Result_WinHorseSemi2Group(const vx::String& lData);

    // --- Rankings and histories ------------------------------------------------
    static void getRanking();
    static void Result_Ranking(const vx::String& lData);
    static void getChampRanking();
    static void Result_ChampRanking(const vx::String& lData);
    static void getChampHistory();
    static void Result_ChampHistory(const vx::String& lData);
    static void getCupChampRanking();
    static void Result_CupChampRanking(const vx::String& lData);
    static void getCupChampHistory();
    static void Result_CupChampHistory(const vx::String& lData);
    static void getHorseChampRanking();
    static void Result_HorseChampRanking(const vx::String& lData);

    // --- The player's cup championship ---------------------------------------
    static void StartCupChamp();
    static void Result_StartCupChamp(const vx::String& lData);
    static void getTempCupChamp();
    static void Result_getTempCupChamp(const vx::String& lData);

    // --- Friends ----------------------------------------------------------------
    static void getFriendList();
    static void Result_getFriendList(const vx::String& lData);
    static void getFriendRecordTime();
    static void Result_getFriendRecordTime(const vx::String& lData);
    static void FriendAdd();
    static void Result_FriendAdd(const vx::String& lData);
    static void FriendDelete();
    static void Result_FriendDelete(const vx::String& lData);
    static void FriendRegisterFB();
    static void Result_FriendRegisterFB(const vx::String& lData);

    // --- Class-level state ----------------------------------------------------
    static inline vx::Ref<vx::ScriptObject> TexTB_transfer;
    static inline vx::Ref<vx::ScriptObject> TexTB_transfer_arrow;
    static inline bool gShowConnectBar = false;
    static inline float gConnectBarInterval = 0;
    static inline vx::String gConnectType = "";
    static inline vx::String gConnectCheckKey = "";
    static inline vx::String gConnectTime = "";
    static inline float gShowConnectBarArrow = 0;
    static inline int32_t gLoginPort = 0;
    static inline int32_t gBuyHorsePort = 0;
    static inline int32_t gRecordPort = 0;
    static inline int32_t gOtherPort = 0;
    static inline int32_t gRacingPort = 0;
    static inline vx::String gRacingIP = "";
    static inline vx::String gRacingRunIP = "";
    static inline bool gTCPAlreadySend = false;

    // The check key the class starts with, replaced by the first builder.
    static constexpr const char* kPlaceholderCheckKey = "00000000000000000000";
    // Gift rows and tournaments a reply may announce; a larger count is
    // read as this many.
    static constexpr int32_t kMaxGifts = 1000;
    static constexpr int32_t kMaxTournaments = 1000;
    // History rows a reply may announce for the trainer side; rows beyond
    // are not kept.
    static constexpr int32_t kMaxHistoryRows = 1000;

    // --- Request building (for the builders) -----------------------------------
    // Steps 1 and 2 of every builder: a new check key and the request time.
    static void NewCheckKey();
    // The payload in the making: every field followed by the separator.
    // Fields are set at their positions (from 1, Game/Messages/) in
    // increasing order; every position passed over gets a field of noise,
    // drawn in order.
    struct Payload
    {
        vx::String text = "";
        int32_t count = 0;
        Payload& At(int32_t position, const vx::String& value);
        Payload& At(int32_t position, int64_t value);
        Payload& At(int32_t position, const char* value) { return At(position, vx::String(value)); }
        // The check key at position and the request time after it.
        Payload& Check(int32_t position);
        // Noise up to the last of fields positions.
        Payload& End(int32_t fields);
        // A field after the last one set (a list of any length).
        Payload& Add(const vx::String& value) { return At(count + 1, value); }
        Payload& Add(int64_t value) { return At(count + 1, value); }
    };
    // The request frame: send code, separator, scrambled payload, end.
    static vx::String Frame(const vx::String& sendCode, const Payload& payload);
    // A service port field: when 0, its base plus Int(Rnd * spread), kept.
    static int32_t ChoosePort(int32_t& field, int32_t base, int32_t spread = 5);
    // Frames the payload, chooses the port of the service (field and base)
    // and starts the transport.
    static void Send(const vx::String& sendCode, const Payload& payload, const vx::String& address,
                     int32_t& portField, int32_t portBase, float timeout);
    // The first 100 characters of the device's unique identifier, stored
    // in PubF.gDeviceID.
    static void TakeDeviceID();
    // A log line of a request or reply label: the label and the size of the
    // payload, never its text.
    static void LogPayload(const char* label, const vx::String& payload);

    // --- Reply reading (for the parsers) ------------------------------------
    // Splits lData at its first separator into PubF.gGDArr; the status.
    static vx::String Status(const vx::String& lData);
    // The rest after the status split into PubF.gArr.
    static void SplitFields();
    static int32_t FieldInt(int32_t i);
    static int64_t FieldLong(int32_t i);
    static double FieldNumber(int32_t i);
    static vx::String FieldText(int32_t i);
    static vx::String FieldName(int32_t i);
    // A count of minutes from now as a date text; the empty text for 0.
    static vx::String FieldMinutes(int32_t i);
    // The same, with 0 giving the present.
    static vx::String FieldMinutesFromNow(int32_t i);
    // The present plus one hour as a date text: a page's refresh time.
    static vx::String HourAhead();
    // Field i of PubF.gArr holds a whole number text (no gaps, no letters).
    static bool FieldIsNumber(int32_t i);
    // A success reply that cannot be applied: logged, shown as a failed
    // exchange, nothing changed.
    static void RefuseReply(const char* code, const char* why);
    // The information box with a text.
    static void ShowMessage(const vx::String& text);
    // The version refusal: field 0 and 1 decoded, gGetVersion set.
    static void ShowVersion();
    // now + minutes (fraction kept), held within the date range.
    static DateTime AddMinutes(DateTime when, double minutes);
    // HorseInfoF.getUserCredits for a parser: the store's read leaves the
    // reply's split fields as they were.
    static void ReloadCredits();
    // The save sequence after a change of the player's profile; with
    // reEncode the empty hook runs between the user and security records.
    static void SaveProfile(bool reEncode);
};
