// ImageReference: a non-owning view of a pixel rectangle in one texture
// format, and the blits that copy one view into another, converting the
// pixel format and, on request, scaling (nearest or bilinear). Rows are
// row-bytes apart, row 0 first.
//
// A view keeps its pointer only for a non-null pointer, a positive size and
// a format with a channel layout (1-8, 13, 14, 17); any other view is empty
// and every blit to or from an empty view does nothing.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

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

    bool IsValid() const { return m_Image != nullptr; }
    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int y) const { return m_Image + static_cast<intptr_t>(y) * m_RowBytes; }

private:
    TextureFormat m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};
