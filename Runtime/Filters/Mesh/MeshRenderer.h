// MeshFilter names the mesh of a game object; MeshRenderer draws it, one
// sub-mesh per call from the render loops, with the renderer's materials.
// The filter hands its mesh to the mesh renderer (and a mesh particle
// emitter) of its game object. The renderer keeps the resolved mesh, is
// linked into the mesh's users to hear about changes, supplies its local
// bounds, and draws a privately scaled copy of the mesh while its
// transform has a non-uniform scale (the world matrix then carries only
// the uniform part). Drawing runs of mesh renderers together is in
// MeshBatching.cpp (RenderMultiple).
#pragma once

#include <cstdint>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Matrix4x4.h"

class MeshFilter : public Vexel::Component
{
    VX_DECLARE_OBJECT(MeshFilter, Vexel::Component, 33, false)
    VX_DECLARE_TRANSFER_REDIRECTS(MeshFilter)
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Pushes the mesh to the game object's mesh renderer and mesh particle
    // emitter when they differ.
    void AssignMeshToRenderer();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh", 2048);
    }

private:
    static void OnDidAddComponent(void* receiver, int messageID, MessageData& data);

    PPtr<Mesh> m_Mesh;
};

class MeshRenderer : public Renderer
{
    VX_DECLARE_OBJECT(MeshRenderer, Renderer, 23, false)
public:
    typedef ListNode<Object> MeshUserNode;

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int index, int subsetIndex) override;

    // --- added operations, in table order ---
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetStaticBatchIndex() const override;
    uint32_t GetMeshIDSmall() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_SharedMesh; }
    void UpdateCachedMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The cached mesh, or its scaled copy under a non-uniform scale.
    Mesh* GetMeshUsedForRendering();
    void FreeScaledMesh();
    // The private copy made for a non-uniform scale, if there is one.
    Mesh* GetScaledMesh() const;

    // Draws a run of mesh-renderer instances (batched where it can).
    static void RenderMultiple(const struct BatchInstanceData* instances, size_t count,
                               const ChannelAssigns& channels);
    // Whether a mesh of vertexCount vertices may be transformed on the CPU
    // into a dynamic batch for a pass reading the channels of wantedChannels.
    static bool CanUseDynamicBatching(const Mesh& mesh, uint32_t wantedChannels, uint32_t vertexCount);

private:
    struct ScaledMesh;

    static void OnTransformChangedMessage(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyBounds(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMesh(void* receiver, int messageID, MessageData& data);
    static void OnDidDeleteMesh(void* receiver, int messageID, MessageData& data);

    MeshUserNode m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_SharedMesh;
    ScaledMesh* m_ScaledMesh = nullptr;
    bool m_ScaledMeshDirty = true;
    bool m_MeshWasModified = false;
};
