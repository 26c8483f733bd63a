// The data builder's files read back through the player's path: a scene of
// game objects and transforms written to a real file and read through the
// path-name persistent manager and persistent pointers, field by field; the
// layout promises checked on the bytes (16-aligned objects, dense ascending
// ids, exact path case); references across files; refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/FontAssets.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"
#include "Tools/DataBuilder/ShaderAssets.h"
#include "Tests/Support/ReadWholeFile.h"

using Vexel::GameObject;

namespace
{
// Gives the bytes as a vector, the type compared with a loaded font's data below. A file that
// cannot be opened gives an empty vector rather than a failure.
std::vector<uint8_t> ReadFileBytes(const char* path)
{
    return ReadWholeFile<std::vector<uint8_t>>(path);
}

// One node of the test scene. A parent's row must come before its children's, because AddScene
// looks the parent up among the nodes it has already created.
struct SceneNodeRow
{
    // Becomes the game object's name, and labels the node's failures in the round trip.
    const char* name;
    int parent;  // index into the table, -1 for a root
    // Local to the parent. The rotation read back is compared with this one within a tolerance,
    // not exactly.
    SceneNodePose pose;
};

// Two roots and a chain three deep. The rows are not in depth-first order: LeftChild is row 3,
// after its uncle Right in row 2, so a file id cannot be worked out from a row number alone. The
// poses mix negative, fractional and uneven values, so a swapped or dropped component shows.
const SceneNodeRow kScene[] = {
    {"Root", -1, {Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)}},
    {"Left", 0, {Vector3f(-1, 0, 0.5f), Quaternionf(0, 0.38268343f, 0, 0.92387953f), Vector3f(2, 2, 2)}},
    {"Right", 0, {Vector3f(4, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 0.5f, 3)}},
    {"LeftChild", 1, {Vector3f(0, 1, 0), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(1, 1, 1)}},
    {"Second root", -1, {Vector3f(0, -7.25f, 100), Quaternionf(0, 0, 0.70710677f, 0.70710677f), Vector3f(3, 3, 3)}},
};
constexpr int kNodeCount = sizeof(kScene) / sizeof(kScene[0]);

// Exact comparison, with no tolerance: the values are expected to pass through the file unchanged.
// The label tells a position failure from a scale failure.
void ExpectEqual(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
    EXPECT_EQ(expected.z, actual.z) << what;
}

// Compares the components as they are, so a quaternion with all its signs flipped counts as
// different although it is the same rotation.
void ExpectEqual(const Quaternionf& expected, const Quaternionf& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
    EXPECT_EQ(expected.w, actual.w);
}

// Holds what a test needs to know about the scene after its objects are gone. AddScene fills the
// lists and DestroyScene empties the root list; file ids and poses are plain values and stay
// usable after the objects are destroyed. The id and pose lists are indexed by row of kScene, not
// by order in the file.
class DataFileBuilderTest : public DataBuilderTest
{
protected:
    // Builds the scene of kScene and adds it to the builder; records the
    // file ids of each node's game object and transform.
    void AddScene(DataFileBuilder& builder)
    {
        // Runs parallel to kScene: nodes[i] is the object of row i, which is what makes row.parent
        // usable as an index here.
        std::vector<GameObject*> nodes;
        for (const SceneNodeRow& row : kScene)
        {
            // A root gets no parent transform. For LeftChild the parent is nodes[1], Left, created
            // two turns earlier.
            Transform* parent = row.parent < 0 ? nullptr : &TransformOf(*nodes[row.parent]);
            nodes.push_back(&CreateSceneNode(row.name, parent, row.pose));
        }
        // Hands over the roots; each brings its descendants with it, so adding the children here
        // as well would add them twice. The order of the roots decides the order of the ids: the
        // whole tree of Root is numbered before Second root.
        for (int i = 0; i < kNodeCount; ++i)
        {
            if (kScene[i].parent < 0)
            {
                AddHierarchy(builder, *nodes[i]);
                roots.push_back(nodes[i]);
            }
        }
        // Asked for after both hierarchies are in the builder, so each node has its id by now.
        // Walking the nodes in row order keeps these lists parallel to kScene.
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

    // Called between writing and reading, so that the objects a test then looks at are those made
    // from the file and not the ones it built.
    void DestroyScene()
    {
        // Destroying a root takes its children along, which is why the children are not kept in
        // the list.
        for (GameObject* root : roots)
            DestroyHierarchy(*root);
        // The pointers dangle from here on; clearing them makes a second call harmless.
        roots.clear();
    }

    // Row order: Root, then Second root. Valid until DestroyScene.
    std::vector<GameObject*> roots;
    // File id of each row's game object; for the scene alone in a file these are 1, 3, 7, 5, 9.
    std::vector<int> gameObjectIDs;
    std::vector<int> transformIDs;
    // The pose each transform really held when it was added, which can differ from the table in
    // the last bits of the rotation.
    std::vector<SceneNodePose> written;
};
}

// The order matters: the file is written while the scene lives, the scene is destroyed, and
// StartReading installs the manager that Load goes through. Load before StartReading would use a
// null manager.
TEST_F(DataFileBuilderTest, SceneRoundTripsThroughThePersistentManager)
{
    DataFileBuilder builder;
    AddScene(builder);
    // WriteFile returns the error text, empty on success, so comparing with an empty string prints
    // the reason when it fails.
    ASSERT_EQ("", builder.WriteFile(folder / "level1"));
    DestroyScene();

    StartReading();
    // Starts before the first Load, so the two counts at the end cover the messages of each object
    // read in the loop.
    ScopedLogCapture log;
    for (int i = 0; i < kNodeCount; ++i)
    {
        SCOPED_TRACE(kScene[i].name);
        // The path is relative: the fixture made the temporary folder the current directory.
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
        // Compares pointers, not contents: the component reference stored in the game object must
        // lead to the same instance that the transform's own file id gives. The next line checks
        // the way back.
        EXPECT_EQ(transform, gameObject->GetComponentPtrAtIndex(0));
        EXPECT_EQ(gameObject, transform->GetGameObjectPtr());

        // Compared with the recorded pose, which is the value that was stored, so equality can be
        // exact.
        ExpectEqual(written[i].position, transform->GetLocalPosition(), "position");
        ExpectEqual(written[i].rotation, transform->GetLocalRotation());
        ExpectEqual(written[i].scale, transform->GetLocalScale(), "scale");
        // The table's value went through normalisation before it was stored, hence the tolerance.
        // This ties the result to the table, which the exact checks above do not.
        EXPECT_NEAR(kScene[i].pose.rotation.y, transform->GetLocalRotation().y, 1e-6f);

        const int parent = kScene[i].parent;
        // A root must read back with no parent. For the others, loading the parent's id gives the
        // instance to compare with, whichever of the two was read first.
        EXPECT_EQ(parent < 0 ? nullptr : Load<Transform>("level1", transformIDs[parent]), transform->GetParent());
        std::vector<Transform*> expectedChildren;
        // Gathers the children in row order, the order in which they were attached. For Root that
        // is Left, then Right; LeftChild is left out since its parent is row 1.
        for (int child = 0; child < kNodeCount; ++child)
            if (kScene[child].parent == i)
                expectedChildren.push_back(Load<Transform>("level1", transformIDs[child]));
        // Stops the test on a wrong count, so that GetChild below is not asked for a child that is
        // not there.
        ASSERT_EQ(static_cast<int>(expectedChildren.size()), transform->GetChildrenCount());
        for (size_t child = 0; child < expectedChildren.size(); ++child)
            EXPECT_EQ(expectedChildren[child], transform->GetChild(static_cast<int>(child)));
    }
    // A class that reads fewer or more bytes than were written can still give plausible fields;
    // the log is where that shows.
    EXPECT_EQ(0, log.Count("Mismatched serialization")) << "an object's data size differs from what its class reads";
    EXPECT_EQ(0, log.Count("corrupted"));
}

// Looks at the file from three sides: the ids the builder gave out, the object table as the
// engine's reader sees it, and the header and metadata as the tools' decoder sees them.
TEST_F(DataFileBuilderTest, ObjectsStartSixteenAlignedWithDenseAscendingIds)
{
    DataFileBuilder builder;
    AddScene(builder);
    const std::string path = folder / "level1";
    ASSERT_EQ("", builder.WriteFile(path));

    // Game object, transform, then the children's, depth first.
    EXPECT_EQ((std::vector<int>{1, 3, 7, 5, 9}), gameObjectIDs);
    // Each transform follows its game object by one. Depth first, LeftChild (row 3) gets 5 and 6
    // before Right (row 2) gets 7 and 8, so the third and fourth numbers are not in ascending
    // order here.
    EXPECT_EQ((std::vector<int>{2, 4, 8, 6, 10}), transformIDs);

    // Opened directly, without StartReading: the object table can be inspected without loading an
    // object.
    SerializedFile file;
    ResourceImageGroup images;
    ASSERT_TRUE(file.InitializeRead(path, images, 7168, 2, 0));
    const SerializedFile::ObjectMap& table = file.GetObjectTable();
    // A game object and a transform per node, 10 entries for the five rows. Nothing else may be in
    // the table.
    ASSERT_EQ(static_cast<size_t>(2 * kNodeCount), table.size());
    // Entry i must hold id i + 1, which proves the ids dense and ascending at once. Even entries
    // are game objects and odd ones transforms: entry 4 is id 5, LeftChild's game object.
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
    // Builds the same content again, in memory this time; the builder can still be used after
    // WriteFile. The size is compared with the file written before.
    ASSERT_TRUE(builder.Build(bytes, error)) << error;
    ASSERT_EQ(std::filesystem::file_size(path), bytes.size());
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    ASSERT_TRUE(DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error)) << error;
    EXPECT_EQ(bytes.size(), header.fileSize);
    EXPECT_EQ(9u, header.version);
    // With the data section itself starting on a multiple of 16, an object offset that is a
    // multiple of 16 within the section is also one in the file.
    EXPECT_EQ(0u, header.dataOffset % 16);
    // The data may not begin inside the 20-byte header or the metadata behind it. It is not an
    // equality because of the alignment: with 301 bytes of metadata the two end at 321, and the
    // next multiple of 16 is 336.
    EXPECT_GE(header.dataOffset, 20 + header.metadataSize);
    EXPECT_EQ(uint8_t(0), bytes[16]);
    EXPECT_EQ(9, metadata.targetPlatform);
    EXPECT_EQ(0, metadata.typeTreeField);
}

// Mixes ids chosen by the caller with ids the builder gives out, then checks the table's order and
// that a reference between the two kinds still resolves.
TEST_F(DataFileBuilderTest, FixedFileIdsAreKeptInAscendingOrderAndDenseOnesFollowTheHighest)
{
    LinkedTestAsset& a = NewAsset("a", 1);
    LinkedTestAsset& b = NewAsset("b", 2);
    LinkedTestAsset& c = NewAsset("c", 3);
    LinkedTestAsset& d = NewAsset("d", 4);
    // The link is set before d is in the builder. That is allowed, since the target needs a place
    // by the time the file is written, not when the pointing object is added.
    c.m_Link = &d;
    DataFileBuilder builder;
    EXPECT_EQ(1, builder.AddObject(a));
    EXPECT_EQ(10, builder.AddObject(b, 10));
    // One more than the highest id so far, 10, and not the next free one, which would be 2.
    EXPECT_EQ(11, builder.AddObject(c));
    // A fixed id below the highest is accepted and fills a gap. Objects are thus added in the
    // order 1, 10, 11, 5 and must be stored as 1, 5, 10, 11.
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
    // Follows the stored reference instead of loading id 5 by hand, so it fails if c was written
    // with the wrong id for d.
    LinkedTestAsset* readD = readC->m_Link;
    ASSERT_NE(nullptr, readD);
    EXPECT_STREQ("d", readD->GetName());
    EXPECT_EQ(4, readD->m_Value);
}

// Two files are built, and a pointer from the second to the first is followed through the manager.
// The mixed-case file name is the point of the test: on a case-sensitive file system a folded name
// would not open.
TEST_F(DataFileBuilderTest, ReferenceAcrossFilesKeepsTheExactPathCase)
{
    LinkedTestAsset& target = NewAsset("Target", 7);
    LinkedTestAsset& source = NewAsset("Source", 5);
    source.m_Link = &target;

    // Built first, because the level needs the id that this builder gave to the target.
    DataFileBuilder shared;
    shared.AddObject(target);
    ASSERT_EQ("", shared.WriteFile(folder / "SharedAssets1.assets"));
    DataFileBuilder level;
    // External references count from 1; index 0 in a stored reference means the file itself.
    const int external = level.AddExternal("SharedAssets1.assets");
    EXPECT_EQ(1, external);
    // Tells the level's builder where the target lives. Without it the write is refused, as for a
    // pointer to an object that is in no file.
    level.AddExternalObject(target, external, shared.GetFileID(target));
    level.AddObject(source);
    ASSERT_EQ("", level.WriteFile(folder / "level1"));

    // Decodes the level to see the recorded path itself, before the manager has a chance to
    // resolve it.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(level.Build(bytes, error)) << error;
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    ASSERT_TRUE(DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error)) << error;
    ASSERT_EQ(1u, metadata.externals.size());
    EXPECT_EQ("SharedAssets1.assets", metadata.externals[0].path);
    // Uses the recorded name as it stands to look for the file that was written under its original
    // name.
    EXPECT_TRUE(std::filesystem::exists(folder / metadata.externals[0].path));

    StartReading();
    // The source is object 1 although the target was mentioned first: an object placed in another
    // file takes no id in this one.
    LinkedTestAsset* readSource = Load<LinkedTestAsset>("level1", 1);
    ASSERT_NE(nullptr, readSource);
    EXPECT_EQ(5, readSource->m_Value);
    // Resolving the pointer is what makes the manager open the second file; nothing before this
    // line loaded from it.
    LinkedTestAsset* readTarget = readSource->m_Link;
    ASSERT_NE(nullptr, readTarget) << "the external reference did not open the file under its on-disk name";
    EXPECT_STREQ("Target", readTarget->GetName());
    EXPECT_EQ(7, readTarget->m_Value);
}

// An entry can be written without an object of its class: the caller gives the class id and a
// function that writes the fields. The function must then write what the class reads, in the same
// order.
TEST_F(DataFileBuilderTest, EntryWrittenByAFunctionReadsBackAsItsClass)
{
    DataFileBuilder builder;
    // Mirrors LinkedTestAsset::Transfer: the base class's name first, then the value, then the
    // link. Swapping two of them would give wrong fields on reading.
    const int fileID = builder.AddEntry(LinkedTestAsset::kClassID, [](StreamedBinaryWrite<false>& transfer) {
        std::string name = "Raw";
        int value = 42;
        PPtr<LinkedTestAsset> none;
        transfer.Transfer(name, "m_Name");
        // The name is stored as a 4-byte length and its characters, 7 bytes for "Raw"; one byte of
        // padding brings the value to offset 8, where the reader looks for it.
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
    // A null pointer is stored as one and must come back as instance 0, not as a reference to some
    // object.
    EXPECT_EQ(0, read->m_Link.GetInstanceID());
    EXPECT_EQ(0, log.Count("Mismatched serialization"));
}

// Each case prepares a builder that WriteFile has to refuse. The message must start with the path
// of the file, contain the case's fragment and stay on one line, and no file may be left behind.
TEST_F(DataFileBuilderTest, RefusalsNameTheFaultAndWriteNothing)
{
    struct Case
    {
        const char* title;
        // Receives a fresh builder and two fresh assets, and may leave the second asset unused.
        std::function<void(DataFileBuilder&, LinkedTestAsset&, LinkedTestAsset&)> setUp;
        // Relative to the temporary folder.
        const char* file;
        // A fragment of the message, not the whole of it.
        const char* expected;
    };
    const Case cases[] = {
        {"pointer to an object in no file",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset& b) {
             // b is pointed at but never added, so there is no file id to store for it.
             a.m_Link = &b;
             builder.AddObject(a);
         },
         "level1", "points at instance"},
        {"file id used twice",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset& b) {
             builder.AddObject(a, 3);
             // Adding the same id again does not fail by itself here; the fault is reported when
             // the file is written.
             builder.AddObject(b, 3);
         },
         "level1", "file id 3 is used twice"},
        {"file id not positive",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset&) { builder.AddObject(a, -2); }, "level1",
         "file id -2 is not positive"},
        {"object placed in an external reference the file lacks",
         [](DataFileBuilder& builder, LinkedTestAsset& a, LinkedTestAsset& b) {
             a.m_Link = &b;
             // Names external reference 2 while the builder has none, so the index has nothing to
             // refer to.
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
        // New assets and a new builder for each case, so that a link or an id from one case cannot
        // cause the refusal in the next.
        LinkedTestAsset& a = NewAsset("a", 1);
        LinkedTestAsset& b = NewAsset("b", 2);
        DataFileBuilder builder;
        c.setUp(builder, a, b);
        const std::string path = folder / c.file;
        const std::string error = builder.WriteFile(path);
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
        // Position 0, not merely found: the message opens with the path.
        EXPECT_EQ(0u, error.find(path)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n'));
        // Four cases share the name level1, so a file left by one of them would also be noticed in
        // those after it.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// The installed persistent manager hook must be the same after a write that fails and after one
// that succeeds; both ways out are taken with one builder.
TEST_F(DataFileBuilderTest, WriterLeavesTheInstalledLoaderInPlace)
{
    // Whatever the fixture has installed, possibly nothing: StartReading is not called here, and
    // the test compares for sameness only.
    PersistentManagerHook* before = GetPersistentManagerHook();
    LinkedTestAsset& a = NewAsset("a", 1);
    LinkedTestAsset& b = NewAsset("b", 2);
    a.m_Link = &b;
    DataFileBuilder builder;
    builder.AddObject(a);
    // Refused because a points at b, which is in no file yet.
    EXPECT_NE("", builder.WriteFile(folder / "level1"));
    EXPECT_EQ(before, GetPersistentManagerHook());
    // Supplies the missing object. The same builder then succeeds, so a refused write does not
    // spoil it for another try.
    builder.AddObject(b);
    EXPECT_EQ("", builder.WriteFile(folder / "level1"));
    EXPECT_EQ(before, GetPersistentManagerHook());
}

TEST_F(DataFileBuilderTest, SampleFolderHoldsAReadableScene)
{
    // The Data folder does not exist beforehand; writing the data folder creates it.
    ASSERT_EQ("", WriteDataFolder(folder / "Data"));
    for (size_t i = 0; i < kDataFolderFileCount; ++i)
        EXPECT_TRUE(std::filesystem::exists(folder / (std::string("Data/") + kDataFolderFiles[i].name)));
    // The CJK face the fallback families resolve to, where font discovery looks first.
    EXPECT_EQ(std::filesystem::file_size(kFallbackCJKFace),
              std::filesystem::file_size(folder / "Data/Fonts" / std::filesystem::path(kFallbackCJKFace).filename()));

    StartReading();
    ScopedLogCapture log;
    // Object 1 of the level is the game object of its first root. The path carries the subfolder
    // because the current directory is the folder above it.
    GameObject* world = Load<GameObject>("Data/level1", 1);
    ASSERT_NE(nullptr, world);
    EXPECT_STREQ("World", world->GetName());
    Transform& transform = TransformOf(*world);
    std::vector<std::string> children;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        children.push_back(transform.GetChild(i)->GetGameObject().GetName());
    // The order counts as well as the names: children are listed as the transform holds them.
    EXPECT_EQ((std::vector<std::string>{"Track", "Stable"}), children);
    EXPECT_EQ(0, log.Count("Mismatched serialization"));
}

TEST_F(DataFileBuilderTest, BuiltinResourcesFileHoldsTheShadersMaterialsTexturesMeshesAndScriptsAtTheirFixedIds)
{
    // Of the built-in table the tools write the shaders that have a text in
    // the data folder, the materials, the textures (all but the font's glyph
    // texture, which belongs with the font), the meshes, the default skin
    // and the script assets. The skin is a script object of the engine's
    // GUISkin class: reading its fields needs a script manager, so the
    // player's tests read it.
    struct Entry
    {
        // The rows below are in ascending order of this id, because they are compared with the
        // object table entry by entry.
        int fileID;
        int classID;
        // For a shader this is the path of its source, used to look up the declared name and the
        // text. For other classes it is the expected name.
        const char* name;
        // File id of that shader in the same file, or 0 where there is none to check.
        int shaderFileID;  // a material's shader
    };
    std::vector<Entry> expected = {{17, Shader::kClassID, "Internal-ErrorShader.shader", 0},
                                   {60, Shader::kClassID, "Shadow-ScreenBlur.shader", 0},
                                   {61, Shader::kClassID, "Camera-DepthTexture.shader", 0},
                                   {62, Shader::kClassID, "Camera-DepthNormalTexture.shader", 0},
                                   {63, Shader::kClassID, "Internal-PrePassLighting.shader", 0},
                                   {64, Shader::kClassID, "Internal-PrePassCollectShadows.shader", 0},
                                   {65, Shader::kClassID, "Internal-CombineDepthNormals.shader", 0},
                                   {66, Shader::kClassID, "Internal-BlitCopy.shader", 0},
                                   {67, Shader::kClassID, "Shadow-ScreenBlurRotated.shader", 0},
                                   {68, Shader::kClassID, "Internal-Clear.shader", 0},
                                   {102, Shader::kClassID, "Internal-Flare.shader", 0},
                                   {105, Shader::kClassID, "Internal-Halo.shader", 0},
                                   {9000, Shader::kClassID, "Internal-GUITextureClip.shader", 0},
                                   {9001, Shader::kClassID, "Internal-GUITextureClipText.shader", 0},
                                   {9002, Shader::kClassID, "Internal-GUITexture.shader", 0},
                                   {9003, Shader::kClassID, "Internal-GUITextureBlit.shader", 0},
                                   {10001, Texture2D::kClassID, "Soft.psd", 0},
                                   {10100, Vexel::Material::kClassID, "Arial.ttf", 10101},
                                   {10101, Shader::kClassID, "Font.shader", 0},
                                   {10102, Font::kClassID, "Arial.ttf", 0},
                                   {10103, Texture2D::kClassID, "Arial.ttf", 0},
                                   {10200, Mesh::kClassID, "Sphere.fbx", 0},
                                   {10202, Mesh::kClassID, "Cube.fbx", 0},
                                   {10203, Mesh::kClassID, "Cylinder.fbx", 0},
                                   {10204, Mesh::kClassID, "Plane.fbx", 0},
                                   {10205, Mesh::kClassID, "Capsule.fbx", 0},
                                   {10206, Mesh::kClassID, "New-Cylinder.fbx", 0},
                                   {10207, Mesh::kClassID, "New-Sphere.fbx", 0},
                                   {10208, Mesh::kClassID, "New-Capsule.fbx", 0},
                                   {10209, Mesh::kClassID, "New-Plane.fbx", 0},
                                   {10210, Mesh::kClassID, "Quad.fbx", 0},
                                   {10211, Mesh::kClassID, "icosphere.fbx", 0},
                                   {10212, Mesh::kClassID, "icosahedron.fbx", 0},
                                   {10213, Mesh::kClassID, "pyramid.fbx", 0},
                                   {10401, Texture2D::kClassID, "EscToExit_back.png", 0},
                                   {10402, Texture2D::kClassID, "EscToExit_text.png", 0},
                                   {10411, Texture2D::kClassID, "WarningSign.psd", 0},
                                   {10753, Shader::kClassID, "Sprites-Default.shader", 0},
                                   {10754, Vexel::Material::kClassID, "Sprites-Default.mat", 10753},
                                   {11000, MonoBehaviour::kClassID, "GameSkin/GameSkin.guiskin", 0}};
    // In id order, which is not alphabetical: the position in this list decides the id, so a new
    // piece in the middle would shift those after it. Names are matched letter for letter.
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
    // Filled completely before the next loop takes pointers into its strings. Joining the two
    // loops would let a growing vector move its strings and leave earlier entries with dangling
    // names. It must also outlive the use of expected.
    std::vector<std::string> skinNames;
    for (const char* piece : kSkin)
        skinNames.push_back(std::string("GameSkin/") + piece + ".png");
    // The skin's textures follow the skin itself at 11000: "box" is 11001 and the last of the 26
    // pieces, "textfield hover", is 11026.
    for (size_t i = 0; i < skinNames.size(); ++i)
        expected.push_back({11001 + static_cast<int>(i), Texture2D::kClassID, skinNames[i].c_str(), 0});
    // Kept apart from the first table because their ids are above the skin textures' and must be
    // appended after them to keep the order ascending.
    const Entry kScripts[] = {{11998, MonoScript::kClassID, "DeveloperConsole", 0},
                              {11999, MonoScript::kClassID, "UserAuthorizationDialog", 0},
                              {12000, MonoScript::kClassID, "Terrain", 0},
                              {12001, MonoScript::kClassID, "GUISkin", 0}};
    expected.insert(expected.end(), std::begin(kScripts), std::end(kScripts));
    // Used in two ways: joined to the folder for direct access, and bare for Load, which goes by
    // the current directory.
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
    // One comparison of whole lists catches a missing object, an extra one, a wrong class and a
    // wrong order.
    EXPECT_EQ(expectedObjects, objects);

    // A loaded shader goes by the name its text declares.
    std::string error;
    // Maps a shader's source path to its declared name, since the table above lists shaders by
    // path while the loaded object carries the declared name.
    std::map<std::string, std::string> declaredNames;
    for (const ShaderAsset& asset : ListShaderAssets(error))
        declaredNames[asset.source->path] = asset.declaredName;
    ASSERT_EQ("", error);
    // Each kind of object is checked in its own branch, which ends with continue. What reaches the
    // end of the loop is a shader or a material.
    for (const Entry& entry : expected)
    {
        SCOPED_TRACE(entry.name);
        if (entry.classID == MonoBehaviour::kClassID)
            continue;
        if (entry.classID == MonoScript::kClassID)
        {
            MonoScript* script = Load<MonoScript>(path, entry.fileID);
            ASSERT_NE(nullptr, script);
            EXPECT_STREQ(entry.name, script->GetName());
            // The skin's script names the engine's class that the skin runs.
            if (entry.fileID == 12001)
            {
                EXPECT_EQ("VexelEngine.GUISkin", script->GetScriptFullClassName());
            }
            continue;
        }
        if (entry.classID == Mesh::kClassID)
        {
            Mesh* mesh = Load<Mesh>(path, entry.fileID);
            ASSERT_NE(nullptr, mesh);
            EXPECT_STREQ(entry.name, mesh->GetName());
            EXPECT_GT(mesh->GetVertexCount(), 0u);
            continue;
        }
        if (entry.classID == Font::kClassID)
        {
            // The built-in font: dynamic over the embedded face, its atlas
            // and its material beside it.
            Font* font = Load<Font>(path, entry.fileID);
            ASSERT_NE(nullptr, font);
            EXPECT_TRUE(font->IsDynamic());
            EXPECT_EQ(16, font->m_FontSize);
            EXPECT_GT(font->m_LineSpacing, 16.0f);
            EXPECT_GT(font->m_Ascent, 10.0f);
            // Stored as "Arial"; loading puts the face's own family first.
            ASSERT_FALSE(font->m_FontNames.empty());
            // The last name, not the first, because loading puts another in front of it.
            EXPECT_EQ("Arial", font->m_FontNames.back());
            // The whole font face is embedded in the asset, byte for byte.
            EXPECT_EQ(ReadFileBytes(kBuiltinFontFace), font->m_FontData);
            // Pointer identity again: the font's references must lead to the very objects stored
            // at 10103 and 10100, not to copies.
            EXPECT_EQ(Load<Texture2D>(path, 10103), static_cast<Texture*>(font->m_Texture));
            EXPECT_EQ(Load<Vexel::Material>(path, 10100), static_cast<Vexel::Material*>(font->m_DefaultMaterial));
            // The material shows the atlas: the retained UI's text reads
            // its glyphs from there.
            const VexelPropertySheet::TexEnvMap& textures = font->m_DefaultMaterial->GetSavedProperties().m_TexEnvs;
            const auto mainTexture = textures.find(Facetry::FastPropertyName("_MainTex"));
            // Must stop the test here, since the iterator is dereferenced next.
            ASSERT_NE(textures.end(), mainTexture);
            EXPECT_EQ(Load<Texture2D>(path, 10103), static_cast<Texture*>(mainTexture->second.m_Texture));
            continue;
        }
        // Has to come before the general texture branch, whose checks for mip maps and clamping
        // are not made for the font's atlas.
        if (entry.classID == Texture2D::kClassID && entry.fileID == 10103)
        {
            Texture2D* atlas = Load<Texture2D>(path, entry.fileID);
            ASSERT_NE(nullptr, atlas);
            EXPECT_EQ(kTexFormatAlpha8, atlas->GetTextureFormat());
            EXPECT_EQ(256, atlas->GetDataWidth());
            continue;
        }
        if (entry.classID == Texture2D::kClassID)
        {
            Texture2D* texture = Load<Texture2D>(path, entry.fileID);
            ASSERT_NE(nullptr, texture);
            EXPECT_STREQ(entry.name, texture->GetName());
            EXPECT_GT(texture->GetDataWidth(), 0);
            EXPECT_TRUE(texture->HasMemoryCopy());
            EXPECT_TRUE(texture->HasMipMap());
            EXPECT_EQ(kTexWrapClamp, texture->GetWrapMode());
            continue;
        }
        // Loaded through the common base so that shaders and materials share the null check; the
        // casts below rest on the class id in the row, which was compared with the file above.
        NamedObject* object = Load<NamedObject>(path, entry.fileID);
        ASSERT_NE(nullptr, object);
        if (entry.classID == Shader::kClassID)
        {
            // A path missing from the map yields an empty name here, which then fails against the
            // shader's real one.
            EXPECT_EQ(declaredNames[entry.name], object->GetName());
            EXPECT_EQ(FindDataFolderShader(entry.name)->text, static_cast<Shader*>(object)->GetScript());
        }
        else
        {
            EXPECT_STREQ(entry.name, object->GetName());
        }
        // Non-zero in the two material rows only, 10100 with 10101 and 10754 with 10753, so the
        // cast to a material holds.
        if (entry.shaderFileID != 0)
        {
            EXPECT_EQ(Load<Shader>(path, entry.shaderFileID), static_cast<Vexel::Material*>(object)->GetShader());
        }
    }
}

TEST_F(DataFileBuilderTest, SharedAssetsHoldTheScriptAssetsAfterThePreloadList)
{
    // In the first row the leading field differs from the class name, so the checks below show
    // that the asset is named after the class, "Pacer", and not after "Holder".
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
    // The data-folder shaders outside the built-in table follow the scripts.
    std::string error;
    // Object 1 is the preload list. The scripts follow in the order they were given, each at the
    // id ScriptAssetFileID computes from its index.
    std::vector<int> expectedIDs = {1, ScriptAssetFileID(0), ScriptAssetFileID(1)};
    std::vector<std::string> sharedShaders;
    // The listing also covers shaders that belong to the built-in file, so it is filtered by file.
    // Ids and paths are gathered in step.
    for (const ShaderAsset& asset : ListShaderAssets(error))
        if (asset.file == kFirstSceneAssetsFile)
        {
            expectedIDs.push_back(asset.fileID);
            sharedShaders.push_back(asset.source->path);
        }
    ASSERT_EQ("", error);
    // The ids come from the same listing the tools use, so on their own they could not reveal a
    // shader that dropped out of it. This literal list does, and has to be extended when a shader
    // is added to the shared file.
    EXPECT_EQ((std::vector<std::string>{"Forward-Diffuse.shader", "Forward-ShadowedDiffuse.shader",
                                        "Nature-TerrainTree.shader", "Nature-TerrainTreeBillboard.shader",
                                        "Normal-Diffuse.shader", "Skybox-Gradient.shader",
                                        "Terrain-AddPass.shader", "Terrain-FirstPass.shader",
                                        "TerrainEngine-BillboardTree.shader",
                                        "TerrainEngine-Details-BillboardWavingDoublePass.shader",
                                        "TerrainEngine-Details-Vertexlit.shader",
                                        "TerrainEngine-Details-WavingDoublePass.shader", "UI/UI-Default.shader", "UI/UI-DefaultFont.shader", "Unlit-Texture.shader",
                                        "Unlit-Transparent.shader"}),
              sharedShaders);
    // Compares in order, so the shaders' ids must lie above the scripts' and ascend as listed.
    EXPECT_EQ(expectedIDs, ids);

    for (size_t i = 0; i < scripts.size(); ++i)
    {
        // The index that placed the script in the file is used to find it again.
        MonoScript* script = Load<MonoScript>(kFirstSceneAssetsFile, ScriptAssetFileID(i));
        ASSERT_NE(nullptr, script) << i;
        EXPECT_EQ(scripts[i].className, script->GetName());
        EXPECT_EQ(scripts[i].className, script->GetScriptClassName());
        EXPECT_EQ(scripts[i].nameSpace, script->GetNameSpace());
        EXPECT_EQ(scripts[i].assemblyName, script->GetAssemblyName());
        // The scene's script rows give no execution order, hash or editor mark to expect, so these
        // are checked against zero and false.
        EXPECT_EQ(0, script->GetExecutionOrder());
        EXPECT_EQ(0u, script->GetPropertiesHash());
        EXPECT_FALSE(script->IsEditorScript());
    }
}
