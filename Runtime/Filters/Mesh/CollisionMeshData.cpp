// CollisionMeshData: shared cooked meshes through the physics module.
#include "Runtime/Filters/Mesh/CollisionMeshData.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

// Keeps one triangle and one convex collision mesh per Mesh, cooked on demand or ahead of time.
// Each pointer holds either a finished physics mesh or a cooked memory stream, and its IsStream
// flag says which, so pointer and flag must change together. AwakeFromLoadThreaded makes the
// streams, AwakeFromLoad turns them into meshes, and the getters cook directly when nothing is
// there yet. Cleanup picks the matching release call by the same flag.
void CollisionMeshData::Cleanup()
{
    IPhysics* physics = GetIPhysics();
    if (m_SharedTriangleMesh != nullptr && physics != nullptr)
    {
        if (m_TriangleIsStream)
            physics->DeleteMemoryStream(static_cast<MemoryStream*>(m_SharedTriangleMesh));
        else
            physics->ReleaseNxTriangleMesh(*static_cast<NxTriangleMesh*>(m_SharedTriangleMesh));
    }
    m_SharedTriangleMesh = nullptr;
    m_TriangleIsStream = false;
    if (m_SharedConvexMesh != nullptr && physics != nullptr)
    {
        if (m_ConvexIsStream)
            physics->DeleteMemoryStream(static_cast<MemoryStream*>(m_SharedConvexMesh));
        else
            physics->ReleaseNxConvexMesh(*static_cast<NxConvexMesh*>(m_SharedConvexMesh));
    }
    m_SharedConvexMesh = nullptr;
    m_ConvexIsStream = false;
}

void CollisionMeshData::VertexDataHasChanged()
{
    if (m_SharedTriangleMesh != nullptr || m_SharedConvexMesh != nullptr)
        m_VertexDataChanged = true;
}

// Cooks on first use and returns the same mesh afterwards. A failed cook leaves the pointer null,
// so the next call tries again. While a stream is still pending the result is null, as a stream
// must not be taken for a mesh.
void* CollisionMeshData::GetSharedNxMesh(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (m_SharedTriangleMesh == nullptr && physics != nullptr)
        m_SharedTriangleMesh = physics->CreateNxMeshFromVexelMesh(&mesh, false, Matrix4x4f::identity, 0);
    return m_TriangleIsStream ? nullptr : m_SharedTriangleMesh;
}

void* CollisionMeshData::GetSharedNxConvexMesh(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (m_SharedConvexMesh == nullptr && physics != nullptr)
        m_SharedConvexMesh = physics->CreateNxMeshFromVexelMesh(&mesh, true, Matrix4x4f::identity, 0);
    return m_ConvexIsStream ? nullptr : m_SharedConvexMesh;
}

// Cooks only the kinds that the usage flags ask for and that do not exist yet. The stream flag is
// set only when cooking gave a result.
void CollisionMeshData::AwakeFromLoadThreaded(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if ((mesh.GetMeshUsageFlags() & kUsedAsMeshCollider) != 0 && m_SharedTriangleMesh == nullptr)
    {
        m_SharedTriangleMesh = physics->CreateNxStreamFromVexelMesh(mesh, false);
        m_TriangleIsStream = m_SharedTriangleMesh != nullptr;
    }
    if ((mesh.GetMeshUsageFlags() & kUsedAsConvexCollider) != 0 && m_SharedConvexMesh == nullptr)
    {
        m_SharedConvexMesh = physics->CreateNxStreamFromVexelMesh(mesh, true);
        m_ConvexIsStream = m_SharedConvexMesh != nullptr;
    }
}

void CollisionMeshData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Cooked data that was there before a load not made from disk may no longer match the
    // vertices, so it is marked as changed.
    if ((m_SharedTriangleMesh != nullptr || m_SharedConvexMesh != nullptr) && (mode & kDidLoadFromDisk) == 0)
        m_VertexDataChanged = true;
    IPhysics* physics = GetIPhysics();
    if ((mode & 2) == 0 || physics == nullptr)
        return;
    // Streams cooked on the loading thread become meshes here.
    if (m_TriangleIsStream)
    {
        MemoryStream* stream = static_cast<MemoryStream*>(m_SharedTriangleMesh);
        // The stream is deleted only after the mesh has been built from it. If that gives null,
        // the getter cooks from the Mesh instead.
        m_SharedTriangleMesh = physics->CreateNxMeshFromNxStream(false, *reinterpret_cast<NxStream*>(stream));
        m_TriangleIsStream = false;
        physics->DeleteMemoryStream(stream);
    }
    if (m_ConvexIsStream)
    {
        MemoryStream* stream = static_cast<MemoryStream*>(m_SharedConvexMesh);
        m_SharedConvexMesh = physics->CreateNxMeshFromNxStream(true, *reinterpret_cast<NxStream*>(stream));
        m_ConvexIsStream = false;
        physics->DeleteMemoryStream(stream);
    }
}
