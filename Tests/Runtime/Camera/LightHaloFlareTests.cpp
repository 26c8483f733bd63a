// Lights and their halo and flare records: a record exists while the light
// shows one and is enabled on an active game object, follows the light's
// values and place, and goes when the light is disabled, deactivated or
// destroyed (also while a camera is drawing the halos on OpenGL ES).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"

namespace
{
// Puts a halo manager and render settings into the manager context before a test makes its lights.
// The lights place their halo records in the first and take strengths and the fade speed from the
// second, so both have to be there by then.
class LightRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Objects.Start();
        m_Halos = m_Objects.Make<HaloManager>();
        SetManagerPtrInContext(ManagerContext::kHaloManager, m_Halos);
        m_Settings = m_Objects.Make<RenderSettings>();
        // The settings need their default values: the halo colours and sizes expected below count
        // on a halo strength of 0.5.
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        // The objects stop first, so lights that still hold a flare record can give it back while
        // the flare manager exists.
        m_Objects.Stop();
        FlareManager::CleanupClass();
    }

    // A point light at position on layer 5 with colour (1, 0.5, 0.25, 0.5),
    // intensity 2 and range 4.
    Light& MakeLight(const Vector3f& position, LightType type = kLightPoint)
    {
        Light& light = m_Objects.MakeLight("light", type);
        // Layer 5 turns up in the records as the mask 1 << 5 = 32.
        light.GetGameObject().SetLayer(5);
        CameraObjectModel::TransformOf(light.GetGameObject()).SetPosition(position);
        light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 0.5f));
        light.SetIntensity(2.0f);
        light.SetRange(4.0f);
        return light;
    }
    // Finds the record by the light's handle and gives null if there is none. The pointer leads
    // into the manager's list, so it is fetched again after a change to the light.
    const HaloManager::Halo* HaloOf(const Light& light) const
    {
        for (const HaloManager::Halo& halo : m_Halos->GetHalos())
            if (halo.handle == light.GetHaloHandle())
                return &halo;
        return nullptr;
    }
    // Freed flare slots stay in the list with used cleared, so the size of the list does not tell
    // how many flares exist.
    static int UsedFlares()
    {
        int used = 0;
        for (const FlareManager::FlareEntry& entry : FlareManager::Get().GetFlares())
            used += entry.used ? 1 : 0;
        return used;
    }

    CameraObjectModel m_Objects;
    HaloManager* m_Halos = nullptr;
    RenderSettings* m_Settings = nullptr;
};

TEST_F(LightRecordTest, AHaloRecordCarriesTheLightsColourSizeLayerAndPlace)
{
    Light& light = MakeLight(Vector3f(1, 2, 3));
    EXPECT_TRUE(m_Halos->GetHalos().empty());
    EXPECT_EQ(light.GetHaloHandle(), 0);
    // The switch alone makes the record; no further update call is needed.
    light.SetDrawHalo(true);
    ASSERT_EQ(m_Halos->GetHalos().size(), 1u);
    const HaloManager::Halo* halo = HaloOf(light);
    ASSERT_NE(halo, nullptr);
    // The authored colour times halo strength 0.5, intensity 2 and alpha
    // 0.5: (0.5, 0.25, 0.125, 0.25) in bytes.
    EXPECT_EQ(halo->color, ColorRGBA32(128, 64, 32, 64));
    // The size is the range times the halo strength: 4 * 0.5 = 2, and after the change below 10 *
    // 0.5 = 5.
    EXPECT_FLOAT_EQ(halo->size, 2.0f);
    EXPECT_EQ(halo->layers, 1u << 5);
    EXPECT_EQ(halo->position, Vector3f(1, 2, 3));

    // Moving the transform and changing the range both reach the existing record without switching
    // the halo off and on.
    CameraObjectModel::TransformOf(light.GetGameObject()).SetPosition(Vector3f(-4, 0, 1));
    light.SetRange(10.0f);
    halo = HaloOf(light);
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->position, Vector3f(-4, 0, 1));
    EXPECT_FLOAT_EQ(halo->size, 5.0f);
}

TEST_F(LightRecordTest, RecordsComeAndGoWithTheLightsState)
{
    Light& light = MakeLight(Vector3f(0, 0, 0));
    Flare* flare = m_Objects.Make<Flare>();
    light.SetDrawHalo(true);
    light.SetFlare(flare);
    Vexel::GameObject& go = light.GetGameObject();
    // The steps act on one light and build on each other, so their order matters: "no flare"
    // expects no halo either because the step before it switched the halo off.
    const struct
    {
        const char* step;
        void (*apply)(Light&, Vexel::GameObject&, Flare*);
        bool halo, flare;
    } steps[] = {
        {"disabled", [](Light& l, Vexel::GameObject&, Flare*) { l.SetEnabled(false); }, false, false},
        {"enabled again", [](Light& l, Vexel::GameObject&, Flare*) { l.SetEnabled(true); }, true, true},
        {"game object deactivated",
         [](Light&, Vexel::GameObject& g, Flare*) { g.Deactivate(Vexel::kNormalDeactivate); }, false, false},
        {"game object active again", [](Light&, Vexel::GameObject& g, Flare*) { g.Activate(); }, true, true},
        {"no halo", [](Light& l, Vexel::GameObject&, Flare*) { l.SetDrawHalo(false); }, false, true},
        {"no flare", [](Light& l, Vexel::GameObject&, Flare*) { l.SetFlare(nullptr); }, false, false},
        {"both again",
         [](Light& l, Vexel::GameObject&, Flare* f) {
             l.SetDrawHalo(true);
             l.SetFlare(f);
         },
         true, true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        s.apply(light, go, flare);
        EXPECT_EQ(m_Halos->GetHalos().size(), s.halo ? 1u : 0u);
        // The two handles mark "none" differently: 0 for a halo, -1 for a flare, where 0 is a
        // valid slot.
        EXPECT_EQ(light.GetHaloHandle() != 0, s.halo);
        EXPECT_EQ(UsedFlares(), s.flare ? 1 : 0);
        EXPECT_EQ(light.GetFlareHandle() != -1, s.flare);
    }
}

TEST_F(LightRecordTest, AFlareRecordCarriesWhatTheFlareManagerFadesAndDraws)
{
    Flare* flare = m_Objects.Make<Flare>();
    Light& point = MakeLight(Vector3f(1, 2, 3));
    point.SetFlare(flare);
    Light& sun = MakeLight(Vector3f(7, 7, 7), kLightDirectional);
    // A quarter turn about y takes the forward axis +z to +x, hence the expected (1, 0, 0). The
    // light's own place (7, 7, 7) must not show up in the record.
    CameraObjectModel::TransformOf(sun.GetGameObject())
        .SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f / 2.0f, 0)));
    sun.SetFlare(flare);
    // Flare handles are positions in the manager's list, which is why they can index flares below.
    ASSERT_EQ(point.GetFlareHandle(), 0);
    ASSERT_EQ(sun.GetFlareHandle(), 1);
    const std::vector<FlareManager::FlareEntry>& flares = FlareManager::Get().GetFlares();
    const struct
    {
        const Light* light;
        Vector3f position;
        bool infinite;
    } cases[] = {
        {&point, Vector3f(1, 2, 3), false},
        // A directional light's flare lies in the direction it shines.
        {&sun, Vector3f(1, 0, 0), true},
    };
    for (const auto& c : cases)
    {
        const FlareManager::FlareEntry& entry = flares[c.light->GetFlareHandle()];
        EXPECT_TRUE(entry.used);
        EXPECT_EQ(static_cast<Flare*>(entry.flare), flare);
        EXPECT_NEAR(entry.position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(entry.position.y, c.position.y, 1e-5f);
        EXPECT_NEAR(entry.position.z, c.position.z, 1e-5f);
        EXPECT_EQ(entry.infinite, c.infinite);
        EXPECT_FLOAT_EQ(entry.brightness, m_Settings->GetFlareStrength());
        EXPECT_FLOAT_EQ(entry.fadeSpeed, m_Settings->GetFlareFadeSpeed());
        // The flare gets the final colour, intensity included.
        const ColorRGBAf& finalColor = c.light->GetConvertedFinalColor();
        EXPECT_FLOAT_EQ(entry.color.r, finalColor.r);
        EXPECT_FLOAT_EQ(entry.color.g, finalColor.g);
        EXPECT_FLOAT_EQ(entry.color.a, finalColor.a);
        // Red is 1 * intensity 2 = 2: the colour in the record is not clamped to 1, unlike the
        // bytes of a halo.
        EXPECT_FLOAT_EQ(entry.color.r, 2.0f);
        EXPECT_EQ(entry.layers, 1u << 5);
        // The value 6 has bits 1 and 2 set, so layers 1 and 2 are ignored.
        EXPECT_EQ(entry.ignoredLayers, 6u);
    }
    // A freed slot goes to the next light that asks.
    point.SetEnabled(false);
    EXPECT_FALSE(flares[0].used);
    Light& another = MakeLight(Vector3f(0, 0, 0));
    another.SetFlare(flare);
    // The sun still holds slot 1, so the new light fills the gap at 0 instead of being added at 2.
    EXPECT_EQ(another.GetFlareHandle(), 0);
}

TEST_F(LightRecordTest, DestroyedLightsLeaveNoRecordsAndTheOthersKeepTheirs)
{
    Flare* flare = m_Objects.Make<Flare>();
    std::vector<Light*> lights;
    for (int i = 0; i < 3; ++i)
    {
        Light& light = MakeLight(Vector3f(static_cast<float>(i), 0, 0));
        light.SetDrawHalo(true);
        light.SetFlare(flare);
        lights.push_back(&light);
    }
    // Through the game object (the light leaves its managers first) and
    // the component freed on its own (only its destructor runs).
    Vexel::DestroyObjectHighLevel(&lights[0]->GetGameObject());
    DestroySingleObject(lights[2]);
    ASSERT_EQ(m_Halos->GetHalos().size(), 1u);
    EXPECT_EQ(UsedFlares(), 1);
    EXPECT_NE(HaloOf(*lights[1]), nullptr);
    EXPECT_TRUE(FlareManager::Get().GetFlares()[lights[1]->GetFlareHandle()].used);
    // The surviving light's handle still leads to its own record. Halving the intensity halves the
    // colour: the factor is 0.5 * 1 * 0.5 = 0.25, so red is 0.25 * 255 = 63.75, rounded to 64.
    lights[1]->SetIntensity(1.0f);
    EXPECT_EQ(HaloOf(*lights[1])->color, ColorRGBA32(64, 32, 16, 32));
}

TEST_F(LightRecordTest, RenderSettingsRebuildTheRecordsOfEnabledLightsUnlessJustLoaded)
{
    Light& on = MakeLight(Vector3f(0, 0, 0));
    Light& off = MakeLight(Vector3f(1, 0, 0));
    // Disabled before its halo is switched on, so this light has no record at the start, and a
    // rebuild must not give it one.
    off.SetEnabled(false);
    on.SetDrawHalo(true);
    off.SetDrawHalo(true);
    const struct
    {
        AwakeFromLoadMode mode;
        bool rebuilt;
    } cases[] = {
        {kDidLoadFromDisk, false},
        {kDefaultAwakeFromLoad, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Overwrites the record behind the light's back with values that the light would not
        // produce. If they are still there after AwakeFromLoad, nothing was rebuilt.
        m_Halos->UpdateHalo(on.GetHaloHandle(), Vector3f(9, 9, 9), ColorRGBA32(1, 2, 3, 4), 0.5f, 1u);
        m_Settings->AwakeFromLoad(c.mode);
        // A rebuild renews the record in place of the old one; it does not leave two.
        ASSERT_EQ(m_Halos->GetHalos().size(), 1u);
        EXPECT_EQ(HaloOf(on)->color == ColorRGBA32(128, 64, 32, 64), c.rebuilt);
        EXPECT_EQ(HaloOf(on)->position == Vector3f(0, 0, 0), c.rebuilt);
        EXPECT_EQ(off.GetHaloHandle(), 0);
    }
}

// Draws real frames with halos on a device. The base fixture supplies the device, the scene and
// the settings; this one adds the halo shader, the built-in textures and the halo manager.
class LightHaloDrawingTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        builtintex::GenerateBuiltinTextures();
        // The halo shader is registered before the halo manager awakes below.
        m_Library->RegisterShader(FindDataFolderShader("Internal-Halo.shader")->text);
        m_Halos = m_Objects->Make<HaloManager>();
        SetManagerPtrInContext(ManagerContext::kHaloManager, m_Halos);
        m_Halos->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The render settings give the halos their falloff texture.
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // TearDown runs even if SetUp failed. In that case the objects may not exist, and nothing
        // that was set up after them needs undoing.
        if (m_Objects != nullptr)
        {
            // The renderable is a member of this fixture, so the render manager must drop its
            // pointer before the fixture is destroyed.
            GetRenderManager().RemoveCameraRenderable(&m_Destroyer);
            builtintex::ReleaseBuiltinTextures();
        }
        RenderSceneTest::TearDown();
    }
    Light& HaloLight(const Vector3f& position)
    {
        Light& light = MakeLight("halo", kLightPoint, Vector3f::zero, position);
        // A range of 2 gives a small halo, so the two lights, 4 apart, leave the middle of the
        // screen dark between them.
        light.SetRange(2.0f);
        light.SetDrawHalo(true);
        return light;
    }

    HaloManager* m_Halos = nullptr;
    // Destroys the game object in victim when the camera draws it and then sets victim to null.
    DestroyingRenderable m_Destroyer;
};

TEST_P(LightHaloDrawingTest, ALightDestroyedWhileTheCameraDrawsLosesItsHaloTheOtherKeepsIt)
{
    // A camera at (0, 0, 5) looking down -z sees its right at the world's
    // -x: the light at x = -2 is on the right of the screen.
    MakeCamera("camera", Vector3f(0, 0, 5));
    HaloLight(Vector3f(2, 0, 0));
    Light& doomed = HaloLight(Vector3f(-2, 0, 0));
    ASSERT_EQ(m_Halos->GetHalos().size(), 2u);
    RenderFrame();
    // The first frame is the reference: both halos are lit at mirrored columns, 22 pixels to
    // either side of column 32. The left pixel is kept for comparison with the second frame.
    const PixelRGBA left = ReadBackBuffer(10, 32), right = ReadBackBuffer(54, 32);
    EXPECT_GT(left.r, 40) << left;
    EXPECT_GT(right.r, 40) << right;
    EXPECT_EQ(ReadBackBuffer(32, 60), Pixel(0, 0, 0, 255));

    // Gone before the halos are drawn in the same frame.
    m_Destroyer.victim = &doomed.GetGameObject();
    // Registered with the camera's renderables, it runs in the middle of the frame, when drawing
    // has begun but the halos are still to come.
    GetRenderManager().AddCameraRenderable(&m_Destroyer, 2000);
    RenderFrame();
    // Null shows that the renderable did run; without this the checks below could not tell a late
    // removal from none.
    EXPECT_EQ(m_Destroyer.victim, nullptr);
    EXPECT_EQ(m_Halos->GetHalos().size(), 1u);
    EXPECT_EQ(ReadBackBuffer(54, 32), Pixel(0, 0, 0, 255));
    // The other halo has to look the same as before, give or take one step per channel, so the
    // removal did not disturb its record.
    EXPECT_TRUE(ReadBackBuffer(10, 32).Near(left, 1));
    EXPECT_TRUE(CheckNoGLErrors());
}

// The device tests run on OpenGL ES 2 and 3.
INSTANTIATE_TEST_SUITE_P(Devices, LightHaloDrawingTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
