// The occlusion kit: visibility from baked data. The data (a tome) divides
// the space of a level into cells, boxes that the camera and the objects
// stand in; cells meet at gates, convex quads through which one cell sees
// into the other; a gate may be shut, by its gate state. A query starts at
// the camera's cell with the camera's frustum and walks through every open
// gate the frustum sees, narrowing the frustum to the gate at each step:
// what it reaches is visible, each cell through the frustum it was reached
// with. The baked objects (the level's static renderers, by user id) are
// answered as a list; any other box is tested against the occlusion buffer
// the query leaves behind.
//
// Sections: plain values; index lists; the tome with its loader and
// builder; the camera; the occlusion buffer and the visibility object; the
// query; shadow casters.
//
// Space the cells do not cover is unknown to the kit, so a box that is not
// inside the tome's cells counts as visible wherever the camera frustum
// reaches it; a camera that stands in no cell gets no answer (the query's
// ERROR_OUTSIDE_SCENE), and its caller culls by the frustum alone.
//
// Data from files is outside input: the loader refuses bytes whose counts
// pass the bytes present or what a level's scene can hold (Tome's limits),
// whose values are not finite, whose boxes are inverted, whose gates name
// cells that do not exist or share a user id. Whatever the data, a query
// does a bounded amount of work: one that would need more answers
// ERROR_WORK_LIMIT, and its caller culls by the frustum alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OcclusionKit
{
// --- plain values --------------------------------------------------------

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A box by its two corners.
struct AABB
{
    Vector3 min;
    Vector3 max;
};

// Inside when dot(normal, p) + distance >= 0.
struct Plane
{
    Vector3 normal;
    float distance = 0.0f;
};

struct Sphere
{
    Vector3 center;
    float radius = 0.0f;
};

// --- index lists ---------------------------------------------------------

// Indices written into memory the caller owns; never more than the
// capacity.
class IndexList
{
public:
    IndexList() = default;
    IndexList(int* indices, int capacity, int size = 0) : m_Indices(indices), m_Capacity(capacity), m_Size(size) {}

    int* getPtr() const { return m_Indices; }
    int getCapacity() const { return m_Capacity; }
    int getSize() const { return m_Size; }
    void setSize(int size) { m_Size = size < 0 ? 0 : (size > m_Capacity ? m_Capacity : size); }
    void clear() { m_Size = 0; }
    // False when the list is full.
    bool pushBack(int index);
    int operator[](int i) const { return m_Indices[i]; }

private:
    int* m_Indices = nullptr;
    int m_Capacity = 0;
    int m_Size = 0;
};

// --- the tome -----------------------------------------------------------

class Tome
{
public:
    enum Status
    {
        STATUS_OK = 0,
        // Data of an earlier layout: readable, not usable.
        STATUS_UNSUPPORTED_VERSION = 1,
    };

    // What a level's scene can hold. Each object stands for one of the
    // level's static renderers and becomes a node of the scene's static
    // block, each gate is driven by one of its portals, and every query
    // keeps a visit list the size of the cells. The object-cell pairs are
    // the boxes of all objects against the cells they touch, which the
    // loader lists once so that a query tests an object only where it can
    // be seen.
    static constexpr uint32_t kMaxCells = 1024;
    static constexpr uint32_t kMaxGates = 4096;
    static constexpr uint32_t kMaxObjects = 16384;
    static constexpr uint32_t kMaxObjectCells = 65536;

    struct Gate
    {
        uint32_t userID = 0;
        int cells[2] = {0, 0};
        // A convex quad, corners in order around it.
        Vector3 corners[4];
    };
    struct Object
    {
        uint32_t userID = 0;
        AABB bounds;
    };

    int getStatus() const { return m_Status; }
    // The data as loaded, to be written back.
    const uint8_t* getData() const { return m_Bytes.data(); }
    uint32_t getSize() const { return static_cast<uint32_t>(m_Bytes.size()); }

    int getClusterCount() const { return static_cast<int>(m_Cells.size()); }
    const AABB& getCluster(int index) const { return m_Cells[static_cast<size_t>(index)]; }
    int getGateCount() const { return static_cast<int>(m_Gates.size()); }
    const Gate& getGate(int index) const { return m_Gates[static_cast<size_t>(index)]; }
    uint32_t getGateUserID(int index) const { return getGate(index).userID; }
    int getObjectCount() const { return static_cast<int>(m_Objects.size()); }
    const Object& getObject(int index) const { return m_Objects[static_cast<size_t>(index)]; }
    uint32_t getObjectUserID(int index) const { return getObject(index).userID; }
    // The bytes of a gate-state vector for this tome: bit g of byte g / 8 is
    // gate g, set when the gate is open.
    uint32_t getGateStateSize() const { return (static_cast<uint32_t>(m_Gates.size()) + 7u) / 8u; }
    // The box around every cell.
    const AABB& getBounds() const { return m_Bounds; }
    // The gates of a cell (indices, count written to count).
    const int* getCellGates(int cell, int& count) const;
    // The cells an object's box touches; none when the box reaches out of
    // the cells' bounds or touches no cell (it is then tested against the
    // camera frustum alone).
    const int* getObjectCells(int object, int& count) const;

private:
    friend class TomeLoader;

    int m_Status = STATUS_OK;
    std::vector<uint8_t> m_Bytes;
    std::vector<AABB> m_Cells;
    std::vector<Gate> m_Gates;
    std::vector<Object> m_Objects;
    AABB m_Bounds;
    // Lists of indices by owner: owner i's entries run from first[i] to
    // first[i + 1].
    std::vector<int> m_CellGateFirst;
    std::vector<int> m_CellGates;
    std::vector<int> m_ObjectCellFirst;
    std::vector<int> m_ObjectCells;
};

class TomeLoader
{
public:
    // The current layout of the data.
    static constexpr uint32_t kVersion = 1;
    // Null for bytes that are not a tome or are damaged; a tome of another
    // layout loads with a non-zero status. The allocator is the caller's
    // and may be null (the kit's own allocation then).
    static const Tome* loadFromBuffer(const uint8_t* bytes, size_t size, void* allocator = nullptr);
    static void freeTome(const Tome* tome);
};

// Writes tome data: cells first, then the gates between them and the
// objects. The builder refuses (false) what the loader would refuse.
class TomeBuilder
{
public:
    // The new cell's index.
    int addCell(const AABB& cell);
    bool addGate(uint32_t userID, int cellA, int cellB, const Vector3 corners[4]);
    void addObject(uint32_t userID, const AABB& bounds);
    // The data; empty when something added could not be loaded back.
    std::vector<uint8_t> build() const;

private:
    std::vector<AABB> m_Cells;
    std::vector<Tome::Gate> m_Gates;
    std::vector<Tome::Object> m_Objects;
    bool m_Failed = false;
};

// --- the camera ---------------------------------------------------------

class CameraTransform
{
public:
    enum
    {
        kMaxUserClipPlanes = 4
    };
    // worldToClip column-major (element (row, column) at column x 4 + row),
    // clip z from -1 to 1; depth range and matrix format 0 are the only
    // ones the kit knows.
    void set(const float worldToClip[16], const Vector3& position, int depthRange = 0, int matrixFormat = 0);
    // Extra planes the visible space also stays inside of.
    void setUserClipPlanes(const Plane* planes, int count);

    const float* getWorldToClip() const { return m_WorldToClip; }
    const Vector3& getPosition() const { return m_Position; }
    bool isOrthographic() const;
    // The frustum's six planes (left, right, bottom, top, near, far), then
    // the user clip planes.
    int getFrustumPlanes(Plane* out) const;

private:
    float m_WorldToClip[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Vector3 m_Position;
    Plane m_UserClipPlanes[kMaxUserClipPlanes];
    int m_UserClipPlaneCount = 0;
};

// --- the occlusion buffer and the visibility object ----------------------

// What a query reached: each cell it reached with the planes of the
// frustum it was seen through; the same cell may be reached through more
// than one gate.
class OcclusionBuffer
{
public:
    enum
    {
        kMaxPlanes = 24
    };
    struct Region
    {
        int cell = 0;
        Plane planes[kMaxPlanes];
        int planeCount = 0;
    };

    // Whether any part of the box can be seen. Boxes outside the tome's
    // cells count as seen when they meet the camera frustum.
    bool testAABBVisibility(const Vector3& min, const Vector3& max, uint32_t flags = 0) const;
    // The same for a sphere: its box, and then the sphere itself against
    // the cells it could be seen in.
    bool testSphereVisibility(const Sphere& sphere) const;

    void clear();
    bool isValid() const { return m_Tome != nullptr; }
    const std::vector<Region>& getRegions() const { return m_Regions; }

private:
    friend class QueryExt;
    friend class ShadowCuller;

    // testAABBVisibility counting its box tests into work; the cells the
    // box touches may be given (a tome object's), else they are found.
    bool seen(const AABB& box, const int* cells, int cellCount, bool cellsKnown, int& work) const;

    const Tome* m_Tome = nullptr;
    std::vector<Region> m_Regions;
    // The regions by cell: cell c's run from m_CellRegionFirst[c] to
    // m_CellRegionFirst[c + 1] in m_CellRegions.
    std::vector<int> m_CellRegionFirst;
    std::vector<int> m_CellRegions;
    Plane m_Frustum[6 + CameraTransform::kMaxUserClipPlanes];
    int m_FrustumPlaneCount = 0;
};

// Where a query writes: the visible objects (tome object indices), the
// occlusion buffer and the visible clusters (cell indices).
class Visibility
{
public:
    Visibility(IndexList* outputObjects, OcclusionBuffer* outputBuffer, IndexList* outputClusters)
        : m_Objects(outputObjects), m_Buffer(outputBuffer), m_Clusters(outputClusters)
    {
    }
    IndexList* getOutputObjects() const { return m_Objects; }
    OcclusionBuffer* getOutputBuffer() const { return m_Buffer; }
    IndexList* getOutputClusters() const { return m_Clusters; }

private:
    IndexList* m_Objects;
    OcclusionBuffer* m_Buffer;
    IndexList* m_Clusters;
};

class ShadowCuller;

// --- the query ----------------------------------------------------------

class QueryExt
{
public:
    enum ErrorCode
    {
        ERROR_OK = 0,
        ERROR_INVALID_ARGUMENT = 1,
        // The camera stands in no cell: the tome cannot answer for it.
        ERROR_OUTSIDE_SCENE = 5,
        // The answer would take more work than a query may do (gates
        // without end, a cell seen through more paths than are kept):
        // no answer, as for a camera outside the cells.
        ERROR_WORK_LIMIT = 6,
    };
    // The work a query may do, in gate and box tests.
    static constexpr int kMaxWork = 1 << 20;
    // Flags of queryPortalVisibility.
    enum
    {
        QUERYFLAG_IGNORE_CAMERA_POSITION = 1,
        QUERYFLAG_PORTAL_CULLING = 2,
    };

    explicit QueryExt(const Tome* tome) : m_Tome(tome) {}

    // Null: every gate open. Otherwise the states are read (not copied) at
    // each query; the caller keeps them alive.
    void setGateStates(const uint8_t* gateStates) { m_GateStates = gateStates; }
    void setDebugRenderer(void* renderer) { m_DebugRenderer = renderer; }
    bool isGateOpen(int gate) const;

    // The visible objects, clusters and buffer for the camera. The two
    // floats and ints and the distance parameters tune the kit's inner
    // working and are not used by this kit.
    ErrorCode queryPortalVisibility(uint32_t flags, Visibility& visibility, const CameraTransform& camera,
                                    float, float, const void* objectDistanceParams = nullptr, int = 0,
                                    int = 1) const;
    // Keeps, in order, the lights of the list (indices into spheres) whose
    // sphere reaches one of the visible clusters of the buffer.
    ErrorCode queryLocalLights(IndexList& lights, uint32_t flags, const Sphere* spheres, int sphereCount,
                               const IndexList& clusters, const OcclusionBuffer& buffer) const;
    // The tome's objects that can cast a shadow into what the camera sees;
    // past the work limit the result is left partial and the caller
    // keeps every object.
    ErrorCode queryStaticShadowCasters(const ShadowCuller& culler, IndexList& result, int = 0, int = 1) const;
    // The same for boxes given as point pairs (min, max) of the culler.
    ErrorCode queryDynamicShadowCasters(const ShadowCuller& culler, IndexList& result, const Vector3* points,
                                        int boxCount) const;

private:
    const Tome* m_Tome;
    const uint8_t* m_GateStates = nullptr;
    void* m_DebugRenderer = nullptr;
};

// --- shadow casters -----------------------------------------------------

// A directional light's shadow casters for one camera's visibility: a box
// casts into the view when it is visible itself, or when the space its
// shadow sweeps (away from the light, as far as the tome reaches) meets
// what the camera sees. Boxes the camera sees already are named by the
// visible-dynamic list (indices of the culler's boxes).
class ShadowCuller
{
public:
    ShadowCuller(const Tome* tome, const Visibility* cameraVisibility, const Vector3& towardsLight,
                 const Vector3* points, int boxCount, const IndexList* visibleDynamic);

    bool castsIntoView(const Vector3& min, const Vector3& max) const;
    // The same, counting its box tests into work.
    bool castsIntoView(const Vector3& min, const Vector3& max, int& work) const;
    const Tome* getTome() const { return m_Tome; }
    const Visibility* getVisibility() const { return m_Visibility; }
    bool isVisibleDynamic(int box) const;

private:
    const Tome* m_Tome;
    const Visibility* m_Visibility;
    Vector3 m_Sweep;
    const IndexList* m_VisibleDynamic;
};
} // namespace OcclusionKit
