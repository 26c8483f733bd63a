// Lens flares: the texture layouts, flare slots and camera registration,
// the visibility fade with its occlusion ray, and flares drawn as pixels on
// both OpenGL ES devices while they fade in and out.
#include <gtest/gtest.h>

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/MaterialHelpers.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/RaycastHit.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"

namespace
{
// GetFlareImageRect writes two pairs, each from its high edge to its low one, and the second pair
// counts down from 1. Layout 4, image 5 shows it on a 3 by 3 grid: 5 = 1 * 3 + 2 is column 2, so 1
// to 2/3, and row 1, so 2/3 to 1/3, each edge pulled in by h.
TEST(FlareLayoutTest, ImageRectanglesOfEachLayout)
{
    struct Case
    {
        int layout, image;
        float rect[4];
    };
    const float h = 0.01f;
    // Layout 1 is the irregular one: its images 0 to 2 keep a plain 0 as the second value and an
    // uninset third value, while its images 3 and 10 are inset on all four edges like those of the
    // other layouts.
    const Case cases[] = {
        {0, 0, {1 - h, h, 1 - h, 0.5f + h}},
        {0, 1, {0.5f - h, h, 0.5f - h, 0.25f + h}},
        {0, 2, {1 - h, 0.5f + h, 0.5f - h, 0.25f + h}},
        {0, 4, {1 - h, 0.5f + h, 0.25f - h, h}},
        {1, 0, {1 - h, 0, 1, 0.5f + h}},
        {1, 1, {0.5f - h, 0, 0.5f, 0.25f + h}},
        {1, 2, {0.5f - h, 0, 0.25f, h}},
        {1, 3, {0.75f - h, 0.5f + h, 0.5f - h, 0.375f + h}},
        {1, 10, {1 - h, 0.75f + h, 0.125f - h, h}},
        {3, 0, {0.5f - h, h, 1 - h, 0.5f + h}},
        {3, 3, {1 - h, 0.5f + h, 0.5f - h, h}},
        {4, 5, {1 - h, 2 / 3.0f + h, 2 / 3.0f - h, 1 / 3.0f + h}},
    };
    for (const Case& c : cases)
    {
        float rect[4];
        GetFlareImageRect(c.layout, c.image, h, h, rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rect[i], c.rect[i], 1e-6f) << c.layout << " " << c.image << " " << i;
    }
}

// The engine's class list carries the flare and halo classes under their
// stored ids, so stored scenes holding them load.
TEST(FlareClassRegistrationTest, TheEnginesClassListHoldsTheFlareAndHaloClasses)
{
    CameraObjectModel objects;
    objects.Start();
    struct Case
    {
        int classID;
        const char* name;
        int baseClassID;
    };
    const Case cases[] = {
        {Flare::kClassID, "Flare", NamedObject::kClassID},
        {FlareLayer::kClassID, "FlareLayer", Behaviour::kClassID},
        {HaloManager::kClassID, "HaloManager", LevelGameManager::kClassID},
    };
    for (const Case& c : cases)
    {
        // An assertion, because the checks after it only mean something once the class id is
        // known. They cover both directions, id to name and name to id, and the base class.
        ASSERT_NE(nullptr, Object::ClassIDToRTTI(c.classID)) << c.name;
        EXPECT_EQ(c.name, Object::ClassIDToString(c.classID));
        EXPECT_EQ(c.baseClassID, Object::GetSuperClassID(c.classID)) << c.name;
        EXPECT_EQ(c.classID, Object::StringToClassID(c.name));
    }
    objects.Stop();
}

// Answers every single ray with the preset blocked flag and records what it was asked. The
// RaycastHit is left unfilled, so a test can only rely on the returned bool. Batched rays report
// no hits and are not counted in calls.
class FakeRaycast : public IRaycast
{
public:
    int BatchIntersect(const BatchedRaycast*, BatchedRaycastResult*, int, uint32_t, bool) const override { return 0; }
    bool Raycast(const Ray& ray, float distance, int layerMask, RaycastHit&) override
    {
        lastRay = ray;
        lastDistance = distance;
        lastMask = layerMask;
        ++calls;
        return blocked;
    }
    bool blocked = false;
    Ray lastRay;
    float lastDistance = 0.0f;
    int lastMask = 0;
    int calls = 0;
};

class FlareTest : public RenderLoopDeviceTest
{
protected:
    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base SetUp still
        // returns here. Without this check the lines below would go on to use a device that may
        // not exist.
        if (HasFatalFailure())
            return;
        RegisterDataShader("Internal-Flare.shader");
        m_Camera = &m_Objects.MakeCamera("camera");
        // RenderFlares takes no camera argument, so the current camera has to be set before a test
        // calls it directly. The projection matrix below is set by hand for the same reason: no
        // camera pass runs first to do it.
        GetRenderManager().SetCurrentCamera(m_Camera);
        RenderTexture::SetActive(nullptr);
        Device().SetProjectionMatrix(m_Camera->GetProjectionMatrix());
        Fill(nullptr, 0, 0, 0);
        SetRaycastInterface(&m_Raycast);
    }
    void TearDown() override
    {
        // The interface points at a member of this fixture, so it is cleared before the fixture
        // dies. The manager goes next, while the base fixture's objects and device still stand; a
        // manager kept alive would also hand the next test handles that do not start at 0.
        SetRaycastInterface(nullptr);
        FlareManager::CleanupClass();
        RenderLoopDeviceTest::TearDown();
    }
    // A flare of one white sprite of the given size at the centre of the
    // flare's axis offset 0 (at the light).
    Flare* MakeFlare(float size, ColorRGBAf color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f))
    {
        Flare* flare = m_Objects.Make<Flare>();
        FlareSprite sprite;
        sprite.size = size;
        sprite.color = color;
        flare->sprites.push_back(sprite);
        // With a white texture the pixel drawn is the sprite's colour times the flare's
        // brightness, which lets the tests work out expected pixels by hand.
        flare->flareTexture = builtintex::GetWhiteTexture();
        return flare;
    }
    // The flare gets a fade speed of 3 and an ignored layer mask of 6, which is bits 1 and 2. The
    // expected frame counts, the ray mask ~6 and the layer cases in the tests all follow from
    // these two values, so changing them here means changing those too.
    int AddFlare(Flare* flare, const Vector3f& position, unsigned layers = 1, bool infinite = false)
    {
        FlareManager& manager = FlareManager::Get();
        const int handle = manager.AddFlare();
        manager.UpdateFlare(handle, flare, position, infinite, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, layers, 6);
        return handle;
    }
    // The manager keeps brightness values only for cameras added to it. Until this is called
    // GetBrightness gives -1 for the camera and no flare is drawn for it.
    void StartLayer()
    {
        FlareManager::Get().AddCamera(*m_Camera);
    }

    Camera* m_Camera = nullptr;
    FakeRaycast m_Raycast;
};

// The camera is added before the flares, so its list of brightness values has to grow with each
// new slot: slots 2 and 3 must read 0 (dark), not -1 (camera not known).
TEST_P(FlareTest, SlotsAreReusedAndCamerasKeepOneBrightnessPerSlot)
{
    FlareManager& manager = FlareManager::Get();
    StartLayer();
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 1);
    EXPECT_EQ(manager.AddFlare(), 2);
    EXPECT_EQ(manager.GetBrightness(*m_Camera, 2), 0.0f);
    // This refers to an entry in the manager's list, so it is read only before the later AddFlare
    // calls, which may grow the list and move its entries.
    const FlareManager::FlareEntry& fresh = manager.GetFlares()[2];
    EXPECT_EQ(fresh.layers, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.ignoredLayers, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);
    EXPECT_FALSE(fresh.infinite);
    // Deleting only marks the slot as unused, so the handles of later flares stay valid. The next
    // flare takes the freed slot 1, and the one after that is appended as slot 3.
    manager.DeleteFlare(1);
    EXPECT_FALSE(manager.GetFlares()[1].used);
    EXPECT_EQ(manager.AddFlare(), 1);
    EXPECT_EQ(manager.AddFlare(), 3);
    EXPECT_EQ(manager.GetBrightness(*m_Camera, 3), 0.0f);
    manager.RemoveCamera(*m_Camera);
    EXPECT_EQ(manager.GetBrightness(*m_Camera, 0), -1.0f);
    // Out-of-range handles change nothing.
    manager.DeleteFlare(-1);
    manager.DeleteFlare(17);
    manager.UpdateFlare(17, nullptr, Vector3f::zero, false, 1, ColorRGBAf(1, 1, 1, 1), 1, 1, 0);
    EXPECT_EQ(manager.GetFlares().size(), 4u);
}

// The step per update is fade speed times elapsed time, 3 * 1/30 = 0.1, so ten updates reach 1.
// Fading out runs at half that rate, 0.05 per update, and takes twenty.
TEST_P(FlareTest, FadesInInTenFramesAndOutInTwenty)
{
    StartLayer();
    const int handle = AddFlare(MakeFlare(10.0f), Vector3f(0, 0, 10));
    FlareManager& manager = FlareManager::Get();
    for (int frame = 1; frame <= 10; ++frame)
    {
        manager.Update(1.0f / 30.0f);
        EXPECT_NEAR(manager.GetBrightness(*m_Camera, handle), frame / 10.0f, 1e-5f) << frame;
    }
    // One update more than needed shows the clamp. The comparison can be exact here, since a
    // clamped value is exactly 1, while the sums of 0.1 before it are only close to their
    // decimals.
    manager.Update(1.0f / 30.0f);
    EXPECT_EQ(manager.GetBrightness(*m_Camera, handle), 1.0f);
    // The ray from the camera to the light, length the distance, against
    // every layer but the ignored ones.
    EXPECT_EQ(m_Raycast.lastRay.GetOrigin(), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Raycast.lastRay.GetDirection(), Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(m_Raycast.lastDistance, 10.0f);
    EXPECT_EQ(m_Raycast.lastMask, ~6);
    m_Raycast.blocked = true;
    for (int frame = 1; frame <= 20; ++frame)
    {
        manager.Update(1.0f / 30.0f);
        EXPECT_NEAR(manager.GetBrightness(*m_Camera, handle), 1.0f - frame / 20.0f, 1e-5f) << frame;
    }
    manager.Update(1.0f / 30.0f);
    EXPECT_EQ(manager.GetBrightness(*m_Camera, handle), 0.0f);
}

TEST_P(FlareTest, WhatCountsAsVisible)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        bool infinite;
        unsigned layers;
        bool raycast;
        bool blocked;
        float expected;  // brightness after one half step from 0
        int rays;
    };
    m_Camera->SetFar(50.0f);
    // The ray counts matter as much as the brightness: a flare that fails the layer, depth or
    // screen test must cost no ray. A layer mask is ignored only if all its bits are: 2 and 4 lie
    // within 6, but 10 & ~6 leaves 8, so that flare shows. The mirrored case needs the depth
    // check, because dividing by a negative depth puts the point back on the screen.
    const Case cases[] = {
        {"in front", Vector3f(0, 0, 10), false, 1, true, false, 0.5f, 1},
        {"occluded", Vector3f(0, 0, 10), false, 1, true, true, 0.0f, 1},
        {"no ray casts", Vector3f(0, 0, 10), false, 1, false, true, 0.5f, 0},
        {"beyond the far plane", Vector3f(0, 0, 60), false, 1, true, false, 0.0f, 0},
        {"behind", Vector3f(0, 0, -10), false, 1, true, false, 0.0f, 0},
        {"behind and mirrored onto the screen", Vector3f(1, 1, -10), false, 1, true, false, 0.0f, 0},
        {"off to the side", Vector3f(20, 0, 10), false, 1, true, false, 0.0f, 0},
        {"ignored layer 1", Vector3f(0, 0, 10), false, 2, true, false, 0.0f, 0},
        {"ignored layer 2", Vector3f(0, 0, 10), false, 4, true, false, 0.0f, 0},
        {"layers 1 and 3", Vector3f(0, 0, 10), false, 10, true, false, 0.5f, 1},
        {"directional shining at the camera", Vector3f(0, 0, -1), true, 1, true, false, 0.5f, 1},
        {"directional shining across", Vector3f(1, 0, 0), true, 1, true, false, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Dropping the manager makes each case start at brightness 0 with no flares from the case
        // before. The camera is forgotten with it and must be added again.
        FlareManager::CleanupClass();
        StartLayer();
        const int handle = AddFlare(MakeFlare(1.0f), c.position, c.layers, c.infinite);
        m_Raycast.blocked = c.blocked;
        m_Raycast.calls = 0;
        // Without an interface nothing can block the light, so the flare counts as visible
        // although the fake is set to blocked.
        SetRaycastInterface(c.raycast ? &m_Raycast : nullptr);
        // 3 * 1/6 = 0.5, half a fade, so a visible flare ends strictly between dark and full.
        FlareManager::Get().Update(1.0f / 6.0f);
        EXPECT_NEAR(FlareManager::Get().GetBrightness(*m_Camera, handle), c.expected, 1e-6f);
        EXPECT_EQ(m_Raycast.calls, c.rays);
        // For an infinite flare the position holds the direction the light shines in. Cases
        // without a ray are skipped, since lastRay would still be that of an earlier case.
        if (c.infinite && c.rays > 0)
        {
            // Against the direction the light shines in, 10000 long.
            EXPECT_EQ(m_Raycast.lastRay.GetDirection(), -c.position);
            EXPECT_EQ(m_Raycast.lastDistance, 10000.0f);
        }
    }
    SetRaycastInterface(&m_Raycast);
    // A camera without a layer keeps nothing.
    FlareManager::Get().RemoveCamera(*m_Camera);
    FlareManager::Get().Update(1.0f);
    EXPECT_EQ(FlareManager::Get().GetBrightness(*m_Camera, 0), -1.0f);
}

TEST_P(FlareTest, TheViewportBorderIsOffScreen)
{
    // An orthographic camera maps x = -5 exactly onto the left border.
    m_Camera->SetOrthographic(true);
    // The size is half the view's height, and the target is square, so the view spans -5 to 5
    // across. x = -5 gives viewport 0 and x = -4.9 gives 0.01.
    m_Camera->SetOrthographicSize(5.0f);
    StartLayer();
    const int border = AddFlare(MakeFlare(1.0f), Vector3f(-5, 0, 10));
    const int inside = AddFlare(MakeFlare(1.0f), Vector3f(-4.9f, 0, 10));
    // The test depends on the projection giving exactly 0; with any rounding the light would lie
    // just inside or outside and the border itself would go untested.
    ASSERT_EQ(m_Camera->WorldToViewportPoint(Vector3f(-5, 0, 10)).x, 0.0f);
    FlareManager::Get().Update(1.0f);
    EXPECT_EQ(FlareManager::Get().GetBrightness(*m_Camera, border), 0.0f);
    EXPECT_EQ(FlareManager::Get().GetBrightness(*m_Camera, inside), 1.0f);
}

TEST_P(FlareTest, AFlareFadingShowsAsPixels)
{
    StartLayer();
    // At depth 10 a size of 10 is one unit each way: about 5.5 pixels
    // around the centre (32, 32).
    FlareManager& manager = FlareManager::Get();
    // The helper AddFlare is not used because its fade speed of 3 would finish the fade within a
    // single frame.
    const int handle = manager.AddFlare();
    // Without a time manager every frame is a full second: a fade speed of
    // 0.5 takes two frames in and four out.
    manager.UpdateFlare(handle, MakeFlare(10.0f), Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 0.5f, 1,
                        6);
    struct Frame
    {
        bool blocked;
        PixelRGBA expected;
    };
    // RenderFlares advances the fade itself, once per call. Brightness runs 0.5, 1, 1 and then,
    // blocked, 0.75, 0.5, 0.25, 0; the red channel is that times 255, so 0.75 gives 191.
    const Frame frames[] = {
        {false, Pixel(128, 64, 32, 255)}, {false, Pixel(255, 128, 64, 255)}, {false, Pixel(255, 128, 64, 255)},
        {true, Pixel(191, 96, 48, 255)},  {true, Pixel(128, 64, 32, 255)},   {true, Pixel(64, 32, 16, 255)},
        {true, Pixel(0, 0, 0, 255)},
    };
    for (const Frame& frame : frames)
    {
        m_Raycast.blocked = frame.blocked;
        // Each frame starts from black, so that its pixels show this frame's brightness alone.
        Fill(nullptr, 0, 0, 0);
        Device().SetViewMatrix(m_Camera->GetWorldToCameraMatrix().GetPtr());
        manager.RenderFlares();
        const PixelRGBA centre = ReadTarget(nullptr, 32, 32);
        EXPECT_TRUE(centre.Near(frame.expected, 2)) << centre << " " << frame.expected;
        // Eight pixels from the centre lies beyond the sprite's reach of about 5.5, so this
        // catches a sprite drawn too large.
        EXPECT_EQ(ReadTarget(nullptr, 32, 40), Pixel(0, 0, 0, 255));
    }
    // The view matrix is the camera's again afterwards.
    EXPECT_EQ(Matrix4x4f(Device().GetViewMatrix()).Get(2, 2), m_Camera->GetWorldToCameraMatrix().Get(2, 2));
    EXPECT_TRUE(CheckNoGLErrors());
}

// The camera's post layers draw the flares only while the camera's game
// object has an enabled flare layer.
TEST_P(FlareTest, TheCamerasPostLayersDrawTheFlaresOfAnEnabledFlareLayer)
{
    FlareLayer* layer = m_Objects.Make<FlareLayer>();
    m_Camera->GetGameObject().AddComponentInternal(layer);
    layer->SetEnabled(false);
    AddFlare(MakeFlare(10.0f), Vector3f(0, 0, 10));
    struct Case
    {
        bool enabled;
        PixelRGBA expected;
    };
    // A fade speed of 3 is fully in after one frame of a second.
    const Case cases[] = {
        {false, Pixel(0, 0, 0, 255)},
        {true, Pixel(255, 128, 64, 255)},
        {false, Pixel(0, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        layer->SetEnabled(c.enabled);
        Fill(nullptr, 0, 0, 0);
        Device().SetViewMatrix(m_Camera->GetWorldToCameraMatrix().GetPtr());
        // Goes through the camera instead of calling the manager, and the test never calls
        // StartLayer: the enabled component alone has to bring the flares to the screen.
        m_Camera->DoRenderPostLayers();
        const PixelRGBA centre = ReadTarget(nullptr, 32, 32);
        EXPECT_TRUE(centre.Near(c.expected, 2)) << centre << " enabled " << c.enabled;
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(FlareTest, SpritesSitAlongTheAxisThroughTheScreenCentre)
{
    StartLayer();
    // A light up and to the right; sprites at the light, the centre and
    // mirrored beyond it.
    Flare* flare = MakeFlare(4.0f, ColorRGBAf(0, 1, 0, 1));
    // A sprite sits at the light's offset from the centre times (1 - axisOffset): 0 gives +11
    // pixels, 1 gives 0 and 2 gives -11, hence the pixels 43, 32 and 21 read below. At size 4 each
    // reaches only about 2 pixels, so the three do not overlap.
    flare->sprites[0].axisOffset = 0.0f;
    flare->sprites.push_back(flare->sprites[0]);
    flare->sprites.back().axisOffset = 1.0f;
    flare->sprites.back().color = ColorRGBAf(1, 0, 0, 1);
    flare->sprites.push_back(flare->sprites[0]);
    flare->sprites.back().axisOffset = 2.0f;
    flare->sprites.back().color = ColorRGBAf(0, 0, 1, 1);
    AddFlare(flare, Vector3f(2, 2, 10));
    Device().SetViewMatrix(m_Camera->GetWorldToCameraMatrix().GetPtr());
    FlareManager::Get().RenderFlares();
    // (2, 2) at depth 10 lies 0.2 / tan(30 degrees) of the half screen off
    // the centre: about 11 pixels each way.
    EXPECT_EQ(ReadTarget(nullptr, 43, 43), Pixel(0, 255, 0, 255));
    EXPECT_EQ(ReadTarget(nullptr, 32, 32), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadTarget(nullptr, 21, 21), Pixel(0, 0, 255, 255));
    // Level with the light but straight above the centre, so off the axis: the sprites must move
    // in both directions together.
    EXPECT_EQ(ReadTarget(nullptr, 32, 43), Pixel(0, 0, 0, 255));
}

TEST_P(FlareTest, NothingIsDrawnForACameraWithoutLayerOrAFlareWithoutTexture)
{
    Flare* untextured = MakeFlare(10.0f);
    untextured->flareTexture = PPtr<Texture>();
    AddFlare(untextured, Vector3f(0, 0, 10));
    // Clears the counters, so the draw calls counted below come from RenderFlares alone.
    Device().ResetFrameStats();
    FlareManager::Get().RenderFlares();
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 0);
    StartLayer();
    FlareManager::Get().RenderFlares();
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 0);
    // The flare has faded in fully, so it was visible and its camera known; the missing texture
    // alone kept it from being drawn.
    EXPECT_EQ(FlareManager::Get().GetBrightness(*m_Camera, 0), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Devices, FlareTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
