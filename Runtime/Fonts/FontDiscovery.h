// Installed font discovery: the font folders, the faces in their font files
// (family, style, flags) and the system font map built from them, the preset
// metadata table that spares opening listed files, and the fixed list of
// fallback family names.
#pragma once

#include <map>
#include <string>
#include <vector>

struct VexelFontInfo
{
    std::string familyName;
    std::string styleName;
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

// Fills the table on its first call; this host's system version selects no
// rows, so the table stays empty and every file is read with FreeType.
void InitFontMetadataPreset(FontMetadataPresetTable& table);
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
