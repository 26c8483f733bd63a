// The texture format numbers shared by the serialized files, the texture
// classes and the graphics device, with their per-format rules (bytes per
// pixel, which are block compressed) and the image size arithmetic; and the
// separate numbering of render-texture formats and depth buffer formats.
#pragma once

#include <cstdint>

typedef uint32_t TextureFormat;

enum : TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlphaLum16 = 9,  // 16 bits without a channel layout
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRGBAHalf = 17,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatATF_RGB_DXT1 = 38,
    kTexFormatATF_RGBA_JPG = 39,
    kTexFormatATF_RGB_JPG = 40,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,  // 48-53: 4x4, 5x5, 6x6, 8x8, 10x10, 12x12
    kTexFormatASTC_RGBA_4x4 = 54, // 54-59: the same footprints
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatCount = 60
};

typedef int RenderTextureFormat;

enum : RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatA2R10G10B10 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGB64 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatCount = 20
};

typedef int DepthBufferFormat;

enum : DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// Bytes per pixel of the uncompressed formats; 0 for the others.
int GetBytesFromTextureFormat(TextureFormat format);
// The largest pixel of any format: the slack kept behind image buffers.
inline int GetMaxBytesPerPixel(TextureFormat) { return 16; }
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
bool IsValidTextureFormat(TextureFormat format);
// 10-12, 30-36 and 38-59.
bool IsCompressedTextureFormat(TextureFormat format);
// The multiple that allowed texture sizes are raised to (4 for the block
// formats that need whole blocks, else 1).
int GetTextureSizeAllowedMultiple(TextureFormat format);
// The smallest mip extent the device accepts (16 and 8 for PVRTC).
int GetMinimumTextureMipSizeForFormat(TextureFormat format);
// Bytes of the 4x4 blocks of a block-compressed format: 8 or 16.
int GetBlockBytesFromTextureFormat(TextureFormat format);

// One image of one mip level, in bytes.
int CalculateImageSize(int width, int height, TextureFormat format);
// The same with 24-bit formats counted at 4 bytes, as devices store them.
int CalculateImageSizeForTypicalGPU(int width, int height, TextureFormat format);
// 1 + the highest set bit of the largest side; 0 for (0, 0, 0).
int CalculateMipMapCount3D(int width, int height, int depth);
// Bytes before level `levels` of one image's mip chain.
int CalculateMipMapOffset(int width, int height, TextureFormat format, int levels);
// Bytes of one image's whole mip chain.
int CalculateImageMipMapSize(int width, int height, TextureFormat format);
// The index of the highest set bit; -1 for 0.
int HighestBitIndex(uint32_t value);
// In line: every GUI draw asks it of its texture's sides.
inline bool IsPowerOfTwo(uint32_t value) { return (value & (value - 1)) == 0; }
// The smallest power of two not below value (1 for 0).
uint32_t NextPowerOfTwo(uint32_t value);

// Render-texture formats 1 and 3.
bool IsDepthRTFormat(RenderTextureFormat format);
// Render-texture formats 2, 13 and 15, and the depth formats.
bool IsHalfRTFormat(RenderTextureFormat format);
