// The reply check of the game server client: every failure of the
// transport or of the reply (end character, reply code, check key, time)
// reaches the parser as the status "C"; a reply that passes reaches it
// from its status on; the check fields are emptied either way.
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using D = DataProcF;

// The device's clock stands at 2024/06/11 10:20:30 during these tests.
constexpr const char* kNow = "2024/06/11 10:20:30";

class ReplyCheckTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        const DateTime now = *DateTime::FromParts(2024, 6, 11, 10, 20, 30);
        GetGameEngine().localNowTicks = [now] { return now.ticks; };
        D::gConnectType = "U04";
        D::gConnectCheckKey = "AbcDef";
    }
    static std::string Check(const vx::String& received, int32_t error = 0)
    {
        return D::CheckReply(received, error).ToUTF8();
    }
};

const std::string kFailed = std::string("C") + '\x1F';

TEST_F(ReplyCheckTest, AReplyThatPassesReachesTheParserFromItsStatusOn)
{
    ScopedLogCapture log;
    EXPECT_EQ(Check(Received("U04", "AbcDef", Later(), Body("", {"2", "11", "12"}))),
              std::string("\x1F" "2\x1F" "11\x1F" "12\x1F"));
    EXPECT_EQ(log.Count("Check Key Error"), 0);
    EXPECT_EQ(log.Count("PubF.inStr(NetF.gNetReceiveStr, PubF.gInd)"), 1);
}

TEST_F(ReplyCheckTest, EveryFailureGivesTheStatusC)
{
    const vx::String good = Received("U04", "AbcDef", Later(), Body("", {"7"}));
    const std::string goodText = good.ToUTF8();
    struct Case
    {
        const char* what;
        vx::String received;
        int32_t error;
        bool checkKeyError;
    };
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
        ScopedLogCapture log;
        EXPECT_EQ(Check(c.received, c.error), kFailed) << c.what;
        EXPECT_EQ(log.Count("Check Key Error") > 0, c.checkKeyError) << c.what;
    }
}

TEST_F(ReplyCheckTest, OnlyTheFirstThreeCharactersOfTheReplyCodeCount)
{
    D::gConnectType = "U02A";
    EXPECT_EQ(Check(Received("U02X", "AbcDef", Later(), Body("", {"1"}))), std::string("\x1F" "1\x1F"));
}

TEST_F(ReplyCheckTest, ATimeEqualToTheClockPasses)
{
    EXPECT_EQ(Check(Received("U04", "AbcDef", kNow, Body(""))), std::string("\x1F"));
}

TEST_F(ReplyCheckTest, AnEmptyStatusBeforeAFieldIsSuccess)
{
    // The body: key, time, an empty status, the field "7".
    EXPECT_EQ(Check(Received("U04", "AbcDef", Later(), vx::String(std::string("\x1F" "7\x1F")))),
              std::string("\x1F" "7\x1F"));
}

TEST_F(ReplyCheckTest, DataProcessEmptiesTheCheckFieldsAndCallsNoParserForAnUnknownCode)
{
    D::gConnectType = "Z99";
    D::gConnectTime = kNow;
    MsgBoxF::gMessageMode = 0;
    D::DataProcess("Z99", 1);
    EXPECT_EQ(D::gConnectCheckKey.ToUTF8(), "");
    EXPECT_EQ(D::gConnectTime.ToUTF8(), "");
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);

    // A known code gets its parser with "C": the gift list shows the
    // failure.
    D::gConnectType = "U04";
    D::gConnectCheckKey = "AbcDef";
    D::DataProcess("U04", 2);
    EXPECT_EQ(D::gConnectCheckKey.ToUTF8(), "");
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_EQ(Shown(), "Connection failed, please check network status.");
}
}
