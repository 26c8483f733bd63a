// The character checks of typed and stored texts.
#include "GameTestSupport.h"

namespace
{
using Check = bool (*)(const vx::String&);

// The text is held as vx::String so that a case can also carry characters outside ASCII. The name
// only serves to tell which case failed.
struct CheckCase
{
    const char* name;
    Check check;
    vx::String text;
    bool expected;
};

TEST(PubFCheck, CharacterSets)
{
    // An empty text passes all five checks, so a caller that needs one filled in has to test for
    // that separately. The English set takes the blank and the tilde, code 126, but refuses the
    // tab and code 127, and also the double quote and the backslash, although both are printable
    // ASCII.
    const CheckCase cases[] = {
        {"member id empty", PubF::CheckMemberID, "", true},
        {"member id plain", PubF::CheckMemberID, "Rider.07", true},
        {"member id points only", PubF::CheckMemberID, "...", true},
        {"member id blank", PubF::CheckMemberID, "a b", false},
        {"member id underscore", PubF::CheckMemberID, "a_b", false},
        {"member id at sign", PubF::CheckMemberID, "a@b", false},
        {"member id minus", PubF::CheckMemberID, "a-b", false},
        {"key code empty", PubF::CheckKeyCode, "", true},
        {"key code plain", PubF::CheckKeyCode, "AbC123xyz", true},
        {"key code point", PubF::CheckKeyCode, "Ab.1", false},
        {"email empty", PubF::CheckEmail, "", true},
        {"email full", PubF::CheckEmail, "first_last-1@mail.example.com", true},
        {"email blank", PubF::CheckEmail, "a b@c.d", false},
        {"email plus", PubF::CheckEmail, "a+b@c.d", false},
        {"password empty", PubF::CheckPassword, "", true},
        {"password plain", PubF::CheckPassword, "Secret42", true},
        {"password point", PubF::CheckPassword, "Secret.42", false},
        {"english empty", PubF::CheckisEnglish, "", true},
        {"english quote blank tilde", PubF::CheckisEnglish, "it's a ~name", true},
        {"english double quote", PubF::CheckisEnglish, "a\"b", false},
        {"english backslash", PubF::CheckisEnglish, "a\\b", false},
        {"english tab", PubF::CheckisEnglish, "a\tb", false},
        {"english 127", PubF::CheckisEnglish, "a\x7f", false},
        {"english non-ASCII", PubF::CheckisEnglish, vx::String(u"caf\xE9"), false},
        {"english CJK", PubF::CheckisEnglish, vx::String(u"\x99AC"), false},
    };
    for (const CheckCase& c : cases)
        EXPECT_EQ(c.check(c.text), c.expected) << c.name;
}

TEST(PubFCheck, LookupsAreCaseSensitiveAndExact)
{
    // A letter set search by code unit: a non-ASCII lookalike is refused.
    EXPECT_FALSE(PubF::CheckKeyCode(vx::String(u"\xFF21")));  // fullwidth A
    // Upper case, lower case and digits are all in the set, so the refusal above is due to the
    // character's code and not to its being a capital.
    EXPECT_TRUE(PubF::CheckKeyCode("Zz09"));
}
}
