// ImageReference: a non-owning view of a pixel rectangle in one texture
// format; Image: a view that owns its buffer. On them rest the blits that
// copy one view into another, converting the pixel format and, on request,
// scaling (nearest or bilinear); flipping, clipping and border padding;
// mip-chain generation; whole-block copies of compressed data; and the
// per-format reading and writing of single pixels, pixel blocks and
// bilinear samples. Rows are row-bytes apart, row 0 first.
//
// A view keeps its pointer only for a non-null pointer, a positive size and
// a format with a channel layout (1-8, 13, 14, 17); any other view is empty
// and every operation on an empty view does nothing.
//
// Index:
//   ImageReference, Image
//   padding, mip chains, compressed block copies (ImageOperations.cpp)
//   single pixels, blocks and bilinear samples (ImagePixels.cpp)
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"

class ImageReference
{
public:
    enum BlitMode
    {
        BLIT_COPY = 0,
        BLIT_SCALE = 1,
        BLIT_BILINEAR_SCALE = 2,
    };

    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* image);

    // Copies source into this view, converting formats. Copy mode converts
    // the overlapping top-left rectangle; the scale modes resample the
    // whole source onto the whole view.
    void BlitImage(const ImageReference& source, BlitMode mode = BLIT_COPY);
    // Copies source with its corner at (x, y) of this view, clipped, no
    // scaling.
    void BlitImage(int x, int y, const ImageReference& source);
    // Reverses the order of the rows in place.
    void FlipImageY();
    // A view of the sub-rectangle, clipped to this view (negative corners
    // count as 0); an empty view of the same format for an empty one.
    ImageReference ClipImage(int x, int y, int width, int height) const;

    bool IsValid() const { return m_Image != nullptr; }
    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int y) const { return m_Image + static_cast<intptr_t>(y) * m_RowBytes; }

protected:
    TextureFormat m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// A view with its own buffer: rows of width x Bpp bytes, plus 16 bytes of
// slack, 16-byte aligned; empty under the same conditions as a view.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New geometry; the buffer is kept when not exact and large enough, or
    // when exact and of the same size. Contents are neither kept nor
    // cleared.
    void SetImage(int width, int height, TextureFormat format, bool exact);
    // Takes a new buffer of the geometry holding source blitted with mode.
    void ReformatImage(const ImageReference& source, int width, int height, TextureFormat format,
                       BlitMode mode = BLIT_COPY);
    // The same from the image itself; nothing when the geometry is unchanged.
    void ReformatImage(int width, int height, TextureFormat format, BlitMode mode = BLIT_COPY);

private:
    void Release();
    void Allocate(int width, int height, TextureFormat format);

    size_t m_BufferSize = 0;
};

// Whether a format has a channel layout that views and blits handle.
bool IsImageViewFormat(TextureFormat format);

// After copying a sourceWidth x sourceHeight image into a larger view:
// extends the last column to the right edge and the last row to the top.
void PadImageBorder(ImageReference& image, int sourceWidth, int sourceHeight);

// Fills levels 1 .. count - 1 of the mip chain at data from level 0, each
// a bilinear half of the previous (volume levels average slice pairs).
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);

// Copies the 4x4 blocks of a compressed image into a larger one; with fill
// the rest of the destination is zero bytes.
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* destination, int destinationWidth, int destinationHeight, bool fill);
// Turns each DXT1 block into a DXT5 block with an opaque alpha block.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                                  int destinationWidth, int destinationHeight);

extern const char* const kUnsupportedGetPixelOpFormatMessage;
extern const char* const kUnsupportedSetPixelOpFormatMessage;

// Coordinates outside the image are wrapped (repeat) or clamped first.
void SetImagePixel(ImageReference& image, int x, int y, TextureWrapMode wrap, const ColorRGBAf& color);
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, TextureWrapMode wrap,
                          int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format,
                                 TextureWrapMode wrap, float u, float v);
// A blockWidth x blockHeight rectangle, row 0 first; refused (logged, false)
// when it leaves the image.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* out);
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                        int blockHeight, int arraySize, const ColorRGBAf* colors);
