// Script messages: which script components receive them, how the argument
// reaches the method, and what is logged when it cannot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/Enumerator.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingMessage.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// One list is shared by the receivers and the fallback class, so the order of entries is the order
// of delivery across components. It outlives a single test, so the fixture clears it in SetUp, and
// tests that send several messages clear it in between.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Script class whose methods record the receiver's tag, their own name and the value that arrived.
// The parameter types differ on purpose of the checks: the recorded text shows which conversion an
// argument went through.
class Receiver : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Receiver, vx::ScriptObject)
    void Ping() { Calls().push_back(tag + ".Ping"); }
    // std::to_string prints a float with six decimals, so a boxed integer 3 that was converted is
    // recorded as 3.000000.
    void TakeFloat(float value) { Calls().push_back(tag + ".TakeFloat " + std::to_string(value)); }
    void TakeInt(int32_t value) { Calls().push_back(tag + ".TakeInt " + std::to_string(value)); }
    void TakeDouble(double value) { Calls().push_back(tag + ".TakeDouble " + std::to_string(value)); }
    void TakeString(vx::String value) { Calls().push_back(tag + ".TakeString " + value.ToUTF8()); }
    void TakeObject(vx::Ref<vx::ScriptObject> value) { Calls().push_back(tag + (value ? ".TakeObject some" : ".TakeObject none")); }
    void TakeTwo(int32_t, int32_t) { Calls().push_back(tag + ".TakeTwo"); }
    // The bool is promoted to int by std::to_string, so it is recorded as 1 or 0 and not as a
    // word.
    void TakeBool(bool value) { Calls().push_back(tag + ".TakeBool " + std::to_string(value)); }
    void TakeUInt(uint32_t value) { Calls().push_back(tag + ".TakeUInt " + std::to_string(value)); }
    void Boom() { throw vx::ArgumentException(vx::String("boom")); }
    // The call is recorded before the game object goes, so the entry does not depend on this
    // receiver or its tag afterwards. The test must set s_Owner first.
    void DestroyOwner()
    {
        Calls().push_back(tag + ".DestroyOwner");
        Vexel::DestroyObjectHighLevel(s_Owner);
    }
    void AddAnother()
    {
        Calls().push_back(tag + ".AddAnother");
        // Both static pointers must be set by the test before this message is sent, as neither is
        // checked here.
        s_Fixture(*s_Owner);
    }
    static void Quiet() { Calls().push_back("static Quiet"); }

    std::string tag = "?";
    static inline Vexel::GameObject* s_Owner = nullptr;
    // A plain function pointer, so a lambda can be assigned to it only when it captures nothing.
    static inline void (*s_Fixture)(Vexel::GameObject&) = nullptr;
};

// Its Ping hides the one of Receiver and is a coroutine because of the co_yield, so calling it
// yields an enumerator. It records nothing, and a walking receiver therefore leaves no entry in
// the list of calls.
class WalkingReceiver : public Receiver
{
    VX_SCRIPT_CLASS(WalkingReceiver, Receiver)
    vx::Enumerator Ping() { co_yield nullptr; }
};

VX_REGISTER_CLASS(Receiver, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Ping);
    VX_METHOD(TakeFloat);
    VX_METHOD(TakeInt);
    VX_METHOD(TakeDouble);
    VX_METHOD(TakeString);
    VX_METHOD(TakeObject);
    VX_METHOD(TakeTwo);
    VX_METHOD(TakeBool);
    VX_METHOD(TakeUInt);
    VX_METHOD(Boom);
    VX_METHOD(DestroyOwner);
    VX_METHOD(AddAnother);
    VX_METHOD(Quiet);
}

VX_REGISTER_CLASS(WalkingReceiver, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Ping);
}

// The script library's fallback for arguments that do not fit.
class SetupCoroutine : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SetupCoroutine, vx::ScriptObject)
    static vx::Ref<vx::ScriptObject> InvokeMember(vx::Ref<vx::ScriptObject> behaviour, vx::String name,
                                                  vx::Ref<vx::ScriptObject> argument)
    {
        // The cast is unchecked, so components that reach this fallback must hold a Receiver or a
        // class derived from it. The entry tells whether an argument came along, but not its
        // value.
        Calls().push_back("InvokeMember " + static_cast<Receiver*>(behaviour.Get())->tag + " " + name.ToUTF8() +
                          (argument ? " with argument" : " without argument"));
        return nullptr;
    }
    static vx::Ref<vx::ScriptObject> InvokeStatic(vx::Ref<vx::ScriptObject>, vx::String, vx::Ref<vx::ScriptObject>)
    {
        return nullptr;
    }
};

// The one SetupCoroutine of this test program (the script-manager tests
// look its two methods up too).
VX_REGISTER_CLASS(SetupCoroutine, "VexelEngine", "VexelEngine.dll")
{
    VX_METHOD(InvokeMember);
    VX_METHOD(InvokeStatic);
}

vx::Ref<Receiver> MakeReceiver(const std::string& tag)
{
    vx::Ref<Receiver> receiver = vx::New<Receiver>();
    receiver->tag = tag;
    return receiver;
}

// Wraps a primitive in a script object, the form in which a message carries its argument. The
// tests name T explicitly, since the boxed type decides whether the argument is converted, passed
// as it is or handed to the fallback.
template <class T>
ScriptingObjectPtr Box(T value)
{
    return vx::New<vx::Boxed<T>>(value);
}

class ScriptingMessageTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        // The list and the owner pointer are static, so entries and a pointer to a game object of
        // the previous test would otherwise still be there.
        Calls().clear();
        Receiver::s_Owner = nullptr;
    }
};

TEST_F(ScriptingMessageTest, OnlyScriptComponentsOfAnActiveGameObjectReceive)
{
    Vexel::GameObject& go = MakeNode("Node");
    AddRecorder<RecordingComponent>(go, "engine");
    MonoBehaviour& disabled = AddScript(go, MakeReceiver("disabled"));
    // Disabling the component does not keep messages away from it: its Ping is expected below.
    // What stops delivery is the inactive game object, checked at the end.
    disabled.SetEnabled(false);
    AddScript(go, nullptr);  // a script that failed to load
    AddScript(go, MakeReceiver("second"));

    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "Ping", nullptr));
    EXPECT_EQ((std::vector<std::string>{"disabled.Ping", "second.Ping"}), Calls());

    Calls().clear();
    go.SetSelfActive(false);
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "Ping", nullptr));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ScriptingMessageTest, NoReceiverIsFalseAndSilentWhateverTheOption)
{
    Vexel::GameObject& go = MakeNode("Node");
    AddScript(go, MakeReceiver("only"));
    ScopedLogCapture log;
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "Nobody", nullptr, 0));
    // The last argument changes neither the result nor the log when no component has the method.
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "Nobody", nullptr, 1));
    // Static methods do not receive messages.
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "Quiet", nullptr));
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ScriptingMessageTest, TheArgumentIsConvertedOrHandedToInvokeMember)
{
    Vexel::GameObject& go = MakeNode("Node");
    AddScript(go, MakeReceiver("r"));
    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* expected;
    };
    // Boxed int, float and double convert among themselves, and 7.9 is cut to 7, not rounded. Text
    // is not parsed, so the string 3 does not become an integer but goes to InvokeMember, as does
    // a bool meant for a float. Ping has no parameter and is called with the argument dropped. The
    // value 4000000000 lies above the signed 32-bit limit of 2147483647, so it would show a detour
    // through a signed integer.
    const Case cases[] = {
        {"TakeFloat", Box<int32_t>(3), "r.TakeFloat 3.000000"},
        {"TakeFloat", Box<float>(2.5f), "r.TakeFloat 2.500000"},
        {"TakeInt", Box<float>(7.9f), "r.TakeInt 7"},
        {"TakeDouble", Box<int32_t>(-4), "r.TakeDouble -4.000000"},
        {"TakeInt", Box<double>(12.0), "r.TakeInt 12"},
        {"TakeString", vx::String("hay").Object(), "r.TakeString hay"},
        {"TakeObject", Box<int32_t>(1), "r.TakeObject some"},
        {"Ping", Box<int32_t>(1), "r.Ping"},
        {"TakeInt", vx::String("3").Object(), "InvokeMember r TakeInt with argument"},
        {"TakeString", Box<int32_t>(3), "InvokeMember r TakeString with argument"},
        {"TakeFloat", Box<bool>(true), "InvokeMember r TakeFloat with argument"},
        // The other primitives pass when the argument has the parameter's
        // own type, and convert to nothing.
        {"TakeBool", Box<bool>(true), "r.TakeBool 1"},
        {"TakeBool", Box<bool>(false), "r.TakeBool 0"},
        {"TakeUInt", Box<uint32_t>(4000000000u), "r.TakeUInt 4000000000"},
        {"TakeUInt", Box<int32_t>(3), "InvokeMember r TakeUInt with argument"},
        {"TakeBool", Box<int32_t>(1), "InvokeMember r TakeBool with argument"},
    };
    for (const Case& c : cases)
    {
        Calls().clear();
        // A message handed over to InvokeMember counts as received, so the result is true for the
        // whole table.
        EXPECT_TRUE(Scripting::SendScriptingMessage(go, c.method, c.argument)) << c.expected;
        EXPECT_EQ((std::vector<std::string>{c.expected}), Calls());
    }
}

TEST_F(ScriptingMessageTest, AMethodThatCannotTakeTheArgumentIsNotCalledAndLogged)
{
    Vexel::GameObject& go = MakeNode("Node");
    AddScript(go, MakeReceiver("r"));
    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* expected;
    };
    // A null argument counts as no argument at all, so TakeInt is one short. A message carries at
    // most one argument, which puts TakeTwo out of reach either way: it gets 1 or none and needs
    // 2.
    const Case cases[] = {
        {"TakeInt", nullptr,
         "Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no parameters but the "
         "function requires 1."},
        {"TakeTwo", Box<int32_t>(1),
         "Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with 1 parameter but the "
         "function requires 2."},
        {"TakeTwo", nullptr,
         "Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with no parameters but the "
         "function requires 2."},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        EXPECT_FALSE(Scripting::SendScriptingMessage(go, c.method, c.argument)) << c.method;
        ASSERT_EQ(1u, log.lines.size()) << c.method;
        EXPECT_EQ(LogType_Error, log.lines[0].type);
        // Searching for the text, not comparing it whole, allows for anything the log puts around
        // the message.
        EXPECT_NE(std::string::npos, log.lines[0].text.find(c.expected)) << log.lines[0].text;
    }
    EXPECT_TRUE(Calls().empty());
}

// Kept in a function-local static so that the log callback, a lambda without captures, can reach
// it.
std::vector<std::pair<LogType, std::string>>& LoggedEntries()
{
    static std::vector<std::pair<LogType, std::string>> entries;
    return entries;
}

TEST_F(ScriptingMessageTest, AThrowingMethodIsLoggedAndTheOthersStillReceive)
{
    Vexel::GameObject& go = MakeNode("Node");
    AddScript(go, MakeReceiver("first"));
    AddScript(go, MakeReceiver("second"));
    // The message text of a script exception comes from the stack-trace
    // utility that the script manager installs.
    Scripting::StackTraceMethods methods;
    // The number is the parameter count that picks the method.
    methods.extractStringFromExceptionInternal =
        ScriptingTest::StackTraceUtility::StaticScriptClass().FindMethod("ExtractStringFromExceptionInternal", 3);
    Scripting::SetStackTraceMethods(methods);
    LoggedEntries().clear();
    RegisterLogCallback([](const std::string& message, const std::string&, LogType type) {
        LoggedEntries().emplace_back(type, message);
    }, true);
    ScopedLogCapture console;

    // Both receivers throw, and the message still counts as received.
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "Boom", nullptr));
    ReleaseLogHandlers();
    // The handlers and the stack-trace methods are global, so they are put back here and do not
    // carry over into later tests.
    Scripting::SetStackTraceMethods(Scripting::StackTraceMethods());
    const std::pair<LogType, std::string> expected(LogType_Exception, "ArgumentException: boom");
    // Two equal entries are expected, one for each receiver: the first exception did not keep the
    // second component from being called.
    EXPECT_EQ((std::vector<std::pair<LogType, std::string>>{expected, expected}), LoggedEntries());
}

TEST_F(ScriptingMessageTest, DestroyingTheGameObjectEndsTheDelivery)
{
    Vexel::GameObject& go = MakeNode("Node");
    AddScript(go, MakeReceiver("first"));
    AddScript(go, MakeReceiver("second"));
    Receiver::s_Owner = &go;
    // The id has to be read now, because the reference to the game object is dangling once the
    // message has been sent.
    const int id = go.GetInstanceID();
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "DestroyOwner", nullptr));
    // The second receiver is gone with its game object, so delivery must stop there and not go on
    // through the old component list.
    EXPECT_EQ((std::vector<std::string>{"first.DestroyOwner"}), Calls());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
}

TEST_F(ScriptingMessageTest, ComponentsAddedDuringTheDeliveryAreReached)
{
    Vexel::GameObject& go = MakeNode("Node");
    AddScript(go, MakeReceiver("first"));
    Receiver::s_Owner = &go;
    // A static local can be used in the lambda without being captured, which keeps the lambda
    // convertible to the plain function pointer.
    static ScriptingMessageTest* fixture = nullptr;
    fixture = this;
    // The node has two components when the first receiver is called, so one is added. The added
    // receiver then finds three and adds none, which ends the chain after two calls.
    Receiver::s_Fixture = [](Vexel::GameObject& owner) {
        // Only the first call adds: the added one answers without adding.
        if (owner.GetComponentCount() < 3)
            fixture->AddScript(owner, MakeReceiver("added"));
    };
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "AddAnother", nullptr));
    EXPECT_EQ((std::vector<std::string>{"first.AddAnother", "added.AddAnother"}), Calls());
}

TEST_F(ScriptingMessageTest, AMethodReturningAnEnumeratorIsStartedAsACoroutine)
{
    Vexel::GameObject& go = MakeNode("Node");
    AddScript(go, vx::New<WalkingReceiver>());
    AddScript(go, MakeReceiver("plain"));
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "Ping", nullptr));
    // One coroutine for two receivers: the plain Ping returns nothing that could be started.
    EXPECT_EQ(1, StartedCoroutines());
    EXPECT_EQ((std::vector<std::string>{"plain.Ping"}), Calls());
}
}  // namespace
