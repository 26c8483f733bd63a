// The race screen's start on a scene of the objects the race scene holds
// (the horse, rider and shadow models and the audio channel): the seam the
// behaviour was given kept, the status at 0 while the scene is set up, the
// gyroscope switched on only when there is one, the audio sources by
// display level, the loading bar taken down, the countdown of the live
// race afterwards and the first frame's scene update.
#include <memory>
#include <string>

#include "Game/EngineRaceScene.h"
#include "Game/GameEngine.h"
#include "Game/MainF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/SoundF.h"
#include "Game/WinHorseF.h"
#include "Runtime/Audio/AudioSource.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

namespace racescreenstarttests
{
// The recording seam that also notes the race status when the start asks
// whether there is a gyroscope (between its status 0 and its countdown).
class StatusNotingScene : public RecordingRaceScene
{
public:
    bool SupportsGyroscope() override
    {
        statusAtGyroscope = RunV::gRacStatus;
        return RecordingRaceScene::SupportsGyroscope();
    }
    int32_t statusAtGyroscope = -1;
};

class RaceScreenStartTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        RunV::ClassInit();
        m_Saved = GetGameEngine();
        GetGameEngine().resourcesLoad = [](const vx::String&) -> vx::Ref<vx::ScriptObject> { return nullptr; };
        GetGameEngine().randomValue = [] { return 0.5f; };
        Vexel::Material* coat = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 1, 1, 1));
        Vexel::GameObject& horse = NamedObject("Horse_Model", nullptr, 0);
        NamedObject("Horse", &horse, 2, coat);
        NamedObject("HorseShadow", nullptr, 1, coat);
        Vexel::GameObject& rider = NamedObject("Ridder_Model_LowPoly", nullptr, 0);
        NamedObject("Ridder_LowPoly", &rider, 1, coat);
        m_AudioChannel = &NamedObject("AudioChannel", nullptr, 0);
        // A 1200-metre turf race; the loading bar brought the scene in.
        RunV::gRacDistance = 1200;
        RunV::gRacLand = 1;
        RunV::gRacControlView = true;
        RunV::gRacUserControlHorse = 3;
        RunV::gRacStatus = 9;
        RunV::gRacMode = 2;
        MsgBoxF::gShowLoadingBar = true;
        m_DisplayLevel = PubF::gDisplayLevel;
        // The set-up's last step: the field handed over to the scene, each
        // gate with the least values a set-up gives where 0 is none.
        for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        {
            (*RunV::gRacHORGrade)[g] = 3;
            (*RunV::gRacHORWT)[g] = 126;
            (*RunV::gRacHORRunningMethod)[g] = 1;
            (*RunV::gRacHORRMPos)[g] = 1;
            (*RunV::gRacHORDistance)[g] = 1200;
            (*RunV::gRacHORHR)[g] = 1;
            (*RunV::gRacHORHair)[g] = 1;
            (*RunV::gRacHORChance)[g] = 1;
        }
        MainF::setRacingHorseToCheckStr();
    }
    void TearDown() override
    {
        if (m_Started)
        {
            GetGameEngine() = m_Saved;
            RunV::ClassInit();
            MsgBoxF::gShowLoadingBar = false;
            MsgBoxF::gLoadingScene = "";
            WinHorseF::gWinHorseRun = false;
            PubF::gDisplayLevel = m_DisplayLevel;
            for (int32_t i = 0; i < SoundF::AudSource->Length(); ++i)
                (*SoundF::AudSource)[i] = nullptr;
            SoundF::AudioChannel = nullptr;
        }
        ScriptSceneTest::TearDown();
    }
    int AudioSources() const { return m_AudioChannel->CountDerivedComponents(::AudioSource::kClassID); }
    static int Count(const RecordingRaceScene& scene, const std::string& call)
    {
        int n = 0;
        for (const std::string& made : scene.calls)
            n += made == call ? 1 : 0;
        return n;
    }

    GameEngine m_Saved;
    Vexel::GameObject* m_AudioChannel = nullptr;
    int32_t m_DisplayLevel = 0;
};

TEST_P(RaceScreenStartTest, TheStartSetsTheSceneUpThroughTheSeamItWasGivenAndEndsInTheCountdown)
{
    struct Case
    {
        const char* name;
        bool gyroscope;
        int32_t displayLevel;
        int sources;
    };
    const Case cases[] = {
        {"no gyroscope, the low display level", false, 0, 2},
        {"a gyroscope, the high display level", true, 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PubF::gDisplayLevel = c.displayLevel;
        RunV::gRacStatus = 9;
        RunV::gRacMode = 2;
        MsgBoxF::gShowLoadingBar = true;
        for (const char* name : {"Horse_Model", "HorseShadow", "Ridder_Model_LowPoly"})
            if (!VexelEngine::GameObject::Find(vx::String(name)))
                NamedObject(name, nullptr, 0);
        const int before = AudioSources();
        auto scene = std::make_shared<StatusNotingScene>();
        scene->gyroscope = c.gyroscope;
        auto main = std::make_unique<MainF>();
        main->scene = scene;
        main->Start();

        EXPECT_EQ(main->scene.get(), scene.get());
        EXPECT_EQ(scene->statusAtGyroscope, 0);
        EXPECT_EQ(Count(*scene, "EnableGyroscope"), c.gyroscope ? 1 : 0);
        EXPECT_EQ(Count(*scene, "PlaceGate"), 1);
        EXPECT_EQ(AudioSources() - before, c.sources);
        EXPECT_TRUE((*SoundF::AudSource)[c.sources - 1]);
        EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
        EXPECT_EQ(RunV::gRacMode, 1);
        EXPECT_EQ(RunV::gRacStatus, 6);
        // The first frame after the start already runs the race's
        // countdown.
        scene->deltaTime = 0.02f;
        main->Update();
        EXPECT_FLOAT_EQ(main->lGateDelateCount, 20.0f);
        EXPECT_EQ(RunV::gRacStatus, 6);
    }
}

TEST_P(RaceScreenStartTest, ABehaviourMadeByTheEngineDrivesTheLoadedScene)
{
    Camera& camera = MakeMainCamera("Main Camera", Vector3f(0, 0, 0));
    auto main = std::make_unique<MainF>();
    const std::shared_ptr<RaceScene> madeWith = main->scene;
    main->Start();
    EXPECT_NE(main->scene.get(), madeWith.get());
    EXPECT_NE(dynamic_cast<EngineRaceScene*>(main->scene.get()), nullptr);
    EXPECT_EQ(RunV::gRacStatus, 6);
    // The race keeps the main camera it gave the opening pose.
    ASSERT_TRUE(RunV::gMainCamera);
    EXPECT_EQ(camera.GetInstanceID(),
              Scripting::GetInstanceIDFromScriptingWrapper(vx::RefCast<vx::ScriptObject>(RunV::gMainCamera)));
    const Vector3f at = camera.GetGameObject().QueryComponent<Transform>()->GetPosition();
    EXPECT_NEAR(1019.725f, at.x, 1e-3f);
    EXPECT_NEAR(-19.280809f, at.z, 1e-3f);
}

TEST_P(RaceScreenStartTest, ARaceSceneWithoutItsAudioChannelStillStartsWithoutSound)
{
    VexelEngine::Object::DestroyImmediate(VexelEngine::GameObject::Find(vx::String("AudioChannel")));
    m_AudioChannel = nullptr;
    auto scene = std::make_shared<StatusNotingScene>();
    auto main = std::make_unique<MainF>();
    main->scene = scene;
    main->Start();
    // Started to its end: the loading bar is down (it would load the race
    // scene again and again) and the countdown runs.
    EXPECT_FALSE(MsgBoxF::gShowLoadingBar);
    EXPECT_EQ(RunV::gRacMode, 1);
    EXPECT_EQ(RunV::gRacStatus, 6);
    EXPECT_EQ(m_Log.Count("AudioChannel"), 1);
    // Its sounds are skipped.
    SoundF::SoundPlay(0, SoundF::AudBETSelect, 1.0f, false);
    scene->deltaTime = 0.02f;
    main->Update();
    EXPECT_EQ(RunV::gRacStatus, 6);
}

// A field whose hand-over text was changed after the set-up is not raced:
// the scene is left for the screen the race was entered from, as its result
// board's close button leaves it, and nothing of the race is set up.
TEST_P(RaceScreenStartTest, AFieldThatCannotBeTakenOverIsNotRacedAndTheSceneIsLeft)
{
    struct Case
    {
        bool tournament;
        const char* next;
    };
    for (const Case& c : {Case{false, "HorseInfo"}, Case{true, "WinHorse"}})
    {
        SCOPED_TRACE(c.next);
        MainF::setRacingHorseToCheckStr();
        (*RunV::gRacHORCheckStr)[4] = (*RunV::gRacHORCheckStr)[5];
        WinHorseF::gWinHorseRun = c.tournament;
        MsgBoxF::gShowLoadingBar = false;
        const int before = AudioSources();
        auto scene = std::make_shared<StatusNotingScene>();
        auto main = std::make_unique<MainF>();
        main->scene = scene;
        main->Start();
        EXPECT_EQ(m_Log.Count("the hand-over text of gate 4 is the text of another gate"), c.tournament ? 2 : 1);
        EXPECT_EQ(RunV::gRacStatus, 0);
        EXPECT_EQ(AudioSources(), before);
        EXPECT_TRUE(MsgBoxF::gShowLoadingBar);
        EXPECT_EQ(MsgBoxF::gLoadingScene.ToUTF8(), c.next);
        EXPECT_FALSE(WinHorseF::gWinHorseRun);
        // No scene update runs on the frames until the next scene loads.
        scene->deltaTime = 0.02f;
        main->Update();
        EXPECT_FLOAT_EQ(main->lGateDelateCount, 0.0f);
        EXPECT_EQ(RunV::gRacStatus, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, RaceScreenStartTest, ::testing::Values(3));
}  // namespace racescreenstarttests
