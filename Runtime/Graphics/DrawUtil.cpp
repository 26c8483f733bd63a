// Mesh drawing through the shared vertex buffer.
#include "Runtime/Graphics/DrawUtil.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/VBO.h"

namespace DrawUtil
{
namespace
{
// Draws a mesh's submeshes from its shared vertex buffer. Both DrawMesh forms reach
// DrawMeshInternal, which sets the view and world matrices, draws through DrawMeshRaw and
// DrawVBOMeshRaw, and puts the matrices back. The raw functions use whatever matrices the device
// already has. SetServices supplies optional hooks for the camera and object matrix; without them
// the device's current view is kept and the world matrix is set directly.
Services gServices;

enum
{
    kTransformNoScale = 0,
    kTransformUniformScale = 1,
};

void DrawMeshInternal(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex,
                      int transformType)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f worldToCamera;
    const bool hasCamera =
        gServices.currentCameraWorldToCamera != nullptr && gServices.currentCameraWorldToCamera(worldToCamera);
    // Copied before anything is set, because the device's own matrices are about to change.
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    if (hasCamera)
        device.SetViewMatrix(worldToCamera.GetPtr());
    if (gServices.setupObjectMatrix != nullptr)
        gServices.setupObjectMatrix(matrix, transformType);
    else
        device.SetWorldMatrix(matrix.GetPtr());
    // -1 means all submeshes and must be expanded here, since DrawVBOMeshRaw would take it for the
    // last one.
    if (subMeshIndex == -1)
    {
        for (uint32_t index = 0; index < mesh.GetSubMeshCount(); ++index)
            DrawMeshRaw(channels, mesh, static_cast<int>(index));
    }
    else
        DrawMeshRaw(channels, mesh, subMeshIndex);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
} // namespace

void DrawVBOMeshRaw(VBO& buffer, Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex, uint32_t)
{
    const uint32_t count = mesh.GetSubMeshCount();
    if (count == 0)
        return;
    uint32_t index = static_cast<uint32_t>(subMeshIndex);
    // Too large an index falls back to the last submesh: 5 of 3 draws submesh 2. A negative one
    // wraps to a huge unsigned value and ends there too.
    if (index > count - 1)
        index = count - 1;
    const SubMesh& subMesh = mesh.GetSubMesh(index);
    buffer.DrawVBO(channels, subMesh.firstByte, subMesh.indexCount, static_cast<GfxPrimitiveType>(subMesh.topology),
                   subMesh.firstVertex, subMesh.vertexCount);
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    // The buffer depends on the channels the shader reads; without one, nothing is drawn.
    VBO* buffer = mesh.GetSharedVBO(channels.GetSourceMap());
    if (buffer == nullptr)
        return;
    DrawVBOMeshRaw(*buffer, mesh, channels, subMeshIndex);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    DrawMeshInternal(channels, mesh, matrix, subMeshIndex, kTransformUniformScale);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
              int subMeshIndex)
{
    Matrix4x4f matrix;
    QuaternionToMatrix(rotation, matrix);
    // Elements 12 to 14 hold the translation of the column-major matrix. Rotation and translation
    // alone add no scale, hence kTransformNoScale.
    matrix.m_Data[12] = position.x;
    matrix.m_Data[13] = position.y;
    matrix.m_Data[14] = position.z;
    DrawMeshInternal(channels, mesh, matrix, subMeshIndex, kTransformNoScale);
}

void SetServices(const Services& services)
{
    gServices = services;
}
} // namespace DrawUtil
