// TerrainCollider: makes a terrain solid with one height-field shape built
// from its terrain data's height map, posed at the transform's position
// (the terrain is never rotated or scaled by its transform).
#pragma once

#include <memory>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Terrain/TerrainData.h"

class TerrainCollider : public Collider
{
    VX_DECLARE_OBJECT(TerrainCollider, Collider, 154, false)
    VX_DECLARE_TRANSFER_REDIRECTS(TerrainCollider)
public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Align();
        transfer.Transfer(m_TerrainData, "m_TerrainData");
        transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
    }

    static void InitializeClass();

    bool SupportsMaterial() const override { return false; }

    // Nothing when it is the data held; otherwise stored and the shape made
    // again (none while the collider is disabled or its object inactive).
    void SetTerrainData(PPtr<TerrainData> terrainData);
    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) override;
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    static void OnTerrainChanged(void* receiver, int messageID, MessageData& data);

    PPtr<TerrainData> m_TerrainData;
    // Kept for the data: trees are not made solid here.
    bool m_CreateTreeColliders = true;
};
