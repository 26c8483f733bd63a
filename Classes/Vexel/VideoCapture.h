// Video and camera on this host: there is no movie decoder, no camera and
// no video texture cache, so every entry point takes the path the
// platform's own would take on a device without them. A movie cannot be
// loaded (loadVideo is false) and a full-screen movie shows nothing and
// gives the engine back at once; no capture device is listed, so no camera
// can be opened; no texture cache can be made, so sampling gives no
// texture while it still reports the frame's size.
#pragma once

#include <cstdint>
#include <string>

typedef uintptr_t NativeTextureHandle;

// The movie player over a URL (6.136's operations, without a decoder).
class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

class VideoPlayer
{
public:
    // Only file URLs could play into a texture.
    static bool CanPlayToTexture(const std::string& url);
    // No asset can be made on this host: false, and the player stays empty.
    bool loadVideo(const std::string& url);
    bool playToTexture();
    NativeTextureHandle curFrameTexture() const { return 0; }
    bool isPlaying() const { return false; }
    bool readyToPlay() const { return m_PlayerReady; }
    bool setAudioVolume(float volume);
    float durationSeconds() const { return 0.0f; }
    void pause() {}
    void resume() {}
    void rewind() {}
    void seekTo(float) {}
    void unloadPlayer() { m_PlayerReady = false; }
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }

private:
    VideoPlayerDelegate* m_Delegate = nullptr;
    bool m_PlayerReady = false;
};

// A full-screen movie: no movie view can be made here, so the engine is
// resumed at once (it was paused by the start) and nothing stays shown.
class MoviePlayerContext
{
public:
    // Starts (and, here, at once finishes) a movie.
    static MoviePlayerContext* initAndPlay(const std::string& url);
    void stop();
    static bool isPlaying();
    static MoviePlayerContext* currentPlayingContext();
};

extern "C"
{
void VexelStopVideoIfPlaying();

// Camera capture: the device list is empty.
typedef void (*VideoCaptureDeviceCallback)(void* userData, const char* name, int frontFacing);
void VexelEnumVideoCaptureDevices(void* userData, VideoCaptureDeviceCallback callback);
// Null: the index names no listed device.
void* VexelInitCameraCapture(int deviceIndex, int width, int height, int fps, void* userData);
void VexelStartCameraCapture(void* capture);
void VexelPauseCameraCapture(void* capture);
void VexelStopCameraCapture(void* capture);
void VexelCameraCaptureExtents(void* capture, int* width, int* height);
void VexelCameraCaptureReadToMemory(void* capture, void* destination, int width, int height);
int VexelCameraCaptureVideoRotationDeg(void* capture);
bool VexelCameraCaptureVerticallyMirrored(void* capture);
// 0 not yet determined, 1 granted, 2 denied; any media kind but 1 (video)
// and 2 (audio) is 2.
int VexelGetAVCapturePermission(int mediaKind);
}

// The rotation of camera frames against the content orientation (1 to 4).
int CameraVideoRotation(int contentOrientation, bool frontFacing);
// The preset a requested width picks among 352, 640, 1280 and 1920 (the
// nearest the device can set; ties to the smaller); -1: the device's best.
int PickPresetWidth(int requestedWidth, const bool canSet[4]);

// The texture cache and video sampling.
bool CanUseCVTextureCache();
void* CreateCVTextureCache();

struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    void* cvImageBuffer = nullptr;
    int glTex[2] = {0, 0};
};

// A frame of a video source: its size, and its pixels (not used here).
struct VideoSampleBuffer
{
    unsigned long width = 0;
    unsigned long height = 0;
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
NativeTextureHandle CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const VideoSampleBuffer& buffer,
                                                 unsigned long* width, unsigned long* height);
NativeTextureHandle CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
