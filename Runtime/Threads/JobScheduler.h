// JobScheduler: runs independent pieces of per-frame work on a fixed set of
// worker threads. A caller opens a group (BeginGroup), submits at most the
// announced number of jobs to it (SubmitJob) and waits for it
// (WaitForGroup); the waiting thread runs the group's remaining jobs itself.
// With no workers every job runs at once on the submitting thread.
//
// One scheduler exists per process: CreateJobScheduler, GetJobScheduler,
// DestroyJobScheduler.
#pragma once

#include <atomic>
#include <memory>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SimpleLock.h"

class Thread;

typedef void* (*JobFunc)(void* userData);
typedef int JobGroupID;

struct JobInfo
{
    JobFunc func;
    void* userData;
    void** result;  // receives func's result; null for none
};

class JobScheduler
{
public:
    // The id BeginGroup returns when no group can be had. Jobs submitted
    // under it run at once on the submitting thread, and waiting on it
    // returns at once, so no job is lost.
    static constexpr JobGroupID kNoGroup = -1;

    // firstProcessor -1: workers run on any processor; otherwise worker i
    // asks for processor firstProcessor + i.
    JobScheduler(int workerCount, int groupCount, int firstProcessor = -1);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Opens a group for at most maxJobs jobs; kNoGroup (logged) when all are
    // open or the jobs cannot be held in memory.
    JobGroupID BeginGroup(int maxJobs);
    // False (logged) for an invalid group id, a group that is not open or a
    // job beyond the group's announced count; the job is then not run.
    bool SubmitJob(JobGroupID group, JobFunc func, void* userData, void** result);
    // Submits count runs of one job without results at once: one
    // publication for all of them. Refused (logged) as a whole, none run,
    // where SubmitJob would refuse one of them.
    bool SubmitJobs(JobGroupID group, JobFunc func, void* userData, int count);
    // Returns once every job of the group has finished and its result is
    // stored; the group is then free. A group that is not open (never
    // opened, or already waited for) is refused with a message.
    void WaitForGroup(JobGroupID group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct JobGroup;
    bool Submit(JobGroupID groupID, const JobInfo& job, int count);

    JobGroupID TryBeginGroup(int maxJobs, bool force, bool& outOfMemory);
    // Jobs taken from a group at once, run one after the other.
    static constexpr int kMaxBatch = 16;
    struct JobBatch
    {
        JobInfo jobs[kMaxBatch];
        int count = 0;
    };
    bool FetchNextJobs(int& currentGroup, JobBatch& batch);
    int TakeJobsFromGroup(JobGroup& group, JobBatch& batch) const;
    void RunJobs(const JobBatch& batch, int group);
    void WakeIdleWorkers(int count);
    bool HasPendingJob() const;
    template <class Done>
    static bool SpinUntil(Done done);
    static void* WorkerLoop(void* scheduler);

    std::unique_ptr<JobGroup[]> m_Groups;
    const int m_GroupCount;
    const int m_WorkerCount;
    Thread* m_Workers = nullptr;
    std::atomic<bool> m_Quit{false};
    SimpleLock m_Lock;
    PlatformSemaphore m_WakeSemaphore;
    std::atomic<int> m_IdleWorkers{0};
    // Workers awake and running no job (WorkerLoop).
    std::atomic<int> m_SearchingWorkers{0};
    std::atomic<int> m_PreferredGroup{0};
};

// Workers for a device with processorCount processors: one fewer, at most 128.
int JobWorkerCountForProcessors(int processorCount);
// The processors the calling thread may run on (its affinity mask, which
// threads it starts inherit), at least 1; the online count when the mask
// cannot be read. A process pinned to some processors gets no more
// workers than it has processors to run them on.
int ProcessorsAvailableToProcess();
// ProcessorsAvailableToProcess as read at most a quarter of a second ago,
// for work sized anew every frame, where reading the mask (a system call)
// each time would cost more than some of the work it sizes. A change of
// the mask shows once the count is read again.
int RecentProcessorsAvailableToProcess();
// Makes the process's scheduler with 16 groups and workers for the
// processors available to the process, or for processorCount processors.
void CreateJobScheduler();
void CreateJobScheduler(int processorCount);
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
