// Dynamic font faces: the FreeType faces one font asset keeps open, keyed by
// family name and style bits, and the choice of one face for one character
// among the font's own faces, its fallback fonts' faces, the installed font
// files and the fixed fallback families.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Fonts/FontFreeType.h"

// Style bits: bit 0 bold, bit 1 italic.
enum FontStyleBits : unsigned
{
    kStyleDefault = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3,
};

// FreeType's face style flags put italic in bit 0 and bold in bit 1.
unsigned StyleBitsFromFaceStyleFlags(long styleFlags);

struct FontRef
{
    std::string family;
    unsigned style = 0;

    FontRef() = default;
    FontRef(std::string familyName, unsigned styleBits) : family(std::move(familyName)), style(styleBits) {}
    bool operator<(const FontRef& other) const
    {
        const int order = family.compare(other.family);
        return order != 0 ? order < 0 : style < other.style;
    }
    bool operator==(const FontRef& other) const { return family == other.family && style == other.style; }
};

struct OSFont
{
    std::string path;
    int index = 0;

    bool operator==(const OSFont& other) const { return path == other.path && index == other.index; }
};

class DynamicFontData;
// The fallback fonts of a font, resolved to their face sets (a font asset
// that cannot be resolved is left out by the caller).
typedef std::vector<const DynamicFontData*> FallbackFaceSets;

class DynamicFontData
{
public:
    DynamicFontData() = default;
    ~DynamicFontData();
    DynamicFontData(const DynamicFontData&) = delete;
    DynamicFontData& operator=(const DynamicFontData&) = delete;

    // Registers a font file held in memory as the font's own face. bytes
    // must outlive this object (FreeType reads them in place). names starts
    // afterwards with the family name of the face. Returns false, with the
    // error logged, when FreeType refuses the bytes.
    bool SetupFromMemory(const std::vector<uint8_t>& bytes, std::vector<std::string>& names);

    FT_Face GetFaceForFontRef(const FontRef& ref, const FallbackFaceSets& fallbacks);
    FT_Face GetFaceForCharacterIfAvailableInFont(const FontRef& ref, const FallbackFaceSets& fallbacks,
                                                 unsigned character);
    FT_Face GetFaceForCharacter(const std::vector<std::string>& names, const FallbackFaceSets& fallbacks,
                                unsigned style, unsigned character);

    // The entry of ref (null entries remember failed opens); false when
    // there is none.
    bool FindEntry(const FontRef& ref, FT_Face& face) const;
    size_t GetEntryCount() const { return m_Faces.size(); }
    void Clear();

private:
    std::map<FontRef, FT_Face> m_Faces;
};

// The process-wide map of installed faces, built on the first lookup that
// needs it.
namespace DynamicFontMap
{
typedef std::map<FontRef, OSFont> Map;
// Null until built.
Map* Get();
Map& Create();
void StaticDestroy();
}

// Names a face may be registered under in a font's name list: "Foo Bold
// Italic" asked with style bits s is also family "Foo" with s | 3.
FontRef DeriveStyledFontRef(const std::string& name, unsigned style);

// Dynamic fonts have a glyph for every code from the blank up; whether a
// face really has it shows only when it is rendered.
inline bool HasCharacterDynamic(unsigned character)
{
    return character >= 32;
}
