// Sprite outlines and 2D polygons. A sprite's outline comes from the alpha
// of its pixels: its rectangle is cut out of its texture and handed to the
// outline generator of the geometry helpers, and the paths it finds (and,
// when asked, a triangle mesh, bounds and the position-to-pixel transform)
// are converted to the sprite's units around its pivot. Polygon2D is the
// set of closed paths a 2D polygon collider keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Graphics/Sprite.h"

// What outline generation needs of the outline generator (a geometry helper
// of its own): a shape made from a block of 32-bit pixels, its simplified
// paths, a triangulation and the bounds of the paths.
class SpriteOutlineGenerator
{
public:
    virtual ~SpriteOutlineGenerator() = default;
    virtual void MakeShape(const ColorRGBA32* pixels, int width, int height, float hullTolerance,
                           uint8_t alphaTolerance, bool holeDetection, unsigned extrude, float bias, int mode) = 0;
    virtual int GetPathCount() const = 0;
    virtual std::vector<Vector2f> GetOptimizedPath(int index) const = 0;
    // Points and three indices per triangle; false when there are none.
    virtual bool Decompose(std::vector<Vector2f>& points, std::vector<int>& indices) = 0;
    // False when there is no path.
    virtual bool FindBounds(Rectf& bounds) const = 0;
};

// Installed by the geometry helpers; without one, outline generation
// reports that it is not available and changes nothing.
void SetSpriteOutlineGeneratorFactory(std::unique_ptr<SpriteOutlineGenerator> (*factory)());

// The whole pixels a sprite rectangle covers: floor of its corner to ceil
// of its far edge, the far edge limited to the texture. True when the
// rectangle reaches outside the texture (by more than a pixel on the far
// side).
bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& minX, int& minY,
                                  int& maxX, int& maxY);

struct SpriteOutlineRequest
{
    PPtr<Texture2D> texture;
    float pixelsToUnits = 100.0f;
    Rectf rect;
    Vector2f offset = Vector2f(0.0f, 0.0f);
    float detail = -1.0f;
    uint8_t alphaTolerance = 0;
    bool holeDetection = true;
    unsigned extrude = 0;
    int mode = 1;
    // Outputs; null ones are not produced.
    std::vector<std::vector<Vector2f>>* paths = nullptr;
    std::vector<SpriteVertex>* vertices = nullptr;
    std::vector<uint16_t>* indices = nullptr;
    Rectf* bounds = nullptr;
    Vector4f* uvTransform = nullptr;
};

// The hull tolerance handed to the generator for a detail level: 1 - detail
// (detail above 1 as 1); a negative detail unchanged (automatic).
float HullToleranceForDetail(float detail);
// The extrusion handed to the generator: 0 becomes 1, above 32 becomes 32.
unsigned ClampOutlineExtrude(unsigned extrude);

void GenerateSpriteOutline(const SpriteOutlineRequest& request);
// The sprite's outline paths (extrude below 0 takes the sprite's own).
void GenerateSpriteOutline(const Sprite& sprite, float detail, uint8_t alphaTolerance, bool holeDetection,
                           std::vector<std::vector<Vector2f>>& paths, int extrude);

class Polygon2D
{
public:
    typedef std::vector<Vector2f> Path;

    Polygon2D() { Reset(); }

    // One path: the square (-1, -1), (-1, 1), (1, 1), (1, -1).
    void Reset();
    void SetPathCount(int count);
    int GetPathCount() const { return static_cast<int>(m_Paths.size()); }
    // A copy of points; a bad index is reported and ignored (index 0 of an
    // empty polygon makes its first path).
    void SetPath(int index, const Path& points);
    const Path& GetPath(int index) const { return m_Paths[static_cast<size_t>(index)]; }
    // The sprite's outline, moved by offset.
    void GenerateFrom(const Sprite& sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance,
                      bool holeDetection);

private:
    std::vector<Path> m_Paths;
};
