// Cloth components: the mesh arrays (welded vertices, the remap kept only
// for seams), clamps and their messages, the step's random acceleration,
// a cloth hanging from two colliders, attachments whose collider is gone,
// tearing, pausing, damaged meshes, replay, a cloth destroyed from inside
// a trigger message, a cloth resting on a collider destroyed under it, a
// two-way attachment pulling its body, thickness clamps, and the
// renderer's buffer layout, bounds and pausing.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

namespace ClothTests
{
// Builds cloths from small generated meshes and steps them in a physics scene, then compares the
// component, the kit cloth behind it and the arrays the renderer reads. Most tests follow one
// path: a mesh from MakeGrid or MakeClothMesh goes through MakeCloth, which fills the fields and
// calls Create, and StepCloth then runs the simulation and publishes its output. Expected
// positions follow from the grid's numbering, so a change to that numbering changes the vertex
// indices used throughout.
class ClothTest : public DynamicsComponentTest
{
protected:
    // A mesh of points with normals facing up, texture coordinates from
    // the given list (or none) and 16-bit triangles.
    Mesh& MakeClothMesh(const std::vector<Vector3f>& points, const std::vector<uint16_t>& indices,
                        const std::vector<Vector2f>& uvs = {}, bool normals = true)
    {
        // The channel mask is settled before the vertices are sized, because the iterators below
        // walk the layout that ResizeVertices makes. The texture coordinate list must be empty or
        // as long as the points, since it is read once for each point.
        Mesh& mesh = *NewObject<Mesh>();
        uint32_t channels = 1u << kShaderChannelVertex;
        channels |= normals ? (1u << kShaderChannelNormal) : 0u;
        channels |= uvs.empty() ? 0u : (1u << kShaderChannelTexCoord0);
        mesh.ResizeVertices(static_cast<uint32_t>(points.size()), channels);
        VertexData& data = mesh.GetVertexData();
        StrideIterator<Vector3f> p = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        for (size_t i = 0; i < points.size(); ++i)
            p[static_cast<int>(i)] = points[i];
        if (normals)
        {
            StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
            for (size_t i = 0; i < points.size(); ++i)
                n[static_cast<int>(i)] = Vector3f(0, 1, 0);
        }
        if (!uvs.empty())
        {
            StrideIterator<Vector2f> t = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
            for (size_t i = 0; i < points.size(); ++i)
                t[static_cast<int>(i)] = uvs[i];
        }
        mesh.SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles,
                               kIndexFlagShortIndices);
        return mesh;
    }

    // An n × n grid over a 1 m square in the local x-z plane, vertex (i, j)
    // at j · n + i, with texture coordinates (i, j) / (n − 1).
    Mesh& MakeGrid(int n = 7)
    {
        // n must be at least 2, as n − 1 divides the coordinates, and at most 256, so that the
        // largest index n · n − 1 still fits 16 bits.
        std::vector<Vector3f> points;
        std::vector<Vector2f> uvs;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                const float u = static_cast<float>(i) / static_cast<float>(n - 1);
                const float v = static_cast<float>(j) / static_cast<float>(n - 1);
                points.emplace_back(u, 0.0f, v);
                uvs.emplace_back(u, v);
            }
        std::vector<uint16_t> indices;
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i)
            {
                // Vertex a is the cell's corner nearest the origin. For n = 3 the cell (1, 1) has
                // a = 4 and gives the triangles 4 7 5 and 5 7 8, both wound so that they face up
                // like the stored normals.
                const auto a = static_cast<uint16_t>(j * n + i);
                indices.insert(indices.end(), {a, static_cast<uint16_t>(a + n), static_cast<uint16_t>(a + 1),
                                               static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + n),
                                               static_cast<uint16_t>(a + n + 1)});
            }
        return MakeClothMesh(points, indices, uvs);
    }

    // The fields are written directly, past the clamping setters, and before Create, which builds
    // the kit cloth from them. A tear factor of 0 gives a cloth that cannot tear; the damping of
    // 0.05 is what sets the kit's damping flag. The result may have no kit cloth, so tests check
    // GetKitCloth first.
    Vexel::InteractiveCloth& MakeCloth(Mesh& mesh, const Vector3f& position = Vector3f::zero,
                                       std::vector<Vexel::ClothAttachment> attachments = {}, float tearFactor = 0.0f)
    {
        Vexel::GameObject& go = MakeNode("Cloth", position);
        Vexel::InteractiveCloth& cloth = Add<Vexel::InteractiveCloth>(go);
        cloth.SetMesh(PPtr<Mesh>(&mesh));
        cloth.m_AttachedColliders = std::move(attachments);
        cloth.m_TearFactor = tearFactor;
        cloth.m_Damping = 0.05f;
        cloth.Create();
        return cloth;
    }

    // Keeps a PPtr instead of a plain pointer, so an attachment may outlive its collider. Two-way
    // interaction is left at its default and set by the tests that need it.
    Vexel::ClothAttachment AttachTo(Collider& collider, bool tearable = false)
    {
        Vexel::ClothAttachment a;
        a.m_Collider = PPtr<Collider>(&collider);
        a.m_Tearable = tearable;
        return a;
    }

    // Fixed steps the way the player loop runs them: the cloths' fixed
    // update before the physics step, then what the renderer takes up.
    void StepCloth(Vexel::InteractiveCloth& cloth, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            cloth.FixedUpdate();
            Step();
        }
        // Done once after the last step, so GetRenderVertices shows the final state. Clearing the
        // reported count then marks that output as taken up, which is what the renderer's own
        // update does.
        cloth.ProcessMeshForRenderer();
        cloth.ClearReportedVertexCount();
    }
};

// Four distinct positions leave nothing to weld, so no remap is kept and the renderer reads the
// simulation's array itself, without a copy.
TEST_F(ClothTest, AQuadWithoutSeamsRendersFromTheSimulationArrays)
{
    Mesh& quad = MakeClothMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 2, 1, 1, 2, 3},
                               {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    Vexel::InteractiveCloth& cloth = MakeCloth(quad, Vector3f(2, 3, 4));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.GetVertexRemap().empty());
    EXPECT_EQ(cloth.GetRenderVertexCount(), 4u);
    EXPECT_EQ(cloth.GetRenderIndexCount(), 6u);
    EXPECT_EQ(cloth.GetRenderVertices(), cloth.GetVertices().data());
    // Taken into world space once, and reported before the first step.
    EXPECT_EQ(cloth.GetReportedVertexCount(), 4u);
    // Vertex 3 is (1, 0, 1) in the mesh and the node stands at (2, 3, 4), which makes (3, 3, 5).
    // Applying the position twice would give (5, 6, 9).
    EXPECT_FLOAT_EQ(cloth.GetRenderVertices()[3].x, 3.0f);
    EXPECT_FLOAT_EQ(cloth.GetRenderVertices()[3].y, 3.0f);
    EXPECT_FLOAT_EQ(cloth.GetRenderVertices()[3].z, 5.0f);
}

TEST_F(ClothTest, ACubeWithSeamsKeepsItsRemapAndShowsTheWeldedVertices)
{
    // 24 vertices (four per face) on the 8 corners, each face with its own
    // texture coordinates.
    std::vector<Vector3f> points;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    // The numbers are corners whose bits 0, 1 and 2 stand for x, y and z at 1: corner 5, binary
    // 101, is (1, 0, 1). Each corner appears in three faces, hence 24 mesh vertices for 8
    // positions.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int f = 0; f < 6; ++f)
    {
        const auto base = static_cast<uint16_t>(points.size());
        for (int k = 0; k < 4; ++k)
        {
            const int c = faces[f][k];
            points.emplace_back(c & 1 ? 1.0f : 0.0f, c & 2 ? 1.0f : 0.0f, c & 4 ? 1.0f : 0.0f);
            // The texture coordinates follow the place within the face, not the corner, so
            // vertices that share a position can still differ and have to stay apart for drawing.
            uvs.emplace_back(k & 1 ? 1.0f : 0.0f, k & 2 ? 1.0f : 0.0f);
        }
        // Two triangles fan out from the face's first vertex; 6 faces of 2 triangles with 3
        // indices make the 36 checked below.
        indices.insert(indices.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                       static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
    // The welded vertices first, in order, as the seam test expects.
    Mesh& cube = MakeClothMesh(points, indices, uvs);
    Vexel::InteractiveCloth& cloth = MakeCloth(cube);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetVertexCount(), 8u);
    ASSERT_EQ(cloth.GetVertexRemap().size(), 24u);
    EXPECT_EQ(cloth.GetRenderVertexCount(), 24u);
    EXPECT_EQ(cloth.GetRenderIndexCount(), 36u);
    StepCloth(cloth, 3);
    for (int k = 0; k < 24; ++k)
    {
        const Vector3f& shown = cloth.GetRenderVertices()[k];
        // The remap leads from a drawn vertex to the welded vertex it copies, so it has 24 entries
        // with values below 8.
        const Vector3f& welded = cloth.GetVertices()[cloth.GetVertexRemap()[static_cast<size_t>(k)]];
        // Compared bit for bit, without a tolerance, because the shown position is a copy of the
        // welded one. A rounding difference between copies would open the seam.
        EXPECT_EQ(std::memcmp(&shown, &welded, sizeof(Vector3f)), 0) << k;
    }
    EXPECT_LT(cloth.GetRenderVertices()[0].y, 0.0f) << "it fell";
}

// Runs each setter with one bad value and checks three things: what the component stores, that the
// expected message was logged, and that nothing else was.
TEST_F(ClothTest, OutOfRangeValuesAreClampedWithTheirMessages)
{
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(3));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The setters and getters are function pointers; the generic lambdas in the table capture
    // nothing, so they convert to them with the parameter type given here.
    struct Case
    {
        const char* name;
        void (*set)(Vexel::InteractiveCloth&, float);
        float (*get)(const Vexel::InteractiveCloth&);
        float value;
        float stored;
        const char* message;
    };
    // NaN fails every ordered comparison, so the table pins down where it must end: at the lower
    // bound, with the lower bound's message, as if it were too small.
    const Case cases[] = {
        {"thickness -1", [](auto& c, float v) { c.SetThickness(v); }, [](const auto& c) { return c.GetThickness(); },
         -1.0f, 0.0f, "value must be greater than 0"},
        {"bending 1.5", [](auto& c, float v) { c.SetBendingStiffness(v); },
         [](const auto& c) { return c.GetBendingStiffness(); }, 1.5f, 1.0f, "value must be smaller than or equal to 1"},
        {"bending NaN", [](auto& c, float v) { c.SetBendingStiffness(v); },
         [](const auto& c) { return c.GetBendingStiffness(); }, nan, 0.0f, "value must be greater than or equal to 0"},
        {"stretching 0", [](auto& c, float v) { c.SetStretchingStiffness(v); },
         [](const auto& c) { return c.GetStretchingStiffness(); }, 0.0f, 0.0f, "value must be greater than 0"},
        {"damping -0.5", [](auto& c, float v) { c.SetDamping(v); }, [](const auto& c) { return c.GetDamping(); }, -0.5f,
         0.0f, "value must be greater than or equal to 0"},
        {"friction 2", [](auto& c, float v) { c.SetFriction(v); }, [](const auto& c) { return c.GetFriction(); }, 2.0f,
         1.0f, "value must be smaller than or equal to 1"},
        {"pressure NaN", [](auto& c, float v) { c.SetPressure(v); }, [](const auto& c) { return c.GetPressure(); }, nan,
         0.0f, "value must be greater than or equal to 0"},
        {"attachment response 3", [](auto& c, float v) { c.SetAttachmentResponse(v); },
         [](const auto& c) { return c.GetAttachmentResponse(); }, 3.0f, 1.0f, "value must be smaller than or equal to 1"},
        {"collision response -1", [](auto& c, float v) { c.SetCollisionResponse(v); },
         [](const auto& c) { return c.GetCollisionResponse(); }, -1.0f, 0.0f,
         "value must be greater than or equal to 0"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the counts apart, so a message from an earlier case
        // cannot satisfy a later one.
        ScopedLogCapture log;
        c.set(cloth, c.value);
        EXPECT_EQ(c.get(cloth), c.stored) << c.name;
        EXPECT_EQ(log.Count(c.message), 1) << c.name;
        EXPECT_EQ(log.lines.size(), 1u) << c.name;
    }
    // A finite value in range passes without a message.
    ScopedLogCapture log;
    cloth.SetThickness(0.3f);
    // Read from the kit cloth, which shows that the setter passes the value on as well as storing
    // it.
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getThickness(), 0.3f);
    EXPECT_TRUE(log.lines.empty());
}

// Zero bending or damping is expressed by clearing a flag, not by sending a stiffness of 0. The
// kit pointer is fetched once because these setters change the cloth in place and do not rebuild
// it.
TEST_F(ClothTest, BendingAndDampingOfZeroClearTheirFlagsOnly)
{
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(3));
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    cloth.SetBendingStiffness(0.5f);
    EXPECT_TRUE(kit->getFlags() & PhysicsKit::kClothBending);
    EXPECT_FLOAT_EQ(kit->getBendingStiffness(), 0.5f);
    cloth.SetBendingStiffness(0.0f);
    EXPECT_FALSE(kit->getFlags() & PhysicsKit::kClothBending);
    EXPECT_FLOAT_EQ(kit->getBendingStiffness(), 0.5f) << "no stiffness call for 0";
    EXPECT_TRUE(kit->getFlags() & PhysicsKit::kClothDamping);  // made with damping 0.05
    cloth.SetDamping(0.0f);
    EXPECT_FALSE(kit->getFlags() & PhysicsKit::kClothDamping);
    cloth.SetUseGravity(false);
    EXPECT_FALSE(kit->getFlags() & PhysicsKit::kClothGravity);
}

// The step's acceleration is the external one plus a random part within plus or minus the given
// range on each axis. Here x varies over [−1, 1], while y and z have a range of 0 and must equal
// the external value exactly.
TEST_F(ClothTest, TheRandomAccelerationStaysInItsRangeAndRestartsAfterALevelLoad)
{
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(3));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.SetExternalAcceleration(Vector3f(0, -1, 0));
    cloth.SetRandomAcceleration(Vector3f(1, 0, 0));
    // Calls FixedUpdate without a physics step, as the acceleration is chosen there and can be
    // read from the kit at once.
    auto draw = [&](int steps) {
        std::vector<float> xs;
        for (int i = 0; i < steps; ++i)
        {
            cloth.FixedUpdate();
            const PhysicsKit::Vec3 a = cloth.GetKitCloth()->getExternalAcceleration();
            EXPECT_GE(a.x, -1.0f);
            EXPECT_LE(a.x, 1.0f);
            EXPECT_EQ(a.y, -1.0f);
            EXPECT_EQ(a.z, 0.0f);
            xs.push_back(a.x);
        }
        return xs;
    };
    // The cloths draw from a shared generator, so it is reset right before the draws that are
    // compared.
    Vexel::ResetRandSeed();
    const std::vector<float> first = draw(20);
    // The first draw of seed 1: w after one step of the generator.
    Rand reference(1);
    const float t = reference.GetFloat();
    // The random number blends from the upper end of the range to the lower: t = 0.25 gives 0.75 −
    // 0.25 = 0.5, and t = 1 gives −1.
    EXPECT_FLOAT_EQ(first[0], 1.0f * (1.0f - t) - 1.0f * t);
    EXPECT_NE(first[0], first[1]);
    Vexel::ResetRandSeed();
    // Exact equality over all 20 draws; the same seed must give the same sequence, not merely a
    // similar one.
    EXPECT_EQ(draw(20), first);
}

// The grid starts level with its near corners, vertices 0 and 6, inside the two boxes. It swings
// down around that edge and must come to rest hanging from it.
TEST_F(ClothTest, AClothHangingFromTwoCollidersSettlesBelowThem)
{
    BoxCollider& left = MakeBox("Left", Vector3f(5, 2, 0), Vector3f(0.1f, 0.1f, 0.1f));
    BoxCollider& right = MakeBox("Right", Vector3f(6, 2, 0), Vector3f(0.1f, 0.1f, 0.1f));
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(), Vector3f(5, 2, 0), {AttachTo(left), AttachTo(right)});
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // The grid's spacing is 1/6 m, about 0.167, so a box of 0.1 around a corner reaches that
    // vertex and none of its neighbours.
    EXPECT_EQ(cloth.GetKitCloth()->getNbAttachedVertices(), 2);
    StepCloth(cloth, 300);
    const Vector3f* v = cloth.GetRenderVertices();
    EXPECT_NEAR(v[0].x, 5.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, 2.0f, 1e-4f);
    EXPECT_NEAR(v[6].x, 6.0f, 1e-4f);
    EXPECT_NEAR(v[6].y, 2.0f, 1e-4f);
    // The far corners hang about 1 m below, within the links' give of a fifth.
    for (int corner : {42, 48})
    {
        EXPECT_LT(v[corner].y, 2.0f - 0.8f) << corner;
        EXPECT_GT(v[corner].y, 2.0f - 1.2f) << corner;
    }
    // No vertex may end above the height it is held at; the millimetre allows for the solver's
    // give.
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        EXPECT_LE(v[i].y, 2.0f + 1e-3f) << i;
}

TEST_F(ClothTest, AnAttachmentWhoseColliderIsGoneIsSkippedAndTheOthersApply)
{
    BoxCollider& left = MakeBox("Left", Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f));
    BoxCollider& right = MakeBox("Right", Vector3f(1, 0, 0), Vector3f(0.1f, 0.1f, 0.1f));
    // Made while the collider still exists, so that the attachment refers to something that is
    // gone by the time Create reads it.
    Vexel::ClothAttachment gone = AttachTo(left);
    Vexel::DestroyObjectHighLevel(&left);
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(), Vector3f::zero, {gone, AttachTo(right)});
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // The dead entry comes first in the list, so a count of 1 shows that it is passed over and
    // does not end the loop over the attachments.
    EXPECT_EQ(cloth.GetKitCloth()->getNbAttachedVertices(), 1);
    StepCloth(cloth, 100);
    // Vertex 6 is at (1, 0, 0) in the right box and stays, while vertex 0, which the destroyed
    // collider would have held, swings down.
    EXPECT_NEAR(cloth.GetRenderVertices()[6].y, 0.0f, 1e-4f);
    EXPECT_LT(cloth.GetRenderVertices()[0].y, -0.5f);
    // Destroying the remaining collider later lets the cloth fall.
    Vexel::DestroyObjectHighLevel(&right);
    StepCloth(cloth, 30);
    EXPECT_LT(cloth.GetRenderVertices()[6].y, -0.3f);
}

// Vertex 40 is 4 · 9 + 4, the middle of the 9 by 9 grid at (0.5, y, 0.5), straight above the
// sphere's centre. It lands on the top, so its resting height is 1 plus the thickness of 0.05.
TEST_F(ClothTest, AClothDroppedOnASphereColliderRestsAtItsThicknessAndFallsOnWhenTheColliderIsDestroyed)
{
    // A 1 m grid centred over a sphere of radius 0.3 whose top is at
    // y = 1; the cloth's thickness is the component's.
    SphereCollider& sphere = MakeSphere("Ball", Vector3f(0.5f, 0.7f, 0.5f), 0.3f);
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(9), Vector3f(0, 1.5f, 0));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.SetThickness(0.05f);
    StepCloth(cloth, 100);
    const Vector3f* v = cloth.GetRenderVertices();
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        EXPECT_GE(Magnitude(v[i] - Vector3f(0.5f, 0.7f, 0.5f)), 0.3f + 0.05f - 2e-3f) << i;
    EXPECT_NEAR(v[40].y, 1.05f, 5e-3f);
    // Destroyed while the cloth lies on it: the next steps let it fall.
    Vexel::DestroyObjectHighLevel(&sphere.GetGameObject());
    StepCloth(cloth, 30);
    // Fetched again after the steps, so the check does not depend on the array having stayed where
    // it was.
    v = cloth.GetRenderVertices();
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        ASSERT_TRUE(IsFiniteVector3(v[i])) << i;
    EXPECT_LT(v[40].y, 0.5f);
}

TEST_F(ClothTest, ATwoWayAttachmentPullsTheCollidersBodyDown)
{
    // A weightless 10 kg body holds the cloth's near edge; one way it does
    // not move, two ways the cloth's weight pulls it down.
    for (bool twoWay : {false, true})
    {
        // The bar spans the whole near edge, x from 0 to 1, but is too thin in z to reach the next
        // row 1/6 m away. That gives the 7 attached vertices expected below.
        BoxCollider& bar = MakeBox("Bar", Vector3f(0.5f, 0, 0), Vector3f(1.2f, 0.1f, 0.1f));
        Rigidbody& body = Add<Rigidbody>(bar.GetGameObject());
        body.SetMass(10.0f);
        // With gravity off for the body, any movement it makes has to come from the cloth.
        body.SetUseGravity(false);
        Vexel::ClothAttachment attachment = AttachTo(bar);
        attachment.m_TwoWayInteraction = twoWay;
        Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(), Vector3f::zero, {attachment});
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        EXPECT_EQ(cloth.GetKitCloth()->getNbAttachedVertices(), 7);
        StepCloth(cloth, 50);
        const float y = body.GetPosition().y;
        if (twoWay)
        {
            // The upper limit asks for a visible pull of at least 5 mm; the lower one is the free
            // fall of one second, ½ · 9.81 · 1², about 4.9 m.
            EXPECT_LT(y, -0.005f);
            EXPECT_GT(y, -0.5f * 9.81f) << "no faster than a fall";
        }
        else
            EXPECT_EQ(y, 0.0f);
        // Vertex 3 is the middle of the near edge and starts at the bar's own centre, so its
        // height can be compared with the body's even if the bar has turned.
        EXPECT_NEAR(cloth.GetRenderVertices()[3].y, y, 1e-3f) << "the cloth hangs from the body";
        // Both go before the next round, whose bar is made in the same place and would otherwise
        // overlap this one.
        Vexel::DestroyObjectHighLevel(&cloth.GetGameObject());
        Vexel::DestroyObjectHighLevel(&bar.GetGameObject());
    }
}

TEST_F(ClothTest, DamagedThicknessOfNaNZeroOrHugeIsClampedWithAMessage)
{
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(3));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    struct Case
    {
        float value;
        float kit;
        const char* message;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, "value must be greater than 0"},
        {0.0f, 0.0f, "value must be greater than 0"},
        {1e30f, PhysicsKit::kMaxClothThickness, "above the largest"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        cloth.SetThickness(c.value);
        EXPECT_EQ(cloth.GetKitCloth()->getThickness(), c.kit) << c.value;
        // The self-collision thickness follows the thickness, so a bad value has to be stopped for
        // both.
        EXPECT_EQ(cloth.GetKitCloth()->getSelfCollisionThickness(), c.kit) << c.value;
        EXPECT_GE(log.Count(c.message), 1) << c.value;
        EXPECT_TRUE(std::isfinite(cloth.GetThickness())) << c.value;
    }
    // The steps run with the last value of the table in force, the largest thickness, which is far
    // wider than the 1 m grid.
    StepCloth(cloth, 5);
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        EXPECT_TRUE(IsFiniteVector3(cloth.GetRenderVertices()[i])) << i;
}

// Create must cope with values that did not pass through a setter. Each case damages one field and
// leaves the other two ordinary, so a failure points at that field.
TEST_F(ClothTest, DamagedStoredDensityFrictionAndResponseLeaveTheClothAndTheBodyBelowFinite)
{
    // Loaded values go to the kit as they were stored: a density of 1e30
    // with mutual collision threw the ball under the cloth, and the cloth
    // with it, out of the finite; a friction of -1e30 threw the cloth off.
    struct Case
    {
        const char* name;
        float density, friction, response;
    };
    const Case cases[] = {
        {"density 1e30", 1e30f, 0.5f, 0.5f},
        {"friction -1e30", 1.0f, -1e30f, 0.5f},
        {"collision response 1e30", 1.0f, 0.5f, 1e30f},
    };
    MakeBox("Floor", Vector3f(0, -1.5f, 0), Vector3f(10, 1, 10));
    for (const Case& c : cases)
    {
        // The ball's top is at −0.3 + 0.2 = −0.1, just under the cloth at y = 0, so the two meet
        // within the 60 steps and affect each other.
        Rigidbody& ball = MakeBall("Ball", Vector3f(0.5f, -0.3f, 0.5f), 0.2f);
        Vexel::GameObject& go = MakeNode("Cloth", Vector3f::zero);
        // Built by hand instead of with MakeCloth, because that helper calls Create before the
        // damaged fields could be set.
        Vexel::InteractiveCloth& cloth = Add<Vexel::InteractiveCloth>(go);
        cloth.SetMesh(PPtr<Mesh>(&MakeGrid()));
        cloth.m_Density = c.density;
        cloth.m_Friction = c.friction;
        cloth.m_CollisionResponse = c.response;
        cloth.m_SelfCollision = true;
        cloth.m_Thickness = 0.02f;
        // The sideways pull makes the cloth slide over the ball and the floor, without which
        // friction would hardly matter.
        cloth.m_ExternalAcceleration = Vector3f(3, 0, 0);
        ScopedLogCapture log;
        cloth.Create();
        ASSERT_NE(cloth.GetKitCloth(), nullptr) << c.name;
        StepCloth(cloth, 60);
        EXPECT_TRUE(IsFiniteVector3(ball.GetPosition())) << c.name;
        // A position can be finite and still far off; 20 m is well beyond anything ordinary motion
        // reaches here, so it catches a body that was thrown.
        EXPECT_LT(Magnitude(ball.GetPosition()), 20.0f) << c.name;
        for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        {
            EXPECT_TRUE(IsFiniteVector3(cloth.GetRenderVertices()[i])) << c.name << " " << i;
            EXPECT_LT(Magnitude(cloth.GetRenderVertices()[i]), 20.0f) << c.name << " " << i;
        }
        // The cloth and the ball are made afresh for each case, while the floor is shared.
        Vexel::DestroyObjectHighLevel(&go);
        Vexel::DestroyObjectHighLevel(&ball.GetGameObject());
    }
}

// Stretches a hanging cloth until it tears. A tear splits vertices: the new ones are added behind
// the grid's 49 and need drawing data of their own, and a torn cloth can no longer hold pressure.
TEST_F(ClothTest, ATornClothAddsVerticesWithTheirParentsTextureCoordinatesAndLosesPressure)
{
    BoxCollider& left = MakeBox("Left", Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f));
    BoxCollider& right = MakeBox("Right", Vector3f(1, 0, 0), Vector3f(0.1f, 0.1f, 0.1f));
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(), Vector3f::zero, {AttachTo(left), AttachTo(right)}, 0.05f);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothTearable);
    // The component stores the extra stretch and the kit the whole ratio, so 0.05 becomes 1 + 0.05
    // = 1.05.
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getTearFactor(), 1.05f);
    cloth.SetPressure(1.0f);
    EXPECT_TRUE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothPressure);
    // Soft links and a pull about forty times gravity stretch the cloth past 1.05 within a few
    // steps.
    cloth.SetStretchingStiffness(0.2f);
    cloth.SetExternalAcceleration(Vector3f(0, -400, 0));
    StepCloth(cloth, 20);
    ASSERT_TRUE(cloth.IsTorn());
    // The flag was seen set above, so it is the tear that cleared it.
    EXPECT_FALSE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothPressure);
    const uint32_t count = cloth.GetVertexCount();
    // 7 · 7 = 49 vertices were there at first; anything above that came from tearing.
    ASSERT_GT(count, 49u);
    EXPECT_EQ(cloth.GetRenderVertexCount(), count);
    // Each torn vertex shows its parent's texture coordinates; the parent
    // is a vertex of the grid, or one torn before it.
    const std::vector<Vector3f> at(cloth.GetRenderVertices(), cloth.GetRenderVertices() + count);
    for (uint32_t i = 49; i < count; ++i)
    {
        const Vector2f& uv = cloth.GetUV0()[i];
        bool matches = false;
        // Searches the whole range below i, because the parent may itself be a torn vertex. The
        // comparison is exact, as the coordinates are copied and not computed.
        for (uint32_t p = 0; p < i && !matches; ++p)
            matches = cloth.GetUV0()[p].x == uv.x && cloth.GetUV0()[p].y == uv.y;
        EXPECT_TRUE(matches) << i;
        EXPECT_TRUE(std::isfinite(at[i].y)) << i;
    }
    // Pressure set again on a torn cloth stays off.
    cloth.SetPressure(2.0f);
    EXPECT_FALSE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothPressure);
}

// Tearing needs room for new vertices that an untearable cloth does not reserve, so turning it on
// has to make a new kit cloth instead of changing a flag.
TEST_F(ClothTest, SettingTheTearFactorOnAnUntearableClothRebuildsIt)
{
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(3));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_FALSE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothTearable);
    // The arrays are sized by capacity, not by vertices in use: 3 · 3 · 1 = 9 here, and 9 · 2 = 18
    // once the cloth can tear.
    EXPECT_EQ(cloth.GetVertices().size(), 9u) << "capacity factor 1";
    cloth.SetTearFactor(1.0f);
    // The kit cloth is asked for again after each rebuild, since a pointer taken earlier would
    // refer to the released one.
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothTearable);
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getTearFactor(), 2.0f);
    EXPECT_EQ(cloth.GetVertices().size(), 18u) << "capacity factor 2";
    EXPECT_EQ(GetDynamicsScene()->getNbCloths(), 1) << "the old kit cloth went";
    // A density of 0 is refused with its message and rebuilds the cloth.
    ScopedLogCapture log;
    cloth.SetDensity(0.0f);
    EXPECT_EQ(log.Count("value must be greater than 0"), 1);
    // The component keeps the clamped 0 while the kit is given a positive density, so the two
    // differ on purpose.
    EXPECT_EQ(cloth.GetDensity(), 0.0f);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_GT(cloth.GetKitCloth()->getDensity(), 0.0f);
    EXPECT_EQ(GetDynamicsScene()->getNbCloths(), 1);
}

// Suspension is a count. An invisible renderer and a disabled component each add one, and the
// cloth runs again only when the count is back at 0.
TEST_F(ClothTest, SuspendingPausesTheClothUntilEveryReasonIsGone)
{
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(3));
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    // Both flags are required together: a suspended cloth neither moves nor takes part in
    // collisions. The comparison with the whole mask fails if one of them is missing.
    const uint32_t frozen = PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision;
    cloth.SetSuspended(true);  // an invisible renderer
    EXPECT_TRUE(kit->isSleeping());
    EXPECT_EQ(kit->getFlags() & frozen, frozen);
    cloth.SetEnabled(false);
    EXPECT_EQ(cloth.GetSuspendCount(), 2);
    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetSuspendCount(), 1);
    EXPECT_TRUE(kit->isSleeping()) << "still invisible";
    // Vertex 4 is the centre of the 3 by 3 grid; nothing holds the cloth, so it would drop as soon
    // as a step moved it.
    const float y = cloth.GetVertices()[4].y;
    StepCloth(cloth, 5);
    EXPECT_EQ(cloth.GetVertices()[4].y, y);
    cloth.SetSuspended(false);
    EXPECT_FALSE(kit->isSleeping());
    EXPECT_EQ(kit->getFlags() & frozen, 0u);
    StepCloth(cloth, 5);
    // The fall resumes from the height at which the cloth was paused.
    EXPECT_LT(cloth.GetVertices()[4].y, y);
}

// Each block has its own log capture, so the messages of one damaged mesh are not counted for the
// next.
TEST_F(ClothTest, DamagedMeshesGiveNoClothAndSayWhy)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        ScopedLogCapture log;
        Mesh& mesh = MakeClothMesh({{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}, {0, 1, 2});
        Vexel::InteractiveCloth& cloth = MakeCloth(mesh);
        EXPECT_EQ(cloth.GetKitCloth(), nullptr);
        EXPECT_EQ(log.Count("Failed cooking cloth"), 1);
    }
    {
        ScopedLogCapture log;
        // Three points on the x axis are finite and distinct, yet the triangle they form has no
        // area.
        Mesh& flat = MakeClothMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
        Vexel::InteractiveCloth& cloth = MakeCloth(flat);
        EXPECT_EQ(cloth.GetKitCloth(), nullptr);
        EXPECT_EQ(log.Count("without area"), 1);
    }
    {
        ScopedLogCapture log;
        Mesh& lines = *NewObject<Mesh>();
        // A mesh of one line segment: the indices are valid, but the topology cannot form a cloth.
        lines.ResizeVertices(2, 1u << kShaderChannelVertex);
        const uint16_t indices[] = {0, 1};
        lines.SetIndicesComplex(indices, 2, 0, kPrimitiveLines, kIndexFlagShortIndices);
        Vexel::InteractiveCloth& cloth = MakeCloth(lines);
        EXPECT_EQ(cloth.GetKitCloth(), nullptr);
        EXPECT_EQ(log.Count("non-triangle mesh"), 1);
    }
    {
        ScopedLogCapture log;
        // The empty list stands for no texture coordinates and false leaves the normals out. This
        // one is a complaint, not a refusal.
        Mesh& noNormals = MakeClothMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1}, {}, false);
        Vexel::InteractiveCloth& cloth = MakeCloth(noNormals);
        EXPECT_NE(cloth.GetKitCloth(), nullptr) << "made all the same";
        EXPECT_EQ(log.Count("Cloth simulation requires normals!"), 1);
    }
    // No mesh: no cloth and no message.
    ScopedLogCapture log;
    Vexel::GameObject& go = MakeNode("Bare", Vector3f::zero);
    Vexel::InteractiveCloth& bare = Add<Vexel::InteractiveCloth>(go);
    bare.Create();
    EXPECT_EQ(bare.GetKitCloth(), nullptr);
    EXPECT_TRUE(log.lines.empty());
    // Only the mesh without normals produced a kit cloth, and it is still in the scene; the failed
    // ones must leave nothing behind.
    EXPECT_EQ(GetDynamicsScene()->getNbCloths(), 1);
}

// Replay needs the whole path to be deterministic: the attachment, the random acceleration and any
// tearing, which a tear factor of 0.3 allows.
TEST_F(ClothTest, TheSameClothSteppedTwiceGivesIdenticalVertices)
{
    auto run = [this](const char* name) {
        BoxCollider& left = MakeBox(name, Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f));
        Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(), Vector3f::zero, {AttachTo(left)}, 0.3f);
        cloth.SetRandomAcceleration(Vector3f(2, 0, 2));
        // Without the reset the second run would continue the random sequence where the first one
        // left it, and the accelerations would differ.
        Vexel::ResetRandSeed();
        StepCloth(cloth, 60);
        // Copied before the cloth is destroyed, since the arrays belong to it. Destroying cloth
        // and collider then gives the next run an empty scene.
        std::vector<Vector3f> out(cloth.GetRenderVertices(), cloth.GetRenderVertices() + cloth.GetRenderVertexCount());
        Vexel::DestroyObjectHighLevel(&cloth.GetGameObject());
        Vexel::DestroyObjectHighLevel(&left.GetGameObject());
        return out;
    };
    const std::vector<Vector3f> first = run("A");
    const std::vector<Vector3f> second = run("B");
    // Checked first and fatally, so that the byte comparison reads the same length from both;
    // tearing can change the count.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vector3f)), 0);
}

namespace
{
// Lifts the ban on immediate destruction for one call and puts it back, as the engine is still in
// the middle of sending messages. The ban is set without looking at its earlier state, so this is
// for use inside a message.
void DestroyClothNow(Object* object)
{
    SetDisableImmediateDestruction(false);
    Vexel::DestroyObjectHighLevel(object);
    SetDisableImmediateDestruction(true);
}
}  // namespace

// Game code may destroy a cloth while the physics step's messages are being sent. The cloth must
// leave the scene, and the current step and later ones must run on without it.
TEST_F(ClothTest, DestroyingAClothInsideATriggerMessageIsSafe)
{
    BoxCollider& trigger = MakeBox("Trigger", Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    trigger.SetIsTrigger(true);
    ContactRecorder3D& recorder = Record(trigger.GetGameObject());
    MakeBall("Ball", Vector3f(0, 0, 0));
    // Static so that the handler below can reach it without a capture; it is cleared once the
    // cloth is destroyed.
    static Vexel::GameObject* victim;
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(3), Vector3f(0, 1, 0));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    victim = &cloth.GetGameObject();
    recorder.onMessage = [](ContactRecorder3D&, int) {
        // More messages can arrive over the three steps, so the check keeps the cloth from being
        // destroyed twice.
        if (victim != nullptr)
        {
            DestroyClothNow(victim);
            victim = nullptr;
        }
    };
    Step(3);
    EXPECT_EQ(victim, nullptr) << "the message came";
    EXPECT_EQ(GetDynamicsScene()->getNbCloths(), 0);
    // Further steps would touch any reference to the destroyed cloth that the scene had kept.
    Step(3);
}

// The layout is the overlap of what a shader asks for and what the cloth can give. Colour counts
// as available even without mesh colours, because white is filled in.
TEST_F(ClothTest, TheRenderersBufferHoldsTheAskedChannelsTheClothHas)
{
    Mesh& withUV = MakeGrid(3);
    Mesh& withoutUV = MakeClothMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1});
    const uint32_t pos = 1u << kShaderChannelVertex, normal = 1u << kShaderChannelNormal,
                   color = 1u << kShaderChannelColor, uv0 = 1u << kShaderChannelTexCoord0,
                   uv1 = 1u << kShaderChannelTexCoord1, tangent = 1u << kShaderChannelTangent;
    // An offset of −1 means that the channel is not in the buffer. Channels and missing are bit
    // masks that together make up the required mask.
    struct Case
    {
        const char* name;
        Mesh* mesh;
        uint32_t required;
        uint32_t channels;
        uint32_t missing;
        int stride;
        int normalOffset, colorOffset, uv0Offset;
    };
    // Position and normal take 12 bytes each, colour 4 and a texture coordinate 8. The last case
    // has 12 + 12 + 4 + 8 = 36 bytes, with the coordinate at 28; its missing mask 0x30 is bits 4
    // and 5, the second coordinate and the tangent.
    const Case cases[] = {
        {"position, normal, uv", &withUV, pos | normal | uv0, 0x0B, 0, 32, 12, -1, 24},
        {"the same without uv", &withoutUV, pos | normal | uv0, 0x03, 0x08, 24, 12, -1, -1},
        {"position and colour", &withUV, pos | color, 0x05, 0, 16, -1, 12, -1},
        {"everything on a mesh with uv only", &withUV, pos | normal | color | uv0 | uv1 | tangent, 0x0F, 0x30, 36, 12,
         24, 28},
    };
    for (const Case& c : cases)
    {
        Vexel::InteractiveCloth& cloth = MakeCloth(*c.mesh);
        ASSERT_NE(cloth.GetKitCloth(), nullptr) << c.name;
        const ClothVertexLayout layout = ClothRenderer::MakeLayout(cloth, c.required);
        EXPECT_EQ(layout.channels, c.channels) << c.name;
        EXPECT_EQ(layout.missing, c.missing) << c.name;
        EXPECT_EQ(layout.data.streams[0].stride, c.stride) << c.name;
        EXPECT_EQ(layout.data.streams[0].channelMask, c.channels) << c.name;
        EXPECT_EQ(layout.data.vertexCount, static_cast<int>(cloth.GetRenderVertexCount())) << c.name;
        EXPECT_EQ(layout.data.bufferSize, c.stride * layout.data.vertexCount) << c.name;
        // Turns an absent channel into −1, so that the table can state presence and offset in one
        // number.
        auto offset = [&](ShaderChannel ch) {
            return layout.data.channels[ch].IsValid() ? layout.data.channels[ch].offset : -1;
        };
        EXPECT_EQ(offset(kShaderChannelVertex), 0) << c.name;
        EXPECT_EQ(offset(kShaderChannelNormal), c.normalOffset) << c.name;
        EXPECT_EQ(offset(kShaderChannelColor), c.colorOffset) << c.name;
        EXPECT_EQ(offset(kShaderChannelTexCoord0), c.uv0Offset) << c.name;
        EXPECT_FALSE(layout.data.channels[kShaderChannelTangent].IsValid()) << c.name;

        // The bytes: each vertex's channels packed in channel order.
        std::vector<uint8_t> bytes(static_cast<size_t>(layout.data.bufferSize));
        // Filled with the layout's channels, not the required ones: the buffer has no room for a
        // channel that is missing.
        ClothRenderer::FillVBO(bytes.data(), cloth, cloth.GetRenderVertexCount(), layout.channels);
        for (uint32_t i = 0; i < cloth.GetRenderVertexCount(); ++i)
        {
            // The stride leads to the vertex and the offsets to its channels, so a wrong size in
            // either shows up from the second vertex on.
            const uint8_t* vertex = bytes.data() + static_cast<size_t>(i) * static_cast<size_t>(c.stride);
            EXPECT_EQ(std::memcmp(vertex, &cloth.GetRenderVertices()[i], 12), 0) << c.name << " " << i;
            if (c.normalOffset >= 0)
            {
                EXPECT_EQ(std::memcmp(vertex + c.normalOffset, &cloth.GetRenderNormals()[i], 12), 0) << c.name;
            }
            if (c.colorOffset >= 0)
            {
                const uint8_t white[4] = {255, 255, 255, 255};
                EXPECT_EQ(std::memcmp(vertex + c.colorOffset, white, 4), 0) << c.name << ": no colours become white";
            }
            if (c.uv0Offset >= 0)
            {
                EXPECT_EQ(std::memcmp(vertex + c.uv0Offset, &cloth.GetUV0()[i], 8), 0) << c.name;
            }
        }
    }
}

// Visibility changes must add and remove exactly one suspension. With pausing off, becoming
// visible must not take the count below 0 for a pause that was not made.
TEST_F(ClothTest, AnInvisibleRendererSuspendsItsClothOnceUnlessToldNotTo)
{
    for (bool pause : {true, false})
    {
        Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(3));
        ClothRenderer& renderer = Add<ClothRenderer>(cloth.GetGameObject());
        renderer.m_PauseWhenNotVisible = pause;
        renderer.RendererBecameInvisible();
        EXPECT_EQ(cloth.GetSuspendCount(), pause ? 1 : 0);
        EXPECT_EQ(cloth.GetKitCloth()->isSleeping(), pause);
        renderer.RendererBecameVisible();
        EXPECT_EQ(cloth.GetSuspendCount(), 0);
        EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());
    }
}

TEST_F(ClothTest, TheRenderersBoundsEncloseTheSimulatedVertices)
{
    BoxCollider& left = MakeBox("Left", Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f));
    Vexel::InteractiveCloth& cloth = MakeCloth(MakeGrid(), Vector3f::zero, {AttachTo(left)});
    ClothRenderer& renderer = Add<ClothRenderer>(cloth.GetGameObject());
    // StepCloth is not used here, because it publishes the vertices and clears the count itself,
    // and that is the renderer's part in this test.
    for (int i = 0; i < 20; ++i)
    {
        cloth.FixedUpdate();
        Step();
    }
    renderer.UpdateClothVerticesFromPhysics();
    EXPECT_EQ(cloth.GetReportedVertexCount(), 0u) << "taken up";
    const AABB& bounds = renderer.GetClothBounds();
    // The cloth hangs from a corner at y = 0, so starting at 0 cannot hide the true minimum.
    float lowest = 0.0f;
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
    {
        const Vector3f& v = cloth.GetRenderVertices()[i];
        lowest = std::min(lowest, v.y);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(v[axis], bounds.GetMin()[axis] - 1e-5f);
            EXPECT_LE(v[axis], bounds.GetMax()[axis] + 1e-5f);
        }
    }
    // Containment alone would also hold for bounds that are far too large; comparing the lowest
    // point shows that they fit closely.
    EXPECT_NEAR(bounds.GetMin().y, lowest, 1e-5f);
    EXPECT_NEAR(bounds.GetMax().y, 0.0f, 1e-4f) << "the attached corner is the highest";
}

// Writes a component to memory and reads it into another one, and checks the stored size of an
// attachment, on which the reading of existing data depends.
TEST_F(ClothTest, TheInteractiveClothsStoredFieldsRoundTripWithUnalignedAttachments)
{
    BoxCollider& a = MakeBox("A", Vector3f::zero, Vector3f(1, 1, 1));
    BoxCollider& b = MakeBox("B", Vector3f::zero, Vector3f(1, 1, 1));
    Vexel::GameObject& go = MakeNode("Stored", Vector3f::zero);
    Vexel::InteractiveCloth& cloth = Add<Vexel::InteractiveCloth>(go);
    cloth.m_BendingStiffness = 0.25f;
    cloth.m_Thickness = 0.3f;
    cloth.m_SelfCollision = true;
    cloth.m_RandomAcceleration = Vector3f(1, 2, 3);
    cloth.m_Density = 2.5f;
    cloth.m_TearFactor = 0.75f;
    cloth.m_AttachmentResponse = 0.6f;
    // Element 0 refers to the first box and is tearable; element 1 refers to the second and is
    // two-way. The two flags differ in each, so swapping them on the way would be noticed.
    auto written = [&](size_t attachments) {
        cloth.m_AttachedColliders.clear();
        for (size_t i = 0; i < attachments; ++i)
        {
            Vexel::ClothAttachment attachment = AttachTo(i % 2 ? b : a, i % 2 == 0);
            attachment.m_TwoWayInteraction = i == 1;
            cloth.m_AttachedColliders.push_back(attachment);
        }
        MemoryBinaryWrite writer;
        cloth.Transfer(writer);
        return writer.buffer;
    };
    const size_t one = written(1).size(), two = written(2).size(), three = written(3).size();
    // Subtracting the sizes cancels the other fields and the list's count, leaving the bytes of
    // one element.
    EXPECT_EQ(three - two, two - one);
    // With a pointer of 8 bytes an element would take 8 + 2 = 10, leaving 2; padding it to a
    // multiple of four would leave 0.
    EXPECT_EQ((two - one) % 4, 2u) << "each element is a pointer and two bytes, with no alignment between";

    const std::vector<uint8_t> bytes = written(2);
    Vexel::InteractiveCloth& copy = Add<Vexel::InteractiveCloth>(MakeNode("Copy", Vector3f::zero));
    MemoryBinaryRead reader(bytes);
    copy.Transfer(reader);
    EXPECT_EQ(copy.m_BendingStiffness, 0.25f);
    EXPECT_EQ(copy.m_Thickness, 0.3f);
    EXPECT_TRUE(copy.m_SelfCollision);
    EXPECT_EQ(copy.m_RandomAcceleration.z, 3.0f);
    EXPECT_EQ(copy.m_Density, 2.5f);
    EXPECT_EQ(copy.m_TearFactor, 0.75f);
    EXPECT_EQ(copy.m_AttachmentResponse, 0.6f);
    ASSERT_EQ(copy.m_AttachedColliders.size(), 2u);
    // The reference is stored as an identity, so the copy must name the same collider as the
    // original.
    EXPECT_EQ(copy.m_AttachedColliders[1].m_Collider.GetInstanceID(), b.GetInstanceID());
    EXPECT_TRUE(copy.m_AttachedColliders[0].m_Tearable);
    EXPECT_FALSE(copy.m_AttachedColliders[0].m_TwoWayInteraction);
    EXPECT_TRUE(copy.m_AttachedColliders[1].m_TwoWayInteraction);
}
}  // namespace ClothTests
