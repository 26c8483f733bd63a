// Vexel::InteractiveCloth: a free cloth made from a mesh, taken into world
// space once and simulated in the main physics scene, with friction,
// density, pressure for closed meshes, tearing and attachment to colliders.
// A torn cloth holds no pressure.
#pragma once

#include <vector>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/DeformableMesh.h"

namespace Vexel
{
// One entry of the list that Create hands to AttachToCollider. An entry whose collider does not
// resolve is skipped there.
struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
        transfer.Transfer(m_Tearable, "m_Tearable");
    }
};

// The tuning members are public and are written by Transfer without range checks. The setters
// clamp them, store them and update the kit cloth if there is one; without one, the stored values
// wait for Create. Code that writes a member directly has to call the setter or Create for a live
// cloth to follow.
class InteractiveCloth : public Cloth
{
    VX_DECLARE_OBJECT(InteractiveCloth, Cloth, 160, false)
    VX_DECLARE_TRANSFER_REDIRECTS(InteractiveCloth)
public:
    InteractiveCloth(MemLabelId label, ObjectCreationMode mode);
    ~InteractiveCloth() override;

    // The strings are the names the values are saved under. The torn state and the mesh id are
    // left out, since they describe the running cloth and are set again by Create.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Friction, "m_Friction");
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_Pressure, "m_Pressure");
        transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
        transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
        transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
        transfer.Transfer(m_TearFactor, "m_TearFactor");
        transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void ProcessMeshForRenderer() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    void Create() override;

    // Only stores the reference. A live cloth keeps its old mesh until Create runs, either
    // directly or through AwakeFromLoad, which compares the ids.
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetDensity(float value);
    float GetDensity() const { return m_Density; }
    void SetPressure(float value);
    float GetPressure() const { return m_Pressure; }
    void SetCollisionResponse(float value);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    void SetTearFactor(float value);
    float GetTearFactor() const { return m_TearFactor; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentResponse(float value);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    // Has no effect before the kit cloth exists and does not add to m_AttachedColliders, so an
    // attachment made this way is not repeated by a later Create.
    void AttachToCollider(Collider* collider, bool tearable, bool twoWay);
    bool IsTorn() const { return m_Torn; }

    float m_Friction = 0.5f;
    float m_Density = 1.0f;
    float m_Pressure = 0.0f;
    float m_CollisionResponse = 0.0f;
    // 0 means the cloth cannot tear; above 0, the kit gets this value plus 1.
    float m_TearFactor = 0.0f;
    float m_AttachmentTearFactor = 0.5f;
    float m_AttachmentResponse = 0.2f;
    std::vector<ClothAttachment> m_AttachedColliders;

private:
    void NoteTearing();

    // Set by NoteTearing, cleared by Create; while it is set, SetPressure keeps pressure off.
    bool m_Torn = false;
    int m_MeshAtCreation = 0;
    BehaviourListNode m_ClothUpdateNode;
};
}  // namespace Vexel
