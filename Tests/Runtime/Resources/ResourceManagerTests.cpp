// The resource table: lookups by lower-cased path, entry order, the
// dependency walk, its stored form and type tree, and the built-in
// resource table's registration and lookups by class and name.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Tests/Runtime/Resources/ResourcesTestSupport.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Resources_ResourceManagerTests
{
using namespace resources_test;

namespace
{
typedef std::vector<std::pair<std::string, int>> Entries;
typedef std::vector<std::pair<int, std::vector<int>>> Dependencies;

class ResourceManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterTestAssets(); }

    static std::vector<uint8_t> TableBytes(const Entries& entries, const Dependencies& dependencies)
    {
        StreamBuilder stream;
        stream.Int(static_cast<int32_t>(entries.size()));
        for (const auto& entry : entries)
            stream.String(entry.first).Ptr(entry.second);
        stream.Int(static_cast<int32_t>(dependencies.size()));
        for (const auto& record : dependencies)
        {
            stream.Ptr(record.first).Int(static_cast<int32_t>(record.second.size()));
            for (int id : record.second)
                stream.Ptr(id);
        }
        return stream.bytes;
    }

    ResourceManager& ReadTable(const Entries& entries, const Dependencies& dependencies = {})
    {
        ResourceManager& table = *NewObject<ResourceManager>();
        const std::vector<uint8_t> bytes = TableBytes(entries, dependencies);
        EXPECT_EQ(bytes.size(), ReadObject(bytes, table));
        return table;
    }

    static std::vector<int> IDsInRange(const ResourceManager& table, const std::string& path)
    {
        std::vector<int> ids;
        const ResourceManager::range range = table.GetPathRange(path);
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }

    int FileAsset(int fileID) { return persistentManager.AddFileObject("sharedassets0.assets", fileID, 28); }
    std::vector<int> ReadsSince(size_t start) const
    {
        return std::vector<int>(persistentManager.readCalls.begin() + static_cast<long>(start),
                                persistentManager.readCalls.end());
    }
};

TEST_F(ResourceManagerTest, PathLookupsLowerCaseTheRequestAndMatchKeysExactly)
{
    const ResourceManager& table = ReadTable({{"horses/bay.png", 100},
                                              {"horses/bay.png", 102},
                                              {"horses/bay", 104},
                                              {"UI/Logo.png", 106},
                                              {"sounds/neigh.wav", 108}});
    struct Case
    {
        const char* request;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"horses/bay.png", {100, 102}},
        {"Horses/BAY.PNG", {100, 102}},
        {"horses/bay", {104}},
        {"horses/ba", {}},             // a prefix of a key
        {"horses/bay.jpg", {}},        // another extension
        {"horses/bay.png ", {}},       // trailing space
        {"horses/*", {}},              // no wildcards
        {"UI/Logo.png", {}},           // a key stored in upper case is never found
        {"ui/logo.png", {}},
        {"SOUNDS/NEIGH.WAV", {108}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IDsInRange(table, c.request)) << c.request;
}

TEST_F(ResourceManagerTest, EqualKeysKeepTheirStoredOrderAndReadingReplacesTheTable)
{
    ResourceManager& table = ReadTable({{"a", 10}, {"b", 8}, {"a", 6}, {"a", 12}});
    EXPECT_EQ((std::vector<int>{10, 6, 12}), IDsInRange(table, "a"));

    const std::vector<uint8_t> bytes = TableBytes({{"c", 20}}, {});
    EXPECT_EQ(bytes.size(), ReadObject(bytes, table));
    EXPECT_TRUE(IDsInRange(table, "a").empty());
    EXPECT_EQ(std::vector<int>{20}, IDsInRange(table, "c"));
}

TEST_F(ResourceManagerTest, TableSurvivesAWriteThenReadWithEqualKeysAndDependencies)
{
    ResourceManager& source =
        ReadTable({{"x", 4}, {"x", 2}, {"y", 6}}, {{30, {32, 34}}, {10, {}}, {20, {22}}});
    ResourceManager& copy = *NewObject<ResourceManager>();
    WriteThenRead(source, copy);
    EXPECT_EQ((std::vector<int>{4, 2}), IDsInRange(copy, "x"));
    ASSERT_EQ(3u, copy.GetDependentAssets().size());
    // Records come back sorted by object id.
    EXPECT_EQ(10, copy.GetDependentAssets()[0].m_Object.GetInstanceID());
    EXPECT_EQ(20, copy.GetDependentAssets()[1].m_Object.GetInstanceID());
    EXPECT_EQ(30, copy.GetDependentAssets()[2].m_Object.GetInstanceID());
    EXPECT_EQ(34, copy.GetDependentAssets()[2].m_Dependencies[1].GetInstanceID());
}

TEST_F(ResourceManagerTest, TypeTreeNamesTheContainerAndDependencyRecords)
{
    ResourceManager& table = *NewObject<ResourceManager>();
    const TypeTree tree = GenerateRootedTypeTree(table, "ResourceManager");
    EXPECT_EQ("map", TypeAt(tree, "m_Container"));
    EXPECT_EQ("pair", TypeAt(tree, "m_Container.Array.data"));
    EXPECT_EQ("string", TypeAt(tree, "m_Container.Array.data.first"));
    EXPECT_EQ("PPtr<Object>", TypeAt(tree, "m_Container.Array.data.second"));
    EXPECT_EQ("vector", TypeAt(tree, "m_DependentAssets"));
    EXPECT_EQ("ResourceManager_Dependency", TypeAt(tree, "m_DependentAssets.Array.data"));
    EXPECT_EQ("PPtr<Object>", TypeAt(tree, "m_DependentAssets.Array.data.m_Object"));
    EXPECT_EQ("vector", TypeAt(tree, "m_DependentAssets.Array.data.m_Dependencies"));
}

TEST_F(ResourceManagerTest, RegisteredUnderItsNameAndIgnoredByDependencyTracking)
{
    EXPECT_EQ(147, Object::StringToClassID("ResourceManager"));
    EXPECT_EQ(6, Object::GetSuperClassID(147));
    ResourceManager& table = *NewObject<ResourceManager>();
    EXPECT_TRUE(table.ShouldIgnoreInGarbageDependencyTracking());
    EXPECT_TRUE(table.GetContainer().empty());
    EXPECT_TRUE(table.GetDependentAssets().empty());
}

TEST_F(ResourceManagerTest, PreloadDependenciesLoadsEachListedObjectDepthFirstOnce)
{
    const int root = FileAsset(1), a = FileAsset(2), b = FileAsset(3), c = FileAsset(4), d = FileAsset(5);
    const int lone = FileAsset(6);
    // root -> a, b; a -> c, a (itself), root (cycle); b -> c, d; stored out of
    // id order so the read must sort them.
    const Dependencies records = {{b, {c, d}}, {root, {a, b}}, {a, {c, a, root}}};

    struct Case
    {
        int start;
        std::vector<int> reads;
    };
    const Case cases[] = {
        {lone, {}},        // no record: nothing loaded
        {d, {}},           // listed as a dependency but without its own record
        {b, {c, d}},
        // root is resolved again as a's dependency, but not walked again.
        {root, {a, c, root, b, d}},
    };
    for (const Case& c : cases)
    {
        DestroyAllObjects();
        ResourceManager& table = ReadTable({}, records);
        const size_t start = persistentManager.readCalls.size();
        table.PreloadDependencies(c.start);
        EXPECT_EQ(c.reads, ReadsSince(start)) << c.start;
        for (int id : c.reads)
            EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(id)) << id;
    }
}

TEST_F(ResourceManagerTest, PreloadDependenciesOfTwoObjectsListingEachOtherEnds)
{
    const int a = FileAsset(1), b = FileAsset(2);
    ResourceManager& table = ReadTable({}, {{a, {b}}, {b, {a}}});
    const size_t start = persistentManager.readCalls.size();
    table.PreloadDependencies(a);
    EXPECT_EQ((std::vector<int>{b, a}), ReadsSince(start));
}

TEST_F(ResourceManagerTest, PreloadDependenciesWalksAChainLongerThanAStackWouldHold)
{
    // Each record lists the next id; nothing is loadable, so only the walk
    // itself is exercised.
    const int kLength = 200000;
    Dependencies chain;
    for (int i = 0; i < kLength; ++i)
        chain.push_back({1000 + 2 * i, {1000 + 2 * (i + 1)}});
    ResourceManager& table = ReadTable({}, chain);
    table.PreloadDependencies(1000);
    EXPECT_EQ(static_cast<size_t>(kLength), persistentManager.readCalls.size());
}

TEST_F(ResourceManagerTest, GetResourceManagerIsTheManagerOfSlot12)
{
    ResourceManager& table = *NewObject<ResourceManager>();
    SetManagerPtrInContext(ManagerContext::kResourceManager, &table);
    EXPECT_EQ(&table, &GetResourceManager());
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
}

// --- built-in resources ---

class BuiltinResourceTest : public ResourceManagerTest
{
protected:
    static constexpr const char* kPath = "Library/vexel default resources";
    int BuiltinFile(int fileID, int classID) { return persistentManager.AddFileObject(kPath, fileID, classID); }
};

TEST_F(BuiltinResourceTest, RegistersTheShippedTableSortedByNameThenClass)
{
    BuiltinResourceManager manager;
    manager.InitializeResources();
    EXPECT_EQ("Library/vexel default resources", manager.GetResourcePath());
    const std::vector<BuiltinResourceManager::Resource>& table = manager.GetResources();
    EXPECT_EQ(70u, table.size());
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_TRUE(table[i - 1] < table[i]) << table[i - 1].name << " / " << table[i].name;

    struct Case
    {
        const char* name;
        int classID;  // -1: the class is not registered in this test
        int fileID;
    };
    const Case cases[] = {
        {"Internal-ErrorShader.shader", 48, 17},
        {"Soft.psd", 28, 10001},
        {"Arial.ttf", 128, 10102},
        {"Arial.ttf", 28, 10103},
        {"Arial.ttf", 21, 10100},  // Material
        {"Cube.fbx", 43, 10202},   // Mesh
        {"GameSkin/box.png", 28, 11001},
        {"GameSkin/slidert humb hover.png", 28, 11012},
        {"GameSkin/textfield hover.png", 28, 11026},
        {"GUISkin", 115, 12001},   // MonoScript
    };
    for (const Case& c : cases)
    {
        bool found = false;
        for (const BuiltinResourceManager::Resource& resource : table)
            if (std::string(resource.name) == c.name && resource.classID == c.classID)
            {
                found = true;
                EXPECT_EQ(c.fileID, resource.fileID) << c.name;
                // The id was reserved for (path, file id) without loading.
                EXPECT_EQ(persistentManager.GetInstanceIDFromPathAndFileID(kPath, c.fileID),
                          resource.cachedInstanceID);
            }
        EXPECT_TRUE(found) << c.name << " " << c.classID;
    }
    EXPECT_TRUE(persistentManager.readCalls.empty());
}

TEST_F(BuiltinResourceTest, LookupsMatchNameAndClassExactly)
{
    const int font = BuiltinFile(10102, Font::kClassID);
    const int fontTexture = BuiltinFile(10103, Texture2D::kClassID);
    const int error = BuiltinFile(17, Shader::kClassID);
    BuiltinResourceManager manager;
    manager.InitializeResources();

    struct Case
    {
        int classID;
        const char* name;
        int expected;  // 0: null
    };
    const Case cases[] = {
        {Font::kClassID, "Arial.ttf", font},
        {Texture2D::kClassID, "Arial.ttf", fontTexture},
        {Shader::kClassID, "Arial.ttf", 0},               // no record of that class
        {Shader::kClassID, "Internal-ErrorShader.shader", error},
        {Shader::kClassID, "internal-errorshader.shader", 0},  // case matters here
        {Shader::kClassID, "Internal-ErrorShader", 0},
        {Texture2D::kClassID, "Nothing.png", 0},
    };
    ScopedLogCapture log;
    for (const Case& c : cases)
    {
        Object* object = manager.GetResource(c.classID, c.name);
        EXPECT_EQ(c.expected, object != nullptr ? object->GetInstanceID() : 0) << c.name << " " << c.classID;
    }
    EXPECT_TRUE(log.lines.empty()) << "misses are silent";
}

TEST_F(BuiltinResourceTest, RecordWhoseObjectIsMissingOrOfAnotherClassIsAnError)
{
    // Soft.psd is stored as a font; the error shader is not in the file.
    BuiltinFile(10001, Font::kClassID);
    BuiltinResourceManager manager;
    manager.InitializeResources();
    ScopedLogCapture log;
    EXPECT_EQ(nullptr, manager.GetResource(Texture2D::kClassID, "Soft.psd"));
    EXPECT_EQ(nullptr, manager.GetResource(Shader::kClassID, "Internal-ErrorShader.shader"));
    EXPECT_EQ(1, log.Count("The resource Soft.psd could not be loaded from the resource file!"));
    EXPECT_EQ(1, log.Count("The resource Internal-ErrorShader.shader could not be loaded from the resource file!"));
}

TEST_F(BuiltinResourceTest, LookupsBeforeInitializationFindNothingSilently)
{
    BuiltinFile(10102, Font::kClassID);
    BuiltinResourceManager manager;
    ScopedLogCapture log;
    EXPECT_EQ(nullptr, manager.GetResource(Font::kClassID, "Arial.ttf"));
    EXPECT_EQ(nullptr, manager.GetResource(Shader::kClassID, "Internal-ErrorShader.shader"));
    EXPECT_TRUE(log.lines.empty());
}
}  // namespace
}  // namespace file_Runtime_Resources_ResourceManagerTests
