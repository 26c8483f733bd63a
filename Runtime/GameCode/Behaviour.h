// Behaviour: a component with an enabled switch that, while enabled and on
// an active game object, joins the update lists its class chooses; and the
// behaviour managers that run those lists once per pass, in ascending order
// of an execution-order key, staying correct while members come and go.
#pragma once

#include <map>
#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;

// A behaviour's link in one update list. The manager calls the behaviour's
// virtual callback, or the call bound to the node when the behaviour bound
// one as it joined: a script component binds its script method's call, the
// method and the instance, so that a frame's pass calls them without
// looking either up.
class BehaviourListNode : public ListNode<Behaviour>
{
public:
    // call(method, target): two plain pointers that only the binder reads.
    typedef void (*BoundCall)(const void* method, void* target);

    explicit BehaviourListNode(Behaviour* behaviour = nullptr) : ListNode<Behaviour>(behaviour) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    // Leaving and moving go through here rather than the plain list node's
    // own versions, so that a pass walking the node's list steps past a
    // node that leaves under it.
    void RemoveFromList()
    {
        if (IsInList())
            Leave();
    }
    void InsertInList(ListNode<Behaviour>* pos)
    {
        if (pos != this)
            RemoveFromList();
        ListNode<Behaviour>::InsertInList(pos);
    }

    // context: the behaviour's instance id, kept beside the call so that
    // a frame's pass reads nothing of the behaviour itself. The pass hands
    // what the call throws to the script side, which logs it against the
    // context and goes on with the next member; with context 0 the call
    // deals with its own exceptions, and what it throws goes on out of the
    // pass.
    void Bind(BoundCall call, void* target, const void* method, int context = 0)
    {
        m_Call = call;
        m_Target = target;
        m_Method = method;
        m_Context = context;
    }
    void Unbind() { Bind(nullptr, nullptr, nullptr); }
    BoundCall GetBoundCall() const { return m_Call; }
    void* GetBoundTarget() const { return m_Target; }
    const void* GetBoundMethod() const { return m_Method; }
    int GetBoundContext() const { return m_Context; }

private:
    void Leave();

    BoundCall m_Call = nullptr;
    void* m_Target = nullptr;
    const void* m_Method = nullptr;
    int m_Context = 0;
};
typedef List<BehaviourListNode> BehaviourList;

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

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    // Joins the pending list of the order key (leaving any other list first).
    void AddBehaviour(BehaviourListNode& node, int order);
    // Leaves whichever list holds the node; a node in no list stays alone.
    static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

protected:
    // Integrates the pending members, then calls operation (or the member's
    // bound call) on every member, key by key in ascending order. What the
    // calls let go of of script objects is released when the pass ends.
    template <void (Behaviour::*Operation)()>
    void CommonUpdate();

private:
    // The pass itself, run inside the script side's release scope.
    template <void (Behaviour::*Operation)()>
    void RunUpdatePass();
    // A pass that starts while passes of this manager are under way sees
    // the members those passes have visited so far, as if each visited
    // member had gone back to its live list when it was visited.
    void ReturnVisitedMembers();

    // live: visited by the next pass; pending: joined since the last pass began.
    typedef std::pair<BehaviourList*, BehaviourList*> Lists;
    std::map<int, Lists> m_Lists;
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
