// Installed font discovery: the font folders, the faces in their font files
// (family, style, flags) and the system font map built from them, the preset
// metadata table that spares opening listed files, and the fixed list of
// fallback family names.
#pragma once

#include <map>
#include <string>
#include <vector>

// One face of a preset row. The texts are constants of the table, kept by
// reference.
struct VexelFontInfo
{
    const char* familyName = "";
    const char* styleName = "";
    unsigned styleFlags = 0;
    unsigned faceFlags = 0;
};

// Preset rows: file base name, then face index.
typedef std::map<std::string, std::map<int, VexelFontInfo>> FontMetadataPresetTable;

namespace GetFontsManager
{
void StaticInitialize();
void StaticDestroy();
}

// The folders scanned for font files, in order: the data folder's Fonts/
// first, then the system's font folders. Set by the player before the first
// lookup; tests point it at their own folders.
void SetFontDirs(const std::vector<std::string>& folders);
const std::vector<std::string>& GetFontDirs();

const std::vector<std::string>& GetFallbacks();
void GetFontPaths(std::vector<std::string>& paths);
void ToLowerInplace(std::string& text);

// The running system's version, as the platform layer's flags tell it: each
// true when the system is at least that version.
struct FontPresetSystemVersion
{
    bool ios60orNewer = false, ios70orNewer = false, ios80orNewer = false, ios81orNewer = false,
         ios82orNewer = false;
};
// Set by the player before the first lookup. Until then (tools, tests) no
// version is known, no rows are loaded and every file is read with FreeType.
void SetFontPresetSystemVersion(const FontPresetSystemVersion& version);

// Fills an empty table with the rows of the running system version's set;
// a table that holds rows is left as it is.
void InitFontMetadataPreset(FontMetadataPresetTable& table);
// Sets one row, replacing an earlier row of the same file and face.
void AddMetadataItem(FontMetadataPresetTable& table, const char* baseName, int faceIndex, const char* familyName,
                     const char* styleName, unsigned styleFlags, unsigned faceFlags);
// Tests fill the table through this hook to exercise the preset path.
FontMetadataPresetTable* GetFontMetadataPresetTable();

bool GetFontMetadataPreset(const std::string& baseName, std::string& family, std::string& style,
                           unsigned& styleFlags, unsigned& faceFlags, int faceIndex, int& faceCount, bool& found);
bool GetFontMetadata(const std::string& path, std::string& family, std::string& style, unsigned& styleFlags,
                     unsigned& faceFlags, int faceIndex, int& faceCount);
// Builds the system font map. Families of the device that this host lacks
// (the fallback families, the built-in font's) are answered by the free
// faces installed in their place when no face of that name exists.
void ReadFontFiles();
