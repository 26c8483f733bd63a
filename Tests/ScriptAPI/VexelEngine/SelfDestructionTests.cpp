// Script callbacks that destroy their own component or game object at once
// (DestroyImmediate) and then go on: return, throw, or hand back an
// enumerator. The engine must use nothing of the destroyed component after
// such a call, and call nothing more on it.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include "ScriptAPI/VexelEngine/GameObject.h"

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
}  // namespace file_ScriptAPI_VexelEngine_SelfDestructionTests
