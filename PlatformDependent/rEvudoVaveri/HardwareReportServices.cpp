// The player's side of the hardware statistics report (see
// HardwareReportServices.h).
#include "PlatformDependent/rEvudoVaveri/HardwareReportServices.h"

#include "Platform/Host/DeviceInfo.h"
#include "PlatformDependent/CommonApple/PlatformText.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/ReportHardware.h"

namespace
{
// Copies the values as they stand at the call, so the graphics fields are only as complete as
// gGraphicsCaps is by then.
void GatherHardwareInfo(HardwareInfo& info)
{
    info.operatingSystem = systeminfo::GetOperatingSystem();
    info.processorType = systeminfo::GetProcessorType();
    info.graphicsName = gGraphicsCaps.rendererString;
    info.graphicsVendor = gGraphicsCaps.vendorString;
    info.graphicsVersion = gGraphicsCaps.versionString;
    info.graphicsDriver = gGraphicsCaps.driverVersionString;
    info.processorCount = systeminfo::GetProcessorCount();
    info.physicalMemoryMB = systeminfo::GetPhysicalMemoryMB();
    info.videoMemoryMB = gGraphicsCaps.videoMemoryMB;
    // Without a screen manager the width and height keep the values the caller's record came with.
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        info.screenWidth = screen->GetWidth();
        info.screenHeight = screen->GetHeight();
    }
    info.runtimePlatform = systeminfo::GetRuntimePlatform();
    info.depthTextures = gGraphicsCaps.hasDepthTexture;
    info.shadowSamplers = gGraphicsCaps.hasNativeShadowMap;
    info.deviceUniqueIdentifier = systeminfo::GetDeviceUniqueIdentifier();
    info.deviceModel = systeminfo::GetDeviceModel();
}

// The caller provides room for the 16 bytes of an MD5 digest.
void ComputeDigest(const std::string& bytes, uint8_t digest[16]) { ComputeMD5Hash(bytes.data(), bytes.size(), digest); }

void* PostForm(const std::string& url, const std::string& form)
{
    const WWW::HeaderMap headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // The body goes with its explicit length; the form text is expected to be URL-encoded already,
    // as the content type says.
    return WWW::Create(url.c_str(), form.data(), int(form.size()), headers, false, false);
}

// The cast from void* checks nothing: only a pointer that PostForm returned may be passed.
void ReleaseRequest(void* request) { static_cast<WWW*>(request)->Release(); }
}  // namespace

void InstallHardwareReportServices()
{
    // Fills the reporter's shared table with the same four function pointers each time, so a
    // repeated call changes nothing.
    HardwareInfoReporterServices& services = GetHardwareInfoReporterServices();
    services.GatherHardwareInfo = &GatherHardwareInfo;
    services.ComputeMD5 = &ComputeDigest;
    services.PostForm = &PostForm;
    services.ReleaseRequest = &ReleaseRequest;
}
