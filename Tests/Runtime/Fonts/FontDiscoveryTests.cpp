// Font discovery: which files count, the faces of a collection, the preset
// table and the choice between faces of one family and style.
#include <filesystem>
#include <fstream>

#include "Runtime/Fonts/DynamicFontData.h"
#include "Tests/Runtime/Fonts/FontTestSupport.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
class FontDiscoveryTest : public FontClassTest
{
};

TEST_F(FontDiscoveryTest, FontFilesAreTakenByExtension)
{
    ScopedTempFolder folder;
    const char* names[] = {"A.TTF", "b.ttc", "c.OtF", "d.dfont", "e.ttf.bak", "noextension", "f.txt", "g.Ttf"};
    for (const char* name : names)
        std::ofstream(folder / name) << "x";
    std::filesystem::create_directory(folder / "sub.ttf.d");
    SetFontDirs({folder.Path(), folder / "missing"});
    std::vector<std::string> paths;
    GetFontPaths(paths);
    const std::vector<std::string> expected = {folder / "A.TTF", folder / "b.ttc", folder / "c.OtF",
                                               folder / "d.dfont", folder / "g.Ttf"};
    EXPECT_EQ(paths, expected);
}

TEST_F(FontDiscoveryTest, ToLowerTouchesOnlyASCIILetters)
{
    std::string text = "AbZ@[\xC3\x89" "09";
    ToLowerInplace(text);
    EXPECT_EQ(text, "abz@[\xC3\x89" "09");
}

TEST_F(FontDiscoveryTest, CollectionFacesAreAllRead)
{
    SetFontDirs({kCJKFolder});
    ReadFontFiles();
    const DynamicFontMap::Map* map = DynamicFontMap::Get();
    ASSERT_NE(map, nullptr);
    int fromCollection = 0;
    std::set<int> indices;
    for (const auto& entry : *map)
        if (entry.second.path == kCJKCollection && entry.first.family.rfind("WenQuanYi", 0) == 0)
        {
            ++fromCollection;
            indices.insert(entry.second.index);
        }
    EXPECT_EQ(fromCollection, 2);
    EXPECT_EQ(indices, (std::set<int>{0, 1}));
}

TEST_F(FontDiscoveryTest, RegularStyleNameWinsBetweenFacesOfOneKey)
{
    // Two files of one family and style: the first stays unless a later one
    // carries the canonical style name.
    ScopedTempFolder folder;
    std::filesystem::copy_file(kSansRegular, folder / "a-first.ttf");
    std::filesystem::copy_file(kSansRegular, folder / "b-second.ttf");
    SetFontDirs({folder.Path()});
    ReadFontFiles();
    // Both are named "Regular": the later one replaces the first.
    EXPECT_EQ(DynamicFontMap::Get()->at(FontRef("Liberation Sans", 0)).path, folder / "b-second.ttf");

    // Preset rows decide without opening: a light face then a "regular" one
    // in lower case keeps the light face; a "Regular" one replaces it.
    FontMetadataPresetTable& table = *GetFontMetadataPresetTable();
    table["a-first"][0] = {"Preset Family", "Light", 0, FT_FACE_FLAG_SCALABLE};
    table["b-second"][0] = {"Preset Family", "regular", 0, FT_FACE_FLAG_SCALABLE};
    ReadFontFiles();
    EXPECT_EQ(DynamicFontMap::Get()->at(FontRef("Preset Family", 0)).path, folder / "a-first.ttf");
    table["b-second"][0].styleName = "Regular";
    ReadFontFiles();
    EXPECT_EQ(DynamicFontMap::Get()->at(FontRef("Preset Family", 0)).path, folder / "b-second.ttf");
    EXPECT_EQ(DynamicFontMap::Get()->count(FontRef("Liberation Sans", 0)), 0u);
}

TEST_F(FontDiscoveryTest, PresetRowsListFacesWithoutOpeningTheFile)
{
    ScopedTempFolder folder;
    std::ofstream(folder / "Preset.ttc") << "not a font file";
    SetFontDirs({folder.Path()});
    FontMetadataPresetTable& table = *GetFontMetadataPresetTable();
    table["Preset"][0] = {"Face Zero", "Regular", 0, FT_FACE_FLAG_SCALABLE};
    table["Preset"][2] = {"Face Two", "Bold Italic", FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC,
                          FT_FACE_FLAG_SCALABLE};
    table["Preset"][3] = {"Bitmap Face", "Regular", 0, 0};
    ReadFontFiles();
    const DynamicFontMap::Map& map = *DynamicFontMap::Get();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(FontRef("Face Zero", 0)).index, 0);
    EXPECT_EQ(map.at(FontRef("Face Two", 3)).index, 2);

    std::string family, style;
    unsigned styleFlags = 0, faceFlags = 0;
    int count = 0;
    bool found = true;
    EXPECT_TRUE(GetFontMetadataPreset("Preset", family, style, styleFlags, faceFlags, 1, count, found));
    EXPECT_FALSE(found);
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(GetFontMetadataPreset("Other", family, style, styleFlags, faceFlags, 0, count, found));
}

TEST_F(FontDiscoveryTest, DeviceFamiliesAreAnsweredByTheInstalledFreeFaces)
{
    SetFontDirs({kLiberationFolder, kCJKFolder});
    ReadFontFiles();
    const DynamicFontMap::Map& map = *DynamicFontMap::Get();
    struct Case
    {
        const char* family;
        unsigned style;
        const char* path;
    };
    const Case cases[] = {
        {"Arial", 0, kSansRegular},
        {"Arial", 1, kSansBold},
        {"Arial", 3, kSansBoldItalic},
        {"Microsoft YaHei", 0, kCJKCollection},
        {"Heiti TC", 0, kCJKCollection},
        {"Hiragino Kaku Gothic ProN", 0, kCJKCollection},
    };
    for (const Case& c : cases)
    {
        auto found = map.find(FontRef(c.family, c.style));
        ASSERT_NE(found, map.end()) << c.family << " " << c.style;
        EXPECT_EQ(found->second.path, c.path) << c.family;
    }
    // Without the CJK folder, the CJK families stay absent.
    SetFontDirs({kLiberationFolder});
    ReadFontFiles();
    EXPECT_EQ(DynamicFontMap::Get()->count(FontRef("Heiti TC", 0)), 0u);
    EXPECT_EQ(DynamicFontMap::Get()->count(FontRef("Arial", 0)), 1u);

    // A font of an unknown family finds Latin and CJK through the fallback list.
    SetFontDirs({kLiberationFolder, kCJKFolder});
    ReadFontFiles();
    DynamicFontData data;
    const unsigned characters[] = {'A', 0x99AC, 0x30AC, 0x8D5B};
    for (unsigned character : characters)
    {
        FT_Face face = data.GetFaceForCharacter({"Game Font"}, {}, 0, character);
        ASSERT_NE(face, nullptr) << character;
        EXPECT_NE(FT_Get_Char_Index(face, character), 0u);
    }
}

TEST_F(FontDiscoveryTest, FallbackFamiliesAreFixed)
{
    const std::vector<std::string> expected = {"Arial",       "Arial Unicode MS", "Microsoft Sans Serif",
                                               "Microsoft YaHei", "Gulim",        "MS Gothic",
                                               "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic",
                                               ".LastResort", "LastResort"};
    EXPECT_EQ(GetFallbacks(), expected);
    EXPECT_EQ(GetFallbacks(), expected);
}
}
