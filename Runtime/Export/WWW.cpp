// The shared part of the engine's web request (see WWW.h).
#include "Runtime/Export/WWW.h"

#include <cstring>

#include "Runtime/Export/WWWStreamHandoff.h"
#include "Runtime/Export/iPhoneWWW.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Runtime/Utilities/Version.h"

namespace
{
// The record a waiter's delayed call owns: it holds one reference of the
// request until the wait ends.
struct WWWDelayCall
{
    WWW* www;
    WWW::CallWhenDoneFunction* callback;
    Object* object;
    void* userData;
    WWW::CleanupFunction* cleanup;

    static void Callback(Object* object, void* userData);
    static void Cleanup(void* userData);
    // Compares record addresses, so ending one wait leaves other waits on the same object running.
    static bool MatchForCancel(void* callUserData, void* cancelUserData) { return callUserData == cancelUserData; }
};

// The passes after the script update and the late update, never in the
// frame the call was made.
const int kWWWDelayCallMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;

void WWWDelayCall::Callback(Object* object, void* userData)
{
    // Until the request is done, a pass changes nothing and the record stays for the next poll.
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    if (!record->www->IsDone())
        return;
    // The callback must come before the cancel, since the record it reads is freed by the
    // clean-up.
    record->callback(object, record->userData);
    // Cancelling runs the clean-up, which frees the record.
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(object), &WWWDelayCallCallback,
                                              &WWWDelayCall::MatchForCancel, record);
}

// Runs once per wait, whether the request finished or the call was cancelled. Releasing may delete
// the request, so the waiter's cleanup must not count on it still existing. The record goes last
// because its fields are read until then.
void WWWDelayCall::Cleanup(void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    record->www->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}
}

void WWWDelayCallCallback(Object* object, void* userData) { WWWDelayCall::Callback(object, userData); }

WWW::WWW(bool cached, int cacheVersion, uint32_t crc) : m_Cached(cached), m_CacheVersion(cacheVersion), m_ExpectedCrc(crc)
{
}

WWW::~WWW()
{
    // Gives back the reference taken in FeedVexelWebStreamBase.
    if (m_WebStream != nullptr)
        WWWStreamHandoff::Release(m_WebStream);
    m_WebStream = nullptr;
}

WWW* WWW::Create(const char* url, const char* postData, int postLength, const HeaderMap& headers, bool, bool cached,
                 int cacheVersion, uint32_t crc)
{
    // The caller's map is const, so the version header goes into a copy, replacing a caller's
    // entry of the same name. The four-letter test also accepts "https".
    HeaderMap copy = headers;
    if (url != nullptr && std::strncmp(url, "http", 4) == 0)
        copy[kVersionHeader] = kVexelVersion;
    return new iPhoneWWW(url != nullptr ? url : "", postData, postLength, copy, cached, cacheVersion, crc);
}

void WWW::Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // Just one thread can see that value, even when two release together.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

bool WWW::IsDone() const
{
    // Once a stream exists, it decides: the download may have ended while unpacking still goes on.
    if (m_WebStream != nullptr)
        return WWWStreamHandoff::IsFinished(m_WebStream);
    return IsDownloadingDone();
}

void WWW::CallWhenDone(CallWhenDoneFunction* callback, Object* object, void* userData, CleanupFunction* cleanup)
{
    WWWDelayCall* record = new WWWDelayCall{this, callback, object, userData, cleanup};
    // Taken before the call is scheduled, so the request outlives a holder that releases it during
    // the wait. WWWDelayCall::Cleanup gives it back.
    Retain();
    CallDelayed(&WWWDelayCallCallback, PPtr<Object>(object), 0.0f, record, -1.0f, &WWWDelayCall::Cleanup,
                kWWWDelayCallMode);
}

// The returned text belongs to m_CachedError and is valid until that string changes. A stream's
// error is composed with the URL once and then served from the cache.
const char* WWW::GetCachedErrorString()
{
    if (!m_CachedError.empty())
        return m_CachedError.c_str();
    if (m_WebStream != nullptr)
    {
        const std::string streamError = WWWStreamHandoff::GetError(m_WebStream);
        if (!streamError.empty())
        {
            m_CachedError = streamError + " URL: " + GetUrl();
            return m_CachedError.c_str();
        }
    }
    return nullptr;
}

bool WWW::IsCached() const
{
    if (m_WebStream != nullptr)
        return WWWStreamHandoff::HasCacheURL(m_WebStream);
    return m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // Kept even without a stream, because a stream made later receives this value.
    m_ThreadPriority = priority;
    if (m_WebStream != nullptr)
        WWWStreamHandoff::SetThreadPriority(m_WebStream, priority);
}

// Called as bytes arrive and once more at the end. It first decides whether the download is a
// container, then passes on the bytes the stream has not seen yet.
void WWW::FeedVexelWebStreamBase(bool finished)
{
    if (!m_StreamClassified)
    {
        LockPartialData();
        // An incomplete header leaves m_StreamClassified false, so the next call parses again from
        // the first byte with more data. The other two results settle the question for good.
        const WWWStreamHandoff::HeaderState state =
            WWWStreamHandoff::ParseStreamHeader(GetPartialData(), GetPartialSize());
        UnlockPartialData();
        if (state == WWWStreamHandoff::kNotAContainer)
            m_StreamClassified = true;
        else if (state == WWWStreamHandoff::kHeaderComplete)
        {
            // An uncached request passes no URL and version 0, but the expected checksum is passed
            // either way.
            VexelWebStream* stream = m_Cached ? WWWStreamHandoff::CreateStream(GetUrl(), m_CacheVersion, m_ExpectedCrc)
                                              : WWWStreamHandoff::CreateStream(nullptr, 0, m_ExpectedCrc);
            m_StreamClassified = true;
            if (stream != nullptr)
            {
                m_WebStream = stream;
                WWWStreamHandoff::SetThreadPriority(stream, m_ThreadPriority);
                WWWStreamHandoff::Retain(stream);
            }
        }
    }
    if (m_WebStream != nullptr)
    {
        LockPartialData();
        // The size is read under the lock, together with the bytes. If 100 bytes were fed and 250
        // are present, 150 go out from offset 100. The first feed starts at 0, so the stream also
        // gets the header. If nothing new came, an empty feed still reports the end.
        const int size = GetPartialSize();
        if (size > m_BytesFed)
            WWWStreamHandoff::FeedDownloadData(m_WebStream, GetPartialData() + m_BytesFed, size - m_BytesFed, finished);
        else if (finished)
            WWWStreamHandoff::FeedDownloadData(m_WebStream, nullptr, 0, true);
        m_BytesFed = size;
        UnlockPartialData();
    }
}

int WWW::GetEstimatedDownloadSizeBase() const
{
    return m_WebStream != nullptr ? WWWStreamHandoff::GetFileSize(m_WebStream) : 0;
}

double CalculateEta(int received, int expected, double startTime)
{
    // The floor of a tenth of a second keeps the first reports from giving a huge rate. For
    // example, 500 of 2000 bytes after 2 seconds is 250 per second, so the remaining 1500 take 6
    // seconds. Receiving more than expected counts as nothing remaining.
    double elapsed = GetTimeSinceStartup() - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = double(received) / elapsed;
    int remaining = expected - received;
    if (remaining < 0)
        remaining = 0;
    return double(remaining) / rate;
}
