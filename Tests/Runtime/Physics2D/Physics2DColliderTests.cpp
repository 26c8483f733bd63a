// The colliders' shapes: boxes, circles, the polygon check, and concave
// outlines cut into convex pieces.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace
{
// Adds the cross products of neighbouring vertices and halves the sum. The result is signed,
// positive for the counterclockwise order Box2D keeps. A unit square from the origin gives 0 + 1 +
// 1 + 0 = 2, halved to 1.
float PolygonArea2D(const b2PolygonShape& shape)
{
    float area = 0.f;
    // The modulo joins the last vertex to the first; without that closing edge the area would
    // depend on where the origin lies.
    for (int i = 0; i < shape.m_count; ++i)
        area += b2Cross(shape.m_vertices[i], shape.m_vertices[(i + 1) % shape.m_count]);
    return 0.5f * area;
}

// Walks each corner and looks for a right turn between its two edges. This relies on
// counterclockwise order: a clockwise convex polygon would fail.
bool IsConvex2D(const b2PolygonShape& shape)
{
    for (int i = 0; i < shape.m_count; ++i)
    {
        const b2Vec2 a = shape.m_vertices[i], b = shape.m_vertices[(i + 1) % shape.m_count],
                     c = shape.m_vertices[(i + 2) % shape.m_count];
        // The small negative margin lets through nearly straight corners that rounding has bent
        // slightly inwards.
        if (b2Cross(b - a, c - b) < -1e-5f)
            return false;
    }
    return true;
}

// Sums the area of a collider's pieces and checks each for convexity on the way. The sum matches
// the outline only if the pieces neither overlap nor leave gaps, which is what makes it a test of
// the cutting. A collider without fixtures gives 0.
float FixtureArea2D(const Collider2D& collider, int* maxVertices = nullptr)
{
    float area = 0.f;
    for (b2Fixture* fixture : collider.GetFixtures())
    {
        // The cast is unchecked, so this helper may be used only on colliders that build polygon
        // shapes, not on circles or edges.
        const b2PolygonShape& shape = *static_cast<const b2PolygonShape*>(fixture->GetShape());
        EXPECT_TRUE(IsConvex2D(shape));
        area += PolygonArea2D(shape);
        // Only ever raised, never reset, so the caller has to start it at 0.
        if (maxVertices != nullptr)
            *maxVertices = std::max(*maxVertices, shape.m_count);
    }
    return area;
}
}

TEST_F(Physics2DSceneTest, BoxWithoutRigidbodyLiesOnTheGroundBodyInWorldCoordinates)
{
    // Without the last argument MakeBox adds no Rigidbody2D, as the null check below confirms.
    BoxCollider2D& box = MakeBox("Box", Vector3f(3, 4, 0), Vector2f(2, 1));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), GetPhysicsGroundBody2D());
    EXPECT_EQ(box.GetRigidbody(), nullptr);
    // The box spans x from 2 to 4 and y from 3.5 to 4.5, so this point is just inside the corner
    // and the next one just past the right side.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(3.9f, 4.4f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(4.1f, 4.f)));
    // No material is set on the collider, so these are the default friction and bounciness.
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.f);
}

TEST_F(Physics2DSceneTest, ColliderOnAChildAttachesToTheParentsBodyInItsFrame)
{
    Vexel::GameObject& parent = MakeNode("Parent", Vector3f(10, 0, 0));
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(parent);
    // MakeNode takes a world position even with a parent: 12 under a parent at 10 gives the offset
    // of 2 checked below.
    Vexel::GameObject& child = MakeNode("Child", Vector3f(12, 0, 0), parent.QueryComponent<Transform>());
    BoxCollider2D& box = Add<BoxCollider2D>(child);
    box.RecreateCollider(false, nullptr);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetRigidbody(), &rigidbody);
    // The box's centre sits 2 units right of the body's origin.
    EXPECT_NEAR(rigidbody.GetBody()->GetLocalCenter().x, 2.f, 1e-5f);
}

// A side of 0.04, a zero scale and a NaN scale are each refused, while a negative scale is
// accepted: mirroring turns the box over but leaves its area intact.
TEST_F(Physics2DSceneTest, DegenerateBoxesAreRefusedWithoutAMessage)
{
    struct Case
    {
        const char* name;
        Vector2f size;
        Vector3f scale;
        bool builds;
    } cases[] = {
        {"thin", Vector2f(0.04f, 1.f), Vector3f(1, 1, 1), false},
        {"zero x scale", Vector2f(1, 1), Vector3f(0, 1, 1), false},
        {"mirrored", Vector2f(1, 1), Vector3f(-1, 1, 1), true},
        {"nan scale", Vector2f(1, 1), Vector3f(NAN, 1, 1), false},
    };
    for (const Case& c : cases)
    {
        // One capture for each case, opened before the node is made, so a message is blamed on the
        // right shape.
        ScopedLogCapture log;
        Vexel::GameObject& go = MakeNode(c.name, Vector3f(0, 0, 0));
        // The scale is in place before the collider is added and built, as the build bakes it into
        // the fixture's vertices.
        go.QueryComponent<Transform>()->SetLocalScale(c.scale);
        BoxCollider2D& box = Add<BoxCollider2D>(go);
        box.SetSize(c.size);
        box.RecreateCollider(false, nullptr);
        EXPECT_EQ(box.GetFixtures().size(), c.builds ? 1u : 0u) << c.name;
        // The flag and the fixture must agree: a box has either one fixture and a clear flag or
        // none and a set one.
        EXPECT_EQ(box.GetShapeInvalid(), c.builds ? 0 : 1) << c.name;
        // The flag alone records a refusal: nothing is logged.
        EXPECT_EQ(log.Count(""), 0) << c.name;
    }
}

TEST_F(Physics2DSceneTest, LoadedBoxAndCircleValuesAreRepaired)
{
    Vexel::GameObject& go = MakeNode("Go", Vector3f(0, 0, 0));
    BoxCollider2D& box = Add<BoxCollider2D>(go);
    // One bad component discards both: the sound height of 3 is replaced by 1 together with the
    // NaN width.
    box.SetSize(Vector2f(NAN, 3));
    box.CheckConsistency();
    EXPECT_EQ(box.GetSize().x, 1.f);
    EXPECT_EQ(box.GetSize().y, 1.f);
    CircleCollider2D& circle = Add<CircleCollider2D>(go);
    // Zero, NaN and negative radii all end at the same small positive minimum. In particular -3 is
    // not turned into 3.
    for (float radius : {0.f, NAN, -3.f})
    {
        circle.SetRadius(radius);
        circle.CheckConsistency();
        EXPECT_EQ(circle.GetRadius(), 0.0001f) << radius;
    }
}

TEST_F(Physics2DSceneTest, CircleRadiusTakesTheLargerPlanarScale)
{
    Vexel::GameObject& go = MakeNode("Go", Vector3f(1, 1, 0));
    go.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 0.5f, 7));
    CircleCollider2D& circle = Add<CircleCollider2D>(go);
    circle.RecreateCollider(false, nullptr);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    // The default radius 0.5 times the larger of 2 and 0.5 is 1. The z scale of 7 must not count,
    // or the radius would be 3.5.
    EXPECT_FLOAT_EQ(circle.GetFixtures()[0]->GetShape()->m_radius, 1.f);
}

// The check tells whether Box2D can build a hull from the points, not whether the outline is
// convex. The concave quad passes because its inner point (1, 0.5) simply drops out of the hull.
// In the welded case the points 0.04 from the first merge with it, leaving two, too few for a
// polygon. Nine points exceed Box2D's limit of eight. The huge points are finite, but their
// products overflow a float.
TEST_F(Physics2DSceneTest, PolygonCheckFollowsBox2DsBuilder)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool valid;
    } cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"welded", {{0, 0}, {0.04f, 0}, {0, 0.04f}, {1, 1}}, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"nine points", {{0, 0}, {1, 0}, {2, 0.1f}, {3, 0.3f}, {4, 1}, {3, 2}, {2, 2.5f}, {1, 2.6f}, {0, 2}}, false},
        {"nan", {{0, 0}, {NAN, 0}, {0, 1}, {1, 1}}, false},
        {"huge", {{0, 0}, {3e38f, 0}, {0, 3e38f}}, false},
        {"concave quad", {{0, 0}, {2, 0}, {1, 0.5f}, {1, 2}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolygonColliderBase2D::ValidatePolygonShape(c.points.data(), int(c.points.size())), c.valid)
            << c.name;
}

TEST_F(Physics2DSceneTest, ConvexPathOfTwelvePointsBecomesPiecesOfAtMostEight)
{
    Vexel::GameObject& go = MakeNode("Go", Vector3f(0, 0, 0));
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(go);
    PolygonCollider2D::Paths paths;
    // The second argument acts as the radius on each axis, here 2, so the area is 3 * 2 * 2 = 12.
    PolygonCollider2D::CreateNgon(12, Vector2f(2, 2), Vector2f(0, 0), paths);
    polygon.SetPaths(paths);
    polygon.RecreateCollider(false, nullptr);
    int maxVertices = 0;
    // Twelve corners can't fit in one shape of eight, so at least two pieces are needed.
    EXPECT_GE(polygon.GetFixtures().size(), 2u);
    EXPECT_NEAR(FixtureArea2D(polygon, &maxVertices), 12.f, 1e-3f);  // 3 r^2 for a regular 12-gon
    EXPECT_LE(maxVertices, 8);
}

TEST_F(Physics2DSceneTest, ConcaveOutlinesAndHolesAreCutIntoConvexPieces)
{
    struct Case
    {
        const char* name;
        PolygonCollider2D::Paths paths;
        // A negative area means the total is not checked, as for the star. The L is 3 * 1 + 1 * 2
        // = 5, and the frame is 16 - 4 = 12.
        float area;
    } cases[] = {
        {"L shape", {{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}}, 5.f},
        {"frame", {{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}, 12.f},
        {"star", {{{0, 3}, {0.7f, 1}, {3, 1}, {1.2f, -0.4f}, {1.9f, -2.6f}, {0, -1.2f}, {-1.9f, -2.6f},
                   {-1.2f, -0.4f}, {-3, 1}, {-0.7f, 1}}},
         -1.f},
    };
    for (const Case& c : cases)
    {
        Vexel::GameObject& go = MakeNode(c.name, Vector3f(0, 0, 0));
        PolygonCollider2D& polygon = Add<PolygonCollider2D>(go);
        polygon.SetPaths(c.paths);
        polygon.RecreateCollider(false, nullptr);
        int maxVertices = 0;
        // No single convex piece can stand for a concave or holed outline. Fewer than two would
        // mean that it was replaced by its hull.
        ASSERT_GE(polygon.GetFixtures().size(), 2u) << c.name;
        const float area = FixtureArea2D(polygon, &maxVertices);
        if (c.area > 0.f)
        {
            EXPECT_NEAR(area, c.area, 1e-3f) << c.name;
        }
        EXPECT_LE(maxVertices, 8) << c.name;
        EXPECT_EQ(polygon.GetShapeInvalid(), 0) << c.name;
        if (std::string(c.name) == "frame")
        {
            EXPECT_FALSE(polygon.OverlapPoint(Vector2f(0, 0)));  // the inner path cuts a hole
            EXPECT_TRUE(polygon.OverlapPoint(Vector2f(1.5f, 0)));
        }
        if (std::string(c.name) == "L shape")
        {
            // The hull of the L would cover this point, as the edge from (3, 1) to (1, 3) passes
            // through it.
            EXPECT_FALSE(polygon.OverlapPoint(Vector2f(2, 2)));  // outside the notch
        }
    }
}

// No fixtures does not always mean an invalid shape. An empty path list, or a first path of under
// three points, builds nothing and leaves the flag clear, even when a good path follows. A NaN or
// collinear path sets the flag. A path with a far point is dropped alone, and the triangle beside
// it still gives one fixture.
TEST_F(Physics2DSceneTest, DamagedPolygonPathsAreRefusedWithoutAMessage)
{
    struct Case
    {
        const char* name;
        PolygonCollider2D::Paths paths;
        size_t fixtures;
        int invalid;
    } cases[] = {
        {"nan point", {{{0, 0}, {NAN, 0}, {1, 1}, {0, 1}}}, 0, 1},
        {"collinear", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 0, 1},
        {"first path too short", {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {0, 1}}}, 0, 0},
        {"far point spares the other path", {{{0, 0}, {2000000, 0}, {0, 1}}, {{5, 5}, {6, 5}, {5, 6}}}, 1, 0},
        {"no paths", {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        Vexel::GameObject& go = MakeNode(c.name, Vector3f(0, 0, 0));
        PolygonCollider2D& polygon = Add<PolygonCollider2D>(go);
        polygon.SetPaths(c.paths);
        polygon.RecreateCollider(false, nullptr);
        EXPECT_EQ(polygon.GetFixtures().size(), c.fixtures) << c.name;
        EXPECT_EQ(polygon.GetShapeInvalid(), c.invalid) << c.name;
        EXPECT_EQ(log.Count(""), 0) << c.name;
    }
}

// Point i lies at (sin(72 * i), cos(72 * i)) in degrees, so i = 1 gives (0.951, 0.309), to the
// right of the top. This is the reverse of Box2D's order, so building a shape from such a path has
// to turn it round.
TEST_F(Physics2DSceneTest, RegularPolygonStartsAboveTheOffsetAndRunsClockwise)
{
    PolygonCollider2D::Paths paths;
    PolygonCollider2D::CreateNgon(5, Vector2f(1, 1), Vector2f(0, 0), paths);
    ASSERT_EQ(paths.size(), 1u);
    const float expected[5][2] = {{0, 1}, {0.951057f, 0.309017f}, {0.587785f, -0.809017f}, {-0.587785f, -0.809017f},
                                  {-0.951057f, 0.309017f}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(paths[0][size_t(i)].x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(paths[0][size_t(i)].y, expected[i][1], 1e-5f) << i;
    }
}

// A line with n points left after welding gives n - 1 segment fixtures. The welding limit lies
// between 0.007 and 0.0071: two points at the first distance become one and leave no line.
TEST_F(Physics2DSceneTest, EdgeWeldsClosePointsAndRefusesDegenerateLines)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        size_t fixtures;
    } cases[] = {
        {"middle point welded", {{0, 0}, {0.005f, 0}, {1, 0}}, 1},
        {"0.007 apart", {{0, 0}, {0.007f, 0}}, 0},
        {"0.0071 apart", {{0, 0}, {0.0071f, 0}}, 1},
        {"three segments", {{0, 0}, {1, 0}, {1, 1}, {2, 1}}, 3},
        {"nan", {{0, 0}, {NAN, 1}}, 0},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        Vexel::GameObject& go = MakeNode(c.name, Vector3f(0, 0, 0));
        EdgeCollider2D& edge = Add<EdgeCollider2D>(go);
        // SetPoints builds the fixtures itself, with no RecreateCollider call. It returns true
        // even for the refused lines: the result says that the points were taken, and the flag
        // says whether they made a shape.
        ASSERT_TRUE(edge.SetPoints(c.points.data(), int(c.points.size()))) << c.name;
        EXPECT_EQ(edge.GetFixtures().size(), c.fixtures) << c.name;
        EXPECT_EQ(edge.GetShapeInvalid(), c.fixtures == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(log.Count(""), 0) << c.name;
    }
}

TEST_F(Physics2DSceneTest, EdgeSetPointsWithOnePointChangesNothing)
{
    Vexel::GameObject& go = MakeNode("Edge", Vector3f(0, 0, 0));
    EdgeCollider2D& edge = Add<EdgeCollider2D>(go);
    const Vector2f line[] = {{0, 0}, {2, 0}};
    ASSERT_TRUE(edge.SetPoints(line, 2));
    // The address is held to show that the refused call below leaves the built fixture alone, not
    // just the stored points.
    const b2Fixture* fixture = edge.GetFixtures().at(0);
    // A count of one is turned away before anything is replaced, unlike lines that are long enough
    // but degenerate, which are stored and then flagged.
    EXPECT_FALSE(edge.SetPoints(line, 1));
    EXPECT_EQ(edge.GetPoints().size(), 2u);
    EXPECT_EQ(edge.GetFixtures().at(0), fixture);
}

TEST_F(Physics2DSceneTest, BoxFallingOnAnEdgeFromBelowOrAboveIsStopped)
{
    // Two-sided: a box thrown up into the line from below stops too.
    Vexel::GameObject& go = MakeNode("Edge", Vector3f(0, 0, 0));
    EdgeCollider2D& edge = Add<EdgeCollider2D>(go);
    const Vector2f line[] = {{-5, 0}, {5, 0}};
    edge.SetPoints(line, 2);
    // The boxes stand at x -2 and 2, well apart and inside the line's ends at -5 and 5, so they
    // can be stopped only by the line.
    BoxCollider2D& above = MakeBox("Above", Vector3f(-2, 1, 0), Vector2f(0.5f, 0.5f), true);
    BoxCollider2D& below = MakeBox("Below", Vector3f(2, -1, 0), Vector2f(0.5f, 0.5f), true);
    // Reversed gravity makes this box fall upwards into the line's other side.
    below.GetGameObject().QueryComponent<Rigidbody2D>()->SetGravityScale(-1.f);
    Step(100);
    // A box that came to rest has its centre about 0.25, half its height, from the line. One that
    // got through would have changed sign.
    EXPECT_GT(above.GetGameObject().QueryComponent<Transform>()->GetPosition().y, 0.f);
    EXPECT_LT(below.GetGameObject().QueryComponent<Transform>()->GetPosition().y, 0.f);
}

TEST_F(Physics2DSceneTest, FittingWithoutBoundsFallsBackToTheDefaults)
{
    Vexel::GameObject& go = MakeNode("Bare", Vector3f(0, 0, 0));
    BoxCollider2D& box = Add<BoxCollider2D>(go);
    // Each value is moved off its default first, so that SmartReset has something to put back.
    box.SetSize(Vector2f(3, 3));
    box.SmartReset();
    EXPECT_EQ(box.GetSize().x, 1.f);
    EXPECT_EQ(box.GetSize().y, 1.f);
    CircleCollider2D& circle = Add<CircleCollider2D>(go);
    circle.SetRadius(4.f);
    circle.SmartReset();
    EXPECT_EQ(circle.GetRadius(), 0.5f);
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(go);
    // Starting from no paths shows that the fallback makes an outline of its own: one path of five
    // points.
    polygon.SetPaths({});
    polygon.SmartReset();
    ASSERT_EQ(polygon.GetPoly().size(), 1u);
    EXPECT_EQ(polygon.GetPoly()[0].size(), 5u);
    EdgeCollider2D& edge = Add<EdgeCollider2D>(go);
    const Vector2f line[] = {{0, 0}, {3, 0}, {3, 3}};
    edge.SetPoints(line, 3);
    edge.SmartReset();
    EXPECT_EQ(edge.GetPoints().size(), 3u);  // no bounds: unchanged
}

// The 2D box and circle mark their vector nodes in the stored type tree.
TEST_F(Physics2DSceneTest, VectorNodesOfCollidersAndSettingsCarryTheirMetaFlag)
{
    Object* box = NewObject<BoxCollider2D>();
    Object* circle = NewObject<CircleCollider2D>();
    // The circle's radius is left out here and checked at the end as the opposite case, a plain
    // number without the flag.
    const std::pair<Object*, const char*> vectors[] = {{box, "m_Size"}, {box, "m_Center"}, {circle, "m_Center"}};
    for (const auto& [collider, field] : vectors)
    {
        TypeTree tree;
        GenerateTypeTree(*collider, &tree);
        const std::string name = field;
        const auto node = std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                                       [&](const TypeTree& child) { return child.m_Name == name; });
        // Fatal, since the node is dereferenced next and a missing field would leave the end
        // iterator.
        ASSERT_NE(node, tree.m_Children.end()) << field;
        EXPECT_EQ(node->m_Type, "Vector2f") << field;
        // Masked to the one bit under test, so other flags on the node don't matter.
        EXPECT_EQ(node->m_MetaFlag & 0x200000u, 0x200000u) << collider->GetClassName() << " " << field;
    }
    // The settings' gravity is a vector node too; its iterations are plain.
    TypeTree settings;
    GenerateTypeTree(*NewObject<Physics2DSettings>(), &settings);
    for (const auto& [field, flag] : {std::pair<const char*, uint32_t>{"m_Gravity", 0x200000u},
                                      std::pair<const char*, uint32_t>{"m_VelocityIterations", 0u}})
    {
        const std::string name = field;
        const auto node = std::find_if(settings.m_Children.begin(), settings.m_Children.end(),
                                       [&](const TypeTree& child) { return child.m_Name == name; });
        ASSERT_NE(node, settings.m_Children.end()) << field;
        EXPECT_EQ(node->m_MetaFlag & 0x200000u, flag) << field;
    }
    TypeTree tree;
    GenerateTypeTree(*circle, &tree);
    const auto radius = std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                                     [](const TypeTree& child) { return child.m_Name == "m_Radius"; });
    ASSERT_NE(radius, tree.m_Children.end());
    // Shows that the flag follows the field's kind and is not set on the whole collider.
    EXPECT_EQ(radius->m_MetaFlag & 0x200000u, 0u);
}

// The points of polygon paths and edge lines are vector nodes: the flag
// sits on each point, not on the lists that hold them.
TEST_F(Physics2DSceneTest, PointsOfPathsAndEdgesCarryTheVectorMetaFlag)
{
    // Each case names a node by its full dotted path, with the type and the flag bit expected
    // there. The flag also covers a point's x and y, but not the counts or the arrays around it.
    struct Case
    {
        Object* collider;
        const char* path;
        const char* type;
        uint32_t flag;
    };
    Object* polygon = NewObject<PolygonCollider2D>();
    Object* edge = NewObject<EdgeCollider2D>();
    const Case cases[] = {
        {polygon, "m_Poly", "Polygon2D", 0u},
        {polygon, "m_Poly.m_Paths", "vector", 0u},
        {polygon, "m_Poly.m_Paths.Array", "Array", 0u},
        {polygon, "m_Poly.m_Paths.Array.size", "int", 0u},
        {polygon, "m_Poly.m_Paths.Array.data", "vector", 0u},
        {polygon, "m_Poly.m_Paths.Array.data.Array", "Array", 0u},
        {polygon, "m_Poly.m_Paths.Array.data.Array.data", "Vector2f", 0x200000u},
        {polygon, "m_Poly.m_Paths.Array.data.Array.data.x", "float", 0x200000u},
        {polygon, "m_Poly.m_Paths.Array.data.Array.data.y", "float", 0x200000u},
        {polygon, "m_Poly.m_Paths.Array.data.Array.size", "int", 0u},
        {edge, "m_Points", "vector", 0u},
        {edge, "m_Points.Array", "Array", 0u},
        {edge, "m_Points.Array.size", "int", 0u},
        {edge, "m_Points.Array.data", "Vector2f", 0x200000u},
        {edge, "m_Points.Array.data.y", "float", 0x200000u},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        GenerateTypeTree(*c.collider, &tree);
        // Despite its name, the lookup is given paths that spell out the Array and data levels,
        // which is how it reaches a single point's node.
        const TypeTree* node = FindAttributeInTypeTreeNoArrays(tree, c.path);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(node->m_Type, c.type) << c.path;
        EXPECT_EQ(node->m_MetaFlag & 0x200000u, c.flag) << c.path;
    }
    // The paths live in the polygon, the polygon is the collider's last
    // field.
    TypeTree tree;
    GenerateTypeTree(*polygon, &tree);
    // Looked up from the root, the paths must not be found: they are reached only through m_Poly.
    EXPECT_EQ(FindAttributeInTypeTreeNoArrays(tree, "m_Paths"), nullptr);
    ASSERT_FALSE(tree.m_Children.empty());
    // The stored-form test below depends on this order, as it finds the path count at the very end
    // of the bytes.
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_Poly");
    ASSERT_EQ(tree.m_Children.back().m_Children.size(), 1u);
    EXPECT_EQ(tree.m_Children.back().m_Children.front().m_Name, "m_Paths");
}

// The stored form of a polygon's paths: a path count, then for each path
// its point count and points, and nothing for the polygon itself; it reads
// back into the same paths.
TEST_F(Physics2DSceneTest, APolygonsPathsRoundTripThroughTheirStoredForm)
{
    // A polygon without paths ends in a path count of zero. Its bytes serve as the template for
    // the fields that come before the paths, which are the same in both objects because neither
    // sets them.
    PolygonCollider2D& empty = *NewObject<PolygonCollider2D>();
    empty.SetPaths({});
    const std::vector<uint8_t> head = WriteStoredObject(empty);
    // The last four bytes are cut off below, so there must be at least that many.
    ASSERT_GE(head.size(), 4u);

    // The paths differ in length, three points and four, so a count written once for both or in
    // the wrong order would show.
    const PolygonCollider2D::Paths paths = {{{0, 0}, {2, 0}, {1, 1.5f}}, {{3, 0}, {5, 0}, {5, 2}, {3, -0.25f}}};
    PolygonCollider2D& source = *NewObject<PolygonCollider2D>();
    source.SetPaths(paths);
    const std::vector<uint8_t> bytes = WriteStoredObject(source);

    // Drops the zero count and keeps the rest, ready for the real count and points. This holds
    // only while m_Poly is the last field stored.
    std::vector<uint8_t> expected(head.begin(), head.end() - 4);
    // Copies the value's bytes as they lie in memory, so the expected form is in the byte order of
    // the machine running the test.
    auto append = [&](const void* value, size_t size) {
        const uint8_t* first = static_cast<const uint8_t*>(value);
        expected.insert(expected.end(), first, first + size);
    };
    const int32_t pathCount = 2;
    append(&pathCount, 4);
    // The two paths add 4 + 3 * 8 = 28 and 4 + 4 * 8 = 36 bytes, which with the path count makes
    // 68 after the common fields.
    for (const std::vector<Vector2f>& path : paths)
    {
        const int32_t pointCount = static_cast<int32_t>(path.size());
        append(&pointCount, 4);
        for (const Vector2f& point : path)
        {
            append(&point.x, 4);
            append(&point.y, 4);
        }
    }
    // Comparing the whole buffer also rules out padding between paths and extra bytes at the end.
    EXPECT_EQ(bytes, expected);

    PolygonCollider2D& target = *NewObject<PolygonCollider2D>();
    ReadStoredObject(bytes, target);
    // Fatal, like the size check in the loop, because the points are then indexed by the source's
    // counts.
    ASSERT_EQ(target.GetPoly().size(), 2u);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        ASSERT_EQ(target.GetPoly()[i].size(), paths[i].size()) << i;
        for (size_t j = 0; j < paths[i].size(); ++j)
        {
            EXPECT_EQ(target.GetPoly()[i][j].x, paths[i][j].x) << i << "," << j;
            EXPECT_EQ(target.GetPoly()[i][j].y, paths[i][j].y) << i << "," << j;
        }
    }
}
