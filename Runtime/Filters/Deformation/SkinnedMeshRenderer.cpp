// The skinned mesh renderer: mesh and bones, bounds, poses, the animator
// binding, blend-shape weights and drawing (see SkinnedMeshRenderer.h; the
// per-frame skinning is in SkinnedMeshRendererUpdate.cpp).
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Vexel::GameObject;

namespace
{
// Keeps the cached state of a skinned mesh current and draws it. UpdateCachedMesh follows the mesh
// reference and sets the channel count that sizes the blend-shape weights. Poses come from the
// bone transforms, or from an animator binding when the bone list is empty, and feed both the
// bounds and the skinning matrices. Visibility, enabled and active state together decide
// membership of a queue shared by the class. Render reuses the vertex buffer while it is current
// and skins on the spot otherwise.
constexpr int kAnimatorClassID = 95;
constexpr int kAnimatorModifiedEvent = 3;


// Poses of up to this many bones live on the stack.
constexpr size_t kStackPoses = 31;

// A pose array on the stack when it is small, else on the heap.
class PoseBuffer
{
public:
    // A count of 31 stays on the stack and 32 goes to the heap. In the small case m_Data points
    // into this very object, so a PoseBuffer must not be copied or moved.
    explicit PoseBuffer(size_t count) : m_Heap(count > kStackPoses ? count : 0)
    {
        m_Data = count > kStackPoses ? m_Heap.data() : m_Stack;
    }
    Matrix4x4f* data() { return m_Data; }

private:
    Matrix4x4f m_Stack[kStackPoses];
    std::vector<Matrix4x4f> m_Heap;
    Matrix4x4f* m_Data;
};
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode), m_MeshNode(this), m_VisibleNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // Both graphics objects belong to the device and are deleted through it; without a device the
    // pointers are only dropped.
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        if (m_GPUSkinningInfo != nullptr)
            device->DeleteGPUSkinningInfo(m_GPUSkinningInfo);
        if (m_VBO != nullptr)
            device->DeleteVBO(m_VBO);
    }
    m_GPUSkinningInfo = nullptr;
    m_VBO = nullptr;
    // The list node is a member of this renderer, so the mesh must let go of it before the memory
    // goes away.
    if (m_CachedMesh != nullptr)
        m_CachedMesh->RemoveUser(m_MeshNode);
    m_MeshNode.RemoveFromList();
    m_VisibleNode.RemoveFromList();
    // Unregisters the animator callback, which carries this renderer as its user data.
    ClearCachedAnimatorBinding();
}

// --- class hooks and messages ---

List<SkinnedMeshRenderer::SkinnedMeshListNode>& SkinnedMeshRenderer::VisibleQueue()
{
    // A function-local static is built on first use, so no other static object can reach it too
    // early.
    static List<SkinnedMeshListNode> queue;
    return queue;
}

void SkinnedMeshRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kBecameVisible, &OnBecameVisibleMessage, 0);
    GameObject::RegisterMessageHandler(kClassID, kBecameInvisible, &OnBecameInvisibleMessage, 0);
    GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnDidDeleteMeshMessage, Mesh::kClassID);
    GameObject::RegisterMessageHandler(kClassID, kDidModifyMesh, &OnDidModifyMeshMessage, 0);
    RegisterAllowNameConversion(GetClassStringStatic(), "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion(GetClassStringStatic(), "m_Animation", "m_DisableAnimationWhenOffscreen");
    InitializeBlendShapeAnimationBindingInterface();
}

void SkinnedMeshRenderer::CleanupClass()
{
    CleanupBlendShapeAnimationBindingInterface();
    VisibleQueue().clear();
}

void SkinnedMeshRenderer::OnBecameVisibleMessage(void* receiver, int, MessageData&)
{
    // The void pointer is taken as an Object first, so that the second cast can apply any
    // base-class offset.
    static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(receiver))->BecameVisible();
}

void SkinnedMeshRenderer::OnBecameInvisibleMessage(void* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(receiver))->BecameInvisible();
}

void SkinnedMeshRenderer::OnDidDeleteMeshMessage(void* receiver, int, MessageData&)
{
    // The mesh unlinks its users itself.
    SkinnedMeshRenderer& self = *static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(receiver));
    self.m_CachedMesh = nullptr;
    // With a count of zero, weight reads return 0 and writes are refused until a mesh is cached
    // again.
    self.m_ChannelCount = 0;
}

void SkinnedMeshRenderer::OnDidModifyMeshMessage(void* receiver, int, MessageData&)
{
    // Only marks the change; Render sees the flag and skins again before drawing.
    static_cast<SkinnedMeshRenderer*>(static_cast<Object*>(receiver))->m_MeshWasModified = true;
}

// --- lifetime ---

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_GPUSkinningInfo == nullptr && IsGfxDevice())
        m_GPUSkinningInfo = GetGfxDevice().CreateGPUSkinningInfo();
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
    UpdateVisibleSkinnedMeshQueue(GetGameObjectPtr() != nullptr && IsActive());
    TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged | Transform::kScaleChanged |
                     Transform::kParentingChanged);
    // Relies on UpdateCachedMesh above having set the count. Loaded weights are kept by position:
    // with 3 stored weights and 5 channels the last two become 0, and surplus weights are dropped.
    m_BlendShapeWeights.resize(static_cast<size_t>(m_ChannelCount), 0.0f);
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

void SkinnedMeshRenderer::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Passing false takes the node out of the queue whatever the visible and enabled flags say.
    UpdateVisibleSkinnedMeshQueue(false);
    ClearCachedAnimatorBinding();
}

// --- mesh and bones ---

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
    // Weights carry over to the new mesh by index, not by channel name.
    m_BlendShapeWeights.resize(static_cast<size_t>(m_ChannelCount), 0.0f);
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    // The links are rebuilt only when the mesh differs, but the channel count is refreshed even
    // for the same mesh, whose blend shapes may have changed.
    if (mesh != m_CachedMesh)
    {
        m_MeshWasModified = true;
        if (m_CachedMesh != nullptr)
            m_CachedMesh->RemoveUser(m_MeshNode);
        // The node has to be out of any list before AddUser links it to the new mesh.
        m_MeshNode.RemoveFromList();
        m_CachedMesh = mesh;
        BoundsChanged();
        m_TransformDirty = true;
        if (mesh == nullptr)
        {
            m_ChannelCount = 0;
            ClearCachedAnimatorBinding();
            return;
        }
        mesh->AddUser(m_MeshNode);
    }
    m_ChannelCount = m_CachedMesh != nullptr ? static_cast<int>(m_CachedMesh->GetBlendShapeData().channels.size()) : 0;
    // The binding holds one entry per bone of the mesh, so it is dropped here and rebuilt at the
    // next pose request.
    ClearCachedAnimatorBinding();
}

Transform& SkinnedMeshRenderer::GetActualRootBone() const
{
    if (Transform* root = m_RootBone)
        return *root;
    return GetTransform();
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone = root;
    // Bounds and the draw matrix are relative to the root bone, so a new root counts as a move,
    // turn and scale at once.
    TransformChanged(Transform::kPositionRotationScale);
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    int bones = m_Quality;
    if (bones == 0)
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        // A stored quality of 0 defers to the current quality level, or to 4 bones when there are
        // no settings.
        bones = quality != nullptr && !quality->GetQualitySettings().empty() ? quality->GetCurrent().blendWeights : 4;
    }
    // Stored values other than 1, 2 or 4 would pick no skin layout at all.
    return bones == 1 || bones == 2 ? bones : 4;
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // Clearing the flag makes the given box stay: UpdateTransformInfo would otherwise replace it
    // with a computed one.
    m_DirtyAABB = false;
    BoundsChanged();
}

// --- visibility ---

void SkinnedMeshRenderer::BecameVisible()
{
    m_Visible = true;
    if (m_UpdateWhenOffscreen || static_cast<Transform*>(m_RootBone) != nullptr)
        m_TransformDirty = true;
    UpdateVisibleSkinnedMeshQueue(GetGameObjectPtr() != nullptr && IsActive());
    // The vertices may be out of date after a time outside the queue, so Render must not reuse
    // them while this is set.
    m_UpdateBeforeRendering = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_Visible = false;
    UpdateVisibleSkinnedMeshQueue(GetGameObjectPtr() != nullptr && IsActive());
}

void SkinnedMeshRenderer::UpdateVisibleSkinnedMeshQueue(bool active)
{
    // All three conditions are needed. The list test below keeps a renderer from being queued
    // twice, so repeated calls are harmless.
    const bool belongs = m_Visible && m_Enabled && active;
    if (belongs && !m_VisibleNode.IsInList())
        VisibleQueue().push_back(m_VisibleNode);
    else if (!belongs)
        m_VisibleNode.RemoveFromList();
}

size_t SkinnedMeshRenderer::GetVisibleSkinnedMeshCount()
{
    return VisibleQueue().size();
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = GetGameObjectPtr() != nullptr && IsActive();
    if (m_Enabled && active && (m_UpdateWhenOffscreen || static_cast<Transform*>(m_RootBone) != nullptr))
    {
        // Bounds follow the bones: come back next frame as well.
        UpdateManagerState(true);
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged | Transform::kScaleChanged);
    }
    UpdateVisibleSkinnedMeshQueue(active);
    Renderer::UpdateRenderer();
}

// --- transform info and bounds ---

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform& root = GetActualRootBone();
    Vector3f position;
    Quaternionf rotation;
    const TransformType rootType = root.GetPositionAndRotationWithTransformType(position, rotation);
    TransformInfo& info = m_TransformInfo;
    // A missing mesh counts as the bone case, which is why m_CachedMesh can be used without a test
    // wherever boneCase is false.
    const bool boneCase = m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty();
    TransformType type = rootType;
    if (boneCase || rootType == kNoScaleTransform)
    {
        // Scale reaches the vertices through the bone matrices, so the draw matrix takes only
        // position and rotation. Of the root's type just the mirroring flag is kept.
        info.transformType = rootType & kOddNegativeScaleTransform;
        info.worldMatrix.SetTR(position, rotation);
        info.invScale = 1.0f;
    }
    else
    {
        // Blend shapes only, under a scaled root: drawn with the full matrix.
        info.worldMatrix = root.GetLocalToWorldMatrix();
        float scale = 1.0f;
        info.transformType = ComputeTransformType(info.worldMatrix, scale, 1e-5f);
        info.invScale = 1.0f / scale;
        type = info.transformType;
    }
    // A weighted sum of rotations is in general no longer a rotation, so blended vertices can be
    // scaled unevenly even when no bone is.
    if (GetBonesPerVertex() != 1)
        info.transformType |= kNonUniformScaleTransform;

    // Measures the bones as they stand now: the world box comes first and is then taken back into
    // draw space. If the poses or bone boxes are not available, the stored box below serves
    // instead.
    if (boneCase && m_UpdateWhenOffscreen)
    {
        const size_t count = m_CachedMesh != nullptr ? m_CachedMesh->GetBindPose().size() : 0;
        PoseBuffer poses(count);
        MinMaxAABB box;
        if (CalculateAnimatedPoses(poses.data(), count) && CalculateBoneBasedBounds(poses.data(), count, box))
        {
            info.worldAABB = AABB(box);
            InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
            return;
        }
    }

    if (m_DirtyAABB)
    {
        if (!boneCase)
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else
        {
            MinMaxAABB box;
            // On failure the flag stays set, so the next update tries again, and a zero box is
            // used meanwhile.
            if (CalculateRootLocalSpaceBounds(box))
            {
                m_AABB = AABB(box);
                m_DirtyAABB = false;
            }
            else
                m_AABB = AABB::zero;
        }
    }

    // Without scale, root space and draw space are the same, so the stored box serves as the local
    // one directly.
    if (type == kNoScaleTransform)
    {
        info.localAABB = m_AABB;
        TransformAABB(m_AABB, position, rotation, info.worldAABB);
        return;
    }
    Matrix4x4f full;
    root.CalculateTransformMatrix(full);
    TransformAABB(m_AABB, full, info.worldAABB);
    Matrix4x4f toDrawSpace;
    // Undoing position and rotation leaves only the scale: under a root scaled by 2, an extent of
    // 1 becomes 2 in the local box.
    toDrawSpace.SetTRInverse(position, rotation);
    toDrawSpace *= full;
    TransformAABB(m_AABB, toDrawSpace, info.localAABB);
}

bool SkinnedMeshRenderer::CalculateAnimatedPoses(Matrix4x4f* outPoses, size_t count)
{
    // With bind poses but no bone transforms, the skeleton exists only inside the animator, which
    // is asked for the matrices through the cached binding.
    if (m_Bones.empty() && m_CachedMesh != nullptr && !m_CachedMesh->GetBindPose().empty())
    {
        if (m_CachedAnimatorBinding.empty())
            CreateCachedAnimatorBinding();
        IAnimation* animation = GetAnimationInterface();
        // Looked up by id on each call, because a stored pointer would dangle once the animator is
        // destroyed.
        Object* animator = Object::IDToPointerNoThreadCheck(m_CachedAnimatorInstanceID);
        if (m_CachedAnimatorBinding.empty() || animation == nullptr || animator == nullptr)
            return false;
        // Limits the request to what both the caller's array and the binding can hold.
        const size_t bones = std::min(count, m_CachedAnimatorBinding.size());
        return animation->CalculateWorldSpaceMatricesMainThread(*static_cast<Vexel::Component*>(animator),
                                                                m_CachedAnimatorBinding.data(),
                                                                static_cast<int>(bones), outPoses);
    }
    // Each requested matrix needs a bone slot; surplus bones are ignored.
    if (count < 1 || count > m_Bones.size())
        return false;
    bool resolved = false;
    for (size_t i = 0; i < count; ++i)
    {
        // An empty slot gets the identity so that its matrix is defined. The call fails only when
        // no bone at all resolves.
        if (Transform* bone = m_Bones[i])
        {
            outPoses[i] = bone->GetLocalToWorldMatrix();
            resolved = true;
        }
        else
            outPoses[i] = Matrix4x4f::identity;
    }
    return resolved;
}

bool SkinnedMeshRenderer::CalculateAnimatedPosesWithRoot(const Matrix4x4f& root, Matrix4x4f* outPoses, size_t count)
{
    if (!CalculateAnimatedPoses(outPoses, count))
        return false;
    // Root goes on the left, so a world-to-local matrix turns world poses into root-relative ones.
    // Source and target are the same matrix, which the multiply has to allow.
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4_NEON(root.GetPtr(), outPoses[i].GetPtr(), outPoses[i].GetPtr());
    return true;
}

bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* outMatrices, size_t count)
{
    // The zero test also protects the access to element 0 of both arrays further down.
    if (count == 0 || !CalculateAnimatedPoses(outMatrices, count))
        return false;
    const bool hasBindPoses = m_CachedMesh != nullptr && m_CachedMesh->GetBindPose().size() >= count;
    if (!hasBindPoses)
    {
        for (size_t i = 0; i < count; ++i)
            MultiplyMatrices4x4_NEON(root.GetPtr(), outMatrices[i].GetPtr(), outMatrices[i].GetPtr());
        return true;
    }
    // Each result is root * pose * bind pose: from mesh space into the bone's space, out to the
    // world by the pose, then into the space of root. The poses are overwritten in place.
    MultiplyMatrixArrayWithBase4x4_NEON(root.GetPtr(), outMatrices[0].GetPtr(), m_CachedMesh->GetBindPose()[0].GetPtr(),
                                        outMatrices[0].GetPtr(), count);
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* poses, size_t count, MinMaxAABB& out)
{
    // The highest bone index the mesh uses must have a pose: index 19 needs a count of at least
    // 20.
    if (m_CachedMesh == nullptr || static_cast<size_t>(m_CachedMesh->GetMaxBoneIndex()) >= count)
        return false;
    const std::vector<MinMaxAABB>& bones = m_CachedMesh->GetCachedBonesBounds();
    if (bones.size() < count)
        return false;
    out = MinMaxAABB();
    for (size_t i = 0; i < count; ++i)
    {
        // A bone without a valid box has no extent to add, and transforming it would spoil the
        // union.
        if (!bones[i].IsValid())
            continue;
        AABB box;
        TransformAABB(AABB(bones[i]), poses[i], box);
        out = AddAABB(out, MinMaxAABB(box));
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalSpaceBounds(MinMaxAABB& out)
{
    const size_t count = m_CachedMesh != nullptr ? m_CachedMesh->GetBindPose().size() : 0;
    PoseBuffer poses(count);
    // The inverse includes the root's scale, so the box is in unscaled root space;
    // UpdateTransformInfo puts the scale back.
    const Matrix4x4f root = GetActualRootBone().GetWorldToLocalMatrix();
    // The order matters: the bounds read the poses that the first call fills, and are skipped when
    // it fails.
    return CalculateAnimatedPosesWithRoot(root, poses.data(), count) &&
           CalculateBoneBasedBounds(poses.data(), count, out);
}

// --- animator binding ---

void SkinnedMeshRenderer::CreateCachedAnimatorBinding()
{
    // Dropping the former binding first keeps the callback from being registered twice.
    ClearCachedAnimatorBinding();
    if (m_CachedMesh == nullptr)
        return;
    const std::vector<uint32_t>& hashes = m_CachedMesh->GetBoneNameHashes();
    // Entry i must mean the same bone in both arrays, so differing sizes leave the renderer
    // without a binding.
    if (m_CachedMesh->GetBindPose().size() != hashes.size())
    {
        ErrorStringObject("Bones do not match bindpose.", m_CachedMesh);
        return;
    }
    GameObject* gameObject = GetGameObjectPtr();
    Vexel::Component* animator =
        gameObject != nullptr ? Vexel::FindAncestorComponentExactTypeImpl(*gameObject, kAnimatorClassID) : nullptr;
    IAnimation* animation = GetAnimationInterface();
    if (animator == nullptr || animation == nullptr)
        return;
    m_CachedAnimatorBinding.resize(hashes.size());
    if (!animation->PathHashesToIndices(*animator, hashes.data(), static_cast<int>(hashes.size()),
                                        m_CachedAnimatorBinding.data()))
        m_CachedAnimatorBinding.clear();
    // The id is stored and the event added even when the lookup failed, so that the next clear can
    // remove the event. An empty binding makes the next pose request try again.
    m_CachedAnimatorInstanceID = animator->GetInstanceID();
    animator->AddEvent(&AnimatorModifiedCallback, this);
}

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    // An id of 0 means no event was registered, so there is nothing to undo.
    if (m_CachedAnimatorInstanceID == 0)
        return;
    // Held by id: an animator destroyed meanwhile took its events along.
    if (Object* animator = Object::IDToPointerNoThreadCheck(m_CachedAnimatorInstanceID))
        animator->RemoveEvent(&AnimatorModifiedCallback, this);
    m_CachedAnimatorBinding.clear();
    m_CachedAnimatorInstanceID = 0;
}

void SkinnedMeshRenderer::AnimatorModifiedCallback(void* userData, Object*, int eventCode)
{
    // Only drops the binding; CalculateAnimatedPoses builds a new one when it next needs it.
    if (eventCode == kAnimatorModifiedEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearCachedAnimatorBinding();
}

// --- blend-shape weights ---

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The channel count and the weight array can differ in size, so the smaller one bounds the
    // read and anything beyond it counts as 0.
    const size_t count = std::min(static_cast<size_t>(m_ChannelCount), m_BlendShapeWeights.size());
    return index < count ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight)
{
    if (index >= static_cast<uint32_t>(m_ChannelCount))
    {
        ErrorString(Format("Array index (%d) is out of bounds (size=%d)", static_cast<int>(index),
                           static_cast<int>(m_BlendShapeWeights.size())));
        return;
    }
    // Grows to the full channel count rather than to this index, with the other new weights at 0.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(static_cast<size_t>(m_ChannelCount), 0.0f);
    m_BlendShapeWeights[index] = weight;
}

// --- drawing ---

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    // With neither skin nor channels there is nothing to deform, so the mesh is reported as an
    // error and not drawn.
    if (mesh->GetSkin().empty() && mesh->GetBlendShapeData().channels.empty())
    {
        DebugStringToFile("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.", 0, "",
                          __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    // The buffer is reused only if no update is pending, the mesh is unchanged and the device
    // still holds the vertices.
    const bool current =
        !m_UpdateBeforeRendering && !m_MeshWasModified && m_VBO != nullptr && !m_VBO->IsVertexBufferLost();
    if (!current)
    {
        uint32_t wanted = channels.GetSourceMap();
        // With cloth present, normals are requested even if the shader's channels do not include
        // them.
        if (m_Cloth != nullptr)
            wanted |= 1u << kShaderChannelNormal;
        // The buffer is tested again after skinning because the draw below dereferences it.
        if (!SkinMeshImmediate(wanted) || m_VBO == nullptr)
            return;
    }
    // The renderer's own properties have to reach the device before the draw call that uses them.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawVBOMeshRaw(*m_VBO, *mesh, channels, subsetIndex, m_AvailableChannels);
}
