// ScrollRect over native rect transforms: a 200 by 200 view whose screen
// pixels 0 to 200 are its local -100 to 100, a content rect inside it,
// scripted mouse drags and wheel turns through the event layer, and frames
// of a hand-moved unscaled clock, with content positions against hand
// values; the scrollbars both ways, also one destroyed while linked.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Input/TimeSinceStartup.h"
#include "ScriptAPI/VexelEngine/Canvas.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "Tests/UI/RectTransformTestSupport.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Selectable.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
// Notes each change of a scroll rect as "moved x y"; may destroy the
// scroll rect's object on the first.
class ScrollListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ScrollListener, vx::ScriptObject)

    vx::Ref<VE::GameObject> destroyOnChange;
    void Changed(VE::Vector2 position)
    {
        char text[64];
        std::snprintf(text, sizeof text, "moved %g %g", position.x, position.y);
        Notes().push_back(text);
        if (destroyOnChange)
        {
            vx::Ref<VE::GameObject> gone = std::move(destroyOnChange);
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(gone));
        }
    }
};
}
VX_REGISTER_CLASS(ScrollListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(Changed);
}

namespace
{
using ScrollRectRef = vx::Ref<VE::RectTransform>;

double& ScrollClockNow()
{
    static double now = 0.0;
    return now;
}
double ReadScrollClock() { return ScrollClockNow(); }

class UIScrollRectTest : public UIRectTransformTest
{
protected:
    void SetUp() override
    {
        UIRectTransformTest::SetUp();
        // The registry answers the canvases' will-render event from its
        // first use on (the forced layout below relies on it).
        UIC::CanvasUpdateRegistry::get_instance();
        ScrollClockNow() = 50.0;
        SetTimeSinceStartupFunction(&ReadScrollClock);
        // Past the clock's held first frames.
        for (int i = 0; i < 3; ++i)
            Tick(0.5);
    }
    void TearDown() override
    {
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        UIC::Selectable::allSelectables().clear();
        SetTimeSinceStartupFunction(nullptr);
        view = nullptr;
        content = nullptr;
        scroll = nullptr;
        UIRectTransformTest::TearDown();
    }

    // The view (centred on screen pixel (100, 100)) with its scroll rect,
    // and a content of the given size centred in it, its layout run.
    void MakeView(VE::Vector2 contentSize, UIC::ScrollRectMovementType type, VE::Vector2 viewSize = {200, 200})
    {
        view = Rect("View", viewSize);
        view->set_position(VE::Vector3(100, 100, 0));
        content = Rect("Content", contentSize, view);
        scroll = view->get_gameObject()->AddComponent<UIC::ScrollRect>();
        scroll->set_content(content);
        scroll->set_movementType(type);
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
    }

    // The clock advanced by seconds, with the time manager's frame step.
    void Tick(double seconds)
    {
        ScrollClockNow() += seconds;
        clock->Update();
    }
    // A frame of the given length: the event system's update, then the
    // late update in which the scroll rect moves by itself.
    void Frame(double seconds = 0.0625)
    {
        Tick(seconds);
        ASSERT_FLOAT_EQ(float(seconds), VE::Time::unscaledDeltaTime());
        input.time += float(seconds);
        GetBehaviourManager().Update();
        GetLateBehaviourManager().Update();
        input.EndFrame();
    }
    // The mouse module, its pointer resting over the view at (x, y).
    void MouseOver(float x, float y)
    {
        MakeEventSystem<ES::StandaloneInputModule>();
        PointerOver(x, y);
    }
    void PointerOver(float x, float y)
    {
        Place(view->get_gameObject(), 100, 100, 0, 100);
        for (float lead : {1.0f, 0.5f, 0.0f})
        {
            input.mouse = VE::Vector2(x - lead, y);
            Frame();
        }
    }
    VE::Vector2 At() { return content->get_anchoredPosition(); }
    vx::Ref<ES::PointerEventData> Wheel(VE::Vector2 delta)
    {
        vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>();
        data->scrollDelta = delta;
        return data;
    }
    vx::Ref<UIC::Scrollbar> Bar(UIC::ScrollbarDirection direction)
    {
        vx::Ref<UIC::Scrollbar> bar = Make("Bar")->AddComponent<UIC::Scrollbar>();
        bar->set_direction(direction);
        return bar;
    }
    vx::Ref<ScrollListener> Listen()
    {
        vx::Ref<ScrollListener> listener = vx::New<ScrollListener>();
        scroll->get_onValueChanged()->AddListener(vx::New<VE::Events::VexelAction<VE::Vector2>>(
            vx::Ref<vx::ScriptObject>(listener), ScrollListener::StaticScriptClass().FindMethod("Changed", 1)));
        return listener;
    }

    ScrollRectRef view;
    ScrollRectRef content;
    vx::Ref<UIC::ScrollRect> scroll;
};

#define EXPECT_AT(expectX, expectY)                   \
    do                                                \
    {                                                 \
        const VE::Vector2 at_ = At();                 \
        EXPECT_NEAR(expectX, at_.x, 1e-3f);           \
        EXPECT_NEAR(expectY, at_.y, 1e-3f);           \
    } while (0)

TEST_F(UIScrollRectTest, ANewComponentHasItsDefaultsAndARectTransform)
{
    vx::Ref<UIC::ScrollRect> fresh =
        Rect("Fresh", VE::Vector2(10, 10))->get_gameObject()->AddComponent<UIC::ScrollRect>();
    EXPECT_TRUE(fresh->get_horizontal());
    EXPECT_TRUE(fresh->get_vertical());
    EXPECT_EQ(UIC::ScrollRectMovementType::Elastic, fresh->get_movementType());
    EXPECT_FLOAT_EQ(0.1f, fresh->get_elasticity());
    EXPECT_TRUE(fresh->get_inertia());
    EXPECT_FLOAT_EQ(0.135f, fresh->get_decelerationRate());
    EXPECT_FLOAT_EQ(1.0f, fresh->get_scrollSensitivity());
    EXPECT_TRUE(fresh->get_onValueChanged());
    EXPECT_TRUE(fresh->get_viewRect());
    // Without content it is inactive and a frame does nothing.
    EXPECT_FALSE(fresh->IsActive());
    fresh->OnScroll(Wheel(VE::Vector2(0, 3)));
    fresh->LateUpdate();
    EXPECT_EQ("", TakeNotes());
}

TEST_F(UIScrollRectTest, RubberBandAgainstHandValues)
{
    struct Case
    {
        float stretch;
        float view;
        float band;
    };
    const Case cases[] = {
        {100, 200, 43.13725f}, {-100, 200, -43.13725f}, {0, 200, 0},      {1e9f, 200, 200},
        {400, 200, 104.7619f}, {100, 0, 0},              {-5, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stretch);
        SCOPED_TRACE(c.view);
        EXPECT_NEAR(c.band, UIC::ScrollRect::RubberDelta(c.stretch, c.view), 1e-3f);
    }
}

TEST_F(UIScrollRectTest, WheelTurnsAsATable)
{
    struct Case
    {
        const char* name;
        bool horizontal;
        bool vertical;
        UIC::ScrollRectMovementType type;
        float sensitivity;
        VE::Vector2 start;
        VE::Vector2 wheel;
        VE::Vector2 end;
    };
    using MT = UIC::ScrollRectMovementType;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"only vertical: the larger x takes y's place", false, true, MT::Unrestricted, 1, {0, 0}, {3, 1}, {0, 3}},
        {"only horizontal: the larger y, negated", true, false, MT::Unrestricted, 1, {0, 0}, {1, 3}, {-3, 0}},
        {"both axes, y negated, times the sensitivity", true, true, MT::Unrestricted, 2, {0, 0}, {2, 5}, {4, -10}},
        {"only vertical, y the larger", false, true, MT::Unrestricted, 1, {0, 0}, {1, -4}, {0, 4}},
        {"elastic lets the wheel past the edge", true, true, MT::Elastic, 1, {0, 100}, {0, 5}, {0, 95}},
        {"clamped at its top edge stays", true, true, MT::Clamped, 1, {0, -100}, {0, 5}, {0, -100}},
        {"clamped stops at the edge", true, true, MT::Clamped, 1, {0, -90}, {0, 30}, {0, -100}},
        {"clamped inside moves", true, true, MT::Clamped, 1, {0, 0}, {0, 30}, {0, -30}},
        {"a NaN turn moves nothing", true, true, MT::Unrestricted, 1, {0, 0}, {nan, 1}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeView(VE::Vector2(400, 400), c.type);
        scroll->set_horizontal(c.horizontal);
        scroll->set_vertical(c.vertical);
        scroll->set_scrollSensitivity(c.sensitivity);
        content->set_anchoredPosition(c.start);
        scroll->OnScroll(Wheel(c.wheel));
        EXPECT_AT(c.end.x, c.end.y);
    }
}

TEST_F(UIScrollRectTest, ScriptedDragsFollowClampOrRubberBand)
{
    struct Case
    {
        const char* name;
        UIC::ScrollRectMovementType type;
        bool horizontal;
        int button;
        float startX;  // content's anchored x: 100 puts its left edge on the view's
        std::vector<float> moves;  // pointer x, from 100
        std::vector<float> at;     // content x after each move
    };
    using MT = UIC::ScrollRectMovementType;
    const Case cases[] = {
        // The drag starts past the 5-pixel threshold, where the pointer
        // then is: 110, so the content follows from there.
        {"unrestricted follows", MT::Unrestricted, true, 0, 0, {110, 130, 60}, {0, 20, -50}},
        {"elastic inside follows", MT::Elastic, true, 0, 0, {110, 150, 90}, {0, 40, -20}},
        {"elastic 100 past the left edge shows the rubber band", MT::Elastic, true, 0, 100, {110, 210, 160},
         {100, 143.13725f, 124.17582f}},
        {"clamped stops at the edge", MT::Clamped, true, 0, 100, {110, 210, 90}, {100, 100, 80}},
        {"the right button drags nothing", MT::Unrestricted, true, 1, 0, {110, 150}, {0, 0}},
        {"a locked axis never moves", MT::Unrestricted, false, 0, 0, {110, 150}, {0, 0}},
    };
    MakeEventSystem<ES::StandaloneInputModule>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeView(VE::Vector2(400, 400), c.type);
        scroll->set_horizontal(c.horizontal);
        scroll->set_inertia(false);
        content->set_anchoredPosition(VE::Vector2(c.startX, 0));
        PointerOver(100, 100);
        input.Press(c.button);
        Frame();
        for (size_t i = 0; i < c.moves.size(); ++i)
        {
            SCOPED_TRACE(c.moves[i]);
            input.mouse = VE::Vector2(c.moves[i], 100);
            // One frame and no time: the elastic spring may not act.
            GetBehaviourManager().Update();
            input.EndFrame();
            EXPECT_NEAR(c.at[i], At().x, 1e-3f);
            EXPECT_NEAR(0, At().y, 1e-3f);
        }
        input.Release(c.button);
        Frame();
        physics.colliders.clear();
    }
}

TEST_F(UIScrollRectTest, CoastingFramesAgainstHandValues)
{
    // 1000 a second falls by 0.135 to the power of the frame's length.
    MakeView(VE::Vector2(400, 400), UIC::ScrollRectMovementType::Unrestricted);
    scroll->set_velocity(VE::Vector2(1000, -1000));
    const float positions[] = {151.5387f, 243.3945f, 299.0734f, 332.8234f};
    for (float x : positions)
    {
        Frame(0.25);
        EXPECT_AT(x, -x);
    }
    EXPECT_NEAR(135.0f, scroll->get_velocity().x, 1e-2f);
    EXPECT_NEAR(-135.0f, scroll->get_velocity().y, 1e-2f);

    // A speed that falls below 1 becomes 0 at once; then nothing moves.
    scroll->set_velocity(VE::Vector2(1.2f, 0));
    Frame(1.0);
    EXPECT_EQ(0.0f, scroll->get_velocity().x);
    EXPECT_AT(332.8234f, -332.8234f);

    // Without inertia the speed is dropped and the content left.
    scroll->set_inertia(false);
    scroll->set_velocity(VE::Vector2(500, 0));
    Frame(0.25);
    EXPECT_EQ(0.0f, scroll->get_velocity().x);
    EXPECT_AT(332.8234f, -332.8234f);

    // Clamped coasting stops at the edge: 151.54 on, the content's left
    // edge is still left of the view's; the next 91.86 would pass it.
    content->set_anchoredPosition(VE::Vector2(-66.5f, 0));
    scroll->set_movementType(UIC::ScrollRectMovementType::Clamped);
    scroll->set_inertia(true);
    scroll->set_velocity(VE::Vector2(1000, 0));
    Frame(0.25);
    EXPECT_AT(85.0387f, 0);
    Frame(0.25);
    EXPECT_AT(100, 0);
}

TEST_F(UIScrollRectTest, TheElasticSpringBringsTheContentBack)
{
    // 50 past the left edge, at rest: a smooth damp of 0.1 s towards the
    // edge, never past it.
    MakeView(VE::Vector2(400, 400), UIC::ScrollRectMovementType::Elastic);
    content->set_anchoredPosition(VE::Vector2(150, 0));
    const float positions[] = {132.5240f, 114.6265f, 105.7388f, 102.0957f};
    for (float x : positions)
    {
        Frame(0.0625);
        EXPECT_NEAR(x, At().x, 1e-2f);
    }
    for (int i = 0; i < 40; ++i)
        Frame(0.0625);
    EXPECT_NEAR(100.0f, At().x, 0.05f);
    EXPECT_GE(At().x, 100.0f);
    EXPECT_EQ(0.0f, At().y);
}

TEST_F(UIScrollRectTest, AFlingTakesTheMeasuredSpeedAndAZeroFrameKeepsIt)
{
    MakeView(VE::Vector2(2000, 400), UIC::ScrollRectMovementType::Unrestricted);
    MouseOver(100, 100);
    input.Press(0);
    Frame(0.05);
    input.mouse = VE::Vector2(110, 100);
    Frame(0.05);  // the drag begins here
    // 10 pixels a frame of 0.05 s: 200 a second, taken half-way a frame.
    const float speeds[] = {100, 150, 175};
    for (float speed : speeds)
    {
        input.mouse.x += 10;
        Frame(0.05);
        EXPECT_NEAR(speed, scroll->get_velocity().x, 1e-2f);
    }
    // A frame of no time measures nothing: the speed stays.
    input.mouse.x += 10;
    Tick(0.0);
    ASSERT_EQ(0.0f, VE::Time::unscaledDeltaTime());
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    input.EndFrame();
    EXPECT_NEAR(175, scroll->get_velocity().x, 1e-2f);
    EXPECT_TRUE(std::isfinite(At().x));
    input.Release(0);
    Frame(0.05);
    EXPECT_GT(At().x, 40.0f);
    // Once released it coasts on.
    const float released = At().x;
    Frame(0.05);
    EXPECT_GT(At().x, released);
}

TEST_F(UIScrollRectTest, NormalisedPositionsReadAndWritten)
{
    MakeView(VE::Vector2(400, 600), UIC::ScrollRectMovementType::Elastic);
    EXPECT_NEAR(0.5f, scroll->get_horizontalNormalizedPosition(), 1e-5f);
    EXPECT_NEAR(0.5f, scroll->get_verticalNormalizedPosition(), 1e-5f);
    struct Case
    {
        VE::Vector2 value;
        VE::Vector2 at;
    };
    const Case cases[] = {
        {{0, 0}, {100, 200}}, {{1, 1}, {-100, -200}}, {{0.25f, 0.75f}, {50, -100}}, {{2, -1}, {-300, 600}},
        {{0.5f, 0.5f}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value.x);
        scroll->set_normalizedPosition(c.value);
        EXPECT_AT(c.at.x, c.at.y);
        EXPECT_NEAR(c.value.x, scroll->get_normalizedPosition().x, 1e-5f);
        EXPECT_NEAR(c.value.y, scroll->get_normalizedPosition().y, 1e-5f);
    }
    // Less than 0.01 away changes nothing, not even the speed; a NaN
    // value nothing either.
    scroll->set_velocity(VE::Vector2(30, 40));
    scroll->set_horizontalNormalizedPosition(0.50002f);
    EXPECT_EQ(30.0f, scroll->get_velocity().x);
    scroll->set_verticalNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(40.0f, scroll->get_velocity().y);
    EXPECT_AT(0, 0);
    // A real move drops the speed on its axis only.
    scroll->set_horizontalNormalizedPosition(0.0f);
    EXPECT_EQ(0.0f, scroll->get_velocity().x);
    EXPECT_EQ(40.0f, scroll->get_velocity().y);
}

TEST_F(UIScrollRectTest, ContentSmallerThanTheViewCountsAsTheViewPlacedByItsPivot)
{
    struct Case
    {
        float pivotX;
        float anchoredX;
        float normalised;
        float barSize;
    };
    // Content 100 wide in a view 200 wide: its box is the view's width,
    // moved by -100 x (pivot - 0.5).
    const Case cases[] = {
        {0.5f, 0, 0, 1},        // the box is the view: nothing lies left of it
        {0.5f, 20, 0, 0.9f},    // box from -80: the view's edge lies left
        {0.5f, -20, 1, 0.9f},   // box from -120: the view's edge lies right
        {0.0f, 0, 0, 0.5f},     // content 0 to 100, its box 0 to 200
        {1.0f, 0, 1, 0.5f},     // content -100 to 0, its box -200 to 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pivotX);
        SCOPED_TRACE(c.anchoredX);
        MakeView(VE::Vector2(100, 400), UIC::ScrollRectMovementType::Elastic);
        vx::Ref<UIC::Scrollbar> bar = Bar(UIC::ScrollbarDirection::LeftToRight);
        scroll->set_horizontalScrollbar(bar);
        scroll->Rebuild(UIC::CanvasUpdate::PostLayout);
        content->set_pivot(VE::Vector2(c.pivotX, 0.5f));
        content->set_anchoredPosition(VE::Vector2(c.anchoredX, 0));
        EXPECT_EQ(c.normalised, scroll->get_horizontalNormalizedPosition());
        scroll->set_inertia(false);
        Frame();
        EXPECT_NEAR(c.barSize, bar->get_size(), 1e-4f);
    }
}

TEST_F(UIScrollRectTest, ScrollbarsFollowTheContentAndMoveIt)
{
    MakeView(VE::Vector2(200, 400), UIC::ScrollRectMovementType::Clamped);
    vx::Ref<UIC::Scrollbar> bar = Bar(UIC::ScrollbarDirection::BottomToTop);
    scroll->set_verticalScrollbar(bar);
    scroll->set_horizontalScrollbar(Bar(UIC::ScrollbarDirection::LeftToRight));
    vx::Ref<ScrollListener> listener = Listen();
    scroll->Rebuild(UIC::CanvasUpdate::PostLayout);
    // The post-layout rebuild sizes them: a half of the height shows; the
    // content exactly as wide shows all.
    EXPECT_NEAR(0.5f, bar->get_size(), 1e-5f);
    EXPECT_NEAR(0.5f, bar->get_value(), 1e-5f);
    EXPECT_EQ(1.0f, scroll->get_horizontalScrollbar()->get_size());

    // The bar moves the content: 1 is the top end.
    struct Case
    {
        float value;
        float y;
    };
    const Case cases[] = {{1, -100}, {0, 100}, {0.25f, 50}, {0.25f, 50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        bar->set_value(c.value);
        EXPECT_AT(0, c.y);
    }
    Frame();
    EXPECT_EQ("moved 0 0.25", TakeNotes());
    Frame();
    EXPECT_EQ("", TakeNotes());

    // The content moves the bar, once a frame.
    scroll->OnScroll(Wheel(VE::Vector2(0, -30)));
    EXPECT_AT(0, 80);
    EXPECT_NEAR(0.25f, bar->get_value(), 1e-5f);
    Frame();
    EXPECT_NEAR(0.1f, bar->get_value(), 1e-5f);
    EXPECT_EQ("moved 0 0.1", TakeNotes());

    // A stepped bar sends its stepped value back, which moves the content
    // onto the step.
    bar->set_numberOfSteps(3);
    EXPECT_AT(0, 100);
    TakeNotes();
    scroll->OnScroll(Wheel(VE::Vector2(0, 60)));
    EXPECT_AT(0, 40);
    Frame();
    EXPECT_NEAR(0.5f, bar->get_value(), 1e-5f);
    EXPECT_AT(0, 0);

    // Unlinked, it no longer moves the content.
    scroll->set_verticalScrollbar(nullptr);
    bar->set_numberOfSteps(0);
    bar->set_value(1.0f);
    EXPECT_AT(0, 0);
    (void)listener;
}

TEST_F(UIScrollRectTest, AScrollbarDestroyedWhileLinked)
{
    MakeView(VE::Vector2(200, 400), UIC::ScrollRectMovementType::Elastic);
    vx::Ref<UIC::Scrollbar> bar = Bar(UIC::ScrollbarDirection::BottomToTop);
    scroll->set_verticalScrollbar(bar);
    Listen();
    scroll->Rebuild(UIC::CanvasUpdate::PostLayout);
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(bar->get_gameObject()));
    // The scroll rect carries on without it.
    scroll->OnScroll(Wheel(VE::Vector2(0, -30)));
    scroll->set_inertia(false);
    Frame();
    EXPECT_EQ("moved 0 0.35", TakeNotes());
    EXPECT_EQ(std::vector<std::string>{}, log.Lines());
    // Replaced, the new bar is linked; disabled, the scroll rect lets go.
    vx::Ref<UIC::Scrollbar> next = Bar(UIC::ScrollbarDirection::BottomToTop);
    scroll->set_verticalScrollbar(next);
    next->set_value(0.0f);
    EXPECT_AT(0, 100);
    scroll->set_enabled(false);
    next->set_value(1.0f);
    EXPECT_AT(0, 100);
    scroll->set_enabled(true);
    next->set_value(0.5f);
    EXPECT_AT(0, 0);
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(next->get_gameObject()));
    scroll->set_enabled(false);
    scroll->set_verticalScrollbar(nullptr);
    EXPECT_EQ(std::vector<std::string>{}, log.Lines());
}

TEST_F(UIScrollRectTest, AChangeListenerThatDestroysTheScrollRect)
{
    MakeView(VE::Vector2(200, 400), UIC::ScrollRectMovementType::Unrestricted);
    scroll->set_verticalScrollbar(Bar(UIC::ScrollbarDirection::BottomToTop));
    vx::Ref<ScrollListener> listener = Listen();
    listener->destroyOnChange = view->get_gameObject();
    scroll->set_inertia(false);
    scroll->OnScroll(Wheel(VE::Vector2(0, -50)));
    Frame();
    EXPECT_EQ("moved 0 0.25", TakeNotes());
    EXPECT_FALSE(scroll);
    EXPECT_EQ(std::vector<std::string>{}, log.Lines());
    Frame();
    EXPECT_EQ("", TakeNotes());
}

TEST_F(UIScrollRectTest, ZeroAndNaNSizesMoveNothingToNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A view of no width: the rubber band has no room, and the scrollbar
    // shows all.
    MakeView(VE::Vector2(400, 400), UIC::ScrollRectMovementType::Elastic, VE::Vector2(0, 0));
    vx::Ref<UIC::Scrollbar> bar = Bar(UIC::ScrollbarDirection::LeftToRight);
    scroll->set_horizontalScrollbar(bar);
    scroll->Rebuild(UIC::CanvasUpdate::PostLayout);
    EXPECT_EQ(0.0f, bar->get_size());
    content->set_anchoredPosition(VE::Vector2(300, 0));
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_TRUE(std::isfinite(At().x));
    EXPECT_NEAR(200.0f, At().x, 0.5f);

    // Content of no size in a view: it counts as the view, the bar full.
    MakeView(VE::Vector2(0, 0), UIC::ScrollRectMovementType::Elastic);
    bar = Bar(UIC::ScrollbarDirection::LeftToRight);
    scroll->set_horizontalScrollbar(bar);
    scroll->Rebuild(UIC::CanvasUpdate::PostLayout);
    EXPECT_EQ(1.0f, bar->get_size());
    scroll->set_normalizedPosition(VE::Vector2(0.3f, 0.7f));
    EXPECT_AT(0, 0);

    // A NaN content size and NaN settings from data leave the content
    // where it was and the speed at rest.
    MakeView(VE::Vector2(nan, 400), UIC::ScrollRectMovementType::Elastic);
    scroll->set_velocity(VE::Vector2(100, 0));
    scroll->set_decelerationRate(nan);
    Frame();
    EXPECT_AT(0, 0);
    EXPECT_EQ(0.0f, scroll->get_velocity().x);
    scroll->OnScroll(Wheel(VE::Vector2(5, 0)));
    EXPECT_TRUE(std::isfinite(At().x));
    scroll->set_elasticity(nan);
    content->set_anchoredPosition(VE::Vector2(0, 150));
    Frame();
    EXPECT_TRUE(std::isfinite(At().y));
}

TEST_F(UIScrollRectTest, AfterBeingDisabledTheFirstUseForcesTheLayout)
{
    MakeView(VE::Vector2(200, 400), UIC::ScrollRectMovementType::Elastic);
    vx::Ref<UIC::Scrollbar> bar = Bar(UIC::ScrollbarDirection::BottomToTop);
    scroll->set_verticalScrollbar(bar);
    scroll->set_enabled(false);
    scroll->set_enabled(true);
    bar->set_size(0.9f);
    // The wheel comes before the next layout pass: it runs it first, so
    // the bar is sized.
    scroll->OnScroll(Wheel(VE::Vector2(0, 0)));
    EXPECT_NEAR(0.5f, bar->get_size(), 1e-5f);
    // Once rebuilt, a wheel does not force another pass.
    bar->set_size(0.9f);
    scroll->OnScroll(Wheel(VE::Vector2(0, 0)));
    EXPECT_NEAR(0.9f, bar->get_size(), 1e-5f);
}
}
}
