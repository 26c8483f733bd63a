// VexelEngine.Transform as scripts see it: world and local placement,
// rotation normalisation, re-parenting options, children by index and by
// enumeration, looking at a point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/RectTransform.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace VE = VexelEngine;

class TransformApiTest : public ScriptBridgeTest
{
protected:
    // Makes an engine node and returns its script wrapper. A parent is attached with false, which
    // keeps the child's local values; without one the node stays a root.
    vx::Ref<VE::Transform> Node(const char* name, const vx::Ref<VE::Transform>& parent = nullptr)
    {
        Vexel::GameObject& go = MakeNode(name);
        vx::Ref<VE::Transform> transform =
            vx::RefCast<VE::Transform>(Scripting::ScriptingWrapperFor(&TransformOf(go)));
        if (parent)
            transform->SetParent(parent, false);
        return transform;
    }
};

// Compares each component within 1e-5, as rotations and matrix products rarely come out exact. The
// label tells which check of a test failed.
void ExpectNear(VE::Vector3 expected, VE::Vector3 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST_F(TransformApiTest, ARootsWorldValuesAreItsLocalValues)
{
    vx::Ref<VE::Transform> root = Node("Root");
    root->set_position(VE::Vector3(1, 2, 3));
    root->set_localScale(VE::Vector3(2, 2, 2));
    ExpectNear(VE::Vector3(1, 2, 3), root->get_localPosition(), "local position");
    ExpectNear(VE::Vector3(2, 2, 2), root->get_localScale(), "scale");
    root->set_eulerAngles(VE::Vector3(0, 90, 0));
    const VE::Quaternion world = root->get_rotation(), local = root->get_localRotation();
    // Exact equality is fair here: a root has no parent rotation to multiply in, so both getters
    // give the same stored value.
    EXPECT_EQ(world.x, local.x);
    EXPECT_EQ(world.y, local.y);
    EXPECT_EQ(world.w, local.w);
    // A turn of 90 degrees about y carries the forward axis from +z to +x.
    ExpectNear(VE::Vector3(1, 0, 0), root->get_forward(), "forward");
    ExpectNear(VE::Vector3(1, 2, 3), root->TransformPoint(VE::Vector3(0, 0, 0)), "origin");
    // The point passes through scale, rotation and translation: (0, 0, 1) becomes (0, 0, 2), then
    // (2, 0, 0), then (3, 2, 3). The inverse must undo them in the opposite order.
    ExpectNear(VE::Vector3(0, 0, 1), root->InverseTransformPoint(root->TransformPoint(VE::Vector3(0, 0, 1))),
               "round trip");
}

TEST_F(TransformApiTest, RotationsAreStoredNormalised)
{
    vx::Ref<VE::Transform> root = Node("Root");
    struct Case
    {
        VE::Quaternion value;
        VE::Quaternion stored;
    };
    // A zero quaternion has no direction to normalise and becomes the identity. (0, 3, 0, 4) has
    // length 5 and is stored as (0, 0.6, 0, 0.8).
    const Case cases[] = {
        {VE::Quaternion(0, 0, 0, 0), VE::Quaternion(0, 0, 0, 1)},
        {VE::Quaternion(0, 0, 0, 2), VE::Quaternion(0, 0, 0, 1)},
        {VE::Quaternion(0, 3, 0, 4), VE::Quaternion(0, 0.6f, 0, 0.8f)},
    };
    for (const Case& c : cases)
    {
        for (bool local : {false, true})
        {
            // Both setters must normalise. For a root the world and local rotations agree, so the
            // local getter can check either one.
            local ? root->set_localRotation(c.value) : root->set_rotation(c.value);
            const VE::Quaternion stored = root->get_localRotation();
            // x and z are 0 in each row, so y and w are enough.
            EXPECT_NEAR(c.stored.y, stored.y, 1e-6f) << local;
            EXPECT_NEAR(c.stored.w, stored.w, 1e-6f) << local;
        }
    }
}

TEST_F(TransformApiTest, SetParentKeepsWorldOrLocalValues)
{
    vx::Ref<VE::Transform> parent = Node("Parent");
    parent->set_position(VE::Vector3(10, 0, 0));
    vx::Ref<VE::Transform> keepsWorld = Node("World");
    vx::Ref<VE::Transform> keepsLocal = Node("Local");
    vx::Ref<VE::Transform> throughProperty = Node("Property");
    for (const vx::Ref<VE::Transform>& t : {keepsWorld, keepsLocal, throughProperty})
        t->set_position(VE::Vector3(1, 0, 0));

    // Without a second argument the world position is kept, so the local x becomes 1 - 10 = -9.
    keepsWorld->SetParent(parent);
    // With false the local position is kept, so the world x becomes 10 + 1 = 11.
    keepsLocal->SetParent(parent, false);
    // The property has no option to pass and behaves like SetParent with its default.
    throughProperty->set_parent(parent);

    ExpectNear(VE::Vector3(1, 0, 0), keepsWorld->get_position(), "world kept");
    ExpectNear(VE::Vector3(-9, 0, 0), keepsWorld->get_localPosition(), "world kept, local");
    ExpectNear(VE::Vector3(1, 0, 0), keepsLocal->get_localPosition(), "local kept");
    ExpectNear(VE::Vector3(11, 0, 0), keepsLocal->get_position(), "local kept, world");
    ExpectNear(VE::Vector3(1, 0, 0), throughProperty->get_position(), "property");
    EXPECT_EQ(parent.Get(), keepsLocal->get_parent().Get());
    EXPECT_EQ(3, parent->get_childCount());

    // A transform under its own child, or a destroyed parent: no change / no parent.
    parent->SetParent(keepsWorld);
    EXPECT_FALSE(parent->get_parent());
    vx::Ref<VE::Transform> doomed = Node("Doomed");
    // Destroys the engine object behind the wrapper. The script reference doomed itself stays
    // non-null.
    Vexel::DestroyObjectHighLevel(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(
        ScriptingObjectPtr(doomed->get_gameObject()))));
    // A destroyed parent acts as null, so this detaches keepsLocal from its current parent, and
    // the child count falls from 3 to 2.
    keepsLocal->SetParent(doomed);
    EXPECT_FALSE(keepsLocal->get_parent());
    EXPECT_EQ(2, parent->get_childCount());
}

TEST_F(TransformApiTest, ChildrenByIndexEnumerationAndFirstSibling)
{
    vx::Ref<VE::Transform> parent = Node("Parent");
    // The declarations run from left to right, which fixes the sibling order A, B, C used below.
    vx::Ref<VE::Transform> a = Node("A", parent), b = Node("B", parent), c = Node("C", parent);

    // With three children the valid indices are 0 to 2, so -1 and 3 are the nearest bad ones on
    // each side.
    for (int bad : {-1, 3})
        EXPECT_EQ("Transform child out of bounds", RaisedMessage<vx::VexelException>([&] { parent->GetChild(bad); })) << bad;
    EXPECT_EQ(b.Get(), parent->GetChild(1).Get());

    std::vector<vx::ScriptObject*> seen;
    vx::Ref<VE::TransformEnumerator> walk = parent->GetEnumerator();
    // The enumerator starts before the first child, so MoveNext has to come before the first
    // get_Current.
    while (walk->MoveNext())
        seen.push_back(walk->get_Current().Get());
    EXPECT_EQ((std::vector<vx::ScriptObject*>{a.Get(), b.Get(), c.Get()}), seen);

    // The count is read at every step: removing a child shortens the walk.
    seen.clear();
    walk = parent->GetEnumerator();
    while (walk->MoveNext())
    {
        seen.push_back(walk->get_Current().Get());
        if (seen.size() == 1)
            c->SetParent(nullptr);
    }
    EXPECT_EQ(2u, seen.size());

    // B moves to index 0 and A shifts to 1; the order of the others is kept.
    b->SetAsFirstSibling();
    EXPECT_EQ(b.Get(), parent->GetChild(0).Get());
    EXPECT_EQ(a.Get(), parent->GetChild(1).Get());
    parent->SetAsFirstSibling();  // a root: nothing happens
    EXPECT_FALSE(parent->get_parent());
}

TEST_F(TransformApiTest, LookAtTurnsTheForwardAxis)
{
    vx::Ref<VE::Transform> t = Node("Eye");
    t->set_position(VE::Vector3(1, 1, 1));
    // The direction is the target minus the position, here (0, 0, 4), and its length doesn't
    // matter.
    t->LookAt(VE::Vector3(1, 1, 5));
    ExpectNear(VE::Vector3(0, 0, 1), t->get_forward(), "ahead");
    t->LookAt(VE::Vector3(4, 1, 1));
    ExpectNear(VE::Vector3(1, 0, 0), t->get_forward(), "right");
    // Straight above: parallel to up, the shortest-arc fallback.
    t->LookAt(VE::Vector3(1, 3, 1));
    ExpectNear(VE::Vector3(0, 1, 0), t->get_forward(), "up");
    // Its own position: unchanged.
    const VE::Quaternion before = t->get_rotation();
    t->LookAt(VE::Vector3(1, 1, 1));
    EXPECT_EQ(before.x, t->get_rotation().x);
    EXPECT_EQ(before.w, t->get_rotation().w);
}

TEST_F(TransformApiTest, TheWorldToLocalMatrixUndoesThePlacement)
{
    vx::Ref<VE::Transform> t = Node("Node");
    t->set_position(VE::Vector3(3, 0, 0));
    const VE::Matrix4x4 m = t->get_worldToLocalMatrix();
    // m03 holds the x translation. The inverse of a move by +3 is -3, and with no rotation or
    // scale the diagonal stays 1.
    EXPECT_FLOAT_EQ(-3.0f, m.m03);
    EXPECT_FLOAT_EQ(1.0f, m.m00);
}

TEST_F(TransformApiTest, ADestroyedTransformRaisesOnEveryMember)
{
    vx::Ref<VE::Transform> t = Node("Gone");
    // Destroying the game object takes its transform along, while t still refers to the script
    // wrapper.
    Vexel::DestroyObjectHighLevel(static_cast<Object*>(
        Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(t->get_gameObject()))));
    // The exception is about the receiver and not the arguments: SetParent(nullptr) is a valid
    // call on a living transform and still has to raise here.
    const std::function<void()> calls[] = {
        [&] { t->get_position(); },  [&] { t->set_localScale(VE::Vector3()); }, [&] { t->get_childCount(); },
        [&] { t->GetChild(0); },     [&] { t->SetParent(nullptr); },            [&] { t->LookAt(VE::Vector3()); },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), vx::NullReferenceException);
}

// Placement and cloning are reachable by name as well, the way stored
// event calls and messages find methods.
TEST_F(TransformApiTest, PlacementMembersAreFoundAndCalledByReflection)
{
    // A method is looked up by its name together with its number of arguments, so a changed
    // signature fails here as well as a changed name.
    struct Case
    {
        const vx::ScriptClass& klass;
        const char* name;
        int arguments;
    };
    const Case cases[] = {
        {VE::Object::StaticScriptClass(), "Instantiate", 3},
        {VE::Transform::StaticScriptClass(), "get_position", 0},
        {VE::Transform::StaticScriptClass(), "set_position", 1},
        {VE::Transform::StaticScriptClass(), "get_localPosition", 0},
        {VE::Transform::StaticScriptClass(), "set_localPosition", 1},
        {VE::Transform::StaticScriptClass(), "get_rotation", 0},
        {VE::Transform::StaticScriptClass(), "set_rotation", 1},
        {VE::Transform::StaticScriptClass(), "get_localRotation", 0},
        {VE::Transform::StaticScriptClass(), "set_localRotation", 1},
        {VE::Transform::StaticScriptClass(), "get_localScale", 0},
        {VE::Transform::StaticScriptClass(), "set_localScale", 1},
        {VE::Transform::StaticScriptClass(), "get_eulerAngles", 0},
        {VE::Transform::StaticScriptClass(), "set_eulerAngles", 1},
        {VE::Transform::StaticScriptClass(), "get_forward", 0},
        {VE::Transform::StaticScriptClass(), "get_worldToLocalMatrix", 0},
        {VE::Transform::StaticScriptClass(), "LookAt", 1},
        {VE::Transform::StaticScriptClass(), "TransformPoint", 1},
        {VE::Transform::StaticScriptClass(), "InverseTransformPoint", 1},
    };
    for (const Case& c : cases)
        EXPECT_NE(nullptr, c.klass.FindMethod(c.name, c.arguments)) << c.name;

    vx::Ref<VE::Transform> t = Node("Node");
    VE::Vector3 position(4, 5, 6);
    // A struct argument is passed as a pointer to its value, with a matching tag in a parallel
    // array. The locals must outlive the call.
    void* positionArgument[] = {&position};
    const int32_t structTag[] = {vx::kArgumentStruct};
    const vx::MethodInfo* setPosition = VE::Transform::StaticScriptClass().FindMethod("set_position", 1);
    ASSERT_NE(nullptr, setPosition);
    setPosition->invoke(*setPosition, t.Get(), vx::InvokeArguments{positionArgument, structTag, 1});
    ExpectNear(position, t->get_position(), "set by reflection");

    const vx::MethodInfo* getPosition = VE::Transform::StaticScriptClass().FindMethod("get_position", 0);
    ASSERT_NE(nullptr, getPosition);
    // A value type comes back from invoke boxed; Data() points at the Vector3 inside, so boxed has
    // to be kept while it is read.
    vx::Ref<vx::BoxedObject> boxed =
        vx::RefCast<vx::BoxedObject>(getPosition->invoke(*getPosition, t.Get(), vx::InvokeArguments{}));
    ASSERT_TRUE(boxed);
    ExpectNear(position, *static_cast<const VE::Vector3*>(boxed->Data()), "read by reflection");

    const vx::MethodInfo* instantiate = VE::Object::StaticScriptClass().FindMethod("Instantiate", 3);
    ASSERT_NE(nullptr, instantiate);
    vx::ScriptObject* source = t.Get();
    VE::Vector3 at(1, 1, 1);
    VE::Quaternion rotation = VE::Quaternion::identity();
    // An object argument is the object pointer itself, while the two structs are passed by
    // address. The tags below must follow the same order.
    void* instantiateArguments[] = {source, &at, &rotation};
    const int32_t instantiateTags[] = {vx::kArgumentObject, vx::kArgumentStruct, vx::kArgumentStruct};
    vx::Ref<VE::Transform> clone = vx::RefCast<VE::Transform>(
        instantiate->invoke(*instantiate, nullptr, vx::InvokeArguments{instantiateArguments, instantiateTags, 3}));
    ASSERT_TRUE(clone);
    EXPECT_NE(t.Get(), clone.Get());
    ExpectNear(at, clone->get_position(), "clone placed");
}

// A UI transform, engine and script side.
using RectTransform = UI::RectTransform;
using ScriptRectTransform = VE::RectTransform;

class RectTransformParentTest : public TransformApiTest
{
protected:
    // Builds the game object by hand so that its transform component is a RectTransform. The
    // component is reset before it is added, and the object is activated only once it has its
    // transform.
    vx::Ref<VE::Transform> RectNode(const char* name)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        RectTransform& rect = *NewObject<RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        go.Activate();
        return vx::RefCast<VE::Transform>(Scripting::ScriptingWrapperFor(&rect));
    }
};

TEST_F(RectTransformParentTest, SettingTheParentPropertyOfARectTransformWarnsAndKeepsTheWorldPosition)
{
    // The captured line is compared with this text, so a change of wording in the engine has to be
    // made here too.
    const char* kWarning =
        "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, "
        "with the worldPositionStays argument set to false. This will retain local orientation and scale rather "
        "than world orientation and scale, which can prevent common UI scaling issues.";
    vx::Ref<VE::Transform> parent = Node("Canvas");
    parent->set_position(VE::Vector3(10, 0, 0));
    vx::Ref<VE::Transform> rect = RectNode("Panel");
    // Makes sure the wrapper really has the RectTransform script class; with a plain transform no
    // warning would be due.
    ASSERT_TRUE(vx::RefCast<ScriptRectTransform>(rect));
    rect->set_position(VE::Vector3(1, 0, 0));

    // Capture begins after the nodes are set up, so the single line counted below can only come
    // from set_parent.
    ScopedLogCapture log;
    rect->set_parent(parent);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(LogType_Warning, log.lines[0].type);
    EXPECT_EQ(1, log.Count(kWarning));
    EXPECT_EQ(parent.Get(), rect->get_parent().Get());
    ExpectNear(VE::Vector3(1, 0, 0), rect->get_position(), "world kept");

    // SetParent, and the property on a plain transform, say nothing.
    rect->SetParent(nullptr, false);
    Node("Plain")->set_parent(parent);
    // The log keeps adding up, so a total that is still 1 shows that neither call above wrote a
    // line.
    EXPECT_EQ(1u, log.lines.size());
}
}  // namespace
