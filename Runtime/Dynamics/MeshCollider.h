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
    // The cooked mesh a kit mesh handle holds (null for none).
    static std::shared_ptr<const PhysicsKit::CookedMesh> TakeKitMesh(void* kitMesh, bool convex);

    // Kept for the data: the kit's mesh shapes have no such mode.
    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;

    // The mesh the shape was last built from (0: none). The shape holds
    // its cooked mesh by reference, so it outlives the mesh's shared slot.
    int m_BuiltFromMeshID = 0;
    std::shared_ptr<const PhysicsKit::CookedMesh> m_Cooked;
    bool m_UsesSharedKitMesh = false;
    Mesh* m_UsedMesh = nullptr;
    Mesh::UserNode m_MeshNode;
};
