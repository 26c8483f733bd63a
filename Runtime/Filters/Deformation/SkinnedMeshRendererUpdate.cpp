// The per-frame skinning pass: every skinned mesh renderer of the visible
// queue prepares a skin task and its device buffer, the animation module
// computes the skinning matrices of animator-driven renderers in parallel
// jobs, then all tasks go to the device in one skinning batch, as CPU jobs
// or, where the device offers it, on the GPU. The cloth pass skins into CPU
// buffers that the physics cloth reads; a renderer that becomes visible in
// the middle of a frame is skinned on its own at its first draw.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Turns the visible queue into skin tasks and hands them to the device. PrepareSkinGPU fills a
// task with the help of PrepareSkinCommon and PrepareVBO, matrix jobs may finish its bone
// matrices, and SkinMesh submits it between BeginSkinning and EndSkinning. A task borrows pointers
// from the mesh and the renderer, so neither may change between preparation and the end of the
// batch. m_MeshWasModified ties the steps together: it forces a refresh of the device data and is
// cleared once that is done. Cloth results land in m_SkinnedVertices, from where physics reads
// them and UploadSkinnedClothes copies them to the device buffer.
constexpr uint32_t kPositionNormalTangentMask =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
// Weights up to this value count as zero when the last active blend shape is looked for.
constexpr float kMinimumBlendShapeWeight = 0.0001f;

bool GPUSkinningAllowed()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning;
}

JobFunc GetAnimatorSkinMatricesJob()
{
    IAnimation* animation = GetAnimationInterface();
    return animation != nullptr ? reinterpret_cast<JobFunc>(animation->GetCalculateAnimatorSkinMatricesFunc())
                                : nullptr;
}
}

// tasks and retained share the index k. A renderer that fails its preparation does not advance it,
// so the next one reuses the slot. Matrix tasks have a denser index of their own, since only
// animator-driven renderers need one. With a queue of A, B and C, where B fails and only C has an
// animator pose, A gets task 0, and C gets task 1 and matrix task 0.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(UpdateType type, std::vector<SkinnedMeshRenderer*>* outRenderers)
{
    const bool worldPlaying = IsWorldPlaying();
    const int flags = type == kUpdateNormal ? kAllowGPUSkinning
                                            : (worldPlaying ? kSkinIntoCPUBuffer | kRootTranslationOnly
                                                            : kSkinIntoCPUBuffer);
    // The renderers of the queue as it stands: preparing one never changes
    // the queue, and the list is walked over a copy all the same.
    std::vector<SkinnedMeshRenderer*> queue;
    queue.reserve(GetVisibleSkinnedMeshCount());
    for (SkinnedMeshListNode& node : VisibleQueue())
        queue.push_back(node.GetData());
    if (queue.empty())
        return;

    // Sized once for the largest case and not resized afterwards, because the jobs are given
    // addresses of matrixTasks entries.
    std::vector<SkinMeshInfo> tasks(queue.size());
    std::vector<CalculateSkinMatricesTask> matrixTasks(queue.size());
    std::vector<SkinnedMeshRenderer*> retained;
    retained.reserve(queue.size());
    const JobFunc matrixJob = GetAnimatorSkinMatricesJob();
    size_t matrixCount = 0;
    int lastGPUTask = -1;
    for (SkinnedMeshRenderer* renderer : queue)
    {
        const bool drivesCloth = renderer->m_Cloth != nullptr && worldPlaying;
        // While the world is not playing no renderer counts as driving a cloth, so the normal pass
        // takes the whole queue and the cloth pass takes nothing.
        if (drivesCloth != (type == kUpdateCloth))
            continue;
        const size_t k = retained.size();
        tasks[k] = SkinMeshInfo();
        CalculateSkinMatricesTask& matrixTask = matrixTasks[matrixCount];
        // A non-null poseSource after the preparation is the sign that this slot was taken;
        // otherwise the next renderer gets it.
        matrixTask.poseSource = nullptr;
        // Without the animation module's matrix job, animator poses are
        // computed during the preparation instead.
        if (!renderer->PrepareSkinGPU(renderer->m_AvailableChannels, flags, tasks[k],
                                      matrixJob != nullptr ? &matrixTask : nullptr))
        {
            tasks[k].Release();
            continue;
        }
        retained.push_back(renderer);
        if (matrixTask.poseSource != nullptr)
            ++matrixCount;
        if (tasks[k].skinOnGPU)
            lastGPUTask = static_cast<int>(k);
    }

    if (matrixCount > 0)
    {
        JobScheduler* scheduler = GetJobScheduler();
        const JobGroupID group =
            scheduler != nullptr ? scheduler->BeginGroup(static_cast<int>(matrixCount)) : JobScheduler::kNoGroup;
        // A job the scheduler does not accept runs on this thread, as do all of them when there is
        // no scheduler.
        for (size_t i = 0; i < matrixCount; ++i)
            if (scheduler == nullptr || !scheduler->SubmitJob(group, matrixJob, &matrixTasks[i], nullptr))
                matrixJob(&matrixTasks[i]);
        // The jobs write into the cachedPose arrays that SkinMesh passes to the device, so they
        // must be finished before the batch starts.
        if (scheduler != nullptr)
            scheduler->WaitForGroup(group);
    }

    if (!retained.empty())
    {
        GfxDevice& device = GetGfxDevice();
        // Fetched before the batch and inserted after it, so the value SkinMesh stores in a mesh
        // stands for the end of this batch.
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginSkinning(static_cast<int>(retained.size()));
        // lastGPUTask stays -1 when no task skins on the GPU, and then no k matches it.
        for (size_t k = 0; k < retained.size(); ++k)
            retained[k]->SkinMesh(tasks[k], static_cast<int>(k) == lastGPUTask, fence, flags);
        device.EndSkinning();
        device.InsertCPUFence();
        if (type == kUpdateCloth)
            for (size_t k = 0; k < retained.size(); ++k)
                retained[k]->ReadSkinningDataForCloth(tasks[k]);
    }
    if (outRenderers != nullptr)
        *outRenderers = retained;
}

bool SkinnedMeshRenderer::PrepareSkinGPU(uint32_t wantedChannels, int flags, SkinMeshInfo& task,
                                         CalculateSkinMatricesTask* matrixTask)
{
    if (!PrepareSkinCommon(wantedChannels, flags, task, matrixTask))
        return false;
    if (!task.skinOnGPU)
        return true;
    GPUSkinningInfo& info = *m_GPUSkinningInfo;
    // The destination is null on first use and after PrepareVBO has dropped a buffer. In those
    // cases, and after a mesh change, the vertices, their layout and the bone influences are sent
    // again; in other frames only new bone matrices are needed.
    if (info.GetDestVBO() == nullptr || m_MeshWasModified)
    {
        VertexBufferData data;
        m_CachedMesh->GetVertexBufferData(data, m_AvailableChannels);
        info.SetVertexCount(data.vertexCount);
        info.SetChannelMap(data.streams[0].channelMask);
        info.SetStride(data.streams[0].stride);
        info.SetDestVBO(m_VBO);
        info.SetBonesPerVertex(GetBonesPerVertex());
        GetGfxDevice().UpdateSkinSourceData(
            &info, data.buffer + data.streams[0].offset,
            static_cast<const BoneInfluence*>(m_CachedMesh->GetSkinInfluence(GetBonesPerVertex())),
            m_MeshWasModified);
    }
    task.mmVertexInfo = m_GPUSkinningInfo;
    // On the GPU path PrepareVBO and the test above both read this flag, so it can be cleared only
    // here.
    m_MeshWasModified = false;
    return true;
}

// Fills everything both skinning paths share, then the vertex layout that only the CPU path takes
// from the task. False means that the renderer sits out this pass.
bool SkinnedMeshRenderer::PrepareSkinCommon(uint32_t wantedChannels, int flags, SkinMeshInfo& task,
                                            CalculateSkinMatricesTask* matrixTask)
{
    m_UpdateBeforeRendering = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;

    // The weights up to the last one that counts.
    int weights = 0;
    // Weights of 0, 40, 0, 25 and 0 give a count of 4: zeros before the last active shape are
    // kept, so that an index still names the same channel, and the tail is dropped.
    const size_t weightCount = std::min(m_BlendShapeWeights.size(), static_cast<size_t>(m_ChannelCount));
    for (size_t i = 0; i < weightCount; ++i)
        if (m_BlendShapeWeights[i] > kMinimumBlendShapeWeight)
            weights = static_cast<int>(i) + 1;

    const int bindPoses = static_cast<int>(mesh->GetBindPose().size());
    bool skinning = false;
    bool blendShapes = m_ChannelCount > 0;
    if (bindPoses >= 1)
    {
        // With 3 bind poses the valid bone indices are 0 to 2; an index of 3 would read past the
        // end of the matrices.
        if (mesh->GetMaxBoneIndex() >= bindPoses)
        {
            DebugStringToFile("Bone influences do not match bones.", 0, "", __LINE__, kLogModeError, GetInstanceID());
            return false;
        }
        skinning = !mesh->GetSkin().empty();
        // A skinned mesh whose weights are all zero drops blending, which keeps it eligible for
        // the GPU. A mesh without skin keeps blending even then, because PrepareVBO would
        // otherwise reject it and its buffer would not return to the undeformed shape.
        blendShapes = skinning ? weights > 0 : m_ChannelCount > 0;
    }
    // Without vertex bytes (freed after upload) there is nothing to deform.
    if (mesh->GetVertexData().GetDataPtr() == nullptr || mesh->GetVertexCount() == 0)
        return false;
    // A cloth rules the GPU out because physics reads the skinned vertices from CPU memory.
    // SkinMeshImmediate passes no flags, so it takes the CPU path as well.
    const bool gpu = m_Cloth == nullptr && m_GPUSkinningInfo != nullptr && GPUSkinningAllowed() &&
                     (flags & kAllowGPUSkinning) != 0 && skinning && !blendShapes;

    mesh->InitVertexBufferData(wantedChannels);
    // Must be set before PrepareVBO, which copies these channels. The next update pass also hands
    // this value back as wantedChannels.
    m_AvailableChannels = mesh->GetAvailableChannels();
    if (!PrepareVBO(skinning, blendShapes, gpu, flags))
        return false;

    // The counts come before Allocate, since the matrix and weight arrays written further down
    // belong to the task.
    task.boneCount = skinning ? bindPoses : 0;
    task.blendshapeCount = blendShapes ? weights : 0;
    task.vertexCount = static_cast<int>(mesh->GetVertexCount());
    task.skinOnGPU = gpu;
    task.Allocate();

    if (skinning)
    {
        task.bonesPerVertex = GetBonesPerVertex();
        task.compactSkin = mesh->GetSkinInfluence(task.bonesPerVertex);
        Transform& root = GetActualRootBone();
        Matrix4x4f rootPose;
        if ((flags & kRootTranslationOnly) != 0)
        {
            // Only the root's position is removed, so its rotation stays in the skinned result. A
            // root at (2, 0, 5) gives a translation of (-2, 0, -5).
            const Vector3f position = root.GetPosition();
            rootPose.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
        }
        else
            rootPose = root.GetWorldToLocalMatrixNoScale();
        bool matricesQueued = false;
        // An empty bone list means that the poses come from an animator's skeleton. Renderers with
        // their own bone transforms compute their matrices below, on this thread.
        if (matrixTask != nullptr && m_Bones.empty() && !mesh->GetBindPose().empty())
        {
            if (m_CachedAnimatorBinding.empty())
                CreateCachedAnimatorBinding();
            if (m_CachedAnimatorBinding.empty())
                return false;
            IAnimation* animation = GetAnimationInterface();
            Object* animator = Object::IDToPointerNoThreadCheck(m_CachedAnimatorInstanceID);
            const void* poseSource =
                animation != nullptr && animator != nullptr
                    ? animation->GetGlobalSpaceSkeletonPose(*static_cast<Vexel::Component*>(animator))
                    : nullptr;
            // Without a pose source nothing is queued, and the matrices are computed directly
            // below.
            if (poseSource != nullptr)
            {
                matrixTask->poseSource = poseSource;
                matrixTask->skeletonIndices = m_CachedAnimatorBinding.data();
                matrixTask->rootPose = rootPose;
                matrixTask->boneCount = bindPoses;
                matrixTask->bindPose = mesh->GetBindPose().data();
                // The job fills the task's own array, so cachedPose holds no usable matrices until
                // the group has been waited for.
                matrixTask->outPose = task.cachedPose;
                matricesQueued = true;
            }
        }
        if (!matricesQueued && !CalculateSkinningMatrices(rootPose, task.cachedPose, static_cast<size_t>(bindPoses)))
            return false;
    }
    else
    {
        task.cachedPose = nullptr;
        task.compactSkin = nullptr;
    }

    if (blendShapes)
    {
        if (task.blendshapeCount > 0)
            std::memcpy(task.blendshapeWeights, m_BlendShapeWeights.data(), sizeof(float) * task.blendshapeCount);
        task.blendshapes = &mesh->GetBlendShapeData();
    }

    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    task.inVertices = vertices.GetDataPtr() + stream.offset;
    task.inStride = task.outStride = stream.stride;
    const uint32_t streamChannels = stream.channelMask;
    // An unexpected channel is only reported; skinning goes on with the stream as it is.
    if ((streamChannels & ~kPositionNormalTangentMask) != 0)
        ErrorString(Format("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x",
                           streamChannels));
    // The GPU path gets its layout from GPUSkinningInfo in PrepareSkinGPU and needs none of the
    // offsets below.
    if (gpu)
        return true;
    // Only channels in the skinned stream are skinned; one elsewhere would
    // be read at the wrong place.
    const ChannelInfo& normal = vertices.GetChannel(kShaderChannelNormal);
    task.skinNormals = normal.IsValid() && normal.stream == 0;
    task.normalOffset = normal.offset;
    const ChannelInfo& tangent = vertices.GetChannel(kShaderChannelTangent);
    task.skinTangents = tangent.IsValid() && tangent.stream == 0;
    task.tangentOffset = tangent.offset;
    if ((flags & kSkinIntoCPUBuffer) != 0)
    {
        // The buffer keeps the layout of the source stream: a stride of 40 bytes and 100 vertices
        // take 4000 bytes.
        m_SkinnedVertices.resize(static_cast<size_t>(task.outStride) * static_cast<size_t>(task.vertexCount));
        task.outVertices = m_SkinnedVertices.data();
    }
    return true;
}

// Makes sure that m_VBO exists, suits the chosen path and holds the current mesh. False means that
// there is nothing to deform.
bool SkinnedMeshRenderer::PrepareVBO(bool skinning, bool blendShapes, bool gpu, int)
{
    if (!skinning && !blendShapes)
        return false;
    GfxDevice& device = GetGfxDevice();
    // A buffer made for the other path (stream output for the GPU, a
    // dynamic stream for the CPU) is replaced.
    if (m_VBO != nullptr && (m_VBO->GetStreamMode(0) == VBO::kStreamModeDynamic) == gpu)
    {
        device.DeleteVBO(m_VBO);
        m_VBO = nullptr;
        // Clearing the destination makes PrepareSkinGPU send the source data again for the
        // replacement buffer.
        if (m_GPUSkinningInfo != nullptr)
            m_GPUSkinningInfo->SetDestVBO(nullptr);
    }
    bool created = false;
    if (m_VBO == nullptr)
    {
        m_VBO = device.CreateVBO();
        created = true;
        if (gpu)
        {
            m_VBO->UseAsStreamOutput();
            m_CachedMesh->CopyToVBO(m_AvailableChannels, *m_VBO);
            return true;
        }
        m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        m_VBO->SetIndicesDynamic(false);
    }
    if (gpu)
    {
        // Mesh changed is cleared once the skinning source is refreshed.
        if (m_MeshWasModified)
            m_CachedMesh->CopyToVBO(m_AvailableChannels, *m_VBO);
        return true;
    }
    // Skinning rewrites the dynamic stream, so the full copy is needed only for a new buffer, a
    // changed mesh or lost contents.
    if (created || m_MeshWasModified || m_VBO->IsVertexBufferLost())
    {
        // With a cloth the buffer is filled by UploadSkinnedClothes, which maps it itself, not by
        // the skinning batch.
        m_VBO->SetMappedFromRenderThread(m_Cloth == nullptr);
        m_CachedMesh->CopyToVBO(m_AvailableChannels, *m_VBO);
        m_MeshWasModified = false;
    }
    return true;
}

void SkinnedMeshRenderer::SkinMesh(SkinMeshInfo& task, bool lastGPUTask, uint32_t fence, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (task.skinOnGPU)
    {
        // The matrices are passed on while the task still holds them; Release comes after.
        device.UpdateSkinBonePoses(task.mmVertexInfo, task.boneCount, task.cachedPose);
        const int vertexCount = task.vertexCount;
        task.Release();
        device.SkinOnGPU(task.mmVertexInfo, lastGPUTask);
        device.GetFrameStats().AddDrawCall(0, vertexCount);
        return;
    }
    m_CachedMesh->SetRenderFence(fence);
    // A null target goes with the CPU buffer flag: the output then goes to the task's outVertices,
    // which is m_SkinnedVertices.
    device.SkinMesh(task, (flags & kSkinIntoCPUBuffer) != 0 ? nullptr : m_VBO);
}

// Runs a batch of one with the same fence order as the full pass. Having no matrix task, it
// computes the bone matrices during the preparation. The batch is closed even when the preparation
// fails, so begin and end stay paired.
bool SkinnedMeshRenderer::SkinMeshImmediate(uint32_t wantedChannels)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinMeshInfo task;
    const bool prepared = PrepareSkinGPU(wantedChannels, 0, task, nullptr);
    if (prepared)
        SkinMesh(task, false, fence, 0);
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared;
}

void SkinnedMeshRenderer::ReadSkinningDataForCloth(const SkinMeshInfo& task)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Cloth == nullptr || m_SkinnedVertices.empty())
        return;
    uint8_t* vertices = m_SkinnedVertices.data();
    // All three pointers lead into one interleaved buffer and share its stride. If normals start
    // 12 bytes into a vertex, their pointer is the buffer start plus 12. A channel that was not
    // skinned is passed as null.
    physics->SetUpSkinnedBuffersOnSkinnedCloth(*m_Cloth, vertices,
                                               task.skinNormals ? vertices + task.normalOffset : nullptr,
                                               task.skinTangents ? vertices + task.tangentOffset : nullptr,
                                               task.outStride);
}

void SkinnedMeshRenderer::UploadSkinnedClothes(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer->m_SkinnedVertices.empty() || renderer->m_VBO == nullptr)
            continue;
        VertexStreamData stream;
        if (!renderer->m_VBO->MapVertexStream(stream, 0))
            continue;
        size_t bytes = renderer->m_SkinnedVertices.size();
        // The copy is cut to what the mapped stream reports: with 4000 bytes held and a stream of
        // 90 vertices at 40 bytes, 3600 are copied.
        if (stream.stride > 0 && stream.vertexCount > 0)
            bytes = std::min(bytes, static_cast<size_t>(stream.stride) * static_cast<size_t>(stream.vertexCount));
        std::memcpy(stream.buffer, renderer->m_SkinnedVertices.data(), bytes);
        renderer->m_VBO->UnmapVertexStream(0);
    }
}
