// The physics module's interface to the core and to the modules that reach
// physics without linking it (meshes, terrain, particles, audio).
#pragma once

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Collider;
struct Collision;
namespace Vexel
{
class Cloth;
}
class HeightField;
class Matrix4x4f;
class Mesh;
class MeshCollider;
class MemoryStream;
class NxConvexMesh;
class NxHeightField;
class NxStream;
class NxTriangleMesh;
class Rigidbody;
namespace vx
{
class ScriptObject;
template <class T>
class Ref;
}  // namespace vx

// What a height map hands the physics module to build a height field
// from: nbRows x nbColumns 32-bit samples, sample (row, column) at
// row x nbColumns + column. In the 16-bit format (NX_HF_S16_TM) a sample
// holds the height in bits 0 to 15, material index 0 in bits 16 to 22, the
// tessellation flag in bit 23 and material index 1 in bits 24 to 30.
class NxHeightFieldDesc
{
public:
    enum Format
    {
        NX_HF_S16_TM = 1,
    };
    Format format = NX_HF_S16_TM;
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    uint32_t sampleStride = 0;
    const uint32_t* samples = nullptr;
    float verticalExtent = 0.0f;
    float thickness = 0.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};

class IPhysics
{
public:
    struct RigidBodyState
    {
        Vector3f position = Vector3f::zero;
        Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        Vector3f velocity = Vector3f::zero;
        Vector3f angularVelocity = Vector3f::zero;
    };

    virtual void SetRigidBodyState(Rigidbody& rigidbody, const RigidBodyState& state) = 0;
    virtual void GetRigidBodyState(Rigidbody& rigidbody, RigidBodyState* state) = 0;
    virtual Vector3f GetRigidBodyVelocity(Rigidbody& rigidbody) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream) = 0;
    virtual void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual void ReleaseNxConvexMesh(NxConvexMesh& mesh) = 0;
    virtual void CapsuleColliderSetHeight(Collider& collider, float height) = 0;
    // The script value of a collision record (null for none or when no
    // script side is installed).
    virtual vx::Ref<vx::ScriptObject> ConvertContactToMono(Collision* collision) = 0;
    virtual int GetColliderMaterialInstanceID(Collider& collider) = 0;
    virtual int GetColliderSharedMeshInstanceID(MeshCollider& collider) = 0;
    virtual bool CreateNxStreamFromVexelMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform,
                                             int transformType, MemoryStream& stream) = 0;
    virtual void* CreateNxMeshFromVexelMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform,
                                            int transformType) = 0;
    virtual MemoryStream* CreateNxStreamFromVexelMesh(Mesh& mesh, bool convex) = 0;
    virtual void DeleteMemoryStream(MemoryStream* stream) = 0;
    virtual void ReleaseHeightField(NxHeightField& heightField) = 0;
    // Null when the description holds no usable grid.
    virtual NxHeightField* CreateNxHeightField(NxHeightFieldDesc& description) = 0;
    // Loads the description's samples into the field in place.
    virtual bool LoadHeightFieldFromDesc(NxHeightField& heightField, NxHeightFieldDesc& description) = 0;
    // The kit material index of the physic material with this instance id;
    // 0 when there is none.
    virtual int GetPhysicMaterialIndex(int materialInstanceID) = 0;
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(Vexel::Cloth& cloth, void* vertices, void* normals,
                                                   void* tangents, int stride) = 0;

protected:
    ~IPhysics() = default;
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
