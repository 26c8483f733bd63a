// The physics module's interface to the core and to the modules that reach
// physics without linking it (meshes, terrain, particles, audio).
#pragma once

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
class NxHeightFieldDesc;
class NxStream;
class NxTriangleMesh;
class Rigidbody;
namespace vx
{
class ScriptObject;
template <class T>
class Ref;
}  // namespace vx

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
    virtual NxHeightField* CreateNxHeightField(NxHeightFieldDesc& description) = 0;
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(Vexel::Cloth& cloth, void* vertices, void* normals,
                                                   void* tangents, int stride) = 0;

protected:
    ~IPhysics() = default;
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
