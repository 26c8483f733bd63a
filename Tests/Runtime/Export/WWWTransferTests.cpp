// The engine's web request over the transport, against a loopback server:
// the version header, status errors, slow and cut bodies, a body longer
// than announced, redirects, posts, a request released in flight, and the
// script handle's bytes, text, headers and disposal.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "Platform/Host/WebTransport.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/WWW.h"
#include "ScriptAPI/VexelEngine/WWWBindings.h"
#include "ScriptAPI/VexelEngine/WWWForm.h"
#include "ScriptAPI/VexelEngine/DebugBindings.h"
#include "ScriptAPI/VexelEngine/TimeInputBindings.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Runtime/Export/WWWTestSupport.h"
#include "Tests/Support/LoopbackHTTPServer.h"

namespace
{
// 4000 bytes: /slow sends them as 1000 and then 3000, /trickle as eight pieces of 500.
const std::string kSlowBody(4000, 's');

// Picks the answer by the request's target. Ordinary answers are built by Response; the ones whose
// announced length differs from what is sent, or whose body is spread over time, write their
// header text by hand so that the Content-Length is under the test's control.
void ServeWWW(const LoopbackRequest& request, const LoopbackHTTPServer::Writer& write)
{
    const std::string& target = request.target;
    if (target == "/hello")
        write(LoopbackHTTPServer::Response(200, "OK", {"Content-Type: text/plain"}, "hello"));
    else if (target == "/latin1")
        write(LoopbackHTTPServer::Response(200, "OK", {"Content-Type: text/html; Charset = 'ISO-8859-1'"},
                                           std::string("caf\xE9")));
    else if (target == "/quoted")
        write(LoopbackHTTPServer::Response(200, "OK", {"Content-Type: text/html; charset=\"utf-8\"; q=1"},
                                           "caf\xC3\xA9"));
    else if (target == "/missing")
        write(LoopbackHTTPServer::Response(404, "Not Found", {}, "nope"));
    else if (target == "/broken")
        write(LoopbackHTTPServer::Response(500, "Internal Server Error", {}, "broken"));
    else if (target == "/slow")
    {
        // Two pieces with a pause between: the client sees the first before
        // the second is sent.
        write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSlowBody.size()) +
              "\r\nConnection: close\r\n\r\n" + kSlowBody.substr(0, 1000));
        // Longer than the 100 ms a single pump is allowed in the slow body test, so a pump that
        // waited here for the second piece would be noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        write(kSlowBody.substr(1000));
    }
    else if (target == "/trickle")
    {
        write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSlowBody.size()) + "\r\nConnection: close\r\n\r\n");
        for (size_t at = 0; at < kSlowBody.size(); at += 500)
        {
            // A failed write means the client has gone, as after a cancelled request; the handler
            // then stops instead of sleeping through the remaining pieces.
            if (!write(kSlowBody.substr(at, 500)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    else if (target == "/cut")
        write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly forty bytes of the hundred announced");
    else if (target == "/longer")
        write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nfour and more");
    else if (target == "/redirect")
        write(LoopbackHTTPServer::Response(302, "Found", {"Location: /hello"}, ""));
    else if (target == "/to-file")
        write(LoopbackHTTPServer::Response(302, "Found", {"Location: file:///etc/hostname"}, ""));
    else if (target == "/echo")
        write(LoopbackHTTPServer::Response(200, "OK", {}, request.method + ":" + request.body));
    else if (target == "/stall")
    {
        // Five of the 100 announced bytes, then 400 ms of silence, which outlasts the 0.1 s idle
        // time the stall test sets.
        write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nfirst");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    else
        write(LoopbackHTTPServer::Response(404, "Not Found", {}, ""));
}

class WWWTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script handle reaches its native functions by these names, so they are registered
        // before a test makes a handle. The tests that use the native request directly do not go
        // through them.
        mono_add_internal_call("VexelEngine.WWW::InitWWW", reinterpret_cast<const void*>(&WWW_CUSTOM_InitWWW));
        mono_add_internal_call("VexelEngine.WWW::DestroyWWW", reinterpret_cast<const void*>(&WWW_CUSTOM_DestroyWWW));
        mono_add_internal_call("VexelEngine.WWW::get_isDone",
                               reinterpret_cast<const void*>(&WWW_Get_Custom_PropIsDone));
        mono_add_internal_call("VexelEngine.WWW::get_error", reinterpret_cast<const void*>(&WWW_Get_Custom_PropError));
        mono_add_internal_call("VexelEngine.WWW::get_bytes", reinterpret_cast<const void*>(&WWW_Get_Custom_PropBytes));
        mono_add_internal_call("VexelEngine.WWW::get_responseHeadersString",
                               reinterpret_cast<const void*>(&WWW_Get_Custom_PropResponseHeadersString));
        mono_add_internal_call("VexelEngine.Debug::Internal_Log",
                               reinterpret_cast<const void*>(&Debug_CUSTOM_Internal_Log));
        mono_add_internal_call("VexelEngine.Random::RandomRangeInt",
                               reinterpret_cast<const void*>(&Random_CUSTOM_RandomRangeInt));
        mono_add_internal_call("VexelEngine.WWW::set_threadPriority",
                               reinterpret_cast<const void*>(&WWW_Set_Custom_PropThreadPriority));
    }

    // Pumps the transport until the request is done, within a bound.
    static bool PumpUntilDone(WWW& request)
    {
        for (int turn = 0; turn < 500 && !request.IsDone(); ++turn)
            PumpWebTransportWaiting(10);
        return request.IsDone();
    }
    // The same bounded loop for the script handle. It asks isDone, which throws after Dispose, so
    // it has to be called before the handle is disposed.
    static bool PumpUntilDone(VexelEngine::WWW& handle)
    {
        for (int turn = 0; turn < 500 && !handle.isDone(); ++turn)
            PumpWebTransportWaiting(10);
        return handle.isDone();
    }
    static std::string Body(WWW& request)
    {
        // A request without data gives an empty string, so callers can compare without a null
        // check. The size is passed along because the bytes need not end in a zero.
        return request.GetData() != nullptr
                   ? std::string(reinterpret_cast<const char*>(request.GetData()), size_t(request.GetSize()))
                   : std::string();
    }

    LoopbackHTTPServer server{&ServeWWW};
};

using wwwtest::Held;
}

TEST_F(WWWTransferTest, APlainDownloadEndsDoneWithItsBytesAndHeaders)
{
    Held request(WWW::Create(server.URL("/hello").c_str(), nullptr, -1, {}, true));
    // Nothing has been pumped since Create. The test counts on a request moving forward only
    // inside a pump, however quickly the server answers.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(0.0f, request->GetProgress());
    ASSERT_TRUE(PumpUntilDone(*request));
    EXPECT_EQ("hello", Body(*request));
    EXPECT_EQ(nullptr, request->GetError());
    EXPECT_EQ(1.0f, request->GetProgress());
    EXPECT_EQ(0.0, request->GetETA());
    EXPECT_EQ(1.0f, request->GetUploadProgress());
    // The line break is part of the search, so the value has to end right there and the lines have
    // to be parted by a bare newline.
    EXPECT_NE(std::string::npos, request->GetResponseHeaders().find("Content-Type: text/plain\n"));
    EXPECT_EQ(server.URL("/hello"), request->GetUrl());
    EXPECT_EQ(1, request->GetType());
}

TEST_F(WWWTransferTest, TheVersionHeaderGoesOnlyWithURLsBeginningWithLowerCaseHttp)
{
    const WWW::HeaderMap headers = {{"X-Vexel-Version", "mine"}, {"X-Other", "kept"}};
    {
        Held request(WWW::Create(server.URL("/hello").c_str(), nullptr, -1, headers, true));
        ASSERT_TRUE(PumpUntilDone(*request));
    }
    std::string upper = server.URL("/hello");
    // Only the scheme's letters change. Schemes are compared without regard to case, so the
    // request still reaches the same server, but the address no longer begins with "http".
    upper.replace(0, 4, "HTTP");
    {
        Held request(WWW::Create(upper.c_str(), nullptr, -1, headers, true));
        ASSERT_TRUE(PumpUntilDone(*request));
    }
    const std::vector<LoopbackRequest> seen = server.Requests();
    ASSERT_EQ(2u, seen.size());
    // For the lower case address the engine's own value replaces the caller's "mine", while the
    // unrelated header passes through untouched.
    EXPECT_NE("mine", seen[0].Header("X-Vexel-Version"));
    EXPECT_FALSE(seen[0].Header("X-Vexel-Version").empty());
    EXPECT_EQ("kept", seen[0].Header("X-Other"));
    // For the upper case address nothing is put in its place, so the caller's own value arrives.
    EXPECT_EQ("mine", seen[1].Header("X-Vexel-Version"));
}

TEST_F(WWWTransferTest, AStatusOutside2xxEndsTheRequestWithCodeAndTextAndNoBody)
{
    struct Case
    {
        const char* target;
        const char* error;
    };
    for (const Case& c : {Case{"/missing", "404: Not Found"}, Case{"/broken", "500: Internal Server Error"}})
    {
        SCOPED_TRACE(c.target);
        Held request(WWW::Create(server.URL(c.target).c_str(), nullptr, -1, {}, true));
        ASSERT_TRUE(PumpUntilDone(*request));
        ASSERT_NE(nullptr, request->GetError());
        EXPECT_STREQ(c.error, request->GetError());
        // The server did send a body ("nope" or "broken"), but it is not offered as data. Progress
        // still ends at 1, so code that waits on it also comes to an end after a failure.
        EXPECT_EQ(0, request->GetSize());
        EXPECT_EQ(1.0f, request->GetUploadProgress());
        EXPECT_EQ(1.0f, request->GetProgress());
    }
}

TEST_F(WWWTransferTest, ASlowBodyRaisesTheProgressWhileEachPumpReturnsAtOnce)
{
    Held request(WWW::Create(server.URL("/slow").c_str(), nullptr, -1, {}, true));
    // Below any real progress: if no turn ever sees the body half there, the check for more than 0
    // fails.
    float partway = -1.0f;
    for (int turn = 0; turn < 500 && !request->IsDone(); ++turn)
    {
        const auto before = std::chrono::steady_clock::now();
        PumpWebTransport();
        // The frame's pump never waits for the server.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
        // Between the two pieces 1000 of 4000 bytes are in, so the progress noted here has to lie
        // strictly between 0 and 1.
        if (!request->IsDone() && request->GetSize() > 0)
            partway = request->GetProgress();
        // The waiting is done outside the timed part, so it keeps the loop from spinning without
        // counting against the 100 ms.
        PumpWebTransportWaiting(5);
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 1.0f);
    EXPECT_EQ(kSlowBody, Body(*request));
}

TEST_F(WWWTransferTest, AServerClosingMidBodyFailsTheRequestWithWhatArrived)
{
    Held request(WWW::Create(server.URL("/cut").c_str(), nullptr, -1, {}, true));
    ASSERT_TRUE(PumpUntilDone(*request));
    ASSERT_NE(nullptr, request->GetError());
    // 100 bytes were announced, so a connection that closes sooner is an error and not the normal
    // end of the body.
    EXPECT_LT(request->GetSize(), 100);
}

TEST_F(WWWTransferTest, ABodyLongerThanAnnouncedIsCutAtTheAnnouncedLength)
{
    Held request(WWW::Create(server.URL("/longer").c_str(), nullptr, -1, {}, true));
    ASSERT_TRUE(PumpUntilDone(*request));
    // The server sends "four and more" after announcing 4 bytes; the rest is dropped and the
    // progress does not pass 1.
    EXPECT_EQ("four", Body(*request));
    EXPECT_EQ(1.0f, request->GetProgress());
}

TEST_F(WWWTransferTest, RedirectsAreFollowedOnlyToWebAddresses)
{
    {
        Held request(WWW::Create(server.URL("/redirect").c_str(), nullptr, -1, {}, true));
        ASSERT_TRUE(PumpUntilDone(*request));
        EXPECT_EQ(nullptr, request->GetError());
        EXPECT_EQ("hello", Body(*request));
        // The address stays the one asked for.
        EXPECT_EQ(server.URL("/redirect"), request->GetUrl());
    }
    Held request(WWW::Create(server.URL("/to-file").c_str(), nullptr, -1, {}, true));
    ASSERT_TRUE(PumpUntilDone(*request));
    // The redirect points at a file address. The request fails there, and the size of 0 shows that
    // no local file was read in its place.
    EXPECT_NE(nullptr, request->GetError());
    EXPECT_EQ(0, request->GetSize());
}

TEST_F(WWWTransferTest, OnlyABodyOfOneByteOrMoreIsPosted)
{
    struct Case
    {
        const char* body;
        int length;
        const char* echoed;
    };
    // The length decides, not the pointer: "" is a valid pointer but has 0 bytes and goes out as
    // GET, just like a null body with length -1. The echo shows both the method used and the body
    // received.
    for (const Case& c : {Case{"a=1", 3, "POST:a=1"}, Case{"", 0, "GET:"}, Case{nullptr, -1, "GET:"}})
    {
        SCOPED_TRACE(c.echoed);
        Held request(WWW::Create(server.URL("/echo").c_str(), c.body, c.length, {}, true));
        ASSERT_TRUE(PumpUntilDone(*request));
        EXPECT_EQ(c.echoed, Body(*request));
    }
}

TEST_F(WWWTransferTest, AServerThatStallsFailsTheRequestAfterTheIdleTime)
{
    SetWebTransportIdleTimeout(0.1);
    Held request(WWW::Create(server.URL("/stall").c_str(), nullptr, -1, {}, true));
    const bool done = PumpUntilDone(*request);
    // The idle time is shared by later transfers, so it is put back before the assertions: a
    // failed ASSERT leaves the test at once and would let 0.1 s reach the tests that follow.
    SetWebTransportIdleTimeout(60.0);
    ASSERT_TRUE(done);
    ASSERT_NE(nullptr, request->GetError());
    EXPECT_STREQ("The request timed out.", request->GetError());
    // The timeout keeps what had arrived before the silence.
    EXPECT_EQ("first", Body(*request));
}

TEST_F(WWWTransferTest, AnIdleTimeThatIsNoPositiveNumberKeepsTransfersAlive)
{
    // Comparisons with a NaN are false, so it can slip past a range check that stops 0 and -1;
    // that is why it has a case of its own.
    for (const double seconds : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        // Taken literally, a limit of 0 would end /slow during its 150 ms pause, so a finished
        // download without an error shows that no limit was applied.
        SetWebTransportIdleTimeout(seconds);
        Held request(WWW::Create(server.URL("/slow").c_str(), nullptr, -1, {}, true));
        const bool done = PumpUntilDone(*request);
        SetWebTransportIdleTimeout(60.0);
        ASSERT_TRUE(done);
        EXPECT_EQ(nullptr, request->GetError());
    }
}

TEST_F(WWWTransferTest, ARequestReleasedInFlightStopsAndFreesItsConnection)
{
    WWW* request = WWW::Create(server.URL("/slow").c_str(), nullptr, -1, {}, true);
    // Waits for the first bytes, so that the release below surely falls in the middle of the
    // transfer.
    for (int turn = 0; turn < 500 && request->GetSize() == 0; ++turn)
        PumpWebTransportWaiting(5);
    ASSERT_GT(request->GetSize(), 0);
    // The count goes from 1 to 2 and back to 1, so the request is still alive when its count is
    // read. The next Release is the last one, and the pointer must not be used after it.
    request->Retain();
    request->Release();
    EXPECT_EQ(1, request->GetRefCount());
    request->Release();
    // Nothing reports to the freed request (the sanitizer passes check).
    for (int turn = 0; turn < 50 && PumpWebTransportWaiting(5) > 0; ++turn)
    {
    }
    // Zero from the pump means that no transfer is left, so the released request's connection has
    // been given up.
    EXPECT_EQ(0, PumpWebTransport());
}

namespace
{
// A request that only counts its deletions.
class CountedWWW : public WWW
{
public:
    // The counter belongs to the test and is held by reference, so it can still be read after the
    // object is gone.
    explicit CountedWWW(int& deletions) : WWW(false, 0, 0), m_Deletions(deletions) {}
    ~CountedWWW() override { ++m_Deletions; }
    // The overrides from here on make the class complete and answer like a request that has
    // received nothing; the test itself calls none of them.
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() const override { return nullptr; }
    int GetSize() override { return 0; }
    int GetPartialSize() const override { return 0; }
    double GetETA() const override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() const override { return 0.0f; }
    float GetUploadProgress() const override { return 0.0f; }
    const char* GetUrl() const override { return ""; }
    bool HasDownloadedOrMayBlock() override { return false; }
    void BlockUntilDone() override {}
    int GetType() const override { return 1; }
    bool IsDownloadingDone() const override { return false; }
    void FeedVexelWebStream(bool finished) override { FeedVexelWebStreamBase(finished); }
    int GetEstimatedDownloadSize() const override { return GetEstimatedDownloadSizeBase(); }

private:
    int& m_Deletions;
};
}

TEST_F(WWWTransferTest, ThreeHoldersReleasingInAnyOrderDeleteTheRequestOnceAtTheLast)
{
    // Sorted at the start, which next_permutation needs to go through all 3! = 6 orders before it
    // returns false and ends the loop.
    int order[3] = {0, 1, 2};
    do
    {
        int deletions = 0;
        WWW* request = new CountedWWW(deletions);
        // A new request already counts its creator, so two Retains make three holders. Releases
        // one and two must leave the counter at 0, and the third brings it to 1.
        request->Retain();
        request->Retain();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(0, deletions) << order[i];
            request->Release();
        }
        EXPECT_EQ(1, deletions);
    } while (std::next_permutation(order, order + 3));
}

TEST_F(WWWTransferTest, ACancelledRequestStopsAfterTheNextPieceAndNeverBecomesDone)
{
    Held request(WWW::Create(server.URL("/trickle").c_str(), nullptr, -1, {}, true));
    for (int turn = 0; turn < 500 && request->GetSize() == 0; ++turn)
        PumpWebTransportWaiting(5);
    ASSERT_GT(request->GetSize(), 0);
    request->Cancel();
    // A cancelled request does not become done, so waiting for IsDone would use up all the turns.
    // The loop watches the transport instead and stops when nothing is in flight.
    for (int turn = 0; turn < 100 && PumpWebTransportWaiting(5) > 0; ++turn)
    {
    }
    EXPECT_FALSE(request->IsDone());
    // /trickle sends 500 bytes about every 40 ms, so at the cancel most of the 4000 are still to
    // come. A full body would mean the transfer had run on.
    EXPECT_LT(request->GetSize(), int(kSlowBody.size()));
}

TEST_F(WWWTransferTest, TheScriptHandleReadsBytesTextAndHeadersOnceDone)
{
    vx::Ref<VexelEngine::WWW> handle = vx::New<VexelEngine::WWW>(vx::String(server.URL("/latin1")));
    // Before the end the handle answers in two ways: bytes gives an empty array, while text and
    // responseHeaders throw.
    EXPECT_EQ(0, handle->bytes()->Length());
    EXPECT_THROW(handle->text(), vx::VexelException);
    EXPECT_THROW(handle->responseHeaders(), vx::VexelException);
    ASSERT_TRUE(PumpUntilDone(*handle));
    EXPECT_EQ(4, handle->bytes()->Length());
    // The body is the four bytes c, a, f and E9. E9 is é in ISO-8859-1 but not valid on its own in
    // UTF-8, so the right text proves that the charset was found despite its capital C, the spaces
    // around the equals sign and the single quotes.
    EXPECT_EQ(u"caf\u00e9", handle->text().View());
    EXPECT_TRUE(handle->error().IsNull());
    const VexelEngine::WWW::ResponseHeaderDictionary headers = handle->responseHeaders();
    // Names are stored in upper case, although the header was sent as Content-Length. The status
    // line gets no entry of its own.
    EXPECT_EQ(u"4", headers.at("CONTENT-LENGTH").View());
    EXPECT_EQ(0u, headers.count("STATUS"));
    handle->Dispose();
    // A second Dispose has to pass quietly; it is the use of a disposed handle that throws.
    handle->Dispose();
    try
    {
        handle->isDone();
        FAIL() << "no exception";
    }
    catch (const vx::NullReferenceException& exception)
    {
        EXPECT_EQ("WWW class has already been disposed.", exception.GetMessage().ToUTF8());
    }
}

TEST_F(WWWTransferTest, AnUnknownCharsetIsLoggedAndTheTextReadAsUTF8)
{
    vx::Ref<VexelEngine::WWW> handle = vx::New<VexelEngine::WWW>(vx::String(server.URL("/quoted")));
    ASSERT_TRUE(PumpUntilDone(*handle));
    ScopedLogCapture log;
    EXPECT_EQ(&vx::Encoding::UTF8(), &handle->GetTextEncoder());
    // The name looked up still has the closing quote on it, so no encoding matches and UTF-8 is
    // used. The count is taken after a single lookup, before text() is called.
    EXPECT_EQ(1, log.Count("Unsupported encoding: 'utf-8\"'"));
    EXPECT_EQ(u"caf\u00e9", handle->text().View());
}

TEST_F(WWWTransferTest, AFormBodyReachesTheServerAsBuilt)
{
    VexelEngine::WWWForm form;
    form.AddField(vx::String("user name"), vx::String("a&b c"));
    const VexelEngine::WWWForm::ByteArray body = form.data();
    const VexelEngine::WWW::HeaderDictionary headers = {
        {vx::String("Content-Type"), vx::String("application/x-www-form-urlencoded")}};
    vx::Ref<VexelEngine::WWW> handle = vx::New<VexelEngine::WWW>(vx::String(server.URL("/echo")), body, &headers);
    ASSERT_TRUE(PumpUntilDone(*handle));
    const VexelEngine::WWW::ByteArray echoed = handle->bytes();
    // The space becomes a plus and the ampersand %26, so the value cannot be mistaken for the
    // start of another field.
    EXPECT_EQ("POST:user+name=a%26b+c", std::string(echoed->begin(), echoed->end()));
    const std::vector<LoopbackRequest> seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("application/x-www-form-urlencoded", seen[0].Header("Content-Type"));
}

TEST_F(WWWTransferTest, AHeaderWithoutAValueStartsNoRequest)
{
    const VexelEngine::WWW::HeaderDictionary headers = {{vx::String("A"), vx::String()}};
    EXPECT_THROW(vx::New<VexelEngine::WWW>(vx::String(server.URL("/hello")), nullptr, &headers),
                 vx::NullReferenceException);
    // Gives a request that was started by mistake the time to reach the server; without these
    // turns the empty list would prove nothing.
    for (int turn = 0; turn < 5; ++turn)
        PumpWebTransportWaiting(2);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WWWTransferTest, TheHeaderArrayKeepsWholePairsAndTheLaterValueOfARepeatedName)
{
    vx::Ref<vx::NativeOwnedObject> owner = vx::New<vx::NativeOwnedObject>();
    const ScriptWWW self{ScriptingObjectPtr(owner)};
    // Five entries make two whole pairs, X-A: 1 and X-A: 2, and a name left without a value. The
    // second pair wins, and X-B is not sent.
    vx::Ref<vx::Array<vx::String>> flat = vx::New<vx::Array<vx::String>>(5);
    (*flat)[0] = vx::String("X-A");
    (*flat)[1] = vx::String("1");
    (*flat)[2] = vx::String("X-A");
    (*flat)[3] = vx::String("2");
    (*flat)[4] = vx::String("X-B");
    WWW_CUSTOM_InitWWW(self, vx::String(server.URL("/hello")).Object(), nullptr, flat);
    ASSERT_NE(nullptr, self.GetPtr());
    EXPECT_TRUE(PumpUntilDone(*self.GetPtr()));
    WWW_CUSTOM_DestroyWWW(self, false);
    EXPECT_EQ(nullptr, self.GetPtr());
    // The first call has already cleared the pointer, so this one finds no request and must do
    // nothing.
    WWW_CUSTOM_DestroyWWW(self, true);
    const std::vector<LoopbackRequest> seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("2", seen[0].Header("X-A"));
    EXPECT_EQ("", seen[0].Header("X-B"));
}
