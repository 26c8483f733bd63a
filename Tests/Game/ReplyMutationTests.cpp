// The mutation run: 10,000 damaged replies of every request code through
// the reply check and the parsers (fields cut, dropped, added, swapped for
// letters, signs, huge or non-finite numbers, stray separators, digit-string
// ends and end characters; statuses swapped; the frame's code, key and time
// spoilt; transport errors). Nothing may crash or read past an array, the
// arrays the replies size stay within their limits, and a reply that is
// refused (the status "C" or a success that cannot be applied) writes
// nothing to the store.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/MainF.h"
#include "Game/Messages/FriendMessages.h"
#include "Game/Messages/KnockoutMessages.h"
#include "Game/Messages/RankingMessages.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Game_ReplyMutationTests
{
namespace
{
using D = DataProcF;
using H = HorseInfoF;
using namespace replylayout;

// Takes valid sample replies from Corpus, damages them with a seeded random generator and sends
// them through CheckReply and then CallParser, as a received reply would go. The fixture's Prepare
// sets up the player whose state the parsers change; that state carries over between rounds and is
// rebuilt after each 250. The first test damages whole fields and the frame, and checks store
// writes and array lengths. The second damages single bytes of the replies that carry seeds or
// horses, and checks the seed, the random draws and the number ranges.
struct Sample
{
    const char* code;
    std::string status;
    std::vector<std::string> fields;
};

// The head is taken by value, so the caller's list stays as it was and calls can be nested to
// build a reply from several parts.
std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

std::string HorseString()
{
    // 48 numbers that run from 1 to 7 and start over, each ended by a slash: k = 6 gives 7 and k =
    // 7 gives 1 again.
    std::string text;
    for (int k = 0; k < 48; ++k)
        text += std::to_string(k % 7 + 1) + "/";
    return text;
}

// A valid reply of every code.
std::vector<Sample> Corpus()
{
    std::vector<std::string> schedule = {"1", "7", PubF::gStrToUTF8("Cup").ToUTF8(), "1600", "1", "8", "0"};
    using Tournament = messages::Schedule::Row;
    // The bounds come from the parser's own row layout, so the sample keeps its shape when the
    // layout changes. The values start below zero (-100, -40, 20), so both signs are met.
    for (int k = 0; k < Tournament::kDateCount; ++k)
        schedule.push_back(std::to_string(60 * k - 100));
    for (int k = Tournament::kPrizes; k < Tournament::kFields; ++k)
        schedule.push_back(std::to_string(1000 + k - Tournament::kPrizes));
    // 150 digits are more than the 100 characters from which a seed steers the draws, so the
    // undamaged sample already takes that path.
    std::vector<std::string> card, runners = {"1", std::string(150, '4')};
    for (int k = 1; k <= 8; ++k)
    {
        card.push_back(k == 2 ? "77" : std::to_string(100 + k));
        card.push_back(HorseString());
        runners.push_back(std::to_string(100 + k));
        runners.push_back(HorseString());
    }
    using Refresh = messages::Refresh::Reply;
    // Filled with zeros at the full field count first, so that only the two text fields have to be
    // set by their index.
    std::vector<std::string> refresh(Refresh::kFields, "0");
    refresh[Refresh::kStart] = "Start";
    refresh[Refresh::kEnd] = "End";
    // Rankings, histories and friend rows.
    auto repeat = [](std::vector<std::string> row, int times) {
        std::vector<std::string> fields;
        for (int k = 1; k <= times; ++k)
        {
            // The rank counts up from 1 with the copies; the rows passed in leave it blank because
            // it is overwritten here.
            row[messages::Ranking::Row::kRank] = std::to_string(k);
            fields.insert(fields.end(), row.begin(), row.end());
        }
        return fields;
    };
    const std::string name = PubF::gStrToUTF8("Rider").ToUTF8();
    const std::vector<std::string> world = repeat({"", "11", name, "1", "2", "3", "4", "5"}, 3);
    const std::vector<std::string> champ =
        Join({"2024/06/01", "2024/06/30"}, repeat({"", "11", name, "1", "2", "3", "400", "5", "2", "1~2~"}, 3));
    const std::vector<std::string> cup =
        Join({"2024/06/01", "2024/06/30"}, repeat({"", "11", name, "1", "2", "3", "4", "400", "5", "2", "1~2~"}, 3));
    const std::vector<std::string> horseChamp =
        Join({"2024/06/01", "2024/06/30", "11"}, repeat({"", "11", name, name, "40", "6", "2", "1~2~"}, 2));
    // Two lists in one reply, each led by its own row count: 2 and two rows, then 1 and one row. A
    // damaged first count therefore also shifts where the second list is looked for.
    const std::vector<std::string> history =
        Join(Join({"2"}, repeat({"", "11", name, "1", "2", "3", "4"}, 2)), Join({"1"}, {"d", "12", name, "1", "2", "3", "4"}));
    const std::vector<std::string> cupHistory = Join(Join({"1"}, {"d", "11", name, "30", "1", "2", "3", "4"}),
                                                     Join({"1"}, {"d", "12", name, "31", "1", "2", "3", "4"}));
    using Friend = messages::FriendRow;
    std::vector<std::string> friendRow = {"55", "fb55", name};
    // Each number equals its index in the row, so a value that ends up in the wrong place can be
    // recognised.
    for (int k = Friend::kCareer; k < Friend::kList; ++k)
        friendRow.push_back(std::to_string(k));
    const std::vector<std::string> friends = Join(Join({"2"}, friendRow), friendRow);
    // Social rows are the leading part of a friend row, up to kSocial, so they are cut from the
    // same sample instead of being written out again.
    const std::vector<std::string> social =
        Join({"30", ""}, Join(std::vector<std::string>(friendRow.begin(), friendRow.begin() + Friend::kSocial),
                              std::vector<std::string>(friendRow.begin(), friendRow.begin() + Friend::kSocial)));
    const std::vector<std::string> record(messages::CupRecord::kFields, "3");
    std::vector<std::string> result = {"", "", "lPX2", "", "", "12", "3", "0101", "1010", "1", "a", "b", "c", "d",
                                       "e", "f", "g", "h"};
    // A code with several statuses has a sample for each of them, so the different branches of its
    // parser start from a fitting reply. Samples are drawn evenly, which means that U01, with
    // four, comes up more often than a code with one.
    return {
        {"U01", "N", NewAccountFields(false, 2)},
        {"U01", "R", NewAccountFields(true, 1)},
        {"U01", "", KnownAccountFields()},
        {"U01", "V", {PubF::gStrToUTF8("Update").ToUTF8(), "2.10"}},
        {"U02A", "", refresh},
        {"U03", "", {"", "", "250"}},
        {"U04", "", {"3", "1", "11", "2", "22", "3", "33"}},
        {"U05", "", {}},
        {"U06", "", {"11"}},
        {"B01", "", Join({"", "", "", "40"}, Horse())},
        {"B01", "E", {"2", "5"}},
        {"B02", "", Join({"", ""}, Horse())},
        {"B03", "", {"", "", "404", "9"}},
        {"E01", "", {"news", "events", "1", "2024/01/01 00:00:00", "2024/12/31 00:00:00", "9", "-30", "90"}},
        {"M01", "", {"2"}},
        {"M02", "", {}},
        {"H01", "E", {"2"}},
        {"D01", "", {"R1", "127.0.0.1"}},
        {"D01", "S", {"plain"}},
        {"D02", "", result},
        {"R11", "", {"", "10", "2", "R9", std::string(150, '3')}},
        {"R12", "", card},
        {"R15", "", {}},
        {"R16", "", {}},
        {"W01", "", schedule},
        {"W02", "E", {"3", PubF::gStrToUTF8("1Mine").ToUTF8()}},
        {"W03", "", runners},
        {"W04", "", {}},
        {"W05", "", {"", "3", PubF::gStrToUTF8("1Mine").ToUTF8()}},
        {"W06", "", {"", "1", ""}},
        {"R01", "", world},
        {"R02", "", world},
        {"R03", "", champ},
        {"R04", "", champ},
        {"R05", "", history},
        {"R06", "", cup},
        {"R07", "", cup},
        {"R08", "", cupHistory},
        {"R09", "", {"-90", "10080"}},
        {"R09", "E", Join({"2", "-60", "60"}, record)},
        {"R10", "", record},
        {"R13", "", horseChamp},
        {"R14", "", horseChamp},
        {"G01", "", friends},
        {"G02", "", {"2", "7", "55", "11", "12", "95000", "60", "55", "1", "2", "3"}},
        {"G03", "", friendRow},
        {"G04", "", {}},
        {"G05", "", social},
    };
}

// Texts that go where a field was.
const char* const kOddFields[] = {"",   "abc", "NaN",  "Infinity", "-Infinity", "1e400",  "-1e400", "-0",     "2.5e9",
                                  "99999999999999999999999", "-2147483649", "2147483648", "9223372036854775808",
                                  "0x10", " 7 ", "1,000", "\x1D", "5 123\x1D", "999999 1\x1D", "-1", "1000001",
                                  "\xE9\xA6\xAC", "2147483647"};

class ReplyMutationTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        Prepare();
    }
    // The player the replies meet: a stable, a schedule, a gift list and
    // a tournament selected, stored.
    static void Prepare()
    {
        // Runs from SetUp and again after ResetClasses in the tests, so it has to set all the
        // state that the parsers need and cannot count on anything left from before.
        H::gUserNoofHorse = 2;
        H::gCurHORNo = 1;
        for (int n = 1; n <= 2; ++n)
        {
            (*H::gHORName)[n] = "1Horse";
            (*H::gHORID)[n] = 10 + n;
            (*H::gHORAge)[n] = 3;
            // Saved only after the fields of horse n are filled, so that the store holds the same
            // horse as the arrays.
            H::SaveHorseInfo(n);
        }
        H::gCredits = 500;
        H::SaveUserInfo();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        // The schedule has to be made before its entry 1 is written and selected in the lines
        // below.
        WinHorseF::NewSchedule(1);
        (*WinHorseF::gWHSNo)[1] = 7;
        WinHorseF::gSelectWinHorse = 1;
        BuyHorseF::gGiftID = vx::New<vx::Array<int64_t>>(3);
        BuyHorseF::gGiftHHCNo = vx::New<vx::Array<int32_t>>(3);
        BuyHorseF::gSelectGift = 1;
        RunV::gRaceListSelectJockeyAI = 1;
        RaceListF::gRaceNoListValue = 5;
        MainF::gWinActualCredits = 100;
        // Every ranking table open, a friend to remove, a side of times.
        UserInfoF screen;
        for (int32_t side = 1; side <= 2; ++side)
        {
            screen.getRanking(side);
            screen.getChampRanking(side);
            screen.getCupChampRanking(side);
            screen.getHorseChampRanking(side);
        }
        // The ranking calls above raise the connect bar when they ask for a page; it is lowered so
        // that the player starts with no request showing.
        D::gShowConnectBar = false;
        (*UserInfoF::gFBRecordUserID)[4] = 55;
        // Points at the row that was just given user 55, the same number that opens the friend
        // rows of the corpus.
        UserInfoF::gDeleteRankNo = 4;
        UserInfoF::gFBAI = 1;
        FBF::gFBMeID = "me-fb";
    }

    // The seed is fixed and mt19937 gives the same sequence on all platforms, so a failing round
    // comes back on the next run. It is reached only by running the rounds before it, and one
    // added or removed Pick call changes all the draws that follow. As a member it starts afresh
    // for each test.
    std::mt19937 random{20240611u};

    // Gives 0 to count - 1. The count must be above 0, since a remainder by 0 is undefined; this
    // is why the callers test for empty lists and texts first.
    int Pick(int count) { return int(random() % uint32_t(count)); }

    std::vector<std::string> Mutate(std::vector<std::string> fields)
    {
        // One to three damages are applied on top of each other, so a field can be overwritten and
        // then moved or cut off.
        const int damages = 1 + Pick(3);
        for (int d = 0; d < damages; ++d)
        {
            const size_t at = fields.empty() ? 0 : size_t(Pick(int(fields.size())));
            switch (Pick(7))
            {
                // Drops the chosen field and all after it; at 0 nothing is left, and the later
                // damages must cope with an empty list.
                case 0: fields.resize(fields.empty() ? 0 : at); break;
                case 1:
                    if (!fields.empty())
                        fields.erase(fields.begin() + long(at));
                    break;
                case 2:
                    // Puts in one to five texts, and is the one damage that also works on an empty
                    // list. The 23 is the length of kOddFields and has to follow it: a larger
                    // number would read past the table, a smaller one would leave its last texts
                    // unused.
                    for (int k = Pick(5) + 1; k > 0; --k)
                        fields.insert(fields.begin() + long(std::min(at, fields.size())), kOddFields[Pick(23)]);
                    break;
                case 3:
                    if (!fields.empty())
                        fields[at] = kOddFields[Pick(23)];
                    break;
                case 4:
                    // The first of the five characters is the field separator itself, so adding it
                    // creates an empty field and moves the later ones up by one.
                    if (!fields.empty())
                        fields[at] += std::string(1, "\x1F\x04\x1D/~"[Pick(5)]);
                    break;
                case 5:
                    // A run of 0 to 299 equal digits: length 0 blanks the field, a long run is far
                    // beyond any integer type, and 100 or more is long enough for a steering seed.
                    if (!fields.empty())
                        fields[at] = std::string(size_t(Pick(300)), char('0' + Pick(10)));
                    break;
                case 6:
                    // Both picks can be the same field, which changes nothing, so some replies
                    // pass through this function undamaged.
                    if (!fields.empty())
                        std::swap(fields[at], fields[size_t(Pick(int(fields.size())))]);
                    break;
            }
        }
        return fields;
    }

    // Byte-level damage of a whole reply body: bytes changed to any byte
    // (signs, exponents, points, letters and separators among them),
    // inserted or deleted, anywhere, seeds and horse fields included.
    std::string DamageBytes(std::string body)
    {
        static const char kBytes[] = "-+.eENa 0123456789\x1F\x1D/~\x80\xFF";
        // Deletions can use up the body before the last damage, and Pick must not be called with
        // 0.
        for (int d = 1 + Pick(4); d > 0 && !body.empty(); --d)
        {
            const size_t at = size_t(Pick(int(body.size())));
            // One time in four any of the 256 byte values, otherwise one from the list. The - 1
            // leaves out the literal's closing null byte.
            const char byte = Pick(4) == 0 ? char(Pick(256)) : kBytes[Pick(int(sizeof kBytes) - 1)];
            switch (Pick(3))
            {
                case 0: body[at] = byte; break;
                case 1: body.insert(body.begin() + long(at), byte); break;
                // Asks for one to three bytes; near the end erase stops at the last byte, so the
                // count needs no check.
                default: body.erase(at, size_t(1 + Pick(3))); break;
            }
        }
        return body;
    }

    static std::string Text(const std::string& status, const std::vector<std::string>& fields)
    {
        // The status and all fields are followed by a separator, the last one too, because
        // getData2 drops an unterminated field. Status E with the fields 2 and 5 gives E, 2 and 5,
        // each closed by \x1F.
        std::string text = status + '\x1F';
        for (const std::string& field : fields)
            text += field + '\x1F';
        return text;
    }
};

TEST_F(ReplyMutationTest, TenThousandDamagedRepliesCrashNothingAndARefusedOneWritesNothing)
{
    const std::vector<Sample> corpus = Corpus();
    const char* const kStatuses[] = {"", "N", "R", "V", "E", "C", "S", "X"};
    int refused = 0, applied = 0;
    for (int round = 0; round < 10000; ++round)
    {
        // Within a block of 250 rounds the parsers meet whatever earlier replies left behind, such
        // as other horse counts or table lengths. The reset keeps one reply from steering the rest
        // of the run.
        if (round % 250 == 0)
        {
            ResetClasses();
            Prepare();
        }
        const Sample& sample = corpus[size_t(Pick(int(corpus.size())))];
        // One round in eight draws from the whole list, which can give the sample's own status
        // again. C and X appear in no sample, so they come in only here.
        std::string status = Pick(8) == 0 ? kStatuses[Pick(8)] : sample.status;
        std::string body = Text(status, Mutate(sample.fields));
        if (Pick(20) == 0)  // the separators lost
            body.erase(std::remove(body.begin(), body.end(), '\x1F'), body.end());

        // The frame: mostly sound, sometimes spoilt, sometimes a transport
        // error.
        D::gConnectType = sample.code;
        D::gConnectCheckKey = "KeyOfThisRequest";
        int32_t error = Pick(25) == 0 ? 1 + Pick(3) : 0;
        std::string code = sample.code, key = "KeyOfThisRequest", time = Later();
        // Three of the twelve cases spoil the frame, so about a quarter of the rounds carry a
        // wrong code, a key that differs only in the case of its first letter, or an old time.
        switch (Pick(12))
        {
            case 0: code = "Z99"; break;
            case 1: key = "keyOfThisRequest"; break;
            case 2: time = "1999/01/01 00:00:00"; break;
            default: break;
        }
        vx::String received = Received(code, vx::String(key), time, vx::String(body));
        // Cuts the frame itself, not just the body, at a random point. The + 1 lets the full
        // length be drawn and keeps Pick from getting 0 for an empty text.
        if (Pick(30) == 0)
            received = vx::String(received.ToUTF8().substr(0, size_t(Pick(received.Length() + 1))));

        // Prepare saves to the store as well, so the count is cleared here, right before the reply
        // is handled.
        ResetWrites();
        ScopedLogCapture log;
        const vx::String working = D::CheckReply(received, error);
        D::gConnectCheckKey = "";
        // A failed check is recognised by the exact text of C and one separator, with no fields
        // behind it. It still goes to the parser, which has to take it without throwing.
        const bool failed = working.ToUTF8() == std::string("C") + '\x1F';
        ASSERT_NO_THROW(D::CallParser(D::gConnectType, working)) << sample.code << " round " << round;
        // A reply can be turned down in two places: by the check, seen in the working text, or by
        // the parser, seen only in the log. Rewording that log line would make the test count such
        // replies as applied.
        const bool refusedHere = failed || log.Count("Reply refused") > 0;
        if (refusedHere)
        {
            ++refused;
            ASSERT_EQ(Writes(), 0) << sample.code << " round " << round;
        }
        else
            ++applied;

        // What the replies size stays within its bounds.
        ASSERT_GE(H::gUserNoofHorse, 0);
        ASSERT_LE(H::gUserNoofHorse, H::gNoofHorse);
        ASSERT_EQ(BuyHorseF::gGiftID->Length(), BuyHorseF::gGiftHHCNo->Length());
        // The + 1 is for entry 0, as the rows are numbered from 1.
        ASSERT_LE(WinHorseF::gWHSNo->Length(), D::kMaxTournaments + 1);
        // These arrays are read with the same index, so one that was resized without the other
        // would be read past its end.
        ASSERT_EQ(WinHorseF::gWHSNo->Length(), WinHorseF::gWHSGiftFinalHorseNo8->Length());
        for (int k = 1; k <= 10; ++k)
            ASSERT_GE((*H::gEventActualEndDate)[k].ticks, 0);
        ASSERT_LE(UserInfoF::gChampHistoryDate->Length(), D::kMaxHistoryRows + 1);
        ASSERT_LE(UserInfoF::gCupChampHistoryDate->Length(), D::kMaxHistoryRows + 1);
        ASSERT_LE(UserInfoF::gJChampHistoryDate->Length(), 101);
        ASSERT_EQ(UserInfoF::gCupChampHistoryG3->Length(), UserInfoF::gCupChampHistoryDate->Length());
        // Exact lengths, not upper limits: replies may fill these tables but must not resize them.
        ASSERT_EQ(UserInfoF::gTrainerUserID->Length(), 1001);
        ASSERT_EQ(UserInfoF::gFBRecordUserID->Length(), UserInfoF::kFriendRows);
    }
    // Both kinds were met many times.
    EXPECT_GT(refused, 1000);
    // Guards against an empty pass: if the frame were built wrongly, all replies would be refused
    // and the checks above would still hold. Applied means here only that no refusal was seen.
    EXPECT_GT(applied, 1000);
}
}

namespace
{
// The horse fields a reply fills, each held to its range.
const vx::Ref<vx::Array<int32_t>>* const kHeldFields[] = {
    &H::gHORGrade,     &H::gHORPoint,       &H::gHORAge,        &H::gHORWeight,       &H::gHORBWeight1,
    &H::gHORBWeight2,  &H::gHORStarting,    &H::gHORTurnRound,  &H::gHORControl,      &H::gHORBMaxSpeed,
    &H::gHORMaxSpeed,  &H::gHORBTopPower,   &H::gHORTopPower,   &H::gHORDistance,     &H::gHORMinDistance,
    &H::gHORMaxDistance, &H::gHORRunningMethod, &H::gHORRMPos, &H::gHORHR,           &H::gHORHair,
    &H::gHORAllowTrain, &H::gHORBAllowTrain};

bool AllDigits(const std::string& text)
{
    // An empty text also counts as all digits.
    return text.find_first_not_of("0123456789") == std::string::npos;
}

TEST_F(ReplyMutationTest, ByteDamagedRepliesKeepSeedsDigitsDrawsBelowOneAndHorsesInRange)
{
    // The replies that carry a seed or fill a horse, damaged byte by byte.
    std::vector<Sample> corpus;
    for (const Sample& sample : Corpus())
        for (const char* code : {"R11", "R12", "W03", "U01", "B01", "B02"})
            if (std::string(sample.code) == code)
                corpus.push_back(sample);
    int seeded = 0, refusedSeeds = 0;
    for (int round = 0; round < 4000; ++round)
    {
        if (round % 250 == 0)
        {
            ResetClasses();
            Prepare();
        }
        const Sample& sample = corpus[size_t(Pick(int(corpus.size())))];
        // The status is part of the text that gets damaged, while the frame around it stays sound,
        // so the damage gets as far as the parsers more often.
        const std::string body = DamageBytes(Text(sample.status, sample.fields));
        std::vector<std::vector<int32_t>> before;
        // Copies the values, since the parser may write into the same arrays and a kept reference
        // would show no difference.
        for (const auto* field : kHeldFields)
            before.emplace_back((*field)->begin(), (*field)->end());

        // Cleared so that a seed found after the parser has run was set by this reply and not by
        // an earlier round.
        PubF::gRndSeed = "";
        D::gConnectType = sample.code;
        D::gConnectCheckKey = "KeyOfThisRequest";
        ResetWrites();
        ScopedLogCapture log;
        int32_t error = 0;
        const vx::String working =
            D::CheckReply(Received(sample.code, vx::String("KeyOfThisRequest"), Later(), vx::String(body)), error);
        D::gConnectCheckKey = "";
        ASSERT_NO_THROW(D::CallParser(D::gConnectType, working)) << sample.code << " round " << round;
        if (log.Count("Reply refused") > 0)
        {
            ASSERT_EQ(Writes(), 0) << sample.code << " round " << round;
        }
        refusedSeeds += log.Count("race seed") > 0 ? 1 : 0;

        // A seed that steers the draws (100 characters or more) is kept
        // only as digits; whatever it is, the random source draws below 1
        // and not below 0.
        const std::string seed = PubF::gRndSeed.ToUTF8();
        ASSERT_TRUE(PubF::Len(PubF::gRndSeed) < 100 || AllDigits(seed))
            << sample.code << " round " << round << " seed " << seed;
        seeded += PubF::Len(PubF::gRndSeed) >= 100 ? 1 : 0;
        for (int k = 0; k < 40; ++k)
        {
            const float r = PubF::Rnd();
            // A NaN fails both comparisons, so it is caught here too.
            ASSERT_TRUE(r >= 0.0f && r < 1.0f) << sample.code << " round " << round << " draw " << r;
        }

        // A horse the reply filled holds its numbers in their ranges.
        for (size_t f = 0; f < std::size(kHeldFields); ++f)
        {
            // The table holds the addresses of the class's references, so this reads the array now
            // in place, even when the reply has put in a new one.
            const auto& field = *kHeldFields[f];
            for (int32_t n = 1; n < field->Length(); ++n)
                if (size_t(n) >= before[f].size() || (*field)[n] != before[f][size_t(n)])
                {
                    // A value within its range comes back from HeldHorseValue unchanged, so
                    // getting the same number back shows that it was already held.
                    ASSERT_EQ(H::HeldHorseValue(field, (*field)[n]), (*field)[n])
                        << sample.code << " round " << round << " field " << f << " horse " << n;
                }
        }
        // The runners of a race the reply set up are no faster than a horse.
        for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        {
            ASSERT_LE((*RunV::gRacHORMaxSpeed)[g], 992) << sample.code << " round " << round << " gate " << g;
            ASSERT_LE((*RunV::gRacHORTopPower)[g], 382 + 50) << sample.code << " round " << round;
        }
    }
    // Damage reached the seeds, and sound ones got through.
    EXPECT_GT(refusedSeeds, 50) << refusedSeeds;
    // Without these two counts the test could pass although hardly any seed had been refused or
    // accepted.
    EXPECT_GT(seeded, 50) << seeded;
}
}
}  // namespace file_Game_ReplyMutationTests
