// SplatDatabase: replacing missing alpha maps and reading the weights.
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Terrain/TerrainData.h"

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
    // Adding a half rounds to the nearest byte: 0.5 gives 128.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// An alpha-map side larger than this is damaged data, not a map to allocate.
constexpr int kMaxAlphamapResolution = 4096;
}

SplatDatabase::~SplatDatabase()
{
    if (Texture2D* baseMap = GetBasemap())
        DestroySingleObject(baseMap);
    m_PendingBaseMap = nullptr;
    // Destroys just the maps that AllocateAlphamap made, not those that came with the data. They
    // are kept as instance IDs, so one that is already gone resolves to null and is skipped.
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

// Makes a square map filled with one color and records it for the destructor. If its pixels cannot
// be reached, the error is logged and the map is still recorded and returned.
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
        // The bytes are in the order of the ARGB32 format, alpha first.
        const uint8_t argb[4] = {SplatChannelToByte(color.a), SplatChannelToByte(color.r),
                                 SplatChannelToByte(color.g), SplatChannelToByte(color.b)};
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            // Rows are stepped by the image's row size, which may be more than four bytes per
            // pixel.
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

// Replaces out-of-range settings in place and returns one message for each replacement; an empty
// list means that nothing was changed.
std::vector<std::string> SplatDatabase::RepairDamage()
{
    std::vector<std::string> faults;
    if (m_AlphamapResolution < 1 || m_AlphamapResolution > kMaxAlphamapResolution)
    {
        faults.push_back("alpha map resolution " + std::to_string(m_AlphamapResolution) +
                         " is out of range; 512 is used");
        m_AlphamapResolution = 512;
    }
    if (m_BaseMapResolution < 1 || m_BaseMapResolution > kMaxAlphamapResolution)
    {
        faults.push_back("base map resolution " + std::to_string(m_BaseMapResolution) +
                         " is out of range; 512 is used");
        m_BaseMapResolution = 512;
    }
    const SplatPrototype defaults;
    for (size_t k = 0; k < m_Splats.size(); ++k)
    {
        SplatPrototype& splat = m_Splats[k];
        for (float* size : {&splat.tileSize.x, &splat.tileSize.y})
            if (!std::isfinite(*size) || !(*size > 0.0f))
            {
                faults.push_back("tile size of layer " + std::to_string(k) +
                                 " is not a finite positive number; the default is used");
                // One bad component resets both, and the loop stops there, so a layer gets a
                // single message for its tile size. A stored size of (0, 15) becomes the default
                // pair.
                splat.tileSize = defaults.tileSize;
                break;
            }
        for (float* offset : {&splat.tileOffset.x, &splat.tileOffset.y})
            if (!std::isfinite(*offset))
            {
                faults.push_back("tile offset of layer " + std::to_string(k) + " is not finite; 0 is used");
                splat.tileOffset = defaults.tileOffset;
                break;
            }
    }
    return faults;
}

void SplatDatabase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Objects from the loading thread were given their maps there.
    if ((mode & 2) != 0)
        return;
    // Each map holds the weights of four layers in its channels, so five layers need (5 + 3) / 4 =
    // 2 maps.
    const size_t groups = (m_Splats.size() + 3) / 4;
    // A list shorter than the layers need gets the missing slots, so no
    // layer group reads a map past its end.
    if (m_AlphaTextures.size() < groups)
        m_AlphaTextures.resize(groups);
    for (size_t i = 0; i < groups; ++i)
    {
        if (static_cast<Texture2D*>(m_AlphaTextures[i]) != nullptr)
            continue;
        // The first map starts with full red, which gives layer 0 the whole weight; the others
        // start at zero, so the weights of a new set add up to one.
        const ColorRGBAf color = i == 0 ? ColorRGBAf{1.0f, 0.0f, 0.0f, 0.0f} : ColorRGBAf{0.0f, 0.0f, 0.0f, 0.0f};
        m_AlphaTextures[i] = PPtr<Texture2D>(AllocateAlphamap(color));
    }
    // Makes the next RecalculateBasemapIfDirty bake again with the maps as they are now.
    m_BaseMapDirty = true;
}

namespace
{
// The loading thread bakes while the file's other objects wait to be
// integrated; resolving a map there through the pointer would integrate it
// on that thread and upload it with no graphics context (the map then has
// no device texture). The thread-safe lookup hands the read object out as
// it is.
Texture2D* AlphaTextureThreadSafe(const PPtr<Texture2D>& map)
{
    Object* found = InstanceIDToObjectThreadSafe(map.GetInstanceID());
    return found != nullptr && found->IsDerivedFrom(Texture2D::kClassID) ? static_cast<Texture2D*>(found) : nullptr;
}
}

// Writes the weights pixel by pixel, with all layers of a pixel side by side. The first loop
// settles the resolution and the second reads the maps, since the output cannot be sized before
// map 0 has been checked.
void SplatDatabase::GetAlphamaps(std::vector<uint8_t>& out)
{
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* map = AlphaTextureThreadSafe(m_AlphaTextures[i]);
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
            // Map 0 decides the resolution, and the maps after it are compared with the new value.
            m_AlphamapResolution = map->GetDataWidth();
        }
        else
            ErrorString("splatdatabase alphamap " + std::to_string(i) +
                        " texture size doesn't match to other alphamap textures.");
    }
    const size_t a = static_cast<size_t>(std::max(m_AlphamapResolution, 0));
    const size_t n = m_Splats.size();
    // Starting from zero means that the layers of a skipped map simply weigh nothing.
    out.assign(n * a * a, 0);
    std::vector<ColorRGBA32> pixels(a * a);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* map = AlphaTextureThreadSafe(m_AlphaTextures[i]);
        // A map past the layers weighs nothing, yet a bad one is named as
        // any other; its pixels are not read.
        const bool weighs = 4 * i < n;
        // The size checks come before GetPixels32 because the buffer holds exactly a * a pixels.
        const bool usable = map != nullptr && static_cast<size_t>(map->GetDataWidth()) == a &&
                            static_cast<size_t>(map->GetDataHeight()) == a &&
                            (!weighs || map->GetPixels32(0, pixels.data()));
        if (!usable)
        {
            ErrorString("splatdatabase alphamap " + std::to_string(i) + " is invalid");
            continue;
        }
        if (!weighs)
            continue;
        // The last map may be partly used: with six layers, map 1 supplies 6 - 4 = 2 channels, red
        // and green.
        const size_t channels = std::min<size_t>(4, n - 4 * i);
        for (size_t p = 0; p < a * a; ++p)
        {
            const uint8_t rgba[4] = {pixels[p].r, pixels[p].g, pixels[p].b, pixels[p].a};
            // With six layers, the green of map 1 at pixel 10 goes to 10 * 6 + 4 + 1 = 65, the
            // weight of layer 5.
            for (size_t c = 0; c < channels; ++c)
                out[p * n + 4 * i + c] = rgba[c];
        }
    }
}

namespace
{
// A texel position in 16.16 fixed point, wrapped as the walk wraps it (an
// offset before the start counts back from the end of the range).
uint32_t Fixed16(double texels)
{
    if (!std::isfinite(texels))
        return 0;
    // 1.5 texels become 98304; -1 texel becomes 4294901760, which is one texel short of the end of
    // the range.
    double wrapped = std::fmod(texels * 65536.0, 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    // Adding the range to a tiny negative value can round to exactly 4294967296, which does not
    // fit in 32 bits. It is the same position as 0.
    return wrapped < 4294967296.0 ? static_cast<uint32_t>(wrapped) : 0u;
}

// One layer's texels and its 16.16 walk over them.
struct SplatSampler
{
    std::vector<ColorRGBA32> pixels;
    // The defaults describe a single texel that is never stepped over, which is what a layer
    // without a texture uses.
    uint32_t width = 1, height = 1;
    uint32_t stepU = 0, stepV = 0;
    // startU is where each row begins again, while v moves on from row to row.
    uint32_t startU = 0, v = 0;
    bool srgb = false;
};
}

// Bakes all layers, weighted by the alpha maps, into one texture for the whole terrain. Without
// upload the pixels stay on the CPU side until UploadBasemap is called. A return before the end
// leaves the dirty flag as it was, so a later call tries again.
void SplatDatabase::RecalculateBasemap(bool upload)
{
    // A resolution that damaged data makes absurd gets the default.
    if (m_BaseMapResolution < 1 || m_BaseMapResolution > 4096)
        m_BaseMapResolution = 512;
    const int r = m_BaseMapResolution;
    Texture2D* baseMap = GetBasemap();
    if (baseMap == nullptr && m_BakingOffMainThread)
    {
        // Straight from the factory: the creation path would enter it into
        // the object table from this thread.
        Object::RTTI* rtti = Object::ClassIDToRTTI(Texture2D::kClassID);
        baseMap = rtti != nullptr && rtti->factory != nullptr
                      ? static_cast<Texture2D*>(rtti->factory(kMemBaseObject, kCreateObjectFromNonMainThread))
                      : nullptr;
        if (baseMap == nullptr)
            return;
        baseMap->Reset();
        baseMap->AwakeFromLoadThreaded();
        // The new texture has no instance ID yet, so it is held by plain pointer until
        // UploadBasemap assigns one.
        m_PendingBaseMap = baseMap;
        baseMap->SetHideFlags(13);
        baseMap->InitTexture(r, r, kTexFormatRGBA32, Texture2D::kMipmapMask, 1);
        baseMap->SetWrapMode(1);
    }
    else if (baseMap == nullptr)
    {
        baseMap = CreateObjectFromCode<Texture2D>();
        if (baseMap == nullptr)
            return;
        m_BaseMapID = baseMap->GetInstanceID();
        baseMap->SetHideFlags(13);
        baseMap->InitTexture(r, r, kTexFormatRGBA32, Texture2D::kMipmapMask, 1);
        baseMap->SetWrapMode(1);
    }
    else if (baseMap->GetDataWidth() != r || baseMap->GetDataHeight() != r ||
             baseMap->GetTextureFormat() != kTexFormatRGBA32 || !baseMap->HasMipMap())
        baseMap->ResizeWithFormat(r, r, kTexFormatRGBA32, true);

    // A terrain left without heights (damaged, or not made yet) has no
    // size to tile over: its layers are baked once across the map.
    Vector3f size = m_TerrainData != nullptr ? m_TerrainData->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
    if (!(size.x > 0.0f) || !(size.z > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.z))
        size = Vector3f(1, 1, 1);
    std::vector<SplatSampler> samplers(m_Splats.size());
    bool anySRGB = false;
    for (size_t k = 0; k < m_Splats.size(); ++k)
    {
        SplatSampler& sampler = samplers[k];
        const SplatPrototype& splat = m_Splats[k];
        // The same thread-safe lookup as for the alpha maps, because this also runs on the loading
        // thread.
        Object* found = InstanceIDToObjectThreadSafe(splat.texture.GetInstanceID());
        Texture2D* texture = found != nullptr && found->IsDerivedFrom(Texture2D::kClassID) ? static_cast<Texture2D*>(found)
                                                                                            : nullptr;
        if (texture == nullptr)
        {
            ErrorString("Terrain splat " + std::to_string(k) + " is null.");
            // One white texel stands in, so the layer still shows where it has weight.
            sampler.pixels.assign(1, ColorRGBA32(255, 255, 255, 255));
            continue;
        }
        // Tiles across the terrain, within what the 16.16 walk can step:
        // a tile far smaller than the terrain (or far larger) from a
        // stored size is held to the range.
        const float tx = std::clamp(size.x / splat.tileSize.x, 1.0f / 65536.0f, 65536.0f);
        const float tz = std::clamp(size.z / splat.tileSize.y, 1.0f / 65536.0f, 65536.0f);
        // The number of base map texels that one tile covers. At r = 512, a terrain 1000 wide with
        // tiles of 10 has tx = 100, and px is 5. The floor of 1 avoids a division by zero below.
        const int64_t px = std::max(1, static_cast<int>(static_cast<float>(r) / tx));
        const int64_t pz = std::max(1, static_cast<int>(static_cast<float>(r) / tz));
        const int64_t ratio = static_cast<int64_t>(texture->GetDataWidth()) * texture->GetDataHeight() / (px * pz);
        // Half the log of the area ratio is the mip whose texels come closest to those of the base
        // map without being larger. For a 1024 square texture and 5 by 5 texels the ratio is
        // 41943, half its log is 7.68, and mip 7 is taken.
        int mip = ratio > 0 ? static_cast<int>(0.5 * std::log2(static_cast<double>(ratio))) : 0;
        mip = std::clamp(mip, 0, std::max(texture->CountMipmaps() - 1, 0));
        const int minimum = GetMinimumTextureMipSizeForFormat(texture->GetTextureFormat());
        // Block formats have a smallest side, so the shifted size is raised to it before the
        // buffer is sized.
        sampler.width = static_cast<uint32_t>(std::max(texture->GetDataWidth() >> mip, minimum));
        sampler.height = static_cast<uint32_t>(std::max(texture->GetDataHeight() >> mip, minimum));
        sampler.pixels.resize(static_cast<size_t>(sampler.width) * sampler.height);
        if (!texture->GetPixels32(mip, sampler.pixels.data()))
        {
            // A failed read leaves zeros, so the layer adds nothing to the sum.
            std::fill(sampler.pixels.begin(), sampler.pixels.end(), ColorRGBA32(0, 0, 0, 0));
            ErrorString("Failed to get pixels of splat texture");
        }
        // Texels to advance per base map texel: 100 tiles of 8 texels over 512 give 1.5625, or
        // 102400 in fixed point.
        sampler.stepU = Fixed16(tx * static_cast<float>(sampler.width) / static_cast<float>(r));
        sampler.stepV = Fixed16(tz * static_cast<float>(sampler.height) / static_cast<float>(r));
        // The offset is turned into tiles and then into texels; half a step more puts the sample
        // at the middle of the base map texel.
        sampler.startU = Fixed16(tx * (splat.tileOffset.x / size.x) * static_cast<float>(sampler.width)) +
                         sampler.stepU / 2;
        sampler.v = Fixed16(tz * (splat.tileOffset.y / size.z) * static_cast<float>(sampler.height)) +
                    sampler.stepV / 2;
        sampler.srgb = texture->GetStoredColorSpace() != 0;
        anySRGB = anySRGB || sampler.srgb;
    }
    // One sRGB layer marks the whole base map as sRGB. The texel bytes are blended as stored,
    // without conversion.
    baseMap->SetStoredColorSpaceNoDirtyNoApply(anySRGB ? 1 : 0);

    uint8_t* out = baseMap->GetRawImageData();
    // Without layers the base map is plain white.
    if (out != nullptr && m_Splats.empty())
        std::memset(out, 255, static_cast<size_t>(r) * r * 4);
    else if (out != nullptr)
    {
        std::vector<uint8_t> weights;
        GetAlphamaps(weights);
        const size_t n = m_Splats.size();
        // Read after GetAlphamaps, which may have changed the resolution to that of map 0. This is
        // the 16.16 step from base map to alpha map: 512 over 1024 gives 32768, so column 5 reads
        // alpha column 2. Rounding down keeps the index inside the map.
        const uint32_t a = static_cast<uint32_t>((static_cast<uint64_t>(m_AlphamapResolution) * 65536) / r);
        const size_t alphaSide = static_cast<size_t>(m_AlphamapResolution);
        for (int row = 0; row < r; ++row)
        {
            const size_t ar = (static_cast<uint64_t>(row) * a) >> 16;
            std::vector<uint32_t> u(n);
            for (size_t k = 0; k < n; ++k)
                u[k] = samplers[k].startU;
            for (int column = 0; column < r; ++column)
            {
                const size_t ac = (static_cast<uint64_t>(column) * a) >> 16;
                uint32_t sum = 0;
                for (size_t k = 0; k < n; ++k)
                {
                    SplatSampler& sampler = samplers[k];
                    // The index follows the layout GetAlphamaps writes: row, column, then layer.
                    const uint32_t weight = weights.empty() ? 0 : weights[(ar * alphaSide + ac) * n + k];
                    // For a side of 8 the mask wraps position 8.5 to 0.5, so row 0 is read. The
                    // remainder keeps the index inside the buffer when the side is not a power of
                    // two.
                    const uint32_t texelRow = ((sampler.v & (sampler.height * 65536 - 1)) >> 16) % sampler.height;
                    const uint32_t texelColumn = ((u[k] & (sampler.width * 65536 - 1)) >> 16) % sampler.width;
                    const ColorRGBA32& texel = sampler.pixels[texelRow * sampler.width + texelColumn];
                    // Red, green and blue gather in separate bytes of one integer; a weight of 255
                    // on a value of 255 adds 254. This relies on the weights of a pixel adding up
                    // to about 255, as a larger total could carry into the next channel.
                    sum += (weight * texel.r) >> 8;
                    sum += ((weight * texel.g) >> 8) << 8;
                    sum += ((weight * texel.b) >> 8) << 16;
                    u[k] = (u[k] + sampler.stepU) & (sampler.width * 65536 - 1);
                }
                // On a little-endian machine the low byte comes first, so red lands where RGBA32
                // expects it.
                std::memcpy(out + (static_cast<size_t>(row) * r + column) * 4, &sum, 4);
            }
            // The row position moves once per row, after all columns have used it.
            for (SplatSampler& sampler : samplers)
                sampler.v = (sampler.v + sampler.stepV) & (sampler.height * 65536 - 1);
        }
    }
    // The smaller mips are rebuilt from the new pixels before anything is uploaded.
    baseMap->RebuildMipMap();
    if (upload)
        UploadBasemap();
    // Cleared even without an upload, so RecalculateBasemapIfDirty will not send the pixels later;
    // a caller that passed false must call UploadBasemap itself.
    m_BaseMapDirty = false;
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::RecalculateBasemapThreaded()
{
    // The flag sends the creation of a new base map down the factory path and is reset afterwards,
    // so later bakes create it the ordinary way. UploadBasemap has to follow on the main thread.
    m_BakingOffMainThread = true;
    RecalculateBasemap(false);
    m_BakingOffMainThread = false;
}

void SplatDatabase::UploadBasemap()
{
    if (m_PendingBaseMap != nullptr)
    {
        // The ID must be assigned before it is stored in m_BaseMapID. Clearing the pending pointer
        // makes a second call a plain upload.
        Object::AllocateAndAssignInstanceID(m_PendingBaseMap);
        m_BaseMapID = m_PendingBaseMap->GetInstanceID();
        m_PendingBaseMap = nullptr;
    }
    if (Texture2D* baseMap = GetBasemap())
        baseMap->UpdateImageData();
}
