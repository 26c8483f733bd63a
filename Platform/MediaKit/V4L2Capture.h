// The kernel's video capture interface as a capture source: the capture
// devices under /dev (video0 to video63) that capture single-planar video
// and stream it, named by their card name; a camera faces the user when
// its orientation control says it is on the front. An open camera lists
// its modes from the kernel's format, size and frame-interval lists, is
// set with the format and stream-parameter requests, and streams through
// memory-mapped buffers.
#pragma once

#include <string>

#include "Platform/MediaKit/CaptureDevice.h"

namespace MediaKit
{
class V4L2Source final : public CaptureSource
{
public:
    // devicePattern: printf pattern of the device paths, numbered 0 to 63.
    explicit V4L2Source(std::string devicePattern = "/dev/video%d");

    std::vector<CaptureDeviceInfo> ListDevices() override;
    std::unique_ptr<CaptureDevice> OpenDevice(int index) override;
    std::string Error() const override { return m_Error; }

private:
    std::string m_Pattern;
    std::vector<std::string> m_Paths;  // of the latest list
    std::string m_Error;
};
}  // namespace MediaKit
