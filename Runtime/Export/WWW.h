// WWW: the engine's web request. An abstract, reference-counted request
// whose one concrete kind here is the platform request (iPhoneWWW); the
// base holds what every kind shares: creation with the engine's version
// header, the count that lets several holders share one request, the done
// test, resuming a waiter once the request is done, and the hand-over of
// the bytes to a web stream when the download starts with a streamed
// bundle container.
//
// Everything but Retain and Release runs on the main thread; the count is
// atomic because the script runtime's finalizer thread may drop the script
// object's reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"

class AudioClip;
class VexelWebStream;

class WWW
{
public:
    typedef std::map<std::string, std::string> HeaderMap;
    typedef void CallWhenDoneFunction(Object* object, void* userData);
    typedef void CleanupFunction(void* userData);

    // The header the engine adds to every request whose URL begins with
    // "http" (case-sensitive).
    static constexpr const char* kVersionHeader = "X-Vexel-Version";

    // Starts the transfer and returns the request with one reference. The
    // flag is ignored on this platform.
    static WWW* Create(const char* url, const char* postData, int postLength, const HeaderMap& headers, bool flag,
                       bool cached = false, int cacheVersion = 0, uint32_t crc = 0);

    void Retain();
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    bool IsDone() const;
    // The audio clip made from this request, held without a reference: the
    // clip sets it when it is made and clears it when it goes.
    void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }
    AudioClip* GetAudioClip() const { return m_AudioClip; }
    // Calls callback(object, userData) once the request is done, from the
    // first delayed-call pass after the script update of a later frame;
    // cleanup(userData) runs when the wait ends for any reason.
    void CallWhenDone(CallWhenDoneFunction* callback, Object* object, void* userData, CleanupFunction* cleanup);
    const char* GetCachedErrorString();

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() const = 0;
    virtual int GetSize() = 0;
    virtual int GetPartialSize() const = 0;
    virtual double GetETA() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    virtual const char* GetError() { return GetCachedErrorString(); }
    virtual void SetError(const std::string& error) { m_CachedError = error; }
    virtual const char* GetUrl() const = 0;
    virtual std::string GetResponseHeaders() { return m_ResponseHeaders; }
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;
    virtual int GetSecurityPolicy() const { return 1; }
    virtual int GetType() const = 0;
    virtual VexelWebStream* GetVexelWebStream() const { return m_WebStream; }
    virtual bool IsCached() const;
    virtual void SetThreadPriority(int priority);
    virtual ~WWW();
    virtual bool IsDownloadingDone() const = 0;
    virtual void FeedVexelWebStream(bool finished) = 0;
    virtual int GetEstimatedDownloadSize() const = 0;

protected:
    WWW(bool cached, int cacheVersion, uint32_t crc);

    // The shared bodies the platform request's overrides call.
    void FeedVexelWebStreamBase(bool finished);
    int GetEstimatedDownloadSizeBase() const;

    VexelWebStream* m_WebStream = nullptr;
    bool m_StreamClassified = false;
    int m_BytesFed = 0;
    AudioClip* m_AudioClip = nullptr;
    bool m_Cached;
    int m_CacheVersion;
    uint32_t m_ExpectedCrc;
    std::string m_CachedError;
    int m_ThreadPriority = 2;
    std::string m_ResponseHeaders;

private:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    std::atomic<int> m_RefCount{1};
};

// The poll that CallWhenDone schedules on its object; stopping every
// coroutine of a behaviour cancels it with the coroutines' own calls.
void WWWDelayCallCallback(Object* object, void* userData);

// Seconds left at the rate seen since startTime (seconds since start-up);
// not finite while nothing has arrived.
double CalculateEta(int received, int expected, double startTime);
