// The data builder's files read back through the player's path: a scene of
// game objects and transforms written to a real file and read through the
// path-name persistent manager and persistent pointers, field by field; the
// layout promises checked on the bytes (16-aligned objects, dense ascending
// ids, exact path case); references across files; refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"

using Vexel::GameObject;

namespace
{
struct SceneNodeRow
{
    const char* name;
    int parent;  // index into the table, -1 for a root
    SceneNodePose pose;
};

const SceneNodeRow kScene[] = {
    {"Root", -1, {Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)}},
    {"Left", 0, {Vector3f(-1, 0, 0.5f), Quaternionf(0, 0.38268343f, 0, 0.92387953f), Vector3f(2, 2, 2)}},
    {"Right", 0, {Vector3f(4, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 0.5f, 3)}},
    {"LeftChild", 1, {Vector3f(0, 1, 0), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(1, 1, 1)}},
    {"Second root", -1, {Vector3f(0, -7.25f, 100), Quaternionf(0, 0, 0.70710677f, 0.70710677f), Vector3f(3, 3, 3)}},
};
constexpr int kNodeCount = sizeof(kScene) / sizeof(kScene[0]);

void ExpectEqual(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
    EXPECT_EQ(expected.z, actual.z) << what;
}

void ExpectEqual(const Quaternionf& expected, const Quaternionf& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
    EXPECT_EQ(expected.w, actual.w);
}

class DataFileBuilderTest : public DataBuilderTest
{
protected:
    // Builds the scene of kScene and adds it to the builder; records the
    // file ids of each node's game object and transform.
    void AddScene(DataFileBuilder& builder)
    {
        std::vector<GameObject*> nodes;
        for (const SceneNodeRow& row : kScene)
        {
            Transform* parent = row.parent < 0 ? nullptr : &TransformOf(*nodes[row.parent]);
            nodes.push_back(&CreateSceneNode(row.name, parent, row.pose));
        }
        for (int i = 0; i < kNodeCount; ++i)
        {
            if (kScene[i].parent < 0)
            {
                AddHierarchy(builder, *nodes[i]);
                roots.push_back(nodes[i]);
            }
        }
        for (GameObject* node : nodes)
        {
            gameObjectIDs.push_back(builder.GetFileID(*node));
            Transform& transform = TransformOf(*node);
            transformIDs.push_back(builder.GetFileID(transform));
            // What was written, bit for bit (setting a rotation normalises it).
            written.push_back(
                {transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale()});
        }
    }

    void DestroyScene()
    {
        for (GameObject* root : roots)
            DestroyHierarchy(*root);
        roots.clear();
    }

    std::vector<GameObject*> roots;
    std::vector<int> gameObjectIDs;
    std::vector<int> transformIDs;
    std::vector<SceneNodePose> written;
};
}

TEST_F(DataFileBuilderTest, SceneRoundTripsThroughThePersistentManager)
{
    DataFileBuilder builder;
    AddScene(builder);
    ASSERT_EQ("", builder.WriteFile(folder / "level1"));
    DestroyScene();

    StartReading();
    ScopedLogCapture log;
    for (int i = 0; i < kNodeCount; ++i)
    {
        SCOPED_TRACE(kScene[i].name);
        GameObject* gameObject = Load<GameObject>("level1", gameObjectIDs[i]);
        Transform* transform = Load<Transform>("level1", transformIDs[i]);
        ASSERT_NE(nullptr, gameObject);
        ASSERT_NE(nullptr, transform);
        EXPECT_STREQ(kScene[i].name, gameObject->GetName());
        EXPECT_TRUE(gameObject->IsSelfActive());
        EXPECT_EQ(0, gameObject->GetLayer());
        EXPECT_EQ(0, gameObject->GetTag());
        ASSERT_EQ(1, gameObject->GetComponentCount());
        EXPECT_EQ(Transform::kClassID, gameObject->GetComponentClassIDAtIndex(0));
        EXPECT_EQ(transform, gameObject->GetComponentPtrAtIndex(0));
        EXPECT_EQ(gameObject, transform->GetGameObjectPtr());

        ExpectEqual(written[i].position, transform->GetLocalPosition(), "position");
        ExpectEqual(written[i].rotation, transform->GetLocalRotation());
        ExpectEqual(written[i].scale, transform->GetLocalScale(), "scale");
        EXPECT_NEAR(kScene[i].pose.rotation.y, transform->GetLocalRotation().y, 1e-6f);

        const int parent = kScene[i].parent;
        EXPECT_EQ(parent < 0 ? nullptr : Load<Transform>("level1", transformIDs[parent]), transform->GetParent());
        std::vector<Transform*> expectedChildren;
        for (int child = 0; child < kNodeCount; ++child)
            if (kScene[child].parent == i)
                expectedChildren.push_back(Load<Transform>("level1", transformIDs[child]));
        ASSERT_EQ(static_cast<int>(expectedChildren.size()), transform->GetChildrenCount());
        for (size_t child = 0; child < expectedChildren.size(); ++child)
            EXPECT_EQ(expectedChildren[child], transform->GetChild(static_cast<int>(child)));
    }
    EXPECT_EQ(0, log.Count("Mismatched serialization")) << "an object's data size differs from what its class reads";
    EXPECT_EQ(0, log.Count("corrupted"));
}

TEST_F(DataFileBuilderTest, ObjectsStartSixteenAlignedWithDenseAscendingIds)
{
    DataFileBuilder builder;
    AddScene(builder);
    const std::string path = folder / "level1";
    ASSERT_EQ("", builder.WriteFile(path));

    // Game object, transform, then the children's, depth first.
    EXPECT_EQ((std::vector<int>{1, 3, 7, 5, 9}), gameObjectIDs);
    EXPECT_EQ((std::vector<int>{2, 4, 8, 6, 10}), transformIDs);

    SerializedFile file;
    ResourceImageGroup images;
    ASSERT_TRUE(file.InitializeRead(path, images, 7168, 2, 0));
    const SerializedFile::ObjectMap& table = file.GetObjectTable();
    ASSERT_EQ(static_cast<size_t>(2 * kNodeCount), table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(static_cast<int>(i + 1), table[i].first);
        EXPECT_EQ(0, table[i].second.byteStart % 16) << "object " << table[i].first;
        EXPECT_GT(table[i].second.byteSize, 0);
        EXPECT_EQ(i % 2 == 0 ? GameObject::kClassID : Transform::kClassID, table[i].second.classID);
    }

    // The header's own fields, big-endian, agree with the file.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(builder.Build(bytes, error)) << error;
    ASSERT_EQ(std::filesystem::file_size(path), bytes.size());
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    ASSERT_TRUE(DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error)) << error;
    EXPECT_EQ(bytes.size(), header.fileSize);
    EXPECT_EQ(9u, header.version);
    EXPECT_EQ(0u, header.dataOffset % 16);
    EXPECT_GE(header.dataOffset, 20 + header.metadataSize);
    EXPECT_EQ(uint8_t(0), bytes[16]);
    EXPECT_EQ(9, metadata.targetPlatform);
    EXPECT_EQ(0, metadata.typeTreeField);
}

TEST_F(DataFileBuilderTest, FixedFileIdsAreKeptInAscendingOrderAndDenseOnesFollowTheHighest)
{
    LinkedTestAsset& a = NewAsset("a", 1);
    LinkedTestAsset& b = NewAsset("b", 2);
    LinkedTestAsset& c = NewAsset("c", 3);
    LinkedTestAsset& d = NewAsset("d", 4);
    c.m_Link = &d;
    DataFileBuilder builder;
    EXPECT_EQ(1, builder.AddObject(a));
    EXPECT_EQ(10, builder.AddObject(b, 10));
    EXPECT_EQ(11, builder.AddObject(c));
    EXPECT_EQ(5, builder.AddObject(d, 5));
    ASSERT_EQ("", builder.WriteFile(folder / "fixed.assets"));

    StartReading();
    SerializedFile file;
    ResourceImageGroup images;
    ASSERT_TRUE(file.InitializeRead(folder / "fixed.assets", images, 7168, 2, 0));
    std::vector<int> ids;
    for (const auto& entry : file.GetObjectTable())
        ids.push_back(entry.first);
    EXPECT_EQ((std::vector<int>{1, 5, 10, 11}), ids);

    LinkedTestAsset* readC = Load<LinkedTestAsset>("fixed.assets", 11);
    ASSERT_NE(nullptr, readC);
    EXPECT_STREQ("c", readC->GetName());
    LinkedTestAsset* readD = readC->m_Link;
    ASSERT_NE(nullptr, readD);
    EXPECT_STREQ("d", readD->GetName());
    EXPECT_EQ(4, readD->m_Value);
}

TEST_F(DataFileBuilderTest, ReferenceAcrossFilesKeepsTheExactPathCase)
{
    LinkedTestAsset& target = NewAsset("Target", 7);
    LinkedTestAsset& source = NewAsset("Source", 5);
    source.m_Link = &target;

    DataFileBuilder shared;
    shared.AddObject(target);
    ASSERT_EQ("", shared.WriteFile(folder / "SharedAssets1.assets"));
    DataFileBuilder level;
    const int external = level.AddExternal("SharedAssets1.assets");
    EXPECT_EQ(1, external);
    level.AddExternalObject(target, external, shared.GetFileID(target));
    level.AddObject(source);
    ASSERT_EQ("", level.WriteFile(folder / "level1"));

    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(level.Build(bytes, error)) << error;
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    ASSERT_TRUE(DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error)) << error;
    ASSERT_EQ(1u, metadata.externals.size());
    EXPECT_EQ("SharedAssets1.assets", metadata.externals[0].path);
    EXPECT_TRUE(std::filesystem::exists(folder / metadata.externals[0].path));

    StartReading();
    LinkedTestAsset* readSource = Load<LinkedTestAsset>("level1", 1);
    ASSERT_NE(nullptr, readSource);
    EXPECT_EQ(5, readSource->m_Value);
    LinkedTestAsset* readTarget = readSource->m_Link;
    ASSERT_NE(nullptr, readTarget) << "the external reference did not open the file under its on-disk name";
    EXPECT_STREQ("Target", readTarget->GetName());
    EXPECT_EQ(7, readTarget->m_Value);
}

TEST_F(DataFileBuilderTest, EntryWrittenByAFunctionReadsBackAsItsClass)
{
    DataFileBuilder builder;
    const int fileID = builder.AddEntry(LinkedTestAsset::kClassID, [](StreamedBinaryWrite<false>& transfer) {
        std::string name = "Raw";
        int value = 42;
        PPtr<LinkedTestAsset> none;
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(none, "m_Link");
    });
    ASSERT_EQ("", builder.WriteFile(folder / "raw.assets"));

    StartReading();
    ScopedLogCapture log;
    LinkedTestAsset* read = Load<LinkedTestAsset>("raw.assets", fileID);
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("Raw", read->GetName());
    EXPECT_EQ(42, read->m_Value);
    EXPECT_EQ(0, read->m_Link.GetInstanceID());
    EXPECT_EQ(0, log.Count("Mismatched serialization"));
}

TEST_F(DataFileBuilderTest, RefusalsNameTheFaultAndWriteNothing)
{
    struct Case
    {
        const char* title;
        std::function<void(DataFileBuilder&, LinkedTestAsset&, LinkedTestAsset&)> setUp;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"pointer to an object in no file",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset& b) {
             a.m_Link = &b;
             builder.AddObject(a);
         },
         "level1", "points at instance"},
        {"file id used twice",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset& b) {
             builder.AddObject(a, 3);
             builder.AddObject(b, 3);
         },
         "level1", "file id 3 is used twice"},
        {"file id not positive",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset&) { builder.AddObject(a, -2); }, "level1",
         "file id -2 is not positive"},
        {"object placed in an external reference the file lacks",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset& b) {
             a.m_Link = &b;
             builder.AddExternalObject(b, 2, 1);
             builder.AddObject(a);
         },
         "level1", "external reference 2"},
        {"folder that does not exist",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset&) { builder.AddObject(a); },
         "missing/level1", "cannot write the file"},
    };
    ScopedLogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        LinkedTestAsset& a = NewAsset("a", 1);
        LinkedTestAsset& b = NewAsset("b", 2);
        DataFileBuilder builder;
        c.setUp(builder, a, b);
        const std::string path = folder / c.file;
        const std::string error = builder.WriteFile(path);
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
        EXPECT_EQ(0u, error.find(path)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n'));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(DataFileBuilderTest, WriterLeavesTheInstalledLoaderInPlace)
{
    PersistentManagerHook* before = GetPersistentManagerHook();
    LinkedTestAsset& a = NewAsset("a", 1);
    LinkedTestAsset& b = NewAsset("b", 2);
    a.m_Link = &b;
    DataFileBuilder builder;
    builder.AddObject(a);
    EXPECT_NE("", builder.WriteFile(folder / "level1"));
    EXPECT_EQ(before, GetPersistentManagerHook());
    builder.AddObject(b);
    EXPECT_EQ("", builder.WriteFile(folder / "level1"));
    EXPECT_EQ(before, GetPersistentManagerHook());
}

TEST_F(DataFileBuilderTest, SampleFolderHoldsAReadableScene)
{
    ASSERT_EQ("", WriteDataFolder(folder / "Data"));
    for (size_t i = 0; i < kDataFolderFileCount; ++i)
        EXPECT_TRUE(std::filesystem::exists(folder / (std::string("Data/") + kDataFolderFiles[i].name)));

    StartReading();
    ScopedLogCapture log;
    GameObject* world = Load<GameObject>("Data/level1", 1);
    ASSERT_NE(nullptr, world);
    EXPECT_STREQ("World", world->GetName());
    Transform& transform = TransformOf(*world);
    std::vector<std::string> children;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        children.push_back(transform.GetChild(i)->GetGameObject().GetName());
    EXPECT_EQ((std::vector<std::string>{"Track", "Stable"}), children);
    EXPECT_EQ(0, log.Count("Mismatched serialization"));
}

TEST_F(DataFileBuilderTest, BuiltinResourcesFileHoldsTheTexturesAndScriptEntriesAtTheirFixedIds)
{
    // Of the built-in table the tools write the textures (all but the
    // font's glyph texture, which belongs with the font) and the script
    // assets: the default skin is a script object, whose stored layout
    // belongs to its script class.
    struct Entry
    {
        int fileID;
        int classID;
        const char* name;
    };
    std::vector<Entry> expected = {{10001, Texture2D::kClassID, "Soft.psd"},
                                   {10401, Texture2D::kClassID, "EscToExit_back.png"},
                                   {10402, Texture2D::kClassID, "EscToExit_text.png"},
                                   {10411, Texture2D::kClassID, "WarningSign.psd"}};
    const char* const kSkin[] = {"box",
                                 "button active",
                                 "button hover",
                                 "button on hover",
                                 "button on",
                                 "button",
                                 "horizontal scrollbar thumb",
                                 "horizontal scrollbar",
                                 "horizontalslider",
                                 "slider thumb active",
                                 "slider thumb",
                                 "slidert humb hover",
                                 "toggle active",
                                 "toggle hover",
                                 "toggle on hover",
                                 "toggle on",
                                 "toggle on active",
                                 "toggle",
                                 "vertical scrollbar thumb",
                                 "vertical scrollbar",
                                 "verticalslider",
                                 "window on",
                                 "window",
                                 "textfield",
                                 "textfield on",
                                 "textfield hover"};
    std::vector<std::string> skinNames;
    for (const char* piece : kSkin)
        skinNames.push_back(std::string("GameSkin/") + piece + ".png");
    for (size_t i = 0; i < skinNames.size(); ++i)
        expected.push_back({11001 + static_cast<int>(i), Texture2D::kClassID, skinNames[i].c_str()});
    const Entry kScripts[] = {{11998, MonoScript::kClassID, "DeveloperConsole"},
                              {11999, MonoScript::kClassID, "UserAuthorizationDialog"},
                              {12000, MonoScript::kClassID, "Terrain"},
                              {12001, MonoScript::kClassID, "GUISkin"}};
    expected.insert(expected.end(), std::begin(kScripts), std::end(kScripts));
    const std::string path = "vexel default resources";
    ASSERT_EQ("", WriteBuiltinResourcesFile(folder / path));

    StartReading();
    SerializedFile file;
    ResourceImageGroup images;
    ASSERT_TRUE(file.InitializeRead(folder / path, images, 7168, 2, 0));
    std::vector<std::pair<int, int>> objects;
    for (const auto& entry : file.GetObjectTable())
        objects.emplace_back(entry.first, entry.second.classID);
    std::vector<std::pair<int, int>> expectedObjects;
    for (const Entry& entry : expected)
        expectedObjects.emplace_back(entry.fileID, entry.classID);
    EXPECT_EQ(expectedObjects, objects);

    for (const Entry& entry : expected)
    {
        SCOPED_TRACE(entry.name);
        if (entry.classID == MonoScript::kClassID)
        {
            MonoScript* script = Load<MonoScript>(path, entry.fileID);
            ASSERT_NE(nullptr, script);
            EXPECT_STREQ(entry.name, script->GetName());
            continue;
        }
        Texture2D* texture = Load<Texture2D>(path, entry.fileID);
        ASSERT_NE(nullptr, texture);
        EXPECT_STREQ(entry.name, texture->GetName());
        EXPECT_GT(texture->GetDataWidth(), 0);
        EXPECT_TRUE(texture->HasMemoryCopy());
        EXPECT_TRUE(texture->HasMipMap());
        EXPECT_EQ(kTexWrapClamp, texture->GetWrapMode());
    }
}

TEST_F(DataFileBuilderTest, SharedAssetsHoldTheScriptAssetsAfterThePreloadList)
{
    const std::vector<SceneScript> scripts = {{"Holder", "Pacer", "Tests", "PlayerTests.dll"},
                                              {"Clock", "Clock", "", "Assembly-CSharp.dll"}};
    ASSERT_EQ("", WriteSharedAssetsFile(folder / kFirstSceneAssetsFile, scripts));

    StartReading();
    SerializedFile file;
    ResourceImageGroup images;
    ASSERT_TRUE(file.InitializeRead(folder / kFirstSceneAssetsFile, images, 7168, 2, 0));
    std::vector<int> ids;
    for (const auto& entry : file.GetObjectTable())
        ids.push_back(entry.first);
    EXPECT_EQ((std::vector<int>{1, ScriptAssetFileID(0), ScriptAssetFileID(1)}), ids);

    for (size_t i = 0; i < scripts.size(); ++i)
    {
        MonoScript* script = Load<MonoScript>(kFirstSceneAssetsFile, ScriptAssetFileID(i));
        ASSERT_NE(nullptr, script) << i;
        EXPECT_EQ(scripts[i].className, script->GetName());
        EXPECT_EQ(scripts[i].className, script->GetScriptClassName());
        EXPECT_EQ(scripts[i].nameSpace, script->GetNameSpace());
        EXPECT_EQ(scripts[i].assemblyName, script->GetAssemblyName());
        EXPECT_EQ(0, script->GetExecutionOrder());
        EXPECT_EQ(0u, script->GetPropertiesHash());
        EXPECT_FALSE(script->IsEditorScript());
    }
}
