// The text catalogue across the four text sets: coverage of every field,
// the layout rules of each language, and switching between languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Game/Messages/HorseMessages.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "Tests/Game/TxtFTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Game_TxtFCatalogueTests
{
using namespace txtftest;

namespace
{
// The languages that have a text set of their own. Language 5 is absent because loading it keeps
// whatever set was there before, so a test that loops over this list can expect each entry to
// bring its own texts.
const int32_t kLanguages[] = {1, 2, 3, 4};

// Counts matches that do not overlap, since each search resumes after the end of the last match:
// "aaa" holds "aa" once. The searched text must not be empty, or the position would never move on
// and the loop would not end.
int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The texts that a set leaves empty on purpose, by language (the two-line
// messages kept whole, the margin unit, the one-line distance condition).
bool MayBeEmpty(int32_t language, const Slot& slot)
{
    // These slots are filled in the two Chinese sets (2 and 4) and empty in 1 and 3. The distance
    // condition below goes the other way: its element 1 is empty in 2 and 4.
    static const std::set<std::string> secondLines = {"MSG_NewUser2",  "MSG_LoginFault2", "MSG_EatGrass2",
                                                      "MSG_FrontRun2", "MSG_BackRun2",    "MSG_GateRun2",
                                                      "MSG_RacingFirstTime2"};
    const bool chinese = language == 2 || language == 4;
    if (secondLines.count(slot.name) != 0 || slot.name == "WIN_Body")
        return !chinese;
    if (slot.name == "IRE_NoValidDistance" && slot.element == 1)
        return chinese;
    return false;
}
}

TEST(TxtFCatalogue, ScriptClassRegistersEveryTextFieldByItsName)
{
    const vx::ScriptClass& klass = TxtF::StaticScriptClass();
    EXPECT_EQ(klass.name, "TxtF");
    EXPECT_EQ(klass.AssemblyName(), "Assembly-CSharp.dll");
    const std::string textType = vx::TypeOf<vx::String>().Name();
    const std::string arrayType = vx::TypeOf<TxtF::TextArray>().Name();
    int texts = 0, arrays = 0;
    for (const vx::FieldInfo& field : klass.fields)
    {
        EXPECT_TRUE(field.IsStatic()) << field.name;
        // The comparison adds 1 for a match and 0 otherwise. Types are told apart by their
        // registered name, so a field of some third type, such as a scale vector, counts in
        // neither total.
        texts += field.type.Name() == textType;
        arrays += field.type.Name() == arrayType;
    }
    // Exact totals, so that a field added to the class or left out of its registration shows here.
    // Adding or removing a text field means changing the number.
    EXPECT_EQ(texts, 263);
    EXPECT_EQ(arrays, 17);
    EXPECT_EQ(klass.fields.back().name, "MSG_DataSaveError");  // declared after the scale vectors
    const vx::FieldInfo* field = klass.FindField("TRM_Msg1");
    // Stops the test on a failed lookup, because the next line goes through the pointer.
    ASSERT_NE(field, nullptr);
    // A static field needs no instance, hence the null argument. Comparing addresses proves that
    // the name leads to this very variable and not to another of the same type.
    EXPECT_EQ(field->address(nullptr), static_cast<void*>(&TxtF::TRM_Msg1));
}

// A behaviour class of its own, whose Main does nothing.
TEST(TxtFCatalogue, TheCatalogueIsABehaviourWithAMainThatDoesNothing)
{
    const vx::ScriptClass& klass = TxtF::StaticScriptClass();
    EXPECT_TRUE(klass.IsSubclassOf(VexelEngine::MonoBehaviour::StaticScriptClass()));
    EXPECT_NE(klass.FindMethod("Main", 0, vx::kMethodInstanceOnly), nullptr);
}

TEST(TxtFCatalogue, ArraysKeepTheirLengthsAndIdentityAcrossLoads)
{
    Load(1);
    // Holds on to the array of the first load. The later loads must write into that same object,
    // so code that keeps the array sees the new language without fetching it again.
    const TxtF::TextArray events = TxtF::EVE_Event;
    // Language 5 is included although it sets no texts: it must not replace the arrays either.
    // Ending with 1 comes back to the language the test began with.
    for (int32_t language : {2, 3, 4, 5, 1})
    {
        Load(language);
        EXPECT_EQ(TxtF::EVE_Event.Get(), events.Get());
        EXPECT_EQ(TxtF::EVE_Event->Length(), 18);
        EXPECT_EQ(TxtF::TXT_DisplayLangOnly->Length(), 5);
        EXPECT_EQ(TxtF::TXT_HorseChampTitle->Length(), 7);
        EXPECT_EQ(TxtF::TXT_JHorseChampTitle->Length(), 7);
        EXPECT_EQ(TxtF::IRE_Age4->Length(), 2);
        EXPECT_EQ(TxtF::IRE_WinRace30->Length(), 2);
    }
}

TEST(TxtFCatalogue, EveryLanguageSetsEveryTextTheEnglishSetSets)
{
    const std::vector<Slot> english = SnapshotOf(1);
    for (int32_t language : kLanguages)
    {
        const std::vector<Slot> slots = SnapshotOf(language);
        // Slots are paired by index from here on, so a different size has to stop the test before
        // english[i] could run past the end.
        ASSERT_EQ(slots.size(), english.size());
        for (size_t i = 0; i < slots.size(); ++i)
        {
            const Slot& slot = slots[i];
            SCOPED_TRACE(slot.Label() + " in language " + std::to_string(language));
            // Unset exactly where English is unset: the elements no set assigns.
            EXPECT_EQ(slot.text.has_value(), english[i].text.has_value());
            if (!slot.text)
                continue;
            // Despite its name, the helper is used strictly: a slot it lists must be empty in that
            // language, and any other assigned slot must hold text. Translating a listed slot
            // later therefore means updating the helper too.
            if (MayBeEmpty(language, slot))
                EXPECT_TRUE(slot.text->empty());
            else
                EXPECT_FALSE(slot.text->empty());
        }
    }
}

TEST(TxtFCatalogue, UnassignedElementsStayUnsetInEveryLanguage)
{
    for (int32_t language : kLanguages)
    {
        SCOPED_TRACE(language);
        const std::vector<Slot> slots = SnapshotOf(language);
        std::vector<std::string> unset;
        for (const Slot& slot : slots)
            if (!slot.text)
                unset.push_back(slot.Label());
        // The vectors are compared in order, so this list follows the order of the snapshot. Four
        // arrays leave element 0 unset and start their texts at 1, while IRE_Age4 leaves its last
        // element, 1.
        EXPECT_EQ(unset, (std::vector<std::string>{"TXT_DisplayLangOnly[0]", "TXT_HorseChampTitle[0]",
                                                    "TXT_JHorseChampTitle[0]", "IRE_Age4[1]", "EVE_Event[0]"}));
    }
}

TEST(TxtFCatalogue, NoTextHoldsALineBreakOrPlaceholderThatEnglishDoesNot)
{
    const std::vector<Slot> english = SnapshotOf(1);
    for (int32_t language : kLanguages)
    {
        const std::vector<Slot> slots = SnapshotOf(language);
        for (size_t i = 0; i < slots.size(); ++i)
        {
            if (!slots[i].text)
                continue;
            const std::string& text = *slots[i].text;
            // Reading the English text without a check relies on English having a text wherever
            // this language has one, which EveryLanguageSetsEveryTextTheEnglishSetSets verifies.
            const std::string& reference = *english[i].text;
            SCOPED_TRACE(slots[i].Label() + " in language " + std::to_string(language));
            for (const char* mark : {"\n", "\r", "\t", "{", "}", "%s", "%d"})
                EXPECT_EQ(Count(text, mark), Count(reference, mark)) << "mark " << mark;
            // Catches percent signs outside the two placeholders above: a plain "50%" in English
            // needs exactly one sign in each translation as well.
            EXPECT_EQ(Count(text, "%"), Count(reference, "%"));
        }
    }
}

TEST(TxtFCatalogue, RegionNoticesAreTheSameInEverySetAndStartWithTheirDigit)
{
    const std::vector<Slot> english = SnapshotOf(1);
    for (int32_t language : kLanguages)
    {
        const std::vector<Slot> slots = SnapshotOf(language);
        // Starts at 1 because element 0 is never assigned. Element 2, for example, must begin with
        // '0' + 2, the character '2'.
        for (int element = 1; element <= 4; ++element)
        {
            const Slot& notice = Find(slots, "TXT_DisplayLangOnly", element);
            ASSERT_TRUE(notice.text.has_value());
            EXPECT_EQ(notice.text, Find(english, "TXT_DisplayLangOnly", element).text);
            EXPECT_EQ(notice.text->front(), char('0' + element));
        }
    }
    EXPECT_EQ(Find(english, "TXT_DisplayLangOnly", 2).text, "2地區只提供〔\uF87F繁體中文〕\uF87F顯示");
    EXPECT_EQ(Find(english, "TXT_DisplayLangOnly", 3).text, "3日本語表示");
}

// The buy button's refusal names the balance by the word the game uses for
// it in its other texts (the diamonds of the free-reward notice) and tells
// what a horse costs, the price the server asks by default.
TEST(TxtFCatalogue, TheNoDiamondsMessageNamesTheCurrencyAndAHorsesPrice)
{
    const struct
    {
        int32_t language;
        const char* currency;
    } cases[] = {{1, "diamonds"}, {2, "鑽石"}, {3, "ダイヤ"}, {4, "钻石"}};
    // Taken from the message constant, so changing the price fails this test until the texts of
    // all four languages, and the literal English sentence at the end, name the new one.
    const std::string price = std::to_string(messages::BuyHorse::kPrice);
    for (const auto& c : cases)
    {
        const std::vector<Slot> slots = SnapshotOf(c.language);
        // An unset text turns into an empty string, so the searches below fail with a readable
        // message instead of reading a missing value.
        const std::string refusal = Find(slots, "MSG_NoCoin1").text.value_or("");
        EXPECT_NE(refusal.find(c.currency), std::string::npos) << c.language << ": " << refusal;
        EXPECT_NE(refusal.find(price), std::string::npos) << c.language << ": " << refusal;
        EXPECT_NE(Find(slots, "MSG_GetFreeDiamonds").text.value_or("").find(c.currency), std::string::npos)
            << c.language << ": the game's other word for the balance";
    }
    EXPECT_EQ(Find(SnapshotOf(1), "MSG_NoCoin1").text, "Not enough diamonds: a new horse costs 10 diamonds.");
}

TEST(TxtFCatalogue, LoadingTheSameLanguageTwiceGivesTheSameCatalogue)
{
    for (int32_t language : kLanguages)
    {
        const std::vector<Slot> once = SnapshotOf(language);
        const std::vector<Slot> twice = SnapshotOf(language);
        std::string difference;
        EXPECT_TRUE(SameTexts(once, twice, &difference)) << language << ": " << difference;
    }
}

TEST(TxtFCatalogue, SwitchingBackAndForthRestoresEachLanguageExactly)
{
    // Five entries let the language number serve as the index; entry 0 stays empty. The references
    // are all taken before the switching starts.
    std::vector<std::vector<Slot>> reference(5);
    for (int32_t language : kLanguages)
        reference[language] = SnapshotOf(language);
    // Every ordered pair of different languages, there and back again.
    for (int32_t from : kLanguages)
        for (int32_t to : kLanguages)
        {
            if (from == to)
                continue;
            // Sets the starting point afresh, so each of the 12 pairs is tested independently of
            // the pair before it.
            Load(from);
            Load(to);
            std::string difference;
            // Snapshot reads the texts as they stand, without another load that could hide
            // something left over from the switch.
            EXPECT_TRUE(SameTexts(Snapshot(), reference[to], &difference)) << from << "->" << to << ": " << difference;
            Load(from);
            EXPECT_TRUE(SameTexts(Snapshot(), reference[from], &difference)) << to << "->" << from << ": " << difference;
        }
    // The sets differ from each other, so a set left behind would show.
    std::string difference;
    EXPECT_FALSE(SameTexts(reference[2], reference[4], &difference));
    EXPECT_FALSE(SameTexts(reference[1], reference[3], &difference));
}

TEST(TxtFCatalogue, ReloadingALanguageReusesItsTexts)
{
    // A later load of a language stores the same string objects as the first.
    Load(2);
    // Identity is what counts here, so raw object addresses are kept and compared, never followed.
    // One plain field and the last of the 18 events stand for the two kinds of slot.
    const vx::StringObject* first = TxtF::Tag_Purchase.Object().Get();
    const vx::StringObject* element = (*TxtF::EVE_Event)[17].Object().Get();
    Load(3);
    // Proves that language 3 really replaced the object; otherwise finding the first one again
    // below would show nothing.
    EXPECT_NE(TxtF::Tag_Purchase.Object().Get(), first);
    Load(2);
    EXPECT_EQ(TxtF::Tag_Purchase.Object().Get(), first);
    EXPECT_EQ((*TxtF::EVE_Event)[17].Object().Get(), element);
}

TEST(TxtFCatalogue, KoreanKeepsTheTextsOfTheSetLoadedBefore)
{
    const std::vector<Slot> english = SnapshotOf(1);
    // Must come straight after the English snapshot, since the result for 5 depends on the set
    // loaded last.
    const std::vector<Slot> korean = SnapshotOf(5);
    std::string difference;
    EXPECT_TRUE(SameTexts(korean, english, &difference)) << difference;
    // A second starting language shows that 5 keeps whichever set came before, rather than falling
    // back to English.
    const std::vector<Slot> japanese = SnapshotOf(3);
    EXPECT_TRUE(SameTexts(SnapshotOf(5), japanese, &difference)) << difference;
}

TEST(TxtFCatalogue, LanguageOutsideOneToFiveKeepsTheTexts)
{
    const std::vector<Slot> chinese = SnapshotOf(2);
    std::string difference;
    // The values just outside both ends of the range, and a negative one. None of them changes the
    // texts, so each round still starts from the Chinese set.
    for (int32_t language : {0, 6, -1})
        EXPECT_TRUE(SameTexts(SnapshotOf(language), chinese, &difference)) << language << ": " << difference;
}

// Started in a fresh process, so that no set has run yet.
TEST(TxtFCatalogueDeathTest, StartingInKoreanLeavesTheInitialValues)
{
    // This style runs the test program again for the child process, whose static fields are then
    // untouched. A plain fork would inherit the sets loaded by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto check = []
    {
        Load(5);
        int wrong = 0;
        for (const Slot& slot : Snapshot())
        {
            // Array elements have an index of 0 or more, plain fields a negative one. Searching
            // backwards from position 0 tests for a prefix: TRM_Msg1 must be unset, whereas
            // MSG_NoCoin1 must be set but empty.
            const bool leftUnset = slot.element >= 0 || slot.name.rfind("TRM_", 0) == 0 || slot.name.rfind("WIN_", 0) == 0;
            const bool ok = leftUnset ? !slot.text.has_value() : (slot.text.has_value() && slot.text->empty());
            if (!ok)
            {
                fprintf(stderr, "wrong initial value: %s\n", slot.Label().c_str());
                ++wrong;
            }
        }
        // Reports only 0 or 1, not the count: many systems keep just the low eight bits of an exit
        // status, so 256 wrong slots would pass as 0.
        exit(wrong == 0 ? 0 : 1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}
}  // namespace file_Game_TxtFCatalogueTests
