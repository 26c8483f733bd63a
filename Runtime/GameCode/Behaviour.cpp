// Behaviour enable state and the behaviour managers' update passes.
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/Interfaces/IScriptComponents.h"

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

// Walks a list safely while its members come and go: the members move to a
// private list, and each one goes back to the live list just before it is
// visited, so whoever unlinks a node during the pass unlinks it from
// wherever it sits.
class SafeIterator
{
public:
    explicit SafeIterator(BehaviourList& list) : m_SourceList(list) { m_ExecuteList.swap(list); }
    ~SafeIterator() { m_ExecuteList.clear(); }

    bool Next()
    {
        if (m_ExecuteList.empty())
        {
            m_Current = nullptr;
            return false;
        }
        m_Current = &m_ExecuteList.move_front_to_back(m_SourceList);
        // The members sit inside their behaviours, far apart in memory: a
        // pass that only followed the links would wait for memory at each
        // one. Fetches run two members ahead: the next two members came in
        // the steps before, so their links are at hand, and while the
        // current member runs, the third one and what the second one calls
        // come. (The root's links lead back into the list: harmless.)
        if (!m_ExecuteList.empty())
        {
            const BehaviourListNode* second = static_cast<const BehaviourListNode*>(m_ExecuteList.front().GetNext());
            __builtin_prefetch(second->GetNext());
            __builtin_prefetch(second->GetBoundTarget());
        }
        return true;
    }
    BehaviourListNode& GetCurrent() const { return *m_Current; }

private:
    BehaviourList& m_SourceList;
    BehaviourList m_ExecuteList;
    BehaviourListNode* m_Current = nullptr;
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

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        delete entry.second.first;
        delete entry.second.second;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int order)
{
    std::map<int, Lists>::iterator found = m_Lists.find(order);
    if (found == m_Lists.end())
        found = m_Lists.emplace(order, Lists(new BehaviourList(), new BehaviourList())).first;
    found->second.second->push_back(node);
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

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::RunUpdatePass()
{
    for (auto& entry : m_Lists)
        entry.second.first->append(*entry.second.second);

    for (std::map<int, Lists>::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        SafeIterator iterator(*it->second.first);
        while (iterator.Next())
        {
            BehaviourListNode& node = iterator.GetCurrent();
            if (BehaviourListNode::BoundCall call = node.GetBoundCall())
                call(node);
            else
                ((*node).*Operation)();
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
