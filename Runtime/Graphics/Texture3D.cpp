// Texture3D: volume data, its mip chain and upload.
#include "Runtime/Graphics/Texture3D.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Negative sides are turned away before the cast: INT_MIN would become 2147483648, which is a
// power of two.
bool IsPow2Side(int value)
{
    return value >= 0 && IsPowerOfTwo(static_cast<uint32_t>(value));
}
} // namespace

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    Texture3D::MainThreadCleanup();
}

// The device texture and the memory copy go before the base class cleanup. Both helpers leave a
// cleared state behind, so calling them again does nothing.
bool Texture3D::MainThreadCleanup()
{
    DeleteGfxTexture();
    FreeData();
    return Texture::MainThreadCleanup();
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

// Only the pointer is cleared. The sides and m_DataSize keep their values, so a null m_Data is
// what tells the other methods that there is no data.
void Texture3D::FreeData()
{
    if (m_Data != nullptr)
        VX_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
}

void Texture3D::DeleteGfxTexture()
{
    if (m_TextureUploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    // Cleared even when there is no device, so that the next UploadTexture passes flag 1 again.
    m_TextureUploaded = false;
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
}

// Sums the bytes of the first `levels` levels, which is also the offset where level `levels`
// starts. Each side halves per level and stops at 1: 4x2x1 at 4 bytes a texel with 3 levels gives
// 32 + 8 + 4 = 44. The sum is 64-bit because 1024x1024x1024 at 4 bytes is already 2^32.
uint64_t Texture3D::CalculateMipOffset3D(int width, int height, int depth, TextureFormat format, int levels)
{
    uint64_t size = 0;
    const uint64_t bytes = static_cast<uint64_t>(GetBytesFromTextureFormat(format));
    for (int level = 0; level < levels; ++level)
        size += bytes * static_cast<uint64_t>(std::max(1, width >> level)) *
                static_cast<uint64_t>(std::max(1, height >> level)) * static_cast<uint64_t>(std::max(1, depth >> level));
    return size;
}

bool Texture3D::ValidateReadData(unsigned dataSize) const
{
    std::string problem;
    const bool sides = IsPow2Side(m_Width) && IsPow2Side(m_Height) && IsPow2Side(m_Depth) && m_Width <= kMaxSide &&
                       m_Height <= kMaxSide && m_Depth <= kMaxSide;
    if (!sides)
        problem = "sides that are not powers of two up to 1024";
    else if (m_Format > kTexFormatAlphaLum16 || !IsValidTextureFormat(m_Format))
        problem = "an invalid format";
    else
    {
        const int levels = m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
        // A zero side must expect zero bytes; the size sum would clamp it to 1 and count texels
        // for it. The int product cannot overflow, since the sides were limited above.
        const uint64_t expected =
            m_Width * m_Height * m_Depth == 0 ? 0 : CalculateMipOffset3D(m_Width, m_Height, m_Depth, m_Format, levels);
        // Both the stored size field and the byte count that came with the data must match the
        // computed size.
        if (expected != m_DataSize || expected != dataSize)
            problem = Format("%u bytes of data where its sides and format need %llu", dataSize,
                             static_cast<unsigned long long>(expected));
    }
    if (problem.empty())
        return true;
    ErrorStringForObject(Format("Texture3D '%s' is refused: its stored data has %s", GetName(), problem.c_str()), *this);
    return false;
}

// Everything that can fail comes before the old contents are released, so a false return leaves
// the previous data, fields and device texture as they were.
bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipmap)
{
    if (!IsPow2Side(width) || !IsPow2Side(height) || !IsPow2Side(depth) || width == 0 || height == 0 || depth == 0)
    {
        ErrorStringForObject("Texture3D has non-power of two size", *this);
        return false;
    }
    if (format > kTexFormatAlphaLum16 || !IsValidTextureFormat(format))
    {
        ErrorStringForObject("Invalid texture format for Texture3D", *this);
        return false;
    }
    if (width > kMaxSide || height > kMaxSide || depth > kMaxSide)
    {
        ErrorStringForObject("Texture3D has out of range width / height / depth", *this);
        return false;
    }
    const int levels = mipmap ? CalculateMipMapCount3D(width, height, depth) : 1;
    const uint64_t size = CalculateMipOffset3D(width, height, depth, format, levels);
    // One texel more than the data is allocated and filled, but m_DataSize leaves it out: 2x2x2 at
    // 4 bytes without mips stores 32 and allocates 36.
    const size_t slack = GetBytesFromTextureFormat(format);
    // m_DataSize is unsigned, so a larger volume is refused, here without a logged error.
    if (size + slack > std::numeric_limits<uint32_t>::max())
        return false;
    uint8_t* data = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemTexture, static_cast<size_t>(size) + slack, 32));
    if (data == nullptr)
        return false;
    // The new texels hold this filler, not black or clear, until the caller writes them.
    std::memset(data, 0xCD, static_cast<size_t>(size) + slack);
    DeleteGfxTexture();
    FreeData();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipmap;
    m_Data = data;
    m_DataSize = static_cast<unsigned>(size);
    SetTexelSize(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    return true;
}

bool Texture3D::UploadTexture(bool dontUseSubImage)
{
    if (!IsGfxDevice() || !gGraphicsCaps.has3DTexture || m_Data == nullptr)
        return false;
    const TextureID texture = GetTextureID();
    // Must be read before m_TextureUploaded is set below: the first upload, or one after
    // DeleteGfxTexture, passes 1 even if the caller asked for false.
    const uint32_t flags = (dontUseSubImage || !m_TextureUploaded) ? 1u : 0u;
    GetGfxDevice().UploadTexture3D(texture, m_Data, static_cast<int>(m_DataSize), m_Width, m_Height, m_Depth, m_Format,
                                   CountMipmaps(), flags);
    RegisterTextureID(texture, this);
    ApplySettings();
    m_TextureUploaded = true;
    return true;
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_Data == nullptr)
        return;
    UploadTexture(false);
}

// The memory copy stays, so a later UploadTexture can create the device texture again.
void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

void Texture3D::UpdateImageData(bool rebuildMipMaps)
{
    // The mip levels are rebuilt first so that the upload sends them. If the rebuild is refused,
    // the data is still uploaded as it stands.
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringForObject("Rebuilding mipmaps of compressed textures is not supported", *this);
        return;
    }
    // Works in place: the lower levels are written behind level 0 in m_Data, which InitTexture
    // sized for the whole chain when m_MipMap is set.
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

bool Texture3D::ExtractImage(ImageReference* image, int) const
{
    if (m_Data == nullptr || image == nullptr)
        return false;
    // The view points straight into m_Data and covers only the first width x height texels, so the
    // image gets the first depth slice of level 0, scaled to its own size. The image index is
    // ignored.
    const ImageReference slice(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, m_Format), m_Format, m_Data);
    image->BlitImage(slice, ImageReference::BLIT_BILINEAR_SCALE);
    return true;
}
