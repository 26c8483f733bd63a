// Video and camera without a decoder or a camera (see VideoCapture.h).
#include "Classes/Vexel/VideoCapture.h"

#include <cassert>
#include <cstdlib>

#include "Classes/IPlayerLayer.h"
#include "Runtime/Misc/Player.h"

namespace
{
// Answers the video and camera calls with fixed results for a host that has neither: loading
// fails, handles are null and sizes are 0. Starting a full-screen movie pauses the engine and
// resumes it within the same call. Only the rotation and preset functions at the end of the camera
// part work out a result from their input.
bool gMoviePlaying = false;
}

bool VideoPlayer::CanPlayToTexture(const std::string& url) { return url.rfind("file:", 0) == 0; }

bool VideoPlayer::loadVideo(const std::string&) { return false; }

bool VideoPlayer::playToTexture() { return m_PlayerReady; }

bool VideoPlayer::setAudioVolume(float) { return m_PlayerReady; }

MoviePlayerContext* MoviePlayerContext::initAndPlay(const std::string&)
{
    // The start pauses the engine; with no movie view to show, the movie
    // ends at once and the engine is given back, so that it does not stay
    // paused until the application is deactivated.
    gMoviePlaying = true;
    // The flag is up during the pause, so code that runs inside it and asks isPlaying() hears
    // true. It is down again before the engine resumes.
    SetPlayerPause(kPlayerPaused);
    gMoviePlaying = false;
    PlayerLayer().VexelPause(false);
    // Null is the normal answer here, so a caller must not use the result as a context.
    return nullptr;
}

void MoviePlayerContext::stop() { gMoviePlaying = false; }
bool MoviePlayerContext::isPlaying() { return gMoviePlaying; }
MoviePlayerContext* MoviePlayerContext::currentPlayingContext() { return nullptr; }

extern "C" void VexelStopVideoIfPlaying()
{
    if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
        context->stop();
}

extern "C" void VexelEnumVideoCaptureDevices(void*, VideoCaptureDeviceCallback) {}

extern "C" void* VexelInitCameraCapture(int, int, int, int, void*) { return nullptr; }
extern "C" void VexelStartCameraCapture(void*) {}
extern "C" void VexelPauseCameraCapture(void*) {}
extern "C" void VexelStopCameraCapture(void*) {}

extern "C" void VexelCameraCaptureExtents(void*, int* width, int* height)
{
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
}

extern "C" void VexelCameraCaptureReadToMemory(void*, void*, int, int) {}

// Orientation 1 with the back camera gives 90.
extern "C" int VexelCameraCaptureVideoRotationDeg(void*) { return CameraVideoRotation(1, false); }

extern "C" bool VexelCameraCaptureVerticallyMirrored(void*) { return false; }

extern "C" int VexelGetAVCapturePermission(int mediaKind)
{
    if (mediaKind != 1 && mediaKind != 2)
        return 2;
    // No capture device exists to ask: the answer is not yet determined.
    return 0;
}

int CameraVideoRotation(int contentOrientation, bool frontFacing)
{
    // The camera's side matters only for orientations 3 and 4, where front and back differ by 180
    // degrees. Any other number stops a build with asserts and gives 0 in one without.
    switch (contentOrientation)
    {
        case 1: return 90;
        case 2: return 270;
        case 3: return frontFacing ? 180 : 0;
        case 4: return frontFacing ? 0 : 180;
        default: assert(false && "bad content orientation"); return 0;
    }
}

int PickPresetWidth(int requestedWidth, const bool canSet[4])
{
    const int widths[4] = {352, 640, 1280, 1920};
    int best = -1;
    // The far-off start lets the first width the device can set win for any ordinary request.
    int bestWidth = -10000;
    for (int i = 0; i < 4; ++i)
        if (std::abs(requestedWidth - widths[i]) < std::abs(requestedWidth - bestWidth) && canSet[i])
        {
            best = i;
            bestWidth = widths[i];
        }
    return best < 0 ? -1 : widths[best];
}

bool CanUseCVTextureCache() { return false; }

void* CreateCVTextureCache() { return nullptr; }

// The whole struct is reset first, so whatever it held before is overwritten, not released.
void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    sampling->cvTextureCache = CreateCVTextureCache();
}

// Clearing the fields is enough, because no cache or texture was made that would need releasing.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvTextureCache = nullptr;
    sampling->glTex[0] = sampling->glTex[1] = 0;
}

NativeTextureHandle CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const VideoSampleBuffer& buffer,
                                                 unsigned long* width, unsigned long* height)
{
    // Either size pointer may be null when the caller does not want that value.
    if (width != nullptr)
        *width = buffer.width;
    if (height != nullptr)
        *height = buffer.height;
    // Without a cache no texture is made for the frame.
    sampling->cvTextureCacheTexture = nullptr;
    return 0;
}

NativeTextureHandle CMVideoSampling_LastSampledTexture(const CMVideoSampling*) { return 0; }
