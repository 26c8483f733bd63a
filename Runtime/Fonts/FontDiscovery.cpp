// Installed font discovery and the system font map.
#include "Runtime/Fonts/FontDiscovery.h"

#include <memory>
#include <set>

#include "Runtime/Fonts/DynamicFontData.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// GetFontPaths copies the folder list in here on each scan. The preset table and the fallback list
// are filled on first use and then kept until class start-up or shut-down replaces them.
std::unique_ptr<std::vector<std::string>> s_FontFolders;
std::unique_ptr<FontMetadataPresetTable> s_PresetTable;
std::unique_ptr<std::vector<std::string>> s_Fallbacks;
// Set once the fill has been tried, even if it added no rows, so a system version set after the
// first lookup loads nothing until start-up or shut-down clears this.
bool s_PresetTableFilled = false;

std::vector<std::string>& FontDirs()
{
    static std::vector<std::string> dirs = {
        "/usr/share/fonts/truetype/liberation",
        "/usr/share/fonts/truetype/wqy",
        "/usr/share/fonts/opentype/noto",
        "/usr/share/fonts/truetype/dejavu",
    };
    return dirs;
}

// The device's installed families the game and the fallback list name,
// each answered by the free face of the same metrics or script that this
// host installs in its place (first one present wins).
struct FamilySubstitute
{
    const char* family;
    // Tried in order up to the first null, or all three when none is null.
    const char* substitutes[3];
};
const FamilySubstitute kFamilySubstitutes[] = {
    {"Arial", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"Arial Unicode MS", {"WenQuanYi Micro Hei", "Noto Sans CJK SC", nullptr}},
    {"Microsoft YaHei", {"WenQuanYi Micro Hei", "Noto Sans CJK SC", nullptr}},
    {"MS Gothic", {"WenQuanYi Micro Hei", "Noto Sans CJK JP", nullptr}},
    {"Hiragino Kaku Gothic ProN", {"WenQuanYi Micro Hei", "Noto Sans CJK JP", nullptr}},
    {"Heiti TC", {"WenQuanYi Micro Hei", "Noto Sans CJK TC", nullptr}},
};

// Each style is resolved on its own: bold Arial takes bold Liberation Sans, else bold DejaVu Sans,
// and gets no entry when neither is in the map, rather than borrowing a regular face.
void AddFamilySubstitutes(DynamicFontMap::Map& map)
{
    for (const FamilySubstitute& entry : kFamilySubstitutes)
        for (unsigned style = 0; style < 4; ++style)
        {
            // A face really installed under the family's name keeps its entry.
            if (map.count(FontRef(entry.family, style)) != 0)
                continue;
            for (const char* substitute : entry.substitutes)
            {
                if (substitute == nullptr)
                    break;
                auto found = map.find(FontRef(substitute, style));
                if (found != map.end())
                {
                    map.emplace(FontRef(entry.family, style), found->second);
                    break;
                }
            }
        }
}

// Indexed by the low two style bits: 1 is bold, 2 is italic, 3 is both.
const char* const kCanonicalStyleNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};

// The containers exist between class start-up and shut-down; a lookup
// outside that window still works on containers made on demand.
template <class T>
T& Ensure(std::unique_ptr<T>& holder)
{
    if (!holder)
        holder = std::make_unique<T>();
    return *holder;
}
}

void GetFontsManager::StaticInitialize()
{
    s_FontFolders = std::make_unique<std::vector<std::string>>();
    s_PresetTable = std::make_unique<FontMetadataPresetTable>();
    s_Fallbacks = std::make_unique<std::vector<std::string>>();
    // Must go with the new empty table; left true, it would keep GetFontMetadataPreset from
    // filling it.
    s_PresetTableFilled = false;
}

void GetFontsManager::StaticDestroy()
{
    // References handed out by GetFallbacks and GetFontMetadataPresetTable are dead after this.
    s_FontFolders.reset();
    s_PresetTable.reset();
    s_Fallbacks.reset();
    s_PresetTableFilled = false;
}

void SetFontDirs(const std::vector<std::string>& folders)
{
    // Read at the next scan; a font map already built does not change.
    FontDirs() = folders;
}

const std::vector<std::string>& GetFontDirs()
{
    return FontDirs();
}

const std::vector<std::string>& GetFallbacks()
{
    std::vector<std::string>& fallbacks = Ensure(s_Fallbacks);
    if (fallbacks.empty())
        fallbacks = {"Arial",   "Arial Unicode MS",          "Microsoft Sans Serif", "Microsoft YaHei",
                     "Gulim",   "MS Gothic",                 "Hiragino Kaku Gothic ProN", "Heiti TC",
                     "AppleGothic", ".LastResort",           "LastResort"};
    return fallbacks;
}

void ToLowerInplace(std::string& text)
{
    // ASCII only and independent of the locale, so the bytes of a multi-byte UTF-8 character pass
    // unchanged.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
}

void GetFontPaths(std::vector<std::string>& paths)
{
    paths.clear();
    std::vector<std::string>& folders = Ensure(s_FontFolders);
    folders = GetFontDirs();
    for (const std::string& folder : folders)
    {
        // The set gives a folder's entries in sorted order, so which face ReadFontFiles meets
        // first does not depend on the file system's listing order.
        std::set<std::string> entries;
        // A folder that cannot be listed is skipped and the others are still scanned.
        if (!GetFolderContentsAtPath(folder, entries))
            continue;
        for (const std::string& entry : entries)
        {
            // Only this copy is lowered: a file ending in .TTF is accepted, and its path keeps its
            // case for opening.
            std::string extension = GetPathNameExtension(entry);
            ToLowerInplace(extension);
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
                paths.push_back(entry);
        }
    }
}

namespace
{
struct FontPresetRow
{
    const char* baseName;
    int faceIndex;
    const char* familyName;
    const char* styleName;
    // Both flag words use FreeType's bits, since GetFontMetadata returns them in place of those of
    // an opened face.
    unsigned styleFlags;
    unsigned faceFlags;
};

#include "Runtime/Fonts/FontMetadataPresetRows.inc"

FontPresetSystemVersion s_SystemVersion;

template <size_t N>
void AddRows(FontMetadataPresetTable& table, const FontPresetRow (&rows)[N])
{
    for (const FontPresetRow& row : rows)
        AddMetadataItem(table, row.baseName, row.faceIndex, row.familyName, row.styleName, row.styleFlags,
                        row.faceFlags);
}
}

void SetFontPresetSystemVersion(const FontPresetSystemVersion& version)
{
    s_SystemVersion = version;
}

void AddMetadataItem(FontMetadataPresetTable& table, const char* baseName, int faceIndex, const char* familyName,
                     const char* styleName, unsigned styleFlags, unsigned faceFlags)
{
    // The base name is copied into the key, but the family and style names are kept as pointers,
    // so their text must outlive the table.
    table[baseName][faceIndex] = VexelFontInfo{familyName, styleName, styleFlags, faceFlags};
}

void InitFontMetadataPreset(FontMetadataPresetTable& table)
{
    if (!table.empty())
        return;
    const FontPresetSystemVersion& v = s_SystemVersion;
    // Newest first, because the flags are cumulative: an 8.1 system also reports 8.0, 7.0 and 6.0,
    // and the opposite order would stop at the 6.0 rows. One set is loaded, so each must be
    // complete by itself.
    if (v.ios82orNewer)
        AddRows(table, kFontPresetRows82);
    else if (v.ios81orNewer)
        AddRows(table, kFontPresetRows81);
    else if (v.ios80orNewer)
        AddRows(table, kFontPresetRows80);
    else if (v.ios70orNewer)
        AddRows(table, kFontPresetRows70);
    else if (v.ios60orNewer)
        AddRows(table, kFontPresetRows60);
}

FontMetadataPresetTable* GetFontMetadataPresetTable()
{
    // Handed out without filling it. Rows added before the first lookup keep the system's set out,
    // as InitFontMetadataPreset leaves a table with rows alone.
    return &Ensure(s_PresetTable);
}

// The result tells whether the file is listed, and found whether this face is. The four metadata
// outputs are written only when found is true.
bool GetFontMetadataPreset(const std::string& baseName, std::string& family, std::string& style,
                           unsigned& styleFlags, unsigned& faceFlags, int faceIndex, int& faceCount, bool& found)
{
    FontMetadataPresetTable& table = Ensure(s_PresetTable);
    if (!s_PresetTableFilled)
    {
        InitFontMetadataPreset(table);
        s_PresetTableFilled = true;
    }
    auto file = table.find(baseName);
    if (file == table.end() || file->second.empty())
        return false;
    // The highest listed index plus one, not the number of rows: faces 0 and 2 give 3, and face 1
    // is then reported as not found.
    faceCount = file->second.rbegin()->first + 1;
    auto row = file->second.find(faceIndex);
    found = row != file->second.end();
    if (found)
    {
        family = row->second.familyName;
        style = row->second.styleName;
        styleFlags = row->second.styleFlags;
        faceFlags = row->second.faceFlags;
    }
    return true;
}

bool GetFontMetadata(const std::string& path, std::string& family, std::string& style, unsigned& styleFlags,
                     unsigned& faceFlags, int faceIndex, int& faceCount)
{
    // Rows match on the bare name, so files in different folders or with different extensions
    // share them.
    const std::string baseName = DeletePathNameExtension(GetLastPathNameComponent(path));
    bool found = false;
    // A listed file is never opened, even when the asked face has no row; that face just fails.
    if (GetFontMetadataPreset(baseName, family, style, styleFlags, faceFlags, faceIndex, faceCount, found))
        return found;
    FT_Library library = GetFontFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), faceIndex, &face) != 0)
        return false;
    // Set before the name check, so that a face without a family name does not hide the ones after
    // it.
    faceCount = int(face->num_faces);
    bool result = false;
    if (face->family_name != nullptr)
    {
        // Copied into strings because FT_Done_Face frees the face's own texts.
        family = face->family_name;
        style = face->style_name != nullptr ? face->style_name : "";
        styleFlags = unsigned(face->style_flags);
        faceFlags = unsigned(face->face_flags);
        result = true;
    }
    FT_Done_Face(face);
    return result;
}

void ReadFontFiles()
{
    DynamicFontMap::Map& map = DynamicFontMap::Create();
    std::vector<std::string> paths;
    GetFontPaths(paths);
    for (const std::string& path : paths)
    {
        // Starts at 1 so that face 0 is asked for; that call raises it to the file's real count,
        // and a collection of four runs through 0 to 3. If the file cannot be opened it stays 1
        // and the loop ends.
        int faceCount = 1;
        for (int faceIndex = 0; faceIndex < faceCount; ++faceIndex)
        {
            std::string family, style;
            unsigned styleFlags = 0, faceFlags = 0;
            if (!GetFontMetadata(path, family, style, styleFlags, faceFlags, faceIndex, faceCount) ||
                !(faceFlags & FT_FACE_FLAG_SCALABLE))
                continue;
            FontRef key(family, StyleBitsFromFaceStyleFlags(long(styleFlags)));
            OSFont value{path, faceIndex};
            auto existing = map.find(key);
            // Several faces can share a key: a Light and a Regular face with neither bold nor
            // italic flag differ only in style name. The first one met takes the key, and a later
            // one replaces it only if its style name is the plain one for those bits, so Regular
            // displaces Light but not the reverse.
            if (existing == map.end())
                map.emplace(key, value);
            else if (!(existing->second == value) && style == kCanonicalStyleNames[key.style & 3])
                existing->second = value;
        }
    }
    // Runs after the whole scan, since it must see every installed face both to find substitutes
    // and to leave real families alone.
    AddFamilySubstitutes(map);
}
