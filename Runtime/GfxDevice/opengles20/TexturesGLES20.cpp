// OpenGL ES 2 texture uploads and read-back.
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Sends 2D and cube textures to OpenGL ES 2 and reads pixels of the active render target back into
// an image. A full upload first settles which format GL will receive, from the format table and
// the device's capabilities, then binds the texture and walks the mip chain, preparing and sending
// one level at a time. Levels that need converting or decoding pass through one scratch vector
// reused for the whole upload, so a prepared level must reach GL before the next is prepared.
// Partial updates create no storage and need a texture that already has a GL name. The constant
// marks table fields without a GL value; callers must test for it before casting to GLenum.
const int kMissing = -1;

// One row of the format table. The GL values are plain ints so that they can hold kMissing. A
// missing linear value means the format cannot be uploaded as it is, and the fallback then names
// the format to convert to.
struct FormatEntry
{
    int linear;
    int sRGB;
    int type;
    TextureFormat fallback;  // 0: RGBA32
};

FormatEntry GetFormatEntry(TextureFormat format)
{
    // Block-compressed rows have no type because glCompressedTexImage2D takes none. Rows with a
    // linear but no sRGB value are uploaded in the linear form even when sRGB is asked for, as the
    // callers pick sRGB only when it is present.
    switch (format)
    {
    case kTexFormatAlpha8: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case kTexFormatRGB24: return {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0};
    case kTexFormatRGBA32: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0};
    case kTexFormatARGB32: return {kMissing, kMissing, kMissing, kTexFormatRGBA32};
    case kTexFormatRGB565: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case kTexFormatBGR24: return {kMissing, kMissing, kMissing, kTexFormatRGB24};
    case kTexFormatAlphaLum16: return {kMissing, kMissing, kMissing, kTexFormatAlpha8};
    case kTexFormatDXT1: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, kMissing, 0};
    case kTexFormatDXT3:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, kMissing, 0};
    case kTexFormatDXT5:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, kMissing, 0};
    case kTexFormatBGRA32: return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
    case kTexFormatPVRTC_RGB2: return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kMissing, kMissing, 0};
    case kTexFormatPVRTC_RGBA2: return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kMissing, kMissing, 0};
    case kTexFormatPVRTC_RGB4: return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kMissing, kMissing, 0};
    case kTexFormatPVRTC_RGBA4: return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kMissing, kMissing, 0};
    case kTexFormatETC_RGB4: return {GL_ETC1_RGB8_OES, kMissing, kMissing, 0};
    case kTexFormatATC_RGB4: return {GL_ATC_RGB_AMD, kMissing, kMissing, 0};
    case kTexFormatATC_RGBA8: return {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, kMissing, kMissing, 0};
    // Four 32-bit floats per pixel (alpha first) have no OpenGL ES 2 form:
    // they are converted like the other missing formats.
    default: return {kMissing, kMissing, kMissing, 0};
    }
}

bool IsCompressedForGLES2(TextureFormat format)
{
    // Works on ranges of enumerator values, so renumbering or inserting formats can change the
    // answer; 37 lies between the two numeric ranges and counts as uncompressed. The answer
    // decides both which GL upload call is used and whether an unsupported format is block-decoded
    // or just converted.
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

// The internal format of a plain upload. The Apple form of the BGRA
// extension takes RGBA storage; the EXT and IMG forms require BGRA storage.
GLint InternalFormatFor(TextureFormat format, GLenum glFormat)
{
    // Only the storage format changes here. The caller still passes BGRA as the pixel format of
    // the data, so the bytes need no swapping.
    if (format == kTexFormatBGRA32 && QueryExtension("GL_APPLE_texture_format_BGRA8888"))
        return GL_RGBA;
    return static_cast<GLint>(glFormat);
}

void PrintDecompressWarning(TextureFormat format)
{
    // Relies on the PVRTC and the DXT enumerators each being contiguous. Compressed formats
    // outside the four families named here are decompressed without a message.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        printf_console("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        printf_console("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format == kTexFormatETC_RGB4)
        printf_console("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        printf_console("WARNING: ATC texture format is not supported, decompressing texture\n");
}

// Decompresses one level into RGBA32 rows of width pixels. The decoder
// writes rows of the size raised to 4; levels it cannot decode stay at
// the defined value the scratch was cleared to.
void DecompressLevel(TextureFormat format, const uint8_t* source, int width, int height, std::vector<uint8_t>& scratch)
{
    const int raisedWidth = std::max(width, 4), raisedHeight = std::max(height, 4);
    // Clearing on each call matters because the vector is reused: without it, a level the decoder
    // cannot handle would show the pixels of the level before.
    scratch.assign(static_cast<size_t>(raisedWidth) * raisedHeight * 4, 0);
    DecompressNativeTextureFormat(format, width, height, source, raisedWidth, raisedHeight, scratch.data());
    // Closes the gaps the decoder leaves in rows narrower than 4 pixels, since the upload expects
    // tightly packed rows. With width 2, row 1 moves from byte 16 to byte 8 and row 2 from 32 to
    // 16. Going upwards keeps a row from being overwritten before it is moved, and memmove allows
    // for overlap. Row 0 is already in place, and a raised height only adds rows at the end.
    if (raisedWidth != width)
        for (int row = 1; row < height; ++row)
            std::memmove(scratch.data() + static_cast<size_t>(row) * width * 4,
                         scratch.data() + static_cast<size_t>(row) * raisedWidth * 4, static_cast<size_t>(width) * 4);
}

void ConvertLevel(TextureFormat from, TextureFormat to, const uint8_t* source, int width, int height,
                  std::vector<uint8_t>& scratch)
{
    // Resizes and clears scratch before reading the source, so source must not point into the same
    // vector.
    scratch.assign(static_cast<size_t>(GetRowBytesFromWidthAndFormat(width, to)) * height + 16, 0);
    ImageReference destination(width, height, GetRowBytesFromWidthAndFormat(width, to), to, scratch.data());
    ImageReference sourceImage(width, height, GetRowBytesFromWidthAndFormat(width, from), from,
                               const_cast<uint8_t*>(source));
    destination.BlitImage(sourceImage);
}

// Uploads one prepared level; false when the format has no GL form.
bool UploadLevel(GLenum target, int level, TextureFormat uploadFormat, bool compressed, bool sRGB, int width,
                 int height, const uint8_t* data, bool logMissing)
{
    if (compressed)
    {
        // The byte count is worked out from the upload format and the level's size, not from the
        // length of the caller's buffer, so data must hold at least that many bytes.
        GLenum glFormat = 0;
        int size = 0;
        GetCompressedTextureFormat(uploadFormat, sRGB, width, height, &glFormat, &size);
        gGL.glCompressedTexImage2D(target, level, glFormat, width, height, 0, size, data);
        return true;
    }
    const FormatEntry entry = GetFormatEntry(uploadFormat);
    // Prefers the sRGB form when asked for and available, otherwise the linear one. RGB565, for
    // instance, lists GL_RGB for both, so the flag makes no difference to it.
    const int glFormat = sRGB && entry.sRGB != kMissing ? entry.sRGB : entry.linear;
    if (glFormat == kMissing)
    {
        if (logMissing)
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Format not supported: %u!", uploadFormat);
            ErrorString(message);
        }
        return false;
    }
    gGL.glTexImage2D(target, level, InternalFormatFor(uploadFormat, static_cast<GLenum>(glFormat)), width, height, 0,
                     static_cast<GLenum>(glFormat), static_cast<GLenum>(entry.type), data);
    return true;
}

// A level of the upload format from the source level: as is, converted or
// decompressed.
const uint8_t* PrepareLevel(TextureFormat format, TextureFormat uploadFormat, bool decompress, bool swapDXT,
                            const uint8_t* source, int width, int height, std::vector<uint8_t>& scratch)
{
    if (decompress)
    {
        DecompressLevel(format, source, width, height, scratch);
        if (swapDXT && (format == kTexFormatDXT3 || format == kTexFormatDXT5))
        {
            printf_console("swapping DXT channels\n");
            for (size_t i = 0; i + 3 < scratch.size(); i += 4)
                std::reverse(scratch.begin() + i, scratch.begin() + i + 4);
        }
        if (uploadFormat != kTexFormatRGBA32)
        {
            std::vector<uint8_t> decoded;
            decoded.swap(scratch);
            ConvertLevel(kTexFormatRGBA32, uploadFormat, decoded.data(), width, height, scratch);
        }
        return scratch.data();
    }
    if (uploadFormat != format)
    {
        ConvertLevel(format, uploadFormat, source, width, height, scratch);
        return scratch.data();
    }
    // The level needs no work, so the caller's own memory is returned without a copy. The other
    // paths return memory owned by scratch, which is valid only until scratch is filled again.
    return source;
}
} // namespace

void BeginTextureUploadGLES(TextureID texture, TextureDimension dimension)
{
    // The first upload creates the GL name and enters it in the map before SetTexture runs,
    // because the texture is bound by its TextureID. Later uploads find the entry and reuse the
    // same name.
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
    {
        GLuint name = 0;
        gGL.glGenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, name);
    }
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, dimension, INFINITY);
    // Rows are tightly packed, while GL assumes 4-byte alignment by default. An RGB24 row of 3
    // pixels takes 9 bytes; with the default, GL would step 12 bytes per row and skew the image.
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Chooses the format to send and how to reach it. A format with a GL form and device support goes
// through unchanged. Otherwise the result is uncompressed: BGR24 becomes RGB24, AlphaLum16 becomes
// Alpha8, and formats without a fallback of their own become RGBA32. The decompress flag is set
// only for compressed sources, so an unsupported DXT5 gives RGBA32 with decompress true, while
// ARGB32 gives RGBA32 with it false.
TextureFormat GetUploadFormat(TextureFormat format, bool* uploadCompressed, bool* decompress)
{
    const bool compressed = IsCompressedForGLES2(format);
    const FormatEntry entry = GetFormatEntry(format);
    // The range test must come first, as it keeps formats past the end from indexing the
    // capability array.
    const bool supported = format < kTexFormatCount && gGraphicsCaps.supportsTextureFormat[format];
    if (entry.linear != kMissing && supported)
    {
        *uploadCompressed = compressed;
        *decompress = false;
        return format;
    }
    *uploadCompressed = false;
    *decompress = compressed;
    if (compressed)
        PrintDecompressWarning(format);
    return entry.fallback != 0 ? entry.fallback : kTexFormatRGBA32;
}

void GetCompressedTextureFormat(TextureFormat format, bool sRGB, int width, int height, GLenum* glFormat, int* byteSize)
{
    const FormatEntry entry = GetFormatEntry(format);
    *glFormat = static_cast<GLenum>(sRGB && entry.sRGB != kMissing ? entry.sRGB : entry.linear);
    // Counts 4x4 blocks, rounding up so that partly covered blocks are paid for in full. A 5x5
    // DXT1 level has 2 x 2 blocks and takes 32 bytes; a 1x1 level still takes one block of 8.
    const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
    case kTexFormatETC_RGB4: *byteSize = blocks * 8; break;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8: *byteSize = blocks * 16; break;
    case kTexFormatPVRTC_RGB2:
    // PVRTC has a minimum data size, so small mips are counted as 16x8 at 2 bits per pixel, or 8x8
    // at 4 bits. A 1x1 level therefore takes 32 bytes in either variant.
    case kTexFormatPVRTC_RGBA2: *byteSize = (std::max(width, 16) * std::max(height, 8) * 2 + 7) / 8; break;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: *byteSize = (std::max(width, 8) * std::max(height, 8) * 4 + 7) / 8; break;
    default: *byteSize = CalculateImageSize(width, height, format); break;
    }
}

void UploadTexture2DGLES2(TextureID texture, TextureDimension dimension, const uint8_t* data, int width, int height,
                          TextureFormat format, int mipCount, uint32_t, int skipMipLevels, TextureColorSpace colorSpace)
{
    if (dimension != kTexDim2D)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Incorrect texture dimension! (dimension = %d)", dimension);
        ErrorString(message);
        return;
    }
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = GetUploadFormat(format, &compressed, &decompress);
    BeginTextureUploadGLES(texture, kTexDim2D);
    if (gGraphicsCaps.hasMipMaxLevel)
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, mipCount - 1);
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    // Clamped so that at least the smallest level is kept: with 3 mips and a request to skip 5,
    // skip becomes 2. Negative requests skip nothing.
    const int skip = std::max(0, std::min(mipCount - 1, skipMipLevels));
    std::vector<uint8_t> scratch;
    int dropped = 0;
    size_t total = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // Measured in the source format, since it is the step through the caller's data; the
        // converted or decompressed level may have another size.
        const int levelSize = CalculateImageSize(width, height, format);
        if (level >= skip)
        {
            // Levels beyond the device's limit are left out and counted, and the next level that
            // fits takes their place in the GL chain.
            if (width > gGraphicsCaps.maxTextureSize || height > gGraphicsCaps.maxTextureSize)
                ++dropped;
            else
            {
                const uint8_t* prepared =
                    PrepareLevel(format, uploadFormat, decompress, true, data, width, height, scratch);
                // GL levels must start at 0, so both the skipped and the dropped levels are
                // subtracted. With a limit of 2048, a 8192-wide source and skip 1, level 0 is
                // skipped, level 1 (4096) is dropped, and level 2 (2048) becomes GL level 2 - 1 -
                // 1 = 0.
                if (!UploadLevel(GL_TEXTURE_2D, level - skip - dropped, uploadFormat, compressed, sRGB, width, height,
                                 prepared, true))
                    break;
            }
        }
        // Runs for skipped and dropped levels too, because their bytes are still present in the
        // source and must be stepped over.
        data += levelSize;
        total += static_cast<size_t>(levelSize);
        // Each side halves on its own and stops at 1, so an 8x2 texture goes on as 4x1, 2x1 and
        // 1x1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    RegisterTextureMemory(texture, total);
}

// Replaces a rectangle of one existing level; a texture without a GL name is left alone. mipLevel
// goes to GL unchanged, so it counts from the first level that the full upload kept. The GL format
// is derived again from format and colorSpace, so both should match those of the upload that
// created the storage.
void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, TextureFormat format, TextureColorSpace colorSpace)
{
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
        return;
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = GetUploadFormat(format, &compressed, &decompress);
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    // glTexSubImage2D writes to the texture bound to the active unit, so unit 0, where the texture
    // was just bound, is selected explicitly.
    gGL.glActiveTexture(GL_TEXTURE0);
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> scratch;
    if (uploadFormat != format)
    {
        ConvertLevel(format, uploadFormat, data, width, height, scratch);
        data = scratch.data();
    }
    const FormatEntry entry = GetFormatEntry(uploadFormat);
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    const int glFormat = sRGB && entry.sRGB != kMissing ? entry.sRGB : entry.linear;
    if (glFormat == kMissing)
        return;
    gGL.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, static_cast<GLenum>(glFormat),
                        static_cast<GLenum>(entry.type), data);
}

// Expects six faces in GL's order, starting at positive X, with the mips of each face stored from
// largest to smallest. Each level keeps its own number in GL, and a level without a GL form is
// passed over without a message.
void UploadTextureCubeGLES2(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                            int mipCount, uint32_t, TextureColorSpace colorSpace)
{
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = GetUploadFormat(format, &compressed, &decompress);
    BeginTextureUploadGLES(texture, kTexDimCUBE);
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    std::vector<uint8_t> scratch;
    size_t total = 0;
    for (int face = 0; face < 6; ++face)
    {
        // Each face starts at a multiple of faceDataSize rather than where the previous mip walk
        // ended, so faces may have padding behind them. The cast makes the product size_t, so
        // large offsets do not overflow int.
        const uint8_t* levelData = data + static_cast<size_t>(face) * faceDataSize;
        int levelSize = size;
        for (int level = 0; level < mipCount; ++level)
        {
            const int bytes = CalculateImageSize(levelSize, levelSize, format);
            const uint8_t* prepared =
                PrepareLevel(format, uploadFormat, decompress, false, levelData, levelSize, levelSize, scratch);
            UploadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, uploadFormat, compressed, sRGB, levelSize,
                        levelSize, prepared, false);
            levelData += bytes;
            total += static_cast<size_t>(bytes);
            levelSize = std::max(levelSize / 2, 1);
        }
    }
    RegisterTextureMemory(texture, total);
}

bool ReadbackTextureGLES2(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY,
                          GLuint, GLuint)
{
    // Formats outside this list are refused before any GL state is touched. The pixel size serves
    // to find the destination address and to test for tightly packed rows.
    int bytesPerPixel;
    switch (image.GetFormat())
    {
    case kTexFormatAlpha8: bytesPerPixel = 1; break;
    case kTexFormatRGB24: bytesPerPixel = 3; break;
    case kTexFormatRGBA32:
    case kTexFormatARGB32: bytesPerPixel = 4; break;
    case kTexFormatRGB565: bytesPerPixel = 2; break;
    default: return false;
    }
    // Target changes are deferred until a clear or draw, so the requested framebuffer has to be
    // bound now; otherwise the read would come from the one bound before.
    internal::PrepareDrawIntoActiveFBO();
    GLint saved = 0;
    // Taken after the pending target is bound and before the resolve, which may bind a temporary
    // framebuffer, so that the teardown receives the real target.
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    RenderColorSurfaceGLES2* temporary = ResolveMSAAForReadback_Setup();
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    uint8_t* destination = image.GetRowPtr(destY) + static_cast<intptr_t>(destX) * bytesPerPixel;
    GLint readFormat = 0, readType = 0;
    gGL.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gGL.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    // The direct read needs GL's preferred format and type to match the image's, and tightly
    // packed rows spanning the full image width. An RGB24 image 100 pixels wide with 304-byte rows
    // fails, since 304 is not 300. ARGB32 always fails, as its table entry is kMissing.
    const FormatEntry entry = GetFormatEntry(image.GetFormat());
    if (readFormat == entry.linear && readType == entry.type && width == image.GetWidth() &&
        image.GetRowBytes() == width * bytesPerPixel)
        gGL.glReadPixels(left, bottom, width, height, static_cast<GLenum>(readFormat), static_cast<GLenum>(readType),
                         destination);
    else
    {
        std::vector<uint8_t> scratch(static_cast<size_t>(width) * height * 4);
        // RGBA with unsigned bytes is the pair ES 2 always accepts for ordinary colour buffers, so
        // this path does not depend on the preferred format. The blit then converts to the image's
        // format and places the rows at destX and destY.
        gGL.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
        ImageReference read(width, height, width * 4, kTexFormatRGBA32, scratch.data());
        image.BlitImage(destX, destY, read);
    }
    // Called even when no resolve took place, in which case temporary is null. Any new exit after
    // the setup call must also pass through here.
    ResolveMSAAForReadback_Teardown(static_cast<GLuint>(saved), temporary);
    return true;
}
