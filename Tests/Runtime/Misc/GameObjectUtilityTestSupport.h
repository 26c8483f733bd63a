// Stand-in component classes registered under the engine's names and ids
// (flare layers, other renderers, audio, rect transforms), so the
// requirement tables name real, producible classes, and a fixture that
// brings up the scene tables and the requirement tables.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"
#include "Tests/Support/LogCapture.h"

// A behaviour that joins no manager.
class QuietBehaviour : public Behaviour
{
public:
    QuietBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The stand-ins live in their own namespace: the engine's own classes of the
// same names (cameras, text meshes) may be linked into the same program.
namespace GameObjectUtilityStandIns
{
#define VX_TEST_STAND_IN(Name, Base, classID, isAbstract)                               \
    class Name : public Base                                                             \
    {                                                                                    \
        VX_DECLARE_OBJECT(Name, Base, classID, isAbstract)                               \
    public:                                                                              \
        Name(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}           \
    };

VX_TEST_STAND_IN(FlareLayer, QuietBehaviour, 124, false)
VX_TEST_STAND_IN(AudioBehaviour, QuietBehaviour, 180, true)
VX_TEST_STAND_IN(AudioListener, AudioBehaviour, 81, false)
VX_TEST_STAND_IN(AudioSource, AudioBehaviour, 82, false)
VX_TEST_STAND_IN(AudioLowPassFilter, QuietBehaviour, 169, false)
// Renderers, mesh renderers and mesh filters are the engine's own; the
// other renderers stand in on the real renderer base.
#define VX_TEST_RENDERER_STAND_IN(Name, classID)                                         \
    class Name : public Renderer                                                         \
    {                                                                                    \
        VX_DECLARE_OBJECT(Name, Renderer, classID, false)                                \
    public:                                                                              \
        Name(MemLabelId label, ObjectCreationMode mode)                                  \
            : Renderer(kRendererUnknown, label, mode)                                    \
        {                                                                                \
        }                                                                                \
        void Render(int, const ChannelAssigns&) override {}                              \
    };

VX_TEST_RENDERER_STAND_IN(SpriteRenderer, 212)
VX_TEST_RENDERER_STAND_IN(ClothRenderer, 161)
// Under an id of its own: the light has 108.
VX_TEST_STAND_IN(InteractiveCloth, Vexel::Component, 183, true)
VX_TEST_STAND_IN(TextMesh, Vexel::Component, 102, false)
// The UI module's own, registered with the engine.
using RectTransform = UI::RectTransform;
// Needs a flare layer and a sprite renderer; the latter conflicts with the
// mesh filter that the plan picks up first.
VX_TEST_STAND_IN(PendingConflictTest, Vexel::Component, 230, false)
VX_TEST_STAND_IN(LevelManagerTest, LevelGameManager, 231, false)
}  // namespace GameObjectUtilityStandIns
using namespace GameObjectUtilityStandIns;

class GameObjectUtilityTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        SceneTest::RegisterTestClasses();
        FlareLayer::RegisterClass();
        AudioListener::RegisterClass();
        AudioSource::RegisterClass();
        AudioLowPassFilter::RegisterClass();
        SpriteRenderer::RegisterClass();
        ClothRenderer::RegisterClass();
        InteractiveCloth::RegisterClass();
        TextMesh::RegisterClass();
        AssetBundle::RegisterClass();
        PendingConflictTest::RegisterClass();
        LevelManagerTest::RegisterClass();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
        AddRequiredClassIMPL("PendingConflictTest", "MeshFilter");
        AddRequiredClassIMPL("PendingConflictTest", "SpriteRenderer");
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        ComponentRequirements::StaticDestroy();
    }

    // A bare, active game object with no components.
    Vexel::GameObject& MakeEmpty(const char* name)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        go.Activate();
        return go;
    }
    static std::vector<std::string> ComponentNames(const Vexel::GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            names.push_back(go.GetComponentAtIndex(i).GetClassName());
        return names;
    }
    static bool IsAlive(int instanceID) { return Object::IDToPointerNoThreadCheck(instanceID) != nullptr; }
};
