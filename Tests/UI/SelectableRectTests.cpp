// Selectables on rect transforms: the canvas groups above them deciding
// whether they can be used, the graphic they tint when none is given,
// navigation measured from the edge of the control's rectangle to the
// centres of the others', and sliders and scrollbars turning their
// rectangles with their direction.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/UI/CanvasGroup.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/UI/NativeGraphicHost.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/Slider.h"

namespace UIEventTests
{
namespace
{
// Notes the colour of every cross-fade as "r g b a" (channels times 255).
class GroupTintRecorder : public VE::MonoBehaviour, public UIC::ICrossFadeTarget
{
    VX_SCRIPT_CLASS(GroupTintRecorder, VE::MonoBehaviour)

    void CrossFadeColor(VE::Color c, float, bool, bool) override
    {
        Notes().push_back(std::to_string(static_cast<int>(c.r * 255.0f + 0.5f)) + " " +
                          std::to_string(static_cast<int>(c.a * 255.0f + 0.5f)));
    }
    void CrossFadeAlpha(float, float, bool) override {}
};
}  // namespace
VX_REGISTER_CLASS(GroupTintRecorder, "UIEventTests", "UILibraryTests.dll") {}

namespace
{
// The layout values of a rect transform, in one line.
std::string Layout(const vx::Ref<VE::RectTransform>& rect)
{
    const auto v = [](VE::Vector2 p) {
        char text[48];
        std::snprintf(text, sizeof text, "(%g,%g)", p.x, p.y);
        return std::string(text);
    };
    return "pivot " + v(rect->get_pivot()) + " size " + v(rect->get_sizeDelta()) + " pos " +
           v(rect->get_anchoredPosition()) + " anchors " + v(rect->get_anchorMin()) + v(rect->get_anchorMax());
}

class UISelectableRectTest : public UINativeGraphicTest
{
protected:
    void TearDown() override
    {
        UIC::Selectable::allSelectables().clear();
        UINativeGraphicTest::TearDown();
    }
    // A canvas group with its flags as scene data gives them, added to the
    // game object (which tells the hierarchy below).
    void AddGroup(const vx::Ref<VE::GameObject>& go, bool interactable, bool ignoreParentGroups)
    {
        Vexel::GameObject& native = *static_cast<Vexel::GameObject*>(
            Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(go)));
        UI::CanvasGroup& group = *NewObject<UI::CanvasGroup>();
        group.Reset();
        MemoryBinaryWrite writer;
        group.Transfer(writer);
        const uint8_t flags[3] = {uint8_t(interactable), 1, uint8_t(ignoreParentGroups)};
        std::memcpy(writer.buffer.data() + writer.buffer.size() - 4, flags, sizeof flags);
        MemoryBinaryRead reader(writer.buffer);
        group.Transfer(reader);
        native.AddComponentInternal(&group);
    }
    // A selectable tinting a recorder, on a rect transform of the size at
    // the position.
    vx::Ref<UIC::Selectable> Control(const char* name, VE::Vector2 size, VE::Vector3 position,
                                     const vx::Ref<VE::GameObject>& parent = nullptr)
    {
        UI::RectTransform* rect = nullptr;
        vx::Ref<VE::GameObject> go = Node(name, parent, &rect);
        rect->SetSizeDelta(Vector2f(size.x, size.y));
        go->get_transform()->set_position(position);
        vx::Ref<GroupTintRecorder> tint = go->AddComponent<GroupTintRecorder>();
        vx::Ref<UIC::Selectable> control = go->AddComponent<UIC::Selectable>();
        control->set_targetGraphic(tint);
        Notes().clear();
        return control;
    }
    template <class Control> void ExpectRectsTurnWithTheDirection()
    {
        using Direction = typename Control::Direction;
        struct Case
        {
            const char* what;
            Direction to;
            bool includeRectLayouts;
            const char* control;
            const char* child;
        };
        const char* const before = "pivot (0.2,0.4) size (100,10) pos (3,4) anchors (0.1,0.3)(0.6,0.8)";
        const Case cases[] = {
            {"the same axis, not reversed", Direction::LeftToRight, true, before, before},
            {"the other axis: swapped, the control's own place kept", Direction::BottomToTop, true,
             "pivot (0.4,0.2) size (10,100) pos (3,4) anchors (0.1,0.3)(0.6,0.8)",
             "pivot (0.4,0.2) size (10,100) pos (4,3) anchors (0.3,0.1)(0.8,0.6)"},
            {"reversed: mirrored along x", Direction::RightToLeft, true,
             "pivot (0.8,0.4) size (100,10) pos (3,4) anchors (0.1,0.3)(0.6,0.8)",
             "pivot (0.8,0.4) size (100,10) pos (-3,4) anchors (0.4,0.3)(0.9,0.8)"},
            {"reversed on the other axis", Direction::TopToBottom, true,
             "pivot (0.4,0.8) size (10,100) pos (3,4) anchors (0.1,0.3)(0.6,0.8)",
             "pivot (0.4,0.8) size (10,100) pos (4,-3) anchors (0.3,0.4)(0.8,0.9)"},
            {"the rectangles left alone", Direction::TopToBottom, false, before, before},
        };
        for (const Case& c : cases)
        {
            UI::RectTransform* own = nullptr;
            UI::RectTransform* inner = nullptr;
            vx::Ref<VE::GameObject> go = Node("Control", nullptr, &own);
            vx::Ref<VE::GameObject> child = Node("Child", go, &inner);
            for (UI::RectTransform* rect : {own, inner})
            {
                rect->SetAnchorMin(Vector2f(0.1f, 0.3f));
                rect->SetAnchorMax(Vector2f(0.6f, 0.8f));
                rect->SetAnchoredPosition(Vector2f(3, 4));
                rect->SetSizeDelta(Vector2f(100, 10));
                rect->SetPivot(Vector2f(0.2f, 0.4f));
            }
            vx::Ref<Control> control = go->AddComponent<Control>();
            control->SetDirection(c.to, c.includeRectLayouts);
            EXPECT_EQ(control->get_direction(), c.to) << c.what;
            EXPECT_EQ(Layout(vx::RefCast<VE::RectTransform>(go->get_transform())), c.control) << c.what;
            EXPECT_EQ(Layout(vx::RefCast<VE::RectTransform>(child->get_transform())), c.child) << c.what;
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(go));
        }
    }
};

TEST_F(UISelectableRectTest, CanvasGroupsAboveDecideWhetherItCanBeUsed)
{
    struct Group
    {
        int level;  // 0 the control's own game object, 1 its parent, 2 above
        bool interactable;
        bool ignoreParentGroups;
    };
    struct Case
    {
        const char* what;
        std::vector<Group> groups;
        bool interactable;
    };
    const Case cases[] = {
        {"no groups", {}, true},
        {"a parent forbids", {{1, false, false}}, false},
        {"a grandparent forbids", {{2, false, false}}, false},
        {"its own group ignores the parents", {{1, false, false}, {0, true, true}}, true},
        {"its own group forbids and ignores", {{0, false, true}}, false},
        {"a parent ignores what lies above", {{2, false, false}, {1, true, true}}, true},
        {"two groups of one object both count", {{1, true, true}, {1, false, false}}, false},
    };
    for (const Case& c : cases)
    {
        vx::Ref<VE::GameObject> top = Node("Top");
        vx::Ref<VE::GameObject> middle = Node("Middle", top);
        vx::Ref<UIC::Selectable> control = Control("Control", VE::Vector2(10, 10), VE::Vector3(0, 0, 0), middle);
        const vx::Ref<VE::GameObject> levels[3] = {control->get_gameObject(), middle, top};
        for (const Group& group : c.groups)
            AddGroup(levels[group.level], group.interactable, group.ignoreParentGroups);
        EXPECT_EQ(control->IsInteractable(), c.interactable) << c.what;
        control->OnCanvasGroupChanged();
        EXPECT_EQ(control->IsInteractable(), c.interactable) << c.what << " (asked again)";
        // Shown as disabled (the disabled colour) when the groups forbid it.
        const std::vector<std::string>& notes = Notes();
        if (!c.interactable)
        {
            EXPECT_TRUE(!notes.empty() && notes.back() == "200 128") << c.what << " " << TakeNotes();
        }
        Notes().clear();
        VE::Object::DestroyImmediate(vx::Ref<VE::Object>(top));
    }
}

TEST_F(UISelectableRectTest, WithoutATargetItTintsItsOwnGraphic)
{
    vx::Ref<VE::GameObject> withImage = Node("WithImage", canvasObject);
    vx::Ref<UIC::Image> image = withImage->AddComponent<UIC::Image>();
    vx::Ref<UIC::Selectable> tinted = withImage->AddComponent<UIC::Selectable>();
    EXPECT_EQ(tinted->get_targetGraphic().Get(), image.Get());
    EXPECT_EQ(tinted->get_image().Get(), image.Get());
    vx::Ref<VE::GameObject> bare = Node("Bare", canvasObject);
    vx::Ref<UIC::Selectable> plain = bare->AddComponent<UIC::Selectable>();
    EXPECT_TRUE(plain->get_targetGraphic().IsNull());
}

TEST_F(UISelectableRectTest, NavigationLeavesFromTheRectEdgeTowardsTheOthersCentres)
{
    // A wide control: from its right edge (100, 0) a near control above
    // the line loses to a farther one straight ahead; from its centre it
    // would win.
    vx::Ref<UIC::Selectable> wide = Control("Wide", VE::Vector2(200, 20), VE::Vector3(0, 0, 0));
    vx::Ref<UIC::Selectable> nearAbove = Control("NearAbove", VE::Vector2(10, 10), VE::Vector3(120, 30, 0));
    vx::Ref<UIC::Selectable> ahead = Control("Ahead", VE::Vector2(10, 10), VE::Vector3(160, 0, 0));
    EXPECT_EQ(wide->FindSelectableOnRight().Get(), ahead.Get());
    // Upwards from its top edge, the one above it.
    EXPECT_EQ(wide->FindSelectableOnUp().Get(), nearAbove.Get());
    ahead->set_enabled(false);
    nearAbove->set_enabled(false);

    // A candidate is measured at its rectangle's centre, not its pivot:
    // one whose rectangle lies left of its pivot is the nearer.
    vx::Ref<UIC::Selectable> pivotAhead = Control("PivotAhead", VE::Vector2(10, 10), VE::Vector3(130, 0, 0));
    vx::Ref<UIC::Selectable> leaning = Control("Leaning", VE::Vector2(100, 10), VE::Vector3(170, 0, 0));
    static_cast<UI::RectTransform*>(Scripting::GetCachedPtrFromScriptingWrapper(
                                        ScriptingObjectPtr(leaning->get_transform())))
        ->SetPivot(Vector2f(1.0f, 0.5f));
    EXPECT_EQ(wide->FindSelectableOnRight().Get(), leaning.Get());
    leaning->set_enabled(false);
    EXPECT_EQ(wide->FindSelectableOnRight().Get(), pivotAhead.Get());
}

TEST_F(UISelectableRectTest, SliderTurnsItsRectanglesWithItsDirection)
{
    ExpectRectsTurnWithTheDirection<UIC::Slider>();
}

TEST_F(UISelectableRectTest, ScrollbarTurnsItsRectanglesWithItsDirection)
{
    ExpectRectsTurnWithTheDirection<UIC::Scrollbar>();
}
}  // namespace
}  // namespace UIEventTests
