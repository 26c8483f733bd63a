// DataProcF account messages: the user refresh, the registration of the
// player's name, the location update, the message count and sending, and
// the group opening.
#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/LangF.h"
#include "Game/NetF.h"
#include "Game/TxtF.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;

// The message count and sending requests: the same five fields.
void SendMessageRequest(const char* sendCode)
{
    D::NewCheckKey();
    D::Payload payload;
    payload.Noise().Add(H::gUserID).Noise().Check();
    const vx::String frame = D::Frame(sendCode, payload);
    D::ChoosePort(D::gRecordPort, LangF::gDefaultRecordPort);
    NetF::NetConnect(LangF::gSysIPAddress, D::gOtherPort, frame, 30);
}

// Their replies: a success leaves its fields in PubF.gArr.
void KeepMessageReply(const vx::String& lData)
{
    if (Is(D::Status(lData), ""))
        D::SplitFields();
}
}

void DataProcF::RefreshUser()
{
    TakeDeviceID();
    H::getUserRecordStr();
    ClampCareerTotals();
    H::SaveUserRecordStr();
    NewCheckKey();
    Payload payload;
    payload.Noise().Noise().Noise().Noise().Add(PubF::gVersion).Add(PubF::gLang).Add(PubF::gDeviceID);
    payload.Add(PubF::Left(PubF::gDevice, 50)).Noise().Add(H::gUserID).Noise().Add("Start").Add(H::gCredits);
    payload.Add("End").Check().Noise();
    LogPayload("RefreshUser Send Data = ", payload.text);
    Send("U02F", payload, LangF::gSysIPAddress, gOtherPort, LangF::gDefaultOtherPort, 20);
}

void DataProcF::Result_RefreshUser(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, "C"))
    {
        ShowDisconnect(true);
        return;
    }
    if (!Is(status, ""))
        return;
    ReloadCredits();
    LogPayload("lData=", (*PubF::gGDArr)[1]);
    SplitFields();
    H::gCoin = FieldLong(5);
    const int64_t grant = CreditAmount(FieldLong(9));
    H::gUserRank = FieldLong(14);
    H::gUserJRank = FieldLong(15);
    for (int32_t k = 0; k < 16; ++k)
        *kChampCounters[k] = FieldInt(16 + k);
    H::gUserRegInfoCoin = FieldInt(32);
    H::gUserRegFBCoin = FieldInt(33);
    if (Is(FieldText(39), "Start") && Is(FieldText(56), "End"))
    {
        for (int32_t k = 0; k < 16; ++k)
            *kCareerTotals[k] = FieldLong(40 + k);
        H::SaveUserRecordStr();
    }
    H::AddCredit(grant);
    H::gTempCredits -= grant;
    SaveMarkedRaceRecords();
    SaveProfile(false);
}

void DataProcF::RegisterUserInfo()
{
    TakeDeviceID();
    NewCheckKey();
    Payload payload;
    payload.Noise().Noise().Add(PubF::gVersion).Add(PubF::gLang).Noise().Add(PubF::gDeviceID);
    payload.Add(PubF::Left(PubF::gDevice, 50)).Noise();
    payload.Add(PubF::CheckisEnglish(H::gUserName) ? H::gUserName : PubF::gStrToUTF8(H::gUserName));
    payload.Noise().Add(H::gUserID).Noise().Check().Noise();
    LogPayload("Register User Info Send Data = ", payload.text);
    Send(gConnectType, payload, LangF::gSysIPAddress, gOtherPort, LangF::gDefaultOtherPort, 20);
}

void DataProcF::Result_RegisterUserInfo(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        ReloadCredits();
        SplitFields();
        H::gCoin = FieldLong(2);
        H::gUserRegInfoCoin = 0;
        SaveProfile(true);
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        ShowRefusal(FieldText(0));
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}

void DataProcF::UpdateUserLocation()
{
    TakeDeviceID();
    NewCheckKey();
    Payload payload;
    payload.Noise().Noise().Noise().Add(PubF::gDeviceID).Add(PubF::Left(PubF::gDevice, 50)).Noise();
    payload.Add(H::gUserID).Add(H::gSelectFlagNo).Noise().Check().Noise();
    const vx::String frame = Frame("U06A", payload);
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
        H::gUserLOCID = FieldInt(0);
        if (H::gUserLOCID > 0)
        {
            PubF::gLang = H::getLocationLang(H::gUserLOCID);
            H::ChangeLang();
            H::SaveSetting();
        }
        SaveProfile(true);
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}

void DataProcF::MsgUserCount() { SendMessageRequest("M01"); }
void DataProcF::MsgSend() { SendMessageRequest("M02"); }
void DataProcF::Result_MsgUserCount(const vx::String& lData) { KeepMessageReply(lData); }
void DataProcF::Result_MsgSend(const vx::String& lData) { KeepMessageReply(lData); }

void DataProcF::GroupOpen()
{
    NewCheckKey();
    TakeDeviceID();
    Payload payload;
    payload.Noise().Noise().Add(PubF::gVersion).Add(PubF::gLang).Add(PubF::gDeviceID);
    payload.Add(PubF::Left(PubF::gDevice, 50)).Noise().Add("").Add(H::gUserID).Noise().Check().Noise();
    Send("H01", payload, LangF::gSysIPAddress, gRecordPort, LangF::gDefaultRecordPort, 30);
}

void DataProcF::Result_GroupOpen(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
        SplitFields();
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(0);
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
