// The child processes of the damaged-data runs (see PlayerCaseRunner.h).
#include "Tests/Player/DataMutation/PlayerCaseRunner.h"

#include <gtest/gtest.h>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "UI/Controls/LayoutRebuilder.h"
#include "Tests/Support/ReadWholeFile.h"
#include "Tests/Support/ScopedTempFolder.h"

// Present when the program runs under a sanitizer, which reports crashes
// itself.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace
{
constexpr double kCaseSeconds = 60.0;
constexpr int kLeakExitStatus = 86;
constexpr size_t kProgressEvery = 250;
// More layout lists than any hierarchy of the generated folder borrows at
// once.
constexpr int kPooledLayoutLists = 32;
const char kLiveScriptObjectsMark[] = "Script objects alive after the run: ";

// Without a sanitizer a crashing case prints where it crashed.
void PrintBacktraceAndDie(int signal)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// What a sanitizer or the C++ runtime prints when it stops a program.
bool HasSanitizerReport(const std::string& log)
{
    static const char* const kMarks[] = {"Sanitizer", "runtime error:", "terminate called"};
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](const char* mark) { return log.find(mark) != std::string::npos; });
}

// The leak checker's own failure to stop the program's threads (its
// tracer crashes now and then while the graphics driver's cache threads
// run) says nothing of the case: it is run again, a few times at most.
constexpr int kLeakCheckerAttempts = 2;
bool LeakCheckerFailedItself(const std::string& log)
{
    return log.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
           log.find("ERROR: LeakSanitizer: detected memory leaks") == std::string::npos &&
           log.find("ERROR: AddressSanitizer") == std::string::npos;
}

// A case's saved records and caches go to a home of its own; the graphics
// driver's compiled shaders are shared by the run's cases.
void UseHome(const std::string& home, const std::string& driverCache)
{
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("VEXEL_PERSISTENT_DATA_PATH", (home + "/data").c_str(), 1);
    setenv("VEXEL_TEMPORARY_CACHE_PATH", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("MESA_SHADER_CACHE_DIR", driverCache.c_str(), 0);
    // The software renderer draws on the case's own thread: cases run side
    // by side already, and the leak check stops no idle drawing threads.
    setenv("LP_NUM_THREADS", "0", 0);
}

// Runs the player on the case in a child process whose output goes to the
// log file; returns the child's id.
pid_t StartCase(const PlayerCase& playerCase, const std::string& logPath, const std::string& home,
                const std::string& driverCache)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0)
    {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
    }
    if (__lsan_do_recoverable_leak_check == nullptr)
        for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            signal(crash, PrintBacktraceAndDie);
    UseHome(home, driverCache);
    RuntimeInitialize();
    // Script objects the engine makes once a process, on first use (the
    // immediate-mode GUI's error and empty styles), or keeps as many of as
    // were ever in use at once (the layout walks' pooled lists, as deep as
    // a damaged hierarchy nests them): made before the case, so that a case
    // that is the first to need them is not taken for one that leaves them
    // behind.
    VexelEngine::GUISkin::error()->normal();
    VexelEngine::GUIStyle::none();
    {
        std::vector<vx::Ref<VexelEngine::UI::ComponentList>> lists;
        for (int i = 0; i < kPooledLayoutLists; ++i)
        {
            lists.push_back(VexelEngine::UI::ComponentListPool::Get());
            lists.back()->Add(nullptr);
        }
        for (const vx::Ref<VexelEngine::UI::ComponentList>& list : lists)
            VexelEngine::UI::ComponentListPool::Release(list);
    }
    int status = RunPlayer(playerCase.options, playerCase.options.dataFolder);
    RuntimeCleanup();
    // What a damaged folder leaves alive that an undamaged one does not
    // (script objects that keep each other alive) is told by their count.
    // A cycle the collector sees would go at its next run, which the
    // player's end does not wait for: it is collected first, so only what
    // no collection can free is counted.
    vx::CollectCycles();
    // Type objects are kept for the process, one per class asked for: a
    // damaged scene may ask for a class an undamaged one does not (a
    // control without its stored target graphic looks its graphic up).
    printf("%s%zu\n", kLiveScriptObjectsMark, vx::LiveScriptObjectCount() - vx::TypeObjectCount());
    // Under a sanitizer, leaks are looked for now; the program's own
    // clean-up at exit is skipped, as it has nothing to do with the case.
    if (__lsan_do_recoverable_leak_check != nullptr && __lsan_do_recoverable_leak_check() != 0)
        status = kLeakExitStatus;
    fflush(stdout);
    fflush(stderr);
    _exit(status);
}

void KeepFolder(const std::string& folder, const PlayerCaseResult& result)
{
    const int index = result.index;
    const char* keep = getenv("VEXEL_MUTATION_KEEP");
    if (keep == nullptr || keep[0] == '\0')
        return;
    std::error_code ignored;
    const std::string target = std::string(keep) + "/case" + std::to_string(index);
    std::filesystem::create_directories(target, ignored);
    // Links: most of a case's files are the generated folder's own.
    std::filesystem::copy(folder, target,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links |
                              std::filesystem::copy_options::overwrite_existing,
                          ignored);
    std::ofstream(target + ".log") << result.mutation << "\n" << result.failure << "\n" << result.log;
}

// What the ended child's status and log say of the case.
void JudgeCase(int status, PlayerCaseResult& result)
{
    if (result.failure.empty())
    {
        if (WIFSIGNALED(status))
            result.failure = "killed by signal " + std::to_string(WTERMSIG(status));
        else
        {
            result.exitStatus = WEXITSTATUS(status);
            if (result.exitStatus == kLeakExitStatus)
                result.failure = "leak";
            else if (result.exitStatus != 0 && result.exitStatus != 1)
                result.failure = "exit status " + std::to_string(result.exitStatus);
        }
    }
    if (result.failure.empty() && HasSanitizerReport(result.log))
        result.failure = "sanitizer report";
    const size_t mark = result.log.rfind(kLiveScriptObjectsMark);
    if (mark != std::string::npos)
        result.liveScriptObjects = atol(result.log.c_str() + mark + strlen(kLiveScriptObjectsMark));
}
}  // namespace

bool UnderLeakChecker() { return __lsan_do_recoverable_leak_check != nullptr; }

int EnvironmentNumber(const char* name, int fallback)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0' ? atoi(value) : fallback;
}

std::vector<int> MutationCaseIndices(int defaultCount)
{
    std::vector<int> indices;
    const int only = EnvironmentNumber("VEXEL_MUTATION_CASE", -1);
    if (only >= 0)
        indices.push_back(only);
    else
        for (int i = 0, count = EnvironmentNumber("VEXEL_MUTATION_CASES", defaultCount); i < count; ++i)
            indices.push_back(i);
    return indices;
}

std::vector<PlayerCaseResult> RunPlayerCases(const std::vector<int>& indices, const PreparePlayerCase& prepare,
                                             int defaultParallelCases)
{
    struct Slot
    {
        pid_t pid = 0;
        PlayerCaseResult result;
        std::chrono::steady_clock::time_point deadline;
        std::string folder;
    };
    ScopedTempFolder work;
    const std::string driverCache = work / "driver-cache";
    std::vector<Slot> slots(
        static_cast<size_t>(std::max(1, EnvironmentNumber("VEXEL_MUTATION_JOBS", defaultParallelCases))));
    std::vector<PlayerCaseResult> results;
    const bool verbose = EnvironmentNumber("VEXEL_MUTATION_VERBOSE", 0) != 0;
    // Cases to run again, with the number of their earlier attempts.
    std::vector<std::pair<int, int>> retries;
    int failures = 0;
    size_t next = 0;
    for (;;)
    {
        bool busy = false;
        for (size_t s = 0; s < slots.size(); ++s)
        {
            Slot& slot = slots[s];
            const std::string logPath = work / ("log" + std::to_string(s));
            const std::string home = work / ("home" + std::to_string(s));
            if (slot.pid != 0)
            {
                int status = 0;
                struct rusage usage = {};
                const pid_t done = wait4(slot.pid, &status, WNOHANG, &usage);
                const bool late = std::chrono::steady_clock::now() > slot.deadline;
                if (done == 0 && !late)
                {
                    busy = true;
                    continue;
                }
                if (done == 0)
                {
                    kill(slot.pid, SIGKILL);
                    wait4(slot.pid, &status, 0, &usage);
                    slot.result.failure = "no exit within " + std::to_string(int(kCaseSeconds)) + " s (hang)";
                }
                slot.result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
                slot.result.log = ReadWholeFile(logPath);
                JudgeCase(status, slot.result);
                if (!slot.result.failure.empty() && LeakCheckerFailedItself(slot.result.log) &&
                    slot.result.attempts < kLeakCheckerAttempts)
                {
                    // The case is run again: its own verdict is not known.
                    retries.push_back({slot.result.index, slot.result.attempts + 1});
                    printf("case %d: the leak checker failed itself; the case runs again\n", slot.result.index);
                    fflush(stdout);
                    slot.pid = 0;
                }
                else if (!slot.result.failure.empty())
                {
                    KeepFolder(slot.folder, slot.result);
                    ++failures;
                    printf("failed: case %d (%s): %s\n", slot.result.index, slot.result.mutation.c_str(),
                           slot.result.failure.c_str());
                }
                if (slot.pid != 0)
                {
                    if (verbose)
                        printf("case %d: %.2f s of CPU, %ld script objects left: %s\n", slot.result.index,
                               slot.result.cpuSeconds, slot.result.liveScriptObjects, slot.result.mutation.c_str());
                    results.push_back(slot.result);
                    // Long runs show how far they are.
                    if (results.size() % kProgressEvery == 0)
                        printf("%zu of %zu cases run, %d failed\n", results.size(), indices.size(), failures);
                    fflush(stdout);
                    slot.pid = 0;
                }
            }
            if (next < indices.size() || !retries.empty())
            {
                slot.result = PlayerCaseResult();
                if (!retries.empty())
                {
                    slot.result.index = retries.back().first;
                    slot.result.attempts = retries.back().second;
                    retries.pop_back();
                }
                else
                    slot.result.index = indices[next++];
                slot.folder = work / ("case" + std::to_string(s));
                std::filesystem::remove_all(slot.folder);
                std::filesystem::remove_all(home);
                std::filesystem::create_directories(slot.folder);
                const PlayerCase playerCase = prepare(slot.result.index, slot.folder);
                slot.result.mutation = playerCase.mutation;
                slot.deadline = std::chrono::steady_clock::now() +
                                std::chrono::milliseconds(static_cast<long>(kCaseSeconds * 1000));
                slot.pid = StartCase(playerCase, logPath, home, driverCache);
                busy = true;
            }
        }
        if (!busy)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return results;
}

std::string LogTail(const std::string& log, size_t lines)
{
    size_t at = log.size();
    for (size_t i = 0; i <= lines && at != std::string::npos && at > 0; ++i)
        at = log.rfind('\n', at - 1);
    return at == std::string::npos ? log : log.substr(at + 1);
}

void ExpectEveryCasePassed(const std::vector<PlayerCaseResult>& results, size_t expectedCount)
{
    ASSERT_EQ(expectedCount, results.size());
    int refused = 0;
    int failures = 0;
    double cpuSeconds = 0;
    for (const PlayerCaseResult& result : results)
    {
        refused += result.exitStatus == 1 ? 1 : 0;
        cpuSeconds += result.cpuSeconds;
        if (result.failure.empty())
            continue;
        // The first few with their output; the lines printed as the cases
        // ended name them all.
        if (++failures <= 10)
            ADD_FAILURE() << "case " << result.index << " (" << result.mutation << "): " << result.failure << "\n"
                          << LogTail(result.log, 25);
    }
    EXPECT_EQ(0, failures) << failures << " of " << results.size() << " cases failed";
    printf("%zu cases, %d refused at start-up, %d failed; the players took %.0f s of CPU\n", results.size(), refused,
           failures, cpuSeconds);
}
