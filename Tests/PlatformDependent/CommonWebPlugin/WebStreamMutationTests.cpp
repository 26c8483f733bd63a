// Damaged containers: a few hundred seeded mutations of good plain and
// LZMA containers (bytes changed, runs overwritten, cut short, grown).
// Every stream must end, failed with a message or complete with entries
// that lie inside its payload; none may crash or hang.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/VexelWebStream.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::string Mutate(const std::string& good, std::mt19937& random)
{
    std::string bytes = good;
    const int kind = static_cast<int>(random() % 4);
    const size_t headerBias = random() % 2 == 0 ? std::min<size_t>(bytes.size(), 96) : bytes.size();
    switch (kind)
    {
    case 0:  // a few bytes changed, mostly in the header and directory
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
            bytes[random() % headerBias] = static_cast<char>(random());
        break;
    case 1:  // a run set to one extreme value
    {
        const size_t at = random() % headerBias;
        const size_t length = std::min<size_t>(1 + random() % 8, bytes.size() - at);
        bytes.replace(at, length, length, random() % 2 == 0 ? '\xff' : '\0');
        break;
    }
    case 2:  // cut short
        bytes.resize(random() % bytes.size());
        break;
    default:  // grown at the end
        bytes += std::string(1 + random() % 300, static_cast<char>(random()));
        break;
    }
    return bytes;
}

void ExpectCleanEnd(VexelWebStream* stream, const std::string& what)
{
    if (stream->IsFailed())
    {
        EXPECT_FALSE(stream->GetError().empty()) << what;
        return;
    }
    Mutex::AutoLock lock(GetWebStreamMutex());
    FileStream* files = stream->GetFileStream();
    ASSERT_NE(nullptr, files) << what;
    EXPECT_EQ(files->GetTotalSize(), files->GetProcessedBytes()) << what;
    for (const FileStream::Data& file : files->GetFiles())
    {
        EXPECT_LE(file.offset, file.end) << what;
        EXPECT_LE(file.end, files->GetTotalSize()) << what;
        // Reading every byte of a listed entry must stay inside its blocks.
        EXPECT_EQ(file.end - file.offset, webstream_test::ReadEntry(file).size()) << what;
    }
}

TEST(VexelWebStreamMutationTest, DamagedContainersEndCleanly)
{
    const std::vector<webstream_test::ContainerFile> files = webstream_test::ThreeFiles(1200, 2500, 400);
    const std::string good[2] = {webstream_test::MakeFilesContainer(files, false),
                                 webstream_test::MakeFilesContainer(files, true)};
    ScopedLogCapture quiet;
    std::mt19937 random(20261219);
    const int kMutations = 320;
    // Streams run side by side: each thread polls its queue in 50 ms
    // steps, and a batch shares that wait.
    const int kBatch = 16;
    int failedCount = 0;
    for (int first = 0; first < kMutations; first += kBatch)
    {
        std::vector<std::string> inputs;
        std::vector<std::unique_ptr<webstream_test::StreamHolder>> streams;
        for (int i = 0; i < kBatch; ++i)
        {
            inputs.push_back(Mutate(good[(first + i) % 2], random));
            streams.push_back(std::make_unique<webstream_test::StreamHolder>(nullptr, 0,
                                                                             i % 3 == 0 ? 0x1234u : 0u));
            streams.back()->Feed(inputs.back(), 0, inputs.back().size(), 700, true);
        }
        for (int i = 0; i < kBatch; ++i)
        {
            VexelWebStream* stream = streams[static_cast<size_t>(i)]->get();
            stream->WaitForThreadDecompression();
            VexelWebStream::UpdateAllVexelWebStreams();
            ExpectCleanEnd(stream, "mutation " + std::to_string(first + i));
            failedCount += stream->IsFailed() ? 1 : 0;
        }
    }
    // The run reaches both outcomes: most damage is caught, some is harmless.
    EXPECT_GT(failedCount, kMutations / 4);
    EXPECT_LT(failedCount, kMutations);
    EXPECT_EQ(0, GetLiveWebStreamCount());
}
}
