// OffMeshLink: a way between two points of the navigation mesh that agents
// travel off the mesh (a jump, a drop, a ladder). A link baked into the
// mesh is reached by its polygon reference; one without is made at run
// time between two transforms and follows them when they move.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class OffMeshLink : public Behaviour
{
    VX_DECLARE_OBJECT(OffMeshLink, Behaviour, 191, false)
    VX_DECLARE_TRANSFER_REDIRECTS(OffMeshLink)
public:
    // The layer agents may never walk: a link on it is never made.
    static const unsigned int kNotWalkableLayer = 1;

    OffMeshLink(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~OffMeshLink() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_DtPolyRef, "m_DtPolyRef");
        transfer.Transfer(m_CostOverride, "m_CostOverride");
        transfer.Align();
        transfer.Transfer(m_BiDirectional, "m_BiDirectional");
        transfer.Transfer(m_Activated, "m_Activated");
        transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override { Super::Reset(); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // Re-makes the run-time link at the transforms' positions.
    void UpdatePositions();
    // Each frame of play: re-makes the link when asked to or, following
    // its transforms, when one has moved off the link's ends.
    void UpdateMovedPositions();
    void OnNavMeshCleanup() { m_DynamicPolyRef = 0; }
    void OnNavMeshChanged();

    void SetStart(Transform* start) { m_Start = start; }
    void SetEnd(Transform* end) { m_End = end; }
    Transform* GetStart() const { return m_Start; }
    Transform* GetEnd() const { return m_End; }
    void SetNavMeshLayer(unsigned int layer) { m_NavMeshLayer = layer; }
    unsigned int GetNavMeshLayer() const { return m_NavMeshLayer; }
    void SetBiDirectional(bool on) { m_BiDirectional = on; }
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetActivated(bool on);
    bool GetActivated() const { return m_Activated; }
    void SetCostOverride(float cost) { m_CostOverride = cost; }
    float GetCostOverride() const { return m_CostOverride; }
    void SetAutoUpdatePositions(bool on) { m_AutoUpdatePositions = on; }
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetDtPolyRef(unsigned int ref) { m_DtPolyRef = ref; }
    unsigned int GetDtPolyRef() const { return m_DtPolyRef; }

    unsigned int GetDynamicPolyRef() const { return m_DynamicPolyRef; }
    int& GetManagerHandle() { return m_ManagerHandle; }

private:
    void EnableDynamic();
    void DisableDynamic(bool unregister);
    bool ShouldUpdateDynamic() const;
    void RegisterWithManager();

    unsigned int m_NavMeshLayer = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    unsigned int m_DtPolyRef = 0;
    float m_CostOverride = -1.0f;
    bool m_BiDirectional = true;
    bool m_Activated = true;
    bool m_AutoUpdatePositions = false;

    unsigned int m_DynamicPolyRef = 0;
    int m_ManagerHandle = -1;
    bool m_NeedsUpdate = false;
};
