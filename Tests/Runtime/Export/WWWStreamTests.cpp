// A download that is a streamed bundle container reaches a web stream
// through the request: the stream unpacks it while the transfer runs and
// the request is done once the stream is; a damaged container fails the
// request with the stream's reason and the address. Loopback only.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Host/WebTransport.h"
#include "Runtime/Export/WWW.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Runtime/Export/WWWTestSupport.h"
#include "Tests/Support/LoopbackHTTPServer.h"

namespace
{
const std::vector<webstream_test::ContainerFile>& Files()
{
    static const std::vector<webstream_test::ContainerFile> files = webstream_test::ThreeFiles();
    return files;
}

void ServeContainers(const LoopbackRequest& request, const LoopbackHTTPServer::Writer& write)
{
    const std::string whole = webstream_test::MakeFilesContainer(Files(), false);
    if (request.target == "/bundle")
        write(LoopbackHTTPServer::Response(200, "OK", {}, whole));
    else if (request.target == "/short-bundle")
        write(LoopbackHTTPServer::Response(200, "OK", {}, whole.substr(0, whole.size() - 100)));
    else if (request.target.rfind("/zeros-", 0) == 0)
    {
        // An LZMA container of a few kilobytes whose payload (an empty
        // directory and zeros) is as large as the path says.
        const uint32_t size = static_cast<uint32_t>(std::stoul(request.target.substr(7)));
        webstream_test::HeaderOptions options;
        options.compressed = true;
        options.partEnds = {size};
        const std::string lzma = webstream_test::LzmaOfZeros(size);
        write(LoopbackHTTPServer::Response(200, "OK", {}, webstream_test::MakeContainer(lzma, options)));
    }
    else
        write(LoopbackHTTPServer::Response(200, "OK", {}, "plain text"));
}

class WWWStreamTest : public ::testing::Test
{
protected:
    // The frame's steps the request and its stream need, until it is done
    // (bounded).
    static bool FramesUntilDone(WWW& request)
    {
        for (int frame = 0; frame < 500 && !request.IsDone(); ++frame)
        {
            PumpWebTransportWaiting(10);
            VexelWebStream::UpdateAllVexelWebStreams();
        }
        return request.IsDone();
    }

    LoopbackHTTPServer server{&ServeContainers};
};

using wwwtest::Held;
}  // namespace

TEST_F(WWWStreamTest, AContainerDownloadIsUnpackedByAStreamAndAPlainOneIsNot)
{
    {
        Held request(WWW::Create(server.URL("/bundle").c_str(), nullptr, -1, {}, true));
        ASSERT_TRUE(FramesUntilDone(*request));
        VexelWebStream* stream = request->GetVexelWebStream();
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(nullptr, request->GetError());
        stream->WaitForThreadDecompression();
        ASSERT_NE(nullptr, stream->GetFileStream());
        std::vector<FileStream::Data> listed;
        {
            Mutex::AutoLock lock(GetWebStreamMutex());
            listed = stream->GetFileStream()->GetFiles();
        }
        ASSERT_EQ(Files().size(), listed.size());
        for (size_t i = 0; i < listed.size(); ++i)
        {
            EXPECT_EQ(Files()[i].name, listed[i].name);
            EXPECT_EQ(Files()[i].contents, webstream_test::ReadEntry(listed[i])) << listed[i].name;
        }
    }
    Held plain(WWW::Create(server.URL("/plain").c_str(), nullptr, -1, {}, true));
    ASSERT_TRUE(FramesUntilDone(*plain));
    EXPECT_EQ(nullptr, plain->GetVexelWebStream());
    EXPECT_EQ(nullptr, plain->GetError());
}

// The request is done when its stream fails; the transfer itself went
// well, so its error stays empty, and the stream's reason (with the
// address) is the request's cached error text.
TEST_F(WWWStreamTest, ADamagedContainerEndsTheRequestWithTheStreamsReason)
{
    Held request(WWW::Create(server.URL("/short-bundle").c_str(), nullptr, -1, {}, true));
    ASSERT_TRUE(FramesUntilDone(*request));
    ASSERT_NE(nullptr, request->GetVexelWebStream());
    EXPECT_TRUE(request->GetVexelWebStream()->IsFailed());
    EXPECT_EQ(nullptr, request->GetError());
    ASSERT_NE(nullptr, request->GetCachedErrorString());
    const std::string error = request->GetCachedErrorString();
    EXPECT_NE(std::string::npos, error.find("Bad file length.")) << error;
    EXPECT_NE(std::string::npos, error.find(server.URL("/short-bundle"))) << error;
}

// A stream keeps an LZMA payload in memory only up to what the download
// itself may hold: the transport's bound on a body, here made 1 MB.
TEST_F(WWWStreamTest, AnLzmaPayloadLargerThanADownloadMayHoldEndsTheRequest)
{
    SetWebTransportBodyLimit(1u << 20);
    struct Case
    {
        uint32_t declared;
        bool held;
    };
    for (const Case c : {Case{1u << 20, true}, Case{(1u << 20) + 1, false}, Case{256u << 20, false}})
    {
        const std::string path = "/zeros-" + std::to_string(c.declared);
        Held request(WWW::Create(server.URL(path).c_str(), nullptr, -1, {}, true));
        EXPECT_TRUE(FramesUntilDone(*request)) << c.declared;
        VexelWebStream* stream = request->GetVexelWebStream();
        ASSERT_NE(nullptr, stream) << c.declared;
        stream->WaitForThreadDecompression();
        EXPECT_EQ(!c.held, stream->IsFailed()) << c.declared << ": " << stream->GetError();
        if (!c.held)
        {
            ASSERT_NE(nullptr, request->GetCachedErrorString());
            const std::string error = request->GetCachedErrorString();
            EXPECT_NE(std::string::npos, error.find("the payload of " + std::to_string(c.declared) +
                                                    " bytes is larger than the 1048576 bytes a download may hold"))
                << error;
        }
    }
    SetWebTransportBodyLimit(0);
}
