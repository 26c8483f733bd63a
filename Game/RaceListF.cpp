// RaceListF's accepted race entry and its withdrawal, the entry conditions
// of the programme's races, the class initialiser and script registration.
#include "Game/RaceListF.h"

#include <vector>

#include "Game/ComHorseF.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"

namespace
{
using H = HorseInfoF;

int32_t RaceField(int32_t race, int32_t field)
{
    return vx::Variant(PubF::Val(ComHorseF::getRaceListValue(race, field))).ToInt32();
}

// The race's entry conditions: its field 10 cut at "/" (the text after
// the last "/" is no condition).
std::vector<vx::String> ConditionTokens(int32_t race)
{
    std::vector<vx::String> tokens;
    const vx::String field = ComHorseF::getRaceListValue(race, 10);
    int32_t from = 1;
    for (int32_t at; (at = PubF::inStr(PubF::Mid(field, from, PubF::Len(field)), "/")) > 0; from += at)
        tokens.push_back(PubF::Mid(field, from, at - 1));
    return tokens;
}

template <class T>
T HorseValue(const vx::Ref<vx::Array<T>>& field, int32_t horse)
{
    return field && horse >= 1 && horse < field->Length() ? (*field)[horse] : T();
}

// The horse has won the race: its won-race list holds the race's two
// digits as one of its entries.
bool HasWonRace(int32_t horse, int32_t race)
{
    const vx::String won = HorseValue(H::gHORWinCupRace, horse);
    const vx::String wanted = PubF::Right(vx::String("0") + PubF::CStr(race), 2);
    for (int32_t at = 1; at + 1 <= PubF::Len(won); at += 2)
        if (PubF::Mid(won, at, 2) == wanted)
            return true;
    return false;
}

// The records an entry changes, saved together: the horse's (when the
// current horse is one of the stable), the user's, the security record
// and the system settings.
void SaveEntryRecords(int32_t horse)
{
    if (horse >= 1 && horse < H::HorseSlots())
        H::SaveHorseInfo(horse);
    H::SaveUserInfo();
    H::ReEncodeData();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    H::DataSave();
}

// One condition: the test a horse must pass and the reason shown when it
// does not, and the condition's short text.
struct Condition
{
    const char* token;
    bool (*passes)(int32_t horse);
    TxtF::TextArray* refusal;
    // The text of the short description: a text field, else element 1 of
    // a refusal's lines.
    vx::String* text;
    TxtF::TextArray* textLines;
};

const Condition kConditions[] = {
    {"1G3", [](int32_t h) { return HorseValue(H::gHORG3, h) > 0; }, &TxtF::IRE_Win1G3, nullptr, &TxtF::IRE_Win1G3},
    {"1GI", [](int32_t h) { return HorseValue(H::gHORG1, h) > 0; }, &TxtF::IRE_Win1G1, nullptr, &TxtF::IRE_Win1G1},
    {"3GI", [](int32_t h) { return HorseValue(H::gHORG1, h) >= 3; }, &TxtF::IRE_Win3G1, nullptr, &TxtF::IRE_Win3G1},
    {"3W", [](int32_t h) { return HorseValue(H::gHORFirst, h) >= 3; }, &TxtF::IRE_Win3W, &TxtF::TXT_Win3, nullptr},
    {"100R", [](int32_t h) { return HorseValue(H::gHORPoint, h) >= 100; }, &TxtF::IRE_Point100, &TxtF::TXT_Rating100,
     nullptr},
    {"130R", [](int32_t h) { return HorseValue(H::gHORPoint, h) >= 130; }, &TxtF::IRE_Point130, &TxtF::TXT_Rating130,
     nullptr},
    {"R16", [](int32_t h) { return HasWonRace(h, 16); }, &TxtF::IRE_WinRace16, &TxtF::TXT_Race16, nullptr},
    {"R22", [](int32_t h) { return HasWonRace(h, 22); }, &TxtF::IRE_WinRace22, &TxtF::TXT_Race22, nullptr},
    {"R25", [](int32_t h) { return HasWonRace(h, 25); }, &TxtF::IRE_WinRace25, &TxtF::TXT_Race25, nullptr},
    {"R30", [](int32_t h) { return HasWonRace(h, 30); }, &TxtF::IRE_WinRace30, &TxtF::TXT_Race30, nullptr},
    // The Derby's: exactly four years old (its own reason), and never run
    // in race 45 before (another).
    {"A4", [](int32_t h) { return HorseValue(H::gHORAge, h) == 4; }, &TxtF::IRE_Age4, &TxtF::TXT_A4, nullptr},
    {"A4", [](int32_t h) { return HorseValue(H::gHORRunDerby, h) == 0; }, &TxtF::IRE_RunDerby, nullptr, nullptr},
};
}  // namespace

bool RaceListF::HorseDistanceFits(int32_t lHorseDistance, int32_t lRaceDistance)
{
    return lHorseDistance == lRaceDistance || (lRaceDistance == 1650 && lHorseDistance >= 1600 && lHorseDistance <= 1800);
}

int32_t RaceListF::DistanceBand(int32_t lDistance)
{
    switch (lDistance)
    {
    case 1000:
    case 1200:
        return 1;
    case 1400:
    case 1600:
        return 2;
    case 1800:
    case 2000:
    case 2400:
        return 3;
    default:
        return 0;
    }
}

vx::Ref<vx::Array<vx::String>> RaceListF::RaceCondition(int32_t lRaceNo)
{
    const int32_t horse = H::gCurHORNo;
    if (!HorseDistanceFits(HorseValue(H::gHORDistance, horse), RaceField(lRaceNo, 4)))
        return TxtF::IRE_NoValidDistance;
    // A condition the list does not know is passed over.
    for (const vx::String& token : ConditionTokens(lRaceNo))
        for (const Condition& condition : kConditions)
            if (token == vx::String(condition.token) && !condition.passes(horse))
                return *condition.refusal;
    return nullptr;
}

vx::String RaceListF::getConditionDesc(int32_t lRaceNo)
{
    vx::String text = "";
    for (const vx::String& token : ConditionTokens(lRaceNo))
        for (const Condition& condition : kConditions)
        {
            if (token != vx::String(condition.token) || (condition.text == nullptr && condition.textLines == nullptr))
                continue;
            const vx::String part = condition.text != nullptr ? *condition.text : (**condition.textLines)[1];
            text = PubF::Len(text) == 0 ? part : text + vx::String(" / ") + part;
        }
    return text;
}

void RaceListF::ConfirmCheckData()
{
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
    SaveEntryRecords(horse);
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
    H::getUserCredits();
    H::AddCredit(gEntryFeePaid);
    gEntryFeePaid = 0;
    const int32_t horse = H::gCurHORNo;
    if (horse >= 1 && horse < H::HorseSlots())
        (*H::gHORisRacing)[horse] = 0;
    SaveEntryRecords(horse);
}

void RaceListF::ClassInit()
{
    gRaceNoListValue = 0;
    gStartRaceCard = false;
    gFindPlayer = false;
    gSelectChooseJockey = false;
    gEntryFeePaid = 0;
    gRLDistance = 1;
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
    VX_FIELD(gRLDistance);
    VX_METHOD(RaceCondition);
    VX_METHOD(getConditionDesc);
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
