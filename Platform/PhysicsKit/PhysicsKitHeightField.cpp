// The kit's height-field shape: bounds, the triangles of the cells under a
// box, the walk of a ray over the cells it crosses, and the triangle under
// a point (for the materials of contacts).
#include "Platform/PhysicsKit/PhysicsKitHeightField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

namespace PhysicsKit::Backend
{
KitHeightFieldShape::KitHeightFieldShape(uint32_t rows, uint32_t columns, std::vector<float> heights,
                                         std::vector<uint8_t> tessellation, const btVector3& cell)
    : m_Rows(rows),
      m_Columns(columns),
      m_Heights(std::move(heights)),
      m_Tessellation(std::move(tessellation)),
      m_Cell(cell)
{
    // A concave type the library treats only as concave: its custom one is
    // taken for a distance field.
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
    if (m_Tessellation.size() != m_Heights.size())
        m_Tessellation.clear();
    m_Low = std::numeric_limits<float>::max();
    m_High = -std::numeric_limits<float>::max();
    for (float h : m_Heights)
    {
        m_Low = std::min(m_Low, h);
        m_High = std::max(m_High, h);
    }
}

btVector3 KitHeightFieldShape::Vertex(uint32_t row, uint32_t column) const
{
    return btVector3(float(row) * m_Cell.x(), m_Heights[size_t(row) * m_Columns + column], float(column) * m_Cell.z()) *
           m_Scaling;
}

void KitHeightFieldShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const
{
    const btVector3 far =
        btVector3(float(m_Rows - 1) * m_Cell.x(), m_High, float(m_Columns - 1) * m_Cell.z()) * m_Scaling;
    const btVector3 near = btVector3(0.0f, m_Low, 0.0f) * m_Scaling;
    btVector3 lo = near, hi = near;
    lo.setMin(far);
    hi.setMax(far);
    btTransformAabb(lo, hi, getMargin(), t, aabbMin, aabbMax);
}

void KitHeightFieldShape::calculateLocalInertia(btScalar, btVector3& inertia) const
{
    // A field never moves.
    inertia.setValue(0.0f, 0.0f, 0.0f);
}

void KitHeightFieldShape::setLocalScaling(const btVector3& scaling)
{
    m_Scaling = scaling;
}

// Both triangles face up (+y) when the heights rise nowhere: each is listed
// anticlockwise seen from above. The first triangle of a cell cut from its
// first corner is the one towards the next row, of one cut the other way
// the one at the first corner.
void KitHeightFieldShape::ReportCell(uint32_t row, uint32_t column, btTriangleCallback& callback) const
{
    const btVector3 a = Vertex(row, column), b = Vertex(row + 1, column);
    const btVector3 c = Vertex(row, column + 1), d = Vertex(row + 1, column + 1);
    const int index = int(2 * (size_t(row) * (m_Columns - 1) + column));
    if (CutFromFirstCorner(size_t(row) * m_Columns + column))
    {
        btVector3 first[3] = {a, d, b};
        callback.processTriangle(first, 0, index);
        btVector3 second[3] = {a, c, d};
        callback.processTriangle(second, 0, index + 1);
    }
    else
    {
        btVector3 first[3] = {a, c, b};
        callback.processTriangle(first, 0, index);
        btVector3 second[3] = {b, c, d};
        callback.processTriangle(second, 0, index + 1);
    }
}

namespace
{
// The cells [first, last] of one axis that a range of the frame's
// coordinates [lo, hi] touches, for cells of the given size; false when it
// touches none (or is not a range).
bool CellSpan(float lo, float hi, float size, uint32_t samples, uint32_t& first, uint32_t& last)
{
    const double cells = double(samples) - 1.0;
    double a = double(lo), b = double(hi);
    if (std::isfinite(size) && size != 0.0f)
    {
        a /= size;
        b /= size;
        if (a > b)
            std::swap(a, b);
    }
    else
    {
        a = 0.0;
        b = cells;
    }
    if (!(a <= b) || b < 0.0 || a > cells)
        return false;
    first = uint32_t(std::clamp(std::floor(a), 0.0, cells - 1.0));
    last = uint32_t(std::clamp(std::floor(b), 0.0, cells - 1.0));
    return true;
}
}  // namespace

void KitHeightFieldShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                              const btVector3& aabbMax) const
{
    if (callback == nullptr)
        return;
    if (auto* ray = dynamic_cast<btTriangleRaycastCallback*>(callback))
    {
        WalkRay(*ray);
        return;
    }
    const float low = std::min(m_Low * m_Scaling.y(), m_High * m_Scaling.y());
    const float high = std::max(m_Low * m_Scaling.y(), m_High * m_Scaling.y());
    if (!(aabbMax.y() >= low - getMargin()) || !(aabbMin.y() <= high + getMargin()))
        return;
    uint32_t row0 = 0, row1 = 0, column0 = 0, column1 = 0;
    if (!CellSpan(aabbMin.x(), aabbMax.x(), m_Cell.x() * m_Scaling.x(), m_Rows, row0, row1) ||
        !CellSpan(aabbMin.z(), aabbMax.z(), m_Cell.z() * m_Scaling.z(), m_Columns, column0, column1))
        return;
    for (uint32_t column = column0; column <= column1; ++column)
        for (uint32_t row = row0; row <= row1; ++row)
            ReportCell(row, column, *callback);
}

void KitHeightFieldShape::WalkRay(btTriangleRaycastCallback& ray) const
{
    const double sizeX = double(m_Cell.x()) * m_Scaling.x(), sizeZ = double(m_Cell.z()) * m_Scaling.z();
    const btVector3 from = ray.m_from, to = ray.m_to;
    if (!(std::isfinite(sizeX) && std::isfinite(sizeZ) && sizeX > 0.0 && sizeZ > 0.0) || !std::isfinite(from.x()) ||
        !std::isfinite(from.y()) || !std::isfinite(from.z()) || !std::isfinite(to.x()) || !std::isfinite(to.y()) ||
        !std::isfinite(to.z()))
        return;
    // The ray in cell units over its fraction t in [0, 1].
    const double startX = from.x() / sizeX, deltaX = (to.x() - from.x()) / sizeX;
    const double startZ = from.z() / sizeZ, deltaZ = (to.z() - from.z()) / sizeZ;
    const double startY = from.y(), deltaY = double(to.y()) - from.y();
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double start, double delta, double lo, double hi) {
        if (delta == 0.0)
            return start >= lo && start <= hi;
        double a = (lo - start) / delta, b = (hi - start) / delta;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    // A hair around the heights, as the triangle test takes its edges.
    const double low = std::min(m_Low * m_Scaling.y(), m_High * m_Scaling.y());
    const double high = std::max(m_Low * m_Scaling.y(), m_High * m_Scaling.y());
    const double slack = 1e-4 * (1.0 + high - low) + getMargin();
    if (!clip(startX, deltaX, 0.0, double(m_Rows - 1)) || !clip(startZ, deltaZ, 0.0, double(m_Columns - 1)) ||
        !clip(startY, deltaY, low - slack, high + slack))
        return;
    const double gx = startX + t0 * deltaX, gz = startZ + t0 * deltaZ;
    int64_t row = int64_t(std::clamp(std::floor(gx), 0.0, double(m_Rows) - 2.0));
    int64_t column = int64_t(std::clamp(std::floor(gz), 0.0, double(m_Columns) - 2.0));
    const double inf = std::numeric_limits<double>::infinity();
    const int stepRow = deltaX > 0.0 ? 1 : -1, stepColumn = deltaZ > 0.0 ? 1 : -1;
    // The fraction at which the ray leaves the current cell's row and column.
    double nextRow = deltaX == 0.0 ? inf : (double(row + (deltaX > 0.0 ? 1 : 0)) - startX) / deltaX;
    double nextColumn = deltaZ == 0.0 ? inf : (double(column + (deltaZ > 0.0 ? 1 : 0)) - startZ) / deltaZ;
    const double rowStep = deltaX == 0.0 ? inf : 1.0 / std::fabs(deltaX);
    const double columnStep = deltaZ == 0.0 ? inf : 1.0 / std::fabs(deltaZ);
    for (uint64_t cells = 0; cells < uint64_t(m_Rows) + m_Columns; ++cells)
    {
        ReportCell(uint32_t(row), uint32_t(column), ray);
        const double leave = std::min(nextRow, nextColumn);
        // A hit in a later cell lies farther along the ray than this one's
        // end, so the nearest hit so far stands once it lies before it.
        if (leave >= t1 || double(ray.m_hitFraction) <= leave)
            return;
        if (nextRow < nextColumn)
        {
            row += stepRow;
            nextRow += rowStep;
        }
        else
        {
            column += stepColumn;
            nextColumn += columnStep;
        }
        if (row < 0 || column < 0 || row > int64_t(m_Rows) - 2 || column > int64_t(m_Columns) - 2)
            return;
    }
}

int KitHeightFieldShape::TriangleAt(const btVector3& local, size_t& sample) const
{
    const float x = local.x() / (m_Cell.x() * m_Scaling.x()), z = local.z() / (m_Cell.z() * m_Scaling.z());
    const float row = std::isfinite(x) ? std::clamp(std::floor(x), 0.0f, float(m_Rows - 2)) : 0.0f;
    const float column = std::isfinite(z) ? std::clamp(std::floor(z), 0.0f, float(m_Columns - 2)) : 0.0f;
    sample = size_t(row) * m_Columns + size_t(column);
    const float u = x - row, v = z - column;
    if (CutFromFirstCorner(sample))
        return u > v ? 0 : 1;
    return u + v > 1.0f ? 1 : 0;
}
}  // namespace PhysicsKit::Backend
