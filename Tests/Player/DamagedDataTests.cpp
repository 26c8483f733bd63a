// The player on data folders with one damaged value: time settings that
// would make the fixed-step loop endless are repaired on load and every
// frame ends; a first scene whose objects cannot get instance ids fails the
// start with a message instead of playing an empty scene.
#include "Tests/Player/PlayerTestSupport.h"

#include <cstring>
#include <limits>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

class DamagedDataTest : public PlayerTest
{
protected:
    // The main data file, decoded: its bytes, header and object table.
    struct MainData
    {
        Bytes bytes;
        SerializedFileHeader header;
        SerializedFileMetadata metadata;
    };

    MainData ReadMainData()
    {
        MainData data;
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(&text, m_Data / "mainData"));
        data.bytes.assign(text.begin(), text.end());
        std::string error;
        EXPECT_TRUE(DecodeSerializedFile(data.bytes.data(), data.bytes.size(), data.header, data.metadata, error))
            << error;
        return data;
    }

    // Where the data of the first object of the class starts in the file.
    void WriteMainData(const MainData& data)
    {
        ASSERT_TRUE(WriteBytesToFile(data.bytes.data(), static_cast<int>(data.bytes.size()), m_Data / "mainData"));
    }

    static size_t DataOf(const MainData& data, int classID)
    {
        for (const SerializedObjectEntry& entry : data.metadata.objects)
            if (entry.classID == classID)
                return data.header.dataOffset + static_cast<size_t>(entry.dataStart);
        ADD_FAILURE() << "no object of class " << classID;
        return 0;
    }
};

TEST_F(DamagedDataTest, TimeSettingsThatWouldNeverEndAFrameAreRepairedOnLoad)
{
    WriteFullDataFolder();
    MainData data = ReadMainData();
    // Fixed timestep 0, no maximum, a time scale of 1e30.
    const float settings[] = {0.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
    std::memcpy(&data.bytes[DataOf(data, TimeManager::kClassID)], settings, sizeof(settings));
    WriteMainData(data);

    StartPlayer();
    TimeManager& time = GetTimeManager();
    ASSERT_EQ(0.0001f, time.GetFixedDeltaTime());
    ASSERT_EQ(0.0001f, time.GetMaximumTimestep());
    // Each frame ends, however far the scaled time runs ahead.
    for (int frame = 0; frame < 4; ++frame)
        PlayerLoop(true, false, nullptr);
    EXPECT_EQ(4, time.GetFrameCount());
}

TEST_F(DamagedDataTest, AFirstSceneWhoseIdsCannotBeReservedFailsTheStart)
{
    WriteFullDataFolder();
    MainData data = ReadMainData();
    // The last object of the file (a scene object) gets a file id so large
    // that the block of instance ids for the scene would overflow.
    const size_t table = 20 + data.metadata.engineVersion.size() + 1 + 16;
    const size_t last = table + (data.metadata.objects.size() - 1) * 20;
    const int32_t huge = 0x40000000;
    std::memcpy(&data.bytes[last], &huge, 4);
    WriteMainData(data);

    PlayerRunOptions options;
    options.dataFolder = m_Data.Path();
    options.batchMode = true;
    options.frames = 2;
    ScopedLogCapture log;
    EXPECT_EQ(1, RunPlayer(options, m_Data.Path()));
    EXPECT_EQ(1, log.Count("The level file 'mainData' could not be loaded")) << testing::PrintToString(log.Lines());
}
}  // namespace
