// Occlusion portals and the gate states they drive (see OcclusionPortal.h).
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/Camera/Scene.h"

bool OcclusionPortal::CalculatePortalEnabled() const
{
    const Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return true;
    return m_Open;
}

void OcclusionPortal::SetIsOpen(bool open)
{
    m_Open = open;
    UpdateGate(CalculatePortalEnabled());
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateGate(CalculatePortalEnabled());
}

void OcclusionPortal::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The game object goes inactive: its door no longer shuts anything.
    UpdateGate(true);
}

void OcclusionPortal::UpdateGate(bool enabled) const
{
    if (m_PortalIndex < 0)
        return;
    if (Vexel::Scene* scene = Vexel::GetScenePtr())
        scene->SetGateState(m_PortalIndex, enabled);
}
