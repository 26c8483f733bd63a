// Interning property names: plain sequence numbers, tagged built-in ids and
// their synonyms, reading names back, the 28-bit hash and its reverse
// lookup, the stored text form, a restart after clean-up, a name kept by
// code across the restart, and interning from several threads at once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Runtime/Serialize/TransferTestHelpers.h"

using Facetry::FastPropertyName;

namespace
{
// A name no other test interns: the registry lives for the process.
std::string UniqueName(const char* stem)
{
    // The counter is shared by all tests in the file and is not locked, so names must be made on
    // the main thread, before any worker starts. The first call with "A" could give "_FpnTestA0".
    static int counter = 0;
    return std::string("_FpnTest") + stem + std::to_string(counter++);
}
} // namespace

TEST(FastPropertyName, UninitialisedReadsNoninit)
{
    FastPropertyName name;
    EXPECT_EQ(name.index, -1);
    EXPECT_STREQ(name.GetName(), "<noninit>");
    EXPECT_FALSE(name.IsBuiltin());
}

TEST(FastPropertyName, PlainNamesGetConsecutiveNumbersAndKeepThem)
{
    const std::string first = UniqueName("A"), second = UniqueName("B");
    // The numbers are consecutive only because both names are new and nothing else is interned in
    // between. Declarators in one declaration are initialised left to right, so a is numbered
    // before b.
    FastPropertyName a(first.c_str()), b(second.c_str());
    EXPECT_EQ(b.index, a.index + 1);
    // A plain name has no kind bits set, which is what tells its number from a built-in id.
    EXPECT_EQ(static_cast<uint32_t>(a.index) & FastPropertyName::kKindMask, 0u);
    FastPropertyName again(first.c_str());
    EXPECT_EQ(again.index, a.index);
    EXPECT_EQ(std::string(a.GetName()), first);
    EXPECT_EQ(std::string(b.GetName()), second);
}

TEST(FastPropertyName, InternsACopyOfTemporaryText)
{
    std::string text = UniqueName("Temp");
    FastPropertyName name(text.c_str());
    const std::string original = text;
    // Overwrites the text at the same length, so the string keeps its buffer. A registry that had
    // stored only the pointer would now read a row of x.
    text.assign(text.size(), 'x');
    EXPECT_EQ(std::string(name.GetName()), original);
}

// The empty string gets a number of its own and must not be confused with an uninitialised name,
// whose index is -1.
TEST(FastPropertyName, EmptyTextIsAnOrdinaryName)
{
    FastPropertyName empty("");
    EXPECT_FALSE(empty.IsBuiltin());
    EXPECT_NE(empty.index, -1);
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_EQ(FastPropertyName("").index, empty.index);
}

TEST(FastPropertyName, BuiltinsCarryTheirKindAndIndex)
{
    struct Case
    {
        const char* name;
        uint32_t kind;
        int index;
        const char* canonical;
    };
    // The index counts within a kind: vexel_LightColor0 and white both have index 0, so an id
    // means something only together with its kind. Reading a name back gives the canonical
    // spelling, not the synonym it was made from: glstate_light2_position comes back as
    // vexel_LightPosition2.
    const Case cases[] = {
        {"vexel_LightColor0", FastPropertyName::kBuiltinVectorKind, 0, "vexel_LightColor0"},
        {"glstate_light2_position", FastPropertyName::kBuiltinVectorKind, 10, "vexel_LightPosition2"},
        {"_glesFogParams", FastPropertyName::kBuiltinVectorKind, 117, "_glesFogParams"},
        {"glstate_matrix_projection", FastPropertyName::kBuiltinMatrixKind, 1, "glstate_matrix_projection"},
        {"vexel_World2Shadow0", FastPropertyName::kBuiltinMatrixKind, 5, "_World2Shadow"},
        {"vexel_World2Shadow", FastPropertyName::kBuiltinMatrixKind, 5, "_World2Shadow"},
        {"white", FastPropertyName::kBuiltinTexEnvKind, 0, "white"},
        {"vexel_RandomRotation16", FastPropertyName::kBuiltinTexEnvKind, 13, "vexel_RandomRotation16"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FastPropertyName name(c.name);
        EXPECT_TRUE(name.IsBuiltin());
        EXPECT_EQ(name.Kind(), c.kind);
        EXPECT_EQ(name.BuiltinIndex(), c.index);
        EXPECT_STREQ(name.GetName(), c.canonical);
    }
    // A synonym and its canonical name are one id.
    EXPECT_EQ(FastPropertyName("glstate_light0_diffuse").index, FastPropertyName("vexel_LightColor0").index);
}

// The built-in lookup is exact about case: "white" is a built-in texture name, while "White" is
// interned as a plain one. Plain names read back as they were written.
TEST(FastPropertyName, PerInstanceBuiltinsAndCaseVariantsArePlainNames)
{
    for (const char* text : {"glstate_matrix_mvp", "vexel_Scale", "_time", "White"})
    {
        SCOPED_TRACE(text);
        FastPropertyName name(text);
        EXPECT_FALSE(name.IsBuiltin());
        EXPECT_STREQ(name.GetName(), text);
    }
}

TEST(FastPropertyName, AnUnheldPlainIdReadsNoninit)
{
    FastPropertyName unheld;
    // Set by hand to a number that no name holds, to show that reading it gives the placeholder
    // text instead of failing.
    unheld.index = 0x3FFFFF00;
    EXPECT_STREQ(unheld.GetName(), "<noninit>");
}

TEST(FastPropertyName, HashIsTheMaskedCrc32)
{
    // The CRC-32 of "abc" is 0x352441C2, and clearing the top four bits leaves 0x52441C2.
    EXPECT_EQ(Facetry::GenerateFastPropertyName28BitHash("abc"), 0x52441C2u);
    EXPECT_EQ(Facetry::GenerateFastPropertyName28BitHash(""), 0u);
    // CRC-32 of "123456789" is 0xCBF43926.
    EXPECT_EQ(Facetry::GenerateFastPropertyName28BitHash("123456789"), 0xBF43926u);
}

TEST(FastPropertyName, ReverseHashFindsInternedNamesOnly)
{
    const std::string text = UniqueName("Hashed");
    FastPropertyName name(text.c_str());
    FastPropertyName found;
    // A hash cannot be turned back into text, so this works only because the name was interned
    // above.
    found.InitBy28BitHash(Facetry::GenerateFastPropertyName28BitHash(text.c_str()));
    EXPECT_EQ(found.index, name.index);

    const std::string never = UniqueName("NeverInterned");
    // Starts from a number other than -1, so the check shows that a failed lookup resets the index
    // rather than leaving the old one in place. The lookup must not intern anything either.
    found.index = 7;
    found.InitBy28BitHash(Facetry::GenerateFastPropertyName28BitHash(never.c_str()));
    EXPECT_EQ(found.index, -1);
}

TEST(FastPropertyName, StoredAsTextAlignedToFourBytes)
{
    using namespace TransferTestHelpers;
    // The stored form is a 4-byte length, the characters without a terminator, then zeros up to a
    // multiple of four. "_MainTex" takes 4 + 8 = 12 bytes and needs no padding; "_Cube" takes 4 +
    // 5 = 9 and gets three zeros.
    FastPropertyName name("_MainTex");
    const std::vector<uint8_t> bytes = WriteValue(name);
    EXPECT_EQ(bytes, Concat({Int32Bytes(8), Chars("_MainTex")}));

    FastPropertyName odd("_Cube");
    EXPECT_EQ(WriteValue(odd), Concat({Int32Bytes(5), Chars("_Cube"), Bytes{0, 0, 0}}));

    // Reading interns the text: a new name read from a file enters the
    // registry.
    const std::string fresh = UniqueName("Read");
    std::vector<uint8_t> stored = Concat({Int32Bytes(static_cast<int32_t>(fresh.size())), Chars(fresh.c_str())});
    while (stored.size() % 4 != 0)
        stored.push_back(0);
    FastPropertyName loaded;
    // The count of bytes read includes the padding, so whatever follows in a file starts at the
    // right place.
    EXPECT_EQ(ReadValue(stored, loaded), stored.size());
    EXPECT_EQ(std::string(loaded.GetName()), fresh);
    EXPECT_EQ(FastPropertyName(fresh.c_str()).index, loaded.index);
}

// The clean-up empties the registry for the whole process, so an id taken before it, in this test
// or elsewhere, no longer names anything.
TEST(FastPropertyName, RestartAfterCleanupNeverReusesANumber)
{
    FastPropertyName before(UniqueName("BeforeCleanup").c_str());
    Facetry::CleanupFastPropertyNames();
    FastPropertyName hashLookup;
    hashLookup.InitBy28BitHash(Facetry::GenerateFastPropertyName28BitHash("_MainTex"));
    EXPECT_EQ(hashLookup.index, -1) << "no name is held after the clean-up";

    FastPropertyName after(UniqueName("AfterCleanup").c_str());
    // Numbering goes on upwards after the restart instead of starting again. An id kept from
    // before can therefore never turn into a different name; it reads as noninit, as checked at
    // the end.
    EXPECT_GT(after.index, before.index);
    // The built-in lookups come back with the registry.
    EXPECT_EQ(FastPropertyName("glstate_light3_position").BuiltinIndex(), 11);
    EXPECT_STREQ(before.GetName(), "<noninit>");
}

// A name kept in a static across a clean-up: the next start numbers the
// names anew, and the kept name gives the new number, not the freed one.
TEST(FastPropertyName, ACachedNameFollowsTheTableAcrossACleanUp)
{
    const std::string text = UniqueName("Cached");
    const Facetry::CachedPropertyName cached(text.c_str());
    const Facetry::CachedPropertyName builtin("glstate_light3_position");
    // A plain copy of the id as it is now. Unlike the cached name it does not follow the restart,
    // so it serves as the old number to compare with.
    const FastPropertyName before = cached.Get();
    EXPECT_EQ(FastPropertyName(text.c_str()), before);
    EXPECT_EQ(before, cached.Get()) << "the same id while the table lives";
    EXPECT_EQ(11, builtin.Get().BuiltinIndex());

    // The generation rises by exactly one for each clean-up, which lets code holding an id notice
    // that the table has been replaced.
    const uint32_t generation = Facetry::FastPropertyNameGeneration();
    Facetry::CleanupFastPropertyNames();
    EXPECT_EQ(generation + 1, Facetry::FastPropertyNameGeneration());
    // Another name first, as a restarted engine's shaders intern theirs.
    const FastPropertyName other(UniqueName("First").c_str());
    // Asking the cached name again interns its text in the new table. It must give neither the
    // freed number nor the one just handed to the other name, and interning the same text directly
    // must agree with it.
    const FastPropertyName after = cached.Get();
    EXPECT_NE(before.index, after.index);
    EXPECT_NE(other.index, after.index);
    EXPECT_STREQ(text.c_str(), after.GetName());
    EXPECT_EQ(FastPropertyName(text.c_str()), after);
    EXPECT_EQ(after, cached.Get());
    // A built-in id is made of its kind and index, so it is the same before and after the restart.
    EXPECT_TRUE(builtin.Get().IsBuiltinVector());
    EXPECT_EQ(11, builtin.Get().BuiltinIndex());
}

// Each thread interns the same 300 new names, so the threads race to be first. Whoever wins, every
// thread must end up with the same id for a name.
TEST(FastPropertyName, ThreadsInterningTheSameNamesAgreeOnTheirIds)
{
    const int kNames = 300, kThreads = 4;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back(UniqueName("Threaded"));
    // Each thread walks the names from its own starting point, reading
    // every name back as soon as it is interned.
    std::vector<std::vector<int>> ids(kThreads, std::vector<int>(kNames, -1));
    std::vector<int> misread(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value because the loop variable changes while the
        // threads run; the rest is shared by reference and outlives them, as they are joined
        // below.
        threads.emplace_back([&, t] {
            for (int k = 0; k < kNames; ++k)
            {
                // Spreads the starting points over the list: 0, 75, 150 and 225. Thread 1 begins
                // at name 75 and wraps round to name 0 at k = 225.
                const int i = (k + t * kNames / kThreads) % kNames;
                FastPropertyName name(names[i].c_str());
                // Each thread writes only its own row and its own misread counter, so the test
                // needs no lock. The results are read only after the joins.
                ids[t][i] = name.index;
                misread[t] += names[i] != name.GetName() ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The first row must hold 300 different ids, and the other rows must equal it. Without this
    // count, a registry giving every name the same id would pass the comparison below.
    std::set<int> distinct(ids[0].begin(), ids[0].end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kNames));
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(ids[t], ids[0]) << "thread " << t;
        EXPECT_EQ(misread[t], 0) << "thread " << t;
    }
}
