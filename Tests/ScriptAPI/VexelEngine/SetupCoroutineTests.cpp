// VexelEngine.SetupCoroutine: calling a script method by name with one
// argument or none, the binder's argument fit, static methods, and what
// goes back to the caller when the call cannot be made or throws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/Delegate.h"
#include "ScriptAPI/VexelEngine/SetupCoroutine.h"

namespace
{
namespace VE = VexelEngine;

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

struct Stall
{
    VX_SCRIPT_STRUCT(Stall)
    int32_t number = 0;
};
VX_REGISTER_CLASS(Stall, "Tests", "ScriptAPITests.dll")
{
    VX_FIELD(number);
}

class Paddock : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Paddock, vx::ScriptObject)
    void Open(int32_t gate) { Calls().push_back("Open " + std::to_string(gate)); }
};

class Stable : public Paddock
{
    VX_SCRIPT_CLASS(Stable, Paddock)
    void TakeBool(bool value) { Calls().push_back(std::string("TakeBool ") + (value ? "true" : "false")); }
    void TakeInt(int32_t value) { Calls().push_back("TakeInt " + std::to_string(value)); }
    void TakeLong(int64_t value) { Calls().push_back("TakeLong " + std::to_string(value)); }
    void TakeFloat(float value) { Calls().push_back("TakeFloat " + std::to_string(value)); }
    void TakeDouble(double value) { Calls().push_back("TakeDouble " + std::to_string(value)); }
    void TakeString(vx::String value) { Calls().push_back("TakeString " + value.ToUTF8()); }
    void TakeStall(Stall value) { Calls().push_back("TakeStall " + std::to_string(value.number)); }
    void TakeObject(vx::Ref<vx::ScriptObject> value)
    {
        Calls().push_back(std::string("TakeObject ") + (value ? value->GetScriptClass().name : "null"));
    }
    void TakePaddock(vx::Ref<Paddock> value)
    {
        Calls().push_back(std::string("TakePaddock ") + (value ? value->GetScriptClass().name : "null"));
    }
    void Feed() { Calls().push_back("Feed"); }
    int32_t Count() { return 12; }
    void Kick() { throw vx::InvalidOperationException(vx::String("kicked")); }
    static void Inspect(int32_t stall) { Calls().push_back("Inspect " + std::to_string(stall)); }
    // An overload that an int fits exactly wins over one it widens to.
    void Weigh(double value) { Calls().push_back("Weigh(double) " + std::to_string(value)); }
    void Weigh(int32_t value) { Calls().push_back("Weigh(int) " + std::to_string(value)); }
};

VX_REGISTER_CLASS(Paddock, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Open);
}
VX_REGISTER_CLASS(Stable, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(TakeBool);
    VX_METHOD(TakeInt);
    VX_METHOD(TakeLong);
    VX_METHOD(TakeFloat);
    VX_METHOD(TakeDouble);
    VX_METHOD(TakeString);
    VX_METHOD(TakeStall);
    VX_METHOD(TakeObject);
    VX_METHOD(TakePaddock);
    VX_METHOD(Feed);
    VX_METHOD(Count);
    VX_METHOD(Kick);
    VX_METHOD(Inspect);
    VX_OVERLOAD(Weigh, void (Stable::*)(double));
    VX_OVERLOAD(Weigh, void (Stable::*)(int32_t));
}

template <class T>
vx::Ref<vx::ScriptObject> Box(T value)
{
    return vx::New<vx::Boxed<T>>(value);
}

// What the call did: its recorded calls, else the class and message of the
// exception it raised.
template <class F>
std::string Outcome(F call)
{
    Calls().clear();
    try
    {
        call();
    }
    catch (const vx::Exception& raised)
    {
        return raised.GetScriptClass().FullName() + ": " + raised.GetMessage().ToUTF8();
    }
    std::string calls;
    for (const std::string& c : Calls())
        calls += (calls.empty() ? "" : "; ") + c;
    return calls;
}
}

TEST(SetupCoroutineTest, InvokeMemberFitsTheArgumentAsTheBinderDoes)
{
    struct Case
    {
        const char* method;
        vx::Ref<vx::ScriptObject> argument;
        const char* outcome;
    };
    const std::string missing = "System.MissingMethodException: Method 'Tests.Stable.";
    const Case cases[] = {
        {"TakeInt", Box<int32_t>(3), "TakeInt 3"},
        // Numbers widen, never narrow.
        {"TakeFloat", Box<int32_t>(3), "TakeFloat 3.000000"},
        {"TakeDouble", Box<float>(2.5f), "TakeDouble 2.500000"},
        {"TakeLong", Box<int32_t>(-7), "TakeLong -7"},
        {"TakeDouble", Box<int64_t>(40), "TakeDouble 40.000000"},
        {"TakeInt", Box<float>(2.5f), "System.MissingMethodException: Method 'Tests.Stable.TakeInt' not found."},
        {"TakeInt", Box<bool>(true), "System.MissingMethodException: Method 'Tests.Stable.TakeInt' not found."},
        {"TakeBool", Box<bool>(true), "TakeBool true"},
        {"TakeStall", Box<Stall>(Stall{7}), "TakeStall 7"},
        {"TakeStall", Box<int32_t>(7), "System.MissingMethodException: Method 'Tests.Stable.TakeStall' not found."},
        // Strings and objects by class.
        {"TakeString", vx::String("hay").Object(), "TakeString hay"},
        {"TakeString", Box<int32_t>(3), "System.MissingMethodException: Method 'Tests.Stable.TakeString' not found."},
        {"TakeObject", Box<int32_t>(3), "TakeObject Int32"},
        {"TakePaddock", vx::New<Stable>(), "TakePaddock Stable"},
        {"TakePaddock", vx::String("x").Object(),
         "System.MissingMethodException: Method 'Tests.Stable.TakePaddock' not found."},
        // A base class's method; a method that takes nothing takes no argument.
        {"Open", Box<int32_t>(2), "Open 2"},
        {"Feed", Box<int32_t>(1), "System.MissingMethodException: Method 'Tests.Stable.Feed' not found."},
        {"Weigh", Box<int32_t>(5), "Weigh(int) 5"},
        {"Weigh", Box<float>(1.5f), "Weigh(double) 1.500000"},
        // Static methods are not members of an instance; names are exact.
        {"Inspect", Box<int32_t>(1), "System.MissingMethodException: Method 'Tests.Stable.Inspect' not found."},
        {"takeint", Box<int32_t>(1), "System.MissingMethodException: Method 'Tests.Stable.takeint' not found."},
    };
    vx::Ref<Stable> stable = vx::New<Stable>();
    for (const Case& c : cases)
        EXPECT_EQ(c.outcome, Outcome([&] { VE::SetupCoroutine::InvokeMember(stable, vx::String(c.method), c.argument); }))
            << c.method;
}

TEST(SetupCoroutineTest, WithoutAVariableTheMethodIsCalledWithoutArguments)
{
    vx::Ref<Stable> stable = vx::New<Stable>();
    EXPECT_EQ("Feed", Outcome([&] { VE::SetupCoroutine::InvokeMember(stable, vx::String("Feed"), nullptr); }));
    EXPECT_EQ("System.MissingMethodException: Method 'Tests.Stable.TakeObject' not found.",
              Outcome([&] { VE::SetupCoroutine::InvokeMember(stable, vx::String("TakeObject"), nullptr); }));

    // The result comes back, boxed for a value.
    vx::Ref<vx::ScriptObject> result = VE::SetupCoroutine::InvokeMember(stable, vx::String("Count"), nullptr);
    auto* boxed = dynamic_cast<vx::Boxed<int32_t>*>(result.Get());
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(12, boxed->value);
    EXPECT_FALSE(VE::SetupCoroutine::InvokeMember(stable, vx::String("Feed"), nullptr));
}

TEST(SetupCoroutineTest, InvokeStaticCallsTheStaticMethodsOfTheType)
{
    vx::Ref<vx::SystemType> type = vx::TypeObjectFor(Stable::StaticScriptClass());
    EXPECT_EQ("Inspect 4", Outcome([&] { VE::SetupCoroutine::InvokeStatic(type, vx::String("Inspect"), Box<int32_t>(4)); }));
    EXPECT_EQ("System.MissingMethodException: Method 'Tests.Stable.Feed' not found.",
              Outcome([&] { VE::SetupCoroutine::InvokeStatic(type, vx::String("Feed"), nullptr); }));
}

TEST(SetupCoroutineTest, FailuresGoBackToTheCaller)
{
    vx::Ref<Stable> stable = vx::New<Stable>();
    // The method's own exception, unchanged.
    EXPECT_EQ("System.InvalidOperationException: kicked",
              Outcome([&] { VE::SetupCoroutine::InvokeMember(stable, vx::String("Kick"), nullptr); }));
    EXPECT_EQ("System.NullReferenceException: ",
              Outcome([&] { VE::SetupCoroutine::InvokeMember(nullptr, vx::String("Feed"), nullptr); }));
    EXPECT_EQ("System.NullReferenceException: ",
              Outcome([&] { VE::SetupCoroutine::InvokeStatic(nullptr, vx::String("Inspect"), Box<int32_t>(1)); }));
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: name",
              Outcome([&] { VE::SetupCoroutine::InvokeMember(stable, vx::String(), nullptr); }));
}

TEST(SetupCoroutineTest, TheEngineFindsBothMethodsByName)
{
    const vx::ScriptClass* klass = vx::ClassRegistry::FindClassByFullName("VexelEngine", "SetupCoroutine");
    ASSERT_EQ(&VE::SetupCoroutine::StaticScriptClass(), klass);
    for (const char* name : {"InvokeMember", "InvokeStatic"})
    {
        const vx::MethodInfo* method = klass->FindMethod(name, 3, vx::kMethodStaticOnly);
        ASSERT_NE(nullptr, method) << name;
    }
    // Called the way the engine calls it, through the method's thunk.
    const vx::MethodInfo& invokeMember = *klass->FindMethod("InvokeMember", 3, vx::kMethodStaticOnly);
    vx::Ref<Stable> stable = vx::New<Stable>();
    vx::String name("TakeFloat");
    vx::Ref<vx::ScriptObject> three = Box<int32_t>(3);
    void* pointers[] = {stable.Get(), name.Object().Get(), three.Get()};
    const int32_t tags[] = {vx::kArgumentObject, vx::kArgumentString, vx::kArgumentObject};
    vx::InvokeArguments args;
    args.pointers = pointers;
    args.tags = tags;
    args.count = 3;
    EXPECT_EQ("TakeFloat 3.000000", Outcome([&] { invokeMember.invoke(invokeMember, nullptr, args); }));
}
