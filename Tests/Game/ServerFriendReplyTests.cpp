// The player's cup championship replies (start, running record, error
// codes, minute offsets) and the friend replies: the friend table's sort
// and lookup, the friend list with the player in row 1 and computed cup
// totals, the best times by side, adding and removing a friend, and the
// social-network registration with its matching of rows and its saves.
#include <algorithm>
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/Messages/FriendMessages.h"
#include "Game/NetF.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using D = DataProcF;
using H = HorseInfoF;
using U = UserInfoF;

class FriendReplyTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        HoldClock();
    }
    static constexpr const char* kNow = kHeldNow;
    static constexpr const char* kHourAhead = kHeldHourAhead;


    // A friend's row of count fields: the id, a social id, a name, then
    // numbers base, base + 1, ...
    static std::vector<std::string> Row(int64_t id, int64_t base, int count = messages::FriendRow::kList)
    {
        using F = messages::FriendRow;
        std::vector<std::string> row(static_cast<size_t>(count));
        row[F::kUserId] = std::to_string(id);
        row[F::kSocialId] = "fb" + std::to_string(id);
        row[F::kName] = PubF::gStrToUTF8("Friend " + std::to_string(id)).ToUTF8();
        for (int k = F::kCareer; k < count; ++k)
            row[size_t(k)] = std::to_string(base + k);
        return row;
    }
    static void Append(std::vector<std::string>& fields, const std::vector<std::string>& more)
    {
        fields.insert(fields.end(), more.begin(), more.end());
    }

    // Rows in use with their ids, as a table the friend messages meet.
    static void Rows(std::initializer_list<std::pair<int32_t, int64_t>> rows)
    {
        for (const auto& [row, id] : rows)
            (*U::gFBRecordUserID)[row] = id;
    }
    static std::vector<int32_t> Order()
    {
        std::vector<int32_t> order;
        for (int32_t k = 1; k < U::kFriendRows && (*U::gFBRecordSortID)[k] != 0; ++k)
            order.push_back((*U::gFBRecordSortID)[k]);
        return order;
    }
};

TEST_F(FriendReplyTest, TheCupChampionshipStartTakesMinuteOffsetsAndClearsScoresButNotCounts)
{
    H::gUserCupChampG1 = 4;
    H::gUserCupChampCurTotal = 70;
    H::gUserCupChampStr = std::string(60, '1').c_str();
    struct Case
    {
        std::vector<std::string> fields;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {{"0", "0"}, kNow, kNow},
        {{"-90", "10080"}, "2024/06/11 08:50:30", "2024/06/18 10:20:30"},
        {{"0.5", "-0.5"}, "2024/06/11 10:21:00", "2024/06/11 10:20:00"},
        {{}, kNow, kNow},
        {{"1e300", "-1e300"}, "9999/12/31 23:59:59", nullptr},
        {{"abc", "NaN"}, kNow, kNow},
    };
    for (const Case& c : cases)
    {
        Parse("R09", c.fields);
        EXPECT_EQ(H::gUserCupChampStartDate.ToUTF8(), c.start);
        // nullptr: the first moment dates can name.
        EXPECT_EQ(H::gUserCupChampEndDate.ToUTF8(), c.end ? c.end : PubF::DateToStr(DateTime{}).ToUTF8());
    }
    EXPECT_EQ(H::gUserCupChampG1, 4);
    EXPECT_EQ(H::gUserCupChampCurTotal, 0);
    EXPECT_EQ(H::gUserCupChampStr.ToUTF8(), "");
    EXPECT_EQ(Shown(), "");
}

TEST_F(FriendReplyTest, TheCupChampionshipErrorsShowTheirTextsAndCodeTwoStoresTheRunningRecord)
{
    struct Case
    {
        const char* code;
        const char* shown;
    };
    const Case cases[] = {
        {"B", "Your account is banned, please contact us"},
        {"1", "System data error, please quit game and restart."},
        {"3", "Cup Win Championships starting soon"},
        {"4", "Cup Win Championships finished"},
        {"5", ""},
    };
    for (const Case& c : cases)
    {
        MsgBoxF::ClassInit();
        Parse("R09", {c.code}, "E");
        EXPECT_EQ(Shown(), c.shown) << c.code;
        EXPECT_EQ(H::gUserCupChampStartDate.ToUTF8(), "") << c.code;
    }
    const std::string record(60, '3');
    const std::vector<std::string> running = {"2", "-60", "60", "1", "2", "3", "4", "55", record,
                                              "5", "6", "7", "8", "66", "J" + record};
    MsgBoxF::ClassInit();
    Parse("R09", running, "E");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(H::gUserCupChampStartDate.ToUTF8(), "2024/06/11 09:20:30");
    EXPECT_EQ(H::gUserCupChampEndDate.ToUTF8(), "2024/06/11 11:20:30");
    EXPECT_EQ(H::gUserCupChampINT, 1);
    EXPECT_EQ(H::gUserCupChampG3, 4);
    EXPECT_EQ(H::gUserCupChampCurTotal, 55);
    EXPECT_EQ(H::gUserCupChampStr.ToUTF8(), record);
    EXPECT_EQ(H::gUserCupChampJG3, 8);
    EXPECT_EQ(H::gUserCupChampCurJTotal, 66);

    // The record reply replaces all twelve, empty ones too; not the dates.
    Parse("R10", {"9", "9", "9", "9", "99", "x"});
    EXPECT_EQ(H::gUserCupChampCurTotal, 99);
    EXPECT_EQ(H::gUserCupChampStr.ToUTF8(), "x");
    EXPECT_EQ(H::gUserCupChampJG1, 0);
    EXPECT_EQ(H::gUserCupChampJStr.ToUTF8(), "");
    EXPECT_EQ(H::gUserCupChampStartDate.ToUTF8(), "2024/06/11 09:20:30");
    Parse("R10", {"2"}, "E");
    EXPECT_EQ(H::gUserCupChampCurTotal, 99);
    Parse("R10", {}, "V");
    EXPECT_EQ(Shown(), " (ver. )");
    EXPECT_TRUE(H::gGetVersion);
    Parse("R10", {}, "C");
    EXPECT_EQ(Shown(), "Connection failed, please check network status.");
    EXPECT_EQ(H::gUserCupChampCurTotal, 99);
}

TEST_F(FriendReplyTest, TheFriendTableSortsByEachModesColumnsAndThenByUserId)
{
    Rows({{1, 50}, {2, 40}, {4, 30}, {6, 20}});
    // Row values per column group: row 2 leads the trainer side, row 4 the
    // jockey side, row 6 the championship; rows 1 and 2 tie in the cup.
    auto set = [](vx::Ref<vx::Array<int64_t>>& column, std::initializer_list<std::pair<int32_t, int64_t>> values) {
        for (const auto& [row, value] : values)
            (*column)[row] = value;
    };
    set(U::gFBRecordINT, {{2, 5}, {1, 3}, {4, 3}});
    set(U::gFBRecordG1, {{4, 1}});
    set(U::gFBRecordJINT, {{4, 9}});
    set(U::gFBRecordJRace, {{1, 2}, {2, 2}});
    set(U::gFBRecordChampINT, {{1, 100}});  // not a sort column
    set(U::gFBRecordChampG1, {{6, 1}});
    set(U::gFBRecordChampJRace, {{2, 1}});
    set(U::gFBRecordCupChampTotal, {{1, 7}, {2, 7}});
    set(U::gFBRecordCupChampINT, {{1, 1}, {2, 1}});
    set(U::gFBRecordCupChampJG3, {{6, 2}});
    struct Case
    {
        int32_t mode;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {0, {2, 4, 1, 6}}, {1, {4, 2, 1, 6}}, {2, {6, 4, 2, 1}}, {3, {2, 6, 4, 1}},
        {4, {2, 1, 6, 4}}, {5, {6, 4, 2, 1}}, {6, {}},           {-1, {}},
    };
    for (const Case& c : cases)
    {
        U::gFDRecordMode = c.mode;
        U::SortFriendRecord();
        EXPECT_EQ(Order(), c.order) << "mode " << c.mode;
    }
    EXPECT_EQ(U::FindNameandFBID(30), 4);
    EXPECT_EQ(U::FindNameandFBID(31), 0);
    EXPECT_EQ(U::FindNameandFBID(0), 0);
    EXPECT_EQ(U::FindNameandFBID(-5), 0);

    // Sorting when the list is ready; asking for it when it is not. Either
    // way the page's mode box closes.
    UserInfoF screen;
    U::gFDListReady = false;
    screen.lSelectFriendRanking = true;
    screen.ChangeFriendMode(0);
    EXPECT_EQ(D::gConnectType.ToUTF8(), "G01");
    EXPECT_TRUE(D::gShowConnectBar);
    EXPECT_FALSE(screen.lSelectFriendRanking);
    D::gShowConnectBar = false;
    U::gFDListReady = true;
    screen.lSelectFriendRanking = true;
    screen.ChangeFriendMode(1);
    EXPECT_FALSE(D::gShowConnectBar);
    EXPECT_FALSE(screen.lSelectFriendRanking);
    EXPECT_EQ(Order(), (std::vector<int32_t>{4, 2, 1, 6}));
}

TEST_F(FriendReplyTest, TheFriendListPutsThePlayerFirstAndComputesTheCupTotals)
{
    H::gUserID = 77;
    H::gUserName = "1Me";
    H::gUserFacebookID = "me-fb";
    H::gUserINT = 3;
    H::gUserFirst = 1;
    H::gUserSecond = 2;
    H::gUserThird = 3;
    H::gUserLost = 4;
    H::gUserChampJFirst = 2147483647;
    H::gUserChampJLost = 1;
    H::gUserCupChampG1 = 5;
    H::gUserCupChampG3 = 6;
    Rows({{50, 999}});
    std::vector<std::string> fields = {"2"};
    Append(fields, Row(10, 100));
    Append(fields, Row(5000000000LL, 200, 27));  // cut short after the trainer cup counts
    Parse("G01", fields);
    EXPECT_EQ((*U::gFBRecordUserID)[1], 77);
    EXPECT_EQ((*U::gFBRecordName)[1].ToUTF8(), "1Me");
    EXPECT_EQ((*U::gFBRecordFacebookID)[1].ToUTF8(), "me-fb");
    EXPECT_EQ((*U::gFBRecordRace)[1], 10);
    EXPECT_EQ((*U::gFBRecordChampJRace)[1], -2147483648LL);  // summed in 32 bits
    EXPECT_EQ((*U::gFBRecordCupChampTotal)[1], 11);
    EXPECT_EQ((*U::gFBRecordUserID)[2], 10);
    EXPECT_EQ((*U::gFBRecordFacebookID)[2].ToUTF8(), "fb10");
    EXPECT_EQ((*U::gFBRecordName)[2].ToUTF8(), "Friend 10");
    EXPECT_EQ((*U::gFBRecordJRace)[2], 112);
    EXPECT_EQ((*U::gFBRecordCupChampTotal)[2], 123 + 124 + 125 + 126);
    EXPECT_EQ((*U::gFBRecordCupChampJTotal)[2], 127 + 128 + 129 + 130);
    EXPECT_EQ((*U::gFBRecordUserID)[3], 5000000000LL);
    EXPECT_EQ((*U::gFBRecordCupChampJINT)[3], 0);
    EXPECT_EQ((*U::gFBRecordCupChampTotal)[3], 223 + 224 + 225 + 226);
    EXPECT_EQ((*U::gFBRecordUserID)[50], 0);
    EXPECT_EQ(Order().size(), 3u);
    EXPECT_EQ(U::gFBRecordRefreshTime.ToUTF8(), kHourAhead);
    EXPECT_TRUE(U::gFDListReady);

    // More than 99 friends: rows 2 to 100 take the first 99.
    fields = {"120"};
    for (int k = 1; k <= 120; ++k)
        Append(fields, Row(1000 + k, k));
    Parse("G01", fields);
    EXPECT_EQ((*U::gFBRecordUserID)[100], 1099);
    EXPECT_EQ(U::FindNameandFBID(1100), 0);
    EXPECT_EQ(Order().size(), 100u);

    // An empty success: the player alone. Failures keep the table.
    Parse("G01", {});
    EXPECT_EQ(Order(), std::vector<int32_t>{1});
    (*U::gFBRecordUserID)[2] = 42;
    const char* const failures[][2] = {{"E", "B"}, {"E", "1"}, {"E", "9"}, {"V", ""}, {"C", ""}, {"X", ""}};
    for (const auto& failure : failures)
    {
        U::gFBRecordRefreshTime = "kept";
        Parse("G01", {failure[1]}, failure[0]);
        EXPECT_EQ((*U::gFBRecordUserID)[2], 42) << failure[0] << failure[1];
        EXPECT_EQ(U::gFBRecordRefreshTime.ToUTF8(), "kept");
    }
}

TEST_F(FriendReplyTest, BestTimesFillOneSideAndTakeTheSocialIdFromTheFriendTable)
{
    Rows({{1, 77}, {3, 88}});
    (*U::gFBRecordFacebookID)[1] = "me-fb";
    (*U::gFBRecordFacebookID)[3] = "friend-fb";
    (*U::gFBCupWinTime)[U::CupWinAt(0, 9)] = 1234;  // the other side
    (*U::gFBCupWinTime)[U::CupWinAt(1, 8)] = 999;   // cleared by the reply
    U::gFBAI = 1;
    Parse("G02", {"5",                                  //
                  "7", "88", "11", "12", "95000",       //
                  "0", "1", "1", "1", "1",              // race 0: passed over
                  "61", "1", "1", "1", "1",             //
                  "60", "77", "21", "22", "5000000000",  //
                  "7", "55", "31", "32", "94000"});     // race 7 again, a stranger
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(1, 8)], 0);
    EXPECT_EQ((*U::gFBCupWinUserID)[U::CupWinAt(1, 7)], 55);
    EXPECT_EQ((*U::gFBCupWinFBID)[U::CupWinAt(1, 7)].ToUTF8(), "");  // a stranger has no social id
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(1, 7)], 94000);
    EXPECT_EQ((*U::gFBCupWinFBID)[U::CupWinAt(1, 60)].ToUTF8(), "me-fb");
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(1, 60)], 5000000000LL);
    EXPECT_EQ((*U::gFBCupWinHORID)[U::CupWinAt(1, 60)], 21);
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(0, 9)], 1234);
    EXPECT_TRUE((*U::gFBCupWinDataGet)[1]);
    EXPECT_FALSE((*U::gFBCupWinDataGet)[0]);

    // A count far beyond the rows present ends with the fields.
    U::gFBAI = 0;
    Parse("G02", {"2147483647", "3", "1", "2", "3", "4"});
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(0, 3)], 4);
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(0, 9)], 0);
    EXPECT_TRUE((*U::gFBCupWinDataGet)[0]);

    // Failures change nothing.
    (*U::gFBCupWinDataGet)[0] = false;
    Parse("G02", {"1"}, "E");
    EXPECT_EQ(Shown(), "System data error, please quit game and restart.");
    Parse("G02", {}, "C");
    EXPECT_EQ(Shown(), "Connection failed, please check network status.");
    EXPECT_FALSE((*U::gFBCupWinDataGet)[0]);
    EXPECT_EQ((*U::gFBCupWinTime)[U::CupWinAt(0, 3)], 4);
}

TEST_F(FriendReplyTest, AnAddedFriendTakesTheFirstFreeRowAndThePlaceAfterTheSortedFriends)
{
    Rows({{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    (*U::gFBRecordChampG1)[5] = 777;  // left by an earlier friend of row 5
    U::gInputMemberID = "ABCDE.99";
    std::vector<std::string> fields = Row(99, 0);
    Parse("G03", fields);
    EXPECT_EQ((*U::gFBRecordUserID)[5], 99);
    EXPECT_EQ((*U::gFBRecordName)[5].ToUTF8(), "Friend 99");
    EXPECT_EQ((*U::gFBRecordJRace)[5], 12);
    EXPECT_EQ((*U::gFBRecordChampINT)[5], 0);  // fields after the 13th not read
    EXPECT_EQ((*U::gFBRecordChampG1)[5], 777);
    EXPECT_EQ((*U::gFBRecordSortID)[5], 5);
    EXPECT_EQ(U::gInputMemberID.ToUTF8(), "");
    EXPECT_EQ(Shown(), "Add friend sucessful");

    // A free row among the friends: the new one is shown after them all.
    (*U::gFBRecordUserID)[2] = 0;
    Parse("G03", Row(98, 0, messages::FriendRow::kAdded));
    EXPECT_EQ((*U::gFBRecordUserID)[2], 98);
    EXPECT_EQ(Order().back(), 2);
    EXPECT_EQ(Order().size(), 5u);

    // A full table stores nothing, yet the exchange succeeded.
    for (int32_t r = 1; r <= 100; ++r)
        (*U::gFBRecordUserID)[r] = 1000 + r;
    U::SortFriendRecord();
    const std::vector<int32_t> order = Order();
    U::gInputMemberID = "ABCDE.99";
    Parse("G03", Row(97, 0));
    EXPECT_EQ(U::FindNameandFBID(97), 0);
    EXPECT_EQ(Order(), order);
    EXPECT_EQ(U::gInputMemberID.ToUTF8(), "");

    // A success that names no friend, and the refusals: nothing changes.
    struct Case
    {
        const char* status;
        std::vector<std::string> fields;
        const char* shown;
    };
    const Case cases[] = {
        {"", {}, "Connection failed, please check network status."},
        {"", {"abc", "fb"}, "Connection failed, please check network status."},
        {"E", {"1"}, "System data error, please quit game and restart."},
        {"E", {"3"}, "Friends' member ID not found"},
        {"E", {"4"}, "Friend already exist"},
        {"E", {"2"}, ""},
        {"C", {}, "Connection failed, please check network status."},
    };
    (*U::gFBRecordUserID)[7] = 0;
    for (const Case& c : cases)
    {
        MsgBoxF::ClassInit();
        U::gInputMemberID = "ABCDE.99";
        Parse("G03", c.fields, c.status);
        EXPECT_EQ(Shown(), c.shown) << c.status;
        EXPECT_EQ(U::gInputMemberID.ToUTF8(), "ABCDE.99") << c.status;
        EXPECT_EQ((*U::gFBRecordUserID)[7], 0) << c.status;
    }
}

TEST_F(FriendReplyTest, ARemovedFriendLeavesAFreeRowAndKeepsItsChampionshipValues)
{
    Rows({{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}});
    U::gFDRecordMode = 0;
    (*U::gFBRecordINT)[3] = 9;
    (*U::gFBRecordChampG1)[3] = 8;
    (*U::gFBRecordCupChampTotal)[3] = 7;
    (*U::gFBRecordName)[3] = "Three";
    U::gDeleteRankNo = 3;
    Parse("G04", {"ignored"});
    EXPECT_EQ((*U::gFBRecordUserID)[3], 0);
    EXPECT_EQ((*U::gFBRecordName)[3].ToUTF8(), "");
    EXPECT_EQ((*U::gFBRecordINT)[3], 0);
    EXPECT_EQ((*U::gFBRecordChampG1)[3], 8);
    EXPECT_EQ((*U::gFBRecordCupChampTotal)[3], 7);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(Shown(), "");

    (*U::gFBRecordUserID)[3] = 30;
    for (const char* code : {"1", "2"})
    {
        Parse("G04", {code}, "E");
        EXPECT_EQ((*U::gFBRecordUserID)[3], 30);
    }
    EXPECT_EQ(Shown(), "System data error, please quit game and restart.");
    // A row outside the table is not touched, nor sent.
    U::gDeleteRankNo = 101;
    Parse("G04", {});
    NetF::gNetSendMsg = "";
    D::FriendDelete();
    EXPECT_EQ(NetF::gNetSendMsg.ToUTF8(), "");
}

TEST_F(FriendReplyTest, SocialFriendsAreMatchedByUserIdAndTheRecordsSaved)
{
    H::gUserID = 10;
    H::gCoin = 5;
    H::gUserRegFBCoin = 10;
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    FBF::gFBMeID = "me-fb";
    Rows({{1, 10}, {2, 20}, {4, 40}});
    (*U::gFBRecordCupChampG1)[2] = 66;
    U::gFBStatus = 5;
    std::vector<std::string> fields = {"25", "ignored"};
    Append(fields, Row(20, 300, messages::FriendRow::kSocial));  // row 2 again, in place
    Append(fields, Row(30, 400, messages::FriendRow::kSocial));  // new: row 3
    Append(fields, Row(10, 500, messages::FriendRow::kSocial));  // the player: row 1
    Append(fields, Row(60, 600, 8));    // cut short: row 5
    ResetWrites();
    Parse("G05", fields);
    EXPECT_EQ(H::gCoin, 25);
    EXPECT_EQ(H::gUserRegFBCoin, 0);
    EXPECT_EQ(H::gUserFacebookID.ToUTF8(), "me-fb");
    EXPECT_EQ((*U::gFBRecordChampJRace)[2], 322);
    EXPECT_EQ((*U::gFBRecordCupChampG1)[2], 66);
    EXPECT_EQ((*U::gFBRecordUserID)[3], 30);
    EXPECT_EQ((*U::gFBRecordINT)[1], 503);
    EXPECT_EQ((*U::gFBRecordUserID)[5], 60);
    EXPECT_EQ((*U::gFBRecordJINT)[5], 0);
    EXPECT_EQ(Order().size(), 5u);
    EXPECT_EQ(U::gFBRecordRefreshTime.ToUTF8(), kHourAhead);
    EXPECT_EQ(U::gFBStatus, 6);
    EXPECT_GT(Writes(), 0);

    // A full table drops a stranger's row and still reads the next.
    for (int32_t r = 1; r <= 100; ++r)
        (*U::gFBRecordUserID)[r] = 1000 + r;
    fields = {"25", ""};
    Append(fields, Row(7, 0, messages::FriendRow::kSocial));
    Append(fields, Row(1050, 700, messages::FriendRow::kSocial));
    Parse("G05", fields);
    EXPECT_EQ(U::FindNameandFBID(7), 0);
    EXPECT_EQ((*U::gFBRecordINT)[50], 703);

    // Failures end the step with 0 and change and save nothing; another
    // status leaves the step as it was.
    struct Case
    {
        const char* status;
        std::vector<std::string> fields;
        const char* shown;
        int32_t step;
    };
    const Case cases[] = {
        {"E", {"B"}, "Your account is banned, please contact us", 0},
        {"E", {"2"}, "", 0},
        {"V", {}, " (ver. )", 0},
        {"C", {}, "Fail to connect Facebook, please try again", 0},
        {"", {"many"}, "Connection failed, please check network status.", 0},
        {"", {}, "Connection failed, please check network status.", 0},
        {"X", {"1"}, "", 5},
    };
    for (const Case& c : cases)
    {
        MsgBoxF::ClassInit();
        U::gFBStatus = 5;
        H::gCoin = 3;
        ResetWrites();
        ScopedLogCapture log;
        Parse("G05", c.fields, c.status);
        EXPECT_EQ(Shown(), c.shown) << c.status;
        EXPECT_EQ(U::gFBStatus, c.step) << c.status;
        EXPECT_EQ(H::gCoin, 3) << c.status;
        EXPECT_EQ(Writes(), 0) << c.status;
        EXPECT_EQ(log.Count("G05="), 1) << c.status;
    }
}

TEST_F(FriendReplyTest, ASocialFriendRowGoesToTheRowThatHoldsItsUserIdWhateverItsValue)
{
    // Row 2 is free; row 3 holds an id no player has (left by an earlier
    // list), the one the reply's next row carries: that row takes it again,
    // and the free row stays free for the row after it.
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    FBF::gFBMeID = "me-fb";
    Rows({{1, 10}, {3, -5}, {4, 40}});
    std::vector<std::string> fields = {"25", ""};
    Append(fields, Row(-5, 100, messages::FriendRow::kSocial));
    Append(fields, Row(50, 200, messages::FriendRow::kSocial));
    U::gFBStatus = 5;
    Parse("G05", fields);
    EXPECT_EQ(U::gFBStatus, 6);
    EXPECT_EQ((*U::gFBRecordUserID)[3], -5);
    EXPECT_EQ((*U::gFBRecordINT)[3], 103);
    EXPECT_EQ((*U::gFBRecordUserID)[2], 50);
    EXPECT_EQ((*U::gFBRecordINT)[2], 203);
    EXPECT_EQ((*U::gFBRecordUserID)[5], 0);
    // Rows whose user id is not above 0 get no place.
    std::vector<int32_t> placed = Order();
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<int32_t>{1, 2, 4}));
}

TEST_F(FriendReplyTest, ARaceSeedThatRepeatsOneKeyDoesNotStopTheSaves)
{
    // Every draw of this seed is 0.555: every save takes a new key, and the
    // seeded keys are all one.
    PubF::gRndSeed = std::string(150, '5').c_str();
    std::vector<std::string> keys;
    for (int k = 0; k < 3; ++k)
    {
        H::SaveSecurityInfo();
        keys.push_back(H::gSaveSecurityKey.ToUTF8());
        EXPECT_TRUE(GetGameEngine().prefsHasKey(H::gSaveSecurityKey)) << k;
    }
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(PubF::gRndSeed.ToUTF8(), std::string(150, '5'));
}
}
