// Pictures out of the system's picture converter into packed rows of
// 4-byte pixels. The converter writes whole groups of up to 16 pixels and,
// where a row's stride leaves no room for the last whole group, leaves that
// row's last pixels unwritten: so it is given rows whose stride holds whole
// groups (64-byte aligned, with a spare row after them), and the picture is
// copied out packed. A picture a whole number of groups wide needs neither
// and is written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SwsContext;

namespace MediaKit
{
class PackedPictures
{
public:
    PackedPictures();
    ~PackedPictures();
    PackedPictures(const PackedPictures&) = delete;
    PackedPictures& operator=(const PackedPictures&) = delete;

    // The source's height rows converted by the scaler (made for width ×
    // height 4-byte pixels) into pixels, resized to exactly that, rows top
    // first or bottom first.
    void Scale(SwsContext* scaler, const uint8_t* const data[], const int strides[], int width, int height,
               bool bottomRowFirst, std::vector<uint8_t>& pixels);

    // The stride the converter writes rows of that width with.
    static size_t GroupStride(int width);

private:
    struct Free
    {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Free> m_Rows;
    size_t m_Size = 0;
};
}  // namespace MediaKit
