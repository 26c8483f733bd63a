// The generated data folder (global managers, game objects, transforms and
// script components) with a few bytes changed, from fixed seeds: each
// damaged folder goes through the player's start-up, a few frames (in
// which a script loads the next level, so a scene is also destroyed) and
// the player's shut-down, in a child process with a time limit. No case
// may crash, hang or draw a sanitizer report; a damaged folder may be
// refused (exit status 1) or played with logged errors.
//
// The number of cases is kept small for the test run; more can be asked
// for with VEXEL_MUTATION_CASES, one case rerun with VEXEL_MUTATION_CASE
// (its index), the folders of failing cases kept in the folder that
// VEXEL_MUTATION_KEEP names, and the number of cases run at once set with
// VEXEL_MUTATION_JOBS.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Tests/Player/DataMutation/MutationScripts.h"
#include "Tests/Player/DataMutation/PlayerCaseRunner.h"
#include "Tests/Player/DataMutation/StoredObjectMutator.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/ToolEngine.h"

namespace
{
constexpr long kFramesPerCase = 5;
// Sized for CI on a small machine: a case costs about 0.75 s of CPU, and
// about five times as much under the sanitizers (VEXEL_MUTATION_CASES asks
// for a longer run).
constexpr int kDefaultCaseCount = 150;
constexpr int kDefaultSanitizedCaseCount = 60;
// Cases run at once: most of a case is the loader's waiting.
constexpr int kDefaultParallelCases = 4;
constexpr uint32_t kBaseSeed = 20260117;
// The kinds of the run over the whole files; the object kinds are the
// aimed runs' (ObjectMutationTests.cpp).
constexpr int kFileMutationKinds = kTruncation + 1;

class DataMutationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ScopedTempFolder folder;
        {
            ScopedToolEngine engine;
            ASSERT_EQ("", WriteDataFolder(folder.Path(), MutationScripts::FirstSceneScripts(true)));
        }
        // The order matters to the mutator: main data first.
        ms_Files = new std::vector<StoredDataFile>();
        for (const char* name : {"mainData", kFirstSceneAssetsFile, "level1", "vexel default resources"})
            ms_Files->push_back(StoredDataFile::Read(folder.Path(), name));
    }

    static void TearDownTestSuite()
    {
        delete ms_Files;
        ms_Files = nullptr;
    }

    // The folder of one case: the generated files with the case's
    // mutation applied. Most cases damage the main data file (the managers
    // and the first scene); the others the script assets or the second
    // scene.
    static PlayerCase PrepareCase(int index, const std::string& folder)
    {
        std::vector<StoredDataFile> files = *ms_Files;
        PlayerCase playerCase;
        if (index >= 0)
        {
            const uint32_t pick = (kBaseSeed + static_cast<uint32_t>(index)) % 10;
            StoredDataFile& file = files[pick < 7 ? 0 : pick < 9 ? 1 : 2];
            StoredObjectMutator mutator(kBaseSeed + static_cast<uint32_t>(index), file);
            const MutationKind kind = static_cast<MutationKind>(index % kFileMutationKinds);
            playerCase.mutation = std::string(MutationKindName(kind)) + ": " + file.name + ": " + mutator.Apply(kind);
        }
        for (const StoredDataFile& file : files)
            file.Write(folder);
        playerCase.options.dataFolder = folder;
        playerCase.options.batchMode = true;
        playerCase.options.frames = kFramesPerCase;
        return playerCase;
    }

    static std::vector<StoredDataFile>* ms_Files;
};

std::vector<StoredDataFile>* DataMutationTest::ms_Files = nullptr;
}  // namespace

TEST_F(DataMutationTest, UnchangedFolderPlaysCleanly)
{
    const std::vector<PlayerCaseResult> results = RunPlayerCases({-1}, PrepareCase, kDefaultParallelCases);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ("", results[0].failure) << LogTail(results[0].log, 40);
    EXPECT_EQ(0, results[0].exitStatus) << LogTail(results[0].log, 40);
    // The scripts ran, one of them changed the level, so frames, a scene's
    // destruction and the second load were all reached.
    EXPECT_NE(std::string::npos, results[0].log.find("Rover: first frame")) << LogTail(results[0].log, 40);
    EXPECT_NE(std::string::npos, results[0].log.find("UnloadTime")) << LogTail(results[0].log, 40);
}

TEST_F(DataMutationTest, DamagedFoldersNeverCrashHangOrTripASanitizer)
{
    const std::vector<int> indices =
        MutationCaseIndices(UnderLeakChecker() ? kDefaultSanitizedCaseCount : kDefaultCaseCount);
    ExpectEveryCasePassed(RunPlayerCases(indices, PrepareCase, kDefaultParallelCases), indices.size());
}
