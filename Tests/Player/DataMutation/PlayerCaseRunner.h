// Runs the player on damaged data folders, one child process a case with a
// time limit, several at once: a case passes when its player ends with
// status 0 or 1 (a refused folder) and prints no sanitizer report, no
// leak and no uncaught exception. Each case has a home of its own (the
// saved records and caches of one case are not seen by the next). A case
// whose leak check failed in the checker itself is run again.
//
// VEXEL_MUTATION_JOBS sets the number of cases run at once; the folders of
// failing cases are kept, with their logs, in the folder VEXEL_MUTATION_KEEP
// names; VEXEL_MUTATION_VERBOSE=1 prints every case with its CPU time
// and the script objects it left alive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"

struct PlayerCase
{
    // A case plays on a screen of half the phone's size: what the damage
    // reaches does not depend on the screen's size, the software
    // renderer's work and the frames' memory do.
    PlayerCase()
    {
        options.screenWidth = 480;
        options.screenHeight = 320;
    }
    // Says what was damaged.
    std::string mutation;
    // The data folder and level are set by the case's preparation.
    PlayerRunOptions options;
};

struct PlayerCaseResult
{
    int index = 0;
    std::string mutation;
    // Empty when the case passed.
    std::string failure;
    std::string log;
    int exitStatus = -1;
    // The CPU time of the case's process (user and system).
    double cpuSeconds = 0;
    // Earlier runs of the case that ended without a verdict.
    int attempts = 0;
    // The script objects alive once the player was cleaned up; -1 when
    // the case did not get that far.
    long liveScriptObjects = -1;
};

// Writes the damaged folder of case index into folder (which exists and is
// empty) and says how to run it.
typedef std::function<PlayerCase(int index, const std::string& folder)> PreparePlayerCase;

// Runs the cases of the indices; returns every case's result, in the order
// they ended. Prints each failure, and the progress of long runs.
std::vector<PlayerCaseResult> RunPlayerCases(const std::vector<int>& indices, const PreparePlayerCase& prepare,
                                             int defaultParallelCases);

// The last lines of a log.
std::string LogTail(const std::string& log, size_t lines);

// Whether the program runs under a sanitizer that checks for leaks.
bool UnderLeakChecker();

// A number from the environment, or the fallback.
int EnvironmentNumber(const char* name, int fallback);

// The indices of a run: the case of VEXEL_MUTATION_CASE alone when it is
// set, else VEXEL_MUTATION_CASES cases or the given count.
std::vector<int> MutationCaseIndices(int defaultCount);

// Fails the test for the failing results (the first few with their log)
// and prints a summary line.
void ExpectEveryCasePassed(const std::vector<PlayerCaseResult>& results, size_t expectedCount);
