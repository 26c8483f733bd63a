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

#include <execinfo.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"
#include "Tools/DataBuilder/ToolEngine.h"
#include "Tests/Support/ReadWholeFile.h"

namespace MutationScripts
{
const char* const kAssembly = "MutationTests.dll";

// Moves and reads its own transform and its children every frame and
// every fixed step, so damaged transforms and links are used, not only
// loaded.
class Rover : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(Rover, VexelEngine::MonoBehaviour)
    void Update()
    {
        if (m_Frames++ == 0)
            VexelEngine::Debug::Log(vx::String("Rover: first frame"));
        vx::Ref<VexelEngine::Transform> transform = get_transform();
        transform->set_localPosition(transform->get_localPosition() + VexelEngine::Vector3(0.5f, 0, 0));
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            transform->GetChild(i)->get_position();
        get_gameObject()->get_transform();
    }
    void FixedUpdate() { get_transform()->get_rotation(); }
    void OnDisable() { get_transform()->get_parent(); }
    int m_Frames = 0;
};

// Loads the next level on its second frame: the first scene is destroyed
// and a second one loaded while the player runs.
class LevelChanger : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(LevelChanger, VexelEngine::MonoBehaviour)
    void Update()
    {
        if (++m_Frames == 2)
            VexelEngine::Application::LoadLevel(vx::String("Track"));
    }
    int m_Frames = 0;
};

VX_REGISTER_CLASS(Rover, "Tests", kAssembly)
{
    VX_METHOD(Update);
    VX_METHOD(FixedUpdate);
    VX_METHOD(OnDisable);
}
VX_REGISTER_CLASS(LevelChanger, "Tests", kAssembly)
{
    VX_METHOD(Update);
}
}  // namespace MutationScripts

namespace
{
typedef std::vector<uint8_t> Bytes;

// Present when the program runs under a sanitizer, which reports crashes
// itself.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

// Without a sanitizer a crashing case prints where it crashed.
void PrintBacktraceAndDie(int signal)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

constexpr long kFramesPerCase = 5;
// Sized for CI on a small machine: a case costs about 0.75 s of CPU, and
// about five times as much under the sanitizers (VEXEL_MUTATION_CASES asks
// for a longer run).
constexpr int kDefaultCaseCount = 150;
constexpr int kDefaultSanitizedCaseCount = 60;
// Cases run at once: most of a case is the loader's waiting.
constexpr int kDefaultParallelCases = 4;
constexpr double kCaseSeconds = 60.0;
constexpr uint32_t kBaseSeed = 20260117;
constexpr int kLeakExitStatus = 86;
constexpr size_t kProgressEvery = 250;

int EnvironmentNumber(const char* name, int fallback)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0' ? atoi(value) : fallback;
}

Bytes ReadBytes(const std::string& path)
{
    return ReadWholeFile<Bytes>(path);
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t GetWord(const Bytes& bytes, size_t at)
{
    uint32_t word;
    memcpy(&word, &bytes[at], 4);
    return word;
}

void PutWord(Bytes& bytes, size_t at, uint32_t word)
{
    memcpy(&bytes[at], &word, 4);
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// Where one stored object lies in its file.
struct StoredObject
{
    int fileID;
    int classID;
    size_t start;
    size_t size;
    // The position of its class id in the object table.
    size_t classIDAt;
};

// A file of the folder with its object table, as the tools decode it.
struct DataFile
{
    std::string name;
    Bytes bytes;
    std::vector<StoredObject> objects;
};

std::vector<StoredObject> DecodeObjects(const Bytes& bytes)
{
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    std::string error;
    std::vector<StoredObject> objects;
    if (!DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error) || metadata.wideFileIDs != 0)
        return objects;
    // Header, engine version, platform, type-tree field, id-width flag and
    // object count come before the 20-byte entries.
    const size_t table = 20 + metadata.engineVersion.size() + 1 + 16;
    for (size_t i = 0; i < metadata.objects.size(); ++i)
    {
        const SerializedObjectEntry& entry = metadata.objects[i];
        objects.push_back({entry.fileID, entry.classID, header.dataOffset + static_cast<size_t>(entry.dataStart),
                           static_cast<size_t>(entry.dataSize), table + i * 20 + 16});
    }
    return objects;
}

enum MutationKind
{
    kBitFlips,
    kByteChanges,
    kBoundaryWord,
    kSwappedClassIDs,
    kSelfReference,
    kSharedReference,
    kTruncation,
    kMutationKindCount
};

const char* const kMutationKindNames[kMutationKindCount] = {
    "bit flips", "byte changes", "boundary word", "swapped class ids", "self reference", "shared reference",
    "truncation"};

// Changes one file of the folder in the way of one kind; says what it did.
class Mutator
{
public:
    Mutator(uint32_t seed, std::vector<DataFile>& files) : m_Random(seed), m_Files(files) {}

    std::string Apply(MutationKind kind)
    {
        // Most cases damage the main data file: the managers and the first
        // scene; the others the script assets or the second scene.
        const uint32_t pick = Next(10);
        DataFile& file = m_Files[pick < 7 ? 0 : pick < 9 ? 1 : 2];
        std::string what = file.name + ": ";
        switch (kind)
        {
        case kBitFlips: return what + FlipBits(file);
        case kByteChanges: return what + ChangeBytes(file);
        case kBoundaryWord: return what + PutBoundaryWord(file);
        case kSwappedClassIDs: return what + SwapClassIDs(file);
        case kSelfReference: return what + Redirect(file, true);
        case kSharedReference: return what + Redirect(file, false);
        default: return what + Truncate(file);
        }
    }

private:
    uint32_t Next(uint32_t bound) { return bound == 0 ? 0 : static_cast<uint32_t>(m_Random() % bound); }

    // A position inside one object's data, or anywhere in the file.
    size_t AnyPosition(const DataFile& file, bool objectData)
    {
        if (objectData && !file.objects.empty())
        {
            const StoredObject& object = file.objects[Next(static_cast<uint32_t>(file.objects.size()))];
            if (object.size > 0)
                return object.start + Next(static_cast<uint32_t>(object.size));
        }
        return Next(static_cast<uint32_t>(file.bytes.size()));
    }

    std::string FlipBits(DataFile& file)
    {
        std::string what;
        for (uint32_t i = 0, count = 1 + Next(4); i < count; ++i)
        {
            const size_t at = AnyPosition(file, Next(4) != 0);
            const int bit = static_cast<int>(Next(8));
            file.bytes[at] ^= static_cast<uint8_t>(1 << bit);
            what += "bit " + std::to_string(bit) + " of byte " + std::to_string(at) + "; ";
        }
        return what;
    }

    std::string ChangeBytes(DataFile& file)
    {
        std::string what;
        for (uint32_t i = 0, count = 1 + Next(4); i < count; ++i)
        {
            const size_t at = AnyPosition(file, Next(4) != 0);
            file.bytes[at] = static_cast<uint8_t>(Next(256));
            what += "byte " + std::to_string(at) + " = " + std::to_string(file.bytes[at]) + "; ";
        }
        return what;
    }

    std::string PutBoundaryWord(DataFile& file)
    {
        static const uint32_t kValues[] = {0u,          1u,          2u,          0xFFFFFFFFu, 0x7FFFFFFFu,
                                           0x80000000u, 0x40000000u, 0x0000FFFFu, 0x00010000u, 1000000u,
                                           FloatBits(0.0f), FloatBits(-1.0f), FloatBits(1e30f), FloatBits(-1e30f),
                                           FloatBits(1e-30f), 0x7F800000u, 0xFF800000u, 0x7FC00000u};
        const StoredObject* object = PickObject(file);
        if (object == nullptr || object->size < 4)
            return ChangeBytes(file);
        const size_t at = object->start + 4 * Next(static_cast<uint32_t>(object->size / 4));
        const uint32_t value = kValues[Next(sizeof(kValues) / sizeof(kValues[0]))];
        PutWord(file.bytes, at, value);
        return "word at " + std::to_string(at) + " of object " + std::to_string(object->fileID) + " = " +
               std::to_string(value);
    }

    std::string SwapClassIDs(DataFile& file)
    {
        if (file.objects.size() < 2)
            return ChangeBytes(file);
        const StoredObject& a = file.objects[Next(static_cast<uint32_t>(file.objects.size()))];
        const StoredObject& b = file.objects[Next(static_cast<uint32_t>(file.objects.size()))];
        const int16_t classA = static_cast<int16_t>(a.classID);
        const int16_t classB = static_cast<int16_t>(b.classID);
        memcpy(&file.bytes[a.classIDAt], &classB, 2);
        // Half the cases swap, half give both objects the same class.
        if (Next(2) == 0)
            memcpy(&file.bytes[b.classIDAt], &classA, 2);
        return "class of object " + std::to_string(a.fileID) + " and " + std::to_string(b.fileID);
    }

    // Points a stored reference (a local file index 0 followed by a file id
    // of the file) at its own object, or at another object of the file:
    // one of the same class as the old target when there is one.
    std::string Redirect(DataFile& file, bool self)
    {
        std::vector<std::pair<const StoredObject*, size_t>> references;
        for (const StoredObject& object : file.objects)
            for (size_t at = object.start + 4; at + 4 <= object.start + object.size; at += 4)
                if (GetWord(file.bytes, at - 4) == 0 && FindObject(file, static_cast<int>(GetWord(file.bytes, at))))
                    references.push_back({&object, at});
        if (references.empty())
            return ChangeBytes(file);
        const auto& [owner, at] = references[Next(static_cast<uint32_t>(references.size()))];
        const StoredObject* old = FindObject(file, static_cast<int>(GetWord(file.bytes, at)));
        int target = owner->fileID;
        if (!self)
        {
            std::vector<int> sameClass;
            for (const StoredObject& object : file.objects)
                if (object.classID == old->classID && object.fileID != old->fileID)
                    sameClass.push_back(object.fileID);
            target = !sameClass.empty() ? sameClass[Next(static_cast<uint32_t>(sameClass.size()))]
                                        : file.objects[Next(static_cast<uint32_t>(file.objects.size()))].fileID;
        }
        PutWord(file.bytes, at, static_cast<uint32_t>(target));
        return "reference at " + std::to_string(at) + " in object " + std::to_string(owner->fileID) + " from " +
               std::to_string(old->fileID) + " to " + std::to_string(target);
    }

    std::string Truncate(DataFile& file)
    {
        const size_t size = Next(static_cast<uint32_t>(file.bytes.size()));
        file.bytes.resize(size);
        // Half the cases also claim the new size in the header, so the cut
        // reaches the checks behind the header's.
        const bool claimed = size >= 8 && Next(2) == 0;
        if (claimed)
        {
            const uint32_t big = __builtin_bswap32(static_cast<uint32_t>(size));
            memcpy(&file.bytes[4], &big, 4);
        }
        return "cut to " + std::to_string(size) + (claimed ? " bytes, header claims it" : " bytes");
    }

    const StoredObject* PickObject(const DataFile& file)
    {
        return file.objects.empty() ? nullptr : &file.objects[Next(static_cast<uint32_t>(file.objects.size()))];
    }

    static const StoredObject* FindObject(const DataFile& file, int fileID)
    {
        for (const StoredObject& object : file.objects)
            if (object.fileID == fileID && fileID > 0)
                return &object;
        return nullptr;
    }

    std::mt19937 m_Random;
    std::vector<DataFile>& m_Files;
};

// What a sanitizer or the C++ runtime prints when it stops a program.
bool HasSanitizerReport(const std::string& log)
{
    static const char* const kMarks[] = {"Sanitizer", "runtime error:", "terminate called"};
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](const char* mark) { return log.find(mark) != std::string::npos; });
}

struct CaseResult
{
    int index = 0;
    std::string mutation;
    // Empty when the case passed.
    std::string failure;
    std::string log;
    int exitStatus = -1;
};

class DataMutationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ScopedTempFolder folder;
        {
            ScopedToolEngine engine;
            const std::vector<SceneScript> scripts = {
                {"Rover", "Rover", "Tests", MutationScripts::kAssembly},
                {"LevelChanger", "LevelChanger", "Tests", MutationScripts::kAssembly}};
            ASSERT_EQ("", WriteDataFolder(folder.Path(), scripts));
        }
        // The order matters to the mutator: main data first.
        ms_Files = new std::vector<DataFile>();
        for (const char* name : {"mainData", kFirstSceneAssetsFile, "level1", "vexel default resources"})
        {
            DataFile file{name, ReadBytes(folder / name), {}};
            file.objects = DecodeObjects(file.bytes);
            ms_Files->push_back(std::move(file));
        }
    }

    static void TearDownTestSuite()
    {
        delete ms_Files;
        ms_Files = nullptr;
    }

    // The folder of one case: the generated files with the case's
    // mutation applied.
    static std::string MakeCaseFolder(int index, const std::string& folder)
    {
        std::vector<DataFile> files = *ms_Files;
        std::string mutation;
        if (index >= 0)
        {
            Mutator mutator(kBaseSeed + static_cast<uint32_t>(index), files);
            const MutationKind kind = static_cast<MutationKind>(index % kMutationKindCount);
            mutation = std::string(kMutationKindNames[kind]) + ": " + mutator.Apply(kind);
        }
        std::filesystem::create_directories(folder);
        for (const DataFile& file : files)
            WriteBytes(folder + "/" + file.name, file.bytes);
        return mutation;
    }

    // Runs the player on the folder in a child process whose output goes to
    // the log file; returns the child's id.
    static pid_t StartCase(const std::string& folder, const std::string& logPath)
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
        RuntimeInitialize();
        PlayerRunOptions options;
        options.dataFolder = folder;
        options.batchMode = true;
        options.frames = kFramesPerCase;
        int status = RunPlayer(options, folder);
        RuntimeCleanup();
        // Under a sanitizer, leaks are looked for now; the program's own
        // clean-up at exit is skipped, as it has nothing to do with the case.
        if (__lsan_do_recoverable_leak_check != nullptr && __lsan_do_recoverable_leak_check() != 0)
            status = kLeakExitStatus;
        fflush(stdout);
        fflush(stderr);
        _exit(status);
    }

    // Runs the cases, several at a time, each in its own folder; returns
    // every case's result.
    static std::vector<CaseResult> RunCases(const std::vector<int>& indices)
    {
        struct Slot
        {
            pid_t pid = 0;
            CaseResult result;
            std::chrono::steady_clock::time_point deadline;
            std::string folder;
        };
        ScopedTempFolder work;
        std::vector<Slot> slots(static_cast<size_t>(
            std::max(1, EnvironmentNumber("VEXEL_MUTATION_JOBS", kDefaultParallelCases))));
        std::vector<CaseResult> results;
        int failures = 0;
        size_t next = 0;
        for (;;)
        {
            bool busy = false;
            for (size_t s = 0; s < slots.size(); ++s)
            {
                Slot& slot = slots[s];
                const std::string logPath = work / ("log" + std::to_string(s));
                if (slot.pid != 0)
                {
                    int status = 0;
                    const pid_t done = waitpid(slot.pid, &status, WNOHANG);
                    const bool late = std::chrono::steady_clock::now() > slot.deadline;
                    if (done == 0 && !late)
                    {
                        busy = true;
                        continue;
                    }
                    if (done == 0)
                    {
                        kill(slot.pid, SIGKILL);
                        waitpid(slot.pid, &status, 0);
                        slot.result.failure = "no exit within " + std::to_string(int(kCaseSeconds)) + " s (hang)";
                    }
                    const Bytes log = ReadBytes(logPath);
                    slot.result.log.assign(log.begin(), log.end());
                    if (slot.result.failure.empty())
                    {
                        if (WIFSIGNALED(status))
                            slot.result.failure = "killed by signal " + std::to_string(WTERMSIG(status));
                        else
                        {
                            slot.result.exitStatus = WEXITSTATUS(status);
                            if (slot.result.exitStatus != 0 && slot.result.exitStatus != 1)
                                slot.result.failure = "exit status " + std::to_string(slot.result.exitStatus);
                        }
                    }
                    if (slot.result.failure.empty() && HasSanitizerReport(slot.result.log))
                        slot.result.failure = "sanitizer report";
                    if (!slot.result.failure.empty())
                    {
                        KeepFolder(slot.folder, slot.result.index);
                        ++failures;
                        printf("failed: case %d (%s): %s\n", slot.result.index, slot.result.mutation.c_str(),
                               slot.result.failure.c_str());
                    }
                    results.push_back(slot.result);
                    // Long runs show how far they are.
                    if (results.size() % kProgressEvery == 0)
                        printf("%zu of %zu cases run, %d failed\n", results.size(), indices.size(), failures);
                    fflush(stdout);
                    slot.pid = 0;
                }
                if (next < indices.size())
                {
                    slot.result = CaseResult();
                    slot.result.index = indices[next++];
                    slot.folder = work / ("case" + std::to_string(s));
                    std::filesystem::remove_all(slot.folder);
                    slot.result.mutation = MakeCaseFolder(slot.result.index, slot.folder);
                    slot.deadline = std::chrono::steady_clock::now() +
                                    std::chrono::milliseconds(static_cast<long>(kCaseSeconds * 1000));
                    slot.pid = StartCase(slot.folder, logPath);
                    busy = true;
                }
            }
            if (!busy)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return results;
    }

    static void KeepFolder(const std::string& folder, int index)
    {
        const char* keep = getenv("VEXEL_MUTATION_KEEP");
        if (keep == nullptr || keep[0] == '\0')
            return;
        std::error_code ignored;
        const std::string target = std::string(keep) + "/case" + std::to_string(index);
        std::filesystem::create_directories(target, ignored);
        std::filesystem::copy(folder, target,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              ignored);
    }

    static std::vector<DataFile>* ms_Files;
};

std::vector<DataFile>* DataMutationTest::ms_Files = nullptr;

std::string Tail(const std::string& log, size_t lines)
{
    size_t at = log.size();
    for (size_t i = 0; i <= lines && at != std::string::npos && at > 0; ++i)
        at = log.rfind('\n', at - 1);
    return at == std::string::npos ? log : log.substr(at + 1);
}
}  // namespace

TEST_F(DataMutationTest, UnchangedFolderPlaysCleanly)
{
    const std::vector<CaseResult> results = RunCases({-1});
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ("", results[0].failure) << Tail(results[0].log, 40);
    EXPECT_EQ(0, results[0].exitStatus) << Tail(results[0].log, 40);
    // The scripts ran, one of them changed the level, so frames, a scene's
    // destruction and the second load were all reached.
    EXPECT_NE(std::string::npos, results[0].log.find("Rover: first frame")) << Tail(results[0].log, 40);
    EXPECT_NE(std::string::npos, results[0].log.find("UnloadTime")) << Tail(results[0].log, 40);
}

TEST_F(DataMutationTest, DamagedFoldersNeverCrashHangOrTripASanitizer)
{
    std::vector<int> indices;
    const int only = EnvironmentNumber("VEXEL_MUTATION_CASE", -1);
    if (only >= 0)
        indices.push_back(only);
    else
    {
        const bool sanitized = __lsan_do_recoverable_leak_check != nullptr;
        const int count =
            EnvironmentNumber("VEXEL_MUTATION_CASES", sanitized ? kDefaultSanitizedCaseCount : kDefaultCaseCount);
        for (int i = 0; i < count; ++i)
            indices.push_back(i);
    }

    const std::vector<CaseResult> results = RunCases(indices);
    ASSERT_EQ(indices.size(), results.size());
    int refused = 0;
    int failures = 0;
    for (const CaseResult& result : results)
    {
        refused += result.exitStatus == 1 ? 1 : 0;
        if (result.failure.empty())
            continue;
        // The first few with their output; the lines printed as the cases
        // ended name them all.
        if (++failures <= 10)
            ADD_FAILURE() << "case " << result.index << " (" << result.mutation << "): " << result.failure << "\n"
                          << Tail(result.log, 25);
    }
    EXPECT_EQ(0, failures) << failures << " of " << results.size() << " cases failed";
    printf("%zu cases, %d refused at start-up, %d failed\n", results.size(), refused, failures);
}
