// Border padding, mip-chain generation and whole-block copies of
// compressed images.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"

// Repeats the edge pixels of the source area over the rest of the image. With a 3 x 2 source in a
// 4 x 4 image, column 3 of rows 0 and 1 copies column 2, then rows 2 and 3 copy row 1. A source
// larger than the image is cut to its size, and nothing is then padded in that direction.
void PadImageBorder(ImageReference& image, int sourceWidth, int sourceHeight)
{
    if (!image.IsValid() || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const int width = image.GetWidth(), height = image.GetHeight();
    sourceWidth = std::min(sourceWidth, width);
    sourceHeight = std::min(sourceHeight, height);
    const int bytes = GetBytesFromTextureFormat(image.GetFormat());
    for (int y = 0; y < sourceHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + static_cast<intptr_t>(sourceWidth - 1) * bytes;
        for (int x = sourceWidth; x < width; ++x)
            std::memcpy(row + static_cast<intptr_t>(x) * bytes, last, bytes);
    }
    // Must follow the loop above: the whole width of this row is copied, so its right-hand padding
    // has to be in place for the corner to be filled.
    const uint8_t* lastRow = image.GetRowPtr(sourceHeight - 1);
    for (int y = sourceHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), lastRow, static_cast<size_t>(width) * bytes);
}

// Builds each level from the one before it, packed directly behind it in the same buffer, so data
// must have room for the whole chain. For 8 x 4 x 2 pixels of 4 bytes, level 0 takes 2 * 128 = 256
// bytes, and level 1, at offset 256, is 4 x 2 x 1.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    if (data == nullptr || !IsImageViewFormat(format) || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int bytes = GetBytesFromTextureFormat(format);
    const int levels = CalculateMipMapCount3D(width, height, depth);
    std::vector<uint8_t> odd;  // the second slice of a pair, allocated once
    uint8_t* level = data;
    int w = width, h = height, d = depth;
    for (int i = 1; i < levels; ++i)
    {
        const size_t sliceBytes = static_cast<size_t>(w) * h * bytes;
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        const size_t nextSliceBytes = static_cast<size_t>(nw) * nh * bytes;
        uint8_t* next = level + sliceBytes * d;
        for (int k = 0; k < nd; ++k)
        {
            // With two or more slices, destination slice k is made from source slices 2k and 2k +
            // 1. As nd is d / 2, the second index is at most d - 1 and stays inside the level. A
            // single slice is only scaled in width and height.
            ImageReference source(w, h, w * bytes, format, level + sliceBytes * (d >= 2 ? 2 * k : k));
            ImageReference destination(nw, nh, nw * bytes, format, next + nextSliceBytes * k);
            destination.BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
            if (d < 2)
                continue;
            odd.resize(nextSliceBytes);
            ImageReference second(nw, nh, nw * bytes, format, odd.data());
            second.BlitImage(ImageReference(w, h, w * bytes, format, level + sliceBytes * (2 * k + 1)),
                             ImageReference::BLIT_BILINEAR_SCALE);
            uint8_t* out = next + nextSliceBytes * k;
            // The first slice is already scaled into out and the second is averaged into it. The
            // sum is computed as int, so 255 + 255 does not wrap, and halves round down: 10 and 13
            // give 11.
            for (size_t b = 0; b < nextSliceBytes; ++b)
                out[b] = static_cast<uint8_t>((out[b] + odd[b]) >> 1);
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
}

// Copies the blocks both images share, starting from the first block of the first row. For a
// format with 8-byte 4x4 blocks, going from 8 x 8 to 16 x 16 copies 16 bytes into each of the
// first 2 of 4 block rows. With fill the remaining 16 bytes and the last 2 rows become zero;
// without it they keep their contents.
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* destination, int destinationWidth, int destinationHeight, bool fill)
{
    if (source == nullptr || destination == nullptr || sourceWidth <= 0 || sourceHeight <= 0 ||
        destinationWidth <= 0 || destinationHeight <= 0)
        return;
    const size_t blockBytes = GetBlockBytesFromTextureFormat(format);
    const size_t destinationRowBytes = blockBytes * ((destinationWidth + 3) / 4);
    const size_t sourceRowBytes = blockBytes * ((sourceWidth + 3) / 4);
    const size_t copied = std::min(sourceRowBytes, destinationRowBytes);
    const int destinationRows = (destinationHeight + 3) / 4;
    const int rows = std::min((sourceHeight + 3) / 4, destinationRows);
    // Level sizes of some formats count pixels, not whole blocks, and the
    // blocks of others (PVRTC, the larger ASTC footprints) are not 16 bytes
    // of 4x4 pixels: blocks past the source's bytes are not read, and
    // nothing is written past the bytes of the destination level.
    const size_t sourceBytes = static_cast<size_t>(CalculateImageSize(sourceWidth, sourceHeight, format));
    const size_t destinationBytes =
        static_cast<size_t>(CalculateImageSize(destinationWidth, destinationHeight, format));
    for (int row = 0; row < destinationRows; ++row)
    {
        const size_t offset = destinationRowBytes * row;
        if (offset >= destinationBytes)
            break;
        uint8_t* to = destination + offset;
        const size_t room = std::min(destinationRowBytes, destinationBytes - offset);
        size_t available = 0;
        if (row < rows)
        {
            const size_t start = sourceRowBytes * row;
            // Rounded down to whole blocks, so no block is split: 20 bytes left with 8-byte blocks
            // give 16. A row that starts past the source's end gives 0.
            available = start < sourceBytes ? std::min(copied, (sourceBytes - start) / blockBytes * blockBytes) : 0;
            available = std::min(available, room);
            std::memcpy(to, source + start, available);
        }
        if (fill)
            std::memset(to + available, 0, room - available);
    }
}

// Turns each 8-byte DXT1 block into a 16-byte DXT5 block by putting an alpha half in front of the
// unchanged colour half. Only blocks present in both images are written; others in the destination
// are left alone.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                                  int destinationWidth, int destinationHeight)
{
    if (source == nullptr || destination == nullptr || sourceWidth <= 0 || sourceHeight <= 0 ||
        destinationWidth <= 0 || destinationHeight <= 0)
        return;
    const int sourceBlocks = (sourceWidth + 3) / 4;
    const int destinationBlocks = (destinationWidth + 3) / 4;
    const int columns = std::min(sourceBlocks, destinationBlocks);
    const int rows = std::min((sourceHeight + 3) / 4, (destinationHeight + 3) / 4);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            uint8_t* to = destination + (static_cast<size_t>(row) * destinationBlocks + column) * 16;
            // In a DXT5 alpha block, two equal endpoints select the mode in which index 7 means
            // 255. All bits set gives endpoints 255 and 255 and index 7 everywhere, so the block
            // is opaque.
            std::memset(to, 0xFF, 8);
            std::memcpy(to + 8, source + (static_cast<size_t>(row) * sourceBlocks + column) * 8, 8);
        }
}
