// Rect transforms read from damaged stored data: non-finite values are
// repaired before the rectangle reaches the transform, and a good record
// beside a damaged one loads as stored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Tests/Runtime/UI/UITestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

namespace
{
class RectTransformStoredDataTest : public UISceneTest
{
protected:
    // Loads the ten stored floats into a new rect transform under parent.
    UI::RectTransform& Load(const float (&values)[10], UI::RectTransform& parent)
    {
        UI::RectTransform& rect = RectNode("Loaded", &parent);
        MemoryBinaryWrite writer;
        rect.Transfer(writer);
        std::memcpy(writer.buffer.data() + writer.buffer.size() - sizeof values, values, sizeof values);
        MemoryBinaryRead reader(writer.buffer);
        rect.Transfer(reader);
        rect.CheckConsistency();
        rect.AwakeFromLoad(kDefaultAwakeFromLoad);
        return rect;
    }
};

TEST_F(RectTransformStoredDataTest, NonFiniteValuesAreRepairedAndAGoodRecordLoadsAsStored)
{
    const float inf = std::numeric_limits<float>::infinity();
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    const float damaged[10] = {NAN, 0, 1, inf, -inf, 5, 40, NAN, 0.5f, 0.5f};
    const float good[10] = {0, 0, 1, 1, 3, 4, -20, -10, 0.5f, 0.5f};
    UI::RectTransform& bad = Load(damaged, parent);
    UI::RectTransform& fine = Load(good, parent);

    const Rectf r = bad.GetRect();
    for (float value : {r.x, r.y, r.width, r.height, bad.GetLocalPosition().x, bad.GetLocalPosition().y})
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(0, bad.GetAnchorMin().x);
    EXPECT_EQ(0, bad.GetAnchorMax().y);
    EXPECT_EQ(0, bad.GetSizeDelta().y);
    EXPECT_EQ(40, bad.GetSizeDelta().x);

    const Rectf expected(-90, -45, 180, 90);
    EXPECT_EQ(expected, fine.GetRect());
    EXPECT_FLOAT_EQ(3, fine.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(4, fine.GetLocalPosition().y);
}
}  // namespace
