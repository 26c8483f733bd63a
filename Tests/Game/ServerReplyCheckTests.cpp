// The reply check of the game server client: every failure of the
// transport or of the reply (end character, reply code, check key, time)
// reaches the parser as the status "C"; a reply that passes reaches it
// from its status on; the check fields are emptied either way.
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/MainF.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using D = DataProcF;

// The device's clock stands at 2024/06/11 10:20:30 during these tests.
constexpr const char* kNow = "2024/06/11 10:20:30";

// The fixture gives CheckReply a fixed request to check against: code "U04", key "AbcDef" and a
// stopped clock. The tests vary the reply built by Received (code, key, time, body) or these
// globals. CheckReply hands its verdict back as text and reads the expected values from
// DataProcF's statics, so a test that needs another request code changes gConnectType before
// calling Check.
class ReplyCheckTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        const DateTime now = *DateTime::FromParts(2024, 6, 11, 10, 20, 30);
        // The DateTime is captured by value, so the hook still has its ticks after SetUp has
        // returned. With a fixed clock, a reply time can be placed exactly on the limit or one
        // second before it.
        GetGameEngine().localNowTicks = [now] { return now.ticks; };
        D::gConnectType = "U04";
        D::gConnectCheckKey = "AbcDef";
    }
    // An error of 0 means that the transport reported no failure. The result is turned into UTF-8
    // bytes so that it can be compared with literals that hold the 0x1F separator.
    static std::string Check(const vx::String& received, int32_t error = 0)
    {
        return D::CheckReply(received, error).ToUTF8();
    }
};

// The failure result is two bytes: the status "C" and the separator that closes it. No fields
// follow, whatever the rejected reply contained.
const std::string kFailed = std::string("C") + '\x1F';

TEST_F(ReplyCheckTest, AReplyThatPassesReachesTheParserFromItsStatusOn)
{
    ScopedLogCapture log;
    // The status is empty on success, so the expected text starts with the separator that closes
    // it; code, key and time are gone. The literals are split because a hex escape takes every hex
    // digit after it: "\x1F2" would be read as one escape, not as 0x1F and "2".
    EXPECT_EQ(Check(Received("U04", "AbcDef", Later(), Body("", {"2", "11", "12"}))),
              std::string("\x1F" "2\x1F" "11\x1F" "12\x1F"));
    EXPECT_EQ(log.Count("Check Key Error"), 0);
    EXPECT_EQ(log.Count("PubF.inStr(NetF.gNetReceiveStr, PubF.gInd)"), 1);
}

TEST_F(ReplyCheckTest, EveryFailureGivesTheStatusC)
{
    const vx::String good = Received("U04", "AbcDef", Later(), Body("", {"7"}));
    // Two rows below are cut from or added to this byte form. The end character 0x04 takes one
    // byte in UTF-8, so dropping the last byte removes just that character.
    const std::string goodText = good.ToUTF8();
    struct Case
    {
        const char* what;
        vx::String received;
        int32_t error;
        // True for more than a wrong key: a damaged end, a time that is too early or absent and a
        // body that cannot be unscrambled are logged under the same text.
        bool checkKeyError;
    };
    // The log text is expected in the rows without a transport error whose reply code matches and
    // is closed by a separator. Rows that fail earlier, such as "U05", "U0" or a lone end
    // character, give "C" without it. In the last row the M after \x1F is not a hex digit, so the
    // escape ends there.
    const Case cases[] = {
        {"transport error 1 with a valid reply", good, 1, false},
        {"transport error 3 with a valid reply", good, 3, false},
        {"no end character", vx::String(goodText.substr(0, goodText.size() - 1)), 0, true},
        {"bytes after the end character", vx::String(goodText + "xy"), 0, true},
        {"only the end character", vx::String("\x04"), 0, false},
        {"no separator after the reply code", vx::String("U04abc\x04"), 0, false},
        {"a reply to another request", Received("U05", "AbcDef", Later(), Body("")), 0, false},
        {"a reply code of two characters", Received("U0", "AbcDef", Later(), Body("")), 0, false},
        {"a check key in another case", Received("U04", "abcDef", Later(), Body("")), 0, true},
        {"another check key", Received("U04", "Zzz", Later(), Body("")), 0, true},
        {"a time one second before the clock", Received("U04", "AbcDef", "2024/06/11 10:20:29", Body("")), 0, true},
        {"no time", Received("U04", "AbcDef", "", Body("")), 0, true},
        {"a body that does not unscramble", vx::String(std::string("U04\x1FM garbage99\x04")), 0, true},
    };
    for (const Case& c : cases)
    {
        // Each row gets its own capture; with one shared by the loop, a "Check Key Error" from an
        // earlier row would count for the later ones.
        ScopedLogCapture log;
        // The result is the same in every row, so a caller cannot tell the causes apart by it; the
        // log check below makes the distinction.
        EXPECT_EQ(Check(c.received, c.error), kFailed) << c.what;
        EXPECT_EQ(log.Count("Check Key Error") > 0, c.checkKeyError) << c.what;
    }
}

TEST_F(ReplyCheckTest, OnlyTheFirstThreeCharactersOfTheReplyCodeCount)
{
    // The request code "U02A" and the reply code "U02X" differ in the fourth character and agree
    // in "U02", which is enough. The row with "U0" above shows that fewer than three characters do
    // not match.
    D::gConnectType = "U02A";
    EXPECT_EQ(Check(Received("U02X", "AbcDef", Later(), Body("", {"1"}))), std::string("\x1F" "1\x1F"));
}

TEST_F(ReplyCheckTest, ATimeEqualToTheClockPasses)
{
    // Together with the row at 10:20:29 above, this fixes the limit: a reply is refused when its
    // time is earlier than the clock, and 10:20:30 against 10:20:30 still passes. Body("") has no
    // fields, so the closed empty status is all that is left.
    EXPECT_EQ(Check(Received("U04", "AbcDef", kNow, Body(""))), std::string("\x1F"));
}

// The body is written out by hand here instead of through Body. Its first separator closes an
// empty status, so "7" is a field and must not be taken for the status.
TEST_F(ReplyCheckTest, AnEmptyStatusBeforeAFieldIsSuccess)
{
    // The body: key, time, an empty status, the field "7".
    EXPECT_EQ(Check(Received("U04", "AbcDef", Later(), vx::String(std::string("\x1F" "7\x1F")))),
              std::string("\x1F" "7\x1F"));
}

TEST_F(ReplyCheckTest, DataProcessEmptiesTheCheckFieldsAndCallsNoParserForAnUnknownCode)
{
    D::gConnectType = "Z99";
    // The time is given a value so that its emptying can be seen; the key still holds "AbcDef"
    // from SetUp.
    D::gConnectTime = kNow;
    // With the mode at 0 beforehand, a message raised by any parser would show as a change.
    MsgBoxF::gMessageMode = 0;
    D::DataProcess("Z99", 1);
    EXPECT_EQ(D::gConnectCheckKey.ToUTF8(), "");
    EXPECT_EQ(D::gConnectTime.ToUTF8(), "");
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);

    // A known code gets its parser with "C": the gift list shows the
    // failure.
    D::gConnectType = "U04";
    // The call for "Z99" has emptied the key, so it is set again; otherwise the check for an empty
    // key after the second call would prove nothing.
    D::gConnectCheckKey = "AbcDef";
    D::DataProcess("U04", 2);
    EXPECT_EQ(D::gConnectCheckKey.ToUTF8(), "");
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_EQ(Shown(), "Connection failed, please check network status.");
}
// What the messages of the rankings, friends, online races and
// tournaments change, as one list of texts.
std::vector<std::string> MessageState()
{
    using H = HorseInfoF;
    using U = UserInfoF;
    using W = WinHorseF;
    // A null string gets a text of its own, so a change from null to "" or back counts as a
    // difference.
    auto text = [](const vx::String& s) {
        return s.IsNull() ? std::string("<unset>") : s.ToUTF8();
    };
    auto at = [&](const vx::Ref<vx::Array<vx::String>>& a, int32_t i) {
        return a && i < a->Length() ? text((*a)[i]) : std::string("<none>");
    };
    // Two lists are compared entry by entry, so the order must stay fixed within a run. A value
    // that a parser can change must be added here before the test below can notice it.
    return {std::to_string(MsgBoxF::gMessageMode),
            text((*MsgBoxF::gMessage)[1]),
            std::to_string(H::gCredits),
            std::to_string(H::gCoin),
            std::to_string(H::gUserCupChampCurTotal),
            text(H::gUserCupChampStr),
            text(H::gUserCupChampStartDate),
            std::to_string(H::gUserCupChampINT),
            std::to_string(H::gGetVersion),
            text((*H::gHORHorseChampStr1)[1]),
            std::to_string((*H::gHORWHSNo)[1]),
            std::to_string(MainF::gHaveCreditsX2),
            text(RunV::gResultRndNo),
            text(DataProcF::gRacingRunIP),
            std::to_string(W::gWHSNo->Length()),
            at(W::gWHRegisterName, 1),
            std::to_string(W::gWinHorseScreen),
            std::to_string(W::gSemi1Group),
            std::to_string(W::gSemi2Group),
            std::to_string(W::gRegisterError),
            std::to_string(W::gSelectRaceGroup),
            std::to_string(W::gWinHorseRaceCard),
            text(PubF::gRndSeed),
            std::to_string(RaceListF::gStartRaceCard),
            std::to_string(RaceListF::gFindPlayer),
            std::to_string((*U::gTrainerUserID)[1]),
            at(U::gTrainerRefreshTime, 1),
            text(U::gChampStartDate),
            at(U::gChampRefreshTime, 1),
            text(U::gCupChampStartDate),
            std::to_string(U::gHorseChampType),
            std::to_string(U::gChampHistoryDate->Length()),
            text(U::gChampHistoryRefreshTime),
            std::to_string(U::gCupChampHistoryDate->Length()),
            text(U::gCupChampHistoryRefreshTime),
            std::to_string((*U::gFBRecordUserID)[1]),
            std::to_string((*U::gFBRecordUserID)[2]),
            std::to_string((*U::gFBRecordSortID)[1]),
            text(U::gFBRecordRefreshTime),
            std::to_string(U::gFDListReady),
            std::to_string((*U::gFBCupWinDataGet)[0]),
            std::to_string((*U::gFBCupWinTime)[U::CupWinAt(0, 1)]),
            text(U::gInputMemberID),
            std::to_string(U::gFBStatus)};
}

TEST_F(ReplyCheckTest, AStatusAParserDoesNotHandleChangesNothing)
{
    using H = HorseInfoF;
    using U = UserInfoF;
    using W = WinHorseF;
    OneHorse();
    // The credits are set and the records saved during preparation. ResetWrites runs before each
    // parse, so these writes are not counted against a parser.
    H::gCredits = 1000;
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    OneTournament();
    W::gWinHorseScreen = 2;
    U screen;
    screen.getRanking(1);
    screen.getChampRanking(1);
    screen.getCupChampRanking(1);
    screen.getHorseChampRanking(1);
    (*U::gFBRecordUserID)[1] = 77;
    (*U::gFBRecordUserID)[2] = 78;
    // The order of the friend rows is part of MessageState, so sorting has to come after the ids
    // 77 and 78 are in place and before the snapshot is taken.
    U::SortFriendRecord();
    U::gDeleteRankNo = 2;
    U::gInputMemberID = "ABCDE.99";
    U::gFBStatus = 5;
    MainF::gWinActualCredits = 150;
    MainF::gSendTry5Time = 1;
    RaceListF::gFindPlayer = true;
    D::gShowConnectBar = false;
    // The message box is reset at the end of the preparation, so that a message raised by the
    // steps above is not part of the starting state.
    MsgBoxF::ClassInit();

    // Fields that would change something in any branch that reads them:
    // error code "1" and numbers, a race seed, the doubling mark.
    std::vector<std::string> fields(40, "1");
    fields[1] = std::string(120, '3');
    fields[2] = "lPX2";
    // The statuses each parser has no branch for (the riding plans' have
    // branches that do nothing).
    struct Case
    {
        const char* code;
        std::vector<const char*> statuses;
    };
    // The D01 row also tries "c" and "e ", which differ from "C" and "E" by case and by a trailing
    // space: a comparison that folded case or trimmed would run a real branch. The empty status
    // and "C" stand in the R15 and R16 rows alone.
    const Case cases[] = {
        {"R01", {"S", "V", "E", "X"}},
        {"R02", {"S", "V", "E", "X"}},
        {"R03", {"S", "V", "E", "X"}},
        {"R04", {"S", "V", "E", "X"}},
        {"R05", {"S", "V", "E", "X"}},
        {"R06", {"S", "V", "E", "X"}},
        {"R07", {"S", "V", "E", "X"}},
        {"R08", {"S", "V", "E", "X"}},
        {"R09", {"S", "X"}},
        {"R10", {"S", "X"}},
        {"R13", {"S", "V", "E", "X"}},
        {"R14", {"S", "V", "E", "X"}},
        {"R15", {"", "S", "V", "E", "C", "X"}},
        {"R16", {"", "S", "V", "E", "C", "X"}},
        {"D01", {"X", "c", "e "}},
        {"D02", {"S", "V", "X"}},
        {"G01", {"S", "X"}},
        {"G02", {"S", "V", "X"}},
        {"G03", {"S", "V", "X"}},
        {"G04", {"S", "V", "X"}},
        {"G05", {"S", "X"}},
        {"W01", {"S", "V", "E", "X"}},
        {"W02", {"S", "V", "X"}},
        {"W03", {"S", "V", "X"}},
        {"W04", {"S", "V", "X"}},
        {"W05", {"S", "V", "X"}},
        {"W06", {"S", "V", "X"}},
    };
    // Taken once and not renewed in the loop. A change made by one status therefore fails the
    // later rows too, and the first failure names the parser at fault.
    const std::vector<std::string> before = MessageState();
    for (const Case& c : cases)
        for (const char* status : c.statuses)
        {
            ResetWrites();
            Parse(c.code, fields, status);
            EXPECT_EQ(MessageState(), before) << c.code << " status \"" << status << "\"";
            // Saving a record with unchanged values would leave MessageState equal, so the writes
            // are counted separately.
            EXPECT_EQ(Writes(), 0) << c.code << " status \"" << status << "\"";
        }
}
}
