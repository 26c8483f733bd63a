// VexelEngine.GameObject and VexelEngine.Component as scripts see them:
// construction, Find by name and path, layers, activity, adding and
// looking up components, messages, and components without an owner.
#include <gtest/gtest.h>

#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

// A script component class for messages and typed lookups.
class Greeter : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Greeter, vx::ScriptObject)
    void Greet(vx::String who) { greeted.push_back(who.ToUTF8()); }
    // Holds the arguments in order of delivery, so a test can see which messages arrived and which
    // did not.
    std::vector<std::string> greeted;
};
VX_REGISTER_CLASS(Greeter, "", "Assembly-CSharp.dll")
{
    // SendMessage names its target by a string, so the method has to be registered for that name
    // to lead to it.
    VX_METHOD(Greet);
}

// Crosses the script bridge in both directions: Script gives the wrapper of an engine object,
// Engine the engine object behind a wrapper. Tests can then act on one side and check the other,
// comparing by identity.
class GameObjectApiTest : public ScriptBridgeTest
{
protected:
    static vx::Ref<VE::GameObject> Script(Vexel::GameObject& go)
    {
        return vx::RefCast<VE::GameObject>(Scripting::ScriptingWrapperFor(&go));
    }
    static vx::Ref<VE::Component> Script(Vexel::Component& component)
    {
        return vx::RefCast<VE::Component>(Scripting::ScriptingWrapperFor(&component));
    }
    static Vexel::GameObject* Engine(const vx::Ref<VE::Object>& object)
    {
        // The static_cast checks nothing, while the parameter accepts a reference to any Object.
        // Pass only wrappers of game objects.
        return static_cast<Vexel::GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(object));
    }
};

TEST_F(GameObjectApiTest, TheConstructorMakesAnActiveGameObjectWithATransform)
{
    // A null string and an empty one are different inputs: the null one gets the default name "New
    // Game Object", the empty one is kept as the name.
    vx::Ref<VE::GameObject> unnamed = VE::GameObject::Create(vx::String());
    vx::Ref<VE::GameObject> empty = VE::GameObject::Create(vx::String(""));
    for (const vx::Ref<VE::GameObject>& created : {unnamed, empty})
    {
        Vexel::GameObject* go = Engine(created);
        // An assertion rather than an expectation, because the lines below dereference go.
        ASSERT_NE(nullptr, go);
        EXPECT_TRUE(go->IsActive());
        EXPECT_NE(nullptr, go->QueryComponentTransform());
        // The constructed object stays the game object's wrapper.
        EXPECT_EQ(created.Get(), Scripting::ScriptingWrapperFor(go).Get());
        EXPECT_EQ(go->GetInstanceID(), created->GetInstanceID());
    }
    EXPECT_EQ("New Game Object", unnamed->get_name().ToUTF8());
    EXPECT_EQ("", empty->get_name().ToUTF8());

    // Types are added in order; a null array raises after the object exists.
    vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> none;
    // Creation and Init are separate steps here, so the reference is still in hand after Init
    // throws and the engine object behind it can be checked.
    vx::Ref<VE::GameObject> withNull = vx::New<VE::GameObject>();
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { withNull->Init(vx::String("X"), none); }));
    EXPECT_NE(nullptr, Engine(withNull));
}

TEST_F(GameObjectApiTest, FindByNameAndPath)
{
    // The tree is Fence > Rail > Post > Fence, plus the roots Ball and Balloon and the inactive
    // roots Hidden and Shed, with Tool under Shed. Note that the variable deepFence is the node
    // named Post; the inner Fence is nested.
    Vexel::GameObject& fence = MakeNode("Fence");
    Vexel::GameObject& rail = MakeNode("Rail", &fence);
    Vexel::GameObject& deepFence = MakeNode("Post", &rail);
    Vexel::GameObject& nested = MakeNode("Fence", &deepFence);
    Vexel::GameObject& ball = MakeNode("Ball");
    Vexel::GameObject& balloon = MakeNode("Balloon");
    Vexel::GameObject& hidden = MakeNode("Hidden", nullptr, false);
    Vexel::GameObject& shed = MakeNode("Shed", nullptr, false);
    MakeNode("Tool", &shed);
    (void)hidden;
    struct Case
    {
        const char* path;
        Vexel::GameObject* expected;
    };
    // A leading slash ties the path to a root: "/Fence" is the outer Fence, while "/Rail" finds
    // nothing because Rail has a parent. Without the slash a path may start at any depth, so
    // "Post/Fence" reaches the inner Fence. Names must match whole, which Ball and Balloon check.
    // Tool is missed because its parent Shed is inactive.
    const Case cases[] = {
        {"Fence", &fence},        {"/Fence", &fence},     {"Fence/Rail", &rail},  {"Rail", &rail},
        {"/Rail", nullptr},       {"Post/Fence", &nested}, {"Ball", &ball},       {"Balloon", &balloon},
        {"Hidden", nullptr},      {"Tool", nullptr},      {"Shed/Tool", nullptr}, {"", nullptr},
        {"/", nullptr},           {"Nothing", nullptr},
    };
    for (const Case& c : cases)
    {
        vx::Ref<VE::GameObject> found = VE::GameObject::Find(vx::String(c.path));
        // A miss is turned into nullptr before Engine is called, so found and missing results
        // compare with the table in the same way.
        EXPECT_EQ(c.expected, found ? Engine(found) : nullptr) << c.path;
    }
    // The null string stands apart because the table's entries are all built from characters. It
    // finds nothing and does not raise.
    EXPECT_FALSE(VE::GameObject::Find(vx::String()));
}

TEST_F(GameObjectApiTest, LayersOutsideTheRangeAreRefusedWithTheirError)
{
    Vexel::GameObject& go = MakeNode("Node");
    vx::Ref<VE::GameObject> node = Script(go);
    // 31 is the highest layer allowed. Setting it first gives the refusals below a known value
    // that must survive them.
    node->set_layer(31);
    EXPECT_EQ(31, node->get_layer());
    // The nearest values outside the range, one beyond each end.
    for (int bad : {32, -1})
    {
        // A new capture for each value, so exactly one line is expected each time and not a
        // running total.
        ScopedLogCapture log;
        node->set_layer(bad);
        EXPECT_EQ(31, node->get_layer()) << bad;
        ASSERT_EQ(1u, log.lines.size()) << bad;
        EXPECT_EQ(LogType_Error, log.lines[0].type);
        EXPECT_EQ(1, log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    }
}

TEST_F(GameObjectApiTest, ActivityOfAGameObjectAndItsChildren)
{
    Vexel::GameObject& parent = MakeNode("Parent");
    Vexel::GameObject& child = MakeNode("Child", &parent);
    vx::Ref<VE::GameObject> parentRef = Script(parent), childRef = Script(child);
    parentRef->SetActive(false);
    EXPECT_FALSE(parentRef->get_activeSelf());
    // The child keeps its own flag when the parent is switched off; only its state in the
    // hierarchy changes. That is why switching the parent on again is enough to bring the child
    // back.
    EXPECT_TRUE(childRef->get_activeSelf());
    EXPECT_FALSE(childRef->get_activeInHierarchy());
    parentRef->SetActive(true);
    EXPECT_TRUE(childRef->get_activeInHierarchy());
    parentRef->set_isStatic(true);  // has no effect, and raises nothing
    EXPECT_TRUE(parentRef->get_activeSelf());
}

TEST_F(GameObjectApiTest, ShortcutsAndComponentLookup)
{
    Vexel::GameObject& go = MakeNode("Node");
    // Gives the node a second component after its Transform, which the counts below rely on.
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(go, "r");
    vx::Ref<VE::GameObject> node = Script(go);
    vx::Ref<VE::Transform> transform = node->get_transform();
    ASSERT_TRUE(transform);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&TransformOf(go)).Get(), transform.Get());
    // The node has no renderer and no animation; a shortcut that finds nothing returns null and
    // does not raise.
    EXPECT_FALSE(node->get_renderer());
    EXPECT_FALSE(node->get_animation());
    EXPECT_EQ(transform.Get(), node->GetComponent<VE::Transform>().Get());
    // Every component is a Component: the first in order answers.
    EXPECT_EQ(transform.Get(), node->GetComponent(VE::Component::TypeOf<VE::Component>()).Get());
    // A null type is an error of its own, unlike a type that merely has no match.
    EXPECT_EQ("Type cannot be null.", RaisedMessage<vx::ArgumentException>([&] { node->GetComponent(nullptr); }));

    vx::Ref<vx::List<vx::Ref<VE::Component>>> all = vx::New<vx::List<vx::Ref<VE::Component>>>();
    node->GetComponents<VE::Component>(all);
    EXPECT_EQ(2, all->Count());
    // The list still holds the two entries from the call above. A count of 1 shows that the call
    // replaces the contents instead of appending, which would give 3.
    transform->GetComponents(VE::Component::TypeOf<VE::Transform>(), all);
    EXPECT_EQ(1, all->Count());

    // From a component: its owner and the owner's transform.
    vx::Ref<VE::Component> recorderRef = Script(recorder);
    EXPECT_EQ(node.Get(), recorderRef->get_gameObject().Get());
    EXPECT_EQ(transform.Get(), recorderRef->get_transform().Get());
    EXPECT_FALSE(recorderRef->get_camera());
    EXPECT_EQ(transform.Get(), recorderRef->GetComponent<VE::Transform>().Get());
}

TEST_F(GameObjectApiTest, ChildrenAndParentListsThroughTheGenericForms)
{
    Vexel::GameObject& root = MakeNode("Root");
    Vexel::GameObject& hidden = MakeNode("Hidden", &root, false);
    MakeNode("Shown", &root);
    vx::Ref<vx::List<vx::Ref<VE::Transform>>> found = vx::New<vx::List<vx::Ref<VE::Transform>>>();
    Script(root)->GetComponentsInChildren<VE::Transform>(false, found);
    // The search includes the object it starts from: Root and Shown make two, and the inactive
    // Hidden is left out. Passing true below adds Hidden for three.
    EXPECT_EQ(2, found->Count());
    Script(root)->GetComponentsInChildren<VE::Transform>(true, found);
    EXPECT_EQ(3, found->Count());
    Script(hidden)->GetComponentsInParent<VE::Transform>(false, found);
    // The search starts at Hidden itself. It is inactive, so without the flag only Root's
    // transform remains; with the flag both are found.
    ASSERT_EQ(1, found->Count());
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&TransformOf(root)).Get(), (*found)[0].Get());
    Script(hidden)->GetComponentsInParent<VE::Transform>(true, found);
    EXPECT_EQ(2, found->Count());
    // The component form goes through the owner.
    vx::Ref<vx::List<vx::Ref<VE::Component>>> components = vx::New<vx::List<vx::Ref<VE::Component>>>();
    Script(TransformOf(root))->GetComponentsInChildren<VE::Component>(components);
    // Root's and Shown's transforms. The form without a flag leaves out inactive children, as
    // passing false does.
    EXPECT_EQ(2, components->Count());
}

TEST_F(GameObjectApiTest, AddComponentByTypeAndItsRefusals)
{
    Vexel::GameObject& go = MakeNode("Node");
    vx::Ref<VE::GameObject> node = Script(go);
    // This capture lasts for the whole test, so the line counts below add up: one after the first
    // refusal, two after the second.
    ScopedLogCapture log;
    // A second Transform is refused with the engine's reason.
    EXPECT_FALSE(node->AddComponent<VE::Transform>());
    ASSERT_EQ(1u, log.lines.size());
    // The refusal is logged as a plain message, not as an error or an exception; the caller sees
    // only a null result.
    EXPECT_EQ(LogType_Log, log.lines[0].type);
    EXPECT_EQ(1, log.Count("Transform"));
    // A type that is no engine class and no script component is refused too.
    EXPECT_FALSE(node->AddComponent(vx::TypeObjectFor(Greeter::StaticScriptClass())));
    EXPECT_EQ(2u, log.lines.size());

    // Init with a name alone makes a game object without a list of component types, in contrast to
    // the overload used in the constructor test.
    vx::Ref<VE::GameObject> fresh = vx::New<VE::GameObject>();
    fresh->Init(vx::String("Fresh"));
    vx::Ref<VE::Component> added = fresh->AddComponent(VE::Component::TypeOf<VE::Component>());
    EXPECT_FALSE(added);  // an abstract engine class cannot be added
}

TEST_F(GameObjectApiTest, SendMessageReachesScriptComponentsOfActiveGameObjectsOnly)
{
    Vexel::GameObject& go = MakeNode("Node");
    vx::Ref<Greeter> greeter = vx::New<Greeter>();
    AddScript(go, greeter);
    vx::Ref<VE::GameObject> node = Script(go);
    ScopedLogCapture log;
    // The string travels as a plain object and reaches Greet as its vx::String argument.
    node->SendMessage(vx::String("Greet"), vx::String("Rider").Object(), VE::SendMessageOptions_RequireReceiver);
    // No method has this name. Even with RequireReceiver the call returns normally and logs
    // nothing, which the empty capture at the end confirms.
    node->SendMessage(vx::String("Nobody"), nullptr, VE::SendMessageOptions_RequireReceiver);
    node->SetActive(false);
    node->SendMessage(vx::String("Greet"), vx::String("Late").Object(), VE::SendMessageOptions_DontRequireReceiver);
    // "Late" is missing because it was sent after the game object was deactivated.
    EXPECT_EQ((std::vector<std::string>{"Rider"}), greeter->greeted);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(GameObjectApiTest, NullAndOwnerlessReferencesRaise)
{
    Vexel::GameObject& go = MakeNode("Node");
    // The wrapper has to be taken before the destruction, since go refers to a dead object
    // afterwards. The wrapper itself lives on, and calls through it raise.
    vx::Ref<VE::GameObject> gone = Script(go);
    Vexel::DestroyObjectHighLevel(&go);
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { gone->get_layer(); }));
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { gone->SetActive(true); }));
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { gone->get_transform(); }));

    // Created without being added to a game object, so it is alive but has no owner. That is a
    // different state from a destroyed object and raises a different exception.
    RecordingComponent& loose = *NewObject<RecordingComponent>();
    vx::Ref<VE::Component> ownerless = Script(loose);
    // Asking for the owner gives null here, whereas the shortcuts below, which need the owner to
    // answer, raise.
    EXPECT_FALSE(ownerless->get_gameObject());
    const char* kNotAttached = "The component is not attached to any game object!";
    EXPECT_EQ(kNotAttached, RaisedMessage<vx::VexelException>([&] { ownerless->get_transform(); }));
    EXPECT_EQ(kNotAttached, RaisedMessage<vx::VexelException>([&] { ownerless->get_camera(); }));
    EXPECT_EQ(kNotAttached, RaisedMessage<vx::VexelException>([&] { ownerless->get_renderer(); }));
    EXPECT_EQ(kNotAttached, RaisedMessage<vx::VexelException>([&] {
                  ownerless->GetComponent(VE::Component::TypeOf<VE::Transform>());
              }));
    // The list forms: GetComponents asks the owner, GetComponentsInChildren
    // goes through gameObject, which is null here.
    vx::Ref<vx::List<vx::Ref<VE::Component>>> list = vx::New<vx::List<vx::Ref<VE::Component>>>();
    EXPECT_EQ(kNotAttached, RaisedMessage<vx::VexelException>([&] {
                  ownerless->GetComponents(VE::Component::TypeOf<VE::Component>(), list);
              }));
    EXPECT_THROW(ownerless->GetComponentsInChildren<VE::Component>(list), vx::NullReferenceException);
    // No game object owns this component, so the test destroys it itself.
    DestroySingleObject(&loose);
    // The same call raised the "not attached" VexelException while the component lived. Once it is
    // destroyed, the null reference takes precedence.
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { ownerless->get_transform(); }));
}

// Engine classes standing for a camera, a renderer and an animation, each
// with a derived class: the camera and animation shortcuts take only their
// exact class, the renderer shortcuts derived ones too.
#define VX_SHORTCUT_STAND_IN(Name, Base, classID)                                     \
    class Name : public Base                                                          \
    {                                                                                 \
        VX_DECLARE_OBJECT(Name, Base, classID, false)                                 \
    public:                                                                           \
        Name(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}        \
    };
// A base must be declared before the class derived from it, as Camera is before DerivedCamera.
VX_SHORTCUT_STAND_IN(Camera, Vexel::Component, 20)
VX_SHORTCUT_STAND_IN(Renderer, Vexel::Component, 25)
VX_SHORTCUT_STAND_IN(Animation, Vexel::Component, 111)
VX_SHORTCUT_STAND_IN(DerivedCamera, Camera, 230)
VX_SHORTCUT_STAND_IN(MeshRenderer, Renderer, 231)
VX_SHORTCUT_STAND_IN(DerivedAnimation, Animation, 232)
#undef VX_SHORTCUT_STAND_IN

class ComponentShortcutTest : public GameObjectApiTest
{
protected:
    void RegisterTestClasses() override
    {
        GameObjectApiTest::RegisterTestClasses();
        Camera::RegisterClass();
        Renderer::RegisterClass();
        Animation::RegisterClass();
        DerivedCamera::RegisterClass();
        MeshRenderer::RegisterClass();
        DerivedAnimation::RegisterClass();
    }
    // Attaches the component on the engine side, without going through the script AddComponent.
    // Components are added in call order, which the shortcut test depends on.
    template <class T>
    T& Add(Vexel::GameObject& go)
    {
        T& component = *NewObject<T>();
        go.AddComponentInternal(&component);
        return component;
    }
};

TEST_F(ComponentShortcutTest, ShortcutsFindTheirClassOnTheOwner)
{
    // Derived classes come first in component order.
    Vexel::GameObject& full = MakeNode("Full");
    // The probe belongs to none of the shortcut classes. It lets the shortcuts be asked from a
    // component that can never be the answer itself.
    RecordingComponent& fullProbe = AddRecorder<RecordingComponent>(full, "probe");
    // Placed ahead of the plain Camera on purpose: a search that accepted derived classes would
    // stop here and return the wrong component.
    Add<DerivedCamera>(full);
    Camera& camera = Add<Camera>(full);
    // Here the derived class is the expected answer. The renderer search accepts it and meets it
    // before the plain Renderer added next.
    MeshRenderer& meshRenderer = Add<MeshRenderer>(full);
    Add<Renderer>(full);
    Add<DerivedAnimation>(full);
    Animation& animation = Add<Animation>(full);
    // Only derived classes.
    Vexel::GameObject& derived = MakeNode("Derived");
    RecordingComponent& derivedProbe = AddRecorder<RecordingComponent>(derived, "probe");
    // With no exact Camera or Animation present, both shortcuts must give null and not fall back
    // to the derived class. The renderer is null simply because none was added.
    Add<DerivedCamera>(derived);
    Add<DerivedAnimation>(derived);
    // None at all.
    Vexel::GameObject& bare = MakeNode("Bare");
    RecordingComponent& bareProbe = AddRecorder<RecordingComponent>(bare, "probe");

    struct Case
    {
        // go and probe are the two places the shortcuts are called from. The three pointers below
        // are the expected components, with null meaning that the shortcut finds nothing.
        Vexel::GameObject* go;
        Vexel::Component* probe;
        Vexel::Component *camera, *renderer, *animation;
    };
    const Case cases[] = {
        {&full, &fullProbe, &camera, &meshRenderer, &animation},
        {&derived, &derivedProbe, nullptr, nullptr, nullptr},
        {&bare, &bareProbe, nullptr, nullptr, nullptr},
    };
    // Lets the null entries of the table be compared directly with the null a shortcut returns,
    // without asking for the wrapper of a null component.
    const auto wrapper = [](Vexel::Component* component) {
        return component != nullptr ? Scripting::ScriptingWrapperFor(component).Get() : nullptr;
    };
    for (const Case& c : cases)
    {
        const vx::Ref<VE::GameObject> go = Script(*c.go);
        const vx::Ref<VE::Component> probe = Script(*c.probe);
        EXPECT_EQ(wrapper(c.camera), probe->get_camera().Get()) << c.go->GetName();
        EXPECT_EQ(wrapper(c.renderer), probe->get_renderer().Get()) << c.go->GetName();
        // The renderer shortcut is checked from both the component and the game object, and the
        // two must agree. The camera is asked only from the component, the animation only from the
        // game object.
        EXPECT_EQ(wrapper(c.renderer), go->get_renderer().Get()) << c.go->GetName();
        EXPECT_EQ(wrapper(c.animation), go->get_animation().Get()) << c.go->GetName();
    }
}
}  // namespace
