// Calling script methods by name through invocation objects: argument
// packs, results, and exceptions caught, kept and logged at the boundary.
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_ScriptingInvocationTests
{
using namespace ScriptingTest;

namespace
{
vx::Ref<Horse> NewHorse() { return vx::New<Horse>(); }

// The class comes from the horse itself, while the target has to be set separately because the
// constructor takes a class and a name but no object. Arguments are left to the caller, who must
// add them before invoking.
ScriptingInvocation CallOn(const vx::Ref<Horse>& horse, const char* method)
{
    ScriptingInvocation invocation(&horse->GetScriptClass(), method);
    invocation.object = horse;
    return invocation;
}
}

class ScriptingInvocationTest : public ScriptingFixture
{
};

TEST_F(ScriptingInvocationTest, FindsAClassByNameAndCallsItsMethodsWithConvertedArguments)
{
    // The assembly name plays no part in finding the class: a made-up one still leads to the very
    // class object that Horse uses.
    ScriptingClassPtr klass = scripting_class_from_fullname("ignored.dll", "Tests", "Horse");
    ASSERT_EQ(&Horse::StaticScriptClass(), klass);
    ScriptingObjectPtr object = scripting_object_new(klass);
    ASSERT_TRUE(object);
    ScriptingExceptionPtr exception;
    scripting_object_invoke_default_constructor(object, &exception);
    EXPECT_FALSE(exception);
    Horse* horse = static_cast<Horse*>(object.Get());
    EXPECT_EQ("Bucephalus", horse->name.ToUTF8());

    ScriptingInvocation run(klass, "Run");
    run.object = object;
    // Run takes a Single, as its logged signature shows in the next test, so the integer 12 must
    // be converted on the way and arrive as 12.0.
    run.AddInt(12);
    EXPECT_EQ(nullptr, run.Invoke(&exception, true).Get());
    EXPECT_FALSE(exception);
    EXPECT_FLOAT_EQ(12.0f, horse->lastSpeed);

    // No target is set on this invocation. Describe runs without one, unlike Crash further down,
    // where a missing target ends in a NullReferenceException.
    ScriptingInvocation describe("ScriptingTests.dll", "Tests", "Horse", "Describe");
    describe.AddString("Ann");
    describe.AddInt(3);
    ScriptingObjectPtr text = describe.Invoke();
    EXPECT_EQ("Ann is 3", scripting_utf8_string_for(vx::RefCast<vx::StringObject>(text)));
    EXPECT_TRUE(entries.empty());
}

TEST_F(ScriptingInvocationTest, AThrowingMethodEndsOnlyItsCallAndIsLoggedOnceWithItsTrace)
{
    vx::Ref<Horse> horse = NewHorse();
    ScriptingInvocation run = CallOn(horse, "Run");
    run.objectInstanceIDContextForException = 42;
    // A negative speed makes Run throw after it has counted the call, which is why runs is 1
    // below.
    run.AddFloat(-1);
    ScriptingExceptionPtr out;
    EXPECT_EQ(nullptr, run.Invoke(&out).Get());
    ASSERT_TRUE(out);
    // The out pointer and the invocation receive the same exception object, so either can be read
    // after the call.
    EXPECT_EQ(out.Get(), run.exception.Get());
    EXPECT_EQ(&vx::ArgumentException::StaticScriptClass(), &out->GetScriptClass());
    // What the method changed before throwing stays.
    EXPECT_EQ(1, horse->runs);

    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(LogType_Exception, entries[0].type);
    EXPECT_EQ("ArgumentException: negative speed", entries[0].message);
    EXPECT_EQ("post:Tests.Horse:Run(Single)\n", entries[0].stackTrace);
    // The console is captured apart from the entries, so a count of one here rules out a second
    // print of the same exception.
    EXPECT_EQ(1, console.Count("ArgumentException: negative speed"));

    // The next call runs normally.
    ScriptingInvocation again = CallOn(horse, "Run");
    again.AddFloat(5);
    again.Invoke();
    EXPECT_FLOAT_EQ(5.0f, horse->lastSpeed);
    EXPECT_FALSE(again.exception);
    EXPECT_EQ(1u, entries.size());
}

TEST_F(ScriptingInvocationTest, LogExceptionFalseKeepsTheExceptionAndLogsNothing)
{
    // The horse is a temporary, so once this statement ends the test itself can reach it only
    // through the invocation's object.
    ScriptingInvocation run = CallOn(NewHorse(), "Run");
    run.logException = false;
    run.AddFloat(-1);
    EXPECT_EQ(nullptr, run.Invoke().Get());
    EXPECT_TRUE(run.exception);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(ScriptingInvocationTest, InvokeBoolIsFalseWhenTheMethodSaysSoOrThrows)
{
    vx::Ref<Horse> horse = NewHorse();
    // The speed matters to IsFast alone: 20 gives true and 3 gives false. Stumbles takes no
    // parameter, so its 0 is a filler that is never passed.
    struct Case
    {
        const char* method;
        float speed;
        bool expected;
        bool throws;
    } cases[] = {{"IsFast", 20, true, false}, {"IsFast", 3, false, false}, {"Stumbles", 0, false, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.method);
        // Without this the exception count at the end of the loop would include entries of earlier
        // cases.
        entries.clear();
        ScriptingInvocation invocation = CallOn(horse, test.method);
        if (std::string(test.method) == "IsFast")
            invocation.AddFloat(test.speed);
        ScriptingExceptionPtr out;
        // A thrown exception and a plain false give the same return value here. The out pointer is
        // what tells Stumbles from IsFast with 3.
        EXPECT_EQ(test.expected, invocation.Invoke<bool>(&out));
        EXPECT_EQ(test.throws, bool(out));
        EXPECT_EQ(test.throws ? 1 : 0, CountOfType(LogType_Exception));
    }
}

TEST_F(ScriptingInvocationTest, NullReferenceInScriptCodeIsCaughtAtTheBoundary)
{
    vx::Ref<Horse> horse = NewHorse();
    ScriptingInvocation crash = CallOn(horse, "Crash");
    EXPECT_EQ(nullptr, crash.Invoke().Get());
    ASSERT_TRUE(crash.exception);
    EXPECT_EQ(&vx::NullReferenceException::StaticScriptClass(), &crash.exception->GetScriptClass());
    ASSERT_EQ(1u, entries.size());
    // This exception carries no text of its own, so the logged message ends right after the colon
    // and the space.
    EXPECT_EQ("NullReferenceException: ", entries[0].message);
    EXPECT_EQ("post:Tests.Horse:Crash()\n", entries[0].stackTrace);

    // A null target is the same fault.
    ScriptingInvocation noTarget(&Horse::StaticScriptClass(), "Crash");
    noTarget.logException = false;
    noTarget.Invoke();
    ASSERT_TRUE(noTarget.exception);
    EXPECT_EQ(&vx::NullReferenceException::StaticScriptClass(), &noTarget.exception->GetScriptClass());
}

TEST_F(ScriptingInvocationTest, NativeFailuresAndRaisesEndTheCallLikeScriptExceptions)
{
    vx::Ref<Horse> horse = NewHorse();
    ScriptingInvocation fail = CallOn(horse, "Fail");
    fail.Invoke();
    ASSERT_TRUE(fail.exception);
    // The text of the native error becomes the message of the script exception that the invocation
    // keeps.
    EXPECT_EQ("native failure", fail.exception->GetMessage().ToUTF8());

    ScriptingInvocation raise = CallOn(horse, "RaiseNull");
    raise.Invoke();
    ASSERT_TRUE(raise.exception);
    EXPECT_EQ(&vx::NullReferenceException::StaticScriptClass(), &raise.exception->GetScriptClass());
    EXPECT_EQ("the saddle is missing", raise.exception->GetMessage().ToUTF8());
    EXPECT_EQ(2, CountOfType(LogType_Exception));
}

TEST_F(ScriptingInvocationTest, InvokeCheckedCallsOnlyWithTheRightArgumentCount)
{
    vx::Ref<Horse> horse = NewHorse();
    ScriptingInvocation tooMany = CallOn(horse, "Run");
    tooMany.AddFloat(1);
    tooMany.AddFloat(2);
    // Run has one parameter and two arguments were added, so the check fails. InvokeChecked then
    // returns null without entering the method, which the untouched run counter proves.
    EXPECT_FALSE(tooMany.Check());
    EXPECT_EQ(nullptr, tooMany.InvokeChecked().Get());
    EXPECT_EQ(0, horse->runs);

    ScriptingInvocation exact = CallOn(horse, "Run");
    exact.AddFloat(1);
    exact.InvokeChecked();
    EXPECT_EQ(1, horse->runs);
    EXPECT_TRUE(entries.empty());

    ScriptingInvocationNoArgs noArgs(Horse::StaticScriptClass().FindMethod("Crash", 0));
    EXPECT_TRUE(noArgs.Check());
}

TEST_F(ScriptingInvocationTest, AdjustingDropsTrailingArgumentsOnly)
{
    ScriptingInvocation adjusted = CallOn(NewHorse(), "Run");
    // The pack holds 7, 8 and 9 before adjusting. Run takes one argument, so 8 and 9 are dropped
    // from the end and 7 stays first.
    for (int i = 0; i < 3; ++i)
        adjusted.AddInt(i + 7);
    adjusted.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(1, adjusted.arguments.GetCount());
    EXPECT_EQ(7, *static_cast<int32_t*>(adjusted.arguments.GetArgumentPointers()[0]));

    // Five has room for at least the three arguments given, so nothing is dropped. Adjusting does
    // not pad the pack up to the method's parameter count either.
    ScriptingInvocation five(&Horse::StaticScriptClass(), "Five");
    for (int i = 0; i < 3; ++i)
        five.AddInt(i);
    five.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(3, five.arguments.GetCount());
}

TEST(ScriptingArgumentsTest, PacksTagsCellsAndFreshStrings)
{
    ScriptingArguments pack;
    pack.AddBoolean(true);
    pack.AddFloat(0.5f);
    pack.AddString("same");
    pack.AddString("same");
    pack.AddObject(nullptr);
    // The tags follow the order of adding: 0 for the boolean, 2 for the float, 3 for both strings
    // and 4 for the object, even though that object is null.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 3, 3, 4}),
              std::vector<int32_t>(pack.GetTypeTags(), pack.GetTypeTags() + pack.GetCount()));
    EXPECT_EQ(1u, pack.values[0]);
    // A primitive lives in the pack's own value cell and its argument pointer leads to that cell.
    // For strings and objects the argument pointer is the object itself, or null.
    EXPECT_EQ(&pack.values[1], pack.arguments[1]);
    EXPECT_FLOAT_EQ(0.5f, *static_cast<float*>(pack.arguments[1]));
    // Two strings from the same text are two objects.
    EXPECT_NE(pack.arguments[2], pack.arguments[3]);
    EXPECT_EQ(nullptr, pack.arguments[4]);

    // A copy points into its own cells.
    ScriptingArguments copy = pack;
    // Copying the pointers as they stand would leave this one aimed at the cell inside the first
    // pack, and dangling once that pack is gone. String objects lie outside the packs, so both
    // share them.
    EXPECT_EQ(&copy.values[1], copy.arguments[1]);
    EXPECT_EQ(pack.arguments[2], copy.arguments[2]);
}

TEST(ScriptingArgumentsTest, AnEleventhArgumentIsRefusedWithoutWritingPastThePack)
{
    ScopedLogCapture console;
    ScriptingArguments pack;
    for (int i = 0; i < 11; ++i)
        pack.AddInt(i);
    // The loop offers 0 to 10. The last value is refused and logged once, so the count stays at 10
    // and the tenth slot still holds 9.
    EXPECT_EQ(10, pack.GetCount());
    EXPECT_EQ(9, *static_cast<int32_t*>(pack.arguments[9]));
    EXPECT_EQ(1, console.Count("at most 10 arguments"));
}

TEST_F(ScriptingInvocationTest, AllMethodsInFollowsTheFilter)
{
    std::vector<ScriptingMethodPtr> methods;
    GetScriptingMethodRegistry().AllMethodsIn(&Pony::StaticScriptClass(), methods, vx::kMethodDontSearchBase);
    ASSERT_EQ(1u, methods.size());
    EXPECT_EQ(&Pony::StaticScriptClass(), methods[0].method->owner);

    methods.clear();
    GetScriptingMethodRegistry().AllMethodsIn(&Pony::StaticScriptClass(), methods, vx::kMethodNoParameters);
    std::vector<std::string> names;
    for (ScriptingMethodPtr method : methods)
        names.push_back(scripting_method_get_name(method));
    // This filter still walks up to the base class, and the comparison is exact, so the order of
    // the names counts as well.
    EXPECT_EQ((std::vector<std::string>{".ctor", "Stumbles", "Crash", "Fail", "RaiseNull"}), names);

    methods.clear();
    GetScriptingMethodRegistry().AllMethodsIn(&Pony::StaticScriptClass(), methods, vx::kMethodAny);
    // The sum is Pony's single method plus the full list of Horse: a method of the derived class
    // does not hide one of the base from this listing.
    EXPECT_EQ(1u + Horse::StaticScriptClass().methods.size(), methods.size());
}

TEST_F(ScriptingInvocationTest, RegistryFindsMethodsThroughClassesByFullName)
{
    EXPECT_EQ(Pony::StaticScriptClass().FindMethod("IsFast", 1),
              GetScriptingMethodRegistry().GetMethod("x.dll", "Tests", "Pony", "IsFast").method);
    EXPECT_EQ(Horse::StaticScriptClass().FindMethod("Run", 1),
              GetScriptingMethodRegistry().GetMethod("x.dll", "Tests", "Pony", "Run").method);
    // Run is inherited, so Pony finds it through its base in the check above and loses it once the
    // base search is switched off.
    EXPECT_TRUE(GetScriptingMethodRegistry().GetMethod("x.dll", "Tests", "Pony", "Run", vx::kMethodDontSearchBase).IsNull());
    EXPECT_TRUE(GetScriptingMethodRegistry().GetMethod("x.dll", "Tests", "Nobody", "Run").IsNull());
    EXPECT_TRUE(Scripting::GetMethod("x.dll", "Tests", "Horse", "Gallop").IsNull());
    // Building an invocation for an unknown method does not fail by itself. It leaves a null
    // method, which Check reports before anything is called.
    ScriptingInvocation missing("x.dll", "Tests", "Horse", "Gallop");
    EXPECT_TRUE(missing.method.IsNull());
    EXPECT_FALSE(missing.Check());
}

TEST_F(ScriptingInvocationTest, ANullMethodFailsVisiblyInsteadOfCallingNothingSilently)
{
    ScriptingInvocationNoArgs invocation;
    invocation.logException = false;
    EXPECT_EQ(nullptr, invocation.Invoke().Get());
    ASSERT_TRUE(invocation.exception);
    EXPECT_EQ(&vx::NullReferenceException::StaticScriptClass(), &invocation.exception->GetScriptClass());

    ScriptingInvocation withArguments;
    // With a null method the two ways of calling differ: Invoke keeps a NullReferenceException,
    // while InvokeChecked stops at the failed check and leaves the exception empty.
    withArguments.AddInt(1);
    EXPECT_FALSE(withArguments.Check());
    EXPECT_EQ(nullptr, withArguments.InvokeChecked().Get());
    EXPECT_FALSE(withArguments.exception);
}
}  // namespace file_Runtime_Scripting_ScriptingInvocationTests
