// TerrainCollider: makes a terrain solid with one height-field shape built
// on the height field its terrain data's height map shares among its
// colliders, posed at the transform's position (the terrain is never
// rotated or scaled by its transform). While it has a shape the collider is
// on the height map's list, which makes it again when the data wakes from
// loading. While the world plays, the trees whose prefab has a capsule
// collider stand as upright static capsules of their own.
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"

class TerrainCollider : public Collider
{
    VX_DECLARE_OBJECT(TerrainCollider, Collider, 154, false)
    VX_DECLARE_TRANSFER_REDIRECTS(TerrainCollider)
public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}
    bool IsOnHeightmapList() const { return m_HeightmapNode.IsInList(); }
    ~TerrainCollider() override;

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
    void Create(Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;

    // One capsule actor per tree whose prototype's prefab has a capsule
    // collider; changed trees apply from the next Create.
    void CreateTrees();
    const std::vector<PhysicsKit::Actor*>& GetTreeActors() const { return m_TreeActors; }
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }

    // Nothing when it is the data held; otherwise stored and the shape made
    // again (none while the collider is disabled or its object inactive).
    void SetTerrainData(PPtr<TerrainData> terrainData);
    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) override;
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    static void OnTerrainChanged(void* receiver, int messageID, MessageData& data);
    void ReleaseTrees();

    // The collider's side of its height map's list.
    struct HeightmapLink final : HeightmapCollider
    {
        explicit HeightmapLink(TerrainCollider& collider) : owner(collider) {}
        void RecreateFromHeightmap() override { owner.Create(nullptr); }
        TerrainCollider& owner;
    };

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders = true;
    std::vector<PhysicsKit::Actor*> m_TreeActors;
    HeightmapLink m_HeightmapLink{*this};
    HeightmapColliderNode m_HeightmapNode{&m_HeightmapLink};
};
