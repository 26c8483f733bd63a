// The low graphics level's far-scenery rule on scene objects: a renderer
// within 250 units of the race camera's position shows, one beyond does
// not, and on the other levels a renderer keeps whatever state it has.
#include <cmath>
#include <limits>

#include "Game/ObjShowF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

namespace
{
using VexelEngine::GameObject;

class ObjShowFTest : public ScriptSceneTest
{
protected:
    void TearDown() override
    {
        PubF::gDisplayLevel = 0;
        RunV::gMainCamPos = VexelEngine::Vector3();
        ScriptSceneTest::TearDown();
    }
    // A scenery object with a renderer at x along the first axis.
    Vexel::GameObject& Scenery(const char* name, float x)
    {
        Vexel::GameObject& go = NamedObject(name, nullptr, 1);
        go.QueryComponent<Transform>()->SetPosition(Vector3f(x, 0.0f, 0.0f));
        return go;
    }
    static vx::Ref<GameObject> Script(const char* name) { return GameObject::Find(vx::String(name)); }
    static bool Shown(Vexel::GameObject& go) { return go.QueryComponent<MeshRenderer>()->GetEnabled(); }
};

TEST_P(ObjShowFTest, FarSceneryIsHiddenOnTheLowLevelOnly)
{
    RunV::gMainCamPos = VexelEngine::Vector3(10.0f, 0.0f, 0.0f);
    Vexel::GameObject& atLimit = Scenery("AtLimit", 260.0f);
    Vexel::GameObject& beyond = Scenery("Beyond", 260.01f);
    Vexel::GameObject& near = Scenery("Near", -100.0f);
    struct Case
    {
        const char* name;
        Vexel::GameObject* object;
        bool shown;
    };
    PubF::gDisplayLevel = 0;
    for (const Case& row : {Case{"AtLimit", &atLimit, true}, Case{"Beyond", &beyond, false}, Case{"Near", &near, true}})
    {
        ObjShowF::ShowByDistance(Script(row.name));
        EXPECT_EQ(row.shown, Shown(*row.object)) << row.name;
    }
    // The camera moves on: what was hidden shows again once near.
    RunV::gMainCamPos = VexelEngine::Vector3(200.0f, 0.0f, 0.0f);
    ObjShowF::ShowByDistance(Script("Beyond"));
    EXPECT_TRUE(Shown(beyond));

    // On the other level a renderer switched off stays off, and one on
    // stays on, however far.
    RunV::gMainCamPos = VexelEngine::Vector3(10.0f, 0.0f, 0.0f);
    ObjShowF::ShowByDistance(Script("Beyond"));
    ASSERT_FALSE(Shown(beyond));
    PubF::gDisplayLevel = 1;
    RunV::gMainCamPos = VexelEngine::Vector3(260.0f, 0.0f, 0.0f);
    ObjShowF::ShowByDistance(Script("Beyond"));
    EXPECT_FALSE(Shown(beyond));
    RunV::gMainCamPos = VexelEngine::Vector3(1e6f, 0.0f, 0.0f);
    ObjShowF::ShowByDistance(Script("Near"));
    EXPECT_TRUE(Shown(near));
}

TEST_P(ObjShowFTest, AnObjectWithoutRendererOrACameraPositionOfNoNumberChangesNothingHarmful)
{
    PubF::gDisplayLevel = 0;
    NamedObject("Bare", nullptr, 0);
    ObjShowF::ShowByDistance(Script("Bare"));
    ObjShowF::ShowByDistance(nullptr);
    // A camera position that is no number gives no distance beyond the
    // limit: the renderer shows.
    Vexel::GameObject& post = Scenery("Post", 1000.0f);
    ObjShowF::ShowByDistance(Script("Post"));
    ASSERT_FALSE(Shown(post));
    RunV::gMainCamPos = VexelEngine::Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    ObjShowF::ShowByDistance(Script("Post"));
    EXPECT_TRUE(Shown(post));
}

INSTANTIATE_TEST_SUITE_P(Versions, ObjShowFTest, ::testing::Values(3));
}  // namespace
