// Script callbacks that destroy their own component or game object at once
// (DestroyImmediate) and then go on: return, throw, or hand back an
// enumerator. The engine must use nothing of the destroyed component after
// such a call, and call nothing more on it.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include "Platform/ScriptRuntime/SystemType.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/ScriptableObject.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_SelfDestructionTests
{
using namespace BehaviourApiTest;

namespace
{
namespace VE = VexelEngine;

// How a callback ends after noting its word.
enum class Ending
{
    kNothing,            // it returns
    kComponentAndReturn, // it destroys its component, then returns
    kComponentAndThrow,  // it destroys its component, then throws
    kGameObjectAndThrow, // it destroys its game object, then throws
};

const char* const kThrown = "went on after the destruction";

void End(VE::MonoBehaviour& self, Ending ending)
{
    if (ending == Ending::kNothing)
        return;
    if (ending == Ending::kGameObjectAndThrow)
        VE::Object::DestroyImmediate(vx::Ref<VE::Object>(self.get_gameObject()));
    else
        VE::Object::DestroyImmediate(vx::Ref<VE::Object>(&self));
    if (ending != Ending::kComponentAndReturn)
        vx::InvalidOperationException(vx::String(kThrown)).Throw();
}

// End for a data object: it destroys the object itself.
void End(VE::ScriptableObject& self, Ending ending)
{
    if (ending == Ending::kNothing)
        return;
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(&self));
    if (ending != Ending::kComponentAndReturn)
        vx::InvalidOperationException(vx::String(kThrown)).Throw();
}

// Notes name + step at every step, yielding null `steps` times, then
// name + "end".
vx::Enumerator Steps(std::string name, int steps)
{
    for (int step = 0; step < steps; ++step)
    {
        Note(name + std::to_string(step));
        co_yield nullptr;
    }
    Note(name + "end");
}

// Ends its Awake as told; notes every later callback.
class AwakeEnder : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(AwakeEnder, VE::MonoBehaviour)
    void Awake()
    {
        Note("Awake");
        End(*this, ending);
    }
    void OnEnable() { Note("OnEnable"); }
    void Start() { Note("Start"); }
    void Update() { Note("Update"); }
    static inline Ending ending = Ending::kNothing;
};
VX_REGISTER_CLASS(AwakeEnder, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Awake);
    VX_METHOD(OnEnable);
    VX_METHOD(Start);
    VX_METHOD(Update);
}

// Answers the messages Ping and Hand, ending each as told. Hand is no
// coroutine itself: it hands back one after its ending.
class MessageEnder : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(MessageEnder, VE::MonoBehaviour)
    void Ping()
    {
        Note("Ping");
        End(*this, ending);
    }
    vx::Enumerator Hand()
    {
        Note("Hand");
        End(*this, ending);
        return Steps("handed", 1);
    }
    // An engine message, handed back the same way.
    vx::Enumerator OnTransformParentChanged()
    {
        Note("ParentChanged");
        End(*this, ending);
        return Steps("handed", 1);
    }
    static inline Ending ending = Ending::kNothing;
};
VX_REGISTER_CLASS(MessageEnder, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Ping);
    VX_METHOD(Hand);
    VX_METHOD(OnTransformParentChanged);
}

// A later component on the same game object.
class Witness : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Witness, VE::MonoBehaviour)
    void Ping() { Note("Witness"); }
    void Hand() { Note("Witness"); }
};
VX_REGISTER_CLASS(Witness, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Ping);
    VX_METHOD(Hand);
}

// Ends its Start as told; Start hands back a coroutine like Hand.
class StartEnder : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(StartEnder, VE::MonoBehaviour)
    vx::Enumerator Start()
    {
        Note("Start");
        End(*this, ending);
        return Steps("started", 1);
    }
    void Update() { Note("Update"); }
    static inline Ending ending = Ending::kNothing;
};
VX_REGISTER_CLASS(StartEnder, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
}

// A data object that ends its Awake or its OnEnable as told.
class DataEnder : public VE::ScriptableObject
{
    VX_SCRIPT_CLASS(DataEnder, VE::ScriptableObject)
    void Awake()
    {
        Note("Awake");
        End(*this, inAwake);
    }
    void OnEnable()
    {
        Note("OnEnable");
        End(*this, inOnEnable);
    }
    static inline Ending inAwake = Ending::kNothing;
    static inline Ending inOnEnable = Ending::kNothing;
};
VX_REGISTER_CLASS(DataEnder, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Awake);
    VX_METHOD(OnEnable);
}

struct EndingCase
{
    const char* name;
    Ending ending;
};

const EndingCase kSelfDestroyingEndings[] = {
    {"destroys its component and returns", Ending::kComponentAndReturn},
    {"destroys its component and throws", Ending::kComponentAndThrow},
    {"destroys its game object and throws", Ending::kGameObjectAndThrow},
};

class SelfDestructionTest : public BehaviourFixture
{
protected:
    // AddScript, with the instance taken before the game object is
    // activated: the activation may destroy the component.
    template <class T>
    vx::Ref<T> AddAndActivate(bool enabled)
    {
        vx::Ref<T> script = AddScript<T>(false, enabled);
        Vexel::GameObject* go = Engine(script).GetGameObjectPtr();
        go->Activate();
        return script;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    int ThrownCount(Ending ending) const { return ending == Ending::kComponentAndReturn ? 0 : 1; }
};
}

TEST_F(SelfDestructionTest, AnAwakeThatDestroysItsComponentEndsItThere)
{
    for (const EndingCase& c : kSelfDestroyingEndings)
    {
        // Enabled in its data, Awake comes as the component joins its
        // managers; disabled, as it is loaded.
        for (bool enabled : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (enabled ? ", enabled" : ", disabled"));
            AwakeEnder::ending = c.ending;
            vx::Ref<AwakeEnder> script = AddAndActivate<AwakeEnder>(enabled);
            ASSERT_FALSE(script.IsNull());
            EXPECT_FALSE(script);
            Frames(2);
            EXPECT_EQ("Awake", TakeTrace());
            EXPECT_EQ(ThrownCount(c.ending), log.Count(kThrown));
            log.lines.clear();
        }
    }
    AwakeEnder::ending = Ending::kNothing;
}

TEST_F(SelfDestructionTest, ACloneThatDestroysItselfInItsAwakeIsNotHandedOut)
{
    for (const EndingCase& c : kSelfDestroyingEndings)
    {
        SCOPED_TRACE(c.name);
        AwakeEnder::ending = Ending::kNothing;
        const vx::Ref<AwakeEnder> source = AddScript<AwakeEnder>();
        TakeTrace();
        AwakeEnder::ending = c.ending;
        // The copy of the component, then of its whole game object, which
        // outlives its component unless that destroyed the game object.
        for (const bool wholeGameObject : {false, true})
        {
            const vx::Ref<VE::Object> original = wholeGameObject ? vx::Ref<VE::Object>(source->get_gameObject())
                                                                 : vx::Ref<VE::Object>(source);
            const vx::Ref<VE::Object> clone =
                VE::Object::Instantiate(original, VE::Vector3(), VE::Quaternion::identity());
            EXPECT_EQ("Awake", TakeTrace());
            const bool survives = wholeGameObject && c.ending != Ending::kGameObjectAndThrow;
            EXPECT_EQ(survives, bool(clone)) << (wholeGameObject ? "game object" : "component");
            if (clone)
                VE::Object::DestroyImmediate(clone);
        }
        EXPECT_EQ(2 * ThrownCount(c.ending), log.Count(kThrown));
        log.lines.clear();
        AwakeEnder::ending = Ending::kNothing;
        VE::Object::DestroyImmediate(vx::Ref<VE::Object>(source->get_gameObject()));
    }
}

TEST_F(SelfDestructionTest, ADataObjectThatDestroysItselfAsItIsMadeIsNotHandedOut)
{
    struct Case
    {
        const char* name;
        Ending inAwake;
        Ending inOnEnable;
        const char* trace;
    };
    const Case cases[] = {
        {"made", Ending::kNothing, Ending::kNothing, "Awake OnEnable"},
        {"Awake destroys and returns", Ending::kComponentAndReturn, Ending::kNothing, "Awake"},
        {"Awake destroys and throws", Ending::kComponentAndThrow, Ending::kNothing, "Awake"},
        {"OnEnable destroys and returns", Ending::kNothing, Ending::kComponentAndReturn, "Awake OnEnable"},
        {"OnEnable destroys and throws", Ending::kNothing, Ending::kComponentAndThrow, "Awake OnEnable"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DataEnder::inAwake = c.inAwake;
        DataEnder::inOnEnable = c.inOnEnable;
        TakeTrace();
        const vx::Ref<VE::ScriptableObject> made =
            VE::ScriptableObject::CreateInstance(vx::TypeObjectFor(DataEnder::StaticScriptClass()));
        EXPECT_EQ(c.trace, TakeTrace());
        const bool destroyed = c.inAwake != Ending::kNothing || c.inOnEnable != Ending::kNothing;
        EXPECT_EQ(!destroyed, bool(made));
        const bool threw = c.inAwake == Ending::kComponentAndThrow || c.inOnEnable == Ending::kComponentAndThrow;
        EXPECT_EQ(threw ? 1 : 0, log.Count(kThrown));
        log.lines.clear();
        if (made)
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(made));
    }
    DataEnder::inAwake = DataEnder::inOnEnable = Ending::kNothing;
}

TEST_F(SelfDestructionTest, AMessageMethodThatDestroysItsComponentStartsNothingOnIt)
{
    struct Case
    {
        const char* message;
        Ending ending;
        const char* trace;
    };
    const Case cases[] = {
        {"Ping", Ending::kNothing, "Ping Witness"},
        {"Ping", Ending::kComponentAndReturn, "Ping Witness"},
        {"Ping", Ending::kComponentAndThrow, "Ping Witness"},
        {"Ping", Ending::kGameObjectAndThrow, "Ping"},
        // The coroutine handed back starts when the component is still there.
        {"Hand", Ending::kNothing, "Hand handed0 Witness handedend"},
        {"Hand", Ending::kComponentAndReturn, "Hand Witness"},
        {"Hand", Ending::kComponentAndThrow, "Hand Witness"},
        {"Hand", Ending::kGameObjectAndThrow, "Hand"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.message) + " " + std::to_string(int(c.ending)));
        MessageEnder::ending = c.ending;
        vx::Ref<MessageEnder> ender = AddScript<MessageEnder>();
        vx::Ref<VE::GameObject> go = ender->get_gameObject();
        ASSERT_TRUE(go->AddComponent<Witness>());
        TakeTrace();
        go->SendMessage(vx::String(c.message), nullptr, 1);
        Frames(2);
        EXPECT_EQ(c.trace, TakeTrace());
        EXPECT_EQ(c.ending == Ending::kNothing ? 0 : ThrownCount(c.ending), log.Count(kThrown));
        log.lines.clear();
    }
    MessageEnder::ending = Ending::kNothing;
}

TEST_F(SelfDestructionTest, AnEngineMessageThatDestroysItsComponentStartsNothingOnIt)
{
    const EndingCase controlFirst[] = {{"returns", Ending::kNothing}, kSelfDestroyingEndings[0],
                                       kSelfDestroyingEndings[1], kSelfDestroyingEndings[2]};
    for (const EndingCase& c : controlFirst)
    {
        SCOPED_TRACE(c.name);
        MessageEnder::ending = c.ending;
        vx::Ref<MessageEnder> ender = AddScript<MessageEnder>();
        TakeTrace();
        Vexel::Component& component = Engine(ender);
        MessageData data;
        Vexel::SendMessageDirect(component, kTransformParentChanged, data);
        Frames(2);
        EXPECT_EQ(c.ending == Ending::kNothing ? "ParentChanged handed0 handedend" : "ParentChanged", TakeTrace());
        EXPECT_EQ(c.ending == Ending::kNothing ? 0 : ThrownCount(c.ending), log.Count(kThrown));
        log.lines.clear();
    }
    MessageEnder::ending = Ending::kNothing;
}

TEST_F(SelfDestructionTest, AStartThatDestroysItsComponentStartsNothingOnIt)
{
    const EndingCase controlFirst[] = {{"returns", Ending::kNothing}, kSelfDestroyingEndings[0],
                                       kSelfDestroyingEndings[1], kSelfDestroyingEndings[2]};
    for (const EndingCase& c : controlFirst)
    {
        // Start runs in the first delayed pass, or in the first update
        // pass when that comes first.
        for (bool updateFirst : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (updateFirst ? ", update first" : ", delayed pass first"));
            StartEnder::ending = c.ending;
            const vx::Ref<VE::GameObject> go = AddScript<StartEnder>()->get_gameObject();
            TakeTrace();
            if (updateFirst)
                GetBehaviourManager().Update();
            Frames(2);
            const char* expected = c.ending != Ending::kNothing ? "Start"
                                   : updateFirst ? "Start started0 Update Update startedend Update"
                                                 : "Start started0 Update Update startedend";
            EXPECT_EQ(expected, TakeTrace());
            EXPECT_EQ(c.ending == Ending::kNothing ? 0 : ThrownCount(c.ending), log.Count(kThrown));
            log.lines.clear();
            // Out of the next case's passes.
            if (go)
                VE::Object::DestroyImmediate(vx::Ref<VE::Object>(go));
        }
    }
    StartEnder::ending = Ending::kNothing;
}
}  // namespace file_ScriptAPI_VexelEngine_SelfDestructionTests
