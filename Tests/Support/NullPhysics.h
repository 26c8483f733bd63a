// A physics module that does nothing and answers none, for the tests of
// areas that reach physics through its interface: a test's stand-in
// derives from it and overrides only what it checks.
#pragma once

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Interfaces/IPhysics.h"

// Gives every call a neutral result: zero vectors, 0, false, null pointers or an empty reference.
// The creating calls thus report that nothing was made, and the releasing ones have nothing to
// free, so the two sides agree. A derived class that overrides a creating call to return a real
// object must override the matching release too, or that object is never freed here.
class NullPhysics : public IPhysics
{
public:
    virtual ~NullPhysics() = default;

    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override {}
    // The state passed in is left untouched, so a caller reads back whatever it held before.
    void GetRigidBodyState(Rigidbody&, RigidBodyState*) override {}
    Vector3f GetRigidBodyVelocity(Rigidbody&) override { return Vector3f::zero; }
    Vector3f GetGravity() override { return Vector3f::zero; }
    void* CreateNxMeshFromNxStream(bool, const NxStream&) override { return nullptr; }
    void ReleaseNxTriangleMesh(NxTriangleMesh&) override {}
    void ReleaseNxConvexMesh(NxConvexMesh&) override {}
    void CapsuleColliderSetHeight(Collider&, float) override {}
    vx::Ref<vx::ScriptObject> ConvertContactToMono(Collision*) override { return {}; }
    int GetColliderMaterialInstanceID(Collider&) override { return 0; }
    int GetColliderSharedMeshInstanceID(MeshCollider&) override { return 0; }
    // Shares its name with the two-argument form below; a derived class that overrides just one
    // hides the other from calls made through the derived type.
    bool CreateNxStreamFromVexelMesh(Mesh*, bool, const Matrix4x4f&, int, MemoryStream&) override { return false; }
    void* CreateNxMeshFromVexelMesh(Mesh*, bool, const Matrix4x4f&, int) override { return nullptr; }
    MemoryStream* CreateNxStreamFromVexelMesh(Mesh&, bool) override { return nullptr; }
    void DeleteMemoryStream(MemoryStream*) override {}
    void ReleaseHeightField(NxHeightField&) override {}
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc&) override { return nullptr; }
    bool LoadHeightFieldFromDesc(NxHeightField&, NxHeightFieldDesc&) override { return false; }
    int GetPhysicMaterialIndex(int) override { return 0; }
    void SetUpSkinnedBuffersOnSkinnedCloth(Vexel::Cloth&, void*, void*, void*, int) override {}
};
