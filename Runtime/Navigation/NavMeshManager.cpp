// NavMeshManager: the crowd's life on the scene's mesh, the agent and obstacle lists
// and the per-frame navigation step.
#include "Runtime/Navigation/NavMeshManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Runs one navigation step per frame over the registered agents, obstacles and links. Initialize
// gives the manager a crowd on a mesh and then tells the components; cleanup tells them first and
// then drops the crowd. Update saves which link an agent is in, carves, renews the links, restores
// the saved states and only then steps the crowd. Components hold their own list index, and the
// manager rewrites it when an entry moves, so the lists must change only through the register and
// unregister calls.
NavMeshManager* gNavMeshManager = nullptr;

void NavMeshUpdateSlot()
{
    if (gNavMeshManager != nullptr)
        gNavMeshManager->Update();
}
}

NavMeshManager::NavMeshManager() = default;

NavMeshManager::~NavMeshManager()
{
    delete m_Carving;
    if (m_Crowd != nullptr)
    {
        m_Crowd->purge();
        delete m_Crowd;
    }
}

namespace
{
// Unordered removal: the last entry fills the hole and learns its index.
template <class T>
void RemoveSwappingLast(std::vector<T*>& list, int& index)
{
    // A handle that is -1 or out of range leaves the list untouched. Otherwise, removing slot 0 of
    // A, B, C puts C in slot 0, sets C's handle to 0 and shortens the list to C, B.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
    {
        index = -1;
        return;
    }
    list[static_cast<size_t>(index)] = list.back();
    list[static_cast<size_t>(index)]->GetManagerHandle() = index;
    list.pop_back();
    // Written last: when the removed entry is itself the last one, the handle update above stores
    // its old index again, and this has to override it.
    index = -1;
}
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& index)
{
    // The size before the push is the slot the new entry gets. The list stores a plain pointer and
    // does not own the agent, so the agent must unregister before it dies.
    index = static_cast<int>(m_Agents.size());
    m_Agents.push_back(&agent);
}

void NavMeshManager::UnregisterAgent(int& index) { RemoveSwappingLast(m_Agents, index); }

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& index)
{
    index = static_cast<int>(m_Obstacles.size());
    m_Obstacles.push_back(&obstacle);
}

void NavMeshManager::UnregisterObstacle(int& index) { RemoveSwappingLast(m_Obstacles, index); }

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& index)
{
    index = static_cast<int>(m_Links.size());
    m_Links.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(int& index) { RemoveSwappingLast(m_Links, index); }

void NavMeshManager::Initialize(dtNavMesh* mesh, const dtHeightQuery* heightQuery)
{
    // Created before the mesh is checked, so carving exists even when no crowd can be built. It is
    // kept across mesh changes until the manager is destroyed.
    if (m_Carving == nullptr)
        m_Carving = new NavMeshCarving();
    // The order of the tests matters: tile 0 is read only once the mesh is known to have tiles,
    // and InitializeCrowdSystem reads its header without checking again.
    if (mesh == nullptr || mesh->getTileCount() == 0 || mesh->getTile(0)->header == nullptr ||
        !InitializeCrowdSystem(mesh, heightQuery))
    {
        // Also covers a crowd that failed to initialize: it is already stored in m_Crowd and is
        // freed here.
        CleanupMeshDependencies();
        return;
    }
    InitializeObstacleSamplingQuality();
    NotifyNavMeshChanged();
}

bool NavMeshManager::InitializeCrowdSystem(dtNavMesh* mesh, const dtHeightQuery* heightQuery)
{
    // An existing crowd is kept and only pointed at the new mesh; init runs once per crowd.
    if (m_Crowd == nullptr)
    {
        m_Crowd = new dtCrowd();
        if (!m_Crowd->init(4, 100))
            return false;
    }
    // Tile 0 speaks for the whole mesh: a walkable radius of 0.5 there passes 5.0.
    if (!m_Crowd->setNavMesh(mesh, mesh->getTile(0)->header->walkableRadius * 10.0f))
        return false;
    m_Crowd->setHeightMeshQuery(heightQuery);
    return true;
}

void NavMeshManager::InitializeObstacleSamplingQuality()
{
    // Row set - 1 holds the divisions, rings and depth for that set, so set 3 gets 7, 2, 3. Set 0
    // is the template for the other fields and is not changed.
    static const unsigned char kQuality[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    const dtObstacleAvoidanceParams base = *m_Crowd->getObstacleAvoidanceParams(0);
    for (int set = 1; set <= 4; ++set)
    {
        dtObstacleAvoidanceParams params = base;
        params.adaptiveDivs = kQuality[set - 1][0];
        params.adaptiveRings = kQuality[set - 1][1];
        params.adaptiveDepth = kQuality[set - 1][2];
        m_Crowd->setObstacleAvoidanceParams(set, &params);
    }
}

void NavMeshManager::CleanupMeshDependencies()
{
    // Must come before the crowd is deleted: the components still use their crowd handles to leave
    // it, as NavMeshObstacle does through GetCrowd().
    NotifyNavMeshCleanup();
    if (m_Crowd != nullptr)
    {
        m_Crowd->purge();
        delete m_Crowd;
        // With the pointer null, GetInternalNavMeshQuery returns null and Update does nothing
        // until the next successful Initialize.
        m_Crowd = nullptr;
    }
}

void NavMeshManager::CleanupMeshDependencies(const dtNavMesh* mesh)
{
    // The null test is needed because GetInternalNavMesh also returns null without a crowd, and
    // two nulls would compare equal.
    if (mesh != nullptr && mesh == GetInternalNavMesh())
        CleanupMeshDependencies();
}

void NavMeshManager::NotifyNavMeshCleanup()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowdSystem();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshCleanup();
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->OnNavMeshCleanup();
}

void NavMeshManager::NotifyNavMeshChanged()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->OnNavMeshChanged();
}

const dtNavMeshQuery* NavMeshManager::GetInternalNavMeshQuery() const
{
    return m_Crowd != nullptr ? m_Crowd->getNavMeshQuery() : nullptr;
}

const dtNavMesh* NavMeshManager::GetInternalNavMesh() const
{
    const dtNavMeshQuery* query = GetInternalNavMeshQuery();
    return query != nullptr ? query->getAttachedNavMesh() : nullptr;
}

bool NavMeshManager::UpdateCarving()
{
    // Carving rebuilds tiles and renumbers their salts: every agent path
    // through them must be re-seated.
    if (m_Carving == nullptr || !m_Carving->Carve())
        return false;
    // Obstacles are not notified on this path: their OnNavMeshChanged sets kForceRebuild, which
    // would ask for another carve after every carve.
    InvalidateDynamicLinks();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
    return true;
}

void NavMeshManager::InvalidateDynamicLinks()
{
    // The mesh comes from the settings here, not from the crowd. The run-time links are cleared
    // before the components are told, so none of them goes on relying on a link that is about to
    // vanish.
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    if (dtNavMesh* mesh = settings != nullptr ? settings->GetInternalNavMesh() : nullptr)
        mesh->ClearDynamicOffMeshLinks();
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->OnNavMeshChanged();
}

void NavMeshManager::UpdateDynamicLinks()
{
    // By index: a link's upkeep may unregister it, which moves the last
    // link into its place.
    const bool playing = IsWorldPlaying();
    // The size is read again on each turn, so a list that shrinks during the loop is not overrun.
    for (size_t i = 0; i < m_Links.size(); ++i)
    {
        OffMeshLink* link = m_Links[i];
        if (playing)
            link->UpdateMovedPositions();
        else
            link->UpdatePositions();
    }
}

void NavMeshManager::ExtractAgentLinkStates(std::vector<AgentLinkState>& states) const
{
    const dtNavMesh* mesh = GetInternalNavMesh();
    if (mesh == nullptr)
        return;
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const dtPolyRef ref = m_Agents[i]->GetInternalAnimationPolyRef();
        // Zero means that this agent has no link polygon to preserve.
        if (ref == 0)
            continue;
        // Baked links are tried first. Only on -1 is the owning component's instance ID asked for,
        // and an agent for which neither is found is not recorded.
        const int index = mesh->GetStaticOffMeshLinkIndexFromPolyRef(ref);
        int instanceID = 0;
        if (index == -1)
            mesh->getOffMeshLinkInstanceIDByRef(ref, &instanceID);
        if (index != -1 || instanceID != 0)
            states.push_back({static_cast<int>(i), static_cast<int>(mesh->decodePolyIdTile(ref)), index, instanceID});
    }
}

void NavMeshManager::UpdateAgentLinkStates(const std::vector<AgentLinkState>& states)
{
    const dtNavMesh* mesh = GetInternalNavMesh();
    if (mesh == nullptr)
        return;
    for (const AgentLinkState& state : states)
    {
        if (static_cast<size_t>(state.agentIndex) >= m_Agents.size())
            continue;
        dtPolyRef ref = 0;
        Object* owner = state.instanceID != 0 ? Object::IDToPointerNoThreadCheck(state.instanceID) : nullptr;
        // The ID is resolved afresh and its class checked before the cast, since the object may
        // have gone since the state was taken.
        if (owner != nullptr && owner->IsDerivedFrom(OffMeshLink::kClassID))
            ref = static_cast<OffMeshLink*>(owner)->GetDynamicPolyRef();
        else
            ref = mesh->GetPolyRefFromStaticOffMeshLinkIndex(state.tileIndex, state.staticLinkIndex);
        // A link that cannot be found again leaves the agent's reference as it was.
        if (ref != 0)
            m_Agents[static_cast<size_t>(state.agentIndex)]->SetInternalAnimationPolyRef(ref);
    }
}

void NavMeshManager::Update() { Update(GetTimeManager().GetDeltaTime()); }

void NavMeshManager::Update(float dt)
{
    if (m_Crowd == nullptr || GetInternalNavMeshQuery() == nullptr)
        return;
    std::vector<AgentLinkState> states;
    // Taken before carving, because the polygon references are still valid for look-ups only until
    // tiles are rebuilt.
    ExtractAgentLinkStates(states);
    UpdateCarving();
    UpdateDynamicLinks();
    // Has to follow UpdateDynamicLinks, so that the link components have had their upkeep and can
    // give their current polygon.
    UpdateAgentLinkStates(states);
    // With the clock stopped, carving and link upkeep have still run; only the simulation and the
    // agents' movement are skipped.
    if (dt == 0.0f)
        return;
    m_Crowd->update(dt, GetJobScheduler());
    // States first for every agent, then the transforms: an agent's
    // transform message must not see another agent half updated.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateState();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateTransform(dt);
}

void InitializeNavMeshManager()
{
    // A second call keeps the existing manager together with its registrations.
    if (gNavMeshManager != nullptr)
        return;
    gNavMeshManager = new NavMeshManager();
    gPlayerLoopCallbacks.NavMeshUpdate = &NavMeshUpdateSlot;
}

void CleanupNavMeshManager()
{
    delete gNavMeshManager;
    gNavMeshManager = nullptr;
    gPlayerLoopCallbacks.NavMeshUpdate = nullptr;
}

NavMeshManager* GetNavMeshManager() { return gNavMeshManager; }
