// Dynamic font faces and the face chosen for a character.
#include "Runtime/Fonts/DynamicFontData.h"

#include <cstring>
#include <memory>

#include "Runtime/Fonts/FontDiscovery.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::unique_ptr<DynamicFontMap::Map> s_SystemFonts;
const char kUnreadableFontName[] = "Unreadeable font name.";
}

unsigned StyleBitsFromFaceStyleFlags(long styleFlags)
{
    unsigned bits = 0;
    if (styleFlags & FT_STYLE_FLAG_BOLD)
        bits |= kStyleBold;
    if (styleFlags & FT_STYLE_FLAG_ITALIC)
        bits |= kStyleItalic;
    return bits;
}

DynamicFontMap::Map* DynamicFontMap::Get()
{
    return s_SystemFonts.get();
}

DynamicFontMap::Map& DynamicFontMap::Create()
{
    s_SystemFonts = std::make_unique<Map>();
    return *s_SystemFonts;
}

void DynamicFontMap::StaticDestroy()
{
    s_SystemFonts.reset();
}

DynamicFontData::~DynamicFontData()
{
    Clear();
}

void DynamicFontData::Clear()
{
    for (auto& entry : m_Faces)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    m_Faces.clear();
}

bool DynamicFontData::FindEntry(const FontRef& ref, FT_Face& face) const
{
    auto found = m_Faces.find(ref);
    if (found == m_Faces.end())
        return false;
    face = found->second;
    return true;
}

bool DynamicFontData::SetupFromMemory(const std::vector<uint8_t>& bytes, std::vector<std::string>& names)
{
    if (bytes.empty())
        return true;
    FT_Library library = GetFontFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr ||
        FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0)
    {
        ErrorString("Failed to load font from memory");
        return false;
    }
    if (face->family_name == nullptr)
    {
        // FreeType frees the family name with the face, from its own memory.
        FT_Memory memory = face->memory;
        const size_t length = sizeof(kUnreadableFontName);
        char* name = static_cast<char*>(memory->alloc(memory, long(length)));
        memcpy(name, kUnreadableFontName, length);
        face->family_name = name;
    }
    const std::string family = face->family_name;
    if (names.empty() || names.front() != family)
        names.insert(names.begin(), family);

    const unsigned style = StyleBitsFromFaceStyleFlags(face->style_flags);
    FontRef ref(family, style);
    auto existing = m_Faces.find(ref);
    if (existing != m_Faces.end() && existing->second != nullptr)
        FT_Done_Face(existing->second);
    m_Faces[ref] = face;
    if (style != 0)
    {
        // A request for the family's regular style finds the font's own face too.
        FT_Face regular = nullptr;
        if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &regular) == 0)
        {
            FontRef regularRef(family, 0);
            auto previous = m_Faces.find(regularRef);
            if (previous != m_Faces.end() && previous->second != nullptr)
                FT_Done_Face(previous->second);
            m_Faces[regularRef] = regular;
        }
    }
    return true;
}

FT_Face DynamicFontData::GetFaceForFontRef(const FontRef& ref, const FallbackFaceSets& fallbacks)
{
    FT_Face face = nullptr;
    if (FindEntry(ref, face))
        return face;
    for (const DynamicFontData* fallback : fallbacks)
        if (fallback != nullptr && fallback != this && fallback->FindEntry(ref, face))
            return face;

    DynamicFontMap::Map* systemFonts = DynamicFontMap::Get();
    if (systemFonts == nullptr)
    {
        ReadFontFiles();
        systemFonts = DynamicFontMap::Get();
    }
    auto found = systemFonts->find(ref);
    if (found == systemFonts->end())
        return nullptr;
    FT_Face& entry = m_Faces[ref];
    entry = nullptr;
    FT_Library library = GetFontFreeTypeLibrary();
    if (library == nullptr || FT_New_Face(library, found->second.path.c_str(), found->second.index, &entry) != 0)
        entry = nullptr;
    return entry;
}

FT_Face DynamicFontData::GetFaceForCharacterIfAvailableInFont(const FontRef& ref, const FallbackFaceSets& fallbacks,
                                                              unsigned character)
{
    FT_Face face = GetFaceForFontRef(ref, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        return face;
    if (ref.style == 0)
        return nullptr;
    face = GetFaceForFontRef(FontRef(ref.family, 0), fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        return face;
    return nullptr;
}

FontRef DeriveStyledFontRef(const std::string& name, unsigned style)
{
    FontRef derived(name, style);
    size_t at = derived.family.find(" Bold");
    if (at != std::string::npos)
    {
        derived.family.erase(at, 5);
        derived.style |= kStyleBold;
    }
    at = derived.family.find(" Italic");
    if (at != std::string::npos)
    {
        derived.family.erase(at, 7);
        derived.style |= kStyleItalic;
    }
    return derived;
}

FT_Face DynamicFontData::GetFaceForCharacter(const std::vector<std::string>& names, const FallbackFaceSets& fallbacks,
                                             unsigned style, unsigned character)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRef(name, style), fallbacks, character))
            return face;
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(DeriveStyledFontRef(name, style), fallbacks, character))
            return face;
    }
    for (const std::string& family : GetFallbacks())
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRef(family, style), fallbacks, character))
            return face;
    return nullptr;
}
