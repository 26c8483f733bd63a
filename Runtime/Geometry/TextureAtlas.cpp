// Texture atlas layout (see TextureAtlas.h).
#include "Runtime/Geometry/TextureAtlas.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kFormatARGB4444 = 2;
constexpr int kFormatDXT1 = 10;
constexpr int kFormatDXT5 = 12;
constexpr int kFormatRGBA4444 = 13;
constexpr int kMaxShrinkPasses = 100;

int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

int AlignUp4(int value)
{
    return (value + 3) & ~3;
}
} // namespace

void Node::Reset()
{
    left.reset();
    right.reset();
    taken = false;
}

Node* Node::Insert(float w, float h, float padding, bool align)
{
    int paddedWidth = static_cast<int>(w + padding);
    int paddedHeight = static_cast<int>(h + padding);
    if (align)
    {
        paddedWidth = AlignUp4(paddedWidth);
        paddedHeight = AlignUp4(paddedHeight);
    }
    if (left != nullptr)
    {
        if (Node* found = left->Insert(w, h, padding, align))
            return found;
        return right->Insert(w, h, padding, align);
    }
    if (taken)
        return nullptr;
    if (width - padding + 0.5f < w || height - padding + 0.5f < h)
        return nullptr;
    const float dw = width - w;
    const float dh = height - h;
    if ((2.0f * padding >= dw && 2.0f * padding >= dh) || (align && dw < 4.0f && dh < 4.0f))
    {
        taken = true;
        return this;
    }
    left = std::make_unique<Node>();
    right = std::make_unique<Node>();
    if (dw > dh)
    {
        *left = Node{nullptr, nullptr, x, y, w + padding, height, false};
        *right = Node{nullptr, nullptr, x + paddedWidth, y, width - paddedWidth, height, false};
    }
    else
    {
        *left = Node{nullptr, nullptr, x, y, width, h + padding, false};
        *right = Node{nullptr, nullptr, x, y + paddedHeight, width, height - paddedHeight, false};
    }
    return left->Insert(w, h, padding, align);
}

bool LayoutTextureAtlas(int maxSize, const std::vector<AtlasSource>& sources, int padding, AtlasLayout& out)
{
    const int maximum = std::max(maxSize, 8);
    const size_t count = sources.size();
    out = AtlasLayout();
    out.workingWidth.resize(count);
    out.workingHeight.resize(count);
    out.allSixteenBit = count > 0;
    int compression = 1;
    bool anyMipmaps = false, anyWithout = false;
    for (size_t i = 0; i < count; ++i)
    {
        const AtlasSource& source = sources[i];
        int w = std::max(source.width, 0), h = std::max(source.height, 0);
        bool scaled = false;
        while (w > maximum && w >= 5)
        {
            w /= 2;
            scaled = true;
        }
        while (h > maximum && h >= 5)
        {
            h /= 2;
            scaled = true;
        }
        out.workingWidth[i] = w;
        out.workingHeight[i] = h;
        if (source.format != kFormatARGB4444 && source.format != kFormatRGBA4444)
            out.allSixteenBit = false;
        if (scaled || (source.format != kFormatDXT1 && source.format != kFormatDXT5))
            compression = 0;
        else if (source.format == kFormatDXT5 && compression == 1)
            compression = 2;
        (source.hasMipmaps ? anyMipmaps : anyWithout) = true;
    }
    if (anyMipmaps && anyWithout)
        compression = 0;
    out.mipmaps = anyMipmaps;

    out.order.resize(count);
    for (size_t i = 0; i < count; ++i)
        out.order[i] = static_cast<int>(i);
    std::sort(out.order.begin(), out.order.end(), [&](int a, int b) {
        return int64_t(out.workingWidth[a]) * out.workingHeight[a] > int64_t(out.workingWidth[b]) * out.workingHeight[b];
    });

    int64_t area = 0;
    for (size_t i = 0; i < count; ++i)
        area += int64_t(out.workingWidth[i]) * out.workingHeight[i];
    int width = std::min(maximum, NextPowerOfTwo(static_cast<int>(std::sqrt(static_cast<double>(area)))));
    int height = std::min(maximum, NextPowerOfTwo(static_cast<int>(std::min<int64_t>(area / width, 1 << 30))));

    Node root;
    std::vector<Node*> placed(count, nullptr);
    int shrinks = 0;
    for (;;)
    {
        root.Reset();
        root.x = root.y = 0.0f;
        root.width = float(width);
        root.height = float(height);
        bool fits = true;
        for (int index : out.order)
        {
            placed[index] = root.Insert(float(out.workingWidth[index]), float(out.workingHeight[index]),
                                        float(padding), compression != 0);
            if (placed[index] == nullptr)
            {
                fits = false;
                break;
            }
        }
        if (fits)
            break;
        if (width == maximum && height == maximum)
        {
            for (size_t i = 0; i < count; ++i)
                if (out.workingWidth[i] >= 5 && out.workingHeight[i] >= 5)
                {
                    out.workingWidth[i] = out.workingWidth[i] * 3 / 4;
                    out.workingHeight[i] = out.workingHeight[i] * 3 / 4;
                }
            compression = 0;
            if (++shrinks >= kMaxShrinkPasses)
                return false;
        }
        else if (width == maximum)
            height = std::min(maximum, height * 2);
        else if (height == maximum)
            width = std::min(maximum, width * 2);
        else if (width < height)
            width = std::min(maximum, width * 2);
        else
            height = std::min(maximum, height * 2);
    }

    out.width = width;
    out.height = height;
    out.compression = compression;
    out.leaves.resize(count);
    out.rects.resize(count);
    const float W = float(width), H = float(height);
    for (size_t i = 0; i < count; ++i)
    {
        const Node& leaf = *placed[i];
        out.leaves[i] = AtlasRect{leaf.x, leaf.y, leaf.width, leaf.height};
        const float w = float(out.workingWidth[i]), h = float(out.workingHeight[i]);
        out.rects[i] = AtlasRect{leaf.x / W, leaf.y / H, (w + leaf.x) / W - leaf.x / W, (h + leaf.y) / H - leaf.y / H};
    }
    return true;
}
