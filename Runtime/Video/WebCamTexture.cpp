// The camera texture over the shell's camera layer.
#include "Runtime/Video/WebCamTexture.h"

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MetalTextureEntry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The table lives in a function-local static, built on first use, so it can be reached during
// static initialisation too. Its pointers stay null until a table is installed, which is why
// callers test an entry before calling it.
CameraCaptureFunctions& Functions()
{
    static CameraCaptureFunctions functions;
    return functions;
}

// The callback handed to the shell by EnumerateWebCamDevices. The untyped list must be that
// function's vector, as the cast can't check it.
void AddDevice(void* list, const char* name, bool frontFacing)
{
    std::vector<WebCamDeviceEntry>& devices = *static_cast<std::vector<WebCamDeviceEntry>*>(list);
    WebCamDeviceEntry entry;
    // A std::string can't be built from a null pointer, so a nameless device gets an empty name.
    entry.name = name != nullptr ? name : "";
    entry.flags = frontFacing ? 1 : 0;
    // The suffixes accumulate on the same text: " 1", then " 2" after it.
    for (int n = 1;; ++n)
    {
        bool taken = false;
        // The whole list is searched again after an append, because the longer name may be listed
        // too. Three cameras called "Cam" become "Cam", "Cam 1" and "Cam 1 2".
        for (const WebCamDeviceEntry& listed : devices)
            taken = taken || listed.name == entry.name;
        if (!taken)
            break;
        entry.name += Format(" %d", n);
    }
    // The position in the list is the device number later passed to initCapture, so the shell's
    // order must be kept.
    devices.push_back(std::move(entry));
}
}  // namespace

// Replaces the whole table. Handles keep no link to the table that made them, so a capture already
// running gets its later calls through the new functions.
void SetCameraCaptureFunctions(const CameraCaptureFunctions& functions) { Functions() = functions; }
const CameraCaptureFunctions& GetCameraCaptureFunctions() { return Functions(); }

std::vector<WebCamDeviceEntry> EnumerateWebCamDevices()
{
    std::vector<WebCamDeviceEntry> devices;
    if (Functions().enumerateDevices != nullptr)
        Functions().enumerateDevices(&AddDevice, &devices);
    return devices;
}

extern "C" void VexelDidCaptureVideoFrame(intptr_t frame, CameraCaptureRecord* record)
{
    if (record == nullptr)
        return;
    // The two flags serve separate readers: newFrame is consumed by Update, and a cleared
    // frameRead makes GetImageBuffer copy again.
    record->frame = frame;
    record->newFrame = 1;
    record->frameRead = 0;
    if (IsGfxDevice())
        GetGfxDevice().UpdateExternalTextureFromNative(record->texture, frame);
}

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}

WebCamTexture::~WebCamTexture()
{
    // The capture ends before its record goes: no frame may reach it after.
    if (m_IsRunning && m_Capture != nullptr && Functions().stopCapture != nullptr)
        Functions().stopCapture(m_Capture->capture);
    delete m_Capture;
    m_Capture = nullptr;
    ReleaseFrameCopy();
}

// The null left behind makes the next GetImageBuffer allocate a new copy, and makes a repeated
// release do nothing.
void WebCamTexture::ReleaseFrameCopy()
{
    if (m_FrameCopy != nullptr)
        VX_FREE(GetMemoryLabel(), m_FrameCopy);
    m_FrameCopy = nullptr;
}

// Lists the devices afresh, so the index fits the shell's list of this moment. The name must equal
// the unique one: with "Front" and "Back" listed, "Back" gives 1. A set name that isn't found does
// not fall back to the first camera.
int WebCamTexture::GetDeviceIdFromDeviceList() const
{
    const std::vector<WebCamDeviceEntry> devices = EnumerateWebCamDevices();
    if (!m_DeviceName.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == m_DeviceName)
                return static_cast<int>(i);
        ErrorString("Cannot find webcam device " + m_DeviceName + ".");
        return -1;
    }
    if (devices.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return -1;
    }
    return 0;
}

void WebCamTexture::Create()
{
    m_UsesImageBuffer = false;
    const int device = GetDeviceIdFromDeviceList();
    if (device < 0)
        return;
    // The shell keeps this address and writes frames through it, so the record must stay in place
    // until stopCapture.
    m_Capture = new CameraCaptureRecord();
    void* capture = nullptr;
    if (Functions().initCapture != nullptr)
    {
        // A rate that is not a number, or beyond an int, asks for none.
        const float fps = m_RequestedFPS;
        // Converting a float outside int's range is undefined, hence the test before the cast. The
        // fraction is cut off: 29.97 asks for 29, while infinity asks for 0.
        const int rate = std::isfinite(fps) && std::fabs(fps) < 2147483520.f ? static_cast<int>(fps) : 0;
        capture = Functions().initCapture(device, m_RequestedWidth, m_RequestedHeight, rate, m_Capture);
    }
    m_Capture->capture = capture;
    m_Capture->texture = GetTextureID();
    m_IsRunning = capture != nullptr;
    // m_IsRunning is already false here, so Stop frees the record without passing a null handle to
    // stopCapture.
    if (!m_IsRunning)
        Stop();
    else if (RendersWithMetal())
        Metal_RegisterDummyTexture2D(GetTextureID());
}

bool WebCamTexture::RendersWithMetal()
{
    return Functions().selectedRenderingAPI != nullptr && Functions().selectedRenderingAPI() == kRenderingAPIMetal;
}

// Pause leaves m_IsRunning set, so playing again resumes the same capture. A changed device, size
// or rate takes effect after a Stop, when Create runs again.
void WebCamTexture::Play()
{
    if (!m_IsRunning)
        Create();
    if (m_IsRunning && Functions().startCapture != nullptr)
        Functions().startCapture(m_Capture->capture);
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    if (m_IsRunning && Functions().pauseCapture != nullptr)
        Functions().pauseCapture(m_Capture->capture);
    BaseVideoTexture::Pause();
}

// stopCapture must come before the delete, since the shell may write to the record until then.
// Create also calls this to clean up a failed start.
void WebCamTexture::Stop()
{
    if (m_IsRunning && m_Capture != nullptr && Functions().stopCapture != nullptr)
        Functions().stopCapture(m_Capture->capture);
    delete m_Capture;
    m_Capture = nullptr;
    m_IsRunning = false;
    ReleaseFrameCopy();
    BaseVideoTexture::Stop();
}

void WebCamTexture::Update()
{
    // Frames that arrive between two updates count as one: the flag says that something came, not
    // how many.
    if (!m_IsRunning || m_Capture == nullptr || !m_Capture->newFrame)
        return;
    if (Functions().captureExtents != nullptr)
        Functions().captureExtents(m_Capture->capture, &m_VideoWidth, &m_VideoHeight);
    if (m_PaddedWidth == 0 || m_PaddedHeight == 0)
    {
        m_PaddedWidth = m_TextureWidth = m_VideoWidth;
        m_PaddedHeight = m_TextureHeight = m_VideoHeight;
    }
    // The Metal device samples the frame through the placeholder recorded
    // for the id: nothing is bound here.
    if (!RendersWithMetal() && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetTexture(kShaderFragment, 0, 0, GetTextureID(), kTexDim2D, std::numeric_limits<float>::infinity());
        device.SetTextureParams(GetTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
    }
    m_UpdatedThisFrame = true;
    m_Capture->newFrame = 0;
}

uint32_t* WebCamTexture::GetImageBuffer()
{
    if (m_Capture == nullptr || m_Capture->capture == nullptr)
        return m_FrameCopy;
    if (m_Capture->frameRead)
        return m_FrameCopy;
    int width = m_VideoWidth, height = m_VideoHeight;
    if (Functions().captureExtents != nullptr)
        Functions().captureExtents(m_Capture->capture, &width, &height);
    // The product is taken in 64 bits so it can't wrap. The limit keeps four bytes per pixel
    // within 32 bits: 32768 by 32768 is 2^30 pixels and is refused. frameRead stays 0, so the next
    // call tries again.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > (int64_t(1) << 30) - 1)
    {
        ErrorString("integer overflow in multiplication");
        return m_FrameCopy;
    }
    m_VideoWidth = width;
    m_VideoHeight = height;
    // Update may already have set the texture size without any copy, so the null test is needed
    // besides the size tests. A size change frees the old block, and pointers returned earlier
    // become invalid.
    if (m_FrameCopy == nullptr || m_TextureWidth != width || m_TextureHeight != height)
    {
        m_PaddedWidth = m_TextureWidth = width;
        m_PaddedHeight = m_TextureHeight = height;
        ReleaseFrameCopy();
        m_FrameCopy = static_cast<uint32_t*>(
            VX_MALLOC_ALIGNED(GetMemoryLabel(), static_cast<size_t>(width) * height * 4, 16));
    }
    if (m_FrameCopy != nullptr && Functions().readToMemory != nullptr)
        Functions().readToMemory(m_Capture->capture, m_FrameCopy, width, height);
    // Set even if nothing could be read, so there is no further attempt until the next frame
    // clears it.
    m_Capture->frameRead = 1;
    return m_FrameCopy;
}

int WebCamTexture::GetVideoRotationAngle() const
{
    // Without a capture the picture is as it comes.
    if (m_Capture == nullptr || m_Capture->capture == nullptr || Functions().rotationDegrees == nullptr)
        return 0;
    return Functions().rotationDegrees(m_Capture->capture);
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    if (m_Capture == nullptr || m_Capture->capture == nullptr || Functions().verticallyMirrored == nullptr)
        return false;
    return Functions().verticallyMirrored(m_Capture->capture);
}

bool WebCamTexture::CanSetReadable(bool flag) const
{
    if (IsPlaying())
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    // Turning readability on needs no support from the shell; turning it off needs the texture
    // cache, and a missing canUseTextureCache counts as no support.
    if (flag || (Functions().canUseTextureCache != nullptr && Functions().canUseTextureCache()))
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}

void RegisterClass_WebCamTexture()
{
    RegisterInitializeClassCallback(WebCamTexture::kClassID, &WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
}
