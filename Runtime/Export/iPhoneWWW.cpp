// The platform's web request over the shell's web transport (see
// iPhoneWWW.h).
#include "Runtime/Export/iPhoneWWW.h"

#include <cstdio>

#include "Platform/Host/WebTransport.h"
#include "Runtime/Export/WWWStreamHandoff.h"
#include "Runtime/Input/TimeSinceStartup.h"

namespace
{
// The cast is right only for a pointer that began as an iPhoneWWW pointer, which is what DoInit
// hands to the transport.
iPhoneWWW& RequestOf(void* request) { return *static_cast<iPhoneWWW*>(request); }

// The entries are matched by position, so their order must follow the fields of
// WWWReportFunctions.
const WWWReportFunctions kWWWReports = {
    &VexelReportWWWReceivedResponse,
    &VexelReportWWWStatusError,
    &VexelReportWWWReceivedData,
    [](void* request, int written, int expected) {
        VexelReportWWWSentData(request, unsigned(written), unsigned(expected));
    },
    &VexelReportWWWFailedWithError,
    &VexelReportWWWFinishedLoadingData,
};
}

iPhoneWWW::iPhoneWWW(const char* url, const char* postData, int postLength, const HeaderMap& headers, bool cached,
                     int cacheVersion, uint32_t crc)
    : WWW(cached, cacheVersion, crc)
{
    DoInit(url, postData, postLength, headers);
}

void iPhoneWWW::DoInit(const char* url, const char* postData, int postLength, const HeaderMap& headers)
{
    // The report table is installed and the start time taken before the connection starts, so a
    // report finds both ready.
    SetWWWReportFunctions(&kWWWReports);
    m_StartTime = GetTimeSinceStartup();
    // Post data that is null or has no length turns the request into a GET.
    if (postData != nullptr && postLength > 0)
        m_Connection = VexelStartWWWConnectionPost(this, &headers, url, postData, postLength);
    else
        m_Connection = VexelStartWWWConnectionGet(this, &headers, url);
}

iPhoneWWW::~iPhoneWWW()
{
    // Runs before the base destructor, so the connection is gone before the stream's reference is
    // released.
    VexelDestroyWWWConnection(m_Connection);
    m_Connection = nullptr;
}

const uint8_t* iPhoneWWW::GetData() { return static_cast<const uint8_t*>(VexelGetWWWData(m_Connection)); }

const uint8_t* iPhoneWWW::GetPartialData() const
{
    return static_cast<const uint8_t*>(VexelGetWWWData(m_Connection));
}

int iPhoneWWW::GetSize() { return VexelGetWWWDataLength(m_Connection); }

int iPhoneWWW::GetPartialSize() const { return VexelGetWWWDataLength(m_Connection); }

// The stored estimate dates from the last data report, so a finished request answers 0 instead.
double iPhoneWWW::GetETA() const { return m_Done ? 0.0 : m_Eta; }

void iPhoneWWW::LockPartialData() { VexelLockWWWData(m_Connection); }

void iPhoneWWW::UnlockPartialData() { VexelUnlockWWWData(m_Connection); }

void iPhoneWWW::Cancel()
{
    // After the end, whether success or failure, there is nothing left to cancel.
    if (!m_Done)
        VexelShouldCancelWWW(m_Connection);
}

float iPhoneWWW::GetProgress() const
{
    // A failed request also counts as complete here, since every ending sets m_Done.
    if (m_Done)
        return 1.0f;
    // A length of 0 means no total is known, and the test avoids dividing by it. With 300 of 1200
    // bytes the result is 0.25.
    if (m_ExpectedLength == 0)
        return 0.0f;
    return float(VexelGetWWWDataLength(m_Connection)) / float(m_ExpectedLength);
}

// A response implies that the upload is over, so this reaches 1 even for a GET that never reported
// sent bytes.
float iPhoneWWW::GetUploadProgress() const { return m_ResponseReceived ? 1.0f : float(m_UploadProgress); }

// Reads the transport's error only; a stream's error is reached through GetCachedErrorString.
const char* iPhoneWWW::GetError() { return m_Error.empty() ? nullptr : m_Error.c_str(); }

const char* iPhoneWWW::GetUrl() const { return VexelGetWWWURL(m_Connection); }

// Waits for the stream's decompression only. Without a stream it returns at once, whatever the
// state of the download.
void iPhoneWWW::BlockUntilDone()
{
    if (m_WebStream != nullptr)
        WWWStreamHandoff::WaitForThreadDecompression(m_WebStream);
}

int iPhoneWWW::GetEstimatedDownloadSize() const
{
    // The response's length wins; otherwise the size from the container header is used, or 0 when
    // there is none.
    return m_ExpectedLength != 0 ? m_ExpectedLength : GetEstimatedDownloadSizeBase();
}

void iPhoneWWW::ReceivedResponse(int, int expectedLength, const char* headerText)
{
    m_ResponseReceived = true;
    m_ExpectedLength = expectedLength;
    // A null header text keeps whatever was stored before.
    if (headerText != nullptr)
        m_HeaderText = headerText;
}

void iPhoneWWW::StatusError(int status, const char* statusText)
{
    m_Done = true;
    // Holds up to six characters of number, the colon, the space and the terminator; snprintf cuts
    // off anything longer. Status 404 with the text "Not Found" gives "404: Not Found".
    char code[9];
    std::snprintf(code, sizeof(code), "%d: ", status);
    m_Error = std::string(code) + (statusText != nullptr ? statusText : "");
}

void iPhoneWWW::ReceivedData(int received, int expectedLength)
{
    // The estimate uses the total from this report, not the m_ExpectedLength kept from the
    // response.
    m_Eta = CalculateEta(received, expectedLength, m_StartTime);
    FeedVexelWebStream(false);
}

void iPhoneWWW::FinishedLoadingData()
{
    // Set before the last feed, so code reached from that feed already sees the download as done.
    m_Done = true;
    FeedVexelWebStream(true);
}

void iPhoneWWW::FailedWithError(const char* error)
{
    m_Done = true;
    m_Error = error != nullptr ? error : "";
    // The stream is told that no more bytes will come, so it does not wait for the rest of a
    // broken download.
    FeedVexelWebStream(true);
}

void iPhoneWWW::SentData(unsigned written, unsigned expected)
{
    // A report without a total would store an infinite or undefined share.
    if (expected == 0)
        return;
    // 256 of 1024 bytes gives 0.25. A report without a total leaves the previous share in place.
    m_UploadProgress = double(float(written) / float(expected));
}

// The entry points from here on turn the transport's plain C calls into method calls. They use the
// request pointer unchecked and take no reference, so the request must be alive whenever a report
// arrives.
extern "C" void VexelReportWWWReceivedResponse(void* request, int status, int expectedLength, const char* headerText)
{
    RequestOf(request).ReceivedResponse(status, expectedLength, headerText);
}

extern "C" void VexelReportWWWStatusError(void* request, int status, const char* statusText)
{
    RequestOf(request).StatusError(status, statusText);
}

extern "C" void VexelReportWWWReceivedData(void* request, int received, int expectedLength)
{
    RequestOf(request).ReceivedData(received, expectedLength);
}

extern "C" void VexelReportWWWFinishedLoadingData(void* request) { RequestOf(request).FinishedLoadingData(); }

extern "C" void VexelReportWWWFailedWithError(void* request, const char* error)
{
    RequestOf(request).FailedWithError(error);
}

extern "C" void VexelReportWWWSentData(void* request, unsigned written, unsigned expected)
{
    RequestOf(request).SentData(written, expected);
}
