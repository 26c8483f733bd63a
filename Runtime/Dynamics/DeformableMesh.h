// Vexel::Cloth: what the interactive and skinned cloths share. The values
// every kit cloth has, the arrays the kit cloth writes its results into and
// their preparation from a mesh, the cooking of the kit's cloth mesh, the
// common part of the kit's cloth description, the per-step acceleration
// with its random part, pausing and suspending, and folding the kit's
// output (torn vertices included) into the arrays the renderer reads.
//
// Render arrays: when the mesh's vertices weld to fewer simulated ones and
// their texture coordinates or colours differ, the renderer reads separate
// arrays in mesh vertex order, refreshed through the vertex remap;
// otherwise it reads the simulation arrays themselves.
#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// The mesh's positions welded by exact equality, every triangle (strips
// turned into lists) rewritten to the welded vertices, and one remap entry
// per mesh vertex: the welded vertex it became. False for a mesh without
// vertices (silently), with a sub-mesh of another topology or more
// vertices than 16-bit indices reach (with a message).
bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                         dynamic_array<uint16_t>& remap);

namespace Vexel
{
// The generator every cloth's random acceleration draws from; level loading
// seeds it again with 1.
Rand& GetClothRand();
void ResetRandSeed();

class Cloth : public Behaviour
{
    VX_DECLARE_OBJECT(Cloth, Behaviour, 183, true)
    VX_DECLARE_TRANSFER_REDIRECTS(Cloth)
public:
    Cloth(MemLabelId label, ObjectCreationMode mode);
    ~Cloth() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
        transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
        transfer.Transfer(m_Damping, "m_Damping");
        transfer.Transfer(m_Thickness, "m_Thickness");
        transfer.Transfer(m_UseGravity, "m_UseGravity");
        transfer.Transfer(m_SelfCollision, "m_SelfCollision");
        transfer.Align();
        transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
        transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
    }

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;

    virtual void ProcessMeshForRenderer();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    // Makes the kit cloth (each subclass its own way).
    virtual void Create() = 0;
    virtual void Cleanup();

    void SetThickness(float value);
    float GetThickness() const { return m_Thickness; }
    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetSelfCollision(bool collide);
    bool GetSelfCollision() const { return m_SelfCollision; }
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetSuspended(bool suspended);

    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    PhysicsKit::Cloth* GetKitCloth() const { return m_KitCloth; }
    bool IsPaused() const { return m_Paused; }
    int GetSuspendCount() const { return m_SuspendCount; }
    bool NeedsWakeUp() const { return m_NeedsWakeUp; }

    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetReportedVertexCount() const { return m_ReportedVertexCount; }
    void ClearReportedVertexCount() { m_ReportedVertexCount = 0; }
    uint32_t GetRenderVertexCount() const { return m_RenderVertexCount; }
    uint32_t GetIndexCount() const { return m_IndexCount; }
    uint32_t GetRenderIndexCount() const { return m_RenderIndexCount; }
    const Vector3f* GetRenderVertices() const { return m_RenderVertexSource->data(); }
    const Vector3f* GetRenderNormals() const { return m_RenderNormalSource->data(); }
    const uint16_t* GetRenderIndices() const { return m_RenderIndexSource->data(); }
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    const dynamic_array<uint16_t>& GetVertexRemap() const { return m_VertexRemap; }
    const dynamic_array<Vector2f>& GetUV0() const { return m_UV0; }
    const dynamic_array<Vector2f>& GetUV1() const { return m_UV1; }
    dynamic_array<ColorRGBA32>& GetColors() { return m_Colors; }
    const dynamic_array<Vector4f>& GetTangents() const { return m_Tangents; }
    size_t GetRenderVertexArraySize() const { return m_RenderVertexSource->size(); }

    PPtr<Mesh> m_Mesh;
    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    float m_Damping = 0.0f;
    float m_Thickness = 0.2f;
    bool m_UseGravity = true;
    bool m_SelfCollision = false;
    Vector3f m_ExternalAcceleration = Vector3f::zero;
    Vector3f m_RandomAcceleration = Vector3f::zero;

protected:
    bool SetupMeshData(bool toWorldSpace, bool skinned, int capacityFactor);
    void SetupMeshBuffers(PhysicsKit::ClothMeshData& data);
    std::shared_ptr<const PhysicsKit::ClothMesh> CookClothMesh(bool tearable);
    void SetupClothDesc(PhysicsKit::ClothDesc& desc, bool tearable);
    // Sets or clears kit cloth flags; nothing without a kit cloth.
    void SetKitFlag(uint32_t flag, bool on);
    // Stores a value that changed and asks for a wake-up at the next step.
    void StoreValue(float& member, float value);

    PhysicsKit::Cloth* m_KitCloth = nullptr;
    PhysicsKit::Scene* m_KitScene = nullptr;
    int m_SuspendCount = 0;
    bool m_Paused = false;
    bool m_NeedsWakeUp = false;

    uint32_t m_VertexCount = 0;
    uint32_t m_ReportedVertexCount = 0;
    uint32_t m_RenderVertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_ReportedIndexCount = 0;
    uint32_t m_RenderIndexCount = 0;
    uint32_t m_ReportedParentCount = 0;

    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<Vector3f> m_RenderVertices;
    dynamic_array<Vector3f>* m_RenderVertexSource;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<Vector3f> m_RenderNormals;
    dynamic_array<Vector3f>* m_RenderNormalSource;
    dynamic_array<uint16_t> m_Indices;
    dynamic_array<uint16_t> m_RenderIndices;
    dynamic_array<uint16_t>* m_RenderIndexSource;
    dynamic_array<Vector4f> m_Tangents;
    dynamic_array<Vector2f> m_UV0;
    dynamic_array<Vector2f> m_UV1;
    dynamic_array<ColorRGBA32> m_Colors;
    dynamic_array<uint16_t> m_ParentIndices;
    dynamic_array<uint16_t> m_VertexRemap;

private:
    BehaviourListNode m_FixedUpdateNode;
};
}  // namespace Vexel
