// Texture atlas fill (see PackTextureAtlas.h).
#include "Runtime/Graphics/PackTextureAtlas.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Geometry/TextureAtlas.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Turns a list of source textures into one filled atlas texture plus a rectangle for each source.
// PackTextureAtlasSimple filters nulls and repeats and then calls PackTextureAtlas, which asks
// LayoutTextureAtlas for an AtlasLayout, initialises and clears the atlas, and passes it to one of
// two fill routines. Both the format and the fill routine are picked from layout.compression, so
// block copies meet a DXT atlas and image blits an uncompressed one. The arrays inside the layout
// are indexed by source, in step with the textures array, while layout.order gives the sequence in
// which sources are copied.
TextureFormat ChooseAtlasFormat(const AtlasLayout& layout)
{
    if (layout.compression == 1)
        return kTexFormatDXT1;
    if (layout.compression == 2)
        return kTexFormatDXT5;
    // The 16-bit formats are taken when the layout reports allSixteenBit and the device supports
    // one of them, ARGB4444 first; otherwise the atlas falls back to 32 bits per pixel.
    if (layout.allSixteenBit && gGraphicsCaps.supportsTextureFormat[kTexFormatARGB4444])
        return kTexFormatARGB4444;
    if (layout.allSixteenBit && gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA4444])
        return kTexFormatRGBA4444;
    return kTexFormatARGB32;
}

// Block copies, level by level, while the placement stays on whole blocks.
void FillCompressed(Texture2D& atlas, Texture2D* const* textures, const AtlasLayout& layout)
{
    const TextureFormat atlasFormat = atlas.GetTextureFormat();
    // DXT1 stores a 4x4 block in 8 bytes and DXT5 in 16; this is the atlas's block size, not
    // necessarily the source's.
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int atlasMips = atlas.CountDataMipmaps();
    for (int index : layout.order)
    {
        const Texture2D& source = *textures[index];
        // An unreadable source is reported and skipped without failing the pack: its place stays
        // cleared and it still gets a rectangle.
        if (!source.HasMemoryCopy())
        {
            ErrorString(Format("Could not read texture data for texture '%s'. Make sure that Read/Write access is "
                               "enabled in the texture importer advanced settings\n",
                               source.GetName()));
            continue;
        }
        const AtlasRect& leaf = layout.leaves[index];
        int x = static_cast<int>(leaf.x), y = static_cast<int>(leaf.y);
        float leafWidth = leaf.width, leafHeight = leaf.height;
        int sourceWidth = source.GetDataWidth(), sourceHeight = source.GetDataHeight();
        int atlasWidth = atlas.GetDataWidth(), atlasHeight = atlas.GetDataHeight();
        const uint8_t* from = source.GetRawImageData();
        uint8_t* levelData = atlas.GetRawImageData();
        // The shorter of the two mip chains sets the limit, so neither pointer is moved past its
        // own last level.
        const int levels = std::min(source.CountDataMipmaps(), atlasMips);
        for (int level = 0; level < levels; ++level)
        {
            // Block address of the placement: y / 4 rows of atlasWidth / 4 blocks, plus x / 4. For
            // a DXT1 atlas 256 wide and a place at (64, 32) that is 256 * 8 / 4 + 16 = 528 blocks,
            // or 4224 bytes into the level.
            uint8_t* to = levelData + static_cast<size_t>((atlasWidth * (y / 4)) / 4 + x / 4) * blockBytes;
            // Rows below the placement only: the copy never runs past the level.
            const int rowsLeft = std::max(0, atlasHeight - y);
            // A DXT1 source can sit in a DXT5 atlas; its blocks are then converted during the
            // copy, since the two block sizes differ.
            if (source.GetTextureFormat() == atlasFormat)
                BlitCopyCompressedImage(atlasFormat, from, sourceWidth, sourceHeight, to, atlasWidth, rowsLeft, false);
            else
                BlitCopyCompressedDXT1ToDXT5(from, sourceWidth, sourceHeight, to, atlasWidth, rowsLeft);

            x /= 2;
            y /= 2;
            leafWidth /= 2.0f;
            leafHeight /= 2.0f;
            // Blocks can't be split, so copying ends once the next level would start off a block
            // corner or have a leaf side under 8. A leaf at x = 8 goes on to level 1 at x = 4 and
            // stops there, because level 2 would start at x = 2. Deeper levels keep their cleared
            // contents at this place.
            if (x % 4 != 0 || y % 4 != 0 || leafWidth < 8.0f || leafHeight < 8.0f)
                break;
            // Both pointers must advance before the sizes are halved, because the step is the byte
            // size of the level just copied. The source step uses the source's own format.
            from += CalculateImageSize(sourceWidth, sourceHeight, source.GetTextureFormat());
            levelData += CalculateImageSize(atlasWidth, atlasHeight, atlasFormat);
            // A level narrower than 4 pixels still takes a whole block, hence the floor of 4 for
            // the sizes.
            sourceWidth = std::max(4, sourceWidth / 2);
            sourceHeight = std::max(4, sourceHeight / 2);
            atlasWidth = std::max(4, atlasWidth / 2);
            atlasHeight = std::max(4, atlasHeight / 2);
        }
    }
}

// Image blits, level by level, scaling what does not fit its place exactly.
void FillUncompressed(Texture2D& atlas, Texture2D* const* textures, const AtlasLayout& layout, int padding)
{
    const int atlasMips = atlas.CountDataMipmaps();
    Image extracted;
    for (int index : layout.order)
    {
        Texture2D& source = *textures[index];
        const AtlasRect& leaf = layout.leaves[index];
        int x = static_cast<int>(leaf.x), y = static_cast<int>(leaf.y);
        int width = layout.workingWidth[index], height = layout.workingHeight[index];
        // The padding is taken off the leaf, then the result is held between 1 and the working
        // width. A leaf 66 wide with padding 2 and a working width of 64 gives 64.
        int clipWidth = std::min(std::max(1, static_cast<int>(leaf.width) - padding), width);
        int clipHeight = std::min(std::max(1, static_cast<int>(leaf.height) - padding), height);
        const int levels = std::min(atlasMips, source.CountDataMipmaps());
        for (int level = 0; level < levels; ++level)
        {
            ImageReference atlasLevel;
            if (!atlas.GetWriteImageReference(&atlasLevel, 0, level))
                break;
            ImageReference destination = atlasLevel.ClipImage(x, y, clipWidth, clipHeight);
            ImageReference from;
            if (!source.GetWriteImageReference(&from, 0, level))
            {
                // Compressed or device-only sources are decoded (or read
                // back) at the size they take here.
                extracted.SetImage(width, height, kTexFormatRGBA32, false);
                // A failed extraction gives up on this source's remaining levels; the loop then
                // goes on with the next source.
                if (!source.ExtractImage(&extracted, 0))
                    break;
                from = extracted;
            }
            // Sizes are compared afresh at each level. A source 128 wide that was given 64 is
            // scaled, while one decoded at exactly its place's size is copied.
            const bool exact = clipWidth == from.GetWidth() && clipHeight == from.GetHeight();
            destination.BlitImage(from, exact ? ImageReference::BLIT_COPY : ImageReference::BLIT_BILINEAR_SCALE);

            x /= 2;
            y /= 2;
            clipWidth /= 2;
            clipHeight /= 2;
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        }
    }
}
} // namespace

// Checks and layout come first, so a null source or a set that does not fit returns before the
// atlas is changed. The rectangles are written last, after the fill.
bool PackTextureAtlas(Texture2D* atlas, int maxSize, int count, Texture2D* const* textures, Rectf* outRects,
                      int padding, int options)
{
    if (atlas == nullptr || count < 0 || (count > 0 && (textures == nullptr || outRects == nullptr)))
        return false;
    std::vector<AtlasSource> sources(count);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
            return false;
        sources[i].width = textures[i]->GetDataWidth();
        sources[i].height = textures[i]->GetDataHeight();
        sources[i].format = static_cast<int>(textures[i]->GetTextureFormat());
        sources[i].hasMipmaps = textures[i]->HasMipMap();
    }
    AtlasLayout layout;
    if (!LayoutTextureAtlas(maxSize, sources, padding, layout))
        return false;

    const TextureFormat format = ChooseAtlasFormat(layout);
    const int flags = options | (layout.mipmaps ? Texture2D::kMipmapMask : 0);
    if (!atlas->InitTexture(layout.width, layout.height, format, flags, 1, 0))
        return false;
    // Gaps, padding and skipped sources are not written by the fill, so the whole image, mip
    // levels included, is zeroed first.
    std::memset(atlas->GetRawImageData(), 0, static_cast<size_t>(atlas->GetCompleteImageSize()));

    if (layout.compression != 0)
        FillCompressed(*atlas, textures, layout);
    else
        FillUncompressed(*atlas, textures, layout, padding);
    for (int i = 0; i < count; ++i)
    {
        const AtlasRect& r = layout.rects[i];
        outRects[i] = Rectf(r.x, r.y, r.width, r.height);
    }
    return true;
}

bool PackTextureAtlasSimple(Texture2D* atlas, int maxSize, int count, Texture2D* const* textures, Rectf* outRects,
                            int padding, bool upload, bool makeNoLongerReadable)
{
    if (atlas == nullptr || count < 0 || (count > 0 && (textures == nullptr || outRects == nullptr)))
        return false;
    const int maximum = std::min(maxSize, gGraphicsCaps.maxTextureSize);

    std::vector<Texture2D*> unique;
    // The value -1 marks a null entry, whose rectangle is written here and must not be looked up
    // in packed later.
    std::vector<int> uniqueIndex(count, -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            outRects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        auto found = std::find(unique.begin(), unique.end(), textures[i]);
        // For a new texture, found is the end iterator, so the index equals the slot that
        // push_back is about to fill. It has to be computed first, as push_back may invalidate
        // found. The list A, B, A, null gives 0, 1, 0, -1.
        uniqueIndex[i] = static_cast<int>(found - unique.begin());
        if (found == unique.end())
            unique.push_back(textures[i]);
    }

    // With nothing but null entries the packing is skipped and the atlas keeps its contents, yet
    // the upload below still runs if asked for.
    if (!unique.empty())
    {
        std::vector<Rectf> packed(unique.size());
        const int options = upload ? 0 : Texture2D::kKeepPreviousData;
        if (!PackTextureAtlas(atlas, maximum, static_cast<int>(unique.size()), unique.data(), packed.data(), padding,
                              options))
            return false;
        for (int i = 0; i < count; ++i)
            if (uniqueIndex[i] >= 0)
                outRects[i] = packed[uniqueIndex[i]];
    }

    if (upload)
    {
        // The rebuild would need uncompressed pixels; a compressed atlas keeps the levels that
        // were copied block by block. It precedes SetDeviceOnly and AwakeFromLoad, so that the
        // finished chain is what they act on.
        if (!IsCompressedTextureFormat(atlas->GetTextureFormat()))
            atlas->RebuildMipMap();
        if (makeNoLongerReadable)
            atlas->SetDeviceOnly();
        atlas->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return true;
}
