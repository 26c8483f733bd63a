// The per-class method cache: script types, the fixed callback entries
// with their rules and "Script error" reports, message entries, lookup
// through base classes, sharing and reference counting.
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"

#include <atomic>
#include <thread>

#include "Runtime/BaseClasses/GameObject.h"

namespace ScriptManagerTest
{
// Two classes whose ids hash to the same registry key (the names were
// searched for that); each answers a different callback.
class Horse57 : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Horse57, ScriptMonoBehaviour)
    void Update() {}
};
// The test for two classes on one key needs both names as they are: renaming either class changes
// its key, and that test then stops at its assertion that the keys are equal.
VX_REGISTER_CLASS(Horse57, "Tests", "ScriptingTests.dll") { VX_METHOD(Update); }

class Horse109385 : public ScriptMonoBehaviour
{
    // This class answers FixedUpdate and the other one Update, so a look at the two entries of a
    // cache tells which of the classes it was built for.
    VX_SCRIPT_CLASS(Horse109385, ScriptMonoBehaviour)
    void FixedUpdate() {}
};
VX_REGISTER_CLASS(Horse109385, "Tests", "ScriptingTests.dll") { VX_METHOD(FixedUpdate); }

namespace
{
// A log preprocessor that records the mode and context of each message.
struct ReportedEntry
{
    std::string message;
    int mode;
    int instanceID;
};
// The log preprocessor is a plain function and can't capture the fixture, so it reaches the
// running test's vector through this pointer. It is null between tests, and messages are then
// dropped.
std::vector<ReportedEntry>* gReported = nullptr;

void RecordReport(const std::string& message, std::string&, std::string&, int, std::string&, int*, int mode,
                  int instanceID)
{
    if (gReported != nullptr)
        gReported->push_back({message, mode, instanceID});
}

class MonoScriptCacheTest : public ScriptManagerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first, and the pointer is set before the preprocessor is
        // registered, so that the first message after registration already has a place to go.
        ScriptManagerFixture::SetUp();
        gReported = &reported;
        RegisterLogPreprocessor(&RecordReport);
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the preprocessor goes before the vector it writes to is
        // detached, and the caches are released while the base fixture still stands. Each cache in
        // the list was never retained, so this one Release gives up the reference it was created
        // with.
        RegisterLogPreprocessor(nullptr);
        gReported = nullptr;
        for (MonoScriptCache* cache : built)
            cache->Release();
        ScriptManagerFixture::TearDown();
    }

    // Builds (and keeps for release) a cache; the log is cleared first.
    MonoScriptCache& Build(ScriptingClassPtr klass, Object* context = nullptr)
    {
        // Clearing both logs means the counts a test checks belong to its latest Build. A test
        // that builds twice must check the messages of the first cache before it builds the
        // second.
        entries.clear();
        reported.clear();
        // A cache is registered at its first Retain, which this helper never calls. Two builds of
        // the same class therefore give two caches, and the second build reports its script errors
        // again.
        MonoScriptCache* cache = FindOrCreateMonoScriptCache(klass, false, context);
        built.push_back(cache);
        return *cache;
    }

    static int MessageIndex(const char* name)
    {
        // Message entries share the table with the fixed callbacks, so a message's ID counts from
        // the message base and can't be used as an index by itself.
        return MonoScriptCache::kMessageBase + Vexel::GameObject::GetMessageHandler().MessageNameToID(name);
    }
    static const vx::MethodInfo* Declared(ScriptingClassPtr klass, const char* name, int parameters)
    {
        // The search stops at the given class. For a method that a derived class inherits, the
        // caller has to pass the base class that declares it, as the Sprinter test does for Awake.
        return klass->FindMethod(name, parameters, vx::kMethodDontSearchBase);
    }

    std::vector<ReportedEntry> reported;
    std::vector<MonoScriptCache*> built;
};

TEST_F(MonoScriptCacheTest, ScriptTypeFollowsTheClass)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int scriptType;
    };
    const Case cases[] = {
        {&Walker::StaticScriptClass(), kScriptTypeMonoBehaviourDerived},
        {&Sprinter::StaticScriptClass(), kScriptTypeMonoBehaviourDerived},
        {&Settings::StaticScriptClass(), kScriptTypeScriptableObjectDerived},
        {&NotAScript::StaticScriptClass(), kScriptTypeClassNotDerivedFromMonoBehaviour},
        {&AbstractWalker::StaticScriptClass(), kScriptTypeClassIsAbstract},
        {&GenericWalker::StaticScriptClass(), kScriptTypeClassIsGeneric},
        {nullptr, kScriptTypeNothingAssigned},
    };
    for (const Case& c : cases)
    {
        MonoScriptCache& cache = Build(c.klass);
        // The null class is one of the cases, so its label can't come from the class itself.
        const char* name = c.klass != nullptr ? c.klass->name.c_str() : "null";
        EXPECT_EQ(c.scriptType, cache.scriptType) << name;
        EXPECT_EQ(c.klass, cache.klass) << name;
        // A new cache starts with a count of one before anybody has retained it. The registry
        // tests below build on this: the first Retain brings it to two when the registry takes the
        // cache.
        EXPECT_EQ(1, cache.RefCount()) << name;
        // Only valid types get methods; building logs nothing else.
        EXPECT_EQ(IsValidScriptType(c.scriptType), !cache.methods.empty()) << name;
        if (!IsValidScriptType(c.scriptType))
        {
            EXPECT_TRUE(entries.empty()) << name;
        }
    }
}

TEST_F(MonoScriptCacheTest, TheTableHasTheFixedEntriesThenOnePerMessage)
{
    MonoScriptCache& cache = Build(&Walker::StaticScriptClass());
    // The number of messages is asked from the handler, so adding a message doesn't break the
    // test. A new fixed callback does: the 21 has to change in both checks below.
    const int messageCount = Vexel::GameObject::GetMessageHandler().GetMessageCount();
    ASSERT_GT(messageCount, 0);
    EXPECT_EQ(static_cast<size_t>(21 + messageCount), cache.methods.size());
    EXPECT_EQ(21, MonoScriptCache::kMethodCount);
}

TEST_F(MonoScriptCacheTest, FixedEntriesHoldTheMethodsTheRulesAccept)
{
    ScriptingClassPtr walker = &Walker::StaticScriptClass();
    MonoScriptCache& cache = Build(walker);
    // Methods are compared by pointer, so a case passes with exactly the expected overload. A null
    // means the entry exists in the table but holds no method.
    struct Case
    {
        int index;
        const vx::MethodInfo* expected;
    };
    const Case cases[] = {
        {MonoScriptCache::kUpdate, Declared(walker, "Update", 0)},
        {MonoScriptCache::kLateUpdate, nullptr},   // a coroutine
        {MonoScriptCache::kFixedUpdate, nullptr},  // takes a parameter
        {MonoScriptCache::kAwake, Declared(walker, "Awake", 0)},
        {MonoScriptCache::kStart, nullptr},  // the coroutine form goes to kCoroutineStart only
        {MonoScriptCache::kMain, nullptr},
        {MonoScriptCache::kRenderObject, nullptr},
        {MonoScriptCache::kAddToManager, Declared(walker, "OnEnable", 0)},
        {MonoScriptCache::kRemoveFromManager, nullptr},
        {MonoScriptCache::kCoroutineStart, Declared(walker, "Start", 0)},
        {MonoScriptCache::kRenderImageFilter, nullptr},  // one parameter of two
        {MonoScriptCache::kGUI, Declared(walker, "OnGUI", 0)},
        {MonoScriptCache::kOnDestroy, Declared(walker, "OnDestroy", 0)},
        {MonoScriptCache::kAudioFilterRead, Declared(walker, "OnAudioFilterRead", 2)},
        {MonoScriptCache::kDidApplyAnimationProperties, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, cache.GetMethod(c.index).method) << MonoScriptCache::kMethodNames[c.index];
}

TEST_F(MonoScriptCacheTest, RejectedCallbacksAreReportedWithTheirScriptError)
{
    // The script object serves just as a context whose instance ID can be recognised in the
    // reports; the class to build is passed separately.
    Object* context = NewObject<MonoScript>();
    Build(&Walker::StaticScriptClass(), context);
    const char* const expected[] = {
        "Script error (Walker): LateUpdate() can not be a coroutine.",
        "Script error (Walker): FixedUpdate() can not take parameters.",
        ("Script error (Walker): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be "
        "ignored."),
    };
    for (const char* message : expected)
        EXPECT_EQ(1, CountMessage(message)) << message;
    // Reported as errors with mode 2052 against the context object.
    ASSERT_FALSE(reported.empty());
    // The check above keeps this loop from passing on an empty list. It covers all reports of the
    // build, the rejected messages as well as the rejected callbacks.
    for (const ReportedEntry& entry : reported)
    {
        EXPECT_EQ(2052, entry.mode) << entry.message;
        EXPECT_EQ(context->GetInstanceID(), entry.instanceID) << entry.message;
    }
    // The fixture's own log has the type of each message, while the preprocessor's list has the
    // mode and the context, so both are gone through.
    for (const LoggedEntry& entry : entries)
        EXPECT_EQ(LogType_Error, entry.type) << entry.message;
}

TEST_F(MonoScriptCacheTest, StartWithoutCoroutineFillsBothEntriesAndAParameterIsReportedTwice)
{
    ScriptingClassPtr runner = &Runner::StaticScriptClass();
    MonoScriptCache& cache = Build(runner);
    // A Start that is no coroutine is stored twice. Walker's Start, which is one, fills the
    // coroutine entry alone and leaves kStart empty.
    EXPECT_EQ(Declared(runner, "Start", 0), cache.GetMethod(MonoScriptCache::kStart).method);
    EXPECT_EQ(Declared(runner, "Start", 0), cache.GetMethod(MonoScriptCache::kCoroutineStart).method);
    EXPECT_TRUE(cache.GetMethod(MonoScriptCache::kMain).IsNull());
    EXPECT_TRUE(cache.GetMethod(MonoScriptCache::kCoroutineMain).IsNull());
    // Main is checked once for kMain and once for kCoroutineMain. Its parameter fails both checks,
    // which makes two reports for one method.
    EXPECT_EQ(2, CountMessage("Script error (Runner): Main() can not take parameters."));
    EXPECT_EQ(0, CountContaining("Script error (Runner): Start"));
}

TEST_F(MonoScriptCacheTest, FixedParameterListsAcceptObjectParametersAndReportWrongTypes)
{
    ScriptingClassPtr runner = &Runner::StaticScriptClass();
    MonoScriptCache& runnerCache = Build(runner);
    EXPECT_EQ(Declared(runner, "OnRenderImage", 2), runnerCache.GetMethod(MonoScriptCache::kRenderImageFilter).method);
    // This has to stand before the Painter build, which clears the log and then reports an
    // OnRenderImage of its own.
    EXPECT_EQ(0, CountContaining("OnRenderImage"));

    MonoScriptCache& painterCache = Build(&Painter::StaticScriptClass());
    EXPECT_TRUE(painterCache.GetMethod(MonoScriptCache::kRenderImageFilter).IsNull());
    EXPECT_TRUE(painterCache.GetMethod(MonoScriptCache::kAudioFilterRead).IsNull());
    // Painter has the right number of parameters but wrong types, which gives a different report
    // from Walker's wrong count. The match is exact, including the missing space before the class
    // name in this form.
    EXPECT_EQ(1, CountMessage("Script error(Painter): OnRenderImage.\nThe function parameters have to be of type: "
                              "RenderTexture and RenderTexture.\nThe function will be ignored."));
    EXPECT_EQ(1, CountMessage("Script error(Painter): OnAudioFilterRead.\nThe function parameters have to be of "
                              "type: Single[] and Int32.\nThe function will be ignored."));
}

TEST_F(MonoScriptCacheTest, FirstDeclaredOverloadAnswers)
{
    ScriptingClassPtr runner = &Runner::StaticScriptClass();
    MonoScriptCache& cache = Build(runner);
    // OnDrawGizmos(int) comes first and is rejected; OnValidate() comes first and is taken.
    EXPECT_TRUE(cache.GetMethod(MonoScriptCache::kDrawGizmos).IsNull());
    // The lookup doesn't go on to a later overload once the first one is rejected: the entry stays
    // empty and the rejection is reported once.
    EXPECT_EQ(1, CountMessage("Script error (Runner): OnDrawGizmos() can not take parameters."));
    EXPECT_EQ(Declared(runner, "OnValidate", 0), cache.GetMethod(MonoScriptCache::kValidateProperties).method);
}

TEST_F(MonoScriptCacheTest, DerivedClassesHideBaseMethodsAndInheritTheRest)
{
    ScriptingClassPtr sprinter = &Sprinter::StaticScriptClass();
    ScriptingClassPtr walker = &Walker::StaticScriptClass();
    MonoScriptCache& cache = Build(sprinter);
    EXPECT_EQ(Declared(sprinter, "Update", 0), cache.GetMethod(MonoScriptCache::kUpdate).method);
    // An inherited entry holds the base class's own method, so the pointer equals the one Walker
    // declares.
    EXPECT_EQ(Declared(walker, "Awake", 0), cache.GetMethod(MonoScriptCache::kAwake).method);
    EXPECT_EQ(Declared(sprinter, "OnDisable", 0), cache.GetMethod(MonoScriptCache::kRemoveFromManager).method);
    // Message entries go through base classes in the same way as the fixed callbacks.
    EXPECT_EQ(Declared(walker, "OnApplicationPause", 1), cache.GetMethod(MessageIndex("OnApplicationPause")).method);
    EXPECT_EQ(Declared(sprinter, "Update", 0), cache.methodsByName.at("Update").method);
}

TEST_F(MonoScriptCacheTest, MessageEntriesFollowTheParameterRules)
{
    ScriptingClassPtr walker = &Walker::StaticScriptClass();
    ScriptingClassPtr runner = &Runner::StaticScriptClass();
    MonoScriptCache& walkerCache = Build(walker);
    // This build clears the log of the one before, so the test looks at the entries alone; the
    // next test checks the reports.
    MonoScriptCache& runnerCache = Build(runner);
    struct Case
    {
        MonoScriptCache* cache;
        const char* message;
        const vx::MethodInfo* expected;
    };
    // An object parameter may have the type the message sends or one of its base classes:
    // System.Object takes a Collision, but a Transform can't take a GameObject. Values get no such
    // freedom, so an int is refused where a bool is sent.
    const Case cases[] = {
        {&walkerCache, "OnApplicationQuit", Declared(walker, "OnApplicationQuit", 0)},
        {&walkerCache, "OnApplicationPause", Declared(walker, "OnApplicationPause", 1)},  // bool for a bool
        {&walkerCache, "OnApplicationFocus", nullptr},  // int for a bool
        {&walkerCache, "OnCollisionEnter", Declared(walker, "OnCollisionEnter", 1)},  // Collision
        {&runnerCache, "OnCollisionEnter", Declared(runner, "OnCollisionEnter", 1)},  // System.Object
        {&walkerCache, "OnParticleCollision", nullptr},  // Transform for a GameObject
        {&runnerCache, "OnParticleCollision", Declared(runner, "OnParticleCollision", 1)},  // a base class
        {&walkerCache, "OnTriggerEnter", nullptr},  // two parameters
        {&walkerCache, "OnBecameVisible", nullptr},  // a parameter for none
        {&walkerCache, "OnBecameInvisible", nullptr},  // static
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.cache->GetMethod(MessageIndex(c.message)).method) << c.message;
}

TEST_F(MonoScriptCacheTest, RejectedMessagesAreReportedWithTheirScriptError)
{
    Build(&Walker::StaticScriptClass());
    const char* const expected[] = {
        "Script error: OnApplicationFocus\nThis message parameter has to be of type: \nThe message will be ignored.",
        ("Script error: OnParticleCollision\nThis message parameter has to be of type: GameObject\nThe message will "
        "be ignored."),
        "Script error: OnTriggerEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
        "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
    };
    for (const char* message : expected)
        EXPECT_EQ(1, CountMessage(message)) << message;
    EXPECT_EQ(0, CountContaining("OnApplicationPause"));
    EXPECT_EQ(0, CountContaining("OnCollisionEnter"));
    // The static OnBecameInvisible is passed over silently: its entry is empty, as the test above
    // shows, yet nothing is logged. The other two names are absent because their methods were
    // accepted.
    EXPECT_EQ(0, CountContaining("OnBecameInvisible"));
}

TEST_F(MonoScriptCacheTest, ScriptTypeErrorsNameTheClass)
{
    struct Case
    {
        int type;
        const char* className;
        const char* text;
    };
    // An empty class name is printed as Unknown, and the text for -7 doesn't use the name. Valid
    // types such as 0 and 1, and the unlisted -8, give an empty text.
    const Case cases[] = {
        {-1, "Tests.Walker", "The class named 'Tests.Walker' is not yet initialized!"},
        {-2, "Walker", "The class named 'Walker' is not derived from MonoBehaviour or ScriptableObject!"},
        {-3, "Walker", "The class named 'Walker' does not exist!"},
        {-4, "Walker", "The class named 'Walker' is abstract. The script class can't be abstract!"},
        {-5, "Walker", "The class named 'Walker' is an interface. The script can't be an interface!"},
        {-6, "", "The class named 'Unknown' is generic. Generic MonoBehaviours are not supported!"},
        {-7, "Walker", "The referenced script on this Behaviour is missing!"},
        {0, "Walker", ""},
        {1, "Walker", ""},
        {-8, "Walker", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatScriptTypeError(c.type, c.className)) << c.type;
    // The valid types run from 0 to 2, so -1 and 3 test the values just outside both ends.
    const bool valid[] = {IsValidScriptType(0), IsValidScriptType(1), IsValidScriptType(2), IsValidScriptType(-1),
                          IsValidScriptType(3)};
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((std::vector<bool>{true, true, true, false, false}), std::vector<bool>(std::begin(valid), std::end(valid)));
}

TEST_F(MonoScriptCacheTest, TheRegistryHoldsACacheOnlyWhileOthersDo)
{
    ScriptingClassPtr walker = &Walker::StaticScriptClass();
    // Taken directly and not through Build, because this test releases the cache down to its end
    // and TearDown would release it once more.
    MonoScriptCache* cache = FindOrCreateMonoScriptCache(walker, false, nullptr);
    EXPECT_EQ(nullptr, manager->GetMonoScriptCache(cache->key));  // not registered before its first holder
    // The first Retain registers the cache. The count goes from one to two: one reference for the
    // registry and one for this holder.
    cache->Retain();
    EXPECT_EQ(2, cache->RefCount());
    EXPECT_EQ(cache, manager->GetMonoScriptCache(cache->key));
    // Finding a registered cache adds no reference, so the caller must retain it to hold it: the
    // count is still two here and reaches three with the Retain below.
    EXPECT_EQ(cache, FindOrCreateMonoScriptCache(walker, true, nullptr));  // found, not rebuilt
    cache->Retain();
    EXPECT_EQ(3, cache->RefCount());
    cache->Release();
    EXPECT_EQ(cache, manager->GetMonoScriptCache(cache->key));
    // The key is copied out because the next Release frees the cache, and reading it from there
    // afterwards would touch freed memory.
    const uint32_t key = cache->key;
    cache->Release();  // the registry's reference is the last: dropped and freed
    EXPECT_EQ(nullptr, manager->GetMonoScriptCache(key));
}

TEST_F(MonoScriptCacheTest, ARegisteredKeyKeepsItsFirstCache)
{
    ScriptingClassPtr walker = &Walker::StaticScriptClass();
    MonoScriptCache* first = FindOrCreateMonoScriptCache(walker, false, nullptr);
    // The first cache isn't registered yet, so this lookup can't find it and builds another one
    // for the same class.
    MonoScriptCache* second = FindOrCreateMonoScriptCache(walker, false, nullptr);  // built before either registered
    ASSERT_NE(first, second);
    first->Retain();
    second->Retain();
    EXPECT_EQ(first, manager->GetMonoScriptCache(first->key));
    EXPECT_EQ(2, first->RefCount());
    // The registry did not take the second: its own holder is its only one,
    // and it is freed with that holder (the leak checker sees it otherwise).
    EXPECT_EQ(1, second->RefCount());
    // Both caches have the same key, so releasing the refused one must not remove the registered
    // one from the registry.
    second->Release();
    EXPECT_EQ(first, manager->GetMonoScriptCache(first->key));
    first->Release();
    // The key is computed from the class here, since the cache that held it is gone.
    EXPECT_EQ(nullptr, manager->GetMonoScriptCache(ScriptClassKey(walker)));
}

TEST_F(MonoScriptCacheTest, AClassWhoseKeyIsRegisteredForAnotherClassGetsACacheOfItsOwn)
{
    ScriptingClassPtr first = &Horse57::StaticScriptClass();
    ScriptingClassPtr second = &Horse109385::StaticScriptClass();
    ASSERT_EQ(ScriptClassKey(first), ScriptClassKey(second));
    MonoScriptCache* registered = FindOrCreateMonoScriptCache(first, false, nullptr);
    registered->Retain();
    ASSERT_EQ(registered, manager->GetMonoScriptCache(ScriptClassKey(first)));

    // The lookup must compare the class as well as the key. Going by the key alone, it would
    // return the cache of Horse57, with an Update method that the second class doesn't have.
    MonoScriptCache* other = FindOrCreateMonoScriptCache(second, false, nullptr);
    ASSERT_NE(registered, other);
    EXPECT_EQ(second, other->klass);
    EXPECT_EQ(Declared(second, "FixedUpdate", 0), other->GetMethod(MonoScriptCache::kFixedUpdate).method);
    EXPECT_TRUE(other->GetMethod(MonoScriptCache::kUpdate).IsNull());
    // Held, it lives with its holders; the registry keeps the first.
    other->Retain();
    EXPECT_EQ(registered, manager->GetMonoScriptCache(ScriptClassKey(second)));
    EXPECT_EQ(1, other->RefCount());
    other->Release();
    // The registered cache still has its two references, one from the registry and one from this
    // test, so the other cache's life didn't touch its count.
    EXPECT_EQ(2, registered->RefCount());
    registered->Release();
}

TEST_F(MonoScriptCacheTest, HoldersOnSeveralThreadsCountExactly)
{
    MonoScriptCache* cache = FindOrCreateMonoScriptCache(&Walker::StaticScriptClass(), false, nullptr);
    // This hold keeps the count at two or more while the threads run. Without it, a thread's
    // Release could leave the registry as the last holder and free the cache under the others.
    cache->Retain();
    const int kThreads = 4;
    const int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([cache] {
            // The 4 threads make 2000 pairs each, 8000 in all. A single lost increment or
            // decrement would leave the final count different from two.
            for (int i = 0; i < kRounds; ++i)
            {
                cache->Retain();
                cache->Release();
            }
        });
    // The count is read after all threads have ended, so no pair can be half done at that moment.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(2, cache->RefCount());
    // With the threads' pairs balanced, this is the last holder's Release, and it must empty the
    // registry's slot too.
    cache->Release();
    EXPECT_EQ(nullptr, manager->GetMonoScriptCache(ScriptClassKey(&Walker::StaticScriptClass())));
}
}
}
