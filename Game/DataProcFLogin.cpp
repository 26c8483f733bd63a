// DataProcF log-in: the log-in request with the player's summary, the
// log-in reply for a new, a taken-over and a known account, the horse
// record that a reply carries, and the dated events of the log-in and
// events replies.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "Game/AdmobF.h"
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/HorseInfoF.h"
#include "Game/LangF.h"
#include "Game/MsgBoxF.h"
#include "Game/NetF.h"
#include "Game/TxtF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;

// Positions 4 to 26 of a new or taken-over account (the two server pages
// at 2 and 3 are shown at the end).
const Position kNewAccount[] = {
    L(4, H::gUserID), T(5, PubF::gAdmobID), I(6, H::gUserRegInfoCoin), I(7, H::gUserRegFBCoin),
    I(9, H::gPostFBGetCreditsTime), I(10, D::gLoginPort), I(11, D::gBuyHorsePort), I(13, D::gRecordPort),
    I(14, D::gOtherPort), I(15, D::gRacingPort), T(16, D::gRacingIP), T(17, H::gUserLoginID),
    T(18, H::gUserPWD), T(19, H::gUserFacebookID), T(20, PubF::gInfoLink), T(22, PubF::gNewInfoUpdateDate),
    T(23, PubF::gNewEventUpdateDate), I(24, PubF::gStopIOSZera), I(25, PubF::gStopAndroidZera)};

// Positions 27 to 76 of a taken-over account.
const Position kTakenOver[] = {
    N(27, H::gUserName), L(28, H::gCoin), L(29, H::gUserINT), L(30, H::gUserG1), L(31, H::gUserG2),
    L(32, H::gUserG3), L(33, H::gUserFirst), L(34, H::gUserSecond), L(35, H::gUserThird), L(36, H::gUserLost),
    L(37, H::gUserJINT), L(38, H::gUserJG1), L(39, H::gUserJG2), L(40, H::gUserJG3), L(41, H::gUserJFirst),
    L(42, H::gUserJSecond), L(43, H::gUserJThird), L(44, H::gUserJLost), I(45, H::gUserChampINT),
    I(46, H::gUserChampG1), I(47, H::gUserChampG2), I(48, H::gUserChampG3), I(49, H::gUserChampFirst),
    I(50, H::gUserChampSecond), I(51, H::gUserChampThird), I(52, H::gUserChampLost), I(53, H::gUserChampJINT),
    I(54, H::gUserChampJG1), I(55, H::gUserChampJG2), I(56, H::gUserChampJG3), I(57, H::gUserChampJFirst),
    I(58, H::gUserChampJSecond), I(59, H::gUserChampJThird), I(60, H::gUserChampJLost), T(61, H::gUserOldSave),
    M(62, H::gUserCupChampStartDate), M(63, H::gUserCupChampEndDate), I(64, H::gUserCupChampINT),
    I(65, H::gUserCupChampG1), I(66, H::gUserCupChampG2), I(67, H::gUserCupChampG3),
    I(68, H::gUserCupChampCurTotal), T(69, H::gUserCupChampStr), I(70, H::gUserCupChampJINT),
    I(71, H::gUserCupChampJG1), I(72, H::gUserCupChampJG2), I(73, H::gUserCupChampJG3),
    I(74, H::gUserCupChampCurJTotal), T(75, H::gUserCupChampJStr), I(76, H::gUserLOCID)};

// Positions 1 to 63 of a known account (the credits to add at 2 and the
// server pages at 13 and 14 are applied later, the member id and password
// at 36 and 37 only in their issued form).
const Position kKnownAccount[] = {
    L(1, H::gCoin), I(3, D::gLoginPort), I(4, D::gBuyHorsePort), I(6, D::gRecordPort), I(7, D::gOtherPort),
    I(8, D::gRacingPort), T(9, D::gRacingIP), L(10, H::gUserRank), L(11, H::gUserJRank), L(12, H::gUserID),
    T(15, PubF::gAdmobID), I(16, H::gUserRegInfoCoin), I(17, H::gUserRegFBCoin), I(19, H::gPostFBGetCreditsTime),
    I(20, H::gUserChampINT), I(21, H::gUserChampG1), I(22, H::gUserChampG2), I(23, H::gUserChampG3),
    I(24, H::gUserChampFirst), I(25, H::gUserChampSecond), I(26, H::gUserChampThird), I(27, H::gUserChampLost),
    I(28, H::gUserChampJINT), I(29, H::gUserChampJG1), I(30, H::gUserChampJG2), I(31, H::gUserChampJG3),
    I(32, H::gUserChampJFirst), I(33, H::gUserChampJSecond), I(34, H::gUserChampJThird),
    I(35, H::gUserChampJLost), T(38, H::gUserFacebookID),
    T(39, PubF::gInfoLink), T(41, PubF::gNewInfoUpdateDate), T(42, PubF::gNewEventUpdateDate),
    I(43, PubF::gStopIOSZera), I(44, PubF::gStopAndroidZera), M(49, H::gUserCupChampStartDate),
    M(50, H::gUserCupChampEndDate), I(51, H::gUserCupChampINT), I(52, H::gUserCupChampG1),
    I(53, H::gUserCupChampG2), I(54, H::gUserCupChampG3), I(55, H::gUserCupChampCurTotal),
    T(56, H::gUserCupChampStr), I(57, H::gUserCupChampJINT), I(58, H::gUserCupChampJG1),
    I(59, H::gUserCupChampJG2), I(60, H::gUserCupChampJG3), I(61, H::gUserCupChampCurJTotal),
    T(62, H::gUserCupChampJStr), I(63, H::gUserLOCID)};

// The twelve silk values in the order of a silks record.
int32_t* const kSilks[] = {&H::gUserCapStyle,     &H::gUserCapColour0,    &H::gUserCapColour1,
                           &H::gUserCapColour2,   &H::gUserBodyStyle,     &H::gUserBodyColour0,
                           &H::gUserBodyColour1,  &H::gUserBodyColour2,   &H::gUserSleeveStyle,
                           &H::gUserSleeveColour0, &H::gUserSleeveColour1, &H::gUserSleeveColour2};

// The longest password kept: the server issues twenty characters, and the
// password goes back with every log-in.
constexpr int32_t kMaxPasswordLength = 64;

// Whether a member id and password are what the server issues for the
// user id: five letters or digits, a point and the user id; a password of
// letters and digits. A damaged one kept would fail the next log-in, or
// make it a second account that overwrites the stable.
bool IssuedAccount(const vx::String& member, const vx::String& password, int64_t userID)
{
    const vx::String number = PubF::CStr(userID);
    return userID > 0 && PubF::CheckMemberID(member) && member.Length() <= 20 &&
           member.Length() == 6 + number.Length() && PubF::inStr(PubF::Left(member, 5), ".") < 1 &&
           PubF::Mid(member, 6, 1) == vx::String(".") && PubF::Mid(member, 7, number.Length()) == number &&
           password.Length() > 0 && password.Length() <= kMaxPasswordLength && PubF::CheckPassword(password);
}

void ApplyLocation()
{
    if (H::gUserLOCID > 0)
    {
        PubF::gLang = H::getLocationLang(H::gUserLOCID);
        H::ChangeLang();
        H::SaveSetting();
    }
}

void RandomSilks()
{
    const auto fields = PubF::getData2(ComHorseF::RandomShirt(), PubF::gSep);
    for (int32_t k = 0; k < 12; ++k)
        *kSilks[k] = vx::Variant(PubF::ArrayNum(fields, k)).ToInt32();
    H::gUserPrepareShirt = true;
}

void ShowBanner()
{
    AdmobF::Admob_init(PubF::gAdmobID);
    AdmobF::Admob_createBanner(1);
    AdmobF::Admob_showBanner();
    H::ScheduleNotification();
}

// The horses of slots 1 on whose stored records read back whole, when
// this start found them without the user record: the horses of a stable
// that lost its account with a damaged save. A fresh stable's slots hold
// no horse record, and a stable whose user record is whole (a new account
// asked for on purpose) keeps none.
int32_t StoredHorsesKept()
{
    if (!H::gUserRecordLost)
        return 0;
    int32_t kept = 0;
    while (kept < H::gUserNoofHorse && kept + 1 < H::HorseSlots() &&
           H::PeekRecord((*H::gSaveHorseKey)[kept + 1], H::RecordKind::Horse).Length() > 0)
        ++kept;
    return kept;
}

void NewAccount(bool takenOver)
{
    const int32_t countAt = takenOver ? 78 : 28;
    if (!NumbersAt({1, 4, countAt}) || (takenOver && !NumbersAt({28})) || !HorseComplete(AfterEventList(countAt)))
    {
        D::RefuseReply("U01", "(a new account without its layout or its horse)");
        return;
    }
    if (!IssuedAccount(D::FieldText(17), D::FieldText(18), D::FieldLong(4)))
    {
        D::RefuseReply("U01", "(a new account without a member id and password of the issued form)");
        return;
    }
    // A new account over a stable whose account record was lost with a
    // damaged save: the horses it still reads are the player's, and the
    // account's own horse goes in the slot after them (none when the
    // stable is full), never over one of them.
    const int32_t kept = StoredHorsesKept();
    const int32_t slot = kept + 1;
    H::gUserRecordLost = false;
    H::gCoin = 0;
    H::gCredits = D::FieldLong(1);
    H::gTempCredits = 0;
    H::gRetireHorse = 0;
    for (int64_t* total : kCareerTotals)
        *total = 0;
    H::gUserNoofHorse = slot < H::HorseSlots() ? slot : kept;
    const vx::String page3 = D::FieldName(2);
    const vx::String page4 = D::FieldName(3);
    Apply(kNewAccount);
    H::gPostFBGetCreditsTimeBK = PlusHundred(H::gPostFBGetCreditsTime);
    if (takenOver)
    {
        Apply(kTakenOver);
        ApplyLocation();
    }
    const int32_t horseAt = D::getEventList(countAt);
    if (slot < H::HorseSlots())
        D::FillNewHorse(PubF::gArr, horseAt, slot);
    if (kept > 0)
        H::NoteStoreDamage("A new account over a stable of " + std::to_string(kept) +
                           " stored horses: they are kept, and the account's horse " +
                           (slot < H::HorseSlots() ? "goes to slot " + std::to_string(slot) : std::string("has no slot")));
    RandomSilks();
    H::SaveUserRecordStr();
    H::ChangeCurHORNo(1);
    H::CalHorseListStartNo();
    if (slot < H::HorseSlots())
        H::SaveHorseInfo(slot);
    D::SaveProfile(true);
    H::gHorseChamp = H::CheckHorseChamp(H::gCurHORNo);
    H::gRefreshButton = false;
    MsgBoxF::ShowInfo(TxtF::MSG_NewUser1);
    (*MsgBoxF::gMessage)[2] = TxtF::MSG_NewUser2;
    if (page3.Length() != 0)
        (*MsgBoxF::gMessage)[3] = page3;
    if (page4.Length() != 0)
        (*MsgBoxF::gMessage)[4] = page4;
    ShowBanner();
}

void KnownAccount()
{
    if (!NumbersAt({1, 2, 12, 68}) || AfterEventList(68) > PubF::gArr->Count())
    {
        D::RefuseReply("U01", "(a known account without its layout)");
        return;
    }
    D::ReloadCredits();
    Apply(kKnownAccount);
    const vx::String member = D::FieldText(36);
    const vx::String password = D::FieldText(37);
    if (IssuedAccount(member, password, H::gUserID))
    {
        H::gUserLoginID = member;
        H::gUserPWD = password;
    }
    else
        LogString("U01: the member id and password of the reply are not of the issued form; the stored ones are kept");
    H::gPostFBGetCreditsTimeBK = PlusHundred(H::gPostFBGetCreditsTime);
    ApplyLocation();
    const int64_t credits = CreditAmount(D::FieldLong(2));
    const vx::String page1 = D::FieldName(13);
    const vx::String page2 = D::FieldName(14);
    D::getEventList(68);
    H::AddCredit(credits);
    H::gTempCredits = 0;
    H::gRetireHorse = 0;
    if (std::all_of(std::begin(kSilks), std::end(kSilks), [](const int32_t* silk) { return *silk == 0; }))
        RandomSilks();
    SaveMarkedRaceRecords();
    D::SaveProfile(true);
    H::gRefreshButton = false;
    H::gHorseChamp = H::CheckHorseChamp(H::gCurHORNo);
    if (page1.Length() != 0)
        MsgBoxF::ShowInfo(page1);
    if (page2.Length() != 0)
        (*MsgBoxF::gMessage)[2] = page2;
    ShowBanner();
}
}

void DataProcF::UserLogin()
{
    H::getSystemInfo();
    H::getSecurityInfo();
    H::getUserInfo();
    H::getUserCredits();
    H::getUserRecord(0);
    H::getUserJRecord(0);
    H::getAllHorse();
    H::getUserRecordStr();
    NewCheckKey();
    if (H::gTempCredits > 99999)
        H::gTempCredits = 0;
    if (H::gRetireHorse > 99999)
        H::gRetireHorse = 0;
    ClampCareerTotals();
    H::SaveUserRecordStr();
    TakeDeviceID();

    Payload payload;
    payload.Noise().Add(PubF::gVersion).Add(PubF::gLang).Add(PubF::gDeviceID).Add(PubF::Left(PubF::gDevice, 50));
    payload.Add(PubF::gDeviceType).Add(H::gUserLoginID).Add(H::gUserPWD);
    payload.Add(PubF::CheckisEnglish(H::gUserName) ? H::gUserName : PubF::gStrToUTF8(H::gUserName));
    payload.Noise().Add("Start").Add(H::gCredits).Add(H::gUserNoofHorse);
    for (const int64_t* total : kCareerTotals)
        payload.Add(*total);
    payload.Add(H::gUserNoofFullWin).Add(H::gTempCredits).Noise().Add(H::gRetireHorse).Add(H::gUserID);
    payload.Add("End").Check().Noise();

    const vx::String frame = Frame("U01L", payload);
    const int32_t port = gOtherPort > 0 ? gOtherPort : ChoosePort(gLoginPort, LangF::gDefaultLoginPort, 10);
    NetF::NetConnect(LangF::gSysIPAddress, port, frame, 30);
}

void DataProcF::Result_UserLogin(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogString("lError=" + status.ToUTF8());
    if (status == vx::String("N") || status == vx::String("R"))
    {
        SplitFields();
        NewAccount(status == vx::String("R"));
    }
    else if (status == vx::String(""))
    {
        SplitFields();
        KnownAccount();
    }
    else if (status == vx::String("V"))
    {
        H::gRefreshButton = true;
        H::gCoin = 0;
        ShowVersion();
    }
    else if (status == vx::String("E"))
    {
        H::gRefreshButton = true;
        H::gCoin = 0;
        SplitFields();
        const vx::String code = FieldText(0);
        if (code == vx::String("B"))
            ShowMessage(TxtF::MSG_AccountBlock);
        else if (code == vx::String("1"))
            ShowMessage(TxtF::MSG_SystemError);
    }
    else if (status == vx::String("C"))
    {
        H::gRefreshButton = true;
        H::gCoin = 0;
        ShowMessage(TxtF::MSG_LoginFault1);
        (*MsgBoxF::gMessage)[2] = TxtF::MSG_LoginFault2;
        LogString("Login Time out");
    }
}

// --- Horse record from a reply ------------------------------------------------

void DataProcF::FillNewHorse(const vx::Ref<GameArray>& lArr, int32_t lStart, int32_t lSlot)
{
    if (lSlot < 1 || lSlot >= H::HorseSlots() || lStart < 0)
        return;
    const int32_t s = lStart;
    auto number = [&](int32_t offset) {
        return s > std::numeric_limits<int32_t>::max() - offset
                   ? 0
                   : vx::Variant(PubF::ArrayNum(lArr, s + offset)).ToInt32();
    };
    auto text = [&](int32_t offset, bool decode) {
        return s > std::numeric_limits<int32_t>::max() - offset ? vx::String("")
                                                                 : PubF::ArrayStr(lArr, s + offset, decode);
    };
    auto at = [lSlot](auto& array) -> auto& { return (*array)[lSlot]; };
    // A damaged reply's numbers are held to their fields' ranges: a
    // starting value of -2147483648 would overflow the race's sums.
    auto held = [&](vx::Ref<vx::Array<int32_t>>& array, int32_t offset) {
        at(array) = H::HeldHorseValue(array, number(offset));
    };
    at(H::gHORName) = PubF::CStr(PubF::gLang) + text(0, true);
    held(H::gHORGrade, 1);
    held(H::gHORPoint, 2);
    held(H::gHORAge, 3);
    at(H::gHORAgeRace) = 0;
    at(H::gHORAgeTrain) = 0;
    at(H::gHORSex) = text(4, false);
    at(H::gHORPeriod) = text(5, false);
    held(H::gHORWeight, 6);
    held(H::gHORBWeight1, 7);
    held(H::gHORBWeight2, 8);
    held(H::gHORStarting, 9);
    held(H::gHORTurnRound, 10);
    held(H::gHORControl, 11);
    held(H::gHORBMaxSpeed, 12);
    held(H::gHORMaxSpeed, 13);
    held(H::gHORBTopPower, 14);
    held(H::gHORTopPower, 15);
    at(H::gHORAddMaxSpeed) = 0;
    at(H::gHORAddTopPower) = 0;
    held(H::gHORDistance, 16);
    held(H::gHORMinDistance, 17);
    held(H::gHORMaxDistance, 18);
    held(H::gHORRunningMethod, 19);
    at(H::gHORGoodRM) = text(20, false);
    held(H::gHORRMPos, 21);
    held(H::gHORHR, 22);
    held(H::gHORHair, 23);
    for (auto* equipment : {&H::gHORHA, &H::gHORHB, &H::gHORHC, &H::gHORHD})
        at(*equipment) = 0;
    for (auto* level : {&H::gHORItemALevel, &H::gHORItemBLevel, &H::gHORItemCLevel, &H::gHORItemDLevel})
        at(*level) = 1;
    for (auto* count : {&H::gHORG1, &H::gHORG2, &H::gHORG3, &H::gHORINT, &H::gHORFirst, &H::gHORSecond,
                        &H::gHORThird, &H::gHORFourth, &H::gHORLost, &H::gHORRunDerby, &H::gHORisRacing,
                        &H::gHORStatus, &H::gHORCurTrain, &H::gHORWHSNo, &H::gHORHorseChampType})
        at(*count) = 0;
    at(H::gHORFather) = text(24, true);
    at(H::gHORMother) = text(25, true);
    held(H::gHORAllowTrain, 26);
    held(H::gHORBAllowTrain, 27);
    at(H::gHORSpecialTrain) = "";
    at(H::gHORTrainFinishTime) = "";
    at(H::gHORWinCupRace) = "";
    held(H::gHORID, 28);
    at(H::gHORBornDate) = text(29, false);
    at(H::gHORHorseChampRndNo) = text(30, false);
    held(H::gHORFoot, 31);
    for (auto* champ : {&H::gHORHorseChampStr1, &H::gHORHorseChampStr2, &H::gHORHorseChampStr3,
                        &H::gHORHorseChampStr4, &H::gHORHorseChampJStr1, &H::gHORHorseChampJStr2,
                        &H::gHORHorseChampJStr3, &H::gHORHorseChampJStr4})
        at(*champ) = "";
}

// --- Dated events -------------------------------------------------------------

int32_t DataProcF::getEventList(int32_t p)
{
    for (int32_t i = 1; i <= 10; ++i)
    {
        (*H::gEventStartDate)[i] = "";
        (*H::gEventEndDate)[i] = "";
        (*H::gEventEvent)[i] = 0;
    }
    const int64_t n = FieldLong(p);
    // The slots hold ten events; later ones are passed over.
    const int32_t kept = int32_t(std::clamp<int64_t>(n, 0, 10));
    int32_t position = p + 1;
    for (int32_t k = 1; k <= kept; ++k, position += 5)
    {
        (*H::gEventStartDate)[k] = FieldText(position);
        (*H::gEventEndDate)[k] = FieldText(position + 1);
        (*H::gEventEvent)[k] = FieldInt(position + 2);
        const double toStart = FieldNumber(position + 3);
        const int64_t toEnd = FieldLong(position + 4);
        (*H::gEventActualStartDate)[k] = AddMinutes(DateTime::Now(), toStart);
        (*H::gEventActualEndDate)[k] = AddMinutes(DateTime::Now(), double(toEnd));
    }
    const int64_t after = AfterEventList(p);
    return int32_t(std::min<int64_t>(after, std::numeric_limits<int32_t>::max()));
}

void DataProcF::getEvents()
{
    NewCheckKey();
    Payload payload;
    payload.Noise().Noise().Noise().Noise().Check();
    const vx::String frame = Frame(gConnectType, payload);
    ChoosePort(gRecordPort, LangF::gDefaultRecordPort);
    NetF::NetConnect(LangF::gSysIPAddress, gOtherPort, frame, 30);
}

void DataProcF::Result_getEvents(const vx::String& lData)
{
    if (Status(lData) != vx::String(""))
        return;
    SplitFields();
    PubF::gNewInfoUpdateDate = FieldText(0);
    PubF::gNewEventUpdateDate = FieldText(1);
    getEventList(2);
}
