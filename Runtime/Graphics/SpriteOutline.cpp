// Sprite outlines from texture alpha, and 2D polygons.
#include "Runtime/Graphics/SpriteOutline.h"

#include <algorithm>
#include <cmath>

namespace
{
// Traces a sprite's shape from its texture pixels and delivers it as paths, a triangle mesh,
// bounds or a UV transform, whichever the request has pointers for. The tracing itself is done by
// a generator from the installed factory, so the factory must be set before the first request.
// GenerateSpriteOutline copies the sprite's rectangle into a block, runs the generator on it and
// converts the results from block pixels to sprite units. Polygon2D keeps such paths and can
// refill them from a sprite.
std::unique_ptr<SpriteOutlineGenerator> (*gGeneratorFactory)() = nullptr;
}

void SetSpriteOutlineGeneratorFactory(std::unique_ptr<SpriteOutlineGenerator> (*factory)())
{
    gGeneratorFactory = factory;
}

// Rounds outwards to whole pixels: x 10.3 with width 20 covers 10 to 31. Only the maximum is
// clamped to the texture, so the minimum can come back negative and callers must handle that.
bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& minX, int& minY,
                                  int& maxX, int& maxY)
{
    minX = static_cast<int>(std::floor(rect.x));
    minY = static_cast<int>(std::floor(rect.y));
    maxX = static_cast<int>(std::ceil(rect.x + rect.width));
    maxY = static_cast<int>(std::ceil(rect.y + rect.height));
    // Tested before the clamp, which would hide an overrun. One pixel beyond the right or top edge
    // is still accepted.
    const bool outside = minX < 0 || minY < 0 || maxX > textureWidth + 1 || maxY > textureHeight + 1;
    maxX = std::min(maxX, textureWidth);
    maxY = std::min(maxY, textureHeight);
    return outside;
}

float HullToleranceForDetail(float detail)
{
    // More detail means less tolerance: 0 gives 1, 0.25 gives 0.75, and 1 or more gives 0. A
    // negative detail passes through unchanged.
    return detail >= 0.0f ? 1.0f - std::min(detail, 1.0f) : detail;
}

unsigned ClampOutlineExtrude(unsigned extrude)
{
    // Keeps the result within 1 to 32: 0 becomes 1 and 40 becomes 32.
    return extrude == 0 ? 1 : std::min(extrude, 32u);
}

void GenerateSpriteOutline(const SpriteOutlineRequest& request)
{
    Object* object = request.texture.GetInstanceID() != 0 ? PersistentIDToObject(request.texture.GetInstanceID())
                                                          : nullptr;
    // A missing texture ends the call silently, with all outputs as they were; the two failures
    // below log an error.
    if (object == nullptr || !object->IsDerivedFrom(Texture2D::kClassID))
        return;
    const Texture2D& texture = *static_cast<Texture2D*>(object);
    if (gGeneratorFactory == nullptr)
    {
        ErrorString("Sprite outline generation is not available: no outline generator is installed");
        return;
    }
    const int textureWidth = texture.GetDataWidth(), textureHeight = texture.GetDataHeight();
    int minX, minY, maxX, maxY;
    GetSpriteMeshRectPixelBounds(textureWidth, textureHeight, request.rect, minX, minY, maxX, maxY);
    // A rectangle reaching left of or below the texture keeps only what
    // lies on it: the block never reads before the pixels.
    const int startX = std::max(minX, 0), startY = std::max(minY, 0);
    // The size counts from the unclamped minimum. With minX -2 and maxX 10 the block is 12 wide,
    // its first two columns stay transparent and texture column 0 lands in column 2, so block
    // coordinates still match the rectangle.
    const int width = maxX - minX, height = maxY - minY;
    std::vector<ColorRGBA32> whole(static_cast<size_t>(std::max(textureWidth, 0)) * std::max(textureHeight, 0));
    if (whole.empty() || !texture.GetPixels32(0, whole.data()))
    {
        ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                    "the texture readable?");
        return;
    }
    std::vector<ColorRGBA32> block(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0),
                                   ColorRGBA32(0, 0, 0, 0));
    for (int y = startY; y < maxY; ++y)
        for (int x = startX; x < maxX; ++x)
            block[static_cast<size_t>(y - minY) * width + (x - minX)] =
                whole[static_cast<size_t>(y) * textureWidth + x];
    // Swapping with an empty vector frees the full texture copy before the generator runs; clear()
    // could keep the memory.
    std::vector<ColorRGBA32>().swap(whole);

    std::unique_ptr<SpriteOutlineGenerator> generator = gGeneratorFactory();
    generator->MakeShape(block.data(), width, height, HullToleranceForDetail(request.detail), request.alphaTolerance,
                         request.holeDetection, ClampOutlineExtrude(request.extrude), 1.0f, request.mode);
    const float ppu = request.pixelsToUnits;
    // This is the sprite's origin in block pixels. For a rectangle at x 64, 100 wide, with offset
    // 0, it is 50, so block pixel 80 at 100 pixels per unit becomes position 0.3.
    const float centerX = static_cast<float>(width) / 2.0f + request.offset.x - (request.rect.x - minX);
    const float centerY = static_cast<float>(height) / 2.0f + request.offset.y - (request.rect.y - minY);
    if (request.uvTransform != nullptr)
        *request.uvTransform = Vector4f(ppu, centerX + request.rect.x, ppu, centerY + request.rect.y);
    if (request.paths != nullptr)
    {
        request.paths->resize(static_cast<size_t>(std::max(generator->GetPathCount(), 0)));
        for (size_t i = 0; i < request.paths->size(); ++i)
        {
            std::vector<Vector2f> path = generator->GetOptimizedPath(static_cast<int>(i));
            for (Vector2f& point : path)
                point = Vector2f((point.x - centerX) / ppu, (point.y - centerY) / ppu);
            (*request.paths)[i] = std::move(path);
        }
    }
    if (request.vertices != nullptr)
    {
        std::vector<Vector2f> points;
        std::vector<int> triangles;
        generator->Decompose(points, triangles);
        // With no triangles, or nowhere to put the indices, the caller's vertices and indices both
        // stay as they were.
        if (!triangles.empty() && request.indices != nullptr)
        {
            request.vertices->clear();
            request.indices->clear();
            // Walking backwards reverses the winding of each triangle: 0, 1, 2 is stored as 2, 1,
            // 0.
            for (auto it = triangles.rbegin(); it != triangles.rend(); ++it)
                request.indices->push_back(static_cast<uint16_t>(*it));
            for (const Vector2f& point : points)
            {
                // Zeroed so that depth and texture coordinates are defined; only x and y are set
                // here.
                SpriteVertex vertex = {};
                vertex.pos[0] = (point.x - centerX) / ppu;
                vertex.pos[1] = (point.y - centerY) / ppu;
                request.vertices->push_back(vertex);
            }
        }
    }
    // When the generator finds no bounds, the whole block is reported, in block pixels.
    if (request.bounds != nullptr && !generator->FindBounds(*request.bounds))
        *request.bounds = Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

void GenerateSpriteOutline(const Sprite& sprite, float detail, uint8_t alphaTolerance, bool holeDetection,
                           std::vector<std::vector<Vector2f>>& paths, int extrude)
{
    SpriteOutlineRequest request;
    request.texture = sprite.GetRenderDataForPlayMode().texture;
    request.pixelsToUnits = sprite.GetPixelsToUnits();
    request.rect = sprite.GetRect();
    request.offset = sprite.GetOffset();
    request.detail = detail;
    request.alphaTolerance = alphaTolerance;
    request.holeDetection = holeDetection;
    // A negative extrude selects the sprite's own value; 0 is passed on and later raised to 1.
    request.extrude = extrude < 0 ? sprite.GetExtrude() : static_cast<unsigned>(extrude);
    request.mode = 1;
    request.paths = &paths;
    GenerateSpriteOutline(request);
}

void Polygon2D::Reset()
{
    // One path, a 2 by 2 square around the origin, replaces whatever was there.
    m_Paths.assign(1, Path{Vector2f(-1.0f, -1.0f), Vector2f(-1.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, -1.0f)});
}

void Polygon2D::SetPathCount(int count)
{
    // Growing adds empty paths, shrinking drops the last ones, and a negative count counts as 0.
    m_Paths.resize(static_cast<size_t>(std::max(count, 0)));
}

void Polygon2D::SetPath(int index, const Path& points)
{
    // An empty polygon accepts index 0 by creating that path; any other index must already exist,
    // so setting never appends.
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index < 0 || index >= static_cast<int>(m_Paths.size()))
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[static_cast<size_t>(index)] = points;
}

void Polygon2D::GenerateFrom(const Sprite& sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance,
                             bool holeDetection)
{
    // Cleared first because generation can return early, which then leaves an empty polygon and
    // not the former shape.
    m_Paths.clear();
    GenerateSpriteOutline(sprite, detail, alphaTolerance, holeDetection, m_Paths, 0);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    // The paths are already in sprite units here, so the offset is in units too, not pixels.
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point = Vector2f(point.x + offset.x, point.y + offset.y);
}
