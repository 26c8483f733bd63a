// Behaviour: a component with an enabled switch that, while enabled and on
// an active game object, joins the update lists its class chooses; and the
// behaviour managers that run those lists once per pass, in ascending order
// of an execution-order key, staying correct while members come and go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BoundCallRun.h"

class Behaviour;
class BehaviourUpdateList;

// A behaviour's place in one update list. The manager calls the behaviour's
// virtual callback, or the call bound to the node when the behaviour bound
// one as it joined: a script component binds its script method's call, the
// method and the instance, so that a frame's pass calls them without
// looking either up. The list keeps a copy of what the call needs in an
// array of its own, so that a pass reads nothing of the node or of the
// behaviour. The pass hands a bound call the run of members that follow
// bound to the same call and method (BoundCallRun), and the call calls each.
class BehaviourListNode
{
public:
    typedef ::BoundCall BoundCall;

    explicit BehaviourListNode(Behaviour* behaviour = nullptr) : m_Data(behaviour) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_List != nullptr; }
    // Leaves the list; a pass walking it skips the place the node had.
    void RemoveFromList();

    // context: the behaviour's instance id, kept beside the call so that
    // a frame's pass reads nothing of the behaviour itself. The pass hands
    // what the call throws to the script side, which logs it against the
    // context and goes on with the next member; with context 0 the call
    // deals with its own exceptions, and what it throws goes on out of the
    // pass. Binding a node in a list changes what the list calls from the
    // node's next visit on.
    void Bind(BoundCall call, void* target, const void* method, int context = 0);
    void Unbind() { Bind(nullptr, nullptr, nullptr); }
    BoundCall GetBoundCall() const { return m_Call; }
    void* GetBoundTarget() const { return m_Target; }
    const void* GetBoundMethod() const { return m_Method; }
    int GetBoundContext() const { return m_Context; }

    Behaviour* GetData() const { return m_Data; }
    Behaviour& operator*() const { return *m_Data; }
    Behaviour* operator->() const { return m_Data; }

private:
    friend class BehaviourUpdateList;

    Behaviour* m_Data;
    BehaviourUpdateList* m_List = nullptr;
    // The node's place in m_List's arrays.
    uint32_t m_Index = 0;
    BoundCall m_Call = nullptr;
    void* m_Target = nullptr;
    const void* m_Method = nullptr;
    int m_Context = 0;
};

class Behaviour : public Vexel::Component
{
    VX_DECLARE_OBJECT(Behaviour, Vexel::Component, 8, true)
    VX_DECLARE_TRANSFER_REDIRECTS(Behaviour)
public:
    Behaviour(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    // Each subclass links its own nodes into the managers it joins, and
    // unlinks the same nodes.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager; }
    void UpdateEnabledState(bool active);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
        transfer.Align();
    }

    static void InitializeClass();
    static void CleanupClass();

private:
    uint8_t m_Enabled = 1;
    bool m_AddedToManager = false;
};

// The members of one order key of a manager, in the order they joined: a
// dense array of what each member's call needs, which a pass reads from
// front to back, and beside it the members' nodes, which only joining,
// leaving and tidying read. A member that leaves leaves a hole that passes
// skip; the holes are closed when no pass walks the list.
class BehaviourUpdateList
{
public:
    typedef BoundCallEntry Entry;
    // A pass's walk over the list: it visits [next, end) and then stops.
    // Walks under way on one list nest, innermost first.
    struct Walk
    {
        uint32_t next;
        uint32_t end;
        Walk* outer;
    };

    BehaviourUpdateList() = default;
    BehaviourUpdateList(const BehaviourUpdateList&) = delete;
    BehaviourUpdateList& operator=(const BehaviourUpdateList&) = delete;
    // The members still in the list are left in none.
    ~BehaviourUpdateList();

    // Appends the node (which is in no list) to the members that joined
    // since the last pass began.
    void Add(BehaviourListNode& node);
    void Remove(BehaviourListNode& node);
    void Rebind(const BehaviourListNode& node);

    // At the start of a pass: the members that joined since the last pass
    // began become members the pass visits. With walks under way (a pass
    // started from inside a member's call), they go in front of the
    // members those walks have still to visit, so that the new pass visits
    // them and the walks do not.
    void Integrate();
    // Starts a walk over the members the pass visits; the walks under way
    // keep the members they have still to visit for themselves.
    void BeginWalk(Walk& walk);
    void EndWalk(Walk& walk);
    const Entry* Entries() const { return m_Entries.data(); }
    // Counts what may move the array or the walks' places (a member
    // joining, members integrated under a walk, holes closed): a walk
    // that sees the same count after a call goes on from where it was.
    uint32_t Changes() const { return m_Changes; }
    // The count itself, which a run of bound calls watches.
    const uint32_t& ChangeCount() const { return m_Changes; }

    size_t Size() const { return m_Entries.size(); }
    size_t Holes() const { return m_Holes; }

private:
    static Entry EntryOf(const BehaviourListNode& node);
    // Closes the holes, keeping the order (no walk may be under way).
    void Compact();

    std::vector<Entry> m_Entries;
    std::vector<BehaviourListNode*> m_Nodes;
    // [0, m_LiveCount): members the next pass visits; the rest joined
    // since the last pass began.
    uint32_t m_LiveCount = 0;
    uint32_t m_Holes = 0;
    uint32_t m_Changes = 0;
    Walk* m_Walk = nullptr;
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;
    virtual ~BaseBehaviourManager() = default;
    virtual void Update() = 0;

    // Joins the members of the order key that the next pass visits
    // (leaving any other list first).
    void AddBehaviour(BehaviourListNode& node, int order);
    // Leaves whichever list holds the node; a node in no list stays alone.
    static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

protected:
    // Integrates the members that joined, then calls operation (or the
    // member's bound call) on every member, key by key in ascending order.
    // What the calls let go of of script objects is released when the pass
    // ends.
    template <void (Behaviour::*Operation)()>
    void CommonUpdate();

private:
    // The pass itself, run inside the script side's release scope.
    template <void (Behaviour::*Operation)()>
    void RunUpdatePass();

    // Lists are never taken away: nodes and walks point at them.
    std::map<int, std::unique_ptr<BehaviourUpdateList>> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
