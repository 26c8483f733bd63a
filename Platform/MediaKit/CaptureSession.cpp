// A camera's frames taken and converted on a thread of their own (see
// CaptureSession.h).
#include "Platform/MediaKit/CaptureSession.h"

#include <chrono>

#include "Platform/MediaKit/CaptureConversion.h"

namespace MediaKit
{
// Runs a camera on a worker thread and keeps just its newest converted picture for a reader. Start
// begins streaming and launches Run, which converts outside the lock and swaps each result into
// m_Newest under m_Lock; TakeNewestFrame swaps it out again. Start, Pause and Configure use
// m_Thread without the lock, so they belong to one controlling thread.
CaptureSession::CaptureSession(std::unique_ptr<CaptureDevice> device) : m_Device(std::move(device)) {}

CaptureSession::~CaptureSession() { Pause(); }

bool CaptureSession::Configure(const CaptureMode& mode, double frameRate)
{
    // The worker must be off the device before its mode changes; streaming is not resumed
    // afterwards.
    Pause();
    return m_Device->Configure(mode, frameRate);
}

bool CaptureSession::Start()
{
    // A worker that ended on a camera error stays joinable until Pause, so a restart needs Pause
    // first.
    if (m_Thread.joinable())
        return true;
    if (!m_Device->StartStreaming())
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Error = m_Device->Error();
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Error.clear();
    }
    m_Stop = false;
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void CaptureSession::Pause()
{
    if (m_Thread.joinable())
    {
        m_Stop = true;
        // Joined before StopStreaming, so the worker is never inside NextFrame while streaming
        // stops.
        m_Thread.join();
    }
    m_Device->StopStreaming();
}

void CaptureSession::Run()
{
    CaptureConverter converter;
    RawFrame raw;
    std::vector<uint8_t> converted;
    while (!m_Stop.load())
    {
        // Short waits: a pause is never held up for long.
        if (!m_Device->NextFrame(raw, 0.1))
        {
            const std::string error = m_Device->Error();
            if (error.empty())
                continue;
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Error = error;
            m_Changed.notify_all();
            return;
        }
        std::string why;
        if (!converter.Convert(raw, converted, why))
        {
            ++m_Skipped;
            continue;
        }
        std::lock_guard<std::mutex> guard(m_Lock);
        // The swap hands the previous buffer back for the next conversion to reuse.
        m_Newest.swap(converted);
        m_Width = raw.width;
        m_Height = raw.height;
        m_HasNew = true;
        m_Changed.notify_all();
    }
}

bool CaptureSession::TakeNewestFrame(std::vector<uint8_t>& bgra, int& width, int& height)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_HasNew)
        return false;
    bgra.swap(m_Newest);
    width = m_Width;
    height = m_Height;
    m_HasNew = false;
    return true;
}

bool CaptureSession::WaitForFrame(double timeoutSeconds)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    // A camera error also ends the wait, but the result is true only with a frame to take.
    return m_Changed.wait_for(guard, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return m_HasNew || !m_Error.empty(); }) &&
           m_HasNew;
}

std::string CaptureSession::Error() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Error;
}
}  // namespace MediaKit
