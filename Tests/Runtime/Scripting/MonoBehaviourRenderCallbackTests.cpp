// Script components' render callbacks reach the engine: a script with
// OnRenderObject joins the render manager's list while it is enabled on an
// active game object, and one with OnRenderImage on a camera's game object
// becomes that camera's image filter; both run Start first.
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_MonoBehaviourRenderCallbackTests
{
using namespace MonoBehaviourTest;

namespace MonoBehaviourRenderCallbackTest
{
class RenderObjectScript : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(RenderObjectScript, ScriptManagerTest::ScriptMonoBehaviour)
    void Start() { Note("Start"); }
    void OnRenderObject() { Note("OnRenderObject"); }
};

class FilterScript : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(FilterScript, ScriptManagerTest::ScriptMonoBehaviour)
    void Start() { Note("Start"); }
    void OnRenderImage(vx::Ref<ScriptManagerTest::ScriptRenderTexture> source,
                       vx::Ref<ScriptManagerTest::ScriptRenderTexture> destination)
    {
        Note(std::string("OnRenderImage:") + (source ? "source" : "none") + "," +
             (destination ? "destination" : "none"));
    }
};

VX_REGISTER_CLASS(RenderObjectScript, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Start);
    VX_METHOD(OnRenderObject);
}
VX_REGISTER_CLASS(FilterScript, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Start);
    VX_METHOD(OnRenderImage);
}
}  // namespace MonoBehaviourRenderCallbackTest

namespace
{
using MonoBehaviourRenderCallbackTest::FilterScript;
using MonoBehaviourRenderCallbackTest::RenderObjectScript;

class MonoBehaviourRenderCallbackTestFixture : public MonoBehaviourFixture
{
protected:
    void SetUp() override
    {
        MonoBehaviourFixture::SetUp();
        ASSERT_NE(GetRenderManagerPtr(), nullptr);
    }

    // A game object with a camera and the script, active.
    MonoBehaviour& AddScriptToCamera(ScriptingClassPtr klass, Camera*& camera)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("Eye");
        camera = NewObject<Camera>();
        go.AddComponentInternal(camera);
        MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
        behaviour.SetClass(klass);
        go.AddComponentInternal(&behaviour);
        go.Activate();
        return behaviour;
    }

    static const std::vector<ImageFilter>& FinalFilters(Camera& camera)
    {
        return GetRenderLoopImageFilters(camera.GetRenderLoop()).GetFinalFilters();
    }
};

TEST_F(MonoBehaviourRenderCallbackTestFixture, OnRenderObjectRunsFromTheRenderManagerWhileEnabled)
{
    MonoBehaviour& script = AddScript(&RenderObjectScript::StaticScriptClass());
    TakeTrace();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(TakeTrace(), "Start OnRenderObject");
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(TakeTrace(), "OnRenderObject");
    script.SetEnabled(false);
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(TakeTrace(), "");
    script.SetEnabled(true);
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(TakeTrace(), "OnRenderObject");
    Destroy(script);
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(TakeTrace(), "");
}

TEST_F(MonoBehaviourRenderCallbackTestFixture, OnRenderImageBecomesTheCamerasImageFilterWhileEnabled)
{
    Camera* camera = nullptr;
    MonoBehaviour& script = AddScriptToCamera(&FilterScript::StaticScriptClass(), camera);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(FinalFilters(*camera).size(), 1u);
    const ImageFilter filter = FinalFilters(*camera)[0];
    EXPECT_EQ(filter.component, &script);
    EXPECT_FALSE(filter.afterOpaque);
    EXPECT_FALSE(filter.transformsToLDR);
    TakeTrace();
    filter.renderFunc(filter.component, nullptr, nullptr);
    EXPECT_EQ(TakeTrace(), "Start OnRenderImage:none,none");

    script.SetEnabled(false);
    EXPECT_TRUE(FinalFilters(*camera).empty());
    script.SetEnabled(true);
    EXPECT_EQ(FinalFilters(*camera).size(), 1u);
    Destroy(script);
    EXPECT_TRUE(FinalFilters(*camera).empty());
}

TEST_F(MonoBehaviourRenderCallbackTestFixture, WithoutACameraOrTheCallbackNothingIsInstalled)
{
    // OnRenderImage on a game object without a camera: no filter anywhere,
    // and OnRenderObject is not called for a script without it.
    MonoBehaviour& filter = AddScript(&FilterScript::StaticScriptClass());
    Camera* camera = nullptr;
    AddScriptToCamera(&RenderObjectScript::StaticScriptClass(), camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(FinalFilters(*camera).empty());
    TakeTrace();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(TakeTrace(), "Start OnRenderObject");
    Destroy(filter);
}
}  // namespace
}  // namespace file_Runtime_Scripting_MonoBehaviourRenderCallbackTests
