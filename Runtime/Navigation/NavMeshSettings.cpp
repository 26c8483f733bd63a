// NavMeshSettings: handing the scene's mesh to the manager, and the baked
// off-mesh link switches.
#include "Runtime/Navigation/NavMeshSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"

// Hands the scene's mesh to the navigation manager and takes it back: loading builds the asset and
// passes on its internal mesh and height query, while destruction asks the manager to clean up
// what depends on them. The three off-mesh setters look the live mesh up through
// GetInternalNavMesh on each call and return false when there is none.
NavMeshSettings::~NavMeshSettings()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->CleanupMeshDependencies();
}

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NavMeshManager* manager = GetNavMeshManager();
    if (NavMesh* mesh = m_NavMesh)
    {
        // Create comes before the two getters, whose results the manager is given; it runs even
        // when there is no manager.
        mesh->Create();
        if (manager != nullptr)
            manager->Initialize(mesh->GetInternalNavMesh(), mesh->GetHeightMeshQuery());
        return;
    }
    if (manager != nullptr)
    {
        manager->CleanupMeshDependencies();
        manager->Initialize(nullptr);
    }
}

void NavMeshSettings::InitializeClass() { InitializeNavMeshManager(); }

void NavMeshSettings::CleanupClass() { CleanupNavMeshManager(); }

dtNavMesh* NavMeshSettings::GetInternalNavMesh() const
{
    NavMesh* mesh = m_NavMesh;
    return mesh != nullptr ? mesh->GetInternalNavMesh() : nullptr;
}

bool NavMeshSettings::SetOffMeshPolyInstanceID(unsigned int ref, int instanceID)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    // Only a status equal to DT_SUCCESS counts here; the cost and access setters accept any status
    // that is not a failure.
    return mesh != nullptr && mesh->setOffMeshPolyInstanceID(ref, instanceID) == DT_SUCCESS;
}

bool NavMeshSettings::SetOffMeshPolyCostOverride(unsigned int ref, float cost)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    return mesh != nullptr && !dtStatusFailed(mesh->setOffMeshPolyCostOverride(ref, cost));
}

bool NavMeshSettings::SetOffMeshPolyAccess(unsigned int ref, bool open)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    return mesh != nullptr && !dtStatusFailed(mesh->setOffMeshPolyAccess(ref, open));
}

NavMeshSettings* GetNavMeshSettingsPtr()
{
    return static_cast<NavMeshSettings*>(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings));
}
