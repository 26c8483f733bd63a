// Behaviour enable state and the behaviour managers' update passes.
#include "Runtime/GameCode/Behaviour.h"

#include <algorithm>

#include "Runtime/Interfaces/IScriptComponents.h"

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;
}

// --- the update lists ---

void BehaviourListNode::RemoveFromList()
{
    if (m_List != nullptr)
        m_List->Remove(*this);
}

void BehaviourListNode::Bind(BoundCall call, void* target, const void* method, int context)
{
    m_Call = call;
    m_Target = target;
    m_Method = method;
    m_Context = context;
    if (m_List != nullptr)
        m_List->Rebind(*this);
}

BehaviourUpdateList::~BehaviourUpdateList()
{
    for (BehaviourListNode* node : m_Nodes)
        if (node != nullptr)
            node->m_List = nullptr;
}

BehaviourUpdateList::Entry BehaviourUpdateList::EntryOf(const BehaviourListNode& node)
{
    // An unbound member's entry has the behaviour as its target; with no
    // behaviour either, the pass has nothing to call.
    if (node.m_Call == nullptr)
        return Entry{nullptr, node.m_Data, nullptr, 0};
    return Entry{node.m_Call, node.m_Target, node.m_Method, node.m_Context};
}

void BehaviourUpdateList::Add(BehaviourListNode& node)
{
    ++m_Changes;
    m_Entries.push_back(EntryOf(node));
    m_Nodes.push_back(&node);
    node.m_List = this;
    node.m_Index = uint32_t(m_Nodes.size() - 1);
}

void BehaviourUpdateList::Remove(BehaviourListNode& node)
{
    m_Entries[node.m_Index] = Entry{nullptr, nullptr, nullptr, 0};
    m_Nodes[node.m_Index] = nullptr;
    node.m_List = nullptr;
    ++m_Holes;
    // Without passes (objects made and destroyed between frames) the holes
    // would pile up: closing them once they are half the list keeps the
    // cost of each leave constant on average.
    if (m_Walk == nullptr && size_t(m_Holes) * 2 > m_Entries.size())
        Compact();
}

void BehaviourUpdateList::Rebind(const BehaviourListNode& node)
{
    m_Entries[node.m_Index] = EntryOf(node);
}

void BehaviourUpdateList::Compact()
{
    ++m_Changes;
    uint32_t kept = 0, liveKept = 0;
    for (uint32_t i = 0; i < uint32_t(m_Nodes.size()); ++i)
    {
        BehaviourListNode* node = m_Nodes[i];
        if (node == nullptr)
            continue;
        if (i < m_LiveCount)
            ++liveKept;
        m_Entries[kept] = m_Entries[i];
        m_Nodes[kept] = node;
        node->m_Index = kept;
        ++kept;
    }
    m_Entries.resize(kept);
    m_Nodes.resize(kept);
    m_LiveCount = liveKept;
    m_Holes = 0;
}

void BehaviourUpdateList::Integrate()
{
    const uint32_t size = uint32_t(m_Entries.size());
    if (m_Walk == nullptr)
    {
        if (m_Holes != 0)
            Compact();
        m_LiveCount = uint32_t(m_Entries.size());
        return;
    }
    // From the innermost walk's place on, the list holds what the walks
    // have still to visit, innermost first, then the members that joined.
    const uint32_t at = m_Walk->next, joined = size - m_LiveCount;
    if (joined != 0)
    {
        std::rotate(m_Entries.begin() + at, m_Entries.begin() + m_LiveCount, m_Entries.end());
        std::rotate(m_Nodes.begin() + at, m_Nodes.begin() + m_LiveCount, m_Nodes.end());
        for (uint32_t i = at; i < size; ++i)
            if (m_Nodes[i] != nullptr)
                m_Nodes[i]->m_Index = i;
        ++m_Changes;
        for (Walk* walk = m_Walk; walk != nullptr; walk = walk->outer)
        {
            walk->next += joined;
            walk->end += joined;
        }
    }
    m_LiveCount = size;
}

void BehaviourUpdateList::BeginWalk(Walk& walk)
{
    walk.next = 0;
    walk.end = m_Walk != nullptr ? m_Walk->next : m_LiveCount;
    walk.outer = m_Walk;
    m_Walk = &walk;
}

void BehaviourUpdateList::EndWalk(Walk& walk)
{
    m_Walk = walk.outer;
    if (m_Walk == nullptr && m_Holes != 0)
        Compact();
}

namespace
{
// A walk for the length of a scope, also when a call throws out of it.
class WalkScope
{
public:
    explicit WalkScope(BehaviourUpdateList& list) : m_List(list) { m_List.BeginWalk(m_Walk); }
    ~WalkScope() { m_List.EndWalk(m_Walk); }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    BehaviourUpdateList::Walk& Get() { return m_Walk; }

private:
    BehaviourUpdateList& m_List;
    BehaviourUpdateList::Walk m_Walk;
};
}

// --- Behaviour ---

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == (m_Enabled != 0))
        return;
    m_Enabled = enabled;
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    UpdateEnabledState(gameObject != nullptr && gameObject->IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool shouldBeAdded = active && m_Enabled != 0;
    if (shouldBeAdded && !m_AddedToManager)
    {
        m_AddedToManager = true;
        AddToManager();
    }
    else if (!shouldBeAdded && m_AddedToManager)
    {
        m_AddedToManager = false;
        RemoveFromManager();
    }
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    UpdateEnabledState(gameObject != nullptr && gameObject->IsActive());
}

void Behaviour::Deactivate(Vexel::DeactivateOperation)
{
    if (!m_AddedToManager)
        return;
    m_AddedToManager = false;
    RemoveFromManager();
}

// A second initialisation keeps the managers (and their members) it finds.
void Behaviour::InitializeClass()
{
    if (gBehaviourManager == nullptr)
        gBehaviourManager = new BehaviourManager();
    if (gFixedBehaviourManager == nullptr)
        gFixedBehaviourManager = new FixedBehaviourManager();
    if (gLateBehaviourManager == nullptr)
        gLateBehaviourManager = new LateBehaviourManager();
    if (gUpdateManager == nullptr)
        gUpdateManager = new UpdateManager();
}

void Behaviour::CleanupClass()
{
    delete gBehaviourManager;
    gBehaviourManager = nullptr;
    delete gFixedBehaviourManager;
    gFixedBehaviourManager = nullptr;
    delete gLateBehaviourManager;
    gLateBehaviourManager = nullptr;
    delete gUpdateManager;
    gUpdateManager = nullptr;
}

// --- managers ---

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int order)
{
    node.RemoveFromList();
    std::unique_ptr<BehaviourUpdateList>& list = m_Lists[order];
    if (list == nullptr)
        list = std::make_unique<BehaviourUpdateList>();
    list->Add(node);
}

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::CommonUpdate()
{
    // A bound call uses its script instance without counting it: a script
    // that destroys its own component keeps its instance until the pass ends.
    auto pass = [this] { RunUpdatePass<Operation>(); };
    IScriptComponents* scripts = GetIScriptComponents();
    if (scripts != nullptr)
        scripts->RunBehaviourPass([](void* data) { (*static_cast<decltype(pass)*>(data))(); }, &pass);
    else
        pass();
}

namespace
{
// Inside the handler of what a member's call threw: a bound call with a
// context has it logged by the script side, and the pass goes on; anything
// else goes on out of the pass.
[[gnu::noinline, gnu::cold]] void HandleMemberException(int context)
{
    IScriptComponents* scripts = GetIScriptComponents();
    if (context == 0 || scripts == nullptr)
        throw;
    scripts->LogBoundCallException(context);
}
}

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::RunUpdatePass()
{
    for (auto& entry : m_Lists)
        entry.second->Integrate();

    // A key that joins during the pass is a new map element: the walk over
    // the keys reaches it when it comes after the current one, and finds
    // its members waiting for the next pass.
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourUpdateList& list = *it->second;
        WalkScope scope(list);
        BehaviourUpdateList::Walk& walk = scope.Get();
        // One handler for the whole walk rather than one per call: after a
        // logged exception the walk goes on with the member after the one
        // that threw, as it would have after a call that returned.
        for (;;)
        {
            // What the member being called throws is logged against this.
            int context = 0;
            try
            {
                // The walk's place, its end and the array stay in
                // registers while the list does not change: a call that
                // adds members (the array may move) or starts a pass (which
                // may move what this walk has still to visit) changes it,
                // and the three are read again. The place is written back
                // before every call, for a pass started from inside it.
                const BehaviourUpdateList::Entry* entries = list.Entries();
                uint32_t index = walk.next, end = walk.end, changes = list.Changes();
                while (index < end)
                {
                    const BehaviourUpdateList::Entry& entry = entries[index];
                    // No read-ahead of the members' instances: the
                    // processor's own prefetch keeps up with this walk, and
                    // the hints cost a fifth of the pass at 1,000 members.
                    if (entry.call != nullptr)
                    {
                        // The call takes the members bound like this one
                        // that follow it, and moves the walk past each
                        // before calling it; one that took none is passed.
                        BoundCallRun run(entries, index, end, walk.next, context, list.ChangeCount());
                        entry.call(entry.method, run);
                        if (walk.next == index && list.Changes() == changes) [[unlikely]]
                            walk.next = index + 1;
                        index = walk.next;
                    }
                    else
                    {
                        walk.next = ++index;
                        context = 0;
                        if (entry.target != nullptr)
                            (static_cast<Behaviour*>(entry.target)->*Operation)();
                    }
                    if (list.Changes() != changes) [[unlikely]]
                    {
                        entries = list.Entries();
                        index = walk.next;
                        end = walk.end;
                        changes = list.Changes();
                    }
                }
                break;
            }
            catch (...)
            {
                HandleMemberException(context);
            }
        }
    }
}

void BehaviourManager::Update() { CommonUpdate<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { CommonUpdate<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { CommonUpdate<&Behaviour::LateUpdate>(); }
void UpdateManager::Update() { CommonUpdate<&Behaviour::Update>(); }

BehaviourManager& GetBehaviourManager() { return *gBehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *gFixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *gLateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *gUpdateManager; }
