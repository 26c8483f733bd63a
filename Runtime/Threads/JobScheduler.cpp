// JobScheduler: groups, lock-free job hand-out, the worker loop, and the
// process's one instance (see JobScheduler.h).
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <cstdint>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/MemoryBarrier.h"
#include "Runtime/Threads/MonotonicTime.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kJobGroupCount = 16;
const int kMaxWorkerCount = 128;
const size_t kJobArrayGranularity = 256;
// A forced open waits for workers still attached to a free group; they
// detach the next time they look for work, which they do at once, so this
// only bounds a wait that should never come near it.
const double kForcedOpenTimeLimit = 1.0;
}

struct JobScheduler::JobGroup
{
    JobGroup() { doneSemaphore.Create(); }
    ~JobGroup() { free_alloc_internal(jobs, kMemDynamicArray); }

    // Room for count jobs; false when that much memory cannot be had.
    bool Reserve(size_t count);

    // -1 while free; while open, 1 for the opener until it waits plus the
    // submitted jobs not yet finished.
    std::atomic<int> activeCount{-1};
    // From BeginGroup until the opener's wait takes it: only an open group
    // takes jobs and a wait, so a second wait cannot drive the count below
    // -1 and leave the group unusable.
    std::atomic<bool> open{false};
    int attachedWorkers = 0;  // guarded by m_Lock
    std::atomic<int> nextJob{0};
    std::atomic<int> submitted{0};
    // Storage stays and only grows, so that a frame's jobs allocate nothing.
    JobInfo* jobs = nullptr;
    size_t capacity = 0;
    size_t maxJobs = 0;  // announced by BeginGroup
    PlatformSemaphore doneSemaphore;
};

bool JobScheduler::JobGroup::Reserve(size_t count)
{
    if (count <= capacity)
        return true;
    const size_t rounded = (count + kJobArrayGranularity - 1) / kJobArrayGranularity * kJobArrayGranularity;
    if (rounded > SIZE_MAX / sizeof(JobInfo))
        return false;
    void* storage = malloc_internal(rounded * sizeof(JobInfo), alignof(JobInfo), kMemDynamicArray,
                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (storage == nullptr)
        return false;
    free_alloc_internal(jobs, kMemDynamicArray);
    jobs = static_cast<JobInfo*>(storage);
    capacity = rounded;
    return true;
}

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
    : m_Groups(new JobGroup[groupCount])
    , m_GroupCount(groupCount)
    , m_WorkerCount(workerCount)
{
    m_WakeSemaphore.Create();
    if (m_WorkerCount <= 0)
        return;
    m_Workers = new Thread[m_WorkerCount];
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].SetName("VexelWorker");
        m_Workers[i].Run(WorkerLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
    }
}

JobScheduler::~JobScheduler()
{
    if (m_Workers)
    {
        m_Quit.store(true);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WakeSemaphore.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        delete[] m_Workers;
    }
    m_Groups.reset();
    m_WakeSemaphore.Destroy();
}

JobGroupID JobScheduler::BeginGroup(int maxJobs)
{
    for (bool force : {false, true})
    {
        bool outOfMemory = false;
        const JobGroupID id = TryBeginGroup(maxJobs, force, outOfMemory);
        if (outOfMemory)
        {
            // The caller's jobs then run at once on the submitting thread.
            ErrorString(Format("JobScheduler: no memory for a group of %d jobs", maxJobs).c_str());
            return kNoGroup;
        }
        if (id != kNoGroup)
            return id;
    }
    ErrorString("JobScheduler: too many job groups");
    return kNoGroup;
}

JobGroupID JobScheduler::TryBeginGroup(int maxJobs, bool force, bool& outOfMemory)
{
    SimpleLock::AutoLock lock(m_Lock);
    for (int id = 0; id < m_GroupCount; ++id)
    {
        JobGroup& group = m_Groups[id];
        if (group.activeCount.load() != -1 || (!force && group.attachedWorkers != 0))
            continue;

        group.activeCount.store(1);
        // Attached workers may still read the job array without the lock.
        const double deadline = GetMonotonicTimeInSeconds() + kForcedOpenTimeLimit;
        while (group.attachedWorkers != 0)
        {
            m_Lock.Unlock();
            sched_yield();
            m_Lock.Lock();
            if (group.attachedWorkers != 0 && GetMonotonicTimeInSeconds() > deadline)
            {
                group.activeCount.store(-1);
                return kNoGroup;
            }
        }

        const size_t count = static_cast<size_t>(std::max(maxJobs, 0));
        if (!group.Reserve(count))
        {
            group.activeCount.store(-1);
            outOfMemory = true;
            return kNoGroup;
        }
        group.submitted.store(0);
        group.nextJob.store(0);
        group.maxJobs = count;
        group.open.store(true);
        return id;
    }
    return kNoGroup;
}

static void RunJobFunction(const JobInfo& job)
{
    void* result = job.func(job.userData);
    if (job.result)
    {
        FullMemoryBarrier();
        *job.result = result;
    }
}

bool JobScheduler::SubmitJob(JobGroupID groupID, JobFunc func, void* userData, void** result)
{
    const JobInfo job = {func, userData, result};
    if (m_WorkerCount <= 0 || groupID == kNoGroup)
    {
        RunJobFunction(job);
        return true;
    }
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& group = m_Groups[groupID];
    if (!group.open.load())
    {
        ErrorString("JobScheduler: job submitted to a group that is not open");
        return false;
    }
    const int index = group.submitted.load();
    if (index < 0 || static_cast<size_t>(index) >= group.maxJobs)
    {
        ErrorString("JobScheduler: more jobs submitted than the group was opened for");
        return false;
    }
    group.activeCount.fetch_add(1);
    group.jobs[index] = job;
    const int submitted = group.submitted.fetch_add(1) + 1;
    WakeIdleWorkers(submitted - group.nextJob.load());
    return true;
}

void JobScheduler::WaitForGroup(JobGroupID groupID)
{
    if (groupID == kNoGroup)
        return;
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return;
    }

    JobGroup& group = m_Groups[groupID];
    if (!group.open.exchange(false))
    {
        ErrorString("JobScheduler: waiting for a group that is not open");
        return;
    }
    if (group.activeCount.fetch_sub(1) - 1 > 0)
    {
        m_PreferredGroup.store(groupID);
        JobInfo job;
        while (TakeJobFromGroup(group, job))
            RunJob(job, groupID);
        group.doneSemaphore.WaitForSignal();
    }
    group.activeCount.fetch_sub(1);
}

void JobScheduler::WakeIdleWorkers(int count)
{
    for (int woken = 0; woken < count && m_IdleWorkers.load() > 0; ++woken)
    {
        if (m_IdleWorkers.fetch_sub(1) - 1 < 0)
        {
            m_IdleWorkers.fetch_add(1);
            return;
        }
        m_WakeSemaphore.Signal();
    }
}

bool JobScheduler::TakeJobFromGroup(JobGroup& group, JobInfo& job)
{
    int next = group.nextJob.load();
    while (next < group.submitted.load())
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1))
        {
            job = group.jobs[next];
            return true;
        }
    }
    return false;
}

bool JobScheduler::FetchNextJob(int& currentGroup, JobInfo& job)
{
    if (currentGroup != -1 && currentGroup == m_PreferredGroup.load() && TakeJobFromGroup(m_Groups[currentGroup], job))
        return true;

    SimpleLock::AutoLock lock(m_Lock);
    if (currentGroup != -1)
        m_Groups[currentGroup].attachedWorkers--;
    currentGroup = -1;

    const int first = m_PreferredGroup.load();
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const int id = (first + i) % m_GroupCount;
        JobGroup& group = m_Groups[id];
        if (group.nextJob.load() >= group.submitted.load())
            continue;
        group.attachedWorkers++;
        if (TakeJobFromGroup(group, job))
        {
            m_PreferredGroup.store(id);
            currentGroup = id;
            return true;
        }
        group.attachedWorkers--;
    }
    return false;
}

void JobScheduler::RunJob(const JobInfo& job, int groupID)
{
    RunJobFunction(job);
    JobGroup& group = m_Groups[groupID];
    if (group.activeCount.fetch_sub(1) - 1 == 0)
        group.doneSemaphore.Signal();
}

void* JobScheduler::WorkerLoop(void* data)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(data);
    int currentGroup = -1;
    while (!scheduler.m_Quit.load())
    {
        JobInfo job;
        if (scheduler.FetchNextJob(currentGroup, job))
        {
            scheduler.RunJob(job, currentGroup);
        }
        else
        {
            scheduler.m_IdleWorkers.fetch_add(1);
            scheduler.m_WakeSemaphore.WaitForSignal();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The process's scheduler

static JobScheduler* g_Scheduler = nullptr;

int JobWorkerCountForProcessors(int processorCount)
{
    return std::clamp(processorCount - 1, 0, kMaxWorkerCount);
}

void CreateJobScheduler()
{
    CreateJobScheduler(static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

void CreateJobScheduler(int processorCount)
{
    Assert(g_Scheduler == nullptr);
    g_Scheduler = new JobScheduler(JobWorkerCountForProcessors(processorCount), kJobGroupCount, -1);
}

void DestroyJobScheduler()
{
    delete g_Scheduler;
    g_Scheduler = nullptr;
}

JobScheduler* GetJobScheduler()
{
    return g_Scheduler;
}
