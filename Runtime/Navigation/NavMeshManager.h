// NavMeshManager: the run-time owner of a scene's navigation. It keeps the
// registered agents, obstacles and off-mesh links, owns the crowd built on the scene's mesh and the
// carving system, and runs the per-frame step: carving, then the crowd.
#pragma once

#include <vector>

class dtCrowd;
class dtHeightQuery;
class dtNavMesh;
class dtNavMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;

class NavMeshManager
{
public:
    NavMeshManager();
    virtual ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Carving, then one crowd step of the frame's delta time (none when
    // the clock stands still); nothing at all without a crowd.
    virtual void Update();
    // The same with an explicit delta time.
    void Update(float dt);

    void RegisterAgent(NavMeshAgent& agent, int& index);
    void UnregisterAgent(int& index);
    const std::vector<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    void RegisterObstacle(NavMeshObstacle& obstacle, int& index);
    void UnregisterObstacle(int& index);
    const std::vector<NavMeshObstacle*>& GetObstacles() const { return m_Obstacles; }
    void RegisterOffMeshLink(OffMeshLink& link, int& index);
    void UnregisterOffMeshLink(int& index);
    const std::vector<OffMeshLink*>& GetOffMeshLinks() const { return m_Links; }

    // Builds or re-targets the crowd on mesh; a null, empty or headerless
    // mesh leaves the manager without one.
    void Initialize(dtNavMesh* mesh, const dtHeightQuery* heightQuery = nullptr);
    void CleanupMeshDependencies();
    // Only when mesh is the one the crowd was built on.
    void CleanupMeshDependencies(const dtNavMesh* mesh);
    void NotifyNavMeshCleanup();
    void NotifyNavMeshChanged();

    const dtNavMeshQuery* GetInternalNavMeshQuery() const;
    const dtNavMesh* GetInternalNavMesh() const;
    dtCrowd* GetCrowd() const { return m_Crowd; }
    NavMeshCarving* GetCarvingSystem() const { return m_Carving; }

    // True when carving changed tiles this frame.
    bool UpdateCarving();
    // Drops every run-time link of the scene's mesh; each link component
    // makes its own again on its next upkeep.
    void InvalidateDynamicLinks();
    void UpdateDynamicLinks();

    // An agent inside a link while the mesh changes: the link it is in, by
    // what outlives the renumbering (the owning component, or the tile and
    // the link's place among the tile's baked links).
    struct AgentLinkState
    {
        int agentIndex;
        int tileIndex;
        int staticLinkIndex;
        int instanceID;
    };
    void ExtractAgentLinkStates(std::vector<AgentLinkState>& states) const;
    void UpdateAgentLinkStates(const std::vector<AgentLinkState>& states);

private:
    bool InitializeCrowdSystem(dtNavMesh* mesh, const dtHeightQuery* heightQuery);
    void InitializeObstacleSamplingQuality();

    std::vector<NavMeshAgent*> m_Agents;
    std::vector<NavMeshObstacle*> m_Obstacles;
    std::vector<OffMeshLink*> m_Links;
    NavMeshCarving* m_Carving = nullptr;
    dtCrowd* m_Crowd = nullptr;
};

// Created with the settings class, destroyed at engine clean-up; installs
// and removes the navigation step of the player loop.
void InitializeNavMeshManager();
void CleanupNavMeshManager();
NavMeshManager* GetNavMeshManager();
