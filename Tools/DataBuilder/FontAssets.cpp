// The data folder's fonts (see FontAssets.h).
#include "Tools/DataBuilder/FontAssets.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/DataBuilder/FileBytes.h"

// Fills in the data folder's two font objects, the glyph atlas texture and the links between them.
// Both font makers read a face file, let FreeType open it from memory and scale its metrics to the
// same font size, returning an error text or an empty string. The built-in font carries the face's
// bytes itself, while the CJK font carries only names, and its face file is copied into the
// folder's Fonts directory instead.
const char kBuiltinFontFace[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char kFallbackCJKFace[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Must equal the family name FreeType reports for the face, since MakeCJKFont compares the two and
// stores this one as the font's first name.
const char kCJKFamily[] = "WenQuanYi Micro Hei";

namespace
{
constexpr int kBuiltinFontSize = 16;

// Stricter than ReadFileBytes, which succeeds on an empty file: here that counts as a failure.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    return ReadFileBytes(path, bytes) && !bytes.empty();
}
}

// The font is changed only once the face has been accepted, so a returned error leaves it as it
// was.
std::string MakeBuiltinFont(Font& font)
{
    std::vector<uint8_t> bytes;
    if (!ReadBytes(kBuiltinFontFace, bytes))
        return std::string(kBuiltinFontFace) + ": cannot read the built-in font's face (scripts/setup installs it)";
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "FreeType does not start";
    FT_Face face = nullptr;
    std::string error;
    // FreeType does not copy the buffer, so bytes has to stay alive while the face is open.
    // units_per_EM is checked because the scale divides by it.
    if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0 || face->units_per_EM == 0)
        error = std::string(kBuiltinFontFace) + ": not a font face FreeType reads";
    else
    {
        // Converts font units to the font size: with 2048 units per em the scale is 16 / 2048, and
        // an ascender of 1024 units becomes 8.
        const float scale = float(kBuiltinFontSize) / float(face->units_per_EM);
        font.m_ConvertCase = Font::kDynamicFont;
        font.m_FontSize = kBuiltinFontSize;
        font.m_LineSpacing = float(face->height) * scale;
        font.m_Ascent = float(face->ascender) * scale;
        font.m_FontNames = {"Arial"};
        // Moved last, after the metrics have been read from the face opened on these bytes.
        font.m_FontData = std::move(bytes);
    }
    // The face is closed before its library. It is null when opening failed, but not when only the
    // units check refused it.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return error;
}

// Takes its metrics the same way as MakeBuiltinFont but leaves m_FontData alone; the bytes read
// here serve only the checks and the metrics.
std::string MakeCJKFont(Font& font)
{
    std::vector<uint8_t> bytes;
    if (!ReadBytes(kFallbackCJKFace, bytes))
        return std::string(kFallbackCJKFace) + ": cannot read the CJK face (scripts/setup installs it)";
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "FreeType does not start";
    FT_Face face = nullptr;
    std::string error;
    // Index 0 picks the first face of the collection file.
    if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0 || face->units_per_EM == 0)
        error = std::string(kFallbackCJKFace) + ": not a font face FreeType reads";
    else if (face->family_name == nullptr || std::string(face->family_name) != kCJKFamily)
        error = std::string(kFallbackCJKFace) + ": its family is not " + kCJKFamily;
    else
    {
        const float scale = float(kBuiltinFontSize) / float(face->units_per_EM);
        font.m_ConvertCase = Font::kDynamicFont;
        font.m_FontSize = kBuiltinFontSize;
        font.m_LineSpacing = float(face->height) * scale;
        font.m_Ascent = float(face->ascender) * scale;
        font.m_FontNames = {kCJKFamily, "Arial"};
    }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return error;
}

// One byte per pixel, so 256 x 256 takes 65536 bytes.
void MakeFontAtlasTexture(Texture2D& texture)
{
    texture.InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 0);
    texture.SetIsReadable(true);
}

void LinkBuiltinFont(Font& font, Texture2D& atlas, Vexel::Material& material)
{
    font.m_Texture = &atlas;
    font.m_DefaultMaterial = &material;
    // The retained UI's text finds the glyphs through the font's material:
    // without the atlas there it samples a white texture and draws boxes.
    material.GetWritableSavedProperties().m_TexEnvs[Facetry::FastPropertyName("_MainTex")].m_Texture = &atlas;
}

// The copy keeps the source's file name, giving Fonts/wqy-microhei.ttc inside the folder. A Fonts
// directory that already exists is no error.
std::string CopyFallbackFaces(const std::string& folder)
{
    const std::filesystem::path fonts = std::filesystem::path(folder) / "Fonts";
    std::error_code failure;
    std::filesystem::create_directories(fonts, failure);
    if (failure)
        return fonts.string() + ": cannot create the folder: " + failure.message();
    const std::filesystem::path source(kFallbackCJKFace);
    // Overwriting lets the same folder be written again; with the error code passed in, a failed
    // copy is returned as text instead of thrown.
    std::filesystem::copy_file(source, fonts / source.filename(), std::filesystem::copy_options::overwrite_existing,
                               failure);
    if (failure)
        return source.string() + ": cannot copy the CJK face into the data folder: " + failure.message();
    return std::string();
}
