// A valid serialized file with bytes flipped, cut short or extended, from
// fixed seeds: opening and reading it must never crash or read outside the
// file (run under the address sanitizer, whose blocks end exactly where the
// file does), and every object is either reported with an error or read
// consistently.
#include <gtest/gtest.h>

#include <random>

#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

class SerializedFileMutationTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { SerializeTestAsset::RegisterClass(); }

    Bytes ValidFile()
    {
        SerializedFileLayout layout;
        for (int i = 1; i <= 3; ++i)
        {
            SerializeTestAsset* asset = NewObject<SerializeTestAsset>();
            asset->SetName(("asset " + std::to_string(i)).c_str());
            asset->m_Value = i * 100;
            asset->m_Numbers.assign(static_cast<size_t>(i * 3), i);
            asset->m_Label = std::string(static_cast<size_t>(i * 5), 'L');
            asset->m_Links.resize(static_cast<size_t>(i));
            layout.objects.push_back({i * 2, SerializeTestAsset::kClassID, WriteObject(*asset, kReadFromSerializedFile)});
            DestroySingleObject(asset);
        }
        FileIdentifier external;
        external.path = "sharedassets0.assets";
        layout.externals.push_back(external);
        return layout.Build();
    }

    // Opens the bytes from memory and reads every listed object; returns
    // the number of objects read without any error.
    int OpenAndReadAll(const Bytes& bytes, ScopedLogCapture& log, const std::string& what)
    {
        MemoryBlocks blocks(bytes, kMemoryBlockFileBlockSize);
        SerializedFile file;
        if (!file.InitializeMemoryBlocks("mutated", blocks.Pointers(), blocks.BlockCount(), blocks.Length(), 0, 0))
            return 0;
        int clean = 0;
        for (const auto& entry : file.GetObjectTable())
        {
            const size_t errorsBefore = log.lines.size();
            Object* object = nullptr;
            file.ReadObject(entry.first, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
            if (object == nullptr)
                continue;
            if (log.lines.size() == errorsBefore)
            {
                ++clean;
                ExpectConsistent(*object, entry.second, what);
            }
            DestroySingleObject(object);
        }
        return clean;
    }

    // An object read without an error holds no more than its bytes.
    static void ExpectConsistent(Object& object, const ObjectInfo& info, const std::string& what)
    {
        SerializeTestAsset* asset = dynamic_cast<SerializeTestAsset*>(&object);
        if (asset == nullptr)
            return;
        const size_t size = static_cast<size_t>(info.byteSize);
        EXPECT_LE(strlen(asset->GetName()), size) << what;
        EXPECT_LE(asset->m_Numbers.size() * 4, size) << what;
        EXPECT_LE(asset->m_Label.size(), size) << what;
        EXPECT_LE(asset->m_Links.size() * 8, size) << what;
    }
};

void SetFileSize(Bytes& bytes)
{
    if (bytes.size() >= 20)
        PutBigEndian32(bytes, kHeaderFileSize, static_cast<uint32_t>(bytes.size()));
}
}

TEST_F(SerializedFileMutationTest, UnchangedFileReadsEveryObjectCleanly)
{
    ScopedLogCapture log;
    EXPECT_EQ(OpenAndReadAll(ValidFile(), log, "valid"), 3);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SerializedFileMutationTest, FlippedBytesNeverReadOutsideTheFile)
{
    const Bytes valid = ValidFile();
    std::mt19937 random(20261217);
    int opened = 0;
    for (int round = 0; round < 2000; ++round)
    {
        Bytes bytes = valid;
        const int flips = 1 + static_cast<int>(random() % 4);
        // Half the rounds spare the header so the metadata and objects are
        // reached.
        const size_t from = round % 2 == 0 ? 0 : 20;
        for (int i = 0; i < flips; ++i)
            bytes[from + random() % (bytes.size() - from)] ^= static_cast<uint8_t>(1 + random() % 255);
        ScopedLogCapture log;
        opened += OpenAndReadAll(bytes, log, "flip round " + std::to_string(round)) > 0 ? 1 : 0;
    }
    // Most single flips land in object data and still open.
    EXPECT_GT(opened, 100);
}

TEST_F(SerializedFileMutationTest, TruncatedAndExtendedFilesNeverReadOutsideTheFile)
{
    const Bytes valid = ValidFile();
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round)
    {
        Bytes bytes = valid;
        if (round % 2 == 0)
            bytes.resize(random() % valid.size());
        else
            for (uint32_t i = 1 + random() % 64; i > 0; --i)
                bytes.push_back(static_cast<uint8_t>(random()));
        // Half the rounds claim the new length, so the cut or the extra
        // bytes reach the metadata and object checks.
        if ((round / 2) % 2 == 0)
            SetFileSize(bytes);
        ScopedLogCapture log;
        OpenAndReadAll(bytes, log, "resize round " + std::to_string(round));
    }
}

TEST_F(SerializedFileMutationTest, ObjectCountsInsideObjectDataAreBoundedByTheObject)
{
    const Bytes valid = ValidFile();
    const uint32_t dataOffset = GetBigEndian32(valid, kHeaderDataOffset);
    std::mt19937 random(99);
    for (int round = 0; round < 500; ++round)
    {
        Bytes bytes = valid;
        // An aligned word of object data replaced by a count-like value.
        const size_t at = dataOffset + 4 * (random() % ((bytes.size() - dataOffset) / 4));
        const int32_t values[] = {-1, 0x7FFFFFFF, 0x40000000, 1000, static_cast<int32_t>(random())};
        const int32_t value = values[random() % 5];
        memcpy(&bytes[at], &value, 4);
        ScopedLogCapture log;
        OpenAndReadAll(bytes, log, "count round " + std::to_string(round));
    }
}
