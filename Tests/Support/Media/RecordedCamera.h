// Cameras of recorded frames behind the media kit's capture interface:
// each has a name, a facing, the modes it offers, and frames it plays back
// in turn (round and round) to the reader of the next frame. What was
// asked of it (its mode and rate, starts and stops) is kept for the test,
// and it can be told to refuse a mode or to fail after some frames, as a
// camera that is unplugged does.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/MediaKit/CaptureDevice.h"

namespace recordedcamera
{
struct Camera
{
    std::string name;
    bool frontFacing = false;
    std::vector<MediaKit::CaptureMode> modes;
    std::vector<MediaKit::RawFrame> frames;
    // Fails after this many frames (negative: never).
    int failAfter = -1;
    bool refuseModes = false;
    // Seconds between two frames.
    double interval = 0.005;
};

// What the tests read back of a camera's use.
struct Use
{
    std::mutex lock;
    MediaKit::CaptureMode mode;
    double frameRate = 0;
    int configures = 0, starts = 0, stops = 0, opens = 0;
    int framesGiven = 0;
    // The frames given so far, read while the camera may still give more.
    int FramesGivenNow()
    {
        std::lock_guard<std::mutex> guard(lock);
        return framesGiven;
    }
};

class Source final : public MediaKit::CaptureSource
{
public:
    explicit Source(std::vector<Camera> cameras);
    std::vector<MediaKit::CaptureDeviceInfo> ListDevices() override;
    std::unique_ptr<MediaKit::CaptureDevice> OpenDevice(int index) override;
    std::string Error() const override { return m_Error; }
    Use& UseOf(int index) { return *m_Uses[size_t(index)]; }

private:
    std::vector<Camera> m_Cameras;
    std::vector<std::unique_ptr<Use>> m_Uses;
    std::string m_Error;
};

// A frame as a camera records it: one flat colour in the layout (YUYV,
// UYVY, NV12, YUV420, RGB24, BGR24 or MJPEG), rows padded to the stride
// when given.
MediaKit::RawFrame Frame(uint32_t layout, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                         int bytesPerLine = 0);
// A motion JPEG frame of one flat colour with its colour planes at half
// the width (4:2:2, as most cameras send them) or at half the width and
// height (4:2:0).
MediaKit::RawFrame JPEGFrame(int width, int height, uint8_t r, uint8_t g, uint8_t b, bool halfHeightColour);
// The usual modes of a camera in a layout at 5 to 30 frames a second.
std::vector<MediaKit::CaptureMode> UsualModes(uint32_t layout);
}  // namespace recordedcamera
