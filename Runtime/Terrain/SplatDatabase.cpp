// SplatDatabase: replacing missing alpha maps and reading the weights.
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Channels above 1 saturate; below 0 (and NaN) give 0.
uint8_t SplatChannelToByte(float value)
{
    if (value > 1.0f)
        return 255;
    if (!(value > 0.0f))
        return 0;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// An alpha-map side larger than this is damaged data, not a map to allocate.
constexpr int kMaxAlphamapResolution = 4096;
}

SplatDatabase::~SplatDatabase()
{
    for (int id : m_CreatedAlphaTextures)
        if (Texture2D* map = PPtr<Texture2D>(id))
            DestroySingleObject(map);
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_AlphaTextures.size()))
        return nullptr;
    return m_AlphaTextures[index];
}

Texture2D* SplatDatabase::AllocateAlphamap(const ColorRGBAf& color)
{
    Texture2D* map = CreateObjectFromCode<Texture2D>();
    if (map == nullptr)
        return nullptr;
    const int side = m_AlphamapResolution;
    map->ResizeWithFormat(side, side, kTexFormatARGB32, true);
    map->SetWrapMode(1);
    ImageReference image;
    if (!map->GetWriteImageReference(&image, 0, 0))
        ErrorString("Unable to retrieve image reference");
    else
    {
        const uint8_t argb[4] = {SplatChannelToByte(color.a), SplatChannelToByte(color.r),
                                 SplatChannelToByte(color.g), SplatChannelToByte(color.b)};
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            uint8_t* row = image.GetImageData() + static_cast<size_t>(y) * image.GetRowBytes();
            for (int x = 0; x < image.GetWidth(); ++x)
                std::copy(argb, argb + 4, row + 4 * x);
        }
        map->UpdateImageData();
    }
    char name[32];
    std::snprintf(name, sizeof(name), "SplatAlpha %u", static_cast<unsigned>(m_AlphaTextures.size()));
    map->SetName(name);
    m_CreatedAlphaTextures.push_back(map->GetInstanceID());
    return map;
}

void SplatDatabase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Objects from the loading thread were given their maps there.
    if ((mode & 2) != 0)
        return;
    if (m_AlphamapResolution < 1 || m_AlphamapResolution > kMaxAlphamapResolution)
    {
        ErrorString("Terrain alpha map resolution " + std::to_string(m_AlphamapResolution) +
                    " is out of range; using 512.");
        m_AlphamapResolution = 512;
    }
    const size_t groups = (m_Splats.size() + 3) / 4;
    // A list shorter than the layers need gets the missing slots, so no
    // layer group reads a map past its end.
    if (m_AlphaTextures.size() < groups)
        m_AlphaTextures.resize(groups);
    for (size_t i = 0; i < groups; ++i)
    {
        if (static_cast<Texture2D*>(m_AlphaTextures[i]) != nullptr)
            continue;
        const ColorRGBAf color = i == 0 ? ColorRGBAf{1.0f, 0.0f, 0.0f, 0.0f} : ColorRGBAf{0.0f, 0.0f, 0.0f, 0.0f};
        m_AlphaTextures[i] = PPtr<Texture2D>(AllocateAlphamap(color));
    }
}

void SplatDatabase::GetAlphamaps(std::vector<uint8_t>& out)
{
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* map = m_AlphaTextures[i];
        if (map == nullptr)
        {
            ErrorString("splatdatabase alphamap " + std::to_string(i) + " is null");
            continue;
        }
        if (map->GetDataWidth() == m_AlphamapResolution)
            continue;
        if (i == 0)
        {
            WarningString("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: "
                          "please resave the terrain asset.");
            m_AlphamapResolution = map->GetDataWidth();
        }
        else
            ErrorString("splatdatabase alphamap " + std::to_string(i) +
                        " texture size doesn't match to other alphamap textures.");
    }
    const size_t a = static_cast<size_t>(std::max(m_AlphamapResolution, 0));
    const size_t n = m_Splats.size();
    out.assign(n * a * a, 0);
    std::vector<ColorRGBA32> pixels(a * a);
    for (size_t i = 0; i < m_AlphaTextures.size() && 4 * i < n; ++i)
    {
        Texture2D* map = m_AlphaTextures[i];
        const bool usable = map != nullptr && static_cast<size_t>(map->GetDataWidth()) == a &&
                            static_cast<size_t>(map->GetDataHeight()) == a && map->GetPixels32(0, pixels.data());
        if (!usable)
        {
            ErrorString("splatdatabase alphamap " + std::to_string(i) + " is invalid");
            continue;
        }
        const size_t channels = std::min<size_t>(4, n - 4 * i);
        for (size_t p = 0; p < a * a; ++p)
        {
            const uint8_t rgba[4] = {pixels[p].r, pixels[p].g, pixels[p].b, pixels[p].a};
            for (size_t c = 0; c < channels; ++c)
                out[p * n + 4 * i + c] = rgba[c];
        }
    }
}
