// DataProcF, the player's cup championship: starting it (or learning the
// one already running) and fetching its current record. Both keep their
// values in memory only.
#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/LangF.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;

void SendRecord(const vx::String& sendCode, const D::Payload& payload)
{
    D::Send(sendCode, payload, LangF::gSysIPAddress, D::gRecordPort, LangF::gDefaultRecordPort, 30);
}

// The running record, both sides: counts, score and record text.
const Position kCupRecord[] = {
    I(0, H::gUserCupChampINT),  I(1, H::gUserCupChampG1),       I(2, H::gUserCupChampG2),
    I(3, H::gUserCupChampG3),   I(4, H::gUserCupChampCurTotal), T(5, H::gUserCupChampStr),
    I(6, H::gUserCupChampJINT), I(7, H::gUserCupChampJG1),      I(8, H::gUserCupChampJG2),
    I(9, H::gUserCupChampJG3),  I(10, H::gUserCupChampCurJTotal), T(11, H::gUserCupChampJStr)};
}

void DataProcF::StartCupChamp()
{
    TakeDeviceID();
    NewCheckKey();
    Payload payload;
    payload.Noise().Add(PubF::gVersion).Add(int64_t(PubF::gLang)).Noise().Add(PubF::gDeviceID);
    payload.Add(PubF::Left(PubF::gDevice, 50)).Noise().Add(H::gUserID).Noise().Noise().Check().Noise();
    SendRecord("R09", payload);
}

void DataProcF::Result_StartCupChamp(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        H::gUserCupChampStartDate = FieldMinutesFromNow(0);
        H::gUserCupChampEndDate = FieldMinutesFromNow(1);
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
        const vx::String code = FieldText(0);
        if (Is(code, "3"))
            ShowMessage(TxtF::MSG_CupChampNotStart);
        else if (Is(code, "4"))
            ShowMessage(TxtF::MSG_CupChampFinish);
        else if (Is(code, "2"))
        {
            // The championship already runs: its dates and record.
            H::gUserCupChampStartDate = FieldMinutesFromNow(1);
            H::gUserCupChampEndDate = FieldMinutesFromNow(2);
            Apply(kCupRecord, 3);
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
    Payload payload;
    payload.Noise().Add(PubF::gVersion).Add(int64_t(PubF::gLang)).Noise().Add(H::gUserID).Noise().Noise();
    payload.Check().Noise();
    SendRecord("R10", payload);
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
        if (Is(FieldText(0), "1"))
            ShowMessage(TxtF::MSG_SystemError);
    }
    else if (Is(status, "C"))
        ShowDisconnect(true);
}
