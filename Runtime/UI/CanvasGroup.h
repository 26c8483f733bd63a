// UI::CanvasGroup: an alpha that multiplies everything drawn below its game
// object, and the interactable and blocks-raycasts switches the script side
// reads; it can cut the chain so the groups above it are ignored.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
    VX_DECLARE_OBJECT(CanvasGroup, Behaviour, 225, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CanvasGroup)
public:
    static constexpr int kFieldMetaFlags = 2048;

    CanvasGroup(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Tells the subtree, the own object included, that the group changed.
    void SendCanvasGroupChanged();

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

template <class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kFieldMetaFlags);
    transfer.Transfer(m_Interactable, "m_Interactable", kFieldMetaFlags);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kFieldMetaFlags);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kFieldMetaFlags);
    transfer.Align();
}

// The product of the enabled groups' alphas from t up to (not including)
// stop, times alpha; a group that ignores its parents ends the walk and
// drops alpha.
float CalculateNestedAlpha(Transform* t, Transform* stop, float alpha);
}  // namespace UI
