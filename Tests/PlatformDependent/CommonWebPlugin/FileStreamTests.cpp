// File streams on their own, fed directly: the CRC-32, the block layout,
// the directory read in trial and final mode, the LZMA header's size and
// its too-short form, and the shared dictionary buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The pointer looks into the string's own storage, so it holds only while that string lives
// unchanged. Callers here pass named strings, never a temporary that would be gone by the next
// statement.
const uint8_t* Bytes(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

// The running value passes from CRCBegin through each CRCFeed and becomes a CRC in CRCDone, which
// is why two feeds of 4 and 5 bytes must agree with one of 9.
TEST(WebCrcTest, TheStandardCrc32)
{
    const std::string check = "123456789";
    EXPECT_EQ(0xCBF43926u, CRCDone(CRCFeed(CRCBegin(), Bytes(check), check.size())));
    EXPECT_EQ(0u, CRCDone(CRCBegin()));
    // A feed of no bytes returns the running value untouched, even with a null pointer. CRCDone is
    // left out on purpose, so the raw state is compared.
    EXPECT_EQ(0x1234ABCDu, CRCFeed(0x1234ABCDu, nullptr, 0));
    // Fed in two steps, the same value.
    const uint32_t split = CRCFeed(CRCFeed(CRCBegin(), Bytes(check), 4), Bytes(check) + 4, 5);
    EXPECT_EQ(0xCBF43926u, CRCDone(split));
}

TEST(UncompressedFileStreamTest, BlocksAreCountedFromTheAnnouncedSize)
{
    struct Case
    {
        uint32_t total;
        uint32_t blocks;
    };
    // The count is total / 102400 + 1, so an exact multiple gets one block more: 102400 gives 2
    // and 204800 gives 3. For 0xFFFFFFFF the division gives 41943, hence 41944; rounding up by
    // adding to the total first would wrap in 32 bits.
    for (const Case c : {Case{0, 1}, Case{102399, 1}, Case{102400, 2}, Case{204799, 2}, Case{204800, 3},
                         Case{0xFFFFFFFFu, 41944}})
    {
        UncompressedFileStream stream;
        stream.SetTotalSize(c.total);
        EXPECT_EQ(c.blocks, stream.GetBlockCount()) << c.total;
    }
}

TEST(UncompressedFileStreamTest, AnnouncingFourGigabytesCostsOnlyTheBytesThatArrive)
{
    UncompressedFileStream stream;
    stream.SetTotalSize(0xFFFFFFF0u);
    const std::string data = webstream_test::MakePayloadData({{"CAB-a", "contents"}});
    stream.Feed(Bytes(data), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(stream.error.empty()) << stream.error;
    // The table has a slot for each of the 41944 announced blocks, but a block's memory is made
    // when bytes reach it. The few bytes fed here stay in block 0, so slot 1 and the last slot are
    // still null.
    EXPECT_NE(nullptr, stream.GetBlocks()[0]);
    EXPECT_EQ(nullptr, stream.GetBlocks()[1]);
    EXPECT_EQ(nullptr, stream.GetBlocks()[stream.GetBlockCount() - 1]);
    EXPECT_TRUE(stream.LoadFiles(true));
    ASSERT_EQ(1u, stream.GetFiles().size());
    EXPECT_EQ("contents", webstream_test::ReadEntry(stream.GetFiles()[0]));
}

// The feeding thread makes the blocks with its first bytes even when it
// then drops them (more than announced); a trial reading on the main thread
// meanwhile, with nothing stored, must not look at the blocks (under the
// thread checker, a read of the pointer here is a race with its making).
TEST(UncompressedFileStreamTest, ATrialReadingWithNothingStoredLeavesTheFeedingThreadsBlocksAlone)
{
    ScopedLogCapture log;
    UncompressedFileStream stream;
    // Four bytes are fewer than the payload's directory and contents together, so the feed brings
    // more than was announced and nothing is stored.
    stream.SetTotalSize(4);
    const std::string data = webstream_test::MakePayloadData({{"CAB-a", "contents"}});
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        stream.Feed(Bytes(data), static_cast<uint32_t>(data.size()));
        fed.store(true, std::memory_order_relaxed);
    });
    // Relaxed on purpose: no ordering with the feeder's writes.
    for (int spins = 0; !fed.load(std::memory_order_relaxed) && spins < 100000000; ++spins)
        std::this_thread::yield();
    // With no bytes available a trial reading succeeds with an empty list; it does not count as a
    // broken directory.
    EXPECT_TRUE(stream.LoadFiles(true));
    EXPECT_TRUE(stream.GetFiles().empty());
    // The join orders the feeder's writes before the checks below, so from here on the block
    // pointer can be read without a race.
    feeder.join();
    EXPECT_EQ(0u, stream.GetAvailableBytes());
    EXPECT_NE(nullptr, stream.GetBlocks());
}

TEST(UncompressedFileStreamTest, OnlyCompleteFilesAreListed)
{
    const std::vector<webstream_test::ContainerFile> files = {{"CAB-one", std::string(500, '1')},
                                                              {"CAB-two", std::string(700, '2')}};
    const std::string data = webstream_test::MakePayloadData(files);
    UncompressedFileStream stream;
    stream.SetTotalSize(static_cast<uint32_t>(data.size()));
    // One byte is held back. CAB-two ends where the data ends, so it is one byte short, while the
    // 500 bytes of CAB-one are all there.
    stream.Feed(Bytes(data), static_cast<uint32_t>(data.size() - 1));
    EXPECT_TRUE(stream.LoadFiles(true));
    ASSERT_EQ(1u, stream.GetFiles().size());
    EXPECT_EQ("CAB-one", stream.GetFiles()[0].name);
    stream.Feed(Bytes(data) + data.size() - 1, 1);
    // Reading again after more data replaces the earlier list: CAB-one must not appear twice, so
    // the size is 2 and not 3.
    EXPECT_TRUE(stream.LoadFiles(true));
    ASSERT_EQ(2u, stream.GetFiles().size());
    EXPECT_EQ(std::string(700, '2'), webstream_test::ReadEntry(stream.GetFiles()[1]));
}

TEST(UncompressedFileStreamTest, ADirectoryNotYetWholeFailsOnlyTheFinalReading)
{
    // Five entries announced, four present within the first 102400 bytes.
    std::vector<webstream_test::ContainerFile> files;
    // Four times 30000 bytes make 120000, more than one block of 102400, so the whole first block
    // is filled when the directory is read.
    for (int i = 0; i < 4; ++i)
        files.push_back({"CAB-" + std::to_string(i), std::string(30000, char('a' + i))});
    std::string data = webstream_test::MakePayloadData(files);
    // The entry count is stored in the first four bytes with the low byte last, so index 3 turns
    // the count of 4 into 5.
    data[3] = 5;
    UncompressedFileStream stream;
    stream.SetTotalSize(static_cast<uint32_t>(data.size()));
    stream.Feed(Bytes(data), static_cast<uint32_t>(data.size()));
    // The trial comes first because the final reading leaves its error in the stream. Both see the
    // same bytes; the mode alone decides whether the failure is recorded.
    EXPECT_FALSE(stream.LoadFiles(true));
    EXPECT_TRUE(stream.error.empty()) << "a trial reading keeps no error";
    EXPECT_FALSE(stream.LoadFiles(false));
    EXPECT_EQ("Invalid Vexel Web File (Can't read Directory).", stream.error);
}

TEST(UncompressedFileStreamTest, TheCrcCoversTheListedContentsOnly)
{
    // Contents that cross a block boundary.
    const std::vector<webstream_test::ContainerFile> files = {{"CAB-big", webstream_test::PatternBytes(150000, 9)},
                                                              {"CAB-small", "xyz"}};
    const std::string data = webstream_test::MakePayloadData(files);
    for (uint32_t delta : {0u, 1u})
    {
        UncompressedFileStream stream;
        stream.SetTotalSize(static_cast<uint32_t>(data.size()));
        // The expected value has to be in place before Finish, after which the verdict is read. A
        // delta of 0 must pass and a delta of 1 must fail, so a check that never ran would be
        // noticed too.
        stream.expectedCrc = webstream_test::CrcOfContents(files) + delta;
        stream.Feed(Bytes(data), static_cast<uint32_t>(data.size()));
        stream.Finish();
        EXPECT_EQ(delta != 0, !stream.error.empty()) << stream.error;
    }
}

TEST(CompressedFileStreamTest, TheSizeIsTheLowHalfOfTheLzmaSizeField)
{
    const std::string payload = webstream_test::MakePayloadData({{"CAB-x", "0123456789"}});
    std::string lzma = webstream_test::LzmaCompress(payload);
    // The size field is eight bytes, low byte first, after one byte of properties and four of
    // dictionary size, hence offset 5. Adding 2^32 sets a bit in the upper half and leaves the
    // lower half equal to the payload's size, which is what the stream must report.
    const uint64_t size = (uint64_t(1) << 32) + payload.size();
    for (int i = 0; i < 8; ++i)
        lzma[5 + i] = static_cast<char>(size >> (8 * i));
    CompressedFileStreamMemory stream;
    stream.Feed(Bytes(lzma), static_cast<uint32_t>(lzma.size()));
    ASSERT_TRUE(stream.error.empty()) << stream.error;
    EXPECT_EQ(payload.size(), stream.GetTotalSize());
    EXPECT_EQ(payload.size(), stream.GetProcessedBytes());
    stream.Finish();
    ASSERT_EQ(1u, stream.GetFiles().size());
    EXPECT_EQ("0123456789", webstream_test::ReadEntry(stream.GetFiles()[0]));
    EXPECT_FALSE(stream.IsDecoderReady()) << "finishing frees the decoder";
}

// Some 38 KB of LZMA data that declare (and decode to) 256 MB: kept in
// memory, the stream would hold every byte; it holds none, and says why.
TEST(CompressedFileStreamTest, APayloadLargerThanADownloadMayHoldIsRefusedBeforeItIsDecoded)
{
    const std::string lzma = webstream_test::LzmaOfZeros(256u << 20);
    EXPECT_LT(lzma.size(), 64u * 1024u);
    CompressedFileStreamMemory stream;
    stream.Feed(Bytes(lzma), static_cast<uint32_t>(lzma.size()));
    EXPECT_EQ(
        "Invalid Vexel Web File (the payload of 268435456 bytes is larger than the 67108864 bytes a download "
        "may hold).",
        stream.error);
    // The refusal comes from the header's declared size, before the block table is made: 256 << 20
    // is 268435456, four times the bound of 67108864.
    EXPECT_EQ(nullptr, stream.GetBlocks());
    EXPECT_EQ(0u, stream.GetProcessedBytes());
    EXPECT_FALSE(stream.IsDecoderReady());
    // Later bytes change nothing.
    stream.Feed(Bytes(lzma), static_cast<uint32_t>(lzma.size()));
    EXPECT_EQ(nullptr, stream.GetBlocks());
}

TEST(CompressedFileStreamTest, ThePayloadBoundHoldsToTheByte)
{
    struct Case
    {
        uint32_t limit;
        uint32_t declared;
        bool held;
    };
    // A size equal to the limit is held and one byte more is refused. A limit of 0 refuses even 4
    // bytes, so zero does not mean unlimited.
    for (const Case c : {Case{1u << 20, 1u << 20, true}, Case{1u << 20, (1u << 20) + 1, false},
                         Case{1u << 20, 0xFFFFFFFFu, false}, Case{0, 4, false}})
    {
        // A refused payload is never decoded: only its header must declare
        // the size.
        std::string lzma = webstream_test::LzmaOfZeros(c.held ? c.declared : 16);
        // This overwrites the low four bytes of the declared size. For a held case they already
        // have that value; for a refused one the data really holds 16 zeros, whatever the header
        // says.
        for (int i = 0; i < 4; ++i)
            lzma[5 + i] = static_cast<char>(c.declared >> (8 * i));
        CompressedFileStreamMemory stream;
        // The limit is set before the first feed because the header is judged as soon as it
        // arrives.
        stream.payloadLimit = c.limit;
        stream.Feed(Bytes(lzma), static_cast<uint32_t>(lzma.size()));
        EXPECT_EQ(c.held, stream.error.empty()) << c.declared << ": " << stream.error;
        EXPECT_EQ(c.held ? c.declared : 0u, stream.GetProcessedBytes()) << c.declared;
        if (c.held)
        {
            // Exactly the declared bytes' blocks, and the empty directory.
            EXPECT_EQ(c.declared / FileStream::kBlockSize + 1, stream.GetBlockCount());
            // The decoded payload is all zeros, so its entry count reads as 0: a valid directory
            // without files. For 1048576 bytes the block count above is 10 + 1 = 11.
            stream.Finish();
            EXPECT_TRUE(stream.error.empty()) << stream.error;
            EXPECT_TRUE(stream.GetFiles().empty());
        }
    }
}

TEST(CompressedFileStreamTest, TwelveBytesAreTooFewAndLaterBytesAreIgnored)
{
    const std::string lzma = webstream_test::LzmaCompress(webstream_test::MakePayloadData({{"CAB-x", "abc"}}));
    CompressedFileStreamMemory stream;
    stream.Feed(Bytes(lzma), 12);
    EXPECT_EQ("Invalid Vexel Web File (LZMA header to short, got 12, needed 13).", stream.error);
    // The second feed is a whole, valid stream from its first byte. It would decode if the error
    // did not stop it, so zero processed bytes show that the error is final.
    stream.Feed(Bytes(lzma), static_cast<uint32_t>(lzma.size()));
    EXPECT_EQ(0u, stream.GetProcessedBytes());
}

TEST(CompressedFileStreamTest, PayloadsFedInSmallPiecesDecodeWhole)
{
    const std::vector<webstream_test::ContainerFile> files = webstream_test::ThreeFiles(300000, 20000, 10);
    const std::string payload = webstream_test::MakePayloadData(files);
    const std::string lzma = webstream_test::LzmaCompress(payload);
    CompressedFileStreamMemory stream;
    // The decoder keeps its state between feeds, as pieces of 777 bytes end wherever they fall in
    // the compressed data. The last piece is cut to what remains.
    for (size_t p = 0; p < lzma.size(); p += 777)
        stream.Feed(Bytes(lzma) + p, static_cast<uint32_t>(std::min<size_t>(777, lzma.size() - p)));
    ASSERT_TRUE(stream.error.empty()) << stream.error;
    EXPECT_EQ(payload.size(), stream.GetProcessedBytes());
    stream.Finish();
    ASSERT_EQ(3u, stream.GetFiles().size());
    // Compared inside EXPECT_TRUE so that a failure does not print 300000 bytes. The file spans
    // several blocks, so reading it back also joins them.
    EXPECT_TRUE(webstream_test::ReadEntry(stream.GetFiles()[0]) == files[0].contents);
}

TEST(CompressedFileStreamTest, SuccessiveStreamsShareTheCommonDictionary)
{
    // An 8 MB dictionary, the common one.
    std::string lzma = webstream_test::LzmaCompress(webstream_test::MakePayloadData({{"CAB-x", "abc"}}));
    // Bytes 1 to 4 are the dictionary size, low byte first: 00 00 80 00 is 0x00800000, or 8388608.
    // The length 4 is given because the text starts with a zero byte and would otherwise be taken
    // as empty.
    lzma.replace(1, 4, std::string("\x00\x00\x80\x00", 4));
    // Other tests in the same process may already have moved this counter, so the checks compare
    // against its value here and not against fixed numbers.
    const int before = GetLZMASharedBufferHandOuts();
    for (int i = 0; i < 2; ++i)
    {
        // Each round's stream is destroyed at the end of the round and gives the shared buffer
        // back, so the next round can take it and the count rises by 2.
        CompressedFileStreamMemory stream;
        stream.Feed(Bytes(lzma), static_cast<uint32_t>(lzma.size()));
        EXPECT_TRUE(stream.error.empty()) << stream.error;
    }
    EXPECT_EQ(before + 2, GetLZMASharedBufferHandOuts());
    // Two at once: the second gets memory of its own.
    CompressedFileStreamMemory first;
    CompressedFileStreamMemory second;
    first.Feed(Bytes(lzma), static_cast<uint32_t>(lzma.size()));
    second.Feed(Bytes(lzma), static_cast<uint32_t>(lzma.size()));
    EXPECT_TRUE(first.error.empty() && second.error.empty());
    // Neither stream has been finished, so the first still holds the shared buffer when the second
    // asks. The count rises by one, from before + 2 to before + 3, and the second must still
    // decode without error.
    EXPECT_EQ(before + 3, GetLZMASharedBufferHandOuts());
}
}
