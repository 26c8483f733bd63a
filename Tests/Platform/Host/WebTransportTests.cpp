// The web-request transport against a loopback HTTP server: the response
// header text, a status outside 2xx, a cancel during the body, the one
// credential answer of a URL with user and password, a large body, a POST
// body, redirects, and header fields that could break lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/WebTransport.h"
#include "Tests/Support/LoopbackHTTPServer.h"

namespace
{
// What the transport reported, in order, for one request.
struct Reports
{
    std::vector<std::string> events;
    int status = 0;
    int expected = -1;
    std::string headers;
    std::string statusText;
    std::string error;
    int received = 0;
    int sent = 0;
    bool finished = false;
    bool failed = false;
};

Reports& Of(void* request) { return *static_cast<Reports*>(request); }

// A started connection that is destroyed when the test leaves its scope,
// also when a failed assertion ends the test early: no report may reach
// the test's Reports after they are gone.
class Connection
{
public:
    Connection(VexelWWWConnectionDelegate* connection) : m_Connection(connection) {}
    ~Connection() { Destroy(); }
    Connection(const Connection&) = delete;
    Connection& operator=(VexelWWWConnectionDelegate* connection)
    {
        Destroy();
        m_Connection = connection;
        return *this;
    }
    operator VexelWWWConnectionDelegate*() const { return m_Connection; }
    void Destroy()
    {
        if (m_Connection != nullptr)
            VexelDestroyWWWConnection(m_Connection);
        m_Connection = nullptr;
    }

private:
    VexelWWWConnectionDelegate* m_Connection;
};

const WWWReportFunctions kRecorder = {
    [](void* r, int status, int expected, const char* headers) {
        Of(r).events.push_back("response");
        Of(r).status = status;
        Of(r).expected = expected;
        Of(r).headers = headers != nullptr ? headers : "(null)";
    },
    [](void* r, int status, const char* text) {
        Of(r).events.push_back("status error " + std::to_string(status));
        Of(r).statusText = text;
    },
    [](void* r, int received, int) {
        if (Of(r).events.empty() || Of(r).events.back() != "data")
            Of(r).events.push_back("data");
        Of(r).received = received;
    },
    [](void* r, int written, int) { Of(r).sent = written; },
    [](void* r, const char* error) {
        Of(r).events.push_back("failed");
        Of(r).error = error;
        Of(r).failed = true;
    },
    [](void* r) {
        Of(r).events.push_back("finished");
        Of(r).finished = true;
    },
};

std::string Base64(const std::string& text)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3)
    {
        const uint32_t chunk = (uint32_t(uint8_t(text[i])) << 16) |
                               (i + 1 < text.size() ? uint32_t(uint8_t(text[i + 1])) << 8 : 0) |
                               (i + 2 < text.size() ? uint32_t(uint8_t(text[i + 2])) : 0);
        out += kDigits[(chunk >> 18) & 63];
        out += kDigits[(chunk >> 12) & 63];
        out += i + 1 < text.size() ? kDigits[(chunk >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kDigits[chunk & 63] : '=';
    }
    return out;
}

const size_t kLargeBody = 8u * 1024u * 1024u;
// The body limit the tests of the limit set.
const size_t kSmallLimit = 1024u * 1024u;

void Serve(const LoopbackRequest& request, const LoopbackHTTPServer::Writer& write)
{
    const std::string& target = request.target;
    if (target == "/headers")
        write(LoopbackHTTPServer::Response(200, "OK", {"X-One: 1", "X-Two:   two words  ", "X-One: again"}, "ok"));
    else if (target == "/malformed")
        write(LoopbackHTTPServer::Response(200, "OK", {"no colon here"}, "ok"));
    else if (target == "/missing")
        write(LoopbackHTTPServer::Response(404, "Not Found", {}, "nope"));
    else if (target.rfind("/secret", 0) == 0)
    {
        if (request.Header("Authorization") == "Basic " + Base64("rider:s3cret"))
            write(LoopbackHTTPServer::Response(200, "OK", {}, "welcome"));
        else
            write(LoopbackHTTPServer::Response(401, "Unauthorized", {"WWW-Authenticate: Basic realm=\"stable\""}, ""));
    }
    else if (target == "/large")
    {
        std::string body(kLargeBody, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = char(i * 7 + (i >> 13));
        write(LoopbackHTTPServer::Response(200, "OK", {}, body));
    }
    else if (target == "/stream")
    {
        // 64 chunks, streamed slowly, so that a cancel comes in between.
        const std::string chunk(16384, 'x');
        if (!write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(chunk.size() * 64) +
                   "\r\nConnection: close\r\n\r\n"))
            return;
        for (int i = 0; i < 64 && write(chunk); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    else if (target == "/echo")
        write(LoopbackHTTPServer::Response(200, "OK", {}, std::to_string(request.body.size()) + ":" + request.body.substr(0, 8)));
    else if (target == "/moved")
        write(LoopbackHTTPServer::Response(302, "Found", {"Location: /headers"}, ""));
    else if (target == "/away")
        write(LoopbackHTTPServer::Response(302, "Found", {"Location: file:///etc/passwd"}, ""));
    else if (target.rfind("/hop/", 0) == 0)
    {
        // A chain of redirects: /hop/N leads to /hop/N-1, /hop/0 to /headers.
        const int left = std::atoi(target.c_str() + 5);
        const std::string next = left > 0 ? "/hop/" + std::to_string(left - 1) : std::string("/headers");
        write(LoopbackHTTPServer::Response(302, "Found", {"Location: " + next}, ""));
    }
    else if (target == "/secure")
        write(LoopbackHTTPServer::Response(301, "Moved Permanently",
                                           {"Location: https://" + request.Header("Host") + "/headers"}, ""));
    else if (target == "/bigger")
        write(LoopbackHTTPServer::Response(200, "OK", {}, std::string(kSmallLimit + 1, 'b')));
    else if (target == "/boasts")
        write("HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\nConnection: close\r\n\r\nabc");
    else if (target == "/unending")
    {
        // No length, chunk after chunk.
        if (!write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
            return;
        const std::string chunk(65536, 'u');
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        for (size_t sent = 0; sent <= kSmallLimit && write(size + chunk + "\r\n"); sent += chunk.size())
        {
        }
        write("0\r\n\r\n");
    }
    else
        write(LoopbackHTTPServer::Response(500, "Internal Server Error", {}, ""));
}

class WebTransportTest : public ::testing::Test
{
protected:
    void SetUp() override { SetWWWReportFunctions(&kRecorder); }
    void TearDown() override { SetWWWReportFunctions(nullptr); }

    // Pumps until the request has ended (finished, failed, or no transfer
    // runs any more), for at most ten seconds.
    static void PumpUntilDone(const Reports& reports)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!reports.finished && !reports.failed && std::chrono::steady_clock::now() < deadline)
            if (PumpWebTransportWaiting(20) == 0 && !reports.finished && !reports.failed)
            {
                PumpWebTransport();
                break;
            }
    }

    LoopbackHTTPServer server{&Serve};
};
}

TEST_F(WebTransportTest, TheHeaderTextHasOneLinePerFieldAndTheBodyArrives)
{
    Reports reports;
    const WWWHeaders headers = {{"X-Client", "vexel"}};
    Connection connection = VexelStartWWWConnectionGet(&reports, &headers, server.URL("/headers").c_str());
    PumpUntilDone(reports);
    EXPECT_EQ((std::vector<std::string>{"response", "data", "finished"}), reports.events);
    EXPECT_EQ(200, reports.status);
    EXPECT_EQ(2, reports.expected);
    EXPECT_NE(std::string::npos, reports.headers.find("X-One: 1, again\n"));
    EXPECT_NE(std::string::npos, reports.headers.find("X-Two: two words\n"));
    EXPECT_NE(std::string::npos, reports.headers.find("Content-Length: 2\n"));
    EXPECT_EQ(std::string::npos, reports.headers.find("HTTP/1.1"));
    ASSERT_EQ(2, VexelGetWWWDataLength(connection));
    EXPECT_EQ("ok", std::string(static_cast<const char*>(VexelGetWWWData(connection)), 2));
    EXPECT_EQ(server.URL("/headers"), VexelGetWWWURL(connection));
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("vexel", server.Requests()[0].Header("X-Client"));
    connection.Destroy();
}

TEST_F(WebTransportTest, AStatusOutside2xxReportsTheStatusErrorAndTheResponseAndNoData)
{
    Reports reports;
    Connection connection = VexelStartWWWConnectionGet(&reports, nullptr, server.URL("/missing").c_str());
    PumpUntilDone(reports);
    for (int i = 0; i < 5; ++i)
        PumpWebTransportWaiting(10);
    EXPECT_EQ((std::vector<std::string>{"status error 404", "response"}), reports.events);
    EXPECT_EQ("Not Found", reports.statusText);
    EXPECT_EQ(404, reports.status);
    EXPECT_EQ(nullptr, VexelGetWWWData(connection));
    EXPECT_EQ(0, VexelGetWWWDataLength(connection));
    connection.Destroy();
}

TEST_F(WebTransportTest, ACancelStopsTheTransferAfterTheNextChunkWithoutAnEndReport)
{
    Reports reports;
    Connection connection = VexelStartWWWConnectionGet(&reports, nullptr, server.URL("/stream").c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reports.received == 0 && std::chrono::steady_clock::now() < deadline)
        PumpWebTransportWaiting(20);
    ASSERT_GT(reports.received, 0);
    VexelShouldCancelWWW(connection);
    const int before = reports.received;
    while (reports.received == before && std::chrono::steady_clock::now() < deadline)
        PumpWebTransportWaiting(20);
    const int after = reports.received;
    for (int i = 0; i < 20; ++i)
        PumpWebTransportWaiting(10);
    EXPECT_GT(after, before);                  // the next chunk was appended and reported
    EXPECT_EQ(after, reports.received);        // and nothing after it
    EXPECT_LT(after, 16384 * 64);
    EXPECT_FALSE(reports.finished);
    EXPECT_FALSE(reports.failed);
    EXPECT_EQ(after, VexelGetWWWDataLength(connection));
    connection.Destroy();
}

TEST_F(WebTransportTest, CredentialsOfTheURLAnswerOneChallengeAndTheQueryIsKept)
{
    struct Case
    {
        const char* userInfo;
        bool succeeds;
        size_t requests;
    };
    const Case cases[] = {
        {"rider:s3cret@", true, 2},     // a probe, then the one answer
        {"rider:wrong@", false, 2},     // the answer is refused: a second challenge fails
        {"", false, 1},                 // no credentials: the challenge is refused at once
        {"rider:@", false, 1},          // an empty password counts as none
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.userInfo);
        LoopbackHTTPServer secret{&Serve};
        Reports reports;
        const std::string url = "http://" + std::string(c.userInfo) + "127.0.0.1:" + std::to_string(secret.Port()) +
                                "/secret?page=2#top";
        Connection connection = VexelStartWWWConnectionGet(&reports, nullptr, url.c_str());
        EXPECT_EQ(secret.URL("/secret?page=2#top"), VexelGetWWWURL(connection));
        PumpUntilDone(reports);
        EXPECT_EQ(c.succeeds, reports.finished);
        EXPECT_EQ(!c.succeeds, reports.failed);
        if (c.succeeds)
        {
            EXPECT_EQ("welcome", std::string(static_cast<const char*>(VexelGetWWWData(connection)),
                                             size_t(VexelGetWWWDataLength(connection))));
        }
        const std::vector<LoopbackRequest> requests = secret.Requests();
        ASSERT_EQ(c.requests, requests.size());
        for (const LoopbackRequest& request : requests)
            EXPECT_EQ("/secret?page=2", request.target);
        EXPECT_EQ("", requests[0].Header("Authorization"));
        connection.Destroy();
    }
}

TEST_F(WebTransportTest, ALargeBodyArrivesWhole)
{
    Reports reports;
    Connection connection = VexelStartWWWConnectionGet(&reports, nullptr, server.URL("/large").c_str());
    PumpUntilDone(reports);
    ASSERT_TRUE(reports.finished);
    EXPECT_EQ(int(kLargeBody), reports.expected);
    ASSERT_EQ(int(kLargeBody), VexelGetWWWDataLength(connection));
    const char* data = static_cast<const char*>(VexelGetWWWData(connection));
    bool same = true;
    for (size_t i = 0; i < kLargeBody && same; i += 4093)
        same = data[i] == char(i * 7 + (i >> 13));
    EXPECT_TRUE(same);
    connection.Destroy();
}

TEST_F(WebTransportTest, APostSendsItsBodyAndReportsTheUpload)
{
    Reports reports;
    const std::string body(100000, 'p');
    const WWWHeaders headers = {{"Content-Length", "5"}, {"Content-Type", "text/plain"}};
    Connection connection =
        VexelStartWWWConnectionPost(&reports, &headers, server.URL("/echo").c_str(), body.data(), int(body.size()));
    PumpUntilDone(reports);
    ASSERT_TRUE(reports.finished);
    EXPECT_EQ(int(body.size()), reports.sent);
    EXPECT_EQ("100000:pppppppp", std::string(static_cast<const char*>(VexelGetWWWData(connection)),
                                             size_t(VexelGetWWWDataLength(connection))));
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("POST", server.Requests()[0].method);
    EXPECT_EQ("100000", server.Requests()[0].Header("Content-Length"));
    connection.Destroy();
}

TEST_F(WebTransportTest, RedirectsAreFollowedOverHTTPOnlyAndTheURLStaysAsRequested)
{
    Reports reports;
    Connection connection = VexelStartWWWConnectionGet(&reports, nullptr, server.URL("/moved").c_str());
    PumpUntilDone(reports);
    EXPECT_TRUE(reports.finished);
    EXPECT_EQ(200, reports.status);
    EXPECT_EQ(server.URL("/moved"), VexelGetWWWURL(connection));
    connection.Destroy();

    Reports away;
    connection = VexelStartWWWConnectionGet(&away, nullptr, server.URL("/away").c_str());
    PumpUntilDone(away);
    EXPECT_TRUE(away.failed);
    EXPECT_EQ(nullptr, VexelGetWWWData(connection));
    connection.Destroy();
}

TEST_F(WebTransportTest, RedirectsAreFollowedAFewTimesAndNeverToAnotherScheme)
{
    // Up to the limit the chain is followed to its end.
    Reports reports;
    Connection connection = VexelStartWWWConnectionGet(&reports, nullptr, server.URL("/hop/4").c_str());
    PumpUntilDone(reports);
    EXPECT_TRUE(reports.finished);
    EXPECT_EQ(200, reports.status);
    connection.Destroy();
    // One more fails, and says why.
    Reports far;
    connection = VexelStartWWWConnectionGet(&far, nullptr, server.URL("/hop/5").c_str());
    PumpUntilDone(far);
    EXPECT_TRUE(far.failed);
    EXPECT_NE(far.error.find("too many redirects"), std::string::npos) << far.error;
    EXPECT_EQ(nullptr, VexelGetWWWData(connection));
    connection.Destroy();
    // From HTTP to HTTPS is another scheme: not followed.
    Reports secure;
    connection = VexelStartWWWConnectionGet(&secure, nullptr, server.URL("/secure").c_str());
    PumpUntilDone(secure);
    EXPECT_TRUE(secure.failed);
    EXPECT_NE(secure.error.find("another scheme"), std::string::npos) << secure.error;
    connection.Destroy();
    size_t followed = 0;
    for (const LoopbackRequest& request : server.Requests())
        followed += request.target == "/headers" ? 1 : 0;
    EXPECT_EQ(followed, 1u);
}

TEST_F(WebTransportTest, ABodyPastTheLimitFailsWithAClearErrorAndKeepsNothing)
{
    SetWebTransportBodyLimit(kSmallLimit);
    // Known from its length before any byte, or found as it arrives.
    for (const char* target : {"/bigger", "/boasts", "/unending"})
    {
        Reports reports;
        Connection connection = VexelStartWWWConnectionGet(&reports, nullptr, server.URL(target).c_str());
        PumpUntilDone(reports);
        EXPECT_TRUE(reports.failed) << target;
        EXPECT_FALSE(reports.finished) << target;
        EXPECT_NE(reports.error.find("larger than"), std::string::npos) << target << ": " << reports.error;
        EXPECT_LE(size_t(VexelGetWWWDataLength(connection)), kSmallLimit) << target;
        connection.Destroy();
    }
    // A body of the limit itself arrives.
    SetWebTransportBodyLimit(kSmallLimit + 1);
    Reports whole;
    Connection connection = VexelStartWWWConnectionGet(&whole, nullptr, server.URL("/bigger").c_str());
    PumpUntilDone(whole);
    EXPECT_TRUE(whole.finished);
    EXPECT_EQ(int(kSmallLimit + 1), VexelGetWWWDataLength(connection));
    connection.Destroy();
    SetWebTransportBodyLimit(0);
}

TEST_F(WebTransportTest, HeaderFieldsThatBreakLinesAreDroppedAndMalformedRepliesAndBadURLsFail)
{
    Reports reports;
    const WWWHeaders headers = {{"X-Good", "1"}, {"X-Bad", "1\r\nX-Injected: yes"}, {"X-Bad\nName", "2"}};
    Connection connection = VexelStartWWWConnectionGet(&reports, &headers, server.URL("/headers").c_str());
    PumpUntilDone(reports);
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("1", server.Requests()[0].Header("X-Good"));
    EXPECT_EQ("", server.Requests()[0].Header("X-Injected"));
    EXPECT_EQ("", server.Requests()[0].Header("X-Bad"));
    connection.Destroy();

    Reports malformed;
    connection = VexelStartWWWConnectionGet(&malformed, nullptr, server.URL("/malformed").c_str());
    PumpUntilDone(malformed);
    EXPECT_TRUE(malformed.failed);
    EXPECT_FALSE(malformed.finished);
    connection.Destroy();

    Reports bad;
    connection = VexelStartWWWConnectionGet(&bad, nullptr, "not a url");
    PumpUntilDone(bad);
    EXPECT_TRUE(bad.failed);
    EXPECT_FALSE(bad.error.empty());
    connection.Destroy();
}

TEST_F(WebTransportTest, ReleasingAConnectionFromItsOwnReportIsSafeAndEndsTheReports)
{
    static VexelWWWConnectionDelegate* releasing = nullptr;
    static int responses = 0;
    responses = 0;
    const WWWReportFunctions releaseOnResponse = {
        [](void*, int, int, const char*) {
            ++responses;
            VexelDestroyWWWConnection(releasing);
        },
        nullptr, [](void*, int, int) { ADD_FAILURE() << "data after release"; }, nullptr,
        [](void*, const char*) { ADD_FAILURE() << "failure after release"; },
        [](void*) { ADD_FAILURE() << "finish after release"; },
    };
    SetWWWReportFunctions(&releaseOnResponse);
    Reports reports;
    releasing = VexelStartWWWConnectionGet(&reports, nullptr, server.URL("/large").c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (responses == 0 && std::chrono::steady_clock::now() < deadline)
        PumpWebTransportWaiting(20);
    for (int i = 0; i < 10; ++i)
        PumpWebTransportWaiting(10);
    EXPECT_EQ(1, responses);
    // Without a response the connection is still there: it goes, so that
    // the server is not left writing to it.
    if (responses == 0)
        VexelDestroyWWWConnection(releasing);
}

TEST(WebTransportURLTest, CredentialsAreStrippedAndEverythingElseIsKept)
{
    struct Case
    {
        const char* url;
        const char* stripped;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"http://a:b@host:8080/p/q?x=1&y=2#frag", "http://host:8080/p/q?x=1&y=2#frag", "a", "b"},
        {"https://host/path", "https://host/path", "", ""},
        {"http://only@host/", "http://host/", "only", ""},
        {"http://us%40er:p%3Ass@host/", "http://host/", "us@er", "p:ss"},
    };
    for (const Case& c : cases)
    {
        std::string stripped, user, password;
        ASSERT_TRUE(SplitURLCredentials(c.url, stripped, user, password)) << c.url;
        EXPECT_EQ(c.stripped, stripped);
        EXPECT_EQ(c.user, user);
        EXPECT_EQ(c.password, password);
    }
    std::string stripped, user, password;
    EXPECT_FALSE(SplitURLCredentials("::not a url", stripped, user, password));
    EXPECT_STREQ("Not Found", HTTPStatusText(404));
    EXPECT_STREQ("Client Error", HTTPStatusText(418));
    EXPECT_STREQ("Unknown Status", HTTPStatusText(999));
}
