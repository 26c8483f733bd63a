// Asset bundles: the stored layout, round trips and type tree, lookups by
// lower-cased name with the type test and the game-object component
// fallback, and the preload runs each match loads.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Runtime/Resources/ResourcesTestSupport.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Resources_AssetBundleTests
{
using namespace resources_test;

namespace
{
// Tests bundles made in two ways: from bytes laid out by hand, where a Record is one stored
// container entry, and from fields filled in memory and then written out. A lookup by name walks
// the entries under the key, tests each asset or its components for the wanted class, and loads
// the preload run of the entry that matched. The runs are observed through the list of reads kept
// by persistentManager, which the tests share with the loader. An object already in memory is not
// read again, so preloaded assets have to be destroyed before another lookup is measured.
struct Record
{
    const char* key;
    int preloadIndex;
    int preloadSize;
    int asset;
};

class AssetBundleTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterTestAssets(); }

    // The stored form of a bundle named "horses" without compatibility data.
    static std::vector<uint8_t> BundleBytes(const std::vector<int>& preloadTable, const std::vector<Record>& records,
                                            Record main, uint32_t runtimeCompatibility)
    {
        // The writes follow the order in which the bundle reads its fields, and each list is
        // preceded by its count. Moving one line shifts everything after it, and the size check in
        // ReadBundle or the values would no longer agree.
        StreamBuilder stream;
        stream.String("horses");
        stream.Int(static_cast<int32_t>(preloadTable.size()));
        for (int id : preloadTable)
            stream.Ptr(id);
        stream.Int(static_cast<int32_t>(records.size()));
        for (const Record& record : records)
            stream.String(record.key).Int(record.preloadIndex).Int(record.preloadSize).Ptr(record.asset);
        stream.Int(main.preloadIndex).Int(main.preloadSize).Ptr(main.asset);
        // The two zeros are the counts of the empty script and class compatibility lists.
        stream.Int(0).Int(0).UInt(runtimeCompatibility);
        return stream.bytes;
    }

    // Reads hand-made bytes into a new bundle, with an empty main asset and a runtime
    // compatibility of 1. The reader has to consume exactly as many bytes as were built, so a
    // layout that differs from BundleBytes shows up here and not as odd values later. The check is
    // an EXPECT because ASSERT cannot be used in a function that returns a value.
    AssetBundle& ReadBundle(const std::vector<int>& preloadTable, const std::vector<Record>& records)
    {
        AssetBundle& bundle = *NewObject<AssetBundle>();
        const std::vector<uint8_t> bytes = BundleBytes(preloadTable, records, {"", 0, 0, 0}, 1);
        EXPECT_EQ(bytes.size(), ReadObject(bytes, bundle));
        return bundle;
    }

    // Registers a texture under a file id in the file "bundle" and returns its instance id without
    // loading it. The first load of that id then appears in readCalls.
    int FileAsset(int fileID) { return persistentManager.AddFileObject("bundle", fileID, Texture2D::kClassID); }

    // Notes the length of the read list, runs the action and returns only what was appended. The
    // order of the reads is kept, so callers check the sequence as well as the set.
    std::vector<int> ReadsDuring(const std::function<void()>& action)
    {
        const size_t start = persistentManager.readCalls.size();
        action();
        return std::vector<int>(persistentManager.readCalls.begin() + static_cast<long>(start),
                                persistentManager.readCalls.end());
    }

    // Finds objects by id without loading them, so an id that is not in memory gives null and is
    // skipped. This lets it run before the first case, when nothing has been loaded yet.
    static void DestroyPreloaded(const std::vector<int>& ids)
    {
        for (int id : ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
    }

    // A game object holding a transform-less mesh filter.
    Vexel::GameObject& GameObjectWithMeshFilter(MeshFilter** filter)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        *filter = NewObject<MeshFilter>();
        Vexel::GameObject::AddComponentInternal(go, **filter);
        return go;
    }
};

// Each case checks the object returned and the exact reads it caused. A lookup that finds the
// right object but loads the run of another record therefore fails too.
TEST_F(AssetBundleTest, LookupsByNameAndTypeWithTheComponentFallback)
{
    // The assets that the records point to are made in memory, so fetching them adds no reads;
    // only the file assets p0 to p3 can appear in the list.
    Texture2D& texture = *NewObject<Texture2D>();
    MeshFilter* filter = nullptr;
    Vexel::GameObject& go = GameObjectWithMeshFilter(&filter);
    MeshFilter* otherFilter = nullptr;
    Vexel::GameObject& prefab = GameObjectWithMeshFilter(&otherFilter);
    // The ids sit in the preload table at the index in their name, so a run of index 2 and size 2
    // covers p2 and p3.
    const int p0 = FileAsset(10), p1 = FileAsset(11), p2 = FileAsset(12), p3 = FileAsset(13);
    // Two records under one path: a texture (run 0..1), then a game object
    // (run 2..3).
    const AssetBundle& bundle = ReadBundle({p0, p1, p2, p3}, {{"horses/bay.png", 0, 2, texture.GetInstanceID()},
                                                              {"horses/bay.png", 2, 2, go.GetInstanceID()},
                                                              {"prefabs/stable", 3, 0, prefab.GetInstanceID()}});
    struct Case
    {
        const char* name;
        int classID;
        Object* expected;
        std::vector<int> preloads;
    };
    // A font finds two records by name but none by type, and no run is loaded for a record that
    // failed the type test. Keys must match over their whole length, so both a shorter and a
    // longer name miss.
    const Case cases[] = {
        {"horses/bay.png", Texture2D::kClassID, &texture, {p0, p1}},
        {"Horses/BAY.png", Texture2D::kClassID, &texture, {p0, p1}},
        // Only the second record's run is loaded for its component.
        {"horses/bay.png", MeshFilter::kClassID, filter, {p2, p3}},
        // The game object itself matches: returned, no component search.
        {"horses/bay.png", Vexel::GameObject::kClassID, &go, {p2, p3}},
        {"horses/bay.png", Font::kClassID, nullptr, {}},
        {"horses/bay", Texture2D::kClassID, nullptr, {}},  // a prefix of a key
        {"horses/bay.png.meta", Texture2D::kClassID, nullptr, {}},
        {"prefabs/stable", MeshFilter::kClassID, otherFilter, {}},  // preload size 0
        {"nothing", Texture2D::kClassID, nullptr, {}},
    };
    ScopedLogCapture log;
    for (const Case& c : cases)
    {
        // Without this, p0 and p1 from the first case would still be in memory in the second, and
        // its list of reads would be empty.
        DestroyPreloaded({p0, p1, p2, p3});
        Object* found = nullptr;
        const std::vector<int> reads =
            ReadsDuring([&] { found = LoadNamedObjectFromAssetBundle(bundle, c.name, MatchesClassID(c.classID)); });
        EXPECT_EQ(c.expected, found) << c.name << " " << c.classID;
        EXPECT_EQ(c.preloads, reads) << c.name << " " << c.classID;
    }
    // A name or type that is not found is a normal answer, so the misses above must not log
    // anything.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AssetBundleTest, StoredLayoutReadsBackAndWritesTheSameBytes)
{
    // A different number is used for nearly every value, so a field read from the wrong place is
    // noticed. The pointers 40 to 50 come back as instance ids unchanged, since this direct read
    // involves no file to map them.
    StreamBuilder stream;
    stream.String("horses");
    stream.Int(2).Ptr(40).Ptr(42);
    stream.Int(3);
    stream.String("a").Int(0).Int(2).Ptr(46);
    // Two records share the key "b" and differ in asset, 44 before 48, to make their order
    // visible.
    stream.String("b").Int(1).Int(1).Ptr(44);
    stream.String("b").Int(0).Int(0).Ptr(48);
    stream.Int(0).Int(1).Ptr(50);
    // One script entry: three strings, the second being the namespace, and then its hash.
    stream.Int(1).String("HorseBrain").String("Stable.AI").String("Game.dll").UInt(0xDEADBEEF);
    // A count of 2 followed by the pairs (28, 7) and (114, 9), each a class id and its hash.
    stream.Int(2).Int(28).UInt(7).Int(114).UInt(9);
    // A new bundle starts with 1 here, so a 0 after reading proves that the stored value replaced
    // the default.
    stream.UInt(0);

    AssetBundle& bundle = *NewObject<AssetBundle>();
    ASSERT_EQ(stream.bytes.size(), ReadObject(stream.bytes, bundle));
    EXPECT_STREQ("horses", bundle.GetName());
    EXPECT_EQ(2u, bundle.m_PreloadTable.size());
    EXPECT_EQ(42, bundle.m_PreloadTable[1].GetInstanceID());
    // Checked with ASSERT because the iterator below is moved through three records without
    // testing for the end.
    ASSERT_EQ(3u, bundle.m_Container.size());
    auto it = bundle.m_Container.begin();
    EXPECT_EQ("a", it->first);
    EXPECT_EQ(46, it->second.asset.GetInstanceID());
    EXPECT_EQ(2, it->second.preloadSize);
    ++it;
    // Equal keys keep their file order.
    EXPECT_EQ(44, it->second.asset.GetInstanceID());
    EXPECT_EQ(48, (++it)->second.asset.GetInstanceID());
    EXPECT_EQ(50, bundle.m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(1, bundle.m_MainAsset.preloadSize);
    ASSERT_EQ(1u, bundle.m_ScriptCompatibility.size());
    EXPECT_EQ("Stable.AI", bundle.m_ScriptCompatibility[0].nameSpace);
    EXPECT_EQ(0xDEADBEEFu, bundle.m_ScriptCompatibility[0].hash);
    ASSERT_EQ(2u, bundle.m_ClassCompatibility.size());
    EXPECT_EQ(114, bundle.m_ClassCompatibility[1].first);
    EXPECT_EQ(9u, bundle.m_ClassCompatibility[1].second);
    // Stored 0 stays 0.
    EXPECT_EQ(0u, bundle.m_RuntimeCompatibility);

    AssetBundle& copy = *NewObject<AssetBundle>();
    // Writing what was read has to give the input byte for byte, which covers fields with no check
    // of their own above, such as the first script string.
    EXPECT_EQ(stream.bytes, WriteThenRead(bundle, copy));
}

TEST_F(AssetBundleTest, NewBundleHasCompatibilityOneHideFlagsFourAndIsIgnoredByTracking)
{
    // Stored files name classes by these numbers, so a change to them would leave existing bundles
    // unreadable.
    EXPECT_EQ(142, Object::StringToClassID("AssetBundle"));
    EXPECT_EQ(130, Object::GetSuperClassID(142));
    AssetBundle& bundle = *NewObject<AssetBundle>();
    EXPECT_EQ(1u, bundle.m_RuntimeCompatibility);
    EXPECT_EQ(4, bundle.GetHideFlags());
    EXPECT_TRUE(bundle.ShouldIgnoreInGarbageDependencyTracking());
    EXPECT_TRUE(bundle.m_Container.empty());
    // With size 0 the main asset of a new bundle has an empty preload run, whatever its index.
    EXPECT_EQ(0, bundle.m_MainAsset.preloadIndex);
    EXPECT_EQ(0, bundle.m_MainAsset.preloadSize);
    EXPECT_TRUE(bundle.m_MainAsset.asset.IsNull());
}

TEST_F(AssetBundleTest, TypeTreeDescribesRecordsAndCompatibilityData)
{
    AssetBundle& bundle = *NewObject<AssetBundle>();
    const TypeTree tree = GenerateRootedTypeTree(bundle, "AssetBundle");
    struct Case
    {
        const char* path;
        const char* type;
    };
    // A path is the chain of field names from the root. "Array.data" steps into one element of a
    // vector or map, and the element of a map is a pair with first and second.
    const Case cases[] = {
        {"m_Name", "string"},
        {"m_PreloadTable", "vector"},
        {"m_PreloadTable.Array.data", "PPtr<Object>"},
        {"m_Container", "map"},
        {"m_Container.Array.data", "pair"},
        {"m_Container.Array.data.first", "string"},
        {"m_Container.Array.data.second", "AssetInfo"},
        {"m_Container.Array.data.second.preloadIndex", "int"},
        {"m_Container.Array.data.second.preloadSize", "int"},
        {"m_Container.Array.data.second.asset", "PPtr<Object>"},
        {"m_MainAsset", "AssetInfo"},
        {"m_ScriptCompatibility.Array.data", "AssetBundleScriptInfo"},
        {"m_ScriptCompatibility.Array.data.assemblyName", "string"},
        {"m_ScriptCompatibility.Array.data.hash", "unsigned int"},
        {"m_ClassCompatibility.Array.data", "pair"},
        {"m_ClassCompatibility.Array.data.first", "int"},
        {"m_ClassCompatibility.Array.data.second", "unsigned int"},
        {"m_RuntimeCompatibility", "unsigned int"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, TypeAt(tree, c.path)) << c.path;
    EXPECT_EQ(3, tree.m_Version);
}

TEST_F(AssetBundleTest, PreloadRunsReachingOutsideTheTableAreClipped)
{
    // The bundle has a table but no records, since ForcePreload is given the run directly.
    const int p0 = FileAsset(10), p1 = FileAsset(11);
    AssetBundle& bundle = ReadBundle({p0, p1}, {});
    struct Case
    {
        int index, size;
        std::vector<int> reads;
        bool reported;
    };
    // With two entries in the table, index 1 and size 5 leave only entry 1, and index -3 and size
    // 4 cover -3 to 0 and leave entry 0. In the case with 0x7FFFFFFF twice the end of the run does
    // not fit in 32 bits and must not wrap into the table. An empty run is in order and is not
    // reported; a run that was cut is, even when nothing of it remains.
    const Case cases[] = {
        {0, 2, {p0, p1}, false},
        {1, 5, {p1}, true},
        {-3, 4, {p0}, true},
        {2, 1, {}, true},
        {0x7FFFFFFF, 0x7FFFFFFF, {}, true},
        {-0x7FFFFFFF, 2, {}, true},
        {1, 0, {}, false},
    };
    for (const Case& c : cases)
    {
        DestroyPreloaded({p0, p1});
        // A new capture for each case ties the report to that case alone.
        ScopedLogCapture log;
        AssetBundle::AssetInfo info;
        info.preloadIndex = c.index;
        info.preloadSize = c.size;
        EXPECT_EQ(c.reads, ReadsDuring([&] { ForcePreload(bundle, info); })) << c.index << "+" << c.size;
        EXPECT_EQ(c.reported, !log.lines.empty()) << c.index << "+" << c.size;
    }
}

TEST_F(AssetBundleTest, RecordsWhoseAssetCannotLoadAreSkipped)
{
    // The id is known to the persistent manager, but reading it fails, so its record points to an
    // object that never appears.
    const int missing = FileAsset(20);
    persistentManager.MakeUnreadable(missing);
    Texture2D& texture = *NewObject<Texture2D>();
    // Three records share the key: an unreadable asset, a null pointer and a usable texture. A
    // failure has to move the search on to the next equal key, not end it.
    const AssetBundle& bundle =
        ReadBundle({}, {{"bay", 0, 0, missing}, {"bay", 0, 0, 0}, {"bay", 0, 0, texture.GetInstanceID()}});
    EXPECT_EQ(&texture, LoadNamedObjectFromAssetBundle(bundle, "BAY", MatchesClassID(Texture2D::kClassID)));
}
TEST_F(AssetBundleTest, BundleStoredInASerializedFileReadsBackWithItsRecordsInOrder)
{
    // The bundle and its assets live in one file; pointers are stored as
    // file ids there and become instance ids again on reading.
    persistentManager.SetActiveFile("bundle");
    // File id 1 is left for the bundle itself, which is stored under it below.
    const int texture = FileAsset(2), saddle = FileAsset(3), extra = FileAsset(4);
    AssetBundle& source = *NewObject<AssetBundle>();
    source.SetName("stable");
    // Table entry 0 is extra and entry 1 is saddle, so a run of index 1 and size 1 loads saddle
    // alone.
    source.m_PreloadTable = {PPtr<Object>(extra), PPtr<Object>(saddle)};
    // The horse records go in before "gear/saddle", so the order checked after reading shows
    // sorting by key, with equal keys left in the order of insertion.
    source.m_Container.insert({"horses/bay.png", {0, 1, PPtr<Object>(texture)}});
    source.m_Container.insert({"horses/bay.png", {1, 1, PPtr<Object>(saddle)}});
    source.m_Container.insert({"gear/saddle", {1, 1, PPtr<Object>(saddle)}});
    source.m_MainAsset = {0, 2, PPtr<Object>(texture)};
    source.m_ClassCompatibility = {{28, 3u}};

    SerializedFileLayout layout;
    layout.objects.push_back({1, AssetBundle::kClassID, WriteObject(source, kReadFromSerializedFile)});
    const std::vector<uint8_t> bytes = layout.Build();
    // The blocks are declared before the file and are therefore destroyed after it, so the
    // pointers handed over stay valid for the whole life of the file.
    MemoryBlocks blocks(bytes, kMemoryBlockFileBlockSize);
    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemoryBlocks("bundle", blocks.Pointers(), blocks.BlockCount(), blocks.Length(), 0, 0));
    Object* object = nullptr;
    file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
    // The cast below is unchecked, so the type is asserted first; this also stops the test when no
    // object was made.
    ASSERT_TRUE(IsDerivedFromClass<AssetBundle>(object));
    const AssetBundle& bundle = *static_cast<AssetBundle*>(object);

    EXPECT_STREQ("stable", bundle.GetName());
    ASSERT_EQ(2u, bundle.m_PreloadTable.size());
    EXPECT_EQ(extra, bundle.m_PreloadTable[0].GetInstanceID());
    std::vector<std::pair<std::string, int>> records;
    for (const auto& record : bundle.m_Container)
        records.push_back({record.first, record.second.asset.GetInstanceID()});
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                  {"gear/saddle", saddle}, {"horses/bay.png", texture}, {"horses/bay.png", saddle}}),
              records);
    EXPECT_EQ(texture, bundle.m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(2, bundle.m_MainAsset.preloadSize);
    ASSERT_EQ(1u, bundle.m_ClassCompatibility.size());
    EXPECT_EQ(3u, bundle.m_ClassCompatibility[0].second);
    EXPECT_EQ(1u, bundle.m_RuntimeCompatibility);

    // The run of this record is table entry 1, saddle, which is also its asset. One read serves
    // both, and neither extra nor texture is loaded.
    const std::vector<int> reads = ReadsDuring(
        [&] { EXPECT_NE(nullptr, LoadNamedObjectFromAssetBundle(bundle, "Gear/Saddle", MatchesClassID(28))); });
    EXPECT_EQ((std::vector<int>{saddle}), reads);
}
}  // namespace
}  // namespace file_Runtime_Resources_AssetBundleTests
