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
#include "Game/Messages/AccountMessages.h"
#include "Game/MsgBoxF.h"
#include "Game/NetF.h"
#include "Game/TxtF.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;

using NewReply = messages::LogIn::NewReply;
using TakenOverReply = messages::LogIn::TakenOverReply;
using KnownReply = messages::LogIn::KnownReply;

// A new or taken-over account's fields (the welcome message's pages are
// shown at the end).
const Position kNewAccount[] = {
    L(NewReply::kUserId, H::gUserID), T(NewReply::kAdId, PubF::gAdmobID),
    I(NewReply::kRegInfoCoin, H::gUserRegInfoCoin), I(NewReply::kRegFbCoin, H::gUserRegFBCoin),
    I(NewReply::kPostCreditsTime, H::gPostFBGetCreditsTime), I(NewReply::kLoginPort, D::gLoginPort),
    I(NewReply::kBuyHorsePort, D::gBuyHorsePort), I(NewReply::kRecordPort, D::gRecordPort),
    I(NewReply::kOtherPort, D::gOtherPort), I(NewReply::kRacingPort, D::gRacingPort),
    T(NewReply::kRacingAddress, D::gRacingIP), T(NewReply::kMemberId, H::gUserLoginID),
    T(NewReply::kPassword, H::gUserPWD), T(NewReply::kSocialId, H::gUserFacebookID),
    T(NewReply::kInfoLink, PubF::gInfoLink), T(NewReply::kNewsStamp, PubF::gNewInfoUpdateDate),
    T(NewReply::kEventStamp, PubF::gNewEventUpdateDate), I(NewReply::kStopIOSZera, PubF::gStopIOSZera),
    I(NewReply::kStopAndroidZera, PubF::gStopAndroidZera)};

// A taken-over account's own fields beside its totals, counters and cup
// record.
const Position kTakenOver[] = {
    N(TakenOverReply::kName, H::gUserName), L(TakenOverReply::kCoins, H::gCoin),
    T(TakenOverReply::kOldSave, H::gUserOldSave), M(TakenOverReply::kCupStart, H::gUserCupChampStartDate),
    M(TakenOverReply::kCupEnd, H::gUserCupChampEndDate), I(TakenOverReply::kLocation, H::gUserLOCID)};

// A known account's fields beside its counters and cup record (the credits
// granted and the message's pages are applied later, the member id and
// password only in their issued form).
const Position kKnownAccount[] = {
    L(KnownReply::kCoins, H::gCoin), I(KnownReply::kLoginPort, D::gLoginPort),
    I(KnownReply::kBuyHorsePort, D::gBuyHorsePort), I(KnownReply::kRecordPort, D::gRecordPort),
    I(KnownReply::kOtherPort, D::gOtherPort), I(KnownReply::kRacingPort, D::gRacingPort),
    T(KnownReply::kRacingAddress, D::gRacingIP), L(KnownReply::kWorldRank, H::gUserRank),
    L(KnownReply::kJockeyRank, H::gUserJRank), L(KnownReply::kUserId, H::gUserID),
    T(KnownReply::kAdId, PubF::gAdmobID), I(KnownReply::kRegInfoCoin, H::gUserRegInfoCoin),
    I(KnownReply::kRegFbCoin, H::gUserRegFBCoin), I(KnownReply::kPostCreditsTime, H::gPostFBGetCreditsTime),
    T(KnownReply::kSocialId, H::gUserFacebookID), T(KnownReply::kInfoLink, PubF::gInfoLink),
    T(KnownReply::kNewsStamp, PubF::gNewInfoUpdateDate), T(KnownReply::kEventStamp, PubF::gNewEventUpdateDate),
    I(KnownReply::kStopIOSZera, PubF::gStopIOSZera), I(KnownReply::kStopAndroidZera, PubF::gStopAndroidZera),
    M(KnownReply::kCupStart, H::gUserCupChampStartDate), M(KnownReply::kCupEnd, H::gUserCupChampEndDate),
    I(KnownReply::kLocation, H::gUserLOCID)};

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
    // For user id 1234 the member id must be ten characters, such as "ab3de.1234": no point among
    // the first five, a point as the sixth, and the number from the seventh on. The limit of 20
    // leaves room for an id of 14 digits.
    const vx::String number = PubF::CStr(userID);
    return userID > 0 && PubF::CheckMemberID(member) && member.Length() <= 20 &&
           member.Length() == 6 + number.Length() && PubF::inStr(PubF::Left(member, 5), ".") < 1 &&
           PubF::Mid(member, 6, 1) == vx::String(".") && PubF::Mid(member, 7, number.Length()) == number &&
           password.Length() > 0 && password.Length() <= kMaxPasswordLength && PubF::CheckPassword(password);
}

void ApplyLocation()
{
    // A location of 0 or less leaves the player's language alone. Callers run this after Apply has
    // filled gUserLOCID; earlier it would act on the former location.
    if (H::gUserLOCID > 0)
    {
        PubF::gLang = H::getLocationLang(H::gUserLOCID);
        H::ChangeLang();
        H::SaveSetting();
    }
}

void RandomSilks()
{
    // The twelve fields of the random shirt are taken by position, so field 0 goes to the cap
    // style and field 11 to the last sleeve colour. Reordering kSilks would mix styles with
    // colours.
    const auto fields = PubF::getData2(ComHorseF::RandomShirt(), PubF::gSep);
    for (int32_t k = 0; k < 12; ++k)
        *kSilks[k] = vx::Variant(PubF::ArrayNum(fields, k)).ToInt32();
    H::gUserPrepareShirt = true;
}

void ShowBanner()
{
    // The banner uses the ad id that the log-in reply has just filled in, which is why both
    // account paths call this last.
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
    // Counting starts at slot 1 and ends at the first record that reads empty. With five horses on
    // record and slot 3 unreadable, the answer is 2. The second condition keeps the index inside
    // the slots.
    int32_t kept = 0;
    while (kept < H::gUserNoofHorse && kept + 1 < H::HorseSlots() &&
           H::PeekRecord((*H::gSaveHorseKey)[kept + 1], H::RecordKind::Horse).Length() > 0)
        ++kept;
    return kept;
}

void NewAccount(bool takenOver)
{
    // The event list stands at a different place in the two forms of the reply, while the credits,
    // user id, member id and password are read at the same positions for both.
    const int32_t countAt = takenOver ? TakenOverReply::kEvents : NewReply::kEvents;
    // Everything is checked before the first assignment, so a damaged reply leaves the stable as
    // it was. The horse is looked for right behind the event list, where getEventList will later
    // point.
    if (!NumbersAt({NewReply::kCredits, NewReply::kUserId, countAt}) ||
        (takenOver && !NumbersAt({TakenOverReply::kCoins})) || !HorseComplete(AfterEventList(countAt)))
    {
        D::RefuseReply("U01", "(a new account without its layout or its horse)");
        return;
    }
    if (!IssuedAccount(D::FieldText(NewReply::kMemberId), D::FieldText(NewReply::kPassword),
                       D::FieldLong(NewReply::kUserId)))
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
    // The mark is cleared only after StoredHorsesKept has read it. From here on the stable has an
    // account again, and another new account would keep no horses.
    H::gUserRecordLost = false;
    // Coins and career totals start from zero for both forms; a taken-over account then gets its
    // own from the reply. Zeroing after Apply would wipe them.
    H::gCoin = 0;
    H::gCredits = D::FieldLong(NewReply::kCredits);
    H::gTempCredits = 0;
    H::gRetireHorse = 0;
    for (int64_t* total : kCareerTotals)
        *total = 0;
    // With 11 slots, numbered 0 to 10, and 3 horses kept, the new horse takes slot 4 and the
    // stable counts 4. With 10 kept, slot 11 does not exist, so the count stays at 10.
    H::gUserNoofHorse = slot < H::HorseSlots() ? slot : kept;
    const vx::String page3 = D::FieldName(NewReply::kPage3);
    const vx::String page4 = D::FieldName(NewReply::kPage4);
    Apply(kNewAccount);
    // The backup is worked out from the value just applied, so it has to follow Apply.
    H::gPostFBGetCreditsTimeBK = PlusHundred(H::gPostFBGetCreditsTime);
    if (takenOver)
    {
        Apply(kTakenOver);
        ReadCareerTotals(TakenOverReply::kCareerTotals);
        ReadChampCounters(TakenOverReply::kChampCounters);
        // One cup record table serves both forms of account; the second argument says where that
        // block starts in this reply.
        Apply(kCupRecord, TakenOverReply::kCupRecord);
        ApplyLocation();
    }
    // Reading the events also yields the position of the horse record behind them, so this call
    // cannot be moved below FillNewHorse.
    const int32_t horseAt = D::getEventList(countAt);
    if (slot < H::HorseSlots())
        D::FillNewHorse(PubF::gArr, horseAt, slot);
    if (kept > 0)
        H::NoteStoreDamage("A new account over a stable of " + std::to_string(kept) +
                           " stored horses: they are kept, and the account's horse " +
                           (slot < H::HorseSlots() ? "goes to slot " + std::to_string(slot) : std::string("has no slot")));
    RandomSilks();
    H::SaveUserRecordStr();
    // Slot 1 becomes the current horse: the first of the kept ones, or the account's own horse
    // when none were kept.
    H::ChangeCurHORNo(1);
    H::CalHorseListStartNo();
    // Only the new horse needs storing; the kept ones still stand in their slots unchanged.
    if (slot < H::HorseSlots())
        H::SaveHorseInfo(slot);
    D::SaveProfile(true);
    H::gHorseChamp = H::CheckHorseChamp(H::gCurHORNo);
    H::gRefreshButton = false;
    // Pages 1 and 2 are fixed texts, and pages 3 and 4 come from the reply only when they are not
    // empty.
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
    // A known account's reply has no horse to check, but its event list must end within the reply.
    // Ending exactly at the last field is allowed.
    if (!NumbersAt({KnownReply::kCoins, KnownReply::kCreditGrant, KnownReply::kUserId, KnownReply::kEvents}) ||
        AfterEventList(KnownReply::kEvents) > PubF::gArr->Count())
    {
        D::RefuseReply("U01", "(a known account without its layout)");
        return;
    }
    // The credits are reloaded here, before AddCredit adds the grant further down, so that the
    // grant is added to the reloaded amount and not lost to the reload.
    D::ReloadCredits();
    Apply(kKnownAccount);
    ReadChampCounters(KnownReply::kChampCounters);
    Apply(kCupRecord, KnownReply::kCupRecord);
    const vx::String member = D::FieldText(KnownReply::kMemberId);
    const vx::String password = D::FieldText(KnownReply::kPassword);
    // The pair is tested against the user id that Apply has just taken from this same reply, so
    // the test must stay behind it. Both values are replaced or neither, since a member id with
    // another account's password could not log in.
    if (IssuedAccount(member, password, H::gUserID))
    {
        H::gUserLoginID = member;
        H::gUserPWD = password;
    }
    else
        LogString("U01: the member id and password of the reply are not of the issued form; the stored ones are kept");
    H::gPostFBGetCreditsTimeBK = PlusHundred(H::gPostFBGetCreditsTime);
    ApplyLocation();
    const int64_t credits = CreditAmount(D::FieldLong(KnownReply::kCreditGrant));
    const vx::String page1 = D::FieldName(KnownReply::kPage1);
    const vx::String page2 = D::FieldName(KnownReply::kPage2);
    D::getEventList(KnownReply::kEvents);
    H::AddCredit(credits);
    // UserLogin sent these two counts with the request. They are cleared now that the server has
    // answered, or the next log-in would report them a second time.
    H::gTempCredits = 0;
    H::gRetireHorse = 0;
    // Twelve zeros count as silks never chosen. A single value other than zero is enough to keep
    // the player's own.
    if (std::all_of(std::begin(kSilks), std::end(kSilks), [](const int32_t* silk) { return *silk == 0; }))
        RandomSilks();
    SaveMarkedRaceRecords();
    // The profile is saved after the credits, silks and counters have settled, so it holds their
    // final values.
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
    // All stored records are read first, because the request carries a summary of them: credits,
    // number of horses, career totals and the counts since the last log-in.
    H::getSystemInfo();
    H::getSecurityInfo();
    H::getUserInfo();
    H::getUserCredits();
    H::getUserRecord(0);
    H::getUserJRecord(0);
    H::getAllHorse();
    H::getUserRecordStr();
    NewCheckKey();
    // A count above the limit is dropped, not cut down: 99999 is sent as it is, while 100000
    // becomes 0.
    if (H::gTempCredits > 99999)
        H::gTempCredits = 0;
    if (H::gRetireHorse > 99999)
        H::gRetireHorse = 0;
    ClampCareerTotals();
    // Saving after the corrections keeps the stored record equal to what the request reports.
    H::SaveUserRecordStr();
    // The device id has to be taken before the payload below reads it.
    TakeDeviceID();

    using Q = messages::LogIn::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, PubF::gLang).At(Q::kDevice, PubF::gDeviceID);
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kDeviceType, PubF::gDeviceType);
    payload.At(Q::kMemberId, H::gUserLoginID).At(Q::kPassword, H::gUserPWD);
    // A name with other than English characters is converted to UTF-8 first; an English one goes
    // unchanged.
    payload.At(Q::kName, PubF::CheckisEnglish(H::gUserName) ? H::gUserName : PubF::gStrToUTF8(H::gUserName));
    payload.At(Q::kStart, "Start").At(Q::kCredits, H::gCredits).At(Q::kHorses, H::gUserNoofHorse);
    // The totals fill consecutive fields from kCareerTotals on, in the order of the table, so the
    // table's order is part of the message.
    for (int32_t k = 0; k < messages::kCareerTotals; ++k)
        payload.At(Q::kCareerTotals + k, *kCareerTotals[k]);
    payload.At(Q::kFullWins, H::gUserNoofFullWin).At(Q::kTempCredits, H::gTempCredits);
    payload.At(Q::kRetiredHorses, H::gRetireHorse).At(Q::kUserId, H::gUserID).At(Q::kEnd, "End");
    payload.Check(Q::kCheck).End(Q::kFields);

    const vx::String frame = Frame(messages::LogIn::kCode, payload);
    // A port already known in gOtherPort is used again; only while it is 0 or less is one chosen
    // from the login port and its default.
    const int32_t port = gOtherPort > 0 ? gOtherPort : ChoosePort(gLoginPort, LangF::gDefaultLoginPort, 10);
    NetF::NetConnect(LangF::gSysIPAddress, port, frame, 30);
}

void DataProcF::Result_UserLogin(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogString("lError=" + status.ToUTF8());
    // "N" is a new account and "R" a taken-over one. They share one path because the second form
    // only adds fields to the first.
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
        // Every outcome that fails the log-in turns the refresh button on and shows no coins, and
        // the successful paths turn the button off again.
        H::gRefreshButton = true;
        H::gCoin = 0;
        ShowVersion();
    }
    else if (status == vx::String("E"))
    {
        H::gRefreshButton = true;
        H::gCoin = 0;
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
        // Other codes show no text, though the button and the coins have already been changed.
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
    // Slot 0 is not a horse's place. A call with a slot or start out of range changes nothing and
    // gives no sign of it, so the caller has to test the slot itself, as NewAccount does.
    if (lSlot < 1 || lSlot >= H::HorseSlots() || lStart < 0)
        return;
    using F = messages::HorseForm;
    const int32_t s = lStart;
    auto number = [&](int32_t offset) {
        // The test is turned round so that the sum is never formed when it would overflow.
        // getEventList can return the largest int32_t as a start, and any offset above 0 then
        // gives 0 here and an empty text below.
        return s > std::numeric_limits<int32_t>::max() - offset
                   ? 0
                   : vx::Variant(PubF::ArrayNum(lArr, s + offset)).ToInt32();
    };
    auto text = [&](int32_t offset, bool decode) {
        return s > std::numeric_limits<int32_t>::max() - offset ? vx::String("")
                                                                 : PubF::ArrayStr(lArr, s + offset, decode);
    };
    // This returns a reference to the slot's element, so assigning to at(...) writes into the
    // array itself.
    auto at = [lSlot](auto& array) -> auto& { return (*array)[lSlot]; };
    // A damaged reply's numbers are held to their fields' ranges: a
    // starting value of -2147483648 would overflow the race's sums.
    auto held = [&](vx::Ref<vx::Array<int32_t>>& array, int32_t offset) {
        at(array) = H::HeldHorseValue(array, number(offset));
    };
    // The language number goes in front of the decoded name: language 2 and "Star" are stored as
    // "2Star". Code that shows a name has to leave that prefix out.
    at(H::gHORName) = PubF::CStr(PubF::gLang) + text(F::kName, true);
    held(H::gHORGrade, F::kGrade);
    held(H::gHORPoint, F::kPoint);
    held(H::gHORAge, F::kAge);
    // Fields that the reply does not carry are set as well, here and below, because the slot may
    // still hold the values of an earlier horse.
    at(H::gHORAgeRace) = 0;
    at(H::gHORAgeTrain) = 0;
    at(H::gHORSex) = text(F::kSex, false);
    at(H::gHORPeriod) = text(F::kPeriod, false);
    held(H::gHORWeight, F::kWeight);
    held(H::gHORBWeight1, F::kBaseWeight1);
    held(H::gHORBWeight2, F::kBaseWeight2);
    held(H::gHORStarting, F::kStarting);
    held(H::gHORTurnRound, F::kTurnRound);
    held(H::gHORControl, F::kControl);
    held(H::gHORBMaxSpeed, F::kBaseMaxSpeed);
    held(H::gHORMaxSpeed, F::kMaxSpeed);
    held(H::gHORBTopPower, F::kBaseTopPower);
    held(H::gHORTopPower, F::kTopPower);
    at(H::gHORAddMaxSpeed) = 0;
    at(H::gHORAddTopPower) = 0;
    held(H::gHORDistance, F::kDistance);
    held(H::gHORMinDistance, F::kMinDistance);
    held(H::gHORMaxDistance, F::kMaxDistance);
    held(H::gHORRunningMethod, F::kRunningMethod);
    at(H::gHORGoodRM) = text(F::kGoodRunningMethods, false);
    held(H::gHORRMPos, F::kRunningPosition);
    held(H::gHORHR, F::kHR);
    held(H::gHORHair, F::kHair);
    for (auto* equipment : {&H::gHORHA, &H::gHORHB, &H::gHORHC, &H::gHORHD})
        at(*equipment) = 0;
    // Item levels begin at 1, unlike the equipment and the counters, which begin at 0.
    for (auto* level : {&H::gHORItemALevel, &H::gHORItemBLevel, &H::gHORItemCLevel, &H::gHORItemDLevel})
        at(*level) = 1;
    for (auto* count : {&H::gHORG1, &H::gHORG2, &H::gHORG3, &H::gHORINT, &H::gHORFirst, &H::gHORSecond,
                        &H::gHORThird, &H::gHORFourth, &H::gHORLost, &H::gHORRunDerby, &H::gHORisRacing,
                        &H::gHORStatus, &H::gHORCurTrain, &H::gHORWHSNo, &H::gHORHorseChampType})
        at(*count) = 0;
    // The parents' names are decoded like the horse's own, but get no language number in front.
    at(H::gHORFather) = text(F::kFather, true);
    at(H::gHORMother) = text(F::kMother, true);
    held(H::gHORAllowTrain, F::kAllowTrain);
    held(H::gHORBAllowTrain, F::kBaseAllowTrain);
    at(H::gHORSpecialTrain) = "";
    at(H::gHORTrainFinishTime) = "";
    at(H::gHORWinCupRace) = "";
    held(H::gHORID, F::kTableNo);
    at(H::gHORBornDate) = text(F::kBorn, false);
    at(H::gHORHorseChampRndNo) = text(F::kChampNo, false);
    held(H::gHORFoot, F::kFoot);
    for (auto* champ : {&H::gHORHorseChampStr1, &H::gHORHorseChampStr2, &H::gHORHorseChampStr3,
                        &H::gHORHorseChampStr4, &H::gHORHorseChampJStr1, &H::gHORHorseChampJStr2,
                        &H::gHORHorseChampJStr3, &H::gHORHorseChampJStr4})
        at(*champ) = "";
}

// --- Dated events -------------------------------------------------------------

int32_t DataProcF::getEventList(int32_t p)
{
    // All ten slots are emptied first; otherwise a shorter list would leave the last events of the
    // former one standing.
    for (int32_t i = 1; i <= 10; ++i)
    {
        (*H::gEventStartDate)[i] = "";
        (*H::gEventEndDate)[i] = "";
        (*H::gEventEvent)[i] = 0;
    }
    const int64_t n = FieldLong(p);
    // The slots hold ten events; later ones are passed over.
    const int32_t kept = int32_t(std::clamp<int64_t>(n, 0, 10));
    using E = messages::EventList;
    // The field at p is the count, so the first event starts at p + 1 and event k at p + 1 + (k -
    // 1) * kFields. With p = 20 the third starts at 21 + 2 * kFields.
    int32_t position = p + 1;
    for (int32_t k = 1; k <= kept; ++k, position += E::kFields)
    {
        (*H::gEventStartDate)[k] = FieldText(position + E::kStart);
        (*H::gEventEndDate)[k] = FieldText(position + E::kEnd);
        (*H::gEventEvent)[k] = FieldInt(position + E::kType);
        // Besides the dates as text, the reply gives the minutes from now to each end of the
        // event. The actual dates are worked out from those, so they follow the device's clock.
        // The start may have a fraction of a minute; the end is a whole number.
        const double toStart = FieldNumber(position + E::kMinutesToStart);
        const int64_t toEnd = FieldLong(position + E::kMinutesToEnd);
        (*H::gEventActualStartDate)[k] = AddMinutes(DateTime::Now(), toStart);
        (*H::gEventActualEndDate)[k] = AddMinutes(DateTime::Now(), double(toEnd));
    }
    // The end comes from AfterEventList and not from position, which stops after ten events even
    // if the reply lists more. NewAccount checked the horse at this same place, so the horse read
    // is the one that was checked.
    const int64_t after = AfterEventList(p);
    return int32_t(std::min<int64_t>(after, std::numeric_limits<int32_t>::max()));
}

void DataProcF::getEvents()
{
    NewCheckKey();
    using Q = messages::Events::Request;
    Payload payload;
    payload.Check(Q::kCheck).End(Q::kFields);
    // The message code is taken from gConnectType, so the caller must have set it before this
    // call; the log-in names its own code instead.
    const vx::String frame = Frame(gConnectType, payload);
    ChoosePort(gRecordPort, LangF::gDefaultRecordPort);
    NetF::NetConnect(LangF::gSysIPAddress, gOtherPort, frame, 30);
}

void DataProcF::Result_getEvents(const vx::String& lData)
{
    // Any status but the empty one leaves the stamps and the events of the last good reply in
    // place.
    if (Status(lData) != vx::String(""))
        return;
    SplitFields();
    using P = messages::Events::Reply;
    PubF::gNewInfoUpdateDate = FieldText(P::kNewsStamp);
    PubF::gNewEventUpdateDate = FieldText(P::kEventStamp);
    // The returned position is not needed, since nothing is read behind the events in this reply.
    getEventList(P::kEvents);
}
