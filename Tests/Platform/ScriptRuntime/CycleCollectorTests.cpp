// The cycle collector: which shapes of cycles it frees, what keeps them,
// destructors that reach into a cycle, odd registrations among good
// objects, collection asked for inside a script call, and many objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ReleaseScope.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Platform/ScriptRuntime/ShadowStack.h"

namespace CycleCollectorTest
{
class Peer;

struct Holder
{
    VX_SCRIPT_STRUCT(Holder)
    vx::Ref<Peer> peer;
    int32_t weight = 0;
};

// Destructors run so far, and what the last ones saw.
int gDestroyed = 0;
std::vector<std::string> gSeen;

class Peer : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Peer, vx::ScriptObject)
    Peer() = default;
    explicit Peer(std::string peerName) : name(std::move(peerName)) {}
    ~Peer() override
    {
        ++gDestroyed;
        if (onDestroy)
            onDestroy(*this);
    }

    void Poke() { ++pokes; }
    // Asks for a collection from inside a call and looks at its peer
    // afterwards, as a caller up the stack would.
    void CollectNow()
    {
        lastCollection = vx::CollectCycles();
        peerPokesAfterCollect = other->pokes;
    }
    vx::Enumerator Wait()
    {
        co_yield nullptr;
        co_yield nullptr;
    }
    // Keeps a peer in a local of its frame across two waits.
    vx::Enumerator KeepPeer(vx::Ref<Peer> peer)
    {
        vx::Ref<Peer> kept = std::move(peer);
        co_yield nullptr;
        co_yield nullptr;
        kept = nullptr;
    }

    vx::Ref<Peer> other;
    vx::Ref<vx::Array<vx::Ref<Peer>>> items;
    vx::Ref<vx::List<vx::Ref<Peer>>> list;
    vx::Ref<vx::ScriptObject> any;
    Holder holder;
    vx::Enumerator routine;
    vx::String label;
    int32_t pokes = 0;
    // Not registered: seen through the managed heap all the same.
    vx::Ref<vx::ScriptObject> hidden;
    // In a native container's buffer, which the object does not own in the
    // managed heap: references the runtime cannot see.
    std::vector<vx::Ref<vx::ScriptObject>> native;

    std::string name;
    std::function<void(Peer&)> onDestroy;
    vx::CycleCollection lastCollection;
    int peerPokesAfterCollect = -1;

    static inline vx::Ref<Peer> gHeld;
    static inline vx::Ref<vx::ScriptObject> gSaved;
};

// A script object that stands for an engine object: its member coroutines
// are listed on it.
class Actor : public vx::ScriptWrapper
{
    VX_SCRIPT_CLASS(Actor, vx::ScriptWrapper)
    ~Actor() override { ++gDestroyed; }
    vx::Enumerator Run() { co_yield nullptr; }
    vx::Enumerator routine;
};

VX_REGISTER_CLASS(Holder, "Cycles", "CycleCollectorTests.dll")
{
    VX_FIELD(peer);
    VX_FIELD(weight);
}
VX_REGISTER_CLASS(Peer, "Cycles", "CycleCollectorTests.dll")
{
    VX_METHOD(Poke);
    VX_METHOD(CollectNow);
    VX_METHOD(Wait);
    VX_FIELD(other);
    VX_FIELD(items);
    VX_FIELD(list);
    VX_FIELD(any);
    VX_FIELD(holder);
    VX_FIELD(routine);
    VX_FIELD(label);
    VX_FIELD(pokes);
    VX_FIELD(gHeld);
    VX_FIELD(gSaved);
}
VX_REGISTER_CLASS(Actor, "Cycles", "CycleCollectorTests.dll")
{
    VX_METHOD(Run);
    VX_FIELD(routine);
}

// A class whose registration is wrong in the ways a hand-made one can be:
// "elsewhere" claims a variable outside the object, "uncounted" claims a
// plain pointer is a counted reference.
class Odd : public vx::ScriptObject
{
public:
    static inline vx::Ref<Peer> gElsewhere;

    static const vx::ScriptClass& StaticScriptClass()
    {
        static const vx::ScriptClass klass = [] {
            vx::ScriptClass made;
            made.name = "Odd";
            made.parent = &vx::ScriptObject::StaticScriptClass();
            made.instanceSize = sizeof(Odd);
            vx::FieldInfo& elsewhere = made.fields.emplace_back();
            elsewhere.name = "elsewhere";
            elsewhere.type = vx::TypeOf<vx::Ref<Peer>>();
            elsewhere.address = [](void*) -> void* { return &gElsewhere; };
            vx::FieldInfo& uncounted = made.fields.emplace_back();
            uncounted.name = "uncounted";
            uncounted.type = vx::TypeOf<vx::Ref<Peer>>();
            uncounted.address = [](void* self) -> void* { return &static_cast<Odd*>(static_cast<vx::ScriptObject*>(self))->uncounted; };
            vx::FieldInfo& self = made.fields.emplace_back();
            self.name = "self";
            self.type = vx::TypeOf<vx::Ref<Odd>>();
            self.address = [](void* odd) -> void* { return &static_cast<Odd*>(static_cast<vx::ScriptObject*>(odd))->self; };
            return made;
        }();
        return klass;
    }
    const vx::ScriptClass& GetScriptClass() const override { return StaticScriptClass(); }
    ~Odd() override { ++gDestroyed; }

    Peer* uncounted = nullptr;
    vx::Ref<Odd> self;
};

class CycleCollectorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Leftovers of other tests go first.
        vx::CollectCycles();
        gDestroyed = 0;
        gSeen.clear();
        m_LiveAtStart = vx::LiveScriptObjectCount();
    }
    void TearDown() override
    {
        Peer::gHeld = nullptr;
        Peer::gSaved = nullptr;
        Odd::gElsewhere = nullptr;
        vx::CollectCycles();
        EXPECT_EQ(m_LiveAtStart, vx::LiveScriptObjectCount()) << "objects outlive the test";
    }

    static vx::Ref<Peer> NewPeer(const char* name) { return vx::New<Peer>(name); }
    size_t Extra() const { return vx::LiveScriptObjectCount() - m_LiveAtStart; }

    size_t m_LiveAtStart = 0;
};

vx::Ref<vx::ScriptObject> gHandOff;
vx::Enumerator YieldHandOff() { co_yield std::exchange(gHandOff, nullptr); }

// Keep their object in a parameter and a local of the frame, or in a value
// stored in the frame, across their waits.
vx::Enumerator HoldInLocals(vx::Ref<vx::ScriptObject> held)
{
    vx::Ref<vx::ScriptObject> local = held;
    co_yield nullptr;
    co_yield nullptr;
    local = nullptr;
}
vx::Enumerator HoldInValue(vx::Ref<Peer> held)
{
    Holder value;
    value.peer = std::move(held);
    co_yield nullptr;
    value.weight = 1;
}

// One shape of cycle: build returns the objects that tests hold while they
// look, and how many objects the shape makes in all.
struct Shape
{
    const char* name;
    std::function<std::vector<vx::Ref<vx::ScriptObject>>()> build;
    size_t objects;
};

std::vector<Shape> Shapes()
{
    return {
        {"a behaviour whose field holds itself",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             a->other = a;
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         1},
        {"two objects that hold each other",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             vx::Ref<Peer> b = vx::New<Peer>("b");
             a->other = b;
             b->other = a;
             return std::vector<vx::Ref<vx::ScriptObject>>{a, b};
         },
         2},
        {"a list whose items hold their owner",
         [] {
             vx::Ref<Peer> owner = vx::New<Peer>("owner");
             owner->list = vx::New<vx::List<vx::Ref<Peer>>>();
             for (const char* item : {"x", "y", "z"})
             {
                 vx::Ref<Peer> entry = vx::New<Peer>(item);
                 entry->other = owner;
                 entry->label = vx::String(item);
                 owner->list->Add(entry);
             }
             return std::vector<vx::Ref<vx::ScriptObject>>{owner};
         },
         // owner, list, its array, three items, three labels
         9},
        {"an array that holds itself",
         [] {
             vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> array = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(3);
             (*array)[1] = array;
             return std::vector<vx::Ref<vx::ScriptObject>>{array};
         },
         1},
        {"a value type stored inline and in an array",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             vx::Ref<Peer> b = vx::New<Peer>("b");
             a->holder.peer = b;
             vx::Ref<vx::Array<Holder>> holders = vx::New<vx::Array<Holder>>(2);
             (*holders)[1].peer = a;
             b->any = holders;
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         3},
        {"a delegate whose target holds it",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             a->any = vx::New<vx::RuntimeDelegate>(a, Peer::StaticScriptClass().FindMethod("Poke", 0),
                                                   std::vector<const vx::ScriptClass*>{});
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         2},
        {"a boxed value that holds its holder",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             Holder value;
             value.peer = a;
             a->any = vx::New<vx::Boxed<Holder>>(value);
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         2},
        {"a member coroutine kept in a field of its object",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             a->routine = a->Wait();
             a->routine.MoveNext();
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         2},
        {"a coroutine that yielded its own holder",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             // Handed over through a static: only what it yielded holds it.
             gHandOff = a;
             a->routine = YieldHandOff();
             a->routine.MoveNext();
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         2},
        {"a coroutine whose parameter and local hold its holder",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             a->routine = HoldInLocals(a);
             a->routine.MoveNext();
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         2},
        {"a value in a coroutine's frame that holds its holder",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             a->routine = HoldInValue(a);
             a->routine.MoveNext();
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         2},
        {"a member coroutine whose local holds the peer that keeps it",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             vx::Ref<Peer> b = vx::New<Peer>("b");
             b->routine = a->KeepPeer(b);
             b->routine.MoveNext();
             return std::vector<vx::Ref<vx::ScriptObject>>{a, b};
         },
         3},
        {"an unregistered member that holds its object",
         [] {
             vx::Ref<Peer> a = vx::New<Peer>("a");
             a->hidden = a;
             return std::vector<vx::Ref<vx::ScriptObject>>{a};
         },
         1},
        {"an engine object's wrapper that keeps its own coroutine",
         [] {
             vx::Ref<Actor> actor = vx::New<Actor>();
             actor->routine = actor->Run();
             actor->routine.MoveNext();
             return std::vector<vx::Ref<vx::ScriptObject>>{actor};
         },
         2},
    };
}

TEST_F(CycleCollectorFixture, EachShapeOfCycleIsFreedOnceNothingOutsideHoldsIt)
{
    for (const Shape& shape : Shapes())
    {
        SCOPED_TRACE(shape.name);
        std::vector<vx::Ref<vx::ScriptObject>> held = shape.build();
        ASSERT_EQ(shape.objects, Extra());

        // Held from C++: nothing goes.
        vx::CycleCollection first = vx::CollectCycles();
        EXPECT_EQ(0u, first.freed);
        EXPECT_FALSE(first.refused);
        EXPECT_GE(first.examined, shape.objects);
        EXPECT_EQ(shape.objects, Extra());

        // Counting alone never frees them.
        gDestroyed = 0;
        held.clear();
        EXPECT_EQ(shape.objects, Extra());

        vx::CycleCollection second = vx::CollectCycles();
        EXPECT_EQ(shape.objects, second.freed);
        EXPECT_EQ(0u, Extra());
        EXPECT_FALSE(second.deferred);

        // Nothing is left for a second pass.
        EXPECT_EQ(0u, vx::CollectCycles().freed);
    }
}

TEST_F(CycleCollectorFixture, ACycleHeldFromOutsideStaysWithWhatItReaches)
{
    // a <-> b, b -> c (no cycle of its own); one way of holding a from
    // outside per case.
    struct Case
    {
        const char* name;
        std::function<void(const vx::Ref<Peer>& a)> hold;
        std::function<void()> release;
        // Garbage that the first collection frees beside the cycle.
        int otherGarbage = 0;
        // Whether the first collection frees the cycle with it.
        bool cycleGoesFirst = false;
    };
    uint32_t handle = 0;
    vx::Ref<Peer> outsider;
    Peer onStack("on the stack");
    const Case cases[] = {
        {"a static field", [](const vx::Ref<Peer>& a) { Peer::gHeld = a; }, [] { Peer::gHeld = nullptr; }},
        {"a strong handle", [&](const vx::Ref<Peer>& a) { handle = vx::GCHandleNew(a); },
         [&] { vx::GCHandleFree(handle); }},
        {"a C++ member of a live object", [&](const vx::Ref<Peer>& a) {
             outsider = vx::New<Peer>("outsider");
             outsider->hidden = a;
         },
         [&] { outsider = nullptr; }},
        {"a native list of a garbage object", [&](const vx::Ref<Peer>& a) {
             vx::Ref<Peer> loop = vx::New<Peer>("loop");
             loop->other = loop;
             loop->native.push_back(a);
         },
         // The holder goes and with it the hold.
         [] {}, 1},
        {"an unregistered member of a garbage object", [&](const vx::Ref<Peer>& a) {
             vx::Ref<Peer> loop = vx::New<Peer>("loop");
             loop->other = loop;
             loop->hidden = a;
         },
         // Seen: holder and cycle are one garbage.
         [] {}, 1, true},
        {"an object outside counting", [&](const vx::Ref<Peer>& a) { onStack.other = a; },
         [&] { onStack.other = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gDestroyed = 0;
        {
            vx::Ref<Peer> a = NewPeer("a");
            vx::Ref<Peer> b = NewPeer("b");
            a->other = b;
            b->other = a;
            b->any = NewPeer("c");
            c.hold(a);
        }
        const int first = c.otherGarbage + (c.cycleGoesFirst ? 3 : 0);
        EXPECT_EQ(size_t(first), vx::CollectCycles().freed);
        ASSERT_EQ(first, gDestroyed);
        c.release();
        gDestroyed = 0;
        // What the collection kept is whole: the cycle collects now.
        const int second = c.cycleGoesFirst ? 0 : 3;
        EXPECT_EQ(size_t(second), vx::CollectCycles().freed);
        EXPECT_EQ(second, gDestroyed);
        // Only the object on the stack is left.
        EXPECT_EQ(1u, Extra());
    }
}

TEST_F(CycleCollectorFixture, DestructorsSeeNullWhereTheyHeldACollectedPeer)
{
    vx::Ref<Peer> keep = NewPeer("kept");
    {
        vx::Ref<Peer> a = NewPeer("a");
        vx::Ref<Peer> b = NewPeer("b");
        a->other = b;
        b->other = a;
        a->label = vx::String("label of a");
        // Each reaches for its peer and tries to keep it; a also hands on
        // what it holds in C++.
        auto touch = [](Peer& self) {
            gSeen.push_back(self.name + (self.other.IsNull() ? " saw no peer" : " saw " + self.other->name));
            if (!self.other.IsNull())
                Peer::gSaved = self.other;
            if (!self.native.empty())
                Peer::gSaved = self.native.front();
            // A string holds nothing, so it is never cut away.
            if (!self.label.IsNull())
                gSeen.push_back(self.label.ToUTF8());
        };
        a->onDestroy = touch;
        b->onDestroy = touch;
        a->native.push_back(keep);
    }
    keep = nullptr;
    // a, b and a's label.
    EXPECT_EQ(3u, vx::CollectCycles().freed);
    std::sort(gSeen.begin(), gSeen.end());
    EXPECT_EQ((std::vector<std::string>{"a saw no peer", "b saw no peer", "label of a"}), gSeen);
    EXPECT_EQ(2, gDestroyed);
    // What a destructor kept of its C++ members lives on, whole.
    ASSERT_FALSE(Peer::gSaved.IsNull());
    EXPECT_EQ("kept", vx::RefCast<Peer>(Peer::gSaved)->name);
}

TEST_F(CycleCollectorFixture, ADestructorThatDropsAnotherCycleMidwayLeavesNothingDangling)
{
    // x's destructor lets go of a second cycle that only it held in C++,
    // and asks for a collection itself.
    vx::Ref<Peer> y = NewPeer("y");
    vx::Ref<Peer> z = NewPeer("z");
    y->other = z;
    z->other = y;
    {
        vx::Ref<Peer> x = NewPeer("x");
        x->other = x;
        x->native.push_back(y);
        x->onDestroy = [](Peer& self) {
            self.native.clear();
            vx::CollectCycles();
        };
    }
    y = nullptr;
    z = nullptr;
    // y and z are held from x's native list, where the collector cannot
    // see.
    EXPECT_EQ(1u, vx::CollectCycles().freed);
    EXPECT_EQ(1, gDestroyed);
    EXPECT_EQ(2u, vx::CollectCycles().freed);
    EXPECT_EQ(0u, Extra());
}

TEST_F(CycleCollectorFixture, OddRegistrationsNeverFreeWhatIsHeldOutside)
{
    // A good cycle beside each odd object, to see which collections go on.
    auto goodCycle = [] {
        vx::Ref<Peer> g = vx::New<Peer>("good");
        g->other = g;
    };

    // The field that lies outside the object is the static's own
    // reference: a and b stay, the odd object itself and the good cycle go.
    {
        vx::Ref<Peer> a = NewPeer("a");
        vx::Ref<Peer> b = NewPeer("b");
        a->other = b;
        b->other = a;
        Odd::gElsewhere = a;
        vx::Ref<Odd> odd = vx::New<Odd>();
        odd->self = odd;
    }
    goodCycle();
    EXPECT_EQ(2u, vx::CollectCycles().freed);
    EXPECT_EQ(2, gDestroyed);
    ASSERT_FALSE(Odd::gElsewhere.IsNull());
    EXPECT_EQ("b", Odd::gElsewhere->other->name);
    Odd::gElsewhere = nullptr;
    EXPECT_EQ(2u, vx::CollectCycles().freed);

    // Two plain pointers claimed as counted references make more
    // references than the object has: the collection frees nothing, not
    // even the good cycle.
    gDestroyed = 0;
    vx::Ref<Peer> pointed = NewPeer("pointed");
    vx::Ref<Odd> first = vx::New<Odd>();
    vx::Ref<Odd> second = vx::New<Odd>();
    first->uncounted = pointed.Get();
    second->uncounted = pointed.Get();
    goodCycle();
    const vx::CycleCollection refused = vx::CollectCycles();
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(0u, refused.freed);
    EXPECT_EQ(0, gDestroyed);
    EXPECT_EQ("pointed", pointed->name);

    // Mended, the next collection goes ahead.
    first->uncounted = nullptr;
    second->uncounted = nullptr;
    const vx::CycleCollection mended = vx::CollectCycles();
    EXPECT_FALSE(mended.refused);
    EXPECT_EQ(1u, mended.freed);
}

TEST_F(CycleCollectorFixture, CollectionInsideAScriptCallWaitsForTheCallToEnd)
{
    const vx::MethodInfo* collectNow = Peer::StaticScriptClass().FindMethod("CollectNow", 0);
    ASSERT_NE(nullptr, collectNow);
    struct Case
    {
        const char* name;
        bool engineScope;  // the engine's call opens a release scope, as behaviours' calls do
        size_t freedWhenTheCallEnds;
    };
    const Case cases[] = {
        {"an engine call with a release scope", true, 2},
        {"a bare script call", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gDestroyed = 0;
        Peer* caller = nullptr;
        {
            vx::Ref<Peer> a = NewPeer("a");
            vx::Ref<Peer> b = NewPeer("b");
            a->other = b;
            b->other = a;
            b->pokes = 7;
            caller = a.Get();
        }
        // Only the cycle holds a now; the call up the stack uses it.
        {
            std::optional<vx::ReleaseScope> scope;
            if (c.engineScope)
                scope.emplace();
            collectNow->invoke(*collectNow, caller, vx::InvokeArguments{});
            EXPECT_TRUE(caller->lastCollection.deferred);
            EXPECT_EQ(7, caller->peerPokesAfterCollect);
            EXPECT_EQ(0, gDestroyed);
        }
        EXPECT_EQ(int(c.freedWhenTheCallEnds), gDestroyed);
        vx::CollectCycles();
        EXPECT_EQ(2, gDestroyed);
        EXPECT_EQ(0u, Extra());
    }
}

TEST_F(CycleCollectorFixture, TenThousandObjectsInCyclesAllGo)
{
    constexpr int kObjects = 10000;
    {
        // One ring through every object, rings of ten inside it, and a
        // chain of items that each hold their owner.
        std::vector<vx::Ref<Peer>> peers;
        peers.reserve(kObjects);
        for (int i = 0; i < kObjects; ++i)
            peers.push_back(vx::New<Peer>());
        for (int i = 0; i < kObjects; ++i)
        {
            peers[size_t(i)]->other = peers[size_t((i + 1) % kObjects)];
            peers[size_t(i)]->holder.peer = peers[size_t(i / 10 * 10 + (i + 1) % 10)];
            peers[size_t(i)]->any = peers[0];
        }
    }
    ASSERT_EQ(size_t(kObjects), Extra());
    const vx::CycleCollection result = vx::CollectCycles();
    EXPECT_EQ(size_t(kObjects), result.freed);
    EXPECT_EQ(kObjects, gDestroyed);

    // Again in the same process, after the clean-up.
    {
        vx::Ref<Peer> head = NewPeer("head");
        vx::Ref<Peer> tail = head;
        for (int i = 1; i < kObjects; ++i)
        {
            vx::Ref<Peer> next = vx::New<Peer>();
            next->any = head;  // each link holds the head
            tail->other = next;
            tail = next;
        }
    }
    EXPECT_EQ(size_t(kObjects), vx::CollectCycles().freed);
    EXPECT_EQ(0u, Extra());
}

// Cycles through what coroutine frames and unregistered members hold, made
// and dropped by the ten thousand: the live object count comes back to
// where it started, and what a live object still holds that way stays.
TEST_F(CycleCollectorFixture, TenThousandCyclesThroughCoroutineLocalsAllGo)
{
    constexpr int kCycles = 10000;
    vx::Ref<Peer> kept = NewPeer("kept");
    const size_t before = vx::LiveScriptObjectCount();
    size_t made = 0;
    for (int i = 0; i < kCycles; ++i)
    {
        vx::Ref<Peer> a = vx::New<Peer>();
        switch (i % 4)
        {
        case 0:
            a->routine = HoldInLocals(a);
            made += 2;
            break;
        case 1:
            a->routine = HoldInValue(a);
            made += 2;
            break;
        case 2:
        {
            vx::Ref<Peer> b = vx::New<Peer>();
            b->routine = a->KeepPeer(b);
            a = b;
            made += 3;
            break;
        }
        default:
            a->hidden = a;
            made += 1;
            continue;
        }
        a->routine.MoveNext();
    }
    // A live object that keeps another through its own coroutine's local.
    kept->routine = kept->KeepPeer(NewPeer("through the frame"));
    kept->routine.MoveNext();
    made += 2;
    ASSERT_EQ(before + made, vx::LiveScriptObjectCount());
    const vx::CycleCollection result = vx::CollectCycles();
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(made - 2, result.freed);
    EXPECT_EQ(before + 2, vx::LiveScriptObjectCount());
    // Its coroutine goes on with what it keeps; let go, it is a cycle of
    // its own through the frame.
    EXPECT_TRUE(kept->routine.MoveNext());
    kept = nullptr;
    EXPECT_EQ(3u, vx::CollectCycles().freed);
    EXPECT_EQ(before - 1, vx::LiveScriptObjectCount());
}

// A run keeps its lists' room for the next; what a large run found must not
// reach a smaller one after it.
TEST_F(CycleCollectorFixture, ALaterSmallerRunSeesOnlyItsOwnObjects)
{
    {
        std::vector<vx::Ref<Peer>> ring;
        for (int i = 0; i < 1000; ++i)
            ring.push_back(vx::New<Peer>());
        for (size_t i = 0; i < ring.size(); ++i)
            ring[i]->other = ring[(i + 1) % ring.size()];
    }
    ASSERT_EQ(1000u, vx::CollectCycles().freed);

    {
        vx::Ref<Peer> a = NewPeer("a");
        vx::Ref<Peer> b = NewPeer("b");
        a->other = b;
        b->other = a;
        Peer::gHeld = a;
    }
    const vx::CycleCollection held = vx::CollectCycles();
    EXPECT_EQ(0u, held.freed);
    EXPECT_FALSE(held.refused);
    EXPECT_LE(held.examined, vx::LiveScriptObjectCount());
    EXPECT_EQ(1000, gDestroyed);

    Peer::gHeld = nullptr;
    EXPECT_EQ(2u, vx::CollectCycles().freed);
    EXPECT_EQ(1002, gDestroyed);
    EXPECT_EQ(0u, Extra());
}

// Objects at the managed heap's largest block and just past it, each with
// an unregistered member at its very end and a registered one at its
// start. Inside the heap both are seen and the cycle through the last
// word of the block goes; past it (the global heap's block) only the
// registered member is seen: a cycle through it goes, one through the
// unregistered member stays, as what the runtime cannot see must.
template <size_t kBytes>
struct Sized : vx::ScriptObject
{
    vx::Ref<vx::ScriptObject> registered;
    char filler[kBytes - sizeof(vx::ScriptObject) - 2 * sizeof(vx::Ref<vx::ScriptObject>)] = {};
    vx::Ref<vx::ScriptObject> hidden;

    static const vx::ScriptClass& StaticScriptClass()
    {
        static const vx::ScriptClass klass = [] {
            vx::ScriptClass made;
            made.name = "Sized";
            made.parent = &vx::ScriptObject::StaticScriptClass();
            made.instanceSize = sizeof(Sized);
            vx::FieldInfo& field = made.fields.emplace_back();
            field.name = "registered";
            field.type = vx::TypeOf<vx::Ref<vx::ScriptObject>>();
            field.address = [](void* self) -> void* {
                return &static_cast<Sized*>(static_cast<vx::ScriptObject*>(self))->registered;
            };
            return made;
        }();
        return klass;
    }
    const vx::ScriptClass& GetScriptClass() const override { return StaticScriptClass(); }
    ~Sized() override { ++gDestroyed; }
};

TEST_F(CycleCollectorFixture, ObjectsAtTheLargestBlockAndPastItAreSeenAsFarAsTheirMemoryIs)
{
    using AtLimit = Sized<size_t(1) << 20>;
    using PastLimit = Sized<(size_t(1) << 20) + 16>;
    static_assert(sizeof(AtLimit) == size_t(1) << 20 && sizeof(PastLimit) == (size_t(1) << 20) + 16);
    {
        vx::Ref<AtLimit> throughHidden = vx::New<AtLimit>();
        throughHidden->hidden = throughHidden;
        vx::Ref<AtLimit> throughRegistered = vx::New<AtLimit>();
        throughRegistered->registered = throughRegistered;
        vx::Ref<PastLimit> pastThroughRegistered = vx::New<PastLimit>();
        pastThroughRegistered->registered = pastThroughRegistered;
    }
    vx::Ref<PastLimit> pastThroughHidden = vx::New<PastLimit>();
    pastThroughHidden->hidden = pastThroughHidden;
    PastLimit* unseen = pastThroughHidden.Get();
    pastThroughHidden = nullptr;
    const vx::CycleCollection result = vx::CollectCycles();
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(3u, result.freed);
    EXPECT_EQ(3, gDestroyed);
    EXPECT_EQ(1u, Extra());
    // The test lets the one the runtime could not see go itself.
    vx::Ref<vx::ScriptObject> cut = std::move(unseen->hidden);
    cut = nullptr;
    EXPECT_EQ(4, gDestroyed);
    EXPECT_EQ(0u, Extra());
}

TEST_F(CycleCollectorFixture, ObjectsMadeAndDroppedOnSeveralThreadsKeepTheListWhole)
{
    // Loading threads make and drop script objects beside the main thread;
    // the list of objects must come out whole for the next collection.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            std::vector<vx::Ref<Peer>> kept;
            for (int i = 0; i < kPerThread; ++i)
            {
                kept.push_back(vx::New<Peer>());
                if (i % 3 == 0)
                    kept.erase(kept.begin() + (i % int(kept.size())));
            }
            // A cycle left behind for the main thread.
            kept.back()->other = kept.back();
        });
    size_t largest = 0;
    for (int i = 0; i < 100; ++i)
        largest = std::max(largest, Extra());
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(largest, size_t(kThreads * kPerThread));
    EXPECT_EQ(size_t(kThreads), Extra());
    EXPECT_EQ(size_t(kThreads), vx::CollectCycles().freed);
    EXPECT_EQ(0u, Extra());
}
}
