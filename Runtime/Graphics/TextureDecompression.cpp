// Software decoders of the block-compressed texture formats.
//
// Index:
//   block walk shared by the 4x4 formats
//   ETC2 colour blocks and EAC alpha blocks
//   PVRTC
//   the dispatcher
#include "Runtime/Graphics/TextureDecompression.h"

#include <algorithm>
#include <cstring>

namespace
{
uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | p[i];
    return value;
}

uint8_t Clamp255(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// --- block walk ---

// Decodes a level of 4x4 blocks of blockBytes each, row of blocks by row
// of blocks: decode(block, pixels) fills pixels[y][x] with RGBA bytes, and
// the part of the block that lies inside the output is written.
//
// The ETC and EAC level sizes count pixels, not whole blocks (exact for
// the multiples of 4 that textures of those formats should have): for other
// sizes the last blocks lie partly past the level's bytes. Such blocks are
// not read; their pixels decode as zero.
template <class DecodeBlock>
void WalkBlocks(const uint8_t* source, size_t sourceBytes, int width, int height, int blockBytes, int outputWidth,
                int outputHeight, uint8_t* output, DecodeBlock decode)
{
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    uint8_t pixels[4][4][4];
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const size_t offset = (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
            if (offset + blockBytes <= sourceBytes)
                decode(source + offset, pixels);
            else
                std::memset(pixels, 0, sizeof(pixels));
            const int columns = std::min(4, outputWidth - 4 * bx), rows = std::min(4, outputHeight - 4 * by);
            for (int y = 0; y < rows; ++y)
                if (columns > 0)
                    std::memcpy(output + ((static_cast<size_t>(4 * by + y) * outputWidth) + 4 * bx) * 4, pixels[y],
                                static_cast<size_t>(columns) * 4);
        }
}

// --- ETC ---

const int kETCModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kETCDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

enum ETCKind
{
    kETC2,
    kETC2PunchThrough,
};

int Bits(uint64_t word, int high, int low)
{
    return static_cast<int>((word >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

int Expand4(int value)
{
    return value << 4 | value;
}

int Expand5(int value)
{
    return value << 3 | value >> 2;
}

// The 2-bit index of pixel (x, y): its high bit at 16 + x * 4 + y.
int PixelIndex(uint64_t word, int x, int y)
{
    const int bit = x * 4 + y;
    return static_cast<int>(((word >> (bit + 16)) & 1) << 1 | ((word >> bit) & 1));
}

void SetPixel(uint8_t pixels[4][4][4], int x, int y, int r, int g, int b, int a)
{
    pixels[y][x][0] = Clamp255(r);
    pixels[y][x][1] = Clamp255(g);
    pixels[y][x][2] = Clamp255(b);
    pixels[y][x][3] = static_cast<uint8_t>(a);
}

// The individual and differential modes: two base colours, a modifier
// table each, sub-blocks side by side or (flipped) one above the other.
void DecodeETCSubBlocks(uint64_t word, const int base[2][3], bool punchThrough, bool opaque, uint8_t pixels[4][4][4])
{
    const int tables[2] = {Bits(word, 39, 37), Bits(word, 36, 34)};
    const bool flip = (word >> 32) & 1;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = PixelIndex(word, x, y);
            if (punchThrough && !opaque && index == 2)
            {
                SetPixel(pixels, x, y, 0, 0, 0, 0);
                continue;
            }
            int modifier = kETCModifiers[tables[sub]][index & 1];
            if (index & 2)
                modifier = -modifier;
            if (punchThrough && !opaque && index == 0)
                modifier = 0;
            SetPixel(pixels, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
        }
}

void DecodePaintColours(uint64_t word, const int paint[4][3], bool punchThrough, bool opaque, uint8_t pixels[4][4][4])
{
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int index = PixelIndex(word, x, y);
            if (punchThrough && !opaque && index == 2)
                SetPixel(pixels, x, y, 0, 0, 0, 0);
            else
                SetPixel(pixels, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

void DecodeTMode(uint64_t word, bool punchThrough, bool opaque, uint8_t pixels[4][4][4])
{
    const int c1[3] = {Expand4(Bits(word, 60, 59) << 2 | Bits(word, 57, 56)), Expand4(Bits(word, 55, 52)),
                       Expand4(Bits(word, 51, 48))};
    const int c2[3] = {Expand4(Bits(word, 47, 44)), Expand4(Bits(word, 43, 40)), Expand4(Bits(word, 39, 36))};
    const int d = kETCDistances[Bits(word, 35, 34) << 1 | Bits(word, 32, 32)];
    int paint[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paint[0][c] = c1[c];
        paint[1][c] = std::clamp(c2[c] + d, 0, 255);
        paint[2][c] = c2[c];
        paint[3][c] = std::clamp(c2[c] - d, 0, 255);
    }
    DecodePaintColours(word, paint, punchThrough, opaque, pixels);
}

void DecodeHMode(uint64_t word, bool punchThrough, bool opaque, uint8_t pixels[4][4][4])
{
    const int c1[3] = {Expand4(Bits(word, 62, 59)), Expand4(Bits(word, 58, 56) << 1 | Bits(word, 52, 52)),
                       Expand4(Bits(word, 51, 51) << 3 | Bits(word, 49, 47))};
    const int c2[3] = {Expand4(Bits(word, 46, 43)), Expand4(Bits(word, 42, 39)), Expand4(Bits(word, 38, 35))};
    const int order1 = c1[0] << 16 | c1[1] << 8 | c1[2], order2 = c2[0] << 16 | c2[1] << 8 | c2[2];
    const int d = kETCDistances[Bits(word, 34, 34) << 2 | Bits(word, 32, 32) << 1 | (order1 >= order2 ? 1 : 0)];
    int paint[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paint[0][c] = std::clamp(c1[c] + d, 0, 255);
        paint[1][c] = std::clamp(c1[c] - d, 0, 255);
        paint[2][c] = std::clamp(c2[c] + d, 0, 255);
        paint[3][c] = std::clamp(c2[c] - d, 0, 255);
    }
    DecodePaintColours(word, paint, punchThrough, opaque, pixels);
}

void DecodePlanarMode(uint64_t word, uint8_t pixels[4][4][4])
{
    const auto expand6 = [](int v) { return v << 2 | v >> 4; };
    const auto expand7 = [](int v) { return v << 1 | v >> 6; };
    const int origin[3] = {expand6(Bits(word, 62, 57)), expand7(Bits(word, 56, 56) << 6 | Bits(word, 54, 49)),
                           expand6(Bits(word, 48, 48) << 5 | Bits(word, 44, 43) << 3 | Bits(word, 41, 39))};
    const int horizontal[3] = {expand6(Bits(word, 38, 34) << 1 | Bits(word, 32, 32)), expand7(Bits(word, 31, 25)),
                               expand6(Bits(word, 24, 19))};
    const int vertical[3] = {expand6(Bits(word, 18, 13)), expand7(Bits(word, 12, 6)), expand6(Bits(word, 5, 0))};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            int c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = (x * (horizontal[i] - origin[i]) + y * (vertical[i] - origin[i]) + 4 * origin[i] + 2) >> 2;
            SetPixel(pixels, x, y, c[0], c[1], c[2], 255);
        }
}

void DecodeETCColourBlock(const uint8_t* block, ETCKind kind, uint8_t pixels[4][4][4])
{
    const uint64_t word = ReadBigEndian64(block);
    const bool punchThrough = kind == kETC2PunchThrough;
    const bool differentialBit = (word >> 33) & 1;
    // With punch-through alpha the bit says "opaque" and every block is
    // differential.
    const bool opaque = punchThrough ? differentialBit : true;
    const bool differential = punchThrough || differentialBit;
    int base[2][3];
    if (!differential)
    {
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Expand4(Bits(word, 63 - 8 * c, 60 - 8 * c));
            base[1][c] = Expand4(Bits(word, 59 - 8 * c, 56 - 8 * c));
        }
        DecodeETCSubBlocks(word, base, false, true, pixels);
        return;
    }
    int sum[3];
    for (int c = 0; c < 3; ++c)
    {
        const int value = Bits(word, 63 - 8 * c, 59 - 8 * c);
        int delta = Bits(word, 58 - 8 * c, 56 - 8 * c);
        if (delta >= 4)
            delta -= 8;
        sum[c] = value + delta;
        base[0][c] = Expand5(value);
        base[1][c] = sum[c] >= 0 && sum[c] <= 31 ? Expand5(sum[c]) : 0;
    }
    // Valid ETC1 data never leaves 0..31; blocks that do decode as the
    // ETC2 modes those sums select, as drivers decode them.
    if (sum[0] < 0 || sum[0] > 31)
        return DecodeTMode(word, punchThrough, opaque, pixels);
    if (sum[1] < 0 || sum[1] > 31)
        return DecodeHMode(word, punchThrough, opaque, pixels);
    if (sum[2] < 0 || sum[2] > 31)
        return DecodePlanarMode(word, pixels);
    DecodeETCSubBlocks(word, base, punchThrough, opaque, pixels);
}

// The 16 values of an EAC block (alpha, or an 11-bit channel), row-major
// (values[y][x]); the indices are stored in column order.
template <class Value>
void DecodeEACIndices(uint64_t word, Value value, int out[4][4])
{
    const int table = Bits(word, 51, 48), multiplier = Bits(word, 55, 52);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int shift = 45 - 3 * (x * 4 + y);
            out[y][x] = value(kEACModifiers[table][(word >> shift) & 7], multiplier);
        }
}

void DecodeEACAlpha(const uint8_t* block, uint8_t pixels[4][4][4])
{
    const uint64_t word = ReadBigEndian64(block);
    const int base = Bits(word, 63, 56);
    int alpha[4][4];
    DecodeEACIndices(word, [base](int modifier, int multiplier) { return std::clamp(base + modifier * multiplier, 0, 255); },
                     alpha);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y][x][3] = static_cast<uint8_t>(alpha[y][x]);
}

// --- PVRTC ---
//
// Each 8-byte block holds 32 bits of modulation and 32 bits of colour: two
// colours A and B at block resolution, upscaled bilinearly over the four
// nearest blocks, and per pixel a weight between them.

struct PVRTCColours
{
    int a[4];  // red, green, blue 5 bits, alpha 4 bits
    int b[4];
};

uint32_t ReadLittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Colour A: opaque RGB 5-5-4, or alpha 3 with RGB 4-4-3; colour B: opaque
// RGB 5-5-5, or alpha 3 with RGB 4-4-4. Every channel widened to 5 bits
// (alpha to 4) by repeating its top bits.
void Unpack5554Colour(uint32_t colourWord, int out[2][4])
{
    const uint32_t raw[2] = {colourWord & 0xFFFE, colourWord >> 16};
    for (int i = 0; i < 2; ++i)
    {
        if (raw[i] & 0x8000)
        {
            out[i][0] = (raw[i] >> 10) & 0x1F;
            out[i][1] = (raw[i] >> 5) & 0x1F;
            out[i][2] = raw[i] & 0x1F;
            if (i == 0)
                out[i][2] |= out[i][2] >> 4;
            out[i][3] = 0xF;
        }
        else
        {
            out[i][0] = (raw[i] >> 7) & 0x1E;
            out[i][1] = (raw[i] >> 3) & 0x1E;
            out[i][0] |= out[i][0] >> 4;
            out[i][1] |= out[i][1] >> 4;
            out[i][2] = (raw[i] & 0xF) << 1;
            out[i][2] |= out[i][2] >> (i == 0 ? 3 : 4);
            out[i][3] = (raw[i] >> 11) & 0xE;
        }
    }
}

// Morton order: the bits of y at even positions, of x at odd ones, the
// surplus bits of the longer side above them.
uint32_t TwiddleUV(uint32_t sizeY, uint32_t sizeX, uint32_t y, uint32_t x)
{
    uint32_t minimum = sizeX, rest = y;
    if (sizeY < sizeX)
    {
        minimum = sizeY;
        rest = x;
    }
    uint32_t twiddled = 0, source = 1, destination = 1;
    int shift = 0;
    while (source < minimum)
    {
        if (y & source)
            twiddled |= destination;
        if (x & source)
            twiddled |= destination << 1;
        source <<= 1;
        destination <<= 2;
        ++shift;
    }
    return twiddled | (rest >> shift) << (2 * shift);
}

// The modulation of one block into a 2-block-wide, 2-block-tall window:
// values 0-3 and the block's mode (0 direct; in 2 bits per pixel 1, 2, 3
// for interpolation both ways, horizontal only, vertical only).
void UnpackModulations(uint32_t modulationWord, uint32_t colourWord, bool twoBit, int values[8][16], int modes[8][16],
                       int startX, int startY)
{
    int mode = static_cast<int>(colourWord & 1);
    uint32_t bits = modulationWord;
    const int blockWidth = twoBit ? 8 : 4;
    if (twoBit && mode != 0)
    {
        // The first stored value's low bit chooses between interpolating in
        // both directions and in one; bit 20 then says which.
        if (bits & 1)
        {
            mode = (bits & (1u << 20)) ? 3 : 2;
            if (bits & (1u << 21))
                bits |= 1u << 20;
            else
                bits &= ~(1u << 20);
        }
        if (bits & 2)
            bits |= 1;
        else
            bits &= ~1u;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
            {
                modes[y + startY][x + startX] = mode;
                if (((x ^ y) & 1) == 0)
                {
                    values[y + startY][x + startX] = static_cast<int>(bits & 3);
                    bits >>= 2;
                }
            }
        return;
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < blockWidth; ++x)
        {
            modes[y + startY][x + startX] = mode;
            if (twoBit)
            {
                values[y + startY][x + startX] = (bits & 1) ? 3 : 0;
                bits >>= 1;
            }
            else
            {
                values[y + startY][x + startX] = static_cast<int>(bits & 3);
                bits >>= 2;
            }
        }
}

// The pixel's position inside the window of four blocks.
int WindowX(int x, bool twoBit)
{
    return twoBit ? ((x & 7) | ((~x & 4) << 1)) : ((x & 3) | ((~x & 2) << 1));
}

int WindowY(int y)
{
    return (y & 3) | ((~y & 2) << 1);
}

void GetModulationValue(int x, int y, bool twoBit, const int values[8][16], const int modes[8][16], int& modulation,
                        bool& punchThrough)
{
    static const int kDirect[4] = {0, 3, 5, 8};
    static const int kPunchThrough[4] = {0, 4, 4, 8};
    y = WindowY(y);
    x = WindowX(x, twoBit);
    punchThrough = false;
    const int mode = modes[y][x];
    if (mode == 0)
        modulation = kDirect[values[y][x]];
    else if (twoBit)
    {
        // Pixels between the stored ones average their stored neighbours;
        // a window of four blocks always has them inside.
        const auto at = [&](int yy, int xx) { return kDirect[values[std::clamp(yy, 0, 7)][std::clamp(xx, 0, 15)]]; };
        if (((x ^ y) & 1) == 0)
            modulation = kDirect[values[y][x]];
        else if (mode == 1)
            modulation = (at(y - 1, x) + at(y + 1, x) + at(y, x - 1) + at(y, x + 1) + 2) / 4;
        else if (mode == 2)
            modulation = (at(y, x - 1) + at(y, x + 1) + 1) / 2;
        else
            modulation = (at(y - 1, x) + at(y + 1, x) + 1) / 2;
    }
    else
    {
        modulation = kPunchThrough[values[y][x]];
        punchThrough = values[y][x] == 2;
    }
}

// Bilinear upscaling of one colour from the four blocks P (top left), Q
// (top right), R (bottom left), S (bottom right) to 8 bits per channel.
void InterpolateColoursPVRTC(const int p[4], const int q[4], const int r[4], const int s[4], bool twoBit, int x,
                             int y, int result[4])
{
    int u = WindowX(x, twoBit);
    const int v = WindowY(y) - 2;
    int scale = 4;
    if (twoBit)
    {
        u -= 4;
        scale = 8;
    }
    else
        u -= 2;
    for (int k = 0; k < 4; ++k)
    {
        const int top = p[k] * scale + u * (q[k] - p[k]);
        const int bottom = r[k] * scale + u * (s[k] - r[k]);
        result[k] = top * 4 + v * (bottom - top);
    }
    if (twoBit)
    {
        for (int k = 0; k < 3; ++k)
            result[k] >>= 2;
        result[3] >>= 1;
    }
    else
    {
        for (int k = 0; k < 3; ++k)
            result[k] >>= 1;
    }
    for (int k = 0; k < 3; ++k)
        result[k] += result[k] >> 5;
    result[3] += result[3] >> 4;
}

void DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBit, int outputWidth, uint8_t* output)
{
    const int blockWidth = twoBit ? 8 : 4;
    const int blocksX = std::max(2, width / blockWidth), blocksY = std::max(2, height / 4);
    const int pixelsX = blocksX * blockWidth, pixelsY = blocksY * 4;
    const uint32_t blockCount = static_cast<uint32_t>(blocksX) * static_cast<uint32_t>(blocksY);
    int values[8][16] = {}, modes[8][16] = {};
    int colours[2][2][2][4];
    uint32_t previous[4] = {~0u, ~0u, ~0u, ~0u};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The top-left block of the window around the pixel; blocks
            // wrap round the edges.
            const int bx = ((x - blockWidth / 2 + pixelsX) % pixelsX) / blockWidth;
            const int by = ((y - 2 + pixelsY) % pixelsY) / 4;
            const int xs[2] = {bx, (bx + 1) % blocksX}, ys[2] = {by, (by + 1) % blocksY};
            uint32_t blocks[4];
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                {
                    // Garbage sizes that are not powers of two can twiddle
                    // past the last block; such an index stays inside.
                    const uint32_t index =
                        TwiddleUV(static_cast<uint32_t>(blocksY), static_cast<uint32_t>(blocksX), ys[i], xs[j]);
                    blocks[i * 2 + j] = index % blockCount;
                }
            if (std::memcmp(blocks, previous, sizeof(blocks)) != 0)
            {
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j)
                    {
                        const uint8_t* block = source + static_cast<size_t>(blocks[i * 2 + j]) * 8;
                        const uint32_t modulationWord = ReadLittleEndian32(block);
                        const uint32_t colourWord = ReadLittleEndian32(block + 4);
                        int unpacked[2][4];
                        Unpack5554Colour(colourWord, unpacked);
                        for (int c = 0; c < 2; ++c)
                            std::memcpy(colours[c][i][j], unpacked[c], sizeof(unpacked[c]));
                        UnpackModulations(modulationWord, colourWord, twoBit, values, modes, j * blockWidth, i * 4);
                    }
                std::memcpy(previous, blocks, sizeof(blocks));
            }
            int a[4], b[4];
            InterpolateColoursPVRTC(colours[0][0][0], colours[0][0][1], colours[0][1][0], colours[0][1][1], twoBit, x,
                                    y, a);
            InterpolateColoursPVRTC(colours[1][0][0], colours[1][0][1], colours[1][1][0], colours[1][1][1], twoBit, x,
                                    y, b);
            int modulation;
            bool punchThrough;
            GetModulationValue(x, y, twoBit, values, modes, modulation, punchThrough);
            uint8_t* out = output + (static_cast<size_t>(y) * outputWidth + x) * 4;
            for (int k = 0; k < 4; ++k)
                out[k] = Clamp255((a[k] * 8 + modulation * (b[k] - a[k])) >> 3);
            if (punchThrough)
                out[3] = 0;
        }
}

} // namespace

void DecompressETC2_RGB8(uint8_t* output, const uint8_t* source, int width, int height, int outputWidth,
                         int outputHeight)
{
    WalkBlocks(source, CalculateImageSize(width, height, kTexFormatETC2_RGB), width, height, 8, outputWidth,
               outputHeight, output,
               [](const uint8_t* block, uint8_t pixels[4][4][4]) { DecodeETCColourBlock(block, kETC2, pixels); });
}

void DecompressETC2_RGB8_A1(uint8_t* output, const uint8_t* source, int width, int height, int outputWidth,
                            int outputHeight)
{
    WalkBlocks(source, CalculateImageSize(width, height, kTexFormatETC2_RGBA1), width, height, 8, outputWidth,
               outputHeight, output, [](const uint8_t* block, uint8_t pixels[4][4][4]) {
                   DecodeETCColourBlock(block, kETC2PunchThrough, pixels);
               });
}

void DecompressETC2_RGBA8(uint8_t* output, const uint8_t* source, int width, int height, int outputWidth,
                          int outputHeight)
{
    WalkBlocks(source, CalculateImageSize(width, height, kTexFormatETC2_RGBA8), width, height, 16, outputWidth,
               outputHeight, output, [](const uint8_t* block, uint8_t pixels[4][4][4]) {
                   DecodeETCColourBlock(block + 8, kETC2, pixels);
                   DecodeEACAlpha(block, pixels);
               });
}

bool HasTextureDecompressor(TextureFormat format)
{
    return (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4) ||
           (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8);
}

bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const void* source, int outputWidth,
                                   int outputHeight, void* output)
{
    if (!HasTextureDecompressor(format) || source == nullptr || output == nullptr || width <= 0 || height <= 0 ||
        outputWidth <= 0 || outputHeight <= 0)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(output);
    switch (format)
    {
    case kTexFormatETC2_RGB: DecompressETC2_RGB8(out, in, width, height, outputWidth, outputHeight); return true;
    case kTexFormatETC2_RGBA1: DecompressETC2_RGB8_A1(out, in, width, height, outputWidth, outputHeight); return true;
    case kTexFormatETC2_RGBA8: DecompressETC2_RGBA8(out, in, width, height, outputWidth, outputHeight); return true;
    default:
    {
        // PVRTC: every pixel of the level is produced; rows are output
        // width apart.
        const bool twoBit = format <= kTexFormatPVRTC_RGBA2;
        DecompressPVRTC(in, std::min(width, outputWidth), std::min(height, outputHeight), twoBit, outputWidth, out);
        return true;
    }
    }
}

bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int, const void* source,
                                               int outputWidth, int outputHeight, void* output)
{
    return DecompressNativeTextureFormat(format, width, height, source, outputWidth, outputHeight, output);
}
