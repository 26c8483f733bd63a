// Cameras over the kernel's video capture interface (see V4L2Capture.h).
#include "Platform/MediaKit/V4L2Capture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/MediaKit/CaptureConversion.h"

namespace MediaKit
{
namespace
{
// Finds the usable camera nodes among numbered paths and streams frames from one of them. Listing
// opens each node briefly and remembers the paths that qualify; opening takes an index into that
// latest list and hands the descriptor to a device object, which closes it at its end. A device
// has to be configured before it streams and has to stream before it gives frames, each copied out
// of a mapped kernel buffer that then goes back to the driver. Requests to the kernel pass through
// one helper that repeats a call cut short by a signal.
int Request(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// Reads errno, so it has to be called before a clean-up call such as close can change it.
std::string SystemError(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

// The capabilities of the node itself when the driver tells them apart.
uint32_t NodeCapabilities(const v4l2_capability& capability)
{
    // One device can have several nodes, and capabilities covers them all together, so a node that
    // gives no video could pass for a camera by it. It is the only answer when device_caps is not
    // filled in.
    return (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
}

// Also leaves the answer in capability, from which ListDevices takes the card name. Streaming is
// required because frames are taken only through mapped buffers.
bool CapturesVideo(int fd, v4l2_capability& capability)
{
    std::memset(&capability, 0, sizeof(capability));
    if (Request(fd, VIDIOC_QUERYCAP, &capability) < 0)
        return false;
    const uint32_t caps = NodeCapabilities(capability);
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::string CardName(const v4l2_capability& capability)
{
    const char* card = reinterpret_cast<const char*>(capability.card);
    // The card name is a fixed array, so the search for its end stops at the array's size.
    return std::string(card, strnlen(card, sizeof(capability.card)));
}

bool FacesTheUser(int fd)
{
    v4l2_control control{};
    control.id = V4L2_CID_CAMERA_ORIENTATION;
    // A camera without this control fails the request and so counts as not facing the user.
    return Request(fd, VIDIOC_G_CTRL, &control) == 0 && control.value == V4L2_CAMERA_ORIENTATION_FRONT;
}

std::vector<uint32_t> ConvertibleLayouts(int fd)
{
    std::vector<uint32_t> layouts;
    // The driver ends the list by refusing the first index past it; the bound ends the loop even
    // if it never refuses.
    for (uint32_t index = 0; index < 64; ++index)
    {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Request(fd, VIDIOC_ENUM_FMT, &description) < 0)
            break;
        if (CaptureConverter::IsConvertible(description.pixelformat))
            layouts.push_back(description.pixelformat);
    }
    return layouts;
}

double RateOf(const v4l2_fract& interval)
{
    // An interval of 1/30 s gives 30 and one of 1001/30000 s about 29.97. A zero numerator gives
    // 0, which RatesOf leaves out.
    return interval.numerator > 0 ? double(interval.denominator) / double(interval.numerator) : 0;
}

// The result is empty when the driver lists no intervals; Modes still offers the size then.
std::vector<FrameRateRange> RatesOf(int fd, uint32_t layout, int width, int height)
{
    std::vector<FrameRateRange> rates;
    for (uint32_t index = 0; index < 64; ++index)
    {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = layout;
        interval.width = uint32_t(width);
        interval.height = uint32_t(height);
        if (Request(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0)
            break;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE)
        {
            const double rate = RateOf(interval.discrete);
            if (rate > 0 && std::isfinite(rate))
                rates.push_back({rate, rate});
        }
        else
        {
            // A span of intervals: the longest is the lowest rate.
            const double low = RateOf(interval.stepwise.max), high = RateOf(interval.stepwise.min);
            if (low > 0 && high >= low && std::isfinite(high))
                rates.push_back({low, high});
            // A span is described whole by one entry, so there is no next index to ask for.
            break;
        }
    }
    return rates;
}

// The sizes a camera offers: each listed one, or, for a span of sizes,
// the usual ones the span holds and its largest.
std::vector<std::pair<int, int>> SizesOf(int fd, uint32_t layout)
{
    std::vector<std::pair<int, int>> sizes;
    for (uint32_t index = 0; index < 256; ++index)
    {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = layout;
        if (Request(fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0)
            break;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
        {
            sizes.emplace_back(int(size.discrete.width), int(size.discrete.height));
            continue;
        }
        const v4l2_frmsize_stepwise& span = size.stepwise;
        // A step of 0 would make the remainders below divide by zero.
        const uint32_t stepX = std::max(1u, span.step_width), stepY = std::max(1u, span.step_height);
        const std::pair<uint32_t, uint32_t> usual[] = {{352, 288}, {640, 480}, {1280, 720}, {1920, 1080}};
        // A usual size must lie within the limits and a whole number of steps from the minimum.
        // With a minimum of 32 × 32 and steps of 16, 640 × 480 is taken (608 and 448 are multiples
        // of 16) and 1920 × 1080 is not (1048 is none).
        for (const auto& [w, h] : usual)
            if (w >= span.min_width && w <= span.max_width && h >= span.min_height && h <= span.max_height &&
                (w - span.min_width) % stepX == 0 && (h - span.min_height) % stepY == 0)
                sizes.emplace_back(int(w), int(h));
        sizes.emplace_back(int(span.max_width), int(span.max_height));
        break;
    }
    // A driver's number too big for an int turned negative in the casts above, so it is dropped
    // here as well.
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(),
                               [](const std::pair<int, int>& s) {
                                   return s.first <= 0 || s.second <= 0 || s.first > kMaxCaptureSide ||
                                          s.second > kMaxCaptureSide;
                               }),
                sizes.end());
    return sizes;
}

// Owns the descriptor from construction on, and the mapped buffers until streaming stops. A
// successful Configure is what clears the error, so a false from NextFrame alone does not tell a
// failure from a frame that has not come.
class V4L2Device final : public CaptureDevice
{
public:
    V4L2Device(int fd, std::string path) : m_Fd(fd), m_Path(std::move(path)) {}
    ~V4L2Device() override
    {
        // Stopping and unmapping still make requests on the descriptor, so it is closed last.
        StopStreaming();
        close(m_Fd);
    }

    std::vector<CaptureMode> Modes() override
    {
        std::vector<CaptureMode> modes;
        // A size offered in two layouts gives two modes, each with its own rates.
        for (uint32_t layout : ConvertibleLayouts(m_Fd))
            for (const auto& [width, height] : SizesOf(m_Fd, layout))
                modes.push_back({layout, width, height, RatesOf(m_Fd, layout, width, height)});
        return modes;
    }

    bool Configure(const CaptureMode& mode, double frameRate) override
    {
        // Drivers refuse a new format while buffers are allocated, so these have to go first.
        StopStreaming();
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = uint32_t(std::max(mode.width, 0));
        format.fmt.pix.height = uint32_t(std::max(mode.height, 0));
        format.fmt.pix.pixelformat = mode.layout;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        if (Request(m_Fd, VIDIOC_S_FMT, &format) < 0)
            return Fail(SystemError("the camera refuses the mode"));
        const v4l2_pix_format& set = format.fmt.pix;
        // The driver may accept the request and put its nearest mode in the answer: 640 × 480 for
        // a wanted 1280 × 720 counts as a failure here.
        if (int(set.width) != mode.width || int(set.height) != mode.height || set.pixelformat != mode.layout)
            return Fail("the camera answers with another mode");
        // The lines must fit into the frame size stated: 1280 bytes a line at 480 lines need
        // 614400. The product is made in 64 bits so that it cannot wrap. Compressed frames have no
        // fixed line length and are held only to the upper limit.
        if (set.sizeimage == 0 || set.sizeimage > (64u << 20) ||
            (mode.layout != CaptureLayout::kMJPEG && uint64_t(set.bytesperline) * set.height > set.sizeimage))
            return Fail("the camera answers with impossible frame sizes");
        m_Layout = set.pixelformat;
        m_Width = int(set.width);
        m_Height = int(set.height);
        m_BytesPerLine = mode.layout == CaptureLayout::kMJPEG ? 0 : int(set.bytesperline);

        v4l2_streamparm parameters{};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (frameRate > 0 && std::isfinite(frameRate) && Request(m_Fd, VIDIOC_G_PARM, &parameters) == 0 &&
            (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME))
        {
            parameters.parm.capture.timeperframe.numerator = 1000;
            // The interval keeps three decimals of the rate: 29.97 becomes 1000/29970 s.
            parameters.parm.capture.timeperframe.denominator = uint32_t(std::lround(frameRate * 1000));
            // A camera that keeps its own rate still captures.
            Request(m_Fd, VIDIOC_S_PARM, &parameters);
        }
        m_Error.clear();
        return true;
    }

    bool StartStreaming() override
    {
        if (m_Streaming)
            return true;
        if (m_Width == 0)
            return Fail("the camera is not set to a mode");
        v4l2_requestbuffers request{};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (Request(m_Fd, VIDIOC_REQBUFS, &request) < 0 || request.count == 0)
            return Fail(SystemError("the camera gives no buffers"));
        // The driver may grant more or fewer buffers than asked for and writes the number back, so
        // the loop goes by its answer.
        for (uint32_t i = 0; i < request.count; ++i)
        {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (Request(m_Fd, VIDIOC_QUERYBUF, &buffer) < 0)
                return FailStreaming(SystemError("the camera's buffer cannot be found"));
            void* memory = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, buffer.m.offset);
            if (memory == MAP_FAILED)
                return FailStreaming(SystemError("the camera's buffer cannot be mapped"));
            // Noted before it is queued, so that a failure in the next request still finds the
            // mapping and releases it.
            m_Buffers.push_back({memory, buffer.length});
            if (Request(m_Fd, VIDIOC_QBUF, &buffer) < 0)
                return FailStreaming(SystemError("the camera's buffer cannot be queued"));
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Request(m_Fd, VIDIOC_STREAMON, &type) < 0)
            return FailStreaming(SystemError("the camera does not start"));
        m_Streaming = true;
        return true;
    }

    void StopStreaming() override
    {
        if (m_Streaming)
        {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            Request(m_Fd, VIDIOC_STREAMOFF, &type);
            m_Streaming = false;
        }
        // Done even when nothing streams, because StartStreaming can fail with some buffers
        // already mapped.
        ReleaseBuffers();
    }

    bool NextFrame(RawFrame& frame, double timeoutSeconds) override
    {
        if (!m_Streaming)
            return Fail("the camera is not streaming");
        pollfd waiting{m_Fd, POLLIN, 0};
        // A negative timeout becomes 0, since poll would take it as a wait without end.
        const int ready = poll(&waiting, 1, int(std::max(0.0, timeoutSeconds) * 1000));
        if (ready < 0 && errno != EINTR)
            return Fail(SystemError("the camera cannot be waited for"));
        // A timeout and a wait interrupted by a signal both mean no frame yet, and set no error.
        if (ready <= 0)
            return false;
        if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL))
            return Fail("the camera is gone");
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (Request(m_Fd, VIDIOC_DQBUF, &buffer) < 0)
        {
            // The descriptor does not block, so a frame that is not ready after all is reported
            // this way instead of being waited for.
            if (errno == EAGAIN)
                return false;
            return Fail(SystemError("the camera's frame cannot be taken"));
        }
        // A frame marked damaged, or one that does not fit its mapping, is not copied. Its buffer
        // is queued again all the same, or the driver would run out of buffers.
        const bool usable = buffer.index < m_Buffers.size() && buffer.bytesused <= m_Buffers[buffer.index].length &&
                            !(buffer.flags & V4L2_BUF_FLAG_ERROR);
        if (usable)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(m_Buffers[buffer.index].memory);
            frame.layout = m_Layout;
            frame.width = m_Width;
            frame.height = m_Height;
            frame.bytesPerLine = m_BytesPerLine;
            // Copied, because the driver may overwrite the memory as soon as the buffer is queued
            // again.
            frame.bytes.assign(bytes, bytes + buffer.bytesused);
        }
        if (Request(m_Fd, VIDIOC_QBUF, &buffer) < 0)
            return Fail(SystemError("the camera's buffer cannot be queued again"));
        return usable;
    }

    std::string Error() const override { return m_Error; }

private:
    struct Mapped
    {
        void* memory;
        size_t length;
    };

    bool Fail(const std::string& why)
    {
        m_Error = "The camera '" + m_Path + "' fails: " + why + ".";
        return false;
    }
    bool FailStreaming(const std::string& why)
    {
        Fail(why);
        StopStreaming();
        return false;
    }
    void ReleaseBuffers()
    {
        for (const Mapped& mapped : m_Buffers)
            munmap(mapped.memory, mapped.length);
        if (!m_Buffers.empty())
        {
            // A count of 0 frees the driver's buffers, which it may refuse while they are mapped;
            // hence the unmapping first.
            v4l2_requestbuffers none{};
            none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            none.memory = V4L2_MEMORY_MMAP;
            Request(m_Fd, VIDIOC_REQBUFS, &none);
        }
        m_Buffers.clear();
    }

    int m_Fd;
    std::string m_Path;
    std::string m_Error;
    std::vector<Mapped> m_Buffers;
    bool m_Streaming = false;
    uint32_t m_Layout = 0;
    int m_Width = 0, m_Height = 0, m_BytesPerLine = 0;
};
}  // namespace

V4L2Source::V4L2Source(std::string devicePattern) : m_Pattern(std::move(devicePattern)) {}

// Fills the result and m_Paths in step, leaving out numbers without a usable camera: if only
// video0 and video2 qualify, index 1 means video2. A new list therefore can change what an index
// stands for.
std::vector<CaptureDeviceInfo> V4L2Source::ListDevices()
{
    std::vector<CaptureDeviceInfo> devices;
    m_Paths.clear();
    for (int n = 0; n < 64; ++n)
    {
        char path[256];
        std::snprintf(path, sizeof(path), m_Pattern.c_str(), n);
        const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability capability;
        if (CapturesVideo(fd, capability) && !ConvertibleLayouts(fd).empty())
        {
            devices.push_back({CardName(capability), FacesTheUser(fd)});
            m_Paths.push_back(path);
        }
        close(fd);
    }
    return devices;
}

std::unique_ptr<CaptureDevice> V4L2Source::OpenDevice(int index)
{
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        m_Error = "No camera is listed at " + std::to_string(index) + ".";
        return nullptr;
    }
    const std::string& path = m_Paths[size_t(index)];
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    v4l2_capability capability;
    // The node is asked again, since another device may have taken the path after the list was
    // made.
    if (fd < 0 || !CapturesVideo(fd, capability))
    {
        m_Error = SystemError("The camera '" + path + "' cannot be opened");
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    m_Error.clear();
    return std::make_unique<V4L2Device>(fd, path);
}
}  // namespace MediaKit
