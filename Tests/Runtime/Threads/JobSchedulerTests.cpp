// The job scheduler: worker counts, groups, inline running without workers,
// refusals, and many jobs from several openers at once.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/MonotonicTime.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Threads/ThreadTestSupport.h"

namespace
{
// A job's argument: its value doubled is its result; it counts its runs and
// remembers the thread it ran on.
struct Work
{
    intptr_t value = 0;
    std::atomic<int> runs{0};
    pthread_t thread{};
};

void* DoubleValue(void* data)
{
    Work* work = static_cast<Work*>(data);
    work->thread = pthread_self();
    work->runs.fetch_add(1);
    return reinterpret_cast<void*>(work->value * 2);
}

void* SlowDoubleValue(void* data)
{
    Thread::Sleep(0.05);
    return DoubleValue(data);
}

TEST(JobSchedulerTest, WorkerCountIsOneBelowTheProcessorCountAndAtMost128)
{
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {8, 7}, {129, 128}, {200, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(JobWorkerCountForProcessors(c[0]), c[1]) << c[0] << " processors";
}

// Restricts the calling thread to some of its processors for a scope.
class ScopedAffinity
{
public:
    explicit ScopedAffinity(int processors)
    {
        CPU_ZERO(&m_Saved);
        m_Valid = sched_getaffinity(0, sizeof(m_Saved), &m_Saved) == 0;
        if (!m_Valid)
            return;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&narrowed) < processors; ++cpu)
            if (CPU_ISSET(cpu, &m_Saved))
                CPU_SET(cpu, &narrowed);
        m_Count = CPU_COUNT(&narrowed);
        m_Valid = sched_setaffinity(0, sizeof(narrowed), &narrowed) == 0;
    }
    ~ScopedAffinity()
    {
        if (m_Valid)
            sched_setaffinity(0, sizeof(m_Saved), &m_Saved);
    }
    ScopedAffinity(const ScopedAffinity&) = delete;
    ScopedAffinity& operator=(const ScopedAffinity&) = delete;

    bool Valid() const { return m_Valid; }
    // The processors left, fewer than asked when the thread had fewer.
    int Count() const { return m_Count; }

private:
    cpu_set_t m_Saved;
    bool m_Valid = false;
    int m_Count = 0;
};

TEST(JobSchedulerTest, TheProcessSchedulerHasOneWorkerFewerThanTheProcessorsItMayRunOn)
{
    for (int processors : {1, 2, 3})
    {
        ScopedAffinity affinity(processors);
        ASSERT_TRUE(affinity.Valid());
        EXPECT_EQ(ProcessorsAvailableToProcess(), affinity.Count());
        CreateJobScheduler();
        ASSERT_NE(GetJobScheduler(), nullptr);
        EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), affinity.Count() - 1) << processors << " processors";
        DestroyJobScheduler();
    }
    // Without a restriction: every processor of the mask, never more than
    // are online.
    const int available = ProcessorsAvailableToProcess();
    EXPECT_GE(available, 1);
    EXPECT_LE(available, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(JobSchedulerTest, TheRecentProcessorCountFollowsTheMaskWithinAQuarterSecond)
{
    const int all = ProcessorsAvailableToProcess();
    const int recent = RecentProcessorsAvailableToProcess();
    EXPECT_GE(recent, 1);
    {
        ScopedAffinity affinity(1);
        ASSERT_TRUE(affinity.Valid());
        // Read again once the count it holds is older than a quarter second.
        const double deadline = GetMonotonicTimeInSeconds() + 2.0;
        int seen = RecentProcessorsAvailableToProcess();
        while (seen != 1 && GetMonotonicTimeInSeconds() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen = RecentProcessorsAvailableToProcess();
        }
        EXPECT_EQ(seen, 1);
    }
    const double deadline = GetMonotonicTimeInSeconds() + 2.0;
    int seen = RecentProcessorsAvailableToProcess();
    while (seen != all && GetMonotonicTimeInSeconds() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = RecentProcessorsAvailableToProcess();
    }
    EXPECT_EQ(seen, all);
}

TEST(JobSchedulerTest, OneProcessorRunsEveryJobInlineOnTheSubmitter)
{
    LogCapture log;
    CreateJobScheduler(1);
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(scheduler->GetWorkerCount(), 0);

    const JobGroupID group = scheduler->BeginGroup(1);
    ASSERT_EQ(group, 0);
    Work work;
    work.value = 21;
    void* result = nullptr;
    EXPECT_TRUE(scheduler->SubmitJob(group, DoubleValue, &work, &result));
    // Already done when SubmitJob returns.
    EXPECT_EQ(work.runs.load(), 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 42);
    EXPECT_TRUE(pthread_equal(work.thread, pthread_self()));
    scheduler->WaitForGroup(group);

    // The group is free again.
    EXPECT_EQ(scheduler->BeginGroup(1), group);
    scheduler->WaitForGroup(group);

    // Without workers even an invalid group id runs the job.
    EXPECT_TRUE(scheduler->SubmitJob(16, DoubleValue, &work, nullptr));
    EXPECT_EQ(work.runs.load(), 2);
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
    EXPECT_EQ(log.Size(), 0u);
}

TEST(JobSchedulerTest, TwoHundredProcessorsGive128WorkersThatAllStopOnDestruction)
{
    Watchdog watchdog("128 workers");
    CreateJobScheduler(200);
    JobScheduler* scheduler = GetJobScheduler();
    EXPECT_EQ(scheduler->GetWorkerCount(), 128);
    EXPECT_EQ(scheduler->GetGroupCount(), 16);

    std::vector<Work> work(300);
    std::vector<void*> results(work.size());
    const JobGroupID group = scheduler->BeginGroup(static_cast<int>(work.size()));
    for (size_t i = 0; i < work.size(); ++i)
    {
        work[i].value = static_cast<intptr_t>(i);
        ASSERT_TRUE(scheduler->SubmitJob(group, DoubleValue, &work[i], &results[i]));
    }
    scheduler->WaitForGroup(group);
    for (size_t i = 0; i < work.size(); ++i)
        EXPECT_EQ(reinterpret_cast<intptr_t>(results[i]), static_cast<intptr_t>(2 * i));
    DestroyJobScheduler();
}

class JobSchedulerWithWorkers : public ::testing::Test
{
protected:
    LogCapture log;  // outlives the workers, which may log
    JobScheduler scheduler{3, 16};
};

TEST_F(JobSchedulerWithWorkers, EmptyGroupIsWaitedForAtOnceAndFreed)
{
    const JobGroupID group = scheduler.BeginGroup(0);
    ASSERT_EQ(group, 0);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(scheduler.BeginGroup(0), group);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(log.Size(), 0u);
}

TEST_F(JobSchedulerWithWorkers, WaitReturnsOnlyAfterASlowJobStoredItsResult)
{
    Work work;
    work.value = 5;
    void* result = nullptr;
    const JobGroupID group = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(group, SlowDoubleValue, &work, &result));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(work.runs.load(), 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 10);
}

struct Gate
{
    std::atomic<bool> started{false};
    std::atomic<bool> open{false};
    pthread_t thread{};
};

void* WaitAtGate(void* data)
{
    Gate* gate = static_cast<Gate*>(data);
    gate->thread = pthread_self();
    gate->started.store(true);
    WaitUntil([gate] { return gate->open.load(); });
    return nullptr;
}

TEST_F(JobSchedulerWithWorkers, WorkersRunJobsWhileTheOpenerIsNotWaiting)
{
    Watchdog watchdog("Worker hand-out");
    // Let the new workers go to sleep first: a worker that has just found
    // nothing and is not yet counted as idle is not woken for the job.
    Thread::Sleep(0.05);
    Gate gate;
    const JobGroupID group = scheduler.BeginGroup(1);
    ASSERT_TRUE(scheduler.SubmitJob(group, WaitAtGate, &gate, nullptr));
    EXPECT_TRUE(WaitUntil([&] { return gate.started.load(); }));
    gate.open.store(true);
    scheduler.WaitForGroup(group);
    EXPECT_FALSE(pthread_equal(gate.thread, pthread_self()));
}

TEST_F(JobSchedulerWithWorkers, AJobSubmittedAsWorkersStopSpinningIsStillTakenByOne)
{
    Watchdog watchdog("Worker hand-out around the spin");
    // Each job comes a little later after the last one ended than the one
    // before, from at once to past the time a worker spins before it
    // sleeps: some find workers spinning, some find them just giving up,
    // some find them asleep. Every one must be started by a worker while
    // its opener does not wait.
    for (int i = 0; i < 300; ++i)
    {
        const double gap = (i % 30) * 4e-6;
        const double until = GetMonotonicTimeInSeconds() + gap;
        while (GetMonotonicTimeInSeconds() < until)
        {
        }
        Gate gate;
        gate.open.store(true);
        const JobGroupID group = scheduler.BeginGroup(1);
        ASSERT_TRUE(scheduler.SubmitJob(group, WaitAtGate, &gate, nullptr));
        ASSERT_TRUE(WaitUntil([&] { return gate.started.load(); }, 5.0)) << "job " << i;
        scheduler.WaitForGroup(group);
        EXPECT_FALSE(pthread_equal(gate.thread, pthread_self()));
    }
}

// Jobs that each wait until all of them have started: each needs a
// thread of its own.
struct Meeting
{
    int count = 0;
    std::atomic<int> started{0};
    std::atomic<int> onOpener{0};
    pthread_t opener{};
};

void* MeetTheOthers(void* data)
{
    Meeting* meeting = static_cast<Meeting*>(data);
    if (pthread_equal(meeting->opener, pthread_self()))
        meeting->onOpener.fetch_add(1);
    meeting->started.fetch_add(1);
    WaitUntil([meeting] { return meeting->started.load() == meeting->count; }, 5.0);
    return nullptr;
}

TEST_F(JobSchedulerWithWorkers, JobsSubmittedTogetherAsWorkersStopSpinningEachGetAWorker)
{
    Watchdog watchdog("Worker hand-out of several jobs around the spin");
    // As above, with two and three jobs at once, submitted one by one or
    // in one call: workers looking for jobs take some without being woken,
    // and a sleeper must be woken for each job they leave, however many
    // were looking when it was submitted.
    for (const bool inOneCall : {false, true})
        for (const int jobs : {2, 3})
            for (int i = 0; i < 150; ++i)
            {
                const double gap = (i % 30) * 4e-6;
                const double until = GetMonotonicTimeInSeconds() + gap;
                while (GetMonotonicTimeInSeconds() < until)
                {
                }
                Meeting meeting;
                meeting.count = jobs;
                meeting.opener = pthread_self();
                const JobGroupID group = scheduler.BeginGroup(jobs);
                if (inOneCall)
                    ASSERT_TRUE(scheduler.SubmitJobs(group, MeetTheOthers, &meeting, jobs));
                else
                    for (int k = 0; k < jobs; ++k)
                        ASSERT_TRUE(scheduler.SubmitJob(group, MeetTheOthers, &meeting, nullptr));
                EXPECT_TRUE(WaitUntil([&] { return meeting.started.load() == jobs; }, 5.0))
                    << jobs << " jobs, in one call " << inOneCall << ", round " << i << ": " << meeting.started.load()
                    << " started";
                scheduler.WaitForGroup(group);
                EXPECT_EQ(meeting.onOpener.load(), 0) << jobs << " jobs, in one call " << inOneCall << ", round " << i;
                if (HasFailure())
                    return;
            }
}

TEST_F(JobSchedulerWithWorkers, SeventeenthGroupIsRefusedAndItsJobsRunInline)
{
    JobGroupID groups[16];
    for (JobGroupID& group : groups)
    {
        group = scheduler.BeginGroup(1);
        ASSERT_NE(group, JobScheduler::kNoGroup);
    }
    const JobGroupID refused = scheduler.BeginGroup(1);
    EXPECT_EQ(refused, JobScheduler::kNoGroup);
    EXPECT_EQ(log.Count("JobScheduler: too many job groups"), 1);

    // A caller that passes the refused id on still gets its job done.
    Work work;
    work.value = 4;
    void* result = nullptr;
    EXPECT_TRUE(scheduler.SubmitJob(refused, DoubleValue, &work, &result));
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 8);
    EXPECT_TRUE(pthread_equal(work.thread, pthread_self()));
    scheduler.WaitForGroup(refused);
    EXPECT_EQ(log.Count("Invalid job group ID"), 0);

    for (JobGroupID group : groups)
        scheduler.WaitForGroup(group);
    const JobGroupID reopened = scheduler.BeginGroup(1);
    EXPECT_NE(reopened, JobScheduler::kNoGroup);
    scheduler.WaitForGroup(reopened);
}

TEST_F(JobSchedulerWithWorkers, SleepingWorkersHoldNoGroup)
{
    // Let every worker take part in group 0 and then go to sleep.
    std::vector<Work> work(16);
    const JobGroupID used = scheduler.BeginGroup(static_cast<int>(work.size()));
    for (Work& job : work)
        ASSERT_TRUE(scheduler.SubmitJob(used, SlowDoubleValue, &job, nullptr));
    scheduler.WaitForGroup(used);
    Thread::Sleep(0.1);

    // A worker still attached to the freed group would keep it from being
    // opened again.
    JobGroupID groups[16];
    for (JobGroupID& group : groups)
        group = scheduler.BeginGroup(1);
    for (JobGroupID group : groups)
    {
        EXPECT_NE(group, JobScheduler::kNoGroup);
        scheduler.WaitForGroup(group);
    }
    EXPECT_EQ(log.Count("JobScheduler: too many job groups"), 0);
}

TEST_F(JobSchedulerWithWorkers, InvalidGroupIdIsRefusedAndTheJobNotRun)
{
    Work work;
    for (JobGroupID id : {16, -2, 1000})
    {
        EXPECT_FALSE(scheduler.SubmitJob(id, DoubleValue, &work, nullptr)) << id;
        scheduler.WaitForGroup(id);
    }
    EXPECT_EQ(log.Count("Invalid job group ID"), 6);
    EXPECT_EQ(work.runs.load(), 0);
}

TEST_F(JobSchedulerWithWorkers, JobsBeyondTheAnnouncedCountAreRefused)
{
    Work work[3];
    void* results[3] = {};
    const JobGroupID group = scheduler.BeginGroup(2);
    EXPECT_TRUE(scheduler.SubmitJob(group, DoubleValue, &work[0], &results[0]));
    EXPECT_TRUE(scheduler.SubmitJob(group, DoubleValue, &work[1], &results[1]));
    EXPECT_FALSE(scheduler.SubmitJob(group, DoubleValue, &work[2], &results[2]));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(log.Count("JobScheduler: more jobs submitted than the group was opened for"), 1);
    EXPECT_EQ(work[0].runs.load() + work[1].runs.load(), 2);
    EXPECT_EQ(work[2].runs.load(), 0);

    // A group never opened holds no room at all.
    EXPECT_FALSE(scheduler.SubmitJob(5, DoubleValue, &work[2], nullptr));
    EXPECT_EQ(work[2].runs.load(), 0);
}

TEST_F(JobSchedulerWithWorkers, JobsSubmittedInOneCallAreRefusedWholeBeyondTheAnnouncedCount)
{
    Work work;
    const JobGroupID group = scheduler.BeginGroup(3);
    EXPECT_TRUE(scheduler.SubmitJobs(group, DoubleValue, &work, 2));
    // One more fits, two do not: neither of the two runs.
    EXPECT_FALSE(scheduler.SubmitJobs(group, DoubleValue, &work, 2));
    EXPECT_FALSE(scheduler.SubmitJobs(group, DoubleValue, &work, INT_MAX));
    EXPECT_FALSE(scheduler.SubmitJobs(group, DoubleValue, &work, -1));
    EXPECT_TRUE(scheduler.SubmitJobs(group, DoubleValue, &work, 0));
    EXPECT_TRUE(scheduler.SubmitJobs(group, DoubleValue, &work, 1));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(work.runs.load(), 3);
    EXPECT_EQ(log.Count("JobScheduler: more jobs submitted than the group was opened for"), 2);
    EXPECT_EQ(log.Count("JobScheduler: a negative number of jobs submitted"), 1);

    // Without a group they run at once, here, each of them.
    Work atOnce;
    EXPECT_TRUE(scheduler.SubmitJobs(JobScheduler::kNoGroup, DoubleValue, &atOnce, 3));
    EXPECT_EQ(atOnce.runs.load(), 3);
    EXPECT_TRUE(pthread_equal(atOnce.thread, pthread_self()));
}

TEST_F(JobSchedulerWithWorkers, ASecondWaitIsRefusedAndLeavesTheGroupUsable)
{
    // More rounds than groups: a group spoilt by a second wait would run the
    // scheduler out of groups.
    for (int round = 0; round < 40; ++round)
    {
        Work work;
        work.value = round;
        void* result = nullptr;
        const JobGroupID group = scheduler.BeginGroup(1);
        ASSERT_NE(group, JobScheduler::kNoGroup) << "round " << round;
        ASSERT_TRUE(scheduler.SubmitJob(group, DoubleValue, &work, &result));
        scheduler.WaitForGroup(group);
        scheduler.WaitForGroup(group);
        EXPECT_EQ(reinterpret_cast<intptr_t>(result), 2 * round);
        // A job for the waited-for group is refused until it is opened again.
        EXPECT_FALSE(scheduler.SubmitJob(group, DoubleValue, &work, nullptr));
        EXPECT_EQ(work.runs.load(), 1);
    }
    EXPECT_EQ(log.Count("JobScheduler: waiting for a group that is not open"), 40);
    EXPECT_EQ(log.Count("JobScheduler: job submitted to a group that is not open"), 40);
    EXPECT_EQ(log.Count("JobScheduler: too many job groups"), 0);

    // A group never opened takes no wait either.
    scheduler.WaitForGroup(7);
    EXPECT_EQ(log.Count("JobScheduler: waiting for a group that is not open"), 41);
    const JobGroupID group = scheduler.BeginGroup(0);
    EXPECT_NE(group, JobScheduler::kNoGroup);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(log.Count("JobScheduler: waiting for a group that is not open"), 41);
}

TEST_F(JobSchedulerWithWorkers, AGroupTooLargeForMemoryIsRefusedAndItsJobsRunInline)
{
    for (int count : {INT_MAX, INT_MAX / 2})
    {
        const JobGroupID group = scheduler.BeginGroup(count);
        EXPECT_EQ(group, JobScheduler::kNoGroup) << count;
        Work work;
        work.value = 3;
        void* result = nullptr;
        EXPECT_TRUE(scheduler.SubmitJob(group, DoubleValue, &work, &result));
        EXPECT_EQ(reinterpret_cast<intptr_t>(result), 6);
        scheduler.WaitForGroup(group);
    }
    EXPECT_EQ(log.Count("JobScheduler: no memory for a group of"), 2);
    // Nothing was left open.
    for (int i = 0; i < scheduler.GetGroupCount(); ++i)
        EXPECT_EQ(scheduler.BeginGroup(300), i);
    for (int i = 0; i < scheduler.GetGroupCount(); ++i)
        scheduler.WaitForGroup(i);
}

// Several openers at once, each running rounds of groups of different sizes
// against few workers; every job runs once and every result arrives.
struct Opener
{
    JobScheduler* scheduler;
    int index;
    std::atomic<int> failures{0};
};

void* RunRounds(void* data)
{
    Opener* opener = static_cast<Opener*>(data);
    for (int round = 0; round < 100; ++round)
    {
        const int count = (round * 7 + opener->index * 13) % 40;
        std::vector<Work> work(count);
        std::vector<void*> results(count);
        const JobGroupID group = opener->scheduler->BeginGroup(count);
        for (int i = 0; i < count; ++i)
        {
            work[i].value = opener->index * 1000 + i;
            if (!opener->scheduler->SubmitJob(group, DoubleValue, &work[i], &results[i]))
                opener->failures.fetch_add(1);
        }
        opener->scheduler->WaitForGroup(group);
        for (int i = 0; i < count; ++i)
        {
            if (work[i].runs.load() != 1 || reinterpret_cast<intptr_t>(results[i]) != 2 * work[i].value)
                opener->failures.fetch_add(1);
        }
    }
    return nullptr;
}

TEST_F(JobSchedulerWithWorkers, ManyOpenersAtOnceGetEveryJobDoneOnce)
{
    Watchdog watchdog("Concurrent job groups");
    Opener openers[6];
    Thread threads[6];
    for (int i = 0; i < 6; ++i)
    {
        openers[i].scheduler = &scheduler;
        openers[i].index = i;
        threads[i].Run(RunRounds, &openers[i]);
    }
    for (int i = 0; i < 6; ++i)
    {
        threads[i].WaitForExit(false);
        EXPECT_EQ(openers[i].failures.load(), 0) << "opener " << i;
    }
    EXPECT_EQ(log.Size(), 0u);
}
}  // namespace
