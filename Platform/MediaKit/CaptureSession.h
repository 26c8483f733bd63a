// A running camera: one thread of the session's own takes the camera's
// frames as they come and converts them to BGRA; the newest waits for its
// reader, and a frame the reader did not take in time is replaced by the
// next one (late frames are dropped, never queued). A damaged frame is
// skipped; a camera that fails ends the session with its error.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/MediaKit/CaptureDevice.h"

namespace MediaKit
{
class CaptureSession
{
public:
    explicit CaptureSession(std::unique_ptr<CaptureDevice> device);
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    CaptureDevice& Device() { return *m_Device; }
    // While stopped: the camera's mode and rate.
    bool Configure(const CaptureMode& mode, double frameRate);
    // Streams and starts the thread; false with Error().
    bool Start();
    // Stops the thread and the streaming; the mode and the last frame
    // stay for the next start.
    void Pause();
    bool IsRunning() const { return m_Thread.joinable(); }

    // The newest frame since the last take, swapped into bgra (width ×
    // height BGRA pixels, rows top first); false when none came since.
    bool TakeNewestFrame(std::vector<uint8_t>& bgra, int& width, int& height);
    // Waits for a frame to take at most timeoutSeconds (tests, probes).
    bool WaitForFrame(double timeoutSeconds);
    // The camera's failure, empty while there is none.
    std::string Error() const;
    // Frames skipped as damaged so far.
    int SkippedFrames() const { return m_Skipped.load(); }

private:
    void Run();

    std::unique_ptr<CaptureDevice> m_Device;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Skipped{0};
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<uint8_t> m_Newest;
    int m_Width = 0, m_Height = 0;
    bool m_HasNew = false;
    std::string m_Error;
};
}  // namespace MediaKit
