// CPU skinning batches of the device: the deform jobs of one batch run on
// the job scheduler's workers, each on its own task and mapped buffer.
#include <deque>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
struct SkinTask
{
    SkinMeshInfo info;
    VBO* destination = nullptr;
};

// One batch at a time, on the main thread; a deque keeps the tasks where
// the running jobs read them while more are queued.
struct SkinningBatch
{
    std::deque<SkinTask> tasks;
    JobGroupID group = JobScheduler::kNoGroup;
} s_Skinning;
}

void GfxDevice::BeginSkinning(int count)
{
    s_Skinning.tasks.clear();
    JobScheduler* scheduler = GetJobScheduler();
    s_Skinning.group = scheduler != nullptr && count > 0 ? scheduler->BeginGroup(count) : JobScheduler::kNoGroup;
}

bool GfxDevice::SkinMesh(SkinMeshInfo& info, VBO* destination)
{
    VertexStreamData mapped;
    if (destination != nullptr && !destination->MapVertexStream(mapped, 0))
    {
        info.Release();
        return false;
    }
    s_Skinning.tasks.emplace_back();
    SkinTask& task = s_Skinning.tasks.back();
    task.info = std::move(info);
    task.destination = destination;
    if (destination != nullptr)
        task.info.outVertices = mapped.buffer;
    JobScheduler* scheduler = GetJobScheduler();
    // More meshes than the group was opened for, or no scheduler at all:
    // the job runs here and now.
    if (scheduler == nullptr || !scheduler->SubmitJob(s_Skinning.group, &DeformSkinnedMeshJob, &task.info, nullptr))
        DeformSkinnedMeshJob(&task.info);
    return true;
}

void GfxDevice::EndSkinning()
{
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->WaitForGroup(s_Skinning.group);
    s_Skinning.group = JobScheduler::kNoGroup;
    for (SkinTask& task : s_Skinning.tasks)
    {
        if (task.destination != nullptr)
            task.destination->UnmapVertexStream(0);
        task.info.Release();
    }
    s_Skinning.tasks.clear();
}
