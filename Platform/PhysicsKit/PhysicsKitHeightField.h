// The height-field shape the kit hands the library: a grid of heights whose
// cells are each cut into two triangles along the diagonal their first
// sample's tessellation flag names, so that contacts and rays meet the same
// surface a renderer cutting the cells the same way draws. Not a part of
// the kit's interface: callers describe fields with PhysicsKit.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

class btTriangleRaycastCallback;

namespace PhysicsKit::Backend
{
class KitHeightFieldShape final : public btConcaveShape
{
public:
    // rows × columns heights (already scaled), sample (row, column) at
    // row · columns + column, at x = row · cell.x, z = column · cell.z in
    // the shape's frame. tessellation holds one flag a sample (the cell
    // that starts at it) or is empty (every flag clear). rows and columns
    // are at least 2 and heights holds them all: the caller checked.
    KitHeightFieldShape(uint32_t rows, uint32_t columns, std::vector<float> heights,
                        std::vector<uint8_t> tessellation, const btVector3& cell);

    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
    void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;
    void setLocalScaling(const btVector3& scaling) override;
    const btVector3& getLocalScaling() const override { return m_Scaling; }
    const char* getName() const override { return "KitHeightField"; }

    // The cell under a point of the shape's frame (the edge cells take what
    // lies beyond the grid) as its first sample's index, and which of its
    // two triangles holds the point: 0 for the first, 1 for the other.
    int TriangleAt(const btVector3& local, size_t& sample) const;

private:
    // Whether the cell that starts at the sample is cut from it to the
    // sample one row and one column on (else from the next row's sample to
    // the next column's).
    bool CutFromFirstCorner(size_t sample) const { return !m_Tessellation.empty() && m_Tessellation[sample] != 0; }
    btVector3 Vertex(uint32_t row, uint32_t column) const;
    void ReportCell(uint32_t row, uint32_t column, btTriangleCallback& callback) const;
    // A ray meets only the cells under its path: they are walked in order
    // from its start, and the walk ends at the first cell past its nearest
    // hit.
    void WalkRay(btTriangleRaycastCallback& ray) const;

    uint32_t m_Rows;
    uint32_t m_Columns;
    std::vector<float> m_Heights;
    std::vector<uint8_t> m_Tessellation;
    btVector3 m_Cell;
    btVector3 m_Scaling{1.0f, 1.0f, 1.0f};
    float m_Low = 0.0f;
    float m_High = 0.0f;
};
}  // namespace PhysicsKit::Backend
