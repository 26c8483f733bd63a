// The mesh filter and the mesh renderer (see MeshRenderer.h).
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

using Vexel::GameObject;

namespace
{
// Tolerance for matching the current scale matrix against the one a copy was made with. Within it
// the copy is kept, so rounding noise in the transform does not rebuild the vertices.
constexpr float kScaleTolerance = 1e-5f;
}

// --- MeshFilter ---

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

void MeshFilter::InitializeClass()
{
    // Lets a renderer or emitter added after the filter receive the mesh at once, without waiting
    // for the next load or SetSharedMesh.
    GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &OnDidAddComponent, Vexel::Component::kClassID);
    // Data stored under the name m_LodMesh still loads into m_Mesh.
    RegisterAllowNameConversion(GetClassStringStatic(), "m_LodMesh", "m_Mesh");
}

void MeshFilter::OnDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(static_cast<Object*>(receiver))->AssignMeshToRenderer();
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    AssignMeshToRenderer();
}

void MeshFilter::AssignMeshToRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The unchecked cast relies on the exact-type query. The emitter below is looked up through
    // the typed query and needs no cast.
    if (MeshRenderer* renderer =
            static_cast<MeshRenderer*>(gameObject->QueryComponentExactTypeImplementation(MeshRenderer::kClassID)))
        if (renderer->GetSharedMesh() != m_Mesh)
            renderer->SetSharedMesh(m_Mesh);
    if (MeshParticleEmitter* emitter = gameObject->QueryComponent<MeshParticleEmitter>())
        if (emitter->GetMesh() != m_Mesh)
            emitter->SetMesh(m_Mesh);
}

// --- MeshRenderer ---

struct MeshRenderer::ScaledMesh
{
    // The scale the copy's vertices were last transformed with; GetMeshUsedForRendering compares
    // it with the current one to decide whether the copy still fits.
    Matrix4x4f scale;
    // The copy is an object that may disappear on its own, so the pointer can resolve to null and
    // each reader checks for that.
    PPtr<Mesh> mesh;
};

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererMesh, label, mode), m_MeshNode(this)
{
}

MeshRenderer::~MeshRenderer()
{
    // OnDidDeleteMesh has already nulled m_CachedMesh if the mesh went first, so RemoveUser is not
    // called on a destroyed mesh.
    if (m_CachedMesh != nullptr)
        m_CachedMesh->RemoveUser(m_MeshNode);
    m_MeshNode.RemoveFromList();
    FreeScaledMesh();
}

void MeshRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedMessage, kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, kDidModifyBounds, &OnDidModifyBounds, 0);
    GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnDidDeleteMesh, Mesh::kClassID);
    GameObject::RegisterMessageHandler(kClassID, kDidModifyMesh, &OnDidModifyMesh, 0);
    BatchRenderer::RegisterRenderMultiple(kRendererMesh, &MeshRenderer::RenderMultiple);
}

void MeshRenderer::OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    MeshRenderer& self = *static_cast<MeshRenderer*>(static_cast<Object*>(receiver));
    // The private copy depends on scale alone, so a move or rotation leaves it in use. The base
    // class is told of the change either way.
    if ((data.GetInt() & Transform::kScaleChanged) != 0)
        self.m_ScaledMeshDirty = true;
    self.TransformChanged(data.GetInt());
}

void MeshRenderer::OnDidModifyBounds(void* receiver, int, MessageData&)
{
    MeshRenderer& self = *static_cast<MeshRenderer*>(static_cast<Object*>(receiver));
    // New bounds do not mean new vertices, so neither scaled-copy flag is set here.
    self.m_TransformDirty = true;
    self.BoundsChanged();
}

void MeshRenderer::OnDidModifyMesh(void* receiver, int, MessageData&)
{
    MeshRenderer& self = *static_cast<MeshRenderer*>(static_cast<Object*>(receiver));
    // Both flags are needed: m_ScaledMeshDirty gets GetMeshUsedForRendering past its early return,
    // and m_MeshWasModified stops it from keeping the old copy when the scale is unchanged.
    self.m_MeshWasModified = true;
    self.m_ScaledMeshDirty = true;
    self.m_TransformDirty = true;
    self.BoundsChanged();
}

void MeshRenderer::OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    // The mesh unlinks its users itself.
    static_cast<MeshRenderer*>(static_cast<Object*>(receiver))->m_CachedMesh = nullptr;
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    FreeScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_SharedMesh = mesh;
    UpdateCachedMesh();
}

// Brings m_CachedMesh in line with m_SharedMesh and moves the user node from the old mesh to the
// new one. Calling it again with the same mesh does nothing.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_SharedMesh;
    if (mesh == m_CachedMesh)
        return;
    // A different mesh ends static batching.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    if (m_CachedMesh != nullptr)
        m_CachedMesh->RemoveUser(m_MeshNode);
    // The node must be out of its old list before AddUser links it into the new mesh's.
    m_MeshNode.RemoveFromList();
    // Set before BoundsChanged because UpdateLocalAABB works from m_CachedMesh.
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    BoundsChanged();
    if (mesh != nullptr)
        mesh->AddUser(m_MeshNode);
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB::zero;
        return;
    }
    // Without sub-set indices the renderer draws the mesh as a whole, so the mesh's own box fits.
    if (m_SubsetIndices.empty())
    {
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    // The sub-set indices of a combined mesh always name its sub-meshes;
    // those of damaged data are checked all the same.
    const uint32_t subMeshCount = m_CachedMesh->GetSubMeshCount();
    if (GetMaterialCount() <= 1)
    {
        // The cast turns a negative index into a huge one, so the single comparison below rejects
        // both ends of the range.
        const uint32_t subset = static_cast<uint32_t>(GetSubsetIndex(0));
        local = subset < subMeshCount ? m_CachedMesh->GetSubMesh(subset).localAABB : AABB::zero;
        return;
    }
    // Union over the material slots: slots naming sub-meshes 3 and 4 get the box around those two,
    // not that of the whole combined mesh.
    MinMaxAABB box;
    for (int slot = 0; slot < GetMaterialCount(); ++slot)
    {
        const uint32_t subset = static_cast<uint32_t>(GetSubsetIndex(slot));
        if (subset < subMeshCount)
            box = AddAABB(box, MinMaxAABB(m_CachedMesh->GetSubMesh(subset).localAABB));
    }
    // The box is still invalid if no slot named an existing sub-mesh.
    local = box.IsValid() ? AABB(box) : AABB::zero;
}

void MeshRenderer::SetSubsetIndex(int index, int subsetIndex)
{
    Renderer::SetSubsetIndex(index, subsetIndex);
    // For a statically batched renderer GetMeshUsedForRendering returns an existing copy without
    // rechecking it, so a leftover copy would be drawn in place of the combined mesh.
    FreeScaledMesh();
}

Mesh* MeshRenderer::GetScaledMesh() const
{
    return m_ScaledMesh != nullptr ? static_cast<Mesh*>(m_ScaledMesh->mesh) : nullptr;
}

// Runs at draw time and may build or refresh the scaled copy, so the cost of a scale change falls
// on the next draw. The result stays owned by the renderer or the shared mesh's owner.
Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    if (!m_ScaledMeshDirty || IsPartOfStaticBatch())
    {
        if (Mesh* scaled = GetScaledMesh())
            return scaled;
        return m_CachedMesh;
    }
    m_ScaledMeshDirty = false;
    Matrix4x4f world, scale;
    float uniformScale = 1.0f;
    const TransformType type = GetTransform().CalculateTransformMatrixDisableNonUniformScale(world, scale, uniformScale);
    // A scale of (2, 2, 2) fits in the world matrix and needs no copy; (1, 2, 1) does. Without
    // vertex data in memory there is nothing to transform, so the shared mesh is drawn.
    if ((type & kNonUniformScaleTransform) == 0 || m_CachedMesh->GetVertexData().GetDataPtr() == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    if (m_ScaledMesh != nullptr)
    {
        Mesh* copy = m_ScaledMesh->mesh;
        // Reached with a matching scale when, for example, the scale was changed and restored
        // between two draws.
        if (copy != nullptr && CompareApproximately(m_ScaledMesh->scale, scale, kScaleTolerance) && !m_MeshWasModified)
            return copy;
        // The copy was destroyed elsewhere; the holder is kept and given a new mesh.
        if (copy == nullptr)
            m_ScaledMesh->mesh = copy = CreateMeshFromCode();
        m_MeshWasModified = false;
        m_ScaledMesh->scale = scale;
        copy->CopyTransformed(*m_CachedMesh, scale);
        return copy;
    }
    m_ScaledMesh = new ScaledMesh();
    Mesh* copy = CreateMeshFromCode();
    m_ScaledMesh->mesh = copy;
    m_MeshWasModified = false;
    m_ScaledMesh->scale = scale;
    copy->CopyTransformed(*m_CachedMesh, scale);
    return copy;
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    if (Mesh* copy = m_ScaledMesh->mesh)
        DestroySingleObject(copy);
    delete m_ScaledMesh;
    m_ScaledMesh = nullptr;
    m_ScaledMeshDirty = false;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshUsedForRendering();
    if (mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *mesh, subsetIndex);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    // Renderers sharing one combined mesh return the same id; 0 stands for no static batch.
    return !m_SubsetIndices.empty() && m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshIDSmall() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetRuntimeId() : 0;
}
