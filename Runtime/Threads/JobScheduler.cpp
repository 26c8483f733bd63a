// JobScheduler: groups, lock-free job hand-out, the worker loop, and the
// process's one instance (see JobScheduler.h).
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sched.h>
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
// How long a worker out of work, or an opener waiting for its last jobs,
// keeps looking before it sleeps.
const double kSpinSeconds = 50e-6;
// How long an opener whose last jobs still run yields before it sleeps.
const double kWaiterYieldSeconds = 2e-3;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Polls for a free lock this many times before blocking on it.
const int kLockPolls = 2048;

// The scheduler's lock is held for a few loads and stores, but the workers
// that see a new group's jobs all come for it at the same moment: one that
// blocked would wait for a post and a wake-up, which cost many times the
// holder's work, and the next behind it for two. So it is polled first.
class SchedulerLock
{
public:
    explicit SchedulerLock(SimpleLock& lock) : m_Lock(lock)
    {
        for (int i = 0; i < kLockPolls; ++i)
        {
            if (m_Lock.TryLock())
                return;
            CpuRelax();
        }
        m_Lock.Lock();
    }
    ~SchedulerLock() { m_Lock.Unlock(); }
    SchedulerLock(const SchedulerLock&) = delete;
    SchedulerLock& operator=(const SchedulerLock&) = delete;

private:
    SimpleLock& m_Lock;
};
}

struct JobScheduler::JobGroup
{
    JobGroup() { doneSemaphore.Create(); }
    ~JobGroup() { free_alloc_internal(jobs, kMemDynamicArray); }

    // Room for count jobs; false when that much memory cannot be had.
    bool Reserve(size_t count);

    // -1 while free, 1 from BeginGroup until its wait has returned.
    std::atomic<int> activeCount{-1};
    // From BeginGroup until the opener's wait takes it: only an open group
    // takes jobs and a wait, so a second wait cannot spoil the group.
    std::atomic<bool> open{false};
    int attachedWorkers = 0;  // guarded by m_Lock
    // Jobs handed out, submitted (written by the opener alone) and finished.
    // Each sits on its own cache line: runners, the opener and the waiter
    // write different ones.
    alignas(64) std::atomic<int> nextJob{0};
    alignas(64) std::atomic<int> submitted{0};
    alignas(64) std::atomic<int> finished{0};
    // 1 while the opener sleeps for the last jobs, until the runner that
    // finishes the last one (or the opener itself) takes it back to 0: the
    // one that does posts (or does not need) the done semaphore, once.
    std::atomic<int> waiting{0};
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
    SchedulerLock lock(m_Lock);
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
        group.finished.store(0);
        group.waiting.store(0);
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
        // The job's own writes come before its result; the count that
        // publishes both to the waiter follows (RunJob).
        std::atomic_thread_fence(std::memory_order_release);
        *job.result = result;
    }
}

bool JobScheduler::SubmitJob(JobGroupID groupID, JobFunc func, void* userData, void** result)
{
    return Submit(groupID, {func, userData, result}, 1);
}

bool JobScheduler::SubmitJobs(JobGroupID groupID, JobFunc func, void* userData, int count)
{
    if (count < 0)
    {
        ErrorString("JobScheduler: a negative number of jobs submitted");
        return false;
    }
    return Submit(groupID, {func, userData, nullptr}, count);
}

bool JobScheduler::Submit(JobGroupID groupID, const JobInfo& job, int count)
{
    if (m_WorkerCount <= 0 || groupID == kNoGroup)
    {
        for (int k = 0; k < count; ++k)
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
    const int index = group.submitted.load(std::memory_order_relaxed);
    if (index < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > group.maxJobs)
    {
        ErrorString("JobScheduler: more jobs submitted than the group was opened for");
        return false;
    }
    if (count == 0)
        return true;
    for (int k = 0; k < count; ++k)
        group.jobs[index + k] = job;
    // Published after the jobs are written; ordered before the look at the
    // idle workers, against a worker that counts itself idle and then looks
    // for work.
    group.submitted.store(index + count, std::memory_order_seq_cst);
    // The opener wakes one sleeping worker at most; a worker that takes jobs
    // and still sees some waiting wakes the next (RunWorkerJobs). A woken
    // thread tends to take the processor of the one that woke it, and the
    // opener still has jobs to hand out. While workers are busy nobody
    // sleeps, and the hand-out counter, which they keep changing, is not
    // read; while at least as many workers look for jobs as are waiting,
    // those take them, and the opener pays no wake-up (a system call) for
    // a sleeper.
    if (m_IdleWorkers.load(std::memory_order_seq_cst) > 0 &&
        index + count - group.nextJob.load(std::memory_order_relaxed) >
            m_SearchingWorkers.load(std::memory_order_seq_cst))
        WakeIdleWorkers(1);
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
    // The opener submits no more: the count is final.
    const int submitted = group.submitted.load(std::memory_order_relaxed);
    if (group.finished.load(std::memory_order_acquire) != submitted)
    {
        m_PreferredGroup.store(groupID);
        JobBatch batch;
        while (TakeJobsFromGroup(group, batch) != 0)
            RunJobs(batch, groupID);
        // The last jobs run on workers and end soon: look, then give the
        // processor to them for a while, before sleeping (a sleeper's
        // wake-up costs more than the jobs' tail).
        const auto done = [&] { return group.finished.load(std::memory_order_acquire) == submitted; };
        if (!SpinUntil(done))
        {
            const double deadline = GetMonotonicTimeInSeconds() + kWaiterYieldSeconds;
            while (!done() && GetMonotonicTimeInSeconds() < deadline)
                sched_yield();
        }
        if (group.finished.load(std::memory_order_acquire) != submitted)
        {
            group.waiting.store(1, std::memory_order_seq_cst);
            int expected = 1;
            if (group.finished.load(std::memory_order_seq_cst) != submitted ||
                !group.waiting.compare_exchange_strong(expected, 0))
                group.doneSemaphore.WaitForSignal();
        }
    }
    group.activeCount.store(-1);
}

void JobScheduler::WakeIdleWorkers(int count)
{
    for (int woken = 0; woken < count && m_IdleWorkers.load(std::memory_order_seq_cst) > 0; ++woken)
    {
        if (m_IdleWorkers.fetch_sub(1) - 1 < 0)
        {
            m_IdleWorkers.fetch_add(1);
            return;
        }
        m_WakeSemaphore.Signal();
    }
}

// Takes the next jobs of the group in hand-out order: while many are
// waiting a share of them at once (fewer trips to the shared counter, and
// neighbouring jobs, which often touch neighbouring memory, on one thread),
// one at a time towards the end so that every thread gets some.
int JobScheduler::TakeJobsFromGroup(JobGroup& group, JobBatch& batch) const
{
    int next = group.nextJob.load(std::memory_order_relaxed);
    for (;;)
    {
        const int available = group.submitted.load(std::memory_order_acquire) - next;
        if (available <= 0)
            return 0;
        const int take = std::clamp(available / (2 * (m_WorkerCount + 1)), 1, kMaxBatch);
        if (group.nextJob.compare_exchange_weak(next, next + take, std::memory_order_acq_rel,
                                                std::memory_order_relaxed))
        {
            for (int i = 0; i < take; ++i)
                batch.jobs[i] = group.jobs[next + i];
            batch.count = take;
            return take;
        }
    }
}

bool JobScheduler::FetchNextJobs(int& currentGroup, JobBatch& batch)
{
    if (currentGroup != -1 && currentGroup == m_PreferredGroup.load() &&
        TakeJobsFromGroup(m_Groups[currentGroup], batch) != 0)
        return true;

    SchedulerLock lock(m_Lock);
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
        if (TakeJobsFromGroup(group, batch) != 0)
        {
            m_PreferredGroup.store(id);
            currentGroup = id;
            return true;
        }
        group.attachedWorkers--;
    }
    return false;
}

void JobScheduler::RunJobs(const JobBatch& batch, int groupID)
{
    for (int i = 0; i < batch.count; ++i)
        RunJobFunction(batch.jobs[i]);
    JobGroup& group = m_Groups[groupID];
    // The results are stored before the count says the jobs are done.
    const int finished = group.finished.fetch_add(batch.count, std::memory_order_seq_cst) + batch.count;
    if (group.waiting.load(std::memory_order_seq_cst) == 0 ||
        finished != group.submitted.load(std::memory_order_relaxed))
        return;
    int expected = 1;
    if (group.waiting.compare_exchange_strong(expected, 0))
        group.doneSemaphore.Signal();
}

bool JobScheduler::HasPendingJob() const
{
    for (int id = 0; id < m_GroupCount; ++id)
    {
        const JobGroup& group = m_Groups[id];
        if (group.nextJob.load(std::memory_order_relaxed) < group.submitted.load(std::memory_order_acquire))
            return true;
    }
    return false;
}

// Polls done() for a short while; a thread that is about to have work
// (jobs come in bursts, a frame's groups one after another) is spared a
// sleep and a wake-up in the kernel.
template <class Done>
bool JobScheduler::SpinUntil(Done done)
{
    const double deadline = GetMonotonicTimeInSeconds() + kSpinSeconds;
    for (int round = 0;; ++round)
    {
        for (int i = 0; i < 64; ++i)
        {
            if (done())
                return true;
            CpuRelax();
        }
        if (GetMonotonicTimeInSeconds() > deadline)
            return done();
    }
}

void* JobScheduler::WorkerLoop(void* data)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(data);
    int currentGroup = -1;
    // The worker is counted as looking for jobs while it is awake and runs
    // none: a submitter counts on it to take one. Before it sleeps it is
    // counted idle and looks once more (below), so a job a submitter left
    // to it is not lost.
    scheduler.m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
    while (!scheduler.m_Quit.load())
    {
        JobBatch batch;
        if (scheduler.FetchNextJobs(currentGroup, batch))
        {
            scheduler.m_SearchingWorkers.fetch_sub(1, std::memory_order_seq_cst);
            // Jobs are left for another worker: wake one, which does the
            // same, unless enough others look for them.
            const JobGroup& group = scheduler.m_Groups[currentGroup];
            if (scheduler.m_IdleWorkers.load(std::memory_order_relaxed) > 0 &&
                group.submitted.load(std::memory_order_relaxed) - group.nextJob.load(std::memory_order_relaxed) >
                    scheduler.m_SearchingWorkers.load(std::memory_order_relaxed))
                scheduler.WakeIdleWorkers(1);
            scheduler.RunJobs(batch, currentGroup);
            scheduler.m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
            continue;
        }
        if (scheduler.SpinUntil([&] { return scheduler.m_Quit.load() || scheduler.HasPendingJob(); }))
            continue;
        scheduler.m_SearchingWorkers.fetch_sub(1, std::memory_order_seq_cst);
        scheduler.m_IdleWorkers.fetch_add(1, std::memory_order_seq_cst);
        // A job submitted just before this worker counted itself idle found
        // nobody to wake: take the idle mark back, unless a submitter has
        // already claimed it, whose post the sleep below then consumes.
        if (scheduler.HasPendingJob())
        {
            int idle = scheduler.m_IdleWorkers.load();
            while (idle > 0 && !scheduler.m_IdleWorkers.compare_exchange_weak(idle, idle - 1))
            {
            }
            if (idle > 0)
            {
                scheduler.m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
                continue;
            }
        }
        scheduler.m_WakeSemaphore.WaitForSignal();
        scheduler.m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
    }
    scheduler.m_SearchingWorkers.fetch_sub(1, std::memory_order_seq_cst);
    return nullptr;
}

// ---------------------------------------------------------------------------
// The process's scheduler

static JobScheduler* g_Scheduler = nullptr;

int JobWorkerCountForProcessors(int processorCount)
{
    return std::clamp(processorCount - 1, 0, kMaxWorkerCount);
}

int ProcessorsAvailableToProcess()
{
    // The mask can name more processors than a default set holds: grow the
    // set until the kernel accepts its size.
    for (int capacity = CPU_SETSIZE; capacity <= (1 << 16); capacity *= 2)
    {
        cpu_set_t* set = CPU_ALLOC(capacity);
        if (set == nullptr)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(capacity);
        CPU_ZERO_S(bytes, set);
        const bool known = sched_getaffinity(0, bytes, set) == 0;
        const int count = known ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (known)
            return std::max(count, 1);
        if (errno != EINVAL)
            break;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int RecentProcessorsAvailableToProcess()
{
    static constexpr double kRereadSeconds = 0.25;
    static std::atomic<int> s_count{0};
    static std::atomic<double> s_readAt{0.0};
    const double now = GetMonotonicTimeInSeconds();
    const int count = s_count.load(std::memory_order_relaxed);
    // Threads that find the count old at once each read it: the last one's
    // stays.
    if (count > 0 && now - s_readAt.load(std::memory_order_relaxed) < kRereadSeconds)
        return count;
    const int read = ProcessorsAvailableToProcess();
    s_count.store(read, std::memory_order_relaxed);
    s_readAt.store(now, std::memory_order_relaxed);
    return read;
}

void CreateJobScheduler()
{
    CreateJobScheduler(ProcessorsAvailableToProcess());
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
