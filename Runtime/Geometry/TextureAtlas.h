// Texture atlas layout: a binary space-partition tree of free rectangles
// (Node) and the placement of a set of source images into one atlas,
// largest area first, the atlas growing in powers of two up to a maximum
// size and the sources shrinking by a quarter when even that is too small.
// Compressed (DXT) sets are placed on 4-pixel blocks. Filling the atlas
// texture from the sources is the texture side's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Node
{
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool taken = false;

    void Reset();
    // The leaf now holding a width x height rectangle (with padding), or
    // null when there is no room. align places on 4-pixel blocks.
    Node* Insert(float w, float h, float padding, bool align);
};

// What the layout needs of a source texture.
struct AtlasSource
{
    int width = 0;
    int height = 0;
    int format = 0;  // texture format number
    bool hasMipmaps = false;
};

struct AtlasRect
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

struct AtlasLayout
{
    int width = 0;
    int height = 0;
    // 0 uncompressed, 1 DXT1, 2 DXT5.
    int compression = 0;
    // Every source is a 16-bit format (ARGB4444 or RGBA4444).
    bool allSixteenBit = false;
    bool mipmaps = false;
    // Sources in packing order (largest working area first).
    std::vector<int> order;
    // Per source: working size after scaling, the leaf it landed in, and
    // its rectangle in atlas coordinates [0, 1].
    std::vector<int> workingWidth, workingHeight;
    std::vector<AtlasRect> leaves;
    std::vector<AtlasRect> rects;
};

// False after 100 shrink passes at the maximum size (at least 8).
bool LayoutTextureAtlas(int maxSize, const std::vector<AtlasSource>& sources, int padding, AtlasLayout& out);
