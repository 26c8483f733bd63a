// Behaviours and their managers: enabling and disabling, joining on
// activation, and the update pass while members come and go.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Interfaces/IScriptComponents.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

using Vexel::GameObject;
using Events = std::vector<std::string>;

namespace
{
class BehaviourTest : public SceneTest
{
protected:
    RecordingBehaviour& Make(const std::string& tag, int order = -1)
    {
        GameObject& go = MakeNode(tag.c_str());
        RecordingBehaviour& behaviour = *NewObject<RecordingBehaviour>();
        behaviour.tag = tag;
        behaviour.order = order;
        go.AddComponentInternal(&behaviour);
        return behaviour;
    }
    // The same, reached by the update pass through a call bound with the
    // context when bound.
    RecordingBehaviour& MakeBound(const std::string& tag, bool bound, int context)
    {
        GameObject& go = MakeNode(tag.c_str());
        RecordingBehaviour& behaviour = *NewObject<RecordingBehaviour>();
        behaviour.tag = tag;
        behaviour.bindsUpdate = bound;
        behaviour.context = context;
        go.AddComponentInternal(&behaviour);
        return behaviour;
    }
    // The update calls of one pass of the update manager.
    Events Pass()
    {
        SceneEventLog().clear();
        GetBehaviourManager().Update();
        Events updates;
        for (const std::string& e : SceneEventLog())
            if (e.find(":update") != std::string::npos)
                updates.push_back(e.substr(0, e.find(':')));
        return updates;
    }
};
}

TEST_F(BehaviourTest, NewBehaviourIsEnabledAndJoinsWhenAddedToAnActiveObject)
{
    RecordingBehaviour& fresh = *NewObject<RecordingBehaviour>();
    EXPECT_TRUE(fresh.GetEnabled());
    EXPECT_FALSE(fresh.IsAddedToManager());
    RecordingBehaviour& a = Make("a");
    EXPECT_TRUE(a.IsAddedToManager());
    EXPECT_EQ((Events{"a"}), Pass());
    SceneEventLog().clear();
    GetLateBehaviourManager().Update();
    EXPECT_EQ((Events{"a:late"}), SceneEventLog());
}

TEST_F(BehaviourTest, SetEnabledWithTheCurrentValueDoesNothing)
{
    RecordingBehaviour& a = Make("a");
    SceneEventLog().clear();
    a.SetEnabled(true);
    EXPECT_TRUE(SceneEventLog().empty());
    a.SetEnabled(false);
    a.SetEnabled(false);
    EXPECT_EQ((Events{"a:remove"}), SceneEventLog());
    EXPECT_EQ((Events{}), Pass());
}

TEST_F(BehaviourTest, EnablingOnAnInactiveObjectWaitsForActivation)
{
    GameObject& go = MakeNode("g", nullptr, false);
    RecordingBehaviour& b = *NewObject<RecordingBehaviour>();
    b.tag = "b";
    b.SetEnabled(false);
    go.AddComponentInternal(&b);
    SceneEventLog().clear();
    b.SetEnabled(true);
    EXPECT_TRUE(SceneEventLog().empty());
    EXPECT_FALSE(b.IsAddedToManager());
    go.Activate();
    EXPECT_EQ((Events{"b:add"}), SceneEventLog());
    EXPECT_EQ((Events{"b"}), Pass());
    go.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_FALSE(b.IsAddedToManager());
    EXPECT_EQ((Events{}), Pass());
}

TEST_F(BehaviourTest, LowerKeysRunFirstEqualKeysInJoinOrder)
{
    Make("s0", 0);
    Make("e1", -1);
    Make("s5", 5);
    Make("e2", -1);
    Make("t0", 0);
    EXPECT_EQ((Events{"e1", "e2", "s0", "t0", "s5"}), Pass());
    EXPECT_EQ((Events{"e1", "e2", "s0", "t0", "s5"}), Pass());
}

TEST_F(BehaviourTest, MembersChangingDuringAPass)
{
    // Each case: what the first member does to the others during its
    // update, and which members the first and second pass reach.
    struct Case
    {
        const char* name;
        void (*action)(RecordingBehaviour&);
        bool startTargetDisabled;
        Events firstPass;
        Events secondPass;
    };
    const Case cases[] = {
        {"enable another: next frame", [](RecordingBehaviour& self) { self.other->SetEnabled(true); }, true,
         {"a", "c"}, {"a", "c", "b"}},
        {"disable self", [](RecordingBehaviour& self) { self.SetEnabled(false); }, false, {"a", "b", "c"},
         {"b", "c"}},
        {"disable a later one", [](RecordingBehaviour& self) { self.other->SetEnabled(false); }, false, {"a", "c"},
         {"a", "c"}},
        {"disable and enable a later one",
         [](RecordingBehaviour& self) {
             self.other->SetEnabled(false);
             self.other->SetEnabled(true);
         },
         false, {"a", "c"}, {"a", "c", "b"}},
    };
    for (const Case& c : cases)
    {
        RecordingBehaviour& a = Make("a");
        RecordingBehaviour& b = Make("b");
        Make("c");
        if (c.startTargetDisabled)
            b.SetEnabled(false);
        a.other = &b;
        a.onUpdate = c.action;
        EXPECT_EQ(c.firstPass, Pass()) << c.name;
        a.onUpdate = nullptr;
        EXPECT_EQ(c.secondPass, Pass()) << c.name;
        DestroyAllObjects();
    }
}

TEST_F(BehaviourTest, MembersDestroyedOrLeavingDuringAPass)
{
    // Each case: what the first of four members does during its update,
    // and which members the first and second pass reach. The pass has
    // already stepped past the first member when it acts, so the next one
    // and the end of the list are the delicate places. Destroying takes
    // the member's game object, member and all, at once.
    struct Case
    {
        const char* name;
        void (*action)(RecordingBehaviour& self, std::vector<RecordingBehaviour*>& others);
        Events firstPass;
        Events secondPass;
    };
    const Case cases[] = {
        {"destroy the next one", [](RecordingBehaviour&, std::vector<RecordingBehaviour*>& o)
         { Vexel::DestroyObjectHighLevel(&o[0]->GetGameObject()); }, {"a", "c", "d"}, {"a", "c", "d"}},
        {"destroy itself", [](RecordingBehaviour& self, std::vector<RecordingBehaviour*>&)
         { Vexel::DestroyObjectHighLevel(&self.GetGameObject()); }, {"a", "b", "c", "d"}, {"b", "c", "d"}},
        {"destroy itself and the next one",
         [](RecordingBehaviour& self, std::vector<RecordingBehaviour*>& o) {
             Vexel::DestroyObjectHighLevel(&o[0]->GetGameObject());
             Vexel::DestroyObjectHighLevel(&self.GetGameObject());
         },
         {"a", "c", "d"}, {"c", "d"}},
        {"destroy the next one and the last", [](RecordingBehaviour&, std::vector<RecordingBehaviour*>& o)
         { for (RecordingBehaviour* other : o) if (other != o[1]) Vexel::DestroyObjectHighLevel(&other->GetGameObject()); },
         {"a", "c"}, {"a", "c"}},
        {"disable every later one", [](RecordingBehaviour&, std::vector<RecordingBehaviour*>& o)
         { for (RecordingBehaviour* other : o) other->SetEnabled(false); }, {"a"}, {"a"}},
        {"disable the next one, then enable it", [](RecordingBehaviour&, std::vector<RecordingBehaviour*>& o) {
             o[0]->SetEnabled(false);
             o[0]->SetEnabled(true);
         }, {"a", "c", "d"}, {"a", "c", "d", "b"}},
        {"disable the last one", [](RecordingBehaviour&, std::vector<RecordingBehaviour*>& o)
         { o[2]->SetEnabled(false); }, {"a", "b", "c"}, {"a", "b", "c"}},
        {"deactivate the next one's game object", [](RecordingBehaviour&, std::vector<RecordingBehaviour*>& o)
         { o[0]->GetGameObject().Deactivate(Vexel::kNormalDeactivate); }, {"a", "c", "d"}, {"a", "c", "d"}},
    };
    static std::vector<RecordingBehaviour*> others;
    static void (*action)(RecordingBehaviour&, std::vector<RecordingBehaviour*>&) = nullptr;
    for (const Case& c : cases)
    {
        RecordingBehaviour& a = Make("a");
        others = {&Make("b"), &Make("c"), &Make("d")};
        action = c.action;
        a.onUpdate = [](RecordingBehaviour& self) {
            self.onUpdate = nullptr;
            action(self, others);
        };
        EXPECT_EQ(c.firstPass, Pass()) << c.name;
        EXPECT_EQ(c.secondPass, Pass()) << c.name;
        DestroyAllObjects();
    }
    others.clear();
}

TEST_F(BehaviourTest, APassStartedFromAnUpdateSeesTheMembersVisitedSoFarAndTheNewOnes)
{
    // The inner pass reaches what the outer one has visited and what joined
    // since, not what the outer one has still to visit; the outer one then
    // goes on where it was, and the members keep the order they were
    // visited in.
    RecordingBehaviour& a = Make("a");
    Make("b");
    Make("c");
    RecordingBehaviour& joiner = Make("d");
    joiner.SetEnabled(false);
    a.other = &joiner;
    a.onUpdate = [](RecordingBehaviour& self) {
        self.onUpdate = nullptr;
        self.other->SetEnabled(true);
        GetBehaviourManager().Update();
    };
    EXPECT_EQ((Events{"a", "a", "d", "b", "c"}), Pass());
    EXPECT_EQ((Events{"a", "d", "b", "c"}), Pass());
}

TEST_F(BehaviourTest, AMemberLeavingBeforeAPassStartedFromAnUpdateIsSkippedByBothPasses)
{
    // The outer pass's next member leaves before an inner pass started from
    // an update runs, or during that inner pass (from the update of a
    // member that joined, which only the inner pass visits): the outer pass
    // goes on where it was, after the member that left.
    struct Case
    {
        const char* name;
        bool destroyInside;
        Events firstPass;
        Events secondPass;
    };
    const Case cases[] = {
        {"the outer pass's next one leaves first", false, {"a", "a", "e", "c", "d"}, {"a", "e", "c", "d"}},
        {"the next one leaves inside the inner pass", true, {"a", "a", "e", "c", "d"}, {"a", "e", "c", "d"}},
    };
    static bool destroyInside = false;
    static RecordingBehaviour* next = nullptr;
    for (const Case& c : cases)
    {
        RecordingBehaviour& a = Make("a");
        next = &Make("b");
        Make("c");
        Make("d");
        RecordingBehaviour& joiner = Make("e");
        joiner.SetEnabled(false);
        a.other = &joiner;
        destroyInside = c.destroyInside;
        // Joins during the outer pass, so the inner pass visits it.
        joiner.onUpdate = [](RecordingBehaviour& self) {
            self.onUpdate = nullptr;
            if (destroyInside)
                Vexel::DestroyObjectHighLevel(&next->GetGameObject());
        };
        a.onUpdate = [](RecordingBehaviour& self) {
            self.onUpdate = nullptr;
            self.other->SetEnabled(true);
            if (!destroyInside)
                Vexel::DestroyObjectHighLevel(&next->GetGameObject());
            GetBehaviourManager().Update();
        };
        EXPECT_EQ(c.firstPass, Pass()) << c.name;
        EXPECT_EQ(c.secondPass, Pass()) << c.name;
        DestroyAllObjects();
    }
}

TEST_F(BehaviourTest, AnUpdateThrowingOutOfThePassLeavesTheMembersNotReachedInTheList)
{
    RecordingBehaviour& a = Make("a");
    Make("b");
    Make("c");
    a.onUpdate = [](RecordingBehaviour& self) {
        self.onUpdate = nullptr;
        throw std::runtime_error("out of the pass");
    };
    EXPECT_THROW(GetBehaviourManager().Update(), std::runtime_error);
    EXPECT_EQ((Events{"a", "b", "c"}), Pass());
}

TEST_F(BehaviourTest, AMemberAddedDuringAPassWithAnEarlierKeyWaitsForTheNextPass)
{
    RecordingBehaviour& a = Make("a", 0);
    RecordingBehaviour& late = Make("late", -5);
    late.SetEnabled(false);
    a.other = &late;
    a.onUpdate = [](RecordingBehaviour& self) { self.other->SetEnabled(true); };
    EXPECT_EQ((Events{"a"}), Pass());
    a.onUpdate = nullptr;
    EXPECT_EQ((Events{"late", "a"}), Pass());
}

TEST_F(BehaviourTest, StoredFormIsTheLinkThenTheEnabledByteAligned)
{
    RecordingBehaviour& a = Make("a");
    a.SetEnabled(false);
    MemoryBinaryWrite writer;
    a.Transfer(writer);
    ASSERT_EQ(12u, writer.buffer.size());
    EXPECT_EQ(0, writer.buffer[8]);
    RecordingBehaviour& copy = *NewObject<RecordingBehaviour>();
    MemoryBinaryRead reader(writer.buffer);
    copy.Transfer(reader);
    EXPECT_FALSE(copy.GetEnabled());
    EXPECT_EQ(&a.GetGameObject(), copy.GetGameObjectPtr());
}

TEST(IntrusiveListTest, PushBackMovesANodeAndIgnoresTheRoot)
{
    struct Item
    {
        int value;
    };
    Item one{1}, two{2};
    ListNode<Item> n1(&one), n2(&two);
    List<ListNode<Item> > first, second;
    first.push_back(n1);
    first.push_back(n2);
    second.push_back(n1);  // leaves first
    EXPECT_EQ(1u, first.size());
    EXPECT_EQ(&two, first.front().GetData());
    EXPECT_EQ(&one, second.front().GetData());
    first.push_back(first.back());  // re-linking the last element keeps it last
    EXPECT_EQ(1u, first.size());
    first.swap(second);
    EXPECT_EQ(&one, first.front().GetData());
    EXPECT_EQ(&two, second.front().GetData());
    n1.RemoveFromList();
    n1.RemoveFromList();  // a node in no list stays alone
    EXPECT_TRUE(first.empty());
    EXPECT_FALSE(n1.IsInList());
    second.append(first);
    EXPECT_EQ(1u, second.size());
}

// Moving the front element one by one takes every element over in order,
// into an empty list and behind what the other list holds, and leaves both
// lists whole in both directions (a last move empties the source).
TEST(IntrusiveListTest, MovingTheFrontToTheBackOfAnotherListKeepsBothListsWhole)
{
    int values[4] = {1, 2, 3, 4};
    ListNode<int> n0(&values[0]), n1(&values[1]), n2(&values[2]), n3(&values[3]);
    List<ListNode<int> > source, target;
    source.push_back(n0);
    source.push_back(n1);
    source.push_back(n2);
    const auto contents = [](List<ListNode<int> >& list) {
        std::vector<int> forward, backward;
        for (ListNode<int>& node : list)
            forward.push_back(*node);
        for (ListNode<int>* node = &list.back(); node != &*list.end(); node = node->GetPrev())
            backward.insert(backward.begin(), **node);
        EXPECT_EQ(forward, backward);
        return forward;
    };

    EXPECT_EQ(&n0, &source.move_front_to_back(target));
    EXPECT_EQ((std::vector<int>{2, 3}), contents(source));
    EXPECT_EQ((std::vector<int>{1}), contents(target));
    target.push_front(n3);
    EXPECT_EQ(&n1, &source.move_front_to_back(target));
    EXPECT_EQ(&n2, &source.move_front_to_back(target));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ((std::vector<int>{4, 1, 2, 3}), contents(target));
    // A moved node leaves the way any other does.
    n0.RemoveFromList();
    EXPECT_EQ((std::vector<int>{4, 2, 3}), contents(target));
}

TEST(IntrusiveListTest, ANodeThatDiesLeavesItsNeighboursJoined)
{
    int a = 1, b = 2, c = 3;
    ListNode<int> na(&a), nc(&c);
    List<ListNode<int> > list;
    list.push_back(na);
    {
        ListNode<int> nb(&b);
        list.push_back(nb);
        list.push_back(nc);
    }
    std::vector<int> values;
    for (ListNode<int>& node : list)
        values.push_back(*node);
    EXPECT_EQ((std::vector<int>{1, 3}), values);
}

TEST_F(BehaviourTest, ASecondClassInitialisationKeepsTheManagersAndTheirMembers)
{
    Make("a");
    BehaviourManager* before = &GetBehaviourManager();
    Object::CallInitializeClass();
    EXPECT_EQ(before, &GetBehaviourManager());
    EXPECT_EQ((Events{"a"}), Pass());
}

namespace
{
// A script side that records the passes run through it and the updates
// made while each ran; it knows no scripts.
class RecordingScriptSide : public IScriptComponents
{
public:
    ScriptingClassPtr ScriptClassOf(const Object&) override { return nullptr; }
    std::string ScriptClassName(const Object&, bool) override { return std::string(); }
    MonoScript* FindRuntimeScript(ScriptingClassPtr) override { return nullptr; }
    MonoScript* FindRuntimeScript(const char*) override { return nullptr; }
    ScriptingClassPtr ClassOfScript(const MonoScript&) override { return nullptr; }
    int ScriptAssetOf(const Object&) override { return 0; }
    bool CollectScriptRequirements(GameObject&, ScriptingClassPtr, Vexel::AddComponentDataList&,
                                   Vexel::AddComponentDataList&, std::string*) override
    {
        return true;
    }
    void BindScript(Vexel::Component&, ScriptingClassPtr, MonoScript*) override {}
    bool IsBeingDestroyed(const Object&) override { return false; }
    void CopyScriptBinding(Object&, const Object&) override {}
    void RunBehaviourPass(void (*pass)(void*), void* data) override
    {
        ++passes;
        const size_t before = SceneEventLog().size();
        pass(data);
        eventsInside += SceneEventLog().size() - before;
    }
    void LogBoundCallException(int context) override
    {
        try
        {
            throw;
        }
        catch (const std::runtime_error& thrown)
        {
            logged.push_back(std::to_string(context) + ":" + thrown.what());
        }
    }

    int passes = 0;
    size_t eventsInside = 0;
    // context:what for each exception logged, in order; what is no
    // runtime_error goes on up.
    Events logged;
};

// Puts a script side in place for one scope and the previous one back.
class ScriptSideInPlace
{
public:
    explicit ScriptSideInPlace(IScriptComponents* side) : m_Previous(GetIScriptComponents())
    {
        SetIScriptComponents(side);
    }
    ~ScriptSideInPlace() { SetIScriptComponents(m_Previous); }

private:
    IScriptComponents* m_Previous;
};
}

TEST_F(BehaviourTest, APassRunsInsideTheScriptSidesPassWhenThereIsOneAndAloneWithout)
{
    Make("a");
    Make("b", 1);
    RecordingScriptSide side;
    Events inside;
    {
        ScriptSideInPlace installed(&side);
        inside = Pass();
        GetLateBehaviourManager().Update();
    }
    EXPECT_EQ((Events{"a", "b"}), inside);
    // The update pass and the late pass, each once, with every call inside.
    EXPECT_EQ(2, side.passes);
    EXPECT_EQ(4u, side.eventsInside);

    ScriptSideInPlace none(nullptr);
    EXPECT_EQ(inside, Pass());
    EXPECT_EQ(2, side.passes);
}

TEST_F(BehaviourTest, WhatABoundCallThrowsIsLoggedByTheScriptSideAndThePassGoesOnAfterIt)
{
    // Each case: four members (bound with the contexts 10 to 13 unless the
    // case says otherwise), what they do during the first pass, and what
    // that pass reaches, has the script side log and lets out of the pass;
    // then what a second pass reaches.
    struct Case
    {
        const char* name;
        bool bound[4];
        int contexts[4];
        void (*arrange)(std::vector<RecordingBehaviour*>& members);
        bool withScriptSide;
        Events reached;
        Events logged;
        bool thrownOut;
        Events secondPass;
    };
    static std::vector<RecordingBehaviour*> members;
    // Throws at every update; throws once.
    static void (*const fail)(RecordingBehaviour&) = [](RecordingBehaviour& self) {
        throw std::runtime_error(self.tag);
    };
    static void (*const failOnce)(RecordingBehaviour&) = [](RecordingBehaviour& self) {
        self.onUpdate = nullptr;
        throw std::runtime_error(self.tag);
    };
    const Case cases[] = {
        {"one in the middle throws", {true, true, true, true}, {10, 11, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) { m[1]->onUpdate = fail; }, true, {"a", "b", "c", "d"},
         {"11:b"}, false, {"a", "b", "c", "d"}},
        {"the last one throws", {true, true, true, true}, {10, 11, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) { m[3]->onUpdate = fail; }, true, {"a", "b", "c", "d"},
         {"13:d"}, false, {"a", "b", "c", "d"}},
        {"several throw", {true, true, true, true}, {10, 11, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) {
             m[0]->onUpdate = fail;
             m[2]->onUpdate = fail;
             m[3]->onUpdate = fail;
         },
         true, {"a", "b", "c", "d"}, {"10:a", "12:c", "13:d"}, false, {"a", "b", "c", "d"}},
        {"one destroys the next one, then throws", {true, true, true, true}, {10, 11, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) {
             m[0]->onUpdate = [](RecordingBehaviour& self) {
                 self.onUpdate = nullptr;
                 Vexel::DestroyObjectHighLevel(&members[1]->GetGameObject());
                 throw std::runtime_error(self.tag);
             };
         },
         true, {"a", "c", "d"}, {"10:a"}, false, {"a", "c", "d"}},
        {"one destroys itself, then throws", {true, true, true, true}, {10, 11, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) {
             m[1]->onUpdate = [](RecordingBehaviour& self) {
                 // The behaviour is gone once its game object is: its tag
                 // goes first.
                 const std::string tag = self.tag;
                 Vexel::DestroyObjectHighLevel(&self.GetGameObject());
                 throw std::runtime_error(tag);
             };
         },
         true, {"a", "b", "c", "d"}, {"11:b"}, false, {"a", "c", "d"}},
        {"a call bound without a context: out of the pass", {true, true, true, true}, {10, 0, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) { m[1]->onUpdate = failOnce; }, true, {"a", "b"}, {}, true,
         {"a", "b", "c", "d"}},
        {"an unbound one after a bound one: out of the pass", {true, false, true, true}, {10, 11, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) { m[1]->onUpdate = failOnce; }, true, {"a", "b"}, {}, true,
         {"a", "b", "c", "d"}},
        {"what the script side does not log: out of the pass", {true, true, true, true}, {10, 11, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) {
             m[1]->onUpdate = [](RecordingBehaviour& self) {
                 self.onUpdate = nullptr;
                 throw 7;
             };
         },
         true, {"a", "b"}, {}, true, {"a", "b", "c", "d"}},
        {"no script side: out of the pass", {true, true, true, true}, {10, 11, 12, 13},
         [](std::vector<RecordingBehaviour*>& m) { m[1]->onUpdate = failOnce; }, false, {"a", "b"}, {}, true,
         {"a", "b", "c", "d"}},
    };
    const auto reached = [] {
        Events updates;
        for (const std::string& e : SceneEventLog())
            if (e.find(":update") != std::string::npos)
                updates.push_back(e.substr(0, e.find(':')));
        return updates;
    };
    for (const Case& c : cases)
    {
        const char* tags[4] = {"a", "b", "c", "d"};
        members.clear();
        for (int i = 0; i < 4; ++i)
            members.push_back(&MakeBound(tags[i], c.bound[i], c.contexts[i]));
        c.arrange(members);
        RecordingScriptSide side;
        ScriptSideInPlace installed(c.withScriptSide ? &side : nullptr);

        SceneEventLog().clear();
        bool thrownOut = false;
        try
        {
            GetBehaviourManager().Update();
        }
        catch (...)
        {
            thrownOut = true;
        }
        EXPECT_EQ(c.reached, reached()) << c.name;
        EXPECT_EQ(c.logged, side.logged) << c.name;
        EXPECT_EQ(c.thrownOut, thrownOut) << c.name;
        EXPECT_EQ(c.secondPass, Pass()) << c.name;
        DestroyAllObjects();
    }
    members.clear();
}

TEST_F(BehaviourTest, TwoPassesStartedFromTwoUpdatesOfOnePassEachSeeWhatWasVisitedAndWhatJoined)
{
    // a and b each let a member join and start a pass from their update:
    // each inner pass visits what the outer one has visited so far and the
    // members that joined, and the next pass keeps the order they were
    // visited in.
    RecordingBehaviour& a = Make("a");
    RecordingBehaviour& b = Make("b");
    Make("c");
    RecordingBehaviour& x = Make("x");
    RecordingBehaviour& y = Make("y");
    x.SetEnabled(false);
    y.SetEnabled(false);
    a.other = &x;
    b.other = &y;
    const auto joinAndPass = [](RecordingBehaviour& self) {
        self.onUpdate = nullptr;
        self.other->SetEnabled(true);
        GetBehaviourManager().Update();
    };
    a.onUpdate = joinAndPass;
    b.onUpdate = joinAndPass;
    EXPECT_EQ((Events{"a", "a", "x", "b", "a", "x", "b", "y", "c"}), Pass());
    EXPECT_EQ((Events{"a", "x", "b", "y", "c"}), Pass());
}

TEST_F(BehaviourTest, APassStartedLaterThanAMemberJoinedMovesTheOuterWalkOnAsWell)
{
    // x joins during a's update; b's update, later in the same pass, starts
    // a pass that takes x in. The outer walk, which saw nothing join during
    // b's call, still goes on with c, and visits x no second time.
    RecordingBehaviour& a = Make("a");
    RecordingBehaviour& b = Make("b");
    Make("c");
    RecordingBehaviour& x = Make("x");
    x.SetEnabled(false);
    a.other = &x;
    a.onUpdate = [](RecordingBehaviour& self) {
        self.onUpdate = nullptr;
        self.other->SetEnabled(true);
    };
    b.onUpdate = [](RecordingBehaviour& self) {
        self.onUpdate = nullptr;
        GetBehaviourManager().Update();
    };
    EXPECT_EQ((Events{"a", "b", "a", "b", "x", "c"}), Pass());
    EXPECT_EQ((Events{"a", "b", "x", "c"}), Pass());
}

TEST_F(BehaviourTest, ManyMembersJoiningDuringAPassWaitForTheNextInJoinOrder)
{
    // Enough members join from one update for the list to grow several
    // times under the walk; the walk goes on with the members it had.
    constexpr int kJoiners = 300;
    static std::vector<RecordingBehaviour*> joiners;
    joiners.clear();
    RecordingBehaviour& a = Make("a");
    Events joined;
    for (int i = 0; i < kJoiners; ++i)
    {
        RecordingBehaviour& joiner = Make("j" + std::to_string(i));
        joiner.SetEnabled(false);
        joiners.push_back(&joiner);
        joined.push_back(joiner.tag);
    }
    Make("z");
    a.onUpdate = [](RecordingBehaviour& self) {
        self.onUpdate = nullptr;
        for (RecordingBehaviour* joiner : joiners)
            joiner->SetEnabled(true);
    };
    EXPECT_EQ((Events{"a", "z"}), Pass());
    Events second{"a", "z"};
    second.insert(second.end(), joined.begin(), joined.end());
    EXPECT_EQ(second, Pass());
    joiners.clear();
}

TEST_F(BehaviourTest, AManagerThatGoesLeavesItsMembersInNoList)
{
    BehaviourListNode node;
    {
        BehaviourManager manager;
        manager.AddBehaviour(node, 3);
        EXPECT_TRUE(node.IsInList());
    }
    EXPECT_FALSE(node.IsInList());
    node.RemoveFromList();
    EXPECT_FALSE(node.IsInList());
}

namespace
{
// What the bound calls of a pass were handed: one text per call, its name
// and method then the targets (ints here) it called, in order.
Events gRuns;
// What the member with that target does when it is called.
void (*gOnMember)(int target) = nullptr;

template <char Name>
void RecordRun(const void* method, BoundCallRun& run)
{
    std::string text = std::string(1, Name) + static_cast<const char*>(method) + ":";
    run.ForEach([&text](void* target) {
        const int value = *static_cast<int*>(target);
        text += std::to_string(value);
        if (gOnMember != nullptr)
            gOnMember(value);
    });
    gRuns.push_back(text);
}

// Members 0 to 4 of the runs test, and their targets.
BehaviourListNode gRunNodes[5];
int gRunTargets[5] = {0, 1, 2, 3, 4};

// Member 1 starts a pass from its call (member 4 joining first when
// joins); the pass's own call of member 1 starts none.
void StartPassFrom(int target, bool joins)
{
    static bool inside = false;
    if (target != 1 || inside)
        return;
    inside = true;
    if (joins)
        GetBehaviourManager().AddBehaviour(gRunNodes[4], 0);
    GetBehaviourManager().Update();
    inside = false;
}
}

TEST_F(BehaviourTest, ABoundCallIsHandedTheMembersThatFollowBoundToTheSameCallAndMethod)
{
    // Each case: how members 0 to 3 are bound (call A or B, method "m" or
    // "n"; '-' unbound, with no behaviour), what a member does when called,
    // and the calls of the first pass and of the next one.
    struct Case
    {
        const char* name;
        const char* bindings[4];
        void (*onMember)(int target);
        Events firstPass;
        Events secondPass;
    };
    static const char* const kM = "m";
    static const char* const kN = "n";
    const Case cases[] = {
        {"one call a run", {"Am", "Am", "An", "Bn"}, nullptr, {"Am:01", "An:2", "Bn:3"}, {"Am:01", "An:2", "Bn:3"}},
        {"a member with nothing to call ends a run",
         {"Am", "-", "Am", "Am"},
         nullptr,
         {"Am:0", "Am:23"},
         {"Am:0", "Am:23"}},
        {"a member that rebinds the next one",
         {"Am", "Am", "Am", "Am"},
         [](int target) {
             if (target == 0)
                 gRunNodes[1].Bind(&RecordRun<'B'>, &gRunTargets[1], kM);
         },
         {"Am:0", "Bm:1", "Am:23"},
         {"Am:0", "Bm:1", "Am:23"}},
        {"a member that takes the next one out",
         {"Am", "Am", "Am", "Am"},
         [](int target) {
             if (target == 0)
                 gRunNodes[1].RemoveFromList();
         },
         {"Am:0", "Am:23"},
         {"Am:023"}},
        {"a member that adds one bound the same way",
         {"Am", "Am", "Am", "Am"},
         [](int target) {
             if (target == 1 && !gRunNodes[4].IsInList())
                 GetBehaviourManager().AddBehaviour(gRunNodes[4], 0);
         },
         {"Am:01", "Am:23"},
         {"Am:01234"}},
        // The inner pass visits the members the outer one has visited (its
        // call ends first, so its run is the first written); the outer
        // run goes on with the members it had still to visit, which stay
        // where they were while none joined.
        {"a member that starts a pass",
         {"Am", "Am", "Am", "Am"},
         [](int target) { StartPassFrom(target, false); },
         {"Am:01", "Am:0123"},
         {"Am:0123"}},
        // A member that joins before the inner pass moves what the outer
        // walk has still to visit behind it: the outer run ends there.
        {"a member that adds one, then starts a pass",
         {"Am", "Am", "Am", "Am"},
         [](int target) { StartPassFrom(target, true); },
         {"Am:014", "Am:01", "Am:23"},
         {"Am:01423"}},
    };
    for (const Case& c : cases)
    {
        gRunNodes[4].Bind(&RecordRun<'A'>, &gRunTargets[4], kM);
        for (int i = 0; i < 4; ++i)
        {
            const std::string binding = c.bindings[i];
            if (binding == "-")
                gRunNodes[i].Unbind();
            else
                gRunNodes[i].Bind(binding[0] == 'A' ? &RecordRun<'A'> : &RecordRun<'B'>, &gRunTargets[i],
                                  binding[1] == 'm' ? kM : kN);
            GetBehaviourManager().AddBehaviour(gRunNodes[i], 0);
        }
        gOnMember = c.onMember;
        gRuns.clear();
        GetBehaviourManager().Update();
        EXPECT_EQ(c.firstPass, gRuns) << c.name;
        gOnMember = nullptr;
        gRuns.clear();
        GetBehaviourManager().Update();
        EXPECT_EQ(c.secondPass, gRuns) << c.name;
        for (BehaviourListNode& node : gRunNodes)
            node.RemoveFromList();
    }
}

namespace
{
// The targets of an update list's entries, front to back; -1 where the
// pass has nothing to call: a hole, or an unbound member (the members here
// have no behaviour).
std::vector<int> Targets(const BehaviourUpdateList& list)
{
    std::vector<int> targets;
    for (size_t i = 0; i < list.Size(); ++i)
    {
        const BehaviourUpdateList::Entry& entry = list.Entries()[i];
        targets.push_back(entry.call == nullptr ? -1 : *static_cast<int*>(entry.target));
    }
    return targets;
}

void Nothing(const void*, BoundCallRun& run)
{
    run.ForEach([](void*) {});
}
}

TEST(BehaviourUpdateListTest, HolesAreSkippedUntilNoWalkIsUnderWayOrHalfTheListIsHoles)
{
    int values[6] = {1, 2, 3, 4, 5, 6};
    BehaviourListNode nodes[6];
    BehaviourUpdateList list;
    for (int i = 0; i < 6; ++i)
    {
        nodes[i].Bind(&Nothing, &values[i], nullptr, 10 + i);
        list.Add(nodes[i]);
    }
    list.Integrate();

    // Under a walk, every leave leaves a hole, however many there are.
    BehaviourUpdateList::Walk walk;
    list.BeginWalk(walk);
    EXPECT_EQ(6u, walk.end);
    for (int i : {0, 2, 3, 5})
        nodes[i].RemoveFromList();
    EXPECT_EQ((std::vector<int>{-1, 2, -1, -1, 5, -1}), Targets(list));
    list.EndWalk(walk);
    EXPECT_EQ((std::vector<int>{2, 5}), Targets(list));
    EXPECT_EQ(0u, list.Holes());

    // Without a walk, the holes close once they are more than half the
    // list; a member rebound afterwards changes its own entry.
    for (int i : {0, 2, 3})
        list.Add(nodes[i]);
    nodes[1].RemoveFromList();
    nodes[2].RemoveFromList();
    EXPECT_EQ((std::vector<int>{-1, 5, 1, -1, 4}), Targets(list));
    nodes[0].RemoveFromList();
    EXPECT_EQ((std::vector<int>{5, 4}), Targets(list));
    nodes[3].Bind(&Nothing, &values[2], nullptr, 12);
    nodes[4].Unbind();
    EXPECT_EQ((std::vector<int>{-1, 3}), Targets(list));
    EXPECT_EQ(nullptr, list.Entries()[0].target);
    EXPECT_EQ(12, list.Entries()[1].context);
    EXPECT_EQ(0, list.Entries()[0].context);
}

TEST(BehaviourUpdateListTest, MembersJoiningUnderAWalkGoInFrontOfWhatTheWalksHaveStillToVisit)
{
    // An outer walk has visited one member, an inner one (started from
    // that member's call) two; then two members join and a third walk
    // begins: it gets what the inner walk visited and the two, and both
    // walks keep what they had still to visit, behind them.
    int values[6] = {1, 2, 3, 4, 5, 6};
    BehaviourListNode nodes[6];
    BehaviourUpdateList list;
    for (int i = 0; i < 4; ++i)
    {
        nodes[i].Bind(&Nothing, &values[i], nullptr);
        list.Add(nodes[i]);
    }
    list.Integrate();
    BehaviourUpdateList::Walk outer, inner, third;
    list.BeginWalk(outer);
    outer.next = 2;
    list.BeginWalk(inner);
    EXPECT_EQ(2u, inner.end);
    inner.next = 1;
    for (int i : {4, 5})
    {
        nodes[i].Bind(&Nothing, &values[i], nullptr);
        list.Add(nodes[i]);
    }
    list.Integrate();
    list.BeginWalk(third);
    EXPECT_EQ((std::vector<int>{1, 5, 6, 2, 3, 4}), Targets(list));
    EXPECT_EQ(3u, third.end);
    EXPECT_EQ(3u, inner.next);
    EXPECT_EQ(4u, inner.end);
    EXPECT_EQ(4u, outer.next);
    EXPECT_EQ(6u, outer.end);
    list.EndWalk(third);
    list.EndWalk(inner);
    list.EndWalk(outer);
    // A member moved by the walks leaves from where it went.
    nodes[1].RemoveFromList();
    EXPECT_EQ((std::vector<int>{1, 5, 6, -1, 3, 4}), Targets(list));
}
