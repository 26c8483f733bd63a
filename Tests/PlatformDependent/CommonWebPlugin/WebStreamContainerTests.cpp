// Container headers and web streams in memory: the header reader's three
// answers, the parts becoming ready in order while the download goes on,
// the CRC check, the length check, damaged headers and payloads, and a
// stream destroyed while its thread waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/VexelWebStream.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using webstream_test::ContainerFile;
using webstream_test::HeaderOptions;
using webstream_test::StreamHolder;

// The end pointer lies one past the last byte, so zero bytes inside the string are part of the
// input and do not end it. A string literal passed here loses its terminating zero, which the
// "plain text" case relies on.
int Parse(VexelWebStreamHeader& header, const std::string& bytes)
{
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(bytes.data());
    return ParseStreamHeader(header, begin, begin + bytes.size());
}

// Takes the web stream mutex itself, so the tests call it without holding that lock. The contents
// are copied out under the lock, and the result can be compared after the lock is gone. A stream
// that never got a file stream gives an empty list.
std::vector<ContainerFile> ListedFiles(VexelWebStream* stream)
{
    std::vector<ContainerFile> listed;
    Mutex::AutoLock lock(GetWebStreamMutex());
    if (stream->GetFileStream() == nullptr)
        return listed;
    for (const FileStream::Data& file : stream->GetFileStream()->GetFiles())
        listed.push_back({file.name, webstream_test::ReadEntry(file)});
    return listed;
}

// Order counts: entry i is compared with entry i. The ASSERT on the sizes leaves only this
// function, which keeps the loop from indexing past the shorter list; the calling test goes on.
void ExpectSameFiles(const std::vector<ContainerFile>& expected, const std::vector<ContainerFile>& listed)
{
    ASSERT_EQ(expected.size(), listed.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, listed[i].name);
        // Compared through EXPECT_TRUE so that a mismatch prints the file's name and not up to
        // hundreds of thousands of bytes.
        EXPECT_TRUE(expected[i].contents == listed[i].contents) << expected[i].name;
    }
}

// --- the header ---

TEST(VexelWebStreamHeaderTest, FormatVersionsDecideWhichSizesAreRead)
{
    struct Case
    {
        uint32_t version;
        // Acts as a flag: 1 stands for the container's whole length, which is known only once the
        // container for that version has been built.
        uint32_t expectedFileSize;  // 0: not present
    };
    const std::string payload(100, 'p');
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 1}})
    {
        HeaderOptions options;
        options.formatVersion = c.version;
        // The last part ends at 100, exactly the payload's length.
        options.partEnds = {40, 100};
        options.padding = 7;
        const std::string container = webstream_test::MakeContainer(payload, options);
        VexelWebStreamHeader header;
        ASSERT_EQ(kParseStreamHeaderComplete, Parse(header, container)) << c.version;
        EXPECT_TRUE(header.complete);
        EXPECT_FALSE(header.compressed);
        EXPECT_EQ(c.version, header.formatVersion);
        EXPECT_EQ("5.x.x", header.firstText);
        EXPECT_EQ("4.1.2f1", header.secondText);
        // The payload is stored plain, so whatever precedes it is header. The 7 padding bytes must
        // therefore be counted in headerSize too.
        EXPECT_EQ(container.size() - payload.size(), header.headerSize) << c.version;
        EXPECT_EQ(c.expectedFileSize != 0 ? uint32_t(container.size()) : 0u, header.fileSize) << c.version;
        ASSERT_EQ(2u, header.partEnds.size());
        EXPECT_EQ(40u, header.partEnds[0].second);
        EXPECT_EQ(100u, header.partEnds[1].second);
    }
}

// The payload is empty, so each cut falls inside the header. Even the empty input and the one that
// lacks just the last byte must be answered with "more bytes", never with "not a container", or a
// slow download would be rejected early.
TEST(VexelWebStreamHeaderTest, EveryShorterPrefixNeedsMoreBytes)
{
    HeaderOptions options;
    options.compressed = true;
    options.partEnds = {10, 20, 30};
    const std::string container = webstream_test::MakeContainer("", options);
    for (size_t length = 0; length < container.size(); ++length)
    {
        VexelWebStreamHeader header;
        EXPECT_EQ(kParseStreamHeaderNeedsMoreBytes, Parse(header, container.substr(0, length))) << length;
        EXPECT_FALSE(header.complete);
    }
    VexelWebStreamHeader header;
    EXPECT_EQ(kParseStreamHeaderComplete, Parse(header, container));
    EXPECT_TRUE(header.compressed);
}

TEST(VexelWebStreamHeaderTest, WhatIsNotAContainer)
{
    HeaderOptions options;
    options.partEnds = {10, 20};
    // Three required parts out of two can never be met, so the reader rejects the header although
    // all of its bytes are there.
    options.requiredPartCount = 3;
    VexelWebStreamHeader header;
    EXPECT_EQ(kParseStreamHeaderNotAContainer, Parse(header, webstream_test::MakeContainer("", options)));

    // The explicit lengths keep the embedded zero byte: "<html>" is 6 characters and the zero
    // makes 7. That zero ends the leading text, which lets the reader decide that it is the wrong
    // one. The second text is too short and the third has one character too many.
    for (const std::string& text : {std::string("<html>\0", 7), std::string("VexelWe\0xxxxxxxxxxxxxxxx", 24),
                                    std::string("VexelRawX\0xxxxxxxxxxxxxxxx", 26)})
    {
        VexelWebStreamHeader other;
        EXPECT_EQ(kParseStreamHeaderNotAContainer, Parse(other, text)) << text;
    }
    // With no zero byte the leading text might still go on, so the reader cannot reject it yet.
    VexelWebStreamHeader undecided;
    EXPECT_EQ(kParseStreamHeaderNeedsMoreBytes, Parse(undecided, "plain text without a zero byte"));
}

TEST(VexelWebStreamHeaderTest, AHugePartCountIsNotAllocatedBeforeItsBytesArrive)
{
    HeaderOptions options;
    options.partEnds = {10};
    std::string container = webstream_test::MakeContainer(std::string(64, 'x'), options);
    // The part count sits right after the required count.
    const size_t at = container.find(std::string("\0\0\0\x01\0\0\0\x01", 8), 9) + 4;
    ASSERT_LT(at, container.size());
    // The count becomes 4294967295. It still satisfies the required count of 1, so the header is
    // not rejected; it merely lacks the bytes of its part list.
    container.replace(at, 4, "\xff\xff\xff\xff");
    VexelWebStreamHeader header;
    EXPECT_EQ(kParseStreamHeaderNeedsMoreBytes, Parse(header, container));
    // An empty list shows that the reader does not fill in entries for a count whose bytes have
    // not arrived.
    EXPECT_TRUE(header.partEnds.empty());
}

// --- whole downloads in memory ---

TEST(VexelWebStreamTest, PlainAndLzmaContainersListEveryFile)
{
    // The first file alone is larger than a chunk of 131072 bytes, so in the plain container its
    // contents have to be read across a chunk boundary.
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles(150000, 90000, 300);
    for (bool compressed : {false, true})
    {
        StreamHolder stream;
        stream.FeedAllAndWait(webstream_test::MakeFilesContainer(files, compressed), 1000);
        ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
        EXPECT_TRUE(stream->IsDecompressionDone());
        EXPECT_EQ(3, stream->GetPartsReady());
        EXPECT_TRUE(stream->IsReady());
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_FALSE(stream->IsLive());
        ExpectSameFiles(files, ListedFiles(stream.get()));
        // Locked only now because ListedFiles takes the same mutex and has given it back by the
        // time it returns.
        Mutex::AutoLock lock(GetWebStreamMutex());
        EXPECT_EQ(compressed ? FileStream::kCompressedMemory : FileStream::kUncompressedMemory,
                  stream->GetFileStream()->GetType());
    }
}

TEST(VexelWebStreamTest, PartsBecomeReadyInOrderWhileTheDownloadGoesOn)
{
    // Three parts; the first two lie within the first two full chunks,
    // which the thread takes before the download ends.
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles(100000, 100000, 200000);
    const std::string container = webstream_test::MakeFilesContainer(files, false, 1);
    // Works only for a plain container, where the payload is stored byte for byte: the container's
    // length less the payload's leaves the header.
    const uint32_t headerSize = static_cast<uint32_t>(container.size() - webstream_test::MakePayloadData(files).size());
    StreamHolder stream;
    stream.Feed(container, 0, 300000, 1000, false);
    // 300000 bytes fill chunks of 131072, 131072 and 37856: only the full
    // ones reach the thread before the end of the download.
    ASSERT_TRUE(webstream_test::WaitFor([&] { return stream->GetBytesConsumed() == 2 * 131072u - headerSize; }));
    // The pass must follow the wait. Made earlier, it could find fewer bytes consumed and count
    // fewer parts.
    VexelWebStream::UpdateAllVexelWebStreams();
    EXPECT_EQ(2, stream->GetPartsReady());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_TRUE(stream->IsFinished()) << "ready without a CRC while the download continues";
    EXPECT_TRUE(stream->IsLive());
    VexelWebStream::UpdateAllVexelWebStreams();
    EXPECT_EQ(2, stream->GetPartsReady()) << "a second pass counts nothing twice";

    // Continues at exactly the byte where the first feed stopped. The end flag is what sends the
    // last, partly filled chunk to the thread.
    stream.Feed(container, 300000, container.size(), 1000, true);
    ASSERT_TRUE(webstream_test::WaitFor([&] { return stream->IsDecompressionDone(); }));
    VexelWebStream::UpdateAllVexelWebStreams();
    EXPECT_EQ(3, stream->GetPartsReady());
    EXPECT_FALSE(stream->IsLive());
    ExpectSameFiles(files, ListedFiles(stream.get()));
}

TEST(VexelWebStreamTest, AnExpectedCrcHoldsTheStreamUntilItIsChecked)
{
    // After two full chunks, 262144 bytes, the first file is complete, while the second ends past
    // 280000. The stream is thus ready with its first part while data is still outstanding.
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles(140000, 140000, 10);
    const std::string container = webstream_test::MakeFilesContainer(files, false, 1);
    // Computed over the files' contents and not over the container's bytes, so one value serves
    // the plain and the LZMA form in the loop below.
    const uint32_t crc = webstream_test::CrcOfContents(files);

    const uint32_t headerSize = static_cast<uint32_t>(container.size() - webstream_test::MakePayloadData(files).size());
    StreamHolder stream(nullptr, 0, crc);
    stream.Feed(container, 0, 2 * 131072, 4096, false);
    ASSERT_TRUE(webstream_test::WaitFor([&] { return stream->GetBytesConsumed() == 2 * 131072u - headerSize; }));
    VexelWebStream::UpdateAllVexelWebStreams();
    EXPECT_TRUE(stream->IsReady());
    // The counterpart of the previous test, where a stream without a CRC was finished at this same
    // stage. The checksum needs all the data, so the stream may not finish before the download
    // does.
    EXPECT_FALSE(stream->IsFinished());
    stream.Feed(container, 2 * 131072, container.size(), 4096, true);
    stream->WaitForThreadDecompression();
    EXPECT_FALSE(stream->IsFailed()) << stream->GetError();
    EXPECT_TRUE(stream->IsFinished());

    for (bool compressed : {false, true})
    {
        // Flipping one bit guarantees a value that differs from the real checksum, and the message
        // must then show both numbers.
        StreamHolder wrong(nullptr, 0, crc ^ 0x10);
        wrong.FeedAllAndWait(webstream_test::MakeFilesContainer(files, compressed));
        EXPECT_TRUE(wrong->IsFailed());
        EXPECT_TRUE(wrong->IsFinished());
        EXPECT_EQ(Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                         crc ^ 0x10, crc),
                  wrong->GetError());
    }
}

TEST(VexelWebStreamTest, DownloadsOfTheWrongLengthFail)
{
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles();
    for (bool compressed : {false, true})
    {
        const std::string container = webstream_test::MakeFilesContainer(files, compressed);
        StreamHolder truncated;
        // The transfer broke off: the last feed carries the end.
        truncated.FeedAllAndWait(container.substr(0, container.size() / 2));
        EXPECT_TRUE(truncated->IsFailed()) << compressed;
        EXPECT_EQ("Bad file length.", truncated->GetError()) << compressed;
        EXPECT_TRUE(truncated->IsFinished());
        // Decompression counts as done after a failure as well; otherwise code that waits for it
        // would hang on a broken download.
        EXPECT_TRUE(truncated->IsDecompressionDone());
    }

    ScopedLogCapture log;
    // The excess arrives with the last chunk, which is dropped whole; the
    // files of the earlier chunk are kept.
    const std::vector<ContainerFile> longer = webstream_test::ThreeFiles(1000, 2000, 200000);
    StreamHolder overLong;
    overLong.FeedAllAndWait(webstream_test::MakeFilesContainer(longer, false) + std::string(10, 'z'));
    EXPECT_EQ("Bad file length.", overLong->GetError());
    EXPECT_EQ(1, log.Count("Processing more than expected"));
    {
        // The inner block gives the lock back before ListedFiles takes it again.
        Mutex::AutoLock lock(GetWebStreamMutex());
        // The cast holds because this container was made uncompressed.
        UncompressedFileStream* plain = static_cast<UncompressedFileStream*>(overLong->GetFileStream());
        // The processed count includes the excess although the chunk that carried it was dropped.
        // That is how the length check can see that too much arrived.
        EXPECT_EQ(plain->GetTotalSize() + 10, plain->GetProcessedBytes());
        // Loading succeeds even though the third file's bytes are missing; the listing below then
        // shows just the two complete files.
        EXPECT_TRUE(plain->LoadFiles(true));
    }
    ExpectSameFiles({longer[0], longer[1]}, ListedFiles(overLong.get()));

    // A compressed payload that runs on past its announced size ends
    // where the size says; the extra input is ignored.
    StreamHolder extra;
    extra.FeedAllAndWait(webstream_test::MakeFilesContainer(files, true) + std::string(10, 'z'));
    EXPECT_FALSE(extra->IsFailed()) << extra->GetError();
}

TEST(VexelWebStreamTest, PartsEndingPastThePayloadEndTheStream)
{
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles();
    // The end of the last file is the end of the payload, so payloadEnd + 1 is the smallest end
    // that lies outside it.
    const uint32_t payloadEnd = webstream_test::FileEnds(files).back();
    struct Case
    {
        const char* what;
        std::vector<uint32_t> partEnds;
        uint32_t required;
        // A part that ends past the data fails the stream only when it is among the required ones,
        // which are the first ones in the list. With {payloadEnd, 0xFFFFFFFF} and one required,
        // the bad part is second and the stream stays ready; with none required, even a sole bad
        // part does no harm.
        bool ready;
    };
    const Case cases[] = {
        {"the required part", {payloadEnd + 1}, 1, false},
        {"a required part after a good one", {100, payloadEnd + 5000}, 2, false},
        {"only a part that is not required", {payloadEnd, 0xFFFFFFFFu}, 1, true},
        {"every part, none required", {payloadEnd + 1}, 0, true},
    };
    for (const Case& c : cases)
        for (bool compressed : {false, true})
        {
            const std::string data = webstream_test::MakePayloadData(files);
            HeaderOptions options;
            options.compressed = compressed;
            // The same ends are given for both forms: they are positions in the unpacked payload,
            // not in the LZMA bytes.
            options.partEnds = c.partEnds;
            options.requiredPartCount = c.required;
            StreamHolder stream;
            stream.FeedAllAndWait(webstream_test::MakeContainer(compressed ? webstream_test::LzmaCompress(data) : data,
                                                                options));
            VexelWebStream::UpdateAllVexelWebStreams();
            EXPECT_TRUE(stream->IsDecompressionDone()) << c.what << compressed;
            // Whatever became of it, the download is over: nothing more can
            // make a part ready.
            EXPECT_TRUE(stream->IsFinished()) << c.what << compressed;
            EXPECT_FALSE(stream->IsLive()) << c.what << compressed;
            EXPECT_EQ(c.ready, stream->IsReady()) << c.what << compressed;
            // Ready and failed exclude each other here: once the download is over, a stream ends
            // as exactly one of the two.
            EXPECT_EQ(!c.ready, stream->IsFailed()) << c.what << compressed;
            if (!c.ready)
            {
                EXPECT_EQ("Invalid Vexel Web File (a part ends past the data).", stream->GetError())
                    << c.what << compressed;
            }
        }
}

TEST(VexelWebStreamTest, AHeaderLargerThanTheFirstChunkCannotBeParsed)
{
    HeaderOptions options;
    options.partEnds = {4};
    // More than one chunk of 131072 bytes, so the header's end and the payload come in the second
    // chunk.
    options.padding = 150000;
    const std::string container = webstream_test::MakeContainer(std::string(4, '\0'), options);
    VexelWebStreamHeader header;
    // Shows that the header itself is well formed, so the failure below comes from its size and
    // not from its contents.
    ASSERT_EQ(kParseStreamHeaderComplete, Parse(header, container)) << "complete with every byte present";
    StreamHolder stream;
    stream.FeedAllAndWait(container);
    EXPECT_TRUE(stream->IsFailed());
    EXPECT_EQ("Invalid Vexel Web File (Can't parse header).", stream->GetError());
    Mutex::AutoLock lock(GetWebStreamMutex());
    // The header failed before a file stream was made, which is why code that reads the files has
    // to test for null.
    EXPECT_EQ(nullptr, stream->GetFileStream());
}

TEST(VexelWebStreamTest, DamagedPayloadsFailWithTheirOwnMessages)
{
    const std::vector<ContainerFile> files = webstream_test::ThreeFiles();
    const std::string lzma = webstream_test::LzmaCompress(webstream_test::MakePayloadData(files));
    HeaderOptions compressed;
    compressed.compressed = true;
    compressed.partEnds = webstream_test::FileEnds(files);
    compressed.requiredPartCount = 3;

    std::string badProperties = lzma;
    // An LZMA properties byte must be below 225, so 255 is refused before any data is decoded.
    badProperties[0] = '\xff';
    std::string garbled = lzma;
    // Starts past the 13-byte LZMA header, so the header still decodes and the damage is met only
    // in the data. XOR with a value other than zero changes each byte it touches.
    for (size_t i = 20; i < garbled.size(); i += 7)
        garbled[i] = static_cast<char>(garbled[i] ^ 0xA5);
    std::string hugeDictionary = lzma;
    // Bytes 1 to 4 hold the dictionary size, little-endian: 0xFF000000, just under 4 GiB. The
    // explicit length is needed because the literal begins with a zero byte; without it the
    // replacement would be empty and four bytes would vanish.
    hugeDictionary.replace(1, 4, "\x00\x00\x00\xff", 4);

    // A directory that claims a fifth entry it does not hold.
    std::string shortDirectory = webstream_test::MakePayloadData(files);
    // Byte 3 is the low byte of the directory's big-endian entry count.
    shortDirectory[3] = 5;
    // An entry that ends beyond the payload data.
    std::string pastTheEnd = webstream_test::MakePayloadData(files);
    // Skips the entry count (4), the first name with its zero byte, and the entry's offset (4),
    // and so lands on the first entry's size.
    const size_t sizeField = 4 + files[0].name.size() + 1 + 4;
    pastTheEnd.replace(sizeField, 4, "\x7f\xff\xff\xff", 4);
    // Part ends and required count stay valid, so the header passes and the directory is the only
    // thing wrong.
    HeaderOptions plain = compressed;
    plain.compressed = false;

    struct Case
    {
        const char* what;
        std::string container;
        std::string error;
    };
    // Each case damages one stage, and the message names that stage. The first is one byte short
    // of the 13 that the LZMA header takes. The property bytes in the expected texts come from the
    // undamaged data, except for those that were overwritten.
    const Case cases[] = {
        {"12 LZMA bytes", webstream_test::MakeContainer(lzma.substr(0, 12), compressed),
         "Invalid Vexel Web File (LZMA header to short, got 12, needed 13)."},
        {"bad properties", webstream_test::MakeContainer(badProperties, compressed),
         Format("Invalid Vexel Web File (Couldn't Decode LZMA Header, Error 4, props: ff%02x%02x%02x%02x)",
                uint8_t(lzma[1]), uint8_t(lzma[2]), uint8_t(lzma[3]), uint8_t(lzma[4]))},
        {"4 GB dictionary", webstream_test::MakeContainer(hugeDictionary, compressed),
         Format("Invalid Vexel Web File (Couldn't Decode LZMA Header, Error 2, props: %02x000000ff)",
                uint8_t(lzma[0]))},
        {"garbled LZMA data", webstream_test::MakeContainer(garbled, compressed),
         "Invalid Vexel Web File (Decompression Failure)."},
        {"short directory", webstream_test::MakeContainer(shortDirectory, plain),
         "Invalid Vexel Web File (Can't read Directory)."},
        {"entry past the end", webstream_test::MakeContainer(pastTheEnd, plain),
         "Invalid Vexel Web File (Can't read Directory)."},
    };
    for (const Case& c : cases)
    {
        StreamHolder stream;
        stream.FeedAllAndWait(c.container);
        EXPECT_TRUE(stream->IsFailed()) << c.what;
        EXPECT_TRUE(stream->IsFinished()) << c.what;
        // Garbled data may also decode to the wrong amount.
        if (std::string(c.what) == "garbled LZMA data" && stream->GetError() == "Bad file length.")
            continue;
        EXPECT_EQ(c.error, stream->GetError()) << c.what;
    }
}

TEST(VexelWebStreamTest, AContainerWithoutPartsIsReadyOnceChecked)
{
    HeaderOptions options;
    // Must be 0 here: a required count above the number of parts is rejected by the header reader.
    // The payload is still a directory, but one without entries.
    options.requiredPartCount = 0;
    const std::string container = webstream_test::MakeContainer(webstream_test::MakePayloadData({}), options);
    StreamHolder stream;
    stream.FeedAllAndWait(container);
    EXPECT_FALSE(stream->IsFailed()) << stream->GetError();
    EXPECT_TRUE(stream->IsFinished());
    EXPECT_FALSE(stream->IsLive());
}

TEST(VexelWebStreamTest, DestroyingAStreamWhoseThreadWaitsEndsItPromptly)
{
    // The first file alone has 200000 bytes, so none of the fed lengths reaches the end and the
    // thread is left waiting for more.
    const std::string container = webstream_test::MakeFilesContainer(webstream_test::ThreeFiles(200000), false);
    // With 0 and 1000 bytes no full chunk exists and the thread has received nothing. With 140000
    // it gets one chunk of 131072, and 8928 bytes stay behind in a partly filled one.
    for (size_t fed : {size_t(0), size_t(1000), size_t(140000)})
    {
        StreamHolder stream;
        stream.Feed(container, 0, fed, 1000, false);
        // Started after the feed, so only the destruction is timed.
        const auto start = std::chrono::steady_clock::now();
        stream.Reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << fed;
    }
    EXPECT_EQ(0, GetLiveWebStreamCount());
}

TEST(VexelWebStreamTest, ReferencesKeepTheStreamAlive)
{
    // A new stream starts without references: two Retain calls and two Release calls bring it back
    // to zero, and the last Release destroys it. The pointer must not be used after that, so the
    // final check reads the global count.
    VexelWebStream* stream = VX_NEW(VexelWebStream, kMemFile)("", 0, 0);
    stream->Retain();
    stream->Retain();
    stream->Release();
    EXPECT_TRUE(stream->IsLive()) << "one reference is left";
    stream->Release();
    EXPECT_EQ(0, GetLiveWebStreamCount());
}

TEST(VexelWebStreamTest, RuntimeCleanupEndsThreadsAndLeavesTheStreams)
{
    InitializeVexelWebStreams();
    EXPECT_EQ(&VexelWebStream::UpdateAllVexelWebStreams, GetPlayerLoopServices().UpdateAllWebStreams);
    const std::string container = webstream_test::MakeFilesContainer(webstream_test::ThreeFiles(), false);
    // With 100 bytes and no end flag, this stream's thread is still waiting when the cleanup
    // comes.
    StreamHolder waiting;
    waiting.Feed(container, 0, 100, 100, false);
    StreamHolder done;
    done.FeedAllAndWait(container);
    EXPECT_TRUE(waiting->IsLive());
    CleanupVexelWebStreams();
    EXPECT_EQ(nullptr, GetPlayerLoopServices().UpdateAllWebStreams);
    EXPECT_EQ(0, GetLiveWebStreamCount());
    // The streams themselves are still there for their holders.
    EXPECT_FALSE(waiting->IsFinished());
    EXPECT_TRUE(done->IsFinished());
    // Nothing is checked afterwards; the call just has to return while both streams still exist
    // without a thread.
    VexelWebStream::UpdateAllVexelWebStreams();
}

TEST(VexelWebStreamTest, AStreamWhoseThreadHasEndedDropsWhatItIsStillFed)
{
    InitializeVexelWebStreams();
    const std::string small = webstream_test::MakeFilesContainer(webstream_test::ThreeFiles(), false);
    // More chunks than a stream's share of buffers.
    const std::string large(2 * 1024 * 1024, 'x');
    // The order matters: the second round runs after the first round's cleanup without another
    // InitializeVexelWebStreams, so it also shows that a new stream can still complete then.
    for (bool cleanedUp : {true, false})
    {
        VexelWebStream* stream = VX_NEW(VexelWebStream, kMemFile)(nullptr, 0, 0);
        stream->Retain();
        if (cleanedUp)
        {
            stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(small.data()), 100, false);
            CleanupVexelWebStreams();
        }
        else
        {
            stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(small.data()),
                                     static_cast<uint32_t>(small.size()), true);
            stream->WaitForThreadDecompression();
        }
        std::atomic<bool> fed{false};
        std::thread feeder([&] {
            // 2 MiB in steps of 65536 is 32 feeds, two to a chunk, which makes 16 chunks against a
            // share of 9 buffers. The size is an exact multiple of the step, so the last feed ends
            // at the end of the string.
            for (size_t p = 0; p < large.size(); p += 65536)
                stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(large.data()) + p, 65536, false);
            fed = true;
        });
        const bool returned = webstream_test::WaitFor([&] { return fed.load(); });
        EXPECT_TRUE(returned) << "feeding waits for a thread that is gone; cleaned up: " << cleanedUp;
        if (!returned)
        {
            // The stuck feeder still uses the stream: both are left as they are.
            feeder.detach();
            continue;
        }
        // Joined before the Release below, since the feeder uses the stream until its last feed
        // returns.
        feeder.join();
        EXPECT_FALSE(stream->IsFailed()) << cleanedUp;
        // Late data changes nothing: the stream that had completed stays finished, and the one
        // that was cleaned up halfway stays unfinished, without an error.
        EXPECT_EQ(!cleanedUp, stream->IsFinished()) << cleanedUp;
        stream->Release();
    }
    EXPECT_EQ(0, GetLiveWebStreamCount());
}

TEST(CacheDownloadBuffersTest, ABoundedShareAndAPoolOfFour)
{
    CacheDownloadBuffers& pool = CacheDownloadBuffers::Get();
    // The caller owns the counter, so the limit applies per stream while the pool of spare buffers
    // is shared by all of them.
    std::atomic<int32_t> inUse{0};
    std::atomic<bool> failed{false};
    std::vector<uint8_t*> held;
    // Takes the full share of nine. This also empties the pool of whatever earlier tests left
    // there, which the check on held[3] depends on.
    for (int i = 0; i < CacheDownloadBuffers::kMaximumPerStream; ++i)
        held.push_back(pool.AllocateBuffer(inUse, failed));
    EXPECT_EQ(9, inUse.load());
    // A failed stream over its share gets nothing instead of waiting.
    failed = true;
    EXPECT_EQ(nullptr, pool.AllocateBuffer(inUse, failed));
    // The refused request must not raise the counter, or the share would shrink for good.
    EXPECT_EQ(9, inUse.load());
    for (uint8_t* buffer : held)
    {
        ASSERT_NE(nullptr, buffer);
        // Buffers go back in the order held[0] to held[8]. The pool has room for four, so it keeps
        // held[0] to held[3] and the other five are not pooled.
        pool.DeallocateBuffer(inUse, buffer);
    }
    EXPECT_EQ(0, inUse.load());
    EXPECT_EQ(CacheDownloadBuffers::kMaximumPooled, pool.GetPooledCount());
    failed = false;
    uint8_t* reused = pool.AllocateBuffer(inUse, failed);
    // The pool hands out last in, first out, and held[3] was the last one that still found room.
    EXPECT_EQ(held[3], reused) << "the most recently pooled buffer comes first";
    pool.DeallocateBuffer(inUse, reused);
}
}
