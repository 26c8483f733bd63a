// WinHorseF's logic: the schedule request, a tournament's state worked out
// from its dates, the requests of the race and the semi-final groups, and
// the checks before a registration.
#include <string>

#include "Game/DateTime.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RaceListF.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Game/WinHorseF.h"
#include "Game/WinHorseFSupport.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using winhorsef::At;

// A schedule date lies before now. Both are texts of one fixed form, so
// their text order is their time order; an empty date has not come.
bool WinHorseDatePassed(const vx::Ref<vx::Array<vx::String>>& dates, int32_t n, const std::string& now)
{
    const std::string date = At(dates, n).ToUTF8();
    return !date.empty() && date < now;
}

void WinHorseFail(const vx::String& message)
{
    WinHorseF::gRegisterError = true;
    MsgBoxF::gMessageMode = 1;
    MsgBoxF::gMessagePeople = 1;
    (*MsgBoxF::gMessage)[1] = message;
}

// A stored name as shown: without its language digit.
vx::String WinHorseShownName(const vx::String& stored) { return PubF::Right(stored, PubF::Len(stored) - 1); }
}  // namespace

void WinHorseF::getWinHorseSch()
{
    if (gWinHorseScreen == 1)
        ScreenKit::StartRequest("W01");
}

int32_t WinHorseF::getWinHorseStatus(int32_t n)
{
    const std::string now = PubF::DateToStr(DateTime::Now()).ToUTF8();
    if (WinHorseDatePassed(gWHSFinalDate, n, now))
        return 5;
    if (WinHorseDatePassed(gWHSSemiRaceDate2, n, now))
        return 4;
    if (WinHorseDatePassed(gWHSSemiRaceDate1, n, now))
        return 3;
    if (WinHorseDatePassed(gWHSBeginRaceDate, n, now))
        return 2;
    const std::string registration = At(gWHSRegisterDate, n).ToUTF8();
    if (!registration.empty() && registration > now)
        return 1;
    return 0;
}

bool WinHorseF::TellRunPlace(int32_t lRaceType)
{
    const int32_t place = getRunPlace(gSelectWinHorse, lRaceType);
    if (place <= 0)
        return false;
    const vx::String* const stages[] = {&TxtF::TXT_WinHorseBegin, &TxtF::TXT_WinHorseSemi1, &TxtF::TXT_WinHorseSemi2,
                                        &TxtF::TXT_WinHorseFinal};
    const vx::String stage = lRaceType >= 1 && lRaceType <= 4 ? *stages[lRaceType - 1] : vx::String("");
    MsgBoxF::ShowInfo(stage + vx::String(": ") + RunPlaceText(lRaceType, place));
    return true;
}

void WinHorseF::WinHorseRace() { ScreenKit::StartRequest("W03"); }
void WinHorseF::WinHorseSemi1Group() { ScreenKit::StartRequest("W05"); }
void WinHorseF::WinHorseSemi2Group() { ScreenKit::StartRequest("W06"); }

void WinHorseF::WinHorseRegister()
{
    const int32_t k = gSelectWinHorse;
    const int32_t h = HorseInfoF::gCurHORNo;
    // A selection that a new, shorter schedule has left behind names no
    // tournament: there is nothing to register for.
    if (k < 1 || k >= winhorsef::ScheduleLength())
    {
        LogString("Tournament registration: no tournament " + std::to_string(k) + " in the schedule");
        return;
    }
    const vx::String name = At(gWHRegisterName, k);
    HorseInfoF::getUserCredits();
    if (HorseInfoF::gCredits < gRegisterCredits)
        return WinHorseFail(TxtF::MSG_NoCredit);
    if (PubF::Len(name) > 0)
        return WinHorseFail(TxtF::MSG_Registered + WinHorseShownName(name));
    // A current horse outside the stable has no record to register.
    if (h < 1 || h >= winhorsef::LengthOf(HorseInfoF::gHORWHSNo) || h >= winhorsef::LengthOf(HorseInfoF::gHORDistance))
        return WinHorseFail(TxtF::MSG_SystemError);
    if ((*HorseInfoF::gHORWHSNo)[h] != 0)
        return WinHorseFail(TxtF::MSG_HorseRegisterOneTime);
    if (!RaceListF::HorseDistanceFits((*HorseInfoF::gHORDistance)[h], At(gWHSDistance, k)))
        return WinHorseFail(TxtF::MSG_HorseDistanceError);
    lConfirmRegister = true;
    MsgBoxF::gMessageMode = 2;
    MsgBoxF::gMessagePeople = 1;
    (*MsgBoxF::gMessage)[1] = TxtF::MSG_RegisterWinHorse + WinHorseShownName(At(HorseInfoF::gHORName, h));
}
