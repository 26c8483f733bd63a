// The text scale vectors per language and the name-font lookup.
#include <gtest/gtest.h>

#include "Tests/Game/TxtFTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Game_TxtFFontTests
{
using namespace txtftest;
using VexelEngine::Vector3;

namespace
{
// The checks don't stop the test, so one call reports every component that differs. The text in
// what is the caller's only way to tell the failing vector apart.
void ExpectVector(const Vector3& actual, float x, float y, float z, const char* what)
{
    // Exact: each value is the float nearest to its decimal.
    EXPECT_EQ(actual.x, x) << what;
    EXPECT_EQ(actual.y, y) << what;
    EXPECT_EQ(actual.z, z) << what;
}

// One vector with its expected x and y for each language. The row holds a pointer to the static
// vector, so the table is built once and still reads what the latest Load has set.
struct LanguageRow
{
    const char* name;
    Vector3* vector;
    float xy[4][2];  // language 1, 2, 3 and 5, 4
};

// z has no place in the table because it is expected to be 0 in every row. The digits in a name
// are no guide to the values: gFont_11_12 is 1.0, 1.1 for language 1 and 1.4, 1.4 for language 2.
const LanguageRow kLanguageVectors[] = {
    {"gFont_08_08", &TxtF::gFont_08_08, {{0.83f, 0.85f}, {1.15f, 1.1f}, {1.15f, 1.1f}, {1.15f, 1.1f}}},
    {"gFont_08_08_J", &TxtF::gFont_08_08_J, {{0.83f, 0.85f}, {1.15f, 1.1f}, {0.9f, 0.92f}, {1.15f, 1.1f}}},
    {"gFont_09_09", &TxtF::gFont_09_09, {{0.9f, 0.9f}, {1.15f, 1.1f}, {1.0f, 1.0f}, {1.15f, 1.1f}}},
    {"gFont_11_12", &TxtF::gFont_11_12, {{1.0f, 1.1f}, {1.4f, 1.4f}, {0.98f, 1.1f}, {1.4f, 1.4f}}},
    {"gFont_11_11", &TxtF::gFont_11_11, {{1.0f, 1.0f}, {1.15f, 1.1f}, {1.1f, 1.1f}, {1.15f, 1.1f}}},
    {"gFont_11_11_J", &TxtF::gFont_11_11_J, {{1.0f, 1.0f}, {1.15f, 1.1f}, {0.85f, 1.1f}, {1.15f, 1.1f}}},
    {"gFont_1_1_J", &TxtF::gFont_1_1_J, {{1.0f, 1.0f}, {1.15f, 1.1f}, {0.8f, 1.1f}, {1.15f, 1.1f}}},
    {"gFont_14_14", &TxtF::gFont_14_14, {{1.15f, 1.15f}, {1.4f, 1.4f}, {1.15f, 1.15f}, {1.4f, 1.4f}}},
    {"gFont_15_15", &TxtF::gFont_15_15, {{1.3f, 1.3f}, {1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 1.5f}}},
    {"gFont_18_18", &TxtF::gFont_18_18, {{1.6f, 1.6f}, {1.8f, 1.8f}, {1.8f, 1.8f}, {1.8f, 1.8f}}},
    {"gFont_1_1", &TxtF::gFont_1_1, {{0.8f, 1.0f}, {1.0f, 1.0f}, {0.75f, 1.0f}, {1.0f, 1.0f}}},
};

// These vectors have a z other than 0 and don't depend on the language, so the check may follow a
// Load of any number, 0 and 6 included.
void ExpectFixedVectors()
{
    ExpectVector(TxtF::gFont_1_1_2, 1.0f, 1.0f, 2.0f, "gFont_1_1_2");
    ExpectVector(TxtF::gFont_08_1_2, 0.9f, 1.0f, 2.0f, "gFont_08_1_2");
    ExpectVector(TxtF::gFont_09_1_2, 0.9f, 1.0f, 2.0f, "gFont_09_1_2");
    ExpectVector(TxtF::gFont_12_12_2, 1.2f, 1.2f, 2.0f, "gFont_12_12_2");
    ExpectVector(TxtF::gFont_15_15_2, 1.5f, 1.5f, 2.0f, "gFont_15_15_2");
    ExpectVector(TxtF::gFont_18_18_1, 1.8f, 1.8f, 1.0f, "gFont_18_18_1");
}
}

TEST(TxtFFonts, LanguageVectorsFollowTheLanguage)
{
    // Language 1 comes again at the end, straight after language 4. In every row columns 0 and 3
    // differ, so a vector that a switch back leaves untouched fails here.
    const struct
    {
        int32_t language;
        int column;
    } loads[] = {{1, 0}, {2, 1}, {3, 2}, {5, 2}, {4, 3}, {1, 0}};
    for (const auto& load : loads)
    {
        // ExpectVector names only the vector, so the trace adds the language to each failure.
        SCOPED_TRACE(load.language);
        Load(load.language);
        ExpectFixedVectors();
        for (const LanguageRow& row : kLanguageVectors)
            ExpectVector(*row.vector, row.xy[load.column][0], row.xy[load.column][1], 0.0f, row.name);
    }
}

TEST(TxtFFonts, JapaneseAndKoreanShareTheirVectors)
{
    Load(3);
    ExpectVector(TxtF::gFont_11_11_J, 0.85f, 1.1f, 0.0f, "gFont_11_11_J");
    ExpectVector(TxtF::gFont_11_11, 1.1f, 1.1f, 0.0f, "gFont_11_11");
    // Language 1 moves both vectors away, gFont_11_11_J to 1.0 and gFont_11_11 to 1.0. Without
    // this step the checks after language 5 could pass on what language 3 left behind.
    Load(1);
    Load(5);
    ExpectVector(TxtF::gFont_11_11_J, 0.85f, 1.1f, 0.0f, "gFont_11_11_J");
    ExpectVector(TxtF::gFont_11_11, 1.1f, 1.1f, 0.0f, "gFont_11_11");
}

TEST(TxtFFonts, LanguageOutsideOneToFiveSetsOnlyTheFixedVectors)
{
    // Language 2 gives gFont_18_18 the value 1.8, which differs from the 1.6 of language 1. A
    // fallback to language 1 for the numbers 0 and 6 would therefore show.
    Load(2);
    ExpectVector(TxtF::gFont_18_18, 1.8f, 1.8f, 0.0f, "after language 2");
    for (int32_t language : {0, 6})
    {
        // Spoil a fixed vector, so that setting it again shows.
        TxtF::gFont_1_1_2 = Vector3(0.0f, 0.0f, 0.0f);
        Load(language);
        ExpectFixedVectors();
        ExpectVector(TxtF::gFont_18_18, 1.8f, 1.8f, 0.0f, "kept");
    }
    Load(1);
    ExpectVector(TxtF::gFont_18_18, 1.6f, 1.6f, 0.0f, "after language 1");
}

TEST(TxtFFonts, NameFontTable)
{
    // The rows are the sizes 1 to 6. Language 5 shares the last column with language 4 here, while
    // in kLanguageVectors it shares with language 3.
    const float table[6][4][2] = {
        {{0.85f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {{1.0f, 1.0f}, {1.15f, 1.1f}, {0.68f, 0.95f}, {1.15f, 1.1f}},
        {{1.15f, 1.15f}, {1.4f, 1.4f}, {1.1f, 1.2f}, {1.4f, 1.4f}},
        {{1.15f, 1.15f}, {1.4f, 1.4f}, {0.8f, 1.1f}, {1.4f, 1.4f}},
        {{1.1f, 1.1f}, {1.1f, 1.1f}, {1.1f, 1.1f}, {1.1f, 1.1f}},
        {{0.75f, 1.0f}, {1.0f, 1.0f}, {0.7f, 1.0f}, {1.0f, 1.0f}},
    };
    for (int32_t size = 1; size <= 6; ++size)
        for (int32_t language = 1; language <= 5; ++language)
        {
            // Languages 4 and 5 both give column 3. Size 2 with language 3 reads table[1][2],
            // which is 0.68, 0.95.
            const int column = language == 5 ? 3 : language - 1;
            const std::string what = "size " + std::to_string(size) + " language " + std::to_string(language);
            ExpectVector(TxtF::Init_NameFont(size, language), table[size - 1][column][0], table[size - 1][column][1],
                         0.0f, what.c_str());
        }
}

TEST(TxtFFonts, NameFontOutsideTheTableIsZero)
{
    // A lookup inside the table goes first, so that an outside one handing back the previous
    // result would not pass as zero.
    ExpectVector(TxtF::Init_NameFont(2, 3), 0.68f, 0.95f, 0.0f, "size 2 language 3");
    // Each pair has just one number out of range: the size in the first three, the language in the
    // last three.
    const int32_t cases[][2] = {{7, 1}, {0, 1}, {-1, 2}, {2, 0}, {2, 6}, {1, -3}};
    for (const auto& c : cases)
        ExpectVector(TxtF::Init_NameFont(c[0], c[1]), 0.0f, 0.0f, 0.0f, "outside");
}
}  // namespace file_Game_TxtFFontTests
