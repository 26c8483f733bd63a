// The input script's lines: what each command becomes, the order of the
// events, and the refusal of a bad line with its number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Host/InputScript.h"
#include "Platform/Host/TouchInput.h"

// The frames are written out of order (5, 3, 3, 4, 7, 9, 3) and must come back as 3, 3, 3, 4, 5,
// 7, 9. The sort has to be stable, because the order of events within one frame is the order in
// which they take effect.
TEST(InputScriptTest, EveryCommandBecomesItsEventAndEventsAreOrderedByFrame)
{
    const std::string text =
        "# comment\n"
        "\n"
        "5 touch 2 moved 10.5 -3\r\n"
        "  3 key up down\n"
        "3 text \"say \\\"hi\\\" \\\\ there\"\n"
        "4 tilt 0 -1 0.25\n"
        "7 focus lost\n"
        "9 close\n"
        "3 touch 0 cancelled 0 0\n";
    std::vector<InputScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, events, error)) << error;
    // Nine lines give seven events: the comment and the empty line produce none. Asserted, since
    // the indexing below needs all seven.
    ASSERT_EQ(7u, events.size());
    EXPECT_EQ(InputScriptEvent::kKey, events[0].kind);
    EXPECT_EQ("up", events[0].name);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(InputScriptEvent::kText, events[1].kind);
    // Inside quotes a backslash may stand before a quote or another backslash, and is dropped from
    // the result.
    EXPECT_EQ("say \"hi\" \\ there", events[1].name);
    EXPECT_EQ(InputScriptEvent::kTouch, events[2].kind);  // stable: line order within frame 3
    EXPECT_EQ(kTouchCanceled, events[2].phase);
    EXPECT_EQ(InputScriptEvent::kTilt, events[3].kind);
    // The fractions in this script are exact in binary, so plain equality is enough.
    EXPECT_EQ(0.25f, events[3].tilt.z);
    EXPECT_EQ(5, events[4].frame);
    EXPECT_EQ(2, events[4].pointer);
    EXPECT_EQ(kTouchMoved, events[4].phase);
    EXPECT_EQ(10.5f, events[4].x);
    EXPECT_EQ(-3.0f, events[4].y);
    EXPECT_EQ(3, events[4].line);  // counted from the first line, comments included
    EXPECT_EQ(InputScriptEvent::kFocus, events[5].kind);
    // The field that tells a key's direction also carries the focus: false means lost.
    EXPECT_FALSE(events[5].down);
    EXPECT_EQ(InputScriptEvent::kClose, events[6].kind);
}

// A script is taken whole or not at all. One bad line makes the call fail, and the events of the
// good lines around it are not handed out.
TEST(InputScriptTest, ABadLineIsRefusedWithItsNumberAndNothingIsKept)
{
    struct Case
    {
        const char* line;
        // A part of the message, looked for anywhere in it.
        const char* reason;
    };
    // The limits are met from just outside where that matters: -1 as a frame, 1001 as a pointer.
    // The number 1e7 is well formed but beyond 1000000, and "inf" and "nan" are refused although
    // common number parsers accept them. A \n escape in a text is refused too, as is a word too
    // many after a complete command.
    const Case cases[] = {
        {"x touch 0 began 1 1", "the frame must be a number"},
        {"-1 close", "the frame must be a number"},
        {"99999999999 close", "the frame must be a number"},
        {"3", "a command must follow the frame"},
        {"3 swipe", "unknown command 'swipe'"},
        {"3 touch 0 began 1", "expected: <frame> touch"},
        {"3 touch 1001 began 1 1", "the pointer must be a number from 0 to 1000"},
        {"3 touch 0 stationary 1 1", "unknown touch phase 'stationary'"},
        {"3 touch 0 began inf 1", "the position must be two numbers from -1000000 to 1000000"},
        {"3 touch 0 began 1e7 1", "the position must be two numbers from -1000000 to 1000000"},
        {"3 key space down", "unknown key 'space'"},
        {"3 key up pressed", "a key goes down or up"},
        {"3 tilt 0 nan 0", "the tilt must be three numbers from -1000000 to 1000000"},
        {"3 text unquoted", "expected: <frame> text"},
        {"3 text \"bad \\n escape\"", "expected: <frame> text"},
        {"3 text \"ok\" trailing", "expected: <frame> text"},
        {"3 focus sideways", "focus is lost or gained"},
        {"3 close now", "expected: <frame> close"},
    };
    for (const Case& c : cases)
    {
        std::vector<InputScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript(std::string("1 close\n# fine\n") + c.line + "\n4 close\n", events, error))
            << c.line;
        // Found at position 0 means that the message starts with the line number.
        EXPECT_EQ(0u, error.find("line 3: ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.line << " -> " << error;
        EXPECT_TRUE(events.empty());
    }
}

TEST(InputScriptTest, EveryAsciiSpaceSeparatesWordsAndALineOfThemIsBlank)
{
    // A line of only \r, \f or \v once became a list of no words whose
    // first word was read.
    const std::string text = std::string("\r\r\n\f\n\v\n \t\f\v\r\n") + "2\ftouch\v1\rbegan 3 4\n" + "5 close\f\r\n";
    std::vector<InputScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, events, error)) << error;
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(InputScriptEvent::kTouch, events[0].kind);
    EXPECT_EQ(1, events[0].pointer);
    EXPECT_EQ(4.0f, events[0].y);
    // Four blank lines come before it. Only \n ends a line: the \r inside this one separates two
    // words and does not raise the count.
    EXPECT_EQ(5, events[0].line);
    // The \f and \r after the word do not count as a further word, which would have been refused.
    EXPECT_EQ(InputScriptEvent::kClose, events[1].kind);
}

TEST(InputScriptTest, AByteOrderMarkBeforeTheFirstLineIsSkipped)
{
    std::vector<InputScriptEvent> events;
    std::string error;
    // The literal is split because a hexadecimal escape takes in all the hex digits that follow:
    // joined, the 3 would become part of the last escape.
    ASSERT_TRUE(ParseInputScript("\xEF\xBB\xBF" "3 close\n", events, error)) << error;
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(3, events[0].frame);
    // Only before the first line: elsewhere it is not a number.
    EXPECT_FALSE(ParseInputScript("1 close\n\xEF\xBB\xBF" "3 close\n", events, error));
    EXPECT_EQ(0u, error.find("line 2: the frame must be a number")) << error;
}

TEST(InputScriptTest, ANulByteDoesNotEndAWordAndOddBytesAreShownEscaped)
{
    struct Case
    {
        // A std::string, because a plain C string would end at the NUL byte under test.
        std::string line;
        const char* message;
    };
    // The lengths are given by hand so that the NUL bytes stay in the text; they must be counted
    // again when a row changes. The first row is 23 bytes, with its NUL counted as one. Words that
    // look valid up to the NUL, such as "1\0junk", must be refused as a whole.
    const Case cases[] = {
        {std::string("2\0zzz touch 0 began 1 1", 23), "line 1: the frame must be a number from 1 to 1000000000, got '2\\x00zzz'"},
        {std::string("2 touch 0 began 1\0junk 1", 24), "line 1: the position must be two numbers"},
        {std::string("2 tilt 0 0 1\0", 13), "line 1: the tilt must be three numbers"},
        {std::string("2 touch 1\0 began 1 1", 20), "line 1: the pointer must be a number"},
        {std::string("2 close\0", 8), "line 1: unknown command 'close\\x00'"},
        {"2 \x1b[2Jwipe\xff", "line 1: unknown command '\\x1b[2Jwipe\\xff'"},
        {"2 key \x07 down", "line 1: unknown key '\\x07'"},
    };
    for (const Case& c : cases)
    {
        std::vector<InputScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.line + "\n", events, error)) << c.message;
        // The rows hold the beginning of the message, not all of it.
        EXPECT_EQ(0u, error.find(c.message)) << error;
        EXPECT_TRUE(events.empty());
        // The error has to be printable ASCII throughout. Byte 0xff fails this test whether char
        // is signed (-1, below 0x20) or unsigned (255, above 0x7e).
        for (const char byte : error)
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << "raw byte " << int(static_cast<unsigned char>(byte)) << " in " << c.message;
    }
}

TEST(InputScriptTest, AFileIsReadToItsEndWhateverKindOfFileItIs)
{
    std::vector<InputScriptEvent> events;
    std::string error;
    // /dev/null has no size to read by, yet holds the empty script.
    EXPECT_TRUE(LoadInputScript("/dev/null", events, error)) << error;
    EXPECT_TRUE(events.empty());
    // The reason in brackets is the system's own text for the error.
    EXPECT_FALSE(LoadInputScript("/no/such/input-script", events, error));
    EXPECT_EQ("cannot read the file (No such file or directory)", error);
    // A directory exists and has a name like a file's, yet cannot be read as one, so it must not
    // pass for an empty script.
    EXPECT_FALSE(LoadInputScript("/", events, error));
    EXPECT_EQ("cannot read the file (Is a directory)", error);
    // An endless device is refused at the size limit instead of filling
    // memory.
    EXPECT_FALSE(LoadInputScript("/dev/zero", events, error));
    // The limit has to be applied while reading, as this device reports no length that could be
    // checked beforehand.
    EXPECT_EQ("the file is larger than 16 MiB", error);
}
