// DataProcF knockout tournaments: the schedule, the registration of the
// current horse, a tournament race with its seed and runners, its result,
// and the player's semi-final groups.
#include <algorithm>

#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/LangF.h"
#include "Game/MainF.h"
#include "Game/Messages/KnockoutMessages.h"
#include "Game/RaceListF.h"
#include "Game/WinHorseF.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;
using W = WinHorseF;

// The schedule keeps a row's fields in WinHorseF's columns, one each.
#define VX_DATAPROCF_COUNT_COLUMN(name) +1
// Each column expands to "+1", so the leading 0 and the columns add up to their number. A column
// added to the list without raising kFields stops the build here, where otherwise
// Result_WinHorseSch would read a row of the wrong width.
static_assert((0 VX_WINHORSEF_SCHEDULE(VX_DATAPROCF_COUNT_COLUMN, VX_DATAPROCF_COUNT_COLUMN, VX_DATAPROCF_COUNT_COLUMN,
                                       VX_DATAPROCF_COUNT_COLUMN, VX_DATAPROCF_COUNT_COLUMN)) ==
              messages::Schedule::Row::kFields);
#undef VX_DATAPROCF_COUNT_COLUMN

// The selected tournament's row of the schedule, or false when the
// selection is not one.
bool SelectedTournament(int32_t& row)
{
    // The row is written even when the answer is false, so a caller may use it only after a true
    // result. Rows count from 1, and both arrays are measured because callers index the numbers
    // and the registered names with the same row.
    row = W::gSelectWinHorse;
    return row >= 1 && row < W::gWHSNo->Length() && row < W::gWHRegisterName->Length();
}

// The selected tournament's number for a request; a request for no
// tournament is not sent.
bool TournamentNumber(const char* code, int32_t& number)
{
    int32_t row = 0;
    if (!SelectedTournament(row))
    {
        LogString(std::string(code) + " not sent: no tournament of the schedule is selected");
        return false;
    }
    // The server is given the tournament's number from the schedule, not its row: the row is only
    // a position in the schedule last received.
    number = (*W::gWHSNo)[row];
    return true;
}

void SendKnockoutRecord(const vx::String& sendCode, const D::Payload& payload)
{
    D::Send(sendCode, payload, LangF::gSysIPAddress, D::gRecordPort, LangF::gDefaultRecordPort, 30);
}

// An error reply of the tournament messages: code "1" everywhere, "2" and
// "3" where the message knows them (their texts given), others nothing.
void ShowTournamentError(const vx::String& code, const vx::String* two, const vx::String* three)
{
    // A null text means that the message does not know the code. The result of the semi-final
    // groups passes null for "3", so a "3" there shows nothing and leaves gRegisterError as it
    // was.
    const vx::String* text = Is(code, "1") ? &TxtF::MSG_SystemError
                             : Is(code, "2") ? two
                             : Is(code, "3") ? three
                                             : nullptr;
    if (text == nullptr)
        return;
    // The flag is raised for race, result and group errors as well as for registration, but only
    // when there is a text to show.
    W::gRegisterError = true;
    D::ShowMessage(*text);
}

void SemiGroupRequest(const char* code, const char* label)
{
    int32_t number = 0;
    if (!TournamentNumber(code, number))
        return;
    // The check key is renewed only after the selection has passed, so a request that is not sent
    // leaves the present key in place.
    D::NewCheckKey();
    using Q = messages::SemiGroup::Request;
    D::Payload payload;
    payload.At(Q::kTournament, number).At(Q::kUserId, H::gUserID).Check(Q::kCheck).End(Q::kFields);
    D::LogPayload(label, payload.text);
    SendKnockoutRecord(code, payload);
}

// Both semi-final rounds share this handler: the caller passes the variable that takes the group
// and the screen to open, so the rounds cannot drift apart in how they read a reply.
void SemiGroupReply(const vx::String& lData, const char* label, int32_t& group, int32_t page, const char* groupLabel)
{
    const vx::String status = D::Status(lData);
    D::LogPayload(label, (*PubF::gGDArr)[1]);
    if (Is(status, ""))
    {
        D::SplitFields();
        using P = messages::SemiGroup::Reply;
        group = D::FieldInt(P::kGroup);
        int32_t row = 0;
        // The selection is tested again because it may have changed since the request. Without a
        // valid row only the horse's name is dropped; the group and the screen are still set.
        if (SelectedTournament(row))
            (*W::gWHRegisterName)[row] = D::FieldName(P::kHorseName);
        W::gWinHorseScreen = page;
        LogString(groupLabel + std::to_string(group));
    }
    else if (Is(status, "E"))
    {
        D::SplitFields();
        ShowTournamentError(D::FieldText(messages::Refusal::kCode), &TxtF::MSG_RaceNotStart, nullptr);
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}
}

// No selection is tested here, unlike in the other tournament requests, because this is the
// message that brings the schedule to select from.
void DataProcF::WinHorseSch()
{
    NewCheckKey();
    using Q = messages::Schedule::Request;
    Payload payload;
    payload.At(Q::kLang, PubF::gLang).Check(Q::kCheck).End(Q::kFields);
    SendKnockoutRecord(messages::Schedule::kCode, payload);
}

void DataProcF::Result_WinHorseSch(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, "C"))
    {
        ShowDisconnect(false);
        return;
    }
    if (!Is(status, ""))
        return;
    SplitFields();
    LogPayload("Result_WinHorseSch=", (*PubF::gGDArr)[1]);
    using P = messages::Schedule::Reply;
    // The count is read as 64 bits and clamped before it is narrowed, so a huge number cannot
    // wrap. A count of -5 gives 0 rows, and one above kMaxTournaments is cut to it.
    const int32_t count = int32_t(std::clamp<int64_t>(FieldLong(P::kCount), 0, kMaxTournaments));
    // The schedule must be made anew before the loop, which writes rows 1 to count.
    W::NewSchedule(count);
    // One instant serves the whole reply, so rows with equal minutes get equal dates however long
    // the loop takes.
    const DateTime now = DateTime::Now();
    int32_t j = P::kRows;
    for (int32_t i = 1; i <= count; ++i)
    {
        // When the reply holds fewer rows than its count, j stays put and the remaining rows are
        // left as NewSchedule made them.
        if (j >= PubF::gArr->Count())
            continue;
// Each reader moves j on by one field, so the order of the columns in the list is the order of the
// fields in the reply. Reordering the list changes what is read.
#define VX_WINHORSE_READ_NUMBER(name) (*W::name)[i] = FieldInt(j++);
#define VX_WINHORSE_READ_WIDE(name) (*W::name)[i] = FieldLong(j++);
#define VX_WINHORSE_READ_NAME(name) (*W::name)[i] = FieldName(j++);
#define VX_WINHORSE_READ_TEXT(name) (*W::name)[i] = FieldText(j++);
// Dates arrive as minutes counted from now: 90 received at 12:00 becomes 13:30 in the device's own
// time.
#define VX_WINHORSE_READ_DATE(name) (*W::name)[i] = PubF::DateToStr(AddMinutes(now, double(FieldLong(j++))));
        VX_WINHORSEF_SCHEDULE(VX_WINHORSE_READ_NUMBER, VX_WINHORSE_READ_WIDE, VX_WINHORSE_READ_NAME,
                              VX_WINHORSE_READ_TEXT, VX_WINHORSE_READ_DATE)
        (*W::gWHRegisterName)[i] = W::getRegisterHorseName(i);
    }
}

void DataProcF::WinHorseRegister()
{
    int32_t number = 0;
    if (!TournamentNumber("W02", number))
        return;
    NewCheckKey();
    using Q = messages::Register::Request;
    Payload payload;
    // Neither the row nor the horse is kept with the request. Result_WinHorseRegister reads the
    // selection and the current horse again when the answer comes.
    payload.At(Q::kTournament, number).At(Q::kUserId, H::gUserID).At(Q::kHorse, H::getOnlineHorseStr());
    payload.Check(Q::kCheck).End(Q::kFields);
    LogPayload("W02 = ", payload.text);
    SendKnockoutRecord(messages::Register::kCode, payload);
}

void DataProcF::Result_WinHorseRegister(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogPayload("W02=", (*PubF::gGDArr)[1]);
    int32_t row = 0;
    if (Is(status, ""))
    {
        const int32_t horse = H::gCurHORNo;
        // The fee is paid for a horse of the stable in a tournament of the
        // schedule; a schedule replaced meanwhile leaves nothing to record.
        if (!SelectedTournament(row) || horse < 1 || horse >= H::HorseSlots())
        {
            RefuseReply("W02", "(no tournament or horse to register)");
            return;
        }
        LogString("W02 Success");
        (*W::gWHRegisterName)[row] = (*H::gHORName)[horse];
        // The order matters: credits are reloaded, then the fee is taken off, then the user's info
        // is saved. Saving before the reduction would store the amount without the fee.
        ReloadCredits();
        H::ReduceCredit(int64_t(W::gRegisterCredits));
        H::SaveUserInfo();
        (*H::gHORWHSNo)[horse] = (*W::gWHSNo)[row];
        // The horse is saved after its tournament number is set, so that the registration is part
        // of the stored record.
        H::SaveHorseInfo(horse);
        H::ReEncodeData();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        H::DataSave();
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
        // Code "3" brings the name of a horse already registered, so the schedule's row is
        // corrected along with the message. The other codes carry only a text.
        if (Is(code, "3"))
        {
            const vx::String name = FieldName(messages::Register::Registered::kHorseName);
            if (SelectedTournament(row))
                (*W::gWHRegisterName)[row] = name;
            W::gRegisterError = true;
            // The first character is left out of the message, so a name held as "1Star" is shown
            // as "Star". FillNewHorse likewise puts the language number before a horse's name.
            ShowMessage(TxtF::MSG_Registered + PubF::Right(name, PubF::Len(name) - 1));
        }
        else
            ShowTournamentError(code, &TxtF::MSG_RegisterTimeup, nullptr);
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}

void DataProcF::WinHorseRace()
{
    int32_t number = 0;
    if (!TournamentNumber("W03", number))
        return;
    NewCheckKey();
    using Q = messages::KnockoutRace::Request;
    Payload payload;
    payload.At(Q::kTournament, number).At(Q::kStage, W::gSelectRaceType).At(Q::kGroup, W::gSelectRaceGroup);
    payload.At(Q::kUserId, H::gUserID).Check(Q::kCheck).End(Q::kFields);
    LogPayload("W03 = ", payload.text);
    SendKnockoutRecord(messages::KnockoutRace::kCode, payload);
}

void DataProcF::Result_WinHorseRace(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogPayload("W03=", (*PubF::gGDArr)[1]);
    if (Is(status, ""))
    {
        SplitFields();
        using P = messages::KnockoutRace::Reply;
        // The seed and the race are both checked before anything is stored, so a refused reply
        // leaves the former group and seed untouched.
        if (!RaceSeed(FieldText(P::kSeed)))
        {
            RefuseReply("W03", "(a race seed of 100 characters or more that is not all digits)");
            return;
        }
        const std::string fault = MainF::TournamentRaceFault();
        if (!fault.empty())
        {
            RefuseReply("W03", ("(" + fault + ")").c_str());
            return;
        }
        // The group in the reply replaces the one asked for, and WinHorseResult later sends this
        // value back with the finishing order.
        W::gSelectRaceGroup = FieldLong(P::kGroup);
        LogString("WinHorseF.gSelectRaceGroup=" + std::to_string(W::gSelectRaceGroup));
        // The seed and the runners have to be in place before StartWinHorse begins the race.
        PubF::gRndSeed = FieldText(P::kSeed);
        ReadRunners(P::kRunners);
        MainF::StartWinHorse();
        W::gWinHorseRaceCard = true;
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        ShowTournamentError(FieldText(messages::Refusal::kCode), &TxtF::MSG_RaceNotStart, &TxtF::MSG_NoHorseRegister);
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}

void DataProcF::WinHorseResult()
{
    int32_t number = 0;
    if (!TournamentNumber("W04", number))
        return;
    NewCheckKey();
    using Q = messages::KnockoutResult::Request;
    Payload payload;
    payload.At(Q::kTournament, number).At(Q::kStage, W::gSelectRaceType).At(Q::kGroup, W::gSelectRaceGroup);
    // The order and the times are held in encoded form and decoded only for the message. They must
    // belong to the same race as the stage and group sent beside them.
    payload.At(Q::kUserId, H::gUserID).At(Q::kOrder, PubF::DecodeStr(MainF::gWinHorseResultList));
    payload.At(Q::kTimes, PubF::DecodeStr(MainF::gWinHorseResultTime)).Check(Q::kCheck).End(Q::kFields);
    LogPayload("W04 = ", payload.text);
    SendKnockoutRecord(messages::KnockoutResult::kCode, payload);
}

void DataProcF::Result_WinHorseResult(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogPayload("W04=", (*PubF::gGDArr)[1]);
    // The place is noted only once the server has accepted the result, so a refused or lost
    // message records no place.
    if (Is(status, ""))
        W::NoteRunPlace(MainF::gWinHorseResultPlace);
    else if (Is(status, "E"))
    {
        SplitFields();
        ShowTournamentError(FieldText(messages::Refusal::kCode), nullptr, nullptr);
    }
    else if (Is(status, "C"))
        ShowDisconnect(false);
}

// The two rounds differ only in message code and log label.
void DataProcF::WinHorseSemi1Group() { SemiGroupRequest(messages::SemiGroup::kFirstCode, "W05 = "); }
void DataProcF::WinHorseSemi2Group() { SemiGroupRequest(messages::SemiGroup::kSecondCode, "W06 = "); }

void DataProcF::Result_WinHorseSemi1Group(const vx::String& lData)
{
    SemiGroupReply(lData, "W05=", W::gSemi1Group, 3, "WinHorseF.gSemi1Group=");
}

void DataProcF::Result_WinHorseSemi2Group(const vx::String& lData)
{
    SemiGroupReply(lData, "W06=", W::gSemi2Group, 4, "WinHorseF.gSemi2Group=");
}
