// Coroutines and behaviours used the way game code uses them, where the
// engine's clean-up and the script objects' finalizers meet: a coroutine
// waiting for another that throws, is stopped or loses its game object;
// yielding an ended coroutine many times; thousands of nested waits; a
// message to components one of which destroys itself; a behaviour that
// keeps its own routine in a field.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include <stdexcept>

#include "ScriptAPI/VexelEngine/GameObject.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_CoroutineLifetimeTests
{
using namespace BehaviourApiTest;

namespace
{
namespace VE = VexelEngine;

// Counts the coroutine frames alive, and notes a word when one ends.
int gLiveFrames = 0;
struct FrameWitness
{
    explicit FrameWitness(std::string ending) : word(std::move(ending)) { ++gLiveFrames; }
    ~FrameWitness()
    {
        --gLiveFrames;
        if (!word.empty())
            Note(word);
    }
    FrameWitness(const FrameWitness&) = delete;
    FrameWitness& operator=(const FrameWitness&) = delete;
    std::string word;
};

// Notes name + step at every step, yielding null `steps` times; throws
// instead of its step `throwAt`.
vx::Enumerator Steps(std::string name, int steps, int throwAt = -1)
{
    FrameWitness witness("~" + name);
    for (int step = 0; step < steps; ++step)
    {
        if (step == throwAt)
            vx::InvalidOperationException(vx::String(name + " failed")).Throw();
        Note(name + std::to_string(step));
        co_yield nullptr;
    }
    Note(name + "end");
}

class Walker : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Walker, VE::MonoBehaviour)
    // Waits for `inner` running on `host`; *handle points at the handle,
    // which only this coroutine holds.
    vx::Enumerator Outer(vx::Ref<VE::MonoBehaviour> host, vx::Enumerator inner, VE::Coroutine** handle)
    {
        FrameWitness witness("~outer");
        Note("outer0");
        vx::Ref<VE::Coroutine> started = host->StartCoroutine(inner);
        *handle = started.Get();
        co_yield std::move(started);
        Note("outer1");
    }
    // Waits for a coroutine that has ended `times` times over.
    vx::Enumerator YieldEnded(int times)
    {
        vx::Ref<VE::Coroutine> ended = StartCoroutine(Steps("e", 1));
        co_yield nullptr;
        co_yield nullptr;
        Note(ended && ended->m_Ptr->IsDoneRunning() ? "ended" : "running");
        for (int i = 0; i < times; ++i)
            co_yield ended;
        Note("yielded " + std::to_string(times));
    }
    // Each level waits for the next; every 256th level first waits a frame,
    // so the chain grows over frames instead of inside one step. The last
    // level waits a frame, then ends or throws.
    vx::Enumerator Nest(int level, int depth, bool throwAtBottom)
    {
        FrameWitness witness("");
        if (level % 256 == 0)
            co_yield nullptr;
        if (level + 1 < depth)
            co_yield StartCoroutine(Nest(level + 1, depth, throwAtBottom));
        else
        {
            co_yield nullptr;
            if (throwAtBottom)
                vx::InvalidOperationException(vx::String("the bottom failed")).Throw();
        }
        ++unwound;
    }
    // Fail after one frame: a script exception in a registered and in an
    // unregistered coroutine, a native failure in a registered one.
    vx::Enumerator Stumble()
    {
        co_yield nullptr;
        vx::ArgumentException(vx::String("stumbled")).Throw();
    }
    vx::Enumerator Trip()
    {
        co_yield nullptr;
        vx::ArgumentException(vx::String("tripped")).Throw();
    }
    vx::Enumerator Snap()
    {
        co_yield nullptr;
        throw std::runtime_error("the rope snapped");
    }
    int unwound = 0;
};
VX_REGISTER_CLASS(Walker, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(YieldEnded);
    VX_METHOD(Nest);
    VX_METHOD(Stumble);
    VX_METHOD(Snap);
}

class Host : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Host, VE::MonoBehaviour)
};
VX_REGISTER_CLASS(Host, "Tests", "ScriptAPITests.dll") {}

// Answers Ping: the first by destroying itself at once, the others by
// noting their tag.
class Remover : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Remover, VE::MonoBehaviour)
    void Ping()
    {
        Note("A");
        VE::Object::DestroyImmediate(vx::Ref<VE::Object>(this));
    }
};
VX_REGISTER_CLASS(Remover, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Ping);
}

class Pinged : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Pinged, VE::MonoBehaviour)
    void Ping() { Note(tag); }
    std::string tag;
};
VX_REGISTER_CLASS(Pinged, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Ping);
}

// Keeps its routine in a field, the usual way to stop it later.
class Looper : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Looper, VE::MonoBehaviour)
    Looper() { ++live; }
    ~Looper() override { --live; }
    vx::Enumerator Loop()
    {
        FrameWitness witness("");
        for (;;)
            co_yield nullptr;
    }
    static int live;
    vx::Enumerator routine;
};
int Looper::live = 0;
VX_REGISTER_CLASS(Looper, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Loop);
}

class CoroutineLifetimeTest : public BehaviourFixture
{
protected:
    void SetUp() override
    {
        BehaviourFixture::SetUp();
        gLiveFrames = 0;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    static vx::Ref<VE::GameObject> GameObjectOf(const vx::Ref<VE::MonoBehaviour>& behaviour)
    {
        return behaviour->get_gameObject();
    }
    // A script component of T added to the game object.
    template <class T>
    vx::Ref<T> Add(const vx::Ref<VE::GameObject>& go)
    {
        return go->AddComponent<T>();
    }
};
}

TEST_F(CoroutineLifetimeTest, AWaiterIsReleasedUnresumedHoweverTheCoroutineItWaitsForEnds)
{
    using End = std::function<void(const vx::Ref<VE::MonoBehaviour>&, const vx::Ref<VE::Coroutine>&, const vx::Enumerator&)>;
    struct Case
    {
        const char* name;
        int throwAt;  // the inner coroutine throws at this step (-1: never)
        End end;      // what ends it otherwise, after its first frame
        bool onTheWaiter;  // the inner coroutine runs on the waiting behaviour itself
    };
    const End nothing = [](const vx::Ref<VE::MonoBehaviour>&, const vx::Ref<VE::Coroutine>&, const vx::Enumerator&) {};
    const Case cases[] = {
        {"it throws", 2, nothing, false},
        {"its game object is deactivated",
         -1, [](const vx::Ref<VE::MonoBehaviour>& host, const vx::Ref<VE::Coroutine>&, const vx::Enumerator&) {
             GameObjectOf(host)->SetActive(false);
         }, false},
        {"its game object is destroyed",
         -1, [](const vx::Ref<VE::MonoBehaviour>& host, const vx::Ref<VE::Coroutine>&, const vx::Enumerator&) {
             VE::Object::DestroyImmediate(vx::Ref<VE::Object>(GameObjectOf(host)));
         }, false},
        {"its component is destroyed",
         -1, [](const vx::Ref<VE::MonoBehaviour>& host, const vx::Ref<VE::Coroutine>&, const vx::Enumerator&) {
             VE::Object::DestroyImmediate(vx::Ref<VE::Object>(host));
         }, false},
        {"it is stopped by its handle",
         -1, [](const vx::Ref<VE::MonoBehaviour>& host, const vx::Ref<VE::Coroutine>& handle, const vx::Enumerator&) {
             host->StopCoroutine(handle);
         }, false},
        {"it is stopped by its enumerator",
         -1, [](const vx::Ref<VE::MonoBehaviour>& host, const vx::Ref<VE::Coroutine>&, const vx::Enumerator& inner) {
             host->StopCoroutine(inner);
         }, false},
        {"the waiter's own game object is deactivated",
         -1, [](const vx::Ref<VE::MonoBehaviour>& host, const vx::Ref<VE::Coroutine>&, const vx::Enumerator&) {
             GameObjectOf(host)->SetActive(false);
         }, true},
        {"the waiter's own game object is destroyed",
         -1, [](const vx::Ref<VE::MonoBehaviour>& host, const vx::Ref<VE::Coroutine>&, const vx::Enumerator&) {
             VE::Object::DestroyImmediate(vx::Ref<VE::Object>(GameObjectOf(host)));
         }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx::Ref<Walker> walker = AddScript<Walker>();
        vx::Ref<VE::MonoBehaviour> host = c.onTheWaiter ? vx::Ref<VE::MonoBehaviour>(walker)
                                                        : vx::Ref<VE::MonoBehaviour>(AddScript<Host>());
        VE::Coroutine* handle = nullptr;
        {
            vx::Enumerator inner = Steps("inner", 5, c.throwAt);
            walker->StartCoroutine(walker->Outer(host, inner, &handle));
            Frames(1);
            EXPECT_EQ("outer0 inner0 inner1", TakeTrace());
            ASSERT_NE(nullptr, handle);
            // Held here only while the test ends the inner coroutine.
            c.end(host, vx::Ref<VE::Coroutine>(handle), inner);
        }
        Frames(2);
        const std::string trace = TakeTrace();
        // The waiter never resumed; both frames are gone.
        EXPECT_EQ(std::string::npos, trace.find("outer1")) << trace;
        EXPECT_NE(std::string::npos, trace.find("~outer")) << trace;
        EXPECT_NE(std::string::npos, trace.find("~inner")) << trace;
        EXPECT_EQ(0, gLiveFrames);
        EXPECT_EQ(0, log.Count("coroutine->IsInList()"));
        EXPECT_EQ(c.throwAt >= 0 ? 1 : 0, log.Count("inner failed"));
        log.lines.clear();
    }
}

TEST_F(CoroutineLifetimeTest, YieldingAnEndedCoroutineManyTimesRunsInOneStepWithoutDeepening)
{
    vx::Ref<Walker> walker = AddScript<Walker>();
    TakeTrace();
    ASSERT_TRUE(walker->StartCoroutine(walker->YieldEnded(200000)));
    Frames(2);
    EXPECT_EQ("e0 eend ~e ended yielded 200000", TakeTrace());
    EXPECT_EQ(0u, Engine(walker).GetActiveCoroutineCount());
}

TEST_F(CoroutineLifetimeTest, AHundredThousandNestedWaitsEndAndUnwindWithoutDeepening)
{
    const int depth = 100000;
    for (bool throwAtBottom : {false, true})
    {
        SCOPED_TRACE(throwAtBottom ? "the bottom throws" : "the bottom ends");
        vx::Ref<Walker> walker = AddScript<Walker>();
        ASSERT_TRUE(walker->StartCoroutine(walker->Nest(0, depth, throwAtBottom)));
        Frames(depth / 256 + 4);
        EXPECT_EQ(throwAtBottom ? 0 : depth, walker->unwound);
        EXPECT_EQ(0, gLiveFrames);
        EXPECT_EQ(0u, Engine(walker).GetActiveCoroutineCount());
        EXPECT_EQ(throwAtBottom ? 1 : 0, log.Count("the bottom failed"));
    }
}

TEST_F(CoroutineLifetimeTest, AMessageReachesEveryComponentWhenOneDestroysItselfOnTheWay)
{
    vx::Ref<Host> host = AddScript<Host>();
    vx::Ref<VE::GameObject> go = GameObjectOf(host);
    ASSERT_TRUE(Add<Remover>(go));
    vx::Ref<Pinged> b = Add<Pinged>(go);
    vx::Ref<Pinged> c = Add<Pinged>(go);
    ASSERT_TRUE(b && c);
    b->tag = "B";
    c->tag = "C";
    TakeTrace();
    go->SendMessage(vx::String("Ping"), nullptr, 1);
    EXPECT_EQ("A B C", TakeTrace());
    // The next message finds the two that are left.
    go->SendMessage(vx::String("Ping"), nullptr, 1);
    EXPECT_EQ("B C", TakeTrace());
}

TEST_F(CoroutineLifetimeTest, ABehaviourKeepingItsOwnRoutineIsFreedWithItsGameObject)
{
    enum Use { kStarted, kStopped, kNeverStarted };
    for (Use use : {kStarted, kStopped, kNeverStarted})
    {
        SCOPED_TRACE(int(use));
        Looper::live = 0;
        {
            vx::Ref<Looper> looper = AddScript<Looper>();
            ASSERT_EQ(1, Looper::live);
            looper->routine = looper->Loop();
            if (use != kNeverStarted)
            {
                ASSERT_TRUE(looper->StartCoroutine(looper->routine));
            }
            Frames(2);
            if (use == kStopped)
                looper->StopCoroutine(looper->routine);
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(GameObjectOf(looper)));
        }
        Frames(1);
        EXPECT_EQ(0, Looper::live);
        EXPECT_EQ(0, gLiveFrames);
    }
}

TEST_F(CoroutineLifetimeTest, AnExceptionInACoroutineNamesItsClassAndMethod)
{
    struct Case
    {
        vx::Enumerator (Walker::*coroutine)();
        const char* message;
        const char* frame;
    };
    const Case cases[] = {
        {&Walker::Stumble, "ArgumentException: stumbled", "Tests.Walker:Stumble()\n"},
        {&Walker::Trip, "ArgumentException: tripped", "Tests.Walker:Trip()\n"},
        {&Walker::Snap, "the rope snapped", "Tests.Walker:Snap()\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        vx::Ref<Walker> walker = AddScript<Walker>();
        log.lines.clear();
        ASSERT_TRUE(walker->StartCoroutine(((*walker).*c.coroutine)()));
        Frames(1);
        ASSERT_EQ(1, log.Count(c.message));
        const std::string& text = log.lines.back().text;
        EXPECT_NE(std::string::npos, text.find(c.frame)) << text;
        EXPECT_EQ(0u, Engine(walker).GetActiveCoroutineCount());
    }
}
}  // namespace file_ScriptAPI_VexelEngine_CoroutineLifetimeTests
