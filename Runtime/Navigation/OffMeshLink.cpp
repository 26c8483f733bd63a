// OffMeshLink: a baked link's access, cost and owner in the mesh, and the
// run-time link between two transforms that is made, followed and dropped
// with the component.
#include "Runtime/Navigation/OffMeshLink.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"

namespace
{
// Looked up again on each use, so a link holds no mesh pointer of its own; null without settings
// or without a mesh.
dtNavMesh* SceneNavMesh()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetInternalNavMesh() : nullptr;
}

float SqrDistance(const Vector3f& a, const float* b)
{
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return dx * dx + dy * dy + dz * dz;
}
}

OffMeshLink::~OffMeshLink() { DisableDynamic(true); }

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Links without a baked polygon, and links that follow their transforms, are only flagged and
    // registered here; UpdatePositions makes the run-time link later.
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        m_NeedsUpdate = true;
        RegisterWithManager();
        return;
    }
    // A baked link that stays put: the mesh only learns its owner, cost and
    // access.
    DisableDynamic(true);
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    // Cost and access are written only once the mesh has taken the instance ID, so a reference it
    // refuses is left alone.
    if (settings != nullptr && settings->SetOffMeshPolyInstanceID(m_DtPolyRef, GetInstanceID()))
    {
        settings->SetOffMeshPolyCostOverride(m_DtPolyRef, m_CostOverride);
        settings->SetOffMeshPolyAccess(m_DtPolyRef, m_Activated);
    }
}

void OffMeshLink::AddToManager()
{
    if (m_DtPolyRef == 0)
        UpdatePositions();
    else if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyAccess(m_DtPolyRef, m_Activated);
}

void OffMeshLink::RemoveFromManager()
{
    if (m_DtPolyRef != 0)
        if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
            settings->SetOffMeshPolyAccess(m_DtPolyRef, m_Activated);
    DisableDynamic(true);
}

void OffMeshLink::RegisterWithManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    // A handle of -1 means no registration, so the repeated calls from EnableDynamic do not
    // register again once a handle is held.
    if (m_ManagerHandle == -1 && manager != nullptr)
        manager->RegisterOffMeshLink(*this, m_ManagerHandle);
}

// The run-time link is dropped in either case; unregister also gives up the manager entry.
// UpdatePositions passes false to stay registered while the link is re-made.
void OffMeshLink::DisableDynamic(bool unregister)
{
    NavMeshManager* manager = GetNavMeshManager();
    if (unregister && m_ManagerHandle != -1 && manager != nullptr)
        manager->UnregisterOffMeshLink(m_ManagerHandle);
    if (m_DynamicPolyRef != 0)
        if (dtNavMesh* mesh = SceneNavMesh())
            mesh->RemoveDynamicOffMeshLink(m_DynamicPolyRef);
    m_DynamicPolyRef = 0;
}

void OffMeshLink::EnableDynamic()
{
    RegisterWithManager();
    // A link that is already made is kept as it is, so DisableDynamic must run first for new
    // positions to take effect.
    if (m_DynamicPolyRef != 0 || !m_Activated || m_NavMeshLayer == kNotWalkableLayer)
        return;
    Transform* start = m_Start;
    Transform* end = m_End;
    dtNavMesh* mesh = SceneNavMesh();
    if (start == nullptr || end == nullptr || mesh == nullptr)
        return;
    const Vector3f a = start->GetPosition();
    const Vector3f b = end->GetPosition();
    m_DynamicPolyRef = mesh->AddDynamicOffMeshLink(&a.x, &b.x, GetInstanceID(), m_BiDirectional,
                                                   static_cast<unsigned char>(m_NavMeshLayer));
    if (m_DynamicPolyRef != 0)
        mesh->setOffMeshPolyCostOverride(m_DynamicPolyRef, m_CostOverride);
}

void OffMeshLink::UpdatePositions()
{
    // Returning here leaves m_NeedsUpdate set, so a request made while inactive is carried out by
    // a later call once the link is active.
    if (GetGameObjectPtr() == nullptr || !IsActive())
        return;
    // A baked link that the run-time one replaces is closed.
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyAccess(m_DtPolyRef, false);
    DisableDynamic(false);
    EnableDynamic();
    // Cleared even when EnableDynamic made nothing; after that, only auto-updating or a new
    // request tries again.
    m_NeedsUpdate = false;
}

bool OffMeshLink::ShouldUpdateDynamic() const
{
    Transform* start = m_Start;
    Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return false;
    if (m_DynamicPolyRef == 0)
        return true;
    const dtNavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr)
        return false;
    const dtDynamicOffMeshLinkData* record = mesh->GetDynamicOffMeshLinkData(m_DynamicPolyRef);
    if (record == nullptr)
        return true;
    // Squared lengths are compared, which saves the root. With a radius of 0.5, r2 is 0.25: an end
    // moved by 0.3 gives 0.09 and the link stays, one moved by 0.5 gives 0.25 and it is re-made.
    const float r2 = record->rad * record->rad;
    return SqrDistance(start->GetPosition(), &record->pos[0]) >= r2 ||
           SqrDistance(end->GetPosition(), &record->pos[3]) >= r2;
}

void OffMeshLink::UpdateMovedPositions()
{
    if (!m_NeedsUpdate && m_AutoUpdatePositions)
        m_NeedsUpdate = ShouldUpdateDynamic();
    if (m_NeedsUpdate)
        UpdatePositions();
}

void OffMeshLink::OnNavMeshChanged()
{
    // Forgotten without a removal call: the reference belongs to the former mesh, and
    // DisableDynamic would otherwise pass it to the new one.
    m_DynamicPolyRef = 0;
    m_NeedsUpdate = true;
}

// Switching off uses the same flag: UpdatePositions drops the link and EnableDynamic returns
// before adding another.
void OffMeshLink::SetActivated(bool on)
{
    m_Activated = on;
    // The run-time link is made or dropped with the next frame's upkeep.
    m_NeedsUpdate = true;
}
