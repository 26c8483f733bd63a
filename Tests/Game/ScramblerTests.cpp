// The payload scrambler and its key table: the round trip for every key and
// start, the EncodedString layout, the decoder's rejections, and the key
// table setting.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "Game/ScrambleKeys.h"
#include "GameTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// Scrambles texts under scripted or seeded random draws and checks the layout, the way back and
// the refusals, then checks the table of 50 keys the scrambler takes its shifts from. An encoded
// text is "M ", the body, a two-digit key number, the sum of the body's codes, that sum's digit
// count and a two-digit start. The encoder takes its key and start from the random source, so a
// test sets the draws before it calls EncodeStr. The key table is shared by the whole process: a
// test that loads another puts the default back, and the environment setting is tried in a process
// of its own.
class PubFScramble : public GameTest
{
protected:
    // The next EncodeStr uses this key number and start position.
    void ChooseKeyAndStart(int32_t key, int32_t start)
    {
        // The first draw picks the key out of 50, the second the start out of 60. Each value lies
        // in the middle of its slice, away from float rounding at the edges: key 7 gives 6.5 / 50
        // = 0.13 and start 5 gives 4.5 / 60 = 0.075.
        PlayRandomValues({(float(key) - 0.5f) / 50.0f, (float(start) - 0.5f) / 60.0f});
    }

    static vx::String Units(const std::u16string& units) { return vx::String(units); }

    // Every character of the scrambler's alphabet, twice: longer than a key,
    // so every start wraps.
    static vx::String WholeAlphabetTwice()
    {
        std::u16string text;
        // The alphabet has 99 characters, so two rounds make 198, three times the key's 66.
        // Whatever the start, every key position is used three times.
        for (int round = 0; round < 2; ++round)
            for (char16_t c = 28; c <= 126; ++c)
                text += c;
        return Units(text);
    }

    // Pads numbers from 0 to 99 to the fixed width that lets the decoder find the key and start
    // fields.
    static std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
};

TEST_F(PubFScramble, RoundTripForEveryKeyAndStart)
{
    const vx::String plain = WholeAlphabetTwice();
    for (int32_t key = 1; key <= 50; ++key)
        for (int32_t start = 1; start <= 60; ++start)
        {
            ChooseKeyAndStart(key, start);
            const vx::String encoded = PubF::EncodeStr(plain);
            const std::u16string_view units = encoded.View();
            ASSERT_EQ(units.substr(0, 2), u"M ");
            int64_t sum = 0;
            for (int i = 0; i < plain.Length(); ++i)
            {
                // The body begins after the two units of "M ". Its codes stay inside the alphabet,
                // so an encoded text can itself be encoded.
                ASSERT_GE(units[2 + size_t(i)], 28);
                ASSERT_LE(units[2 + size_t(i)], 126);
                sum += units[2 + size_t(i)];
            }
            const std::string sumText = std::to_string(sum);
            // The digit count follows the sum because the trailer is found from the right: the
            // body may hold digits of its own. Key 7, a sum of 250 and start 5 give "07" "250" "3"
            // "05".
            const std::string trailer = TwoDigits(key) + sumText + std::to_string(sumText.size()) + TwoDigits(start);
            ASSERT_EQ(U8(PubF::Right(encoded, int32_t(trailer.size()))), trailer);
            // The 7 is two units of prefix, two of key number, one of digit count and two of
            // start.
            ASSERT_EQ(encoded.Length(), 7 + plain.Length() + int32_t(sumText.size()));
            ASSERT_EQ(PubF::DecodeStr(encoded), plain) << "key " << key << " start " << start;
        }
}

TEST_F(PubFScramble, BodyFollowsTheKeyAndWrapsAfterItsLastCharacter)
{
    // From start 60, the seventh character uses key position 66 and the
    // eighth position 1.
    const vx::String plain = "ABCDEFGHIJ";
    ChooseKeyAndStart(9, 60);
    const vx::String encoded = PubF::EncodeStr(plain);
    const std::u16string_view body = encoded.View().substr(2, 10);
    const std::string key = U8(PubF::getEncodeRndNo(9));
    for (int i = 0; i < 10; ++i)
    {
        // Start 60 is index 59. Character 6 takes index 65, the key's last, and character 7 takes
        // 66 % 66 = 0.
        const int q = key[size_t((59 + i) % 66)];
        // Text and key codes are added and folded into the 99 codes from 28. An 'A' under a key
        // character 'A' gives 65 + 65 - 28 = 102, 102 % 99 = 3, code 31.
        EXPECT_EQ(int(body[size_t(i)]), 28 + (plain[i] + q - 28) % 99) << i;
    }
}

TEST_F(PubFScramble, ChecksumOf250IsWritten2503)
{
    // Choose the plain text whose body codes are 80, 80 and 90 under key 7
    // from start 5.
    const std::string key = U8(PubF::getEncodeRndNo(7));
    const int body[] = {80, 80, 90};
    std::u16string plain;
    // The inverse of the encoder's step; start 5 is index 4. The remainder is taken twice because
    // % keeps the sign in C++: under a key character 'z', code 80 gives 80 - 122 - 28 = -70, then
    // 29, so the plain character is 57.
    for (int i = 0; i < 3; ++i)
        plain += char16_t(28 + ((body[i] - key[size_t(4 + i)] - 28) % 99 + 99) % 99);
    ChooseKeyAndStart(7, 5);
    const vx::String encoded = PubF::EncodeStr(Units(plain));
    EXPECT_EQ(U8(encoded), "M PPZ07250305");
}

// An empty text encodes to nothing at all, while a null one gets a full frame without a body: "M
// ", key 12, sum 0 of 1 digit, start 34. Both decode to empty.
TEST_F(PubFScramble, EmptyAndAbsentTexts)
{
    ChooseKeyAndStart(3, 4);
    EXPECT_EQ(U8(PubF::EncodeStr("")), "");
    ChooseKeyAndStart(12, 34);
    const vx::String absent = PubF::EncodeStr(nullptr);
    EXPECT_EQ(U8(absent), "M 120134");
    EXPECT_EQ(U8(PubF::DecodeStr(absent)), "");
}

TEST_F(PubFScramble, EncodingDrawsTwiceEvenForTheEmptyText)
{
    const vx::String seed = DigitSeed(100, "1357924680");
    PubF::gRndSeed = seed;
    PubF::EncodeStr("");
    // Two digits have moved from the front of the seed to its end, one for each draw. The draws
    // come before the empty text is turned away, so the random sequence goes on the same way for
    // every text.
    EXPECT_EQ(PubF::gRndSeed, PubF::Right(seed, 98) + PubF::Left(seed, 2));
}

TEST_F(PubFScramble, SameSeedGivesTheSameEncoding)
{
    const vx::String seed = DigitSeed(130, "2718281828459");
    PubF::gRndSeed = seed;
    const vx::String first = PubF::EncodeStr("race 42\x1f");
    // The first call moved the seed on, so it has to be put back for the second to draw the same
    // key and start. The text ends in 0x1F, code 31, which is near the lower end of the alphabet.
    PubF::gRndSeed = seed;
    EXPECT_EQ(PubF::EncodeStr("race 42\x1f"), first);
    EXPECT_EQ(U8(PubF::DecodeStr(first)), "race 42\x1f");
}

TEST_F(PubFScramble, ChangedBodyFailsTheChecksumWithALogLine)
{
    ChooseKeyAndStart(20, 1);
    // The view belongs to a temporary string, so its units are copied within this statement.
    std::u16string encoded(PubF::EncodeStr("hello").View());
    // Moves the code by one and keeps it within 28 to 126, so that the checksum is the one thing
    // that no longer fits. A raised code is logged as "Checksum error-1", a lowered one as
    // "Checksum error1".
    const int delta = encoded[3] == 126 ? -1 : 1;
    encoded[3] = char16_t(encoded[3] + delta);
    ScopedLogCapture log;
    EXPECT_EQ(U8(PubF::DecodeStr(Units(encoded))), "");
    ASSERT_EQ(log.lines.size(), 1u);
    // The expected sum minus the changed body's sum.
    EXPECT_EQ(log.lines[0].text.rfind("Checksum error" + std::to_string(-delta), 0), 0u) << log.lines[0].text;
}

TEST_F(PubFScramble, SwappedBodyCharactersKeepTheChecksum)
{
    ChooseKeyAndStart(20, 1);
    std::u16string encoded(PubF::EncodeStr("abcdef").View());
    // A sum does not depend on order, so the decoder accepts the text and undoes each code with
    // the other's key character. The two codes must differ for this to show: they would be equal
    // if the first key character were one above the second.
    std::swap(encoded[2], encoded[3]);
    ScopedLogCapture log;
    const vx::String decoded = PubF::DecodeStr(Units(encoded));
    EXPECT_EQ(decoded.Length(), 6);
    EXPECT_NE(U8(decoded), "abcdef");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PubFScramble, MalformedInputsDecodeToEmptyWithoutALogLine)
{
    ChooseKeyAndStart(7, 5);
    const std::string good = U8(PubF::EncodeStr("abc"));  // "M " + 3 body + "07" + sum + "3" + "05"
    const std::string body = good.substr(2, 3);
    // The sum starts after 2 units of prefix, 3 of body and 2 of key number. It has three digits
    // under any key: "abc" with key characters from '0' to 'z' gives codes from 46 to 122, so the
    // sum lies between 138 and 366.
    const std::string sum = good.substr(7, 3);
    ASSERT_EQ(U8(PubF::DecodeStr(good)), "abc");
    // Each text departs from the good one, which was just seen to decode. The exponent form keeps
    // even the value, as 250 would be 2.50e2 in six characters, so the rule that fields hold plain
    // digits is what refuses it.
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"shorter than 7", "M 1234"},
        {"no prefix", "X " + body + "07" + sum + "305"},
        {"prefix without blank", "MM" + body + "07" + sum + "305"},
        {"start 00", "M " + body + "07" + sum + "300"},
        {"start 61", "M " + body + "07" + sum + "361"},
        {"start 99", "M " + body + "07" + sum + "399"},
        {"checksum length 0", "M " + body + "07" + sum + "005"},
        {"checksum length too long", "M " + body + "07" + sum + "905"},
        {"key 00", "M " + body + "00" + sum + "305"},
        {"key 51", "M " + body + "51" + sum + "305"},
        {"no body", "M 07" + sum + "305"},
        {"letters in the start", "M " + body + "07" + sum + "3ab"},
        // Forms of a number the game's Val reads but the writer never
        // writes: -1e300 read so would overflow the sum's count.
        {"a checksum of -1e300", "M " + body + "07" + "-1e300" + "6" + "05"},
        {"a checksum in exponent form", "M " + body + "07" + sum.substr(0, 1) + "." + sum.substr(1) + "e2" + "6" + "05"},
        {"a signed checksum", "M " + body + "07+" + sum + "405"},
        {"a checksum after a blank", "M " + body + "07 " + sum + "405"},
        {"a key number after a blank", "M " + body + " 7" + sum + "305"},
        {"a start after a blank", "M " + body + "07" + sum + "3 5"},
        {"a checksum length that is no digit", "M " + body + "07" + sum + "-05"},
        {"empty", ""},
    };
    for (const Case& c : cases)
    {
        // A capture for each case, so a line logged by one is not counted against another. These
        // texts are refused by their form, before any sums are compared; a log line belongs to a
        // wrong sum.
        ScopedLogCapture log;
        EXPECT_EQ(U8(PubF::DecodeStr(c.text)), "") << c.name;
        EXPECT_TRUE(log.lines.empty()) << c.name;
    }
    EXPECT_EQ(U8(PubF::DecodeStr(vx::String())), "");
}

TEST_F(PubFScramble, CharactersOutsideTheAlphabetComeBackModulo99)
{
    ChooseKeyAndStart(1, 1);
    const vx::String decoded = PubF::DecodeStr(Units(u"\x04\x80\x4E2D"));
    EXPECT_EQ(U8(decoded), "");  // not an EncodedString at all
    ChooseKeyAndStart(1, 1);
    const vx::String encoded = PubF::EncodeStr(Units(u"a\x04\x80"));
    const vx::String decodedBack = PubF::DecodeStr(encoded);
    const std::u16string_view back = decodedBack.View();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], u'a');
    // What survives is the code modulo 99, brought back into 28 to 126: 4 returns as 103 and 128
    // as 29. Key characters start at '0', 48, so even 4 + 48 - 28 is not negative before the
    // remainder.
    EXPECT_EQ(int(back[1]), 4 + 99);
    EXPECT_EQ(int(back[2]), 128 - 99);
}

// --- the key table --------------------------------------------------------

TEST(ScrambleKeyTable, CommittedTableKeepsEveryRule)
{
    const std::vector<std::string>& keys = ScrambleKeys::Default();
    ASSERT_EQ(keys.size(), 50u);
    std::set<std::string> distinct;
    for (const std::string& key : keys)
    {
        EXPECT_EQ(key.size(), 66u);
        for (char c : key)
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << key;
        distinct.insert(key);
    }
    EXPECT_EQ(distinct.size(), 50u);
    EXPECT_EQ(ScrambleKeys::Check(keys), "");
}

TEST(ScrambleKeyTable, LookupByNumber)
{
    EXPECT_EQ(U8(PubF::getEncodeRndNo(1)), ScrambleKeys::Current().front());
    EXPECT_EQ(U8(PubF::getEncodeRndNo(50)), ScrambleKeys::Current().back());
    EXPECT_EQ(PubF::Len(PubF::getEncodeRndNo(50)), 66);
    // Keys are numbered from 1 to 50. Any other number gives an empty string that is not null.
    for (int32_t outside : {0, 51, -1})
    {
        EXPECT_EQ(U8(PubF::getEncodeRndNo(outside)), "") << outside;
        EXPECT_FALSE(PubF::getEncodeRndNo(outside).IsNull());
    }
}

std::vector<std::string> OtherKeys()
{
    std::vector<std::string> keys;
    // Sixty-four equal letters and two that count, from "a0" for key 1 to "e9" for key 50: 66
    // characters, and no two keys alike.
    for (int i = 0; i < 50; ++i)
        keys.push_back(std::string(64, 'Q') + char('a' + i / 10) + char('0' + i % 10));
    return keys;
}

std::string WriteKeyFile(const ScopedTempFolder& folder, const std::vector<std::string>& keys)
{
    const std::string path = folder.Path() + "/keys.txt";
    std::ofstream file(path);
    for (const std::string& key : keys)
        file << key << "\n";
    // The stream is closed on return, so the caller reads a complete file. The path is the same
    // every time, and a second call replaces the file of the first.
    return path;
}

TEST(ScrambleKeyTable, CheckNamesWhatIsWrong)
{
    // Every mistake is made on a fresh valid list, so one message is due. Messages count keys from
    // 1, so keys[3] is key 4, and of two equal keys the later is named.
    std::vector<std::string> keys = OtherKeys();
    EXPECT_EQ(ScrambleKeys::Check(keys), "");
    keys.pop_back();
    EXPECT_NE(ScrambleKeys::Check(keys).find("49 keys"), std::string::npos);
    keys = OtherKeys();
    keys[3].pop_back();
    EXPECT_NE(ScrambleKeys::Check(keys).find("key 4 is 65 characters"), std::string::npos);
    keys = OtherKeys();
    keys[7][10] = '-';
    EXPECT_NE(ScrambleKeys::Check(keys).find("key 8 holds a character"), std::string::npos);
    keys = OtherKeys();
    keys[20] = keys[2];
    EXPECT_NE(ScrambleKeys::Check(keys).find("key 21 repeats"), std::string::npos);
}

TEST(ScrambleKeyTable, AValidKeyFileReplacesTheTableAndAMalformedOneIsRefused)
{
    ScopedTempFolder folder;
    std::string error;
    ASSERT_TRUE(ScrambleKeys::LoadFile(WriteKeyFile(folder, OtherKeys()), error)) << error;
    EXPECT_EQ(U8(PubF::getEncodeRndNo(2)), OtherKeys()[1]);

    std::vector<std::string> bad = OtherKeys();
    bad[0] = "short";
    {
        ScopedLogCapture log;
        EXPECT_FALSE(ScrambleKeys::LoadFile(WriteKeyFile(folder, bad), error));
        EXPECT_EQ(log.Count("refused: key 1 is 5 characters long"), 1) << error;
    }
    // The refused file left the table loaded before it in use, not the built-in one.
    EXPECT_EQ(U8(PubF::getEncodeRndNo(1)), OtherKeys()[0]);
    {
        ScopedLogCapture log;
        EXPECT_FALSE(ScrambleKeys::LoadFile(folder.Path() + "/missing.txt", error));
        EXPECT_EQ(error, "cannot be read");
    }
    // The table outlives the test, so the default is put back for the tests that follow.
    ScrambleKeys::UseDefault();
    EXPECT_EQ(U8(PubF::getEncodeRndNo(1)), ScrambleKeys::Default()[0]);
}

// The setting is read at first use, so these run in a fresh process. That
// process runs the test from its start, folder included, and ends by exit,
// which destroys no local: it removes its own folder first.
class ScrambleKeySetting : public ::testing::Test
{
protected:
    // The "threadsafe" style runs the program anew for the child. The "fast" style forks, and the
    // child would inherit a table that was already read.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { unsetenv(ScrambleKeys::kSettingVariable); }

    // The exit code carries the result to the parent, which does not see expectations that fail in
    // the child. The error code overload keeps a failed removal from throwing.
    [[noreturn]] static void ExitRemoving(const ScopedTempFolder& folder, bool passed)
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder.Path(), ignored);
        std::exit(passed ? 0 : 1);
    }
};

TEST_F(ScrambleKeySetting, TheKeyFileNamedInTheEnvironmentIsUsed)
{
    ScopedTempFolder folder;
    setenv(ScrambleKeys::kSettingVariable, WriteKeyFile(folder, OtherKeys()).c_str(), 1);
    // Current() is evaluated in the child alone, after the child has itself run the setenv above,
    // so its first use of the table finds the variable.
    EXPECT_EXIT(ExitRemoving(folder, ScrambleKeys::Current() == OtherKeys()), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScrambleKeySetting, AMalformedKeyFileInTheEnvironmentLeavesTheDefault)
{
    ScopedTempFolder folder;
    std::vector<std::string> keys = OtherKeys();
    keys[5] = keys[6];
    setenv(ScrambleKeys::kSettingVariable, WriteKeyFile(folder, keys).c_str(), 1);
    // The capture has to exist before Current(), because the first use of the table is what reads
    // the file and logs the refusal. Key 7 equals key 6 here, and the later of the two is named.
    EXPECT_EXIT(
        {
            ScopedLogCapture log;
            const bool kept = ScrambleKeys::Current() == ScrambleKeys::Default();
            ExitRemoving(folder, kept && log.Count("refused: key 7 repeats an earlier key; using the built-in table") == 1);
        },
        ::testing::ExitedWithCode(0), "");
}
}
