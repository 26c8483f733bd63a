// Font discovery: which files count, the faces of a collection, the preset
// table and the choice between faces of one family and style.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Runtime/Fonts/DynamicFontData.h"
#include "Tests/Runtime/Fonts/FontTestSupport.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// Adds nothing to FontClassTest; the separate name groups these tests and serves as base for the
// preset table tests below. The inherited set-up and tear-down save and restore the font folders,
// so a test may call SetFontDirs without putting the old list back.
class FontDiscoveryTest : public FontClassTest
{
};

TEST_F(FontDiscoveryTest, FontFilesAreTakenByExtension)
{
    ScopedTempFolder folder;
    // Case of the extension must not matter, and only the last extension counts: "e.ttf.bak" ends
    // in .bak and is left out although ".ttf" stands in its name.
    const char* names[] = {"A.TTF", "b.ttc", "c.OtF", "d.dfont", "e.ttf.bak", "noextension", "f.txt", "g.Ttf"};
    for (const char* name : names)
        std::ofstream(folder / name) << "x";
    std::filesystem::create_directory(folder / "sub.ttf.d");
    // The folder "missing" is not created. The search has to pass over it and still return the
    // files of the first folder.
    SetFontDirs({folder.Path(), folder / "missing"});
    std::vector<std::string> paths;
    GetFontPaths(paths);
    // Compared as a vector, so the order is checked too: the paths come back sorted by name, not
    // in the order the files were written or the file system lists them.
    const std::vector<std::string> expected = {folder / "A.TTF", folder / "b.ttc", folder / "c.OtF",
                                               folder / "d.dfont", folder / "g.Ttf"};
    EXPECT_EQ(paths, expected);
}

TEST_F(FontDiscoveryTest, ToLowerTouchesOnlyASCIILetters)
{
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z' and catch a range that is one too wide.
    // The bytes C3 89 are an accented capital in UTF-8 and must stay as they are. The literal is
    // split before "09" because those digits would otherwise be read as part of the hex escape.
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
    // The path alone would count too many entries, since the same file is also entered under
    // device families such as "Heiti TC". The family prefix keeps only the names the faces carry
    // themselves.
    for (const auto& entry : *map)
        if (entry.second.path == kCJKCollection && entry.first.family.rfind("WenQuanYi", 0) == 0)
        {
            ++fromCollection;
            indices.insert(entry.second.index);
        }
    EXPECT_EQ(fromCollection, 2);
    // The set hides repeats, so it takes both checks: two entries with indices 0 and 1 mean that
    // each face was read once.
    EXPECT_EQ(indices, (std::set<int>{0, 1}));
}

TEST_F(FontDiscoveryTest, RegularStyleNameWinsBetweenFacesOfOneKey)
{
    // Two files of one family and style: the first stays unless a later one
    // carries the canonical style name.
    ScopedTempFolder folder;
    // Two copies of one file give two faces with the same family and style, hence one key in the
    // map. The names fix which is read first, "a-first" before "b-second".
    std::filesystem::copy_file(kSansRegular, folder / "a-first.ttf");
    std::filesystem::copy_file(kSansRegular, folder / "b-second.ttf");
    SetFontDirs({folder.Path()});
    ReadFontFiles();
    // Both are named "Regular": the later one replaces the first.
    EXPECT_EQ(DynamicFontMap::Get()->at(FontRef("Liberation Sans", 0)).path, folder / "b-second.ttf");

    // Preset rows decide without opening: a light face then a "regular" one
    // in lower case keeps the light face; a "Regular" one replaces it.
    FontMetadataPresetTable& table = *GetFontMetadataPresetTable();
    // Rows are keyed by file name without extension, then by face index. Both rows have style
    // flags 0, so "Light" and "regular" compete for the same key, (Preset Family, 0).
    table["a-first"][0] = {"Preset Family", "Light", 0, FT_FACE_FLAG_SCALABLE};
    table["b-second"][0] = {"Preset Family", "regular", 0, FT_FACE_FLAG_SCALABLE};
    ReadFontFiles();
    EXPECT_EQ(DynamicFontMap::Get()->at(FontRef("Preset Family", 0)).path, folder / "a-first.ttf");
    // Only the capital letter changes between the two reads, so the switch to the second file
    // shows that the style name is matched exactly.
    table["b-second"][0].styleName = "Regular";
    ReadFontFiles();
    EXPECT_EQ(DynamicFontMap::Get()->at(FontRef("Preset Family", 0)).path, folder / "b-second.ttf");
    // The preset rows stand in for the names inside the files, and each read starts from an empty
    // map: the "Liberation Sans" entry of the first read is gone.
    EXPECT_EQ(DynamicFontMap::Get()->count(FontRef("Liberation Sans", 0)), 0u);
}

TEST_F(FontDiscoveryTest, PresetRowsListFacesWithoutOpeningTheFile)
{
    ScopedTempFolder folder;
    // The bytes cannot be parsed as a font, so whatever ends up in the map must have come from the
    // preset rows.
    std::ofstream(folder / "Preset.ttc") << "not a font file";
    SetFontDirs({folder.Path()});
    FontMetadataPresetTable& table = *GetFontMetadataPresetTable();
    // Rows 0, 2 and 3 leave a gap at 1, which the lookup below asks for.
    table["Preset"][0] = {"Face Zero", "Regular", 0, FT_FACE_FLAG_SCALABLE};
    table["Preset"][2] = {"Face Two", "Bold Italic", FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC,
                          FT_FACE_FLAG_SCALABLE};
    // Without the scalable flag this row is not entered in the map, which is why three rows give a
    // map of two.
    table["Preset"][3] = {"Bitmap Face", "Regular", 0, 0};
    ReadFontFiles();
    const DynamicFontMap::Map& map = *DynamicFontMap::Get();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(FontRef("Face Zero", 0)).index, 0);
    // Style 3 is bold and italic together. The index is the face's number in the file, 2, not its
    // position among the rows.
    EXPECT_EQ(map.at(FontRef("Face Two", 3)).index, 2);

    std::string family, style;
    unsigned styleFlags = 0, faceFlags = 0;
    int count = 0;
    // Starts as true, so the check for false passes only if the call writes it.
    bool found = true;
    // The return value tells whether the file has rows, while found tells whether the asked face
    // has one. Face 1 falls in the gap, so the call returns true with found false.
    EXPECT_TRUE(GetFontMetadataPreset("Preset", family, style, styleFlags, faceFlags, 1, count, found));
    EXPECT_FALSE(found);
    // The count reaches to the last row's index plus one, 3 + 1 = 4, although only three rows
    // exist.
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(GetFontMetadataPreset("Other", family, style, styleFlags, faceFlags, 0, count, found));
}

// The preset table of each system version range, loaded as the player
// loads it for the version the device reports.
class FontPresetTableTest : public FontDiscoveryTest
{
protected:
    void TearDown() override
    {
        // The version is set through a free function and outlives the fixture, so a default one is
        // put back lest the next test run with the version of the last Load.
        SetFontPresetSystemVersion(FontPresetSystemVersion());
        FontDiscoveryTest::TearDown();
    }
    // The flags of a dotted version, as the platform layer sets them.
    static FontPresetSystemVersion Version(double version)
    {
        // The flags add up rather than exclude each other: 8.1 sets the first four, 8.2 all five.
        FontPresetSystemVersion flags;
        flags.ios60orNewer = version >= 6.0;
        flags.ios70orNewer = version >= 7.0;
        flags.ios80orNewer = version >= 8.0;
        // 8.1 and 8.2 have no exact binary form, so a tiny margin keeps a value a hair below the
        // limit in its range. 6.0, 7.0 and 8.0 are exact and need none.
        flags.ios81orNewer = version >= 8.1 - 1e-9;
        flags.ios82orNewer = version >= 8.2 - 1e-9;
        return flags;
    }
    static FontMetadataPresetTable Load(double version)
    {
        // The version must be set before the fill, which picks its rows by it. The table is a new
        // one each time because a table already filled is not filled again.
        SetFontPresetSystemVersion(Version(version));
        FontMetadataPresetTable table;
        InitFontMetadataPreset(table);
        return table;
    }
    static size_t RowCount(const FontMetadataPresetTable& table)
    {
        // The table maps a file to its faces, so its own size counts files; the rows are the sum
        // over the inner maps.
        size_t rows = 0;
        for (const auto& file : table)
            rows += file.second.size();
        return rows;
    }
    static size_t LargestFaceCount(const FontMetadataPresetTable& table)
    {
        size_t largest = 0;
        for (const auto& file : table)
            largest = std::max(largest, file.second.size());
        return largest;
    }
};

TEST_F(FontPresetTableTest, EachVersionRangeLoadsItsOwnRows)
{
    struct Case
    {
        double version;
        size_t rows, files, largest;
    };
    // The versions test the limits of the ranges: 6.1 still loads the 6.0 rows, 8.13 those of 8.1,
    // and 9.0 those of 8.2. 5.1 lies below the first range and loads nothing.
    const Case cases[] = {{6.0, 214, 93, 12}, {6.1, 214, 93, 12}, {7.0, 300, 118, 12}, {7.1, 300, 118, 12},
                          {8.0, 297, 123, 13}, {8.1, 313, 120, 13}, {8.13, 313, 120, 13}, {8.2, 357, 164, 13},
                          {8.4, 357, 164, 13}, {9.0, 357, 164, 13}, {5.1, 0, 0, 0}};
    size_t total = 0;
    std::set<std::string> names;
    std::map<std::string, int> setsOfName;
    std::set<unsigned> faceFlags;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const FontMetadataPresetTable table = Load(c.version);
        EXPECT_EQ(RowCount(table), c.rows);
        EXPECT_EQ(table.size(), c.files);
        EXPECT_EQ(LargestFaceCount(table), c.largest);
        for (const auto& [file, faces] : table)
        {
            // Face indexes run from 0 without gaps.
            ASSERT_FALSE(faces.empty());
            EXPECT_EQ(faces.begin()->first, 0) << file;
            // With distinct, sorted keys, a first index of 0 and a last of size - 1 leave no room
            // for a gap: 13 faces must end at 12.
            EXPECT_EQ(faces.rbegin()->first, int(faces.size()) - 1) << file;
            for (const auto& [index, info] : faces)
            {
                EXPECT_NE(std::string(info.familyName), "") << file << " " << index;
                EXPECT_NE(std::string(info.styleName), "") << file << " " << index;
                // 3 is the italic bit 1 plus the bold bit 2, FreeType's two style flags.
                EXPECT_LE(info.styleFlags, 3u) << file << " " << index;
                // Discovery leaves out rows without this flag, so such a row would be a face that
                // no lookup finds.
                EXPECT_TRUE(info.faceFlags & FT_FACE_FLAG_SCALABLE) << file << " " << index;
                faceFlags.insert(info.faceFlags);
            }
        }
    }
    // The five sets, once each.
    for (double version : {6.0, 7.0, 8.0, 8.1, 8.2})
    {
        // A separate loop with one version per set, because the cases above load some sets several
        // times and would inflate the total.
        const FontMetadataPresetTable table = Load(version);
        total += RowCount(table);
        for (const auto& file : table)
        {
            names.insert(file.first);
            // Counts in how many of the five sets a file name occurs; 5 means that it is in all of
            // them.
            ++setsOfName[file.first];
            const bool collection = file.first.rfind("_H_", 0) == 0;
            const bool added = file.first.rfind("SanFrancisco", 0) == 0 || file.first == "AppleColorEmoji_1x" ||
                               file.first == "AppleColorEmoji_2x";
            // An exact comparison works here, as both sides come from the same literal.
            if (version == 8.2)
            {
                EXPECT_FALSE(collection) << file.first;
            }
            else
            {
                EXPECT_FALSE(added) << file.first;
            }
        }
        // A collection of the earlier sets is in the latest without its prefix.
        if (version < 8.2)
        {
            // This leaves 8.2 as the running version, which does no harm: table is a copy, and the
            // next pass sets its own version first.
            const FontMetadataPresetTable latest = Load(8.2);
            for (const auto& file : table)
            {
                if (file.first.rfind("_H_", 0) == 0)
                {
                    // Dropping three characters removes the "_H_" prefix, so "_H_Name" is looked
                    // up as "Name".
                    EXPECT_EQ(latest.count(file.first.substr(3)), 1u) << file.first;
                }
            }
        }
    }
    // 214 + 300 + 297 + 313 + 357 = 1481, the row counts of the cases above taken once per set.
    EXPECT_EQ(total, 1481u);
    EXPECT_EQ(names.size(), 207u);
    EXPECT_EQ(std::count_if(setsOfName.begin(), setsOfName.end(), [](const auto& e) { return e.second == 5; }), 58);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("_H_", 0) == 0; }),
              32);
    EXPECT_EQ(faceFlags, (std::set<unsigned>{57, 537, 601, 2073, 2075, 2077, 2079, 2105, 2107, 2137, 2139}));
}

TEST_F(FontPresetTableTest, TheRowsGivenForTheDevicesFiles)
{
    struct Row
    {
        double version;
        const char* file;
        int face;
        const char* family;
        const char* style;
        unsigned styleFlags, faceFlags;
    };
    // Some versions lie inside a range, such as 7.1 and 8.3, and must give the rows of 7.0 and
    // 8.2. Style flags do not follow from the style name: SanFranciscoDisplay-Bold is called
    // "Bold" and has flags 0.
    const Row rows[] = {
        {6.0, "Arial", 0, "Arial", "Regular", 0, 2137},
        {7.1, "ArialBold", 0, "Arial", "Bold", 2, 2137},
        {8.0, "ArialItalic", 0, "Arial", "Italic", 1, 2137},
        {8.1, "ArialBoldItalic", 0, "Arial", "Bold Italic", 3, 2137},
        {8.3, "Arial", 0, "Arial", "Regular", 0, 2137},
        {8.2, "Helvetica", 0, "Helvetica", "Regular", 0, 2073},
        {8.2, "Helvetica", 1, "Helvetica", "Bold", 2, 2073},
        {8.2, "Helvetica", 2, "Helvetica", "Oblique", 1, 2073},
        {8.2, "Helvetica", 3, "Helvetica", "Bold Oblique", 3, 2073},
        {8.2, "Helvetica", 4, "Helvetica", "Light", 0, 2137},
        {8.2, "Helvetica", 5, "Helvetica", "Light Oblique", 1, 2137},
        {8.2, "Helvetica", 6, ".Helvetica Light", "Regular", 0, 2137},
        {8.2, "Helvetica", 7, ".Helvetica Light", "Oblique", 1, 2137},
        {8.2, "LastResort", 0, ".LastResort", "Regular", 0, 2073},
        {8.2, "Fallback", 0, ".PhoneFallback", "Regular", 0, 2073},
        {8.2, "SanFranciscoDisplay-Bold", 0, ".San Francisco Display", "Bold", 0, 537},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.file) + " " + std::to_string(row.face) + " at " + std::to_string(row.version));
        const FontMetadataPresetTable table = Load(row.version);
        // Checked before at(), which would throw on a missing key; this way the failure carries
        // the trace with file, face and version.
        ASSERT_EQ(table.count(row.file), 1u);
        ASSERT_EQ(table.at(row.file).count(row.face), 1u);
        const VexelFontInfo& info = table.at(row.file).at(row.face);
        // The names are C strings, so the text has to be compared, not the pointers.
        EXPECT_STREQ(info.familyName, row.family);
        EXPECT_STREQ(info.styleName, row.style);
        EXPECT_EQ(info.styleFlags, row.styleFlags);
        EXPECT_EQ(info.faceFlags, row.faceFlags);
    }
}

TEST_F(FontPresetTableTest, LoadingIsOnceAndLookupsUseTheRunningVersion)
{
    // A second fill changes nothing, also for another version.
    SetFontPresetSystemVersion(Version(8.1));
    FontMetadataPresetTable table;
    InitFontMetadataPreset(table);
    ASSERT_EQ(RowCount(table), 313u);
    SetFontPresetSystemVersion(Version(8.2));
    InitFontMetadataPreset(table);
    // The 8.2 set has 357 rows; staying at 313 shows that the second call added and replaced
    // nothing.
    EXPECT_EQ(RowCount(table), 313u);
    // A row set again replaces the earlier one.
    AddMetadataItem(table, "Arial", 0, "Replaced", "Bold", 2, 57);
    EXPECT_STREQ(table["Arial"][0].familyName, "Replaced");
    EXPECT_EQ(RowCount(table), 313u);

    // Discovery's own table, at 8.2: the Helvetica file answers eight faces
    // without being opened, whatever its bytes.
    ScopedTempFolder folder;
    std::ofstream(folder / "Helvetica.ttc") << "not a font file";
    SetFontDirs({folder.Path()});
    std::string family, style;
    unsigned styleFlags = 0, faceFlags = 0;
    int count = 0;
    bool found = false;
    // Asks the global table, which the changes to the local one above do not reach. Face 6 lies in
    // the part of the file with the hidden family name.
    ASSERT_TRUE(GetFontMetadataPreset("Helvetica", family, style, styleFlags, faceFlags, 6, count, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(family, ".Helvetica Light");
    ReadFontFiles();
    const DynamicFontMap::Map& map = *DynamicFontMap::Get();
    // Faces 0 "Regular" and 4 "Light" share family and style flags, and the canonical name keeps
    // face 0.
    EXPECT_EQ(map.at(FontRef("Helvetica", 0)).index, 0);
    // Map keys and preset rows number styles differently: the bold row carries FreeType's flag 2
    // but is found under kStyleBold.
    EXPECT_EQ(map.at(FontRef("Helvetica", kStyleBold)).index, 1);
    EXPECT_EQ(map.at(FontRef("Helvetica", kStyleBold | kStyleItalic)).index, 3);
    EXPECT_EQ(map.at(FontRef(".Helvetica Light", kStyleItalic)).index, 7);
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
    // None of these families is in the two folders; their names must lead to a free face that
    // stands in. Styles are map key values, where 1 is bold, unlike the preset rows, where
    // "ArialBold" has 2.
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
        // Stops the test before the iterator is dereferenced at the end of the map.
        ASSERT_NE(found, map.end()) << c.family << " " << c.style;
        EXPECT_EQ(found->second.path, c.path) << c.family;
    }
    // Without the CJK folder, the CJK families stay absent.
    SetFontDirs({kLiberationFolder});
    ReadFontFiles();
    // The map is fetched again, since the reference taken above belongs to the earlier read.
    EXPECT_EQ(DynamicFontMap::Get()->count(FontRef("Heiti TC", 0)), 0u);
    EXPECT_EQ(DynamicFontMap::Get()->count(FontRef("Arial", 0)), 1u);

    // A font of an unknown family finds Latin and CJK through the fallback list.
    SetFontDirs({kLiberationFolder, kCJKFolder});
    ReadFontFiles();
    DynamicFontData data;
    // A Latin letter, a Han character, a katakana and a simplified Han character, so that one
    // Latin face cannot answer for them all.
    const unsigned characters[] = {'A', 0x99AC, 0x30AC, 0x8D5B};
    for (unsigned character : characters)
    {
        FT_Face face = data.GetFaceForCharacter({"Game Font"}, {}, 0, character);
        ASSERT_NE(face, nullptr) << character;
        // A face alone proves little, because FreeType returns glyph 0 for a character the face
        // lacks.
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
    // The second call must return the same list, not one that has grown by another round of
    // entries.
    EXPECT_EQ(GetFallbacks(), expected);
}
}
