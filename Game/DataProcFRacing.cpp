// DataProcF online racing: the data check before a race, the online race
// entry and its race card, the riding plans on the run server, and the
// race result upload.
#include <cmath>

#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/LangF.h"
#include "Game/MainF.h"
#include "Game/Messages/RacingMessages.h"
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
    using Q = messages::DataCheck::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kUserId, H::gUserID);
    // The race and, from the race table's columns, its international mark,
    // class, land and distance.
    payload.At(Q::kRace, race).At(Q::kRaceINT, ComHorseF::getRaceListValue(race, 7));
    payload.At(Q::kRaceClass, ComHorseF::getRaceListValue(race, 6)).At(Q::kLand, ComHorseF::getRaceListValue(race, 5));
    payload.At(Q::kDistance, ComHorseF::getRaceListValue(race, 4));
    payload.At(Q::kJockeyChoice, RunV::gRaceListSelectJockeyAI).At(Q::kBorn, HorseText(H::gHORBornDate));
    payload.At(Q::kChampNo, HorseText(H::gHORHorseChampRndNo));
    payload.At(Q::kRunningMethod, Element(H::gHORRunningMethod, H::gCurHORNo)).At(Q::kOldKey, H::gUserOldSave);
    payload.At(Q::kNewKey, H::gUserNewSave).Check(Q::kCheck).End(Q::kFields);
    // The data-check keys are the player's: the line counts the fields.
    LogPayload("Check Data Save = ", payload.text);
    SendRacing(messages::DataCheck::kCode, payload, gRacingIP, 30);
}

void DataProcF::Result_CheckDataSave(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        // Accepting the entry pays its fee: it takes the race-result number
        // that the result is later sent with.
        using P = messages::DataCheck::Reply;
        if (FieldText(P::kResultNo).Length() == 0)
        {
            RefuseReply("D01", "(an accepted check without its race-result number)");
            return;
        }
        RunV::gResultRndNo = FieldText(P::kResultNo);
        gRacingRunIP = FieldText(P::kRunAddress);
        LogString("RaceListF.ConfirmRegister=" + RunV::gResultRndNo.ToUTF8());
        R::ConfirmCheckData();
    }
    else if (Is(status, "S"))
    {
        SplitFields();
        ShowMessage(FieldName(messages::DataCheck::Notice::kText));
    }
    else if (Is(status, "V"))
        ShowVersion();
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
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
    using Q = messages::OnlineEntry::Request;
    Payload payload;
    payload.At(Q::kRace, RunV::gRacNo).At(Q::kUserId, H::gUserID).At(Q::kLocation, H::gUserLOCID);
    payload.At(Q::kHorse, H::getOnlineHorseStr()).Check(Q::kCheck).End(Q::kFields);
    LogString("Online Racing AI = " + gRacingRunIP.ToUTF8());
    SendRacing(messages::OnlineEntry::kCode, payload, gRacingRunIP, 45);
}

void DataProcF::Result_OnlineRacingAI(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        using P = messages::OnlineEntry::Reply;
        // A seed that would steer the draws with windows that are not
        // numbers: the race is run against computer horses, as for a
        // failed reply.
        if (!RaceSeed(FieldText(P::kSeed)))
        {
            LogString("Reply refused: R11 (a race seed of 100 characters or more that is not all digits)");
            RunSinglePlayer();
            return;
        }
        // A wait is in seconds; one of more than a billion (some 31 years)
        // is no wait the countdown can show in whole seconds of 32 bits,
        // and beyond a float's range it would be an infinite one that never
        // runs out: it is read as no wait, as one that is not a number.
        constexpr double kLongestWait = 1e9;
        const double wait = FieldNumber(P::kWait);
        R::gServerSec = std::isfinite(wait) && wait <= kLongestWait ? float(wait) : 0.0f;
        R::gServerStandNo = FieldInt(P::kStand);
        R::gServerRaceNo = FieldText(P::kOnlineRace);
        PubF::gRndSeed = FieldText(P::kSeed);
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
    using Q = messages::OnlineCard::Request;
    Payload payload;
    payload.At(Q::kRace, RunV::gRacNo).At(Q::kUserId, H::gUserID).At(Q::kOnlineRace, R::gServerRaceNo);
    payload.Check(Q::kCheck).End(Q::kFields);
    LogString("Online RaceCard = " + gRacingRunIP.ToUTF8());
    SendRacing(messages::OnlineCard::kCode, payload, gRacingRunIP, 45);
}

void DataProcF::Result_OnlineRaceCardAI(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        ReadRunners(0);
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
    using Q = messages::SavePlan::Request;
    Payload payload;
    payload.At(Q::kRace, RunV::gRacNo).At(Q::kUserId, H::gUserID).At(Q::kOnlineRace, R::gServerRaceNo);
    payload.At(Q::kPlan, "").Check(Q::kCheck).End(Q::kFields);
    LogString("RacingSaveRunAI = " + gRacingRunIP.ToUTF8());
    SendRacing(messages::SavePlan::kCode, payload, gRacingRunIP, 45);
}

void DataProcF::RacingGetRunAI()
{
    NewCheckKey();
    using Q = messages::GetPlans::Request;
    Payload payload;
    payload.At(Q::kRace, RunV::gRacNo).At(Q::kOnlineRace, R::gServerRaceNo).Check(Q::kCheck).End(Q::kFields);
    LogString("RacingGetRunAI = " + gRacingRunIP.ToUTF8());
    SendRacing(messages::GetPlans::kCode, payload, gRacingRunIP, 45);
}

// The riding plans' replies change nothing but the status split.
void DataProcF::Result_RacingSaveRunAI(const vx::String& lData) { Status(lData); }
void DataProcF::Result_RacingGetRunAI(const vx::String& lData) { Status(lData); }

void DataProcF::UserRaceResult()
{
    NewCheckKey();
    const int32_t g = RunV::gRacUserControlHorse;
    using Q = messages::RaceResult::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kUserId, H::gUserID);
    payload.At(Q::kBorn, HorseText(H::gHORBornDate)).At(Q::kChampNo, HorseText(H::gHORHorseChampRndNo));
    payload.At(Q::kHorseName, PubF::gStrToUTF8(HorseText(H::gHORName)));
    payload.At(Q::kRunningMethod, Element(H::gHORRunningMethod, H::gCurHORNo)).At(Q::kRace, RunV::gRacNo);
    payload.At(Q::kRaceINT, RunV::gRacINT).At(Q::kRaceClass, RunV::gRacClass).At(Q::kLand, RunV::gRacLand);
    payload.At(Q::kDistance, PubF::CStr(RunV::gRacDistance)).At(Q::kResultNo, RunV::gResultRndNo);
    payload.At(Q::kRider, Element(RunV::gRacComputerControl, g) ? "1" : "2").At(Q::kPlace, RunV::gResultRunNo);
    payload.At(Q::kHorseId, RunV::gResultHORID).At(Q::kJockeyId, RunV::gResultJockeyID);
    payload.At(Q::kRecordTime, RunV::gResultRaceTime).At(Q::kMaxSpeed, Element(RunV::gRacHORMaxSpeed, g));
    payload.At(Q::kTopPower, Element(RunV::gRacRunTopPower, g));
    payload.At(Q::kCurTopPower, PubF::CStr(Element(RunV::gRacRunCurTopPower, g)));
    payload.At(Q::kRaceTime, Element(RunV::gRacRunTime, g)).Check(Q::kCheck).End(Q::kFields);
    SendRacing(messages::RaceResult::kCode, payload, gRacingIP, 45);
}

void DataProcF::Result_UserRaceResult(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        using P = messages::RaceResult::Reply;
        const vx::String doubling = FieldText(P::kDoubling);
        H::gUserCupChampCurTotal = FieldInt(P::kCupScore);
        H::gUserCupChampCurJTotal = FieldInt(P::kJockeyCupScore);
        H::gUserCupChampStr = FieldText(P::kCupRecord);
        H::gUserCupChampJStr = FieldText(P::kJockeyCupRecord);
        const int32_t marker = FieldInt(P::kChampMarker);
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
        vx::Ref<vx::Array<vx::String>>* const texts[P::kHorseChampTextCount] = {
            &H::gHORHorseChampStr1,  &H::gHORHorseChampStr2,  &H::gHORHorseChampStr3,  &H::gHORHorseChampStr4,
            &H::gHORHorseChampJStr1, &H::gHORHorseChampJStr2, &H::gHORHorseChampJStr3, &H::gHORHorseChampJStr4};
        bool anyText = false;
        for (int32_t k = 0; k < P::kHorseChampTextCount; ++k)
            anyText = anyText || FieldText(P::kHorseChampTexts + k).Length() != 0;
        const int32_t horse = H::gCurHORNo;
        if ((marker == 0 && !anyText) || horse < 1 || horse >= H::HorseSlots())
            return;
        for (int32_t k = 0; k < P::kHorseChampTextCount; ++k)
            (**texts[k])[horse] = FieldText(P::kHorseChampTexts + k);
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
