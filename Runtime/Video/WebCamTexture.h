// WebCamTexture: a video texture fed by a camera capture of the
// application shell. The shell delivers each captured frame as a native
// texture, which the graphics device binds in place of the texture's own
// (VexelDidCaptureVideoFrame); a CPU copy of the frame is made only when
// asked for, at most once per frame.
//
// The shell's camera layer is a table of functions the shell installs
// (SetCameraCaptureFunctions). A shell without cameras installs none: then
// no device is listed and Play logs that no camera is found. Under Metal
// the frame replaces a placeholder texture the Metal device records for
// the texture's id, and the texture binds nothing itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Video/BaseVideoTexture.h"

// What the capture and the texture share: the shell's capture handle, the
// latest native frame, the texture's device id and the frame flags.
struct CameraCaptureRecord
{
    void* capture = nullptr;
    intptr_t frame = 0;
    TextureID texture = 0;
    uint8_t newFrame = 0;
    uint8_t frameRead = 0;
};

// The shell's camera layer.
struct CameraCaptureFunctions
{
    // Calls back once per device with its name and whether it faces the user.
    void (*enumerateDevices)(void (*onDevice)(void* list, const char* name, bool frontFacing), void* list) = nullptr;
    // A capture of the device at about the size and rate, delivering its
    // frames to the record; null when none could be made.
    void* (*initCapture)(int device, int width, int height, int frameRate, CameraCaptureRecord* record) = nullptr;
    void (*startCapture)(void* capture) = nullptr;
    void (*pauseCapture)(void* capture) = nullptr;
    // Stops and releases the capture: no frame reaches its record after it.
    void (*stopCapture)(void* capture) = nullptr;
    void (*captureExtents)(void* capture, int* width, int* height) = nullptr;
    // Copies the latest frame (32-bit pixels, the texture's buffer format).
    void (*readToMemory)(void* capture, void* pixels, int width, int height) = nullptr;
    int (*rotationDegrees)(void* capture) = nullptr;
    bool (*verticallyMirrored)(void* capture) = nullptr;
    bool (*canUseTextureCache)() = nullptr;
    // The rendering interface the shell chose (kRenderingAPIMetal: Metal).
    int (*selectedRenderingAPI)() = nullptr;
};
// The shell's code of the Metal rendering interface.
constexpr int kRenderingAPIMetal = 4;
void SetCameraCaptureFunctions(const CameraCaptureFunctions& functions);
const CameraCaptureFunctions& GetCameraCaptureFunctions();

// One listed camera: its name made unique and 1 when it faces the user.
struct WebCamDeviceEntry
{
    std::string name;
    int flags = 0;
};
// The cameras the shell lists now, names made unique: a name already
// listed gets " 1" appended, then " 2", and so on, accumulating.
std::vector<WebCamDeviceEntry> EnumerateWebCamDevices();

class WebCamTexture : public BaseVideoTexture
{
    VX_DECLARE_OBJECT(WebCamTexture, BaseVideoTexture, 158, false)
    VX_DECLARE_TRANSFER_REDIRECTS(WebCamTexture)
public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode);
    ~WebCamTexture() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    void Play() override;
    void Pause() override;
    void Stop() override;
    void Update() override;
    uint32_t* GetImageBuffer() override;
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    TextureFormat GetBufferTextureFormat() const override { return kTexFormatBGRA32; }
    bool CanSetReadable(bool flag) const override;
    virtual bool IsRunning() const { return m_IsRunning; }

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }
    const CameraCaptureRecord* GetCaptureRecord() const { return m_Capture; }

    // The index of the named camera (the first when no name is set), or -1
    // after a logged error.
    int GetDeviceIdFromDeviceList() const;

private:
    void Create();
    void ReleaseFrameCopy();
    static bool RendersWithMetal();

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0;
    std::string m_DeviceName;
    bool m_IsRunning = false;
    CameraCaptureRecord* m_Capture = nullptr;
    // The frame copy GetImageBuffer makes has no spare row in front.
    uint32_t* m_FrameCopy = nullptr;
};

// Called by the shell's capture for each frame, on the main thread.
extern "C" void VexelDidCaptureVideoFrame(intptr_t frame, CameraCaptureRecord* record);

// In the audio module's class list only: scene data never makes a camera
// texture, and code that makes one registers the class first.
void RegisterClass_WebCamTexture();
