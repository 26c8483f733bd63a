// The transport of the engine's web requests: for each request the engine
// starts a connection with an opaque pointer to its own request object,
// the header fields and the URL; the shell runs the transfer on libcurl's
// multi interface, pumped on the main thread once per turn of the run loop
// (PumpWebTransport), accumulates the body and reports every event back
// through the engine's report functions. The engine pulls the bytes and
// the URL, asks for cancellation and releases the connection.
//
// A URL with a user name and password goes out without them; an
// authentication challenge is answered once with them (Basic), a second
// challenge fails the request. Redirects are followed up to five times,
// each within the request's own scheme (HTTP or HTTPS); a body larger than
// the limit fails the request; server certificates are always verified.
// Main thread only, but for reading a body while it grows: a reader on
// another thread holds the connection's data lock around its reads of the
// data and its length.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The engine's reports, each with its request pointer first; the engine's
// web-request layer installs them (null entries are skipped).
struct WWWReportFunctions
{
    void (*ReceivedResponse)(void* request, int status, int expectedLength, const char* headerText);
    void (*StatusError)(void* request, int status, const char* statusText);
    void (*ReceivedData)(void* request, int receivedSoFar, int expectedLength);
    void (*SentData)(void* request, int written, int expected);
    void (*FailedWithError)(void* request, const char* error);
    void (*FinishedLoadingData)(void* request);
};
void SetWWWReportFunctions(const WWWReportFunctions* reports);

// A transfer on which no byte moves either way for this many seconds fails
// with "The request timed out." (60 by default, as the platform's URL
// loading; a value that is not above 0 puts the default back).
void SetWebTransportIdleTimeout(double seconds);
// A response body larger than this many bytes fails the request (64 MB by
// default; 0 puts the default back).
void SetWebTransportBodyLimit(size_t bytes);
size_t GetWebTransportBodyLimit();

typedef std::map<std::string, std::string> WWWHeaders;

class VexelWWWConnectionDelegate;

extern "C"
{
VexelWWWConnectionDelegate* VexelStartWWWConnectionGet(void* request, const WWWHeaders* headers, const char* url);
VexelWWWConnectionDelegate* VexelStartWWWConnectionPost(void* request, const WWWHeaders* headers, const char* url,
                                                        const void* body, int bodyLength);
// Stops the transfer (no report follows) and frees the connection.
void VexelDestroyWWWConnection(VexelWWWConnectionDelegate* connection);
// The body so far: valid until the next data arrives or the connection
// goes; null before any data.
const void* VexelGetWWWData(VexelWWWConnectionDelegate* connection);
int VexelGetWWWDataLength(VexelWWWConnectionDelegate* connection);
// Keeps the body and its length as they are until the unlock (any thread;
// not held across a pump of the transport on the same thread).
void VexelLockWWWData(VexelWWWConnectionDelegate* connection);
void VexelUnlockWWWData(VexelWWWConnectionDelegate* connection);
// The URL as requested, without user and password.
const char* VexelGetWWWURL(VexelWWWConnectionDelegate* connection);
// The transfer stops when the next data has arrived.
void VexelShouldCancelWWW(VexelWWWConnectionDelegate* connection);
}

// Moves every running transfer on without waiting and delivers the reports
// of what happened; returns the number of transfers still running.
int PumpWebTransport();
// Waits up to timeoutMs for activity, then pumps (tests and the headless
// host's idle turns).
int PumpWebTransportWaiting(int timeoutMs);

// The URL without its user and password (query and fragment kept); user
// and password receive them (empty when absent). False for a URL that is
// not well formed.
bool SplitURLCredentials(const std::string& url, std::string& withoutCredentials, std::string& user,
                         std::string& password);
// The standard reason phrase of an HTTP status ("Not Found" for 404).
const char* HTTPStatusText(int status);
