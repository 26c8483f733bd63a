/*
 * Runs a Google Benchmark program and turns its results into medians, ratios against goals and an
 * exit code. The three public run functions all end in RunAndReport, which prepares the arguments,
 * lets a host choose the moment of the run and then prints from what the reporter gathered. The
 * reporter files results under the benchmark's name without its repetitions, and a Measure finds
 * them by that name. A missed goal or an absent measurement is only printed; a run with an error,
 * a host that refuses or a run that never happened makes the exit code 1.
 */
#include "Benchmarks/Support/MedianRatio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"

namespace vexel::bench
{
namespace
{
// Times are in seconds per iteration, counters in whatever unit the benchmark gave them, with one
// entry per repetition in the order reported. Lookups prefer these entries and turn to the
// library's own median only when there are none.
struct Samples
{
    std::vector<double> seconds;
    std::map<std::string, std::vector<double>> counters;
    // The aggregate the library printed, when it printed no single runs.
    bool hasMedianAggregate = false;
    double medianSeconds = 0.0;
    std::map<std::string, double> medianCounters;
};

// A benchmark that sets its own repetitions carries them in its name:
// "BM_X/iterations:50/repeats:5/manual_time" becomes "BM_X/iterations:50/manual_time". The other
// parts stay, so a Measure has to spell them out.
std::string KeyOf(const benchmark::BenchmarkReporter::Run& run)
{
    benchmark::BenchmarkName name = run.run_name;
    name.repetitions.clear();
    return name.str();
}

// The adjusted time is already per iteration, in the run's own unit, and the multiplier is that
// unit's count per second: 16 ms divided by 1000 gives 0.016 s.
double SecondsPerIteration(const benchmark::BenchmarkReporter::Run& run)
{
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

// Prints as the console reporter does and keeps every repetition's time and
// counters by benchmark.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const std::string key = KeyOf(run);
            // A run with an error leaves no sample, so its time cannot pull a median; its message
            // later makes the program fail.
            if (run.error_occurred)
            {
                m_Errors.push_back(key + ": " + run.error_message);
                continue;
            }
            Samples& samples = m_Samples[key];
            // Aggregates share the key of their repetitions. They must not reach the sample lists
            // below, where a mean or a deviation would count as one more repetition.
            if (run.run_type == Run::RT_Aggregate)
            {
                if (run.aggregate_name != "median")
                    continue;
                samples.hasMedianAggregate = true;
                samples.medianSeconds = SecondsPerIteration(run);
                for (const auto& counter : run.counters)
                    samples.medianCounters[counter.first] = counter.second.value;
                continue;
            }
            samples.seconds.push_back(SecondsPerIteration(run));
            for (const auto& counter : run.counters)
                samples.counters[counter.first].push_back(counter.second.value);
        }
    }

    // The median of a measure; false when it was not run.
    bool MedianOf(const Measure& measure, double& median, size_t& repetitions) const
    {
        // A measure with a less part is a difference shared out over per: 5 ms less 1 ms, with per
        // at 4, gives 1 ms. The subtracted measure goes through this method again, so it may have
        // a less part of its own.
        if (measure.less == nullptr)
            return MedianOfOne(measure, median, repetitions);
        double less = 0.0;
        size_t lessRepetitions = 0;
        if (!MedianOfOne(measure, median, repetitions) || !MedianOf(*measure.less, less, lessRepetitions) ||
            measure.per == 0.0)
            return false;
        median = (median - less) / measure.per;
        // The smaller count is kept, so a library median on either side, which counts as 0, makes
        // the whole difference count as 0.
        repetitions = std::min(repetitions, lessRepetitions);
        return true;
    }

    // Tries three sources in turn: a fixed time when no benchmark is named, the median of the kept
    // repetitions, then the median the library reported.
    bool MedianOfOne(const Measure& measure, double& median, size_t& repetitions) const
    {
        if (measure.benchmark.empty())
        {
            // A fixed time, such as a frame budget, counts as one repetition and is valid only
            // above zero.
            median = measure.seconds;
            repetitions = 1;
            return measure.seconds > 0.0;
        }
        const auto found = m_Samples.find(measure.benchmark);
        if (found == m_Samples.end())
            return false;
        const Samples& samples = found->second;
        if (measure.counter.empty())
        {
            if (!samples.seconds.empty())
            {
                median = Median(samples.seconds);
                repetitions = samples.seconds.size();
                return true;
            }
            median = samples.medianSeconds;
            // Zero repetitions means that the number behind the library's median is not known
            // here; the printing code then leaves the count out.
            repetitions = 0;
            return samples.hasMedianAggregate;
        }
        const auto counter = samples.counters.find(measure.counter);
        if (counter != samples.counters.end() && !counter->second.empty())
        {
            median = Median(counter->second);
            repetitions = counter->second.size();
            return true;
        }
        const auto aggregate = samples.medianCounters.find(measure.counter);
        if (aggregate == samples.medianCounters.end())
            return false;
        median = aggregate->second;
        repetitions = 0;
        return true;
    }

    // The largest of the repetitions' ratios of two counters of one
    // benchmark; false when either was not run or their repetitions do not
    // pair up.
    bool SlowestRatioOf(const Measure& tested, const Measure& reference, double& slowest, size_t& repetitions) const
    {
        // Both counters must come from one benchmark, because values are paired by index and only
        // then does an index mean the same repetition.
        if (tested.benchmark.empty() || tested.benchmark != reference.benchmark || tested.counter.empty() ||
            reference.counter.empty())
            return false;
        const auto found = m_Samples.find(tested.benchmark);
        if (found == m_Samples.end())
            return false;
        const auto testedValues = found->second.counters.find(tested.counter);
        const auto referenceValues = found->second.counters.find(reference.counter);
        // A counter that some repetitions did not report has a shorter list, and its indexes would
        // no longer match the other's.
        if (testedValues == found->second.counters.end() || referenceValues == found->second.counters.end() ||
            testedValues->second.empty() || testedValues->second.size() != referenceValues->second.size())
            return false;
        slowest = 0.0;
        for (size_t i = 0; i < testedValues->second.size(); ++i)
        {
            if (referenceValues->second[i] <= 0.0)
                return false;
            // Ratios are taken per repetition, before the maximum: 30 and 40 over 20 and 20 give
            // 1.5 and 2, so the result is 2. One reference at or below zero rejects the whole
            // measure.
            slowest = std::max(slowest, testedValues->second[i] / referenceValues->second[i]);
        }
        repetitions = testedValues->second.size();
        return true;
    }

    const std::vector<std::string>& Errors() const { return m_Errors; }

private:
    std::map<std::string, Samples> m_Samples;
    std::vector<std::string> m_Errors;
};

std::string Describe(const Measure& measure)
{
    if (measure.benchmark.empty())
        return std::to_string(measure.seconds) + " s";
    return measure.counter.empty() ? measure.benchmark : measure.benchmark + " [" + measure.counter + "]";
}
}

// Takes its values by copy because it sorts them. An even count averages the two in the middle, so
// 4, 1, 3, 2 gives 2.5; an empty list gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

namespace
{
// The failure text is what stderr shows when the host returns false; in that case no medians or
// ratios are printed.
int RunAndReport(int argc, char** argv, const BenchmarkHost& host, const std::vector<MedianValue>& medians,
                 const std::vector<MedianRatio>& ratios, const char* failure, int repetitions)
{
    // Comes first, so that the engine's memory manager is up before the host or a benchmark
    // allocates through it.
    GetMemoryManager().StaticInitialize();

    // The program's repetitions unless the command line names a number.
    std::vector<char*> arguments(argv, argv + argc);
    bool repetitionsGiven = false;
    // The 23 characters are the flag's name without its value, so "--benchmark_repetitions=5"
    // matches too.
    for (int i = 1; i < argc; ++i)
        repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    // The argument list holds a pointer into this string, so the string must live until the
    // library has read the arguments.
    std::string defaultRepetitions = "--benchmark_repetitions=" + std::to_string(repetitions);
    if (!repetitionsGiven)
        arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), defaultRepetitions.data());
    // The count is taken before the closing null is added, as with argv itself. Initialize removes
    // the flags it knows and lowers the count; whatever remains after the program's name is
    // reported as unrecognised and ends the run.
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;

    RatioReporter reporter;
    bool ran = false;
    // The host gets a callback and decides when to call it, for instance from inside a player
    // frame. A second call does nothing, so the samples cannot be gathered twice.
    if (!host([&] {
            if (ran)
                return;
            ran = true;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }))
    {
        std::fprintf(stderr, "%s: nothing was timed.\n", failure);
        return 1;
    }

    int status = 0;
    // A host can return true without having called back; without this test such an empty run would
    // count as a success.
    if (!ran)
    {
        std::printf("FAILED the benchmarks were never run\n");
        status = 1;
    }
    for (const std::string& error : reporter.Errors())
    {
        std::printf("FAILED %s\n", error.c_str());
        status = 1;
    }
    if (!medians.empty())
        std::printf("\nMedians:\n");
    for (const MedianValue& value : medians)
    {
        double median = 0.0;
        size_t runs = 0;
        // A benchmark left out by a command-line filter ends up here, which is why it does not
        // change the exit code.
        if (!reporter.MedianOf(value.measure, median, runs))
        {
            std::printf("  %s: not measured in this run (%s)\n", value.label.c_str(), Describe(value.measure).c_str());
            continue;
        }
        // The value is printed as stored, with the label's unit only added behind it: a counter
        // must already be in that unit, and a time is in seconds.
        std::printf("  %s: %.3f %s", value.label.c_str(), median, value.unit.c_str());
        if (runs > 0)
            std::printf(" (median of %zu runs)", runs);
        std::printf("\n");
    }
    if (!ratios.empty())
        std::printf("\nRatios of medians:\n");
    for (const MedianRatio& ratio : ratios)
    {
        if (ratio.slowest)
        {
            double value = 0.0;
            size_t runs = 0;
            if (!reporter.SlowestRatioOf(ratio.tested, ratio.reference, value, runs))
            {
                std::printf("  %s: not measured in this run (%s / %s)\n", ratio.label.c_str(),
                            Describe(ratio.tested).c_str(), Describe(ratio.reference).c_str());
                continue;
            }
            std::printf("  %s: %.3f (slowest of %zu runs)", ratio.label.c_str(), value, runs);
            // A goal of zero or less means that there is none.
            if (ratio.goal > 0.0)
                std::printf(", goal <= %.2f: %s", ratio.goal, value <= ratio.goal ? "met" : "NOT met");
            std::printf("\n");
            continue;
        }
        double tested = 0.0, reference = 0.0;
        size_t testedRuns = 0, referenceRuns = 0;
        // A reference at or below zero, which a difference of two medians can give, is treated as
        // not measured, since dividing by it would give no usable ratio.
        if (!reporter.MedianOf(ratio.tested, tested, testedRuns) ||
            !reporter.MedianOf(ratio.reference, reference, referenceRuns) || reference <= 0.0)
        {
            std::printf("  %s: not measured in this run (%s / %s)\n", ratio.label.c_str(),
                        Describe(ratio.tested).c_str(), Describe(ratio.reference).c_str());
            continue;
        }
        const double value = tested / reference;
        std::printf("  %s: %.3f", ratio.label.c_str(), value);
        // A budget's ratio of a time names the median itself too: the goal
        // is read in milliseconds.
        const bool timeBudget = ratio.reference.benchmark.empty() && ratio.tested.counter.empty();
        // A median of 0.025 s over a budget of 0.04 s prints the ratio 0.625, then 25.000 ms over
        // 40 ms. The branches below vary only the note in brackets, by whether run counts are
        // known and whether the reference is a budget.
        if (timeBudget && testedRuns > 0)
            std::printf(" (median of %zu runs, %.3f ms, over a budget of %g ms)", testedRuns, tested * 1e3,
                        ratio.reference.seconds * 1e3);
        else if (timeBudget)
            std::printf(" (median %.3f ms over a budget of %g ms)", tested * 1e3, ratio.reference.seconds * 1e3);
        else if (ratio.reference.benchmark.empty() && testedRuns > 0)
            std::printf(" (median of %zu runs over a budget of %g ms)", testedRuns, ratio.reference.seconds * 1e3);
        else if (ratio.reference.benchmark.empty())
            std::printf(" (median over a budget of %g ms)", ratio.reference.seconds * 1e3);
        else if (testedRuns > 0 && referenceRuns > 0)
            std::printf(" (medians of %zu and %zu runs)", testedRuns, referenceRuns);
        else
            std::printf(" (medians)");
        if (ratio.goal > 0.0)
            std::printf(", goal <= %.2f: %s", ratio.goal, value <= ratio.goal ? "met" : "NOT met");
        std::printf("\n");
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return status;
}
}

// The check runs inside the host, after the arguments are parsed and before anything is timed, so
// two sides with different results are never compared. An empty check is skipped.
int RunBenchmarks(int argc, char** argv, const std::vector<MedianRatio>& ratios, const ResultCheck& check,
                  int repetitions)
{
    return RunAndReport(
        argc, argv,
        [&check](const std::function<void()>& run) {
            if (check && !check())
                return false;
            run();
            return true;
        },
        {}, ratios, "The results of the two sides differ", repetitions);
}

// Random interleaving mixes the repetitions of the different benchmarks, so that a slow drift of
// the machine falls on both sides of a ratio rather than on one.
int RunInterleavedBenchmarks(int argc, char** argv, const std::vector<MedianRatio>& ratios, const ResultCheck& check,
                             int repetitions)
{
    std::vector<char*> arguments(argv, argv + argc);
    bool given = false;
    // An interleaving flag given on the command line wins, even one that turns it off, because
    // only the name's 38 characters are compared.
    for (int i = 1; i < argc; ++i)
        given |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    // The library takes arguments as writable char pointers, hence an array rather than a literal;
    // being static, it also outlives the argument list.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!given)
        arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
    const int count = int(arguments.size());
    arguments.push_back(nullptr);
    return RunBenchmarks(count, arguments.data(), ratios, check, repetitions);
}

// For benchmarks that can run only inside something else, such as a running player. The host makes
// its own checks and returns false when they fail; the repetitions are the default number unless
// the command line sets them.
int RunHostedBenchmarks(int argc, char** argv, const BenchmarkHost& host, const std::vector<MedianValue>& medians,
                        const std::vector<MedianRatio>& ratios)
{
    return RunAndReport(argc, argv, host, medians, ratios, "The set-up or its checks failed", kDefaultRepetitions);
}
}
