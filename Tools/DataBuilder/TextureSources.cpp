// Texture objects for the data folder.
#include "Tools/DataBuilder/TextureSources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"

const EmbeddedTextureSource* FindEmbeddedTextureSource(const std::string& name)
{
    size_t count = 0;
    const EmbeddedTextureSource* sources = GetEmbeddedTextureSources(count);
    for (size_t i = 0; i < count; ++i)
        if (name == sources[i].name)
            return &sources[i];
    return nullptr;
}

namespace
{
// The decoder gives alpha first, which the OpenGL ES devices have no
// storage for and would convert at every load: the data folder keeps the
// picture in the byte order they take as it is (still readable, and
// GetPixels and SetPixels take it as well).
bool StoreAsRGBA32(Texture2D& texture)
{
    if (texture.GetTextureFormat() != kTexFormatARGB32)
        return true;
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const uint8_t* decoded = texture.GetRawImageData();
    if (decoded == nullptr)
        return false;
    std::vector<uint8_t> argb(decoded, decoded + size_t(width) * size_t(height) * 4);
    if (!texture.InitTexture(width, height, kTexFormatRGBA32, texture.HasMipMap() ? Texture2D::kMipmapMask : 0, 1))
        return false;
    ImageReference destination;
    if (!texture.GetWriteImageReference(&destination, 0, 0))
        return false;
    destination.BlitImage(ImageReference(width, height, width * 4, kTexFormatARGB32, argb.data()));
    return true;
}
}  // namespace

std::string MakeTextureFromPng(Texture2D& texture, const uint8_t* bytes, size_t size)
{
    if (!texture.HasMipMap() && !texture.InitTexture(1, 1, kTexFormatARGB32, Texture2D::kMipmapMask, 1))
        return "cannot make the texture";
    if (!LoadPngIntoTexture(texture, bytes, size, false, nullptr))
        return "not a PNG image the decoder reads";
    if (!StoreAsRGBA32(texture))
        return "cannot store the picture as RGBA32";
    texture.SetIsReadable(true);
    texture.UpdateImageData();
    return std::string();
}

namespace
{
// The spot lights' default cookie: white at the centre fading smoothly to
// nothing at the edge of the inscribed circle, in alpha.
void GenerateSoftCookie(Texture2D& texture)
{
    const int size = 64;
    texture.InitTexture(size, size, kTexFormatAlpha8, Texture2D::kMipmapMask, 1);
    uint8_t* pixels = texture.GetRawImageData();
    const float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            pixels[y * size + x] = static_cast<uint8_t>(255.0f * a * a * (3.0f - 2.0f * a) + 0.5f);
        }
    texture.GetSettings().m_WrapMode = kTexWrapClamp;
}

// A warning sign: a yellow triangle with a dark rim and an exclamation
// mark, on transparent.
void GenerateWarningSign(Texture2D& texture)
{
    const int size = 32;
    texture.InitTexture(size, size, kTexFormatRGBA32, Texture2D::kMipmapMask, 1);
    uint8_t* pixels = texture.GetRawImageData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Rows bottom first: the apex at the top row.
            const float top = size - 1.5f, halfWidth = (top - y) * 0.5f + 0.5f;
            const float fromCentre = std::fabs(x + 0.5f - size / 2.0f);
            uint8_t* p = pixels + (y * size + x) * 4;
            const bool inside = y >= 1 && y <= top && fromCentre <= halfWidth;
            const bool rim = inside && (y < 3 || fromCentre > halfWidth - 2.0f);
            const bool mark = std::fabs(x + 0.5f - size / 2.0f) < 1.5f && ((y >= 11 && y <= 21) || (y >= 5 && y <= 7));
            const uint8_t color[4] = {0, 0, 0, 0};
            std::memcpy(p, color, 4);
            if (!inside)
                continue;
            const uint8_t yellow[4] = {250, 200, 20, 255}, dark[4] = {40, 30, 10, 255};
            std::memcpy(p, rim || mark ? dark : yellow, 4);
        }
    texture.GetSettings().m_WrapMode = kTexWrapClamp;
}

struct GeneratedTexture
{
    const char* name;
    void (*generate)(Texture2D& texture);
};
const GeneratedTexture kGeneratedTextures[] = {
    {"Soft.psd", GenerateSoftCookie},
    {"WarningSign.psd", GenerateWarningSign},
};
} // namespace

bool MakeBuiltinResourceTexture(const std::string& name, Texture2D& texture, std::string& error)
{
    error.clear();
    for (const GeneratedTexture& generated : kGeneratedTextures)
        if (name == generated.name)
        {
            generated.generate(texture);
            texture.SetIsReadable(true);
            texture.UpdateImageData();
            return true;
        }
    const EmbeddedTextureSource* source = FindEmbeddedTextureSource(name);
    if (source == nullptr)
        return false;
    error = MakeTextureFromPng(texture, source->bytes, source->size);
    if (!error.empty())
        error = name + ": " + error;
    texture.GetSettings().m_WrapMode = kTexWrapClamp;
    return true;
}
