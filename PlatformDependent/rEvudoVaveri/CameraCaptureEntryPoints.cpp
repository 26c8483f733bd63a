// The shell's camera capture as the engine's camera layer (see
// CameraCaptureEntryPoints.h).
#include "PlatformDependent/rEvudoVaveri/CameraCaptureEntryPoints.h"

#include "Classes/IPlayerLayer.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/Vexel/CameraCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Video/WebCamTexture.h"

// InstallPlayerCameraCapture hands over VexelSelectedRenderingAPI without translating its result,
// so the two constants must have the same value.
static_assert(kRenderingAPIMetal == apiMetal, "the camera texture knows Metal by the shell's code");

namespace
{
// Nothing here sets this back to false: after the first answer, WasAVCaptureAuthAnswered stays
// true.
bool gAVCaptureAuthAnswered = false;
AsyncOperation* gAVCaptureAuthWaiting = nullptr;

// Packs a callback and its list behind the one user pointer that the shell's enumeration passes
// along.
struct DeviceListing
{
    void (*onDevice)(void* list, const char* name, bool frontFacing);
    void* list;
};

void EnumerateDevices(void (*onDevice)(void* list, const char* name, bool frontFacing), void* list)
{
    // Lives on this stack frame, so the shell has to make its calls before the enumeration
    // returns.
    DeviceListing listing{onDevice, list};
    VexelEnumVideoCaptureDevices(&listing, [](void* user, const char* name, int frontFacing) {
        const DeviceListing& each = *static_cast<DeviceListing*>(user);
        each.onDevice(each.list, name, frontFacing != 0);
    });
}

void* InitCapture(int device, int width, int height, int frameRate, CameraCaptureRecord* record)
{
    return VexelInitCameraCapture(device, width, height, frameRate, record);
}
}  // namespace

void InstallPlayerCameraCapture()
{
    CameraCaptureFunctions functions;
    functions.enumerateDevices = &EnumerateDevices;
    functions.initCapture = &InitCapture;
    functions.startCapture = &VexelStartCameraCapture;
    functions.pauseCapture = &VexelPauseCameraCapture;
    functions.stopCapture = &VexelStopCameraCapture;
    functions.captureExtents = &VexelCameraCaptureExtents;
    functions.readToMemory = &VexelCameraCaptureReadToMemory;
    functions.rotationDegrees = &VexelCameraCaptureVideoRotationDeg;
    functions.verticallyMirrored = &VexelCameraCaptureVerticallyMirrored;
    functions.canUseTextureCache = &CanUseCVTextureCache;
    functions.selectedRenderingAPI = &VexelSelectedRenderingAPI;
    SetCameraCaptureFunctions(functions);
}

void FireAVCaptureAuth()
{
    // Set before the coroutine resumes, so that code running in it already sees the request as
    // answered.
    gAVCaptureAuthAnswered = true;
    if (AsyncOperation* waiting = gAVCaptureAuthWaiting)
    {
        // Cleared first: the resumed coroutine may ask again.
        gAVCaptureAuthWaiting = nullptr;
        // The local pointer still owns the reference, so the operation outlives its own coroutine
        // call and is released only afterwards.
        waiting->InvokeCoroutine();
        waiting->Release();
    }
}

bool WasAVCaptureAuthAnswered() { return gAVCaptureAuthAnswered; }

void SetAVCaptureAuthWaitingOperation(AsyncOperation* operation)
{
    // A replaced operation loses its reference without its coroutine being resumed. Passing null
    // just drops the one that waits.
    if (gAVCaptureAuthWaiting != nullptr && gAVCaptureAuthWaiting != operation)
        gAVCaptureAuthWaiting->Release();
    gAVCaptureAuthWaiting = operation;
}
