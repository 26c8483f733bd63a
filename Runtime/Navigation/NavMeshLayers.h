// NavMeshLayers: the project-wide table of the 32 navigation area layers
// (name, traversal cost, what an editor may change), kept in its manager
// slot so queries and agents read area costs from one place.
#pragma once

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

struct NavMeshLayerData
{
    static const char* GetTypeString() { return "NavMeshLayerData"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(cost, "cost");
        transfer.Transfer(editType, "editType");
    }

    std::string name;
    float cost = 1.0f;
    // Bit 0: the name may be edited; bit 1: the cost may be edited.
    int editType = 0;
};

class NavMeshLayers : public GlobalGameManager
{
    VX_DECLARE_OBJECT(NavMeshLayers, GlobalGameManager, 126, false)
    VX_DECLARE_TRANSFER_REDIRECTS(NavMeshLayers)
public:
    enum
    {
        kLayerCount = 32,
        kBuiltinLayerCount = 3
    };

    NavMeshLayers(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override { Super::AwakeFromLoad(mode); }
    void CheckConsistency() override { Super::CheckConsistency(); }
    void Reset() override;

    // 0 with an error for an index past the table.
    float GetLayerCost(unsigned int index) const;
    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }
    NavMeshLayerData& GetLayer(int index) { return m_Layers[index]; }

    // The stored name of layer i's record: "Built-in Layer %d" for the
    // first three, "User Layer %d" counted from 0 after them. The type tree
    // keeps the pointer, so the names live for the process.
    static const char* LayerFieldName(int index);

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

NavMeshLayers* GetNavMeshLayersPtr();

template <class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
        transfer.Transfer(m_Layers[i], LayerFieldName(i));
}
