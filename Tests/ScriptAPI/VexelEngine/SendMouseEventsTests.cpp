// The per-frame mouse messages over fake cameras and fake ray queries: the
// press, drag and release sequences, entering and leaving objects, the GUI
// taking the mouse, the camera order and what each camera may hide, the
// reach and layer mask of the queries, and the player loop's service.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/VexelEngine/SendMouseEvents.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;
using VE::SendMouseEvents;

constexpr int kMouseButton0Key = 323;

std::vector<std::string>& Received()
{
    static std::vector<std::string> received;
    return received;
}

// A script component that notes every mouse message as "<message> <name>";
// it raises from the message named in raiseOn after noting it, and
// destroys its game object at once on the message named in destroyOn.
class MouseRecorder : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(MouseRecorder, vx::ScriptObject)
    void OnMouseDown() { Note("Down"); }
    void OnMouseDrag() { Note("Drag"); }
    void OnMouseUpAsButton() { Note("UpAsButton"); }
    void OnMouseUp() { Note("Up"); }
    void OnMouseOver() { Note("Over"); }
    void OnMouseEnter() { Note("Enter"); }
    void OnMouseExit() { Note("Exit"); }

    void Note(const std::string& message)
    {
        Received().push_back(message + " " + name);
        if (message == raiseOn)
            throw vx::Exception(vx::String("raised by " + name));
        if (message == destroyOn)
            Vexel::DestroyObjectHighLevel(owner);
    }
    std::string name;
    std::string raiseOn;
    std::string destroyOn;
    Vexel::GameObject* owner = nullptr;
};
VX_REGISTER_CLASS(MouseRecorder, "", "Assembly-CSharp.dll")
{
    VX_METHOD(OnMouseDown);
    VX_METHOD(OnMouseDrag);
    VX_METHOD(OnMouseUpAsButton);
    VX_METHOD(OnMouseUp);
    VX_METHOD(OnMouseOver);
    VX_METHOD(OnMouseEnter);
    VX_METHOD(OnMouseExit);
}

// Something a fake ray query can hit.
struct FakeTarget
{
    Vexel::GameObject* collider = nullptr;
    Vexel::GameObject* rigidbody = nullptr;
    int layer = 0;
};

struct FakeCamera
{
    VE::CameraRef ref;
    bool targetTexture = false;
    VE::Rect pixelRect{0.0f, 0.0f, 100.0f, 100.0f};
    int32_t eventMask = -1;
    int32_t cullingMask = -1;
    int32_t clearFlags = 3;  // depth only
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    VE::Vector3 rayDirection{0.0f, 0.0f, 1.0f};
    bool guiLayer = false;
    Vexel::GameObject* guiElement = nullptr;
    std::vector<FakeTarget> hits3D;
    std::vector<FakeTarget> hits2D;
};

// The query arguments one fake query got.
struct QueryCall
{
    float distance;
    int32_t layerMask;
};

// Cameras in the order given; the ray of camera c starts at x = c so the
// queries know whose targets to report, the first whose layer passes.
class FakeScene : public VE::MouseEventScene
{
public:
    std::vector<FakeCamera> cameras;
    std::vector<QueryCall> raycasts;
    std::vector<QueryCall> queries2D;

    int32_t allCamerasCount() override { return int32_t(cameras.size()); }
    int32_t GetAllCameras(vx::Array<VE::CameraRef>& out) override
    {
        int32_t stored = 0;
        for (; stored < out.Length() && stored < int32_t(cameras.size()); ++stored)
            out[stored] = cameras[size_t(stored)].ref;
        return stored;
    }
    bool HasTargetTexture(const VE::CameraRef& c) override { return Of(c).targetTexture; }
    VE::Rect pixelRect(const VE::CameraRef& c) override { return Of(c).pixelRect; }
    int32_t eventMask(const VE::CameraRef& c) override { return Of(c).eventMask; }
    int32_t cullingMask(const VE::CameraRef& c) override { return Of(c).cullingMask; }
    int32_t clearFlags(const VE::CameraRef& c) override { return Of(c).clearFlags; }
    float nearClipPlane(const VE::CameraRef& c) override { return Of(c).nearClip; }
    float farClipPlane(const VE::CameraRef& c) override { return Of(c).farClip; }
    VE::Ray ScreenPointToRay(const VE::CameraRef& c, VE::Vector3) override
    {
        VE::Ray ray;
        ray.m_Origin = VE::Vector3(float(IndexOf(c)), 0.0f, 0.0f);
        ray.m_Direction = Of(c).rayDirection;
        return ray;
    }
    bool HasGUILayer(const VE::CameraRef& c) override { return Of(c).guiLayer; }
    vx::Ref<VE::GameObject> GUILayerHitTest(const VE::CameraRef& c, VE::Vector3) override
    {
        return ScriptOf(Of(c).guiElement);
    }
    bool Raycast(const VE::Ray& ray, float distance, int32_t layerMask, VE::MouseRayHit& hit) override
    {
        raycasts.push_back({distance, layerMask});
        return Find(cameras[size_t(ray.m_Origin.x)].hits3D, layerMask, hit);
    }
    int32_t GetRayIntersectionNonAlloc(const VE::Ray& ray, std::array<VE::MouseRayHit, 1>& results, float distance,
                                       int32_t layerMask) override
    {
        queries2D.push_back({distance, layerMask});
        return Find(cameras[size_t(ray.m_Origin.x)].hits2D, layerMask, results[0]) ? 1 : 0;
    }

    static vx::Ref<VE::GameObject> ScriptOf(Vexel::GameObject* go)
    {
        return go != nullptr ? vx::RefCast<VE::GameObject>(Scripting::ScriptingWrapperFor(go)) : nullptr;
    }

private:
    size_t IndexOf(const VE::CameraRef& c) const
    {
        for (size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i].ref.Get() == c.Get())
                return i;
        ADD_FAILURE() << "a camera the scene does not have";
        return 0;
    }
    FakeCamera& Of(const VE::CameraRef& c) { return cameras[IndexOf(c)]; }
    static bool Find(const std::vector<FakeTarget>& targets, int32_t layerMask, VE::MouseRayHit& hit)
    {
        for (const FakeTarget& target : targets)
        {
            if ((layerMask & (1 << target.layer)) == 0)
                continue;
            hit.colliderGameObject = ScriptOf(target.collider);
            hit.rigidbodyGameObject = ScriptOf(target.rigidbody);
            return true;
        }
        return false;
    }
};

using Messages = std::vector<std::string>;

class SendMouseEventsTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        input = NewObject<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        VE::SetMouseEventScene(&scene);
        Received().clear();
    }
    void TearDown() override
    {
        // Releases the button over nothing while the objects live, so the
        // kept hits of this test reach no object of the next.
        scene.cameras.clear();
        VE::SetMouseEventScene(&scene);
        Frame(false);
        VE::SetMouseEventScene(nullptr);
        GetPlayerLoopServices().DoSendMouseEvents = nullptr;
        // Leaves the procedure's kept hits without live objects and the
        // button up for the next test.
        ScriptBridgeTest::TearDown();
        Received().clear();
    }

    // A game object with a mouse recorder named as the object.
    Vexel::GameObject& Receiver(const char* name, const std::string& raiseOn = "", const std::string& destroyOn = "")
    {
        Vexel::GameObject& go = MakeNode(name);
        vx::Ref<MouseRecorder> recorder = vx::New<MouseRecorder>();
        recorder->name = name;
        recorder->raiseOn = raiseOn;
        recorder->destroyOn = destroyOn;
        recorder->owner = &go;
        AddScript(go, recorder);
        return go;
    }

    FakeCamera& AddCamera(const char* name)
    {
        Vexel::GameObject& go = MakeNode(name);
        FakeCamera camera;
        camera.ref = vx::RefCast<VE::Component>(Scripting::ScriptingWrapperFor(go.QueryComponentTransform()));
        scene.cameras.push_back(camera);
        return scene.cameras.back();
    }

    // One frame: the button state and mouse position, then the procedure;
    // returns the messages it sent.
    Messages Frame(bool buttonHeld, int32_t mouseUsed = 0, float x = 50.0f, float y = 50.0f)
    {
        input->InputEndFrame();
        input->SetMousePosition(Vector2f(x, y));
        input->SetKeyState(kMouseButton0Key, buttonHeld);
        Received().clear();
        SendMouseEvents::DoSendMouseEvents(mouseUsed, 1);
        return Received();
    }

    InputManager* input = nullptr;
    FakeScene scene;
};

// One frame of a sequence: what is under the mouse (null: nothing), the
// button, the GUI flag and the messages expected.
struct Step
{
    Vexel::GameObject* under;
    bool held;
    int32_t mouseUsed;
    Messages expected;
};
}

class SendMouseEventsSequenceTest : public SendMouseEventsTest
{
protected:
    // Each frame, the camera's ray hits only the object of the step.
    void Run(const std::vector<Step>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i)
        {
            camera->hits3D.clear();
            if (steps[i].under != nullptr)
                camera->hits3D.push_back({steps[i].under, nullptr, 0});
            EXPECT_EQ(steps[i].expected, Frame(steps[i].held, steps[i].mouseUsed)) << "frame " << i;
        }
    }
    void SetUp() override
    {
        SendMouseEventsTest::SetUp();
        camera = &AddCamera("Camera");
    }
    FakeCamera* camera = nullptr;
};

TEST_F(SendMouseEventsSequenceTest, PressHoldAndReleaseOverOneObjectIsAClick)
{
    Vexel::GameObject& a = Receiver("A");
    Run({
        {&a, false, 0, {"Enter A", "Over A"}},
        {&a, true, 0, {"Down A", "Over A"}},
        {&a, true, 0, {"Drag A", "Over A"}},
        {&a, true, 0, {"Drag A", "Over A"}},
        {&a, false, 0, {"UpAsButton A", "Up A", "Over A"}},
        {&a, false, 0, {"Over A"}},
        {nullptr, false, 0, {"Exit A"}},
        {nullptr, false, 0, {}},
    });
}

TEST_F(SendMouseEventsSequenceTest, ReleasingElsewhereIsNoClickAndMovingSwitchesObjects)
{
    Vexel::GameObject& a = Receiver("A");
    Vexel::GameObject& b = Receiver("B");
    Run({
        {&a, true, 0, {"Down A", "Enter A", "Over A"}},
        {&b, true, 0, {"Drag A", "Exit A", "Enter B", "Over B"}},
        {&b, false, 0, {"Up A", "Over B"}},
        // Released over nothing.
        {&b, true, 0, {"Down B", "Over B"}},
        {nullptr, true, 0, {"Drag B", "Exit B"}},
        {nullptr, false, 0, {"Up B"}},
        // A press over nothing reaches no object and keeps nothing pressed.
        {nullptr, true, 0, {}},
        {&a, true, 0, {"Enter A", "Over A"}},
        {&a, false, 0, {"Over A"}},
    });
}

TEST_F(SendMouseEventsSequenceTest, WhenTheGUIUsedTheMouseNothingIsUnderIt)
{
    Vexel::GameObject& a = Receiver("A");
    Run({
        {&a, true, 0, {"Down A", "Enter A", "Over A"}},
        {&a, true, 1, {"Drag A", "Exit A"}},
        {&a, false, 1, {"Up A"}},
        {&a, true, 1, {}},
        {&a, false, 1, {}},
        {&a, false, 0, {"Enter A", "Over A"}},
    });
    // No camera was asked anything while the GUI had the mouse.
    EXPECT_EQ(2u, scene.raycasts.size());
}

TEST_F(SendMouseEventsSequenceTest, ObjectsWithoutReceiversAndDestroyedObjectsAreSilent)
{
    Vexel::GameObject& plain = MakeNode("Plain");
    Vexel::GameObject& a = Receiver("A");
    Vexel::GameObject& b = Receiver("B");
    ScopedLogCapture log;
    Run({
        {&plain, false, 0, {}},
        {&plain, true, 0, {}},
        {&plain, false, 0, {}},
        {&a, true, 0, {"Down A", "Enter A", "Over A"}},
    });
    // A pressed object destroyed while held gets no drag, up or exit.
    Vexel::DestroyObjectHighLevel(&a);
    Run({
        {nullptr, true, 0, {}},
        {nullptr, false, 0, {}},
        {&b, false, 0, {"Enter B", "Over B"}},
        {&b, true, 0, {"Down B", "Over B"}},
        {&b, false, 0, {"UpAsButton B", "Up B", "Over B"}},
    });
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SendMouseEventsSequenceTest, AReceiverThatRaisesIsLoggedAndTheOtherMessagesFollow)
{
    Vexel::GameObject& a = Receiver("A", "Enter");
    ScopedLogCapture log;
    Run({{&a, true, 0, {"Down A", "Enter A", "Over A"}}});
    // One entry for the one exception (its text needs the script manager).
    EXPECT_EQ(1u, log.lines.size());
}

TEST_F(SendMouseEventsTest, ATargetDestroyedAtOnceByItsReceiverEndsTheFrame)
{
    Vexel::GameObject& a = Receiver("A", "", "Enter");
    Vexel::GameObject& b = Receiver("B");
    FakeCamera& camera = AddCamera("Camera");
    camera.hits3D.push_back({&a, nullptr, 0});
    camera.hits2D.push_back({&b, nullptr, 0});
    // The over message that follows the enter goes to a destroyed object:
    // the raise leaves the procedure before the 2D hits are sent.
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { Frame(false); }));
    EXPECT_EQ((Messages{"Enter A"}), Received());
    scene.cameras[0].hits3D.clear();
    EXPECT_EQ((Messages{"Enter B", "Over B"}), Frame(false));
}

TEST_F(SendMouseEventsTest, LaterCamerasOverrideEarlierOnesAndClearingCamerasHideThem)
{
    Vexel::GameObject& a = Receiver("A");
    Vexel::GameObject& b = Receiver("B");
    FakeCamera& first = AddCamera("Near");
    first.hits3D.push_back({&a, nullptr, 0});
    AddCamera("Far").hits3D.push_back({&b, nullptr, 0});
    EXPECT_EQ((Messages{"Enter B", "Over B"}), Frame(false));

    struct Case
    {
        int32_t clearFlags;
        Messages expected;
    };
    // The later camera hits nothing: skybox and solid colour hide the hit
    // of the earlier camera, depth only and nothing keep it.
    const Case cases[] = {
        {1, {"Exit B"}},
        {2, {}},
        {3, {"Enter A", "Over A"}},
        {4, {"Over A"}},
        {1, {"Exit A"}},
    };
    for (const Case& c : cases)
    {
        scene.cameras[1].hits3D.clear();
        scene.cameras[1].clearFlags = c.clearFlags;
        EXPECT_EQ(c.expected, Frame(false)) << c.clearFlags;
    }
}

TEST_F(SendMouseEventsTest, CamerasThatMayNotSeeTheMouseAreSkipped)
{
    Vexel::GameObject& a = Receiver("A");
    FakeCamera& camera = AddCamera("Camera");
    camera.hits3D.push_back({&a, nullptr, 0});
    struct Case
    {
        bool targetTexture;
        VE::Rect pixelRect;
        int32_t skip;
        bool hit;
    };
    const Case cases[] = {
        {false, {0, 0, 100, 100}, 1, true},   {true, {0, 0, 100, 100}, 1, false},
        {true, {0, 0, 100, 100}, 0, true},    {false, {60, 0, 40, 100}, 1, false},
        {false, {0, 0, 50.5f, 50.5f}, 1, true}, {false, {0, 0, 50, 100}, 0, false},
        {false, {0, 0, 100, 50}, 0, false},    {false, {50, 50, 1, 1}, 0, true},
    };
    for (const Case& c : cases)
    {
        scene.cameras[0].targetTexture = c.targetTexture;
        scene.cameras[0].pixelRect = c.pixelRect;
        input->InputEndFrame();
        input->SetMousePosition(Vector2f(50.0f, 50.0f));
        Received().clear();
        SendMouseEvents::DoSendMouseEvents(0, c.skip);
        // Leave the object between cases so each one shows enter or nothing.
        const Messages expected = c.hit ? Messages{"Enter A", "Over A"} : Messages{};
        EXPECT_EQ(expected, Received()) << c.targetTexture << " " << c.pixelRect.x() << " " << c.skip;
        scene.cameras[0].pixelRect = VE::Rect(200, 200, 1, 1);
        Frame(false);
    }
}

TEST_F(SendMouseEventsTest, GUILayersTrackTheirOwnHitsAndAZeroEventMaskKeepsOnlyThem)
{
    Vexel::GameObject& label = Receiver("Label");
    Vexel::GameObject& a = Receiver("A");
    Vexel::GameObject& b = Receiver("B");
    FakeCamera& first = AddCamera("First");
    first.guiLayer = true;
    first.guiElement = &label;
    first.hits3D.push_back({&a, nullptr, 0});
    FakeCamera& second = AddCamera("Second");
    second.eventMask = 0;
    second.clearFlags = 1;
    second.hits3D.push_back({&b, nullptr, 0});
    // The GUI index is sent first; the second camera adds no ray query.
    EXPECT_EQ((Messages{"Enter Label", "Over Label", "Enter A", "Over A"}), Frame(false));
    EXPECT_EQ(1u, scene.raycasts.size());

    // A later GUI layer over nothing clears the GUI hit; one without a
    // layer keeps it.
    scene.cameras[1].guiLayer = true;
    EXPECT_EQ((Messages{"Exit Label", "Over A"}), Frame(false));
    scene.cameras[1].guiLayer = false;
    EXPECT_EQ((Messages{"Enter Label", "Over Label", "Over A"}), Frame(false));
    // The pressed GUI element and object each get their own click.
    EXPECT_EQ((Messages{"Down Label", "Over Label", "Down A", "Over A"}), Frame(true));
    EXPECT_EQ((Messages{"UpAsButton Label", "Up Label", "Over Label", "UpAsButton A", "Up A", "Over A"}),
              Frame(false));
}

TEST_F(SendMouseEventsTest, ReachAndLayerMaskOfTheQueries)
{
    FakeCamera& camera = AddCamera("Camera");
    struct Case
    {
        float nearClip, farClip;
        VE::Vector3 direction;
        int32_t culling, events;
        float reach;
        int32_t mask;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.5f, 100.5f, {0.0f, 0.6f, 0.8f}, -1, -1, 125.0f, ~4},
        {10.0f, 2.0f, {0.0f, 0.0f, -0.5f}, 0xFF, 0xF0F, 16.0f, 0x0B},
        {0.3f, 1000.0f, {1.0f, 0.0f, 0.0f}, 0x4, -1, infinity, 0},
        {0.3f, 1000.0f, {0.6f, 0.8f, 0.0f}, -1, 0x6, infinity, 0x2},
        // Only a z of almost nothing counts as parallel.
        {0.3f, 1000.0f, {0.6f, 0.8f, 1e-7f}, -1, -1, std::fabs(999.7f / 1e-7f), ~4},
    };
    for (const Case& c : cases)
    {
        scene.cameras[0].nearClip = c.nearClip;
        scene.cameras[0].farClip = c.farClip;
        scene.cameras[0].rayDirection = c.direction;
        scene.cameras[0].cullingMask = c.culling;
        scene.cameras[0].eventMask = c.events;
        scene.raycasts.clear();
        scene.queries2D.clear();
        Frame(false);
        ASSERT_EQ(1u, scene.raycasts.size());
        ASSERT_EQ(1u, scene.queries2D.size());
        EXPECT_FLOAT_EQ(c.reach + 1.0f, scene.raycasts[0].distance) << c.reach;
        EXPECT_FLOAT_EQ(c.reach, scene.queries2D[0].distance) << c.reach;
        EXPECT_EQ(c.mask, scene.raycasts[0].layerMask) << c.reach;
        EXPECT_EQ(c.mask, scene.queries2D[0].layerMask) << c.reach;
    }
    (void)camera;
}

TEST_F(SendMouseEventsTest, TheIgnoreRaycastLayerIsNeverHitAndRigidbodiesOwnTheirHits)
{
    Vexel::GameObject& hidden = Receiver("Hidden");
    Vexel::GameObject& part = Receiver("Part");
    Vexel::GameObject& body = Receiver("Body");
    Vexel::GameObject& flat = Receiver("Flat");
    Vexel::GameObject& flatBody = Receiver("FlatBody");
    FakeCamera& camera = AddCamera("Camera");
    camera.hits3D.push_back({&hidden, nullptr, 2});
    camera.hits2D.push_back({&hidden, nullptr, 2});
    EXPECT_EQ(Messages{}, Frame(false));

    scene.cameras[0].hits3D.push_back({&part, &body, 5});
    scene.cameras[0].hits2D.push_back({&flat, nullptr, 31});
    EXPECT_EQ((Messages{"Enter Body", "Over Body", "Enter Flat", "Over Flat"}), Frame(false));
    scene.cameras[0].hits2D.back().rigidbody = &flatBody;
    EXPECT_EQ((Messages{"Over Body", "Exit Flat", "Enter FlatBody", "Over FlatBody"}), Frame(false));
}

TEST_F(SendMouseEventsTest, ThePlayerLoopServiceRunsTheScriptMethod)
{
    Vexel::GameObject& a = Receiver("A");
    AddCamera("Camera").hits3D.push_back({&a, nullptr, 0});
    VE::InstallSendMouseEventsService();
    ASSERT_NE(nullptr, GetPlayerLoopServices().DoSendMouseEvents);
    input->SetMousePosition(Vector2f(50.0f, 50.0f));
    GetPlayerLoopServices().DoSendMouseEvents(0, 1);
    EXPECT_EQ((Messages{"Enter A", "Over A"}), Received());
    Received().clear();
    GetPlayerLoopServices().DoSendMouseEvents(1, 1);
    EXPECT_EQ((Messages{"Exit A"}), Received());

    // Through the engine's own cameras, of which there are none: the
    // procedure stops at the camera count, raising and logging nothing.
    VE::SetMouseEventScene(nullptr);
    std::string raised = "nothing raised";
    try
    {
        SendMouseEvents::DoSendMouseEvents(0, 1);
    }
    catch (const vx::Exception& e)
    {
        raised = e.GetMessage().ToUTF8();
    }
    EXPECT_EQ("nothing raised", raised);
    ScopedLogCapture log;
    Received().clear();
    GetPlayerLoopServices().DoSendMouseEvents(0, 1);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(0u, log.lines.size());
}

// The 3D query of the mouse procedure through the engine's ray cast
// interface, over collider components in the physics scene.
class MouseRaycastThroughPhysicsTest : public SendMouseEventsTest
{
protected:
    void RegisterTestClasses() override
    {
        SendMouseEventsTest::RegisterTestClasses();
        RegisterDynamicsModuleOnlyClasses();
    }
    void SetUp() override
    {
        SendMouseEventsTest::SetUp();
        manager = NewObject<PhysicsManager>();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    }
    void TearDown() override
    {
        SendMouseEventsTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    }
    Vexel::GameObject& Target(const char* name, const Vector3f& position, int layer)
    {
        Vexel::GameObject& go = MakeNode(name);
        go.SetLayer(layer);
        go.QueryComponent<Transform>()->SetPosition(position);
        Vexel::AddComponent(go, BoxCollider::kClassID, nullptr, nullptr);
        return go;
    }
    static VE::Ray Forward()
    {
        VE::Ray ray;
        ray.m_Origin = VE::Vector3(0.0f, 0.0f, 0.0f);
        ray.m_Direction = VE::Vector3(0.0f, 0.0f, 1.0f);
        return ray;
    }

    PhysicsManager* manager = nullptr;
};

TEST_F(MouseRaycastThroughPhysicsTest, HitsTheNearestColliderOnTheMaskAndNamesItsBody)
{
    Vexel::GameObject& near = Target("Near", Vector3f(0, 0, 5), 8);
    Vexel::GameObject& far = Target("Far", Vector3f(0, 0, 9), 0);
    VE::MouseRayHit hit;
    ASSERT_TRUE(VE::RaycastThroughPhysics(Forward(), 100.0f, -1, hit));
    EXPECT_EQ(hit.colliderGameObject.Get(), FakeScene::ScriptOf(&near).Get());
    EXPECT_FALSE(hit.rigidbodyGameObject);

    hit = VE::MouseRayHit();
    ASSERT_TRUE(VE::RaycastThroughPhysics(Forward(), 100.0f, ~(1 << 8), hit));
    EXPECT_EQ(hit.colliderGameObject.Get(), FakeScene::ScriptOf(&far).Get());
    EXPECT_FALSE(VE::RaycastThroughPhysics(Forward(), 4.0f, -1, hit)) << "short of the near box";

    // A body on the far box's game object: its game object is named too.
    Vexel::AddComponent(far, Rigidbody::kClassID, nullptr, nullptr);
    hit = VE::MouseRayHit();
    ASSERT_TRUE(VE::RaycastThroughPhysics(Forward(), 100.0f, 1, hit));
    EXPECT_EQ(hit.rigidbodyGameObject.Get(), FakeScene::ScriptOf(&far).Get());

    // Without the ray cast interface nothing is found.
    IRaycast* installed = GetRaycastInterface();
    SetRaycastInterface(nullptr);
    EXPECT_FALSE(VE::RaycastThroughPhysics(Forward(), 100.0f, -1, hit));
    SetRaycastInterface(installed);
}
