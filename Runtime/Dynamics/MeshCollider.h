// MeshCollider: the collider whose shape is a triangle mesh or a convex
// mesh cooked from a Mesh asset. Its size cannot change in place: a change
// of mesh, of flags or of the transform's scale cooks and makes the shape
// again. While it has a shape it is one of the mesh's users, so that the
// mesh's deletion releases the shape.
#pragma once

#include <memory>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Filters/Mesh/Mesh.h"

class MeshCollider : public Collider
{
    VX_DECLARE_OBJECT(MeshCollider, Collider, 64, false)
    VX_DECLARE_TRANSFER_REDIRECTS(MeshCollider)
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    ~MeshCollider() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
        transfer.Transfer(m_Convex, "m_Convex");
        transfer.Align();
        transfer.Transfer(m_Mesh, "m_Mesh");
    }

    static void InitializeClass();

    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;

    // Nothing when the shape was built from that mesh already; otherwise
    // stored, and the shape made again while the game object is active.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    // A triangle mesh shape on which spheres and capsules roll over inner
    // edges as over the surface they join. Loading alone changes it in the
    // stored data; tests and tools set it here (the shape is made again).
    void SetSmoothSphereCollisions(bool smooth);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    // With a shape, makes it again on the cooked mesh it stands on, as long
    // as mesh, kind and scale are still those it was cooked for (else a
    // full rebuild): a change of rigid body pays for no new cooking.
    void ReCreate() override;
    // Cooks afresh (or takes the mesh's shared cooking) for the shape.
    void Create(Rigidbody* ignoreRigidbody) override;
    // Without a shape, an enabled collider on an active game object tries
    // to build one again (its mesh may have gained triangles since).
    void TransformChanged(int changes) override;

    // The cooked mesh the shape uses, or null.
    const PhysicsKit::CookedMesh* GetCookedMesh() const { return m_Cooked.get(); }
    // Whether the shape stands on the mesh's shared cooked mesh (unscaled,
    // unchanged mesh) rather than one cooked for this collider alone.
    bool UsesSharedKitMesh() const { return m_UsesSharedKitMesh; }

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) override;
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    static void OnDidDeleteMesh(void* receiver, int messageID, MessageData& data);
    void ReleaseMesh();
    // Whether the cooked mesh was made for the current mesh, kind and
    // transform scale.
    bool CookedMeshFits() const;
    // The cooked mesh a kit mesh handle holds (null for none).
    static std::shared_ptr<const PhysicsKit::CookedMesh> TakeKitMesh(void* kitMesh, bool convex);

    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;

    // The mesh the shape was last built from (0: none). The shape holds
    // its cooked mesh by reference, so it outlives the mesh's shared slot.
    int m_BuiltFromMeshID = 0;
    std::shared_ptr<const PhysicsKit::CookedMesh> m_Cooked;
    bool m_UsesSharedKitMesh = false;
    bool m_CookedConvex = false;
    int m_CookedTransformType = 0;
    Matrix4x4f m_CookedScaleDelta = Matrix4x4f::identity;
    // Set while the shape is made again on the cooked mesh it had; clear
    // while the collider's own Create runs and so cooks anew.
    bool m_ReusingCooked = false;
    bool m_CreatingAnew = false;
    Mesh* m_UsedMesh = nullptr;
    Mesh::UserNode m_MeshNode;
};
