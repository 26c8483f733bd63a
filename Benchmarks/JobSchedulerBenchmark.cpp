// The job scheduler against running the same jobs inline in a plain loop.
// Two job sizes: tiny jobs (a 64-number sum, the scheduler's own cost per
// job) and jobs of about a microsecond (a chain of 700 dependent
// multiply-adds), in groups of 16, 256 and 4,096, with 1, 3 and all
// workers. Each iteration runs the group through the scheduler and then the
// same jobs inline, so both see the same state of the machine, and checks
// that both gave every job the same result; the time shown is the
// scheduler's, scheduled_us and inline_us the mean of each per group, and
// inline_ns_per_job the size of a job. The program prints the ratios of the
// medians (below 1: the scheduler finishes first), the scheduler's beside
// plain threads doing the same work.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Threads/JobScheduler.h"

namespace
{
const int kSumLength = 64;
const int kChainLength = 700;

// A job's slice of numbers and its result.
struct Slice
{
    const int* values;
    intptr_t sum;
};

void* SumSlice(void* data)
{
    Slice* slice = static_cast<Slice*>(data);
    intptr_t sum = 0;
    for (int i = 0; i < kSumLength; ++i)
        sum += slice->values[i];
    slice->sum = sum;
    return reinterpret_cast<void*>(sum);
}

// About a microsecond: each step waits for the one before.
void* Chain(void* data)
{
    Slice* slice = static_cast<Slice*>(data);
    uint64_t x = uint64_t(slice->values[0]) + 1;
    for (int i = 0; i < kChainLength; ++i)
        x = x * 6364136223846793005ull + 1442695040888963407ull;
    slice->sum = intptr_t(x);
    return reinterpret_cast<void*>(x);
}

struct Jobs
{
    explicit Jobs(int count) : values(count * kSumLength, 1), slices(count), results(count)
    {
        for (int i = 0; i < count; ++i)
            slices[i] = {&values[i * kSumLength], 0};
    }
    std::vector<int> values;
    std::vector<Slice> slices;
    std::vector<void*> results;
};

// As many workers as the process scheduler has: one fewer than the
// processors the benchmark may run on.
int AllWorkers()
{
    return JobWorkerCountForProcessors(ProcessorsAvailableToProcess());
}

// The machine's own share: the same jobs on plain threads (as many as the
// scheduler's workers plus the caller) that take indices from one counter,
// with no groups, no sleeping workers to wake and no waiting. When this row
// is not faster than inline, the machine has no idle processors to give.
class PlainThreads
{
public:
    explicit PlainThreads(int helpers)
    {
        for (int i = 0; i < helpers; ++i)
            m_Threads.emplace_back([this] { Help(); });
    }
    ~PlainThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Start.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    void Run(JobFunc func, Jobs& jobs)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Func = func;
            m_Jobs = &jobs;
            m_Next.store(0);
            m_Done.store(0);
            ++m_Round;
        }
        m_Start.notify_all();
        Work();
        while (m_Done.load() != int(jobs.slices.size()))
            std::this_thread::yield();
    }

private:
    void Work()
    {
        const int count = int(m_Jobs->slices.size());
        for (int i = m_Next.fetch_add(1); i < count; i = m_Next.fetch_add(1))
        {
            m_Jobs->results[i] = m_Func(&m_Jobs->slices[i]);
            m_Done.fetch_add(1);
        }
    }
    void Help()
    {
        long seen = 0;
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Start.wait(lock, [&] { return m_Quit || m_Round != seen; });
                if (m_Quit)
                    return;
                seen = m_Round;
            }
            Work();
        }
    }

    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Start;
    bool m_Quit = false;
    long m_Round = 0;
    JobFunc m_Func = nullptr;
    Jobs* m_Jobs = nullptr;
    std::atomic<int> m_Next{0};
    std::atomic<int> m_Done{0};
};

// The scheduler, or plain threads in its place.
struct SchedulerRun
{
    SchedulerRun(int workers, bool plain)
    {
        if (plain)
            threads = std::make_unique<PlainThreads>(workers);
        else
            scheduler = std::make_unique<JobScheduler>(workers, 16);
    }
    void Run(JobFunc func, Jobs& jobs)
    {
        if (threads)
        {
            threads->Run(func, jobs);
            return;
        }
        const int count = int(jobs.slices.size());
        const JobGroupID group = scheduler->BeginGroup(count);
        for (int i = 0; i < count; ++i)
            scheduler->SubmitJob(group, func, &jobs.slices[i], &jobs.results[i]);
        scheduler->WaitForGroup(group);
    }
    std::unique_ptr<JobScheduler> scheduler;
    std::unique_ptr<PlainThreads> threads;
};

// Arguments: job count, workers (-1: all), 1 for microsecond jobs, 1 for
// plain threads in place of the scheduler.
void JobGroup(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int workers = state.range(1) < 0 ? AllWorkers() : static_cast<int>(state.range(1));
    const JobFunc func = state.range(2) != 0 ? Chain : SumSlice;
    Jobs jobs(count);
    SchedulerRun run(workers, state.range(3) != 0);
    std::chrono::duration<double, std::nano> scheduled(0), inlined(0);
    std::vector<void*> scheduledResults(count);
    for (auto _ : state)
    {
        std::fill(jobs.results.begin(), jobs.results.end(), nullptr);
        const auto start = std::chrono::steady_clock::now();
        run.Run(func, jobs);
        const auto middle = std::chrono::steady_clock::now();
        scheduledResults.assign(jobs.results.begin(), jobs.results.end());
        const auto inlineStart = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            jobs.results[i] = func(&jobs.slices[i]);
        benchmark::DoNotOptimize(jobs.results.data());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        scheduled += middle - start;
        inlined += end - inlineStart;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
        if (!std::equal(scheduledResults.begin(), scheduledResults.end(), jobs.results.begin()))
        {
            state.SkipWithError("a job run by the workers gave another result than inline, or did not run");
            return;
        }
    }
    const double groups = double(state.iterations());
    state.counters["workers"] = workers;
    state.counters["scheduled_us"] = scheduled.count() / groups / 1e3;
    state.counters["inline_us"] = inlined.count() / groups / 1e3;
    state.counters["inline_ns_per_job"] = inlined.count() / double(state.iterations() * count);
    state.SetItemsProcessed(state.iterations() * count);
}
}  // namespace

BENCHMARK(JobGroup)
    ->ArgNames({"jobs", "workers", "microsecond", "plain"})
    ->ArgsProduct({{16, 256, 4096}, {1, 3, -1}, {0, 1}, {0}})
    ->ArgsProduct({{4096}, {1, 3, -1}, {1}, {1}})
    ->UseManualTime();

int main(int argc, char** argv)
{
    const std::string scheduler = "JobGroup/jobs:4096/workers:3/microsecond:1/plain:0/manual_time";
    const std::string plain = "JobGroup/jobs:4096/workers:3/microsecond:1/plain:1/manual_time";
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"4,096 jobs of about 1 us, 3 workers, scheduler / inline", {scheduler, "scheduled_us"}, {scheduler, "inline_us"}, 0.6},
         {"4,096 jobs of about 1 us, 3 plain threads / inline", {plain, "scheduled_us"}, {plain, "inline_us"}}});
}
