// The box helpers that batched-raycast implementers share.
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Interfaces/IRaycast.h"

TEST(RaycastHelpers, BatchBoxHoldsEveryStartAndEndPoint)
{
    const BatchedRaycast batch[] = {
        {1, Vector3f(0, 5, -1), Vector3f(2, -3, 0)},
        {2, Vector3f(-4, 1, 7), Vector3f(1, 0, 2)},
    };
    const MinMaxAABB box = IRaycast::ComputeBatchAABB(batch, 2);
    EXPECT_EQ(box.m_Min.x, -4.0f);
    EXPECT_EQ(box.m_Min.y, -3.0f);
    EXPECT_EQ(box.m_Min.z, -1.0f);
    EXPECT_EQ(box.m_Max.x, 2.0f);
    EXPECT_EQ(box.m_Max.y, 5.0f);
    EXPECT_EQ(box.m_Max.z, 7.0f);
}

TEST(RaycastHelpers, EmptyBatchGivesTheInvertedBox)
{
    const MinMaxAABB box = IRaycast::ComputeBatchAABB(nullptr, 0);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(box.m_Min.x, inf);
    EXPECT_EQ(box.m_Min.z, inf);
    EXPECT_EQ(box.m_Max.y, -inf);
}

TEST(RaycastHelpers, SegmentBoxTouchingABoxCounts)
{
    const BatchedRaycast segment = {0, Vector3f(0, 0, 0), Vector3f(2, 0, 0)};
    struct Case { float centerX; bool hit; };
    const Case cases[] = {{3.0f, true}, {3.5f, false}, {-1.0f, true}, {-1.01f, false}};
    for (const Case& c : cases)
    {
        const AABB box(Vector3f(c.centerX, 0, 0), Vector3f(1, 1, 1));
        EXPECT_EQ(IRaycast::IntersectAny(segment, &box, 1), c.hit) << c.centerX;
    }
}

TEST(RaycastHelpers, AnyOfSeveralBoxesAndNoBoxes)
{
    const BatchedRaycast segment = {0, Vector3f(2, 0, 0), Vector3f(0, 0, 0)};
    const AABB boxes[] = {AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(1, 0.5f, 0), Vector3f(1, 1, 1))};
    EXPECT_TRUE(IRaycast::IntersectAny(segment, boxes, 2));
    EXPECT_FALSE(IRaycast::IntersectAny(segment, boxes, 1));
    EXPECT_FALSE(IRaycast::IntersectAny(segment, boxes, 0));
}
