// OcclusionPortal: a door of the baked occlusion data. The data has a gate
// where the portal stands; while the portal is open, or while its game
// object is not active, the gate lets the view through, and shut it hides
// what lies behind it. The scene hands the portal its gate when it builds
// its static block; from then on each change of the open state or of the
// game object's activity reaches the gate at once.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class OcclusionPortal : public Vexel::Component
{
    VX_DECLARE_OBJECT(OcclusionPortal, Vexel::Component, 41, false)
    VX_DECLARE_TRANSFER_REDIRECTS(OcclusionPortal)
public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // The state the scene gives the portal's gate: open without a game
    // object or while it is not active, else the open flag.
    bool CalculatePortalEnabled() const;
    bool GetIsOpen() const { return m_Open; }
    void SetIsOpen(bool open);
    // The gate of the occlusion data the portal drives; -1 for none.
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Open, "m_Open");
        transfer.Align();
    }

private:
    void UpdateGate(bool enabled) const;

    bool m_Open = true;
    int m_PortalIndex = -1;
};
