// DataProcF friends: the friend list with the player in row 1, the
// friends' best race times, adding a friend by member id, removing one,
// and registering the player's social-network friends. The rows go into
// UserInfoF's friend table, which the friends page draws in the order
// UserInfoF.SortFriendRecord gives.
#include <algorithm>
#include <string>

#include "Game/DataProcF.h"
#include "Game/DataProcFReply.h"
#include "Game/FBF.h"
#include "Game/LangF.h"
#include "Game/Messages/FriendMessages.h"
#include "Game/UserInfoF.h"

namespace
{
using namespace dataprocf;
using D = DataProcF;
using U = UserInfoF;

// Rows run from 1 to kRows - 1, with row 1 kept for the player. The loops here leave row 0 alone.
constexpr int32_t kRows = U::kFriendRows;
using Row = messages::FriendRow;

// The game keeps a friend row's fields in UserInfoF's columns, one each.
#define VX_DATAPROCF_COUNT_COLUMN(name) +1
// Each column in the macro list expands to +1, so the sum is the number of columns. If a column is
// added on one side only, the build stops here instead of shifting every later field of a row.
static_assert((0 VX_USERINFOF_FRIEND_ROW(VX_DATAPROCF_COUNT_COLUMN, VX_DATAPROCF_COUNT_COLUMN,
                                         VX_DATAPROCF_COUNT_COLUMN, VX_DATAPROCF_COUNT_COLUMN)) == Row::kList);
#undef VX_DATAPROCF_COUNT_COLUMN
// The shorter rows of the add and register replies are stored through the same column list, cut
// off after kAdded or kSocial columns, so neither may be longer than the full row.
static_assert(Row::kAdded <= Row::kList && Row::kSocial <= Row::kList);

void SendFriendRecord(const vx::String& sendCode, const D::Payload& payload)
{
    // Shares gRecordPort with the cup championship requests, so whichever is sent first chooses
    // the port for both.
    D::Send(sendCode, payload, LangF::gSysIPAddress, D::gRecordPort, LangF::gDefaultRecordPort, 30);
}

void ShowFriendDisconnect(const char* label)
{
    LogString(label);
    D::ShowMessage(TxtF::MSG_Disconnect);
}

// The first row (1 to 100) whose user id is user, whatever its value (0:
// the first free row); 0 when no row holds it.
int32_t FirstRowOf(int64_t user)
{
    // Searches from row 1 upwards, so the player's own row is looked at too. Callers must test for
    // 0 before using the result as an index.
    for (int32_t r = 1; r < kRows; ++r)
        if ((*U::gFBRecordUserID)[r] == user)
            return r;
    return 0;
}

int32_t RowsInUse()
{
    // Counts the player's row as well. A row is in use when its user id is above 0; the other
    // columns do not decide it.
    int32_t count = 0;
    for (int32_t r = 1; r < kRows; ++r)
        count += (*U::gFBRecordUserID)[r] > 0 ? 1 : 0;
    return count;
}

// The cup championship totals of a row: the sums of its four counts.
void SumCupTotals(int32_t r)
{
    (*U::gFBRecordCupChampTotal)[r] =
        WrapSum<int64_t>({(*U::gFBRecordCupChampINT)[r], (*U::gFBRecordCupChampG1)[r], (*U::gFBRecordCupChampG2)[r],
                          (*U::gFBRecordCupChampG3)[r]});
    (*U::gFBRecordCupChampJTotal)[r] =
        WrapSum<int64_t>({(*U::gFBRecordCupChampJINT)[r], (*U::gFBRecordCupChampJG1)[r],
                          (*U::gFBRecordCupChampJG2)[r], (*U::gFBRecordCupChampJG3)[r]});
}

// Row 1: the player's own record from the user record.
void StorePlayerRow()
{
    // The values come from the record held on the device, not from a reply, so the player's row
    // can be filled before the reply's fields are split.
    constexpr int32_t r = 1;
    (*U::gFBRecordUserID)[r] = H::gUserID;
    (*U::gFBRecordFacebookID)[r] = H::gUserFacebookID;
    (*U::gFBRecordName)[r] = H::gUserName;
    // Pairs five columns with the five values that go into them. The entries must stand in the
    // same order in both arrays, since only the index links them.
    struct Group
    {
        // Points at the UserInfoF reference rather than at the array, so the write goes to
        // whichever array the reference holds at that moment.
        vx::Ref<vx::Array<int64_t>>* columns[5];
        int64_t values[5];
    };
    // In the first four groups the fifth value is the number of races, the sum of first, second,
    // third and lost. In the two cup groups it is the sum of the four counts before it, the same
    // total SumCupTotals makes for a friend's row.
    const Group groups[] = {
        {{&U::gFBRecordINT, &U::gFBRecordG1, &U::gFBRecordG2, &U::gFBRecordG3, &U::gFBRecordRace},
         {H::gUserINT, H::gUserG1, H::gUserG2, H::gUserG3,
          WrapSum<int64_t>({H::gUserFirst, H::gUserSecond, H::gUserThird, H::gUserLost})}},
        {{&U::gFBRecordJINT, &U::gFBRecordJG1, &U::gFBRecordJG2, &U::gFBRecordJG3, &U::gFBRecordJRace},
         {H::gUserJINT, H::gUserJG1, H::gUserJG2, H::gUserJG3,
          WrapSum<int64_t>({H::gUserJFirst, H::gUserJSecond, H::gUserJThird, H::gUserJLost})}},
        {{&U::gFBRecordChampINT, &U::gFBRecordChampG1, &U::gFBRecordChampG2, &U::gFBRecordChampG3,
          &U::gFBRecordChampRace},
         {H::gUserChampINT, H::gUserChampG1, H::gUserChampG2, H::gUserChampG3,
          WrapSum<int32_t>({H::gUserChampFirst, H::gUserChampSecond, H::gUserChampThird, H::gUserChampLost})}},
        {{&U::gFBRecordChampJINT, &U::gFBRecordChampJG1, &U::gFBRecordChampJG2, &U::gFBRecordChampJG3,
          &U::gFBRecordChampJRace},
         {H::gUserChampJINT, H::gUserChampJG1, H::gUserChampJG2, H::gUserChampJG3,
          WrapSum<int32_t>({H::gUserChampJFirst, H::gUserChampJSecond, H::gUserChampJThird, H::gUserChampJLost})}},
        {{&U::gFBRecordCupChampINT, &U::gFBRecordCupChampG1, &U::gFBRecordCupChampG2, &U::gFBRecordCupChampG3,
          &U::gFBRecordCupChampTotal},
         {H::gUserCupChampINT, H::gUserCupChampG1, H::gUserCupChampG2, H::gUserCupChampG3,
          WrapSum<int32_t>({H::gUserCupChampINT, H::gUserCupChampG1, H::gUserCupChampG2, H::gUserCupChampG3})}},
        {{&U::gFBRecordCupChampJINT, &U::gFBRecordCupChampJG1, &U::gFBRecordCupChampJG2, &U::gFBRecordCupChampJG3,
          &U::gFBRecordCupChampJTotal},
         {H::gUserCupChampJINT, H::gUserCupChampJG1, H::gUserCupChampJG2, H::gUserCupChampJG3,
          WrapSum<int32_t>({H::gUserCupChampJINT, H::gUserCupChampJG1, H::gUserCupChampJG2, H::gUserCupChampJG3})}},
    };
    // With six groups of five, this fills thirty columns of the player's row.
    for (const Group& group : groups)
        for (int k = 0; k < 5; ++k)
            (**group.columns[k])[r] = group.values[k];
}
}

void DataProcF::getFriendList()
{
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::FriendList::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, int64_t(PubF::gLang)).At(Q::kDevice, PubF::gDeviceID);
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kUserId, H::gUserID);
    payload.Check(Q::kCheck).End(Q::kFields);
    SendFriendRecord(messages::FriendList::kCode, payload);
}

void DataProcF::Result_getFriendList(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        // Setting the user id to 0 is what frees a row. Rows the reply does not fill stay free, so
        // a friend missing from the new list disappears.
        for (int32_t r = 1; r < kRows; ++r)
        {
            (*U::gFBRecordUserID)[r] = 0;
            (*U::gFBRecordFacebookID)[r] = "";
        }
        StorePlayerRow();
        SplitFields();
        const int32_t fields = PubF::gArr->Count();
        // Starts on the player's row. The loop raises r before it stores, so the first friend goes
        // to row 2.
        int32_t r = 1;
        // The test is made before r is raised, so the last row written is kRows - 1; with 101
        // rows, 99 friends fit beside the player and further ones are dropped. The position is 64
        // bits wide, so the step cannot overflow.
        for (int64_t p = messages::FriendList::Reply::kRows; p < fields && r < kRows - 1; p += Row::kList)
        {
            ++r;
            StoreColumns(U::FriendRow(), Row::kList, r, p);
            // The cup totals are computed from the four counts just stored, so this must follow
            // StoreColumns.
            SumCupTotals(r);
        }
        // The page draws in sorted order, so the sort has to follow the last row stored.
        U::SortFriendRecord();
        // The refresh time is set to one hour from now, and only after a successful reply.
        U::gFBRecordRefreshTime = HourAhead();
        U::gFDListReady = true;
    }
    else if (Is(status, "V"))
        ShowVersion();
    else if (Is(status, "E"))
    {
        SplitFields();
        ShowRefusal(FieldText(messages::Refusal::kCode));
    }
    else if (Is(status, "C"))
        ShowFriendDisconnect("Friend List Connecting Time out");
}

void DataProcF::getFriendRecordTime()
{
    NewCheckKey();
    using Q = messages::FriendTimes::Request;
    Payload payload;
    // This request carries no version, language or device, only the user, the side of the table
    // and the check pair.
    payload.At(Q::kUserId, H::gUserID).At(Q::kSide, int64_t(U::gFBAI)).Check(Q::kCheck).End(Q::kFields);
    LogPayload("getFriendRecordTime Send Data = ", payload.text);
    SendFriendRecord(messages::FriendTimes::kCode, payload);
}

void DataProcF::Result_getFriendRecordTime(const vx::String& lData)
{
    const vx::String status = Status(lData);
    // Reads the second half of the split that Status has just made, so it cannot come before
    // Status.
    LogPayload((status.ToUTF8() + "-").c_str(), (*PubF::gGDArr)[1]);
    if (Is(status, ""))
    {
        const int32_t side = U::gFBAI;
        // The side is used as an index into the tables below, so only 0 and 1 may pass. A refused
        // reply leaves the times already held unchanged.
        if (side < 0 || side > 1)
        {
            RefuseReply("G02", "for no side of the table");
            return;
        }
        SplitFields();
        using P = messages::FriendTimes::Reply;
        using Time = messages::FriendTimes::Row;
        const int32_t rows = FieldInt(P::kCount);
        // Only this side's entries are cleared, so the other side keeps its times. A race without
        // a row in the reply ends with user id 0 and time 0.
        for (int32_t race = 1; race < U::kCupWinRaces; ++race)
        {
            const int32_t e = U::CupWinAt(side, race);
            (*U::gFBCupWinUserID)[e] = 0;
            (*U::gFBCupWinFBID)[e] = "";
            (*U::gFBCupWinHORID)[e] = 0;
            (*U::gFBCupWinJockeyID)[e] = 0;
            (*U::gFBCupWinTime)[e] = 0;
        }
        // The rows end with the count or with the fields, whichever comes
        // first: a count beyond the fields reads only empty rows.
        const int32_t fields = PubF::gArr->Count();
        for (int64_t k = 1, p = P::kRows; k <= rows && p < fields; ++k, p += Time::kFields)
        {
            const int32_t race = FieldInt(FieldAt(p + Time::kRace));
            // A race number outside the table skips only its own row. The loop still moves on by a
            // full row, so the following rows stay aligned.
            if (race < 1 || race >= U::kCupWinRaces)
                continue;
            const int32_t e = U::CupWinAt(side, race);
            (*U::gFBCupWinUserID)[e] = FieldLong(FieldAt(p + Time::kUserId));
            // The social id is not part of the reply but is looked up in the friend table. If the
            // lookup gives no valid row, the entry keeps the empty text set above.
            const int32_t row = U::FindNameandFBID((*U::gFBCupWinUserID)[e]);
            if (row >= 0 && row < U::gFBRecordFacebookID->Length())
                (*U::gFBCupWinFBID)[e] = (*U::gFBRecordFacebookID)[row];
            (*U::gFBCupWinHORID)[e] = FieldInt(FieldAt(p + Time::kHorseId));
            (*U::gFBCupWinJockeyID)[e] = FieldInt(FieldAt(p + Time::kJockeyId));
            (*U::gFBCupWinTime)[e] = FieldLong(FieldAt(p + Time::kTime));
        }
        (*U::gFBCupWinDataGet)[side] = true;
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        // Other refusal codes pass silently, and the side is not marked as fetched.
        if (Is(FieldText(messages::Refusal::kCode), "1"))
            ShowMessage(TxtF::MSG_SystemError);
    }
    else if (Is(status, "C"))
        ShowFriendDisconnect("Facebook Record Connecting Time out");
}

void DataProcF::FriendAdd()
{
    NewCheckKey();
    using Q = messages::FriendAdd::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, int64_t(PubF::gLang)).At(Q::kUserId, H::gUserID);
    payload.At(Q::kMember, U::gInputMemberID).Check(Q::kCheck).End(Q::kFields);
    SendFriendRecord(messages::FriendAdd::kCode, payload);
}

void DataProcF::Result_FriendAdd(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        SplitFields();
        // A success that names no friend adds none.
        constexpr int32_t kUserAt = messages::FriendAdd::Reply::kUserId;
        // Tested before anything changes, so a refused reply leaves both the table and the typed
        // member id as they were.
        if (!FieldIsNumber(kUserAt) || FieldLong(kUserAt) <= 0)
        {
            RefuseReply("G03", "without the friend's user id");
            return;
        }
        // The place worked out below counts on the friends standing in sorted order without gaps,
        // so the order is rebuilt first.
        U::SortFriendRecord();
        // User id 0 marks a free row, so this finds the lowest one. It gives 0 when the table is
        // full, and then no row is stored.
        const int32_t r = FirstRowOf(0);
        if (r > 0)
        {
            // The new friend's place follows the sorted friends: place r
            // while the rows before r are all in use, and the place after
            // the last friend when a removal left a free row among them.
            const int32_t place = RowsInUse() + 1;
            // The reply's fields begin directly with the friend's row, hence the start position 0.
            StoreColumns(U::FriendRow(), Row::kAdded, r, 0);
            (*U::gFBRecordSortID)[place] = r;
        }
        // Cleared only on success. After a refusal the typed id stays, so the player can correct
        // it.
        U::gInputMemberID = "";
        ShowMessage(TxtF::MSG_MemberIDOK);
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        const vx::String code = FieldText(messages::Refusal::kCode);
        if (Is(code, "1"))
            ShowMessage(TxtF::MSG_SystemError);
        else if (Is(code, "3"))
            ShowMessage(TxtF::MSG_MemberIDNotFound);
        else if (Is(code, "4"))
            ShowMessage(TxtF::MSG_MemberIDExist);
    }
    else if (Is(status, "C"))
        ShowFriendDisconnect("Friend List Connecting Time out");
}

void DataProcF::FriendDelete()
{
    const int32_t r = U::gDeleteRankNo;
    // The row indexes the friend table, so a value outside it ends the call before a new check key
    // is made.
    if (r < 0 || r >= kRows)
    {
        LogString("G04 not sent: no row of the friend table is chosen");
        return;
    }
    NewCheckKey();
    using Q = messages::FriendRemove::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, int64_t(PubF::gLang)).At(Q::kUserId, H::gUserID);
    // The server is told the friend's user id, since row numbers mean something only in this
    // table.
    payload.At(Q::kFriend, (*U::gFBRecordUserID)[r]).Check(Q::kCheck).End(Q::kFields);
    SendFriendRecord(messages::FriendRemove::kCode, payload);
}

void DataProcF::Result_FriendDelete(const vx::String& lData)
{
    const vx::String status = Status(lData);
    if (Is(status, ""))
    {
        // The reply's fields are not read for the row. It comes from gDeleteRankNo again, which
        // must still name the friend whose id was sent.
        const int32_t r = U::gDeleteRankNo;
        if (r < 0 || r >= kRows)
            return;
        (*U::gFBRecordUserID)[r] = 0;
        (*U::gFBRecordFacebookID)[r] = "";
        (*U::gFBRecordName)[r] = "";
        (*U::gFBRecordTex)[r] = nullptr;
        // Sets the row's plain and J counts to 0 through pointers to the column references.
        for (auto* column : {&U::gFBRecordINT, &U::gFBRecordG1, &U::gFBRecordG2, &U::gFBRecordG3, &U::gFBRecordRace,
                             &U::gFBRecordJINT, &U::gFBRecordJG1, &U::gFBRecordJG2, &U::gFBRecordJG3,
                             &U::gFBRecordJRace})
            (**column)[r] = 0;
        // The freed row still has a place in the old order until the sort runs.
        U::SortFriendRecord();
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        if (Is(FieldText(messages::Refusal::kCode), "1"))
            ShowMessage(TxtF::MSG_SystemError);
    }
    else if (Is(status, "C"))
        ShowFriendDisconnect("Friend List Connecting Time out");
}

void DataProcF::FriendRegisterFB()
{
    TakeDeviceID();
    NewCheckKey();
    using Q = messages::FriendRegister::Request;
    Payload payload;
    payload.At(Q::kVersion, PubF::gVersion).At(Q::kLang, int64_t(PubF::gLang)).At(Q::kDevice, PubF::gDeviceID);
    payload.At(Q::kDeviceModel, PubF::Left(PubF::gDevice, 50)).At(Q::kUserId, H::gUserID);
    // No End call follows, because this message has no fixed length: it finishes with the last
    // friend id, or with the count when there are none.
    payload.At(Q::kSocialId, FBF::gFBMeID).Check(Q::kCheck);
    // The count names only ids the array holds.
    const int64_t held = FBF::gFBFriendID ? FBF::gFBFriendID->Length() - 1 : 0;
    // A stated 12 friends with 10 ids held gives 10, and a negative number gives 0. The inner max
    // covers an array of length 0, where held is -1 and the clamp's upper limit would fall below
    // its lower one.
    const int64_t count = std::clamp<int64_t>(FBF::gFBNoofFriend, 0, std::max<int64_t>(held, 0));
    payload.At(Q::kCount, count);
    // The ids count from 1 but their positions from kIds, so id 1 goes exactly to kIds and each
    // further id to the next position.
    for (int64_t i = 1; i <= count; ++i)
        payload.At(Q::kIds + int32_t(i - 1), (*FBF::gFBFriendID)[int32_t(i)]);
    SendFriendRecord(messages::FriendRegister::kCode, payload);
}

void DataProcF::Result_FriendRegisterFB(const vx::String& lData)
{
    const vx::String status = Status(lData);
    LogPayload("G05=", (*PubF::gGDArr)[1]);
    if (Is(status, ""))
    {
        SplitFields();
        using P = messages::FriendRegister::Reply;
        // The coins decide what the buy-horse screen offers: a reply
        // without them changes nothing.
        if (!FieldIsNumber(P::kCoins))
        {
            RefuseReply("G05", "without the coins");
            // gFBStatus becomes 0 on each failing branch here and 6 on success, so a new branch
            // should set it too.
            U::gFBStatus = 0;
            return;
        }
        // Loaded before the reply's coins are written, so the reply's number is the one that
        // remains and is saved.
        ReloadCredits();
        H::gCoin = FieldLong(P::kCoins);
        H::gUserRegFBCoin = 0;
        H::gUserFacebookID = FBF::gFBMeID;
        const int32_t fields = PubF::gArr->Count();
        // Each step is a short row of kSocial fields, not the full friend row, so the race counts
        // in the table are not taken from this reply.
        for (int64_t i = P::kRows; i < fields; i += Row::kSocial)
        {
            // A row starts with the friend's user id: the row that holds it
            // takes it again, else the first free row.
            const int64_t user = FieldLong(FieldAt(i));
            int32_t r = FirstRowOf(user);
            if (r == 0)
                r = FirstRowOf(0);
            // When the user has no row and none is free, r is still 0 and that friend is left out.
            if (r > 0)
                StoreColumns(U::FriendRow(), Row::kSocial, r, i);
        }
        U::SortFriendRecord();
        U::gFBRecordRefreshTime = HourAhead();
        // Comes after the coins and the social id are set, so both are included in the save.
        SaveProfile(false);
        U::gFBStatus = 6;
    }
    else if (Is(status, "V"))
    {
        ShowVersion();
        U::gFBStatus = 0;
    }
    else if (Is(status, "E"))
    {
        SplitFields();
        ShowRefusal(FieldText(messages::Refusal::kCode));
        U::gFBStatus = 0;
    }
    else if (Is(status, "C"))
    {
        LogString("Facebook Record Connecting Time out");
        // Uses its own text for a failed social-network connection, so ShowFriendDisconnect is not
        // called here.
        ShowMessage(TxtF::MSG_ConnectFacebookError);
        U::gFBStatus = 0;
    }
}
