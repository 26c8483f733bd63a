// A web stream that registers its files with the persistent manager: the
// files are read from the stream's blocks while it lives and leave the
// manager with it, so that no later read reaches the freed blocks; a path
// the manager had loaded before is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/VexelWebStream.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Runtime/Serialize/PersistentManagerFolderTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using webstream_test::ContainerFile;
using webstream_test::StreamHolder;

class WebStreamPersistentManagerTest : public PersistentManagerFolderTest
{
protected:
    void RegisterTestClasses() override { SerializeTestAsset::RegisterClass(); }

    // A serialized file of two assets, ids 1 and 2, holding value and
    // value + 1.
    std::string AssetFile(int value)
    {
        SerializedFileLayout layout;
        for (int fileID : {1, 2})
        {
            SerializeTestAsset* asset = NewObject<SerializeTestAsset>();
            asset->m_Value = value + fileID - 1;
            layout.objects.push_back({fileID, SerializeTestAsset::kClassID, WriteObject(*asset)});
            LockObjectCreation();
            delete_object_internal(asset);
            UnlockObjectCreation();
        }
        const std::vector<uint8_t> bytes = layout.Build();
        return std::string(bytes.begin(), bytes.end());
    }

    SerializeTestAsset* Resolve(const std::string& path, int fileID)
    {
        return PPtr<SerializeTestAsset>(Manager().GetInstanceIDFromPathAndFileID(path, fileID));
    }
};

TEST_F(WebStreamPersistentManagerTest, RegisteredFilesLeaveTheManagerWithTheStream)
{
    // Loaded before the stream, from blocks of the test's own.
    const std::string before = AssetFile(50);
    const std::vector<uint8_t> beforeBytes(before.begin(), before.end());
    MemoryBlocks beforeBlocks(beforeBytes, kMemoryBlockFileBlockSize);
    ASSERT_TRUE(Manager().LoadMemoryBlockStream("CAB-before", const_cast<uint8_t**>(beforeBlocks.Pointers()), 0,
                                                static_cast<int>(beforeBytes.size())));
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        // Objects read from a file stay after it: each round has a path of
        // its own. Of 16 letters, beside the other entry's: the file begins
        // 48 bytes into the payload, on a 16-byte boundary as serialized
        // files are laid out (their reader aligns to the blocks' start).
        const std::string path = compressed ? "CAB-held-lzma-00" : "CAB-held-raw-000";
        const std::vector<ContainerFile> files = {{path, AssetFile(compressed ? 20 : 10)},
                                                  {"CAB-before", AssetFile(90)}};
        {
            StreamHolder stream;
            stream->loadIntoPersistentManager = true;
            stream.FeedAllAndWait(webstream_test::MakeFilesContainer(files, compressed));
            ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
            ASSERT_TRUE(Manager().IsStreamLoaded(path));
            SerializeTestAsset* held = Resolve(path, 1);
            ASSERT_NE(nullptr, held);
            EXPECT_EQ(compressed ? 20 : 10, held->m_Value);
            EXPECT_EQ(50, Resolve("CAB-before", 1)->m_Value) << "the file loaded before stays";
        }
        // The stream and its blocks are gone: so is its file, and an asset
        // not read yet is not read from freed memory.
        EXPECT_FALSE(Manager().IsStreamLoaded(path));
        EXPECT_FALSE(Manager().HasMemoryOrCachedSerializedFile(path));
        {
            ScopedLogCapture quiet;
            EXPECT_EQ(nullptr, Resolve(path, 2));
        }
        ASSERT_TRUE(Manager().IsStreamLoaded("CAB-before"));
        EXPECT_EQ(51, Resolve("CAB-before", 2)->m_Value);
    }
}
}  // namespace
