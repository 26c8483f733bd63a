// Cameras as the media kit sees them: a source lists the cameras it has
// and opens one; an open camera tells the modes it can deliver (a pixel
// layout, a size and the frame rates it can run at), is set to one of
// them, and then delivers raw frames, one at a time, to whoever waits for
// the next. The kernel's capture interface is one source
// (V4L2Capture.h); tests put a camera of recorded frames behind the same
// interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MediaKit
{
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// The pixel layouts a camera frame may come in that the kit converts (the
// capture interface's four-character codes).
namespace CaptureLayout
{
constexpr uint32_t kYUYV = FourCC('Y', 'U', 'Y', 'V');
constexpr uint32_t kUYVY = FourCC('U', 'Y', 'V', 'Y');
constexpr uint32_t kNV12 = FourCC('N', 'V', '1', '2');
constexpr uint32_t kYUV420 = FourCC('Y', 'U', '1', '2');
constexpr uint32_t kRGB24 = FourCC('R', 'G', 'B', '3');
constexpr uint32_t kBGR24 = FourCC('B', 'G', 'R', '3');
constexpr uint32_t kMJPEG = FourCC('M', 'J', 'P', 'G');
}  // namespace CaptureLayout

// A rate range of a mode, in frames per second (a fixed rate has its
// minimum equal to its maximum).
struct FrameRateRange
{
    double minFrameRate = 0;
    double maxFrameRate = 0;
};

struct CaptureMode
{
    uint32_t layout = 0;
    int width = 0;
    int height = 0;
    std::vector<FrameRateRange> rates;
};

// One frame as the camera gave it: bytesPerLine is the stride of the
// first plane (0 for a compressed frame).
struct RawFrame
{
    uint32_t layout = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    std::vector<uint8_t> bytes;
};

class CaptureDevice
{
public:
    virtual ~CaptureDevice() = default;
    // The modes in a layout the kit converts, in the camera's order.
    virtual std::vector<CaptureMode> Modes() = 0;
    // Sets the mode and the rate; false with Error() when the camera
    // refuses or answers with another size or layout.
    virtual bool Configure(const CaptureMode& mode, double frameRate) = 0;
    virtual bool StartStreaming() = 0;
    virtual void StopStreaming() = 0;
    // The next frame, waiting at most timeoutSeconds: false when none came
    // in time (Error() empty) or the camera failed (Error() says why).
    virtual bool NextFrame(RawFrame& frame, double timeoutSeconds) = 0;
    virtual std::string Error() const = 0;
};

struct CaptureDeviceInfo
{
    std::string name;
    bool frontFacing = false;
};

class CaptureSource
{
public:
    virtual ~CaptureSource() = default;
    // The cameras there are now, in a stable order.
    virtual std::vector<CaptureDeviceInfo> ListDevices() = 0;
    // The camera at that index of the latest list, or null (Error()).
    virtual std::unique_ptr<CaptureDevice> OpenDevice(int index) = 0;
    virtual std::string Error() const = 0;
};
}  // namespace MediaKit
