// iPhoneWWW: the platform's web request. It moves the bytes through the
// shell's web transport (Platform/Host/WebTransport), which keeps the
// received body in a buffer of its own and reports every event back on
// the main thread through the report functions this file installs.
#pragma once

#include <atomic>
#include <string>

#include "Runtime/Export/WWW.h"

class VexelWWWConnectionDelegate;

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const char* postData, int postLength, const HeaderMap& headers, bool cached,
              int cacheVersion, uint32_t crc);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() const override;
    int GetSize() override;
    int GetPartialSize() const override;
    double GetETA() const override;
    // The body lives in the transport's buffer, which grows on the main
    // thread: readers on other threads (an audio clip streaming from the
    // download) hold the transport's lock of it.
    void LockPartialData() override;
    void UnlockPartialData() override;
    void Cancel() override;
    float GetProgress() const override;
    float GetUploadProgress() const override;
    const char* GetError() override;
    const char* GetUrl() const override;
    std::string GetResponseHeaders() override { return m_HeaderText; }
    bool HasDownloadedOrMayBlock() override { return m_Done.load(); }
    void BlockUntilDone() override;
    int GetType() const override { return 1; }
    // Read on other threads too (an audio clip's reader, under the data's
    // lock): set once the last bytes are in the transport's buffer.
    bool IsDownloadingDone() const override { return m_Done.load(); }
    void FeedVexelWebStream(bool finished) override { FeedVexelWebStreamBase(finished); }
    int GetEstimatedDownloadSize() const override;

    // The transport's reports (main thread).
    void ReceivedResponse(int status, int expectedLength, const char* headerText);
    void StatusError(int status, const char* statusText);
    void ReceivedData(int received, int expectedLength);
    void FinishedLoadingData();
    void FailedWithError(const char* error);
    void SentData(unsigned written, unsigned expected);

private:
    void DoInit(const char* url, const char* postData, int postLength, const HeaderMap& headers);

    VexelWWWConnectionDelegate* m_Connection = nullptr;
    std::string m_HeaderText;
    std::string m_Error;
    double m_StartTime = 0.0;
    double m_Eta = 0.0;
    double m_UploadProgress = 0.0;
    int m_ExpectedLength = 0;
    std::atomic<bool> m_Done{false};
    bool m_ResponseReceived = false;
};

// The engine's report entry points, as the transport calls them.
extern "C"
{
void VexelReportWWWReceivedResponse(void* request, int status, int expectedLength, const char* headerText);
void VexelReportWWWStatusError(void* request, int status, const char* statusText);
void VexelReportWWWReceivedData(void* request, int received, int expectedLength);
void VexelReportWWWFinishedLoadingData(void* request);
void VexelReportWWWFailedWithError(void* request, const char* error);
void VexelReportWWWSentData(void* request, unsigned written, unsigned expected);
}
