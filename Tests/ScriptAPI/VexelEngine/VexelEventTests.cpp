// Events: building stored calls by mode and call state, the method lookup
// up the target's classes, the invocation pass (order, listeners added or
// removed during a pass, failures), run-time listener removal, the rebuild
// after deserialization, and the argument checks of the calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "ScriptAPI/VexelEngine/EngineObjectReference.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "Tests/ScriptAPI/VexelEngine/EventTestClasses.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_VexelEventTests
{
using namespace VexelEngine::Events;
using eventtest::AddStoredCall;
using eventtest::Calls;
using eventtest::EngineObject;
using eventtest::Listener;
using eventtest::MethodOf;
using eventtest::SetField;
using eventtest::Texture;
using Mode = PersistentListenerMode;
using Strings = std::vector<std::string>;

namespace
{
class VexelEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Calls().clear();
        VexelEngine::SetEngineObjectScriptClass(&EngineObject::StaticScriptClass());
    }
    void TearDown() override { VexelEngine::SetEngineObjectScriptClass(nullptr); }

    const vx::MethodInfo* Method(const char* name, int parameterCount)
    {
        const vx::MethodInfo* method = MethodOf(Listener::StaticScriptClass(), name, parameterCount);
        EXPECT_NE(method, nullptr) << name;
        return method;
    }
    vx::Ref<VexelAction<float>> Action(const vx::Ref<Listener>& target, const char* name)
    {
        return vx::New<VexelAction<float>>(target, Method(name, 1));
    }

    vx::Ref<Listener> a = vx::New<Listener>("a");
    vx::Ref<Listener> b = vx::New<Listener>("b");
};
}

TEST_F(VexelEventTest, NewEventWithNothingToCallStaysQuietAndBecomesClean)
{
    auto event = vx::New<VexelEvent<>>();
    EXPECT_TRUE(event->CallsDirty());
    event->Invoke();
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(event->CallsDirty());
    EXPECT_TRUE(event->Calls()->ExecutingCalls().empty());
}

TEST_F(VexelEventTest, StoredCallsPassTheArgumentTheirModeSelects)
{
    struct Case
    {
        const char* label;
        Mode mode;
        const char* method;
        std::function<void(ArgumentCache&)> fill;
        Strings expected;
    };
    const auto none = [](ArgumentCache&) {};
    const Case cases[] = {
        {"event's own float", Mode::EventDefined, "OnFloat", none, {"a.OnFloat(2.5)"}},
        {"void drops the float", Mode::Void, "OnVoid", none, {"a.OnVoid()"}},
        {"int, not the event's float", Mode::Int, "OnInt", [](ArgumentCache& c) { SetField(c, "m_IntArgument", int32_t(7)); },
         {"a.OnInt(7)"}},
        {"fixed float", Mode::Float, "OnFloat", [](ArgumentCache& c) { SetField(c, "m_FloatArgument", 1.25f); },
         {"a.OnFloat(1.25)"}},
        {"string", Mode::String, "OnString", [](ArgumentCache& c) { SetField(c, "m_StringArgument", vx::String("hi")); },
         {"a.OnString(hi)"}},
        {"null string", Mode::String, "OnString", none, {"a.OnString(null)"}},
        {"bool", Mode::Bool, "OnBool", [](ArgumentCache& c) { SetField(c, "m_BoolArgument", true); }, {"a.OnBool(true)"}},
        {"int mode on a float method", Mode::Int, "OnFloat", none, {}},
        {"event-defined on an int method", Mode::EventDefined, "OnInt", none, {}},
        {"void on a method with a parameter", Mode::Void, "OnFloat", none, {}},
        {"mode outside the table", Mode(9), "OnVoid", none, {}},
        {"static method", Mode::Void, "OnStatic", none, {}},
        {"name only with other parameters", Mode::Int, "OnlyText", none, {}},
        {"unknown method", Mode::Void, "Missing", none, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Calls().clear();
        auto event = vx::New<VexelEvent<float>>();
        auto call = AddStoredCall(*event, a, c.method, c.mode);
        c.fill(*call->arguments());
        event->Invoke(2.5f);
        EXPECT_EQ(Calls(), c.expected);
        EXPECT_EQ(event->Calls()->PersistentCalls().size(), c.expected.size());
    }
}

TEST_F(VexelEventTest, CallStatesOnAndOff)
{
    const struct
    {
        VexelEventCallState state;
        size_t calls;
    } cases[] = {{VexelEventCallState::Off, 0}, {VexelEventCallState::EditorAndRuntime, 1}, {VexelEventCallState::RuntimeOnly, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.state));
        Calls().clear();
        auto event = vx::New<VexelEvent<>>();
        auto call = AddStoredCall(*event, a, "OnVoid", Mode::Void);
        SetField(*call, "m_CallState", int32_t(c.state));
        event->Invoke();
        EXPECT_EQ(Calls().size(), c.calls);
    }
    EXPECT_EQ(int32_t(VexelEventCallState::RuntimeOnly), 2);
}

TEST_F(VexelEventTest, ObjectModeUsesTheStoredTypeNameAndDropsObjectsThatDoNotFit)
{
    auto texture = vx::New<Texture>("tex");
    auto deadListener = vx::New<Listener>("dead");
    deadListener->SetAlive(false);
    const std::string textureType = vx::AssemblyQualifiedName(Texture::StaticScriptClass());
    struct Case
    {
        const char* label;
        std::string typeName;
        const char* method;
        vx::Ref<vx::ScriptObject> stored;
        Strings expected;
    };
    const Case cases[] = {
        {"empty type name: engine Object parameter", "", "OnObject", b, {"a.OnObject(b)"}},
        {"type name naming nothing falls back to Object", "No.Such, Nowhere.dll", "OnObject", b, {"a.OnObject(b)"}},
        {"empty type name does not find a narrower parameter", "", "OnTexture", texture, {}},
        {"named type finds its parameter", textureType, "OnTexture", texture, {"a.OnTexture(tex)"}},
        {"live object of another type passes null", textureType, "OnTexture", b, {"a.OnTexture(null)"}},
        {"null stays null", textureType, "OnTexture", nullptr, {"a.OnTexture(null)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Calls().clear();
        auto event = vx::New<VexelEvent<>>();
        auto call = AddStoredCall(*event, a, c.method, Mode::Object);
        SetField(*call->arguments(), "m_ObjectArgumentAssemblyTypeName", vx::String(c.typeName));
        SetField(*call->arguments(), "m_ObjectArgument", c.stored);
        event->Invoke();
        EXPECT_EQ(Calls(), c.expected);
    }

    // A destroyed stored object is handed on unchanged, not tested for its type.
    auto direct = PersistentCall::GetObjectCall(a, Method("OnTexture", 1), [&] {
        auto arguments = vx::New<ArgumentCache>();
        SetField(*arguments, "m_ObjectArgumentAssemblyTypeName", vx::String(textureType));
        SetField(*arguments, "m_ObjectArgument", vx::Ref<vx::ScriptObject>(deadListener));
        return arguments;
    }());
    auto* cached = dynamic_cast<CachedInvokableCall<vx::Ref<vx::ScriptObject>>*>(direct.Get());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ((*cached->m_Arg1)[0].Get(), deadListener.Get());
    EXPECT_EQ(&cached->GetArgumentType(), &Texture::StaticScriptClass());
}

TEST_F(VexelEventTest, TargetsDestroyedBeforeTheFirstPassAreSkippedAfterwardsStillCalled)
{
    auto event = vx::New<VexelEvent<>>();
    AddStoredCall(*event, a, "OnVoid", Mode::Void);
    AddStoredCall(*event, b, "OnVoid", Mode::Void);
    AddStoredCall(*event, a, "", Mode::Void);
    AddStoredCall(*event, nullptr, "OnVoid", Mode::Void);
    a->SetAlive(false);
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"b.OnVoid()"}));

    // Built once: b's call stays after b is destroyed, a's stays skipped
    // after a comes back, until the next deserialization.
    b->SetAlive(false);
    a->SetAlive(true);
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"b.OnVoid()", "b.OnVoid()"}));
    event->OnAfterDeserialize();
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"b.OnVoid()", "b.OnVoid()", "a.OnVoid()"}));
}

TEST_F(VexelEventTest, LookupWalksUpTheTargetsClassesWithThePrimitiveTest)
{
    const struct
    {
        const char* name;
        std::vector<const vx::ScriptClass*> types;
        const char* expectedOwner;  // null: not found
    } cases[] = {
        // Listener.OnCount(object) accepts an int but is not primitive: the
        // base's OnCount(int) wins.
        {"OnCount", {&vx::Int32Class()}, "BaseListener"},
        {"OnCount", {&EngineObject::StaticScriptClass()}, "Listener"},
        {"Hidden", {}, "BaseListener"},
        {"OnStatic", {}, nullptr},
        {"OnlyText", {&vx::Int32Class()}, nullptr},
        {"OnFloat", {&vx::Int32Class()}, nullptr},
        {"ToString", {}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const vx::MethodInfo* method = VexelEventBase::GetValidMethodInfo(a, vx::String(c.name), c.types);
        if (c.expectedOwner == nullptr)
            EXPECT_EQ(method, nullptr);
        else
        {
            ASSERT_NE(method, nullptr);
            EXPECT_EQ(method->owner->name, c.expectedOwner);
        }
    }

    // The same through a stored call of mode Int: the base method runs.
    auto event = vx::New<VexelEvent<>>();
    auto call = AddStoredCall(*event, a, "OnCount", Mode::Int);
    SetField(*call->arguments(), "m_IntArgument", int32_t(3));
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"a.Base.OnCount(3)"}));
}

TEST_F(VexelEventTest, PersistentCallsRunBeforeRuntimeListenersEachInTheirOwnOrder)
{
    auto event = vx::New<VexelEvent<float>>();
    event->AddListener(Action(b, "OnFloat"));
    event->AddListener(Action(a, "OnFloat"));
    AddStoredCall(*event, b, "OnVoid", Mode::Void);
    AddStoredCall(*event, a, "OnFloat", Mode::EventDefined);
    event->Invoke(1.5f);
    EXPECT_EQ(Calls(), (Strings{"b.OnVoid()", "a.OnFloat(1.5)", "b.OnFloat(1.5)", "a.OnFloat(1.5)"}));
}

TEST_F(VexelEventTest, RemoveListenerTakesEveryDuplicateAndNeverAPersistentCall)
{
    auto event = vx::New<VexelEvent<float>>();
    auto action = Action(a, "OnFloat");
    AddStoredCall(*event, a, "OnFloat", Mode::EventDefined);
    event->AddListener(action);
    event->AddListener(Action(b, "OnFloat"));
    event->AddListener(action);
    event->Invoke(1.0f);
    EXPECT_EQ(Calls(), (Strings{"a.OnFloat(1)", "a.OnFloat(1)", "b.OnFloat(1)", "a.OnFloat(1)"}));

    Calls().clear();
    event->RemoveListener(Action(vx::New<Listener>("c"), "OnFloat"));  // never added
    EXPECT_EQ(event->Calls()->RuntimeCalls().size(), 3u);
    // A new delegate with the same target and method finds the same calls.
    event->RemoveListener(Action(a, "OnFloat"));
    EXPECT_EQ(event->Calls()->RuntimeCalls().size(), 1u);
    event->Invoke(2.0f);
    EXPECT_EQ(Calls(), (Strings{"a.OnFloat(2)", "b.OnFloat(2)"}));
}

namespace
{
// A listener that runs test code when it is reached in a pass.
struct HookCall : BaseInvokableCall
{
    std::function<void()> run;
    void Invoke(const vx::Ref<ObjectArray>&) override { run(); }
    bool Find(const vx::Ref<vx::ScriptObject>&, const vx::MethodInfo*) const override { return false; }
};
}

TEST_F(VexelEventTest, ChangesMadeDuringAPassCountFromTheNextPass)
{
    auto event = vx::New<VexelEvent<float>>();
    auto hook = vx::New<HookCall>();
    bool changed = false;
    hook->run = [&] {
        if (changed)
            return;
        changed = true;
        event->AddListener(Action(b, "OnFloat"));
        event->RemoveListener(Action(a, "OnFloat"));
    };
    event->AddCall(hook);
    event->AddListener(Action(a, "OnFloat"));
    event->Invoke(1.0f);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Calls(), (Strings{"a.OnFloat(1)"})) << "the removed listener still runs, the added one not yet";
    Calls().clear();
    event->Invoke(2.0f);
    EXPECT_EQ(Calls(), (Strings{"b.OnFloat(2)"}));
}

TEST_F(VexelEventTest, AfterDeserializationStoredCallsAreLookedUpAgainAndListenersStay)
{
    auto event = vx::New<VexelEvent<>>();
    auto call = AddStoredCall(*event, a, "OnVoid", Mode::Void);
    event->AddCall(vx::New<InvokableCall<>>(b, Method("OnVoid", 0)));
    event->Invoke();
    SetField(*call, "m_Target", vx::Ref<vx::ScriptObject>(b));  // the new stored data
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid()", "b.OnVoid()", "a.OnVoid()", "b.OnVoid()"}));

    Calls().clear();
    event->OnAfterDeserialize();
    EXPECT_TRUE(event->CallsDirty());
    EXPECT_TRUE(event->Calls()->PersistentCalls().empty());
    event->Invoke();
    EXPECT_EQ(Calls(), (Strings{"b.OnVoid()", "b.OnVoid()"}));
}

TEST_F(VexelEventTest, ARefusedDelegateLeavesTheEventDirtyAndTheNextPassBuildsAgain)
{
    auto event = vx::New<eventtest::RefusingEvent>();
    event->refusedMethod = "OnFloat";
    AddStoredCall(*event, a, "OnVoid", Mode::Void);
    AddStoredCall(*event, a, "OnFloat", Mode::EventDefined);
    EXPECT_THROW(event->Invoke(1.0f), vx::ArgumentException);
    EXPECT_TRUE(event->CallsDirty());
    EXPECT_EQ(event->Calls()->PersistentCalls().size(), 1u);
    EXPECT_TRUE(Calls().empty());

    event->refusedMethod.clear();
    event->Invoke(1.0f);
    // The call built before the failure stays, the rebuild appends all again.
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid()", "a.OnVoid()", "a.OnFloat(1)"}));
    EXPECT_FALSE(event->CallsDirty());
}

TEST_F(VexelEventTest, AThrowingListenerEndsThePassAndLeavesItsWorkForTheNext)
{
    auto event = vx::New<VexelEvent<>>();
    AddStoredCall(*event, a, "OnVoid", Mode::Void);
    auto thrower = AddStoredCall(*event, a, "OnThrow", Mode::Void);
    event->AddCall(vx::New<InvokableCall<>>(b, Method("OnVoid", 0)));
    EXPECT_THROW(event->Invoke(), vx::InvalidOperationException);
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid()", "a.OnThrow()"}));
    EXPECT_EQ(event->Calls()->ExecutingCalls().size(), 3u);

    // The next pass runs the leftover list first, its own entries behind.
    Calls().clear();
    EXPECT_THROW(event->Invoke(), vx::InvalidOperationException);
    EXPECT_EQ(Calls(), (Strings{"a.OnVoid()", "a.OnThrow()"}));
    EXPECT_EQ(event->Calls()->ExecutingCalls().size(), 6u);
}

TEST_F(VexelEventTest, NullDelegatesFailWhenReached)
{
    auto event = vx::New<VexelEvent<float>>();
    event->AddListener(Action(a, "OnFloat"));
    event->AddListener(nullptr);  // accepted
    EXPECT_EQ(event->Calls()->RuntimeCalls().size(), 2u);
    EXPECT_THROW(event->Invoke(3.0f), vx::NullReferenceException);
    EXPECT_EQ(Calls(), (Strings{"a.OnFloat(3)"}));
    EXPECT_THROW(event->RemoveListener(vx::Ref<VexelAction<float>>()), vx::NullReferenceException);
}

TEST_F(VexelEventTest, OneArgumentCallsCheckTheArgumentArray)
{
    InvokableCall<float> call(a, Method("OnFloat", 1));
    InvokableCall<vx::String> textCall(a, Method("OnString", 1));
    const auto arrayOf = [](std::vector<vx::Ref<vx::ScriptObject>> items) {
        auto array = vx::New<ObjectArray>(int(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            (*array)[int(i)] = items[i];
        return array;
    };
    const auto messageOf = [](const std::function<void()>& run) -> std::string {
        try
        {
            run();
        }
        catch (const vx::ArgumentException& e)
        {
            return e.GetMessage().ToUTF8();
        }
        return "no exception";
    };
    EXPECT_EQ(messageOf([&] { call.Invoke(arrayOf({})); }), "Passed argument 'args' is invalid size. Expected size is 1");
    EXPECT_EQ(messageOf([&] { call.Invoke(arrayOf({vx::BoxArgument(1.0f), vx::BoxArgument(2.0f)})); }),
              "Passed argument 'args' is invalid size. Expected size is 1");
    EXPECT_EQ(messageOf([&] { call.Invoke(arrayOf({vx::BoxArgument(int32_t(1))})); }),
              "Passed argument 'args[0]' is of the wrong type. Type:System.Int32 Expected:System.Single");
    EXPECT_EQ(messageOf([&] { textCall.Invoke(arrayOf({b})); }),
              "Passed argument 'args[0]' is of the wrong type. Type:EventTests.Listener Expected:System.String");
    EXPECT_TRUE(Calls().empty());

    textCall.Invoke(arrayOf({nullptr}));
    EXPECT_EQ(Calls(), (Strings{"a.OnString(null)"}));
    EXPECT_THROW(call.Invoke(arrayOf({nullptr})), vx::NullReferenceException);

    InvokableCall<float, int32_t> pair(a, Method("OnPair", 2));
    EXPECT_THROW(pair.Invoke(arrayOf({vx::BoxArgument(1.0f)})), vx::ArgumentException);
    EXPECT_THROW(pair.Invoke(arrayOf({vx::BoxArgument(1.0f), vx::BoxArgument(2.0f)})), vx::ArgumentException);
    pair.Invoke(arrayOf({vx::BoxArgument(0.5f), vx::BoxArgument(int32_t(4))}));
    EXPECT_EQ(Calls().back(), "a.OnPair(0.5,4)");
}

TEST_F(VexelEventTest, CallsNeedATargetAndAFunction)
{
    const auto paramOf = [](const std::function<void()>& run) -> std::string {
        try
        {
            run();
        }
        catch (const vx::ArgumentNullException& e)
        {
            return e.GetParamName().ToUTF8();
        }
        return "no exception";
    };
    EXPECT_EQ(paramOf([&] { InvokableCall<> call(nullptr, Method("OnVoid", 0)); }), "target");
    EXPECT_EQ(paramOf([&] { InvokableCall<> call(nullptr, nullptr); }), "target");
    EXPECT_EQ(paramOf([&] { InvokableCall<> call(a, nullptr); }), "function");
}

TEST_F(VexelEventTest, DestroyedTargetsMayBeCalledButNullTargetsOnlyForStaticMethods)
{
    auto destroyed = vx::New<Listener>("gone");
    destroyed->SetAlive(false);
    EXPECT_TRUE(BaseInvokableCall::AllowInvoke(vx::New<VexelAction<>>(destroyed, Method("OnVoid", 0))));
    EXPECT_TRUE(BaseInvokableCall::AllowInvoke(vx::New<VexelAction<>>(nullptr, Method("OnStatic", 0))));
    EXPECT_THROW(vx::New<VexelAction<>>(nullptr, Method("OnVoid", 0)), vx::ArgumentException);
}

TEST_F(VexelEventTest, CombinedActionsCallTheirPartsInOrder)
{
    auto combined = VexelAction<float>::Combine(Action(b, "OnFloat"), Action(a, "OnFloat"));
    combined = VexelAction<float>::Combine(combined, Action(b, "OnFloat"));
    combined->Invoke(4.0f);
    EXPECT_EQ(Calls(), (Strings{"b.OnFloat(4)", "a.OnFloat(4)", "b.OnFloat(4)"}));
    EXPECT_EQ(combined->GetTarget().Get(), b.Get());
    EXPECT_EQ(VexelAction<float>::Combine(nullptr, combined).Get(), combined.Get());
}

namespace
{
// Told when a begun call has completed.
class Completion : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Completion, vx::ScriptObject)
    void Done(vx::Ref<vx::IAsyncResult> result)
    {
        Calls().push_back("Done");
        seen.push_back(result);
        completedWhenTold = result->get_IsCompleted();
    }
    std::vector<vx::Ref<vx::IAsyncResult>> seen;
    bool completedWhenTold = false;
};
}

VX_REGISTER_CLASS(Completion, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Done);
}

// Script code runs on the main thread: a begun call is made at once and
// its operation has completed when BeginInvoke returns.
TEST_F(VexelEventTest, BegunCallsRunAtOnceAndTheirEndRaisesWhatTheyThrew)
{
    vx::Ref<Completion> completion = vx::New<Completion>();
    vx::Ref<vx::AsyncCallback> callback =
        vx::New<vx::AsyncCallback>(completion, MethodOf(Completion::StaticScriptClass(), "Done", 1));
    vx::Ref<vx::ScriptObject> state = vx::New<Listener>("state");
    auto both = VexelAction<float>::Combine(Action(a, "OnFloat"), Action(b, "OnFloat"));

    vx::Ref<vx::IAsyncResult> result = both->BeginInvoke(2.5f, callback, state);
    EXPECT_EQ(Calls(), (Strings{"a.OnFloat(2.5)", "b.OnFloat(2.5)", "Done"}));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->get_IsCompleted());
    EXPECT_TRUE(result->get_CompletedSynchronously());
    EXPECT_EQ(state.Get(), result->get_AsyncState().Get());
    ASSERT_EQ(1u, completion->seen.size());
    EXPECT_EQ(result.Get(), completion->seen[0].Get());
    EXPECT_TRUE(completion->completedWhenTold);
    EXPECT_TRUE(result->GetScriptClass().IsSubclassOf(vx::IAsyncResult::StaticScriptClass()));

    // Another delegate's end, a null operation and a second end are refused.
    auto other = Action(a, "OnFloat");
    EXPECT_THROW(other->EndInvoke(result), vx::ArgumentException);
    EXPECT_THROW(both->EndInvoke(nullptr), vx::ArgumentNullException);
    EXPECT_NO_THROW(both->EndInvoke(result));
    EXPECT_THROW(both->EndInvoke(result), vx::InvalidOperationException);

    // What the call throws waits for the end; the callback is told first.
    Calls().clear();
    auto thrower = vx::New<VexelAction<>>(a, Method("OnThrow", 0));
    vx::Ref<vx::IAsyncResult> failed;
    EXPECT_NO_THROW(failed = thrower->BeginInvoke(callback, nullptr));
    EXPECT_EQ(Calls(), (Strings{"a.OnThrow()", "Done"}));
    EXPECT_TRUE(failed->get_IsCompleted());
    EXPECT_EQ(nullptr, failed->get_AsyncState().Get());
    try
    {
        thrower->EndInvoke(failed);
        FAIL() << "nothing raised";
    }
    catch (const vx::InvalidOperationException& thrown)
    {
        EXPECT_EQ("listener failed", thrown.GetMessage().ToUTF8());
    }
    // Without a callback nobody is told.
    Calls().clear();
    vx::Ref<vx::IAsyncResult> quiet = Action(b, "OnFloat")->BeginInvoke(1.0f, nullptr, nullptr);
    EXPECT_EQ(Calls(), (Strings{"b.OnFloat(1)"}));
    EXPECT_TRUE(quiet->get_IsCompleted());
}

TEST_F(VexelEventTest, TextAndTypeNameNameTheRunTimeClass)
{
    auto score = vx::New<eventtest::ScoreEvent>();
    EXPECT_EQ(score->ToString(), "EventTests.ScoreEvent EventTests.ScoreEvent");
    EXPECT_EQ(score->TypeName().ToUTF8(), "EventTests.ScoreEvent, EventTests.dll");
    score->OnAfterDeserialize();
    EXPECT_EQ(score->TypeName().ToUTF8(), "EventTests.ScoreEvent, EventTests.dll");
    EXPECT_EQ(vx::FindTypeByAssemblyQualifiedName(score->TypeName().ToUTF8()), &score->GetScriptClass());

    auto plain = vx::New<VexelEvent<float>>();
    EXPECT_EQ(plain->ToString(), "VexelEngine.Events.VexelEvent`1[System.Single] VexelEngine.Events.VexelEvent`1[System.Single]");
    EXPECT_EQ(vx::FindTypeByAssemblyQualifiedName("No.Such, EventTests.dll"), nullptr);
    EXPECT_EQ(vx::FindTypeByAssemblyQualifiedName(""), nullptr);
}

TEST_F(VexelEventTest, ScoreEventPassesItsIntToEventDefinedCalls)
{
    auto score = vx::New<eventtest::ScoreEvent>();
    AddStoredCall(*score, a, "OnInt", Mode::EventDefined);
    score->Invoke(12);
    EXPECT_EQ(Calls(), (Strings{"a.OnInt(12)"}));
}

// Stored data written under the older field names still finds its fields.
TEST(VexelEventFields, StoredFieldsAreMarkedSerializedWithTheirFormerNames)
{
    struct Case
    {
        const vx::ScriptClass& klass;
        const char* field;
        Strings formerNames;
    };
    const Case cases[] = {
        {ArgumentCache::StaticScriptClass(), "m_ObjectArgument", {"objectArgument"}},
        {ArgumentCache::StaticScriptClass(), "m_ObjectArgumentAssemblyTypeName", {"objectArgumentAssemblyTypeName"}},
        {ArgumentCache::StaticScriptClass(), "m_IntArgument", {"intArgument"}},
        {ArgumentCache::StaticScriptClass(), "m_FloatArgument", {"floatArgument"}},
        {ArgumentCache::StaticScriptClass(), "m_StringArgument", {"stringArgument"}},
        {ArgumentCache::StaticScriptClass(), "m_BoolArgument", {}},
        {PersistentCall::StaticScriptClass(), "m_Target", {"instance"}},
        {PersistentCall::StaticScriptClass(), "m_MethodName", {"methodName"}},
        {PersistentCall::StaticScriptClass(), "m_Mode", {"mode"}},
        {PersistentCall::StaticScriptClass(), "m_Arguments", {"arguments"}},
        {PersistentCall::StaticScriptClass(), "m_CallState", {"m_Enabled", "enabled"}},
        {PersistentCallGroup::StaticScriptClass(), "m_Calls", {"m_Listeners"}},
        {VexelEventBase::StaticScriptClass(), "m_PersistentCalls", {"m_PersistentListeners"}},
        {VexelEventBase::StaticScriptClass(), "m_TypeName", {}},
    };
    for (const Case& c : cases)
    {
        const vx::FieldInfo* field = c.klass.FindField(c.field);
        ASSERT_NE(nullptr, field) << c.field;
        EXPECT_TRUE(vx::HasAttribute(field->attributes, VexelEngine::SerializeField::StaticScriptClass())) << c.field;
        Strings formerNames;
        for (const vx::Ref<vx::ScriptObject>& attribute : vx::GetCustomAttributes(
                 field->attributes, VexelEngine::FormerlySerializedAsAttribute::StaticScriptClass()))
            formerNames.push_back(vx::RefCast<VexelEngine::FormerlySerializedAsAttribute>(attribute)->m_oldName.ToUTF8());
        EXPECT_EQ(c.formerNames, formerNames) << c.field;
    }
    // Working state is not stored.
    for (const char* field : {"m_Calls", "m_CallsDirty"})
        EXPECT_FALSE(vx::HasAttribute(VexelEventBase::StaticScriptClass().FindField(field)->attributes,
                                      VexelEngine::SerializeField::StaticScriptClass()))
            << field;
}

// Events take the engine's serialization callbacks through its interface.
TEST(VexelEventFields, EventsImplementTheSerializationCallbackInterface)
{
    const vx::ScriptClass& receiver = VexelEngine::ISerializationCallbackReceiverClass();
    EXPECT_EQ(&receiver, vx::ClassRegistry::FindClassByFullName("VexelEngine", "ISerializationCallbackReceiver"));
    EXPECT_TRUE(receiver.IsInterface());
    EXPECT_TRUE(VexelEvent<float>::StaticScriptClass().IsSubclassOf(receiver));

    // Calling the interface's method runs the event's own: after it the
    // stored calls are looked up again.
    auto event = vx::New<VexelEvent<>>();
    event->Invoke();
    ASSERT_FALSE(event->CallsDirty());
    const vx::MethodInfo* afterDeserialize = receiver.FindMethod("OnAfterDeserialize", 0);
    ASSERT_NE(nullptr, afterDeserialize);
    ScriptingExceptionPtr exception;
    scripting_invoke_unpacked(afterDeserialize, event.Get(), vx::InvokeArguments{}, &exception);
    EXPECT_FALSE(exception);
    EXPECT_TRUE(event->CallsDirty());
}
}  // namespace file_ScriptAPI_VexelEngine_VexelEventTests
