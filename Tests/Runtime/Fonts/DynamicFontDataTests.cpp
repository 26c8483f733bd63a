// Dynamic font faces: the FreeType library, the font's own face from
// memory (and refused bytes), the system font map and the face chosen for a
// character.
#include <filesystem>

#include "Runtime/Fonts/DynamicFontData.h"
#include "Tests/Runtime/Fonts/FontTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
class DynamicFontDataTest : public FontClassTest
{
};

TEST_F(DynamicFontDataTest, OwnFaceGoesFirstInTheNameList)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(kSansRegular);
    ASSERT_FALSE(bytes.empty());
    DynamicFontData data;
    std::vector<std::string> names = {"Arial"};
    ASSERT_TRUE(data.SetupFromMemory(bytes, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Liberation Sans", "Arial"}));
    FT_Face face = nullptr;
    EXPECT_TRUE(data.FindEntry(FontRef("Liberation Sans", 0), face));
    EXPECT_NE(face, nullptr);
    EXPECT_EQ(data.GetEntryCount(), 1u);

    // A list that already starts with the family stays as it is.
    DynamicFontData again;
    std::vector<std::string> same = {"Liberation Sans"};
    ASSERT_TRUE(again.SetupFromMemory(bytes, same));
    EXPECT_EQ(same, std::vector<std::string>{"Liberation Sans"});
}

TEST_F(DynamicFontDataTest, BoldOwnFaceAlsoAnswersForRegular)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(kSansBold);
    DynamicFontData data;
    std::vector<std::string> names;
    ASSERT_TRUE(data.SetupFromMemory(bytes, names));
    FT_Face bold = nullptr, regular = nullptr;
    ASSERT_TRUE(data.FindEntry(FontRef("Liberation Sans", kStyleBold), bold));
    ASSERT_TRUE(data.FindEntry(FontRef("Liberation Sans", kStyleDefault), regular));
    ASSERT_NE(regular, nullptr);
    EXPECT_TRUE(regular->style_flags & FT_STYLE_FLAG_BOLD);
    EXPECT_NE(bold, regular);
}

TEST_F(DynamicFontDataTest, DamagedBytesAreRefusedAndTheNamesKept)
{
    const std::vector<uint8_t> good = ReadFileBytes(kSansRegular);
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(good.begin(), good.begin() + 12),   // header only
        std::vector<uint8_t>(good.begin(), good.begin() + 200),  // table directory cut off
        std::vector<uint8_t>(4096, 0xA5),                        // garbage
        {0x00, 0x01, 0x00, 0x00},                                // a version tag and nothing else
    };
    for (const std::vector<uint8_t>& bytes : damaged)
    {
        ScopedLogCapture log;
        DynamicFontData data;
        std::vector<std::string> names = {"Arial"};
        EXPECT_FALSE(data.SetupFromMemory(bytes, names)) << bytes.size();
        EXPECT_EQ(log.Count("Failed to load font from memory"), 1);
        EXPECT_EQ(names, std::vector<std::string>{"Arial"});
        EXPECT_EQ(data.GetEntryCount(), 0u);
    }
}

TEST_F(DynamicFontDataTest, EmptyDataOpensNothing)
{
    DynamicFontData data;
    std::vector<std::string> names = {"Arial"};
    EXPECT_TRUE(data.SetupFromMemory({}, names));
    EXPECT_EQ(names, std::vector<std::string>{"Arial"});
    EXPECT_EQ(data.GetEntryCount(), 0u);
}

TEST_F(DynamicFontDataTest, RefusedOwnFaceFallsBackToTheSystemFamily)
{
    SetFontDirs({kLiberationFolder});
    ScopedLogCapture log;
    DynamicFontData data;
    std::vector<std::string> names = {"Liberation Sans"};
    EXPECT_FALSE(data.SetupFromMemory(std::vector<uint8_t>(64, 7), names));
    FT_Face face = data.GetFaceForCharacter(names, {}, 0, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->family_name, "Liberation Sans");
}

TEST_F(DynamicFontDataTest, SystemFacesAreOpenedOnceAndMissesAreNotStored)
{
    SetFontDirs({kLiberationFolder});
    DynamicFontData data;
    FT_Face first = data.GetFaceForFontRef(FontRef("Liberation Sans", kStyleItalic), {});
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->style_flags & FT_STYLE_FLAG_ITALIC);
    EXPECT_EQ(data.GetFaceForFontRef(FontRef("Liberation Sans", kStyleItalic), {}), first);
    EXPECT_EQ(data.GetEntryCount(), 1u);

    EXPECT_EQ(data.GetFaceForFontRef(FontRef("No Such Family", 0), {}), nullptr);
    EXPECT_EQ(data.GetEntryCount(), 1u);
    // Family names compare bytewise.
    EXPECT_EQ(data.GetFaceForFontRef(FontRef("liberation sans", 0), {}), nullptr);
}

TEST_F(DynamicFontDataTest, UnreadableSystemFileIsRememberedAsNull)
{
    ScopedTempFolder folder;
    const std::string path = folder / "Broken.ttf";
    std::filesystem::copy_file(kSansRegular, path);
    SetFontDirs({folder.Path()});
    DynamicFontData data;
    ReadFontFiles();
    ASSERT_NE(DynamicFontMap::Get(), nullptr);
    ASSERT_EQ(DynamicFontMap::Get()->count(FontRef("Liberation Sans", 0)), 1u);
    // The file goes bad after discovery: the open fails once and is not retried.
    std::filesystem::resize_file(path, 100);
    EXPECT_EQ(data.GetFaceForFontRef(FontRef("Liberation Sans", 0), {}), nullptr);
    FT_Face entry = reinterpret_cast<FT_Face>(1);
    EXPECT_TRUE(data.FindEntry(FontRef("Liberation Sans", 0), entry));
    EXPECT_EQ(entry, nullptr);
}

TEST_F(DynamicFontDataTest, FallbackFontsContributeOnlyTheFacesTheyHold)
{
    SetFontDirs({});
    const std::vector<uint8_t> cjk = ReadFileBytes(kCJKCollection);
    ASSERT_FALSE(cjk.empty());
    DynamicFontData fallback;
    std::vector<std::string> fallbackNames;
    ASSERT_TRUE(fallback.SetupFromMemory(cjk, fallbackNames));
    ASSERT_FALSE(fallbackNames.empty());

    const std::vector<uint8_t> latin = ReadFileBytes(kSansRegular);
    DynamicFontData data;
    std::vector<std::string> names = {"Arial"};
    ASSERT_TRUE(data.SetupFromMemory(latin, names));
    const unsigned horse = 0x99AC;
    EXPECT_EQ(data.GetFaceForCharacter(names, {}, 0, horse), nullptr);

    // Listed by name, the fallback font's own face answers.
    std::vector<std::string> withCJK = names;
    withCJK.push_back(fallbackNames.front());
    FT_Face face = data.GetFaceForCharacter(withCJK, {&fallback}, 0, horse);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->family_name, fallbackNames.front());
    // Latin still comes from the font's own face.
    FT_Face latinFace = data.GetFaceForCharacter(withCJK, {&fallback}, 0, 'R');
    ASSERT_NE(latinFace, nullptr);
    EXPECT_STREQ(latinFace->family_name, "Liberation Sans");
}

TEST_F(DynamicFontDataTest, StyleWordsInANameSelectTheStyledFace)
{
    SetFontDirs({kLiberationFolder});
    DynamicFontData data;
    // "Liberation Sans Bold" asked as italic: tried as itself, then as the
    // family with bold and italic.
    FT_Face face = data.GetFaceForCharacter({"Liberation Sans Bold"}, {}, kStyleItalic, 'g');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(StyleBitsFromFaceStyleFlags(face->style_flags), unsigned(kStyleBoldAndItalic));

    struct Case
    {
        const char* name;
        unsigned style;
        const char* family;
        unsigned expectedStyle;
    };
    const Case cases[] = {
        {"Foo", 0, "Foo", 0},
        {"Foo Bold", 0, "Foo", 1},
        {"Foo Italic", 1, "Foo", 3},
        {"Foo Bold Italic", 0, "Foo", 3},
        {"Foo Italic Bold", 0, "Foo", 3},
        {"Foo Bolder", 0, "Fooer", 1},
    };
    for (const Case& c : cases)
    {
        const FontRef derived = DeriveStyledFontRef(c.name, c.style);
        EXPECT_EQ(derived.family, c.family) << c.name;
        EXPECT_EQ(derived.style, c.expectedStyle) << c.name;
    }
}

TEST_F(DynamicFontDataTest, BoldOfARegularOnlyFamilyGivesTheRegularFace)
{
    ScopedTempFolder folder;
    std::filesystem::copy_file(kSansRegular, folder / "OnlyRegular.ttf");
    SetFontDirs({folder.Path()});
    DynamicFontData data;
    FT_Face face = data.GetFaceForCharacter({"Liberation Sans"}, {}, kStyleBold, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->style_flags & FT_STYLE_FLAG_BOLD);
}

TEST(DynamicFontCharacterTest, EveryCodeFromTheBlankUpIsPresent)
{
    const unsigned codes[] = {0, 9, 10, 31, 32, 65, 0x99AC, 0xFFFF, 0x1F40E};
    for (unsigned code : codes)
        EXPECT_EQ(HasCharacterDynamic(code), code >= 32) << code;
}

TEST(FreeTypeLibraryTest, RestartsInOneProcess)
{
    for (int round = 0; round < 3; ++round)
    {
        FontInitializeClass();
        ASSERT_NE(GetFontFreeTypeLibrary(), nullptr);
        DynamicFontData data;
        std::vector<std::string> names;
        EXPECT_TRUE(data.SetupFromMemory(ReadFileBytes(kSansRegular), names));
        data.Clear();
        FontCleanupClass();
        EXPECT_EQ(GetFontFreeTypeLibrary(), nullptr);
        EXPECT_EQ(DynamicFontMap::Get(), nullptr);
    }
}

// The class hooks may run twice before a clean-up: the second start keeps
// the library the first made (a new one left the first unreachable), and
// the one clean-up ends it.
TEST(FreeTypeLibraryTest, ASecondStartKeepsTheLibrary)
{
    FontInitializeClass();
    const FT_Library first = GetFontFreeTypeLibrary();
    ASSERT_NE(first, nullptr);
    FontInitializeClass();
    EXPECT_EQ(GetFontFreeTypeLibrary(), first);
    FontCleanupClass();
    EXPECT_EQ(GetFontFreeTypeLibrary(), nullptr);
}
}
