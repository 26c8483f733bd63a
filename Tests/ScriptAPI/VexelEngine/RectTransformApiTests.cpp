// The script side of rect transforms: values through the natives, corners
// in their documented order, the two layout operations against hand
// values, and the reapply event that the native rect transform raises.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/UI/RectTransform.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

// Tests work on real pairs of a native rect transform and its script wrapper, which the Rect
// helper builds.
class RectTransformApiTest : public ScriptBridgeTest
{
protected:
    void TearDown() override
    {
        // The event belongs to the class and not to an object, so a handler left on it would still
        // be called in later tests. In tests that never subscribe, handler is null here.
        VE::RectTransform::remove_reapplyDrivenProperties(handler);
        ScriptBridgeTest::TearDown();
    }
    // A rect transform of the given size under parent (none: a root).
    vx::Ref<VE::RectTransform> Rect(const char* name, VE::Vector2 size, const vx::Ref<VE::RectTransform>& parent = {})
    {
        // The native side is built first: the rect is reset, added to its game object and
        // activated, and only then is the script wrapper fetched for it.
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        UI::RectTransform& rect = *NewObject<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        go.Activate();
        vx::Ref<VE::RectTransform> script =
            vx::RefCast<VE::RectTransform>(Scripting::ScriptingWrapperFor(&rect));
        // An empty parent leaves the new rect transform as a root.
        if (parent)
            script->SetParent(parent, false);
        script->set_sizeDelta(size);
        return script;
    }

    // Held by the fixture so that TearDown can unsubscribe it even if a test stops halfway.
    vx::Ref<VE::RectTransformReapplyDrivenProperties> handler;
};

TEST_F(RectTransformApiTest, LocalAndWorldCornersComeInTheirOrder)
{
    vx::Ref<VE::RectTransform> rect = Rect("R", VE::Vector2(100, 50));
    ASSERT_TRUE(rect);
    rect->set_position(VE::Vector3(10, 0, 0));
    // Two elements longer than needed. The marker in the last one shows that only the first four
    // are written.
    auto corners = vx::New<vx::Array<VE::Vector3>>(6);
    (*corners)[5] = VE::Vector3(9, 9, 9);
    rect->GetLocalCorners(corners);
    // The pivot is in the middle, so a size of 100 by 50 reaches 50 and 25 to each side. The order
    // is bottom left, top left, top right, bottom right.
    const float expected[4][2] = {{-50, -25}, {-50, 25}, {50, 25}, {50, -25}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i][0], (*corners)[i].x) << i;
        EXPECT_FLOAT_EQ(expected[i][1], (*corners)[i].y) << i;
    }
    rect->GetWorldCorners(corners);
    // The local -50 moved by the position 10.
    EXPECT_FLOAT_EQ(-40, (*corners)[0].x);
    EXPECT_FLOAT_EQ(9, (*corners)[5].x);

    // With three elements the call logs its message once and writes nothing, not even the corners
    // that would fit.
    auto tooShort = vx::New<vx::Array<VE::Vector3>>(3);
    ScopedLogCapture log;
    rect->GetWorldCorners(tooShort);
    EXPECT_EQ(1, log.Count("Calling GetWorldCorners with an array that is null or has less than 4 elements."));
    EXPECT_EQ(0, (*tooShort)[0].x);
}

TEST_F(RectTransformApiTest, InsetAndSizeFromAParentEdgeAgainstHandValues)
{
    // The field axis is the component that the edge controls, 0 for x and 1 for y, while anchor
    // and position are the values expected on it.
    struct Case
    {
        int edge;
        VE::Vector2 pivot;
        float anchor;
        float position;
        int axis;
    };
    // The position is the inset plus the pivot's share of the size, measured inwards from the
    // edge. Left gives 10 + 0.5 * 100 = 60 and Right gives the same with a minus sign. Top has its
    // pivot at the bottom, so the whole height counts: -(10 + 100) = -110.
    const Case cases[] = {
        {VE::RectTransform::Left, {0.5f, 0.5f}, 0, 60, 0},
        {VE::RectTransform::Right, {0.5f, 0.5f}, 1, -60, 0},
        {VE::RectTransform::Top, {0.5f, 0}, 1, -110, 1},
    };
    for (const Case& c : cases)
    {
        vx::Ref<VE::RectTransform> rect = Rect("R", VE::Vector2(30, 30));
        rect->set_pivot(c.pivot);
        // An unusual starting position, so that a write to the wrong axis shows up in the checks
        // below.
        rect->set_anchoredPosition(VE::Vector2(7, 7));
        rect->SetInsetAndSizeFromParentEdge(c.edge, 10, 100);
        EXPECT_EQ(c.anchor, rect->get_anchorMin()[c.axis]) << c.edge;
        EXPECT_EQ(c.anchor, rect->get_anchorMax()[c.axis]) << c.edge;
        EXPECT_EQ(100, rect->get_sizeDelta()[c.axis]) << c.edge;
        EXPECT_FLOAT_EQ(c.position, rect->get_anchoredPosition()[c.axis]) << c.edge;
        // The other axis keeps its values.
        EXPECT_EQ(7, rect->get_anchoredPosition()[1 - c.axis]) << c.edge;
        EXPECT_EQ(30, rect->get_sizeDelta()[1 - c.axis]) << c.edge;
    }
}

TEST_F(RectTransformApiTest, SizeWithCurrentAnchorsSubtractsTheParentSpan)
{
    vx::Ref<VE::RectTransform> parent = Rect("P", VE::Vector2(400, 100));
    vx::Ref<VE::RectTransform> child = Rect("C", VE::Vector2(10, 10), parent);
    // The anchors span half of the parent's width, 0.5 * 400 = 200. The size delta is what the
    // wanted size adds to that span, so a width of 200 leaves 0.
    child->set_anchorMin(VE::Vector2(0.25f, 0.5f));
    child->set_anchorMax(VE::Vector2(0.75f, 0.5f));
    child->SetSizeWithCurrentAnchors(VE::RectTransform::Horizontal, 200);
    EXPECT_EQ(0, child->get_sizeDelta().x);
    EXPECT_FLOAT_EQ(200, child->get_rect().m_Width);

    // The same anchors without a parent: there is nothing to span, so the size delta carries the
    // full 200.
    vx::Ref<VE::RectTransform> root = Rect("Root", VE::Vector2(10, 10));
    root->set_anchorMin(VE::Vector2(0.25f, 0.5f));
    root->set_anchorMax(VE::Vector2(0.75f, 0.5f));
    root->SetSizeWithCurrentAnchors(VE::RectTransform::Horizontal, 200);
    EXPECT_EQ(200, root->get_sizeDelta().x);
}

TEST_F(RectTransformApiTest, TheNativeRectTransformRaisesTheReapplyEventWithItself)
{
    // Static because the handler below captures nothing and so could not reach an ordinary local.
    // It is cleared because its contents would survive a repeated run of the test.
    static std::vector<VE::RectTransform*> driven;
    driven.clear();
    vx::Ref<VE::RectTransform> rect = Rect("R", VE::Vector2(10, 10));
    UI::RectTransform& native = *static_cast<UI::RectTransform*>(
        static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(rect))));
    // Nothing subscribed: nothing happens.
    VE::RectTransform::SendReapplyDrivenProperties(rect);
    handler = vx::New<VE::RectTransformReapplyDrivenProperties>(
        [](vx::Ref<VE::RectTransform> target) { driven.push_back(target.Get()); });
    VE::RectTransform::add_reapplyDrivenProperties(handler);
    // Waking and deactivating each raise the event once, and both pass the same script object that
    // the test holds, not a second wrapper.
    native.AwakeFromLoad(kDefaultAwakeFromLoad);
    native.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ((std::vector<VE::RectTransform*>{rect.Get(), rect.Get()}), driven);
    VE::RectTransform::remove_reapplyDrivenProperties(handler);
    native.AwakeFromLoad(kDefaultAwakeFromLoad);
    // After removal a further awake adds nothing, so the count stays at 2.
    EXPECT_EQ(2u, driven.size());
}
}  // namespace

namespace
{
using VE::RectTransformUtility;

TEST_F(RectTransformApiTest, ScreenPointsLandOnTheRectTransformsPlane)
{
    // With nullptr for the first argument the ray starts at z = -100 and points along +z.
    const VE::Ray ray = RectTransformUtility::ScreenPointToRay(nullptr, VE::Vector2(10, 20));
    EXPECT_EQ(-100, ray.origin().z);
    EXPECT_EQ(1, ray.direction().z);
    vx::Ref<VE::RectTransform> rect = Rect("R", VE::Vector2(100, 100));
    VE::Vector2 local(9, 9);
    // The rect lies at the origin in the plane z = 0, so the ray meets it at the screen point
    // itself and local equals (10, 20).
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, VE::Vector2(10, 20), nullptr, local));
    EXPECT_FLOAT_EQ(10, local.x);
    EXPECT_FLOAT_EQ(20, local.y);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect, VE::Vector2(10, 20), nullptr));
    // A null rect sets no bounds, so even a point this far out counts as contained.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, VE::Vector2(1e6f, 0), nullptr));

    // Behind the ray's origin: no hit, and the outputs stay zero.
    rect->set_position(VE::Vector3(0, 0, -200));
    // Starts from non-zero values so that the check for 0 proves the failed call wrote its output.
    // In the same way local still holds (10, 20) from the hit above.
    VE::Vector3 world(9, 9, 9);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, VE::Vector2(10, 20), nullptr, world));
    EXPECT_EQ(0, world.x);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, VE::Vector2(10, 20), nullptr, local));
    EXPECT_EQ(0, local.y);
}

TEST_F(RectTransformApiTest, FlippingOnAnAxisAndBetweenTheAxes)
{
    vx::Ref<VE::RectTransform> parent = Rect("P", VE::Vector2(100, 40));
    vx::Ref<VE::RectTransform> child = Rect("C", VE::Vector2(10, 10), parent);
    // These values are off centre on purpose: a pivot of 0.5 or evenly placed anchors would look
    // the same after a flip.
    parent->set_pivot(VE::Vector2(0.2f, 0.7f));
    parent->set_anchoredPosition(VE::Vector2(30, 5));
    parent->set_anchorMin(VE::Vector2(0.1f, 0.5f));
    parent->set_anchorMax(VE::Vector2(0.4f, 0.5f));
    child->set_anchoredPosition(VE::Vector2(3, 0));

    // With these flags only the pivot is mirrored on x, 1 - 0.2 = 0.8. The position stays at 30
    // and y is not touched.
    RectTransformUtility::FlipLayoutOnAxis(parent, VE::RectTransform::Horizontal, true, false);
    EXPECT_FLOAT_EQ(0.8f, parent->get_pivot().x);
    EXPECT_FLOAT_EQ(0.7f, parent->get_pivot().y);
    EXPECT_EQ(30, parent->get_anchoredPosition().x);

    // Now the positioning flips too. The pivot goes back to 0.2 and the position changes sign. The
    // anchors are mirrored and change places so that min stays below max: 1 - 0.4 = 0.6 and 1 -
    // 0.1 = 0.9. The child ends at -3, which also shows that the first call left it alone, since
    // two flips would have brought it back to 3.
    RectTransformUtility::FlipLayoutOnAxis(parent, VE::RectTransform::Horizontal, false, true);
    EXPECT_FLOAT_EQ(0.2f, parent->get_pivot().x);
    EXPECT_EQ(-30, parent->get_anchoredPosition().x);
    EXPECT_FLOAT_EQ(0.6f, parent->get_anchorMin().x);
    EXPECT_FLOAT_EQ(0.9f, parent->get_anchorMax().x);
    // Children always flip with their positioning.
    EXPECT_EQ(-3, child->get_anchoredPosition().x);

    // Exchanges width and height, 100 by 40 becoming 40 by 100. The flags keep the positioning as
    // it is, so x remains -30.
    RectTransformUtility::FlipLayoutAxes(parent, true, false);
    EXPECT_EQ(40, parent->get_sizeDelta().x);
    EXPECT_EQ(100, parent->get_sizeDelta().y);
    EXPECT_EQ(-30, parent->get_anchoredPosition().x);
    // A null rect has to be accepted quietly. There is nothing to compare, so the test passes if
    // the call returns.
    RectTransformUtility::FlipLayoutOnAxis(nullptr, 0, false, true);
}
}  // namespace
