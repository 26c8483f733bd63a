// The reachability walk: what it follows, what it reports, cycles, batches
// and statics.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/HeapWalk.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptStack.h"

namespace HeapWalkTest
{
// Slot names Node before it is defined, and Node then holds a Slot by value, so Slot has to come
// first.
class Node;

// A value type that holds a reference inline.
struct Slot
{
    VX_SCRIPT_STRUCT(Slot)
    vx::Ref<Node> node;
    // A plain number beside the reference, so the struct mixes fields that lead somewhere with one
    // that does not.
    int32_t weight = 0;
};

// Its fields each hold references in a different way, so one root type can serve every case of the
// walk. Nodes themselves are not reported; only objects of the filter class Marked are.
class Node : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Node, vx::ScriptObject)
    void Poke() {}

    vx::Ref<Node> next;
    vx::Ref<vx::Array<vx::Ref<Node>>> children;
    vx::Ref<vx::List<vx::Ref<Node>>> list;
    // Typed as the base class so that it can hold a stack, a box or a delegate as well as a node.
    vx::Ref<vx::ScriptObject> any;
    Slot slot;
    vx::Ref<vx::Array<Slot>> slots;
    vx::Enumerator routine;
    vx::String label;
    // Not registered: seen through the managed heap all the same.
    vx::Ref<Node> hidden;
    // In a native container's buffer, which the object does not own in the
    // managed heap: the walk cannot see it.
    std::vector<vx::Ref<Node>> native;

    // Statics outlive a test, so whatever is left in them stays alive and is a root for later
    // walks. The fixture clears both.
    static inline vx::Ref<Node> gHeld;
    static inline Slot gSlot;
};

// The class the walks below report.
class Marked : public Node
{
    // Adds no fields, so a Marked differs from a Node only by its class, which is what the filter
    // looks at.
    VX_SCRIPT_CLASS(Marked, Node)
};

VX_REGISTER_CLASS(Slot, "Walk", "HeapWalkTests.dll")
{
    VX_FIELD(node);
    VX_FIELD(weight);
}
VX_REGISTER_CLASS(Node, "Walk", "HeapWalkTests.dll")
{
    // The only method registered here, so it is methods[0], which the delegate case below takes by
    // index.
    VX_METHOD(Poke);
    VX_FIELD(next);
    VX_FIELD(children);
    VX_FIELD(list);
    VX_FIELD(any);
    VX_FIELD(slot);
    VX_FIELD(slots);
    VX_FIELD(routine);
    VX_FIELD(label);
    // Registered like the instance fields, which is how a walk from the statics finds these two.
    VX_FIELD(gHeld);
    VX_FIELD(gSlot);
}
VX_REGISTER_CLASS(Marked, "Walk", "HeapWalkTests.dll") {}

// A free function, so its frame holds the argument but no object of its own. Given null, it leads
// nowhere.
vx::Enumerator YieldOnce(vx::Ref<vx::ScriptObject> object) { co_yield object; }

// Keeps the object in a local of its frame across its one wait, yielding
// nothing.
vx::Enumerator KeepLocally(vx::Ref<vx::ScriptObject> object)
{
    // The move empties the parameter, so after the first step the local is the coroutine's only
    // hold on the object. Since null is yielded, the object cannot be found through the current
    // value either.
    vx::Ref<vx::ScriptObject> kept = std::move(object);
    co_yield nullptr;
    kept = nullptr;
}

// Runs walks and records the batches they report.
struct Recorder
{
    // Kept apart rather than merged, so that a test can check the size of each batch.
    std::vector<std::vector<vx::ScriptObject*>> batches;

    // Static because the walk takes a plain function and a void pointer; self must be the Recorder
    // passed along with it. The pointers are copied, so the record does not depend on the array
    // after the call.
    static void Record(vx::ScriptObject* const* objects, int count, void* self)
    {
        static_cast<Recorder*>(self)->batches.emplace_back(objects, objects + count);
    }
    // A multiset, so an object reported twice shows up as a mismatch instead of being merged away.
    std::multiset<vx::ScriptObject*> All() const
    {
        std::multiset<vx::ScriptObject*> all;
        for (const auto& batch : batches)
            all.insert(batch.begin(), batch.end());
        return all;
    }
};

// Builds a new walk each time, because a walk remembers what it has visited. The pointers returned
// own nothing, so the caller must keep the objects alive while comparing them.
std::multiset<vx::ScriptObject*> ReportedFrom(vx::ScriptObject* root)
{
    Recorder recorder;
    vx::HeapWalk walk(&Marked::StaticScriptClass(), 16, &Recorder::Record, &recorder);
    walk.FromRoot(root);
    return recorder.All();
}

class HeapWalkFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Node::gHeld = nullptr;
        Node::gSlot = Slot();
    }
};

TEST_F(HeapWalkFixture, FollowsEveryKindOfRegisteredReference)
{
    // Each case hangs one marked object (and an unmarked one that leads
    // nowhere) off a root in one way.
    struct Case
    {
        const char* name;
        // Receives a fresh root and target and links them in the one way under test; reached says
        // whether the walk should then find the target.
        std::function<void(Node& root, const vx::Ref<Marked>& target)> attach;
        bool reached;
    };
    const Case cases[] = {
        {"field", [](Node& root, const vx::Ref<Marked>& target) { root.next = target; }, true},
        {"two fields deep",
         [](Node& root, const vx::Ref<Marked>& target) {
             root.next = vx::New<Node>();
             root.next->next = target;
         },
         true},
        {"array element",
         [](Node& root, const vx::Ref<Marked>& target) {
             // The target sits in the last of three elements, so the walk has to get past two
             // nulls.
             root.children = vx::New<vx::Array<vx::Ref<Node>>>(3);
             (*root.children)[2] = target;
         },
         true},
        {"list item",
         [](Node& root, const vx::Ref<Marked>& target) {
             root.list = vx::New<vx::List<vx::Ref<Node>>>();
             // An unmarked item comes first, so the walk must go on past an item that it does not
             // report.
             root.list->Add(vx::New<Node>());
             root.list->Add(target);
         },
         true},
        {"object field", [](Node& root, const vx::Ref<Marked>& target) { root.any = target; }, true},
        {"stack element",
         [](Node& root, const vx::Ref<Marked>& target) {
             vx::Ref<vx::Stack> stack = vx::New<vx::Stack>();
             // Pushed first, so the target lies beneath the unmarked node and not on top.
             stack->Push(target);
             stack->Push(vx::New<Node>());
             root.any = stack;
         },
         true},
        {"inline value type", [](Node& root, const vx::Ref<Marked>& target) { root.slot.node = target; }, true},
        {"array of value types",
         [](Node& root, const vx::Ref<Marked>& target) {
             root.slots = vx::New<vx::Array<Slot>>(2);
             (*root.slots)[1].node = target;
         },
         true},
        {"boxed value type",
         [](Node& root, const vx::Ref<Marked>& target) {
             Slot slot;
             slot.node = target;
             // Boxes the struct, so the target is reached through a reference inside the box and
             // not through a field of the root.
             root.any = vx::ToObject(slot);
         },
         true},
        {"what a coroutine yielded",
         [](Node& root, const vx::Ref<Marked>& target) {
             root.routine = YieldOnce(target);
             // Runs to the yield, which makes the target the coroutine's current value.
             root.routine.MoveNext();
         },
         true},
        {"a delegate's target",
         [](Node& root, const vx::Ref<Marked>& target) {
             root.any = vx::New<vx::RuntimeDelegate>(target, &Node::StaticScriptClass().methods[0],
                                                     std::vector<const vx::ScriptClass*>());
         },
         true},
        {"an unregistered member", [](Node& root, const vx::Ref<Marked>& target) { root.hidden = target; }, true},
        {"a coroutine's local",
         [](Node& root, const vx::Ref<Marked>& target) {
             root.routine = KeepLocally(target);
             // Without this step the body would not have started, and the object would still be in
             // the parameter, not in the local.
             root.routine.MoveNext();
         },
         true},
        {"a native list", [](Node& root, const vx::Ref<Marked>& target) { root.native.push_back(target); }, false},
        {"nothing", [](Node&, const vx::Ref<Marked>&) {}, false},
    };
    for (const Case& c : cases)
    {
        vx::Ref<Node> root = vx::New<Node>();
        // This local keeps the target alive in every case. Where nothing is reported, the cause is
        // that the walk cannot reach the target, not that it was freed.
        vx::Ref<Marked> target = vx::New<Marked>();
        c.attach(*root, target);
        const std::multiset<vx::ScriptObject*> reported = ReportedFrom(root.Get());
        // Exactly one entry or none, so a second report of the same target fails too.
        const std::multiset<vx::ScriptObject*> expected =
            c.reached ? std::multiset<vx::ScriptObject*>{target.Get()} : std::multiset<vx::ScriptObject*>{};
        EXPECT_EQ(expected, reported) << c.name;
    }
}

TEST_F(HeapWalkFixture, AMemberCoroutineReachesItsObject)
{
    vx::Ref<Node> root = vx::New<Node>();
    root->routine = YieldOnce(nullptr);
    // The root is an unmarked node and the coroutine holds only null, so there is nothing to
    // report.
    EXPECT_TRUE(ReportedFrom(root.Get()).empty());

    // Has no class declaration of its own, so it uses the script class inherited from Marked and
    // passes the filter.
    struct Walker : Marked
    {
        vx::Enumerator Steps() { co_yield nullptr; }
    };
    vx::Ref<Walker> walker = vx::New<Walker>();
    root->routine = walker->Steps();
    walker = nullptr;  // only the coroutine holds it now
    // Only the count is checked, since the test gave up its own pointer to the walker.
    EXPECT_EQ(1u, ReportedFrom(root.Get()).size());
}

TEST_F(HeapWalkFixture, CyclesAreWalkedOnceAndEachObjectIsReportedOnce)
{
    // root -> a -> b -> a, and b, a's array and the root all lead to one marked object.
    vx::Ref<Node> root = vx::New<Node>();
    vx::Ref<Marked> a = vx::New<Marked>();
    vx::Ref<Node> b = vx::New<Node>();
    vx::Ref<Marked> shared = vx::New<Marked>();
    root->next = a;
    root->any = shared;
    a->next = b;
    b->next = a;
    b->any = shared;
    a->children = vx::New<vx::Array<vx::Ref<Node>>>(2);
    (*a->children)[0] = shared;
    (*a->children)[1] = root;

    Recorder recorder;
    vx::HeapWalk walk(&Marked::StaticScriptClass(), 16, &Recorder::Record, &recorder);
    walk.FromRoot(root.Get());
    // Object a is reached from both the root and b, and shared in three ways, yet each appears
    // once. The root and b are walked but not reported, as they are plain nodes.
    EXPECT_EQ((std::multiset<vx::ScriptObject*>{a.Get(), shared.Get()}), recorder.All());
    EXPECT_EQ(5u, walk.VisitedCount());  // root, a, b, shared, the array

    // A second root into the same graph adds nothing.
    recorder.batches.clear();
    // Works because the walk keeps its visited set between calls; a new walk from b would report a
    // and shared again.
    walk.FromRoot(b.Get());
    EXPECT_TRUE(recorder.batches.empty());

    // Let go, the graph is a cycle that only the collector frees: root, a,
    // b, shared and the array.
    root = nullptr;
    // Every outside reference has to go before collecting, because a single one left would keep
    // the whole graph reachable.
    a = nullptr;
    b = nullptr;
    shared = nullptr;
    EXPECT_EQ(5u, vx::CollectCycles().freed);
}

TEST_F(HeapWalkFixture, ReportsInBatchesNoLargerThanTheCapacity)
{
    // Five marked objects at a capacity of two need at least three batches. How they are split is
    // left open; only the limit and the total are checked.
    vx::Ref<Node> root = vx::New<Node>();
    root->children = vx::New<vx::Array<vx::Ref<Node>>>(5);
    for (int i = 0; i < 5; ++i)
        (*root->children)[i] = vx::New<Marked>();

    Recorder recorder;
    vx::HeapWalk walk(&Marked::StaticScriptClass(), 2, &Recorder::Record, &recorder);
    walk.FromRoot(root.Get());
    size_t total = 0;
    for (const auto& batch : recorder.batches)
    {
        EXPECT_LE(batch.size(), 2u);
        // A batch callback with no objects in it would count as a failure.
        EXPECT_FALSE(batch.empty());
        total += batch.size();
    }
    EXPECT_EQ(5u, total);
    EXPECT_EQ(5u, recorder.All().size());
    // Five distinct pointers rule out one object being reported twice while another is missed.
    std::set<vx::ScriptObject*> distinct;
    for (vx::ScriptObject* object : recorder.All())
        distinct.insert(object);
    EXPECT_EQ(5u, distinct.size());
}

TEST_F(HeapWalkFixture, StaticFieldsAreRoots)
{
    vx::Ref<Marked> held = vx::New<Marked>();
    vx::Ref<Marked> inSlot = vx::New<Marked>();
    vx::Ref<Marked> behindHeld = vx::New<Marked>();
    Node::gHeld = held;
    // Reachable only through held, which shows that the walk follows statics onward and does not
    // just list what they hold.
    held->next = behindHeld;
    // The reference is inside a static struct, so the walk has to look into the value to find it.
    Node::gSlot.node = inSlot;

    Recorder recorder;
    vx::HeapWalk walk(&Marked::StaticScriptClass(), 16, &Recorder::Record, &recorder);
    walk.FromStatics();
    EXPECT_EQ((std::multiset<vx::ScriptObject*>{held.Get(), inSlot.Get(), behindHeld.Get()}), recorder.All());

    Node::gHeld = nullptr;
    Node::gSlot = Slot();
    Recorder after;
    // A second walk is needed because the first would skip these objects as already visited, and
    // its silence would prove nothing.
    vx::HeapWalk second(&Marked::StaticScriptClass(), 16, &Recorder::Record, &after);
    second.FromStatics();
    EXPECT_TRUE(after.All().empty());
}

TEST_F(HeapWalkFixture, WithoutAFilterClassNothingIsReported)
{
    vx::Ref<Node> root = vx::New<Node>();
    // Would be reported under the Marked filter, so an empty result is due to the null filter
    // alone.
    root->next = vx::New<Marked>();
    Recorder recorder;
    vx::HeapWalk walk(nullptr, 4, &Recorder::Record, &recorder);
    walk.FromRoot(root.Get());
    // A null root is accepted and adds nothing to the count.
    walk.FromRoot(nullptr);
    EXPECT_TRUE(recorder.batches.empty());
    // Root and next are still visited: without a filter the walk does its work but reports
    // nothing.
    EXPECT_EQ(2u, walk.VisitedCount());
}

TEST_F(HeapWalkFixture, ALongChainDoesNotExhaustTheStack)
{
    // Long enough that a walk recursing once per link would need 200000 nested calls.
    const int length = 200000;
    vx::Ref<Node> head = vx::New<Node>();
    // A raw pointer is enough, because each node is held by the link before it and the first by
    // head.
    Node* tail = head.Get();
    for (int i = 0; i < length; ++i)
    {
        tail->next = vx::New<Node>();
        tail = tail->next.Get();
    }
    vx::Ref<Marked> end = vx::New<Marked>();
    // The only marked object is at the far end, so finding it proves that the whole chain was
    // walked.
    tail->next = end;

    EXPECT_EQ((std::multiset<vx::ScriptObject*>{end.Get()}), ReportedFrom(head.Get()));

    // Let go from the front, one link at a time (freeing the chain through
    // its own references would recurse as deep as it is long).
    while (head)
        head = vx::Ref<Node>(head->next);
}
}
