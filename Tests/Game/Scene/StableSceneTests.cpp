// The stable's 3D scene on a scene of the named objects it looks up: the
// scenery's sources and shared groups by display level; the training slots
// found, cloned and named, with material instances of their own; the coats
// of a table of coat codes and the player's silks read back pixel by pixel;
// the stable horse's clip choices and their timing over simulated frames;
// the camera's three views; and scenes, records and frame times that are
// damaged or missing.
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Renderer.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

namespace
{
using VexelEngine::Color;
using VexelEngine::GameObject;
using VexelEngine::Texture2D;

// Calls fill with column x and row y for each pixel and stores the result at y * w + x, the
// row-by-row layout that PixelOf reads back. Row 0 is the first row of the array, so "upper half"
// in these tests means the higher values of y.
vx::Ref<Texture2D> Paint(int w, int h, const std::function<Color(int, int)>& fill)
{
    vx::Ref<Texture2D> texture = Texture2D::Create(w, h, VexelEngine::TextureFormat_RGBA32, false);
    vx::Ref<vx::Array<Color>> pixels = vx::New<vx::Array<Color>>(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            (*pixels)[y * w + x] = fill(x, y);
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

vx::Ref<Texture2D> Solid(int w, int h, Color c)
{
    return Paint(w, h, [c](int, int) { return c; });
}

// Uses the same y * width + x index as Paint, so a test reads a pixel at the coordinates it was
// painted at. x and y must lie inside the picture. The whole pixel array is fetched for one pixel,
// which is fine for pictures of this size.
Color PixelOf(const vx::Ref<Texture2D>& texture, int x, int y)
{
    return (*texture->GetPixels())[y * texture->get_width() + x];
}

void ExpectColour(Color want, Color got, const std::string& what)
{
    // A channel kept in 8 bits moves in steps of 1/255, so one and a half steps allow for
    // rounding. Coat shades are 0.05 apart, nearly 13 steps, so one coat cannot pass for its
    // neighbour. Alpha is not compared.
    const float tolerance = 1.5f / 255.0f;
    EXPECT_NEAR(want.r, got.r, tolerance) << what;
    EXPECT_NEAR(want.g, got.g, tolerance) << what;
    EXPECT_NEAR(want.b, got.b, tolerance) << what;
}

// The horse's clips as the actions see them: each cross-fade recorded, a
// clip playing until the test ends it.
struct RecordedClips : HorseInfoF::StableHorseClips
{
    // Holds one entry for each CrossFade call, in order, so a clip that is issued again on the
    // next frame appears twice.
    std::vector<std::string> started;
    std::vector<int32_t> sounds;
    std::string playing;
    int stops = 0;
    // The fade time is ignored: the new clip counts as the one playing at once, and it stays so
    // until Stop is called or a test clears playing.
    void CrossFade(const vx::String& clip, float) override
    {
        started.push_back(clip.ToUTF8());
        playing = clip.ToUTF8();
    }
    // The check for an empty name matters once a test has cleared playing: without it, a question
    // about an empty clip name would be answered as still playing.
    bool IsPlaying(const vx::String& clip) override { return !playing.empty() && playing == clip.ToUTF8(); }
    void Stop() override
    {
        ++stops;
        playing.clear();
    }
    void HorseSound(int32_t sound) override { sounds.push_back(sound); }
};

// Base of the stable tests. It swaps the engine's resource and random hooks for ones the tests
// feed, and resets the class state of HorseInfoF and RunV before and after each test, because that
// state is static and would otherwise carry over from one test to the next.
class StableSceneTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        HorseInfoF::ClassInit();
        RunV::ClassInit();
        PubF::gRndSeed = "";
        // Copied before the two hooks below are replaced. They capture this fixture, so TearDown
        // has to put the saved engine back before the fixture goes away.
        m_Saved = GetGameEngine();
        // The map is searched at the time of the call, so a test may add pictures after the
        // set-up. A name that is not in it loads as null.
        GetGameEngine().resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            auto found = m_Images.find(name.ToUTF8());
            return found != m_Images.end() ? vx::Ref<vx::ScriptObject>(found->second) : nullptr;
        };
        // Hands out the queued numbers from the front and then 0.5 for as long as it is asked, so
        // a test lists just the draws it cares about, in the order the code makes them.
        GetGameEngine().randomValue = [this] {
            if (m_Randoms.empty())
                return 0.5f;
            const float r = m_Randoms.front();
            m_Randoms.pop_front();
            return r;
        };
        m_DelayedCalls = m_Objects->Make<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_DelayedCalls);
        m_Plain = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 1, 1, 1));
        // Puts an empty _MainTex entry on the material that Node gives to its objects. It is the
        // property the coat and hair checks read back later.
        m_Plain->GetWritableSavedProperties().m_TexEnvs[Facetry::FastPropertyName("_MainTex")] =
            VexelPropertySheet::VexelTexEnv();
        // Made last, when the class state is reset and the hooks and the delayed call manager are
        // in place.
        screen = vx::New<HorseInfoF>();
    }
    // The screen and the pictures are let go, and the manager pointer cleared, while the scene
    // still exists; the base class takes the scene down last. The engine is restored only under
    // m_Started, since a SetUp that returned early never filled m_Saved and would write an empty
    // engine back.
    void TearDown() override
    {
        screen = nullptr;
        m_Images.clear();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        if (m_Started)
        {
            GetGameEngine() = m_Saved;
            HorseInfoF::ClassInit();
            RunV::ClassInit();
            PubF::gDisplayLevel = 0;
        }
        ScriptSceneTest::TearDown();
    }

    // Every object starts with the same material in its slots. A later difference from m_Plain
    // therefore shows that the code under test gave the object an instance of its own.
    Vexel::GameObject& Node(const char* name, Vexel::GameObject* parent, int slots = 0)
    {
        return NamedObject(name, parent, slots, m_Plain);
    }
    // The stable horse, the training models and the main camera.
    void Models()
    {
        Node("StableHorseBody", nullptr);
        // Horse02 and Cylinder01 are roots of their own, not children of StableHorseBody, so a
        // test that clears the scene has to name all three.
        Node("Horse02", nullptr, 2);
        Node("Cylinder01", nullptr, 1);
        Vexel::GameObject& horse = Node("Horse_Model", nullptr);
        Node("Horse", &horse, 2);
        Node("HorseShadow", nullptr, 1);
        Vexel::GameObject& rider = Node("Ridder_Model_LowPoly", nullptr);
        Node("Ridder_LowPoly", &rider, 1);
    }
    // Coat code c a red of its own; the cloths over the upper half: the
    // saddle cloth blue on its left 16 columns, the number cloth of slot i
    // green on columns 16 + i; overlay k marks pixel (k, 0).
    void CoatImages()
    {
        // Coat and hair codes count from 1, so entry 0 of these arrays is left alone. Code 4 gives
        // a red of 0.2 and code 12 a red of 0.6.
        for (int c = 1; c <= 12; ++c)
            screen->TexHorseBody[size_t(c)] = Solid(32, 32, Color(0.05f * float(c), 0, 0, 1));
        for (int h = 1; h <= 6; ++h)
            screen->TexHorseHair[size_t(h)] = Solid(4, 4, Color(0, 0, 0.1f * float(h), 1));
        for (int k = 1; k <= 9; ++k)
            screen->TexHorseObj[size_t(k)] =
                Paint(32, 32, [k](int x, int y) { return x == k && y == 0 ? Color(1, 1, 1, 1) : Color(0, 0, 0, 0); });
        // The cloth is 16 rows high on a coat of 32, and the coat test finds it on rows 16 to 31.
        // Its transparent columns let the coat or the number cloth show through.
        screen->TexHorseCloth = Paint(32, 16, [](int x, int) { return x < 16 ? Color(0, 0, 1, 1) : Color(0, 0, 0, 0); });
        for (size_t i = 0; i < screen->TexHorseClothNo.size(); ++i)
            screen->TexHorseClothNo[i] = Paint(
                32, 16, [i](int x, int) { return x == 16 + int(i) ? Color(0, 1, 0, 1) : Color(0, 0, 0, 0); });
        // The stable horse takes its pictures from these arrays, not from the ones above. They are
        // green where the training coats are red, so a picture from the wrong array can be told
        // apart.
        for (int c = 1; c <= 12; ++c)
            screen->TexIR_HPHorseBody[size_t(c)] = Solid(4, 4, Color(0, 0.05f * float(c), 0, 1));
        for (int h = 1; h <= 6; ++h)
            screen->TexIR_HorseHair[size_t(h)] = Solid(4, 4, Color(0.1f * float(h), 0.1f, 0.1f, 1));
        screen->Textrainer = Solid(4, 4, Color(0.3f, 0.3f, 0.3f, 1));
        screen->TexHorse_Shadow = Solid(4, 4, Color(0, 0, 0, 0.5f));
    }
    // The level comes first because it decides the number of training slots, two at level 0 and
    // four at level 1. The pictures go in between the two preparation steps, so that
    // Prepare_StableHorse already dresses the models in them.
    void SetUpModels(int level)
    {
        PubF::gDisplayLevel = level;
        Models();
        screen->Prepare_TrainingHorse();
        CoatImages();
        screen->Prepare_StableHorse();
    }
    // Removes the named roots and every slot's models, for a fresh set-up.
    static void ClearModels(std::initializer_list<const char*> roots, int slots)
    {
        // DestroyImmediate frees the names at once, so the next set-up cannot find an old model. A
        // child goes with its parent, which is why the meshes are not listed, and a name that is
        // not found is skipped, so slots may be larger than the number really set up.
        for (const char* root : roots)
            if (vx::Ref<GameObject> found = Find(root))
                VexelEngine::Object::DestroyImmediate(found);
        for (int i = 0; i < slots; ++i)
            for (const char* name : {"Horse_Model", "HorseShadow", "Ridder_Model"})
                if (vx::Ref<GameObject> found = Find(name + std::to_string(i)))
                    VexelEngine::Object::DestroyImmediate(found);
    }
    static vx::Ref<GameObject> Find(const std::string& name) { return GameObject::Find(vx::String(name)); }
    // A missing object gives a null renderer instead of a failed access.
    static vx::Ref<VexelEngine::Renderer> RendererOf(const vx::Ref<GameObject>& object)
    {
        return object ? vx::RefCast<VexelEngine::Renderer>(object->get_renderer()) : nullptr;
    }
    // Goes from the script object to the engine object by its instance ID. The materials then come
    // back as engine pointers, and two equal pointers mean that two renderers share one material.
    static MeshRenderer& NativeRenderer(const std::string& name)
    {
        vx::Ref<GameObject> found = Find(name);
        EXPECT_TRUE(found) << name;
        Vexel::GameObject* go =
            static_cast<Vexel::GameObject*>(Scripting::InstanceIDToEngineObject(found->GetInstanceID()));
        return *go->QueryComponent<MeshRenderer>();
    }
    ::Shader* ShaderOf(const std::string& name, int slot)
    {
        Vexel::Material* material = NativeRenderer(name).GetMaterial(slot);
        return material != nullptr ? material->GetShader() : nullptr;
    }
    static VexelEngine::Vector3 At(const vx::Ref<GameObject>& object) { return object->get_transform()->get_position(); }
    static void ExpectAt(VexelEngine::Vector3 want, VexelEngine::Vector3 got, const std::string& what)
    {
        EXPECT_NEAR(want.x, got.x, 1e-3f) << what;
        EXPECT_NEAR(want.y, got.y, 1e-3f) << what;
        EXPECT_NEAR(want.z, got.z, 1e-3f) << what;
    }

    vx::Ref<HorseInfoF> screen;
    std::map<std::string, vx::Ref<Texture2D>> m_Images;
    // Draws still to be handed out by the random hook. Leftovers stay for the next frames unless a
    // test assigns a new list.
    std::deque<float> m_Randoms;
    GameEngine m_Saved;
    DelayedCallManager* m_DelayedCalls = nullptr;
    Vexel::Material* m_Plain = nullptr;
};

// ---- Scenery ---------------------------------------------------------------------------

TEST_P(StableSceneTest, SceneryGroupsShareTheirSourcesMaterialsAndTheLowLevelTurnsThemUnlit)
{
    // Both levels run in one scene, so everything built here is destroyed again at the end of the
    // pass; otherwise the second pass would find objects already renamed.
    for (int level : {0, 1})
    {
        Vexel::GameObject& stable = Node("StablesBuilding001", nullptr);
        Node("Door01", &stable, 1);
        // Three objects of the same name check that a group takes in all of them and numbers them
        // _SM1 to _SM3 instead of stopping at the first match.
        for (int i = 0; i < 3; ++i)
            Node("Door02", &stable, 1);
        Node("RoomBuilding01", &stable, 2);
        // This one has no parent while RoomBuilding01 sits in the stable: a group is collected by
        // name, wherever its members are in the scene.
        Node("RoomBuilding02", nullptr, 2);
        Node("HorseEatsetWood", &stable, 1);
        Vexel::GameObject& rest = Node("Rest_BG", nullptr);
        Node("HVBGTreeA_28", &rest, 1);
        Node("HVBGTreeA_28", nullptr, 1);
        Node("HVBGTreeA_55", nullptr, 1);
        Node("Particle System", nullptr, 1);
        Vexel::GameObject& track = Node("PlayGround_HK_SaiTin_Track", nullptr);
        Node("Track_Land08", &track, 2);
        Node("Track_Land09", nullptr, 2);
        PubF::gDisplayLevel = level;
        // A scene without the building's, the farm's or some stable objects
        // loses only those steps.
        HorseInfoF::Prepare_Building();
        HorseInfoF::Prepare_Track();
        HorseInfoF::Prepare_RestBG();
        HorseInfoF::Prepare_Stable();
        // Stands for the end of the frame. Without it the Particle System, which level 0 removes,
        // would still be found below.
        m_DelayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);

        const Vexel::Material* door = NativeRenderer("Door01_Source").GetMaterial(0);
        EXPECT_NE(m_Plain, door);
        for (const char* name : {"Door02_SM1", "Door02_SM2", "Door02_SM3"})
            EXPECT_EQ(door, static_cast<Vexel::Material*>(NativeRenderer(name).GetMaterial(0))) << name;
        // All three doors were renamed when they joined the group, so nothing answers to the old
        // name.
        EXPECT_FALSE(Find("Door02"));
        EXPECT_STREQ("Test/OpaqueColor", ShaderOf("Door01_Source", 0)->GetName());  // no change at any level
        // The source never shares with itself; the other object of its name does.
        EXPECT_TRUE(Find("HVBGTreeA_28_Source"));
        EXPECT_TRUE(Find("HVBGTreeA_28_SM1"));
        EXPECT_FALSE(Find("HVBGTreeA_28_SM2"));
        EXPECT_TRUE(Find("HVBGTreeA_55"));  // not on the list
        // The leading zero of the land list.
        EXPECT_EQ(NativeRenderer("Track_Land08_Source").GetMaterial(1), NativeRenderer("Track_Land09_SM1").GetMaterial(1));
        EXPECT_EQ(NativeRenderer("RoomBuilding01_Source").GetMaterial(0),
                  NativeRenderer("RoomBuilding02_SM1").GetMaterial(0));
        if (level == 0)
        {
            // The unlit change goes by slot: the room's slot 0 turns unlit while its slot 1 keeps
            // its shader, and for the track land it is slot 1 that turns. The member
            // RoomBuilding02 follows because it holds the source's instances.
            EXPECT_EQ(m_Unlit, ShaderOf("RoomBuilding01_Source", 0));
            EXPECT_EQ(m_Unlit, ShaderOf("RoomBuilding02_SM1", 0));
            EXPECT_STREQ("Test/OpaqueColor", ShaderOf("RoomBuilding01_Source", 1)->GetName());
            EXPECT_EQ(m_Unlit, ShaderOf("Track_Land09_SM1", 1));
            EXPECT_STREQ("Unlit/Transparent", ShaderOf("HVBGTreeA_28_SM1", 0)->GetName());
            EXPECT_EQ(m_Unlit, ShaderOf("StablesBuilding001/HorseEatsetWood", 0));
            EXPECT_FALSE(Find("Particle System"));
        }
        else
        {
            EXPECT_STREQ("Test/OpaqueColor", ShaderOf("RoomBuilding01_Source", 0)->GetName());
            EXPECT_STREQ("Test/OpaqueColor", ShaderOf("HVBGTreeA_28_SM1", 0)->GetName());
            EXPECT_TRUE(Find("Particle System"));
        }
        // A second call finds no sources and changes nothing.
        HorseInfoF::Prepare_Stable();
        // The first call renamed Door01 to Door01_Source, so the second one finds no Door01 to
        // start from. A doubled suffix would mean that it had taken up its own result.
        EXPECT_TRUE(Find("Door02_SM3"));
        EXPECT_FALSE(Find("Door01_Source_Source"));
        // Objects without a parent have to be named here by their new names; those below the three
        // named scenery roots go with their root.
        for (const char* root : {"StablesBuilding001", "Rest_BG", "PlayGround_HK_SaiTin_Track", "RoomBuilding02_SM1",
                                 "HVBGTreeA_28_SM1", "HVBGTreeA_55", "Track_Land09_SM1", "Particle System"})
            if (vx::Ref<GameObject> found = Find(root))
                VexelEngine::Object::DestroyImmediate(found);
        m_DelayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }
}

// ---- Set-up ----------------------------------------------------------------------------

TEST_P(StableSceneTest, SetUpNamesEverySlotWithMaterialInstancesOfItsOwn)
{
    for (const auto& [level, slots] : {std::pair{0, 2}, std::pair{1, 4}})
    {
        SetUpModels(level);
        ASSERT_EQ(size_t(slots), screen->lRunHorse.size());
        // The scene's own models are not left beside the clones: they become slot 0 and take its
        // number in their names.
        for (const char* gone : {"Horse_Model", "Horse", "HorseShadow", "Ridder_Model_LowPoly", "Ridder_LowPoly"})
            EXPECT_FALSE(Find(gone)) << gone;
        // After the set-up both meshes of the stable horse are hidden; they show once
        // ChangeHorseAction finds a current horse.
        EXPECT_FALSE(screen->lStableRenderer1->get_activeSelf());
        EXPECT_FALSE(screen->lStableRenderer2->get_activeSelf());
        // Maps a material's instance ID to its slot. emplace reports false for an ID that is
        // already there, so one material shared by two slots, or by a coat and a hair slot, fails
        // the test. Four slots with three materials make twelve different IDs.
        std::map<int, int> owners;
        for (int i = 0; i < slots; ++i)
        {
            const std::string n = std::to_string(i);
            vx::Ref<GameObject> model = Find("Horse_Model" + n), body = Find("Horse" + n),
                                shadow = Find("HorseShadow" + n), rider = Find("Ridder_Model" + n),
                                suit = Find("Ridder" + n);
            ASSERT_TRUE(model && body && shadow && rider && suit) << level << "/" << i;
            ExpectAt(VexelEngine::Vector3(0, 0, -30), At(model), "horse " + n);
            EXPECT_NEAR(90.0f, model->get_transform()->get_eulerAngles().y, 1e-3f);
            EXPECT_NEAR(90.0f, rider->get_transform()->get_eulerAngles().y, 1e-3f);
            EXPECT_NEAR(0.13f, shadow->get_transform()->get_localScale().x, 1e-6f);
            EXPECT_NEAR(0.6f, shadow->get_transform()->get_localScale().z, 1e-6f);
            EXPECT_EQ(m_Unlit, ShaderOf("Horse" + n, 0));
            EXPECT_STREQ("Unlit/Transparent", ShaderOf("Horse" + n, 1)->GetName());
            EXPECT_EQ(m_Unlit, ShaderOf("Ridder" + n, 0));
            // Coat and hair of each horse, and each rider's suit, are
            // instances of its own.
            vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> own = RendererOf(body)->get_materials();
            ASSERT_EQ(2, own->Length());
            for (int m = 0; m < 2; ++m)
                EXPECT_TRUE(owners.emplace((*own)[m]->GetInstanceID(), i).second) << i;
            vx::Ref<VexelEngine::Material> suitMaterial = RendererOf(suit)->get_material();
            EXPECT_TRUE(owners.emplace(suitMaterial->GetInstanceID(), i).second) << i;
            EXPECT_EQ(screen->Textrainer.Get(), suitMaterial->get_mainTexture().Get());
            // Slot 0 is left out because it wears the current horse's coat, which is put on when a
            // horse is chosen, not a picture of its own number.
            if (i > 0)
            {
                EXPECT_EQ(screen->TexHorse[size_t(i)].Get(), (*own)[0]->get_mainTexture().Get()) << i;
            }
            EXPECT_EQ(screen->TexHorse_Shadow.Get(), RendererOf(shadow)->get_material()->get_mainTexture().Get());
        }
        // A second set-up in the same scene clones nothing again and keeps
        // every slot's models and names.
        const std::vector<HorseInfoF::SceneObject> horses = screen->lRunHorse;
        // The list of horses was copied just before, so equal pointers show that the same objects
        // were kept, and the name one past the last slot shows that no further clone was made.
        screen->Prepare_StableHorse();
        for (int i = 0; i < slots; ++i)
        {
            EXPECT_EQ(horses[size_t(i)].Get(), screen->lRunHorse[size_t(i)].Get()) << i;
            EXPECT_TRUE(Find("Horse_Model" + std::to_string(i))) << i;
        }
        EXPECT_FALSE(Find("Horse_Model" + std::to_string(slots)));
        // The riders' suits never paint horse 0's coat.
        EXPECT_NE(screen->Textrainer.Get(), RendererOf(Find("Horse0"))->get_material()->get_mainTexture().Get());
        // Clip tables and silk pictures.
        EXPECT_EQ("idleA01", (*screen->lHorseAnimation)[0].ToUTF8());
        // An entry of lHorseAction is a row of two-digit indexes into lHorseAnimation: "293031"
        // plays clips 29, 30 and 31, and "2408" plays clip 24 and then clip 8.
        EXPECT_EQ("walkC_R", (*screen->lHorseAnimation)[40].ToUTF8());
        EXPECT_EQ("293031", (*screen->lHorseAction)[14].ToUTF8());
        EXPECT_EQ("2408", (*screen->lHorseAction)[20].ToUTF8());
        EXPECT_EQ("", (*screen->lRunHorseAction)[0].ToUTF8());
        EXPECT_EQ("HRBigAddSp03", (*screen->lRunHorseAction)[8].ToUTF8());
        EXPECT_EQ("RdStandE", (*screen->lRunJockeyAction)[17].ToUTF8());
        EXPECT_EQ(128, screen->TexShirtBG->get_width());
        EXPECT_EQ(64, screen->TexCap0->get_width());
        EXPECT_EQ(128, screen->TexCap0->get_height());
        EXPECT_EQ(64, screen->TexTempBody->get_height());
        EXPECT_EQ(64, screen->TexSleeve0->get_width());
        for (const auto& silks : screen->TexJockey)
        {
            ASSERT_TRUE(silks);
            EXPECT_EQ(128, silks->get_width());
        }
        ClearModels({"StableHorseBody", "Horse02", "Cylinder01"}, slots);
    }
}

// No model is built here, so every lookup comes back empty. The silk pictures do not depend on the
// models and must still be made, one for each of the four slots of level 1.
TEST_P(StableSceneTest, ASceneWithoutItsModelsStillGetsItsSilkPicturesAndLaterStepsPassThem)
{
    PubF::gDisplayLevel = 1;
    screen->Prepare_TrainingHorse();
    screen->Prepare_StableHorse();
    EXPECT_FALSE(screen->lStable);
    EXPECT_FALSE(screen->lRunHorse[0]);
    ASSERT_TRUE(screen->TexShirtBG);
    EXPECT_EQ(4u, screen->TexJockey.size());
    // The frame's steps pass over what is missing.
    HorseInfoF::gCurHORNo = 1;
    (*HorseInfoF::gHORCurTrain)[1] = 12;
    // Item 12 is the training that places all four slots, so SetCamera below has to pass over a
    // missing horse, rider and shadow in each of them. The view is still recorded as 2, the
    // training view.
    screen->ChangeHorseAction();
    screen->SetCamera();
    HorseInfoF::gUserPrepareShirt = true;
    screen->Prepare_UserShirtTexture();
    EXPECT_FALSE(HorseInfoF::gUserPrepareShirt);
    EXPECT_EQ(2, screen->lCurCam);
}

// ---- Coats and silks -------------------------------------------------------------------

TEST_P(StableSceneTest, EachSlotsCoatIsItsCoatPictureWithTheClothsAndItsOverlay)
{
    SetUpModels(1);
    // Coat codes 1 to 12 are shown as they are. Codes 0 and 13 fall back to the coat of the slot's
    // own number, so slot 2 with coat 0 or 13 shows coat 2. Hair codes 0 and 7 are out of range,
    // and the hair is not checked for them.
    const struct
    {
        int32_t slot, coat, hair;
        int32_t shownCoat;
        float random;  // the overlay draw
    } cases[] = {
        {2, 0, 0, 2, 0.0f},  {3, 12, 4, 12, 0.99f}, {1, 5, 6, 5, 0.5f},
        {0, 7, 1, 7, 0.2f},  {2, 13, 2, 2, 0.4f},   {0, 1, 7, 1, 0.6f},
    };
    for (const auto& c : cases)
    {
        // The same number is queued four times, so the overlay does not depend on which of the
        // draws picks it.
        m_Randoms = {c.random, c.random, c.random, c.random};
        screen->Prepare_HorseTexture(c.slot, c.coat, c.hair);
        // Turns a draw from 0 up to 1 into an overlay from 1 to 9: 0.0 gives 1, 0.5 gives int(4.5)
        // + 1 = 5, and 0.99 gives int(8.91) + 1 = 9.
        const int overlay = int(c.random * 9.0f) + 1;
        const vx::Ref<Texture2D> coat = screen->TexHorse[size_t(c.slot)];
        ASSERT_TRUE(coat);
        const Color body(0.05f * float(c.shownCoat), 0, 0, 1);
        const std::string what = "slot " + std::to_string(c.slot) + " coat " + std::to_string(c.coat);
        // The sample points follow CoatImages: (20, 5) and (3, 10) lie below the cloths, (3, 20)
        // on the saddle cloth's left half, and (16 + slot, 16) on the one green column of this
        // slot's number cloth.
        ExpectColour(body, PixelOf(coat, 20, 5), what + " body");
        ExpectColour(Color(0, 0, 1, 1), PixelOf(coat, 3, 20), what + " saddle cloth");
        ExpectColour(body, PixelOf(coat, 3, 10), what + " below the cloth");
        ExpectColour(Color(0, 1, 0, 1), PixelOf(coat, 16 + c.slot, 16), what + " number cloth");
        ExpectColour(Color(1, 1, 1, 1), PixelOf(coat, overlay, 0), what + " overlay");
        // Overlay k marks column k alone, so a neighbouring column must still show the coat. For
        // overlay 9 the neighbour to the left is used, for the others the one to the right.
        ExpectColour(body, PixelOf(coat, overlay == 9 ? 8 : overlay + 1, 0), what + " beside the overlay");
        vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> own =
            RendererOf(screen->lRunHorseRenderer[size_t(c.slot)])->get_materials();
        EXPECT_EQ(coat.Get(), (*own)[0]->get_mainTexture().Get()) << what;
        if (c.hair >= 1 && c.hair <= 6)
        {
            EXPECT_EQ(screen->TexHorseHair[size_t(c.hair)].Get(),
                      (*own)[1]->GetTexture(vx::String("_MainTex")).Get())
                << what;
        }
    }
    // Slot 0 has no coat picture of its own number: a coat code out of
    // range keeps what it wears.
    const vx::Ref<Texture2D> before = screen->TexHorse[0];
    // The colour is taken as a value before the call, because a coat is painted into the slot's
    // existing picture and before may then show the new pixels.
    const Color kept = PixelOf(before, 20, 5);
    screen->Prepare_HorseTexture(0, 0, 0);
    ExpectColour(kept, PixelOf(screen->TexHorse[0], 20, 5), "slot 0 out of range");
    // A new coat for a slot reuses the slot's picture of the same size, so
    // changing horses leaves no textures behind.
    const vx::Ref<Texture2D> kept2 = screen->TexHorse[2];
    screen->Prepare_HorseTexture(2, 3, 3);
    EXPECT_EQ(kept2.Get(), screen->TexHorse[2].Get());
    ExpectColour(Color(0.15f, 0, 0, 1), PixelOf(screen->TexHorse[2], 20, 5), "slot 2 again, coat 3");
    // Slots the scene does not have are passed over.
    screen->Prepare_HorseTexture(4, 3, 3);
    screen->Prepare_HorseTexture(-1, 3, 3);
}

TEST_P(StableSceneTest, TheStableHorsesCoatAndHairAreCorrectedInItsRecord)
{
    SetUpModels(0);
    HorseInfoF::gCurHORNo = 2;
    // A coat outside 1 to 12 becomes 6 and a hair outside 1 to 6 becomes 5, each on its own: coat
    // -5 with hair 6 ends as 6 and 6, the hair untouched. The pairs 12 and 1, and 3 and 2, pass
    // unchanged.
    const struct
    {
        int32_t coat, hair, shownCoat, shownHair;
    } cases[] = {{3, 2, 3, 2}, {0, 0, 6, 5}, {13, 7, 6, 5}, {-5, 6, 6, 6}, {12, 1, 12, 1}};
    for (const auto& c : cases)
    {
        (*HorseInfoF::gHORHR)[2] = c.coat;
        (*HorseInfoF::gHORHair)[2] = c.hair;
        // Besides dressing the mesh, this writes the corrected codes back into the record of the
        // current horse, so later readers of the record see valid ones.
        screen->ChangeStableTexture();
        EXPECT_EQ(c.shownCoat, (*HorseInfoF::gHORHR)[2]);
        EXPECT_EQ(c.shownHair, (*HorseInfoF::gHORHair)[2]);
        vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> own =
            RendererOf(screen->lStableRenderer1)->get_materials();
        EXPECT_EQ(screen->TexIR_HPHorseBody[size_t(c.shownCoat)].Get(), (*own)[0]->get_mainTexture().Get());
        EXPECT_EQ(screen->TexIR_HorseHair[size_t(c.shownHair)].Get(),
                  (*own)[1]->GetTexture(vx::String("_MainTex")).Get());
    }
}

TEST_P(StableSceneTest, ThePlayersSilksAreComposedOnceWhenAskedAndWornBySlotZero)
{
    SetUpModels(0);
    // Added after the set-up, so the silks can take these pieces up only through the call under
    // test.
    m_Images["Rd_Layer0"] = Solid(128, 128, Color(0.5f, 0.5f, 0.5f, 1));
    m_Images["Cap0"] = Solid(64, 128, Color(1, 1, 1, 1));
    m_Images["Body0"] = Solid(128, 64, Color(1, 1, 1, 1));
    m_Images["Sleeve0"] = Solid(64, 64, Color(1, 1, 1, 1));
    // The pattern covers the lowest 8 rows of the body picture. The body fills the upper 64 rows
    // of the silks, so row 66 is its row 2, inside the pattern, and row 100 is its row 36, on the
    // plain ground.
    m_Images["Body3-1"] = Paint(128, 64, [](int, int y) { return y < 8 ? Color(1, 1, 1, 1) : Color(0, 0, 0, 0); });
    HorseInfoF::gUserCapStyle = 1, HorseInfoF::gUserCapColour0 = 15;
    HorseInfoF::gUserBodyStyle = 3, HorseInfoF::gUserBodyColour0 = 1, HorseInfoF::gUserBodyColour1 = 15;
    HorseInfoF::gUserSleeveStyle = 1, HorseInfoF::gUserSleeveColour0 = 99;  // out of the palette: no tint

    // Flag clear: nothing is composed.
    const vx::Ref<Texture2D> silks = screen->TexJockey[0];
    // Kept as a value, since the composing further down paints into this same texture.
    const Color untouched = PixelOf(silks, 10, 100);
    screen->Prepare_UserShirtTexture();
    ExpectColour(untouched, PixelOf(silks, 10, 100), "before the flag");

    HorseInfoF::gUserPrepareShirt = true;
    screen->Prepare_UserShirtTexture();
    // Composing clears the flag, so the work is done once for each request and not on every frame.
    EXPECT_FALSE(HorseInfoF::gUserPrepareShirt);
    // The expected tint is the complement of the palette colour, held at 0 or above: a channel of
    // 0.2 in the palette shows as 0.8 on a white piece.
    const auto tint = [](int code) {
        const Color c = ComHorseF::getJockeyColor(code);
        return Color(std::max(0.0f, 1 - c.r), std::max(0.0f, 1 - c.g), std::max(0.0f, 1 - c.b), 1);
    };
    ExpectColour(tint(15), PixelOf(silks, 10, 10), "cap");
    ExpectColour(tint(15), PixelOf(silks, 100, 66), "body pattern");
    ExpectColour(tint(1), PixelOf(silks, 100, 100), "body ground");
    ExpectColour(Color(1, 1, 1, 1), PixelOf(silks, 70, 10), "sleeve, code outside the palette");
    // silks was fetched before anything was composed, so this also shows that the picture was
    // painted in place and that the rider's material did not need a new texture.
    EXPECT_EQ(silks.Get(), RendererOf(screen->lRunJockeyRenderer1[0])->get_material()->get_mainTexture().Get());
    // Slot 1 keeps the training suit.
    EXPECT_EQ(screen->Textrainer.Get(),
              RendererOf(screen->lRunJockeyRenderer1[1])->get_material()->get_mainTexture().Get());
}

// ---- Horse actions ---------------------------------------------------------------------

class StableActionsTest : public StableSceneTest
{
protected:
    // Puts the recorder in place of the clips after the set-up and makes horse 1 current, with a
    // coat and hair inside their ranges so that no correction interferes. A training of 0 means
    // that the horse is not in training.
    void Start(int32_t energy, int32_t training = 0)
    {
        SetUpModels(0);
        clips = std::make_shared<RecordedClips>();
        screen->lStableClips = clips;
        HorseInfoF::gCurHORNo = 1;
        (*HorseInfoF::gHORHR)[1] = 4;
        (*HorseInfoF::gHORHair)[1] = 2;
        (*HorseInfoF::gHORAllowTrain)[1] = energy;
        (*HorseInfoF::gHORCurTrain)[1] = training;
    }
    // One simulated frame: the elapsed time in milliseconds has to be set first, because
    // ChangeHorseAction counts its idle interval down by it.
    void Frame(float ms)
    {
        RunV::gTimeElapsed = ms;
        screen->ChangeHorseAction();
    }
    std::shared_ptr<RecordedClips> clips;
};

TEST_P(StableActionsTest, NoHorseHidesTheMeshesAndSelectingOneShowsThemAndRestartsInItsCoat)
{
    Start(5);
    HorseInfoF::gCurHORNo = 0;
    Frame(33);
    EXPECT_TRUE(clips->started.empty());
    EXPECT_FALSE(screen->lStableRenderer1->get_activeSelf());
    HorseInfoF::gCurHORNo = 1;
    // Asks for a restart. The next frame stops the clips once and takes the request back, which
    // the flag and the count of one stop confirm.
    HorseInfoF::gHorseAnimationStop = true;
    (*HorseInfoF::gHORHR)[1] = 0;  // corrected to 6 before slot 0 is dressed
    Frame(33);
    EXPECT_TRUE(screen->lStableRenderer1->get_activeSelf());
    EXPECT_TRUE(screen->lStableRenderer2->get_activeSelf());
    EXPECT_FALSE(HorseInfoF::gHorseAnimationStop);
    EXPECT_EQ(1, clips->stops);
    EXPECT_EQ(6, (*HorseInfoF::gHORHR)[1]);
    ExpectColour(Color(0.3f, 0, 0, 1), PixelOf(screen->TexHorse[0], 20, 5), "slot 0 in coat 6");
    // A current horse beyond the arrays plays nothing.
    HorseInfoF::gCurHORNo = 99;
    const size_t before = clips->started.size();
    Frame(33);
    EXPECT_EQ(before, clips->started.size());
}

TEST_P(StableActionsTest, ARestedHorseIdlesInAAndEveryTenToTwentySecondsPlaysAVariantWithItsSound)
{
    Start(5);
    // The first frame: interval 0, so a random variant: draw 0.45 gives
    // entry 1 + 2 = "03" (idleA04, sound 1), then 10000 + 5000 ms.
    m_Randoms = {0.45f, 0.5f};
    Frame(33);
    ASSERT_EQ(1u, clips->started.size());
    EXPECT_EQ("idleA04", clips->started[0]);
    EXPECT_EQ(std::vector<int32_t>{1}, clips->sounds);
    // The frame that draws the interval also counts its own 33 ms off it, so 14967 ms are left.
    EXPECT_NEAR(15000.0f - 33.0f, screen->lIdleInterval, 1e-3f);
    // While it plays, idle A waits in the queue.
    Frame(33);
    EXPECT_EQ("00", (*HorseInfoF::gStableAction)[1].ToUTF8());
    EXPECT_EQ(1u, clips->started.size());
    // Ended: idle A starts and is re-issued every frame while the interval runs.
    clips->playing.clear();
    // The clip was ended by hand, so the waiting "00" now starts idleA01. The two frames after it
    // issue the clip again although it is still playing, which is why the list holds it three
    // times.
    Frame(33);
    Frame(33);
    Frame(33);
    EXPECT_EQ((std::vector<std::string>{"idleA04", "idleA01", "idleA01", "idleA01"}), clips->started);
    // A frame time that is not a number leaves the interval running.
    const float left = screen->lIdleInterval;
    // Subtracting a value that is not a number would make the interval one as well, and no
    // comparison with 0 would then end it; such a frame therefore takes nothing off.
    Frame(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(left, screen->lIdleInterval);
    // The interval runs out: the next variant, "02" (idleA03, sound 2).
    Frame(left);
    // Queued after the frame that used the interval up, because the variant is drawn on the frame
    // that finds it already at 0. The second number, 0.0, gives the shortest interval of 10000 ms.
    m_Randoms = {0.3f, 0.0f};
    Frame(33);
    EXPECT_EQ("idleA03", clips->started.back());
    EXPECT_EQ((std::vector<int32_t>{1, 2}), clips->sounds);
    EXPECT_NEAR(10000.0f - 33.0f, screen->lIdleInterval, 1e-3f);
}

TEST_P(StableActionsTest, ClipChoicesByEnergyAndTraining)
{
    // The first draw decides whether the horse looks round: 0.2 × 6 = 1.2 falls in the one part of
    // six that hits, 0.0 in one that misses. After a hit the second draw picks the entry, 0.0 for
    // 14 and 0.6 or 0.7 for 15. A negative energy acts like 0.
    const struct
    {
        int32_t energy, training;
        std::vector<float> randoms;
        std::vector<std::string> clips;  // started over the first two frames, each clip ending at once
    } cases[] = {
        {3, 0, {0.0f, 0.5f}, {"idleB", "idleB"}},                    // 1 in 6 missed: idle B
        {3, 0, {0.2f, 0.7f, 0.5f}, {"idleB_to_look_Lb", "looking_Lb_idle"}},  // 1 in 6 hit, then entry 15
        {2, 0, {0.2f, 0.0f, 0.5f}, {"idleB_go_look_Rb", "looking_Rb_idle"}},  // entry 14
        {4, 0, {0.2f, 0.6f, 0.5f}, {"idleB_to_look_Lb", "looking_Lb_idle"}},
        {0, 0, {0.5f}, {"idleA01", "tire_idle"}},                    // nothing chosen: clip 0, then the tired idle
        {-7, 0, {0.5f}, {"idleA01", "tire_idle"}},
        {5, 3, {}, {"idleA01", "idleA01"}},                          // feeding: only the standing idle
        {2, 9, {}, {"idleB", "idleB"}},
    };
    for (const auto& c : cases)
    {
        Start(c.energy, c.training);
        // Filled after Start, so that no draw of the set-up can use up a number meant for the
        // clips.
        m_Randoms.assign(c.randoms.begin(), c.randoms.end());
        Frame(33);
        // Ends the first clip by hand; without this the second frame would wait for it and a
        // queued follow-up would not start.
        clips->playing.clear();
        Frame(33);
        EXPECT_EQ(c.clips, clips->started) << c.energy << "/" << c.training;
        ClearModels({"StableHorseBody", "Horse02", "Cylinder01"}, 2);
        // The action queues and horse records are class state, so the next case needs them reset
        // as well as a new screen.
        HorseInfoF::ClassInit();
        screen = vx::New<HorseInfoF>();
    }
}

TEST_P(StableActionsTest, QueuedCodesPlayTwoDigitsAtATimeOnceEachClipHasEnded)
{
    Start(5);
    // With time left on the interval the first frame does not draw a random variant, so what plays
    // comes from the queue set by the test.
    screen->lIdleInterval = 5000;
    (*HorseInfoF::gStableAction)[1] = "1416";
    Frame(33);
    EXPECT_EQ("idleA_to_LookLa", clips->started.back());
    Frame(33);
    Frame(33);
    // Three frames have passed but one clip was started: the second code, 16, stays in the queue
    // until the first clip is reported as ended.
    EXPECT_EQ(1u, clips->started.size());  // still playing
    EXPECT_EQ("16", (*HorseInfoF::gStableAction)[1].ToUTF8());
    clips->playing.clear();
    Frame(33);
    EXPECT_EQ("lookLa_to_idleA", clips->started.back());
    // A number that names no clip starts nothing and is taken off the queue.
    clips->playing.clear();
    (*HorseInfoF::gStableAction)[1] = "9925";
    // 99 lies beyond the clip table. Its two digits are used up by this frame, so 25 gets its turn
    // on the next one and the queue does not get stuck.
    Frame(33);
    EXPECT_EQ("lookLa_to_idleA", clips->started.back());
    clips->playing.clear();
    Frame(33);
    EXPECT_EQ("idleB", clips->started.back());
}

TEST_P(StableActionsTest, GrazingBuildsItsOwnSequenceAndLeavesTheActionQueueAlone)
{
    Start(5, 6);
    (*HorseInfoF::gStableAction)[1] = "03";
    // g = 2 (0.3 × 4 = 1), the bouts "11" (0.4 × 3 = 1) and "10", s = 2.
    m_Randoms = {0.3f, 0.4f, 0.0f, 0.9f};
    Frame(33);
    EXPECT_EQ("idleB_to_eat_ground", clips->started.back());
    EXPECT_EQ(9, (*HorseInfoF::gStableCurActionNo2)[1]);
    // The queue holds what follows the opening clip 9: the two bouts 11 and 10, the closing 12,
    // and then clip 25, played twice because s = 2.
    EXPECT_EQ("11101225", (*HorseInfoF::gStable2Action)[1].ToUTF8().substr(0, 8));
    std::vector<int32_t> numbers{9};
    for (int i = 0; i < 6; ++i)
    {
        clips->playing.clear();
        Frame(33);
        numbers.push_back((*HorseInfoF::gStableCurActionNo2)[1]);
    }
    // Once both 25s have played the queue is empty and the still grazing horse begins a new
    // sequence, again with clip 9.
    EXPECT_EQ((std::vector<int32_t>{9, 11, 10, 12, 25, 25, 9}), numbers);
    EXPECT_EQ("03", (*HorseInfoF::gStableAction)[1].ToUTF8());
    EXPECT_TRUE(clips->sounds.empty());
}

// ---- Camera ----------------------------------------------------------------------------

class StableCameraTest : public StableSceneTest
{
protected:
    // The camera starts at (1, 2, 3), a place none of the views uses, so a camera that was not
    // moved can be recognised. Horse 2 is current, with its run position and a gap of 3 that each
    // test may overwrite.
    void Start(int level)
    {
        SetUpModels(level);
        camera = &MakeMainCamera("Main Camera", Vector3f(1, 2, 3));
        HorseInfoF::gCurHORNo = 2;
        HorseInfoF::gRunHorsePos[2] = VexelEngine::Vector3(700, 0, -69);
        (*HorseInfoF::gRunHorseDiff)[2] = 3;
    }
    VexelEngine::Vector3 CameraAt() const
    {
        const Vector3f p = CameraObjectModel::TransformOfCamera(*camera).GetPosition();
        return VexelEngine::Vector3(p.x, p.y, p.z);
    }
    Camera* camera = nullptr;
};

TEST_P(StableCameraTest, TheFirstFramesLeaveTheScenesPlacementThenTheViewsFollowTheTraining)
{
    Start(1);
    // With no training yet, SetCamera must leave the camera as the scene placed it. The same item
    // 0 at the end of this test does move it, because a training view came before.
    const float fov = camera->GetFov();
    screen->SetCamera();
    ExpectAt(VexelEngine::Vector3(1, 2, 3), CameraAt(), "untouched");
    EXPECT_EQ(fov, camera->GetFov());

    // Grazing: the fixed point, the horse and slot 1's shadow at P.
    (*HorseInfoF::gHORCurTrain)[2] = 6;
    HorseInfoF::gRunHorsePos[2] = VexelEngine::Vector3(2146.686f, -1087.168f, -127.537f);
    screen->SetCamera();
    EXPECT_EQ(3, screen->lCurCam);
    ExpectAt(VexelEngine::Vector3(2118.207f, -1085.598f, -124.333f), CameraAt(), "grazing camera");
    EXPECT_NEAR(19.455f, camera->GetFov(), 1e-4f);
    const VexelEngine::Vector3 e = VexelEngine::Camera::get_main()->get_transform()->get_eulerAngles();
    // Euler angles are read back between 0 and 360, so a pitch of -2.443237 degrees appears as
    // 357.556763.
    EXPECT_NEAR(360.0f - 2.443237f, e.x, 1e-2f);
    EXPECT_NEAR(93.39999f, e.y, 1e-2f);
    // Grazing moves the stable horse itself to the run position and borrows the shadow of training
    // slot 1 for it.
    ExpectAt(HorseInfoF::gRunHorsePos[2], At(screen->lStable), "grazing horse");
    ExpectAt(HorseInfoF::gRunHorsePos[2], At(screen->lRunShadow[1]), "grazing shadow");

    // The gallop in pairs: slot 1 beside, slots 2 and 3 out of sight, the
    // camera 20 units from horse 0 towards the anchor.
    (*HorseInfoF::gHORCurTrain)[2] = 7;
    HorseInfoF::gRunHorsePos[2] = VexelEngine::Vector3(700, 0, -69);
    screen->SetCamera();
    EXPECT_EQ(2, screen->lCurCam);
    ExpectAt(VexelEngine::Vector3(700, 0, -69), At(screen->lRunHorse[0]), "horse 0");
    ExpectAt(VexelEngine::Vector3(699.4f, 0, -67.5f), At(screen->lRunHorse[1]), "horse 1");
    ExpectAt(VexelEngine::Vector3(699.4f, 0, -67.5f), At(screen->lRunJockey[1]), "rider 1");
    ExpectAt(VexelEngine::Vector3(699.4f, 0.01f, -67.5f), At(screen->lRunShadow[1]), "shadow 1");
    // Slots that an item does not use are put 1000 units below the scene instead of being switched
    // off.
    ExpectAt(VexelEngine::Vector3(0, -1000, 0), At(screen->lRunHorse[2]), "horse 2");
    ExpectAt(VexelEngine::Vector3(0, -1000, 0), At(screen->lRunShadow[3]), "shadow 3");
    const VexelEngine::Vector3 anchor(850, 40, 17.94188f), h(700, 0, -69);
    // The two distances together pin the camera to the straight line between horse and anchor:
    // they are about 177.9 apart, so a camera 20 from the horse must be about 157.9 from the
    // anchor, which no point off the line satisfies.
    EXPECT_NEAR(20.0f, VexelEngine::Vector3::Distance(CameraAt(), h), 1e-2f);
    EXPECT_NEAR(VexelEngine::Vector3::Distance(anchor, h) - 20.0f, VexelEngine::Vector3::Distance(CameraAt(), anchor),
                1e-2f);
    EXPECT_NEAR(20.0f, camera->GetFov(), 1e-4f);

    // Back training: the current horse itself 2.8 off P; the camera follows it.
    (*HorseInfoF::gHORCurTrain)[2] = 11;
    screen->SetCamera();
    ExpectAt(VexelEngine::Vector3(700, 0, -66.2f), At(screen->lRunHorse[0]), "horse 0, item 11");
    ExpectAt(VexelEngine::Vector3(702, 0, -67.5f), At(screen->lRunHorse[1]), "horse 1, item 11");
    ExpectAt(VexelEngine::Vector3(702, 0, -69), At(screen->lRunHorse[2]), "horse 2, item 11");
    // Measured from where horse 0 now stands, at z = -69 + 2.8 = -66.2, and not from the run
    // position.
    EXPECT_NEAR(20.0f, VexelEngine::Vector3::Distance(CameraAt(), VexelEngine::Vector3(700, 0, -66.2f)), 1e-2f);

    // The training ends: the stable view; the training models stay.
    (*HorseInfoF::gHORCurTrain)[2] = 0;
    screen->SetCamera();
    EXPECT_EQ(1, screen->lCurCam);
    ExpectAt(VexelEngine::Vector3(2104.908f, 1.14325f, 6.65399f), CameraAt(), "stable camera");
    EXPECT_NEAR(22.0f, camera->GetFov(), 1e-4f);
    ExpectAt(VexelEngine::Vector3(2107.819f, 0, 0), At(screen->lStable), "stable horse");
    // The stable view places the stable horse and the camera only, so the training models keep the
    // positions of the last training.
    ExpectAt(VexelEngine::Vector3(702, 0, -69), At(screen->lRunHorse[2]), "horse 2 stays");
}

TEST_P(StableCameraTest, PlacementsByItemAndDisplayLevel)
{
    for (int level : {0, 1})
    {
        Start(level);
        const VexelEngine::Vector3 P(700, 0, -69);
        const float D = 3;
        const VexelEngine::Vector3 out(0, -1000, 0);
        // Positions are written relative to P and the gap D. With D = 3, item 12 puts slot 1 at x
        // = 697 and slot 2 at 700 - 3 - 0.6 = 696.4, while z sets the lanes beside the current
        // horse.
        const struct
        {
            int32_t item;
            std::vector<VexelEngine::Vector3> slots;  // level 1; level 0 shows the first two only
        } cases[] = {
            {8, {P, out, out, out}},
            {9, {P, out, out, out}},
            {10, {P, {P.x - D, 0, P.z + 1.5f}, {P.x - D, 0, P.z + 2.8f}, out}},
            {12, {P, {P.x - D, 0, P.z + 1.5f}, {P.x - D - 0.6f, 0, P.z + 2.8f}, {P.x - D, 0, P.z - 1.5f}}},
        };
        for (const auto& c : cases)
        {
            (*HorseInfoF::gHORCurTrain)[2] = c.item;
            screen->SetCamera();
            ASSERT_EQ(level == 0 ? 2u : 4u, screen->lRunHorse.size());
            // Runs over the slots that exist, so level 0 compares the first two positions of a row
            // and ignores the rest.
            for (size_t k = 0; k < screen->lRunHorse.size(); ++k)
                ExpectAt(c.slots[k], At(screen->lRunHorse[k]),
                         "item " + std::to_string(c.item) + " slot " + std::to_string(k));
        }
        // The camera is removed too, so that the next Start has a single main camera. Four slots
        // are named for both levels; at level 0 the last two are not found and are skipped.
        ClearModels({"StableHorseBody", "Horse02", "Cylinder01", "Main Camera"}, 4);
        screen = vx::New<HorseInfoF>();
    }
}

TEST_P(StableCameraTest, DamagedRunPositionsAndAHorseAtTheAnchorKeepTheCameraInTheScene)
{
    Start(1);
    (*HorseInfoF::gHORCurTrain)[2] = 10;
    HorseInfoF::gRunHorsePos[2] = VexelEngine::Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    (*HorseInfoF::gRunHorseDiff)[2] = std::numeric_limits<float>::infinity();
    // Neither damaged value may reach a position: the run position falls back to (680, 0, -69),
    // and the infinite gap counts as 0, so horse 1 stands at the same x as horse 0 instead of
    // behind it.
    screen->SetCamera();
    ExpectAt(VexelEngine::Vector3(680, 0, -69), At(screen->lRunHorse[0]), "start of the track");
    ExpectAt(VexelEngine::Vector3(680, 0, -67.5f), At(screen->lRunHorse[1]), "no gap");
    const VexelEngine::Vector3 cam = CameraAt();
    EXPECT_TRUE(std::isfinite(cam.x) && std::isfinite(cam.y) && std::isfinite(cam.z));
    // Horse 0 at the anchor: the camera keeps its place.
    (*HorseInfoF::gHORCurTrain)[2] = 8;
    // The horse is exactly at the anchor, so the line between them has no length and gives no
    // direction to place the camera along. The camera then has to stay where the step before left
    // it.
    HorseInfoF::gRunHorsePos[2] = VexelEngine::Vector3(850, 40, 17.94188f);
    screen->SetCamera();
    ExpectAt(cam, CameraAt(), "at the anchor");
}

INSTANTIATE_TEST_SUITE_P(Versions, StableSceneTest, ::testing::Values(3));
// The derived fixtures are suites of their own, so the line above does not run their tests; each
// needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Versions, StableActionsTest, ::testing::Values(3));
INSTANTIATE_TEST_SUITE_P(Versions, StableCameraTest, ::testing::Values(3));
}  // namespace
