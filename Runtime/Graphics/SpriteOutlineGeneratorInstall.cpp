// The sprite outline generator as sprite outline generation asks for it
// (see SpriteOutlineGeneratorInstall.h).
#include "Runtime/Graphics/SpriteOutlineGeneratorInstall.h"

#include "Runtime/Geometry/SpriteMeshGenerator.h"
#include "Runtime/Graphics/SpriteOutline.h"

namespace
{
// Adapts SpriteMeshGenerator to the interface outline generation works with. The shape given to
// MakeShape stays in m_Generator, and the other calls read it from there, so MakeShape has to come
// first.
class MeshGeneratorOutline : public SpriteOutlineGenerator
{
public:
    void MakeShape(const ColorRGBA32* pixels, int width, int height, float hullTolerance, uint8_t alphaTolerance,
                   bool holeDetection, unsigned extrude, float bias, int mode) override
    {
        m_Generator.MakeShape(pixels, width, height, hullTolerance, alphaTolerance, holeDetection, extrude, bias,
                              mode);
    }
    int GetPathCount() const override { return static_cast<int>(m_Generator.GetPathCount()); }
    std::vector<Vector2f> GetOptimizedPath(int index) const override
    {
        // The sign is tested before the cast, because -1 as size_t would be a huge index. A bad
        // index gives an empty path.
        if (index < 0 || static_cast<size_t>(index) >= m_Generator.GetPathCount())
            return {};
        return m_Generator.GetOptimizedPath(static_cast<size_t>(index));
    }
    bool Decompose(std::vector<Vector2f>& points, std::vector<int>& indices) override
    {
        m_Generator.Decompose(points, indices);
        // The result is judged by what was produced: at least one path and at least one triangle
        // index.
        return m_Generator.GetPathCount() > 0 && !indices.empty();
    }
    bool FindBounds(Rectf& bounds) const override
    {
        SpriteMeshGenerator::Rect rect;
        // Without a path the caller's bounds are left as they were.
        if (!m_Generator.FindBounds(rect))
            return false;
        bounds = Rectf(rect.x, rect.y, rect.width, rect.height);
        return true;
    }

private:
    SpriteMeshGenerator m_Generator;
};

// Each call makes a fresh generator owned by the caller, so no shape carries over between
// outlines.
std::unique_ptr<SpriteOutlineGenerator> MakeOutlineGenerator()
{
    return std::make_unique<MeshGeneratorOutline>();
}
} // namespace

void InstallSpriteOutlineGenerator()
{
    SetSpriteOutlineGeneratorFactory(&MakeOutlineGenerator);
}
