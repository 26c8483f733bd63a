// PhysicsModule: what code outside the physics library asks of 3D physics
// (meshes cooking their shared collision meshes, particles reading
// gravity, script messages converting collision records), installed while
// the physics manager's class is initialised. The kit objects that cross
// the interface are handles holding counted references, so a cooked mesh
// lives as long as its last holder: the mesh's shared slot or a collider.
#pragma once

#include <memory>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Vector3.h"

class NxTriangleMesh
{
public:
    std::shared_ptr<const PhysicsKit::CookedMesh> cooked;
};

class NxConvexMesh
{
public:
    std::shared_ptr<const PhysicsKit::CookedMesh> cooked;
};

// A height field the module made: the kit's grid, shared with the shapes
// built on it. Reloading gives later shapes the new grid; a shape keeps the
// grid it was built with until it is made again.
class NxHeightField
{
public:
    // False (the field unchanged) when the description holds no usable
    // grid.
    bool loadFromDesc(const NxHeightFieldDesc& description);

    std::shared_ptr<const PhysicsKit::HeightField> field;
};

// The kit's grid of a description: the heights, materials and
// tessellation flags of the 16-bit format's samples. False for another
// format, a stride other than one sample, or no samples.
bool ConvertHeightFieldDesc(const NxHeightFieldDesc& description, PhysicsKit::HeightFieldDesc& out);

class PhysicsModule final : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody& rigidbody, const RigidBodyState& state) override;
    void GetRigidBodyState(Rigidbody& rigidbody, RigidBodyState* state) override;
    Vector3f GetRigidBodyVelocity(Rigidbody& rigidbody) override;
    Vector3f GetGravity() override;
    void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream) override;
    void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) override;
    void ReleaseNxConvexMesh(NxConvexMesh& mesh) override;
    void CapsuleColliderSetHeight(Collider& collider, float height) override;
    vx::Ref<vx::ScriptObject> ConvertContactToMono(Collision* collision) override;
    int GetColliderMaterialInstanceID(Collider& collider) override;
    int GetColliderSharedMeshInstanceID(MeshCollider& collider) override;
    bool CreateNxStreamFromVexelMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int transformType,
                                     MemoryStream& stream) override;
    void* CreateNxMeshFromVexelMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform,
                                    int transformType) override;
    MemoryStream* CreateNxStreamFromVexelMesh(Mesh& mesh, bool convex) override;
    void DeleteMemoryStream(MemoryStream* stream) override;
    void ReleaseHeightField(NxHeightField& heightField) override;
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc& description) override;
    bool LoadHeightFieldFromDesc(NxHeightField& heightField, NxHeightFieldDesc& description) override;
    int GetPhysicMaterialIndex(int materialInstanceID) override;
    // Hands a skinned renderer's freshly skinned buffers (interleaved at
    // stride bytes) to its cloth; other cloths take none.
    void SetUpSkinnedBuffersOnSkinnedCloth(Vexel::Cloth& cloth, void* vertices, void* normals, void* tangents,
                                           int stride) override;

    // The script side of collision records lives above this library; the
    // script bindings install it. Without one, records convert to null.
    using CollisionConverter = vx::Ref<vx::ScriptObject> (*)(const Collision& collision);
    static void SetCollisionConverter(CollisionConverter converter);
};

void InitializePhysicsModule();
void CleanupPhysicsModule();

// The mesh's positions and its submeshes' triangles as one 16-bit list,
// equal vertices welded (the remap says which kept vertex stands for each
// old one). False for a mesh without vertices (silently), one that is not
// readable or one with a submesh that is neither a list nor a strip of
// triangles (with a message).
bool ExtractDataFromMesh(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                         dynamic_array<uint16_t>& remap);
