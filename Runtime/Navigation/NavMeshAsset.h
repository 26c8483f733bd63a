// NavMesh: the baked navigation mesh asset. It stores the tile set image
// and the terrains the bake stood on, and turns the image into the live
// mesh and its query when it is awoken; a damaged image leaves it without
// a live mesh, with a message.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;

struct HeightmapData
{
    static const char* GetTypeString() { return "HeightmapData"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(terrainData, "terrainData");
    }

    Vector3f position{0.0f, 0.0f, 0.0f};
    PPtr<Object> terrainData;
};

class NavMesh : public NamedObject
{
    VX_DECLARE_OBJECT(NavMesh, NamedObject, 194, false)
    VX_DECLARE_TRANSFER_REDIRECTS(NavMesh)
public:
    enum
    {
        kQueryNodeCount = 2048
    };

    NavMesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~NavMesh() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Create();
    void Cleanup();

    void SetMeshData(const std::vector<uint8_t>& data) { m_MeshData = data; }
    const std::vector<uint8_t>& GetMeshData() const { return m_MeshData; }
    std::vector<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

    // Null while the asset has no live mesh.
    dtNavMesh* GetInternalNavMesh() const { return m_NavMesh; }
    dtNavMeshQuery* GetInternalQuery() const { return m_Query; }
    // Present when the mesh was baked with a height mesh or over terrains.
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }
    // The first tile's agent radius and height, as the mesh was baked for.
    float GetWalkableRadius() const { return m_WalkableRadius; }
    float GetWalkableHeight() const { return m_WalkableHeight; }

private:
    std::vector<uint8_t> m_MeshData;
    std::vector<HeightmapData> m_Heightmaps;
    dtNavMesh* m_NavMesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightMeshQuery = nullptr;
    float m_WalkableRadius = 0.0f;
    float m_WalkableHeight = 0.0f;
};

template <class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Align();
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}
