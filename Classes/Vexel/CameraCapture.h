// Camera capture for the engine's camera texture: plain C functions that
// list the cameras, open one at a requested size and frame rate, start,
// pause and stop it, and answer the frame's size, its rotation against the
// screen, whether frames are flipped, and a CPU copy of the newest frame.
// Behind the functions stands one capture controller per open camera: a
// media-kit capture session over the camera, whose newest BGRA frame the
// controller takes on the main thread at each refresh of the screen, makes
// into a native texture through its CMVideoSampling and hands to the engine
// (VexelDidCaptureVideoFrame, through the player layer).
//
// The cameras are the kernel's capture devices; tests set another source.
// This host has no camera permission dialog: access is granted, and a
// camera the process may not open fails to open. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Vexel/CVTextureCache.h"
#include "Platform/MediaKit/CaptureDevice.h"
#include "Platform/MediaKit/CaptureSession.h"

class DisplayLink;

// Where the cameras come from (null: the kernel's capture devices).
void SetCameraCaptureSource(MediaKit::CaptureSource* source);
MediaKit::CaptureSource& CameraCaptureSource();

class CameraCaptureController
{
public:
    CameraCaptureController();
    ~CameraCaptureController();
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    // The camera at that index of the source's latest list.
    bool initCapture(int deviceIndex, bool frontFacing, int width, int height, float fps);
    void start();
    void pause();
    void stop();
    // The mode of the preset the width asks for (the height is not
    // used): the nearest of 352, 640, 1280 and 1920 the camera has, ties
    // to the smaller; else the camera's largest mode. Null: no mode.
    const MediaKit::CaptureMode* pickPresetFromWidth(int width, int height) const;
    // The frame-rate range of the active mode nearest the rate.
    const MediaKit::FrameRateRange* pickFrameRateRange(float fps) const;
    // One frame of the output (main thread).
    void captureOutput(CMSampleBuffer* sampleBuffer);
    // Takes the session's newest frame, if any, and hands it on.
    void DeliverNewestFrame();

    void* _userData = nullptr;
    unsigned long _width = 0, _height = 0;
    CMVideoSampling _cmVideoSampling;
    bool frontFacing = false;
    const MediaKit::CaptureMode& activeFormat() const { return m_ActiveFormat; }
    double activeFrameRate() const { return m_FrameRate; }
    MediaKit::CaptureSession* captureSession() const { return m_Session.get(); }

private:
    std::vector<MediaKit::CaptureMode> m_Modes;
    MediaKit::CaptureMode m_ActiveFormat;
    double m_FrameRate = 0;
    std::unique_ptr<MediaKit::CaptureSession> m_Session;
    std::unique_ptr<DisplayLink> m_Frames;
    std::vector<uint8_t> m_Pixels;
};

extern "C"
{
typedef void (*VideoCaptureDeviceCallback)(void* userData, const char* name, int frontFacing);
void VexelEnumVideoCaptureDevices(void* userData, VideoCaptureDeviceCallback callback);
// The controller (one owning handle) or null.
void* VexelInitCameraCapture(int deviceIndex, int width, int height, int fps, void* userData);
void VexelStartCameraCapture(void* capture);
void VexelPauseCameraCapture(void* capture);
void VexelStopCameraCapture(void* capture);
void VexelCameraCaptureExtents(void* capture, int* width, int* height);
void VexelCameraCaptureReadToMemory(void* capture, void* destination, int width, int height);
int VexelCameraCaptureVideoRotationDeg(void* capture);
bool VexelCameraCaptureVerticallyMirrored(void* capture);
// 0 not yet determined, 1 granted, 2 denied; a media kind other than 1
// (video) or 2 (audio) is 2.
int VexelGetAVCapturePermission(int mediaKind);
}

// The rotation of camera frames against the content orientation (1 to 4).
int CameraVideoRotation(int contentOrientation, bool frontFacing);
// The preset a requested width picks among 352, 640, 1280 and 1920 (the
// nearest the camera can set; ties to the smaller); -1: the camera's best.
int PickPresetWidth(int requestedWidth, const bool canSet[4]);
// The range whose reachable rate is nearest the rate (the first of equals);
// -1 when there is none.
int PickFrameRateRange(float fps, const std::vector<MediaKit::FrameRateRange>& ranges);
