// The kit's cloth over the library's soft body: the cloth the scene steps
// after its rigid bodies, and the grid its self collision sorts triangles
// into. Not a part of the kit's interface: callers use PhysicsKit.h.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <BulletSoftBody/btSoftBody.h>

#include "Platform/PhysicsKit/PhysicsKitBackend.h"

namespace PhysicsKit::Backend
{
// Boxes sorted into the cells of a uniform grid they cover, for the boxes
// that meet a box; one that covers very many cells (a fast part of a cloth)
// is kept aside and found by every query, and a query over very many cells
// finds every box.
struct ClothBoxGrid
{
    static constexpr int64_t kMostCells = 512;
    float cell = 1.0f;
    std::vector<std::pair<int64_t, int>> entries;  // cell key, box; sorted
    std::vector<int> large;

    void Build(const std::vector<btVector3>& lo, const std::vector<btVector3>& hi, float cellSize);
    // The boxes, ascending, whose cells meet the box's (all: the count).
    void Query(const btVector3& lo, const btVector3& hi, int all, std::vector<int>& out) const;
    bool Cells(const btVector3& lo, const btVector3& hi, int64_t from[3], int64_t to[3]) const;
    static int64_t Key(int64_t x, int64_t y, int64_t z)
    {
        return (x & 0x1FFFFF) | ((y & 0x1FFFFF) << 21) | ((z & 0x1FFFFF) << 42);
    }
};

// A cloth is a soft body of the library that the scene steps itself, after
// the rigid bodies: its vertices follow the shapes they are attached to,
// which have moved by then. Links are made from the triangles (stretching)
// and across each pair of triangles sharing an edge (bending); their rest
// lengths always come from the cooked mesh, so a tear that rebuilds them
// keeps the cloth's shape.
class BulletCloth final : public Cloth
{
public:
    BulletCloth(BulletScene& scene, const ClothDesc& desc);

    uint32_t getFlags() const override { return m_Flags; }
    void setFlags(uint32_t flags) override;
    void setThickness(float value) override
    {
        SetValue(m_Thickness, ClothThicknessInRange(value, "thickness"), "thickness");
    }
    float getThickness() const override { return m_Thickness; }
    void setSelfCollisionThickness(float value) override
    {
        SetValue(m_SelfCollisionThickness, ClothThicknessInRange(value, "self-collision thickness"),
                 "self-collision thickness");
    }
    float getSelfCollisionThickness() const override { return m_SelfCollisionThickness; }
    void setBendingStiffness(float value) override;
    float getBendingStiffness() const override { return m_Bending; }
    void setStretchingStiffness(float value) override;
    float getStretchingStiffness() const override { return m_Stretching; }
    void setDampingCoefficient(float value) override;
    float getDampingCoefficient() const override { return m_Damping; }
    void setFriction(float value) override
    {
        SetValue(m_Friction, ClothValueInRange(value, 0.0f, 1.0f, "friction"), "friction");
    }
    float getFriction() const override { return m_Friction; }
    void setPressure(float value) override;
    float getPressure() const override { return m_Pressure; }
    void setTearFactor(float value) override;
    float getTearFactor() const override { return m_TearFactor; }
    void setAttachmentTearFactor(float value) override;
    void setAttachmentResponseCoefficient(float value) override
    {
        SetValue(m_AttachmentResponse, ClothValueInRange(value, 0.0f, 1.0f, "attachment response"),
                 "attachment response");
    }
    void setCollisionResponseCoefficient(float value) override
    {
        SetValue(m_CollisionResponse,
                 ClothValueInRange(value, 0.0f, kMaxClothCollisionResponse, "collision response"),
                 "collision response");
    }
    float getDensity() const override { return m_Density; }
    void setExternalAcceleration(const Vec3& acceleration) override;
    Vec3 getExternalAcceleration() const override { return m_Acceleration; }
    bool isSleeping() const override { return m_Sleeping; }
    void putToSleep() override;
    void wakeUp(float) override { m_Sleeping = false; }
    int attachToShape(Shape& shape, uint32_t attachmentFlags) override;
    void detachFromShape(Shape& shape) override;
    int getNbAttachedVertices() const override;
    const ClothMesh& getClothMesh() const override { return *m_Mesh; }
    int getNbVertices() const override { return m_Body->m_nodes.size(); }

    bool setConstrainPositions(const Vec3* positions, int count) override;
    bool setConstrainNormals(const Vec3* normals, int count) override;
    bool setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, int count) override;
    bool setPositions(const Vec3* positions, int count) override;

    bool Usable() const { return m_Body != nullptr; }
    void Step(float dt, const btVector3& gravity);
    void WriteResults();

private:
    struct Attachment
    {
        uint64_t shape = 0;
        uint32_t flags = 0;
        std::vector<std::pair<int, btVector3>> vertices;  // vertex, place in the shape's frame
    };

    bool SetValue(float& member, float value, const char* what);
    // A value below lo or above hi is brought to the nearer end with a
    // message; one that is not finite passes unchanged (SetValue, and the
    // scene's check of a description, refuse it).
    static float ClothValueInRange(float value, float lo, float hi, const char* what);
    static float ClothThicknessInRange(float value, const char* what)
    {
        return ClothValueInRange(value, 0.0f, kMaxClothThickness, what);
    }
    void BuildLinks();
    // After the solve: vertices pushed out of the scene's shapes to the
    // thickness, their velocity into a shape removed and along it slowed
    // by friction; with mutual collision the shape's body takes back part
    // of what the cloth was given.
    void CollideWithScene(float dt);
    void CollideWithShape(const BulletShape& shape, float dt);
    // Pushes a vertex out of a shape; false when it was not within the
    // thickness of it.
    bool PushOut(int node, const btVector3& surfaceNormal, float distance, const BulletShape& shape, float dt);
    // Self collision, the last pass of a step that moves vertices: no
    // vertex ends the step on the other side of a triangle of the cloth's
    // other parts when it passed through that triangle on its way from
    // where it was at the step's start, no edge ends on the other side of
    // another edge it passed through, and none ends nearer such a triangle
    // or edge than the self-collision thickness. Parts closer than that in
    // the cooked mesh are neighbours, not layers.
    void CollideWithItself(float dt);
    // The vertex and triangle pairs whose motion in the step (from the
    // start to where they are now, grown by the thickness) may meet,
    // neighbours and a triangle's own corners left out; by vertex, then
    // triangle.
    void SelfCollisionPairs(float thickness, std::vector<std::pair<int, int>>& pairs);
    // The box a vertex swept in the step, from its start to where it is.
    void SweptBox(int node, btVector3& lo, btVector3& hi) const;
    void FindRestNeighbours(float thickness);
    // Whether the vertex passed through the triangle's inside on its way in
    // the step and ended on the other side; when it did, side is the sign
    // of the side it started on (against the triangle's normal as its
    // corners run) and weights the corners' share of the point it passed.
    bool SelfCrossing(int node, int face, float& side, btVector3& weights) const;
    // Moves a vertex and a triangle apart: back to the side the vertex
    // started on, or out to the thickness.
    enum Separation
    {
        kApart,
        kNear,
        kPassed,
    };
    Separation SeparateFromTriangle(int node, int face, float thickness);
    void PushApart(int node, int face, const btVector3& normal, float depth, const btVector3& weights);
    // Edge against edge, for two layers that cross where neither has a
    // vertex over the other: the triangles' edges (each once, by its two
    // vertices, ascending), and the pairs of them whose motion in the step
    // may meet, those that share a vertex, whose vertices an edge joins, or
    // that were neighbours in the cooked mesh left out; by first edge, then
    // second.
    void SelfCollisionEdgePairs(float thickness, std::vector<std::pair<int, int>>& pairs);
    void FindEdgeNeighbours(float thickness);
    // Whether the two edges passed through each other on their way in the
    // step and ended on the other sides; when they did, side is the sign
    // of the side the second started on (against the cross product of the
    // first's and the second's directions) and s, u where along each they
    // met.
    bool EdgesCrossed(int first, int second, float& side, float& s, float& u) const;
    Separation SeparateEdges(int first, int second, float thickness);
    // Moves the second edge along the normal and the first against it by
    // depth, their vertices by their share at s and u.
    void PushEdgesApart(int first, int second, float s, float u, const btVector3& normal, float depth);
    bool AttachedTo(uint64_t shape) const;
    // The momentum of the vertices no shape holds.
    btVector3 FreeMomentum() const;
    // Two-way attachments: what the held vertices gave the rest of the
    // cloth in the solve (held: its momentum change short of gravity and
    // the acceleration) pulls their bodies the other way, together with
    // the held vertices' own weight and acceleration (ownStep a unit of
    // mass); clothVelocity is the free vertices' mean velocity.
    void PullTwoWayBodies(const btVector3& held, const btVector3& ownStep, const btVector3& clothVelocity, float dt);
    void ApplyMaterialValues();
    // True (with a message) when a vertex's place or speed is not finite:
    // every vertex then goes back to where it was before (at rest).
    bool StopIfNotFinite(const std::vector<btVector3>& before);
    void HoldAttached();
    void HoldConstrained();
    bool ConstraintUsable(const void* values, int count, const char* what) const;
    void Release(int node);
    void ReleaseOverstretchedAttachments();
    void Tear();
    bool SplitVertex(int node, const btVector3& across);
    float RestLength(int a, int b) const
    {
        const Vec3& p = m_Mesh->points[static_cast<size_t>(m_Root[static_cast<size_t>(a)])];
        const Vec3& q = m_Mesh->points[static_cast<size_t>(m_Root[static_cast<size_t>(b)])];
        return (ToBt(p) - ToBt(q)).length();
    }
    int NodeIndex(const btSoftBody::Node* n) const { return static_cast<int>(n - &m_Body->m_nodes[0]); }

    BulletScene& m_Scene;
    std::shared_ptr<const ClothMesh> m_Mesh;
    ClothMeshData m_Data;
    btSoftBodyWorldInfo m_Info;
    std::unique_ptr<btSoftBody> m_Body;
    btSoftBody::Material* m_StretchMaterial = nullptr;
    btSoftBody::Material* m_BendMaterial = nullptr;
    int m_StructuralLinks = 0;
    std::vector<uint32_t> m_Root;     // per vertex: the mesh vertex it came from
    std::vector<uint16_t> m_Parents;  // per torn vertex, in order: the vertex it split from
    std::vector<float> m_Mass;        // per vertex, also while an attachment holds it
    std::vector<Attachment> m_Attachments;
    std::vector<btVector3> m_ConstrainPositions, m_ConstrainNormals;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<BulletShape*> m_TouchedShapes;  // scratch of the collision pass
    std::vector<btVector3> m_Start;             // each vertex where the step found it
    // Self collision: by mesh vertex, the triangles (ascending) within the
    // thickness it was found for in the cooked mesh; and the scratch of the
    // pairs' search.
    std::vector<std::vector<int>> m_RestNeighbours;
    float m_RestNeighboursThickness = -1.0f;
    ClothBoxGrid m_SelfGrid;
    std::vector<btVector3> m_FaceLo, m_FaceHi;
    std::vector<int> m_SelfFound;
    std::vector<std::pair<int, int>> m_Edges;
    bool m_EdgesStale = true;
    // By edge, the edges (ascending) of its own layer: those it shares a
    // vertex with, whose vertices an edge joins to its own, or within the
    // thickness it was found for in the cooked mesh.
    std::vector<std::vector<int>> m_EdgeNeighbours;
    float m_EdgeNeighboursThickness = -1.0f;
    std::vector<btVector3> m_EdgeLo, m_EdgeHi;
    std::vector<std::pair<float, int>> m_EdgeOrder;
    uint32_t m_Flags = 0;
    uint16_t m_Group = 0;
    float m_Thickness, m_SelfCollisionThickness, m_Density, m_Bending, m_Stretching, m_Damping, m_Friction,
        m_Pressure, m_TearFactor, m_CollisionResponse, m_AttachmentResponse, m_AttachmentTearFactor;
    Vec3 m_Acceleration;
    bool m_Sleeping = false;
};
}  // namespace PhysicsKit::Backend
