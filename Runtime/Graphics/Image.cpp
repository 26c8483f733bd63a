// Views, owned images, pixel-format conversion and the three blit modes.
#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{

// A half has a sign bit, five exponent bits biased by 15 and ten mantissa bits. 0x3C00 has
// exponent 15 and mantissa 0, which gives 1024 x 2^-10 = 1.
float HalfToFloat(uint16_t h)
{
    const int sign = h >> 15, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    float value;
    // Exponent 0 means zero or a subnormal: there is no implied leading bit, and the mantissa
    // counts units of 2^-24.
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return sign ? -value : value;
}

// Works on the bits of the float, moving the exponent from bias 127 to bias 15. For 1.0 the raw
// exponent 127 becomes 15, and the result is 0x3C00.
uint16_t FloatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFF;
    // Infinity and NaN must be caught before the range test below, which would turn a NaN into
    // infinity. The 0x200 bit keeps a NaN's mantissa non-zero.
    if (((bits >> 23) & 0xFF) == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00 | (mantissa ? 0x200 : 0));
    // Too large for a half, so it becomes a signed infinity; 65536 is the first power of two to
    // land here, with exponent 31.
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00);
    if (exponent <= 0)
    {
        // Below 2^-25 even rounding cannot reach the smallest subnormal, so only the sign is kept.
        if (exponent < -10)
            return sign;
        // The implied leading bit is made explicit and shifted into subnormal position. For 2^-24
        // the exponent is -9, the shift of 10 leaves 0x2000, and rounding gives 1, the smallest
        // subnormal.
        const uint32_t m = (mantissa | 0x800000) >> (1 - exponent);
        return static_cast<uint16_t>(sign | ((m + 0x1000) >> 13));
    }
    return static_cast<uint16_t>(sign | (exponent << 10) | ((mantissa + 0x1000) >> 13));
}

// Normalised channels; missing colour reads 1, missing alpha 1.
struct Pixel
{
    float r, g, b, a;
};

float Unit(uint32_t value, uint32_t max)
{
    return static_cast<float>(value) / static_cast<float>(max);
}

// Written as a negated comparison so that NaN also gives 0. Values of 1 and above, infinity
// included, are capped before the cast, which could not represent them all. Otherwise it rounds to
// nearest: 0.5 with max 255 gives 128.
uint32_t Quantise(float value, uint32_t max)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return max;
    return static_cast<uint32_t>(value * static_cast<float>(max) + 0.5f);
}

// Copying the bytes avoids an unaligned 16-bit access, since p need not be even; the word is in
// the machine's byte order.
uint16_t Read16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Write16(uint8_t* p, uint32_t v)
{
    const uint16_t word = static_cast<uint16_t>(v);
    std::memcpy(p, &word, 2);
}

// For the packed 16-bit formats the channels are listed from the highest bits down, for the others
// in memory order. ARGB4444 0x8F00 therefore reads as alpha 8/15, red 1, green and blue 0. Float
// and half channels are passed on as stored and may lie outside 0 to 1.
Pixel ReadPixel(const uint8_t* p, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return {1, 1, 1, Unit(p[0], 255)};
    case kTexFormatARGB4444:
    {
        const uint16_t v = Read16(p);
        return {Unit((v >> 8) & 15, 15), Unit((v >> 4) & 15, 15), Unit(v & 15, 15), Unit(v >> 12, 15)};
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t v = Read16(p);
        return {Unit(v >> 12, 15), Unit((v >> 8) & 15, 15), Unit((v >> 4) & 15, 15), Unit(v & 15, 15)};
    }
    case kTexFormatRGB24: return {Unit(p[0], 255), Unit(p[1], 255), Unit(p[2], 255), 1};
    case kTexFormatBGR24: return {Unit(p[2], 255), Unit(p[1], 255), Unit(p[0], 255), 1};
    case kTexFormatRGBA32: return {Unit(p[0], 255), Unit(p[1], 255), Unit(p[2], 255), Unit(p[3], 255)};
    case kTexFormatARGB32: return {Unit(p[1], 255), Unit(p[2], 255), Unit(p[3], 255), Unit(p[0], 255)};
    case kTexFormatBGRA32: return {Unit(p[2], 255), Unit(p[1], 255), Unit(p[0], 255), Unit(p[3], 255)};
    case kTexFormatRGB565:
    {
        const uint16_t v = Read16(p);
        return {Unit(v >> 11, 31), Unit((v >> 5) & 63, 63), Unit(v & 31, 31), 1};
    }
    case kTexFormatARGBFloat:
    {
        float f[4];
        std::memcpy(f, p, sizeof(f));
        return {f[1], f[2], f[3], f[0]};
    }
    case kTexFormatRGBAHalf:
        return {HalfToFloat(Read16(p)), HalfToFloat(Read16(p + 2)), HalfToFloat(Read16(p + 4)),
                HalfToFloat(Read16(p + 6))};
    default: return {1, 1, 1, 1};
    }
}

// The inverse of ReadPixel, with the same channel orders. Channels the format lacks are dropped.
// Integer formats limit values to 0 to 1 through Quantise, while the float and half formats do
// not.
void WritePixel(uint8_t* p, TextureFormat format, const Pixel& c)
{
    switch (format)
    {
    case kTexFormatAlpha8: p[0] = static_cast<uint8_t>(Quantise(c.a, 255)); break;
    case kTexFormatARGB4444:
        Write16(p, Quantise(c.a, 15) << 12 | Quantise(c.r, 15) << 8 | Quantise(c.g, 15) << 4 | Quantise(c.b, 15));
        break;
    case kTexFormatRGBA4444:
        Write16(p, Quantise(c.r, 15) << 12 | Quantise(c.g, 15) << 8 | Quantise(c.b, 15) << 4 | Quantise(c.a, 15));
        break;
    case kTexFormatRGB24:
        p[0] = static_cast<uint8_t>(Quantise(c.r, 255));
        p[1] = static_cast<uint8_t>(Quantise(c.g, 255));
        p[2] = static_cast<uint8_t>(Quantise(c.b, 255));
        break;
    case kTexFormatBGR24:
        p[0] = static_cast<uint8_t>(Quantise(c.b, 255));
        p[1] = static_cast<uint8_t>(Quantise(c.g, 255));
        p[2] = static_cast<uint8_t>(Quantise(c.r, 255));
        break;
    case kTexFormatRGBA32:
        p[0] = static_cast<uint8_t>(Quantise(c.r, 255));
        p[1] = static_cast<uint8_t>(Quantise(c.g, 255));
        p[2] = static_cast<uint8_t>(Quantise(c.b, 255));
        p[3] = static_cast<uint8_t>(Quantise(c.a, 255));
        break;
    case kTexFormatARGB32:
        p[0] = static_cast<uint8_t>(Quantise(c.a, 255));
        p[1] = static_cast<uint8_t>(Quantise(c.r, 255));
        p[2] = static_cast<uint8_t>(Quantise(c.g, 255));
        p[3] = static_cast<uint8_t>(Quantise(c.b, 255));
        break;
    case kTexFormatBGRA32:
        p[0] = static_cast<uint8_t>(Quantise(c.b, 255));
        p[1] = static_cast<uint8_t>(Quantise(c.g, 255));
        p[2] = static_cast<uint8_t>(Quantise(c.r, 255));
        p[3] = static_cast<uint8_t>(Quantise(c.a, 255));
        break;
    case kTexFormatRGB565: Write16(p, Quantise(c.r, 31) << 11 | Quantise(c.g, 63) << 5 | Quantise(c.b, 31)); break;
    case kTexFormatARGBFloat:
    {
        const float f[4] = {c.a, c.r, c.g, c.b};
        std::memcpy(p, f, sizeof(f));
        break;
    }
    case kTexFormatRGBAHalf:
        Write16(p, FloatToHalf(c.r));
        Write16(p + 2, FloatToHalf(c.g));
        Write16(p + 4, FloatToHalf(c.b));
        Write16(p + 6, FloatToHalf(c.a));
        break;
    default: break;
    }
}

Pixel Mix(const Pixel& a, const Pixel& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Source positions of one axis in 16.16 fixed point.
struct Stepping
{
    // Destination pixel i reads source position (start + step * i) >> 16; the low 16 bits are the
    // fraction. The 64-bit type keeps source * 65536 from overflowing for sizes of 32768 and up.
    int64_t start;
    int64_t step;
};

// Starting half a step in samples the middle of each destination pixel's span. Going from 4 to 2
// pixels the step is 2 and the start 1, so source pixels 1 and 3 are taken.
Stepping NearestStepping(int source, int destination)
{
    const int64_t step = static_cast<int64_t>(source) * 65536 / destination;
    return {step / 2, step};
}

Stepping BilinearStepping(int source, int destination)
{
    if (destination <= source)
    {
        // Shrinking lines up the pixel centres; the 32768 is the half pixel between a source
        // pixel's index and its centre. From 4 to 2 the positions are 0.5 and 2.5, so pixels 0 and
        // 1, then 2 and 3, are averaged.
        const int64_t step = static_cast<int64_t>(source) * 65536 / destination;
        return {step / 2 - 32768, step};
    }
    if (destination == 1)
        return {0, 0};
    // Enlarging maps the first pixel to the first and the last to the last. From 3 to 5 the step
    // is 0.5, giving 0, 0.5, 1, 1.5 and 2.
    return {0, static_cast<int64_t>(source - 1) * 65536 / (destination - 1)};
}
} // namespace

// The geometry is stored even when the pointer is refused, so an empty view may still report a
// size; only IsValid tells whether there are pixels.
ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* image)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (image != nullptr && width > 0 && height > 0 && IsImageViewFormat(format))
        m_Image = static_cast<uint8_t*>(image);
}

// The range test relies on the numeric order of the format constants: any format numbered between
// these two is accepted by views.
bool IsImageViewFormat(TextureFormat format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) || format == kTexFormatRGBA4444 ||
           format == kTexFormatBGRA32 || format == kTexFormatRGBAHalf;
}

void ImageReference::FlipImageY()
{
    if (!IsValid())
        return;
    // Only the pixels of a row are swapped, not its full row bytes, because in a clipped view the
    // remainder belongs to the surrounding image.
    const size_t bytes = static_cast<size_t>(m_Width) * GetBytesFromTextureFormat(m_Format);
    // Stops when the two rows meet, so with 5 rows 0 and 4, then 1 and 3, change places and row 2
    // stays.
    for (int top = 0, bottom = m_Height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(GetRowPtr(top), GetRowPtr(top) + bytes, GetRowPtr(bottom));
}

// The result points into this view's buffer and keeps its row bytes, so it is usable only while
// that buffer lives. A negative corner moves to 0 without shortening the size: x = -2 with width 5
// gives columns 0 to 4 if they fit.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (!IsValid())
        return ImageReference(0, 0, 0, m_Format, nullptr);
    x = std::clamp(x, 0, m_Width);
    y = std::clamp(y, 0, m_Height);
    width = std::max(0, std::min(width, m_Width - x));
    height = std::max(0, std::min(height, m_Height - y));
    return ImageReference(width, height, m_RowBytes, m_Format,
                          GetRowPtr(y) + static_cast<intptr_t>(x) * GetBytesFromTextureFormat(m_Format));
}

Image::Image(int width, int height, TextureFormat format)
{
    Allocate(width, height, format);
}

Image::~Image()
{
    Release();
}

// Clears the pointer and size so that SetImage cannot reuse the freed buffer. Format, width and
// height are left as they were.
void Image::Release()
{
    VX_FREE(kMemNewDelete, m_Image);
    m_Image = nullptr;
    m_BufferSize = 0;
}

// Overwrites the pointer without freeing it, so an image that already has a buffer must be
// released first.
void Image::Allocate(int width, int height, TextureFormat format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    m_Image = nullptr;
    m_BufferSize = 0;
    if (width <= 0 || height <= 0 || !IsImageViewFormat(format))
        return;
    // This must stay the same sum as in SetImage, whose exact mode compares the two for equality.
    const size_t size = static_cast<size_t>(m_RowBytes) * static_cast<size_t>(height) + GetMaxBytesPerPixel(format);
    m_Image = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemNewDelete, size, 16));
    // A failed allocation leaves a null pointer and size 0, which makes the image empty.
    if (m_Image != nullptr)
        m_BufferSize = size;
}

void Image::SetImage(int width, int height, TextureFormat format, bool exact)
{
    const size_t needed = width > 0 && height > 0 && IsImageViewFormat(format)
                              ? static_cast<size_t>(GetRowBytesFromWidthAndFormat(width, format)) * height +
                                    GetMaxBytesPerPixel(format)
                              : 0;
    // An empty geometry needs 0 bytes and never keeps the buffer. With a 416-byte buffer from 10 x
    // 10 RGBA32, a 5 x 5 request needing 116 keeps it when not exact and replaces it when exact.
    const bool keep = needed != 0 && m_Image != nullptr && (exact ? m_BufferSize == needed : m_BufferSize >= needed);
    if (keep)
    {
        m_Format = format;
        m_Width = width;
        m_Height = height;
        m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
        return;
    }
    Release();
    Allocate(width, height, format);
}

void Image::ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode)
{
    // The result is built in a separate buffer before the old one is released, so source may be a
    // view of this very image, as in the overload below.
    Image target(width, height, format);
    target.BlitImage(source, mode);
    Release();
    // After Release this image's pointer is null, so the swap hands target nothing to free and
    // moves ownership of the new buffer here.
    std::swap(m_Format, target.m_Format);
    std::swap(m_Width, target.m_Width);
    std::swap(m_Height, target.m_Height);
    std::swap(m_RowBytes, target.m_RowBytes);
    std::swap(m_Image, target.m_Image);
    std::swap(m_BufferSize, target.m_BufferSize);
}

void Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    // The view shares this image's pointer and copies no pixels.
    ReformatImage(ImageReference(*this), width, height, format, mode);
}

void ImageReference::BlitImage(const ImageReference& source, BlitMode mode)
{
    if (!IsValid() || !source.IsValid())
        return;
    // Equal sizes need no resampling, so the scale modes also take the plain copy, which can move
    // whole rows.
    const bool sameSize = source.m_Width == m_Width && source.m_Height == m_Height;
    if (mode == BLIT_COPY || sameSize)
    {
        BlitImage(0, 0, source);
        return;
    }
    const int sourceBytes = GetBytesFromTextureFormat(source.m_Format);
    const int bytes = GetBytesFromTextureFormat(m_Format);
    // Clamping to the edge lets the bilinear loop ask for the neighbour beyond the last column or
    // row; the edge pixel is then used twice.
    const auto read = [&](int x, int y) {
        x = std::clamp(x, 0, source.m_Width - 1);
        y = std::clamp(y, 0, source.m_Height - 1);
        return ReadPixel(source.GetRowPtr(y) + static_cast<intptr_t>(x) * sourceBytes, source.m_Format);
    };
    if (mode == BLIT_SCALE)
    {
        const Stepping sx = NearestStepping(source.m_Width, m_Width), sy = NearestStepping(source.m_Height, m_Height);
        for (int y = 0; y < m_Height; ++y)
        {
            const int srcY = static_cast<int>((sy.start + sy.step * y) >> 16);
            for (int x = 0; x < m_Width; ++x)
                WritePixel(GetRowPtr(y) + static_cast<intptr_t>(x) * bytes, m_Format,
                           read(static_cast<int>((sx.start + sx.step * x) >> 16), srcY));
        }
        return;
    }
    // Each result mixes just four source pixels, so shrinking by more than half skips some: from 8
    // to 2 along one axis the positions are 1.5 and 5.5, and only pixels 1, 2, 5 and 6 count.
    const Stepping sx = BilinearStepping(source.m_Width, m_Width), sy = BilinearStepping(source.m_Height, m_Height);
    for (int y = 0; y < m_Height; ++y)
    {
        const int64_t py = std::max<int64_t>(sy.start + sy.step * y, 0);
        const int y0 = static_cast<int>(py >> 16);
        // The low 16 bits become the weight of the next row: position 0x18000 is row 1 with weight
        // 0.5.
        const float fy = static_cast<float>(py & 0xFFFF) / 65536.0f;
        for (int x = 0; x < m_Width; ++x)
        {
            const int64_t px = std::max<int64_t>(sx.start + sx.step * x, 0);
            const int x0 = static_cast<int>(px >> 16);
            const float fx = static_cast<float>(px & 0xFFFF) / 65536.0f;
            // Mixes along x in both rows first, then between the two results along y. Alpha is
            // interpolated like the colours, without weighting them.
            const Pixel top = Mix(read(x0, y0), read(x0 + 1, y0), fx);
            const Pixel bottom = Mix(read(x0, y0 + 1), read(x0 + 1, y0 + 1), fx);
            WritePixel(GetRowPtr(y) + static_cast<intptr_t>(x) * bytes, m_Format, Mix(top, bottom, fy));
        }
    }
}

void ImageReference::BlitImage(int x, int y, const ImageReference& source)
{
    if (!IsValid() || !source.IsValid())
        return;
    // The rectangle is clipped in this view's coordinates. A source 5 wide placed at x = -2 covers
    // columns 0 to 2 and is read from its column 2, since left - x is 2.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + source.m_Width, m_Width), bottom = std::min(y + source.m_Height, m_Height);
    if (right <= left || bottom <= top)
        return;
    const int sourceBytes = GetBytesFromTextureFormat(source.m_Format);
    const int bytes = GetBytesFromTextureFormat(m_Format);
    for (int row = top; row < bottom; ++row)
    {
        const uint8_t* from = source.GetRowPtr(row - y) + static_cast<intptr_t>(left - x) * sourceBytes;
        uint8_t* to = GetRowPtr(row) + static_cast<intptr_t>(left) * bytes;
        // Equal formats copy the bytes untouched, avoiding a decode and re-encode; memmove allows
        // the two ranges of a row to overlap.
        if (source.m_Format == m_Format)
        {
            std::memmove(to, from, static_cast<size_t>(right - left) * bytes);
            continue;
        }
        // Each pointer advances by its own format's pixel size, as the two may differ.
        for (int column = left; column < right; ++column, from += sourceBytes, to += bytes)
            WritePixel(to, m_Format, ReadPixel(from, source.m_Format));
    }
}
