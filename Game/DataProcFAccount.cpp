// DataProcF account messages: the user refresh, the registration of the
// player's name, the location update, the message count and sending, and
// the group opening.
#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/Messages/AccountMessages.h"
#include "Game/LangF.h"
#include "Game/NetF.h"
#include "Game/TxtF.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;

// The message count and sending requests: the same fields.
void SendMessageRequest(const char* sendCode)
{
    using Q = messages::Messages::Request;
    // Must come before Check, which writes the key and the request time into the payload.
    D::NewCheckKey();
    D::Payload payload;
    // Positions have to rise along the chain, because gaps are filled with noise as it goes. End
    // pads the rest up to kFields.
    payload.At(Q::kUserId, H::gUserID).Check(Q::kCheck).End(Q::kFields);
    const vx::String frame = D::Frame(sendCode, payload);
    D::ChoosePort(D::gRecordPort, LangF::gDefaultRecordPort);
    NetF::NetConnect(LangF::gSysIPAddress, D::gOtherPort, frame, 30);
}

// Their replies: a success leaves its fields in PubF.gArr.
void KeepMessageReply(const vx::String& lData)
{
    // SplitFields works on the rest that Status has just stored, so Status has to run first. Other
    // statuses, "C" among them, show no message here.
    if (Is(D::Status(lData), ""))
        D::SplitFields();
}
}

void DataProcF::RefreshUser()
{
    // Fills PubF::gDeviceID, which the payload reads below.
    TakeDeviceID();
    H::getUserRecordStr();
    // Sits between the read and the save so that the stored record takes over the clamped totals.
    ClampCareerTotals();
    H::SaveUserRecordStr();
    NewCheckKey();
    using Q = messages::Refresh::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kDevice, PubF::gDeviceID);
    // At most 50 characters of the device model are sent. "Start" and "End" are fixed marker texts
    // around the credits.
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kUserId, H::gUserID).At(Q::kStart, "Start");
    payload.At(Q::kCredits, H::gCredits).At(Q::kEnd, "End").Check(Q::kCheck).End(Q::kFields);
    LogPayload("RefreshUser Send Data = ", payload.text);
    // U02 and U02A both arrive here and both go out under this one code, whatever gConnectType
    // holds.
    Send(messages::Refresh::kCode, payload, LangF::gSysIPAddress, gOtherPort, LangF::gDefaultOtherPort, 20);
}

void DataProcF::Result_RefreshUser(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, "C"))
    {
        ShowDisconnect(true);
        return;
    }
    // Any other status than success ends here without a message and without a change to the
    // profile.
    if (!Is(status, ""))
        return;
    // The stored credits are read back first, so that the grant further down is added to the
    // current amount.
    ReloadCredits();
    LogPayload("lData=", (*PubF::gGDArr)[1]);
    SplitFields();
    using P = messages::Refresh::Reply;
    H::gCoin = FieldLong(P::kCoins);
    // Held in a local until the other fields are read; it is applied once, by AddCredit below.
    const int64_t grant = CreditAmount(FieldLong(P::kCreditGrant));
    H::gUserRank = FieldLong(P::kWorldRank);
    H::gUserJRank = FieldLong(P::kJockeyRank);
    ReadChampCounters(P::kChampCounters);
    H::gUserRegInfoCoin = FieldInt(P::kRegInfoCoin);
    H::gUserRegFBCoin = FieldInt(P::kRegFbCoin);
    // The career totals are taken over only when both markers arrive intact. Otherwise the local
    // totals stay, while the coins, ranks and grant of the same reply still count.
    if (Is(FieldText(P::kStart), "Start") && Is(FieldText(P::kEnd), "End"))
    {
        ReadCareerTotals(P::kCareerTotals);
        H::SaveUserRecordStr();
    }
    H::AddCredit(grant);
    // The granted amount is taken off gTempCredits after AddCredit has run: a grant of 50 lowers
    // it by 50 at this step.
    H::gTempCredits -= grant;
    SaveMarkedRaceRecords();
    // Comes last so that the save includes the coins, ranks and credits set above.
    SaveProfile(false);
}

void DataProcF::RegisterUserInfo()
{
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::RegisterName::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kDevice, PubF::gDeviceID);
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50));
    // A name that passes the English check goes out as it is; any other is converted by gStrToUTF8
    // first.
    payload.At(Q::kName, PubF::CheckisEnglish(H::gUserName) ? H::gUserName : PubF::gStrToUTF8(H::gUserName));
    payload.At(Q::kUserId, H::gUserID).Check(Q::kCheck).End(Q::kFields);
    LogPayload("Register User Info Send Data = ", payload.text);
    // Sends under gConnectType, not a fixed code, so the field must still hold the code that led
    // here.
    Send(gConnectType, payload, LangF::gSysIPAddress, gOtherPort, LangF::gDefaultOtherPort, 20);
}

void DataProcF::Result_RegisterUserInfo(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        ReloadCredits();
        SplitFields();
        H::gCoin = FieldLong(messages::RegisterName::Reply::kCoins);
        // Set to 0 locally at once; the next successful refresh replaces it with the server's
        // value.
        H::gUserRegInfoCoin = 0;
        SaveProfile(true);
    }
    else if (Is(status, "E"))
    {
        // The refusal code is a field of the rest, so the split has to come before FieldText.
        SplitFields();
        ShowRefusal(FieldText(messages::Refusal::kCode));
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}

void DataProcF::UpdateUserLocation()
{
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::Location::Request;
    Payload payload;
    payload.At(Q::kDevice, PubF::gDeviceID).At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50));
    payload.At(Q::kUserId, H::gUserID).At(Q::kFlag, H::gSelectFlagNo).Check(Q::kCheck).End(Q::kFields);
    const vx::String frame = Frame(messages::Location::kCode, payload);
    ChoosePort(gRecordPort, LangF::gDefaultRecordPort);
    NetF::NetConnect(LangF::gSysIPAddress, gOtherPort, frame, 30);
}

void DataProcF::Result_UpdateUserLocation(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        ReloadCredits();
        SplitFields();
        H::gUserLOCID = FieldInt(messages::Location::Reply::kLocation);
        // A location above 0 also decides the language: gLang is set first, then ChangeLang
        // applies it and SaveSetting keeps it. With 0 or less the player's language stays, though
        // the location itself is still stored.
        if (H::gUserLOCID > 0)
        {
            PubF::gLang = H::getLocationLang(H::gUserLOCID);
            H::ChangeLang();
            H::SaveSetting();
        }
        // Runs for every successful reply, whether or not the language changed.
        SaveProfile(true);
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}

// The two requests carry the same fields and differ just in the send code.
void DataProcF::MsgUserCount() { SendMessageRequest(messages::Messages::kCountCode); }
void DataProcF::MsgSend() { SendMessageRequest(messages::Messages::kSendCode); }
void DataProcF::Result_MsgUserCount(const vx::String& lData) { KeepMessageReply(lData); }
void DataProcF::Result_MsgSend(const vx::String& lData) { KeepMessageReply(lData); }

void DataProcF::GroupOpen()
{
    // Both calls have to precede the payload, which takes in the device identifier and the check
    // key.
    NewCheckKey();
    TakeDeviceID();
    using Q = messages::GroupOpen::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kDevice, PubF::gDeviceID);
    // kGroup is set explicitly; a position passed over would be filled with noise.
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kGroup, "").At(Q::kUserId, H::gUserID);
    payload.Check(Q::kCheck).End(Q::kFields);
    // Goes through the record port, unlike RefreshUser and RegisterUserInfo, which use gOtherPort.
    Send(messages::GroupOpen::kCode, payload, LangF::gSysIPAddress, gRecordPort, LangF::gDefaultRecordPort, 30);
}

void DataProcF::Result_GroupOpen(const vx::String& lData)
{
    const vx::String status = Status(lData);
    // A success changes no profile data here; the fields just stay in PubF.gArr for later reading.
    if (Is(status, ""))
        SplitFields();
    else if (Is(status, "E"))
    {
        SplitFields();
        // Codes 1 to 3 have their own message; any other code shows nothing.
        const vx::String code = FieldText(messages::Refusal::kCode);
        if (Is(code, "1"))
            ShowMessage(TxtF::MSG_SystemError);
        else if (Is(code, "2"))
            ShowMessage(TxtF::MSG_MemberIDNotFound);
        else if (Is(code, "3"))
            ShowMessage(TxtF::MSG_MemberIDExist);
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}
