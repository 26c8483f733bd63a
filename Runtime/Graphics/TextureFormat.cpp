// Per-format rules and image sizes.
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// Classifies texture and render-texture format numbers and works out how many bytes images and mip
// chains take. Nothing here keeps state: the switch tables and range tests answer from the number
// alone, so a new format has to be entered in each one it concerns. The size functions all go
// through ImageSize64, which works in 64 bits, and Saturate brings the result back to int. The
// chain functions add up its results level by level.
int GetBytesFromTextureFormat(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatAlphaLum16:
    case kTexFormatRGBA4444: return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24: return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32: return 4;
    case kTexFormatRGBAHalf: return 8;
    case kTexFormatARGBFloat: return 16;
    // Block-compressed and unknown numbers end here, so row bytes and the uncompressed size come
    // out as 0 for them.
    default: return 0;
    }
}

int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width * GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(TextureFormat format)
{
    // The numbers have gaps (0, 15, 16, 18-29, 37). The type is unsigned, so a negative number
    // from a file becomes huge and fails too.
    return (format >= 1 && format <= 14) || format == kTexFormatRGBAHalf || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

int GetTextureSizeAllowedMultiple(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatATC_RGBA8: return 4;
    // The range covers EAC and ETC2 (41-47). PVRTC and ASTC get 1, like the uncompressed formats.
    default: return format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8 ? 4 : 1;
    }
}

int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2: return 16;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: return 8;
    default: return GetTextureSizeAllowedMultiple(format);
    }
}

int GetBlockBytesFromTextureFormat(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1: return 8;
    // Uncompressed formats land here as well, so 16 means something only once the format is known
    // to be block compressed.
    default: return 16;
    }
}

namespace
{
// Sizes of sides that no valid texture has (files and scripts hand in any
// int) saturate instead of wrapping: a caller that compares the result with
// the bytes it holds then refuses the data.
int Saturate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

int64_t ImageSize64(int64_t width, int64_t height, TextureFormat format)
{
    const int64_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4: return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8: return blocks * 16;
    case kTexFormatPVRTC_RGB2:
    // Small mips are raised to a minimum extent: a 4x4 level counts as 16x8, which is 32 bytes.
    case kTexFormatPVRTC_RGBA2: return (std::max<int64_t>(width, 16) * std::max<int64_t>(height, 8) * 2 + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: return (std::max<int64_t>(width, 8) * std::max<int64_t>(height, 8) * 4 + 7) / 8;
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    // A 2x2 mip counts as 4x4: (16 * 4 + 7) / 8 = 8 bytes, one whole block.
    case kTexFormatETC2_RGBA1: return (std::max<int64_t>(width, 4) * std::max<int64_t>(height, 4) * 4 + 7) / 8;
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8: return std::max<int64_t>(width, 4) * std::max<int64_t>(height, 4);
    case kTexFormatATF_RGB_DXT1:
    case kTexFormatATF_RGBA_JPG:
    case kTexFormatATF_RGB_JPG: return 0;
    default: break;
    }
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
    {
        static const int kFootprints[6] = {4, 5, 6, 8, 10, 12};
        // The RGB and RGBA ranges list the same six footprints in the same order, so 51 and 57
        // both give index 3, 8x8. A 10x10 level then takes 2 * 2 blocks, 64 bytes.
        const int64_t n = kFootprints[(format - kTexFormatASTC_RGB_4x4) % 6];
        return ((width + n - 1) / n) * ((height + n - 1) / n) * 16;
    }
    return height * width * GetBytesFromTextureFormat(format);
}
} // namespace

int CalculateImageSize(int width, int height, TextureFormat format)
{
    return Saturate(ImageSize64(width, height, format));
}

int CalculateImageSizeForTypicalGPU(int width, int height, TextureFormat format)
{
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        format = kTexFormatARGB32;
    return CalculateImageSize(width, height, format);
}

int HighestBitIndex(uint32_t value)
{
    int index = -1;
    while (value != 0)
    {
        value >>= 1;
        ++index;
    }
    return index;
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    // Stops at the top bit, as one more shift would give 0 and the loop would never end. Larger
    // values are returned unchanged.
    while (result < value && result != 0x80000000u)
        result <<= 1;
    return result < value ? value : result;
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    const int largest = std::max(std::max(width, height), depth);
    // A 100x50 image has highest bit 6, so 7 levels. Negative sides count as 0.
    return 1 + HighestBitIndex(static_cast<uint32_t>(std::max(largest, 0)));
}

int CalculateMipMapOffset(int width, int height, TextureFormat format, int levels)
{
    if (width == 0 || height == 0 || levels <= 0)
        return 0;
    int64_t offset = 0;
    // Leaves the loop once the sum passes the int range, since Saturate caps it anyway. For 4x4
    // RGBA32, levels = 2 gives 64 + 16 = 80, where the 1x1 level starts.
    for (int level = 0; level < levels && offset <= std::numeric_limits<int32_t>::max(); ++level)
    {
        // Shifting an int by 32 or more is undefined, hence the cap; sides stay at least 1.
        const int shift = std::min(level, 31);
        offset += ImageSize64(std::max(1, width >> shift), std::max(1, height >> shift), format);
    }
    return Saturate(offset);
}

int CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

bool IsDepthRTFormat(RenderTextureFormat format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

// Depth formats pass here too, so code that tells colour from depth needs IsDepthRTFormat.
bool IsHalfRTFormat(RenderTextureFormat format)
{
    return format == kRTFormatARGBHalf || format == kRTFormatRGHalf || format == kRTFormatRHalf ||
           IsDepthRTFormat(format);
}
