// VexelEngine.Object as scripts see it: engine-null equality and truth
// test, names, hide flags, the text form, cloning, and destruction members
// given references that find nothing.
#include <gtest/gtest.h>

#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

namespace
{
namespace VE = VexelEngine;

// Tests the script-side Object members over live, destroyed and never-connected native objects.
// MakeNode makes the native game object and Script fetches its script reference; destroying the
// native one then leaves a reference that still holds a script object but counts as null.
// Comparison, text and destruction members must accept such a reference, while the name and
// hide-flag accessors tested on it raise.
class ObjectApiTest : public ScriptBridgeTest
{
protected:
    template <class T = VexelEngine::GameObject>
    vx::Ref<T> Script(::Object* object)
    {
        return vx::RefCast<T>(Scripting::ScriptingWrapperFor(object));
    }
    vx::Ref<VexelEngine::GameObject> Script(Vexel::GameObject& go) { return Script<>(&go); }
};

TEST_F(ObjectApiTest, EngineNullEqualityAndTruthTest)
{
    vx::Ref<VE::Object> live = Script(MakeNode("Live"));
    // Looking the object up by its id gives a second route to the same native object, which must
    // compare equal to the first.
    vx::Ref<VE::Object> liveAgain = Script(*static_cast<Vexel::GameObject*>(
        ::Object::IDToPointerNoThreadCheck(live->GetInstanceID())));
    vx::Ref<VE::Object> other = Script(MakeNode("Other"));
    Vexel::GameObject& doomedGo = MakeNode("Doomed");
    vx::Ref<VE::Object> doomed = Script(doomedGo);
    Vexel::GameObject& doomedTooGo = MakeNode("DoomedToo");
    vx::Ref<VE::Object> doomedToo = Script(doomedTooGo);
    vx::Ref<VE::Object> never = vx::New<VexelEngine::GameObject>();  // made with new, never connected
    // Read while the object is alive, to compare with the id it reports once destroyed.
    const int doomedID = doomed->GetInstanceID();
    // Only the native objects go away here. The script references keep their script objects, which
    // is the state the cases below call equal to null.
    Vexel::DestroyObjectHighLevel(&doomedGo);
    Vexel::DestroyObjectHighLevel(&doomedTooGo);

    struct Case
    {
        vx::Ref<VE::Object> a, b;
        bool equal;
    };
    // Two different destroyed objects are equal because each counts as null, and so does the one
    // that was never connected. A live object equals only itself.
    const Case cases[] = {
        {nullptr, nullptr, true},  {doomed, nullptr, true},   {nullptr, doomed, true},
        {doomed, doomedToo, true}, {doomed, never, true},     {live, live, true},
        {live, liveAgain, true},   {live, other, false},      {live, nullptr, false},
        {live, doomed, false},     {never, nullptr, true},
    };
    for (const Case& c : cases)
    {
        // The pointer difference prints the index of the failing case.
        EXPECT_EQ(c.equal, VE::Object::op_Equality(c.a, c.b)) << (&c - cases);
        EXPECT_EQ(!c.equal, VE::Object::op_Inequality(c.a, c.b)) << (&c - cases);
        // Game code compares the references themselves, with the same answers.
        EXPECT_EQ(c.equal, c.a == c.b) << (&c - cases);
        EXPECT_EQ(!c.equal, c.a != c.b) << (&c - cases);
        EXPECT_EQ(VE::Object::op_Implicit(c.a), static_cast<bool>(c.a)) << (&c - cases);
        EXPECT_EQ(!VE::Object::op_Implicit(c.a), c.a == nullptr) << (&c - cases);
        EXPECT_EQ(!VE::Object::op_Implicit(c.a), nullptr == c.a) << (&c - cases);
    }
    // Derived classes and mixed classes of engine objects compare the same way.
    const vx::Ref<VE::GameObject> doomedGameObject = vx::RefCast<VE::GameObject>(doomed);
    EXPECT_TRUE(doomedGameObject == nullptr);
    EXPECT_FALSE(doomedGameObject);
    EXPECT_TRUE(doomedGameObject == doomedToo);
    EXPECT_TRUE(vx::RefCast<VE::GameObject>(live) == liveAgain);
    // A reference that is not typed as an engine object tests what it holds,
    // as script code's plain object references do.
    const vx::Ref<vx::ScriptObject> plain = doomed;
    EXPECT_TRUE(plain);
    EXPECT_FALSE(plain == nullptr);
    EXPECT_FALSE(plain == vx::Ref<vx::ScriptObject>(doomedToo));
    // IsNull asks whether the reference holds a script object, not whether the native object
    // lives, so it is false here while the truth test below is also false.
    EXPECT_FALSE(doomed.IsNull());
    EXPECT_TRUE(VE::Object::op_Implicit(live));
    EXPECT_FALSE(VE::Object::op_Implicit(doomed));
    EXPECT_FALSE(VE::Object::op_Implicit(never));
    EXPECT_FALSE(VE::Object::op_Implicit(nullptr));
    // Equals with something that is not an Object compares with null.
    EXPECT_TRUE(doomed->Equals(vx::String("text").Object()));
    // The string is taken as null, so a live object differs from it and a destroyed one equals it.
    EXPECT_FALSE(live->Equals(vx::String("text").Object()));
    EXPECT_TRUE(live->Equals(liveAgain));
    // The id survives destruction.
    EXPECT_EQ(doomedID, doomed->GetInstanceID());
    // The hash code is the id, so a destroyed object can still be found in a hash table.
    EXPECT_EQ(doomedID, doomed->GetHashCode());
}

TEST_F(ObjectApiTest, NameHideFlagsAndTextForm)
{
    Vexel::GameObject& go = MakeNode("Fence");
    vx::Ref<VE::Object> fence = Script(go);
    EXPECT_EQ("Fence", fence->get_name().ToUTF8());
    EXPECT_EQ("Fence (VexelEngine.GameObject)", fence->ToString().ToUTF8());
    fence->set_name(vx::String("Rail"));
    EXPECT_STREQ("Rail", go.GetName());
    // A null string is accepted and stored as an empty name.
    fence->set_name(vx::String());
    EXPECT_STREQ("", go.GetName());

    // Flags set on the game object also reach its transform, which must report the same value 4.
    fence->set_hideFlags(VexelEngine::HideFlags_DontSave);
    EXPECT_EQ(4, go.GetHideFlags());
    EXPECT_EQ(4, TransformOf(go).GetHideFlags());

    Vexel::DestroyObjectHighLevel(&go);
    // The text form answers for a destroyed object instead of raising, unlike the accessors below,
    // whose exceptions carry an empty message.
    EXPECT_EQ("null", fence->ToString().ToUTF8());
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { fence->get_name(); }));
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { fence->set_name(vx::String("x")); }));
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] { fence->set_hideFlags(0); }));
}

TEST_F(ObjectApiTest, InstantiateClonesTheWholeGameObjectAsARoot)
{
    Vexel::GameObject& parent = MakeNode("Parent");
    Vexel::GameObject& child = MakeNode("Horse", &parent);
    MakeNode("Saddle", &child);
    vx::Ref<VexelEngine::Transform> source = Script<VexelEngine::Transform>(&TransformOf(child));

    // The source is a component, yet its whole game object is cloned and the clone's matching
    // component comes back, hence the cast to Transform. The rotation is deliberately not of unit
    // length.
    vx::Ref<VE::Object> clone = VE::Object::Instantiate(source, VexelEngine::Vector3(1, 2, 3),
                                                VexelEngine::Quaternion(0, 0, 0, 2));
    vx::Ref<VexelEngine::Transform> transform = vx::RefCast<VexelEngine::Transform>(clone);
    ASSERT_TRUE(transform);
    EXPECT_NE(source.Get(), transform.Get());
    // Only the top object gets the suffix; the child below keeps the name Saddle.
    EXPECT_EQ("Horse(Clone)", transform->get_gameObject()->get_name().ToUTF8());
    // The source sits under Parent, but the clone has no parent.
    EXPECT_FALSE(transform->get_parent());
    EXPECT_EQ(1, transform->get_childCount());
    EXPECT_EQ("Saddle", transform->GetChild(0)->get_gameObject()->get_name().ToUTF8());
    const VexelEngine::Vector3 position = transform->get_position();
    EXPECT_EQ(1.0f, position.x);
    EXPECT_EQ(2.0f, position.y);
    EXPECT_EQ(3.0f, position.z);
    // The w of 2 passed in has been normalised to 1.
    EXPECT_EQ(1.0f, transform->get_rotation().w);
}

TEST_F(ObjectApiTest, InstantiateRefusesANullSourceAndADestroyedOne)
{
    // The two refusals differ: a null reference raises an ArgumentException with a message, while
    // a destroyed object raises a NullReferenceException without one.
    EXPECT_EQ("The prefab you want to instantiate is null.",
              RaisedMessage<vx::ArgumentException>([] {
                  VE::Object::Instantiate(nullptr, VexelEngine::Vector3(), VexelEngine::Quaternion::identity());
              }));
    Vexel::GameObject& go = MakeNode("Gone");
    vx::Ref<VE::Object> gone = Script(go);
    Vexel::DestroyObjectHighLevel(&go);
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>([&] {
                  VE::Object::Instantiate(gone, VexelEngine::Vector3(), VexelEngine::Quaternion::identity());
              }));
}

TEST_F(ObjectApiTest, DestroyMembersIgnoreNullAndDestroyedReferences)
{
    Vexel::GameObject& go = MakeNode("Node");
    vx::Ref<VE::Object> node = Script(go);
    Vexel::DestroyObjectHighLevel(&go);
    for (const vx::Ref<VE::Object>& reference : {vx::Ref<VE::Object>(), node})
    {
        EXPECT_EQ("<none>", RaisedMessage<vx::VexelException>([&] { VE::Object::Destroy(reference); }));
        EXPECT_EQ("<none>", RaisedMessage<vx::VexelException>([&] { VE::Object::Destroy(reference, 1.0f); }));
        EXPECT_EQ("<none>", RaisedMessage<vx::VexelException>([&] { VE::Object::DestroyImmediate(reference); }));
        EXPECT_EQ("<none>", RaisedMessage<vx::VexelException>([&] { VE::Object::DontDestroyOnLoad(reference); }));
    }
}

// Script components with and without a namespace, for the text form.
class Jockey : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Jockey, VE::MonoBehaviour)
};
// The namespace given at registration is what the text form later puts before the class name.
VX_REGISTER_CLASS(Jockey, "Stable.Riders", "ScriptAPITests.dll") {}
class Groom : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Groom, VE::MonoBehaviour)
};
VX_REGISTER_CLASS(Groom, "", "ScriptAPITests.dll") {}

// The text form of a component needs a game object to hang on, which this fixture provides under
// the name Horse.
class ObjectTextFormTest : public BehaviourApiTest::BehaviourFixture
{
};

TEST_F(ObjectTextFormTest, AScriptComponentIsNamedByItsScriptClass)
{
    vx::Ref<Jockey> jockey = AddScript<Jockey>();
    vx::Ref<Groom> groom = AddScript<Groom>();
    ASSERT_TRUE(jockey);
    ASSERT_TRUE(groom);
    // The name in front belongs to the game object; the brackets hold the script's own class, not
    // MonoBehaviour.
    EXPECT_EQ("Horse (Stable.Riders.Jockey)", jockey->ToString().ToUTF8());
    // Without a namespace the class name stands alone, with no leading dot.
    EXPECT_EQ("Horse (Groom)", groom->ToString().ToUTF8());
    // Its game object keeps the engine class name.
    EXPECT_EQ("Horse (VexelEngine.GameObject)", jockey->get_gameObject()->ToString().ToUTF8());
}
}  // namespace
