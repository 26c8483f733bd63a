// RaceListF's accepted race entry, class initialiser and script
// registration.
#include "Game/RaceListF.h"

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"

void RaceListF::ConfirmCheckData()
{
    using H = HorseInfoF;
    RunV::gRacNo = gRaceNoListValue;
    // The race's class and international mark are the chosen race's too:
    // the list may have been entered again with the choice of an earlier
    // visit kept, after another race (a tournament's) left its own in the
    // race's values, and the field and the way on are set up by them.
    RunV::gRacClass = vx::Variant(PubF::Val(ComHorseF::getRaceListValue(gRaceNoListValue, 6))).ToInt32();
    RunV::gRacINT = vx::Variant(PubF::Val(ComHorseF::getRaceListValue(gRaceNoListValue, 7))).ToInt32();
    const int64_t fee = vx::Variant(PubF::Val(ComHorseF::getRaceListValue(gRaceNoListValue, 9))).ToInt64();
    H::getUserCredits();
    const int64_t before = H::gCredits;
    H::ReduceCredit(fee);
    gEntryFeePaid = before - H::gCredits;
    const int32_t horse = H::gCurHORNo;
    if (horse >= 1 && horse < H::HorseSlots())
        (*H::gHORisRacing)[horse] = 1;
    H::gUserOldSave = H::gUserNewSave;
    H::gUserNewSave = "";
    if (horse >= 1 && horse < H::HorseSlots())
        H::SaveHorseInfo(horse);
    H::SaveUserInfo();
    H::ReEncodeData();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    H::DataSave();
    if (RunV::gRaceListSelectJockeyAI == 2)
    {
        MainF::StartSinglePlayRun();
        gStartRaceCard = true;
    }
    else
        gSelectChooseJockey = true;
}

void RaceListF::WithdrawEntry()
{
    using H = HorseInfoF;
    H::getUserCredits();
    H::AddCredit(gEntryFeePaid);
    gEntryFeePaid = 0;
    const int32_t horse = H::gCurHORNo;
    if (horse >= 1 && horse < H::HorseSlots())
    {
        (*H::gHORisRacing)[horse] = 0;
        H::SaveHorseInfo(horse);
    }
    H::SaveUserInfo();
    H::ReEncodeData();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    H::DataSave();
}

void RaceListF::ClassInit()
{
    gRaceNoListValue = 0;
    gStartRaceCard = false;
    gFindPlayer = false;
    gSelectChooseJockey = false;
    gEntryFeePaid = 0;
    gServerSec = 0;
    gServerStandNo = 0;
    gServerRaceNo = "";
    gOnlineUserID = vx::New<vx::Array<int64_t>>(9);
    gOnlineHorseStr = vx::New<vx::Array<vx::String>>(9);
}

namespace
{
const bool kRaceListFClassInitialised = (RaceListF::ClassInit(), true);
}

VX_REGISTER_CLASS(RaceListF, "", "Assembly-CSharp.dll")
{
    (void)kRaceListFClassInitialised;
    VX_FIELD(gRaceNoListValue);
    VX_FIELD(gStartRaceCard);
    VX_FIELD(gFindPlayer);
    VX_FIELD(gSelectChooseJockey);
    VX_METHOD(ConfirmCheckData);
    VX_METHOD(Start);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_METHOD(RegisterCheckSave);
    VX_METHOD(ReadyRun);
    VX_METHOD(FindPlayerProcess);
    VX_FIELD(gServerSec);
    VX_FIELD(gServerStandNo);
    VX_FIELD(gServerRaceNo);
    VX_FIELD(gOnlineUserID);
    VX_FIELD(gOnlineHorseStr);
}
