// The 2D ray, segment, point and 3D-ray queries against hits worked out by
// hand.
#include <cmath>

#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"

TEST_F(Physics2DSceneTest, RayHitsTwoBoxesNearestFirstWithHandComputedHits)
{
    BoxCollider2D& near = MakeBox("Near", Vector3f(3, 0, 0), Vector2f(2, 2));  // x from 2 to 4
    BoxCollider2D& far = MakeBox("Far", Vector3f(8, 0, 0), Vector2f(2, 2));    // x from 7 to 9
    std::vector<RaycastHit2D> hits;
    // The direction has length 2 but the reported distance is still 2, so it counts as a heading
    // and does not stretch the ray. Fractions are shares of the distance 10: 2 / 10 is 0.2 and 7 /
    // 10 is 0.7.
    ASSERT_EQ(GetPhysics2DManager()->RaycastAll(Vector2f(0, 0), Vector2f(2, 0), 10, -1, -INFINITY, INFINITY, hits), 2);
    EXPECT_EQ(hits[0].collider, &near);
    EXPECT_EQ(hits[1].collider, &far);
    // Box2D's polygons carry a skin of b2_polygonRadius only in contacts;
    // ray casts meet the polygon's own edges.
    EXPECT_NEAR(hits[0].point.x, 2.f, 1e-4f);
    EXPECT_NEAR(hits[0].distance, 2.f, 1e-4f);
    EXPECT_NEAR(hits[0].fraction, 0.2f, 1e-5f);
    // The normal points back towards the ray's start, out of the box's left face.
    EXPECT_NEAR(hits[0].normal.x, -1.f, 1e-5f);
    EXPECT_NEAR(hits[1].point.x, 7.f, 1e-4f);
    EXPECT_NEAR(hits[1].fraction, 0.7f, 1e-5f);

    // Infinite distance: fractions count in units along the ray.
    hits.clear();
    GetPhysics2DManager()->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), INFINITY, -1, -INFINITY, INFINITY, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].fraction, 2.f, 1e-2f);
    EXPECT_NEAR(hits[1].fraction, 7.f, 1e-2f);

    RaycastHit2D one[1];
    // Both boxes lie on the ray but there is room for one hit, and it has to be the nearest.
    EXPECT_EQ(GetPhysics2DManager()->Raycast(Vector2f(0, 0), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, one, 1), 1);
    EXPECT_EQ(one[0].collider, &near);
    // With room for zero hits the query returns 0 even though boxes lie on the ray.
    EXPECT_EQ(GetPhysics2DManager()->Raycast(Vector2f(0, 0), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, one, 0), 0);
}

TEST_F(Physics2DSceneTest, RayStartingInsideABoxReportsItOnceAtTheOrigin)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(2, 2));
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(GetPhysics2DManager()->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, hits), 1);
    EXPECT_EQ(hits[0].collider, &box);
    // The start is already inside, so no edge is crossed: fraction and distance are 0 and the
    // normal is the ray's direction reversed.
    EXPECT_EQ(hits[0].fraction, 0.f);
    EXPECT_EQ(hits[0].distance, 0.f);
    EXPECT_FLOAT_EQ(hits[0].normal.x, -1.f);

    settings->m_RaycastsStartInColliders = false;
    hits.clear();
    // With the setting off, the box around the start is left out entirely; the ray does not report
    // the face it leaves through either.
    EXPECT_EQ(GetPhysics2DManager()->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, hits), 0);
}

TEST_F(Physics2DSceneTest, ConcavePolygonCrossedTwiceGivesOneHitTheNearer)
{
    Vexel::GameObject& go = MakeNode("U", Vector3f(0, 0, 0));
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(go);
    // A U open at the top: a ray along y 2 crosses both arms.
    polygon.SetPaths({{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}});
    polygon.RecreateCollider(false, nullptr);
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(GetPhysics2DManager()->RaycastAll(Vector2f(-1, 2), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, hits), 1);
    EXPECT_NEAR(hits[0].point.x, 0.f, 1e-4f);
}

TEST_F(Physics2DSceneTest, TriggersAndLayersAreFilteredOut)
{
    BoxCollider2D& trigger = MakeBox("Trigger", Vector3f(3, 0, 0), Vector2f(1, 1));
    trigger.SetIsTrigger(true);
    trigger.RecreateCollider(false, nullptr);
    BoxCollider2D& layered = MakeBox("Layered", Vector3f(6, 0, 0), Vector2f(1, 1));
    layered.GetGameObject().SetLayer(5);
    std::vector<RaycastHit2D> hits;
    // A mask of -1 has all bits set, so it takes in every layer, and triggers count as hits at
    // this point.
    EXPECT_EQ(GetPhysics2DManager()->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, hits), 2);
    hits.clear();
    // Clearing bit 5 drops the layered box and leaves the trigger.
    EXPECT_EQ(GetPhysics2DManager()->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10, ~(1 << 5), -INFINITY, INFINITY,
                                                hits),
              1);
    settings->m_RaycastsHitTriggers = false;
    hits.clear();
    EXPECT_EQ(GetPhysics2DManager()->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, hits), 1);
    EXPECT_EQ(hits[0].collider, &layered);
    std::vector<Collider2D*> found;
    // The point is in the middle of the trigger, so the same setting has to apply to point queries
    // and not just to rays.
    EXPECT_EQ(GetPhysics2DManager()->OverlapPointAll(Vector2f(3, 0), -1, -INFINITY, INFINITY, found), 0);
}

TEST_F(Physics2DSceneTest, PointQueryReturnsNearestDepthFirst)
{
    // The deeper box is made first, so finding the shallow one in front shows that the order comes
    // from z and not from creation. The point at x 0.2 is inside both, which span -1 to 1 and -0.5
    // to 1.5.
    BoxCollider2D& deep = MakeBox("Deep", Vector3f(0, 0, 3), Vector2f(2, 2));
    BoxCollider2D& shallow = MakeBox("Shallow", Vector3f(0.5f, 0, 1), Vector2f(2, 2));
    std::vector<Collider2D*> found;
    ASSERT_EQ(GetPhysics2DManager()->OverlapPointAll(Vector2f(0.2f, 0), -1, -INFINITY, INFINITY, found), 2);
    EXPECT_EQ(found[0], &shallow);
    EXPECT_EQ(found[1], &deep);
    // The depth range 2 to 5 keeps the box at z 3 and leaves out the one at z 1.
    EXPECT_EQ(GetPhysics2DManager()->OverlapPointAll(Vector2f(0.2f, 0), -1, 2, 5, found), 1);
    // A NaN coordinate gives no hits.
    EXPECT_EQ(GetPhysics2DManager()->OverlapPointAll(Vector2f(NAN, 0), -1, -INFINITY, INFINITY, found), 0);
}

TEST_F(Physics2DSceneTest, CameraRayMeetsTheNearerDepthFirstAndNothingBehind)
{
    BoxCollider2D& front = MakeBox("Front", Vector3f(0, 0, 0), Vector2f(2, 2));
    BoxCollider2D& back = MakeBox("Back", Vector3f(0, 0, 5), Vector2f(2, 2));
    // Lies at z -20, behind the start at z -10. The ray has infinite length, so this box is missed
    // because of its side, not its distance.
    MakeBox("Behind", Vector3f(0, 0, -20), Vector2f(2, 2));
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(GetPhysics2DManager()->GetRayIntersectionAll(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, 1), INFINITY, -1,
                                                           hits),
              2);
    EXPECT_EQ(hits[0].collider, &front);
    EXPECT_EQ(hits[1].collider, &back);
    EXPECT_NEAR(hits[0].distance, 10.f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 15.f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 0.1f, 1e-5f);

    // A slanted ray meets each plane at its own point.
    hits.clear();
    ASSERT_EQ(GetPhysics2DManager()->GetRayIntersectionAll(Vector3f(-0.5f, 0, -10), Vector3f(0.05f, 0, 1), 100, -1,
                                                           hits),
              2);
    EXPECT_NEAR(hits[0].point.x, -0.5f + 0.5f, 1e-4f);  // z 0 is 10 units ahead along z
    // The plane at z 5 is 15 units ahead, so x has moved by 15 * 0.05 = 0.75 to 0.25, still inside
    // the box.
    EXPECT_NEAR(hits[1].point.x, -0.5f + 0.75f, 1e-4f);

    RaycastHit2D one[1];
    EXPECT_EQ(GetIPhysics2D()->GetRayIntersection(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, 1), INFINITY, -1, one, 1),
              1);
    EXPECT_EQ(one[0].collider, &front);
    // A ray with no z part never crosses from one depth to another. It finds nothing here although
    // it starts at z 0 in the middle of the front box.
    EXPECT_EQ(GetPhysics2DManager()->GetRayIntersectionAll(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10, -1, hits), 0);
    // A zero direction leads nowhere and is answered with no hits.
    EXPECT_EQ(GetPhysics2DManager()->GetRayIntersectionAll(Vector3f(0, 0, -10), Vector3f(0, 0, 0), 10, -1, hits), 0);
}

// The order along the ray comes from where the ray heads, wherever it
// starts: a ray from above the boxes' depths heading on up, and one heading
// down from below zero, each meet the nearer box first.
TEST_F(Physics2DSceneTest, CameraRayMeetsTheNearerDepthFirstWhereverItStarts)
{
    struct Case
    {
        // Near and far are meant along the ray, so for a ray heading down the near box has the
        // greater z.
        float originZ, directionZ, nearZ, farZ;
    };
    // The distances to the near and far boxes are 1 and 3, 5 and 10, 5 and 10, then 10 and 15. The
    // second and third cases head down, where sorting by rising z would give the wrong order.
    const Case cases[] = {{2, 1, 3, 5}, {-10, -1, -15, -20}, {10, -1, 5, 0}, {-10, 1, 0, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "origin z " << c.originZ << ", direction z " << c.directionZ);
        BoxCollider2D& near = MakeBox("Near", Vector3f(0, 0, c.nearZ), Vector2f(2, 2));
        BoxCollider2D& far = MakeBox("Far", Vector3f(0, 0, c.farZ), Vector2f(2, 2));
        const Vector3f origin(0.1f, 0.1f, c.originZ), direction(0, 0, c.directionZ);
        std::vector<RaycastHit2D> hits;
        ASSERT_EQ(GetPhysics2DManager()->GetRayIntersectionAll(origin, direction, INFINITY, -1, hits), 2);
        EXPECT_EQ(hits[0].collider, &near);
        EXPECT_EQ(hits[1].collider, &far);
        EXPECT_NEAR(hits[0].distance, std::fabs(c.nearZ - c.originZ), 1e-3f);
        RaycastHit2D one[1];
        // The single-hit query is checked on the same ray, since keeping one hit must also pick
        // the near box when the ray heads down.
        ASSERT_EQ(GetIPhysics2D()->GetRayIntersection(origin, direction, INFINITY, -1, one, 1), 1);
        EXPECT_EQ(one[0].collider, &near);
        // Both boxes go before the next case, or they would add to its expected count of two.
        DestroyObjectHighLevel(&near.GetGameObject());
        DestroyObjectHighLevel(&far.GetGameObject());
    }
}

TEST_F(Physics2DSceneTest, EmptyWorldAnswersNoHits)
{
    // No collider has been made, so both the depth ray and the plain ray have to cope with finding
    // nothing to test.
    RaycastHit2D one[1];
    EXPECT_EQ(GetIPhysics2D()->GetRayIntersection(Vector3f(0, 0, -10), Vector3f(0, 0, 1), 100, -1, one, 1), 0);
    std::vector<RaycastHit2D> hits;
    EXPECT_EQ(GetPhysics2DManager()->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, hits), 0);
}
