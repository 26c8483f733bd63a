// Layout in design units and hit tests at 960 x 640, 1024 x 768 and
// 1136 x 640, the press-and-hold repeat timeline, the texture and text
// drawing helpers as the GUI receives them, and pixel composition and
// point movers on CPU pixel arrays.
#include "ScreenKitTestSupport.h"

#include <cmath>

#include "Game/PubF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/GUI.h"

using VexelEngine::Color;
using VexelEngine::Rect;
using VexelEngine::Vector2;
using VexelEngine::Vector3;

namespace
{
// ---- Layout ----------------------------------------------------------------------

TEST_F(ScreenKitTest, LayoutNumbersOnThreeScreens)
{
    // One value goes through both axes, so left is what ALeft and AWidth must give and top what
    // ATop and AHeight must give.
    struct Case
    {
        int32_t width, height;
        float value;
        float left, top;
    };
    // Each axis scales on its own, value / 960 * width and value / 640 * height. For 856 at 1136 x
    // 640 that gives 1012.9333 across, while the height equals the design height and leaves 856
    // down.
    const Case cases[] = {
        {960, 640, 480, 480, 480},         {960, 640, 100.3f, 100.3f, 100.3f}, {1024, 768, 480, 512, 576},
        {1024, 768, 320, 341.33334f, 384}, {1024, 768, 100, 106.666664f, 120}, {1136, 640, 480, 568, 480},
        {1136, 640, 856, 1012.9333f, 856}, {1136, 640, 104, 123.06667f, 104},
    };
    for (const Case& c : cases)
    {
        Screen(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " value " + std::to_string(c.value));
        EXPECT_FLOAT_EQ(PubF::ALeft(c.value), c.left);
        EXPECT_FLOAT_EQ(PubF::AWidth(c.value), c.left);
        EXPECT_FLOAT_EQ(PubF::ATop(c.value), c.top);
        EXPECT_FLOAT_EQ(PubF::AHeight(c.value), c.top);
    }
    // On the design screen the value comes back bit for bit.
    Screen(960, 640);
    // This sum has no exact float value, so a detour through scaling could lose its last bit.
    // EXPECT_EQ tolerates no such difference, whereas EXPECT_FLOAT_EQ would hide it.
    const float odd = 0.1f + 0.2f;
    EXPECT_EQ(PubF::ALeft(odd), odd);
    EXPECT_EQ(PubF::ATop(odd), odd);
    // 1024 x 768: 480, 320 -> 512, 384; 100 -> 106.666664 unsnapped.
    Screen(1024, 768);
    // The exact compare also fixes the order of operations, divide by 960 first and multiply
    // after. Another order may round differently in the last bit.
    EXPECT_EQ(PubF::ALeft(100), 100.0f / 960.0f * 1024.0f);
    Screen(1136, 640);
    // 856 + 104 is 960, so the column must end exactly at the right screen edge: 1012.9333 +
    // 123.06667 = 1136.
    const Rect column = PubF::ARect(856, 0, 104, 640);
    EXPECT_FLOAT_EQ(column.m_XMin, 1012.9333f);
    EXPECT_FLOAT_EQ(column.m_YMin, 0);
    EXPECT_FLOAT_EQ(column.m_Width, 123.06667f);
    EXPECT_FLOAT_EQ(column.m_Height, 640);
}

TEST_F(ScreenKitTest, HitTestsAreStrictOnEveryEdgeOnEveryScreen)
{
    for (const auto& size : {std::pair{960, 640}, std::pair{1024, 768}, std::pair{1136, 640}})
    {
        Screen(size.first, size.second);
        const Rect r = PubF::ARect(689, 488, 125, 53);
        // The edges come from the scaled rectangle's own floats, not from design numbers, so the
        // edge points below lie on the border without a rounding gap.
        const float left = r.m_XMin, right = r.m_XMin + r.m_Width, top = r.m_YMin, bottom = r.m_YMin + r.m_Height;
        const float cx = left + r.m_Width / 2, cy = top + r.m_Height / 2;
        struct Case
        {
            float x, y;
            bool inside;
        };
        // A point on any of the four edges counts as outside, and 0.01 pixels further in already
        // counts as inside. Two buttons that share an edge therefore never both react to a point
        // on it.
        const Case cases[] = {{cx, cy, true},           {left, cy, false},  {right, cy, false},
                              {cx, top, false},         {cx, bottom, false}, {left + 0.01f, cy, true},
                              {right - 0.01f, cy, true}, {-100, -100, false}};
        for (const Case& c : cases)
        {
            EXPECT_EQ(PubF::isButtonDown(r, c.x, c.y), c.inside) << size.first << " at " << c.x << "," << c.y;
            EXPECT_EQ(PubF::isMouseOver(r, c.x, c.y), c.inside);
        }
    }
}

TEST_F(ScreenKitTest, OneReleaseFiresAButtonOncePerName)
{
    // The two rectangles overlap at 60, 60, so only the name tells the buttons apart in the calls
    // below.
    const Rect a = PubF::ARect(0, 0, 100, 100), b = PubF::ARect(50, 50, 100, 100);
    EXPECT_TRUE(PubF::isButtonUp(a, 60, 60, "ButA", 0));
    EXPECT_FALSE(PubF::isButtonUp(a, 60, 60, "ButA", 0));
    // This hit replaces the remembered ButA with ButB, which is why ButA can fire again in the
    // next call.
    EXPECT_TRUE(PubF::isButtonUp(b, 60, 60, "ButB", 0));
    // Only the last name is remembered.
    EXPECT_TRUE(PubF::isButtonUp(a, 60, 60, "ButA", 0));
    // Outside: false, nothing remembered.
    EXPECT_FALSE(PubF::isButtonUp(b, 10, 10, "ButB", 0));
    // The miss on ButB must neither store its own name nor clear the old one. Otherwise the same
    // release could fire ButA a second time.
    EXPECT_EQ(PubF::gButUpLastStr.ToUTF8(), "ButA");
}

// isButton keeps its stage and waiting time in PubF's static state between calls, so the order of
// the calls and the time each one passes decide the result.
TEST_F(ScreenKitTest, HeldButtonRepeatTimeline)
{
    const Rect r = PubF::ARect(100, 100, 100, 100);
    std::vector<int> fired;
    // Calls 100 ms apart, each passing the 100 ms of its frame.
    for (int t = 0; t <= 3000; t += 100)
        if (PubF::isButton(r, 150, 150, "ButUp", 100))
            fired.push_back(t);
    // The press fires at once, then after gaps of 900, 800 and 800 ms, and from 2600 on every call
    // fires. That makes 9 of the 31 calls.
    std::vector<int> expected = {0, 900, 1700, 2500};
    for (int t = 2600; t <= 3000; t += 100)
        expected.push_back(t);
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(PubF::gButStatus, 4);
    // Another button restarts at once at stage 1.
    EXPECT_TRUE(PubF::isButton(PubF::ARect(300, 100, 100, 100), 350, 150, "ButDown", 100));
    EXPECT_EQ(PubF::gButStatus, 1);
    // The second call with the same name has to wait again, so the fast repeat reached by ButUp
    // does not carry over to ButDown.
    EXPECT_FALSE(PubF::isButton(PubF::ARect(300, 100, 100, 100), 350, 150, "ButDown", 100));
    // Outside the rectangle: no state changes.
    const float interval = PubF::gButInterval;
    // This call passes another name and 100 ms, yet as a miss it must not add that time to the
    // wait of the button being held.
    EXPECT_FALSE(PubF::isButton(r, 10, 10, "ButUp", 100));
    EXPECT_EQ(PubF::gButInterval, interval);
}

// ---- Texture drawing ---------------------------------------------------------

TEST_F(ScreenKitTest, PicturesAreDrawnAtTheirOwnSizeScaledToTheScreen)
{
    Screen(1136, 640);
    const auto bar = kit::Picture(104, 571);
    // The null picture must be skipped without a draw, which is why only two draws are expected
    // from three calls.
    Repaint([&] {
        PubF::DrawSimpleTexture(bar, 856, 0);
        PubF::DrawSimpleTexture2(bar, 10, 20);
        PubF::DrawSimpleTexture(nullptr, 0, 0);
    });
    const auto draws = Draws("texture");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0].position.m_XMin, 1012.9333f);
    EXPECT_FLOAT_EQ(draws[0].position.m_Width, 123.06667f);
    EXPECT_FLOAT_EQ(draws[0].position.m_Height, 571);
    // DrawSimpleTexture2 takes its numbers as screen pixels. Scaled like the first picture, 10
    // would have become 11.83 and 104 would have become 123.07.
    EXPECT_FLOAT_EQ(draws[1].position.m_XMin, 10);
    EXPECT_FLOAT_EQ(draws[1].position.m_Width, 104);
}

TEST_F(ScreenKitTest, BarRatiosAndClippedBars)
{
    EXPECT_FLOAT_EQ(PubF::CalBarRatio(5, 10), 0.5f);
    EXPECT_FLOAT_EQ(PubF::CalBarRatio(15, 10), 1);
    EXPECT_FLOAT_EQ(PubF::CalBarRatio(-3, 10), 0);
    // As a float division 5 / 0 is infinite and would clamp to a full bar, so a maximum of zero
    // needs its own answer of 0.
    EXPECT_FLOAT_EQ(PubF::CalBarRatio(5, 0), 0);
    EXPECT_FLOAT_EQ(PubF::CalBarRatio(5, -2), 0);
    // Comparisons with NaN are false, so a plain clamp could let it through. The bar must come out
    // empty instead.
    EXPECT_FLOAT_EQ(PubF::CalBarRatio(std::nanf(""), 10), 0);
    Screen(1920, 1280);
    const auto bar = kit::Picture(200, 20);
    struct Case
    {
        float w, h;
        float groupWidth, groupHeight;
    };
    // A width ratio of 0.333 gives 66.6 of 200, cut to 66 and so 132 pixels here. 1.7 is held at
    // the full 200 and -1 at 0, while the height ratio of -0.5 still expects the full 20.
    const Case cases[] = {{0.333f, 1, 66, 20}, {1.7f, 1, 200, 20}, {0.5f, -0.5f, 100, 20}, {-1, 1, 0, 20}};
    for (const Case& c : cases)
    {
        guitest::GUIState().draws.clear();
        kit::Groups().clear();
        Repaint([&] { PubF::DrawSimpleTexturePartial(bar, 10, 10, c.w, c.h); });
        const auto draws = Draws("texture");
        // One draw is expected even for the ratio of -1, where the group is 0 wide and nothing of
        // the picture shows.
        ASSERT_EQ(draws.size(), 1u);
        // The picture keeps its full scale inside the group.
        EXPECT_FLOAT_EQ(draws[0].position.m_Width, 400);
        // Positions inside a group are relative to it. The offset of 10 is carried by the group,
        // as 20 pixels, and must not be added again here.
        EXPECT_FLOAT_EQ(draws[0].position.m_XMin, 0);
        EXPECT_TRUE(guitest::GUIState().clipOffsets.empty());
        ASSERT_EQ(kit::Groups().size(), 1u);
        // Truncated in design units, then scaled (x2 on this screen).
        EXPECT_FLOAT_EQ(kit::Groups()[0].m_Width, c.groupWidth * 2);
        EXPECT_FLOAT_EQ(kit::Groups()[0].m_Height, c.groupHeight * 2);
        EXPECT_FLOAT_EQ(kit::Groups()[0].m_XMin, 20);
    }
}

TEST_F(ScreenKitTest, PulseFadesInAndOutAndRestartsAtANewPlace)
{
    const auto button = kit::Picture(50, 50);
    std::vector<float> alphas;
    // Draws are cleared for each frame so that at(0) is the current one. Alpha is read back in
    // steps of 1/255, which the tolerance of 0.01 below covers.
    const auto frame = [&](float elapsed, int32_t left) {
        guitest::GUIState().draws.clear();
        Repaint([&] { PubF::DrawTextureShrink(button, elapsed, left, 100, 1, 3); });
        alphas.push_back(float(Draws("texture").at(0).color.a) / 255.0f);
        // The fade must not stay in the GUI colour, or whatever is drawn next would be faded too.
        EXPECT_FLOAT_EQ(VexelEngine::GUI::color().a, 1.0f);
    };
    // Alpha moves by elapsed * 2 / 1000 at speed 1: 0, then 0.5, then 1. The next 125 ms would
    // reach 1.25, so alpha is held at 1 and the direction turns, and the following 125 ms bring it
    // down to 0.75.
    frame(0, 100);      // new place: invisible
    frame(250, 100);    // speed 1: factor 2
    frame(250, 100);    // full
    frame(125, 100);    // past full: turns
    frame(125, 100);    // falling
    frame(0, 200);      // another place: restarts invisible
    EXPECT_NEAR(alphas[0], 0, 0.01);
    EXPECT_NEAR(alphas[1], 0.5, 0.01);
    EXPECT_NEAR(alphas[2], 1, 0.01);
    EXPECT_NEAR(alphas[3], 1, 0.01);
    EXPECT_NEAR(alphas[4], 0.75, 0.01);
    EXPECT_NEAR(alphas[5], 0, 0.01);
    // The last argument is an index into remembered state, and 11 lies past its end, so the call
    // throws instead of drawing.
    EXPECT_THROW(Repaint([&] { PubF::DrawTextureShrink(button, 0, 0, 0, 1, 11); }), vx::IndexOutOfRangeException);
}

TEST_F(ScreenKitTest, RotationReducesOnceAndKeepsTheGaugeSquare)
{
    Screen(1136, 640);
    const auto gauge = kit::Picture(60, 100);
    float angle = 0;
    Repaint([&] { angle = PubF::DrawTextureRotate(gauge, 480, 242, 370); });
    EXPECT_FLOAT_EQ(angle, 10);
    // At most one turn of 360 is taken off, so 725 gives 365 and not 5. Negative angles such as
    // -30 pass through unchanged.
    Repaint([&] { angle = PubF::DrawTextureRotate(gauge, 480, 242, 725); });
    EXPECT_FLOAT_EQ(angle, 365);
    Repaint([&] { angle = PubF::DrawTextureRotate(gauge, 480, 242, -30); });
    EXPECT_FLOAT_EQ(angle, -30);
    // With no picture the angle comes back as given, 400 and not 40, and nothing is drawn.
    Repaint([&] { angle = PubF::DrawTextureRotate(nullptr, 480, 242, 400); });
    EXPECT_FLOAT_EQ(angle, 400);
    // The draws of all the repaints above add up, so draws[0] belongs to the call with 370.
    const auto draws = Draws("texture");
    ASSERT_EQ(draws.size(), 3u);
    // Pivot (568, 242); the side is the height on the vertical scale.
    EXPECT_FLOAT_EQ(draws[0].position.m_Width, 100);
    EXPECT_FLOAT_EQ(draws[0].position.m_Height, 100);
    EXPECT_FLOAT_EQ(draws[0].position.m_XMin, 518);
    EXPECT_FLOAT_EQ(draws[0].position.m_YMin, 192);
    // The matrix is turned back (to rounding: the pivot is 568 pixels out).
    Repaint([] {
        const VexelEngine::Matrix4x4 m = VexelEngine::GUI::matrix();
        const float identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The cells are listed column by column, so a failing index i stands for row i % 4 and
        // column i / 4.
        const float seen[] = {m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31,
                              m.m02, m.m12, m.m22, m.m32, m.m03, m.m13, m.m23, m.m33};
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(seen[i], identity[i], 1e-3) << i;
    });
}

TEST_F(ScreenKitTest, FrameAnimationTimeline)
{
    // The widths 10, 11 and 12 mark the frames, so the drawn width minus 10 tells which frame was
    // shown.
    std::vector<vx::Ref<vx::ScriptObject>> frames = {kit::Picture(10, 10), kit::Picture(11, 10), kit::Picture(12, 10)};
    auto list = vx::New<GameArray>();
    auto times = vx::New<GameArray>();
    for (const auto& f : frames)
    {
        list->Add(f);
        times->Add(vx::Variant(100.0).ToObject());
    }
    // The animation state sits in arrays shared by all callers, one slot per index. Zeroing slots
    // 0 to 10 keeps earlier calls from shifting the timeline.
    for (int32_t c = 0; c < 11; ++c)
    {
        (*PubF::gDATTop)[c] = (*PubF::gDATLeft)[c] = (*PubF::gDATTexNo)[c] = (*PubF::gDATUpDown)[c] = 0;
        (*PubF::gDATInterval)[c] = 0;
    }
    std::vector<int> shown;
    const auto call = [&](bool oneWay) {
        guitest::GUIState().draws.clear();
        Repaint([&] { PubF::DrawAnimationTex(list, times, 40, oneWay, 354, 53, 0); });
        shown.push_back(int(Draws("texture").at(0).position.m_Width) - 10);
    };
    // The stored time is 40, 80 and 120 after the first three calls, so the fourth finds it above
    // 100, moves to frame 1 and starts again from 0. The twelfth call wraps from frame 2 to frame
    // 0.
    for (int i = 0; i < 12; ++i)
        call(true);
    // Frames of 100 ms shown by calls of 40 ms: three calls, then the
    // advancing call adds no time, so each later frame takes four.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0}));
    // Back and forth: 0 1 2 1 0 1 ...
    shown.clear();
    (*PubF::gDATTop)[0] = -1;
    (*PubF::gDATInterval)[0] = 0;
    // The -1 matches no position passed here, so the slot restarts at frame 0. Advances fall on
    // calls 4, 8, 12, 16, 20 and 24, so 24 calls are just enough to reach frame 2 a second time.
    for (int i = 0; i < 24; ++i)
        call(false);
    std::vector<int> order;
    // Runs of the same frame are folded into one entry, so this part checks the order of the
    // frames and not how long each one stays.
    for (int v : shown)
        if (order.empty() || order.back() != v)
            order.push_back(v);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 1, 0, 1, 2}));
    // A list that shrank below the remembered frame restarts at 0.
    (*PubF::gDATTexNo)[0] = 2;
    auto shorter = vx::New<GameArray>();
    shorter->Add(frames[0]);
    shorter->Add(frames[1]);
    guitest::GUIState().draws.clear();
    // The position is unchanged and no time passes, so only the shorter list can cause the
    // restart. Index 2 would be past the end of its two frames.
    Repaint([&] { PubF::DrawAnimationTex(shorter, times, 0, true, 354, 53, 0); });
    EXPECT_EQ(int(Draws("texture").at(0).position.m_Width), 10);
}

// ---- Text ------------------------------------------------------------------------

TEST_F(ScreenKitTest, TextLandsOnItsDesignRectangleWithTheFontScale)
{
    Repaint([] {
        PubF::DrawText("Hello", 100, 50, 200, 40, Vector3(1, 1, 0), Color(1, 0, 0, 1), Color(1, 1, 1, 1), 4);
    });
    auto labels = Draws("label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "Hello");
    EXPECT_FLOAT_EQ(labels[0].position.m_XMin, 100);
    EXPECT_FLOAT_EQ(labels[0].position.m_Width, 200);
    // A 1920 x 1280 screen with font (1.5, 1.5, 2): the label rectangle
    // divided by the font scale, the matrix at twice the font scale.
    Screen(1920, 1280);
    guitest::GUIState().draws.clear();
    VexelEngine::Matrix4x4 during;
    Repaint([&] {
        // 90, 60 and 300 divided by 1.5 give 60, 40 and 200. The matrix scale of 2 * 1.5 = 3 then
        // puts the left edge at 180 pixels, which is 90 design units on this screen.
        PubF::DrawText("Big", 90, 60, 300, 30, Vector3(1.5f, 1.5f, 2), Color(1, 0, 0, 1), Color(1, 1, 1, 1), 4);
        // This is read after DrawText has returned but within the same repaint, so it shows the
        // matrix that later draws would get.
        during = VexelEngine::GUI::matrix();
    });
    labels = Draws("label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_FLOAT_EQ(labels[0].position.m_XMin, 60);
    EXPECT_FLOAT_EQ(labels[0].position.m_YMin, 40);
    EXPECT_FLOAT_EQ(labels[0].position.m_Width, 200);
    EXPECT_TRUE(during.isIdentity());  // put back afterwards
}

TEST_F(ScreenKitTest, DimmedScreensDrawEveryTextInTheDimColour)
{
    const Color red(1, 0, 0, 1), dim(0.3f, 0.3f, 0.3f, 1), white(1, 1, 1, 1);
    Color seen;
    Repaint([&] {
        PubF::DrawText("x", 0, 0, 10, 10, Vector3(1, 1, 0), red, dim, 4);
        // The second colour is still set in the GUI after the call, and the red text colour must
        // not appear there.
        seen = VexelEngine::GUI::color();
    });
    EXPECT_EQ(seen, dim);
    Repaint([&] {
        PubF::DrawText("x", 0, 0, 10, 10, Vector3(1, 1, 0), red, white, 4);
        seen = VexelEngine::GUI::color();
    });
    EXPECT_EQ(seen, white);
}

TEST_F(ScreenKitTest, NamesDropTheirLanguageDigit)
{
    TxtF::Init_Font(1);
    struct Case
    {
        const char* stored;
        const char* shown;
    };
    // The first character is dropped whatever it is, so a name stored without a digit loses a
    // letter, as Thunder does. The rest must arrive byte for byte, angle brackets included.
    const Case cases[] = {{"3\xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x82\xE3\x81\x84"},
                          {"2Swift", "Swift"},
                          {"2<unknown>", "<unknown>"},
                          {"Thunder", "hunder"},
                          {"", ""}};
    for (const Case& c : cases)
    {
        guitest::GUIState().draws.clear();
        Repaint([&] { PubF::DrawName(c.stored, 10, 10, 200, 40, 2, Color(1, 1, 1, 1), Color(1, 1, 1, 1), 3); });
        const auto labels = Draws("label");
        // The empty name has no character to drop and still draws one label, with empty text.
        ASSERT_EQ(labels.size(), 1u) << c.stored;
        EXPECT_EQ(labels[0].text, c.shown);
    }
}

TEST_F(ScreenKitTest, WrappedTextLeavesWrappingOff)
{
    Repaint([] {
        PubF::DrawTextWrap("long text", 0, 0, 100, 100, Vector3(1, 1, 0), Color(1, 1, 1, 1), Color(1, 1, 1, 1), 0);
        // The label style belongs to the skin and is shared, so wrapping left on would also break
        // the lines of labels drawn later.
        EXPECT_FALSE(VexelEngine::GUI::skin()->label()->wordWrap());
    });
}

// ---- Point movers (the texture composition is tested on engine textures) ----

TEST(PubFCompose, VectorMoveArrivesAndStays)
{
    Vector2 p(0, 0);
    for (int step = 1; step <= 12; ++step)
    {
        // The result is fed back in as the current point. 100 of 1000 ms is a tenth of the way, 10
        // across and -5 down per step, so step 10 arrives and steps 11 and 12 must not overshoot.
        p = PubF::VectorMove(Vector2(0, 0), Vector2(100, -50), p, 1000, 100);
        const float x = step >= 10 ? 100 : 10.0f * float(step);
        EXPECT_NEAR(p.x, x, 1e-4) << step;
        EXPECT_NEAR(p.y, -x / 2, 1e-4) << step;
    }
    // An axis whose start and end agree jumps to the start.
    p = PubF::VectorMove(Vector2(0, 641), Vector2(0, 380), Vector2(7, 641), 200, 50);
    // The current x of 7 is discarded, as the axis has no distance to travel.
    EXPECT_FLOAT_EQ(p.x, 0);
    // The y axis still moves in the same call: 50 of 200 ms covers a quarter of the 261 units,
    // giving 575.75.
    EXPECT_FLOAT_EQ(p.y, 641 - 261 * 50 / 200.0f);
}

TEST(PubFCompose, PointShortOfATarget)
{
    struct Case
    {
        int64_t distance;
        float x;
    };
    // The distance is measured back from the second point along the line, so 3 gives 10 - 3 = 7
    // and 0 gives the target itself. It is not limited to the segment: 12 ends up behind the
    // start, at -2.
    for (const Case& c : {Case{3, 7}, Case{0, 10}, Case{12, -2}, Case{10, 0}})
    {
        const Vector3 p = PubF::MovePointBetweenVector(Vector3(0, 0, 0), Vector3(10, 0, 0), c.distance);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, 0);
    }
}
}  // namespace
