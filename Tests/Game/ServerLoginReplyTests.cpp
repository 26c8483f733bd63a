// The log-in reply (a new account, a taken-over one, a known one, the
// version and refusal notices, a failed exchange, and success replies too
// short to apply), the horse record that a reply carries, and the dated
// events of the log-in and events replies.
#include <string>
#include <vector>

#include "Game/AdmobF.h"
#include "Game/DataProcF.h"
#include "Game/Messages/AccountMessages.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tests/Game/StableTestSupport.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Game_ServerLoginReplyTests
{
namespace
{
using D = DataProcF;
using H = HorseInfoF;
using namespace replylayout;

class LoginReplyTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        AdmobF::AdsPackage() = AdmobF::Package();
    }
};

TEST_F(LoginReplyTest, ANewAccountGetsItsHorseAfterTheEventList)
{
    for (int events : {0, 2})
    {
        // A stable of a new player: a fresh set of records, which holds no
        // horse record (the first round's account horse is not kept).
        H::NewSystemInfo();
        H::gUserNoofHorse = 7;
        H::gUserINT = 5;
        ResetWrites();
        D::Result_UserLogin(Body("N", NewAccountFields(false, events)));
        EXPECT_EQ(H::gUserNoofHorse, 1);
        EXPECT_EQ(H::gCurHORNo, 1);
        EXPECT_EQ((*H::gHORName)[1].ToUTF8(), "1Star Runner") << events;
        EXPECT_EQ((*H::gHORID)[1], 321) << events;
        EXPECT_EQ(H::gUserINT, 0);
        EXPECT_EQ(H::gUserID, 77);
        EXPECT_EQ(H::gCredits, 3000);
        EXPECT_EQ(D::gOtherPort, 12004);
        EXPECT_EQ(H::gUserLoginID.ToUTF8(), "ABCDE.77");
        EXPECT_EQ((*H::gEventEvent)[1], events > 0 ? 9 : 0);
        EXPECT_TRUE(H::gUserPrepareShirt);
        EXPECT_FALSE(H::gRefreshButton);
        EXPECT_GT(Writes(), 0);
        EXPECT_TRUE(AdmobF::AdsPackage().banner);
        // The two welcome pages only: no server pages were sent.
        EXPECT_EQ(Shown(), TxtF::MSG_NewUser1.ToUTF8());
        EXPECT_EQ((*MsgBoxF::gMessage)[2].ToUTF8(), TxtF::MSG_NewUser2.ToUTF8());
        EXPECT_EQ((*MsgBoxF::gMessage)[3].ToUTF8(), "");
    }
}

// A save cut short after its horse record loses the account's record, the
// directory, its key and the security record: the start finds the horse
// again, and the server, which knows no account of a log-in without its
// member id, makes a new one with a horse of its own. That horse goes in
// the slot after the stable's; the player is told of the damage once,
// when the welcome box is closed.
TEST_F(LoginReplyTest, ANewAccountOverAStableThatLostItsAccountRecordKeepsTheStablesHorses)
{
    D::Result_UserLogin(Body("N", NewAccountFields(false, 0)));
    ASSERT_EQ(H::gUserNoofHorse, 1);
    const vx::String horseKey = (*H::gSaveHorseKey)[1];
    const vx::String stored = H::PeekRecord(horseKey, H::RecordKind::Horse);
    ASSERT_GT(stored.Length(), 0);
    for (const vx::String& key : {H::gSaveUserKey, H::gSaveUIKey, vx::String("UI"), H::gSaveSecurityKey})
        ASSERT_EQ(enginePrefs.entries.erase(std::u16string(key.View())), 1u) << key.ToUTF8();
    const auto restart = [] { StartAndLogInReads(); };
    ScopedLogCapture log;
    restart();
    ASSERT_EQ(H::gUserNoofHorse, 1);
    ASSERT_EQ((*H::gHORName)[1].ToUTF8(), "1Star Runner");
    EXPECT_TRUE(H::gStoreDamageToTell);

    std::vector<std::string> second = NewAccountFields(false, 0);
    second[second.size() - Horse().size()] = "Second Wind";
    MsgBoxF::ClassInit();
    D::Result_UserLogin(Body("N", second));
    ASSERT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ((*H::gHORName)[1].ToUTF8(), "1Star Runner");
    EXPECT_EQ((*H::gHORName)[2].ToUTF8(), "1Second Wind");
    EXPECT_EQ((*H::gSaveHorseKey)[1].ToUTF8(), horseKey.ToUTF8());
    EXPECT_EQ(H::PeekRecord(horseKey, H::RecordKind::Horse).ToUTF8(), stored.ToUTF8()) << "written over";
    EXPECT_EQ(log.Count("they are kept, and the account's horse goes to slot 2"), 1);

    // Told after the welcome box, once.
    EXPECT_EQ(Shown(), TxtF::MSG_NewUser1.ToUTF8());
    H::TellStoreDamage();
    EXPECT_EQ(Shown(), TxtF::MSG_NewUser1.ToUTF8()) << "not over another box";
    MsgBoxF::gMessageMode = 0;
    H::TellStoreDamage();
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_EQ(Shown(), H::kStoreDamageNotice[0]);
    MsgBoxF::gMessageMode = 0;
    H::TellStoreDamage();
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);

    // The next start loads both, and finds nothing to tell.
    restart();
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ((*H::gHORName)[1].ToUTF8(), "1Star Runner");
    EXPECT_EQ((*H::gHORName)[2].ToUTF8(), "1Second Wind");
    EXPECT_FALSE(H::gStoreDamageToTell);

    // A stable whose user record is whole asks for a new account on
    // purpose: the account's horse is its first.
    D::Result_UserLogin(Body("N", second));
    EXPECT_EQ(H::gUserNoofHorse, 1);
    EXPECT_EQ((*H::gHORName)[1].ToUTF8(), "1Second Wind");

    // A full stable that lost its user record (as the start above found
    // it) keeps all fifty and takes no horse of the account.
    H::gUserNoofHorse = 50;
    for (int32_t n = 1; n <= 50; ++n)
    {
        (*H::gHORName)[n] = "Kept " + std::to_string(n);
        H::SaveHorseInfo(n);
    }
    H::gUserRecordLost = true;
    D::Result_UserLogin(Body("N", second));
    EXPECT_EQ(H::gUserNoofHorse, 50);
    EXPECT_EQ((*H::gHORName)[50].ToUTF8(), "Kept 50");
    EXPECT_EQ(log.Count("the account's horse has no slot"), 1);
}

TEST_F(LoginReplyTest, TheDamageNoticeIsInThePlayersLanguage)
{
    for (int32_t language = 1; language <= 4; ++language)
    {
        H::ClassInit();
        MsgBoxF::ClassInit();
        PubF::gLang = language;
        ScopedLogCapture log;
        H::NoteStoreDamage("a record was damaged");
        H::TellStoreDamage();
        EXPECT_EQ(Shown(), H::kStoreDamageNotice[language - 1]) << language;
        EXPECT_EQ(log.Count("a record was damaged"), 1);
    }
    PubF::gLang = 1;
}

TEST_F(LoginReplyTest, ATakenOverAccountKeepsItsProfile)
{
    const std::string before = PubF::DateToStr(D::AddMinutes(DateTime::Now(), -60)).ToUTF8();
    D::Result_UserLogin(Body("R", NewAccountFields(true, 0)));
    const std::string after = PubF::DateToStr(D::AddMinutes(DateTime::Now(), -60)).ToUTF8();
    EXPECT_EQ(H::gUserName.ToUTF8(), "Old Owner");
    EXPECT_EQ(H::gCoin, 44);
    EXPECT_EQ(H::gUserINT, 290);
    EXPECT_EQ(H::gUserJLost, 440);
    EXPECT_EQ((*H::gHORName)[1].ToUTF8(), "1Star Runner");
    EXPECT_EQ(H::gUserCupChampStartDate.ToUTF8(), "");
    // -60 minutes: an hour ago, as a date text.
    // (The clock may tick to the next second while the reply is read.)
    const std::string end = H::gUserCupChampEndDate.ToUTF8();
    EXPECT_TRUE(end == before || end == after) << end << " not " << before << " or " << after;
    EXPECT_EQ(PubF::gLang, 1);
}

TEST_F(LoginReplyTest, AKnownAccountKeepsItsHorsesAndSavesItsMarkedRaceRecords)
{
    H::gUserNoofHorse = 2;
    (*H::gHORName)[2] = "1Kept";
    H::gCredits = 100;
    H::gUserCapStyle = 4;
    (*H::gUserRaceTimeUpdate)[3] = 1;
    (*H::gUserRaceTimeUpdate)[17] = 1;
    (*H::gUserRaceTimeUpdate)[5] = 2;
    (*H::gUserRaceTimeUpdate)[0] = 1;
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    std::vector<std::string> fields = KnownAccountFields();
    fields[messages::LogIn::KnownReply::kPage2] = "Second page";
    D::Result_UserLogin(Body("", fields));
    EXPECT_EQ(H::gUserNoofHorse, 2);
    EXPECT_EQ((*H::gHORName)[2].ToUTF8(), "1Kept");
    EXPECT_EQ(H::gCoin, 12);
    EXPECT_EQ(H::gCredits, 350);
    EXPECT_EQ(H::gTempCredits, 0);
    EXPECT_EQ(H::gUserID, 77);
    EXPECT_FALSE(H::gUserPrepareShirt);
    EXPECT_EQ((*H::gUserRaceTimeUpdate)[3], 0);
    EXPECT_EQ((*H::gUserRaceTimeUpdate)[17], 0);
    EXPECT_EQ((*H::gUserRaceTimeUpdate)[5], 2);
    EXPECT_EQ((*H::gUserRaceTimeUpdate)[0], 1);
    // Page 2 alone does not open the box.
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ((*MsgBoxF::gMessage)[2].ToUTF8(), "Second page");

    fields[messages::LogIn::KnownReply::kCreditGrant] = "-1000";
    D::Result_UserLogin(Body("", fields));
    EXPECT_EQ(H::gCredits, 0);
}

TEST_F(LoginReplyTest, NoticesAndFailures)
{
    struct Case
    {
        const char* status;
        std::vector<std::string> fields;
        const char* shown;
        bool refresh;
        bool version;
    };
    const std::string digits = PubF::gStrToUTF8("Update me").ToUTF8();
    const Case cases[] = {
        {"V", {digits, PubF::gStrToUTF8("2.10").ToUTF8()}, "Update me (ver. 2.10)", true, true},
        {"E", {"B"}, "Your account is banned, please contact us", true, false},
        {"E", {"1"}, "System data error, please quit game and restart.", true, false},
        {"E", {"7"}, "", true, false},
        {"C", {}, "Connection failed, cannot retrieve Diamond data. Please check network status.", true, false},
        {"S", {}, "", false, false},
    };
    for (const Case& c : cases)
    {
        MsgBoxF::ClassInit();
        H::gRefreshButton = false;
        H::gGetVersion = false;
        H::gCoin = 5;
        ResetWrites();
        ScopedLogCapture log;
        D::Result_UserLogin(Body(c.status, c.fields));
        EXPECT_EQ(Shown(), c.shown) << c.status;
        EXPECT_EQ(H::gRefreshButton, c.refresh) << c.status;
        EXPECT_EQ(H::gGetVersion, c.version) << c.status;
        EXPECT_EQ(H::gCoin, c.refresh ? 0 : 5) << c.status;
        EXPECT_EQ(Writes(), 0) << c.status;
        EXPECT_EQ(log.Count("Login Time out"), std::string(c.status) == "C" ? 1 : 0);
    }
}

TEST_F(LoginReplyTest, ASuccessTooShortForItsLayoutIsRefusedAndChangesNothing)
{
    H::gUserID = 55;
    H::gUserLoginID = "KEEP.55";
    std::vector<std::string> known = KnownAccountFields();
    std::vector<std::string> fresh = NewAccountFields(false, 1);
    std::vector<std::string> letters = KnownAccountFields();
    letters[messages::LogIn::KnownReply::kUserId] = "seventy";
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"", {}},
        {"", std::vector<std::string>(known.begin(), known.begin() + 40)},
        {"", letters},
        {"N", std::vector<std::string>(fresh.begin(), fresh.end() - 5)},
        {"N", std::vector<std::string>(fresh.begin(), fresh.begin() + 30)},
    };
    for (const auto& [status, fields] : cases)
    {
        ResetWrites();
        D::Result_UserLogin(Body(status, fields));
        EXPECT_EQ(H::gUserID, 55) << fields.size();
        EXPECT_EQ(H::gUserLoginID.ToUTF8(), "KEEP.55");
        EXPECT_EQ(Writes(), 0);
        EXPECT_EQ(Shown(), "Connection failed, please check network status.");
    }
}

// The account's member id and password come back with every log-in: one
// damaged field must not leave the game without its own account (the next
// log-in would fail, or make a second account and overwrite the stable).
// Only the issued form is taken: five letters or digits, a point and the
// account's user id; a password of letters and digits.
TEST_F(LoginReplyTest, AKnownAccountKeepsItsMemberIdAndPasswordUnlessTheReplyHoldsTheIssuedForm)
{
    struct Case
    {
        const char* member;
        const char* password;
        bool taken;
    };
    const std::string longPassword(65, 'p');
    const Case cases[] = {
        {"NaN", "pw", false},          {"ZZZZZ.999", "pw", false}, {"", "pw", false},
        {"ABCDE.77x", "pw", false},    {"ABCD.77", "pw", false},   {"ABCDEF.77", "pw", false},
        {"ABCDE.0", "pw", false},      {"ABC.E.77", "pw", false},  {"ABCDE.77", "", false},
        {"ABCDE.77", "bad pass", false}, {"ABCDE.77", longPassword.c_str(), false},
        {"QWERT.77", "Fresh20", true},
    };
    for (const Case& c : cases)
    {
        H::gUserID = 77;
        H::gUserLoginID = "ABCDE.77";
        H::gUserPWD = "Stored123";
        H::gCredits = 100;
        H::SaveUserInfo();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        std::vector<std::string> fields = KnownAccountFields();
        fields[messages::LogIn::KnownReply::kMemberId] = c.member;
        fields[messages::LogIn::KnownReply::kPassword] = c.password;
        D::Result_UserLogin(Body("", fields));
        // The rest of the reply is applied either way; what is saved is
        // what the game holds.
        EXPECT_EQ(H::gCoin, 12) << c.member;
        EXPECT_EQ(H::gCredits, 350) << c.member;
        EXPECT_EQ(H::gUserLoginID.ToUTF8(), c.taken ? c.member : "ABCDE.77") << c.member << " " << c.password;
        EXPECT_EQ(H::gUserPWD.ToUTF8(), c.taken ? c.password : "Stored123") << c.member << " " << c.password;
        H::gUserLoginID = "";
        H::gUserPWD = "";
        H::getUserInfo();
        EXPECT_EQ(H::gUserLoginID.ToUTF8(), c.taken ? c.member : "ABCDE.77") << c.member;
        EXPECT_EQ(H::gUserPWD.ToUTF8(), c.taken ? c.password : "Stored123") << c.member;
    }
}

// A new account's reply whose member id or password is not in the issued
// form is refused as a whole: taking it would make the next log-in make
// yet another account.
TEST_F(LoginReplyTest, ANewAccountWithADamagedMemberIdOrPasswordIsRefusedAndChangesNothing)
{
    for (const auto& [member, password] : {std::pair<const char*, const char*>{"NaN", "pw"}, {"", "pw"},
                                           {"ZZZZZ.999", "pw"}, {"ABCDE.77", ""}})
    {
        H::gUserID = 55;
        H::gUserLoginID = "KEEP.55";
        H::gUserNoofHorse = 4;
        ResetWrites();
        std::vector<std::string> fields = NewAccountFields(false, 0);
        fields[messages::LogIn::NewReply::kMemberId] = member;
        fields[messages::LogIn::NewReply::kPassword] = password;
        D::Result_UserLogin(Body("N", fields));
        EXPECT_EQ(H::gUserID, 55) << member;
        EXPECT_EQ(H::gUserLoginID.ToUTF8(), "KEEP.55") << member;
        EXPECT_EQ(H::gUserNoofHorse, 4) << member;
        EXPECT_EQ(Writes(), 0) << member;
    }
}

TEST_F(LoginReplyTest, AHorseFromAReplyStartsFreshWithItsSentFields)
{
    PubF::gLang = 2;
    (*H::gHORG1)[4] = 9;
    (*H::gHORItemALevel)[4] = 5;
    (*H::gHORTrainSecond)[4] = 33;
    using F = messages::HorseForm;
    constexpr int kAt = 4;
    std::vector<std::string> fields(kAt, "x");
    for (const std::string& field : Horse())
        fields.push_back(field);
    fields[kAt + F::kName] = PubF::gStrToUTF8("\xE9\xA6\xAC").ToUTF8();
    fields[kAt + F::kWeight] = "1234.9";
    fields[kAt + F::kTableNo] = "-7.5";
    fields[kAt + F::kAllowTrain] = "letters";
    PubF::gArr = FieldList(fields);
    D::FillNewHorse(PubF::gArr, kAt, 4);
    EXPECT_EQ((*H::gHORName)[4].ToUTF8(), "2\xE9\xA6\xAC");
    EXPECT_EQ((*H::gHORFather)[4].ToUTF8(), "Old Sire");
    EXPECT_EQ((*H::gHORWeight)[4], 1234);
    EXPECT_EQ((*H::gHORID)[4], -7);
    EXPECT_EQ((*H::gHORMaxSpeed)[4], 984);
    EXPECT_EQ((*H::gHORTopPower)[4], 359);
    EXPECT_EQ((*H::gHORAllowTrain)[4], 0);
    EXPECT_EQ((*H::gHORGoodRM)[4].ToUTF8(), "23");
    EXPECT_EQ((*H::gHORBornDate)[4].ToUTF8(), "2022/03/04 05:06:07");
    EXPECT_EQ((*H::gHORG1)[4], 0);
    EXPECT_EQ((*H::gHORItemALevel)[4], 1);
    EXPECT_EQ((*H::gHORTrainSecond)[4], 33);
    EXPECT_EQ((*H::gHORSpecialTrain)[4].ToUTF8(), "");

    // Numbers out of their fields' ranges are held to them: a starting
    // value of -2147483648 used to be kept and overflow the race's sums.
    struct Held
    {
        int offset;
        const char* sent;
        const vx::Ref<vx::Array<int32_t>>* field;
        int32_t kept;
    };
    const Held held[] = {{F::kStarting, "-2147483648", &H::gHORStarting, 0},
                         {F::kStarting, "150", &H::gHORStarting, 100},
                         {F::kMaxSpeed, "1e9", &H::gHORMaxSpeed, 990},
                         {F::kBaseMaxSpeed, "2147483647", &H::gHORBMaxSpeed, 990},
                         {F::kTopPower, "-1e9", &H::gHORTopPower, 0},
                         {F::kGrade, "9", &H::gHORGrade, 6},
                         {F::kGrade, "-3", &H::gHORGrade, 3},
                         {F::kRunningMethod, "0", &H::gHORRunningMethod, 1},
                         {F::kDistance, "99999", &H::gHORDistance, 2400},
                         {F::kHR, "40", &H::gHORHR, 12},
                         {F::kRunningPosition, "-5", &H::gHORRMPos, 1},
                         {F::kBaseAllowTrain, "16", &H::gHORBAllowTrain, 15},
                         {F::kTurnRound, "80", &H::gHORTurnRound, 80},
                         {F::kWeight, "-1", &H::gHORWeight, 0}};
    for (const Held& h : held)
    {
        std::vector<std::string> damaged = fields;
        damaged[size_t(kAt + h.offset)] = h.sent;
        PubF::gArr = FieldList(damaged);
        D::FillNewHorse(PubF::gArr, kAt, 6);
        EXPECT_EQ((**h.field)[6], h.kept) << h.offset << " " << h.sent;
    }

    // A list that ends before the horse's good running methods.
    fields.resize(kAt + F::kGoodRunningMethods);
    PubF::gArr = FieldList(fields);
    D::FillNewHorse(PubF::gArr, kAt, 5);
    EXPECT_EQ((*H::gHORRunningMethod)[5], 2);
    EXPECT_EQ((*H::gHORGoodRM)[5].ToUTF8(), "");
    EXPECT_EQ((*H::gHORID)[5], 0);
    // Slots outside the stable are left alone.
    D::FillNewHorse(PubF::gArr, kAt, 0);
    D::FillNewHorse(PubF::gArr, kAt, 51);
    EXPECT_EQ((*H::gHORName)[0].ToUTF8(), "");
}

TEST_F(LoginReplyTest, TheEventListFreesEverySlotAndKeepsTen)
{
    // The list's count is the reply's field after the two stamps.
    constexpr int32_t kList = messages::Events::Reply::kEvents;
    auto list = [](const std::string& count, int events) {
        using P = messages::Events::Reply;
        std::vector<std::string> fields =
            Fields(P::kEvents + 1, {{P::kNewsStamp, "stamp1"}, {P::kEventStamp, "stamp2"}, {P::kEvents, count}});
        for (int k = 1; k <= events; ++k)
            for (const std::string& field : Event("2024/01/01 00:00:00", "2024/02/01 00:00:00", std::to_string(k),
                                                  k == 1 ? "1.5" : "-30", k == 1 ? "1.5" : "90"))
                fields.push_back(field);
        return FieldList(fields);
    };
    for (int k = 1; k <= 10; ++k)
        (*H::gEventStartDate)[k] = "old";
    PubF::gArr = list("0", 0);
    EXPECT_EQ(D::getEventList(kList), 3);
    EXPECT_EQ((*H::gEventStartDate)[1].ToUTF8(), "");
    EXPECT_EQ((*H::gEventStartDate)[10].ToUTF8(), "");

    PubF::gArr = list("2.9", 3);
    EXPECT_EQ(D::getEventList(kList), 13);
    EXPECT_EQ((*H::gEventEvent)[2], 2);
    EXPECT_EQ((*H::gEventEvent)[3], 0);
    // 1.5 minutes: the start 90 seconds ahead, the end one minute ahead.
    const int64_t now = DateTime::Now().ticks;
    EXPECT_NEAR(double((*H::gEventActualStartDate)[1].ticks - now) / 1e7, 90.0, 2.0);
    EXPECT_NEAR(double((*H::gEventActualEndDate)[1].ticks - now) / 1e7, 60.0, 2.0);
    EXPECT_LT((*H::gEventActualStartDate)[2].ticks, now);
    EXPECT_GT((*H::gEventActualEndDate)[2].ticks, now);

    PubF::gArr = list("-4", 2);
    EXPECT_EQ(D::getEventList(kList), 3);
    EXPECT_EQ((*H::gEventEvent)[1], 0);

    // Twelve events: ten are kept, the position passes all twelve.
    PubF::gArr = list("12", 12);
    EXPECT_EQ(D::getEventList(kList), 63);
    EXPECT_EQ((*H::gEventEvent)[10], 10);
    // A count no list could hold.
    PubF::gArr = list("99999999999", 1);
    EXPECT_GT(D::getEventList(kList), 63);
}

TEST_F(LoginReplyTest, TheEventsReplyStoresItsStampsAndListAndIgnoresFailures)
{
    D::Result_getEvents(Body("", {"news", "events"}));
    EXPECT_EQ(PubF::gNewInfoUpdateDate.ToUTF8(), "news");
    EXPECT_EQ(PubF::gNewEventUpdateDate.ToUTF8(), "events");
    for (const char* status : {"C", "E"})
    {
        MsgBoxF::ClassInit();
        D::Result_getEvents(Body(status, {"other", "other"}));
        EXPECT_EQ(PubF::gNewInfoUpdateDate.ToUTF8(), "news");
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    }
}
}
}  // namespace file_Game_ServerLoginReplyTests
