// Camera capture for the engine (see CameraCapture.h): the preset and
// frame-rate choices, the controller over a media-kit session, and the C
// functions.
#include "Classes/Vexel/CameraCapture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Classes/IPlayerLayer.h"
#include "Classes/ShellEntryPoints.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/MediaKit/V4L2Capture.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Opens cameras for the engine and turns their frames into native textures. VexelInitCameraCapture
// builds a controller, which picks a mode and rate and configures a capture session; start then
// runs the session and a display link whose ticks pull the newest frame through DeliverNewestFrame
// and captureOutput to the player layer. The engine holds the controller as an opaque pointer
// until VexelStopCameraCapture deletes it. The frame size and the sampling record are written by
// captureOutput and read by the size, copy and mirroring queries.
MediaKit::CaptureSource* gSource = nullptr;

// The session presets in table order: the width each is chosen by, and
// its height.
const int kPresetWidths[4] = {352, 640, 1280, 1920};
const int kPresetHeights[4] = {288, 480, 720, 1080};
}  // namespace

// The pointer is kept without ownership, so a source set here has to outlive every capture that
// uses it.
void SetCameraCaptureSource(MediaKit::CaptureSource* source) { gSource = source; }

MediaKit::CaptureSource& CameraCaptureSource()
{
    if (gSource != nullptr)
        return *gSource;
    // Built by the first call that finds no source set, and kept until the process ends.
    static MediaKit::V4L2Source kernel;
    return kernel;
}

// The camera's side matters only for orientations 3 and 4, where front and back differ by half a
// turn: orientation 3 gives 180 for the front camera and 0 for the back one.
int CameraVideoRotation(int contentOrientation, bool frontFacing)
{
    switch (contentOrientation)
    {
        case 1: return 90;
        case 2: return 270;
        case 3: return frontFacing ? 180 : 0;
        case 4: return frontFacing ? 0 : 180;
        default: assert(false && "bad content orientation"); return 0;
    }
}

// The strict comparison keeps the earlier, smaller preset on a tie: a request of 496 is 144 away
// from both 352 and 640 and picks 352. The starting width of -10000 only has to lose against real
// presets, which it does for any request above -4824.
int PickPresetWidth(int requestedWidth, const bool canSet[4])
{
    int best = -1;
    long bestWidth = -10000;
    for (int i = 0; i < 4; ++i)
        if (std::labs(long(requestedWidth) - kPresetWidths[i]) < std::labs(long(requestedWidth) - bestWidth) &&
            canSet[i])
        {
            best = i;
            bestWidth = kPresetWidths[i];
        }
    return best < 0 ? -1 : kPresetWidths[best];
}

// The reachable rate is the request clamped into the range. For 30 fps, the ranges 5 to 15 and 60
// to 60 reach 15 and 60, so the distances are 15 and 30 and the first wins. A NaN request is never
// nearer than the starting infinity and gives -1.
int PickFrameRateRange(float fps, const std::vector<MediaKit::FrameRateRange>& ranges)
{
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const MediaKit::FrameRateRange& range = ranges[i];
        double reachable;
        if (range.maxFrameRate < fps)
            reachable = range.maxFrameRate;
        else if (range.minFrameRate < fps)
            reachable = fps;
        else
            reachable = range.minFrameRate;
        const float distance = std::fabs(float(fps - reachable));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

// ---- the controller --------------------------------------------------------------

CameraCaptureController::CameraCaptureController() = default;

// Covers a controller dropped without an explicit stop, such as one whose initCapture failed.
CameraCaptureController::~CameraCaptureController() { stop(); }

// The result points into m_Modes and is good only until that list is replaced or cleared;
// initCapture copies the mode at once.
const MediaKit::CaptureMode* CameraCaptureController::pickPresetFromWidth(int width, int) const
{
    // The session can set a preset when the camera has a mode of its size.
    auto modeOfSize = [this](int w, int h) -> const MediaKit::CaptureMode* {
        for (const MediaKit::CaptureMode& mode : m_Modes)
            if (mode.width == w && mode.height == h)
                return &mode;
        return nullptr;
    };
    bool canSet[4];
    for (int i = 0; i < 4; ++i)
        canSet[i] = modeOfSize(kPresetWidths[i], kPresetHeights[i]) != nullptr;
    // A result of -1 equals no preset width, so the loop below finds nothing and the largest mode
    // is taken instead.
    const int picked = PickPresetWidth(width, canSet);
    for (int i = 0; i < 4; ++i)
        if (kPresetWidths[i] == picked)
            return modeOfSize(kPresetWidths[i], kPresetHeights[i]);
    // The camera's best: its largest mode.
    const MediaKit::CaptureMode* largest = nullptr;
    // Areas are compared in 64 bits so that large sides cannot overflow an int. The first of equal
    // areas stays, and an empty list leaves null.
    for (const MediaKit::CaptureMode& mode : m_Modes)
        if (largest == nullptr || int64_t(mode.width) * mode.height > int64_t(largest->width) * largest->height)
            largest = &mode;
    return largest;
}

// The result points into m_ActiveFormat, so the active format must be set before the call and not
// replaced while the range is in use.
const MediaKit::FrameRateRange* CameraCaptureController::pickFrameRateRange(float fps) const
{
    if (m_ActiveFormat.rates.empty())
    {
        ErrorString("Cannot pick frame rate range");
        return nullptr;
    }
    const int picked = PickFrameRateRange(fps, m_ActiveFormat.rates);
    return picked < 0 ? nullptr : &m_ActiveFormat.rates[size_t(picked)];
}

bool CameraCaptureController::initCapture(int deviceIndex, bool front, int width, int height, float fps)
{
    if (VexelGetAVCapturePermission(1) == 2)
        return false;
    std::unique_ptr<MediaKit::CaptureDevice> device = CameraCaptureSource().OpenDevice(deviceIndex);
    if (!device)
        return false;
    frontFacing = front;
    m_Modes = device->Modes();
    // The preset gives the camera's active format; its rate range follows.
    const MediaKit::CaptureMode* mode = pickPresetFromWidth(width, height);
    if (mode == nullptr)
        return false;
    m_ActiveFormat = *mode;
    // A zero, negative or non-finite request falls back to 30 fps, which also keeps NaN out of the
    // range choice and the clamp.
    const float wanted = std::isfinite(fps) && fps > 0 ? fps : 30.0f;
    // The truncated rate is used only when the mode lists no ranges: 29.97 becomes 29 there, but
    // stays 29.97 within a range of 15 to 30.
    double rate = std::trunc(wanted);
    if (const MediaKit::FrameRateRange* range = pickFrameRateRange(wanted))
        rate = std::clamp(double(wanted), range->minFrameRate, range->maxFrameRate);
    m_FrameRate = rate;
    m_Session = std::make_unique<MediaKit::CaptureSession>(std::move(device));
    if (!m_Session->Configure(m_ActiveFormat, rate))
    {
        m_Session.reset();
        return false;
    }
    // Done only once the session is configured, because stop undoes it only when a session exists.
    CMVideoSampling_Initialize(&_cmVideoSampling);
    // A size of zero marks that no frame has arrived, so the copy function refuses every request
    // until then.
    _width = _height = 0;
    return true;
}

void CameraCaptureController::start()
{
    if (!m_Session)
        return;
    m_Session->Start();
    // The link is made once and only paused afterwards. Its callback holds a bare this pointer, so
    // it must be gone before the controller is.
    if (!m_Frames)
    {
        m_Frames = std::make_unique<DisplayLink>([this] { DeliverNewestFrame(); });
        m_Frames->AddToRunLoop();
    }
    m_Frames->SetPaused(false);
}

// Nothing is released here: the last frame's texture, size and pixels stay available while paused.
void CameraCaptureController::pause()
{
    if (m_Session)
        m_Session->Pause();
    if (m_Frames)
        m_Frames->SetPaused(true);
}

void CameraCaptureController::stop()
{
    // The link goes first, so no tick can reach the session or the sampling record while they are
    // torn down.
    m_Frames.reset();
    // VexelStopCameraCapture calls stop and then deletes the controller, whose destructor calls it
    // again; this check keeps the second call from undoing the sampling twice.
    if (m_Session)
    {
        m_Session->Pause();
        m_Session.reset();
        CMVideoSampling_Uninitialize(&_cmVideoSampling);
    }
    m_Modes.clear();
}

void CameraCaptureController::DeliverNewestFrame()
{
    int width = 0, height = 0;
    // A tick without a new frame ends here, and the engine keeps the texture it was last given.
    if (!m_Session || !m_Session->TakeNewestFrame(m_Pixels, width, height))
        return;
    CVPixelBuffer* image = CVPixelBufferCreateWithPixels(unsigned(width), unsigned(height), std::move(m_Pixels));
    // A moved-from vector has unspecified contents, so it is emptied before the session fills it
    // again.
    m_Pixels.clear();
    if (image == nullptr)
        return;
    CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(image, 0);
    // Each object made here is given back exactly once, including the sample after delivery, or
    // every frame would leak a buffer.
    CVRelease(image);
    captureOutput(sample);
    CVRelease(sample);
}

void CameraCaptureController::captureOutput(CMSampleBuffer* sampleBuffer)
{
    // The texture and the stored size are updated by the same call, so the size queries describe
    // the newest sampled frame.
    const NativeTextureHandle handle = CMVideoSampling_SampleBuffer(&_cmVideoSampling, sampleBuffer, &_width, &_height);
    if (IPlayerLayer* layer = GetIPlayerLayer())
        layer->VexelDidCaptureVideoFrame(intptr_t(handle), _userData);
}

// ---- the C functions ---------------------------------------------------------------

extern "C" void VexelEnumVideoCaptureDevices(void* userData, VideoCaptureDeviceCallback callback)
{
    if (callback == nullptr)
        return;
    // The name pointer belongs to the listed entry; a callback that needs it later has to copy the
    // text.
    for (const MediaKit::CaptureDeviceInfo& device : CameraCaptureSource().ListDevices())
        callback(userData, device.name.c_str(), device.frontFacing ? 1 : 0);
}

extern "C" void* VexelInitCameraCapture(int deviceIndex, int width, int height, int fps, void* userData)
{
    // Listing again makes the index refer to the current list, which also supplies the camera's
    // facing.
    const std::vector<MediaKit::CaptureDeviceInfo> devices = CameraCaptureSource().ListDevices();
    if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size())
        return nullptr;
    auto controller = std::make_unique<CameraCaptureController>();
    if (!controller->initCapture(deviceIndex, devices[size_t(deviceIndex)].frontFacing, width, height, float(fps)))
        return nullptr;
    // Setting this after initCapture is early enough, since frames are delivered only once start
    // has made the link.
    controller->_userData = userData;
    return controller.release();
}

extern "C" void VexelStartCameraCapture(void* capture)
{
    if (capture != nullptr)
        static_cast<CameraCaptureController*>(capture)->start();
}

extern "C" void VexelPauseCameraCapture(void* capture)
{
    if (capture != nullptr)
        static_cast<CameraCaptureController*>(capture)->pause();
}

extern "C" void VexelStopCameraCapture(void* capture)
{
    if (capture == nullptr)
        return;
    CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    controller->stop();
    delete controller;
}

extern "C" void VexelCameraCaptureExtents(void* capture, int* width, int* height)
{
    const CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    if (width != nullptr)
        *width = controller != nullptr ? int(controller->_width) : 0;
    if (height != nullptr)
        *height = controller != nullptr ? int(controller->_height) : 0;
}

extern "C" void VexelCameraCaptureReadToMemory(void* capture, void* destination, int width, int height)
{
    CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    if (controller == nullptr || destination == nullptr)
        return;
    CVPixelBuffer* image = controller->_cmVideoSampling.cvImageBuffer;
    // A size other than the newest frame's is the caller's mistake: nothing
    // is copied rather than rows read past the frame.
    if (image == nullptr || width <= 0 || height <= 0 || static_cast<unsigned long>(width) != controller->_width ||
        static_cast<unsigned long>(height) != controller->_height)
        return;
    const size_t bytesPerRow = CVPixelBufferGetBytesPerRow(image);
    // The destination is tightly packed and must hold width × height × 4 bytes, while the source
    // may have longer rows. At 640 pixels a row copies 2560 bytes.
    const size_t row = size_t(width) * 4;
    CVPixelBufferLockBaseAddress(image, true);
    const uint8_t* source = CVPixelBufferGetBaseAddress(image);
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Rows are written in reverse, turning the top-first buffer bottom-first: with height 480,
    // output row 0 comes from source row 479.
    for (int i = 0; i < height; ++i)
        std::memcpy(out + size_t(i) * row, source + size_t(height - 1 - i) * bytesPerRow, row);
    CVPixelBufferUnlockBaseAddress(image, true);
}

extern "C" int VexelCameraCaptureVideoRotationDeg(void* capture)
{
    const CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    int orientation = VexelCurrentOrientation();
    // Before the game view's first rotation it shows the screen upright.
    if (orientation < 1 || orientation > 4)
        orientation = 1;
    // A null handle counts as a back camera, so it still gets an angle.
    return CameraVideoRotation(orientation, controller != nullptr && controller->frontFacing);
}

extern "C" bool VexelCameraCaptureVerticallyMirrored(void* capture)
{
    const CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    // Before the first frame there is no frame texture to be flipped.
    return controller != nullptr && IsCVTextureFlipped(controller->_cmVideoSampling.cvTextureCacheTexture);
}

extern "C" int VexelGetAVCapturePermission(int mediaKind)
{
    if (mediaKind != 1 && mediaKind != 2)
        return 2;
    // This host asks no one: what the system lets the process open it may
    // use, as a platform without the authorization query answers.
    return 1;
}
