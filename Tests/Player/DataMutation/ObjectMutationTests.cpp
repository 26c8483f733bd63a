// The player on data folders where objects of the scenes and of the
// resources file are damaged: the UI form's canvas, renderers, rect
// transforms and script components; the terrain's data, camera and
// transforms; the stable's and the racecourse's clips, animations and
// skinned meshes; the sounds of the resources file; the navigation
// layers and audio settings of the main data file. Each case damages one
// object's data, its size or its class in the object table (also to
// classes the folder does not hold, such as animators, controllers,
// avatars, audio sources, particle systems and agents) and plays the
// scene that holds it for a few frames in a child process with a home of
// its own. No case may crash, hang, leak or draw a sanitizer report.
//
// VEXEL_MUTATION_CASES asks for a longer run, VEXEL_MUTATION_CASE for one
// case, VEXEL_MUTATION_JOBS for the cases run at once and
// VEXEL_MUTATION_KEEP for a folder that keeps the failing cases' folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Tests/Player/DataMutation/MutationScripts.h"
#include "Tests/Player/DataMutation/PlayerCaseRunner.h"
#include "Tests/Player/DataMutation/StoredObjectMutator.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/GameScenes.h"
#include "Tools/DataBuilder/ToolEngine.h"

namespace file_Tests_Player_DataMutation_ObjectMutationTests
{
namespace
{
// Class ids as the object table stores them.
enum StoredClass : int
{
    kGameObject = 1,
    kTransform = 4,
    kAudioManager = 11,
    kCamera = 20,
    kTexture2D = 28,
    kAnimationClip = 74,
    kAudioListener = 81,
    kAudioSource = 82,
    kAudioClip = 83,
    kAvatar = 90,
    kAnimatorController = 91,
    kAnimator = 95,
    kLight = 108,
    kAnimation = 111,
    kMonoBehaviour = 114,
    kNavMeshLayers = 126,
    kSkinnedMeshRenderer = 137,
    kTerrainCollider = 154,
    kTerrainData = 156,
    kAudioReverbZone = 167,
    kAudioLowPassFilter = 169,
    kOffMeshLink = 191,
    kNavMeshAgent = 195,
    kParticleSystem = 198,
    kParticleSystemRenderer = 199,
    kNavMeshObstacle = 208,
    kSprite = 213,
    kCanvasRenderer = 222,
    kCanvas = 223,
    kRectTransform = 224,
    kCanvasGroup = 225,
};

// One part of the folder the run aims at: the file damaged, the objects
// damaged in it, and the scene played.
struct Aim
{
    const char* file;
    std::vector<int> classes;
    // Empty: the first scene, which loads and plays every sound.
    std::string level;
    long frames;
};

const std::vector<Aim>& Aims()
{
    static const std::vector<Aim> aims = {
        {"level13",
         {kCanvas, kCanvasRenderer, kRectTransform, kMonoBehaviour, kGameObject, kSprite},
         kUIFormSceneName,
         8},
        {"level12", {kTerrainData, kCamera, kTransform, kGameObject, kMonoBehaviour, kLight}, kTerrainSceneName, 3},
        {"level3",
         {kAnimationClip, kAnimation, kSkinnedMeshRenderer, kCamera, kMonoBehaviour},
         kStableSceneName,
         3},
        {"level2", {kAnimationClip, kAnimation, kSkinnedMeshRenderer, kCamera}, kRaceSceneName, 3},
        {"resources.assets", {kAudioClip}, "", 4},
        {"mainData", {kNavMeshLayers, kAudioManager, kCamera, kTransform}, "", 4},
    };
    return aims;
}

// The classes an object may be given besides its aim's: those of the
// newer areas, most of which the generated folder does not hold.
const std::vector<int> kRetypeClasses = {
    kAnimator,       kAnimatorController,     kAvatar,          kAnimation,     kAnimationClip,
    kAudioSource,    kAudioListener,          kAudioReverbZone, kAudioLowPassFilter, kAudioClip,
    kParticleSystem, kParticleSystemRenderer, kNavMeshAgent,    kNavMeshObstacle,    kOffMeshLink,
    kCanvas,         kCanvasRenderer,         kRectTransform,   kCanvasGroup,        kTerrainData,
    kTerrainCollider, kSkinnedMeshRenderer,   kTransform,       kMonoBehaviour,      kTexture2D};

// Sized for CI on a small machine (VEXEL_MUTATION_CASES asks for more).
constexpr int kDefaultCaseCount = 120;
// Under the sanitizers, where a case costs about four times as much: two
// rounds of every kind of damage on every aim (a case's aim is its index's
// rest by the aims, its kind the quotient's rest by the kinds).
int DefaultSanitizedCaseCount() { return 2 * int(Aims().size()) * kMutationKindCount; }
constexpr int kDefaultParallelCases = 4;
constexpr uint32_t kBaseSeed = 20260611;

class ObjectMutationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ms_Folder = new ScopedTempFolder();
        ScopedToolEngine engine;
        ASSERT_EQ("", WriteDataFolder(ms_Folder->Path(), MutationScripts::FirstSceneScripts(false)));
    }

    static void TearDownTestSuite()
    {
        delete ms_Folder;
        ms_Folder = nullptr;
    }

    // The generated folder with the aim's file damaged: the other files
    // are links to the generated ones (nothing writes to them). Index -1 -
    // n is aim n's scene on the unchanged folder.
    static PlayerCase PrepareCase(int index, const std::string& folder)
    {
        const size_t aims = Aims().size();
        const bool unchanged = index < 0;
        const Aim& aim = Aims()[unchanged ? static_cast<size_t>(-1 - index) % aims : static_cast<size_t>(index) % aims];
        const MutationKind kind = static_cast<MutationKind>((static_cast<size_t>(index) / aims) % kMutationKindCount);
        const std::filesystem::path source = ms_Folder->Path();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source))
        {
            const std::filesystem::path target = folder / std::filesystem::relative(entry.path(), source);
            if (entry.is_directory())
                std::filesystem::create_directories(target);
            else if (entry.path().filename() != aim.file)
                std::filesystem::create_hard_link(entry.path(), target);
        }
        StoredDataFile file = StoredDataFile::Read(source, aim.file);
        StoredObjectMutator mutator(kBaseSeed + static_cast<uint32_t>(index), file, aim.classes, kRetypeClasses);
        PlayerCase playerCase;
        playerCase.mutation = unchanged ? std::string("none: ") + aim.file
                                        : std::string(MutationKindName(kind)) + ": " + aim.file + ": " +
                                              mutator.Apply(kind);
        file.Write(folder);
        playerCase.options.dataFolder = folder;
        playerCase.options.batchMode = true;
        playerCase.options.frames = aim.frames;
        playerCase.options.level = aim.level;
        return playerCase;
    }

    static ScopedTempFolder* ms_Folder;
};

ScopedTempFolder* ObjectMutationTest::ms_Folder = nullptr;
}  // namespace

// Each aim's scene plays cleanly on the unchanged folder: what the damaged
// runs play is reached (the scene loaded, the sounds started).
TEST_F(ObjectMutationTest, TheUnchangedFolderPlaysEveryAimedSceneCleanly)
{
    std::vector<int> indices;
    for (size_t i = 0; i < Aims().size(); ++i)
        indices.push_back(-1 - static_cast<int>(i));
    const std::vector<PlayerCaseResult> results = RunPlayerCases(indices, PrepareCase, kDefaultParallelCases);
    ASSERT_EQ(indices.size(), results.size());
    for (const PlayerCaseResult& result : results)
    {
        const Aim& aim = Aims()[static_cast<size_t>(-1 - result.index)];
        SCOPED_TRACE(result.mutation);
        EXPECT_EQ("", result.failure) << LogTail(result.log, 40);
        EXPECT_EQ(0, result.exitStatus) << LogTail(result.log, 40);
        // An aimed scene replaced the first one; the first scene played
        // its sounds.
        for (const char* mark : {"UnloadTime", "Rover: first frame", "SoundBoard: sounds started"})
            EXPECT_EQ(aim.level.empty() == (mark[0] != 'U'), result.log.find(mark) != std::string::npos)
                << mark << "\n"
                << LogTail(result.log, 40);
    }
}

// A damaged case may also not leave more script objects alive after the
// player's clean-up than its aim's scene leaves undamaged: script objects
// that keep each other alive without anything else holding them are out of
// the leak checker's sight (they come from the runtime's pools).
TEST_F(ObjectMutationTest, DamagedSceneAndResourceObjectsNeverCrashHangLeakOrTripASanitizer)
{
    std::vector<int> indices;
    for (size_t i = 0; i < Aims().size(); ++i)
        indices.push_back(-1 - static_cast<int>(i));
    const std::vector<int> damaged =
        MutationCaseIndices(UnderLeakChecker() ? DefaultSanitizedCaseCount() : kDefaultCaseCount);
    indices.insert(indices.end(), damaged.begin(), damaged.end());
    std::vector<PlayerCaseResult> results = RunPlayerCases(indices, PrepareCase, kDefaultParallelCases);
    std::map<size_t, long> undamaged;
    for (const PlayerCaseResult& result : results)
        if (result.index < 0)
            undamaged[static_cast<size_t>(-1 - result.index)] = result.liveScriptObjects;
    for (PlayerCaseResult& result : results)
    {
        if (result.index < 0 || !result.failure.empty())
            continue;
        const long limit = undamaged[static_cast<size_t>(result.index) % Aims().size()];
        if (limit >= 0 && result.liveScriptObjects > limit)
            result.failure = std::to_string(result.liveScriptObjects - limit) +
                             " script objects more than the undamaged scene's were left alive";
    }
    ExpectEveryCasePassed(results, indices.size());
}
}  // namespace file_Tests_Player_DataMutation_ObjectMutationTests
