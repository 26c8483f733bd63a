// SkinnedMeshRenderer: draws a mesh deformed every frame by bones (a
// hierarchy of transforms, or an animator's skeleton) and blend-shape
// weights. It keeps its own device vertex buffer that the skinning pass
// refills, takes its bounds from the stored box m_AABB (in the root bone's
// space) or, when asked to update off screen, from the current bone poses,
// and computes the skinning matrices (root x bone pose x bind pose).
//
// Only visible, enabled, active renderers are skinned: they sit in the
// visible skinned-mesh queue that UpdateAllSkinnedMeshes walks once per
// frame (SkinnedMeshRendererUpdate.cpp); one that becomes visible is skinned
// on its own at its first draw.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Vexel
{
class Cloth;
}
class GPUSkinningInfo;
class VBO;
struct SkinMeshInfo;
struct CalculateSkinMatricesTask;

class SkinnedMeshRenderer : public Renderer
{
    VX_DECLARE_OBJECT(SkinnedMeshRenderer, Renderer, 137, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SkinnedMeshRenderer)
public:
    typedef ListNode<SkinnedMeshRenderer> SkinnedMeshListNode;

    // Update types of UpdateAllSkinnedMeshes.
    enum UpdateType
    {
        kUpdateCloth = 0,
        kUpdateNormal = 1,
    };
    // Preparation flags.
    enum
    {
        kSkinIntoCPUBuffer = 2,
        kRootTranslationOnly = 4,
        kAllowGPUSkinning = 8,
    };

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;

    // --- added operations, in table order ---
    virtual void BecameVisible();
    virtual void BecameInvisible();
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // --- mesh and bones ---
    Mesh* GetMesh() const;
    void SetMesh(PPtr<Mesh> mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    Transform& GetActualRootBone() const;
    void SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(Transform* root);
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    // m_Quality, or the current quality level's blend weights when 0.
    int GetBonesPerVertex() const;
    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_AABB; }
    bool IsLocalAABBDirty() const { return m_DirtyAABB; }

    // --- blend shapes ---
    int GetBlendShapeChannelCount() const { return m_ChannelCount; }
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float weight);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // --- poses and bounds ---
    bool CalculateAnimatedPoses(Matrix4x4f* outPoses, size_t count);
    bool CalculateAnimatedPosesWithRoot(const Matrix4x4f& root, Matrix4x4f* outPoses, size_t count);
    bool CalculateSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* outMatrices, size_t count);
    bool CalculateBoneBasedBounds(const Matrix4x4f* poses, size_t count, MinMaxAABB& out);
    bool CalculateRootLocalSpaceBounds(MinMaxAABB& out);

    // --- animator binding ---
    void CreateCachedAnimatorBinding();
    void ClearCachedAnimatorBinding();
    static void AnimatorModifiedCallback(void* userData, Object* sender, int eventCode);
    const std::vector<uint16_t>& GetCachedAnimatorBinding() const { return m_CachedAnimatorBinding; }
    Object* GetCachedAnimator() const { return Object::IDToPointerNoThreadCheck(m_CachedAnimatorInstanceID); }

    // --- visibility queue ---
    void UpdateVisibleSkinnedMeshQueue(bool active);
    bool IsInVisibleQueue() const { return m_VisibleNode.IsInList(); }
    bool IsVisible() const { return m_Visible; }
    static size_t GetVisibleSkinnedMeshCount();

    // --- the skinning pass ---
    // Skins every renderer of the visible queue that takes part in the
    // pass; outRenderers (optional) gets the ones skinned.
    static void UpdateAllSkinnedMeshes(UpdateType type, std::vector<SkinnedMeshRenderer*>* outRenderers = nullptr);
    static void UploadSkinnedClothes(const std::vector<SkinnedMeshRenderer*>& renderers);
    bool PrepareSkinGPU(uint32_t wantedChannels, int flags, SkinMeshInfo& task, CalculateSkinMatricesTask* matrixTask);
    bool PrepareSkinCommon(uint32_t wantedChannels, int flags, SkinMeshInfo& task,
                           CalculateSkinMatricesTask* matrixTask);
    bool PrepareVBO(bool skinning, bool blendShapes, bool gpu, int flags);
    void SkinMesh(SkinMeshInfo& task, bool lastGPUTask, uint32_t fence, int flags);
    bool SkinMeshImmediate(uint32_t wantedChannels);
    void ReadSkinningDataForCloth(const SkinMeshInfo& task);

    // The renderer's own device buffer (none until first skinned) and the
    // channels of the mesh at the last preparation.
    VBO* GetVBO() const { return m_VBO; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinningInfo; }
    const std::vector<uint8_t>& GetSkinnedVertices() const { return m_SkinnedVertices; }
    // Set by a physics cloth that reads this renderer's skinned vertices.
    void SetCloth(Vexel::Cloth* cloth) { m_Cloth = cloth; }
    Vexel::Cloth* GetCloth() const { return m_Cloth; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    static List<SkinnedMeshListNode>& VisibleQueue();
    static void OnBecameVisibleMessage(void* receiver, int messageID, MessageData& data);
    static void OnBecameInvisibleMessage(void* receiver, int messageID, MessageData& data);
    static void OnDidDeleteMeshMessage(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMeshMessage(void* receiver, int messageID, MessageData& data);

    int m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    std::vector<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB = true;

    Mesh* m_CachedMesh = nullptr;
    int m_ChannelCount = 0;
    std::vector<uint16_t> m_CachedAnimatorBinding;
    int m_CachedAnimatorInstanceID = 0;
    std::vector<uint8_t> m_SkinnedVertices;
    bool m_Visible = false;
    bool m_UpdateBeforeRendering = false;
    bool m_MeshWasModified = false;
    Vexel::Cloth* m_Cloth = nullptr;
    VBO* m_VBO = nullptr;
    uint32_t m_AvailableChannels = 0;
    GPUSkinningInfo* m_GPUSkinningInfo = nullptr;
    ListNode<Object> m_MeshNode;
    SkinnedMeshListNode m_VisibleNode;
};

// One animator-driven renderer's skinning matrices, computed by the
// animation module's job: the pose source, the skeleton indices, the root
// matrix, the bone count, the bind poses and where the matrices go.
struct CalculateSkinMatricesTask
{
    const void* poseSource = nullptr;
    const uint16_t* skeletonIndices = nullptr;
    Matrix4x4f rootPose;
    int boneCount = 0;
    const Matrix4x4f* bindPose = nullptr;
    Matrix4x4f* outPose = nullptr;
};

template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 2048);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 2048);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}
