// The occlusion kit's queries: the walk from the camera's cell through the
// open gates it sees, the occlusion buffer it leaves, lights and shadow
// casters (see OcclusionKit.h).
#include "Platform/OcclusionKit/OcclusionKit.h"

#include <algorithm>
#include <cmath>

#include "Platform/OcclusionKit/OcclusionKitBoxes.h"

namespace OcclusionKit
{
namespace
{
using boxes::Clip;
using boxes::Contains;

// Bounds of the walk: how many gates deep it looks and how many cell
// visits it keeps, whatever the data. A walk that would go past either
// is not complete, and a query gives no answer rather than a wrong one.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxRegions = 256;
// A cut by one plane adds at most one corner to a convex polygon, so a gate's four corners have
// room for 36 cuts.
constexpr int kMaxPolygon = 40;

Vector3 Make(float x, float y, float z)
{
    Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
Vector3 operator-(const Vector3& a, const Vector3& b) { return Make(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3 operator+(const Vector3& a, const Vector3& b) { return Make(a.x + b.x, a.y + b.y, a.z + b.z); }
Vector3 operator*(const Vector3& a, float s) { return Make(a.x * s, a.y * s, a.z * s); }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Make(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

// Positive on the side the normal points to, which is the inner side of every frustum and gate
// plane here. It is a true distance only when the normal has unit length.
float Side(const Plane& plane, const Vector3& p) { return Dot(plane.normal, p) + plane.distance; }

// A plane through point with the given normal, normalised; false when the
// normal has no length.
bool MakePlane(const Vector3& normal, const Vector3& point, Plane& out)
{
    const float length = Length(normal);
    // Written as a negated comparison so that a NaN length is refused along with a zero one.
    if (!(length > 1e-12f))
        return false;
    out.normal = normal * (1.0f / length);
    // Chosen so that Side() is zero at point.
    out.distance = -Dot(out.normal, point);
    return true;
}

// Tests only the corner that lies furthest along the normal: if even that one is behind the plane,
// the whole box is. For a normal of (1, -1, 0) that corner is max.x, min.y. A box that touches the
// plane is not outside.
bool BoxOutside(const AABB& box, const Plane& plane)
{
    const Vector3 far = Make(plane.normal.x >= 0.0f ? box.max.x : box.min.x,
                             plane.normal.y >= 0.0f ? box.max.y : box.min.y,
                             plane.normal.z >= 0.0f ? box.max.z : box.min.z);
    return Side(plane, far) < 0.0f;
}

// True unless a single plane has the whole box behind it, so a box partly inside counts, and so
// may one that lies just past a corner where two planes meet. The error is towards visible. With
// no planes every box passes.
bool BoxInside(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxOutside(box, planes[i]))
            return false;
    return true;
}

// The faces belong to the box, so a point on the face two cells share is in both of them.
bool PointIn(const AABB& box, const Vector3& p)
{
    return p.x >= box.min.x && p.y >= box.min.y && p.z >= box.min.z && p.x <= box.max.x && p.y <= box.max.y &&
           p.z <= box.max.z;
}

// Equal min and max are accepted, so flat boxes and points are sound. A NaN or an inverted axis is
// not, and seen() treats such a box as hidden.
bool IsSound(const AABB& box)
{
    const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    for (float value : values)
        if (std::isnan(value))
            return false;
    return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

// Each of dx, dy and dz is the gap from the centre to the box on that axis, zero when the centre
// lies between the two faces. For a box from 0 to 10 and a centre at x = 13, dx is 3. A sphere
// that just touches the box meets it.
bool SphereMeetsBox(const Sphere& sphere, const AABB& box)
{
    const Vector3& c = sphere.center;
    const float dx = std::max({box.min.x - c.x, 0.0f, c.x - box.max.x});
    const float dy = std::max({box.min.y - c.y, 0.0f, c.y - box.max.y});
    const float dz = std::max({box.min.z - c.z, 0.0f, c.z - box.max.z});
    return dx * dx + dy * dy + dz * dz <= sphere.radius * sphere.radius;
}

// Keeps the part of the polygon on the inner side of the plane.
int ClipPolygon(const Vector3* in, int count, const Plane& plane, Vector3* out)
{
    int written = 0;
    // One pass can write two corners, so it starts only while two slots are free: at 38 written it
    // may still reach 40, the size of the caller's arrays.
    for (int i = 0; i < count && written < kMaxPolygon - 1; ++i)
    {
        const Vector3& a = in[i];
        const Vector3& b = in[(i + 1) % count];
        const float sa = Side(plane, a);
        const float sb = Side(plane, b);
        if (sa >= 0.0f)
            out[written++] = a;
        // The edge crosses the plane, so the crossing point is added. With sa = 3 and sb = -1 it
        // lies 3 / 4 of the way from a to b. The signs differ, so the divisor is not zero.
        if ((sa >= 0.0f) != (sb >= 0.0f))
            out[written++] = a + (b - a) * (sa / (sa - sb));
    }
    return written;
}

// A cell visit waiting on the walk's stack, with the planes that bound what is seen of the cell.
// Once taken off the stack it becomes a Region, and its parent is the index of an earlier region.
struct Step
{
    int cell = 0;
    int viaGate = -1;
    int depth = 0;
    // The region the step was reached from; -1 for a start.
    int parent = -1;
    Plane planes[OcclusionBuffer::kMaxPlanes];
    int planeCount = 0;
};

// Whether the cell lies on the path of regions that leads to region r.
// Cells are boxes: a line of sight that leaves one never enters it again,
// so what a path sees on coming back to a cell was seen there before.
bool OnPath(const std::vector<OcclusionBuffer::Region>& regions, const std::vector<int>& parents, int r, int cell)
{
    // Climbs from r itself up to a start, whose parent is -1. Regions on other branches are not
    // looked at, so one cell can hold several regions, each reached by its own path.
    for (; r >= 0; r = parents[size_t(r)])
        if (regions[size_t(r)].cell == cell)
            return true;
    return false;
}

// The frustum through a gate: the camera's planes, one plane through each
// edge of the part of the gate the step sees, and the gate's own plane
// facing away from the camera. False when nothing of the gate is seen.
bool NarrowThroughGate(const Tome::Gate& gate, const Step& step, const Plane* frustum, int frustumCount,
                       const CameraTransform& camera, Step& next)
{
    Vector3 polygon[kMaxPolygon];
    Vector3 scratch[kMaxPolygon];
    int count = 4;
    for (int i = 0; i < 4; ++i)
        polygon[i] = gate.corners[i];
    // Cuts the gate down to what the step sees of it. ClipPolygon cannot work in place, hence the
    // copy back after each plane.
    for (int p = 0; p < step.planeCount && count >= 3; ++p)
    {
        count = ClipPolygon(polygon, count, step.planes[p], scratch);
        std::copy(scratch, scratch + count, polygon);
    }
    if (count < 3)
        return false;
    // The mean of the corners lies within the convex polygon, which makes it the reference for
    // turning each edge plane inwards below.
    Vector3 centroid = Make(0, 0, 0);
    for (int i = 0; i < count; ++i)
        centroid = centroid + polygon[i];
    centroid = centroid * (1.0f / static_cast<float>(count));

    next.planeCount = 0;
    // Starts again from the camera's planes and not from the step's. The clipped polygon already
    // carries the step's narrowing, so the number of planes does not grow with each gate passed.
    for (int i = 0; i < frustumCount && next.planeCount < OcclusionBuffer::kMaxPlanes; ++i)
        next.planes[next.planeCount++] = frustum[i];

    const Vector3& eye = camera.getPosition();
    const bool orthographic = camera.isOrthographic();
    // Plane 4 is row 3 plus row 2, the near plane in getFrustumPlanes' order, and its normal
    // points into the view.
    const Vector3 forward = frustum[4].normal;
    Plane gatePlane;
    // When the first three corners give no plane, the step goes on with the camera's planes alone,
    // which narrow less and so hide less.
    if (!MakePlane(Cross(gate.corners[1] - gate.corners[0], gate.corners[2] - gate.corners[0]), gate.corners[0],
                   gatePlane))
        return true;
    // Positive when the gate's normal faces the camera. An orthographic view has no single eye
    // point, so there the view direction decides in place of the position.
    float eyeSide = orthographic ? -Dot(gatePlane.normal, forward) : Side(gatePlane, eye);
    // A camera in the gate's plane looks along it: nothing narrows.
    if (std::fabs(eyeSide) < 1e-4f)
    {
        // Drops the camera planes written above and hands on the step's own planes unchanged, so
        // the next cell is seen through the same region as this one.
        next.planeCount = 0;
        for (int i = 0; i < step.planeCount; ++i)
            next.planes[next.planeCount++] = step.planes[i];
        return true;
    }
    // After this the camera is on the negative side, so the gate's plane rejects what lies between
    // the camera and the gate.
    if (eyeSide > 0.0f)
    {
        gatePlane.normal = gatePlane.normal * -1.0f;
        gatePlane.distance = -gatePlane.distance;
    }
    // Stops one short of the array's size to keep a slot for the gate's plane. An edge left out
    // for lack of room only makes the region wider.
    for (int i = 0; i < count && next.planeCount < OcclusionBuffer::kMaxPlanes - 1; ++i)
    {
        const Vector3& a = polygon[i];
        const Vector3& b = polygon[(i + 1) % count];
        // In perspective the plane passes through the eye and the edge; in an orthographic view it
        // holds the edge and runs along the view direction.
        const Vector3 normal = orthographic ? Cross(b - a, forward) : Cross(a - eye, b - eye);
        Plane edge;
        // Two corners that coincide, or an edge in line with the eye, span no plane. Skipping the
        // edge widens the region and hides nothing more.
        if (!MakePlane(normal, a, edge))
            continue;
        // Which way the normal points depends on the winding of the corners and the side they are
        // seen from, so the centroid decides. An edge plane that passes almost through the
        // centroid has no clear inner side and is left out.
        const float inside = Side(edge, centroid);
        if (std::fabs(inside) < 1e-6f)
            continue;
        if (inside < 0.0f)
        {
            edge.normal = edge.normal * -1.0f;
            edge.distance = -edge.distance;
        }
        next.planes[next.planeCount++] = edge;
    }
    next.planes[next.planeCount++] = gatePlane;
    return true;
}
} // namespace

// --- the camera ---

void CameraTransform::set(const float worldToClip[16], const Vector3& position, int, int)
{
    std::copy(worldToClip, worldToClip + 16, m_WorldToClip);
    m_Position = position;
}

void CameraTransform::setUserClipPlanes(const Plane* planes, int count)
{
    // Planes past the maximum are dropped, and a count of zero or less removes them all.
    // getFrustumPlanes appends these planes as given, without normalising them.
    m_UserClipPlaneCount = std::clamp(count, 0, static_cast<int>(kMaxUserClipPlanes));
    for (int i = 0; i < m_UserClipPlaneCount; ++i)
        m_UserClipPlanes[i] = planes[i];
}

bool CameraTransform::isOrthographic() const
{
    // These are the factors of x, y and z in clip w. When all three vanish, w is the same for
    // every point and there is no perspective.
    return std::fabs(m_WorldToClip[3]) < 1e-7f && std::fabs(m_WorldToClip[7]) < 1e-7f &&
           std::fabs(m_WorldToClip[11]) < 1e-7f;
}

// Writes the pairs for x, y and z, then the user's clip planes, with normals pointing inwards. The
// caller's array needs room for six planes plus the user's. NarrowThroughGate relies on this order
// when it reads plane 4.
int CameraTransform::getFrustumPlanes(Plane* out) const
{
    // Row 3 plus or minus rows 0, 1 and 2 of the matrix: clip space runs
    // from -w to w on each axis.
    const float* m = m_WorldToClip;
    auto plane = [m](float sign, int row) {
        float v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = m[c * 4 + 3] + sign * m[c * 4 + row];
        Plane result;
        result.normal = Make(v[0], v[1], v[2]);
        const float length = Length(result.normal);
        // A row without direction becomes the all-zero plane. Side() is then 0 everywhere and the
        // plane rejects nothing.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        result.normal = result.normal * scale;
        result.distance = v[3] * scale;
        return result;
    };
    for (int row = 0; row < 3; ++row)
    {
        out[row * 2] = plane(1.0f, row);
        out[row * 2 + 1] = plane(-1.0f, row);
    }
    for (int i = 0; i < m_UserClipPlaneCount; ++i)
        out[6 + i] = m_UserClipPlanes[i];
    return 6 + m_UserClipPlaneCount;
}

// --- the occlusion buffer ---

void OcclusionBuffer::clear()
{
    // Without a tome, seen() reports every sound box as visible, so a cleared buffer hides nothing
    // that is well formed.
    m_Tome = nullptr;
    m_Regions.clear();
    m_CellRegionFirst.clear();
    m_CellRegions.clear();
    m_FrustumPlaneCount = 0;
}

bool OcclusionBuffer::testAABBVisibility(const Vector3& min, const Vector3& max, uint32_t) const
{
    AABB box;
    box.min = min;
    box.max = max;
    int work = 0;
    return seen(box, nullptr, 0, false, work);
}

// Cuts the box to each cell it touches and tests each part only against the regions of that same
// cell, so a box that spans a wall is not judged by planes meant for the other side. With
// cellsKnown the caller names the cells; otherwise all clusters are searched. work grows with each
// cluster and region looked at, for the caller to hold against its limit.
bool OcclusionBuffer::seen(const AABB& box, const int* cells, int cellCount, bool cellsKnown, int& work) const
{
    if (!IsSound(box))
        return false;
    if (m_Tome == nullptr)
        return true;
    // A caller that knows the cells but lists none has a box outside them all, which the frustum
    // answers below.
    bool inCell = cellsKnown ? cellCount > 0 : false;
    if (!cellsKnown && Contains(m_Tome->getBounds(), box))
    {
        work += m_Tome->getClusterCount();
        for (int c = 0; c < m_Tome->getClusterCount(); ++c)
        {
            AABB part;
            if (!Clip(box, m_Tome->getCluster(c), part))
                continue;
            // Set for any cell the box touches, even one the walk did not reach. That is how a box
            // in an unvisited cell comes out hidden and does not fall through to the frustum test.
            inCell = true;
            const int first = m_CellRegionFirst[size_t(c)], end = m_CellRegionFirst[size_t(c) + 1];
            for (int k = first; k < end; ++k)
            {
                const Region& region = m_Regions[size_t(m_CellRegions[size_t(k)])];
                ++work;
                if (BoxInside(part, region.planes, region.planeCount))
                    return true;
            }
        }
    }
    // Space no cell covers is not known to be hidden.
    if (!inCell)
        return BoxInside(box, m_Frustum, m_FrustumPlaneCount);
    // Does nothing for the search above, whose callers pass a count of zero, so a box that found
    // cells but no region that sees it ends as hidden.
    for (int i = 0; i < cellCount; ++i)
    {
        const size_t c = size_t(cells[i]);
        AABB part;
        if (!Clip(box, m_Tome->getCluster(int(c)), part))
            continue;
        for (int k = m_CellRegionFirst[c]; k < m_CellRegionFirst[c + 1]; ++k)
        {
            const Region& region = m_Regions[size_t(m_CellRegions[size_t(k)])];
            ++work;
            if (BoxInside(part, region.planes, region.planeCount))
                return true;
        }
    }
    return false;
}

bool OcclusionBuffer::testSphereVisibility(const Sphere& sphere) const
{
    const Vector3 r = Make(sphere.radius, sphere.radius, sphere.radius);
    // The box around the sphere comes first. A negative or NaN radius makes it unsound, and the
    // sphere is reported as not visible.
    if (!testAABBVisibility(sphere.center - r, sphere.center + r))
        return false;
    if (m_Tome == nullptr || m_Regions.empty())
        return true;
    AABB box;
    box.min = sphere.center - r;
    box.max = sphere.center + r;
    if (!Contains(m_Tome->getBounds(), box))
        return true;
    // The box's corners reach further than the sphere, so it may have passed through a cell the
    // sphere does not touch. The sphere itself must meet at least one visited cell.
    for (const Region& region : m_Regions)
        if (SphereMeetsBox(sphere, m_Tome->getCluster(region.cell)))
            return true;
    return false;
}

// --- the query ---

bool QueryExt::isGateOpen(int gate) const
{
    if (m_GateStates == nullptr)
        return true;
    // One bit for each gate, lowest bit first: gate 10 is bit 2 of byte 1. A set bit means open,
    // and without a state array every gate is open.
    return (m_GateStates[gate / 8] >> (gate % 8) & 1u) != 0;
}

// Walks depth first from the camera's cells, one region for each visit, then indexes the regions
// by cell and tests the tome's objects against them. The output buffer is required; the object and
// cluster lists may be null. On an error after the arguments are checked, the buffer and both
// lists are left empty.
QueryExt::ErrorCode QueryExt::queryPortalVisibility(uint32_t, Visibility& visibility, const CameraTransform& camera,
                                                    float, float, const void*, int, int) const
{
    OcclusionBuffer* buffer = visibility.getOutputBuffer();
    IndexList* objects = visibility.getOutputObjects();
    IndexList* clusters = visibility.getOutputClusters();
    if (m_Tome == nullptr || buffer == nullptr)
        return ERROR_INVALID_ARGUMENT;
    buffer->clear();
    if (objects != nullptr)
        objects->clear();
    if (clusters != nullptr)
        clusters->clear();

    Plane frustum[6 + CameraTransform::kMaxUserClipPlanes];
    const int frustumCount = camera.getFrustumPlanes(frustum);
    std::vector<Step> stack;
    for (int c = 0; c < m_Tome->getClusterCount(); ++c)
    {
        // Cells that share a face both hold a camera standing on it, so the walk can have more
        // than one start.
        if (!PointIn(m_Tome->getCluster(c), camera.getPosition()))
            continue;
        Step start;
        start.cell = c;
        start.planeCount = frustumCount;
        std::copy(frustum, frustum + frustumCount, start.planes);
        stack.push_back(start);
    }
    if (stack.empty())
        return ERROR_OUTSIDE_SCENE;

    // Every gate a step looks at and every box test counts: past the
    // limit the walk or the objects' test is not complete.
    int work = m_Tome->getClusterCount();
    // The walk writes straight into the buffer, which is why giving up has to clear it.
    std::vector<OcclusionBuffer::Region>& regions = buffer->m_Regions;
    std::vector<int> parents;
    bool complete = true;
    while (!stack.empty() && complete)
    {
        // Every step waiting would become a region: more than the regions
        // kept cannot end in a whole answer.
        if (regions.size() + stack.size() > kMaxRegions)
        {
            complete = false;
            break;
        }
        const Step step = stack.back();
        stack.pop_back();
        // The region's index, which its children keep as their parent. parents grows in step with
        // regions, one entry for each, as OnPath needs.
        const int here = static_cast<int>(regions.size());
        OcclusionBuffer::Region region;
        region.cell = step.cell;
        region.planeCount = step.planeCount;
        std::copy(step.planes, step.planes + step.planeCount, region.planes);
        regions.push_back(region);
        parents.push_back(step.parent);
        int gateCount = 0;
        const int* gates = m_Tome->getCellGates(step.cell, gateCount);
        work += gateCount;
        if (work > kMaxWork)
        {
            complete = false;
            break;
        }
        for (int k = 0; k < gateCount; ++k)
        {
            const int g = gates[k];
            const Tome::Gate& gate = m_Tome->getGate(g);
            const int far = gate.cells[0] == step.cell ? gate.cells[1] : gate.cells[0];
            // The region just added is part of the path, so OnPath also refuses a gate that leads
            // back to the step's own cell.
            if (g == step.viaGate || !isGateOpen(g) || OnPath(regions, parents, here, far))
                continue;
            if (regions.size() + stack.size() >= kMaxRegions)
            {
                complete = false;
                break;
            }
            Step next;
            // Stands for the polygon cuts to come, up to one for each plane. The sum is held
            // against the limit when the next step is taken.
            work += step.planeCount;
            if (!NarrowThroughGate(gate, step, frustum, frustumCount, camera, next))
                continue;
            // Asked only after the gate proved visible, so a deep step whose gates are all out of
            // sight does not spoil the walk. Starts have depth 0: steps at depth 32 are still
            // kept, and a gate seen from one of them ends the walk.
            if (step.depth >= kMaxDepth)
            {
                complete = false;
                break;
            }
            next.cell = far;
            next.viaGate = g;
            next.depth = step.depth + 1;
            next.parent = here;
            stack.push_back(next);
        }
    }
    // Half a walk would hide cells it had not reached yet. The cleared buffer hides no sound box,
    // and the two lists have not been filled at this point.
    if (!complete)
    {
        buffer->clear();
        return ERROR_WORK_LIMIT;
    }

    // The regions by cell, for the box tests.
    const size_t cellCount = static_cast<size_t>(m_Tome->getClusterCount());
    // A counting sort. Each cell's count goes one slot up, so that the running sum gives the start
    // of each cell's run. With three cells and regions in cells 0, 2 and 0, the counts 0, 2, 0, 1
    // become 0, 2, 2, 3.
    buffer->m_CellRegionFirst.assign(cellCount + 1, 0);
    for (const OcclusionBuffer::Region& region : regions)
        ++buffer->m_CellRegionFirst[size_t(region.cell) + 1];
    for (size_t c = 0; c < cellCount; ++c)
        buffer->m_CellRegionFirst[c + 1] += buffer->m_CellRegionFirst[c];
    buffer->m_CellRegions.resize(regions.size());
    {
        // A copy of the starts serves as write positions, so the starts themselves stay intact. In
        // the same example m_CellRegions becomes 0, 2, 1: cell 0 has regions 0 and 2, cell 2 has
        // region 1.
        std::vector<int> at(buffer->m_CellRegionFirst.begin(), buffer->m_CellRegionFirst.end() - 1);
        for (size_t r = 0; r < regions.size(); ++r)
            buffer->m_CellRegions[size_t(at[size_t(regions[r].cell)]++)] = int(r);
    }
    // Set once the index is complete, because from here on seen() reads the index and no longer
    // answers visible at once.
    buffer->m_Tome = m_Tome;
    buffer->m_FrustumPlaneCount = frustumCount;
    std::copy(frustum, frustum + frustumCount, buffer->m_Frustum);

    if (clusters != nullptr)
    {
        // A cell reached by several paths is listed once, in the order of its first visit.
        std::vector<bool> listed(cellCount, false);
        for (const OcclusionBuffer::Region& region : regions)
            if (!listed[size_t(region.cell)])
            {
                listed[size_t(region.cell)] = true;
                clusters->pushBack(region.cell);
            }
    }
    if (objects != nullptr)
        for (int i = 0; i < m_Tome->getObjectCount(); ++i)
        {
            int count = 0;
            const int* cells = m_Tome->getObjectCells(i, count);
            const Tome::Object& object = m_Tome->getObject(i);
            // The object's cells come from the tome, which spares the search over all clusters. A
            // list that refuses an index ends the loop, and the result is still ERROR_OK.
            if (buffer->seen(object.bounds, cells, count, true, work) && !objects->pushBack(i))
                break;
            if (work > kMaxWork)
            {
                // The limit covers the walk and the object tests together. The clusters are
                // already listed by now, so they go too, and no partial answer is left.
                buffer->clear();
                objects->clear();
                if (clusters != nullptr)
                    clusters->clear();
                return ERROR_WORK_LIMIT;
            }
        }
    return ERROR_OK;
}

// Filters the list of light indices in place and keeps their order. An index outside the sphere
// array is dropped, provided the buffer holds an answer; otherwise the list stays as it came.
QueryExt::ErrorCode QueryExt::queryLocalLights(IndexList& lights, uint32_t, const Sphere* spheres, int sphereCount,
                                               const IndexList& clusters, const OcclusionBuffer& buffer) const
{
    if (spheres == nullptr && lights.getSize() > 0)
        return ERROR_INVALID_ARGUMENT;
    // A buffer without an answer (the camera's query gave none) hides
    // nothing, and so drops no light.
    if (!buffer.isValid())
        return ERROR_OK;
    // kept does not run ahead of i, so a write lands only on entries that have already been read.
    int kept = 0;
    for (int i = 0; i < lights.getSize(); ++i)
    {
        const int light = lights[i];
        if (light < 0 || light >= sphereCount || !buffer.testSphereVisibility(spheres[light]))
            continue;
        // Inside the tome a light matters only where it reaches one of the
        // visible clusters.
        const Sphere& sphere = spheres[light];
        const Vector3 r = Make(sphere.radius, sphere.radius, sphere.radius);
        AABB box;
        box.min = sphere.center - r;
        box.max = sphere.center + r;
        // A light that reaches out of the tome's bounds is kept whatever the clusters say. A null
        // tome also sets this, which keeps the loop below from using it.
        bool reaches = m_Tome == nullptr || !Contains(m_Tome->getBounds(), box);
        for (int c = 0; c < clusters.getSize() && !reaches; ++c)
            reaches = clusters[c] >= 0 && clusters[c] < m_Tome->getClusterCount() &&
                      SphereMeetsBox(sphere, m_Tome->getCluster(clusters[c]));
        if (reaches)
            lights.getPtr()[kept++] = light;
    }
    lights.setSize(kept);
    return ERROR_OK;
}

QueryExt::ErrorCode QueryExt::queryStaticShadowCasters(const ShadowCuller& culler, IndexList& result, int, int) const
{
    // The indices handed out are objects of this tome, so the culler must have been built on the
    // very same one.
    if (m_Tome == nullptr || culler.getTome() != m_Tome)
        return ERROR_INVALID_ARGUMENT;
    int work = 0;
    for (int i = 0; i < m_Tome->getObjectCount(); ++i)
    {
        const AABB& bounds = m_Tome->getObject(i).bounds;
        if (culler.castsIntoView(bounds.min, bounds.max, work) && !result.pushBack(i))
            break;
        // One count runs over all objects. Casters found before the limit stay in the result.
        if (work > kMaxWork)
            return ERROR_WORK_LIMIT;
    }
    return ERROR_OK;
}

QueryExt::ErrorCode QueryExt::queryDynamicShadowCasters(const ShadowCuller& culler, IndexList& result,
                                                        const Vector3* points, int boxCount) const
{
    if (points == nullptr && boxCount > 0)
        return ERROR_INVALID_ARGUMENT;
    int work = 0;
    for (int j = 0; j < boxCount; ++j)
    {
        // points holds a min and a max for each box: box 3 is points 6 and 7. A box the camera
        // already sees is taken without a test and adds no work.
        const bool casts =
            culler.isVisibleDynamic(j) || culler.castsIntoView(points[2 * j], points[2 * j + 1], work);
        if (casts && !result.pushBack(j))
            break;
        if (work > kMaxWork)
            return ERROR_WORK_LIMIT;
    }
    return ERROR_OK;
}

// --- shadow casters ---

ShadowCuller::ShadowCuller(const Tome* tome, const Visibility* cameraVisibility, const Vector3& towardsLight,
                           const Vector3*, int, const IndexList* visibleDynamic)
    : m_Tome(tome), m_Visibility(cameraVisibility), m_VisibleDynamic(visibleDynamic)
{
    // The shadow falls away from the light, as far as the tome reaches.
    const float length = Length(towardsLight);
    float reach = 0.0f;
    if (tome != nullptr)
        reach = Length(tome->getBounds().max - tome->getBounds().min);
    // A vector away from the light, as long as the diagonal of the tome's bounds, the longest
    // distance inside them. With towardsLight (0, 2, 0) and a diagonal of 100 it is (0, -100, 0).
    // A light direction of zero, infinite or NaN length gives no sweep, and the caster's box is
    // tested alone.
    m_Sweep = length > 0.0f && std::isfinite(length) ? towardsLight * (-reach / length) : Make(0, 0, 0);
}

bool ShadowCuller::isVisibleDynamic(int box) const
{
    if (m_VisibleDynamic == nullptr)
        return false;
    const int* begin = m_VisibleDynamic->getPtr();
    const int* end = begin + m_VisibleDynamic->getSize();
    // The list must be in ascending order for the binary search; queryPortalVisibility and the
    // caster queries add their indices that way.
    return std::binary_search(begin, end, box);
}

bool ShadowCuller::castsIntoView(const Vector3& min, const Vector3& max) const
{
    int work = 0;
    return castsIntoView(min, max, work);
}

// Stretches the caster's box along the sweep and asks the camera's buffer whether any of that
// volume is seen. Without a buffer or a tome nothing can be ruled out, so the caster counts.
bool ShadowCuller::castsIntoView(const Vector3& min, const Vector3& max, int& work) const
{
    const OcclusionBuffer* buffer = m_Visibility != nullptr ? m_Visibility->getOutputBuffer() : nullptr;
    if (buffer == nullptr || m_Tome == nullptr)
        return true;
    AABB box;
    box.min = min;
    box.max = max;
    // A caster reaching out of the tome is answered by the frustum, as
    // any box there.
    if (!IsSound(box) || !Contains(m_Tome->getBounds(), box))
        return buffer->seen(box, nullptr, 0, false, work);
    const Vector3 far0 = min + m_Sweep;
    const Vector3 far1 = max + m_Sweep;
    AABB swept;
    // The box around the caster at both ends of the sweep. On a slanting sweep it is larger than
    // the shadow's volume, so it may keep a caster that is not needed but loses none for that
    // reason.
    swept.min = Make(std::min(min.x, far0.x), std::min(min.y, far0.y), std::min(min.z, far0.z));
    swept.max = Make(std::max(max.x, far1.x), std::max(max.y, far1.y), std::max(max.z, far1.z));
    // The shadow past the tome falls where no cell tells what is seen.
    AABB inside;
    // Cutting to the bounds matters because seen() searches the cells only for a box inside them;
    // the uncut sweep would usually stick out and get the wider frustum answer.
    Clip(swept, m_Tome->getBounds(), inside);
    return buffer->seen(inside, nullptr, 0, false, work);
}
} // namespace OcclusionKit
