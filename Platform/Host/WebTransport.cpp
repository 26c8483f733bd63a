// The web-request transport over libcurl (see WebTransport.h).
#include "Platform/Host/WebTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const WWWReportFunctions* gReports = nullptr;
CURLM* gMulti = nullptr;
// The first body buffer's capacity is taken from the response's length,
// but never more than this: a length is the server's word, not bytes.
const size_t kMaxInitialCapacity = 16u * 1024u * 1024u;
// Response header text beyond this is refused as malformed.
const size_t kMaxHeaderBytes = 256u * 1024u;
// A body beyond the limit fails the request: the engine holds every body
// whole in memory, and a server could send without end.
const size_t kDefaultBodyLimit = 64u * 1024u * 1024u;
size_t gBodyLimit = kDefaultBodyLimit;
// Redirects followed at most, each within the request's own scheme (a
// redirect from HTTPS to HTTP would drop the protection the request asked
// for, one the other way would carry its credentials where it did not
// send them).
const long kMaxRedirects = 5;
// Connections the engine released while their transfer's callbacks ran;
// freed once the pump is out of the transfer library.
int gPumping = 0;
// A transfer on which nothing moves for this long fails, as the platform's
// URL loading does with its default time-out.
double gIdleTimeoutSeconds = 60.0;
const char kTimedOutText[] = "The request timed out.";

double SecondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
std::vector<VexelWWWConnectionDelegate*> gReleased;

CURLM* Multi()
{
    if (gMulti == nullptr)
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        gMulti = curl_multi_init();
    }
    return gMulti;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// The scheme of a URL in lower case; empty when it names none.
std::string SchemeOf(const std::string& url)
{
    const size_t end = url.find("://");
    if (end == std::string::npos)
        return std::string();
    std::string scheme = url.substr(0, end);
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}
}

class VexelWWWConnectionDelegate
{
public:
    VexelWWWConnectionDelegate(void* request, const std::string& url, const WWWHeaders* headers, const char* method,
                               const void* body, int bodyLength);
    ~VexelWWWConnectionDelegate() { cleanup(); }

    void Start();
    void cleanup();
    void OnDone(CURLcode result);

    const std::vector<char>& data() const { return m_Data; }
    bool HasData() const { return m_HaveData; }
    // Held by readers of the body on other threads, and by every change of
    // it here.
    std::mutex& DataLock() { return m_DataLock; }
    const std::string& url() const { return m_URL; }
    void SetShouldAbort() { m_ShouldAbort = true; }
    // No report reaches the engine any more.
    void SetReleased()
    {
        m_Cancelled = true;
        m_RestartWithCredentials = false;
    }

private:
    static size_t OnHeader(char* bytes, size_t size, size_t count, void* self);
    static size_t OnBody(char* bytes, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t totalUpload, curl_off_t uploaded);

    bool HeadersComplete();
    void Report(const char* what) const;
    // Ends the transfer with one failure report.
    void Fail(const std::string& why);
    // The scheme of the location a redirect names (lower case; empty when
    // it names none that can be read).
    std::string RedirectScheme() const;
    std::string BodyTooLarge() const;

    void* m_Udata;
    CURL* m_Connection = nullptr;
    std::string m_URL;
    std::string m_User;
    std::string m_Password;
    std::string m_Method;
    std::vector<char> m_Body;
    curl_slist* m_RequestHeaders = nullptr;
    // The response being received.
    std::vector<std::pair<std::string, std::string>> m_ResponseHeaders;
    size_t m_HeaderBytes = 0;
    int m_Status = 200;
    int m_EstimatedLength = 0;
    int m_RetryCount = 0;
    long m_Redirects = 0;
    // The request's scheme ("http" or "https"), which redirects keep.
    std::string m_Scheme;
    std::vector<char> m_Data;
    bool m_HaveData = false;
    std::mutex m_DataLock;
    bool m_ShouldAbort = false;
    // The transfer ends without further reports (status error, abort,
    // challenge handling).
    bool m_Cancelled = false;
    bool m_RestartWithCredentials = false;
    bool m_HeaderTextTooLong = false;
    curl_off_t m_LastUploaded = -1;
    // When bytes last went either way; the idle time-out counts from here.
    double m_LastActivity = 0.0;
    bool m_TimedOut = false;
    char m_Error[CURL_ERROR_SIZE] = {};
};

VexelWWWConnectionDelegate::VexelWWWConnectionDelegate(void* request, const std::string& url, const WWWHeaders* headers,
                                                       const char* method, const void* body, int bodyLength)
    : m_Udata(request), m_Method(method)
{
    if (!SplitURLCredentials(url, m_URL, m_User, m_Password))
        m_URL = url;
    m_Scheme = SchemeOf(m_URL);
    if (body != nullptr && bodyLength > 0)
        m_Body.assign(static_cast<const char*>(body), static_cast<const char*>(body) + bodyLength);
    if (headers != nullptr)
        for (const auto& [name, value] : *headers)
        {
            // A field that could end the header line early would let the
            // caller's text write headers (or a request) of its own.
            if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            {
                WarningString("Web request header '" + name + "' dropped: names and values may not break lines");
                continue;
            }
            // The body's own length is sent with it.
            if (StartsWithNoCase(name, "Content-Length") && name.size() == std::strlen("Content-Length"))
                continue;
            m_RequestHeaders = curl_slist_append(m_RequestHeaders, (name + ": " + value).c_str());
        }
    // Bodies go out at once, without waiting for a go-ahead.
    m_RequestHeaders = curl_slist_append(m_RequestHeaders, "Expect:");
}

void VexelWWWConnectionDelegate::Start()
{
    m_Connection = curl_easy_init();
    m_LastActivity = SecondsNow();
    CURL* c = m_Connection;
    curl_easy_setopt(c, CURLOPT_URL, m_URL.c_str());
    curl_easy_setopt(c, CURLOPT_PRIVATE, this);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, m_RequestHeaders);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_Error);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    // The headers' callback refuses a redirect past the count or to another
    // scheme with its own message; these hold the same for the library.
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, m_Scheme == "https" ? "https" : "http");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    if (m_Method == "POST")
    {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_Body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, m_Body.empty() ? "" : m_Body.data());
    }
    if (m_RetryCount > 0)
    {
        curl_easy_setopt(c, CURLOPT_USERNAME, m_User.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_Password.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    }
    curl_multi_add_handle(Multi(), c);
}

void VexelWWWConnectionDelegate::cleanup()
{
    if (m_Connection != nullptr)
    {
        curl_multi_remove_handle(Multi(), m_Connection);
        curl_easy_cleanup(m_Connection);
        m_Connection = nullptr;
    }
    if (m_RequestHeaders != nullptr)
    {
        curl_slist_free_all(m_RequestHeaders);
        m_RequestHeaders = nullptr;
    }
    m_URL.clear();
    m_ResponseHeaders.clear();
    {
        std::lock_guard<std::mutex> lock(m_DataLock);
        m_Data.clear();
        m_Data.shrink_to_fit();
        m_HaveData = false;
    }
    m_Cancelled = true;
}

size_t VexelWWWConnectionDelegate::OnHeader(char* bytes, size_t size, size_t count, void* data)
{
    VexelWWWConnectionDelegate& self = *static_cast<VexelWWWConnectionDelegate*>(data);
    const size_t length = size * count;
    if (self.m_Cancelled)
        return 0;
    self.m_LastActivity = SecondsNow();
    const std::string line(bytes, length);
    if (StartsWithNoCase(line, "HTTP/"))
    {
        // A new response starts (after a redirect or an interim one).
        self.m_ResponseHeaders.clear();
        self.m_HeaderBytes = 0;
        self.m_HeaderTextTooLong = false;
        return length;
    }
    if (Trim(line).empty())
        return self.HeadersComplete() ? length : 0;
    self.m_HeaderBytes += length;
    if (self.m_HeaderBytes > kMaxHeaderBytes)
    {
        self.m_HeaderTextTooLong = true;
        return length;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return length;  // not a header field: skipped
    const std::string name = Trim(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    for (auto& [existing, existingValue] : self.m_ResponseHeaders)
        if (existing.size() == name.size() && StartsWithNoCase(existing, name.c_str()))
        {
            existingValue += ", " + value;
            return length;
        }
    self.m_ResponseHeaders.emplace_back(name, value);
    return length;
}

bool VexelWWWConnectionDelegate::HeadersComplete()
{
    long status = 0;
    curl_easy_getinfo(m_Connection, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0 || (status >= 100 && status < 200))
        return true;  // an interim response: the real one follows
    const bool hasLocation = std::any_of(m_ResponseHeaders.begin(), m_ResponseHeaders.end(), [](const auto& header) {
        return header.first.size() == 8 && StartsWithNoCase(header.first, "Location");
    });
    if (status >= 300 && status < 400 && status != 304 && hasLocation)
    {
        // Followed, within the count and the request's scheme: the new
        // location's response counts.
        if (++m_Redirects > kMaxRedirects)
            Fail("The request failed: too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
        else if (RedirectScheme() != m_Scheme)
            Fail("The request failed: it was redirected to another scheme");
        return !m_Cancelled;
    }

    const bool challenge = status == 401 && std::any_of(m_ResponseHeaders.begin(), m_ResponseHeaders.end(),
                                                        [](const auto& header) {
                                                            return StartsWithNoCase(header.first, "WWW-Authenticate");
                                                        });
    if (challenge)
    {
        ++m_RetryCount;
        if (m_RetryCount <= 1 && !m_User.empty() && !m_Password.empty())
            m_RestartWithCredentials = true;
        else
        {
            m_Cancelled = true;
            if (gReports != nullptr && gReports->FailedWithError != nullptr)
                gReports->FailedWithError(m_Udata, "The operation couldn't be completed: authentication was refused");
        }
        return false;  // ends this transfer; no response is reported for a challenge
    }
    if (m_HeaderTextTooLong)
    {
        m_Cancelled = true;
        if (gReports != nullptr && gReports->FailedWithError != nullptr)
            gReports->FailedWithError(m_Udata, "The response's header lines are too long");
        return false;
    }

    m_Status = int(status);
    curl_off_t expected = -1;
    curl_easy_getinfo(m_Connection, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    if (expected > 0 && uint64_t(expected) > gBodyLimit)
    {
        Fail(BodyTooLarge());
        return false;
    }
    m_EstimatedLength = expected > 0 ? int(uint32_t(uint64_t(expected))) : 0;
    if (m_EstimatedLength < 0)
        m_EstimatedLength = 0;
    std::string headerText;
    for (const auto& [name, value] : m_ResponseHeaders)
        headerText += name + ": " + value + "\n";
    if (m_Status / 100 != 2)
    {
        if (gReports != nullptr && gReports->StatusError != nullptr)
            gReports->StatusError(m_Udata, m_Status, HTTPStatusText(m_Status));
        m_Cancelled = true;
    }
    if (gReports != nullptr && gReports->ReceivedResponse != nullptr)
        gReports->ReceivedResponse(m_Udata, m_Status, m_EstimatedLength, headerText.c_str());
    return !m_Cancelled;
}

size_t VexelWWWConnectionDelegate::OnBody(char* bytes, size_t size, size_t count, void* data)
{
    VexelWWWConnectionDelegate& self = *static_cast<VexelWWWConnectionDelegate*>(data);
    const size_t length = size * count;
    if (self.m_Cancelled)
        return 0;
    self.m_LastActivity = SecondsNow();
    if (self.m_Data.size() + length > gBodyLimit)
    {
        // What arrived is not kept: the engine gets no body cut short.
        {
            std::lock_guard<std::mutex> lock(self.m_DataLock);
            self.m_Data.clear();
            self.m_Data.shrink_to_fit();
            self.m_HaveData = false;
        }
        self.Fail(self.BodyTooLarge());
        return CURL_WRITEFUNC_ERROR;
    }
    int total = 0;
    {
        // The growth may move the body: no reader may be in it meanwhile.
        // The reports below run without the lock (the engine takes it in
        // them).
        std::lock_guard<std::mutex> lock(self.m_DataLock);
        if (!self.m_HaveData)
        {
            self.m_Data.reserve(self.m_EstimatedLength > 0
                                    ? std::min(size_t(self.m_EstimatedLength), kMaxInitialCapacity)
                                    : 1024);
            self.m_HaveData = true;
        }
        self.m_Data.insert(self.m_Data.end(), bytes, bytes + length);
        total = self.m_Data.size() > size_t(INT_MAX) ? INT_MAX : int(self.m_Data.size());
    }
    if (gReports != nullptr && gReports->ReceivedData != nullptr)
        gReports->ReceivedData(self.m_Udata, total, self.m_EstimatedLength);
    if (self.m_ShouldAbort)
    {
        self.m_Cancelled = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

int VexelWWWConnectionDelegate::OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t totalUpload,
                                           curl_off_t uploaded)
{
    VexelWWWConnectionDelegate& self = *static_cast<VexelWWWConnectionDelegate*>(data);
    if (self.m_Cancelled)
        return 1;
    if (SecondsNow() - self.m_LastActivity > gIdleTimeoutSeconds)
    {
        self.m_TimedOut = true;
        return 1;
    }
    if (uploaded > 0 && uploaded != self.m_LastUploaded)
    {
        self.m_LastUploaded = uploaded;
        self.m_LastActivity = SecondsNow();
        if (gReports != nullptr && gReports->SentData != nullptr)
            gReports->SentData(self.m_Udata, int(std::min<curl_off_t>(uploaded, INT_MAX)),
                               int(std::min<curl_off_t>(totalUpload, INT_MAX)));
    }
    return 0;
}

std::string VexelWWWConnectionDelegate::RedirectScheme() const
{
    // The location as the library will follow it: taken relative to the
    // address of the response that names it.
    const char* current = nullptr;
    curl_easy_getinfo(m_Connection, CURLINFO_EFFECTIVE_URL, &current);
    std::string location;
    for (const auto& [name, value] : m_ResponseHeaders)
        if (name.size() == 8 && StartsWithNoCase(name, "Location"))
            location = value;
    std::unique_ptr<CURLU, void (*)(CURLU*)> next(curl_url(), &curl_url_cleanup);
    if (!next || current == nullptr || curl_url_set(next.get(), CURLUPART_URL, current, 0) != CURLUE_OK ||
        curl_url_set(next.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::string();
    char* scheme = nullptr;
    if (curl_url_get(next.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr)
        return std::string();
    std::string text = scheme;
    curl_free(scheme);
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void VexelWWWConnectionDelegate::Fail(const std::string& why)
{
    if (m_Cancelled)
        return;
    m_Cancelled = true;
    if (gReports != nullptr && gReports->FailedWithError != nullptr)
        gReports->FailedWithError(m_Udata, why.c_str());
}

std::string VexelWWWConnectionDelegate::BodyTooLarge() const
{
    return "The response body is larger than " + std::to_string(gBodyLimit) + " bytes";
}

void VexelWWWConnectionDelegate::OnDone(CURLcode result)
{
    curl_multi_remove_handle(Multi(), m_Connection);
    curl_easy_cleanup(m_Connection);
    m_Connection = nullptr;
    if (m_RestartWithCredentials)
    {
        m_RestartWithCredentials = false;
        m_ResponseHeaders.clear();
        m_HeaderBytes = 0;
        Start();
        return;
    }
    if (m_Cancelled)
        return;
    m_Cancelled = true;  // nothing reports after the end
    if (gReports == nullptr)
        return;
    if (result == CURLE_OK)
    {
        if (gReports->FinishedLoadingData != nullptr)
            gReports->FinishedLoadingData(m_Udata);
    }
    else if (gReports->FailedWithError != nullptr)
        gReports->FailedWithError(m_Udata, m_TimedOut           ? kTimedOutText
                                           : m_Error[0] != '\0' ? m_Error
                                                                : curl_easy_strerror(result));
}

void SetWWWReportFunctions(const WWWReportFunctions* reports) { gReports = reports; }

void SetWebTransportBodyLimit(size_t bytes) { gBodyLimit = bytes > 0 ? bytes : kDefaultBodyLimit; }

size_t GetWebTransportBodyLimit()
{
    return gBodyLimit;
}

void SetWebTransportIdleTimeout(double seconds)
{
    // Not a number, zero or less would fail every transfer at once.
    gIdleTimeoutSeconds = seconds > 0.0 ? seconds : 60.0;
}

extern "C" VexelWWWConnectionDelegate* VexelStartWWWConnectionGet(void* request, const WWWHeaders* headers,
                                                                  const char* url)
{
    auto* connection = new VexelWWWConnectionDelegate(request, url != nullptr ? url : "", headers, "GET", nullptr, 0);
    connection->Start();
    return connection;
}

extern "C" VexelWWWConnectionDelegate* VexelStartWWWConnectionPost(void* request, const WWWHeaders* headers,
                                                                   const char* url, const void* body, int bodyLength)
{
    auto* connection =
        new VexelWWWConnectionDelegate(request, url != nullptr ? url : "", headers, "POST", body, bodyLength);
    connection->Start();
    return connection;
}

extern "C" void VexelDestroyWWWConnection(VexelWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    if (gPumping > 0)
    {
        connection->SetReleased();
        gReleased.push_back(connection);
        return;
    }
    delete connection;
}

extern "C" const void* VexelGetWWWData(VexelWWWConnectionDelegate* connection)
{
    return connection != nullptr && connection->HasData() ? connection->data().data() : nullptr;
}

extern "C" int VexelGetWWWDataLength(VexelWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return 0;
    return int(std::min(connection->data().size(), size_t(INT_MAX)));
}

extern "C" void VexelLockWWWData(VexelWWWConnectionDelegate* connection)
{
    if (connection != nullptr)
        connection->DataLock().lock();
}

extern "C" void VexelUnlockWWWData(VexelWWWConnectionDelegate* connection)
{
    if (connection != nullptr)
        connection->DataLock().unlock();
}

extern "C" const char* VexelGetWWWURL(VexelWWWConnectionDelegate* connection)
{
    return connection != nullptr ? connection->url().c_str() : "";
}

extern "C" void VexelShouldCancelWWW(VexelWWWConnectionDelegate* connection)
{
    if (connection != nullptr)
        connection->SetShouldAbort();
}

int PumpWebTransport()
{
    if (gMulti == nullptr)
        return 0;
    struct Pumping
    {
        Pumping() { ++gPumping; }
        ~Pumping()
        {
            if (--gPumping > 0)
                return;
            std::vector<VexelWWWConnectionDelegate*> released;
            released.swap(gReleased);
            for (VexelWWWConnectionDelegate* connection : released)
                delete connection;
        }
    } pumping;
    // Ended transfers are handed over until none is left; one that starts
    // again with credentials runs on, so the count returned is zero only
    // when nothing is under way any more.
    int running = 0;
    curl_multi_perform(gMulti, &running);
    for (;;)
    {
        int ended = 0;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(gMulti, &queued))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            ++ended;
            VexelWWWConnectionDelegate* connection = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
            if (connection != nullptr)
                connection->OnDone(message->data.result);
        }
        if (ended == 0)
            return running;
        curl_multi_perform(gMulti, &running);
    }
}

int PumpWebTransportWaiting(int timeoutMs)
{
    if (gMulti == nullptr)
        return 0;
    int ready = 0;
    curl_multi_poll(gMulti, nullptr, 0, timeoutMs, &ready);
    return PumpWebTransport();
}

bool SplitURLCredentials(const std::string& url, std::string& withoutCredentials, std::string& user,
                         std::string& password)
{
    user.clear();
    password.clear();
    std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), &curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* part = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_USER, &part, CURLU_URLDECODE) == CURLUE_OK && part != nullptr)
    {
        user = part;
        curl_free(part);
    }
    part = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_PASSWORD, &part, CURLU_URLDECODE) == CURLUE_OK && part != nullptr)
    {
        password = part;
        curl_free(part);
    }
    curl_url_set(parsed.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0);
    part = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_URL, &part, 0) != CURLUE_OK || part == nullptr)
        return false;
    withoutCredentials = part;
    curl_free(part);
    return true;
}

const char* HTTPStatusText(int status)
{
    switch (status)
    {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: break;
    }
    if (status >= 200 && status < 300)
        return "Success";
    if (status >= 300 && status < 400)
        return "Redirection";
    if (status >= 400 && status < 500)
        return "Client Error";
    if (status >= 500 && status < 600)
        return "Server Error";
    return "Unknown Status";
}
