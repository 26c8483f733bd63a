// DataProcF online racing: the data check before a race, the online race
// entry and its race card, the riding plans on the run server, and the
// race result upload.
#include <cmath>

#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/LangF.h"
#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;
using R = RaceListF;

// Element n of an array, or its empty value when n is outside it.
template <class T>
T Element(const vx::Ref<vx::Array<T>>& array, int32_t n)
{
    return n >= 0 && n < array->Length() ? (*array)[n] : T();
}

vx::String HorseText(const vx::Ref<vx::Array<vx::String>>& array)
{
    const vx::String text = Element(array, H::gCurHORNo);
    return text.IsNull() ? vx::String("") : text;
}

void SendRacing(const vx::String& sendCode, const D::Payload& payload, const vx::String& address, float timeout)
{
    D::Send(sendCode, payload, address, D::gRacingPort, LangF::gDefaultRacingPort, timeout);
}

// The online race cannot go on: the race is run against computer horses.
void RunSinglePlayer()
{
    MainF::StartSinglePlayRun();
    R::gStartRaceCard = true;
    R::gFindPlayer = false;
}
}

void DataProcF::CheckDataSave()
{
    NewCheckKey();
    if (H::gUserNewSave.Length() == 0)
        H::gUserNewSave = PubF::RndKey(10);
    const int32_t race = R::gRaceNoListValue;
    Payload payload;
    payload.Noise().Add(PubF::gVersion).Add(PubF::gLang).Noise().Noise().Add(H::gUserID).Noise().Add(race);
    for (int32_t field : {7, 6, 5, 4})
        payload.Add(ComHorseF::getRaceListValue(race, field));
    payload.Add(RunV::gRaceListSelectJockeyAI).Add(HorseText(H::gHORBornDate)).Add(HorseText(H::gHORHorseChampRndNo));
    payload.Add(Element(H::gHORRunningMethod, H::gCurHORNo)).Add(H::gUserOldSave).Add(H::gUserNewSave);
    payload.Noise().Check().Noise();
    // The data-check keys are the player's: the line counts the fields.
    LogPayload("Check Data Save = ", payload.text);
    SendRacing("D01B", payload, gRacingIP, 30);
}

void DataProcF::Result_CheckDataSave(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        // Accepting the entry pays its fee: it takes the race-result number
        // that the result is later sent with.
        if (FieldText(0).Length() == 0)
        {
            RefuseReply("D01", "(an accepted check without its race-result number)");
            return;
        }
        RunV::gResultRndNo = FieldText(0);
        gRacingRunIP = FieldText(1);
        LogString("RaceListF.ConfirmRegister=" + RunV::gResultRndNo.ToUTF8());
        R::ConfirmCheckData();
    }
    else if (Is(status, "S"))
    {
        SplitFields();
        ShowMessage(FieldName(0));
    }
    else if (Is(status, "V"))
        ShowVersion();
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(0);
        if (Is(code, "1"))
            ShowMessage(TxtF::MSG_SystemError);
        else if (Is(code, "2"))
            ShowMessage(TxtF::MSG_DataSaveError);
    }
    else if (Is(status, "C"))
    {
        LogString("Data Save Time out");
        ShowMessage(TxtF::MSG_Disconnect);
    }
}

void DataProcF::OnlineRacingAI()
{
    NewCheckKey();
    Payload payload;
    payload.Noise().Noise().Add(RunV::gRacNo).Add(H::gUserID).Add(H::gUserLOCID).Add(H::getOnlineHorseStr());
    payload.Noise().Check().Noise();
    LogString("Online Racing AI = " + gRacingRunIP.ToUTF8());
    SendRacing("R11A", payload, gRacingRunIP, 45);
}

void DataProcF::Result_OnlineRacingAI(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        // Without a seed of its form the clients of the race would not
        // draw alike: the race is run against computer horses, as for a
        // failed reply.
        if (!RaceSeed(FieldText(4)))
        {
            LogString("Reply refused: R11 (a race seed that is not 100 digits or more)");
            RunSinglePlayer();
            return;
        }
        // A wait is in seconds; one of more than a billion (some 31 years)
        // is no wait the countdown can show in whole seconds of 32 bits,
        // and beyond a float's range it would be an infinite one that never
        // runs out: it is read as no wait, as one that is not a number.
        constexpr double kLongestWait = 1e9;
        const double wait = FieldNumber(1);
        R::gServerSec = std::isfinite(wait) && wait <= kLongestWait ? float(wait) : 0.0f;
        R::gServerStandNo = FieldInt(2);
        R::gServerRaceNo = FieldText(3);
        PubF::gRndSeed = FieldText(4);
        R::gServerSec = R::gServerSec * 1000;
        // The wait screen asks for the race card when a wait above 0 runs
        // out: a reply without a wait asks at once instead of never.
        if (!(R::gServerSec > 0))
            R::gServerSec = 1;
        LogString("RaceListF.gServerSec=" + PubF::CStr(R::gServerSec).ToUTF8());
        LogString("RaceListF.gServerStandNo=" + std::to_string(R::gServerStandNo));
        LogString("RaceListF.gServerRaceNo=" + R::gServerRaceNo.ToUTF8());
        LogString("PubF.gRndSeed=" + PubF::gRndSeed.ToUTF8());
    }
    else
        // A refusal, a lost connection or a status this exchange does not
        // know: the race list waits for the entry with its input off, and
        // would wait for ever. The race is run against computer horses.
        RunSinglePlayer();
}

void DataProcF::OnlineRaceCardAI()
{
    NewCheckKey();
    for (int32_t k = 1; k < R::gOnlineHorseStr->Length() && k < R::gOnlineUserID->Length(); ++k)
    {
        (*R::gOnlineUserID)[k] = 0;
        (*R::gOnlineHorseStr)[k] = "";
    }
    Payload payload;
    payload.Noise().Add(RunV::gRacNo).Add(H::gUserID).Add(R::gServerRaceNo).Noise().Check().Noise();
    LogString("Online RaceCard = " + gRacingRunIP.ToUTF8());
    SendRacing("R12", payload, gRacingRunIP, 45);
}

void DataProcF::Result_OnlineRaceCardAI(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        for (int32_t k = 1; k <= 8; ++k)
        {
            (*R::gOnlineUserID)[k] = FieldLong(2 * k - 2);
            (*R::gOnlineHorseStr)[k] = PubF::EncodeStr(FieldText(2 * k - 1));
        }
        MainF::StartOnlineRun();
        R::gStartRaceCard = true;
        R::gFindPlayer = false;
    }
    else
        // As for the entry: any other status would leave the list waiting.
        RunSinglePlayer();
}

void DataProcF::RacingSaveRunAI()
{
    NewCheckKey();
    Payload payload;
    payload.Noise().Add(RunV::gRacNo).Add(H::gUserID).Noise().Add(R::gServerRaceNo).Add("").Check().Noise();
    LogString("RacingSaveRunAI = " + gRacingRunIP.ToUTF8());
    SendRacing("R15", payload, gRacingRunIP, 45);
}

void DataProcF::RacingGetRunAI()
{
    NewCheckKey();
    Payload payload;
    payload.Noise().Add(RunV::gRacNo).Add(R::gServerRaceNo).Noise().Check().Noise();
    LogString("RacingGetRunAI = " + gRacingRunIP.ToUTF8());
    SendRacing("R16", payload, gRacingRunIP, 45);
}

// The riding plans' replies change nothing but the status split.
void DataProcF::Result_RacingSaveRunAI(const vx::String& lData) { Status(lData); }
void DataProcF::Result_RacingGetRunAI(const vx::String& lData) { Status(lData); }

void DataProcF::UserRaceResult()
{
    NewCheckKey();
    const int32_t g = RunV::gRacUserControlHorse;
    Payload payload;
    payload.Noise().Add(PubF::gVersion).Add(PubF::gLang).Add(H::gUserID).Add(HorseText(H::gHORBornDate));
    payload.Add(HorseText(H::gHORHorseChampRndNo)).Add(PubF::gStrToUTF8(HorseText(H::gHORName)));
    payload.Add(Element(H::gHORRunningMethod, H::gCurHORNo)).Add(RunV::gRacNo).Add(RunV::gRacINT);
    payload.Add(RunV::gRacClass).Add(RunV::gRacLand).Add(PubF::CStr(RunV::gRacDistance)).Add(RunV::gResultRndNo);
    payload.Add(Element(RunV::gRacComputerControl, g) ? "1" : "2").Add(RunV::gResultRunNo).Add(RunV::gResultHORID);
    payload.Add(RunV::gResultJockeyID).Add(RunV::gResultRaceTime).Add(Element(RunV::gRacHORMaxSpeed, g));
    payload.Add(Element(RunV::gRacRunTopPower, g)).Add(PubF::CStr(Element(RunV::gRacRunCurTopPower, g)));
    payload.Add(Element(RunV::gRacRunTime, g)).Noise().Check().Noise();
    SendRacing("D02C", payload, gRacingIP, 45);
}

void DataProcF::Result_UserRaceResult(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        const vx::String doubling = FieldText(2);
        H::gUserCupChampCurTotal = FieldInt(5);
        H::gUserCupChampCurJTotal = FieldInt(6);
        H::gUserCupChampStr = FieldText(7);
        H::gUserCupChampJStr = FieldText(8);
        const int32_t marker = FieldInt(9);
        MainF::gHaveCreditsX2 = 0;
        if (Is(doubling, "lPX2"))
        {
            MainF::gHaveCreditsX2 = 1;
            if (MainF::gWinActualCredits > 0)
            {
                ReloadCredits();
                H::AddCredit(int64_t(MainF::gWinActualCredits));
                SaveProfile(true);
            }
        }
        vx::Ref<vx::Array<vx::String>>* const texts[] = {
            &H::gHORHorseChampStr1,  &H::gHORHorseChampStr2,  &H::gHORHorseChampStr3,  &H::gHORHorseChampStr4,
            &H::gHORHorseChampJStr1, &H::gHORHorseChampJStr2, &H::gHORHorseChampJStr3, &H::gHORHorseChampJStr4};
        bool anyText = false;
        for (int32_t k = 0; k < 8; ++k)
            anyText = anyText || FieldText(10 + k).Length() != 0;
        const int32_t horse = H::gCurHORNo;
        if ((marker == 0 && !anyText) || horse < 1 || horse >= H::HorseSlots())
            return;
        for (int32_t k = 0; k < 8; ++k)
            (**texts[k])[horse] = FieldText(10 + k);
        H::SaveHorseInfo(horse);
        H::ReEncodeData();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        H::DataSave();
    }
    else if (Is(status, "E") || Is(status, "C"))
    {
        const bool retry = MainF::gSendTry5Time < 5;
        const bool refused = Is(status, "E");
        ShowMessage(refused ? (retry ? TxtF::MSG_ResultErrorRetry : TxtF::MSG_ResultError)
                            : (retry ? TxtF::MSG_ResultConnectErrorRetry : TxtF::MSG_ResultConnectError));
        // A retry is a question the player answers yes or no.
        if (retry)
            MsgBoxF::gMessageMode = 2;
    }
}
