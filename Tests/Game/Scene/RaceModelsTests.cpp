// The race scene's horse and rider models after their set-up, on a scene of
// the named objects the race scene holds: every runner's objects found and
// named with its gate, each mesh below its own model, every horse and rider
// with material instances of its own (unlit, showing its own coat and silks)
// so that a change to one runner's material shows on no other, the shadows
// scaled and following their horses. Drawn and read back: each runner in its
// own coat colour.
#include <cmath>
#include <map>
#include <string>

#include "Game/EngineRaceScene.h"
#include "Game/GameEngine.h"
#include "Game/MainF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "ScriptAPI/VexelEngine/Renderer.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

namespace
{
using VexelEngine::Color;
using VexelEngine::Texture2D;

vx::Ref<Texture2D> Filled(int w, int h, Color c)
{
    vx::Ref<Texture2D> texture = Texture2D::Create(w, h, VexelEngine::TextureFormat_RGBA32, false);
    vx::Ref<vx::Array<Color>> pixels = vx::New<vx::Array<Color>>(w * h);
    for (int i = 0; i < w * h; ++i)
        (*pixels)[i] = c;
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

class RaceModelsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        RunV::ClassInit();
        m_Saved = GetGameEngine();
        GetGameEngine().resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            auto found = m_Images.find(name.ToUTF8());
            return found != m_Images.end() ? vx::Ref<vx::ScriptObject>(found->second) : nullptr;
        };
        GetGameEngine().randomValue = [] { return 0.5f; };
        // Coat code g gives runner g a coat of its own shade of red.
        for (int code = 1; code <= 8; ++code)
            m_Images["Horse00" + std::to_string(code)] = Filled(128, 128, Color(0.1f * float(code), 0, 0, 1));
        m_Images["Rd_Layer0"] = Filled(128, 128, Color(0.5f, 0.5f, 0.5f, 1));
        // The scene's models: a horse with its body mesh (coat and mane
        // slots), a shadow, a rider with its mesh.
        Vexel::Material* coat = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 1, 1, 1));
        coat->GetWritableSavedProperties().m_TexEnvs[Facetry::FastPropertyName("_MainTex")] =
            VexelPropertySheet::VexelTexEnv();
        Vexel::GameObject& horse = NamedObject("Horse_Model", nullptr, 0);
        NamedObject("Horse", &horse, 2, coat);
        NamedObject("HorseShadow", nullptr, 1, coat);
        Vexel::GameObject& rider = NamedObject("Ridder_Model_LowPoly", nullptr, 0);
        NamedObject("Ridder_LowPoly", &rider, 1, coat);
    }
    void TearDown() override
    {
        m_Images.clear();
        if (m_Started)
        {
            GetGameEngine() = m_Saved;
            RunV::ClassInit();
        }
        ScriptSceneTest::TearDown();
    }

    std::map<std::string, vx::Ref<Texture2D>> m_Images;
    GameEngine m_Saved;
};

TEST_P(RaceModelsTest, EveryRunnerHasItsNamedModelsWithMaterialInstancesOfItsOwn)
{
    for (int32_t g = 1; g <= 8; ++g)
        (*RunV::gRacHORHR)[g] = g;
    MainF main;
    main.Prepare_HorseJockey();

    // The scene's names are gone; every runner's are there, each mesh
    // below its own model.
    for (const char* name : {"Horse_Model", "Horse", "HorseShadow", "Ridder_Model_LowPoly", "Ridder_LowPoly"})
        EXPECT_FALSE(VexelEngine::GameObject::Find(vx::String(name))) << name;
    std::map<int, int> materialOwners;
    for (int32_t g = 1; g <= 8; ++g)
    {
        const std::string n = std::to_string(g);
        vx::Ref<VexelEngine::GameObject> model = VexelEngine::GameObject::Find(vx::String("Horse_Model" + n));
        vx::Ref<VexelEngine::GameObject> body = VexelEngine::GameObject::Find(vx::String("Horse" + n));
        vx::Ref<VexelEngine::GameObject> shadow = VexelEngine::GameObject::Find(vx::String("HorseShadow" + n));
        vx::Ref<VexelEngine::GameObject> rider = VexelEngine::GameObject::Find(vx::String("Ridder_Model" + n));
        vx::Ref<VexelEngine::GameObject> silks = VexelEngine::GameObject::Find(vx::String("Ridder" + n));
        ASSERT_TRUE(model && body && shadow && rider && silks) << g;
        EXPECT_EQ(model->GetInstanceID(), body->get_transform()->get_parent()->get_gameObject()->GetInstanceID());
        EXPECT_EQ(rider->GetInstanceID(), silks->get_transform()->get_parent()->get_gameObject()->GetInstanceID());
        EXPECT_EQ(main.gRunHorse[size_t(g)]->GetInstanceID(), model->GetInstanceID());
        // Standing at (0, 0, -30) turned by 90; shadows scaled flat.
        const VexelEngine::Vector3 at = model->get_transform()->get_position();
        EXPECT_NEAR(-30.0f, at.z, 1e-4f);
        EXPECT_NEAR(90.0f, model->get_transform()->get_eulerAngles().y, 1e-3f);
        EXPECT_NEAR(0.13f, shadow->get_transform()->get_localScale().x, 1e-6f);
        EXPECT_NEAR(0.6f, shadow->get_transform()->get_localScale().z, 1e-6f);

        // Own material instances: unlit coat and mane, the runner's coat.
        vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> own =
            vx::RefCast<VexelEngine::Renderer>(body->get_renderer())->get_materials();
        ASSERT_EQ(2, own->Length());
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(materialOwners.emplace((*own)[i]->GetInstanceID(), g).second) << g;
        EXPECT_EQ(main.TexHorse[size_t(g)].Get(), (*own)[0]->get_mainTexture().Get());
        vx::Ref<VexelEngine::Material> riderMaterial =
            vx::RefCast<VexelEngine::Renderer>(silks->get_renderer())->get_material();
        EXPECT_TRUE(materialOwners.emplace(riderMaterial->GetInstanceID(), g).second) << g;
        EXPECT_EQ(main.TexJockey[size_t(g)].Get(), riderMaterial->get_mainTexture().Get());
        Vexel::Material* native =
            static_cast<Vexel::Material*>(Scripting::InstanceIDToEngineObject((*own)[0]->GetInstanceID()));
        EXPECT_EQ(m_Unlit, native->GetShader());
        // The coat's pixels are this runner's.
        const Color pixel = (*main.TexHorse[size_t(g)]->GetPixels(10, 10, 1, 1, 0))[0];
        EXPECT_NEAR(0.1f * float(g), pixel.r, 1.5f / 255.0f) << g;
    }

    // A texture given to runner 3's coat material changes no other horse.
    vx::Ref<Texture2D> white = Filled(4, 4, Color(1, 1, 1, 1));
    vx::Ref<VexelEngine::Renderer> third =
        vx::RefCast<VexelEngine::Renderer>(main.gRunHorseRenderer[3]->get_renderer());
    third->get_material()->set_mainTexture(white);
    for (int32_t g = 1; g <= 8; ++g)
    {
        vx::Ref<VexelEngine::Material> coat =
            vx::RefCast<VexelEngine::Renderer>(main.gRunHorseRenderer[size_t(g)]->get_renderer())->get_material();
        EXPECT_EQ(g == 3 ? white.Get() : main.TexHorse[size_t(g)].Get(), coat->get_mainTexture().Get()) << g;
    }

    // The shadow lies 0.01 above its horse, turned like it.
    main.gRunHorse[5]->get_transform()->set_position(VexelEngine::Vector3(10.0f, 2.0f, -5.0f));
    main.Draw_HorseShadow(5);
    const VexelEngine::Vector3 shadowAt = main.ObjHorseShadow[5]->get_transform()->get_position();
    EXPECT_NEAR(2.01f, shadowAt.y, 1e-5f);
    EXPECT_NEAR(10.0f, shadowAt.x, 1e-5f);
    main.Draw_HorseShadow(0);
    main.Draw_HorseShadow(99);
    ASSERT_TRUE(CheckNoGLErrors());
}

// Closing the result screen lets go of every texture composed or loaded
// for the race, twice as once; the models keep showing them, their
// materials still holding them. The foot-hole hook changes nothing.
TEST_P(RaceModelsTest, ReleasingTheTexturesDropsTheBehavioursHoldAndLeavesTheLook)
{
    m_Images["Horse_Shadow1"] = Filled(8, 8, Color(0, 0, 0, 0.5f));
    MainF main;
    main.Prepare_HorseJockey();
    main.TexPhoto = VexelEngine::RenderTexture::Create(8, 8, 1);
    ASSERT_TRUE(main.TexHorse[4] && main.TexJockey[4] && main.lTexShirtBG && main.TexHorse_Shadow);
    const VexelEngine::Vector3 before = main.gRunHorse[2]->get_transform()->get_position();
    main.Draw_FootHole(2);
    main.Draw_FootHole(-7);
    EXPECT_EQ(before, main.gRunHorse[2]->get_transform()->get_position());
    for (int pass = 0; pass < 2; ++pass)
    {
        main.ReleaseTexture();
        for (int32_t g = 1; g <= 8; ++g)
        {
            EXPECT_FALSE(main.TexHorse[size_t(g)]);
            EXPECT_FALSE(main.TexHorseHair[size_t(g)]);
            EXPECT_FALSE(main.TexJockey[size_t(g)]);
            vx::Ref<VexelEngine::Material> coat =
                vx::RefCast<VexelEngine::Renderer>(main.gRunHorseRenderer[size_t(g)]->get_renderer())->get_material();
            EXPECT_TRUE(coat->get_mainTexture()) << g;
            vx::Ref<VexelEngine::Material> silks =
                vx::RefCast<VexelEngine::Renderer>(main.gRunJockeyRenderer[size_t(g)]->get_renderer())->get_material();
            EXPECT_TRUE(silks->get_mainTexture()) << g;
        }
        for (const auto* texture :
             {&main.lTexShirtBG, &main.lTexCap0, &main.lTexBody0, &main.lTexSleeve0, &main.lTexTempCap,
              &main.lTexTempBody, &main.lTexTempSleeve, &main.TexHorse_Shadow, &main.lHorseBody, &main.lHorseCloth,
              &main.lHorseClothNo, &main.lHorseObj, &main.lHorseHair})
            EXPECT_FALSE(*texture);
        EXPECT_FALSE(main.TexPhoto);
    }
}

TEST_P(RaceModelsTest, ASceneWithoutItsModelsLeavesTheRunnersOut)
{
    VexelEngine::Object::DestroyImmediate(VexelEngine::GameObject::Find(vx::String("HorseShadow")));
    MainF main;
    main.Prepare_HorseJockey();
    EXPECT_FALSE(main.gRunHorse[1]);
    EXPECT_TRUE(VexelEngine::GameObject::Find(vx::String("Horse_Model")));
    main.Draw_HorseShadow(1);
}

TEST_P(RaceModelsTest, AFrameOfTheRacePlacesEveryModelAndTheCameraInTheSceneWithoutClipsToPlay)
{
    Camera& camera = MakeMainCamera("Main Camera", Vector3f(0, 0, 3));
    MainF main;
    auto scene = std::make_shared<EngineRaceScene>(main);
    main.scene = scene;
    main.Prepare_HorseJockey();
    // A replay at status 8 whose steps never come: the runners stay where
    // they are put.
    RunV::gRacDistance = 1200;
    RunV::gRacLand = 1;
    RunF::PrepareDistance();
    main.Init_Variable();
    main.lRunReplyInterval = 1.0e30f;
    RunV::gRacMode = 2;
    RunV::gRacStatus = 8;
    for (int32_t g = 1; g <= 8; ++g)
    {
        (*RunV::gRacRunHor)[g] = 3000.0f + 100.0f * float(g);
        (*RunV::gRacRunVer)[g] = 250.0f * float(g);
    }
    main.Step(45.0f);
    main.Step(45.0f);
    for (int32_t g = 1; g <= 8; ++g)
    {
        const VexelEngine::Vector3 expected = MainF::ScenePoint(main.lHorsePos[size_t(g)]);
        const VexelEngine::Vector3 horse = main.gRunHorse[size_t(g)]->get_transform()->get_position();
        const VexelEngine::Vector3 rider = main.gRunJockey[size_t(g)]->get_transform()->get_position();
        const VexelEngine::Vector3 shadow = main.ObjHorseShadow[size_t(g)]->get_transform()->get_position();
        EXPECT_NEAR(expected.x, horse.x, 1e-3f) << g;
        EXPECT_NEAR(expected.z, horse.z, 1e-3f) << g;
        EXPECT_NEAR(expected.z, rider.z, 1e-3f) << g;
        EXPECT_NEAR(horse.y + 0.01f, shadow.y, 1e-4f) << g;
        const float yaw = std::fmod(main.lHorseRot[size_t(g)].y - 90.0f + 720.0f, 360.0f);
        EXPECT_NEAR(yaw, main.gRunHorse[size_t(g)]->get_transform()->get_eulerAngles().y, 0.05f) << g;
    }
    // The camera director's pose is the main camera's.
    const Vector3f at = CameraObjectModel::TransformOfCamera(camera).GetPosition();
    EXPECT_NEAR(RunV::gMainCamPos.x, at.x, 1e-3f);
    EXPECT_NEAR(RunV::gMainCamPos.z, at.z, 1e-3f);
    EXPECT_NEAR(main.lCCCurViewFrustum / 2.0f, camera.GetFov(), 1e-4f);
    // The finish photo renders into the race screen's photo texture and
    // gives the camera back to the screen; without that texture there is
    // no photo.
    main.TexPhoto = nullptr;
    scene->TakeFinishPhoto();
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    main.TexPhoto = VexelEngine::RenderTexture::Create(128, 64, 16);
    ASSERT_TRUE(main.TexPhoto);
    scene->TakeFinishPhoto();
    EXPECT_EQ(128, main.TexPhoto->get_width());
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    // Models without clips: the animation steps pass them over.
    (*RunV::gRacRunImageNo)[3] = 9;
    main.ChangeAnimationAction(3);
    main.ChangeAnimationSpeed(3);
    EXPECT_FALSE(main.CheckHorseAnimationIsPlay(3));
    ASSERT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Versions, RaceModelsTest, ::testing::Values(3));
}  // namespace
