// DataProcF, the player's cup championship: starting it (or learning the
// one already running) and fetching its current record. Both keep their
// values in memory only.
#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/LangF.h"
#include "Game/Messages/RankingMessages.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;

// Sends either cup request through D::gRecordPort. ChoosePort fills that field once, when it is 0,
// and later sends reuse the port. The last argument is the timeout passed to NetConnect.
void SendRecord(const vx::String& sendCode, const D::Payload& payload)
{
    D::Send(sendCode, payload, LangF::gSysIPAddress, D::gRecordPort, LangF::gDefaultRecordPort, 30);
}

}

void DataProcF::StartCupChamp()
{
    TakeDeviceID();
    // Must run before payload.Check, which copies the key and time stored here into the message.
    NewCheckKey();
    using Q = messages::StartCup::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, int64_t(PubF::gLang)).At(Q::kDevice, PubF::gDeviceID);
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kUserId, H::gUserID);
    payload.Check(Q::kCheck).End(Q::kFields);
    SendRecord(messages::StartCup::kCode, payload);
}

void DataProcF::Result_StartCupChamp(const vx::String& lData)
{
    // Status also leaves the reply's remaining text in PubF::gGDArr, which SplitFields needs, so
    // each branch that reads fields calls SplitFields after it.
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        // The reply gives the dates as minutes counted from now, not as dates, so they are turned
        // into date text on the device's local clock.
        H::gUserCupChampStartDate = FieldMinutesFromNow(messages::StartCup::Reply::kStart);
        H::gUserCupChampEndDate = FieldMinutesFromNow(messages::StartCup::Reply::kEnd);
        // A championship that has just started has no results yet, so values left from an earlier
        // one are cleared.
        H::gUserCupChampCurTotal = 0;
        H::gUserCupChampCurJTotal = 0;
        H::gUserCupChampStr = "";
        H::gUserCupChampJStr = "";
    }
    else if (Is(status, "V"))
        ShowVersion();
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
        if (Is(code, "3"))
            ShowMessage(TxtF::MSG_CupChampNotStart);
        else if (Is(code, "4"))
            ShowMessage(TxtF::MSG_CupChampFinish);
        else if (Is(code, "2"))
        {
            // The championship already runs: its dates and record.
            using Running = messages::StartCup::Running;
            H::gUserCupChampStartDate = FieldMinutesFromNow(Running::kStart);
            H::gUserCupChampEndDate = FieldMinutesFromNow(Running::kEnd);
            // The record shares this reply with the two dates, so Apply is told the position where
            // it starts. The reply of getTempCupChamp needs no such position.
            Apply(kCupRecord, Running::kCupRecord);
        }
        else
            ShowRefusal(code);
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}

void DataProcF::getTempCupChamp()
{
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::CupChampRecord::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, int64_t(PubF::gLang)).At(Q::kUserId, H::gUserID);
    payload.Check(Q::kCheck).End(Q::kFields);
    SendRecord(messages::CupChampRecord::kCode, payload);
}

void DataProcF::Result_getTempCupChamp(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        Apply(kCupRecord);
    }
    else if (Is(status, "V"))
        ShowVersion();
    else if (Is(status, "E"))
    {
        SplitFields();
        // Any other refusal code passes without a message and leaves the record as it was.
        if (Is(FieldText(messages::Refusal::kCode), "1"))
            ShowMessage(TxtF::MSG_SystemError);
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}
