// OpenGL ES 3 texture uploads.
#include "Runtime/GfxDevice/opengles30/TexturesGLES30.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns pixel data in memory into GL textures: 2D, cube, 3D and sub-rectangles. A format table
// says how GL stores a format; from it and the device's capabilities an upload goes in as it is,
// as compressed blocks, decompressed to RGBA, or converted to a format GL has. The 2D and cube
// uploads share one loop that walks a packed chain of mip levels, while 3D and sub-image uploads
// carry their own steps. Full uploads end by capping the mip range at the levels given and
// recording the bytes GL received.
enum Kind
{
    kKindNone = 0,
    kKindPlain = 1,
    kKindConvert = 2,
    kKindCompressed = 3,
};

// The kind decides which fields count. A convert row fills just the target; a compressed row
// leaves format and type at 0, because glCompressedTexImage2D takes neither.
struct FormatInfo
{
    Kind kind;
    GLenum internal;
    GLenum internalSRGB;  // 0: the linear one
    GLenum format;
    GLenum type;
    TextureFormat target;  // conversion target
};

FormatInfo GetFormatInfo(TextureFormat format)
{
    // The order has to follow the ASTC run of the TextureFormat enum, since the lookup at the end
    // indexes by distance from its first value.
    static const GLenum kASTC[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,  GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                                    GL_COMPRESSED_RGBA_ASTC_6x6_KHR,  GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                                    GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    switch (format)
    {
    // GL_ALPHA is an unsized format, for which GL wants the internal format and the pixel format
    // to be the same.
    case kTexFormatAlpha8: return {kKindPlain, GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444: return {kKindPlain, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case kTexFormatRGB24: return {kKindPlain, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0};
    case kTexFormatRGBA32: return {kKindPlain, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0};
    // Names just the target; the upload looks up the target's own row for the GL enums.
    case kTexFormatARGB32: return {kKindConvert, 0, 0, 0, 0, kTexFormatRGBA32};
    // Four 32-bit floats with alpha first have no direct form; converted
    // like the other byte orders the GPU lacks.
    case kTexFormatARGBFloat: return {kKindConvert, 0, 0, 0, 0, kTexFormatRGBA32};
    case kTexFormatRGB565: return {kKindPlain, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case kTexFormatBGR24: return {kKindConvert, 0, 0, 0, 0, kTexFormatRGB24};
    // OpenGL ES 3 has no BGRA storage of its own: converted like ARGB32.
    case kTexFormatBGRA32: return {kKindConvert, 0, 0, 0, 0, kTexFormatRGBA32};
    case kTexFormatAlphaLum16: return {kKindPlain, GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0};
    case kTexFormatDXT1:
        return {kKindCompressed, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, 0};
    case kTexFormatDXT3:
        return {kKindCompressed, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 0};
    case kTexFormatDXT5:
        return {kKindCompressed, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 0};
    case kTexFormatPVRTC_RGB2: return {kKindCompressed, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0, 0};
    case kTexFormatPVRTC_RGBA2: return {kKindCompressed, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0, 0};
    case kTexFormatPVRTC_RGB4: return {kKindCompressed, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0, 0};
    case kTexFormatPVRTC_RGBA4: return {kKindCompressed, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0, 0};
    // ETC2 is a superset of ETC1, so ETC1 blocks can be uploaded under the ETC2 RGB name.
    case kTexFormatETC_RGB4: return {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
    case kTexFormatATC_RGB4: return {kKindCompressed, GL_ATC_RGB_AMD, 0, 0, 0, 0};
    case kTexFormatATC_RGBA8: return {kKindCompressed, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0, 0};
    case 37: return {kKindPlain, GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
    case kTexFormatEAC_R: return {kKindCompressed, GL_COMPRESSED_R11_EAC, 0, 0, 0, 0};
    case kTexFormatEAC_R_SIGNED: return {kKindCompressed, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, 0, 0};
    case kTexFormatEAC_RG: return {kKindCompressed, GL_COMPRESSED_RG11_EAC, 0, 0, 0, 0};
    case kTexFormatEAC_RG_SIGNED: return {kKindCompressed, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 0, 0};
    case kTexFormatETC2_RGB: return {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
    case kTexFormatETC2_RGBA1: return {kKindCompressed, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 0, 0};
    case kTexFormatETC2_RGBA8: return {kKindCompressed, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, 0, 0};
    default: break;
    }
    // The remainder folds the RGB and RGBA variants onto one table, as GL has one enum per block
    // size. A format 8 past the first gives 8 % 6 = 2, the 6x6 entry.
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return {kKindCompressed, kASTC[(format - kTexFormatASTC_RGB_4x4) % 6], 0, 0, 0, 0};
    return {kKindNone, 0, 0, 0, 0, 0};
}

// Kept apart from Kind because compressed data splits in two by what the device supports, which
// the table cannot tell.
enum class Path
{
    kPlain,
    kCompressed,
    kDecompress,
    kConvert,
};

// How a format is uploaded, with the console lines of the decision.
Path Decide(TextureFormat format, const FormatInfo& info)
{
    if (info.kind == kKindCompressed)
    {
        // The range test has to come first: the format indexes the capability array, and a value
        // past its end must not be read.
        if (format < kTexFormatCount && gGraphicsCaps.supportsTextureFormat[format])
            return Path::kCompressed;
        printf_console("WARNING: %s compressed texture format not supported, decompressing!\n",
                       GetCompressedTextureFormatName(format));
        return Path::kDecompress;
    }
    if (info.kind == kKindConvert)
    {
        printf_console("WARNING: no native support for texture format %d, converting to %d!\n", static_cast<int>(format),
                       static_cast<int>(info.target));
        return Path::kConvert;
    }
    // A format of kKindNone would end up here too, so the callers run IsUploadable before this.
    return Path::kPlain;
}

GLenum InternalFormat(const FormatInfo& info, bool sRGB)
{
    // RGBA32 gives GL_SRGB8_ALPHA8 with sRGB set and GL_RGBA8 without; RGB565 has no sRGB form and
    // gives GL_RGB565 both ways.
    return sRGB && info.internalSRGB != 0 ? info.internalSRGB : info.internal;
}

// Uploads levels of one image (a 2D texture or one cube face) on target;
// returns the bytes uploaded.
size_t UploadPyramid(GLenum target, TextureFormat format, const FormatInfo& info, Path path, bool sRGB, int width,
                     int height, int levels, const uint8_t* data)
{
    // Counts the bytes handed to GL, after decompression or conversion, not the size of the
    // source.
    size_t total = 0;
    std::vector<uint8_t> scratch;
    // Sized once for the largest level, rounded up to whole 4x4 blocks at four bytes per pixel:
    // 10x6 becomes 12x8, which is 384 bytes. Smaller levels reuse it.
    if (path == Path::kDecompress)
        scratch.resize(static_cast<size_t>((width + 3) & ~3) * ((height + 3) & ~3) * 4);
    // The GL enums of the conversion target; the other paths leave this empty and do not read it.
    const FormatInfo converted = path == Path::kConvert ? GetFormatInfo(info.target) : FormatInfo{};
    for (int level = 0; level < levels; ++level)
    {
        // A side stops at 1 while the other goes on shrinking: 8x2 is followed by 4x1, 2x1 and
        // 1x1.
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const int size = CalculateImageSize(w, h, format);
        switch (path)
        {
        case Path::kPlain:
            gGL.glTexImage2D(target, level, static_cast<GLint>(InternalFormat(info, sRGB)), w, h, 0, info.format,
                             info.type, data);
            total += static_cast<size_t>(size);
            break;
        case Path::kCompressed:
            // The size has to be the exact byte count of the blocks for w and h, or GL rejects the
            // call.
            gGL.glCompressedTexImage2D(target, level, InternalFormat(info, sRGB), w, h, 0, size, data);
            total += static_cast<size_t>(size);
            break;
        case Path::kConvert:
        {
            const int rowBytes = GetRowBytesFromWidthAndFormat(w, info.target);
            // Assigned anew per level, so the buffer fits the level and starts from zeros, not
            // from the previous level's pixels.
            scratch.assign(static_cast<size_t>(rowBytes) * h + 16, 0);
            ImageReference destination(w, h, rowBytes, info.target, scratch.data());
            destination.BlitImage(ImageReference(w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                                                 const_cast<uint8_t*>(data)));
            gGL.glTexImage2D(target, level, static_cast<GLint>(InternalFormat(converted, sRGB)), w, h, 0,
                             converted.format, converted.type, scratch.data());
            total += static_cast<size_t>(rowBytes) * h;
            break;
        }
        case Path::kDecompress:
        {
            // A level smaller than a block still takes a whole one: a width of 2 is raised to 4,
            // and 5 to 8.
            const int raisedWidth = (w + 3) & ~3, raisedHeight = (h + 3) & ~3;
            std::fill(scratch.begin(), scratch.end(), 0);
            // A failure is logged and the upload goes on with what the buffer holds, so the level
            // exists and the mip chain has no gap.
            if (!DecompressNativeTextureFormat(format, w, h, data, raisedWidth, raisedHeight, scratch.data()))
            {
                char message[64];
                std::snprintf(message, sizeof(message), "Decompressing level %d failed!", level);
                ErrorString(message);
            }
            // The decoder writes rows of the raised width; the upload reads
            // rows of the level width.
            gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, raisedWidth);
            gGL.glTexImage2D(target, level, static_cast<GLint>(sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8), w, h, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, scratch.data());
            // The row length is context state; left set, it would skew later uploads. 0 means rows
            // as long as the image is wide.
            gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            total += static_cast<size_t>(raisedWidth) * raisedHeight * 4;
            break;
        }
        }
        // Moves on by the level's size in the source format, even when GL received a converted or
        // decompressed copy.
        data += size;
    }
    return total;
}

// A format without a GL form is not uploaded (GL would refuse it).
bool IsUploadable(TextureFormat format, const FormatInfo& info)
{
    if (info.kind != kKindNone)
        return true;
    char message[64];
    std::snprintf(message, sizeof(message), "Format not supported: %u!", static_cast<unsigned>(format));
    ErrorString(message);
    return false;
}

bool IsSRGB(TextureColorSpace colorSpace, const FormatInfo& info)
{
    // A format with no sRGB form in the table counts as linear whatever the color space. ETC2 data
    // that has to be decompressed is therefore stored as GL_RGBA8, while DXT5 can become
    // GL_SRGB8_ALPHA8.
    return (colorSpace == 1 || colorSpace == 2) && info.internalSRGB != 0;
}
} // namespace

const char* GetCompressedTextureFormatName(TextureFormat format)
{
    // The range tests rely on the formats of one family being neighbors in the enum. The name goes
    // into the console warning of Decide.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        return "PVRTC";
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        return "DXT";
    // Named by what the data is, although the table uploads it under the ETC2 enum.
    if (format == kTexFormatETC_RGB4)
        return "ETC1";
    if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        return "ATC";
    if (format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED)
        return "EAC";
    if (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8)
        return "ETC2";
    return "UNKNOWN";
}

void UploadTexture2DGLES3(TextureID texture, TextureDimension dimension, const uint8_t* data, int width, int height,
                          TextureFormat format, int mipCount, uint32_t, int skipMipLevels, TextureColorSpace colorSpace)
{
    const FormatInfo info = GetFormatInfo(format);
    // Refused before the upload begins, so no level is replaced and no memory is recorded.
    if (!IsUploadable(format, info))
        return;
    const Path path = Decide(format, info);
    BeginTextureUploadGLES(texture, dimension);
    // The last level is kept however many are to be skipped: with 5 levels a skip of 9 becomes 4,
    // and a negative skip becomes 0.
    const int skip = std::max(0, std::min(mipCount - 1, skipMipLevels));
    for (int level = 0; level < skip; ++level)
    {
        // The skipped levels are still in the data, so the pointer steps over them at their
        // original sizes.
        data += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
    }
    // The first kept level becomes GL level 0. A 256x64 texture with 9 levels and a skip of 2
    // starts at 64x16 and has 7 levels left.
    const int baseWidth = std::max(width >> skip, 1), baseHeight = std::max(height >> skip, 1);
    const int levels = mipCount - skip;
    const size_t total = UploadPyramid(GL_TEXTURE_2D, format, info, path, IsSRGB(colorSpace, info), baseWidth,
                                       baseHeight, levels, data);
    // GL expects a chain down to 1x1 by default. Without this cap, a texture that stops earlier is
    // incomplete and does not sample properly with mip filters.
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    RegisterTextureMemory(texture, total);
}

void UploadTextureCubeGLES3(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                            int mipCount, uint32_t, TextureColorSpace colorSpace)
{
    const FormatInfo info = GetFormatInfo(format);
    if (!IsUploadable(format, info))
        return;
    const Path path = Decide(format, info);
    BeginTextureUploadGLES(texture, kTexDimCUBE);
    size_t total = 0;
    // The faces lie faceDataSize bytes apart, each with its own mip chain, so face 3 starts at 3 *
    // faceDataSize. The cast widens the product before it can overflow an int.
    for (int face = 0; face < 6; ++face)
        total += UploadPyramid(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, format, info, path, IsSRGB(colorSpace, info), size,
                               size, mipCount, data + static_cast<size_t>(face) * faceDataSize);
    gGL.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    RegisterTextureMemory(texture, total);
}

void UploadTextureSubData2DGLES3(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, TextureFormat format, TextureColorSpace)
{
    // Binding a texture without a GL name binds nothing: the sub-image
    // would land in whatever the active unit holds.
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
        return;
    const FormatInfo info = GetFormatInfo(format);
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    // Rows are read without padding. Three RGB24 pixels take 9 bytes; under GL's default alignment
    // of 4 it would step 12 bytes per row.
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (info.kind == kKindCompressed)
    {
        // The same test as in Decide, without its console line. The two have to agree, because the
        // sub-image must suit the storage that the full upload chose.
        if (format < kTexFormatCount && gGraphicsCaps.supportsTextureFormat[format])
        {
            gGL.glCompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, info.internal,
                                          CalculateImageSize(width, height, format), data);
            return;
        }
        const int raisedWidth = (width + 3) & ~3, raisedHeight = (height + 3) & ~3;
        std::vector<uint8_t> scratch(static_cast<size_t>(raisedWidth) * raisedHeight * 4, 0);
        // As in the full upload, a failure is logged and the zero-filled buffer is still sent,
        // with whatever the decoder wrote to it.
        if (!DecompressNativeTextureFormat(format, width, height, data, raisedWidth, raisedHeight, scratch.data()))
            ErrorString("Decompressing texture data failed!");
        gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, raisedWidth);
        // RGBA bytes match the storage UploadPyramid creates when it decompresses.
        gGL.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
        gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    if (info.kind == kKindConvert)
    {
        // The texture was stored in the target format, so format and type come from the target's
        // row, not from the source's.
        const FormatInfo converted = GetFormatInfo(info.target);
        const int rowBytes = GetRowBytesFromWidthAndFormat(width, info.target);
        std::vector<uint8_t> scratch(static_cast<size_t>(rowBytes) * height + 16, 0);
        ImageReference destination(width, height, rowBytes, info.target, scratch.data());
        destination.BlitImage(ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                                             const_cast<uint8_t*>(data)));
        gGL.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, converted.format, converted.type,
                            scratch.data());
        return;
    }
    // A format of kKindNone falls through here: nothing is uploaded and nothing is logged.
    if (info.kind == kKindPlain)
        gGL.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, info.format, info.type, data);
}

void UploadTexture3DGLES3(TextureID texture, const uint8_t* data, int, int width, int height, int depth,
                          TextureFormat format, int mipCount, uint32_t)
{
    const FormatInfo info = GetFormatInfo(format);
    if (info.kind == kKindConvert)
        printf_console("WARNING: no native support for texture format %d, converting to %d!\n", static_cast<int>(format),
                       static_cast<int>(info.target));
    BeginTextureUploadGLES(texture, kTexDim3D);
    // Volumes have no decompression path, so a compressed format ends here even if the device
    // supports it for 2D textures.
    if (info.kind == kKindCompressed || info.kind == kKindNone)
    {
        ErrorString(info.kind == kKindCompressed ? "Compressed 3D textures are not supported!"
                                                 : "Format not supported for 3D textures!");
        return;
    }
    // One row then drives the GL call for both cases: ARGB32 uploads with the enums of RGBA32.
    const FormatInfo upload = info.kind == kKindConvert ? GetFormatInfo(info.target) : info;
    size_t total = 0;
    std::vector<uint8_t> scratch;
    for (int level = 0; level < mipCount; ++level)
    {
        const int sourceRow = GetRowBytesFromWidthAndFormat(width, format);
        // Measured in the source format, as it is also the step to the next level in the data.
        const size_t levelBytes = static_cast<size_t>(sourceRow) * height * depth;
        const uint8_t* pixels = data;
        if (info.kind == kKindConvert)
        {
            const int targetRow = GetRowBytesFromWidthAndFormat(width, info.target);
            scratch.assign(static_cast<size_t>(targetRow) * height * depth + 16, 0);
            // A blit covers one 2D image, so the volume is converted slice by slice. Slices lie
            // targetRow * height bytes apart in the buffer and sourceRow * height apart in the
            // source.
            for (int slice = 0; slice < depth; ++slice)
            {
                ImageReference destination(width, height, targetRow, info.target,
                                           scratch.data() + static_cast<size_t>(slice) * targetRow * height);
                destination.BlitImage(ImageReference(width, height, sourceRow, format,
                                                     const_cast<uint8_t*>(data) + static_cast<size_t>(slice) * sourceRow * height));
            }
            pixels = scratch.data();
            // Converted levels count at their size in the target format, which is what GL
            // receives.
            total += static_cast<size_t>(targetRow) * height * depth;
        }
        else
            total += levelBytes;
        gGL.glTexImage3D(GL_TEXTURE_3D, level, static_cast<GLint>(upload.internal), width, height, depth, 0, upload.format,
                         upload.type, pixels);
        data += levelBytes;
        // Depth halves along with the sides, unlike the slices of an array: 8x4x2 is followed by
        // 4x2x1 and 2x1x1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
    gGL.glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    RegisterTextureMemory(texture, total);
}
