// The rect transform: rectangles and local positions from anchors, pivots
// and offsets against hand values, the tolerance of its setters, the
// messages it sends (and to whom, in which order), the moves a quiet
// subtree is spared and what still reaches it, directly written
// positions, removal, and the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/UI/UITestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

namespace
{
// Builds small trees of rect transforms, changes them through their setters and compares
// rectangles, positions and logged messages with values worked out by hand. Tests about messages
// follow a fixed order: build the tree, clear SceneEventLog, make one change, then read Events
// with a filter; without the clear, messages sent while building would be counted too. Nodes from
// RectNode carry a recorder that writes to that log, while those from BareRect do not. ExpectRect
// compares the four fields with float tolerance and prints the label, so a failing table row can
// be identified.
void ExpectRect(const Rectf& expected, const Rectf& actual, const char* label)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << label;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << label;
    EXPECT_FLOAT_EQ(expected.width, actual.width) << label;
    EXPECT_FLOAT_EQ(expected.height, actual.height) << label;
}

// Supplies two ready-made trees, one for reparenting and one for moves of a parent whose
// descendants have nothing listening. The builders return raw pointers into the scene, and the
// structs own nothing.
class RectTransformTest : public UISceneTest
{
protected:
    // A stretched child inset by 10 in a 200 x 100 parent, and a second,
    // 400 x 300 parent placed elsewhere to move it to.
    struct TwoParents
    {
        UI::RectTransform* small;
        UI::RectTransform* large;
        UI::RectTransform* child;
    };
    TwoParents MakeTwoParents()
    {
        TwoParents scene;
        scene.small = &RectNode("S", nullptr, Vector2f(200, 100));
        scene.large = &RectNode("L", nullptr, Vector2f(400, 300));
        // The parents sit at different world positions as well as having different sizes, so
        // keeping a child in place across a move has to correct both its position and its size
        // delta.
        scene.large->SetLocalPosition(Vector3f(50, 20, 0));
        scene.child = &RectNode("C", scene.small);
        scene.child->SetAnchorMin(Vector2f(0, 0));
        scene.child->SetAnchorMax(Vector2f(1, 1));
        // Both anchors stretch, so the size is the parent's plus this delta: 180 x 80 in the small
        // parent, giving the rectangle (-90, -40, 180, 80) that the reparenting tests expect.
        scene.child->SetSizeDelta(Vector2f(-20, -20));
        scene.child->SetAnchoredPosition(Vector2f(5, 5));
        return scene;
    }
    // A list content of four rows 20 high, none with a receiver of its
    // own: a move of the content is something the rows ignore, so after the
    // first one the walk may leave them be. Row 2 has a child of its own.
    struct QuietList
    {
        UI::RectTransform* content;
        UI::RectTransform* rows[4];
        UI::RectTransform* grandchild;
    };
    // Does by hand what RectNode does elsewhere, but adds no recorder. Using RectNode here would
    // give each row a receiver, and the rows would no longer be quiet.
    UI::RectTransform& BareRect(UI::RectTransform* parent, Vector2f size)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        UI::RectTransform& rect = *NewObject<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        go.Activate();
        // A null parent leaves the node as a root. The 0 passes no options, so the stored values
        // are kept and the world position is not preserved.
        if (parent != nullptr)
            rect.SetParent(parent, 0);
        rect.SetSizeDelta(size);
        return rect;
    }
    QuietList MakeQuietList()
    {
        QuietList list;
        list.content = &BareRect(nullptr, Vector2f(200, 80));
        for (int i = 0; i < 4; ++i)
        {
            list.rows[i] = &BareRect(list.content, Vector2f(200, 20));
            // Stacks the rows from the top of the 80-high content: the centres are at 30, 10, -10
            // and -30 for rows 0 to 3.
            list.rows[i]->SetAnchoredPosition(Vector2f(0, 30.0f - 20.0f * float(i)));
        }
        list.grandchild = &BareRect(list.rows[2], Vector2f(10, 10));
        list.grandchild->SetAnchoredPosition(Vector2f(3, 0));
        // The first move walks the rows and finds them quiet.
        list.content->SetAnchoredPosition(Vector2f(0, 1));
        // The list is handed back with the content already at y = 1, so a test has to move it to
        // another y to cause a further move.
        return list;
    }
};

TEST_F(RectTransformTest, ANewRectTransformHasTheDocumentedValues)
{
    // The object is never attached to a game object; the defaults and the rectangle have to be
    // readable from Reset alone.
    UI::RectTransform& rect = *NewObject<UI::RectTransform>();
    rect.Reset();
    EXPECT_FLOAT_EQ(0.5f, rect.GetAnchorMin().x);
    EXPECT_FLOAT_EQ(0.5f, rect.GetAnchorMax().y);
    EXPECT_FLOAT_EQ(100, rect.GetSizeDelta().x);
    EXPECT_FLOAT_EQ(0.5f, rect.GetPivot().y);
    ExpectRect(Rectf(-50, -50, 100, 100), rect.GetRect(), "default");
}

TEST_F(RectTransformTest, AnchorsPivotsAndOffsetsGiveTheHandComputedRectangles)
{
    struct Case
    {
        const char* label;
        Vector2f anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
        // The pivot's position in the parent: a point taken between the anchors at the pivot
        // fraction, plus the anchored position. For "horizontal band" x is -100 + 0.25 * 200 =
        // -50, and for "upper right" it is 100 - 10 = 90.
        Vector2f localPosition;
        // Relative to the child's own pivot, so x is minus pivot times width. In "horizontal band"
        // the width is 200 - 40 = 160 and x is -0.25 * 160 = -40.
        Rectf rect;
    };
    // The parent is 200 x 100 with a centred pivot: its rectangle is
    // (-100, -50, 200, 100).
    const Case cases[] = {
        {"default", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.5f, 0.5f}, {0, 0}, {-50, -50, 100, 100}},
        {"stretched", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {-100, -50, 200, 100}},
        {"stretched inset", {0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f}, {0, 0}, {-90, -40, 180, 80}},
        {"lower left", {0, 0}, {0, 0}, {10, 20}, {50, 40}, {0, 0}, {-90, -30}, {0, 0, 50, 40}},
        {"upper right", {1, 1}, {1, 1}, {-10, -5}, {40, 20}, {1, 1}, {90, 45}, {-40, -20, 40, 20}},
        {"horizontal band", {0, 0.5f}, {1, 0.5f}, {0, 0}, {-40, 30}, {0.25f, 0.5f}, {-50, 0}, {-40, -15, 160, 30}},
    };
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    for (const Case& c : cases)
    {
        // Each case adds a fresh child to the same parent, so no values carry over from the case
        // before; siblings have no influence on a child's rectangle.
        UI::RectTransform& child = RectNode("C", &parent);
        child.SetAnchorMin(c.anchorMin);
        child.SetAnchorMax(c.anchorMax);
        child.SetPivot(c.pivot);
        child.SetSizeDelta(c.sizeDelta);
        child.SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(c.rect, child.GetRect(), c.label);
        EXPECT_FLOAT_EQ(c.localPosition.x, child.GetLocalPosition().x) << c.label;
        EXPECT_FLOAT_EQ(c.localPosition.y, child.GetLocalPosition().y) << c.label;
    }
}

TEST_F(RectTransformTest, WithoutARectParentTheAnchorsAreIgnored)
{
    Vexel::GameObject& plain = MakeNode("Plain");
    UI::RectTransform& rect = RectNode("R");
    // The parent here has a plain transform and hence no rectangle to anchor to. The size delta
    // then is the whole size, and the anchored position is the local position.
    rect.SetParent(&TransformOf(plain), 0);
    rect.SetAnchorMin(Vector2f(0, 0));
    rect.SetAnchorMax(Vector2f(1, 1));
    rect.SetPivot(Vector2f(0.2f, 0.5f));
    rect.SetSizeDelta(Vector2f(10, 20));
    rect.SetAnchoredPosition(Vector2f(3, 4));
    ExpectRect(Rectf(-2, -10, 10, 20), rect.GetRect(), "no rect parent");
    // The same rectangle shifted by the local position: -2 + 3 = 1 and -10 + 4 = -6.
    ExpectRect(Rectf(1, -6, 10, 20), rect.CalculateRectInParentSpace(), "parent space");
    EXPECT_FLOAT_EQ(3, rect.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(4, rect.GetLocalPosition().y);
}

TEST_F(RectTransformTest, ChangesWithinTheToleranceChangeAndSendNothing)
{
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    UI::RectTransform& child = RectNode("C", &parent);
    SceneEventLog().clear();
    child.SetAnchoredPosition(Vector2f(5e-5f, -5e-5f));
    child.SetSizeDelta(Vector2f(100 + 5e-5f, 100));
    // Compared exactly on purpose: floats near 100 are about 7.6e-6 apart, so 100 + 5e-5 is a
    // different number, and an exact 100 shows that the old value was kept.
    EXPECT_EQ(0, child.GetAnchoredPosition().x);
    EXPECT_EQ(100, child.GetSizeDelta().x);
    EXPECT_TRUE(SceneEventLog().empty());
    // Just past the tolerance the value is taken.
    child.SetAnchoredPosition(Vector2f(1e-4f, 0));
    EXPECT_EQ(1e-4f, child.GetAnchoredPosition().x);
}

TEST_F(RectTransformTest, TheToleranceGrowsWithTheValuesAndANaNIsAChange)
{
    using RT = UI::RectTransform;
    // A difference of 0.0009 would count as a change near zero, where 1e-4 already does, but is
    // ignored at 1000. The tolerance there lies between 0.0009 and 0.002.
    EXPECT_TRUE(RT::CompareIgnoreLeastSignificantBits(Vector2f(1000, 0), Vector2f(1000.0009f, 0)));
    EXPECT_FALSE(RT::CompareIgnoreLeastSignificantBits(Vector2f(1000, 0), Vector2f(1000.002f, 0)));
    EXPECT_FALSE(RT::CompareIgnoreLeastSignificantBits(Vector2f(0, 0), Vector2f(0, NAN)));
    // NaN equals nothing, itself included, so two NaN values also count as different. A setter
    // relying on this comparison does not skip a NaN as unchanged.
    EXPECT_FALSE(RT::CompareIgnoreLeastSignificantBits(Vector2f(NAN, 0), Vector2f(NAN, 0)));
}

TEST_F(RectTransformTest, MovingTheAnchoredPositionAnnouncesAPositionButNoDimensionChange)
{
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    UI::RectTransform& child = RectNode("C", &parent);
    SceneEventLog().clear();
    // The size is untouched, so the filter on the node's name must find the transform message
    // alone, with no dimension message beside it.
    child.SetAnchoredPosition(Vector2f(7, 0));
    EXPECT_EQ((std::vector<std::string>{"C:OnTransformChanged(65)"}), Events("C:"));
    EXPECT_FLOAT_EQ(7, child.GetLocalPosition().x);
    ExpectRect(Rectf(-50, -50, 100, 100), child.GetRect(), "unchanged");
}

TEST_F(RectTransformTest, AWrittenLocalPositionIsAbsorbedIntoTheAnchoredPosition)
{
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    UI::RectTransform& child = RectNode("C", &parent);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(0, 0));
    child.SetAnchoredPosition(Vector2f(10, 10));
    // The anchored position is worked backwards from the written one: -60 - (-100) = 40 and -20 -
    // (-50) = 30. The z has no counterpart in the anchored position and is kept as written.
    child.SetLocalPosition(Vector3f(-60, -20, 3));
    // The anchor point is the parent's lower-left corner (-100, -50).
    EXPECT_FLOAT_EQ(40, child.GetAnchoredPosition().x);
    EXPECT_FLOAT_EQ(30, child.GetAnchoredPosition().y);
    EXPECT_FLOAT_EQ(-60, child.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(-20, child.GetLocalPosition().y);
    EXPECT_FLOAT_EQ(3, child.GetLocalPosition().z);
}

TEST_F(RectTransformTest, ResizingAParentNotifiesTheDeepestChangedRectsFirst)
{
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    UI::RectTransform& child = RectNode("C", &parent);
    UI::RectTransform& fixed = RectNode("F", &parent);
    UI::RectTransform& grandchild = RectNode("G", &child);
    // Stretching both levels with a zero size delta makes child and grandchild exactly as large as
    // the parent, so the new width of 300 passes through the whole chain.
    for (UI::RectTransform* stretched : {&child, &grandchild})
    {
        stretched->SetAnchorMin(Vector2f(0, 0));
        stretched->SetAnchorMax(Vector2f(1, 1));
        stretched->SetSizeDelta(Vector2f(0, 0));
    }
    SceneEventLog().clear();
    parent.SetSizeDelta(Vector2f(300, 100));
    // The fixed-size child keeps its rectangle and hears nothing.
    EXPECT_EQ((std::vector<std::string>{"G:OnRectTransformDimensionsChange(0)",
                                        "C:OnRectTransformDimensionsChange(0)",
                                        "P:OnRectTransformDimensionsChange(0)"}),
              Events("Dimensions"));
    ExpectRect(Rectf(-150, -50, 300, 100), grandchild.GetRect(), "grandchild");
    ExpectRect(Rectf(-50, -50, 100, 100), fixed.GetRect(), "fixed");
}

TEST_F(RectTransformTest, AReceiverThatDestroysASiblingMidWalkEndsTheWalkSafely)
{
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    UI::RectTransform* children[3];
    for (int i = 0; i < 3; ++i)
    {
        children[i] = &RectNode(i == 0 ? "A" : i == 1 ? "B" : "Z", &parent);
        // The stretched anchors make each child's rectangle depend on the parent's, so the resize
        // below has a reason to notify all three.
        children[i]->SetAnchorMin(Vector2f(0, 0));
        children[i]->SetAnchorMax(Vector2f(1, 1));
    }
    // Static so that the callback can reach it without a capture. It is assigned again on the next
    // line because a static keeps its value if the test is repeated in the same process.
    static Vexel::GameObject* victim = nullptr;
    victim = children[1]->GetGameObjectPtr();
    RecordingComponent& first = *children[0]->GetGameObject().QueryComponent<RecordingComponent>();
    first.onMessage = [](RecordingComponent&, int messageID)
    {
        if (victim != nullptr && messageID == kOnRectTransformDimensionsChange.messageID)
        {
            Vexel::GameObject* doomed = victim;
            // Cleared before the destruction, so that a message arriving while the object is being
            // destroyed cannot start a second destruction of it.
            victim = nullptr;
            DestroyObjectHighLevel(doomed);
        }
    };
    SceneEventLog().clear();
    parent.SetSizeDelta(Vector2f(300, 100));
    const std::vector<std::string> events = Events("Dimensions");
    // Has to stop the test here, because front and back of an empty vector are undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("A:OnRectTransformDimensionsChange(0)", events.front());
    EXPECT_EQ("P:OnRectTransformDimensionsChange(0)", events.back());
    // The sibling that moved into the destroyed one's place is still walked.
    EXPECT_EQ(1u, Events("Z:OnRectTransformDimensionsChange").size());
    EXPECT_EQ(2, parent.GetChildrenCount());
}

TEST_F(RectTransformTest, RowsReadBetweenMovesOfTheirContentFollowEachMove)
{
    QuietList list = MakeQuietList();
    for (int step = 2; step <= 4; ++step)
    {
        const float y = 10.0f * float(step);
        // The content is a root, so its world y is the anchored y. Row 1 sits 10 above it and row
        // 2, with the grandchild, 10 below: at step 2 they are at 30 and 10.
        list.content->SetAnchoredPosition(Vector2f(0, y));
        // Each read caches a world matrix that the next move must clear.
        EXPECT_FLOAT_EQ(y + 10.0f, list.rows[1]->GetLocalToWorldMatrix().GetPosition().y) << step;
        const Vector3f grandchild = list.grandchild->GetLocalToWorldMatrix().GetPosition();
        EXPECT_FLOAT_EQ(y - 10.0f, grandchild.y) << step;
        EXPECT_FLOAT_EQ(3.0f, grandchild.x) << step;
    }
}

TEST_F(RectTransformTest, AReceiverAddedToAQuietRowHearsTheNextMove)
{
    QuietList list = MakeQuietList();
    // Added after the builder's first move has found the rows quiet, so whatever was remembered
    // about row 3 must no longer hold.
    AddRecorder<RecordingComponent>(list.rows[3]->GetGameObject(), "R3");
    SceneEventLog().clear();
    list.content->SetAnchoredPosition(Vector2f(0, 5));
    // A descendant carried along by its ancestor gets 321, whereas a rect whose own anchored
    // position is set gets 65, as in the test of a moved anchored position.
    EXPECT_EQ((std::vector<std::string>{"R3:OnTransformChanged(321)"}), Events("R3:"));
}

TEST_F(RectTransformTest, ARowWhoseReceiversClassTakesTheMessageAgainHearsTheNextMove)
{
    QuietList list = MakeQuietList();
    AddRecorder<RecordingComponent>(list.rows[0]->GetGameObject(), "R0");
    MessageHandler& handler = Vexel::GameObject::GetMessageHandler();
    // While the class is deaf the rows count as quiet; once it hears again
    // they do not.
    handler.SetMessageHandled(kTransformChanged.messageID, RecordingComponent::kClassID, false);
    list.content->SetAnchoredPosition(Vector2f(0, 5));
    // The switch belongs to the component class, not to one object: nothing about row 0 itself
    // changes, yet its quiet state has to be given up. It also undoes the earlier setting for the
    // other recorders.
    handler.SetMessageHandled(kTransformChanged.messageID, RecordingComponent::kClassID, true);
    SceneEventLog().clear();
    list.content->SetAnchoredPosition(Vector2f(0, 9));
    EXPECT_EQ((std::vector<std::string>{"R0:OnTransformChanged(321)"}), Events("R0:"));
}

TEST_F(RectTransformTest, AHearingChildMovedUnderAQuietRowHearsTheNextMove)
{
    // Comes from RectNode and so has a recorder. It starts as a separate root and joins row 1
    // after the rows have been found quiet.
    UI::RectTransform& newcomer = RectNode("N");
    QuietList list = MakeQuietList();
    ASSERT_TRUE(newcomer.SetParent(list.rows[1], 0));
    SceneEventLog().clear();
    list.content->SetAnchoredPosition(Vector2f(0, 5));
    EXPECT_EQ((std::vector<std::string>{"N:OnTransformChanged(321)"}), Events("N:"));
}

TEST_F(RectTransformTest, APendingChangeOfAQuietRowIsAnnouncedByTheNextMove)
{
    QuietList list = MakeQuietList();
    // Changes x from 3 to 4 without sending anything, which leaves a change waiting on the
    // grandchild.
    list.grandchild->SetLocalPositionOnCompareWithoutNotification(Vector3f(4, 0, 0));
    // Makes sure that something is waiting; otherwise the mask would be 0 at the end whether or
    // not the move reached the grandchild.
    ASSERT_NE(0, list.grandchild->GetPendingChangeMask());
    list.content->SetAnchoredPosition(Vector2f(0, 5));
    EXPECT_EQ(0, list.grandchild->GetPendingChangeMask());
}

TEST_F(RectTransformTest, AZeroRectangleStaysZeroOnEveryRead)
{
    UI::RectTransform& rect = RectNode("R", nullptr, Vector2f(0, 0));
    ExpectRect(Rectf(0, 0, 0, 0), rect.GetRect(), "first read");
    // Read twice because a zero rectangle is a valid result and must not be confused with one that
    // has yet to be computed.
    ExpectRect(Rectf(0, 0, 0, 0), rect.GetRect(), "second read");
    rect.SetSizeDelta(Vector2f(4, 2));
    ExpectRect(Rectf(-2, -1, 4, 2), rect.GetRect(), "sized");
}

TEST_F(RectTransformTest, RemovingTheComponentTellsItsObjectAndEveryDescendant)
{
    UI::RectTransform& parent = RectNode("P", nullptr, Vector2f(200, 100));
    RectNode("C", &parent);
    SceneEventLog().clear();
    parent.Deactivate(Vexel::kWillDestroySingleComponentDeactivate);
    // The parent comes first here, the reverse of the dimension messages, which start with the
    // deepest rect. The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ((std::vector<std::string>{"P:OnRectTransformRemoved(0)", "C:OnRectTransformRemoved(0)"}),
              Events("Removed"));
    SceneEventLog().clear();
    // An ordinary deactivation leaves the component in place, so no removal may be announced.
    parent.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_TRUE(Events("Removed").empty());
}

TEST_F(RectTransformTest, TheWorldSpaceSavedBeforeReparentingIsRestoredAfterIt)
{
    TwoParents scene = MakeTwoParents();
    UI::RectTransform& large = *scene.large;
    UI::RectTransform& child = *scene.child;
    Vector3f position;
    Rectf rect;
    // Must be read before the parent changes. With no options the child keeps its size delta of
    // -20, which would stretch it to 380 x 280 in the large parent until SetWorldSpace puts the
    // saved rectangle back.
    child.GetWorldSpace(position, rect);
    child.SetParent(&large, 0);
    child.SetWorldSpace(position, rect);
    ExpectRect(Rectf(-90, -40, 180, 80), child.GetRect(), "size kept");
    EXPECT_FLOAT_EQ(position.x, child.GetPosition().x);
    EXPECT_FLOAT_EQ(position.y, child.GetPosition().y);
}

TEST_F(RectTransformTest, ReparentingThatKeepsTheWorldPositionKeepsTheRectangleToo)
{
    TwoParents scene = MakeTwoParents();
    UI::RectTransform& small = *scene.small;
    UI::RectTransform& large = *scene.large;
    UI::RectTransform& child = *scene.child;
    const Vector3f before = child.GetPosition();
    ASSERT_TRUE(child.SetParent(&large, Transform::kWorldPositionStays));
    ExpectRect(Rectf(-90, -40, 180, 80), child.GetRect(), "size kept");
    EXPECT_FLOAT_EQ(before.x, child.GetPosition().x);
    EXPECT_FLOAT_EQ(before.y, child.GetPosition().y);
    // Without the option the stored values are taken as they are: the size
    // delta grew by 200 to keep the size in the large parent, so the
    // rectangle is now 200 too small for the small one.
    EXPECT_FLOAT_EQ(-220, child.GetSizeDelta().x);
    ASSERT_TRUE(child.SetParent(&small, 0));
    // Negative sizes are kept, not clamped: 200 - 220 = -20 and 100 - 220 = -120. The centred
    // pivot then gives a positive corner, -0.5 * -20 = 10 and -0.5 * -120 = 60.
    ExpectRect(Rectf(10, 60, -20, -120), child.GetRect(), "back in the small parent");
}

TEST_F(RectTransformTest, TheStoredFormEndsWithTenFloatsAndReadsBack)
{
    UI::RectTransform& source = RectNode("S");
    source.SetAnchorMin(Vector2f(0.1f, 0.2f));
    source.SetAnchorMax(Vector2f(0.3f, 0.4f));
    source.SetAnchoredPosition(Vector2f(5, 6));
    source.SetSizeDelta(Vector2f(7, 8));
    source.SetPivot(Vector2f(0.9f, 1));
    MemoryBinaryWrite writer;
    source.Transfer(writer);
    // Guards the subtraction below, which would wrap around on a buffer shorter than ten floats of
    // four bytes.
    ASSERT_GE(writer.buffer.size(), 40u);
    float tail[10];
    std::memcpy(tail, writer.buffer.data() + writer.buffer.size() - 40, 40);
    // The order is part of the stored form: anchor minimum, anchor maximum, anchored position,
    // size delta, pivot. The values are compared exactly because they are stored without
    // conversion.
    const float expected[10] = {0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8, 0.9f, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], tail[i]) << i;

    UI::RectTransform& target = *NewObject<UI::RectTransform>();
    // Starts from the defaults, which differ from the source in each value checked below, so a
    // read that did nothing would fail.
    target.Reset();
    MemoryBinaryRead reader(writer.buffer);
    target.Transfer(reader);
    EXPECT_EQ(0.3f, target.GetAnchorMax().x);
    EXPECT_EQ(6, target.GetAnchoredPosition().y);
    EXPECT_EQ(0.9f, target.GetPivot().x);
}
}  // namespace
