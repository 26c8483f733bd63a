// The request builders: each message's send code, payload fields by
// position, check key and time at their place, service port, address and
// time-out; the port drawn once per service and kept; the log lines that
// never carry a payload; and requests for no gift or tournament that are
// not sent.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "Game/MainF.h"
#include "Tests/Game/ServerClient/LoopbackTestSupport.h"

namespace
{
using D = DataProcF;
using H = HorseInfoF;

// A sent request taken apart.
struct Sent
{
    std::string sendCode;
    std::vector<std::string> fields;  // payload position p is fields[p - 1]
    int port = 0;
    std::string address;
    float timeout = 0;
};

// Takes apart the request a builder left in the network globals. The frame is the send code, the
// byte 0x1F, the encoded payload and a closing 0x04. The payload is decoded and split at its own
// separators, and the port, address and time-out are copied beside it, so the result stays valid
// after the globals change.
Sent Take()
{
    Sent sent;
    const std::string frame = NetF::gNetSendMsg.ToUTF8();
    const size_t sep = frame.find('\x1F');
    sent.sendCode = frame.substr(0, sep);
    EXPECT_EQ(frame.back(), '\x04');
    // The length leaves out the separator and the closing byte. With the send code "M01" and an
    // encoded payload of n characters the frame holds n + 5 bytes and sep is 3, so n + 5 - 3 - 2
    // gives n again.
    const vx::String payload = PubF::DecodeStr(vx::String(frame.substr(sep + 1, frame.size() - sep - 2)));
    auto list = PubF::getData2(payload, PubF::gSep);
    for (int i = 0; i < list->Count(); ++i)
        sent.fields.push_back(PubF::ArrayStr(list, i, false).ToUTF8());
    // Every payload field, the last included, ends with the separator.
    EXPECT_EQ(payload.ToUTF8().back(), '\x1F');
    sent.port = NetF::gNetPort;
    sent.address = NetF::gNetIP.ToUTF8();
    sent.timeout = NetF::gNetTimeout;
    return sent;
}

// Filler has no fixed text to compare with, so it is known by its shape: two to four ASCII
// letters. "ab" and "WxYz" pass; "a", "abcde" and "a1" do not.
bool IsNoise(const std::string& field)
{
    if (field.size() < 2 || field.size() > 4)
        return false;
    for (char c : field)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

class RequestBuilderTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The probe takes a free port and gives it up again, which leaves a number on which nobody
        // listens. Requests sent there get no reply that could change the globals before they are
        // read.
        RawServer probe(nullptr);
        m_Closed = probe.Port();
        probe.Stop();
        // A service port left at 0 is drawn from the defaults when a request is built, as the port
        // test does on purpose. Setting the ports here keeps the other tests on one known port.
        for (int32_t* port : {&D::gLoginPort, &D::gBuyHorsePort, &D::gRecordPort, &D::gOtherPort, &D::gRacingPort})
            *port = m_Closed;
        D::gRacingIP = "127.0.0.1";
        D::gRacingRunIP = "127.0.0.1";
        H::gUserID = 4321;
        H::gCurHORNo = 1;
        (*H::gHORBornDate)[1] = "2023/04/05 06:07:08";
        (*H::gHORHorseChampRndNo)[1] = "778899";
        (*H::gHORRunningMethod)[1] = 3;
        (*H::gHORName)[1] = "1Blue Sky";
        // A horse, not a blank slot (the loader retires those).
        (*H::gHORID)[1] = 17;
        (*H::gHORAge)[1] = 3;
        (*H::gHORBAllowTrain)[1] = 10;
        (*H::gHORAllowTrain)[1] = 8;
        (*H::gHORBWeight1)[1] = 450;
        (*H::gHORBWeight2)[1] = 480;
        PubF::gLang = 1;
        // Stored, as the log-in reloads the player from the store.
        H::gUserNoofHorse = 1;
        H::SaveHorseInfo(1);
        H::SaveUserInfo();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        H::DataSave();
    }
    void TearDown() override
    {
        NetF::Shutdown();
        LoopbackTest::TearDown();
    }

    // Runs the builder of code and takes its request apart.
    Sent Build(const char* code)
    {
        // The type is set before the builder runs, and the request is copied out before Shutdown,
        // so whatever Shutdown resets cannot be missing from the result. The next Build then
        // starts with the network shut down.
        D::gConnectType = code;
        EXPECT_TRUE(D::CallBuilder(code)) << code;
        Sent sent = Take();
        NetF::Shutdown();
        return sent;
    }

    // Port of the stopped probe. The port test also uses it as the base of a range, so a drawn
    // port can be checked against m_Closed plus a small offset.
    int m_Closed = 0;
};

TEST_F(RequestBuilderTest, EveryMessageHasItsSendCodeFieldsCheckKeyPortAndTimeOut)
{
    WinHorseF::NewSchedule(1);
    (*WinHorseF::gWHSNo)[1] = 55;
    WinHorseF::gSelectWinHorse = 1;
    WinHorseF::gSelectRaceType = 2;
    // Wider than 32 bits, like the gift id and the social id below, so a builder that narrowed the
    // value on its way to text would send other digits.
    WinHorseF::gSelectRaceGroup = 5000000000LL;
    // Element 0 is not used, so two elements hold one gift and gSelectGift = 1 picks it. B02 and
    // U05 both send it at position 11.
    BuyHorseF::gGiftID = vx::New<vx::Array<int64_t>>(2);
    (*BuyHorseF::gGiftID)[1] = 6000000000LL;
    BuyHorseF::gSelectGift = 1;
    BuyHorseF::gInputTransferMemberID = "ABCDE.12";
    BuyHorseF::gInputKeyCode = "CARD42";
    H::gSelectFlagNo = 11;
    RunV::gRacNo = 12;
    // Horse 3 is the player's and here runs under computer control, which D02 sends as "1" at
    // position 15. The race result test clears the flag and expects "2" there.
    RunV::gRacUserControlHorse = 3;
    (*RunV::gRacComputerControl)[3] = true;
    RunV::gRacDistance = 1650;
    RaceListF::gRaceNoListValue = 12;
    RaceListF::gServerRaceNo = "98765";
    // The result texts are held encoded, while W04 is expected to carry them in plain form at
    // positions 8 and 9 of its decoded payload. Setting them unencoded would not match what the
    // builder reads.
    MainF::gWinHorseResultList = PubF::EncodeStr("1/0/0/0/0/0/0/2/");
    MainF::gWinHorseResultTime = PubF::EncodeStr("1/2/3/4/5/6/7/8/");
    UserInfoF::gRankingStart = 21;
    // Stored: the log-in's builder reloads the player.
    H::gUserLOCID = 7;
    H::SaveUserInfo();
    UserInfoF::gFBAI = 1;
    UserInfoF::gInputMemberID = "ABCDE.99";
    // Picks element 3 of the record ids, which G04 sends at position 7.
    UserInfoF::gDeleteRankNo = 3;
    (*UserInfoF::gFBRecordUserID)[3] = 7000000000LL;
    FBF::gFBMeID = "me-1";
    FBF::gFBFriendID = vx::New<vx::Array<vx::String>>(4);
    (*FBF::gFBFriendID)[1] = "a1";
    (*FBF::gFBFriendID)[2] = "b2";
    (*FBF::gFBFriendID)[3] = "c3";
    FBF::gFBNoofFriend = 3;

    struct Case
    {
        const char* code;
        const char* sendCode;
        size_t fields;
        // Position of the check key counted from 1; the request time takes the position after it.
        // For U01 the key is at 36, so it is fields[35] and the time is fields[36].
        int keyAt;
        float timeout;
        std::vector<std::pair<int, std::string>> values;  // payload position, text
    };
    const Case cases[] = {
        {"U01", "U01L", 38, 36, 30, {{2, "2.09"}, {11, "Start"}, {34, "4321"}, {35, "End"}}},
        {"U02A", "U02F", 17, 15, 20, {{5, "2.09"}, {7, "device-0001"}, {10, "4321"}, {12, "Start"}, {14, "End"}}},
        {"U03", "U03", 15, 13, 20, {{3, "2.09"}, {6, "device-0001"}, {11, "4321"}}},
        {"U04", "U04", 12, 10, 20, {{2, "2.09"}, {5, "1"}, {7, "4321"}}},
        {"U05", "U05", 16, 14, 20, {{10, "4321"}, {11, "6000000000"}, {13, "ABCDE.12"}}},
        {"U06", "U06A", 12, 10, 30, {{4, "device-0001"}, {7, "4321"}, {8, "11"}}},
        {"B01", "B01F", 11, 9, 60, {{4, "2.09"}, {6, "device-0001"}, {8, "4321"}}},
        {"B02", "B02B", 15, 13, 60, {{8, "4321"}, {11, "6000000000"}}},
        {"B03", "B03", 14, 12, 60, {{8, "4321"}, {10, "CARD42"}}},
        {"E01", "E01", 6, 5, 30, {}},
        {"M01", "M01", 5, 4, 30, {{2, "4321"}}},
        {"M02", "M02", 5, 4, 30, {{2, "4321"}}},
        {"H01", "H01", 13, 11, 30, {{8, ""}, {9, "4321"}}},
        {"D01", "D01B", 22, 20, 30, {{6, "4321"}, {8, "12"}, {14, "2023/04/05 06:07:08"}, {15, "778899"}, {16, "3"}}},
        {"R11", "R11A", 10, 8, 45, {{3, "12"}, {4, "4321"}}},
        {"R12", "R12", 8, 6, 45, {{2, "12"}, {3, "4321"}, {4, "98765"}}},
        {"R15", "R15", 9, 7, 45, {{2, "12"}, {3, "4321"}, {5, "98765"}, {6, ""}}},
        {"R16", "R16", 7, 5, 45, {{2, "12"}, {3, "98765"}}},
        {"D02", "D02C", 27, 25, 45, {{4, "4321"}, {7, PubF::gStrToUTF8("1Blue Sky").ToUTF8()}, {9, "12"}, {13, "1650"}, {15, "1"}}},
        {"W01", "W01A", 7, 5, 30, {{3, "1"}}},
        {"W02", "W02", 10, 8, 30, {{4, "55"}, {5, "4321"}}},
        {"W03", "W03", 11, 9, 30, {{3, "55"}, {4, "2"}, {5, "5000000000"}, {7, "4321"}}},
        {"W04", "W04", 13, 11, 30, {{3, "55"}, {8, "1/0/0/0/0/0/0/2/"}, {9, "1/2/3/4/5/6/7/8/"}}},
        {"W05", "W05", 9, 7, 30, {{3, "55"}, {5, "4321"}}},
        {"W06", "W06", 9, 7, 30, {{3, "55"}, {5, "4321"}}},
        {"R01", "R01", 5, 4, 30, {{3, "21"}}},
        {"R02", "R02", 5, 4, 30, {{3, "21"}}},
        {"R03", "R03A", 6, 5, 30, {{3, "21"}, {4, "7"}}},
        {"R04", "R04A", 6, 5, 30, {{3, "21"}, {4, "7"}}},
        {"R05", "R05", 7, 6, 30, {{5, "7"}}},
        {"R06", "R06A", 6, 5, 30, {{3, "21"}, {4, "7"}}},
        {"R07", "R07A", 6, 5, 30, {{3, "21"}, {4, "7"}}},
        {"R08", "R08", 7, 6, 30, {{5, "7"}}},
        {"R09", "R09", 13, 11, 30, {{2, "2.09"}, {3, "1"}, {5, "device-0001"}, {6, "iPhone5,2"}, {8, "4321"}}},
        {"R10", "R10", 10, 8, 30, {{2, "2.09"}, {3, "1"}, {5, "4321"}}},
        {"R13", "R13B", 6, 5, 30, {{3, "21"}, {4, "7"}}},
        {"R14", "R14B", 6, 5, 30, {{3, "21"}, {4, "7"}}},
        {"G01", "G01B", 13, 12, 30, {{4, "2.09"}, {5, "1"}, {7, "device-0001"}, {8, "iPhone5,2"}, {10, "4321"}}},
        {"G02", "G02", 10, 8, 30, {{3, "4321"}, {6, "1"}}},
        {"G03", "G03", 12, 10, 30, {{2, "2.09"}, {3, "1"}, {6, "4321"}, {7, "ABCDE.99"}}},
        {"G04", "G04", 13, 11, 30, {{2, "2.09"}, {4, "1"}, {6, "4321"}, {7, "7000000000"}}},
        {"G05", "G05A", 17, 12, 30,
         {{2, "2.09"}, {5, "device-0001"}, {8, "4321"}, {10, "me-1"}, {14, "3"}, {15, "a1"}, {16, "b2"}, {17, "c3"}}},
    };
    for (const Case& c : cases)
    {
        const Sent sent = Build(c.code);
        EXPECT_EQ(sent.sendCode, c.sendCode) << c.code;
        // This has to stop the test on a mismatch, because the lines below index the fields by the
        // positions in the table and a shorter list would be read past its end.
        ASSERT_EQ(sent.fields.size(), c.fields) << c.code;
        EXPECT_TRUE(IsNoise(sent.fields[0])) << c.code;
        const std::string key = sent.fields[size_t(c.keyAt - 1)];
        EXPECT_GE(key.size(), 3u) << c.code;
        EXPECT_LE(key.size(), 19u) << c.code;
        // Only the length is compared, as the time itself changes with each run: a stamp such as
        // "2023/04/05 06:07:08" has 10 + 1 + 8 = 19 characters.
        EXPECT_EQ(sent.fields[size_t(c.keyAt)].size(), 19u) << c.code;  // the request time
        EXPECT_EQ(sent.timeout, c.timeout) << c.code;
        EXPECT_EQ(sent.address, "127.0.0.1") << c.code;
        for (const auto& [position, text] : c.values)
            EXPECT_EQ(sent.fields[size_t(position - 1)], text) << c.code << " position " << position;
    }
}

TEST_F(RequestBuilderTest, TheDataCheckSendsTheRaceInItsOrderAndOffersItsPendingKeyUntilAccepted)
{
    // Race 12's region, class, surface and distance, each a value of its own.
    const int32_t race = 12;
    RaceListF::gRaceNoListValue = race;
    // Columns 7, 6, 5 and 4, in the order in which the message carries them at positions 9 to 12.
    // The pairwise check that follows makes sure that two swapped columns could not pass unseen.
    const std::vector<std::string> values = {
        ComHorseF::getRaceListValue(race, 7).ToUTF8(), ComHorseF::getRaceListValue(race, 6).ToUTF8(),
        ComHorseF::getRaceListValue(race, 5).ToUTF8(), ComHorseF::getRaceListValue(race, 4).ToUTF8()};
    for (size_t a = 0; a < values.size(); ++a)
        for (size_t b = a + 1; b < values.size(); ++b)
            ASSERT_NE(values[a], values[b]) << a << " " << b;
    RunV::gRaceListSelectJockeyAI = 2;
    H::gUserOldSave = "OLDKEY0001";
    // An empty pending key makes the builder draw a new one and store it in gUserNewSave. While
    // that holds a key, later checks send the same one, as the second build below shows.
    H::gUserNewSave = "";
    const Sent first = Build("D01");
    ASSERT_EQ(first.fields.size(), 22u);
    EXPECT_EQ(std::vector<std::string>(first.fields.begin() + 8, first.fields.begin() + 12), values);
    EXPECT_EQ(first.fields[12], "2");
    EXPECT_EQ(first.fields[16], "OLDKEY0001");
    // A new key of ten letters and digits, kept as the pending one.
    const std::string key = first.fields[17];
    ASSERT_EQ(key.size(), 10u);
    for (char c : key)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
    EXPECT_EQ(H::gUserNewSave.ToUTF8(), key);
    for (int position : {4, 5, 7, 19, 22})
        EXPECT_TRUE(IsNoise(first.fields[size_t(position - 1)])) << position;
    // Not accepted yet: the next check offers the same pair again.
    const Sent again = Build("D01");
    EXPECT_EQ(again.fields[16], "OLDKEY0001");
    EXPECT_EQ(again.fields[17], key);
    // Accepted: the key became the old one, and a new one is offered.
    H::gUserOldSave = H::gUserNewSave;
    H::gUserNewSave = "";
    const Sent next = Build("D01");
    EXPECT_EQ(next.fields[16], key);
    EXPECT_EQ(next.fields[17].size(), 10u);
    EXPECT_NE(next.fields[17], key);
}

TEST_F(RequestBuilderTest, TheRaceResultSendsEveryValueAtItsPosition)
{
    RunV::gRacNo = 12;
    RunV::gRacINT = 1;
    RunV::gRacClass = 8;
    RunV::gRacLand = 2;
    RunV::gRacDistance = 1650;
    RunV::gResultRndNo = "R77";
    RunV::gRacUserControlHorse = 3;
    (*RunV::gRacComputerControl)[3] = false;
    RunV::gResultRunNo = 4;
    RunV::gResultHORID = 17;
    RunV::gResultJockeyID = 9;
    // Race times above the 32-bit range, here and in gRacRunTime, must arrive with all their
    // digits.
    RunV::gResultRaceTime = 5000000000LL;
    (*RunV::gRacHORMaxSpeed)[3] = 985;
    (*RunV::gRacRunTopPower)[3] = 360;
    (*RunV::gRacRunCurTopPower)[3] = 12.5f;
    (*RunV::gRacRunTime)[3] = 6000000000LL;
    (*H::gHORName)[1] = "1\xE9\xA6\xAC Star";
    const Sent sent = Build("D02");
    // Positions 2 to 23: the player, the horse, the race, then the run (the
    // player rode, in place 4).
    const std::string name = PubF::gStrToUTF8("1\xE9\xA6\xAC Star").ToUTF8();
    const std::vector<std::string> expected = {"2.09",   "1",          "4321", "2023/04/05 06:07:08",
                                               "778899", name,         "3",    "12",
                                               "1",      "8",          "2",    "1650",
                                               "R77",    "2",          "4",    "17",
                                               "9",      "5000000000", "985",  "360",
                                               "12.5",   "6000000000"};
    ASSERT_EQ(sent.fields.size(), 27u);
    // Skips the filler at position 1 and compares 22 values: begin() + 1 is position 2, and the
    // end, begin() + 23, is one past position 23. Comparing whole lists also shows a value that
    // moved by one place.
    EXPECT_EQ(std::vector<std::string>(sent.fields.begin() + 1, sent.fields.begin() + 23), expected);
    for (int position : {1, 24, 27})
        EXPECT_TRUE(IsNoise(sent.fields[size_t(position - 1)])) << position;
    EXPECT_EQ(sent.fields[24], D::gConnectCheckKey.ToUTF8());
}

TEST_F(RequestBuilderTest, APortIsDrawnOncePerServiceAndKept)
{
    // The default ports are globals that outlive this test, so they are saved here and put back
    // below. The checks in between are of the kind that goes on after a failure, so the restore is
    // still reached.
    const int32_t recordBase = LangF::gDefaultRecordPort;
    LangF::gDefaultRecordPort = m_Closed;
    D::gRecordPort = 0;
    const Sent first = Build("W01");
    EXPECT_GE(first.port, m_Closed);
    // Five ports are possible for the record service, the base and the four above it; the log-in
    // below has ten, the base to base + 9.
    EXPECT_LE(first.port, m_Closed + 4);
    EXPECT_EQ(D::gRecordPort, first.port);
    // H01 belongs to the same service as W01, so it must reuse the stored port and not draw again.
    EXPECT_EQ(Build("H01").port, first.port);
    LangF::gDefaultRecordPort = recordBase;

    // The log-in draws from ten ports, then goes to the other service once
    // that is known.
    const int32_t loginBase = LangF::gDefaultLoginPort;
    LangF::gDefaultLoginPort = m_Closed;
    D::gLoginPort = 0;
    D::gOtherPort = 0;
    const Sent login = Build("U01");
    EXPECT_GE(login.port, m_Closed);
    EXPECT_LE(login.port, m_Closed + 9);
    EXPECT_EQ(Build("U01").port, login.port);
    D::gOtherPort = m_Closed;
    EXPECT_EQ(Build("U01").port, m_Closed);
    LangF::gDefaultLoginPort = loginBase;

    // The events, location and message requests give the record service
    // its port but go to the other service's, still 0 before a log-in.
    D::gOtherPort = 0;
    D::gRecordPort = 0;
    EXPECT_EQ(Build("E01").port, 0);
    EXPECT_GE(D::gRecordPort, LangF::gDefaultRecordPort);
    EXPECT_LE(D::gRecordPort, LangF::gDefaultRecordPort + 4);
}

TEST_F(RequestBuilderTest, TheLogInSendsTheSummaryClampedAndANameInDigitFormWhenNeeded)
{
    // Values at and just past the limits. 1000000 is sent as 999999, and 999999 stays. The
    // negative count goes out as it is. 100000 credits turn into 0 and not into a maximum, while
    // 99999 retired horses pass unchanged.
    H::gUserINT = 1000000;
    H::gUserG1 = 999999;
    H::gUserJLost = -5;
    H::gTempCredits = 100000;
    H::gRetireHorse = 99999;
    H::gUserName = "Bob \"The\" Rider";
    H::SaveUserInfo();
    H::SaveSystemInfo();
    const Sent sent = Build("U01");
    EXPECT_EQ(sent.fields[13], "999999");
    EXPECT_EQ(sent.fields[14], "999999");
    EXPECT_EQ(sent.fields[28], "-5");
    EXPECT_EQ(sent.fields[30], "0");
    EXPECT_EQ(sent.fields[32], "99999");
    EXPECT_EQ(sent.fields[8], PubF::gStrToUTF8("Bob \"The\" Rider").ToUTF8());
    // The corrected numbers are written back to the player's globals and not just into the
    // message.
    EXPECT_EQ(H::gUserINT, 999999);
    EXPECT_EQ(H::gTempCredits, 0);
}

TEST_F(RequestBuilderTest, NoLogLineCarriesAPayload)
{
    // The capture must exist before the first build, or the lines logged by the builders would be
    // missed and the search below would pass on nothing.
    ThreadSafeLog log;
    H::gUserPWD = "SecretPassword12345";
    H::SaveUserInfo();
    H::SaveSystemInfo();
    BuyHorseF::gInputKeyCode = "CARDSECRET";
    H::gUserOldSave = "OldSaveKey";
    std::vector<std::string> keys;
    for (const char* code : {"U01", "U02A", "U03", "B01", "B03", "D01", "W01", "R01", "R05", "R13", "G02"})
    {
        Build(code);
        // Read right after each build, while the global still holds the key of that message.
        keys.push_back(D::gConnectCheckKey.ToUTF8());
    }
    // These lines must be present, which proves that the builders did log and that finding no
    // secret below means something.
    EXPECT_TRUE(log.Has("KeyCode Send Data = "));
    EXPECT_TRUE(log.Has("Check Data Save = "));
    EXPECT_EQ(log.Count("Horse Champ Ranking Send Data = "), 2);
    for (const std::string& line : log.Lines())
    {
        for (const char* secret : {"SecretPassword12345", "CARDSECRET", "OldSaveKey", "device-0001"})
        {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        for (const std::string& key : keys)
        {
            // Keys can be as short as three characters, and such a short run of characters may
            // turn up in an ordinary log line by chance. Only keys of five or more are searched
            // for.
            if (key.size() > 4)
            {
                EXPECT_EQ(line.find(key), std::string::npos) << line;
            }
        }
    }
}

TEST_F(RequestBuilderTest, ARequestForNoGiftOrTournamentIsNotSent)
{
    // One element means just the unused element 0, so gift 1 lies outside the array. The
    // tournament and rank numbers below likewise name nothing that can be sent.
    BuyHorseF::gGiftID = vx::New<vx::Array<int64_t>>(1);
    BuyHorseF::gSelectGift = 1;
    WinHorseF::gSelectWinHorse = 3;
    UserInfoF::gDeleteRankNo = 101;
    for (const char* code : {"B02", "U05", "W02", "W03", "W04", "W05", "W06", "G04"})
    {
        // Emptied before each code, so that a request left by an earlier builder is not taken for
        // one that this builder made.
        NetF::gNetSendMsg = "";
        D::CallBuilder(code);
        EXPECT_EQ(NetF::gNetSendMsg.ToUTF8(), "") << code;
        EXPECT_EQ(NetF::gNetStatus.load(), 0) << code;
    }
}

TEST_F(RequestBuilderTest, TheSocialRegistrationSendsTheCountOfTheIdsItHolds)
{
    struct Case
    {
        int64_t count;
        int32_t held;  // elements of the id array (element 0 unused)
        // The fields from position 14 on: the count, then that many ids. The 13 fields before it
        // do not depend on the friends.
        std::vector<std::string> tail;
    };
    // The count sent is limited by what the array holds. A count of 10 with 3 elements gives "2",
    // since elements 1 and 2 are the ids. A negative count gives "0", and so does an array without
    // elements.
    const Case cases[] = {
        {0, 4, {"0"}},
        {2, 4, {"2", "id1", "id2"}},
        {10, 3, {"2", "id1", "id2"}},
        {-4, 3, {"0"}},
        {5, 0, {"0"}},
    };
    for (const Case& c : cases)
    {
        FBF::gFBFriendID = vx::New<vx::Array<vx::String>>(c.held);
        for (int32_t k = 1; k < c.held; ++k)
            (*FBF::gFBFriendID)[k] = vx::String("id" + std::to_string(k));
        FBF::gFBNoofFriend = c.count;
        const Sent sent = Build("G05");
        ASSERT_EQ(sent.fields.size(), 13 + c.tail.size()) << c.count;
        EXPECT_EQ(std::vector<std::string>(sent.fields.begin() + 13, sent.fields.end()), c.tail) << c.count;
    }
}
}
