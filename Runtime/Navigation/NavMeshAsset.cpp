// NavMesh: building the live mesh from the stored image and taking it down.
#include "Runtime/Navigation/NavMeshAsset.h"

#include <climits>

#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Utilities/LogAssert.h"

// Create and Cleanup work as a pair over three owned pointers. Create begins with Cleanup, so
// waking the asset again replaces the live objects instead of leaking them. Cleanup sets each
// pointer to null after freeing it, so a later call, from here or from a failed Create, does not
// free twice. The stored image is left alone and can be built from again.
NavMesh::~NavMesh() { Cleanup(); }

void NavMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Create();
}

void NavMesh::Cleanup()
{
    // The crowd holds the mesh by pointer: it goes first.
    if (m_NavMesh != nullptr)
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->CleanupMeshDependencies(m_NavMesh);
    // The query was allocated over m_NavMesh, so it is freed before the mesh.
    dtFreeNavMeshQuery(m_Query);
    m_Query = nullptr;
    delete m_HeightMeshQuery;
    m_HeightMeshQuery = nullptr;
    dtFreeNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
}

void NavMesh::Create()
{
    Cleanup();
    if (m_MeshData.empty())
        return;
    // The image's own counts are checked by the mesh; its length must
    // first fit the mesh's int sizes.
    if (m_MeshData.size() <= static_cast<size_t>(INT_MAX))
    {
        m_NavMesh = dtAllocNavMesh();
        if (m_NavMesh != nullptr &&
            !dtStatusFailed(m_NavMesh->initTiles(m_MeshData.data(), static_cast<int>(m_MeshData.size()))))
        {
            // An image without tiles is no error: the asset ends without a live mesh and without
            // the message.
            if (m_NavMesh->getTileCount() == 0)
            {
                Cleanup();
                return;
            }
            m_Query = dtAllocNavMeshQuery(m_NavMesh, kQueryNodeCount);
            if (m_Query != nullptr)
            {
                const dtMeshTile* first = m_NavMesh->getTile(0);
                // Slot 0 may be empty while later slots hold tiles; both sizes then fall back to 1
                // and no height query is made.
                if (first->header == nullptr)
                {
                    m_WalkableRadius = 1.0f;
                    m_WalkableHeight = 1.0f;
                    return;
                }
                m_WalkableRadius = first->header->walkableRadius;
                m_WalkableHeight = first->header->walkableHeight;
                if ((first->header->flags & DT_MESH_HEADER_USE_HEIGHT_MESH) || !m_Heightmaps.empty())
                {
                    m_HeightMeshQuery = new HeightMeshQuery();
                    m_HeightMeshQuery->Init(&m_Heightmaps, first->header->walkableClimb * 1.05f);
                }
                m_Query->setHeightQuery(m_HeightMeshQuery);
                return;
            }
        }
    }
    // Reached by an oversized image, a failed allocation or a failed initTiles.
    ErrorString("Creating NavMesh failed");
    Cleanup();
}
