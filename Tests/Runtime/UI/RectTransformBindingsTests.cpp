// The rect transform's natives through the registry: each name resolves to
// its body, values cross both ways, a missing rect transform raises the
// null-reference error and changes nothing, and the screen-point test
// passes a null rect transform on as "contains everything".
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/UI/RectTransformBindings.h"
#include "Tests/Runtime/UI/UITestSupport.h"

namespace
{
// Checks the script-facing functions of the rect transform by calling them the way a script would,
// with a wrapper object as the self argument. The first test looks bodies up by name through
// ResolveInternalCall, and the others call the bodies directly, so a wrong table entry and a wrong
// body show up in different tests. Nodes come from RectNode and their wrappers from
// ScriptingWrapperFor. The fixture adds nothing to UISceneTest and gives these tests a suite name
// of their own.
class RectTransformBindingsTest : public UISceneTest
{
};

TEST_F(RectTransformBindingsTest, EveryNameResolvesToItsBody)
{
    struct Case
    {
        // The property names carry their parameter list, while the utility name at the end of the
        // table is looked up without one.
        const char* lookup;
        // Kept as an untyped address so that functions with different signatures fit in one table;
        // the test compares addresses and calls nothing.
        const void* body;
    };
    const Case cases[] = {
        {"VexelEngine.RectTransform::INTERNAL_get_rect(VexelEngine.Rect&)",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_rect)},
        {"VexelEngine.RectTransform::INTERNAL_set_anchorMin(VexelEngine.Vector2&)",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_anchorMin)},
        {"VexelEngine.RectTransform::INTERNAL_get_anchorMax(VexelEngine.Vector2&)",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_anchorMax)},
        {"VexelEngine.RectTransform::INTERNAL_set_anchoredPosition(VexelEngine.Vector2&)",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_anchoredPosition)},
        {"VexelEngine.RectTransform::INTERNAL_get_sizeDelta(VexelEngine.Vector2&)",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_sizeDelta)},
        {"VexelEngine.RectTransform::INTERNAL_set_pivot(VexelEngine.Vector2&)",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_pivot)},
        {"VexelEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
         reinterpret_cast<const void*>(&RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.body, ResolveInternalCall(c.lookup)) << c.lookup;
}

TEST_F(RectTransformBindingsTest, PropertiesCrossBothWays)
{
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    UI::RectTransform& rect = RectNode("R", &parent);
    const ScriptingObjectPtr self = Scripting::ScriptingWrapperFor(&rect);
    ASSERT_TRUE(self);
    RectTransform_CUSTOM_INTERNAL_set_anchorMin(self, Vector2f(0, 0));
    RectTransform_CUSTOM_INTERNAL_set_anchorMax(self, Vector2f(1, 1));
    RectTransform_CUSTOM_INTERNAL_set_sizeDelta(self, Vector2f(-20, -10));
    RectTransform_CUSTOM_INTERNAL_set_pivot(self, Vector2f(0, 0));
    RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(self, Vector2f(4, 2));
    // One variable receives every vector getter in turn, so a getter that wrote nothing would
    // leave the previous property's value here. After the size delta x holds -20, for instance,
    // and the next read has to turn it into 4.
    Vector2f value;
    RectTransform_CUSTOM_INTERNAL_get_anchorMax(self, value);
    EXPECT_EQ(1, value.x);
    RectTransform_CUSTOM_INTERNAL_get_sizeDelta(self, value);
    EXPECT_EQ(-10, value.y);
    RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(self, value);
    EXPECT_EQ(4, value.x);
    RectTransform_CUSTOM_INTERNAL_get_pivot(self, value);
    EXPECT_EQ(0, value.y);
    RectTransform_CUSTOM_INTERNAL_get_anchorMin(self, value);
    EXPECT_EQ(0, value.x);
    Rectf r;
    RectTransform_CUSTOM_INTERNAL_get_rect(self, r);
    // The rectangle is relative to the pivot, and a pivot of (0, 0) puts its lower-left corner at
    // 0. The size is the parent's plus the size delta: 200 - 20 = 180 and 100 - 10 = 90.
    EXPECT_FLOAT_EQ(0, r.x);
    EXPECT_FLOAT_EQ(180, r.width);
    EXPECT_FLOAT_EQ(90, r.height);
    // Read from the native object, to show that the values set through the bindings reached it:
    // the parent's left edge is at -100, and the anchored x of 4 is added to it.
    EXPECT_FLOAT_EQ(-96, rect.GetLocalPosition().x);
}

TEST_F(RectTransformBindingsTest, AMissingRectTransformRaisesAndChangesNothing)
{
    UI::RectTransform& rect = RectNode("R");
    // The wrapper has to be fetched while the rect transform still exists; after the destruction
    // below it stands for a wrapper that outlived its native object.
    const ScriptingObjectPtr self = Scripting::ScriptingWrapperFor(&rect);
    DestroyObjectHighLevel(rect.GetGameObjectPtr());
    // Covers both kinds of missing object: no wrapper at all, and a wrapper whose rect transform
    // is gone.
    for (const ScriptingObjectPtr& missing : {ScriptingObjectPtr(), self})
    {
        // 9 is a marker that no getter would produce here, so finding it afterwards shows that the
        // output was left alone when the exception was raised.
        Vector2f value(9, 9);
        EXPECT_THROW(RectTransform_CUSTOM_INTERNAL_get_pivot(missing, value), vx::NullReferenceException);
        EXPECT_EQ(9, value.x);
        EXPECT_THROW(RectTransform_CUSTOM_INTERNAL_set_sizeDelta(missing, Vector2f(1, 1)),
                     vx::NullReferenceException);
    }
}

TEST_F(RectTransformBindingsTest, TheScreenPointTestTakesNullsAsTheNativeDoes)
{
    EXPECT_TRUE(RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(
        ScriptingObjectPtr(), Vector2f(-1e6f, 1e6f), ScriptingObjectPtr()));
    // A root of 10 x 10 with a centred pivot covers -5 to 5 on both axes, so (4, -4) lies inside
    // and (6, 0) is one unit past the right edge.
    UI::RectTransform& rect = RectNode("R", nullptr, Vector2f(10, 10));
    const ScriptingObjectPtr self = Scripting::ScriptingWrapperFor(&rect);
    EXPECT_TRUE(RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(self, Vector2f(4, -4),
                                                                                        ScriptingObjectPtr()));
    EXPECT_FALSE(RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(self, Vector2f(6, 0),
                                                                                         ScriptingObjectPtr()));
}
}  // namespace
