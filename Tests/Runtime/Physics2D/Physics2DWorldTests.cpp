// The 2D settings (clamps, layer test, gravity) and the world's creation
// and rebuilding.
#include <cmath>

#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"

TEST_F(Physics2DSceneTest, WorldStartsWithGroundBodyOnly)
{
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
    EXPECT_EQ(GetPhysicsGroundBody2D()->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -9.81f);
}
