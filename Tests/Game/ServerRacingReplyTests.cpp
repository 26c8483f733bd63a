// The racing and tournament replies: the data check, the online entry and
// card, the riding plans, the race result with its doubling, cup figures
// and horse championship texts; the tournament schedule, registration,
// race, result and semi-final groups.
#include <cmath>
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/MainF.h"
#include "Game/Messages/RacingMessages.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using D = DataProcF;
using H = HorseInfoF;
using R = RaceListF;
using W = WinHorseF;

// The tests hand reply bodies straight to the parsers of DataProcF and read the results back from
// static fields. Steps within one test therefore build on each other: a value left by one reply is
// still there for the next unless the test sets it again.
class RacingReplyTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first: it runs ClassInit on the game classes, so a horse
        // placed before it would not be kept.
        ServerMessageTest::SetUp();
        OneHorse();
        // The race list's chosen value; the data check test expects it back as RunV::gRacNo.
        R::gRaceNoListValue = 5;
    }
    // A horse string of 48 fields.
    static std::string HorseString()
    {
        // Fields are numbered from 0: the owner is field 0, the horse's name field 14, and the
        // others hold their own position as text, so a misplaced read shows. Each field, the last
        // one too, is followed by "/".
        std::string text = PubF::gStrToUTF8("Owner").ToUTF8() + "/";
        for (int k = 1; k < 48; ++k)
            text += (k == 14 ? PubF::gStrToUTF8("1Rival").ToUTF8() : std::to_string(k)) + "/";
        return text;
    }
};

TEST_F(RacingReplyTest, TheDataCheckAcceptsRefusesOrShowsTheServersMessage)
{
    // The credits and the pending save key are put in the store before the reply is parsed, so
    // store and static fields agree when the parser starts to change them.
    H::gCredits = 1000;
    H::gUserNewSave = "NEWKEY";
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    RunV::gRaceListSelectJockeyAI = 1;
    // An empty status is success, and its one field is the result number. Taking it charges the
    // entry, moves the new save key to the old one, marks the current horse as racing and opens
    // the jockey choice.
    D::Result_CheckDataSave(Body("", {"R123"}));
    EXPECT_EQ(RunV::gResultRndNo.ToUTF8(), "R123");
    EXPECT_EQ(D::gRacingRunIP.ToUTF8(), "");
    EXPECT_EQ(RunV::gRacNo, 5);
    // Checks that something was charged, not how much.
    EXPECT_LT(H::gCredits, 1000);
    EXPECT_EQ(H::gUserOldSave.ToUTF8(), "NEWKEY");
    EXPECT_EQ(H::gUserNewSave.ToUTF8(), "");
    EXPECT_EQ((*H::gHORisRacing)[1], 1);
    EXPECT_TRUE(R::gSelectChooseJockey);

    struct Case
    {
        const char* status;
        std::vector<std::string> fields;
        const char* shown;
    };
    // A server message shows the same way whether it comes encoded or as plain text. Error "3" is
    // refused without a text, while a success status with no field ends like a lost connection.
    const Case cases[] = {
        {"E", {"2"}, "System data error, delete and reinstall game or contact us"},
        {"E", {"3"}, ""},
        {"S", {PubF::gStrToUTF8("Not today").ToUTF8()}, "Not today"},
        {"S", {"plain"}, "plain"},
        {"C", {}, "Connection failed, please check network status."},
        {"", {}, "Connection failed, please check network status."},  // no result number: refused
    };
    for (const Case& c : cases)
    {
        MsgBoxF::ClassInit();
        ResetWrites();
        // Read again on each pass: a refusal must leave the credits as they stood just before it
        // and write nothing to the store.
        const int64_t credits = H::gCredits;
        D::Result_CheckDataSave(Body(c.status, c.fields));
        EXPECT_EQ(Shown(), c.shown) << c.status;
        EXPECT_EQ(H::gCredits, credits);
        EXPECT_EQ(Writes(), 0);
    }
}

TEST_F(RacingReplyTest, TheOnlineEntryKeepsItsWaitStandRaceAndSeed)
{
    // 104 digits, above the 100 from which a seed steers the draws, so it also has to pass the
    // digit check.
    const std::string seed = std::string(100, '1') + "2345";
    // The wait comes in seconds and is kept in milliseconds: "12.5" becomes 12500. The stand
    // number loses its fraction, "3.9" giving 3. The parser's results do not depend on the leading
    // "x".
    D::Result_OnlineRacingAI(Body("", {"x", "12.5", "3.9", "R9", seed}));
    EXPECT_EQ(R::gServerSec, 12500.0f);
    EXPECT_EQ(R::gServerStandNo, 3);
    EXPECT_EQ(R::gServerRaceNo.ToUTF8(), "R9");
    EXPECT_EQ(PubF::gRndSeed.ToUTF8(), seed);
    // Without a wait the card is asked for at once, not never.
    D::Result_OnlineRacingAI(Body("", {"x", "0", "2", "", seed}));
    EXPECT_GT(R::gServerSec, 0.0f);
    EXPECT_EQ(R::gServerRaceNo.ToUTF8(), "");
    // "NaN" parses as a number in many readers, yet fails ordinary comparisons; it must end as a
    // positive wait like the zero above.
    D::Result_OnlineRacingAI(Body("", {"x", "NaN", "2", "R1", seed}));
    EXPECT_GT(R::gServerSec, 0.0f);

    // A refusal, a lost connection, and statuses the entry does not know
    // (which left the list waiting with its input off for ever).
    for (const char* status : {"E", "C", "S", "V", "Q"})
    {
        // Both flags start opposite to the expected outcome, so the checks prove that this reply
        // changed them and not the pass before.
        R::gStartRaceCard = false;
        R::gFindPlayer = true;
        D::Result_OnlineRacingAI(Body(status, {"1"}));
        EXPECT_TRUE(R::gStartRaceCard);
        EXPECT_FALSE(R::gFindPlayer);
        EXPECT_FALSE(RunV::gOnlineRun);
        // The player is told nothing: the race simply goes on offline, without a message box.
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    }
}

TEST_F(RacingReplyTest, AWaitBeyondAnyCountdownAsksForTheCardAtOnce)
{
    // A wait beyond a float's milliseconds was an infinite one that the
    // wait screen never ran out (and the seconds of a wait beyond 32 bits
    // were no whole number its countdown could show): the race card was
    // never asked for. Such a wait is none, as one that is not a number.
    const std::string seed = std::string(100, '7');
    struct Case
    {
        const char* wait;
        float kept;  // milliseconds
    };
    // The limit lies at 1000000000 seconds, which is still kept as 1e12 milliseconds; one second
    // more falls back to 1 millisecond. "3.4e38" fits a float as seconds but overflows once
    // multiplied by 1000, while "1e39" does not fit even before that.
    const Case cases[] = {{"1e300", 1.0f},        {"1e39", 1.0f},         {"3.4e38", 1.0f},
                          {"1e30", 1.0f},         {"1e10", 1.0f},         {"1000000001", 1.0f},
                          {"1000000000", 1e12f},  {"86400", 86400000.0f}, {"0.5", 500.0f}};
    for (const Case& c : cases)
    {
        D::Result_OnlineRacingAI(Body("", {"x", c.wait, "2", "R1", seed}));
        EXPECT_EQ(R::gServerSec, c.kept) << c.wait;
        EXPECT_TRUE(std::isfinite(R::gServerSec)) << c.wait;
    }
}

TEST_F(RacingReplyTest, AnOnlineEntryWhoseSeedIsNotDigitsIsRefusedAndRunAgainstTheComputer)
{
    // A seed starting "-99" read past the random key table, "1e9" made
    // huge draws: a seed long enough to steer the race is digits only.
    const std::string digits(120, '5');
    // The bad character stands at the front in some seeds and at the very end in others, so
    // checking just the opening would not pass. The last seed has exactly 100 characters, the
    // shortest length at which the digit rule applies.
    for (const std::string& seed :
         {"-99" + digits, "1e9" + digits, "NaN" + digits, digits + " ", digits + "x", std::string(99, '5') + "x"})
    {
        PubF::gRndSeed = "";
        R::gServerStandNo = 0;
        R::gStartRaceCard = false;
        R::gFindPlayer = true;
        ResetWrites();
        // Created anew in each pass, so that the count below belongs to this seed alone.
        ScopedLogCapture log;
        D::Result_OnlineRacingAI(Body("", {"x", "12.5", "3", "R9", seed}));
        EXPECT_EQ(log.Count("Reply refused: R11"), 1) << seed;
        // The seed and the stand number keep their preset values: the reply is refused before any
        // of its fields is taken over.
        EXPECT_EQ(PubF::gRndSeed.ToUTF8(), "") << seed;
        EXPECT_EQ(R::gServerStandNo, 0) << seed;
        // The refusal ends the search for players and starts the race card with the online run
        // off, the same way out as a failed status.
        EXPECT_TRUE(R::gStartRaceCard) << seed;
        EXPECT_FALSE(R::gFindPlayer) << seed;
        EXPECT_FALSE(RunV::gOnlineRun) << seed;
        EXPECT_EQ(Writes(), 0) << seed;
    }
}

TEST_F(RacingReplyTest, AnOnlineEntryWithASeedTooShortToSteerTheRaceWaitsForItsCardUnseeded)
{
    // Fewer than 100 characters steer no draw: the entry is taken as sent
    // (a missing seed and race number as empty texts) and the wait for the
    // card goes on, the random source left unseeded.
    struct Case
    {
        std::vector<std::string> fields;
        const char* seed;
        const char* race;
    };
    // Declared outside the table because the first case keeps a pointer into its characters; the
    // string has to outlive the cases.
    const std::string short99(99, '5');
    // "abc" is accepted although it is not digits, since the digit rule starts at 100 characters.
    // The last reply stops after the stand number, so seed and race number are read as empty.
    const Case cases[] = {
        {{"x", "12.5", "3", "R9", short99}, short99.c_str(), "R9"},
        {{"x", "12.5", "3", "R9", "12345"}, "12345", "R9"},
        {{"x", "12.5", "3", "R9", "abc"}, "abc", "R9"},
        {{"x", "12.5", "3"}, "", ""},
    };
    for (const Case& c : cases)
    {
        PubF::gRndSeed = "";
        // A leftover from an earlier entry: the reply without a race number must replace it with
        // an empty text, not keep it.
        R::gServerRaceNo = "old";
        R::gStartRaceCard = false;
        R::gFindPlayer = true;
        ScopedLogCapture log;
        D::Result_OnlineRacingAI(Body("", c.fields));
        EXPECT_EQ(log.Count("Reply refused"), 0) << c.seed;
        EXPECT_EQ(PubF::gRndSeed.ToUTF8(), c.seed);
        EXPECT_EQ(R::gServerRaceNo.ToUTF8(), c.race) << c.seed;
        EXPECT_EQ(R::gServerSec, 12500.0f) << c.seed;
        EXPECT_EQ(R::gServerStandNo, 3) << c.seed;
        // The opposite of a refusal: the search stays on and the race card is not started, because
        // the card's own reply is still to come.
        EXPECT_TRUE(R::gFindPlayer) << c.seed;
        EXPECT_FALSE(R::gStartRaceCard) << c.seed;
        // The draws come from the engine's source and leave the seed as it is.
        for (int k = 0; k < 5; ++k)
            PubF::Rnd();
        EXPECT_EQ(PubF::gRndSeed.ToUTF8(), c.seed);
    }
    // From 100 digits on the seed steers the draws: "123" opens them.
    const std::string seed = "123" + std::string(97, '0');
    D::Result_OnlineRacingAI(Body("", {"x", "1", "3", "R9", seed}));
    // A draw reads the first three digits as thousandths, 123 giving 0.123, and then turns the
    // seed by one digit. The next draw therefore starts at "230" and gives 0.230.
    EXPECT_FLOAT_EQ(PubF::Rnd(), 0.123f);
    EXPECT_FLOAT_EQ(PubF::Rnd(), 0.230f);
}

TEST_F(RacingReplyTest, TheOnlineCardFillsTheStandsItCarries)
{
    RunV::gRacNo = 5;
    R::gServerStandNo = 2;
    std::vector<std::string> fields;
    // The reply holds pairs of user id and horse string, one per stand. Stand 1 has an id too
    // large for 32 bits, stand 2 the player's own id, and stand 3 the id 0.
    for (int k = 1; k <= 3; ++k)
    {
        fields.push_back(k == 2 ? std::to_string(H::gUserID) : k == 1 ? "123456789012" : "0");
        fields.push_back(HorseString());
    }
    D::Result_OnlineRaceCardAI(Body("", fields));
    EXPECT_EQ((*R::gOnlineUserID)[1], 123456789012LL);
    // The horse string is kept scrambled, so it has to be decoded before it can be compared.
    EXPECT_EQ(PubF::DecodeStr((*R::gOnlineHorseStr)[1]).ToUTF8(), HorseString());
    // The reply ends after stand 3; a stand beyond it is left with id 0 and an empty horse string.
    EXPECT_EQ((*R::gOnlineUserID)[5], 0);
    EXPECT_EQ(PubF::DecodeStr((*R::gOnlineHorseStr)[5]).ToUTF8(), "");
    EXPECT_TRUE(RunV::gOnlineRun);
    // Stand 2 is both the stand given by the entry reply and the one carrying the player's id.
    EXPECT_EQ(RunV::gRacUserControlHorse, 2);
    // Field 14 of the horse string, which shows that the stands were also carried over into the
    // race itself.
    EXPECT_EQ((*RunV::gRacHORName)[1].ToUTF8(), "1Rival");
    EXPECT_TRUE(R::gStartRaceCard);

    for (const char* status : {"C", "E", "S", "V", "Q"})
    {
        // An online run is started before each failed reply, so that finding it off afterwards is
        // the work of that reply.
        MainF::StartOnlineRun();
        R::gStartRaceCard = false;
        R::gFindPlayer = true;
        D::Result_OnlineRaceCardAI(Body(status, {"1"}));
        EXPECT_FALSE(RunV::gOnlineRun) << status;
        EXPECT_TRUE(R::gStartRaceCard) << status;
        EXPECT_FALSE(R::gFindPlayer) << status;
    }
}

TEST_F(RacingReplyTest, RidingPlanRepliesChangeNothing)
{
    for (const char* status : {"", "E", "C", "V"})
    {
        MsgBoxF::ClassInit();
        D::Result_RacingSaveRunAI(Body(status, {"1"}));
        D::Result_RacingGetRunAI(Body(status, {"1"}));
        EXPECT_EQ(MsgBoxF::gMessageMode, 0);
        // The body is still split into the shared field array, whose first entry is the status;
        // nothing further follows from it, not even on an error.
        EXPECT_EQ((*PubF::gGDArr)[0].ToUTF8(), status);
    }
}

TEST_F(RacingReplyTest, TheRaceResultReplyDoublesAndStoresCupAndChampionshipTexts)
{
    H::gCredits = 100;
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    // The doubling mark is at position 2, the cup total at 5 and the second cup text at 8. The
    // eight fields added below are the horse championship texts, empty at first.
    std::vector<std::string> fields = {"", "", "lPX2", "", "", "120", "80", "0101", "1010", "0"};
    for (int k = 0; k < 8; ++k)
        fields.push_back("");
    // With nothing won, the doubling is noted but there is nothing to pay, so the credits stay at
    // 100 and the store is not written.
    MainF::gWinActualCredits = 0;
    ResetWrites();
    D::Result_UserRaceResult(Body("", fields));
    EXPECT_EQ(MainF::gHaveCreditsX2, 1);
    EXPECT_EQ(H::gCredits, 100);
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(H::gUserCupChampCurTotal, 120);
    EXPECT_EQ(H::gUserCupChampJStr.ToUTF8(), "1010");

    // Now the doubling pays the winnings once more: 100 + 150 = 250.
    MainF::gWinActualCredits = 150;
    (*H::gHORHorseChampStr1)[1] = "kept";
    D::Result_UserRaceResult(Body("", fields));
    EXPECT_EQ(H::gCredits, 250);
    // With marker "0" an empty championship text does not overwrite the one the horse already has.
    EXPECT_EQ((*H::gHORHorseChampStr1)[1].ToUTF8(), "kept");

    using P = messages::RaceResult::Reply;
    // The doubling mark is compared with its case: "lpx2" does not count, the flag falls back to 0
    // and the credits stay at 250. Marker "1" makes the empty texts count, so the stored one is
    // cleared.
    fields[P::kDoubling] = "lpx2";
    fields[P::kChampMarker] = "1";
    D::Result_UserRaceResult(Body("", fields));
    EXPECT_EQ(MainF::gHaveCreditsX2, 0);
    EXPECT_EQ(H::gCredits, 250);
    EXPECT_EQ((*H::gHORHorseChampStr1)[1].ToUTF8(), "");

    // Even with marker "0" a text that is not empty is stored. The second of the eight goes to the
    // horse's second championship text.
    fields[P::kChampMarker] = "0";
    fields[P::kHorseChampTexts + 1] = "ch2";
    D::Result_UserRaceResult(Body("", fields));
    EXPECT_EQ((*H::gHORHorseChampStr2)[1].ToUTF8(), "ch2");

    // A success without fields resets the cup figures to 0 and empty, but leaves the horse's
    // championship texts alone.
    D::Result_UserRaceResult(Body(""));
    EXPECT_EQ(H::gUserCupChampCurTotal, 0);
    EXPECT_EQ(H::gUserCupChampStr.ToUTF8(), "");
    EXPECT_EQ((*H::gHORHorseChampStr2)[1].ToUTF8(), "ch2");

    struct Case
    {
        const char* status;
        int32_t sends;
        int32_t mode;
        std::string shown;
    };
    // Below the fifth send a failure offers a retry (mode 2); at the fifth the box is final (mode
    // 1). Server errors and lost connections follow the same count but have their own texts.
    const Case cases[] = {
        {"E", 1, 2, TxtF::MSG_ResultErrorRetry.ToUTF8()},
        {"E", 5, 1, TxtF::MSG_ResultError.ToUTF8()},
        {"C", 4, 2, TxtF::MSG_ResultConnectErrorRetry.ToUTF8()},
        {"C", 5, 1, TxtF::MSG_ResultConnectError.ToUTF8()},
    };
    for (const Case& c : cases)
    {
        MainF::gSendTry5Time = c.sends;
        D::Result_UserRaceResult(Body(c.status));
        EXPECT_EQ(MsgBoxF::gMessageMode, c.mode);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(RacingReplyTest, TheScheduleIsRebuiltFromItsRows)
{
    // Builds the 42 fields of one tournament, numbered from 1. Most later fields hold their own
    // position, so a shifted read is noticed; field 17 is a prize too large for 32 bits.
    auto row = [](const std::string& number) {
        std::vector<std::string> fields = {number, PubF::gStrToUTF8("Cup \xE9\xA6\xAC").ToUTF8(), "1600", "1", "8",
                                           "0", "1440", "-90", "0"};
        for (int k = 10; k <= 16; ++k)
            fields.push_back("60");
        fields.push_back("5000000000");
        for (int k = 18; k <= 34; ++k)
            fields.push_back(std::to_string(k));
        for (int k = 35; k <= 42; ++k)
            fields.push_back(std::string("H\x1D") + std::to_string(k));
        return fields;
    };
    // The schedule's times come as minutes from now, so the clock has to stand still for the date
    // texts to be exact.
    const DateTime fixed = *DateTime::FromParts(2024, 6, 11, 10, 20, 30);
    GetGameEngine().localNowTicks = [fixed] { return fixed.ticks; };
    (*H::gHORWHSNo)[3] = 7;
    (*H::gHORWHSNo)[5] = 7;
    (*H::gHORName)[3] = "1Third";
    (*H::gHORName)[5] = "1Fifth";
    // The count promises two tournaments but just one row follows, which tests a reply that ends
    // early.
    std::vector<std::string> fields = {"2"};
    for (const std::string& field : row("7"))
        fields.push_back(field);
    D::Result_WinHorseSch(Body("", fields));
    // Two tournaments plus the unused entry 0, as the schedule is counted from 1.
    ASSERT_EQ(W::gWHSNo->Length(), 3);
    EXPECT_EQ((*W::gWHSNo)[1], 7);
    EXPECT_EQ((*W::gWHSDesc)[1].ToUTF8(), "Cup \xE9\xA6\xAC");
    EXPECT_EQ((*W::gWHSGiftSemi1CreditsNo1)[1], 5000000000LL);
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, "35" would become part of the escape.
    EXPECT_EQ((*W::gWHSGiftFinalHorseNo1)[1].ToUTF8(), "H\x1D" "35");
    // Offsets of 0, 1440 and -90 minutes from 10:20:30 give the same moment, the same time a day
    // later, and 08:50:30.
    EXPECT_EQ((*W::gWHSBeginRaceDate)[1].ToUTF8(), "2024/06/11 10:20:30");
    EXPECT_EQ((*W::gWHSRegisterDate)[1].ToUTF8(), "2024/06/12 10:20:30");
    EXPECT_EQ((*W::gWHSBeginRaceCard)[1].ToUTF8(), "2024/06/11 08:50:30");
    // Horses 3 and 5 are both entered for tournament 7; the lower one gives the name.
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), "1Third");
    // The missing row leaves number 0, and that 0 must not be matched with horses that are entered
    // nowhere, so the name stays empty.
    EXPECT_EQ((*W::gWHSNo)[2], 0);
    EXPECT_EQ((*W::gWHRegisterName)[2].ToUTF8(), "");

    D::Result_WinHorseSch(Body("", {"0"}));
    EXPECT_EQ(W::gWHSNo->Length(), 1);
    // A negative count is taken as none, and one beyond 32 bits is held to kMaxTournaments, so the
    // server's number cannot set the size of the arrays freely.
    D::Result_WinHorseSch(Body("", {"-5"}));
    EXPECT_EQ(W::gWHSNo->Length(), 1);
    D::Result_WinHorseSch(Body("", {"99999999999"}));
    EXPECT_EQ(W::gWHSNo->Length(), D::kMaxTournaments + 1);
    D::Result_WinHorseSch(Body("", fields));
    D::Result_WinHorseSch(Body("C"));
    // A lost connection keeps the schedule received before it.
    EXPECT_EQ(W::gWHSNo->Length(), 3);
    EXPECT_EQ(Shown(), "Connection failed, please check network status.");
}

TEST_F(RacingReplyTest, RegistrationPaysTheFeeAndRecordsTheTournament)
{
    H::gCredits = 1000;
    H::SaveUserInfo();
    H::SaveSecurityInfo();
    H::SaveSystemInfo();
    W::NewSchedule(1);
    (*W::gWHSNo)[1] = 7;
    W::gSelectWinHorse = 1;
    MsgBoxF::ClassInit();
    D::Result_WinHorseRegister(Body(""));
    // The fee is 200 credits: 1000 - 200 = 800.
    EXPECT_EQ(H::gCredits, 800);
    EXPECT_EQ((*H::gHORWHSNo)[1], 7);
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), "1Runner");
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);

    struct Case
    {
        std::vector<std::string> fields;
        std::string shown;
        bool error;
    };
    // The stored name's leading "1" is left out of the message. An unknown code and a missing one
    // are both passed over without a text or the error flag.
    const Case cases[] = {
        {{"3", PubF::gStrToUTF8("1Other").ToUTF8()}, "Horse have registered, Horse:Other", true},
        {{"2"}, "Registration is now closed", true},
        {{"1"}, "System data error, please quit game and restart.", true},
        {{"5"}, "", false},
        {{}, "", false},
    };
    for (const Case& c : cases)
    {
        MsgBoxF::ClassInit();
        W::gRegisterError = false;
        ResetWrites();
        D::Result_WinHorseRegister(Body("E", c.fields));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(W::gRegisterError, c.error);
        EXPECT_EQ(H::gCredits, 800);
        EXPECT_EQ(Writes(), 0);
    }
    // Only the "3" reply carried a name, and the refusals after it have not changed it. It is
    // stored with its leading "1".
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), "1Other");
}

TEST_F(RacingReplyTest, TheTournamentRaceTakesTheServersGroupSeedAndRunners)
{
    // The race is looked up in the race table by the selected tournament's values, so the reply
    // would be refused without a tournament the table knows.
    OneTournament();
    W::gSelectRaceGroup = 3;
    const std::string seed(120, '7');
    // Group, seed, then pairs of user id and horse string. The server's group 9 replaces the 3
    // chosen here.
    D::Result_WinHorseRace(Body("", {"9", seed, "55", HorseString()}));
    EXPECT_EQ(W::gSelectRaceGroup, 9);
    EXPECT_TRUE(W::gWinHorseRun);
    EXPECT_TRUE(W::gWinHorseRaceCard);
    EXPECT_EQ((*R::gOnlineUserID)[1], 55);
    EXPECT_EQ((*R::gOnlineUserID)[2], 0);
    // No horse is under the player's control in a tournament race.
    EXPECT_EQ(RunV::gRacUserControlHorse, 0);

    for (const auto& [code, shown] : std::vector<std::pair<std::string, std::string>>{
             {"2", "Race does not start"}, {"3", "You have not registered"}, {"4", ""}})
    {
        MsgBoxF::ClassInit();
        W::gRegisterError = false;
        W::gWinHorseRaceCard = false;
        D::Result_WinHorseRace(Body("E", {code}));
        EXPECT_EQ(Shown(), shown);
        // The error flag goes together with a shown text: code "4" sets neither.
        EXPECT_EQ(W::gRegisterError, !shown.empty());
        EXPECT_FALSE(W::gWinHorseRaceCard);
    }
    // A seed long enough to steer the race that is not all digits, or a
    // tournament whose race the race table does not know: refused, no seed
    // kept, no race card.
    struct Refused
    {
        std::string seed;
        int32_t distance;
        const char* why;
    };
    // Three seeds break the digit rule, the third with exactly 100 characters. The last case has a
    // good seed but a distance of 1300, which the race table lacks for this tournament.
    for (const Refused& r :
         {Refused{"-99" + seed, 1600, "race seed"}, Refused{seed.substr(0, 99) + "x", 1600, "race seed"},
          Refused{seed + "e", 1600, "race seed"}, Refused{seed, 1300, "distance 1300"}})
    {
        (*W::gWHSDistance)[1] = r.distance;
        PubF::gRndSeed = "";
        W::gWinHorseRaceCard = false;
        W::gWinHorseRun = false;
        W::gSelectRaceGroup = 3;
        ScopedLogCapture log;
        D::Result_WinHorseRace(Body("", {"9", r.seed, "55", HorseString()}));
        EXPECT_EQ(log.Count("Reply refused: W03"), 1) << r.why;
        // The log names the reason, so a refusal for the wrong cause would fail here.
        EXPECT_EQ(log.Count(r.why), 1) << r.why;
        EXPECT_EQ(PubF::gRndSeed.ToUTF8(), "") << r.why;
        EXPECT_FALSE(W::gWinHorseRaceCard) << r.why;
        EXPECT_FALSE(W::gWinHorseRun) << r.why;
        // The group is still 3 and not the reply's 9: the checks come before the reply's values
        // are taken over.
        EXPECT_EQ(W::gSelectRaceGroup, 3) << r.why;
    }
    (*W::gWHSDistance)[1] = 1600;

    MsgBoxF::ClassInit();
    D::Result_WinHorseResult(Body("E", {"1"}));
    EXPECT_TRUE(W::gRegisterError);
    EXPECT_EQ(Shown(), "System data error, please quit game and restart.");
}

TEST_F(RacingReplyTest, ATournamentRaceWithASeedTooShortToSteerItRunsUnseeded)
{
    OneTournament();
    // 99 characters, and a reply that ends before its seed: the race is set
    // up and started with the seed as sent, which no draw reads or turns.
    struct Case
    {
        std::vector<std::string> fields;
        std::string seed;
    };
    const std::string seed99(99, '7');
    const Case cases[] = {{{"4", seed99, "55", HorseString()}, seed99}, {{"4"}, ""}};
    for (const Case& c : cases)
    {
        // A leftover seed, so that the reply without one is seen to clear it.
        PubF::gRndSeed = "old";
        W::gWinHorseRaceCard = false;
        W::gWinHorseRun = false;
        ScopedLogCapture log;
        D::Result_WinHorseRace(Body("", c.fields));
        EXPECT_EQ(log.Count("Reply refused"), 0) << c.seed;
        EXPECT_EQ(W::gSelectRaceGroup, 4);
        EXPECT_TRUE(W::gWinHorseRun) << c.seed;
        EXPECT_TRUE(W::gWinHorseRaceCard) << c.seed;
        EXPECT_EQ(PubF::gRndSeed.ToUTF8(), c.seed);
    }
    // The last reply had no runners, so the id 55 of the case before it is gone.
    EXPECT_EQ((*R::gOnlineUserID)[1], 0);
    // One more digit and the set-up draws from the seed, turning it.
    const std::string seed100 = seed99 + "1";
    D::Result_WinHorseRace(Body("", {"4", seed100, "55", HorseString()}));
    EXPECT_TRUE(W::gWinHorseRaceCard);
    // Turning moves digits round without losing any, so the length stays 100. The closing "1" is
    // what makes the turn visible: a seed of sevens alone would look unchanged.
    EXPECT_EQ(PubF::gRndSeed.Length(), 100);
    EXPECT_NE(PubF::gRndSeed.ToUTF8(), seed100);
}

TEST_F(RacingReplyTest, TheSemiFinalGroupRepliesSwitchThePage)
{
    W::NewSchedule(1);
    W::gSelectWinHorse = 1;
    // The group is the second field and loses its fraction, "12.9" giving 12; the first field has
    // no effect.
    D::Result_WinHorseSemi1Group(Body("", {"ignored", "12.9", PubF::gStrToUTF8("1Mine").ToUTF8()}));
    EXPECT_EQ(W::gSemi1Group, 12);
    EXPECT_EQ(W::gWinHorseScreen, 3);
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), "1Mine");
    // A success without fields still switches the page, with group 0 and the registered name
    // cleared.
    D::Result_WinHorseSemi2Group(Body(""));
    EXPECT_EQ(W::gSemi2Group, 0);
    EXPECT_EQ(W::gWinHorseScreen, 4);
    EXPECT_EQ((*W::gWHRegisterName)[1].ToUTF8(), "");

    W::gWinHorseScreen = 2;
    MsgBoxF::ClassInit();
    // Code "3" is passed over silently here and the page stays where it was, whereas code "2"
    // below shows its text and sets the error flag.
    D::Result_WinHorseSemi2Group(Body("E", {"3"}));
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(W::gWinHorseScreen, 2);
    D::Result_WinHorseSemi1Group(Body("E", {"2"}));
    EXPECT_EQ(Shown(), "Race does not start");
    EXPECT_TRUE(W::gRegisterError);
    // With no tournament selected, nothing is written to the schedule.
    W::gSelectWinHorse = 5;
    D::Result_WinHorseSemi1Group(Body("", {"x", "4", PubF::gStrToUTF8("1Other").ToUTF8()}));
    // The group is kept outside the schedule and is still taken; just the name, which needs a
    // schedule entry, is skipped for selection 5 in a schedule of one.
    EXPECT_EQ(W::gSemi1Group, 4);
}
}
