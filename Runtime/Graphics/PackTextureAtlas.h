// Filling a texture atlas: the placement comes from the layout in
// Runtime/Geometry/TextureAtlas.h; here the atlas texture is given its
// format and size and the sources are copied in, as 4x4 blocks when the
// whole set is DXT1/DXT5 and placed on blocks, else by image blits level by
// level (scaling the sources that had to shrink). The result rectangles are
// in [0, 1] atlas coordinates, one per source.
#pragma once

#include "Runtime/Math/Rect.h"

class Texture2D;

// Packs count sources (none null) into atlas; options are OR-ed into the
// atlas's initialisation flags. False (rectangles unwritten, atlas
// untouched) when the sources do not fit after 100 shrink passes or the
// atlas cannot be made.
bool PackTextureAtlas(Texture2D* atlas, int maxSize, int count, Texture2D* const* textures, Rectf* outRects,
                      int padding, int options);

// The callers' entry point: the maximum is limited to the device's largest
// texture, null entries get an empty rectangle, a texture listed twice is
// packed once and both entries share its rectangle. With upload the mip
// chain is rebuilt (uncompressed atlases) and the atlas uploaded, dropping
// its memory copy when makeNoLongerReadable.
bool PackTextureAtlasSimple(Texture2D* atlas, int maxSize, int count, Texture2D* const* textures, Rectf* outRects,
                            int padding, bool upload, bool makeNoLongerReadable);
