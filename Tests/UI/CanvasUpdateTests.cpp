// The UI library's rebuild queues: the indexed set and the object pool as
// tables, then the canvas update registry's run (phase order, depth order,
// re-entry from inside rebuilds, dead and failing elements).
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Canvas.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/CanvasListPool.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/LayoutRebuilder.h"
#include "UI/Controls/IndexedSet.h"
#include "UI/Controls/Misc.h"
#include "UI/Controls/ObjectPool.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
// Feeds test elements and plain objects to the UI library's containers and its update registry. A
// queued element writes a note in each phase it is rebuilt in, Run makes the registry work through
// both queues, and TakeNotes hands over the notes, so one string shows which elements ran, in
// which phase and in what order. The registry outlives a single test, which is why the fixture
// runs it empty before and after. The phase names are indexed by the value of CanvasUpdate and
// must keep its order.
const char* const kPhaseNames[] = {"pre", "layout", "post", "render", "late"};

// A queued element on a game object: notes "<tag> <phase>" on each
// rebuild and then runs the test's reaction, if any.
class QueuedElement : public ES::UIBehaviour, public UIC::ICanvasElement
{
    VX_SCRIPT_CLASS(QueuedElement, ES::UIBehaviour)

    std::string tag;
    // A plain function pointer, so the reactions are lambdas without captures: what they need
    // reaches them through self or through Other().
    void (*reaction)(QueuedElement& self, UIC::CanvasUpdate phase) = nullptr;

    void Rebuild(UIC::CanvasUpdate executing) override
    {
        // The note is written before the reaction runs, so it stands even when the reaction throws
        // or destroys the element.
        Notes().push_back(tag + " " + kPhaseNames[static_cast<int>(executing)]);
        if (reaction)
            reaction(*this, executing);
    }
    vx::Ref<VE::Transform> get_transform() override { return VE::Component::get_transform(); }
    bool IsDestroyed() override { return ES::UIBehaviour::IsDestroyed(); }
    // Appears in the registry's refusal messages, for tag a as "element a", and the log checks
    // below depend on that wording.
    vx::String ToString() { return vx::String(("element " + tag).c_str()); }
};

// A plain element whose sameness is its key, as two rebuilders of one
// layout root are one element.
class KeyedElement : public vx::ScriptObject, public UIC::ICanvasElement
{
    VX_SCRIPT_CLASS(KeyedElement, vx::ScriptObject)

    int key = 0;
    void Rebuild(UIC::CanvasUpdate executing) override
    {
        Notes().push_back("key" + std::to_string(key) + " " + kPhaseNames[static_cast<int>(executing)]);
    }
    // Without a transform the element has no place in the hierarchy to be sorted by, so the test
    // that uses it accepts either order.
    vx::Ref<VE::Transform> get_transform() override { return nullptr; }
    bool IsDestroyed() override { return false; }
    bool CanvasElementEquals(const UIC::ICanvasElement& other) const override
    {
        // An element of another class gives a null pointer here and counts as different.
        const KeyedElement* keyed = dynamic_cast<const KeyedElement*>(&other);
        return keyed != nullptr && keyed->key == key;
    }
    // Equal keys must give equal hashes, or a hashed lookup would miss an element that compares as
    // the same.
    size_t CanvasElementHash() const override { return static_cast<size_t>(key); }
};

class PooledThing : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(PooledThing, vx::ScriptObject)
    int uses = 0;
};
}
VX_REGISTER_CLASS(QueuedElement, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(ToString);
}
VX_REGISTER_CLASS(KeyedElement, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(PooledThing, "UIEventTests", "UILibraryTests.dll") {}

namespace
{
using Thing = vx::Ref<PooledThing>;
using ThingSet = UIC::IndexedSet<Thing>;

std::string Order(const ThingSet& set, const std::vector<Thing>& names)
{
    std::string order;
    // Writes the set as letters, A for names[0]. An item that is not in names adds nothing, so the
    // string can be shorter than the set.
    for (int32_t i = 0; i < set.Count(); ++i)
        for (size_t n = 0; n < names.size(); ++n)
            if (set[i].Get() == names[n].Get())
                order += static_cast<char>('A' + n);
    return order;
}

TEST(UIIndexedSetTest, EditsAsTables)
{
    struct Case
    {
        const char* name;
        void (*edit)(ThingSet& set, const std::vector<Thing>& t);
        const char* order;
    };
    // The edits start from A, B, C. Removing A moves C into its place, which gives CB and not BC,
    // so a removal does not keep the order.
    const Case cases[] = {
        {"remove the first moves the last into its place", [](ThingSet& s, auto& t) { s.Remove(t[0]); }, "CB"},
        {"remove the last keeps the rest", [](ThingSet& s, auto& t) { s.Remove(t[2]); }, "AB"},
        {"a second add changes nothing", [](ThingSet& s, auto& t) { s.Add(t[1]); }, "ABC"},
        {"remove all of them", [](ThingSet& s, auto&) { s.RemoveAll([](const Thing&) { return true; }); }, ""},
        {"remove A and C", [](ThingSet& s, auto& t) {
             s.RemoveAll([&](const Thing& x) { return x.Get() == t[0].Get() || x.Get() == t[2].Get(); });
         }, "B"},
        {"set index 1 to D", [](ThingSet& s, auto& t) { s.Set(1, t[3]); }, "ADC"},
        {"sort backwards", [](ThingSet& s, auto& t) {
             s.Sort([&](const Thing& x, const Thing& y) {
                 // Ranks A as 2, B as 1 and C as 0. The difference is negative when x goes first,
                 // so the lowest rank leads and the result is CBA.
                 auto rank = [&](const Thing& v) { return v.Get() == t[0].Get() ? 2 : v.Get() == t[1].Get() ? 1 : 0; };
                 return rank(x) - rank(y);
             });
         }, "CBA"},
        {"clear", [](ThingSet& s, auto&) { s.Clear(); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fourth object is not added to the set: it is the D of the Set case, and in the other
        // cases a thing the set must not know.
        std::vector<Thing> t = {vx::New<PooledThing>(), vx::New<PooledThing>(), vx::New<PooledThing>(),
                                vx::New<PooledThing>()};
        ThingSet set;
        set.Add(t[0]);
        set.Add(t[1]);
        set.Add(t[2]);
        c.edit(set, t);
        const std::string order = Order(set, t);
        EXPECT_EQ(c.order, order);
        // The dictionary agrees with the list, and holds nothing else.
        for (int32_t i = 0; i < set.Count(); ++i)
            EXPECT_EQ(i, set.IndexOf(set[i]));
        for (size_t n = 0; n < t.size(); ++n)
        {
            // Contains has to agree with the order string for all four objects, and an absent one
            // must have no index left over from before the edit.
            const bool listed = order.find(static_cast<char>('A' + n)) != std::string::npos;
            EXPECT_EQ(listed, set.Contains(t[n])) << static_cast<char>('A' + n);
            if (!listed)
            {
                EXPECT_EQ(-1, set.IndexOf(t[n]));
            }
        }
    }
}

TEST(UIIndexedSetTest, RefusesNullItemsAndAbsentRemovalsChangeNothing)
{
    ThingSet set;
    Thing a = vx::New<PooledThing>();
    set.Add(a);
    // An object that was not added: the answer is false and the count stays.
    EXPECT_FALSE(set.Remove(vx::New<PooledThing>()));
    EXPECT_EQ(1, set.Count());
    // The first 28 characters are the exception's type name, so the message behind it is left
    // open. The three calls that follow just have to raise something.
    EXPECT_EQ("System.ArgumentNullException", BehaviourApiTest::Raised([&] { set.Add(nullptr); }).substr(0, 28));
    EXPECT_NE("<none>", BehaviourApiTest::Raised([&] { set.Contains(nullptr); }));
    EXPECT_NE("<none>", BehaviourApiTest::Raised([&] { set.Remove(nullptr); }));
    EXPECT_NE("<none>", BehaviourApiTest::Raised([&] { set.IndexOf(nullptr); }));
    EXPECT_EQ(1, set.Count());
    // Putting an element at a place, or walking with an enumerator, is refused.
    EXPECT_EQ(
        "System.NotSupportedException: Random Insertion is semantically invalid, since this structure does "
        "not guarantee ordering.",
        BehaviourApiTest::Raised([&] { set.Insert(0, vx::New<PooledThing>()); }));
    EXPECT_EQ("System.NotImplementedException", BehaviourApiTest::Raised([&] { set.GetEnumerator(); }).substr(0, 30));
    EXPECT_EQ(1, set.Count());
    Thing copied[3];
    // The copy starts at index 1, so the slot before it stays null.
    set.CopyTo(copied, 1);
    EXPECT_EQ(a.Get(), copied[1].Get());
    EXPECT_TRUE(copied[0].IsNull());
}

class UIObjectPoolTest : public UIEventTest
{
};

TEST_F(UIObjectPoolTest, CountsReuseAndHooks)
{
    // The first hook runs on Get and the second on Release. Adding 1 and 100 keeps the two apart
    // in one number: 102 is two gets and one release.
    UIC::ObjectPool<PooledThing> pool([](PooledThing& t) { ++t.uses; }, [](PooledThing& t) { t.uses += 100; });
    EXPECT_EQ(0, pool.countAll());
    EXPECT_EQ(0, pool.countActive());
    EXPECT_EQ(0, pool.countInactive());
    vx::Ref<PooledThing> first = pool.Get();
    vx::Ref<PooledThing> second = pool.Get();
    EXPECT_NE(first.Get(), second.Get());
    pool.Release(first);
    // countAll is the number of objects made, whether lent or resting: 2 = 1 active + 1 inactive.
    // The next Get takes the resting one, so the number stays 2.
    EXPECT_EQ(2, pool.countAll());
    EXPECT_EQ(1, pool.countActive());
    EXPECT_EQ(1, pool.countInactive());
    vx::Ref<PooledThing> again = pool.Get();
    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_EQ(2, pool.countAll());
    EXPECT_EQ(102, again->uses);  // got, released, got again
    EXPECT_EQ(0, log.Count("already released"));
}

TEST_F(UIObjectPoolTest, ADoubleReleaseIsReportedAndNeverHandsOneObjectOutTwice)
{
    // A pool works without a get hook. The release hook counts the releases that were accepted.
    UIC::ObjectPool<PooledThing> pool(nullptr, [](PooledThing& t) { ++t.uses; });
    vx::Ref<PooledThing> thing = pool.Get();
    pool.Release(thing);
    pool.Release(thing);
    EXPECT_EQ(1, log.Count("Internal error. Trying to destroy object that is already released to pool."));
    // The refused release does not reach the hook and puts nothing more into the pool. Were the
    // object in it twice, the two Gets below would hand the same one to two users.
    EXPECT_EQ(1, thing->uses);
    EXPECT_EQ(1, pool.countInactive());
    vx::Ref<PooledThing> a = pool.Get();
    vx::Ref<PooledThing> b = pool.Get();
    EXPECT_NE(a.Get(), b.Get());
    // Released twice with another release between: not caught, as stated.
    pool.Release(a);
    // a and b are different objects and each goes back once here, so the number of messages stays
    // at 1.
    pool.Release(b);
    EXPECT_EQ(1, log.Count("already released"));
}

TEST_F(UIObjectPoolTest, TheListPoolsHandBackTheirListsEmptyAndLendDistinctOnes)
{
    vx::Ref<UIC::CanvasList> canvases = UIC::CanvasListPool::Get();
    // Null entries are enough, as it is the count that has to fall back to 0.
    canvases->Add(nullptr);
    canvases->Add(nullptr);
    UIC::CanvasListPool::Release(canvases);
    vx::Ref<UIC::CanvasList> again = UIC::CanvasListPool::Get();
    // canvases still refers to the list after its release and serves here to show that the same
    // one comes back.
    EXPECT_EQ(canvases.Get(), again.Get());
    EXPECT_EQ(0, again->Count());
    // Asked for while the first list is lent out, so it has to be another one; two users at once
    // would otherwise fill the same list.
    vx::Ref<UIC::CanvasList> second = UIC::CanvasListPool::Get();
    EXPECT_NE(again.Get(), second.Get());
    // Both lists go back, because the pool is reached through static calls and what a test kept
    // would be missing from it afterwards.
    UIC::CanvasListPool::Release(second);
    UIC::CanvasListPool::Release(again);

    vx::Ref<UIC::ComponentList> components = UIC::ComponentListPool::Get();
    components->Add(nullptr);
    UIC::ComponentListPool::Release(components);
    vx::Ref<UIC::ComponentList> reused = UIC::ComponentListPool::Get();
    EXPECT_EQ(components.Get(), reused.Get());
    EXPECT_EQ(0, reused->Count());
    vx::Ref<UIC::ComponentList> other = UIC::ComponentListPool::Get();
    EXPECT_NE(reused.Get(), other.Get());
    UIC::ComponentListPool::Release(other);
    UIC::ComponentListPool::Release(reused);
}

TEST_F(UIObjectPoolTest, MiscDestroysOnlyLiveObjects)
{
    UIC::Misc::Destroy(nullptr);
    UIC::Misc::DestroyImmediate(nullptr);
    vx::Ref<VE::GameObject> gone = Make("Gone");
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(gone));
    // The handle was set, but its object is destroyed. Both calls must pass over it without a log
    // line.
    UIC::Misc::Destroy(vx::Ref<VE::Object>(gone));
    UIC::Misc::DestroyImmediate(vx::Ref<VE::Object>(gone));
    EXPECT_TRUE(log.Lines().empty());

    vx::Ref<VE::GameObject> parent = Make("Parent");
    vx::Ref<VE::GameObject> child = Make("Child", parent);
    // While playing, the child is taken from its parent at once, and the test does not ask whether
    // it is destroyed yet. Otherwise it is destroyed by the time the call returns.
    UIC::Misc::Destroy(vx::Ref<VE::Object>(child));
    if (VE::Application::isPlaying())
        EXPECT_TRUE(child->get_transform()->get_parent() == nullptr);
    else
        EXPECT_FALSE(child);
    vx::Ref<VE::GameObject> other = Make("Other");
    UIC::Misc::DestroyImmediate(vx::Ref<VE::Object>(other));
    // The object is gone at once in the editor but still alive at this point outside it, so code
    // that runs in both cannot count on either.
    EXPECT_EQ(VE::Application::isEditor(), !other);
}

class UICanvasUpdateTest : public UIEventTest
{
protected:
    vx::Ref<QueuedElement> Element(const char* tag, const vx::Ref<VE::GameObject>& parent = nullptr)
    {
        // The game object carries the tag as its name. The parent sets the depth by which the
        // layout rebuilds are ordered.
        vx::Ref<VE::GameObject> go = Make(tag, parent);
        vx::Ref<QueuedElement> element = go->AddComponent<QueuedElement>();
        element->tag = tag;
        return element;
    }
    static void Run() { UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate(); }
    static void Layout(const UIC::CanvasElementRef& e) { UIC::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(e); }
    static void Graphic(const UIC::CanvasElementRef& e) { UIC::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(e); }

    void SetUp() override
    {
        UIEventTest::SetUp();
        // The registry lives for the process: what another suite's graphics
        // left queued (destroyed since) goes before these tests queue theirs.
        Run();
    }
    void TearDown() override
    {
        // Whatever a failed test left queued leaves with it.
        Run();
        UIEventTest::TearDown();
    }
};

// Set by the reactions below: what they register or remove.
vx::Ref<QueuedElement>& Other()
{
    // Shared with the reactions, which cannot capture. The tests that set it clear it after their
    // run, so that this static reference does not hold an element beyond the test.
    static vx::Ref<QueuedElement> other;
    return other;
}

TEST_F(UICanvasUpdateTest, EachQueuedElementIsRebuiltOncePerPhaseAndTheQueuesEmpty)
{
    vx::Ref<QueuedElement> a = Element("a");
    // Queued twice in both queues and rebuilt once in each phase, so a second registration is
    // absorbed. The layout queue brings pre, layout and post, the graphic queue render and late.
    Layout(a);
    Layout(a);
    Graphic(a);
    Graphic(a);
    Run();
    EXPECT_EQ("a pre, a layout, a post, a render, a late", TakeNotes());
    Run();
    EXPECT_EQ("", TakeNotes());
    EXPECT_FALSE(UIC::CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(UIC::CanvasUpdateRegistry::IsRebuildingGraphics());
}

// The registry runs its queues when the canvases are about to draw (the
// canvas manager's hook and a forced update both send the event).
TEST_F(UICanvasUpdateTest, TheCanvasesWillRenderEventRunsTheQueuedRebuilds)
{
    vx::Ref<QueuedElement> a = Element("a");
    Layout(a);
    Graphic(a);
    // What the canvas manager raises once a frame, before the canvases draw.
    VE::Canvas::SendWillRenderCanvases();
    EXPECT_EQ("a pre, a layout, a post, a render, a late", TakeNotes());
    // Raised again: the queues are empty, nothing is rebuilt twice.
    VE::Canvas::SendWillRenderCanvases();
    EXPECT_EQ("", TakeNotes());
    // Queued for graphics alone, so just the two render phases follow.
    Graphic(a);
    VE::Canvas::ForceUpdateCanvases();
    EXPECT_EQ("a render, a late", TakeNotes());
}

TEST_F(UICanvasUpdateTest, AResetForgetsWhatWasQueued)
{
    vx::Ref<QueuedElement> a = Element("a");
    vx::Ref<QueuedElement> b = Element("b");
    // One element in each queue, so a reset that cleared a single queue would leave notes behind.
    Layout(a);
    Graphic(b);
    UIC::CanvasUpdateRegistry::ResetStaticState();
    Run();
    EXPECT_EQ("", TakeNotes());
    // The registry still takes new work afterwards.
    Graphic(b);
    Run();
    EXPECT_EQ("b render, b late", TakeNotes());
}

TEST_F(UICanvasUpdateTest, ElementsEqualByTheirOwnTestAreOneElement)
{
    vx::Ref<KeyedElement> first = vx::New<KeyedElement>();
    vx::Ref<KeyedElement> second = vx::New<KeyedElement>();
    vx::Ref<KeyedElement> third = vx::New<KeyedElement>();
    // Keys 7, 7 and 8 make two elements out of three registrations, so each phase has two notes.
    first->key = second->key = 7;
    third->key = 8;
    Layout(first);
    Layout(second);
    Layout(third);
    Run();
    const std::string notes = TakeNotes();
    // Either element may come first, but the order has to be the same in all three phases.
    EXPECT_TRUE(notes == "key7 pre, key8 pre, key7 layout, key8 layout, key7 post, key8 post" ||
                notes == "key8 pre, key7 pre, key8 layout, key7 layout, key8 post, key7 post")
        << notes;
}

TEST_F(UICanvasUpdateTest, ShallowerElementsAreRebuiltFirstInEachLayoutPhase)
{
    vx::Ref<VE::GameObject> root = Make("root");
    vx::Ref<QueuedElement> one = Element("1", root);
    vx::Ref<QueuedElement> two = Element("2", one->get_gameObject());
    vx::Ref<QueuedElement> three = Element("3", two->get_gameObject());
    // Queued as 3, 1, 2 and rebuilt as 1, 2, 3, since each is the parent of the next. The graphic
    // queue is not sorted by depth: 3 and then 1 stay as they were queued.
    Layout(three);
    Layout(one);
    Layout(two);
    Graphic(three);
    Graphic(one);
    Run();
    EXPECT_EQ("1 pre, 2 pre, 3 pre, 1 layout, 2 layout, 3 layout, 1 post, 2 post, 3 post, "
              "3 render, 1 render, 3 late, 1 late",
              TakeNotes());
}

TEST_F(UICanvasUpdateTest, ElementsQueuedFromInsideALayoutRebuildJoinTheSameRun)
{
    vx::Ref<QueuedElement> a = Element("a");
    Other() = Element("b");
    a->reaction = [](QueuedElement&, UIC::CanvasUpdate phase) {
        if (phase == UIC::CanvasUpdate::Layout)
        {
            EXPECT_TRUE(UIC::CanvasUpdateRegistry::IsRebuildingLayout());
            EXPECT_FALSE(UIC::CanvasUpdateRegistry::IsRebuildingGraphics());
            // b arrives during the layout phase, so it misses pre, but the loop already running
            // still reaches it and post follows. The graphic queue is open at this time too, which
            // gives b render and late.
            UIC::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Other());
            UIC::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Other());
        }
    };
    Layout(a);
    Run();
    Other() = nullptr;
    EXPECT_EQ("a pre, a layout, b layout, a post, b post, b render, b late", TakeNotes());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(UICanvasUpdateTest, AGraphicQueuedDuringTheRenderPhasesIsRefusedAndNotKept)
{
    vx::Ref<QueuedElement> a = Element("a");
    a->reaction = [](QueuedElement& self, UIC::CanvasUpdate phase) {
        if (phase == UIC::CanvasUpdate::PreRender)
        {
            EXPECT_TRUE(UIC::CanvasUpdateRegistry::IsRebuildingGraphics());
            // The element queues itself again while the render phases run. The registry logs the
            // refusal and drops the request, so the second run has no notes.
            UIC::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(vx::Ref<QueuedElement>(&self));
        }
    };
    Graphic(a);
    Run();
    EXPECT_EQ("a render, a late", TakeNotes());
    EXPECT_EQ(1, log.Count("Trying to add element a for graphic rebuild while we are already inside a graphic "
                           "rebuild loop. This is not supported."));
    Run();
    EXPECT_EQ("", TakeNotes());
}

TEST_F(UICanvasUpdateTest, RemovingDuringTheLayoutPhasesIsRefusedOnTheLayoutSideOnly)
{
    vx::Ref<QueuedElement> a = Element("a");
    Other() = Element("b");
    a->reaction = [](QueuedElement&, UIC::CanvasUpdate phase) {
        // Called in the middle of the layout phases: b leaves the graphic queue at once, while the
        // layout side logs the refusal and keeps it.
        if (phase == UIC::CanvasUpdate::Prelayout)
            UIC::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Other());
    };
    Layout(a);
    Layout(Other());
    Graphic(Other());
    Run();
    Other() = nullptr;
    // a and b are equally deep, so the test looks for single notes and does not fix the order
    // between the two.
    const std::string notes = TakeNotes();
    // b stays in the layout queue (rebuilt there), leaves the graphic one.
    EXPECT_NE(std::string::npos, notes.find("b post"));
    EXPECT_EQ(std::string::npos, notes.find("b render"));
    EXPECT_EQ(1, log.Count("Trying to remove element b from rebuild list while we are already inside a rebuild "
                           "loop. This is not supported."));
}

TEST_F(UICanvasUpdateTest, UnregisteringOutsideARunTakesTheElementOutOfBothQueues)
{
    vx::Ref<QueuedElement> a = Element("a");
    vx::Ref<QueuedElement> b = Element("b");
    Layout(a);
    Graphic(a);
    // b stays queued, so its notes show that taking a out leaves the rest of the graphic queue as
    // it was.
    Graphic(b);
    UIC::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(a);
    UIC::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(a);  // absent now: nothing
    Run();
    EXPECT_EQ("b render, b late", TakeNotes());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(UICanvasUpdateTest, DestroyedElementsAreNeverRebuiltAndRaiseNothing)
{
    vx::Ref<QueuedElement> gone = Element("gone");
    vx::Ref<QueuedElement> a = Element("a");
    Other() = Element("b");
    // Queued first and destroyed afterwards, so the run meets an element that died while it waited
    // in both queues.
    Layout(gone);
    Graphic(gone);
    Layout(a);
    Layout(Other());
    Graphic(Other());
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(gone->get_gameObject()));
    // a destroys b during the first phase: b is skipped from then on.
    a->reaction = [](QueuedElement&, UIC::CanvasUpdate phase) {
        // Other() tests false once its object is destroyed, so the destruction is not asked for
        // twice.
        if (phase == UIC::CanvasUpdate::Prelayout && Other())
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(Other()->get_gameObject()));
    };
    Run();
    Other() = nullptr;
    const std::string notes = TakeNotes();
    EXPECT_EQ(std::string::npos, notes.find("gone"));
    // A note "b pre" is left unchecked, since b may have its turn before a in that phase.
    EXPECT_EQ(std::string::npos, notes.find("b layout"));
    EXPECT_EQ(std::string::npos, notes.find("b render"));
    EXPECT_NE(std::string::npos, notes.find("a post"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(UICanvasUpdateTest, AFailingRebuildIsLoggedAndTheRunGoesOn)
{
    vx::Ref<QueuedElement> a = Element("a");
    vx::Ref<QueuedElement> b = Element("b");
    vx::Ref<QueuedElement> c = Element("c");
    a->reaction = [](QueuedElement&, UIC::CanvasUpdate phase) {
        // a still gets its post note, so a failure costs the element one phase and not the rest of
        // the run.
        if (phase == UIC::CanvasUpdate::Layout)
            throw vx::ArgumentException(vx::String("layout failed"));
    };
    // c destroys its own object and then fails: no context left to give.
    c->reaction = [](QueuedElement& self, UIC::CanvasUpdate phase) {
        if (phase == UIC::CanvasUpdate::PreRender)
        {
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(self.get_gameObject()));
            throw vx::ArgumentException(vx::String("render failed"));
        }
    };
    Layout(a);
    Layout(b);
    Graphic(c);
    Graphic(b);
    Run();
    const std::string notes = TakeNotes();
    EXPECT_NE(std::string::npos, notes.find("a post"));
    EXPECT_NE(std::string::npos, notes.find("b post"));
    EXPECT_NE(std::string::npos, notes.find("b late"));
    // c is destroyed by then, so the last phase passes over it, while its failure is still logged.
    EXPECT_EQ(std::string::npos, notes.find("c late"));
    EXPECT_EQ(1, log.Count("layout failed"));
    EXPECT_EQ(1, log.Count("render failed"));
    // Had an exception left the graphics flag set, later graphic registrations would be refused as
    // coming from inside a run.
    EXPECT_FALSE(UIC::CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(UIC::CanvasUpdateRegistry::IsRebuildingGraphics());
}
}
}
