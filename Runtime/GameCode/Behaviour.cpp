// Behaviour enable state and the behaviour managers' update passes.
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/Interfaces/IScriptComponents.h"

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

// A pass under way over the members of one order key. The members stay
// linked where they are: the pass keeps the one it visits next, and a
// member that leaves while it is that one hands its place to the member
// after it. Members visited so far stay in front of it, the others behind.
struct PassCursor
{
    BaseBehaviourManager* manager;
    BehaviourList* live;
    BehaviourList* walked;
    BehaviourListNode* next;
    PassCursor* below;
    // The end of the walked list.
    BehaviourListNode* end;
    // Where the pass stops stepping to look at the cursor again: the end,
    // or the member that left first while it was next. The pass keeps next
    // aside during a visit and compares it with stop after the visit, so
    // that the next visit waits for no read of the cursor.
    BehaviourListNode* stop;
};
// The passes under way, innermost first (passes run on the main thread).
PassCursor* gPasses = nullptr;

// Walks the members of a live list once, in order, while members come and
// go: the members move to a list of the pass's own, and go back, visited,
// behind whatever the live list holds by then when the pass ends (also when
// a call throws out of the pass: the members not reached stay members).
// Members that join during the pass wait in the pending list for the next.
class PassWalk
{
public:
    PassWalk(BaseBehaviourManager& manager, BehaviourList& live)
    {
        m_Walked.swap(live);
        BehaviourListNode* end = &*m_Walked.end();
        m_Cursor = {&manager, &live, &m_Walked, &m_Walked.front(), gPasses, end, end};
        gPasses = &m_Cursor;
    }
    ~PassWalk()
    {
        gPasses = m_Cursor.below;
        m_Cursor.live->append(m_Walked);
    }
    PassWalk(const PassWalk&) = delete;
    PassWalk& operator=(const PassWalk&) = delete;

    // The member the walk visits next (also after a call threw out of a
    // visit); End() when none is left.
    BehaviourListNode* Continue()
    {
        m_Cursor.stop = m_Cursor.end;
        return m_Cursor.next;
    }
    BehaviourListNode* End() const { return m_Cursor.end; }
    // Where stepping stops: see PassCursor::stop.
    BehaviourListNode* Stop() const { return m_Cursor.stop; }

    // Steps past the member about to be visited (the one the walk is at):
    // what comes after it is what the walk visits next, unless that member
    // leaves meanwhile. Returns the member after it.
    BehaviourListNode* StepPast(BehaviourListNode* node)
    {
        BehaviourListNode* after = static_cast<BehaviourListNode*>(node->GetNext());
        m_Cursor.next = after;
        // No fetch hints ahead: the member after this one is known before
        // this one runs, so its memory is on the way while this one runs,
        // and the hints (with the reads that found their addresses) cost
        // more than they saved.
        return after;
    }

private:
    BehaviourList m_Walked;
    PassCursor m_Cursor;
};
}

void BehaviourListNode::Leave()
{
    for (PassCursor* pass = gPasses; pass != nullptr; pass = pass->below)
        if (pass->next == this)
        {
            if (pass->stop == pass->end)
                pass->stop = this;
            pass->next = static_cast<BehaviourListNode*>(GetNext());
        }
    ListNode<Behaviour>::RemoveFromList();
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

void BaseBehaviourManager::ReturnVisitedMembers()
{
    for (PassCursor* pass = gPasses; pass != nullptr; pass = pass->below)
        if (pass->manager == this)
            while (&pass->walked->front() != pass->next)
                pass->walked->move_front_to_back(*pass->live);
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
    ReturnVisitedMembers();
    for (auto& entry : m_Lists)
        entry.second.first->append(*entry.second.second);

    for (std::map<int, Lists>::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        PassWalk walk(*this, *it->second.first);
        BehaviourListNode* const end = walk.End();
        // One handler for the whole walk rather than one per call: after a
        // logged exception the walk goes on with the member after the one
        // that threw, as it would have after a call that returned.
        for (;;)
        {
            // What the member being called throws is logged against this.
            int context = 0;
            try
            {
                for (BehaviourListNode* node = walk.Continue(); node != end; node = walk.Continue())
                {
                    // Member after member until the one kept aside is where
                    // the walk stops: the end, or a member that left during
                    // the visit (the cursor then says where to go on).
                    for (;;)
                    {
                        BehaviourListNode* after = walk.StepPast(node);
                        if (BehaviourListNode::BoundCall call = node->GetBoundCall())
                        {
                            context = node->GetBoundContext();
                            call(node->GetBoundMethod(), node->GetBoundTarget());
                        }
                        else
                        {
                            context = 0;
                            ((**node).*Operation)();
                        }
                        if (after == walk.Stop())
                            break;
                        node = after;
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
