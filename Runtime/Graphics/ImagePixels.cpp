// Reading and writing single pixels, rectangles of pixels and bilinear
// samples of an image in its own format, as the script-facing texture
// operations use them. Nothing is ever read or written outside the image:
// single pixels are wrapped or clamped, rectangles that leave the image
// are refused.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

const char* const kUnsupportedGetPixelOpFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char* const kUnsupportedSetPixelOpFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

namespace
{
// Returned by the bilinear read when it has no data or cannot read the format, and written as the
// test pixel in SetImagePixelBlock.
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Relies on the enum keeping the DXT formats next to each other; any value placed between DXT1 and
// DXT5 would be treated as one of them.
bool IsDXT(TextureFormat format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}

// Every mode other than clamp repeats the image. The result is in 0 to size - 1, or 0 for an empty
// size.
int WrapCoordinate(int value, int size, TextureWrapMode wrap)
{
    if (size <= 0)
        return 0;
    if (wrap == kTexWrapClamp)
        return std::clamp(value, 0, size - 1);
    int64_t wrapped = value;
    // C++ remainders keep the sign of the dividend, so negative values are first raised by enough
    // whole sizes. With size 4, -5 becomes -5 + (1 + 1) * 4 = 3 and -1 becomes 3. The 64-bit type
    // keeps this from overflowing near the smallest int.
    if (wrapped < 0)
        wrapped += (1 - wrapped / size) * static_cast<int64_t>(size);
    return static_cast<int>(wrapped % size);
}

// Scales 0 to 1 onto 0 to max, rounding to nearest: 0.5 gives 128 for max 255 and 16 for max 31.
uint8_t ToByte(float value, int max)
{
    // Written as a negated comparison so that NaN also gives 0; converting NaN to int would be
    // undefined.
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        return static_cast<uint8_t>(max);
    return static_cast<uint8_t>(static_cast<int>(value * static_cast<float>(max) + 0.5f));
}

float ToUnit(uint8_t value)
{
    return static_cast<float>(value) / 255.0f;
}

// Copied rather than read through a cast pointer, so p need not be aligned. The word is in the
// machine's own byte order.
uint16_t ReadPixelWord(const uint8_t* p)
{
    uint16_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Repeats the top bits in the freed low bits, so that the full range is reached: 31 gives 248 | 7
// = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
ColorRGBA32 Widen565(uint16_t word)
{
    const int r = word >> 11, g = (word >> 5) & 63, b = word & 31;
    return ColorRGBA32(static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                       static_cast<uint8_t>(b << 3 | b >> 2), 255);
}

ColorRGBAf ToFloat(const ColorRGBA32& c)
{
    return ColorRGBAf(ToUnit(c.r), ToUnit(c.g), ToUnit(c.b), ToUnit(c.a));
}

// The pixel at p of the uncompressed formats that pixel reads accept
// (with 565 and the 4444 forms where asked); false for any other format.
bool ReadBytePixel(const uint8_t* p, TextureFormat format, bool with4444, ColorRGBA32& out)
{
    switch (format)
    {
    case kTexFormatAlpha8: out = ColorRGBA32(255, 255, 255, p[0]); return true;
    case kTexFormatRGB24: out = ColorRGBA32(p[0], p[1], p[2], 255); return true;
    case kTexFormatRGBA32: out = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
    case kTexFormatARGB32: out = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
    case kTexFormatBGRA32: out = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
    case kTexFormatRGB565: out = Widen565(ReadPixelWord(p)); return true;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    {
        if (!with4444)
            return false;
        const uint16_t v = ReadPixelWord(p);
        // Splits the word into four 4-bit values, highest first. Multiplying by 17 repeats the
        // digit in both halves of the byte, so 15 becomes 255 and 8 becomes 136.
        const int n[4] = {v >> 12, (v >> 8) & 15, (v >> 4) & 15, v & 15};
        if (format == kTexFormatARGB4444)
            out = ColorRGBA32(n[1] * 17, n[2] * 17, n[3] * 17, n[0] * 17);
        else
            out = ColorRGBA32(n[0] * 17, n[1] * 17, n[2] * 17, n[3] * 17);
        return true;
    }
    default: return false;
    }
}

// Writes one pixel of the formats that pixel writes accept; false for any
// other format.
bool WritePixel(uint8_t* p, TextureFormat format, const ColorRGBAf& c)
{
    switch (format)
    {
    case kTexFormatAlpha8: p[0] = ToByte(c.a, 255); return true;
    case kTexFormatRGB24:
        p[0] = ToByte(c.r, 255);
        p[1] = ToByte(c.g, 255);
        p[2] = ToByte(c.b, 255);
        return true;
    case kTexFormatRGBA32:
        p[0] = ToByte(c.r, 255);
        p[1] = ToByte(c.g, 255);
        p[2] = ToByte(c.b, 255);
        p[3] = ToByte(c.a, 255);
        return true;
    case kTexFormatARGB32:
        p[0] = ToByte(c.a, 255);
        p[1] = ToByte(c.r, 255);
        p[2] = ToByte(c.g, 255);
        p[3] = ToByte(c.b, 255);
        return true;
    case kTexFormatRGB565:
    {
        // Red takes the top 5 bits, green the middle 6 and blue the low 5, mirroring Widen565.
        // White gives 31 << 11 | 63 << 5 | 31 = 65535.
        const uint16_t word =
            static_cast<uint16_t>(ToByte(c.r, 31) << 11 | ToByte(c.g, 63) << 5 | ToByte(c.b, 31));
        std::memcpy(p, &word, sizeof(word));
        return true;
    }
    default: return false;
    }
}

// Decodes the block row of 4x4 blocks holding rows 4 * blockRow .. + 3,
// columns of blocks firstBlock .. firstBlock + blockCount - 1, into rgba
// (blockCount * 4 pixels wide, 4 rows). The engine's decoder has none for
// these formats and leaves the pixels alone: they read as transparent
// black, never as whatever the buffer held.
void DecodeDXTBlocks(const uint8_t* data, int width, TextureFormat format, int blockRow, int firstBlock,
                     int blockCount, uint8_t* rgba)
{
    const size_t blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const size_t rowBlocks = static_cast<size_t>((width + 3) / 4);
    // Blocks are stored row by row with partial blocks counted whole. For a width of 10 there are
    // 3 per row, so block 2 of block row 1 in DXT5 starts at (3 * 1 + 2) * 16 = 80 bytes.
    const uint8_t* blocks = data + (rowBlocks * blockRow + firstBlock) * blockBytes;
    std::memset(rgba, 0, static_cast<size_t>(blockCount) * 4 * 4 * 4);
    DecompressNativeTextureFormat(format, blockCount * 4, 4, blocks, blockCount * 4, 4, rgba);
}

// A finite texel coordinate in a range that leaves room for the neighbour
// and the wrap arithmetic.
int FloorToTexel(float value)
{
    if (!std::isfinite(value))
        return 0;
    // Rounds down rather than toward zero, so -0.25 falls in texel -1 and wraps correctly. The
    // clamp comes first because converting a float outside the int range is undefined.
    return static_cast<int>(std::floor(std::clamp(value, -1.0e9f, 1.0e9f)));
}

// t is the weight of b: 0 gives a and 1 gives b.
ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    return ColorRGBAf(b.r * t + a.r * (1.0f - t), b.g * t + a.g * (1.0f - t), b.b * t + a.b * (1.0f - t),
                      b.a * t + a.a * (1.0f - t));
}
} // namespace

// Wraps or clamps the coordinates, then writes in the image's own format. The row is found through
// GetRowPtr, while the functions below that take raw data assume rows packed without gaps. An
// unsupported format logs an error and changes nothing.
void SetImagePixel(ImageReference& image, int x, int y, TextureWrapMode wrap, const ColorRGBAf& color)
{
    if (!image.IsValid())
        return;
    x = WrapCoordinate(x, image.GetWidth(), wrap);
    y = WrapCoordinate(y, image.GetHeight(), wrap);
    uint8_t* p = image.GetRowPtr(y) + static_cast<intptr_t>(x) * GetBytesFromTextureFormat(image.GetFormat());
    if (!WritePixel(p, image.GetFormat(), color))
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
}

// Returns opaque white when there is no image, silently, and when the format cannot be read, with
// an error. This is the only reader here that accepts the 4444 formats.
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, TextureWrapMode wrap,
                          int x, int y)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    if (data == nullptr || width <= 0 || height <= 0)
        return white;
    x = WrapCoordinate(x, width, wrap);
    y = WrapCoordinate(y, height, wrap);
    if (IsDXT(format))
    {
        // Blocks per row are the width rounded up to whole blocks, also for
        // widths that are not a multiple of 4.
        uint8_t rgba[16 * 4];
        // Decodes just the one block holding the pixel. With a width of 10, pixel (9, 5) lies in
        // block 2 of block row 1, at position (1, 1) inside it, which is byte (1 * 4 + 1) * 4 = 20
        // of the decoded block.
        DecodeDXTBlocks(data, width, format, y / 4, x / 4, 1, rgba);
        const uint8_t* p = rgba + ((y % 4) * 4 + (x % 4)) * 4;
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }
    const int bytes = GetBytesFromTextureFormat(format);
    ColorRGBA32 result;
    if (bytes == 0 || !ReadBytePixel(data + (static_cast<size_t>(y) * width + x) * bytes, format, true, result))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return white;
    }
    return result;
}

// Blends the four texels around (u, v). No half-texel shift is applied, so texel i lies exactly at
// u = i / width: with a width of 4, u = 0.375 gives fx = 1.5, an even mix of texels 1 and 2.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format,
                                 TextureWrapMode wrap, float u, float v)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return kWhite;
    const float fx = u * static_cast<float>(width), fy = v * static_cast<float>(height);
    const int x0 = FloorToTexel(fx), y0 = FloorToTexel(fy);
    // A coordinate that is not finite gets weight 0, matching the texel 0 that FloorToTexel
    // returns for it, so no NaN reaches the colours.
    const float tx = std::isfinite(fx) ? fx - std::floor(fx) : 0.0f;
    const float ty = std::isfinite(fy) ? fy - std::floor(fy) : 0.0f;
    ColorRGBAf c[4];
    // The order matters to the blend at the end: entries 0 and 1 are the pair in row y0, entries 2
    // and 3 the pair in row y0 + 1.
    const int xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
    if (IsDXT(format))
    {
        // When all four texels lie inside the image they are read together, which decodes each
        // block row once. At the borders each neighbour has to be wrapped on its own, and
        // GetImagePixelBlock would refuse such a rectangle.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height)
            GetImagePixelBlock(data, width, height, format, x0, y0, 2, 2, c);
        else
            for (int i = 0; i < 4; ++i)
                c[i] = ToFloat(GetImagePixel(data, width, height, format, wrap, xs[i], ys[i]));
    }
    else
    {
        const int bytes = GetBytesFromTextureFormat(format);
        // Having settled the format here, the loop below can ignore ReadBytePixel's result: each
        // listed format is one it accepts.
        const bool supported = format == kTexFormatAlpha8 || format == kTexFormatRGB24 ||
                               format == kTexFormatRGBA32 || format == kTexFormatARGB32 || format == kTexFormatBGRA32;
        if (!supported)
        {
            ErrorString(kUnsupportedGetPixelOpFormatMessage);
            return kWhite;
        }
        for (int i = 0; i < 4; ++i)
        {
            const int x = WrapCoordinate(xs[i], width, wrap), y = WrapCoordinate(ys[i], height, wrap);
            ColorRGBA32 pixel;
            ReadBytePixel(data + (static_cast<size_t>(y) * width + x) * bytes, format, false, pixel);
            c[i] = ToFloat(pixel);
        }
    }
    return Lerp(Lerp(c[0], c[1], tx), Lerp(c[2], c[3], tx), ty);
}

// Reads a rectangle into out, row by row from row y, and out must hold blockWidth * blockHeight
// colours. Nothing is wrapped or clamped. All checks come before the first write, so out is
// unchanged when the result is false.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* out)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Each failed test replaces the text, so only the last one is reported. The sums are made in
    // 64 bits, since x + blockWidth could overflow an int and appear to fit.
    std::string edge;
    if (x < 0)
        edge = Format("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        edge = Format("Texture rectangle is out of bounds (%d < 0)", y);
    if (static_cast<int64_t>(x) + blockWidth > width)
        edge = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (static_cast<int64_t>(y) + blockHeight > height)
        edge = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!edge.empty())
    {
        ErrorString(edge);
        return false;
    }
    if (data == nullptr)
        return false;
    if (IsDXT(format))
    {
        // The rectangle is widened to whole blocks. With x = 3 and blockWidth = 3, pixels 3 to 5
        // touch blocks 0 and 1, so the strip is 8 pixels wide and takes 8 * 4 * 4 = 128 bytes. It
        // is reused for each block row.
        const int firstBlock = x / 4, lastBlock = (x + blockWidth - 1) / 4;
        const int blockCount = lastBlock - firstBlock + 1;
        const int stripWidth = blockCount * 4;
        std::vector<uint8_t> strip(static_cast<size_t>(stripWidth) * 4 * 4);
        for (int blockRow = y / 4; blockRow <= (y + blockHeight - 1) / 4; ++blockRow)
        {
            DecodeDXTBlocks(data, width, format, blockRow, firstBlock, blockCount, strip.data());
            // Limits the copy to the rows of this block row that were asked for. With y = 2 and
            // blockHeight = 5, block row 0 supplies rows 2 and 3, and block row 1 rows 4 to 6.
            const int top = std::max(y, blockRow * 4), bottom = std::min(y + blockHeight, blockRow * 4 + 4);
            for (int row = top; row < bottom; ++row)
                for (int column = x; column < x + blockWidth; ++column)
                {
                    const uint8_t* p =
                        strip.data() + ((static_cast<size_t>(row - blockRow * 4) * stripWidth) + column - firstBlock * 4) * 4;
                    out[static_cast<size_t>(row - y) * blockWidth + (column - x)] =
                        ToFloat(ColorRGBA32(p[0], p[1], p[2], p[3]));
                }
        }
        return true;
    }
    const int bytes = GetBytesFromTextureFormat(format);
    ColorRGBA32 probe;
    const uint8_t zero[4] = {};
    // Tries the format on a dummy pixel, so an unsupported one is refused before out is touched
    // and the loop need not check each pixel. Four bytes are enough for every format accepted
    // here.
    if (bytes == 0 || !ReadBytePixel(zero, format, false, probe))
    {
        ErrorString(kUnsupportedGetPixelOpFormatMessage);
        return false;
    }
    for (int row = 0; row < blockHeight; ++row)
    {
        const uint8_t* p = data + (static_cast<size_t>(y + row) * width + x) * bytes;
        for (int column = 0; column < blockWidth; ++column, p += bytes)
        {
            ColorRGBA32 pixel;
            ReadBytePixel(p, format, false, pixel);
            out[static_cast<size_t>(row) * blockWidth + column] = ToFloat(pixel);
        }
    }
    return true;
}

// Writes a rectangle of colours, row by row from row y, into tightly packed pixel data. The
// rectangle must fit entirely and colors must hold at least blockWidth * blockHeight entries;
// extra ones are ignored. Every check precedes the first write, so a refusal leaves the image as
// it was.
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, int arraySize, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is taken in 64 bits: 65536 * 65536 would overflow an int and could pass the
    // test.
    if (static_cast<int64_t>(blockWidth) * blockHeight > arraySize)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + blockWidth > width ||
        static_cast<int64_t>(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    uint8_t probe[4];
    // Writes a test pixel to a scratch buffer to learn whether the format can be written, so
    // WritePixel's result can be ignored in the loop.
    if (data == nullptr || !WritePixel(probe, format, kWhite))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    const int bytes = GetBytesFromTextureFormat(format);
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* p = data + (static_cast<size_t>(y + row) * width + x) * bytes;
        for (int column = 0; column < blockWidth; ++column, p += bytes)
            WritePixel(p, format, colors[static_cast<size_t>(row) * blockWidth + column]);
    }
    return true;
}
