// The canvas group: nested alphas with disabled groups and groups that
// ignore their parents, the clamping of stored alphas, the change
// broadcast to the subtree, the stored form and the script-facing natives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasGroupBindings.h"
#include "Tests/Runtime/UI/UITestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

namespace
{
// The group's four stored fields and their padding end its stored form.
struct StoredGroupTail
{
    // The field order and sizes mirror the end of the serialized bytes, since the struct is copied
    // to and from them directly.
    float alpha;
    uint8_t interactable, blocksRaycasts, ignoreParentGroups, pad;
};
// Both copies count back from the end of the buffer by this size, so a different size would shift
// every field.
static_assert(sizeof(StoredGroupTail) == 8, "alpha, three bools, aligned to 4");

// Groups here get their values through serialization and not through setters, so the tests see
// what loading does to them.
class CanvasGroupTest : public UISceneTest
{
protected:
    // A group on go whose fields come from the stored form, as scene data
    // gives them.
    UI::CanvasGroup& Group(Vexel::GameObject& go, float alpha, bool ignoreParents = false, bool interactable = true)
    {
        UI::CanvasGroup& group = *NewObject<UI::CanvasGroup>();
        group.Reset();
        go.AddComponentInternal(&group);
        // Raycast blocking is stored as false for every group built here, whatever the arguments.
        Store(group, {alpha, interactable, false, ignoreParents, 0});
        // The check runs after the stored values are in, so it works on the loaded alpha and not
        // on the one left by Reset.
        group.CheckConsistency();
        return group;
    }
    static void Store(UI::CanvasGroup& group, const StoredGroupTail& tail)
    {
        // The group is written out whole, its last eight bytes are replaced, and the result is
        // read back. The bytes ahead of the tail keep the group's own values, so the read finds a
        // complete form.
        MemoryBinaryWrite writer;
        group.Transfer(writer);
        std::memcpy(writer.buffer.data() + writer.buffer.size() - sizeof tail, &tail, sizeof tail);
        MemoryBinaryRead reader(writer.buffer);
        group.Transfer(reader);
    }
};

TEST_F(CanvasGroupTest, TheStoredFormEndsWithTheAlphaAndThreeAlignedFlags)
{
    Vexel::GameObject& go = MakeNode("G");
    UI::CanvasGroup& group = *NewObject<UI::CanvasGroup>();
    group.Reset();
    go.AddComponentInternal(&group);
    MemoryBinaryWrite writer;
    group.Transfer(writer);
    StoredGroupTail tail;
    // Copying the bytes out avoids reading a float through a pointer into the buffer that may not
    // be aligned for it.
    std::memcpy(&tail, writer.buffer.data() + writer.buffer.size() - sizeof tail, sizeof tail);
    EXPECT_EQ(1.0f, tail.alpha);
    EXPECT_EQ(1, tail.interactable);
    EXPECT_EQ(1, tail.blocksRaycasts);
    EXPECT_EQ(0, tail.ignoreParentGroups);
}

TEST_F(CanvasGroupTest, StoredAlphasOutsideZeroToOneAreClamped)
{
    struct Case
    {
        float stored;
        float loaded;
    };
    // NaN fails every ordered comparison, so the clamp has to send it to 0 explicitly or by the
    // way it compares. A value in range comes back unchanged, which allows the exact comparison.
    const Case cases[] = {{1.5f, 1}, {-0.2f, 0}, {0.3f, 0.3f}, {NAN, 0}};
    for (const Case& c : cases)
    {
        Vexel::GameObject& go = MakeNode("G");
        EXPECT_EQ(c.loaded, Group(go, c.stored).GetAlpha()) << c.stored;
    }
}

TEST_F(CanvasGroupTest, NestedAlphasMultiplyUpToTheStopAndEndAtAGroupIgnoringItsParents)
{
    Vexel::GameObject& canvas = MakeNode("Canvas");
    Vexel::GameObject& panel = MakeNode("Panel", &canvas);
    Vexel::GameObject& image = MakeNode("Image", &panel);
    Group(canvas, 0.5f);
    Group(panel, 0.5f);
    Transform* leaf = &TransformOf(image);
    // The stop transform's own group is left out, so only the panel's 0.5 counts. Without a stop
    // both groups count, 0.5 * 0.5 = 0.25, and a starting alpha of 0.5 halves that to 0.125.
    EXPECT_FLOAT_EQ(0.5f, UI::CalculateNestedAlpha(leaf, &TransformOf(canvas), 1));
    EXPECT_FLOAT_EQ(0.25f, UI::CalculateNestedAlpha(leaf, nullptr, 1));
    EXPECT_FLOAT_EQ(0.125f, UI::CalculateNestedAlpha(leaf, nullptr, 0.5f));

    Vexel::GameObject& hidden = MakeNode("Hidden");
    Vexel::GameObject& shown = MakeNode("Shown", &hidden);
    Group(hidden, 0);
    Group(shown, 0.8f, true);
    // The walk ends at the group that ignores its parents, so neither the parent's 0 nor the
    // passed 0.5 is applied: the result is 0.8, not 0 or 0.4.
    EXPECT_FLOAT_EQ(0.8f, UI::CalculateNestedAlpha(&TransformOf(shown), nullptr, 0.5f));
}

TEST_F(CanvasGroupTest, ADisabledGroupCountsForNothingAndSwitchingItTellsTheSubtree)
{
    Vexel::GameObject& top = MakeNode("Top");
    Vexel::GameObject& child = MakeNode("Child", &top);
    AddRecorder<RecordingComponent>(top, "top");
    AddRecorder<RecordingComponent>(child, "child");
    UI::CanvasGroup& group = Group(top, 0.25f);
    group.SetEnabled(true);
    // Cleared after the group is set up and enabled, so the log holds only what disabling it
    // sends.
    SceneEventLog().clear();
    group.SetEnabled(false);
    EXPECT_FLOAT_EQ(1, UI::CalculateNestedAlpha(&TransformOf(child), nullptr, 1));
    // The list is compared in order: the group's own object hears of the change before its child.
    const std::vector<std::string> expected = {"top:OnCanvasGroupChanged(0)", "child:OnCanvasGroupChanged(0)"};
    EXPECT_EQ(expected, Events("OnCanvasGroupChanged"));
    // An inactive object tells nobody.
    top.Deactivate(Vexel::kNormalDeactivate);
    SceneEventLog().clear();
    group.SendCanvasGroupChanged();
    EXPECT_TRUE(Events("OnCanvasGroupChanged").empty());
}

TEST_F(CanvasGroupTest, TheNativesReadTheFlagsAndRaiseForAMissingGroup)
{
    Vexel::GameObject& go = MakeNode("G");
    // The stored flags are the opposite of the defaults Reset gives, so the natives cannot pass by
    // returning defaults.
    UI::CanvasGroup& group = Group(go, 1, true, false);
    const ScriptingObjectPtr self = Scripting::ScriptingWrapperFor(&group);
    EXPECT_FALSE(CanvasGroup_Get_Custom_PropInteractable(self));
    EXPECT_FALSE(CanvasGroup_Get_Custom_PropBlocksRaycasts(self));
    EXPECT_TRUE(CanvasGroup_Get_Custom_PropIgnoreParentGroups(self));
    // An empty script reference raises the script-side exception instead of returning a flag.
    EXPECT_THROW(CanvasGroup_Get_Custom_PropInteractable(ScriptingObjectPtr()), vx::NullReferenceException);
}
}  // namespace
