// Converted pictures in packed rows (see PackedPictures.h).
#include "Platform/MediaKit/PackedPictures.h"

// Delivers converted pictures as a vector of exactly width × height × 4 bytes. When the width is a
// multiple of 16 the scaler writes straight into the vector; otherwise it writes into a wider
// buffer kept between calls, and each row is copied out of it. That buffer only grows, so pictures
// of one size allocate it once.
extern "C"
{
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <new>

namespace MediaKit
{
namespace
{
constexpr size_t kGroupPixels = 16;
constexpr size_t kPixelBytes = 4;
}  // namespace

void PackedPictures::Free::operator()(uint8_t* p) const { av_free(p); }

PackedPictures::PackedPictures() = default;
PackedPictures::~PackedPictures() = default;

size_t PackedPictures::GroupStride(int width)
{
    // Rounds up to whole groups: 100 pixels become 112, so 448 bytes, while 1920 stays 1920, so
    // 7680 bytes.
    return (size_t(width) + kGroupPixels - 1) / kGroupPixels * kGroupPixels * kPixelBytes;
}

void PackedPictures::Scale(SwsContext* scaler, const uint8_t* const data[], const int strides[], int width, int height,
                           bool bottomRowFirst, std::vector<uint8_t>& pixels)
{
    const size_t packed = size_t(width) * kPixelBytes;
    const size_t rows = size_t(height);
    pixels.resize(packed * rows);
    if (width <= 0 || height <= 0)
        return;
    if (packed == GroupStride(width))
    {
        uint8_t* out[4] = {pixels.data(), nullptr, nullptr, nullptr};
        int outStrides[4] = {int(packed), 0, 0, 0};
        if (bottomRowFirst)
        {
            // Starting at the last row with a negative stride makes the scaler fill the rows
            // upwards, so no second pass has to flip them.
            out[0] = pixels.data() + packed * (rows - 1);
            outStrides[0] = -int(packed);
        }
        sws_scale(scaler, data, strides, 0, height, out, outStrides);
        return;
    }
    const size_t stride = GroupStride(width);
    const size_t size = stride * (rows + 1);
    if (size > m_Size)
    {
        m_Rows.reset(static_cast<uint8_t*>(av_malloc(size)));
        // The size drops to 0 with a failed allocation, or a later call would take the missing
        // buffer for a big enough one.
        m_Size = m_Rows != nullptr ? size : 0;
        if (m_Rows == nullptr)
            throw std::bad_alloc();
    }
    uint8_t* out[4] = {m_Rows.get(), nullptr, nullptr, nullptr};
    int outStrides[4] = {int(stride), 0, 0, 0};
    sws_scale(scaler, data, strides, 0, height, out, outStrides);
    for (size_t row = 0; row < rows; ++row)
        std::memcpy(pixels.data() + packed * (bottomRowFirst ? rows - 1 - row : row), m_Rows.get() + stride * row,
                    packed);
}
}  // namespace MediaKit
