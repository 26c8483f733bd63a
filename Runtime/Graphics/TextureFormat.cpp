// Per-format rules and image sizes.
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>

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
    default: return 0;
    }
}

int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width * GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(TextureFormat format)
{
    return (format >= 1 && format <= 14) || format == kTexFormatRGBAHalf || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

int CalculateImageSize(int width, int height, TextureFormat format)
{
    const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4: return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8: return blocks * 16;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2: return (std::max(width, 16) * std::max(height, 8) * 2 + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: return (std::max(width, 8) * std::max(height, 8) * 4 + 7) / 8;
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1: return (std::max(width, 4) * std::max(height, 4) * 4 + 7) / 8;
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8: return std::max(width, 4) * std::max(height, 4);
    case kTexFormatATF_RGB_DXT1:
    case kTexFormatATF_RGBA_JPG:
    case kTexFormatATF_RGB_JPG: return 0;
    default: break;
    }
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
    {
        static const int kFootprints[6] = {4, 5, 6, 8, 10, 12};
        const int n = kFootprints[(format - kTexFormatASTC_RGB_4x4) % 6];
        return ((width + n - 1) / n) * ((height + n - 1) / n) * 16;
    }
    return height * GetRowBytesFromWidthAndFormat(width, format);
}

bool IsDepthRTFormat(RenderTextureFormat format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}
